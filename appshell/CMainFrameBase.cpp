#include "appshell/CMainFrameBase.h"

#include "appshell/CAcceleratorXmlHandler.h"
#include "appshell/CArtwork.h"
#include "appshell/CDlgToolbars.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CToolbarState.h"

#include "geometry/core/CProgressReporter.h"
#include "platform/HostHooks.h"
#include "platform/Profile.h"

#include <wx/app.h>
#include <wx/aui/tabmdi.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <memory>

namespace brontal {

namespace {

class CFrameDropTarget : public wxFileDropTarget {
public:
    explicit CFrameDropTarget(CMainFrameBase* frame) : m_frame(frame) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        m_frame->OnDropFiles(files);
        return true;
    }

private:
    CMainFrameBase* m_frame;
};

} // namespace

CMainFrameBase::CMainFrameBase(wxDocManager* manager, const wxString& title)
    : CMDIParentFrameBase(manager, nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(1024, 768),
                          wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU)
{
}

CMainFrameBase::~CMainFrameBase()
{
    // A splash still on screen would keep the program running, and on
    // show, after its main window has gone.
    CSplashWnd::Hide();
    m_mgr.UnInit();
}

wxString CMainFrameBase::Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return wxString::FromUTF8(text.GetString());
}

wxString CMainFrameBase::PaneName(UINT id)
{
    return wxString::Format("%u", id);
}

void CMainFrameBase::SplitPrompt(UINT id, wxString& prompt, wxString& tip) const
{
    const wxString text = Text(CommandTextId(id));
    prompt = text.BeforeFirst('\n');
    tip = text.Contains("\n") ? text.AfterFirst('\n') : wxString();
}

wxSize CMainFrameBase::BarImageSize() const
{
    return m_bBigButtons ? wxSize(kBigImage[0], kBigImage[1]) : wxSize(kSmallImage[0], kSmallImage[1]);
}

// ---------------------------------------------------------------- creation

void CMainFrameBase::CreateStatusBarEx(std::initializer_list<UINT> indicators)
{
    SetIcons(CArtwork::ProgramIcons());
    m_pStatusBar = new CStatusBarEx(this, wxID_ANY, std::vector<UINT>(indicators));
    SetStatusBar(m_pStatusBar);
}

bool CMainFrameBase::LoadMenus(const std::function<bool(unsigned)>& binds)
{
    wxMenuBar* menuBar = wxXmlResource::Get()->LoadMenuBar(wxString::Format("IDR_%u", IDR_MAINFRAME));
    if (!menuBar)
        return false;
    SetMenuBar(menuBar);
    PrepareMenuBar(menuBar);
    SetAcceleratorTable(CAcceleratorXmlHandler::Load(IDR_MAINFRAME, binds));
    return true;
}

void CMainFrameBase::ReadBarOptions(bool bigButtonsDefault)
{
    CProfile& profile = AfxGetProfile();
    m_bToolTips = profile.GetProfileInt(kToolbarSection, "ToolTips", 1) != 0;
    m_bBigButtons = profile.GetProfileInt(kToolbarSection, "BigButton", bigButtonsDefault ? 1 : 0) != 0;
}

void CMainFrameBase::StartDock()
{
    m_mgr.SetManagedWindow(this);
    m_mgr.AddPane(GetClientWindow(), wxAuiPaneInfo().Name("documents").CenterPane().PaneBorder(false));
}

wxAuiToolBar* CMainFrameBase::BuildToolBar(const SToolbarDef& def, long style)
{
    auto* bar = new wxAuiToolBar(this, int(def.id), wxDefaultPosition, wxDefaultSize, style);
    bar->SetToolBitmapSize(BarImageSize());
    for (int command : def.buttons) {
        if (command == 0) {
            bar->AddSeparator();
            continue;
        }
        bar->AddTool(WxId(UINT(command)), wxString(), ToolGlyph(command), wxString(), ToolKind(command));
    }
    SetToolHelp(bar, def);
    bar->Realize();
    bar->Bind(wxEVT_AUITOOLBAR_RIGHT_CLICK, [this](wxAuiToolBarEvent&) { ShowToolbarContextMenu(); });
    bar->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { ShowToolbarContextMenu(); });
    return bar;
}

