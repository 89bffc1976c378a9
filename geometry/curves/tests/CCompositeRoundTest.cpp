// Corner rounding, fillets, sharp corners from arcs, clean-up of short
// elements, and the contour offset.
#include <gtest/gtest.h>

#include "geometry/core/GeoConst.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/tests/CompositeTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace contour_test;

// (0,0) -> (4,0) -> (4,4), turning left at (4,0), with a point element at
// the corner carrying tag 7 and marks 3, 4.
CComposite LeftCorner()
{
    CComposite c;
    c.Add(new CEdge(CVertex(0, 0, 0), CVertex(4, 0, 0)));
    auto* p = new CGeoVertex(CVertex(4, 0, 0));
    p->m_Tag = 7;
    p->SetStartMark(3);
    p->SetEndMark(4);
    c.Add(p);
    c.Add(new CEdge(CVertex(4, 0, 0), CVertex(4, 4, 0)));
    return c;
}

void ExpectArc(const CGeo& g, const CVertex& centre, double radius, const CVertex& start, const CVertex& end,
               double tol = kGeomTol)
{
    ASSERT_TRUE(g.IsCircle());
    ExpectNearContour(g.GetCenterPoint(), centre, tol);
    EXPECT_NEAR(g.GetRadius(), radius, tol);
    ExpectNearContour(g.GetStartPoint(), start, tol);
    ExpectNearContour(g.GetEndPoint(), end, tol);
}

// ---- rounding a corner ----

TEST(CCompositeRound, SetCornerRadiusRoundsAPointElement)
{
    CComposite c = LeftCorner();
    ASSERT_EQ(c.SetCornerRadius(1, 2.0), 1);
    ASSERT_EQ(Kinds(c), "EAE");
    // Tangent points 2 from the corner on both legs.
    ExpectArc(c.Element(1), CVertex(2, 2, 0), 2.0, CVertex(2, 0, 0), CVertex(4, 2, 0));
    ExpectNearContour(c.Element(0).GetEndPoint(), CVertex(2, 0, 0));
    ExpectNearContour(c.Element(2).GetStartPoint(), CVertex(4, 2, 0));
    EXPECT_EQ(c.Element(1).m_Tag, 7);
    EXPECT_EQ(c.GetElementStartMark(1), 3);
    EXPECT_EQ(c.GetElementEndMark(1), 4);
    ExpectHeadToTail(c);
}

TEST(CCompositeRound, SetCornerRadiusRefusesAndKeeps)
{
    CComposite c = LeftCorner();
    // A radius against the turn, an edge: -1, nothing changed.
    EXPECT_EQ(c.SetCornerRadius(1, -2.0), -1);
    EXPECT_EQ(c.SetCornerRadius(0, 2.0), -1);
    EXPECT_EQ(Kinds(c), "EPE");
    ASSERT_EQ(c.SetCornerRadius(1, 2.0), 1);
    // Within 0.001 of the present radius: the index, nothing changes.
    EXPECT_EQ(c.SetCornerRadius(1, 2.0009), 1);
    EXPECT_DOUBLE_EQ(c.Element(1).GetRadius(), 2.0);
    EXPECT_EQ(c.SetCornerRadius(1, 2.0011), 1);
    EXPECT_DOUBLE_EQ(c.Element(1).GetRadius(), 2.0011);
    // A change to a smaller and to a larger radius refits the arc.
    ASSERT_EQ(c.SetCornerRadius(1, 1.0), 1);
    ExpectArc(c.Element(1), CVertex(3, 1, 0), 1.0, CVertex(3, 0, 0), CVertex(4, 1, 0));
    ASSERT_EQ(c.SetCornerRadius(1, 3.0), 1);
    ExpectArc(c.Element(1), CVertex(1, 3, 0), 3.0, CVertex(1, 0, 0), CVertex(4, 3, 0));
    ExpectHeadToTail(c);
}

