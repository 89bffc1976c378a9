/*
 * Draws the groove editor's cells, either as a scrolling grid of section pictures or as a report
 * table, and builds the tool bar that chooses between the views and the displayed value. Both
 * views are children of one panel and take item texts, positions and the selection from the same
 * CGrooveCellList, which the panel refers to but does not own. Mouse and keyboard input runs
 * through ClickItem, MenuOnItem or KeyMenu into the callbacks onSelect and onMenu; the code here
 * does not change the selection itself. After the rules change, RefreshItems must run so that the
 * arrangement, the scroll range and the report's rows match them again.
 */
#include "designapp/dialogs/GrooveListCtrl.h"

#include "designapp/dialogs/SheetWindows.h"

#include "designapp/dialogs/SectionPictures.h"

#include "rolldesign/pass/SectionCodes.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace brontal {

namespace {

const wxColour kShapeFill(200, 200, 200);

// The strips of the three picture sizes.
UINT FirstStripOf(int size)
{
    return size >= GROOVE_PICTURE_LARGE    ? IDB_SECTIONS_LARGE_1
           : size >= GROOVE_PICTURE_MEDIUM ? IDB_SECTIONS_MEDIUM_1
                                           : IDB_SECTIONS_SMALL_1;
}

// Short texts of the parameters on the tool bar's buttons.
const char* const kToolLabels[] = {"S", "%", "H", "W", "/", "R", "E", "F", "A", "SA", "FR", "D", "WO", "FA", "O", "T"};

} // namespace

CString GrooveToolTip(int command)
{
    // The command number is also the number of its text, so a new command needs a string under the
    // same number.
    CString text;
    text.LoadString(UINT(command));
    return text.GetLength() > GROOVE_TOOLTIP_LIMIT ? text.Left(GROOVE_TOOLTIP_LIMIT) : text;
}

wxBitmap GrooveSectionPicture(int flags, int size)
{
    // A picture size has two strips with consecutive ids, and the section's index decides which of
    // them holds its picture.
    const UINT first = FirstStripOf(size);
    const SSectionStrip* strip = FindSectionStrip(first);
    const SSectionStrip* second = FindSectionStrip(first + 1);
    const int index = FindSectionCodeIndex(flags);
    // An index below the first strip's range, which includes a negative one, has no picture. A
    // white bitmap takes its place, so callers can still draw it and measure its height.
    if (!strip || !second || index < strip->firstIndex) {
        wxBitmap blank(size, strip ? strip->cellHeight : size);
        wxMemoryDC dc(blank);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SelectObject(wxNullBitmap);
        return blank;
    }
    const SSectionStrip& in = index >= second->firstIndex ? *second : *strip;
    const wxBitmap bitmap = SectionPictureStrip(in.id);
    // Pictures lie side by side in the strip, counted from the strip's own first index. With cells
    // 32 wide, an index 3 above firstIndex covers x 96 to 127, so the strip must be at least 128
    // wide to pass the check below.
    const wxRect cell((index - in.firstIndex) * in.cellWidth, 0, in.cellWidth, in.cellHeight);
    if (!bitmap.IsOk() || cell.GetRight() >= bitmap.GetWidth())
        return wxBitmap(in.cellWidth, in.cellHeight);
    return bitmap.GetSubBitmap(cell);
}

