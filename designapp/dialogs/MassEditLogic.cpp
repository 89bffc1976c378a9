/*
 * Carries the rules of five dialogs around one curve item: the point list, the entry of a point,
 * the increment, the filter list and the entry of a filter. The list dialogs open their children
 * through callbacks, where a result of 1 reports an applied change. The two entry dialogs work
 * directly on the parent's curve or filter array and then have the parent refill its list. The
 * parent's list selection is shared state: it names the row a child shows, changes or inserts at.
 * Each Init must run before its list is filled, because it computes the column widths.
 */
#include "designapp/dialogs/MassEditLogic.h"

#include "designapp/dialogs/MassSettingsLogic.h"

#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace brontal {

namespace {

// The messages of the filter dialog, with their caption.
constexpr const char* kErrorCaption = "Error";
constexpr const char* kFromNotBelowTo = "Minimal >= Maximal";
constexpr const char* kFactorAndOffset = "Factor and offset is not\nallowed simultaneously";
constexpr const char* kMinimumWord = "Minimum";
constexpr const char* kMaximumWord = "Maximum";
// The largest float: the factor's and the offset's bound.
constexpr double kFloatMax = std::numeric_limits<float>::max();
// The title widths after which a heading column grows by one.
constexpr int kPointTitleGrow = 9;
constexpr int kFilterTitleGrow = 8;

// Pads on the left and never cuts: a text longer than width pushes the following columns to the
// right, so the widths are made at least as long as the titles.
CString RightAligned(const CString& text, int width)
{
    return CString(NumFormat("%*s", width, text.GetString()).c_str());
}

void SetupEdit(IDialogControls& c, int id, const char* format, double minimum, double maximum)
{
    CFloatEditLogic& edit = c.FloatEdit(id);
    c.SetTextLimit(id, MASS_EDIT_LIMIT);
    edit.SetFormat(format);
    edit.SetRange(minimum, maximum);
}

// The scroll bar mirrors the list selection: five rows with row 2 selected give maximum 4 and
// position 2. With fewer than two rows or no selection it is disabled, and the values stay at 0 or
// above.
SListScroll ScrollOf(int rows, int selection)
{
    SListScroll scroll;
    scroll.maximum = std::max(0, rows - 1);
    scroll.position = std::max(0, selection);
    scroll.enabled = rows >= 2 && selection >= 0;
    return scroll;
}

} // namespace

// ---------------------------------------------------------------- editor

void CMassEditLogic::Init()
{
    // FillList dereferences the curve without a test, so an item without one gets an empty curve
    // first.
    if (!m_item.m_pCurve)
        m_item.m_pCurve = std::make_unique<CPoint2DArray>();
    m_dIncrement = 1.0;
    const CString x = AfxLoadString(IDS_MASS_HEAD_X);
    const CString y = AfxLoadString(IDS_HEAD_AREA);
    m_widthX = std::max(MASS_POINT_COLUMN_MIN, x.GetLength());
    // The extra column keeps a blank between the two right-aligned titles: a title of 12
    // characters gets at least 13 columns.
    m_widthY = std::max(MASS_POINT_COLUMN_MIN, y.GetLength()) + (y.GetLength() > kPointTitleGrow ? 1 : 0);
    m_c.SetText(IDC_POINT_HEADING, HeadingText());
    // Selects the last point; an empty curve gives -1, which means no selection.
    FillList(GetRowCount() - 1);
    CFloatEditLogic& start = m_c.FloatEdit(IDC_EDIT_START);
    m_c.SetTextLimit(IDC_EDIT_START, MASS_EDIT_LIMIT);
    start.SetFormat("%.1f");
    start.SetRange(-MASS_START_LIMIT, MASS_START_LIMIT);
    start.m_dIncrement = MASS_START_INCREMENT;
    start.SetValue(m_item.m_dStartX);
}

// Uses the same widths as the rows in FillList, so titles and numbers line up by character count.
CString CMassEditLogic::HeadingText() const
{
    return RightAligned(AfxLoadString(IDS_MASS_HEAD_X), m_widthX)
           + RightAligned(AfxLoadString(IDS_HEAD_AREA), m_widthY);
}

