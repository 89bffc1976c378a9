// Mesh assembly and cleaning: facets, appending, merging, removal,
// neighbours, feature edges, T-junctions, surface evaluation, regions and
// the cleaning sequences.
#include "CTrirep.h"
#include "CoincidentPoints.h"
#include "HugeBlocks.h"
#include "MeshTestSupport.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace mesh_test;

namespace {

// Every neighbour link of the mesh is returned across the same two vertices.
void ExpectSymmetricNeighbours(const CTrirep& mesh, bool allFilled)
{
    for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
        const CTripel& t = Tri(mesh, i);
        for (int e = 0; e < 3; ++e) {
            SCOPED_TRACE(testing::Message() << "triangle " << i << " edge " << e);
            const int j = t.m_Neighbours[e];
            if (j < 0) {
                EXPECT_FALSE(allFilled);
                continue;
            }
            const int f = Tri(mesh, j).FindEdge(t.m_VertexCorners[(e + 1) % 3], t.m_VertexCorners[(e + 2) % 3]);
            ASSERT_GE(f, 0);
            EXPECT_EQ(Tri(mesh, j).m_Neighbours[f], i);
        }
    }
}

void ExpectCorners(const CTripel& t, std::array<int, 3> corners)
{
    EXPECT_EQ(t.m_VertexCorners[0], corners[0]);
    EXPECT_EQ(t.m_VertexCorners[1], corners[1]);
    EXPECT_EQ(t.m_VertexCorners[2], corners[2]);
}

} // namespace

TEST(MeshCleaningTest, FacetNormals)
{
    const struct {
        const char* name;
        Facet facet;
        CVektor normal;
    } cases[] = {
        {"given, normalised", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 3}}, {0, 0, 1}},
        {"given but too short: from the corners", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1e-4, 0, 0}}, {0, 0, -1}},
        {"zero: from the corners", {{0, 0, 0}, {0, 2, 0}, {0, 0, 2}, {}}, {1, 0, 0}},
        {"degenerate corners and zero normal", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {}}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTrirep mesh = Soup({c.facet, c.facet});
        ASSERT_EQ(mesh.m_pNormals->GetSize(), 2);
        ExpectVertex(CVertex(mesh.m_pNormals->GetAt(1)), CVertex(c.normal));
        const CTripel& t = Tri(mesh, 1);
        ExpectCorners(t, {3, 4, 5});
        EXPECT_EQ(t.m_NormalCorners[2], 1);
        EXPECT_EQ(t.GetIndex(), 1);
        EXPECT_EQ(t.m_Active, 1);
        EXPECT_EQ(t.m_pOwner, &mesh);
        ExpectVertex(mesh.GetVertices()->GetAt(5), c.facet.c);
    }

    // Corner normals are stored as they are, at 3i .. 3i + 2.
    CTrirep mesh;
    const CVertex corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const CVektor normals[3] = {{0, 0, 2}, {0, 1, 0}, {0, 0, 0}};
    mesh.AddFacetWithCornerNormals(1, corners, normals);
    ASSERT_EQ(mesh.m_pNormals->GetSize(), 6);
    ExpectVertex(CVertex(mesh.m_pNormals->GetAt(3)), CVertex(0, 0, 2));
    EXPECT_EQ(Tri(mesh, 1).m_NormalCorners[2], 5);
    EXPECT_EQ(mesh.GetTriangles()->GetAt(0), nullptr); // an unfilled slot stays null
}

TEST(MeshCleaningTest, MergeVerticesAndNormalsAtTheirTolerances)
{
    const struct {
        const char* name;
        double gap;
        int vertices;
    } cases[] = {{"1e-7 apart: merged", 1e-7, 4}, {"2e-6 apart: kept", 2e-6, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTrirep mesh = Soup({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}},
                             {{1 + c.gap, 0, 0}, {0, c.gap, 0}, {0, -1, 0}, {}}});
        mesh.MergeCoincidentVertices();
        ASSERT_EQ(mesh.GetVertices()->GetSize(), c.vertices);
        // Kept points keep their order and place; merged corners point at them.
        ExpectVertex(mesh.GetVertices()->GetAt(1), CVertex(1, 0, 0), 0.0);
        if (c.vertices == 4) {
            ExpectCorners(Tri(mesh, 1), {1, 0, 3});
            ExpectVertex(mesh.GetVertices()->GetAt(3), CVertex(0, -1, 0), 0.0);
        } else {
            ExpectCorners(Tri(mesh, 1), {3, 4, 5});
        }
    }

    const struct {
        const char* name;
        double gap;
        int normals;
    } normalCases[] = {{"5e-5 apart: merged", 5e-5, 1}, {"2e-4 apart: kept", 2e-4, 2}};
    for (const auto& c : normalCases) {
        SCOPED_TRACE(c.name);
        CTrirep mesh = Soup({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                             {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, Normalize(CVektor(c.gap, 0, 1))}});
        mesh.MergeCoincidentNormals();
        EXPECT_EQ(mesh.m_pNormals->GetSize(), c.normals);
        EXPECT_EQ(Tri(mesh, 1).m_NormalCorners[0], c.normals - 1);
    }
}