wxBitmap GrooveToolImage(int index)
{
    wxBitmap bitmap(GROOVE_TOOL_WIDTH, GROOVE_TOOL_HEIGHT);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(kShapeFill));
    if (index < GROOVE_TOOL_SEPARATOR_BEFORE) {
        // View modes: pictures of falling size, then a table.
        if (index == 3) {
            for (int y = 3; y < GROOVE_TOOL_HEIGHT - 2; y += 4)
                dc.DrawLine(2, y, GROOVE_TOOL_WIDTH - 2, y);
            dc.DrawLine(8, 3, 8, GROOVE_TOOL_HEIGHT - 3);
        } else {
            // On a button of 20 by 19 pixels the loops give one square of 8, four of 5 or nine of
            // 3, because the step is the square plus a gap of 2.
            const int cell = index == 0 ? 8 : index == 1 ? 5 : 3;
            for (int y = 2; y + cell < GROOVE_TOOL_HEIGHT; y += cell + 2)
                for (int x = 2; x + cell < GROOVE_TOOL_WIDTH; x += cell + 2)
                    dc.DrawRectangle(x, y, cell, cell);
        }
    } else if (index == GROOVE_TOOL_SEPARATOR_BEFORE) {
        // The shape.
        dc.DrawEllipse(3, 5, 14, 9);
    } else {
        wxFont font(wxFontInfo(7).Family(wxFONTFAMILY_SWISS));
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        // Labels count from the button after the shape. That first one shows "#" instead of the
        // table's entry 0, the next one takes entry 1, "%", and the min keeps an index past the
        // end on the last entry.
        const size_t label = size_t(index - GROOVE_TOOL_SEPARATOR_BEFORE - 1);
        const wxString text = index == GROOVE_TOOL_SEPARATOR_BEFORE + 1
                                  ? wxString("#")
                                  : wxString(kToolLabels[std::min(label, std::size(kToolLabels) - 1)]);
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, (GROOVE_TOOL_WIDTH - extent.x) / 2, (GROOVE_TOOL_HEIGHT - extent.y) / 2);
    }
    // The bitmap has to be released from the device context before it is handed out for use
    // elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// ---- the picture grid ----

class CMyListCtrl::CPictureGrid : public wxScrolledCanvas {
public:
    CPictureGrid(CMyListCtrl& owner, CGrooveCellList& rules)
        : wxScrolledCanvas(&owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL | wxWANTS_CHARS),
          m_owner(owner), m_rules(rules)
    {
        SetName("groovePictures");
        SetBackgroundColour(*wxWHITE);
        SetScrollRate(GROOVE_ROW_GAP, GROOVE_ROW_GAP);
        Bind(wxEVT_PAINT, &CPictureGrid::OnPaint, this);
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            SetFocus();
            const int item = Hit(e.GetPosition());
            if (item >= 0)
                m_owner.ClickItem(item);
        });
        const auto menu = [this](wxMouseEvent& e) {
            const int item = Hit(e.GetPosition());
            if (item >= 0)
                m_owner.MenuOnItem(item, ClientToScreen(e.GetPosition()));
        };
        // A double click opens the same menu as the right button.
        Bind(wxEVT_RIGHT_DOWN, menu);
        Bind(wxEVT_LEFT_DCLICK, menu);
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
            const int key = e.GetKeyCode();
            if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE)
                m_owner.KeyMenu();
            else
                e.Skip();
        });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { OnKey(e); });
    }

    int Hit(const wxPoint& client) const
    {
        // The rules keep item positions in content coordinates, so the scroll offset must be added
        // before the hit test. A negative result means that no item lies there.
        const wxPoint at = CalcUnscrolledPosition(client);
        return m_rules.HitTest(at.x, at.y);
    }

private:
    void OnKey(wxKeyEvent& e)
    {
        const int selected = m_rules.GetSelected();
        // Up and Down step by the last item's pass plus one, Left and Right by one item. With
        // passes 0 to 4 the step is 5, so Down goes from item 7 to item 12.
        const int rows = m_rules.GetItemCount() > 0 ? m_rules.PassOf(m_rules.GetItemCount() - 1) + 1 : 1;
        int next = selected;
        switch (e.GetKeyCode()) {
        case WXK_LEFT: next = selected - 1; break;
        case WXK_RIGHT: next = selected + 1; break;
        case WXK_UP: next = selected - rows; break;
        case WXK_DOWN: next = selected + rows; break;
        default: e.Skip(); return;
        }
        // Steps past either end are dropped, not wrapped. From a selection of -1, Right reaches
        // item 0, while Left and Up do nothing.
        if (next >= 0 && next < m_rules.GetItemCount())
            m_owner.ClickItem(next);
    }

    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        // Shifts the origin by the scroll offset, so the loop can draw at the rules' content
        // coordinates, the same ones that Hit uses.
        DoPrepareDC(dc);
        dc.SetFont(GetFont());
        const int pic = m_rules.PictureSize();
        const int w = m_rules.CellWidth(), h = m_rules.CellHeight();
        const bool small = m_rules.GetViewState() == VIEW_SMALL;
        for (int i = 0; i < m_rules.GetItemCount(); ++i) {
            const SGrooveItem& it = m_rules.Item(i);
            const bool selected = i == m_rules.GetSelected();
            if (selected) {
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
                dc.DrawRectangle(it.x, it.y, w, h);
            }
            dc.SetTextForeground(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : *wxBLACK);
            const wxBitmap picture = GrooveSectionPicture(it.data, pic);
            // The height comes from the bitmap because a strip's cells need not be as high as the
            // nominal picture size.
            const int pictureHeight = picture.GetHeight();
            const wxString caption = ToWx(it.texts[0]);
            // The small view puts the caption beside the picture on one line; the larger ones
            // centre it below, split into lines.
            if (small) {
                dc.DrawBitmap(picture, it.x, it.y + (h - pictureHeight) / 2);
                dc.DrawText(caption, it.x + pic + 1, it.y + (h - dc.GetCharHeight()) / 2);
                continue;
            }
            dc.DrawBitmap(picture, it.x + (w - pic) / 2, it.y + 2);
            int y = it.y + pictureHeight + 4;
            // The escape character 0 switches off wxSplit's backslash handling, so a backslash in
            // a caption is drawn as it stands.
            for (const wxString& line : wxSplit(caption, GROOVE_CAPTION_BREAK, 0)) {
                const wxSize extent = dc.GetTextExtent(line);
                dc.DrawText(line, it.x + (w - extent.x) / 2, y);
                y += dc.GetCharHeight();
            }
        }
    }

    CMyListCtrl& m_owner;
    CGrooveCellList& m_rules;
};

