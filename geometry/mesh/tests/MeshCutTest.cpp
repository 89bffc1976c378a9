// Plane section cuts of meshes: the per-triangle cut, the walk and chaining
// of the segments, the stored series and its readers.
#include "geometry/algorithms/CCutSeries.h"
#include "CTrirep.h"
#include "MeshTestSupport.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace mesh_test;

namespace {

// A soup with shared vertices and neighbour links, as a cleaned STL mesh.
std::unique_ptr<CTrirep> Linked(const std::vector<Facet>& facets)
{
    auto mesh = std::make_unique<CTrirep>(Soup(facets));
    mesh->MergeCoincidentVertices();
    mesh->BuildNeighbours();
    return mesh;
}

CVertexArray Heights(std::initializer_list<double> zs)
{
    CVertexArray points;
    for (double z : zs)
        points.Add(CVertex(0.5, 0.5, z));
    return points;
}

// A closed tube (no caps) of n sides, radius 1, from z = 0 to z = 1.
std::vector<Facet> TubeFacets(int n)
{
    std::vector<Facet> out;
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
        const CVertex p0(std::cos(a0), std::sin(a0), 0), p1(std::cos(a1), std::sin(a1), 0);
        const CVertex q0(p0.x, p0.y, 1), q1(p1.x, p1.y, 1);
        out.push_back({p0, p1, q1, {}});
        out.push_back({p0, q1, q0, {}});
    }
    return out;
}

double Length(const CVertexArray& row)
{
    double sum = 0;
    for (INT_PTR i = 1; i < row.GetSize(); ++i)
        sum += PointDistance(row.GetAt(i - 1), row.GetAt(i));
    return sum;
}

} // namespace

