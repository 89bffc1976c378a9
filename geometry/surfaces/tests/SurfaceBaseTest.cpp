// The surface base: copies without caches, the cache members over the mesh
// services, the plane-cut polylines and the neutral slot defaults.
#include <gtest/gtest.h>

#include "AnalyticSurfaces.h"
#include "CSurface.h"
#include "geometry/algorithms/CCutSeries.h"
#include "geometry/core/CDisplayCache.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/core/CVertexArray.h"

#include <memory>

using namespace surface_test;

namespace {

// A display cache holding the given points as one polyline.
class PointsCache : public CDisplayCache {
public:
    explicit PointsCache(std::initializer_list<CVertex> points)
    {
        m_PolylineCount = 1;
        for (const CVertex& p : points) {
            m_Points.insert(m_Points.end(), {float(p.x), float(p.y), float(p.z)});
            ++m_PointCount;
        }
        m_Counts.push_back(m_PointCount);
    }
};

// A mesh with the given box and one triangle.
std::unique_ptr<CTrirep> MeshWithBox(const CBox3D& box)
{
    auto mesh = std::make_unique<CTrirep>();
    mesh->m_Box = box;
    mesh->SetFlags(MESH_BOX_VALID);
    mesh->SetTriangles(std::make_unique<CTripelArray>());
    auto* triangle = new CTripel;
    triangle->m_Active = 1;
    mesh->AddTriangle(std::unique_ptr<CTripel>(triangle));
    mesh->SetTriangleOwner();
    return mesh;
}

// Fills every cache of the surface.
void FillCaches(CSurface& s)
{
    s.m_pMesh = MeshWithBox(CBox3D(0, 1, 0, 1, 0, 1));
    s.BuildTriangleTree();
    s.m_pCutSeries = std::make_unique<CCutSeries>();
    s.m_pDisplayCache = new PointsCache({{0, 0, 0}});
}

void ExpectNoSurfaceCaches(const CSurface& s)
{
    EXPECT_EQ(s.m_pMesh, nullptr);
    EXPECT_EQ(s.m_pTriTree, nullptr);
    EXPECT_EQ(s.m_pCutSeries, nullptr);
    EXPECT_EQ(s.m_pDisplayCache, nullptr);
}

CCutLine* Line(std::initializer_list<CVertex> params)
{
    auto* line = new CCutLine;
    for (const CVertex& p : params)
        line->Add(CCutMDI{p, CVektor(1, 0, 0)});
    return line;
}

} // namespace

TEST(SurfaceBaseTest, DefaultState)
{
    const CSurface s("Tube");
    EXPECT_EQ(s.GetName(), CString("Tube"));
    EXPECT_EQ(s.IsSurface(), 1);
    EXPECT_EQ(s.m_Color, GEO_NO_COLOR);
    EXPECT_EQ(s.m_PatchCount + s.m_nU + s.m_nV + s.m_ClosedU + s.m_ClosedV + s.m_Rational + s.m_Spare + s.m_TypeCode, 0);
    EXPECT_TRUE(s.m_KnotsU.IsUniform());
    EXPECT_EQ(s.m_KnotsU.GetOrder(), 0);
    EXPECT_EQ(s.m_KnotsV.GetKnotCount(), 0);
    EXPECT_EQ(s.m_pTrimLoops, nullptr);
    ExpectNoSurfaceCaches(s);
    EXPECT_EQ(s.GetKnotBounds(), CBox2D(0, 0, 0, 0));
    // A plain surface is not copied by the polymorphic copy.
    EXPECT_EQ(CopyGeo(s), nullptr);
}

