// CGlobalSettings: the viewer settings that travel with a document (mesh
// tolerances, grid and snap, export number format, reserved bytes).
//
// Every length is in millimetres, whatever unit the viewer shows. The length
// defaults but the mesh's longest edge are round values of the unit shown at
// construction (g_nUnits): 0.1 mm, or 0.004 inch kept as 0.1016 mm.
//
// Archive layout (written without class tag), 1041 bytes, little-endian:
//   0 BYTE m_bCullBackFaces        1 BYTE m_bImageOption
//   2 double m_dMeshTolerance     10 double m_dSpareLength
//  18 double m_dGridSpacing       26 double m_dSnapStep
//  34 BYTE m_bGridOn              35 BYTE m_bSnapOn
//  36 double m_dMeshMaxLength     44 BYTE m_bSpareFlagB
//  45 BYTE m_bSpareFlagC          46 6 BYTEs m_bySpareFlags
//  52 BYTE m_bSpareFlagD          53 DWORD m_nNumberFormat
//  57 DWORD m_bForceDecimalPoint  61 980 BYTEs m_byReserved
// m_bSpareFlagA, the two IGES flags and m_dSpareTolerance are not stored:
// after a load they keep the values they had. Loading rejects non-finite
// lengths and changes nothing unless the whole block was read.
#pragma once

#include "platform/CObject.h"
#include "platform/Types.h"

class CArchive;

class CGlobalSettings : public CObject {
    DECLARE_SERIAL(CGlobalSettings)
public:
    static constexpr int kSpareFlagCount = 6;
    static constexpr int kReservedSize = 980;
    static constexpr int kStoredSize = 1041;

    BYTE m_bCullBackFaces = 0;
    BYTE m_bImageOption = 1;
    double m_dMeshTolerance;
    double m_dMeshMaxLength = 1000.0;
    double m_dSpareLength;
    double m_dGridSpacing;
    double m_dSnapStep;
    BYTE m_bGridOn = 1;
    BYTE m_bSnapOn = 0;
    BYTE m_bSpareFlagA = 1;
    BYTE m_bSpareFlagB = 0;
    BYTE m_bSpareFlagC = 1;
    BYTE m_bySpareFlags[kSpareFlagCount] = {};
    BYTE m_bSpareFlagD = 1;
    DWORD m_nNumberFormat = 0;
    DWORD m_bForceDecimalPoint = 1;
    DWORD m_bIgesNurbs = 1;
    DWORD m_bIgesModelSpaceCurves = 1;
    double m_dSpareTolerance = 0.001;
    BYTE m_byReserved[kReservedSize] = {};

    CGlobalSettings();
    CGlobalSettings(const CGlobalSettings& other);
    // Copies everything but m_dSpareTolerance.
    CGlobalSettings& operator=(const CGlobalSettings& other);

    void Serialize(CArchive& ar) override;
};
