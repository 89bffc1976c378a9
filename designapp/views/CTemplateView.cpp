/*
 * Lays out, paints and hit-tests a window-free browser for the templates of a built construction.
 * Setup keeps a plain pointer to the construction, which must stay alive while the view uses it,
 * and resets the selection and the step. The click, key and scroll handlers change only those two
 * numbers and tell the caller through a bool. ComputeTemplateLayout derives the rectangles afresh
 * from the client size, so painting and hit-testing agree without a stored layout. Draw hands the
 * areas that meet the clip box to their painters; the buttons and the main picture both end in
 * DrawFitted, which picks the scale.
 */
#include "designapp/views/CTemplateView.h"

#include "designapp/views/CStrg.h"

#include "designapp/DrawingFont.h"

#include "platform/CDC.h"
#include "platform/GdiObjects.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/templates/CSQuerschnitt.h"
#include "rolldesign/templates/CSchablone.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brontal {

namespace {
// Compared with the function value in SecantFit, not with x: for the text fits it is half a device
// unit of width or height.
constexpr double kFitTolerance = 0.5;
// The searched x is a scale, so this lower bound also stops the search when a secant step lands on
// zero or a negative value.
constexpr double kFitGiveUp = 0.001;
constexpr int kFitIterations = 100;
constexpr int kMeasureWidth = 13; // the section's width
constexpr int kMidSectionKindWithContour9 = 13;
// The groove is five lines deep and starts here, so its last line falls on the one-pixel gap that
// the layout leaves between strip and main area.
constexpr int kGrooveAboveBottom = 4;
constexpr int kAxisOverhang = 2;

// Strict comparisons treat the rectangles as half open: two that merely share an edge do not meet,
// so a neighbouring area is not repainted.
bool Meets(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void Fill(CDC* dc, const RECT& r, COLORREF c) { dc->FillSolidRect(&r, c); }

void Line(CDC* dc, int x1, int y1, int x2, int y2, COLORREF c)
{
    CPen pen(PS_SOLID, 1, c);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    // The old pen goes back before the local one is destroyed at the end of the scope; a pen must
    // not be deleted while selected.
    dc->SelectObject(old);
}
} // namespace

// Buttons are squares of side - 5 set at a pitch of side - 2, which leaves three pixels between
// them. With cy = 502 the side is 100: button 0 spans 2 to 97 vertically, button 1 spans 100 to
// 195.
RECT STemplateLayout::Button(int i) const
{
    const int cx = column.right;
    return RECT{cx - side + 2, 2 + i * (side - 2), cx - 3, side - 3 + i * (side - 2)};
}

STemplateLayout ComputeTemplateLayout(int cx, int cy)
{
    STemplateLayout l;
    l.side = (cy - 2) / CTemplateView::kButtons;
    // Side and the column's right edge must be set before Button(0) is asked, because it reads
    // both; only then can the column's left edge be placed seven pixels before the first button.
    // For 800 x 502 the side is 100, the button starts at 702, the column at 695, and the strip
    // ends at 121.
    l.column = RECT{0, 0, cx, cy};
    l.column.left = l.Button(0).left - 7;
    l.strip = RECT{0, 0, l.column.left, MulDiv(l.side - 3, 5, 4)};
    l.main = RECT{0, l.strip.bottom + 1, l.strip.right, cy};
    return l;
}

bool DrawSheetPage(CDC& dc, const CSchablonenbau& templates, const RECT& device, int sheet)
{
    // The mapping mode comes first: the font height and the rectangle converted by DPtoLP are both
    // in its logical units. Font and mode are put back in reverse order at the end.
    const int oldMode = dc.SetMapMode(g_SheetMapMode);
    LOGFONT font = g_DrawingFont;
    // A negative height asks for the character height without the internal leading, so the letters
    // themselves get the millimetres of the setting.
    font.lfHeight = -int(templates.DrawingSetting.TextHeight[TEXT_HEIGHT_PLAIN] * g_SheetUnitsPerMm);
    font.lfWidth = 0;
    CFont sheetFont;
    sheetFont.CreateFontIndirect(&font);
    CFont* old = dc.SelectObject(&sheetFont);
    RECT r = device;
    dc.DPtoLP(&r);
    const bool more = templates.DrawSheet(&dc, r.left, r.top, r.right, r.bottom, sheet) != 0;
    dc.SelectObject(old);
    dc.SetMapMode(oldMode);
    return more;
}

// Each round evaluates f once and carries the previous value along. For f(x) = 2x - 10 from 1 and
// 2 the values are -8 and -6, the next x is 2 + 3 = 5, and f(5) = 0 ends the search. An x0 that
// already fits is returned without looking at x1.
std::optional<double> SecantFit(const std::function<double(double)>& f, double x0, double x1)
{
    double f0 = f(x0);
    if (std::abs(f0) <= kFitTolerance)
        return x0;
    for (int i = 0; i < kFitIterations; ++i) {
        // The test runs before f is called, so f is not evaluated at a collapsed scale; isfinite
        // is needed as well because NaN passes the comparison.
        if (x1 < kFitGiveUp || !std::isfinite(x1))
            return std::nullopt;
        const double f1 = f(x1);
        if (std::abs(f1) <= kFitTolerance)
            return x1;
        // Equal values make the secant horizontal: it has no crossing, and the next line would
        // divide by zero.
        if (f1 == f0)
            return std::nullopt;
        const double x2 = x1 - (x1 - x0) * f1 / (f1 - f0);
        x0 = x1;
        f0 = f1;
        x1 = x2;
    }
    return std::nullopt;
}

void CTemplateView::Setup(const CSchablonenbau* templates)
{
    // The resets come before the check, so an unbuilt construction leaves no selection, step range
    // or scroll bar from the previous one.
    m_pTemplates = templates;
    m_nSelected = 0;
    m_nStep = 0;
    m_nStepMax = 0;
    m_bScrollBar = false;
    if (!IsBuilt())
        return;
    // The range is taken from template 0 and used for every selection. Step 0 is the plain
    // template, so valid steps run from 0 to this count inclusive.
    m_nStepMax = templates->CountTemplatesOf(0);
    m_bScrollBar = true;
}

bool CTemplateView::IsBuilt() const
{
    // The null test must stay first. The private painters do not repeat this check; they rely on
    // Draw having made it.
    return m_pTemplates && m_pTemplates->Built && m_pTemplates->GetTemplateCount() > 0;
}

bool CTemplateView::OnLButtonDown(int x, int y, CSize client)
{
    if (!IsBuilt())
        return false;
    const STemplateLayout l = ComputeTemplateLayout(client.cx, client.cy);
    for (int i = 0; i < m_pTemplates->GetTemplateCount(); ++i) {
        const RECT b = l.Button(i);
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) {
            // A click on the pressed button reports no change, which spares a repaint. A new
            // selection keeps the current step.
            if (i == m_nSelected)
                return false;
            m_nSelected = i;
            return true;
        }
    }
    return false;
}

