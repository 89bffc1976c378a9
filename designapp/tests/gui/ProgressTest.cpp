// The progress reporter's messages shown in the status bar during a long
// computation on the user-interface thread, and Escape cancelling it.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CMainFrame.h"
#include "appshell/CProgressPaneRenderer.h"
#include "appshell/CommandIds.h"
#include "appshell/WxHostHooks.h"

#include "geometry/core/CProgressReporter.h"
#include "platform/HostHooks.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <wx/utils.h>

using namespace brontal;
using namespace guitest;

namespace {

wxString PercentPane()
{
    CStatusBarEx* status = Frame().GetStatusBarEx();
    return status->GetStatusText(status->CommandToIndex(17005));
}

} // namespace

TEST(Progress, HostHookMessagesDriveTheStatusBar)
{
    REQUIRE_RUNNING_PROGRAM();
    CStatusBarEx* status = Frame().GetStatusBarEx();
    CWnd* main = AfxGetMainWnd();
    ASSERT_EQ(main, static_cast<CWnd*>(&Frame()));

    SendMessage(main, WM_PROGRESS, 4, reinterpret_cast<LPARAM>("Reading"));
    EXPECT_EQ(status->GetProgressText(), "Reading");
    SendMessage(main, WM_PROGRESS, 8, 30); // remembered, but no pane changes while off
    EXPECT_EQ(status->GetPercent(), 30);
    EXPECT_EQ(PercentPane(), "");

    g_Progress.Command(PROGRESS_RESET);
    g_Progress.Command(PROGRESS_SET_STATUS_TEXT, reinterpret_cast<INT_PTR>("Cutting"));
    SendMessage(main, WM_PROGRESS, 1, reinterpret_cast<LPARAM>(&g_Progress));
    EXPECT_TRUE(status->IsProgressMode());
    EXPECT_EQ(status->GetProgressText(), "Cutting");
    EXPECT_EQ(status->GetRightText(), g_Progress.GetTitle());
    EXPECT_EQ(status->GetPercent(), 0);
    EXPECT_FALSE(status->SetProgressMode(true)); // already on: percent kept
    SendMessage(main, WM_PROGRESS, 8, 7);
    EXPECT_EQ(PercentPane(), "7  %");
    status->SetStatusText("x", 1);
    SendMessage(main, WM_PROGRESS, 8, 7); // same percent: the pane is not written
    EXPECT_EQ(PercentPane(), "x");
    SendMessage(main, WM_PROGRESS, 6, reinterpret_cast<LPARAM>(&g_Progress)); // ignored
    EXPECT_TRUE(status->IsProgressMode());
    SendMessage(main, WM_PROGRESS, 2, reinterpret_cast<LPARAM>(&g_Progress));
    EXPECT_FALSE(status->IsProgressMode());
    EXPECT_EQ(status->GetPercent(), 0);
}

TEST(Progress, LongComputationShowsPercentAndEscapeCancels)
{
    REQUIRE_RUNNING_PROGRAM();
    CStatusBarEx* status = Frame().GetStatusBarEx();
    bool escapeDown = false;
    CWxHostHooks::Instance().SetKeyStateSource([&](int key) { return key == ::VK_ESCAPE && escapeDown; });
    Boxes().Clear();
    Boxes().QueueAnswer(IDYES);

    // A user command that arrives during the computation waits for its end.
    wxCommandEvent* pending = new wxCommandEvent(wxEVT_MENU, 15047);
    Frame().GetEventHandler()->QueueEvent(pending);

    g_Progress.Command(PROGRESS_RESET);
    g_Progress.Command(PROGRESS_SET_STATUS_TEXT, reinterpret_cast<INT_PTR>("Calculating passes"));
    g_Progress.Command(PROGRESS_SET_CANCEL_TEXT, reinterpret_cast<INT_PTR>("Cancel the calculation?"));
    g_Progress.Command(PROGRESS_SET_RANGE, 200);
    g_Progress.Command(PROGRESS_SET_POSITION, 0);
    g_Progress.Command(PROGRESS_SET_STEP, 1);
    g_Progress.Command(PROGRESS_START);
    ASSERT_TRUE(status->IsProgressMode());
    EXPECT_EQ(status->GetProgressText(), "Calculating passes");
    EXPECT_EQ(status->GetRightText(), AfxLoadString(12154));

    int units = 0;
    wxString paneAt50;
    for (; units < 200; ++units) {
        if (units == 120)
            escapeDown = true;
        if (g_Progress.Command(PROGRESS_QUERY_CANCEL))
            break;
        g_Progress.Command(PROGRESS_STEP);
        if (units == 99)
            paneAt50 = PercentPane();
    }
    CWxHostHooks::Instance().SetKeyStateSource(nullptr);

    EXPECT_EQ(units, 120);
    EXPECT_EQ(paneAt50, "50 %");
    EXPECT_EQ(status->GetPercent(), 0);        // stopped: progress mode off again
    EXPECT_FALSE(status->IsProgressMode());
    ASSERT_EQ(Boxes().GetCalls().size(), 1u); // the cancel question only
    EXPECT_EQ(Boxes().GetCalls()[0].text, "Cancel the calculation?");
    EXPECT_EQ(Boxes().GetCalls()[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);

    // Now the waiting command runs.
    Pump();
    ASSERT_EQ(Boxes().GetCalls().size(), 2u);
    EXPECT_EQ(Boxes().GetCalls()[1].text, AfxLoadString(12991));
}

TEST(Progress, QuickPercentagesKeepTheTextsAndPaintOnceAnInterval)
{
    REQUIRE_RUNNING_PROGRAM();
    CStatusBarEx* status = Frame().GetStatusBarEx();
    CWnd* main = AfxGetMainWnd();
    g_Progress.Command(PROGRESS_RESET);
    SendMessage(main, WM_PROGRESS, 1, reinterpret_cast<LPARAM>(&g_Progress));
    ASSERT_TRUE(status->IsProgressMode());

    // A reader reporting every percent within a few milliseconds: each
    // text is current at once, but the display is painted on the spot at
    // most once an interval (each paint goes through the whole window).
    const int before = status->GetImmediatePaints();
    for (int percent = 1; percent <= 99; ++percent) {
        SendMessage(main, WM_PROGRESS, 8, percent);
        ASSERT_EQ(status->GetPercent(), percent);
        ASSERT_EQ(PercentPane(), wxString::FromUTF8(CProgressPaneRenderer::FormatPercent(percent).GetString()));
    }
    EXPECT_LE(status->GetImmediatePaints() - before, 2);

    // After a pause the next percentage is painted at once.
    wxMilliSleep(150);
    const int paused = status->GetImmediatePaints();
    SendMessage(main, WM_PROGRESS, 8, 100);
    EXPECT_EQ(status->GetImmediatePaints(), paused + 1);

    SendMessage(main, WM_PROGRESS, 2, reinterpret_cast<LPARAM>(&g_Progress));
    EXPECT_FALSE(status->IsProgressMode());
}
