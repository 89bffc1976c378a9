/*
 * Checks the lookup of texts by number in two global tables, the program's and the language's, on
 * which AfxLoadString, CString::LoadString and CTime::Format draw. The fixture fills both before a
 * test and clears them afterwards, because they outlive the test and would pass their texts on to
 * the next. Number 12598 is in both tables with different texts, which makes the search order
 * visible.
 */
#include <gtest/gtest.h>

#include "platform/CTime.h"
#include "platform/StringTable.h"

namespace {

// Loads the test pack into the language table and one text into the
// program's table; empties both afterwards.
class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts at -1 so that a count LoadPack did not fill in cannot pass for a real one.
        int skipped = -1;
        ASSERT_TRUE(AfxGetLanguageStringTable().LoadPack(TEST_DATA_DIR, &skipped));
        m_skipped = skipped;
        AfxGetProgramStringTable().Set(12598, "Color1");
    }
    void TearDown() override
    {
        AfxGetLanguageStringTable().Clear();
        AfxGetProgramStringTable().Clear();
    }
    int m_skipped = 0;
};

TEST_F(StringTableTest, PackEntriesEscapesAndDamagedLines)
{
    EXPECT_EQ(m_skipped, 4);
    // The six texts below and 12598, which another test reads.
    EXPECT_EQ(AfxGetLanguageStringTable().GetCount(), 7u);
    const struct {
        UINT id;
        const char* text;
    } cases[] = {
        {12154, "Progress"},
        {12011, "%d.%m.%Y"},
        {361, "Group %d"},
        {100, "Two\nlines,\ta tab and a backslash \\ here"},
        {12630, "Paper format"},
        {101, "Gr\xC3\xB6\xC3\x9F" "e"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AfxLoadString(c.id, StringSource::Language), c.text) << c.id;
    CString text = "unchanged";
    // A failed lookup must leave the caller's text as it was.
    EXPECT_FALSE(AfxLoadString(7, text));
    EXPECT_FALSE(AfxLoadString(42, text));
    EXPECT_EQ(text, "unchanged");
}

TEST_F(StringTableTest, ChainAsksTheProgramTableFirst)
{
    EXPECT_EQ(AfxLoadString(12598), "Color1");
    EXPECT_EQ(AfxLoadString(12598, StringSource::Program), "Color1");
    EXPECT_EQ(AfxLoadString(12598, StringSource::Language), "Custom size");
    // Naming one source turns the chain off: the text exists in the language table but is not
    // looked for there.
    EXPECT_EQ(AfxLoadString(12154, StringSource::Program), "");

    // The string class finds texts through the same chain.
    CString s;
    EXPECT_TRUE(s.LoadString(12154));
    EXPECT_EQ(s, "Progress");
    EXPECT_FALSE(s.LoadString(99999));
    EXPECT_EQ(s, "Progress");
}

TEST_F(StringTableTest, MissingPackKeepsTheTable)
{
    int skipped = -1;
    EXPECT_FALSE(AfxGetLanguageStringTable().LoadPack("/nonexistent/pack", &skipped));
    EXPECT_EQ(AfxLoadString(12154), "Progress");

    CStringTable table;
    // The byte order mark must not spoil the first number, and the later of two lines with the
    // same number wins. The last two lines add nothing: one has no number, and 99999999999 does
    // not fit 32 bits.
    EXPECT_EQ(table.LoadText("\xEF\xBB\xBF" "5\tfirst\n5\tsecond\n\t\n99999999999\tx\n"), 2);
    EXPECT_EQ(table.GetCount(), 1u);
    CString text;
    ASSERT_TRUE(table.Lookup(5, text));
    EXPECT_EQ(text, "second");
}

TEST_F(StringTableTest, TimeFormatsFromTheTable)
{
    const CTime t(2024, 2, 29, 13, 5, 9);
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 2);
    EXPECT_EQ(t.GetDay(), 29);
    // Days count from Sunday as 1, which makes Thursday 5.
    EXPECT_EQ(t.GetDayOfWeek(), 5); // a Thursday
    // An unsigned argument is the number of a format text, here "%d.%m.%Y" from the pack; an
    // unknown number gives an empty result.
    EXPECT_EQ(t.Format(12011u), "29.02.2024");
    EXPECT_EQ(t.Format(99999u), "");
    EXPECT_EQ(t.Format("%Y%m%d.%H%M%S"), "20240229.130509");
    // The expected text is in UTC, so it holds in whatever time zone the test runs.
    EXPECT_EQ(CTime(1700000000).FormatGmt("%Y%m%d.%H%M%S"), "20231114.221320");
    // As in the framework, a result that does not fit 127 characters is empty.
    EXPECT_EQ(t.Format(std::string(127, 'x').c_str()).GetLength(), 127);
    EXPECT_EQ(t.Format(std::string(128, 'x').c_str()), "");
}

} // namespace
