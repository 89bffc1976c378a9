// A new pass table that can be rolled: the shapes the builder puts between
// the stock and the product, every pass's real reduction within its limits,
// Generate's error for a total that the passes cannot reach, and the reason
// given for every refused edit.
#include <gtest/gtest.h>

#include "CKaliberplan.h"
#include "ParameterIds.h"
#include "PlanTexts.h"
#include "SectionCodes.h"
#include "ShapeNames.h"
#include "platform/StringTable.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kShapesExpansion = 0.015;
constexpr double kShapesShrink = 0.0015;
// The last pass meets the product's area within this share.
constexpr double kShapesChainTol = 1e-5;
// A pass's real reduction may pass its limits by this much.
constexpr double kShapesLimitTol = 1e-6;
constexpr int kShapesFirst = 2; // the first distributed position
constexpr double kShapesPercent = 100.0;

// The English texts of the refusals and of Generate's error, as the
// language pack holds them.
void LoadPlanTexts()
{
    CStringTable& t = AfxGetLanguageStringTable();
    t.Set(IDS_PLAN_REDUCTION_OUT_OF_REACH, "Position %d: a total reduction of %.1f %% in %d passes is more than these "
                                           "passes reach with the current limits (%.1f %%). The limits that bind: %s.");
    t.Set(IDS_PLAN_REACH_LIMIT, "pass %s, %s into %s at most %.0f %%");
    t.Set(IDS_PLAN_REACH_LIMIT_CAPPED, "pass %s, %s into %s at most %.0f %% (the most any pass takes)");
    t.Set(IDS_REFUSE_ABOVE_LARGEST, "Pass %s: a reduction of %.1f %% is more than the largest a pass takes (%.0f %%).");
    t.Set(IDS_REFUSE_BELOW_SHRINKAGE, "Pass %s: a reduction of %.1f %% is less than the pass's thermal shrinkage "
                                      "(%.2f %%).");
    t.Set(IDS_REFUSE_LEAVES_TOO_MUCH, "Position %d: a reduction of %.1f %% in pass %s leaves %.1f %% for the other "
                                      "passes, more than their limits allow.");
    t.Set(IDS_REFUSE_ABOVE_TOTAL, "Position %d: a reduction of %.1f %% in pass %s is more than the position's total "
                                  "reduction of %.1f %%.");
    t.Set(IDS_REFUSE_VALUE, "Pass %s, position %d: the value cannot be taken for this cell.");
    t.Set(IDS_REFUSE_SHAPE, "Pass %s, position %d: the groove cannot take this shape.");
}

struct SShapesDesign {
    const char* name;
    int stockKind;
    double stockSize;
    int productKind;
    double productSize; // diameter or side
    int passes;
};

// A stock of the kind and size rolled in n passes to a product of one
// position (after the stock's two) of the kind and size, on rolls that
// pass every check, built as a new table.
std::unique_ptr<CKaliberplan> ShapesPlan(const SShapesDesign& d)
{
    auto plan = std::make_unique<CKaliberplan>();
    auto stock = std::make_unique<CAusgangsmaterial>();
    stock->m_nKind = BYTE(d.stockKind);
    stock->m_dSize = d.stockSize;
    stock->SetParameters(kShapesExpansion, kShapesShrink, 0.0);
    const std::unique_ptr<CQuerschnitt> stockSection = stock->GetCrossSection(STOCK_SIZE_LAST_PASS);
    plan->SetStartingStock(std::move(stock));
    auto dims = std::make_unique<CWalzenabmessung>();
    auto& v = dims->m_values;
    v[ROLL_DIAMETER] = 460.0;
    v[ROLL_BORE_DIAMETER] = 200.0;
    v[ROLL_ENTRY_EDGE_RADIUS] = 5.0;
    v[ROLL_GAP] = 3.0;
    v[ROLL_COLLAR_RADIUS] = 4.0;
    v[ROLL_MIN_CAP_RADIUS] = 2.0;
    for (int s = 0; s < ROLL_STAND_COUNT; ++s)
        v[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = 1000.0;
    plan->SetRollDimensionValues(std::move(dims));
    PlanFields(*plan).m_pGrenzabnahme = std::make_unique<CGrenzabnahme>();
    PlanFields(*plan).m_pFinishedProduct = std::make_unique<CFertigprodukt>();
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(0.0, 1.0, stockSection.get()));
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(30.0, 3.0, stockSection.get()));
    const double s = d.productSize;
    if (d.productKind == SECTION_ROUND) {
        const CKreis round(M_PI * s * s / 4.0);
        plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(40.0, 3.0, &round));
    } else {
        const CQuadrat square(s * s);
        plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(40.0, 3.0, &square));
    }
    plan->GetFinishedProduct()->LinkToPlan(plan.get());
    PlanFields(*plan).m_nRequestedPassCount = d.passes;
    EXPECT_EQ(plan->BuildPassTable(), 1);
    return plan;
}

