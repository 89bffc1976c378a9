// The numbered parameters of a roll position and its section, and the
// measures that the dialogs and the pass calculation read of a section.
#include "CWalzposition.h"
#include "ParameterIds.h"
#include "SectionCodes.h"
#include "geometry/core/GeoConst.h"

#include <algorithm>
#include <cmath>

namespace {

// The least size of the free dimensions of a flat-sided shape.
constexpr double FREE_DIMENSION_MIN = 1e-6;
// Part of the smaller height (less the caps) that a negative segment depth
// offset may take away.
constexpr double DEPTH_OFFSET_SHARE = 0.9;
// Part of the width that a negative segment width offset may take away.
constexpr double WIDTH_OFFSET_SHARE = 0.5;
// Degrees per radian for the taper over the roll angle.
constexpr double DEGREES_PER_RADIAN = 180.0 / 3.14159265358979323846;
// Integer parameters keep their low byte.
constexpr int INT_VALUE_MASK = 0xFF;
// Per-cent scale of the taper.
constexpr double PERCENT = 100.0;

// The index 0..9 of a side profile parameter id, -1 for other ids.
int SideProfileIndex(int id)
{
    // The run ends before ID_SIDE_PROFILE_UNUSED, so that id finds no slot here. The first id
    // gives 0; ID_SIDE_PROFILE_LAST is mapped on its own to the last slot, 9 for ten parameters.
    if (id >= ID_SIDE_PROFILE_FIRST && id < ID_SIDE_PROFILE_UNUSED)
        return id - ID_SIDE_PROFILE_FIRST;
    if (id == ID_SIDE_PROFILE_LAST)
        return SIDE_PROFILE_PARAM_COUNT - 1;
    return -1;
}

// Sets values of the section, refits it and, when the fit fails, restores
// the saved values; answers the fit.
template <class Apply, class Restore>
int RefitOrRestore(CQuerschnitt& s, Apply apply, Restore restore)
{
    // The fit state has to be cleared between setting the values and asking for the fit, otherwise
    // the answer could come from contours of the old values.
    apply();
    s.ClearFitState();
    // A fit that comes near its area without reaching it keeps its
    // contours and is taken; the plan checks name it.
    if (s.FitContourKept())
        return 1;
    // After the restore the state is cleared a second time, so that no contour of the refused
    // values is read as if it belonged to the old ones.
    restore();
    s.ClearFitState();
    return 0;
}

// Works through a member pointer, so one function serves all three dimensions. The old value is
// held in a local and is written back if the section cannot be fitted with x.
int SetDimension(CQuerschnitt& s, double CQuerschnitt::*field, double x)
{
    const double old = s.*field;
    return RefitOrRestore(s, [&] { s.*field = x; }, [&] { s.*field = old; });
}

// Sets the free dimensions of a flat-sided shape and marks them as fixed. Square and diamond take
// x in dimensions 1 and 3 together, the other flat-sided shapes in dimension 2. Returns 0 for
// another shape or a too small x before anything is changed, and 0 with the old values back when
// the fit fails.
int SetFreeDimensions(CQuerschnitt& s, double x)
{
    if (!IsFlatSidedShape(s.m_nFlags) || x < FREE_DIMENSION_MIN)
        return 0;
    // The copy must be taken before apply runs. The restore takes back dimensions and fixed marks
    // alike, because a mark left at 1 would hold a dimension that was refused.
    const CQuerschnitt saved(s);
    const bool cornerShape = SectionType(s.m_nFlags) == SECTION_SQUARE || SectionType(s.m_nFlags) == SECTION_DIAMOND;
    auto apply = [&] {
        if (cornerShape) {
            s.m_dDimension1 = s.m_dDimension3 = x;
            s.m_bFixed1 = s.m_bFixed3 = 1;
        } else {
            s.m_dDimension2 = x;
            s.m_bFixed2 = 1;
        }
    };
    auto restore = [&] {
        s.m_dDimension1 = saved.m_dDimension1;
        s.m_dDimension2 = saved.m_dDimension2;
        s.m_dDimension3 = saved.m_dDimension3;
        s.m_bFixed1 = saved.m_bFixed1;
        s.m_bFixed2 = saved.m_bFixed2;
        s.m_bFixed3 = saved.m_bFixed3;
    };
    return RefitOrRestore(s, apply, restore);
}

// Lowering the cap height is accepted without a check; raising it is limited by half the height
// less the present cap height, and by the cap radius. With height 20, cap height 3 and cap radius
// 8 the limits are 7 and 8, so 7 is taken and 7.5 refused.
int SetCapHeight(CQuerschnitt& s, double x)
{
    if (x > s.m_dCapHeight && (x > s.m_dHeight / 2.0 - s.m_dCapHeight || x > s.m_dCapRadius))
        return 0;
    s.m_dCapHeight = x;
    return 1;
}

int SetDepthOffset(CQuerschnitt& s, double x)
{
    if (x < 0.0) {
        // Caps higher than the section would make the room negative; the lower bound of 0 then
        // refuses every negative offset.
        const double room =
            std::max(0.0, DEPTH_OFFSET_SHARE * (SectionMeasure(&s, MEASURE_MIN_HEIGHT) - 2.0 * SectionEdgeValue(&s)));
        if (x < -room)
            return 0;
    } else if (x > 0.0 && x > SectionMeasure(&s, MEASURE_HEIGHT)) {
        return 0;
    }
    s.m_dSegmentDepthOffset = x;
    return 1;
}

// The range runs from minus half the width to the whole width, both ends included: for a width of
// 30 from -15 to 30.
int SetWidthOffset(CQuerschnitt& s, double x)
{
    const double width = SectionDimension(&s, MEASURE_WIDTH);
    if ((x < 0.0 && x < -WIDTH_OFFSET_SHARE * width) || (x > 0.0 && x > width))
        return 0;
    s.m_dSegmentWidthOffset = x;
    return 1;
}

// One double parameter: what it sets and its rule. Section rules get the
// section; a position without one refuses them.
struct SValueParam {
    // In each row of the table exactly one of the two setters is set. SetValue looks at the
    // position setter first and calls the section setter without a null check, so a new row must
    // fill one of them.
    int id;
    int (*position)(CWalzposition&, double);
    int (*section)(CQuerschnitt&, double);
};

// The field is a template argument, so each use is a plain function whose address fits the table.
// It stores x unchecked; SetValue has already refused values that are not finite.
template <double CWalzposition::*field>
int StorePosition(CWalzposition& p, double x)
{
    p.*field = x;
    return 1;
}

// The counterpart for fields of the section. It does not refit, so it suits values whose
// acceptance does not depend on a fit.
template <double CQuerschnitt::*field>
int StoreSection(CQuerschnitt& s, double x)
{
    s.*field = x;
    return 1;
}

// The dimensions are radii: a radius below FREE_DIMENSION_MIN is refused
// like the free dimensions of 16904.
template <double CQuerschnitt::*field, bool (*allowed)(int)>
int RefitSection(CQuerschnitt& s, double x)
{
    // The shape is tested before the size, and both before the refit, so a refused call leaves the
    // section and its fit state as they were.
    return allowed(s.m_nFlags) && x >= FREE_DIMENSION_MIN ? SetDimension(s, field, x) : 0;
}

// These wrappers give the shape tests the exact type bool (*)(int) that RefitSection and SIntParam
// ask for.
constexpr bool ConvexGroup(int f) { return IsConvexShape(f); }
constexpr bool FlatGroup(int f) { return IsFlatShape(f); }
constexpr bool SymmetricGroup(int f) { return IsSymmetricShape(f); }

// SetValue searches this table by id, so the order of the rows has no meaning, but an id may stand
// here only once: the search does not stop at the first match and a second row would win.
const SValueParam kValueParams[] = {
    {ID_REDUCTION, &StorePosition<&CWalzposition::m_dReduction>, nullptr},
    {ID_COLLAR_RADIUS, nullptr,
     [](CQuerschnitt& s, double x) {
         // This id sets both collar radii at once; ID_ENTRY_COLLAR_RADIUS and
         // ID_EXIT_COLLAR_RADIUS each set one of them later if they are to differ.
         s.m_dEntryCollarRadius = s.m_dExitCollarRadius = x;
         return 1;
     }},
    {ID_CAP_HEIGHT, nullptr, &SetCapHeight},
    {ID_PRODUCT_FLANK_ANGLE, nullptr, &StoreSection<&CQuerschnitt::m_dProductFlankAngle>},
    {ID_SEGMENT_DEPTH_OFFSET, nullptr, &SetDepthOffset},
    {ID_SEGMENT_WIDTH_OFFSET, nullptr, &SetWidthOffset},
    {ID_OFFSET,
     [](CWalzposition& p, double x) {
         // The limits depend on the length at the time of the call: with a length of 100 the
         // offset may run from -50 to 100. A length set afterwards does not test the offset again.
         if (x < -p.m_dLength / 2.0 || x > p.m_dLength)
             return 0;
         p.m_dOffset = x;
         return 1;
     },
     nullptr},
    {ID_ENTRY_COLLAR_RADIUS, nullptr, &StoreSection<&CQuerschnitt::m_dEntryCollarRadius>},
    {ID_EXIT_COLLAR_RADIUS, nullptr, &StoreSection<&CQuerschnitt::m_dExitCollarRadius>},
    {ID_ENTRY_FLANK_ANGLE, nullptr, &StoreSection<&CQuerschnitt::m_dEntryFlankAngle>},
    {ID_EXIT_FLANK_ANGLE, nullptr, &StoreSection<&CQuerschnitt::m_dExitFlankAngle>},
    {ID_DIMENSION_1, nullptr, &RefitSection<&CQuerschnitt::m_dDimension1, &ConvexGroup>},
    {ID_DIMENSION_2, nullptr, &RefitSection<&CQuerschnitt::m_dDimension2, &FlatGroup>},
    {ID_DIMENSION_3, nullptr, &RefitSection<&CQuerschnitt::m_dDimension3, &SymmetricGroup>},
    {ID_AUX_VALUE, &StorePosition<&CWalzposition::m_dAuxValue>, nullptr},
    {ID_FREE_DIMENSIONS, nullptr, &SetFreeDimensions},
    {ID_CAP_FILLET_RADIUS, nullptr, [](CQuerschnitt&, double) { return 1; }},
    {ID_RATIO, nullptr, [](CQuerschnitt& s, double x) { return s.SetRatio(x); }},
    {ID_FILLET_RADIUS, &StorePosition<&CWalzposition::m_dFilletRadius>, nullptr},
    {ID_HEIGHT_FILLET_RADIUS, &StorePosition<&CWalzposition::m_dHeightFilletRadius>, nullptr},
    {ID_WIDTH_FILLET_RADIUS, &StorePosition<&CWalzposition::m_dWidthFilletRadius>, nullptr},
    {ID_LENGTH, &StorePosition<&CWalzposition::m_dLength>, nullptr},
    {ID_NOMINAL_AREA, nullptr,
     [](CQuerschnitt& s, double x) {
         // A section has an area: none or a negative one is refused.
         if (!(x > 0.0))
             return 0;
         s.SetArea(x);
         return 1;
     }},
    {ID_VOLUME, &StorePosition<&CWalzposition::m_dVolume>, nullptr},
    {ID_VALUE_16957, &StorePosition<&CWalzposition::m_dValue16957>, nullptr},
};

// One integer parameter: its field, the shapes that may set it (null: all)
// and whether it can be read back.
struct SIntParam {
    int id;
    // Returns the address of the field, so that SetInt and GetInt share one table. The rows of
    // section fields go through GetSection() without a null check; the caller must make sure of a
    // section first.
    int* (*field)(CWalzposition&);
    bool (*allowed)(int flags);
};

// The shape tests match those of the dimensions in kValueParams: a shape that refuses dimension 1
// also refuses its fixed mark.
const SIntParam kIntParams[] = {
    {ID_ENABLE, [](CWalzposition& p) { return &p.m_nEnable; }, nullptr},
    {ID_OWN_COLLAR_RADII, [](CWalzposition& p) { return &p.GetSection()->m_bOwnCollarRadii; }, nullptr},
    {ID_OPTION_2, [](CWalzposition& p) { return &p.GetSection()->m_nOption2; }, nullptr},
    {ID_OWN_FLANK_ANGLE, [](CWalzposition& p) { return &p.GetSection()->m_bOwnFlankAngle; }, nullptr},
    {ID_FIXED_1, [](CWalzposition& p) { return &p.GetSection()->m_bFixed1; }, &ConvexGroup},
    {ID_FIXED_2, [](CWalzposition& p) { return &p.GetSection()->m_bFixed2; }, &FlatGroup},
    {ID_FIXED_3, [](CWalzposition& p) { return &p.GetSection()->m_bFixed3; }, &SymmetricGroup},
    {ID_FREE_MARKER, [](CWalzposition& p) { return &p.m_nFreeMarker; }, nullptr},
};

// Integer ids that set a side option; not readable.
struct SSideOptionParam {
    // These ids have their own table because their values go through CQuerschnitt::SetSideOption,
    // which decides by the shape whether to store them.
    int id;
    int side;
};
constexpr SSideOptionParam kSideOptionParams[] = {
    {ID_SIDE_OPTION_B, CONTOUR_SIDE_B},
    {ID_SIDE_OPTION_A, CONTOUR_SIDE_A},
};

// Fields of a section's own.
bool IsPositionField(const SIntParam& row) { return row.id == ID_ENABLE || row.id == ID_FREE_MARKER; }

// The factor from the stored taper to the value shown in a mode.
double TaperFactor(const CWalzposition& p, int mode, double rollDiameter)
{
    // For a stored taper of 0.01, a length of 200 and a roll diameter of 400 the factors are 100,
    // 200 and 200 / 200 * 57.3 = 57.3, which shows 1, 2 and 0.573. Without a roll diameter the
    // angle mode has the factor 0: reading gives 0 and SetScaledTaper refuses to write.
    switch (mode) {
    case TAPER_PERCENT: return PERCENT;
    case TAPER_OVER_SEGMENT: return p.m_dLength;
    case TAPER_OVER_ANGLE: return rollDiameter > 0.0 ? p.m_dLength / (rollDiameter / 2.0) * DEGREES_PER_RADIAN : 0.0;
    default: return 1.0;
    }
}

// The start point's y of a contour, 0 without one.
double StartY(const CComposite* c) { return c && c->Count() > 0 ? c->GetStartPoint().y : 0.0; }
double EndX(const CComposite* c) { return c && c->Count() > 0 ? c->GetEndPoint().x : 0.0; }

} // namespace

