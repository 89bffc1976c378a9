/*
 * Checks how an array of marks is stored to bytes and loaded back. TwoMarks supplies the sample,
 * StoreRecord turns it into a record, and the tests patch or cut that record before LoadRecord or
 * LoadError reads it again. A damaged record has to leave the target's marks as they were.
 */
#include "rolldesign/pass/CMarkArray.h"

#include "PassArchiveSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace pass_archive;

namespace {

CMarkArray TwoMarks()
{
    CMarkArray marks;
    marks.Add(CMarkitem(0x0000FFu, 0, 5.0, 15.0));
    marks.Add(CMarkitem(0x00FF00u, 3, -60.0, 40.5));
    return marks;
}

} // namespace

TEST(CMarkArrayTest, ArchiveIsCountGrowByAndRawItems)
{
    CMarkArray marks = TwoMarks();
    Bytes expected;
    Put<std::int32_t>(expected, 2);
    Put<std::int32_t>(expected, std::int32_t(marks.GetGrowBy()));
    for (const CMarkitem& m : {CMarkitem(0x0000FFu, 0, 5.0, 15.0), CMarkitem(0x00FF00u, 3, -60.0, 40.5)}) {
        Put<std::uint32_t>(expected, m.m_crColor);
        Put<std::int32_t>(expected, m.m_nKind);
        Put<double>(expected, m.m_dFrom);
        Put<double>(expected, m.m_dTo);
    }
    const Bytes bytes = StoreRecord(marks);
    // Count and grow-by take 4 bytes each; a mark takes 4 + 4 + 8 + 8 = 24, so two marks make 56
    // bytes.
    ASSERT_EQ(bytes.size(), 8u + 24u * 2u);
    EXPECT_EQ(bytes, expected);

    CMarkArray back;
    LoadRecord(back, bytes);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back.GetAt(0), marks.GetAt(0));
    EXPECT_EQ(back.GetAt(1), marks.GetAt(1));

    const CMarkArray copy(marks);
    ASSERT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy.GetAt(1), marks.GetAt(1));
}

TEST(CMarkArrayTest, DamagedArrayRaisesArchiveErrorAndKeepsMarks)
{
    CMarkArray stored = TwoMarks();
    const Bytes good = StoreRecord(stored);
    Bytes negativeGrowBy;
    Put<std::int32_t>(negativeGrowBy, 0);
    Put<std::int32_t>(negativeGrowBy, -1);
    Bytes hugeCount;
    Put<std::int32_t>(hugeCount, 0x7FFFFFFF);
    Put<std::int32_t>(hugeCount, 0);
    // One byte short, the record breaks off inside the last double of the second mark.
    const Bytes truncated(good.begin(), good.end() - 1);
    for (const Bytes& bad : {truncated, negativeGrowBy, hugeCount}) {
        CMarkArray marks = TwoMarks();
        EXPECT_NE(LoadError(marks, bad), -1);
        EXPECT_EQ(marks.GetSize(), 2);
    }
}

TEST(CMarkArrayTest, HugeGrowByLoadsTheMarksWithoutTakingItsRoom)
{
    // A grow-by of 2^31 - 1 once made the load ask for 36 GB.
    CMarkArray stored = TwoMarks();
    Bytes bytes = StoreRecord(stored);
    const std::int32_t huge = 0x7FFFFFFF;
    // Offset 4 is the grow-by, right behind the count, which stays 2.
    std::memcpy(bytes.data() + 4, &huge, 4);
    CMarkArray back;
    LoadRecord(back, bytes);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back.GetAt(1), stored.GetAt(1));
    // The exact replacement is left open; the load just must not keep the huge value.
    EXPECT_LT(back.GetGrowBy(), huge);
    back.Add(CMarkitem(0x0000FFu, 1, 0.0, 1.0));
    EXPECT_EQ(back.GetSize(), 3);
}
