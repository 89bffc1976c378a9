/*
 * Shows the mass items as a report list with a drawn picture per row, and the group window for one
 * item. Button presses go to the logic's Command, which calls back into this window to run the
 * editor, the group window or a file dialog. When a command reports a change, FillRows rebuilds
 * the rows and pictures from the logic and puts the selection back; otherwise only the buttons are
 * refreshed. The selection is kept both in the control and in the logic, and the list's events
 * carry it across. The image list must exist before rows are filled.
 */
#include "designapp/dialogs/CDlgMasList.h"

#include "designapp/dialogs/CDlgMasEdit.h"
#include "designapp/dialogs/SheetWindows.h"

#include "appshell/CColorBox.h"
#include "appshell/CFileDialogExt.h"
#include "appshell/DialogEnd.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

namespace brontal {

namespace {

// The state pictures are this wide, as the list's state images were.
constexpr int kStatePictureWidth = 32;
// At 8 pixels the curve and the label tag still fit: the curve runs between y 2 and 5, and the tag
// starts at y 1.
constexpr int kLeastPictureHeight = 8;

// Both the binding of the clicks and UpdateButtons go through this table, so a new list button
// must be added here to get either.
constexpr int kListButtons[] = {IDC_MASS_NEW, IDC_MASS_COPY,   IDC_MASS_DELETE, IDC_MASS_UP,     IDC_MASS_DOWN,
                                IDC_MASS_EDIT, IDC_MASS_GROUPS, IDC_MASS_EXPORT, IDC_MASS_IMPORT};
// The order is the column order: OnInitDialog uses the column number as the index.
constexpr UINT kMassColumnTitles[MASS_LIST_COLUMNS] = {IDS_MASS_COL_NAME, IDS_MASS_COL_DATE, IDS_MASS_COL_FILTERS,
                                                   IDS_MASS_COL_TOTAL, IDS_MASS_COL_START};

// A row's picture: the state (a curve, dashed and grey when hidden, with a
// label tag when labelled) and the item's colour as a swatch.
wxBitmap RowPicture(int state, COLORREF colour, int swatchWidth, int height)
{
    wxBitmap bitmap(kStatePictureWidth + swatchWidth, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const int mid = height / 2;
    // The y values grow downwards, so the curve climbs to the right. With height 13 the points are
    // (3,10), (10,6), (18,7) and (26,2).
    const wxPoint curve[] = {{3, height - 3}, {10, mid}, {18, mid + 1}, {26, 2}};
    if (state == MASS_STATE_HIDDEN) {
        dc.SetPen(wxPen(wxColour(160, 160, 160), 1, wxPENSTYLE_SHORT_DASH));
        dc.DrawLines(4, curve);
    } else {
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.DrawLines(4, curve);
        if (state == MASS_STATE_LABELLED) {
            dc.SetPen(*wxBLACK_PEN);
            dc.SetBrush(wxBrush(wxColour(255, 255, 160)));
            // The tag covers x 20 to 29, inside the 32 pixels of the state part, so it does not
            // touch the swatch.
            dc.DrawRectangle(20, height - 7, 10, 6);
        }
    }
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(ToWxColour(colour)));
    // One pixel stays free on either side of the swatch. With a swatch width of 14 it covers x 33
    // to 44 in a picture 46 wide.
    dc.DrawRectangle(kStatePictureWidth + 1, 1, swatchWidth - 2, height - 2);
    // The bitmap must be released from the drawing context before it is used elsewhere, here by
    // the image list.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

CDlgMasList::CDlgMasList(wxWindow* parent, CMasListArray& items, int stationCount)
    : CPackDialog(parent, IDD_MASS_LIST), m_logic(items, stationCount)
{
    m_pList = GetItem<wxListCtrl>(IDC_MASS_LIST_CTRL);
    for (int id : kListButtons)
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { PressButton(id); }, id);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressClose(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressClose(); });
    if (m_pList) {
        // The report view paints and takes the clicks in a child window of
        // its own (beside its header): the click on a state picture goes
        // there.
        ClickWindow()->Bind(wxEVT_LEFT_DOWN, &CDlgMasList::OnListClick, this);
        m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
            m_logic.Select(int(e.GetIndex()));
            UpdateButtons();
        });
        // The event names the row that lost the selection, so the list is asked for a row that
        // still has it; with none it answers -1, which goes to the logic.
        m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) {
            m_logic.Select(int(m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)));
            UpdateButtons();
        });
        m_pList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CDlgMasList::OnActivated, this);
        // A cancelled edit leaves the name alone. Otherwise the new text goes to the logic as
        // UTF-8, while the control keeps the label it has just taken.
        m_pList->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& e) {
            if (e.IsEditCancelled())
                return;
            m_logic.Rename(int(e.GetIndex()), CString(e.GetLabel().utf8_str()));
        });
    }
    // The editor works on its own item, and the copy is overwritten only when it reports a change.
    // Its 1 is turned into the IDOK this callback answers with.
    m_logic.m_runEdit = [this](CMasListItem& copy, UINT titleId) {
        CDlgMasEdit dialog(this, copy, titleId);
        const int result = dialog.DoModal();
        if (result == 1)
            copy = dialog.GetItem();
        return result == 1 ? IDOK : 0;
    };
    // The group window answers IDOK itself, so its result is passed on as it is; edited is written
    // only in that case.
    m_logic.m_runGroups = [this](CMasListItem& item, int stations, CMasListItem& edited) {
        CDlgComposite dialog(this, item, stations);
        const int result = dialog.DoModal();
        if (result == IDOK)
            edited = dialog.GetItem();
        return result;
    };
    // False means the user cancelled, and path is then left as it was. The import callback follows
    // the same rule.
    m_logic.m_chooseExportFile = [this](const CString& initial, CString& path) {
        CFileDialogExt dialog(false, wxFD_OVERWRITE_PROMPT, AfxLoadString(IDS_MASS_POINT_FILTER), this);
        dialog.SetTitle(ToWx(AfxLoadString(IDS_MASS_EXPORT_TITLE)));
        dialog.SetFilename(ToWx(initial));
        if (dialog.DoModal() != wxID_OK)
            return false;
        path = dialog.GetPathName();
        return true;
    };
    m_logic.m_chooseImportFile = [this](CString& path) {
        CFileDialogExt dialog(true, wxFD_FILE_MUST_EXIST, AfxLoadString(IDS_MASS_POINT_FILTER), this);
        dialog.SetTitle(ToWx(AfxLoadString(IDS_MASS_IMPORT_TITLE)));
        if (dialog.DoModal() != wxID_OK)
            return false;
        path = dialog.GetPathName();
        return true;
    };
}

