#include "viewer/app/CMainFrame.h"

#include "appshell/CAcceleratorXmlHandler.h"
#include "appshell/CArtwork.h"
#include "appshell/CDlgToolbars.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CToolbarState.h"
#include "appshell/LogFontChoice.h"
#include "appshell/CommandIds.h"
#include "viewer/app/CQapDocument.h"
#include "viewer/app/QapStartup.h"
#include "viewer/dialogs/CQapDocDialogs.h"
#include "viewer/view/CQapView.h"
#include "viewer/model/ViewerUnits.h"

#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertex.h"
#include "platform/HostHooks.h"
#include "platform/Profile.h"

#include <wx/app.h>
#include <wx/aui/tabmdi.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include <cstring>
#include <memory>
#include <optional>

namespace qap {

using brontal::CArtwork;
using brontal::FromWxId;
using brontal::WxId;

namespace {

constexpr const char* kToolbarSection = "Toolbars";

wxString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return wxString::FromUTF8(text.GetString());
}

void SplitPrompt(UINT id, wxString& prompt, wxString& tip)
{
    const wxString text = Text(id);
    prompt = text.BeforeFirst('\n');
    tip = text.Contains("\n") ? text.AfterFirst('\n') : wxString();
}

UINT TextId(UINT command)
{
    const auto* row = QapCommands().Find(command);
    return row ? row->info.textId : command;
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

wxString PaneName(UINT id)
{
    return wxString::Format("%u", id);
}

} // namespace

const std::array<CMainFrame::SToolbarDef, CMainFrame::kBarCount>& CMainFrame::ToolbarDefs()
{
    static const std::array<SToolbarDef, kBarCount> defs = [] {
        std::array<SToolbarDef, kBarCount> result;
        const auto bars = QapToolBars();
        for (size_t i = 0; i < result.size() && i < bars.size(); ++i)
            result[i] = {bars[i].id, bars[i].captionId, QapCommands().ToolBarButtons(bars[i].id)};
        return result;
    }();
    return defs;
}

CMainFrame::CMainFrame(wxDocManager* manager)
    : brontal::CMDIParentFrameBase(manager, nullptr, wxID_ANY, "Qap", wxDefaultPosition, wxSize(1024, 768),
                          wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU),
      m_pDocDialogs(std::make_unique<CQapDocDialogs>(this))
{
    // Every document, created or opened from now on, asks these dialogs.
    CQapDocument::SetDialogs(m_pDocDialogs.get());
}

CMainFrame::~CMainFrame()
{
    // A splash still on screen would keep the program running until its
    // timer closes it, after the main window has gone.
    brontal::CSplashWnd::Hide();
    if (CQapDocument::GetDialogs() == m_pDocDialogs.get())
        CQapDocument::SetDialogs(nullptr);
    m_mgr.UnInit();
}

bool CMainFrame::OnCreate()
{
    SetIcons(CArtwork::ProgramIcons());

    // 1. and 2. The status bar: message pane, x, y, z, unit; coordinates empty.
    m_pStatusBar = new brontal::CStatusBarEx(this, wxID_ANY,
                                             {0, ID_INDICATOR_X, ID_INDICATOR_Y, ID_INDICATOR_Z, ID_INDICATOR_UNIT});
    SetStatusBar(m_pStatusBar);
    ShowCoordinates(nullptr);

    wxMenuBar* menuBar = wxXmlResource::Get()->LoadMenuBar(wxString::Format("IDR_%u", IDR_MAINFRAME));
    if (!menuBar)
        return false;
    SetMenuBar(menuBar);
    // 3. The window sizes are items of the Window menu (the labels of 12000, 12001).
    PrepareMenuBar(menuBar);
    SetAcceleratorTable(brontal::CAcceleratorXmlHandler::Load(
        IDR_MAINFRAME, [](unsigned command) { return QapCommandHasHandler(int(command)); }));

    // 4. The three options.
    CProfile& profile = AfxGetProfile();
    m_bColorButtons = profile.GetProfileInt(kToolbarSection, "Color", 1) != 0;
    m_bToolTips = profile.GetProfileInt(kToolbarSection, "ToolTips", 1) != 0;
    m_bBigButtons = profile.GetProfileInt(kToolbarSection, "BigButton", 1) != 0;

    // 5. and 6. The bars: 400 at the top, 402, 403, 404 to its right, 406 at the left.
    m_mgr.SetManagedWindow(this);
    m_mgr.AddPane(GetClientWindow(), wxAuiPaneInfo().Name("documents").CenterPane().PaneBorder(false));
    const auto& defs = ToolbarDefs();
    for (int i = 0; i < kBarCount; ++i) {
        m_bars[size_t(i)] = CreateToolBar(defs[size_t(i)]);
        if (!m_bars[size_t(i)])
            return false;
        wxAuiPaneInfo info = wxAuiPaneInfo()
                                 .Name(PaneName(defs[size_t(i)].id))
                                 .Caption(Text(defs[size_t(i)].captionId))
                                 .ToolbarPane();
        if (defs[size_t(i)].id == ID_TOOLBAR_GEOMETRY)
            info.Left().Row(0).Position(0).TopDockable(false).BottomDockable(false);
        else
            info.Top().Row(0).Position(i).LeftDockable(false).RightDockable(false);
        m_mgr.AddPane(m_bars[size_t(i)], info);
    }
    // 7. A stored layout that names exactly the frame's panes.
    LoadToolbarState();
    m_mgr.Update();

    SetDropTarget(new CDropTarget(this));
    BindCommands();
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdleUpdate, this);
    return true;
}

