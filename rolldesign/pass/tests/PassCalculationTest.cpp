// The pass calculation on small complete plans: a new pass table, the
// distribution of the total reduction, the chained areas, lengths, volumes
// and fillet radii, the edits of a reduction and the spread factors.
#include <gtest/gtest.h>

#include "CKaliberplan.h"
#include "ParameterIds.h"
#include "SpreadTables.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kStockSize = 60.0;
constexpr double kExpansion = 0.015;
constexpr double kShrink = 0.0015;
constexpr double kPassCalculationTol = 1e-6;
constexpr int kFirst = 2; // the first distributed position

// Square stock of 60 on rolls of 300, a round finished product whose
// positions from 2 on have the given areas (cold), n passes and m of them
// in the first stand, built as a new table.
std::unique_ptr<CKaliberplan> NewPlan(int n, int m, const std::vector<double>& areas)
{
    auto plan = std::make_unique<CKaliberplan>();
    auto stock = std::make_unique<CAusgangsmaterial>();
    stock->m_nKind = SECTION_SQUARE;
    stock->m_dSize = kStockSize;
    stock->SetParameters(kExpansion, kShrink, 0.0);
    const std::unique_ptr<CQuerschnitt> stockSection = stock->GetCrossSection(STOCK_SIZE_LAST_PASS);
    plan->SetStartingStock(std::move(stock));
    auto dims = std::make_unique<CWalzenabmessung>();
    auto& d = dims->m_values;
    d[ROLL_DIAMETER] = 300.0;
    d[ROLL_BORE_DIAMETER] = 10.0;
    d[ROLL_ENTRY_EDGE_RADIUS] = 5.0;
    d[ROLL_GAP] = 3.0;
    d[ROLL_COLLAR_RADIUS] = 4.0;
    d[ROLL_MIN_CAP_RADIUS] = 2.0;
    for (int s = 0; s < ROLL_STAND_COUNT; ++s)
        d[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = 1000.0;
    plan->SetRollDimensionValues(std::move(dims));
    PlanFields(*plan).m_pGrenzabnahme = std::make_unique<CGrenzabnahme>();
    PlanFields(*plan).m_pFinishedProduct = std::make_unique<CFertigprodukt>();
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(0.0, 1.0, stockSection.get()));
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(30.0, 3.0, stockSection.get()));
    for (double a : areas) {
        const CKreis round(a);
        plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(40.0, 3.0, &round));
    }
    plan->GetFinishedProduct()->LinkToPlan(plan.get());
    PlanFields(*plan).m_nRequestedPassCount = n;
    PlanFields(*plan).m_nFirstStandPassCount = WORD(m);
    EXPECT_EQ(plan->BuildPassTable(), 1);
    return plan;
}

double StockArea(const CKaliberplan& plan) { return plan.GetStartingStock()->GetArea(STOCK_SIZE_HOT); }

double Expansion(int q, int n) { return 1.0 + kExpansion - q * kShrink / n; }

double ProductOfPasses(const CKaliberplan& plan, int j)
{
    double p = 1.0;
    for (int i = 1; i <= plan.GetPassCount(); ++i)
        p *= 1.0 - plan.GetPosition(i, j)->m_dReduction;
    return p;
}

// Every position from 2 on: the passes take the whole reduction and each
// pass's area follows from the previous one.
void ExpectDistributed(const CKaliberplan& plan)
{
    const int n = plan.GetPassCount();
    for (int j = kFirst; j < plan.GetRow(0).GetPositionCount(); ++j) {
        SCOPED_TRACE("position " + std::to_string(j));
        const double total = plan.GetSectionArea(n, j) / plan.GetSectionArea(0, j);
        EXPECT_NEAR(ProductOfPasses(plan, j), total, kPassCalculationTol);
        for (int i = 1; i <= n; ++i) {
            SCOPED_TRACE("pass " + std::to_string(i));
            const double r = plan.GetPosition(i, j)->m_dReduction;
            EXPECT_NEAR(plan.GetSectionArea(i, j), plan.GetSectionArea(i - 1, j) * (1.0 - r),
                        kPassCalculationTol * plan.GetSectionArea(0, j));
        }
    }
}

