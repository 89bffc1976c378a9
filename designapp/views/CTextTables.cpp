/*
 * Turns a rolling plan into text tables and lays them out, scrolls, draws and prints them.
 * CTextTableBuilder::Build makes a list of grids tagged with their kind, and CTextTableView keeps
 * that list from Setup until Destroy. A grid may be null where the plan lacks the data; its entry
 * stays in the list and later steps pass over it. Cells point at fonts owned by the view, so fonts
 * are made, handed to the grids and taken away again in a fixed order. Setup and Draw each make
 * and drop their own, while LayoutForPage leaves its fonts alive for PrintPage. Sizes found by
 * Layout are stored and drive scrolling, drawing and page breaks.
 */
#include "designapp/views/CTextTables.h"

#include "designapp/views/CStrg.h"

#include "designapp/DrawingFont.h"

#include "platform/CDC.h"
#include "platform/CRecordingDC.h"
#include "platform/CTime.h"
#include "platform/StringTable.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzposition.h"
#include "rolldesign/pass/PlanTexts.h"
#include "rolldesign/pass/SectionCodes.h"
#include "rolldesign/pass/ShapeNames.h"
#include "rolldesign/sheets/CTitleBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace brontal {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kPercent = 100.0;
constexpr double kPerMille = 0.001;
constexpr double kSquareMmToSquareM = 1e-6;
// The lists below add k - 1 to this index and to the angle one, so the values for successive
// segments must stay next to each other.
constexpr int kSegmentWidthFirst = ROLL_SEGMENT_WIDTH_1;
constexpr int kSegmentAngleFirst = ROLL_SEGMENT_ANGLE_1;
// Section measure and dimension codes of the position tables.
constexpr int kMeasureCode = 9;
constexpr int kDimensionCode = 49;
// Positions 0 and 1 are the stock's; the reduction rows start at 2.
constexpr int kFirstFormedPosition = 2;
// After the area of a groove that does not build its nominal area; the
// header's notice says what it means.
constexpr const char* kAreaMissedMark = " *";

CString Text(UINT id) { return AfxLoadString(id); }

// The format must take exactly one double; it is passed on unchecked.
CString Fmt(const char* format, double value)
{
    CString s;
    s.Format(format, value);
    return s;
}

// Label, value and unit in columns 0 to 2.
void Row(StringGrid& grid, int row, const CString& label, const CString& value, const char* unit)
{
    grid.GetCell(row, 0).m_Text = label;
    grid.GetCell(row, 1).m_Text = value;
    grid.GetCell(row, 2).m_Text = unit;
}

// The area that the groove of pass row u at position p builds when its fit
// ended without reaching the nominal area; nothing otherwise (and for the
// stock row, whose area is the stock's).
std::optional<double> MissedFitArea(const CKaliberplan& plan, int u, int p)
{
    // Row 0 is ruled out before any lookup. In the test below the order matters: null first, then
    // FitContour, and the status is read only after that returned false. A fit that ended with
    // another status gives nothing, and callers then use the nominal area.
    const CWalzposition* pos = u >= 1 ? plan.GetPosition(u, p) : nullptr;
    CQuerschnitt* section = pos ? pos->GetSection() : nullptr;
    if (!section || section->FitContour() || section->m_nFitStatus != FIT_STATUS_MISSED)
        return std::nullopt;
    return section->GetBuiltArea();
}

int ShapeOfRow(const CKaliberplan& plan, int pass, int pos)
{
    // Row 0 has no pass section to ask, so its shape comes from the starting stock, or is 0
    // without one.
    if (pass == 0)
        return plan.GetStartingStock() ? plan.GetStartingStock()->m_nKind : 0;
    return SectionType(plan.GetSectionFlags(pass, pos));
}

// The header's rows: the title, the notice (one row per line it is broken
// into), then the file, the build time and the program.
constexpr int kHeaderRowsAfterNotice = 3;
constexpr int kHeaderNoticeRow = 1;
// Fitting the tables to a printed page: the fonts are made smaller step by
// step, each step aiming a little below the page width, for at most this
// many steps (text widths do not shrink exactly with the font).
constexpr int kPageFitSteps = 6;
constexpr double kPageFitAim = 0.98;

// Counted from the end because the notice above may take several rows: 5 rows put the file at row
// 2, and a notice of three lines makes 7 rows and puts it at row 4.
int HeaderFileRow(const StringGrid& header) { return header.GetRowCount() - kHeaderRowsAfterNotice; }

