/*
 * Mouse, key and size events go to the one active interaction, and its reports come back through
 * OnInteractionEvent, which stores a rectangle or point in the view, ends the interaction where
 * its job is done and posts a result. HandleResult runs later, so what it needs must be stored
 * before posting. The view owns the interaction, so ending it destroys the object. The zoom
 * history, the tool-tip flags and the axis tripod work independently of it.
 */
#include "designapp/views/CViewCAD.h"

#include "designapp/DrawingFont.h"

#include "platform/CDC.h"
#include "platform/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brontal {

namespace {

// Length of each tripod axis in model units before projection.
constexpr double kAxisLength = 1000.0;
// The tripod's size and margin in average character widths.
constexpr int kTripodChars = 7;
constexpr int kTripodMarginChars = 2;

} // namespace

CViewCAD::CViewCAD(IViewPlatform& platform) : m_platform(platform) {}

CViewCAD::~CViewCAD()
{
    ClearZoomHistory();
    // Ended while the view's members still exist, because the interaction holds a pointer to this
    // view and may use it in its destructor.
    EndInteraction();
}

void CViewCAD::OnStartInteraction(int command)
{
    if (command == ID_VIEW_ZOOM_BOX) {
        SetInteraction(std::make_unique<CZoomBox>(command, this));
    } else if (command == ID_VIEW_DRAG) {
        // A second ID_VIEW_DRAG stops the drag: the first call finds another id and starts it, the
        // next finds 16921 and ends it. Focus is requested in both cases.
        if (GetInteractionId() == ID_VIEW_DRAG)
            EndInteraction();
        else
            SetInteraction(std::make_unique<CDynamic>(command, this));
        m_platform.SetFocus();
    } else {
        SetInteraction(std::make_unique<CHCursor>(command, this));
    }
}

void CViewCAD::SetInteraction(std::unique_ptr<CStrg> interaction)
{
    EndInteraction();
    m_pInteraction = std::move(interaction);
}

void CViewCAD::EndInteraction()
{
    // The interaction's destructor erases its crosses and releases the
    // mouse; it may still read the view, so the pointer is cleared after.
    std::unique_ptr<CStrg> ending = std::move(m_pInteraction);
    // m_pInteraction is already null while the destructor runs, so GetInteractionId() answers 0
    // then and a nested EndInteraction() does nothing.
    ending.reset();
}

void CViewCAD::OnInteractionEvent(int command, int event, const POINT& point)
{
    if (command == ID_VIEW_ZOOM_BOX) {
        if (event == EVENT_LBUTTONDOWN) {
            auto* box = dynamic_cast<CZoomBox*>(m_pInteraction.get());
            RECT rect;
            // The rectangle is copied out before EndInteraction() destroys the box. Without a
            // rectangle the click still ends the zoom box but posts nothing.
            const bool hasRect = box && box->GetZoomRect(rect);
            if (hasRect)
                m_rcZoom = rect;
            EndInteraction();
            if (hasRect)
                m_platform.PostResult(command, event);
        } else if (event == EVENT_RBUTTONDOWN) {
            EndInteraction();
        }
        return;
    }
    if (command == ID_VIEW_CENTRE) {
        if (event == EVENT_LBUTTONDOWN) {
            // Stored first, since point is a reference and what it refers to may go with the
            // interaction.
            m_ptInteraction = point;
            EndInteraction();
            m_platform.PostResult(command, event);
        } else if (event == EVENT_RBUTTONDOWN) {
            EndInteraction();
        }
        return;
    }
    // Other commands stay active after an event, so HandleResult sees the latest point if several
    // events arrive before it runs.
    m_ptInteraction = point;
    m_platform.PostResult(command, event);
}

void CViewCAD::OnLButtonDown(UINT flags, int x, int y)
{
    if (m_pInteraction)
        m_pInteraction->OnLButtonDown(flags, x, y);
}

void CViewCAD::OnLButtonUp(UINT flags, int x, int y)
{
    if (m_pInteraction)
        m_pInteraction->OnLButtonUp(flags, x, y);
}

void CViewCAD::OnRButtonDown(UINT flags, int x, int y)
{
    if (m_pInteraction)
        m_pInteraction->OnRButtonDown(flags, x, y);
}

void CViewCAD::OnMouseMove(UINT flags, int x, int y, bool overView)
{
    if (!m_pInteraction)
        return;
    if (overView) {
        // While the mouse is captured, moves outside the view still arrive here, so the other
        // branch can report the leave and release it.
        m_platform.CaptureMouse();
        m_pInteraction->OnEnterLeave(true);
        m_pInteraction->OnMouseMove(flags, x, y);
    } else {
        m_pInteraction->OnEnterLeave(false);
        m_platform.ReleaseMouse();
    }
}

void CViewCAD::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (m_pInteraction)
        m_pInteraction->OnKeyDown(key, repeat, flags);
}

void CViewCAD::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (m_pInteraction)
        m_pInteraction->OnKeyUp(key, repeat, flags);
}

void CViewCAD::OnSize(UINT type, int cx, int cy)
{
    m_szClient = CSize(cx, cy);
    if (m_pInteraction)
        m_pInteraction->OnSize(type, cx, cy);
}

void CViewCAD::OnKillFocus()
{
    if (!m_pInteraction)
        return;
    const int command = m_pInteraction->GetCommandId();
    EndInteraction();
    m_platform.PostResult(command, EVENT_KILLFOCUS);
}

