// The vertex arrays of a shaded mesh: the triangles drawn are those of the
// immediate-mode pass, each corner with the normal that pass would send
// (for facet normals: each triangle's last corner), and corners that share
// vertex and normal share one array vertex.
#include "viewer/view/MeshArrays.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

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
        mesh->SetVertex(i, points[i]);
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
        mesh->PutTriangle(int(t), std::unique_ptr<CTripel>(tri));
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

namespace {

// A tetrahedron whose faces turn counter-clockwise seen from outside.
const CVertex kTetra[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<uint32_t> kTetraFaces = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};

std::vector<uint32_t> Flipped(std::vector<uint32_t> corners)
{
    for (size_t t = 0; t + 2 < corners.size(); t += 3)
        std::swap(corners[t + 1], corners[t + 2]);
    return corners;
}

std::vector<uint32_t> Shifted(std::vector<uint32_t> corners, uint32_t by)
{
    for (uint32_t& c : corners)
        c += by;
    return corners;
}

std::vector<uint32_t> Joined(std::vector<uint32_t> a, const std::vector<uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The column-major matrices of glOrtho and glFrustum.
std::array<double, 16> Ortho(double l, double r, double b, double t, double n, double f)
{
    std::array<double, 16> m{};
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -2 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1;
    return m;
}

std::array<double, 16> Frustum(double l, double r, double b, double t, double n, double f)
{
    std::array<double, 16> m{};
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
    return m;
}

} // namespace

TEST(ShadedMeshArrays, ClosedSurfacesFaceOutwardOrInwardAndEverythingElseNeither)
{
    // Eight points: the tetrahedron, and a copy of it moved away by 5 in x.
    std::vector<CVertex> points(kTetra, kTetra + 4);
    for (const CVertex& p : kTetra)
        points.emplace_back(p.x + 5, p.y, p.z);
    std::vector<uint32_t> open(kTetraFaces.begin(), kTetraFaces.end() - 3);
    std::vector<uint32_t> oneFlipped = kTetraFaces;
    std::swap(oneFlipped[1], oneFlipped[2]);
    std::vector<uint32_t> withDegenerate = Joined(kTetraFaces, {1, 1, 2});
    // The last face on its own copies of the points (at the same places).
    std::vector<uint32_t> unwelded = kTetraFaces;
    for (size_t k = 9; k < 12; ++k)
        unwelded[k] += 4;
    std::vector<CVertex> doubled = points;
    for (int i = 0; i < 4; ++i)
        doubled[size_t(4 + i)] = kTetra[i];
    struct SCase {
        const char* name;
        std::vector<uint32_t> corners;
        const std::vector<CVertex>* points;
        int facing;
    } cases[] = {
        {"closed tetrahedron", kTetraFaces, &points, FACING_OUTWARD},
        {"turned inside out", Flipped(kTetraFaces), &points, FACING_INWARD},
        {"one face missing", open, &points, FACING_MIXED},
        {"one face turned", oneFlipped, &points, FACING_MIXED},
        {"a face drawn twice", Joined(kTetraFaces, {0, 2, 1}), &points, FACING_MIXED},
        {"a degenerate triangle besides", withDegenerate, &points, FACING_OUTWARD},
        {"two bodies outward", Joined(kTetraFaces, Shifted(kTetraFaces, 4)), &points, FACING_OUTWARD},
        {"two bodies inward", Joined(Flipped(kTetraFaces), Flipped(Shifted(kTetraFaces, 4))), &points, FACING_INWARD},
        {"one body each way", Joined(kTetraFaces, Flipped(Shifted(kTetraFaces, 4))), &points, FACING_MIXED},
        {"a flat double-sided sheet", {0, 1, 2, 0, 2, 1}, &points, FACING_MIXED},
        {"points repeated under other indices", unwelded, &doubled, FACING_MIXED},
        {"an index out of range", Joined(kTetraFaces, {0, 1, 99}), &points, FACING_MIXED},
        {"no triangles", {}, &points, FACING_MIXED},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClosedSurfaceFacing(c.corners, c.points->data(), c.points->size()), c.facing);
    }
}

