/*
 * Keeps a rolled product as an ordered array of positions that it owns, and derives lengths,
 * volumes, fillet radii, extents and profiles from them. Position 0 is the start of the product,
 * so length sums begin at position 1. An edit through this class follows one pattern: adopt the
 * new position, change the array, relink the neighbours, then invalidate the contact results,
 * contours and cached geometry. Code that writes to a position directly has to call Invalidate
 * itself if those results depend on the value. The finished product adds a hot flag, which is
 * archived, compared and decides whether a scaled copy is really scaled.
 */
#include "CWalzprodukt.h"

#include "CKaliberplan.h"
#include "ParameterIds.h"
#include "geometry/core/CDoubleArray.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CComposite.h"
#include "geometry/core/CommonHelpers.h"
#include "platform/CArchive.h"
#include "platform/HandOver.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_SERIAL(CWalzprodukt, CObArray, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CFertigprodukt, CWalzprodukt, VERSIONABLE_SCHEMA | 0)

namespace {

// The cache array whose first six objects a copy takes along.
constexpr int MAIN_CACHE = 0;
// Frustum volume: L/3 (a + b + sqrt(ab)).
constexpr double FRUSTUM_THIRD = 3.0;
// The profiles that the fillet radii are fitted to.
constexpr int FILLET_PROFILES[] = {MEASURE_HEIGHT_B, MEASURE_HEIGHT_A, MEASURE_WIDTH};
// A code with one of these bits asks SectionDimension, else SectionMeasure.
constexpr int WIDTH_CODE_BITS = 0x30;

// A section scaled by x: sizes × x, areas × x²; the contours are dropped.
std::unique_ptr<CQuerschnitt> ScaledSection(const CQuerschnitt* src, double x)
{
    // Works on a clone, so the source section keeps its sizes. The result is empty when there is
    // nothing to clone, and callers pass that on as a position without a section.
    std::unique_ptr<CQuerschnitt> s(CloneCrossSection(src));
    if (!s)
        return s;
    for (double* v : {&s->m_dHeight, &s->m_dWidth, &s->m_dExtent3, &s->m_dDimension1, &s->m_dDimension2,
                      &s->m_dDimension3, &s->m_dCapHeight, &s->m_dCapRadius, &s->m_dSegmentDepthOffset,
                      &s->m_dSegmentWidthOffset})
        *v *= x;
    for (double& v : s->m_dGapHalfWidth)
        v *= x;
    for (double& v : s->m_dCollarReach)
        v *= x;
    for (double& v : s->m_dSideProfile)
        v *= x;
    // Areas grow with the square of the factor: with x = 1.02 an area of 100 becomes 104.04, while
    // a height of 100 becomes 102. Angles and the ratio are in none of these lists and keep their
    // values.
    for (double* v : {&s->m_dCurrentArea, &s->m_dNominalArea, &s->m_dSegmentArea})
        *v *= x * x;
    // The contours were built for the old sizes and would no longer fit the scaled values.
    s->ClearFitState();
    return s;
}

} // namespace

// ---- profile defaults ----

SProductDefaults LoadProductDefaults(CProfile& profile)
{
    // The section and key names come from the string table, and SaveProductDefaults loads the same
    // ids. Both must keep using the same strings, or saved values are not found again and the
    // built-in defaults come back.
    const CString section = AfxLoadString(IDS_FINISHED_PRODUCT);
    SProductDefaults d;
    d.length = profile.GetProfileDouble(section, AfxLoadString(IDS_PRODUCT_KEY_LENGTH), PRODUCT_DEFAULT_LENGTH);
    d.filletRadius =
        profile.GetProfileDouble(section, AfxLoadString(IDS_PRODUCT_KEY_FILLET_RADIUS), PRODUCT_DEFAULT_FILLET_RADIUS);
    d.third = profile.GetProfileDouble(section, AfxLoadString(IDS_PRODUCT_KEY_THIRD), PRODUCT_DEFAULT_THIRD);
    d.hot = int(profile.GetProfileInt(section, AfxLoadString(IDS_PRODUCT_KEY_HOT), PRODUCT_DEFAULT_HOT));
    return d;
}

SProductDefaults LoadProductDefaults() { return LoadProductDefaults(AfxGetProfile()); }

