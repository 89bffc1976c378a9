/*
 * Builds the main window's menu, status bar and docked tool bars, and keeps the bars in rows that
 * fit the window's width. OnCreate reads the options, builds and docks the bars, loads the stored
 * state and then takes a signature of the arrangement. SaveToolbarState compares a fresh signature
 * and the two option flags with those known values and writes only what differs. Command texts,
 * glyphs and bindings come from the shared command table, while enabling also takes in the active
 * document's model.
 */
#include "designapp/CMainFrame.h"

#include "appshell/CArtwork.h"
#include "appshell/CDlgToolbars.h"
#include "appshell/CToolbarState.h"
#include "designapp/CBrontalDoc.h"
#include "designapp/CCommandRule.h"
#include "designapp/CToolbarLayout.h"

#include "platform/Profile.h"

#include <wx/aui/tabmdi.h>
#include <wx/menu.h>

#include <algorithm>
#include <tuple>

namespace brontal {

const CMainFrameBase::ToolbarDefArray& CMainFrame::ToolbarDefs()
{
    // Filled on the first call and shared from then on, so a reference handed out stays valid
    // while the program runs.
    static const ToolbarDefArray defs = [] {
        ToolbarDefArray result;
        const auto bars = DesignToolBars();
        // Bounded by both sizes: a bar beyond the fixed array is left out, and an array entry
        // without a bar keeps its default value.
        for (size_t i = 0; i < result.size() && i < bars.size(); ++i)
            result[i] = {bars[i].id, bars[i].captionId, DesignCommands().ToolBarButtons(bars[i].id)};
        return result;
    }();
    return defs;
}

CMainFrame::CMainFrame(wxDocManager* manager) : CMainFrameBase(manager, "Brontal") {}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::OnCreate()
{
    // Status bar: message pane, percentage, caps, num and scroll lock.
    CreateStatusBarEx({0, CStatusBarEx::ID_PROGRESS_PANE, CStatusBarEx::ID_INDICATOR_CAPS,
                       CStatusBarEx::ID_INDICATOR_NUM, CStatusBarEx::ID_INDICATOR_SCRL});
    // Keys of commands that nothing carries out yet (help) stay free.
    if (!LoadMenus([](unsigned command) { return CCommandRule::BindsAccelerator(int(command)); }))
        return false;

    ReadBarOptions(false);
    // The values just read become the known ones, so that SaveToolbarState writes a flag only when
    // it has changed since.
    m_bKnownToolTips = m_bToolTips;
    m_bKnownBigButtons = m_bBigButtons;

    StartDock();
    // Created in the order A, B, C, E, D; docked in one row A, C, D, B, E.
    const ToolbarDefArray& defs = ToolbarDefs();
    for (int index : {0, 1, 2, 4, 3}) {
        m_bars[size_t(index)] = BuildToolBar(defs[size_t(index)],
                                             wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER | wxAUI_TB_OVERFLOW);
        if (!m_bars[size_t(index)])
            return false;
    }
    // Indexed by bar, not by place: B (index 1) goes to position 3 and D (index 3) to position 2,
    // which gives A, C, D, B, E.
    const int rowOrder[kBarCount] = {0, 3, 1, 2, 4}; // position of A, B, C, D, E
    for (int i = 0; i < kBarCount; ++i) {
        m_mgr.AddPane(m_bars[size_t(i)], wxAuiPaneInfo()
                                             .Name(PaneName(defs[size_t(i)].id))
                                             .Caption(Text(defs[size_t(i)].captionId))
                                             .ToolbarPane()
                                             .Top()
                                             .Row(0)
                                             .Position(rowOrder[i])
                                             .LeftDockable(true)
                                             .RightDockable(true));
    }
    // Comes after the panes are added, since wxAUI matches a saved perspective by name to panes it
    // already manages.
    LoadToolbarState();
    m_mgr.Update();
    LayoutToolbars();
    // Taken last, when the stored state and the flow are in place; taken earlier, the start itself
    // would look like a change made by the user and be written back.
    m_strKnownLayout = LayoutSignature();

    FinishCreate();
    Bind(wxEVT_MENU_OPEN, &CMainFrame::OnMenuOpen, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // A change of height alone needs no new flow. The layout is queued with CallAfter, so it
        // runs after the size event has been handled and works with the new client width.
        if (GetClientSize().x != m_nLayoutWidth)
            CallAfter([this] { LayoutToolbars(); });
    });
    return true;
}

