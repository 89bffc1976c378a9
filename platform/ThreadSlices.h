// Work over [0, n) cut into contiguous slices that run on the calling
// thread and on helper threads: the one runner behind the passes over large
// meshes and arrays. Each caller chooses how many slices and threads suit
// its work; every slice must write only its own outputs, so that the result
// does not depend on which thread ran which slice.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

// The processor's hardware threads, at least 1 (read once).
inline size_t HardwareThreads()
{
    static const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
    return cores;
}

// The first item of slice s of n items cut into the given number of slices
// (the first n % slices slices hold one item more).
inline size_t SliceStart(size_t n, size_t slices, size_t s)
{
    return n / slices * s + std::min(s, n % slices);
}

// Calls f(slice, begin, end) once for each of the slices of [0, n), on the
// calling thread and on up to threads - 1 more. Slice 0 always runs on the
// calling thread (a caller may keep work there that must stay on it, such
// as drawing); after it, each thread takes the next slice not yet taken, so
// a thread that the system holds back leaves its slices to the others. The first exception of any slice is rethrown after
// all have ended. When no thread can be started, the calling thread runs
// every slice.
template <class F>
void RunSlices(size_t n, size_t slices, size_t threads, F&& f)
{
    slices = std::max<size_t>(slices, 1);
    std::vector<std::exception_ptr> failures(slices);
    std::atomic<size_t> next{1};
    auto run = [&](size_t s) noexcept {
        try {
            f(s, SliceStart(n, slices, s), SliceStart(n, slices, s + 1));
        } catch (...) {
            failures[s] = std::current_exception();
        }
    };
    auto work = [&]() noexcept {
        for (size_t s = next++; s < slices; s = next++)
            run(s);
    };
    {
        std::vector<std::jthread> helpers;
        try {
            const size_t count = std::min(slices, std::max<size_t>(threads, 1)) - 1;
            helpers.reserve(count);
            for (size_t i = 0; i < count; ++i)
                helpers.emplace_back(work);
        } catch (const std::exception&) {
            // fewer threads: the rest runs here
        }
        run(0);
        work();
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}
