// Stretching a contour along x and to a volume, lead-ins and lead-outs.
#include <gtest/gtest.h>

#include "geometry/CEdge.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/tests/CompositeTestSupport.h"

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
    ExpectNear(c.GetEndPoint(), CVertex(6, 1, 0));
    ExpectNear(c.GetStartPoint(), CVertex(0, 1, 0));
    EXPECT_EQ(c.StretchToVolumeAt(&c.Element(0), 3.0 * PI, 0), 1);
    ExpectNear(c.GetEndPoint(), CVertex(3, 1, 0));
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
    ExpectNear(c.Element(1).GetCenterPoint(), CVertex(3.5, 1, 0));
    ExpectNear(c.GetEndPoint(), CVertex(4.5, 3, 0));
    ExpectNear(c.GetStartPoint(), CVertex(0, 0, 0));
    ExpectHeadToTail(c);
    // An edge that is not along +x: nothing to stretch.
    EXPECT_EQ(c.StretchAlongX(2, 1.0), 2);
    ExpectNear(c.GetEndPoint(), CVertex(4.5, 3, 0));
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
    ExpectNear(c.GetStartPoint(), CVertex(0, 3.5, 0));
    EXPECT_NEAR(c.Element(0).GetEndPoint().y, 3.5, 1e-12);
    EXPECT_EQ(c.Element(0).m_Tag, 0);
    EXPECT_EQ(c.Element(3).m_Tag, 5);
    EXPECT_NEAR(c.Element(1).GetRadius(), -0.2, 1e-12);
    EXPECT_NEAR(c.Element(3).GetRadius(), 0.2, 1e-12);
    const CVektor d = Normalize(c.Element(2).GetStartDirection());
    EXPECT_NEAR(d.x, 0.5, 1e-9);
    EXPECT_NEAR(d.y, -std::sqrt(3.0) / 2, 1e-9);
    // The lead meets the old edge 0.1 after its start.
    ExpectNear(c.Element(4).GetStartPoint(), CVertex(2 * h + 0.1, 0, 0));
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
    ExpectNear(c.GetEndPoint(), CVertex(10, 3.5, 0));
    EXPECT_NEAR(c.Element(1).GetRadius(), 0.2, 1e-12);
    EXPECT_NEAR(c.Element(3).GetRadius(), -0.2, 1e-12);
    EXPECT_EQ(c.GetStartPoint(), CVertex(0, 0, 0));
    EXPECT_EQ(c.IsValid(1), 1);
}

} // namespace
