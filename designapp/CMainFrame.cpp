#include "designapp/CMainFrame.h"

#include "appshell/CAcceleratorXmlHandler.h"
#include "appshell/CArtwork.h"
#include "designapp/CBrontalDoc.h"
#include "designapp/CCommandRule.h"
#include "appshell/CommandIds.h"
#include "appshell/CDlgToolbars.h"
#include "appshell/CSplashWnd.h"
#include "designapp/CToolbarLayout.h"
#include "appshell/CToolbarState.h"

#include "geometry/core/CProgressReporter.h"
#include "platform/HostHooks.h"
#include "platform/Profile.h"

#include <wx/app.h>
#include <wx/aui/tabmdi.h>
#include <wx/dnd.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

namespace brontal {

namespace {

constexpr const char* kToolbarSection = "Toolbars";

const wxSize kSmallImage(20, 19);
const wxSize kBigImage(32, 32);

wxString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return wxString::FromUTF8(text.GetString());
}

// A command's string "prompt\ntool tip".
void SplitPrompt(UINT id, wxString& prompt, wxString& tip)
{
    const wxString text = Text(id);
    prompt = text.BeforeFirst('\n');
    tip = text.Contains("\n") ? text.AfterFirst('\n') : wxString();
}

class CDropTarget : public wxFileDropTarget {
public:
    explicit CDropTarget(CMainFrame* frame) : m_frame(frame) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        m_frame->OnDropFiles(files);
        return true;
    }

private:
    CMainFrame* m_frame;
};

// The picture of a tool-bar button, from its command's row.
wxBitmap Glyph(int command, const wxSize& size)
{
    const auto* row = DesignCommands().Find(UINT(command));
    return CArtwork::ToolGlyph(row ? row->info.glyph : EGlyph::None, size);
}

// The string of a command's prompt and tool tip, from its row.
UINT TextId(UINT command)
{
    const auto* row = DesignCommands().Find(command);
    return row ? row->info.textId : command;
}

} // namespace

const std::array<CMainFrame::SToolbarDef, 5>& CMainFrame::ToolbarDefs()
{
    static const std::array<SToolbarDef, 5> defs = [] {
        std::array<SToolbarDef, 5> result;
        const auto bars = DesignToolBars();
        for (size_t i = 0; i < result.size() && i < bars.size(); ++i)
            result[i] = {bars[i].id, bars[i].captionId, DesignCommands().ToolBarButtons(bars[i].id)};
        return result;
    }();
    return defs;
}

CMainFrame::CMainFrame(wxDocManager* manager)
    : CMDIParentFrameBase(manager, nullptr, wxID_ANY, "Brontal", wxDefaultPosition, wxSize(1024, 768),
                          wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU)
{
}

CMainFrame::~CMainFrame()
{
    // A splash still on screen would keep the program running, and on
    // show, after its main window has gone.
    CSplashWnd::Hide();
    m_mgr.UnInit();
}

