/*
 * Rounds and formats numbers, checks and parses number texts, edits strings in place, splits
 * paths, stores settings and skips or fills reserved archive bytes. No function keeps state of its
 * own between calls; they build on one another instead. FormatNumber takes its tolerance from
 * IntPower and its whole-number test from RoundToInt, and ParseNumberField lets IsNumberText vet a
 * copy before ScanDouble converts it. The in-place text functions need a writable, zero-terminated
 * string, and those that lengthen it need the extra room from the caller. The profile writers
 * without a store argument forward to the overload that takes one.
 */
#include "geometry/core/CommonHelpers.h"

#include "geometry/core/GeoConst.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/CArchive.h"
#include "platform/CDC.h"
#include "platform/HostHooks.h"
#include "platform/NumberFormat.h"
#include "platform/Profile.h"

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

int RoundToInt(double x)
{
    // NaN has to go first: it compares false with both limits below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(x))
        return 0;
    const double shifted = x < 0.0 ? x - 0.5 : x + 0.5;
    // The limits are tested on the double because converting an out-of-range value to int is
    // undefined. In range the cast truncates toward zero: -2.5 becomes -3.0 and gives -3, 2.4
    // becomes 2.9 and gives 2.
    if (shifted >= double(INT_MAX))
        return INT_MAX;
    if (shifted <= double(INT_MIN))
        return INT_MIN;
    return int(shifted);
}

double IntPower(double x, int n)
{
    // The magnitude of INT_MIN does not fit an int: work unsigned.
    unsigned bits = n < 0 ? 0u - unsigned(n) : unsigned(n);
    double result = 1.0;
    double square = x;
    // Walks the exponent's bits from the lowest, with square holding x^1, x^2, x^4 and so on. For
    // x = 3, n = 5 (binary 101) the result takes 3, skips 9 and takes 81, which gives 243.
    while (bits != 0) {
        if (bits & 1u)
            result *= square;
        // Also runs once after the top bit; an overflow there is harmless because result no longer
        // reads square.
        square *= square;
        bits >>= 1;
    }
    return n < 0 ? 1.0 / result : result;
}

CString FormatNumber(double x, int precision)
{
    const double tol = precision == 0 ? GEO_TOL : 1.0 / IntPower(10.0, precision);
    const int k = RoundToInt(x);
    // Values that round to 0 stay out of the whole-number form, so with precision 3 a 0.0004 is
    // written "0.000" and cut to "0.00" instead of becoming "0". Beyond the int range k is
    // clamped, the difference is large and the decimal form is used as well.
    if (k != 0 && std::fabs(x - k) < tol)
        return CString(NumFormat("%.0f", x));
    if (precision == 0)
        return CString(NumFormat("%f", x));
    // Just one zero goes: with precision 3, 2.5 is printed as "2.500" and returned as "2.50".
    std::string text = NumFormat("%.*f", precision, x);
    if (!text.empty() && text.back() == '0')
        text.pop_back();
    return CString(std::move(text));
}

void FormatNumber(char* buf, double x, int precision)
{
    if (!buf)
        return;
    const CString text = FormatNumber(x, precision);
    // At most 31 characters are copied, which leaves the last place for the terminator.
    const size_t n = std::min<size_t>(size_t(text.GetLength()), FORMAT_NUMBER_SIZE - 1);
    std::memcpy(buf, text.GetString(), n);
    buf[n] = '\0';
}

namespace {

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Skips leading blanks and cuts trailing blanks in place; answers the start.
char* SkipAndCutBlanks(char* s)
{
    while (*s == ' ')
        ++s;
    size_t len = std::strlen(s);
    while (len > 0 && s[len - 1] == ' ')
        s[--len] = '\0';
    return s;
}

} // namespace