TEST(ShadedMeshArrays, ManyBodiesWhoseFacesLieFarApartFaceAsEachOfThemDoes)
{
    // Tetrahedra in a grid, their faces dealt out over the whole array
    // (face f of body b at f * bodies + b), so that every body is joined
    // up from triangles far apart in the array.
    constexpr uint32_t kSide = 28;
    constexpr uint32_t kBodies = kSide * kSide * kSide;
    std::vector<CVertex> points;
    points.reserve(4 * kBodies);
    for (uint32_t b = 0; b < kBodies; ++b)
        for (const CVertex& p : kTetra)
            points.emplace_back(p.x + 2.0 * (b % kSide), p.y + 2.0 * (b / kSide % kSide),
                                p.z + 2.0 * (b / kSide / kSide));
    // The corners with the bodies of `flipped` turned inside out and the
    // last face of the bodies of `missing` left out.
    auto deal = [](const std::vector<uint32_t>& flipped, const std::vector<uint32_t>& missing) {
        std::vector<bool> isFlipped(kBodies), isMissing(kBodies);
        for (uint32_t b : flipped)
            isFlipped[b] = true;
        for (uint32_t b : missing)
            isMissing[b] = true;
        std::vector<uint32_t> corners;
        for (size_t f = 0; f < 4; ++f)
            for (uint32_t b = 0; b < kBodies; ++b) {
                if (f == 3 && isMissing[b])
                    continue;
                std::array<uint32_t, 3> face{kTetraFaces[3 * f], kTetraFaces[3 * f + 1], kTetraFaces[3 * f + 2]};
                if (isFlipped[b])
                    std::swap(face[1], face[2]);
                for (uint32_t c : face)
                    corners.push_back(c + 4 * b);
            }
        return corners;
    };
    std::vector<uint32_t> all(kBodies);
    std::iota(all.begin(), all.end(), 0u);
    struct SCase {
        const char* name;
        std::vector<uint32_t> corners;
        int facing;
    } cases[] = {
        {"every body outward", deal({}, {}), FACING_OUTWARD},
        {"every body inward", deal(all, {}), FACING_INWARD},
        {"one body in the middle inward", deal({kBodies / 2}, {}), FACING_MIXED},
        {"the last body inward", deal({kBodies - 1}, {}), FACING_MIXED},
        {"one body open", deal({}, {kBodies / 3}), FACING_MIXED},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClosedSurfaceFacing(c.corners, points.data(), points.size()), c.facing);
    }
}

namespace {

// The tetrahedron stretched and moved (box -1..1, 0..3, 4..5), one normal a face.
std::unique_ptr<CTrirep> MakeClosedTetrahedron()
{
    CTriParams params;
    auto mesh = std::make_unique<CTrirep>(params, 4, 0, 4, 4);
    for (int i = 0; i < 4; ++i)
        mesh->SetVertex(i, CVertex(kTetra[i].x * 2 - 1, kTetra[i].y * 3, kTetra[i].z + 4));
    for (int t = 0; t < 4; ++t) {
        mesh->m_pNormals->SetAt(t, CVektor(0, 0, 1));
        auto* tri = new CTripel;
        for (int k = 0; k < 3; ++k) {
            tri->m_VertexCorners[k] = int(kTetraFaces[size_t(3 * t + k)]);
            tri->m_NormalCorners[k] = t;
        }
        tri->m_Active = 1;
        mesh->PutTriangle(int(t), std::unique_ptr<CTripel>(tri));
    }
    mesh->SetTriangleOwner();
    return mesh;
}

} // namespace