// The header's notice broken into lines of at most width (nothing without
// a notice or a width): the grid is rebuilt with a row per line.
void BreakHeaderNotice(CDC* dc, STextTable& table, CFont* font, int width)
{
    StringGrid& old = *table.grid;
    const int fileRow = HeaderFileRow(old);
    // The lines of an earlier break are joined again first, so a new width always starts from the
    // whole notice and old breaks do not pile up.
    std::string joined;
    for (int r = kHeaderNoticeRow; r < fileRow; ++r) {
        const std::string part = old.GetCell(r, 0).m_Text.GetString();
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += ' ';
        joined += part;
    }
    // An empty notice leaves the grid as it is, with its blank row.
    if (joined.empty())
        return;
    std::vector<CString> lines{CString(joined.c_str())};
    if (width > 0) {
        CFont* previous = dc->SelectObject(font);
        lines = BreakTextIntoLines(dc, lines.front(), width);
        dc->SelectObject(previous);
    }
    // When the number of lines is unchanged the texts are replaced in place, and the grid with its
    // other cells is kept.
    if (int(lines.size()) == fileRow - kHeaderNoticeRow) {
        for (size_t i = 0; i < lines.size(); ++i)
            old.GetCell(kHeaderNoticeRow + int(i), 0).m_Text = lines[i];
        return;
    }
    const int columns = old.GetColumnCount();
    // Title row, one row per line, then the three closing rows. Only cells are carried over;
    // LayoutTable sets fonts, widths and heights afterwards.
    auto grid = std::make_unique<StringGrid>(kHeaderNoticeRow + int(lines.size()) + kHeaderRowsAfterNotice, columns);
    for (int c = 0; c < columns; ++c)
        grid->GetCell(0, c) = old.GetCell(0, c);
    for (size_t i = 0; i < lines.size(); ++i)
        grid->GetCell(kHeaderNoticeRow + int(i), 0).m_Text = lines[i];
    for (int r = 0; r < kHeaderRowsAfterNotice; ++r)
        for (int c = 0; c < columns; ++c)
            grid->GetCell(HeaderFileRow(*grid) + r, c) = old.GetCell(fileRow + r, c);
    // This destroys the grid that the reference old names, so it has to be the last step, and
    // callers must fetch the grid anew.
    table.grid = std::move(grid);
}

} // namespace

CString TextTableFileName(const CString& path)
{
    if (path.IsEmpty())
        return Text(IDS_UNTITLED);
    std::string s = path.GetString();
    // Both separators count, and the last one wins: "C:\plans\Bar.dat" becomes "BAR.DAT". Without
    // a separator the whole string is the name.
    const size_t cut = s.find_last_of("\\/");
    if (cut != std::string::npos)
        s = s.substr(cut + 1);
    CString name(s.c_str());
    name.MakeUpper();
    return name;
}

// ---- builder ----

TextTableList CTextTableBuilder::Build(const CKaliberplan* plan, const CString& documentPath)
{
    TextTableList tables;
    // No plan or no 3D data gives an empty list, which the view treats as having nothing to show.
    if (!plan || !plan->Has3D())
        return tables;
    // Null grids are added too. The order of the calls below is the order of the tables on screen
    // and on paper.
    auto add = [&](int kind, std::unique_ptr<StringGrid> grid) { tables.push_back({kind, std::move(grid)}); };
    add(TEXT_TABLE_HEADER, BuildHeader(*plan, documentPath));
    add(TEXT_TABLE_ROLLS, BuildRollDimensions(*plan));
    add(TEXT_TABLE_STOCK, BuildStock(*plan));
    add(TEXT_TABLE_LIMITS, BuildLimits(*plan));
    add(TEXT_TABLE_MASS, BuildStockMass(*plan));
    add(TEXT_TABLE_ELONGATION, BuildElongation(*plan));
    add(TEXT_TABLE_PASSES, BuildPassList(*plan));
    // The finished product decides how many position tables there are; without one there are none.
    const int positions = plan->GetFinishedProduct() ? plan->GetFinishedProduct()->GetPositionCount() : 0;
    for (int p = 0; p < positions; ++p)
        add(TEXT_TABLE_POSITION, BuildPosition(*plan, p));
    return tables;
}

double CTextTableBuilder::ShownArea(const CKaliberplan& plan, int u, int p)
{
    // The built area of a missed groove takes precedence over the plan's area, so the tables show
    // what the groove really gives.
    return MissedFitArea(plan, u, p).value_or(plan.GetSectionArea(u, p));
}

bool CTextTableBuilder::MissesItsArea(const CKaliberplan& plan, int u, int p)
{
    return MissedFitArea(plan, u, p).has_value();
}

bool CTextTableBuilder::AnyMissesItsArea(const CKaliberplan& plan)
{
    // Starts at row 1 and position 2, the same cells for which reductions are shown. A row may
    // have fewer positions than the finished product, hence the second bound.
    const int positions = plan.GetFinishedProduct() ? plan.GetFinishedProduct()->GetPositionCount() : 0;
    for (int u = 1; u < plan.GetRowCount(); ++u)
        for (int p = kFirstFormedPosition; p < positions && p < plan.GetRow(u).GetPositionCount(); ++p)
            if (MissesItsArea(plan, u, p))
                return true;
    return false;
}

// Callers pass u of at least 1, since the recomputation reads the row before. Areas of 400 and
// then 320 give 1 - 320 / 400 = 0.2; a previous area of zero gives 0 instead of a division.
double CTextTableBuilder::ShownReduction(const CKaliberplan& plan, int u, int p)
{
    const CWalzposition* pos = plan.GetPosition(u, p);
    if (!pos)
        return 0.0;
    // The stored reductions of a plan that fails its checks need not be
    // what its sections take, nor those of a groove that builds another
    // area than its own: the areas shown tell.
    if (plan.Is3DStale() || MissesItsArea(plan, u, p) || MissesItsArea(plan, u - 1, p)) {
        const double before = ShownArea(plan, u - 1, p);
        return before > 0.0 ? 1.0 - ShownArea(plan, u, p) / before : 0.0;
    }
    return pos->m_dReduction;
}

