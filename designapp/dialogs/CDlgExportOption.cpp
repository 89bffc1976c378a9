/*
 * Builds the sheet's five pages and gives the logic of each the same m_options, the sheet's own
 * copy of the caller's options. Four pages work on plain controls; the file page is a property
 * grid, which its logic reads and writes by item number through CGridValues. The profile button
 * lends a copy of the options to the profile dialog and takes the result back only if a profile
 * was applied.
 */
#include "designapp/dialogs/CDlgExportOption.h"

#include "appshell/PropertyItems.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>

namespace brontal {

// The file page's grid items, found by their data.
class CDlgExportOption::CGridValues : public IOptionGrid {
public:
    explicit CGridValues(wxPropertyGrid& grid) : m_grid(grid) {}

    // Compares the number held in the client-data pointer and answers null if no item carries it.
    // The getters then answer an empty or zero value, and the setters change nothing.
    wxPGProperty* Find(int data) const
    {
        for (wxPropertyGridIterator it = m_grid.GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            if (reinterpret_cast<intptr_t>((*it)->GetClientData()) == data)
                return *it;
        return nullptr;
    }
    // For a list item this is the label of the chosen entry, not its index.
    CString GetText(int data) const override
    {
        wxPGProperty* p = Find(data);
        return p ? FromWx(p->GetValueAsString()) : CString();
    }
    void SetText(int data, const CString& text) override
    {
        // The item parses the text itself; a list item looks for the entry with that label.
        if (wxPGProperty* p = Find(data))
            p->SetValueFromString(ToWx(text));
        m_grid.RefreshGrid();
    }
    bool GetCheck(int data) const override
    {
        // The cast fails for a missing item and for one that is no check box; both read as
        // unchecked.
        auto* p = dynamic_cast<CCheckBoxProp*>(Find(data));
        return p && p->IsChecked();
    }
    void SetCheck(int data, bool on) override
    {
        if (wxPGProperty* p = Find(data))
            p->SetValue(long(on ? 1 : 0));
        m_grid.RefreshGrid();
    }
    double GetNumber(int data) const override
    {
        wxPGProperty* p = Find(data);
        return p ? p->GetValue().GetDouble() : 0.0;
    }
    void SetNumber(int data, double value) override
    {
        if (wxPGProperty* p = Find(data))
            p->SetValue(value);
        m_grid.RefreshGrid();
    }

private:
    wxPropertyGrid& m_grid;
};

CDlgExportOption::CDlgExportOption(wxWindow* parent, const CDocOptions& options)
    : CPackSheet(parent, IDS_EXPORT_OPTION_CAPTION), m_options(options)
{
    // The pages are added in the order of the PAGE_ values, so that these serve as page indices.
    CSheetPage& elements = AddPage(IDD_EXPORT_ELEMENTS, 0);
    elements.SetLogic(std::make_unique<CExportElementsLogic>(elements.Controls(), m_options));
    CSheetPage& solid = AddPage(IDD_EXPORT_SOLID, 0);
    solid.SetLogic(std::make_unique<CExportSolidLogic>(solid.Controls(), m_options));
    CSheetPage& orientation = AddPage(IDD_EXPORT_AUSRICHTUNG, 0);
    orientation.SetLogic(std::make_unique<CExportAusrichtungLogic>(orientation.Controls(), m_options));
    CSheetPage& segments = AddPage(IDD_EXPORT_SEGMENTS, 0);
    segments.SetLogic(std::make_unique<CExportSegmentsLogic>(segments.Controls(), m_options));
    CSheetPage& file = AddPage(IDD_EXPORT_DATEI, 0);
    // Must come before SetLogic, because it creates the m_gridValues dereferenced there.
    BuildGrid(file);
    file.SetLogic(std::make_unique<CExportDateiLogic>(file.Controls(), m_options, *m_gridValues));
    // Bound by id, so it does not matter that the button is created only later, in OnInitSheet.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnProfileButton(); }, IDC_PROFILE_BUTTON);
}

// Defined here because the unique_ptr needs the complete CGridValues to delete it.
CDlgExportOption::~CDlgExportOption() = default;

// Puts the grid in the placeholder's position and sizer slot, or at a fixed place on the page if
// the layout has no placeholder, then fills in three groups of items.
void CDlgExportOption::BuildGrid(CSheetPage& page)
{
    wxWindow* placeholder = page.FindWindow(IDC_FILE_GRID);
    const wxRect rect = placeholder ? placeholder->GetRect() : wxRect(10, 40, 380, 260);
    // Before the first layout the placeholder may not have its size yet.
    const wxSize size = PlaceholderSize(placeholder);
    m_pGrid = NewDescribedGridManager(placeholder ? placeholder->GetParent() : &page, rect.GetPosition(), size);
    m_pGrid->SetColumnTitle(0, "Property");
    m_pGrid->SetColumnTitle(1, "Value");
    if (placeholder) {
        if (wxSizer* sizer = placeholder->GetContainingSizer())
            sizer->Replace(placeholder, m_pGrid);
        // The placeholder stays a hidden child of its parent; only its sizer slot has gone to the
        // grid.
        placeholder->Hide();
    }
    wxPropertyGrid& grid = *m_pGrid->GetGrid();
    // The strings are addressed by offset. An item's caption is followed by its help text, so
    // check(4, ...) uses 4 as caption and 5 as help; the groups at 0, 6 and 12 use a caption only.
    auto text = [](UINT offset) { return PackText(IDS_EXPORT_GRID_FIRST + offset); };
    auto choices = [](const std::vector<CString>& options) {
        wxPGChoices c;
        for (const CString& o : options)
            c.Add(ToWx(o));
        return c;
    };
    // The starting entry is picked by its label, so the initial text has to be among the options.
    auto list = [&](UINT name, int data, const char* initial, const std::vector<CString>& options) {
        wxPGChoices c = choices(options);
        auto* p = new wxEnumProperty(text(name), wxString::Format("item%d", data), c);
        p->SetHelpString(text(name + 1));
        p->SetClientData(reinterpret_cast<void*>(intptr_t(data)));
        p->SetValueFromString(initial);
        return p;
    };
    // The number goes in through the constructor; Find depends on the item keeping it as client
    // data.
    auto check = [&](UINT name, int data) {
        return new CCheckBoxProp(text(name), false, text(name + 1), data);
    };
    auto number = [&](UINT name, int data, double lo, double hi, double step, int decimals) {
        // The lower bound is passed twice, first as the starting value and then as the minimum.
        auto* p = new CBoundedDoubleSpinProp(text(name), lo, lo, hi, text(name + 1), data);
        // Sets the same bounds again to add the step, which the constructor does not take.
        p->SetRange(lo, hi, step);
        p->SetDecimals(decimals);
        return p;
    };

    auto* numbers = grid.Append(new wxPropertyCategory(text(0), "group14000"));
    grid.AppendIn(numbers, list(2, GRID_DECIMALS, "Default", DecimalsOptions()));
    grid.AppendIn(numbers, check(4, GRID_FORCE_POINT));
    auto* iges = grid.Append(new wxPropertyCategory(text(6), "group14006"));
    grid.AppendIn(iges, check(8, GRID_IGES_NURBS));
    grid.AppendIn(iges, check(10, GRID_IGES_MODEL_SPACE));
    auto* stl = grid.Append(new wxPropertyCategory(text(12), "group14012"));
    grid.AppendIn(stl, list(14, GRID_STL_FORM, "Select", StlFormOptions()));
    grid.AppendIn(stl, number(16, GRID_MESH_TOLERANCE, MESH_TOLERANCE_MIN, MESH_TOLERANCE_MAX, MESH_TOLERANCE_STEP,
                              MESH_TOLERANCE_DECIMALS));
    grid.AppendIn(stl, number(18, GRID_MESH_MAX_LENGTH, MESH_LENGTH_MIN, MESH_LENGTH_MAX, MESH_LENGTH_STEP,
                              MESH_LENGTH_DECIMALS));
    // Wraps the inner grid, not the manager around it, as the items live there.
    m_gridValues = std::make_unique<CGridValues>(grid);
}

void CDlgExportOption::OnInitSheet()
{
    CreateRowButton(IDC_PROFILE_BUTTON, IDS_PROFILE_BUTTON);
    const wxSize b = ButtonSize();
    // The row is worked out from the present client width and also answers the sheet width it
    // needs; the sheet is widened to that before the buttons are placed.
    const SButtonRow row = MarginButtonRow(GetClientSize().x, b.x, b.y);
    WidenTo(row.sheetWidth);
    PlaceRow(row);
}

// Deactivate runs before m_options is copied into the dialog, and Activate after the new options
// are in place, so the page never works on the options while they are exchanged.
void CDlgExportOption::OnProfileButton()
{
    CSheetPage* page = GetActivePage();
    if (page)
        page->Deactivate();
    CDlgProfil dialog(this, PROFILE_KIND_EXPORT_OPTIONS, m_profileDatabasePath);
    dialog.WorkingExportOptions() = m_options;
    const int result = m_runProfileDialog(dialog);
    // Both are needed: a non-zero result and an applied profile. Otherwise m_options stays as it
    // was.
    if (result != 0 && dialog.IsApplied()) {
        m_options = dialog.WorkingExportOptions();
        if (page)
            page->Activate();
    }
}

} // namespace brontal