TEST(PassCalculation, NewTableIsNamedDistributedAndCalculated)
{
    // Hot stock of 60.9 (about 3709) into rounds of 0.9 and 0.85 of it.
    auto probe = NewPlan(5, 0, {1000.0});
    const double stock = StockArea(*probe);
    auto plan = NewPlan(5, 0, {0.9 * stock, 0.85 * stock});
    EXPECT_EQ(plan->HasPlan(), 1);
    EXPECT_EQ(plan->IsTableCalculated(), 1);
    EXPECT_EQ(plan->GetPassCount(), 5);
    ASSERT_EQ(plan->GetRowCount(), 6);
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(std::string(plan->GetPassName(i)), std::to_string(i));
        EXPECT_EQ(plan->GetRow(i).GetPositionCount(), 4);
        EXPECT_EQ(plan->GetRow(i).m_pPlan, plan.get());
    }
    EXPECT_EQ(plan->GetSectionFlags(0, 2), SECTION_SQUARE);
    EXPECT_EQ(plan->GetSectionFlags(3, 2), SECTION_ROUND);
    // The ends take the thermal loss of each pass.
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(plan->GetPosition(i, 1)->m_dReduction, plan->GetShrinkTable()[size_t(i)], 1e-12);
    ExpectDistributed(*plan);
}

// Shapes square, oval, round, oval, round along five passes.
constexpr int kShapes[] = {SECTION_NONE, SECTION_SQUARE, SECTION_OVAL, SECTION_ROUND, SECTION_OVAL, SECTION_ROUND};

void SetShapes(CKaliberplan& plan)
{
    const int count = plan.GetRow(0).GetPositionCount();
    for (int i = 1; i <= plan.GetPassCount(); ++i)
        for (int j = kFirst; j < count; ++j)
            if (plan.GetFirstStandPassCount() != 0 && i > 1 && i <= plan.GetFirstStandPassCount())
                ASSERT_EQ(plan.ChangeShapeAtPass(i, j, kShapes[i]), 1); // the first stand edits pass 1 only
            else
                ASSERT_NE(plan.EditValue(i, j, ID_SHAPE_CODE, 0.0, kShapes[i]), -1);
    // The first stand's reductions as the user would give them.
    const double firstStand[] = {0.0, 0.02, 0.25};
    for (int j = kFirst; j < count; ++j) {
        for (int i = 1; i <= plan.GetFirstStandPassCount(); ++i) {
            ASSERT_EQ(plan.SetPositionValue(i, j, ID_REDUCTION, firstStand[i]), 1);
            plan.SetPositionValue(i, j, ID_RATIO, plan.CalcSpreadFactor(i, j)); // refused without spread
        }
        ASSERT_EQ(plan.DistributeReduction(j), 1) << j;
    }
    plan.Recalculate();
}

TEST(PassCalculation, SmallPlanEndToEnd)
{
    for (int m : {0, 2}) {
        SCOPED_TRACE("m " + std::to_string(m));
        auto plan = NewPlan(5, m, {1800.0, 1700.0, 1750.0});
        SetShapes(*plan);
        const int n = 5;
        EXPECT_EQ(plan->IsTableCalculated(), 1);
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(plan->GetSectionFlags(i, 3) & 0xF, kShapes[i]) << i;
        ExpectDistributed(*plan);
        const double hotSize = kStockSize * (1.0 + kExpansion);
        for (int j = kFirst; j < 5; ++j) {
            SCOPED_TRACE("position " + std::to_string(j));
            std::vector<double> lower, upper;
            plan->GetPassLimits(j, lower, upper);
            const double v = plan->GetFinishedProduct()->GetPosition(j)->m_dVolume;
            for (int i = 0; i <= n; ++i) {
                SCOPED_TRACE("pass " + std::to_string(i));
                const CWalzposition& p = *plan->GetPosition(i, j);
                if (i > m) {
                    EXPECT_GE(p.m_dReduction, lower[size_t(i)] - kPassCalculationTol);
                    EXPECT_LE(p.m_dReduction, upper[size_t(i)] + kPassCalculationTol);
                }
                const double f = Expansion(i, n) / Expansion(n, n);
                EXPECT_NEAR(p.m_dVolume, v * f * f * f, 1e-9 * v);
                if (i == n)
                    continue;
                const double a = plan->GetSectionArea(i, j - 1), b = plan->GetSectionArea(i, j);
                const double length = i == 0 ? p.m_dVolume / plan->GetSectionArea(0, j)
                                             : 3.0 * p.m_dVolume / (a + b + std::sqrt(a * b));
                EXPECT_NEAR(p.m_dLength, length, 1e-9 * length);
                double rho = plan->GetPosition(n, j)->m_dHeightFilletRadius * f;
                if (1.0 - plan->GetSectionArea(n, j) / plan->GetSectionArea(i, j) > 0.05 && rho <= hotSize)
                    rho = hotSize;
                EXPECT_NEAR(p.m_dFilletRadius, rho, 1e-9);
            }
        }
    }
}

