// Boundary curves on a surface as trim loops: the sampling of a curve, the
// seam helpers, refinement and tidying of parameter strands, and the whole
// path into the triangle mesh.
#include <gtest/gtest.h>

#include "AnalyticSurfaces.h"
#include "BezierFixtures.h"
#include "CBezSurf.h"
#include "CSurface.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CBox3D.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using surface_test::Cylinder;
using surface_test::Paraboloid;
using surface_test::Polyline;

namespace {

// A curve of the given segment count that records the sampling asked of it
// and yields no polyline.
class RecordingCurve : public CSpline {
public:
    explicit RecordingCurve(int segments) { m_SegmentCount = segments; }
    CVertexArray* ToPolyline(int count, double tolerance, double step) const override
    {
        asked = count;
        askedTolerance = tolerance;
        askedStep = step;
        return nullptr;
    }
    mutable int asked = -1;
    mutable double askedTolerance = 0.0;
    mutable double askedStep = 0.0;
};

// The unit square [0, 1]^2 scaled to [-4, 4]^2 in z = 0 as one bilinear patch.
std::unique_ptr<CBezSurf> FlatSquare()
{
    return bezier_test::Grid(1, 1, 2, 2, [](double x, double y) { return CVertex(8.0 * x - 4.0, 8.0 * y - 4.0, 0.0); });
}

// A cylinder of the radius about z, height 3, closed in u: the revolved line.
std::unique_ptr<CSurface> RevolvedCylinder(double radius = 2.0)
{
    const CEdge edge(CVertex(radius, 0.0, 0.0), CVertex(radius, 0.0, 3.0));
    const CLine axis(CVertex(0.0, 0.0, 0.0), CVertex(0.0, 0.0, 1.0));
    std::unique_ptr<CSurface> s(MakeRevolvedSurface(&edge, CRevolveAxis(axis, 0.0, TWO_PI, 1), CString("Rev")));
    if (s)
        s->UpdateClosedU();
    return s;
}

} // namespace

TEST(TrimCurves, SamplingBySegmentCount)
{
    const struct {
        int segments;
        int points;
    } cases[] = {{1, 5},    {2000, 5}, {2001, 4}, {2500, 4}, {3000, 4}, {3001, 3}, {4000, 3},
                 {4001, 2}, {5000, 2}, {5001, 1}, {6000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segments);
        EXPECT_EQ(CSurface::SamplesPerSegment(c.segments), c.points);
        RecordingCurve curve(c.segments);
        auto s = FlatSquare();
        // A curve without a polyline adds nothing; the mesh still answers.
        EXPECT_EQ(s->AddTrimCurves(curve, 1), 1);
        EXPECT_EQ(curve.asked, c.points);
        EXPECT_EQ(curve.askedTolerance, 0.1);
        EXPECT_EQ(curve.askedStep, 1.0);
    }
}