CDlgMasList::~CDlgMasList() = default;

bool CDlgMasList::OnInitDialog()
{
    if (!m_pList)
        return true;
    const int charWidth = GetCharWidth();
    const int textHeight = GetCharHeight();
    m_swatchWidth = 2 * charWidth;
    // A character height of 16 gives pictures 13 high; from 11 downwards the least height of 8
    // holds.
    const int height = std::max(kLeastPictureHeight, textHeight - 3);
    // The pictures must have exactly this size, so FillRows reads the height back from the list.
    // SetImageList does not take ownership; m_pImages keeps it.
    m_pImages = std::make_unique<wxImageList>(kStatePictureWidth + m_swatchWidth, height, false, 1);
    m_pList->SetImageList(m_pImages.get(), wxIMAGE_LIST_SMALL);
    const int width = std::max(m_pList->GetMinSize().GetWidth(), GetClientSize().GetWidth());
    const std::array<int, MASS_LIST_COLUMNS> widths =
        MassListColumnWidths(width, wxSystemSettings::GetMetric(wxSYS_HSCROLL_ARROW_X, this), charWidth);
    // The first two columns, name and date, are aligned left and the figures after them right.
    for (int c = 0; c < MASS_LIST_COLUMNS; ++c)
        m_pList->InsertColumn(c, ToWx(AfxLoadString(kMassColumnTitles[c])), c >= 2 ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT,
                              widths[size_t(c)]);
    // The row is chosen in the logic first because FillRows takes the selection from there and
    // marks it in the control.
    m_logic.Select(0);
    FillRows();
    CentreOnScreen();
    return true;
}

