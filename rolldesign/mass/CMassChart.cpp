#include "rolldesign/mass/CMassChart.h"

#include "geometry/core/CommonHelpers.h"
#include "geometry/core/GeoConst.h"
#include "geometry/display/DrawHelpers.h"
#include "geometry/primitives/CLine.h"
#include "platform/CDC.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "rolldesign/mass/CMassenverteilung.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Range tolerances: a range or a box side at or below this is degenerate, a
// tick within it of 0 is 0, a tick fraction within it of a step counts.
constexpr double CHART_TOL = 1e-6;
// The headroom of the range made from the items.
constexpr double RANGE_X_HEADROOM = 1.01;
constexpr double RANGE_Y_HEADROOM = 1.02;
// Ticks: ten steps over a range, stepped by these fractions of a decade.
constexpr double TICKS_PER_RANGE = 10.0;
constexpr double TICK_FRACTIONS[] = {0.1, 0.2, 0.25, 0.5, 1.0};

// Plot margins in average character widths (w) and text heights (h): 3h
// above and below leave a line for the legend and the y axis's title
// above the plot, and one for the x axis's title below its scale.
constexpr int PLOT_LEFT_W = 9;
constexpr int PLOT_RIGHT_W = 3;
constexpr int PLOT_VERTICAL_H = 3;
// The plot fill reaches past the right and bottom edges by this much.
constexpr int PLOT_FILL_OVERHANG = 2;
// Width of a selected curve, in device pixels.
constexpr int SELECTED_PEN_PIXELS = 2;

// Name labels: the boxes from 10w to W + 12w right of the plot's left edge,
// the leader's elbow 4w right of them; rows 2h apart, boxes 4h/3 high; the
// leader's direction 0.2 of the x range and half the y range times m / n.
constexpr int LABEL_BOX_LEFT_W = 10;
constexpr int LABEL_BOX_EXTRA_W = 12;
constexpr int LABEL_ELBOW_W = 4;
constexpr double LABEL_DIR_X = 0.2;
constexpr double LABEL_DIR_Y = 0.5;

// Station texts start 0.2h below the plot's top.
constexpr double STATION_TEXT_DROP_H = 0.2;

// Legend: swatches of g average widths, a step of 0.4 g w after a swatch;
// g = (F - B) / ((0.4 w + 2 w) c) limited to 1 .. 3; the row's top 2.8h
// above the plot, over the y axis's title.
constexpr double LEGEND_STEP_W = 0.4;
constexpr double LEGEND_SWATCH_ROOM_W = 2.0;
constexpr double LEGEND_G_MIN = 1.0;
constexpr double LEGEND_G_MAX = 3.0;
constexpr double LEGEND_ROW_H = 2.8;
constexpr double LEGEND_CENTRE_SLACK = 0.1;

// Axis titles: the y axis's stands left-aligned one w right of the frame's
// left edge, its top 1.6h above the plot (clear of the top scale label,
// which reaches h/2 above it); the x axis's ends at the plot's right edge,
// its top 1.6h below the plot (under the scale labels, which reach 1.5h
// below it).
constexpr double AXIS_TITLE_GAP_H = 1.6;
constexpr int AXIS_TITLE_LEFT_W = 1;
// The texts of the axis titles when the language pack has none.
constexpr const char* AXIS_TITLE_X_TEXT = "Length [mm]";
constexpr const char* AXIS_TITLE_Y_TEXT = "Area [mm\xC2\xB2]";

CString TextOrDefault(UINT id, const char* fallback)
{
    CString text = AfxLoadString(id);
    return text.IsEmpty() ? CString(fallback) : text;
}

COLORREF ProfileColour(UINT keyId, const char* fallbackKey, COLORREF fallback)
{
    CString key = AfxLoadString(keyId, StringSource::Program);
    if (key.IsEmpty())
        key = fallbackKey;
    return COLORREF(AfxGetProfile().GetProfileInt(AfxLoadString(IDS_MASS_DISTRIBUTION), key, int(fallback)));
}

