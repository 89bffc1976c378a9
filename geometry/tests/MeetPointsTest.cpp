// Meet points, tangent points, closest points of lines, line-plane
// intersections and connecting segments, with real arcs for the circles.
#include <gtest/gtest.h>

#include "PointChecks.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/curves/CCircle.h"

#include <cmath>

namespace {

// The tangents from (2, 0, 0) touch the unit circle where x = 1/2, so y = +-sqrt(1 - 1/4), which
// is this value.
const double kS3 = std::sqrt(3.0) / 2.0;

TEST(MeetPoints, TangentPointsOfACircle)
{
    // The sign of the radius sets the sense of travel. Both circles have the same points, but
    // turning the sense round swaps the tangent points for arriving from and leaving to p.
    const CCircle ccw(ORIGIN, 1.0);
    const CCircle cw(ORIGIN, -1.0);
    struct Case {
        const CCircle* circle;
        CVertex p;
        CVertex from; // TangentPointFromPoint
        CVertex to;   // TangentPointToPoint
    };
    // No tangent passes through a point inside the circle. The last two rows pin the fallback: the
    // circle point in the direction of p, and the point at +x when p is the centre and gives no
    // direction.
    const Case cases[] = {
        {&ccw, CVertex(2, 0, 0), CVertex(0.5, kS3, 0), CVertex(0.5, -kS3, 0)},
        {&cw, CVertex(2, 0, 0), CVertex(0.5, -kS3, 0), CVertex(0.5, kS3, 0)},
        {&ccw, CVertex(0.5, 0, 0), CVertex(1, 0, 0), CVertex(1, 0, 0)}, // inside
        {&ccw, ORIGIN, CVertex(1, 0, 0), CVertex(1, 0, 0)},             // the centre
    };
    for (const Case& c : cases) {
        ExpectNear(TangentPointFromPoint(c.p, *c.circle), c.from);
        ExpectNear(TangentPointToPoint(*c.circle, c.p), c.to);
    }
    // The tangent point is where travel along the circle has the given direction:
    // counter-clockwise motion heads towards +x at the bottom, and towards +y (angle PI / 2) at
    // the right.
    ExpectNear(CircleTangentPoint(ccw, VEC_X), CVertex(0, -1, 0));
    ExpectNear(CircleTangentPointAtAngle(ccw, PI / 2), CVertex(1, 0, 0));
    // A point circle: the centre, never a division by zero.
    ExpectNear(TangentPointFromPoint(CVertex(3, 0, 0), CCircle(CVertex(1, 1, 0), 0.0)), CVertex(1, 1, 0));
}

TEST(MeetPoints, CircleAndLine)
{
    const CCircle unit(ORIGIN, 1.0);
    const CLine xAxis(ORIGIN, VEC_X);
    // This line passes the circle at a distance of 1, so the side has no effect and the circle
    // point nearest to the line is expected.
    const CLine high(CVertex(0, 2, 0), VEC_X);
    struct Case {
        double side;
        CVertex circleLine, lineCircle;
    };
    // The argument order reverses the meaning of side: side 1 gives x = -1 with the circle first
    // and x = 1 with the line first. Side 0 behaves like a negative side.
    const Case cases[] = {
        {1.0, CVertex(-1, 0, 0), CVertex(1, 0, 0)},
        {-1.0, CVertex(1, 0, 0), CVertex(-1, 0, 0)},
        {0.0, CVertex(1, 0, 0), CVertex(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        ExpectNear(CircleLineMeetPoint(unit, xAxis, c.side), c.circleLine);
        ExpectNear(LineCircleMeetPoint(xAxis, unit, c.side), c.lineCircle);
        ExpectNear(CircleLineMeetPoint(unit, high, c.side), CVertex(0, 1, 0));
        ExpectNear(LineCircleMeetPoint(high, unit, c.side), CVertex(0, 1, 0));
    }
}

TEST(MeetPoints, TwoCircles)
{
    // Unit circles with centres 1 apart cross at x = 0.5, y = +-sqrt(1 - 0.25), and the sign of
    // the side picks the lower or the upper crossing.
    const CCircle a(ORIGIN, CVertex(0, 1, 0), CVertex(0, -1, 0), 1.0);
    const CCircle b(CVertex(1, 0, 0), 1.0);
    ExpectNear(CircleCircleMeetPoint(a, b, -1.0), CVertex(0.5, -kS3, 0));
    ExpectNear(CircleCircleMeetPoint(a, b, 1.0), CVertex(0.5, kS3, 0));
    // Concentric: the point of circle 1 towards the middle of its ends.
    const CCircle arc(ORIGIN, CVertex(2, 0, 0), CVertex(0, 2, 0), 2.0);
    // The ends (2, 0, 0) and (0, 2, 0) have the middle (1, 1, 0), which is pushed out to radius 2
    // and so gives sqrt(2) in x and y.
    const CVertex mid = CircleCircleMeetPoint(arc, CCircle(ORIGIN, 1.0), 1.0);
    ExpectNear(mid, CVertex(std::sqrt(2.0), std::sqrt(2.0), 0));
    // Apart: the point of the larger circle facing the smaller one.
    ExpectNear(CircleCircleMeetPoint(CCircle(ORIGIN, 2.0), CCircle(CVertex(10, 0, 0), 1.0), 1.0),
               CVertex(2, 0, 0));
    // With the larger circle second the result lies on that one, at 10 - 2 = 8, so callers cannot
    // assume a point of circle 1.
    ExpectNear(CircleCircleMeetPoint(CCircle(ORIGIN, 1.0), CCircle(CVertex(10, 0, 0), 2.0), 1.0),
               CVertex(8, 0, 0));
}

TEST(MeetPoints, ClosestPointOfLinesModes)
{
    const CLine xAxis(ORIGIN, VEC_X);
    const CLine yLine(CVertex(0, 1, 5), VEC_Y);
    const CLine parallel(CVertex(3, 4, 0), VEC_X);
    struct Case {
        const CLine* a;
        const CLine* b;
        int mode;
        CVertex expected;
    };
    // The common perpendicular of the skew pair runs from (0, 0, 0) to (0, 0, 5): mode 1 gives its
    // foot on a, mode 2 the one on b, mode 3 the middle. Parallel lines have no single closest
    // pair, so fixed points are pinned: the base point of a, or for mode 2 the base point of b
    // plus its direction, (3, 4, 0) + (1, 0, 0).
    const Case cases[] = {
        {&xAxis, &yLine, 1, CVertex(0, 0, 0)},  {&xAxis, &yLine, 2, CVertex(0, 0, 5)},
        {&xAxis, &yLine, 3, CVertex(0, 0, 2.5)}, {&xAxis, &yLine, 0, CVertex(0, 0, 0)},
        {&xAxis, &parallel, 0, ORIGIN},         {&xAxis, &parallel, 1, ORIGIN},
        {&xAxis, &parallel, 2, CVertex(4, 4, 0)},
    };
    for (const Case& c : cases)
        ExpectNear(ClosestPointOfLines(*c.a, *c.b, c.mode), c.expected);
    // Mode 0 takes the midpoint when |tb| <= |ta|.
    ExpectNear(ClosestPointOfLines(CLine(CVertex(-4, 0, 0), VEC_X), CLine(CVertex(0, 0, 2), VEC_Y), 0),
               CVertex(0, 0, 1));
}

TEST(MeetPoints, LinesAndPlanes)
{
    // The intersection calls report through this global: 1 for no intersection, 0 for success. A
    // hit has to clear the 1 left by an earlier miss, so the order of these calls matters.
    g_NoIntersection = 0;
    EXPECT_EQ(LinePlaneIntersection(CLine(CVertex(0, 0, 1), VEC_X), PLANE_Z), ORIGIN);
    EXPECT_EQ(g_NoIntersection, 1);
    EXPECT_EQ(LinePlaneIntersection(CLine(CVertex(1, 2, 3), VEC_Z), PLANE_Z), CVertex(1, 2, 0));
    EXPECT_EQ(g_NoIntersection, 0);
    ExpectNear(IntersectThreePlanes(PLANE_X, PLANE_Y, CPlane(CVertex(0, 0, 4), VEC_Z)), CVertex(0, 0, 4));
    EXPECT_EQ(g_NoIntersection, 0);
    IntersectThreePlanes(PLANE_Z, PLANE_MZ, PLANE_X);
    EXPECT_EQ(g_NoIntersection, 1);

    const CEdge e(CVertex(1, 0, 0), CVertex(3, 0, 0));
    // The foot at x = 5 lies beyond the end of the edge at x = 3: the edge stands for its whole
    // line and the result is not clamped.
    ExpectNear(ProjectPointToLine(e, CVertex(5, 5, 0)), CVertex(5, 0, 0));
    ExpectNear(ProjectPointToLineScaled(e, CVertex(5, 5, 0)), CVertex(5, 0, 0));
    // The point is 3 away from the line, so the result is sqrt(25 - 9) = 4 from its foot, on the
    // side the direction points to.
    ExpectNear(LinePointAtDistance(CLine(ORIGIN, VEC_X), CVertex(0, 3, 0), 5.0), CVertex(4, 0, 0));
    ExpectNear(PointBetweenEnds(e, 0.25), CVertex(1.5, 0, 0));
    ExpectNear(CVertex(RemoveNormalComponent(PLANE_Z, CVektor(1, 2, 3))), CVertex(1, 2, 0));
}

TEST(MeetPoints, Dispatchers)
{
    const CGeoVertex point(CVertex(2, 0, 0));
    const CEdge vertical(CVertex(1, -5, 0), CVertex(1, 5, 0));
    const CLine xAxis(ORIGIN, VEC_X);
    const CCircle unit(ORIGIN, 1.0);
    const CPlane other(ORIGIN, VEC_Z); // none of the four kinds
    struct Case {
        const CGeo* a;
        const CGeo* b;
        CVertex withSide;    // MeetPoint (a, b, 1)
        CVertex withoutSide; // MeetPoint (a, b)
    };
    // Swapping point and circle swaps arriving and leaving tangent points. For a line and a
    // circle, leaving out the side gives the result of side 0 in CircleAndLine. A pair that cannot
    // be handled yields the origin.
    const Case cases[] = {
        {&point, &point, CVertex(2, 0, 0), CVertex(2, 0, 0)},
        {&point, &vertical, CVertex(1, 0, 0), CVertex(1, 0, 0)},
        {&xAxis, &vertical, CVertex(1, 0, 0), CVertex(1, 0, 0)},
        {&point, &unit, CVertex(0.5, kS3, 0), CVertex(0.5, kS3, 0)},
        {&unit, &point, CVertex(0.5, -kS3, 0), CVertex(0.5, -kS3, 0)},
        {&xAxis, &unit, CVertex(1, 0, 0), CVertex(-1, 0, 0)},
        {&unit, &xAxis, CVertex(-1, 0, 0), CVertex(1, 0, 0)},
        {&point, &other, ORIGIN, ORIGIN},
        {&other, &vertical, ORIGIN, ORIGIN},
    };
    for (const Case& c : cases) {
        ExpectNear(MeetPoint(*c.a, *c.b, 1.0), c.withSide);
        ExpectNear(MeetPoint(*c.a, *c.b), c.withoutSide);
    }
    ExpectNear(CircleMeetPoint(unit, xAxis, 1.0), CVertex(-1, 0, 0));
    ExpectNear(PointOnObjectFrom(CVertex(4, 4, 0), vertical), CVertex(1, 4, 0));
    ExpectNear(LineMeetPointWith(xAxis, vertical), CVertex(1, 0, 0));
    ExpectNear(LineOrCircleMeetPoint(xAxis, unit, 1.0), CVertex(1, 0, 0));
}

TEST(MeetPoints, ConnectingSegments)
{
    const CCircle c1(ORIGIN, 1.0);
    const CCircle c2(CVertex(4, 0, 0), 1.0);
    struct Case {
        CEdge edge;
        CVertex start, end;
    };
    // A segment leaves a circle and arrives at one in the circle's own sense, so two
    // counter-clockwise circles are joined along the bottom and two clockwise ones along the top.
    const Case cases[] = {
        {CEdge(c1, c2), CVertex(0, -1, 0), CVertex(4, -1, 0)},
        {CEdge(CCircle(ORIGIN, -1.0), CCircle(CVertex(4, 0, 0), -1.0)), CVertex(0, 1, 0), CVertex(4, 1, 0)},
        {CEdge(c1, CVertex(2, 0, 0)), CVertex(0.5, -kS3, 0), CVertex(2, 0, 0)},
        {CEdge(CVertex(2, 0, 0), c1), CVertex(2, 0, 0), CVertex(0.5, kS3, 0)},
        {CEdge(CGeoVertex(CVertex(2, 0, 0)), c1), CVertex(2, 0, 0), CVertex(0.5, kS3, 0)},
        {CEdge(c1, CGeoVertex(CVertex(2, 0, 0))), CVertex(0.5, -kS3, 0), CVertex(2, 0, 0)},
        {CEdge(CVertex(3, 3, 0), CLine(ORIGIN, VEC_X)), CVertex(3, 3, 0), CVertex(3, 0, 0)},
        {CEdge(PLANE_Z, c1), ORIGIN, CVertex(1, 0, 0)}, // no construction: the default segment
    };
    for (const Case& c : cases) {
        ExpectNear(c.edge.m_StartPoint, c.start);
        ExpectNear(c.edge.m_EndPoint, c.end);
        EXPECT_EQ(c.edge.m_StartMark, -1);
    }
    // Crossed tangent of circles of opposite sense.
    const CEdge inner(c1, CCircle(CVertex(4, 0, 0), -1.0));
    // Both ends must lie on their circles; which of the two crossed tangents is chosen stays open
    // here.
    EXPECT_NEAR(std::fabs(PointDistance(inner.m_StartPoint, ORIGIN)), 1.0, 1e-12);
    EXPECT_NEAR(std::fabs(PointDistance(inner.m_EndPoint, CVertex(4, 0, 0))), 1.0, 1e-12);

    // The line through the connecting segment.
    const CLine tangent(c1, c2);
    // The segment is 4 long but the direction has length 1, so the line normalizes it.
    ExpectNear(tangent.m_Point, CVertex(0, -1, 0));
    ExpectNear(CVertex(tangent.m_Direction), CVertex(1, 0, 0));
}

} // namespace