int CMassEditLogic::GetRowCount() const
{
    return m_item.m_pCurve ? int(m_item.m_pCurve->GetSize()) : 0;
}

void CMassEditLogic::FillList(int select)
{
    std::vector<CString> rows;
    const CPoint2DArray& curve = *m_item.m_pCurve;
    for (INT_PTR i = 0; i < curve.GetSize(); ++i)
        rows.emplace_back(NumFormat("%*.1f%*.1f", m_widthX, curve[i].x, m_widthY, curve[i].y).c_str());
    // The selection is set after the items, since it refers to a row of the new list.
    m_c.SetItems(IDC_POINT_LIST, rows);
    m_c.SetSelection(IDC_POINT_LIST, select);
}

SListScroll CMassEditLogic::Scroll() const
{
    return ScrollOf(GetRowCount(), GetSelection());
}

// The row after the removed one moves up into its index and becomes selected. Removing row 4 of
// five selects row 3; removing the only row gives -1.
void CMassEditLogic::SelectAfterRemoval(int row)
{
    const int count = GetRowCount();
    FillList(row < count ? row : count - 1);
}

void CMassEditLogic::Command(int id)
{
    switch (id) {
    case IDC_EDIT_CHANGE:
    case IDC_EDIT_ADD:
        // The child changes the curve itself through the reference it gets; here its result only
        // decides whether the item counts as modified.
        if (m_runPointDialog
            && m_runPointDialog(*this, id == IDC_EDIT_CHANGE ? MASS_POINT_CHANGE : MASS_POINT_ADD) == 1)
            m_bModified = true;
        break;
    case IDC_EDIT_DELETE: {
        const int row = GetSelection();
        if (row < 0 || row >= GetRowCount())
            return;
        m_item.m_pCurve->RemoveAt(row);
        SelectAfterRemoval(row);
        m_bModified = true;
        break;
    }
    case IDC_EDIT_INCREMENT: {
        // The callback works on a copy, so a cancelled dialog leaves the step as it was. The step
        // is a help for entering points and does not mark the item modified.
        double increment = m_dIncrement;
        if (m_runIncrement && m_runIncrement(increment) == IDOK)
            m_dIncrement = increment;
        break;
    }
    case IDC_EDIT_FILTERS: {
        // Without a selected point, and so with an empty curve, the filter dialog does not open.
        if (GetSelection() < 0 || !m_runFilters)
            return;
        // The callback needs an array to work on. If it is still empty afterwards it is dropped
        // again, so that an item without filters goes back to a null pointer.
        if (!m_item.m_pFilters)
            m_item.m_pFilters = std::make_unique<CFilterArray>();
        const int result = m_runFilters(*m_item.m_pFilters);
        if (result == 1) {
            m_bModified = true;
            if (m_item.m_pFilters->GetSize() == 0)
                m_item.m_pFilters.reset();
            // Comes after the empty array is dropped, so the item is recomputed with its final set
            // of filters.
            m_item.Recompute();
        } else if (m_item.m_pFilters->GetSize() == 0) {
            m_item.m_pFilters.reset(); // nothing applied: the item stays without filters
        }
        break;
    }
    case IDC_EDIT_REVERSE: {
        if (GetRowCount() == 0)
            return;
        const int row = GetSelection();
        m_item.ReverseCurve();
        // Called here to refill the list, as nothing was removed. The selection keeps its row
        // number, not its point, and a missing selection becomes row 0.
        SelectAfterRemoval(std::max(0, row));
        m_bModified = true;
        break;
    }
    default:
        break;
    }
}

// Typed and stepped values both pass through here. A value out of range is not stored: the item
// keeps its start and the edit gets the focus back.
void CMassEditLogic::SetStart(double value)
{
    if (value < -MASS_START_LIMIT || value > MASS_START_LIMIT) {
        MessageBeep(MB_OK);
        m_c.FocusAndSelect(IDC_EDIT_START);
        return;
    }
    m_item.m_dStartX = value;
    m_c.FloatEdit(IDC_EDIT_START).SetValue(value);
    m_bModified = true;
}

