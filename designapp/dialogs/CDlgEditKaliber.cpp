#include "designapp/dialogs/CDlgEditKaliber.h"

#include "designapp/dialogs/GrooveListCtrl.h"
#include "designapp/dialogs/SectionControls.h"

#include "appshell/DialogEnd.h"
#include "appshell/DialogFit.h"

#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/SectionCodes.h"
#include "rolldesign/pass/ShapeNames.h"
#include "rolldesign/templates/CSMonitor.h"

#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace brontal {

namespace {

// Minimum size of the list: pictures of up to six passes in a row, twelve
// text lines and the large pictures' room, and the scroll bars.
constexpr int LIST_MIN_COLUMNS = 6;
constexpr int LIST_MIN_TEXT_LINES = 12;
constexpr int LIST_MIN_EXTRA_HEIGHT = 264;
constexpr int PREVIEW_MIN_WIDTH = 320;
constexpr int PREVIEW_MIN_HEIGHT = 240;
// The least room of the list on a small screen: two rows of large
// pictures and three columns.
constexpr int LIST_FLOOR_HEIGHT = 160;
constexpr int LIST_FLOOR_WIDTH = 200;
// The preview's least room on a small screen.
constexpr int PREVIEW_FLOOR_WIDTH = 200;
constexpr int PREVIEW_FLOOR_HEIGHT = 120;
// The reason line asks for no width of its own, and keeps room for two
// lines of text.
constexpr int REASON_MIN_WIDTH = 10;
constexpr int REASON_MIN_LINES = 2;

} // namespace

CDlgEditKaliber::CDlgEditKaliber(wxWindow* parent, CKaliberplan& plan, CKaliberplan& working)
    : CPackDialog(parent, IDD_GROOVE_EDITOR), m_plan(plan), m_working(working), m_controls(*this)
{
    IGrooveEditorWindow& window = *this;
    m_logic = std::make_unique<CGrooveEditorLogic>(m_controls, window, m_plan, m_working);
    BindEvents();
}

CDlgEditKaliber::~CDlgEditKaliber() = default;


wxWindow* CDlgEditKaliber::ReplacePlaceholder(int id, const std::function<wxWindow*(wxWindow* parent)>& make)
{
    wxWindow* placeholder = FindWindow(id);
    wxWindow* parent = placeholder ? placeholder->GetParent() : this;
    if (placeholder)
        placeholder->SetId(wxID_ANY);
    wxWindow* made = make(parent);
    if (placeholder) {
        if (wxSizer* sizer = placeholder->GetContainingSizer())
            sizer->Replace(placeholder, made);
        placeholder->Destroy();
    }
    return made;
}

