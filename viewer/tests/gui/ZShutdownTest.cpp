// The end of the run: the viewer ends cleanly and writes the font and the
// unit, which a second start reads back.
#include "GuiTestSupport.h"

#include "appshell/CSplashWnd.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/QapStartup.h"
#include "viewer/model/ViewerUnits.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace guitest;

TEST(QapZShutdown, EndsCleanlyAndASecondStartReadsTheFontAndUnit)
{
    REQUIRE_RUNNING_PROGRAM();
    // The user chose a font during the run.
    std::strcpy(qap::g_font.lfFaceName, "Sans");
    qap::g_font.lfHeight = -17;
    qap::g_font.lfWeight = 700;
    // The splash is still on screen (its timer runs ten seconds): closing
    // the main window takes it along, else the program would run on until
    // the timer fires.
    brontal::CSplashWnd::EnableAtStartup(true);
    brontal::CSplashWnd::ShowAtStartup(nullptr);
    ASSERT_NE(brontal::CSplashWnd::GetShown(), nullptr);
    bool splashGone = false;
    ShutDown(false, [&] { splashGone = brontal::CSplashWnd::GetShown() == nullptr; });
    EXPECT_TRUE(splashGone);
    std::ifstream file(ProfilePath());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("[Font]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Units=dword:00000002"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("[Toolbars]"), std::string::npos) << text.str();

    // A second start reads them back.
    CProfile second;
    second.SetFilePath(ProfilePath().c_str());
    LOGFONT font{};
    qap::LoadFontFromProfile(qap::kFontSection, font, second);
    EXPECT_EQ(font.lfHeight, -17);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_STREQ(font.lfFaceName, "Sans");
    g_nUnits = 0;
    qap::LoadUnits(second);
    EXPECT_EQ(g_nUnits, 2);
    EXPECT_EQ(g_strUnitName, "inch");
}