void CMassEditLogic::StartKillFocus()
{
    CFloatEditLogic& edit = m_c.FloatEdit(IDC_EDIT_START);
    const double before = m_item.m_dStartX;
    if (!edit.ReadValue(false)) {
        // Only a number out of range brings the user back to the edit; with other read errors the
        // focus may leave and the item keeps its start.
        const int error = edit.GetLastError();
        if (error == EDIT_ERROR_ABOVE_MAXIMUM || error == EDIT_ERROR_BELOW_MINIMUM) {
            MessageBeep(MB_OK);
            m_c.FocusAndSelect(IDC_EDIT_START);
        }
        return;
    }
    const double value = edit.GetValue();
    // Leaving the edit without a new value must not mark the item modified.
    if (value != before)
        SetStart(value);
}

void CMassEditLogic::Spin(int delta)
{
    CFloatEditLogic& edit = m_c.FloatEdit(IDC_EDIT_START);
    if (edit.CanStep(delta))
        SetStart(edit.GetSteppedValue(delta));
}

// The colour is compared only now, on closing, so a changed colour alone is enough for the result
// 1.
int CMassEditLogic::Close(COLORREF color)
{
    if (color != m_item.m_color) {
        m_item.m_color = color;
        m_bModified = true;
    }
    return m_bModified ? 1 : 0;
}

// ---------------------------------------------------------------- point

bool CMassPointLogic::Init()
{
    SetupEdit(m_c, IDC_POINT_X, "%.1f", -MASS_POINT_X_LIMIT, MASS_POINT_X_LIMIT);
    SetupEdit(m_c, IDC_POINT_Y, "%.1f", 0.0, MASS_POINT_Y_MAX);
    const int rows = m_parent.GetRowCount();
    // With no points there is nothing to change, so the dialog switches to adding.
    if (rows == 0)
        m_mode = MASS_POINT_ADD;
    // The rest of the dialog works from the parent's selected row, so row 0 is tried when none is
    // selected. If the list does not accept it, Init fails.
    if (rows > 0 && m_parent.GetSelection() < 0) {
        m_parent.Select(0);
        if (m_parent.GetSelection() < 0)
            return false;
    }
    const int sel = m_parent.GetSelection();
    if (m_mode == MASS_POINT_CHANGE) {
        ShowSelected();
    } else {
        // Proposes a point one step after the selected one at the same height: (100.0, 5.0) with
        // step 1.0 gives (101.0, 5.0). An empty curve starts at (0, 0).
        double x = 0.0, y = 0.0;
        if (sel >= 0 && sel < rows) {
            x = m_parent.Curve()[sel].x + m_parent.GetIncrement();
            y = m_parent.Curve()[sel].y;
        }
        m_c.FloatEdit(IDC_POINT_X).SetValue(x);
        m_c.FloatEdit(IDC_POINT_Y).SetValue(y);
    }
    m_c.FocusAndSelect(IDC_POINT_Y);
    return true;
}

// Depends on the mode, which Init may change, so the title has to be asked for after Init.
UINT CMassPointLogic::GetTitleId() const
{
    return m_mode == MASS_POINT_CHANGE ? IDS_MASS_TITLE_CHANGE : IDS_MASS_TITLE_INSERT;
}

void CMassPointLogic::ShowSelected()
{
    const int sel = m_parent.GetSelection();
    if (sel < 0 || sel >= m_parent.GetRowCount())
        return;
    m_c.FloatEdit(IDC_POINT_X).SetValue(m_parent.Curve()[sel].x);
    m_c.FloatEdit(IDC_POINT_Y).SetValue(m_parent.Curve()[sel].y);
}