// A mesh read facet by facet (normal k is facet k's alone, on all three
// corners) merges its normals keeping each one's representative in its
// facet: the normals and the facets' normal corners must come out as from
// the merge of the same normal array used otherwise (here every facet on
// the normal of the facet opposite it in the order). The normals: near
// twins and exact copies, a row of kept normals 1.5e-4 apart that crowds
// one cell, a chain of steps below the tolerance (which normals are kept
// depends on the order they are met in), and one that is not finite. Both
// forms of the triangle array; merged twice, the second merge changes
// nothing.
TEST(MeshCleaningTest, FacetNormalsMergeAsTheSameNormalArrayUsedOtherwise)
{
    std::vector<CVektor> given;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int k = 0; k < 1500; ++k) {
        const CVektor d = Normalize(CVektor(unit(random), unit(random), unit(random)));
        given.push_back(d);
        given.push_back(k % 3 == 0 ? d : d + 0.6e-4 * CVektor(unit(random), unit(random), unit(random)));
    }
    for (int k = 0; k < 400; ++k)
        given.push_back(CVektor(1, k * 1.5e-4, 0));
    for (int k = 0; k < 300; ++k)
        given.push_back(CVektor(0, 1, k * 0.7e-4));
    given.push_back(CVektor(std::numeric_limits<double>::infinity(), 0, 0));
    std::shuffle(given.begin() + 2000, given.end(), random);
    const int n = int(given.size());
    const auto cornersOf = [](int i, CVertex corners[3]) {
        corners[0] = CVertex(i, 0, 0);
        corners[1] = CVertex(i, 1, 0);
        corners[2] = CVertex(i, 0, 1);
    };
    const auto facetByFacet = [&](bool run) {
        auto mesh = std::make_unique<CTrirep>();
        PageFiller unstarted;
        void* room = run ? mesh->ReserveFacets(n, 3 * n, &unstarted, true) : nullptr;
        for (int i = 0; i < n; ++i) {
            CVertex corners[3];
            cornersOf(i, corners);
            if (!room) {
                mesh->AddFacet(i, corners, given[size_t(i)]);
                continue;
            }
            int vertices[3];
            for (int c = 0; c < 3; ++c)
                vertices[c] = int(mesh->ReaderVertices().Add(corners[c]));
            mesh->SetFacetNormal(i, corners, given[size_t(i)]);
            mesh->AddFacetInRun(room, i, vertices, mesh->GetVertexCount());
        }
        EXPECT_EQ(mesh->GetTriangles()->IsDense(), run && CTripel::RunsAvailable());
        return mesh;
    };
    std::unique_ptr<CTrirep> reference = facetByFacet(false);
    for (int i = 0; i < n; ++i) {
        CTripel* t = reference->GetTriangles()->GetAt(i);
        std::fill_n(t->m_NormalCorners, 3, n - 1 - i);
    }
    reference->MergeCoincidentNormals();
    const CNormalArray& normals = *reference->m_pNormals;
    ASSERT_LT(normals.GetSize(), n);
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run ? "triangles in a run" : "triangles one by one");
        std::unique_ptr<CTrirep> mesh = facetByFacet(run);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(testing::Message() << "merge " << pass + 1);
            mesh->MergeCoincidentNormals();
            ASSERT_EQ(mesh->m_pNormals->GetSize(), normals.GetSize());
            for (INT_PTR k = 0; k < normals.GetSize(); ++k) {
                const CVektor a = mesh->m_pNormals->GetAt(k), b = normals.GetAt(k);
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "normal " << k;
            }
            for (int i = 0; i < n; ++i) {
                const CTripel& t = Tri(*mesh, i);
                const int expected = Tri(*reference, n - 1 - i).m_NormalCorners[0];
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(t.m_NormalCorners[c], expected) << "facet " << i << " corner " << c;
            }
        }
    }
}

// Many clusters of nearly equal points; with this many points the merge
// sorts them into cells of about 1/64 of the box, so a few hundred clusters
// straddle a cell wall. Every cluster becomes one vertex however its points
// fall into cells, and every corner keeps a vertex within the tolerance.
TEST(MeshCleaningTest, MergeAcrossCellWalls)
{
    constexpr double jitter = 2.5e-7; // copies at most 8.7e-7 apart
    const int signs[4][3] = {{1, 1, 1}, {-1, -1, -1}, {1, -1, 1}, {-1, 1, -1}};
    CTrirep mesh;
    mesh.SetVertices(std::make_unique<CVertexArray>());
    std::vector<CVertex> original;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            for (int k = 0; k < 32; ++k)
                for (const auto& sg : signs)
                    original.push_back(CVertex(i / 16.0 + sg[0] * jitter, j / 16.0 + sg[1] * jitter,
                                               k / 32.0 + sg[2] * jitter));
    mesh.SetTriangles(std::make_unique<CTripelArray>());
    for (size_t n = 0; n < original.size(); ++n) {
        mesh.AddVertex(original[n]);
        auto* t = new CTripel;
        std::fill(t->m_VertexCorners, t->m_VertexCorners + 3, int(n));
        mesh.AddTriangle(std::unique_ptr<CTripel>(t));
    }
    mesh.MergeCoincidentVertices();
    ASSERT_EQ(mesh.GetVertices()->GetSize(), 16 * 16 * 32);
    for (size_t n = 0; n < original.size(); ++n) {
        const CVertex& v = mesh.GetVertices()->GetAt(Tri(mesh, int(n)).m_VertexCorners[0]);
        ASSERT_LT(PointDistance(v, original[n]), 1e-6) << n;
    }
}