wxBitmap CMainFrame::Glyph(int command) const
{
    const auto* row = QapCommands().Find(UINT(command));
    const brontal::EGlyph glyph = row ? row->info.glyph : brontal::EGlyph::None;
    const wxSize size = m_bBigButtons ? wxSize(kBigImage[0], kBigImage[1]) : wxSize(kSmallImage[0], kSmallImage[1]);
    // Big buttons decide first, then colour.
    if (!m_bBigButtons && !m_bColorButtons)
        return CArtwork::ToolGlyphMono(glyph, size);
    return CArtwork::ToolGlyph(glyph, size);
}

wxAuiToolBar* CMainFrame::CreateToolBar(const SToolbarDef& def)
{
    long style = wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER;
    if (def.id == ID_TOOLBAR_GEOMETRY)
        style |= wxAUI_TB_VERTICAL;
    auto* bar = new wxAuiToolBar(this, int(def.id), wxDefaultPosition, wxDefaultSize, style);
    bar->SetName(PaneName(def.id));
    bar->SetToolBitmapSize(m_bBigButtons ? wxSize(kBigImage[0], kBigImage[1])
                                         : wxSize(kSmallImage[0], kSmallImage[1]));
    for (int command : def.buttons) {
        if (command == 0) {
            bar->AddSeparator();
            continue;
        }
        const auto* row = QapCommands().Find(UINT(command));
        const bool check = row && (command == ID_MODE_WIREFRAME || command == ID_MODE_SHADED
                                   || command == ID_MODE_MESH || command == ID_MODE_SHADED_WIRE
                                   || command == ID_VIEW_STEREO || command == ID_VIEW_CENTRAL
                                   || command == ID_VIEW_DYNAMIC || command == ID_VIEW_STEREO_ADJUST);
        bar->AddTool(WxId(UINT(command)), wxString(), Glyph(command), wxString(),
                     check ? wxITEM_CHECK : wxITEM_NORMAL);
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
    bar->SetToolBitmapSize(m_bBigButtons ? wxSize(kBigImage[0], kBigImage[1])
                                         : wxSize(kSmallImage[0], kSmallImage[1]));
    for (int command : def.buttons)
        if (command != 0)
            bar->SetToolBitmap(WxId(UINT(command)), Glyph(command));
    bar->Realize();
    bar->InvalidateBestSize();
    wxAuiPaneInfo& pane = m_mgr.GetPane(bar);
    if (pane.IsOk())
        pane.BestSize(bar->GetBestSize()).MinSize(wxDefaultSize).MaxSize(wxDefaultSize);
    bar->Refresh();
}

void CMainFrame::BindCommands()
{
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this);
    for (const CQapCommandTable::Row& row : QapCommands().Rows()) {
        const UINT command = row.info.id;
        if (row.handler) {
            const auto handler = row.handler;
            Bind(wxEVT_MENU, [this, handler, command](wxCommandEvent&) { handler(*this, command); }, WxId(command));
        } else if (row.info.toolkitId != 0) {
            ForwardCommand(WxId(command), row.info.toolkitId);
        }
    }
    for (const SToolbarDef& def : ToolbarDefs()) {
        const UINT id = def.id;
        Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& event) {
            event.Check(m_mgr.GetPane(PaneName(id)).IsShown());
            event.Skip();
        }, WxId(id));
    }
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        event.Check(m_pStatusBar->IsShown());
        event.Skip();
    }, WxId(brontal::ID_VIEW_STATUS_BAR));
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

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
    if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject())) {
        const bool ownBar = std::find(m_bars.begin(), m_bars.end(), window) != m_bars.end();
        if (!ownBar && wxGetTopLevelParent(window) != this) {
            event.Skip();
            return;
        }
    }
    const std::optional<bool> enabled = QapCommandEnables(int(FromWxId(event.GetId())), CommandState());
    if (enabled)
        event.Enable(*enabled);
    else
        event.Skip();
}