TEST(MeshCut, TriangleCrossingAndSegment)
{
    const CPlane plane(ORIGIN, VEC_X);
    const CVertex o(0, 0, 0);
    struct Case {
        const char* name;
        CVertex a, b, c;
        bool crosses;
        CVertex start, end;
        int startMark, endMark;
    } cases[] = {
        // Corner o on the plane, the others on one side: touching only.
        {"touch", o, {1, -1, 0}, {1, 1, 0}, false, {}, {}, 0, 0},
        // Corner o on the plane, the others on both sides: cut from o.
        {"through corner 0", o, {1, 1, 0}, {-1, 1, 0}, true, {0, 1, 0}, o, 0, -1},
        {"through corner 1", {-1, 1, 0}, o, {1, 1, 0}, true, o, {0, 1, 0}, -1, 1},
        {"through corner 2", {1, 1, 0}, {-1, 1, 0}, o, true, o, {0, 1, 0}, -1, 2},
        {"all one side", {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, false, {}, {}, 0, 0},
        {"in the plane", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, false, {}, {}, 0, 0},
        {"plain", {-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, true, {0, 1, 0}, {0, 0, 0}, 1, 2},
        // An edge lying in the plane is the segment, whichever corners hold it.
        {"edge 0 in plane", {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, true, {0, 1, 0}, {0, 0, 0}, -1, -1},
        {"edge 1 in plane", {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, true, {0, 0, 0}, {0, 1, 0}, -1, -1},
        {"edge 2 in plane", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, true, {0, 1, 0}, {0, 0, 0}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrirep mesh = Soup({{c.a, c.b, c.c, {}}});
        const CTripel& tri = Tri(mesh, 0);
        ASSERT_EQ(tri.CrossesPlane(plane), c.crosses);
        if (!c.crosses)
            continue;
        const CEdge cut = tri.CutByPlane(plane);
        ExpectVertex(cut.m_StartPoint, c.start);
        ExpectVertex(cut.m_EndPoint, c.end);
        EXPECT_EQ(cut.m_StartMark, c.startMark);
        EXPECT_EQ(cut.m_EndMark, c.endMark);
    }
}

TEST(MeshCut, CubeAtMidHeightGivesOneClosedLineOfFourSides)
{
    auto cube = Linked(CubeFacets());
    cube->CutByPlanes(Heights({0.5}), VEC_Z);
    ASSERT_NE(cube->m_pCutSeries, nullptr);
    ASSERT_EQ(cube->m_pCutSeries->GetSize(), 1);
    ASSERT_EQ(cube->m_pCutSeries->GetAt(0)->GetSize(), 1);
    std::unique_ptr<CVertexMatrix> rows(cube->GetCutPolylines(0));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetSize(), 1);
    const CVertexArray& row = *rows->GetAt(0);
    EXPECT_NEAR(Length(row), 4.0, 1e-12);
    EXPECT_LT(PointDistance(row.GetAt(0), row.GetAt(row.GetSize() - 1)), CUT_JOIN_TOL);
    for (INT_PTR i = 0; i < row.GetSize(); ++i)
        EXPECT_DOUBLE_EQ(row.GetAt(i).z, 0.5);
    // The stored vectors are the segments (end minus start, not normalised).
    const CCutLine& line = *cube->m_pCutSeries->GetAt(0)->GetAt(0);
    for (INT_PTR i = 0; i < line.GetSize(); ++i)
        EXPECT_NEAR(VectorLength(line.GetAt(i).vector), 0.5, 1e-12) << i; // half a face side
    EXPECT_EQ(line.GetSize(), 9);
}

TEST(MeshCut, SeriesSlotsFollowThePlanesThatCut)
{
    auto cube = Linked(CubeFacets());
    cube->CutByPlanes(Heights({0.25, 5.0, 0.75}), VEC_Z);
    ASSERT_NE(cube->m_pCutSeries, nullptr);
    EXPECT_EQ(cube->m_pCutSeries->GetSize(), 3);
    EXPECT_NE(cube->m_pCutSeries->GetAt(0), nullptr);
    EXPECT_EQ(cube->m_pCutSeries->GetAt(1), nullptr);
    EXPECT_NE(cube->m_pCutSeries->GetAt(2), nullptr);
    EXPECT_EQ(cube->GetCutPolylines(1), nullptr);
    EXPECT_THROW(cube->m_pCutSeries->GetCutLine(1, 0), CInvalidArgException);
    std::unique_ptr<CVertexArray> line(cube->m_pCutSeries->GetCutLine(2, 0));
    EXPECT_DOUBLE_EQ(line->GetAt(0).z, 0.75);

    cube->CutByPlanes(Heights({0.5, 5.0, 6.0}), VEC_Z);
    ASSERT_NE(cube->m_pCutSeries, nullptr);
    EXPECT_EQ(cube->m_pCutSeries->GetSize(), 1);
    EXPECT_EQ(cube->GetCutPolylines(2), nullptr);
    EXPECT_EQ(cube->GetCutPolylines(-1), nullptr);

    // A copy of the series is deep.
    const CCutSeries copy(*cube->m_pCutSeries);
    ASSERT_NE(copy.GetAt(0), cube->m_pCutSeries->GetAt(0));
    EXPECT_EQ(copy.GetAt(0)->GetAt(0)->GetSize(), cube->m_pCutSeries->GetAt(0)->GetAt(0)->GetSize());

    // No planes, or planes that all miss: no series at all.
    cube->CutByPlanes(CVertexArray(), VEC_Z);
    EXPECT_EQ(cube->m_pCutSeries, nullptr);
    cube->CutByPlanes(Heights({0.5}), VEC_Z);
    cube->CutByPlanes(Heights({-1.0, 2.0}), VEC_Z);
    EXPECT_EQ(cube->m_pCutSeries, nullptr);
}

TEST(MeshCut, InvisibleMeshKeepsItsSeries)
{
    auto cube = Linked(CubeFacets());
    cube->CutByPlanes(Heights({0.5}), VEC_Z);
    const CCutSeries* before = cube->m_pCutSeries.get();
    ASSERT_NE(before, nullptr);
    cube->SetVisible(0);
    cube->CutByPlanes(Heights({-1.0}), VEC_Z);
    EXPECT_EQ(cube->m_pCutSeries.get(), before);
}

TEST(MeshCut, PlaneThroughASharedVertex)
{
    // Four triangles around the origin; the plane x = 0 holds the origin,
    // touches two triangles there and cuts the other two.
    const CVertex o(0, 0, 0), a(1, -1, 0), b(1, 1, 0), c(-1, 1, 0), d(-1, -1, 0);
    auto fan = Linked({{o, a, b, {}}, {o, b, c, {}}, {o, c, d, {}}, {o, d, a, {}}});
    fan->CutByPlanes([] {
        CVertexArray p;
        p.Add(ORIGIN);
        return p;
    }(), VEC_X);
    std::unique_ptr<CVertexMatrix> rows(fan->GetCutPolylines(0));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetSize(), 1);
    const CVertexArray& row = *rows->GetAt(0);
    ASSERT_EQ(row.GetSize(), 3);
    ExpectVertex(row.GetAt(1), o);
    EXPECT_DOUBLE_EQ(std::abs(row.GetAt(0).y), 1.0);
    EXPECT_DOUBLE_EQ(row.GetAt(0).y, -row.GetAt(2).y);
}

TEST(MeshCut, ClosedTubeGivesOneChainEndingOnItsStart)
{
    constexpr int kSides = 12;
    auto tube = Linked(TubeFacets(kSides));
    tube->CutByPlanes(Heights({0.3}), VEC_Z);
    ASSERT_NE(tube->m_pCutSeries, nullptr);
    const CCutPlane& plane = *tube->m_pCutSeries->GetAt(0);
    ASSERT_EQ(plane.GetSize(), 1);
    const CCutLine& line = *plane.GetAt(0);
    // Two segments per side; the last point repeats the first.
    EXPECT_EQ(line.GetSize(), 2 * kSides + 1);
    EXPECT_LT(PointDistance(line.GetAt(0).point, line.GetAt(line.GetSize() - 1).point), CUT_JOIN_TOL);
}

TEST(MeshCut, AtMostTheFirst201LinesAndNoInactiveTriangle)
{
    // 250 separate triangles along x, each cut by z = 0.5 into its own chain.
    constexpr int kTriangles = 250;
    std::vector<Facet> facets;
    for (int i = 0; i < kTriangles; ++i)
        facets.push_back({{3.0 * i, 0, 0}, {3.0 * i + 1, 0, 0}, {3.0 * i, 0, 1}, {}});
    CTrirep mesh = Soup(facets);
    mesh.CutByPlanes(Heights({0.5}), VEC_Z);
    ASSERT_NE(mesh.m_pCutSeries, nullptr);
    const CCutPlane& plane = *mesh.m_pCutSeries->GetAt(0);
    ASSERT_EQ(plane.GetSize(), CUT_MESH_MAX_LINES);
    for (int n : {0, 200})
        EXPECT_DOUBLE_EQ(plane.GetAt(n)->GetAt(0).point.x, 3.0 * n + 0.5) << n;

    // Inactive triangles: only the odd ones are cut.
    for (int i = 0; i < kTriangles; i += 2)
        Tri(mesh, i).m_Active = 0;
    mesh.CutByPlanes(Heights({0.5}), VEC_Z);
    const CCutPlane& odd = *mesh.m_pCutSeries->GetAt(0);
    ASSERT_EQ(odd.GetSize(), kTriangles / 2);
    for (INT_PTR n = 0; n < odd.GetSize(); ++n)
        EXPECT_DOUBLE_EQ(odd.GetAt(n)->GetAt(0).point.x, 3.0 * (2 * n + 1) + 0.5) << n;
}

TEST(MeshCut, GroupAnswersItsMembersRowsInOrder)
{
    auto* members = new CGeoArray;
    members->Add(Linked(CubeFacets()));
    members->Add(Linked(TubeFacets(8)));
    CGroupArray group(members);
    EXPECT_EQ(group.GetCutPolylines(0), nullptr);
    group.CutByPlanes(Heights({0.5}), VEC_Z);
    std::unique_ptr<CVertexMatrix> rows(group.GetCutPolylines(0));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetSize(), 2);
    EXPECT_NEAR(Length(*rows->GetAt(0)), 4.0, 1e-12);      // the cube first
    EXPECT_EQ(rows->GetAt(1)->GetSize(), 2 * 8 + 1);       // then the tube
}
