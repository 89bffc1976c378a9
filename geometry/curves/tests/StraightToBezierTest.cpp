// The Bezier form of the straight primitives through the conversion slot of
// the root class: an edge and a point become a chain of one straight
// segment between their ends, and a group converts them instead of copying.
#include <gtest/gtest.h>

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/curves/CCseg.h"

#include <memory>

namespace {

void ExpectStraightChain(const CGeo* g, const CVertex& a, const CVertex& b)
{
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->IsCseg());
    const auto& chain = static_cast<const CCseg&>(*g);
    EXPECT_EQ(chain.m_SegmentCount, 1);
    EXPECT_EQ(chain.m_PointCount, 2);
    EXPECT_EQ(chain.GetSegmentDegree(0), 1);
    EXPECT_EQ(chain.GetControlPoint(0), a);
    EXPECT_EQ(chain.GetControlPoint(1), b);
}

} // namespace

TEST(StraightToBezier, EdgeAndPointThroughTheRootSlot)
{
    const CVertex a(1, 2, 3), b(-4, 5, 0.5);
    const std::unique_ptr<CGeo> edge = std::make_unique<CEdge>(a, b);
    const std::unique_ptr<CGeo> fromEdge(edge->ToBezier(0.01));
    ExpectStraightChain(fromEdge.get(), a, b);

    const std::unique_ptr<CGeo> point = std::make_unique<CGeoVertex>(a);
    const std::unique_ptr<CGeo> fromPoint(point->ToBezier(0.01));
    ExpectStraightChain(fromPoint.get(), a, a);
}

TEST(StraightToBezier, GroupConvertsItsEdgesAndPoints)
{
    CGroupArray group;
    group.GetMembers().Add(std::make_unique<CEdge>(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    group.GetMembers().Add(std::make_unique<CGeoVertex>(CVertex(2, 2, 0)));
    const std::unique_ptr<CGeo> converted(static_cast<const CGeo&>(group).ToBezier(0.01));
    ASSERT_NE(converted, nullptr);
    const auto& members = static_cast<const CGroupArray&>(*converted).GetMembers();
    ASSERT_EQ(members.GetSize(), 2);
    ExpectStraightChain(members[0], CVertex(0, 0, 0), CVertex(1, 0, 0));
    ExpectStraightChain(members[1], CVertex(2, 2, 0), CVertex(2, 2, 0));
}