void SaveProductDefaults(CProfile& profile, double length, double filletRadius, double third, int hot)
{
    const CString section = AfxLoadString(IDS_FINISHED_PRODUCT);
    WriteProfileDouble(profile, section, AfxLoadString(IDS_PRODUCT_KEY_LENGTH), length);
    WriteProfileDouble(profile, section, AfxLoadString(IDS_PRODUCT_KEY_FILLET_RADIUS), filletRadius);
    WriteProfileDouble(profile, section, AfxLoadString(IDS_PRODUCT_KEY_THIRD), third);
    profile.WriteProfileInt(section, AfxLoadString(IDS_PRODUCT_KEY_HOT), hot);
}

void SaveProductDefaults(double length, double filletRadius, double third, int hot)
{
    SaveProductDefaults(AfxGetProfile(), length, filletRadius, third, hot);
}

// ---- construction ----

CWalzprodukt::CWalzprodukt() = default;

// Copies the plain values and the plan link but starts with an empty array. The contact results
// come along; positions, cached geometry and outlines do not.
CWalzprodukt::CWalzprodukt(const CWalzprodukt& src, SValuesOnly)
    : CObArray(),
      m_pPlan(src.m_pPlan),
      m_nPassIndex(src.m_nPassIndex),
      m_nStandIndex(src.m_nStandIndex),
      m_dSegmentWidth(src.m_dSegmentWidth),
      m_dSegmentAngle(src.m_dSegmentAngle),
      m_dEntryEdgeRadius(src.m_dEntryEdgeRadius),
      m_dRollDiameter(src.m_dRollDiameter),
      m_dBoreDiameter(src.m_dBoreDiameter),
      m_dRollGap(src.m_dRollGap),
      m_strName(src.m_strName),
      m_contact(src.m_contact)
{
}

// Delegating to the values-only constructor matters for cleanup: once it has finished, the object
// counts as constructed, so if copying a position throws, the destructor runs and frees the
// positions already added.
CWalzprodukt::CWalzprodukt(const CWalzprodukt& src) : CWalzprodukt(src, SValuesOnly{})
{
    // The copies are appended and linked without invalidating: the copy
    // keeps the first-contact results of its source.
    for (int i = 0; i < src.GetPositionCount(); ++i) {
        // Empty slots are skipped, so the copy of an array with gaps is shorter than its source
        // and later positions move down.
        if (const CWalzposition* pos = src.GetPosition(i)) {
            auto copy = std::make_unique<CWalzposition>(*pos);
            Adopt(copy.get());
            Add(std::move(copy));
        }
    }
    // The copied positions come with null neighbour links, so the chain is built anew within this
    // product.
    LinkNeighbours();
    // Just these slots of the main cache are copied. The other caches and the outlines stay empty
    // in the copy.
    for (int i = 0; i < GEOMETRY_SLOT_COUNT; ++i)
        if (const CGeo* geo = src.m_cache[MAIN_CACHE][size_t(i)].get())
            m_cache[MAIN_CACHE][size_t(i)].reset(CopyGeo(*geo));
}

CWalzprodukt::~CWalzprodukt() { DeletePositions(); }

std::unique_ptr<CWalzprodukt> CWalzprodukt::Clone() const { return std::make_unique<CWalzprodukt>(*this); }

// CObArray stores bare pointers and does not delete what they point to, so the product has to.
// Deleting an empty slot does nothing, and RemoveAll then drops the pointers, which would
// otherwise dangle.
void CWalzprodukt::DeletePositions()
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        delete static_cast<CWalzposition*>(GetAt(i));
    RemoveAll();
}

// ---- archive ----

void CWalzprodukt::Serialize(CArchive& ar) { SerializeProduct(ar, nullptr); }

