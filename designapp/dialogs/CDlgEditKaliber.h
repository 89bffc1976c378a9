// The groove editor (layout 4500): the designer's main editing window of the
// pass plan. Its rules live in CGrooveEditorLogic; this window holds the
// controls, the tool bar (CStandardBar), the cell list (CMyListCtrl), the
// preview (4102) and the six value pages under the tab control 4501, and
// passes their events on.
//
// Use: CDlgEditKaliber dialog(parent, plan, working); DoModal() answers 1
// when the working plan holds changes not yet applied (the caller then takes
// it), 0 after OK without such changes and IDCANCEL after Cancel. The
// dialog opens maximised.
#pragma once

#include "designapp/dialogs/GrooveEditorLogic.h"
#include "designapp/dialogs/SheetWindows.h"

#include "appshell/CPackDialog.h"

#include <functional>
#include <memory>

class wxNotebook;

namespace brontal {

class CMyListCtrl;
class CStandardBar;
class CQMonitor;

// The editor's controls: a new text of the reason line is wrapped to the
// line's width by the dialog (onReason), so that it is read whole.
class CGrooveDialogControls : public CWxDialogControls {
public:
    using CWxDialogControls::CWxDialogControls;
    void SetText(int id, const CString& text) override;
    std::function<void()> onReason;
};

class CDlgEditKaliber : public CPackDialog, private IGrooveEditorWindow {
public:
    CDlgEditKaliber(wxWindow* parent, CKaliberplan& plan, CKaliberplan& working);
    ~CDlgEditKaliber() override;

    bool OnInitDialog() override;

    CGrooveEditorLogic& Logic() { return *m_logic; }
    CMyListCtrl* List() const { return m_list; }
    CStandardBar* ToolBar() const { return m_toolBar; }
    wxNotebook* Tabs() const { return m_tabs; }
    CQMonitor* Preview() const { return m_preview; }

    // The shape menu: by default a popup at the point; tests put a chooser
    // in its place that answers the command (0: nothing chosen) without
    // showing a menu.
    using MenuChooser = std::function<int(int item, EShapeMenuAccess access, const wxPoint& screen)>;
    void SetMenuChooser(MenuChooser chooser) { m_chooser = std::move(chooser); }

    // Arranges the controls for the size (list, preview, report view).
    void LayoutControls();

private:
    // IGrooveEditorWindow
    void ShowControl(int id, bool show) override;
    void SetTitle(const CString& title) override;
    void SetTabs(const std::vector<int>& pages) override;
    void SelectTab(int page) override;
    void PreviewChanged() override;
    void ListChanged(bool layout) override;
    void CheckTool(int command) override;

    void BindEvents();
    void TakeTypedValues();
    void TakeTypedValue(int id);
    void OnMenu(int item, const wxPoint& screen);
    int TrackShapeMenu(int item, EShapeMenuAccess access, const wxPoint& screen);
    wxWindow* ReplacePlaceholder(int id, const std::function<wxWindow*(wxWindow* parent)>& make);
    void Maximise();
    // Shrinks the list and the preview (to their floors) until the dialog
    // fits that room; whether it does.
    bool ShrinkToFit(const wxSize& room);
    // Wraps the reason line's text to its width, one more text line of
    // room when it needs it.
    void WrapReason();

    CKaliberplan& m_plan;
    CKaliberplan& m_working;
    CGrooveDialogControls m_controls;
    std::unique_ptr<CGrooveEditorLogic> m_logic;
    CMyListCtrl* m_list = nullptr;
    CStandardBar* m_toolBar = nullptr;
    CQMonitor* m_preview = nullptr;
    wxNotebook* m_tabs = nullptr;
    MenuChooser m_chooser;
    bool m_bSelectingTab = false;
    bool m_bLayoutPending = false;
};

} // namespace brontal