TEST(CCompositeRound, ArcToCornerThenSetCornerRadiusRestoresTheArc)
{
    CComposite c = LeftCorner();
    ASSERT_EQ(c.SetCornerRadius(1, 2.0), 1);
    const CCircle before = CircleOf(c.Element(1));
    ASSERT_EQ(c.ArcToCorner(1), 1);
    ASSERT_EQ(Kinds(c), "EPE");
    ExpectNearContour(c.Element(1).GetStartPoint(), CVertex(4, 0, 0));
    ExpectNearContour(c.Element(0).GetEndPoint(), CVertex(4, 0, 0));
    ExpectNearContour(c.Element(2).GetStartPoint(), CVertex(4, 0, 0));
    EXPECT_EQ(c.Element(1).m_Tag, 7);
    ASSERT_EQ(c.SetCornerRadius(1, before.m_Radius), 1);
    ExpectArc(c.Element(1), before.m_Center, before.m_Radius, before.m_StartPoint, before.m_EndPoint);
    EXPECT_EQ(c.ArcToCorner(0), -1);
}

TEST(CCompositeRound, ArcToCornerOfALoneArcAddsTheLegs)
{
    CComposite c;
    c.Add(new CCircle(CVertex(0, 1, 0), CVertex(0, 0, 0), CVertex(1, 1, 0), 1.0));
    ASSERT_EQ(c.ArcToCorner(0), 1);
    ASSERT_EQ(Kinds(c), "EPE");
    ExpectNearContour(c.Element(0).GetStartPoint(), CVertex(0, 0, 0));
    ExpectNearContour(c.Element(1).GetStartPoint(), CVertex(1, 0, 0));
    ExpectNearContour(c.Element(2).GetEndPoint(), CVertex(1, 1, 0));
}

TEST(CCompositeRound, InsertFilletOnShortLegsEndsOnTheLegs)
{
    // Legs of 1 with a fillet of radius 2 at a right angle: the fillet runs
    // from the first leg's start along its direction to the second leg.
    CComposite c;
    c.Add(new CEdge(CVertex(3, 0, 0), CVertex(4, 0, 0)));
    c.Add(new CGeoVertex(CVertex(4, 0, 0)));
    c.Add(new CEdge(CVertex(4, 0, 0), CVertex(4, 1, 0)));
    const int i = c.InsertFillet(1, 1, 2.0);
    ASSERT_EQ(i, 1);
    ExpectNearContour(c.Element(1).GetStartPoint(), CVertex(3, 0, 0));
    EXPECT_TRUE(c.Element(0).IsVertex());
    ExpectHeadToTail(c);
    // Nothing to round on a straight joint.
    CComposite s = Kinked(0.0);
    EXPECT_EQ(s.InsertFillet(0, 1, 1.0), -1);
    EXPECT_EQ(Kinds(s), "EE");
}

TEST(CCompositeRound, InsertFilletRefusesAWiderArcOfTheSameSense)
{
    CComposite c = LeftCorner();
    ASSERT_EQ(c.SetCornerRadius(1, 2.0), 1);
    EXPECT_EQ(c.InsertFillet(1, 1, 1.0), -1);
    EXPECT_DOUBLE_EQ(c.Element(1).GetRadius(), 2.0);
}

TEST(CCompositeRound, RoundConvexCornersTakesTheSignOfTheRadius)
{
    // A zigzag: left at (2,0), right at (2,2).
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 2, 0), CVertex(4, 2, 0)});
    c.SetElementTags(9);
    CComposite left(c);
    left.RoundConvexCorners(0.5);
    ASSERT_EQ(Kinds(left), "EAEE");
    ExpectArc(left.Element(1), CVertex(1.5, 0.5, 0), 0.5, CVertex(1.5, 0, 0), CVertex(2, 0.5, 0));
    EXPECT_EQ(left.Element(1).m_Tag, 9);
    CComposite right(c);
    right.RoundConvexCorners(-0.5);
    ASSERT_EQ(Kinds(right), "EEAE");
    ExpectArc(right.Element(2), CVertex(2.5, 1.5, 0), -0.5, CVertex(2, 1.5, 0), CVertex(2.5, 2, 0));
    ExpectHeadToTail(right);
}

