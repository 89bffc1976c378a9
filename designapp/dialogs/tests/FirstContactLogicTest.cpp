/*
 * Runs the first-contact dialog's logic on a grid held in memory, without a window. The logic
 * writes the plan's passes into grid rows 1 to 3, takes edited inputs back into the plan, and
 * resets the row that the selected item belongs to. Angles are degrees in the grid and radians in
 * the plan. WriteAll comes first in these tests, since it fills the rows that are read and
 * compared later.
 */
#include "designapp/dialogs/FirstContactLogic.h"

#include "geometry/core/NumericHelpers.h"

#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace brontal;

namespace {

class CMemoryContactGrid : public IContactGrid {
public:
    // A row the logic has not written makes at() throw, so a stray read fails the test instead of
    // returning empty values.
    SContactRowValues Read(int row) const override { return rows.at(row); }
    void Write(int row, const SContactRowValues& values) override { rows[row] = values; }
    int SelectedData() const override { return selected; }

    std::map<int, SContactRowValues> rows;
    int selected = -1;
};

// A plan of three passes: rows 0 (the stock) to 3.
std::unique_ptr<CKaliberplan> Plan()
{
    auto plan = std::make_unique<CKaliberplan>();
    PlanFields(*plan).m_bHasPlan = 1;
    PlanFields(*plan).m_nPassCount = 3;
    // One row more than there are passes, since the stock takes row 0: three passes need four
    // entries, and pass r sits at index r.
    for (int i = 0; i <= 3; ++i)
        PlanFields(*plan).m_passTable.push_back(std::make_unique<CWalzprodukt>());
    return plan;
}

} // namespace

TEST(FirstContact, ItemDataOfTheRows)
{
    EXPECT_EQ(ContactData(1, CONTACT_ITEM_RESULTS), 4714);
    EXPECT_EQ(ContactData(2, CONTACT_ITEM_GROUP), 4723);
    EXPECT_EQ(ContactData(3, CONTACT_ITEM_BASE_ANGLE), 4740);
}

TEST(FirstContact, TakeValuesKeepsTheResultsAndConvertsTheAngle)
{
    auto plan = Plan();
    CErstkontakt computed;
    computed.m_values[CONTACT_RESULT_ANGLE] = DegToRad(30.0);
    computed.m_values[CONTACT_RESULT_SHIFT] = 12.5;
    plan->SetErstkontakt(2, computed);
    CMemoryContactGrid grid;
    CFirstContactLogic logic(grid, *plan);
    ASSERT_EQ(logic.RowCount(), 3);
    logic.WriteAll();
    EXPECT_NEAR(grid.rows[2].resultAngle, 30.0, 1e-12);
    EXPECT_EQ(grid.rows[2].resultShift, 12.5);

    grid.rows[2].stlStock = true;
    grid.rows[2].file = "stock.stl";
    grid.rows[2].heightOffset = 4.0;
    grid.rows[2].baseAngle = 5.0;
    grid.rows[2].resultAngle = 99.0; // results are not taken from the grid
    logic.TakeValues();
    EXPECT_TRUE(logic.IsModified());
    const CErstkontakt& taken = *plan->GetRow(2).GetErstkontakt();
    EXPECT_EQ(taken.m_flags[CONTACT_FLAG_STL_STOCK], 1);
    EXPECT_EQ(taken.m_strFile, CString("stock.stl"));
    EXPECT_EQ(taken.m_values[CONTACT_HEIGHT_OFFSET], 4.0);
    EXPECT_NEAR(taken.m_values[CONTACT_BASE_ANGLE], DegToRad(5.0), 1e-15);
    // The 99 degrees put into the grid are ignored: the plan still holds the computed 30 degrees,
    // about 0.5236 in radians.
    EXPECT_NEAR(taken.m_values[CONTACT_RESULT_ANGLE], DegToRad(30.0), 1e-15);
    EXPECT_EQ(taken.m_values[CONTACT_RESULT_SHIFT], 12.5);
}

TEST(FirstContact, ResetTakesTheRowOfTheSelectedItem)
{
    struct Case {
        const char* name;
        int selected;
        int resetRow; // 0: nothing reset
    };
    const Case cases[] = {
        {"nothing selected", -1, 0},
        {"group line of row 2", ContactData(2, CONTACT_ITEM_GROUP), 2},
        {"input angle of row 1", ContactData(1, CONTACT_ITEM_BASE_ANGLE), 1},
        {"data of no row: the last row", 9999, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = Plan();
        // Passes 1 to 3 start with a file and the STL flag, so that the one reset row stands out
        // from those that must stay.
        for (int row = 1; row <= 3; ++row)
            plan->SetErstkontakt(row, CErstkontakt(1, 2.0, 0.1, "a.stl"));
        CMemoryContactGrid grid;
        CFirstContactLogic logic(grid, *plan);
        logic.WriteAll();
        grid.selected = c.selected;
        logic.ResetSelectedRow();
        EXPECT_EQ(logic.IsModified(), c.resetRow != 0);
        // Plan and grid are both checked, because a reset has to reach the shown row as well as
        // the stored one.
        for (int row = 1; row <= 3; ++row) {
            SCOPED_TRACE(row);
            const bool reset = row == c.resetRow;
            EXPECT_EQ(plan->GetRow(row).GetErstkontakt()->m_strFile.IsEmpty(), reset);
            EXPECT_EQ(grid.rows[row].stlStock, !reset);
        }
    }
}
