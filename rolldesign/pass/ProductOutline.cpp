// The longitudinal outlines of a rolled product and its drawing: the half
// measures of the positions' sections plotted along the product, corners
// rounded by the positions' fillet radii, kept as a contour and as its
// spline copy; drawn with side B above the axis and side A below it, a line
// at every position end, the shape labels and the position numbers.
#include "CWalzposition.h"
#include "CWalzprodukt.h"
#include "ParameterIds.h"
#include "SectionCodes.h"
#include "ShapeNames.h"

#include "geometry/algorithms/MeetPoints.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/CDoubleArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CComposite.h"
#include "geometry/display/CDC3D.h"
#include "geometry/display/CDrawParams.h"
#include "geometry/display/LabelRows.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "platform/CArray.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int OUTLINE_CURVE_CACHE = 2;
constexpr int OUTLINE_CODE_MASK = 0x3F;
constexpr std::array<int, 6> kOutlineCodes = {5, 9, 49, 6, 10, 50};
// A last step that rises by more than this gets a horizontal run-out.
constexpr double RUN_OUT_RISE = 0.01;
// Curves that end within this of the total length are drawn untrimmed.
constexpr double TRIM_SLACK = 0.01;
// The Newton search for a position line starts this far after the last.
constexpr double POSITION_PARAM_STEP = 2.0;
constexpr double FIRST_POSITION_PARAM = -2.0;
constexpr int OUTLINE_SAMPLES = 500;
// Rows that the labels and numbers of short positions may take.
constexpr int LABEL_ROWS = 5;
// A shape label inside the product keeps this much (logical units) clear of
// the outline above and below it.
constexpr int LABEL_OUTLINE_CLEARANCE = 1;

} // namespace

int CWalzprodukt::OutlineSlotIndex(int code)
{
    const int key = code & OUTLINE_CODE_MASK;
    for (size_t i = 0; i < kOutlineCodes.size(); ++i)
        if (kOutlineCodes[i] == key)
            return int(i);
    return -1;
}

void CWalzprodukt::BuildOutline(int code)
{
    const int slot = OutlineSlotIndex(code);
    if (slot < 0)
        return;
    auto& cell = m_outlines[size_t(slot)];
    cell.reset();
    const std::unique_ptr<CVertexArray> points = SampleProfile(code);
    const int n = int(points->GetSize());
    if (n < 2)
        return;
    CDoubleArray radii;
    for (int i = 0; i < n; ++i)
        radii.Add(i == 0 ? 0.0 : GetPosition(i)->m_dFilletRadius);
    const CVertex p = points->GetAt(n - 2);
    const CVertex q = points->GetAt(n - 1);
    const bool runOut = std::fabs(q.y - p.y) > RUN_OUT_RISE;
    if (runOut) {
        points->Add(CVertex(q.x + (q.x - p.x), q.y, 0.0));
        radii.Add(0.0);
    }
    auto outline = std::make_unique<CComposite>(*points, radii);
    if (runOut && outline->Count() > 0) {
        const int arc = outline->ArcBefore(outline->Count());
        if (arc >= 0) {
            CGeo& element = outline->Element(arc);
            const CVertex cut = MeetPointLine(element, CLine(q, CVektor(0.0, -1.0, 0.0)), -1.0);
            element.TrimEndTo(cut);
            if (arc + 1 < outline->Count())
                outline->DeleteElements(arc + 1, outline->Count() - arc - 1);
        } else {
            // A sharp last corner: the run-out goes.
            int keep = outline->Count();
            while (keep > 1 && outline->Element(keep - 1).GetStartPoint().x >= q.x - GEO_TOL)
                --keep;
            if (keep < outline->Count())
                outline->DeleteElements(keep, outline->Count() - keep);
        }
    }
    cell = std::move(outline);
}

CComposite* CWalzprodukt::GetOutline(int code)
{
    const int slot = OutlineSlotIndex(code);
    if (slot < 0)
        return nullptr;
    if (!m_outlines[size_t(slot)])
        BuildOutline(code);
    return m_outlines[size_t(slot)].get();
}

void CWalzprodukt::BuildOutlineCurve(int code)
{
    const int slot = OutlineSlotIndex(code);
    if (slot < 0)
        return;
    auto& cell = m_cache[OUTLINE_CURVE_CACHE][size_t(slot)];
    cell.reset();
    if (CComposite* outline = GetOutline(code))
        cell.reset(MakeCsegFromCurves(*outline));
}

