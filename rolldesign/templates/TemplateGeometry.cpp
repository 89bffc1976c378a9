/*
 * Builds groove outlines from half chains and finds circles through three points. The chain
 * functions leave their inputs as they are and hand the caller a new chain; WholeFromHalf takes
 * its second half from MirroredReversedX and passes both to JoinChains. RollSurfaceOf takes a
 * changeable product because the lookup may build the surface first.
 */
#include "TemplateGeometry.h"

#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/CGeo.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/surfaces/CBezSurf.h"
#include "rolldesign/pass/CWalzprodukt.h"

#include <algorithm>
#include <cmath>

const CBezSurf* RollSurfaceOf(CWalzprodukt& product, int sideCode)
{
    // The product's cached segment surface, built on demand.
    const CGeo* geo = product.GetGeometry(sideCode);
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
    // Reversing makes the ends meet: a half from (5, 0) to (0, 7) gives a copy from (0, 7) to (-5,
    // 0), which continues it. With mirrorFirst the half must start on x = 0 instead.
    const std::unique_ptr<CCseg> mirrored = MirroredReversedX(half);
    return mirrorFirst ? JoinChains(*mirrored, half) : JoinChains(half, *mirrored);
}

namespace {
// Three points whose turn is below this fraction of the squared chord lie
// on one line.
constexpr double COLLINEAR_TOL = 1e-9;
} // namespace

bool CircleThrough(const CVertex& a, const CVertex& b, const CVertex& c, CVertex& centre, double& radius)
{
    const double turn = std::fabs(CrossProduct(b - a, c - a).z);
    const double chord = std::max(SquaredDistance(a, b), std::max(SquaredDistance(a, c), SquaredDistance(b, c)));
    // Three equal points give 0 > 0 and a NaN turn compares false, so the negated test rejects
    // both before a circle is built.
    if (!(turn > COLLINEAR_TOL * chord))
        return false;
    const CCircle circle(a, b, c);
    const CVertex m = circle.GetCenterPoint();
    const double r = circle.GetRadius();
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(r))
        return false;
    centre = m;
    radius = r;
    return true;
}
