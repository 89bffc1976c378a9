// Searches over spline curves: nearest points, chord distances, plane
// crossings, intersections and closest pairs, breakpoints, corners and
// curvature centres, radial directions, volumes of revolution, hatching.
#include <gtest/gtest.h>

#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/tests/SplineTestCurves.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kSplineQueriesTol = 1e-9;

TEST(SplineQueries, ParamOfPointRecoversTheParameter)
{
    const CCseg cubic = TestCubic();
    const CCseg mixed = TestMixedChain();
    struct Case {
        const char* name;
        const CCseg* curve;
        double t;
        double t0;
    };
    const Case cases[] = {
        {"cubic, start below", &cubic, 0.3, 0.1},
        {"cubic, start above", &cubic, 0.3, 0.9},
        {"cubic, at its end", &cubic, 1.0, 0.6},
        {"short span", &mixed, 0.35, 0.05},
        {"long span", &mixed, 1.7, 0.6},
        {"long span from its end", &mixed, 0.8, 1.95},
        {"straight span", &mixed, 2.6, 2.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve->ParamOfPoint(c.t0, c.curve->GetPointAt(c.t)), c.t, 1e-6);
    }

    // A point off the curve: the difference is perpendicular to the tangent.
    const CVertex off(2, 3, 0);
    const double t = cubic.ParamOfPoint(0.5, off);
    EXPECT_NEAR(DotProduct(cubic.GetPointAt(t) - off, cubic.GetTangentAt(t)), 0.0, 1e-5);

    // On a closed curve a search that steps back past the start continues
    // from the end.
    CCseg circle(CCircle(ORIGIN, 1.0));
    circle.m_Closed = 1;
    ASSERT_EQ(circle.m_EndParam, 4.0);
    EXPECT_NEAR(circle.ParamOfPoint(0.1, circle.GetPointAt(3.9)), 3.9, 1e-6);
    CCseg open(CCircle(ORIGIN, 1.0));
    EXPECT_LT(open.ParamOfPoint(0.1, open.GetPointAt(3.9)), 0.0);
}

TEST(SplineQueries, ChordDistance)
{
    const CCseg line(CVertex(0, 0, 0), CVertex(10, 0, 0));
    EXPECT_NEAR(line.ParamAtChordDistance(0.5, 2.5), 0.75, 1e-6);
    EXPECT_NEAR(line.ParamAtChordDistance(0.5, -2.5), 0.25, 1e-6);
    EXPECT_EQ(line.ParamAtChordDistance(0.5, 0.0), 0.5);

    const CCseg cubic = TestCubic();
    const double t = cubic.ParamAtChordDistance(0.2, 1.5);
    EXPECT_GT(t, 0.2);
    EXPECT_NEAR(PointDistance(cubic.GetPointAt(t), cubic.GetPointAt(0.2)), 1.5, 1e-5);

    // A curve whose points all coincide never reaches the distance: the
    // search still ends.
    const CVertex same[2] = {CVertex(1, 1, 1), CVertex(1, 1, 1)};
    const CCseg point(1, same, 1);
    EXPECT_TRUE(std::isfinite(point.ParamAtChordDistance(0.0, 1.0)));
}

TEST(SplineQueries, PlaneCrossings)
{
    const CCseg line(CVertex(0, 0, 0), CVertex(10, 0, 0));
    EXPECT_NEAR(line.FindPlaneCrossing(CPlane(CVertex(2.5, 0, 0), VEC_X)), 0.25, 1e-8);
    // Against the normal, and a plane that the curve does not reach.
    EXPECT_NEAR(line.FindPlaneCrossing(CPlane(CVertex(7.5, 0, 0), CVektor(-1, 0, 0))), 0.75, 1e-8);
    EXPECT_EQ(line.FindPlaneCrossing(CPlane(CVertex(20, 0, 0), VEC_X)), 1.0);
    EXPECT_EQ(line.FindPlaneCrossing(CPlane(CVertex(-5, 0, 0), VEC_X)), 0.0);

    // Newton with the second-order step lands on the plane.
    const CCseg mixed = TestMixedChain();
    for (double x : {0.5, 2.0, 3.5, 4.5, 7.0}) {
        SCOPED_TRACE(x);
        const CPlane plane(CVertex(x, 0, 0), VEC_X);
        const double t = mixed.IntersectPlane(0.25, plane);
        EXPECT_NEAR(mixed.GetPointAt(t).x, x, 1e-6);
        EXPECT_NEAR(mixed.FindPlaneCrossing(plane), t, 1e-6);
    }
    // A plane along the curve gives no step.
    EXPECT_EQ(line.IntersectPlane(0.3, CPlane(CVertex(0, 1, 0), VEC_Y)), 0.3);
}

