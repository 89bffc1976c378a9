// The tips of the day: reading, skipping, starting over, and what is kept
// in the profile.
#include "designapp/CTipReader.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using brontal::CTipReader;
namespace fs = std::filesystem;

namespace {

// Exercises the tip reader on a small file written anew for each test, with the profile in memory
// and message boxes recorded instead of shown. A reader holds one current tip, which GetTip
// returns and GetNextTipString replaces by the next. The file position and the file's time stamp
// go into the profile, and a later reader on the same profile continues from them. Tests that need
// such a restart build two readers in turn.
class TipReader : public testing::Test {
protected:
    void SetUp() override
    {
        // ctest runs each test in its own process at the same time: every
        // test gets its own file.
        m_path = (fs::path(TEST_BINARY_DIR) /
                  (std::string("tips-") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt"))
                     .string();
        // Known texts for the two messages, so that the tests can compare them word for word.
        AfxGetLanguageStringTable().Set(14023, "No tips.");
        AfxGetLanguageStringTable().Set(14024, "Tips unreadable.");
        // Only two of these lines are tips. The others are comments, empty, or begin with a space
        // or a tab.
        Write(";; comment\n\n  indented\n\tTabbed\nFirst tip\n; more\nSecond tip\n");
    }
    void TearDown() override { fs::remove(m_path); }
    // Replaces the whole file. Binary mode keeps each line break one byte, so a position in the
    // file equals a length in the string. The temporary stream closes at the end of the statement,
    // before a reader opens the file.
    void Write(const std::string& text)
    {
        std::ofstream(m_path, std::ios::binary) << text;
    }
    std::string m_path;
    CProfile m_profile;
    CRecordingMessageBoxService m_boxes;
    // Must stand after m_boxes, which it takes: members are built in this order and destroyed in
    // reverse.
    CMessageBoxServiceScope m_scope{m_boxes};
};

} // namespace

TEST_F(TipReader, SkipsCommentsAndBlankLedLinesAndStartsOver)
{
    CTipReader reader(m_path.c_str(), m_profile);
    ASSERT_TRUE(reader.IsFileOpen());
    EXPECT_EQ(reader.GetTip(), "First tip\n");
    reader.GetNextTipString();
    EXPECT_EQ(reader.GetTip(), "Second tip\n");
    reader.GetNextTipString();
    EXPECT_EQ(reader.GetTip(), "First tip\n");
    // Reaching the end and starting over is normal and reports nothing.
    EXPECT_TRUE(m_boxes.GetCalls().empty());
}

TEST_F(TipReader, NextStartGoesOnBehindTheLastTipShown)
{
    {
        CTipReader reader(m_path.c_str(), m_profile);
        EXPECT_EQ(reader.GetTip(), "First tip\n");
    }
    // The position is the one just behind the tip shown: 11 + 1 + 11 + 8 + 10 = 41 bytes. The next
    // reader starts there and skips the comment before the second tip.
    EXPECT_EQ(m_profile.GetProfileInt("Tip", "FilePos", 0), UINT(std::string(";; comment\n\n  indented\n\tTabbed\nFirst tip\n").size()));
    EXPECT_FALSE(m_profile.GetProfileString("Tip", "TimeStamp", "").IsEmpty());
    CTipReader again(m_path.c_str(), m_profile);
    EXPECT_EQ(again.GetTip(), "Second tip\n");
}

TEST_F(TipReader, AnotherFileStartsFromItsBeginning)
{
    // The position lies far behind the end of the file. It must be ignored, because the stored
    // time stamp belongs to another file.
    m_profile.WriteProfileInt("Tip", "FilePos", 5000);
    m_profile.WriteProfileString("Tip", "TimeStamp", "Thu Jan  1 00:00:00 1970");
    CTipReader reader(m_path.c_str(), m_profile);
    EXPECT_EQ(reader.GetTip(), "First tip\n");
    EXPECT_NE(m_profile.GetProfileString("Tip", "TimeStamp", ""), "Thu Jan  1 00:00:00 1970");
    EXPECT_FALSE(m_profile.GetProfileString("Tip", "TimeStamp", "").IsEmpty());
}

TEST_F(TipReader, MissingOrTiplessFileShowsTheNoTipsText)
{
    {
        CTipReader reader((m_path + ".missing").c_str(), m_profile);
        EXPECT_FALSE(reader.IsFileOpen());
        EXPECT_EQ(reader.GetTip(), "No tips.");
    }
    // This file opens, so the search itself has to notice that a whole pass found no tip and stop.
    Write("; only a comment\n\n   \n");
    CTipReader reader(m_path.c_str(), m_profile);
    EXPECT_TRUE(reader.IsFileOpen());
    EXPECT_EQ(reader.GetTip(), "No tips.");
}

TEST_F(TipReader, BadStoredPositionReportsUnreadableFile)
{
    {
        CTipReader first(m_path.c_str(), m_profile); // stores the time stamp
    }
    // The time stamp stored above still matches the file. Otherwise the position would be
    // discarded and never tried.
    m_profile.WriteProfileInt("Tip", "FilePos", -7);
    CTipReader reader(m_path.c_str(), m_profile);
    ASSERT_EQ(m_boxes.GetCalls().size(), 1u);
    EXPECT_EQ(m_boxes.GetCalls()[0].text, "Tips unreadable.");
}

TEST_F(TipReader, ShowAtStartupIsStoredInverted)
{
    CTipReader reader(m_path.c_str(), m_profile);
    EXPECT_TRUE(reader.GetShowAtStartup());
    reader.StoreShowAtStartup(false);
    // The fallback is the opposite of the expected value, here and at the end of the test, so a
    // value that was never written would fail.
    EXPECT_EQ(m_profile.GetProfileInt("Tip", "StartUp", 0), 1u);
    CTipReader next(m_path.c_str(), m_profile);
    EXPECT_FALSE(next.GetShowAtStartup());
    next.StoreShowAtStartup(true);
    EXPECT_EQ(m_profile.GetProfileInt("Tip", "StartUp", 1), 0u);
}