TEST(CCompositeRound, SmoothNearTangentJoint)
{
    struct Case {
        const char* name;
        double degrees;
        int result;
        bool straightened;
    } cases[] = {
        {"1 degree stays a corner", 1.0, 0, false},
        {"0.05 degree is straightened", 0.05, 1, true},
        {"0.005 degree is tangent already", 0.005, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CComposite c = Kinked(k.degrees);
        const CComposite before(c);
        EXPECT_EQ(c.SmoothNearTangentJoint(0, 1), k.result);
        if (k.straightened) {
            EXPECT_LT(c.CornerAngle(0, 1), DEG_0_01);
            ExpectNearContour(c.GetStartPoint(), before.GetStartPoint(), kTol);
            ExpectNearContour(c.GetEndPoint(), before.GetEndPoint(), kTol);
            ExpectHeadToTail(c);
        } else {
            ExpectNearContour(c.Element(0).GetEndPoint(), ORIGIN, kTol);
        }
    }
}

// ---- clean-up of short elements ----

TEST(CCompositeRound, RoundCornersLengthensAShortArc)
{
    // Edges meeting at 30 degrees, joined by an arc 0.001 long.
    CComposite c = Kinked(30.0, 2.0, 2.0);
    const double a = 30.0 * PI / 180.0;
    const double r = 0.001 / a;
    const CCircle fillet(c.Element(0), c.Element(1), r);
    c.Element(0).SetEndPoint(fillet.GetStartPoint());
    c.Element(1).SetStartPoint(fillet.GetEndPoint());
    c.InsertAt(1, new CCircle(fillet));
    ASSERT_NEAR(c.Element(1).GetLength(), 0.001, 1e-12);
    EXPECT_EQ(c.RoundCorners(), 0);
    ASSERT_EQ(Kinds(c), "EAE");
    EXPECT_NEAR(c.Element(1).GetLength(), 0.002002, 1e-9);
    ExpectHeadToTail(c);
    // Now longer than 0.002: a second clean-up keeps it.
    const CCircle kept = CircleOf(c.Element(1));
    EXPECT_EQ(c.RoundCorners(), 0);
    ASSERT_EQ(Kinds(c), "EAE");
    EXPECT_DOUBLE_EQ(c.Element(1).GetRadius(), kept.m_Radius);
}

TEST(CCompositeRound, RoundCornersReplacesARunOfShortArcsByOneArc)
{
    // Edges meeting at 30 degrees, joined by two arcs of 15 degrees each,
    // 0.001 long together.
    CComposite c = Kinked(30.0, 2.0, 2.0);
    const double a = 30.0 * PI / 180.0;
    const double r = 0.001 / a;
    const CCircle fillet(c.Element(0), c.Element(1), r);
    c.Element(0).SetEndPoint(fillet.GetStartPoint());
    c.Element(1).SetStartPoint(fillet.GetEndPoint());
    const double mid = (fillet.GetStartAngle() + fillet.GetEndAngle()) / 2.0;
    c.InsertAt(1, new CCircle(fillet.m_Center, r, fillet.GetStartAngle(), mid));
    c.InsertAt(2, new CCircle(fillet.m_Center, r, mid, fillet.GetEndAngle()));
    ExpectHeadToTail(c);
    EXPECT_EQ(c.RoundCorners(), 0);
    ASSERT_EQ(Kinds(c), "EAE");
    EXPECT_NEAR(c.Element(1).GetLength(), 0.002002, 1e-9);
    EXPECT_NEAR(c.Element(1).GetRadius(), 0.002002 / a, 1e-9);
    ExpectHeadToTail(c);
}

TEST(CCompositeRound, RoundCornersStraightensAnArcWithoutTurn)
{
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0)});
    // A huge-radius arc 0.001 long that turns by less than 1e-10.
    const double r = 1e8;
    const double t = 0.001 / r;
    c.Add(new CCircle(CVertex(1, r, 0), CVertex(1, 0, 0), CVertex(1 + r * std::sin(t), r - r * std::cos(t), 0), r));
    c.Add(new CEdge(c.Element(1).GetEndPoint(), CVertex(2, 0, 0)));
    EXPECT_EQ(c.RoundCorners(), 0);
    EXPECT_EQ(Kinds(c), "E");
}