bool CDlgEditKaliber::OnInitDialog()
{
    if (!IsLoaded() || m_list)
        return IsLoaded();
    LoadShapeNames();
    m_tabs = dynamic_cast<wxNotebook*>(FindWindow(IDC_GROOVE_TABS));
    m_toolBar = static_cast<CStandardBar*>(
        ReplacePlaceholder(IDC_GROOVE_TOOLBAR, [](wxWindow* parent) { return new CStandardBar(parent, IDC_GROOVE_TOOLBAR); }));
    m_list = static_cast<CMyListCtrl*>(ReplacePlaceholder(IDC_GROOVE_LIST, [this](wxWindow* parent) {
        return new CMyListCtrl(parent, IDC_GROOVE_LIST, m_logic->List());
    }));
    m_preview = dynamic_cast<CQMonitor*>(FindWindow(IDC_GROOVE_PREVIEW));
    if (!m_preview) // a layout with a plain placeholder
        m_preview = static_cast<CQMonitor*>(ReplacePlaceholder(
            IDC_GROOVE_PREVIEW, [](wxWindow* parent) { return new CQMonitor(parent, IDC_GROOVE_PREVIEW); }));
    m_preview->SetMinSize(wxSize(PREVIEW_MIN_WIDTH, PREVIEW_MIN_HEIGHT));
    // The reason line: across the dialog, in the error colour; a long
    // reason wraps onto further lines rather than widening the dialog.
    if (wxWindow* reason = FindWindow(IDC_GROOVE_REASON)) {
        reason->SetMinSize(wxSize(REASON_MIN_WIDTH, REASON_MIN_LINES * reason->GetCharHeight()));
        reason->SetForegroundColour(*wxRED);
        m_controls.onReason = [this] { WrapReason(); };
    }
    m_list->onSelect = [this](int item) {
        TakeTypedValues();
        m_logic->SetCellFromSelection(item);
    };
    // A typed value is taken when its edit loses the focus.
    for (const SGrooveEdit& e : GrooveEdits()) {
        if (wxWindow* edit = FindWindow(e.edit)) {
            const int id = e.edit;
            edit->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent& event) {
                event.Skip();
                CallAfter([this, id] { TakeTypedValue(id); });
            });
        }
    }
    m_list->onMenu = [this](int item, const wxPoint& screen) { OnMenu(item, screen); };

    // The list's size: room for up to six passes and the large pictures.
    const int rows = std::min(m_working.GetPassCount() + 1, LIST_MIN_COLUMNS);
    const int charWidth = GetCharWidth(), charHeight = GetCharHeight();
    const int scroll = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    m_list->SetMinSize(wxSize(rows * GROOVE_PICTURE_LARGE + (3 * rows - 1) * charWidth + scroll,
                              LIST_MIN_TEXT_LINES * charHeight + LIST_MIN_EXTRA_HEIGHT + scroll));

    SGrooveListMetrics metrics;
    metrics.fontHeight = m_list->GetCharHeight();
    int widest = 0;
    for (int type : kShapeOrder)
        widest = std::max(widest, m_list->GetTextExtent(ToWx(ShapeTypeName(type))).x);
    metrics.nameWidth = widest;
    metrics.clientWidth = m_list->GetMinSize().x - scroll;
    metrics.clientHeight = m_list->GetMinSize().y - scroll;
    m_logic->List().SetTextWidth([this](const CString& text) { return m_list->GetTextExtent(ToWx(text)).x; });

    m_logic->Init(FromWx(GetTitle()), metrics);
    Layout();
    Maximise();
    LayoutControls();
    return true;
}

void CDlgEditKaliber::Maximise()
{
    // The parent frame's client area, within the screen's work area; the
    // whole work area when the editor does not fit the client area.
    wxWindow* parent = GetParent();
    const wxRect screen = ScreenWorkArea(parent ? parent : this);
    wxRect area = screen;
    if (parent) {
        const wxRect client(parent->ClientToScreen(wxPoint(0, 0)), parent->GetClientSize());
        area = screen.Intersect(client);
    }
    if (!ShrinkToFit(area.GetSize())) {
        area = screen;
        ShrinkToFit(area.GetSize());
    }
    // What cannot shrink further stays whole; the shell keeps the dialog
    // on the screen.
    const wxSize least = GetBestSize();
    area.SetSize(wxSize(std::max(area.width, least.x), std::max(area.height, least.y)));
    SetSize(FitRectOnArea(area, screen));
    Maximize(true);
}

bool CDlgEditKaliber::ShrinkToFit(const wxSize& room)
{
    // On a small screen the list and the preview give up room, down to
    // their floors, so that the whole dialog, its button row included,
    // fits: the list's width first, then the preview's; both heights, as
    // they stand side by side.
    if (!m_list)
        return true;
    const wxSize best = GetBestSize();
    int dx = std::max(0, best.x - room.x);
    const int dy = std::max(0, best.y - room.y);
    if (dx == 0 && dy == 0)
        return true;
    const auto shrink = [&dx, dy](wxWindow* window, int floorX, int floorY) {
        if (!window)
            return;
        const wxSize was = window->GetMinSize();
        const wxSize now(std::max(std::min(floorX, was.x), was.x - dx), std::max(std::min(floorY, was.y), was.y - dy));
        dx -= was.x - now.x;
        if (now != was)
            window->SetMinSize(now);
    };
    shrink(m_list, LIST_FLOOR_WIDTH, LIST_FLOOR_HEIGHT);
    shrink(m_preview, PREVIEW_FLOOR_WIDTH, PREVIEW_FLOOR_HEIGHT);
    InvalidateBestSize();
    Layout();
    const wxSize least = GetBestSize();
    return least.x <= room.x && least.y <= room.y;
}

void CDlgEditKaliber::LayoutControls()
{
    if (!m_list)
        return;
    // In report view the list covers the preview's place too.
    wxWindow* right = m_preview ? m_preview : nullptr;
    const bool report = (m_logic->Mode() & GROOVE_MODE_REPORT) != 0;
    if (right) {
        if (wxSizer* sizer = m_list->GetContainingSizer())
            sizer->GetItem(m_list)->SetProportion(report ? 3 : 1);
    }
    Layout();
    WrapReason();
    m_list->Layout();
    m_list->RefreshItems();
    if (m_preview && m_preview->IsShown())
        m_preview->SetDirty();
}

