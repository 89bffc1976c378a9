/*
 * Shows stored settings records as a grid of groups and items, and lets the user add, delete or
 * apply one. The logic object works on the records, while the window translates the grid's
 * selection into a group number and an index within the group. Grid and logic must therefore keep
 * the same order: a delete takes the row out after the logic has agreed, and an add refills the
 * grid. A second dialog asks for the name and description of a new record.
 */
#include "designapp/dialogs/CDlgProfil.h"

#include "designapp/dialogs/SheetWindows.h"

#include "appshell/DialogEnd.h"

#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace brontal {

namespace {

// The number is stored in the client-data pointer itself, not in memory it points to: FillGrid
// casts 7 to a pointer, and this turns it back into 7. Nothing has to be freed.
long ProfileDataOf(const wxPGProperty* p)
{
    return long(reinterpret_cast<intptr_t>(p->GetClientData()));
}

// Puts a carriage return before each line feed that lacks one: "a\nb" becomes "a\r\nb", and
// "a\r\nb" stays as it is. The empty test guards back() when the text starts with a line feed.
CString WindowsLines(const CString& text)
{
    std::string out;
    for (char ch : text.std()) {
        if (ch == '\n' && (out.empty() || out.back() != '\r'))
            out += '\r';
        out += ch;
    }
    return CString(out);
}

// Drops every carriage return, so one without a line feed vanishes and leaves no line break.
CString PlainLines(const CString& text)
{
    std::string out;
    for (char ch : text.std())
        if (ch != '\r')
            out += ch;
    return CString(out);
}

} // namespace

// A plain function, so that it can serve as the default value of a ProfileDialogRunner.
int RunProfileDialogModal(CDlgProfil& dialog)
{
    return dialog.DoModal();
}

// ---------------------------------------------------------------- name dialog

CDlgProfilName::CDlgProfilName(wxWindow* parent, const CString& name, const CString& description)
    : CPackDialog(parent, IDD_PROFIL_NAME), m_strName(name), m_strDescription(description)
{
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialogModalOrNot(*this, 0); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndDialogModalOrNot(*this, 0); });
}

bool CDlgProfilName::OnInitDialog()
{
    if (auto* name = GetItem<wxTextCtrl>(IDC_PROFIL_NAME)) {
        name->SetMaxLength(PROFILE_NAME_LIMIT);
        // ChangeValue sends no text event, unlike SetValue.
        name->ChangeValue(ToWx(m_strName));
    }
    // A multi-line text takes no length limit here: the description is cut
    // to its room when it is read.
    if (auto* description = GetItem<wxTextCtrl>(IDC_PROFIL_DESCRIPTION)) {
        // The text control breaks lines at line feeds alone; PressOK puts the carriage returns
        // back.
        description->ChangeValue(ToWx(PlainLines(m_strDescription)));
    }
    return true;
}

void CDlgProfilName::PressOK()
{
    CString name;
    if (auto* edit = GetItem<wxTextCtrl>(IDC_PROFIL_NAME))
        name = FromWx(edit->GetValue());
    const int result = ProfileNameResult(name);
    // An empty name gives 0: the old name is kept, yet the dialog still ends.
    if (result)
        m_strName = name;
    if (auto* edit = GetItem<wxTextCtrl>(IDC_PROFIL_DESCRIPTION))
        m_strDescription = WindowsLines(FromWx(edit->GetValue().Left(PROFILE_DESCRIPTION_LIMIT)));
    EndDialogModalOrNot(*this, result);
}

// ---------------------------------------------------------------- database dialog

CDlgProfil::CDlgProfil(wxWindow* parent, int kind, const CString& databasePath)
    : CPackDialog(parent, IDD_PROFIL), m_logic(kind, databasePath)
{
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); }, IDC_PROFIL_DELETE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddCurrent(); }, IDC_PROFIL_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ApplySelected(); }, IDC_PROFIL_APPLY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseDialog(); }, IDC_PROFIL_CLOSE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseDialog(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseDialog(); });
    SetEscapeId(IDC_PROFIL_CLOSE);
}

CDlgProfil::~CDlgProfil() = default;