TEST(ShadedMeshArrays, ArraysOfAClosedMeshCarryItsFacingAndBox)
{
    const auto mesh = MakeClosedTetrahedron();
    SShadedMeshArrays arrays = BuildShadedMeshArrays(*mesh);
    EXPECT_EQ(arrays.facing, FACING_OUTWARD);
    const float box[6] = {-1, 0, 4, 1, 3, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(arrays.box[i], box[i]) << i;
    // An inactive face opens it.
    mesh->GetTriangles()->GetAt(2)->m_Active = 0;
    EXPECT_EQ(BuildShadedMeshArrays(*mesh).facing, FACING_MIXED);
}

TEST(ShadedMeshArrays, HiddenFacesAreCulledOnlyWhileTheNearPlaneIsClearOfTheBox)
{
    const float box[6] = {-1, -1, -1, 1, 1, 1};
    const std::array<double, 16> ortho = Ortho(-2, 2, -2, 2, -5, 5);
    std::array<double, 16> mirrored = ortho;
    mirrored[0] = -mirrored[0];
    // The near plane at z = 0.5 in eye coordinates: through the box.
    const std::array<double, 16> cut = Ortho(-2, 2, -2, 2, -0.5, 5);
    // The eye 10 before the box's centre; then 0.5 before it (inside).
    std::array<double, 16> far = Frustum(-1, 1, -1, 1, 1, 100);
    far[14] += -10 * far[10];
    far[15] += -10 * far[11];
    std::array<double, 16> near = Frustum(-1, 1, -1, 1, 0.1, 100);
    near[14] += -0.5 * near[10];
    near[15] += -0.5 * near[11];
    struct SCase {
        const char* name;
        int facing;
        std::array<double, 16> clip;
        unsigned cull;
    } cases[] = {
        {"parallel, outward", FACING_OUTWARD, ortho, GL_BACK},
        {"parallel, inward", FACING_INWARD, ortho, GL_FRONT},
        {"parallel, open", FACING_MIXED, ortho, 0},
        {"mirrored, outward", FACING_OUTWARD, mirrored, GL_FRONT},
        {"mirrored, inward", FACING_INWARD, mirrored, GL_BACK},
        {"near plane through the box", FACING_OUTWARD, cut, 0},
        {"central, eye outside", FACING_OUTWARD, far, GL_BACK},
        {"central, eye inside the box", FACING_OUTWARD, near, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CullableFaces(c.facing, box, c.clip.data()), c.cull);
    }
}

// The groups of faces left out of a culled parallel draw: never a face that
// the renderer would draw (one whose window area is not turned to the
// culled side), at least one of those it culls; everything under a central
// projection or without culling.
TEST(ShadedMeshArrays, VisibleRunsLeaveOutOnlyFacesThatAreCulled)
{
    const auto mesh = MakeClosedTetrahedron();
    const SShadedMeshArrays arrays = BuildShadedMeshArrays(*mesh);
    ASSERT_EQ(arrays.facing, FACING_OUTWARD);
    ASSERT_FALSE(arrays.clusters.empty());

    const std::array<double, 16> ortho = Ortho(-8, 8, -8, 8, -20, 20);
    std::array<double, 16> mirrored = ortho;
    mirrored[0] = -mirrored[0];
    std::array<double, 16> central = Frustum(-1, 1, -1, 1, 1, 100);
    central[14] += -20 * central[10];
    central[15] += -20 * central[11];
    struct SCase {
        const char* name;
        std::array<double, 16> clip;
        unsigned hidden;
        bool leavesOut;
    } cases[] = {
        {"parallel, back faces culled", ortho, GL_BACK, true},
        {"parallel, front faces culled", ortho, GL_FRONT, true},
        {"mirrored, front faces culled", mirrored, GL_FRONT, true},
        {"central projection", central, GL_BACK, false},
        {"no culling", ortho, 0, false},
    };
    const size_t total = arrays.indices.size();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto runs = VisibleIndexRuns(arrays.clusters, total, c.hidden, c.clip.data());
        std::vector<bool> sent(total / 3, false);
        for (const auto& [first, n] : runs)
            for (uint32_t i = first; i < first + n; i += 3)
                sent[i / 3] = true;
        int left = 0;
        for (size_t t = 0; t < total / 3; ++t) {
            // The triangle's area in window coordinates (w is 1).
            double xy[3][2];
            for (int k = 0; k < 3; ++k) {
                const std::array<float, 6> p = Corner(arrays, t, k);
                for (int r = 0; r < 2; ++r)
                    xy[k][r] = c.clip[size_t(r)] * p[0] + c.clip[size_t(4 + r)] * p[1] + c.clip[size_t(8 + r)] * p[2];
            }
            const double area = (xy[1][0] - xy[0][0]) * (xy[2][1] - xy[0][1]) - (xy[1][1] - xy[0][1]) * (xy[2][0] - xy[0][0]);
            const bool culled = (c.hidden == GL_BACK && area < 0) || (c.hidden == GL_FRONT && area > 0);
            if (!sent[t]) {
                ++left;
                EXPECT_TRUE(culled) << "triangle " << t << " left out";
            }
        }
        if (c.leavesOut)
            EXPECT_GT(left, 0);
        else
            EXPECT_EQ(left, 0);
        // Each run is one whole cluster: the renderer's vertex cache starts
        // afresh where the arrays were built for it to start.
        for (const auto& [first, n] : runs)
            EXPECT_TRUE(std::any_of(arrays.clusters.begin(), arrays.clusters.end(),
                                    [&](const SFacingCluster& k) { return k.firstIndex == first && k.indexCount == n; }))
                << "run at " << first;
    }
}