UINT CMainFrame::CommandTextId(UINT command) const
{
    const auto* row = DesignCommands().Find(command);
    // A command without a table row uses its own number as its text id.
    return row ? row->info.textId : command;
}

wxBitmap CMainFrame::ToolGlyph(int command) const
{
    const auto* row = DesignCommands().Find(UINT(command));
    return CArtwork::ToolGlyph(row ? row->info.glyph : EGlyph::None, BarImageSize());
}

std::optional<bool> CMainFrame::CommandEnables(int command, const SCommandState& state) const
{
    return CCommandRule::Enables(command, state);
}

void CMainFrame::BindCommands()
{
    BindTable(DesignCommands(), *this);
}

SCommandState CMainFrame::CommandState() const
{
    SCommandState state = CMainFrameBase::CommandState();
    if (const CBrontalDoc* doc = CBrontalDoc::GetActive()) {
        // The model travels as an untyped pointer, and the rule casts it back to CDesignDocument.
        // The two fields must therefore be set together and from the same type. Without an active
        // document both keep what the base class gave.
        state.document = &doc->Model();
        state.documentRule = [](const void* model, UINT command) {
            return static_cast<const CDesignDocument*>(model)->IsCommandEnabled(command);
        };
    }
    return state;
}

void CMainFrame::LayoutToolbars()
{
    std::vector<wxAuiPaneInfo*> panes;
    std::vector<CToolbarLayout::SBar> bars;
    for (wxAuiToolBar* bar : m_bars) {
        wxAuiPaneInfo& pane = m_mgr.GetPane(bar);
        // Hidden, floating and side-docked bars take no room in the top rows, so they are left out
        // of the flow.
        if (!pane.IsOk() || !pane.IsShown() || pane.IsFloating() || pane.dock_direction != wxAUI_DOCK_TOP)
            continue;
        // The cached best size could still be that of the former buttons, and the flow would then
        // reckon with a wrong width.
        bar->InvalidateBestSize();
        // Both lists grow in step, so index i means the same bar in panes, bars and the flow's
        // answer.
        panes.push_back(&pane);
        bars.push_back({pane.dock_row, pane.dock_pos, bar->GetBestSize().x});
    }
    // Remembered for the size handler, which compares the client width with it.
    m_nLayoutWidth = GetClientSize().x;
    const std::vector<CToolbarLayout::SBar> placed = CToolbarLayout::Flow(bars, m_nLayoutWidth);
    bool changed = false;
    for (size_t i = 0; i < panes.size(); ++i) {
        if (panes[i]->dock_row == placed[i].row && panes[i]->dock_pos == placed[i].position)
            continue;
        panes[i]->Row(placed[i].row).Position(placed[i].position);
        changed = true;
    }
    // Update lays the whole frame out again, so it is skipped when no bar has moved.
    if (changed)
        m_mgr.Update();
}

wxString CMainFrame::LayoutSignature()
{
    // The bars in their order on screen with their side, layer, visibility
    // and floating state: what the user arranges. Rows and pixel positions
    // are left out, as the bars take them from the window's width.
    std::vector<const wxAuiPaneInfo*> panes;
    for (wxAuiToolBar* bar : m_bars)
        if (const wxAuiPaneInfo& pane = m_mgr.GetPane(bar); pane.IsOk())
            panes.push_back(&pane);
    // Rows count for the order though they are not written. A row A, C, D, B, E that breaks after
    // D on a narrow window still sorts the same and gives the same signature. Ties keep the order
    // of m_bars.
    std::stable_sort(panes.begin(), panes.end(), [](const wxAuiPaneInfo* a, const wxAuiPaneInfo* b) {
        return std::tie(a->dock_direction, a->dock_layer, a->dock_row, a->dock_pos)
            < std::tie(b->dock_direction, b->dock_layer, b->dock_row, b->dock_pos);
    });
    wxString signature;
    for (const wxAuiPaneInfo* pane : panes) {
        // A visible bar docked at the top in layer 10 gives its name followed by ":1:10:1:0|".
        signature << pane->name << ':' << pane->dock_direction << ':' << pane->dock_layer << ':'
                  << (pane->IsShown() ? 1 : 0) << ':' << (pane->IsFloating() ? 1 : 0);
        // A floating bar's place is the user's choice, so moving it has to change the signature.
        if (pane->IsFloating())
            signature << '@' << pane->floating_pos.x << ',' << pane->floating_pos.y;
        signature << '|';
    }
    return signature;
}