// Restores the pen, brush, colours, modes and clip on leaving.
class CSavedDC {
public:
    explicit CSavedDC(CDC* pDC) : m_pDC(pDC), m_saved(pDC->SaveDC()) {}
    ~CSavedDC()
    {
        if (m_saved > 0)
            m_pDC->RestoreDC(m_saved);
    }
    CSavedDC(const CSavedDC&) = delete;
    CSavedDC& operator=(const CSavedDC&) = delete;

private:
    CDC* m_pDC;
    int m_saved;
};

// The logical length of n device pixels, the larger of x and y.
int LogicalPixels(CDC* pDC, int n)
{
    CSize s(n, n);
    pDC->DPtoLP(&s);
    return std::max(std::abs(s.cx), std::abs(s.cy));
}

} // namespace

CMassChart::CMassChart(CMasListArray* documentItems) : m_pItems(std::make_unique<CMasListArray>())
{
    Init();
    m_pDocItems = documentItems;
    if (!m_pDocItems)
        return;
    for (INT_PTR i = 0; i < m_pDocItems->GetSize(); ++i) {
        const CMasListItem& item = m_pDocItems->GetAt(i);
        if (item.IsValid())
            m_pItems->Add(MakeChartCopy(item));
    }
    CBox2D box = GetItemsBox();
    if (box.IsEmpty())
        return;
    box.xmax *= RANGE_X_HEADROOM;
    box.ymax *= RANGE_Y_HEADROOM;
    SetRange(box.xmin, box.xmax, box.ymin, box.ymax);
}

CMassChart::~CMassChart() = default;

void CMassChart::Init()
{
    m_nStations = 0;
    m_stations.clear();
    m_bIncludeZeroY = 1;
    m_plotLeft = 0;
    m_plotBottom = 1000;
    m_plotRight = 1000;
    m_plotTop = 0;
    m_xmin = 0.0;
    m_ymin = 0.0;
    m_xmax = 1000.0;
    m_ymax = 1000.0;
    m_scaleX = 1.0;
    m_scaleY = -1.0;
    m_offsetX = 0.0;
    m_offsetY = 0.0;
    m_tickX = 100.0;
    m_tickY = 100.0;
    m_nHidden = 0;
    m_hidden.fill(0);
    m_dDragOffset = 0.0;
}

CMasListItem CMassChart::MakeChartCopy(const CMasListItem& documentItem) const
{
    CMasListItem copy(documentItem);
    copy.GetAdjustedCurve();
    copy.ApplyFilters();
    copy.m_strLabel.Format(MASS_CHART_LEGEND_FORMAT, copy.m_strName.GetString(), documentItem.m_dTotal / 1000.0);
    return copy;
}

void CMassChart::SetRect(int left, int top, int right, int bottom) { m_frame = RECT{left, top, right, bottom}; }

double CMassChart::TickStep(double range)
{
    const double s = range / TICKS_PER_RANGE;
    const double p = std::ceil(std::log10(s));
    const double decade = std::pow(10.0, p);
    const double r = s / decade;
    for (double f : TICK_FRACTIONS) {
        if (f >= r - CHART_TOL)
            return decade * f;
    }
    return decade;
}

void CMassChart::SetRange(double xmin, double xmax, double ymin, double ymax)
{
    if (!std::isfinite(xmin) || !std::isfinite(xmax) || !std::isfinite(ymin) || !std::isfinite(ymax))
        return;
    if (xmin > xmax)
        std::swap(xmin, xmax);
    if (ymin > ymax)
        std::swap(ymin, ymax);
    if (m_bIncludeZeroY) {
        ymin = std::min(ymin, 0.0);
        ymax = std::max(ymax, 0.0);
    }
    if (xmin >= xmax || ymin >= ymax)
        return;
    m_tickX = TickStep(xmax - xmin);
    m_tickY = TickStep(ymax - ymin);
    m_bIncludeZeroY = 0;
    m_xmin = xmin;
    m_xmax = xmax;
    m_ymin = ymin;
    m_ymax = ymax;
}

CBox2D CMassChart::GetDataRange() const { return CBox2D(m_xmin, m_xmax, m_ymin, m_ymax); }

