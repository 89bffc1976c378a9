// The first-contact record of a pass row: the settings of the first-contact
// calculation (stock from an STL file, height offset, base angle) and its
// results (contact angle, stock displacement). Every rolled product embeds
// one; the calculation itself lives with the 3D geometry.
//
// Archive (versionable schema 0): int 1 (ignored on reading), the 20 flag
// bytes, the 20 doubles (160 bytes) as they are, the file as a string.
#pragma once

#include "platform/CObject.h"
#include "platform/CString.h"

#include <array>

inline constexpr int CONTACT_FLAG_COUNT = 20;
inline constexpr int CONTACT_VALUE_COUNT = 20;
inline constexpr int CONTACT_ARCHIVE_VERSION = 1;

// Flag bytes.
enum EContactFlag : int {
    CONTACT_FLAG_STL_STOCK = 0, // 1: the stock's shape comes from the STL file
    CONTACT_FLAG_MARKER = 1,    // 4 in every constructed record
};
inline constexpr BYTE CONTACT_MARKER_VALUE = 4;

// Values.
enum EContactValue : int {
    CONTACT_BASE_ANGLE = 0,     // radians
    CONTACT_HEIGHT_OFFSET = 1,  // used only when |offset| <= 100
    CONTACT_RESULT_ANGLE = 2,   // radians
    CONTACT_RESULT_SHIFT = 3,   // stock displacement along x
};
// The result values that ResetResults clears: the two results and the
// unused value after them; the settings before them stay.
inline constexpr int CONTACT_RESULT_FIRST = CONTACT_RESULT_ANGLE;
inline constexpr int CONTACT_RESULT_COUNT = 3;

class CErstkontakt : public CObject {
    DECLARE_SERIAL(CErstkontakt)
public:
    // All bytes 0 but the marker byte, all values 0, no file.
    CErstkontakt();
    // Settings: the STL flag byte, height offset, base angle and file.
    CErstkontakt(BYTE stlFlag, double heightOffset, double baseAngle, const CString& file);
    CErstkontakt(const CErstkontakt&) = default;
    CErstkontakt& operator=(const CErstkontakt&) = default;

    void Serialize(CArchive& ar) override;

    // Sets the three result values (from the contact angle on) to 0.
    void ResetResults();

    std::array<BYTE, CONTACT_FLAG_COUNT> m_flags = {};
    std::array<double, CONTACT_VALUE_COUNT> m_values = {};
    CString m_strFile;
};