TEST(MeshCleaningTest, DuplicateAndDegenerateTrianglesAreRemoved)
{
    const CVertex p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0), p3(1, 1, 0);
    const struct {
        const char* name;
        Facet repeat;
    } cases[] = {{"corners in another order", {p1, p2, p0, {}}}, {"reversed", {p0, p2, p1, {}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTrirep mesh = Soup({{p0, p1, p2, {}}, {p1, p3, p2, {}}, c.repeat});
        mesh.MergeCoincidentVertices();
        mesh.RemoveDuplicateTriangles();
        ASSERT_EQ(mesh.GetTriangleCount(), 2);
        ExpectCorners(Tri(mesh, 0), {0, 1, 2});
        ExpectCorners(Tri(mesh, 1), {1, 3, 2});
        EXPECT_EQ(Tri(mesh, 1).GetIndex(), 1);
    }

    // A triangle sharing two vertices only is no duplicate; one with a
    // repeated vertex is degenerate.
    CTrirep mesh = Soup({{p0, p1, p2, {}}, {p0, p1, p3, {}}, {p0, p1, p1, {}}, {p2, p3, p1, {}}});
    mesh.MergeCoincidentVertices();
    mesh.RemoveDuplicateTriangles();
    EXPECT_EQ(mesh.GetTriangleCount(), 4);
    mesh.RemoveDegenerateTriangles();
    ASSERT_EQ(mesh.GetTriangleCount(), 3);
    ExpectCorners(Tri(mesh, 2), {2, 3, 1});
    EXPECT_EQ(Tri(mesh, 2).GetIndex(), 2);
    mesh.RemoveUnusedVertices();
    EXPECT_EQ(mesh.GetVertices()->GetSize(), 4);
}

TEST(MeshCleaningTest, DuplicatesAreTrianglesWithTheSameSetOfCorners)
{
    // Many triangles on few vertices: whole groups of duplicates, corners
    // in every order, repeated corners ({a, a, b} and {a, b, b} are the same
    // set), and a vertex that most triangles share. Of each group the
    // triangle of least index stays, the others keep their order.
    constexpr int kVertices = 7, kTriangles = 600;
    CTrirep mesh;
    mesh.SetVertices(std::make_unique<CVertexArray>());
    for (int v = 0; v < kVertices; ++v)
        mesh.AddVertex(CVertex(v, v * v, 0));
    mesh.SetTriangles(std::make_unique<CTripelArray>());
    unsigned seed = 12345;
    auto next = [&seed] { return int((seed = seed * 1103515245u + 12345u) >> 16); };
    std::vector<std::array<int, 3>> made;
    for (int i = 0; i < kTriangles; ++i) {
        std::array<int, 3> c;
        for (int& k : c)
            k = next() % 3 == 0 ? 0 : next() % kVertices;
        auto* t = new CTripel;
        std::copy(c.begin(), c.end(), t->m_VertexCorners);
        mesh.AddTriangle(std::unique_ptr<CTripel>(t));
        made.push_back(c);
    }
    std::vector<std::array<int, 3>> kept;
    std::set<std::set<int>> seen;
    for (const auto& c : made)
        if (seen.insert(std::set<int>(c.begin(), c.end())).second)
            kept.push_back(c);
    ASSERT_LT(kept.size(), made.size() / 4);

    mesh.RemoveDuplicateTriangles();
    ASSERT_EQ(mesh.GetTriangleCount(), int(kept.size()));
    for (int i = 0; i < int(kept.size()); ++i)
        ExpectCorners(Tri(mesh, i), kept[size_t(i)]);
}

TEST(MeshCleaningTest, PurgeRenumbersNeighbours)
{
    CTrirep mesh = Soup(CubeFacets());
    mesh.CleanReadStlFile();
    const CTrirep before(mesh);
    // The first triangle removed, or later ones only (the triangles before
    // the first removed keep their indices, and their links to later ones
    // are renumbered all the same).
    const std::vector<std::vector<int>> removals = {{0, 5}, {3, 7}, {4, 5, 6}, {11}, {}};
    for (const std::vector<int>& removed : removals) {
        SCOPED_TRACE(testing::PrintToString(removed));
        CTrirep copy(before);
        copy.ClearMarks();
        for (int k : removed)
            Tri(copy, k).m_Mark = 1;
        copy.PurgeDeletedTriangles();
        ASSERT_EQ(copy.GetTriangleCount(), 12 - int(removed.size()));
        // Old triangle k is now k - (number of removed below k); links to
        // the removed ones are open.
        const auto renumber = [&removed](int k) {
            if (k < 0 || std::find(removed.begin(), removed.end(), k) != removed.end())
                return -1;
            return k - int(std::count_if(removed.begin(), removed.end(), [k](int r) { return r < k; }));
        };
        for (int old = 0; old < 12; ++old) {
            if (renumber(old) < 0)
                continue;
            const CTripel& t = Tri(copy, renumber(old));
            EXPECT_EQ(t.GetIndex(), renumber(old));
            EXPECT_EQ(t.m_Mark, 0);
            for (int e = 0; e < 3; ++e)
                EXPECT_EQ(t.m_Neighbours[e], renumber(Tri(before, old).m_Neighbours[e]));
        }
    }
    mesh.ClearMarks();
    Tri(mesh, 0).m_Mark = 1;
    Tri(mesh, 5).m_Mark = 1;
    mesh.PurgeDeletedTriangles();

    // Tidy removes the inactive triangles.
    Tri(mesh, 3).m_Active = 0;
    mesh.Tidy();
    EXPECT_EQ(mesh.GetTriangleCount(), 9);
    EXPECT_EQ(mesh.GetFacetCount(), 9);
}

TEST(MeshCleaningTest, ThreeFacetsOnOneEdge)
{
    CTrirep mesh = Soup({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}},
                         {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {}},
                         {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}, {}}});
    mesh.MergeCoincidentVertices();
    mesh.BuildNeighbours();
    mesh.MarkFeatureEdges();
    // The shared edge is edge 2 of the first two facets, edge 2 of the third.
    EXPECT_EQ(Tri(mesh, 0).m_Neighbours[2], 2);
    EXPECT_EQ(Tri(mesh, 2).m_Neighbours[2], 0);
    EXPECT_EQ(Tri(mesh, 1).m_Neighbours[2], -1);
    EXPECT_EQ(Tri(mesh, 1).m_EdgeMarks[2], EDGE_CONSTRAINT);
    EXPECT_EQ(Tri(mesh, 0).m_EdgeMarks[2], 0); // flat across the linked pair
    EXPECT_EQ(mesh.CountOpenEdges(), 7);
    ExpectSymmetricNeighbours(mesh, false);
}

namespace {

// The links of a mesh against the rule, found the slow way: the triangles
// holding an edge, in increasing index, link from the outside in (the
// first to the last, the second to the one before it, ...), the middle one
// of an odd count staying open.
void ExpectEdgesLinkedFromTheOutsideIn(const CTrirep& mesh)
{
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> holders; // edge -> (triangle, slot)
    for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
        const int* c = Tri(mesh, i).m_VertexCorners;
        for (int e = 0; e < 3; ++e) {
            const int a = c[(e + 1) % 3], b = c[(e + 2) % 3];
            holders[{std::min(a, b), std::max(a, b)}].push_back({i, e});
        }
    }
    for (const auto& [edge, pages] : holders) {
        const size_t k = pages.size();
        for (size_t p = 0; p < k; ++p) {
            SCOPED_TRACE(testing::Message() << "edge " << edge.first << "-" << edge.second << " page " << p << " of "
                                            << k);
            const int expected = 2 * p + 1 == k ? -1 : pages[k - 1 - p].first;
            ASSERT_EQ(Tri(mesh, pages[p].first).m_Neighbours[pages[p].second], expected);
        }
    }
}

// A book of `pages` facets on the edge (0,0,0)-(0,0,1), and a closed cone
// of `rim` facets round an apex and as many round the base's centre: both
// put thousands of edges on one vertex.
std::vector<Facet> BookAndConeFacets(int pages, int rim)
{
    std::vector<Facet> facets;
    const CVertex a(0, 0, 0), b(0, 0, 1);
    for (int k = 0; k < pages; ++k) {
        const double angle = 2.0 * PI * k / pages;
        const CVertex p(std::cos(angle), std::sin(angle), 0.5);
        facets.push_back(k % 2 ? Facet{a, b, p, {}} : Facet{b, p, a, {}});
    }
    const CVertex apex(10, 0, 2), centre(10, 0, 0);
    const auto at = [rim](int k) {
        const double angle = 2.0 * PI * (k % rim) / rim;
        return CVertex(10 + std::cos(angle), std::sin(angle), 0);
    };
    for (int k = 0; k < rim; ++k) {
        facets.push_back({apex, at(k), at(k + 1), {}});
        facets.push_back({centre, at(k + 1), at(k), {}});
    }
    return facets;
}

} // namespace