bool CMassPointLogic::OK()
{
    CFloatEditLogic& xEdit = m_c.FloatEdit(IDC_POINT_X);
    CFloatEditLogic& yEdit = m_c.FloatEdit(IDC_POINT_Y);
    // Both edits must read before the curve is touched.
    if (!xEdit.ReadValue(true) || !yEdit.ReadValue(true))
        return false;
    const double x = xEdit.GetValue();
    const double y = yEdit.GetValue();
    m_bApplied = true;
    CPoint2DArray& curve = m_parent.Curve();
    const int sel = m_parent.GetSelection();
    // The old point goes first; otherwise a changed x would leave it in the curve beside the new
    // one.
    if (m_mode == MASS_POINT_CHANGE && sel >= 0 && sel < curve.GetSize())
        curve.RemoveAt(sel);
    // Keeps one point per x: entering 50.0 where 50.0 exists replaces that point. Counting down
    // matters, because RemoveAt shifts the later elements and counting up would skip one.
    for (INT_PTR i = curve.GetSize() - 1; i >= 0; --i)
        if (curve[i].x == x)
            curve.RemoveAt(i);
    curve.Add(CPoint2D(x, y));
    curve.SortBy(0);
    // The new point is looked up by its x after sorting, since its place may have changed; the x
    // is unique by now, so the match is too.
    int row = 0;
    for (INT_PTR i = 0; i < curve.GetSize(); ++i)
        if (curve[i].x == x)
            row = int(i);
    m_parent.FillList(row);
    // Prepares the next entry: after adding x = 10.0 with step 1.0 the edit shows 11.0, and only y
    // needs typing.
    if (m_mode == MASS_POINT_ADD)
        xEdit.SetValue(x + m_parent.GetIncrement());
    m_c.FocusAndSelect(IDC_POINT_Y);
    return true;
}

void CMassPointLogic::ScrollTo(int position)
{
    const SListScroll scroll = m_parent.Scroll();
    // A position outside the list is limited to its rows: 9 in a list of five selects row 4. For
    // an empty list the maximum is 0 and ShowSelected finds nothing to show.
    m_parent.Select(std::clamp(position, 0, scroll.maximum));
    ShowSelected();
}

// ---------------------------------------------------------------- increment

void CIncrementLogic::Init()
{
    SetupEdit(m_c, IDC_INCREMENT_EDIT, "%.1f", 0.0, MASS_INCREMENT_MAX);
    m_c.FloatEdit(IDC_INCREMENT_EDIT).SetValue(m_increment);
}

// The increment is replaced only after a valid read; otherwise the old one stays and the dialog
// remains open.
int CIncrementLogic::OK()
{
    CFloatEditLogic& edit = m_c.FloatEdit(IDC_INCREMENT_EDIT);
    if (!edit.ReadValue(true))
        return MASS_STAY_OPEN;
    m_increment = edit.GetValue();
    return IDOK;
}

// ---------------------------------------------------------------- filters

void CMassFilterLogic::Init()
{
    const UINT titles[] = {IDS_MASS_HEAD_FACTOR, IDS_MASS_HEAD_OFFSET, IDS_HEAD_FROM, IDS_HEAD_TO};
    for (size_t i = 0; i < m_widths.size(); ++i) {
        const int length = AfxLoadString(titles[i]).GetLength();
        // The first column needs no blank in front and does not grow; a second title of 10
        // characters gets at least 11 columns.
        m_widths[i] = std::max(MASS_FILTER_COLUMN_MIN, length) + (i > 0 && length > kFilterTitleGrow ? 1 : 0);
    }
    m_c.SetText(IDC_POINT_HEADING, HeadingText());
    FillList(int(m_filters.GetSize()) - 1);
}

CString CMassFilterLogic::HeadingText() const
{
    // The order must match the one in Init, because m_widths is addressed by the same index.
    const UINT titles[] = {IDS_MASS_HEAD_FACTOR, IDS_MASS_HEAD_OFFSET, IDS_HEAD_FROM, IDS_HEAD_TO};
    CString text;
    for (size_t i = 0; i < m_widths.size(); ++i)
        text += RightAligned(AfxLoadString(titles[i]), m_widths[i]);
    return text;
}