// Every pass of a new table made round, the product's shape (the builder
// puts other shapes between the stock and the product), and the
// reductions distributed again.
void MakePassesRound(CKaliberplan& plan)
{
    const int n = plan.GetPassCount();
    const int count = plan.GetRow(0).GetPositionCount();
    for (int i = 1; i < n; ++i)
        for (int j = kFirst; j < count; ++j) {
            ASSERT_EQ(plan.ChangeShapeAtPass(i, j, SECTION_ROUND), 1);
            // A round has no spread: its ratio is the default, not the
            // one of the shape it was made from.
            plan.GetPosition(i, j)->GetSection()->m_dRatio = SECTION_RATIO_DEFAULT;
        }
    plan.SelectAllSpreadTables();
    for (int j = kFirst; j < count; ++j) {
        std::vector<double> lower, upper;
        plan.GetPassLimits(j, lower, upper);
        for (int i = 1; i <= plan.GetFirstStandPassCount(); ++i)
            plan.SetPositionValue(i, j, ID_REDUCTION, lower[size_t(i)]);
        plan.DistributeReduction(j);
    }
    plan.UpdateAfterRollChange();
}

// A plan whose passes keep the round shape of the product: no spread, and
// a total reduction of 0.38 that a pass of 0.6 can cover.
std::unique_ptr<CKaliberplan> RoundPlan(int m)
{
    auto probe = NewPlan(5, 0, {1000.0});
    auto plan = NewPlan(5, m, {0.38 * StockArea(*probe)});
    MakePassesRound(*plan);
    return plan;
}

TEST(PassCalculation, ReductionEditLimits)
{
    struct Case {
        const char* name;
        int m, pass;
        double x;
        int result;
        bool passesTheChecks; // the pass then holds x, accepted or not
    };
    auto plan0 = RoundPlan(0);
    const double shrink2 = plan0->GetShrinkTable()[2];
    const Case cases[] = {
        {"largest reduction", 0, 2, 0.6, 1, true},
        {"above the largest", 0, 2, 0.600001, 0, false},
        {"below the thermal loss", 0, 2, shrink2 - 1e-6, 0, false},
        // The free passes may take up to 0.6 each, beyond their limits.
        {"at the thermal loss", 0, 2, shrink2, 1, true},
        {"first stand pass 1", 2, 1, 0.3, 0, false},
        {"first stand pass 2", 2, 2, 0.3, 0, false},
        {"after the first stand", 2, 3, 0.6, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = RoundPlan(c.m);
        const double before = plan->GetPosition(c.pass, kFirst)->m_dReduction;
        EXPECT_EQ(plan->EditValue(c.pass, kFirst, ID_REDUCTION, c.x, 0), c.result);
        EXPECT_DOUBLE_EQ(plan->GetPosition(c.pass, kFirst)->m_dReduction, c.passesTheChecks ? c.x : before);
        if (c.result) {
            EXPECT_EQ(plan->IsTableCalculated(), 0);
            EXPECT_NEAR(ProductOfPasses(*plan, kFirst),
                        plan->GetSectionArea(5, kFirst) / plan->GetSectionArea(0, kFirst), kPassCalculationTol);
        }
    }
}

TEST(PassCalculation, ProductAsLargeAsTheStockIsNotDistributed)
{
    auto probe = NewPlan(5, 0, {1000.0});
    auto plan = NewPlan(5, 0, {StockArea(*probe)});
    std::vector<double> reductions, areas;
    for (int i = 0; i <= 5; ++i) {
        reductions.push_back(plan->GetPosition(i, kFirst)->m_dReduction);
        areas.push_back(plan->GetSectionArea(i, kFirst));
    }
    EXPECT_EQ(plan->DistributeReduction(kFirst), 0);
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(plan->GetPosition(i, kFirst)->m_dReduction, reductions[size_t(i)]) << i;
        EXPECT_EQ(plan->GetSectionArea(i, kFirst), areas[size_t(i)]) << i;
    }
}

