// The design program's own command line.
#include "designapp/CBrontalCommandLine.h"

#include <gtest/gtest.h>

using brontal::CBrontalCommandLine;
using Action = CBrontalCommandLine::Action;

TEST(CommandLine, DocumentOrMostRecentFile)
{
    struct Case {
        std::vector<std::string> args;
        Action action;
        const char* path;
    };
    const Case cases[] = {
        {{}, Action::None, ""},
        {{"/home/ann/Plan.PRJ"}, Action::OpenDocument, "/home/ann/Plan.PRJ"},
        {{"\"/data/x.prj\""}, Action::OpenDocument, "/data/x.prj"},
        {{"-p", "/data/Roll.prj"}, Action::OpenDocument, "/data/Roll.prj"},
        // quoted on the shell's command line: one argument with its blank
        {{"/data/my plans/A.prj"}, Action::OpenDocument, "/data/my plans/A.prj"},
        // not quoted: only the text after the blank
        {{"/data/my", "plans/A.prj"}, Action::OpenDocument, "plans/A.prj"},
        // only an argument that ends with ".prj" names the document
        {{"/data/my.prjects/plan.prj"}, Action::OpenDocument, "/data/my.prjects/plan.prj"},
        {{"plan.prj.bak"}, Action::None, ""},
        {{"plan.prj.bak", "-l"}, Action::OpenMostRecent, ""},
        {{"/data/my.prjects", "B.Prj"}, Action::OpenDocument, "B.Prj"},
        {{"-l", "/data/B.prj"}, Action::OpenDocument, "/data/B.prj"},
        {{"-l"}, Action::OpenMostRecent, ""},
        {{"/L"}, Action::OpenMostRecent, ""},
        {{"-L"}, Action::OpenMostRecent, ""},
        // a path that merely contains "/l" is no switch
        {{"/local/data/part.igs"}, Action::None, ""},
        {{"-x"}, Action::None, ""},
    };
    for (const Case& c : cases) {
        const CBrontalCommandLine info = CBrontalCommandLine::Parse(c.args);
        const std::string shown = testing::PrintToString(c.args);
        SCOPED_TRACE(shown);
        EXPECT_EQ(info.m_action, c.action);
        EXPECT_EQ(info.m_strPath, c.path);
    }
}

TEST(CommandLine, SplashOnlyWhenStartedByTheUser)
{
    EXPECT_TRUE(CBrontalCommandLine::Parse({}).m_bShowSplash);
    EXPECT_TRUE(CBrontalCommandLine::Parse({"-l", "a.prj"}).m_bShowSplash);
    EXPECT_FALSE(CBrontalCommandLine::Parse({"/Embedding"}).m_bShowSplash);
    EXPECT_FALSE(CBrontalCommandLine::Parse({"-p", "a.prj"}).m_bShowSplash);
}