void CDlgMasList::FillRows()
{
    if (!m_pList)
        return;
    m_pList->DeleteAllItems();
    // The pictures go together with the rows; otherwise every refill would add another set to the
    // image list.
    m_pImages->RemoveAll();
    const int height = m_pImages->GetSize().GetHeight();
    for (int i = 0; i < m_logic.GetCount(); ++i) {
        const SMassListRow row = m_logic.Row(i);
        const int image = m_pImages->Add(RowPicture(row.state, row.color, m_swatchWidth, height));
        // Rows are placed by index, so that no sorting reorders them.
        m_pList->InsertItem(i, ToWx(row.texts[0]), image);
        for (int c = 1; c < MASS_LIST_COLUMNS; ++c)
            m_pList->SetItem(i, c, ToWx(row.texts[size_t(c)]));
    }
    const int sel = m_logic.GetSelection();
    if (sel >= 0) {
        m_pList->SetItemState(sel, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                              wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_pList->EnsureVisible(sel);
    }
    // Marking a row raises the selection events, which call Select as well. This last call leaves
    // the logic on the row read above.
    m_logic.Select(sel);
    UpdateButtons();
}

void CDlgMasList::UpdateButtons()
{
    for (int id : kListButtons)
        if (wxWindow* button = FindWindow(id))
            button->Enable(m_logic.IsEnabled(id));
}

void CDlgMasList::PressButton(int id)
{
    // A true answer means the rows must be rebuilt; after a false one only the buttons can differ.
    if (m_logic.Command(id))
        FillRows();
    else
        UpdateButtons();
}

void CDlgMasList::ClickState(int row)
{
    // The state is part of the drawn picture, so the rows are filled again to show it.
    m_logic.ClickState(row);
    FillRows();
}

wxWindow* CDlgMasList::ClickWindow() const
{
    // Without children the list itself is the answer. Otherwise the first child replaces it and a
    // taller one replaces that: of a header 24 high and a row area 300 high, the row area is
    // taken.
    wxWindow* rows = m_pList;
    for (wxWindow* child : m_pList->GetChildren())
        if (rows == m_pList || child->GetSize().GetHeight() > rows->GetSize().GetHeight())
            rows = child;
    return rows;
}

bool CDlgMasList::IsOnStatePicture(int row, int x) const
{
    wxRect icon;
    if (row < 0 || !m_pList->GetItemRect(row, icon, wxLIST_RECT_ICON))
        return false;
    // The icon rectangle also holds the swatch, so only its first 32 pixels count. With the icon
    // at x 4, the hits are x 4 to 35.
    return x >= icon.x && x < icon.x + kStatePictureWidth;
}

// Gives the middle of a row's state picture in the click window's coordinates, or
// wxDefaultPosition when the list or the row's rectangle is not to be had.
wxPoint CDlgMasList::StatePoint(int row) const
{
    wxRect line;
    if (!m_pList || !m_pList->GetItemRect(row, line, wxLIST_RECT_BOUNDS))
        return wxDefaultPosition;
    wxRect icon;
    m_pList->GetItemRect(row, icon, wxLIST_RECT_ICON);
    // The rectangles are the control's; the click window sits below the header.
    const wxPoint origin = ClickWindow() == m_pList ? wxPoint() : ClickWindow()->GetPosition();
    // With a header 24 high, a row at y 24 and 18 high gives y 9; an icon at x 4 gives x 20.
    return wxPoint(icon.x + kStatePictureWidth / 2, line.y + line.height / 2 - origin.y);
}

void CDlgMasList::OnListClick(wxMouseEvent& event)
{
    int flags = 0;
    const long row = m_pList->HitTest(event.GetPosition(), flags);
    // A click on the state part ends here without Skip, so the list does not also treat it as a
    // selection. Other clicks go on to the list.
    if (row >= 0 && IsOnStatePicture(int(row), event.GetPosition().x)) {
        ClickState(int(row));
        return;
    }
    event.Skip();
}

void CDlgMasList::OnActivated(wxListEvent& event)
{
    // The activation event is not a mouse event and carries no pointer position, so the pointer is
    // read from the screen.
    const wxPoint at = ClickWindow()->ScreenToClient(wxGetMousePosition());
    if (IsOnStatePicture(int(event.GetIndex()), at.x))
        return; // the press already cycled the state
    // The activated row is selected first because the edit command carries no row of its own.
    m_logic.Select(int(event.GetIndex()));
    PressButton(IDC_MASS_EDIT);
}

void CDlgMasList::PressClose()
{
    EndDialogModalOrNot(*this, m_logic.IsModified() ? 1 : 0);
}

// ---------------------------------------------------------------- groups

CDlgComposite::CDlgComposite(wxWindow* parent, const CMasListItem& item, int stationCount)
    : CPackDialog(parent, IDD_MASS_COMPOSITE), m_logic(item, stationCount)
{
    for (int id : {IDC_GROUP_JOIN, IDC_GROUP_SPLIT, IDC_GROUP_RESET})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { PressButton(id); }, id);
    // Whether rows can be joined or split depends on which are selected, so the buttons follow
    // each change.
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); }, IDC_GROUP_LIST);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

