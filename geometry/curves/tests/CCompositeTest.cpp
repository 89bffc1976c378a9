// Contours: construction from polylines (with and without corner radii),
// navigation, evaluation, measurement, corner geometry, validity and the
// archive form.
#include <gtest/gtest.h>

#include "geometry/core/CDoubleArray.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/tests/CompositeTestSupport.h"
#include "platform/CArchive.h"
#include "ArchiveRoundTrip.h"
#include "platform/CFile.h"
#include "platform/Exceptions.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace contour_test;

// The square (0, 0) .. (2, 2) run counter-clockwise, closed.
CVertexArray ClosedSquare()
{
    return Points({CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 2, 0), CVertex(0, 2, 0), CVertex(0, 0, 0)});
}

// edge, point, left arc, edge, right arc, point, axial edge:
// (0,0)->(1,0) | (1,0) | quarter about (1,1) to (2,1) | (2,1)->(2,2) |
// quarter about (3,2) to (3,3) | (3,3) | (3,3)->(5,3).
CComposite MixedContour()
{
    CComposite c;
    c.Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    c.Add(new CGeoVertex(CVertex(1, 0, 0)));
    c.Add(new CCircle(CVertex(1, 1, 0), CVertex(1, 0, 0), CVertex(2, 1, 0), 1.0));
    c.Add(new CEdge(CVertex(2, 1, 0), CVertex(2, 2, 0)));
    c.Add(new CCircle(CVertex(3, 2, 0), CVertex(2, 2, 0), CVertex(3, 3, 0), -1.0));
    c.Add(new CGeoVertex(CVertex(3, 3, 0)));
    c.Add(new CEdge(CVertex(3, 3, 0), CVertex(5, 3, 0)));
    return c;
}

// ---- construction ----

TEST(CComposite, PolylineGivesEdgesWithTagZero)
{
    const CComposite two(Points({CVertex(0, 0, 0), CVertex(3, 4, 0)}));
    EXPECT_EQ(Kinds(two), "E");
    EXPECT_EQ(two.Element(0).m_Tag, 0);
    EXPECT_EQ(two.GetStartPoint(), CVertex(0, 0, 0));
    EXPECT_EQ(two.GetEndPoint(), CVertex(3, 4, 0));

    const CComposite three(Points({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 1)}));
    EXPECT_EQ(Kinds(three), "EE");
    EXPECT_EQ(three.Element(1).GetStartPoint(), CVertex(1, 0, 0));
    EXPECT_EQ(three.Element(1).GetEndPoint(), CVertex(1, 1, 1));

    EXPECT_EQ(CComposite(Points({CVertex(1, 2, 3)})).Count(), 0);
    const CVertexArray none;
    EXPECT_THROW(CComposite{none}, CInvalidArgException);
}