// ---- position parameters ----

int CWalzposition::SetValue(int id, double x)
{
    // No parameter takes a value that is not a finite number.
    if (!std::isfinite(x))
        return 0;
    int accepted = 0;
    // Side profile ids are handled ahead of the table; they are stored without a range check and
    // need a section.
    const int profile = SideProfileIndex(id);
    if (profile >= 0) {
        if (!m_pSection)
            return 0;
        m_pSection->m_dSideProfile[profile] = x;
        accepted = 1;
    } else {
        const SValueParam* row = nullptr;
        for (const SValueParam& r : kValueParams)
            if (r.id == id)
                row = &r;
        if (!row)
            return 0;
        // A position field can be set without a section. A section rule without a section leaves
        // accepted at 0.
        if (row->position)
            accepted = row->position(*this, x);
        else if (m_pSection)
            accepted = row->section(*m_pSection, x);
    }
    // Position values such as the length clear the fit state too. After a dimension was set this
    // also drops the fit that RefitOrRestore asked for, and the next reader has to fit again.
    if (accepted && m_pSection)
        m_pSection->ClearFitState();
    return accepted;
}

// Of the numbered double parameters only the offset can be read here. The 0 for other ids does not
// tell whether they were set.
double CWalzposition::GetValue(int id) const { return id == ID_OFFSET ? m_dOffset : 0.0; }