// Edges of many triangles at one vertex (a fan's apex, a book's spine),
// their triangles in the file's order, reversed and shuffled: the pairing
// sorts a vertex's long list of edges (nearly sorted, reversed or all
// over) and must link them as it links a vertex's few.
TEST(MeshCleaningTest, LongEdgeListsOfOneVertexLinkByTheRule)
{
    constexpr int kPages = 2001, kRim = 6000;
    std::vector<Facet> facets = BookAndConeFacets(kPages, kRim);
    for (const char* order : {"file", "reversed", "shuffled"}) {
        SCOPED_TRACE(order);
        if (std::string(order) == "reversed")
            std::reverse(facets.begin(), facets.end());
        if (std::string(order) == "shuffled")
            std::shuffle(facets.begin(), facets.end(), std::mt19937(5));
        CTrirep mesh = Soup(facets);
        mesh.CleanReadStlFile();
        ASSERT_EQ(mesh.GetTriangleCount(), kPages + 2 * kRim);
        // The book's free edges and its middle page's spine stay open.
        EXPECT_EQ(mesh.CountOpenEdges(), 2 * kPages + 1);
        ExpectSymmetricNeighbours(mesh, false);
        ExpectEdgesLinkedFromTheOutsideIn(mesh);
    }
}

namespace {

// A closed ring of square cross-section: `around` steps about the z axis,
// `perSide` steps along each side of the square (its corners are feature
// edges, the steps about the axis are not), two facets a cell.
std::vector<Facet> SquareTubeRingFacets(int around, int perSide)
{
    const int section = 4 * perSide;
    const auto point = [&](int u, int v) {
        // The square of side 2 about (0, 5) in the (r, z) plane.
        const int side = (v % section) / perSide;
        const double s = double(v % perSide) / perSide * 2.0 - 1.0;
        const double r[4] = {s, 1.0, -s, -1.0};
        const double z[4] = {-1.0, s, 1.0, -s};
        const double angle = 2.0 * PI * double(u % around) / around;
        const double radius = 5.0 + r[side];
        return CVertex(radius * std::cos(angle), radius * std::sin(angle), z[side]);
    };
    std::vector<Facet> facets;
    for (int u = 0; u < around; ++u) {
        for (int v = 0; v < section; ++v) {
            facets.push_back({point(u, v), point(u + 1, v), point(u + 1, v + 1), {}});
            facets.push_back({point(u, v), point(u + 1, v + 1), point(u, v + 1), {}});
        }
    }
    return facets;
}

} // namespace

TEST(MeshCleaningTest, LinksAndMarksDoNotDependOnTheFacetOrder)
{
    // Enough facets for the passes to split their work over threads.
    const std::vector<Facet> facets = SquareTubeRingFacets(300, 60);
    const int n = int(facets.size());
    std::vector<int> position(facets.size()); // facet i of the file order is facet position[i] of the shuffled one
    std::iota(position.begin(), position.end(), 0);
    std::shuffle(position.begin(), position.end(), std::mt19937(11));
    std::vector<Facet> shuffledFacets(facets.size());
    for (int i = 0; i < n; ++i)
        shuffledFacets[size_t(position[size_t(i)])] = facets[size_t(i)];
    CTrirep ordered = Soup(facets);
    CTrirep shuffled = Soup(shuffledFacets);
    ordered.CleanReadStlFile();
    shuffled.CleanReadStlFile();
    ASSERT_EQ(ordered.GetTriangleCount(), n);
    ASSERT_EQ(shuffled.GetTriangleCount(), n);
    EXPECT_EQ(ordered.CountOpenEdges(), 0);
    ExpectSymmetricNeighbours(shuffled, true);
    int borders = 0;
    for (int i = 0; i < n; ++i) {
        const CTripel& a = Tri(ordered, i);
        const CTripel& b = Tri(shuffled, position[size_t(i)]);
        for (int e = 0; e < 3; ++e) {
            SCOPED_TRACE(testing::Message() << "facet " << i << " edge " << e);
            const CVertex p = ordered.GetVertices()->GetAt(a.m_VertexCorners[e]);
            const CVertex q = shuffled.GetVertices()->GetAt(b.m_VertexCorners[e]);
            ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z);
            ASSERT_EQ(b.m_Neighbours[e], position[size_t(a.m_Neighbours[e])]);
            ASSERT_EQ(b.m_EdgeMarks[e], a.m_EdgeMarks[e]);
            borders += a.m_EdgeMarks[e] == EDGE_BORDER;
        }
    }
    // Both sides of the four corner lines of the square, in every step.
    EXPECT_EQ(borders, 4 * 2 * 300);
}