void CWalzprodukt::SerializeProduct(CArchive& ar, BYTE* hotFlag)
{
    if (ar.IsStoring()) {
        // The base class writes the count and the position objects. Reading takes them apart by
        // hand with ReadCount and ReadOwnedObject instead of calling the base, so the two sides
        // must stay in step.
        CObArray::Serialize(ar);
        ar << PRODUCT_ARCHIVE_VERSION << m_nPassIndex << m_nStandIndex << m_dSegmentWidth << m_dSegmentAngle
           << m_dEntryEdgeRadius << m_dRollDiameter << m_dBoreDiameter << m_dRollGap
           << m_contact.m_values[CONTACT_RESULT_ANGLE];
        const BYTE reserved[PRODUCT_RESERVED_BYTES] = {};
        ar.Write(reserved, PRODUCT_RESERVED_BYTES);
        // The hot byte comes last and only for a caller that passes a flag. A plain product passes
        // null and has no such byte, so a record must be read by the same kind of product that
        // wrote it.
        if (hotFlag)
            ar << *hotFlag;
        return;
    }

    // The positions are read into a list of their own and take this
    // product's place only when the whole record has been read.
    const DWORD_PTR count = ar.ReadCount();
    // The count comes from the archive, so it is checked before memory is reserved for it.
    ar.CheckCount(count, 2);
    std::vector<std::unique_ptr<CWalzposition>> read;
    read.reserve(size_t(count));
    for (DWORD_PTR i = 0; i < count; ++i)
        read.emplace_back(static_cast<CWalzposition*>(ar.ReadOwnedObject(RUNTIME_CLASS(CWalzposition))));
    for (size_t i = 0; i < read.size(); ++i) {
        // An empty entry is refused, since most methods use positions without a null test. The
        // exception lets the local vector free everything read so far, and the product keeps its
        // old positions.
        if (!read[i])
            AfxThrowArchiveException(CArchiveException::genericException);
        read[i]->m_pPrevious = i > 0 ? read[i - 1].get() : nullptr;
        read[i]->m_pNext = i + 1 < read.size() ? read[i + 1].get() : nullptr;
    }
    int version = 0, pass = 0, stand = 0;
    ar >> version >> pass >> stand;
    // In the order written: segment width, segment angle, entry edge radius, roll diameter, bore
    // diameter, roll gap and the contact angle. They wait here until the rest of the record has
    // been read.
    double values[7];
    for (double& v : values)
        v = ReadFiniteValue(ar);
    ar.ReadExact(PRODUCT_RESERVED_BYTES, 1);
    BYTE hot = 0;
    if (hotFlag)
        ar >> hot;

    // Room for the positions read is the one step that can fail: it comes
    // before the old positions go.
    const INT_PTR n = INT_PTR(read.size());
    // Growing adds null slots behind the old positions, so the delete loop below may run over the
    // new size. With 3 old and 5 read, slots 3 and 4 are null and deleting them does nothing. With
    // 5 old and 2 read, nothing grows here, all 5 are deleted and SetSize then shrinks the array
    // to 2.
    if (n > GetSize())
        SetSize(n);
    for (INT_PTR i = 0; i < GetSize(); ++i)
        delete static_cast<CWalzposition*>(GetAt(i));
    SetSize(n);
    for (INT_PTR i = 0; i < n; ++i) {
        // The position is linked while the vector still owns it; release then passes ownership to
        // the array slot.
        Adopt(read[size_t(i)].get());
        SetAt(i, read[size_t(i)].release());
    }
    LinkNeighbours();
    m_nPassIndex = pass;
    m_nStandIndex = stand;
    m_dSegmentWidth = values[0];
    m_dSegmentAngle = values[1];
    m_dEntryEdgeRadius = values[2];
    m_dRollDiameter = values[3];
    m_dBoreDiameter = values[4];
    m_dRollGap = values[5];
    m_contact.m_values[CONTACT_RESULT_ANGLE] = values[6];
    if (hotFlag)
        *hotFlag = hot;
}

// ---- positions ----

CWalzposition* CWalzprodukt::GetPosition(int index) const { return static_cast<CWalzposition*>(GetAt(index)); }

// Appends and nothing more: no links, no invalidation. The copy constructor uses it for that
// reason, while AddPosition does the complete job. The lambda passes a bare pointer, which selects
// the array's own Add and not this overload again.
INT_PTR CWalzprodukt::Add(std::unique_ptr<CWalzposition> pos)
{
    return HandOver(std::move(pos), [this](CWalzposition* p) { return Add(p); });
}

void CWalzprodukt::InsertAt(INT_PTR index, std::unique_ptr<CWalzposition> pos)
{
    HandOver(std::move(pos), [this, index](CWalzposition* p) { InsertAt(index, p); });
}

