// The text tables of the pass design: what each table holds (texts by
// number, values in their formats and units), their layout, scrolling and
// printed pages, and the page set-up of printing.
#include "designapp/views/CMainView.h"
#include "designapp/views/CPrintLayout.h"
#include "designapp/views/CStrg.h"
#include "designapp/views/CTextTables.h"
#include "designapp/views/tests/FakeViewPlatform.h"

#include "designapp/DrawingFont.h"
#include "designapp/document/CDesignDocument.h"
#include "platform/CRecordingDC.h"
#include "platform/CTime.h"
#include "platform/StringTable.h"
#include "rolldesign/pass/tests/Plan3DTestSupport.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/SectionCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <set>
#include <string>

namespace brontal {
namespace {

// Every text of the tables reads as its number; the formats keep their
// argument after the number.
class NumberedStrings {
public:
    // Swaps the process-wide string table for a predictable one for as long as the object lives,
    // so a test can name a text by its id and needs no language pack. The whole table is copied
    // first, because Clear() wipes it.
    NumberedStrings()
    {
        m_saved = AfxGetLanguageStringTable();
        CStringTable& t = AfxGetLanguageStringTable();
        t.Clear();
        // The range is half open: 12000 to 13299 get a text, and ids outside it stay cleared.
        for (UINT id = 12000; id < 13300; ++id)
            t.Set(id, std::to_string(id).c_str());
        // These calls must follow the loop, which has already set the same ids to their bare
        // numbers. Each entry here is used as a format, so it needs its placeholder: 13108 with
        // the argument 2 reads "13108 2", which shows both the text chosen and the value passed.
        t.Set(12011, "%Y");
        t.Set(13108, "13108 %d");
        t.Set(13112, "13112 %d");
        t.Set(13123, "13123 %s");
        t.Set(13140, "13140 %d");
        t.Set(12363, "12363 %d");
    }
    // Puts back the whole table, so a text that a test sets on its own while this object lives
    // disappears as well.
    ~NumberedStrings() { AfxGetLanguageStringTable() = m_saved; }

private:
    // A full copy by value, not a reference to the global table, so changes made there during a
    // test don't reach it.
    CStringTable m_saved;
};

// The members are constructed in the order of their declaration. The numbered texts are therefore
// in place before the plan is built, and they are taken away after the plan is destroyed.
struct TextTables : ::testing::Test {
    NumberedStrings strings;
    // Square stock of 60 rolled in five passes to rounds at positions 2-4.
    std::unique_ptr<CKaliberplan> plan = plan3d_test::RoundPlan(5, {0.5, 0.45, 0.4});
    void SetUp() override
    {
        // Row 0 is the stock and rows 1 to 5 are the passes, so five passes give six rows.
        ASSERT_EQ(plan->GetRowCount(), 6);
        // Without this flag Build returns an empty list, and the table tests would have nothing to
        // look at.
        PlanFields(*plan).m_bHas3D = 1; // the tables only read the pass table
    }
    // Row comes first, then column, both counted from zero.
    static std::string Cell(const StringGrid& g, int r, int c) { return g.GetCell(r, c).m_Text.GetString(); }
};

TEST_F(TextTables, KindsInTheirOrderAndNoneBeforeThe3DBuild)
{
    const TextTableList tables = CTextTableBuilder::Build(plan.get(), "");
    std::vector<int> kinds;
    for (const STextTable& t : tables)
        kinds.push_back(t.kind);
    // The order of the list is not the order of the kind numbers: kind 2, the pass list, stands at
    // index 6, after kind 6. The tests below rely on these places: index 0 is the header, 6 the
    // pass list, and 7 + p the table of position p.
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 3, 4, 5, 6, 2, 7, 7, 7, 7, 7})) << "five positions";
    for (const STextTable& t : tables)
        EXPECT_NE(t.grid, nullptr);

    // Clearing the flag on the same plan shows that the flag decides, as the pass table is still
    // complete. A null plan gives an empty list too.
    PlanFields(*plan).m_bHas3D = 0;
    EXPECT_TRUE(CTextTableBuilder::Build(plan.get(), "").empty());
    EXPECT_TRUE(CTextTableBuilder::Build(nullptr, "").empty());
}

