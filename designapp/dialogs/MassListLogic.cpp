/*
 * Carries out the list's commands on the caller's array, turns curves into text and back, and
 * edits station runs on an item copy. Command is the entry for the buttons: creating and importing
 * go first because they need no selected row, the rest act on the row kept in m_nSelection. Export
 * sends a copied curve through FormatPointText; import comes back through ReadPointText,
 * ParsePointLine and ScanNumber, where one bad piece leaves the list untouched. The run editor
 * works on its own array of zeros and ones, and what Join and Split change there reaches its item
 * copy in OK.
 */
#include "designapp/dialogs/MassListLogic.h"

#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/TempFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace brontal {

namespace {

// The date column's format (the locale's date).
constexpr const char* kDateFormat = "%x";
// The total is shown in thousands.
constexpr double kTotalScale = 1000.0;

// No null check is needed, as unique_ptr calls its deleter only for a non-null pointer.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// One number as "%lf" reads it: blanks first, then the longest number.
const char* ScanNumber(const char* p, double& value)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    // from_chars takes no leading plus, so it is skipped here. Before a minus it stays, so that
    // "+-5" fails instead of reading as -5.
    if (*p == '+' && p[1] != '-')
        ++p;
    const char* end = p + std::strlen(p);
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    // A number outside the range of a double fails here too, because from_chars reports it as an
    // error.
    if (result.ec != std::errc())
        return nullptr;
    return result.ptr;
}

} // namespace

std::array<int, MASS_LIST_COLUMNS> MassListColumnWidths(int clientWidth, int scrollArrowWidth, int charWidth)
{
    // With a client width of 620, an arrow of 17 and a character of 8, d is 592, a sixth 98 and a
    // twelfth 49. The first column gets 238 and absorbs what the divisions drop, so the five
    // widths always sum to d - 11, here 581.
    const int d = clientWidth - scrollArrowWidth - 2 * charWidth + 5;
    const int sixth = d / 6;
    const int twelfth = d / 12;
    return {d - 5 - 3 * sixth - twelfth - 6, sixth, twelfth, sixth, sixth};
}

int MassItemState(const CMasListItem& item)
{
    // The shown flag decides first: a hidden item counts as hidden even if its label flag is set.
    if (!item.m_bShown)
        return MASS_STATE_HIDDEN;
    return item.m_bLabelled ? MASS_STATE_LABELLED : MASS_STATE_SHOWN;
}

void CycleMassItemState(CMasListItem& item)
{
    // The cycle is hidden, shown, labelled, hidden. Each case writes both flags, so a label flag
    // left on a hidden item is cleared when the item is shown again.
    switch (MassItemState(item)) {
    case MASS_STATE_HIDDEN:
        item.m_bShown = 1;
        item.m_bLabelled = 0;
        break;
    case MASS_STATE_SHOWN:
        item.m_bShown = 1;
        item.m_bLabelled = 1;
        break;
    default:
        item.m_bShown = 0;
        item.m_bLabelled = 0;
        break;
    }
}

std::string FormatPointText(const CPoint2DArray& curve)
{
    std::string text;
    // "%g" keeps six significant digits, so 1234.5678 is written as 1234.57 and a later import
    // gets the rounded value.
    for (INT_PTR i = 0; i < curve.GetSize(); ++i)
        text += NumFormat("%g;%g\n", curve[i].x, curve[i].y);
    return text;
}

std::optional<CPoint2D> ParsePointLine(const char* text)
{
    double x = 0.0, y = 0.0;
    const char* p = ScanNumber(text, x);
    // The semicolon must follow the first number directly: "1; 2" reads, "1 ;2" does not. Text
    // after the second number is ignored, which also lets the line end pass.
    if (!p || *p != ';')
        return std::nullopt;
    if (!ScanNumber(p + 1, y))
        return std::nullopt;
    // from_chars accepts "inf" and "nan" as numbers; they are refused here.
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return CPoint2D(x, y);
}

std::optional<CPoint2DArray> ReadPointText(std::FILE* file)
{
    CPoint2DArray points;
    char piece[MASS_POINT_TEXT_PIECE + 1];
    // The rest of a longer line comes as the next piece and must hold two numbers itself. A blank
    // line is a bad piece as well, even at the end of the file.
    while (std::fgets(piece, sizeof piece, file)) {
        const std::optional<CPoint2D> point = ParsePointLine(piece);
        if (!point)
            return std::nullopt;
        points.Add(*point);
    }
    if (std::ferror(file))
        return std::nullopt;
    return points;
}

std::optional<CPoint2DArray> ReadPointTextFile(const CString& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.GetString(), "r"));
    if (!file)
        return std::nullopt;
    return ReadPointText(file.get());
}

// ---------------------------------------------------------------- list