std::unique_ptr<StringGrid> CTextTableBuilder::BuildHeader(const CKaliberplan& plan, const CString& documentPath)
{
    // Five rows match the header constants: title, notice and the three rows that HeaderFileRow
    // counts from the end. The notice row exists even when its text is empty.
    auto grid = std::make_unique<StringGrid>(5, 2);
    grid->GetCell(0, 0).m_Text = Text(IDS_TT_HEADER);
    // A plan that no longer passes its checks says so above everything, as
    // does one with a groove that does not build its area.
    CString notice;
    if (plan.Is3DStale())
        notice = Text(IDS_TT_PLAN_FAILS_CHECKS);
    // Both notices can apply at once; they share one cell, with a blank between them, and are
    // broken into lines later at layout.
    if (AnyMissesItsArea(plan)) {
        if (!notice.IsEmpty())
            notice += " ";
        notice += Text(IDS_TT_AREA_MISSED);
    }
    grid->GetCell(1, 0).m_Text = notice;
    grid->GetCell(2, 0).m_Text = Text(IDS_TT_FILE);
    grid->GetCell(2, 1).m_Text = TextTableFileName(documentPath);
    grid->GetCell(3, 0).m_Text = Text(IDS_TT_BUILT);
    grid->GetCell(3, 1).m_Text = CTime(plan.Get3DTime()).Format(Text(IDS_DATE_FORMAT).GetString());
    grid->GetCell(4, 0).m_Text = Text(IDS_TT_PROGRAM);
    grid->GetCell(4, 1).m_Text = Text(IDS_PROGRAM_NAME);
    return grid;
}

std::unique_ptr<StringGrid> CTextTableBuilder::BuildRollDimensions(const CKaliberplan& plan)
{
    const CWalzenabmessung* dims = plan.GetRollDimensions();
    if (!dims)
        return nullptr;
    const auto& v = dims->m_values;
    // Five segment widths and five angles are stored: the lists stop there.
    const int n = std::clamp(plan.GetLastPassIndex(), 0, kRollSegments);
    // One title, seven fixed values and two lists of n rows: n = 3 gives 14 rows. The row counter
    // below must end exactly there, so a new fixed value needs a larger grid.
    auto grid = std::make_unique<StringGrid>(2 * n + 8, 3);
    grid->GetCell(0, 0).m_Text = Text(IDS_TT_ROLLS);
    struct SFixed {
        UINT label;
        double value;
    };
    const SFixed fixed[] = {{13107, v[ROLL_DIAMETER]},
                            {13167, v[ROLL_DIAMETER] - v[ROLL_GAP]},
                            {13106, v[ROLL_BORE_DIAMETER]},
                            {13109, v[ROLL_GAP]},
                            {13110, v[ROLL_ENTRY_EDGE_RADIUS]},
                            {13111, v[ROLL_COLLAR_RADIUS]},
                            {13113, v[ROLL_MIN_CAP_RADIUS]}};
    int row = 1;
    for (const SFixed& f : fixed)
        Row(*grid, row++, Text(f.label), Fmt("%.1f", f.value), "mm");
    for (int k = 1; k <= n; ++k) {
        CString label;
        label.Format(UINT(IDS_TT_SEGMENT_WIDTH_FORMAT), k);
        Row(*grid, row++, label, Fmt("%.1f", v[size_t(kSegmentWidthFirst + k - 1)]), "mm");
    }
    for (int k = 1; k <= n; ++k) {
        CString label;
        label.Format(UINT(IDS_TT_SEGMENT_ANGLE_FORMAT), k);
        Row(*grid, row++, label, Fmt("%.1f", v[size_t(kSegmentAngleFirst + k - 1)]), "\xC2\xB0");
    }
    grid->SetColumnAttribute(1, StringGrid::AlignRight);
    return grid;
}

std::unique_ptr<StringGrid> CTextTableBuilder::BuildStock(const CKaliberplan& plan)
{
    const CAusgangsmaterial* stock = plan.GetStartingStock();
    if (!stock)
        return nullptr;
    // The third value is the surface loss per side (what the starting
    // stock dialog calls it), not a corner radius of the section.
    double expansion = 0.0, coefficient = 0.0, surfaceLoss = 0.0;
    // The call fills three values in this order, while the table shows the third one first. The
    // other two are fractions, so 0.012 appears as 1.20 %.
    stock->GetParameters(expansion, coefficient, surfaceLoss);
    auto grid = std::make_unique<StringGrid>(4, 3);
    grid->GetCell(0, 0).m_Text = Text(IDS_TT_STOCK);
    Row(*grid, 1, Text(IDS_TT_SURFACE_LOSS), Fmt("%.2f", surfaceLoss), "mm");
    Row(*grid, 2, Text(13116), Fmt("%.2f", expansion * kPercent), "%");
    Row(*grid, 3, Text(13118), Fmt("%.2f", coefficient * kPercent), "%");
    grid->SetColumnAttribute(1, StringGrid::AlignRight);
    return grid;
}

std::unique_ptr<StringGrid> CTextTableBuilder::BuildLimits(const CKaliberplan& plan)
{
    const CGrenzabnahme* limits = plan.GetGrenzabnahme();
    if (!limits)
        return nullptr;
    // Title, column heads and fifteen limits. Keys and labels are read with the same index and
    // must stay in the same order.
    auto grid = std::make_unique<StringGrid>(17, 3);
    grid->GetCell(0, 0).m_Text = Text(IDS_TT_LIMITS);
    grid->GetCell(1, 1).m_Text = Text(IDS_TT_LIMIT_MIN);
    grid->GetCell(1, 2).m_Text = Text(IDS_TT_LIMIT_MAX);
    for (int i = 0; i < 15; ++i) {
        double lo = 0.0, hi = 0.0;
        // A failed lookup is shown as 0.0 for both bounds, whatever it may have left in the
        // variables.
        if (!limits->GetLimits(kLimitKeys[i], lo, hi))
            lo = hi = 0.0;
        grid->GetCell(2 + i, 0).m_Text = Text(kLimitLabels[i]);
        grid->GetCell(2 + i, 1).m_Text = Fmt("%.1f", lo * kPercent);
        grid->GetCell(2 + i, 2).m_Text = Fmt("%.1f", hi * kPercent);
    }
    grid->SetColumnAttribute(1, StringGrid::AlignRight);
    grid->SetColumnAttribute(2, StringGrid::AlignRight);
    return grid;
}

