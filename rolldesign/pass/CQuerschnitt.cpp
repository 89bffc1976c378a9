#include "CQuerschnitt.h"

#include "ParameterIds.h"
#include "geometry/core/GeoConst.h"
#include "platform/CArchive.h"

// The spline copies of the contours are Bezier chains; until that class is
// part of the build the curve slots stay empty (see CopyCurve).
#if __has_include("geometry/curves/CCseg.h")
#include "geometry/curves/CCseg.h"
#define BRONTAL_HAVE_CSEG 1
#else
#define BRONTAL_HAVE_CSEG 0
#endif

#include <algorithm>
#include <cfloat>
#include <cmath>

IMPLEMENT_SERIAL(CQuerschnitt, CObject, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CKreis, CQuerschnitt, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CQuadrat, CQuerschnitt, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CLinse, CQuerschnitt, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CFlach, CQuerschnitt, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CRechteck, CQuerschnitt, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CRaute, CQuerschnitt, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(COval, CQuerschnitt, VERSIONABLE_SCHEMA | 0)

namespace {

// A ratio floor that never applies.
constexpr double NO_RATIO_FLOOR = -DBL_MAX;

template <class T>
CQuerschnitt* CopyAs(const CQuerschnitt& src)
{
    return new T(src);
}

template <class T>
CQuerschnitt* ConvertAs(const CQuerschnitt& src)
{
    return new T(CQuerschnitt::Convert(), src);
}

template <class T>
CQuerschnitt* CreateAs(double area, double ratio)
{
    if constexpr (std::is_constructible_v<T, double, double>)
        return new T(area, ratio);
    else
        return new T(area);
}

// One row per shape class. The shapes with spread (HasSpread) take a ratio
// in their value constructor; it is raised to valueFloor when not above it,
// and on conversion to convertFloor.
struct SShapeClass {
    int type;
    double ratioDefault;
    double convertFloor;
    double valueFloor;
    CQuerschnitt* (*copy)(const CQuerschnitt&);
    CQuerschnitt* (*convert)(const CQuerschnitt&);
    CQuerschnitt* (*create)(double, double);
};

template <class T>
constexpr SShapeClass Row(double ratioDefault, double convertFloor, double valueFloor)
{
    return {T::TYPE, ratioDefault, convertFloor, valueFloor, &CopyAs<T>, &ConvertAs<T>, &CreateAs<T>};
}

constexpr SShapeClass kShapeClasses[] = {
    Row<CKreis>(SECTION_RATIO_DEFAULT, NO_RATIO_FLOOR, NO_RATIO_FLOOR),
    Row<CQuadrat>(SECTION_RATIO_DEFAULT, NO_RATIO_FLOOR, NO_RATIO_FLOOR),
    Row<CLinse>(2.0, SECTION_RATIO_MIN_SPREAD, SECTION_RATIO_MIN_SPREAD),
    Row<CFlach>(SECTION_RATIO_DEFAULT, NO_RATIO_FLOOR, NO_RATIO_FLOOR),
    Row<CRechteck>(1.0, SECTION_RATIO_MIN_BOX, SECTION_RATIO_MIN_BOX),
    Row<CRaute>(SECTION_RATIO_MIN_SPREAD, SECTION_RATIO_MIN_SPREAD, SECTION_RATIO_MIN_SPREAD),
    Row<COval>(2.0, SECTION_RATIO_MIN_SPREAD, NO_RATIO_FLOOR),
};

// The row of the flags word's type code, null when it has no class.
const SShapeClass* FindShapeClass(int flags)
{
    const int type = SectionType(flags);
    for (const SShapeClass& row : kShapeClasses)
        if (row.type == type)
            return &row;
    return nullptr;
}

double RaiseToFloor(double ratio, double floor)
{
    return floor != NO_RATIO_FLOOR && !(ratio > floor) ? floor : ratio;
}

std::unique_ptr<CComposite> CopyContour(const std::unique_ptr<CComposite>& contour)
{
    return contour ? std::make_unique<CComposite>(*contour) : nullptr;
}

#if BRONTAL_HAVE_CSEG
CCsegPtr CopyCurve(const CCsegPtr& curve) { return curve ? CCsegPtr(new CCseg(*curve)) : nullptr; }
#else
// Stand-in while the Bezier chain class is not part of the build: no slot
// can hold a curve, so there is nothing to copy.
CCsegPtr CopyCurve(const CCsegPtr&) { return nullptr; }
#endif

// Bytes 1 to 8 of the record: the legacy shape byte, three fixed flags,
// the flags word, two side options and nine reserved ints.
constexpr int RESERVED_INTS = 9;
// Reserved doubles at the end of the record.
constexpr int RESERVED_DOUBLES = 8;
// A stored flags word above this (or 0) is replaced by the legacy byte.
constexpr UINT FLAGS_LEGACY_LIMIT = 512;

// Edge cap limits: the least cap height that counts, the largest cap radius
// as a part of the width, the least cap radius.
constexpr double CAP_MIN_HEIGHT = 0.01;
constexpr double CAP_MAX_RADIUS_PER_WIDTH = 0.6;
constexpr double CAP_MIN_RADIUS = 1.0;
// The round keeps its cap this much below the largest height that fits.
constexpr double ROUND_CAP_MARGIN = 0.001;

BYTE ReadSideOption(CArchive& ar)
{
    int v;
    ar >> v;
    if (v < 0 || v > 0xFF)
        AfxThrowArchiveException(CArchiveException::genericException);
    return BYTE(v);
}

} // namespace

#if BRONTAL_HAVE_CSEG
void SCsegDelete::operator()(CCseg* curve) const { delete curve; }
#else
void SCsegDelete::operator()(CCseg*) const {}
#endif

double ReadFiniteValue(CArchive& ar)
{
    double v;
    ar >> v;
    if (!std::isfinite(v))
        AfxThrowArchiveException(CArchiveException::genericException);
    return v;
}

// ---- construction ----

CQuerschnitt::CQuerschnitt() = default;

CQuerschnitt::CQuerschnitt(const CQuerschnitt& src)
    : CObject(src),
      m_pPlan(src.m_pPlan),
      m_nFlags(src.m_nFlags),
      m_bFitted(src.m_bFitted),
      m_bSegmentsBuilt(src.m_bSegmentsBuilt),
      m_nFitStatus(src.m_nFitStatus),
      m_nRefusalText(src.m_nRefusalText),
      m_nEdgeFeature(src.m_nEdgeFeature),
      m_bFixed1(src.m_bFixed1),
      m_bFixed2(src.m_bFixed2),
      m_bFixed3(src.m_bFixed3),
      m_bOwnCollarRadii(src.m_bOwnCollarRadii),
      m_nOption2(src.m_nOption2),
      m_bOwnFlankAngle(src.m_bOwnFlankAngle),
      m_nSideOptionB(src.m_nSideOptionB),
      m_nSideOptionA(src.m_nSideOptionA),
      m_dHeight(src.m_dHeight),
      m_dWidth(src.m_dWidth),
      m_dExtent3(src.m_dExtent3),
      m_dCurrentArea(src.m_dCurrentArea),
      m_dNominalArea(src.m_dNominalArea),
      m_dSegmentArea(src.m_dSegmentArea),
      m_dLastCollarX(src.m_dLastCollarX),
      m_dRatio(src.m_dRatio),
      m_dProductFlankAngle(src.m_dProductFlankAngle),
      m_dDimension1(src.m_dDimension1),
      m_dDimension2(src.m_dDimension2),
      m_dDimension3(src.m_dDimension3),
      m_dCapHeight(src.m_dCapHeight),
      m_dCapRadius(src.m_dCapRadius),
      m_dSegmentDepthOffset(src.m_dSegmentDepthOffset),
      m_dSegmentWidthOffset(src.m_dSegmentWidthOffset),
      m_dEntryFlankAngle(src.m_dEntryFlankAngle),
      m_dExitFlankAngle(src.m_dExitFlankAngle),
      m_dEntryCollarRadius(src.m_dEntryCollarRadius),
      m_dExitCollarRadius(src.m_dExitCollarRadius)
{
    std::copy(std::begin(src.m_dGapHalfWidth), std::end(src.m_dGapHalfWidth), m_dGapHalfWidth);
    std::copy(std::begin(src.m_dCollarReach), std::end(src.m_dCollarReach), m_dCollarReach);
    std::copy(std::begin(src.m_dSideProfile), std::end(src.m_dSideProfile), m_dSideProfile);
    if (m_bFitted) {
        m_pProductContourA = CopyContour(src.m_pProductContourA);
        m_pProductContourB = CopyContour(src.m_pProductContourB);
        for (int i = 0; i < SLOT_COUNT; ++i)
            m_pProductCurve[i] = CopyCurve(src.m_pProductCurve[i]);
    }
    if (m_bSegmentsBuilt) {
        for (int i = 0; i < SLOT_COUNT; ++i) {
            m_pSegmentContour[i] = CopyContour(src.m_pSegmentContour[i]);
            m_pSegmentCurve[i] = CopyCurve(src.m_pSegmentCurve[i]);
        }
    }
}

CQuerschnitt::CQuerschnitt(int type) : m_nFlags(type)
{
    if (const SShapeClass* row = FindShapeClass(type))
        m_dRatio = row->ratioDefault;
}

CQuerschnitt::CQuerschnitt(int type, double area, double ratio) : CQuerschnitt(type)
{
    m_dNominalArea = area;
    m_dCurrentArea = area;
    const SShapeClass* row = FindShapeClass(type);
    if (row && HasSpread(type))
        m_dRatio = RaiseToFloor(ratio, row->valueFloor);
}

CQuerschnitt::CQuerschnitt(Convert, int type, const CQuerschnitt& src) : CQuerschnitt(src)
{
    m_nFlags = type;
    if (const SShapeClass* row = FindShapeClass(type))
        m_dRatio = RaiseToFloor(m_dRatio, row->convertFloor);
    // Contours fitted for another shape, other options or another ratio do
    // not belong to the converted section.
    if (m_nFlags != src.m_nFlags || m_dRatio != src.m_dRatio)
        ClearFitState();
}

CQuerschnitt::~CQuerschnitt() = default;

// ---- archive ----

void CQuerschnitt::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const double rollGap = m_pPlan ? GetPlanRollValue(*m_pPlan, ID_ROLL_GAP) : 0.0;
        const double capFillet = m_pPlan ? GetPlanRollValue(*m_pPlan, ID_CAP_FILLET_RADIUS) : 0.0;
        ar << BYTE(0) << UINT(m_bFixed1) << UINT(m_bFixed2) << UINT(m_bFixed3) << m_nFlags
           << int(m_nSideOptionB) << int(m_nSideOptionA);
        for (int i = 0; i < RESERVED_INTS; ++i)
            ar << int(0);
        ar << m_dNominalArea << m_dRatio << rollGap << m_dProductFlankAngle << m_dCapHeight << m_dCapRadius
           << capFillet << m_dDimension1 << m_dDimension2 << m_dDimension3 << m_dSegmentDepthOffset
           << m_dSegmentWidthOffset << m_dEntryFlankAngle;
        for (double p : m_dSideProfile)
            ar << p;
        ar << m_dExitFlankAngle;
        for (int i = 0; i < RESERVED_DOUBLES; ++i)
            ar << 0.0;
        return;
    }

    // Everything is read before anything changes, so that a damaged record
    // leaves the section as it was.
    BYTE legacyShape;
    UINT fixed[3];
    int flags;
    ar >> legacyShape >> fixed[0] >> fixed[1] >> fixed[2] >> flags;
    const BYTE sideB = ReadSideOption(ar);
    const BYTE sideA = ReadSideOption(ar);
    for (int i = 0; i < RESERVED_INTS; ++i) {
        int reserved;
        ar >> reserved;
    }
    const double nominalArea = ReadFiniteValue(ar);
    const double ratio = ReadFiniteValue(ar);
    ReadFiniteValue(ar); // roll gap of the plan at the time of writing
    const double flankAngle = ReadFiniteValue(ar);
    const double capHeight = ReadFiniteValue(ar);
    const double capRadius = ReadFiniteValue(ar);
    ReadFiniteValue(ar); // cap fillet radius of the plan at the time of writing
    const double dim1 = ReadFiniteValue(ar);
    const double dim2 = ReadFiniteValue(ar);
    const double dim3 = ReadFiniteValue(ar);
    const double depthOffset = ReadFiniteValue(ar);
    const double widthOffset = ReadFiniteValue(ar);
    const double entryFlank = ReadFiniteValue(ar);
    double profile[SIDE_PROFILE_PARAM_COUNT];
    for (double& p : profile)
        p = ReadFiniteValue(ar);
    const double exitFlank = ReadFiniteValue(ar);
    for (int i = 0; i < RESERVED_DOUBLES; ++i) {
        double reserved;
        ar >> reserved;
    }

    m_bFixed1 = int(fixed[0]);
    m_bFixed2 = int(fixed[1]);
    m_bFixed3 = int(fixed[2]);
    // Files from before the flags word hold the shape in the legacy byte.
    m_nFlags = UINT(flags) == 0 || UINT(flags) > FLAGS_LEGACY_LIMIT ? int(legacyShape) : flags;
    m_nSideOptionB = sideB;
    m_nSideOptionA = sideA;
    m_dNominalArea = nominalArea;
    m_dCurrentArea = nominalArea;
    m_dRatio = ratio;
    m_dProductFlankAngle = flankAngle;
    m_dCapHeight = capHeight;
    m_dCapRadius = capRadius;
    m_dDimension1 = dim1;
    m_dDimension2 = dim2;
    m_dDimension3 = dim3;
    m_dSegmentDepthOffset = depthOffset;
    m_dSegmentWidthOffset = widthOffset;
    m_dEntryFlankAngle = entryFlank;
    std::copy(std::begin(profile), std::end(profile), m_dSideProfile);
    m_dExitFlankAngle = exitFlank;
    ClearFitState();
}

