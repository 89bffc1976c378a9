#include "designapp/dialogs/SheetWindows.h"

#include "appshell/DialogEnd.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <cstdint>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/ctrlsub.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

namespace brontal {

namespace {

// The smallest grid that shows its header, a few rows and its description.
constexpr int PLACEHOLDER_MIN_WIDTH = 240;
constexpr int PLACEHOLDER_MIN_HEIGHT = 180;

} // namespace

wxString PackText(UINT id)
{
    return ToWx(AfxLoadString(id));
}

wxSize PlaceholderSize(wxWindow* placeholder)
{
    wxSize size(PLACEHOLDER_MIN_WIDTH, PLACEHOLDER_MIN_HEIGHT);
    if (placeholder) {
        size.IncTo(placeholder->GetSize());
        size.IncTo(placeholder->GetMinSize());
    }
    return size;
}

wxPropertyGridManager* NewDescribedGridManager(wxWindow* parent, const wxPoint& position, const wxSize& size)
{
    auto* grid = new wxPropertyGridManager(parent, wxID_ANY, position, size, wxTAB_TRAVERSAL | wxBORDER_SIMPLE);
    // The first size event gives the manager its width ...
    wxSizeEvent sized(grid->GetSize(), grid->GetId());
    sized.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(sized);
    // ... which the description area then takes.
    grid->SetWindowStyleFlag(grid->GetWindowStyleFlag() | wxPG_DESCRIPTION);
    grid->AddPage();
    grid->ShowHeader();
    grid->SetDescBoxHeight(GRID_DESCRIPTION_HEIGHT);
    return grid;
}

// ---------------------------------------------------------------- controls

void CWxDialogControls::SetCheck(int id, bool on)
{
    wxWindow* w = Find(id);
    if (auto* box = dynamic_cast<wxCheckBox*>(w))
        box->SetValue(on);
    else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
        // A radio button goes off when another of its group goes on.
        if (on)
            radio->SetValue(true);
    }
}

void CWxDialogControls::SetCaption(const CString& text)
{
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&Root())))
        top->SetTitle(ToWx(text));
}

void CWxDialogControls::SetSelection(int id, int row)
{
    wxItemContainer* list = List(id);
    if (!list)
        return;
    if (row < 0 || unsigned(row) >= list->GetCount())
        list->SetSelection(wxNOT_FOUND);
    else
        list->SetSelection(row);
}

bool CWxDialogControls::IsEnabled(int id) const
{
    wxWindow* w = Find(id);
    return w && w->IsThisEnabled();
}

IEditControl* CWxDialogControls::Edit(int id)
{
    if (!dynamic_cast<wxTextCtrl*>(Find(id)))
        return nullptr;
    return &AttachedFloatEdit(id);
}

// ---------------------------------------------------------------- page

CSheetPage::CSheetPage(wxWindow* book, UINT templateId) : m_nTemplateId(templateId), m_controls(*this)
{
    m_bLoaded = wxXmlResource::Get()->LoadPanel(this, book, wxString::Format("IDD_%u", templateId));
    if (!m_bLoaded)
        Create(book);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCommand(e, EControlEvent::Clicked); });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnCommand(e, EControlEvent::Clicked); });
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) { OnCommand(e, EControlEvent::Clicked); });
    Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { OnCommand(e, EControlEvent::SelChange); });
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) { OnCommand(e, EControlEvent::SelChange); });
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { OnCommand(e, EControlEvent::SelChange); });
    Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& e) { OnCommand(e, EControlEvent::DblClk); });
    BindKillFocus(*this);
}

CSheetPage::~CSheetPage() = default;

wxString CSheetPage::TabCaption() const
{
    wxWindow* caption = FindWindow("tabcaption");
    return caption ? caption->GetLabel() : wxString::Format("%u", m_nTemplateId);
}

void CSheetPage::BindKillFocus(wxWindow& parent)
{
    for (wxWindow* child : parent.GetChildren()) {
        if (dynamic_cast<wxTextCtrl*>(child)) {
            const int id = child->GetId();
            child->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent& e) {
                e.Skip();
                // Focus leaves the controls while the sheet is taken down,
                // after the records that the logic works on are gone.
                if (m_logic && m_bInitialised && !IsBeingDeleted())
                    m_logic->Command(id, EControlEvent::KillFocus);
            });
        }
        BindKillFocus(*child);
    }
}

void CSheetPage::OnCommand(wxCommandEvent& event, EControlEvent kind)
{
    if (m_logic && m_bInitialised && !IsBeingDeleted())
        m_logic->Command(event.GetId(), kind);
    else
        event.Skip();
}

void CSheetPage::Activate()
{
    if (!m_logic)
        return;
    if (!m_bInitialised) {
        m_bInitialised = true;
        m_logic->Init();
    }
    m_logic->SetActive();
}

bool CSheetPage::Deactivate()
{
    return !m_logic || !m_bInitialised || m_logic->KillActive();
}

// ---------------------------------------------------------------- sheet