TEST(MeshCleaningTest, FeatureEdgesStrictlyAboveFifteenDegrees)
{
    const struct {
        const char* name;
        double degrees;
        bool normals;
        BYTE mark;
    } cases[] = {
        {"14.99 degrees", 14.99, true, 0},
        {"15.01 degrees", 15.01, true, EDGE_BORDER},
        {"14.99 degrees, facet normals", 14.99, false, 0},
        {"15.01 degrees, facet normals", 15.01, false, EDGE_BORDER},
        // Near the limit: within a millionth of a radian of it for the facet
        // normals (computed in double), within 2e-6 radians for the stored
        // normals (single precision, about 1e-7 radians), and far from it on
        // both sides up to nearly folded back.
        {"15 - 1e-4 degrees", 15.0 - 1e-4, true, 0},
        {"15 + 1e-4 degrees", 15.0 + 1e-4, true, EDGE_BORDER},
        {"15 - 1e-7 degrees, facet normals", 15.0 - 1e-7, false, 0},
        {"15 + 1e-7 degrees, facet normals", 15.0 + 1e-7, false, EDGE_BORDER},
        {"flat", 0.0, true, 0},
        {"8 degrees", 8.0, true, 0},
        {"90 degrees", 90.0, true, EDGE_BORDER},
        {"175 degrees", 175.0, true, EDGE_BORDER},
        {"175 degrees, facet normals", 175.0, false, EDGE_BORDER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double a = c.degrees * PI / 180.0;
        CTrirep mesh = Soup({{{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {}},
                             {{1, 0, 0}, {0, 0, 0}, {0.5, -std::cos(a), -std::sin(a)}, {}}});
        mesh.MergeCoincidentVertices();
        if (!c.normals) {
            mesh.m_pNormals.reset();
        }
        mesh.BuildNeighbours();
        mesh.MarkFeatureEdges();
        ASSERT_EQ(Tri(mesh, 0).m_Neighbours[2], 1);
        ASSERT_EQ(Tri(mesh, 1).m_Neighbours[2], 0);
        EXPECT_EQ(Tri(mesh, 0).m_EdgeMarks[2], c.mark);
        EXPECT_EQ(Tri(mesh, 1).m_EdgeMarks[2], c.mark);
        EXPECT_EQ(Tri(mesh, 0).m_EdgeMarks[0], EDGE_CONSTRAINT);
        EXPECT_EQ(Tri(mesh, 1).m_EdgeMarks[1], EDGE_CONSTRAINT);
    }
}

TEST(MeshCleaningTest, StlFileSequenceOnACube)
{
    for (const bool intoMesh : {false, true}) {
        SCOPED_TRACE(intoMesh ? "into a mesh" : "whole file");
        CTrirep mesh = Soup(CubeFacets());
        ASSERT_EQ(mesh.GetVertices()->GetSize(), 36);
        mesh.SetFlags(MESH_BOX_VALID);
        if (intoMesh)
            mesh.CleanReadStlIntoMesh();
        else
            mesh.CleanReadStlFile();
        EXPECT_EQ(mesh.GetVertices()->GetSize(), 8);
        EXPECT_EQ(mesh.m_pNormals->GetSize(), 6);
        ASSERT_EQ(mesh.GetTriangleCount(), 12);
        EXPECT_EQ(mesh.CountOpenEdges(), 0);
        EXPECT_FALSE(mesh.HasFlags(MESH_BOX_VALID));
        ExpectSymmetricNeighbours(mesh, true);
        // Cube edges are axis-parallel; face diagonals are not.
        int cubeEdgeSlots = 0;
        for (int i = 0; i < 12; ++i) {
            const CTripel& t = Tri(mesh, i);
            for (int e = 0; e < 3; ++e) {
                const CVektor d = mesh.GetVertices()->GetAt(t.m_VertexCorners[(e + 1) % 3]) -
                                  mesh.GetVertices()->GetAt(t.m_VertexCorners[(e + 2) % 3]);
                const bool diagonal = std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z) > 1.5;
                EXPECT_EQ(t.m_EdgeMarks[e], diagonal ? 0 : EDGE_BORDER) << i << " " << e;
                cubeEdgeSlots += diagonal ? 0 : 1;
            }
        }
        EXPECT_EQ(cubeEdgeSlots, 24);
        ExpectBox(mesh.GetBoundingBox(), CBox3D(0, 1, 0, 1, 0, 1));
    }
}

namespace {

// A cleaning pass on its own.
template <auto PASS>
void RunPassAlone(CTrirep& mesh)
{
    (mesh.*PASS)();
}

} // namespace

// The read sequences make some passes together (the triangles' owner with
// the tails, degenerate with duplicate triangles, the feature edges of
// paired links): the mesh is the one that the passes make one by one, on
// a cube with a repeated facet (another corner order), a facet with a
// repeated corner, one that collapses when its corners are merged, and one
// that repeats a facet within the merge tolerance.
TEST(MeshCleaningTest, ReadSequencesMakeWhatTheirPassesMakeOneByOne)
{
    std::vector<Facet> facets = CubeFacets();
    const double near = MESH_VERTEX_MERGE_TOL / 4;
    const CVertex p0(0, 0, 0), p1(1, 0, 0), p2(1, 1, 0);
    facets.insert(facets.begin() + 3, {facets[1].b, facets[1].c, facets[1].a, {}});
    facets.insert(facets.begin() + 6, {p0, p1, p1, {}});
    facets.push_back({p0, CVertex(near, 0, 0), p2, {}});
    facets.push_back({facets[8].c, CVertex(facets[8].a.x + near, facets[8].a.y, facets[8].a.z), facets[8].b, {}});
    using Pass = void (*)(CTrirep&);
    const Pass filePasses[] = {
        &RunPassAlone<&CTrirep::TrimUnusedTail>,           &RunPassAlone<&CTrirep::SetTriangleOwner>,
        &RunPassAlone<&CTrirep::MergeReadVertices>,        &RunPassAlone<&CTrirep::MergeCoincidentNormals>,
        &RunPassAlone<&CTrirep::RemoveDegenerateTriangles>, &RunPassAlone<&CTrirep::RemoveDuplicateTriangles>,
        &RunPassAlone<&CTrirep::Compact>,                  &RunPassAlone<&CTrirep::BuildNeighbours>,
        &RunPassAlone<&CTrirep::MarkFeatureEdges>};
    const Pass intoMeshPasses[] = {
        &RunPassAlone<&CTrirep::TrimUnusedTail>,           &RunPassAlone<&CTrirep::SetTriangleOwner>,
        &RunPassAlone<&CTrirep::MergeReadVertices>,        &RunPassAlone<&CTrirep::RemoveDegenerateTriangles>,
        &RunPassAlone<&CTrirep::RemoveDuplicateTriangles>, &RunPassAlone<&CTrirep::MergeCoincidentNormals>,
        &RunPassAlone<&CTrirep::Compact>,                  &RunPassAlone<&CTrirep::BuildNeighbours>,
        &RunPassAlone<&CTrirep::MarkFeatureEdges>};
    for (const bool intoMesh : {false, true}) {
        SCOPED_TRACE(intoMesh ? "into a mesh" : "whole file");
        CTrirep sequence = Soup(facets);
        CTrirep oneByOne = Soup(facets);
        if (intoMesh) {
            sequence.CleanReadStlIntoMesh();
            for (Pass pass : intoMeshPasses)
                pass(oneByOne);
        } else {
            sequence.CleanReadStlFile();
            for (Pass pass : filePasses)
                pass(oneByOne);
        }
        ASSERT_EQ(sequence.GetTriangleCount(), 12);
        ASSERT_EQ(oneByOne.GetTriangleCount(), 12);
        ASSERT_EQ(sequence.GetVertexCount(), oneByOne.GetVertexCount());
        for (int k = 0; k < sequence.GetVertexCount(); ++k)
            EXPECT_EQ(sequence.GetVertices()->GetAt(k), oneByOne.GetVertices()->GetAt(k)) << "vertex " << k;
        ASSERT_EQ(sequence.m_pNormals->GetSize(), oneByOne.m_pNormals->GetSize());
        for (INT_PTR k = 0; k < sequence.m_pNormals->GetSize(); ++k) {
            const CVektor& a = sequence.m_pNormals->GetAt(k);
            const CVektor& b = oneByOne.m_pNormals->GetAt(k);
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "normal " << k;
        }
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(testing::Message() << "triangle " << i);
            const CTripel& a = Tri(sequence, i);
            const CTripel& b = Tri(oneByOne, i);
            EXPECT_EQ(a.m_pOwner, &sequence);
            EXPECT_EQ(a.GetIndex(), b.GetIndex());
            EXPECT_EQ(a.m_Mark, b.m_Mark);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(a.m_VertexCorners[c], b.m_VertexCorners[c]);
                EXPECT_EQ(a.m_NormalCorners[c], b.m_NormalCorners[c]);
                EXPECT_EQ(a.m_Neighbours[c], b.m_Neighbours[c]);
                EXPECT_EQ(a.m_EdgeMarks[c], b.m_EdgeMarks[c]);
            }
        }
    }
}

