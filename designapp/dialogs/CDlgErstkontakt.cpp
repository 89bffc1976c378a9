/*
 * Shows one property-grid group per plan row and lets CFirstContactLogic work on it through the
 * adapter CGridRows. Grid and logic meet only in the number from ContactData(row, item): BuildGrid
 * stores it in the items, and the adapter searches the grid for it. OnInitDialog has to run before
 * any button handler or IsModified, because it creates the grid, the adapter and the logic, which
 * these use without a test. Edits go straight into the plan, so ending with Cancel takes nothing
 * back.
 */
#include "designapp/dialogs/CDlgErstkontakt.h"

#include "designapp/dialogs/SheetWindows.h"

#include "appshell/DialogEnd.h"
#include "appshell/PropertyItems.h"

#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzprodukt.h"

#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>

namespace brontal {

namespace {

// The number is held in the client-data pointer itself, not in memory behind it, so there is
// nothing to allocate or free. An item without client data answers 0.
int DataOf(const wxPGProperty* p)
{
    return int(reinterpret_cast<intptr_t>(p->GetClientData()));
}

// The grid wants a unique name per item; the data is one.
void SetData(wxPGProperty* p, int data)
{
    p->SetClientData(reinterpret_cast<void*>(intptr_t(data)));
    // Data 42 gives the name "item42". Two items with the same data would clash here as well as in
    // Find.
    p->SetName(wxString::Format("item%d", data));
}

// A missing item and an item without a value both count as 0.0, so Read can go through a row whose
// items are incomplete.
double DoubleOf(const wxPGProperty* p)
{
    const wxVariant value = p ? p->GetValue() : wxVariant();
    return value.IsNull() ? 0.0 : value.GetDouble();
}

} // namespace

// The grid's items of the rows, found by their data.
class CDlgErstkontakt::CGridRows : public IContactGrid {
public:
    explicit CGridRows(wxPropertyGrid& grid) : m_grid(grid) {}