bool CMainFrame::OnCreate()
{
    SetIcons(CArtwork::ProgramIcons());

    // Status bar: message pane, percentage, caps, num and scroll lock.
    m_pStatusBar = new CStatusBarEx(this, wxID_ANY, {0, CStatusBarEx::ID_PROGRESS_PANE, CStatusBarEx::ID_INDICATOR_CAPS,
                                                        CStatusBarEx::ID_INDICATOR_NUM, CStatusBarEx::ID_INDICATOR_SCRL});
    SetStatusBar(m_pStatusBar);

    wxMenuBar* menuBar = wxXmlResource::Get()->LoadMenuBar(wxString::Format("IDR_%u", IDR_MAINFRAME));
    if (!menuBar)
        return false;
    SetMenuBar(menuBar);
    PrepareMenuBar(menuBar);
    // Keys of commands that nothing carries out yet (help) stay free.
    SetAcceleratorTable(CAcceleratorXmlHandler::Load(
        IDR_MAINFRAME, [](unsigned command) { return CCommandRule::BindsAccelerator(int(command)); }));

    m_bToolTips = AfxGetProfile().GetProfileInt(kToolbarSection, "ToolTips", 1) != 0;
    m_bBigButtons = AfxGetProfile().GetProfileInt(kToolbarSection, "BigButton", 0) != 0;
    m_bKnownToolTips = m_bToolTips;
    m_bKnownBigButtons = m_bBigButtons;

    m_mgr.SetManagedWindow(this);
    m_mgr.AddPane(GetClientWindow(), wxAuiPaneInfo().Name("documents").CenterPane().PaneBorder(false));
    // Created in the order A, B, C, E, D; docked in one row A, C, D, B, E.
    const auto& defs = ToolbarDefs();
    for (int index : {0, 1, 2, 4, 3}) {
        m_bars[size_t(index)] = CreateToolBar(defs[size_t(index)]);
        if (!m_bars[size_t(index)])
            return false;
    }
    const int rowOrder[5] = {0, 3, 1, 2, 4}; // position of A, B, C, D, E
    for (int i = 0; i < 5; ++i) {
        m_mgr.AddPane(m_bars[size_t(i)], wxAuiPaneInfo()
                                             .Name(wxString::Format("%u", defs[size_t(i)].id))
                                             .Caption(Text(defs[size_t(i)].captionId))
                                             .ToolbarPane()
                                             .Top()
                                             .Row(0)
                                             .Position(rowOrder[i])
                                             .LeftDockable(true)
                                             .RightDockable(true));
    }
    LoadToolbarState();
    m_mgr.Update();
    LayoutToolbars();
    m_strKnownLayout = LayoutSignature();

    SetDropTarget(new CDropTarget(this));

    BindCommands();
    Bind(wxEVT_MENU_OPEN, &CMainFrame::OnMenuOpen, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdleUpdate, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (GetClientSize().x != m_nLayoutWidth)
            CallAfter([this] { LayoutToolbars(); });
    });
    return true;
}

void CMainFrame::BindCommands()
{
    // The rule of the command's row: bound first, so asked last, after the
    // check marks below.
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this);
    // Each command of the table: its handler, or the toolkit's command that
    // carries it out.
    for (const CDesignCommandTable::Row& row : DesignCommands().Rows()) {
        const UINT command = row.info.id;
        if (row.handler) {
            const auto handler = row.handler;
            Bind(wxEVT_MENU, [this, handler, command](wxCommandEvent&) { handler(*this, command); },
                 WxId(command));
        } else if (row.info.toolkitId != 0) {
            ForwardCommand(WxId(command), row.info.toolkitId);
        }
    }
    // Check marks of the bars; the rule decides whether they are enabled.
    for (const SToolbarDef& def : ToolbarDefs()) {
        const UINT id = def.id;
        Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& event) {
            event.Check(m_mgr.GetPane(wxString::Format("%u", id)).IsShown());
            event.Skip();
        }, WxId(id));
    }
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        event.Check(m_pStatusBar->IsShown());
        event.Skip();
    }, WxId(ID_VIEW_STATUS_BAR));
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
    // Only the program's own commands, asked for by this frame's menus and
    // bars (docked or floating); the controls of the toolkit's windows (the
    // print preview's bar) belong to them.
    if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject())) {
        const bool ownBar = std::find(m_bars.begin(), m_bars.end(), window) != m_bars.end();
        if (!ownBar && wxGetTopLevelParent(window) != this) {
            event.Skip();
            return;
        }
    }
    const std::optional<bool> enabled = CCommandRule::Enables(int(FromWxId(event.GetId())), CommandState());
    if (enabled)
        event.Enable(*enabled);
    else
        event.Skip();
}

SCommandState CMainFrame::CommandState() const
{
    SCommandState state;
    if (wxDocManager* manager = GetDocumentManager())
        state.hasDocument = manager->GetCurrentDocument() != nullptr;
    if (const CBrontalDoc* doc = CBrontalDoc::GetActive()) {
        state.document = &doc->Model();
        state.documentRule = [](const void* model, UINT command) {
            return static_cast<const CDesignDocument*>(model)->IsCommandEnabled(command);
        };
    }
    if (wxAuiMDIClientWindow* client = GetClientWindow())
        state.windowCount = int(client->GetPageCount());
    return state;
}

