// The scratch blocks of the cleaning passes: reuse inside a pool, release
// when it goes.
#include "HugeBlocks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/CArray.h"

namespace {

// Whether the page at p is mapped (mincore refuses unmapped memory).
bool Mapped(const void* p)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    return mincore(reinterpret_cast<void*>(uintptr_t(p) / page * page), 1, &resident) == 0 || errno != ENOMEM;
}

} // namespace

TEST(HugeBlocksTest, APoolKeepsGivenBackBlocksForTheNextThatFitsUntilItGoes)
{
    constexpr size_t kBig = 3 * HUGE_BLOCK_SIZE;
    void* first = nullptr;
    void* other = nullptr;
    {
        ScratchPool pool;
        first = pool.Take(kBig);
        std::memset(first, 1, kBig);
        pool.Give(first, kBig);
        EXPECT_EQ(pool.KeptBytes(), kBig);
        // A smaller request takes the kept block, and giving it back
        // returns the whole block.
        void* smaller = pool.Take(HUGE_BLOCK_SIZE);
        EXPECT_EQ(smaller, first);
        EXPECT_EQ(pool.KeptBytes(), 0u);
        other = pool.Take(HUGE_BLOCK_SIZE);
        EXPECT_NE(other, first);
        pool.Give(smaller, HUGE_BLOCK_SIZE);
        pool.Give(other, HUGE_BLOCK_SIZE);
        EXPECT_EQ(pool.KeptBytes(), kBig + HUGE_BLOCK_SIZE);
        // The smallest kept block that fits is taken.
        void* again = pool.Take(HUGE_BLOCK_SIZE);
        EXPECT_EQ(again, other);
        void* big = pool.Take(kBig);
        EXPECT_EQ(big, first);
        pool.Give(again, HUGE_BLOCK_SIZE);
        pool.Give(big, kBig);
        // The kept blocks can be given to the system while the pool lives;
        // blocks given back after that are kept again.
        pool.ReleaseKept();
        EXPECT_EQ(pool.KeptBytes(), 0u);
        EXPECT_FALSE(Mapped(first));
        other = pool.Take(HUGE_BLOCK_SIZE);
        std::memset(other, 2, HUGE_BLOCK_SIZE);
        pool.Give(other, HUGE_BLOCK_SIZE);
        EXPECT_EQ(pool.KeptBytes(), HUGE_BLOCK_SIZE);
        EXPECT_TRUE(Mapped(other));
    }
    // The pool's end unmaps what it kept.
    EXPECT_FALSE(Mapped(other));
}

TEST(HugeBlocksTest, PoolsShareNoBlocksUnlessOneAdoptsTheOthersKeptBlocks)
{
    constexpr size_t kSize = 2 * HUGE_BLOCK_SIZE;
    ScratchPool a;
    ScratchPool b;
    void* block = a.Take(kSize);
    a.Give(block, kSize);
    void* fromB = b.Take(kSize);
    EXPECT_NE(fromB, block);
    EXPECT_EQ(a.KeptBytes(), kSize);
    b.Give(fromB, kSize);
    // An import's pool hands its kept blocks to the build of its first
    // frame.
    b.AdoptKept(a);
    EXPECT_EQ(a.KeptBytes(), 0u);
    EXPECT_EQ(b.KeptBytes(), 2 * kSize);
    void* taken = b.Take(kSize);
    EXPECT_TRUE(taken == block || taken == fromB);
    b.Give(taken, kSize);
}