TEST_F(TextTables, HeaderShowsTheFileNameUpperCasedOr12020)
{
    // The paths cover both kinds of separator. The text after the last one is shown in capitals
    // with its extension, and an empty path falls back to text 12020.
    struct SCase {
        const char* path;
        const char* shown;
    } cases[] = {{"", "12020"}, {"C:\\designs\\Bar60.bro", "BAR60.BRO"}, {"/home/a/round-5.bro", "ROUND-5.BRO"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        const auto header = CTextTableBuilder::BuildHeader(*plan, c.path);
        ASSERT_EQ(header->GetRowCount(), 5);
        ASSERT_EQ(header->GetColumnCount(), 2);
        EXPECT_EQ(Cell(*header, 0, 0), "13101");
        // Row 1 is kept for notices about the plan. It stays empty here because this plan has
        // nothing to report, but it still counts among the five rows.
        EXPECT_EQ(Cell(*header, 1, 0), "");
        EXPECT_EQ(Cell(*header, 2, 0), "13102");
        EXPECT_EQ(Cell(*header, 2, 1), c.shown);
        EXPECT_EQ(Cell(*header, 3, 0), "13103");
        EXPECT_EQ(Cell(*header, 4, 0), "13104");
        EXPECT_EQ(Cell(*header, 4, 1), "12010");
    }
    // The build time through the format of 12011 (here the year alone).
    PlanFields(*plan).m_t3DTime = CTime(2024, 6, 15, 12, 0, 0).GetTime();
    EXPECT_EQ(Cell(*CTextTableBuilder::BuildHeader(*plan, ""), 3, 1), "2024");

    // A saved document: the view writes the new name into the cell.
    CTextTableView view;
    CRecordingDC screen;
    // Setup gets an empty path, so the cell starts with 12020. SetHeaderFileName then changes that
    // cell in the existing tables, with no second Setup.
    view.Setup(plan.get(), "", &screen, 500);
    EXPECT_EQ(Cell(*view.GetTables()[0].grid, 2, 1), "12020");
    EXPECT_TRUE(view.SetHeaderFileName("/tmp/saved.bro"));
    EXPECT_EQ(Cell(*view.GetTables()[0].grid, 2, 1), "SAVED.BRO");
}

TEST_F(TextTables, RollDimensionsListFiveWidthsAndFiveAnglesAtMost)
{
    // One count below the limit of five and one above it: 3 passes list 3 widths and 3 angles,
    // while 7 passes list 5 of each.
    for (int passes : {3, 7}) {
        SCOPED_TRACE(passes);
        auto p = plan3d_test::RoundPlan(passes, {0.5, 0.45});
        ASSERT_EQ(p->GetLastPassIndex(), passes);
        const auto rolls = CTextTableBuilder::BuildRollDimensions(*p);
        const int k = std::min(passes, 5);
        // A title, seven fixed rows, k widths and k angles make 2k + 8 rows: 14 for 3 passes and
        // 18 for 7.
        ASSERT_EQ(rolls->GetRowCount(), 2 * k + 8);
        ASSERT_EQ(rolls->GetColumnCount(), 3);
        EXPECT_EQ(Cell(*rolls, 0, 0), "13105");
        const char* fixed[][3] = {{"13107", "300.0", "mm"}, {"13167", "297.0", "mm"}, {"13106", "100.0", "mm"},
                                  {"13109", "3.0", "mm"},   {"13110", "5.0", "mm"},   {"13111", "4.0", "mm"},
                                  {"13113", "2.0", "mm"}};
        // The fixed rows start below the title, hence r + 1 on the table's side.
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(Cell(*rolls, r + 1, c), fixed[r][c]) << r + 1 << "," << c;
        // Widths fill rows 8 to 7 + k and angles follow directly in rows 8 + k to 7 + 2k. With k =
        // 3 the widths are in rows 8 to 10 and the angles in 11 to 13. The number in each label
        // starts again at 1 for the angles.
        for (int i = 1; i <= k; ++i) {
            EXPECT_EQ(Cell(*rolls, 7 + i, 0), "13108 " + std::to_string(i));
            EXPECT_EQ(Cell(*rolls, 7 + i, 1), "120.0");
            EXPECT_EQ(Cell(*rolls, 7 + i, 2), "mm");
            EXPECT_EQ(Cell(*rolls, 7 + k + i, 0), "13112 " + std::to_string(i));
            EXPECT_EQ(Cell(*rolls, 7 + k + i, 1), "60.0");
            EXPECT_EQ(Cell(*rolls, 7 + k + i, 2), "\xC2\xB0");
        }
        EXPECT_EQ(rolls->GetCell(1, 1).m_HAlign, StringGrid::AlignRight);
    }
}

TEST_F(TextTables, StockLimitsMassElongationAndPassList)
{
    const auto stock = CTextTableBuilder::BuildStock(*plan);
    ASSERT_EQ(stock->GetRowCount(), 4);
    EXPECT_EQ(Cell(*stock, 0, 0), "13115");
    EXPECT_EQ(Cell(*stock, 1, 0), "13117");
    EXPECT_EQ(Cell(*stock, 2, 0), "13116");
    EXPECT_EQ(Cell(*stock, 2, 1), "1.50");
    EXPECT_EQ(Cell(*stock, 2, 2), "%");
    EXPECT_EQ(Cell(*stock, 3, 1), "0.15");

    const auto limits = CTextTableBuilder::BuildLimits(*plan);
    ASSERT_EQ(limits->GetRowCount(), 17);
    EXPECT_EQ(Cell(*limits, 0, 0), "13119");
    EXPECT_EQ(Cell(*limits, 1, 1), "12243");
    EXPECT_EQ(Cell(*limits, 1, 2), "12244");
    // The last row is compared with the plan's own limits for key 0x84 instead of a fixed number.
    // Limits are stored as fractions and shown as percent with one decimal, so 0.25 would read
    // "25.0".
    double lo = 0, hi = 0;
    ASSERT_TRUE(plan->GetGrenzabnahme()->GetLimits(0x84, lo, hi));
    CString expected;
    expected.Format("%.1f", hi * 100.0);
    EXPECT_EQ(Cell(*limits, 16, 0), "13184");
    EXPECT_EQ(Cell(*limits, 16, 2), expected.GetString());

    // Square stock: the raw size in 13166's row; mass values from the
    // stock's areas, density and the stock row's length.
    const auto mass = CTextTableBuilder::BuildStockMass(*plan);
    ASSERT_EQ(mass->GetRowCount(), 8);
    EXPECT_EQ(Cell(*mass, 0, 0), "13128");
    EXPECT_EQ(Cell(*mass, 1, 0), "13166");
    EXPECT_EQ(Cell(*mass, 1, 1), "60.0");
    const std::string labels[] = {"13129", "13130", "13131", "13137", "13138", "13132"};
    const std::string units[] = {"mm\xC2\xB2", "mm", "mm", "kg/m\xC2\xB3", "kg/m", "g"};
    // The title and the raw size take rows 0 and 1, so entry r of the two lists belongs to row r +
    // 2.
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(Cell(*mass, r + 2, 0), labels[r]);
        EXPECT_EQ(Cell(*mass, r + 2, 2), units[r]);
    }
    const CAusgangsmaterial& s = *plan->GetStartingStock();
    // The divisor combines the two values of the stock table above, 1.50 and 0.15 percent: 1 +
    // 0.015 - 0.0015 = 1.0135. The length of the stock row is divided by it, so a row length of
    // 1013.5 mm gives 1000.0 mm here.
    const double d = plan->GetRow(0).GetTotalLength() / (1.015 - 0.0015);
    expected.Format("%.1f", d);
    EXPECT_EQ(Cell(*mass, 3, 1), expected.GetString());
    // The factor 1e-6 turns mm² into m², so the product with the density in kg/m³ is a mass per
    // metre. An area of 1000 mm² at 8000 kg/m³ would give 8.000 kg/m.
    expected.Format("%.3f", s.GetArea(STOCK_SIZE_COLD) * 1e-6 * s.m_dDensity);
    EXPECT_EQ(Cell(*mass, 6, 1), expected.GetString());

    const auto elongation = CTextTableBuilder::BuildElongation(*plan);
    ASSERT_EQ(elongation->GetRowCount(), 5);
    EXPECT_EQ(Cell(*elongation, 1, 0), "13134");
    EXPECT_EQ(Cell(*elongation, 1, 1), "5");
    // Positions count from zero in the code and from one in the table, so index 4 is shown as 5.
    EXPECT_EQ(Cell(*elongation, 2, 1), "5") << "position 4 (0.4 of the stock) is the smallest";
    EXPECT_EQ(Cell(*elongation, 4, 0), "13186");

    const auto passes = CTextTableBuilder::BuildPassList(*plan);
    // Four rows of titles and headings come before the passes, so pass u stands in row 3 + u and
    // pass 1 in row 4.
    ASSERT_EQ(passes->GetRowCount(), 5 + 4);
    EXPECT_EQ(Cell(*passes, 0, 0), "13120");
    EXPECT_EQ(Cell(*passes, 3, 1), "13124");
    EXPECT_EQ(Cell(*passes, 3, 2), "13125");
    EXPECT_EQ(Cell(*passes, 4, 0), std::string("13123 ") + plan->GetPassName(1).GetString());
    EXPECT_EQ(Cell(*passes, 4, 1), "0.00");
    EXPECT_EQ(Cell(*passes, 4, 2), "0.0");
}