void CMassChart::Pan(double dx, double dy)
{
    if (std::fabs(dx) + std::fabs(dy) <= 0.0)
        return;
    m_xmin += dx;
    m_xmax += dx;
    m_ymin += dy;
    m_ymax += dy;
    UpdateTransform();
}

void CMassChart::UpdateTransform()
{
    const double dx = m_xmax - m_xmin;
    const double dy = m_ymax - m_ymin;
    if (dx <= CHART_TOL || dy <= CHART_TOL) {
        m_scaleX = m_scaleY = 1.0;
        m_offsetX = m_offsetY = 0.0;
        return;
    }
    m_scaleX = (m_plotRight - m_plotLeft) / dx;
    m_offsetX = m_plotLeft - m_xmin * m_scaleX;
    m_scaleY = (m_plotTop - m_plotBottom) / dy;
    m_offsetY = m_plotBottom - m_ymin * m_scaleY;
}

void CMassChart::SetPlotArea(int left, int bottom, int right, int top)
{
    m_plotLeft = left;
    m_plotBottom = bottom;
    m_plotRight = right;
    m_plotTop = top;
    UpdateTransform();
}

POINT CMassChart::DataToScreen(const CPoint2D& p) const
{
    return POINT{RoundToInt(m_scaleX * p.x + m_offsetX), RoundToInt(m_scaleY * p.y + m_offsetY)};
}

CPoint2D CMassChart::ScreenToData(POINT p) const
{
    return CPoint2D((p.x - m_offsetX) / m_scaleX, (p.y - m_offsetY) / m_scaleY);
}

CBox2D CMassChart::GetItemsBox() const
{
    CBox2D box;
    bool any = false;
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i) {
        const CMasListItem& item = m_pItems->GetAt(i);
        if (!item.IsValid())
            continue;
        box.Union(CBox2D(item.m_pCurve->GetBox()));
        any = true;
    }
    if (any && (box.xmax - box.xmin < CHART_TOL || box.ymax - box.ymin < CHART_TOL))
        box.Inflate(1.0);
    return box;
}

CString CMassChart::FormatTickLabel(double value)
{
    CString fixed;
    fixed.Format("%.2f", value);
    CString text;
    text.Format("%G", std::strtod(fixed.GetString(), nullptr));
    // A three-digit exponent ("1.5E+006") loses its leading zero.
    std::string s = text.std();
    const size_t e = s.find('E');
    if (e != std::string::npos && s.size() == e + 5 && s[e + 2] == '0')
        s.erase(e + 2, 1);
    return CString(s.c_str());
}

CMasListItem* CMassChart::GetItem(int index, int flags)
{
    if (index < 0)
        return nullptr;
    CMasListArray* list = (flags & MASS_CHART_DOCUMENT_LIST) ? m_pDocItems : m_pItems.get();
    if (!list)
        return nullptr;
    if (flags & MASS_CHART_BY_SEQUENCE)
        index = list->FindBySequence(index);
    if (index < 0 || index >= list->GetSize())
        return nullptr;
    return &list->ElementAt(index);
}

int CMassChart::Select(int index)
{
    m_dDragOffset = 0.0;
    int previous = -1;
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i) {
        CMasListItem& item = m_pItems->ElementAt(i);
        if (item.m_bSelected)
            previous = int(i);
        item.m_bSelected = i == index ? 1 : 0;
    }
    return previous;
}

int CMassChart::SelectAt(POINT p)
{
    const int index = m_pItems->FindCurveAt(ScreenToData(p));
    if (index >= 0)
        Select(index);
    return index;
}

void CMassChart::HideItem(int index, bool restore)
{
    int chartIndex = index;
    if (restore) {
        if (m_nHidden == 0)
            return;
        chartIndex = m_hidden[size_t(--m_nHidden)];
    } else {
        if (!GetItem(index))
            return;
        if (m_nHidden == MASS_CHART_HIDDEN_MAX) {
            std::copy(m_hidden.begin() + 1, m_hidden.end(), m_hidden.begin());
            --m_nHidden;
        }
        m_hidden[size_t(m_nHidden++)] = index;
    }
    CMasListItem* item = GetItem(chartIndex);
    if (!item)
        return;
    const int shown = restore ? 1 : 0;
    item->m_bShown = shown;
    if (CMasListItem* doc = GetItem(item->m_nSequence, MASS_CHART_DOCUMENT_LIST | MASS_CHART_BY_SEQUENCE))
        doc->m_bShown = shown;
}

