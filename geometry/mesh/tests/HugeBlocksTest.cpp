// The scratch blocks of the cleaning passes: reuse inside a session, release
// when the last session closes.
#include "HugeBlocks.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(HugeBlocksTest, SessionsKeepGivenBackBlocksForTheNextThatFits)
{
    constexpr size_t kBig = 3 * HUGE_BLOCK_SIZE;
    // Without a session a block given back is unmapped at once.
    void* alone = ScratchBlocks::Take(kBig);
    ScratchBlocks::Give(alone, kBig);
    EXPECT_EQ(ScratchBlocks::KeptBytes(), 0u);
    {
        const ScratchBlocks::Session outer;
        void* first = ScratchBlocks::Take(kBig);
        std::memset(first, 1, kBig);
        ScratchBlocks::Give(first, kBig);
        EXPECT_EQ(ScratchBlocks::KeptBytes(), kBig);
        {
            // A nested session keeps the blocks of the outer one.
            const ScratchBlocks::Session inner;
            // A larger request does not fit the kept block; a smaller one
            // takes it, and giving it back returns the whole block.
            void* larger = ScratchBlocks::Take(kBig + 1);
            EXPECT_NE(larger, first);
            void* smaller = ScratchBlocks::Take(HUGE_BLOCK_SIZE);
            EXPECT_EQ(smaller, first);
            EXPECT_EQ(ScratchBlocks::KeptBytes(), 0u);
            ScratchBlocks::Give(smaller, HUGE_BLOCK_SIZE);
            ScratchBlocks::Give(larger, kBig + 1);
            EXPECT_EQ(ScratchBlocks::KeptBytes(), kBig + HugeBlockSize(kBig + 1));
        }
        EXPECT_EQ(ScratchBlocks::KeptBytes(), kBig + HugeBlockSize(kBig + 1));
        // The smallest kept block that fits is taken.
        void* again = ScratchBlocks::Take(kBig);
        EXPECT_EQ(again, first);
        ScratchBlocks::Give(again, kBig);
    }
    EXPECT_EQ(ScratchBlocks::KeptBytes(), 0u);
}

TEST(HugeBlocksTest, ScratchVectorsReuseBlocksInsideASession)
{
    constexpr size_t kCount = HUGE_BLOCK_SIZE / sizeof(int) * 2;
    const ScratchBlocks::Session session;
    const int* block = nullptr;
    {
        ScratchVector<int> a(kCount, 7);
        block = a.data();
    }
    // The next array of that size gets the same block, value-initialised.
    ScratchVector<int> b(kCount);
    EXPECT_EQ(b.data(), block);
    EXPECT_EQ(b.front(), 0);
    EXPECT_EQ(b.back(), 0);
}