BOOL IsNumberText(char* s)
{
    if (!s)
        return FALSE;
    // The caller's buffer loses its trailing blanks even when the text is then rejected; its
    // leading blanks stay, since only the pointer moves past them.
    const char* p = SkipAndCutBlanks(s);
    if (!*p)
        return FALSE;
    bool signDone = false; // S: no sign allowed any more
    bool pointSeen = false; // P: point or exponent seen
    bool expSeen = false; // E
    bool intDigit = false, fracDigit = false, expDigit = false;
    for (; *p; ++p) {
        const char ch = *p;
        if (ch == '+' || ch == '-') {
            if (signDone)
                return FALSE;
            signDone = true;
        } else if (ch == '.') {
            if (pointSeen)
                return FALSE;
            pointSeen = true;
            signDone = true;
        } else if (ch == 'E' || ch == 'e') {
            if (expSeen || !(intDigit || fracDigit))
                return FALSE;
            // An exponent may bring a sign of its own but no point: "1E-5" passes, "1E2.5" fails
            // at the point, and "1E" fails at the end for want of an exponent digit.
            signDone = false;
            pointSeen = true;
            expSeen = true;
        } else if (IsDigit(ch)) {
            if (expSeen)
                expDigit = true;
            else if (pointSeen)
                fracDigit = true;
            else
                intDigit = true;
            signDone = true;
        } else {
            return FALSE;
        }
    }
    return (intDigit || fracDigit) && (!expSeen || expDigit);
}

BOOL IsIntegerText(char* s)
{
    if (!s)
        return FALSE;
    const char* p = SkipAndCutBlanks(s);
    if (!*p)
        return FALSE;
    // Only here is a sign accepted, so "1-2" fails in the loop. The range is not checked: more
    // digits than an int can hold still pass.
    if (*p == '+' || *p == '-')
        ++p;
    for (; *p; ++p)
        if (!IsDigit(*p))
            return FALSE;
    return TRUE;
}

bool IsNumberChar(char ch)
{
    // strchr also finds the terminator, so '\0' is excluded explicitly; the scan in
    // ParseNumberField relies on false there.
    return IsDigit(ch) || (ch != '\0' && std::strchr(".-+EeDd", ch) != nullptr);
}

bool IsSignedDigitChar(char ch)
{
    return IsDigit(ch) || ch == '-' || ch == '+';
}

BOOL ParseDouble(const char* str, double& out)
{
    // Set before any test, so a failure leaves 0.0, whereas ParseNumberField keeps the old value.
    out = 0.0;
    CString text(str);
    text.Trim();
    if (text.IsEmpty())
        return FALSE;
    const double value = ScanDouble(text.GetString());
    // A number beyond the range of a double would come back infinite.
    if (!std::isfinite(value))
        return FALSE;
    out = value;
    return TRUE;
}

BOOL ParseNumberField(const char* s, double& out)
{
    if (!s)
        return FALSE;
    // IsNumberText cuts blanks in its argument, so it gets a copy and s stays untouched.
    std::string copy(s);
    if (!IsNumberText(copy.data()))
        return FALSE;
    CString text(copy.c_str()); // trailing blanks are already cut
    text.Trim();
    int run = 0;
    while (run < text.GetLength() && IsNumberChar(text.GetString()[run]))
        ++run;
    // IsNumberText has passed only characters that IsNumberChar accepts, so the run covers the
    // whole trimmed text and this limits its length.
    if (run > 100)
        return FALSE;
    const double value = ScanDouble(text.Left(run).GetString());
    if (!std::isfinite(value))
        return FALSE;
    out = value;
    return TRUE;
}