void CViewCAD::DrawInteraction(CDC* dc)
{
    if (m_pInteraction)
        m_pInteraction->Draw(dc);
}

void CViewCAD::PushZoom(POINT origin, SIZE extent)
{
    // Kept as corners: origin (100, 200) with extent (3000, 2000) becomes (100, 200, 3100, 2200),
    // and PopZoom subtracts to get the extent back.
    m_zoomHistory.push_front(RECT{origin.x, origin.y, origin.x + extent.cx, origin.y + extent.cy});
}

bool CViewCAD::PopZoom(POINT& origin, SIZE& extent)
{
    if (m_zoomHistory.empty())
        return false;
    const RECT r = m_zoomHistory.front();
    m_zoomHistory.pop_front();
    origin = POINT{r.left, r.top};
    extent = SIZE{r.right - r.left, r.bottom - r.top};
    return true;
}

void CViewCAD::EnsureToolTip()
{
    if (m_bToolTip)
        return;
    m_bToolTip = true;
    m_nToolTipAutoPop = kToolTipAutoPop;
    m_bToolTipActive = false;
}

void CViewCAD::ActivateToolTip(bool active)
{
    if (m_bToolTip)
        m_bToolTipActive = active;
}

void CViewCAD::DrawAxes(CDC* dc, const RECT* printRect)
{
    if (!dc)
        return;
    // 1. The origin and the three axis ends, turned by the view rotation.
    const CVertex ends[4] = {CVertex(0, 0, 0), CVertex(kAxisLength, 0, 0), CVertex(0, kAxisLength, 0),
                             CVertex(0, 0, kAxisLength)};
    CPoint p[4];
    for (int i = 0; i < 4; ++i) {
        const CTransMatrix& m = m_matViewRotation;
        // Depth is dropped by using just the x and y rows. Without rotation the z axis ends on the
        // origin and the box is 1000 by 1000.
        const double x = m[0][0] * ends[i].x + m[0][1] * ends[i].y + m[0][2] * ends[i].z + m[0][3];
        const double y = m[1][0] * ends[i].x + m[1][1] * ends[i].y + m[1][2] * ends[i].z + m[1][3];
        p[i] = CPoint(int(std::lround(x)), int(std::lround(y)));
    }
    CRect box(p[0].x, p[0].y, p[0].x, p[0].y);
    for (const CPoint& q : p) {
        box.left = std::min(box.left, q.x);
        box.right = std::max(box.right, q.x);
        box.top = std::min(box.top, q.y);
        box.bottom = std::max(box.bottom, q.y);
    }
    // 2. Text metrics in device units.
    const int saved = dc->SaveDC();
    dc->SetMapMode(MM_TEXT);
    LOGFONT font = g_DrawingFont;
    CFont deviceFont;
    deviceFont.CreateFontIndirect(&font);
    CFont* oldFont = dc->SelectObject(&deviceFont);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const int a = std::max<int>(1, tm.tmAveCharWidth);
    const int s = kTripodChars * a;
    // 3. The tripod's centre in device units.
    CPoint centre;
    // With a = 8, s is 56 and the margin 16, so in a client area 600 high the centre is (44, 556).
    if (printRect)
        centre = CPoint(printRect->left + s / 2 + kTripodMarginChars * a,
                        printRect->bottom - s / 2 - kTripodMarginChars * a);
    else
        centre = CPoint(s / 2 + kTripodMarginChars * a,
                        m_platform.GetClientSize().cy - s / 2 - kTripodMarginChars * a);
    // 4. The mapping: the projected points fill an s x s square.
    const int width = std::max<int>(1, box.right - box.left);
    const int height = std::max<int>(1, box.bottom - box.top);
    dc->SetMapMode(MM_ISOTROPIC);
    dc->SetWindowExt(width, height);
    dc->SetWindowOrg((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    // MM_ISOTROPIC needs the window extent set before this call, which adjusts the viewport so
    // both scales are equal. The negative height makes y grow upwards.
    dc->SetViewportExt(s, -s);
    dc->SetViewportOrg(centre.x, centre.y);
    // 5. The font in logical units.
    font.lfHeight = MulDiv(font.lfHeight, height, s);
    // The box's extent spans about s pixels, so the font grows by the same ratio: with height 1400
    // and s 56, an lfHeight of -12 becomes -300.
    font.lfWidth = MulDiv(font.lfWidth, width, s);
    CFont axisFont;
    axisFont.CreateFontIndirect(&font);
    dc->SelectObject(&axisFont);
    TEXTMETRIC tmAxis{};
    dc->GetTextMetrics(&tmAxis);
    const int u = tmAxis.tmAveCharWidth / 3;
    // 6. The axes and their labels.
    const int oldBk = dc->SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc->SetTextAlign(TA_BOTTOM);
    static const char* const kLabels[3] = {"x", "y", "z"};
    for (int i = 1; i <= 3; ++i) {
        dc->MoveTo(p[0]);
        dc->LineTo(p[i]);
        dc->TextOut(p[i].x + u, p[i].y + u, kLabels[i - 1], 1);
    }
    // 7. Restore.
    dc->SetTextAlign(oldAlign);
    dc->SetBkMode(oldBk);
    // The local fonts must be out of the device context before their destructors delete them.
    dc->SelectObject(oldFont);
    dc->RestoreDC(saved);
}

} // namespace brontal
