// Evaluation of a Bezier surface at global parameters: the patch of the
// spans, the local parameters, and derivatives divided by the span lengths
// of explicit knot vectors (a uniform vector has span length 1).
#include "CBezSurf.h"

#include "geometry/primitives/CPlane.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/MeetPoints.h"

#include <algorithm>
#include <cmath>

namespace {

// The fillet contact search.
constexpr int FILLET_ITERATIONS = 60;
// Limits one step to a quarter of a unit of global v. With 60 passes the search can request at
// most 15 units of travel from its start value.
constexpr double FILLET_MAX_STEP = 0.25;
// Compared with the requested step in v, not with the remaining distance error.
constexpr double FILLET_CONVERGED = 1e-8;

} // namespace

// Indexes the patch array without checking it, so callers test m_pPatches first and pass valid
// span indices. Naming the spans lets a caller pick the side at a breakpoint: with breakpoints 0,
// 2, 5 and u = 2, iu = 0 gives s = 1 and iu = 1 gives s = 0.
CBezSurf::SpanPoint CBezSurf::Locate(double u, double v, int iu, int iv) const
{
    SpanPoint p;
    p.patch = GetPatchAt(iu, iv);
    p.s = m_KnotsU.GetLocalParam(u, iu);
    p.t = m_KnotsV.GetLocalParam(v, iv);
    // The chain rule needs these divisors: s = (u - b_iu) / a, so dS/du = (dS/ds) / a.
    p.a = m_KnotsU.IsUniform() ? 1.0 : m_KnotsU.GetSpanLength(iu);
    p.b = m_KnotsV.IsUniform() ? 1.0 : m_KnotsV.GetSpanLength(iv);
    return p;
}

CBezSurf::SpanPoint CBezSurf::Locate(double u, double v) const
{
    return Locate(u, v, m_KnotsU.FindSpan(u), m_KnotsV.FindSpan(v));
}

CVertex CBezSurf::PointAt(double u, double v) const
{
    double s = 0.0;
    double t = 0.0;
    const CPatch* p = FindPatch(u, v, &s, &t);
    // FindPatch answers null only for a surface without patches; the base class then supplies the
    // point.
    return p ? p->PointAt(s, t) : CSurface::PointAt(u, v);
}

CVertex CBezSurf::PointAtFast(double u, double v) const
{
    double s = 0.0;
    double t = 0.0;
    const CPatch* p = FindPatch(u, v, &s, &t);
    return p ? p->PointAtSnapped(s, t) : CSurface::PointAt(u, v);
}

CVektor CBezSurf::DerivativeUInSpan(double u, double v, int iu, int iv) const
{
    // Must come before Locate, which would index the missing array.
    if (!m_pPatches)
        return CVektor();
    const SpanPoint p = Locate(u, v, iu, iv);
    return p.patch->DerivativeU(p.s, p.t) / p.a;
}

CVektor CBezSurf::DerivativeU(double u, double v) const
{
    return DerivativeUInSpan(u, v, m_KnotsU.FindSpan(u), m_KnotsV.FindSpan(v));
}

CVektor CBezSurf::DerivativeVInSpan(double u, double v, int iu, int iv) const
{
    if (!m_pPatches)
        return CVektor();
    const SpanPoint p = Locate(u, v, iu, iv);
    return p.patch->DerivativeV(p.s, p.t) / p.b;
}

CVektor CBezSurf::DerivativeV(double u, double v) const
{
    return DerivativeVInSpan(u, v, m_KnotsU.FindSpan(u), m_KnotsV.FindSpan(v));
}

CVektor CBezSurf::DirectionalDerivative(double u, double v, const double* direction) const
{
    int iu = m_KnotsU.FindSpan(u);
    int iv = m_KnotsV.FindSpan(v);
    // From a breakpoint, a backward direction points into the patch before.
    if (direction[0] < 0.0 && m_KnotsU.IsExactBreakpoint(u))
        iu = m_KnotsU.FindSpan(m_KnotsU.PrevBreakpointFrom(u, iu));
    // u and v are tested separately, so a direction pointing backward in both from a grid corner
    // selects the diagonal neighbour.
    if (direction[1] < 0.0 && m_KnotsV.IsExactBreakpoint(v))
        iv = m_KnotsV.FindSpan(m_KnotsV.PrevBreakpointFrom(v, iv));
    return DirectionalDerivativeInPatch(u, v, direction, iu, iv);
}

// Multiplying by a b avoids dividing by the span lengths. For a = 2, b = 4 and d = (1, 1) the
// result is 2 S_t + 4 S_s, which is 8 times S_s / 2 + S_t / 4. Callers needing the true derivative
// must divide by a b.
CVektor CBezSurf::DirectionalDerivativeInPatch(double u, double v, const double* direction, int iu, int iv) const
{
    if (!m_pPatches)
        return CVektor();
    // a b times the derivative along d: (d[1] a) S_t + (d[0] b) S_s.
    const double a = m_KnotsU.GetSpanLength(iu);
    const double b = m_KnotsV.GetSpanLength(iv);
    const double s = m_KnotsU.GetLocalParam(u, iu);
    const double t = m_KnotsV.GetLocalParam(v, iv);
    const CPatch* p = GetPatchAt(iu, iv);
    return (direction[1] * a) * p->DerivativeV(s, t) + (direction[0] * b) * p->DerivativeU(s, t);
}

