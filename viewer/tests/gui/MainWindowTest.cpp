// The viewer's start-up, main frame and the first picture of a document.
#include "GuiTestSupport.h"

#include "appshell/CArtwork.h"
#include "appshell/CDlgAbout.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CommandIds.h"
#include "appshell/tests/gui/WindowWait.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/CQapApp.h"
#include "viewer/app/QapStartup.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/model/ViewerUnits.h"
#include "viewer/view/CQapView.h"

#include "geometry/core/CProgressReporter.h"
#include "platform/HostHooks.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/glcanvas.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace guitest;
using brontal::WxId;

namespace {

constexpr COLORREF kScreenBackground = RGB(16, 16, 128);

} // namespace

TEST(QapMainWindow, StartsMaximisedWithItsBarsPanesAndPack)
{
    REQUIRE_RUNNING_PROGRAM();
    qap::CMainFrame& frame = Frame();
    EXPECT_TRUE(frame.IsShown());
    EXPECT_TRUE(frame.IsMaximized());
    // The English pack: the caption of bar 403 and the about item's text.
    EXPECT_EQ(frame.GetDockManager().GetPane(frame.GetToolBar(2)).caption, "Navigation");
    // Five bars, shown; 406 at the left, the others at the top: the stored
    // layout that lacks a bar (and docks 400 at the left) was ignored.
    for (int i = 0; i < qap::CMainFrame::kBarCount; ++i) {
        const wxAuiPaneInfo& pane = frame.GetDockManager().GetPane(frame.GetToolBar(i));
        SCOPED_TRACE(pane.name.utf8_string());
        ASSERT_TRUE(pane.IsOk());
        EXPECT_TRUE(pane.IsShown());
        EXPECT_EQ(pane.dock_direction, i == 4 ? wxAUI_DOCK_LEFT : wxAUI_DOCK_TOP);
    }
    // The status panes: message, x, y, z, unit; the unit stored as 2 reads "inch".
    ASSERT_EQ(frame.GetStatusBarEx()->GetFieldsCount(), 5);
    EXPECT_EQ(frame.GetStatusBarEx()->GetStatusText(4), "inch");
    EXPECT_EQ(g_nUnits, 2);
    EXPECT_EQ(frame.GetStatusBarEx()->GetStatusText(1), "");
    // Tool tips were off at start: no button has one.
    for (int i = 0; i < qap::CMainFrame::kBarCount; ++i) {
        wxAuiToolBar* bar = frame.GetToolBar(i);
        for (size_t t = 0; t < bar->GetToolCount(); ++t)
            EXPECT_EQ(bar->FindToolByIndex(int(t))->GetShortHelp(), "") << bar->GetName();
    }
    // No font stored: the stock fixed-pitch font.
    EXPECT_STREQ(qap::g_font.lfFaceName, "Monospace");
    // A new empty document with its view at start, titled "Geometry".
    ASSERT_NE(ActiveView(), nullptr);
    auto* child = dynamic_cast<wxTopLevelWindow*>(ActiveView()->GetFrame());
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->GetTitle().EndsWith(" Geometry")) << child->GetTitle();
    Pump();
    Snapshot(frame, "main_window.png");
    EXPECT_TRUE(Boxes().GetCalls().empty());
}

TEST(QapMainWindow, CoordinatesShowInTheirPanes)
{
    REQUIRE_RUNNING_PROGRAM();
    const CVertex p(1.5, -2.25, 1234.567);
    Frame().ShowCoordinates(&p);
    EXPECT_EQ(Frame().GetStatusBarEx()->GetStatusText(1), "x: 1.50     ");
    EXPECT_EQ(Frame().GetStatusBarEx()->GetStatusText(2), "y: -2.25    ");
    EXPECT_EQ(Frame().GetStatusBarEx()->GetStatusText(3), "z: 1234.57  ");
    Frame().ShowCoordinates(nullptr);
    EXPECT_EQ(Frame().GetStatusBarEx()->GetStatusText(1), "");
}

TEST(QapMainWindow, EmptyDocumentClearsToTheScreenBackground)
{
    REQUIRE_RUNNING_PROGRAM();
    qap::CQapView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    Pump();
    const SFrame f = DrawFrame(*view);
    ASSERT_GT(f.width, 100);
    ASSERT_GT(f.height, 100);
    // Away from the axes overlay (60 pixels at 10, 10) and the grid points.
    EXPECT_EQ(f.At(f.width - 3, f.height - 3), kScreenBackground);
    EXPECT_EQ(f.At(f.width / 2 + 3, f.height - 2), kScreenBackground);
    EXPECT_GT(f.Count(kScreenBackground), f.width * f.height * 9 / 10);
}

TEST(QapMainWindow, WindowSizeRestoresAMaximisedWindowFirst)
{
    REQUIRE_RUNNING_PROGRAM();
    qap::CMainFrame& frame = Frame();
    struct Case { UINT command; wxSize size; };
    for (const Case& c : {Case{brontal::ID_WINDOW_SIZE_1024, {1024, 768}}, Case{brontal::ID_WINDOW_SIZE_800, {800, 600}}}) {
        frame.Maximize();
        Pump();
        wxCommandEvent size(wxEVT_MENU, WxId(c.command));
        frame.ProcessWindowEvent(size);
        Pump();
        // Without a window manager under Xvfb the maximised state itself
        // never changes: the restored size and place show the restore.
        EXPECT_EQ(frame.GetSize(), c.size);
        EXPECT_EQ(frame.GetPosition(), wxPoint(0, 0));
    }
    frame.Maximize();
    frame.SetSize(wxGetClientDisplayRect());
    Pump();
}