// Gives a position its plan and product. It accepts null, so callers may run it over empty slots.
// The neighbour links depend on the order in the array and are left to LinkNeighbours.
void CWalzprodukt::Adopt(CWalzposition* pos)
{
    if (pos)
        pos->Link(m_pPlan, this);
}

int CWalzprodukt::AddPosition(std::unique_ptr<CWalzposition> pos)
{
    // Must precede the move, after which pos is empty.
    Adopt(pos.get());
    const int index = int(Add(std::move(pos)));
    LinkNeighbours();
    Invalidate();
    return index;
}

// Fills count slots from index on with pos and copies of it. An index equal to the size appends.
// With a count above 1, pos must not be empty, because it is copied.
void CWalzprodukt::InsertPosition(int index, std::unique_ptr<CWalzposition> pos, int count)
{
    if (index < 0 || index > GetSize() || count < 1)
        AfxThrowInvalidArgException();
    std::vector<std::unique_ptr<CWalzposition>> copies;
    // Starts at 1 because pos itself takes the first slot: a count of 3 makes two copies, for
    // index + 1 and index + 2. They are made before the array changes, so a failed copy leaves the
    // product as it was.
    for (int i = 1; i < count; ++i)
        copies.push_back(std::make_unique<CWalzposition>(*pos));
    // Room for all of them first, the one step that can fail; then the
    // slots are filled.
    InsertAt(index, nullptr, count);
    Adopt(pos.get());
    SetAt(index, pos.release());
    for (int i = 0; i < int(copies.size()); ++i) {
        Adopt(copies[size_t(i)].get());
        SetAt(index + 1 + i, copies[size_t(i)].release());
    }
    LinkNeighbours();
    Invalidate();
}

// The caller receives the old position and decides its fate; dropping the result deletes it. The
// old position still carries its links to this product and its neighbours, so it needs new links
// before use elsewhere.
std::unique_ptr<CWalzposition> CWalzprodukt::ReplacePosition(int index, std::unique_ptr<CWalzposition> pos)
{
    std::unique_ptr<CWalzposition> old(GetPosition(index));
    Adopt(pos.get());
    SetAt(index, pos.release());
    LinkNeighbours();
    Invalidate();
    return old;
}

std::unique_ptr<CWalzposition> CWalzprodukt::SetPosition(int index, std::unique_ptr<CWalzposition> pos)
{
    if (index < 0)
        AfxThrowInvalidArgException();
    // Growing may leave null slots: index 5 in a list of 3 gives size 6 with slots 3 and 4 empty.
    // They have to be filled before methods such as GetTotalLength run, which read positions
    // without a null test.
    if (index >= GetSize())
        SetSize(index + 1);
    return ReplacePosition(index, std::move(pos));
}

void CWalzprodukt::SetPositionSection(int index, std::unique_ptr<CQuerschnitt> section)
{
    CWalzposition* pos = GetPosition(index);
    pos->SetSection(std::move(section));
    // SetSection has already linked the new section to what the position knows; this call also
    // renews the position's own plan and product links.
    pos->Link(m_pPlan, this);
    Invalidate();
}

int CWalzprodukt::SetPositionValue(int index, int id, double x)
{
    const int accepted = GetPosition(index)->SetValue(id, x);
    // A refused value has changed nothing, so the cached results still hold and are kept.
    if (accepted)
        Invalidate();
    return accepted;
}

int CWalzprodukt::SetPositionInt(int index, int id, int value)
{
    const int accepted = GetPosition(index)->SetInt(id, value);
    if (accepted)
        Invalidate();
    return accepted;
}

double CWalzprodukt::GetScaledTaper(int index, int mode) const
{
    // No segment leads up to position 0, so it has no taper: reading gives 0 and SetScaledTaper
    // refuses to write.
    if (index == 0)
        return 0.0;
    // The plan's roll diameter takes precedence; the product's own is used only without a plan.
    // SetScaledTaper must choose the same one, or a taper written in the angle mode would read
    // back differently.
    const double diameter = m_pPlan ? GetPlanRollValue(*m_pPlan, ID_ROLL_DIAMETER) : m_dRollDiameter;
    return GetPosition(index)->GetScaledTaper(mode, diameter);
}

