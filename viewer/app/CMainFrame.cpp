#include "viewer/app/CMainFrame.h"

#include "appshell/CArtwork.h"
#include "appshell/CDlgToolbars.h"
#include "appshell/CToolbarState.h"
#include "appshell/LogFontChoice.h"
#include "viewer/app/CQapDocument.h"
#include "viewer/app/QapStartup.h"
#include "viewer/dialogs/CQapDocDialogs.h"
#include "viewer/view/CQapView.h"
#include "viewer/model/ViewerUnits.h"

#include "geometry/core/CVertex.h"
#include "platform/Profile.h"

#include <memory>

namespace qap {

using brontal::CArtwork;
using brontal::kToolbarSection;

const CMainFrame::ToolbarDefArray& CMainFrame::ToolbarDefs()
{
    static const ToolbarDefArray defs = [] {
        ToolbarDefArray result;
        const auto bars = QapToolBars();
        for (size_t i = 0; i < result.size() && i < bars.size(); ++i)
            result[i] = {bars[i].id, bars[i].captionId, QapCommands().ToolBarButtons(bars[i].id)};
        return result;
    }();
    return defs;
}

CMainFrame::CMainFrame(wxDocManager* manager)
    : brontal::CMainFrameBase(manager, "Qap"), m_pDocDialogs(std::make_unique<CQapDocDialogs>(this))
{
    m_bBigButtons = TRUE;
    // Every document, created or opened from now on, asks these dialogs.
    CQapDocument::SetDialogs(m_pDocDialogs.get());
}

CMainFrame::~CMainFrame()
{
    if (CQapDocument::GetDialogs() == m_pDocDialogs.get())
        CQapDocument::SetDialogs(nullptr);
}

bool CMainFrame::OnCreate()
{
    // 1. and 2. The status bar: message pane, x, y, z, unit; coordinates empty.
    CreateStatusBarEx({0, ID_INDICATOR_X, ID_INDICATOR_Y, ID_INDICATOR_Z, ID_INDICATOR_UNIT});
    ShowCoordinates(nullptr);

    // 3. The window sizes are items of the Window menu (the labels of 12000, 12001).
    if (!LoadMenus([](unsigned command) { return QapCommandHasHandler(int(command)); }))
        return false;

    // 4. The three options.
    m_bColorButtons = AfxGetProfile().GetProfileInt(kToolbarSection, "Color", 1) != 0;
    ReadBarOptions(true);

    // 5. and 6. The bars: 400 at the top, 402, 403, 404 to its right, 406 at the left.
    StartDock();
    const ToolbarDefArray& defs = ToolbarDefs();
    for (int i = 0; i < kBarCount; ++i) {
        const SToolbarDef& def = defs[size_t(i)];
        const bool left = def.id == ID_TOOLBAR_GEOMETRY;
        m_bars[size_t(i)] = BuildToolBar(def, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER | (left ? wxAUI_TB_VERTICAL : 0));
        if (!m_bars[size_t(i)])
            return false;
        m_bars[size_t(i)]->SetName(PaneName(def.id));
        wxAuiPaneInfo info = wxAuiPaneInfo().Name(PaneName(def.id)).Caption(Text(def.captionId)).ToolbarPane();
        if (left)
            info.Left().Row(0).Position(0).TopDockable(false).BottomDockable(false);
        else
            info.Top().Row(0).Position(i).LeftDockable(false).RightDockable(false);
        m_mgr.AddPane(m_bars[size_t(i)], info);
    }
    // 7. A stored layout that names exactly the frame's panes.
    LoadToolbarState();
    m_mgr.Update();

    FinishCreate();
    return true;
}

UINT CMainFrame::CommandTextId(UINT command) const
{
    const auto* row = QapCommands().Find(command);
    return row ? row->info.textId : command;
}

wxBitmap CMainFrame::ToolGlyph(int command) const
{
    const auto* row = QapCommands().Find(UINT(command));
    const brontal::EGlyph glyph = row ? row->info.glyph : brontal::EGlyph::None;
    // Big buttons decide first, then colour.
    if (!m_bBigButtons && !m_bColorButtons)
        return CArtwork::ToolGlyphMono(glyph, BarImageSize());
    return CArtwork::ToolGlyph(glyph, BarImageSize());
}

wxItemKind CMainFrame::ToolKind(int command) const
{
    const bool check = QapCommands().Find(UINT(command))
                       && (command == ID_MODE_WIREFRAME || command == ID_MODE_SHADED || command == ID_MODE_MESH
                           || command == ID_MODE_SHADED_WIRE || command == ID_VIEW_STEREO
                           || command == ID_VIEW_CENTRAL || command == ID_VIEW_DYNAMIC
                           || command == ID_VIEW_STEREO_ADJUST);
    return check ? wxITEM_CHECK : wxITEM_NORMAL;
}

std::optional<bool> CMainFrame::CommandEnables(int command, const brontal::SCommandState& state) const
{
    return QapCommandEnables(command, state);
}

void CMainFrame::BindCommands()
{
    BindTable(QapCommands(), *this);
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

void CMainFrame::SaveToolbarState()
{
    CProfile& profile = AfxGetProfile();
    CProfileBatch batch(profile);
    profile.WriteProfileString(kToolbarSection, "Layout", m_mgr.SavePerspective().utf8_string().c_str());
    profile.WriteProfileInt(kToolbarSection, "ToolTips", m_bToolTips ? 1 : 0);
    profile.WriteProfileInt(kToolbarSection, "Color", m_bColorButtons ? 1 : 0);
    profile.WriteProfileInt(kToolbarSection, "BigButton", m_bBigButtons ? 1 : 0);
}

void CMainFrame::ShowToolbarOptions()
{
    brontal::CDlgToolbars dialog(this, true);
    dialog.m_bColorButtons = m_bColorButtons;
    BarVisibility show{};
    if (RunToolbarOptions(dialog, show))
        ApplyToolbarOptions(show, dialog.m_bToolTips != 0, dialog.m_bColorButtons != 0, dialog.m_bBigButtons != 0);
}

void CMainFrame::ApplyToolbarOptions(const BarVisibility& show, bool toolTips, bool colourButtons, bool bigButtons)
{
    // 1. The six bars.
    ShowBars(show);
    const bool bigChanged = (m_bBigButtons != 0) != bigButtons;
    const bool colourChanged = (m_bColorButtons != 0) != colourButtons;
    const bool tipsChanged = (m_bToolTips != 0) != toolTips;
    m_bBigButtons = bigButtons;
    m_bColorButtons = colourButtons;
    m_bToolTips = toolTips;
    // 2. and 3. Sizes and pictures; 4. tool tips.
    RefreshBars(bigChanged || colourChanged, tipsChanged);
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

void CMainFrame::InitialUpdate(wxView* view)
{
    view->OnUpdate(nullptr, nullptr);
}

} // namespace qap
