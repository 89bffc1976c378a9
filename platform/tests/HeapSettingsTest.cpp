#include "platform/HeapSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Fills a block of the given size and answers the page faults that took.
long FaultsToFill(size_t bytes)
{
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block)
        return -1;
    const long before = MinorFaults();
    std::memset(block, 1, bytes);
    // The filling is kept: the compiler may not drop it with the block.
    asm volatile("" : : "r"(block) : "memory");
    const long faults = MinorFaults() - before;
    std::free(block);
    return faults;
}

} // namespace

// A block of some megabytes that follows a freed one takes the pages the
// freed one had, and fresh pages only for what it needs more. (By default
// the C library maps a block above the largest it has freed so far
// afresh, so that each of a run of growing arrays costs its whole size in
// fresh pages.)
// The C library's heap settings: AddressSanitizer brings an allocator of its
// own, so the test is built only without it.
#if !defined(__SANITIZE_ADDRESS__)
TEST(HeapSettingsTest, LargerBlockAfterAFreedOneTakesItsPages)
{
    ASSERT_TRUE(KeepLargeBlocksOnHeap());
    constexpr size_t kMiB = size_t(1) << 20;
    constexpr size_t kPageBytes = 4096;
    size_t previous = 0;
    for (size_t bytes : {16 * kMiB, 24 * kMiB, 28 * kMiB}) {
        SCOPED_TRACE(bytes / kMiB);
        const long faults = FaultsToFill(bytes);
        ASSERT_GE(faults, 0);
        // Fresh pages for the growth, and some to spare.
        if (previous > 0) {
            EXPECT_LT(size_t(faults), (bytes - previous) / kPageBytes + bytes / kPageBytes / 8);
        }
        previous = bytes;
    }
}
#endif
