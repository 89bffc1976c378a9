// The scratch blocks of the cleaning passes: huge-page blocks given back to
// the system when freed, pages given ahead of the filling, spare room
// released.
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

// A scratch array of huge pages starts zeroed on a huge-page boundary and
// gives its block back to the system when freed; a moved array keeps it.
TEST(HugeBlocksTest, ScratchVectorsOfHugePagesAreUnmappedWhenFreed)
{
    constexpr size_t kCount = HUGE_BLOCK_SIZE / sizeof(int) * 2;
    const int* alone = nullptr;
    {
        ScratchVector<int> c(kCount);
        alone = c.data();
        EXPECT_EQ(uintptr_t(alone) % HUGE_BLOCK_SIZE, 0u);
        EXPECT_EQ(c.front(), 0);
        EXPECT_EQ(c.back(), 0);
        ScratchVector<int> moved = std::move(c);
        EXPECT_EQ(moved.data(), alone);
        EXPECT_TRUE(Mapped(alone));
    }
    EXPECT_FALSE(Mapped(alone));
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