void CMainFrame::PrepareMenuBar(wxMenuBar* menuBar)
{
    CMainFrameBase::PrepareMenuBar(menuBar);
    AddTipMenuItem(menuBar);
}

void CMainFrame::AddTipMenuItem(wxMenuBar* menuBar)
{
    if (!menuBar)
        return;
    const wxString helpTitle = Text(IDS_HELP_MENU);
    const wxString itemText = Text(IDS_TIP_MENU_ITEM);
    for (size_t m = 0; m < menuBar->GetMenuCount(); ++m) {
        // The second comparison ignores the mnemonic marks, so "&Help" also matches "Help".
        if (menuBar->GetMenuLabel(m) != helpTitle
            && wxStripMenuCodes(menuBar->GetMenuLabel(m)) != wxStripMenuCodes(helpTitle))
            continue;
        wxMenu* menu = menuBar->GetMenu(m);
        const wxMenuItemList& items = menu->GetMenuItems();
        // This method runs again whenever a menu opens; finding the item in first place is what
        // keeps it from being added twice.
        if (!items.IsEmpty() && items.GetFirst()->GetData()->GetItemLabel() == itemText)
            return;
        menu->Insert(0, ID_TIP_OF_THE_DAY, itemText, Text(ID_TIP_OF_THE_DAY).BeforeFirst('\n'));
        menu->InsertSeparator(1);
        return;
    }
    // No help menu: a menu of its own, made once per menu bar.
    auto* menu = new wxMenu;
    // The new menu takes the help title and has the tip item first, so the next call finds it in
    // the loop and stops there. The menu bar owns the menu once it is appended.
    menu->Append(ID_TIP_OF_THE_DAY, itemText);
    menuBar->Append(menu, helpTitle);
    menuBar->Refresh();
}

void CMainFrame::OnMenuOpen(wxMenuEvent& event)
{
    AddTipMenuItem(GetMenuBar());
    event.Skip();
}

void CMainFrame::UpdatePanes()
{
    if (m_pStatusBar)
        m_pStatusBar->UpdateKeyPanes();
}

void CMainFrame::SaveToolbarState()
{
    // Only what this copy changed, so that another running copy's settings
    // stay.
    CProfile& profile = AfxGetProfile();
    CProfileBatch batch(profile);
    const wxString layout = LayoutSignature();
    // The perspective also holds the panes' best sizes, which the signature leaves out, so a
    // change of button size writes the layout too.
    if (layout != m_strKnownLayout || m_bBigButtons != m_bKnownBigButtons)
        profile.WriteProfileString(kToolbarSection, "Layout", m_mgr.SavePerspective().utf8_string().c_str());
    if (m_bToolTips != m_bKnownToolTips)
        profile.WriteProfileInt(kToolbarSection, "ToolTips", m_bToolTips ? 1 : 0);
    if (m_bBigButtons != m_bKnownBigButtons)
        profile.WriteProfileInt(kToolbarSection, "BigButton", m_bBigButtons ? 1 : 0);
    // What was written is now the known state; a second call without changes writes nothing.
    m_strKnownLayout = layout;
    m_bKnownToolTips = m_bToolTips;
    m_bKnownBigButtons = m_bBigButtons;
}

void CMainFrame::ShowToolbarOptions()
{
    CDlgToolbars dialog(this);
    BarVisibility show{};
    if (RunToolbarOptions(dialog, show))
        ApplyToolbarOptions(show, dialog.m_bToolTips != 0, dialog.m_bBigButtons != 0);
}

void CMainFrame::ApplyToolbarOptions(const BarVisibility& show, bool toolTips, bool bigButtons)
{
    ShowBars(show);
    // Both comparisons must come before the members are overwritten. RefreshBars is told
    // separately about size and tips.
    const bool bigChanged = (m_bBigButtons != 0) != bigButtons;
    const bool tipsChanged = (m_bToolTips != 0) != toolTips;
    m_bBigButtons = bigButtons;
    m_bToolTips = toolTips;
    RefreshBars(bigChanged, tipsChanged);
    // Bars of another size take other rows, at once.
    LayoutToolbars();
}

bool CMainFrame::TakeDroppedFiles(const wxArrayString& files)
{
    // Only when none of them was taken are the files opened as designs.
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    // False tells the caller that nothing was taken, and the files are then opened as designs.
    if (!doc)
        return false;
    CStringArray paths;
    for (const wxString& file : files)
        paths.Add(CString(file.utf8_string()));
    return doc->Model().ImportDroppedFiles(paths);
}

} // namespace brontal
