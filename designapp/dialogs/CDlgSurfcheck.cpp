/*
 * Shows an array of marks as groups in a property grid and writes each edit straight through to
 * the caller's array. Every group and item carries a number that combines the mark's index with
 * the item's role; change events and deletion decode it to find the mark. CSurfcheckLogic changes
 * the array and decides what is allowed, while the dialog keeps the grid in step. The grid's
 * order, data and names must follow the array, so a deletion renumbers all groups behind the
 * deleted one. OnInitDialog creates the grid, and the methods that touch it need that to have
 * happened.
 */
#include "designapp/dialogs/CDlgSurfcheck.h"

#include "designapp/dialogs/SheetWindows.h"

#include "appshell/CColorBox.h"
#include "appshell/DialogEnd.h"
#include "appshell/PropertyItems.h"

#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>

#include <vector>

namespace brontal {

namespace {

// The client data pointer holds the number itself and not an address, so it must never be
// dereferenced or freed.
int SurfcheckDataOf(const wxPGProperty* p)
{
    return int(reinterpret_cast<intptr_t>(p->GetClientData()));
}

// The counterpart of SurfcheckDataOf. Going through intptr_t keeps the conversion between int and
// pointer well defined where their sizes differ.
void SurfcheckSetData(wxPGProperty* p, int data)
{
    p->SetClientData(reinterpret_cast<void*>(intptr_t(data)));
}

} // namespace

// The logic works on the caller's array itself, so there is no copy to drop on Cancel. That is why
// PressCancel reports whether something was changed.
CDlgSurfcheck::CDlgSurfcheck(wxWindow* parent, CMarkArray& marks)
    : CPackDialog(parent, IDD_SURFCHECK), m_logic(marks)
{
    m_pMenu = std::make_unique<wxMenu>();
    // The menu is filled in the order of the kinds. Kind 3 has command 33009 + 3 = 33012 and
    // appears under menu id 33012 - 32768 = 244.
    for (int kind = 0; kind < MARK_KIND_COUNT; ++kind)
        m_pMenu->Append(MenuItemId(ID_MARK_KIND_FIRST + kind), PackText(MarkKindCaption(kind)));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The menu opens at the button's lower left corner: a button at (20, 300) that is 25 high
        // gives (20, 325).
        if (wxWindow* button = GetDlgItem(IDC_SURFCHECK_ADD))
            PopupMenu(m_pMenu.get(), button->GetPosition() + wxPoint(0, button->GetSize().y));
    }, IDC_SURFCHECK_ADD);
    // The range includes both ends, hence the - 1. MenuCommand adds the shift again, so AddMark
    // sees the command number and not the menu id.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { AddMark(MenuCommand(e.GetId())); },
         MenuItemId(ID_MARK_KIND_FIRST), MenuItemId(ID_MARK_KIND_FIRST + MARK_KIND_COUNT - 1));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteMark(); }, IDC_SURFCHECK_DELETE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialogModalOrNot(*this, IDOK); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    // Closing the window counts as Cancel, so it gives the same answer as the button.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

// Defined here because the header just declares wxMenu, and the unique_ptr needs the complete type
// to delete the menu.
CDlgSurfcheck::~CDlgSurfcheck() = default;

bool CDlgSurfcheck::OnInitDialog()
{
    // The grid is created once. When the dialog is initialised again, the existing grid is cleared
    // and filled anew.
    if (!m_pGrid) {
        wxWindow* placeholder = GetDlgItem(IDC_SURFCHECK_GRID);
        const wxRect rect = placeholder ? placeholder->GetRect() : wxRect(10, 10, 380, 300);
        // Before the first layout the placeholder may not have its size yet.
        const wxSize size = PlaceholderSize(placeholder);
        wxWindow* parent = placeholder ? placeholder->GetParent() : this;
        wxSizer* sizer = placeholder ? placeholder->GetContainingSizer() : nullptr;
        // The placeholder gives up its id first, so a search by id finds the grid and not the
        // window that is about to go.
        if (placeholder)
            placeholder->SetId(wxID_ANY);
        m_pGrid = new wxPropertyGrid(parent, IDC_SURFCHECK_GRID, rect.GetPosition(), size,
                                     wxPG_SPLITTER_AUTO_CENTER | wxTAB_TRAVERSAL | wxBORDER_SIMPLE);
        if (placeholder) {
            // The grid takes over the placeholder's slot before the placeholder is destroyed, so
            // it is laid out in the same position. This is also why it was created with the
            // placeholder's parent.
            if (sizer)
                sizer->Replace(placeholder, m_pGrid);
            placeholder->Destroy();
        }
        m_pGrid->Bind(wxEVT_PG_CHANGED, &CDlgSurfcheck::OnPropertyChanged, this);
    }
    // Old groups have to go before the marks are added again, since their names, such as "mark0",
    // would otherwise still be taken.
    m_pGrid->Clear();
    for (INT_PTR i = 0; i < m_logic.Marks().GetSize(); ++i)
        AddMarkGroup(int(i));
    UpdateDeleteButton();
    return true;
}

// The grid's names of a mark's group and items: "mark<i>", "mark<i>.colour",
// "mark<i>.from", "mark<i>.to". They follow the mark's index like the grid
// data, since the grid refuses a name that is already in use.
wxString CDlgSurfcheck::ItemName(int index, int item)
{
    // The table is indexed by the distance from MARK_ITEM_GROUP, so the four item values must be
    // consecutive and in this order. Index 2 with MARK_ITEM_FROM gives "mark2.from".
    static const char* const suffix[] = {"", ".colour", ".from", ".to"};
    // The check keeps the index inside the table; an unknown item gets an empty name.
    if (item < MARK_ITEM_GROUP || item > MARK_ITEM_TO)
        return wxString();
    return wxString::Format("mark%d%s", index, suffix[item - MARK_ITEM_GROUP]);
}

