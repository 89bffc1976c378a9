/*
 * Turns a pass plan into list items with texts, captions and places. Setup stores the plan and the
 * metrics, FillItems creates the items, and the view and parameter setters then rewrite the
 * captions and call ArrangeItems. After an edit, UpdateCell reads the plan again for one cell and
 * leaves the places alone. Captions are built from the stored texts and flags, so those are
 * written first. The plan is held by pointer and read at each refresh, so it has to live as long
 * as the list is refreshed.
 */
#include "designapp/dialogs/GrooveCellList.h"

#include "designapp/dialogs/SectionControlsLogic.h"

#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzposition.h"
#include "rolldesign/pass/ParameterIds.h"
#include "rolldesign/pass/SectionCodes.h"
#include "rolldesign/pass/ShapeNames.h"

#include "geometry/core/NumericHelpers.h"

#include <algorithm>
#include <cmath>

namespace brontal {

namespace {

// Style bits that restrict a cell's shape change to related shapes.
constexpr int FLAG_RESTRICTED_KIND = SECTION_UNUSED;                                     // 0x800
constexpr int CELL_FLAG_FIRST_STAND = SECTION_FIRST_STAND_CAP_1 | SECTION_FIRST_STAND_CAP_2; // 0x600
// The code that a box of the restricted kind becomes.
constexpr int RESTRICTED_BOX_CODE = 2069;
constexpr double CELL_PERCENT = 100.0;
// Picture margins and gaps of the three picture sizes.
struct SPictureLayout {
    int margin;
    int slack; // subtracted from the free width before dividing
    int minGap;
    int maxGap;
};
constexpr SPictureLayout kLargeLayout{4, 8, 4, 20};
constexpr SPictureLayout kMediumLayout{2, 4, 2, 10};
constexpr SPictureLayout kSmallLayout{1, 0, 2, 2};

// The index is the column number that ColumnText switches on and that SGrooveItem::texts uses, so
// the three have to keep the same order. A column with several ids is refreshed by each of them:
// either collar radius rewrites column 6.
const std::array<std::vector<int>, GROOVE_COLUMN_COUNT> kColumns = {{
    {ID_SHAPE_CODE},
    {ID_POSITION},
    {ID_REDUCTION},
    {ID_HEIGHT},
    {ID_WIDTH},
    {ID_SLOPE},
    {ID_COLLAR_RADIUS, ID_ENTRY_COLLAR_RADIUS, ID_EXIT_COLLAR_RADIUS},
    {ID_CAP_HEIGHT},
    {ID_PRODUCT_FLANK_ANGLE},
    {ID_AREA},
    {ID_EXTENT},
    {ID_EXTENT_RATIO},
    {ID_SEGMENT_DEPTH_OFFSET},
    {ID_SEGMENT_WIDTH_OFFSET},
    {ID_ANGLES, ID_ENTRY_FLANK_ANGLE, ID_EXIT_FLANK_ANGLE},
    {ID_OFFSET},
    {ID_TAPER},
}};

CString CellNumber(double x)
{
    CString s;
    s.Format("%.1f", x);
    return s;
}

// Relies on the order of EGrooveView: 0 and 1 are the large views, 2 and 3 the medium ones. The
// report view falls through to the small layout.
const SPictureLayout& LayoutOf(int view)
{
    if (view <= VIEW_LARGE_VALUE)
        return kLargeLayout;
    if (view <= VIEW_MEDIUM_VALUE)
        return kMediumLayout;
    return kSmallLayout;
}

} // namespace

const std::vector<int>& GrooveColumnParams(int column) { return kColumns.at(size_t(column)); }

// An id that stood in two columns would answer the lower one. UpdateCell takes -1 as a sign that
// no text shows the parameter.
int GrooveColumnOfParam(int id)
{
    for (size_t c = 0; c < kColumns.size(); ++c)
        if (std::find(kColumns[c].begin(), kColumns[c].end(), id) != kColumns[c].end())
            return int(c);
    return -1;
}

// Compares the formatted texts, not the numbers: 3.01 and 3.04 both print as 3.0 and give one
// value, while 3.0 and 3.1 give 3.0/3.1.
CString FormatGroovePair(double a, double b)
{
    const CString first = CellNumber(a), second = CellNumber(b);
    return first == second ? first : first + "/" + second;
}

CGrooveCellList::CGrooveCellList()
{
    // ArrangeItems calls this in the report view, and an empty std::function would throw there, so
    // a measure exists from the start.
    m_textWidth = [](const CString& text) { return 7 * text.GetLength(); };
}

void CGrooveCellList::Setup(const CKaliberplan* plan, int passes, int positions, int fontHeight, int nameWidth,
                            int clientWidth, int clientHeight)
{
    m_pPlan = plan;
    // Row 0 comes before the passes, hence one row more than passes. The count is at least 1, so
    // PassOf and PositionOf have no zero divisor.
    m_nRows = std::max(passes, 0) + 1;
    m_nPositions = std::max(positions, 0);
    m_nFontHeight = fontHeight;
    m_nNameWidth = nameWidth;
    m_nClientWidth = clientWidth;
    m_nClientHeight = clientHeight;
    m_columnWidths[0] = nameWidth + GROOVE_REPORT_NAME_EXTRA;
    // With a client width of 800 and a name width of 50 this is (800 - 71) / 16 = 45, giving
    // columns of 46. With 400 it is 20, below the limit of 24, and the columns get 25.
    const int quotient = (clientWidth - (nameWidth + GROOVE_SMALL_EXTRA_WIDTH)) / (GROOVE_COLUMN_COUNT - 1);
    for (int c = 1; c < GROOVE_COLUMN_COUNT; ++c)
        m_columnWidths[size_t(c)] = quotient < GROOVE_REPORT_MIN_QUOTIENT ? GROOVE_REPORT_MIN_WIDTH : quotient + 1;
    // Forgetting the arranged state makes the next ArrangeItems place the items even when view and
    // width are the same as before.
    m_nArrangedView = -1;
    m_nArrangedWidth = -1;
}

void CGrooveCellList::FillItems()
{
    // While this is set, the editor ignores selection changes, so refilling the list does not move
    // its current cell.
    m_bBusy = true;
    m_items.assign(size_t(m_nRows) * size_t(m_nPositions), SGrooveItem{});
    // The texts are written before the second loop because UpdateCaption takes the displayed value
    // from them. Column 0 is left out, as it holds the caption itself.
    for (int i = 0; i < GetItemCount(); ++i)
        for (int c = 1; c < GROOVE_COLUMN_COUNT; ++c)
            m_items[size_t(i)].texts[size_t(c)] = ColumnText(i, c);
    for (int i = 0; i < GetItemCount(); ++i) {
        SGrooveItem& item = m_items[size_t(i)];
        item.data = m_pPlan ? m_pPlan->GetSectionFlags(PassOf(i), PositionOf(i)) : 0;
        item.image = FindSectionCodeIndex(item.data) - 1;
        UpdateCaption(i);
    }
    m_bBusy = false;
    // New items stand at 0, 0, so the next ArrangeItems must not take its early return.
    m_nArrangedView = -1;
}

CString CGrooveCellList::ColumnText(int item, int column) const
{
    // Without a plan the text is empty. Columns 2, 5, 6 and 12 to 14 write 0.0 when the position
    // or its section is missing.
    if (!m_pPlan)
        return CString();
    const int p = PassOf(item), q = PositionOf(item);
    CWalzposition* position = m_pPlan->GetPosition(p, q);
    CQuerschnitt* section = position ? position->GetSection() : nullptr;
    switch (column) {
    case 1: {
        CString s;
        // Positions count from 1 for the user: q = 4 gives "5" in row 0, and "5," followed by the
        // pass name in a pass.
        s.Format("%d", q + 1);
        if (p > 0)
            s += "," + m_pPlan->GetPassName(p);
        return s;
    }
    case 2: return p == 0 || !position ? CellNumber(0.0) : CellNumber(position->m_dReduction * CELL_PERCENT);
    case 3: return CellNumber(SectionMeasure(section, MEASURE_HEIGHT_B));
    case 4: return CellNumber(SectionDimension(section, MEASURE_WIDTH));
    case 5: {
        if (q == 0 || !position)
            return CellNumber(0.0);
        CWalzposition* previous = m_pPlan->GetPosition(p, q - 1);
        // The slope is the width gained since the previous position over this position's length:
        // 10 more over a length of 100 gives atan(0.1), shown as 5.7. A narrowing gives a negative
        // angle, and atan2 needs no division, so a length of 0 is no special case.
        const double d = SectionDimension(section, MEASURE_WIDTH) -
                         SectionDimension(previous ? previous->GetSection() : nullptr, MEASURE_WIDTH);
        const double length = position->m_dLength;
        return CellNumber(RadToDeg(std::atan2(d, length)));
    }
    case 6: return section ? FormatGroovePair(section->m_dEntryCollarRadius, section->m_dExitCollarRadius) : CellNumber(0.0);
    case 7: return CellNumber(SectionEdgeValue(section));
    case 8: return CellNumber(RadToDeg(SectionOffsetValue(section)));
    case 9: return CellNumber(m_pPlan->GetSectionArea(p, q));
    case 10: return CellNumber(m_pPlan->GetSectionExtent(p, q));
    case 11: return CellNumber(m_pPlan->GetSectionExtentRatio(p, q) * CELL_PERCENT);
    case 12: return CellNumber(section ? section->m_dSegmentDepthOffset : 0.0);
    case 13: return CellNumber(section ? section->m_dSegmentWidthOffset : 0.0);
    case 14:
        return section ? FormatGroovePair(RadToDeg(section->m_dEntryFlankAngle), RadToDeg(section->m_dExitFlankAngle))
                       : CellNumber(0.0);
    case 15: return CellNumber(m_pPlan->GetPositionValue(p, q, ID_OFFSET));
    case 16: return CellNumber(m_pPlan->GetScaledPositionValue(p, q, m_scaleMode));
    default: return CString();
    }
}

void CGrooveCellList::UpdateCell(int item, int id)
{
    if (item < 0 || item >= GetItemCount())
        return;
    // An id that no column shows ends here, so callers may pass every id they have edited.
    const int column = GrooveColumnOfParam(id);
    if (column < 0)
        return;
    m_bBusy = true;
    SGrooveItem& it = m_items[size_t(item)];
    if (id == ID_SHAPE_CODE) {
        // The picture and the caption are redone only when the flags differ from the stored ones.
        const int flags = m_pPlan ? m_pPlan->GetSectionFlags(PassOf(item), PositionOf(item)) : 0;
        if (it.data != flags) {
            it.data = flags;
            it.image = FindSectionCodeIndex(flags) - 1;
            UpdateCaption(item);
        }
    } else {
        it.texts[size_t(column)] = ColumnText(item, column);
    }
    // In these views the caption can repeat the text of the displayed column, so it has to follow
    // it. In the others it consists of the shape name alone.
    if (column == GrooveColumnOfParam(m_nParam) &&
        (m_nView == VIEW_LARGE_VALUE || m_nView == VIEW_MEDIUM_VALUE || m_nView == VIEW_SMALL))
        UpdateCaption(item);
    m_bBusy = false;
}

void CGrooveCellList::UpdateAll(int id)
{
    for (int i = 0; i < GetItemCount(); ++i)
        UpdateCell(i, id);
}

CString CGrooveCellList::GetCaption(int item) const { return m_items.at(size_t(item)).texts[0]; }

// Picture views show the shape name and, after the break, the value; the small view shows the
// value in place of the name, and the report shows the name. Row 0 gets a value only for
// ID_POSITION in a picture view.
void CGrooveCellList::UpdateCaption(int item)
{
    SGrooveItem& it = m_items.at(size_t(item));
    const bool passZero = PassOf(item) == 0;
    const bool pictureView = m_nView <= VIEW_MEDIUM_VALUE;
    const int column = GrooveColumnOfParam(m_nParam);
    // Column 0 is the caption, so it cannot serve as its own value; an id without a column gives
    // an empty value too.
    const CString value = column > 0 ? it.texts[size_t(column)] : CString();
    CString caption;
    if (pictureView || m_nView == VIEW_REPORT || m_nParam == ID_SHAPE_CODE || passZero)
        caption = ShapeTypeName(it.data);
    if (pictureView) {
        if (m_nParam == ID_POSITION || (m_nParam != ID_SHAPE_CODE && !passZero)) {
            caption += CString(GROOVE_CAPTION_BREAK);
            caption += value;
        }
    } else if (m_nView == VIEW_SMALL && !passZero && m_nParam != ID_SHAPE_CODE) {
        caption = value;
    }
    it.texts[0] = caption;
}

int CGrooveCellList::ViewOfParam(int command) const
{
    const bool withValue = m_nParam != ID_SHAPE_CODE;
    return command == CMD_VIEW_LARGE ? (withValue ? VIEW_LARGE_VALUE : VIEW_LARGE)
                                     : (withValue ? VIEW_MEDIUM_VALUE : VIEW_MEDIUM);
}

bool CGrooveCellList::SetViewMode(int command)
{
    if (command < CMD_VIEW_LARGE || command > CMD_VIEW_REPORT)
        command = CMD_VIEW_MEDIUM;
    const int before = m_nView;
    m_nViewCommand = command;
    switch (command) {
    case CMD_VIEW_LARGE:
    case CMD_VIEW_MEDIUM: m_nView = ViewOfParam(command); break;
    case CMD_VIEW_SMALL: m_nView = VIEW_SMALL; break;
    default: m_nView = VIEW_REPORT; break;
    }
    // The captions depend on m_nView, so they are rewritten after it has changed and before the
    // items are placed.
    for (int i = 0; i < GetItemCount(); ++i)
        UpdateCaption(i);
    ArrangeItems(m_nClientWidth);
    return (before == VIEW_REPORT) != (m_nView == VIEW_REPORT);
}

void CGrooveCellList::SetDisplayedParameter(int id)
{
    m_nParam = id;
    // Going between ID_SHAPE_CODE and another parameter switches between the views without and
    // with a value. ArrangeItems sees a new view then and places the items again, which is needed
    // because the cell height changes by one text line.
    if (m_nView <= VIEW_MEDIUM_VALUE)
        m_nView = ViewOfParam(m_nViewCommand);
    for (int i = 0; i < GetItemCount(); ++i)
        UpdateCaption(i);
    ArrangeItems(m_nClientWidth);
}

int CGrooveCellList::PictureSize() const
{
    if (m_nView <= VIEW_LARGE_VALUE)
        return GROOVE_PICTURE_LARGE;
    if (m_nView <= VIEW_MEDIUM_VALUE)
        return GROOVE_PICTURE_MEDIUM;
    return GROOVE_PICTURE_SMALL;
}

// With a name width of 50 the cells are 54 wide in the large views, 52 in the medium ones and 71
// otherwise.
int CGrooveCellList::CellWidth() const
{
    if (m_nView <= VIEW_LARGE_VALUE)
        return std::max(m_nNameWidth + 2, GROOVE_PICTURE_LARGE);
    if (m_nView <= VIEW_MEDIUM_VALUE)
        return std::max(m_nNameWidth + 2, GROOVE_PICTURE_MEDIUM);
    return m_nNameWidth + GROOVE_SMALL_EXTRA_WIDTH;
}

// With a font height of 13, a caption with a value makes cells of 69 (large) or 55 (medium), and
// one without a value 56 or 42. The small view does not depend on the font.
int CGrooveCellList::CellHeight() const
{
    const int lines = m_nParam == ID_SHAPE_CODE ? 1 : 2;
    if (m_nView <= VIEW_LARGE_VALUE)
        return lines * m_nFontHeight + GROOVE_LARGE_EXTRA_HEIGHT;
    if (m_nView <= VIEW_MEDIUM_VALUE)
        return lines * m_nFontHeight + GROOVE_MEDIUM_EXTRA_HEIGHT;
    return GROOVE_SMALL_HEIGHT;
}

int CGrooveCellList::Margin() const { return LayoutOf(m_nView).margin; }

void CGrooveCellList::ArrangeItems(int clientWidth, bool force)
{
    if (m_nView <= VIEW_MEDIUM_VALUE)
        m_nView = ViewOfParam(m_nViewCommand == CMD_VIEW_LARGE ? CMD_VIEW_LARGE : CMD_VIEW_MEDIUM);
    m_nClientWidth = clientWidth;
    // Edited texts do not count as a change here, so report columns that should follow new texts
    // need force.
    if (!force && m_nView == m_nArrangedView && clientWidth == m_nArrangedWidth)
        return;
    m_nArrangedView = m_nView;
    m_nArrangedWidth = clientWidth;
    if (m_nView == VIEW_REPORT) {
        m_columnWidths[0] = m_nNameWidth + GROOVE_REPORT_NAME_EXTRA;
        // Each column gets an equal share of the width beside the name column, or its widest text
        // if that is wider. The sum can therefore exceed the client width.
        const int share = (clientWidth - m_columnWidths[0]) / (GROOVE_COLUMN_COUNT - 1);
        for (int c = 1; c < GROOVE_COLUMN_COUNT; ++c) {
            int widest = 0;
            for (const SGrooveItem& it : m_items)
                widest = std::max(widest, m_textWidth(it.texts[size_t(c)]));
            m_columnWidths[size_t(c)] = std::max(share, widest);
        }
        return;
    }
    const SPictureLayout& layout = LayoutOf(m_nView);
    const int passes = m_nRows - 1;
    const int cellW = CellWidth(), cellH = CellHeight();
    // Without passes there is a single column and nothing to divide by. Otherwise six columns of
    // 52 in 400 pixels give (400 - 312 - 4) / 5 = 16, held to the medium maximum of 10. In 300
    // pixels the quotient is negative, the gap stays 2, and the content becomes wider than the
    // client.
    if (m_nView == VIEW_SMALL || passes <= 0)
        m_nGap = layout.minGap;
    else
        m_nGap = std::clamp((clientWidth - m_nRows * cellW - layout.slack) / passes, layout.minGap, layout.maxGap);
    for (int i = 0; i < GetItemCount(); ++i) {
        SGrooveItem& it = m_items[size_t(i)];
        // Passes run to the right and positions downwards. In the medium view with cells of 52 by
        // 55 and a gap of 10, pass 2 of position 1 stands at 2 + 2 * 62 = 126, 2 + 60 = 62.
        it.x = layout.margin + PassOf(i) * (cellW + m_nGap);
        it.y = layout.margin + PositionOf(i) * (cellH + GROOVE_ROW_GAP);
    }
}

int CGrooveCellList::ContentWidth() const
{
    return Margin() * 2 + m_nRows * CellWidth() + (m_nRows - 1) * m_nGap;
}

int CGrooveCellList::ContentHeight() const
{
    // Each position brings its row gap along, so one gap remains below the last row.
    return Margin() * 2 + m_nPositions * (CellHeight() + GROOVE_ROW_GAP);
}

// Uses the places of the last arrangement outside the report view; the report branch does not
// update them. The right and lower edges do not belong to a cell, so a point in a gap gives -1.
int CGrooveCellList::HitTest(int x, int y) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        const SGrooveItem& it = m_items[size_t(i)];
        if (x >= it.x && x < it.x + CellWidth() && y >= it.y && y < it.y + CellHeight())
            return i;
    }
    return -1;
}