TEST(CCompositeRound, RoundCornersEndsOnAContourThatDoesNotSettle)
{
    // A short edge between two edges that do not merge is found again on
    // every pass; the clean-up returns within its bound with the failure
    // value and keeps the contour.
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 0.001, 0), CVertex(2, 0.001, 0)});
    const CComposite before(c);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(c.RoundCorners(), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    ASSERT_EQ(Kinds(c), "EEE");
    for (int i = 0; i < 3; ++i) {
        ExpectNearContour(c.Element(i).GetStartPoint(), before.Element(i).GetStartPoint(), kTol);
        ExpectNearContour(c.Element(i).GetEndPoint(), before.Element(i).GetEndPoint(), kTol);
    }
}

TEST(CCompositeRound, MergeShortArcRefitsTheNeighbours)
{
    // Two left arcs of radius 1 and 2 joined through a tiny arc: both are
    // refitted to touch, the tiny arc becomes a point.
    // Radius 1 about (0, 1), then radius 2 about the point 1 behind the
    // joint (an inner touch), the joint 0.0005 rad into a tiny arc.
    const double t0 = 0.3;
    const double t = t0 + 0.0005;
    const CVertex c1(0, 1, 0);
    const CVertex c2 = c1 - CVektor(std::cos(t), std::sin(t), 0);
    const CCircle a1(c1, 1.0, -PI / 2, t0);
    CComposite c;
    c.Add(new CCircle(a1));
    c.Add(new CCircle(c1, 1.0, t0, t));
    c.Add(new CCircle(c2, 2.0, t, 0.8));
    ExpectHeadToTail(c);
    const CVertex farEnd = c.Element(2).GetEndPoint();
    EXPECT_EQ(c.MergeShortArc(0, 0.01), 0); // not between two arcs
    ASSERT_EQ(c.MergeShortArc(1, 0.01), 1);
    ASSERT_EQ(Kinds(c), "APA");
    ExpectNearContour(c.Element(0).GetStartPoint(), a1.GetStartPoint());
    ExpectNearContour(c.Element(2).GetEndPoint(), farEnd);
    ExpectNearContour(c.Element(0).GetEndPoint(), c.Element(2).GetStartPoint(), 1e-9);
    EXPECT_GT(c.Element(0).GetRadius(), 0.0);
    EXPECT_GT(c.Element(2).GetRadius(), 0.0);
    // The arcs touch: centre distance = |r1 - r2|.
    EXPECT_NEAR(VectorLength(c.Element(0).GetCenterPoint() - c.Element(2).GetCenterPoint()),
                std::fabs(c.Element(0).GetRadius() - c.Element(2).GetRadius()), 1e-9);
}

// ---- offset ----

