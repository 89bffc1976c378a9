// Distances, projections, side tests, small solvers and the segment queries.
#include <gtest/gtest.h>

#include "PointChecks.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/Distances.h"
#include "geometry/algorithms/MeetPoints.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

TEST(Distances, ProjectionAndClosestParameters)
{
    // The foot of (3, 5) is at x = 3 on a stretch of length 2, hence 3 / 2 = 1.5. The parameter is
    // not limited to 0..1.
    EXPECT_DOUBLE_EQ(ProjectionParameter(ORIGIN, CVertex(2, 0, 0), CVertex(3, 5, 0)), 1.5);
    // Two equal points span no line; the result is 0 instead of a division by zero.
    EXPECT_EQ(ProjectionParameter(CVertex(1, 1, 1), CVertex(1, 1, 1), CVertex(3, 5, 0)), 0.0);
    EXPECT_DOUBLE_EQ(ClosestParameterOnLine(ORIGIN, VEC_X, CVertex(3, 1, 2), VEC_Y), 3.0);
    // Parallel lines have no single closest point, so the parameter is 0 by convention, here with
    // opposite directions.
    EXPECT_EQ(ClosestParameterOnLine(ORIGIN, VEC_X, CVertex(3, 1, 2), VEC_MX), 0.0);
    EXPECT_EQ(TripleProduct(VEC_X, VEC_Y, VEC_Z), 1.0);
    EXPECT_EQ(Cross2D(CPoint2D(1, 0), CPoint2D(0, 1)), 1.0);
}

TEST(Distances, SmallLinearSystems)
{
    struct Case {
        CVektor p, q, r, expected;
    };
    // Solves x p + y q = r in the plane, with p and q as columns. In the second row x (0, 1) + y
    // (1, 0) = (2, 3) gives x = 3 and y = 2. A singular system yields the zero vector.
    const Case cases[] = {
        {CVektor(1, 0, 0), CVektor(0, 1, 0), CVektor(2, 3, 0), CVektor(2, 3, 0)},  // det +1
        {CVektor(0, 1, 0), CVektor(1, 0, 0), CVektor(2, 3, 0), CVektor(3, 2, 0)},  // det -1 solves too
        {CVektor(1, 1, 0), CVektor(2, 2, 0), CVektor(1, 0, 0), CVektor(0, 0, 0)},  // singular
    };
    for (const Case& c : cases)
        ExpectNear(Solve2x2(c.p, c.q, c.r), c.expected);

    // Left-handed columns (negative determinant) solve normally.
    ExpectNear(SolveLinear3(VEC_Y, VEC_X, VEC_Z, CVektor(1, 2, 3)), CVektor(2, 1, 3));
    // Two equal columns make the system singular, and the answer is again the zero vector.
    ExpectNear(SolveLinear3(VEC_X, VEC_X, VEC_Z, CVektor(1, 2, 3)), VEC_ZERO);
    // These are the numerators before the division by the determinant. The determinant is 1 here,
    // so they equal the solution.
    ExpectNear(CramerNumerators(VEC_X, VEC_Y, VEC_Z, CVektor(1, 2, 3)), CVektor(1, 2, 3));
}

