// The design program's main window: menu, five dockable tool bars, the
// status bar with its progress display, the window-size commands, dropping
// of files and the tool-bar options.
#pragma once

#include "appshell/CChildFrame.h"
#include "appshell/CStatusBarEx.h"
#include "appshell/CWnd.h"
#include "designapp/DesignCommands.h"

#include <wx/aui/aui.h>
#include <wx/aui/auibar.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace brontal {

class CMainFrame : public CMDIParentFrameBase, public CWnd {
public:
    enum : UINT {
        IDR_MAINFRAME = 128,
        IDR_TOOLBAR_CONTEXT = 10090,
        ID_TIP_OF_THE_DAY = brontal::ID_TIP_OF_THE_DAY,
        IDS_SIZE_800 = 12000,  // labels of the window-size items
        IDS_SIZE_1024 = 12001,
        IDS_TIP_MENU_ITEM = 14021,
        IDS_HELP_MENU = 14025, // the help menu's title, where the tip item goes
    };

    struct SToolbarDef {
        UINT id;          // control-bar id and pane name
        UINT captionId;   // string of the caption
        std::vector<int> buttons; // command numbers, 0 for a separator
    };
    // Tool bars A to E, their buttons as the command table places them.
    static const std::array<SToolbarDef, 5>& ToolbarDefs();

    explicit CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    // Builds menu, tool bars and status bar; false when one of them fails.
    bool OnCreate();

    wxWindow* GetWxWindow() override { return this; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CStatusBarEx* GetStatusBarEx() const { return m_pStatusBar; }
    wxAuiToolBar* GetToolBar(int index) const { return m_bars[size_t(index)]; }
    wxAuiManager& GetDockManager() { return m_mgr; }
    bool GetBigButtons() const { return m_bBigButtons != 0; }
    bool GetToolTips() const { return m_bToolTips != 0; }

    // Gives a menu bar its status prompts, the recent-file list and the
    // tip-of-the-day item.
    void PrepareMenuBar(wxMenuBar* menuBar);
    // Adds the tip-of-the-day item to the help menu, or a menu of its own.
    void AddTipMenuItem(wxMenuBar* menuBar);

    // Takes over the tool-bar options and applies what changed.
    void ApplyToolbarOptions(const std::array<bool, 6>& show, bool toolTips, bool bigButtons);
    // Flows the tool bars docked at the top into rows that fit the width
    // (CToolbarLayout); done at start, when the width changes and when the
    // buttons change size.
    void LayoutToolbars();
    // Hands the stored tool-bar layout to the docking manager when it is
    // sound (CToolbarState); a damaged one leaves the layout as it is. At
    // start, before the first layout.
    void LoadToolbarState();
    // The names of the docking manager's panes, and of those among them in
    // the centre (the document area).
    void GetLayoutPanes(std::set<std::string>& panes, std::set<std::string>& centrePanes);
    // Restores and moves the window to (0, 0) with this size.
    void SetWindowSize(int width, int height);

    void OnDropFiles(const wxArrayString& files);
    // Another window on the active document, made the active one.
    void NewWindow();
    // Shows or hides a tool bar (by its id), or the status bar.
    void ToggleToolBar(UINT id);
    void ToggleStatusBar();
    // The tool-bar options dialog.
    void ShowToolbarOptions();
    // What the update rule looks at.
    SCommandState CommandState() const;

private:
    wxAuiToolBar* CreateToolBar(const SToolbarDef& def);
    void LoadToolImages(wxAuiToolBar* bar, const SToolbarDef& def);
    void SetToolHelp(wxAuiToolBar* bar, const SToolbarDef& def);
    void SaveToolbarState();
    void ShowToolbarContextMenu();
    void BindCommands();
    void ForwardCommand(int fromId, int toId);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    wxAcceleratorTable BoundAccelerators() const;

    void OnClose(wxCloseEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnIdleUpdate(wxIdleEvent& event);

    wxAuiManager m_mgr;
    std::array<wxAuiToolBar*, 5> m_bars{};
    CStatusBarEx* m_pStatusBar = nullptr;
    BOOL m_bToolTips = TRUE;
    BOOL m_bBigButtons = FALSE;
    // What the user arranges of the bars (order, side, visibility,
    // floating), for telling a change of the user's from a new width.
    wxString LayoutSignature();

    // The settings as read at start (or written last).
    wxString m_strKnownLayout;
    BOOL m_bKnownToolTips = TRUE;
    BOOL m_bKnownBigButtons = FALSE;
    int m_nLayoutWidth = -1; // client width of the last tool-bar layout
};

} // namespace brontal
