// Large memory blocks mapped on huge-page boundaries and marked for huge
// pages. Filling millions of mesh records in fresh memory otherwise costs a
// page fault every few kilobytes, which dominates the cleaning of a large
// mesh; with huge pages a block of 2 MB takes one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <sys/mman.h>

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