void CMainFrame::ForwardCommand(int fromId, int toId)
{
    Bind(wxEVT_MENU, [this, toId](wxCommandEvent& event) {
        wxCommandEvent forwarded(wxEVT_MENU, toId);
        forwarded.SetEventObject(event.GetEventObject());
        ProcessWindowEvent(forwarded);
    }, fromId);
    Bind(wxEVT_UPDATE_UI, [this, toId](wxUpdateUIEvent& event) {
        wxUpdateUIEvent asked(toId);
        asked.SetEventObject(this);
        if (ProcessWindowEvent(asked) && asked.GetSetEnabled())
            event.Enable(asked.GetEnabled());
    }, fromId);
}

wxAuiToolBar* CMainFrame::CreateToolBar(const SToolbarDef& def)
{
    auto* bar = new wxAuiToolBar(this, int(def.id), wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER | wxAUI_TB_OVERFLOW);
    const wxSize image = m_bBigButtons ? kBigImage : kSmallImage;
    bar->SetToolBitmapSize(image);
    for (int command : def.buttons) {
        if (command == 0) {
            bar->AddSeparator();
            continue;
        }
        bar->AddTool(WxId(UINT(command)), wxString(), Glyph(command, image));
    }
    SetToolHelp(bar, def);
    bar->Realize();
    bar->Bind(wxEVT_AUITOOLBAR_RIGHT_CLICK, [this](wxAuiToolBarEvent&) { ShowToolbarContextMenu(); });
    bar->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { ShowToolbarContextMenu(); });
    return bar;
}

void CMainFrame::SetToolHelp(wxAuiToolBar* bar, const SToolbarDef& def)
{
    for (int command : def.buttons) {
        if (command == 0)
            continue;
        wxString prompt, tip;
        SplitPrompt(TextId(UINT(command)), prompt, tip);
        bar->SetToolShortHelp(WxId(UINT(command)), m_bToolTips ? tip : wxString());
        bar->SetToolLongHelp(WxId(UINT(command)), m_bToolTips ? prompt : wxString());
    }
}

void CMainFrame::LoadToolImages(wxAuiToolBar* bar, const SToolbarDef& def)
{
    const wxSize image = m_bBigButtons ? kBigImage : kSmallImage;
    bar->SetToolBitmapSize(image);
    for (int command : def.buttons)
        if (command != 0)
            bar->SetToolBitmap(WxId(UINT(command)), Glyph(command, image));
    bar->Realize();
    bar->InvalidateBestSize();
    const wxSize best = bar->GetBestSize();
    wxAuiPaneInfo& pane = m_mgr.GetPane(bar);
    // Only the best size: a fixed pane without a minimum size is laid out at
    // its best size; with one, the docking manager stretches it over the
    // rest of its row.
    if (pane.IsOk())
        pane.BestSize(best).MinSize(wxDefaultSize).MaxSize(wxDefaultSize);
}

