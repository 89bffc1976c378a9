// The pass table of the schedule: stand indexes, pass names, the shrink
// table and the archive of the plan.
#include <gtest/gtest.h>

#include <cmath>

#include "CKaliberplan.h"
#include "ParameterIds.h"
#include "PassArchiveSupport.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/Profile.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <memory>
#include <string>
#include <vector>

using namespace pass_archive;

namespace {

// Builds a row whose position 0 has length 0 and whose other positions share the given length, all
// with fillet radius 2. The section is a local that is gone on return, so the positions must end
// up with sections of their own; RowQueries relies on this when it changes position 3 and compares
// it with position 1.
std::unique_ptr<CWalzprodukt> Row(int positions, double length)
{
    auto row = std::make_unique<CWalzprodukt>();
    const CKreis round(300.0);
    for (int i = 0; i < positions; ++i)
        row->AddPosition(std::make_unique<CWalzposition>(i == 0 ? 0.0 : length, 2.0, &round));
    return row;
}

// A plan of n passes with stock, a finished product of two positions,
// limit reductions, roll dimensions and a table of n + 1 rows.
std::unique_ptr<CKaliberplan> Plan(int n, int m)
{
    // Fills the private fields directly instead of building a table, so the values are known
    // numbers rather than results of the rolling calculation. Pass names and the shrink table are
    // left unset; a test that needs them calls NamePasses or ComputeShrinkTable itself, or gets
    // them from loading.
    auto plan = std::make_unique<CKaliberplan>();
    auto stock = std::make_unique<CAusgangsmaterial>();
    stock->m_nKind = SECTION_SQUARE;
    stock->m_dSize = 60.0;
    stock->SetParameters(0.015, 0.0015, 0.1);
    plan->SetStartingStock(std::move(stock));
    auto dims = std::make_unique<CWalzenabmessung>();
    // Value i is 10 + i, so a number read back tells which roll value it came from: the diameter
    // reads 10, the roll gap 13, and the segment width of the first stand 16.
    for (int i = 0; i < ROLL_VALUE_COUNT; ++i)
        dims->m_values[size_t(i)] = 10.0 + i;
    plan->SetRollDimensionValues(std::move(dims));
    PlanFields(*plan).m_pGrenzabnahme = std::make_unique<CGrenzabnahme>();
    PlanFields(*plan).m_pFinishedProduct = std::make_unique<CFertigprodukt>();
    const CKreis round(300.0);
    // The fillet radius 4 of position 0 must not be zero: loading resets it to 0, and the archive
    // tests tell a loaded product from an untouched one by this value.
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(0.0, 4.0, &round));
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(30.0, 3.0, &round));
    PlanFields(*plan).m_bHasPlan = 1;
    PlanFields(*plan).m_bTableCalculated = 1;
    PlanFields(*plan).m_nPassCount = WORD(n);
    PlanFields(*plan).m_nFirstStandPassCount = WORD(m);
    PlanFields(*plan).m_nPlanKind = 2;
    PlanFields(*plan).m_nRequestedPassCount = n;
    // Row 0 stands for the stock, so n passes need n + 1 rows. Position 1 gets length 10 + i,
    // which makes a swapped or repeated row visible after loading.
    for (int i = 0; i <= n; ++i)
        PlanFields(*plan).m_passTable.push_back(Row(2, 10.0 + i));
    return plan;
}

TEST(PassTable, NamesAndStands)
{
    // m is the number of passes on the first stand and n the number of all passes. The three lists
    // have n + 1 entries, with entry 0 for the stock.
    struct Case {
        int m, n;
        std::vector<std::string> names;
        std::vector<int> rowStands;  // kept by the rows for their roll values
        std::vector<int> passStands; // GetStandIndex; CheckIndex is its sign
    };
    // With m = 2 and n = 5, passes 1 and 2 share stand 0 and are named 1a and 1b, and pass 3 goes
    // on as name 2 on stand 1. GetStandIndex differs from the row's own index in two ways: it
    // gives -1 for the later passes of the first stand, and it stops at 4, so pass 7 of the first
    // case keeps 6 in its row but returns 4.
    const Case cases[] = {
        {0, 7, {"0", "1", "2", "3", "4", "5", "6", "7"}, {-1, 0, 1, 2, 3, 4, 5, 6}, {-1, 0, 1, 2, 3, 4, 4, 4}},
        {2, 5, {"0", "1a", "1b", "2", "3", "4"}, {-1, 0, 0, 1, 2, 3}, {-1, 0, -1, 1, 2, 3}},
        {3, 5, {"0", "1a", "1b", "1c", "2", "3"}, {-1, 0, 0, 0, 1, 2}, {-1, 0, -1, -1, 1, 2}},
        {2, 8, {"0", "1a", "1b", "2", "3", "4", "5", "6", "7"}, {-1, 0, 0, 1, 2, 3, 4, 5, 6}, {-1, 0, -1, 1, 2, 3, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "m " << c.m << " n " << c.n);
        std::unique_ptr<CKaliberplan> plan = Plan(c.n, c.m);
        plan->NamePasses();
        for (int i = 0; i <= c.n; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(plan->GetPassName(i), CString(c.names[size_t(i)].c_str()));
            EXPECT_EQ(PlanFields(*plan).m_passTable[size_t(i)]->m_nPassIndex, i);
            EXPECT_EQ(PlanFields(*plan).m_passTable[size_t(i)]->m_nStandIndex, c.rowStands[size_t(i)]);
            EXPECT_EQ(plan->GetStandIndex(i), c.passStands[size_t(i)]);
            // CheckIndex has to return exactly 0 or 1 here, since it is compared with the result
            // of a comparison and not just tested for being nonzero.
            EXPECT_EQ(plan->CheckIndex(i), c.passStands[size_t(i)] >= 0);
        }
    }
}

TEST(PassTable, ShrinkTable)
{
    std::unique_ptr<CKaliberplan> plan = Plan(5, 0);
    plan->ComputeShrinkTable();
    // The expansion factor falls evenly from 1.015 for the stock to 1.0135 after pass 5, so by
    // 0.0003 a pass. An entry is the loss of area this causes: for pass 1, 1 - (1.0147 / 1.015)^2
    // = 0.000591046. The entries grow slightly because the same step is taken from an ever smaller
    // factor. The stock has no shrinkage.
    const double expected[] = {0.0, 0.000591046, 0.000591220, 0.000591395, 0.000591570, 0.000591745};
    ASSERT_EQ(plan->GetShrinkTable().size(), 6u);
    for (int i = 0; i <= 5; ++i)
        EXPECT_NEAR(plan->GetShrinkTable()[size_t(i)], expected[i], 5e-10) << i;
    // After the last pass the whole shrink has been taken off: 1 + 0.015 - 0.0015 = 1.0135.
    EXPECT_NEAR(plan->GetPassExpansionFactor(5), 1.0135, 1e-12);
}

// Returns the plan's record as bytes, so that tests can compare it with a hand-written archive,
// damage it or load it into another plan.
Bytes StorePlan(CKaliberplan& plan) { return StoreRecord(plan); }

TEST(PassTable, ArchiveWithoutPlanHoldsFourObjectsAndAZeroByte)
{
    // The plan keeps its pass count and four rows and loses just the flag. Equal bytes therefore
    // prove that the flag alone decides, and that leftover table data does not reach the record.
    std::unique_ptr<CKaliberplan> plan = Plan(3, 0);
    PlanFields(*plan).m_bHasPlan = 0;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The mode is set apart from the archive, so it has to be in place before WriteObject gets
        // to the roll dimensions.
        SetRollDimensionArchiveMode(ROLL_ARCHIVE_DOCUMENT);
        ar.WriteObject(plan->GetStartingStock());
        ar.WriteObject(plan->GetFinishedProduct());
        ar.WriteObject(plan->GetGrenzabnahme());
        ar.WriteObject(plan->GetRollDimensions());
        // The zero is the has-plan flag, and the record ends with it.
        ar << BYTE(0);
        // The archive buffers its output, so it must be closed before Detach takes the bytes out
        // of the file.
        ar.Close();
    }
    EXPECT_EQ(StorePlan(*plan), file.Detach());
}

