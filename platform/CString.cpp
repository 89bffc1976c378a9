/*
 * Implements a string over one std::string, m_s, whose positions and counts are bytes of UTF-8
 * text, not characters. Arguments out of range are treated in three ways: GetAt, SetAt and
 * Truncate throw, the searches answer -1, and cutting or inserting clamps to the text. Case
 * changes and comparisons touch ASCII letters alone. Archives hold Windows-1252 or UTF-16 text,
 * converted on the way in and out.
 */
#include "platform/CString.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/CArchive.h"
#include "platform/CLocale.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"

namespace {
int Sign(int v) { return (v > 0) - (v < 0); }

// Bytes from 0x80 up pass unchanged, so UTF-8 sequences stay whole whatever the locale.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool IsAnySpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
} // namespace

// Default when no string table module is linked in: no texts.
__attribute__((weak)) bool PlatformLoadString(UINT, CString&) { return false; }

char CString::GetAt(int i) const
{
    if (i < 0 || size_t(i) >= m_s.size())
        AfxThrowInvalidArgException();
    return m_s[size_t(i)];
}

void CString::SetAt(int i, char ch)
{
    if (i < 0 || size_t(i) >= m_s.size())
        AfxThrowInvalidArgException();
    m_s[size_t(i)] = ch;
}

// strcmp promises just the sign of its result, so Sign brings it to -1, 0 or 1.
int CString::Compare(const char* s) const { return Sign(std::strcmp(m_s.c_str(), s ? s : "")); }

