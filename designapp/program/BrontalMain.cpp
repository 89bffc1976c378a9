// Entry point of the design program.
#include <cstdlib>

#include "designapp/CBrontalApp.h"

wxIMPLEMENT_APP_NO_MAIN(brontal::CBrontalApp);

int main(int argc, char** argv)
{
    // A long computation sees Escape by asking the keyboard state, which only
    // the X11 back end answers; on a Wayland desktop the program runs through
    // its X11 compatibility server unless the user chose a back end himself.
    if (std::getenv("WAYLAND_DISPLAY") && std::getenv("DISPLAY"))
        setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
