/*
 * Turns language-pack text into tables of texts by number and answers lookups from them. A load
 * runs from LoadPack through LoadFile to LoadText, which gives each line that is neither empty nor
 * a comment to ParseLine and swaps the finished map in at the end. Lookups go to two process-wide
 * tables, which are created on first use and stay empty until something loads or sets their texts.
 * The tables carry no lock, so a load must not overlap with lookups from another thread.
 */
#include "platform/StringTable.h"

#include <fstream>
#include <sstream>

#include "platform/TextLines.h"

namespace {

// Largest pack file we read: far above any real string table, small enough
// that a wrong file cannot exhaust memory.
constexpr std::streamoff kMaxPackBytes = 64 * 1024 * 1024;

// The lead byte sets how many bytes follow and the smallest code point that length may carry. E2
// 82 AC, for example, starts with 2, becomes 0x82 and ends as 0x20AC, which is above the minimum
// of 0x800.
bool IsValidUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Keeps s[i + k] below within the string when a sequence is cut off at the end.
        if (i + extra >= s.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses overlong forms (C0 80 would give 0, below 0x80), surrogates and values past the
        // end of Unicode.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Parses one entry line; false when it is damaged.
bool ParseLine(const std::string& line, UINT& id, std::string& text)
{
    const size_t tab = line.find('\t');
    // Ten digits are enough for the largest 32-bit id, 4294967295, and keep the 64-bit sum below
    // from overflowing.
    if (tab == 0 || tab == std::string::npos || tab > 10)
        return false;
    unsigned long long value = 0;
    for (size_t i = 0; i < tab; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + unsigned(c - '0');
    }
    // Ten digits can still be too large: 4294967296 is refused here instead of wrapping to 0.
    if (value > 0xFFFFFFFFull)
        return false;
    text.clear();
    // Only the first tab separates; later raw tabs belong to the text.
    for (size_t i = tab + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c != '\\') {
            text += c;
            continue;
        }
        // Steps onto the letter after the backslash; a backslash that ends the line has none and
        // makes the line damaged.
        if (++i >= line.size())
            return false;
        switch (line[i]) {
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case '\\': text += '\\'; break;
        default: return false;
        }
    }
    if (!IsValidUtf8(text))
        return false;
    // Set only on success, whereas text may already hold part of a damaged line.
    id = UINT(value);
    return true;
}

} // namespace

int CStringTable::LoadText(const std::string& text)
{
    std::unordered_map<UINT, std::string> texts;
    int skipped = 0;
    std::string entry;
    for (const std::string& line : SplitTextLines(text)) {
        if (line.empty() || line[0] == '#')
            continue;
        UINT id = 0;
        if (ParseLine(line, id, entry))
            texts[id] = entry;
        else
            ++skipped;
    }
    m_texts.swap(texts);
    return skipped;
}

bool CStringTable::LoadFile(const char* path, int* skipped)
{
    if (!path)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1, which is refused here before it could become a huge string size.
    if (size < 0 || size > kMaxPackBytes)
        return false;
    in.seekg(0, std::ios::beg);
    std::string text(size_t(size), '\0');
    // An empty file skips the read and loads as an empty table.
    if (size > 0 && !in.read(text.data(), size))
        return false;
    // Damaged lines do not fail the load: the old contents are replaced even if no line was good.
    const int bad = LoadText(text);
    if (skipped)
        *skipped = bad;
    return true;
}

bool CStringTable::LoadPack(const char* folder, int* skipped)
{
    if (!folder)
        return false;
    // An empty folder gets no slash, so the path stays relative to the current directory.
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += "strings.txt";
    return LoadFile(path.c_str(), skipped);
}

bool CStringTable::Lookup(UINT id, CString& out) const
{
    const auto it = m_texts.find(id);
    if (it == m_texts.end())
        return false;
    out = CString(it->second);
    return true;
}

void CStringTable::Set(UINT id, const char* text)
{
    // A null text is stored as an empty one, so the id still counts as found and hides the
    // language table's text in a chained lookup.
    m_texts[id] = text ? text : "";
}

CStringTable& AfxGetLanguageStringTable()
{
    static CStringTable table;
    return table;
}

CStringTable& AfxGetProgramStringTable()
{
    static CStringTable table;
    return table;
}

bool AfxLoadString(UINT id, CString& out, StringSource source)
{
    switch (source) {
    case StringSource::Program:
        return AfxGetProgramStringTable().Lookup(id, out);
    case StringSource::Language:
        return AfxGetLanguageStringTable().Lookup(id, out);
    case StringSource::Chain:
    default:
        // The language table is asked only when the first lookup fails.
        return AfxGetProgramStringTable().Lookup(id, out) || AfxGetLanguageStringTable().Lookup(id, out);
    }
}

CString AfxLoadString(UINT id, StringSource source)
{
    // Stays empty when the lookup fails, so callers who must tell a missing text from an empty one
    // need the bool form.
    CString text;
    AfxLoadString(id, text, source);
    return text;
}

bool PlatformLoadString(UINT id, CString& out)
{
    return AfxLoadString(id, out, StringSource::Chain);
}
