#include "platform/ThreadSlices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Every item is covered by exactly one slice, the slices are contiguous and
// in order, and slice 0 runs on the calling thread (callers keep work there
// that must stay on it), for slice and thread counts above, at and below
// the item count.
TEST(ThreadSlices, EachSliceRunsOnceAndSliceZeroOnTheCallingThread)
{
    struct Case {
        size_t items, slices, threads;
    };
    for (const Case c : {Case{1000, 8, 4}, Case{1000, 3, 8}, Case{5, 8, 8}, Case{0, 1, 4}, Case{17, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.items) + " items, " + std::to_string(c.slices) + " slices, " +
                     std::to_string(c.threads) + " threads");
        std::vector<std::atomic<int>> covered(c.items);
        std::vector<std::atomic<int>> runs(c.slices);
        std::vector<size_t> begins(c.slices), ends(c.slices);
        std::thread::id sliceZeroThread;
        RunSlices(c.items, c.slices, c.threads, [&](size_t s, size_t begin, size_t end) {
            ++runs[s];
            begins[s] = begin;
            ends[s] = end;
            if (s == 0)
                sliceZeroThread = std::this_thread::get_id();
            for (size_t i = begin; i < end; ++i)
                ++covered[i];
        });
        EXPECT_EQ(sliceZeroThread, std::this_thread::get_id());
        for (size_t s = 0; s < c.slices; ++s) {
            EXPECT_EQ(runs[s].load(), 1) << "slice " << s;
            EXPECT_EQ(begins[s], s == 0 ? 0 : ends[s - 1]) << "slice " << s;
        }
        EXPECT_EQ(ends.back(), c.items);
        for (size_t i = 0; i < c.items; ++i)
            EXPECT_EQ(covered[i].load(), 1) << "item " << i;
    }
}

// An exception in one slice reaches the caller after every other slice has
// run.
TEST(ThreadSlices, AnExceptionIsRethrownAfterAllSlicesEnd)
{
    std::atomic<int> ran{0};
    EXPECT_THROW(RunSlices(800, 8, 4,
                           [&](size_t s, size_t, size_t) {
                               ++ran;
                               if (s == 5)
                                   throw std::runtime_error("slice 5");
                           }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 8);
}