void CMainFrameBase::FinishCreate()
{
    SetDropTarget(new CFrameDropTarget(this));
    BindCommands();
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrameBase::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrameBase::OnIdleUpdate, this);
}

// ---------------------------------------------------------------- commands

void CMainFrameBase::BindBarChecks()
{
    // Check marks of the bars; the rule decides whether they are enabled.
    for (const SToolbarDef& def : Defs()) {
        const UINT id = def.id;
        Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& event) {
            event.Check(m_mgr.GetPane(PaneName(id)).IsShown());
            event.Skip();
        }, WxId(id));
    }
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        event.Check(m_pStatusBar->IsShown());
        event.Skip();
    }, WxId(ID_VIEW_STATUS_BAR));
}

void CMainFrameBase::ForwardCommand(int fromId, int toId)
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

void CMainFrameBase::OnUpdateCommand(wxUpdateUIEvent& event)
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
    const std::optional<bool> enabled = CommandEnables(int(FromWxId(event.GetId())), CommandState());
    if (enabled)
        event.Enable(*enabled);
    else
        event.Skip();
}

SCommandState CMainFrameBase::CommandState() const
{
    SCommandState state;
    if (wxDocManager* manager = GetDocumentManager())
        state.hasDocument = manager->GetCurrentDocument() != nullptr;
    if (wxAuiMDIClientWindow* client = GetClientWindow())
        state.windowCount = int(client->GetPageCount());
    return state;
}

// ---------------------------------------------------------------- bars

void CMainFrameBase::SetToolHelp(wxAuiToolBar* bar, const SToolbarDef& def)
{
    for (int command : def.buttons) {
        if (command == 0)
            continue;
        wxString prompt, tip;
        SplitPrompt(UINT(command), prompt, tip);
        bar->SetToolShortHelp(WxId(UINT(command)), m_bToolTips ? tip : wxString());
        bar->SetToolLongHelp(WxId(UINT(command)), m_bToolTips ? prompt : wxString());
    }
}

void CMainFrameBase::LoadToolImages(wxAuiToolBar* bar, const SToolbarDef& def)
{
    bar->SetToolBitmapSize(BarImageSize());
    for (int command : def.buttons)
        if (command != 0)
            bar->SetToolBitmap(WxId(UINT(command)), ToolGlyph(command));
    bar->Realize();
    bar->InvalidateBestSize();
    wxAuiPaneInfo& pane = m_mgr.GetPane(bar);
    // Only the best size: a fixed pane without a minimum size is laid out at
    // its best size; with one, the docking manager stretches it over the
    // rest of its row.
    if (pane.IsOk())
        pane.BestSize(bar->GetBestSize()).MinSize(wxDefaultSize).MaxSize(wxDefaultSize);
    bar->Refresh();
}

bool CMainFrameBase::RunToolbarOptions(CDlgToolbars& dialog, BarVisibility& show)
{
    for (int i = 0; i < kBarCount; ++i)
        dialog.m_bShow[i] = m_mgr.GetPane(m_bars[size_t(i)]).IsShown() ? 1 : 0;
    dialog.m_bShow[kBarCount] = m_pStatusBar->IsShown() ? 1 : 0;
    dialog.m_bToolTips = m_bToolTips;
    dialog.m_bBigButtons = m_bBigButtons;
    if (dialog.DoModal() != wxID_OK)
        return false;
    for (size_t i = 0; i < show.size(); ++i)
        show[i] = dialog.m_bShow[i] != 0;
    return true;
}

void CMainFrameBase::ShowBars(const BarVisibility& show)
{
    for (int i = 0; i < kBarCount; ++i)
        m_mgr.GetPane(m_bars[size_t(i)]).Show(show[size_t(i)]);
    if (m_pStatusBar->IsShown() != show[kBarCount]) {
        m_pStatusBar->Show(show[kBarCount]);
        SendSizeEvent();
    }
}