int CMassChart::DuplicateItem(int documentIndex)
{
    if (!m_pDocItems)
        return -1;
    const int copy = m_pDocItems->Duplicate(documentIndex);
    // The copy is known by its own place in the document list.
    m_pDocItems->ElementAt(copy).m_nSequence = copy;
    return int(m_pItems->Add(MakeChartCopy(m_pDocItems->GetAt(copy))));
}

void CMassChart::SetStations(int n, const double* positions, double offset)
{
    m_stations.clear();
    m_nStations = 0;
    if (n <= 0 || !positions)
        return;
    m_stations.resize(size_t(n) + 1);
    for (int i = 0; i <= n; ++i)
        m_stations[size_t(i)] = positions[i] + offset;
    m_nStations = n;
    const CMasListItem* finished = nullptr;
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i) {
        CMasListItem& item = m_pItems->ElementAt(i);
        item.SetStations(n, m_stations.data());
        if (!finished && item.m_nKind == MASS_KIND_FINISHED)
            finished = &item;
    }
    if (!finished)
        return;
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i) {
        CMasListItem& item = m_pItems->ElementAt(i);
        if (item.m_bHasGroups)
            item.CompareGroups(n, *finished);
    }
}

// ---- drawing ----

void CMassChart::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const int w = tm.tmAveCharWidth;
    const int h = tm.tmHeight;

    // 1. Plot area.
    m_plotLeft = m_frame.left + PLOT_LEFT_W * w;
    m_plotRight = m_frame.right - PLOT_RIGHT_W * w;
    m_plotTop = m_frame.top - PLOT_VERTICAL_H * h;
    m_plotBottom = m_frame.bottom + PLOT_VERTICAL_H * h;
    UpdateTransform();
    pDC->SelectClipRgn(nullptr);

    // 2. The frame, white.
    {
        CPen white(PS_SOLID, 0, RGB(255, 255, 255));
        CPen* old = pDC->SelectObject(&white);
        pDC->Rectangle(m_frame.left, m_frame.top, m_frame.right, m_frame.bottom);
        pDC->SelectObject(old);
    }

    // 3. The plot area.
    const RECT plot{m_plotLeft, m_plotTop, m_plotRight + PLOT_FILL_OVERHANG, m_plotBottom - PLOT_FILL_OVERHANG};
    pDC->FillSolidRect(&plot, ProfileColour(IDS_MASS_COLOUR1_KEY, "Color1", MASS_CHART_PLOT_COLOUR));

    // 4. to 5.
    DrawBands(pDC);
    DrawGrid(pDC, w);

    // 6. Clipping to the plot, one device pixel right of its left edge.
    RECT clip{};
    const int region = pDC->GetClipBox(&clip);
    if (region != NULLREGION && region != ERROR)
        pDC->IntersectClipRect(m_plotLeft + LogicalPixels(pDC, 1), m_plotTop, m_plotRight, m_plotBottom);

    // 7. to 9.
    DrawLabels(pDC, w, h);
    DrawCurves(pDC);
    DrawStationTexts(pDC, h);

    // 10.
    pDC->SelectClipRgn(nullptr);
    DrawLegend(pDC, w, h);
    DrawAxisTitles(pDC, w, h);
}

void CMassChart::DrawAxisTitles(CDC* pDC, int w, int h)
{
    CSavedDC saved(pDC);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->TextOut(m_frame.left + AXIS_TITLE_LEFT_W * w, RoundToInt(m_plotTop + AXIS_TITLE_GAP_H * h),
                 TextOrDefault(IDS_MASS_CHART_Y_TITLE, AXIS_TITLE_Y_TEXT));
    pDC->SetTextAlign(TA_RIGHT | TA_TOP);
    pDC->TextOut(m_plotRight, RoundToInt(m_plotBottom - AXIS_TITLE_GAP_H * h),
                 TextOrDefault(IDS_MASS_CHART_X_TITLE, AXIS_TITLE_X_TEXT));
}

