// Small measuring and file-making helpers that the benchmark programs share.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <malloc.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace benchsupport {

// Where OCCT DRAW may be installed.
constexpr const char* kDrawPrograms[] = {"/usr/bin/DRAWEXE", "/usr/bin/occt-draw", "/usr/bin/occt-draw-7.6"};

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

// The first of the candidates that is an executable file, or "".
inline std::string FindProgram(std::initializer_list<const char*> candidates)
{
    for (const char* c : candidates)
        if (access(c, X_OK) == 0)
            return c;
    return {};
}

inline std::string FindDraw()
{
    return FindProgram({kDrawPrograms[0], kDrawPrograms[1], kDrawPrograms[2]});
}

// One run of a whole process: its wall-clock time from the start to the
// end, its peak resident size, and whether it exited with 0. Linux carries
// the resident size of the process that starts a program into the
// program's peak: the starting process keeps its own size small (see
// TrimOwnMemory) and reports it, as the floor of every peak it measures.
struct ProcessRun {
    double seconds = 0.0;
    long peakKb = 0;
    bool ok = false;
};

// Runs the program with fixed arguments (no shell), stdin from inPath (or
// /dev/null) and stdout and stderr into outPath, and measures it as a whole.
inline ProcessRun RunMeasured(const std::string& program, const std::vector<std::string>& args,
                              const std::string& inPath, const std::string& outPath)
{
    ProcessRun run;
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string in = inPath.empty() ? "/dev/null" : inPath;
    const auto start = std::chrono::steady_clock::now();
    // A plain fork, not posix_spawn: a child that shares the memory of this
    // process until it starts the program (vfork) would carry this
    // process's peak into the program's.
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        const int inFd = open(in.c_str(), O_RDONLY);
        const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (inFd < 0 || outFd < 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 || dup2(outFd, 2) < 0)
            _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss; // kB on Linux
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The median time and the median peak of `runs` runs of a whole process,
// or nothing when a run failed.
struct Measured {
    double seconds = 0.0;
    double peakMiB = 0.0;
};

inline std::optional<Measured> MedianOf(int runs, const std::function<ProcessRun()>& run)
{
    std::vector<double> seconds, peaks;
    for (int i = 0; i < runs; ++i) {
        const ProcessRun r = run();
        if (!r.ok)
            return std::nullopt;
        seconds.push_back(r.seconds);
        peaks.push_back(double(r.peakKb) / 1024.0);
    }
    if (seconds.empty())
        return std::nullopt;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    return Measured{median(seconds), median(peaks)};
}

// The median time and the median peak of runs already made, or nothing
// when there are none or one failed.
inline std::optional<Measured> MedianOfRuns(const std::vector<ProcessRun>& runs)
{
    size_t i = 0;
    return runs.empty() ? std::nullopt : MedianOf(int(runs.size()), [&] { return runs[i++]; });
}

// Gives the memory this process no longer uses back to the system, and
// answers its resident size in MiB afterwards.
inline double TrimOwnMemory()
{
    malloc_trim(0);
    return double(ReadStatusKb("VmRSS:")) / 1024.0;
}

// This program's own path, to start it again as a fresh process.
inline std::string SelfPath()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// The program of that name beside this one (a lean reader program that a
// bench times as our side), or this program itself when there is none.
inline std::string ProgramBeside(const char* name)
{
    const std::string self = SelfPath();
    const size_t slash = self.rfind('/');
    if (slash == std::string::npos)
        return self;
    const std::string beside = self.substr(0, slash + 1) + name;
    return access(beside.c_str(), X_OK) == 0 ? beside : self;
}

// Runs the program with fixed arguments (no shell), stdin from inPath (or
// /dev/null) and stdout and stderr into outPath; true when it exited with 0.
inline bool RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& inPath,
                       const std::string& outPath)
{
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.empty() ? "/dev/null" : inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The whole text of a file ("" when it cannot be read).
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace benchsupport