TEST(SurfaceBaseTest, CopiesCarryLoopsButNeverCaches)
{
    Paraboloid src(2, 2);
    src.m_ClosedV = 1;
    src.m_Rational = 1;
    src.m_Spare = 4;
    src.m_TypeCode = 9;
    src.m_Tag = 5;
    src.m_RemoveMark = 1;
    src.m_Name = "face";
    src.SetOuterTrimLoop(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}).get());
    FillCaches(src);
    ASSERT_NE(src.m_pTriTree, nullptr);

    const CSurface copy(src);
    ExpectNoSurfaceCaches(copy);
    EXPECT_EQ(copy.m_Tag, 5);
    EXPECT_EQ(copy.m_RemoveMark, 0);
    EXPECT_EQ(copy.m_ClosedV, 1);
    EXPECT_EQ(copy.m_Rational, 1);
    EXPECT_EQ(copy.m_Spare, 4);
    EXPECT_EQ(copy.m_TypeCode, 9);
    EXPECT_EQ(copy.m_Name, CString("face"));
    EXPECT_EQ(copy.m_PatchCount, 4);
    EXPECT_EQ(copy.GetKnotBounds(), CBox2D(0, 2, 0, 2));
    ASSERT_EQ(copy.GetTrimLoopCount(), 1);
    EXPECT_NE(copy.GetTrimLoop(0), src.GetTrimLoop(0));
    EXPECT_TRUE(copy.GetTrimLoop(0)->IsEqual(*src.GetTrimLoop(0)));

    // Assignment frees the target's own caches and loops and takes none.
    Paraboloid target(1, 1);
    target.ResetTrimLoops();
    FillCaches(target);
    target = src;
    ExpectNoSurfaceCaches(target);
    EXPECT_EQ(target.m_RemoveMark, 1);
    EXPECT_EQ(target.m_nU, 2);
    EXPECT_TRUE(target.GetTrimLoop(0)->IsEqual(*src.GetTrimLoop(0)));
    // The source keeps its caches.
    EXPECT_NE(src.m_pMesh, nullptr);

    // A source without loops leaves the target without loops.
    Paraboloid bare(1, 1);
    target = bare;
    EXPECT_EQ(target.m_pTrimLoops, nullptr);
}

TEST(SurfaceBaseTest, CacheMembers)
{
    Paraboloid s(2, 2);
    s.ResetTrimLoops();
    FillCaches(s);
    // FreeMesh leaves the tree, which holds its own triangles.
    s.FreeMesh();
    EXPECT_EQ(s.m_pMesh, nullptr);
    ASSERT_NE(s.m_pTriTree, nullptr);
    EXPECT_EQ(s.m_pTriTree->GetTriangles()->GetSize(), 1);
    s.InvalidateCaches();
    ExpectNoSurfaceCaches(s);

    // Without a mesh there is no tree to build.
    s.BuildTriangleTree();
    EXPECT_EQ(s.m_pTriTree, nullptr);

    // Clearing the loops drops the mesh built inside them.
    s.m_pMesh = MeshWithBox(CBox3D());
    s.ClearTrimLoops();
    EXPECT_EQ(s.m_pTrimLoops, nullptr);
    EXPECT_EQ(s.m_pMesh, nullptr);
    // Without loops it leaves the mesh alone.
    s.m_pMesh = MeshWithBox(CBox3D());
    s.ClearTrimLoops();
    EXPECT_NE(s.m_pMesh, nullptr);
}

