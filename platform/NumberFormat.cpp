#include "platform/NumberFormat.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/CLocale.h"

namespace {

// printf pieces always go through the C-locale formatter.
template <class... Args>
std::string Raw(const char* format, Args... args)
{
    return FormatCLocale(format, args...);
}

// Widens the exponent of an e-form text ("1.5e-05") to three digits.
void WidenExponent(std::string& s)
{
    const size_t e = s.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= s.size())
        return;
    size_t digits = e + 1;
    if (s[digits] == '+' || s[digits] == '-')
        ++digits;
    const size_t count = s.size() - digits;
    if (count < 3)
        s.insert(digits, 3 - count, '0');
}

// Adds one unit in the last digit of a text of digits and at most one
// point; answers true when the carry ran out of the first digit.
bool IncrementDigits(std::string& s)
{
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] == '.')
            continue;
        if (s[i] == '9') {
            s[i] = '0';
            continue;
        }
        ++s[i];
        return false;
    }
    return true;
}

// The exact decimal expansion of a positive finite double ends at the
// decimal position 10^q, where 2^q is the lowest set bit of the value when
// q < 0 (the last digit is then 5). For integral values (q >= 0) the last
// non-zero digit is 5 exactly when the odd part holds more factors of five
// than q, and it then stands at 10^q. Halfway cases are possible only when
// that last digit is 5, one place beyond the last digit kept.
struct ExactTail {
    int q;      // decimal position of the last significant digit
    bool five;  // that digit is 5
};

ExactTail TailOf(double ax)
{
    int e = 0;
    const double f = std::frexp(ax, &e); // ax = f * 2^e, f in [0.5, 1)
    std::uint64_t mant = std::uint64_t(std::ldexp(f, 53));
    int q = e - 53;
    while ((mant & 1u) == 0) {
        mant >>= 1;
        ++q;
    }
    if (q < 0)
        return {q, true};
    int fives = 0;
    while (mant % 5u == 0) {
        mant /= 5u;
        ++fives;
    }
    return {q, fives > q};
}

// floor(log10(ax)) for a positive finite double, exactly.
int DecimalExponent(double ax)
{
    const std::string s = Raw("%.24e", ax);
    const size_t e = s.find('e');
    return e == std::string::npos ? 0 : std::atoi(s.c_str() + e + 1);
}

// Fixed form of a non-negative finite value with prec decimals.
std::string FixedForm(double ax, int prec, bool alt)
{
    const ExactTail t = ax > 0 ? TailOf(ax) : ExactTail{0, false};
    if (!(t.five && t.q == -(prec + 1)))
        return alt ? Raw("%#.*f", prec, ax) : Raw("%.*f", prec, ax);
    // Exactly halfway: the text with one more decimal is exact and ends in
    // 5; drop it and round the rest up.
    std::string s = Raw("%.*f", prec + 1, ax);
    s.pop_back();
    if (prec == 0)
        s.pop_back(); // the point
    if (IncrementDigits(s))
        s.insert(s.begin(), '1');
    if (alt && prec == 0)
        s += '.';
    return s;
}

// Exponent form of a non-negative finite value with prec decimals in the
// mantissa; lower-case 'e', exponent with at least three digits. The
// decimal exponent of the result is stored in *exponent.
std::string ExponentForm(double ax, int prec, bool alt, int* exponent)
{
    bool halfway = false;
    if (ax > 0) {
        const ExactTail t = TailOf(ax);
        if (t.five) {
            // The exact expansion has x10 + 1 - q significant digits; a
            // halfway case needs prec + 2 of them. Only a near candidate
            // pays for the exact exponent.
            const int estimate = int(std::floor(std::log10(ax)));
            const int wanted = prec + 1 + t.q;
            if (wanted >= estimate - 1 && wanted <= estimate + 1)
                halfway = DecimalExponent(ax) == wanted;
        }
    }
    std::string s;
    if (!halfway) {
        s = alt ? Raw("%#.*e", prec, ax) : Raw("%.*e", prec, ax);
    } else {
        s = Raw("%.*e", prec + 1, ax);
        const size_t e = s.find('e');
        std::string mantissa = s.substr(0, e);
        int x10 = std::atoi(s.c_str() + e + 1);
        mantissa.pop_back();
        if (prec == 0)
            mantissa.pop_back();
        if (IncrementDigits(mantissa)) {
            // 9.99 became 0.00: the value is 1.00 times the next power.
            mantissa[0] = '1';
            ++x10;
        }
        if (alt && prec == 0)
            mantissa += '.';
        s = mantissa + Raw("e%+d", x10);
    }
    const size_t e = s.find('e');
    if (exponent)
        *exponent = e == std::string::npos ? 0 : std::atoi(s.c_str() + e + 1);
    WidenExponent(s);
    return s;
}

