// The pass views of the main view: the finished product along its length
// (16005) and every row of the pass table stacked with labels (16006), on
// the screen and on paper. Both are drawn by the products themselves
// through the 3D display context; the view rotation is not applied.
#include "designapp/views/CMainView.h"

#include "designapp/DrawingFont.h"
#include "designapp/document/CDesignDocument.h"

#include "geometry/core/CBox3D.h"
#include "geometry/display/CDrawParams.h"
#include "platform/CDC.h"
#include "platform/GdiObjects.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzposition.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/pass/ShapeNames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace brontal {

namespace {

// The pass views stop growing a scene beyond this many logical units
// (about 2 km of product): the mapping works in 32-bit integers.
constexpr std::int64_t kMaxSceneUnits = std::numeric_limits<int>::max() / 4;
// Room for the labels, in character widths c: the viewport loses 8c, the
// label limit lies 4c left of the area's right side, the centre sum uses
// 6c and 2c.
constexpr int kLabelAreaChars = 8;
constexpr int kLabelLimitChars = 4;
constexpr int kCentreRightChars = 6;
constexpr int kCentreLeftChars = 2;
// The average character width is at most this part of the area width.
constexpr int kMaxCharPart = 8;
// The label column: 3 character widths right of the text, at least 4 right
// of the scene.
constexpr int kLabelGapChars = 3;
constexpr int kLabelMinChars = 4;
// Process mode in which the first stand rolls three passes (1a, 1b, 1c).
constexpr int kProcessModeThreeFirst = 1;
constexpr int kFirstStandPasses = 3;

// The logical point of a model point through the first two rows, rounded;
// false when it does not fit the mapping.
bool ProjectCorner(const CTransMatrix& m, const CVertex& p, POINT& out)
{
    const double x = m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3];
    const double y = m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3];
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > double(kMaxSceneUnits) ||
        std::fabs(y) > double(kMaxSceneUnits))
        return false;
    out = POINT{LONG(std::lround(x)), LONG(std::lround(y))};
    return true;
}

// The projected rectangle of a product: left and bottom from (xmin, ymax,
// zmin), right and top from (xmax, ymin, zmin).
bool ProjectProduct(const CTransMatrix& m, const CWalzprodukt& product, RECT& out)
{
    const CBox3D box = product.GetBoundingBox();
    if (!box.IsValid())
        return false;
    POINT a, b;
    if (!ProjectCorner(m, CVertex(box.xmin, box.ymax, box.zmin), a) ||
        !ProjectCorner(m, CVertex(box.xmax, box.ymin, box.zmin), b))
        return false;
    out = RECT{a.x, b.y, b.x, a.y};
    return true;
}

