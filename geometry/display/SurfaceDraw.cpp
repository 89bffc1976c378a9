// The display cache of free-form surfaces: iso-parameter lines on the inner
// breakpoints (inside the trim loops when there are any) and the trim loops
// themselves, traced on the surface into 3D polylines; and the control nets
// of Bezier and NURBS surfaces.
#include "CDC3D.h"
#include "geometry/core/CDisplayCache.h"
#include "CDrawParams.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CSurface.h"

#include <cfloat>
#include <memory>
#include <vector>

namespace {

// Two breakpoints closer than this make one line.
constexpr double ISO_LINE_TOL = 1e-6;
// The tracing of parameter lines and loops on the surface.
constexpr double ISO_TRACE_TOL = 0.02;
constexpr double ISO_TRACE_LIMIT = 1000.0;
constexpr int ISO_TRACE_FLAG = 1;

// Parameter axes of the scan lines (CVertexArray::ScanLineCrossings).
constexpr int AXIS_U = 0; // a line of constant u
constexpr int AXIS_V = 1; // a line of constant v

// The pens of a control net: its rows (along u) and its columns (along v).
constexpr COLORREF NET_ROW_COLOR = RGB(255, 200, 200);
constexpr COLORREF NET_COLUMN_COLOR = RGB(200, 200, 255);

// The breakpoints of one direction at which iso lines are drawn: from the
// one after the span that holds lo up to the span that holds hi, and the
// next when it lies still below hi. Strictly inside (lo, hi) when bounded,
// otherwise every inner and the upper breakpoint.
std::vector<double> IsoValues(const CKnotenvektor& knots, double lo, double hi, bool bounded)
{
    const int first = knots.FindSpan(lo) + 1;
    int last = knots.FindSpan(hi);
    if (knots.GetBreakpoint(last) + ISO_LINE_TOL < hi)
        ++last;
    double drawn = bounded ? lo : -DBL_MAX;
    const double limit = bounded ? hi : DBL_MAX;
    std::vector<double> values;
    for (int i = first; i <= last; ++i) {
        const double x = knots.GetBreakpoint(i);
        if (x > drawn + ISO_LINE_TOL && x < limit) {
            values.push_back(x);
            drawn = x;
        }
    }
    return values;
}

void AddParamLine(CVertexMatrix& lines, const CVertex& a, const CVertex& b)
{
    auto line = std::make_unique<CVertexArray>();
    line->Add(a);
    line->Add(b);
    lines.Add(std::move(line));
}

// The iso lines of one direction at the values: the whole rectangle's width
// without loops, else the pieces inside the loops.
void AddIsoLines(CVertexMatrix& lines, const std::vector<double>& values, int axis, const CBox2D& box,
                 const CVertexMatrix* loops)
{
    const auto point = [axis](double fixed, double along) {
        return axis == AXIS_U ? CVertex(fixed, along, 0.0) : CVertex(along, fixed, 0.0);
    };
    for (const double x : values) {
        if (!loops) {
            if (axis == AXIS_U)
                AddParamLine(lines, point(x, box.ymin), point(x, box.ymax));
            else
                AddParamLine(lines, point(x, box.xmin), point(x, box.xmax));
            continue;
        }
        std::vector<double> crossings;
        loops->ScanLineCrossings(x, axis, crossings);
        for (size_t k = 0; k + 1 < crossings.size(); k += 2)
            AddParamLine(lines, point(x, crossings[k]), point(x, crossings[k + 1]));
    }
}

} // namespace