void CGrooveDialogControls::SetText(int id, const CString& text)
{
    CWxDialogControls::SetText(id, text);
    if (id == IDC_GROOVE_REASON && onReason)
        onReason();
}

void CDlgEditKaliber::WrapReason()
{
    auto* line = dynamic_cast<wxStaticText*>(FindWindow(IDC_GROOVE_REASON));
    if (!line)
        return;
    wxString text = line->GetLabel();
    text.Replace("\n", " ");
    line->SetLabel(text);
    const int width = line->GetSize().x;
    if (width > REASON_MIN_WIDTH)
        line->Wrap(width);
    const int lines = std::max(REASON_MIN_LINES, int(line->GetLabel().Freq('\n')) + 1);
    const int height = lines * line->GetCharHeight();
    if (line->GetMinSize().y != height) {
        line->SetMinSize(wxSize(REASON_MIN_WIDTH, height));
        Layout();
    }
}

void CDlgEditKaliber::TakeTypedValues()
{
    // The kill-focus notification of an edit arrives after the click that
    // moved the focus: a typed value is taken first, for the cell it was
    // typed for.
    for (const SGrooveEdit& e : GrooveEdits())
        TakeTypedValue(e.edit);
}

void CDlgEditKaliber::TakeTypedValue(int id)
{
    // Only a changed text is taken, once.
    auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id));
    if (!edit || !edit->IsModified())
        return;
    m_logic->OnEditKillFocus(id);
    edit->DiscardEdits();
}

void CDlgEditKaliber::BindEvents()
{
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        if (!m_bLayoutPending) {
            m_bLayoutPending = true;
            CallAfter([this] {
                m_bLayoutPending = false;
                LayoutControls();
            });
        }
    });
    Bind(wxEVT_TOOL, [this](wxCommandEvent& e) {
        TakeTypedValues();
        const int id = e.GetId();
        if (id >= CMD_VIEW_LARGE && id <= CMD_VIEW_REPORT)
            m_logic->OnViewCommand(id);
        else if (id >= ID_SHAPE_CODE && id <= ID_TAPER)
            m_logic->OnParameterCommand(id);
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        if (e.GetId() != wxID_CANCEL)
            TakeTypedValues();
        switch (e.GetId()) {
        case wxID_OK:
            // A typed value that was refused keeps the editor open once,
            // saying so, instead of closing without it.
            if (m_logic->HasOpenRefusal()) {
                m_logic->ReportRefusedOK();
                break;
            }
            EndDialogModalOrNot(*this, m_logic->OK());
            break;
        case wxID_CANCEL: EndDialogModalOrNot(*this, IDCANCEL); break;
        case IDC_GROOVE_HELP: break; // no help system
        default: m_logic->OnButton(e.GetId()); break;
        }
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndDialogModalOrNot(*this, IDCANCEL); });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        const int id = e.GetId();
        if (id >= IDC_PREVIEW_PREVIOUS && id <= IDC_PREVIEW_DIMENSIONS && m_preview) {
            // The four options become the preview's show flags.
            CQMonitorLogic& preview = m_preview->Logic();
            preview.m_show = {m_controls.GetCheck(IDC_PREVIEW_CURRENT) ? 1 : 0,
                              m_controls.GetCheck(IDC_PREVIEW_PREVIOUS) ? 1 : 0,
                              m_controls.GetCheck(IDC_PREVIEW_GROOVE) ? 1 : 0};
            preview.m_bFitAnnotations = m_controls.GetCheck(IDC_PREVIEW_DIMENSIONS) ? 1 : 0;
        }
        m_logic->OnCheck(id);
    });
    Bind(EVT_QMONITOR_REQUEST, [this](CSectionControlEvent&) {
        if (!m_preview)
            return;
        CQMonitorLogic& preview = m_preview->Logic();
        preview.ClearTemplates();
        // The passes' sections and grooves are at rolling temperature.
        preview.m_caption = PreviewSizeCaption(
            m_logic->Working().GetSectionFlags(m_logic->Pass(), m_logic->Position()), true);
        GroovePreviewTemplates templates = m_logic->BuildPreview();
        for (size_t i = 0; i < templates.size(); ++i)
            if (templates[i])
                preview.SetTemplate(int(i), std::move(templates[i]));
    });
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) { m_logic->OnRadio(e.GetId()); });
    const auto spin = [this](wxSpinEvent& e, int delta) {
        m_logic->OnSpin(e.GetId(), delta);
        e.Veto(); // the up-down keeps its own position
    };
    Bind(wxEVT_SPIN_UP, [spin](wxSpinEvent& e) { spin(e, 1); });
    Bind(wxEVT_SPIN_DOWN, [spin](wxSpinEvent& e) { spin(e, -1); });
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        if (m_bSelectingTab || e.GetEventObject() != m_tabs)
            return;
        TakeTypedValues();
        const std::vector<int>& tabs = m_logic->Tabs();
        const int index = e.GetSelection();
        if (index >= 0 && size_t(index) < tabs.size())
            m_logic->SelectPage(tabs[size_t(index)]);
    });
}

