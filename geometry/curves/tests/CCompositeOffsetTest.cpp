// Stretching a contour along x and to a volume, lead-ins and lead-outs.
#include <gtest/gtest.h>

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/tests/CompositeTestSupport.h"

#include <cfloat>
#include <cmath>

namespace {

using namespace contour_test;

TEST(CCompositeOffset, StretchToVolumeAlongAnAxialEdge)
{
    CComposite c = Polyline({CVertex(0, 1, 0), CVertex(4, 1, 0)});
    const double v = c.GetRevolvedVolume();
    ASSERT_NEAR(v, 4.0 * PI, 1e-12);
    // At the target: 1 at once, nothing moved.
    EXPECT_EQ(c.StretchToVolume(0, v), 1);
    EXPECT_EQ(c.GetEndPoint(), CVertex(4, 1, 0));
    // Longer and shorter.
    EXPECT_EQ(c.StretchToVolume(0, 6.0 * PI), 1);
    ExpectNearContour(c.GetEndPoint(), CVertex(6, 1, 0));
    ExpectNearContour(c.GetStartPoint(), CVertex(0, 1, 0));
    EXPECT_EQ(c.StretchToVolumeAt(&c.Element(0), 3.0 * PI, 0), 1);
    ExpectNearContour(c.GetEndPoint(), CVertex(3, 1, 0));
    // A target of 0 (no relative error): reached when the edge vanishes.
    CComposite gone = Polyline({CVertex(0, 1, 0), CVertex(4, 1, 0)});
    EXPECT_EQ(gone.StretchToVolume(0, 0.0), 1);
    EXPECT_NEAR(gone.GetRevolvedVolume(), 0.0, 1e-12);
    // An element from elsewhere is not in the contour.
    const CEdge stranger(CVertex(0, 1, 0), CVertex(1, 1, 0));
    EXPECT_EQ(c.StretchToVolumeAt(&stranger, 3.0 * PI, 0), 0);
}

TEST(CCompositeOffset, StretchAlongXAtAnArcMovesTheRestAndKeepsTheRadius)
{
    // (0,0) -> (3,0) turning up to (3,3) with a corner of radius 1.
    CComposite c(Points({CVertex(0, 0, 0), CVertex(3, 0, 0), CVertex(3, 3, 0)}), Values({0, 1, 0}));
    ASSERT_EQ(Kinds(c), "EAE");
    const int i = c.StretchAlongX(1, 1.5);
    ASSERT_GE(i, 0);
    ASSERT_EQ(Kinds(c), "EAE");
    EXPECT_EQ(i, 1);
    EXPECT_NEAR(c.Element(1).GetRadius(), 1.0, 1e-9);
    ExpectNearContour(c.Element(1).GetCenterPoint(), CVertex(3.5, 1, 0));
    ExpectNearContour(c.GetEndPoint(), CVertex(4.5, 3, 0));
    ExpectNearContour(c.GetStartPoint(), CVertex(0, 0, 0));
    ExpectHeadToTail(c);
    // An edge that is not along +x: nothing to stretch.
    EXPECT_EQ(c.StretchAlongX(2, 1.0), 2);
    ExpectNearContour(c.GetEndPoint(), CVertex(4.5, 3, 0));
}

TEST(CCompositeOffset, LeadInRefusesALevelAtOrBelowTheStart)
{
    CComposite c = Polyline({CVertex(0, 2, 0), CVertex(5, 2, 0)});
    EXPECT_EQ(c.AddLeadIn(1.0, -PI / 4, 1.0), -1);
    EXPECT_EQ(c.AddLeadIn(1.0, -PI / 4, 2.0), -1);
    EXPECT_EQ(c.AddLeadOut(1.0, PI / 4, 2.0), -1);
    EXPECT_EQ(Kinds(c), "E");
    EXPECT_EQ(c.GetStartPoint(), CVertex(0, 2, 0));
}

TEST(CCompositeOffset, LeadInIsTangentAndStartsAtTheLevel)
{
    // Down at -60 degrees into a corner of radius 3, then along +x; the
    // first edge and the corner give way to the lead of radius 0.2.
    const double h = 3.0 / std::sqrt(3.0);
    CComposite c(Points({CVertex(0, 3, 0), CVertex(h, 0, 0), CVertex(10, 0, 0)}), Values({0, 3, 0}));
    c.SetElementTags(5);
    ASSERT_EQ(c.AddLeadIn(0.2, -PI / 3, 3.5), 4);
    ASSERT_EQ(Kinds(c), "EAEAE");
    // A level edge from the old start's x, tag 0, then the lead.
    ExpectNearContour(c.GetStartPoint(), CVertex(0, 3.5, 0));
    EXPECT_NEAR(c.Element(0).GetEndPoint().y, 3.5, 1e-12);
    EXPECT_EQ(c.Element(0).m_Tag, 0);
    EXPECT_EQ(c.Element(3).m_Tag, 5);
    EXPECT_NEAR(c.Element(1).GetRadius(), -0.2, 1e-12);
    EXPECT_NEAR(c.Element(3).GetRadius(), 0.2, 1e-12);
    const CVektor d = Normalize(c.Element(2).GetStartDirection());
    EXPECT_NEAR(d.x, 0.5, 1e-9);
    EXPECT_NEAR(d.y, -std::sqrt(3.0) / 2, 1e-9);
    // The lead meets the old edge 0.1 after its start.
    ExpectNearContour(c.Element(4).GetStartPoint(), CVertex(2 * h + 0.1, 0, 0));
    EXPECT_EQ(c.GetEndPoint(), CVertex(10, 0, 0));
    EXPECT_EQ(c.IsValid(1), 1);
}

TEST(CCompositeOffset, LeadInIsCutBackAtTheOldStart)
{
    // The lead would start before the old start: it begins at its x.
    CComposite c(Points({CVertex(0, 3, 0), CVertex(3, 0, 0), CVertex(10, 0, 0)}), Values({0, 1, 0}));
    ASSERT_GE(c.AddLeadIn(1.0, -PI / 4, 4.0), 1);
    EXPECT_NEAR(c.GetStartPoint().x, 0.0, 1e-9);
    EXPECT_LT(c.GetStartPoint().y, 4.0);
    EXPECT_EQ(c.GetEndPoint(), CVertex(10, 0, 0));
    EXPECT_EQ(c.IsValid(1), 1);
}

TEST(CCompositeOffset, LeadOutIsTangentAndEndsAtTheLevel)
{
    const double h = 3.0 / std::sqrt(3.0);
    CComposite c(Points({CVertex(0, 0, 0), CVertex(10 - h, 0, 0), CVertex(10, 3, 0)}), Values({0, 3, 0}));
    const int last = c.AddLeadOut(0.2, PI / 3, 3.5);
    ASSERT_EQ(last, 0);
    ASSERT_EQ(Kinds(c), "EAEAE");
    ExpectNearContour(c.GetEndPoint(), CVertex(10, 3.5, 0));
    EXPECT_NEAR(c.Element(1).GetRadius(), 0.2, 1e-12);
    EXPECT_NEAR(c.Element(3).GetRadius(), -0.2, 1e-12);
    EXPECT_EQ(c.GetStartPoint(), CVertex(0, 0, 0));
    EXPECT_EQ(c.IsValid(1), 1);
}

} // namespace

