// Work over [0, n) cut into contiguous slices that run on the calling
// thread and on helper threads: the one runner behind the passes over large
// meshes and arrays. Each caller chooses how many slices and threads suit
// its work; every slice must write only its own outputs, so that the result
// does not depend on which thread ran which slice.
//
// The helper threads are started once and kept waiting for work between
// calls: a pass over a mesh of 10^5 triangles takes about a millisecond,
// and starting and ending seven threads for it cost a third of that.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/DeviceSwitches.h"

// The processor's hardware threads, at least 1 (read once); 1 with the
// helper threads switched off (DeviceSwitches.h), so that every slice runs
// on the calling thread.
inline size_t HardwareThreads()
{
    static const size_t cores =
        DeviceOn(EDevice::Threads) ? std::max<size_t>(1, std::thread::hardware_concurrency()) : 1;
    return cores;
}

// The first item of slice s of n items cut into the given number of slices
// (the first n % slices slices hold one item more).
inline size_t SliceStart(size_t n, size_t slices, size_t s)
{
    return n / slices * s + std::min(s, n % slices);
}

namespace thread_slices_detail {

// Work offered to the helpers: each helper that takes it calls
// work(context) once. The counts are the pool's, under its mutex.
struct Job {
    void (*work)(void*) = nullptr;
    void* context = nullptr;
    size_t offered = 0; // helpers asked for that have not taken it yet
    size_t running = 0; // helpers that took it and have not returned
};

// The helper threads, shared by all callers. A thread is started when a
// caller asks for more helpers than are waiting (up to kMostThreads in
// all), and then waits for the next work. The pool is never destroyed: its
// threads wait until the process ends.
class HelperPool {
public:
    // Nested callers (a slice that runs slices) ask for helpers too.
    static constexpr size_t kMostThreads = 64;

    static HelperPool& Get()
    {
        static HelperPool* const pool = new HelperPool;
        return *pool;
    }

    // Offers the job to up to `helpers` threads; false when nothing could
    // be offered (the caller then runs all the work itself).
    bool Offer(Job& job, size_t helpers) noexcept
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        try {
            m_offers.push_back(&job);
        } catch (const std::exception&) {
            return false;
        }
        job.offered = helpers;
        while (m_idle < helpers && m_threads < kMostThreads) {
            try {
                std::thread([this] { Serve(); }).detach();
            } catch (const std::exception&) {
                break; // fewer helpers: the caller runs the rest
            }
            ++m_threads;
            ++m_idle;
        }
        if (helpers == 1)
            m_offered.notify_one();
        else
            m_offered.notify_all();
        return true;
    }

    // Withdraws the offers that no helper took and waits for the helpers
    // that run the job; after it no helper touches the job.
    void Finish(Job& job) noexcept
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (job.offered > 0) {
            job.offered = 0;
            m_offers.erase(std::find(m_offers.begin(), m_offers.end(), &job));
        }
        m_returned.wait(lock, [&job] { return job.running == 0; });
    }

private:
    HelperPool() = default;

    void Serve() noexcept
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_offered.wait(lock, [this] { return !m_offers.empty(); });
            Job* job = m_offers.front();
            if (--job->offered == 0)
                m_offers.pop_front();
            ++job->running;
            --m_idle;
            lock.unlock();
            job->work(job->context);
            lock.lock();
            ++m_idle;
            if (--job->running == 0)
                m_returned.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_offered;  // helpers wait for work
    std::condition_variable m_returned; // callers wait for their helpers
    std::deque<Job*> m_offers;          // jobs with offers not taken, oldest first
    size_t m_threads = 0;               // helpers started
    size_t m_idle = 0;                  // helpers waiting for work
};

} // namespace thread_slices_detail

// Calls f(slice, begin, end) once for each of the slices of [0, n), on the
// calling thread and on up to threads - 1 helpers. Slice 0 always runs on
// the calling thread (a caller may keep work there that must stay on it,
// such as drawing); after it, each thread takes the next slice not yet
// taken, so a thread that the system holds back leaves its slices to the
// others. The first exception of any slice is rethrown after all have
// ended. When no helper can be had, the calling thread runs every slice.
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
    const size_t helpers = std::min(slices, std::max<size_t>(threads, 1)) - 1;
    thread_slices_detail::Job job;
    job.work = [](void* context) { (*static_cast<decltype(work)*>(context))(); };
    job.context = &work;
    const bool offered = helpers > 0 && thread_slices_detail::HelperPool::Get().Offer(job, helpers);
    run(0);
    work();
    if (offered)
        thread_slices_detail::HelperPool::Get().Finish(job);
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}