// The %g rule on top of the two forms above.
std::string GeneralForm(double ax, int prec, bool alt)
{
    const int p = prec == 0 ? 1 : prec;
    int x10 = 0;
    std::string s = ExponentForm(ax, p - 1, alt, &x10);
    if (p > x10 && x10 >= -4)
        s = FixedForm(ax, p - 1 - x10, alt);
    if (!alt) {
        const size_t e = s.find('e');
        std::string tail = e == std::string::npos ? std::string() : s.substr(e);
        std::string body = s.substr(0, e);
        if (body.find('.') != std::string::npos) {
            while (!body.empty() && body.back() == '0')
                body.pop_back();
            if (!body.empty() && body.back() == '.')
                body.pop_back();
        }
        s = body + tail;
    }
    return s;
}

struct Conversion {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    std::string length;
    char conversion = 0;
};

std::string Pad(const Conversion& conv, const std::string& sign, const std::string& body, bool zeroAllowed)
{
    const size_t len = sign.size() + body.size();
    if (conv.width <= 0 || size_t(conv.width) <= len)
        return sign + body;
    const size_t fill = size_t(conv.width) - len;
    if (conv.left)
        return sign + body + std::string(fill, ' ');
    if (conv.zero && zeroAllowed)
        return sign + std::string(fill, '0') + body;
    return std::string(fill, ' ') + sign + body;
}

std::string FormatFloat(const Conversion& conv, double v)
{
    const char c = conv.conversion;
    const bool upper = c == 'E' || c == 'G' || c == 'F';
    std::string sign = std::signbit(v) ? "-" : conv.plus ? "+" : conv.space ? " " : "";
    std::string body;
    const bool finite = std::isfinite(v);
    if (!finite) {
        body = std::isnan(v) ? "nan" : "inf";
    } else {
        const double ax = std::fabs(v);
        const int prec = conv.precision < 0 ? 6 : conv.precision;
        switch (c) {
        case 'e':
        case 'E':
            body = ExponentForm(ax, prec, conv.alt, nullptr);
            break;
        case 'g':
        case 'G':
            body = GeneralForm(ax, prec, conv.alt);
            break;
        case 'a':
        case 'A':
            body = conv.precision < 0 ? Raw(conv.alt ? "%#a" : "%a", ax)
                                      : Raw(conv.alt ? "%#.*a" : "%.*a", conv.precision, ax);
            break;
        default:
            body = FixedForm(ax, prec, conv.alt);
            break;
        }
    }
    if (upper || c == 'A')
        for (char& ch : body)
            if (ch >= 'a' && ch <= 'z')
                ch = char(ch - 'a' + 'A');
    return Pad(conv, sign, body, finite);
}

// The conversion without its '*' arguments, with width and precision as
// numbers, for vsnprintf.
std::string RebuildSpec(const Conversion& conv, const std::string& length)
{
    std::string f = "%";
    if (conv.left)
        f += '-';
    if (conv.plus)
        f += '+';
    if (conv.space)
        f += ' ';
    if (conv.alt)
        f += '#';
    if (conv.zero)
        f += '0';
    if (conv.width > 0)
        f += std::to_string(conv.width);
    if (conv.precision >= 0)
        f += '.' + std::to_string(conv.precision);
    f += length;
    f += conv.conversion;
    return f;
}

} // namespace

std::string NumFormatV(const char* format, va_list args)
{
    CCLocaleScope cLocale;
    std::string out;
    if (!format)
        return out;
    va_list ap;
    va_copy(ap, args);
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            const char* next = std::strchr(p, '%');
            const size_t n = next ? size_t(next - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        Conversion conv;
        for (;; ++p) {
            if (*p == '-')
                conv.left = true;
            else if (*p == '+')
                conv.plus = true;
            else if (*p == ' ')
                conv.space = true;
            else if (*p == '#')
                conv.alt = true;
            else if (*p == '0')
                conv.zero = true;
            else
                break;
        }
        if (*p == '*') {
            const int w = va_arg(ap, int);
            if (w < 0) {
                conv.left = true;
                conv.width = w == INT_MIN ? INT_MAX : -w;
            } else {
                conv.width = w;
            }
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') {
                conv.width = conv.width < 100000000 ? conv.width * 10 + (*p - '0') : conv.width;
                ++p;
            }
        }
        if (*p == '.') {
            ++p;
            conv.precision = 0;
            if (*p == '*') {
                const int pr = va_arg(ap, int);
                conv.precision = pr < 0 ? -1 : pr;
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') {
                    conv.precision = conv.precision < 100000000 ? conv.precision * 10 + (*p - '0') : conv.precision;
                    ++p;
                }
            }
        }
        // Keep precision and width within what a text can reasonably hold.
        if (conv.precision > 4096)
            conv.precision = 4096;
        if (conv.width > 65536)
            conv.width = 65536;
        while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't')
            conv.length += *p++;
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            conv.length = "ll";
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            conv.length.clear();
            p += 3;
        }
        conv.conversion = *p;
        if (!*p) {
            out.append(start);
            break;
        }
        ++p;
        const std::string& len = conv.length;
        switch (conv.conversion) {
        case 'd':
        case 'i': {
            long long v;
            if (len == "ll" || len == "q" || len == "j")
                v = va_arg(ap, long long);
            else if (len == "l" || len == "z" || len == "t")
                v = va_arg(ap, long);
            else
                v = va_arg(ap, int);
            if (len == "h")
                v = short(v);
            else if (len == "hh")
                v = static_cast<signed char>(v);
            out += Raw(RebuildSpec(conv, "ll").c_str(), v);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            unsigned long long v;
            if (len == "ll" || len == "q" || len == "j")
                v = va_arg(ap, unsigned long long);
            else if (len == "l" || len == "z" || len == "t")
                v = va_arg(ap, unsigned long);
            else
                v = va_arg(ap, unsigned int);
            if (len == "h")
                v = static_cast<unsigned short>(v);
            else if (len == "hh")
                v = static_cast<unsigned char>(v);
            out += Raw(RebuildSpec(conv, "ll").c_str(), v);
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            const double v = len == "L" ? double(va_arg(ap, long double)) : va_arg(ap, double);
            out += FormatFloat(conv, v);
            break;
        }
        case 'c':
            if (len == "l")
                out += Raw(RebuildSpec(conv, "l").c_str(), va_arg(ap, wint_t));
            else
                out += Raw(RebuildSpec(conv, "").c_str(), va_arg(ap, int));
            break;
        case 's':
            if (len == "l") {
                const wchar_t* ws = va_arg(ap, const wchar_t*);
                out += Raw(RebuildSpec(conv, "l").c_str(), ws ? ws : L"(null)");
            } else {
                const char* s = va_arg(ap, const char*);
                out += Raw(RebuildSpec(conv, "").c_str(), s ? s : "(null)");
            }
            break;
        case 'p':
            out += Raw(RebuildSpec(conv, "").c_str(), va_arg(ap, void*));
            break;
        case 'n':
            (void)va_arg(ap, void*); // never written through
            break;
        default:
            out.append(start, size_t(p - start));
            break;
        }
    }
    va_end(ap);
    return out;
}