TEST(MeshCleaningTest, TJunctionsSplitOpenEdges)
{
    const struct {
        const char* name;
        CVertex v;
        int triangles;
    } cases[] = {{"0.05 from the middle", {1, -0.05, 0}, 3},
                 {"0.1 from the middle", {1, -0.1, 0}, 3},
                 {"0.1001 from the middle", {1, -0.1001, 0}, 2},
                 {"at the end (parameter 1)", {2, -0.05, 0}, 2},
                 {"beyond the end (parameter 1.2)", {2.4, -0.05, 0}, 2},
                 // The corner of a face that meets this one across its
                 // corner: 0.06 beside the end, its foot a rounding error
                 // inside the edge. It is no vertex of the edge.
                 {"0.06 beside the end, foot inside by 1e-9", {2.0 - 1e-9, -0.06, 0}, 2},
                 {"0.05 beside the end, foot inside by 0.04", {1.96, -0.05, 0}, 2},
                 // Nearer the edge than to its end: a vertex of the edge.
                 {"0.05 from the edge, 0.1 from its end", {1.9, -0.05, 0}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTrirep mesh = Soup({{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {}},
                             {c.v, c.v + CVektor(-1, -2, 0), c.v + CVektor(1, -2, 0), {}}});
        mesh.MergeCoincidentVertices();
        mesh.BuildNeighbours();
        Tri(mesh, 0).m_EdgeMarks[0] = EDGE_BORDER;
        mesh.FixBoundaryVertices();
        ASSERT_EQ(mesh.GetTriangleCount(), c.triangles);
        if (c.triangles == 2) {
            ExpectCorners(Tri(mesh, 0), {0, 1, 2});
            continue;
        }
        // Triangle 0 keeps its index with v as corner 0; the copy takes v as
        // corner 1; the halves meet across the new edge with mark 0.
        ExpectCorners(Tri(mesh, 0), {3, 1, 2});
        ExpectCorners(Tri(mesh, 2), {0, 3, 2});
        EXPECT_EQ(Tri(mesh, 2).GetIndex(), 2);
        EXPECT_EQ(Tri(mesh, 0).m_Neighbours[1], 2);
        EXPECT_EQ(Tri(mesh, 2).m_Neighbours[0], 0);
        EXPECT_EQ(Tri(mesh, 0).m_EdgeMarks[1], 0);
        EXPECT_EQ(Tri(mesh, 0).m_EdgeMarks[0], EDGE_BORDER);
        EXPECT_EQ(Tri(mesh, 2).m_Neighbours[2], -1);
        EXPECT_EQ(Tri(mesh, 0).m_Neighbours[2], -1);
        ExpectSymmetricNeighbours(mesh, false);
    }
}

TEST(MeshCleaningTest, AppendShiftsIndicesAndResetsTheState)
{
    CTrirep target = Soup({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}}});
    target.m_pParamPoints.reset(new CVertexArray);
    target.m_pParamPoints->Add(CVertex(0, 0, 0));
    target.m_Params.flags = MESH_TRIMMED | MESH_BOX_VALID | MESH_OFFSET;

    // Nothing to append: the target keeps everything.
    target.Append(nullptr);
    const CTrirep empty;
    target.Append(&empty);
    ASSERT_NE(target.m_pParamPoints, nullptr);
    EXPECT_EQ(target.m_Params.flags, DWORD(MESH_TRIMMED | MESH_BOX_VALID | MESH_OFFSET));

    CTrirep other = Soup({{{5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {}}, {{6, 0, 0}, {6, 1, 0}, {5, 1, 0}, {}}});
    other.MergeCoincidentVertices();
    other.BuildNeighbours();
    ASSERT_EQ(Tri(other, 0).m_Neighbours[0], 1);
    target.Append(&other);
    EXPECT_EQ(target.m_pParamPoints, nullptr);
    EXPECT_EQ(target.m_Params.flags, DWORD(MESH_BUILT));
    ASSERT_EQ(target.GetTriangleCount(), 3);
    EXPECT_EQ(target.GetVertices()->GetSize(), 3 + 4);
    EXPECT_EQ(target.m_pNormals->GetSize(), 1 + 2);
    const CTripel& t = Tri(target, 1);
    EXPECT_EQ(t.GetIndex(), 1);
    EXPECT_EQ(t.m_pOwner, &target);
    ExpectCorners(t, {3, 4, 5});
    EXPECT_EQ(t.m_NormalCorners[0], 1);
    EXPECT_EQ(t.m_Neighbours[0], 2);
    EXPECT_EQ(t.m_Neighbours[1], -1);
    EXPECT_EQ(t.m_Neighbours[2], -1);
    EXPECT_EQ(Tri(target, 2).m_Neighbours[1], 1);
    EXPECT_EQ(Tri(other, 0).m_Neighbours[0], 1); // the source is unchanged
}

TEST(MeshCleaningTest, ExportSequenceJoinsAppendedMeshes)
{
    FlatSurface flat;
    std::unique_ptr<CTrirep> a = GridMesh(&flat);
    std::unique_ptr<CTrirep> b = GridMesh(&flat);
    a->EvaluateVertices();
    b->EvaluateVertices();
    Tri(*b, 3).m_Active = 0;
    CTrirep joined;
    joined.Append(a.get());
    joined.Append(b.get());
    ASSERT_EQ(joined.GetTriangleCount(), 8);
    joined.CleanForStlExport();
    // The inactive triangle and the repeated ones are gone, the points shared.
    ASSERT_EQ(joined.GetTriangleCount(), 4);
    EXPECT_EQ(joined.GetVertices()->GetSize(), 6);
    EXPECT_EQ(joined.CountOpenEdges(), 6);
    ExpectSymmetricNeighbours(joined, false);
}

