// Drawing of parameter-space segments on Bezier surfaces: the image of a
// straight segment of the (u, v) plane, walked from patch to patch and
// sampled in each patch with ten steps per span (one segment where the patch
// is linear along the segment). The patch samplings also exist as point
// collection into an array.
#include "CDC3D.h"
#include "Clipping.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPatch.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples per unit of local parameter (one span).
constexpr double SAMPLES_PER_SPAN = 10.0;
// The point count of a patch direction that is linear.
constexpr int LINEAR_COUNT = 2;

// The samples of a patch line from (a, c) to (b, d) in local parameters,
// each handed to emit (the start itself is not): the end alone when linear,
// else 1 + int(10 length) equal steps.
template <class Emit>
void SampleLine(const CPatch& patch, double a, double c, double b, double d, bool linear, Emit emit)
{
    if (linear) {
        emit(patch.PointAtSnapped(b, d));
        return;
    }
    const int n = 1 + int(SAMPLES_PER_SPAN * std::max(std::fabs(b - a), std::fabs(d - c)));
    const double du = (b - a) / n;
    const double dv = (d - c) / n;
    for (int k = 1; k <= n; ++k)
        emit(patch.PointAtSnapped(a + k * du, c + k * dv));
}

auto DrawTo(CDC3D* dc)
{
    return [dc](const CVertex& p) { dc->LineTo3D(p); };
}

auto CollectInto(CVertexArray& out, int& index)
{
    return [&out, &index](const CVertex& p) { out.SetAtGrow(index++, p); };
}

// The span that holds x; when the walk comes from above (descending) and x
// is the breakpoint that starts that span, the span below it, which ends at
// x.
int SpanTowards(const CKnotenvektor& knots, double x, bool descending)
{
    const int i = knots.FindSpan(x);
    if (descending && i > 0 && knots.GetBreakpoint(i) == x)
        return i - 1;
    return i;
}

} // namespace

// ---------------------------------------------------------------- patches

void CPatch::DrawSegment(double a, double c, double b, double d, CDC3D* dc) const
{
    if (dc)
        SampleLine(*this, a, c, b, d, m_CountU == LINEAR_COUNT && m_CountV == LINEAR_COUNT, DrawTo(dc));
}

void CPatch::DrawIsoLineU(double u, double v0, double v1, CDC3D* dc) const
{
    if (dc)
        SampleLine(*this, u, v0, u, v1, m_CountV == LINEAR_COUNT, DrawTo(dc));
}

void CPatch::DrawIsoLineV(double v, double u0, double u1, CDC3D* dc) const
{
    if (dc)
        SampleLine(*this, u0, v, u1, v, m_CountU == LINEAR_COUNT, DrawTo(dc));
}

void CPatch::CollectSegment(double a, double c, double b, double d, int withStart, CVertexArray& out,
                            int& index) const
{
    if (withStart)
        out.SetAtGrow(index++, PointAtSnapped(a, c));
    SampleLine(*this, a, c, b, d, m_CountU == LINEAR_COUNT && m_CountV == LINEAR_COUNT, CollectInto(out, index));
}

void CPatch::CollectIsoLineU(double u, double v0, double v1, int withStart, CVertexArray& out, int& index) const
{
    if (withStart)
        out.SetAtGrow(index++, PointAtSnapped(u, v0));
    SampleLine(*this, u, v0, u, v1, m_CountV == LINEAR_COUNT, CollectInto(out, index));
}

void CPatch::CollectIsoLineV(double v, double u0, double u1, int withStart, CVertexArray& out, int& index) const
{
    if (withStart)
        out.SetAtGrow(index++, PointAtSnapped(u0, v));
    SampleLine(*this, u0, v, u1, v, m_CountU == LINEAR_COUNT, CollectInto(out, index));
}

// ---------------------------------------------------------------- surfaces

void CSurface::DrawParamPolyline(const CVertexArray& params, CDC3D* dc)
{
    for (INT_PTR i = 0; i + 1 < params.GetSize(); ++i)
        DrawRegion(params[i].x, params[i].y, params[i + 1].x, params[i + 1].y, i == 0 ? TRUE : FALSE, dc);
}

