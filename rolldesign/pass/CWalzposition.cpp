/*
 * Builds, copies, reshapes and archives one roll position, which owns its cross-section.
 * Construction, a change to another shape and archive reading all hand the new section to
 * SetSection, so that it points back to its position and plan. The plan, product and neighbour
 * pointers are plain links that are not deleted here; a copy takes over the plan alone and waits
 * for its product to link the rest. A shape change and a read both finish the new section before
 * it replaces the old one, so a failure until then leaves the position unchanged.
 */
#include "CWalzposition.h"

#include "ParameterIds.h"
#include "SectionCodes.h"
#include "platform/CArchive.h"

#include <algorithm>
#include <cmath>
#include <string>

IMPLEMENT_SERIAL(CWalzposition, CObject, VERSIONABLE_SCHEMA | 0)

namespace {

// The stored values that the record holds one by one (2 to 8 follow as a
// block near its end).
enum EStoredValue : int {
    STORED_AUX_READ = POSITION_STORED_AUX,
    STORED_9 = 9,
    STORED_10 = 10,
    STORED_11 = 11,
    STORED_12 = 12,
    STORED_13 = 13,
    STORED_14 = 14,
};
constexpr int STORED_BLOCK_FIRST = 2; // stored values 2 to 8 in one block
constexpr int STORED_BLOCK_LAST = 8;

} // namespace

CWalzposition::CWalzposition() = default;

// The height and width radii are initialised from m_dFilletRadius, not from the argument, so they
// get the raised value too: a radius of 0.4 gives 1.0 in all three. This relies on m_dFilletRadius
// being declared before them in the class, since members are initialised in that order.
CWalzposition::CWalzposition(double length, double radius, const CQuerschnitt* section)
    : m_dLength(length),
      m_dFilletRadius(std::max(radius, POSITION_MIN_FILLET_RADIUS)),
      m_dHeightFilletRadius(m_dFilletRadius),
      m_dWidthFilletRadius(m_dFilletRadius)
{
    SetSection(std::unique_ptr<CQuerschnitt>(CloneCrossSection(section)));
}

// m_pProduct, m_pPrevious and m_pNext are left out on purpose and stay null, because the copy is
// in no product's list yet. m_pPlan must be set before SetSection runs, which passes it on to the
// cloned section.
CWalzposition::CWalzposition(const CWalzposition& src)
    : CObject(src),
      m_nEnable(src.m_nEnable),
      m_nFreeMarker(src.m_nFreeMarker),
      m_options(src.m_options),
      m_dLength(src.m_dLength),
      m_dTaper(src.m_dTaper),
      m_dOffset(src.m_dOffset),
      m_dSegmentLength(src.m_dSegmentLength),
      m_dValue16957(src.m_dValue16957),
      m_dFilletRadius(src.m_dFilletRadius),
      m_dHeightFilletRadius(src.m_dHeightFilletRadius),
      m_dWidthFilletRadius(src.m_dWidthFilletRadius),
      m_dVolume(src.m_dVolume),
      m_dReduction(src.m_dReduction),
      m_dAuxValue(src.m_dAuxValue),
      m_dWork{src.m_dWork[0], src.m_dWork[1]},
      m_dStored(src.m_dStored),
      m_dWork2(src.m_dWork2),
      m_dSpare(src.m_dSpare),
      m_dEffectiveRadius(src.m_dEffectiveRadius),
      m_dRadiusRatio(src.m_dRadiusRatio),
      m_dTaperAngle(src.m_dTaperAngle),
      m_dZ(src.m_dZ),
      m_heightBandStart(src.m_heightBandStart),
      m_heightBandEnd(src.m_heightBandEnd),
      m_widthBandStart(src.m_widthBandStart),
      m_widthBandEnd(src.m_widthBandEnd),
      m_pPlan(src.m_pPlan)
{
    SetSection(std::unique_ptr<CQuerschnitt>(CloneCrossSection(src.m_pSection.get())));
}

CWalzposition::~CWalzposition() = default;

// The previous section is destroyed here, so pointers got earlier from GetSection become invalid.
// An empty pointer is accepted and leaves the position without a section.
void CWalzposition::SetSection(std::unique_ptr<CQuerschnitt> section)
{
    m_pSection = std::move(section);
    if (m_pSection) {
        m_pSection->m_pPlan = m_pPlan;
        m_pSection->m_pPosition = this;
    }
}