std::unique_ptr<StringGrid> CTextTableBuilder::BuildStockMass(const CKaliberplan& plan)
{
    const CAusgangsmaterial* stock = plan.GetStartingStock();
    if (!stock || plan.GetRowCount() == 0)
        return nullptr;
    double e = 0.0, k = 0.0, surfaceLoss = 0.0;
    stock->GetParameters(e, k, surfaceLoss);
    const double rho = stock->m_dDensity;
    const double length = plan.GetRow(0).GetTotalLength();
    const double a0 = stock->GetArea(STOCK_SIZE_COLD);
    const double a3 = stock->GetArea(STOCK_SIZE_HOT_UNEXPANDED);
    // Divides the total length of row 0 back to the length d before expansion. With e = 0.015 and
    // k = 0.005 the divisor is 1.01, so 202 mm comes from d = 202 / 1.01 = 200 mm, and row 3 shows
    // 1.015 * 200 = 203 mm.
    const double divisor = e + 1.0 - k;
    const double d = divisor != 0.0 ? length / divisor : 0.0;
    auto grid = std::make_unique<StringGrid>(8, 3);
    grid->GetCell(0, 0).m_Text = Text(IDS_TT_MASS);
    Row(*grid, 1, Text(stock->m_nKind == SECTION_ROUND ? 13165 : 13166), Fmt("%.1f", stock->GetSize(STOCK_SIZE_COLD)),
        "mm");
    Row(*grid, 2, Text(13129), Fmt("%.1f", a3), "mm\xC2\xB2");
    Row(*grid, 3, Text(13130), Fmt("%.1f", d), "mm");
    Row(*grid, 4, Text(13131), Fmt("%.1f", (e + 1.0) * d), "mm");
    Row(*grid, 5, Text(13137), Fmt("%.1f", rho), "kg/m\xC2\xB3");
    // Area in square metres times density is mass per metre: 400 mm² at 7850 kg/m³ gives 3.14
    // kg/m.
    Row(*grid, 6, Text(13138), Fmt("%.3f", a0 * kSquareMmToSquareM * rho), "kg/m");
    // The length stays in millimetres, so the product comes out in grams and needs no further
    // factor: 400 mm², 200 mm and 7850 kg/m³ give 628 g.
    Row(*grid, 7, Text(13132), Fmt("%.1f", a3 * kSquareMmToSquareM * d * rho), "g");
    grid->SetColumnAttribute(1, StringGrid::AlignRight);
    return grid;
}

std::unique_ptr<StringGrid> CTextTableBuilder::BuildElongation(const CKaliberplan& plan)
{
    const int n = plan.GetRowCount() - 1;
    if (n < 0)
        return nullptr;
    const CWalzprodukt& last = plan.GetRow(n);
    // Finds the position with the smallest area in the last row; the strict comparison lets the
    // first of equal areas win. It is shown counted from 1.
    int b = 0;
    double smallest = std::numeric_limits<double>::max();
    for (int p = 0; p < last.GetPositionCount(); ++p) {
        const double a = plan.GetSectionArea(n, p);
        if (a < smallest) {
            smallest = a;
            b = p;
        }
    }
    // Reductions combine by multiplying what each pass leaves: 0.2 and 0.1 keep 0.8 * 0.9 = 0.72,
    // a total of 28.0 %. With the stock row alone the product stays 1 and the total is 0.
    double kept = 1.0;
    for (int i = 1; i <= n; ++i)
        kept *= 1.0 - ShownReduction(plan, i, b);
    auto grid = std::make_unique<StringGrid>(5, 3);
    grid->GetCell(0, 0).m_Text = Text(IDS_TT_ELONGATION);
    CString count, position;
    count.Format("%d", n);
    position.Format("%d", b + 1);
    Row(*grid, 1, Text(13134), count, "");
    Row(*grid, 2, Text(13135), position, "");
    Row(*grid, 3, Text(13136), Fmt("%.1f", (1.0 - kept) * kPercent), "%");
    Row(*grid, 4, Text(13186), Fmt("%.1f", last.GetTotalLength()), "mm");
    grid->SetColumnAttribute(1, StringGrid::AlignRight);
    return grid;
}