TEST_F(TextTables, PositionTablesLeaveTheStockColumnAndStockPositionsEmpty)
{
    const int n = 5;
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        const auto t = CTextTableBuilder::BuildPosition(*plan, p);
        ASSERT_EQ(t->GetRowCount(), 16);
        // One column of labels, one for the stock and one for each of the five passes. Row u of
        // the plan is therefore in column u + 1.
        ASSERT_EQ(t->GetColumnCount(), n + 2);
        EXPECT_EQ(Cell(*t, 0, 0), "13140 " + std::to_string(p + 1));
        // Row 0 is the title, so the label of table row r is entry r - 1 of kPositionLabels.
        for (int r = 1; r <= 15; ++r)
            EXPECT_EQ(Cell(*t, r, 0), std::to_string(CTextTableBuilder::kPositionLabels[r - 1]));
        for (int u = 0; u <= n; ++u) {
            const int c = u + 1;
            EXPECT_EQ(Cell(*t, 1, c), plan->GetRow(u).GetName().GetString());
            EXPECT_FALSE(Cell(*t, 3, c).empty());
            // These rows compare a pass with the one before it. The stock has no pass before it,
            // and positions 0 and 1 lie outside the rounds at 2 to 4, so the cells stay empty in
            // both cases.
            for (int r : {7, 8, 9}) {
                if (u == 0 || p < 2) {
                    EXPECT_EQ(Cell(*t, r, c), "") << "row " << r << " pass " << u;
                }
            }
            // Row 8 is left out of this check because it holds the limit mark, which is empty when
            // the reduction lies within its limits.
            if (u >= 1 && p >= 2) {
                EXPECT_FALSE(Cell(*t, 7, c).empty());
                EXPECT_FALSE(Cell(*t, 9, c).empty());
            }
            // Unlike rows 7 to 9, these depend on the pass alone: they are filled for every pass
            // even at the two stock positions, and empty just for the stock.
            for (int r : {13, 14, 15})
                EXPECT_EQ(Cell(*t, r, c).empty(), u == 0) << "row " << r << " pass " << u;
            EXPECT_EQ(t->GetCell(3, c).m_HAlign, StringGrid::AlignRight);
        }
    }
}