int CWalzposition::SetInt(int id, int value)
{
    // Only the low byte is stored: 257 becomes 1, 256 becomes 0 and -1 becomes 255.
    const int v = value & INT_VALUE_MASK;
    for (const SSideOptionParam& row : kSideOptionParams)
        if (row.id == id)
            return m_pSection ? m_pSection->SetSideOption(row.side, BYTE(v)) : 0;
    for (const SIntParam& row : kIntParams) {
        if (row.id != id)
            continue;
        // This test must stay ahead of the shape test and of row.field, which both use the
        // section. Rows of position fields have no shape test, so they pass without a section.
        if (!IsPositionField(row) && !m_pSection)
            return 0;
        if (row.allowed && !row.allowed(m_pSection->m_nFlags))
            return 0;
        *row.field(*this) = v;
        if (m_pSection)
            m_pSection->ClearFitState();
        return 1;
    }
    return 0;
}

int CWalzposition::GetInt(int id) const
{
    // The field functions take a position that can be changed; the cast serves only to use the
    // same table, and the field is just read.
    CWalzposition& self = const_cast<CWalzposition&>(*this);
    // This id is derived from the section's flags and has no field, so SetInt does not accept it.
    // One profiled side is enough for 1.
    if (id == ID_HAS_SIDE_PROFILE)
        return m_pSection && (m_pSection->m_nFlags & (SECTION_PROFILE_A | SECTION_PROFILE_B)) ? 1 : 0;
    for (const SIntParam& row : kIntParams)
        if (row.id == id)
            return IsPositionField(row) || m_pSection ? *row.field(self) : 0;
    return 0;
}

