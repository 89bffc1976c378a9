#include "TemplateGeometry.h"

#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/CGeo.h"
#include "geometry/curves/CCseg.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/surfaces/CBezSurf.h"
#include "rolldesign/pass/CWalzprodukt.h"

const CBezSurf* RollSurfaceOf(const CWalzprodukt& product, int sideCode)
{
    // The cache holds the segment surfaces once the plan's 3D geometry has
    // been built (or restored from the document).
    const CGeo* geo = product.GetCachedGeometry(sideCode);
    return geo ? dynamic_cast<const CBezSurf*>(geo) : nullptr;
}

std::unique_ptr<CCseg> StraightChain(const CVertex& a, const CVertex& b) { return std::make_unique<CCseg>(a, b); }

std::unique_ptr<CCseg> JoinChains(const CCseg& a, const CCseg& b)
{
    auto joined = std::make_unique<CCseg>(&a, &b);
    joined->ResetKnots();
    return joined;
}

std::unique_ptr<CCseg> MirroredReversedX(const CCseg& c)
{
    auto copy = std::make_unique<CCseg>(c);
    MirrorGeo(copy.get(), PLANE_X);
    copy->Reverse();
    return copy;
}

std::unique_ptr<CCseg> WholeFromHalf(const CCseg& half, bool mirrorFirst)
{
    const std::unique_ptr<CCseg> mirrored = MirroredReversedX(half);
    return mirrorFirst ? JoinChains(*mirrored, half) : JoinChains(half, *mirrored);
}