TEST(CCompositeRound, OffsetOfASquare)
{
    const CComposite square =
        Polyline({CVertex(0, 0, 0), CVertex(4, 0, 0), CVertex(4, 4, 0), CVertex(0, 4, 0), CVertex(0, 0, 0)});
    // Outward (right of a counter-clockwise square): the corners become arcs
    // of 0.001 grown by the offset.
    CComposite out(square);
    ASSERT_EQ(out.Offset(1.0), 1);
    ASSERT_EQ(Kinds(out), "EAEAEAE");
    ExpectArc(out.Element(1), CVertex(3.999, 0.001, 0), 1.001, CVertex(3.999, -1, 0), CVertex(5, 0.001, 0), 1e-9);
    ExpectArc(out.Element(3), CVertex(3.999, 3.999, 0), 1.001, CVertex(5, 3.999, 0), CVertex(3.999, 5, 0), 1e-9);
    ExpectArc(out.Element(5), CVertex(0.001, 3.999, 0), 1.001, CVertex(0.001, 5, 0), CVertex(-1, 3.999, 0), 1e-9);
    ExpectHeadToTail(out);
    // Inward: the edges move in and the corners stay sharp.
    CComposite in(square);
    ASSERT_EQ(in.Offset(-1.0), 1);
    ASSERT_EQ(Kinds(in), "EEEE");
    ExpectNearContour(in.Element(0).GetEndPoint(), CVertex(3, 1, 0));
    ExpectNearContour(in.Element(1).GetEndPoint(), CVertex(3, 3, 0));
    ExpectNearContour(in.Element(2).GetEndPoint(), CVertex(1, 3, 0));
    ExpectNearContour(in.Element(0).GetStartPoint(), CVertex(0, 1, 0));
    ExpectNearContour(in.Element(3).GetEndPoint(), CVertex(1, 0, 0));
}

TEST(CCompositeRound, OffsetCollapsesAnArcToItsCentre)
{
    CComposite c;
    c.Add(new CCircle(CVertex(1, 1, 0), 2.0, 0.0, PI / 2));
    ASSERT_EQ(c.Offset(-2.0), 1);
    ASSERT_EQ(Kinds(c), "P");
    ExpectNearContour(c.Element(0).GetStartPoint(), CVertex(1, 1, 0));
    // Less than the radius: a concentric arc.
    CComposite d;
    d.Add(new CCircle(CVertex(1, 1, 0), 2.0, 0.0, PI / 2));
    ASSERT_EQ(d.Offset(-0.5), 1);
    ExpectArc(d.Element(0), CVertex(1, 1, 0), 1.5, CVertex(2.5, 1, 0), CVertex(1, 2.5, 0));
}

} // namespace

namespace {

using namespace contour_test;

TEST(CCompositeRound, SetAllCornerRadiiRoundsTheCornersThatTurnWithTheRadius)
{
    // Left at (2,0), right at (2,2), point elements at both.
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 2, 0), CVertex(4, 2, 0)});
    c.InsertAt(2, new CGeoVertex(CVertex(2, 2, 0)));
    c.InsertAt(1, new CGeoVertex(CVertex(2, 0, 0)));
    ASSERT_EQ(Kinds(c), "EPEPE");
    EXPECT_EQ(c.SetAllCornerRadii(0.5), 1);
    ASSERT_EQ(Kinds(c), "EAEPE");
    EXPECT_DOUBLE_EQ(c.Element(1).GetRadius(), 0.5);
    ExpectHeadToTail(c);
}

TEST(CCompositeRound, BridgeElementJoinsTwoArcs)
{
    // Radius 1 about (0, 1) and radius 2 beyond a short tangent edge: both
    // arcs are re-fitted to touch, the edge becomes a point.
    const double t = 0.3;
    const CVertex c1(0, 1, 0);
    const CCircle a1(c1, 1.0, -PI / 2, t);
    const CVektor dir(-std::sin(t), std::cos(t), 0);
    const CVertex q = a1.GetEndPoint() + dir * 0.001;
    const CVertex c2 = q - CVektor(std::cos(t), std::sin(t), 0) * 2.0;
    CComposite c;
    c.Add(new CCircle(a1));
    c.Add(new CEdge(a1.GetEndPoint(), q));
    c.Add(new CCircle(c2, 2.0, t, 0.8));
    const CVertex farEnd = c.GetEndPoint();
    EXPECT_EQ(c.BridgeElement(1, 0.0005), 0); // longer than the limit
    EXPECT_EQ(c.BridgeElement(0, 0.01), 0);   // an arc longer than the limit
    ASSERT_EQ(c.BridgeElement(1, 0.01), 1);
    ASSERT_EQ(Kinds(c), "APA");
    ExpectNearContour(c.GetStartPoint(), a1.GetStartPoint());
    ExpectNearContour(c.GetEndPoint(), farEnd);
    ExpectHeadToTail(c);
    EXPECT_NEAR(VectorLength(c.Element(0).GetCenterPoint() - c.Element(2).GetCenterPoint()),
                std::fabs(c.Element(0).GetRadius() - c.Element(2).GetRadius()), 1e-9);
    EXPECT_EQ(c.IsValid(1), 1);
}