TEST(TrimCurves, SeamSideCodes)
{
    // Unit spans over [0, 2]^2, not closed: the codes come all the same.
    const Paraboloid s(2, 2);
    const struct {
        double u, v;
        int side;
    } cases[] = {{0.0, 0.5, SIDE_U_START},  {0.9e-4, 0.5, SIDE_U_START}, {1.1e-4, 0.5, 0},
                 {2.0, 0.5, SIDE_U_END},    {2.0 - 0.9e-4, 1.0, SIDE_U_END}, {0.5, 0.0, SIDE_V_START},
                 {0.5, 2.0, SIDE_V_END},    {0.0, 0.0, SIDE_U_START},   {1.0, 1.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        EXPECT_EQ(s.GetSeamSide(CVertex(c.u, c.v, 0.0)), c.side);
    }
}

TEST(TrimCurves, SnapToBreakpointsNeedsASpanLongEnough)
{
    // u spans of 499, v spans of 501: 0.0005 off a breakpoint is below
    // 1e-6 of the v span only; 0.0011 is beyond the absolute limit.
    const Paraboloid s({0.0, 499.0, 998.0}, {0.0, 501.0, 1002.0, 3002.0});
    const struct {
        CVertex in, out;
    } cases[] = {
        {CVertex(499.0005, 501.0005, 0.0), CVertex(499.0005, 501.0, 0.0)},
        {CVertex(498.9995, 500.9995, 0.0), CVertex(498.9995, 501.0, 0.0)},
        {CVertex(100.0, 1002.0011, 0.0), CVertex(100.0, 1002.0011, 0.0)},
        {CVertex(100.0, 1002.0009, 0.0), CVertex(100.0, 1002.0, 0.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y);
        const CVertex r = s.SnapToBreakpoints(c.in);
        EXPECT_EQ(r.x, c.out.x);
        EXPECT_EQ(r.y, c.out.y);
        EXPECT_EQ(r.z, c.out.z);
    }
}

TEST(TrimCurves, WrapAcrossSeamOnlyInClosedDirections)
{
    const Cylinder c; // u in [0, 2 pi] closed, v in [0, 3]
    const struct {
        CVertex in, out;
        int changed;
    } cases[] = {{CVertex(0.0, 1.0, 0.0), CVertex(TWO_PI, 1.0, 0.0), 1},
                 {CVertex(TWO_PI, 1.0, 0.0), CVertex(0.0, 1.0, 0.0), 1},
                 {CVertex(1.0, 0.0, 0.0), CVertex(1.0, 0.0, 0.0), 0},
                 {CVertex(1.0, 1.0, 0.0), CVertex(1.0, 1.0, 0.0), 0}};
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.in.x << ", " << t.in.y);
        CVertex p = t.in;
        EXPECT_EQ(c.WrapAcrossSeam(p), t.changed);
        EXPECT_EQ(p.x, t.out.x);
        EXPECT_EQ(p.y, t.out.y);
    }
    const Paraboloid open(2, 2);
    CVertex p(0.0, 0.0, 0.0);
    EXPECT_EQ(open.WrapAcrossSeam(p), 0);
    EXPECT_EQ(p.x, 0.0);
}

TEST(TrimCurves, CloseOpenLoops)
{
    const Paraboloid s(2, 2);
    CVertexMatrix strands;
    // Interior ends 5e-5 apart: closed by a plain closing point.
    strands.Add(Polyline({CVertex(1.0, 1.0, 0.0), CVertex(1.5, 1.0, 0.0), CVertex(1.0, 1.5, 0.0),
                          CVertex(1.0, 1.00005, 0.0)}));
    // Ends far apart, each 0.01 from the border: snapped onto it.
    strands.Add(Polyline({CVertex(0.01, 0.5, 0.0), CVertex(1.0, 1.0, 0.0), CVertex(1.5, 1.99, 0.0)}));
    // Interior ends 0.22 apart: closed in the corner where the end edges meet.
    strands.Add(Polyline({CVertex(1.0, 0.9, 0.0), CVertex(1.5, 0.9, 0.0), CVertex(1.5, 1.5, 0.0),
                          CVertex(0.9, 1.5, 0.0), CVertex(0.9, 1.1, 0.0)}));
    s.CloseOpenLoops(strands);
    surface_test::ExpectPoints(*strands[0], {CVertex(1.0, 1.0, 0.0), CVertex(1.5, 1.0, 0.0), CVertex(1.0, 1.5, 0.0),
                                             CVertex(1.0, 1.0, 0.0)});
    surface_test::ExpectPoints(*strands[1],
                               {CVertex(0.0, 0.5, 0.0), CVertex(1.0, 1.0, 0.0), CVertex(1.5, 2.0, 0.0)});
    surface_test::ExpectPoints(*strands[2], {CVertex(0.9, 0.9, 0.0), CVertex(1.5, 0.9, 0.0), CVertex(1.5, 1.5, 0.0),
                                             CVertex(0.9, 1.5, 0.0), CVertex(0.9, 0.9, 0.0)});
    EXPECT_EQ(s.CheckOpenLoopEnds(strands), 1);

    strands.Add(Polyline({CVertex(0.0, 0.5, 0.0), CVertex(1.0, 1.0, 0.0)}));
    EXPECT_EQ(s.CheckOpenLoopEnds(strands), 0);
}