TEST_F(TextTables, LimitCheckOfTwoRoundPassesUsesKey0x11)
{
    double lo = 0, hi = 0;
    ASSERT_TRUE(plan->GetGrenzabnahme()->GetLimits(0x11, lo, hi));
    ASSERT_LT(lo, hi);
    // The limits depend on the shapes of both the entering and the leaving section, so the pass
    // before has to be made round as well as the pass under test.
    const int p = 3, u = 3; // passes 2 and 3 made round at position 3
    for (int pass : {u - 1, u})
        ASSERT_EQ(plan->ChangeShapeAtPass(pass, p, SECTION_ROUND), 1);
    // One ratio a percentage point below the range, one in its middle and one a point above. With
    // limits of 0.20 and 0.30 these would be 0.19, 0.25 and 0.31, marked "-", nothing and "+".
    struct SCase {
        double ratio;
        const char* mark;
    } cases[] = {{lo - 0.01, "-"}, {(lo + hi) / 2, ""}, {hi + 0.01, "+"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.ratio);
        // The reduction is written straight into the position, so the mark can be tested without
        // finding sections whose areas give just this ratio. The table has to be built again for
        // each case to pick it up.
        plan->GetPosition(u, p)->m_dReduction = c.ratio;
        const auto t = CTextTableBuilder::BuildPosition(*plan, p);
        EXPECT_EQ(Cell(*t, 8, u + 1), c.mark);
        CString percent;
        percent.Format("%.2f", c.ratio * 100.0);
        EXPECT_EQ(Cell(*t, 7, u + 1), percent.GetString());
    }
}

TEST_F(TextTables, AGrooveThatMissesItsAreaShowsWhatItBuildsMarked)
{
    // Pass 4 at position 3 gets a square whose side profile the fit cannot
    // bring to its area (a crown whose rise is halved as the square grows).
    auto square = std::make_unique<CQuadrat>(300.0);
    square->m_nFlags |= SECTION_PROFILE_B;
    square->m_nSideOptionB = 3;
    const double profile[] = {7.28, 9.70, 0.0, 24.25, 1.21};
    std::copy(std::begin(profile), std::end(profile), square->m_dSideProfile);
    const int p = 2, u = 4;
    // The neighbours' areas and the stored reduction are read before the section is exchanged, so
    // the expected values below come from the untouched plan.
    const double before = plan->GetSectionArea(u - 1, p), after = plan->GetSectionArea(u + 1, p);
    const double storedBefore = plan->GetPosition(u - 1, p)->m_dReduction;
    // The row takes over the section and `square` is null afterwards. The section is therefore
    // fetched again through the plan two lines further down.
    plan->GetRow(u).SetPositionSection(p, std::move(square));
    plan->GetRow(u).LinkToPlan(plan.get());
    CQuerschnitt* missed = plan->GetPosition(u, p)->GetSection();
    // This and the next two checks secure the premise: the fit has failed and says so, and the
    // built area is more than 0.01 away from the wanted 300. Without that gap, both areas could
    // print alike with two decimals.
    ASSERT_EQ(missed->FitContour(), 0);
    ASSERT_EQ(missed->m_nFitStatus, FIT_STATUS_MISSED);
    const double built = missed->GetBuiltArea();
    ASSERT_GT(std::fabs(built - 300.0), 0.01);

    const TextTableList tables = CTextTableBuilder::Build(plan.get(), "");
    EXPECT_EQ(Cell(*tables[0].grid, 1, 0), "13187") << "the header says what the mark means";
    const StringGrid& t = *tables[7 + p].grid;
    auto fmt = [](double v) {
        CString s;
        s.Format("%.2f", v);
        return std::string(s.GetString());
    };
    // The built area, marked, and the reductions into and out of the pass
    // by it; the pass before keeps its own area and stored reduction.
    EXPECT_EQ(Cell(t, 3, u + 1), fmt(built) + " *");
    // Both reductions use the built area, not the wanted one. With 400 before, 320 built and 240
    // after, the pass itself shows (1 - 320/400) * 100 = 20.00 and the next pass (1 - 240/320) *
    // 100 = 25.00.
    EXPECT_EQ(Cell(t, 7, u + 1), fmt((1.0 - built / before) * 100.0));
    EXPECT_EQ(Cell(t, 7, u + 2), fmt((1.0 - after / built) * 100.0));
    EXPECT_EQ(Cell(t, 3, u), fmt(before));
    EXPECT_EQ(Cell(t, 7, u), fmt(storedBefore * 100.0));
    // Other positions carry no mark.
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(Cell(*tables[7 + p + 1].grid, 3, c).find('*'), std::string::npos) << c;

    // A plan that is also stale says both.
    plan->Mark3DStale();
    // The two notices share row 1 of the header, the stale one first, with a space between them.
    EXPECT_EQ(Cell(*CTextTableBuilder::BuildHeader(*plan, ""), 1, 0), "13085 13187");
}

// ---- layout, scrolling, pages ----

struct TextTableLayout : TextTables {
    CTextTableView view;
    CRecordingDC screen;
    // The base set-up has to run too, as it sets the 3D flag without which Setup would find no
    // tables. The font height fixed here is the source of the pixel numbers in the layout tests:
    // 20 high and, on the recording device, 12 wide per character.
    void SetUp() override
    {
        TextTables::SetUp();
        g_DrawingFont = LOGFONT{};
        g_DrawingFont.lfHeight = -20;
    }
};

