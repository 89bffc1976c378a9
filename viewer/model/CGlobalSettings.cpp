/*
 * Sets up, copies and archives the viewer settings of a document. The constructor takes its length
 * defaults from the unit shown at that moment. Serialize writes the fields directly, but reads
 * them into a copy that operator= then takes over, so the assignment is also the last step of a
 * load.
 */
#include "viewer/model/CGlobalSettings.h"

#include <cmath>
#include <cstring>

#include "platform/CArchive.h"
#include "platform/Exceptions.h"
#include "viewer/model/ViewerUnits.h"

IMPLEMENT_SERIAL(CGlobalSettings, CObject, VERSIONABLE_SCHEMA | 0)

namespace {

// The scale of the length defaults, in millimetres: round inch values when
// inches are shown.
double DefaultScale()
{
    // For 0.1 to become 0.004 inch the factor is 0.04, so the scale is 0.04 * 25.4 = 1.016 and a
    // grid spacing of 10 becomes 10.16 mm, or 0.4 inch.
    return g_nUnits == qap::UNIT_INCH ? qap::kInchDefaultFactor * qap::kMmPerInch : 1.0;
}

// Throwing from here leaves the settings as they were, because Serialize has not yet assigned its
// copy.
double ReadFinite(CArchive& ar)
{
    double v = 0.0;
    ar >> v;
    if (!std::isfinite(v))
        AfxThrowArchiveException(CArchiveException::genericException);
    return v;
}

} // namespace

// Sets the four lengths that have no in-class initialiser. A later change of g_nUnits does not
// rescale them.
CGlobalSettings::CGlobalSettings()
{
    const double u = DefaultScale();
    m_dMeshTolerance = 0.1 * u;
    m_dSpareLength = 0.1 * u;
    m_dGridSpacing = 10.0 * u;
    m_dSnapStep = 0.5 * u;
}

CGlobalSettings::CGlobalSettings(const CGlobalSettings& other) : CObject()
{
    *this = other;
}

// A field added to the class must be added here too: Serialize hands over what it read through
// this operator, so a field left out would be lost on loading.
CGlobalSettings& CGlobalSettings::operator=(const CGlobalSettings& other)
{
    if (this == &other)
        return *this;
    m_bCullBackFaces = other.m_bCullBackFaces;
    m_bImageOption = other.m_bImageOption;
    m_dMeshTolerance = other.m_dMeshTolerance;
    m_dMeshMaxLength = other.m_dMeshMaxLength;
    m_dSpareLength = other.m_dSpareLength;
    m_dGridSpacing = other.m_dGridSpacing;
    m_dSnapStep = other.m_dSnapStep;
    m_bGridOn = other.m_bGridOn;
    m_bSnapOn = other.m_bSnapOn;
    m_bSpareFlagA = other.m_bSpareFlagA;
    m_bSpareFlagB = other.m_bSpareFlagB;
    m_bSpareFlagC = other.m_bSpareFlagC;
    std::memcpy(m_bySpareFlags, other.m_bySpareFlags, sizeof(m_bySpareFlags));
    m_bSpareFlagD = other.m_bSpareFlagD;
    m_nNumberFormat = other.m_nNumberFormat;
    m_bForceDecimalPoint = other.m_bForceDecimalPoint;
    m_bIgesNurbs = other.m_bIgesNurbs;
    m_bIgesModelSpaceCurves = other.m_bIgesModelSpaceCurves;
    std::memcpy(m_byReserved, other.m_byReserved, sizeof(m_byReserved));
    return *this;
}

void CGlobalSettings::Serialize(CArchive& ar)
{
    // The fields go out in archive order, which differs from their order in the class; the reads
    // below must follow it step for step.
    if (ar.IsStoring()) {
        ar << m_bCullBackFaces << m_bImageOption;
        ar << m_dMeshTolerance << m_dSpareLength << m_dGridSpacing << m_dSnapStep;
        ar << m_bGridOn << m_bSnapOn;
        ar << m_dMeshMaxLength;
        ar << m_bSpareFlagB << m_bSpareFlagC;
        ar.Write(m_bySpareFlags, sizeof(m_bySpareFlags));
        ar << m_bSpareFlagD;
        ar << UINT(m_nNumberFormat) << UINT(m_bForceDecimalPoint);
        ar.Write(m_byReserved, sizeof(m_byReserved));
        return;
    }
    // Read into a copy, so that a block that ends early changes nothing.
    CGlobalSettings in(*this);
    UINT numberFormat = 0;
    UINT forceDecimalPoint = 0;
    ar >> in.m_bCullBackFaces >> in.m_bImageOption;
    in.m_dMeshTolerance = ReadFinite(ar);
    in.m_dSpareLength = ReadFinite(ar);
    in.m_dGridSpacing = ReadFinite(ar);
    in.m_dSnapStep = ReadFinite(ar);
    ar >> in.m_bGridOn >> in.m_bSnapOn;
    in.m_dMeshMaxLength = ReadFinite(ar);
    ar >> in.m_bSpareFlagB >> in.m_bSpareFlagC;
    const std::string spare = ar.ReadExact(sizeof(m_bySpareFlags), 1);
    std::memcpy(in.m_bySpareFlags, spare.data(), sizeof(m_bySpareFlags));
    ar >> in.m_bSpareFlagD;
    ar >> numberFormat >> forceDecimalPoint;
    const std::string reserved = ar.ReadExact(sizeof(m_byReserved), 1);
    std::memcpy(in.m_byReserved, reserved.data(), sizeof(m_byReserved));
    in.m_nNumberFormat = numberFormat;
    in.m_bForceDecimalPoint = forceDecimalPoint;
    *this = in;
}