double CWalzposition::GetScaledTaper(int mode, double rollDiameter) const
{
    return m_dTaper * TaperFactor(*this, mode, rollDiameter);
}

int CWalzposition::SetScaledTaper(double x, int mode, double rollDiameter)
{
    if (!std::isfinite(x))
        return 0;
    // The inverse of GetScaledTaper: mode and roll diameter must be the same in both calls to get
    // the same taper back. A factor of 0, from a zero length or a missing roll diameter, cannot be
    // inverted and is refused.
    const double factor = TaperFactor(*this, mode, rollDiameter);
    if (factor == 0.0)
        return 0;
    const double taper = x / factor;
    // A very small factor can make the quotient overflow although x itself is finite.
    if (!std::isfinite(taper))
        return 0;
    // The limit stops only tapers that are also steeper than the stored one. If the stored taper
    // is twice the limit, 1.5 times the limit is still taken, so a steep taper can be reduced in
    // steps, while 2.5 times is refused.
    if (std::fabs(taper) > TAPER_WRITE_LIMIT && std::fabs(taper) > std::fabs(m_dTaper))
        return 0;
    m_dTaper = taper;
    return 1;
}

// ---- section operations of the parameters ----

int CQuerschnitt::SetSideOption(int code, BYTE value)
{
    // For other shapes the call counts as accepted, but nothing is stored and the fit stays valid.
    if (!IsSquareShape(m_nFlags))
        return 1;
    ((code & CONTOUR_SIDE_B) ? m_nSideOptionB : m_nSideOptionA) = value;
    ClearFitState();
    return 1;
}