CCseg* CWalzprodukt::GetContourGeometry(int code)
{
    const int slot = OutlineSlotIndex(code);
    if (slot < 0)
        return nullptr;
    if (!m_cache[OUTLINE_CURVE_CACHE][size_t(slot)])
        BuildOutlineCurve(code);
    return static_cast<CCseg*>(m_cache[OUTLINE_CURVE_CACHE][size_t(slot)].get());
}

double CWalzprodukt::GetMaxSectionWidth() const
{
    double w = 0.0;
    for (int i = 0; i < GetPositionCount(); ++i)
        w = std::max(w, SectionDimension(GetPosition(i)->GetSection(), MEASURE_WIDTH));
    return w;
}

// ---- drawing ----

// The ends of every position line: the side-B point above the axis and
// the mirrored side-A point below it, found along the two outline curves
// in order. Empty without the curves.
std::vector<std::pair<CVertex, CVertex>> CWalzprodukt::PositionLineEnds(const CCseg& sideB, const CCseg& sideA) const
{
    std::vector<std::pair<CVertex, CVertex>> ends;
    double x = 0.0;
    double t = FIRST_POSITION_PARAM;
    for (int i = 0; i < GetPositionCount(); ++i) {
        x += GetPosition(i)->m_dLength;
        const CPlane plane(CVertex(x, 0.0, 0.0), VEC_X);
        t = sideB.IntersectPlane(t + POSITION_PARAM_STEP, plane);
        const double u = sideA.IntersectPlane(t, plane);
        ends.emplace_back(sideB.GetPointAt(t), sideA.GetPointAt(u));
    }
    return ends;
}

void CWalzprodukt::Draw(const CDrawParams& params, int withNames, int withNumbers)
{
    CDC3D* dc = params.m_pTarget;
    const CCseg* a = GetContourGeometry(MEASURE_HEIGHT_A);
    const CCseg* b = GetContourGeometry(MEASURE_HEIGHT_B);
    if (!dc || !a || !b)
        return;
    CCseg sideA(*a);
    CCseg sideB(*b);
    MirrorGeo(&sideA, PLANE_Y);
    const std::vector<std::pair<CVertex, CVertex>> ends = PositionLineEnds(sideB, sideA);
    for (const auto& [top, bottom] : ends) {
        dc->MoveTo3D(top);
        dc->LineTo3D(bottom);
    }
    const double X = GetTotalLength();
    for (CCseg* curve : {&sideB, &sideA}) {
        if (curve->GetEndPoint().x > X + TRIM_SLACK && curve->m_SegmentCount > 0) {
            const double start = curve->m_Knots.GetBreakpoint(curve->m_SegmentCount - 1);
            const double end = curve->IntersectPlane(start, CPlane(CVertex(X, 0.0, 0.0), VEC_X));
            if (std::isfinite(end) && end > curve->m_StartParam)
                curve->TrimToRange(curve->m_StartParam, end);
        }
    }
    sideB.Draw(params);
    sideA.Draw(params);
    if (withNames)
        DrawShapeNames(dc);
    if (withNumbers)
        DrawPositionNumbers(dc);
}

