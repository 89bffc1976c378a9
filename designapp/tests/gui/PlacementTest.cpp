// Where windows appear and what they show: the main window's caption with a
// document, the about box on the main window, message boxes with an icon
// and a button of its natural width, the print preview inside the screen.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CMainFrame.h"
#include "appshell/CDlgAbout.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CWxMessageBoxService.h"
#include "appshell/CommandIds.h"
#include "appshell/tests/gui/WindowWait.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/print.h>
#include <wx/statbmp.h>
#include <wx/timer.h>

#include <functional>

using namespace brontal;
using namespace guitest;

namespace {

// Returns the first window in the wxWidgets top-level list that is of type T and visible, or null.
// Hidden windows of that type are passed over, so callers must test the result before using it.
template <class T> T* FindShownTopLevel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && found->IsShown())
            return found;
    return nullptr;
}

} // namespace

// Follows the caption through a whole cycle: the bare program name, then the name with " - " and
// the document's name, then the bare name again once the document is closed.
TEST(Placement, MainWindowCaptionNamesTheDocument)
{
    REQUIRE_RUNNING_PROGRAM();
    CMainFrame& frame = Frame();
    Pump();
    EXPECT_EQ(frame.GetTitle(), "Brontal");
    wxCommandEvent newDoc(wxEVT_MENU, WxId(57600));
    frame.ProcessWindowEvent(newDoc);
    Pump();
    wxDocument* doc = frame.GetDocumentManager()->GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(frame.GetTitle(), "Brontal - " + doc->GetUserReadableName());
    frame.GetDocumentManager()->CloseDocuments(true);
    Pump();
    EXPECT_EQ(frame.GetTitle(), "Brontal");
}

TEST(Placement, AboutBoxCentredOnTheMainWindow)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    CMainFrame& frame = Frame();
    windowwait::ExpectResized(frame, [&frame] { frame.SetWindowSize(800, 600); });
    CDlgAbout about(&frame);
    ASSERT_TRUE(about.IsLoaded());
    about.OnInitDialog();
    // Centre is the top left corner plus half the size: a window at (0, 0) of 800 by 600 gives
    // (400, 300). Halving whole numbers drops the remainder of odd sizes, hence the tolerance of 2
    // pixels below.
    const wxPoint centre = about.GetScreenRect().GetPosition() + about.GetSize() / 2;
    const wxPoint frameCentre = frame.GetScreenRect().GetPosition() + frame.GetSize() / 2;
    EXPECT_NEAR(centre.x, frameCentre.x, 2);
    EXPECT_NEAR(centre.y, frameCentre.y, 2);
}

TEST(Placement, MessageBoxHasIconAndANaturalOkButton)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    windowwait::ExpectResized(Frame(), [] { Frame().SetWindowSize(800, 600); });
    CWxMessageBoxService service;
    bool checked = false;
    wxTimer timer;
    // Show() does not return until the box is closed, so the checks run from a timer that fires
    // inside the box's own event loop. An ASSERT here leaves only this handler, not the test.
    timer.Bind(wxEVT_TIMER, [&checked](wxTimerEvent&) {
        auto* box = FindShownTopLevel<wxGenericMessageDialog>();
        ASSERT_NE(box, nullptr);
        Snapshot(*box, "message-box.png");
        bool icon = false;
        // Searches the children at every depth, since the icon need not be a direct child of the
        // box. It is a std::function because the lambda calls itself.
        std::function<void(wxWindow*)> scan = [&](wxWindow* w) {
            for (wxWindow* child : w->GetChildren()) {
                icon = icon || (dynamic_cast<wxStaticBitmap*>(child) && child->IsShown());
                scan(child);
            }
        };
        scan(box);
        EXPECT_TRUE(icon);
        auto* ok = dynamic_cast<wxButton*>(box->FindWindow(wxID_OK));
        ASSERT_NE(ok, nullptr);
        // A button stretched across the box would fail: with a client width of 300 it must stay
        // below 150.
        EXPECT_LT(ok->GetSize().x, box->GetClientSize().x / 2);
        // Set only after the ASSERT checks have passed, so the test can tell at the end that the
        // handler really got this far.
        checked = true;
        // Ends the modal loop, which lets Show() return; the service must turn wxID_OK into IDOK.
        box->EndModal(wxID_OK);
    });
    // Has to be started before Show() blocks; it fires once, after 300 milliseconds.
    timer.StartOnce(300);
    EXPECT_EQ(service.Show("The file could not be opened.", nullptr, MB_OK, 0), IDOK);
    EXPECT_TRUE(checked);
}

TEST(Placement, PrintPreviewInsideTheScreen)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    CMainFrame& frame = Frame();
    // The preview needs a document to show, so one is opened first.
    wxCommandEvent newDoc(wxEVT_MENU, WxId(57600));
    frame.ProcessWindowEvent(newDoc);
    Pump();
    wxCommandEvent preview(wxEVT_MENU, WxId(57609));
    frame.ProcessWindowEvent(preview);
    windowwait::ExpectAllPainted();
    auto* previewFrame = FindShownTopLevel<wxPreviewFrame>();
    ASSERT_NE(previewFrame, nullptr);
    const wxRect area = wxDisplay(0u).GetClientArea();
    // Contains() holds only when the whole frame, borders included, lies in the first display's
    // client area, which leaves out task bars.
    EXPECT_TRUE(area.Contains(previewFrame->GetScreenRect()))
        << previewFrame->GetScreenRect().x << "," << previewFrame->GetScreenRect().y << " "
        << previewFrame->GetScreenRect().width << "x" << previewFrame->GetScreenRect().height;
    Snapshot(*previewFrame, "print-preview.png");
    // The preview goes before the document it was opened for.
    previewFrame->Close(true);
    Pump();
    frame.GetDocumentManager()->CloseDocuments(true);
    Pump();
}