bool CDlgProfil::OnInitDialog()
{
    wxWindow* placeholder = GetDlgItem(IDC_PROFIL_GRID);
    // The grid is created once; a further call only reopens the database and refills it.
    if (!m_pGrid) {
        const wxRect rect = placeholder ? placeholder->GetRect() : wxRect(10, 10, 400, 300);
        // Before the first layout the placeholder may not have its size yet.
        const wxSize size = PlaceholderSize(placeholder);
        wxWindow* parent = placeholder ? placeholder->GetParent() : this;
        m_pGrid = NewDescribedGridManager(parent, rect.GetPosition(), size);
        m_pGrid->SetColumnTitle(0, "Property");
        m_pGrid->SetColumnTitle(1, "Value");
        if (placeholder) {
            // The grid takes the placeholder's place in the layout.
            if (wxSizer* sizer = placeholder->GetContainingSizer())
                sizer->Replace(placeholder, m_pGrid);
            placeholder->Hide();
        }
        m_pGrid->GetGrid()->Bind(wxEVT_PG_SELECTED, [this](wxPropertyGridEvent&) { UpdateButtons(); });
    }
    m_logic.Open();
    FillGrid();
    UpdateButtons();
    return true;
}

void CDlgProfil::FillGrid()
{
    wxPropertyGrid* grid = m_pGrid->GetGrid();
    grid->Clear();
    for (const SProfileGridGroup& group : m_logic.GridGroups()) {
        // The prefixes keep group 3 and item 3 from sharing a property name, by which the grid
        // identifies its entries.
        auto* category = new wxPropertyCategory(ToWx(group.caption), wxString::Format("group%d", group.data));
        category->SetClientData(reinterpret_cast<void*>(intptr_t(group.data)));
        grid->Append(category);
        for (const SProfileGridItem& item : group.items) {
            auto* p = new wxStringProperty(ToWx(item.name), wxString::Format("item%d", item.data),
                                           ToWx(PlainLines(item.description)));
            p->SetHelpString(ToWx(PlainLines(item.description)));
            p->SetClientData(reinterpret_cast<void*>(intptr_t(item.data)));
            grid->AppendIn(category, p);
            grid->SetPropertyReadOnly(p, true);
        }
        if (group.expanded)
            grid->Expand(category);
        else
            grid->Collapse(category);
    }
}

// Describes the selection in the logic's terms. The second item of group 2 gives groupData 2 and
// indexInGroup 1; a category gives isGroup and its own number. With nothing selected the default
// value is returned, and an item outside a category sets only hasSelection.
SProfileGridSelection CDlgProfil::Selection() const
{
    SProfileGridSelection s;
    wxPGProperty* p = m_pGrid ? m_pGrid->GetGrid()->GetSelection() : nullptr;
    if (!p)
        return s;
    s.hasSelection = true;
    if (p->IsCategory()) {
        s.isGroup = true;
        s.groupData = int(ProfileDataOf(p));
        return s;
    }
    wxPGProperty* parent = p->GetParent();
    if (!parent || !parent->IsCategory())
        return s;
    s.groupData = int(ProfileDataOf(parent));
    s.indexInGroup = int(p->GetIndexInParent());
    return s;
}

void CDlgProfil::UpdateButtons()
{
    if (wxWindow* add = GetDlgItem(IDC_PROFIL_ADD))
        add->Enable(m_logic.CanAdd());
    if (wxWindow* del = GetDlgItem(IDC_PROFIL_DELETE))
        del->Enable(m_logic.CanDelete());
}

void CDlgProfil::DeleteSelected()
{
    wxPGProperty* p = m_pGrid->GetGrid()->GetSelection();
    // The logic goes first, while the index read from the grid still matches its records. If it
    // refuses, the row stays.
    if (!m_logic.DeleteSelected(Selection()))
        return;
    m_pGrid->GetGrid()->DeleteProperty(p);
    UpdateButtons();
}

void CDlgProfil::AddCurrent()
{
    const bool added = m_logic.AddCurrent([this](CString& name, CString& description) {
        CDlgProfilName dialog(this, name, description);
        const int result = m_runNameDialog(dialog);
        // The texts are copied back after a cancel too; the returned flag alone says whether they
        // were confirmed.
        name = dialog.m_strName;
        description = dialog.m_strDescription;
        return result != 0;
    });
    // Refilling clears the grid, so property pointers taken earlier are invalid afterwards.
    if (added)
        FillGrid();
    UpdateButtons();
}

void CDlgProfil::ApplySelected()
{
    // If the logic refuses the selection, the dialog stays open.
    if (m_logic.ApplySelected(Selection()))
        EndDialogModalOrNot(*this, IDOK);
}

void CDlgProfil::CloseDialog()
{
    // Gives non-zero after an add even when nothing was applied, so callers also check IsApplied.
    EndDialogModalOrNot(*this, m_logic.CloseResult());
}

} // namespace brontal