SMassListRow CMassListLogic::Row(int index) const
{
    const CMasListItem& item = m_items[index];
    SMassListRow row;
    row.state = MassItemState(item);
    row.color = item.m_color;
    row.texts[0] = item.m_strName;
    row.texts[1] = item.m_created.Format(kDateFormat);
    row.texts[2].Format("%d", item.m_pFilters ? int(item.m_pFilters->GetSize()) : 0);
    row.texts[3] = CString(NumFormat("%.1f", item.m_dTotal / kTotalScale).c_str());
    row.texts[4] = CString(NumFormat("%.1f", item.m_dStartX).c_str());
    return row;
}

void CMassListLogic::Select(int index)
{
    m_nSelection = index >= 0 && index < GetCount() ? index : -1;
}

bool CMassListLogic::IsEnabled(int id) const
{
    const int count = GetCount();
    switch (id) {
    case IDC_MASS_IMPORT:
    case IDC_MASS_EXPORT:
    case IDC_MASS_DELETE:
    case IDC_MASS_COPY:
        return count >= 1;
    case IDC_MASS_UP:
        return m_nSelection > 0;
    case IDC_MASS_DOWN:
        return count >= 2 && m_nSelection != count - 1;
    default:
        return true;
    }
}

bool CMassListLogic::Command(int id)
{
    if (id == IDC_MASS_NEW) {
        NewItem();
        return true;
    }
    if (id == IDC_MASS_IMPORT) {
        // Import returns nothing and can end early in several ways, so a grown list is the sign
        // that it worked.
        const int before = GetCount();
        Import();
        return GetCount() != before;
    }
    const int sel = m_nSelection;
    if (sel < 0 || sel >= GetCount())
        return false;
    switch (id) {
    case IDC_MASS_COPY:
        m_nSelection = m_items.Duplicate(sel);
        break;
    case IDC_MASS_DELETE:
        m_items.RemoveAt(sel);
        // The row above the deleted one is selected: deleting row 3 selects 2, deleting row 0
        // selects the new row 0, and an emptied list has no selection.
        m_nSelection = GetCount() == 0 ? -1 : std::max(0, sel - 1);
        break;
    case IDC_MASS_UP: {
        if (sel == 0)
            return false;
        // The item must be copied before RemoveAt, which takes the original out of the array.
        const CMasListItem moved(m_items[sel]);
        m_items.RemoveAt(sel);
        m_items.InsertAt(sel - 1, moved);
        m_nSelection = sel - 1;
        break;
    }
    case IDC_MASS_DOWN: {
        if (sel + 1 >= GetCount())
            return false;
        const CMasListItem moved(m_items[sel]);
        m_items.RemoveAt(sel);
        // The index counts in the shortened list. With three items and row 1 moving down, two are
        // left after the removal and inserting at 2 appends.
        m_items.InsertAt(sel + 1, moved);
        m_nSelection = sel + 1;
        break;
    }
    case IDC_MASS_EDIT: {
        if (!m_runEdit)
            return false;
        // The editor gets a copy, so a cancelled edit leaves the list's item as it was. On IDOK
        // the copy is recomputed before it replaces the item.
        CMasListItem copy(m_items[sel]);
        if (m_runEdit(copy, IDS_MASS_EDIT_TITLE) != IDOK)
            return false;
        copy.Recompute();
        m_items[sel] = copy;
        break;
    }
    case IDC_MASS_GROUPS: {
        if (!m_runGroups)
            return false;
        CMasListItem edited;
        if (m_runGroups(m_items[sel], m_nStations, edited) != IDOK)
            return false;
        m_items[sel] = edited;
        break;
    }
    case IDC_MASS_EXPORT:
        Export();
        return false; // the list is as it was
    default:
        return false;
    }
    m_bModified = true;
    return true;
}

void CMassListLogic::NewItem()
{
    // The new item takes the kind of the selected one. Its colour index is the number of items
    // already of that kind: two give entry 2, and seven or more give the last entry.
    const int kind = m_nSelection >= 0 ? m_items[m_nSelection].m_nKind : MASS_KIND_TEXT_FILE;
    int count = 0;
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
        if (m_items[i].m_nKind == kind)
            ++count;
    const COLORREF color = MASS_NEW_ITEM_COLORS[size_t(std::min<int>(count, int(MASS_NEW_ITEM_COLORS.size()) - 1))];
    m_nSelection = int(m_items.Add(CMasListItem(AfxLoadString(IDS_UNTITLED), color, kind)));
    m_bModified = true;
}

void CMassListLogic::ClickState(int row)
{
    if (row < 0 || row >= GetCount())
        return;
    CycleMassItemState(m_items[row]);
    m_bModified = true;
}

void CMassListLogic::Rename(int row, const CString& text)
{
    if (row < 0 || row >= GetCount() || text.IsEmpty())
        return;
    m_items[row].m_strName = text;
    m_bModified = true;
}

