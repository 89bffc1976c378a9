// Surfaces swept from curves: revolution, sphere, tube along a path and the
// named bodies.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace bezier_test;

namespace {

// A cubic quarter arc deviates from its circle by less than 2.8e-4 of the
// radius; the sweeps below are checked against the exact bodies with this.
constexpr double ARC_TOL = 3e-4;
constexpr int SAMPLES = 16;

CCseg SpinePolyline(std::initializer_list<CVertex> points)
{
    CVertexArray a;
    for (const CVertex& p : points)
        a.Add(p);
    return CCseg(a);
}

double DistanceFromLine(const CLine& line, const CVertex& p)
{
    return PointDistance(p, ProjectPointToLine(line, p));
}

// Calls f(u, v, point) on a grid of samples over the whole parameter range.
template <class F> void ForSamples(const CBezSurf& s, F f)
{
    const double u0 = s.m_KnotsU.GetStartParam(), u1 = s.m_KnotsU.GetEndParam();
    const double v0 = s.m_KnotsV.GetStartParam(), v1 = s.m_KnotsV.GetEndParam();
    for (int i = 0; i <= SAMPLES; ++i)
        for (int j = 0; j <= SAMPLES; ++j) {
            const double u = u0 + (u1 - u0) * i / SAMPLES;
            const double v = v0 + (v1 - v0) * j / SAMPLES;
            f(u, v, s.PointAt(u, v));
        }
}

} // namespace

TEST(BezierSweeps, RevolvedSurfaceOrientationsAndAxisPoint)
{
    // The line from the axis point (0, 0, 0) to (2, 3, 0), revolved about
    // the x axis: a cone.
    const CCseg profile(CVertex(0, 0, 0), CVertex(2, 3, 0));
    const CLine xAxis(ORIGIN, VEC_X);
    const CBezSurf around(profile, CRevolveAxis(xAxis, 0.0, TWO_PI, 1), "Cone");
    EXPECT_EQ(around.GetName(), CString("Cone"));
    EXPECT_EQ(around.m_nU, 4);
    EXPECT_EQ(around.m_nV, 1);
    EXPECT_NEAR(around.m_KnotsU.GetEndParam() - around.m_KnotsU.GetStartParam(), TWO_PI, 1e-12);
    EXPECT_EQ(around.IsClosedU(), 1);
    // The point on the axis keeps the radius 1e-6; the local x axis is the
    // direction toward the profile (+y), y = x axis x that (+z).
    ExpectNear(around.GetPatch(0)->GetControlPoint(0, 0), CVertex(0, 1e-6, 0), 1e-15);
    ExpectNear(around.GetPatch(0)->GetControlPoint(0, 1), CVertex(2, 3, 0), 1e-12);
    for (int i = 0; i < around.m_nU; ++i)
        for (int c = 0; c < around.GetPatch(i)->GetCountU(); ++c)
            EXPECT_GE(DistanceFromLine(xAxis, around.GetPatch(i)->GetControlPoint(c, 0)), 1e-6 * (1 - 1e-9));
    ForSamples(around, [&](double, double v, const CVertex& p) {
        EXPECT_NEAR(p.x, 2.0 * v, 1e-12);
        EXPECT_NEAR(DistanceFromLine(xAxis, p), std::max(3.0 * v, 1e-6), 3.0 * ARC_TOL);
    });

    // u along the profile: the grid is transposed, the surface the same.
    const CBezSurf along(profile, CRevolveAxis(xAxis, 0.0, TWO_PI, 2), "Cone");
    EXPECT_EQ(along.m_nU, 1);
    EXPECT_EQ(along.m_nV, 4);
    EXPECT_EQ(along.IsClosedV(), 1);
    ExpectNear(along.PointAt(0.5, 1.0), around.PointAt(1.0, 0.5), 1e-12);

    // A quarter turn about a vertical axis away from the origin: a piece of
    // the cylinder of radius 1 about the line x = y = 1.
    const CLine vertical(CVertex(1, 1, 1), VEC_Z);
    const CBezSurf cylinder(CCseg(CVertex(2, 1, 1), CVertex(2, 1, 3)), CRevolveAxis(vertical, 0.0, (0.5 * PI), 1), "c");
    EXPECT_EQ(cylinder.m_nU, 1);
    ExpectNear(cylinder.PointAt(0.0, 0.0), CVertex(2, 1, 1), 1e-12);
    ExpectNear(cylinder.PointAt((0.5 * PI), 1.0), CVertex(1, 2, 3), 1e-12);
    ForSamples(cylinder, [&](double, double v, const CVertex& p) {
        EXPECT_NEAR(DistanceFromLine(vertical, p), 1.0, ARC_TOL);
        EXPECT_NEAR(p.z, 1.0 + 2.0 * v, 1e-12);
    });

    // Other orientation codes build nothing.
    const CBezSurf none(profile, CRevolveAxis(xAxis, 0.0, TWO_PI, 3), "none");
    EXPECT_EQ(none.GetPatchCount(), 0);
}

TEST(BezierSweeps, ProfileCrossingTheAxisKeepsItsSide)
{
    // A line through the x axis from (0, -1, 0) to (2, 3, 0): at angle 0
    // the surface holds the profile itself, the part below the axis
    // included (taken round as a mirror image, it would run from (0, 1, 0)).
    const CCseg profile(CVertex(0, -1, 0), CVertex(2, 3, 0));
    const CBezSurf s(profile, CRevolveAxis(CLine(ORIGIN, VEC_X), 0.0, TWO_PI, 1), "Cones");
    for (int j = 0; j <= 8; ++j) {
        SCOPED_TRACE(j);
        const double v = double(j) / 8;
        ExpectNear(s.PointAt(0.0, v), CVertex(2.0 * v, 4.0 * v - 1.0, 0.0), 1e-12);
    }
}

