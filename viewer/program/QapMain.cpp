// Entry point of the viewer's program file (started by the launcher,
// QapLauncher.cpp, or directly).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/HeapSettings.h"
#include "viewer/app/CQapApp.h"
#include "viewer/app/LaunchEnvironment.h"

wxIMPLEMENT_APP_NO_MAIN(qap::CQapApp);

namespace {

// Starts the program again with malloc's huge pages on, where the kernel
// gives them only on request (see LaunchEnvironment.h) and the launcher did
// not already; returns when it does not (or cannot) restart. After the
// restart (or the launcher's start) the environment gets its old tunables
// back.
void RestartWithHugePages(char** argv)
{
    if (qap::RestoreUserTunables() || !qap::AddHugePageTunables())
        return;
    // The program's own file under its own name (the process is named
    // after the file it starts from).
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        execv(self.c_str(), argv);
    // Not restarted: go on as before.
    qap::RestoreUserTunables();
}

// The launcher's folder, taken out of the environment (programs that the
// viewer starts do not inherit it).
std::string TakeLauncherFolder()
{
    const char* folder = std::getenv(qap::kLauncherFolderVariable);
    std::string result = folder ? folder : "";
    unsetenv(qap::kLauncherFolderVariable);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    RestartWithHugePages(argv);
    qap::CQapApp::SetLauncherFolder(TakeLauncherFolder());
    KeepLargeBlocksOnHeap();
    // As the design program: on a Wayland desktop the program runs through
    // its X11 compatibility server unless the user chose a back end himself
    // (the OpenGL canvas and the keyboard state are asked of X11).
    if (std::getenv("WAYLAND_DISPLAY") && std::getenv("DISPLAY"))
        setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