std::unique_ptr<StringGrid> CTextTableBuilder::BuildPassList(const CKaliberplan& plan)
{
    const int n = std::max(plan.GetRowCount() - 1, 0);
    // Four rows come before the passes, title and headings, so pass i lands in row 3 + i. Row 0 of
    // the plan is the stock and gets no line.
    auto grid = std::make_unique<StringGrid>(n + 4, 3);
    grid->GetCell(0, 0).m_Text = Text(IDS_TT_PASSES);
    grid->GetCell(1, 0).m_Text = Text(13121);
    grid->GetCell(2, 0).m_Text = Text(13122);
    grid->GetCell(3, 1).m_Text = Text(13124);
    grid->GetCell(3, 2).m_Text = Text(13125);
    for (int i = 1; i <= n; ++i) {
        const CErstkontakt* contact = plan.GetRow(i).GetErstkontakt();
        CString label;
        label.Format(UINT(IDS_TT_PASS_FORMAT), plan.GetPassName(i).GetString());
        grid->GetCell(3 + i, 0).m_Text = label;
        // The stored angle is in radians; the table shows degrees.
        grid->GetCell(3 + i, 1).m_Text = Fmt("%.2f", contact->m_values[CONTACT_RESULT_ANGLE] * kRadToDeg);
        grid->GetCell(3 + i, 2).m_Text = Fmt("%.1f", contact->m_values[CONTACT_RESULT_SHIFT]);
    }
    grid->SetColumnAttribute(1, StringGrid::AlignRight);
    grid->SetColumnAttribute(2, StringGrid::AlignRight);
    return grid;
}

std::unique_ptr<StringGrid> CTextTableBuilder::BuildPosition(const CKaliberplan& plan, int p)
{
    const int n = plan.GetRowCount() - 1;
    if (n < 0)
        return nullptr;
    // A title and fifteen values down, a label column and one column per plan row across, the
    // stock included: plan row u stands in grid column u + 1.
    auto grid = std::make_unique<StringGrid>(16, n + 2);
    CString title;
    title.Format(UINT(IDS_TT_POSITION_FORMAT), p + 1);
    grid->GetCell(0, 0).m_Text = title;
    for (int r = 0; r < 15; ++r)
        grid->GetCell(r + 1, 0).m_Text = Text(kPositionLabels[r]);
    const CGrenzabnahme* limits = plan.GetGrenzabnahme();
    for (int u = 0; u <= n; ++u) {
        const CWalzprodukt& row = plan.GetRow(u);
        const CWalzposition* pos = plan.GetPosition(u, p);
        // A row without this position leaves its column blank but keeps it, so columns still line
        // up between the position tables.
        if (!pos)
            continue;
        CQuerschnitt* section = pos->GetSection();
        auto cell = [&](int r) -> CString& { return grid->GetCell(r, u + 1).m_Text; };
        cell(1) = row.GetName();
        cell(2) = SectionKindName(plan.GetSectionFlags(u, p));
        cell(3) = Fmt("%.2f", ShownArea(plan, u, p));
        if (MissesItsArea(plan, u, p))
            cell(3) += kAreaMissedMark;
        cell(4) = Fmt("%.2f", pos->m_dLength * kPerMille);
        cell(5) = Fmt("%.2f", section ? SectionMeasure(section, kMeasureCode) : 0.0);
        cell(6) = Fmt("%.2f", section ? SectionDimension(section, kDimensionCode) : 0.0);
        // A reduction needs a row before it and a formed position; for the stock row and the
        // stock's positions cells 7 to 9 stay empty.
        if (u >= 1 && p >= kFirstFormedPosition) {
            const double ratio = ShownReduction(plan, u, p);
            cell(7) = Fmt("%.2f", ratio * kPercent);
            double lo = 0.0, hi = 0.0;
            if (limits) {
                // The shape before goes into the upper four bits and the shape after into the
                // lower four: 3 followed by 5 gives 48 ^ 5 = 53. The order matters, because 5
                // followed by 3 is another key.
                const WORD key = WORD((ShapeOfRow(plan, u - 1, p) << 4) ^ ShapeOfRow(plan, u, p));
                limits->GetLimits(key, lo, hi);
            }
            // A minus marks a reduction below the lower limit, a plus one above the upper; a value
            // equal to a limit stays unmarked. The comparison is between fractions, not
            // percentages.
            cell(8) = ratio < lo ? "-" : ratio > hi ? "+" : "";
            cell(9) = Fmt("%.2f", plan.GetScaledPositionValue(u, p, TAPER_PERCENT));
        }
        cell(10) = Fmt("%.2f", pos->m_dStored[10]);
        cell(11) = Fmt("%.2f", pos->m_dLength);
        cell(12) = Fmt("%.2f", row.SumLengths(p));
        // The stock row has no pass, so its last three cells stay empty. Cells 14 and 15 turn
        // radians into degrees.
        if (u >= 1) {
            cell(13) = Fmt("%.2f", pos->m_dStored[13]);
            cell(14) = Fmt("%.2f", pos->m_dStored[14] * kRadToDeg);
            cell(15) = Fmt("%.2f", plan.GetPositionAuxValue(u, p) * kRadToDeg);
        }
    }
    for (int c = 1; c <= n + 1; ++c)
        grid->SetColumnAttribute(c, StringGrid::AlignRight);
    return grid;
}

// ---- pages ----

std::vector<STablePlacement> PaginateTables(const std::vector<int>& heights, int top, int bottom, int gap)
{
    // With top 0, bottom 100, gap 10 and heights 40, 50 and 30, the first table stands at 10. The
    // second would run from 60 to 110 and moves to page 2 at 10; the third fits there from 70 to
    // exactly 100.
    std::vector<STablePlacement> placements;
    const int first = top + gap;
    int page = 1;
    int y = first;
    bool pageUsed = false;
    bool forceBreak = false;
    for (size_t i = 0; i < heights.size(); ++i) {
        const int h = heights[i];
        // A negative height stands for a missing grid. It takes no space, and the index stored for
        // later tables still refers to the full list.
        if (h < 0)
            continue;
        // The pageUsed test keeps a table taller than the page from leaving an empty first page.
        if (pageUsed && (forceBreak || y + h > bottom)) {
            ++page;
            y = first;
        }
        placements.push_back({int(i), page, y});
        pageUsed = true;
        // A table taller than the page is cut at its bottom: nothing else
        // goes onto that page.
        forceBreak = first + h > bottom;
        y += h + gap;
    }
    return placements;
}