TEST(CCompositeRound, FitTangentEdgeMakesTheCommonTangent)
{
    const double k = 10.0 * PI / 180.0;
    CComposite c;
    c.Add(new CCircle(ORIGIN, 1.0, -PI / 2, -k));
    c.Add(new CCircle(CVertex(0, 4, 0), 1.0, k, PI / 2));
    c.InsertAt(1, new CEdge(c.Element(0).GetEndPoint(), c.Element(1).GetStartPoint()));
    EXPECT_EQ(c.FitTangentEdge(1), 1);
    ASSERT_EQ(Kinds(c), "AEA");
    ExpectNearContour(c.Element(1).GetStartPoint(), CVertex(1, 0, 0));
    ExpectNearContour(c.Element(1).GetEndPoint(), CVertex(1, 4, 0));
    EXPECT_EQ(c.IsValid(1), 1);
}

} // namespace

namespace {

// A convex closed polygon of 3 to 6 corners about 5 wide, counter-clockwise,
// with radii that leave at least a tenth of every side straight.
struct RoundedPolygon {
    std::vector<CVertex> points; // closed: the last repeats the first
    std::vector<double> radii;   // per point; the closing corner's twice
};

RoundedPolygon RandomRoundedPolygon(std::mt19937& rng)
{
    std::uniform_int_distribution<int> corners(3, 6);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = corners(rng);
    std::vector<double> angles;
    for (int k = 0; k < n; ++k)
        angles.push_back((k + 0.2 + 0.6 * unit(rng)) * TWO_PI / n);
    RoundedPolygon poly;
    for (double a : angles) {
        const double R = 2.2 + 0.6 * unit(rng);
        poly.points.emplace_back(R * std::cos(a), R * std::sin(a), 0.0);
    }
    poly.points.push_back(poly.points.front());
    poly.radii.assign(size_t(n + 1), 0.0);
    for (int k = 0; k < n; ++k) {
        const CVertex& prev = poly.points[size_t((k + n - 1) % n)];
        const CVertex& here = poly.points[size_t(k)];
        const CVertex& next = poly.points[size_t(k + 1)];
        const double turn = VectorAngle(here - prev, next - here);
        const double side = std::min(PointDistance(prev, here), PointDistance(here, next));
        // Tangent length r tan(turn / 2) at most 0.45 of the shorter side.
        const double most = 0.45 * side / std::tan(turn / 2);
        poly.radii[size_t(k)] = most * (0.5 + 0.5 * unit(rng));
    }
    poly.radii[size_t(n)] = poly.radii[0];
    return poly;
}

CComposite Build(const RoundedPolygon& p)
{
    CVertexArray pts;
    CDoubleArray radii;
    for (const CVertex& v : p.points)
        pts.Add(v);
    for (double r : p.radii)
        radii.Add(r);
    return CComposite(pts, radii);
}

} // namespace