TEST(SurfaceBaseTest, BoxFacetsAndLineTests)
{
    const CEdge through(CVertex(-1, 0.5, 0.5), CVertex(2, 0.5, 0.5));
    const CEdge beside(CVertex(-1, 5, 0.5), CVertex(2, 5, 0.5));

    Paraboloid s(1, 1);
    EXPECT_TRUE(s.GetBoundingBox().IsEmpty());
    EXPECT_EQ(s.GetFacetCount(), 0);
    EXPECT_EQ(s.Intersects(through), 0);
    EXPECT_EQ(s.Classify(through), -1.0);

    // The display cache's box serves without a mesh; a hit is then assumed.
    s.m_pDisplayCache = new PointsCache({{0, 0, 0}, {1, 1, 1}});
    const CBox3D cacheBox = s.GetBoundingBox();
    EXPECT_EQ(cacheBox.xmin, 0.0);
    EXPECT_EQ(cacheBox.xmax, 1.0);
    EXPECT_EQ(cacheBox.ymin, 0.0);
    EXPECT_EQ(cacheBox.ymax, 1.0);
    EXPECT_EQ(cacheBox.zmin, 0.0);
    EXPECT_EQ(cacheBox.zmax, 1.0);
    EXPECT_EQ(s.Intersects(through), 1);
    EXPECT_EQ(s.Classify(through), 1.0);
    EXPECT_EQ(s.Intersects(beside), 0);
    EXPECT_EQ(s.Classify(beside), -1.0);

    // The mesh's box wins; an empty mesh is hit by nothing.
    s.m_pMesh = MeshWithBox(CBox3D(0, 2, 0, 2, 0, 2));
    const CBox3D meshBox = s.GetBoundingBox();
    EXPECT_EQ(meshBox.xmax, 2.0);
    EXPECT_EQ(meshBox.ymax, 2.0);
    EXPECT_EQ(meshBox.zmax, 2.0);
    EXPECT_EQ(s.GetFacetCount(), 1);
    EXPECT_EQ(s.GetMesh(), s.m_pMesh.get());
    EXPECT_EQ(s.Intersects(through), 0);
    EXPECT_EQ(s.Classify(through), -1.0);
    EXPECT_EQ(s.Classify(beside), -1.0);
}

TEST(SurfaceBaseTest, MeshOnDemand)
{
    // TriangulateAuto scales the parameters to the box's diagonal.
    Paraboloid s(1, 1);
    s.m_pDisplayCache = new PointsCache({{0, 0, 0}, {3, 4, 0}});
    CTrirep* mesh = s.TriangulateAuto();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh, s.m_pMesh.get());
    ASSERT_EQ(s.triangulated.size(), 1u);
    EXPECT_DOUBLE_EQ(s.triangulated[0].tolerance, 0.005);
    EXPECT_DOUBLE_EQ(s.triangulated[0].length, 0.5);
    EXPECT_EQ(s.triangulated[0].minSteps, 3);
    EXPECT_DOUBLE_EQ(s.GetMeshTolerance(), 0.005);
    EXPECT_DOUBLE_EQ(s.GetMeshParams().length, 0.5);

    // Without any box there is no size: the default parameters.
    Paraboloid bare(1, 1);
    bare.TriangulateAuto();
    ASSERT_EQ(bare.triangulated.size(), 1u);
    EXPECT_EQ(bare.triangulated[0].tolerance, CTriParams().tolerance);
    EXPECT_EQ(bare.triangulated[0].length, CTriParams().length);

    // Constraints create the mesh once, then go into it.
    Paraboloid c(1, 1);
    EXPECT_EQ(c.GetMeshTolerance(), -1.0);
    EXPECT_EQ(c.GetMeshParams().tolerance, CTriParams().tolerance);
    auto line = Polyline({{0, 0, 0}, {1, 1, 0}});
    c.InsertMeshConstraint(line.get());
    CVertexMatrix rows;
    c.InsertMeshConstraints(&rows);
    c.InsertMeshConstraints(nullptr);
    EXPECT_EQ(c.triangulated.size(), 1u);
    EXPECT_NE(c.m_pMesh, nullptr);
    c.OffsetMesh(1.0);
    c.ClearMeshFlags();

    // The base class has no triangulation of its own: nothing is built.
    CSurface plain;
    EXPECT_EQ(plain.TriangulateAuto(), nullptr);
    plain.InsertMeshConstraint(line.get());
    EXPECT_EQ(plain.m_pMesh, nullptr);
    plain.OffsetMesh(1.0);
    plain.ClearMeshFlags();

    // An empty mesh has no boundary to take the loops from.
    EXPECT_EQ(plain.TrimLoopsFromMesh(), 0);
    EXPECT_EQ(c.TrimLoopsFromMesh(), 0);
    EXPECT_EQ(c.m_pTrimLoops, nullptr);
}

TEST(SurfaceBaseTest, FlipNormalReversesV)
{
    Paraboloid s(1, 1);
    s.FlipNormal();
    s.m_pMesh = MeshWithBox(CBox3D());
    s.FlipNormal();
    EXPECT_EQ(s.reversedV, 2);
}