void CMainFrame::LayoutToolbars()
{
    std::vector<wxAuiPaneInfo*> panes;
    std::vector<CToolbarLayout::SBar> bars;
    for (wxAuiToolBar* bar : m_bars) {
        wxAuiPaneInfo& pane = m_mgr.GetPane(bar);
        if (!pane.IsOk() || !pane.IsShown() || pane.IsFloating() || pane.dock_direction != wxAUI_DOCK_TOP)
            continue;
        bar->InvalidateBestSize();
        panes.push_back(&pane);
        bars.push_back({pane.dock_row, pane.dock_pos, bar->GetBestSize().x});
    }
    m_nLayoutWidth = GetClientSize().x;
    const std::vector<CToolbarLayout::SBar> placed = CToolbarLayout::Flow(bars, m_nLayoutWidth);
    bool changed = false;
    for (size_t i = 0; i < panes.size(); ++i) {
        if (panes[i]->dock_row == placed[i].row && panes[i]->dock_pos == placed[i].position)
            continue;
        panes[i]->Row(placed[i].row).Position(placed[i].position);
        changed = true;
    }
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
    std::stable_sort(panes.begin(), panes.end(), [](const wxAuiPaneInfo* a, const wxAuiPaneInfo* b) {
        return std::tie(a->dock_direction, a->dock_layer, a->dock_row, a->dock_pos)
            < std::tie(b->dock_direction, b->dock_layer, b->dock_row, b->dock_pos);
    });
    wxString signature;
    for (const wxAuiPaneInfo* pane : panes) {
        signature << pane->name << ':' << pane->dock_direction << ':' << pane->dock_layer << ':'
                  << (pane->IsShown() ? 1 : 0) << ':' << (pane->IsFloating() ? 1 : 0);
        if (pane->IsFloating())
            signature << '@' << pane->floating_pos.x << ',' << pane->floating_pos.y;
        signature << '|';
    }
    return signature;
}

void CMainFrame::PrepareMenuBar(wxMenuBar* menuBar)
{
    if (!menuBar)
        return;
    for (size_t m = 0; m < menuBar->GetMenuCount(); ++m) {
        wxMenu* menu = menuBar->GetMenu(m);
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator())
                continue;
            if (item->IsSubMenu() && item->GetId() == XRCID("mru")) {
                if (wxDocManager* manager = GetDocumentManager()) {
                    manager->FileHistoryUseMenu(item->GetSubMenu());
                    manager->FileHistoryAddFilesToMenu(item->GetSubMenu());
                }
                continue;
            }
            if (item->GetId() == ID_WINDOW_SIZE_800 || item->GetId() == ID_WINDOW_SIZE_1024)
                item->SetItemLabel(Text(item->GetId() == ID_WINDOW_SIZE_800 ? IDS_SIZE_800 : IDS_SIZE_1024));
            if (item->GetId() > 0) {
                wxString prompt, tip;
                SplitPrompt(TextId(FromWxId(item->GetId())), prompt, tip);
                item->SetHelp(prompt);
            }
        }
    }
    AddTipMenuItem(menuBar);
}

void CMainFrame::AddTipMenuItem(wxMenuBar* menuBar)
{
    if (!menuBar)
        return;
    const wxString helpTitle = Text(IDS_HELP_MENU);
    const wxString itemText = Text(IDS_TIP_MENU_ITEM);
    for (size_t m = 0; m < menuBar->GetMenuCount(); ++m) {
        if (menuBar->GetMenuLabel(m) != helpTitle
            && wxStripMenuCodes(menuBar->GetMenuLabel(m)) != wxStripMenuCodes(helpTitle))
            continue;
        wxMenu* menu = menuBar->GetMenu(m);
        const wxMenuItemList& items = menu->GetMenuItems();
        if (!items.IsEmpty() && items.GetFirst()->GetData()->GetItemLabel() == itemText)
            return;
        menu->Insert(0, ID_TIP_OF_THE_DAY, itemText, Text(ID_TIP_OF_THE_DAY).BeforeFirst('\n'));
        menu->InsertSeparator(1);
        return;
    }
    // No help menu: a menu of its own, made once per menu bar.
    auto* menu = new wxMenu;
    menu->Append(ID_TIP_OF_THE_DAY, itemText);
    menuBar->Append(menu, helpTitle);
    menuBar->Refresh();
}

