// The dialogs of the design program's window layer as the user meets them:
// pictures of the about box, the tip of the day, the tool-bar options and the
// splash written to <build>/designapp/screenshots/, and the tip dialog's
// buttons and start-up choice.
#include "GuiTestSupport.h"

#include "appshell/CArtwork.h"
#include "designapp/CBrontalApp.h"
#include "appshell/CDlgAbout.h"
#include "appshell/CDlgToolbars.h"
#include "designapp/CMainFrame.h"
#include "appshell/CSplashWnd.h"
#include "designapp/CTipDlg.h"

#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "appshell/tests/gui/WindowWait.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace brontal;
using namespace guitest;
namespace fs = std::filesystem;

namespace {

// Exposes the set-up that DoModal runs, so that a dialog can be shown
// without a modal loop for its picture.
template <class D> struct Shown : D {
    using D::D;
    void Prepare()
    {
        D::OnInitDialog();
        D::Fit();
        D::CentreOnScreen();
        // The X server maps and paints the window in its own time.
        windowwait::ExpectShownAndPainted(*this);
    }
};

// Runs the dialog modally; `act` runs inside the modal loop and must end it.
template <class D> int RunModal(D& dialog, std::function<void(D&)> act)
{
    wxTheApp->CallAfter([&dialog, act] { act(dialog); });
    return dialog.DoModal();
}

void Click(wxWindow& dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(&dialog);
    dialog.ProcessWindowEvent(click);
}

class TipsFile : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = (fs::path(PROGRAM_DIR) / "tests" / ("gui-tips-" + std::to_string(getpid()) + ".txt")).string();
        std::ofstream(m_path) << "; comment\nFirst tip\nSecond tip\n";
        AfxGetProfile().WriteProfileInt("Tip", "StartUp", 0);
    }
    void TearDown() override
    {
        fs::remove(m_path);
        AfxGetProfile().WriteProfileInt("Tip", "StartUp", 1);
    }
    std::string m_path;
};

} // namespace

// Each picture in a test of its own: the program runs on between them.
TEST(Dialogs, AboutBoxPicture)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    Shown<CDlgAbout> about(&Frame());
    ASSERT_TRUE(about.IsLoaded());
    about.Prepare();
    Snapshot(about, "about-box.png");
    // The picture control sits inside the box and is not cut off.
    wxWindow* picture = about.GetDlgItem(CDlgAbout::IDC_PICTURE);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(about.GetClientRect().Contains(picture->GetRect())) << "picture cut off";
}

TEST(Dialogs, AboutPagesPictures)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    {
        Shown<CDlgAboutAdress> address(&Frame());
        ASSERT_TRUE(address.IsLoaded());
        address.Prepare();
        Snapshot(address, "about-address.png");
    }
    Shown<CDlgAboutAuthors> authors(&Frame());
    ASSERT_TRUE(authors.IsLoaded());
    authors.Prepare();
    Snapshot(authors, "about-authors.png");
}

TEST(Dialogs, TipOfTheDayPicture)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    const std::string tips = (fs::path(PROGRAM_DIR) / "tips.txt").string();
    Shown<CTipDlg> tip(&Frame(), tips.c_str());
    ASSERT_TRUE(tip.IsLoaded());
    tip.Prepare();
    const wxImage image = Snapshot(tip, "tip-of-the-day.png");
    // The tip text stands on white, as the frame around it.
    auto* text = tip.GetItem<wxStaticText>(CTipDlg::IDC_TIPSTRING);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->GetLabel().empty());
    const wxPoint at = text->GetScreenPosition() - tip.GetScreenPosition();
    ASSERT_TRUE(wxRect(image.GetSize()).Contains(at));
    EXPECT_EQ(wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y)),
              *wxWHITE);
}

TEST(Dialogs, ToolBarOptionsPicture)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    Shown<CDlgToolbars> bars(&Frame());
    ASSERT_TRUE(bars.IsLoaded());
    bars.Prepare();
    Snapshot(bars, "toolbar-options.png");
}

TEST(Dialogs, SplashPicture)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    CSplashWnd::ShowAtStartup(nullptr);
    ASSERT_NE(CSplashWnd::GetShown(), nullptr);
    windowwait::ExpectPainted(*CSplashWnd::GetShown());
    const wxImage image = Snapshot(*CSplashWnd::GetShown(), "splash.png");
    EXPECT_EQ(image.GetSize(), CArtwork::GetBitmap(CArtwork::IDB_SPLASH).GetSize());
    CSplashWnd::Hide();
}

