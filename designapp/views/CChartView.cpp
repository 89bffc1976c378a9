/*
 * Shows the document's mass distribution as an editable chart and turns device-pixel mouse input
 * into data coordinates, range changes and edits. Build makes the chart over the distribution's
 * items, and DrawArea stores the mapping ratio that later hit tests, pans and zooms read, so input
 * is understood in terms of the last paint. Shifting, editing, colouring and scaling change both
 * the chart's item and the document's item with the same sequence number. Drawing a new curve
 * collects points first, then inserts an item into the document and builds the chart anew.
 */
#include "designapp/views/CChartView.h"

#include "designapp/DrawingFont.h"
#include "designapp/document/CDesignDocument.h"
#include "designapp/document/DesignDocInterfaces.h"

#include "platform/CDC.h"
#include "platform/CRecordingDC.h"
#include "platform/GdiObjects.h"
#include "platform/StringTable.h"
#include "rolldesign/mass/CMassChart.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brontal {

namespace {
constexpr int EVENT_FOCUS_LOST = 8;
constexpr int EVENT_MOVE = 512;
constexpr int EVENT_POINT = 513;
constexpr int EVENT_FINISH = 516;
constexpr int kToolTipChars = 79;

// Works in double, so the product cannot overflow LONG, and rounds to the nearest integer. At
// 254/96, 96 pixels give 254 units and 10 pixels give 26. A zero den returns v unchanged.
LONG Scale(LONG v, int num, int den) { return den ? LONG(std::lround(double(v) * num / den)) : v; }
} // namespace

CChartView::CChartView(CDesignDocument& document, IChartHost& host) : m_document(document), m_host(host)
{
    // The screen's MM_LOMETRIC until the first paint.
    CRecordingDC screen;
    // The mode has to be set before the extents are read, because it determines them.
    screen.SetMapMode(MM_LOMETRIC);
    const CSize w = screen.GetWindowExt(), v = screen.GetViewportExt();
    m_numX = w.cx;
    m_denX = v.cx;
    m_numY = w.cy;
    m_denY = v.cy;
}

// Defined here, where CMassChart is a complete type; the header only forward-declares it and
// unique_ptr needs the full type to delete it.
CChartView::~CChartView() = default;

// Drops the chart alone; picked points, marks and tool-tip state stay.
void CChartView::Clear()
{
    m_pChart.reset();
}

// Discards the old chart first, so a false return leaves no chart, which is the state the mouse
// and edit methods test for.
bool CChartView::Build()
{
    m_pChart.reset();
    CMassenverteilung* mass = m_document.GetMassenverteilung();
    if (!mass || mass->GetItems().CountValid() == 0)
        return false;
    CMasListArray& items = mass->GetItems();
    // Numbers the items before the chart is made, since DocumentItemOf pairs chart and document
    // items by sequence number.
    items.Renumber();
    m_pChart = std::make_unique<CMassChart>(&items);
    const CKaliberplan* plan = m_document.GetKaliberplan();
    const CFertigprodukt* product = plan ? plan->GetFinishedProduct() : nullptr;
    // Without a product there is a single station at 0.
    std::vector<double> stations = product ? product->GetCumulativeLengths() : std::vector<double>{0.0};
    // Converts the stations when the distribution and the product are in different dimension
    // states. With e = 0.012 and k = 0.002, f is 1.01: a station at 1010 becomes 1000 if
    // m_bDimensionState is set, and 1020.1 if it is not. A zero f leaves the stations as they are
    // instead of dividing.
    if (product && plan->GetStartingStock() && mass->m_bDimensionState != product->m_bHot) {
        double e = 0.0, k = 0.0, corner = 0.0;
        plan->GetStartingStock()->GetParameters(e, k, corner);
        const double f = 1.0 + e - k;
        for (double& s : stations)
            s = mass->m_bDimensionState ? (f != 0.0 ? s / f : s) : s * f;
    }
    // The stations are offset by the start of the first finished item, or by 0 when there is none.
    double offset = 0.0;
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        if (items[i].m_nKind == MASS_KIND_FINISHED) {
            offset = items[i].m_dStartX;
            break;
        }
    const int count = product ? product->GetPositionCount() : 1;
    // Passes one less than the position count: four positions pass 3, and the case without a
    // product passes 0.
    m_pChart->SetStations(count - 1, stations.data(), offset);
    EnsureToolTip();
    return true;
}

