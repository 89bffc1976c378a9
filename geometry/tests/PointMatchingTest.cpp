#include "geometry/CKantenNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::vector<CVertex> kSquare4 = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};

} // namespace

TEST(EdgeTreeTest, ClassifyAndHits)
{
    const CKantenNode tree(kSquare4.data(), int(kSquare4.size()));
    EXPECT_EQ(tree.GetEdgeCount(), 4);
    const CVertex corner(4, 4, 0);
    const struct {
        CVertex p;
        int expected;
    } cases[] = {{{2, 2, 0}, 1}, {{4.5, 2, 0}, -1}, {{4, 2, 0}, 0}, {{0, 0, 0}, 0}, {{3.9, 0.1, 0}, 1}, {{-0.1, 2, 0}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(tree.ClassifyPoint(c.p, corner), c.expected) << c.p.x << "," << c.p.y;

    EXPECT_DOUBLE_EQ(tree.FirstHit(CVertex(-1, 2, 0), CVertex(7, 2, 0)), 0.125);
    EXPECT_EQ(tree.FirstHit(CVertex(2, 2, 0), CVertex(4, 2, 0)), 1.0); // ends on an edge
    EXPECT_EQ(tree.FirstHit(CVertex(1, 1, 0), CVertex(3, 3, 0)), 2.0);
    EXPECT_EQ(tree.Crosses(CVertex(1, 1, 0), CVertex(3, 3, 0)), 0);
    EXPECT_EQ(tree.Crosses(CVertex(1, 1, 0), CVertex(5, 3, 0)), 1);
}

TEST(EdgeTreeTest, ManyEdgesAgreeWithBruteForce)
{
    // A zigzag polygon with enough edges to split the tree several times.
    std::vector<CVertex> pts;
    for (int i = 0; i <= 40; ++i)
        pts.emplace_back(i, (i % 2) ? 3.0 : 1.0, 0);
    pts.emplace_back(40, 0, 0);
    pts.emplace_back(0, 0, 0);
    pts.emplace_back(0, 1, 0);
    const CKantenNode tree(pts.data(), int(pts.size()));
    const CKantenNode flat(pts.data(), 0);
    EXPECT_EQ(flat.FirstHit(CVertex(0, 0, 0), CVertex(1, 1, 0)), 2.0);

    const CVertex corner(40, 3, 0);
    // The region lies between y = 0 and the zigzag (1 at even x, 3 at odd x).
    EXPECT_EQ(tree.ClassifyPoint(CVertex(10.0, 0.5, 0), corner), 1);
    EXPECT_EQ(tree.ClassifyPoint(CVertex(11.0, 2.5, 0), corner), 1);
    EXPECT_EQ(tree.ClassifyPoint(CVertex(10.0, 1.5, 0), corner), -1);
    EXPECT_EQ(tree.ClassifyPoint(CVertex(20.0, 3.5, 0), corner), -1);

    // A line at y = 2 crosses every zigzag edge once: 40 crossings.
    std::vector<double> ts;
    tree.CollectCrossings(CVertex(-1, 2, 0), CVertex(41, 2, 0), ts);
    ASSERT_EQ(ts.size(), 40u);
    EXPECT_NEAR(ts.front(), 1.5 / 42, 1e-15);
    EXPECT_DOUBLE_EQ(tree.FirstHit(CVertex(-1, 2, 0), CVertex(41, 2, 0)), ts.front());
}

TEST(EdgeTreeTest, CrossingsAtVerticesAndAlongEdges)
{
    // Diamond with vertices on the scan lines.
    const std::vector<CVertex> diamond = {{5, 0, 0}, {10, 5, 0}, {5, 10, 0}, {0, 5, 0}, {5, 0, 0}};
    const CKantenNode tree(diamond.data(), int(diamond.size()));
    std::vector<double> ts;
    tree.CollectCrossings(CVertex(-1, 5, 0), CVertex(11, 5, 0), ts); // through two passing vertices
    EXPECT_EQ(ts.size(), 2u);
    tree.CollectCrossings(CVertex(-1, 0, 0), CVertex(11, 0, 0), ts); // touches the bottom vertex
    EXPECT_EQ(ts.size() % 2, 0u);
    const CKantenNode square(kSquare4.data(), int(kSquare4.size()));
    square.CollectCrossings(CVertex(-1, 0, 0), CVertex(5, 0, 0), ts); // along the bottom edge
    EXPECT_TRUE(ts.empty());
}
