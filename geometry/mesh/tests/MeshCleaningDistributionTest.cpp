// The STL-file cleaning sequence on point sets that defeat a plain grid: a
// vertex shared by a hundred thousand facets, a far outlier that stretches
// the box, thousands of equal facets, the room a reader left unused, and a
// cluster of nearly equal points. Each case must give the result that the
// cleaning's rules give (checked against a plain computation of it) and stay
// quick.
#include "CTrirep.h"
#include "CoincidentPoints.h"
#include "MeshTestSupport.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

using namespace mesh_test;

namespace {

// A closed cone: an apex shared by n facets around it, and a fan of n
// facets from the centre of the base.
std::vector<Facet> ClosedCone(int n)
{
    std::vector<Facet> facets;
    const CVertex apex(0, 0, 2), centre(0, 0, 0);
    auto rim = [n](int k) {
        const double a = TWO_PI * (k % n) / n;
        return CVertex(std::cos(a), std::sin(a), 0);
    };
    for (int k = 0; k < n; ++k) {
        facets.push_back({apex, rim(k), rim(k + 1), CVektor()});
        facets.push_back({centre, rim(k + 1), rim(k), CVektor()});
    }
    return facets;
}

// A non-manifold book: n triangles on the one edge from (0, 0, 0) to
// (0, 0, 1), their third corners on a circle around it.
std::vector<Facet> Book(int n)
{
    std::vector<Facet> facets;
    for (int k = 0; k < n; ++k) {
        const double a = TWO_PI * k / n;
        facets.push_back({{0, 0, 0}, {0, 0, 1}, {std::cos(a), std::sin(a), 0.5}, CVektor()});
    }
    return facets;
}

// A closed sphere of rings x segments quads (pole fans at both ends).
std::vector<Facet> Sphere(int rings, int segments)
{
    auto point = [&](int r, int s) {
        if (r == 0)
            return CVertex(0, 0, 1);
        if (r == rings)
            return CVertex(0, 0, -1);
        const double t = PI * r / rings, p = TWO_PI * (s % segments) / segments;
        return CVertex(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t));
    };
    std::vector<Facet> facets;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            if (r > 0)
                facets.push_back({point(r, s), point(r + 1, s + 1), point(r, s + 1), CVektor()});
            if (r < rings - 1)
                facets.push_back({point(r, s), point(r + 1, s), point(r + 1, s + 1), CVektor()});
        }
    }
    return facets;
}

using Key = std::tuple<double, double, double>;

Key KeyOf(const CVertex& p)
{
    return {p.x, p.y, p.z};
}

// The merge of corners that are exactly equal where equal means within the
// tolerance (no two distinct points of the facets lie closer): the distinct
// points in the order they first appear.
std::vector<CVertex> DistinctCorners(const std::vector<Facet>& facets)
{
    std::map<Key, int> seen;
    std::vector<CVertex> points;
    for (const Facet& f : facets)
        for (const CVertex* p : {&f.a, &f.b, &f.c})
            if (seen.emplace(KeyOf(*p), int(points.size())).second)
                points.push_back(*p);
    return points;
}

double Seconds(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A generous bound: the linear passes take a fraction of a second even
// under the sanitizers; a pass that compares every pair of the 10^5
// points of one vertex or one cell takes minutes.
constexpr double kQuickSeconds = 20.0;

} // namespace

