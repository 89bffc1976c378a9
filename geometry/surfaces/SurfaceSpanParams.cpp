// Parameters warped inside their knot spans, and the tracing of a parameter
// segment as a chain of cubics.
#include "CSurface.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CurveFitting.h"

#include <memory>
#include <vector>

namespace {

// Parameter directions: 1 is u, any other v.
constexpr int DIRECTION_U = 1;
// The densification of a traced segment: by curvature only (a step this
// large gives no chord count), at most 30 pieces per piece between knot
// lines, which are crossed and not followed.
constexpr double TRACE_STEP = 1000.0;
constexpr int TRACE_FLAG = 0;
constexpr int CUBIC = 3;

} // namespace

void CSurface::PointsToSpanParams(int direction, CVertexArray& points) const
{
    const bool inU = direction == DIRECTION_U;
    const CKnotenvektor& knots = inU ? m_KnotsU : m_KnotsV;
    const bool nurbs = IsNurbsSurf() != 0;
    for (INT_PTR k = 0; k < points.GetSize(); ++k) {
        double& x = inU ? points[k].x : points[k].y;
        const int i = knots.FindSpan(x);
        const double t = knots.GetLocalParam(x, i);
        const double w = nurbs ? ParamWarpA(t) : ParamWarpB(t);
        x = knots.GetBreakpoint(i) + w * knots.GetSpanLength(i);
    }
}

void CSurface::WarpLoopParams(int direction)
{
    if (!m_pTrimLoops)
        return;
    InvalidateCaches();
    for (INT_PTR r = 0; r < m_pTrimLoops->GetSize(); ++r)
        PointsToSpanParams(direction, *m_pTrimLoops->GetAt(r));
}

CCseg* CSurface::TraceParamSegment(const CVertex& a, const CVertex& b, double tolerance) const
{
    CVertexArray segment;
    segment.Add(a);
    segment.Add(b);
    const std::unique_ptr<CVertexArray> crossed(InsertKnotLineCrossings(segment, TRACE_FLAG));
    const std::unique_ptr<CVertexArray> params(DensifyParamPolyline(*crossed, tolerance, TRACE_STEP, TRACE_FLAG));
    const int pieces = int(params->GetSize()) - 1;
    if (pieces < 1)
        return nullptr;
    std::vector<CVertex> points(static_cast<size_t>(CUBIC * pieces + 1));
    for (int k = 0; k < pieces; ++k) {
        const CVertex& p = (*params)[k];
        const CVertex& q = (*params)[k + 1];
        const int iu = m_KnotsU.FindSpan(0.5 * (p.x + q.x));
        const int iv = m_KnotsV.FindSpan(0.5 * (p.y + q.y));
        const double d[2] = {q.x - p.x, q.y - p.y};
        CVertex* cubic = &points[size_t(CUBIC * k)];
        cubic[0] = PointAt(p.x, p.y);
        cubic[CUBIC] = PointAt(q.x, q.y);
        SetCubicTangentPoints(cubic, DirectionalDerivativeInSpan(p.x, p.y, iu, iv, d),
                              DirectionalDerivativeInSpan(q.x, q.y, iu, iv, d));
    }
    return new CCseg(pieces, points.data(), CUBIC);
}