int CWalzprodukt::SetScaledTaper(int index, double x, int mode)
{
    if (index == 0)
        return 0;
    const double diameter = m_pPlan ? GetPlanRollValue(*m_pPlan, ID_ROLL_DIAMETER) : m_dRollDiameter;
    const int accepted = GetPosition(index)->SetScaledTaper(x, mode, diameter);
    if (accepted)
        Invalidate();
    return accepted;
}

// ---- lengths and sections ----

double CWalzprodukt::GetPositionLength(int index) const { return GetPosition(index)->m_dLength; }

double CWalzprodukt::SumLengths(int n) const
{
    double sum = 0.0;
    // A count beyond the last position is cut down. With lengths 100 and 250 at positions 1 and 2,
    // n = 1 gives 100 and n = 9 gives 350; n = 0 gives 0.
    for (int i = 1; i <= std::min(n, GetPositionCount() - 1); ++i)
        sum += GetPosition(i)->m_dLength;
    return sum;
}

std::vector<double> CWalzprodukt::GetCumulativeLengths() const
{
    const int count = GetPositionCount();
    // Entry i is the distance of position i from the start, and one extra entry repeats the total.
    // Three positions with lengths 100 and 250 after the first give 0, 100, 350, 350. An empty
    // product gives a single 0.
    std::vector<double> sums(size_t(count) + 1, 0.0);
    for (int i = 1; i < count; ++i)
        sums[size_t(i)] = sums[size_t(i - 1)] + GetPosition(i)->m_dLength;
    if (count > 0)
        sums[size_t(count)] = sums[size_t(count - 1)];
    return sums;
}

void CWalzprodukt::SetPositionLength(int index, double length)
{
    GetPosition(index)->m_dLength = length;
    Invalidate();
}

void CWalzprodukt::RemovePositions(int index, int count)
{
    if (index < 0 || count < 0 || index + count > GetSize())
        AfxThrowInvalidArgException();
    // The objects go first, while their pointers are still in the array; RemoveAt then closes the
    // gap without deleting anything.
    for (int i = index; i < index + count; ++i)
        delete GetPosition(i);
    RemoveAt(index, count);
    LinkNeighbours();
    Invalidate();
}

CString CWalzprodukt::GetCaption() const
{
    CString caption = AfxLoadString(IDS_PASS_CAPTION);
    caption += " ";
    caption += m_strName;
    return caption;
}

int CWalzprodukt::IsSameSection(int i, int j) const
{
    // A position matches itself even without a section. Two different positions need a section
    // each, equal flags and nominal areas within SECTION_AREA_TOL.
    if (i == j)
        return 1;
    const CQuerschnitt* a = GetPosition(i)->GetSection();
    const CQuerschnitt* b = GetPosition(j)->GetSection();
    return a && b && a->m_nFlags == b->m_nFlags && std::fabs(a->m_dNominalArea - b->m_dNominalArea) <= SECTION_AREA_TOL
        ? 1
        : 0;
}

// The result is the greatest MEASURE_HEIGHT of the sections, the same measure that GetBoundingBox
// uses for its y extent; 0 without positions.
double CWalzprodukt::GetMaxWidth() const
{
    double width = 0.0;
    for (int i = 0; i < GetPositionCount(); ++i)
        width = std::max(width, SectionMeasure(GetPosition(i)->GetSection(), MEASURE_HEIGHT));
    return width;
}

int CWalzprodukt::HasSectionFlags() const
{
    for (int i = 0; i < GetPositionCount(); ++i) {
        const CQuerschnitt* s = GetPosition(i)->GetSection();
        if (s && (s->m_nFlags & (SECTION_PROFILE_A | SECTION_PROFILE_B)))
            return 1;
    }
    return 0;
}

// ---- links and state ----

int CWalzprodukt::HasUsableValues() const
{
    for (int i = 0; i < GetPositionCount(); ++i) {
        const CWalzposition* p = GetPosition(i);
        const CQuerschnitt* s = p ? p->GetSection() : nullptr;
        // Writing the test as !(area > 0) also catches a value that is not a number, for which
        // every ordering comparison is false. Infinity passes that test, hence the separate
        // finiteness check. A product without positions answers 1.
        if (!s || !(s->m_dNominalArea > 0.0) || !std::isfinite(s->m_dNominalArea) || !std::isfinite(s->m_dRatio))
            return 0;
        if (!std::isfinite(p->m_dLength) || !std::isfinite(p->m_dFilletRadius))
            return 0;
    }
    return 1;
}

