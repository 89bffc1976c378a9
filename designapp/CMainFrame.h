// The design program's main window: menu, five dockable tool bars, the
// status bar with its progress display, the window-size commands, dropping
// of files and the tool-bar options.
#pragma once

#include "appshell/CMainFrameBase.h"
#include "designapp/DesignCommands.h"

#include <array>
#include <set>
#include <string>
#include <vector>

namespace brontal {

class CMainFrame : public CMainFrameBase {
public:
    enum : UINT {
        ID_TIP_OF_THE_DAY = brontal::ID_TIP_OF_THE_DAY,
        IDS_TIP_MENU_ITEM = 14021,
        IDS_HELP_MENU = 14025, // the help menu's title, where the tip item goes
    };

    // Tool bars A to E, their buttons as the command table places them.
    static const ToolbarDefArray& ToolbarDefs();

    explicit CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    bool OnCreate() override;

    // Gives a menu bar its status prompts, the recent-file list and the
    // tip-of-the-day item.
    void PrepareMenuBar(wxMenuBar* menuBar) override;
    // Adds the tip-of-the-day item to the help menu, or a menu of its own.
    void AddTipMenuItem(wxMenuBar* menuBar);

    // Takes over the tool-bar options and applies what changed.
    void ApplyToolbarOptions(const BarVisibility& show, bool toolTips, bool bigButtons);
    // Flows the tool bars docked at the top into rows that fit the width
    // (CToolbarLayout); done at start, when the width changes and when the
    // buttons change size.
    void LayoutToolbars();
    // The tool-bar options dialog.
    void ShowToolbarOptions();
    SCommandState CommandState() const override;

protected:
    const ToolbarDefArray& Defs() const override { return ToolbarDefs(); }
    UINT CommandTextId(UINT command) const override;
    wxBitmap ToolGlyph(int command) const override;
    std::optional<bool> CommandEnables(int command, const SCommandState& state) const override;
    void BindCommands() override;
    void SaveToolbarState() override;
    void AfterBarsChanged() override { LayoutToolbars(); }
    void UpdatePanes() override;
    // With a design window active, CAD files are imported into its design.
    bool TakeDroppedFiles(const wxArrayString& files) override;

private:
    void OnMenuOpen(wxMenuEvent& event);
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