int CQuerschnitt::SetRatio(double ratio)
{
    if (!HasSpread(m_nFlags) || !std::isfinite(ratio))
        return 0;
    // A ratio below the minimum is raised to it and not refused, so the stored value can differ
    // from the one passed although the answer is 1.
    m_dRatio = ratio > SECTION_RATIO_MIN_BOX ? ratio : SECTION_RATIO_MIN_BOX;
    ClearFitState();
    return 1;
}

int CQuerschnitt::IsEqual(const CQuerschnitt& o) const
{
    // Compares the plan by address and the doubles exactly, without a tolerance; a NaN in a
    // compared value makes the sections unequal. Fitted contours and fit state are left out, so a
    // fitted and an unfitted section can be equal.
    return m_pPlan == o.m_pPlan && m_nFlags == o.m_nFlags && m_bFixed1 == o.m_bFixed1 && m_bFixed2 == o.m_bFixed2
        && m_bFixed3 == o.m_bFixed3 && m_bOwnCollarRadii == o.m_bOwnCollarRadii && m_nOption2 == o.m_nOption2
        && m_bOwnFlankAngle == o.m_bOwnFlankAngle && m_nSideOptionB == o.m_nSideOptionB
        && m_nSideOptionA == o.m_nSideOptionA && m_dHeight == o.m_dHeight && m_dWidth == o.m_dWidth
        && m_dExtent3 == o.m_dExtent3 && m_dNominalArea == o.m_dNominalArea && m_dRatio == o.m_dRatio
        && std::equal(std::begin(m_dSideProfile), std::end(m_dSideProfile), std::begin(o.m_dSideProfile))
        && m_dDimension1 == o.m_dDimension1 && m_dDimension2 == o.m_dDimension2 && m_dDimension3 == o.m_dDimension3
        && m_dSegmentDepthOffset == o.m_dSegmentDepthOffset && m_dSegmentWidthOffset == o.m_dSegmentWidthOffset
        && m_dEntryFlankAngle == o.m_dEntryFlankAngle && m_dExitFlankAngle == o.m_dExitFlankAngle
        && m_dCapHeight == o.m_dCapHeight && m_dCapRadius == o.m_dCapRadius
        && m_dProductFlankAngle == o.m_dProductFlankAngle;
}