void CMainFrame::OnMenuOpen(wxMenuEvent& event)
{
    AddTipMenuItem(GetMenuBar());
    event.Skip();
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PROGRESS || !m_pStatusBar)
        return 0;
    switch (wParam) {
    case PROGRESS_START:
        if (const auto* reporter = reinterpret_cast<const CProgressReporter*>(lParam)) {
            m_pStatusBar->SetProgressText(reporter->GetStatusText());
            m_pStatusBar->SetRightText(reporter->GetTitle());
            m_pStatusBar->SetPercent(reporter->GetLastPercent());
        }
        m_pStatusBar->SetProgressMode(true);
        break;
    case PROGRESS_STOP:
        m_pStatusBar->SetProgressMode(false);
        break;
    case PROGRESS_SET_STATUS_TEXT:
        m_pStatusBar->SetProgressText(lParam ? reinterpret_cast<const char*>(lParam) : "");
        break;
    case PROGRESS_SET_POSITION:
        m_pStatusBar->SetPercent(int(lParam));
        break;
    default:
        break;
    }
    return 0;
}

void CMainFrame::OnIdleUpdate(wxIdleEvent& event)
{
    if (m_pStatusBar)
        m_pStatusBar->UpdateKeyPanes();
    // The caption names the active document: "Brontal - <document>".
    if (wxDocManager* manager = GetDocumentManager()) {
        const wxDocument* doc = manager->GetCurrentDocument();
        const wxString program = wxTheApp->GetAppDisplayName();
        const wxString title = doc ? program + " - " + doc->GetUserReadableName() : program;
        if (GetTitle() != title)
            SetTitle(title);
    }
    event.Skip();
}

void CMainFrame::SetWindowSize(int width, int height)
{
    if (IsMaximized() || IsIconized())
        Restore();
    SetSize(0, 0, width, height);
}

void CMainFrame::GetLayoutPanes(std::set<std::string>& panes, std::set<std::string>& centrePanes)
{
    const wxAuiPaneInfoArray& all = m_mgr.GetAllPanes();
    for (size_t i = 0; i < all.GetCount(); ++i) {
        const std::string name = all[i].name.utf8_string();
        panes.insert(name);
        if (all[i].dock_direction == wxAUI_DOCK_CENTER)
            centrePanes.insert(name);
    }
}

void CMainFrame::LoadToolbarState()
{
    // Only a layout that our own reading finds sound reaches the docking
    // manager; a damaged one leaves the default layout (and goes to the
    // profile's ".bak").
    std::set<std::string> panes, centrePanes;
    GetLayoutPanes(panes, centrePanes);
    const std::string layout = CToolbarState::StoredLayout(AfxGetProfile(), panes, centrePanes);
    if (!layout.empty())
        m_mgr.LoadPerspective(wxString::FromUTF8(layout), false);
}

void CMainFrame::SaveToolbarState()
{
    // Only what this copy changed, so that another running copy's settings
    // stay.
    CProfile& profile = AfxGetProfile();
    CProfileBatch batch(profile);
    const wxString layout = LayoutSignature();
    if (layout != m_strKnownLayout || m_bBigButtons != m_bKnownBigButtons)
        profile.WriteProfileString(kToolbarSection, "Layout", m_mgr.SavePerspective().utf8_string().c_str());
    if (m_bToolTips != m_bKnownToolTips)
        profile.WriteProfileInt(kToolbarSection, "ToolTips", m_bToolTips ? 1 : 0);
    if (m_bBigButtons != m_bKnownBigButtons)
        profile.WriteProfileInt(kToolbarSection, "BigButton", m_bBigButtons ? 1 : 0);
    m_strKnownLayout = layout;
    m_bKnownToolTips = m_bToolTips;
    m_bKnownBigButtons = m_bBigButtons;
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    SaveToolbarState();
    event.Skip(); // the document manager asks to save and closes
}

void CMainFrame::ToggleToolBar(UINT id)
{
    wxAuiPaneInfo& pane = m_mgr.GetPane(wxString::Format("%u", id));
    if (!pane.IsOk())
        return;
    pane.Show(!pane.IsShown());
    m_mgr.Update();
    LayoutToolbars();
}

void CMainFrame::ToggleStatusBar()
{
    m_pStatusBar->Show(!m_pStatusBar->IsShown());
    SendSizeEvent();
}