TEST(Distances, TrianglesAndBarycentricCoordinates)
{
    const CVertex ccw[3] = {CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, 0, 1)};
    // The same corners in the opposite order. The weights follow the order of the array, so (0, 0,
    // 1) now belongs to the second weight.
    const CVertex cw[3] = {CVertex(1, 0, 0), CVertex(0, 0, 1), CVertex(0, 1, 0)};
    // With a corner at the origin, the three corners as columns have determinant 0, so the weights
    // cannot come from solving that system directly. The point (0.5, 0.5) is a quarter of each far
    // corner, which leaves 0.5 for the origin.
    const CVertex throughOrigin[3] = {CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 2, 0)};
    struct Case {
        const CVertex* t;
        CVertex p;
        CVektor expected;
    };
    const Case cases[] = {
        {ccw, CVertex(1, 0, 0), CVektor(1, 0, 0)},
        {cw, CVertex(0, 0, 1), CVektor(0, 1, 0)},
        {throughOrigin, CVertex(1, 1, 0), CVektor(0, 0.5, 0.5)},
        {throughOrigin, CVertex(0.5, 0.5, 0), CVektor(0.5, 0.25, 0.25)},
    };
    for (const Case& c : cases)
        ExpectNear(BarycentricCoords(c.t, c.p), c.expected);
    // Corners on one line span no area. All weights are then 1/3, wherever the point lies.
    const CVertex line[3] = {ORIGIN, CVertex(1, 1, 0), CVertex(2, 2, 0)};
    ExpectNear(BarycentricCoords(line, CVertex(5, 5, 0)), CVektor(1.0 / 3, 1.0 / 3, 1.0 / 3));

    EXPECT_TRUE(PointInTriangle(throughOrigin, CVertex(0.5, 0.5, 0)));
    EXPECT_TRUE(PointInTriangle(throughOrigin, CVertex(1, 0, 0))); // on an edge
    // The weights would be -1, 1 and 1; the negative one puts the point outside.
    EXPECT_FALSE(PointInTriangle(throughOrigin, CVertex(2, 2, 0)));
}

TEST(Distances, SegmentsApartAndDirections)
{
    EXPECT_TRUE(SegmentsApart2D(ORIGIN, CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 2, 0)));
    EXPECT_FALSE(SegmentsApart2D(ORIGIN, CVertex(2, 2, 0), CVertex(0, 2, 0), CVertex(2, 0, 0)));
    // A common point is enough for the segments not to be apart, even if it is only an end of one
    // of them.
    EXPECT_FALSE(SegmentsApart2D(ORIGIN, CVertex(2, 0, 0), CVertex(1, 0, 0), CVertex(1, 3, 0))); // touching
    // Opposite directions count as equal, and the offset between the lines plays no part.
    EXPECT_FALSE(DirectionsDiffer(CLine(ORIGIN, VEC_X), CLine(CVertex(0, 4, 0), VEC_MX)));
    EXPECT_TRUE(DirectionsDiffer(CLine(ORIGIN, VEC_X), CLine(ORIGIN, VEC_Y)));
    CVertex hit;
    LinePlanePoint(PLANE_Z, CLine(CVertex(1, 2, 3), VEC_Z), hit);
    EXPECT_EQ(hit, CVertex(1, 2, 0));
}

TEST(Distances, EdgePointAndEdgeDistances)
{
    const CEdge e(CVertex(0, 0, 0), CVertex(4, 0, 0));
    EXPECT_EQ(e.GetPointAt(0.0), e.m_StartPoint);
    EXPECT_EQ(e.GetPointAt(1.0), e.m_EndPoint);
    EXPECT_EQ(e.GetPointAt(0.5), CVertex(2, 0, 0));
    EXPECT_DOUBLE_EQ(e.GetParamOfPoint(CVertex(1, 7, 0)), 0.25);
    // The foot at x = 7 lies outside the edge, so the distance is taken from the end (4, 0): sides
    // 3 and 4 give 5.
    EXPECT_DOUBLE_EQ(e.DistanceToPoint(CVertex(7, 4, 0)), 5.0); // beyond P1
    EXPECT_DOUBLE_EQ(e.DistanceToPoint(CVertex(2, -3, 0)), 3.0);
    // An edge of length zero acts as a point, again with sides 3 and 4.
    EXPECT_DOUBLE_EQ(CEdge(CVertex(1, 1, 0), CVertex(1, 1, 0)).DistanceToPoint(CVertex(4, 5, 0)), 5.0);

    struct Case {
        CEdge other;
        double distance;
    };
    // In the skew case the other edge starts at (2, 1, 3) and the nearest point of e is (2, 0, 0),
    // so the distance is sqrt(1 + 9).
    const Case cases[] = {
        {CEdge(CVertex(2, 0, 0), CVertex(6, 0, 0)), 0.0},   // collinear, overlapping
        {CEdge(CVertex(2, -1, 0), CVertex(2, 1, 0)), 0.0},  // crossing
        {CEdge(CVertex(1, 2, 0), CVertex(3, 2, 0)), 2.0},   // parallel above
        {CEdge(CVertex(6, -1, 0), CVertex(6, 1, 0)), 2.0},  // beyond P1
        {CEdge(CVertex(2, 1, 3), CVertex(2, 5, 3)), std::sqrt(10.0)}, // skew, nearest end
    };
    for (const Case& c : cases)
        EXPECT_NEAR(e.DistanceToEdge(c.other), c.distance, 1e-12);
}