CPackSheet::CPackSheet(wxWindow* parent, UINT captionId)
    : wxDialog(parent, wxID_ANY, PackText(captionId), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    m_book = new wxNotebook(this, wxID_ANY);
    auto* button = new wxButton(this, wxID_OK);
    button->SetDefault();
    new wxButton(this, wxID_CANCEL);
    // No page reports a change to the sheet, so Apply stays disabled.
    (new wxButton(this, wxID_APPLY))->Disable();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

CPackSheet::~CPackSheet() = default;

CSheetPage& CPackSheet::AddPage(UINT templateId, UINT captionId)
{
    auto* page = new CSheetPage(m_book, templateId);
    m_book->AddPage(page, captionId ? PackText(captionId) : page->TabCaption(), false);
    m_pages.push_back(page);
    return *page;
}

wxSize CPackSheet::ButtonSize() const
{
    wxWindow* cancel = FindWindow(wxID_CANCEL);
    wxSize size = cancel ? cancel->GetBestSize() : wxSize(85, 30);
    size.x = std::max(size.x, 85);
    return size;
}

void CPackSheet::PlaceAt(wxWindow* window, int x)
{
    if (window)
        window->SetSize(x, m_nRowTop, ButtonSize().x, ButtonSize().y);
}

wxWindow* CPackSheet::CreateRowButton(int id, UINT textId)
{
    auto* button = new wxButton(this, id, PackText(textId), wxDefaultPosition, ButtonSize());
    if (wxWindow* cancel = FindWindow(wxID_CANCEL))
        button->SetFont(cancel->GetFont());
    return button;
}

void CPackSheet::PlaceRow(const SButtonRow& row)
{
    const int ids[BUTTON_SLOT_COUNT] = {IDC_PROFILE_BUTTON, wxID_HELP, wxID_APPLY, wxID_OK, wxID_CANCEL};
    for (int k = 0; k < BUTTON_SLOT_COUNT; ++k)
        PlaceAt(FindWindow(ids[k]), row.x[size_t(k)]);
}

void CPackSheet::WidenTo(int width)
{
    const wxSize client = GetClientSize();
    if (client.x < width) {
        SetClientSize(width, client.y);
        Layout();
    }
}

void CPackSheet::OnInitSheet()
{
    const wxSize b = ButtonSize();
    const int m = int(BUTTON_ROW_MARGIN * b.y);
    const int g = int(BUTTON_ROW_GAP * b.y);
    WidenTo(3 * b.x + 2 * g + 2 * m);
    const int right = GetClientSize().x - m;
    PlaceAt(FindWindow(wxID_APPLY), right - b.x);
    PlaceAt(FindWindow(wxID_CANCEL), right - 2 * b.x - g);
    PlaceAt(FindWindow(wxID_OK), right - 3 * b.x - 2 * g);
}

void CPackSheet::Prepare()
{
    if (m_bPrepared)
        return;
    m_bPrepared = true;
    const wxSize b = ButtonSize();
    const int m = int(BUTTON_ROW_MARGIN * b.y);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, m);
    sizer->AddSpacer(b.y + 2 * m);
    SetSizerAndFit(sizer);
    m_nRowTop = m_book->GetRect().GetBottom() + 1 + m;
    OnInitSheet();
    m_book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CPackSheet::OnPageChanging, this);
    m_book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CPackSheet::OnPageChanged, this);
    if (!m_pages.empty()) {
        m_book->ChangeSelection(0);
        m_nActive = 0;
        m_pages[0]->Activate();
    }
    CentreOnParent();
}

int CPackSheet::DoModal()
{
    Prepare();
    return ShowModal();
}

int CPackSheet::GetActiveIndex() const
{
    return m_nActive;
}

CSheetPage* CPackSheet::GetActivePage()
{
    return m_nActive < 0 ? nullptr : m_pages[size_t(m_nActive)];
}

bool CPackSheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    if (index == m_nActive)
        return true;
    CSheetPage* current = GetActivePage();
    if (current && !current->Deactivate())
        return false;
    m_book->ChangeSelection(size_t(index));
    m_nActive = index;
    m_pages[size_t(index)]->Activate();
    return true;
}

void CPackSheet::OnPageChanging(wxBookCtrlEvent& event)
{
    CSheetPage* current = GetActivePage();
    if (current && !current->Deactivate())
        event.Veto();
}

void CPackSheet::OnPageChanged(wxBookCtrlEvent& event)
{
    const int index = event.GetSelection();
    if (index < 0 || index >= GetPageCount() || index == m_nActive)
        return;
    m_nActive = index;
    m_pages[size_t(index)]->Activate();
}

void CPackSheet::PressOK()
{
    CSheetPage* current = GetActivePage();
    if (current && !current->Deactivate())
        return;
    for (CSheetPage* page : m_pages)
        if (page->IsInitialised())
            page->Logic().OK();
    OnSheetOK();
    EndDialogModalOrNot(*this, IDOK);
}

void CPackSheet::PressCancel()
{
    EndDialogModalOrNot(*this, IDCANCEL);
}

} // namespace brontal