void CDlgSurfcheck::AddMarkGroup(int index)
{
    const CMarkitem& mark = m_logic.Marks()[index];
    // The group has to be in the grid before the colour and the bounds can be appended to it.
    auto* group = new wxPropertyCategory(PackText(MarkKindCaption(mark.m_nKind)), ItemName(index, MARK_ITEM_GROUP));
    // The group carries data too, because DeleteMark climbs to the group and reads the mark's
    // index from there.
    SurfcheckSetData(group, MarkGridData(index, MARK_ITEM_GROUP));
    m_pGrid->Append(group);
    auto* colour = new wxColourProperty(PackText(IDS_MARK_COLOUR), ItemName(index, MARK_ITEM_COLOUR),
                                        ToWxColour(mark.m_crColor));
    SurfcheckSetData(colour, MarkGridData(index, MARK_ITEM_COLOUR));
    m_pGrid->AppendIn(group, colour);
    // Entry 0 is the lower and entry 1 the upper bound. The loop adds b to MARK_ITEM_FROM, so
    // MARK_ITEM_TO must follow it directly.
    const double bounds[2] = {mark.m_dFrom, mark.m_dTo};
    const UINT names[2] = {IDS_HEAD_FROM, IDS_HEAD_TO};
    for (int b = 0; b < 2; ++b) {
        auto* item = new CBoundedDoubleSpinProp(PackText(names[b]), bounds[b], MARK_BOUND_MIN, MARK_BOUND_MAX,
                                                wxString(), MarkGridData(index, MARK_ITEM_FROM + b));
        // The name is set before the item joins the grid. The captions repeat in every group, so
        // they could not serve as unique names.
        item->SetName(ItemName(index, MARK_ITEM_FROM + b));
        item->SetRange(MARK_BOUND_MIN, MARK_BOUND_MAX, MARK_BOUND_STEP);
        item->SetDecimals(MARK_BOUND_DECIMALS);
        m_pGrid->AppendIn(group, item);
    }
    m_pGrid->Refresh();
}

void CDlgSurfcheck::UpdateDeleteButton()
{
    // Needed after each change in the number of marks: filling the grid, adding and deleting.
    if (wxWindow* button = GetDlgItem(IDC_SURFCHECK_DELETE))
        button->Enable(m_logic.CanDelete());
}

void CDlgSurfcheck::AddMark(int command)
{
    const int index = m_logic.AddMark(command);
    // A negative index means that no mark was added, so the grid stays as it is.
    if (index < 0)
        return;
    // The group goes to the end of the grid, which fits the array as long as the logic also adds
    // new marks at the end.
    AddMarkGroup(index);
    UpdateDeleteButton();
}

void CDlgSurfcheck::DeleteMark()
{
    wxPGProperty* p = m_pGrid->GetSelection();
    // Climbs from a selected colour or bound to its group, the item directly below the root. The
    // user can therefore delete a mark with any of its rows selected.
    while (p && p->GetParent() && !p->GetParent()->IsRoot())
        p = p->GetParent();
    if (!p)
        return;
    // The index has to be read now, as p is no longer valid after DeleteProperty. The array is
    // changed first, and when the logic refuses, the grid is left alone.
    const int index = MarkIndexOf(SurfcheckDataOf(p));
    if (!m_logic.DeleteMark(index))
        return;
    m_pGrid->DeleteProperty(p);
    // The groups behind it move up one mark: their data and their names
    // follow the array. Front to back, each takes the name that the one
    // before it has just given up (or the deleted mark's), so no name is
    // ever held twice and the next new mark finds its own name free.
    std::vector<wxPGProperty*> behind;
    // The items are collected first and changed afterwards, so nothing is renamed while the
    // iterator runs. The iteration covers groups and their children: when mark 1 of three is
    // deleted, the group of mark 2 and its three items are collected.
    for (wxPropertyGridIterator it = m_pGrid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        if (MarkIndexOf(SurfcheckDataOf(*it)) > index)
            behind.push_back(*it);
    for (wxPGProperty* item : behind) {
        // One step less lowers the mark's index by one and keeps the item's role, so "mark2.from"
        // becomes "mark1.from". Without this, later edits would reach the wrong mark.
        const int data = SurfcheckDataOf(item) - MARK_GRID_STEP;
        SurfcheckSetData(item, data);
        m_pGrid->SetPropertyName(item, ItemName(MarkIndexOf(data), MarkItemOf(data)));
    }
    m_pGrid->Refresh();
    UpdateDeleteButton();
}

// Passes a finished edit on to the logic. The item's data goes along unchanged, so the logic
// itself works out which mark, and which bound, is meant.
void CDlgSurfcheck::OnPropertyChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* p = event.GetProperty();
    if (!p)
        return;
    const int data = SurfcheckDataOf(p);
    if (MarkItemOf(data) == MARK_ITEM_COLOUR) {
        wxColour colour;
        // The grid delivers the value as a variant; this operator of wxWidgets extracts the colour
        // from it.
        colour << p->GetValue();
        m_logic.ColourChanged(data, FromWxColour(colour));
    } else {
        // The remaining editable rows are the two bounds, and both hold a double.
        m_logic.BoundChanged(data, p->GetValue().GetDouble());
    }
}

void CDlgSurfcheck::PressCancel()
{
    // The result is the modified flag and not a fixed cancel code, because edits already stand in
    // the caller's array and the caller has to learn of them.
    EndDialogModalOrNot(*this, m_logic.CancelResult());
}

} // namespace brontal