TEST(SplineQueries, IntersectionsAndClosestPairs)
{
    const CCseg a(CVertex(0, 0, 0), CVertex(10, 10, 0));
    const CCseg b(CVertex(0, 10, 0), CVertex(10, 0, 0));
    double ta = -1, tb = -1;
    ASSERT_EQ(CSpline::IntersectCurves(a, b, &ta, &tb), 1);
    EXPECT_NEAR(ta, 0.5, 1e-9);
    EXPECT_NEAR(tb, 0.5, 1e-9);

    // A cubic across a chain of several segments.
    const CCseg cubic = TestCubic();
    const CCseg mixed = TestMixedChain();
    CCseg across(CVertex(2, -2, 0), CVertex(2, 4, 0));
    ASSERT_EQ(CSpline::IntersectCurves(cubic, across, &ta, &tb), 1);
    EXPECT_NEAR(cubic.GetPointAt(ta).x, 2.0, 1e-3);
    EXPECT_NEAR(cubic.GetPointAt(ta).y, across.GetPointAt(tb).y, 1e-3);
    ASSERT_EQ(CSpline::IntersectCurves(mixed, across, &ta, &tb), 1);
    EXPECT_NEAR(DistanceXY(mixed.GetPointAt(ta), across.GetPointAt(tb)), 0.0, 0.02);
    // A curve meets itself everywhere: the search still ends, on the curve.
    ASSERT_EQ(CSpline::IntersectCurves(cubic, cubic, &ta, &tb), 1);
    EXPECT_NEAR(DistanceXY(cubic.GetPointAt(ta), cubic.GetPointAt(tb)), 0.0, 0.02);
    const CCseg far(CVertex(20, 0, 0), CVertex(30, 0, 0));
    EXPECT_EQ(CSpline::IntersectCurves(cubic, far, &ta, &tb), 0);

    // Closest pair of two skew lines: (5, 0, 0) and (5, 0, 1), 1 apart.
    const CCseg l1(CVertex(0, 0, 0), CVertex(10, 0, 0));
    const CCseg l2(CVertex(5, -5, 1), CVertex(5, 5, 1));
    EXPECT_EQ(l1.ClosestParams(l2, &ta, &tb, 1.0 + 1e-9), 1);
    EXPECT_NEAR(ta, 0.5, 1e-6);
    EXPECT_NEAR(tb, 0.5, 1e-6);
    EXPECT_EQ(l1.ClosestParams(l2, &ta, &tb, 1.0 - 1e-9), 0);
}

TEST(SplineQueries, BreakpointsCornersAndCentres)
{
    const CCseg rect(CBox2D(0, 2, 0, 1));
    EXPECT_EQ(rect.FindBreakpointNear(CVertex(2, 1, 0), 0.1), 1);
    EXPECT_EQ(rect.FindBreakpointNear(CVertex(0, 1, 0), 0.1), 0);
    EXPECT_EQ(rect.FindBreakpointNear(CVertex(1, 0.5, 0), 0.1), -1);
    EXPECT_EQ(rect.FindBreakpointNear(CVertex(2.1, 1, 0), 0.1), -1); // exactly tol away
    EXPECT_EQ(rect.FindBreakpointNear(CVertex(2.09, 1, 0), 0.1), 1);

    // The quarter arc's cubic: its end tangents meet at (1, 1); a straight
    // piece answers its point.
    const CCseg quarter(CCircle(ORIGIN, CVertex(1, 0, 0), CVertex(0, 1, 0), 1.0));
    ExpectNear(quarter.TangentIntersectionAt(0.5), CVertex(1, 1, 0));
    ExpectNear(rect.TangentIntersectionAt(0.5), CVertex(1, 1, 0));
    // The curvature centre of the arc's middle lies near the circle centre.
    ExpectNear(quarter.GetCurvatureCentre(0.5), ORIGIN, 0.01);
    ExpectNear(rect.GetCurvatureCentre(0.5), rect.GetPointAt(0.5));
}

