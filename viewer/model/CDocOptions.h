// qap::CDocOptions: the viewer's record of export defaults that travels with
// a document (the design program has a different record of the same name).
//
// 100 DWORD options and 50 double values, zeroed and then partly filled
// from the profile when the record is made. Archive layout (no class tag),
// 800 bytes: the 100 DWORDs, then the 50 doubles. Loading changes nothing
// unless the whole block was read and every value is finite.
#pragma once

#include "platform/CObject.h"
#include "platform/Types.h"

class CArchive;
class CProfile;

namespace qap {

class CDocOptions : public CObject {
    // Never created by class name (the file holds it without a tag), so the
    // class is not registered by name, which keeps the name free for the
    // design program's record.
    DECLARE_DYNAMIC(CDocOptions)
public:
    static constexpr int kOptionCount = 100;
    static constexpr int kValueCount = 50;
    static constexpr int kStoredSize = kOptionCount * 4 + kValueCount * 8;

    DWORD m_nOption[kOptionCount] = {};
    double m_dValue[kValueCount] = {};

    // Zeroed, then the profile's values (AfxGetProfile()).
    CDocOptions();
    explicit CDocOptions(CProfile& profile);

    void Serialize(CArchive& ar) override;

    // One element read from the profile: its section and key (string ids of
    // the language pack, with stable names when the pack has none) and the
    // default.
    struct ProfileEntry {
        bool isValue;     // m_dValue, else m_nOption
        int index;
        UINT sectionId;
        const char* section;
        UINT keyId;
        const char* key;
        double defaultValue;
    };
    static const ProfileEntry kProfileEntries[];
    static const int kProfileEntryCount;

private:
    void ReadProfile(CProfile& profile);
};

} // namespace qap