void CChartView::Draw(CDC* dc, CSize client)
{
    DrawArea(dc, RECT{0, 0, client.cx, client.cy}, g_DrawingFont);
}

void CChartView::DrawArea(CDC* dc, const RECT& area, const LOGFONT& baseFont)
{
    if (!m_pChart || !dc)
        return;
    const int oldMode = dc->GetMapMode();
    dc->SetMapMode(MM_LOMETRIC);
    // Read after the mode switch and kept in the members, so that mouse positions are converted
    // with the same ratio the picture was drawn in.
    const CSize w = dc->GetWindowExt(), v = dc->GetViewportExt();
    m_numX = w.cx;
    m_denX = v.cx;
    m_numY = w.cy;
    m_denY = v.cy;
    RECT rect = area;
    // The area arrives in device units, while the chart is laid out in the logical units of the
    // mode just set.
    dc->DPtoLP(&rect);
    m_pChart->SetRect(rect.left, rect.top, rect.right, rect.bottom);
    LOGFONT font = baseFont;
    // Scales the font from pixels to logical units: at 254/96 a height of -12 becomes -32. The
    // absolute extents keep the sign of lfHeight, which tells GDI whether character or cell height
    // is meant, and the lower limit of 1 avoids a zero divisor.
    font.lfHeight = MulDiv(font.lfHeight, std::abs(w.cy), std::max(1, std::abs(v.cy)));
    font.lfWidth = MulDiv(font.lfWidth, std::abs(w.cx), std::max(1, std::abs(v.cx)));
    CFont chartFont;
    chartFont.CreateFontIndirect(&font);
    CFont* old = dc->SelectObject(&chartFont);
    m_pChart->Draw(dc);
    // The old font goes back before chartFont is destroyed, as a GDI object must not be deleted
    // while selected.
    dc->SelectObject(old);
    dc->SetMapMode(oldMode);
}

// Works in two steps, pixels to logical units with the stored ratio and then logical units to data
// through the chart's current range. Without a chart it returns a default point, so callers test
// m_pChart first.
CPoint2D CChartView::ScreenToChart(POINT device) const
{
    if (!m_pChart)
        return CPoint2D();
    const POINT logical{Scale(device.x, m_numX, m_denX), Scale(device.y, m_numY, m_denY)};
    return m_pChart->ScreenToData(logical);
}

POINT CChartView::ChartToScreen(const CPoint2D& data) const
{
    if (!m_pChart)
        return POINT{0, 0};
    const POINT logical = m_pChart->DataToScreen(data);
    // Numerator and denominator swap places to undo the scaling of ScreenToChart: at 254/96, 254
    // logical units become 96 pixels.
    return POINT{Scale(logical.x, m_denX, m_numX), Scale(logical.y, m_denY, m_numY)};
}

bool CChartView::InDataRange(const CPoint2D& p) const
{
    if (!m_pChart)
        return false;
    const CBox2D r = m_pChart->GetDataRange();
    // Points exactly on an edge count as inside.
    return p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax;
}

bool CChartView::OnMouseMove(UINT flags, int x, int y)
{
    if (!m_pChart)
        return true;
    const POINT p{x, y};
    if (flags & MK_MBUTTON) {
        if (p.x == m_ptMiddle.x && p.y == m_ptMiddle.y)
            return false;
        // Both ends are converted before Pan, because panning changes the range the conversion
        // depends on. A drag from data x 100 to 130 passes -30.
        const CPoint2D from = ScreenToChart(m_ptMiddle);
        const CPoint2D to = ScreenToChart(p);
        m_pChart->Pan(from.x - to.x, from.y - to.y);
        m_ptMiddle = p;
        m_host.Invalidate();
    }
    // Repeated move events at one position are ignored, so a tip that was switched off there stays
    // off until the pointer moves.
    if (m_bToolTip && (p.x != m_ptToolTip.x || p.y != m_ptToolTip.y)) {
        m_ptToolTip = p;
        const CPoint2D d = ScreenToChart(p);
        if (InDataRange(d)) {
            char text[kToolTipChars + 1];
            // One decimal for x and none for y: 12.34 and 56.7 read "12.3, 57". The size argument
            // cuts off longer text.
            std::snprintf(text, sizeof text, "%.1f, %.0f", d.x, d.y);
            m_strToolTip = text;
            m_bToolTipActive = true;
        } else {
            m_bToolTipActive = false;
        }
    }
    return true;
}