TEST(SplineQueries, ProfileRadialDirection)
{
    const CCseg profile(CVertex(0, 1, 0), CVertex(5, 2, 0));
    ExpectNear(CVertex(profile.ProfileRadialDirection(CLine(ORIGIN, VEC_X))), CVertex(0, 1, 0));
    // A profile on its axis falls back to a x Z (a x Y for an axis along z).
    const CCseg onAxis(CVertex(0, 0, 0), CVertex(5, 0, 0));
    ExpectNear(CVertex(onAxis.ProfileRadialDirection(CLine(ORIGIN, VEC_X))), CVertex(0, 0, 1));
    const CCseg onZ(CVertex(0, 0, 0), CVertex(0, 0, 5));
    ExpectNear(CVertex(onZ.ProfileRadialDirection(CLine(ORIGIN, VEC_Z))), CVertex(0, 1, 0));
}

// Numeric integral of pi y^2 dx along the chain (Simpson over every span).
double NumericVolume(const CCseg& c)
{
    constexpr int kSteps = 2000;
    double sum = 0.0;
    for (int i = 0; i < c.m_SegmentCount; ++i) {
        const double a = c.m_Knots.GetBreakpoint(i);
        const double h = (c.m_Knots.GetBreakpoint(i + 1) - a) / kSteps;
        auto f = [&](double t) {
            const CVertex p = c.GetPointAt(t);
            return p.y * p.y * c.GetTangentAt(t).x;
        };
        for (int k = 0; k < kSteps; ++k)
            sum += h / 6.0 * (f(a + k * h) + 4.0 * f(a + (k + 0.5) * h) + f(a + (k + 1) * h));
    }
    return PI * sum;
}

TEST(SplineQueries, RevolvedVolumeAboutX)
{
    EXPECT_NEAR(CCseg(CVertex(0, 1, 0), CVertex(2, 1, 0)).RevolvedVolumeAboutX(), 2.0 * PI, 1e-12);
    EXPECT_NEAR(CCseg(CVertex(0, 0, 0), CVertex(3, 2, 0)).RevolvedVolumeAboutX(), 4.0 * PI, 1e-12);
    EXPECT_NEAR(CCseg(CVertex(3, 2, 0), CVertex(0, 0, 0)).RevolvedVolumeAboutX(), -4.0 * PI, 1e-12);
    // The upper half circle from (1, 0) to (-1, 0) runs toward -x: the
    // sphere's volume, negative.
    const CCseg half(CCircle(ORIGIN, CVertex(1, 0, 0), CVertex(-1, 0, 0), 1.0));
    EXPECT_NEAR(half.RevolvedVolumeAboutX(), -4.0 / 3.0 * PI, 0.01);
    // Exact for every degree: a mixed chain, and the same raised to degree 9.
    CCseg mixed = TestMixedChain();
    EXPECT_NEAR(mixed.RevolvedVolumeAboutX(), NumericVolume(mixed), 1e-9);
    for (int i = 0; i < mixed.m_SegmentCount; ++i)
        mixed.ElevateSegmentDegree(i, 9);
    EXPECT_NEAR(mixed.RevolvedVolumeAboutX(), NumericVolume(TestMixedChain()), 1e-9);
}

TEST(SplineQueries, HatchLinesOfASquare)
{
    const CCseg square(CBox2D(0, 10, 0, 10));
    std::unique_ptr<CVertexArray> hatch(square.HatchLines(CVertex(0, 0.5, 0), 0.0, 1.0));
    ASSERT_NE(hatch, nullptr);
    ASSERT_EQ(hatch->GetSize(), 20);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        ExpectNear(hatch->GetAt(2 * k), CVertex(0, 0.5 + k, 0));
        ExpectNear(hatch->GetAt(2 * k + 1), CVertex(10, 0.5 + k, 0));
    }
    // An element without an outline has no hatch.
    std::unique_ptr<CVertexArray> none(CSpline().HatchLines(ORIGIN, 0.0, 1.0));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetSize(), 0);
}

} // namespace