void CMainFrame::ShowToolbarOptions()
{
    CDlgToolbars dialog(this);
    for (int i = 0; i < 5; ++i)
        dialog.m_bShow[i] = m_mgr.GetPane(m_bars[size_t(i)]).IsShown() ? 1 : 0;
    dialog.m_bShow[5] = m_pStatusBar->IsShown() ? 1 : 0;
    dialog.m_bToolTips = m_bToolTips;
    dialog.m_bBigButtons = m_bBigButtons;
    if (dialog.DoModal() != wxID_OK)
        return;
    std::array<bool, 6> show{};
    for (int i = 0; i < 6; ++i)
        show[size_t(i)] = dialog.m_bShow[i] != 0;
    ApplyToolbarOptions(show, dialog.m_bToolTips != 0, dialog.m_bBigButtons != 0);
}

void CMainFrame::ApplyToolbarOptions(const std::array<bool, 6>& show, bool toolTips, bool bigButtons)
{
    for (int i = 0; i < 5; ++i)
        m_mgr.GetPane(m_bars[size_t(i)]).Show(show[size_t(i)]);
    if (m_pStatusBar->IsShown() != show[5]) {
        m_pStatusBar->Show(show[5]);
        SendSizeEvent();
    }
    const bool bigChanged = (m_bBigButtons != 0) != bigButtons;
    const bool tipsChanged = (m_bToolTips != 0) != toolTips;
    m_bBigButtons = bigButtons;
    m_bToolTips = toolTips;
    const auto& defs = ToolbarDefs();
    if (bigChanged) {
        for (int i = 0; i < 5; ++i)
            LoadToolImages(m_bars[size_t(i)], defs[size_t(i)]);
    }
    if (tipsChanged) {
        for (int i = 0; i < 5; ++i)
            SetToolHelp(m_bars[size_t(i)], defs[size_t(i)]);
    }
    m_mgr.Update();
    // Bars of another size take other rows, at once.
    LayoutToolbars();
}

void CMainFrame::ShowToolbarContextMenu()
{
    std::unique_ptr<wxMenuBar> menus(
        wxXmlResource::Get()->LoadMenuBar(wxString::Format("IDR_%u", IDR_TOOLBAR_CONTEXT)));
    if (!menus || menus->GetMenuCount() == 0)
        return;
    std::unique_ptr<wxMenu> menu(menus->Remove(0));
    for (const SToolbarDef& def : ToolbarDefs())
        if (wxMenuItem* item = menu->FindItem(int(def.id)); item && item->IsCheckable())
            item->Check(m_mgr.GetPane(wxString::Format("%u", def.id)).IsShown());
    if (wxMenuItem* item = menu->FindItem(WxId(ID_VIEW_STATUS_BAR)); item && item->IsCheckable())
        item->Check(m_pStatusBar->IsShown());
    PopupMenu(menu.get());
}

void CMainFrame::NewWindow()
{
    wxDocManager* manager = GetDocumentManager();
    wxDocument* doc = manager ? manager->GetCurrentDocument() : nullptr;
    if (!doc || !doc->GetDocumentTemplate())
        return;
    wxView* view = doc->GetDocumentTemplate()->CreateView(doc);
    if (!view)
        return;
    // The new window is the active one: its tab, and the document
    // manager's current view (title, Print and New Window follow it).
    if (auto* frame = dynamic_cast<wxAuiMDIChildFrame*>(view->GetFrame()))
        frame->Activate();
    view->Activate(true);
}

void CMainFrame::OnDropFiles(const wxArrayString& files)
{
    wxDocManager* manager = GetDocumentManager();
    if (!manager)
        return;
    // With a design window active, CAD files are imported into its design;
    // only when none of them was taken are the files opened as designs.
    if (CBrontalDoc* doc = CBrontalDoc::GetActive()) {
        CStringArray paths;
        for (const wxString& file : files)
            paths.Add(CString(file.utf8_string()));
        if (doc->Model().ImportDroppedFiles(paths))
            return;
    }
    for (const wxString& file : files)
        manager->CreateDocument(file, wxDOC_SILENT);
}

} // namespace brontal
