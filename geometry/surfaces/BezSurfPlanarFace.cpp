// CBezSurf: the planar face from a plane, a reference direction and a
// boundary curve lying in the plane. The face is one bilinear patch over
// the boundary's box in the plane's own coordinates, widened on every side;
// the boundary becomes its trim loop through the mesh.

#include "CBezSurf.h"

#include "geometry/core/CBox3D.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/GeoConst.h"

#include <memory>

namespace {

// The face reaches this far beyond the boundary's box on every side.
constexpr double FACE_MARGIN = 1.0;

} // namespace

CBezSurf::CBezSurf(const CPlane& plane, const CVertex& direction, const CGeo& boundary, const CString& name)
    : CSurface(name)
{
    CTransMatrix toPlane;
    CTransMatrix toWorld;
    PlanarFrame(plane, CVektor(direction), toPlane, toWorld);
    CBox3D box;
    {
        std::unique_ptr<CGeo> flat(CopyGeo(boundary));
        if (flat) {
            flat->Transform(toPlane);
            box = flat->GetBoundingBox();
        }
    }
    box.Inflate(FACE_MARGIN);
    m_nU = m_nV = m_PatchCount = 1;
    AllocatePatches();
    CPatch& p = m_pPatches[0];
    p.Allocate(2, 2);
    p.SetControlPoint(0, 0, CVertex(box.xmin, box.ymin, 0.0));
    p.SetControlPoint(1, 0, CVertex(box.xmax, box.ymin, 0.0));
    p.SetControlPoint(0, 1, CVertex(box.xmin, box.ymax, 0.0));
    p.SetControlPoint(1, 1, CVertex(box.xmax, box.ymax, 0.0));
    ResetKnotsU();
    ResetKnotsV();
    ResetTrimLoops();
    Transform(toWorld);
    AddTrimCurves(boundary, 1);
}