void CBezSurf::DrawRegion(double ua, double va, double ub, double vb, int withStart, CDC3D* dc)
{
    if (!dc || m_PatchCount <= 0)
        return;
    if (NearlyEqual(ua, ub)) {
        DrawIsoLineU(ua, va, vb, withStart, dc);
        return;
    }
    if (NearlyEqual(va, vb)) {
        DrawIsoLineV(va, ua, ub, withStart, dc);
        return;
    }
    if (withStart)
        dc->MoveTo3D(PointAtFast(ua, va));
    const int iuEnd = SpanTowards(m_KnotsU, ub, ub > ua);
    const int ivEnd = SpanTowards(m_KnotsV, vb, vb > va);
    const CVertex end(ub, vb, 0.0);
    CVertex p(ua, va, 0.0);
    // Each step leaves one patch; a walk that makes no progress ends after
    // as many steps as there are patches.
    for (int step = 0; step < m_PatchCount; ++step) {
        const int iu = SpanTowards(m_KnotsU, p.x, p.x > ub);
        const int iv = SpanTowards(m_KnotsV, p.y, p.y > vb);
        const ClipRectYUp rect{m_KnotsU.GetBreakpoint(iu), m_KnotsV.GetBreakpoint(iv + 1),
                               m_KnotsU.GetBreakpoint(iu + 1), m_KnotsV.GetBreakpoint(iv)};
        CVertex a = p;
        CVertex b = end;
        if (!ClipSegmentToRect(rect, a, b))
            return;
        GetPatchAt(iu, iv)->DrawSegment(m_KnotsU.GetLocalParam(a.x, iu), m_KnotsV.GetLocalParam(a.y, iv),
                                        m_KnotsU.GetLocalParam(b.x, iu), m_KnotsV.GetLocalParam(b.y, iv), dc);
        p = b;
        if (iu == iuEnd && iv == ivEnd)
            return;
    }
}

namespace {

// The iso line of a Bezier surface at a fixed parameter across the spans of
// the other direction, patch by patch from x0 to x1: draw(span, from, to)
// draws the patch line in the given span between local parameters.
template <class DrawInSpan>
void WalkSpans(const CKnotenvektor& knots, double x0, double x1, DrawInSpan draw)
{
    const int first = knots.FindSpan(x0);
    const double l0 = knots.GetLocalParam(x0, first);
    const int last = knots.FindSpan(x1);
    const double l1 = knots.GetLocalParam(x1, last);
    const bool ascending = x0 < x1;
    const int step = ascending ? 1 : -1;
    const double startSide = ascending ? 0.0 : 1.0;
    const double endSide = ascending ? 1.0 : 0.0;
    int i = first;
    if (l0 != startSide) {
        if (first == last) {
            draw(first, l0, l1);
            return;
        }
        draw(first, l0, endSide);
        i += step;
    }
    for (; i != last && i >= 0 && i < knots.GetSpanCount(); i += step)
        draw(i, startSide, endSide);
    if (l1 != startSide)
        draw(last, startSide, l1);
}

} // namespace

void CBezSurf::DrawIsoLineU(double u, double va, double vb, int withStart, CDC3D* dc)
{
    if (!dc || m_PatchCount <= 0)
        return;
    const int iu = m_KnotsU.FindSpan(u);
    const double lu = m_KnotsU.GetLocalParam(u, iu);
    if (withStart)
        dc->MoveTo3D(PointAtFast(u, va));
    WalkSpans(m_KnotsV, va, vb,
              [&](int iv, double from, double to) { GetPatchAt(iu, iv)->DrawIsoLineU(lu, from, to, dc); });
}

void CBezSurf::DrawIsoLineV(double v, double ua, double ub, int withStart, CDC3D* dc)
{
    if (!dc || m_PatchCount <= 0)
        return;
    const int iv = m_KnotsV.FindSpan(v);
    const double lv = m_KnotsV.GetLocalParam(v, iv);
    if (withStart)
        dc->MoveTo3D(PointAtFast(ua, v));
    WalkSpans(m_KnotsU, ua, ub,
              [&](int iu, double from, double to) { GetPatchAt(iu, iv)->DrawIsoLineV(lv, from, to, dc); });
}