    // Walks the grid from the start on each call and answers the first match, or null. Read relies
    // on the walk also reaching the two children of the results pair, not just the items directly
    // below a group.
    wxPGProperty* Find(int data) const
    {
        for (wxPropertyGridIterator it = m_grid.GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            if (DataOf(*it) == data)
                return *it;
        return nullptr;
    }

    // Numbers whose item is missing become 0.0; a missing check box or file item leaves the
    // default of SContactRowValues.
    SContactRowValues Read(int row) const override
    {
        SContactRowValues v;
        // Angle and shift are read from the children of the pair, which carry their own numbers,
        // although Write sets them through the parent.
        v.resultAngle = DoubleOf(Find(ContactData(row, CONTACT_ITEM_RESULT_ANGLE)));
        v.resultShift = DoubleOf(Find(ContactData(row, CONTACT_ITEM_RESULT_SHIFT)));
        if (auto* box = dynamic_cast<CCheckBoxProp*>(Find(ContactData(row, CONTACT_ITEM_STL))))
            v.stlStock = box->IsChecked();
        if (wxPGProperty* file = Find(ContactData(row, CONTACT_ITEM_FILE))) {
            const wxString text = file->GetValueAsString();
            // The "no file" text stands for an empty name.
            v.file = text == PackText(IDS_CONTACT_NO_FILE) ? CString() : FromWx(text);
        }
        v.heightOffset = DoubleOf(Find(ContactData(row, CONTACT_ITEM_HEIGHT)));
        v.baseAngle = DoubleOf(Find(ContactData(row, CONTACT_ITEM_BASE_ANGLE)));
        return v;
    }

    // The counterpart of Read. Items that are not found are skipped, so the grid must be built
    // before anything is written.
    void Write(int row, const SContactRowValues& v) override
    {
        if (wxPGProperty* pair = Find(ContactData(row, CONTACT_ITEM_RESULTS))) {
            // The pair takes both values as one text: angle 12.5 and shift 3 become "12.5, 3".
            // With 17 significant digits a double survives the way through text unchanged.
            // RefreshChildren then passes the parts on to the children, where Read looks for them.
            pair->SetValue(wxVariant(wxString::Format("%.17g, %.17g", v.resultAngle, v.resultShift)));
            pair->RefreshChildren();
        }
        if (wxPGProperty* box = Find(ContactData(row, CONTACT_ITEM_STL)))
            box->SetValue(wxVariant(long(v.stlStock ? 1 : 0)));
        // An empty name is shown as the "no file" text, which Read turns back into an empty name;
        // both sides must use the same string.
        if (wxPGProperty* file = Find(ContactData(row, CONTACT_ITEM_FILE)))
            file->SetValue(wxVariant(v.file.IsEmpty() ? PackText(IDS_CONTACT_NO_FILE) : ToWx(v.file)));
        if (wxPGProperty* height = Find(ContactData(row, CONTACT_ITEM_HEIGHT)))
            height->SetValue(wxVariant(v.heightOffset));
        if (wxPGProperty* angle = Find(ContactData(row, CONTACT_ITEM_BASE_ANGLE)))
            angle->SetValue(wxVariant(v.baseAngle));
        m_grid.RefreshGrid();
    }

    // The answer can belong to a group heading or to a child of the pair, since these carry
    // numbers too; -1 means that nothing is selected.
    int SelectedData() const override
    {
        const wxPGProperty* selected = m_grid.GetSelection();
        return selected ? DataOf(selected) : -1;
    }

private:
    wxPropertyGrid& m_grid;
};

CDlgErstkontakt::CDlgErstkontakt(wxWindow* parent, CKaliberplan& plan)
    : CPackDialog(parent, IDD_FIRST_CONTACT), m_plan(plan)
{
    // m_logic is still null while the constructor runs; the handlers reach it only when a button
    // is pressed.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TakeValues(); }, IDC_CONTACT_TAKE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Compute(); }, IDC_CONTACT_COMPUTE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetSelectedRow(); }, IDC_CONTACT_RESET);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWithResult(); }, IDC_CONTACT_END);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialogModalOrNot(*this, IDOK); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialogModalOrNot(*this, IDCANCEL); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndDialogModalOrNot(*this, IDCANCEL); });
}

// Defined here because CGridRows is complete only in this file, and the unique_ptr needs the full
// type to delete it.
CDlgErstkontakt::~CDlgErstkontakt() = default;

// Ends with 1 or 0 for changed or unchanged, whereas the OK and Cancel handlers end with their
// button ids.
void CDlgErstkontakt::EndWithResult()
{
    EndDialogModalOrNot(*this, IsModified() ? 1 : 0);
}

bool CDlgErstkontakt::OnInitDialog()
{
    // A second call keeps the existing grid and logic and only rebuilds and refills the items.
    if (!m_pGrid) {
        wxWindow* placeholder = GetDlgItem(IDC_CONTACT_GRID);
        const wxRect rect = placeholder ? placeholder->GetRect() : wxRect(10, 10, 420, 360);
        const wxSize size = PlaceholderSize(placeholder);
        wxWindow* parent = placeholder ? placeholder->GetParent() : this;
        wxSizer* sizer = placeholder ? placeholder->GetContainingSizer() : nullptr;
        // Gives up the id first, so that a search for IDC_CONTACT_GRID finds the new grid and not
        // the placeholder.
        if (placeholder)
            placeholder->SetId(wxID_ANY);
        m_pGrid = new wxPropertyGrid(parent, IDC_CONTACT_GRID, rect.GetPosition(), size,
                                     wxPG_SPLITTER_AUTO_CENTER | wxTAB_TRAVERSAL | wxBORDER_SIMPLE);
        if (placeholder) {
            // The sizer must let go of the placeholder before it is destroyed; the grid takes over
            // its slot.
            if (sizer)
                sizer->Replace(placeholder, m_pGrid);
            placeholder->Destroy();
        }
        // The adapter refers to the grid and the logic to the adapter, hence this order.
        m_rows = std::make_unique<CGridRows>(*m_pGrid);
        m_logic = std::make_unique<CFirstContactLogic>(*m_rows, m_plan);
    }
    // BuildGrid needs the logic for its row count, and WriteAll needs the finished items.
    BuildGrid();
    m_logic->WriteAll();
    return true;
}

void CDlgErstkontakt::BuildGrid()
{
    // Without this a repeated call would append every group a second time.
    m_pGrid->Clear();
    // Plan rows count from 1.
    for (int row = 1; row <= m_logic->RowCount(); ++row) {
        const wxString caption = ToWx(m_plan.GetRow(row).GetCaption());
        auto* group = new wxPropertyCategory(caption, wxString::Format("row%d", row));
        SetData(group, ContactData(row, CONTACT_ITEM_GROUP));
        m_pGrid->Append(group);
        auto* pair = new CBoundedNumberPairProp(PackText(IDS_CONTACT_RESULTS), 0, int(CONTACT_RESULT_ANGLE_MAX), 0,
                                                int(CONTACT_RESULT_SHIFT_MAX), PackText(IDS_CONTACT_ANGLE),
                                                PackText(IDS_CONTACT_SHIFT), ContactData(row, CONTACT_ITEM_RESULTS));
        SetData(pair, ContactData(row, CONTACT_ITEM_RESULTS));
        m_pGrid->AppendIn(group, pair);
        // Child 0 is the angle and child 1 the shift, the order in which the constructor gets
        // their captions and Write formats their values.
        SetData(pair->GetSub(0), ContactData(row, CONTACT_ITEM_RESULT_ANGLE));
        // A help text has the string id directly after that of its caption, hence the + 1 here and
        // below.
        pair->GetSub(0)->SetHelpString(PackText(IDS_CONTACT_ANGLE + 1));
        SetData(pair->GetSub(1), ContactData(row, CONTACT_ITEM_RESULT_SHIFT));
        pair->GetSub(1)->SetHelpString(PackText(IDS_CONTACT_SHIFT + 1));
        auto* box = new CCheckBoxProp(PackText(IDS_CONTACT_STL) + " " + caption, false, PackText(IDS_CONTACT_STL + 1));
        SetData(box, ContactData(row, CONTACT_ITEM_STL));
        m_pGrid->AppendIn(group, box);
        auto* file = new wxFileProperty(PackText(IDS_CONTACT_FILE), wxPG_LABEL);
        file->SetAttribute(wxPG_FILE_WILDCARD, PackText(IDS_CONTACT_FILTER));
        file->SetAttribute(wxPG_FILE_DIALOG_STYLE, long(wxFD_OPEN | wxFD_FILE_MUST_EXIST));
        file->SetHelpString(PackText(IDS_CONTACT_FILE + 1));
        SetData(file, ContactData(row, CONTACT_ITEM_FILE));
        m_pGrid->AppendIn(group, file);
        // The height offset starts at 0 and cannot go below it, while the base angle further down
        // runs to the same limit on both sides of 0.
        auto* height = new CBoundedDoubleSpinProp(PackText(IDS_CONTACT_HEIGHT), 0.0, 0.0, CONTACT_HEIGHT_MAX,
                                                  PackText(IDS_CONTACT_HEIGHT + 1));
        SetData(height, ContactData(row, CONTACT_ITEM_HEIGHT));
        m_pGrid->AppendIn(group, height);
        auto* angle = new CBoundedDoubleSpinProp(PackText(IDS_CONTACT_BASE_ANGLE), 0.0, -CONTACT_BASE_ANGLE_LIMIT,
                                                 CONTACT_BASE_ANGLE_LIMIT, PackText(IDS_CONTACT_BASE_ANGLE + 1));
        SetData(angle, ContactData(row, CONTACT_ITEM_BASE_ANGLE));
        m_pGrid->AppendIn(group, angle);
    }
}

} // namespace brontal