int CString::CompareNoCase(const char* s) const
{
    const char* a = m_s.c_str();
    const char* b = s ? s : "";
    for (;; ++a, ++b) {
        // Compared as unsigned, bytes from 0x80 up sort after ASCII. A shorter text ends in 0 and
        // sorts first: "ab" against "ABC" gives -1.
        const auto ca = static_cast<unsigned char>(AsciiLower(*a));
        const auto cb = static_cast<unsigned char>(AsciiLower(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

void CString::FormatV(const char* format, va_list args) { m_s = FormatCLocaleV(format, args); }

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The new text is complete before m_s changes, so an argument may point into this string.
    m_s = FormatCLocaleV(format, args);
    va_end(args);
}

void CString::Format(UINT formatId, ...)
{
    CString fmt;
    fmt.LoadString(formatId);
    va_list args;
    va_start(args, formatId);
    m_s = FormatCLocaleV(fmt.GetString(), args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_s += FormatCLocaleV(format, args);
    va_end(args);
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || size_t(start) >= m_s.size())
        return -1;
    const size_t p = m_s.find(ch, size_t(start));
    return p == std::string::npos ? -1 : int(p);
}

int CString::Find(const char* sub, int start) const
{
    // Unlike the search for a character, start may equal the length: an empty sub is found there.
    // The answer counts from the beginning of the text, not from start.
    if (!sub || start < 0 || size_t(start) > m_s.size())
        return -1;
    const size_t p = m_s.find(sub, size_t(start));
    return p == std::string::npos ? -1 : int(p);
}

int CString::ReverseFind(char ch) const
{
    const size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : int(p);
}

int CString::FindOneOf(const char* chars) const
{
    if (!chars)
        return -1;
    const size_t p = m_s.find_first_of(chars);
    return p == std::string::npos ? -1 : int(p);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    // first is clamped before count, whose limit depends on it: on "abcdef", Mid(4, 10) gives "ef"
    // and Mid(9, 1) gives "".
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(size_t(first), size_t(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_s.substr(m_s.size() - size_t(count)));
}

CString CString::SpanIncluding(const char* chars) const
{
    // When no byte stops the span, p is npos and substr returns the whole text. A null set gives
    // an empty result here, but the whole text in SpanExcluding.
    const size_t p = m_s.find_first_not_of(chars ? chars : "");
    return CString(m_s.substr(0, p));
}

CString CString::SpanExcluding(const char* chars) const
{
    const size_t p = m_s.find_first_of(chars ? chars : "");
    return CString(m_s.substr(0, p));
}

CString CString::Tokenize(const char* delims, int& start) const
{
    if (start < 0 || size_t(start) >= m_s.size()) {
        start = -1;
        return CString();
    }
    const std::string d = delims ? delims : "";
    // Skipping delimiters first means no empty tokens come out. On "a,,b" with ",", start 0 gives
    // "a" and start 2, then "b" and start 4, and the next call sets -1. The last token thus comes
    // with start at the length; -1 means that no token was returned.
    const size_t b = m_s.find_first_not_of(d, size_t(start));
    if (b == std::string::npos) {
        start = -1;
        return CString();
    }
    size_t e = m_s.find_first_of(d, b);
    if (e == std::string::npos)
        e = m_s.size();
    start = int(std::min(e + 1, m_s.size()));
    return CString(m_s.substr(b, e - b));
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && IsAnySpace(m_s[i]))
        ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_s.size();
    while (n > 0 && IsAnySpace(m_s[n - 1]))
        --n;
    m_s.resize(n);
    return *this;
}

CString& CString::TrimLeft(const char* chars)
{
    // If all bytes are in the set the search gives npos, and min turns that into the whole length.
    m_s.erase(0, std::min(m_s.find_first_not_of(chars ? chars : ""), m_s.size()));
    return *this;
}

CString& CString::TrimRight(const char* chars)
{
    const size_t p = m_s.find_last_not_of(chars ? chars : "");
    m_s.resize(p == std::string::npos ? 0 : p + 1);
    return *this;
}

CString& CString::TrimLeft(char ch)
{
    const char s[2] = {ch, 0};
    return TrimLeft(s);
}

CString& CString::TrimRight(char ch)
{
    const char s[2] = {ch, 0};
    return TrimRight(s);
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::MakeUpper()
{
    std::transform(m_s.begin(), m_s.end(), m_s.begin(), AsciiUpper);
    return *this;
}

CString& CString::MakeLower()
{
    std::transform(m_s.begin(), m_s.end(), m_s.begin(), AsciiLower);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

int CString::Replace(char oldCh, char newCh)
{
    int n = 0;
    for (char& c : m_s)
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    return n;
}

int CString::Replace(const char* oldStr, const char* newStr)
{
    // An empty oldStr would match at the same place forever, as pos would not advance.
    if (!oldStr || !*oldStr)
        return 0;
    const std::string from(oldStr), to(newStr ? newStr : "");
    int n = 0;
    std::string out;
    size_t pos = 0;
    // The search goes on behind each match in the old text, so replacements are not searched
    // again: "aaa" with "aa" to "b" gives "ba" and 1.
    for (size_t p; (p = m_s.find(from, pos)) != std::string::npos; pos = p + from.size()) {
        out.append(m_s, pos, p - pos);
        out += to;
        ++n;
    }
    if (n) {
        out.append(m_s, pos, std::string::npos);
        m_s.swap(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    const size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return int(before - m_s.size());
}

int CString::Insert(int index, char ch)
{
    index = std::clamp(index, 0, GetLength());
    m_s.insert(size_t(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* s)
{
    index = std::clamp(index, 0, GetLength());
    if (s)
        m_s.insert(size_t(index), s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // count is not reduced for a negative index: Delete(-2, 3) removes the first 3 bytes. A count
    // past the end stops at the end.
    if (index < 0)
        index = 0;
    if (count > 0 && index < GetLength())
        m_s.erase(size_t(index), size_t(count));
    return GetLength();
}

void CString::Truncate(int newLength)
{
    if (newLength < 0 || newLength > GetLength())
        AfxThrowInvalidArgException();
    m_s.resize(size_t(newLength));
}

char* CString::GetBuffer(int minLength)
{
    // The string really has minLength bytes until ReleaseBuffer cuts it: after GetBuffer(100) and
    // writing "abc" with its terminator, ReleaseBuffer(-1) sets the length to 3. Changing the
    // string in between may invalidate the pointer.
    if (minLength > GetLength())
        m_s.resize(size_t(minLength));
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_s.resize(size_t(std::max(length, 0)));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = int(std::strlen(m_s.c_str()));
    m_s.resize(size_t(std::min(newLength, GetLength())));
}

bool CString::LoadString(UINT id)
{
    CString text;
    // Loading into a separate string keeps the old text when the id has none.
    if (!PlatformLoadString(id, text))
        return false;
    m_s = std::move(text.m_s);
    return true;
}

CArchive& operator<<(CArchive& ar, const CString& s)
{
    // The length written must count the converted bytes: "é" takes 2 bytes in UTF-8 but 1 in
    // Windows-1252.
    const std::string bytes = Utf8ToCp1252(s.m_s);
    ar.WriteStringLength(bytes.size());
    ar.Write(bytes.data(), UINT(bytes.size()));
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& s)
{
    bool wide = false;
    const ULONGLONG length = ar.ReadStringLength(wide);
    if (wide) {
        std::string raw = ar.ReadExact(length, 2);
        std::u16string units(raw.size() / 2, u'\0');
        // Units are stored low byte first: 0xAC, 0x20 gives 0x20AC. Without the unsigned casts,
        // 0xAC could be sign-extended and overwrite the high byte.
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = char16_t(static_cast<unsigned char>(raw[2 * i]) |
                                (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
        s.m_s = Utf16LeToUtf8(units);
    } else {
        s.m_s = Cp1252ToUtf8(ar.ReadExact(length, 1));
    }
    return ar;
}