void CWalzprodukt::LinkToPlan(CKaliberplan* plan)
{
    m_pPlan = plan;
    for (int i = 0; i < GetPositionCount(); ++i)
        Adopt(GetPosition(i));
}

// Chains the positions in array order and steps over empty slots: for A, empty, C the next of A is
// C. Each next link is cleared first and filled when a successor turns up, so the last position
// keeps null. It has to run after every change of the order or number of positions.
void CWalzprodukt::LinkNeighbours()
{
    CWalzposition* previous = nullptr;
    for (int i = 0; i < GetPositionCount(); ++i) {
        CWalzposition* pos = GetPosition(i);
        if (!pos)
            continue;
        pos->m_pPrevious = previous;
        pos->m_pNext = nullptr;
        if (previous)
            previous->m_pNext = pos;
        previous = pos;
    }
}

// Drops everything computed from positions and roll values: contact results, section contours,
// cached geometry and outlines. Pointers obtained from GetCachedGeometry are invalid afterwards.
void CWalzprodukt::Invalidate()
{
    m_contact.ResetResults();
    for (int i = 0; i < GetPositionCount(); ++i)
        if (CWalzposition* pos = GetPosition(i))
            pos->Invalidate();
    FreeGeometry();
}

void CWalzprodukt::SetRollGap(double gap)
{
    // An unchanged gap returns early, which saves the contours and geometry from being rebuilt for
    // nothing.
    if (gap == m_dRollGap)
        return;
    m_dRollGap = gap;
    Invalidate();
}

void CWalzprodukt::ApplyRollDimensions()
{
    const CWalzenabmessung* dims = m_pPlan ? m_pPlan->GetRollDimensions() : nullptr;
    if (!dims)
        return;
    const auto& v = dims->m_values;
    // The roll dimensions hold five stands; the passes of any further stand
    // are rolled with the fifth stand's segments.
    if (m_nStandIndex >= 0) {
        // Stand indices start at 0, so index 7 is cut to 4, the fifth stand. A negative index
        // means that no stand is set, and the segment width and angle keep their values.
        const int stand = std::min(m_nStandIndex, ROLL_STAND_COUNT - 1);
        m_dSegmentWidth = v[size_t(ROLL_SEGMENT_WIDTH_1 + stand)];
        m_dSegmentAngle = v[size_t(ROLL_SEGMENT_ANGLE_1 + stand)];
    }
    m_dEntryEdgeRadius = v[ROLL_ENTRY_EDGE_RADIUS];
    m_dRollDiameter = v[ROLL_DIAMETER];
    m_dBoreDiameter = v[ROLL_BORE_DIAMETER];
    SetRollGap(v[ROLL_GAP]);
}

// ---- queries ----

double CWalzprodukt::GetTotalLength() const
{
    double total = 0.0;
    for (int i = 1; i < GetPositionCount(); ++i)
        total += GetPosition(i)->m_dLength;
    return total;
}

CBox3D CWalzprodukt::GetBoundingBox() const
{
    double h = 0.0, w = 0.0;
    for (int i = 0; i < GetPositionCount(); ++i) {
        CQuerschnitt* s = GetPosition(i)->GetSection();
        h = std::max(h, SectionMeasure(s, MEASURE_HEIGHT));
        w = std::max(w, SectionDimension(s, MEASURE_WIDTH));
    }
    // The box starts at x = 0 and lies centred on the axis in y and z: a greatest height of 40
    // gives y from -20 to 20. Without positions all sides are 0.
    return CBox3D(0.0, GetTotalLength(), -h / 2.0, h / 2.0, -w / 2.0, w / 2.0);
}

double CWalzprodukt::GetMaxArea(int fromStart) const
{
    constexpr int FIRST_PASS_POSITION = 2;
    double area = 0.0;
    // Unless fromStart is set, positions 0 and 1 are skipped, so a product with just two positions
    // gives 0.
    for (int i = fromStart ? 0 : FIRST_PASS_POSITION; i < GetPositionCount(); ++i)
        if (const CQuerschnitt* s = GetPosition(i)->GetSection())
            area = std::max(area, s->m_dNominalArea);
    return area;
}