// ---- contours by selector ----

CCseg* CQuerschnitt::GetContour(int code)
{
    const int slot = ContourSlot(code);
    if (slot < 0)
        return nullptr;
    // If a selector carries both kinds, the product contour is returned.
    if (code & CONTOUR_PRODUCT) {
        // A new fit makes new contours: their old spline copies go.
        if ((!m_bFitted || !m_pProductCurve[slot]) && !BuildContourCurve(code))
            return nullptr;
        // The curve stays owned by the section. A caller that wants to move or change it, or keep
        // it past a refit, needs a copy.
        return m_pProductCurve[slot].get();
    }
    if (code & CONTOUR_SEGMENT) {
        if ((!m_bSegmentsBuilt || !m_pSegmentCurve[slot]) && !BuildContourCurve(code))
            return nullptr;
        return m_pSegmentCurve[slot].get();
    }
    return nullptr;
}

// Although const, this call can make the section build its curves.
CCseg* CWalzposition::GetContour(int code) const { return m_pSection ? m_pSection->GetContour(code) : nullptr; }

// ---- measures ----

double SectionMeasure(CQuerschnitt* s, int code)
{
    if (!s)
        return 0.0;
    // p and q are the half heights of sides B and A. With p = 6 and q = 5 the heights are 12 and
    // 10, the height 11 and the greatest height 12; a cap height of 1 leaves 9 without caps.
    if (code & CONTOUR_PRODUCT) {
        s->FitContour();
        const double p = StartY(s->m_pProductContourB.get());
        const double q = StartY(s->m_pProductContourA.get());
        switch (code) {
        case MEASURE_HEIGHT_B:
        case MEASURE_HEIGHT_B_ENTRY:
        case MEASURE_HEIGHT_B_EXIT: return 2.0 * p;
        case MEASURE_HEIGHT_A:
        case MEASURE_HEIGHT_A_ENTRY:
        case MEASURE_HEIGHT_A_EXIT: return 2.0 * q;
        case MEASURE_HEIGHT: return p + q;
        case MEASURE_HEIGHT_WITHOUT_CAP: return p + q - ((s->m_nFlags & SECTION_EDGE_CAP) ? 2.0 * s->m_dCapHeight : 0.0);
        case MEASURE_MAX_HEIGHT: return 2.0 * std::max(p, q);
        default: return 0.0;
        }
    }
    // This code has to be without the CONTOUR_PRODUCT bit, since the branch above would answer 0
    // for it.
    if (code == MEASURE_MIN_HEIGHT) {
        s->FitContour();
        return 2.0 * std::min(StartY(s->m_pProductContourB.get()), StartY(s->m_pProductContourA.get()));
    }
    s->EnsureContours();
    const double pg = StartY(s->m_pSegmentContour[SLOT_B_ENTRY].get());
    const double qg = StartY(s->m_pSegmentContour[SLOT_A_ENTRY].get());
    // The mask drops the entry and exit bits: segment heights come from the entry slots whichever
    // end the selector names.
    switch (code & (CONTOUR_SEGMENT | CONTOUR_SIDE_A | CONTOUR_SIDE_B)) {
    case CONTOUR_SEGMENT | CONTOUR_SIDE_A: return 2.0 * qg;
    case CONTOUR_SEGMENT | CONTOUR_SIDE_B: return 2.0 * pg;
    case CONTOUR_SEGMENT | CONTOUR_SIDE_A | CONTOUR_SIDE_B: return pg + qg;
    default: return 0.0;
    }
}

