// The pass schedule's roll values and starting stock as the sections see
// them.
#include <gtest/gtest.h>

#include "CKaliberplan.h"
#include "CQuerschnitt.h"
#include "ParameterIds.h"

#include <cmath>
#include <memory>
#include <type_traits>

// Other layers read the plan's state through its methods and key EditValue
// by a named id: the fields are out of reach, and a bare number does not
// make an edit id.
template <class T>
concept PlanFlagInReach = requires(T& plan) { plan.m_bHasPlan; };
// The plan's type has to be a template parameter: then a member out of reach makes the concept
// false, where the same access in ordinary code would be a compile error.
template <class T>
concept PlanProductInReach = requires(T& plan) { plan.m_pFinishedProduct; };
static_assert(!PlanFlagInReach<CKaliberplan> && !PlanProductInReach<CKaliberplan>);
// is_convertible looks at implicit conversion only, which is what a call with a bare number would
// need.
static_assert(!std::is_convertible_v<int, CPlanEditId>);
static_assert(std::is_convertible_v<EPositionValueId, CPlanEditId> &&
              std::is_convertible_v<EPositionIntId, CPlanEditId> && std::is_convertible_v<EPlanEditId, CPlanEditId>);

TEST(CKaliberplan, NewPlanHasNoPartsAndAnswersDefaults)
{
    // A plan without stock or roll dimensions still answers: roll values are 0 and the area factor
    // is the default, so callers need no check of their own first.
    CKaliberplan plan;
    EXPECT_EQ(plan.HasPlan(), 0);
    EXPECT_EQ(plan.IsTableCalculated(), 0);
    EXPECT_EQ(plan.Has3D(), 0);
    EXPECT_EQ(plan.GetRequestedPassCount(), 5);
    EXPECT_EQ(plan.GetPassCount(), 0);
    EXPECT_EQ(plan.GetFirstStandPassCount(), 0);
    EXPECT_EQ(plan.GetStatusText(), CString(" "));
    EXPECT_EQ(plan.GetStartingStock(), nullptr);
    EXPECT_EQ(plan.GetRollDimensions(), nullptr);
    EXPECT_EQ(plan.GetRollValue(ID_ROLL_GAP), 0.0);
    EXPECT_EQ(plan.GetStockAreaFactor(), STOCK_AREA_FACTOR_DEFAULT);
}

TEST(CKaliberplan, RollValuesById)
{
    CKaliberplan plan;
    auto dims = std::make_unique<CWalzenabmessung>();
    // The value names its slot: 103 can only come from slot 3 and 118 only from slot 18, so an id
    // mapped to a wrong slot is seen at once.
    for (int i = 0; i < ROLL_VALUE_COUNT; ++i)
        dims->m_values[size_t(i)] = 100.0 + i;
    plan.SetRollDimensionValues(std::move(dims));
    struct Case {
        int id;
        double value;
    };
    // The last three ids belong to no roll value and give 0.0, not a neighbouring slot.
    const Case cases[] = {
        {ID_ROLL_DIAMETER, 100.0}, {ID_ROLL_GAP, 103.0},     {ID_COLLAR_RADIUS, 104.0},
        {ID_CAP_FILLET_RADIUS, 118.0}, {16910, 0.0}, {16913, 0.0}, {0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(plan.GetRollValue(c.id), c.value);
        // The free function must give the same answer as the method.
        EXPECT_EQ(GetPlanRollValue(plan, c.id), c.value);
    }
}

TEST(CKaliberplan, SectionsReadTheStocksAreaFactor)
{
    CKaliberplan plan;
    auto stock = std::make_unique<CAusgangsmaterial>();
    stock->m_dAreaFactor = 0.95;
    plan.SetStartingStock(std::move(stock));
    CQuadrat square(1000.0);
    EXPECT_EQ(square.GetStockAreaFactor(), STOCK_AREA_FACTOR_DEFAULT);
    // The section keeps a plain pointer and does not own the plan, so the plan has to live as long
    // as the section uses it; here it is declared first and destroyed last.
    square.m_pPlan = &plan;
    EXPECT_EQ(square.GetStockAreaFactor(), 0.95);
    // The stock's factor goes on into the sizes: sqrt(1000 / 0.95) is about 32.44, against 31.92
    // with the default.
    EXPECT_DOUBLE_EQ(square.SideForArea(1000.0, 0), std::sqrt(1000.0 / 0.95));
}