bool CTemplateView::OnKeyDown(UINT key)
{
    if (!IsBuilt())
        return false;
    // Both directions wrap round, in contrast to the scroll bar. With a step maximum of 3, right
    // goes 2, 3, 0 and left from 0 goes to 3.
    const int count = m_pTemplates->GetTemplateCount();
    switch (key) {
    case VK_UP: m_nSelected = m_nSelected <= 0 ? count - 1 : m_nSelected - 1; return true;
    case VK_DOWN: m_nSelected = m_nSelected >= count - 1 ? 0 : m_nSelected + 1; return true;
    case VK_LEFT: m_nStep = m_nStep <= 0 ? m_nStepMax : m_nStep - 1; return true;
    case VK_RIGHT: m_nStep = m_nStep >= m_nStepMax ? 0 : m_nStep + 1; return true;
    default: return false;
    }
}

bool CTemplateView::OnHScroll(EScroll code, int thumb)
{
    if (!IsBuilt())
        return false;
    int step = m_nStep;
    switch (code) {
    case SB_LINE_LEFT: --step; break;
    case SB_LINE_RIGHT: ++step; break;
    case SB_THUMB: step = thumb; break;
    default: return false;
    }
    // Clamping stops the bar at its ends: a line-left at step 0 gives -1, returns to 0 and reports
    // no change. It also bounds a thumb position handed in by the caller.
    step = std::clamp(step, 0, m_nStepMax);
    if (step == m_nStep)
        return false;
    m_nStep = step;
    return true;
}

void CTemplateView::Draw(CDC* dc, CSize client, const CKaliberplan* plan)
{
    if (!dc || !IsBuilt())
        return;
    // A null plan is allowed here: the strip then shows its groove and an empty marker band.
    const STemplateLayout l = ComputeTemplateLayout(client.cx, client.cy);
    RECT clip{};
    dc->GetClipBox(&clip);
    if (Meets(l.column, clip))
        DrawButtons(dc, l, true);
    if (Meets(l.strip, clip))
        DrawStrip(dc, l, plan);
    if (Meets(l.main, clip))
        DrawMain(dc, l);
}