void CMassChart::DrawBands(CDC* pDC)
{
    if (m_nStations <= 2)
        return;
    CSavedDC saved(pDC);
    const COLORREF colour = ProfileColour(IDS_MASS_COLOUR2_KEY, "Color2", MASS_CHART_BAND_COLOUR);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextAlign(TA_CENTER | TA_BOTTOM);
    auto number = [&](int x, int value) {
        CString text;
        text.Format("%d", value);
        const int th = pDC->GetTextExtent(text).cy;
        pDC->TextOut(x, m_plotBottom + th / 4, text);
    };
    for (int k = 0; k <= m_nStations; k += 2) {
        const int x0 = DataToScreen(CPoint2D(m_stations[size_t(k)], 0.0)).x;
        if (x0 > m_plotRight)
            break;
        const int x1 = k + 1 <= m_nStations ? DataToScreen(CPoint2D(m_stations[size_t(k + 1)], 0.0)).x : m_plotRight;
        const int left = std::max(x0, m_plotLeft);
        const int right = std::min(x1, m_plotRight);
        if (left < right) {
            const RECT band{left, m_plotTop, right, m_plotBottom};
            pDC->FillSolidRect(&band, colour);
        }
        if (x0 > m_plotLeft)
            number(x0, k + 1);
        if (x1 < m_plotRight)
            number(x1, k + 2);
    }
}

void CMassChart::DrawGrid(CDC* pDC, int w)
{
    CSavedDC saved(pDC);
    const int t = RoundToInt(w * 2.0 / 3.0);
    CPen grey(PS_SOLID, 0, MASS_CHART_GRID_COLOUR);
    pDC->SelectObject(&grey);
    pDC->SetBkMode(TRANSPARENT);

    auto ticks = [](double from, double to, double step, auto&& visit) {
        if (!(step > 0.0))
            return;
        for (double i = std::ceil(from / step - CHART_TOL);; i += 1.0) {
            double v = i * step;
            if (v > to + step * CHART_TOL)
                break;
            if (std::fabs(v) < CHART_TOL)
                v = 0.0;
            visit(v);
        }
    };

    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    ticks(m_xmin, m_xmax, m_tickX, [&](double x) {
        const POINT top = DataToScreen(CPoint2D(x, m_ymax));
        const POINT bottom = DataToScreen(CPoint2D(x, m_ymin));
        pDC->MoveTo(top);
        pDC->LineTo(bottom.x, bottom.y - t);
        const CString label = FormatTickLabel(x);
        const int th = pDC->GetTextExtent(label).cy;
        pDC->TextOut(top.x, m_plotBottom - th / 2, label);
    });
    pDC->SetTextAlign(TA_RIGHT | TA_TOP);
    ticks(m_ymin, m_ymax, m_tickY, [&](double y) {
        const POINT right = DataToScreen(CPoint2D(m_xmax, y));
        const POINT left = DataToScreen(CPoint2D(m_xmin, y));
        pDC->MoveTo(right);
        pDC->LineTo(left.x - t, left.y);
        const CString label = FormatTickLabel(y);
        const int th = pDC->GetTextExtent(label).cy;
        pDC->TextOut(m_plotLeft - w, right.y + th / 2, label);
    });

    pDC->SelectStockObject(BLACK_PEN);
    const POINT outline[5] = {DataToScreen(CPoint2D(m_xmin, m_ymin)), DataToScreen(CPoint2D(m_xmax, m_ymin)),
                              DataToScreen(CPoint2D(m_xmax, m_ymax)), DataToScreen(CPoint2D(m_xmin, m_ymax)),
                              DataToScreen(CPoint2D(m_xmin, m_ymin))};
    pDC->Polyline(outline, 5);
}