TEST(MeshCleaningDistributionTest, HardPointSetsGiveThePlainResultQuickly)
{
    // 10,000 copies of one facet beside a cube: one copy stays.
    std::vector<Facet> repeated = CubeFacets();
    for (int k = 0; k < 10000; ++k)
        repeated.push_back({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}, CVektor()});
    // A sphere with one facet 3e38 away (a coordinate a float can hold).
    std::vector<Facet> outlier = Sphere(150, 300);
    outlier.push_back({{3e38, 0, 0}, {3e38, 1, 0}, {3e38, 0, 1}, CVektor()});
    // A sphere with five facets whose corners lie at random within 1e30 of
    // the origin on every axis: the box of the points reaches far out on
    // all three (a grid over the whole box puts the sphere in one cell).
    std::vector<Facet> farFacets = Sphere(150, 300);
    uint64_t state = 94;
    const auto far = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (double(state >> 11) / double(uint64_t(1) << 53) * 2.0 - 1.0) * 1e30;
    };
    for (int k = 0; k < 5; ++k)
        farFacets.push_back({{far(), far(), far()}, {far(), far(), far()}, {far(), far(), far()}, CVektor()});
    const struct {
        const char* name;
        std::vector<Facet> facets;
        int triangles; // after cleaning
        int openEdges;
    } cases[] = {
        {"closed cone, apex valence 100000", ClosedCone(100000), 200000, 0},
        {"sphere and a far outlier", outlier, int(outlier.size()), 3},
        {"sphere and five facets far away on every axis", farFacets, int(farFacets.size()), 15},
        {"10000 equal facets", repeated, 13, 3},
        {"book of 100001 pages on one edge", Book(100001), 100001, 2 * 100001 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTrirep mesh = Soup(c.facets);
        EXPECT_LT(Seconds([&] { mesh.CleanReadStlFile(); }), kQuickSeconds);
        const std::vector<CVertex> distinct = DistinctCorners(c.facets);
        ASSERT_EQ(mesh.GetVertices()->GetSize(), INT_PTR(distinct.size()));
        for (size_t k = 0; k < distinct.size(); ++k) {
            const CVertex& got = mesh.GetVertices()->GetAt(INT_PTR(k));
            ASSERT_EQ(KeyOf(got), KeyOf(distinct[k])) << "vertex " << k;
        }
        ASSERT_EQ(mesh.GetTriangleCount(), c.triangles);
        EXPECT_EQ(mesh.CountOpenEdges(), c.openEdges);
        // The facets that stay are the first copies, in order, on the
        // points they were read with.
        std::map<std::tuple<Key, Key, Key>, bool> kept;
        int t = 0;
        for (const Facet& f : c.facets) {
            if (!kept.emplace(std::make_tuple(KeyOf(f.a), KeyOf(f.b), KeyOf(f.c)), true).second)
                continue;
            ASSERT_LT(t, mesh.GetTriangleCount());
            const CTripel& tri = Tri(mesh, t++);
            EXPECT_EQ(KeyOf(mesh.GetVertices()->GetAt(tri.m_VertexCorners[0])), KeyOf(f.a));
            EXPECT_EQ(KeyOf(mesh.GetVertices()->GetAt(tri.m_VertexCorners[1])), KeyOf(f.b));
            EXPECT_EQ(KeyOf(mesh.GetVertices()->GetAt(tri.m_VertexCorners[2])), KeyOf(f.c));
        }
        EXPECT_EQ(t, mesh.GetTriangleCount());
    }
}

// On an edge that many triangles share, the neighbour links pair them from
// both ends of the list: the first with the last, the second with the one
// before the last, and so on; the middle one of an odd count stays open.
TEST(MeshCleaningDistributionTest, BookPagesPairFromBothEnds)
{
    for (int pages : {1, 2, 3, 6, 7}) {
        SCOPED_TRACE(pages);
        CTrirep mesh = Soup(Book(pages));
        mesh.CleanReadStlFile();
        ASSERT_EQ(mesh.GetTriangleCount(), pages);
        for (int i = 0; i < pages; ++i) {
            const CTripel& t = Tri(mesh, i);
            const int spine = std::find_if(t.m_VertexCorners, t.m_VertexCorners + 3, [&](int v) {
                                  return mesh.GetVertices()->GetAt(v).z == 0.5;
                              }) - t.m_VertexCorners; // the edge opposite the free corner
            const int partner = pages - 1 - i;
            EXPECT_EQ(t.m_Neighbours[spine], partner == i ? -1 : partner) << "page " << i;
            EXPECT_EQ(t.m_Neighbours[(spine + 1) % 3], -1);
            EXPECT_EQ(t.m_Neighbours[(spine + 2) % 3], -1);
        }
    }
}

