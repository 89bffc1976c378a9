#include "platform/ThreadSlices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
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

// The helpers stay for the next call: many runs are served by the few
// threads that the first ones started (a thread of its own per slice and
// call would take a new system thread id each time), and each still covers
// every item once.
TEST(ThreadSlices, HelpersAreKeptBetweenCalls)
{
    std::mutex mutex;
    std::set<pid_t> helpers;
    for (int k = 0; k < 200; ++k) {
        std::vector<std::atomic<int>> covered(4096);
        RunSlices(covered.size(), 8, 8, [&](size_t s, size_t begin, size_t end) {
            if (s > 0) {
                std::lock_guard<std::mutex> lock(mutex);
                helpers.insert(gettid());
            }
            for (size_t i = begin; i < end; ++i)
                ++covered[i];
        });
        for (const auto& c : covered)
            ASSERT_EQ(c.load(), 1);
    }
    EXPECT_LE(helpers.size(), thread_slices_detail::HelperPool::kMostThreads);
}

// Slices that run slices themselves (and wait for them) end, from many
// callers at once: a caller waits only for helpers that run its own work.
TEST(ThreadSlices, NestedAndConcurrentCallsEnd)
{
    std::atomic<size_t> items{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c) {
        callers.emplace_back([&items] {
            for (int k = 0; k < 20; ++k) {
                RunSlices(6, 6, 6, [&](size_t, size_t begin, size_t end) {
                    for (size_t i = begin; i < end; ++i)
                        RunSlices(100, 5, 5, [&](size_t, size_t b, size_t e) { items += e - b; });
                });
            }
        });
    }
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(items.load(), size_t(4 * 20 * 6 * 100));
}