void CChartView::OnMouseWheel(int delta, int x, int y, bool middleDown)
{
    if (!m_pChart || middleDown || delta == 0)
        return;
    const CPoint2D p = ScreenToChart(POINT{x, y});
    // A turn of less than one notch counts as one: a delta of 60 gives 0.02, and 240 gives 0.04.
    double t = std::max(1, std::abs(delta) / kWheelDelta) * kWheelZoomStep;
    if (delta < 0)
        t = -t;
    const CBox2D r = m_pChart->GetDataRange();
    // Moves each edge by the fraction t of its distance from the pointer, so the point under the
    // pointer keeps its place. For x from 0 to 100 with the pointer at 25 and t = 0.02, the range
    // becomes -0.5 to 101.5; a negative t narrows it. The lower y edge is held at 0 or above.
    m_pChart->SetRange(r.xmin + (r.xmin - p.x) * t, r.xmax + (r.xmax - p.x) * t,
                       std::max(0.0, r.ymin + (r.ymin - p.y) * t), r.ymax + (r.ymax - p.y) * t);
    m_host.Invalidate();
}

// Finds the document's counterpart of a chart item by sequence number, since the two lists need
// not share indices. Returns null if either side is missing; otherwise the pointer leads into the
// document's own array.
CMasListItem* CChartView::DocumentItemOf(int chartIndex)
{
    CMassenverteilung* mass = m_document.GetMassenverteilung();
    CMasListItem* item = m_pChart ? m_pChart->GetItem(chartIndex) : nullptr;
    if (!mass || !item)
        return nullptr;
    const int at = mass->GetItems().FindBySequence(item->m_nSequence);
    return at >= 0 ? &mass->GetItems().ElementAt(at) : nullptr;
}

bool CChartView::OnLButtonDown(int x, int y)
{
    if (!m_pChart)
        return false;
    const POINT logical{Scale(x, m_numX, m_denX), Scale(y, m_numY, m_denY)};
    const int index = m_pChart->SelectAt(logical);
    if (index < 0)
        return false;
    // Requests a repaint with the curve selected before the dialog opens; the second request
    // follows once the selection is removed.
    m_host.Invalidate();
    ShiftItem(index);
    m_pChart->Select(-1);
    m_host.Invalidate();
    return true;
}

bool CChartView::OnRButtonDown(int x, int y)
{
    if (!m_pChart)
        return false;
    const POINT logical{Scale(x, m_numX, m_denX), Scale(y, m_numY, m_denY)};
    const int index = m_pChart->SelectAt(logical);
    if (index < 0 || !DocumentItemOf(index))
        return false;
    m_host.Invalidate();
    // Stays 0 when there are no dialogs, which RunMenuCommand ignores.
    UINT command = 0;
    if (IDesignDialogs* dialogs = m_document.GetDialogs()) {
        const POINT screen = m_host.ClientToScreen(POINT{x, y});
        command = dialogs->MassChartMenu(screen.x, screen.y);
    }
    RunMenuCommand(command, index);
    // Tested again because the menu and the command's own dialog have run since the first test.
    if (m_pChart)
        m_pChart->Select(-1);
    m_host.Invalidate();
    return true;
}