brontal::SCommandState CMainFrame::CommandState() const
{
    brontal::SCommandState state;
    if (wxDocManager* manager = GetDocumentManager())
        state.hasDocument = manager->GetCurrentDocument() != nullptr;
    if (wxAuiMDIClientWindow* client = GetClientWindow())
        state.windowCount = int(client->GetPageCount());
    return state;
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
            if (item->GetId() == int(brontal::ID_WINDOW_SIZE_800) || item->GetId() == int(brontal::ID_WINDOW_SIZE_1024))
                item->SetItemLabel(Text(item->GetId() == int(brontal::ID_WINDOW_SIZE_800) ? IDS_SIZE_800 : IDS_SIZE_1024));
            if (item->GetId() > 0) {
                wxString prompt, tip;
                SplitPrompt(TextId(FromWxId(item->GetId())), prompt, tip);
                item->SetHelp(prompt);
            }
        }
    }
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

CString CMainFrame::FormatCoordinate(const char* label, double value)
{
    CString text;
    text.Format("%s %-9.2f", label, value);
    return text;
}

void CMainFrame::ShowCoordinates(const CVertex* point)
{
    if (!m_pStatusBar)
        return;
    static const char* const kLabels[3] = {"x:", "y:", "z:"};
    for (int i = 0; i < 3; ++i) {
        const double value = point ? (i == 0 ? point->x : i == 1 ? point->y : point->z) : 0.0;
        const wxString text =
            point ? wxString::FromUTF8(FormatCoordinate(kLabels[i], value).GetString()) : wxString();
        if (m_pStatusBar->GetStatusText(i + 1) != text)
            m_pStatusBar->SetStatusText(text, i + 1);
    }
}

void CMainFrame::UpdateUnitPane()
{
    if (m_pStatusBar)
        m_pStatusBar->SetStatusText(wxString::FromUTF8(g_strUnitName.GetString()), 4);
}

void CMainFrame::OnIdleUpdate(wxIdleEvent& event)
{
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
    std::set<std::string> panes, centrePanes;
    GetLayoutPanes(panes, centrePanes);
    const std::string layout = brontal::CToolbarState::StoredLayout(AfxGetProfile(), panes, centrePanes);
    if (!layout.empty())
        m_mgr.LoadPerspective(wxString::FromUTF8(layout), false);
}

void CMainFrame::SaveToolbarState()
{
    CProfile& profile = AfxGetProfile();
    CProfileBatch batch(profile);
    profile.WriteProfileString(kToolbarSection, "Layout", m_mgr.SavePerspective().utf8_string().c_str());
    profile.WriteProfileInt(kToolbarSection, "ToolTips", m_bToolTips ? 1 : 0);
    profile.WriteProfileInt(kToolbarSection, "Color", m_bColorButtons ? 1 : 0);
    profile.WriteProfileInt(kToolbarSection, "BigButton", m_bBigButtons ? 1 : 0);
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    SaveToolbarState();
    event.Skip();
}

void CMainFrame::ToggleToolBar(UINT id)
{
    wxAuiPaneInfo& pane = m_mgr.GetPane(PaneName(id));
    if (!pane.IsOk())
        return;
    pane.Show(!pane.IsShown());
    m_mgr.Update();
}

void CMainFrame::ToggleStatusBar()
{
    m_pStatusBar->Show(!m_pStatusBar->IsShown());
    SendSizeEvent();
}

