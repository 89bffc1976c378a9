/*
 * Keeps a most-recently-used order of file type codes and works out file types and default
 * extensions for file dialogs. Accept moves a code to the front of one list shared by the whole
 * program, and InitialDefaultExtension uses that front code to choose an extension. The functions
 * that take a filter string split it into name and pattern pairs through ParseFileFilter.
 */
#include "appshell/FileTypeHistory.h"

#include "exchange/ExchangeFormats.h"
#include "geometry/core/CommonHelpers.h"

#include <algorithm>

namespace brontal {

namespace {

constexpr CFileTypeHistory::List kInitialList = {1, 2, 3, 4, 5, 6};

CFileTypeHistory::List& TheList()
{
    static CFileTypeHistory::List list = kInitialList;
    return list;
}

// Whether one of the masks of the pattern ("*.igs;*.iges") is the mask.
bool PatternHasMask(const CString& pattern, const CString& mask)
{
    const std::string& s = pattern.std();
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(';', start);
        if (end == std::string::npos)
            end = s.size();
        CString one(s.substr(start, end - start));
        if (one.Trim().CompareNoCase(mask) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::vector<SFileFilter> ParseFileFilter(const CString& filter)
{
    std::vector<SFileFilter> pairs;
    const std::string& s = filter.std();
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find('|', start);
        if (end == std::string::npos)
            end = s.size();
        if (end == start) // "||" ends the list
            break;
        fields.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    // Takes the fields in twos, so a name left without a pattern is dropped: "A|*.a|B" gives one
    // pair.
    for (size_t i = 0; i + 1 < fields.size(); i += 2)
        pairs.push_back({CString(fields[i]), CString(fields[i + 1])});
    return pairs;
}

CString PatternExtension(const CString& pattern)
{
    // The last dot decides, so a pattern of several masks gives the extension of its last one:
    // "*.igs;*.iges" gives "iges".
    const int dot = pattern.ReverseFind('.');
    return dot < 0 ? CString() : pattern.Mid(dot + 1);
}

CString FileTypePattern(int code)
{
    // The patterns of the exchange formats, by their first extension.
    const SFileFormat* format = FindFileFormat(code);
    if (!format || (!format->read && !format->write))
        return CString();
    return CString("*.") + format->extensions.front();
}

const CFileTypeHistory::List& CFileTypeHistory::Get()
{
    return TheList();
}

void CFileTypeHistory::Accept(int code)
{
    List& list = TheList();
    // Starts at 1 because a code already in front needs no move; a code not in the list changes
    // nothing. Accepting 4 in {1, 2, 3, 4, 5, 6} shifts the first three back and gives {4, 1, 2,
    // 3, 5, 6}.
    for (int i = 1; i < kCount; ++i) {
        if (list[size_t(i)] != code)
            continue;
        for (int j = i; j > 0; --j)
            list[size_t(j)] = list[size_t(j - 1)];
        list[0] = code;
        return;
    }
}

void CFileTypeHistory::Reset()
{
    TheList() = kInitialList;
}

int FileTypeOfChoice(const CString& path, int filterIndex1)
{
    const int code = FileTypeFromExtension(GetFileExtension(path));
    return code != FILETYPE_NONE ? code : filterIndex1;
}

CString InitialDefaultExtension(const CString& filter)
{
    const std::vector<SFileFilter> pairs = ParseFileFilter(filter);
    CString extension = pairs.empty() ? CString() : PatternExtension(pairs.front().pattern);
    const CString recent = FileTypePattern(CFileTypeHistory::Get().front());
    if (recent.IsEmpty())
        return extension;
    // Returns the recent type's own extension, not the last one of the pattern: with "*.igs"
    // recent, "*.igs;*.iges" gives "igs".
    for (const SFileFilter& pair : pairs)
        if (PatternHasMask(pair.pattern, recent))
            return PatternExtension(recent);
    return extension;
}

CString DefaultExtensionOfFilter(const CString& filter, int index0, const CString& current)
{
    const std::vector<SFileFilter> pairs = ParseFileFilter(filter);
    if (index0 < 0 || size_t(index0) >= pairs.size())
        return current;
    return PatternExtension(pairs[size_t(index0)].pattern);
}

CString WithDefaultExtension(const CString& path, const CString& extension)
{
    if (extension.IsEmpty() || extension.Find('*') >= 0)
        return path;
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    // Only the part after the last separator is searched for a dot, so "/a.b/c" with "igs" becomes
    // "/a.b/c.igs".
    const CString name = path.Mid(slash + 1);
    if (name.IsEmpty() || name.Find('.') >= 0)
        return path;
    return path + "." + extension;
}

} // namespace brontal