// A request that no kept block fits gathers the kept blocks into its new
// block, largest first and as far as they fit: their pages come along (no
// fresh memory for them, and none of them idle beside the new block), the
// rest of the block is fresh and zero, and a kept block too large for the
// room left stays kept. A gathered block is gathered again in turn.
TEST(HugeBlocksTest, ALargerRequestGathersTheKeptBlocksKeepingTheirPages)
{
    constexpr size_t kHuge = HUGE_BLOCK_SIZE;
    ScratchPool pool;
    const struct {
        size_t bytes;
        unsigned char fill;
    } kept[] = {{kHuge, 0x11}, {3 * kHuge, 0x5A}, {2 * kHuge, 0x3C}, {2 * kHuge, 0x77}};
    std::vector<void*> blocks;
    for (const auto& k : kept) {
        blocks.push_back(pool.Take(k.bytes));
        std::memset(blocks.back(), k.fill, k.bytes);
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        pool.Give(blocks[i], kept[i].bytes);
    ASSERT_EQ(pool.KeptBytes(), 8 * kHuge);

    // 6 huge pages: the 3 first, then one of the 2s (the other 2 does not
    // fit in the 1 left), then the 1; nothing fresh. One 2 stays kept.
    constexpr size_t kFirst = 6 * kHuge;
    auto* first = static_cast<unsigned char*>(pool.Take(kFirst));
    EXPECT_EQ(uintptr_t(first) % kHuge, 0u);
    EXPECT_EQ(pool.KeptBytes(), 2 * kHuge);
    EXPECT_EQ(first[0], 0x5A);
    EXPECT_EQ(first[3 * kHuge - 1], 0x5A);
    EXPECT_TRUE(first[3 * kHuge] == 0x3C || first[3 * kHuge] == 0x77);
    EXPECT_EQ(first[5 * kHuge - 1], first[3 * kHuge]);
    EXPECT_EQ(first[5 * kHuge], 0x11);
    EXPECT_EQ(first[kFirst - 1], 0x11);
    std::memset(first, 1, kFirst); // all of it is writable
    pool.Give(first, kFirst);

    // 10 huge pages: the gathered 6 (several mappings by now) and the 2
    // left, then 2 fresh pages of zeros.
    constexpr size_t kSecond = 10 * kHuge;
    auto* second = static_cast<unsigned char*>(pool.Take(kSecond));
    EXPECT_EQ(pool.KeptBytes(), 0u);
    EXPECT_EQ(second[0], 1);
    EXPECT_EQ(second[kFirst - 1], 1);
    EXPECT_TRUE(second[kFirst] == 0x3C || second[kFirst] == 0x77);
    EXPECT_EQ(second[8 * kHuge], 0);
    EXPECT_EQ(second[kSecond - 1], 0);
    std::memset(second, 2, kSecond);
    pool.Give(second, kSecond);
    EXPECT_EQ(pool.KeptBytes(), kSecond);
}

TEST(HugeBlocksTest, ScratchVectorsReuseTheBlocksOfTheirPool)
{
    constexpr size_t kCount = HUGE_BLOCK_SIZE / sizeof(int) * 2;
    ScratchPool pool;
    const int* block = nullptr;
    {
        ScratchVector<int> a(kCount, 7, &pool);
        block = a.data();
    }
    // The next array of that size gets the same block, value-initialised.
    ScratchVector<int> b(kCount, &pool);
    EXPECT_EQ(b.data(), block);
    EXPECT_EQ(b.front(), 0);
    EXPECT_EQ(b.back(), 0);
    // Arrays without a pool neither take nor keep its blocks: theirs are
    // unmapped when freed.
    const int* alone = nullptr;
    {
        ScratchVector<int> c(kCount, 8);
        alone = c.data();
        EXPECT_NE(alone, block);
    }
    EXPECT_FALSE(Mapped(alone));
    EXPECT_EQ(pool.KeptBytes(), 0u);
    // Allocators are equal when their pools are; a block moves with its
    // pool between arrays (swap, move) and goes back to it at the end.
    EXPECT_EQ(b.get_allocator(), ScratchAllocator<int>(&pool));
    EXPECT_NE(b.get_allocator(), ScratchAllocator<int>());
    ScratchVector<int>().swap(b);
    EXPECT_EQ(b.get_allocator(), ScratchAllocator<int>());
    EXPECT_EQ(pool.KeptBytes(), HugeBlockSize(kCount * sizeof(int)));
    ScratchVector<int> moved;
    moved = ScratchVector<int>(kCount, &pool);
    EXPECT_EQ(moved.data(), block);
    EXPECT_EQ(moved.get_allocator().Pool(), &pool);
}

namespace {

// The resident size of the process in KiB (0 when it cannot be read).
long ResidentKiB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kib = std::atol(line + 6);
    }
    std::fclose(f);
    return kib;
}

} // namespace

// A scratch array between SCRATCH_MAPPED_SIZE and a huge page gives its
// pages back to the system when freed, even after the heap has seen a large
// block come and go (from then on the heap would keep a block of that size
// when it is freed, and every later pass would carry it).
TEST(HugeBlocksTest, MidSizeScratchArraysGiveTheirPagesBackWhenFreed)
{
    ::operator delete(::operator new(size_t(8) << 20));
    constexpr size_t kBytes = HUGE_BLOCK_SIZE - (size_t(64) << 10);
    static_assert(kBytes >= SCRATCH_MAPPED_SIZE);
    long alive = 0;
    {
        ScratchVector<char> a(kBytes, 1);
        EXPECT_EQ(a[kBytes / 2], 1);
        alive = ResidentKiB();
    }
    const long freed = ResidentKiB();
    if (alive == 0)
        GTEST_SKIP() << "no resident size to read";
    EXPECT_LE(freed, alive - long(kBytes / 1024) * 3 / 4);
    // Smaller arrays and arrays of huge pages still work as before.
    ScratchVector<int> small(16, 3);
    ScratchVector<int> mid(SCRATCH_MAPPED_SIZE / sizeof(int), 4);
    ScratchVector<int> big(HUGE_BLOCK_SIZE / sizeof(int), 5);
    EXPECT_EQ(small.back() + mid.back() + big.back(), 12);
}

