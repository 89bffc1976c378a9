// The tree searches of point matching give exactly the answers of the key
// walks they replace (PointSearchReference.h), ties included, on random sets
// with fixed seeds: points in a volume, on a lattice (many equal distances
// and keys), on a sphere about (1, 1, 1) (all merge keys nearly equal),
// exact duplicates and degenerate spreads.
#include "geometry/algorithms/CPointTree.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/PointMatching.h"
#include "geometry/tests/PointSearchReference.h"

#include "platform/CArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

CVertexArray FromVector(const std::vector<CVertex>& v)
{
    CVertexArray a;
    a.SetSize(INT_PTR(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
        a[INT_PTR(i)] = v[i];
    return a;
}

std::vector<CVertex> Cube(int n, double size, std::mt19937& rng)
{
    std::uniform_real_distribution<double> c(-size, size);
    std::vector<CVertex> v;
    for (int i = 0; i < n; ++i)
        v.emplace_back(c(rng), c(rng), c(rng));
    return v;
}

// k^3 integer points (shifted by offset), shuffled.
std::vector<CVertex> Lattice(int k, double offset, std::mt19937& rng)
{
    std::vector<CVertex> v;
    for (int x = 0; x < k; ++x)
        for (int y = 0; y < k; ++y)
            for (int z = 0; z < k; ++z)
                v.emplace_back(x + offset, y + offset, z + offset);
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

// Points on the sphere of the radius about (1, 1, 1): their merge keys (the
// distance from (1, 1, 1)) are equal up to rounding.
std::vector<CVertex> Sphere(int n, double radius, std::mt19937& rng)
{
    std::normal_distribution<double> g;
    std::vector<CVertex> v;
    for (int i = 0; i < n; ++i) {
        const CVektor d = Normalize(CVektor(g(rng), g(rng), g(rng)));
        v.push_back(CVertex(1, 1, 1) + radius * d);
    }
    return v;
}

// Every point copies times, each copy moved by up to jitter on every axis
// (0: exact duplicates), shuffled.
std::vector<CVertex> Copies(const std::vector<CVertex>& base, int copies, double jitter, std::mt19937& rng)
{
    std::uniform_real_distribution<double> j(-jitter, jitter);
    std::vector<CVertex> v;
    for (const CVertex& p : base)
        for (int c = 0; c < copies; ++c)
            v.emplace_back(p.x + j(rng), p.y + j(rng), p.z + j(rng));
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

std::vector<int> ToIntVector(const CUIntArray& a)
{
    std::vector<int> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        v.push_back(int(a[i]));
    return v;
}

} // namespace

TEST(PointTreeTest, OffersEveryPointWithinTheBound)
{
    std::mt19937 rng(7);
    const std::vector<CVertex> pts = Copies(Lattice(6, 0.0, rng), 2, 0.0, rng);
    const CPointTree tree(pts.data(), int(pts.size()));
    ASSERT_EQ(tree.GetCount(), int(pts.size()));
    std::vector<int> order = tree.GetOrder();
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(order[i], int(i));
    // Both sides of the bound: points at exactly the bound are offered,
    // those beyond it not.
    for (const CVertex& q : {CVertex(2, 2, 2), CVertex(2.5, 2.5, 2.5), CVertex(-3, 0, 1)}) {
        for (double bound2 : {0.0, 1.0, 2.0, 3.0, 0.75, 9.0}) {
            SCOPED_TRACE(testing::Message() << q.x << " " << bound2);
            std::vector<int> expected;
            for (size_t i = 0; i < pts.size(); ++i)
                if (SquaredDistance(pts[i], q) <= bound2)
                    expected.push_back(int(i));
            std::vector<int> offered;
            double b = bound2;
            tree.Search(q, b, [&](int slot, double d2) {
                const int i = tree.GetOrder()[size_t(slot)];
                EXPECT_EQ(d2, SquaredDistance(pts[size_t(i)], q));
                offered.push_back(i);
            });
            std::sort(offered.begin(), offered.end());
            EXPECT_EQ(offered, expected);
        }
    }
    const CPointTree empty(nullptr, 0);
    double b = 1.0;
    empty.Search(ORIGIN, b, [](int, double) { ADD_FAILURE(); });
}

TEST(PointSearchTest, NearestPointsEqualTheKeyWalk)
{
    std::mt19937 rng(2024);
    struct Case {
        std::string name;
        std::vector<CVertex> queries;
        std::vector<CVertex> other;
    };
    std::vector<Case> cases;
    cases.push_back({"cube", Cube(2000, 10, rng), Cube(3000, 10, rng)});
    // Every query is equally far from 8 lattice points, and many lattice
    // points share a key (x + y + z): the walk order decides.
    cases.push_back({"lattice, queries in the cell centres", Lattice(9, 0.5, rng), Lattice(10, 0.0, rng)});
    cases.push_back({"lattice on itself", Lattice(8, 0.0, rng), Lattice(8, 0.0, rng)});
    cases.push_back({"exact duplicates", Cube(500, 3, rng), Copies(Lattice(5, 0.0, rng), 4, 0.0, rng)});
    cases.push_back({"sphere", Sphere(1500, 2.0, rng), Sphere(1500, 2.0, rng)});
    std::vector<CVertex> flat = Cube(1000, 5, rng);
    for (CVertex& p : flat)
        p.z = 0.0; // no extent in z
    cases.push_back({"flat", Cube(800, 5, rng), flat});
    std::vector<CVertex> line;
    for (int i = 0; i < 300; ++i)
        line.emplace_back(double(i % 37), 2.0, -1.0); // repeated points on a line
    cases.push_back({"line with repeats", Cube(500, 40, rng), line});
    cases.push_back({"one point", Cube(20, 1, rng), {CVertex(1, 2, 3)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CVertexArray queries = FromVector(c.queries);
        const CVertexArray other = FromVector(c.other);
        std::unique_ptr<CUIntArray> found(queries.FindNearestIn(other));
        EXPECT_EQ(ToIntVector(*found), reference::FindNearestIn(queries, other));
    }
    const CVertexArray some = FromVector(Cube(5, 1, rng));
    std::unique_ptr<CUIntArray> none(some.FindNearestIn(CVertexArray()));
    EXPECT_EQ(none->GetSize(), 0);
}

TEST(PointSearchTest, MergedPointsEqualTheKeyWalk)
{
    std::mt19937 rng(99);
    struct Case {
        std::string name;
        std::vector<CVertex> pts;
        double tol;
    };
    std::vector<Case> cases;
    cases.push_back({"cube, jittered pairs", Copies(Cube(1500, 10, rng), 2, 0.004, rng), 0.01});
    cases.push_back({"cube, jittered clusters of five", Copies(Cube(400, 10, rng), 5, 0.02, rng), 0.05});
    cases.push_back({"cube, dense", Cube(3000, 3, rng), 0.2});
    // Lattice neighbours lie exactly 1 apart: a tolerance of 1 keeps them
    // apart (strictly closer wins), one just above 1 chains them all.
    cases.push_back({"lattice, tol 1", Lattice(8, 0.0, rng), 1.0});
    cases.push_back({"lattice, tol above 1", Lattice(8, 0.0, rng), 1.0 + 1e-9});
    cases.push_back({"lattice, tol 1.5", Lattice(7, 0.0, rng), 1.5});
    cases.push_back({"exact duplicates", Copies(Lattice(6, 0.0, rng), 3, 0.0, rng), 0.1});
    cases.push_back({"sphere about (1, 1, 1), jittered pairs", Copies(Sphere(1500, 5.0, rng), 2, 0.003, rng), 0.01});
    cases.push_back({"sphere about (1, 1, 1), exact pairs", Copies(Sphere(1000, 5.0, rng), 2, 0.0, rng), 0.01});
    cases.push_back({"single point", {CVertex(4, 5, 6)}, 1.0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CVertexArray pts = FromVector(c.pts);
        const std::vector<int> expected = reference::MatchNearestPairs(pts, c.tol);
        std::unique_ptr<CUIntArray> pairs(pts.MatchNearestPairs(c.tol));
        EXPECT_EQ(ToIntVector(*pairs), expected);
        std::unique_ptr<CUIntArray> points(pts.MatchNearestPoints(c.tol));
        EXPECT_EQ(ToIntVector(*points), expected);
    }
}

TEST(PointSearchTest, ChainsEqualTheLinearSearch)
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    std::uniform_real_distribution<double> jitter(-1e-4, 1e-4);
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(trial);
        // Polylines as segments whose shared ends differ by a jitter,
        // shuffled; a few reversed, a few with the exact same end point.
        std::vector<std::pair<CVertex, CVertex>> segments;
        for (int line = 0; line < 40; ++line) {
            CVertex p(10 * step(rng), 10 * step(rng), 10 * step(rng));
            for (int k = 0; k < 25; ++k) {
                const CVertex q(p.x + step(rng), p.y + step(rng), p.z + step(rng));
                CVertex start = p;
                if (k % 3 == 1)
                    start = CVertex(p.x + jitter(rng), p.y + jitter(rng), p.z + jitter(rng));
                if (trial % 2 == 1 && k % 7 == 3)
                    segments.emplace_back(q, start);
                else
                    segments.emplace_back(start, q);
                p = q;
            }
        }
        std::shuffle(segments.begin(), segments.end(), rng);
        CVertexArray pts;
        pts.SetSize(INT_PTR(2 * segments.size()));
        for (size_t i = 0; i < segments.size(); ++i) {
            pts[INT_PTR(2 * i)] = segments[i].first;
            pts[INT_PTR(2 * i + 1)] = segments[i].second;
        }
        const double tol = 1e-3;
        const std::vector<std::vector<int>> expected =
            reference::ChainSegments(int(pts.GetSize()), reference::MatchNearestPairs(pts, tol));
        std::unique_ptr<CVertexMatrix> chains(ChainSegments(pts, tol));
        ASSERT_EQ(chains->GetSize(), INT_PTR(expected.size()));
        for (size_t c = 0; c < expected.size(); ++c) {
            const CVertexArray& row = *chains->GetAt(INT_PTR(c));
            ASSERT_EQ(row.GetSize(), INT_PTR(expected[c].size())) << c;
            for (size_t k = 0; k < expected[c].size(); ++k)
                ASSERT_EQ(row[INT_PTR(k)], pts[expected[c][k]]) << c << " " << k;
        }
    }
}

TEST(PointSearchTest, EqualSortKeysKeepThePointOrder)
{
    std::mt19937 rng(5);
    std::vector<CVertex> v;
    for (int i = 0; i < 200; ++i)
        v.emplace_back(double(rng() % 4), double(i), 0.0); // x takes four values
    const CVertexArray pts = FromVector(v);
    std::unique_ptr<SortKey[]> keys(MakeSortKeys(pts, 1));
    for (int k = 1; k < 200; ++k) {
        SCOPED_TRACE(k);
        ASSERT_LE(keys[k - 1].key, keys[k].key);
        if (keys[k - 1].key == keys[k].key) {
            EXPECT_LT(keys[k - 1].index, keys[k].index);
        }
    }
}