TEST_F(TextTableLayout, ColumnHeightWidthAndUnifiedPositionColumns)
{
    // A client this high holds all tables at once, so no scroll bar comes up.
    view.Setup(plan.get(), "", &screen, 100000);
    ASSERT_TRUE(view.HasTables());
    EXPECT_EQ(view.GetLineGap(), 20) << "the text font's height on the recording device";
    int total = 0, widest = 0;
    std::vector<int> firstValueWidths;
    for (const STextTable& t : view.GetTables()) {
        // One gap is added for each table, but gaps lie between tables, so the one after the last
        // is taken off again below.
        total += t.grid->GetTotalHeight() + view.GetLineGap();
        widest = std::max(widest, t.grid->GetTotalWidth());
        if (t.kind == TEXT_TABLE_POSITION)
            firstValueWidths.push_back(t.grid->GetColumnWidth(1));
    }
    EXPECT_EQ(view.GetTotalHeight(), total - view.GetLineGap());
    EXPECT_EQ(view.GetLargestWidth(), widest);
    ASSERT_EQ(firstValueWidths.size(), 5u);
    // The position tables share their column widths, so the same pass stands at the same place in
    // each of them.
    for (int w : firstValueWidths)
        EXPECT_EQ(w, firstValueWidths[0]);
    EXPECT_FALSE(view.IsScrollBarShown());

    // The header: row 1 as high as the title row; column 0 fitted to rows
    // 2-4 ("13102" etc.: 5 characters of 12 plus one average width, 12)
    // and widened by 5 %.
    const StringGrid& header = *view.GetTables()[0].grid;
    EXPECT_EQ(header.GetRowHeight(1), header.GetRowHeight(0));
    EXPECT_EQ(header.GetRowHeight(0), 26) << "title font 1.3 times the text font";
    // 5 * 12 + 12 = 72, and five percent of 72 is 3.6, which comes out as 4 pixels.
    EXPECT_EQ(header.GetColumnWidth(0), 72 + 4);
    // The pass list: column 2 widened by half ("13125": 72).
    const StringGrid& passes = *view.GetTables()[6].grid;
    EXPECT_EQ(passes.GetColumnWidth(2), 72 + 36);
}

TEST_F(TextTableLayout, ScrollBarWheelKeysAndSize)
{
    view.Setup(plan.get(), "", &screen, 300);
    const int total = view.GetTotalHeight();
    // The steps below go one page up from the end, to total - 600. The column must be higher than
    // that, or the position would be clamped at 0 and the expected values would not hold.
    ASSERT_GT(total, 600);
    EXPECT_TRUE(view.IsScrollBarShown());
    EXPECT_EQ(view.GetScrollMax(), total - 300);
    EXPECT_EQ(view.GetScrollPos(), 0);

    // A wheel notch is 120 and stands for three lines. The sign is kept, and a negative turn moves
    // the view down: 3 * 14 = 42 pixels.
    EXPECT_EQ(CTextTableView::WheelLines(-120), -3);
    EXPECT_EQ(CTextTableView::WheelLines(240), 6);
    view.OnWheel(-120, 300);
    EXPECT_EQ(view.GetScrollPos(), 42) << "three lines of 14 per notch";
    view.OnWheel(120, 300);
    EXPECT_EQ(view.GetScrollPos(), 0);
    view.OnWheel(120, 300);
    EXPECT_EQ(view.GetScrollPos(), 0) << "clamped at the top";

    EXPECT_TRUE(view.OnKeyDown(VK_END, 300));
    EXPECT_EQ(view.GetScrollPos(), total - 300);
    EXPECT_TRUE(view.OnKeyDown(VK_PRIOR, 300));
    EXPECT_EQ(view.GetScrollPos(), total - 600);
    EXPECT_TRUE(view.OnKeyDown(VK_UP, 300));
    EXPECT_EQ(view.GetScrollPos(), total - 614);
    // False reports that the input was not handled: a key without a scroll meaning, or an unknown
    // scroll code.
    EXPECT_FALSE(view.OnKeyDown('A', 300));
    EXPECT_FALSE(view.OnVScroll(CTextTableView::SB_OTHER, 0, 300));
    EXPECT_TRUE(view.OnVScroll(CTextTableView::SB_THUMB_TRACK, 100, 300));
    EXPECT_EQ(view.GetScrollPos(), 100);

    // Shrinking keeps the position while it is in range; growing past the
    // total hides the bar.
    view.OnSize(200);
    EXPECT_EQ(view.GetScrollPos(), 100);
    EXPECT_EQ(view.GetScrollMax(), total - 200);
    view.OnSize(total - 50);
    EXPECT_EQ(view.GetScrollPos(), 50);
    view.OnSize(total);
    EXPECT_FALSE(view.IsScrollBarShown());
    view.OnSize(300);
    EXPECT_TRUE(view.IsScrollBarShown());
    EXPECT_EQ(view.GetScrollPos(), 0) << "a bar shown again starts at the top";
}