// Does nothing unless the item exists in both the chart and the document.
void CChartView::RunMenuCommand(UINT command, int index)
{
    CMasListItem* item = m_pChart ? m_pChart->GetItem(index) : nullptr;
    CMasListItem* doc = DocumentItemOf(index);
    if (!item || !doc)
        return;
    switch (command) {
    case ID_CHART_EDIT: EditItem(index); break;
    case ID_CHART_SHIFT: ShiftItem(index); break;
    case ID_CHART_DUPLICATE: {
        CMassenverteilung* mass = m_document.GetMassenverteilung();
        // DuplicateItem is given the item's position in the document's array, not the chart index.
        m_pChart->DuplicateItem(mass->GetItems().FindBySequence(item->m_nSequence));
        m_document.SetModifiedFlag();
        break;
    }
    case ID_CHART_COLOUR: EditItemColor(index); break;
    case ID_CHART_HIDE:
        m_pChart->HideItem(index, false);
        m_document.SetModifiedFlag();
        break;
    case ID_CHART_SHOW_LAST:
        m_pChart->HideItem(index, true);
        m_document.SetModifiedFlag();
        break;
    case ID_CHART_RESET_START:
        item->m_dStartX = 0.0;
        item->GetAdjustedCurve();
        doc->m_dStartX = 0.0;
        m_document.SetModifiedFlag();
        break;
    case ID_CHART_SCALE_2: ScaleItem(index, 2.0); break;
    case ID_CHART_SCALE_4: ScaleItem(index, 4.0); break;
    default: break;
    }
}

// The entered shift is relative and added to both copies: a start of 100 with a shift of -20
// becomes 80. Any answer but IDOK changes nothing.
void CChartView::ShiftItem(int index)
{
    CMasListItem* item = m_pChart ? m_pChart->GetItem(index) : nullptr;
    IDesignDialogs* dialogs = m_document.GetDialogs();
    if (!item || !dialogs)
        return;
    double shift = 0.0;
    if (dialogs->MassShift(shift) != IDOK)
        return;
    item->m_dStartX += shift;
    item->GetAdjustedCurve();
    if (CMasListItem* doc = DocumentItemOf(index))
        doc->m_dStartX += shift;
    m_document.SetModifiedFlag();
}

void CChartView::EditItem(int index)
{
    CMasListItem* item = m_pChart ? m_pChart->GetItem(index) : nullptr;
    CMasListItem* doc = DocumentItemOf(index);
    IDesignDialogs* dialogs = m_document.GetDialogs();
    if (!item || !doc || !dialogs)
        return;
    // The dialog works on a copy, so cancelling leaves the document's item untouched.
    CMasListItem edited(*doc);
    if (dialogs->MassItemEdit(edited) != IDOK)
        return;
    // Recomputed before it is copied, so the document and the chart receive the same derived
    // values.
    edited.Recompute();
    *doc = edited;
    // The chart's item keeps its own label, which the assignment from the document's item would
    // overwrite.
    const CString label = item->m_strLabel;
    *item = edited;
    item->m_strLabel = label;
    item->GetAdjustedCurve();
    item->ApplyFilters();
    m_document.SetModifiedFlag();
}

void CChartView::EditItemColor(int index)
{
    CMasListItem* item = m_pChart ? m_pChart->GetItem(index) : nullptr;
    IDesignDialogs* dialogs = m_document.GetDialogs();
    if (!item || !dialogs)
        return;
    COLORREF colour = item->m_color;
    if (!dialogs->ChooseColour(colour))
        return;
    item->m_color = colour;
    if (CMasListItem* doc = DocumentItemOf(index))
        doc->m_color = colour;
    m_document.SetModifiedFlag();
}

void CChartView::ScaleItem(int index, double factor)
{
    CMasListItem* item = m_pChart ? m_pChart->GetItem(index) : nullptr;
    CMasListItem* doc = DocumentItemOf(index);
    if (!item || !doc)
        return;
    // The factor is added as a further filter on the document's item, from which the chart's item
    // is then refreshed, again keeping its label.
    doc->AddFilter(std::make_unique<CFilter>(factor, 0.0));
    const CString label = item->m_strLabel;
    *item = *doc;
    item->m_strLabel = label;
    item->ApplyFilters();
    item->GetAdjustedCurve();
    m_document.SetModifiedFlag();
}

