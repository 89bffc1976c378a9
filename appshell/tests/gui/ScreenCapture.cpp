// Pictures of the screen for the window tests, read from the X server with
// its own connection: what the server shows at that moment, windows of
// other toolkits' popups (menus) included. (Reading through the toolkit's
// screen device context gave a stale picture after the first one.)
#include "ScreenCapture.h"

#include <gtest/gtest.h>

#include <wx/window.h>

#include <cstdlib>
#include <filesystem>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace guitest {

wxImage SnapshotRect(const wxRect& rect, const char* name)
{
    wxImage image;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        ADD_FAILURE() << "no X display for the picture " << name;
        return image;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    const wxRect shown = rect.Intersect(wxRect(0, 0, attributes.width, attributes.height));
    if (XImage* pixels = shown.IsEmpty() ? nullptr
                                         : XGetImage(display, root, shown.x, shown.y, unsigned(shown.width),
                                                     unsigned(shown.height), AllPlanes, ZPixmap)) {
        image.Create(rect.width, rect.height);
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const unsigned long p = XGetPixel(pixels, x, y);
                image.SetRGB(shown.x - rect.x + x, shown.y - rect.y + y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            }
        }
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    EXPECT_TRUE(image.IsOk()) << name;
    if (!image.IsOk())
        return image;
    // A run on another screen size keeps its pictures apart.
    const char* folder = std::getenv("BRONTAL_SCREENSHOTS");
    const std::filesystem::path dir = std::filesystem::path(PROGRAM_DIR) / (folder && *folder ? folder : "screenshots");
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(image.SaveFile((dir / name).string(), wxBITMAP_TYPE_PNG)) << name;
    return image;
}

wxImage Snapshot(wxWindow& window, const char* name)
{
    return SnapshotRect(window.GetScreenRect(), name);
}

} // namespace guitest
