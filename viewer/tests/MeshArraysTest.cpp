// The vertex arrays of a shaded mesh: the triangles drawn are those of the
// immediate-mode pass, each corner with the normal that pass would send
// (for facet normals: each triangle's last corner), and corners that share
// vertex and normal share one array vertex.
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

TEST(ShadedMeshArrays, SmoothMeshSharesCornersWithEqualVertexAndNormal)
{
    // Normals differ within a triangle: smooth shading, one array vertex
    // per pair of vertex and normal.
    const auto mesh = MakeMesh({
        {{0, 1, 2}, {0, 1, 2}},
        {{0, 2, 3}, {0, 2, 2}}, // (0, 0) and (2, 2) as before
        {{0, 2, 3}, {1, 8, 2}}, // (0, 1) new; normal 8 out of range: 1 stays
    });
    const SShadedMeshArrays a = BuildShadedMeshArrays(*mesh);
    EXPECT_FALSE(a.flat);
    EXPECT_EQ(a.TriangleCount(), 3u);
    EXPECT_EQ(a.VertexCount(), 6u); // (0,0) (1,1) (2,2) (3,2) (0,1) (2,1)
    EXPECT_EQ(a.indices[3], a.indices[0]);
    EXPECT_EQ(a.indices[4], a.indices[2]);
    EXPECT_EQ(Corner(a, 0, 1), (std::array<float, 6>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(Corner(a, 1, 2), (std::array<float, 6>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(Corner(a, 2, 0), (std::array<float, 6>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(Corner(a, 2, 1), (std::array<float, 6>{1, 1, 0, 1, 0, 0}));
    EXPECT_EQ(Corner(a, 2, 2), (std::array<float, 6>{0, 1, 0, 0, 1, 0}));
}

TEST(ShadedMeshArrays, FacetNormalsAreFlatWithTheNormalAtEachLastCorner)
{
    // Two triangles of a square with their own normals: flat, each last
    // corner (the one that gives a flat triangle its colour) with its
    // triangle's normal, the other corners at their positions.
    const auto mesh = MakeMesh({{{0, 1, 2}, {0, 0, 0}}, {{0, 2, 3}, {1, 1, 1}}, {{1, 2, 3}, {2, 2, 2}}});
    const SShadedMeshArrays a = BuildShadedMeshArrays(*mesh);
    EXPECT_TRUE(a.flat);
    ASSERT_EQ(a.TriangleCount(), 3u);
    EXPECT_EQ(a.VertexCount(), 5u) << "two first corners, then one vertex a triangle";
    EXPECT_EQ(Corner(a, 0, 2), (std::array<float, 6>{1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(Corner(a, 1, 2), (std::array<float, 6>{0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(Corner(a, 2, 2), (std::array<float, 6>{0, 1, 0, 0, 1, 0}));
    const float expected[3][3][3] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    for (size_t t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k) {
            const auto c = Corner(a, t, k);
            EXPECT_EQ((std::array<float, 3>{c[0], c[1], c[2]}),
                      (std::array<float, 3>{expected[t][k][0], expected[t][k][1], expected[t][k][2]}))
                << t << " " << k;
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
    EXPECT_TRUE(a.flat) << "one normal in force at every corner of each triangle";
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