TEST(PassTable, ArchiveRoundTripInItemOrder)
{
    std::unique_ptr<CKaliberplan> plan = Plan(5, 2);
    // Differs from the 30 that Plan sets, so the 33 found after loading can only have come through
    // the archive.
    plan->GetFinishedProduct()->GetPosition(1)->m_dLength = 33.0;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(plan->GetStartingStock());
        ar.WriteObject(plan->GetFinishedProduct());
        ar.WriteObject(plan->GetGrenzabnahme());
        ar.WriteObject(plan->GetRollDimensions());
        // The items are, in order: has plan, table calculated, has 3D, pass count, plan kind,
        // requested pass count as a four-byte int, and passes on the first stand. Their widths are
        // part of the format; a changed type shifts everything after it.
        ar << BYTE(1) << BYTE(1) << BYTE(0) << WORD(5) << BYTE(2) << 5 << WORD(2);
        // The array only borrows the row pointers. CObArray does not delete its elements, so the
        // rows stay owned by the plan.
        CObArray table;
        for (auto& row : PlanFields(*plan).m_passTable)
            table.Add(row.get());
        ar.WriteObject(&table);
        ar.Close();
    }
    const Bytes written = StorePlan(*plan);
    EXPECT_EQ(written, file.Detach());

    // Starts from an empty plan, so whatever is found below was either read from the record or
    // derived while loading.
    CKaliberplan read;
    LoadRecord(read, written);
    EXPECT_EQ(read.HasPlan(), 1);
    EXPECT_EQ(read.IsTableCalculated(), 1);
    EXPECT_EQ(read.Has3D(), 0);
    EXPECT_EQ(read.GetPassCount(), 5);
    EXPECT_EQ(read.GetPlanKind(), 2);
    EXPECT_EQ(read.GetRequestedPassCount(), 5);
    EXPECT_EQ(read.GetFirstStandPassCount(), 2);
    ASSERT_NE(read.GetStartingStock(), nullptr);
    EXPECT_EQ(read.GetStartingStock()->m_dSize, 60.0);
    ASSERT_NE(read.GetGrenzabnahme(), nullptr);
    ASSERT_NE(read.GetRollDimensions(), nullptr);
    // The shrink table is not among the written items, and Plan never computed one. Loading has to
    // derive it from the stock and the pass count: 5 passes and the stock give 6 entries.
    EXPECT_EQ(read.GetShrinkTable().size(), 6u);
    ASSERT_EQ(PlanFields(read).m_passTable.size(), 6u);
    // NamePasses was never called on the stored plan, so these names are made during loading from
    // the first stand's pass count of 2.
    const char* names[] = {"0", "1a", "1b", "2", "3", "4"};
    for (int i = 0; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const CWalzprodukt& row = *PlanFields(read).m_passTable[size_t(i)];
        EXPECT_EQ(row.GetName(), CString(names[i]));
        // Back pointers must lead to the plan that was loaded into, for the rows as well as for
        // their positions.
        EXPECT_EQ(row.m_pPlan, &read);
        EXPECT_EQ(row.GetPosition(1)->m_pPlan, &read);
        EXPECT_EQ(row.GetPosition(1)->m_dLength, 10.0 + i);
        // Rows take their roll values from the plan's dimensions on loading: value 0 is 10 + 0 and
        // the gap, value 3, is 10 + 3.
        EXPECT_EQ(row.m_dRollDiameter, 10.0);
        EXPECT_EQ(row.m_dRollGap, 13.0);
        // Segment width: roll value 6 + stand for rows with a stand.
        EXPECT_EQ(row.m_dSegmentWidth, row.m_nStandIndex >= 0 ? 16.0 + row.m_nStandIndex : 100.0);
    }
    // The finished product: the roll gap, the fillet radius of position 0
    // set to 0, linked.
    ASSERT_NE(read.GetFinishedProduct(), nullptr);
    EXPECT_EQ(read.GetFinishedProduct()->m_dRollGap, 13.0);
    // Stored as 4 and loaded as 0, while position 1 keeps its 3. A store and load is therefore not
    // an exact copy for the product's first position.
    EXPECT_EQ(read.GetFinishedProduct()->GetPosition(0)->m_dFilletRadius, 0.0);
    EXPECT_EQ(read.GetFinishedProduct()->GetPosition(1)->m_dFilletRadius, 3.0);
    EXPECT_EQ(read.GetFinishedProduct()->GetPosition(1)->m_dLength, 33.0);
    EXPECT_EQ(read.GetFinishedProduct()->m_pPlan, &read);
}