namespace {

// A closed torus of facets (each triangle one normal, as STL files give
// them), with its triangles and points numbered in the given orders.
std::unique_ptr<CTrirep> MakeFacetTorus(int rings, int segments, const std::vector<int>& triangleOrder,
                                        const std::vector<int>& pointNumber)
{
    constexpr double kMajor = 100.0, kMinor = 30.0, kTwoPi = 6.28318530717958647692;
    const int points = rings * segments, triangles = 2 * points;
    CTriParams params;
    auto mesh = std::make_unique<CTrirep>(params, triangles, 0, points, triangles);
    auto point = [&](int i, int j) { return (i % rings) * segments + (j % segments); };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double u = kTwoPi * i / rings, v = kTwoPi * j / segments;
            mesh->SetVertex(pointNumber[size_t(point(i, j))],
                                     CVertex((kMajor + kMinor * std::cos(v)) * std::cos(u),
                                             (kMajor + kMinor * std::cos(v)) * std::sin(u), kMinor * std::sin(v)));
        }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const int quad[2][3] = {{point(i, j), point(i + 1, j), point(i + 1, j + 1)},
                                    {point(i, j), point(i + 1, j + 1), point(i, j + 1)}};
            for (int h = 0; h < 2; ++h) {
                const int t = triangleOrder[size_t(2 * point(i, j) + h)];
                auto* tri = new CTripel;
                for (int k = 0; k < 3; ++k) {
                    tri->m_VertexCorners[k] = pointNumber[size_t(quad[h][k])];
                    tri->m_NormalCorners[k] = t;
                }
                tri->m_Active = 1;
                mesh->PutTriangle(int(t), std::unique_ptr<CTripel>(tri));
            }
        }
    mesh->SetTriangleOwner();
    // Each facet's normal from its corners.
    for (int t = 0; t < triangles; ++t) {
        const CTripel* tri = mesh->GetTriangles()->GetAt(t);
        const CVertex a = mesh->GetVertices()->GetAt(tri->m_VertexCorners[0]);
        const CVertex b = mesh->GetVertices()->GetAt(tri->m_VertexCorners[1]);
        const CVertex c = mesh->GetVertices()->GetAt(tri->m_VertexCorners[2]);
        const double e[2][3] = {{b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z}};
        CVektor n(e[0][1] * e[1][2] - e[0][2] * e[1][1], e[0][2] * e[1][0] - e[0][0] * e[1][2],
                  e[0][0] * e[1][1] - e[0][1] * e[1][0]);
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        mesh->m_pNormals->SetAt(t, CVektor(n.x / length, n.y / length, n.z / length));
    }
    return mesh;
}

std::vector<int> InGivenOrder(int count)
{
    std::vector<int> order(size_t(count), 0);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

std::vector<int> InRandomOrder(int count, unsigned seed)
{
    std::vector<int> order = InGivenOrder(count);
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    return order;
}

} // namespace