// Changing the radius of a fillet of a small closed contour to a smaller
// one that fits its legs gives the contour that the radii constructor
// builds with that radius, at every corner, the seam's included.
TEST(CCompositeRound, SetCornerRadiusOnSmallClosedContoursEqualsTheRadiiConstructor)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> shrink(0.3, 0.9);
    for (int trial = 0; trial < 30; ++trial) {
        const RoundedPolygon poly = RandomRoundedPolygon(rng);
        const int n = int(poly.points.size()) - 1;
        const CComposite original = Build(poly);
        ASSERT_EQ(Kinds(original), [&] {
            std::string s;
            for (int k = 0; k < n; ++k)
                s += "EA";
            return s;
        }());
        for (int corner = 0; corner < n; ++corner) {
            SCOPED_TRACE(testing::Message() << "contour " << trial << ", corner " << corner);
            // Arc j of the contour rounds point j + 1; the seam's is last.
            const int arc = 2 * ((corner + n - 1) % n) + 1;
            RoundedPolygon changed = poly;
            const double r = poly.radii[size_t(corner)] * shrink(rng);
            changed.radii[size_t(corner)] = r;
            if (corner == 0)
                changed.radii[size_t(n)] = r;
            const CComposite expected = Build(changed);
            CComposite c(original);
            EXPECT_EQ(c.SetCornerRadius(arc, r), arc);
            ASSERT_EQ(Kinds(c), Kinds(expected));
            for (int i = 0; i < c.Count(); ++i) {
                SCOPED_TRACE(i);
                ExpectNearContour(c.Element(i).GetStartPoint(), expected.Element(i).GetStartPoint());
                ExpectNearContour(c.Element(i).GetEndPoint(), expected.Element(i).GetEndPoint());
                if (c.Element(i).IsCircle()) {
                    EXPECT_NEAR(c.Element(i).GetRadius(), expected.Element(i).GetRadius(), kGeomTol);
                }
            }
        }
    }
}

// Degenerate requests: a zero radius, a contour of one element, a corner
// next to a zero-length edge: refused or unchanged, never NaN and never a
// point element appearing.
TEST(CCompositeRound, SetCornerRadiusOnDegenerateInput)
{
    const auto finite = [](const CComposite& c) {
        for (int i = 0; i < c.Count(); ++i) {
            const CVertex a = c.Element(i).GetStartPoint(), b = c.Element(i).GetEndPoint();
            if (!std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z))
                return false;
        }
        return true;
    };
    {
        SCOPED_TRACE("zero radius");
        CComposite c = Build(RoundedPolygon{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}}, {1, 1, 1, 1, 1}});
        const std::string kinds = Kinds(c);
        EXPECT_EQ(c.SetCornerRadius(1, 0.0), -1);
        EXPECT_EQ(Kinds(c), kinds);
    }
    {
        SCOPED_TRACE("one arc");
        CComposite c;
        c.Add(std::make_unique<CCircle>(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), 1.0));
        const int result = c.SetCornerRadius(0, 0.5);
        EXPECT_TRUE(result == -1 || result == 0);
        EXPECT_EQ(Kinds(c), "A");
        EXPECT_TRUE(finite(c));
    }
    {
        SCOPED_TRACE("zero-length edge before the corner");
        CComposite c;
        c.Add(std::make_unique<CEdge>(CVertex(0, 0, 0), CVertex(0, 0, 0)));
        c.Add(std::make_unique<CEdge>(CVertex(0, 0, 0), CVertex(4, 0, 0)));
        c.Add(std::make_unique<CGeoVertex>(CVertex(4, 0, 0)));
        c.Add(std::make_unique<CEdge>(CVertex(4, 0, 0), CVertex(4, 4, 0)));
        EXPECT_EQ(c.SetCornerRadius(2, 1.0), 2);
        EXPECT_EQ(Kinds(c), "EEAE");
        EXPECT_TRUE(finite(c));
        ExpectNearContour(c.Element(2).GetStartPoint(), CVertex(3, 0, 0));
        ExpectNearContour(c.Element(2).GetEndPoint(), CVertex(4, 1, 0));
    }
}
