// Small measuring and file-making helpers that the benchmark programs share.
#pragma once

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace benchsupport {

// A value of /proc/self/status in kB (e.g. "VmHWM:"), 0 when missing.
inline long ReadStatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    }
    return 0;
}

// Resets the peak resident size to the current one.
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The CPU time of the calling thread.
inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// One 80-column IGES record: the data in columns 1-72, the section letter
// and the sequence number after it.
inline std::string IgesRecord(const std::string& data, char letter, int sequence)
{
    std::string r = data;
    r.resize(72, ' ');
    char tail[16];
    std::snprintf(tail, sizeof tail, "%c%7d", letter, sequence);
    return r + tail + "\r\n";
}

} // namespace benchsupport
