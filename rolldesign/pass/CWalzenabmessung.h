// The roll dimensions of a pass schedule: roll diameter, bore, gap, radii
// and defaults that every groove and roll segment of the plan uses, and
// the segment width and angle of five stands.
//
// Archive (versionable schema 0). A process-wide archive mode selects the
// layout: mode 0 (inside a design document) stores the 30 flag bytes and
// the 30 values (270 bytes); mode 1 (the profile database) puts UINT
// version 1 (ignored on reading), the name and the description before
// them. In any other mode nothing is read and writing stores the mode-0
// layout.
#pragma once

#include "platform/CObject.h"
#include "platform/CString.h"

#include <array>
#include <memory>

class CProfile;

inline constexpr int ROLL_FLAG_COUNT = 30;
inline constexpr int ROLL_VALUE_COUNT = 30;
inline constexpr int ROLL_STAND_COUNT = 5;
inline constexpr UINT ROLL_ARCHIVE_VERSION = 1;

// Layouts of the archive.
enum ERollArchiveMode : int {
    ROLL_ARCHIVE_DOCUMENT = 0, // flag bytes and values
    ROLL_ARCHIVE_DATABASE = 1, // version, name, description, flag bytes and values
};

// Indices of the roll values.
enum ERollValue : int {
    ROLL_DIAMETER = 0,
    ROLL_BORE_DIAMETER = 1,
    ROLL_ENTRY_EDGE_RADIUS = 2,
    ROLL_GAP = 3,
    ROLL_COLLAR_RADIUS = 4,
    ROLL_MIN_CAP_RADIUS = 5,
    ROLL_SEGMENT_WIDTH_1 = 6,  // .. 10, stands 1 to 5
    ROLL_SEGMENT_ANGLE_1 = 11, // .. 15, stands 1 to 5, degrees
    ROLL_CAP_HEIGHT = 16,
    ROLL_FLANK_ANGLE = 17, // radians
    ROLL_CAP_FILLET_RADIUS = 18,
    ROLL_PROFILE_VALUE_COUNT = 19, // the values with a profile key; the rest is reserved
};

// Text number of the profile section of the roll dimensions.
inline constexpr UINT IDS_ROLL_SECTION = 12421;
inline constexpr const char* ROLL_DEFAULT_NAME = "Walzsegment";
inline constexpr const char* ROLL_NAME_PREFIX = "Walze_";

// The layout that Serialize uses, for the whole process.
void SetRollDimensionArchiveMode(int mode);
int GetRollDimensionArchiveMode();

class CWalzenabmessung : public CObject {
    DECLARE_SERIAL(CWalzenabmessung)
public:
    // Name "Walzsegment", no description, flag bytes 0, the constructor
    // values (entry edge radius 5, cap height 1, cap fillet radius 1000,
    // all else 0).
    CWalzenabmessung();
    CWalzenabmessung(const CWalzenabmessung&) = default;
    CWalzenabmessung& operator=(const CWalzenabmessung&) = default;

    void Serialize(CArchive& ar) override;

    // 1 when the flag bytes and the values are equal (texts are not
    // compared).
    int Equals(const CWalzenabmessung& other) const;
    // 1 when the roll diameter is exactly one of the standard diameters.
    int IsValidRollDiameter() const;
    // The standard roll diameters, "300, 370, ..." (no unit), for messages.
    static CString StandardDiameterList();
    // Name "Walze_<diameter>" and a description of the main values, one
    // labelled line each.
    void FormatDescription();

    CString m_strName;
    CString m_strDescription;
    std::array<BYTE, ROLL_FLAG_COUNT> m_flags = {};
    std::array<double, ROLL_VALUE_COUNT> m_values = {};
};

// A new record with the user's stored defaults (the profile defaults where
// none are stored).
std::unique_ptr<CWalzenabmessung> LoadRollDimensionDefaults(CProfile& profile);
std::unique_ptr<CWalzenabmessung> LoadRollDimensionDefaults();