TEST(BezierSweeps, SphereHasNoControlPointOnItsAxis)
{
    const CVertex centre(1, 2, 3);
    const double r = 2.0;
    const CBezSurf sphere(centre, r, "Ball");
    EXPECT_EQ(sphere.GetName(), CString("Ball"));
    const CLine axis(centre, VEC_X);
    for (int i = 0; i < sphere.GetPatchCount(); ++i) {
        const CPatch& p = *sphere.GetPatch(i);
        for (int row = 0; row < p.GetCountV(); ++row)
            for (int c = 0; c < p.GetCountU(); ++c)
                EXPECT_GT(DistanceFromLine(axis, p.GetControlPoint(c, row)), 0.5 * 0.001 * r);
    }
    ForSamples(sphere, [&](double, double, const CVertex& p) {
        EXPECT_NEAR(PointDistance(p, centre), r, 2.0 * r * ARC_TOL);
    });
}

TEST(BezierSweeps, TubeAlongAPathFollowsEachSpan)
{
    struct Case {
        const char* name;
        CVertex a, b;
    };
    const Case cases[] = {
        {"up", CVertex(0, 0, 0), CVertex(0, 0, 5)},
        {"down", CVertex(1, 1, 5), CVertex(1, 1, 0)},
        {"along x", CVertex(0, 0, 0), CVertex(5, 0, 0)},
        {"diagonal", CVertex(1, 2, 3), CVertex(4, 6, 3)},
    };
    const double r = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CBezSurf tube(CCseg(c.a, c.b), r, "Pipe");
        ASSERT_EQ(tube.m_nU, 1);
        ASSERT_EQ(tube.m_nV, 4);
        EXPECT_EQ(tube.GetPatch(0)->GetCountU(), 2);
        EXPECT_EQ(tube.GetPatch(0)->GetCountV(), 4);
        const CLine line(c.a, c.b);
        const double length = PointDistance(c.a, c.b);
        ForSamples(tube, [&](double u, double, const CVertex& p) {
            EXPECT_NEAR(DistanceFromLine(line, p), r, r * ARC_TOL);
            EXPECT_NEAR(DotProduct(p - c.a, line.m_Direction), u * length, 1e-9);
        });
    }
    // A bent path: one section per span.
    const CBezSurf bent(SpinePolyline({CVertex(0, 0, 0), CVertex(0, 0, 5), CVertex(5, 0, 5)}), r, "Pipe");
    ASSERT_EQ(bent.m_nU, 2);
    const CLine second(CVertex(0, 0, 5), CVertex(5, 0, 5));
    for (int j = 0; j <= SAMPLES; ++j) {
        const CVertex p = bent.PointAt(1.5, 4.0 * j / SAMPLES);
        EXPECT_NEAR(DistanceFromLine(second, p), r, r * ARC_TOL);
        EXPECT_NEAR(p.x, 2.5, 1e-9);
    }
}

TEST(BezierSweeps, NamedBodies)
{
    // The standing tube about (1, 2, 0), radius 3, height 4.
    const std::unique_ptr<CBezSurf> tube(MakeTube(CVertex(1, 2, 0), 3.0, 4.0));
    EXPECT_EQ(tube->GetName(), CString("Tube"));
    EXPECT_EQ(tube->m_nU, 4);
    EXPECT_EQ(tube->m_nV, 1);
    const CLine tubeAxis(CVertex(1, 2, 0), VEC_Z);
    ForSamples(*tube, [&](double, double v, const CVertex& p) {
        EXPECT_NEAR(DistanceFromLine(tubeAxis, p), 3.0, 3.0 * ARC_TOL);
        EXPECT_NEAR(p.z, 4.0 * v, 1e-12);
    });

    // The arrow of length 10: radii along the profile's breakpoints.
    const std::unique_ptr<CBezSurf> arrow(NewArrowSurface(10.0, "Arrow"));
    EXPECT_EQ(arrow->GetName(), CString("Arrow"));
    ASSERT_EQ(arrow->m_nV, 4);
    const CLine xAxis(ORIGIN, VEC_X);
    struct Station {
        double x, radius;
    };
    const Station stations[] = {{0.0, 0.001}, {0.0, 0.5}, {7.0, 0.5}, {7.0, 1.0}, {10.0, 0.001}};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        for (double u : {0.0, 1.0, 2.5, 5.0}) {
            const CVertex p = arrow->PointAt(u, arrow->m_KnotsV.GetBreakpoint(k));
            EXPECT_NEAR(p.x, stations[k].x, 1e-12);
            EXPECT_NEAR(DistanceFromLine(xAxis, p), stations[k].radius, stations[k].radius * ARC_TOL);
        }
    }

    // The 4 x 4 square rounded by 1 and raised by 2: every edge point on a
    // side or on a corner arc.
    CVertexArray square;
    for (const CVertex& p : {CVertex(0, 0, 0), CVertex(4, 0, 0), CVertex(4, 4, 0), CVertex(0, 4, 0), CVertex(0, 0, 0)})
        square.Add(p);
    const std::unique_ptr<CBezSurf> box(NewRboxSurface(square, 1.0, 2.0));
    EXPECT_EQ(box->GetName(), CString("Rbox"));
    EXPECT_EQ(box->m_nV, 1);
    ForSamples(*box, [&](double, double v, const CVertex& p) {
        EXPECT_NEAR(p.z, 2.0 * v, 1e-12);
        const double cx = std::clamp(p.x, 1.0, 3.0);
        const double cy = std::clamp(p.y, 1.0, 3.0);
        EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), 1.0, ARC_TOL) << p.x << ", " << p.y;
    });
}
