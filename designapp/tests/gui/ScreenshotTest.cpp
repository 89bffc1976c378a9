// A picture of the main window as a user sees it, written to
// <build>/designapp/screenshots/main-window.png.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CMainFrame.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CommandIds.h"

#include "geometry/core/CProgressReporter.h"
#include "appshell/tests/gui/WindowWait.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <filesystem>

using namespace brontal;
using namespace guitest;

// Gives the frame a fixed size, opens a new document and starts a progress run, then takes the
// snapshot and counts the pure blue pixels along one row of status field 0. The run lives in the
// global g_Progress, so it has to stay started until the picture is taken; it is stopped before
// the pixel check, whose outcome then cannot leave it running.
TEST(Screenshot, MainWindow)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    CMainFrame& frame = Frame();
    windowwait::ExpectResized(frame, [&frame] { frame.SetWindowSize(1440, 900); });
    wxCommandEvent newDoc(wxEVT_MENU, WxId(57600));
    frame.ProcessWindowEvent(newDoc);
    // A computation half done, so that the progress display shows.
    g_Progress.Command(PROGRESS_RESET);
    g_Progress.Command(PROGRESS_SET_STATUS_TEXT, reinterpret_cast<INT_PTR>("Calculating passes"));
    g_Progress.Command(PROGRESS_SET_RANGE, 100);
    g_Progress.Command(PROGRESS_START);
    g_Progress.Command(PROGRESS_SET_POSITION, 45);
    windowwait::ExpectPainted(frame);

    const wxRect rect = frame.GetScreenRect();
    const wxImage image = Snapshot(frame, "main-window.png");
    g_Progress.Command(PROGRESS_STOP);

    // The progress bar's blue shows in the status bar.
    CStatusBarEx* status = frame.GetStatusBarEx();
    wxRect pane;
    ASSERT_TRUE(status->GetFieldRect(0, pane));
    // Turns screen coordinates into picture coordinates: with the frame at (100, 50) and the
    // status bar at (100, 920), the bar starts at (0, 870) in the picture.
    const wxPoint origin = status->GetScreenPosition() - rect.GetPosition();
    int blue = 0;
    for (int x = pane.x; x < pane.GetRight(); ++x) {
        const int y = origin.y + pane.y + pane.height / 2;
        const int px = origin.x + x;
        // Pixels outside the picture are skipped before their colours are read.
        if (px >= 0 && px < image.GetWidth() && y >= 0 && y < image.GetHeight()
            && image.GetRed(px, y) == 0 && image.GetGreen(px, y) == 0 && image.GetBlue(px, y) == 255)
            ++blue;
    }
    EXPECT_GT(blue, 10);
}