// ---- view ----

void CTextTableView::Destroy()
{
    m_tables.clear();
    m_nTotalHeight = 0;
    m_nLargestWidth = 0;
    m_bScrollBar = false;
    m_nScrollPos = 0;
    m_nScrollMax = 0;
    m_bHScrollBar = false;
    m_nHScrollPos = 0;
    m_nHScrollMax = 0;
}

void CTextTableView::Setup(const CKaliberplan* plan, const CString& documentPath, CDC* screen, int clientHeight)
{
    Destroy();
    m_tables = CTextTableBuilder::Build(plan, documentPath);
    // Without a screen the tables exist but have no sizes, and there is nothing to scroll.
    if (m_tables.empty() || !screen)
        return;
    // These fonts serve the measuring only; the sizes stay in the grids after the fonts are gone,
    // and Draw makes new ones.
    CreateFonts(screen, screen);
    Layout(screen);
    DeleteFonts();
    // Only the vertical range is set here; the horizontal one needs SetClientWidth after the
    // layout. A height of 900 in a client of 600 gives a maximum position of 300.
    if (m_nTotalHeight > clientHeight) {
        m_bScrollBar = true;
        m_nScrollMax = m_nTotalHeight - clientHeight;
        m_nScrollPos = 0;
    } else {
        m_bScrollBar = false;
        m_nScrollPos = 0;
        m_nScrollMax = 0;
    }
}

void CTextTableView::CreateFonts(CDC* dc, CDC* screen)
{
    // Goes first so that no cell still points at a font about to be replaced.
    DeleteFonts();
    LOGFONT font = g_DrawingFont;
    if (dc->IsPrinting()) {
        // Stands in as the reference device when no separate screen is given, since scaling needs
        // two devices to compare.
        CRecordingDC fallback;
        ScaleFontToDevice(font, screen && screen != dc ? screen : &fallback, dc);
    }
    // The page-fit scale comes after the device scaling and before the copies, so the bold and
    // title fonts shrink along with the text font.
    if (m_dFontScale != 1.0) {
        font.lfHeight = int(std::lround(font.lfHeight * m_dFontScale));
        font.lfWidth = int(std::lround(font.lfWidth * m_dFontScale));
    }
    m_textFont.CreateFontIndirect(&font);
    LOGFONT bold = font;
    bold.lfWeight = kBoldWeight;
    m_boldFont.CreateFontIndirect(&bold);
    LOGFONT title = font;
    title.lfHeight = int(title.lfHeight * kTitleScale);
    m_titleFont.CreateFontIndirect(&title);
    m_bFonts = true;
    CFont* old = dc->SelectObject(&m_textFont);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    dc->SelectObject(old);
    // Margins, scroll steps and the gap between tables come from these two metrics, so they change
    // with the device and must belong to the same fonts as the layout.
    m_nAverageChar = tm.tmAveCharWidth;
    m_nLineGap = tm.tmHeight;
}

// Also clears the flag that Layout and PrintPage look at: without fonts Layout does nothing, and
// PrintPage leaves the cells' fonts alone.
void CTextTableView::DeleteFonts()
{
    // Cells point at the fonts only while they exist.
    for (STextTable& t : m_tables)
        if (t.grid)
            t.grid->SetFont(nullptr);
    m_textFont.DeleteObject();
    m_boldFont.DeleteObject();
    m_titleFont.DeleteObject();
    m_bFonts = false;
}

void CTextTableView::LayoutTable(CDC* dc, STextTable& table, int width)
{
    // A cell's text stands half an average character in from its left.
    if (table.kind == TEXT_TABLE_HEADER)
        BreakHeaderNotice(dc, table, &m_textFont, width > 0 ? std::max(1, width - m_nAverageChar) : 0);
    // Taken only after the notice was broken, because that step may have replaced the grid.
    StringGrid& g = *table.grid;
    g.SetFont(&m_textFont);
    // Follows SetFont, which would otherwise put the text font back into the title cell.
    g.GetCell(0, 0).m_pFont = &m_titleFont;
    const int rows = g.GetRowCount();
    const int cols = g.GetColumnCount();
    // The header's widths follow its file, time and program rows: the
    // notice runs across the columns.
    const int firstRow = table.kind == TEXT_TABLE_HEADER ? HeaderFileRow(g) : 1;
    // The title row is left out of the width fit, so a long title does not widen the first column.
    // Position tables fit every column because their number follows the passes.
    const int fitted = table.kind == TEXT_TABLE_HEADER ? 2 : table.kind == TEXT_TABLE_POSITION ? cols : 3;
    for (int c = 0; c < std::min(fitted, cols); ++c)
        g.FitColumnWidth(dc, c, firstRow, rows);
    for (int r = 0; r < rows; ++r)
        g.FitRowHeight(dc, r, 0, cols);
    constexpr double kSmall = 0.05, kMedium = 0.10, kLarge = 0.50;
    switch (table.kind) {
    case TEXT_TABLE_HEADER:
        // Overrides the height just fitted for the first notice row, so it is as tall as the title
        // even when the notice is empty.
        g.SetRowHeight(1, g.GetRowHeight(0));
        g.WidenColumn(0, kSmall);
        break;
    case TEXT_TABLE_PASSES:
        g.WidenColumn(0, kMedium);
        g.WidenColumn(1, kMedium);
        g.WidenColumn(2, kLarge);
        break;
    case TEXT_TABLE_LIMITS:
        for (int c = 0; c < 3; ++c)
            g.WidenColumn(c, kMedium);
        break;
    case TEXT_TABLE_POSITION: g.WidenAllColumns(kMedium); break;
    default: g.WidenColumn(0, kSmall); break;
    }
    g.GetTotalSize();
}