TEST(PassCalculation, SpreadFactors)
{
    auto plan = NewPlan(5, 0, {1800.0});
    ASSERT_EQ(plan->ChangeShapeAtPass(1, kFirst, SECTION_OVAL), 1);
    ASSERT_EQ(plan->ChangeShapeAtPass(2, kFirst, SECTION_OVAL), 1);
    ASSERT_EQ(plan->ChangeShapeAtPass(3, kFirst, SECTION_SQUARE), 1);
    plan->SelectAllSpreadTables();
    plan->SetPositionValue(1, kFirst, ID_REDUCTION, 0.25);
    ASSERT_EQ(plan->SetPositionValue(1, kFirst, ID_RATIO, plan->CalcSpreadFactor(1, kFirst)), 1);
    const double f = plan->GetPrevSpreadRatio(2, kFirst);
    ASSERT_GT(f, 0.0);
    const int h = plan->GetPosition(2, kFirst)->m_options[0];
    struct Case {
        const char* name;
        int pass;
        double r;
        double factor;
    };
    const Case cases[] = {
        {"spread after spread at the ratio", 2, f, 1.001},
        {"spread after spread below the ratio", 2, 0.0, 1.001},
        {"spread after spread above the ratio", 2, f + 0.1, LookupSpreadFactor(h, 0.1 / (1.0 - f))},
        {"square", 3, 0.2, 1.0},
        {"round", 4, 0.2, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plan->GetPosition(c.pass, kFirst)->m_dReduction = c.r;
        EXPECT_NEAR(plan->CalcSpreadFactor(c.pass, kFirst), c.factor, 1e-12);
    }
}

TEST(PassCalculation, FirstStandWithoutAReachableHeightFails)
{
    // Pass 2 after a square pass 1: the square leaves no spread, so both
    // start points of the search coincide. The last pass after an oval: its
    // reduction does not change its area, so its height never moves.
    for (int pass : {2, 5}) {
        SCOPED_TRACE(pass);
        auto plan = NewPlan(5, 2, {1800.0});
        MakePassesRound(*plan);
        ASSERT_EQ(plan->ChangeShapeAtPass(1, kFirst, SECTION_OVAL), 1);
        if (pass == 2) {
            ASSERT_EQ(plan->ChangeShapeAtPass(1, kFirst, SECTION_SQUARE), 1);
        }
        plan->SelectAllSpreadTables();
        plan->SetPositionValue(1, kFirst, ID_REDUCTION, 0.3);
        plan->SetPositionValue(1, kFirst, ID_RATIO, plan->CalcSpreadFactor(1, kFirst));
        EXPECT_EQ(plan->ApplyFirstStand(pass, kFirst), 0);
        EXPECT_TRUE(std::isfinite(plan->GetPosition(pass, kFirst)->m_dReduction));
        EXPECT_TRUE(std::isfinite(plan->GetSectionArea(pass, kFirst)));
    }
}

TEST(PassCalculation, RowTapers)
{
    // Positions 0..4: shapes and reductions; a term counts only above 0.06
    // and with spread.
    struct Pos {
        bool oval;
        double r;
    };
    const Pos positions[] = {{true, 0.3}, {true, 0.2}, {false, 0.3}, {true, 0.06}, {true, 0.0601}};
    CWalzprodukt row;
    for (const Pos& p : positions) {
        const COval oval(1000.0, 2.0);
        const CKreis round(1000.0);
        auto pos = std::make_unique<CWalzposition>(10.0, 2.0, p.oval ? static_cast<const CQuerschnitt*>(&oval) : &round);
        pos->m_dReduction = p.r;
        pos->m_dTaper = -1.0;
        row.AddPosition(std::move(pos));
    }
    row.RecomputeRow();
    const double k = 7.0 / 40.0;
    const double expected[] = {-1.0, -1.0, (k * 0.2 + 0.0) / 2.0, 0.0, (0.0 + k * 0.0601) / 2.0};
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(row.GetPosition(j)->m_dTaper, expected[j], 1e-15) << j;
}

TEST(PassCalculation, EditDispatch)
{
    auto plan = RoundPlan(0);
    plan->Recalculate();
    ASSERT_EQ(plan->IsTableCalculated(), 1);
    // A plain value, an integer and an id the dialogs never send.
    EXPECT_EQ(plan->EditValue(3, kFirst, ID_OFFSET, 2.5, 0), 1);
    EXPECT_EQ(plan->GetPosition(3, kFirst)->m_dOffset, 2.5);
    EXPECT_EQ(plan->IsTableCalculated(), 0);
    EXPECT_EQ(plan->EditValue(3, kFirst, ID_OWN_FLANK_ANGLE, 0.0, 1), 1);
    EXPECT_EQ(plan->GetAngleMode(3, kFirst), 1);
    EXPECT_EQ(plan->EditValue(3, kFirst, CPlanEditId(12345), 1.0, 1), 0);
    // Enabling a position that is already as asked answers 1 at once.
    EXPECT_EQ(plan->EditValue(3, kFirst, ID_ENABLE, 0.0, 0), 1);
    // Without a plan nothing is accepted.
    plan->Invalidate(1);
    EXPECT_EQ(plan->EditValue(3, kFirst, ID_OFFSET, 2.5, 0), 0);
}

} // namespace

