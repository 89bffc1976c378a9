// The surface-check dialog's rules without its window: new marks' ranges
// and colours, the grid data, and the modified flag that Cancel answers.
#include "designapp/dialogs/SurfcheckLogic.h"

#include <gtest/gtest.h>

using namespace brontal;

// AddMark returns the index of the new mark. A first mark of kind 0 runs from 2 to 6, and the next
// starts where that one ends and is again 4 wide, so 6 to 10.
TEST(Surfcheck, NewMarksContinueTheRangesOfTheirKind)
{
    CMarkArray marks;
    CSurfcheckLogic logic(marks);
    EXPECT_FALSE(logic.CanDelete());
    EXPECT_EQ(logic.AddMark(ID_MARK_KIND_FIRST + 0), 0);
    EXPECT_EQ(logic.AddMark(ID_MARK_KIND_FIRST + 0), 1);
    EXPECT_EQ(marks[0], CMarkitem(RGB(0, 255, 0), 0, 2, 6));
    EXPECT_EQ(marks[1], CMarkitem(RGB(0, 0, 255), 0, 6, 10));
    EXPECT_TRUE(logic.CanDelete());
    EXPECT_EQ(logic.CancelResult(), 1);

    // Kind 3 starts at -100 whatever other kinds hold.
    EXPECT_EQ(logic.AddMark(ID_MARK_KIND_FIRST + 3), 2);
    EXPECT_EQ(marks[2], CMarkitem(RGB(0, 255, 0), 3, -100, -95));
    marks[2].m_dTo = 98;
    // The new lower bound is taken from the edited upper bound, 98. The usual width of 5 would
    // give 103, so the upper bound is cut to 100.
    logic.AddMark(ID_MARK_KIND_FIRST + 3);
    EXPECT_EQ(marks[3], CMarkitem(RGB(0, 0, 255), 3, 98, 100)); // held at the limit
    // Angles end at 180.
    marks[1].m_dTo = 179;
    // marks[1] is still the latest mark of kind 0, although two marks of kind 3 were added after
    // it. From 179 a width of 4 would reach 183.
    logic.AddMark(ID_MARK_KIND_FIRST + 0);
    EXPECT_EQ(marks[4].m_dFrom, 179);
    EXPECT_EQ(marks[4].m_dTo, 180);
    // No kind: nothing.
    EXPECT_EQ(logic.AddMark(0), -1);
    // The first command past the last kind is refused like 0, and the array keeps its five marks.
    EXPECT_EQ(logic.AddMark(ID_MARK_KIND_FIRST + MARK_KIND_COUNT), -1);
    EXPECT_EQ(marks.GetSize(), 5);
}

TEST(Surfcheck, ColoursFollowTheCountOfTheKind)
{
    CMarkArray marks;
    CSurfcheckLogic logic(marks);
    // The eighth and ninth entries are equal: the ninth mark repeats the eighth colour instead of
    // starting again with green.
    const COLORREF expected[] = {RGB(0, 255, 0), RGB(0, 0, 255),  RGB(255, 0, 128), RGB(255, 0, 0),
                                 RGB(0, 255, 255), RGB(0, 0, 128), RGB(0, 128, 0),  RGB(50, 50, 50),
                                 RGB(50, 50, 50)};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const int index = logic.AddMark(ID_MARK_KIND_FIRST + 5);
        EXPECT_EQ(marks[index].m_crColor, expected[i]);
    }
}

TEST(Surfcheck, GridChangesAndDeletionReachTheArray)
{
    CMarkArray marks;
    CSurfcheckLogic logic(marks);
    for (int i = 0; i < 3; ++i)
        logic.AddMark(ID_MARK_KIND_FIRST + 1);
    // MarkGridData packs the mark's index and the item into one value, which MarkIndexOf and
    // MarkItemOf take apart again.
    logic.ColourChanged(MarkGridData(2, MARK_ITEM_COLOUR), RGB(1, 2, 3));
    logic.BoundChanged(MarkGridData(2, MARK_ITEM_FROM), -7.5);
    logic.BoundChanged(MarkGridData(2, MARK_ITEM_TO), -9); // below the lower bound: taken as entered
    EXPECT_EQ(marks[2], CMarkitem(RGB(1, 2, 3), 1, -7.5, -9));
    EXPECT_EQ(MarkIndexOf(MarkGridData(2, MARK_ITEM_TO)), 2);
    EXPECT_EQ(MarkItemOf(MarkGridData(2, MARK_ITEM_TO)), 3);

    // Taken as a copy, because the deletion of mark 1 moves this mark from index 2 to index 1.
    const CMarkitem third = marks[2];
    ASSERT_TRUE(logic.DeleteMark(1));
    ASSERT_EQ(marks.GetSize(), 2);
    EXPECT_EQ(marks[1], third);
    EXPECT_FALSE(logic.DeleteMark(2));
    ASSERT_TRUE(logic.DeleteMark(0));
    ASSERT_TRUE(logic.DeleteMark(0));
    EXPECT_FALSE(logic.CanDelete());
}

TEST(Surfcheck, CancelWithoutChangeAnswersZero)
{
    CMarkArray marks;
    // Added to the array directly, before the logic exists, so it does not count as a change.
    marks.Add(CMarkitem(RGB(0, 255, 0), 0, 2, 6));
    CSurfcheckLogic logic(marks);
    EXPECT_EQ(logic.CancelResult(), 0);
    logic.BoundChanged(MarkGridData(5, MARK_ITEM_FROM), 1); // no such mark
    EXPECT_EQ(logic.CancelResult(), 0);
    EXPECT_EQ(marks[0].m_dFrom, 2);
}
