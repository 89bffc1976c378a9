// The design program's 3D-export options: what to export, which quadrants,
// how passes are placed and turned, the number format of the exchange
// writers, the IGES and STL choices and the STL mesh lengths. Every design
// document owns one; the profile database keeps named copies. A fixed
// record: two texts, 100 option bytes and 50 doubles, most of them
// reserved (kept at 0, copied, compared and archived).
//
// Archive (versionable schema 0), little-endian:
//  - database layout only (the class's process-wide archive mode, see
//    SettingsArchiveMode.h): int32 1 (ignored on reading), m_strName,
//    m_strDescription;
//  - the 100 option bytes, then the 50 doubles (500 bytes).
// After reading, a quadrant mask other than 1, 2, 3, 4, 6, 8, 9, 12, 15
// becomes 15; after reading and after writing, mesh lengths of 0 become
// 0.1 and 1000.0. Loading reads into a copy: a damaged record leaves this
// one as it was.
#pragma once

#include "SettingsArchiveMode.h"
#include "platform/CObject.h"
#include "platform/CString.h"

#include <array>
#include <memory>

class CProfile;

namespace brontal {

inline constexpr int DOC_OPTION_BYTE_COUNT = 100;
inline constexpr int DOC_OPTION_DOUBLE_COUNT = 50;
inline constexpr int DOC_OPTIONS_BODY_SIZE = DOC_OPTION_BYTE_COUNT + 8 * DOC_OPTION_DOUBLE_COUNT;
// The named bytes and doubles; the rest is reserved.
inline constexpr int DOC_OPTION_NAMED_BYTES = 19;
inline constexpr int DOC_OPTION_NAMED_DOUBLES = 3;

// What the export builds (m_nContent).
enum EExportContent : BYTE {
    EXPORT_SEGMENTS_AND_PRODUCTS = 0,
    EXPORT_SEGMENTS = 1,
    EXPORT_PRODUCTS = 2,
    EXPORT_FINISHED_PART = 3,
};

// Quadrant bits of m_nQuadrants.
enum EQuadrant : BYTE {
    QUADRANT_UPPER_LEFT = 1,
    QUADRANT_UPPER_RIGHT = 2,
    QUADRANT_LOWER_RIGHT = 4,
    QUADRANT_LOWER_LEFT = 8,
    QUADRANTS_ALL = 15,
};

// Text numbers of the profile section (the keys are 12182 to 12194).
inline constexpr UINT IDS_EXPORT_OPTIONS_SECTION = 12181;

class CDocOptions : public CObject {
    DECLARE_SERIAL(CDocOptions)
public:
    CDocOptions() = default;
    CDocOptions(const CDocOptions&) = default;
    CDocOptions& operator=(const CDocOptions&) = default;

    void Serialize(CArchive& ar) override;

    // The archive layout of the whole process (SETTINGS_ARCHIVE_DOCUMENT or
    // SETTINGS_ARCHIVE_DATABASE).
    static void SetProfileMode(int mode);
    static int GetProfileMode();

    // True for the same object, or when all 100 bytes and 50 doubles are
    // equal byte for byte; the texts are not compared.
    bool IsEqual(const CDocOptions& other) const;

    // A new record with the defaults, then the 13 profile values of
    // section 12181 (the spacing with a default of 100).
    static std::unique_ptr<CDocOptions> LoadProfileDefaults(CProfile& profile);
    static std::unique_ptr<CDocOptions> LoadProfileDefaults();

    // Name "<content> <quadrants>" (German texts) and one labelled line per
    // setting in the description.
    void FormatSummary();

    // Whether a quadrant mask names a region the export can build.
    static bool IsValidQuadrantMask(int mask);

    // The mesh lengths the STL export uses: a length of 0 (or below) stands
    // for its default, as the record holds it once stored or read, so that
    // an export straight after editing meshes as one after saving.
    double ExportMeshTolerance() const;
    double ExportMeshMaxLength() const;

    CString m_strName = "Export Einstellungen";
    CString m_strDescription;

    // Option bytes 0 to 18, in archive order.
    BYTE m_nContent = EXPORT_SEGMENTS_AND_PRODUCTS;
    BYTE m_nNumberFormat = 0;       // decimals of the exchange writers
    BYTE m_bSegmentParamU = 0;
    BYTE m_bSegmentParamV = 0;
    BYTE m_nArrangement = 0;        // 0 by lengths, 1 all at the origin, 2 spaced by m_dSpacing
    BYTE m_bForceDecimalPoint = 1;
    BYTE m_bFilePerPass = 0;
    BYTE m_bIgesNurbs = 1;
    BYTE m_bSolidFaces = 0;
    BYTE m_nQuadrants = QUADRANTS_ALL;
    BYTE m_bUnscaledFinishedPart = 0;
    BYTE m_bUnscaledProducts = 0;
    BYTE m_bRotate90 = 0;
    BYTE m_bFirstContactAngle = 0;
    BYTE m_bProductsTurned = 0;
    BYTE m_bIgesModelSpaceCurves = 1;
    BYTE m_bOriginAtProductAxis = 0;
    BYTE m_nStlFormat = 0;          // 1 text, else binary
    BYTE m_bSegmentVariant = 0;
    std::array<BYTE, DOC_OPTION_BYTE_COUNT - DOC_OPTION_NAMED_BYTES> m_reservedBytes = {};

    // Doubles 0 to 2, in archive order.
    double m_dSpacing = 0.0;
    double m_dMeshTolerance = 0.1;
    double m_dMeshMaxLength = 1000.0;
    std::array<double, DOC_OPTION_DOUBLE_COUNT - DOC_OPTION_NAMED_DOUBLES> m_reservedDoubles = {};

private:
    // Mesh lengths of 0 back to their defaults.
    void RepairMeshLengths();
};

} // namespace brontal