// The product of every pass's 1 - r against the total area ratio.
double ShapesTarget(const CKaliberplan& plan, int j)
{
    return plan.GetSectionArea(plan.GetPassCount(), j) / plan.GetSectionArea(0, j);
}

bool HasText(const CStringArray& list, const CString& text)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i] == text)
            return true;
    return false;
}

std::string ListText(const CStringArray& list)
{
    std::string out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        out += std::string(static_cast<const char*>(list[i])) + "\n";
    return out;
}

} // namespace

TEST(PassShapes, NewTableRollsEveryPassWithinItsLimits)
{
    LoadPlanTexts();
    const SShapesDesign designs[] = {
        {"100 square to a 50 round in five passes", SECTION_SQUARE, 100.0, SECTION_ROUND, 50.0, 5},
        {"80 square to a 40 round in five passes", SECTION_SQUARE, 80.0, SECTION_ROUND, 40.0, 5},
        {"100 square to a 60 square in four passes", SECTION_SQUARE, 100.0, SECTION_SQUARE, 60.0, 4},
        {"60 round to a 40 round in three passes", SECTION_ROUND, 60.0, SECTION_ROUND, 40.0, 3},
    };
    for (const SShapesDesign& d : designs) {
        SCOPED_TRACE(d.name);
        const auto plan = ShapesPlan(d);
        const int n = plan->GetPassCount();
        const int j = kShapesFirst;
        std::vector<double> lower, upper;
        plan->GetPassLimits(j, lower, upper);
        EXPECT_EQ(SectionType(plan->GetSectionFlags(n, j)), d.productKind);
        for (int i = 1; i <= n; ++i) {
            SCOPED_TRACE("pass " + std::to_string(i));
            const int before = i == 1 ? d.stockKind : SectionType(plan->GetSectionFlags(i - 1, j));
            const int now = SectionType(plan->GetSectionFlags(i, j));
            // A shape with spread is followed by one without.
            EXPECT_FALSE(HasSpread(before) && HasSpread(now));
            // The real reduction from the previous pass's area.
            const double real = 1.0 - plan->GetSectionArea(i, j) / plan->GetSectionArea(i - 1, j);
            EXPECT_GE(real, lower[size_t(i)] - kShapesLimitTol);
            EXPECT_LE(real, upper[size_t(i)] + kShapesLimitTol);
            EXPECT_NEAR(real, plan->GetPosition(i, j)->m_dReduction, kShapesChainTol);
        }
        CStringArray errors;
        plan->CheckErrors(errors, 1);
        EXPECT_EQ(errors.GetSize(), 0) << ListText(errors);
    }
}

TEST(PassShapes, TotalOutOfReachIsGenerateError)
{
    LoadPlanTexts();
    LoadShapeNames();
    // 150 square to a 20 round: about eight passes are needed. The error
    // names the limit of every pass that caps the reach; a limit above the
    // largest reduction any pass takes (60 %) is named as capped by it, so
    // that raising it is seen to change nothing.
    for (const bool raised : {false, true}) {
        SCOPED_TRACE(raised ? "a limit raised above 60 %" : "the default limits");
        const auto plan = ShapesPlan({"", SECTION_SQUARE, 150.0, SECTION_ROUND, 20.0, 5});
        const int j = kShapesFirst;
        auto shape = [&](int pass) { return ShapeTypeName(plan->GetSectionFlags(pass, j)); };
        if (raised) {
            const WORD key =
                LimitKey(SectionType(plan->GetSectionFlags(0, j)), SectionType(plan->GetSectionFlags(1, j)));
            double lo = 0.0, hi = 0.0;
            plan->GetGrenzabnahme()->GetLimits(key, lo, hi);
            plan->GetGrenzabnahme()->SetLimits(key, lo, 0.7);
        }
        std::vector<double> lower, upper;
        plan->GetPassLimits(j, lower, upper);
        double reach = 1.0;
        std::string limits;
        for (int i = 1; i <= plan->GetPassCount(); ++i) {
            reach *= 1.0 - std::min(upper[size_t(i)], 0.6);
            char item[120];
            std::snprintf(item, sizeof item, "%spass %s, %s into %s at most %.0f %%%s", i > 1 ? "; " : "",
                          static_cast<const char*>(plan->GetPassName(i)), static_cast<const char*>(shape(i - 1)),
                          static_cast<const char*>(shape(i)), std::min(upper[size_t(i)], 0.6) * kShapesPercent,
                          upper[size_t(i)] > 0.6 ? " (the most any pass takes)" : "");
            limits += item;
        }
        EXPECT_EQ(limits.find("(the most any pass takes)") != std::string::npos, raised) << limits;
        const double total = 1.0 - ShapesTarget(*plan, j);
        char expected[600];
        std::snprintf(expected, sizeof expected,
                      "Position 3: a total reduction of %.1f %% in 5 passes is more than these passes reach with the "
                      "current limits (%.1f %%). The limits that bind: %s.",
                      total * kShapesPercent, (1.0 - reach) * kShapesPercent, limits.c_str());
        CStringArray errors;
        EXPECT_EQ(plan->CheckErrors(errors, 1), 1);
        EXPECT_TRUE(HasText(errors, CString(expected))) << ListText(errors) << "expected " << expected;
        // 98.6 % of the stock's area goes, more than the passes reach.
        EXPECT_NEAR(total * kShapesPercent, 98.6, 0.1);
        EXPECT_LT(1.0 - reach, total);
    }
}

