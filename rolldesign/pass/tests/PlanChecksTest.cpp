// The plan checks: each error just below and just above its bound, the
// segment widths per stand, and the warnings.
#include <gtest/gtest.h>

#include <algorithm>

#include "CKaliberplan.h"
#include "platform/StringTable.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Round stock of hot size 100 on rolls that pass every check.
std::unique_ptr<CKaliberplan> CheckedPlan()
{
    auto plan = std::make_unique<CKaliberplan>();
    auto stock = std::make_unique<CAusgangsmaterial>();
    stock->m_nKind = SECTION_ROUND;
    stock->m_dSize = 100.0;
    plan->SetStartingStock(std::move(stock));
    auto dims = std::make_unique<CWalzenabmessung>();
    auto& d = dims->m_values;
    // These figures put each later bound at a round number with stock of 100: half the roll
    // diameter is 150, the bore may reach 300 - 100 - 5 = 195, the gap 100 / 4 = 25, the collar
    // 100 / 2 = 50, the entry edge 3 * 4 = 12 and the cap radius 100 / 5 = 20. Changing one of
    // them moves the bounds the cases below rely on.
    d[ROLL_DIAMETER] = 300.0;
    // A small bore keeps the bore check quiet while other values change: stock of 150.001 still
    // leaves 300 - 150.001 - 5 = 144.999 for it.
    d[ROLL_BORE_DIAMETER] = 10.0;
    d[ROLL_ENTRY_EDGE_RADIUS] = 5.0;
    d[ROLL_GAP] = 3.0;
    d[ROLL_COLLAR_RADIUS] = 4.0;
    d[ROLL_MIN_CAP_RADIUS] = 2.0;
    // Wide enough that the segment width check stays silent until a test narrows the segments.
    for (int s = 0; s < ROLL_STAND_COUNT; ++s)
        d[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = 1000.0;
    plan->SetRollDimensionValues(std::move(dims));
    return plan;
}

// As a vector, a result list can be compared with the expected one in a single step that covers
// count, order and wording.
std::vector<CString> Texts(const CStringArray& list)
{
    std::vector<CString> out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        out.push_back(list[i]);
    return out;
}

// The texts are looked up when this is called, so expectations follow the string table as it
// stands at that moment.
std::vector<CString> Ids(std::initializer_list<UINT> ids)
{
    std::vector<CString> out;
    for (UINT id : ids)
        out.push_back(AfxLoadString(id));
    return out;
}

// The bore error with its figures: the bore, the roll diameter, the stock
// and the entry edge radius, and the largest bore they leave.
CString BoreText(double bore, double roll, double stock, double edge)
{
    char buffer[300];
    // The string loaded here is a temporary that lives to the end of this statement, long enough
    // for snprintf to read its format. That format has to take five reals in this order; the last
    // is the bound itself, such as 300 - 100 - 5 = 195.
    std::snprintf(buffer, sizeof buffer, static_cast<const char*>(AfxLoadString(13051)), bore, roll, stock, edge,
                  roll - stock - edge);
    return CString(buffer);
}

TEST(PlanChecks, EachErrorAtItsBound)
{
    // An empty error list also stands for a return value of 0, any other for 1.
    struct Case {
        const char* name;
        std::function<void(CKaliberplan&)> change;
        std::vector<CString> errors;
    };
    // The inner lambda captures by value because it runs after this call has returned, when
    // references to index and value would dangle.
    auto roll = [](int index, double value) {
        return [=](CKaliberplan& p) { p.GetRollDimensions()->m_values[size_t(index)] = value; };
    };
    auto stock = [](double size) { return [=](CKaliberplan& p) { p.GetStartingStock()->m_dSize = size; }; };
    // Bounds are inclusive: a value exactly on its bound passes, and 0.001 more gives that one
    // error and no other.
    const Case cases[] = {
        {"all within", [](CKaliberplan&) {}, {}},
        {"stock half the roll diameter", stock(150.0), {}},
        {"stock above it", stock(150.001), Ids({13050})},
        {"bore at D0 - r - D2", roll(ROLL_BORE_DIAMETER, 195.0), {}},
        {"bore above it", roll(ROLL_BORE_DIAMETER, 195.001), {BoreText(195.001, 300.0, 100.0, 5.0)}},
        {"gap a quarter of the stock", roll(ROLL_GAP, 25.0), {}},
        {"gap above it", roll(ROLL_GAP, 25.001), Ids({13053})},
        {"collar half the stock", roll(ROLL_COLLAR_RADIUS, 50.0), {}},
        {"collar above it", roll(ROLL_COLLAR_RADIUS, 50.001), Ids({13055})},
        {"entry edge three collars", roll(ROLL_ENTRY_EDGE_RADIUS, 12.0), {}},
        {"entry edge above it", roll(ROLL_ENTRY_EDGE_RADIUS, 12.001), Ids({13067})},
        {"cap radius a fifth of the stock", roll(ROLL_MIN_CAP_RADIUS, 20.0), {}},
        {"cap radius above it", roll(ROLL_MIN_CAP_RADIUS, 20.001), Ids({13056})},
        {"errors in their order",
         [](CKaliberplan& p) {
             auto& d = p.GetRollDimensions()->m_values;
             d[ROLL_DIAMETER] = 150.0; // 13050
             d[ROLL_BORE_DIAMETER] = 50.0; // above 150 - 100 - 5
             // Set before the gap on purpose of order: the expected list still has the gap error
             // 13053 ahead of 13056, so the sequence comes from the checks and not from the
             // assignments. Collar and entry edge keep their values and add nothing.
             d[ROLL_MIN_CAP_RADIUS] = 30.0;
             d[ROLL_GAP] = 30.0;
         },
         {AfxLoadString(13050), BoreText(50.0, 150.0, 100.0, 5.0), AfxLoadString(13053), AfxLoadString(13056)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new plan for each case, so that one change can't carry over into the next.
        std::unique_ptr<CKaliberplan> plan = CheckedPlan();
        c.change(*plan);
        CStringArray list;
        // This entry has to be gone afterwards, even where no error is found: CheckErrors replaces
        // the list's contents instead of appending to them.
        list.Add(CString("left over"));
        EXPECT_EQ(plan->CheckErrors(list, 1), c.errors.empty() ? 0 : 1);
        EXPECT_EQ(Texts(list), c.errors);
    }
}

TEST(PlanChecks, SquareStockCountsWithItsDiagonal)
{
    std::unique_ptr<CKaliberplan> plan = CheckedPlan();
    // Half of 200.5 is 100.25, just above the round's 100. A square with side 100 has a diagonal
    // of about 141.4, so changing the kind alone, with the same size, breaks the bound.
    plan->GetRollDimensions()->m_values[ROLL_DIAMETER] = 200.5; // a round of 100 fits
    CStringArray list;
    EXPECT_EQ(plan->CheckErrors(list, 1), 0);
    plan->GetStartingStock()->m_nKind = SECTION_SQUARE;
    EXPECT_EQ(plan->CheckErrors(list, 1), 1);
    EXPECT_EQ(Texts(list), Ids({13050}));
}

// The checked plan with four passes (m = 2) of two round positions each.
std::unique_ptr<CKaliberplan> PlanWithPasses()
{
    std::unique_ptr<CKaliberplan> plan = CheckedPlan();
    // The plan's state is set directly, without a calculation, so the pass counts here and the
    // number of rows pushed below have to agree.
    PlanFields(*plan).m_bHasPlan = 1;
    PlanFields(*plan).m_nPassCount = 4;
    PlanFields(*plan).m_nFirstStandPassCount = 2;
    // One row more than there are passes: row 0 comes before the first pass, and row i then
    // belongs to pass i. The section areas fall from 400 in row 0 to 200 in row 4.
    for (int i = 0; i <= 4; ++i) {
        auto row = std::make_unique<CWalzprodukt>();
        for (int j = 0; j < 2; ++j)
            row->AddPosition(std::make_unique<CWalzposition>(j * 10.0, 2.0, std::make_unique<CKreis>(400.0 - 50.0 * i).get()));
        row->LinkToPlan(plan.get());
        PlanFields(*plan).m_passTable.push_back(std::move(row));
    }
    return plan;
}

TEST(PlanChecks, SegmentWidthOfEveryStand)
{
    std::unique_ptr<CKaliberplan> plan = PlanWithPasses();
    CStringArray list;
    EXPECT_EQ(plan->CheckErrors(list, 1), 0);

    // Narrow segments: the passes that open a stand (1, 3 and 4 with m = 2)
    // are counted 1, 2, 3.
    for (int s = 0; s < ROLL_STAND_COUNT; ++s)
        plan->GetRollDimensions()->m_values[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = 1.0;
    EXPECT_EQ(plan->CheckErrors(list, 1), 1);
    std::vector<CString> expected;
    int k = 0;
    // Pass 2 is skipped because the first stand takes two passes, so passes 1, 3 and 4 stand for
    // stands 1, 2 and 3.
    for (int pass : {1, 3, 4}) {
        // The extent is measured to one side, hence the doubling; 0.1 is added on top. An extent
        // of 12 would ask for 24.1.
        const double t = 2.0 * plan->GetMaxContourExtent(pass) + 0.1;
        EXPECT_GT(t, 10.0) << pass; // the groove is wider than the round
        CString text;
        // The wording is written out here instead of being loaded, so a change to string 13052 in
        // the default table shows up as a failure.
        text.Format("Stand %d: the segment width must be at least %.2f mm.", ++k, t);
        expected.push_back(text);
    }
    EXPECT_EQ(Texts(list), expected);
}

TEST(PlanChecks, ASegmentAsWideAsTheGrooveNeedsPassesOnceTheRowsCarryIt)
{
    // The rows' segment curves run their collars out to the segment's edge
    // once the roll dimensions are applied: the width the check asks for
    // must not grow with the width given.
    std::unique_ptr<CKaliberplan> plan = PlanWithPasses();
    // Taken before any roll dimensions reach the rows, as the reference for what follows. It is
    // the largest of the three widths because every stand is given the same width below.
    double need = 0.0;
    for (int pass : {1, 3, 4})
        need = std::max(need, 2.0 * plan->GetMaxContourExtent(pass) + 0.1);
    // The first width sits exactly on the bound, the second well above it. If the check measured
    // the collars it had run out to the edge, the second round would ask for about twice as much.
    for (double width : {need, 2.0 * need}) {
        SCOPED_TRACE(width);
        for (int s = 0; s < ROLL_STAND_COUNT; ++s)
            plan->GetRollDimensions()->m_values[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = width;
        // Has to follow the new widths, since the rows take their values from the plan's roll
        // dimensions in this call.
        plan->ApplyRollDimensionsToRows();
        // The rows' segment curves built for that width, as a generation
        // leaves them: the check must not measure what it built.
        for (int pass : {1, 3, 4})
            for (int i = 1; i < plan->GetRow(pass).GetPositionCount(); ++i)
                for (int code : {CONTOUR_SEGMENT_B_ENTRY, CONTOUR_SEGMENT_B_EXIT})
                    ASSERT_NE(plan->GetRow(pass).GetPosition(i)->GetContour(code), nullptr);
        CStringArray list;
        // The first message is printed on failure; the size test keeps an empty list from being
        // indexed.
        EXPECT_EQ(plan->CheckErrors(list, 1), 0) << (list.GetSize() ? list[0].GetString() : "");
        // Passes that need less than the widest one stay below the reference too; the small
        // tolerance covers rounding.
        for (int pass : {1, 3, 4})
            EXPECT_LE(2.0 * plan->GetMaxContourExtent(pass) + 0.1, need + 1e-9) << pass;
    }
}

TEST(PlanChecks, SegmentWidthTextIsBoundedAndChecked)
{
    std::unique_ptr<CKaliberplan> plan = PlanWithPasses();
    // With the other stands still at 1000, exactly one message results, and its stand number is 1.
    plan->GetRollDimensions()->m_values[ROLL_SEGMENT_WIDTH_1] = 1.0; // pass 1 only
    const double t = 2.0 * plan->GetMaxContourExtent(1) + 0.1;
    // The table is shared with the other tests, so the text is kept here and put back at the end.
    const CString original = AfxLoadString(13052);
    // A valid format whose result is too long. It is filled in first and cut afterwards: "1 " and
    // 125 of the 200 letters make up the 127 characters, and the real is lost.
    const std::string longText = "%d " + std::string(200, 'x') + " %f";
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // The doubled percent sign prints one percent sign and takes no argument, so it must not count
    // as a conversion.
    char valid[64];
    std::snprintf(valid, sizeof valid, "1%%: %.1f", t);
    // The text serves as a format just when it holds an int conversion followed by a real one.
    // Otherwise it is shown unformatted, because giving printf arguments that don't match their
    // conversions is undefined. The limit of 127 holds on both paths.
    const Case cases[] = {
        {"an int and a real", "%d%%: %.1f", valid},
        {"other conversions: as it stands", "%s at %d", "%s at %d"},
        {"a real first: as it stands", "%f %d", "%f %d"},
        {"one conversion: as it stands", "%d", "%d"},
        {"long: cut at 127", longText, ("1 " + std::string(200, 'x')).substr(0, 127)},
        {"long without conversions: cut at 127", std::string(300, 'y'), std::string(127, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AfxGetLanguageStringTable().Set(13052, c.text.c_str());
        CStringArray list;
        EXPECT_EQ(plan->CheckErrors(list, 1), 1);
        ASSERT_EQ(list.GetSize(), 1);
        EXPECT_EQ(list[0], CString(c.shown.c_str()));
    }
    AfxGetLanguageStringTable().Set(13052, original);
}

// The roll-diameter warning with the diameter and the standard ones.
CString DiameterText(double diameter)
{
    char buffer[300];
    // The standard diameters go in as one ready string, so the format needs a real and then a
    // string.
    std::snprintf(buffer, sizeof buffer, static_cast<const char*>(AfxLoadString(13065)), diameter,
                  "300, 370, 460, 560, 680, 800, 850, 930");
    return CString(buffer);
}

TEST(PlanChecks, MessagesGiveTheirFigures)
{
    // The texts as the English pack words them: the checks' own words,
    // then the figures behind them.
    CStringTable saved = AfxGetLanguageStringTable();
    // A reference to the shared table, so the texts set through it are the ones the checks load;
    // the copy taken above restores them at the end.
    CStringTable& t = AfxGetLanguageStringTable();
    t.Set(13051, "The bore diameter is too large for the roll diameter, the stock and the entry edge radius: a bore "
                 "of %.1f mm is more than the roll diameter %.1f mm less the stock %.1f mm and the entry edge radius "
                 "%.1f mm (%.1f mm).");
    t.Set(13065, "The roll diameter is not a standard diameter: %.1f mm; the standard diameters are %s mm.");
    std::unique_ptr<CKaliberplan> plan = CheckedPlan();
    // 200 is over the limit of 195, which the message gives as its last figure.
    plan->GetRollDimensions()->m_values[ROLL_BORE_DIAMETER] = 200.0;
    CStringArray list;
    EXPECT_EQ(plan->CheckErrors(list, 1), 1);
    EXPECT_EQ(Texts(list), std::vector<CString>{CString(
                               "The bore diameter is too large for the roll diameter, the stock and the entry edge "
                               "radius: a bore of 200.0 mm is more than the roll diameter 300.0 mm less the stock "
                               "100.0 mm and the entry edge radius 5.0 mm (195.0 mm).")});
    // The list still holds the bore error here; the comparison below shows that CheckWarnings
    // clears it as well. This plan has no finished product, so no length warning joins in.
    plan->GetRollDimensions()->m_values[ROLL_DIAMETER] = 371.0;
    EXPECT_EQ(plan->CheckWarnings(list, 1), 1);
    EXPECT_EQ(Texts(list), std::vector<CString>{CString("The roll diameter is not a standard diameter: 371.0 mm; the "
                                                        "standard diameters are 300, 370, 460, 560, 680, 800, 850, "
                                                        "930 mm.")});
    AfxGetLanguageStringTable() = saved;
}

TEST(PlanChecks, Warnings)
{
    struct Case {
        const char* name;
        double diameter;
        double lengthFactor; // of 0.75 pi D0
        std::vector<CString> warnings;
    };
    // The smallest double above 1. As the last factor of the product it raises the length by at
    // least one representable step, while 1.0 leaves the bound unchanged. For a diameter of 370
    // the bound is about 871.8.
    const double above = std::nextafter(1.0, 2.0);
    const Case cases[] = {
        {"a standard diameter", 370.0, 0.5, {}},
        {"a diameter of 371", 371.0, 0.5, {DiameterText(371.0)}},
        {"exactly 0.75 pi D0 long", 370.0, 1.0, {}},
        {"longer", 370.0, above, Ids({13064})},
        {"both", 371.0, above, {DiameterText(371.0), AfxLoadString(13064)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CKaliberplan> plan = CheckedPlan();
        plan->GetRollDimensions()->m_values[ROLL_DIAMETER] = c.diameter;
        PlanFields(*plan).m_pFinishedProduct = std::make_unique<CFertigprodukt>();
        const CKreis round(300.0);
        plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(0.0, 1.0, &round));
        plan->GetFinishedProduct()->AddPosition(
            std::make_unique<CWalzposition>(0.75 * 3.14159265358979323846 * c.diameter * c.lengthFactor, 3.0, &round));
        plan->GetFinishedProduct()->LinkToPlan(plan.get());
        // A marker value: if it is still there after CheckWarnings, the radii were not recomputed.
        plan->GetFinishedProduct()->GetPosition(1)->m_dHeightFilletRadius = 77.0;
        CStringArray list;
        EXPECT_EQ(plan->CheckWarnings(list, 1), c.warnings.empty() ? 0 : 1);
        EXPECT_EQ(Texts(list), c.warnings);
        // The fillet radii are recomputed first.
        EXPECT_NE(plan->GetFinishedProduct()->GetPosition(1)->m_dHeightFilletRadius, 77.0);
    }
}

// A plan of two passes of two positions each, rounds of 300 but for one
// section, which the test gives.
std::unique_ptr<CKaliberplan> TwoPassPlan(std::unique_ptr<CQuerschnitt> section)
{
    std::unique_ptr<CKaliberplan> plan = CheckedPlan();
    PlanFields(*plan).m_bHasPlan = 1;
    PlanFields(*plan).m_bTableCalculated = 1;
    PlanFields(*plan).m_nPassCount = 2;
    const CKreis round(300.0);
    // Three rows for two passes, with row 0 ahead of pass 1.
    for (int i = 0; i <= 2; ++i) {
        auto row = std::make_unique<CWalzprodukt>();
        for (int j = 0; j < 2; ++j)
            row->AddPosition(std::make_unique<CWalzposition>(j == 0 ? 0.0 : 30.0, 3.0, &round));
        PlanFields(*plan).m_passTable.push_back(std::move(row));
    }
    // Called once the rows are in the table, so that each has its name; the messages below refer
    // to row 2 by the name "2".
    plan->NamePasses();
    // The index counts from 0, so this is the position the messages call 2. Ownership of the
    // section passes to the row.
    plan->GetRow(2).SetPositionSection(1, std::move(section));
    // Linking waits until the given section is in place, so the rows never meet the plan with the
    // section it replaces.
    for (auto& row : PlanFields(*plan).m_passTable)
        row->LinkToPlan(plan.get());
    return plan;
}

CString SectionText(UINT id, const char* pass, int position)
{
    char buffer[128];
    // The pass goes in as a name and the position as a number counted from 1; the text is cut at
    // 127 characters.
    std::snprintf(buffer, sizeof buffer, static_cast<const char*>(AfxLoadString(id)), pass, position);
    return CString(buffer);
}

TEST(PlanChecks, SectionsThatCannotBeBuiltOrMissTheirArea)
{
    // A section that its shape refuses (a convex box far narrower than its
    // side arcs allow) is an error; a fit that ended short of its area (a
    // crown whose rise is halved as the square grows) is a warning. Each
    // names the pass and the position (counted from 1).
    {
        std::unique_ptr<CKaliberplan> plan = TwoPassPlan(std::unique_ptr<CQuerschnitt>(
            CreateCrossSection(int(SECTION_BOX) | SECTION_CONVEX, 300.0, 0.12)));
        CStringArray list;
        EXPECT_EQ(plan->CheckErrors(list, 1), 1);
        EXPECT_EQ(Texts(list), std::vector<CString>{SectionText(13068, "2", 2)});
        EXPECT_EQ(plan->GetPosition(2, 1)->GetSection()->m_nFitStatus, FIT_STATUS_FAILED);
        // A failed section is reported once, as an error, and does not come back as a missed area.
        EXPECT_EQ(plan->CheckWarnings(list, 1), 0);
    }
    {
        auto square = std::make_unique<CQuadrat>(300.0);
        square->m_nFlags |= SECTION_PROFILE_B;
        square->m_nSideOptionB = 3;
        const double profile[] = {7.28, 9.70, 0.0, 24.25, 1.21};
        // Copies the five values, so the member array must have room for at least that many.
        std::copy(std::begin(profile), std::end(profile), square->m_dSideProfile);
        std::unique_ptr<CKaliberplan> plan = TwoPassPlan(std::move(square));
        CStringArray list;
        // The reverse of the case above: a missed area does not count as an error.
        EXPECT_EQ(plan->CheckErrors(list, 1), 0);
        EXPECT_EQ(plan->CheckWarnings(list, 1), 1);
        // The warning gives the built and the nominal area and the miss.
        const CQuerschnitt* missed = plan->GetPosition(2, 1)->GetSection();
        // Missed differs from failed: the section still counts as fitted and has a built area to
        // compare.
        EXPECT_EQ(missed->m_nFitStatus, FIT_STATUS_MISSED);
        EXPECT_EQ(missed->m_bFitted, 1);
        const double built = missed->GetBuiltArea();
        EXPECT_GT(std::fabs(built - 300.0), 0.001);
        char expected[300];
        // The last figure is the miss in percent with its sign: a built area of 297 would give -1.
        // It is worked out from the area actually built, so the test does not depend on where
        // exactly the fit stops.
        std::snprintf(expected, sizeof expected, static_cast<const char*>(AfxLoadString(13066)), "2", 2, built, 300.0,
                      (built / 300.0 - 1.0) * 100.0);
        EXPECT_EQ(Texts(list), std::vector<CString>{CString(expected)});
        // The groove editor's line for the position says the same.
        EXPECT_EQ(plan->DescribeAreaMisses(1), CString(expected));
        // Position 0 holds plain rounds in each row, so there is no miss to describe and the text
        // is empty.
        EXPECT_EQ(plan->DescribeAreaMisses(0), CString());
    }
}

} // namespace
