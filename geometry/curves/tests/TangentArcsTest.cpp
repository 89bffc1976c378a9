// Tangent-arc constructions: fillets between lines, arcs and points with the
// side chosen by the signed radius, arcs with a prescribed tangent, circles
// through three points or touching three elements.
#include <gtest/gtest.h>

#include "CompositeTestSupport.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/curves/CCircle.h"

#include <cmath>
#include <string>

namespace {

constexpr double kTangentArcsTol = 1e-9;

void ExpectArc(const CCircle& c, const CVertex& centre, const CVertex& start, const CVertex& end, double r)
{
    contour_test::ExpectNearContour(c.m_Center, centre);
    contour_test::ExpectNearContour(c.m_StartPoint, start);
    contour_test::ExpectNearContour(c.m_EndPoint, end);
    EXPECT_NEAR(c.m_Radius, r, kTangentArcsTol);
    EXPECT_EQ(c.m_StartMark, -1);
    EXPECT_EQ(c.m_EndMark, -1);
}

void ExpectDefaultArc(const CCircle& c)
{
    EXPECT_EQ(c.m_Center, ORIGIN);
    EXPECT_EQ(c.m_StartPoint, ORIGIN);
    EXPECT_EQ(c.m_EndPoint, ORIGIN);
    EXPECT_EQ(c.m_Radius, 0.0);
}

bool SameDirection(const CVektor& a, const CVektor& b)
{
    return VectorLength(CrossProduct(Normalize(a), Normalize(b))) < kTangentArcsTol && DotProduct(a, b) > 0.0;
}

// The fillet touches the arc at point p (|R| from its centre, |r| from the
// fillet's) and runs on in the arc's direction there.
void ExpectJoinsArc(const CCircle& fillet, const CCircle& arc, const CVertex& p)
{
    EXPECT_NEAR(PointDistance(p, arc.m_Center), std::fabs(arc.m_Radius), kTangentArcsTol);
    EXPECT_NEAR(PointDistance(p, fillet.m_Center), std::fabs(fillet.m_Radius), kTangentArcsTol);
    const double sr = fillet.m_Radius < 0.0 ? -1.0 : 1.0;
    const double sa = arc.m_Radius < 0.0 ? -1.0 : 1.0;
    EXPECT_TRUE(SameDirection(sr * PerpendicularXY(p - fillet.m_Center), sa * PerpendicularXY(p - arc.m_Center)));
}

// The fillet touches the line at p and runs along its direction there.
void ExpectJoinsLine(const CCircle& fillet, const CLine& line, const CVertex& p)
{
    EXPECT_NEAR(line.SignedDistance(p), 0.0, kTangentArcsTol);
    EXPECT_NEAR(PointDistance(p, fillet.m_Center), std::fabs(fillet.m_Radius), kTangentArcsTol);
    const double sr = fillet.m_Radius < 0.0 ? -1.0 : 1.0;
    EXPECT_TRUE(SameDirection(sr * PerpendicularXY(p - fillet.m_Center), line.m_Direction));
}

const CLine kXAxis(ORIGIN, VEC_X);           // y = 0 towards +x
const CLine kUpAtFive(CVertex(5, 0, 0), VEC_Y); // x = 5 towards +y

TEST(TangentArcs, FilletOfTwoLines)
{
    ExpectArc(CCircle(kXAxis, kUpAtFive, 1.0), CVertex(4, 1, 0), CVertex(4, 0, 0), CVertex(5, 1, 0), 1.0);
    ExpectArc(CCircle(kXAxis, kUpAtFive, -1.0), CVertex(6, -1, 0), CVertex(6, 0, 0), CVertex(5, -1, 0), -1.0);
    const CCircle left(kXAxis, kUpAtFive, 1.0);
    EXPECT_NEAR(left.GetSweepAngle(), PI / 2, kTangentArcsTol);
    EXPECT_NEAR(left.GetParamOfPoint(CVertex(4 + std::sqrt(0.5), 1 - std::sqrt(0.5), 0)), 0.5, kTangentArcsTol);

    // Segments become their lines, whatever dispatcher is reached.
    const CEdge bottom(CVertex(-3, 0, 0), CVertex(-2, 0, 0));
    const CEdge right(CVertex(5, 7, 0), CVertex(5, 8, 0));
    ExpectArc(CCircle(bottom, right, 1.0), CVertex(4, 1, 0), CVertex(4, 0, 0), CVertex(5, 1, 0), 1.0);
    ExpectArc(CCircle(kXAxis, static_cast<const CGeo&>(right), 1.0), CVertex(4, 1, 0), CVertex(4, 0, 0),
              CVertex(5, 1, 0), 1.0);
    ExpectArc(CCircle(static_cast<const CGeo&>(bottom), kUpAtFive, 1.0), CVertex(4, 1, 0), CVertex(4, 0, 0),
              CVertex(5, 1, 0), 1.0);
    // Parallel lines: a finite fallback, never NaN.
    const CCircle parallel(kXAxis, CLine(CVertex(0, 3, 0), VEC_X), 1.0);
    EXPECT_TRUE(std::isfinite(parallel.m_Center.x) && std::isfinite(parallel.m_Center.y));
}

TEST(TangentArcs, ArcsOfARadiusBetweenPoints)
{
    const CVertex s(0, 0, 0), e(6, 0, 0);
    ExpectArc(CCircle(s, e, 5.0), CVertex(3, 4, 0), s, e, 5.0);
    ExpectArc(CCircle(s, e, -5.0), CVertex(3, -4, 0), s, e, -5.0);
    EXPECT_LT(CCircle(s, e, 5.0).GetSweepAngle(), PI); // the minor arc
    EXPECT_LT(CCircle(s, e, -5.0).GetSweepAngle(), PI);
    // Too far apart for the radius: the point at |r| from the start.
    contour_test::ExpectNearContour(CCircle(s, e, 2.0).m_Center, CVertex(2, 0, 0));
    // Through the point dispatchers.
    const CGeoVertex ps(s), pe(e);
    ExpectArc(CCircle(ps, pe, 5.0), CVertex(3, 4, 0), s, e, 5.0);
    ExpectArc(CCircle(s, static_cast<const CGeo&>(pe), -5.0), CVertex(3, -4, 0), s, e, -5.0);
    ExpectArc(CCircle(static_cast<const CGeo&>(ps), e, 5.0), CVertex(3, 4, 0), s, e, 5.0);
}

TEST(TangentArcs, ArcsBetweenAPointAndALine)
{
    // From (0, 2) down to y = 0, arriving in +x.
    const CCircle down(CVertex(0, 2, 0), kXAxis, 1.0);
    ExpectArc(down, CVertex(0, 1, 0), CVertex(0, 2, 0), ORIGIN, 1.0);
    ExpectJoinsLine(down, kXAxis, down.m_EndPoint);
    // From y = 0 up to (0, 2), leaving in +x.
    const CCircle up(kXAxis, CVertex(0, 2, 0), 1.0);
    ExpectArc(up, CVertex(0, 1, 0), ORIGIN, CVertex(0, 2, 0), 1.0);
    ExpectJoinsLine(up, kXAxis, up.m_StartPoint);
    const CCircle viaGeo(CGeoVertex(CVertex(0, 2, 0)), kXAxis, 1.0);
    ExpectArc(viaGeo, CVertex(0, 1, 0), CVertex(0, 2, 0), ORIGIN, 1.0);
}

// Fillets with arcs for every sense of the arc and the fillet. Each case
// builds its elements round a known fillet circle of radius 1 about the
// origin: the line y = -r towards +x, arcs about (3, 0) and (-3, 0) that
// touch the circle, a point on it.
TEST(TangentArcs, FilletsWithArcsTouchAndRunOn)
{
    for (double r : {1.0, -1.0}) {
        for (double offset : {3.0, -3.0}) {
            const double R = r + offset; // |R - r| = 3: the arcs touch the circle
            SCOPED_TRACE("R " + std::to_string(R) + " r " + std::to_string(r));
            const CCircle arc(CVertex(3, 0, 0), R);
            const CCircle other(CVertex(-3, 0, 0), R);
            const CLine line(CVertex(0, -r, 0), VEC_X);
            const CVertex p(0.6, 0.8, 0);

            const CCircle arcArc(arc, other, r);
            ExpectJoinsArc(arcArc, arc, arcArc.m_StartPoint);
            ExpectJoinsArc(arcArc, other, arcArc.m_EndPoint);

            const CCircle arcLine(static_cast<const CGeo&>(arc), line, r);
            ExpectJoinsArc(arcLine, arc, arcLine.m_StartPoint);
            ExpectJoinsLine(arcLine, line, arcLine.m_EndPoint);

            const CCircle lineArc(line, arc, r);
            ExpectJoinsLine(lineArc, line, lineArc.m_StartPoint);
            ExpectJoinsArc(lineArc, arc, lineArc.m_EndPoint);

            const CCircle pointArc(p, arc, r);
            EXPECT_EQ(pointArc.m_StartPoint, p);
            EXPECT_NEAR(PointDistance(p, pointArc.m_Center), 1.0, kTangentArcsTol);
            ExpectJoinsArc(pointArc, arc, pointArc.m_EndPoint);

            const CCircle arcPoint(arc, p, r);
            EXPECT_EQ(arcPoint.m_EndPoint, p);
            EXPECT_NEAR(PointDistance(p, arcPoint.m_Center), 1.0, kTangentArcsTol);
            ExpectJoinsArc(arcPoint, arc, arcPoint.m_StartPoint);

            // The any-kind dispatchers reach the same workers.
            const CCircle viaGeo(static_cast<const CGeo&>(arc), static_cast<const CGeo&>(line), r);
            contour_test::ExpectNearContour(viaGeo.m_Center, arcLine.m_Center);
            const CCircle viaGeo2(static_cast<const CGeo&>(arc), static_cast<const CGeo&>(other), r);
            contour_test::ExpectNearContour(viaGeo2.m_Center, arcArc.m_Center);
            const CCircle viaGeo3(CGeoVertex(p), static_cast<const CGeo&>(arc), r);
            contour_test::ExpectNearContour(viaGeo3.m_Center, pointArc.m_Center);
            const CCircle viaGeo4(static_cast<const CGeo&>(arc), CGeoVertex(p), r);
            contour_test::ExpectNearContour(viaGeo4.m_Center, arcPoint.m_Center);
        }
    }
}

TEST(TangentArcs, ImpossibleFilletsStayFinite)
{
    // A fillet of radius 1 between circles 20 apart cannot touch both: the
    // meet-point fallback gives a finite arc.
    const CCircle a(ORIGIN, 1.0), b(CVertex(20, 0, 0), 1.0);
    const CCircle fillet(a, b, 1.0);
    for (double v : {fillet.m_Center.x, fillet.m_Center.y, fillet.m_StartPoint.x, fillet.m_EndPoint.y})
        EXPECT_TRUE(std::isfinite(v));
    // A zero radius: a degenerate arc at the meet point.
    const CCircle zero(kXAxis, kUpAtFive, 0.0);
    contour_test::ExpectNearContour(zero.m_Center, CVertex(5, 0, 0));
    EXPECT_EQ(zero.m_Radius, 0.0);
}

TEST(TangentArcs, ArcsWithAPrescribedTangent)
{
    ExpectArc(CCircle(ORIGIN, VEC_X, CVertex(1, 1, 0)), CVertex(0, 1, 0), ORIGIN, CVertex(1, 1, 0), 1.0);
    ExpectArc(CCircle(ORIGIN, CVertex(1, 1, 0), VEC_Y), CVertex(0, 1, 0), ORIGIN, CVertex(1, 1, 0), 1.0);
    // Turning right: a negative radius.
    ExpectArc(CCircle(ORIGIN, VEC_X, CVertex(1, -1, 0)), CVertex(0, -1, 0), ORIGIN, CVertex(1, -1, 0), -1.0);
    // A point on the tangent line (or no tangent) cannot be reached.
    ExpectDefaultArc(CCircle(ORIGIN, VEC_X, CVertex(5, 0, 0)));
    ExpectDefaultArc(CCircle(ORIGIN, CVertex(0, 5, 0), VEC_Y));
    ExpectDefaultArc(CCircle(ORIGIN, VEC_ZERO, CVertex(1, 1, 0)));
    ExpectDefaultArc(CCircle(ORIGIN, VEC_X, ORIGIN));

    // From a line to a point with its tangent, and the reverse.
    const CCircle fromLine(kXAxis, CVertex(5, 1, 0), VEC_Y);
    ExpectArc(fromLine, CVertex(4, 1, 0), CVertex(4, 0, 0), CVertex(5, 1, 0), 1.0);
    const CCircle toLine(CVertex(4, 0, 0), VEC_X, kUpAtFive);
    ExpectArc(toLine, CVertex(4, 1, 0), CVertex(4, 0, 0), CVertex(5, 1, 0), 1.0);
    const CCircle right(kXAxis, CVertex(5, -1, 0), VEC_MY);
    ExpectArc(right, CVertex(4, -1, 0), CVertex(4, 0, 0), CVertex(5, -1, 0), -1.0);
    // A tangent parallel to the line: the parallel fallback, finite.
    for (const CVektor& d : {VEC_X, VEC_MX}) {
        const CCircle parallel(kXAxis, CVertex(5, 1, 0), d);
        EXPECT_TRUE(std::isfinite(parallel.m_Center.x) && std::isfinite(parallel.m_Center.y) &&
                    std::isfinite(parallel.m_Radius));
    }
    // Dispatchers.
    ExpectArc(CCircle(static_cast<const CGeo&>(kXAxis), CVertex(5, 1, 0), VEC_Y), CVertex(4, 1, 0),
              CVertex(4, 0, 0), CVertex(5, 1, 0), 1.0);
    ExpectArc(CCircle(CVertex(4, 0, 0), VEC_X, static_cast<const CGeo&>(kUpAtFive)), CVertex(4, 1, 0),
              CVertex(4, 0, 0), CVertex(5, 1, 0), 1.0);
    ExpectArc(CCircle(CGeoVertex(ORIGIN), CVertex(1, 1, 0), VEC_Y), CVertex(0, 1, 0), ORIGIN, CVertex(1, 1, 0),
              1.0);
    ExpectArc(CCircle(ORIGIN, VEC_X, CGeoVertex(CVertex(1, 1, 0))), CVertex(0, 1, 0), ORIGIN, CVertex(1, 1, 0),
              1.0);
}

TEST(TangentArcs, ArcsWithATangentTouchingAnArc)
{
    struct Case {
        const char* name;
        CCircle arc;
        CVertex p;
        CVektor d;
    };
    const Case cases[] = {
        {"outside, arc on the left", CCircle(ORIGIN, 1.0), CVertex(3, 0, 0), VEC_Y},
        {"outside, arc on the right", CCircle(ORIGIN, 1.0), CVertex(-3, 0, 0), VEC_Y},
        {"outside, clockwise arc", CCircle(ORIGIN, -1.0), CVertex(3, 0, 0), VEC_Y},
        {"inside", CCircle(ORIGIN, 5.0), CVertex(1, 0, 0), VEC_Y},
        {"inside, clockwise", CCircle(ORIGIN, -5.0), CVertex(1, 0, 0), VEC_MY},
        {"tangent line through the circle", CCircle(ORIGIN, 2.0), CVertex(1, 5, 0), CVektor(0, -1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CCircle arrive(c.arc, c.p, c.d);
        EXPECT_EQ(arrive.m_EndPoint, c.p);
        EXPECT_TRUE(SameDirection(arrive.GetEndDirection(), c.d));
        ExpectJoinsArc(arrive, c.arc, arrive.m_StartPoint);

        const CCircle leave(c.p, c.d, c.arc);
        EXPECT_EQ(leave.m_StartPoint, c.p);
        EXPECT_TRUE(SameDirection(leave.GetStartDirection(), c.d));
        EXPECT_NEAR(PointDistance(leave.m_EndPoint, c.arc.m_Center), std::fabs(c.arc.m_Radius), kTangentArcsTol);
        EXPECT_NEAR(PointDistance(leave.m_EndPoint, leave.m_Center), std::fabs(leave.m_Radius), kTangentArcsTol);
    }
}

TEST(TangentArcs, FullCircles)
{
    const CCircle ccw(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0));
    const CCircle cw(CVertex(0, 0, 0), CVertex(0, 1, 0), CVertex(1, 0, 0));
    const double r = std::sqrt(0.5);
    const CVertex ends(0.5 + r, 0.5, 0);
    ExpectArc(ccw, CVertex(0.5, 0.5, 0), ends, ends, r);
    ExpectArc(cw, CVertex(0.5, 0.5, 0), ends, ends, -r);
    EXPECT_NEAR(ccw.GetLength(), TWO_PI * r, kTangentArcsTol);
    // Three points in the plane z = 2 give a circle in that plane.
    const CCircle high(CVertex(0, 0, 2), CVertex(2, 0, 2), CVertex(0, 2, 2));
    contour_test::ExpectNearContour(high.m_Center, CVertex(1, 1, 2));
    contour_test::ExpectNearContour(high.m_StartPoint, CVertex(1 + std::sqrt(2.0), 1, 2));

    // About a centre, touching a line: positive left of it.
    ExpectArc(CCircle(CVertex(1, 3, 0), kXAxis), CVertex(1, 3, 0), CVertex(4, 3, 0), CVertex(4, 3, 0), 3.0);
    ExpectArc(CCircle(CVertex(1, -3, 0), kXAxis), CVertex(1, -3, 0), CVertex(4, -3, 0), CVertex(4, -3, 0), -3.0);
    ExpectArc(CCircle(CVertex(1, 3, 0), CEdge(CVertex(7, 0, 0), CVertex(8, 0, 0))), CVertex(1, 3, 0),
              CVertex(4, 3, 0), CVertex(4, 3, 0), 3.0);
    ExpectDefaultArc(CCircle(CVertex(1, 3, 0), static_cast<const CGeo&>(CGeoVertex(ORIGIN))));

    // Through a point with a tangent: the point stays start and end.
    ExpectArc(CCircle(CVertex(2, 0, 0), VEC_Y, 2.0), ORIGIN, CVertex(2, 0, 0), CVertex(2, 0, 0), 2.0);
    ExpectArc(CCircle(CVertex(0, 2, 0), VEC_X, -2.0), ORIGIN, CVertex(0, 2, 0), CVertex(0, 2, 0), -2.0);
}

// The circle touches every line and arc.
void ExpectTouches(const CCircle& c, std::initializer_list<const CLine*> lines,
                   std::initializer_list<const CCircle*> arcs)
{
    const double r = std::fabs(c.m_Radius);
    EXPECT_GT(r, 0.0);
    for (const CLine* l : lines)
        EXPECT_NEAR(l->SignedDistance(c.m_Center), r, kTangentArcsTol);
    for (const CCircle* a : arcs) {
        const double d = PointDistance(a->m_Center, c.m_Center);
        const double R = std::fabs(a->m_Radius);
        EXPECT_NEAR(std::min(std::fabs(d - (r + R)), std::fabs(d - std::fabs(r - R))), 0.0, kTangentArcsTol);
    }
}

TEST(TangentArcs, CirclesTouchingThreeElements)
{
    // The incircle of the triangle (0, 0), (4, 0), (0, 3): centre (1, 1), r 1.
    const CLine l1(ORIGIN, VEC_X);
    const CLine l2(CVertex(4, 0, 0), CVektor(-4, 3, 0));
    const CLine l3(CVertex(0, 3, 0), VEC_MY);
    const CCircle incircle(l1, l2, l3);
    ExpectArc(incircle, CVertex(1, 1, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), 1.0);
    ExpectTouches(incircle, {&l1, &l2, &l3}, {});
    // Elements given in any order and as segments: lines first.
    const CEdge e2(CVertex(4, 0, 0), CVertex(0, 3, 0));
    const CCircle mixed(static_cast<const CGeo&>(l1), e2, static_cast<const CGeo&>(l3));
    contour_test::ExpectNearContour(mixed.m_Center, CVertex(1, 1, 0));
    // Parallel lines all round: the parallel fallback, finite.
    const CCircle parallel(l1, CLine(CVertex(0, 1, 0), VEC_X), CLine(CVertex(0, 2, 0), VEC_X));
    EXPECT_TRUE(std::isfinite(parallel.m_Center.y) && std::isfinite(parallel.m_Radius));

    // Two lines and an arc: the circle runs along both lines and touches
    // the arc in its sense; it starts on the first line, ends on the arc.
    const CLine k1(CVertex(-2, 0, 0), VEC_X);
    const CLine k2(ORIGIN, VEC_Y);
    const CCircle far(CVertex(-5, 5, 0), 1.0);
    const CCircle twoLines(k1, k2, far);
    ExpectTouches(twoLines, {&k1, &k2}, {&far});
    EXPECT_NEAR(twoLines.m_Radius, 9.0 - 4.0 * std::sqrt(2.0), kTangentArcsTol); // sqrt 2 (5 - r) = r - 1
    ExpectJoinsLine(twoLines, k1, twoLines.m_StartPoint);
    ExpectJoinsArc(twoLines, far, twoLines.m_EndPoint);
    const CCircle viaGeo(static_cast<const CGeo&>(far), static_cast<const CGeo&>(k1), CEdge(ORIGIN, CVertex(0, 1, 0)));
    contour_test::ExpectNearContour(viaGeo.m_Center, twoLines.m_Center);
    // No circle runs along both lines and touches an arc beyond the corner.
    ExpectDefaultArc(CCircle(k1, k2, CCircle(CVertex(5, 5, 0), 1.0)));

    // A line and two arcs: centre (0, 4.25), radius 4.25, the arcs inside.
    const CCircle b1(CVertex(3, 3, 0), 1.0), b2(CVertex(-3, 3, 0), 1.0);
    const CCircle lineTwoArcs(kXAxis, b1, b2);
    ExpectArc(lineTwoArcs, CVertex(0, 4.25, 0), ORIGIN, CVertex(-3 * 4.25 / 3.25, 4.25 - 1.25 * 4.25 / 3.25, 0), 4.25);
    ExpectJoinsLine(lineTwoArcs, kXAxis, lineTwoArcs.m_StartPoint);
    ExpectJoinsArc(lineTwoArcs, b2, lineTwoArcs.m_EndPoint);
    ExpectTouches(lineTwoArcs, {&kXAxis}, {&b1, &b2});

    // Three arcs.
    const CCircle a1(ORIGIN, 1.0), a2(CVertex(6, 0, 0), 1.0), a3(CVertex(3, 5, 0), 1.0);
    const CCircle threeArcs(a1, a2, a3);
    ExpectTouches(threeArcs, {}, {&a1, &a2, &a3});
    EXPECT_NEAR(PointDistance(threeArcs.m_StartPoint, a1.m_Center), 1.0, kTangentArcsTol);
    EXPECT_NEAR(PointDistance(threeArcs.m_EndPoint, a3.m_Center), 1.0, kTangentArcsTol);
    ExpectJoinsArc(threeArcs, a1, threeArcs.m_StartPoint);
    ExpectJoinsArc(threeArcs, a3, threeArcs.m_EndPoint);
    // Centres on one line: no circle.
    ExpectDefaultArc(CCircle(a1, a2, CCircle(CVertex(9, 0, 0), 1.0)));

    // Other kinds are skipped: fewer than three usable elements give the
    // default arc.
    ExpectDefaultArc(CCircle(static_cast<const CGeo&>(l1), static_cast<const CGeo&>(l2), PLANE_Z));
}

TEST(TangentArcs, UnsupportedKindsGiveTheDefaultArc)
{
    const CLine& line = kXAxis;
    const CCircle arc(ORIGIN, 1.0);
    ExpectDefaultArc(CCircle(PLANE_Z, PLANE_X, 1.0));
    ExpectDefaultArc(CCircle(PLANE_Z, line, 1.0));
    ExpectDefaultArc(CCircle(line, static_cast<const CGeo&>(PLANE_Z), 1.0));
    ExpectDefaultArc(CCircle(static_cast<const CGeo&>(arc), static_cast<const CGeo&>(PLANE_Z), 1.0));
    ExpectDefaultArc(CCircle(PLANE_Z, arc, 1.0));
    ExpectDefaultArc(CCircle(ORIGIN, static_cast<const CGeo&>(PLANE_Z), 1.0));
    ExpectDefaultArc(CCircle(PLANE_Z, CVertex(1, 1, 0), 1.0));
    ExpectDefaultArc(CCircle(PLANE_Z, CVertex(1, 1, 0), VEC_Y));
    ExpectDefaultArc(CCircle(ORIGIN, VEC_X, static_cast<const CGeo&>(PLANE_Z)));
}

} // namespace
