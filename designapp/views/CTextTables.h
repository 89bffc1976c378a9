// The text tables of the pass design (view mode 16011): a header, the roll
// dimensions, the starting stock, the limit reductions, the stock's mass,
// the elongation summary, the pass list and one table per position of the
// finished product with a column per pass row.
//
// CTextTableBuilder makes the grids from the pass plan (texts only: labels
// from the string tables, numbers formatted here). CTextTableView owns them
// for a view: fonts, layout, painting of the visible band, vertical
// scrolling, and the printed pages. Both are window-free.
#pragma once

#include "designapp/views/CStrg.h"
#include "designapp/dialogs/SharedTextIds.h"
#include "geometry/display/StringGrid.h"
#include "platform/CString.h"
#include "platform/GdiObjects.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDC;
class CKaliberplan;

namespace brontal {

enum ETextTableKind : int {
    TEXT_TABLE_HEADER = 0,
    TEXT_TABLE_ROLLS = 1,
    TEXT_TABLE_PASSES = 2,
    TEXT_TABLE_STOCK = 3,
    TEXT_TABLE_LIMITS = 4,
    TEXT_TABLE_MASS = 5,
    TEXT_TABLE_ELONGATION = 6,
    TEXT_TABLE_POSITION = 7,
};

// Texts of the tables (language table).
enum ETextTableString : UINT {
    IDS_TT_LIMIT_MIN = 12243,
    IDS_TT_LIMIT_MAX = 12244,
    IDS_TT_HEADER = 13101,
    IDS_TT_PLAN_FAILS_CHECKS = 13085, // header: the plan no longer passes its checks
    IDS_TT_AREA_MISSED = 13187,       // header: what the mark after an area means
    IDS_TT_FILE = 13102,
    IDS_TT_BUILT = 13103,
    IDS_TT_PROGRAM = 13104,
    IDS_TT_ROLLS = 13105,
    IDS_TT_SEGMENT_WIDTH_FORMAT = 13108,
    IDS_TT_SEGMENT_ANGLE_FORMAT = 13112,
    IDS_TT_STOCK = 13115,
    IDS_TT_SURFACE_LOSS = 13117,
    IDS_TT_LIMITS = 13119,
    IDS_TT_PASSES = 13120,
    IDS_TT_PASS_FORMAT = 13123,
    IDS_TT_MASS = 13128,
    IDS_TT_ELONGATION = 13133,
    IDS_TT_POSITION_FORMAT = 13140,
};

// The file cell of the header: the text after the last backslash (or
// slash) of the path, upper-cased; string 12020 for no path.
CString TextTableFileName(const CString& path);

// One table; a null grid is a table whose data is missing (skipped).
struct STextTable {
    int kind = TEXT_TABLE_HEADER;
    std::unique_ptr<StringGrid> grid;
};
using TextTableList = std::vector<STextTable>;

class CTextTableBuilder {
public:
    // Rows of the position tables: labels of column 0, rows 1 to 15.
    static constexpr UINT kPositionLabels[15] = {13141, 13142, 13143, 13144, 13145, 13146, 13147, 13148,
                                                 13162, 13149, 13150, 13153, 13151, 13152, 13185};
    // Limit-reduction table: shape-pair keys and their labels (rows 2-16).
    static constexpr WORD kLimitKeys[15] = {0x11, 0x12, 0x14, 0x18, 0x21, 0x22, 0x24, 0x28,
                                            0x41, 0x42, 0x44, 0x48, 0x81, 0x82, 0x84};
    static constexpr UINT kLimitLabels[15] = {13170, 13171, 13172, 13173, 13174, 13175, 13176, 13177,
                                              13178, 13179, 13180, 13181, 13182, 13183, 13184};
    // The roll-dimension table lists at most this many segment widths and
    // angles (the record holds five of each).
    static constexpr int kRollSegments = 5;

    // Tables 0 to 6 and one per position of the finished product; none
    // without a plan or before its 3D groups are built.
    static TextTableList Build(const CKaliberplan* plan, const CString& documentPath);

    static std::unique_ptr<StringGrid> BuildHeader(const CKaliberplan& plan, const CString& documentPath);
    // The reduction of pass row u at position p as the tables show it: the
    // stored one, or for a plan that fails its checks, and beside a groove
    // that does not build its area, the one the shown areas give.
    static double ShownReduction(const CKaliberplan& plan, int u, int p);
    // The section area shown: the nominal one, or the area the groove
    // builds when its fit did not reach the nominal area (marked " *").
    static double ShownArea(const CKaliberplan& plan, int u, int p);
    static bool MissesItsArea(const CKaliberplan& plan, int u, int p);
    static bool AnyMissesItsArea(const CKaliberplan& plan);
    static std::unique_ptr<StringGrid> BuildRollDimensions(const CKaliberplan& plan);
    static std::unique_ptr<StringGrid> BuildStock(const CKaliberplan& plan);
    static std::unique_ptr<StringGrid> BuildLimits(const CKaliberplan& plan);
    static std::unique_ptr<StringGrid> BuildStockMass(const CKaliberplan& plan);
    static std::unique_ptr<StringGrid> BuildElongation(const CKaliberplan& plan);
    static std::unique_ptr<StringGrid> BuildPassList(const CKaliberplan& plan);
    static std::unique_ptr<StringGrid> BuildPosition(const CKaliberplan& plan, int position);
};

// Where one table lands on the printed pages.
struct STablePlacement {
    int table = 0; // index into the list
    int page = 1;
    int y = 0;
};

// The printed pages of tables of the given heights (null slots: height
// < 0, skipped): laid out top down from top + gap, a table that does not
// fit above bottom starts a new page; a table taller than the page stands
// alone on its page (cut at the bottom) and the next one starts a new
// page, so the pages always end.
std::vector<STablePlacement> PaginateTables(const std::vector<int>& heights, int top, int bottom, int gap);

// A view's text tables with their fonts, layout and scroll state.
class CTextTableView {
public:
    static constexpr int kLineStep = 14;        // one scroll line, device units
    static constexpr int kWheelLines = 3;       // scroll lines per wheel notch
    static constexpr int kWheelDelta = 120;     // one notch
    static constexpr double kTitleScale = 1.3;  // title font height
    static constexpr int kBoldWeight = 700;
    static constexpr int kMarginChars = 3;      // left margin on screen: average character widths

