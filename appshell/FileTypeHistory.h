// The file dialogs' memory of file types and the reading of their filter
// texts, kept apart from the dialog window.
//
// A filter text lists pairs of a description and a pattern, each ended by
// "|" (the framework's form, "IGES (*.igs)|*.igs|STL (*.stl)|*.stl||"); a
// pattern may hold several masks separated by ";".
#pragma once

#include "platform/CString.h"

#include <array>
#include <vector>

namespace brontal {

struct SFileFilter {
    CString description;
    CString pattern;
};

// The pairs of a filter text, in order; an unpaired description at the end
// is dropped.
std::vector<SFileFilter> ParseFileFilter(const CString& filter);

// The text after the last "." of a pattern ("*.igs" gives "igs"); empty
// when there is none.
CString PatternExtension(const CString& pattern);

// The pattern of a file-type code ("*.igs" for 2); empty for a code without
// a pattern.
CString FileTypePattern(int code);

// The process-wide list of the six file-type codes, the most recently
// accepted first; 1, 2, 3, 4, 5, 6 at start.
class CFileTypeHistory {
public:
    static constexpr int kCount = 6;
    using List = std::array<int, kCount>;

    static const List& Get();
    // Moves the code to the front, the codes before it one place down;
    // a code at the front or not in the list leaves it as it is.
    static void Accept(int code);
    // Back to 1, 2, 3, 4, 5, 6 (tests).
    static void Reset();
};

// The file type of a chosen file: the code of its extension, or when that
// gives none, the 1-based index of the chosen filter.
int FileTypeOfChoice(const CString& path, int filterIndex1);

// The default extension of a dialog with this filter: the extension of the
// first filter's pattern, replaced by that of the most recently accepted
// type when the filter offers its pattern.
CString InitialDefaultExtension(const CString& filter);

// The default extension after the user chose the filter at this 0-based
// index; unchanged (current) when there is no such filter.
CString DefaultExtensionOfFilter(const CString& filter, int index0, const CString& current);

// The name with ".<extension>" appended when its file part has no
// extension and the extension is not empty.
CString WithDefaultExtension(const CString& path, const CString& extension);

} // namespace brontal