TEST(PassTable, PlanWithoutCalculatedTableLoadsNoTable)
{
    std::unique_ptr<CKaliberplan> plan = Plan(4, 0);
    // The five rows are still in the plan when it is stored. The empty table after loading shows
    // that the flag, not the presence of rows, decides whether a table is written and read.
    PlanFields(*plan).m_bTableCalculated = 0;
    CKaliberplan read;
    LoadRecord(read, StorePlan(*plan));
    EXPECT_EQ(read.HasPlan(), 1);
    EXPECT_EQ(read.IsTableCalculated(), 0);
    EXPECT_EQ(read.GetPassCount(), 4);
    EXPECT_TRUE(PlanFields(read).m_passTable.empty());
    // The pass count survives without a table, and the shrink table follows from it: 4 passes and
    // the stock make 5 entries.
    EXPECT_EQ(read.GetShrinkTable().size(), 5u);
    EXPECT_EQ(read.GetFinishedProduct()->GetPosition(0)->m_dFilletRadius, 0.0);

    // Without a plan: the four objects only.
    PlanFields(*plan).m_bHasPlan = 0;
    CKaliberplan none;
    LoadRecord(none, StorePlan(*plan));
    EXPECT_EQ(none.HasPlan(), 0);
    // The source still holds a count of 4, but the count comes after the has-plan flag in the
    // record and is not stored without a plan.
    EXPECT_EQ(none.GetPassCount(), 0);
    EXPECT_TRUE(PlanFields(none).m_passTable.empty());
    EXPECT_TRUE(none.GetShrinkTable().empty());
    // The reset of the first fillet radius does not depend on a plan being present; it is done on
    // this short path too.
    EXPECT_EQ(none.GetFinishedProduct()->GetPosition(0)->m_dFilletRadius, 0.0);
}

TEST(PassTable, DamagedTablesAreRefusedAndThePlanKept)
{
    // The damage is done to a plan before it is stored, so the record reads well as bytes and only
    // its contents contradict each other.
    struct Case {
        const char* name;
        void (*damage)(CKaliberplan&);
        int cause;
    };
    // The base plan has 5 passes, 6 rows and 2 positions. A count of 6 would need 7 rows and a
    // count of 4 only 5; 6 passes on the first stand are more than there are in all; and row 3 or
    // the finished product gets 3 positions where the rest have 2.
    const Case cases[] = {
        {"pass count above the rows", [](CKaliberplan& p) { PlanFields(p).m_nPassCount = 6; }, CArchiveException::genericException},
        {"pass count below the rows", [](CKaliberplan& p) { PlanFields(p).m_nPassCount = 4; }, CArchiveException::genericException},
        {"first stand beyond the passes", [](CKaliberplan& p) { PlanFields(p).m_nFirstStandPassCount = 6; }, CArchiveException::genericException},
        {"a row with another position count", [](CKaliberplan& p) { PlanFields(p).m_passTable[3] = Row(3, 1.0); }, CArchiveException::genericException},
        {"a finished product with another count", [](CKaliberplan& p) { p.GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>()); }, CArchiveException::genericException},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CKaliberplan> plan = Plan(5, 0);
        c.damage(*plan);
        const Bytes bytes = StorePlan(*plan);
        // The target differs from the damaged plan in its pass count and has names, so any part
        // that was taken over before the refusal would show.
        std::unique_ptr<CKaliberplan> target = Plan(2, 0);
        target->NamePasses();
        EXPECT_EQ(LoadError(*target, bytes), c.cause);
        EXPECT_EQ(target->GetPassCount(), 2);
        ASSERT_EQ(PlanFields(*target).m_passTable.size(), 3u);
        EXPECT_EQ(target->GetPassName(2), CString("2"));
        // A load that succeeds sets this radius to 0. The 4 still standing proves that the old
        // product was not replaced or altered, so the checks have to come before the plan takes
        // over anything.
        EXPECT_EQ(target->GetFinishedProduct()->GetPosition(0)->m_dFilletRadius, 4.0);
    }

    // A table stored as another class than the object array.
    std::unique_ptr<CKaliberplan> plan = Plan(1, 0);
    // Stored without its table so that the flag can be switched on afterwards and an object of the
    // wrong class put where the table is expected.
    PlanFields(*plan).m_bTableCalculated = 0;
    Bytes bytes = StorePlan(*plan);
    bytes[bytes.size() - 11] = 1; // table-calculated: the 11 bytes from here end the record
    // Stored in an archive of its own, the row names its class in full and does not refer back to
    // a class written earlier in the record.
    const Bytes row = StoreObject(PlanFields(*plan).m_passTable[0].get());
    Bytes withRowAsTable = bytes;
    withRowAsTable.insert(withRowAsTable.end(), row.begin(), row.end());
    CKaliberplan target;
    EXPECT_EQ(LoadError(target, withRowAsTable), CArchiveException::badClass);
    // The four objects at the start of the record were readable, yet an empty plan stays empty
    // when the table behind them fails.
    EXPECT_EQ(target.HasPlan(), 0);
    EXPECT_EQ(target.GetFinishedProduct(), nullptr);
}

