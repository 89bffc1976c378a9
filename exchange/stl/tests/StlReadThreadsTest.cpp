// The STL import starts no thread for a file below STL_LEAST_THREADED_FACETS
// facets: every thread that the test program starts is counted (the
// program's pthread_create passes each call on to the library's).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "exchange/stl/CSTLFile.h"
#include "exchange/tests/ScratchFolder.h"
#include "geometry/containers/CGroup.h"

namespace {

std::atomic<int> g_threadsStarted{0};

using ThreadStarter = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept
{
    static const auto next = reinterpret_cast<ThreadStarter>(dlsym(RTLD_NEXT, "pthread_create"));
    ++g_threadsStarted;
    return next(thread, attributes, start, argument);
}

namespace {

// A binary file of a strip of n facets (two a quad) along x.
void WriteStrip(const std::string& path, size_t n)
{
    std::string bytes(80, '\0');
    auto put32 = [&bytes](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bytes += char((v >> (8 * k)) & 0xFF);
    };
    auto putFloat = [&put32](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put32(bits);
    };
    put32(uint32_t(n));
    for (size_t i = 0; i < n; ++i) {
        const float x = float(i / 2);
        const float corners[2][9] = {{x, 0, 0, x + 1, 0, 0, x + 1, 1, 0}, {x, 0, 0, x + 1, 1, 0, x, 1, 0}};
        for (int k = 0; k < 3; ++k)
            putFloat(k == 2 ? 1.0f : 0.0f);
        for (float c : corners[i % 2])
            putFloat(c);
        bytes += std::string(2, '\0');
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(StlReadThreads, NoThreadBelowTheLeastThreadedSizeAndHelpersFromIt)
{
    ScratchFolder folder("stlthreads");
    const struct {
        size_t facets;
        bool threads;
    } cases[] = {
        {12, false},
        {STL_LEAST_THREADED_FACETS - 2, false},
        // The counting sees the threads that a large file starts.
        {4 * STL_LEAST_THREADED_FACETS, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facets);
        const std::string path = folder.Path("strip-" + std::to_string(c.facets) + ".stl");
        WriteStrip(path, c.facets);
        const int before = g_threadsStarted.load();
        CSTLFile file(path.c_str(), 0);
        const std::unique_ptr<CGroupList> group = file.Import();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(g_threadsStarted.load() > before, c.threads) << g_threadsStarted.load() - before << " threads";
    }
}

} // namespace
