/*
 * Turns mouse and key events into crosses on the overlay and reports to the view. The cross-hair
 * classes keep their state in a drawn flag and points, announce changes through OverlayChanged and
 * call the view directly. The drag stores a delta and posts a result, and the view fetches the
 * delta when it handles that result. Constructors capture the mouse and destructors release it, so
 * an interaction's lifetime is the span of the capture.
 */
#include "designapp/views/CStrg.h"

#include "designapp/views/CViewCAD.h"

#include "platform/CDC.h"
#include "platform/GdiObjects.h"

#include <algorithm>

namespace brontal {

void CStrg::Draw(CDC* dc)
{
    const std::vector<CPoint> crosses = GetCrosses();
    if (!dc || crosses.empty())
        return;
    const CSize extent = GetLineExtent();
    CPen pen(PS_DOT, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    for (const CPoint& p : crosses) {
        dc->MoveTo(1, p.y);
        dc->LineTo(extent.cx, p.y);
        dc->MoveTo(p.x, 1);
        dc->LineTo(p.x, extent.cy);
    }
    // The pen is a local object, so the previous one has to be selected again before the pen is
    // destroyed.
    dc->SelectObject(old);
}

// ---- CHCursor ----

CHCursor::CHCursor(int commandId, CViewCAD* view) : CStrg(commandId, view)
{
    m_extent = view->Platform().GetClientSize();
    view->Platform().CaptureMouse();
}

CHCursor::~CHCursor()
{
    SetDrawn(false);
    m_pView->Platform().ReleaseMouse();
}

void CHCursor::SetDrawn(bool drawn)
{
    // Repeated calls with the same state cause no overlay redraw.
    if (m_bDrawn == drawn)
        return;
    m_bDrawn = drawn;
    m_pView->Platform().OverlayChanged();
}

std::vector<CPoint> CHCursor::GetCrosses() const
{
    if (!m_bDrawn)
        return {};
    return {m_point};
}

void CHCursor::OnMouseMove(UINT /*flags*/, int x, int y)
{
    m_pView->Platform().ShowCursor(0);
    // After OnSize the cross stays hidden, and moves are ignored, until Draw or an entering
    // pointer sets m_bInside again.
    if (!m_bInside)
        return;
    m_point = CPoint(x, y);
    // The flag is set directly because SetDrawn returns early when the cross is already drawn, and
    // the overlay must follow the new point on each move.
    m_bDrawn = true;
    m_pView->Platform().OverlayChanged();
    m_pView->OnInteractionEvent(m_nCommandId, EVENT_MOUSEMOVE, m_point);
}

void CHCursor::OnLButtonDown(UINT /*flags*/, int /*x*/, int /*y*/)
{
    // The cross-hair's point is reported, not the click position.
    m_pView->OnInteractionEvent(m_nCommandId, EVENT_LBUTTONDOWN, m_point);
}

void CHCursor::OnRButtonDown(UINT /*flags*/, int /*x*/, int /*y*/)
{
    m_pView->OnInteractionEvent(m_nCommandId, EVENT_RBUTTONDOWN, m_point);
}

void CPickCursor::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    // Both keys are reported as a right button press at the cross-hair's point, so the view needs
    // no separate key handling.
    if (key == VK_RETURN || key == VK_ESCAPE)
        m_pView->OnInteractionEvent(m_nCommandId, EVENT_RBUTTONDOWN, m_point);
}

void CHCursor::OnEnterLeave(bool inside)
{
    if (inside) {
        if (m_bInside)
            return;
        m_bInside = true;
        SetDrawn(true);
    } else if (m_bInside) {
        m_bInside = false;
        SetDrawn(false);
    }
}

void CHCursor::Draw(CDC* dc)
{
    CStrg::Draw(dc);
    // Painting re-arms the cursor after a resize. CZoomBox depends on this, since its OnEnterLeave
    // does nothing.
    m_bInside = true;
}

void CHCursor::OnSize(UINT /*type*/, int cx, int cy)
{
    m_bInside = false;
    SetDrawn(false);
    m_extent = CSize(cx, cy);
}

// ---- CZoomBox ----

CZoomBox::~CZoomBox()
{
    // Withdraws the fixed corner's cross; the base destructor, which runs next, withdraws the
    // moving one and releases the mouse.
    if (m_bFirst) {
        m_bFirst = false;
        m_pView->Platform().OverlayChanged();
    }
}

void CZoomBox::OnLButtonDown(UINT /*flags*/, int /*x*/, int /*y*/)
{
    if (!m_bFirst) {
        // Before the pointer ever moved over the view there is no cross:
        // no corner, and the next press tries again.
        m_bFirst = m_bDrawn;
        if (m_bFirst) {
            m_first = GetCursorPoint();
            m_pView->Platform().OverlayChanged();
        }
        return;
    }
    // The first corner stays fixed from here on, and a further press simply replaces the second.
    // The corner is stored before the report, so GetZoomRect already works inside the view's
    // handler.
    m_bSecond = m_bDrawn;
    if (m_bSecond) {
        m_second = GetCursorPoint();
        m_pView->OnInteractionEvent(m_nCommandId, EVENT_LBUTTONDOWN, m_second);
    }
}

std::vector<CPoint> CZoomBox::GetCrosses() const
{
    std::vector<CPoint> crosses;
    if (m_bFirst)
        crosses.push_back(m_first);
    if (m_bDrawn)
        crosses.push_back(m_point);
    return crosses;
}

bool CZoomBox::GetZoomRect(RECT& rect) const
{
    // Corners (300, 80) and (120, 200) give the rectangle 120, 80, 300, 200, whichever was picked
    // first. A rectangle without width or height is refused, as it has no area to zoom to.
    if (!m_bFirst || !m_bSecond || m_first.x == m_second.x || m_first.y == m_second.y)
        return false;
    rect = RECT{std::min(m_first.x, m_second.x), std::min(m_first.y, m_second.y),
                std::max(m_first.x, m_second.x), std::max(m_first.y, m_second.y)};
    return true;
}

// ---- CDynamic ----

CDynamic::CDynamic(int commandId, CViewCAD* view) : CStrg(commandId, view)
{
    view->Platform().CaptureMouse();
    // While this flag is set, the pass rows mapping keeps the room already reserved for labels,
    // even though the window has left its initial position.
    view->m_bDragActive = true;
    SelectCursor(IDC_DRAG_ROTATE);
}

CDynamic::~CDynamic()
{
    m_pView->m_bDragActive = false;
    m_pView->Platform().ReleaseMouse();
}

int CDynamic::CursorFor(UINT flags, bool buttonDown)
{
    int id = IDC_DRAG_ROTATE;
    if (flags & MK_SHIFT)
        id = IDC_DRAG_PAN;
    else if (flags & MK_CONTROL)
        id = IDC_DRAG_ZOOM;
    if (buttonDown) {
        switch (id) {
        case IDC_DRAG_ROTATE: id = IDC_DRAG_ROTATE_PRESSED; break;
        case IDC_DRAG_PAN: id = IDC_DRAG_PAN_PRESSED; break;
        case IDC_DRAG_ZOOM: id = IDC_DRAG_ZOOM_PRESSED; break;
        default: break;
        }
    }
    return id;
}

void CDynamic::SelectCursor(int id)
{
    // m_nCursor starts at -1, so the constructor's first selection always reaches the platform.
    if (id == m_nCursor)
        return;
    m_nCursor = id;
    m_pView->Platform().ShowCursor(id);
}

void CDynamic::OnLButtonDown(UINT flags, int x, int y)
{
    // Clearing the delta and restarting from the press position keeps the distance between two
    // drags from counting as movement.
    m_delta = CSize(0, 0);
    m_last = CPoint(x, y);
    m_pView->m_bPivotStale = true;
    m_bButtonDown = true;
    SelectCursor(CursorFor(flags, m_bButtonDown));
}

void CDynamic::OnMouseMove(UINT flags, int x, int y)
{
    if (!(flags & MK_LBUTTON))
        return;
    m_previous = m_last;
    // The delta is relative to the previous move, not to the press, so the view adds up small
    // steps. A move without displacement posts nothing.
    m_delta = CSize(x - m_last.x, y - m_last.y);
    m_last = CPoint(x, y);
    if (m_delta.cx != 0 || m_delta.cy != 0)
        m_pView->Platform().PostResult(m_nCommandId, EVENT_LBUTTONDOWN);
}

void CDynamic::OnLButtonUp(UINT flags, int /*x*/, int /*y*/)
{
    m_bButtonDown = false;
    SelectCursor(CursorFor(flags, m_bButtonDown));
}

void CDynamic::OnRButtonDown(UINT /*flags*/, int /*x*/, int /*y*/)
{
    // Nothing may touch a member after this call.
    m_pView->EndInteraction(); // deletes this
}

void CDynamic::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    switch (key) {
    case VK_CANCEL:
    case VK_ESCAPE:
    case VK_F2:
        m_pView->EndInteraction(); // deletes this
        return;
    case VK_SHIFT: SelectCursor(IDC_DRAG_PAN); return;
    case VK_CONTROL: SelectCursor(IDC_DRAG_ZOOM); return;
    // Arrow keys give unit steps that the view scales itself when panning or zooming. Up is
    // positive here, opposite to device y.
    case VK_LEFT: m_delta = CSize(-1, 0); break;
    case VK_RIGHT: m_delta = CSize(1, 0); break;
    case VK_DOWN: m_delta = CSize(0, -1); break;
    case VK_UP: m_delta = CSize(0, 1); break;
    // Other keys clear the delta, so the test below posts nothing for them.
    default: m_delta = CSize(0, 0); break;
    }
    if (m_delta.cx != 0 || m_delta.cy != 0)
        m_pView->Platform().PostResult(m_nCommandId, EVENT_KEYDOWN);
}

void CDynamic::OnKeyUp(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    if (key == VK_SHIFT || key == VK_CONTROL)
        SelectCursor(IDC_DRAG_ROTATE);
}

} // namespace brontal
