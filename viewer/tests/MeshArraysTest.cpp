// The vertex arrays of a shaded mesh: the triangles drawn are those of the
// immediate-mode pass, each corner with the normal that pass would send,
// and corners that share vertex and normal share one array vertex.
#include "viewer/view/MeshArrays.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace qap;

namespace {

struct STri {
    std::array<int, 3> vertices;
    std::array<int, 3> normals;
    bool active = true;
};

// A mesh of four points (a unit square) and three normals.
std::unique_ptr<CTrirep> MakeMesh(const std::vector<STri>& tris)
{
    CTriParams params;
    auto mesh = std::make_unique<CTrirep>(params, int(tris.size()), 0, 4, 3);
    const CVertex points[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i)
        mesh->m_pVertices->SetAt(i, points[i]);
    mesh->m_pNormals->SetAt(0, CVektor(0, 0, 1));
    mesh->m_pNormals->SetAt(1, CVektor(1, 0, 0));
    mesh->m_pNormals->SetAt(2, CVektor(0, 1, 0));
    for (size_t t = 0; t < tris.size(); ++t) {
        auto* tri = new CTripel;
        for (int k = 0; k < 3; ++k) {
            tri->m_VertexCorners[k] = tris[t].vertices[size_t(k)];
            tri->m_NormalCorners[k] = tris[t].normals[size_t(k)];
        }
        tri->m_Active = tris[t].active ? 1 : 0;
        mesh->m_pTriangles->SetAt(INT_PTR(t), tri);
    }
    mesh->SetTriangleOwner();
    return mesh;
}

// The position and normal of the corner (triangle t, corner k) as drawn.
std::array<float, 6> Corner(const SShadedMeshArrays& a, size_t t, int k)
{
    const uint32_t i = a.indices[3 * t + size_t(k)];
    std::array<float, 6> out{};
    for (int j = 0; j < 6; ++j)
        out[size_t(j)] = a.vertices[size_t(i) * SShadedMeshArrays::kFloatsPerVertex + size_t(j)];
    return out;
}

} // namespace

TEST(ShadedMeshArrays, SharedCornersShareAVertexAndEachCornerKeepsItsNormal)
{
    // Two triangles of a square, smooth (normal 0 everywhere): four vertices.
    {
        const auto mesh = MakeMesh({{{0, 1, 2}, {0, 0, 0}}, {{0, 2, 3}, {0, 0, 0}}});
        const SShadedMeshArrays a = BuildShadedMeshArrays(*mesh);
        EXPECT_EQ(a.TriangleCount(), 2u);
        EXPECT_EQ(a.VertexCount(), 4u);
        EXPECT_EQ(Corner(a, 1, 1), (std::array<float, 6>{1, 1, 0, 0, 0, 1}));
    }
    // The second triangle's normal differs on the shared corners: those
    // corners become vertices of their own, the picture keeps both normals.
    {
        const auto mesh = MakeMesh({{{0, 1, 2}, {0, 0, 0}}, {{0, 2, 3}, {1, 1, 1}}});
        const SShadedMeshArrays a = BuildShadedMeshArrays(*mesh);
        EXPECT_EQ(a.VertexCount(), 6u);
        EXPECT_EQ(Corner(a, 0, 0), (std::array<float, 6>{0, 0, 0, 0, 0, 1}));
        EXPECT_EQ(Corner(a, 1, 0), (std::array<float, 6>{0, 0, 0, 1, 0, 0}));
        EXPECT_EQ(Corner(a, 1, 1), (std::array<float, 6>{1, 1, 0, 1, 0, 0}));
    }
}

TEST(ShadedMeshArrays, SkipsInactiveAndBrokenTrianglesAndKeepsTheNormalInForce)
{
    const auto mesh = MakeMesh({
        {{0, 1, 2}, {0, 0, 0}, false}, // inactive
        {{0, 1, 9}, {0, 0, 0}},        // a vertex corner out of range
        {{0, 1, 2}, {2, 7, -1}},       // normals out of range: the one before
        {{0, 2, 3}, {1, 1, 1}},
    });
    const SShadedMeshArrays a = BuildShadedMeshArrays(*mesh);
    ASSERT_EQ(a.TriangleCount(), 2u);
    EXPECT_EQ(Corner(a, 0, 0), (std::array<float, 6>{0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(Corner(a, 0, 1), (std::array<float, 6>{1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(Corner(a, 0, 2), (std::array<float, 6>{1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(Corner(a, 1, 2), (std::array<float, 6>{0, 1, 0, 1, 0, 0}));

    // Before any valid normal the corners face +Z.
    const auto unlit = MakeMesh({{{0, 1, 2}, {5, 5, 5}}});
    const SShadedMeshArrays b = BuildShadedMeshArrays(*unlit);
    ASSERT_EQ(b.TriangleCount(), 1u);
    EXPECT_EQ(Corner(b, 0, 2), (std::array<float, 6>{1, 1, 0, 0, 0, 1}));

    // No triangles or no vertices: nothing.
    CTriParams params;
    CTrirep empty(params, 0, 0, 0, 0);
    EXPECT_EQ(BuildShadedMeshArrays(empty).TriangleCount(), 0u);
}