namespace {

// Square stock of 150 rolled into a round of 60 in eight passes: oval,
// square, oval, square, oval, square, oval, round; distributed.
std::unique_ptr<CKaliberplan> SquareToRoundPlan()
{
    auto plan = std::make_unique<CKaliberplan>();
    auto stock = std::make_unique<CAusgangsmaterial>();
    stock->m_nKind = SECTION_SQUARE;
    stock->m_dSize = 150.0;
    stock->SetParameters(kExpansion, kShrink, 0.1);
    const std::unique_ptr<CQuerschnitt> stockSection = stock->GetCrossSection(STOCK_SIZE_LAST_PASS);
    plan->SetStartingStock(std::move(stock));
    auto dims = std::make_unique<CWalzenabmessung>();
    auto& d = dims->m_values;
    d[ROLL_DIAMETER] = 560.0;
    d[ROLL_BORE_DIAMETER] = 10.0;
    d[ROLL_ENTRY_EDGE_RADIUS] = 5.0;
    d[ROLL_GAP] = 3.0;
    d[ROLL_COLLAR_RADIUS] = 4.0;
    d[ROLL_MIN_CAP_RADIUS] = 2.0;
    for (int s = 0; s < ROLL_STAND_COUNT; ++s)
        d[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = 1000.0;
    plan->SetRollDimensionValues(std::move(dims));
    PlanFields(*plan).m_pGrenzabnahme = std::make_unique<CGrenzabnahme>();
    PlanFields(*plan).m_pFinishedProduct = std::make_unique<CFertigprodukt>();
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(0.0, 1.0, stockSection.get()));
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(30.0, 3.0, stockSection.get()));
    const CKreis round(PI * 30.0 * 30.0);
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(200.0, 3.0, &round));
    plan->GetFinishedProduct()->LinkToPlan(plan.get());
    PlanFields(*plan).m_nRequestedPassCount = 8;
    EXPECT_EQ(plan->BuildPassTable(), 1);
    const int shapes[] = {0, SECTION_OVAL, SECTION_SQUARE, SECTION_OVAL, SECTION_SQUARE,
                          SECTION_OVAL, SECTION_SQUARE, SECTION_OVAL, SECTION_ROUND};
    for (int i = 1; i <= 8; ++i)
        plan->EditValue(i, kFirst, ID_SHAPE_CODE, 0.0, shapes[i]);
    EXPECT_EQ(plan->DistributeReduction(kFirst), 1);
    plan->Recalculate();
    return plan;
}

// The values an edit may change, pass by pass.
struct STableValues {
    std::vector<double> reduction, area, ratio, length;
    std::vector<int> marker;
    int calculated = 0;
    bool operator==(const STableValues&) const = default;
};

STableValues TableValues(const CKaliberplan& plan)
{
    STableValues v;
    for (int i = 0; i <= plan.GetPassCount(); ++i)
        for (int j = 0; j < plan.GetRow(i).GetPositionCount(); ++j) {
            const CWalzposition& p = *plan.GetPosition(i, j);
            v.reduction.push_back(p.m_dReduction);
            v.area.push_back(p.GetSection()->m_dNominalArea);
            v.ratio.push_back(p.GetSection()->m_dRatio);
            v.length.push_back(p.m_dLength);
            v.marker.push_back(p.m_nFreeMarker);
        }
    v.calculated = plan.IsTableCalculated();
    return v;
}

} // namespace

