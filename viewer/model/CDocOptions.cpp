/*
 * Fills a document's export defaults from the profile and moves them to and from an archive as one
 * fixed block. Construction goes through ReadProfile, which walks a table whose rows name an
 * element, its section, its key and its default. Serialize writes or reads both arrays whole,
 * including the elements that no row covers.
 */
#include "viewer/model/CDocOptions.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/CArchive.h"
#include "platform/Exceptions.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

namespace qap {

IMPLEMENT_DYNAMIC(CDocOptions, CObject)

namespace {

constexpr UINT IDS_SECTION_EXPORT_VALUES = 12211;
constexpr UINT IDS_SECTION_EXPORT_OPTIONS = 12205;
constexpr const char* kValuesSection = "Export Values";
constexpr const char* kOptionsSection = "Export Options";

} // namespace

// clang-format off
const CDocOptions::ProfileEntry CDocOptions::kProfileEntries[] = {
    {false, 2, IDS_SECTION_EXPORT_VALUES, kValuesSection, 12216, "Option 2", 1.0},
    {true, 0, IDS_SECTION_EXPORT_VALUES, kValuesSection, 12212, "Value 0", 0.0},
    {true, 1, IDS_SECTION_EXPORT_VALUES, kValuesSection, 12213, "Value 1", 0.0},
    {true, 2, IDS_SECTION_EXPORT_VALUES, kValuesSection, 12214, "Value 2", 50.0},
    {true, 3, IDS_SECTION_EXPORT_VALUES, kValuesSection, 12215, "Value 3", 0.1},
    {false, 3, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12197, "Option 3", 1.0},
    {false, 4, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12195, "Option 4", 1.0},
    {false, 5, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12198, "Option 5", 1.0},
    {false, 6, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12199, "Option 6", 1.0},
    {false, 7, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12200, "Option 7", 1.0},
    {false, 8, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12201, "Option 8", 1.0},
    {false, 9, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12206, "Option 9", 1.0},
    {false, 10, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12207, "Option 10", 1.0},
    {false, 11, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12208, "Option 11", 1.0},
    {true, 4, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12209, "Value 4", 100.0},
    {true, 5, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12202, "Value 5", 100.0},
    {true, 6, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12203, "Value 6", 100.0},
    {true, 7, IDS_SECTION_EXPORT_OPTIONS, kOptionsSection, 12204, "Value 7", 5.0},
};
// clang-format on
const int CDocOptions::kProfileEntryCount = int(std::size(kProfileEntries));

CDocOptions::CDocOptions() : CDocOptions(AfxGetProfile()) {}

// The in-class initialisers have already zeroed both arrays, so the 90 options and 42 values
// without a table row stay 0.
CDocOptions::CDocOptions(CProfile& profile)
{
    ReadProfile(profile);
}

void CDocOptions::ReadProfile(CProfile& profile)
{
    // A string that loads but is empty counts as missing too, so a section or key name is never
    // blank.
    auto name = [](UINT id, const char* fallback) {
        CString text;
        return AfxLoadString(id, text) && !text.IsEmpty() ? text : CString(fallback);
    };
    for (const ProfileEntry& e : kProfileEntries) {
        const CString section = name(e.sectionId, e.section);
        const CString key = name(e.keyId, e.key);
        // The index is used unchecked, so a row must keep it below 100 for an option and below 50
        // for a value. The table holds both kinds of default as double; an option's is converted
        // to int, 1.0 to 1.
        if (e.isValue)
            m_dValue[e.index] = profile.GetProfileDouble(section, key, e.defaultValue);
        else
            m_nOption[e.index] = profile.GetProfileInt(section, key, int(e.defaultValue));
    }
}

void CDocOptions::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        for (DWORD v : m_nOption)
            ar << UINT(v);
        for (double v : m_dValue)
            ar << v;
        return;
    }
    // The reads below can throw partway, so they fill locals and the members are never left half
    // replaced.
    DWORD options[kOptionCount];
    double values[kValueCount];
    for (DWORD& v : options) {
        UINT n = 0;
        ar >> n;
        v = n;
    }
    for (double& v : values) {
        ar >> v;
        if (!std::isfinite(v))
            AfxThrowArchiveException(CArchiveException::genericException);
    }
    // Reached only after the last read; the locals are sized by the same constants as the members,
    // so each copy fills its array exactly.
    std::memcpy(m_nOption, options, sizeof(options));
    std::memcpy(m_dValue, values, sizeof(values));
}

} // namespace qap