TEST_F(TextTableLayout, PaintDrawsTheVisibleBandOnly)
{
    view.Setup(plan.get(), "", &screen, 300);
    CRecordingDC dc;
    RECT band{0, 0, 800, 300};
    // The visible rectangle stands in for the part of the window being repainted. Draw leaves out
    // tables that lie outside it, which the missing title of the last table shows.
    dc.SetVisibleRect(&band);
    view.Draw(&dc, &screen);
    auto texts = [&] {
        std::vector<std::string> out;
        for (const CDrawRecord& r : dc.GetRecords())
            if (r.kind == CDrawRecord::Kind::Text)
                out.push_back(r.text.GetString());
        return out;
    };
    std::vector<std::string> first = texts();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), "13101");
    EXPECT_EQ(std::count(first.begin(), first.end(), "13140 5"), 0) << "the last table is far below";
    // Tables start three average widths in; a left-aligned cell's text half
    // a width further.
    const int a = view.GetAverageCharWidth();
    // With an average width of 12 this is 36 + 6 = 42 pixels.
    EXPECT_EQ(dc.GetRecords().front().points[0].x, 3 * a + a / 2);

    view.SetPrinting(true);
    // Records pile up on the device, so they are cleared before each further drawing. Otherwise
    // the texts of the first one would still be found.
    dc.ClearRecords();
    view.Draw(&dc, &screen);
    EXPECT_TRUE(dc.GetRecords().empty()) << "nothing on screen while printing";
    view.SetPrinting(false);

    view.OnKeyDown(VK_END, 300);
    dc.ClearRecords();
    view.Draw(&dc, &screen);
    const std::vector<std::string> last = texts();
    EXPECT_EQ(std::count(last.begin(), last.end(), "13101"), 0);
    EXPECT_EQ(std::count(last.begin(), last.end(), "13140 5"), 1);
}

// A client narrower than the widest table shows the horizontal bar; its
// steps move the tables left until the last pass column is in view.
TEST_F(TextTableLayout, HorizontalBarReachesTheLastPassColumn)
{
    view.Setup(plan.get(), "", &screen, 300);
    const int a = view.GetAverageCharWidth();
    const int content = view.GetContentWidth();
    // Three average widths of margin on each side of the widest table.
    EXPECT_EQ(content, 6 * a + view.GetLargestWidth());
    // A client exactly as wide as the content needs no bar, and without a bar a scroll request
    // reports that nothing moved.
    view.SetClientWidth(content);
    EXPECT_FALSE(view.IsHScrollBarShown());
    EXPECT_FALSE(view.OnHScroll(CTextTableView::SB_LINE_DOWN, 0, content));

    const int client = content / 2;
    view.SetClientWidth(client);
    ASSERT_TRUE(view.IsHScrollBarShown());
    EXPECT_EQ(view.GetHScrollMax(), content - client);
    EXPECT_FALSE(view.OnHScroll(CTextTableView::SB_LINE_UP, 0, client)) << "already at the left";
    EXPECT_TRUE(view.OnHScroll(CTextTableView::SB_LINE_DOWN, 0, client));
    // One step is kLineStep or one average character width, whichever is larger, so it doesn't
    // become too small with a wide font.
    EXPECT_EQ(view.GetHScrollPos(), std::max(CTextTableView::kLineStep, a));
    EXPECT_TRUE(view.OnHScroll(CTextTableView::SB_PAGE_DOWN, 0, client));
    // The client is half of the content, so one line and one page step together already reach the
    // end. A further page step changes nothing and returns false.
    EXPECT_EQ(view.GetHScrollPos(), content - client) << "clamped at the right";
    EXPECT_FALSE(view.OnHScroll(CTextTableView::SB_PAGE_DOWN, 0, client));

    // Drawn at the right end: the tables start that far left of the margin.
    CRecordingDC dc;
    RECT band{0, 0, client, 300};
    dc.SetVisibleRect(&band);
    view.Draw(&dc, &screen);
    ASSERT_FALSE(dc.GetRecords().empty());
    // The scroll offset is taken off the usual start of 3.5 average widths. With a content of
    // 1000, a client of 500 and a width of 12, the text starts at 42 - 500 = -458, left of the
    // window.
    EXPECT_EQ(dc.GetRecords().front().points[0].x, 3 * a + a / 2 - (content - client));

    // A wider window keeps a position still in range, a wide enough one
    // hides the bar.
    view.SetClientWidth(client + 10);
    // The position was at its maximum, so ten more pixels of client lower the maximum by ten and
    // the position follows it.
    EXPECT_EQ(view.GetHScrollPos(), content - client - 10);
    view.SetClientWidth(content + 1);
    EXPECT_FALSE(view.IsHScrollBarShown());
    EXPECT_EQ(view.GetHScrollPos(), 0);
}

TEST(TextTablePages, TablesArePlacedTopDownAndNeverSplit)
{
    struct SCase {
        const char* name;
        std::vector<int> heights;
        // The first table on a page starts one gap below the top, at 100 + 10 = 110. The next
        // follows after its height and another gap: 110 + 400 + 10 = 520. A third of 300 would run
        // from 930 to 1230, past the page, and so moves to page 2. A skipped slot yields no entry
        // and takes no gap.
        std::vector<std::pair<int, int>> pageAndY; // per placed table
    } cases[] = {
        {"all on one page", {100, 200}, {{1, 110}, {1, 220}}},
        {"the third starts page 2", {400, 400, 300}, {{1, 110}, {1, 520}, {2, 110}}},
        {"an empty slot is skipped", {100, -1, 100}, {{1, 110}, {1, 220}}},
        {"a table taller than the page stands alone", {100, 2000, 100}, {{1, 110}, {2, 110}, {3, 110}}},
        {"a tall first table", {2000, 100}, {{1, 110}, {2, 110}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placed = PaginateTables(c.heights, 100, 1000, 10);
        ASSERT_EQ(placed.size(), c.pageAndY.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].page, c.pageAndY[i].first) << i;
            EXPECT_EQ(placed[i].y, c.pageAndY[i].second) << i;
        }
    }
}

