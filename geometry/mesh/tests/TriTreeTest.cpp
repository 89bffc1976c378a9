// The triangle search tree: median splits, leaves where no split helps,
// and ownership of the copied triangles.
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using mesh_test::Facet;
using mesh_test::Soup;

// The triangles of all leaves, with repetitions.
void CollectLeaves(const CTriTree& node, std::multiset<int>& out, int& leaves)
{
    if (node.IsLeaf()) {
        ++leaves;
        for (INT_PTR i = 0; i < node.GetLeafTriangles()->GetSize(); ++i)
            out.insert(node.GetLeafIndex(i));
        return;
    }
    ASSERT_NE(node.GetAbove(), nullptr);
    EXPECT_EQ(node.GetLeafTriangles(), nullptr);
    CollectLeaves(*node.GetBelow(), out, leaves);
    CollectLeaves(*node.GetAbove(), out, leaves);
}

TEST(TriTree, TrianglesStraddlingEveryMedianFormOneLeaf)
{
    std::vector<Facet> facets(4, Facet{{-1, -1, -1}, {1, 1, 1}, {0.5, -0.5, 0.2}, {}});
    CTrirep mesh = Soup(facets);
    CTriTree tree(new CTripelArray(*mesh.GetTriangles()));
    EXPECT_TRUE(tree.IsLeaf());
    ASSERT_NE(tree.GetLeafTriangles(), nullptr);
    EXPECT_EQ(tree.GetLeafTriangles()->GetSize(), 4);
    EXPECT_EQ(tree.GetTriangles()->GetSize(), 4);
}

TEST(TriTree, SeparateClustersAreSplitAtTheMedian)
{
    // Four small triangles near x = 0 and four near x = 10, all in the
    // same y and z range: x is the axis that separates them.
    std::vector<Facet> facets;
    for (int k = 0; k < 8; ++k) {
        const double x = (k < 4 ? 0.0 : 10.0) + 0.1 * (k % 4);
        facets.push_back({{x, 0, 0}, {x + 0.05, 0, 0}, {x, 1, 1}, {}});
    }
    CTrirep mesh = Soup(facets);
    CTriTree tree(new CTripelArray(*mesh.GetTriangles()));
    ASSERT_FALSE(tree.IsLeaf());
    EXPECT_EQ(tree.GetAxis(), 0);
    EXPECT_GT(tree.GetSplit(), 0.35);
    EXPECT_LE(tree.GetSplit(), 10.0);
    std::multiset<int> below;
    int leaves = 0;
    CollectLeaves(*tree.GetBelow(), below, leaves);
    EXPECT_EQ(below, (std::multiset<int>{0, 1, 2, 3}));
    // Every triangle is in some leaf.
    std::multiset<int> all;
    leaves = 0;
    CollectLeaves(tree, all, leaves);
    EXPECT_EQ(std::set<int>(all.begin(), all.end()), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_GE(leaves, 2);
}

TEST(TriTree, EmptyArrayIsOneEmptyLeaf)
{
    CTriTree tree(new CTripelArray);
    EXPECT_TRUE(tree.IsLeaf());
    EXPECT_EQ(tree.GetLeafTriangles()->GetSize(), 0);
}

TEST(TriTree, SurfaceTreeOwnsItsCopiedTriangles)
{
    // The surface builds its tree over a copy of the mesh's triangles; the
    // tree frees each copy once, however many leaves point at it.
    mesh_test::FlatSurface surface;
    surface.m_pMesh = mesh_test::GridMesh(&surface);
    surface.BuildTriangleTree();
    ASSERT_NE(surface.m_pTriTree, nullptr);
    ASSERT_NE(surface.m_pTriTree->GetTriangles(), nullptr);
    EXPECT_EQ(surface.m_pTriTree->GetTriangles()->GetSize(), 4);
    EXPECT_NE(surface.m_pTriTree->GetTriangles()->GetAt(0), surface.m_pMesh->GetTriangles()->GetAt(0));
    std::multiset<int> all;
    int leaves = 0;
    CollectLeaves(*surface.m_pTriTree, all, leaves);
    EXPECT_EQ(std::set<int>(all.begin(), all.end()), (std::set<int>{0, 1, 2, 3}));
    surface.FreeTriangleTree();
    EXPECT_EQ(surface.m_pTriTree, nullptr);
    EXPECT_EQ(surface.m_pMesh->GetTriangleCount(), 4);
}

} // namespace