// ---- state ----

void CQuerschnitt::ClearFitState()
{
    m_bFitted = 0;
    m_bSegmentsBuilt = 0;
    m_nFitStatus = FIT_STATUS_NONE;
    m_nRefusalText = 0;
    m_nEdgeFeature = EDGE_FEATURE_UNDECIDED;
}

void CQuerschnitt::ClearContour()
{
    if (m_pContour)
        m_pContour->DeleteAll();
}

void CQuerschnitt::SetFlagsKeepShape(int code)
{
    m_nFlags = (code & ~SECTION_TYPE_MASK) | SectionType(m_nFlags);
    m_bFixed1 = m_bFixed2 = m_bFixed3 = 0;
    ClearFitState();
}

void CQuerschnitt::SetArea(double area)
{
    if (!std::isfinite(area))
        return;
    if (std::fabs(area - m_dNominalArea) > SECTION_AREA_TOL) {
        m_dNominalArea = area;
        m_dCurrentArea = area;
        ClearFitState();
    }
}

BYTE CQuerschnitt::GetSideOption(int code) const
{
    return (code & CONTOUR_SIDE_B) ? m_nSideOptionB : m_nSideOptionA;
}

CWalzprodukt* CQuerschnitt::GetProduct() const
{
    return m_pPosition ? GetPositionProduct(*m_pPosition) : nullptr;
}