void CMassListLogic::Export()
{
    if (!m_chooseExportFile)
        return;
    // Relies on Command having checked the selection. The curve is adjusted and filtered on this
    // copy, not on the item in the list.
    CMasListItem copy(m_items[m_nSelection]);
    copy.GetAdjustedCurve();
    copy.ApplyFilters();
    CString name = copy.m_strName;
    if (name.GetLength() > MASS_EXPORT_NAME_MAX)
        name = name.Left(MASS_EXPORT_NAME_MAX);
    CString path;
    if (!m_chooseExportFile(name, path) || path.IsEmpty())
        return;
    try {
        WriteFileAtomically(path.GetString(), copy.m_pCurve ? FormatPointText(*copy.m_pCurve) : std::string());
    } catch (const std::exception&) {
        // A file that cannot be written ends the command without change.
    }
}

void CMassListLogic::Import()
{
    CString path;
    if (!m_chooseImportFile || !m_chooseImportFile(path) || path.IsEmpty())
        return;
    std::optional<CPoint2DArray> points = ReadPointTextFile(path);
    // An empty file reads without error but has no points, so it is turned away here and adds no
    // item.
    if (!points || points->GetSize() == 0)
        return;
    const std::string title = std::filesystem::path(path.GetString()).stem().string();
    CMasListItem item(CString(title.c_str()), 0, MASS_KIND_TEXT_FILE);
    item.m_pCurve = std::make_unique<CPoint2DArray>(*points);
    item.Recompute();
    m_nSelection = int(m_items.Add(item));
    m_bModified = true;
}

// ---------------------------------------------------------------- groups

CCompositeLogic::CCompositeLogic(const CMasListItem& item, int stationCount)
    : m_item(item), m_nStations(stationCount)
{
    if (m_nStations >= 2)
        m_groups.SetSize(m_nStations); // all 0: one run per station
    // Groups already on the item replace the default runs; otherwise the item copy receives the
    // working list, so that OK has an array to write to.
    if (m_item.m_bHasGroups && m_item.m_pGroups)
        m_groups = *m_item.m_pGroups;
    else
        EnsureItemGroups();
}

void CCompositeLogic::EnsureItemGroups()
{
    m_item.m_bHasGroups = 1;
    m_item.m_pGroups = std::make_unique<CIntArray>(m_groups);
}

bool CCompositeLogic::Run(int n, int& from, int& end) const
{
    int to = -1;
    if (!m_groups.GetRun(n, from, to))
        return false;
    // A negative end from GetRun means no separator follows, and the list's size takes its place.
    // Entries 0 1 0 0 give the runs [0,2), [2,3) and [3,4), shown as "1 - 2", "3 - 3" and "4 - 4".
    end = to < 0 ? int(m_groups.GetSize()) : to;
    return true;
}

std::vector<CString> CCompositeLogic::Rows() const
{
    std::vector<CString> rows;
    int from = 0, end = 0;
    for (int n = 0; Run(n, from, end); ++n) {
        CString row;
        row.Format("%d - %d", from + 1, end);
        rows.push_back(row);
    }
    return rows;
}

bool CCompositeLogic::CanJoin(const std::vector<int>& selected) const
{
    if (selected.size() < 2)
        return false;
    // Rows must follow each other without a gap: 1, 2, 3 can be joined, 1 and 3 cannot.
    for (size_t i = 1; i < selected.size(); ++i)
        if (selected[i] != selected[i - 1] + 1)
            return false;
    int from = 0, end = 0;
    return Run(selected.front(), from, end) && Run(selected.back(), from, end);
}

bool CCompositeLogic::CanSplit(const std::vector<int>& selected) const
{
    int from = 0, end = 0;
    // A run of a single station has nothing to split.
    return selected.size() == 1 && Run(selected[0], from, end) && end - from > 1;
}

void CCompositeLogic::Join(const std::vector<int>& selected)
{
    if (!CanJoin(selected))
        return;
    int start = 0, end = 0, from = 0;
    Run(selected.front(), start, end);
    Run(selected.back(), from, end);
    // The entry at start stays 0 because it opens the joined run. Joining the first two rows of 0
    // 1 0 0 gives 0 1 1 0, shown as "1 - 3" and "4 - 4".
    for (int i = start + 1; i < end; ++i)
        m_groups[i] = 1;
}

void CCompositeLogic::Split(const std::vector<int>& selected)
{
    if (!CanSplit(selected))
        return;
    int from = 0, end = 0;
    Run(selected[0], from, end);
    // The run falls apart into single stations, not into the runs it was once joined from.
    for (int i = from; i < end; ++i)
        m_groups[i] = 0;
}

void CCompositeLogic::Reset()
{
    if (m_nStations < 2)
        return;
    // The list is emptied first so that no 1 from an earlier join survives the resize.
    m_groups.RemoveAll();
    m_groups.SetSize(m_nStations);
    if (!m_item.m_bHasGroups || !m_item.m_pGroups)
        EnsureItemGroups();
}

void CCompositeLogic::OK()
{
    if (m_item.m_pGroups)
        *m_item.m_pGroups = m_groups;
}

} // namespace brontal