TEST(MeshCleaningTest, SurfaceMeshVerticesNormalsAndOffset)
{
    FlatSurface flat(1.0);
    std::unique_ptr<CTrirep> mesh = GridMesh(&flat);
    mesh->EvaluateVertices();
    EXPECT_EQ(flat.pointCalls, 6);
    ASSERT_EQ(mesh->GetVertices()->GetSize(), 6);
    ExpectVertex(mesh->GetVertices()->GetAt(5), CVertex(4, 1, 1));
    ExpectCorners(Tri(*mesh, 3), {1, 5, 4});
    mesh->EvaluateVertices();
    EXPECT_EQ(flat.pointCalls, 6); // up to date: nothing evaluated again

    mesh->EvaluateNormals();
    ASSERT_EQ(mesh->m_pNormals->GetSize(), 1); // twelve equal corner normals merged
    ExpectVertex(CVertex(mesh->m_pNormals->GetAt(0)), CVertex(0, 0, 1));

    mesh->OffsetAlongNormals(0.5);
    mesh->OffsetAlongNormals(0.5);
    ASSERT_EQ(mesh->GetVertices()->GetSize(), 6);
    for (INT_PTR k = 0; k < 6; ++k)
        EXPECT_EQ(mesh->GetVertices()->GetAt(k).z, 1.5);
    ExpectBox(mesh->GetBoundingBox(), CBox3D(0, 4, 0, 1, 1.5, 1.5));
    // Evaluating the vertices again undoes the offset.
    mesh->ClearFlags(MESH_VERTICES_EVALUATED);
    mesh->EvaluateVertices();
    EXPECT_FALSE(mesh->HasFlags(MESH_OFFSET));
    EXPECT_EQ(mesh->GetVertices()->GetAt(0).z, 1.0);
}