TEST(TrimCurves, RefineStopsAtShortImagesAndAtItsLimit)
{
    // A quarter-turn step on a thin cylinder: its image chord is r sqrt(2);
    // refined only when that reaches 0.1.
    const struct {
        double radius;
        bool refined;
    } cases[] = {{0.0707, false}, {0.0708, true}, {10.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        const auto s = RevolvedCylinder(c.radius);
        ASSERT_NE(s, nullptr);
        const CBox2D r = s->GetKnotBounds();
        const double w = r.xmax - r.xmin;
        CVertexArray p;
        p.Add(CVertex(r.xmin + 0.25 * w, r.ymin, 0.0));
        p.Add(CVertex(r.xmin + 0.5 * w, r.ymin, 0.0));
        const int n = s->RefineParamPolyline(p);
        EXPECT_EQ(n > 0, c.refined);
        EXPECT_EQ(p.GetSize(), 2 + n);
        for (INT_PTR i = 1; i < p.GetSize(); ++i)
            EXPECT_GT(p[i].x, p[i - 1].x);
    }
    // Four almost full turns need over 30 points each: the limit holds.
    const auto s = RevolvedCylinder(10.0);
    const CBox2D r = s->GetKnotBounds();
    const double w = r.xmax - r.xmin;
    const double h = r.ymax - r.ymin;
    CVertexArray p;
    for (int i = 0; i < 5; ++i)
        p.Add(CVertex(r.xmin + (i % 2 ? 0.98 : 0.02) * w, r.ymin + 0.2 * i * h, 0.0));
    EXPECT_EQ(s->RefineParamPolyline(p), 100);
    EXPECT_EQ(p.GetSize(), 105);
}

TEST(TrimCurves, FindSeamCrossingIsBounded)
{
    const auto rev = RevolvedCylinder();
    ASSERT_NE(rev, nullptr);
    ASSERT_TRUE(rev->IsClosedU());
    const CBox2D r = rev->GetKnotBounds();
    const double w = r.xmax - r.xmin;
    // A proper crossing lands on the seam.
    const double h = r.ymax - r.ymin;
    const CVertex x = rev->FindSeamCrossing(CVertex(r.xmin + 0.9 * w, r.ymin + 0.25 * h, 0.0),
                                            CVertex(r.xmin + 0.1 * w, r.ymin + 0.75 * h, 0.0));
    EXPECT_LE(std::min(std::fabs(x.x - r.xmin), std::fabs(x.x - r.xmax)), 1e-6);
    EXPECT_NEAR(x.y, r.ymin + 0.5 * h, 1e-6);
    // A degenerate segment returns (at its own point).
    const CVertex a(r.xmin + 0.3 * w, r.ymin + 0.25 * h, 0.0);
    const CVertex d = rev->FindSeamCrossing(a, a);
    EXPECT_NEAR(d.x, a.x, 1e-9);
    EXPECT_NEAR(d.y, a.y, 1e-9);
    // Not closed: the first point.
    const Paraboloid open(2, 2);
    const CVertex o = open.FindSeamCrossing(CVertex(0.5, 0.5, 0.0), CVertex(1.5, 1.5, 0.0));
    EXPECT_EQ(o.x, 0.5);
    EXPECT_EQ(o.y, 0.5);
}

TEST(TrimCurves, SplitAtSeamsOnARevolvedSurface)
{
    const auto rev = RevolvedCylinder();
    ASSERT_NE(rev, nullptr);
    const CBox2D r = rev->GetKnotBounds();
    const double w = r.xmax - r.xmin;
    const double h = r.ymax - r.ymin;
    auto at = [&](double f, double g) { return CVertex(r.xmin + f * w, r.ymin + g / 3.0 * h, 0.0); };
    const CVertex A = at(0.1, 1.0), B = at(0.4, 1.0), C = at(0.4, 2.0), D = at(0.9, 2.0), E = at(0.9, 1.0);
    const struct {
        const char* name;
        std::vector<CVertex> points;
        std::vector<std::vector<CVertex>> strands;
    } cases[] = {
        // The seam point is found and inserted (wrapped to the u end).
        {"closed, crossing between samples", {A, B, C, D, E, A}, {{A, B, C, D, E, at(1.0, 1.0), A}}},
        // The sample on the seam is wrapped; the strand opens after it.
        {"closed, a sample on the seam", {A, B, C, D, E, at(0.0, 1.0), A}, {{A, B, C, D, E, at(1.0, 1.0)}}},
        {"open, a sample on the seam",
         {at(0.5, 1.0), at(0.8, 1.0), at(0.0, 1.5), at(0.2, 2.0), at(0.5, 2.0)},
         {{at(0.5, 1.0), at(0.8, 1.0), at(1.0, 1.5)}, {at(0.2, 2.0), at(0.5, 2.0)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVertexArray p;
        for (const CVertex& q : c.points)
            p.Add(q);
        std::unique_ptr<CVertexMatrix> strands(rev->SplitAtSeams(p));
        ASSERT_EQ(strands->GetSize(), INT_PTR(c.strands.size()));
        for (size_t i = 0; i < c.strands.size(); ++i)
            surface_test::ExpectPoints(*(*strands)[i], c.strands[i], 1e-9);
    }
    // Closed in neither direction: one copy.
    const Paraboloid open(2, 2);
    std::unique_ptr<CVertexArray> p(Polyline({CVertex(0.5, 0.5, 0.0), CVertex(1.5, 0.5, 0.0)}));
    std::unique_ptr<CVertexMatrix> one(open.SplitAtSeams(*p));
    ASSERT_EQ(one->GetSize(), 1);
    surface_test::ExpectPoints(*(*one)[0], surface_test::Points(*p));
}

TEST(TrimCurves, CircleOnAPlaneBecomesTheOuterLoop)
{
    auto s = FlatSquare();
    const CCseg circle(CCircle(CVertex(0.0, 0.0, 0.0), 2.0));
    ASSERT_EQ(s->AddTrimCurves(circle, 1), 1);
    ASSERT_EQ(s->GetTrimLoopCount(), 1);
    EXPECT_EQ(s->GetTrimKind(), TRIM_TRIMMED);
    const CVertexArray& loop = *s->GetTrimLoop(0);
    ASSERT_GT(loop.GetSize(), 8);
    for (INT_PTR i = 0; i < loop.GetSize(); ++i) {
        const CVertex p = s->PointAt(loop[i].x, loop[i].y);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 0.1);
    }
}

TEST(TrimCurves, ObjectsThatAreNoCurvesAddNothing)
{
    auto s = FlatSquare();
    const CGeoVertex point(CVertex(0.0, 0.0, 0.0));
    EXPECT_EQ(s->AddTrimCurves(point, 1), 1);
    ASSERT_EQ(s->GetTrimLoopCount(), 1);
    EXPECT_EQ(s->GetTrimKind(), TRIM_RECTANGLE);
}

namespace {
// A closed loop on the cylinder of RevolvedCylinder (radius 2, seam at the
// angle 0): along the circle z = 1 from angle a to b, up the line at b to
// z = 2, back along z = 2 and down at a; as one polyline curve, starting at
// the foot of the line at b when fromB.
std::unique_ptr<CCseg> CylinderBand(double a, double b, bool fromB = false, double radius = 2.0)
{
    constexpr int kArcSteps = 48;
    constexpr int kLineSteps = 8;
    auto at = [&](double angle, double z) { return CVertex(radius * std::cos(angle), radius * std::sin(angle), z); };
    CVertexArray points;
    for (int i = 0; i <= kArcSteps; ++i)
        points.Add(at(a + (b - a) * i / kArcSteps, 1.0));
    for (int i = 1; i <= kLineSteps; ++i)
        points.Add(at(b, 1.0 + double(i) / kLineSteps));
    for (int i = 1; i <= kArcSteps; ++i)
        points.Add(at(b + (a - b) * i / kArcSteps, 2.0));
    for (int i = 1; i <= kLineSteps; ++i)
        points.Add(at(a, 2.0 - double(i) / kLineSteps));
    if (fromB) {
        CVertexArray turned;
        for (INT_PTR i = kArcSteps; i < points.GetSize(); ++i)
            turned.Add(points[i]);
        for (INT_PTR i = 1; i <= kArcSteps; ++i)
            turned.Add(points[i]);
        return std::make_unique<CCseg>(turned);
    }
    return std::make_unique<CCseg>(points);
}
} // namespace

TEST(TrimCurves, LoopsOnAClosedSurfaceAreUnwrappedAcrossTheSeam)
{
    // A band over half the cylinder's circumference: running along the seam
    // (its samples there projected to either end of u), or across it. Each
    // gives the part of the surface that it encloses: half the cylinder
    // between z = 1 and 2, on the side of the band, in one loop when the
    // band does not cross the seam.
    constexpr double kOnSide = 1e-6;
    const struct {
        const char* name;
        double a, b;
        bool fromB;
        int loops;
        CVektor side; // the band's images lie on this side of the axis
    } cases[] = {
        {"angles pi to 2 pi, along the seam", PI, TWO_PI, false, 1, CVektor(0, -1, 0)},
        {"angles pi to 2 pi, starting on the seam", PI, TWO_PI, true, 1, CVektor(0, -1, 0)},
        {"angles 0 to pi, along the seam", 0.0, PI, false, 1, CVektor(0, 1, 0)},
        {"angles 0 to pi, starting at pi", 0.0, PI, true, 1, CVektor(0, 1, 0)},
        {"angles -pi/2 to pi/2, across the seam", -0.5 * PI, 0.5 * PI, false, 2, CVektor(1, 0, 0)},
        {"angles -pi/2 to pi/2, starting at pi/2", -0.5 * PI, 0.5 * PI, true, 2, CVektor(1, 0, 0)},
        {"angles pi/2 to 3 pi/2, inside", 0.5 * PI, 1.5 * PI, false, 1, CVektor(-1, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = RevolvedCylinder();
        ASSERT_NE(s, nullptr);
        const CBox2D r = s->GetKnotBounds();
        // The band's share of the parameter box: half the circumference, a
        // third of the height.
        const double area = 0.5 * (r.xmax - r.xmin) * (r.ymax - r.ymin) / 3.0;
        const std::unique_ptr<CCseg> band = CylinderBand(c.a, c.b, c.fromB);
        ASSERT_EQ(s->AddTrimCurves(*band, 1), 1);
        ASSERT_EQ(s->GetTrimLoopCount(), c.loops);
        double total = 0.0;
        for (int k = 0; k < s->GetTrimLoopCount(); ++k) {
            const CVertexArray& loop = *s->GetTrimLoop(k);
            total += std::fabs(loop.AreaXY());
            for (INT_PTR i = 0; i < loop.GetSize(); ++i) {
                const CVertex p = s->PointAt(loop[i].x, loop[i].y);
                EXPECT_GE(p.x * c.side.x + p.y * c.side.y, -kOnSide) << k << " " << i;
                EXPECT_GE(p.z, 1.0 - kOnSide);
                EXPECT_LE(p.z, 2.0 + kOnSide);
            }
        }
        EXPECT_NEAR(total, area, 1e-3 * area);
    }
}

namespace {
// The torus of major radius 3 and minor radius 1 about z: the circle about
// (3, 0, 0) in the plane y = 0 revolved; closed in both directions.
std::unique_ptr<CSurface> RevolvedTorus()
{
    CCseg profile(CCircle(CVertex(3.0, 0.0, 0.0), 1.0));
    CTransMatrix upright;
    upright.ApplyRotationAbout(CVertex(3.0, 0.0, 0.0), CVektor(1.0, 0.0, 0.0), 0.5 * PI);
    profile.Transform(upright);
    const CLine axis(CVertex(0.0, 0.0, 0.0), CVertex(0.0, 0.0, 1.0));
    std::unique_ptr<CSurface> s(MakeRevolvedSurface(&profile, CRevolveAxis(axis, 0.0, TWO_PI, 1), CString("Torus")));
    if (s) {
        s->UpdateClosedU();
        s->UpdateClosedV();
    }
    return s;
}
} // namespace

TEST(TrimCurves, TorusPatchOnBothSeamsIsOneLoop)
{
    // The patch of angles phi in [pi, 2 pi] about the axis and theta in
    // [0, pi/4] round the tube (z = sin theta), its loop starting at the
    // corner where both seams meet and running along both: one loop on that
    // patch, not two, and not the patch of the other half.
    const auto s = RevolvedTorus();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->IsClosedU());
    ASSERT_TRUE(s->IsClosedV());
    constexpr int kSteps = 32;
    auto at = [](double phi, double theta) {
        const double r = 3.0 + std::cos(theta);
        return CVertex(r * std::cos(phi), r * std::sin(phi), std::sin(theta));
    };
    const double phi0 = PI, phi1 = TWO_PI, theta1 = 0.25 * PI;
    CVertexArray points;
    for (int i = 0; i <= kSteps; ++i)
        points.Add(at(phi1, theta1 * i / kSteps));
    for (int i = 1; i <= kSteps; ++i)
        points.Add(at(phi1 + (phi0 - phi1) * i / kSteps, theta1));
    for (int i = 1; i <= kSteps; ++i)
        points.Add(at(phi0, theta1 - theta1 * i / kSteps));
    for (int i = 1; i <= kSteps; ++i)
        points.Add(at(phi0 + (phi1 - phi0) * i / kSteps, 0.0));
    const CCseg loopCurve(points);
    ASSERT_EQ(s->AddTrimCurves(loopCurve, 1), 1);
    ASSERT_EQ(s->GetTrimLoopCount(), 1);
    const CVertexArray& loop = *s->GetTrimLoop(0);
    // The loop's points lie on the patch's border within the projection's
    // accuracy (a few thousandths of the tube's radius).
    constexpr double kOnPatch = 0.01;
    CBox3D reach;
    for (INT_PTR i = 0; i < loop.GetSize(); ++i) {
        const CVertex p = s->PointAt(loop[i].x, loop[i].y);
        reach.Extend(p);
        EXPECT_LE(p.y, kOnPatch) << i;
        EXPECT_GE(p.z, -kOnPatch) << i;
        EXPECT_LE(p.z, std::sin(theta1) + kOnPatch) << i;
        EXPECT_GE(std::hypot(p.x, p.y), 3.0 + std::cos(theta1) - kOnPatch) << i;
    }
    // The loop reaches the patch's corners.
    EXPECT_NEAR(reach.xmin, -4.0, kOnPatch);
    EXPECT_NEAR(reach.xmax, 4.0, kOnPatch);
    EXPECT_NEAR(reach.zmax, std::sin(theta1), kOnPatch);
}

namespace {
// The planar face of a plane tilted about x, bounded by a circle of radius
// 40 (large enough that its loop's chords stand well off the circle).
std::unique_ptr<CBezSurf> TiltedCircleFace(CCseg& boundary)
{
    const double tilt = 0.3;
    CTransMatrix m;
    m.ApplyRotation(CVektor(1.0, 0.0, 0.0), tilt);
    m.ApplyTranslation(CVektor(5.0, -3.0, 2.0));
    boundary = CCseg(CCircle(CVertex(0.0, 0.0, 0.0), 40.0));
    boundary.Transform(m);
    CVertex normal(0.0, 0.0, 1.0);
    normal.Transform(m);
    CVertex origin(0.0, 0.0, 0.0);
    origin.Transform(m);
    auto face = std::make_unique<CBezSurf>(CPlane(origin, CVektor(origin, normal)), CVertex(1.0, 0.0, 0.0),
                                           boundary, CString("Disc"));
    face->KeepTrimSourceCurve(boundary);
    return face;
}

// Points of the parameter curve carried onto the face lie on the model
// curve at the same parameters, the model curve is the boundary (either
// way round), and the parameter curve runs as the held loop runs.
void ExpectExactLoopOf(const CSurface& face, const CCseg& boundary)
{
    std::unique_ptr<CCseg> model, param;
    ASSERT_TRUE(face.GetExactTrimLoop(0, model, param));
    ASSERT_EQ(model->m_PointCount, boundary.m_PointCount);
    const bool reversed = PointDistance(model->GetControlPoint(1), boundary.GetControlPoint(1)) > 1e-9;
    for (int k = 0; k < model->m_PointCount; ++k) {
        const CVertex b = boundary.GetControlPoint(reversed ? boundary.m_PointCount - 1 - k : k);
        EXPECT_LT(PointDistance(model->GetControlPoint(k), b), 1e-9) << k;
    }
    constexpr int kSteps = 200;
    const double t0 = param->m_StartParam, t1 = param->m_EndParam;
    CVertexArray image;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = t0 + (t1 - t0) * i / kSteps;
        const CVertex uv = param->GetPointAt(t);
        EXPECT_NEAR(uv.z, 0.0, 1e-12);
        EXPECT_LT(PointDistance(face.PointAt(uv.x, uv.y), model->GetPointAt(t)), 1e-9) << t;
        image.Add(uv);
    }
    EXPECT_EQ(image.AreaXY() > 0.0, face.GetTrimLoop(0)->AreaXY() > 0.0);
}
} // namespace

TEST(TrimCurves, PlanarFaceKnowsItsLoopExactlyThroughCopiesAndTransforms)
{
    CCseg boundary;
    auto face = TiltedCircleFace(boundary);
    {
        SCOPED_TRACE("as built");
        ExpectExactLoopOf(*face, boundary);
    }
    // The polyline of the loop stands off the circle between its points;
    // the exact loop is what lets a writer give the face the circle itself.
    {
        SCOPED_TRACE("mirrored, moved, turned in u, copied");
        CTransMatrix m;
        m.ApplyMirror(CPlane(CVertex(0.0, 0.0, 7.0), CVektor(0.0, 0.0, 1.0)));
        m.ApplyTranslation(CVektor(0.0, 100.0, 0.0));
        face->Transform(m);
        boundary.Transform(m);
        face->ReverseU();
        const CBezSurf copy(*face);
        ExpectExactLoopOf(copy, boundary);
    }
    std::unique_ptr<CCseg> model, param;
    {
        SCOPED_TRACE("no curve kept");
        const CCseg circle(CCircle(CVertex(0.0, 0.0, 0.0), 2.0));
        const CBezSurf plain(CPlane(CVertex(0.0, 0.0, 0.0), CVektor(0.0, 0.0, 1.0)), CVertex(1.0, 0.0, 0.0), circle,
                             CString("Plain"));
        EXPECT_FALSE(plain.GetExactTrimLoop(0, model, param));
    }
    {
        SCOPED_TRACE("other loops set");
        CBezSurf other(*face);
        other.ResetTrimLoops();
        EXPECT_FALSE(other.GetExactTrimLoop(0, model, param));
        EXPECT_EQ(model, nullptr);
        EXPECT_EQ(param, nullptr);
    }
    {
        SCOPED_TRACE("a curved surface");
        auto s = bezier_test::Grid(1, 1, 3, 3, [](double x, double y) {
            return CVertex(8.0 * x - 4.0, 8.0 * y - 4.0, x * (1.0 - x) + y * y);
        });
        const CCseg circle(CCircle(CVertex(0.0, 0.0, 0.0), 2.0));
        s->AddTrimCurves(circle, 1);
        s->KeepTrimSourceCurve(circle);
        EXPECT_FALSE(s->GetExactTrimLoop(0, model, param));
    }
    {
        SCOPED_TRACE("loops made anew from another curve");
        CBezSurf other(*face);
        const CCseg small(CCircle(other.PointAt(0.5, 0.5), 1.0));
        other.AddTrimCurves(small, 1);
        EXPECT_FALSE(other.GetExactTrimLoop(0, model, param));
    }
    {
        SCOPED_TRACE("a boundary off the plane");
        auto flat = FlatSquare();
        CCseg lifted(CCircle(CVertex(0.0, 0.0, 0.0), 2.0));
        lifted.SetControlPoint(1, lifted.GetControlPoint(1) + CVektor(0.0, 0.0, 0.5));
        flat->AddTrimCurves(lifted, 1);
        flat->KeepTrimSourceCurve(lifted);
        EXPECT_FALSE(flat->GetExactTrimLoop(0, model, param));
        SCOPED_TRACE("the same boundary in the plane");
        const CCseg circle(CCircle(CVertex(0.0, 0.0, 0.0), 2.0));
        flat->AddTrimCurves(circle, 1);
        flat->KeepTrimSourceCurve(circle);
        EXPECT_TRUE(flat->GetExactTrimLoop(0, model, param));
    }
}

namespace {
// A sphere of radius 2 about the origin, faceted: a half circle from the
// south pole to the north pole through (2, 0, 0) as a polyline of 16 steps,
// revolved about z. Closed in u; both v sides are poles.
constexpr double kSphereRadius = 2.0;
constexpr int kSphereProfileSteps = 16;

// The point of the faceted sphere at the angle about z and the profile
// parameter t in [0, 16] (0 the south pole, 16 the north pole).
CVertex FacetedSpherePoint(double angle, double t)
{
    const int i = std::clamp(int(std::floor(t)), 0, kSphereProfileSteps - 1);
    auto vertex = [](int k) {
        const double latitude = -0.5 * PI + PI * k / kSphereProfileSteps;
        return CVertex(kSphereRadius * std::cos(latitude), 0.0, kSphereRadius * std::sin(latitude));
    };
    const CVertex p(vertex(i), vertex(i + 1), t - i);
    return CVertex(p.x * std::cos(angle), p.x * std::sin(angle), p.z);
}

std::unique_ptr<CSurface> RevolvedSphere()
{
    CVertexArray profile;
    for (int i = 0; i <= kSphereProfileSteps; ++i)
        profile.Add(FacetedSpherePoint(0.0, i));
    const CCseg curve(profile);
    const CLine axis(CVertex(0.0, 0.0, 0.0), CVertex(0.0, 0.0, 1.0));
    std::unique_ptr<CSurface> s(MakeRevolvedSurface(&curve, CRevolveAxis(axis, 0.0, TWO_PI, 1), CString("Sphere")));
    if (s)
        s->UpdateClosedU();
    return s;
}

// The points of the meridian at the angle from profile parameter from to
// to: the ends and the profile's vertices between.
void AddMeridian(CVertexArray& points, double angle, double from, double to)
{
    points.Add(FacetedSpherePoint(angle, from));
    const double step = to > from ? 1.0 : -1.0;
    for (double t = to > from ? std::floor(from) + 1.0 : std::ceil(from) - 1.0; (t - to) * step < 0.0; t += step)
        points.Add(FacetedSpherePoint(angle, t));
    points.Add(FacetedSpherePoint(angle, to));
}

// The points of the circle at profile parameter t from angle a to b.
void AddParallel(CVertexArray& points, double t, double a, double b)
{
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i)
        points.Add(FacetedSpherePoint(a + (b - a) * i / kSteps, t));
}
} // namespace

TEST(TrimCurves, LoopsThroughAPoleRunAlongThePoleSide)
{
    // The face between the meridians at angles a and b and a parallel, its
    // corner at a pole: in the parameter plane exactly the rectangle between
    // the two meridians' u, the parallel's v and the pole's side. A point at
    // the pole projects to any u; the loop must run along the pole's side
    // from the one meridian's u to the other's, not cut across to the
    // projected u. The boundary is one closed curve (as the loop of a
    // solid's face comes), through the pole or starting at it.
    constexpr double kOnSide = 1e-6;
    // The loop follows the parallel within the projection's accuracy.
    constexpr double kAreaShare = 1e-4;
    constexpr double kCorner = 1e-3 * kSphereRadius;
    constexpr double kParallel = 7.5; // between two profile vertices
    const struct {
        const char* name;
        double a, b;
        bool north;
        bool fromPole; // the curve starts at the pole
    } cases[] = {
        {"north, angles pi/2 to pi", 0.5 * PI, PI, true, false},
        {"north, angles pi/2 to pi, from the pole", 0.5 * PI, PI, true, true},
        {"north, angles 0 to pi/2, on the seam", 0.0, 0.5 * PI, true, false},
        {"south, angles pi to 3 pi/2, from the pole", PI, 1.5 * PI, false, true},
        {"south, angles 3 pi/2 to 2 pi, on the seam", 1.5 * PI, TWO_PI, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = RevolvedSphere();
        ASSERT_NE(s, nullptr);
        const CBox2D knots = s->GetKnotBounds();
        const double pole = c.north ? kSphereProfileSteps : 0.0;
        // Along the parallel from a to b, along the meridian at b to the
        // pole, back along the one at a.
        CVertexArray parallel, toPole, fromPole;
        AddParallel(parallel, kParallel, c.a, c.b);
        AddMeridian(toPole, c.b, kParallel, pole);
        AddMeridian(fromPole, c.a, pole, kParallel);
        const std::vector<const CVertexArray*> parts =
            c.fromPole ? std::vector<const CVertexArray*>{&fromPole, &parallel, &toPole}
                       : std::vector<const CVertexArray*>{&parallel, &toPole, &fromPole};
        CVertexArray all;
        for (const CVertexArray* part : parts)
            for (INT_PTR i = all.GetSize() > 0 ? 1 : 0; i < part->GetSize(); ++i)
                all.Add((*part)[i]);
        const CCseg boundary(all);
        ASSERT_EQ(s->AddTrimCurves(boundary, 1), 1);
        ASSERT_EQ(s->GetTrimLoopCount(), 1);
        const CVertexArray& loop = *s->GetTrimLoop(0);
        CBox3D box;
        for (INT_PTR i = 0; i < loop.GetSize(); ++i)
            box.Extend(loop[i]);
        // The loop reaches the pole's side and is the whole rectangle.
        const double poleSide = c.north ? knots.ymax : knots.ymin;
        EXPECT_NEAR(c.north ? box.ymax : box.ymin, poleSide, kOnSide);
        const double rectangle = (box.xmax - box.xmin) * (box.ymax - box.ymin);
        EXPECT_NEAR(std::fabs(loop.AreaXY()), rectangle, kAreaShare * rectangle);
        // Its corners are the face's: on the parallel at a and b.
        const double v0 = c.north ? box.ymin : box.ymax;
        const CVertex pa = s->PointAt(box.xmin, v0);
        const CVertex pb = s->PointAt(box.xmax, v0);
        EXPECT_LT(PointDistance(pa, FacetedSpherePoint(c.a, kParallel)), kCorner);
        EXPECT_LT(PointDistance(pb, FacetedSpherePoint(c.b, kParallel)), kCorner);
    }
}