// The section keeps its own plan pointer, so it is updated together with the position's. Neighbour
// links are not touched; CWalzprodukt::LinkNeighbours sets those.
void CWalzposition::Link(CKaliberplan* plan, CWalzprodukt* product)
{
    m_pPlan = plan;
    m_pProduct = product;
    if (m_pSection) {
        m_pSection->m_pPlan = plan;
        m_pSection->m_pPosition = this;
    }
}

void CWalzposition::Invalidate()
{
    if (m_pSection)
        m_pSection->ClearFitState();
}

int CWalzposition::ChangeShape(int code)
{
    if (!IsKnownSectionCode(code) || !m_pSection)
        return 0;
    // An unchanged code counts as accepted and leaves the section alone, built contours included.
    if (code == m_pSection->m_nFlags)
        return 1;
    if (SectionType(code) == SectionType(m_pSection->m_nFlags)) {
        m_pSection->SetFlagsKeepShape(code);
        return 1;
    }
    // The conversion makes a separate section from the current one. If it yields nothing, the
    // method answers 0 and the old section is still in place.
    std::unique_ptr<CQuerschnitt> converted(ConvertCrossSection(code, m_pSection.get()));
    if (!converted)
        return 0;
    // These values belong to the old shape and are reset while the new section is still held
    // locally. SetSection then frees the old section and links the new one.
    converted->m_nOption2 = 0;
    converted->m_dCapHeight = 0.0;
    converted->m_bFixed1 = converted->m_bFixed2 = converted->m_bFixed3 = 0;
    converted->m_dSegmentDepthOffset = 0.0;
    converted->m_dSegmentWidthOffset = 0.0;
    converted->m_dEntryFlankAngle = 0.0;
    converted->m_dExitFlankAngle = 0.0;
    converted->ClearFitState();
    SetSection(std::move(converted));
    return 1;
}

int CWalzposition::CountDifferences(const CWalzposition& other) const
{
    // Each comparison adds 0 or 1 and is exact, without a tolerance, so values that differ by
    // rounding count as different. CWalzprodukt::FindBestMatch uses the sum to rank positions.
    int n = 0;
    n += m_dLength != other.m_dLength;
    n += m_dFilletRadius != other.m_dFilletRadius;
    const CQuerschnitt* a = m_pSection.get();
    const CQuerschnitt* b = other.m_pSection.get();
    // Without both sections there is nothing more to compare: one missing section adds 1, two
    // missing add 0. Positions that differ in length and where one lacks a section give 2.
    if (!a || !b)
        return n + (a != b);
    n += a->m_nSideOptionB != b->m_nSideOptionB;
    n += a->m_nSideOptionA != b->m_nSideOptionA;
    n += a->m_dNominalArea != b->m_dNominalArea;
    n += a->m_nFlags != b->m_nFlags;
    if (IsFlatSidedShape(a->m_nFlags)) {
        n += a->m_dDimension3 != b->m_dDimension3;
        n += a->m_dDimension1 != b->m_dDimension1;
    }
    for (int i = 0; i < SIDE_PROFILE_PARAM_COUNT; ++i)
        n += a->m_dSideProfile[i] != b->m_dSideProfile[i];
    return n;
}

// ---- archive ----