// ---- virtual operations of the base ----

double CQuerschnitt::GetAreaScale() const { return 0.0; }
double CQuerschnitt::GetDimension1() const { return 0.0; }
double CQuerschnitt::GetDimension2() const { return 0.0; }
double CQuerschnitt::GetDimension3() const { return 0.0; }
double CQuerschnitt::GetDiameter() const { return 0.0; }
double CQuerschnitt::GetPrimaryExtent() const { return 0.0; }
double CQuerschnitt::GetSecondaryExtent() const { return 0.0; }
int CQuerschnitt::BuildContour() { return 0; }

int CQuerschnitt::CheckEdgeFeature()
{
    if (!(m_nFlags & SECTION_EDGE_CAP) || m_dCapHeight < CAP_MIN_HEIGHT
        || m_dCapRadius > CAP_MAX_RADIUS_PER_WIDTH * m_dWidth)
        return 0;
    const double dim1 = m_bFixed1 ? m_dDimension1 : GetDimension1();
    if (dim1 > 0.0 && m_dCapRadius > dim1 / 2.0)
        return 0;
    m_dCapRadius = std::max({m_dCapHeight, m_dCapRadius, CAP_MIN_RADIUS});
    return 1;
}

// ---- shape operations of this file ----

double CKreis::GetDimension1() const { return m_dCurrentArea > 0.0 ? std::sqrt(m_dCurrentArea / PI) : 0.0; }
double CKreis::GetDiameter() const { return 2.0 * m_dDimension1; }