TEST(MeshCleaningTest, RegionsStopAtConstraintEdges)
{
    FlatSurface flat;
    std::unique_ptr<CTrirep> mesh = GridMesh(&flat);
    // The diagonal between the two grid squares' halves 0 and 3 is a constraint.
    Tri(*mesh, 0).m_EdgeMarks[0] = EDGE_CONSTRAINT;
    Tri(*mesh, 3).m_EdgeMarks[1] = EDGE_CONSTRAINT;
    const struct {
        int start;
        std::set<DWORD> region;
    } cases[] = {{0, {0, 1}}, {1, {0, 1}}, {2, {2, 3}}, {-1, {}}, {4, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        mesh->ClearMarks();
        std::unique_ptr<CDWordArray> region(mesh->CollectRegion(c.start));
        std::set<DWORD> got(region->GetData(), region->GetData() + region->GetSize());
        EXPECT_EQ(got, c.region);
        EXPECT_FALSE(mesh->HasFlags(MESH_MARKS_CLEAR));
    }
    // An inactive triangle is not entered.
    Tri(*mesh, 2).m_Active = 0;
    mesh->ClearMarks();
    std::unique_ptr<CDWordArray> region(mesh->CollectRegion(3));
    EXPECT_EQ(region->GetSize(), 1);

    mesh->ClearMarks();
    std::unique_ptr<CVertexArray> points(mesh->RegionParameterPoints(1));
    ASSERT_EQ(points->GetSize(), 4);
    const CVertex want[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (int k = 0; k < 4; ++k)
        ExpectVertex(points->GetAt(k), want[k], 0.0);
    EXPECT_EQ(Tri(*mesh, 0).m_Mark + Tri(*mesh, 1).m_Mark, 0);

    // Marks grow by one ring of neighbours, however often asked.
    for (const int n : {1, 2}) {
        SCOPED_TRACE(n);
        mesh->ClearMarks();
        Tri(*mesh, 1).m_Mark = 1;
        mesh->ExpandMarks(n);
        EXPECT_EQ(Tri(*mesh, 1).GetFace(), 1);
        EXPECT_EQ(Tri(*mesh, 0).GetFace(), 0);
        EXPECT_EQ(Tri(*mesh, 0).m_Mark, 1);
        EXPECT_EQ(Tri(*mesh, 3).m_Mark, 0);
    }
}

TEST(MeshCleaningTest, TrianglesInBoxesAndBoundarySlabs)
{
    CTrirep mesh = Soup({{{5, 5, 0}, {6, 5, 0.05}, {5, 6, -0.05}, {}},  // in the slab about z = 0
                         {{5, 0, 5}, {6, 0.1, 5}, {5, -0.1, 6}, {}},   // about y = 0
                         {{1, 5, 5}, {1.1, 6, 5}, {1, 5, 6}, {}},      // about x = xmin
                         {{10, 5, 5}, {9.9, 6, 5}, {10, 5, 6}, {}},    // about x = xmax
                         {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {}}});
    {
        CTrirep copy(mesh);
        // A triangle counts only with all three corners inside or on the box.
        EXPECT_EQ(copy.DeleteTrianglesInBox(CBox3D(5, 6, 5, 6, 5, 5)), 1);
        EXPECT_EQ(copy.DeleteTrianglesInBox(CBox3D(5, 6, 5, 5.999, 5, 5)), 0);
        // Keeping only what lies in a box: mark, invert, purge.
        EXPECT_EQ(copy.DeleteTrianglesInBox(CBox3D(0, 20, 4, 7, 4, 7)), 3);
        copy.InvertMarks();
        copy.PurgeDeletedTriangles();
        EXPECT_EQ(copy.GetTriangleCount(), 3);
    }
    mesh.RemoveBoundaryFaces();
    ASSERT_EQ(mesh.GetTriangleCount(), 1);
    ASSERT_EQ(mesh.GetVertices()->GetSize(), 3);
    ExpectCorners(Tri(mesh, 0), {0, 1, 2});
    ExpectVertex(mesh.GetVertices()->GetAt(2), CVertex(5, 6, 5), 0.0);
    ExpectBox(mesh.GetBoundingBox(), CBox3D(5, 6, 5, 6, 5, 5));
}

// A torus of 300 x 300 quads (180,000 facets, 540,000 corners) is far larger
// than the blocks that triangles and scratch arrays are taken from: after
// the STL-file sequence every corner is one of the 90,000 grid points and
// the surface is closed.
namespace {

// The facets of a closed torus of kTorusAround x kTorusAround grid points,
// two for each grid square, each with its own corners as an STL file
// gives them.
constexpr int kTorusAround = 300;

std::vector<Facet> LargeTorusFacets()
{
    constexpr double kMajor = 3.0, kMinor = 1.0;
    auto point = [&](int i, int j) {
        const double u = TWO_PI * (i % kTorusAround) / kTorusAround, v = TWO_PI * (j % kTorusAround) / kTorusAround;
        return CVertex((kMajor + kMinor * std::cos(v)) * std::cos(u), (kMajor + kMinor * std::cos(v)) * std::sin(u),
                       kMinor * std::sin(v));
    };
    std::vector<Facet> facets;
    for (int i = 0; i < kTorusAround; ++i) {
        for (int j = 0; j < kTorusAround; ++j) {
            facets.push_back({point(i, j), point(i + 1, j), point(i + 1, j + 1), CVektor()});
            facets.push_back({point(i, j), point(i + 1, j + 1), point(i, j + 1), CVektor()});
        }
    }
    return facets;
}

} // namespace

TEST(MeshCleaningTest, StlFileSequenceOnALargeTorus)
{
    const std::vector<Facet> facets = LargeTorusFacets();
    CTrirep mesh = Soup(facets);
    mesh.CleanReadStlFile();
    EXPECT_EQ(mesh.GetVertices()->GetSize(), kTorusAround * kTorusAround);
    ASSERT_EQ(mesh.GetTriangleCount(), 2 * kTorusAround * kTorusAround);
    EXPECT_EQ(mesh.CountOpenEdges(), 0);
    for (int t = 0; t < mesh.GetTriangleCount(); t += 997) {
        SCOPED_TRACE(testing::Message() << "triangle " << t);
        const CTripel& tri = Tri(mesh, t);
        const Facet& f = facets[size_t(t)];
        const CVertex given[3] = {f.a, f.b, f.c};
        for (int c = 0; c < 3; ++c)
            EXPECT_LT(PointDistance(mesh.GetVertices()->GetAt(tri.m_VertexCorners[c]), given[c]), MESH_VERTEX_MERGE_TOL);
    }
}

// The neighbour search of a closed mesh, run again on a cleaned one, links
// every edge, whole and symmetric.
TEST(MeshCleaningTest, NeighbourSearchOfAClosedMeshLinksEveryEdge)
{
    CTrirep mesh = Soup(LargeTorusFacets());
    mesh.CleanReadStlFile();
    mesh.ResetNeighbours();
    ASSERT_EQ(mesh.CountOpenEdges(), 3 * mesh.GetTriangleCount());
    mesh.BuildNeighbours();
    EXPECT_EQ(mesh.CountOpenEdges(), 0);
    ExpectSymmetricNeighbours(mesh, true);
}

// Points that are bit-for-bit equal share one entry, in the order they first
// came; nearly equal points, and 0 beside -0, stay apart (the merging within
// the tolerance comes later); the table grows past what was expected (here
// several times, once, or not at all).
TEST(MeshCleaningTest, ExactPointTableSharesOnlyEqualBits)
{
    for (const int expected : {2, 3000, 6000}) {
        SCOPED_TRACE(expected);
        CVertexArray points;
        points.Add(CVertex(9, 9, 9)); // found too, though already there
        CExactPointTable table(points, expected);
        EXPECT_EQ(table.Add(CVertex(1, 2, 3)), 1);
        EXPECT_EQ(table.Add(CVertex(9, 9, 9)), 0);
        EXPECT_EQ(table.Add(CVertex(1, 2, 3 + 1e-12)), 2);
        EXPECT_EQ(table.Add(CVertex(0.0, 0, 0)), 3);
        EXPECT_EQ(table.Add(CVertex(-0.0, 0, 0)), 4);
        EXPECT_EQ(table.Add(CVertex(1, 2, 3)), 1);
        constexpr int kMany = 5000;
        for (int k = 0; k < kMany; ++k)
            ASSERT_EQ(table.Add(CVertex(k * 0.5, -k, 7)), 5 + k) << k;
        for (int k = kMany - 1; k >= 0; --k)
            ASSERT_EQ(table.Add(CVertex(k * 0.5, -k, 7)), 5 + k) << k;
        // The same points in blocks, as the binary reader asks for them.
        std::vector<CVertex> block;
        for (int k = 0; k < kMany; k += 3)
            block.emplace_back(k * 0.5, -k, 7);
        block.emplace_back(-1, -1, -1); // new
        std::vector<int> indices(block.size());
        table.Add(block.data(), int(block.size()), indices.data());
        for (size_t i = 0; i + 1 < block.size(); ++i)
            ASSERT_EQ(indices[i], 5 + 3 * int(i)) << i;
        EXPECT_EQ(indices.back(), 5 + kMany);
        EXPECT_EQ(points.GetSize(), 6 + kMany);
        EXPECT_EQ(points[2].z, 3 + 1e-12);
        EXPECT_TRUE(std::signbit(points[4].x));
    }
}

// A point set large enough to be ordered on several threads, each point
// repeated at scattered indices among points with a coordinate that is not
// finite: every copy stands for the first of its point (the points lie far
// apart), and a point that is not finite stands for itself.
TEST(MeshCleaningTest, RepresentativesOfCopiesAmongPointsThatAreNotFinite)
{
    constexpr int kSide = 40; // kSide^3 distinct points, a unit apart
    constexpr double kNotFinite[] = {std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity()};
    std::vector<CVertex> points;
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y)
            for (int z = 0; z < kSide; ++z)
                for (int copy = 0; copy < 1 + (x + y + z) % 2; ++copy)
                    points.emplace_back(x, y * 1.5, z * 0.75);
    for (int k = 0; k < 3000; ++k)
        points.emplace_back(k % 7 == 0 ? kNotFinite[k % 3] : 1.0, 2.0, k % 5 == 0 ? kNotFinite[(k + 1) % 3] : 3.0);
    std::shuffle(points.begin(), points.end(), std::mt19937(7));
    const int n = int(points.size());
    ASSERT_GT(n, 90000);

    const auto finite = [](const CVertex& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    std::map<std::array<double, 3>, int> first;
    std::vector<int> expected(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const CVertex& p = points[size_t(k)];
        expected[size_t(k)] = finite(p) ? first.try_emplace({p.x, p.y, p.z}, k).first->second : k;
    }
    EXPECT_EQ(CoincidentVertexRepresentatives(points.data(), n), expected);
}