TEST(SurfaceBaseTest, CutPolylines)
{
    Paraboloid s(2, 2);
    EXPECT_EQ(s.GetCutPolylines(0), nullptr);

    s.m_pCutSeries = std::make_unique<CCutSeries>();
    CCutSeries& series = *s.m_pCutSeries;
    // Plane 0: a line of two points, an empty line, a line of one point.
    auto* plane0 = new CCutPlane;
    plane0->Add(Line({{0, 0, 0}, {1, 2, 0}}));
    plane0->Add(Line({}));
    plane0->Add(Line({{2, 1, 0}}));
    series.Add(plane0);
    // Plane 1 cut nothing.
    series.Add(nullptr);
    // Plane 2: only empty lines.
    auto* plane2 = new CCutPlane;
    plane2->Add(Line({}));
    plane2->Add(Line({}));
    series.Add(plane2);
    // Plane 3: no lines.
    series.Add(new CCutPlane);

    std::unique_ptr<CVertexMatrix> rows(s.GetCutPolylines(0));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetSize(), 2);
    ASSERT_EQ(rows->GetAt(0)->GetSize(), 2);
    EXPECT_EQ(rows->GetAt(0)->GetAt(1), CVertex(1, 2, 0.5));
    ASSERT_EQ(rows->GetAt(1)->GetSize(), 1);
    EXPECT_EQ(rows->GetAt(1)->GetAt(0), CVertex(2, 1, 0.5));

    EXPECT_EQ(std::unique_ptr<CVertexMatrix>(s.GetCutPolylines(1)), nullptr);
    std::unique_ptr<CVertexMatrix> empty(s.GetCutPolylines(2));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetSize(), 0);
    EXPECT_EQ(std::unique_ptr<CVertexMatrix>(s.GetCutPolylines(3)), nullptr);
    // The last index and the first beyond it.
    EXPECT_EQ(std::unique_ptr<CVertexMatrix>(s.GetCutPolylines(4)), nullptr);
    EXPECT_EQ(std::unique_ptr<CVertexMatrix>(s.GetCutPolylines(-1)), nullptr);
}

TEST(SurfaceBaseTest, NeutralSlotsOfThePlainSurface)
{
    CSurface s;
    s.SetTypeCode(12);
    EXPECT_EQ(s.GetTypeCode(), 12);
    s.m_Rational = 1;
    EXPECT_EQ(s.IsRational(), 1);
    EXPECT_EQ(s.GetKnotCountU() + s.GetKnotCountV() + s.GetOrderU() + s.GetOrderV(), 0);
    EXPECT_EQ(s.PointAt(1, 2), ORIGIN);
    EXPECT_EQ(s.PointAtFast(1, 2), ORIGIN);
    const double dir[2] = {1, 0};
    for (const CVektor& d : {s.DerivativeU(1, 2), s.DerivativeV(1, 2), s.DerivativeUInSpan(1, 2, 0, 0),
                             s.DerivativeVInSpan(1, 2, 0, 0), s.DirectionalDerivative(1, 2, dir),
                             s.DirectionalDerivativeInSpan(1, 2, 0, 0, dir), s.Normal(1, 2),
                             s.NormalInSpan(1, 2, 0, 0)}) {
        EXPECT_EQ(d.x, 0.0);
        EXPECT_EQ(d.y, 0.0);
        EXPECT_EQ(d.z, 0.0);
    }
    // The output slots write nothing.
    CVektor out[5] = {VEC_X, VEC_X, VEC_X, VEC_X, VEC_X};
    s.TangentFrame(1, 2, out);
    s.SecondDerivatives(1, 2, out);
    s.DerivativesU(1, 2, out);
    s.DerivativesV(1, 2, out);
    for (const CVektor& d : out)
        EXPECT_EQ(d.x, 1.0);
    EXPECT_EQ(s.NewControlNet(), nullptr);
    EXPECT_EQ(s.IsClosed(), 0);
    s.m_ClosedV = 1;
    EXPECT_EQ(s.IsClosed(), 1);
    EXPECT_EQ(s.IsClosedU(), 0);
}