// The bevel lines start one pixel inside, so the dark outline stays visible. Pressed puts two
// shadow lines at the top and left; raised puts two highlights there and three shadows at the
// bottom and right. All of it lies within kInset, clear of the template drawn afterwards.
void CTemplateView::Draw3DFrame(CDC* dc, const RECT& r, bool pressed)
{
    CBrush face(m_colours.face);
    CPen outline(PS_SOLID, 1, m_colours.dark);
    CPen* oldPen = dc->SelectObject(&outline);
    CBrush* oldBrush = dc->SelectObject(&face);
    dc->Rectangle(&r);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    if (pressed) {
        for (int k = 1; k <= 2; ++k) {
            Line(dc, r.left + k, r.top + k, r.right - 1, r.top + k, m_colours.shadow);
            Line(dc, r.left + k, r.top + k, r.left + k, r.bottom - 1, m_colours.shadow);
        }
        return;
    }
    for (int k = 1; k <= 2; ++k) {
        Line(dc, r.left + k, r.top + k, r.right - 1 - k, r.top + k, m_colours.highlight);
        Line(dc, r.left + k, r.top + k, r.left + k, r.bottom - 1 - k, m_colours.highlight);
    }
    for (int k = 1; k <= 3; ++k) {
        Line(dc, r.left + k, r.bottom - 1 - k, r.right - k, r.bottom - 1 - k, m_colours.shadow);
        Line(dc, r.right - 1 - k, r.top + k, r.right - 1 - k, r.bottom - k, m_colours.shadow);
    }
}

// Starting at the column's left edge, the five lines leave two pixels of face colour before the
// buttons, which begin seven pixels in.
void CTemplateView::DrawGrooveV(CDC* dc, int x, int top, int bottom)
{
    const COLORREF c[kGrooveWidth] = {m_colours.dark, m_colours.highlight, m_colours.face, m_colours.shadow,
                                      m_colours.dark};
    for (int i = 0; i < kGrooveWidth; ++i)
        Line(dc, x + i, top, x + i, bottom, c[i]);
}

void CTemplateView::DrawGrooveH(CDC* dc, int y, int left, int right)
{
    const COLORREF c[kGrooveWidth] = {m_colours.dark, m_colours.highlight, m_colours.face, m_colours.shadow,
                                      m_colours.dark};
    for (int i = 0; i < kGrooveWidth; ++i)
        Line(dc, left, y + i, right, y + i, c[i]);
}

void CTemplateView::DrawButtons(CDC* dc, const STemplateLayout& l, bool fill)
{
    if (fill) {
        Fill(dc, l.column, m_colours.face);
        DrawGrooveV(dc, l.column.left, l.column.top, l.column.bottom);
    }
    RECT clip{};
    dc->GetClipBox(&clip);
    for (int i = 0; i < m_pTemplates->GetTemplateCount(); ++i)
        if (Meets(l.Button(i), clip))
            DrawButton(dc, l, i, i == m_nSelected);
}

void CTemplateView::DrawButton(CDC* dc, const STemplateLayout& l, int i, bool pressed)
{
    RECT r = l.Button(i);
    Draw3DFrame(dc, r, pressed);
    r.left += kInset;
    r.top += kInset;
    r.right -= kInset;
    r.bottom -= kInset;
    // Passing the shared step makes the buttons follow the scroll bar together with the main
    // picture.
    DrawFitted(dc, r, i, m_nStep, false);
}

