// Queries of a mesh: segment hits (the first in index order, hits at the
// segment's ends, misses, inactive triangles), planar faces and their
// outlines, boundary loops in parameter space, the mesh-mesh test by the
// sorted sweep, orderings and measures.
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CTransMatrix.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using mesh_test::Facet;
using mesh_test::Soup;

// The unit square at height z as two facets.
std::vector<Facet> Square(double z)
{
    return {{{0, 0, z}, {1, 0, z}, {1, 1, z}, {}}, {{0, 0, z}, {1, 1, z}, {0, 1, z}, {}}};
}

TEST(MeshQueries, IntersectLineTakesTheFirstHitInIndexOrder)
{
    // Triangle 0 lies at z = 0.5, triangle 2 at z = -0.5: the segment from
    // z = -1 meets triangle 2 first, but triangle 0 answers.
    std::vector<Facet> facets = Square(0.5);
    for (const Facet& f : Square(-0.5))
        facets.push_back(f);
    CTrirep mesh = Soup(facets);
    const CEdge up(CVertex(0.75, 0.25, -1.0), CVertex(0.75, 0.25, 1.0));
    EXPECT_DOUBLE_EQ(mesh.IntersectLine(up), 0.75);
    EXPECT_EQ(mesh.HitsLine(up), 1);
    // Without triangle 0 the next hit in order is triangle 2.
    mesh_test::Tri(mesh, 0).m_Active = 0;
    EXPECT_DOUBLE_EQ(mesh.IntersectLine(up), 0.25);
}