// A large mesh is drawn from the same arrays whatever order its triangles
// and points come in: the first frame costs the same for a mesh in a
// generator's order and for the same mesh shuffled.
TEST(ShadedMeshArrays, LargeMeshGivesTheSameArraysInAnyOrder)
{
    constexpr int kRings = 160, kSegments = 80; // 25600 triangles
    constexpr int kPoints = kRings * kSegments, kTriangles = 2 * kPoints;
    const auto ordered = MakeFacetTorus(kRings, kSegments, InGivenOrder(kTriangles), InGivenOrder(kPoints));
    const SShadedMeshArrays expected = BuildShadedMeshArrays(*ordered);
    ASSERT_EQ(expected.TriangleCount(), size_t(kTriangles));
    ASSERT_EQ(expected.facing, FACING_OUTWARD);
    ASSERT_TRUE(expected.flat);
    struct Case {
        const char* name;
        std::vector<int> triangles, points;
    };
    const Case cases[] = {
        {"triangles shuffled", InRandomOrder(kTriangles, 1), InGivenOrder(kPoints)},
        {"points renumbered", InGivenOrder(kTriangles), InRandomOrder(kPoints, 2)},
        {"both", InRandomOrder(kTriangles, 3), InRandomOrder(kPoints, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SShadedMeshArrays a = BuildShadedMeshArrays(*MakeFacetTorus(kRings, kSegments, c.triangles, c.points));
        EXPECT_TRUE(a.vertices == expected.vertices);
        EXPECT_TRUE(a.indices == expected.indices);
        EXPECT_EQ(a.facing, expected.facing);
        ASSERT_EQ(a.clusters.size(), expected.clusters.size());
        for (size_t i = 0; i < a.clusters.size(); ++i) {
            EXPECT_EQ(a.clusters[i].firstIndex, expected.clusters[i].firstIndex);
            EXPECT_EQ(a.clusters[i].indexCount, expected.clusters[i].indexCount);
        }
    }
}

// A large mesh's facing is worked out on the mesh's own numbering of its
// points, beside the ordering of its triangles: it is the same as the
// small meshes', outward, inward (every triangle turned), or neither (one
// triangle turned, or one left out).
TEST(ShadedMeshArrays, LargeMeshFacesOutwardInwardOrNeither)
{
    constexpr int kRings = 160, kSegments = 80; // 25600 triangles
    constexpr int kPoints = kRings * kSegments, kTriangles = 2 * kPoints;
    auto turn = [](CTripel* tri) {
        std::swap(tri->m_VertexCorners[1], tri->m_VertexCorners[2]);
        std::swap(tri->m_NormalCorners[1], tri->m_NormalCorners[2]);
    };
    struct Case {
        const char* name;
        int turnedEvery; // 0 none
        int leftOut;     // -1 none
        int facing;
    };
    const Case cases[] = {
        {"as made", 0, -1, FACING_OUTWARD},
        {"every triangle turned", 1, -1, FACING_INWARD},
        {"one triangle turned", kTriangles, -1, FACING_MIXED},
        {"one triangle left out", 0, kTriangles / 2, FACING_MIXED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh =
            MakeFacetTorus(kRings, kSegments, InRandomOrder(kTriangles, 5), InRandomOrder(kPoints, 6));
        for (int t = 0; c.turnedEvery > 0 && t < kTriangles; t += c.turnedEvery)
            turn(mesh->GetTriangle(t));
        if (c.leftOut >= 0)
            mesh->GetTriangle(c.leftOut)->m_Active = 0;
        EXPECT_EQ(BuildShadedMeshArrays(*mesh).facing, c.facing);
    }
}

// A large closed mesh of facets, in any order: every facet is drawn once, in
// its own sense (its corners at most cycled), with its normal on its last
// corner; and it needs few vertices more than it has facets, since each
// facet's normal rides on a vertex of its own while its other corners reuse
// the vertices of the facets drawn just before.
TEST(ShadedMeshArrays, LargeFacetMeshDrawsEveryFacetOnceInItsSenseOnFewVertices)
{
    constexpr int kRings = 160, kSegments = 80; // 25600 triangles
    constexpr int kPoints = kRings * kSegments, kTriangles = 2 * kPoints;
    // Vertices per facet at most (a vertex for each corner: 3).
    constexpr double kMostVerticesPerFacet = 1.15;
    // A facet as drawn: its three positions, cycled so that the least comes
    // first (a cycle keeps the sense, a swap would not), then its normal.
    using SFacet = std::array<float, 12>;
    auto facet = [](std::array<std::array<float, 3>, 3> p, std::array<float, 3> normal) {
        std::rotate(p.begin(), std::min_element(p.begin(), p.end()), p.end());
        SFacet f{};
        for (size_t k = 0; k < 3; ++k)
            std::copy(p[k].begin(), p[k].end(), f.begin() + std::ptrdiff_t(3 * k));
        std::copy(normal.begin(), normal.end(), f.begin() + 9);
        return f;
    };
    struct Case {
        const char* name;
        std::vector<int> triangles, points;
        int holes; // triangles made inactive: an open mesh
        // When above 0, only every this many triangles (in the mesh's order)
        // keeps its normals; the others have none, and are drawn with the
        // normal in force before them (+Z before the first).
        int normalEvery;
    };
    const Case cases[] = {
        {"generator's order", InGivenOrder(kTriangles), InGivenOrder(kPoints), 0, 0},
        {"triangles shuffled", InRandomOrder(kTriangles, 5), InGivenOrder(kPoints), 0, 0},
        {"both shuffled", InRandomOrder(kTriangles, 6), InRandomOrder(kPoints, 7), 0, 0},
        {"open, shuffled", InRandomOrder(kTriangles, 8), InRandomOrder(kPoints, 9), 5, 0},
        // Runs without normals longer than the slices a large mesh is
        // collected in, the first from the mesh's start.
        {"normals carried over", InRandomOrder(kTriangles, 10), InRandomOrder(kPoints, 11), 0, 9001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = MakeFacetTorus(kRings, kSegments, c.triangles, c.points);
        for (int t = 0; t < c.holes; ++t)
            mesh->GetTriangle(t * 1000)->m_Active = 0;
        if (c.normalEvery > 0)
            for (int t = 0; t < kTriangles; ++t)
                if ((t + 1) % c.normalEvery != 0)
                    std::fill(std::begin(mesh->GetTriangle(t)->m_NormalCorners),
                              std::end(mesh->GetTriangle(t)->m_NormalCorners), -1);
        std::vector<SFacet> expected;
        CVektor inForce(0.0, 0.0, 1.0);
        for (int t = 0; t < kTriangles; ++t) {
            const CTripel* tri = mesh->GetTriangles()->GetAt(t);
            if (!tri->m_Active)
                continue;
            if (tri->m_NormalCorners[0] >= 0)
                inForce = mesh->m_pNormals->GetAt(tri->m_NormalCorners[0]);
            std::array<std::array<float, 3>, 3> p;
            for (size_t k = 0; k < 3; ++k) {
                const CVertex v = mesh->GetVertices()->GetAt(tri->m_VertexCorners[k]);
                p[k] = {float(v.x), float(v.y), float(v.z)};
            }
            expected.push_back(facet(p, {float(inForce.x), float(inForce.y), float(inForce.z)}));
        }
        const SShadedMeshArrays arrays = BuildShadedMeshArrays(*mesh);
        ASSERT_TRUE(arrays.flat);
        EXPECT_EQ(arrays.facing, c.holes ? FACING_MIXED : FACING_OUTWARD);
        // Only a closed mesh is grouped by the direction its faces turn to.
        EXPECT_EQ(arrays.clusters.empty(), c.holes != 0);
        std::vector<SFacet> drawn;
        for (size_t t = 0; t < arrays.TriangleCount(); ++t) {
            std::array<std::array<float, 3>, 3> p;
            for (int k = 0; k < 3; ++k) {
                const std::array<float, 6> corner = Corner(arrays, t, k);
                p[size_t(k)] = {corner[0], corner[1], corner[2]};
            }
            const std::array<float, 6> last = Corner(arrays, t, 2);
            drawn.push_back(facet(p, {last[3], last[4], last[5]}));
        }
        std::sort(expected.begin(), expected.end());
        std::sort(drawn.begin(), drawn.end());
        EXPECT_TRUE(drawn == expected);
        EXPECT_LE(double(arrays.VertexCount()), kMostVerticesPerFacet * kTriangles);
    }
}
