/*
 * Checks that numbers are written and read as the old run-time did it, whatever the C library or
 * the current locale would do. One table of double cases drives two tests, once under the locale
 * in force and once under a German one, so a row added there is checked in both. Further tests
 * cover integers and strings, the bounded buffer, the check of a format against its argument
 * kinds, and the scanners. The last test joins both directions by scanning what the formatter
 * wrote.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdarg>
#include <climits>
#include <clocale>
#include <cmath>
#include <string>

#include "platform/NumberFormat.h"

namespace {

// The I64 length and a null string are what the old callers pass; the
// compiler's printf checks do not know them, so they go through the va_list form.
std::string Unchecked(const char* format, ...)
{
    // The string is built before va_end, since the arguments may not be read after it.
    va_list args;
    va_start(args, format);
    std::string s = NumFormatV(format, args);
    va_end(args);
    return s;
}

// Each case formats one value (double or int) with one format; the
// precision case passes "%.*G" style formats their precision first.
struct FormatCase {
    const char* format;
    int precision; // -1: format takes no '*' precision
    double value;
    const char* expected;
};

// Without a precision, %G keeps six significant digits and takes the exponent form once the
// exponent reaches six: 123456.0 stays fixed, while 1234567.0 becomes 1.23457E+006. The form is
// chosen after rounding, so 999.5 with three digits rounds up to 1000 and is written 1E+003.
const FormatCase kDoubleCases[] = {
    // Exponents as the old run-time wrote them: at least three digits.
    {"%G", -1, 123456789.5, "1.23457E+008"},
    {"%G", -1, 1e10, "1E+010"},
    {"%G", -1, 1e-7, "1E-007"},
    {"%G", -1, 1.5e-5, "1.5E-005"},
    {"%G", -1, 1234567.5, "1.23457E+006"},
    {"%G", -1, 1234567.0, "1.23457E+006"},
    {"%g", -1, 1e-5, "1e-005"},
    {"%g", -1, 1e6, "1e+006"},
    {"%e", -1, 0.0, "0.000000e+000"},
    {"%E", -1, 1.5e-5, "1.500000E-005"},
    {"%G", -1, 1e300, "1E+300"},
    {"%G", -1, 1e-300, "1E-300"},
    {"%G", -1, DBL_MAX, "1.79769E+308"},
    {"%G", -1, 4.9406564584124654e-324, "4.94066E-324"},
    // %G switches to the fixed form within its range and trims zeros.
    {"%G", -1, 100000.0, "100000"},
    {"%G", -1, 0.0001, "0.0001"},
    {"%G", -1, 2.5, "2.5"},
    {"%G", -1, 0.0, "0"},
    {"%G", -1, 123456.0, "123456"},
    {"%#G", -1, 2.0, "2.00000"},
    {"%+G", -1, 2.0, "+2"},
    // %.*G counts significant digits; 0 counts as 1.
    {"%.*G", 3, 0.0004, "0.0004"},
    {"%.*G", 3, 1.0004, "1"},
    {"%.*G", 3, 2.5, "2.5"},
    {"%.*G", 4, 0.00005, "5E-005"},
    {"%.*G", 0, 123.0, "1E+002"},
    {"%.*G", 2, 0.0001234, "0.00012"},
    {"%.13G", -1, 0.1, "0.1"},
    {"%.13G", -1, 1.0 / 3.0, "0.3333333333333"},
    {"%.13G", -1, 1e15, "1E+015"},
    {"%.13G", -1, -2.75, "-2.75"},
    // Fixed forms.
    {"%f", -1, 0.0000001, "0.000000"},
    {"%.0f", -1, 3.0000001, "3"},
    {"%.*f", 2, 2.5, "2.50"},
    {"%.*f", 3, 2.25, "2.250"},
    {"%f", -1, 1e20, "100000000000000000000.000000"},
    {"%.6f", -1, 0.1, "0.100000"},
    // Exact halves go away from zero, as the old run-time rounded them.
    {"%.0f", -1, 0.5, "1"},
    {"%.0f", -1, 2.5, "3"},
    {"%.0f", -1, -2.5, "-3"},
    {"%.2f", -1, 0.125, "0.13"},
    {"%.1f", -1, 9.95, "9.9"}, // 9.95 is below the half in binary
    {"%.1f", -1, 9.75, "9.8"},
    {"%.0E", -1, 2.5, "3E+000"},
    {"%.0e", -1, 9.5, "1e+001"},
    {"%.2G", -1, 0.125, "0.13"},
    {"%.1G", -1, 0.25, "0.3"},
    {"%.2G", -1, 250.0, "2.5E+002"},
    {"%.1G", -1, 250.0, "3E+002"},
    {"%.3G", -1, 999.5, "1E+003"},
    // Negative zero keeps its sign as printf does.
    {"%G", -1, -0.0, "-0"},
    {"%.3f", -1, -0.0, "-0.000"},
    // Width counts the widened exponent.
    {"%12.3E", -1, 1.5e-5, "  1.500E-005"},
    {"%012.3E", -1, -1.5e-5, "-01.500E-005"},
    {"%-10G", -1, 1e10, "1E+010    "},
    {"%8.2f", -1, -3.14159, "   -3.14"},
};

std::string FormatOne(const FormatCase& c)
{
    // The precision is passed only when the row has one. A row with '*' and -1 would hand the
    // double to a conversion that expects an int first.
    return c.precision >= 0 ? NumFormat(c.format, c.precision, c.value) : NumFormat(c.format, c.value);
}

TEST(NumberFormat, FormatsDoublesAsTheOldRunTime)
{
    for (const FormatCase& c : kDoubleCases)
        EXPECT_EQ(FormatOne(c), c.expected) << c.format << " of " << c.value;
}

TEST(NumberFormat, IntegersStringsAndMixedFormats)
{
    EXPECT_EQ(NumFormat("%7u", 12u), "     12");
    EXPECT_EQ(NumFormat("%8d%8d", 110, -3), "     110      -3");
    EXPECT_EQ(NumFormat("%c%.7u", 'S', 20u), "S0000020");
    EXPECT_EQ(NumFormat("%dH%s%c", 5, "abcde", ','), "5Habcde,");
    EXPECT_EQ(NumFormat("%16s|%8s|", "", "VIEW"), "                |    VIEW|");
    EXPECT_EQ(NumFormat("%d,%d,%d,%d,%d,", 32, 38, 6, 308, 15), "32,38,6,308,15,");
    EXPECT_EQ(Unchecked("%I64d %lld %ld", 1LL << 40, -5LL, 7L), "1099511627776 -5 7");
    // 12.25 is exact in binary, so this is a true half and goes away from zero to 12.3, then is
    // padded to five characters.
    EXPECT_EQ(NumFormat("%5.1f%%", 12.25), " 12.3%");
    // Text that merely looks like an exponent is left alone.
    EXPECT_EQ(NumFormat("%s %G", "1E+05", 1e5), "1E+05 100000");
    // Each '*' takes its width from the arguments before the value: 4 and 7 give three blanks and
    // 7, 3 and 8 with '-' give 8 and two blanks.
    EXPECT_EQ(NumFormat("%*d|%-*d|", 4, 7, 3, 8), "   7|8  |");
    EXPECT_EQ(Unchecked("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(NumberFormat, BoundedBufferIsCutAndTerminated)
{
    char buf[8];
    // The result is the length of the whole text, not of what fitted: 1.23457E+008 has 12
    // characters, of which the buffer holds seven and the terminator. A result of the buffer size
    // or more thus means a cut.
    EXPECT_EQ(NumPrintf(buf, sizeof buf, "%G", 123456789.5), 12);
    EXPECT_STREQ(buf, "1.23457");
    EXPECT_EQ(NumPrintf(buf, sizeof buf, "%d", 42), 2);
    EXPECT_STREQ(buf, "42");
    // Both sides of the buffer's end: seven characters fit, eight are cut.
    EXPECT_EQ(NumPrintf(buf, sizeof buf, "%d", 1234567), 7);
    EXPECT_STREQ(buf, "1234567");
    EXPECT_EQ(NumPrintf(buf, sizeof buf, "%d", 12345678), 8);
    EXPECT_STREQ(buf, "1234567");
}

TEST(NumberFormat, FormatTakesOnlyTheGivenArguments)
{
    // Each letter of kinds stands for one argument, and conversions must match in number, order
    // and size. %lf passes because the l changes nothing for a double, while %ld and %Lf would
    // read a wider type than the one given. A '*' is refused because it takes an extra int.
    const struct {
        const char* format;
        const char* kinds;
        bool takes;
    } cases[] = {
        {"no conversion, 100%% sure", "", true},
        {"no conversion", "d", false},
        {"Record %s line %d", "sd", true},
        {"Record %-10s line %05i", "sd", true},
        {"Record %d line %s", "sd", false},
        {"Record %s", "sd", false},
        {"Record %s line %d", "s", false},
        {"%ld records", "d", false},
        {"%*d records", "d", false},
        {"%x records", "d", false},
        {"%n", "d", false},
        {"at least %.3f mm", "f", true},
        {"at least %lf mm", "f", true},
        {"at least %10.2E", "f", true},
        {"at least %g and %g", "f", false},
        {"at least %Lf", "f", false},
        {"at least %ls", "s", false},
        {"trailing %", "", false},
        {"trailing %.", "f", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " / " + c.kinds);
        EXPECT_EQ(FormatTakesArguments(c.format, c.kinds), c.takes);
    }
}

TEST(NumberFormat, SameTextUnderAGermanLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    char probe[32];
    // The plain library call shows that the locale really writes a comma. Without this check the
    // test could pass with nothing switched.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const std::string germanProbe = probe;
    // Differences are gathered and checked only after the old locale is back, so that a failure
    // cannot leave the German one in force for later tests.
    std::string differences;
    for (const FormatCase& c : kDoubleCases) {
        const std::string got = FormatOne(c);
        if (got != c.expected)
            differences += std::string(c.format) + " -> " + got + "\n";
    }
    // A scanner that followed the locale would stop at the point and give 1 instead of 150.
    const double scanned = ScanDouble("1.5D2");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(germanProbe, "1,5") << "the locale did not switch the decimal point";
    EXPECT_EQ(differences, "");
    EXPECT_EQ(scanned, 150.0);
}

struct ScanCase {
    const char* text;
    double value;
    // Leading blanks count too: "  -3.25e+1xyz" takes two blanks and eight characters, so 10.
    // Where no digit is found the count is 0, even after a sign, and an exponent without digits is
    // left unread, so "1e+" takes 1.
    int consumed; // characters taken by the number
};

TEST(NumberFormat, ScansDoublesLikeAtof)
{
    const ScanCase cases[] = {
        {"1.5D2", 150.0, 5},
        {"1.5d-3", 0.0015, 6},
        {"  -3.25e+1xyz", -32.5, 10},
        {".5", 0.5, 2},
        {"5.", 5.0, 2},
        {"+2.5E+07", 2.5e7, 8},
        {"1e", 1.0, 1},
        {"1e+", 1.0, 1},
        {"1,5", 1.0, 1},
        {"abc", 0.0, 0},
        {"", 0.0, 0},
        {"-", 0.0, 0},
        {"+.e5", 0.0, 0},
        {"0x1A", 0.0, 1},
        {"inf", 0.0, 0},
        {"nan", 0.0, 0},
        {"2.;", 2.0, 2},
    };
    for (const ScanCase& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(ScanDouble(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
    // Out of range, the scan gives infinity above and zero below; a null text reads as zero.
    EXPECT_TRUE(std::isinf(ScanDouble("1e999")));
    EXPECT_EQ(ScanDouble("1e-999"), 0.0);
    EXPECT_EQ(ScanDouble(nullptr), 0.0);
}

TEST(NumberFormat, ScansIntegersLikeAtoi)
{
    // Values beyond int are clamped to INT_MAX or INT_MIN instead of wrapping, and a second sign
    // ends the number before any digit, so "--5" is 0.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"  42abc", 42}, {"-17", -17}, {"+5", 5},     {"--5", 0},   {"2.", 2},  {"1-2", 1},
        {"", 0},         {"x1", 0},    {"007", 7},    {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},       {"-2147483648", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanInt(c.text), c.value) << c.text;
}

TEST(NumberFormat, WrittenNumbersReadBack)
{
    const double values[] = {0.1, -2.75, 1.0 / 3.0, 123456.789, 1e-300, 6.02214076e23};
    for (double v : values) {
        // Seventeen significant digits are enough to tell any two doubles apart, so the comparison
        // can be exact. The scanner must also accept the three-digit exponents written here, as in
        // 1e-300.
        const std::string text = NumFormat("%.17G", v);
        EXPECT_EQ(ScanDouble(text.c_str()), v) << text;
    }
}

} // namespace