void CSurface::UpdateDisplayCache()
{
    FreeDisplayCache();
    const CBox2D box = GetParamBounds();
    const CVertexMatrix* loops = GetTrimLoopCount() > 0 ? m_pTrimLoops.get() : nullptr;
    const bool bounded = loops != nullptr;

    CVertexMatrix lines;
    AddIsoLines(lines, IsoValues(m_KnotsU, box.xmin, box.xmax, bounded), AXIS_U, box, loops);
    AddIsoLines(lines, IsoValues(m_KnotsV, box.ymin, box.ymax, bounded), AXIS_V, box, loops);

    // Each line is traced across the knot lines and densified on the
    // surface, the same as a trim loop.
    CVertexMatrix traced;
    for (INT_PTR r = 0; r < lines.GetSize(); ++r) {
        const std::unique_ptr<CVertexArray> crossed(InsertKnotLineCrossings(*lines.GetAt(r), ISO_TRACE_FLAG));
        if (!crossed)
            continue;
        if (CVertexArray* dense = DensifyParamPolyline(*crossed, ISO_TRACE_TOL, ISO_TRACE_LIMIT, ISO_TRACE_FLAG))
            traced.Add(dense);
    }
    auto cache = std::make_unique<CDisplayCache>();
    const std::unique_ptr<CVertexMatrix> isoPoints(TrimLoopsToMatrix(traced));
    cache->AddPolylines(*isoPoints);
    if (loops) {
        const std::unique_ptr<CVertexMatrix> loopParams(TrimLoopsToPolylines(ISO_TRACE_TOL, ISO_TRACE_LIMIT, ISO_TRACE_FLAG));
        const std::unique_ptr<CVertexMatrix> loopPoints(TrimLoopsToMatrix(*loopParams));
        cache->AddPolylines(*loopPoints);
    }
    m_pDisplayCache = cache.release();
}

void CBezSurf::UpdateDisplayCache()
{
    CSurface::UpdateDisplayCache();
}

namespace {

// The rows (along u, first pen) and then the columns (along v, second pen)
// of a net of columns x rows points; the context's pen is kept.
template <class PointAt>
void DrawNet(CDC3D* dc, CPen& rowPen, CPen& columnPen, int columns, int rows, PointAt point)
{
    dc->SelectObject(&rowPen);
    for (int row = 0; row < rows; ++row) {
        dc->MoveTo3D(point(0, row));
        for (int column = 1; column < columns; ++column)
            dc->LineTo3D(point(column, row));
    }
    dc->SelectObject(&columnPen);
    for (int column = 0; column < columns; ++column) {
        dc->MoveTo3D(point(column, 0));
        for (int row = 1; row < rows; ++row)
            dc->LineTo3D(point(column, row));
    }
}

// Draws the nets that draw() gives with the two net pens, then selects the
// context's pen again.
template <class Draw>
void DrawWithNetPens(CDC3D* dc, Draw draw)
{
    CPen* kept = dc->GetCurrentPen();
    CPen rowPen(PS_SOLID, 0, NET_ROW_COLOR);
    CPen columnPen(PS_SOLID, 0, NET_COLUMN_COLOR);
    draw(rowPen, columnPen);
    if (kept)
        dc->SelectObject(kept);
    rowPen.DeleteObject();
    columnPen.DeleteObject();
}

} // namespace

void CBezSurf::DrawControlNet(CDrawParams* params)
{
    if (!IsBezSurf() || !params || !params->m_pTarget)
        return;
    CDC3D* dc = params->m_pTarget;
    DrawWithNetPens(dc, [&](CPen& rowPen, CPen& columnPen) {
        for (int i = 0; i < m_PatchCount; ++i) {
            const CPatch& patch = m_pPatches[i];
            DrawNet(dc, rowPen, columnPen, patch.GetCountU(), patch.GetCountV(),
                    [&](int column, int row) { return patch.GetControlPoint(column, row); });
        }
    });
}

void CNurbsSurf::DrawControlNet(CDrawParams* params)
{
    if (!IsNurbsSurf() || !params || !params->m_pTarget || !m_ppPoints)
        return;
    CDC3D* dc = params->m_pTarget;
    DrawWithNetPens(dc, [&](CPen& rowPen, CPen& columnPen) {
        DrawNet(dc, rowPen, columnPen, GetPointCountU(), GetPointCountV(),
                [&](int column, int row) { return GetControlPoint(column, row); });
    });
}