TEST(QapMainWindow, FakeComputationDrivesTheProgressPane)
{
    REQUIRE_RUNNING_PROGRAM();
    brontal::CStatusBarEx* status = Frame().GetStatusBarEx();
    g_Progress.Command(PROGRESS_RESET);
    g_Progress.Command(PROGRESS_SET_STATUS_TEXT, reinterpret_cast<INT_PTR>("Reading"));
    g_Progress.Command(PROGRESS_SET_RANGE, 100);
    g_Progress.Command(PROGRESS_SET_POSITION, 0);
    g_Progress.Command(PROGRESS_SET_STEP, 1);
    g_Progress.Command(PROGRESS_START);
    ASSERT_TRUE(status->IsProgressMode());
    EXPECT_EQ(status->GetProgressText(), "Reading");
    int percentAt40 = -1;
    for (int i = 0; i < 100; ++i) {
        g_Progress.Command(PROGRESS_STEP);
        if (i == 39)
            percentAt40 = status->GetPercent();
    }
    EXPECT_EQ(percentAt40, 40);
    g_Progress.Command(PROGRESS_STOP);
    EXPECT_FALSE(status->IsProgressMode());
    // Codes other than 1, 2, 4 and 8 change nothing.
    SendMessage(AfxGetMainWnd(), WM_PROGRESS, 16, 0);
    EXPECT_FALSE(status->IsProgressMode());
}

// The viewer's splash (when its start-up asks for one) is its own picture,
// not the design program's, and stays below the windows that open later.
TEST(QapMainWindow, SplashShowsTheViewersPicture)
{
    REQUIRE_RUNNING_PROGRAM();
    brontal::CSplashWnd::Hide();
    const bool enabled = brontal::CSplashWnd::IsEnabled();
    brontal::CSplashWnd::EnableAtStartup(true);
    brontal::CSplashWnd::ShowAtStartup(nullptr);
    brontal::CSplashWnd::EnableAtStartup(enabled);
    brontal::CSplashWnd* splash = brontal::CSplashWnd::GetShown();
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->HasFlag(wxSTAY_ON_TOP));
    EXPECT_EQ(splash->GetTitle(), "Qap");
    const wxImage shown = splash->GetPicture().ConvertToImage();
    const wxImage viewer = brontal::CArtwork::ViewerSplash().ConvertToImage();
    const wxImage design = brontal::CArtwork::GetBitmap(brontal::CArtwork::IDB_SPLASH).ConvertToImage();
    ASSERT_EQ(shown.GetSize(), viewer.GetSize());
    EXPECT_EQ(std::memcmp(shown.GetData(), viewer.GetData(), size_t(shown.GetWidth()) * shown.GetHeight() * 3), 0);
    ASSERT_EQ(shown.GetSize(), design.GetSize());
    EXPECT_NE(std::memcmp(shown.GetData(), design.GetData(), size_t(shown.GetWidth()) * shown.GetHeight() * 3), 0);
    brontal::CSplashWnd::BringToTop();
    windowwait::ExpectShownAndPainted(*splash);
    Snapshot(*splash, "viewer-splash.png");
    brontal::CSplashWnd::Hide();
    EXPECT_EQ(brontal::CSplashWnd::GetShown(), nullptr);
}

// The about box's Contact button opens the contact page modally over it, the
// page shows the pack's contact text and closes, and the about box is still
// there to close after it.
TEST(QapMainWindow, AboutBoxContactButtonOpensTheContactPage)
{
    REQUIRE_RUNNING_PROGRAM();
    brontal::CSplashWnd::Hide();
    brontal::CDlgAbout about(&Frame());
    ASSERT_TRUE(about.IsLoaded());
    auto* contact = about.GetItem<wxButton>(brontal::CDlgAbout::IDC_CONTACT);
    ASSERT_NE(contact, nullptr);
    EXPECT_TRUE(about.GetClientRect().Contains(contact->GetRect())) << "Contact button cut off";

    bool pageShown = false;
    bool pageGone = false;
    std::string pageText;
    wxTimer pageTimer;
    pageTimer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        brontal::CDlgAboutEMail* page = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* shown = dynamic_cast<brontal::CDlgAboutEMail*>(window); shown && shown->IsShown())
                page = shown;
        ASSERT_NE(page, nullptr) << "no contact page after the click";
        pageShown = page->IsModal();
        for (wxWindow* child : page->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                pageText += text->GetLabel().utf8_string();
        windowwait::ExpectShownAndPainted(*page);
        Snapshot(*page, "viewer-about-contact.png");
        page->EndModal(wxID_OK);
    });
    wxTimer clickTimer;
    clickTimer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        pageTimer.StartOnce(200);
        wxCommandEvent click(wxEVT_BUTTON, brontal::CDlgAbout::IDC_CONTACT);
        click.SetEventObject(contact);
        contact->ProcessWindowEvent(click); // returns when the page has closed
        pageGone = true;
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<brontal::CDlgAboutEMail*>(window) && window->IsShown())
                pageGone = false;
        about.EndModal(wxID_OK);
    });
    clickTimer.StartOnce(200);
    EXPECT_EQ(about.DoModal(), wxID_OK);
    EXPECT_TRUE(pageShown);
    EXPECT_TRUE(pageGone);
    EXPECT_NE(pageText.find("e-mail"), std::string::npos) << pageText;
}