// Made for repeated calls on one cursor: "12, -7" gives 12, then -7, then FALSE with out
// unchanged. A run such as "3-4" is passed over as a whole, so the next call starts after the 4.
BOOL ParseNextInt(int& out, const char*& cursor)
{
    if (!cursor)
        return FALSE;
    while (*cursor && !IsSignedDigitChar(*cursor))
        ++cursor;
    if (!*cursor)
        return FALSE;
    out = ScanInt(cursor);
    while (*cursor && IsSignedDigitChar(*cursor))
        ++cursor;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

void TrimLeadingBlanks(char* s)
{
    if (!s)
        return;
    size_t skip = 0;
    while (s[skip] == ' ')
        ++skip;
    // The ranges overlap, hence memmove; the + 1 carries the terminator along.
    if (skip > 0)
        std::memmove(s, s + skip, std::strlen(s + skip) + 1);
}

void TrimTrailingBlanks(char* s)
{
    if (!s)
        return;
    size_t len = std::strlen(s);
    while (len > 1 && s[len - 1] == ' ')
        s[--len] = '\0';
}

void TrimBlanks(char* s)
{
    // This order matters for a text of blanks only: it is already empty when the trailing trim
    // runs, so no blank is kept.
    TrimLeadingBlanks(s);
    TrimTrailingBlanks(s);
}

void TrimBlanksInPlace(char* s)
{
    if (!s)
        return;
    TrimLeadingBlanks(s);
    size_t len = std::strlen(s);
    while (len > 0 && s[len - 1] == ' ')
        s[--len] = '\0';
}

int CenterString(char* s, int width)
{
    if (!s)
        return 0;
    const int len = int(std::strlen(s));
    // An odd difference loses one column: length 5 in width 10 gives 2 blanks on each side and a
    // new length of 9. A difference of 1 gives no padding.
    const int pad = (width - len) / 2;
    if (pad <= 0)
        return len;
    // The text must move before the blanks are written, or they would overwrite its start.
    std::memmove(s + pad, s, size_t(len));
    std::memset(s, ' ', size_t(pad));
    std::memset(s + pad + len, ' ', size_t(pad));
    s[len + 2 * pad] = '\0';
    return len + 2 * pad;
}

int QuoteString(char* s, int size)
{
    if (!s)
        return 1;
    const int len = int(std::strlen(s));
    // Two quotes and the terminator: "ab" needs a size of at least 5.
    if (size < len + 3)
        return 1;
    std::memmove(s + 1, s, size_t(len));
    s[0] = '"';
    s[len + 1] = '"';
    s[len + 2] = '\0';
    return 0;
}

int SetLastChar(char* s, char ch)
{
    if (!s)
        return 0;
    const int len = int(std::strlen(s));
    if (len > 0)
        s[len - 1] = ch;
    return len;
}

void FillAndTerminate(char* buf, char ch, int n)
{
    if (!buf)
        return;
    if (n > 0)
        std::memset(buf, ch, size_t(n));
    // buf needs n + 1 characters; n of zero or less gives the empty string.
    buf[n > 0 ? n : 0] = '\0';
}

CString FitTextWithEllipsis(CDC* dc, const CString& text, int right, int left)
{
    if (text.IsEmpty() || !dc)
        return text;
    const int room = right - left;
    if (dc->GetTextExtent(text).cx <= room)
        return text;
    const std::string& s = text.std();
    // Cut only between whole UTF-8 characters (never before a
    // continuation byte).
    auto isStart = [&](size_t i) { return (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80; };
    CString shortened = text;
    // Finds the byte length of the first character, the shortest start to keep. As it is at least
    // 1, the unsigned index below cannot wrap past 0.
    size_t firstEnd = 1;
    while (firstEnd < s.size() && !isStart(firstEnd))
        ++firstEnd;
    // Tries the longest start first, so the first fit is the best one. If none fits, the last pass
    // leaves the first character with the dots. A text of a single character never enters the loop
    // and comes back as it is.
    for (size_t i = s.size() - 1; i >= firstEnd; --i) {
        if (!isStart(i))
            continue;
        shortened = CString(s.substr(0, i)) + "...";
        if (dc->GetTextExtent(shortened).cx <= room)
            break;
    }
    return shortened;
}

// ---------------------------------------------------------------------------
// Paths and files
// ---------------------------------------------------------------------------

namespace {

int LastSeparator(const CString& path)
{
    // ReverseFind answers -1 for no match, so the larger value is the last separator of either
    // kind, or -1 when there is none.
    return std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
}

} // namespace

CString GetFileExtension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    return dot < 0 ? CString() : path.Mid(dot + 1);
}

BOOL TruncateAfterLastBackslash(CString& path)
{
    const int pos = LastSeparator(path);
    if (pos < 0)
        return FALSE;
    path = path.Left(pos + 1);
    return TRUE;
}

CString GetFileDirectory(const CString& path)
{
    const int pos = LastSeparator(path);
    if (pos >= 0)
        return path.Left(pos + 1);
    // No directory: only a drive such as "C:" remains.
    const std::string& s = path.std();
    // "C:part.txt" gives "C:"; a plain name such as "part.txt" gives an empty string.
    if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')))
        return path.Left(2);
    return CString();
}

// ---------------------------------------------------------------------------
// Profile, registry and system
// ---------------------------------------------------------------------------

BOOL WriteProfileDouble(const char* section, const char* entry, double x)
{
    return WriteProfileDouble(AfxGetProfile(), section, entry, x);
}

BOOL WriteProfileDouble(CProfile& profile, const char* section, const char* entry, double x)
{
    // Keeps 13 significant digits, so a value read back can differ slightly from x.
    return profile.WriteProfileString(section, entry, NumFormat("%.13G", x).c_str());
}

void WriteCustomColors(const COLORREF colors[16])
{
    WriteCustomColors(AfxGetProfile(), colors);
}

void WriteCustomColors(CProfile& profile, const COLORREF colors[16])
{
    for (int i = 0; i < 16; ++i)
        profile.WriteProfileInt("Color", NumFormat("CustomColor %d", i).c_str(), int(colors[i]));
}

BOOL WriteRegistryString(const char* key, const char* text, const char* name)
{
    if (!key)
        return FALSE;
    return RegSetClassesRootString(key, name ? name : "", text ? text : "");
}

BOOL IsWindowsVersionAtLeast(DWORD major, DWORD minor)
{
    OSVERSIONINFO info{};
    // GetVersionEx needs the structure size filled in before the call.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionEx(&info))
        return FALSE;
    // The minor version counts only when the majors are equal: 10.0 passes a request for 6.1
    // although its minor is lower.
    if (info.dwMajorVersion != major)
        return info.dwMajorVersion > major;
    return info.dwMinorVersion >= minor;
}

void UpdateAllDocumentViews()
{
    AfxUpdateAllViews();
}

// ---------------------------------------------------------------------------
// Archives
// ---------------------------------------------------------------------------

namespace {

int ReservedValueSize(int type)
{
    switch (type) {
    case RESERVED_INT:
    case RESERVED_DWORD: return 4;
    case RESERVED_DOUBLE: return 8;
    default: return 1;
    }
}

} // namespace

LONGLONG SkipArchiveValues(CArchive& ar, int type, int count)
{
    if (count <= 0)
        return 0;
    // Widened before multiplying: 300,000,000 doubles are 2.4 billion bytes, too many for an int.
    LONGLONG left = LONGLONG(ReservedValueSize(type)) * count;
    LONGLONG done = 0;
    BYTE scratch[256];
    while (left > 0) {
        const UINT chunk = UINT(std::min<LONGLONG>(left, sizeof scratch));
        // The bytes of a short read are not counted, so a result below size times count tells the
        // caller that the archive ended early. For 40 doubles the chunks are 256 and 64 bytes.
        if (ar.Read(scratch, chunk) != chunk)
            break;
        done += chunk;
        left -= chunk;
    }
    return done;
}

void WriteArchiveZeros(CArchive& ar, int type, int count)
{
    for (int i = 0; i < count; ++i) {
        // The operand's type decides how many bytes are written, so each case must match
        // ReservedValueSize for a later skip to stay aligned. An unknown code writes nothing here
        // but is skipped as one byte per value.
        switch (type) {
        case RESERVED_BYTE: ar << BYTE(0); break;
        case RESERVED_INT: ar << int(0); break;
        case RESERVED_DWORD: ar << DWORD(0); break;
        case RESERVED_DOUBLE: ar << 0.0; break;
        default: return;
        }
    }
}