void CTextTableView::Layout(CDC* dc, int width)
{
    // Measuring needs the fonts, so CreateFonts must have run; otherwise the previous sizes stay.
    if (!m_bFonts)
        return;
    for (STextTable& t : m_tables)
        if (t.grid)
            LayoutTable(dc, t, width);
    // The position tables share their value columns' widths.
    std::vector<int> widest;
    for (const STextTable& t : m_tables) {
        if (!t.grid || t.kind != TEXT_TABLE_POSITION)
            continue;
        // Tables may differ in their number of columns: the list grows to the widest table, and
        // new entries start at 0. Column 0 holds labels and keeps its own width.
        widest.resize(std::max<size_t>(widest.size(), size_t(t.grid->GetColumnCount())), 0);
        for (int c = 1; c < t.grid->GetColumnCount(); ++c)
            widest[size_t(c)] = std::max(widest[size_t(c)], t.grid->GetColumnWidth(c));
    }
    for (STextTable& t : m_tables) {
        if (!t.grid || t.kind != TEXT_TABLE_POSITION)
            continue;
        for (int c = 1; c < t.grid->GetColumnCount(); ++c)
            t.grid->SetColumnWidth(c, widest[size_t(c)]);
        t.grid->GetTotalSize();
    }
    // The gap counts between tables but not after the last: heights 100 and 50 with a gap of 16
    // give 116 + 66 - 16 = 166.
    m_nTotalHeight = 0;
    m_nLargestWidth = 0;
    bool any = false;
    for (const STextTable& t : m_tables) {
        if (!t.grid)
            continue;
        m_nTotalHeight += t.grid->GetTotalHeight() + m_nLineGap;
        m_nLargestWidth = std::max(m_nLargestWidth, t.grid->GetTotalWidth());
        any = true;
    }
    if (any)
        m_nTotalHeight -= m_nLineGap;
}

void CTextTableView::LayoutForPage(CDC* printer, CDC* screen, int width)
{
    // Starts from full size so that the scale of an earlier print does not carry over. The scale
    // found here stays set, and later CreateFonts calls apply it.
    m_dFontScale = 1.0;
    CreateFonts(printer, screen);
    Layout(printer, width);
    for (int step = 0; step < kPageFitSteps && width > 0 && m_nLargestWidth > width; ++step) {
        // A width of 1200 on a page of 1000 gives 0.98 * 1000 / 1200, about 0.817. Factors
        // multiply up over the steps, since each measurement was made with the scale already
        // reduced. After the last step the result is taken even if it is still too wide.
        m_dFontScale *= kPageFitAim * double(width) / double(m_nLargestWidth);
        CreateFonts(printer, screen);
        Layout(printer, width);
    }
}

void CTextTableView::Draw(CDC* dc, CDC* screen)
{
    // Drawing during a print would replace and then delete the fonts that the print layout left in
    // the cells.
    if (m_bPrinting || m_tables.empty() || !dc)
        return;
    CreateFonts(dc, screen);
    // The layout's cells point at the fonts just made.
    for (STextTable& t : m_tables)
        if (t.grid) {
            t.grid->SetFont(&m_textFont);
            t.grid->GetCell(0, 0).m_pFont = &m_titleFont;
        }
    RECT clip{};
    dc->GetClipBox(&clip);
    const int s = m_bScrollBar ? m_nScrollPos : 0;
    // The horizontal offset moves margin and tables together, so the margin scrolls out of sight
    // too.
    const int x = kMarginChars * m_nAverageChar - (m_bHScrollBar ? m_nHScrollPos : 0);
    int y = 0;
    for (STextTable& t : m_tables) {
        if (!t.grid)
            continue;
        // Both tests compare document positions, the clip box shifted by s. At s = 300 with a clip
        // from 0 to 600, tables ending at or above 300 are skipped, and the loop stops after the
        // one that reaches 900.
        const int bottom = y + t.grid->GetTotalHeight() + m_nLineGap;
        if (s + clip.top < bottom)
            t.grid->DrawCell(dc, x, y - s);
        if (bottom >= s + clip.bottom)
            break;
        y = bottom;
    }
    DeleteFonts();
}

bool CTextTableView::SetHeaderFileName(const CString& path)
{
    for (STextTable& t : m_tables)
        if (t.kind == TEXT_TABLE_HEADER && t.grid) {
            // Only the text is changed; the column keeps its width until the next layout.
            t.grid->GetCell(HeaderFileRow(*t.grid), 1).m_Text = TextTableFileName(path);
            return true;
        }
    return false;
}

