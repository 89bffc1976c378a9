// Entry point of the viewer.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/HeapSettings.h"
#include "viewer/app/CQapApp.h"
#include "viewer/app/QapStartup.h"

wxIMPLEMENT_APP_NO_MAIN(qap::CQapApp);

namespace {

// Starts the program again with malloc's huge pages on, where the kernel
// gives them only on request (see QapStartup.h); returns when it does not
// (or cannot) restart. After the restart the environment gets its old
// tunables back.
void RestartWithHugePages(char** argv)
{
    if (const char* before = std::getenv(qap::kRestartTunablesVariable)) {
        const std::string user = before;
        if (user == qap::kNoTunables)
            unsetenv("GLIBC_TUNABLES");
        else
            setenv("GLIBC_TUNABLES", user.c_str(), 1);
        unsetenv(qap::kRestartTunablesVariable);
        return;
    }
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string text((std::istreambuf_iterator<char>(setting)), std::istreambuf_iterator<char>());
    if (!qap::HugePagesOnlyOnRequest(text))
        return;
    const char* user = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = qap::TunablesWithHugePages(user);
    if (tunables.empty())
        return;
    const std::string before = user ? user : qap::kNoTunables;
    if (setenv(qap::kRestartTunablesVariable, before.c_str(), 1) != 0 ||
        setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0)
        return;
    // The program's own file under its own name (the process is named
    // after the file it starts from).
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        execv(self.c_str(), argv);
    // Not restarted: go on as before.
    if (user)
        setenv("GLIBC_TUNABLES", user, 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv(qap::kRestartTunablesVariable);
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePages(argv);
    KeepLargeBlocksOnHeap();
    // As the design program: on a Wayland desktop the program runs through
    // its X11 compatibility server unless the user chose a back end himself
    // (the OpenGL canvas and the keyboard state are asked of X11).
    if (std::getenv("WAYLAND_DISPLAY") && std::getenv("DISPLAY"))
        setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