TEST_F(TextTableLayout, PrintedPagesEndAndStartOneGapBelowTheTop)
{
    view.Setup(plan.get(), "", &screen, 300);
    CRecordingDC printer(CDeviceCaps{}, TRUE);
    view.SetPrinting(true);
    // The fonts must be made for the printer before Layout measures with them. Pages are then
    // printed in turn until PrintPage returns false.
    view.CreateFonts(&printer, &screen);
    view.Layout(&printer);
    int page = 1;
    bool more = true;
    // The cap ends the loop if PrintPage should keep announcing more pages. The check of `more`
    // after the loop tells the two endings apart.
    while (more && page < 100) {
        printer.ClearRecords();
        more = view.PrintPage(&printer, page, 50, 100, 700);
        if (page == 1) {
            const CDrawRecord& first = printer.GetRecords().front();
            EXPECT_EQ(first.text, "13101");
            EXPECT_GE(first.points[0].y, 100 + view.GetLineGap());
        }
        ++page;
    }
    EXPECT_FALSE(more);
    // The counter has already moved on after the last page, hence page - 1 for the number of
    // pages.
    EXPECT_GT(page - 1, 1) << "several pages";
    view.DeleteFonts();
}

TEST_F(TextTableLayout, PrintedTablesKeepEveryColumnAndTheNoticeWithinThePage)
{
    // A plan that fails its checks, with a notice longer than the page, on
    // pages of several widths: every text drawn ends within the page, the
    // notice reads whole over its lines, and every pass row's name is on a
    // page.
    AfxGetLanguageStringTable().Set(IDS_TT_PLAN_FAILS_CHECKS,
                                    "Not current: the plan fails its checks (see Generate); reductions by the areas.");
    plan->Mark3DStale();
    view.Setup(plan.get(), "/designs/d2.prj", &screen, 300);
    CRecordingDC printer(CDeviceCaps{}, TRUE);
    view.SetPrinting(true);
    const int left = 50;
    // A first layout on a page wider than any table gives the natural width at full size. The
    // narrower pages below are derived from it, so they force a smaller font whatever the widths
    // of the texts are.
    view.LayoutForPage(&printer, &screen, 100000);
    const int full = view.GetLargestWidth();
    for (int width : {100000, full, full * 2 / 3, full / 2}) {
        SCOPED_TRACE(width);
        view.LayoutForPage(&printer, &screen, width);
        // A page exactly as wide as the widest table still counts as fitting and must not be
        // scaled down.
        if (width >= full)
            EXPECT_EQ(view.GetFontScale(), 1.0) << "what fits is printed at full size";
        else
            EXPECT_LT(view.GetFontScale(), 1.0);
        EXPECT_LE(view.GetLargestWidth(), width);
        std::set<std::string> texts;
        std::string notice;
        bool more = true;
        for (int page = 1; more && page < 100; ++page) {
            printer.ClearRecords();
            more = view.PrintPage(&printer, page, left, 100, 2000);
            for (const CDrawRecord& r : printer.GetRecords()) {
                if (r.kind != CDrawRecord::Kind::Text)
                    continue;
                // Each text is measured again in the font it was recorded with, so the check of
                // the right edge sees the scaled font and not the one for the screen.
                CRecordingDC measure;
                CFont font;
                font.CreateFontIndirect(&r.font);
                measure.SelectObject(&font);
                EXPECT_GE(r.points[0].x, left) << r.text.GetString();
                EXPECT_LE(r.points[0].x + measure.GetTextExtent(r.text).cx, left + width) << r.text.GetString();
                texts.insert(r.text.GetString());
                // Collects the pieces of the broken notice from the first page. Labels are numbers
                // here, so a text that begins with a letter is a piece of the notice, unless it is
                // the file name or a name from a later table. Such names come after the notice,
                // which is why the check below compares just the beginning.
                if (page == 1 && std::string(r.text.GetString()).rfind("13", 0) != 0 && notice.size() < 200 &&
                    std::isalpha(static_cast<unsigned char>(r.text.GetString()[0])) && r.text.Find("D2.PRJ") < 0)
                    notice += (notice.empty() ? "" : " ") + std::string(r.text.GetString());
            }
        }
        EXPECT_FALSE(more);
        EXPECT_EQ(notice.rfind("Not current: the plan fails its checks (see Generate); reductions by the areas.", 0),
                  0u)
            << notice;
        for (int row = 0; row < plan->GetRowCount(); ++row)
            EXPECT_TRUE(texts.count(plan->GetRow(row).GetName().GetString())) << row;
    }
    // The header's file cell is found after its notice was broken up.
    ASSERT_TRUE(view.SetHeaderFileName("/designs/d3.prj"));
    const StringGrid& header = *view.GetTables()[0].grid;
    // The file name is in row 2 of 5 while the notice takes one row. More notice lines push it
    // down, but its distance from the end stays: with three lines the header has 7 rows and the
    // name is in row 4.
    EXPECT_EQ(Cell(header, header.GetRowCount() - 3, 1), "D3.PRJ");
    EXPECT_GT(header.GetRowCount(), 5) << "the notice took more than one line";
    view.DeleteFonts();
    // The end of the job gives the screen its full-size fonts back.
    view.SetPrinting(false);
    EXPECT_EQ(view.GetFontScale(), 1.0);
}