int CKreis::CheckEdgeFeature()
{
    if (!CQuerschnitt::CheckEdgeFeature())
        return 0;
    // The cap must stay inside the circle of half the section height.
    const double a = m_dHeight / 2.0;
    m_dCapHeight = std::min(m_dCapHeight, (SQRT2 - 1.0) * a - ROUND_CAP_MARGIN);
    const double ea = m_dCapHeight + a;
    m_dCapRadius = std::min(m_dCapRadius, (ea + std::sqrt(std::max(0.0, 2.0 * a * a - ea * ea))) / 2.0);
    return 1;
}

double CQuadrat::GetPrimaryExtent() const { return m_dExtent3; }
double CQuadrat::GetSecondaryExtent() const { return m_dWidth; }
double CFlach::GetPrimaryExtent() const { return m_dWidth; }
double CFlach::GetSecondaryExtent() const { return m_dExtent3; }

// ---- factories and measures ----

CQuerschnitt* CloneCrossSection(const CQuerschnitt* section)
{
    const SShapeClass* row = section ? FindShapeClass(section->m_nFlags) : nullptr;
    return row ? row->copy(*section) : nullptr;
}

CQuerschnitt* CreateCrossSection(int code, double a, double b)
{
    const SShapeClass* row = FindShapeClass(code);
    if (!row)
        return nullptr;
    CQuerschnitt* section = row->create(a, b);
    if (code != row->type)
        section->SetFlagsKeepShape(code);
    return section;
}

CQuerschnitt* ConvertCrossSection(int code, const CQuerschnitt* old)
{
    const SShapeClass* row = old ? FindShapeClass(code) : nullptr;
    if (!row)
        return nullptr;
    CQuerschnitt* section = row->convert(*old);
    if (code != row->type)
        section->SetFlagsKeepShape(code);
    if (code != old->m_nFlags)
        section->ClearFitState();
    return section;
}

double SectionDiameter(CQuerschnitt* section)
{
    if (!section)
        return 0.0;
    section->FitContour();
    return section->GetDiameter();
}

double SectionShapeParameter(CQuerschnitt* section)
{
    if (!section)
        return 0.0;
    section->FitContour();
    switch (SectionType(section->m_nFlags)) {
    case SECTION_SQUARE:
    case SECTION_DIAMOND:
        return section->m_dDimension1;
    case SECTION_FLAT:
    case SECTION_BOX:
        return section->m_dDimension2;
    default:
        return 0.0;
    }
}