// A bound of -DBL_MAX or DBL_MAX stands for an open end and is shown as a word. Factor 1.5, offset
// 0, from -DBL_MAX to 100 reads 1.500, 0.0, Minimum, 100.0.
CString CMassFilterLogic::RowText(const CFilter& filter) const
{
    std::string row = NumFormat("%*.3f%*.1f", m_widths[0], filter.m_dFactor, m_widths[1], filter.m_dOffset);
    row += filter.m_dFrom == -DBL_MAX ? NumFormat("%*s", m_widths[2], kMinimumWord)
                                      : NumFormat("%*.1f", m_widths[2], filter.m_dFrom);
    row += filter.m_dTo == DBL_MAX ? NumFormat("%*s", m_widths[3], kMaximumWord)
                                   : NumFormat("%*.1f", m_widths[3], filter.m_dTo);
    return CString(row.c_str());
}

void CMassFilterLogic::FillList(int select)
{
    std::vector<CString> rows;
    for (INT_PTR i = 0; i < m_filters.GetSize(); ++i)
        rows.push_back(RowText(*m_filters[i]));
    m_c.SetItems(IDC_POINT_LIST, rows);
    m_c.SetSelection(IDC_POINT_LIST, select);
}

SListScroll CMassFilterLogic::Scroll() const
{
    return ScrollOf(int(m_filters.GetSize()), GetSelection());
}

void CMassFilterLogic::Command(int id)
{
    int mode = -1;
    switch (id) {
    case IDC_FILTER_APPEND:
        mode = MASS_FILTER_APPEND;
        break;
    case IDC_FILTER_CHANGE:
        mode = MASS_FILTER_CHANGE;
        break;
    case IDC_FILTER_INSERT:
        mode = MASS_FILTER_INSERT;
        break;
    case IDC_FILTER_DELETE: {
        const int row = GetSelection();
        if (row < 0 || row >= m_filters.GetSize())
            return;
        // The array hands out plain pointers, so the filter is freed here. Its slot must go
        // directly afterwards, before FillList reads the elements.
        delete m_filters[row];
        m_filters.RemoveAt(row);
        const int count = int(m_filters.GetSize());
        FillList(row < count ? row : count - 1);
        m_bApplied = true;
        return;
    }
    default:
        return;
    }
    // Append, change and insert share this call; the child dialog does the work and the mode tells
    // it which.
    if (m_runFilterDialog && m_runFilterDialog(*this, mode) == 1)
        m_bApplied = true;
}

// ---------------------------------------------------------------- filter

bool CFilterItemLogic::Init()
{
    SetupEdit(m_c, IDC_FILTER_FACTOR, "%.2f", 0.0, kFloatMax);
    SetupEdit(m_c, IDC_FILTER_OFFSET, "%.2f", -kFloatMax, kFloatMax);
    SetupEdit(m_c, IDC_FILTER_FROM, "%.2f", -DBL_MAX, DBL_MAX);
    SetupEdit(m_c, IDC_FILTER_TO, "%.2f", -DBL_MAX, DBL_MAX);
    const int count = int(m_parent.Filters().GetSize());
    // An empty list has no filter to change, so the entry becomes an append.
    if (count == 0 && m_mode == MASS_FILTER_CHANGE)
        m_mode = MASS_FILTER_APPEND;
    if (count > 0 && m_parent.GetSelection() < 0) {
        m_parent.Select(0);
        if (m_parent.GetSelection() < 0)
            return false;
    }
    if (m_mode == MASS_FILTER_CHANGE) {
        ShowSelected();
    } else {
        // The proposal is a filter without effect: factor 1, offset 0 and both ends open.
        m_c.FloatEdit(IDC_FILTER_FACTOR).SetValue(1.0);
        m_c.FloatEdit(IDC_FILTER_OFFSET).SetValue(0.0);
        m_c.FloatEdit(IDC_FILTER_FROM).SetValue(-DBL_MAX);
        m_c.FloatEdit(IDC_FILTER_TO).SetValue(DBL_MAX);
    }
    m_c.FocusAndSelect(IDC_FILTER_FACTOR);
    return true;
}