int CGrooveCellList::Select(int item)
{
    if (item < 0 || item >= GetItemCount())
        item = 0;
    // An empty list has no item 0 to fall back on, so its selection is -1.
    m_nSelected = GetItemCount() > 0 ? item : -1;
    return m_nSelected;
}

EShapeMenuAccess CGrooveCellList::MenuAccess(int item) const
{
    if (item < 0 || item >= GetItemCount())
        return EShapeMenuAccess::Refused;
    const int p = PassOf(item), q = PositionOf(item);
    const int flags = m_items[size_t(item)].data;
    // The refusals are tested before the restrictions: position 1 of row 0 is refused, although
    // position 1 is otherwise restricted.
    if (q == 0 || p == 0 || (flags & CELL_FLAG_FIRST_STAND))
        return EShapeMenuAccess::Refused;
    const int coupled = m_pPlan ? m_pPlan->GetFirstStandPassCount() : 0;
    if (p == m_nRows - 1 || q == 1 || (p == 1 && coupled > 0))
        return EShapeMenuAccess::Restricted;
    return EShapeMenuAccess::Full;
}

bool CGrooveCellList::IsShapeOffered(int flags, int type)
{
    return CQuertypeMenuLogic::IsShapeOffered(flags, type);
}

int CGrooveCellList::CodeFromMenuCommand(int flags, int command)
{
    if (command >= ID_SHAPE_FIRST && command <= ID_SHAPE_LAST) {
        const int type = kShapeOrder[size_t(command - ID_SHAPE_FIRST)];
        // The restricted bit survives a change of shape. 2069 is 0x815, so the box code carries
        // the 0x800 bit as well.
        if (flags & FLAG_RESTRICTED_KIND)
            return type == SECTION_BOX ? RESTRICTED_BOX_CODE : (type | FLAG_RESTRICTED_KIND);
        return type;
    }
    switch (command) {
    // The options are toggled: the same command sets a bit and removes it again.
    case ID_OPTION_FLANK: return flags ^ SECTION_FLANK;
    case ID_OPTION_EDGE_CAP: return flags ^ SECTION_EDGE_CAP;
    case ID_OPTION_CONVEX: return flags ^ SECTION_CONVEX;
    default: return 0;
    }
}

} // namespace brontal