void CMassChart::DrawLabels(CDC* pDC, int w, int h)
{
    int n = 0;
    int widest = 0;
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i) {
        const CMasListItem& item = m_pItems->GetAt(i);
        if (item.m_bLabelled && !item.m_strName.IsEmpty()) {
            ++n;
            widest = std::max(widest, int(pDC->GetTextExtent(item.m_strName).cx));
        }
    }
    if (n == 0)
        return;
    const int boxLeft = m_plotLeft + LABEL_BOX_LEFT_W * w;
    const int boxRight = m_plotLeft + widest + LABEL_BOX_EXTRA_W * w;
    if (boxRight > m_plotRight)
        return;
    const int elbowX = boxRight + LABEL_ELBOW_W * w;
    const int boxHeight = 4 * h / 3;

    CSavedDC saved(pDC);
    const int firstRowTop = m_plotBottom + (n + 1) * 2 * h;
    int row = 0;
    int m = n;
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i) {
        const CMasListItem& item = m_pItems->GetAt(i);
        if (!item.m_bLabelled || item.m_strName.IsEmpty())
            continue;
        const int rowTop = firstRowTop - 2 * h * row++;
        const int boxBottom = rowTop - boxHeight;
        if (rowTop > m_plotTop || boxBottom < m_plotBottom)
            break;
        if (!item.m_pCurve)
            continue;
        const int middle = rowTop - boxHeight / 2;
        const CPoint2D elbow = ScreenToData(POINT{elbowX, middle});
        const CVektor direction(LABEL_DIR_X * (m_xmax - m_xmin), (m_ymax - m_ymin) * LABEL_DIR_Y * m / n, 0.0);
        const CVertex hit = item.m_pCurve->IntersectLine(CLine(CVertex(elbow.x, elbow.y, 0.0), direction));
        if (hit == ORIGIN)
            continue; // the row stays empty
        --m;
        DrawTextBox(pDC, item.m_strName, boxLeft, rowTop, boxRight, boxBottom, MASS_CHART_LABEL_COLOUR);
        CPen pen(PS_SOLID, 0, item.m_color);
        CPen* old = pDC->SelectObject(&pen);
        const POINT leader[3] = {{boxRight, middle}, {elbowX, middle}, DataToScreen(CPoint2D(hit.x, hit.y))};
        pDC->Polyline(leader, 3);
        pDC->SelectObject(old);
    }
}

void CMassChart::DrawCurves(CDC* pDC)
{
    const int selectedWidth = LogicalPixels(pDC, SELECTED_PEN_PIXELS);
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i) {
        const CMasListItem& item = m_pItems->GetAt(i);
        if (!item.m_bShown || !item.m_pCurve || item.m_pCurve->GetSize() == 0)
            continue;
        CPen pen(PS_SOLID, item.m_bSelected ? selectedWidth : 0, item.m_color);
        CPen* old = pDC->SelectObject(&pen);
        const double shift = item.m_bSelected ? m_dDragOffset : 0.0;
        std::vector<POINT> points;
        points.reserve(size_t(item.m_pCurve->GetSize()));
        for (INT_PTR k = 0; k < item.m_pCurve->GetSize(); ++k) {
            const CPoint2D& p = item.m_pCurve->GetAt(k);
            points.push_back(DataToScreen(CPoint2D(p.x + shift, p.y)));
        }
        pDC->Polyline(points.data(), int(points.size()));
        pDC->SelectObject(old);
    }
}