TEST(PrintLayout, SheetMappingBySize)
{
    // The sizes sit at the edges of the signed 16-bit coordinate range. At 100 units per mm,
    // 327.67 mm is 32767 and still fits, but 327.68 mm is 32768. At 1000 units per inch, 832.3072
    // mm is 32.768 inches and again reaches 32768, so the coarser tenths of a millimetre take
    // over.
    struct SCase {
        double mm;
        int mode;
        double units;
    } cases[] = {{327.67, MM_HIMETRIC, 100.0},
                 {327.68, MM_HIENGLISH, 39.37007874015748},
                 {832.3, MM_HIENGLISH, 39.37007874015748},
                 {832.3072, MM_LOMETRIC, 10.0},
                 {1200.0, MM_LOMETRIC, 10.0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.mm);
        const SSheetMapping m = ChooseSheetMapping(c.mm);
        EXPECT_EQ(m.mapMode, c.mode);
        EXPECT_DOUBLE_EQ(m.unitsPerMm, c.units);
    }
}

TEST(PrintLayout, MarginsFromThePaperEdge)
{
    // Ten pixels a millimetre; the printable area starts 5 mm from the edge.
    SPrintPage landscape{50, 50, 2970, 2100, 287, 200, 2870, 2000, 2870, 2000};
    const RECT l = PrintPageRect(landscape, false);
    // Device coordinates start at the printable area and margins at the paper's edge, so the
    // offset of 50 pixels is taken off: 20 mm are 200 pixels and give 150. The right edge is 2970
    // - 50 - 150 = 2770.
    EXPECT_EQ(l.left, 200 - 50) << "20 mm left";
    EXPECT_EQ(l.top, 250 - 50) << "25 mm top";
    EXPECT_EQ(l.right, 2970 - 50 - 150);
    EXPECT_EQ(l.bottom, 2100 - 50 - 150);
    SPrintPage portrait{50, 50, 2100, 2970, 200, 287, 2000, 2870, 2000, 2870};
    const RECT p = PrintPageRect(portrait, false);
    // On an upright page the left and top margins change places, 25 mm left and 20 mm top.
    EXPECT_EQ(p.left, 250 - 50);
    EXPECT_EQ(p.top, 200 - 50);
    const RECT whole = PrintPageRect(portrait, true);
    // The whole paper begins before the printable area, so its left edge is negative and its
    // bottom edge lies at 2920.
    EXPECT_EQ(whole.left, -50);
    EXPECT_EQ(whole.bottom, 2970 - 50);
}

TEST(PrintLayout, HeaderTitle)
{
    // These tests don't use the fixture, so the numbered texts are set up here for this one.
    NumberedStrings strings;
    // With false the table's title follows the document's name, and with true the file name stands
    // alone.
    EXPECT_EQ(PrintHeaderTitle("", "Mass", false), "12020 - Mass");
    EXPECT_EQ(PrintHeaderTitle("D:\\x\\a.bro", "Mass", true), "A.BRO");
}

} // namespace
} // namespace brontal

namespace brontal {
namespace {

TEST_F(TextTables, MainViewPaintsTheTablesAndOnlyWhiteWhileThePlanIsBusy)
{
    CDesignDocument doc;
    // The document takes over the fixture's plan, and `plan` is null from here on. The rest of the
    // test reaches it through the document.
    doc.m_pKaliberplan = std::move(plan);
    CFakePlatform platform;
    CMainView view(platform, doc);
    std::optional<SEmptyViewNotice> notice;
    ASSERT_TRUE(view.SelectMode(16011, notice));
    EXPECT_FALSE(notice);
    EXPECT_TRUE(view.Modes().Tables().HasTables());
    CRecordingDC dc;
    view.DrawView(&dc, CSize(800, 600), true);
    EXPECT_GT(dc.GetRecords().size(), 10u);

    // While the plan is marked busy the view paints its background and nothing from the tables,
    // although they are still built. The single FillRect record shows this.
    PlanFields(*doc.m_pKaliberplan).m_bBusy = 1;
    dc.ClearRecords();
    view.DrawView(&dc, CSize(800, 600), true);
    ASSERT_EQ(dc.GetRecords().size(), 1u);
    EXPECT_EQ(dc.GetRecords()[0].kind, CDrawRecord::Kind::FillRect);

    // The header follows the document's file once saved.
    PlanFields(*doc.m_pKaliberplan).m_bBusy = 0;
    // The path goes from the main view to the header cell of the tables it already holds, without
    // selecting the mode again.
    view.UpdateHeaderFileName("/data/bar.bro");
    EXPECT_EQ(view.Modes().Tables().GetTables()[0].grid->GetCell(2, 1).m_Text, "BAR.BRO");
    EXPECT_GT(platform.invalidations, 0);
}

} // namespace
} // namespace brontal
