// The mouse interactions of a CAD view: at most one lives at a time and owns
// the mouse while it does. A CHCursor is a full-window cross-hair that
// reports one point, a CZoomBox two cross-hairs spanning a zoom rectangle, a
// CDynamic a drag with the left button or the arrow keys. Interactions never
// change the drawing: they report to their view (CViewCAD), which posts the
// result to itself and handles it after the interaction's handler returned.
//
// The cross-hairs are not drawn with XOR (which does nothing useful on the
// toolkit's screen): an interaction keeps which crosses are on the screen
// (GetCrosses) and tells the view's platform when that changes; the window
// redraws its overlay from that list. Draw() paints the same list on a
// device context. Everything here is plain state, driven by synthetic events
// in the tests.
#pragma once

#include "appshell/KeyFlags.h"

#include "platform/Types.h"

#include <vector>

class CDC;

namespace brontal {

class CViewCAD;

// Window message numbers that the reports carry as event codes.
enum EInteractionEvent : int {
    EVENT_KILLFOCUS = 8,
    EVENT_KEYDOWN = 256,
    EVENT_MOUSEMOVE = 512,
    EVENT_LBUTTONDOWN = 513,
    EVENT_RBUTTONDOWN = 516,
};

// Virtual key codes the interactions look at.
enum EVirtualKey : UINT {
    VK_CANCEL = 3,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_ESCAPE = 27,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_F2 = 113,
};

// The cursors of the drag (resource numbers).
enum EDragCursor : int {
    IDC_DRAG_DEFAULT = 7922,
    IDC_DRAG_PAN = 7923,
    IDC_DRAG_ROTATE = 7924,
    IDC_DRAG_ZOOM = 7925,
    IDC_DRAG_ROTATE_PRESSED = 7926,
    IDC_DRAG_PAN_PRESSED = 7927,
    IDC_DRAG_ZOOM_PRESSED = 7928,
};

class CStrg {
public:
    CStrg(int commandId, CViewCAD* view) : m_nCommandId(commandId), m_pView(view) {}
    virtual ~CStrg() = default;
    CStrg(const CStrg&) = delete;
    CStrg& operator=(const CStrg&) = delete;

    virtual void OnLButtonUp(UINT /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonDown(UINT /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnRButtonDown(UINT /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnMouseMove(UINT /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) {}
    virtual void OnKeyUp(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) {}
    // Paints the interaction's overlay (its crosses) after the view painted.
    virtual void Draw(CDC* dc);
    virtual void OnSize(UINT /*type*/, int /*cx*/, int /*cy*/) {}
    // The pointer entered (true) or left (false) the view.
    virtual void OnEnterLeave(bool /*inside*/) {}
    virtual CPoint GetCursorPoint() const { return CPoint(0, 0); }
    virtual CSize GetMoveDelta() const { return CSize(0, 0); }
    // The crosses now on the screen (device coordinates), each spanning the
    // line extent.
    virtual std::vector<CPoint> GetCrosses() const { return {}; }
    virtual CSize GetLineExtent() const { return CSize(0, 0); }

    int GetCommandId() const { return m_nCommandId; }

protected:
    int m_nCommandId;
    CViewCAD* m_pView;
};

// A full-window cross-hair that follows the pointer and reports its point.
class CHCursor : public CStrg {
public:
    CHCursor(int commandId, CViewCAD* view);
    ~CHCursor() override;

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void Draw(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnEnterLeave(bool inside) override;
    CPoint GetCursorPoint() const override { return m_point; }
    std::vector<CPoint> GetCrosses() const override;
    CSize GetLineExtent() const override { return m_extent; }

    bool IsInside() const { return m_bInside; }
    bool IsDrawn() const { return m_bDrawn; }

protected:
    void SetDrawn(bool drawn);

    bool m_bInside = true;
    bool m_bDrawn = false;
    CPoint m_point{0, 0};
    CSize m_extent{0, 0};
};

// The cross-hair of a picking that takes points until it is ended: Return
// and Escape end it as the right button does, so that no key throws the
// picked points away.
class CPickCursor : public CHCursor {
public:
    using CHCursor::CHCursor;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
};

// Two cross-hairs: one fixed at the first corner, one following the pointer.
// Its crosses stay on the screen while the pointer is outside the view.
class CZoomBox : public CHCursor {
public:
    CZoomBox(int commandId, CViewCAD* view) : CHCursor(commandId, view) {}
    ~CZoomBox() override;

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnEnterLeave(bool /*inside*/) override {}
    std::vector<CPoint> GetCrosses() const override;

    // The normalised rectangle between the corners; false while a corner is
    // missing or the corners share an x or a y value.
    bool GetZoomRect(RECT& rect) const;

private:
    bool m_bFirst = false;
    bool m_bSecond = false;
    CPoint m_first{0, 0};
    CPoint m_second{0, 0};
};

// Dragging with the left button or the arrow keys; each step is posted as a
// result and the view reads the delta when it handles it.
class CDynamic : public CStrg {
public:
    CDynamic(int commandId, CViewCAD* view);
    ~CDynamic() override;

    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    CSize GetMoveDelta() const override { return m_delta; }

    // The cursor for the key and button state of the flags (MK_SHIFT before
    // MK_CONTROL).
    static int CursorFor(UINT flags, bool buttonDown);
    int GetCursorId() const { return m_nCursor; }

private:
    void SelectCursor(int id);

    bool m_bButtonDown = false;
    int m_nCursor = -1;
    CSize m_delta{0, 0};
    CPoint m_previous{0, 0};
    CPoint m_last{0, 0};
};

} // namespace brontal
