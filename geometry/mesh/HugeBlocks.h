// Large memory blocks mapped on huge-page boundaries and marked for huge
// pages. Filling millions of mesh records in fresh memory otherwise costs a
// page fault every few kilobytes, which dominates the cleaning of a large
// mesh; with huge pages a block of 2 MB takes one.
#pragma once

#include <algorithm>
#include <cassert>
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <thread>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/Types.h"

// The huge-page size and the granularity of the blocks.
inline constexpr size_t HUGE_BLOCK_SIZE = size_t(2) << 20;

// The size a block of the given bytes occupies: whole huge pages.
inline size_t HugeBlockSize(size_t bytes)
{
    return (bytes + HUGE_BLOCK_SIZE - 1) / HUGE_BLOCK_SIZE * HUGE_BLOCK_SIZE;
}

// A zero-filled block of at least the given bytes starting on a huge-page
// boundary; throws std::bad_alloc when the system has no room.
inline void* MapHugeBlock(size_t bytes)
{
    const size_t size = HugeBlockSize(bytes);
    // Map one page more, then give back the parts before the first boundary
    // and after the end.
    void* raw = mmap(nullptr, size + HUGE_BLOCK_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = uintptr_t(raw);
    const uintptr_t aligned = (start + HUGE_BLOCK_SIZE - 1) / HUGE_BLOCK_SIZE * HUGE_BLOCK_SIZE;
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t tail = start + size + HUGE_BLOCK_SIZE - (aligned + size);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

// Returns a block of MapHugeBlock with the bytes it was asked for.
inline void UnmapHugeBlock(void* block, size_t bytes)
{
    munmap(block, HugeBlockSize(bytes));
}

// Marks the whole huge pages inside an existing block (one not touched yet,
// such as the room just reserved in an array) for huge pages, so that
// filling it takes one page fault per 2 MB. Blocks smaller than a huge page
// are left as they are.
inline void AdviseHugePages(void* block, size_t bytes)
{
    const uintptr_t start = uintptr_t(block);
    const uintptr_t first = (start + HUGE_BLOCK_SIZE - 1) / HUGE_BLOCK_SIZE * HUGE_BLOCK_SIZE;
    const uintptr_t last = (start + bytes) / HUGE_BLOCK_SIZE * HUGE_BLOCK_SIZE;
    if (block && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Gives the whole pages of an array's block that lie beyond its elements
// back to the system, without moving the elements: the room stays the
// array's, and filling it later takes zeroed pages again. Shrinking the
// block instead would copy the elements into fresh memory, which costs the
// system zeroing every page of the copy and, for a moment, both blocks.
class CTripelArray;
// The triangle array's forms: its slots (none in the dense form).
void ReleaseSpareRoom(CTripelArray& a);
void SizeOnHugePages(CTripelArray& a, INT_PTR n);

template <class ARRAY>
void ReleaseSpareRoom(ARRAY& a)
{
    if (a.GetCapacity() <= a.GetSize() || !a.GetData())
        return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(a.GetData() + a.GetSize()) + page - 1) / page * page;
    const uintptr_t last = uintptr_t(a.GetData() + a.GetCapacity()) / page * page;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

// Has the system give pages to ranges of fresh memory on a thread of its
// own while the caller fills them: zeroing new pages is a large part of
// filling millions of mesh records, and so it runs beside the filling.
// Giving a page changes nothing of what it holds (a page that the caller
// has written already stays as it is), so that the two may meet on a page
// in any order. Each range is given from its end backwards, towards the
// caller who fills it from its start. The memory of the ranges must stay
// mapped until Wait, which the destructor calls.
class PageFiller {
public:
    PageFiller() = default;
    ~PageFiller() { Wait(); }
    PageFiller(const PageFiller&) = delete;
    PageFiller& operator=(const PageFiller&) = delete;

    // A range to give pages to (the whole pages inside it); before Start.
    // Continue adds a range that the caller fills after the last one (the
    // blocks of a pool), Add one that it fills beside the others.
    void Add(const void* start, size_t bytes) { Put(start, bytes, true); }
    void Continue(const void* start, size_t bytes) { Put(start, bytes, m_ranges.empty()); }

    // Starts the thread, once (later calls do nothing); without one (the
    // system refuses a thread) the caller's filling takes the pages as
    // before.
    void Start()
    {
        if (m_ranges.empty() || m_started)
            return;
        m_started = true;
        try {
            // The pieces of all ranges, each range from its end, in the order
            // of their share of the range left to give: the caller fills its
            // arrays side by side, at the same share of each.
            struct Piece {
                double share;
                uintptr_t begin, end;
            };
            std::vector<Piece> pieces;
            std::vector<size_t> streamBytes;
            for (const Range& range : m_ranges) {
                if (range.stream >= streamBytes.size())
                    streamBytes.push_back(0);
                streamBytes[range.stream] += range.last - range.first;
            }
            for (const Range& range : m_ranges) {
                // The bytes of the stream after this range's end.
                const size_t after = streamBytes[range.stream] - range.offset - (range.last - range.first);
                const double length = double(streamBytes[range.stream]);
                for (uintptr_t end = range.last; end > range.first;) {
                    const uintptr_t begin = end - std::min(end - range.first, uintptr_t(HUGE_BLOCK_SIZE));
                    pieces.push_back({double(after + (range.last - end)) / length, begin, end});
                    end = begin;
                }
            }
            std::stable_sort(pieces.begin(), pieces.end(),
                             [](const Piece& a, const Piece& b) { return a.share < b.share; });
            m_thread = std::thread([pieces = std::move(pieces), stop = &m_stop] {
                for (const Piece& piece : pieces) {
                    if (stop->load(std::memory_order_relaxed))
                        return;
                    // Stops at the first refusal (an old system, or no
                    // memory: the caller then meets the same).
                    if (madvise(reinterpret_cast<void*>(piece.begin), piece.end - piece.begin, kPopulateWrite) != 0)
                        return;
                }
            });
        } catch (const std::exception&) {
            // no thread or no room for the list: nothing is given ahead
        }
    }

    // Gives the pages of the range on the calling thread.
    static void GiveNow(const void* start, size_t bytes) noexcept
    {
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t first = (uintptr_t(start) + page - 1) / page * page;
        const uintptr_t last = (uintptr_t(start) + bytes) / page * page;
        if (last > first)
            madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite);
    }

    // Ends the thread after the piece it is giving (the caller will not
    // fill the rest: a reader that stopped early), and waits for it.
    void Stop()
    {
        m_stop.store(true);
        Wait();
    }

    // Waits for the thread to end.
    void Wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // madvise's advice to fault pages in as if written (Linux 5.14 on).
#ifdef MADV_POPULATE_WRITE
    static constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
    static constexpr int kPopulateWrite = 23;
#endif
    // A range of pages; the ranges of one stream are filled one after the
    // other, offset being the bytes of the stream before this range.
    struct Range {
        uintptr_t first, last;
        size_t stream, offset;
    };
    void Put(const void* start, size_t bytes, bool newStream)
    {
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t first = (uintptr_t(start) + page - 1) / page * page;
        const uintptr_t last = (uintptr_t(start) + bytes) / page * page;
        if (last <= first)
            return;
        if (newStream || m_ranges.empty()) {
            m_ranges.push_back({first, last, m_streams++, 0});
        } else {
            const Range& previous = m_ranges.back();
            m_ranges.push_back({first, last, previous.stream, previous.offset + (previous.last - previous.first)});
        }
    }
    std::vector<Range> m_ranges;
    size_t m_streams = 0;
    std::atomic<bool> m_stop{false};
    bool m_started = false;
    std::thread m_thread;
};

// Sizes an array of the framework once to n value-initialised elements on
// huge pages: the room is taken exactly and advised before anything touches
// it.
template <class ARRAY>
void SizeOnHugePages(ARRAY& a, INT_PTR n)
{
    if (n > a.GetCapacity()) {
        a.SetCapacity(n);
        AdviseHugePages(a.GetData(), size_t(n) * sizeof(*a.GetData()));
    }
    a.SetSize(n);
}

// Has the system give the pages of a fresh block on a few threads at once
// (the caller fills the block next): zeroing the pages of a large block on
// one thread takes longer than most passes that use it.
inline void GiveFreshPages(void* start, size_t bytes) noexcept
{
    constexpr size_t kLeastPerThread = 2 * HUGE_BLOCK_SIZE;
    constexpr size_t kMostThreads = 4;
    const size_t threads = std::min(kMostThreads, bytes / kLeastPerThread);
    if (threads < 2)
        return;
    const size_t share = (bytes / threads + HUGE_BLOCK_SIZE - 1) / HUGE_BLOCK_SIZE * HUGE_BLOCK_SIZE;
    std::unique_ptr<PageFiller> fillers[kMostThreads];
    try {
        for (size_t t = 1; t < threads && t * share < bytes; ++t) {
            fillers[t] = std::make_unique<PageFiller>();
            fillers[t]->Add(static_cast<char*>(start) + t * share, std::min(share, bytes - t * share));
            fillers[t]->Start();
        }
    } catch (const std::exception&) {
        // fewer helpers: the caller's filling takes the rest
    }
    PageFiller::GiveNow(start, std::min(share, bytes));
    // The fillers wait for their threads as they go.
}

// A fresh block of MapHugeBlock whose pages are given at once
// (GiveFreshPages); UnmapHugeBlock returns it.
inline void* MapScratchBlock(size_t bytes)
{
    void* start = MapHugeBlock(bytes);
    GiveFreshPages(start, HugeBlockSize(bytes));
    return start;
}

// Scratch arrays from this size up to a huge page are mapped on their own
// and unmapped when freed. From the heap, such a block would stay with the
// process once freed (the heap then keeps blocks of that size instead of
// giving them back), adding to the peak of every pass after the one that
// used it. Smaller arrays stay on the heap, which reuses them without
// fresh pages (a mesh of 10^5 facets takes many of them).
inline constexpr size_t SCRATCH_MAPPED_SIZE = size_t(1) << 18;

// An allocator for the large scratch arrays of the cleaning passes: blocks
// of at least one huge page are mapped on huge-page boundaries (their pages
// given at once) and unmapped when freed, blocks of at least
// SCRATCH_MAPPED_SIZE are mapped on their own, smaller ones come from
// operator new.
template <class T>
class ScratchAllocator {
public:
    using value_type = T;
    using is_always_equal = std::true_type;

    ScratchAllocator() noexcept = default;
    template <class U>
    ScratchAllocator(const ScratchAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
        if (bytes < SCRATCH_MAPPED_SIZE)
            return static_cast<T*>(::operator new(bytes));
        if (bytes < HUGE_BLOCK_SIZE) {
            void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        return static_cast<T*>(MapScratchBlock(bytes));
    }

    void deallocate(T* p, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < SCRATCH_MAPPED_SIZE)
            ::operator delete(p);
        else if (bytes < HUGE_BLOCK_SIZE)
            munmap(p, bytes);
        else
            UnmapHugeBlock(p, bytes);
    }

    template <class U>
    bool operator==(const ScratchAllocator<U>&) const noexcept
    {
        return true;
    }
};

// A large scratch array.
template <class T>
using ScratchVector = std::vector<T, ScratchAllocator<T>>;