void CDlgEditKaliber::ShowControl(int id, bool show)
{
    wxWindow* w = FindWindow(id);
    if (!w || w->IsShown() == show)
        return;
    w->Show(show);
    if (wxWindow* parent = w->GetParent())
        parent->Layout();
}

void CDlgEditKaliber::SetTitle(const CString& title) { wxDialog::SetTitle(ToWx(title)); }

void CDlgEditKaliber::SetTabs(const std::vector<int>& pages)
{
    if (!m_tabs)
        return;
    m_bSelectingTab = true;
    // The layout holds every page in tab order; pages without a tab go.
    for (size_t i = m_tabs->GetPageCount(); i-- > 0;) {
        const wxString name = m_tabs->GetPage(i)->GetName();
        long page = 0;
        name.Mid(4).ToLong(&page);
        if (std::find(pages.begin(), pages.end(), int(page)) == pages.end())
            m_tabs->DeletePage(i);
    }
    for (size_t i = 0; i < m_tabs->GetPageCount() && i < pages.size(); ++i) {
        CString text;
        if (text.LoadString(UINT(pages[i])))
            m_tabs->SetPageText(i, ToWx(text));
    }
    m_bSelectingTab = false;
}

void CDlgEditKaliber::SelectTab(int page)
{
    const std::vector<int>& tabs = m_logic->Tabs();
    auto it = std::find(tabs.begin(), tabs.end(), page);
    if (!m_tabs || it == tabs.end())
        return;
    m_bSelectingTab = true;
    m_tabs->ChangeSelection(size_t(it - tabs.begin()));
    m_bSelectingTab = false;
}

void CDlgEditKaliber::PreviewChanged()
{
    if (m_preview)
        m_preview->SetDirty();
}

void CDlgEditKaliber::ListChanged(bool layout)
{
    if (!m_list)
        return;
    if (layout)
        LayoutControls();
    else
        m_list->RefreshItems();
}

void CDlgEditKaliber::CheckTool(int command)
{
    if (m_toolBar)
        m_toolBar->ToggleTool(command, true);
}

void CDlgEditKaliber::OnMenu(int item, const wxPoint& screen)
{
    const EShapeMenuAccess access = m_logic->ShapeMenuAccess(item);
    if (access == EShapeMenuAccess::Refused)
        return;
    const int command = m_chooser ? m_chooser(item, access, screen) : TrackShapeMenu(item, access, screen);
    if (command)
        m_logic->OnMenuCommand(item, command);
}

int CDlgEditKaliber::TrackShapeMenu(int item, EShapeMenuAccess access, const wxPoint& screen)
{
    const int flags = m_logic->List().Item(item).data;
    CQuertypeMenu menu;
    if (!menu.GetMenu()) {
        wxBell();
        return 0;
    }
    menu.SetSectionFlags(flags);
    // The list's restriction: the same shape, lens and oval for each other,
    // and lens, box and oval for the restricted kind.
    if (access == EShapeMenuAccess::Restricted)
        for (size_t k = 0; k < kShapeOrder.size(); ++k)
            menu.Enable(ID_SHAPE_FIRST + int(k), CGrooveCellList::IsShapeOffered(flags, kShapeOrder[k]));
    const int chosen = GetPopupMenuSelectionFromUser(*menu.GetMenu(), ScreenToClient(screen));
    return chosen == wxID_NONE ? 0 : chosen;
}

} // namespace brontal