CVektor CBezSurf::NormalInSpan(double u, double v, int iu, int iv) const
{
    if (!m_pPatches)
        return CVektor();
    // No span division here: positive scaling of the parameters leaves the unit normal unchanged.
    return GetPatchAt(iu, iv)->UnitNormal(m_KnotsU.GetLocalParam(u, iu), m_KnotsV.GetLocalParam(v, iv));
}

CVektor CBezSurf::Normal(double u, double v) const
{
    double s = 0.0;
    double t = 0.0;
    const CPatch* p = FindPatch(u, v, &s, &t);
    return p ? p->UnitNormal(s, t) : CVektor();
}

// Without patches, out is left unwritten. Only the first two vectors are rescaled; out[2] stays as
// the patch gave it.
void CBezSurf::TangentFrame(double u, double v, CVektor out[3]) const
{
    if (!m_pPatches)
        return;
    const SpanPoint p = Locate(u, v);
    p.patch->TangentFrame(p.s, p.t, out);
    out[0] /= p.a;
    out[1] /= p.b;
}

void CBezSurf::SecondDerivatives(double u, double v, CVektor out[5]) const
{
    if (!m_pPatches)
        return;
    const SpanPoint p = Locate(u, v);
    p.patch->SecondDerivatives(p.s, p.t, out);
    out[0] /= p.a;
    out[1] /= p.b;
    // Second derivatives take one divisor per differentiation: spans 2 and 4 divide out[2], out[3]
    // and out[4] by 4, 8 and 16.
    out[2] /= p.a * p.a;
    out[3] /= p.a * p.b;
    out[4] /= p.b * p.b;
}

void CBezSurf::DerivativesU(double u, double v, CVektor out[2]) const
{
    if (!m_pPatches)
        return;
    const SpanPoint p = Locate(u, v);
    p.patch->DerivativesU(p.s, p.t, out);
    out[0] /= p.a;
    out[1] /= p.a * p.a;
}

void CBezSurf::DerivativesV(double u, double v, CVektor out[2]) const
{
    if (!m_pPatches)
        return;
    const SpanPoint p = Locate(u, v);
    p.patch->DerivativesV(p.s, p.t, out);
    out[0] /= p.b;
    out[1] /= p.b * p.b;
}

double CBezSurf::GaussianCurvatureAt(const double* uv) const
{
    double s = 0.0;
    double t = 0.0;
    const CPatch* p = FindPatch(uv, &s, &t);
    // Gaussian curvature does not depend on the parametrization, so the local value holds
    // globally.
    return p ? p->GaussianCurvature(s, t) : 0.0;
}

// Meant to combine the normals of the patches meeting on an inner
// breakpoint; every normal that enters is taken in the span that holds
// (u, v), so the result is that patch's unit normal.
CVektor CBezSurf::NormalAtKnot(double u, double v) const
{
    return Normalize(NormalInSpan(u, v, m_KnotsU.FindSpan(u), m_KnotsV.FindSpan(v)));
}

// Newton-like search in v that replaces the surface by its tangent plane at each pass. Failure to
// converge is not reported: the last v reached is used. Since uv is read first and uvOut written
// last, both may be the same array.
void CBezSurf::SolveFilletContactV(double* uvOut, double radius, const double* uv, CVertex points[2]) const
{
    const double u = uv[0];
    double v = uv[1];
    double factor = 1.0;
    int previousSign = 0;
    const CPlane wall(ORIGIN, VEC_X);
    for (int k = 0; k < FILLET_ITERATIONS; ++k) {
        const CVertex p = PointAt(u, v);
        const CVektor n = Normal(u, v);
        const CVektor sv = DerivativeV(u, v);
        const CLine meet(CPlane(p, n), wall);
        // w lies in the tangent plane, perpendicular to its meeting line with the wall, and is
        // turned to point away from the wall.
        CVektor w = Normalize(CrossProduct(n, meet.m_Direction));
        if (w.x < 0.0)
            w = -w;
        const double h = VectorAngle(VEC_X, n);
        // A circle touching both planes touches each at radius x tan(h / 2) from their meeting
        // line. With radius 5 and h = 90 degrees that is 5, so a point at distance 7 gives
        // residual -2.
        const double residual = radius * std::tan(h / 2.0) - meet.SignedDistance(p);
        // The dot product is the rate at which the distance from the line grows with v, turning
        // the residual into a v step.
        double step = std::clamp(residual / DotProduct(sv, w), -FILLET_MAX_STEP, FILLET_MAX_STEP);
        const int sign = step > 0.0 ? 1 : (step < 0.0 ? -1 : 0);
        if (sign != 0 && previousSign != 0 && sign != previousSign) {
            // A change of sign means the search overshot. The first reversal is halved, the second
            // quartered, which damps oscillation about the solution.
            factor *= 0.5;
            step *= factor;
        }
        previousSign = sign;
        v = m_KnotsV.StepWithinSpan(v, step);
        if (std::fabs(step) <= FILLET_CONVERGED)
            break;
    }
    const CVertex p = PointAt(u, v);
    const CVektor n = Normal(u, v);
    const CLine centres(CPlane(CVertex(radius, 0.0, 0.0), VEC_X), CPlane(p, n, VEC_X));
    // The centre lies at x = radius and at distance radius from p; dropping it onto x = 0 gives
    // the wall's touch point.
    const CVertex c = LinePointAtDistance(centres, p, radius);
    points[0] = CVertex(0.0, c.y, c.z);
    points[1] = p;
    uvOut[0] = u;
    uvOut[1] = v;
}
