// The rules of the groove editor's cell list (CMyListCtrl): one item per
// cell (pass p, position q) of the pass plan at index q (n + 1) + p, its
// picture (the section code's index less one), its 17 column texts and its
// caption, the view state and the displayed parameter, and where the
// picture views place the items. The window (GrooveListCtrl.h) draws what
// this holds; tests read it directly.
#pragma once

#include "designapp/dialogs/GrooveIds.h"

#include "platform/CString.h"

#include <array>
#include <functional>
#include <vector>

class CKaliberplan;

namespace brontal {

// View states of the list.
enum EGrooveView : int {
    VIEW_LARGE = 0,
    VIEW_LARGE_VALUE = 1,
    VIEW_MEDIUM = 2,
    VIEW_MEDIUM_VALUE = 3,
    VIEW_SMALL = 4,
    VIEW_REPORT = 5,
};

inline constexpr int GROOVE_COLUMN_COUNT = 17;
// Picture sizes of the three image lists.
inline constexpr int GROOVE_PICTURE_LARGE = 54;
inline constexpr int GROOVE_PICTURE_MEDIUM = 36;
inline constexpr int GROOVE_PICTURE_SMALL = 20;
// Cell metrics beyond the font: extra width and heights of the cells.
inline constexpr int GROOVE_SMALL_EXTRA_WIDTH = 21;
inline constexpr int GROOVE_SMALL_HEIGHT = 18;
inline constexpr int GROOVE_LARGE_EXTRA_HEIGHT = 43;
inline constexpr int GROOVE_MEDIUM_EXTRA_HEIGHT = 29;
inline constexpr int GROOVE_ROW_GAP = 5;
// Report columns: column 0 is the shape name's width plus this; the others
// share the rest, at least this wide.
inline constexpr int GROOVE_REPORT_NAME_EXTRA = 23;
inline constexpr int GROOVE_REPORT_MIN_WIDTH = 25;
inline constexpr int GROOVE_REPORT_MIN_QUOTIENT = 24;
// The caption's line break.
inline constexpr char GROOVE_CAPTION_BREAK = '\r';

// The parameter ids of each report column; the first names the column.
const std::vector<int>& GrooveColumnParams(int column);
// The column that shows a parameter, -1 for none.
int GrooveColumnOfParam(int id);
// "%.1f", or "%.1f/%.1f" when the two differ.
CString FormatGroovePair(double a, double b);

// How the shape menu opens on a cell.
enum class EShapeMenuAccess { Refused, Full, Restricted };

struct SGrooveItem {
    int data = 0;  // the cell's section flags
    int image = -1; // section code index less one
    std::array<CString, GROOVE_COLUMN_COUNT> texts;
    int x = 0, y = 0; // top-left corner in the picture views
};

class CGrooveCellList {
public:
    // Text widths in pixels (the window measures with its font; the default
    // counts 7 pixels a character).
    using TextWidth = std::function<int(const CString&)>;

    CGrooveCellList();

    // Rows per position n + 1 and m positions of the plan; the font height,
    // the widest shape name in pixels and the client size less the scroll
    // bars; builds the metrics and the column widths.
    void Setup(const CKaliberplan* plan, int passes, int positions, int fontHeight, int nameWidth,
               int clientWidth, int clientHeight);
    void SetTextWidth(TextWidth width) { m_textWidth = std::move(width); }
    // The scale mode of column 16 (page 12064's radio group).
    void SetScaleMode(int mode) { m_scaleMode = mode; }
    // Inserts m (n + 1) items and writes every column.
    void FillItems();
    // Writes one parameter's text of an item; 16854 refreshes the picture.
    void UpdateCell(int item, int id);
    void UpdateAll(int id);
    void UpdateCaption(int item);
    // 16850 to 16853 (anything else counts as 16851); true when the state
    // changed to or from the report view.
    bool SetViewMode(int command);
    void SetDisplayedParameter(int id);
    // Places the items for the client width (or sets the report columns);
    // nothing when state and width are unchanged, unless forced.
    void ArrangeItems(int clientWidth, bool force = false);
    // Selects an item; an index outside the list selects item 0. Answers the
    // selected item.
    int Select(int item);

    // ---- the shape menu ----
    EShapeMenuAccess MenuAccess(int item) const;
    // Whether a restricted menu offers a shape type for the flags: the same
    // type, lens and oval for each other, and lens, box and oval with 0x800.
    static bool IsShapeOffered(int flags, int type);
    // The section code that a menu command makes of the flags (0 for an
    // unknown command).
    static int CodeFromMenuCommand(int flags, int command);

    // ---- what the window shows ----
    int GetItemCount() const { return int(m_items.size()); }
    const SGrooveItem& Item(int i) const { return m_items.at(size_t(i)); }
    CString GetCaption(int item) const;
    int GetViewState() const { return m_nView; }
    bool IsReport() const { return m_nView == VIEW_REPORT; }
    int GetDisplayedParameter() const { return m_nParam; }
    int GetSelected() const { return m_nSelected; }
    int PassOf(int item) const { return item % m_nRows; }
    int PositionOf(int item) const { return item / m_nRows; }
    int ItemOf(int pass, int position) const { return position * m_nRows + pass; }
    // Picture size and cell size of the current picture view.
    int PictureSize() const;
    int CellWidth() const;
    int CellHeight() const;
    int Gap() const { return m_nGap; }
    int Margin() const;
    int ColumnWidth(int column) const { return m_columnWidths.at(size_t(column)); }
    bool IsBusy() const { return m_bBusy; }
    // The extent of the arranged items (for the scroll area).
    int ContentWidth() const;
    int ContentHeight() const;
    // The item at a point of the picture view, -1 for none.
    int HitTest(int x, int y) const;

private:
    CString ColumnText(int item, int column) const;
    int ViewOfParam(int command) const;

    const CKaliberplan* m_pPlan = nullptr;
    int m_nRows = 1;
    int m_nPositions = 0;
    int m_nView = VIEW_MEDIUM_VALUE;
    int m_nViewCommand = CMD_VIEW_MEDIUM;
    int m_nArrangedView = -1;
    int m_nArrangedWidth = -1;
    int m_nParam = ID_POSITION;
    int m_nSelected = -1;
    bool m_bBusy = false;
    int m_scaleMode = 0;
    int m_nFontHeight = 13;
    int m_nNameWidth = 50;
    int m_nClientWidth = 400;
    int m_nClientHeight = 300;
    int m_nGap = 0;
    std::vector<SGrooveItem> m_items;
    std::array<int, GROOVE_COLUMN_COUNT> m_columnWidths{};
    TextWidth m_textWidth;
};

} // namespace brontal
