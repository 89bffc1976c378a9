// The environment in which the viewer starts. Header-only (the standard
// library and POSIX alone), so that the small launcher program
// (program/QapLauncher.cpp) and the viewer itself share it.
//
// The file that users start ("qap", also the link in the system's program
// folder) is a launcher that needs no library but the C and C++ standard
// libraries: it sets the environment below and starts the viewer's own
// program file, which loads the toolkit's hundred libraries. Setting
// malloc's tunable (below) takes a new process: the launcher's start costs
// next to nothing, where the program restarting itself would cost more
// than the tunable gains.
//
// Huge pages for the memory of large meshes: a mesh of a million facets
// takes hundreds of megabytes of fresh memory in the program and in the
// OpenGL driver (its copies of the vertex buffers and the first draw).
// Where the kernel gives transparent huge pages only to memory that asks
// for them ("madvise", a common default), each 4 KiB page of it costs a
// page fault; glibc's malloc asks for huge pages when its tunable
// "glibc.malloc.hugetlb" is 1, and tunables are read when a process
// starts. The launcher therefore starts the viewer with the tunable added,
// and the viewer gives the environment back its old value, so that
// programs it starts see the user's own. The program file started
// directly runs without the tunable.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace qap {

// The viewer's program file lies in this sub-folder of the launcher's
// folder, under the launcher's name (the process and its settings file
// keep the program's name).
inline constexpr const char* kProgramSubfolder = "program";
// The launcher names its own folder (where the language packs and the rest
// of the installation are) in this environment entry; the viewer takes it
// as its program folder and removes the entry.
inline constexpr const char* kLauncherFolderVariable = "QAP_LAUNCHER_FOLDER";

// The program folder (language packs, the rest of the installation): the
// launcher's folder when a launcher named one; else the folder of the
// program file (its full path), or the folder above it when the file lies
// in the program sub-folder (the program file started directly).
inline std::string ProgramFolder(const std::string& launcherFolder, const std::string& programFile)
{
    if (!launcherFolder.empty())
        return launcherFolder;
    const size_t slash = programFile.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    const std::string folder = programFile.substr(0, slash);
    const size_t above = folder.find_last_of('/');
    if (above != std::string::npos && folder.compare(above + 1, std::string::npos, kProgramSubfolder) == 0)
        return folder.substr(0, above);
    return folder;
}

// The environment entry that carries the old tunables into the program.
inline constexpr const char* kUserTunablesVariable = "QAP_USER_GLIBC_TUNABLES";
// Marks "no tunables were set" in that entry.
inline constexpr const char* kNoTunables = "-";

// Whether the kernel's setting (the text of
// /sys/kernel/mm/transparent_hugepage/enabled, the chosen mode in brackets)
// gives huge pages only on request.
inline bool HugePagesOnlyOnRequest(const std::string& kernelSetting)
{
    return kernelSetting.find("[madvise]") != std::string::npos;
}

// The tunables with malloc's huge pages added to those the user set (null or
// empty: none); empty when the user's already choose for malloc's huge
// pages (their choice holds).
inline std::string TunablesWithHugePages(const char* userTunables)
{
    constexpr const char* kName = "glibc.malloc.hugetlb";
    const std::string user = userTunables ? userTunables : "";
    if (user.find(kName) != std::string::npos)
        return std::string();
    return (user.empty() ? std::string() : user + ":") + kName + "=1";
}

// Adds malloc's huge pages to the environment's tunables for the process
// about to be started (exec), keeping the user's own in
// kUserTunablesVariable; false (and the environment unchanged) where the
// kernel gives huge pages without asking, the user chose himself, or the
// environment cannot be set.
inline bool AddHugePageTunables()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string text((std::istreambuf_iterator<char>(setting)), std::istreambuf_iterator<char>());
    if (!HugePagesOnlyOnRequest(text))
        return false;
    const char* user = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = TunablesWithHugePages(user);
    if (tunables.empty())
        return false;
    const std::string before = user ? user : kNoTunables;
    if (setenv(kUserTunablesVariable, before.c_str(), 1) == 0 && setenv("GLIBC_TUNABLES", tunables.c_str(), 1) == 0)
        return true;
    if (user)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv(kUserTunablesVariable);
    return false;
}

// Undoes AddHugePageTunables (after an exec that failed, or in the started
// process once its tunables are read): the user's own tunables again.
// False when the environment carries no tunables kept by it.
inline bool RestoreUserTunables()
{
    const char* kept = std::getenv(kUserTunablesVariable);
    if (!kept)
        return false;
    const std::string user = kept;
    if (user == kNoTunables)
        unsetenv("GLIBC_TUNABLES");
    else
        setenv("GLIBC_TUNABLES", user.c_str(), 1);
    unsetenv(kUserTunablesVariable);
    return true;
}

} // namespace qap