void CChartView::ZoomToBox(const RECT& device)
{
    if (!m_pChart)
        return;
    const CPoint2D a = ScreenToChart(POINT{device.left, device.top});
    const CPoint2D b = ScreenToChart(POINT{device.right, device.bottom});
    m_pChart->SetRange(a.x, b.x, a.y, b.y);
    m_host.Invalidate();
}

// The picked list does not exist until the first point is accepted, which is how IsPicking tells
// that drawing has begun. Losing focus discards the points; finishing turns them into an item.
bool CChartView::OnPickChartPolygon(int event, POINT point)
{
    m_bToolTipActive = false;
    switch (event) {
    case EVENT_FOCUS_LOST:
        m_pPicked.reset();
        m_marks.clear();
        m_host.Invalidate();
        return true;
    case EVENT_POINT: {
        if (!m_pChart)
            return false;
        const CPoint2D d = ScreenToChart(point);
        if (!InDataRange(d)) {
            m_host.Beep();
            return false;
        }
        // Each point must lie at least kMinPointStep beyond the last along x, so the curve never
        // runs backwards: after 100, 102.9 is refused and 103 accepted.
        if (m_pPicked && !m_pPicked->empty() && d.x < m_pPicked->back().x + kMinPointStep) {
            m_host.Beep();
            return false;
        }
        if (!m_pPicked)
            m_pPicked = std::make_unique<std::vector<CPoint2D>>();
        m_pPicked->push_back(d);
        // The data point and its pixel mark are added together, so both lists keep the same length
        // and order.
        m_marks.push_back(point);
        m_ptLastClick = point;
        m_ptRubberEnd = point;
        return false;
    }
    case EVENT_MOVE:
        if (m_pPicked)
            m_ptRubberEnd = point;
        return false;
    case EVENT_FINISH: {
        CMassenverteilung* mass = m_document.GetMassenverteilung();
        if (m_pPicked && !m_pPicked->empty() && mass) {
            CMasListItem item(AfxLoadString(IDS_NEW_CURVE), kNewCurveColour, MASS_KIND_CHART);
            item.m_pCurve = std::make_unique<CPoint2DArray>();
            for (const CPoint2D& p : *m_pPicked)
                item.m_pCurve->Add(p);
            // The first point has the smallest x, as accepted points rise along x.
            item.m_dStartX = m_pPicked->front().x;
            item.Recompute();
            mass->InsertItem(0, item);
            m_document.SetModifiedFlag();
        }
        m_pPicked.reset();
        m_marks.clear();
        // The chart is built again to take in the new item and the new numbering; this also runs
        // when nothing was inserted.
        Build();
        m_host.Invalidate();
        return true;
    }
    default: return false;
    }
}

std::optional<std::pair<POINT, POINT>> CChartView::GetRubberLine() const
{
    if (!m_pPicked || m_pPicked->empty())
        return std::nullopt;
    return std::make_pair(m_ptLastClick, m_ptRubberEnd);
}

void CChartView::DrawOverlay(CDC* dc) const
{
    if (!dc || m_marks.empty())
        return;
    CPen black(PS_SOLID, 0, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&black);
    for (const POINT& p : m_marks) {
        dc->MoveTo(p.x - kMarkArm, p.y - kMarkArm);
        // LineTo leaves out its end pixel, hence the extra 1: with an arm of 5, a mark at 100
        // covers 95 to 105.
        dc->LineTo(p.x + kMarkArm + 1, p.y + kMarkArm + 1);
        dc->MoveTo(p.x - kMarkArm, p.y + kMarkArm);
        dc->LineTo(p.x + kMarkArm + 1, p.y - kMarkArm - 1);
    }
    if (const auto line = GetRubberLine()) {
        CPen dotted(PS_DOT, 0, RGB(0, 0, 0));
        dc->SelectObject(&dotted);
        dc->MoveTo(line->first.x, line->first.y);
        dc->LineTo(line->second.x, line->second.y);
        // Takes the dotted pen out of the context before it is destroyed at the end of this block.
        dc->SelectObject(&black);
    }
    dc->SelectObject(old);
}

} // namespace brontal