// ---- the list ----

CMyListCtrl::CMyListCtrl(wxWindow* parent, int id, CGrooveCellList& rules)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN), m_rules(rules)
{
    SetName("grooveList");
    m_pictures = new CPictureGrid(*this, rules);
    m_report = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    m_report->SetName("grooveReport");
    for (int c = 0; c < GROOVE_COLUMN_COUNT; ++c) {
        CString header;
        // A column can stand for several parameters; the first one's number supplies the header
        // text.
        header.LoadString(UINT(GrooveColumnParams(c).front()));
        m_report->AppendColumn(ToWx(header));
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pictures, 1, wxEXPAND);
    sizer->Add(m_report, 1, wxEXPAND);
    SetSizer(sizer);
    // Both views share the sizer, and a hidden one takes no room. The panel starts with the
    // pictures until RefreshItems finds the rules in report mode.
    m_report->Hide();
    // Selecting a row from code raises this event too. Without the flag, FillReport would come
    // back through ClickItem as if the user had clicked.
    m_report->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        if (!m_bFilling)
            ClickItem(int(e.GetIndex()));
    });
    m_report->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent& e) {
        MenuOnItem(int(e.GetIndex()), m_report->ClientToScreen(e.GetPoint()));
    });
    m_report->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { KeyMenu(); });
}

wxScrolledCanvas* CMyListCtrl::PictureView() const { return m_pictures; }

int CMyListCtrl::ArrangeWidth() const
{
    // Room for the vertical scroll bar is set aside beforehand, so its appearance does not cover
    // the last column: a client width of 400 and a bar of 17 leave 383.
    const wxSize client = GetClientSize();
    return client.x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
}

void CMyListCtrl::RefreshItems()
{
    const bool report = m_rules.IsReport();
    if (m_report->IsShown() != report) {
        m_report->Show(report);
        m_pictures->Show(!report);
        Layout();
    }
    // Arranging comes before the content size is read, so that the scroll range belongs to the
    // same arrangement as the item positions OnPaint draws.
    m_rules.ArrangeItems(ArrangeWidth());
    if (report) {
        FillReport();
        return;
    }
    m_pictures->SetVirtualSize(m_rules.ContentWidth(), m_rules.ContentHeight());
    m_pictures->Refresh();
}