// The distance of two segments by golden-section search over the first
// segment's parameter: the distance of its point from the other segment is
// convex in it.
double SegmentDistanceReference(const CEdge& e, const CEdge& f)
{
    // Relies on DistanceToPoint respecting the ends of f. The edge distance is thus checked
    // against the simpler point distance, which has its own test above.
    auto at = [&](double s) { return f.DistanceToPoint(e.m_StartPoint + s * (e.m_EndPoint - e.m_StartPoint)); };
    const double g = (std::sqrt(5.0) - 1) / 2;
    double lo = 0, hi = 1;
    // Each round keeps about 0.618 of the interval, so a length of 1 falls below 1e-15 after some
    // 72 rounds. The limit of 200 ends the loop even if rounding were to hold the interval open.
    for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
        const double m1 = hi - g * (hi - lo);
        const double m2 = lo + g * (hi - lo);
        // As the function is convex, a smaller value at m1 means that the minimum cannot lie
        // beyond m2, so the part above m2 can go. Otherwise the part below m1 goes.
        if (at(m1) < at(m2))
            hi = m2;
        else
            lo = m1;
    }
    // The ends are tried as well, because the middle of the interval only approaches a minimum at
    // 0 or 1 and does not have to reach it.
    return std::min({at(0), at(1), at(0.5 * (lo + hi))});
}

TEST(Distances, EdgeDistanceIsTheTrueSegmentDistance)
{
    // The closest points of the carrying lines lie outside the first
    // segment, and the nearest point is the other segment's end (0, -1).
    const CEdge e(ORIGIN, CVertex(1, 0, 0));
    // The carrying lines meet at (2, 0), past the end of both segments. Limiting each parameter on
    // its own would pair (1, 0) with (0, -1) and give sqrt(2); the true closest pair is (0, 0) and
    // (0, -1), at distance 1.
    EXPECT_NEAR(e.DistanceToEdge(CEdge(CVertex(-2, -2, 0), CVertex(0, -1, 0))), 1.0, 1e-12);

    // The fixed seed makes a failing index reproducible with the same build.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> coord(-5.0, 5.0);
    auto point = [&] { return CVertex(coord(rng), coord(rng), coord(rng)); };
    for (int i = 0; i < 4000; ++i) {
        const CEdge a(point(), point());
        CVertex q0 = point();
        CVertex q1 = point();
        // The factor lies between -5 and 5, so the second edge may run with or against the first
        // and may be shorter or longer. Random points alone would hardly ever produce a parallel
        // pair.
        if (i % 4 == 0) // parallel to the first segment
            q1 = q0 + coord(rng) * (a.m_EndPoint - a.m_StartPoint);
        if (i % 8 == 1) { // flat: both in the plane z = 0
            q0.z = q1.z = 0.0;
        }
        const CEdge b(q0, q1);
        SCOPED_TRACE(i);
        // The tolerance is wider than in the fixed cases because the reference value is itself the
        // result of a numerical search.
        ASSERT_NEAR(a.DistanceToEdge(b), SegmentDistanceReference(a, b), 1e-9);
    }
}