// A reader that stops early leaves the room it made for the facets it did
// not read; the sequence cuts it, so that the unread corners neither merge
// with each other nor stay as a point at the origin.
TEST(MeshCleaningDistributionTest, RoomLeftByAReaderIsCut)
{
    constexpr int kRoom = 60000;
    const std::vector<Facet> read = CubeFacets();
    CTrirep mesh(CTriParams(), kRoom, 0, 3 * kRoom, kRoom);
    for (size_t i = 0; i < read.size(); ++i) {
        const CVertex corners[3] = {read[i].a + CVektor(1, 1, 1), read[i].b + CVektor(1, 1, 1),
                                    read[i].c + CVektor(1, 1, 1)};
        mesh.AddFacet(int(i), corners, read[i].normal);
    }
    mesh.SetTriangleCount(INT_PTR(read.size()));
    EXPECT_LT(Seconds([&] { mesh.CleanReadStlFile(); }), kQuickSeconds);
    EXPECT_EQ(mesh.GetVertices()->GetSize(), 8);
    EXPECT_EQ(mesh.m_pNormals->GetSize(), 6);
    EXPECT_EQ(mesh.GetTriangleCount(), 12);
    EXPECT_EQ(mesh.CountOpenEdges(), 0);
    for (INT_PTR k = 0; k < mesh.GetVertices()->GetSize(); ++k)
        EXPECT_NE(KeyOf(mesh.GetVertices()->GetAt(k)), KeyOf(ORIGIN));
}

// Nearly equal points in one crowded cell (far points, too many to be left
// apart from the bulk, stretch the box so that all others share a cell):
// every merged point's representative is a
// kept point within the tolerance, and every kept point is at least the
// tolerance away from the kept points before it in index order (points of
// one cell are matched in index order).
TEST(MeshCleaningDistributionTest, CrowdedCellKeepsTheMergeRule)
{
    constexpr int kPoints = 3000;
    const double tol = MESH_VERTEX_MERGE_TOL;
    std::vector<Facet> facets;
    // Facets along a line, corners 0.4 tolerances apart: chains that must
    // be cut into kept points at least a tolerance apart.
    for (int k = 0; k + 2 < kPoints; k += 3) {
        auto at = [tol](int i) { return CVertex(0.4 * tol * i, 0.1 * tol * (i % 7), 0); };
        facets.push_back({at(k), at(k + 1), at(k + 2), CVektor(0, 0, 1)});
    }
    // Far facets on both sides, with a corner in every twentieth point.
    for (int k = 0; k < kPoints / 60; ++k) {
        const double x = (k % 2 == 0 ? 1e30 : -1e30) * (1 + k);
        facets.push_back({{x, 0, 0}, {x, 1, 0}, {x, 0, 1}, CVektor()});
    }
    CTrirep mesh = Soup(facets);
    const std::vector<CVertex> before(mesh.GetVertices()->GetData(),
                                      mesh.GetVertices()->GetData() + mesh.GetVertices()->GetSize());
    mesh.MergeCoincidentVertices();
    const CVertexArray& kept = *mesh.GetVertices();
    ASSERT_LT(kept.GetSize(), INT_PTR(before.size()));
    for (INT_PTR k = 0; k < kept.GetSize(); ++k)
        for (INT_PTR m = 0; m < k; ++m)
            ASSERT_GE(PointDistance(kept[k], kept[m]), tol) << k << " " << m;
    for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
        const CTripel& t = Tri(mesh, i);
        for (int c = 0; c < 3; ++c) {
            const CVertex& given = before[size_t(3 * i + c)];
            ASSERT_LT(PointDistance(kept[t.m_VertexCorners[c]], given), tol) << "triangle " << i << " corner " << c;
        }
    }
}

