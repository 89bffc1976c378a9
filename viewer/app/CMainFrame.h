// The viewer's main window: menu, five dockable tool bars (400, 402, 403 and
// 404 at the top, 406 at the left), the status bar with the progress display
// and the panes of the cursor coordinates and the length unit, the window
// sizes, the font command, the tool-bar options and the progress message of
// the global progress reporter.
#pragma once

#include "appshell/CChildFrame.h"
#include "appshell/CStatusBarEx.h"
#include "appshell/CWnd.h"
#include "viewer/app/QapCommands.h"

#include <wx/aui/aui.h>
#include <wx/aui/auibar.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CVertex;

namespace qap {

class CQapDocDialogs;

class CMainFrame : public brontal::CMDIParentFrameBase, public CWnd {
public:
    enum : UINT {
        IDR_MAINFRAME = 128,
        IDR_TOOLBAR_CONTEXT = 10090,
        IDS_SIZE_800 = 12000,
        IDS_SIZE_1024 = 12001,
    };
    static constexpr int kBarCount = 5;

    struct SToolbarDef {
        UINT id;
        UINT captionId;
        std::vector<int> buttons; // command numbers, 0 for a separator
    };
    // The five bars, their buttons as the command table places them.
    static const std::array<SToolbarDef, kBarCount>& ToolbarDefs();

    // Button and image sizes of the big and the small buttons.
    static constexpr int kBigButton[2] = {39, 38};
    static constexpr int kBigImage[2] = {32, 32};
    static constexpr int kSmallButton[2] = {27, 25};
    static constexpr int kSmallImage[2] = {20, 19};

    explicit CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    // Builds menu, tool bars and status bar; false when one of them fails.
    bool OnCreate();

    wxWindow* GetWxWindow() override { return this; }
    // The progress message 0x405 (codes 1 start, 2 stop, 4 text, 8 percent).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Panes 1 to 3: "x: ...", "y: ...", "z: ..." ("%s %-9.2f"); emptied for null.
    void ShowCoordinates(const CVertex* point);
    // Pane 4: the length unit's name.
    void UpdateUnitPane();
    static CString FormatCoordinate(const char* label, double value);

    brontal::CStatusBarEx* GetStatusBarEx() const { return m_pStatusBar; }
    wxAuiToolBar* GetToolBar(int index) const { return m_bars[size_t(index)]; }
    wxAuiManager& GetDockManager() { return m_mgr; }
    bool GetBigButtons() const { return m_bBigButtons != 0; }
    bool GetColorButtons() const { return m_bColorButtons != 0; }
    bool GetToolTips() const { return m_bToolTips != 0; }

    void PrepareMenuBar(wxMenuBar* menuBar);
    void ApplyToolbarOptions(const std::array<bool, 6>& show, bool toolTips, bool colourButtons, bool bigButtons);
    void LoadToolbarState();
    void GetLayoutPanes(std::set<std::string>& panes, std::set<std::string>& centrePanes);
    void SetWindowSize(int width, int height);

    void OnDropFiles(const wxArrayString& files);
    void NewWindow();
    void ToggleToolBar(UINT id);
    void ToggleStatusBar();
    void ShowToolbarOptions();
    void ChooseFont();
    // Command 15043: the colour-setup dialogs; a changed setup goes to
    // every open view.
    void ColorSetups();
    // Command 16116: the bitmap export of the active view.
    void ExportBitmap();
    // Command 57634: the active view's picture on the clipboard.
    void CopyPicture();
    brontal::SCommandState CommandState() const;

private:
    wxAuiToolBar* CreateToolBar(const SToolbarDef& def);
    void LoadToolImages(wxAuiToolBar* bar, const SToolbarDef& def);
    void SetToolHelp(wxAuiToolBar* bar, const SToolbarDef& def);
    wxBitmap Glyph(int command) const;
    void SaveToolbarState();
    void ShowToolbarContextMenu();
    void BindCommands();
    void ForwardCommand(int fromId, int toId);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnIdleUpdate(wxIdleEvent& event);

    wxAuiManager m_mgr;
    std::array<wxAuiToolBar*, kBarCount> m_bars{};
    brontal::CStatusBarEx* m_pStatusBar = nullptr;
    BOOL m_bColorButtons = TRUE;
    BOOL m_bToolTips = TRUE;
    BOOL m_bBigButtons = TRUE;
    // The dialogs of every document's commands, parented to this frame.
    std::unique_ptr<CQapDocDialogs> m_pDocDialogs;
};

} // namespace qap