std::string NumFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = NumFormatV(format, args);
    va_end(args);
    return s;
}

int NumPrintfV(char* buffer, size_t size, const char* format, va_list args)
{
    const std::string s = NumFormatV(format, args);
    if (buffer && size > 0) {
        const size_t n = s.size() < size ? s.size() : size - 1;
        std::memcpy(buffer, s.data(), n);
        buffer[n] = '\0';
    }
    return s.size() > size_t(INT_MAX) ? INT_MAX : int(s.size());
}

int NumPrintf(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = NumPrintfV(buffer, size, format, args);
    va_end(args);
    return n;
}

bool FormatTakesArguments(const char* format, const char* kinds)
{
    const char* kind = kinds;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        const bool isLong = *p == 'l';
        if (isLong)
            ++p;
        char found = 0;
        if (*p == 's' && !isLong)
            found = 's';
        else if ((*p == 'd' || *p == 'i') && !isLong)
            found = 'd';
        else if (*p && std::strchr("eEfFgG", *p))
            found = 'f';
        if (found == 0 || *kind != found)
            return false;
        ++kind;
    }
    return *kind == 0;
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

double ScanDouble(const char* text, const char** end)
{
    if (end)
        *end = text;
    if (!text)
        return 0.0;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    // The number is the sign, digits and point from `start`, then the
    // exponent's sign and digits after an 'e' (for 'e', 'E', 'd' or 'D').
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    size_t digits = 0;
    while (IsDigit(*p)) {
        ++p;
        ++digits;
    }
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) {
            ++p;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    const char* mantissaEnd = p;
    const char* exponent = p;
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q)) {
            exponent = p + 1;
            while (IsDigit(*q))
                ++q;
            p = q;
        }
    }
    if (end)
        *end = p;
    // Numbers of usual length are put together on the stack: a reader
    // scans millions of them.
    const size_t mantissa = size_t(mantissaEnd - start);
    const size_t exponentLength = size_t(p - exponent);
    const size_t length = mantissa + (exponentLength ? 1 + exponentLength : 0);
    char small[64];
    std::string large;
    char* number = small;
    if (length >= sizeof small) {
        large.resize(length);
        number = large.data();
    }
    std::memcpy(number, start, mantissa);
    if (exponentLength) {
        number[mantissa] = 'e';
        std::memcpy(number + mantissa + 1, exponent, exponentLength);
    }
    number[length] = '\0';
    // from_chars rounds as strtod does, without the locale switch that
    // strtod needs; a number it refuses (out of range) goes to strtod.
    const char* digitsStart = number[0] == '+' ? number + 1 : number;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(digitsStart, number + length, value, std::chars_format::general);
    if (error == std::errc() && stop == number + length)
        return value;
    CCLocaleScope cLocale;
    return std::strtod(number, nullptr);
}

int ScanInt(const char* text, const char** end)
{
    if (end)
        *end = text;
    if (!text)
        return 0;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (!IsDigit(*p))
        return 0;
    long long v = 0;
    while (IsDigit(*p)) {
        if (v <= 1LL << 40)
            v = v * 10 + (*p - '0');
        ++p;
    }
    if (end)
        *end = p;
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}