double SectionDimension(CQuerschnitt* s, int flags)
{
    if (!s)
        return 0.0;
    if (!(flags & CONTOUR_SEGMENT)) {
        s->FitContour();
        // The contours end at half the width, so the wider side is doubled.
        return 2.0 * std::max(EndX(s->m_pProductContourA.get()), EndX(s->m_pProductContourB.get()));
    }
    s->EnsureContours();
    double a = 0.0;
    // For one side the wider of the selected ends counts: half widths of 12 at the entry and 14 at
    // the exit give 28. Without an entry or exit bit the result is 0.
    if (flags & CONTOUR_SIDE_A) {
        if (flags & CONTOUR_ENTRY)
            a = s->m_dGapHalfWidth[SLOT_A_ENTRY];
        if (flags & CONTOUR_EXIT)
            a = std::max(a, s->m_dGapHalfWidth[SLOT_A_EXIT]);
    }
    if (flags & CONTOUR_SIDE_B) {
        if (flags & CONTOUR_ENTRY)
            a = s->m_dGapHalfWidth[SLOT_B_ENTRY];
        if (flags & CONTOUR_EXIT)
            a = std::max(a, s->m_dGapHalfWidth[SLOT_B_EXIT]);
    }
    return 2.0 * a;
}

// A stored cap height counts only while the flags give the section an edge cap.
double SectionEdgeValue(CQuerschnitt* s) { return s && (s->m_nFlags & SECTION_EDGE_CAP) ? s->m_dCapHeight : 0.0; }

double SectionOffsetValue(CQuerschnitt* s)
{
    // The stored angle likewise counts only with the SECTION_FLANK flag.
    return s && (s->m_nFlags & SECTION_FLANK) ? s->m_dProductFlankAngle : 0.0;
}

double GetSectionParameter(const CQuerschnitt* s, int id)
{
    // Uses the same mapping as SetValue, so a side profile value is read from the slot it was
    // written to; other ids give 0.
    const int i = SideProfileIndex(id);
    return s && i >= 0 ? s->m_dSideProfile[i] : 0.0;
}
