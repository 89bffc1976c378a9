// The Bezier surface of a triangle: the planar parallelogram patch over the
// triangle's corners, trimmed by one loop to the triangle's half of it.
#include "CBezSurf.h"

#include "geometry/core/CVertexArray.h"

#include <memory>

CBezSurf::CBezSurf(const CVertex& p0, const CVertex& p1, const CVertex& p2, const CString& name) : CSurface(name)
{
    m_nU = 1;
    m_nV = 1;
    m_PatchCount = 1;
    AllocatePatches();
    CPatch& patch = m_pPatches[0];
    patch.Allocate(2, 2);
    patch.SetControlPoint(0, 0, p0);
    patch.SetControlPoint(1, 0, p1);
    patch.SetControlPoint(0, 1, p2);
    patch.SetControlPoint(1, 1, p1 + (p2 - p0));
    ResetKnotsU();
    ResetKnotsV();
    InvalidateCaches();

    // The loop runs along the patch's u = 0 and v = 0 edges and back over
    // the diagonal, so it keeps the corner p0 and the two edges from it.
    const CVertex corners[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    auto loop = std::make_unique<CVertexArray>(corners, int(std::size(corners)));
    CVertexMatrix loops;
    loops.Add(std::move(loop));
    SetTrimLoops(&loops);
}