void CTemplateView::DrawFitted(CDC* dc, const RECT& r, int index, int step, bool texts)
{
    const double W = r.right - r.left, H = r.bottom - r.top;
    if (W <= 0 || H <= 0)
        return;
    // The template that sets the scale need not be the one shown. At any step but 0 it is template
    // 0 at step 1, so the size does not jump while stepping; at step 0 the buttons share the last
    // template's scale, and the main picture uses its own template.
    const CSchablone* scaleTemplate = step != 0 ? m_pTemplates->FindTemplate(0, 1)
                                      : texts   ? m_pTemplates->FindTemplate(index, 0)
                                                : m_pTemplates->FindTemplate(m_pTemplates->GetTemplateCount() - 1, 0);
    const CSchablone* shown = m_pTemplates->FindTemplate(index, step);
    if (!scaleTemplate || !shown || scaleTemplate->GetPartCount() == 0 || shown->GetPartCount() == 0)
        return;
    // The box without texts gives the starting scale and is also the fallback when the text fit
    // fails. The negated comparisons below reject NaN along with empty boxes.
    const CBox2D plain = scaleTemplate->GetBoundingBox(0, 1.0);
    const double bw = plain.xmax - plain.xmin, bh = plain.ymax - plain.ymin;
    if (!(bw > 0) || !(bh > 0))
        return;
    // The smaller ratio makes both directions fit: 400 x 200 pixels for a box of 100 x 80 gives 4
    // and 2.5, so 2.5 is used.
    const double sx = W / bw, sy = H / bh;
    double s = std::min(sx, sy);
    double t = 1.0;
    CBox2D box = plain;
    bool withTexts = texts;
    CDrawingSetting setting = m_pTemplates->GetDrawingSetting();
    CFont font;
    CFont* oldFont = nullptr;
    if (texts) {
        LOGFONT lf = g_DrawingFont;
        font.CreateFontIndirect(&lf);
        oldFont = dc->SelectObject(&font);
        TEXTMETRIC tm{};
        dc->GetTextMetrics(&tm);
        // Drawing text height per unit of measured font height. Multiplied by a scale x it gives
        // the text factor, since the font keeps its size on the device while the drawing is
        // scaled.
        const double m = tm.tmHeight > 0 ? setting.TextHeight[TEXT_HEIGHT_PLAIN] / tm.tmHeight : 1.0;
        // The box with texts changes with the scale, so a plain division cannot find the fit; the
        // scale is sought as the root of box size times x minus the space available.
        auto widthF = [&](double x) {
            const CBox2D b = scaleTemplate->GetBoundingBox(1, m * x);
            return (b.xmax - b.xmin) * x - W;
        };
        auto heightF = [&](double x) {
            const CBox2D b = scaleTemplate->GetBoundingBox(1, m * x);
            return (b.ymax - b.ymin) * x - H;
        };
        const std::optional<double> fx = SecantFit(widthF, 1.0, sx);
        const std::optional<double> fy = fx ? SecantFit(heightF, 1.0, sy) : std::nullopt;
        // Only calls with texts reach this, so the flag speaks of the main picture and not of the
        // buttons. A failed width fit skips the height fit.
        m_bLastFitCollapsed = !fx || !fy;
        if (fx && fy) {
            s = std::min(*fx, *fy);
            t = m * s;
            // The box is taken again at the final text factor because the centre below is derived
            // from it.
            box = scaleTemplate->GetBoundingBox(1, t);
        } else {
            withTexts = false;
        }
    }
    // The negative second factor turns the drawing's upward y into the device's downward y.
    const double scale[2] = {s, -s};
    const double centre[2] = {(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
    const double origin[2] = {(r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0};
    shown->Draw(dc, scale, centre, origin, setting, withTexts ? 1 : 0, t);
    if (oldFont)
        dc->SelectObject(oldFont);
}

// One factor serves both directions: length 500 and half width 20 in a box of 600 x 60 give
// min(1.2, 3) = 1.2, and the box becomes 600 x 24, held at its left and bottom edges. The length
// comes from the last row, the half width from row 1, hence at least two rows. The outputs may be
// partly written when it returns false.
bool CTemplateView::StripMapping(const STemplateLayout& l, const CKaliberplan* plan, RECT& inner, double& kx,
                                 double& ky, double& length, double& halfWidth) const
{
    if (!plan || plan->GetRowCount() < 2)
        return false;
    inner = RECT{l.strip.left + kStripSide, l.strip.top + kStripTop, l.strip.right - kStripSide,
                 l.strip.bottom - kStripBottom};
    length = plan->GetRow(plan->GetRowCount() - 1).GetTotalLength();
    halfWidth = plan->GetRow(1).GetMaxWidth() / 2;
    const double iw = inner.right - inner.left, ih = inner.bottom - inner.top;
    if (!(length > 0) || !(halfWidth > 0) || iw <= 0 || ih <= 0)
        return false;
    const double k = std::min(iw / length, ih / halfWidth);
    kx = ky = k;
    // The data box keeps its aspect: the inner box shrinks to it.
    inner.right = inner.left + int(std::lround(length * k));
    inner.top = inner.bottom - int(std::lround(halfWidth * k));
    return true;
}

void CTemplateView::DrawStrip(CDC* dc, const STemplateLayout& l, const CKaliberplan* plan)
{
    DrawGrooveH(dc, l.strip.bottom - kGrooveAboveBottom, l.strip.left, l.strip.right);
    RECT inner{};
    double kx = 0, ky = 0, length = 0, halfWidth = 0;
    const CSchablone* selected = m_pTemplates->FindTemplate(m_nSelected, 0);
    if (selected && StripMapping(l, plan, inner, kx, ky, length, halfWidth)) {
        // Keeps the row index valid when the template's pass number lies outside the plan.
        const int pass = std::clamp(selected->PassNumber, 0, plan->GetRowCount() - 1);
        const CWalzprodukt& row = plan->GetRow(pass);
        // The row's outline through the half widths at its positions, with
        // a line down to the axis at each position.
        std::vector<POINT> outline;
        double x = 0.0;
        CPen black(PS_SOLID, 0, RGB(0, 0, 0));
        CPen* old = dc->SelectObject(&black);
        int lastX = inner.left;
        for (int p = 0; p < row.GetPositionCount(); ++p) {
            // The first position stands at 0 and its own length is not added: lengths 5, 30 and 40
            // give x = 0, 30 and 70.
            x += p > 0 ? row.GetPosition(p)->m_dLength : 0.0;
            CQuerschnitt* section = row.GetPosition(p)->GetSection();
            const double w = section ? SectionMeasure(section, kMeasureWidth) / 2 : 0.0;
            const POINT top{inner.left + int(std::lround(x * kx)), inner.bottom - int(std::lround(w * ky))};
            outline.push_back(top);
            dc->MoveTo(top.x, top.y);
            dc->LineTo(top.x, inner.bottom);
            lastX = top.x;
        }
        if (outline.size() > 1)
            dc->Polyline(outline.data(), int(outline.size()));
        CPen dashDot(PS_DASHDOT, 0, RGB(0, 0, 0));
        dc->SelectObject(&dashDot);
        dc->MoveTo(inner.left - kAxisOverhang, inner.bottom);
        dc->LineTo(lastX + kAxisOverhang, inner.bottom);
        // The first pen saved is the one restored, so neither local pen is still selected when it
        // is destroyed.
        dc->SelectObject(old);
    }
    // Runs even without an outline, and comes last: its band begins just below the axis line, so
    // the white fill does not touch it.
    DrawMarker(dc, l, plan);
}

std::optional<POINT> CTemplateView::MarkerPosition(CSize client, const CKaliberplan* plan, int step) const
{
    if (step <= 0 || !IsBuilt())
        return std::nullopt;
    const STemplateLayout l = ComputeTemplateLayout(client.cx, client.cy);
    RECT inner{};
    double kx = 0, ky = 0, length = 0, halfWidth = 0;
    if (!StripMapping(l, plan, inner, kx, ky, length, halfWidth))
        return std::nullopt;
    // A template that is missing or of another type gives a null cast, and the marker then stands
    // at the start of the strip.
    const auto* t = dynamic_cast<const CSQuerschnitt*>(m_pTemplates->FindTemplate(m_nSelected, step));
    const double p = t ? t->LengthCoordinate : 0.0;
    // Half the marker's width is taken off so that its centre marks the position: inner left 16,
    // scale 1.2 and coordinate 100 give 16 + 120 - 16 = 120.
    return POINT{inner.left + int(kx * p) - kMarker / 2, l.strip.bottom - kMarkerTop};
}

void CTemplateView::DrawMarker(CDC* dc, const STemplateLayout& l, const CKaliberplan* plan)
{
    const RECT band{l.strip.left, l.strip.bottom - kMarkerTop, l.strip.right, l.strip.bottom - kMarkerBottom};
    // The white fill wipes the marker of the previous step, so it happens before the early return
    // for step 0.
    Fill(dc, band, RGB(255, 255, 255));
    // The column's right and the main area's bottom are the client size the layout came from, so
    // MarkerPosition arrives at the same layout.
    const CSize client(l.column.right, l.main.bottom);
    const std::optional<POINT> at = MarkerPosition(client, plan, m_nStep);
    if (!at)
        return;
    // The marker: an arrow pointing up at the position, 32 x 32.
    const int cx = at->x + kMarker / 2;
    const POINT arrow[] = {{cx, at->y}, {cx + 10, at->y + 14}, {cx + 4, at->y + 14}, {cx + 4, at->y + kMarker - 1},
                           {cx - 4, at->y + kMarker - 1}, {cx - 4, at->y + 14}, {cx - 10, at->y + 14}};
    CBrush red(RGB(200, 0, 0));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush* oldBrush = dc->SelectObject(&red);
    CPen* oldPen = dc->SelectObject(&black);
    dc->Polygon(arrow, 7);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void CTemplateView::DrawMain(CDC* dc, const STemplateLayout& l)
{
    RECT r = l.main;
    r.left += kMainInset;
    r.top += kMainInset;
    r.right -= kMainInset;
    r.bottom -= kMainInset;
    DrawFitted(dc, r, m_nSelected, m_nStep, true);
}

} // namespace brontal
