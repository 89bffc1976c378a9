/*
 * Runs the groove editor on a working plan and hands that plan to the document on Apply. Init
 * builds the tabs, the cell list and the edits. A typed or stepped value passes through ReadEdit
 * and TakeEdit to EditCellValue, which changes the working plan or restores it and shows the
 * reason. Taken changes mark their page as pending, and CommitPending writes such pages before the
 * position, the page or the document changes. m_p and m_q name the current cell, and m_cache holds
 * the value in force of each edit.
 */
#include "designapp/dialogs/GrooveEditorLogic.h"

#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzposition.h"
#include "rolldesign/pass/SectionCodes.h"
#include "rolldesign/templates/CSMonitor.h"

#include "geometry/core/NumericHelpers.h"

#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brontal {

namespace {

constexpr double PERCENT = 100.0;
// A typed reduction counts as replaced once it moved by half a tenth of a
// percent (the reason line shows tenths).
constexpr double GROOVE_LIMIT_TOLERANCE = 0.0005;
constexpr double EDIT_DEFAULT_MAX = 90.0;
constexpr double EDIT_INCREMENT = 0.1;
constexpr int EDIT_TEXT_LIMIT = 40;
constexpr int TITLE_LIMIT = 79; // an 80-character buffer
constexpr int COUPLED_MAX = 3;
// Preview monitor modes of the groove's two halves.
constexpr int PREVIEW_MODE_ENTRY = 78;
constexpr int PREVIEW_MODE_EXIT = 142;
constexpr int FLAG_FIRST_STAND = SECTION_FIRST_STAND_CAP_1 | SECTION_FIRST_STAND_CAP_2;
// The stock's size kind that bounds the collar radii.
constexpr int STOCK_SIZE_KIND_HOT = 0;
constexpr double ONE_DECIMAL = 10.0;

// Describes a row of controls by its first id and its length, so the ids of such a row have to be
// consecutive: Range(100, 3) gives 100, 101 and 102.
std::vector<int> Range(int first, int count)
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(first + i);
    return ids;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Rows of page 12061: check (mode id), edit (value id).
struct SCellShapeRow {
    int check;
    int modeId;
    int edit;
    int valueId;
};
// The place in this table is the row number that TakeCellShape and CellShapeCheck work with: 0 is
// the edge, 1 the angle, 2 to 4 the dimensions. FillCellShape lists its modes and values in the
// same order.
constexpr std::array<SCellShapeRow, 5> kCellShapeRows = {{
    {IDC_CELL_CHECK_FIRST, ID_OPTION_2, IDC_CELL_EDIT_FIRST, ID_CAP_HEIGHT},
    {IDC_CELL_CHECK_FIRST + 1, ID_OWN_FLANK_ANGLE, IDC_CELL_EDIT_FIRST + 1, ID_PRODUCT_FLANK_ANGLE},
    {IDC_CELL_CHECK_FIRST + 2, ID_FIXED_1, IDC_CELL_EDIT_FIRST + 2, ID_DIMENSION_1},
    {IDC_CELL_CHECK_FIRST + 3, ID_FIXED_2, IDC_CELL_EDIT_FIRST + 3, ID_DIMENSION_2},
    {IDC_CELL_CHECK_FIRST + 4, ID_FIXED_3, IDC_CELL_EDIT_FIRST + 4, ID_DIMENSION_3},
}};
constexpr int ROW_EDGE = 0;
constexpr int ROW_ANGLE = 1;

// The controls of page 12061, row by row: check, edit, up-down.
std::vector<int> CellShapeControls()
{
    std::vector<int> ids;
    for (int k = 0; k < GROOVE_CELL_ROWS; ++k)
        ids.insert(ids.end(), {IDC_CELL_CHECK_FIRST + k, IDC_CELL_EDIT_FIRST + k, IDC_CELL_SPIN_FIRST + k});
    return ids;
}

// The measures of every pass of a position that follow its reduction.
constexpr std::initializer_list<int> kPositionMeasures = {ID_REDUCTION, ID_HEIGHT, ID_WIDTH, ID_SLOPE,
                                                          ID_EXTENT_RATIO, ID_AREA, ID_EXTENT};

// Edits of page 12062 and their value ids; the angles in degrees.
struct SGrooveSegmentEdit {
    int edit;
    int valueId;
    bool degrees;
};
constexpr std::array<SGrooveSegmentEdit, 6> kSegmentEdits = {{
    {IDC_SEG_ENTRY_RADIUS, ID_ENTRY_COLLAR_RADIUS, false},
    {IDC_SEG_EXIT_RADIUS, ID_EXIT_COLLAR_RADIUS, false},
    {IDC_SEG_DEPTH, ID_SEGMENT_DEPTH_OFFSET, false},
    {IDC_SEG_WIDTH, ID_SEGMENT_WIDTH_OFFSET, false},
    {IDC_SEG_ENTRY_ANGLE, ID_ENTRY_FLANK_ANGLE, true},
    {IDC_SEG_EXIT_ANGLE, ID_EXIT_FLANK_ANGLE, true},
}};

// Null means that the edit does not belong to page 12062; TakeEdit uses this as its test for the
// page.
const SGrooveSegmentEdit* SegmentEdit(int edit)
{
    for (const SGrooveSegmentEdit& e : kSegmentEdits)
        if (e.edit == edit)
            return &e;
    return nullptr;
}

// The text of a number of the language pack (empty when it has none).
CString PackString(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

CString Number(double x)
{
    CString s;
    s.Format("%.1f", x);
    return s;
}

// The caption template takes one integer; a template with any other
// conversion is shown as it stands, so that a faulty pack never makes
// printf read a wrong argument.
CString FormatCaption(const CString& format, int value)
{
    const char* s = format.GetString();
    int conversions = 0;
    bool integer = false;
    for (const char* c = s; *c; ++c) {
        if (*c != '%')
            continue;
        // A doubled percent sign prints one and takes no argument, so the pair is stepped over.
        if (c[1] == '%') {
            ++c;
            continue;
        }
        ++conversions;
        const char* d = c + 1;
        // Flags, width and precision may stand before the conversion letter: %03d is accepted as
        // an integer, while %ld is not, because the scan stops at the l.
        while (*d && std::strchr("-+ #0123456789", *d))
            ++d;
        integer = *d == 'd' || *d == 'i' || *d == 'u';
    }
    // A template with two conversions, or with none, comes back unformatted.
    if (conversions != 1 || !integer)
        return format;
    CString out;
    out.Format(s, value);
    return out;
}

} // namespace

// The record is static, so it outlives each editor: the next one opens with the view, parameter,
// cell and page that the last one left.
SGrooveEditorMemory& GrooveEditorMemory()
{
    static SGrooveEditorMemory memory;
    return memory;
}

// Ties each edit to its up-down, its page and its range. The table is built on the first call and
// shared afterwards; Init sets the ranges from it, OnSpin finds the edit of an up-down in it, and
// ApplyEnabling lets the up-downs follow their edits.
const std::vector<SGrooveEdit>& GrooveEdits()
{
    static const std::vector<SGrooveEdit> edits = [] {
        std::vector<SGrooveEdit> e;
        for (int k = 0; k < GROOVE_PASS_COLUMNS; ++k)
            // One bound for a reduction: the largest the plan takes, so
            // that the edit and the plan never refuse with two messages.
            e.push_back({IDC_RED_EDIT_FIRST + k, IDC_RED_SPIN_FIRST + k, PAGE_REDUCTION, 0.0,
                         PLAN_MAX_PASS_REDUCTION * PERCENT});
        e.push_back({IDC_CELL_EDIT_FIRST, IDC_CELL_SPIN_FIRST, PAGE_CELL_SHAPE, 0.0, 10.0});
        e.push_back({IDC_CELL_EDIT_FIRST + 1, IDC_CELL_SPIN_FIRST + 1, PAGE_CELL_SHAPE, 0.0, 30.0});
        for (int k = 2; k < GROOVE_CELL_ROWS; ++k)
            e.push_back({IDC_CELL_EDIT_FIRST + k, IDC_CELL_SPIN_FIRST + k, PAGE_CELL_SHAPE, 0.3, 1000.0});
        // The largest radius depends on the stock, so Init replaces the upper bound of both radii
        // by half the stock's size.
        e.push_back({IDC_SEG_ENTRY_RADIUS, IDC_SEG_ENTRY_RADIUS_SPIN, PAGE_CELL_SEGMENT, 0.0, 0.0});
        e.push_back({IDC_SEG_EXIT_RADIUS, IDC_SEG_EXIT_RADIUS_SPIN, PAGE_CELL_SEGMENT, 0.0, 0.0});
        e.push_back({IDC_SEG_DEPTH, IDC_SEG_DEPTH_SPIN, PAGE_CELL_SEGMENT, -50.0, 50.0});
        e.push_back({IDC_SEG_WIDTH, IDC_SEG_WIDTH_SPIN, PAGE_CELL_SEGMENT, -50.0, 50.0});
        e.push_back({IDC_SEG_ENTRY_ANGLE, IDC_SEG_ENTRY_ANGLE_SPIN, PAGE_CELL_SEGMENT, 0.0, 70.0});
        e.push_back({IDC_SEG_EXIT_ANGLE, IDC_SEG_EXIT_ANGLE_SPIN, PAGE_CELL_SEGMENT, 0.0, 70.0});
        for (int k = 0; k < GROOVE_PASS_COLUMNS; ++k)
            e.push_back({IDC_OFS_EDIT_FIRST + k, IDC_OFS_SPIN_FIRST + k, PAGE_OFFSET, -100.0, 100.0});
        for (int k = 0; k < GROOVE_PASS_COLUMNS; ++k)
            e.push_back({IDC_TAP_EDIT_FIRST + k, IDC_TAP_SPIN_FIRST + k, PAGE_TAPER, -20.0, 20.0});
        e.push_back({IDC_CPL_EDIT, IDC_CPL_SPIN, PAGE_COUPLED, 0.0, 60.0});
        return e;
    }();
    return edits;
}

// The coupled page and the panel are given as a span from their first to their last id, so every
// id in between has to belong to them. An unknown page gives an empty list, over which the
// callers' loops do nothing.
const std::vector<int>& GroovePageControls(int page)
{
    static const std::map<int, std::vector<int>> pages = {
        {PAGE_REDUCTION, Join({{IDC_RED_LABEL_1, IDC_RED_LABEL_2, IDC_RED_LABEL_3},
                               Range(IDC_RED_TEXT_FIRST, GROOVE_PASS_COLUMNS), Range(IDC_RED_EDIT_FIRST, GROOVE_PASS_COLUMNS),
                               Range(IDC_RED_SPIN_FIRST, GROOVE_PASS_COLUMNS),
                               Range(IDC_RED_CHECK_FIRST, GROOVE_PASS_COLUMNS - 1)})},
        {PAGE_CELL_SHAPE, CellShapeControls()},
        {PAGE_CELL_SEGMENT, {IDC_SEG_OWN_RADII, IDC_SEG_ENTRY_RADIUS, IDC_SEG_ENTRY_RADIUS_SPIN,
                             IDC_SEG_LABEL_RADII, IDC_SEG_EXIT_RADIUS, IDC_SEG_EXIT_RADIUS_SPIN,
                             IDC_SEG_LABEL_FIRST, IDC_SEG_AREA, IDC_SEG_LABEL_FIRST + 1, IDC_SEG_EXTENT,
                             IDC_SEG_LABEL_FIRST + 2, IDC_SEG_RATIO, IDC_SEG_LABEL_FIRST + 3, IDC_SEG_DEPTH,
                             IDC_SEG_DEPTH_SPIN, IDC_SEG_LABEL_FIRST + 4, IDC_SEG_WIDTH, IDC_SEG_WIDTH_SPIN,
                             IDC_SEG_LABEL_FIRST + 5, IDC_SEG_ENTRY_ANGLE, IDC_SEG_ENTRY_ANGLE_SPIN,
                             IDC_SEG_LABEL_FIRST + 6, IDC_SEG_EXIT_ANGLE, IDC_SEG_EXIT_ANGLE_SPIN}},
        {PAGE_OFFSET, Join({{IDC_OFS_LABEL_1, IDC_OFS_LABEL_2}, Range(IDC_OFS_TEXT_FIRST, GROOVE_PASS_COLUMNS),
                            Range(IDC_OFS_EDIT_FIRST, GROOVE_PASS_COLUMNS), Range(IDC_OFS_SPIN_FIRST, GROOVE_PASS_COLUMNS)})},
        {PAGE_TAPER, Join({{IDC_TAP_LABEL_1, IDC_TAP_LABEL_2, IDC_TAP_LABEL_3, IDC_TAP_RECOMPUTE},
                           Range(IDC_TAP_TEXT_FIRST, GROOVE_PASS_COLUMNS), Range(IDC_TAP_EDIT_FIRST, GROOVE_PASS_COLUMNS),
                           Range(IDC_TAP_SPIN_FIRST, GROOVE_PASS_COLUMNS),
                           {IDC_TAP_MODE_PERCENT, IDC_TAP_MODE_LENGTH, IDC_TAP_MODE_ANGLE}})},
        {PAGE_COUPLED, Range(IDC_CPL_LABEL_1, IDC_CPL_TOTAL - IDC_CPL_LABEL_1 + 1)},
        {GROOVE_PANEL_GROUP, Range(IDC_PANEL_LABEL_1, IDC_COPY_ALL - IDC_PANEL_LABEL_1 + 1)},
        {GROOVE_PREVIEW_GROUP, {IDC_PREVIEW_PREVIOUS, IDC_PREVIEW_CURRENT, IDC_PREVIEW_GROOVE, IDC_PREVIEW_DIMENSIONS,
                                IDC_GROOVE_PREVIEW}},
    };
    static const std::vector<int> none;
    auto it = pages.find(page);
    return it == pages.end() ? none : it->second;
}

// Sets the current pass for the time of a change of another pass column.
class CGrooveEditorLogic::CPassScope {
public:
    // EditCellValue works on m_p, so a column that stands for another pass borrows it. The
    // destructor puts the old pass back on every way out of the block. Code inside the scope sees
    // the borrowed pass as the current one.
    CPassScope(CGrooveEditorLogic& logic, int pass) : m_logic(logic), m_saved(logic.m_p) { logic.m_p = pass; }
    ~CPassScope() { m_logic.m_p = m_saved; }
    CPassScope(const CPassScope&) = delete;
    CPassScope& operator=(const CPassScope&) = delete;

private:
    CGrooveEditorLogic& m_logic;
    int m_saved;
};

CGrooveEditorLogic::CGrooveEditorLogic(IDialogControls& controls, IGrooveEditorWindow& window,
                                       CKaliberplan& documentPlan, CKaliberplan& working)
    : m_controls(controls), m_window(window), m_documentPlan(documentPlan), m_working(working)
{
}

CGrooveEditorLogic::~CGrooveEditorLogic() = default;

void CGrooveEditorLogic::Init(const CString& captionTemplate, const SGrooveListMetrics& metrics)
{
    SGrooveEditorMemory& memory = GrooveEditorMemory();
    m_caption = captionTemplate;
    // Counts: the table decides what exists, whatever the counters say.
    const int rows = m_working.HasPlan() ? m_working.GetRowCount() : 0;
    // Row 0 is not a pass, so a table of 6 rows allows 5 passes even if the counter says 8.
    m_n = rows > 0 ? std::min(m_working.GetPassCount(), rows - 1) : 0;
    m_m = rows > 0 && m_working.GetFinishedProduct() ? m_working.GetRow(0).GetPositionCount() : 0;
    // Positions count only as far as every used row has them: rows with 12, 12 and 11 positions
    // give 11. A position index below m_m is therefore valid in each row.
    for (int r = 1; r <= m_n; ++r)
        m_m = std::min(m_m, m_working.GetRow(r).GetPositionCount());
    // The coupled page has texts for three passes, so the count is held to that.
    m_c = std::clamp(m_working.GetFirstStandPassCount(), 0, COUPLED_MAX);
    m_p = m_q = 0;
    // Both lists are indexed by the pass number itself; entry 0 stays unused, hence the extra
    // element.
    m_offsets.assign(size_t(m_n) + 1, 0.0);
    m_tapers.assign(size_t(m_n) + 1, 0.0);

    m_tabs.clear();
    if (m_c > 0)
        m_tabs.push_back(PAGE_COUPLED);
    for (int page = PAGE_REDUCTION; page <= PAGE_TAPER; ++page)
        m_tabs.push_back(page);
    m_window.SetTabs(m_tabs);

    m_list.Setup(&m_working, m_n, m_m, metrics.fontHeight, metrics.nameWidth, metrics.clientWidth,
                 metrics.clientHeight);
    // The items must exist before the parameter and the view are set, because both setters rewrite
    // the captions of the items that are there.
    m_list.FillItems();
    m_mode = memory.viewCommand == CMD_VIEW_REPORT ? GROOVE_MODE_REPORT : 0;
    m_list.SetDisplayedParameter(memory.parameter);
    m_list.SetViewMode(memory.viewCommand);
    // The list takes an unknown view command as the medium view, so the tool for that view is
    // checked in the same case.
    m_window.CheckTool(memory.viewCommand < CMD_VIEW_LARGE || memory.viewCommand > CMD_VIEW_REPORT
                           ? CMD_VIEW_MEDIUM : memory.viewCommand);
    m_window.CheckTool(memory.parameter);
    // The remembered item may come from a larger plan; Select then falls back to item 0. For an
    // empty list it answers -1, and m_p and m_q stay 0.
    const int item = m_list.Select(memory.item);
    if (item >= 0) {
        m_p = m_list.PassOf(item);
        m_q = m_list.PositionOf(item);
    }

    // The bound is cut to one decimal, not rounded: a size of 125.5 gives 62.75 and a bound of
    // 62.7. Rounding up to 62.8 would allow a radius above half the size.
    const double stockHalf = m_working.GetStartingStock()
                                 ? std::trunc(m_working.GetStartingStock()->GetSize(STOCK_SIZE_KIND_HOT) / 2.0 * ONE_DECIMAL) / ONE_DECIMAL
                                 : 0.0;
    for (const SGrooveEdit& e : GrooveEdits()) {
        CFloatEditLogic& edit = m_controls.FloatEdit(e.edit);
        m_controls.SetTextLimit(e.edit, EDIT_TEXT_LIMIT);
        edit.SetFormat("%.1f");
        // The starting value 0 lies below the 0.3 minimum of the dimension edits, so it is set
        // while the range is still 0 to 90. The edit's own range follows after it.
        edit.SetRange(0.0, EDIT_DEFAULT_MAX);
        edit.m_dIncrement = EDIT_INCREMENT;
        edit.SetValue(0.0);
        const bool radius = e.edit == IDC_SEG_ENTRY_RADIUS || e.edit == IDC_SEG_EXIT_RADIUS;
        edit.SetRange(e.minimum, radius ? stockHalf : e.maximum);
        m_cache[e.edit] = 0.0;
    }
    for (int id : {IDC_PREVIEW_PREVIOUS, IDC_PREVIEW_CURRENT, IDC_PREVIEW_GROOVE, IDC_PREVIEW_DIMENSIONS})
        m_controls.SetCheck(id, true);
    // One of the three scale modes has to be on. ScaleMode reads the radio buttons, so the default
    // is set before it is asked.
    if (!m_controls.GetCheck(IDC_TAP_MODE_LENGTH) && !m_controls.GetCheck(IDC_TAP_MODE_ANGLE))
        m_controls.SetCheck(IDC_TAP_MODE_PERCENT, true);
    m_scaleMode = ScaleMode();
    m_list.SetScaleMode(m_scaleMode);
    m_controls.SetText(IDC_GROOVE_MODE, PackString(IDS_GROOVE_MODE_PREVIEW));
    ShowModeControls();

    // The remembered page need not have a tab here: the coupled page exists only for a plan with
    // coupled passes.
    int page = memory.page;
    if (std::find(m_tabs.begin(), m_tabs.end(), page) == m_tabs.end())
        page = PAGE_REDUCTION;
    // Selecting the page also fills all pages and sets what is enabled, which needs the list, the
    // current cell and the scale mode from above.
    SelectPage(page);
    m_window.SelectTab(page);
    UpdateTitle();
    m_controls.Enable(IDC_GROOVE_APPLY, m_modified);
    m_window.ListChanged(true);
}

// ---- the transaction ----

int CGrooveEditorLogic::EditCellValue(int id, double x, int extra)
{
    // Without positions there is no cell to edit; the result is 0, and no refusal is shown.
    if (m_m == 0)
        return 0;
    // The edit runs on the working plan itself, and a refused one may have changed part of it. The
    // full copy taken here is what brings the earlier state back, so a call leaves either the
    // whole change or none of it.
    auto backup = std::make_unique<CKaliberplan>(m_working);
    const int result = m_working.EditValue(m_p, m_q, CPlanEditId(id), x, extra);
    if (result == 0) {
        // The reason is read before the plan is overwritten by the copy.
        const CString reason = m_working.GetRefusalReason();
        m_working = *backup;
        ShowRefusal(reason);
        return 0;
    }
    backup.reset();
    ClearRefusal();
    // After every taken change the reason line says what it left behind:
    // grooves that do not reach their areas (the pass and position, the
    // areas), reductions typed earlier that the change replaced, and every
    // pass of the position outside its limit reductions, with the limit.
    // A typed reduction holds its own pass; the others are named.
    const int typedPass = id == ID_REDUCTION ? m_p : -1;
    // Typed reductions are kept as fractions, 25 % as 0.25, under position and pass.
    // DescribeReplacedTyped compares later states of the plan with them. Row 0 is not recorded.
    if (typedPass > 0)
        m_typed[{m_q, typedPass}] = x;
    CString line = m_working.DescribeAreaMisses(m_q);
    const auto append = [&line](const CString& text) {
        if (text.IsEmpty())
            return;
        if (!line.IsEmpty())
            line += " ";
        line += text;
    };
    append(DescribeReplacedTyped(typedPass));
    append(DescribePassesOutsideLimits(typedPass));
    // An empty line needs no writing, because ClearRefusal has already emptied the reason text.
    if (!line.IsEmpty()) {
        m_reason = line;
        m_controls.SetText(IDC_GROOVE_REASON, line);
    }
    Retext(id, extra);
    return result;
}

// Only the cells that RetextCells names are read again from the plan, so a dependency missing
// there leaves an old text in the list.
void CGrooveEditorLogic::Retext(int id, int extra)
{
    for (const GrooveRetext& cell : RetextCells(id, extra, m_p, m_q, m_n, m_m, m_c))
        m_list.UpdateCell(cell.first, cell.second);
    m_window.ListChanged(false);
}

// Answers pairs of list item and parameter id that have to be rewritten after an edit of id at
// pass p, position q. It works from its arguments alone, with n passes, m positions and c coupled
// passes. Pairs may repeat; that costs time but changes no text.
std::vector<GrooveRetext> CGrooveEditorLogic::RetextCells(int id, int extra, int p, int q, int n, int m, int c)
{
    std::vector<GrooveRetext> out;
    // The same numbering as CGrooveCellList::ItemOf: with n = 5, pass 3 of position 2 is item 2 *
    // 6 + 3 = 15.
    const auto cell = [n](int pass, int pos) { return pos * (n + 1) + pass; };
    const auto allPasses = [&](int pos, std::initializer_list<int> params) {
        for (int r = 0; r <= n; ++r)
            for (int param : params)
                out.emplace_back(cell(r, pos), param);
    };
    const auto one = [&](int pass, int pos, std::initializer_list<int> params) {
        for (int param : params)
            out.emplace_back(cell(pass, pos), param);
    };
    // A slope is taken from the width difference to the position before, so a changed width at q
    // also changes the slope at q + 1, unless q is the last position.
    const bool next = q + 1 < m;
    // All passes of the position are rewritten, not just the edited one. With n = 5 that makes 6 *
    // 7 = 42 pairs, 6 slopes of the next position and the edited cell itself, 49 in all.
    if (id == ID_REDUCTION || (id == ID_ENABLE && extra == 1)) {
        allPasses(q, kPositionMeasures);
        if (next)
            allPasses(q + 1, {ID_SLOPE});
    } else if (id == ID_SHAPE_CODE) {
        // With coupled passes, a shape set in pass 1 rewrites the shape of passes 1 and 2, or 1 to
        // 3 when three are coupled, in every position. The last pass bounds the loop.
        if (c > 0 && p == 1)
            for (int j = 0; j < m; ++j)
                for (int r = 1; r <= std::min(c == COUPLED_MAX ? 3 : 2, n); ++r)
                    one(r, j, {ID_SHAPE_CODE});
        allPasses(q, {ID_REDUCTION, ID_HEIGHT, ID_WIDTH, ID_SLOPE, ID_AREA, ID_EXTENT});
        if (next)
            allPasses(q + 1, {ID_SLOPE});
        one(p, q, {ID_PRODUCT_FLANK_ANGLE, ID_CAP_HEIGHT, ID_EXTENT_RATIO, ID_SEGMENT_DEPTH_OFFSET,
                   ID_SEGMENT_WIDTH_OFFSET, ID_ANGLES, ID_OFFSET});
    } else if (id == ID_COLLAR_RADIUS || id == ID_SEGMENT_DEPTH_OFFSET || id == ID_SEGMENT_WIDTH_OFFSET || id == ID_ANGLES) {
        one(p, q, {ID_EXTENT, ID_EXTENT_RATIO});
    } else if (id == ID_CAP_HEIGHT || id == ID_PRODUCT_FLANK_ANGLE || id == ID_DIMENSION_1 || id == ID_DIMENSION_2 ||
               id == ID_DIMENSION_3) {
        one(p, q, {ID_WIDTH, ID_SLOPE, ID_HEIGHT});
        if (next)
            one(p, q + 1, {ID_SLOPE});
    } else if (id == ID_COUPLED_REDUCTION) {
        // The coupled reduction is the one edit here that rewrites the measures of every position.
        for (int j = 0; j < m; ++j)
            allPasses(j, kPositionMeasures);
    }
    // The edited parameter itself is always added. If no column shows it, UpdateCell passes over
    // it.
    out.emplace_back(cell(p, q), id);
    return out;
}

// ---- cells, pages, modes ----

void CGrooveEditorLogic::SetCellFromSelection(int item)
{
    // The list sends selections while it is being refilled as well; those must not move the
    // current cell.
    if (m_list.IsBusy() || item < 0 || item >= m_list.GetItemCount())
        return;
    m_list.Select(item);
    const int pass = m_list.PassOf(item), pos = m_list.PositionOf(item);
    GrooveEditorMemory().item = item;
    if (pos != m_q) {
        // Pending pages belong to the old position, so they are written before m_p and m_q move.
        // After the move the same values would land in the new cell.
        CommitPending();
        m_p = pass;
        m_q = pos;
        RefreshPages();
        UpdateTitle();
        m_window.PreviewChanged();
        // The panel lists the positions with the same section as the current one, so it changes
        // with the position.
        if (m_mode == GROOVE_MODE_PANEL)
            FillPanel();
    } else if (pass != m_p) {
        // Within a position only the two per-cell pages depend on the pass. The other pages show
        // all passes of the position, so their pending state may stay.
        for (int page : {PAGE_CELL_SHAPE, PAGE_CELL_SEGMENT})
            if (m_pending[size_t(page - GROOVE_PAGE_FIRST)]) {
                m_pending[size_t(page - GROOVE_PAGE_FIRST)] = false;
                CommitPage(page);
            }
        // The pass moves only after those commits, because they write to the cell at m_p.
        m_p = pass;
        if (m_page == PAGE_CELL_SHAPE || m_page == PAGE_CELL_SEGMENT)
            RefreshPages();
        UpdateTitle();
        m_window.PreviewChanged();
    }
}

void CGrooveEditorLogic::SelectPage(int page)
{
    // The leaving page is written first, while its controls still hold its values.
    CommitPending();
    m_page = page < 0 ? PAGE_REDUCTION : page;
    // The other pages are disabled as well as hidden, so that their edits cannot take the focus or
    // a step.
    for (int other = PAGE_REDUCTION; other <= PAGE_COUPLED; ++other) {
        if (other == m_page)
            continue;
        for (int id : GroovePageControls(other)) {
            m_controls.Enable(id, false);
            m_window.ShowControl(id, false);
        }
    }
    for (int id : GroovePageControls(m_page)) {
        m_window.ShowControl(id, true);
        m_controls.Enable(id, true);
    }
    // Everything on the page was shown and enabled just before, so the columns without a pass are
    // hidden after that, and RefreshPages then disables what the current cell does not allow.
    HideUnusedColumns();
    RefreshPages();
    if (m_mode == GROOVE_MODE_PANEL)
        FillPanel();
    // 0 stands for no focus. The positions 0 and 1 and row 0 have nothing to edit on the pages
    // concerned, and the test below also leaves out a first edit that is disabled for another
    // reason.
    int focus = 0;
    switch (m_page) {
    case PAGE_CELL_SHAPE: focus = m_p > 0 ? IDC_CELL_EDIT_FIRST : 0; break;
    case PAGE_CELL_SEGMENT: focus = m_p > 0 ? IDC_SEG_ENTRY_RADIUS : 0; break;
    case PAGE_OFFSET: focus = m_q >= 2 ? IDC_OFS_EDIT_FIRST : 0; break;
    case PAGE_TAPER: focus = m_q >= 2 ? IDC_TAP_EDIT_FIRST : 0; break;
    case PAGE_COUPLED: focus = m_q >= 2 ? IDC_CPL_EDIT : 0; break;
    default: focus = m_q >= 2 ? IDC_RED_EDIT_FIRST : 0; break;
    }
    if (focus && m_controls.IsEnabled(focus))
        m_controls.FocusAndSelect(focus);
    GrooveEditorMemory().page = m_page;
}

void CGrooveEditorLogic::HideUnusedColumns()
{
    // Columns beyond the last pass are hidden. With five passes of which two are coupled there are
    // four columns: the coupled group and passes 3, 4 and 5.
    const int u = UsedColumns();
    for (int k = 0; k < GROOVE_PASS_COLUMNS; ++k) {
        const bool shown = k < u;
        if (m_page == PAGE_REDUCTION) {
            for (int id : {IDC_RED_TEXT_FIRST + k, IDC_RED_EDIT_FIRST + k, IDC_RED_SPIN_FIRST + k})
                m_window.ShowControl(id, shown);
            // The first column has no check, so the check of column k has the index k - 1.
            if (k > 0)
                m_window.ShowControl(IDC_RED_CHECK_FIRST + k - 1, shown);
        } else if (m_page == PAGE_OFFSET) {
            for (int id : {IDC_OFS_TEXT_FIRST + k, IDC_OFS_EDIT_FIRST + k, IDC_OFS_SPIN_FIRST + k})
                m_window.ShowControl(id, shown);
        } else if (m_page == PAGE_TAPER) {
            for (int id : {IDC_TAP_TEXT_FIRST + k, IDC_TAP_EDIT_FIRST + k, IDC_TAP_SPIN_FIRST + k})
                m_window.ShowControl(id, shown);
        }
    }
    // With two coupled passes the texts of the third have nothing to show.
    if (m_page == PAGE_COUPLED && m_c == 2) {
        m_window.ShowControl(IDC_CPL_TEXT_3, false);
        m_window.ShowControl(IDC_CPL_TEXT_5, false);
    }
}

// Writes the marked pages in the order of their numbers to the current cell. The mark is taken off
// before the page is written, and pages without a mark cost nothing.
void CGrooveEditorLogic::CommitPending()
{
    for (int page = PAGE_REDUCTION; page <= PAGE_COUPLED; ++page) {
        bool& pending = m_pending[size_t(page - GROOVE_PAGE_FIRST)];
        if (!pending)
            continue;
        pending = false;
        CommitPage(page);
    }
    m_pendingGeneral = false;
}

// All pages are filled, not just the shown one, because filling also renews m_cache, m_offsets and
// m_tapers for the current cell. The enabling comes last, since it depends on the cell's flags.
void CGrooveEditorLogic::RefreshPages()
{
    for (int page = PAGE_REDUCTION; page <= PAGE_COUPLED; ++page)
        FillPage(page);
    ApplyEnabling();
}

void CGrooveEditorLogic::UpdateTitle()
{
    CString title = FormatCaption(m_caption, m_q + 1);
    // Row 0 has no pass name in the title, so the title then gives only the position, counted from
    // 1.
    if (m_p > 0 && m_p < m_working.GetRowCount())
        title += ", " + m_working.GetPassName(m_p);
    if (title.GetLength() > TITLE_LIMIT)
        title = title.Left(TITLE_LIMIT);
    m_window.SetTitle(title);
}

void CGrooveEditorLogic::ApplyToDocument()
{
    // Values still pending go into the working plan first; without that the document would miss
    // them. The document then receives the whole working plan and recalculates it, while the
    // editor goes on with its own.
    CommitPending();
    m_documentPlan = m_working;
    m_documentPlan.Recalculate();
    m_modified = false;
    m_controls.Enable(IDC_GROOVE_APPLY, false);
}

// Answers 1 when there are changes that Apply has not handed over. The document plan is not
// touched here, so taking the working plan over is left to the caller.
int CGrooveEditorLogic::OK()
{
    CommitPending();
    return m_modified ? 1 : 0;
}

void CGrooveEditorLogic::ReportRefusedOK()
{
    // The cause of the refusal goes in front of the general text, so that it stays readable after
    // OK was pressed.
    const CString reason = m_reason;
    CString line = AfxLoadString(IDS_GROOVE_OK_REFUSED);
    if (!reason.IsEmpty())
        line = reason + " " + line;
    m_reason = line;
    m_refusalOpen = false;
    m_controls.SetText(IDC_GROOVE_REASON, line);
}

// Keeps the text in m_reason as well as in the control, because ReportRefusedOK needs it later.
// The counter goes up with each refusal and is not reset when the reason is cleared.
void CGrooveEditorLogic::ShowRefusal(const CString& reason)
{
    MessageBeep(MB_OK);
    ++m_refusals;
    m_refusalOpen = true;
    m_reason = reason;
    m_controls.SetText(IDC_GROOVE_REASON, reason);
}

void CGrooveEditorLogic::ClearRefusal()
{
    m_refusalOpen = false;
    // The control is left alone when there is no text to remove.
    if (m_reason.IsEmpty())
        return;
    m_reason = CString();
    m_controls.SetText(IDC_GROOVE_REASON, m_reason);
}

void CGrooveEditorLogic::ToggleMode()
{
    // Only the preview and the panel can be swapped; with the report bit set the exclusive or
    // would change a choice that is not visible.
    if (m_mode > GROOVE_MODE_PANEL)
        return;
    m_mode ^= GROOVE_MODE_PANEL;
    m_controls.SetText(IDC_GROOVE_MODE, PackString(m_mode & GROOVE_MODE_PANEL ? IDS_GROOVE_MODE_PANEL
                                                                                      : IDS_GROOVE_MODE_PREVIEW));
    ShowModeControls();
    m_window.ListChanged(true);
}

void CGrooveEditorLogic::ShowModeControls()
{
    // The report matches neither test, so both groups are hidden in it.
    const bool preview = m_mode == 0, panel = m_mode == GROOVE_MODE_PANEL;
    for (int id : GroovePageControls(GROOVE_PREVIEW_GROUP))
        m_window.ShowControl(id, preview);
    for (int id : GroovePageControls(GROOVE_PANEL_GROUP))
        m_window.ShowControl(id, panel);
    m_controls.Enable(IDC_GROOVE_MODE, m_mode <= GROOVE_MODE_PANEL);
    if (panel)
        FillPanel();
    if (preview)
        m_window.PreviewChanged();
}

void CGrooveEditorLogic::OnViewCommand(int command)
{
    // The report has a bit of its own beside the panel's, so the panel choice is kept during the
    // report and is back when another view is chosen.
    if (command == CMD_VIEW_REPORT)
        m_mode |= GROOVE_MODE_REPORT;
    else
        m_mode &= ~GROOVE_MODE_REPORT;
    const bool layout = m_list.SetViewMode(command);
    m_window.CheckTool(command);
    // The next editor opens with this command; Init maps a value outside the range to the medium
    // view.
    GrooveEditorMemory().viewCommand = command;
    ShowModeControls();
    m_window.ListChanged(layout);
}

void CGrooveEditorLogic::OnParameterCommand(int id)
{
    // Relies on the parameter ids from ID_SHAPE_CODE to ID_TAPER being one range; anything outside
    // is ignored.
    if (id < ID_SHAPE_CODE || id > ID_TAPER)
        return;
    m_list.SetDisplayedParameter(id);
    m_window.CheckTool(id);
    GrooveEditorMemory().parameter = id;
    m_window.ListChanged(false);
}

void CGrooveEditorLogic::OnPreviewOption() { m_window.PreviewChanged(); }

// Builds up to four pictures: slot 0 the current cell, slot 1 the same position one pass earlier,
// slots 2 and 3 the two halves of the groove. A slot stays null when its check is off or it has no
// position, so the caller has to test each one. Outside the preview mode all are null.
GroovePreviewTemplates CGrooveEditorLogic::BuildPreview()
{
    GroovePreviewTemplates out;
    if (m_mode != 0 || m_m == 0)
        return out;
    CWalzposition* current = m_working.GetPosition(m_p, m_q);
    if (!current)
        return out;
    if (m_controls.GetCheck(IDC_PREVIEW_CURRENT))
        out[0] = std::make_unique<CSMonitor>(*current, MONITOR_MODE_PLAIN, 0, 0);
    // Row 0 has no earlier pass to compare with.
    if (m_controls.GetCheck(IDC_PREVIEW_PREVIOUS) && m_p > 0)
        if (CWalzposition* previous = m_working.GetPosition(m_p - 1, m_q))
            out[1] = std::make_unique<CSMonitor>(*previous, MONITOR_MODE_PLAIN, 1, 0);
    if (m_controls.GetCheck(IDC_PREVIEW_GROOVE)) {
        CWalzposition* groove = current;
        // A cell with a first-stand cap is drawn with the groove of pass 1 at the same position.
        if ((m_working.GetSectionFlags(m_p, m_q) & FLAG_FIRST_STAND) && m_n >= 1)
            groove = m_working.GetPosition(1, m_q);
        const int dims = m_controls.GetCheck(IDC_PREVIEW_DIMENSIONS) ? 1 : 0;
        out[2] = std::make_unique<CSMonitor>(*groove, PREVIEW_MODE_ENTRY, 0, dims);
        out[3] = std::make_unique<CSMonitor>(*groove, PREVIEW_MODE_EXIT, 0, dims);
    }
    return out;
}

// The code travels as the extra argument, and the roll's cap height goes along as the value, 0
// without roll dimensions. No page is marked as pending, because the plan already holds the
// change; the pages are refilled instead, since shape, measures and enabling may all differ now.
int CGrooveEditorLogic::SetSectionCode(int code)
{
    const CWalzenabmessung* dims = m_working.GetRollDimensions();
    const double edge = dims ? dims->m_values[ROLL_CAP_HEIGHT] : 0.0;
    const int result = EditCellValue(ID_SHAPE_CODE, edge, code);
    if (result) {
        m_modified = true;
        m_controls.Enable(IDC_GROOVE_APPLY, true);
        RefreshPages();
        m_window.PreviewChanged();
        if (m_mode == GROOVE_MODE_PANEL)
            FillPanel();
    }
    return result;
}

// The refusal is shown here, so a caller only has to leave the menu closed.
EShapeMenuAccess CGrooveEditorLogic::ShapeMenuAccess(int item)
{
    const EShapeMenuAccess access = m_list.MenuAccess(item);
    if (access == EShapeMenuAccess::Refused)
        ShowRefusal(AfxLoadString(IDS_GROOVE_SHAPE_REFUSED));
    return access;
}

int CGrooveEditorLogic::OnMenuCommand(int item, int command)
{
    if (item < 0 || item >= m_list.GetItemCount())
        return 0;
    // The new code is made from the flags of the clicked item, which need not be the current cell
    // yet. 0 means that the command is unknown, and then the selection stays where it was.
    const int code = CGrooveCellList::CodeFromMenuCommand(m_list.Item(item).data, command);
    if (code == 0)
        return 0;
    // SetSectionCode edits the cell at m_p and m_q, so the clicked item has to become the current
    // cell first.
    SetCellFromSelection(item);
    return SetSectionCode(code);
}

// ---- shared page helpers ----

int CGrooveEditorLogic::ColumnPass(int column) const
{
    // The first column is pass 1 and, with coupling, stands for the whole coupled group. With two
    // coupled passes the next columns are passes 3, 4 and 5; without coupling they are 2, 3 and 4.
    // The result may lie beyond the last pass, so callers compare it with m_n.
    if (column == 0)
        return 1;
    return m_c > 0 ? column + m_c : column + 1;
}

int CGrooveEditorLogic::UsedColumns() const { return m_c == 0 ? m_n : m_n + 1 - m_c; }

bool CGrooveEditorLogic::IsPassEditable(int pass) const
{
    // Row 0 is the stock's row and cannot be edited. With coupling, pass 2 and, when three are
    // coupled, pass 3 follow pass 1 and are refused as well.
    if (pass <= 0 || pass > m_n)
        return false;
    if (pass == 1 || m_c == 0)
        return true;
    if (pass == 2)
        return false;
    return !(pass == 3 && m_c == COUPLED_MAX);
}

// True where the spread ends: the pass before has it and pass r no longer does. Positions 0 and 1
// do not qualify, and the bounds are tested first because the flags are read at r - 1.
bool CGrooveEditorLogic::PassCondition(int r, int q) const
{
    if (r <= 0 || r > m_n || q < 2 || q >= m_m)
        return false;
    return HasSpread(m_working.GetSectionFlags(r - 1, q)) && !HasSpread(m_working.GetSectionFlags(r, q));
}

// The angle is asked first, then the length; with neither checked the answer is percent, so there
// is always a valid mode.
int CGrooveEditorLogic::ScaleMode() const
{
    if (m_controls.GetCheck(IDC_TAP_MODE_ANGLE))
        return TAPER_OVER_ANGLE;
    if (m_controls.GetCheck(IDC_TAP_MODE_LENGTH))
        return TAPER_OVER_SEGMENT;
    return TAPER_PERCENT;
}

// Reductions of successive passes multiply in what they leave: 20 % and 25 % leave 0.8 * 0.75 =
// 0.6, which is 40 % together and not 45 %. The values come in as fractions, the result is in
// percent, and without coupled passes it is 0.
double CGrooveEditorLogic::Combined(const std::vector<double>& v) const
{
    double remaining = 1.0;
    for (int i = 1; i <= m_c && size_t(i) < v.size(); ++i)
        remaining *= 1.0 - v[size_t(i)];
    return PERCENT - PERCENT * remaining;
}

// Null for an empty plan or a cell without a position or section, so callers test it before
// reading a measure.
CQuerschnitt* CGrooveEditorLogic::Section() const
{
    if (m_m == 0)
        return nullptr;
    CWalzposition* position = m_working.GetPosition(m_p, m_q);
    return position ? position->GetSection() : nullptr;
}

void CGrooveEditorLogic::MarkPage(int page)
{
    // The mark makes CommitPending write the page later. A page number outside the range marks no
    // page but still counts as a modification.
    if (page >= PAGE_REDUCTION && page <= PAGE_COUPLED)
        m_pending[size_t(page - GROOVE_PAGE_FIRST)] = true;
    m_pendingGeneral = true;
    m_modified = true;
    m_controls.Enable(IDC_GROOVE_APPLY, true);
    m_window.PreviewChanged();
}

void CGrooveEditorLogic::Accepted(int page) { MarkPage(page); }

// Sets the edit and the cache together. ReadEdit compares the two, so a value shown by the program
// is not mistaken for one that was typed.
void CGrooveEditorLogic::ShowValue(int edit, double x)
{
    m_controls.FloatEdit(edit).SetValue(x);
    m_cache[edit] = x;
}

void CGrooveEditorLogic::ApplyEnabling()
{
    const int flags = m_m > 0 ? m_working.GetSectionFlags(m_p, m_q) : 0;
    // The shape page needs a cell with q > 0, while the segment page also works at position 0;
    // both need a pass that can be edited.
    const bool cell = m_p > 0 && m_q > 0 && IsPassEditable(m_p);
    const bool cellPass = m_p > 0 && IsPassEditable(m_p);
    // Holds only the controls with a condition; one that is missing here counts as enabled.
    std::map<int, bool> rule;
    // With coupled passes the first column shows their combined reduction, which is worked out
    // from several values and cannot be typed here. The coupled page has the edit for it.
    rule[IDC_RED_EDIT_FIRST] = m_q >= 2 && m_c == 0;
    for (int k = 1; k < GROOVE_PASS_COLUMNS; ++k)
        rule[IDC_RED_EDIT_FIRST + k] = m_q >= 2;
    for (int k = 0; k < GROOVE_PASS_COLUMNS; ++k) {
        rule[IDC_OFS_EDIT_FIRST + k] = m_q >= 2;
        rule[IDC_TAP_EDIT_FIRST + k] = m_q >= 2;
    }
    rule[IDC_CPL_EDIT] = m_q >= 2;
    rule[IDC_RED_CHECK_FIRST] = m_c == 0 && m_n >= 2 && PassCondition(2, m_q);
    // The check with index j belongs to pass 2 + j without coupling and to pass c + 1 + j with it:
    // index 1 is pass 3, or pass 4 with two coupled passes.
    for (int j = 1; j < 4; ++j) {
        const int r = m_c == 0 ? 2 + j : m_c + 1 + j;
        const bool counted = m_c == 0 ? m_n >= r : m_n >= r - 1;
        rule[IDC_RED_CHECK_FIRST + j] = counted && PassCondition(r, m_q);
    }
    // The first two rows are enabled where the code with the added bit is a known one, since
    // CellShapeCheck builds exactly that code. The dimension rows depend on the kind of shape.
    const bool cellRows[GROOVE_CELL_ROWS] = {
        cell && IsKnownSectionCode(flags | SECTION_EDGE_CAP), cell && IsKnownSectionCode(flags | SECTION_FLANK),
        cell && IsConvexShape(flags), cell && IsFlatShape(flags), cell && IsSymmetricShape(flags)};
    for (int k = 0; k < GROOVE_CELL_ROWS; ++k)
        rule[IDC_CELL_CHECK_FIRST + k] = rule[IDC_CELL_EDIT_FIRST + k] = cellRows[k];
    for (int id : {IDC_SEG_OWN_RADII, IDC_SEG_LABEL_RADII, IDC_SEG_ENTRY_RADIUS, IDC_SEG_EXIT_RADIUS, IDC_SEG_EXTENT,
                   IDC_SEG_RATIO, IDC_SEG_DEPTH, IDC_SEG_WIDTH, IDC_SEG_ENTRY_ANGLE, IDC_SEG_EXIT_ANGLE})
        rule[id] = cellPass;
    // An up-down follows its edit.
    for (const SGrooveEdit& e : GrooveEdits())
        if (rule.count(e.edit))
            rule[e.spin] = rule[e.edit];
    const bool perCellPage = m_page == PAGE_CELL_SHAPE || m_page == PAGE_CELL_SEGMENT;
    // Only the shown page is gone through; enabling controls of the others would undo what
    // SelectPage has done.
    for (int id : GroovePageControls(m_page)) {
        auto it = rule.find(id);
        bool on = it == rule.end() || it->second;
        // On a pass that cannot be edited (the stock's row, coupled passes)
        // nothing of the per-cell pages can be changed.
        if (perCellPage && !cellPass)
            on = false;
        m_controls.Enable(id, on);
    }
    // These three copy from the current cell and are offered on the per-cell pages alone. The
    // button for positions with the same section is not limited here.
    for (int id : {IDC_COPY_POSITION, IDC_COPY_PASS, IDC_COPY_ALL})
        m_controls.Enable(id, perCellPage);
}

// Filling reads the working plan and changes nothing in it. The arrays along the passes are only
// sized for existing positions, so an empty plan is left out.
void CGrooveEditorLogic::FillPage(int page)
{
    if (m_m == 0)
        return;
    switch (page) {
    case PAGE_REDUCTION: FillReduction(); break;
    case PAGE_CELL_SHAPE: FillCellShape(); break;
    case PAGE_CELL_SEGMENT: FillCellSegment(); break;
    case PAGE_OFFSET: FillOffsets(); break;
    case PAGE_TAPER: FillTapers(); break;
    case PAGE_COUPLED:
        if (m_c > 0)
            FillCoupled();
        break;
    default: break;
    }
}

void CGrooveEditorLogic::CommitPage(int page)
{
    if (m_m == 0)
        return;
    switch (page) {
    // The plan already took each reduction when it was entered, so only the texts of the list are
    // renewed. The coupled page has nothing left to write either and falls to the default.
    case PAGE_REDUCTION:
        m_list.UpdateAll(ID_REDUCTION);
        break;
    case PAGE_CELL_SHAPE: CommitCellShape(); break;
    case PAGE_CELL_SEGMENT: CommitCellSegment(); break;
    case PAGE_OFFSET:
        // The whole row of passes is written from m_offsets, not just the edited one, and it goes
        // straight to the plan without the copy that EditCellValue makes.
        for (int r = 1; r <= m_n; ++r)
            m_working.SetPositionValue(r, m_q, ID_OFFSET, m_offsets[size_t(r)]);
        m_list.UpdateAll(ID_OFFSET);
        break;
    case PAGE_TAPER:
        // The tapers are numbers in the current scale mode, so m_tapers and m_scaleMode have to
        // match at this point.
        for (int r = 1; r <= m_n; ++r)
            m_working.SetScaledPositionValue(r, m_q, m_tapers[size_t(r)], m_scaleMode);
        m_list.UpdateAll(ID_TAPER);
        break;
    default: break;
    }
    m_window.ListChanged(false);
}

// ---- taking typed and stepped values ----

bool CGrooveEditorLogic::ReadEdit(int edit, bool stepped, double steppedValue, double& x)
{
    // A stepped value comes from the up-down and not from the text, so it is taken without reading
    // the edit or comparing it.
    if (stepped) {
        x = steppedValue;
        return true;
    }
    CFloatEditLogic& e = m_controls.FloatEdit(edit);
    if (!e.ReadValue(false)) {
        // Text that is no number in the edit's range is put back to the
        // value in force; the reason line says why.
        const CString reason = e.ErrorText();
        ShowValue(edit, m_cache[edit]);
        ShowRefusal(reason);
        return false;
    }
    x = e.GetValue();
    // An unchanged text is no change.
    return x != m_cache[edit];
}

// A typed text is taken when the edit loses the focus. The result is not needed, because TakeEdit
// puts a refused value back by itself.
void CGrooveEditorLogic::OnEditKillFocus(int edit)
{
    bool accepted = false;
    TakeEdit(edit, false, 0.0, accepted);
}

bool CGrooveEditorLogic::OnSpin(int spin, int delta)
{
    const auto& edits = GrooveEdits();
    auto it = std::find_if(edits.begin(), edits.end(), [spin](const SGrooveEdit& e) { return e.spin == spin; });
    // An unknown up-down and a disabled edit are both answered with false, before the plan is
    // asked.
    if (it == edits.end() || !m_controls.IsEnabled(it->edit))
        return false;
    CFloatEditLogic& edit = m_controls.FloatEdit(it->edit);
    if (!edit.CanStep(delta))
        return false;
    bool accepted = false;
    // The plan decides on the stepped value before the edit shows it. After a refusal the edit
    // gets the focus, still with the old value.
    TakeEdit(it->edit, true, edit.GetSteppedValue(delta), accepted);
    if (!accepted)
        m_controls.FocusAndSelect(it->edit);
    return accepted;
}

// Finds the page by the range the edit's id falls into and converts the value to the plan's unit.
// accepted becomes true only if the plan took the value; otherwise the edit goes back to the value
// in force.
void CGrooveEditorLogic::TakeEdit(int edit, bool stepped, double steppedValue, bool& accepted)
{
    accepted = false;
    if (m_m == 0)
        return;
    double x = 0.0;
    if (!ReadEdit(edit, stepped, steppedValue, x))
        return;
    if (edit >= IDC_RED_EDIT_FIRST && edit < IDC_RED_EDIT_FIRST + GROOVE_PASS_COLUMNS) {
        TakeReduction(edit - IDC_RED_EDIT_FIRST, x, accepted);
    } else if (edit >= IDC_CELL_EDIT_FIRST && edit < IDC_CELL_EDIT_FIRST + GROOVE_CELL_ROWS) {
        TakeCellShape(edit - IDC_CELL_EDIT_FIRST, x, accepted);
    } else if (SegmentEdit(edit)) {
        TakeCellSegment(edit, x, accepted);
    } else if (edit >= IDC_OFS_EDIT_FIRST && edit < IDC_OFS_EDIT_FIRST + GROOVE_PASS_COLUMNS) {
        // A column may stand for a pass the plan does not have; the arrays have no entry for it.
        const int pass = ColumnPass(edit - IDC_OFS_EDIT_FIRST);
        if (pass <= 0 || pass > m_n)
            return;
        CPassScope scope(*this, pass);
        accepted = EditCellValue(ID_OFFSET, x, 0) != 0;
        if (accepted) {
            m_offsets[size_t(pass)] = x;
            m_cache[edit] = x;
            m_controls.FloatEdit(edit).SetValue(x);
            Accepted(PAGE_OFFSET);
        } else {
            ShowValue(edit, m_cache[edit]);
        }
    } else if (edit >= IDC_TAP_EDIT_FIRST && edit < IDC_TAP_EDIT_FIRST + GROOVE_PASS_COLUMNS) {
        const int pass = ColumnPass(edit - IDC_TAP_EDIT_FIRST);
        if (pass <= 0 || pass > m_n)
            return;
        CPassScope scope(*this, pass);
        // The scale mode goes along as the extra argument, so the plan knows how to read the
        // number.
        accepted = EditCellValue(ID_TAPER, x, m_scaleMode) != 0;
        if (accepted) {
            m_tapers[size_t(pass)] = x;
            ShowValue(edit, x);
            Accepted(PAGE_TAPER);
        } else {
            ShowValue(edit, m_cache[edit]);
        }
    } else if (edit == IDC_CPL_EDIT) {
        // 30 typed as percent goes to the plan as 0.3. Both pages that show the reductions are
        // filled again, because the combined value in the first column of the reduction page
        // changes too.
        accepted = EditCellValue(ID_COUPLED_REDUCTION, x / PERCENT, 0) != 0;
        if (accepted) {
            FillCoupled();
            FillReduction();
            m_modified = true;
            m_controls.Enable(IDC_GROOVE_APPLY, true);
            m_window.PreviewChanged();
        } else {
            FillCoupled();
        }
    }
}

// ---- page 12060: the reductions of the position along the passes ----

void CGrooveEditorLogic::FillReduction()
{
    // The values are fractions indexed by pass; at() gives 0 for a pass the list does not reach.
    const std::vector<double> v = m_working.GetValueAlongPasses(m_q);
    const auto at = [&](int r) { return r >= 0 && size_t(r) < v.size() ? v[size_t(r)] : 0.0; };
    for (int k = 0; k < GROOVE_PASS_COLUMNS; ++k) {
        const int pass = ColumnPass(k);
        // With coupling the first column shows the combined reduction, already in percent, instead
        // of the value of pass 1.
        const double shown = (k == 0 && m_c > 0) ? Combined(v) : at(pass) * PERCENT;
        ShowValue(IDC_RED_EDIT_FIRST + k, shown);
        m_controls.SetText(IDC_RED_TEXT_FIRST + k, pass <= m_n ? Number(shown) : CString());
    }
    for (int j = 0; j < 4; ++j) {
        // The same mapping from check to pass as in ReductionCheck; the two have to change
        // together.
        const int r = m_c == 0 ? 2 + j : m_c + 1 + j;
        m_controls.SetCheck(IDC_RED_CHECK_FIRST + j, r <= m_n && m_working.IsPositionEnabled(r, m_q));
    }
}

void CGrooveEditorLogic::TakeReduction(int column, double x, bool& accepted)
{
    const int pass = ColumnPass(column);
    if (pass > m_n)
        return;
    {
        // The block ends the scope before the page is filled and marked, so these already see the
        // real current pass again.
        CPassScope scope(*this, pass);
        accepted = EditCellValue(ID_REDUCTION, x / PERCENT, 0) != 0;
    }
    // A refused value is put back: the edits show the values in force.
    FillReduction();
    if (accepted)
        Accepted(PAGE_REDUCTION);
}

CString CGrooveEditorLogic::DescribeReplacedTyped(int typedPass)
{
    // A reduction typed for a pass is the designer's; a later change that
    // lays the position out again (another pass typed, a shape) may replace
    // it, and the reason line says which and by what.
    const std::vector<double> v = m_working.GetValueAlongPasses(m_q);
    CString text;
    // There is no step in the loop head: erase answers the next entry, and the entries that stay
    // step on by hand.
    for (auto it = m_typed.begin(); it != m_typed.end();) {
        const auto [pos, pass] = it->first;
        // Entries of other positions and the pass just typed are kept. The limit is a fraction:
        // 0.2000 typed and 0.2004 now counts as unchanged, while 0.2010 is reported.
        if (pos != m_q || pass == typedPass || pass < 0 || size_t(pass) >= v.size()
            || std::fabs(v[size_t(pass)] - it->second) <= GROOVE_LIMIT_TOLERANCE) {
            ++it;
            continue;
        }
        const CString format = PackString(IDS_GROOVE_TYPED_REPLACED);
        CString item = format;
        if (FormatTakesArguments(format.GetString(), "dff"))
            item.Format(format.GetString(), pass, it->second * PERCENT, v[size_t(pass)] * PERCENT);
        if (!text.IsEmpty())
            text += " ";
        text += item;
        // A reported value is forgotten, so each replacement is named once.
        it = m_typed.erase(it);
    }
    return text;
}

CString CGrooveEditorLogic::DescribePassesOutsideLimits(int typedPass) const
{
    // The other passes take the rest within 0 and 60 %, not within their
    // limit reductions, and a shape change lays the position out anew: the
    // reason line names each pass left outside its limits, with the limit.
    std::vector<CString> passes;
    for (const SLimitBreach& b : m_working.PassesOutsideLimits(m_q, 1)) {
        // With coupled passes the first column stands for all of them.
        if (b.pass == typedPass || (typedPass == 1 && b.pass <= m_c))
            continue;
        // A pack text that is not a format of a pass and two percentages
        // is shown as it stands.
        const CString format = AfxLoadString(b.above ? IDS_GROOVE_PASS_ABOVE : IDS_GROOVE_PASS_BELOW);
        CString text = format;
        if (FormatTakesArguments(format.GetString(), "dff"))
            text.Format(format.GetString(), b.pass, b.reduction * PERCENT, b.limit * PERCENT);
        passes.push_back(text);
    }
    if (passes.empty())
        return CString();
    // The opening text depends on whether a reduction was typed or something else changed the
    // position. The passes follow, separated by commas, and a full stop ends the line.
    CString line = AfxLoadString(typedPass > 0 ? IDS_GROOVE_OUTSIDE_LIMITS : IDS_GROOVE_CHANGE_OUTSIDE_LIMITS);
    for (size_t k = 0; k < passes.size(); ++k)
        line += (k == 0 ? " " : ", ") + passes[k];
    line += ".";
    return line;
}

void CGrooveEditorLogic::ReductionCheck(int index)
{
    const int id = IDC_RED_CHECK_FIRST + index;
    // Check 0 is pass 2 without coupling and, with two coupled passes, pass 3.
    const int r = m_c == 0 ? 2 + index : m_c + 1 + index;
    if (r > m_n)
        return;
    const bool state = m_controls.GetCheck(id);
    int result = 0;
    {
        CPassScope scope(*this, r);
        result = EditCellValue(ID_ENABLE, 0.0, state ? 1 : 0);
    }
    // Switching a pass on can change the reductions along the position, so they are read again. If
    // the plan refuses, the check is taken off to agree with the plan.
    if (state && result)
        FillReduction();
    else if (state)
        m_controls.SetCheck(id, false);
    MarkPage(PAGE_REDUCTION);
}

// ---- page 12061: edge, angle and dimensions of the cell ----

void CGrooveEditorLogic::FillCellShape()
{
    CQuerschnitt* section = Section();
    const CWalzenabmessung* dims = m_working.GetRollDimensions();
    const double defaultAngle = dims ? dims->m_values[ROLL_FLANK_ANGLE] : 0.0;
    // The row order of kCellShapeRows applies to both arrays, as the loop below pairs them by
    // index.
    const int modes[5] = {m_working.GetEdgeMode(m_p, m_q), m_working.GetAngleMode(m_p, m_q),
                          m_working.GetPositionMode(m_p, m_q, ID_FIXED_1),
                          m_working.GetPositionMode(m_p, m_q, ID_FIXED_2),
                          m_working.GetPositionMode(m_p, m_q, ID_FIXED_3)};
    const double values[5] = {
        SectionEdgeValue(section),
        RadToDeg(modes[ROW_ANGLE] ? SectionOffsetValue(section) : defaultAngle),
        section ? section->m_dDimension1 : 0.0,
        section ? section->m_dDimension2 : 0.0,
        section ? section->m_dDimension3 : 0.0,
    };
    for (size_t row = 0; row < kCellShapeRows.size(); ++row) {
        m_controls.SetCheck(kCellShapeRows[row].check, modes[row] != 0);
        ShowValue(kCellShapeRows[row].edit, values[row]);
    }
}

void CGrooveEditorLogic::TakeCellShape(int row, double x, bool& accepted)
{
    const SCellShapeRow& r = kCellShapeRows[size_t(row)];
    int result = 0;
    // The angle is typed in degrees and stored in radians. A dimension is fixed first and written
    // only if the plan allowed that; the edge and the angle get their mode afterwards in
    // CellShapeCheck.
    if (row == ROW_EDGE)
        result = EditCellValue(r.valueId, x, 0);
    else if (row == ROW_ANGLE)
        result = EditCellValue(r.valueId, DegToRad(x), 0);
    else if (EditCellValue(r.modeId, 0.0, 1) == 1)
        result = EditCellValue(r.valueId, x, 0);
    accepted = result != 0;
    if (!accepted) {
        ShowValue(r.edit, m_cache[r.edit]);
        return;
    }
    // The edit shows what was taken (a stepped value too), so that the
    // next step and the page's commit start from it.
    ShowValue(r.edit, x);
    // CellShapeCheck reads the check box, so the check has to be on before the call. Otherwise it
    // would put the default back over the value just taken.
    m_controls.SetCheck(r.check, true);
    MarkPage(PAGE_CELL_SHAPE);
    CellShapeCheck(row);
}

// Passes the state of the check to the plan. Taking the check off also writes the default value
// back; setting it on the edge or angle row adds the matching bit to the section code.
void CGrooveEditorLogic::CellShapeCheck(int row)
{
    const SCellShapeRow& r = kCellShapeRows[size_t(row)];
    const bool state = m_controls.GetCheck(r.check);
    EditCellValue(r.modeId, 0.0, state ? 1 : 0);
    if (!state) {
        CQuerschnitt* section = Section();
        const CWalzenabmessung* dims = m_working.GetRollDimensions();
        double restore = 0.0; // in the edit's unit
        // The edge and the angle go back to the roll's dimensions, a dimension to what the section
        // works out for itself. Without these sources the value is 0.
        switch (row) {
        case ROW_EDGE: restore = dims ? dims->m_values[ROLL_CAP_HEIGHT] : 0.0; break;
        case ROW_ANGLE: restore = RadToDeg(dims ? dims->m_values[ROLL_FLANK_ANGLE] : 0.0); break;
        case 2: restore = section ? section->GetDimension1() : 0.0; break;
        case 3: restore = section ? section->GetDimension2() : 0.0; break;
        default: restore = section ? section->GetDimension3() : 0.0; break;
        }
        ShowValue(r.edit, restore);
        if (EditCellValue(r.valueId, row == ROW_ANGLE ? DegToRad(restore) : restore, 0)) {
            m_window.PreviewChanged();
            // A free dimension follows the section's area: show what the
            // model made of it.
            if (CQuerschnitt* s = row > ROW_ANGLE ? Section() : nullptr) {
                const double fitted[3] = {s->m_dDimension1, s->m_dDimension2, s->m_dDimension3};
                ShowValue(r.edit, fitted[row - ROW_ANGLE - 1]);
            }
        }
    } else if (row == ROW_EDGE || row == ROW_ANGLE) {
        const int flags = m_working.GetSectionFlags(m_p, m_q);
        const int bit = row == ROW_EDGE ? SECTION_EDGE_CAP : SECTION_FLANK;
        // The code is changed only when the bit is missing, which spares a needless shape change.
        // SetSectionCode refills the pages itself.
        if (!(flags & bit))
            SetSectionCode(flags | bit);
    }
    MarkPage(PAGE_CELL_SHAPE);
}

void CGrooveEditorLogic::CommitCellShape()
{
    // All modes are written before any value, so that each value meets the mode the check boxes
    // show.
    for (const SCellShapeRow& r : kCellShapeRows)
        EditCellValue(r.modeId, 0.0, m_controls.GetCheck(r.check) ? 1 : 0);
    for (size_t row = 0; row < kCellShapeRows.size(); ++row) {
        const SCellShapeRow& r = kCellShapeRows[row];
        const double x = m_controls.FloatEdit(r.edit).GetValue();
        // A refused value gives way to the one in force, and the remaining rows are still written.
        if (!EditCellValue(r.valueId, int(row) == ROW_ANGLE ? DegToRad(x) : x, 0))
            ShowValue(r.edit, m_cache[r.edit]);
    }
}

// ---- page 12062: collar radii, segment offsets and flank angles ----

void CGrooveEditorLogic::FillCellSegment()
{
    CQuerschnitt* s = Section();
    // Area, extent and ratio are shown as texts and are not typed, so they do not enter the cache.
    m_controls.SetCheck(IDC_SEG_OWN_RADII, m_working.GetSectionMode(m_p, m_q) != 0);
    ShowValue(IDC_SEG_ENTRY_RADIUS, s ? s->m_dEntryCollarRadius : 0.0);
    ShowValue(IDC_SEG_EXIT_RADIUS, s ? s->m_dExitCollarRadius : 0.0);
    ShowValue(IDC_SEG_DEPTH, s ? s->m_dSegmentDepthOffset : 0.0);
    ShowValue(IDC_SEG_WIDTH, s ? s->m_dSegmentWidthOffset : 0.0);
    ShowValue(IDC_SEG_ENTRY_ANGLE, s ? RadToDeg(s->m_dEntryFlankAngle) : 0.0);
    ShowValue(IDC_SEG_EXIT_ANGLE, s ? RadToDeg(s->m_dExitFlankAngle) : 0.0);
    m_controls.SetText(IDC_SEG_AREA, Number(m_working.GetSectionArea(m_p, m_q)));
    m_controls.SetText(IDC_SEG_EXTENT, Number(m_working.GetSectionExtent(m_p, m_q)));
    m_controls.SetText(IDC_SEG_RATIO, Number(m_working.GetSectionExtentRatio(m_p, m_q) * PERCENT));
}

void CGrooveEditorLogic::TakeCellSegment(int edit, double x, bool& accepted)
{
    // The pointer is followed without a test: TakeEdit calls this only for edits that SegmentEdit
    // knows.
    const SGrooveSegmentEdit& e = *SegmentEdit(edit);
    const bool radius = edit == IDC_SEG_ENTRY_RADIUS || edit == IDC_SEG_EXIT_RADIUS;
    int result = 0;
    // A radius counts only for a cell with its own radii, so that mode is switched on first; if
    // the plan refuses it, the radius is not tried.
    if (radius) {
        if (EditCellValue(ID_OWN_COLLAR_RADII, 0.0, 1))
            result = EditCellValue(e.valueId, x, 0);
    } else {
        result = EditCellValue(e.valueId, e.degrees ? DegToRad(x) : x, 0);
    }
    accepted = result != 0;
    if (!accepted) {
        ShowValue(edit, m_cache[edit]);
        return;
    }
    m_cache[edit] = x;
    MarkPage(PAGE_CELL_SEGMENT);
    if (radius) {
        // OwnRadiiCheck would overwrite both radii with the roll's value if it found the check
        // off.
        m_controls.SetCheck(IDC_SEG_OWN_RADII, true);
        OwnRadiiCheck();
    }
    // Extent and ratio follow from these values, so the whole page is read again.
    FillCellSegment();
}

void CGrooveEditorLogic::OwnRadiiCheck()
{
    const bool state = m_controls.GetCheck(IDC_SEG_OWN_RADII);
    EditCellValue(ID_OWN_COLLAR_RADII, 0.0, state ? 1 : 0);
    // Without radii of its own the cell gets the roll's collar radius on both sides, 0 if there
    // are no roll dimensions.
    if (!state) {
        const CWalzenabmessung* dims = m_working.GetRollDimensions();
        const double d = dims ? dims->m_values[ROLL_COLLAR_RADIUS] : 0.0;
        ShowValue(IDC_SEG_ENTRY_RADIUS, d);
        ShowValue(IDC_SEG_EXIT_RADIUS, d);
        // Both edits are made before the test; written inside the condition, the second would be
        // skipped whenever the first succeeded.
        const int a = EditCellValue(ID_ENTRY_COLLAR_RADIUS, d, 0);
        const int b = EditCellValue(ID_EXIT_COLLAR_RADIUS, d, 0);
        if (a || b)
            m_window.PreviewChanged();
    }
    MarkPage(PAGE_CELL_SEGMENT);
}

// The mode goes first, as the radii depend on it. The offsets and angles are not written again,
// since the plan took them when they were entered.
void CGrooveEditorLogic::CommitCellSegment()
{
    EditCellValue(ID_OWN_COLLAR_RADII, 0.0, m_controls.GetCheck(IDC_SEG_OWN_RADII) ? 1 : 0);
    for (int edit : {IDC_SEG_ENTRY_RADIUS, IDC_SEG_EXIT_RADIUS})
        if (!EditCellValue(SegmentEdit(edit)->valueId, m_controls.FloatEdit(edit).GetValue(), 0))
            ShowValue(edit, m_cache[edit]);
}

// ---- page 12063: offsets along the passes ----

void CGrooveEditorLogic::FillOffsets()
{
    // m_offsets has to mirror the current position for all passes, because CommitPage later writes
    // the whole list back.
    for (int r = 1; r <= m_n; ++r)
        m_offsets[size_t(r)] = m_working.GetPositionValue(r, m_q, ID_OFFSET);
    for (int k = 0; k < GROOVE_PASS_COLUMNS; ++k) {
        const int pass = ColumnPass(k);
        ShowValue(IDC_OFS_EDIT_FIRST + k, pass <= m_n ? m_offsets[size_t(pass)] : 0.0);
    }
    // The texts are packed without gaps, leaving out the passes that follow pass 1. With five
    // passes and two coupled ones they show passes 1, 3, 4 and 5, and the remaining texts are
    // emptied.
    int text = 0;
    for (int r = 1; r <= m_n && text < GROOVE_PASS_COLUMNS; ++r) {
        if ((m_c > 0 && r == 2) || (m_c == COUPLED_MAX && r == 3))
            continue;
        m_controls.SetText(IDC_OFS_TEXT_FIRST + text++, Number(m_offsets[size_t(r)]));
    }
    while (text < GROOVE_PASS_COLUMNS)
        m_controls.SetText(IDC_OFS_TEXT_FIRST + text++, CString());
}

// ---- page 12064: tapers in a scale mode ----

void CGrooveEditorLogic::FillTapers()
{
    // The mode is read from the radio buttons before the values, so edits, list and m_tapers all
    // use the same scale.
    m_scaleMode = ScaleMode();
    m_list.SetScaleMode(m_scaleMode);
    for (int r = 1; r <= m_n; ++r)
        m_tapers[size_t(r)] = m_working.GetScaledPositionValue(r, m_q, m_scaleMode);
    for (int k = 0; k < GROOVE_PASS_COLUMNS; ++k) {
        const int pass = ColumnPass(k);
        ShowValue(IDC_TAP_EDIT_FIRST + k, pass <= m_n ? m_tapers[size_t(pass)] : 0.0);
    }
    for (int k = 0; k < GROOVE_PASS_COLUMNS; ++k)
        m_controls.SetText(IDC_TAP_TEXT_FIRST + k, k + 1 <= m_n ? Number(m_tapers[size_t(k + 1)]) : CString());
}

// ---- page 12065: the coupled passes ----

void CGrooveEditorLogic::FillCoupled()
{
    const std::vector<double> v = m_working.GetValueAlongPasses(m_q);
    // Passes beyond the coupled ones give 0, even if the plan has a reduction for them.
    const auto at = [&](int r) { return r <= m_c && size_t(r) < v.size() ? v[size_t(r)] * PERCENT : 0.0; };
    ShowValue(IDC_CPL_EDIT, at(1));
    const int texts[3] = {IDC_CPL_TEXT_1, IDC_CPL_TEXT_2, IDC_CPL_TEXT_3};
    for (int i = 0; i < 3; ++i)
        m_controls.SetText(texts[i], i + 1 <= m_c ? Number(at(i + 1)) : CString());
    m_controls.SetText(IDC_CPL_TEXT_4, 2 <= m_c ? Number(at(2)) : CString());
    m_controls.SetText(IDC_CPL_TEXT_5, 3 <= m_c ? Number(at(3)) : CString());
    // The total is the combined effect of the coupled passes, not the sum of the texts above it.
    m_controls.SetText(IDC_CPL_TOTAL, Number(Combined(v)));
}

// ---- checks, radios and buttons ----

void CGrooveEditorLogic::OnCheck(int id)
{
    if (m_m == 0)
        return;
    if (id >= IDC_RED_CHECK_FIRST && id < IDC_RED_CHECK_FIRST + 4)
        ReductionCheck(id - IDC_RED_CHECK_FIRST);
    else if (id >= IDC_CELL_CHECK_FIRST && id < IDC_CELL_CHECK_FIRST + GROOVE_CELL_ROWS)
        CellShapeCheck(id - IDC_CELL_CHECK_FIRST);
    else if (id == IDC_SEG_OWN_RADII)
        OwnRadiiCheck();
    else if (id >= IDC_PREVIEW_PREVIOUS && id <= IDC_PREVIEW_DIMENSIONS)
        OnPreviewOption();
}

void CGrooveEditorLogic::OnRadio(int id)
{
    if (id < IDC_TAP_MODE_PERCENT || id > IDC_TAP_MODE_ANGLE || m_m == 0)
        return;
    const int mode = ScaleMode();
    // Choosing the active mode again must not refill the page.
    if (mode == m_scaleMode)
        return;
    m_scaleMode = mode;
    m_list.SetScaleMode(mode);
    m_list.UpdateAll(ID_TAPER);
    // A new mode shows the same tapers in another scale and leaves the plan alone. m_tapers has to
    // be read again, because a later commit would otherwise write old numbers under the new mode.
    FillTapers();
    m_window.ListChanged(false);
}

void CGrooveEditorLogic::OnButton(int id)
{
    switch (id) {
    case IDC_GROOVE_MODE: ToggleMode(); break;
    case IDC_GROOVE_APPLY: ApplyToDocument(); break;
    case IDC_TAP_RECOMPUTE:
        // The rows of the whole plan are computed anew, hence the question first. Afterwards the
        // tapers are read again before the page is marked, so that its commit writes the new ones.
        if (m_m > 0 && AfxMessageBox(IDS_GROOVE_RECOMPUTE_ASK, MB_OKCANCEL) == IDOK) {
            m_working.RecomputeRows();
            m_list.UpdateAll(ID_TAPER);
            FillTapers();
            MarkPage(PAGE_TAPER);
            m_window.ListChanged(false);
        }
        break;
    case IDC_COPY_SAME_SECTION:
    case IDC_COPY_POSITION:
    case IDC_COPY_PASS:
    case IDC_COPY_ALL: CopyValues(id); break;
    default: break;
    }
}

// ---- the multi-position panel ----

void CGrooveEditorLogic::FillPanel()
{
    m_panelPositions.clear();
    std::vector<CString> items;
    if (m_m > 0) {
        const CWalzprodukt& last = m_working.GetRow(m_n);
        // The comparison uses the last pass. Positions 0 and 1 and the current one are not
        // offered.
        for (int j = 2; j < m_m; ++j) {
            if (j == m_q || !last.IsSameSection(j, m_q))
                continue;
            // Filled in step with the list items, so entry i is the position of item i. The list
            // shows it counted from 1.
            m_panelPositions.push_back(j);
            CString s;
            s.Format("%4d", j + 1);
            items.push_back(s);
        }
    }
    m_controls.SetItems(IDC_PANEL_LIST, items);
}

// Copies the values of the shown page from the current position to the cells the button stands
// for, passes from 1 on. Each value goes straight to the plan, without the copy and the messages
// of EditCellValue: a refused one is passed over and the rest go on.
void CGrooveEditorLogic::CopyValues(int button)
{
    m_copied.clear();
    m_copyCells.clear();
    if (m_m == 0)
        return;
    // Taken before the loop, because copying changes the plan from which these reductions come.
    const std::vector<double> v = m_working.GetValueAlongPasses(m_q);
    const auto cache = [this](int edit) { return m_cache[edit]; };
    for (int r = 1; r <= m_n; ++r) {
        for (int j = 0; j < m_m; ++j) {
            // The button for the same section uses every position that FillPanel put in the list,
            // whether or not it is selected there.
            const bool visit =
                button == IDC_COPY_ALL || (button == IDC_COPY_POSITION && j == m_q) ||
                (button == IDC_COPY_PASS && r == m_p) ||
                (button == IDC_COPY_SAME_SECTION &&
                 std::find(m_panelPositions.begin(), m_panelPositions.end(), j) != m_panelPositions.end());
            if (!visit)
                continue;
            // A cell is recorded as visited even if it refuses all values.
            m_copyCells.emplace_back(r, j);
            // Only ids that some cell accepted are collected; they decide which texts are renewed
            // and whether anything counts as changed.
            const auto set = [&](int id, double x, int ival) {
                if (m_working.EditValue(r, j, CPlanEditId(id), x, ival))
                    m_copied.insert(id);
            };
            // The order within a page matters: the shape goes before its reduction, and the modes
            // before the values that depend on them. Cached angles are in degrees and are turned
            // into radians.
            switch (m_page) {
            case PAGE_REDUCTION:
                set(ID_SHAPE_CODE, 0.0, m_working.GetSectionFlags(r, m_q));
                set(ID_REDUCTION, size_t(r) < v.size() ? v[size_t(r)] : 0.0, 0);
                break;
            case PAGE_CELL_SHAPE:
                set(ID_OPTION_2, 0.0, m_controls.GetCheck(kCellShapeRows[ROW_EDGE].check) ? 1 : 0);
                set(ID_OWN_FLANK_ANGLE, 0.0, m_controls.GetCheck(kCellShapeRows[ROW_ANGLE].check) ? 1 : 0);
                set(ID_CAP_HEIGHT, cache(kCellShapeRows[ROW_EDGE].edit), 0);
                set(ID_PRODUCT_FLANK_ANGLE, DegToRad(cache(kCellShapeRows[ROW_ANGLE].edit)), 0);
                break;
            case PAGE_CELL_SEGMENT:
                set(ID_OWN_COLLAR_RADII, 0.0, m_controls.GetCheck(IDC_SEG_OWN_RADII) ? 1 : 0);
                set(ID_ENTRY_COLLAR_RADIUS, cache(IDC_SEG_ENTRY_RADIUS), 0);
                set(ID_EXIT_COLLAR_RADIUS, cache(IDC_SEG_EXIT_RADIUS), 0);
                set(ID_SEGMENT_DEPTH_OFFSET, cache(IDC_SEG_DEPTH), 0);
                set(ID_SEGMENT_WIDTH_OFFSET, cache(IDC_SEG_WIDTH), 0);
                set(ID_ENTRY_FLANK_ANGLE, DegToRad(cache(IDC_SEG_ENTRY_ANGLE)), 0);
                set(ID_EXIT_FLANK_ANGLE, DegToRad(cache(IDC_SEG_EXIT_ANGLE)), 0);
                set(ID_OFFSET, m_offsets[size_t(r)], 0);
                break;
            case PAGE_OFFSET: set(ID_OFFSET, m_offsets[size_t(r)], 0); break;
            case PAGE_TAPER: set(ID_TAPER, m_tapers[size_t(r)], m_scaleMode); break;
            default: break;
            }
        }
    }
    // Each accepted id is renewed in all items, not just in the visited cells.
    for (int id : m_copied)
        m_list.UpdateAll(id);
    if (!m_copied.empty())
        MarkPage(m_page);
    m_window.ListChanged(false);
}

} // namespace brontal
