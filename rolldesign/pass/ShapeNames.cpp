/*
 * Turns the type code or section kind in a flags word into a display text, and a typed shape name
 * back into its type code. The look-ups reach the texts through LoadedTables, which fills one
 * shared set on first use, so callers need no set-up call. Texts are handed out as references to
 * storage that lives until the program ends.
 */
#include "ShapeNames.h"

#include "SectionCodes.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <array>

namespace {

struct SNameTables {
    bool loaded = false;
    std::array<CString, SHAPE_COUNT> shapeNames;
    std::array<CString, SHAPE_COUNT> shapeLabels;
    std::array<CString, SECTION_KIND_COUNT> kindNames;
};

SNameTables& Tables()
{
    static SNameTables tables;
    return tables;
}

const CString& Empty()
{
    // Static, because callers receive a reference that must outlive the call.
    static const CString empty;
    return empty;
}

template <size_t N>
void LoadTable(std::array<CString, N>& table, UINT firstId)
{
    for (size_t i = 0; i < N; ++i)
        table[i] = AfxLoadString(firstId + UINT(i));
}

const SNameTables& LoadedTables()
{
    // LoadShapeNames itself must use Tables(); calling LoadedTables there would recurse without
    // end.
    LoadShapeNames();
    return Tables();
}

} // namespace

void LoadShapeNames()
{
    SNameTables& t = Tables();
    if (t.loaded)
        return;
    LoadTable(t.shapeNames, IDS_SHAPE_NAME_FIRST);
    LoadTable(t.shapeLabels, IDS_SHAPE_LABEL_FIRST);
    LoadTable(t.kindNames, IDS_SECTION_KIND_FIRST);
    // Set last, so a load broken off by an exception starts again on the next call.
    t.loaded = true;
}

const CString& ShapeTypeName(int flags)
{
    const int i = ShapeTypeIndex(flags);
    return i < 0 ? Empty() : LoadedTables().shapeNames[size_t(i)];
}

int ShapeTypeFromName(const char* text)
{
    // An empty text names no shape, also while a name is missing.
    if (!text || !*text)
        return SECTION_NONE;
    const SNameTables& t = LoadedTables();
    // Names and kShapeOrder share the index i, so both must keep the same order.
    for (size_t i = 0; i < t.shapeNames.size(); ++i)
        if (t.shapeNames[i].CompareNoCase(text) == 0)
            return kShapeOrder[i];
    return SECTION_NONE;
}

const CString& ShapeLabel(int flags)
{
    const int i = ShapeTypeIndex(flags);
    return i < 0 ? Empty() : LoadedTables().shapeLabels[size_t(i)];
}

// The index is used without a range check, so SectionKindIndex must yield 0 to 9 for the flags
// passed in.
const CString& SectionKindName(int flags) { return LoadedTables().kindNames[size_t(SectionKindIndex(flags))]; }

int GetMaxShapeNameLength()
{
    int longest = 0;
    for (const CString& name : LoadedTables().shapeNames)
        longest = std::max(longest, name.GetLength());
    return longest;
}
