// The cross-section controls as windows. Dialog layouts of the language
// pack name them by class: <object class="QMonitor" name="4102"/> and
// <object class="QuerSymbol" name="3203"/> (the handler is registered with
// the pack's XRC handlers).
//
// CQMonitor: the preview. It sends its parent EVT_QMONITOR_REQUEST (id: the
// control's id) when it needs templates; the parent stores them with
// Logic().SetTemplate. After a change the owner calls SetDirty().
//
// CQuerSymbol: the shape symbol. It sends its parent EVT_QUERSYMBOL_NOTIFY
// (id: the control's id, GetNotifyCode(): QUERSYMBOL_QUERY_MENU before the
// menu opens, QUERSYMBOL_CHANGED when the user chose new flags); the parent
// answers with SetResult(1) to allow, and an unhandled notification is
// refused. While deciding on a change the parent reads the new flags from
// GetSectionFlags().
//
// CQuertypeMenu: the popup menu 10080 of the pack with its check and enable
// states (CQuertypeMenuLogic).
#pragma once

#include "designapp/dialogs/SectionControlsLogic.h"

#include <wx/event.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <memory>

namespace brontal {

class CQMonitor;
class CQuerSymbol;

// A notification of a section control to its parent; the parent's answer
// goes into the event.
class CSectionControlEvent : public wxCommandEvent {
public:
    CSectionControlEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new CSectionControlEvent(*this); }
    int GetNotifyCode() const { return GetInt(); }
    void SetResult(long result) { m_result = result; }
    long GetResult() const { return m_result; }

private:
    long m_result = 0;
};

wxDECLARE_EVENT(EVT_QMONITOR_REQUEST, CSectionControlEvent);
wxDECLARE_EVENT(EVT_QUERSYMBOL_NOTIFY, CSectionControlEvent);

class CQMonitor : public wxWindow {
public:
    CQMonitor(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);

    CQMonitorLogic& Logic() { return m_logic; }
    // The templates are asked for again and the control repainted.
    void SetDirty();
    // What the last paint did.
    const CQMonitorLogic::SPaint& GetLastPaint() const { return m_lastPaint; }
    // Paints into a memory bitmap of the client size (also what a paint
    // of the window does).
    void PaintTo(wxDC& dc);

private:
    void OnPaint(wxPaintEvent& event);

    CQMonitorLogic m_logic;
    CQMonitorLogic::SPaint m_lastPaint;
};

// The shape menu: submenu 0 of menu 10080 of the pack.
class CQuertypeMenu : public IShapeMenuItems {
public:
    CQuertypeMenu();
    ~CQuertypeMenu() override;

    // Null when the pack has no menu 10080.
    wxMenu* GetMenu() const { return m_menu.get(); }
    CQuertypeMenuLogic& Logic() { return m_logic; }
    void SetSectionFlags(int flags) { m_logic.SetSectionFlags(flags); }
    void RestrictToBasicShapes() { m_logic.RestrictToBasicShapes(); }
    void UpdateItems() { m_logic.UpdateItems(); }
    // Pops the menu up at a client point of the owner; false (with a beep)
    // when there is no menu.
    bool TrackPopup(wxWindow& owner, const wxPoint& at);

    int GetItemCount() const override;
    void UncheckPosition(int position) override;
    void CheckPosition(int position, bool on) override;
    void Check(int command, bool on) override;
    void Enable(int command, bool on) override;

private:
    std::unique_ptr<wxMenu> m_menu;
    CQuertypeMenuLogic m_logic;
};

class CQuerSymbol : public wxWindow, private IQuerSymbolHost {
public:
    CQuerSymbol(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    CQuerSymbolLogic& Logic() { return m_logic; }
    void SetSectionFlags(int flags) { m_logic.SetSectionFlags(flags); }
    int GetSectionFlags() const { return m_logic.GetSectionFlags(); }
    void ChangeFlags(int flags) { m_logic.ChangeFlags(flags); }
    void ShowTypeMenu() { m_logic.ShowTypeMenu(); }
    // Resizes to the cell plus the frame, keeping the top-left corner.
    void AdjustSize();
    void SetRestrictedMenu(bool on) { m_logic.m_bRestrictedMenu = on ? 1 : 0; }

    // Tests: the menu is built and set up as the popup would be, but not
    // shown; it is handed to the callback (null: the parent refused).
    void SetMenuProbe(std::function<void(CQuertypeMenu*)> probe) { m_probe = std::move(probe); }

    bool AcceptsFocus() const override { return true; }

private:
    long NotifyParent(int code) override;
    void Invalidate() override { Refresh(); }
    void ShowMenu(int flags, bool restricted) override;

    void OnPaint(wxPaintEvent& event);
    void OnMenu(wxCommandEvent& event);

    CQuerSymbolLogic m_logic;
    std::function<void(CQuertypeMenu*)> m_probe;
};

// Adds the XRC handler of "QMonitor" and "QuerSymbol" to the toolkit's
// resources (the pack loader calls it whenever it sets up its handlers).
void RegisterSectionControlClasses();

} // namespace brontal
