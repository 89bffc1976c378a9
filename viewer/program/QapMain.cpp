// Entry point of the viewer program.
#include <cstdlib>

#include "platform/HeapSettings.h"
#include "viewer/app/CQapApp.h"

wxIMPLEMENT_APP_NO_MAIN(qap::CQapApp);

int main(int argc, char** argv)
{
    KeepLargeBlocksOnHeap();
    // As the design program: on a Wayland desktop the program runs through
    // its X11 compatibility server unless the user chose a back end himself
    // (the OpenGL canvas and the keyboard state are asked of X11).
    if (std::getenv("WAYLAND_DISPLAY") && std::getenv("DISPLAY"))
        setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
