// The surfaces built from curves: ruled, revolved and extruded surfaces of
// the class that the curves call for.
#include "CBezSurf.h"
#include "CNurbsSurf.h"

#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CurveFitting.h"

#include <memory>

namespace {

// What the curve preparation accepts: edges and splines.
bool IsRuledCurve(const CGeo* g)
{
    return g && (g->IsEdge() || g->IsSpline());
}

} // namespace

CSurface* MakeRuledSurface(const CGeo& first, const CGeo& second, const CString& name)
{
    std::unique_ptr<CGeo> c1(CopyGeo(first));
    std::unique_ptr<CGeo> c2(CopyGeo(second));
    if (!IsRuledCurve(c1.get()) || !IsRuledCurve(c2.get()))
        return nullptr;
    // The preparation may replace both entries (and deletes what it
    // replaces): the curves are taken back from the array.
    CGeo* pair[2] = {c1.release(), c2.release()};
    MakeCurvesCompatible(pair, 2);
    c1.reset(pair[0]);
    c2.reset(pair[1]);
    if (!c1 || !c2)
        return nullptr;
    if (c1->IsCseg())
        return new CBezSurf(*c1, *c2, name);
    if (c1->IsCnurb())
        return new CNurbsSurf(*c1, *c2, name);
    return nullptr;
}

CSurface* MakeRevolvedSurface(const CGeo* profile, const CRevolveAxis& axis, const CString& name)
{
    if (!profile)
        return nullptr;
    std::unique_ptr<CCnurb> straight;
    if (profile->IsEdge()) {
        straight = std::make_unique<CCnurb>(*profile);
        profile = straight.get();
    }
    if (profile->IsCseg())
        return new CBezSurf(static_cast<const CSpline&>(*profile), axis, name);
    if (profile->IsCnurb())
        return new CNurbsSurf(static_cast<const CSpline&>(*profile), axis, name);
    return nullptr;
}

CSurface* MakeExtrudedSurface(const CGeo& curve, const CVektor& direction, const CString& name)
{
    const std::unique_ptr<CGeo> moved(CopyGeo(curve));
    if (!moved)
        return nullptr;
    TranslateGeo(moved.get(), direction);
    return MakeRuledSurface(curve, *moved, name);
}