bool CTextTableView::ScrollTo(int position)
{
    // The handlers pass positions past the ends and rely on this clamp. Without a scroll bar the
    // maximum is 0, so the position stays there.
    position = std::clamp(position, 0, m_nScrollMax);
    if (position == m_nScrollPos)
        return false;
    m_nScrollPos = position;
    return true;
}

bool CTextTableView::OnVScroll(EScroll code, int thumb, int clientHeight)
{
    int pos = m_nScrollPos;
    switch (code) {
    case SB_LINE_UP: pos -= kLineStep; break;
    case SB_LINE_DOWN: pos += kLineStep; break;
    case SB_PAGE_UP: pos -= clientHeight; break;
    case SB_PAGE_DOWN: pos += clientHeight; break;
    case SB_THUMB_TRACK: pos = thumb; break;
    default: return false;
    }
    return ScrollTo(pos);
}

bool CTextTableView::OnKeyDown(UINT key, int clientHeight)
{
    if (m_tables.empty())
        return false;
    int pos = m_nScrollPos;
    switch (key) {
    case VK_PRIOR: pos -= clientHeight; break;
    case VK_NEXT: pos += clientHeight; break;
    case VK_END: pos = m_nScrollMax; break;
    case VK_HOME: pos = 0; break;
    case VK_UP: pos -= kLineStep; break;
    case VK_DOWN: pos += kLineStep; break;
    default: return false;
    }
    // The result is ignored on purpose: a scroll key counts as handled even at the end of the
    // range, whereas OnVScroll reports whether the position moved.
    ScrollTo(pos);
    return true;
}

void CTextTableView::OnWheel(int delta, int clientHeight)
{
    // The sign gives the direction, positive being up, and the amount the number of line steps.
    // Steps beyond an end are absorbed by the clamp in ScrollTo.
    const int n = WheelLines(delta);
    for (int i = 0; i < std::abs(n); ++i)
        OnVScroll(n > 0 ? SB_LINE_UP : SB_LINE_DOWN, 0, clientHeight);
}

void CTextTableView::OnSize(int clientHeight)
{
    const int d = m_nTotalHeight - clientHeight;
    if (d <= 0) {
        m_bScrollBar = false;
        m_nScrollMax = 0;
        m_nScrollPos = 0;
        return;
    }
    // The old flag is read before the next line sets it: a bar that has just appeared starts at 0,
    // an existing one keeps its position within the new range. At height 900 and position 300, a
    // client growing to 700 pulls it back to 200.
    m_nScrollPos = m_bScrollBar ? std::min(d, m_nScrollPos) : 0;
    m_bScrollBar = true;
    m_nScrollMax = d;
}

int CTextTableView::GetContentWidth() const
{
    if (m_tables.empty())
        return 0;
    // The left margin, the widest table, and as much again on the right.
    return 2 * kMarginChars * m_nAverageChar + m_nLargestWidth;
}

void CTextTableView::SetClientWidth(int clientWidth)
{
    // Needs the widths and the average character of a finished layout, so it belongs after Setup.
    // The rules for keeping or resetting the position are those of OnSize.
    const int d = GetContentWidth() - clientWidth;
    if (d <= 0) {
        m_bHScrollBar = false;
        m_nHScrollMax = 0;
        m_nHScrollPos = 0;
        return;
    }
    m_nHScrollPos = m_bHScrollBar ? std::min(d, m_nHScrollPos) : 0;
    m_bHScrollBar = true;
    m_nHScrollMax = d;
}

bool CTextTableView::OnHScroll(EScroll code, int thumb, int clientWidth)
{
    if (!m_bHScrollBar)
        return false;
    // The vertical scroll codes are reused, with up meaning left. A step is at least one average
    // character, so large fonts do not scroll in slivers.
    const int step = std::max(kLineStep, m_nAverageChar);
    int pos = m_nHScrollPos;
    switch (code) {
    case SB_LINE_UP: pos -= step; break;
    case SB_LINE_DOWN: pos += step; break;
    case SB_PAGE_UP: pos -= clientWidth; break;
    case SB_PAGE_DOWN: pos += clientWidth; break;
    case SB_THUMB_TRACK: pos = thumb; break;
    default: return false;
    }
    pos = std::clamp(pos, 0, m_nHScrollMax);
    if (pos == m_nHScrollPos)
        return false;
    m_nHScrollPos = pos;
    return true;
}

bool CTextTableView::PrintPage(CDC* dc, int page, int left, int top, int bottom)
{
    std::vector<int> heights;
    // The -1 makes PaginateTables pass over a missing grid, so the placements used below refer to
    // existing grids only.
    for (const STextTable& t : m_tables)
        heights.push_back(t.grid ? t.grid->GetTotalHeight() : -1);
    // The page breaks are worked out again on each call, so pages can be asked for in any order.
    // They agree between calls as long as layout, top and bottom stay the same.
    const std::vector<STablePlacement> pages = PaginateTables(heights, top, bottom, m_nLineGap);
    bool more = false;
    for (const STablePlacement& placed : pages) {
        // Without a device nothing is drawn, but the answer whether more pages follow is still
        // right.
        if (placed.page == page && dc) {
            StringGrid& grid = *m_tables[size_t(placed.table)].grid;
            if (m_bFonts) {
                grid.SetFont(&m_textFont);
                grid.GetCell(0, 0).m_pFont = &m_titleFont;
            }
            grid.DrawCell(dc, left, placed.y);
        }
        // Becomes true once a table is placed on a later page, and tells the caller to go on
        // printing.
        more = more || placed.page > page;
    }
    return more;
}

} // namespace brontal