void CWalzprodukt::ComputeVolumes()
{
    for (int i = 0; i < GetPositionCount(); ++i) {
        CWalzposition* pos = GetPosition(i);
        double volume = 0.0;
        if (i > 0) {
            const CQuerschnitt* prev = GetPosition(i - 1)->GetSection();
            const CQuerschnitt* cur = pos->GetSection();
            const double a = prev ? prev->m_dNominalArea : 0.0;
            const double b = cur ? cur->m_dNominalArea : 0.0;
            // For a length of 30 between areas 100 and 25 this gives 30 / 3 * (100 + 25 + 50) =
            // 1750. The max keeps a negative product of areas out of the square root.
            volume = pos->m_dLength / FRUSTUM_THIRD * (a + b + std::sqrt(std::max(0.0, a * b)));
        }
        // Written straight to the position and not through SetPositionValue, so storing the
        // volumes does not throw away contours and geometry.
        pos->SetValue(ID_VOLUME, volume);
    }
}

// Returns one point per position, at the same index, with the distance along the product as x and
// half the measure as y. ComputeFilletRadii relies on that match of indices. Codes with
// CONTOUR_PRODUCT advance by the product lengths, the others by the segment lengths.
std::unique_ptr<CVertexArray> CWalzprodukt::SampleProfile(int code) const
{
    auto points = std::make_unique<CVertexArray>();
    double x = 0.0;
    for (int i = 0; i < GetPositionCount(); ++i) {
        CWalzposition* pos = GetPosition(i);
        if (i > 0)
            x += (code & CONTOUR_PRODUCT) ? pos->m_dLength : pos->m_dSegmentLength;
        CQuerschnitt* s = pos->GetSection();
        const double m = (code & WIDTH_CODE_BITS) ? SectionDimension(s, code) : SectionMeasure(s, code);
        points->Add(CVertex(x, m / 2.0, 0.0));
    }
    return points;
}

void CWalzprodukt::ComputeFilletRadii()
{
    const int n = GetPositionCount();
    if (n == 0)
        return;
    CDoubleArray requested;
    for (int i = 0; i < n; ++i)
        requested.Add(GetPosition(i)->m_dFilletRadius);
    std::unique_ptr<CDoubleArray> fitted[3];
    // Each profile is fitted with the same requested radii. m_dFilletRadius itself is not changed,
    // so the method can be repeated without the radii drifting.
    for (int k = 0; k < 3; ++k)
        fitted[k].reset(SampleProfile(FILLET_PROFILES[k])->FitFilletRadii(requested));
    const CDoubleArray& heightB = *fitted[0];
    const CDoubleArray& heightA = *fitted[1];
    const CDoubleArray& width = *fitted[2];
    GetPosition(0)->SetValue(ID_HEIGHT_FILLET_RADIUS, 0.0);
    // The width radius is written one position behind the height radius. With n = 3 the first
    // round sets width 0 and height 1, the second width 1 and height 2, and the line after the
    // loop sets width 2. Position 0 gets 0 for both, and the height radius is the larger of the
    // two height fits.
    for (int i = 1; i < n; ++i) {
        GetPosition(i - 1)->SetValue(ID_WIDTH_FILLET_RADIUS, i - 1 == 0 ? 0.0 : width[i - 1]);
        GetPosition(i)->SetValue(ID_HEIGHT_FILLET_RADIUS, std::max(heightB[i], heightA[i]));
    }
    if (n > 1)
        GetPosition(n - 1)->SetValue(ID_WIDTH_FILLET_RADIUS, width[n - 1]);
}

// Returns the position from start on with the fewest differences to the other product's position.
// On a tie the earliest wins, because only a smaller count replaces it, and a count of 0 ends the
// search. The result is -1 when start lies behind the last position.
int CWalzprodukt::FindBestMatch(const CWalzprodukt& other, int index, int start) const
{
    const CWalzposition* target = other.GetPosition(index);
    int best = -1;
    int fewest = 0;
    for (int i = std::max(start, 0); i < GetPositionCount(); ++i) {
        const int d = GetPosition(i)->CountDifferences(*target);
        if (best < 0 || d < fewest) {
            best = i;
            fewest = d;
        }
        if (d == 0)
            break;
    }
    return best;
}

