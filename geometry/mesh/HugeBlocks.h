// Large memory blocks mapped on huge-page boundaries and marked for huge
// pages. Filling millions of mesh records in fresh memory otherwise costs a
// page fault every few kilobytes, which dominates the cleaning of a large
// mesh; with huge pages a block of 2 MB takes one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>
#include <sys/mman.h>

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

// An allocator for the large scratch arrays of the cleaning passes: blocks
// of at least one huge page come from MapHugeBlock, smaller ones from
// operator new.
template <class T>
struct ScratchAllocator {
    using value_type = T;

    ScratchAllocator() = default;
    template <class U>
    ScratchAllocator(const ScratchAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        if (n * sizeof(T) < HUGE_BLOCK_SIZE)
            return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(MapHugeBlock(n * sizeof(T)));
    }

    void deallocate(T* p, size_t n) noexcept
    {
        if (n * sizeof(T) < HUGE_BLOCK_SIZE)
            ::operator delete(p);
        else
            UnmapHugeBlock(p, n * sizeof(T));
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