void CMassChart::DrawStationTexts(CDC* pDC, int h)
{
    if (m_nStations <= 0)
        return;
    CSavedDC saved(pDC);
    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetBkColor(MASS_CHART_PLOT_COLOUR);
    pDC->SelectStockObject(NULL_BRUSH);
    // The texts of narrow intervals would run into each other: a text that
    // would touch one already drawn on its line goes one line lower, so an
    // item's row takes as many lines as its texts need.
    const int gap = std::max(1, pDC->GetTextExtent(CString(" ")).cx);
    int rowTop = RoundToInt(m_plotTop - STATION_TEXT_DROP_H * h);
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i) {
        const CMasListItem& item = m_pItems->GetAt(i);
        if (!item.m_bLabelled || !item.m_pCurve || item.m_pCurve->GetSize() == 0 || !item.m_pStationTexts)
            continue;
        if (rowTop - h < m_plotBottom)
            break;
        pDC->SetTextColor(item.m_color);
        CPen pen(PS_SOLID, 0, item.m_color);
        CPen* old = pDC->SelectObject(&pen);
        std::vector<int> lineRight; // right end of the last text of each line
        const CStringArray& texts = *item.m_pStationTexts;
        for (int k = 0; k < m_nStations && k < texts.GetSize(); ++k) {
            int from = k;
            int to = k + 1;
            const bool grouped = item.m_bHasGroups && item.m_pGroups && item.m_pGroups->FindRun(k + 1, from, to) &&
                                 to <= m_nStations;
            if (!grouped) {
                from = k;
                to = k + 1;
            } else if (k != from) {
                continue; // the group's text and frame are drawn at its first interval
            }
            const int x0 = DataToScreen(CPoint2D(m_stations[size_t(from)], 0.0)).x;
            const int x1 = DataToScreen(CPoint2D(m_stations[size_t(to)], 0.0)).x;
            int centre = (x0 + x1) / 2;
            const bool shown = centre > m_plotLeft && centre < m_plotRight;
            const int width = shown ? pDC->GetTextExtent(texts.GetAt(k)).cx : 0;
            // A text wider than an interval at the plot's edge moves inside
            // the plot (its clip cut it off there).
            if (shown && width < m_plotRight - m_plotLeft)
                centre = std::clamp(centre, m_plotLeft + gap + width / 2, m_plotRight - gap - width / 2);
            const int left = centre - width / 2;
            size_t line = 0;
            if (shown) {
                while (line < lineRight.size() && left < lineRight[line] + gap)
                    ++line;
                if (rowTop - int(line + 1) * h < m_plotBottom)
                    continue; // no room for another line in the plot
                if (line == lineRight.size())
                    lineRight.push_back(0);
                lineRight[line] = left + width;
            }
            const int top = rowTop - int(line) * h;
            if (grouped)
                pDC->Rectangle(x0, top + 1, x1, top - h - 1);
            if (shown)
                pDC->TextOut(centre, top, texts.GetAt(k));
        }
        pDC->SelectObject(old);
        rowTop -= h * int(std::max<size_t>(1, lineRight.size()));
    }
}

void CMassChart::DrawLegend(CDC* pDC, int w, int h)
{
    if (m_pItems->GetSize() == 0)
        return;
    int c = 0;
    double textWidths = 0.0;
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i) {
        const CMasListItem& item = m_pItems->GetAt(i);
        if (item.m_bLabelled && !item.m_strLabel.IsEmpty()) {
            ++c;
            textWidths += pDC->GetTextExtent(item.m_strLabel).cx;
        }
    }
    if (c == 0)
        return;
    const double frameWidth = double(m_frame.right - m_frame.left);
    const double g = std::clamp((frameWidth - textWidths) / ((LEGEND_STEP_W * w + LEGEND_SWATCH_ROOM_W * w) * c),
                                LEGEND_G_MIN, LEGEND_G_MAX);
    const double s = g * w;
    const double swatchStep = g * LEGEND_STEP_W * w + s;
    const double nonText = (g * LEGEND_STEP_W * w + 2.0 * s) * c;
    double limit = (frameWidth - nonText + s) / c;
    const double spare = frameWidth - textWidths - (nonText - s);
    double x = m_frame.left;
    if (s <= spare + LEGEND_CENTRE_SLACK) {
        x += spare / 2.0;
        limit *= 2.0;
    } else {
        x += s / 2.0;
    }
    const int top = RoundToInt(m_plotTop + LEGEND_ROW_H * h);

    CSavedDC saved(pDC);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->SetBkMode(OPAQUE);
    pDC->SetBkColor(RGB(255, 255, 255));
    for (INT_PTR i = 0; i < m_pItems->GetSize(); ++i) {
        const CMasListItem& item = m_pItems->GetAt(i);
        if (!item.m_bLabelled || item.m_strLabel.IsEmpty())
            continue;
        const RECT swatch{RoundToInt(x), top, RoundToInt(x + s), top - h};
        pDC->FillSolidRect(&swatch, item.m_color);
        x += swatchStep;
        const int left = RoundToInt(x);
        const CString text = FitTextWithEllipsis(pDC, item.m_strLabel, RoundToInt(x + limit), left);
        pDC->TextOut(left, top, text);
        x += pDC->GetTextExtent(text).cx + s;
    }
}