UINT CFilterItemLogic::GetTitleId() const
{
    switch (m_mode) {
    case MASS_FILTER_CHANGE:
        return IDS_MASS_TITLE_CHANGE;
    case MASS_FILTER_APPEND:
        return IDS_MASS_TITLE_APPEND;
    default:
        return IDS_MASS_TITLE_INSERT;
    }
}

void CFilterItemLogic::ShowSelected()
{
    const int sel = m_parent.GetSelection();
    if (sel < 0 || sel >= m_parent.Filters().GetSize())
        return;
    const CFilter& filter = *m_parent.Filters()[sel];
    m_c.FloatEdit(IDC_FILTER_FACTOR).SetValue(filter.m_dFactor);
    m_c.FloatEdit(IDC_FILTER_OFFSET).SetValue(filter.m_dOffset);
    m_c.FloatEdit(IDC_FILTER_FROM).SetValue(filter.m_dFrom);
    m_c.FloatEdit(IDC_FILTER_TO).SetValue(filter.m_dTo);
}

bool CFilterItemLogic::OK()
{
    const int ids[] = {IDC_FILTER_FACTOR, IDC_FILTER_OFFSET, IDC_FILTER_FROM, IDC_FILTER_TO};
    // Stops at the first edit that does not read, before the filter array is touched.
    for (int id : ids)
        if (!m_c.FloatEdit(id).ReadValue(true))
            return false;
    const double factor = m_c.FloatEdit(IDC_FILTER_FACTOR).GetValue();
    const double offset = m_c.FloatEdit(IDC_FILTER_OFFSET).GetValue();
    const double from = m_c.FloatEdit(IDC_FILTER_FROM).GetValue();
    const double to = m_c.FloatEdit(IDC_FILTER_TO).GetValue();
    // Equal bounds are refused as well, so a stored range is never empty.
    if (from >= to) {
        MessageBox(kFromNotBelowTo, kErrorCaption, MB_OK | MB_ICONERROR);
        m_c.FocusAndSelect(IDC_FILTER_FROM);
        return false;
    }
    // A filter may scale or shift, not both: factor 1.2 with offset 5 is refused, while 1.2 with 0
    // or 1.0 with 5 passes. The tolerance lets tiny deviations count as neutral.
    if (std::fabs(factor - 1.0) > MASS_FILTER_NEUTRAL_TOL && std::fabs(offset) > MASS_FILTER_NEUTRAL_TOL) {
        MessageBox(kFactorAndOffset, kErrorCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    m_bApplied = true;
    // Tells the filter list that something was applied, in addition to this dialog's own flag.
    m_parent.SetApplied();
    CFilterArray& filters = m_parent.Filters();
    // Without a selection, insert and change fall back to row 0.
    int m = std::max(0, m_parent.GetSelection());
    switch (m_mode) {
    case MASS_FILTER_APPEND:
        // Add returns the index of the new filter, which is selected below.
        m = int(filters.Add(std::make_unique<CFilter>(factor, offset, from, to)));
        break;
    case MASS_FILTER_INSERT:
        // The new filter takes the selected row and moves the old one down; in an empty list the
        // index is limited to 0.
        m = std::min(m, int(filters.GetSize()));
        filters.InsertAt(m, std::make_unique<CFilter>(factor, offset, from, to)); // the array owns it
        break;
    default:
        if (m < filters.GetSize()) {
            // Changed in place, so the filter keeps its position in the list.
            CFilter& filter = *filters[m];
            filter.m_dFactor = factor;
            filter.m_dOffset = offset;
            filter.m_dFrom = from;
            filter.m_dTo = to;
        }
        break;
    }
    // Refills the parent's list and selects the filter just written, which is the row the next OK
    // starts from.
    m_parent.FillList(m);
    m_c.FocusAndSelect(IDC_FILTER_FACTOR);
    return true;
}

void CFilterItemLogic::ScrollTo(int position)
{
    const SListScroll scroll = m_parent.Scroll();
    // Limits the position to the existing rows before the edits are loaded from the newly selected
    // filter.
    m_parent.Select(std::clamp(position, 0, scroll.maximum));
    ShowSelected();
}

} // namespace brontal
