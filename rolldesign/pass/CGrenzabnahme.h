// Limit reductions: for every transition from one groove shape to the next,
// the smallest and the largest relative area reduction a pass may take.
//
// Key = 16 x (shape code of the previous pass) + (shape code of this
// pass); only the key's low byte counts. The constructor fills the 49
// transitions of the seven shapes with the built-in defaults.
//
// Archive (little-endian, versionable schema 0): WORD count, then per entry
// WORD key, double minimum, double maximum. Entries are written in
// ascending key order; readers accept any order. Reading starts from the
// built-in table, swaps a pair whose minimum is above its maximum and
// applies each pair with SetLimits.
#pragma once

#include "platform/CObject.h"

#include <map>

class CProfile;

// Text number of the profile section of the limits.
inline constexpr UINT IDS_LIMITS_SECTION = 12044;
// Number of built-in transitions (seven shapes to seven shapes).
inline constexpr int LIMIT_DEFAULT_COUNT = 49;
// Bytes of one stored entry: key, minimum, maximum.
inline constexpr int LIMIT_ARCHIVE_ENTRY_BYTES = 2 + 8 + 8;

// The key of a transition from one shape type code to the next.
constexpr WORD LimitKey(int previousShape, int shape) { return WORD(16 * previousShape + shape); }

class CGrenzabnahme : public CObject {
    DECLARE_SERIAL(CGrenzabnahme)
public:
    struct SEntry {
        DWORD key = 0;
        double minimum = 0.0;
        double maximum = 0.0;
    };

    // The 49 built-in transitions.
    CGrenzabnahme();

    void Serialize(CArchive& ar) override;

    // 1 with the limits when the key's low byte is present; 0 with both
    // limits 0 otherwise.
    int GetLimits(WORD key, double& minimum, double& maximum) const;
    // Changes the limits of the key's entry, adding one when it is missing.
    void SetLimits(WORD key, double minimum, double maximum);

    // Reads every entry's limits from the user's stored defaults (keys made
    // of the two shape names and "Min" or "Max"; the current values where
    // none are stored) and stores them there.
    void LoadDefaults(CProfile& profile);
    void LoadDefaults();
    void SaveDefaults(CProfile& profile) const;
    void SaveDefaults() const;

    // Entries by the key's low byte, in ascending key order.
    const std::map<BYTE, SEntry>& Entries() const { return m_entries; }

private:
    std::map<BYTE, SEntry> m_entries;
};