namespace {

using namespace contour_test;

// (0,0) -> (4,0) -> (4,4) with a point element at the left turn.
CComposite Corner()
{
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(4, 0, 0), CVertex(4, 4, 0)});
    c.InsertAt(1, new CGeoVertex(CVertex(4, 0, 0)));
    return c;
}

TEST(CCompositeOffset, CutStepAcrossACorner)
{
    CComposite c = Corner();
    EXPECT_EQ(c.IsCuttable(1, PI / 4, DBL_MAX), 1);
    EXPECT_EQ(c.IsCuttable(1, PI / 4, -1.0), 0); // the corner lies above the limit
    EXPECT_EQ(c.IsCuttable(1, 0.0, DBL_MAX), 0); // along the first leg
    EXPECT_EQ(c.IsCuttable(0, PI / 4, DBL_MAX), 0);
    EXPECT_EQ(c.CutStep(1, 0.0, 1.0), -1);
    EXPECT_EQ(Kinds(c), "EPE");
    const int i = c.CutStep(1, PI / 4, 1.0);
    ASSERT_EQ(i, 2);
    ASSERT_EQ(Kinds(c), "EAEAE");
    // The cut runs at 45 degrees, 1 from the corner, its corners rounded
    // with 0.001.
    const CGeo& cut = c.Element(2);
    const CVektor d = Normalize(cut.GetStartDirection());
    EXPECT_NEAR(d.x, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(d.y, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(std::fabs(CrossProduct(d, CVertex(4, 0, 0) - cut.GetStartPoint()).z), 1.0, 1e-9);
    EXPECT_NEAR(c.Element(1).GetRadius(), 0.001, 1e-12);
    EXPECT_NEAR(c.Element(3).GetRadius(), 0.001, 1e-12);
    ExpectHeadToTail(c);
}

TEST(CCompositeOffset, RaiseArcLiftsTheArcAndItsEdges)
{
    // Down from a shelf at y = 2 into a bottom at y = 0, corners of radius 0.5.
    CComposite c(Points({CVertex(0, 2, 0), CVertex(2, 2, 0), CVertex(3, 0, 0), CVertex(6, 0, 0)}),
                 Values({0, 0.5, 0.5, 0}));
    ASSERT_EQ(Kinds(c), "EAEAE");
    EXPECT_EQ(c.RaiseArc(1, 0.5), -1); // a right-turning arc
    EXPECT_EQ(c.RaiseArc(0, 0.5), -1); // an edge
    const CVertex centre = c.Element(3).GetCenterPoint();
    const CVertex end = c.GetEndPoint();
    ASSERT_GE(c.RaiseArc(3, 0.5), 0);
    int arc = -1;
    for (int k = c.Count() - 1; k >= 0 && arc < 0; --k)
        if (c.Element(k).IsCircle() && c.Element(k).GetRadius() > 0.0)
            arc = k;
    ASSERT_GE(arc, 0);
    ExpectNearContour(c.Element(arc).GetCenterPoint(), centre + CVektor(0, 0.5, 0));
    ExpectNearContour(c.GetEndPoint(), end + CVektor(0, 0.5, 0));
    ExpectNearContour(c.GetStartPoint(), CVertex(0, 2, 0));
    ExpectHeadToTail(c);
}

TEST(CCompositeOffset, ShiftEdgeMovesAStepSideways)
{
    const CComposite step = Polyline({CVertex(0, 2, 0), CVertex(2, 2, 0), CVertex(2, 0, 0), CVertex(4, 0, 0)});
    CComposite c(step);
    EXPECT_EQ(c.ShiftEdge(1, 1e-7, 0.0), 1);
    // The first edge moved down meets the step's edge, which carries no
    // tag: nothing changes.
    EXPECT_EQ(c.ShiftEdge(0, 0.5, 0.0), -1);
    EXPECT_EQ(Kinds(c), "EEE");
    ExpectNearContour(c.Element(0).GetEndPoint(), CVertex(2, 2, 0));
    CComposite notEdge = Corner();
    EXPECT_EQ(notEdge.ShiftEdge(1, 0.5, 0.0), -1);
    // The downward edge moves 0.5 to its right (toward -x).
    c = step;
    ASSERT_GE(c.ShiftEdge(1, 0.5, 0.0), 0);
    ASSERT_EQ(c.CountSegments(), 3);
    const int m = c.NextSegment(c.NextSegment(-1));
    ExpectNearContour(c.Element(m).GetStartPoint(), CVertex(1.5, 2, 0));
    ExpectNearContour(c.Element(m).GetEndPoint(), CVertex(1.5, 0, 0));
    ExpectNearContour(c.GetStartPoint(), CVertex(0, 2, 0));
    ExpectNearContour(c.GetEndPoint(), CVertex(4, 0, 0));
    ExpectHeadToTail(c);
}

// A groove: a top sloping down to the flank at x = -2, a V bottom through
// the origin, the mirrored flank and top; corners rounded with 0.5, every
// element tagged.
CComposite Groove()
{
    CComposite c(Points({CVertex(-6, 5, 0), CVertex(-2, 4, 0), CVertex(-2, 1, 0), CVertex(0, 0, 0), CVertex(2, 1, 0),
                         CVertex(2, 4, 0), CVertex(6, 5, 0)}),
                 Values({0, 0.5, 0.5, 0.5, 0.5, 0.5, 0}));
    c.SetElementTags(1);
    return c;
}

// Index of the vertical edge at x, -1 when none.
int VerticalEdgeAt(const CComposite& c, double x)
{
    for (int i = 0; i < c.Count(); ++i) {
        const CGeo& g = c.Element(i);
        if (g.IsEdge() && std::fabs(g.GetStartPoint().x - x) < 1e-9 && std::fabs(g.GetEndPoint().x - x) < 1e-9)
            return i;
    }
    return -1;
}

TEST(CCompositeOffset, ShiftEdgeRebuildsTheGrooveSide)
{
    struct Case {
        const char* name;
        double flank, moved, d;
    };
    // The left flank runs down, the right one up; both move 0.25 inward.
    const Case cases[] = {{"down", -2.0, -1.75, -0.25}, {"up", 2.0, 1.75, -0.25}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CComposite c = Groove();
        const int i = VerticalEdgeAt(c, k.flank);
        ASSERT_GE(i, 0);
        const int other = VerticalEdgeAt(c, -k.flank);
        const CVertex otherStart = c.Element(other).GetStartPoint();
        EXPECT_GE(c.ShiftEdge(i, k.d, 4.5), 0);
        ExpectHeadToTail(c);
        EXPECT_EQ(c.IsValid(0), 1);
        ExpectNearContour(c.GetStartPoint(), CVertex(-6, 5, 0));
        ExpectNearContour(c.GetEndPoint(), CVertex(6, 5, 0));
        // The moved flank meets the level line through the corner of the cut
        // top arc grown by the shift (radius 0.75); the other side stays.
        const int m = VerticalEdgeAt(c, k.moved);
        ASSERT_GE(m, 0);
        const CGeo& moved = c.Element(m);
        EXPECT_NEAR(std::max(moved.GetStartPoint().y, moved.GetEndPoint().y), 4.5 - 0.75, 1e-6);
        EXPECT_EQ(VerticalEdgeAt(c, k.flank), -1);
        const int stays = VerticalEdgeAt(c, -k.flank);
        ASSERT_GE(stays, 0);
        ExpectNearContour(c.Element(stays).GetStartPoint(), otherStart);
    }
}

TEST(CCompositeOffset, ShiftRoomAndClearances)
{
    const CComposite step = Polyline({CVertex(0, 2, 0), CVertex(2, 2, 0), CVertex(2, 0, 0), CVertex(4, 0, 0)});
    // The downward edge's line x = 2: the shelf's start lies 2 to its right
    // (toward -x), the bottom's end 2 to its left.
    EXPECT_DOUBLE_EQ(step.GetShiftRoom(1, 0.5), 2.0);
    EXPECT_DOUBLE_EQ(step.GetShiftRoom(1, -0.5), -2.0);
    EXPECT_DOUBLE_EQ(step.GetEdgeClearance(1, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(step.GetEdgeClearance(0, 0.5), 0.5);
    CComposite corner = Corner();
    EXPECT_EQ(corner.GetEdgeClearance(1, 0.5), 0.0); // a point element
    // A quarter arc from +x to +y: a shift toward -x is limited to its
    // width, toward +x nothing limits.
    CComposite quarter;
    quarter.Add(new CCircle(CVertex(0, 1, 0), 1.0, -PI / 2, 0.0));
    EXPECT_NEAR(quarter.GetEdgeShiftLimit(0, -5.0), -1.0, 1e-12);
    EXPECT_EQ(quarter.GetEdgeShiftLimit(0, 5.0), DBL_MAX);
}

} // namespace

namespace {

using namespace contour_test;

TEST(CCompositeOffset, WidenArcTopOpensTheContourAtTheTop)
{
    // A bump: up over the top (2, 1) of a right-turning half circle.
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0)});
    c.Add(new CCircle(CVertex(2, 0, 0), CVertex(1, 0, 0), CVertex(3, 0, 0), -1.0));
    c.Add(new CEdge(CVertex(3, 0, 0), CVertex(4, 0, 0)));
    c.SetElementTags(3);
    const int k = c.WidenArcTop(1, 0.5, 0.0);
    ASSERT_EQ(k, 2);
    ASSERT_EQ(Kinds(c), "EAEAE");
    ExpectNearContour(c.Element(2).GetStartPoint(), CVertex(2, 1, 0));
    ExpectNearContour(c.Element(2).GetEndPoint(), CVertex(2.5, 1, 0));
    EXPECT_EQ(c.Element(2).m_Tag, 0);
    EXPECT_EQ(c.Element(1).m_Tag, 0);
    ExpectNearContour(c.GetEndPoint(), CVertex(4.5, 0, 0));
    ExpectHeadToTail(c);
    // The level edge is tangent to both halves of the arc.
    EXPECT_LT(c.CornerAngle(1, 2), DEG_0_01);
    EXPECT_LT(c.CornerAngle(2, 3), DEG_0_01);
    EXPECT_EQ(c.WidenArcTop(0, 0.5, 0.0), -1); // an edge
}

} // namespace