// A few points far from all others leave the bulk of the points to cells of
// their own: clusters of nearly equal points, packed so densely that many
// lie across a cell wall, each become one kept point, in the bulk, in the
// cells beyond it and far away; so do the copies that the reader shares
// (the merge over shared vertices and the one over a vertex per corner).
TEST(MeshCleaningDistributionTest, FarPointsLeaveTheBulkItsOwnCells)
{
    const double tol = MESH_VERTEX_MERGE_TOL;
    std::vector<CVertex> points;
    std::vector<int> cluster; // of each point
    uint64_t state = 7;
    const auto jitter = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(uint64_t(1) << 53) - 0.5;
    };
    const auto addCluster = [&](const CVertex& at) {
        // Two points 0.9 tolerances apart in a random direction.
        CVektor d(jitter(), jitter(), jitter());
        d = d * (0.9 * tol / std::max(VectorLength(d), 1e-9));
        const int id = cluster.empty() ? 0 : cluster.back() + 1;
        for (const CVertex& p : {at, at + d}) {
            points.push_back(p);
            cluster.push_back(id);
        }
    };
    // The bulk: 20^3 clusters 10 tolerances apart, jittered.
    constexpr int kSide = 20;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            for (int k = 0; k < kSide; ++k)
                addCluster(CVertex((10 * i + 4 * jitter()) * tol, (10 * j + 4 * jitter()) * tol,
                                   (10 * k + 4 * jitter()) * tol));
    // Beyond it on every side and far away, up to the largest floats.
    for (const double reach : {1e-3, 1.0, 1e6, 3e38})
        for (int a = 0; a < 3; ++a)
            for (const double sign : {-1.0, 1.0}) {
                CVertex p(0, 0, 0);
                (a == 0 ? p.x : a == 1 ? p.y : p.z) = sign * reach;
                addCluster(p);
            }
    addCluster(CVertex(1e6, -1e6, 1e6));
    const int clusters = cluster.back() + 1;

    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared vertices" : "a vertex per corner");
        // Facets on the points and again on them in reverse order: with
        // shared vertices every point is a vertex of two facets.
        std::vector<int> corners(points.size());
        CTrirep mesh;
        std::vector<CVertex> vertexPoints; // of each vertex
        if (shared) {
            CExactPointTable table(mesh.ReaderVertices(), int(points.size()));
            for (size_t k = 0; k < points.size(); ++k)
                corners[k] = table.Add(points[k]);
        }
        std::vector<int> order(corners.size() * 2);
        for (size_t k = 0; k < corners.size(); ++k) {
            order[k] = int(k);
            order[order.size() - 1 - k] = int(k);
        }
        const int facets = int(order.size() / 3);
        for (int f = 0; f < facets; ++f) {
            if (shared) {
                const int v[3] = {corners[size_t(order[3 * f])], corners[size_t(order[3 * f + 1])],
                                  corners[size_t(order[3 * f + 2])]};
                mesh.AddFacetOnVertices(f, v, CVektor(0, 0, 1));
            } else {
                const CVertex c[3] = {points[size_t(order[3 * f])], points[size_t(order[3 * f + 1])],
                                      points[size_t(order[3 * f + 2])]};
                mesh.AddFacet(f, c, CVektor(0, 0, 1));
            }
        }
        mesh.SetTriangleOwner();
        mesh.MergeReadVertices();
        ASSERT_EQ(mesh.GetVertices()->GetSize(), clusters);
        // Every corner stands on a kept point within the tolerance, the
        // same point for every corner of a cluster.
        std::vector<int> keptOf(size_t(clusters), -1);
        for (int f = 0; f < facets; ++f) {
            const CTripel& t = Tri(mesh, f);
            for (int c = 0; c < 3; ++c) {
                const size_t k = size_t(order[size_t(3 * f + c)]);
                const int v = t.m_VertexCorners[c];
                ASSERT_LT(PointDistance(mesh.GetVertices()->GetAt(v), points[k]), tol) << "point " << k;
                int& kept = keptOf[size_t(cluster[k])];
                ASSERT_TRUE(kept < 0 || kept == v) << "point " << k;
                kept = v;
            }
        }
    }
}