TEST(PassShapes, EveryRefusedEditTellsWhy)
{
    LoadPlanTexts();
    const auto feasible = ShapesPlan({"", SECTION_SQUARE, 100.0, SECTION_ROUND, 50.0, 5});
    const auto infeasible = ShapesPlan({"", SECTION_SQUARE, 150.0, SECTION_ROUND, 20.0, 5});
    const auto small = ShapesPlan({"", SECTION_SQUARE, 100.0, SECTION_ROUND, 95.0, 5});
    const double shrink2 = feasible->GetShrinkTable()[2];
    const double infeasibleTarget = ShapesTarget(*infeasible, kShapesFirst);
    const double smallTotal = 1.0 - ShapesTarget(*small, kShapesFirst);
    auto text = [](const char* format, auto... args) {
        char buffer[300];
        std::snprintf(buffer, sizeof buffer, format, args...);
        return CString(buffer);
    };
    struct SCase {
        const char* name;
        CKaliberplan* plan;
        int pass;
        CPlanEditId id;
        double x;
        int ival;
        CString reason;
    };
    const SCase cases[] = {
        {"above 60 %", feasible.get(), 2, ID_REDUCTION, 0.7, 0,
         "Pass 2: a reduction of 70.0 % is more than the largest a pass takes (60 %)."},
        {"below the shrinkage", feasible.get(), 2, ID_REDUCTION, 0.0, 0,
         text("Pass 2: a reduction of 0.0 %% is less than the pass's thermal shrinkage (%.2f %%).",
              shrink2 * kShapesPercent)},
        {"not a number", feasible.get(), 2, ID_REDUCTION, std::nan(""), 0,
         "Pass 2, position 3: the value cannot be taken for this cell."},
        {"too much left for the others", infeasible.get(), 2, ID_REDUCTION, 0.2, 0,
         text("Position 3: a reduction of 20.0 %% in pass 2 leaves %.1f %% for the other passes, more than their "
              "limits allow.",
              (1.0 - infeasibleTarget / 0.8) * kShapesPercent)},
        {"more than the total", small.get(), 2, ID_REDUCTION, 0.5, 0,
         text("Position 3: a reduction of 50.0 %% in pass 2 is more than the position's total reduction of %.1f %%.",
              smallTotal * kShapesPercent)},
        {"no such shape", feasible.get(), 2, ID_SHAPE_CODE, 0.0, 7,
         "Pass 2, position 3: the groove cannot take this shape."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.plan->EditValue(c.pass, kShapesFirst, c.id, c.x, c.ival), 0);
        EXPECT_EQ(std::string(c.plan->GetRefusalReason()), std::string(c.reason));
    }
    // A ratio at which a convex box cannot be built: refused with the
    // section's reason, and the ratio stays.
    ASSERT_EQ(feasible->EditValue(2, kShapesFirst, ID_SHAPE_CODE, 0.0, 0x15), 1);
    const double ratio = feasible->GetPosition(2, kShapesFirst)->GetSection()->m_dRatio;
    EXPECT_EQ(feasible->EditValue(2, kShapesFirst, ID_RATIO, 3.0, 0), 0);
    EXPECT_EQ(std::string(feasible->GetRefusalReason()),
              "A convex box of this ratio cannot be built: its side arcs do not reach its top arc.");
    EXPECT_EQ(feasible->GetPosition(2, kShapesFirst)->GetSection()->m_dRatio, ratio);
    // An accepted edit leaves no reason behind.
    ASSERT_EQ(feasible->EditValue(2, kShapesFirst, ID_REDUCTION, feasible->GetPosition(2, kShapesFirst)->m_dReduction,
                                  0),
              1);
    EXPECT_TRUE(feasible->GetRefusalReason().IsEmpty());
}