TEST(Distances, EdgesCrossWithin)
{
    const CEdge e(ORIGIN, CVertex(4, 0, 0));
    struct Case {
        const char* name;
        CEdge other;
        bool crosses;
    };
    // Touching counts as crossing, both for collinear edges and at an end point. Parallel edges do
    // not cross even when only 1e-3 apart. In the last row the lines meet at (5, 0), parameter
    // 1.25 of e, which is outside.
    const Case cases[] = {
        {"parallel apart", CEdge(CVertex(0, 1, 0), CVertex(4, 1, 0)), false},
        {"parallel, reversed, apart", CEdge(CVertex(4, 1e-3, 0), CVertex(0, 1e-3, 0)), false},
        {"collinear overlapping", CEdge(CVertex(3, 0, 0), CVertex(6, 0, 0)), true},
        {"collinear inside, reversed", CEdge(CVertex(3, 0, 0), CVertex(1, 0, 0)), true},
        {"collinear touching at the end", CEdge(CVertex(4, 0, 0), CVertex(6, 0, 0)), true},
        {"collinear apart", CEdge(CVertex(5, 0, 0), CVertex(7, 0, 0)), false},
        {"collinear apart before the start", CEdge(CVertex(-3, 0, 0), CVertex(-1, 0, 0)), false},
        {"crossing", CEdge(CVertex(2, -1, 0), CVertex(2, 1, 0)), true},
        {"crossing at the end point", CEdge(CVertex(4, -1, 0), CVertex(4, 1, 0)), true},
        {"lines meet beyond the end", CEdge(CVertex(5, -1, 0), CVertex(5, 1, 0)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(e.CrossesWithin(c.other), c.crosses);
    }
}

TEST(Distances, EdgeDistanceFromPlaneAndSignedDistance)
{
    // Both results match the larger signed height of the two ends above the plane: 5 out of 0 and
    // 5, and 0 out of 0 and -5.
    EXPECT_EQ(CEdge(ORIGIN, CVertex(0, 0, 5)).DistanceFrom(PLANE_Z), 5.0);
    EXPECT_EQ(CEdge(ORIGIN, CVertex(0, 0, -5)).DistanceFrom(PLANE_Z), 0.0);
    // Positive on the right of the edge's direction. The distance is measured from the carrying
    // line, so x = 9 beyond the end adds nothing.
    EXPECT_DOUBLE_EQ(CEdge(ORIGIN, CVertex(2, 0, 0)).SignedDistance(CVertex(9, -3, 0)), 3.0);
}

TEST(Distances, EdgeMeetsLine)
{
    struct Case {
        CEdge edge;
        CLine line;
        double param;
    };
    // The result is the parameter on the edge, or -1 if there is no hit. In the first row y goes
    // from -1 to 3 and reaches 0 after a quarter of the way. The line counts only forward from its
    // base point, which is why the second row misses.
    const Case cases[] = {
        {CEdge(CVertex(2, -1, 0), CVertex(2, 3, 0)), CLine(ORIGIN, VEC_X), 0.25},     // crossing ahead
        {CEdge(CVertex(-2, -1, 0), CVertex(-2, 3, 0)), CLine(ORIGIN, VEC_X), -1.0},   // behind the ray
        {CEdge(CVertex(1, 1, 0), CVertex(3, 2, 0)), CLine(ORIGIN, VEC_X), -1.0},      // one side
        {CEdge(CVertex(3, 0, 0), CVertex(3, 2, 0)), CLine(ORIGIN, VEC_X), 0.0},       // start on the line
        {CEdge(CVertex(3, 2, 0), CVertex(3, 0, 0)), CLine(ORIGIN, VEC_X), 1.0},       // end on the line
        {CEdge(CVertex(5, 0, 0), CVertex(2, 0, 0)), CLine(ORIGIN, VEC_X), 1.0},       // both: the nearer end
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.edge.IntersectParam(c.line), c.param);
}

TEST(Distances, EdgeIntersectsAndCrosses)
{
    const CEdge a(ORIGIN, CVertex(4, 4, 0));
    EXPECT_TRUE(a.Intersects(CEdge(CVertex(0, 4, 0), CVertex(4, 0, 0))));
    EXPECT_FALSE(a.Intersects(CEdge(CVertex(5, 0, 0), CVertex(9, 1, 0))));
    EXPECT_FALSE(a.Intersects(CEdge(CVertex(0, 4, 0), CVertex(1, 3.5, 0)))); // box hit, no crossing
    EXPECT_TRUE(a.CrossesWithin(CEdge(CVertex(0, 4, 0), CVertex(4, 0, 0))));
    EXPECT_FALSE(a.CrossesWithin(CEdge(CVertex(0, 10, 0), CVertex(1, 9, 0))));
    // The slope 0.001 is accepted and 0.01 is not, so the limit lies between them.
    EXPECT_TRUE(CEdge(ORIGIN, CVertex(10, 0.01, 0)).IsAlongX());
    EXPECT_FALSE(CEdge(ORIGIN, CVertex(10, 0.1, 0)).IsAlongX());
}

TEST(Distances, EdgeDeviation)
{
    const CEdge e(ORIGIN, CVertex(2, 0, 0));
    // The first factor is one minus the cosine of the angle between the edges, the second the mean
    // of their lengths. Equal directions therefore give 0 whatever the lengths, as in the next
    // check.
    EXPECT_DOUBLE_EQ(e.DeviationFrom(CEdge(ORIGIN, CVertex(0, 2, 0))), 2.0); // (1 - 0) (2 + 2) / 2
    EXPECT_DOUBLE_EQ(e.DeviationFrom(CEdge(ORIGIN, CVertex(4, 0, 0))), 0.0);
    // Against an object that is not an edge, here a plane, the deviation is 0.
    EXPECT_EQ(e.DeviationFrom(PLANE_Z), 0.0);
}

TEST(Distances, EdgePolylineAndBezierSegments)
{
    struct Case {
        int count;
        double step;
        INT_PTR points;
    };
    // A count above 0 fixes the number of pieces and the step is ignored: 8 gives 9 points. With
    // count 0 the step decides: 1 / 0.25 = 4, plus one, gives 5 pieces and 6 points. A step of 0
    // must not be divided by and leaves the two ends.
    const Case cases[] = {{0, 1000.0, 2}, {0, 0.25, 6}, {3, 1000.0, 4}, {8, 0.25, 9}, {0, 0.0, 2}};
    const CEdge unit(ORIGIN, CVertex(1, 0, 0));
    for (const Case& c : cases) {
        std::unique_ptr<CVertexArray> pts(unit.ToPolyline(c.count, 0.0, c.step));
        ASSERT_NE(pts, nullptr);
        EXPECT_EQ(pts->GetSize(), c.points);
        EXPECT_EQ((*pts)[0], unit.m_StartPoint);
        EXPECT_EQ((*pts)[pts->GetUpperBound()], unit.m_EndPoint);
    }
    std::unique_ptr<CVertexArray> pts(unit.ToPolyline(0, 0.0, 0.25));
    // Five equal pieces are 0.2 long, so the third point is at 0.4.
    EXPECT_DOUBLE_EQ((*pts)[2].x, 0.4);

    // The caller provides the buffers. An edge fills one degree and two points, and the return
    // value is the number of segments.
    BYTE degrees[2] = {};
    CVertex points[2];
    EXPECT_EQ(unit.GetBezierSegments(degrees, points), 1);
    EXPECT_EQ(degrees[0], 1);
    EXPECT_EQ(points[1], unit.m_EndPoint);
}

} // namespace