// An array that outlives its build may lie in a much larger block that a
// scratch array gave back: the pages beyond its elements go back to the
// system, its elements stay. Memory of no block is left alone.
TEST(HugeBlocksTest, ReleasingBeyondAnArrayInALargerBlockKeepsItsElements)
{
    constexpr size_t kLarge = 16 * HUGE_BLOCK_SIZE;
    constexpr size_t kUsed = 2 * HUGE_BLOCK_SIZE + 12345;
    ScratchPool pool;
    {
        ScratchVector<char> large(kLarge, 7, &pool);
        EXPECT_EQ(large[kLarge - 1], 7);
    }
    ScratchVector<char> kept(kUsed, &pool);
    ASSERT_EQ(pool.KeptBytes(), 0u) << "the small array took the large block";
    for (size_t i = 0; i < kUsed; ++i)
        kept[i] = char(i % 251);
    const long before = ResidentKiB();
    pool.ReleaseBeyond(kept.data(), kUsed);
    const long after = ResidentKiB();
    for (size_t i = 0; i < kUsed; ++i)
        ASSERT_EQ(kept[i], char(i % 251)) << i;
    if (before == 0)
        GTEST_SKIP() << "no resident size to read";
    EXPECT_LE(after, before - long((kLarge - kUsed) / 1024) * 3 / 4);
    // An array of the heap is no block: nothing changes.
    std::vector<int> heap(1000, 5);
    pool.ReleaseBeyond(heap.data(), 0);
    EXPECT_EQ(heap.back(), 5);
}

TEST(HugeBlocksTest, ReleasingSpareRoomKeepsTheElementsAndTheRoom)
{
    // Sizes on both sides of whole pages, and an array without spare room
    // (size 0 frees an array's block: not a case here).
    for (const INT_PTR size : {INT_PTR(1), INT_PTR(1000), INT_PTR(1024), INT_PTR(300000), INT_PTR(600000)}) {
        SCOPED_TRACE(size);
        constexpr INT_PTR kRoom = 600000;
        CArray<int, int> a;
        a.SetCapacity(kRoom);
        a.SetSize(kRoom);
        for (INT_PTR k = 0; k < kRoom; ++k)
            a[k] = int(k) + 1;
        a.SetSize(size);
        const int* data = a.GetData();
        ReleaseSpareRoom(a);
        EXPECT_EQ(a.GetData(), data); // nothing moved
        EXPECT_EQ(a.GetCapacity(), kRoom);
        for (INT_PTR k = 0; k < size; ++k)
            ASSERT_EQ(a[k], int(k) + 1);
        // The room is filled again as any room.
        a.SetSize(kRoom);
        EXPECT_EQ(a.GetData(), data);
        for (INT_PTR k = size; k < kRoom; ++k)
            ASSERT_EQ(a[k], 0);
        for (INT_PTR k = 0; k < kRoom; ++k)
            a[k] = -int(k);
        for (INT_PTR k = 0; k < kRoom; ++k)
            ASSERT_EQ(a[k], -int(k));
    }
}

TEST(HugeBlocksTest, PagesGivenAheadNeverChangeWhatTheCallerWrote)
{
    // The caller fills two ranges from their starts while the filler gives
    // their pages from the ends; a third range is given in two pieces of
    // one stream. Whatever the order in which they meet, every value stays.
    constexpr size_t kCount = 6 * HUGE_BLOCK_SIZE / sizeof(uint64_t);
    auto* a = static_cast<uint64_t*>(MapHugeBlock(kCount * sizeof(uint64_t)));
    std::vector<uint64_t> b;
    b.reserve(kCount);
    auto* c = static_cast<uint64_t*>(MapHugeBlock(kCount * sizeof(uint64_t)));
    {
        PageFiller filler;
        filler.Add(a, kCount * sizeof(uint64_t));
        filler.Add(b.data(), kCount * sizeof(uint64_t));
        filler.Add(c, kCount / 2 * sizeof(uint64_t));
        filler.Continue(c + kCount / 2, kCount / 2 * sizeof(uint64_t));
        filler.Start();
        for (size_t k = 0; k < kCount; ++k) {
            a[k] = k * 3 + 1;
            b.push_back(k * 5 + 2);
            c[k] = k * 7 + 3;
        }
        filler.Wait();
        filler.Wait(); // a second wait is harmless
    }
    for (size_t k = 0; k < kCount; ++k) {
        ASSERT_EQ(a[k], k * 3 + 1);
        ASSERT_EQ(b[k], k * 5 + 2);
        ASSERT_EQ(c[k], k * 7 + 3);
    }
    UnmapHugeBlock(a, kCount * sizeof(uint64_t));
    UnmapHugeBlock(c, kCount * sizeof(uint64_t));
    // A filler that is never started, or has nothing, ends quietly.
    PageFiller unused;
    unused.Start();
}
