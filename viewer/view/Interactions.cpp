/*
 * Turns mouse and key events into changes of a CCADView: turning, panning and zooming, stereo
 * adjustment, and cross-hair or two-corner picking. The base class holds the view reference, the
 * current cursor and the result record; derived classes override the input slots they need. Drags
 * share one pattern: a press captures the mouse, the first move only sets the reference point, and
 * later moves act on the difference from it. The cross-hair classes change nothing in the view
 * themselves but report positions to it, and paint their lines when DrawOverlay runs during a
 * repaint.
 */
#include "viewer/view/Interactions.h"

#include "viewer/view/CCADView.h"

#include "platform/Profile.h"

#include <GL/gl.h>

namespace qap {

namespace {

// (dx, dy) of an arrow key, dy counted upwards; false for other keys.
bool ArrowStep(int key, int& dx, int& dy)
{
    switch (key) {
    case KEY_LEFT: dx = -1; dy = 0; return true;
    case KEY_UP: dx = 0; dy = 1; return true;
    case KEY_RIGHT: dx = 1; dy = 0; return true;
    case KEY_DOWN: dx = 0; dy = -1; return true;
    default: return false;
    }
}

// Asked by CDynamic and CQapProp alone; the cross-hair classes inherit the empty key slots, so
// these keys do nothing there.
bool EndsInteraction(int key)
{
    return key == KEY_CTRL_C || key == KEY_ESCAPE || key == KEY_F2;
}

} // namespace

// ---- CStrg ----

CStrg::CStrg(CCADView& view, UINT command) : m_nCommand(command), m_view(view)
{
}

// Runs after the derived destructor and frees the mouse even when the interaction ends in
// mid-drag. The view must therefore outlive its interaction.
CStrg::~CStrg()
{
    m_view.CaptureMouse(false);
}

// The base slots ignore their input, so a derived class overrides just the events it reacts to.
void CStrg::ShowCursor(bool)
{
}

void CStrg::OnLButtonDown(UINT, int, int)
{
}

void CStrg::OnLButtonUp(UINT, int, int)
{
}

void CStrg::OnRButtonDown(UINT, int, int)
{
}

void CStrg::OnMouseMove(UINT, int, int)
{
}

void CStrg::OnKeyDown(int, int, UINT)
{
}

void CStrg::OnKeyUp(int, int, UINT)
{
}

void CStrg::SetCursor(int id)
{
    m_nCursor = id;
    m_view.SetViewCursor(id);
}

// Coordinates are passed on as pixels, y from the top. A report of a single point leaves x2 and y2
// at 0.
void CStrg::Report(UINT message, UINT flags, int x1, int y1, int x2, int y2)
{
    SInteractionResult result;
    result.command = m_nCommand;
    result.message = message;
    result.flags = flags;
    result.x1 = x1;
    result.y1 = y1;
    result.x2 = x2;
    result.y2 = y2;
    m_view.OnInteractionResult(result);
}

// ---- CDynamic ----

CDynamic::CDynamic(CCADView& view) : CStrg(view, ID_DYNAMIC_COMMAND)
{
    m_dIncrement = AfxGetProfile().GetProfileDouble("Settings", "Angle Increment", kDefaultIncrement);
    // Written as a negated test so that a NaN from the profile is replaced too, not only zero and
    // negative values.
    if (!(m_dIncrement > 0.0))
        m_dIncrement = kDefaultIncrement;
    m_view.m_bDynamicActive = 1;
    SetCursor(CURSOR_DYNAMIC);
}

CDynamic::~CDynamic()
{
    m_view.m_bDynamicActive = 0;
}

// Shift wins when both keys are held, the same precedence OnMouseMove and OnKeyDown use, so the
// cursor matches the action.
void CDynamic::UpdateCursor(UINT flags)
{
    const bool shift = flags & MK_SHIFT, ctrl = flags & MK_CONTROL;
    if (m_bButtonDown)
        SetCursor(shift ? CURSOR_DYNAMIC_PAN_DOWN : ctrl ? CURSOR_DYNAMIC_ZOOM_DOWN : CURSOR_DYNAMIC_DOWN);
    else
        SetCursor(shift ? CURSOR_DYNAMIC_PAN : ctrl ? CURSOR_DYNAMIC_ZOOM : CURSOR_DYNAMIC);
}

void CDynamic::OnLButtonDown(UINT flags, int x, int y)
{
    m_bButtonDown = true;
    m_bFirstMove = true;
    m_bRecentre = true;
    m_lastX = x;
    m_lastY = y;
    m_view.CaptureMouse(true);
    UpdateCursor(flags);
}

void CDynamic::OnLButtonUp(UINT flags, int, int)
{
    m_bButtonDown = false;
    m_view.CaptureMouse(false);
    UpdateCursor(flags);
}

void CDynamic::OnRButtonDown(UINT, int, int)
{
    m_view.EndInteractionLater();
}

void CDynamic::OnMouseMove(UINT flags, int x, int y)
{
    // The flag in the message is checked as well as the member: if the button was released without
    // a button-up reaching this object, moves no longer drag.
    if (!m_bButtonDown || !(flags & MK_LBUTTON)) {
        UpdateCursor(flags);
        return;
    }
    if (m_bFirstMove) {
        m_bFirstMove = false;
        m_lastX = x;
        m_lastY = y;
        return;
    }
    // Pixels are divided by the scale to get model units; a scale not yet set counts as 1, which
    // avoids dividing by zero.
    const double scale = m_view.m_dScale > 0.0 ? m_view.m_dScale : 1.0;
    if (flags & MK_SHIFT) {
        m_view.PanBy((x - m_lastX) / scale, (m_lastY - y) / scale);
        m_bRecentre = true;
    } else if (flags & MK_CONTROL) {
        // Moving right and moving up both add to the zoom: 10 pixels right and 4 up give 14 /
        // scale.
        m_view.ZoomBy((m_lastY + x - m_lastX - y) / scale);
        m_bRecentre = true;
    } else {
        // Integer division turns pixels into whole steps. Two moves of 3 pixels give 3 / 5 = 0,
        // which leaves the reference point alone, then 6 / 5 = 1 step.
        const int dx = (x - m_lastX) / kPixelsPerStep;
        const int dy = (m_lastY - y) / kPixelsPerStep;
        if (dx == 0 && dy == 0)
            return; // small moves add up
        // The last argument is true only for the first turn after a press, a pan or a zoom;
        // further turns of the same drag pass false.
        m_view.RotateBy(dx, dy, m_dIncrement, m_bRecentre);
        m_bRecentre = false;
    }
    m_lastX = x;
    m_lastY = y;
}

void CDynamic::OnKeyDown(int key, int, UINT flags)
{
    if (EndsInteraction(key)) {
        m_view.EndInteractionLater();
        return;
    }
    if (key == KEY_SHIFT || key == KEY_CONTROL) {
        UpdateCursor(flags | (key == KEY_SHIFT ? MK_SHIFT : MK_CONTROL));
        return;
    }
    int dx = 0, dy = 0;
    if (!ArrowStep(key, dx, dy))
        return;
    // One key press pans a tenth of the window: 20 units when it is 200 wide. An arrow sets only
    // one of dx and dy, so panX + panY below is the signed amount of that arrow.
    const double panX = dx * kKeyPanFraction * (m_view.m_Window.xmax - m_view.m_Window.xmin);
    const double panY = dy * kKeyPanFraction * (m_view.m_Window.ymax - m_view.m_Window.ymin);
    if (flags & MK_SHIFT)
        m_view.PanBy(panX, panY);
    else if (flags & MK_CONTROL)
        m_view.ZoomBy(panX + panY);
    else
        m_view.RotateBy(dx, dy, m_dIncrement, false);
}

void CDynamic::OnKeyUp(int key, int, UINT)
{
    if (key == KEY_SHIFT || key == KEY_CONTROL)
        SetCursor(m_bButtonDown ? CURSOR_DYNAMIC_DOWN : CURSOR_DYNAMIC);
}

// ---- CQapProp ----

CQapProp::CQapProp(CCADView& view) : CStrg(view, ID_STEREO_ADJUST_COMMAND)
{
    m_view.m_bStereoAdjustActive = 1;
    SetCursor(CURSOR_PROP);
}

CQapProp::~CQapProp()
{
    m_view.m_bStereoAdjustActive = 0;
}

void CQapProp::UpdateCursor(UINT flags)
{
    const bool shift = flags & MK_SHIFT, ctrl = flags & MK_CONTROL;
    if (m_bButtonDown)
        SetCursor(shift ? CURSOR_PROP_DOWN_SHIFT : ctrl ? CURSOR_PROP_DOWN_CTRL : CURSOR_PROP_DOWN);
    else
        SetCursor(shift ? CURSOR_PROP_SHIFT : ctrl ? CURSOR_PROP_CTRL : CURSOR_PROP);
}

// Takes dy counted upwards, from drags and arrow keys alike. Shift picks the stereo shift, Ctrl
// the distance, and no key the base, each with its own maximum.
void CQapProp::Adjust(UINT flags, int dx, int dy)
{
    CCADView& v = m_view;
    if (flags & MK_SHIFT)
        v.m_dStereoShift = MoveStereoParameter(v.m_dStereoShift, dx, dy, v.m_dStereoShiftMax, v.m_cx, v.m_cy);
    else if (flags & MK_CONTROL)
        v.m_dStereoDistance =
            MoveStereoParameter(v.m_dStereoDistance, dx, dy, v.m_dStereoDistanceMax, v.m_cx, v.m_cy);
    else
        v.m_dStereoBase = MoveStereoParameter(v.m_dStereoBase, dx, dy, v.m_dStereoBaseMax, v.m_cx, v.m_cy);
    v.Redraw();
}

void CQapProp::OnLButtonDown(UINT flags, int x, int y)
{
    m_bButtonDown = true;
    m_bFirstMove = true;
    m_lastX = x;
    m_lastY = y;
    m_view.CaptureMouse(true);
    UpdateCursor(flags);
}

void CQapProp::OnLButtonUp(UINT flags, int, int)
{
    m_bButtonDown = false;
    m_view.CaptureMouse(false);
    UpdateCursor(flags);
}

void CQapProp::OnRButtonDown(UINT, int, int)
{
    m_view.EndInteractionLater();
}

// Unlike CDynamic, every move after the first is applied in raw pixels, so the reference point
// follows the pointer each time.
void CQapProp::OnMouseMove(UINT flags, int x, int y)
{
    if (!m_bButtonDown || !(flags & MK_LBUTTON)) {
        UpdateCursor(flags);
        return;
    }
    if (m_bFirstMove) {
        m_bFirstMove = false;
    } else {
        Adjust(flags, x - m_lastX, m_lastY - y);
    }
    m_lastX = x;
    m_lastY = y;
}

void CQapProp::OnKeyDown(int key, int, UINT flags)
{
    if (EndsInteraction(key)) {
        m_view.EndInteractionLater();
        return;
    }
    if (key == KEY_SHIFT || key == KEY_CONTROL) {
        UpdateCursor(flags | (key == KEY_SHIFT ? MK_SHIFT : MK_CONTROL));
        return;
    }
    int dx = 0, dy = 0;
    if (ArrowStep(key, dx, dy))
        Adjust(flags, dx * kKeyStep, dy * kKeyStep);
}

void CQapProp::OnKeyUp(int key, int, UINT)
{
    if (key == KEY_SHIFT || key == KEY_CONTROL)
        SetCursor(m_bButtonDown ? CURSOR_PROP_DOWN : CURSOR_PROP);
}

// ---- CHCursor ----

CHCursor::CHCursor(CCADView& view, UINT command) : CStrg(view, command)
{
    SetCursor(kBlankCursor);
}

// Calls nest: hide, hide, show, show counts 1, 2, 1, 0, and only the last show repaints. A show
// without a matching hide is ignored, so the count never goes negative.
void CHCursor::ShowCursor(bool show)
{
    if (!show) {
        ++m_nBusy;
        if (m_bCross) {
            m_bCross = false;
            m_view.Invalidate();
        }
    } else if (m_nBusy > 0 && --m_nBusy == 0) {
        m_view.Invalidate();
    }
}

void CHCursor::OnLButtonDown(UINT flags, int x, int y)
{
    Report(MSG_LBUTTON_DOWN, flags, x, y);
}

void CHCursor::OnRButtonDown(UINT flags, int x, int y)
{
    Report(MSG_RBUTTON_DOWN, flags, x, y);
}

void CHCursor::OnMouseMove(UINT flags, int x, int y)
{
    m_x = x;
    m_y = y;
    // Set even while the cursor is hidden; DrawOverlay tests m_nBusy, so the cross appears once
    // the last hide is undone.
    m_bCross = true;
    m_view.Invalidate();
    Report(MSG_MOUSE_MOVE, flags, x, y);
}

// Emits two line segments and must be called between glBegin(GL_LINES) and glEnd. Mouse y counts
// from the top and the overlay from the bottom: in a view 600 high, y = 100 becomes 500.
void CHCursor::DrawCross(int x, int y) const
{
    const int cx = m_view.m_cx, cy = m_view.m_cy;
    const double gy = cy - y;
    glVertex2d(0, gy);
    glVertex2d(cx, gy);
    glVertex2d(x, 0);
    glVertex2d(x, cy);
}

namespace {

// Pixel coordinates for the overlay (y from the bottom), without lighting
// and depth; undone by EndPixelOverlay.
void BeginPixelOverlay(int cx, int cy)
{
    // The cross's colour must not reach the material through colour
    // material: off, and the lighting state (materials) restored after.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_LIGHTING_BIT);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel, so DrawCross can use window coordinates directly.
    glOrtho(0, cx, 0, cy, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3ub(255, 0, 0);
    glLineWidth(1.0f);
}

// Relies on the modelview matrix still being current, as BeginPixelOverlay leaves it: the first
// pop belongs to that stack, the second to the projection. The matrix mode is not among the saved
// attributes, so it is set back by hand.
void EndPixelOverlay()
{
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

} // namespace

void CHCursor::DrawOverlay()
{
    if (!m_bCross || m_nBusy > 0)
        return;
    BeginPixelOverlay(m_view.m_cx, m_view.m_cy);
    glBegin(GL_LINES);
    DrawCross(m_x, m_y);
    glEnd();
    EndPixelOverlay();
}

// ---- CZoomBox ----

CZoomBox::CZoomBox(CCADView& view) : CHCursor(view, ID_ZOOM_BOX_COMMAND)
{
}

// The first click is only remembered and the second reports both corners, in click order and
// unsorted. The first corner stays set afterwards, so a further click would report against it
// again.
void CZoomBox::OnLButtonDown(UINT flags, int x, int y)
{
    if (!m_bFirst) {
        m_bFirst = true;
        m_x1 = x;
        m_y1 = y;
        m_view.Invalidate();
        return;
    }
    Report(MSG_LBUTTON_DOWN, flags, m_x1, m_y1, x, y);
}

void CZoomBox::DrawOverlay()
{
    // The first corner's cross does not depend on m_bCross, so it stays visible without a moving
    // cross; a hidden cursor suppresses both.
    if (m_nBusy > 0 || (!m_bCross && !m_bFirst))
        return;
    BeginPixelOverlay(m_view.m_cx, m_view.m_cy);
    glBegin(GL_LINES);
    if (m_bCross)
        DrawCross(m_x, m_y);
    if (m_bFirst)
        DrawCross(m_x1, m_y1);
    glEnd();
    EndPixelOverlay();
}

} // namespace qap