TEST(PassTable, CopyIsDeepAndLeavesTheOutputArray)
{
    std::unique_ptr<CKaliberplan> plan = Plan(3, 2);
    plan->NamePasses();
    plan->ComputeShrinkTable();
    // Of the 3D data the products and the output array are filled and the segments left null, so
    // the copy has to handle a present group, an absent one and an array that is not to be taken
    // along.
    PlanFields(*plan).m_bHas3D = 1;
    PlanFields(*plan).m_p3DProducts = std::make_unique<CGroupList>(CString("3D-Products"));
    PlanFields(*plan).m_3DOutput.push_back(std::make_unique<CGroupList>(CString("out")));
    PlanFields(*plan).m_strStatus = "calculated";

    // Copy construction and assignment must give the same result. For assignment the target
    // already has a plan of one pass, whose two rows have to be replaced, not added to.
    for (int assign = 0; assign < 2; ++assign) {
        SCOPED_TRACE(assign ? "assignment" : "copy");
        std::unique_ptr<CKaliberplan> copy;
        if (assign) {
            copy = Plan(1, 0);
            *copy = *plan;
        } else {
            copy = std::make_unique<CKaliberplan>(*plan);
        }
        EXPECT_TRUE(PlanFields(*copy).m_3DOutput.empty());
        EXPECT_EQ(copy->Has3D(), 1);
        ASSERT_NE(copy->Get3DProducts(), nullptr);
        EXPECT_NE(copy->Get3DProducts(), plan->Get3DProducts());
        EXPECT_EQ(copy->Get3DSegments(), nullptr);
        EXPECT_EQ(copy->GetStatusText(), CString("calculated"));
        EXPECT_EQ(copy->GetShrinkTable(), plan->GetShrinkTable());
        EXPECT_EQ(copy->GetPassCount(), 3);
        EXPECT_EQ(copy->GetFirstStandPassCount(), 2);
        ASSERT_EQ(PlanFields(*copy).m_passTable.size(), 4u);
        // Rows must be new objects, and the back pointers of positions and sections must lead to
        // the copy. A pointer still leading to the source would dangle once the source is
        // destroyed.
        for (int i = 0; i <= 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NE(PlanFields(*copy).m_passTable[size_t(i)].get(), PlanFields(*plan).m_passTable[size_t(i)].get());
            EXPECT_EQ(copy->GetPassName(i), plan->GetPassName(i));
            EXPECT_EQ(copy->GetPosition(i, 1)->m_pPlan, copy.get());
            EXPECT_EQ(copy->GetPosition(i, 1)->GetSection()->m_pPlan, copy.get());
        }
        EXPECT_NE(copy->GetStartingStock(), plan->GetStartingStock());
        EXPECT_EQ(copy->GetStartingStock()->m_dSize, 60.0);
        EXPECT_EQ(copy->GetFinishedProduct()->m_pPlan, copy.get());
        EXPECT_EQ(copy->GetRollValue(ID_ROLL_GAP), 13.0);
    }
}

TEST(PassTable, InvalidateAndClear)
{
    std::unique_ptr<CKaliberplan> plan = Plan(3, 0);
    plan->ComputeShrinkTable();
    PlanFields(*plan).m_bHas3D = 1;
    PlanFields(*plan).m_p3DSegments = std::make_unique<CGroupList>();
    PlanFields(*plan).m_3DOutput.push_back(std::make_unique<CGroupList>());
    PlanFields(*plan).m_passTable[1]->SetCachedGeometry(5, CGroupList());

    // Clear3DGroups keeps the rows, so this pointer holds for the check of the emptied cache.
    // Invalidate(0) destroys the rows, and it must not be used after that.
    CWalzprodukt* row1 = PlanFields(*plan).m_passTable[1].get();
    plan->Clear3DGroups();
    EXPECT_EQ(plan->Has3D(), 0);
    EXPECT_EQ(plan->Get3DSegments(), nullptr);
    EXPECT_TRUE(PlanFields(*plan).m_3DOutput.empty());
    EXPECT_EQ(row1->GetCachedGeometry(5), nullptr);
    EXPECT_EQ(PlanFields(*plan).m_passTable.size(), 4u);

    // With 0 just the rows and the calculated flag go. The plan flag, the pass count and the
    // shrink table stay, so a table can be computed again.
    plan->Invalidate(0);
    EXPECT_TRUE(PlanFields(*plan).m_passTable.empty());
    EXPECT_EQ(plan->IsTableCalculated(), 0);
    EXPECT_EQ(plan->HasPlan(), 1);
    EXPECT_EQ(plan->GetPassCount(), 3);
    EXPECT_EQ(plan->GetShrinkTable().size(), 4u);

    // With 1 the plan itself goes as well, together with the pass count and shrink table, but the
    // inputs such as the stock remain. Clear is the step that drops those too.
    plan->Invalidate(1);
    EXPECT_EQ(plan->HasPlan(), 0);
    EXPECT_EQ(plan->GetPassCount(), 0);
    EXPECT_TRUE(plan->GetShrinkTable().empty());
    EXPECT_NE(plan->GetStartingStock(), nullptr);

    plan->Clear();
    EXPECT_EQ(plan->GetStartingStock(), nullptr);
    EXPECT_EQ(plan->GetFinishedProduct(), nullptr);
    EXPECT_EQ(plan->GetGrenzabnahme(), nullptr);
    EXPECT_EQ(plan->GetRollDimensions(), nullptr);
}

