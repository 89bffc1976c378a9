// CString operations and the value types.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <vector>

#include "platform/CString.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"

TEST(CString, SubstringsClampLikeTheFramework)
{
    // Eleven characters, with "plan" starting at index 7. Counts and positions outside the text
    // are clamped and do not throw: Mid(-3, 2) starts at 0 and still takes two characters, giving
    // "Ka".
    const CString s("Kaliberplan");
    struct Case {
        CString got;
        const char* want;
    };
    const Case cases[] = {
        {s.Left(3), "Kal"},     {s.Left(50), "Kaliberplan"}, {s.Left(-1), ""},     {s.Right(4), "plan"},
        {s.Right(99), "Kaliberplan"}, {s.Mid(7), "plan"},  {s.Mid(7, 2), "pl"},   {s.Mid(20), ""},
        {s.Mid(-3, 2), "Ka"},   {s.SpanIncluding("Kal"), "Kal"}, {s.SpanExcluding("b"), "Kali"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(CString, SearchTrimCaseAndEdits)
{
    // Indexes count from 0 with the leading spaces included: the second 's' is at 5, so a search
    // from 6 finds none, and the last 'a' is at 13.
    CString s("  Pass 12; Oval \t");
    EXPECT_EQ(s.Find(';'), 9);
    EXPECT_EQ(s.Find("Oval"), 11);
    EXPECT_EQ(s.Find('s', 6), -1);
    EXPECT_EQ(s.ReverseFind('a'), 13);
    EXPECT_EQ(s.FindOneOf("0123456789"), 7);
    s.Trim();
    EXPECT_EQ(s, "Pass 12; Oval");
    EXPECT_EQ(CString("xxabcxx").Trim('x'), "abc");
    // Case changes touch ASCII letters alone; the bytes of the umlaut pass through unchanged in
    // both directions.
    EXPECT_EQ(CString("Abc-Ä").MakeUpper(), "ABC-Ä");
    EXPECT_EQ(CString("ÄBC").MakeLower(), "Äbc");
    EXPECT_EQ(CString("abc").CompareNoCase("ABD"), -1);
    EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
    EXPECT_EQ(CString("b").Compare("a"), 1);
    EXPECT_TRUE(CString("a") < CString("b"));

    CString e("a,b,,c");
    EXPECT_EQ(e.Replace(",", ";"), 3);
    EXPECT_EQ(e, "a;b;;c");
    EXPECT_EQ(e.Remove(';'), 3);
    EXPECT_EQ(e, "abc");
    e.Insert(1, "XY");
    EXPECT_EQ(e, "aXYbc");
    e.Delete(1, 2);
    EXPECT_EQ(e, "abc");
    // The text has three characters, so index 3, just past the last one, is already out of range.
    EXPECT_THROW(e.GetAt(3), CInvalidArgException);
    EXPECT_THROW(e.SetAt(-1, 'x'), CInvalidArgException);

    int pos = 0;
    CString list(" 1, 2 ,,3");
    std::vector<CString> tokens;
    // Tokenize makes pos negative once no token is left, so pos is tested after each call and
    // before the token is stored. Neighbouring delimiters count as one, and no empty tokens
    // appear.
    for (CString t = list.Tokenize(", ", pos); pos >= 0; t = list.Tokenize(", ", pos))
        tokens.push_back(t);
    EXPECT_EQ(tokens, (std::vector<CString>{"1", "2", "3"}));
}

TEST(CString, FormatUsesTheCLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied, because the next setlocale call may overwrite the text behind the returned pointer.
    const std::string saved = old ? old : "C";
    // German writes a decimal comma, so a Format that followed the locale would give "1,50".
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    CString s;
    s.Format("%.2f|%d|%s", 1.5, -3, "x");
    EXPECT_EQ(s, "1.50|-3|x");
    s.AppendFormat("+%g", 0.25);
    EXPECT_EQ(s, "1.50|-3|x+0.25");
    // The locale belongs to the whole process, so it is restored before the skip below leaves the
    // function.
    std::setlocale(LC_ALL, saved.c_str());
    if (!german)
        GTEST_SKIP() << "locale de_DE.UTF-8 not installed; checked in the C locale only";
}

TEST(CString, BufferAccess)
{
    CString s;
    char* p = s.GetBuffer(10);
    std::snprintf(p, 10, "%s", "abc");
    // ReleaseBuffer takes the new length from the terminating zero: 3, not the 10 requested.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s, "abc");
}

TEST(Types, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, want;
    };
    // 25 * 75 / 100 is 18.75 and gives 19; 10 / 4 is 2.5 and gives 3, its negative -3. A zero
    // divisor or a result beyond int gives -1. In the last case the product, 6000000000, exceeds
    // 32 bits but the result fits, so the product needs a wider type.
    const Case cases[] = {
        {25, 75, 100, 19}, {-25, 75, 100, -19}, {10, 1, 4, 3}, {-10, 1, 4, -3}, {10, 1, -4, -3},
        {7, 1, 3, 2},      {1, 1, 0, -1},       {0x40000000, 4, 1, -1}, {2000000000, 3, 3, 2000000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Types, ColoursAndRects)
{
    // Red is the lowest byte and blue the third, so 127 appears as 0x7F above the zero green byte.
    EXPECT_EQ(RGB(255, 0, 127), 0x007F00FFu);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
    CRect r(10, 20, 0, 0);
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(0, 0, 10, 20));
    CRect i;
    EXPECT_TRUE(i.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
    EXPECT_EQ(i, CRect(5, 5, 10, 10));
    // Without an overlap the call fails and also clears the rectangle, which still held the
    // previous result.
    EXPECT_FALSE(i.IntersectRect(CRect(0, 0, 1, 1), CRect(2, 2, 3, 3)));
    EXPECT_TRUE(i.IsRectNull());
    EXPECT_TRUE(CRect(0, 0, 4, 4).PtInRect(CPoint(0, 3)));
    // The left and top edges belong to a rectangle, the right and bottom edges do not.
    EXPECT_FALSE(CRect(0, 0, 4, 4).PtInRect(CPoint(4, 0)));
}

// Texts for formats that hold 7-bit ASCII only: Latin letters become their
// plain letters, every other character '_', so that no byte above 0x7F is
// left; malformed UTF-8 bytes are read as Windows-1252.
TEST(CodePage, Utf8ToAsciiTransliteratesLatinLetters)
{
    // Some literals are split or spell a letter as an escape, such as \x65 for 'e', because a hex
    // escape would otherwise swallow a following letter that is also a hex digit.
    const struct {
        const char* utf8;
        const char* ascii;
    } cases[] = {
        {"Walzstra\xC3\x9F" "e \xC3\x84\xC3\x96\xC3\x9C.igs", "Walzstrasse AeOeUe.igs"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC \xC3\x86\xC3\xA6 \xC3\x98\xC3\xB8 \xC3\x85\xC3\xA5", "aeoeue AEae Oo Aa"},
        {"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65 \xC3\xA7 \xC3\xB1 \xC3\x9E\xC3\xB0", "Creme brulee c n Thd"},
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA \xC4\x8C\x65sk\xC3\xA9 \xC5\x92uvre \xC4\xB2sselmeer", "Lodz Ceske OEuvre IJsselmeer"},
        {"30\xC2\xB0 m\xC2\xB2 \xC2\xB5m", "30deg m2 um"},
        {"\xE2\x9C\x93 \xE2\x82\xAC \xE6\x97\xA5 \xF0\x9F\x98\x80", "_ _ _ _"},  // check, euro, CJK, emoji
        {"caf\xE9 \x80", "cafe _"},                                          // Windows-1252 bytes as they stand
        {"plain ASCII ~!\t", "plain ASCII ~!\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ascii);
        const std::string out = Utf8ToAscii(c.utf8);
        EXPECT_EQ(out, c.ascii);
        for (const char ch : out)
            EXPECT_LT(static_cast<unsigned char>(ch), 0x80u);
    }
}