TEST(CComposite, PolylineWithRadiiRoundsCorners)
{
    // Two points: one edge whatever the radii.
    EXPECT_EQ(Kinds(CComposite(Points({CVertex(0, 0, 0), CVertex(1, 0, 0)}), Values({5, 5}))), "E");

    // A middle radius 0 leaves a sharp corner without a point element.
    const CVertexArray l = Points({CVertex(0, 0, 0), CVertex(4, 0, 0), CVertex(4, 3, 0)});
    const CComposite sharp(l, Values({0, 0, 0}));
    EXPECT_EQ(Kinds(sharp), "EE");
    EXPECT_EQ(sharp.Element(0).GetEndPoint(), CVertex(4, 0, 0));

    // Radius 1 at the right angle: tangent points 1 from the corner.
    const CComposite round(l, Values({7, 1, 7}));
    ASSERT_EQ(Kinds(round), "EAE");
    ExpectNearContour(round.Element(0).GetEndPoint(), CVertex(3, 0, 0));
    ExpectNearContour(round.Element(1).GetCenterPoint(), CVertex(3, 1, 0));
    EXPECT_NEAR(round.Element(1).GetRadius(), 1.0, kGeomTol);
    ExpectNearContour(round.Element(2).GetStartPoint(), CVertex(4, 1, 0));
    EXPECT_EQ(round.IsValid(1), 1);
    for (int i = 0; i < round.Count(); ++i)
        EXPECT_EQ(round.Element(i).m_Tag, 0);

    // The corner data give back the polygon and the radii: 0 at both ends.
    const std::unique_ptr<CVertexArray> corners(round.GetCornerPoints());
    const std::unique_ptr<CDoubleArray> radii(round.GetCornerRadii());
    ASSERT_EQ(round.CountCorners(), 3);
    ASSERT_EQ(corners->GetSize(), 3);
    ASSERT_EQ(radii->GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectNearContour((*corners)[i], l[i]);
    EXPECT_EQ((*radii)[0], 0.0);
    EXPECT_NEAR((*radii)[1], 1.0, kGeomTol);
    EXPECT_EQ((*radii)[2], 0.0);

    // A right turn gives a negative radius; a radius too large for the
    // shorter side is reduced until the fillet fits, and the edge on that
    // side vanishes.
    const CVertexArray hook = Points({CVertex(0, 0, 0), CVertex(4, 0, 0), CVertex(4, -1, 0)});
    const CComposite right(hook, Values({0, 50, 0}));
    ASSERT_EQ(Kinds(right), "EA");
    EXPECT_NEAR(right.Element(1).GetRadius(), -1.0, kGeomTol);
    // The corner radii are the fitted ones.
    const std::unique_ptr<CDoubleArray> fitted(hook.FitFilletRadii(Values({0, 50, 0})));
    const std::unique_ptr<CDoubleArray> rightRadii(right.GetCornerRadii());
    ASSERT_EQ(rightRadii->GetSize(), 3);
    EXPECT_EQ((*rightRadii)[0], 0.0);
    EXPECT_NEAR((*rightRadii)[1], (*fitted)[1], kGeomTol);
    EXPECT_EQ((*rightRadii)[2], 0.0);
    ExpectNearContour(right.GetEndPoint(), CVertex(4, -1, 0));
    EXPECT_EQ(right.IsValid(1), 1);
}

TEST(CComposite, ClosedSquareWithHalfSideRadiiIsFourArcs)
{
    const CComposite c(ClosedSquare(), Values({1, 1, 1, 1, 1}));
    ASSERT_EQ(Kinds(c), "AAAA");
    // The corner at the first point is rounded too, and its arc comes last.
    const CVertex corners[4] = {CVertex(2, 0, 0), CVertex(2, 2, 0), CVertex(0, 2, 0), CVertex(0, 0, 0)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CCircle arc = CircleOf(c.Element(i));
        ExpectNearContour(arc.GetTangentCorner(), corners[i]);
        ExpectNearContour(arc.m_Center, CVertex(1, 1, 0));
        EXPECT_NEAR(arc.m_Radius, 1.0, kGeomTol);
    }
    ExpectNearContour(c.GetStartPoint(), CVertex(1, 0, 0));
    ExpectNearContour(c.GetEndPoint(), CVertex(1, 0, 0));
    ExpectHeadToTail(c);
    EXPECT_EQ(c.IsValid(1), 1);
    // The four quarters make the unit circle about (1, 1), run
    // counter-clockwise: the integral of y dx is minus its area, and the
    // swept torus has the volume 2 pi^2 (Pappus), signed alike.
    EXPECT_NEAR(c.GetArea(), -PI, kGeomTol);
    EXPECT_NEAR(c.GetRevolvedVolume(), -2 * PI * PI, kGeomTol);

    const std::unique_ptr<CDoubleArray> radii(c.GetCornerRadii());
    ASSERT_EQ(radii->GetSize(), 6);
    const double expected[6] = {0, 1, 1, 1, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR((*radii)[i], expected[i], kGeomTol) << i;

    // Smaller radii leave an edge on every side, and the closing arc last.
    const CComposite small(ClosedSquare(), Values({0.5, 0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(Kinds(small), "EAEAEAEA");
    ExpectNearContour(small.GetStartPoint(), CVertex(0.5, 0, 0));
    ExpectHeadToTail(small);
}

TEST(CComposite, CopiesAreDeep)
{
    CComposite c = MixedContour();
    c.NumberElements(0, 70);
    c.SetElementTags(3);
    const CComposite copy(c);
    CComposite assigned;
    assigned = c;
    assigned = assigned;
    for (const CComposite* other : {&copy, static_cast<const CComposite*>(&assigned)}) {
        ASSERT_EQ(Kinds(*other), Kinds(c));
        for (int i = 0; i < c.Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NE(&other->Element(i), &c.Element(i));
            EXPECT_EQ(other->Element(i).GetStartPoint(), c.Element(i).GetStartPoint());
            EXPECT_EQ(other->Element(i).GetEndPoint(), c.Element(i).GetEndPoint());
            EXPECT_EQ(other->GetElementStartMark(i), c.GetElementStartMark(i));
            EXPECT_EQ(other->GetElementEndMark(i), c.GetElementEndMark(i));
            EXPECT_EQ(other->Element(i).m_Tag, 3);
        }
    }
}

// ---- ends, navigation ----

TEST(CComposite, NavigationSkipsPointsAndStopsAtTheEnds)
{
    const CComposite c = MixedContour(); // E P A E A P E
    const int n = c.Count();
    const CEdge foreign;
    struct Case {
        const char* name;
        int got;
        int expected;
    };
    const Case cases[] = {
        {"NextSegment from -1", c.NextSegment(-1), 0},
        {"NextSegment over a point", c.NextSegment(0), 2},
        {"NextSegment after the last", c.NextSegment(n - 1), -1},
        {"PrevSegment from count", c.PrevSegment(n), 6},
        {"PrevSegment over a point", c.PrevSegment(6), 4},
        {"PrevSegment before the first", c.PrevSegment(0), -1},
        {"NextSegmentOrLast at the end", c.NextSegmentOrLast(n - 1), n - 1},
        {"PrevSegmentOrFirst at the start", c.PrevSegmentOrFirst(0), 0},
        {"PrevSegmentOrFirst over a point", c.PrevSegmentOrFirst(2), 0},
        {"PrevSegmentOrFirst", c.PrevSegmentOrFirst(4), 3},
        {"SkipSegmentsForward 3 from -5", c.SkipSegmentsForward(-5, 3), 3},
        {"SkipSegmentsForward past the end", c.SkipSegmentsForward(3, 3), -1},
        {"SkipSegmentsForward past the end (more)", c.SkipSegmentsForward(0, 9), -1},
        {"SkipSegmentsBack 2 from -1", c.SkipSegmentsBack(-1, 2), 4},
        {"SkipSegmentsBack past the start", c.SkipSegmentsBack(3, 3), -1},
        {"ArcAfter", c.ArcAfter(2), 4},
        {"ArcBefore", c.ArcBefore(4), 2},
        {"EdgeAfter", c.EdgeAfter(0), 3},
        {"EdgeBefore", c.EdgeBefore(3), 0},
        {"LeftArcAfter", c.LeftArcAfter(-1), 2},
        {"LeftArcBefore", c.LeftArcBefore(n), 2},
        {"RightArcAfter", c.RightArcAfter(2), 4},
        {"RightArcBefore", c.RightArcBefore(4), -1},
        {"AxialEdgeAfter (edge 0 runs in +x too)", c.AxialEdgeAfter(0), 6},
        {"AxialEdgeBefore", c.AxialEdgeBefore(6), 0},
        {"IsAxialEdge of a vertical edge", c.IsAxialEdge(3), 0},
        {"IsAxialEdge", c.IsAxialEdge(6), 1},
        {"IsAxialEdge of an arc", c.IsAxialEdge(2), 0},
        {"NextSegmentOf", c.NextSegmentOf(&c.Element(1)), 2},
        {"PrevSegmentOf", c.PrevSegmentOf(&c.Element(5)), 4},
        {"NextSegmentOrLastOf", c.NextSegmentOrLastOf(&c.Element(6)), 6},
        {"PrevSegmentOrFirstOf", c.PrevSegmentOrFirstOf(&c.Element(1)), 0},
        {"Of a foreign element", c.NextSegmentOf(&foreign), -1},
        {"IndexOf", c.IndexOf(&c.Element(5)), 5},
        {"IndexOf null", c.IndexOf(nullptr), -1},
        {"CountSegments", c.CountSegments(), 5},
        {"CountSegments 1..5", c.CountSegments(1, 5), 3},
        {"CountSegments 2..last", c.CountSegments(2, -1), 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.got, k.expected);
    }
    EXPECT_EQ(CComposite().CountSegments(), 0);
    EXPECT_THROW(c.Element(-1), CInvalidArgException);
    EXPECT_THROW(c.Element(n), CInvalidArgException);
    EXPECT_THROW(c.GetElementStartMark(n), CInvalidArgException);
    EXPECT_THROW(CComposite().GetStartPoint(), CInvalidArgException);
    EXPECT_THROW(CComposite().GetEndPoint(), CInvalidArgException);
}

// ---- evaluation ----

TEST(CComposite, PointAtTakesIndexAndFraction)
{
    const CComposite c(Points({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 0), CVertex(3, 1, 0)}));
    EXPECT_EQ(c.PointAt(2.5), CVertex(2, 1, 0));
    EXPECT_EQ(c.PointAt(0.0), CVertex(0, 0, 0));
    EXPECT_EQ(c.PointAt(2.9999), c.Element(2).GetPointAt(2.9999 - 2.0));
    // No clamping: a negative fraction extrapolates element 0.
    EXPECT_EQ(c.PointAt(-0.5), CVertex(-0.5, 0, 0));
    EXPECT_THROW(c.PointAt(3.0), CInvalidArgException);
    EXPECT_THROW(c.PointAt(-1.0), CInvalidArgException);
    EXPECT_THROW(c.PointAt(1e300), CInvalidArgException);
    EXPECT_THROW(c.PointAt(std::nan("")), CInvalidArgException);
}

TEST(CComposite, IntersectLineNearestTakesTheFirstHitAhead)
{
    const CComposite square(ClosedSquare());
    struct Case {
        const char* name;
        CLine line;
        double expected;
    };
    const Case cases[] = {
        // From inside towards +x: the right side (element 1) halfway, not
        // the left side behind the point.
        {"from inside", CLine(CVertex(1, 1, 0), VEC_X), 1.5},
        {"from inside, down", CLine(CVertex(0.5, 1, 0), CVektor(0, -1, 0)), 0.25},
        {"from outside", CLine(CVertex(-1, 0.5, 0), VEC_X), 3.75},
        {"pointing away", CLine(CVertex(3, 1, 0), VEC_X), -1.0},
        {"through a joint", CLine(CVertex(1, 1, 0), CVektor(1, 1, 0)), 2.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_NEAR(square.IntersectLineNearest(k.line), k.expected, kTol);
    }
    // A line parallel to every element misses.
    const CComposite straight(Points({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0)}));
    EXPECT_EQ(straight.IntersectLineNearest(CLine(CVertex(-1, 1, 0), VEC_X)), -1.0);
    // Two elements hit at the same distance: the earlier one wins.
    const CComposite back(Points({CVertex(0, -1, 0), CVertex(0, 1, 0), CVertex(0, -1, 0)}));
    EXPECT_NEAR(back.IntersectLineNearest(CLine(CVertex(-1, 0, 0), VEC_X)), 0.5, kTol);
    // An arc is hit at its own parameter.
    const CComposite circle(ClosedSquare(), Values({1, 1, 1, 1, 1}));
    const double u = circle.IntersectLineNearest(CLine(CVertex(1, 1, 0), CVektor(1, 1, 0)));
    EXPECT_NEAR(u, 1.5, kGeomTol);
    ExpectNearContour(circle.PointAt(u), CVertex(1 + std::sqrt(0.5), 1 + std::sqrt(0.5), 0));
    EXPECT_EQ(CComposite().IntersectLineNearest(CLine()), -1.0);
}

TEST(CComposite, LookupByAbscissa)
{
    const CComposite c = MixedContour(); // x: 0..1, 1, 1..2, 2, 2..3, 3, 3..5
    struct Case {
        double x;
        int element;
    };
    const Case cases[] = {
        {0.0, 0},  {-0.5e-6, 0}, {-2e-6, -1}, {0.5, 0}, {1.0, 2}, {1.99, 2}, {2.0, 4},
        {3.0, 6},  {5.0, 6},     {5.5e-6 + 5.0, -1},    {5.0 + 0.5e-6, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        EXPECT_EQ(c.ElementAtX(k.x), k.element);
    }
    // The point above x on an edge, a left arc and a right arc.
    ExpectNearContour(c.PointAtX(0.25), CVertex(0.25, 0, 0));
    ExpectNearContour(c.PointAtX(4.0), CVertex(4, 3, 0));
    ExpectNearContour(c.PointAtX(1.0 + std::sqrt(0.75)), CVertex(1.0 + std::sqrt(0.75), 0.5, 0));
    ExpectNearContour(c.PointAtX(2.5), CVertex(2.5, 2.0 + std::sqrt(0.75), 0));
    EXPECT_THROW(c.PointAtX(7.0), CInvalidArgException);

    // Edges inside [a, b] by the distance of their middle from (a + b) / 2.
    const CComposite steps(Points({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 0), CVertex(3, 1, 0),
                                   CVertex(4, 1, 0), CVertex(9, 1, 0)}));
    EXPECT_EQ(steps.FindEdgeInXRange(0, 3), 1); // mid 1.5: the vertical edge at x 1
    EXPECT_EQ(steps.FindEdgeInXRange(4, 0), 2); // mid 2: the edge 1..3
    EXPECT_EQ(steps.FindEdgeInXRange(0.5, 0.9), -1);
    EXPECT_EQ(steps.FindEdgeInXRange(3, 4), 3);
}

// ---- measurement ----

TEST(CComposite, MeasuresAreSumsOverTheElements)
{
    const CComposite c = MixedContour();
    double area = 0.0;
    double volume = 0.0;
    double areaBetween = 0.0;
    double volumeBetween = 0.0;
    for (int i = 0; i < c.Count(); ++i) {
        area += c.Element(i).GetArea();
        volume += c.Element(i).GetRevolvedVolume();
        areaBetween += c.Element(i).GetAreaBetween(0.5, 2.5);
        volumeBetween += c.Element(i).GetRevolvedVolumeBetween(0.5, 2.5);
    }
    // The staircase: 0 under the first edge, 1 - pi/4 under the quarter,
    // 2 + pi/4 under the right-turning quarter from y 2 to 3, 6 under the
    // last edge.
    EXPECT_NEAR(c.GetArea(), 9.0, kGeomTol);
    EXPECT_NEAR(c.GetArea(), area, kTol);
    EXPECT_NEAR(c.GetRevolvedVolume(), volume, kTol);
    EXPECT_NEAR(c.GetAreaBetween(0.5, 2.5), areaBetween, kTol);
    EXPECT_NEAR(c.GetRevolvedVolumeBetween(0.5, 2.5), volumeBetween, kTol);

    EXPECT_EQ(c.GetMaxY(0, 6), 3.0);
    EXPECT_EQ(c.GetMinY(0, 6), 0.0);
    EXPECT_EQ(c.GetMaxY(1, 3), 2.0);
    EXPECT_EQ(c.IndexOfMaxY(0, 6), 4); // the arc reaches 3 first
    EXPECT_EQ(c.IndexOfMinY(0, 6), 0);
    EXPECT_EQ(c.IndexOfMinY(1, 6), 2); // point elements have no y range
    // An empty range (a > b): the neutral values and a.
    EXPECT_EQ(c.GetMaxY(3, 2), -DBL_MAX);
    EXPECT_EQ(c.GetMinY(3, 2), DBL_MAX);
    EXPECT_EQ(c.IndexOfMaxY(3, 2), 3);
    EXPECT_EQ(c.IndexOfMinY(5, 4), 5);
    // A one-element range.
    EXPECT_EQ(c.GetMaxY(3, 3), 2.0);
    EXPECT_THROW(c.GetMaxY(0, 7), CInvalidArgException);
}

// ---- corner geometry ----

TEST(CComposite, CornerAngleAndTurnSign)
{
    const CComposite c = MixedContour(); // E P A E A P E
    // A point element stands for the joint of its neighbours (tangent here).
    EXPECT_NEAR(c.CornerAngle(1, 1), 0.0, kTol);
    // An edge measures the joint after it.
    EXPECT_NEAR(c.CornerAngle(3, 3), 0.0, kTol);
    // An arc measures its own turn.
    EXPECT_NEAR(c.CornerAngle(2, 2), PI / 2, kTol);
    EXPECT_NEAR(c.CornerAngle(0, 3), PI / 2, kTol);
    EXPECT_EQ(c.CornerAngle(6, 6), 0.0); // no segment after the last
    EXPECT_EQ(c.CornerAngle(-1, 2), 0.0);

    EXPECT_EQ(c.TurnSign(2, 2), 1.0);
    EXPECT_EQ(c.TurnSign(4, 4), -1.0);
    EXPECT_EQ(c.TurnSign(3, 3), 0.0);
    EXPECT_EQ(c.TurnSign(1, 1), 0.0);  // tangent joint
    EXPECT_EQ(c.TurnSign(0, 3), 1.0);  // left from +x to +y
    EXPECT_EQ(c.TurnSign(3, 6), -1.0); // right from +y to +x
    EXPECT_EQ(c.TurnSign(-1, 3), 0.0);

    // The tangency limit of 0.01 degree, on both sides.
    struct Case {
        double degrees;
        double sign;
        int tangentValid;
    };
    const Case cases[] = {{0.005, 0, 1}, {0.0099, 0, 1}, {0.0101, 1, 0}, {0.02, 1, 0}, {-0.02, -1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.degrees);
        const CComposite kink = Kinked(k.degrees);
        EXPECT_EQ(kink.TurnSign(0, 1), k.sign);
        EXPECT_EQ(kink.TurnSign(0, 0), 0.0);
        EXPECT_NEAR(kink.CornerAngle(0, 0), std::fabs(k.degrees) * PI / 180.0, 1e-12);
        EXPECT_EQ(kink.IsValid(1), k.tangentValid);
        EXPECT_EQ(kink.IsValid(0), 1);
    }
    // A point element between the kinked edges stands for their joint.
    CComposite withPoint = Kinked(-30);
    withPoint.InsertAt(1, new CGeoVertex(ORIGIN));
    EXPECT_EQ(withPoint.TurnSign(1, 1), -1.0);
    EXPECT_NEAR(withPoint.CornerAngle(1, 1), PI / 6, kTol);
}

TEST(CComposite, IsValidChecksLengthsRadiiAndJoints)
{
    EXPECT_EQ(CComposite().IsValid(0), 0);
    EXPECT_EQ(MixedContour().IsValid(1), 1); // tangent throughout
    EXPECT_EQ(Kinked(90).IsValid(1), 0);
    EXPECT_EQ(Kinked(90).IsValid(0), 1);

    struct Case {
        const char* name;
        std::vector<CGeo*> elements;
        int valid;
    };
    Case cases[] = {
        {"edge above the length limit", {new CEdge(ORIGIN, CVertex(1.1 * GEO_TOL, 0, 0))}, 1},
        {"edge below it", {new CEdge(ORIGIN, CVertex(0.9 * GEO_TOL, 0, 0))}, 0},
        // Long enough (a full turn), but the radius is below the limit.
        {"radius below the limit", {new CCircle(ORIGIN, 0.5 * GEO_TOL)}, 0},
        {"radius above the limit", {new CCircle(ORIGIN, 1.1 * GEO_TOL)}, 1},
        {"joint gap at the limit",
         {new CEdge(ORIGIN, CVertex(1, 0, 0)), new CEdge(CVertex(1, 0.9 * GEO_TOL, 0), CVertex(2, 0, 0))},
         1},
        {"joint gap above it",
         {new CEdge(ORIGIN, CVertex(1, 0, 0)), new CEdge(CVertex(1, 1.1 * GEO_TOL, 0), CVertex(2, 0, 0))},
         0},
        {"gap across a point element",
         {new CEdge(ORIGIN, CVertex(1, 0, 0)), new CGeoVertex(CVertex(1, 0, 0)),
          new CEdge(CVertex(1, 1, 0), CVertex(2, 0, 0))},
         0},
        {"only a point", {new CGeoVertex(ORIGIN)}, 1},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        CComposite c;
        for (CGeo* g : k.elements)
            c.Add(g);
        EXPECT_EQ(c.IsValid(0), k.valid);
    }
}

TEST(CComposite, ArcsMonotoneAndCornersOfKinks)
{
    CComposite c = MixedContour();
    EXPECT_EQ(c.ArcsMonotoneInY(), 1);
    c.Add(new CCircle(CVertex(6, 3, 0), CVertex(5, 3, 0), CVertex(7, 3, 0), -1.0)); // over the top
    EXPECT_EQ(c.ArcsMonotoneInY(), 0);

    // Kinks above 0.1 degree count as corners, below do not.
    for (double degrees : {0.09, 0.11}) {
        SCOPED_TRACE(degrees);
        const CComposite k = Kinked(degrees);
        EXPECT_EQ(k.CountCorners(), degrees > 0.1 ? 3 : 2);
    }
    // A polyline with a sharp corner: the kink's edge start is its point.
    const CComposite l(Points({CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 2, 0), CVertex(4, 2, 0)}));
    const std::unique_ptr<CVertexArray> points(l.GetCornerPoints());
    const std::unique_ptr<CDoubleArray> radii(l.GetCornerRadii());
    ASSERT_EQ(points->GetSize(), 4);
    ASSERT_EQ(radii->GetSize(), 4);
    const CVertex expected[4] = {CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 2, 0), CVertex(4, 2, 0)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((*points)[i], expected[i]);
        EXPECT_EQ((*radii)[i], 0.0);
    }
    EXPECT_THROW(std::unique_ptr<CVertexArray>(CComposite().GetCornerPoints()), CInvalidArgException);
}

// ---- archive ----

using Bytes = std::vector<BYTE>;


void Append(Bytes& b, std::initializer_list<int> values)
{
    for (int v : values)
        b.push_back(BYTE(v));
}

void Append(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
}

template <class T>
void AppendRaw(Bytes& b, T v)
{
    BYTE raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b.insert(b.end(), raw, raw + sizeof(T));
}

// The new-class tag of CComposite with the schema word.
Bytes ContourTag(int schema)
{
    Bytes b;
    Append(b, {0xFF, 0xFF, schema, 0x00, 10, 0x00});
    Append(b, "CComposite");
    return b;
}

TEST(CCompositeArchive, GoldenBytesOfOneEdge)
{
    CComposite c;
    auto* edge = new CEdge(CVertex(1, 2, 3), CVertex(4, 5, 6));
    edge->SetStartMark(7);
    c.Add(edge);
    // The contour's tag (versionable, version 0), the element count, then
    // the edge as a tagged object with its fields (schema 1).
    Bytes expected = ContourTag(0x00);
    Append(expected, {0x01, 0x00});
    Append(expected, {0xFF, 0xFF, 0x01, 0x00, 5, 0x00});
    Append(expected, "CEdge");
    AppendRaw<int32_t>(expected, 7);
    AppendRaw<int32_t>(expected, -1);
    for (double d : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0})
        AppendRaw(expected, d);
    EXPECT_EQ(ArchiveStore(&c), expected);

    const CRuntimeClass* cls = RUNTIME_CLASS(CComposite);
    EXPECT_STREQ(cls->m_lpszClassName, "CComposite");
    EXPECT_EQ(cls->m_wSchema, 0x80000000u);
    EXPECT_EQ(cls->m_pBaseClass, RUNTIME_CLASS(CGeoArray));
    EXPECT_EQ(CRuntimeClass::FromName("CComposite"), cls);
}

TEST(CCompositeArchive, EdgesArcsAndPointsSurviveARoundTrip)
{
    CComposite c = MixedContour();
    c.NumberElements(10, 80);
    const auto loaded = ArchiveLoad<CComposite>(ArchiveStore(&c));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(Kinds(*loaded), Kinds(c));
    for (int i = 0; i < c.Count(); ++i) {
        SCOPED_TRACE(i);
        const CGeo& a = c.Element(i);
        const CGeo& b = loaded->Element(i);
        EXPECT_EQ(b.GetStartPoint(), a.GetStartPoint());
        EXPECT_EQ(b.GetEndPoint(), a.GetEndPoint());
        EXPECT_EQ(b.GetCenterPoint(), a.GetCenterPoint());
        EXPECT_EQ(b.GetRadius(), a.GetRadius());
        EXPECT_EQ(b.GetStartMark(), a.GetStartMark());
        EXPECT_EQ(b.GetEndMark(), a.GetEndMark());
    }
    EXPECT_EQ(loaded->GetArea(), c.GetArea());
    EXPECT_EQ(loaded->IsValid(0), 1);

    // Elements of the older layout (schema 0, no fields) load with their
    // default values.
    Bytes older = ContourTag(0x00);
    Append(older, {0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00, 5, 0x00});
    Append(older, "CEdge");
    Append(older, {0x03, 0x80}); // a reference to class index 3, the same class
    const auto old = ArchiveLoad<CComposite>(older);
    ASSERT_EQ(Kinds(*old), "EE");
    EXPECT_EQ(old->Element(1).GetStartPoint(), ORIGIN);
    EXPECT_EQ(old->Element(1).GetEndPoint(), CVertex(1, 0, 0));
    EXPECT_EQ(old->GetElementStartMark(1), -1);

    // An empty contour: the tag and a zero count.
    Bytes empty = ContourTag(0x00);
    Append(empty, {0x00, 0x00});
    EXPECT_EQ(ArchiveStore(std::make_unique<CComposite>().get()), empty);
    EXPECT_EQ(ArchiveLoad<CComposite>(empty)->Count(), 0);
}

TEST(CCompositeArchive, DamagedArchivesRaiseAndKeepTheContour)
{
    CComposite c = MixedContour();
    const Bytes good = ArchiveStore(&c);
    Bytes newerSchema = good;
    newerSchema[2] = 0x01;
    Bytes notGeometry = ContourTag(0x00);
    Append(notGeometry, {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 12, 0x00});
    Append(notGeometry, "CDoubleArray");
    Append(notGeometry, {0x00, 0x00});
    Bytes hugeCount = ContourTag(0x00);
    Append(hugeCount, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"newer schema", newerSchema},
        {"a member that is not geometry", notGeometry},
        {"count beyond the archive", hugeCount},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_THROW(ArchiveLoad<CComposite>(k.bytes), CArchiveException);
    }
    // Every truncation fails with the archive error; a contour read in
    // place keeps its elements.
    CComposite target(Points({CVertex(0, 0, 0), CVertex(1, 1, 0)}));
    for (size_t len = 0; len < good.size(); ++len) {
        SCOPED_TRACE(len);
        const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(len));
        EXPECT_THROW(ArchiveLoad<CComposite>(cut), CArchiveException);
    }
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        c.Serialize(ar);
        ar.Close();
    }
    const Bytes fields = out.Detach();
    for (size_t len : {size_t(0), size_t(1), fields.size() / 2, fields.size() - 1}) {
        SCOPED_TRACE(len);
        CMemFile in(Bytes(fields.begin(), fields.begin() + std::ptrdiff_t(len)));
        CArchive ar(&in, CArchive::load);
        EXPECT_THROW(target.Serialize(ar), CArchiveException);
        ASSERT_EQ(Kinds(target), "E");
        EXPECT_EQ(target.GetEndPoint(), CVertex(1, 1, 0));
    }
}

} // namespace
