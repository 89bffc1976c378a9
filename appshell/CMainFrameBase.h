// What the main windows of both programs share: the dock of five tool bars
// and the document tabs, the status bar with the progress display of the
// global progress reporter, the menu bar with its status prompts and recent
// files, the window-size commands, the tool-bar options and context menu,
// the stored tool-bar layout, dropped files, new windows and the caption.
// Each program's frame adds its bars, status panes and commands.
#pragma once

#include "appshell/CChildFrame.h"
#include "appshell/CStatusBarEx.h"
#include "appshell/CToolbarState.h"
#include "appshell/CWnd.h"
#include "appshell/CommandIds.h"
#include "appshell/CommandTable.h"

#include <wx/aui/aui.h>
#include <wx/aui/auibar.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

class wxDocManager;

namespace brontal {

class CDlgToolbars;

class CMainFrameBase : public CMDIParentFrameBase, public CWnd {
public:
    enum : UINT {
        IDR_MAINFRAME = 128,
        IDR_TOOLBAR_CONTEXT = 10090,
        IDS_SIZE_800 = 12000, // labels of the window-size items
        IDS_SIZE_1024 = 12001,
    };
    static constexpr int kBarCount = 5;
    // The five bars and the status bar, as the tool-bar options show them.
    using BarVisibility = std::array<bool, kBarCount + 1>;

    struct SToolbarDef {
        UINT id;                  // control-bar id and pane name
        UINT captionId;           // string of the caption
        std::vector<int> buttons; // command numbers, 0 for a separator
    };
    using ToolbarDefArray = std::array<SToolbarDef, kBarCount>;

    // Button and image sizes of the big and the small buttons.
    static constexpr int kBigButton[2] = {39, 38};
    static constexpr int kBigImage[2] = {32, 32};
    static constexpr int kSmallButton[2] = {27, 25};
    static constexpr int kSmallImage[2] = {20, 19};

    CMainFrameBase(wxDocManager* manager, const wxString& title);
    ~CMainFrameBase() override;

    // Builds menu, tool bars and status bar; false when one of them fails.
    virtual bool OnCreate() = 0;

    wxWindow* GetWxWindow() override { return this; }
    // The progress message 0x405 (codes 1 start, 2 stop, 4 text, 8 percent).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CStatusBarEx* GetStatusBarEx() const { return m_pStatusBar; }
    wxAuiToolBar* GetToolBar(int index) const { return m_bars[size_t(index)]; }
    wxAuiManager& GetDockManager() { return m_mgr; }
    bool GetBigButtons() const { return m_bBigButtons != 0; }
    bool GetToolTips() const { return m_bToolTips != 0; }

    // Gives a menu bar its status prompts, the recent-file list and the
    // labels of the window sizes.
    virtual void PrepareMenuBar(wxMenuBar* menuBar);
    // Hands the stored tool-bar layout to the docking manager when it is
    // sound (CToolbarState); a damaged one leaves the layout as it is.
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
    // What the update rule looks at.
    virtual SCommandState CommandState() const;

protected:
    // The program's five bars.
    virtual const ToolbarDefArray& Defs() const = 0;
    // The string of a command's prompt and tool tip.
    virtual UINT CommandTextId(UINT command) const = 0;
    // The picture of a tool-bar button in the present button size.
    virtual wxBitmap ToolGlyph(int command) const = 0;
    virtual wxItemKind ToolKind(int /*command*/) const { return wxITEM_NORMAL; }
    // The command rule of the program's table.
    virtual std::optional<bool> CommandEnables(int command, const SCommandState& state) const = 0;
    virtual void BindCommands() = 0;
    virtual void SaveToolbarState() = 0;
    // After bars were shown, hidden or changed size.
    virtual void AfterBarsChanged() {}
    // At idle, before the caption.
    virtual void UpdatePanes() {}
    // Dropped files that the program takes otherwise than by opening them.
    virtual bool TakeDroppedFiles(const wxArrayString& /*files*/) { return false; }
    // A view made by NewWindow, once active.
    virtual void InitialUpdate(wxView* /*view*/) {}

    static wxString Text(UINT id);
    static wxString PaneName(UINT id);
    // A command's string "prompt\ntool tip".
    void SplitPrompt(UINT id, wxString& prompt, wxString& tip) const;
    wxSize BarImageSize() const;

    // The steps of the frame's creation: the status bar with these
    // indicators; the menu bar with the accelerators that `binds` accepts
    // (false without a menu bar); the bar options with this default for the
    // big buttons; the dock with the document area; a bar of the table (null
    // on failure); last the drop target, the commands and the frame's events.
    void CreateStatusBarEx(std::initializer_list<UINT> indicators);
    bool LoadMenus(const std::function<bool(unsigned)>& binds);
    void ReadBarOptions(bool bigButtonsDefault);
    void StartDock();
    wxAuiToolBar* BuildToolBar(const SToolbarDef& def, long style);
    void FinishCreate();

    // Each command of the table: its handler, or the toolkit's command that
    // carries it out; the check marks of the bars and the status bar.
    template <class TTarget>
    void BindTable(const TCommandTable<TTarget>& table, TTarget& target)
    {
        // The rule of the command's row: bound first, so asked last, after
        // the check marks.
        Bind(wxEVT_UPDATE_UI, &CMainFrameBase::OnUpdateCommand, this);
        for (const typename TCommandTable<TTarget>::Row& row : table.Rows()) {
            const UINT command = row.info.id;
            if (row.handler) {
                const auto handler = row.handler;
                Bind(wxEVT_MENU, [&target, handler, command](wxCommandEvent&) { handler(target, command); },
                     WxId(command));
            } else if (row.info.toolkitId != 0) {
                ForwardCommand(WxId(command), row.info.toolkitId);
            }
        }
        BindBarChecks();
    }

    void SetToolHelp(wxAuiToolBar* bar, const SToolbarDef& def);
    void LoadToolImages(wxAuiToolBar* bar, const SToolbarDef& def);
    // The tool-bar options dialog filled from the frame; true and the
    // chosen visibility after OK.
    bool RunToolbarOptions(CDlgToolbars& dialog, BarVisibility& show);
    // Shows the bars and the status bar as chosen.
    void ShowBars(const BarVisibility& show);
    // New pictures and sizes, or new tool tips, for every bar; then the dock
    // is laid out anew.
    void RefreshBars(bool images, bool help);

    wxAuiManager m_mgr;
    std::array<wxAuiToolBar*, kBarCount> m_bars{};
    CStatusBarEx* m_pStatusBar = nullptr;
    BOOL m_bToolTips = TRUE;
    BOOL m_bBigButtons = FALSE;

private:
    void BindBarChecks();
    void ForwardCommand(int fromId, int toId);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void ShowToolbarContextMenu();
    void OnClose(wxCloseEvent& event);
    void OnIdleUpdate(wxIdleEvent& event);
};

} // namespace brontal