TEST(MeshQueries, SegmentEndsAndMisses)
{
    CTrirep mesh = Soup(Square(0.0));
    const struct {
        const char* name;
        CVertex a, b;
        double intersect;
        int hits;
    } cases[] = {
        {"ends exactly on the square", {0.5, 0.2, 1.0}, {0.5, 0.2, 0.0}, 1.0, 1},
        {"starts on it: no positive parameter", {0.5, 0.2, 0.0}, {0.5, 0.2, 1.0}, -1.0, 1},
        {"crosses it on the diagonal", {0.5, 0.5, -1.0}, {0.5, 0.5, 3.0}, 0.25, 1},
        {"crosses its plane outside", {1.5, 0.5, -1.0}, {1.5, 0.5, 1.0}, -1.0, 0},
        {"stops short of it", {0.5, 0.5, 2.0}, {0.5, 0.5, 0.1}, -1.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CEdge line(c.a, c.b);
        EXPECT_DOUBLE_EQ(mesh.IntersectLine(line), c.intersect);
        EXPECT_EQ(mesh.HitsLine(line), c.hits);
    }
    // All triangles inactive: nothing is hit.
    for (int i = 0; i < mesh.GetTriangleCount(); ++i)
        mesh_test::Tri(mesh, i).m_Active = 0;
    const CEdge through(CVertex(0.5, 0.2, 1.0), CVertex(0.5, 0.2, -1.0));
    EXPECT_EQ(mesh.IntersectLine(through), -1.0);
    EXPECT_EQ(mesh.HitsLine(through), 0);
}

// A facet soup turned into a connected mesh.
CTrirep Connected(const std::vector<Facet>& facets)
{
    CTrirep mesh = Soup(facets);
    mesh.MergeCoincidentVertices();
    mesh.BuildNeighbours();
    return mesh;
}

std::vector<Facet> Moved(std::vector<Facet> facets, const CVektor& by)
{
    for (Facet& f : facets) {
        f.a = f.a + by;
        f.b = f.b + by;
        f.c = f.c + by;
    }
    return facets;
}

TEST(MeshQueries, CubeHasSixPlanarFaces)
{
    // The far corner of a neighbour on another face lies 1 (the edge
    // length) from the seed's plane.
    const struct {
        double tol;
        int faces;
    } cases[] = {{0.0, 12}, {1e-9, 6}, {0.5, 6}, {0.999999, 6}, {1.0, 6}, {1.01, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tol);
        CTrirep cube = Connected(mesh_test::CubeFacets());
        EXPECT_EQ(cube.AssignPlanarFaces(c.tol), c.faces);
        EXPECT_FALSE(cube.HasFlags(MESH_MARKS_CLEAR));
        if (c.faces == 6) {
            for (int f = 1; f <= 6; ++f) {
                EXPECT_EQ(cube.CountFaceTriangles(f), 2);
                std::unique_ptr<CVertexArray> outline(cube.GetFaceBoundary(f));
                ASSERT_NE(outline, nullptr);
                EXPECT_EQ(outline->GetSize(), 5);
            }
        }
    }
    CTrirep inactive = Connected(mesh_test::CubeFacets());
    for (int i = 0; i < inactive.GetTriangleCount(); ++i)
        mesh_test::Tri(inactive, i).m_Active = 0;
    EXPECT_EQ(inactive.AssignPlanarFaces(0.5), 0);
    EXPECT_EQ(inactive.CountFaceTriangles(0), 12);
}

TEST(MeshQueries, FaceBoundaryOfTheSquare)
{
    CTrirep square = Connected(Square(0.0));
    ASSERT_EQ(square.AssignPlanarFaces(1e-6), 1);
    std::unique_ptr<CVertexArray> outline(square.GetFaceBoundary(1));
    ASSERT_NE(outline, nullptr);
    // The four corners counterclockwise from the end of triangle 0's edge
    // 0, and the first again.
    const CVertex want[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    ASSERT_EQ(outline->GetSize(), 5);
    const int first = [&] {
        for (int k = 0; k < 4; ++k)
            if (outline->GetAt(0) == want[k])
                return k;
        return -1;
    }();
    ASSERT_GE(first, 0);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        mesh_test::ExpectVertex(outline->GetAt(k), want[(first + k) % 4]);
    }
    EXPECT_EQ(square.GetFaceBoundary(2), nullptr);
}

TEST(MeshQueries, BoundaryOfAnUntrimmedSurfaceMeshIsTheRectangle)
{
    mesh_test::FlatSurface surface;
    auto mesh = mesh_test::GridMesh(&surface);
    std::unique_ptr<CVertexMatrix> loops(mesh->GetBoundaryPolylines());
    ASSERT_NE(loops, nullptr);
    ASSERT_EQ(loops->GetSize(), 1);
    const CVertexArray& loop = *loops->GetAt(0);
    // Counterclockwise around [0, 2] x [0, 1], closed, through the four
    // corners (a first point inside a side stays).
    const int n = int(loop.GetSize());
    ASSERT_GE(n, 5);
    ASSERT_LE(n, 6);
    mesh_test::ExpectVertex(loop[n - 1], loop[0]);
    double area = 0.0;
    int corners = 0;
    for (int k = 0; k + 1 < n; ++k) {
        area += 0.5 * (loop[k].x * loop[k + 1].y - loop[k + 1].x * loop[k].y);
        corners += (loop[k].x == 0.0 || loop[k].x == 2.0) && (loop[k].y == 0.0 || loop[k].y == 1.0);
        EXPECT_TRUE(loop[k].x == 0.0 || loop[k].x == 2.0 || loop[k].y == 0.0 || loop[k].y == 1.0);
    }
    EXPECT_DOUBLE_EQ(area, 2.0);
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(mesh->GetFacetCount(), 4);
}

TEST(MeshQueries, MeshesIntersect)
{
    const struct {
        const char* name;
        CVektor shift;
        bool meet;
    } cases[] = {
        {"unit cubes overlapping by half", {0.5, 0, 0}, true},
        {"overlapping obliquely", {0.5, 0.25, 0.125}, true},
        {"0.5 apart", {1.5, 0, 0}, false},
        {"touching diagonally apart", {1.5, 1.5, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTrirep a = Soup(mesh_test::CubeFacets());
        CTrirep b = Soup(Moved(mesh_test::CubeFacets(), c.shift));
        a.UpdateBoundingBox();
        b.UpdateBoundingBox();
        EXPECT_EQ(a.Intersects(b), c.meet);
    }
    // Coplanar overlapping squares: parallel planes never intersect.
    CTrirep a = Soup(Square(0.0));
    CTrirep b = Soup(Moved(Square(0.0), CVektor(0.5, 0.5, 0)));
    a.UpdateBoundingBox();
    b.UpdateBoundingBox();
    EXPECT_FALSE(mesh_test::Tri(a, 0).Intersects(mesh_test::Tri(b, 0)));
    EXPECT_FALSE(a.Intersects(b));
}

TEST(MeshQueries, SortTrianglesAlongRenumbersTheLinks)
{
    CTrirep cube = Connected(mesh_test::CubeFacets());
    mesh_test::Tri(cube, 3).m_Active = 0;
    const CVektor dir(-1, 0.5, 0.25);
    cube.SortTrianglesAlong(dir);
    double previous = -HUGE_VAL;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const CTripel& t = mesh_test::Tri(cube, i);
        EXPECT_EQ(t.GetIndex(), i);
        CVertex c[3];
        ASSERT_TRUE(t.GetCornerPoints(c));
        const double key = t.m_Active ? std::min({DotProduct(dir, c[0] - ORIGIN), DotProduct(dir, c[1] - ORIGIN),
                                                  DotProduct(dir, c[2] - ORIGIN)})
                                      : HUGE_VAL;
        EXPECT_GE(key, previous);
        previous = key;
        for (int s = 0; s < 3; ++s) {
            const CTripel& o = mesh_test::Tri(cube, t.m_Neighbours[s]);
            EXPECT_EQ(o.FindEdge(t.m_VertexCorners[(s + 1) % 3], t.m_VertexCorners[(s + 2) % 3]) >= 0, true);
            EXPECT_NE(std::find(o.m_Neighbours, o.m_Neighbours + 3, i), o.m_Neighbours + 3);
        }
    }
    EXPECT_EQ(mesh_test::Tri(cube, 11).m_Active, 0);
}

TEST(MeshQueries, ExtentsAndMeasures)
{
    // One large inactive triangle does not count.
    std::vector<Facet> facets = mesh_test::CubeFacets();
    facets.push_back({{-5, -5, 0}, {5, -5, 0}, {0, 5, 3}, {}});
    CTrirep cube = Soup(facets);
    mesh_test::Tri(cube, 12).m_Active = 0;
    mesh_test::ExpectBox(cube.GetMaxTriangleExtent(), CBox3D(0, 1, 0, 1, 0, 1));
    // Outward normals: six times the volume, negative from inside and out.
    for (const CVertex& p : {CVertex(0.5, 0.5, 0.5), CVertex(3, -2, 7)}) {
        EXPECT_NEAR(cube.GetVolumeMeasure(p), -6.0, 1e-12);
    }
    // Seen along z at scale 2: top and bottom, 4 each.
    EXPECT_NEAR(cube.GetProjectedArea(CTransMatrix(), 2.0, 10.0, -3.0), 8.0, 1e-12);
    // Mean of the least z of the 12 active triangles: 2 at 1, the rest at 0.
    EXPECT_NEAR(cube.GetAverageProjection(VEC_Z), 2.0 / 12.0, 1e-12);
    const CBox3D box(-1, 2, -3, 4, -5, 6);
    mesh_test::ExpectVertex(box.GetCornerXminYminZmin(), CVertex(-1, -3, -5), 0.0);
    const CVektor size = box.GetSize();
    EXPECT_EQ(size.x, 3.0);
    EXPECT_EQ(size.y, 7.0);
    EXPECT_EQ(size.z, 11.0);
}

TEST(MeshQueries, ParameterQueriesOfASurfaceMesh)
{
    // The flat surface (2u, v, 0) over [0, 2] x [0, 1].
    mesh_test::FlatSurface surface;
    auto mesh = mesh_test::GridMesh(&surface);
    mesh->UpdateBoundingBox();
    CVertex uv;
    ASSERT_TRUE(mesh->GetClosestFoot(CVertex(1.0, 0.5, 3.0), uv));
    mesh_test::ExpectVertex(uv, CVertex(0.5, 0.5, 0));
    EXPECT_FALSE(mesh->GetClosestFoot(CVertex(5.0, 0.5, 3.0), uv));
    mesh_test::ExpectVertex(mesh->NearestVertexParameter(CVertex(3.9, 1.2, 1)), CVertex(2, 1, 0));
    std::unique_ptr<CVertexArray> inBox(mesh->VerticesInBox(CBox3D(1.5, 4.5, -1, 0.5, -1, 1)));
    ASSERT_EQ(inBox->GetSize(), 2);
    const CTripel& t = mesh_test::Tri(*mesh, 0);
    mesh_test::ExpectVertex(t.ToParameter(CVertex(1.5, 0.25, 0)), CVertex(0.75, 0.25, 0));
    EXPECT_NEAR(t.IntersectLineParam(CEdge(CVertex(1.5, 0.25, -2), CVertex(1.5, 0.25, 2))), 0.5, 1e-12);
    EXPECT_NEAR(t.IntersectLineParam(CEdge(CVertex(1.5, 0.25, -2), CVertex(1.5, 0.25, -1))), 2.0, 1e-12);
    EXPECT_EQ(t.IntersectLineParam(CEdge(CVertex(1.5, 0.25, 2), CVertex(1.5, 0.25, 3))), -1.0);
    EXPECT_EQ(t.IntersectLineParam(CEdge(CVertex(2.5, 0.25, -2), CVertex(2.5, 0.25, 2))), -1.0);
}

// (1.3, 2u - 0.5, 2v - 1): a vertical plane across the flat surface along
// x = 1.3.
class WallSurface : public CSurface {
public:
    CVertex PointAt(double u, double v) const override { return CVertex(1.3, 2 * u - 0.5, 2 * v - 1); }
    CVektor Normal(double, double) const override { return VEC_X; }
    CVektor DerivativeU(double, double) const override { return CVektor(0, 2, 0); }
    CVektor DerivativeV(double, double) const override { return CVektor(0, 0, 2); }
};

TEST(MeshQueries, IntersectionCurvesInBothParameterSpaces)
{
    mesh_test::FlatSurface floor;
    WallSurface wall;
    auto a = mesh_test::GridMesh(&floor);
    auto b = mesh_test::GridMesh(&wall);
    std::unique_ptr<CVertexMatrix> curves(a->IntersectionCurves(*b));
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(curves->GetSize(), 2);
    // On the floor u = 0.65, v over [0, 1]; on the wall v = 0.5, u over
    // [0.25, 0.75].
    for (const auto& [row, fixedU, value, lo, hi] :
         {std::tuple{0, true, 0.65, 0.0, 1.0}, std::tuple{1, false, 0.5, 0.25, 0.75}}) {
        SCOPED_TRACE(row);
        const CVertexArray& points = *curves->GetAt(row);
        ASSERT_GE(points.GetSize(), 2);
        double least = HUGE_VAL;
        double most = -HUGE_VAL;
        for (INT_PTR k = 0; k < points.GetSize(); ++k) {
            EXPECT_NEAR(fixedU ? points[k].x : points[k].y, value, 1e-12);
            const double free = fixedU ? points[k].y : points[k].x;
            least = std::min(least, free);
            most = std::max(most, free);
        }
        EXPECT_NEAR(least, lo, 1e-12);
        EXPECT_NEAR(most, hi, 1e-12);
    }
    // Apart: no curve.
    mesh_test::FlatSurface high(5.0);
    auto c = mesh_test::GridMesh(&high);
    EXPECT_EQ(c->IntersectionCurves(*b), nullptr);
}

TEST(MeshQueries, MarkIntersectingAndRefine)
{
    mesh_test::FlatSurface floor;
    WallSurface wall;
    auto a = mesh_test::GridMesh(&floor);
    auto b = mesh_test::GridMesh(&wall);
    const INT_PTR before = a->m_pParamPoints->GetSize();
    EXPECT_TRUE(a->MarkIntersectingAndRefine(*b));
    EXPECT_GT(a->m_pParamPoints->GetSize(), before);
    EXPECT_GT(b->GetTriangleCount(), 4);
    // The refined meshes stay sound and cover their rectangles.
    for (CTrirep* m : {a.get(), b.get()}) {
        EXPECT_FALSE(m->HasFlags(MESH_VERTICES_EVALUATED));
        m->EvaluateVertices();
        double area = 0.0;
        for (int i = 0; i < m->GetTriangleCount(); ++i) {
            const CTripel& t = mesh_test::Tri(*m, i);
            EXPECT_TRUE(t.IsValid());
            const CVektor ab = t.GetParamEdgeVector(2);
            const CVektor bc = t.GetParamEdgeVector(0);
            area += 0.5 * (ab.x * bc.y - ab.y * bc.x);
        }
        EXPECT_NEAR(area, 2.0, 1e-12);
    }
    // Far apart: nothing is marked, nothing refined, nothing stays active.
    mesh_test::FlatSurface high(5.0);
    auto c = mesh_test::GridMesh(&high);
    auto d = mesh_test::GridMesh(&wall);
    EXPECT_FALSE(c->MarkIntersectingAndRefine(*d));
    EXPECT_EQ(c->GetFacetCount(), 0);
}

TEST(MeshQueries, TreeFindsAnIntersectingTriangle)
{
    CTrirep cube = Soup(mesh_test::CubeFacets());
    cube.UpdateBoundingBox();
    CTriTree tree(new CTripelArray(*cube.GetTriangles()));
    // A vertical triangle through the cube's middle meets a top and a
    // bottom triangle; one lifted above it meets none.
    for (const auto& [z, hits] : {std::pair{0.0, true}, std::pair{5.0, false}}) {
        SCOPED_TRACE(z);
        CTrirep probe = Soup({{{0.3, -1, -1 + z}, {0.3, 2, -1 + z}, {0.3, 0.5, 2.5 + z}, {}}});
        probe.UpdateBoundingBox();
        const int found = tree.FindIntersecting(mesh_test::Tri(probe, 0));
        EXPECT_EQ(found >= 0, hits);
        if (found >= 0) {
            EXPECT_TRUE(mesh_test::Tri(cube, found).Intersects(mesh_test::Tri(probe, 0)));
        }
    }
}

// The tree answers a triangle's position in the array it was built over,
// also past empty entries and for triangles that keep no position of
// their own.
TEST(MeshQueries, TreeAnswersPositionsInItsArray)
{
    CTrirep cube = Soup(mesh_test::CubeFacets());
    auto* triangles = new CTripelArray;
    const int empty = 3;
    for (int i = 0; i < cube.GetTriangleCount(); ++i) {
        if (i % 4 == 0)
            for (int k = 0; k < empty; ++k)
                triangles->Add(static_cast<CTripel*>(nullptr));
        triangles->Add(mesh_test::Tri(cube, i).Clone());
    }
    CTriTree tree(triangles);
    CTrirep probe = Soup({{{0.3, -1, -1}, {0.3, 2, -1}, {0.3, 0.5, 2.5}, {}}});
    const int found = tree.FindIntersecting(mesh_test::Tri(probe, 0));
    ASSERT_GE(found, 0);
    ASSERT_LT(found, int(triangles->GetSize()));
    ASSERT_NE(triangles->GetAt(found), nullptr);
    EXPECT_TRUE(triangles->GetAt(found)->Intersects(mesh_test::Tri(probe, 0)));
}

TEST(MeshQueries, OffsetSortAndBox)
{
    mesh_test::FlatSurface surface;
    auto mesh = mesh_test::GridMesh(&surface);
    mesh->OffsetSortAndBox(0.25, CVektor(-1, 0, 0));
    EXPECT_TRUE(mesh->HasFlags(MESH_OFFSET | MESH_BOX_VALID));
    mesh_test::ExpectBox(mesh->m_Box, CBox3D(0, 4, 0, 1, 0.25, 0.25));
    // Along -x: the triangles of the cell u in [1, 2] first.
    double previous = -HUGE_VAL;
    for (int i = 0; i < mesh->GetTriangleCount(); ++i) {
        CVertex c[3];
        ASSERT_TRUE(mesh_test::Tri(*mesh, i).GetCornerPoints(c));
        const double key = std::min({-c[0].x, -c[1].x, -c[2].x});
        EXPECT_GE(key, previous);
        previous = key;
    }
}

} // namespace