void CWalzposition::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const CQuerschnitt* s = m_pSection.get();
        ar.WriteObject(s);
        // The order here is the record format and must match the reads below one for one. Section
        // values are written as 0 when there is no section, so the number of fields stays the
        // same.
        ar << m_dLength << m_dFilletRadius << m_dTaper << m_dSegmentLength << m_dValue16957
           << m_dStored[STORED_AUX_READ] << m_dVolume << m_dHeightFilletRadius << m_dStored[STORED_13]
           << m_dStored[STORED_14] << m_dReduction << (s ? s->m_dEntryCollarRadius : 0.0)
           << (s ? s->m_dExitCollarRadius : 0.0) << m_dStored[STORED_11] << m_dStored[STORED_12]
           << (s ? s->m_dRatio : 0.0) << m_dStored[STORED_9] << m_dStored[STORED_10] << m_dOffset;
        for (int i = STORED_BLOCK_FIRST; i <= STORED_BLOCK_LAST; ++i)
            ar << m_dStored[size_t(i)];
        ar << (s ? s->m_bOwnCollarRadii : 0) << (s ? s->m_nOption2 : 0) << (s ? s->m_bOwnFlankAngle : 0)
           << m_nEnable;
        ar.Write(m_options.data(), POSITION_OPTION_BYTES);
        return;
    }

    // Everything is read before anything changes, so that a damaged record
    // leaves the position as it was.
    std::unique_ptr<CQuerschnitt> section(
        static_cast<CQuerschnitt*>(ar.ReadOwnedObject(RUNTIME_CLASS(CQuerschnitt))));
    // Every position has a section; the plan's accessors rely on it.
    if (!section)
        AfxThrowArchiveException(CArchiveException::genericException);
    // Filled out of order, as the record has it: 1, 13, 14, 11, 12, 9, 10 and then 2 to 8.
    // Together these cover indices 1 to 14, and index 0 stays 0.
    std::array<double, POSITION_STORED_VALUES> stored = {};
    const double length = ReadFiniteValue(ar);
    const double fillet = ReadFiniteValue(ar);
    const double taper = ReadFiniteValue(ar);
    const double segmentLength = ReadFiniteValue(ar);
    const double value16957 = ReadFiniteValue(ar);
    stored[STORED_AUX_READ] = ReadFiniteValue(ar);
    const double volume = ReadFiniteValue(ar);
    const double heightFillet = ReadFiniteValue(ar);
    stored[STORED_13] = ReadFiniteValue(ar);
    stored[STORED_14] = ReadFiniteValue(ar);
    const double reduction = ReadFiniteValue(ar);
    const double entryCollar = ReadFiniteValue(ar);
    const double exitCollar = ReadFiniteValue(ar);
    stored[STORED_11] = ReadFiniteValue(ar);
    stored[STORED_12] = ReadFiniteValue(ar);
    const double ratio = ReadFiniteValue(ar);
    stored[STORED_9] = ReadFiniteValue(ar);
    stored[STORED_10] = ReadFiniteValue(ar);
    const double offset = ReadFiniteValue(ar);
    for (int i = STORED_BLOCK_FIRST; i <= STORED_BLOCK_LAST; ++i)
        stored[size_t(i)] = ReadFiniteValue(ar);
    int ownCollarRadii = 0, option2 = 0, ownFlankAngle = 0, enable = 0;
    ar >> ownCollarRadii >> option2 >> ownFlankAngle >> enable;
    const std::string options = ar.ReadExact(POSITION_OPTION_BYTES, 1);

    m_dLength = length;
    m_dFilletRadius = fillet;
    m_dTaper = taper;
    m_dSegmentLength = segmentLength;
    m_dValue16957 = value16957;
    m_dVolume = volume;
    m_dHeightFilletRadius = heightFillet;
    // The record holds a single fitted radius, the height one, so the width radius starts with the
    // same value. CWalzprodukt::ComputeFilletRadii sets the two separately.
    m_dWidthFilletRadius = heightFillet;
    m_dReduction = reduction;
    m_dOffset = offset;
    m_dStored = stored;
    m_nEnable = enable;
    std::copy(options.begin(), options.end(), m_options.begin());
    // Must come before the parameter calls below, because the values they carry are the section's
    // and have to reach the new section, not the one being replaced.
    SetSection(std::move(section));

    // The section's values that the position keeps go in through their
    // parameters, so that their rules apply.
    SetValue(ID_RATIO, ratio);
    SetInt(ID_OPTION_2, option2);
    SetInt(ID_OWN_FLANK_ANGLE, ownFlankAngle);
    SetInt(ID_OWN_COLLAR_RADII, ownCollarRadii);
    // Two radii are set only when the exit radius is positive and differs from the entry radius.
    // Entry 5 with exit 3 sets both; entry 5 with exit 0 or 5 sets the common collar radius to 5.
    if (exitCollar > 0.0 && exitCollar != entryCollar) {
        SetValue(ID_ENTRY_COLLAR_RADIUS, entryCollar);
        SetValue(ID_EXIT_COLLAR_RADIUS, exitCollar);
    } else {
        SetValue(ID_COLLAR_RADIUS, entryCollar);
    }
}
