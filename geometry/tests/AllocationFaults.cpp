// A test program's operator new and delete: plain malloc and free, with
// a count of the blocks held and one allocation that can be made to fail.
// The array and aligned forms are left to the library: they allocate
// through their own pairs.
#include "AllocationFaults.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_live{0};
// Allocations left before the one that fails; negative: none fails.
std::atomic<long> g_failIn{-1};
std::atomic<bool> g_failed{false};

void* Allocate(std::size_t size)
{
    if (g_failIn.load() >= 0 && g_failIn.fetch_sub(1) == 0) {
        g_failed = true;
        throw std::bad_alloc();
    }
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    ++g_live;
    return p;
}

void Free(void* p) noexcept
{
    if (!p)
        return;
    --g_live;
    std::free(p);
}

} // namespace

namespace alloc_faults {

long LiveBlocks() { return g_live.load(); }

void FailAllocation(long n)
{
    g_failed = false;
    g_failIn = n;
}

bool HasFailed() { return g_failed.load(); }

} // namespace alloc_faults

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
