// The state every zoomable drawing view of the design program needs: window
// extent and origin (current and fitting the whole scene), the view
// rotation, model and view transforms, a zoom history, and the one mouse
// interaction that may be active. Window-free: what needs the window (mouse
// capture, cursors, posting a result to itself, the overlay, focus) goes
// through IViewPlatform, which the toolkit view implements and tests fake.
//
// Results of interactions travel like posted messages: PostResult asks the
// platform to call HandleResult(command, event) later, after the
// interaction's handler has returned; the interaction may be gone by then,
// which is why the rectangle and the point are kept here.
#pragma once

#include "designapp/document/DesignDocCommandIds.h"
#include "designapp/views/CStrg.h"
#include "designapp/views/ViewCommandIds.h"

#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertex.h"
#include "platform/Types.h"

#include <deque>
#include <memory>

class CDC;

namespace brontal {

class IViewPlatform {
public:
    virtual ~IViewPlatform() = default;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // Shows the cursor of a resource number; 0 hides the cursor.
    virtual void ShowCursor(int cursorId) = 0;
    // Calls CViewCAD::HandleResult(command, event) once the current event
    // handler has returned.
    virtual void PostResult(int command, int event) = 0;
    // The interaction's crosses changed: the overlay is redrawn.
    virtual void OverlayChanged() = 0;
    virtual void SetFocus() = 0;
    // The whole view is repainted.
    virtual void Invalidate() = 0;
    // The client rectangle's width and height.
    virtual CSize GetClientSize() const = 0;
    // Whether a key (VK_SHIFT, VK_CONTROL) is held down now.
    virtual bool IsKeyDown(UINT /*virtualKey*/) const { return false; }
    // The prompt of an interaction in the status bar; empty clears it.
    virtual void SetStatusPrompt(const CString& /*text*/) {}
};

class CViewCAD {
public:
    explicit CViewCAD(IViewPlatform& platform);
    virtual ~CViewCAD();
    CViewCAD(const CViewCAD&) = delete;
    CViewCAD& operator=(const CViewCAD&) = delete;

    // ---- interactions ----
    // Commands 16103, 16105 and 16921 (16921 toggles a drag).
    void OnStartInteraction(int command);
    // Ends the active interaction, then makes the new one active.
    void SetInteraction(std::unique_ptr<CStrg> interaction);
    void EndInteraction();
    int GetInteractionId() const { return m_pInteraction ? m_pInteraction->GetCommandId() : 0; }
    CStrg* GetInteraction() const { return m_pInteraction.get(); }
    // What an interaction reports (see the class comment).
    virtual void OnInteractionEvent(int command, int event, const POINT& point);
    // A posted result arrives; the derived view acts on it.
    virtual void HandleResult(int /*command*/, int /*event*/) {}

    // ---- events of the window, forwarded to the interaction ----
    void OnLButtonDown(UINT flags, int x, int y);
    void OnLButtonUp(UINT flags, int x, int y);
    void OnRButtonDown(UINT flags, int x, int y);
    // overView: the pointer is over this view (the platform tells).
    void OnMouseMove(UINT flags, int x, int y, bool overView);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnSize(UINT type, int cx, int cy);
    void OnKillFocus();
    // Paints the interaction's overlay after the view painted.
    void DrawInteraction(CDC* dc);

    // ---- zoom history, newest first ----
    void PushZoom(POINT origin, SIZE extent);
    bool PopZoom(POINT& origin, SIZE& extent);
    void ClearZoomHistory() { m_zoomHistory.clear(); }
    size_t GetZoomHistorySize() const { return m_zoomHistory.size(); }

    // ---- the tool-tip "Toolbox" (created by the mass chart) ----
    void EnsureToolTip();
    void ActivateToolTip(bool active);
    bool HasToolTip() const { return m_bToolTip; }
    bool IsToolTipActive() const { return m_bToolTipActive; }
    int GetToolTipAutoPop() const { return m_nToolTipAutoPop; }
    void SetToolTipAutoPop(int ms) { m_nToolTipAutoPop = ms; }

    // The axis tripod of the geometry views, at the lower left corner of
    // the client area or of the printable rectangle (when given).
    void DrawAxes(CDC* dc, const RECT* printRect = nullptr);

    IViewPlatform& Platform() const { return m_platform; }

    // ---- state ----
    RECT m_rcZoom{0, 0, 0, 0};
    POINT m_ptInteraction{0, 0};
    CSize m_szClient{0, 0};
    CSize m_szWindowExt{0, 0};
    CSize m_szInitialWindowExt{0, 0};
    CPoint m_ptWindowOrg{0, 0};
    CPoint m_ptInitialWindowOrg{0, 0};
    CTransMatrix m_matViewRotation;
    CTransMatrix m_matModel;
    CTransMatrix m_matView;
    bool m_bDragActive = false;
    bool m_bPivotStale = false;
    CVertex m_pivot;

    // Tool-tip delays (milliseconds).
    static constexpr int kToolTipAutoPop = 10000;
    static constexpr const char* kToolTipText = "Toolbox";

private:
    IViewPlatform& m_platform;
    std::unique_ptr<CStrg> m_pInteraction;
    std::deque<RECT> m_zoomHistory;
    bool m_bToolTip = false;
    bool m_bToolTipActive = false;
    int m_nToolTipAutoPop = 0;
};

} // namespace brontal