RECT Normalised(RECT r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

bool Meet(const RECT& a, const RECT& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

} // namespace

void CMainView::SetupPassSections()
{
    const CKaliberplan* plan = m_document.GetKaliberplan();
    if (!plan || !plan->GetFinishedProduct())
        return;
    for (int i = 0; i < 3; ++i)
        m_matModel[i][3] = 0.0;
    RECT scene;
    if (!ProjectProduct(m_matModel, *plan->GetFinishedProduct(), scene))
        return;
    const int dx = -(scene.left + scene.right) / 2;
    const int dy = -(scene.top + scene.bottom) / 2;
    m_matModel[0][3] = dx;
    m_matModel[1][3] = dy;
    m_rcScene = RECT{scene.left + dx, scene.top + dy, scene.right + dx, scene.bottom + dy};
    m_matView = m_matModel;
    m_ptInitialWindowOrg = CPoint(0, 0);
    m_szInitialWindowExt = CSize(scene.right - scene.left, std::abs(scene.bottom - scene.top));
}

void CMainView::SetupPassRows()
{
    const CKaliberplan* plan = m_document.GetKaliberplan();
    if (!plan || plan->GetRowCount() == 0)
        return;
    for (int i = 0; i < 3; ++i)
        m_matModel[i][3] = 0.0;
    m_matView = m_matModel;
    const int rows = plan->GetRowCount();
    RECT first, last;
    if (!ProjectProduct(m_matModel, plan->GetRow(0), first) || !ProjectProduct(m_matModel, plan->GetRow(rows - 1), last))
        return;
    const int wFirst = first.right - first.left;
    const int wLast = last.right - last.left;
    const int hLast = std::abs(last.bottom - last.top);
    const std::int64_t pitch = std::int64_t(hLast) + 2 * std::int64_t(MulDiv(hLast, kPitchMarginPercent, 100));
    const std::int64_t height = pitch * rows;
    if (pitch <= 0 || height > kMaxSceneUnits)
        return;
    m_nLabelOffset = wLast - wFirst;
    m_nPassPitch = int(pitch);
    m_rcScene = RECT{0, 0, wLast, int(height)};
    m_matView[0][3] = 0.0;
    m_matView[1][3] = double(height - pitch / 2);
    m_matView[2][3] = 0.0;
    m_szInitialWindowExt = CSize(wLast, int(height));
    m_ptInitialWindowOrg = CPoint(wLast / 2, int(height / 2));
}

void CMainView::CreateLogicalFont(CDC3D& dc, CFont& font, int screenDpi, int printerDpi) const
{
    LOGFONT lf = g_DrawingFont;
    if (screenDpi > 0 && printerDpi > 0) {
        lf.lfHeight = MulDiv(lf.lfHeight, printerDpi, screenDpi);
        lf.lfWidth = MulDiv(lf.lfWidth, printerDpi, screenDpi);
    }
    int size[2] = {int(lf.lfHeight), int(lf.lfWidth)};
    dc.DeviceToLogicalSize(size);
    lf.lfHeight = size[0];
    lf.lfWidth = size[1];
    font.CreateFontIndirect(&lf);
}

bool CMainView::ClipToScene(CDC3D& dc, RECT clip)
{
    clip = Normalised(clip);
    if (!Meet(clip, Normalised(m_rcScene)))
        return false;
    dc.SetClipRect(clip);
    dc.m_bClip = TRUE;
    return true;
}

void CMainView::DrawPassSections(CDC* dc, const RECT* printRect)
{
    CKaliberplan* plan = m_document.GetKaliberplan();
    if (!dc || !plan || !plan->GetFinishedProduct())
        return;
    std::unique_ptr<CDC3D> dc3d = CreateDC3D(dc, printRect);
    CFont font;
    CreateLogicalFont(*dc3d, font, printRect ? m_nScreenDpi : 0, printRect ? m_nPrinterDpi : 0);
    CFont* old = dc3d->SelectObject(&font);
    RECT clip{0, 0, 0, 0};
    bool visible;
    if (printRect) {
        clip = *printRect;
        dc3d->DPtoLP(&clip);
        visible = true;
    } else {
        const int kind = dc3d->GetClipBox(&clip);
        visible = kind != ERROR && kind != NULLREGION;
    }
    if (visible && ClipToScene(*dc3d, clip)) {
        CDrawParams params;
        params.m_Mode = DRAW_WIREFRAME;
        params.m_pTarget = dc3d.get();
        // The labels and numbers stand over the drawing without a box, on
        // screen and on paper alike, as the pass rows' labels do.
        const int oldBk = dc3d->SetBkMode(TRANSPARENT);
        plan->GetFinishedProduct()->Draw(params, 1, 1);
        dc3d->SetBkMode(oldBk);
    }
    dc3d->SelectObject(old);
}

void CMainView::ApplyPassRowsMapping(CDC3D& dc, const RECT* printRect)
{
    RECT area;
    if (printRect) {
        area = *printRect;
    } else {
        const CSize client = Platform().GetClientSize();
        area = RECT{0, 0, client.cx, client.cy};
    }
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    // The font and the stock label's width, in device units.
    dc.SetMapMode(MM_TEXT);
    LOGFONT lf = g_DrawingFont;
    if (printRect && m_nScreenDpi > 0 && m_nPrinterDpi > 0) {
        lf.lfHeight = MulDiv(lf.lfHeight, m_nPrinterDpi, m_nScreenDpi);
        lf.lfWidth = MulDiv(lf.lfWidth, m_nPrinterDpi, m_nScreenDpi);
    }
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    CString stock;
    stock.LoadString(kStockLabelId);
    const int t = dc.GetTextExtent(stock, stock.GetLength()).cx;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    const int c = std::min<int>(tm.tmAveCharWidth, areaWidth / kMaxCharPart);

    dc.SetMapMode(MM_ISOTROPIC);
    dc.m_matView = m_matView;
    dc.SetWindowExt(m_szWindowExt.cx != 0 ? m_szWindowExt.cx : 1, m_szWindowExt.cy != 0 ? m_szWindowExt.cy : 1);
    dc.SetWindowOrg(m_ptWindowOrg.x, m_ptWindowOrg.y);
    const CPoint centre((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    const bool atInitial = m_szWindowExt == m_szInitialWindowExt && m_ptWindowOrg == m_ptInitialWindowOrg;
    if ((m_bDragActive && m_bLabelsReserved) || atInitial) {
        m_bLabelsReserved = true;
        int width = areaWidth - kLabelAreaChars * c;
        const int limit = area.right - kLabelLimitChars * c - t;
        int sum = (area.right - kCentreRightChars * c) + (area.left + kCentreLeftChars * c);
        dc.SetViewportExt(std::max(width, 1), -areaHeight);
        for (;;) {
            dc.SetViewportOrg(sum / 2, centre.y);
            POINT end{m_szWindowExt.cx - m_nLabelOffset, 0};
            dc.LPtoDP(&end);
            // The picture shrinks by one character width at a time until
            // the first row's end clears the label column.
            if (end.x <= limit || c <= 0 || width - c < 1)
                break;
            sum -= c;
            width -= c;
            dc.SetViewportExt(width, -areaHeight);
        }
    } else {
        m_bLabelsReserved = false;
        dc.SetViewportExt(areaWidth, -areaHeight);
        dc.SetViewportOrg(centre.x, centre.y);
    }
}

CString CMainView::PrintedRowLabel(int row, int processMode)
{
    CString label;
    if (row == 0) {
        label.LoadString(kStockLabelId);
    } else if (processMode == kProcessModeThreeFirst && row <= kFirstStandPasses) {
        label.Format("1%c", char('a' + row - 1));
    } else if (processMode == kProcessModeThreeFirst) {
        label.Format("%d", row - (kFirstStandPasses - 1));
    } else {
        label.Format("%d", row);
    }
    return label;
}

void CMainView::DrawPassRows(CDC3D& dc, bool printed)
{
    CKaliberplan* plan = m_document.GetKaliberplan();
    CString stock;
    stock.LoadString(kStockLabelId);
    const int t = dc.GetTextExtent(stock, stock.GetLength()).cx;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    const int th = tm.tmHeight;
    const int aw = tm.tmAveCharWidth;
    std::vector<CString> labels;
    for (int i = 0; i < plan->GetRowCount(); ++i) {
        if (printed)
            labels.push_back(PrintedRowLabel(i, plan->GetFirstStandPassCount()));
        else
            labels.push_back(i == 0 ? stock : plan->GetRow(i).GetName().Left(kMaxLabelChars));
    }
    int labelX = std::max(t + kLabelGapChars * aw + m_rcScene.right - m_nLabelOffset,
                          int(m_rcScene.right + kLabelMinChars * aw));
    // The shape label of a row's last position stands after the row's end
    // (half the width of a character clear of it); the row's label keeps a
    // character clear of it (on a long last row the two ran into each
    // other).
    const CTransMatrix m = dc.m_matView;
    const CString& round = ShapeLabel(SECTION_ROUND);
    const int gap = std::abs(dc.GetTextExtent(round, 1).cx) / 2;
    for (int i = 0; i < plan->GetRowCount(); ++i) {
        const CWalzprodukt& product = plan->GetRow(i);
        if (product.GetPositionCount() == 0)
            continue;
        const CQuerschnitt* section = product.GetPosition(product.GetPositionCount() - 1)->GetSection();
        const CString& last = ShapeLabel(section ? section->m_nFlags : 0);
        const int end = dc.ProjectPoint(CVertex(product.GetTotalLength(), 0.0, 0.0)).x;
        const int needed = end + gap + std::abs(dc.GetTextExtent(last, last.GetLength()).cx) + aw +
                           std::abs(dc.GetTextExtent(labels[size_t(i)], labels[size_t(i)].GetLength()).cx);
        labelX = std::max(labelX, needed);
    }
    const UINT oldAlign = dc.SetTextAlign(TA_RIGHT);
    const int oldBk = dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < plan->GetRowCount(); ++i) {
        CTransMatrix row = m;
        row[1][3] -= double(i) * m_nPassPitch;
        dc.m_matView = row;
        CWalzprodukt& product = plan->GetRow(i);
        CDrawParams params;
        params.m_Mode = DRAW_WIREFRAME;
        params.m_pTarget = &dc;
        product.Draw(params, 1, 0);
        m_drawnRowLabels.push_back(labels[size_t(i)]);
        const CPoint y = dc.ProjectPoint(CVertex(0.0, 0.0, 0.0));
        dc.TextOut(labelX, y.y + th / 2, labels[size_t(i)]);
    }
    dc.m_matView = m;
    dc.SetBkMode(oldBk);
    dc.SetTextAlign(oldAlign);
}

void CMainView::DrawPassSectionsLabelled(CDC* dc, const RECT* printRect)
{
    m_drawnRowLabels.clear();
    CKaliberplan* plan = m_document.GetKaliberplan();
    if (!dc || !plan || plan->GetRowCount() == 0 || m_nPassPitch <= 0)
        return;
    std::unique_ptr<CDC3D> dc3d = CreateDC3D(dc, printRect);
    CFont font;
    CreateLogicalFont(*dc3d, font, printRect ? m_nScreenDpi : 0, printRect ? m_nPrinterDpi : 0);
    CFont* old = dc3d->SelectObject(&font);
    RECT clip{0, 0, 0, 0};
    bool visible;
    if (printRect) {
        clip = *printRect;
        dc3d->DPtoLP(&clip);
        visible = true;
    } else {
        const int kind = dc3d->GetClipBox(&clip);
        visible = kind != ERROR && kind != NULLREGION;
    }
    if (visible && ClipToScene(*dc3d, clip))
        DrawPassRows(*dc3d, printRect != nullptr);
    dc3d->SelectObject(old);
}

void CMainView::PrintPassSections(CDC* dc, const RECT& printRect, int screenDpi)
{
    if (!dc)
        return;
    dc->Rectangle(&printRect);
    m_nScreenDpi = screenDpi;
    m_nPrinterDpi = dc->GetDeviceCaps(LOGPIXELSY);
    DrawPassSections(dc, &printRect);
    m_nScreenDpi = m_nPrinterDpi = 0;
}

void CMainView::PrintPassRows(CDC* dc, const RECT& printRect, int screenDpi)
{
    if (!dc)
        return;
    dc->Rectangle(&printRect);
    m_nScreenDpi = screenDpi;
    m_nPrinterDpi = dc->GetDeviceCaps(LOGPIXELSY);
    DrawPassSectionsLabelled(dc, &printRect);
    m_nScreenDpi = m_nPrinterDpi = 0;
}

} // namespace brontal
