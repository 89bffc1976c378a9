// CBezSurf: curves where a plane cuts the surface. The nearest cut line of
// a plane is traced as a curve, or, where the cut crosses the u
// breakpoints, rebuilt as a chain of one cubic per patch column whose inner
// control points come from the patches raised to cubic and snapped to a
// plane.

#include "CBezSurf.h"

#include "geometry/algorithms/CCutSeries.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

namespace {
constexpr int CHAIN_DEGREE = 3;
// The edge of a patch that is snapped to the joint's plane: v start.
constexpr int SNAP_SIDE = SIDE_V_START;
} // namespace

CVertexArray* CBezSurf::NearestPlaneCutLine(const CPlane& plane, const CVertex& ref)
{
    CVertexArray at;
    at.Add(plane.m_Point);
    CutByPlanes(at, plane.m_Normal);
    if (!m_pCutSeries || m_pCutSeries->GetSize() == 0)
        return nullptr;
    const CCutPlane* lines = m_pCutSeries->GetAt(0);
    if (!lines)
        return nullptr;
    int best = -1;
    double nearest = DBL_MAX;
    for (INT_PTR n = 0; n < lines->GetSize(); ++n) {
        const CCutLine* line = lines->GetAt(n);
        if (!line)
            continue;
        for (INT_PTR i = 0; i < line->GetSize(); ++i) {
            const double d = PointDistance((*line)[i].point, ref);
            if (d < nearest) {
                nearest = d;
                best = int(n);
            }
        }
    }
    return best < 0 ? nullptr : m_pCutSeries->GetCutLine(0, best);
}

CCseg* CBezSurf::PlaneCutCurves(const CPlane& plane, const CVertex& ref, double tolerance)
{
    std::unique_ptr<CVertexArray> line(NearestPlaneCutLine(plane, ref));
    if (!line || line->GetSize() == 0)
        return nullptr;
    return TraceLoopCurve(*line, tolerance);
}

CCseg* CBezSurf::KnotChain(const CVertex* points, int count, const CPlane* fixedPlane) const
{
    // One chain point for every parameter point on a u breakpoint and two
    // inner points per cubic between them.
    int onBreakpoints = 0;
    for (int i = 0; i < count; ++i)
        if (m_KnotsU.IsBreakpoint(points[i].x))
            ++onBreakpoints;
    if (onBreakpoints < 2)
        return nullptr;
    std::vector<CVertex> chain(size_t(CHAIN_DEGREE * (onBreakpoints - 1) + 1));
    // The control point next to the joint towards the neighbouring point Q
    // (parameter uq): from a copy of the patch on Q's side raised to cubic
    // in u and snapped to the plane through P holding the chord to Q and the
    // surface normal (or to the fixed plane). The side follows Q, so a cut
    // running towards lower u is rebuilt as well.
    auto inner = [&](const CVertex& P, const CVertex& Q, double u, double uq, double v, int iu, int iv) {
        const bool after = uq > u;
        const int column = after ? iu : iu - 1;
        if (column < 0 || column >= m_nU)
            return P;
        std::unique_ptr<CPlane> own;
        const CPlane* plane = fixedPlane;
        if (!plane) {
            const CVektor N = NormalInSpan(u, v, column, iv);
            own = std::make_unique<CPlane>(P, Q, Normalize(CrossProduct(CVektor(P, Q), N)));
            plane = own.get();
        }
        CPatch copy = *GetPatchAt(column, iv);
        if (copy.GetCountU() < CHAIN_DEGREE + 1)
            copy.ElevateDegreeU(CHAIN_DEGREE);
        copy.SnapEdgeToPlane(plane, SNAP_SIDE);
        return copy.GetControlPoint(after ? 1 : copy.GetCountU() - 2, 0);
    };
    // The neighbouring point on a u breakpoint in the given direction.
    auto neighbour = [&](int i, int step) {
        for (int j = i + step; j >= 0 && j < count; j += step)
            if (m_KnotsU.IsBreakpoint(points[j].x))
                return j;
        return -1;
    };
    int k = -1;
    for (int i = 0; i < count; ++i) {
        if (!m_KnotsU.IsBreakpoint(points[i].x))
            continue;
        ++k;
        const double u = m_KnotsU.NearestBreakpoint(points[i].x);
        const double v = points[i].y;
        const int iu = m_KnotsU.NearestBreakpointIndex(u);
        const int iv = std::min(m_KnotsV.FindSpan(v), m_nV - 1);
        const CVertex P = PointAt(u, v);
        chain[size_t(CHAIN_DEGREE * k)] = P;
        if (i < count - 1 && k < onBreakpoints - 1) {
            const int j = neighbour(i, 1);
            const CVertex Q = PointAt(points[i + 1].x, points[i + 1].y);
            chain[size_t(CHAIN_DEGREE * k + 1)] = inner(P, Q, u, points[j].x, v, iu, iv);
        }
        if (k > 0) {
            const int j = neighbour(i, -1);
            const CVertex Q = PointAt(points[i - 1].x, points[i - 1].y);
            chain[size_t(CHAIN_DEGREE * k - 1)] = inner(P, Q, u, points[j].x, v, iu, iv);
        }
    }
    return new CCseg(k, chain.data(), CHAIN_DEGREE);
}

CCseg* CBezSurf::PlaneCutKnotChain(const CVertex* points, int count) const
{
    return KnotChain(points, count, nullptr);
}

CCseg* CBezSurf::PlaneCutCubicChain(const CPlane& plane)
{
    std::unique_ptr<CVertexArray> line(NearestPlaneCutLine(plane, ORIGIN));
    if (!line || line->GetSize() == 0)
        return nullptr;
    // Cut points on a u breakpoint sit exactly on it.
    for (INT_PTR i = 0; i < line->GetSize(); ++i) {
        CVertex& p = (*line)[i];
        if (m_KnotsU.IsBreakpoint(p.x))
            p.x = m_KnotsU.NearestBreakpoint(p.x);
    }
    return KnotChain(line->GetData(), int(line->GetSize()), &plane);
}