// Each label stands on the axis just after its position's end, half a
// character clear of the position's line (centred on it, the line ran
// through the text). A label stands inside the product only where it has
// room there: clear of the next position's line and within the outline's
// height at both ends of its position; the last label stands after the
// product's end, outside it. A label without that room is left out rather
// than drawn over the lines, the outline or another label (where a
// product is drawn small, as the rows of the pass-rows view are, the
// labels ran over all of them); zooming in brings it back.
void CWalzprodukt::DrawShapeNames(CDC3D* dc)
{
    if (!dc)
        return;
    const CString& round = ShapeLabel(SECTION_ROUND);
    const int h = std::abs(dc->GetTextExtent(round, 1).cy);
    const int gap = std::abs(dc->GetTextExtent(round, 1).cx) / 2;
    std::vector<std::pair<CVertex, CVertex>> ends;
    if (const CCseg* a = GetContourGeometry(MEASURE_HEIGHT_A)) {
        if (const CCseg* b = GetContourGeometry(MEASURE_HEIGHT_B)) {
            CCseg sideA(*a);
            MirrorGeo(&sideA, PLANE_Y);
            ends = PositionLineEnds(*b, sideA);
        }
    }
    std::vector<CPoint> at;
    std::vector<CString> texts;
    std::vector<bool> inside;
    double x = 0.0;
    for (int i = 0; i < GetPositionCount(); ++i) {
        const CWalzposition* pos = GetPosition(i);
        x += pos->m_dLength;
        const CQuerschnitt* s = pos->GetSection();
        texts.push_back(ShapeLabel(s ? s->m_nFlags : 0));
        const CPoint end = dc->ProjectPoint(CVertex(x, 0.0, 0.0));
        at.push_back(CPoint(end.x + gap, end.y));
        const int w = std::abs(dc->GetTextExtent(texts.back(), texts.back().GetLength()).cx);
        bool fits = i + 1 == GetPositionCount();
        if (!fits && size_t(i + 1) < ends.size()) {
            // Room up to the next line, and half a text height (and the
            // clearance) above and below the axis at both lines.
            const int next = dc->ProjectPoint(ends[size_t(i + 1)].first).x;
            fits = at.back().x + w + gap <= next;
            for (size_t k : {size_t(i), size_t(i + 1)}) {
                const int top = std::abs(dc->ProjectPoint(ends[k].first).y - end.y);
                const int bottom = std::abs(dc->ProjectPoint(ends[k].second).y - end.y);
                fits = fits && std::min(top, bottom) > h / 2 + LABEL_OUTLINE_CLEARANCE;
            }
        }
        inside.push_back(fits);
    }
    const UINT old = dc->SetTextAlign(TA_LEFT);
    for (size_t i = 0; i < texts.size(); ++i)
        if (inside[i])
            dc->TextOut(at[i].x, at[i].y + h / 2, texts[i]);
    dc->SetTextAlign(old);
}

// The numbers stand below the widest section; one that would overlap the
// number before it moves a text height further away from the product.
void CWalzprodukt::DrawPositionNumbers(CDC3D* dc)
{
    if (!dc)
        return;
    const double W = GetMaxWidth();
    CVertex point(0.0, -W / 2.0, 0.0);
    // Away from the product: the direction in which -y projects.
    const int away = dc->ProjectPoint(CVertex(0.0, -W, 0.0)).y < dc->ProjectPoint(CVertex(0.0, 0.0, 0.0)).y ? -1 : 1;
    std::vector<CPoint> at;
    std::vector<CString> texts;
    std::vector<CSize> extents;
    std::vector<SLabelSpan> spans;
    for (int i = 0; i < GetPositionCount(); ++i) {
        point.x += GetPosition(i)->m_dLength;
        at.push_back(dc->ProjectPoint(point));
        CString text;
        text.Format("%d", i + 1);
        texts.push_back(text);
        extents.push_back(dc->GetTextExtent(text, text.GetLength()));
        const int left = at.back().x - extents.back().cx / 2;
        spans.push_back({left, left + std::abs(extents.back().cx)});
    }
    const int gap = extents.empty() ? 0 : std::abs(extents.front().cx) / 2;
    const std::vector<int> rows = AssignLabelRows(spans, LABEL_ROWS, gap);
    for (size_t i = 0; i < texts.size(); ++i)
        if (rows[i] >= 0)
            dc->TextOut(at[i].x - extents[i].cx / 2,
                        at[i].y - extents[i].cy / 4 + away * rows[i] * std::abs(extents[i].cy), texts[i]);
}

std::unique_ptr<CVertexArray> CWalzprodukt::SampleOutline()
{
    auto result = std::make_unique<CVertexArray>();
    const CCseg* b = GetContourGeometry(MEASURE_HEIGHT_B);
    const CCseg* a = GetContourGeometry(MEASURE_HEIGHT_A);
    if (!a || !b)
        return result;
    for (int i = 0; i < OUTLINE_SAMPLES; ++i) {
        const double f = double(i) / (OUTLINE_SAMPLES - 1);
        const CVertex pb = b->GetPointAt(b->m_StartParam + f * (b->m_EndParam - b->m_StartParam));
        const CVertex pa = a->GetPointAt(a->m_StartParam + f * (a->m_EndParam - a->m_StartParam));
        result->Add(CVertex(pb.x, 2.0 * (pb.y + pa.y), 0.0));
    }
    return result;
}
