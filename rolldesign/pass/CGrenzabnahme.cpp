/*
 * Keeps a lower and an upper limit for each ordered pair of previous and present shape, in a map
 * keyed by one byte. The constructor fills in the built-in table, and archive and profile values
 * are then laid over it, so a pair they do not mention keeps the value it had. SetLimits is the
 * one place that creates entries; LoadDefaults only changes the values of entries already present.
 */
#include "CGrenzabnahme.h"

#include "SectionCodes.h"
#include "ShapeNames.h"
#include "geometry/core/CommonHelpers.h"
#include "platform/CArchive.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <array>
#include <utility>

IMPLEMENT_SERIAL(CGrenzabnahme, CObject, VERSIONABLE_SCHEMA | 0)

namespace {

// The shapes of the built-in table, in the order of its rows and columns.
constexpr std::array<int, 7> kLimitShapes = {SECTION_ROUND, SECTION_OVAL,   SECTION_LENS,   SECTION_SQUARE,
                                             SECTION_FLAT,  SECTION_BOX,    SECTION_DIAMOND};

struct SLimitPair {
    double minimum;
    double maximum;
};

// Built-in limits: previous shape in rows, this shape in columns, both in
// the order of kLimitShapes.
constexpr SLimitPair kDefaultLimits[7][7] = {
    // round
    {{0, 0.05}, {0, 0.41}, {0, 0.45}, {0.06, 0.15}, {0.001, 0.002}, {0.03, 0.4}, {0.12, 0.45}},
    // oval
    {{0, 0.28}, {0, 0.45}, {0.001, 0.45}, {0.12, 0.3}, {0.12, 0.3}, {0.1, 0.3}, {0.12, 0.4}},
    // lens
    {{0, 0.3}, {0, 0.45}, {0, 0.45}, {0.12, 0.48}, {0.12, 0.3}, {0.15, 0.3}, {0.15, 0.4}},
    // square
    {{0.001, 0.002}, {0.12, 0.45}, {0.12, 0.45}, {0, 0.03}, {0.001, 0.002}, {0.15, 0.4}, {0, 0.25}},
    // flat
    {{0.1, 0.25}, {0.12, 0.41}, {0.12, 0.41}, {0.1, 0.3}, {0, 0.05}, {0, 0.45}, {0.12, 0.4}},
    // box
    {{0.12, 0.3}, {0.12, 0.41}, {0.12, 0.45}, {0.12, 0.3}, {0, 0.3}, {0, 0.4}, {0.12, 0.4}},
    // diamond
    {{0.12, 0.3}, {0.12, 0.4}, {0.12, 0.4}, {0, 0.25}, {0.12, 0.2}, {0.15, 0.3}, {0, 0.4}},
};

// Drops the high byte, so keys that differ only there reach the same entry.
constexpr BYTE LowByte(DWORD key) { return BYTE(key & 0xFF); }

// Profile key names of an entry: both shape names, previous first, and
// "Min" or "Max".
std::pair<CString, CString> ProfileKeys(DWORD key)
{
    // The high four bits hold the previous shape and the low four the present one: key 0x0123
    // becomes 0x23, which joins the names of shapes 2 and 3 in that order.
    const BYTE low = LowByte(key);
    const CString names = ShapeTypeName(low >> 4) + ShapeTypeName(low & 0x0F);
    return {names + "Min", names + "Max"};
}

} // namespace

CGrenzabnahme::CGrenzabnahme()
{
    // Direction matters: round to square takes row 0, column 3 (0.06 to 0.15), while square to
    // round takes row 3, column 0 (0.001 to 0.002). Reordering kLimitShapes would therefore
    // require moving the rows and columns of the table as well.
    for (size_t from = 0; from < kLimitShapes.size(); ++from)
        for (size_t to = 0; to < kLimitShapes.size(); ++to)
            SetLimits(LimitKey(kLimitShapes[from], kLimitShapes[to]), kDefaultLimits[from][to].minimum,
                      kDefaultLimits[from][to].maximum);
}

int CGrenzabnahme::GetLimits(WORD key, double& minimum, double& maximum) const
{
    const auto it = m_entries.find(LowByte(key));
    if (it == m_entries.end()) {
        // Both outputs are set even when the pair is unknown. A stored pair may also have limits
        // of 0, so only the return value tells the two cases apart.
        minimum = 0.0;
        maximum = 0.0;
        return 0;
    }
    minimum = it->second.minimum;
    maximum = it->second.maximum;
    return 1;
}

void CGrenzabnahme::SetLimits(WORD key, double minimum, double maximum)
{
    // Creates the entry if the key is new and otherwise overwrites it. The two values are stored
    // as given, without a check of their order.
    SEntry& entry = m_entries[LowByte(key)];
    entry.key = LowByte(key);
    entry.minimum = minimum;
    entry.maximum = maximum;
}

void CGrenzabnahme::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Ascending key order (the map's order); readers take any order.
        ar << WORD(m_entries.size());
        for (const auto& [low, entry] : m_entries)
            ar << WORD(entry.key) << entry.minimum << entry.maximum;
        return;
    }
    WORD count = 0;
    ar >> count;
    ar.CheckCount(count, LIMIT_ARCHIVE_ENTRY_BYTES);
    // Read into a fresh built-in table so that a damaged record leaves this
    // one unchanged.
    CGrenzabnahme table;
    // Entries replace built-in ones key by key, and of two entries with the same low byte the
    // later one wins. A count of 0 thus gives the plain built-in table, not an empty one, and
    // limits set earlier in this object are not kept.
    for (WORD i = 0; i < count; ++i) {
        WORD key = 0;
        double minimum = 0.0;
        double maximum = 0.0;
        ar >> key >> minimum >> maximum;
        // Puts a reversed pair in order: 0.3 and 0.1 are stored as 0.1 and 0.3.
        if (minimum > maximum)
            std::swap(minimum, maximum);
        table.SetLimits(key, minimum, maximum);
    }
    // Reached only after every entry has been read, so this is the single point where the object
    // changes.
    m_entries = std::move(table.m_entries);
}

void CGrenzabnahme::LoadDefaults(CProfile& profile)
{
    const CString section = AfxLoadString(IDS_LIMITS_SECTION);
    for (auto& [low, entry] : m_entries) {
        const auto [minKey, maxKey] = ProfileKeys(entry.key);
        // The present value is the fallback, so the result depends on what the table held before
        // the call: a key absent from the profile leaves its limit alone.
        entry.minimum = profile.GetProfileDouble(section, minKey, entry.minimum);
        entry.maximum = profile.GetProfileDouble(section, maxKey, entry.maximum);
    }
}

void CGrenzabnahme::LoadDefaults() { LoadDefaults(AfxGetProfile()); }

void CGrenzabnahme::SaveDefaults(CProfile& profile) const
{
    const CString section = AfxLoadString(IDS_LIMITS_SECTION);
    // Writes every entry, including those still at their built-in values, so a later load takes
    // these stored numbers over the built-in ones.
    for (const auto& [low, entry] : m_entries) {
        const auto [minKey, maxKey] = ProfileKeys(entry.key);
        WriteProfileDouble(profile, section, minKey, entry.minimum);
        WriteProfileDouble(profile, section, maxKey, entry.maximum);
    }
}

void CGrenzabnahme::SaveDefaults() const { SaveDefaults(AfxGetProfile()); }
