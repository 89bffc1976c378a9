// The STL import starts no thread for a file below STL_LEAST_THREADED_FACETS
// facets: a watcher thread counts the threads of the process
// (/proc/self/task) while the import runs, and keeps the most it saw.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "exchange/stl/CSTLFile.h"
#include "exchange/tests/ScratchFolder.h"
#include "geometry/containers/CGroup.h"

namespace {

// The threads of the process now (0 when they cannot be listed).
int ProcessThreadCount()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int n = 0;
    while (const dirent* e = readdir(tasks))
        n += e->d_name[0] != '.';
    closedir(tasks);
    return n;
}

// Counts the process's threads over and over on a thread of its own until
// it goes; Most() is the largest count seen, the watcher included.
class ThreadWatcher {
public:
    ThreadWatcher()
        : m_thread([this] {
              while (!m_stop.load(std::memory_order_relaxed)) {
                  const int n = ProcessThreadCount();
                  if (n > m_most.load(std::memory_order_relaxed))
                      m_most.store(n, std::memory_order_relaxed);
              }
          })
    {
        while (m_most.load() == 0) // the watcher has looked once
            std::this_thread::yield();
    }
    ~ThreadWatcher()
    {
        m_stop = true;
        m_thread.join();
    }
    ThreadWatcher(const ThreadWatcher&) = delete;
    ThreadWatcher& operator=(const ThreadWatcher&) = delete;
    int Most() const { return m_most.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_most{0};
    std::thread m_thread;
};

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
        int before = 0;
        int most = 0;
        {
            const ThreadWatcher watcher;
            before = watcher.Most(); // this thread, the watcher and any the runtime keeps
            CSTLFile file(path.c_str(), 0);
            const std::unique_ptr<CGroupList> group = file.Import();
            ASSERT_NE(group, nullptr);
            most = watcher.Most();
        }
        ASSERT_GT(before, 1) << "the threads of the process cannot be listed";
        EXPECT_EQ(most > before, c.threads) << most - before << " threads beside the reader's";
    }
}

} // namespace