bool CDlgComposite::OnInitDialog()
{
    FillRows();
    CentreOnScreen();
    return true;
}

std::vector<int> CDlgComposite::Selected() const
{
    std::vector<int> rows;
    if (auto* list = dynamic_cast<wxListBox*>(FindWindow(IDC_GROUP_LIST))) {
        wxArrayInt selections;
        list->GetSelections(selections);
        for (int row : selections)
            rows.push_back(row);
        // The rows are handed on in ascending order, whatever order the control reports; with
        // nothing selected the result is empty.
        std::sort(rows.begin(), rows.end());
    }
    return rows;
}

void CDlgComposite::FillRows()
{
    if (auto* list = dynamic_cast<wxListBox*>(FindWindow(IDC_GROUP_LIST))) {
        wxArrayString rows;
        for (const CString& row : m_logic.Rows())
            rows.Add(ToWx(row));
        // Set replaces all rows and drops the selection, so the buttons are updated afterwards.
        list->Set(rows);
    }
    UpdateButtons();
}

void CDlgComposite::UpdateButtons()
{
    const std::vector<int> rows = Selected();
    if (wxWindow* join = FindWindow(IDC_GROUP_JOIN))
        join->Enable(m_logic.CanJoin(rows));
    if (wxWindow* split = FindWindow(IDC_GROUP_SPLIT))
        split->Enable(m_logic.CanSplit(rows));
}

void CDlgComposite::PressButton(int id)
{
    // The selection is read before the command because FillRows clears it.
    const std::vector<int> rows = Selected();
    if (id == IDC_GROUP_JOIN)
        m_logic.Join(rows);
    else if (id == IDC_GROUP_SPLIT)
        m_logic.Split(rows);
    else if (id == IDC_GROUP_RESET)
        m_logic.Reset();
    FillRows();
}

void CDlgComposite::PressOK()
{
    // The logic finishes first, because the list window fetches the item with GetItem as soon as
    // DoModal has answered IDOK.
    m_logic.OK();
    EndDialogModalOrNot(*this, IDOK);
}

void CDlgComposite::PressCancel()
{
    // On 0 the list window does not fetch the item, so regroupings made here are dropped.
    EndDialogModalOrNot(*this, 0);
}

} // namespace brontal