TEST(PassCalculation, RefusedEditsLeaveTheTable)
{
    // Each edit is refused and the table keeps every value it had: NaN
    // passed both range tests and the distribution wrote NaN and negative
    // reductions; a search that fails wrote its last trial.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        int pass;
        CPlanEditId id;
        double x;
        int ival;
    };
    const Case cases[] = {
        {"reduction NaN", 3, ID_REDUCTION, nan, 0},
        {"reduction +inf", 3, ID_REDUCTION, inf, 0},
        {"reduction -inf", 3, ID_REDUCTION, -inf, 0},
        {"reduction above 0.6", 3, ID_REDUCTION, 0.61, 0},
        {"reduction below the thermal loss", 3, ID_REDUCTION, 0.0, 0},
        {"search fails: the last pass", 8, ID_REDUCTION, 0.3, 0},
        {"search fails: the last pass at 0.6", 8, ID_REDUCTION, 0.6, 0},
        {"first stand reduction NaN", 1, ID_REDISTRIBUTE, nan, 0},
        {"area NaN", 3, ID_NOMINAL_AREA, nan, 0},
        {"area -1", 3, ID_NOMINAL_AREA, -1.0, 0},
        {"dimension 1 NaN", 2, ID_DIMENSION_1, nan, 0},
        {"dimension 1 negative", 2, ID_DIMENSION_1, -5.0, 0},
        {"ratio +inf", 3, ID_RATIO, inf, 0},
        {"taper NaN", 3, ID_TAPER, nan, 0},
        {"length NaN", 3, ID_LENGTH, nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = SquareToRoundPlan();
        const STableValues before = TableValues(*plan);
        EXPECT_EQ(plan->EditValue(c.pass, kFirst, c.id, c.x, c.ival), 0);
        EXPECT_TRUE(TableValues(*plan) == before);
    }
    // An accepted reduction holds and keeps the total.
    auto plan = SquareToRoundPlan();
    EXPECT_EQ(plan->EditValue(3, kFirst, ID_REDUCTION, 0.3, 0), 1);
    EXPECT_DOUBLE_EQ(plan->GetPosition(3, kFirst)->m_dReduction, 0.3);
    EXPECT_NEAR(ProductOfPasses(*plan, kFirst), plan->GetSectionArea(8, kFirst) / plan->GetSectionArea(0, kFirst), kPassCalculationTol);
    for (int i = 1; i <= 8; ++i)
        EXPECT_GE(plan->GetPosition(i, kFirst)->m_dReduction, 0.0) << i;
}

TEST(PassCalculation, UnusableStockOrProductBuildsNoTable)
{
    // A NaN or infinite size filled the table with non-finite values.
    struct Case {
        const char* name;
        void (*spoil)(CKaliberplan&);
    };
    const Case cases[] = {
        {"stock size NaN", [](CKaliberplan& p) { p.GetStartingStock()->m_dSize = std::nan(""); }},
        {"stock size inf", [](CKaliberplan& p) { p.GetStartingStock()->m_dSize = HUGE_VAL; }},
        {"stock size 0", [](CKaliberplan& p) { p.GetStartingStock()->m_dSize = 0.0; }},
        {"stock expansion NaN", [](CKaliberplan& p) { p.GetStartingStock()->m_dExpansion = std::nan(""); }},
        {"product area NaN",
         [](CKaliberplan& p) { p.GetFinishedProduct()->GetPosition(2)->GetSection()->m_dNominalArea = std::nan(""); }},
        {"product area inf",
         [](CKaliberplan& p) { p.GetFinishedProduct()->GetPosition(2)->GetSection()->m_dNominalArea = HUGE_VAL; }},
        {"product length NaN", [](CKaliberplan& p) { p.GetFinishedProduct()->GetPosition(2)->m_dLength = std::nan(""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = SquareToRoundPlan();
        const STableValues before = TableValues(*plan);
        c.spoil(*plan);
        EXPECT_EQ(plan->BuildPassTable(), 0);
        EXPECT_TRUE(TableValues(*plan) == before);
        EXPECT_EQ(plan->GetPassCount(), 8);
    }
    // The stock's setter refuses what the table cannot use.
    CAusgangsmaterial stock;
    EXPECT_EQ(stock.SetParameters(std::nan(""), 0.0015, 0.1), 0);
    EXPECT_EQ(stock.SetParameters(0.015, HUGE_VAL, 0.1), 0);
    EXPECT_EQ(stock.m_dExpansion, 0.0);
    EXPECT_EQ(stock.SetParameters(0.015, 0.0015, 0.1), 1);
    EXPECT_EQ(stock.m_dShrink, 0.0015);
}