void CMainFrameBase::RefreshBars(bool images, bool help)
{
    const ToolbarDefArray& defs = Defs();
    if (images)
        for (int i = 0; i < kBarCount; ++i)
            LoadToolImages(m_bars[size_t(i)], defs[size_t(i)]);
    if (help)
        for (int i = 0; i < kBarCount; ++i)
            SetToolHelp(m_bars[size_t(i)], defs[size_t(i)]);
    m_mgr.Update();
}

void CMainFrameBase::ToggleToolBar(UINT id)
{
    wxAuiPaneInfo& pane = m_mgr.GetPane(PaneName(id));
    if (!pane.IsOk())
        return;
    pane.Show(!pane.IsShown());
    m_mgr.Update();
    AfterBarsChanged();
}

void CMainFrameBase::ToggleStatusBar()
{
    m_pStatusBar->Show(!m_pStatusBar->IsShown());
    SendSizeEvent();
}

void CMainFrameBase::ShowToolbarContextMenu()
{
    std::unique_ptr<wxMenuBar> menus(
        wxXmlResource::Get()->LoadMenuBar(wxString::Format("IDR_%u", IDR_TOOLBAR_CONTEXT)));
    if (!menus || menus->GetMenuCount() == 0)
        return;
    std::unique_ptr<wxMenu> menu(menus->Remove(0));
    for (const SToolbarDef& def : Defs())
        if (wxMenuItem* item = menu->FindItem(int(def.id)); item && item->IsCheckable())
            item->Check(m_mgr.GetPane(PaneName(def.id)).IsShown());
    if (wxMenuItem* item = menu->FindItem(WxId(ID_VIEW_STATUS_BAR)); item && item->IsCheckable())
        item->Check(m_pStatusBar->IsShown());
    PopupMenu(menu.get());
}

void CMainFrameBase::GetLayoutPanes(std::set<std::string>& panes, std::set<std::string>& centrePanes)
{
    const wxAuiPaneInfoArray& all = m_mgr.GetAllPanes();
    for (size_t i = 0; i < all.GetCount(); ++i) {
        const std::string name = all[i].name.utf8_string();
        panes.insert(name);
        if (all[i].dock_direction == wxAUI_DOCK_CENTER)
            centrePanes.insert(name);
    }
}

void CMainFrameBase::LoadToolbarState()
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

// ---------------------------------------------------------------- window

void CMainFrameBase::PrepareMenuBar(wxMenuBar* menuBar)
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
            if (item->GetId() == int(ID_WINDOW_SIZE_800) || item->GetId() == int(ID_WINDOW_SIZE_1024))
                item->SetItemLabel(Text(item->GetId() == int(ID_WINDOW_SIZE_800) ? IDS_SIZE_800 : IDS_SIZE_1024));
            if (item->GetId() > 0) {
                wxString prompt, tip;
                SplitPrompt(FromWxId(item->GetId()), prompt, tip);
                item->SetHelp(prompt);
            }
        }
    }
}

LRESULT CMainFrameBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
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

void CMainFrameBase::OnIdleUpdate(wxIdleEvent& event)
{
    UpdatePanes();
    // The caption names the active document: "<program> - <document>".
    if (wxDocManager* manager = GetDocumentManager()) {
        const wxDocument* doc = manager->GetCurrentDocument();
        const wxString program = wxTheApp->GetAppDisplayName();
        const wxString title = doc ? program + " - " + doc->GetUserReadableName() : program;
        if (GetTitle() != title)
            SetTitle(title);
    }
    event.Skip();
}

void CMainFrameBase::OnClose(wxCloseEvent& event)
{
    SaveToolbarState();
    event.Skip(); // the document manager asks to save and closes
}

void CMainFrameBase::SetWindowSize(int width, int height)
{
    if (IsMaximized() || IsIconized())
        Restore();
    SetSize(0, 0, width, height);
}

void CMainFrameBase::NewWindow()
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
    InitialUpdate(view);
}

void CMainFrameBase::OnDropFiles(const wxArrayString& files)
{
    wxDocManager* manager = GetDocumentManager();
    if (!manager || TakeDroppedFiles(files))
        return;
    for (const wxString& file : files)
        manager->CreateDocument(file, wxDOC_SILENT);
}

} // namespace brontal
