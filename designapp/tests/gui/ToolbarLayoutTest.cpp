// The tool bars fit the main window: at 800 x 600 with big buttons every bar
// shows (in more rows, or with its overflow button), and a change of button
// size lays them out again at once.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CMainFrame.h"
#include "appshell/CSplashWnd.h"
#include "appshell/tests/gui/WindowWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

using namespace brontal;
using namespace guitest;

namespace {

// Every bar is inside the window and shows all its buttons or its overflow
// button; answers the number of rows used.
int CheckBarsReachable(CMainFrame& frame)
{
    const wxRect client(frame.GetClientAreaOrigin(), frame.GetClientSize());
    std::set<int> rows;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        wxAuiToolBar* bar = frame.GetToolBar(i);
        const wxAuiPaneInfo& pane = frame.GetDockManager().GetPane(bar);
        EXPECT_TRUE(pane.IsShown());
        rows.insert(pane.dock_row);
        const wxRect rect = bar->GetRect();
        EXPECT_GE(rect.x, 0);
        EXPECT_LE(rect.GetRight(), client.width);
        const int last = int(bar->GetToolCount()) - 1;
        if (!bar->GetToolFitsByIndex(last)) {
            EXPECT_TRUE(bar->GetOverflowVisible());
            EXPECT_GE(rect.width, bar->GetToolBitmapSize().x + 16) << "no room for the overflow button";
        }
        EXPECT_TRUE(bar->GetToolFitsByIndex(0)) << "the bar shows no button";
    }
    return int(rows.size());
}

} // namespace

TEST(ToolbarLayout, BarsFitAt800WithBigButtonsAndRelayoutWhenSmall)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    CMainFrame& frame = Frame();
    const std::array<bool, 6> all{true, true, true, true, true, true};
    windowwait::ExpectResized(frame, [&] {
        frame.SetWindowSize(800, 600);
        frame.ApplyToolbarOptions(all, true, true);
    });
    Snapshot(frame, "toolbars-800x600-big.png");
    EXPECT_GE(CheckBarsReachable(frame), 2);

    frame.ApplyToolbarOptions(all, true, false);
    windowwait::ExpectAllPainted();
    Snapshot(frame, "toolbars-800x600-small.png");
    const int smallRows = CheckBarsReachable(frame);
    EXPECT_EQ(smallRows, 2);
    // No gap: each row's bars follow each other.
    std::map<int, std::vector<wxRect>> rows;
    for (int i = 0; i < 5; ++i)
        rows[frame.GetDockManager().GetPane(frame.GetToolBar(i)).dock_row].push_back(frame.GetToolBar(i)->GetRect());
    for (auto& [row, rects] : rows) {
        std::sort(rects.begin(), rects.end(), [](const wxRect& a, const wxRect& b) { return a.x < b.x; });
        EXPECT_LE(rects.front().x, 2) << row;
        for (size_t k = 1; k < rects.size(); ++k)
            EXPECT_LE(rects[k].x - rects[k - 1].GetRight(), 4) << row;
    }

    // Narrower than the Design bar with big buttons: that bar has a row of
    // its own and offers the rest under its overflow button.
    windowwait::ExpectResized(frame, [&] {
        frame.SetWindowSize(400, 600);
        frame.ApplyToolbarOptions(all, true, true);
    });
    Snapshot(frame, "toolbars-400x600-big.png");
    EXPECT_EQ(CheckBarsReachable(frame), 5);
    EXPECT_FALSE(frame.GetToolBar(1)->GetToolFitsByIndex(int(frame.GetToolBar(1)->GetToolCount()) - 1));
    frame.ApplyToolbarOptions(all, true, false);

    windowwait::ExpectResized(frame, [&frame] { frame.SetWindowSize(1024, 768); });
    Snapshot(frame, "toolbars-1024x768-small.png");
    CheckBarsReachable(frame);
    EXPECT_TRUE(frame.GetToolBar(4)->GetToolFitsByIndex(int(frame.GetToolBar(4)->GetToolCount()) - 1));
}
