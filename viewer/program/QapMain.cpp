// Entry point of the viewer's program file (started by the launcher,
// QapLauncher.cpp, or directly: then without malloc's huge pages).
#include <cstdlib>
#include <string>

#include "viewer/app/CQapApp.h"
#include "viewer/app/LaunchEnvironment.h"

wxIMPLEMENT_APP_NO_MAIN(qap::CQapApp);

namespace {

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
    // The launcher's start set malloc's tunables for this process: the
    // programs that the viewer starts see the user's own again.
    qap::RestoreUserTunables();
    qap::CQapApp::SetLauncherFolder(TakeLauncherFolder());
    // As the design program: on a Wayland desktop the program runs through
    // its X11 compatibility server unless the user chose a back end himself
    // (the OpenGL canvas and the keyboard state are asked of X11).
    if (std::getenv("WAYLAND_DISPLAY") && std::getenv("DISPLAY"))
        setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
