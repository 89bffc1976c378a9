/*
 * Runs free helper functions for numbers, texts, file paths, settings and archives against tables
 * of inputs and expected results. Helpers that edit a text in place work on a writable copy, whose
 * content is read back after the call. Helpers that would otherwise reach a screen, the registry
 * or a disk work on recording or in-memory objects, and the tests then examine what those
 * collected. Much of the tables is devoted to limits: values out of range, empty texts, texts
 * longer than a buffer and data that ends too soon.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/core/CommonHelpers.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/CRecordingDC.h"
#include "platform/HostHooks.h"
#include "platform/Profile.h"

namespace {

// A writable copy of a text with room to spare.
struct Buffer {
    // The size is the larger of the wanted room and the text with its terminator, so a long text
    // still fits. A small room such as 8 gives a helper exactly that many bytes to work in.
    explicit Buffer(const std::string& s, size_t room = 64) : data(std::max(room, s.size() + 1), '\0')
    {
        std::memcpy(data.data(), s.c_str(), s.size() + 1);
    }
    char* get() { return data.data(); }
    // Reads up to the first terminator, so it shows the text as a helper left it, including any
    // cut.
    std::string str() const { return data.data(); }
    std::vector<char> data;
};

} // namespace

TEST(CommonNumbers, RoundingAndPowers)
{
    // Converting 1e20 or NaN to int with a plain cast is undefined in C++; the table fixes the
    // results as the int limits and 0.
    const struct {
        double x;
        int k;
    } rounds[] = {{2.5, 3}, {-2.5, -3}, {-0.4, 0}, {0.4999, 0}, {1.5, 2}, {-1.49, -1},
                  {1e20, INT_MAX}, {-1e20, INT_MIN}, {std::nan(""), 0}};
    for (const auto& r : rounds)
        EXPECT_EQ(RoundToInt(r.x), r.k) << r.x;

    // A negative exponent gives the reciprocal, as 2 to the -3 is 1/8, and the sign of the base
    // survives an odd exponent.
    const struct {
        double x;
        int n;
        double p;
    } powers[] = {{2, -3, 0.125}, {7.5, 0, 1}, {3, 5, 243}, {2, 10, 1024}, {10, -2, 0.01}, {-2, 3, -8}};
    for (const auto& p : powers)
        EXPECT_DOUBLE_EQ(IntPower(p.x, p.n), p.p) << p.x << "^" << p.n;
    // INT_MIN has no positive counterpart in an int, so simply negating the exponent would
    // overflow. Base 1 keeps the expected result at 1.
    EXPECT_DOUBLE_EQ(IntPower(1.0, INT_MIN), 1.0);
}

TEST(CommonNumbers, FormatNumber)
{
    // The precision sets both the number of decimals and how near to an integer a value must be to
    // lose them: -7.0004 lies within 1e-2 of -7. One trailing zero is dropped, not all, so 1e-7
    // with two decimals is 0.00 and becomes 0.0. With precision 0 a value that is no integer gets
    // six decimals, as 12.5 shows.
    const struct {
        double x;
        int precision;
        const char* text;
    } cases[] = {
        {3.0000001, 0, "3"},
        {0.0000001, 0, "0.000000"}, // k = 0 never takes the integer form
        {2.5, 2, "2.5"},            // 2.50 less its last zero
        {2.25, 3, "2.25"},
        {2.0, 3, "2"},              // within 1e-3 of 2
        {-2.5, 1, "-2.5"},
        {0.125, 2, "0.13"},         // halves away from zero
        {1e-7, 2, "0.0"},
        {1234.5678, 2, "1234.57"},
        {-7.0004, 2, "-7"},
        {12.5, 0, "12.500000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.x, c.precision), c.text) << c.x << " " << c.precision;
        char buf[FORMAT_NUMBER_SIZE];
        // The overload that fills the caller's array must produce the same text as the one
        // returning a string.
        FormatNumber(buf, c.x, c.precision);
        EXPECT_STREQ(buf, c.text);
    }

    // A text longer than the buffer is cut, never written past it.
    char guarded[FORMAT_NUMBER_SIZE + 8];
    // The eight extra bytes behind the regular size act as guards; the loop at the end finds any
    // write that ran over.
    std::memset(guarded, '#', sizeof guarded);
    // 1e30 has 31 digits before the decimal point, enough to overrun the buffer size, so the
    // result is its first FORMAT_NUMBER_SIZE - 1 characters.
    FormatNumber(guarded, 1e30, 0);
    EXPECT_EQ(std::strlen(guarded), size_t(FORMAT_NUMBER_SIZE - 1));
    EXPECT_EQ(std::string(guarded), FormatNumber(1e30, 0).std().substr(0, FORMAT_NUMBER_SIZE - 1));
    for (size_t i = FORMAT_NUMBER_SIZE; i < sizeof guarded; ++i)
        EXPECT_EQ(guarded[i], '#');
}

TEST(CommonNumbers, NumberAndIntegerTexts)
{
    // The two checks are independent: a lone sign passes as an integer text but not as a number.
    // The text 1.5d3 is refused although IsNumberChar accepts the letter d, so a text made of
    // number characters need not be a number.
    const struct {
        const char* text;
        bool number;
        bool integer;
    } cases[] = {
        {"12", true, true},         {"-1.5", true, false},  {".5", true, false},     {"5.", true, false},
        {"1e-3", true, false},      {"+2.5E+07", true, false}, {"  7  ", true, true}, {"", false, false},
        {"   ", false, false},      {"+", false, true},     {"-", false, true},      {".", false, false},
        {"1e", false, false},       {"e5", false, false},   {"1.2.3", false, false}, {"1-2", false, false},
        {"1.5d3", false, false},    {"1 2", false, false},  {"--1", false, false},   {"4-2", false, false},
        {"7+", false, false},       {"E", false, false},
    };
    for (const auto& c : cases) {
        // Both functions cut trailing blanks in the text they are given, so each gets its own
        // copy.
        Buffer a(c.text), b(c.text);
        EXPECT_EQ(IsNumberText(a.get()) != 0, c.number) << '"' << c.text << '"';
        EXPECT_EQ(IsIntegerText(b.get()) != 0, c.integer) << '"' << c.text << '"';
    }

    // Leading blanks are skipped, trailing blanks cut off in the caller's text.
    Buffer n("  3.5  ");
    EXPECT_TRUE(IsNumberText(n.get()));
    EXPECT_EQ(n.str(), "  3.5");
    Buffer i("  -42  ");
    EXPECT_TRUE(IsIntegerText(i.get()));
    EXPECT_EQ(i.str(), "  -42");

    for (char ch : std::string("0123456789.-+EeDd"))
        EXPECT_TRUE(IsNumberChar(ch)) << ch;
    // The explicit length 5 takes the terminator into the string, so the null character is tested
    // too.
    for (char ch : std::string("xX ,\0", 5))
        EXPECT_FALSE(IsNumberChar(ch)) << ch;
    EXPECT_TRUE(IsSignedDigitChar('-'));
    EXPECT_TRUE(IsSignedDigitChar('7'));
    EXPECT_FALSE(IsSignedDigitChar('.'));
}

TEST(CommonNumbers, Parsing)
{
    // Starts at a value other than 0, because ParseDouble also writes on failure: blank and
    // overflowing texts return false and set 0. A text without digits such as abc counts as
    // success with 0, so the return value alone does not prove that a number was read.
    double v = 9;
    EXPECT_TRUE(ParseDouble("  2.5  ", v));
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(ParseDouble("   ", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(ParseDouble("abc", v));
    EXPECT_EQ(v, 0);
    // The letter D is accepted as an exponent mark, so this is 1.5 times 100.
    EXPECT_TRUE(ParseDouble("1.5D2", v));
    EXPECT_EQ(v, 150);
    EXPECT_FALSE(ParseDouble("1e999", v)); // never an infinity
    EXPECT_EQ(v, 0);

    EXPECT_TRUE(ParseNumberField(" 12.5 ", v));
    EXPECT_EQ(v, 12.5);
    // Unlike ParseDouble, a refused field leaves the caller's value alone, so the 3 must survive
    // both failures.
    v = 3;
    EXPECT_FALSE(ParseNumberField("12a", v));
    EXPECT_FALSE(ParseNumberField("-1e999", v));
    EXPECT_EQ(v, 3);
    // The limit is 100 characters of number text. Blanks around it do not count, as the text with
    // 400 of them on each side shows.
    EXPECT_TRUE(ParseNumberField(std::string(100, '1').c_str(), v));
    EXPECT_FALSE(ParseNumberField(std::string(101, '1').c_str(), v));
    // Far longer than the old fixed copy: still read safely.
    EXPECT_TRUE(ParseNumberField((std::string(400, ' ') + "-4.25" + std::string(400, ' ')).c_str(), v));
    EXPECT_EQ(v, -4.25);

    const char* text = "a-12b+3 x";
    const char* cursor = text;
    int n = 0;
    // Skips the letter a, reads -12 and leaves the cursor on the first character after the number,
    // so repeated calls walk through the text.
    EXPECT_TRUE(ParseNextInt(n, cursor));
    EXPECT_EQ(n, -12);
    EXPECT_STREQ(cursor, "b+3 x");
    EXPECT_TRUE(ParseNextInt(n, cursor));
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(cursor, " x");
    // With no digits left the cursor runs to the terminator and n keeps its last value, which lets
    // a loop end on the return value.
    EXPECT_FALSE(ParseNextInt(n, cursor));
    EXPECT_EQ(*cursor, '\0');
    EXPECT_EQ(n, 3);
}

TEST(CommonTexts, TrimCenterQuote)
{
    using Fn = void (*)(char*);
    // The helpers differ on a text of blanks: TrimTrailingBlanks keeps one of them, while
    // TrimBlanksInPlace leaves nothing. Blanks inside the text stay.
    const struct {
        Fn fn;
        const char* in;
        const char* out;
    } trims[] = {
        {TrimLeadingBlanks, "  ab ", "ab "},   {TrimTrailingBlanks, "ab  ", "ab"},
        {TrimTrailingBlanks, "   ", " "},      {TrimTrailingBlanks, "", ""},
        {TrimBlanks, "  ab  ", "ab"},          {TrimBlanksInPlace, "   ", ""},
        {TrimBlanksInPlace, "  a b  ", "a b"}, {TrimLeadingBlanks, "ab", "ab"},
    };
    for (const auto& t : trims) {
        Buffer b(t.in);
        t.fn(b.get());
        EXPECT_EQ(b.str(), t.out) << '"' << t.in << '"';
    }

    Buffer c("ab", 8);
    // Returns the new length. Half of the free width, rounded down, goes on each side: (7 - 2) / 2
    // = 2 blanks give 2 + 2 + 2 = 6, one short of the width. A text wider than the field stays as
    // it is.
    EXPECT_EQ(CenterString(c.get(), 7), 6);
    EXPECT_EQ(c.str(), "  ab  ");
    Buffer odd("abc", 8);
    EXPECT_EQ(CenterString(odd.get(), 7), 7);
    EXPECT_EQ(odd.str(), "  abc  ");
    Buffer wide("abcdefgh");
    EXPECT_EQ(CenterString(wide.get(), 4), 8);
    EXPECT_EQ(wide.str(), "abcdefgh");

    Buffer q("abc", 6);
    // The size counts the two quotes and the terminator: abc needs 3 + 2 + 1 = 6. With 5 the call
    // returns 1 and leaves the text alone; 0 means success.
    EXPECT_EQ(QuoteString(q.get(), 5), 1);
    EXPECT_EQ(q.str(), "abc");
    EXPECT_EQ(QuoteString(q.get(), 6), 0);
    EXPECT_EQ(q.str(), "\"abc\"");

    Buffer s("abc");
    EXPECT_EQ(SetLastChar(s.get(), 'x'), 3);
    EXPECT_EQ(s.str(), "abx");
    Buffer e("");
    // An empty text has no last character, so nothing is written and the returned length is 0.
    EXPECT_EQ(SetLastChar(e.get(), 'x'), 0);
    EXPECT_EQ(e.str(), "");

    char fill[8];
    std::memset(fill, '#', sizeof fill);
    // Four characters go to indices 0 to 3 and the terminator to index 4, so index 5 must still
    // hold the guard.
    FillAndTerminate(fill, '-', 4);
    EXPECT_STREQ(fill, "----");
    EXPECT_EQ(fill[5], '#');
}

TEST(CommonTexts, Ellipsis)
{
    // The recording device makes each character 10 units wide at the
    // default font height of 16.
    CRecordingDC dc;
    // The expected texts below rest on this width, 11 characters of 10 units, so the test stops
    // here if it differs.
    ASSERT_EQ(dc.GetTextExtent(CString("Hello World")).cx, 110);
    // In a room of 80 five letters and three dots fit exactly. At 109 the full text is one unit
    // too wide and the cut text takes 100. In a room of 30 the dots alone fill the space, yet the
    // first letter is kept, so the result may be wider than the room.
    const struct {
        const char* text;
        int room;
        const char* fitted;
    } cases[] = {
        {"Hello World", 200, "Hello World"},
        {"Hello World", 110, "Hello World"},
        {"Hello World", 80, "Hello..."},
        {"Hello World", 109, "Hello W..."},
        {"Hello World", 30, "H..."}, // nothing fits: the first character
        {"", 0, ""},
        {"\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC", 40, "\xC3\xBC..."}, // whole characters only
    };
    // The room is the difference between the two positions, so shifting both by 100 must not
    // matter.
    for (const auto& c : cases)
        EXPECT_EQ(FitTextWithEllipsis(&dc, c.text, 100 + c.room, 100), c.fitted) << c.text << " " << c.room;
    // Texts longer than any fixed buffer.
    const CString longText(std::string(1000, 'x'));
    EXPECT_EQ(FitTextWithEllipsis(&dc, longText, 60, 0), "xxx...");
    // Fitting measures the text but draws nothing on the device.
    EXPECT_TRUE(dc.GetRecords().empty());
}

TEST(CommonPaths, ExtensionsDirectories)
{
    EXPECT_EQ(GetFileExtension("C:\\dir.v2\\file"), "v2\\file"); // the last dot anywhere
    EXPECT_EQ(GetFileExtension("/parts/a.IGS"), "IGS");
    EXPECT_EQ(GetFileExtension("noext"), "");

    // Despite its name, the truncation also accepts a forward slash. The two functions part ways
    // on C:file, which has no slash: the truncation reports no cut, while the directory is still
    // C:.
    const struct {
        const char* path;
        bool cut;
        const char* truncated;
        const char* directory;
    } paths[] = {
        {"C:\\a\\b.txt", true, "C:\\a\\", "C:\\a\\"},
        {"/home/u/x.prj", true, "/home/u/", "/home/u/"},
        {"C:file", false, "C:file", "C:"},
        {"file", false, "file", ""},
    };
    for (const auto& p : paths) {
        CString path(p.path);
        EXPECT_EQ(TruncateAfterLastBackslash(path) != 0, p.cut) << p.path;
        EXPECT_EQ(path, p.truncated);
        EXPECT_EQ(GetFileDirectory(p.path), p.directory) << p.path;
    }
    // Directory and file name are each longer than the 260 characters of MAX_PATH, so a buffer of
    // that size could not hold them.
    const std::string deep = "/" + std::string(300, 'd') + "/" + std::string(300, 'f') + "." + std::string(20, 'e');
    EXPECT_EQ(GetFileDirectory(deep.c_str()), ("/" + std::string(300, 'd') + "/").c_str());
}

TEST(CommonSystem, ProfileRegistryVersionViews)
{
    CProfile profile; // memory only
    // The expected texts carry no trailing zeros, and an exponent has three digits.
    const struct {
        double x;
        const char* text;
    } doubles[] = {{0.1, "0.1"}, {1.5e-5, "1.5E-005"}, {1234567.25, "1234567.25"}, {-2.0, "-2"}};
    for (const auto& d : doubles) {
        EXPECT_TRUE(WriteProfileDouble(profile, "Settings", "Tolerance", d.x));
        EXPECT_EQ(profile.GetProfileString("Settings", "Tolerance"), d.text);
    }

    COLORREF colors[16];
    // Each slot gets a colour of its own, so a shifted or repeated entry would show.
    for (int i = 0; i < 16; ++i)
        colors[i] = RGB(i, 2 * i, 255 - i);
    WriteCustomColors(profile, colors);
    EXPECT_EQ(profile.GetEntryNames("Color").size(), 16u);
    // The default -1 cannot be an RGB value, so a missing entry would not pass as a colour.
    EXPECT_EQ(profile.GetProfileInt("Color", "CustomColor 0", -1), colors[0]);
    EXPECT_EQ(profile.GetProfileInt("Color", "CustomColor 15", -1), colors[15]);

    // Declared before the scope object and therefore destroyed after it, so the hooks are still
    // alive when the scope ends.
    CRecordingHostHooks hooks;
    CHostHooksScope scope(hooks);
    // A null value name is recorded as an empty one.
    EXPECT_TRUE(WriteRegistryString(".prj", "Brontal.Document", nullptr));
    EXPECT_TRUE(WriteRegistryString("Brontal.Document\\shell\\open\\command", "brontal \"%1\"", "Command"));
    ASSERT_EQ(hooks.m_registrations.size(), 2u);
    EXPECT_EQ(hooks.m_registrations[0].key, ".prj");
    EXPECT_EQ(hooks.m_registrations[0].valueName, "");
    EXPECT_EQ(hooks.m_registrations[0].value, "Brontal.Document");
    EXPECT_EQ(hooks.m_registrations[1].valueName, "Command");

    UpdateAllDocumentViews();
    EXPECT_EQ(hooks.m_viewUpdates, 1);

    // The platform reports version 10.0; a higher major version passes
    // whatever the minor.
    const struct {
        DWORD major, minor;
        bool atLeast;
    } versions[] = {{5, 1, true}, {6, 0, true}, {9, 99, true}, {10, 0, true}, {10, 1, false}, {11, 0, false}};
    for (const auto& v : versions)
        EXPECT_EQ(IsWindowsVersionAtLeast(v.major, v.minor) != 0, v.atLeast) << v.major << "." << v.minor;
}

TEST(CommonArchive, ReservedFields)
{
    // The type code decides the bytes per value: 20 values of code 4 take 160, so 8 each; codes 1
    // and 3 take 4 and code 0 takes 1. Codes 2 and 9 write nothing whatever the count.
    const struct {
        int type, count;
        size_t bytes;
    } writes[] = {{4, 20, 160}, {0, 3, 3}, {1, 2, 8}, {3, 1, 4}, {2, 5, 0}, {9, 5, 0}, {4, 0, 0}};
    for (const auto& w : writes) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            WriteArchiveZeros(ar, w.type, w.count);
            // The marker after the zeros makes the total size w.bytes + 1, so one zero too many or
            // too few is noticed.
            ar << BYTE(0x7F);
            // Closing flushes what the archive still buffers, so it must come before the file's
            // bytes are read.
            ar.Close();
        }
        const std::vector<BYTE>& bytes = file.GetBufferBytes();
        ASSERT_EQ(bytes.size(), w.bytes + 1) << w.type;
        for (size_t i = 0; i < w.bytes; ++i)
            EXPECT_EQ(bytes[i], 0);
    }

    // Skipping stops right before what follows; other codes skip a byte each.
    std::vector<BYTE> data(300, 0);
    // The markers lie right behind each skipped stretch: 20 * 8 = 160 bytes, then one marker byte,
    // then 4 skipped bytes, which ends at 165.
    data[160] = 0x55;
    data[165] = 0x66;
    {
        CMemFile file(data.data(), data.size());
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(SkipArchiveValues(ar, 4, 20), 160);
        BYTE next = 0;
        ar >> next;
        EXPECT_EQ(next, 0x55);
        EXPECT_EQ(SkipArchiveValues(ar, 2, 4), 4);
        ar >> next;
        EXPECT_EQ(next, 0x66);
        // 134 bytes left: the first 256-byte chunk of a 600-byte skip is
        // short, so nothing counts.
        EXPECT_EQ(SkipArchiveValues(ar, 4, 75), 0);
    }
    {
        CMemFile file(data.data(), data.size());
        CArchive ar(&file, CArchive::load);
        // The first chunk leaves 300 - 256 = 44 bytes, fewer than the 64 still wanted. The result
        // counts complete chunks, so a caller sees a value below the 320 it asked for.
        EXPECT_EQ(SkipArchiveValues(ar, 1, 80), 256); // 320 wanted: the second chunk is short
    }
}
