// The lines of Generate's error and warning list: long messages broken
// between words, so that the dialog fits a small screen.
#include "designapp/dialogs/CDlgGenMessages.h"

#include "platform/CObArray.h"

#include <gtest/gtest.h>

#include <string>

using namespace brontal;

TEST(GenMessages, LongMessagesAreBrokenBetweenWords)
{
    CStringArray messages;
    messages.Add(CString("Short."));
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "pass " + std::to_string(i) + ",";
    words += " " + std::string(GEN_MESSAGE_LINE_CHARS + 5, 'x'); // one word longer than a line
    messages.Add(CString(words.c_str()));
    const std::vector<CString> lines = GenMessageLines(messages);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], CString("Short."));
    auto withoutBlanks = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    std::string joined;
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string line = lines[i].GetString();
        EXPECT_LE(int(line.size()), GEN_MESSAGE_LINE_CHARS);
        // Continuation lines are indented; no line ends in a blank.
        EXPECT_EQ(line.rfind("    ", 0) == 0, i > 1);
        EXPECT_NE(line.back(), ' ');
        joined += line;
    }
    // Nothing is lost, nothing added but the indents.
    EXPECT_EQ(withoutBlanks(joined), withoutBlanks(words));
}