TEST(PassTable, PassCountAndProcessMode)
{
    struct Case {
        const char* name;
        int kindBefore;
        int kind, count;
        bool invalidated;
    };
    // In these cases a changed count drops the plan if the new kind is 1 or the kind changes too.
    // With an unchanged count, going from 2 to 0 drops it but going from 2 to 3 does not. With
    // kind 2 or 0 on both sides a new count leaves the plan as it is.
    const Case cases[] = {
        {"same count and kind", 2, 2, 3, false},
        {"same count, kind 1", 1, 1, 3, false},
        {"other count, same kind", 2, 2, 4, false},
        {"other count, kind 1", 1, 1, 4, true},
        {"other count, other kind", 2, 3, 4, true},
        {"same count, other kind", 2, 3, 3, false},
        {"kind to 0, same count", 2, 0, 3, true},
        {"kind stays 0", 0, 0, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CKaliberplan> plan = Plan(3, 0);
        PlanFields(*plan).m_nPlanKind = BYTE(c.kindBefore);
        plan->SetPassCount(c.kind, c.count);
        // The requested count and the kind are stored whether or not the plan is dropped.
        EXPECT_EQ(plan->GetRequestedPassCount(), c.count);
        EXPECT_EQ(plan->GetPlanKind(), c.kind);
        EXPECT_EQ(plan->HasPlan(), c.invalidated ? 0 : 1);
        EXPECT_EQ(PlanFields(*plan).m_passTable.size(), c.invalidated ? 0u : 4u);
    }

    std::unique_ptr<CKaliberplan> plan = Plan(3, 2);
    // The first stand already has 2 passes, so nothing changes. A different number is stored as
    // the first stand's pass count and drops the plan.
    plan->SetProcessMode(2);
    EXPECT_EQ(plan->HasPlan(), 1);
    plan->SetProcessMode(3);
    EXPECT_EQ(plan->HasPlan(), 0);
    EXPECT_EQ(plan->GetFirstStandPassCount(), 3);
}

TEST(PassTable, PositionValuesByPass)
{
    std::unique_ptr<CKaliberplan> plan = Plan(3, 0);
    // The nominal areas are 1000, 900, 800 and 700 for passes 0 to 3.
    for (int i = 0; i <= 3; ++i)
        plan->GetPosition(i, 1)->GetSection()->m_dNominalArea = 1000.0 - 100.0 * i;
    struct Case {
        int pass;
        double area; // afterwards
    };
    // Reduction 0.2 pass by pass: passes 1 and 2 take 0.8 of the previous
    // pass's area as it is then (1000, then 800).
    for (const Case& c : {Case{0, 1000.0}, Case{1, 800.0}, Case{2, 640.0}, Case{3, 700.0}}) {
        SCOPED_TRACE(c.pass);
        // The order of the cases matters, since each pass reads the area the one before has left:
        // 1000 * 0.8 = 800, then 800 * 0.8 = 640. Pass 0 has no pass before it and keeps its 1000.
        // The last pass keeps 700, as its section is not rescaled by a reduction; only the number
        // is stored.
        EXPECT_EQ(plan->SetPositionValue(c.pass, 1, ID_REDUCTION, 0.2), 1);
        EXPECT_EQ(plan->GetPosition(c.pass, 1)->m_dReduction, 0.2);
        EXPECT_NEAR(plan->GetPosition(c.pass, 1)->GetSection()->m_dNominalArea, c.area, 1e-9);
    }
    // Pass 0 reads 0 here although 0.2 was stored in its position just before, because the stock
    // has no reduction to show.
    EXPECT_EQ(plan->GetValueAlongPasses(1), (std::vector<double>{0.0, 0.2, 0.2, 0.2}));
    EXPECT_EQ(plan->SetPositionValue(2, 1, ID_OFFSET, -50.0), 0);

    // Flags can be asked for with a pass outside the table and give 0, while GetPosition throws
    // for the same index.
    EXPECT_EQ(plan->GetSectionFlags(-1, 1), 0);
    EXPECT_EQ(plan->GetSectionFlags(4, 1), 0);
    EXPECT_EQ(plan->GetSectionFlags(3, 1), SECTION_ROUND);
    EXPECT_THROW(plan->GetPosition(4, 1), CInvalidArgException);
    // The area of pass 0 comes from the hot stock and not from the nominal area of 1000 put into
    // row 0 above.
    EXPECT_NEAR(plan->GetSectionArea(0, 1), plan->GetStartingStock()->GetArea(STOCK_SIZE_HOT), 1e-9);
    EXPECT_EQ(plan->GetSectionArea(3, 1), 700.0);

    // The taper: pass 0 and position 0 read 0; position 0 refuses writes.
    EXPECT_EQ(plan->SetScaledPositionValue(2, 1, 5.0, TAPER_PERCENT), 1);
    EXPECT_NEAR(plan->GetScaledPositionValue(2, 1, TAPER_PERCENT), 5.0, 1e-12);
    EXPECT_EQ(plan->SetScaledPositionValue(2, 0, 5.0, TAPER_PERCENT), 0);
    // The write to pass 0 returns 1 although the value still reads 0 afterwards, so a result of 1
    // does not mean that the value can be read back.
    EXPECT_EQ(plan->SetScaledPositionValue(0, 1, 5.0, TAPER_PERCENT), 1);
    EXPECT_EQ(plan->GetScaledPositionValue(0, 1, TAPER_PERCENT), 0.0);
    EXPECT_EQ(plan->GetScaledPositionValue(2, 0, TAPER_PERCENT), 0.0);

    // First-contact records go into rows 0..n while a plan exists.
    const CErstkontakt record(1, 2.0, 0.5, "stock.stl");
    plan->SetErstkontakt(3, record);
    EXPECT_EQ(plan->GetRow(3).GetErstkontakt()->m_strFile, CString("stock.stl"));
    // Passes outside 0 to 3 are ignored without an exception.
    plan->SetErstkontakt(4, record);
    plan->SetErstkontakt(-1, record);
    PlanFields(*plan).m_bHasPlan = 0;
    plan->SetErstkontakt(2, record);
    EXPECT_EQ(plan->GetRow(2).GetErstkontakt()->m_strFile, CString(""));
}

TEST(PassTable, GroupChangeBetweenPasses)
{
    std::unique_ptr<CKaliberplan> plan = Plan(2, 0);
    for (int pass = 0; pass <= 2; ++pass)
        for (int pos = 0; pos < 2; ++pos)
            plan->GetRow(pass).AddPosition(std::make_unique<CWalzposition>());
    // Position 2: oval in pass 1, round in pass 2.
    plan->GetPosition(1, 2)->SetSection(std::make_unique<COval>(300.0, 2.0));
    plan->GetPosition(2, 2)->SetSection(std::make_unique<CKreis>(250.0));
    plan->GetPosition(0, 2)->SetSection(std::make_unique<CKreis>(400.0));
    plan->GetPosition(2, 1)->SetSection(std::make_unique<CKreis>(250.0));
    // The change counts from oval to round but not the other way. In pass 2 position 1 has the
    // same round as position 2, but it was already round in pass 1. Pass 0 has no earlier pass to
    // compare with.
    EXPECT_TRUE(plan->HasPassGroupChange(2, 2));
    EXPECT_FALSE(plan->HasPassGroupChange(1, 2)); // round to oval
    EXPECT_FALSE(plan->HasPassGroupChange(2, 1)); // position 1
    EXPECT_FALSE(plan->HasPassGroupChange(0, 2));
    EXPECT_TRUE(plan->IsPositionEnabled(2, 2));
    plan->GetPosition(2, 2)->SetInt(ID_ENABLE, 0);
    EXPECT_FALSE(plan->IsPositionEnabled(2, 2));
}

TEST(PassTable, RowQueries)
{
    // Position 0 has a length of its own, which never counts.
    auto row = Row(4, 10.0);
    row->GetPosition(0)->m_dLength = 7.0;
    row->GetPosition(2)->m_dLength = 5.0;
    struct Case {
        int n;
        double sum;
    };
    // The lengths are 7, 10, 5 and 10. The sum runs up to and including position n without
    // position 0, so n = 2 gives 10 + 5 = 15. A negative n gives 0, and an n beyond the last
    // position gives the full 25.
    for (const Case& c : {Case{-1, 0.0}, Case{0, 0.0}, Case{1, 10.0}, Case{2, 15.0}, Case{3, 25.0}, Case{9, 25.0}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(row->SumLengths(c.n), c.sum);
    }
    // The list has one entry more than there are positions, and the extra last entry repeats the
    // total. A row of one position therefore gives two zeros.
    EXPECT_EQ(row->GetCumulativeLengths(), (std::vector<double>{0.0, 10.0, 15.0, 25.0, 25.0}));
    EXPECT_EQ(Row(1, 10.0)->GetCumulativeLengths(), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(row->GetPositionLength(2), 5.0);
    row->SetPositionLength(2, 6.0);
    EXPECT_EQ(row->GetPositionLength(2), 6.0);

    // Same section: equal flags and nominal areas within 0.001.
    struct Same {
        const char* name;
        int flags;
        double area;
        int same;
    };
    // Position 1, the one compared with, stays a plain round of 300. The first two areas lie just
    // inside and just outside the tolerance, so the limit itself still counts as the same.
    const Same same[] = {
        {"area within the tolerance", SECTION_ROUND, 300.001, 1},
        {"area beyond it", SECTION_ROUND, 300.0011, 0},
        {"other flags", SECTION_ROUND | int(SECTION_FLANK), 300.0, 0},
    };
    for (const Same& c : same) {
        SCOPED_TRACE(c.name);
        CQuerschnitt& s = *row->GetPosition(3)->GetSection();
        s.m_nFlags = c.flags;
        s.m_dNominalArea = c.area;
        s.m_dCapRadius = 9.0; // other values do not count
        EXPECT_EQ(row->IsSameSection(1, 3), c.same);
        EXPECT_EQ(row->IsSameSection(3, 3), 1);
    }

    row->SetName("1b");
    EXPECT_EQ(row->GetCaption(), CString("Pass 1b"));
    // Position 3 still carries the flank flag from the last case above, and on this round it does
    // not count. The square with flags 0x102 set below does.
    EXPECT_EQ(row->HasSectionFlags(), 0);
    row->GetPosition(2)->SetSection(std::make_unique<CQuadrat>(300.0));
    row->GetPosition(2)->GetSection()->m_nFlags = 0x102;
    EXPECT_EQ(row->HasSectionFlags(), 1);

    row->RemovePositions(1, 2);
    // Positions 1 and 2 are gone and the former position 3 has moved up to index 1, so its links
    // must be joined to position 0. The square went with them, which is why the section flags read
    // 0 again.
    ASSERT_EQ(row->GetPositionCount(), 2);
    EXPECT_EQ(row->GetPosition(1)->m_pPrevious, row->GetPosition(0));
    EXPECT_EQ(row->GetPosition(0)->m_pNext, row->GetPosition(1));
    EXPECT_EQ(row->HasSectionFlags(), 0);
    // The same arguments now reach past the two positions left, which is refused with an exception
    // instead of being cut to what is there.
    EXPECT_THROW(row->RemovePositions(1, 2), CInvalidArgException);
    EXPECT_EQ(CWalzprodukt().GetMaxWidth(), 0.0);
}

TEST(PassTable, ContoursBySelector)
{
    std::unique_ptr<CKaliberplan> plan = Plan(1, 0);
    CWalzposition& pos = *plan->GetPosition(1, 1);
    struct Case {
        int selector;
        bool made;
    };
    // In these cases a contour is made when the selector has one bit from each of the pairs 1 and
    // 2, 4 and 8, and 0x40 and 0x80. For example 0x8A is 0x80 + 8 + 2, while 0x05 has nothing from
    // the last pair and 0x41 nothing from the middle one.
    const Case cases[] = {
        {0x45, true}, {0x85, true}, {0x49, true}, {0x46, true}, {0x8A, true},
        {0x05, false}, {0x09, false}, {0x02 | 0x04, false}, {0x41, false}, {0x44, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(pos.GetContour(c.selector) != nullptr, c.made);
    }
    // The section keeps the copies until it changes.
    CCseg* first = pos.GetContour(0x45);
    // The same pointer comes back on a second call, so the contour belongs to the section and a
    // caller must not delete it.
    EXPECT_EQ(pos.GetContour(0x45), first);
    EXPECT_EQ(CWalzposition().GetContour(0x45), nullptr);
}

TEST(PassTable, LastPassAndTemplatePasses)
{
    struct Case {
        int m;
        int last;
    };
    // Passes sharing the first stand count as one, so with n = 5 and m = 3 the last index is 5 -
    // (3 - 1) = 3. Both m = 0 and m = 1 leave it at 5.
    for (const Case& c : {Case{0, 5}, Case{2, 4}, Case{3, 3}, Case{1, 5}}) {
        SCOPED_TRACE(c.m);
        std::unique_ptr<CKaliberplan> plan = Plan(5, c.m);
        EXPECT_EQ(plan->GetLastPassIndex(), c.last);
        EXPECT_EQ(plan->CountTemplatePasses(), c.last);
        PlanFields(*plan).m_passTable.back()->GetPosition(1)->SetSection(std::make_unique<CQuadrat>(300.0));
        // The flags belong to the new section, so they are set after SetSection. With them the
        // last row adds one template pass, but the row count stays at 6.
        PlanFields(*plan).m_passTable.back()->GetPosition(1)->GetSection()->m_nFlags = 0x082;
        EXPECT_EQ(plan->CountTemplatePasses(), c.last + 1);
        EXPECT_EQ(plan->GetRowCount(), 6);
        PlanFields(*plan).m_bHasPlan = 0;
        EXPECT_EQ(plan->GetLastPassIndex(), 0);
        EXPECT_EQ(plan->CountTemplatePasses(), 0);
    }
    EXPECT_EQ(CKaliberplan().GetRowCount(), 0);
}

TEST(PassTable, NewPlanFromTheProfile)
{
    struct Case {
        const char* name;
        int hot;
        int sizeKind;
    };
    // The hot flag of the profile chooses which stock size the new product's sections are made
    // from.
    for (const Case& c : {Case{"hot dimensions", 1, STOCK_SIZE_HOT_UNEXPANDED}, Case{"cold", 0, STOCK_SIZE_LAST_PASS}}) {
        SCOPED_TRACE(c.name);
        CProfile profile; // in memory: the profile defaults, and the flag
        // The 30 and 3 come back as length and fillet radius of position 1. Position 0 gets length
        // 0 and radius 1 whatever the profile holds for the other.
        SaveProductDefaults(profile, 30.0, 3.0, 100.0, c.hot);
        std::unique_ptr<CKaliberplan> plan = Plan(2, 0);
        EXPECT_EQ(plan->InitNew(profile), 1);
        EXPECT_EQ(plan->HasPlan(), 0);
        EXPECT_TRUE(PlanFields(*plan).m_passTable.empty());
        ASSERT_NE(plan->GetGrenzabnahme(), nullptr);
        ASSERT_NE(plan->GetStartingStock(), nullptr);
        EXPECT_EQ(plan->GetStartingStock()->m_dSize, 60.0);
        ASSERT_NE(plan->GetRollDimensions(), nullptr);
        const CFertigprodukt& product = *plan->GetFinishedProduct();
        EXPECT_EQ(product.m_bHot, c.hot);
        EXPECT_EQ(product.m_pPlan, plan.get());
        EXPECT_EQ(product.m_dRollGap, plan->GetRollDimensions()->m_values[ROLL_GAP]);
        ASSERT_EQ(product.GetPositionCount(), 2);
        EXPECT_EQ(product.GetPosition(0)->m_dLength, 0.0);
        EXPECT_EQ(product.GetPosition(0)->m_dFilletRadius, 1.0);
        EXPECT_EQ(product.GetPosition(1)->m_dLength, 30.0);
        EXPECT_EQ(product.GetPosition(1)->m_dFilletRadius, 3.0);
        const std::unique_ptr<CQuerschnitt> expected = plan->GetStartingStock()->GetCrossSection(c.sizeKind);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const CQuerschnitt& s = *product.GetPosition(i)->GetSection();
            EXPECT_EQ(s.m_nFlags, SECTION_SQUARE);
            EXPECT_EQ(s.m_dNominalArea, expected->m_dNominalArea);
            EXPECT_EQ(s.m_pPlan, plan.get());
        }
        // The two sections are equal but must be separate objects, or an edit of one position
        // would change the other.
        EXPECT_NE(product.GetPosition(0)->GetSection(), product.GetPosition(1)->GetSection());
    }
}

TEST(PassTable, NewRollDimensions)
{
    std::unique_ptr<CKaliberplan> plan = Plan(2, 0);
    PlanFields(*plan).m_bHas3D = 1;
    PlanFields(*plan).m_p3DProducts = std::make_unique<CGroupList>();
    // Equal values in a different object: the comparison has to go by value, so that setting
    // unchanged dimensions does not throw away the 3D groups.
    const CWalzenabmessung same(*plan->GetRollDimensions());
    EXPECT_EQ(plan->SetRollDimensions(same), 0);
    EXPECT_EQ(plan->Has3D(), 1);
    EXPECT_NE(plan->Get3DProducts(), nullptr);

    CWalzenabmessung other(same);
    other.m_values[ROLL_DIAMETER] = 460.0;
    EXPECT_EQ(plan->SetRollDimensions(other), 1);
    // The plan keeps a copy, so the caller's object may change or go out of scope afterwards.
    EXPECT_NE(plan->GetRollDimensions(), &other);
    EXPECT_EQ(plan->GetRollValue(ID_ROLL_DIAMETER), 460.0);
    EXPECT_EQ(plan->Has3D(), 0);
    EXPECT_EQ(plan->Get3DProducts(), nullptr);
}

TEST(PassTable, RebuildAfterTheFinishedProductChanged)
{
    std::unique_ptr<CKaliberplan> plan = Plan(2, 0);
    const CFertigprodukt same(*plan->GetFinishedProduct());
    PlanFields(*plan).m_bTableCalculated = 1;
    // An equal product returns 0 and leaves the calculated table standing.
    EXPECT_EQ(plan->RebuildPassTable(same), 0);
    EXPECT_EQ(plan->IsTableCalculated(), 1);

    // A third position like the second but longer, hot: the rows grow by a
    // copy of their position 1, and the last pass takes the hot values.
    CFertigprodukt grown(same);
    grown.m_bHot = 1;
    auto third = std::make_unique<CWalzposition>(*grown.GetPosition(1));
    third->m_dLength = 50.0;
    grown.AddPosition(std::move(third));
    EXPECT_EQ(plan->RebuildPassTable(grown), 1);
    // The rebuild ends in the recalculation.
    EXPECT_EQ(plan->IsTableCalculated(), 1);
    ASSERT_NE(plan->GetFinishedProduct(), &grown);
    EXPECT_EQ(plan->GetFinishedProduct()->m_bHot, 1);
    EXPECT_EQ(plan->GetFinishedProduct()->GetPosition(2)->m_dLength, 50.0);
    EXPECT_EQ(plan->GetFinishedProduct()->m_pPlan, plan.get());
    EXPECT_GT(plan->GetFinishedProduct()->GetPosition(2)->m_dVolume, 0.0);
    // The factor is 1.0135. Lengths scale with it and areas with its square.
    const double x = 1.0 + 0.015 - 0.0015; // the hot scale of the stock
    for (int pass = 0; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        const CWalzprodukt& row = plan->GetRow(pass);
        ASSERT_EQ(row.GetPositionCount(), 3);
        EXPECT_EQ(row.GetPosition(2)->m_pPlan, plan.get());
        EXPECT_EQ(row.GetPosition(2)->m_pPrevious, row.GetPosition(1));
        // Lengths before the last pass follow from the volumes: over the
        // stock's area in pass 0, as a frustum afterwards.
        if (pass < 2) {
            // A position is a frustum between the area a of the position before and its own area
            // b, with volume v = L / 3 * (a + b + sqrt(a * b)); solved for L this gives the second
            // formula. In pass 0 the stock has the same section all along, so volume over area is
            // enough.
            const double v = row.GetPosition(2)->m_dVolume;
            const double a = plan->GetSectionArea(pass, 1), b = plan->GetSectionArea(pass, 2);
            const double expected = pass == 0 ? v / plan->GetSectionArea(0, 2) : 3.0 * v / (a + b + std::sqrt(a * b));
            EXPECT_NEAR(row.GetPosition(2)->m_dLength, expected, 1e-9);
        }
    }
    const CWalzprodukt& last = plan->GetRow(2);
    // 50 * 1.0135 = 50.675 for the length, and 300 * 1.0135^2, about 308.15, for the area.
    EXPECT_NEAR(last.GetPosition(2)->m_dLength, 50.0 * x, 1e-9);
    EXPECT_NEAR(last.GetPosition(2)->GetSection()->m_dNominalArea, 300.0 * x * x, 1e-9);
    EXPECT_NEAR(last.GetPosition(1)->m_dLength, 30.0 * x, 1e-9);

    // Back to one position: every row is cut to it.
    CFertigprodukt shrunk;
    // Built from the copy taken at the start, as the plan's own product has been replaced in the
    // meantime.
    shrunk.AddPosition(std::make_unique<CWalzposition>(*same.GetPosition(0)));
    EXPECT_EQ(plan->RebuildPassTable(shrunk), 1);
    for (int pass = 0; pass <= 2; ++pass)
        EXPECT_EQ(plan->GetRow(pass).GetPositionCount(), 1) << pass;

    // Without passes only the product changes.
    std::unique_ptr<CKaliberplan> empty = Plan(0, 0);
    // Plan(0, 0) still adds the stock's row, so it is removed to get a plan without any table.
    PlanFields(*empty).m_passTable.clear();
    EXPECT_EQ(empty->RebuildPassTable(grown), 1);
    EXPECT_EQ(empty->GetFinishedProduct()->GetPositionCount(), 3);
}

TEST(PassTable, NewStartingStockGivesTheProductItsSection)
{
    std::unique_ptr<CKaliberplan> plan = Plan(2, 0);
    plan->GetFinishedProduct()->m_bHot = 1;
    auto stock = std::make_unique<CAusgangsmaterial>();
    stock->m_nKind = SECTION_ROUND;
    stock->m_dSize = 80.0;
    stock->SetParameters(0.015, 0.0015, 0.1);
    // Has to be computed before the stock is moved into the plan, because the local pointer is
    // null afterwards.
    const std::unique_ptr<CQuerschnitt> expected = stock->GetCrossSection(STOCK_SIZE_HOT_UNEXPANDED);
    // Unlike the SetStartingStock used in Plan, this drops the plan with its table and gives the
    // positions of the finished product a new section from the stock, here in the size for a hot
    // product.
    plan->SetStartingMaterial(std::move(stock));
    EXPECT_EQ(plan->HasPlan(), 0);
    EXPECT_TRUE(PlanFields(*plan).m_passTable.empty());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const CWalzposition& pos = *plan->GetFinishedProduct()->GetPosition(i);
        EXPECT_EQ(pos.GetSection()->m_nFlags, SECTION_ROUND);
        EXPECT_EQ(pos.GetSection()->m_dNominalArea, expected->m_dNominalArea);
        EXPECT_EQ(pos.GetSection()->m_pPlan, plan.get());
        EXPECT_EQ(pos.GetSection()->m_pPosition, &pos);
    }
}

TEST(PassTable, ArchiveWith3DGroups)
{
    std::unique_ptr<CKaliberplan> plan = Plan(1, 0);
    // The flag, the time and the two groups are set together; in the record the time comes first,
    // then the products and the segments.
    PlanFields(*plan).m_bHas3D = 1;
    PlanFields(*plan).m_t3DTime = 0x0102030405060708;
    PlanFields(*plan).m_p3DProducts = std::make_unique<CGroupList>(CString("3D-Products"));
    PlanFields(*plan).m_p3DSegments = std::make_unique<CGroupList>(CString("3D-Segments"));
    // A surface for each of the two rows, for the one stand and for the
    // lower segment of the last row (its sections carry corner profiles):
    // groups with fewer are dropped on loading.
    const auto patch = [] {
        return new CBezSurf(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0), "s");
    };
    // One pass gives two rows, so two product surfaces are needed for the group to survive
    // loading.
    for (int i = 0; i < 2; ++i)
        plan->Get3DProducts()->GetMembers().AddTail(patch());
    for (int i = 0; i < 2; ++i)
        plan->Get3DSegments()->GetMembers().AddTail(patch());
    const Bytes written = StorePlan(*plan);
    // The same time and groups written alone show how many bytes they take, which gives the place
    // in the full record where they begin.
    const Bytes groups = [&] {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar << LONGLONG(0x0102030405060708);
        ar.WriteObject(plan->Get3DProducts());
        ar.WriteObject(plan->Get3DSegments());
        ar.Close();
        return file.Detach();
    }();
    // The groups end the record (the second one names its class by index).
    ASSERT_GT(written.size(), groups.size());
    // Just the first 8 bytes are compared, which are the time as a LONGLONG. The objects behind it
    // may be encoded differently in the two archives, since a class already met in an archive is
    // referred to by its index.
    EXPECT_EQ(Bytes(written.end() - long(groups.size()), written.end() - long(groups.size()) + 8),
              Bytes(groups.begin(), groups.begin() + 8));

    CKaliberplan read;
    LoadRecord(read, written);
    EXPECT_EQ(read.Has3D(), 1);
    EXPECT_EQ(read.Get3DTime(), 0x0102030405060708);
    ASSERT_NE(read.Get3DProducts(), nullptr);
    ASSERT_NE(read.Get3DSegments(), nullptr);
    EXPECT_EQ(read.Get3DProducts()->GetName(), CString("3D-Products"));
    EXPECT_EQ(read.Get3DSegments()->GetName(), CString("3D-Segments"));
    EXPECT_EQ(PlanFields(read).m_passTable.size(), 2u);
}

} // namespace