void CMyListCtrl::FillReport()
{
    // The flag and the Freeze must both be undone at the end; an early return added in between
    // would leave the report deaf to clicks and frozen.
    m_bFilling = true;
    m_report->Freeze();
    // Rows are rebuilt only when their number differs; otherwise the texts are overwritten in
    // place.
    if (m_report->GetItemCount() != m_rules.GetItemCount()) {
        m_report->DeleteAllItems();
        for (int i = 0; i < m_rules.GetItemCount(); ++i)
            m_report->InsertItem(i, wxString());
    }
    for (int i = 0; i < m_rules.GetItemCount(); ++i)
        for (int c = 0; c < GROOVE_COLUMN_COUNT; ++c)
            m_report->SetItem(i, c, ToWx(m_rules.Item(i).texts[size_t(c)]));
    for (int c = 0; c < GROOVE_COLUMN_COUNT; ++c)
        m_report->SetColumnWidth(c, m_rules.ColumnWidth(c));
    const int selected = m_rules.GetSelected();
    if (selected >= 0 && selected < m_report->GetItemCount()) {
        m_report->SetItemState(selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_report->EnsureVisible(selected);
    }
    m_report->Thaw();
    m_bFilling = false;
}

wxPoint CMyListCtrl::ItemCentreOnScreen(int item) const
{
    // Without a valid item the answer is the panel's top left corner, so a menu still gets a
    // usable position.
    if (item < 0 || item >= m_rules.GetItemCount())
        return ClientToScreen(wxPoint(0, 0));
    if (m_rules.IsReport()) {
        wxRect rect;
        m_report->GetItemRect(item, rect);
        return m_report->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    }
    const SGrooveItem& it = m_rules.Item(item);
    // Converts from content to client coordinates before going to the screen. An item at y 300
    // with a cell height of 80 has its centre at 340; scrolled down by 200 it shows at 140.
    const wxPoint centre = m_pictures->CalcScrolledPosition(
        wxPoint(it.x + m_rules.CellWidth() / 2, it.y + m_rules.CellHeight() / 2));
    return m_pictures->ClientToScreen(centre);
}

void CMyListCtrl::ClickItem(int item)
{
    if (m_rules.IsBusy())
        return;
    // The callback runs before the item's position is read below, since it may lead to a new
    // arrangement.
    if (onSelect)
        onSelect(item);
    // Make the selection visible.
    if (!m_rules.IsReport() && item >= 0 && item < m_rules.GetItemCount()) {
        int unitX = 1, unitY = 1;
        m_pictures->GetScrollPixelsPerUnit(&unitX, &unitY);
        const SGrooveItem& it = m_rules.Item(item);
        const wxPoint top = m_pictures->CalcScrolledPosition(wxPoint(it.x, it.y));
        const wxSize client = m_pictures->GetClientSize();
        // Scrolls only if the cell sticks out above or below the view; -1 leaves the horizontal
        // position alone. Scroll counts in units: y 125 with a unit of 10 gives 12, rounded down
        // so that the cell's top edge stays in view.
        if (unitY > 0 && (top.y < 0 || top.y + m_rules.CellHeight() > client.y))
            m_pictures->Scroll(-1, it.y / unitY);
    }
    m_pictures->Refresh();
}

void CMyListCtrl::MenuOnItem(int item, const wxPoint& screen)
{
    // The selection callback goes first, so the menu callback finds the editor already on this
    // cell.
    ClickItem(item);
    if (onMenu)
        onMenu(item, screen);
}

void CMyListCtrl::KeyMenu()
{
    // There is no pointer position for a key, so the menu opens at the centre of the selected
    // item; without a selection nothing happens.
    const int item = m_rules.GetSelected();
    if (item >= 0 && onMenu)
        onMenu(item, ItemCentreOnScreen(item));
}

// ---- the tool bar ----

CStandardBar::CStandardBar(wxWindow* parent, int id)
    : wxToolBar(parent, id, wxDefaultPosition, wxSize(GROOVE_TOOLBAR_WIDTH, GROOVE_TOOLBAR_HEIGHT),
                wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER)
{
    SetName("grooveToolBar");
    SetToolBitmapSize(wxSize(GROOVE_TOOL_WIDTH, GROOVE_TOOL_HEIGHT));
    for (int i = 0; i < GROOVE_TOOL_COUNT; ++i) {
        if (i == GROOVE_TOOL_SEPARATOR_BEFORE) {
            AddSeparator();
            // A separator also ends the radio group of the view modes.
        }
        // Commands follow one another without gaps, so the loop index gives both the command and
        // its image: index 0 is 16850, index 4 the shape code 16854 and index 20 the taper 16870.
        const int command = CMD_VIEW_LARGE + i;
        AddTool(command, wxString(), GrooveToolImage(i), ToWx(GrooveToolTip(command)), wxITEM_RADIO);
    }
    // The added tools take effect only with this call, so it must stay after the loop.
    Realize();
}

} // namespace brontal