// A plain product ignores the factor; CFertigprodukt overrides this with real scaling.
std::unique_ptr<CWalzprodukt> CWalzprodukt::GetScaledCopy(double) const { return Clone(); }

// ---- geometry caches ----

int CWalzprodukt::GeometrySlot(int selector)
{
    // Bits outside the mask do not matter, so selectors that differ only there share a slot. A
    // selector not in the table gives -1, which the cache methods treat as not cached.
    const int key = selector & GEOMETRY_SELECTOR_MASK;
    for (int i = 0; i < GEOMETRY_SLOT_COUNT; ++i)
        if (kGeometrySelectors[size_t(i)] == key)
            return i;
    return -1;
}

void CWalzprodukt::SetCachedGeometry(int selector, const CGeo& geo)
{
    const int slot = GeometrySlot(selector);
    if (slot < 0)
        return;
    // The slot is emptied before the copy is made, so geo must not be the object held in this very
    // slot. The cache keeps its own copy and the caller keeps geo.
    m_cache[MAIN_CACHE][size_t(slot)].reset();
    m_cache[MAIN_CACHE][size_t(slot)].reset(CopyGeo(geo));
}

CGeo* CWalzprodukt::GetCachedGeometry(int selector) const
{
    const int slot = GeometrySlot(selector);
    // The cache still owns the object: the caller must not delete it or hold it past the next
    // Invalidate.
    return slot < 0 ? nullptr : m_cache[MAIN_CACHE][size_t(slot)].get();
}

void CWalzprodukt::FreeGeometry()
{
    for (auto& cache : m_cache)
        for (auto& geo : cache)
            geo.reset();
    for (auto& outline : m_outlines)
        outline.reset();
}

// ---- finished product ----

CFertigprodukt::CFertigprodukt(const CFertigprodukt& src) : CWalzprodukt(src), m_bHot(src.m_bHot) {}

void CFertigprodukt::Serialize(CArchive& ar) { SerializeProduct(ar, &m_bHot); }

// Overridden so that copying through a base pointer keeps the finished product type and its hot
// flag.
std::unique_ptr<CWalzprodukt> CFertigprodukt::Clone() const { return std::make_unique<CFertigprodukt>(*this); }

std::unique_ptr<CWalzprodukt> CFertigprodukt::GetScaledCopy(double x) const
{
    // Without the hot flag the sizes are returned unscaled, whatever the factor.
    if (!m_bHot)
        return Clone();
    auto copy = std::make_unique<CFertigprodukt>();
    // Set before the first AddPosition, which passes the plan on to each position and section.
    // Apart from the plan, the new product takes over only lengths, fillet radii and sections; its
    // other values keep their defaults.
    copy->m_pPlan = m_pPlan;
    for (int i = 0; i < GetPositionCount(); ++i) {
        const CWalzposition* pos = GetPosition(i);
        const std::unique_ptr<CQuerschnitt> section = ScaledSection(pos->GetSection(), x);
        // The constructor clones the section again, so the local one is freed at the end of each
        // round. It also raises small radii: 0.5 * 1.02 = 0.51 becomes 1.
        copy->AddPosition(std::make_unique<CWalzposition>(pos->m_dLength * x, pos->m_dFilletRadius * x, section.get()));
    }
    copy->LinkNeighbours();
    return copy;
}

bool CFertigprodukt::operator==(const CFertigprodukt& other) const
{
    if (m_bHot != other.m_bHot || GetPositionCount() != other.GetPositionCount())
        return false;
    for (int i = 0; i < GetPositionCount(); ++i) {
        const CWalzposition* a = GetPosition(i);
        const CWalzposition* b = other.GetPosition(i);
        if (a->m_dLength != b->m_dLength || a->m_dFilletRadius != b->m_dFilletRadius)
            return false;
        const CQuerschnitt* sa = a->GetSection();
        const CQuerschnitt* sb = b->GetSection();
        // With two sections their contents are compared. Otherwise the pointers are, which makes
        // two missing sections equal and a single missing one a difference.
        if (sa && sb ? !sa->IsEqual(*sb) : sa != sb)
            return false;
    }
    return true;
}

// ---- links of the groove sections ----

CWalzprodukt* GetPositionProduct(const CWalzposition& position) { return position.m_pProduct; }

double GetProductSegmentWidth(const CWalzprodukt& product) { return product.m_dSegmentWidth; }