// The splash is raised above the main window at start-up, but the tip of
// the day that opens after it stands above it: the splash does not stay on
// top, and a click on the tip's OK hides the splash and still goes on.
TEST(Dialogs, TipOfTheDayOpensAboveTheSplash)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    CSplashWnd::ShowAtStartup(nullptr);
    CSplashWnd* splash = CSplashWnd::GetShown();
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->HasFlag(wxSTAY_ON_TOP));
    EXPECT_EQ(splash->GetTitle(), "Brontal");
    CSplashWnd::BringToTop();
    windowwait::ExpectPainted(*splash);
    const std::string tips = (fs::path(PROGRAM_DIR) / "tips.txt").string();
    Shown<CTipDlg> tip(&Frame(), tips.c_str());
    ASSERT_TRUE(tip.IsLoaded());
    tip.Prepare();
    ASSERT_TRUE(splash->GetScreenRect().Intersects(tip.GetScreenRect()));
    const wxImage image = SnapshotRect(tip.GetScreenRect().Union(splash->GetScreenRect()), "splash-under-tip.png");
    // The tip's white text area shows where both windows lie.
    auto* text = tip.GetItem<wxStaticText>(CTipDlg::IDC_TIPSTRING);
    ASSERT_NE(text, nullptr);
    const wxRect both = tip.GetScreenRect().Union(splash->GetScreenRect());
    const wxPoint at = text->GetScreenPosition() - both.GetPosition();
    ASSERT_TRUE(wxRect(image.GetSize()).Contains(at));
    EXPECT_EQ(wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y)),
              *wxWHITE);
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(&tip);
    EXPECT_EQ(wxTheApp->FilterEvent(press), -1);
    EXPECT_EQ(CSplashWnd::GetShown(), nullptr);
}

TEST_F(TipsFile, NextTipAndTheStartUpChoiceOnOkOnly)
{
    REQUIRE_RUNNING_PROGRAM();
    struct Case {
        int button;        // how the dialog ends
        bool showAtStart;  // the check box when it ends
        UINT storedStartUp;
    };
    // Cleared and OK: "StartUp" 1; Cancel keeps 0 whatever the box says.
    const Case cases[] = {{wxID_OK, false, 1}, {wxID_CANCEL, false, 0}, {wxID_OK, true, 0}};
    for (const Case& c : cases) {
        AfxGetProfile().WriteProfileInt("Tip", "StartUp", 0);
        AfxGetProfile().WriteProfileInt("Tip", "FilePos", 0);
        AfxGetProfile().WriteProfileString("Tip", "TimeStamp", nullptr);
        CTipDlg dialog(&Frame(), m_path.c_str());
        ASSERT_TRUE(dialog.ShowAtStartup());
        wxString shown[3];
        const int result = RunModal<CTipDlg>(dialog, [&](CTipDlg& d) {
            auto* text = d.GetItem<wxStaticText>(CTipDlg::IDC_TIPSTRING);
            shown[0] = text->GetLabel();
            Click(d, CTipDlg::IDC_NEXTTIP);
            shown[1] = text->GetLabel();
            Click(d, CTipDlg::IDC_NEXTTIP); // past the last tip: the first again
            shown[2] = text->GetLabel();
            d.GetItem<wxCheckBox>(CTipDlg::IDC_STARTUP)->SetValue(c.showAtStart);
            Click(d, c.button);
        });
        EXPECT_EQ(result, c.button);
        EXPECT_EQ(shown[0], "First tip");
        EXPECT_EQ(shown[1], "Second tip");
        EXPECT_EQ(shown[2], "First tip");
        EXPECT_EQ(AfxGetProfile().GetProfileInt("Tip", "StartUp", 9), c.storedStartUp) << c.button;
    }
}

TEST_F(TipsFile, MissingFileDisablesNextTip)
{
    REQUIRE_RUNNING_PROGRAM();
    fs::remove(m_path);
    CTipDlg dialog(&Frame(), m_path.c_str());
    bool nextEnabled = true;
    wxString text;
    RunModal<CTipDlg>(dialog, [&](CTipDlg& d) {
        nextEnabled = d.GetDlgItem(CTipDlg::IDC_NEXTTIP)->IsEnabled();
        text = d.GetItem<wxStaticText>(CTipDlg::IDC_TIPSTRING)->GetLabel();
        Click(d, wxID_CANCEL);
    });
    EXPECT_FALSE(nextEnabled);
    text.Replace("\n", " "); // wrapped to the frame's width
    EXPECT_EQ(text.utf8_string(), AfxLoadString(14023).std());
}