void CMainFrame::ShowToolbarOptions()
{
    brontal::CDlgToolbars dialog(this, true);
    for (int i = 0; i < kBarCount; ++i)
        dialog.m_bShow[i] = m_mgr.GetPane(m_bars[size_t(i)]).IsShown() ? 1 : 0;
    dialog.m_bShow[5] = m_pStatusBar->IsShown() ? 1 : 0;
    dialog.m_bColorButtons = m_bColorButtons;
    dialog.m_bToolTips = m_bToolTips;
    dialog.m_bBigButtons = m_bBigButtons;
    if (dialog.DoModal() != wxID_OK)
        return;
    std::array<bool, 6> show{};
    for (int i = 0; i < 6; ++i)
        show[size_t(i)] = dialog.m_bShow[i] != 0;
    ApplyToolbarOptions(show, dialog.m_bToolTips != 0, dialog.m_bColorButtons != 0, dialog.m_bBigButtons != 0);
}

void CMainFrame::ApplyToolbarOptions(const std::array<bool, 6>& show, bool toolTips, bool colourButtons,
                                     bool bigButtons)
{
    // 1. The six bars.
    for (int i = 0; i < kBarCount; ++i)
        m_mgr.GetPane(m_bars[size_t(i)]).Show(show[size_t(i)]);
    if (m_pStatusBar->IsShown() != show[5]) {
        m_pStatusBar->Show(show[5]);
        SendSizeEvent();
    }
    const bool bigChanged = (m_bBigButtons != 0) != bigButtons;
    const bool colourChanged = (m_bColorButtons != 0) != colourButtons;
    const bool tipsChanged = (m_bToolTips != 0) != toolTips;
    m_bBigButtons = bigButtons;
    m_bColorButtons = colourButtons;
    m_bToolTips = toolTips;
    const auto& defs = ToolbarDefs();
    // 2. and 3. Sizes and pictures.
    if (bigChanged || colourChanged)
        for (int i = 0; i < kBarCount; ++i)
            LoadToolImages(m_bars[size_t(i)], defs[size_t(i)]);
    // 4. Tool tips.
    if (tipsChanged)
        for (int i = 0; i < kBarCount; ++i)
            SetToolHelp(m_bars[size_t(i)], defs[size_t(i)]);
    m_mgr.Update();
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
            item->Check(m_mgr.GetPane(PaneName(def.id)).IsShown());
    if (wxMenuItem* item = menu->FindItem(WxId(brontal::ID_VIEW_STATUS_BAR)); item && item->IsCheckable())
        item->Check(m_pStatusBar->IsShown());
    PopupMenu(menu.get());
}

void CMainFrame::ColorSetups()
{
    wxDocManager* manager = GetDocumentManager();
    RunColorSetupCommand(this, AfxGetProfile(), [manager](const CColorSetup& screen, const CColorSetup& printer) {
        if (!manager)
            return;
        for (wxDocument* doc : manager->GetDocumentsVector())
            for (wxView* view : doc->GetViewsVector())
                if (auto* qapView = dynamic_cast<CQapView*>(view))
                    qapView->SetColorSchemes(screen, printer);
    });
}

void CMainFrame::ExportBitmap()
{
    wxDocManager* manager = GetDocumentManager();
    if (auto* view = manager ? dynamic_cast<CQapView*>(manager->GetCurrentView()) : nullptr)
        view->ExportBitmap();
}

void CMainFrame::CopyPicture()
{
    wxDocManager* manager = GetDocumentManager();
    if (auto* view = manager ? dynamic_cast<CQapView*>(manager->GetCurrentView()) : nullptr)
        view->CopyPicture();
}

void CMainFrame::ChooseFont()
{
    // A copy of g_font; after OK the chosen font becomes g_font.
    brontal::ChooseLogFont(this, g_font);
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
    if (auto* frame = dynamic_cast<wxAuiMDIChildFrame*>(view->GetFrame()))
        frame->Activate();
    view->Activate(true);
    // The new window's initial update: it frames the document's scene.
    view->OnUpdate(nullptr, nullptr);
}

void CMainFrame::OnDropFiles(const wxArrayString& files)
{
    wxDocManager* manager = GetDocumentManager();
    if (!manager)
        return;
    for (const wxString& file : files)
        manager->CreateDocument(file, wxDOC_SILENT);
}

} // namespace qap
