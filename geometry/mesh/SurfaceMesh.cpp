// The members of CSurface that reach into its triangle mesh and triangle
// tree. They live with the mesh code, which sits above the surfaces, so that
// the surfaces hold their mesh caches without seeing the mesh classes.
#include "geometry/surfaces/CSurface.h"

#include "geometry/core/CDisplayCache.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"

#include <memory>

// Deletion needs the complete mesh class, which is visible here but not where the surfaces declare
// their caches.
void CMeshCacheDelete::operator()(CTrirep* mesh) const
{
    delete mesh;
}

void CMeshCacheDelete::operator()(CTriTree* tree) const
{
    delete tree;
}

// An existing tree is kept as it is, so whoever replaces the mesh must free the tree first, as
// Triangulate does.
void CSurface::BuildTriangleTree()
{
    if (m_pTriTree || !m_pMesh)
        return;
    m_pMesh->UpdateBoundingBox();
    // The tree gets an array of its own, handed over by release(); a mesh without triangles gives
    // a tree over an empty array.
    auto copy = m_pMesh->GetTriangles() ? std::make_unique<CTripelArray>(*m_pMesh->GetTriangles())
                                      : std::make_unique<CTripelArray>();
    m_pTriTree = std::make_unique<CTriTree>(copy.release());
}

int CSurface::TrimLoopsFromMesh()
{
    if (!m_pMesh)
        return 0;
    std::unique_ptr<CVertexMatrix> boundary(m_pMesh->GetBoundaryPolylines());
    if (!boundary)
        return 0;
    // The boundary is freed when this function returns, so SetTrimLoops must not hold on to the
    // pointer.
    SetTrimLoops(boundary.get());
    return 1;
}

// Takes over the mesh boundary only if its whole box lies inside the given one; otherwise it
// answers 0 and the trim loops stay as they were.
int CSurface::TrimLoopsFromMeshWithin(const CBox2D& box)
{
    if (!m_pMesh)
        return 0;
    std::unique_ptr<CVertexMatrix> boundary(m_pMesh->GetBoundaryPolylines());
    if (!boundary || !box.ContainsBox(CBox2D(boundary->GetBox())))
        return 0;
    SetTrimLoops(boundary.get());
    return 1;
}

void CSurface::InsertMeshConstraint(CVertexArray* polyline)
{
    if (!m_pMesh)
        TriangulateForConstraints();
    // Tested again because triangulation can end without a mesh, for instance on a surface without
    // patches; the polyline is then dropped silently.
    if (m_pMesh)
        m_pMesh->InsertConstraintPolyline(polyline);
}

void CSurface::InsertMeshConstraints(CVertexMatrix* polylines)
{
    if (!m_pMesh)
        TriangulateForConstraints();
    if (m_pMesh)
        m_pMesh->AddConstraintPolylines(polylines);
}

namespace {
// Triangulation parameters relative to the surface's size s.
constexpr double AUTO_TOLERANCE = 0.001;
// With s = 50 the tolerance is 0.05, the length limit 5, and a cell side starts from at least 3
// steps before the counts are balanced.
constexpr double AUTO_LENGTH = 0.1;
constexpr int AUTO_MIN_STEPS = 3;
} // namespace

CTrirep* CSurface::TriangulateAuto()
{
    // The box comes from the present mesh if there is one, else from the display cache, so it must
    // be read before Triangulate frees the old mesh.
    const CBox3D box = GetBoundingBox();
    // An empty box has no size (its diagonal would be infinite): the
    // default parameters serve then. A flat box is not empty here.
    if (box.xmin > box.xmax || box.ymin > box.ymax || box.zmin > box.zmax) {
        Triangulate(CTriParams());
        return m_pMesh.get();
    }
    const double s = box.DiagonalLength();
    Triangulate(CTriParams(AUTO_TOLERANCE * s, AUTO_LENGTH * s, AUTO_MIN_STEPS));
    return m_pMesh.get();
}

// While the flag is set, Triangulate skips EvaluateNormals, so a mesh built here still lacks that
// step. The destructor clears the flag even when triangulation throws.
CTrirep* CSurface::TriangulateForConstraints()
{
    struct Deferred {
        bool& flag;
        explicit Deferred(bool& f) : flag(f) { flag = true; }
        ~Deferred() { flag = false; }
    } deferred(m_DeferMeshNormals);
    return TriangulateAuto();
}

// Triangulate cuts the parameter bounds down to the held region: bounds 0 to 10 in u with a region
// from 8 to 12 leave 8 to 10, widened if that is too thin a part of a knot span. If nothing is
// left when it builds anew, the result is null.
CTrirep* CSurface::TriangulateForConstraints(const CBox2D& region)
{
    struct Region {
        std::optional<CBox2D>& held;
        Region(std::optional<CBox2D>& h, const CBox2D& r) : held(h) { held = r; }
        ~Region() { held.reset(); }
    } within(m_MeshRegion, region);
    return TriangulateForConstraints();
}

double CSurface::GetMeshTolerance() const
{
    // A negative tolerance tells the caller that there is no mesh.
    return m_pMesh ? m_pMesh->m_Params.tolerance : -1.0;
}

CTriParams CSurface::GetMeshParams() const
{
    return m_pMesh ? m_pMesh->m_Params : CTriParams();
}

void CSurface::OffsetMesh(double distance)
{
    if (m_pMesh)
        m_pMesh->OffsetAlongNormals(distance);
}

void CSurface::ClearMeshFlags()
{
    if (m_pMesh)
        m_pMesh->ClearTriangleFlags();
}

// Uses the mesh's box first, then the display cache's; with neither, the default box is returned,
// which callers must be ready for.
CBox3D CSurface::GetBoundingBox() const
{
    if (m_pMesh)
        return m_pMesh->GetBoundingBox();
    if (m_pDisplayCache)
        return m_pDisplayCache->GetBoundingBox();
    return CBox3D();
}

int CSurface::GetFacetCount() const
{
    return m_pMesh ? m_pMesh->GetFacetCount() : 0;
}

// The box test rejects cheaply before the triangles are searched. Without a mesh, passing the box
// test already counts as a hit.
int CSurface::Intersects(const CGeo& other) const
{
    if (!GetBoundingBox().ClipSegment(other))
        return 0;
    return m_pMesh ? m_pMesh->HitsLine(other) : 1;
}

// Follows the same two steps as Intersects, but a miss of the box is -1.0 and a box hit without a
// mesh is 1.0.
double CSurface::Classify(const CGeo& segment) const
{
    if (!GetBoundingBox().ClipSegment(segment))
        return -1.0;
    return m_pMesh ? m_pMesh->IntersectLine(segment) : 1.0;
}

// The surface is reversed in v and a present mesh is flipped with it, so both keep facing the same
// way without a new triangulation.
void CSurface::FlipNormal()
{
    ReverseV();
    if (m_pMesh)
        m_pMesh->FlipNormal();
}