    // Scroll codes (as the window reports them).
    enum EScroll { SB_LINE_UP, SB_LINE_DOWN, SB_PAGE_UP, SB_PAGE_DOWN, SB_THUMB_TRACK, SB_OTHER };

    // Builds the tables; with tables, makes the fonts on the screen
    // context, lays out and deletes the fonts; sets the scroll bar for the
    // client height.
    void Setup(const CKaliberplan* plan, const CString& documentPath, CDC* screen, int clientHeight);
    void Destroy();
    bool HasTables() const { return !m_tables.empty(); }
    const TextTableList& GetTables() const { return m_tables; }
    TextTableList& GetTables() { return m_tables; }

    // The three fonts for the device; a printing device gets the shared
    // font scaled from the screen's resolution (screen: a screen context).
    void CreateFonts(CDC* dc, CDC* screen);
    void DeleteFonts();
    bool HasFonts() const { return m_bFonts; }
    // Lays the tables out with the fonts made last; with a width, the
    // header's notice is broken into lines of at most that width.
    void Layout(CDC* dc, int width = 0);
    // The printer's fonts and layout for a page of the given width: when
    // the widest table (the position tables with a column per pass) is
    // wider, the fonts shrink until every table fits, so that no pass's
    // column is cut at the right margin. The screen keeps scale 1.
    void LayoutForPage(CDC* printer, CDC* screen, int width);
    // The factor of the fonts against the shared font (1 on screen).
    double GetFontScale() const { return m_dFontScale; }
    void ResetFontScale() { m_dFontScale = 1.0; }
    // Paints the tables that meet the clip box (nothing while printing).
    void Draw(CDC* dc, CDC* screen);

    // Writes the header's file cell; false when there is no header.
    bool SetHeaderFileName(const CString& path);

    // ---- scrolling (device units) ----
    // Each answers whether the position changed.
    bool OnVScroll(EScroll code, int thumb, int clientHeight);
    // Keys (virtual key codes); false for keys it does not take.
    bool OnKeyDown(UINT key, int clientHeight);
    // Wheel delta: the scroll steps it posts (positive up).
    static int WheelLines(int delta) { return delta * kWheelLines / kWheelDelta; }
    void OnWheel(int delta, int clientHeight);
    void OnSize(int clientHeight);
    bool IsScrollBarShown() const { return m_bScrollBar; }
    int GetScrollPos() const { return m_nScrollPos; }
    int GetScrollMax() const { return m_nScrollMax; }

    // The horizontal bar: shown while the tables with their left margin
    // are wider than the client, so that the last pass columns of a long
    // plan can be reached. Lines, pages and the thumb as the vertical bar
    // (SB_LINE_UP is left).
    void SetClientWidth(int clientWidth);
    bool OnHScroll(EScroll code, int thumb, int clientWidth);
    bool IsHScrollBarShown() const { return m_bHScrollBar; }
    int GetHScrollPos() const { return m_nHScrollPos; }
    int GetHScrollMax() const { return m_nHScrollMax; }
    // The width of the tables with their margins (device units).
    int GetContentWidth() const;

    int GetTotalHeight() const { return m_nTotalHeight; }
    int GetLargestWidth() const { return m_nLargestWidth; }
    int GetAverageCharWidth() const { return m_nAverageChar; }
    int GetLineGap() const { return m_nLineGap; }

    // Printing: true while a job runs (screen paints draw nothing).
    // The end of a job gives the screen its full-size fonts again.
    void SetPrinting(bool printing)
    {
        m_bPrinting = printing;
        if (!printing)
            m_dFontScale = 1.0;
    }
    bool IsPrinting() const { return m_bPrinting; }
    // Draws the tables of one page into the area (left, top, bottom);
    // answers whether more pages follow.
    bool PrintPage(CDC* dc, int page, int left, int top, int bottom);

private:
    void LayoutTable(CDC* dc, STextTable& table, int width);
    bool ScrollTo(int position);

    TextTableList m_tables;
    CFont m_textFont;
    CFont m_boldFont;
    CFont m_titleFont;
    bool m_bFonts = false;
    int m_nAverageChar = 0;
    int m_nLineGap = 0;
    int m_nTotalHeight = 0;
    int m_nLargestWidth = 0;
    bool m_bScrollBar = false;
    int m_nScrollPos = 0;
    int m_nScrollMax = 0;
    bool m_bHScrollBar = false;
    int m_nHScrollPos = 0;
    int m_nHScrollMax = 0;
    bool m_bPrinting = false;
    double m_dFontScale = 1.0;
};

} // namespace brontal
