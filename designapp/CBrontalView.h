// The design program's main view: the toolkit's view of a design document.
// It is thin: its logic (modes, mapping, interactions, what each mode draws)
// lives in CMainView (views/), which this class feeds with the window's
// events and which draws through the platform device context over a wxDC.
//
// The scene is painted into a back buffer; an interaction's cross-hairs are
// drawn over a copy of it, so that they follow the pointer without
// repainting the scene (XOR drawing does nothing useful here).
#pragma once

#include "appshell/CChildFrame.h"
#include "designapp/DesignCommands.h"
#include "designapp/views/CMainView.h"

#include "platform/CDC.h"
#include "platform/Types.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/docview.h>

#include <functional>
#include <memory>
#include <optional>

namespace brontal {

class CBrontalView : public wxView, public IFrameTitleSource, public IViewPlatform {
public:
    CBrontalView() = default;
    ~CBrontalView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnClose(bool deleteWindow) override;
    void OnChangeFilename() override;
    // The status line speaks of the design whose view becomes active: what
    // was last reported of it, or nothing.
    void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;

    CString GetTitle() const override;
    UINT GetViewMode() const { return m_pLogic ? m_pLogic->GetViewMode() : UINT(ID_MODE_FINISHED_PRODUCT); }
    UINT GetIconId() const { return m_pLogic ? m_pLogic->GetIconId() : 10007; }
    CMainView* GetLogic() const { return m_pLogic.get(); }
    wxWindow* GetCanvas() const { return m_pCanvas; }

    // A command of the view (modes, navigation, 16115); exceptions that
    // reach it are shown and the program goes on.
    void OnViewCommand(UINT command);
    // The view of the active document window, or null.
    static CBrontalView* GetActive();
    // The font command: the font dialog on the drawing font; after OK every
    // view of every open design is updated.
    void ChooseDrawingFont();
    // What the font command shows: the toolkit's font dialog, or a test's
    // choice in its place.
    static std::function<bool(wxWindow*, LOGFONT&)>& FontChooser();

    // ---- IViewPlatform ----
    void CaptureMouse() override;
    void ReleaseMouse() override;
    void ShowCursor(int cursorId) override;
    void PostResult(int command, int event) override;
    void OverlayChanged() override;
    void SetFocus() override;
    void Invalidate() override;
    CSize GetClientSize() const override;
    bool IsKeyDown(UINT virtualKey) const override;
    void SetStatusPrompt(const CString& text) override;

    // Paints the scene into the back buffer and the window (the canvas's
    // paint handler).
    void Paint(wxDC& target);
    // The scene drawing needs repainting.
    void InvalidateScene();

    // ---- modes 16009 to 16011, printing and copy ----
    // The print job of the view (the toolkit's print commands).
    wxPrintout* OnCreatePrintout() override;
    // While set, the logic sees this client size (the copy's picture).
    void SetClientSizeOverride(std::optional<CSize> size) { m_clientOverride = size; }
    // Scroll bars and tool-tip from the logic's state.
    void SyncModeWindow();

private:
    void UpdateFrame();
    // The texts of the current mode's empty-view notice over the picture.
    void DrawEmptyNotice(wxDC& dc, const SEmptyViewNotice& notice, const wxSize& size) const;
    std::optional<CSize> m_clientOverride;
    // A device for measuring text on the screen.
    wxBitmap m_measureBitmap;
    wxMemoryDC m_measureDC;
    std::unique_ptr<CDC> m_pMeasure;

    std::unique_ptr<CMainView> m_pLogic;
    wxWindow* m_pCanvas = nullptr;
    wxBitmap m_scene;
    bool m_bSceneValid = false;
    bool m_bCaptured = false;

    wxDECLARE_DYNAMIC_CLASS(CBrontalView);
};

} // namespace brontal
