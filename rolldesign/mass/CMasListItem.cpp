/*
 * Holds one mass item: a curve with its filters, the volumes per station and the groups of
 * stations. The item owns these parts and copies them deeply, while its selection is not carried
 * over. Recompute takes the total from a filtered copy and leaves the curve alone, whereas
 * ApplyFilters, GetAdjustedCurve and ReverseCurve change the curve itself. SetStations must have
 * run on both items before CompareGroups can sum their values. Loading goes through temporaries,
 * so a failed read leaves the target unchanged.
 */
#include "rolldesign/mass/CMasListItem.h"

#include "platform/CArchive.h"
#include "platform/Exceptions.h"
#include "platform/HandOver.h"

#include <cmath>
#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CFilter, CObject, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CFilterArray, CObArray, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CMasListItem, CObject, VERSIONABLE_SCHEMA | 0)

namespace {

// Copies the object behind the pointer, not the pointer, so two items do not share a part. Null
// stays null.
template <class T>
std::unique_ptr<T> Clone(const std::unique_ptr<T>& p)
{
    return p ? std::make_unique<T>(*p) : nullptr;
}

// Keeps NaN and infinity in an archive from reaching the calculations.
void RequireFinite(double v)
{
    if (!std::isfinite(v))
        AfxThrowArchiveException(CArchiveException::genericException);
}

// Reads a count of elements of at least bytesPerElement bytes each that the
// archive must still hold.
int ReadCount32(CArchive& ar, ULONGLONG bytesPerElement)
{
    int count = 0;
    ar >> count;
    // A negative count must go before the cast, which would turn -1 into the largest unsigned
    // value.
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    ar.CheckCount(ULONGLONG(count), bytesPerElement);
    return count;
}

} // namespace

// ---- CFilter ----

void CFilter::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dFactor << m_dOffset << m_dFrom << m_dTo;
        return;
    }
    ar.GetObjectSchema(); // schema 0 is the only layout
    // All four values are read and checked before a member changes. They come in the order they
    // were stored: factor, offset, from, to.
    double v[4] = {};
    for (double& d : v) {
        ar >> d;
        RequireFinite(d);
    }
    m_dFactor = v[0];
    m_dOffset = v[1];
    m_dFrom = v[2];
    m_dTo = v[3];
}

// ---- CFilterArray ----

CFilterArray::CFilterArray(const CFilterArray& src) : CTypedPtrArray()
{
    *this = src;
}

CFilterArray& CFilterArray::operator=(const CFilterArray& src)
{
    if (this == &src)
        return *this;
    // The copies are complete before the old filters are deleted, so a failed allocation leaves
    // this array as it was. Null entries stay null.
    std::vector<std::unique_ptr<CFilter>> copies;
    copies.reserve(size_t(src.GetSize()));
    for (INT_PTR i = 0; i < src.GetSize(); ++i)
        copies.push_back(src.GetAt(i) ? std::make_unique<CFilter>(*src.GetAt(i)) : nullptr);
    DeleteAll();
    SetCapacity(INT_PTR(copies.size()));
    for (auto& f : copies)
        Add(std::move(f));
    return *this;
}

CFilterArray::~CFilterArray() { DeleteAll(); }

// From here the filter belongs to the array, which holds it as a raw pointer and deletes it in
// DeleteAll.
INT_PTR CFilterArray::Add(std::unique_ptr<CFilter> filter)
{
    return HandOver(std::move(filter), [this](CFilter* f) { return CTypedPtrArray::Add(f); });
}

void CFilterArray::InsertAt(INT_PTR index, std::unique_ptr<CFilter> filter)
{
    HandOver(std::move(filter), [this, index](CFilter* f) { CTypedPtrArray::InsertAt(index, f); });
}

// Deleting a null entry does nothing. RemoveAll then drops the pointers, so the destructor cannot
// delete them a second time.
void CFilterArray::DeleteAll()
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        delete GetAt(i);
    RemoveAll();
}

void CFilterArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (GetSize() > INT_PTR(0x7FFFFFFF))
            AfxThrowArchiveException(CArchiveException::genericException);
        ar << int(GetSize());
        for (INT_PTR i = 0; i < GetSize(); ++i)
            ar.WriteObject(GetAt(i));
        return;
    }
    ar.GetObjectSchema();
    const int count = ReadCount32(ar, MASS_FILTER_MIN_BYTES);
    // Filters read so far are owned by this vector, so an exception midway frees them and the
    // present contents survive. A null entry fails the whole load.
    std::vector<std::unique_ptr<CFilter>> read;
    read.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CFilter> f(static_cast<CFilter*>(ar.ReadOwnedObject(RUNTIME_CLASS(CFilter))));
        if (!f)
            AfxThrowArchiveException(CArchiveException::genericException);
        read.push_back(std::move(f));
    }
    DeleteAll();
    SetCapacity(INT_PTR(read.size()));
    for (auto& f : read)
        Add(std::move(f));
}

// ---- CMasListItem ----

CMasListItem::CMasListItem() : CMasListItem(CString("Data"), 0, MASS_KIND_TEXT_FILE) {}

// The label starts out equal to the name, and the creation time is the moment of construction.
CMasListItem::CMasListItem(const CString& name, COLORREF colour, int kind)
    : m_strName(name), m_strLabel(name), m_color(colour), m_nKind(kind), m_created(CTime::GetCurrentTime())
{
}

// Everything is taken over except the selection, including the sequence number and the creation
// time.
CMasListItem::CMasListItem(const CMasListItem& src)
    : CObject(), m_strName(src.m_strName), m_strLabel(src.m_strLabel),
      m_pStationTexts(Clone(src.m_pStationTexts)), m_pStationValues(Clone(src.m_pStationValues)),
      m_color(src.m_color), m_nKind(src.m_nKind), m_bHasGroups(src.m_bHasGroups), m_nSequence(src.m_nSequence),
      m_bShown(src.m_bShown), m_bLabelled(src.m_bLabelled), m_bSelected(0), m_created(src.m_created),
      m_dTotal(src.m_dTotal), m_dStartX(src.m_dStartX), m_pCurve(Clone(src.m_pCurve)),
      m_pFilters(Clone(src.m_pFilters)), m_pGroups(Clone(src.m_pGroups))
{
}

CMasListItem& CMasListItem::operator=(const CMasListItem& src)
{
    // Assigning an item to itself also clears the selection, so the outcome is the same on both
    // paths.
    if (this == &src) {
        m_bSelected = 0;
        return *this;
    }
    // Copies first, so that a failed allocation leaves this item whole.
    CMasListItem copy(src);
    m_strName = std::move(copy.m_strName);
    m_strLabel = std::move(copy.m_strLabel);
    m_pStationTexts = std::move(copy.m_pStationTexts);
    m_pStationValues = std::move(copy.m_pStationValues);
    m_color = copy.m_color;
    m_nKind = copy.m_nKind;
    m_bHasGroups = copy.m_bHasGroups;
    m_nSequence = copy.m_nSequence;
    m_bShown = copy.m_bShown;
    m_bLabelled = copy.m_bLabelled;
    m_bSelected = 0;
    m_created = copy.m_created;
    m_dTotal = copy.m_dTotal;
    m_dStartX = copy.m_dStartX;
    m_pCurve = std::move(copy.m_pCurve);
    m_pFilters = std::move(copy.m_pFilters);
    m_pGroups = std::move(copy.m_pGroups);
    return *this;
}

CMasListItem::~CMasListItem() = default;

void CMasListItem::Serialize(CArchive& ar)
{
    // The order written here must match the order read below. Label, sequence number, selection
    // and station results are not stored: the label is set from the name on loading, and the
    // station results are empty until SetStations runs.
    if (ar.IsStoring()) {
        ar << MASS_ITEM_VERSION;
        ar << m_strName;
        ar << m_color << m_nKind << m_bShown << m_bLabelled;
        ar << m_dTotal << m_dStartX;
        ar << m_created;
        ar.WriteObject(m_pCurve.get());
        ar.WriteObject(m_pFilters.get());
        ar << m_bHasGroups;
        if (m_bHasGroups) {
            // With the flag set but no group array, a count of 0 is written, which loads as an
            // empty array.
            const INT_PTR n = m_pGroups ? m_pGroups->GetSize() : 0;
            if (n > INT_PTR(0x7FFFFFFF))
                AfxThrowArchiveException(CArchiveException::genericException);
            ar << int(n);
            for (INT_PTR i = 0; i < n; ++i)
                ar << m_pGroups->GetAt(i);
        }
        return;
    }

    // Read into a fresh item (created now), then take it over whole.
    CMasListItem in;
    int version = 0;
    ar >> version;
    // A later version keeps this layout; the conditions below read any
    // version up to 1 as version 1.
    if (version > MASS_ITEM_VERSION)
        version = MASS_ITEM_VERSION;
    ar >> in.m_strName;
    in.m_strLabel = in.m_strName;
    ar >> in.m_color >> in.m_nKind >> in.m_bShown >> in.m_bLabelled;
    ar >> in.m_dTotal >> in.m_dStartX;
    RequireFinite(in.m_dTotal);
    RequireFinite(in.m_dStartX);
    // Items from before this version keep the time at which they were loaded.
    if (version >= MASS_ITEM_VERSION_TIME)
        ar >> in.m_created;
    in.m_pCurve.reset(static_cast<CPoint2DArray*>(ar.ReadOwnedObject(RUNTIME_CLASS(CPoint2DArray))));
    in.m_pFilters.reset(static_cast<CFilterArray*>(ar.ReadOwnedObject(RUNTIME_CLASS(CFilterArray))));
    if (version >= MASS_ITEM_VERSION_GROUPS) {
        ar >> in.m_bHasGroups;
        if (in.m_bHasGroups) {
            // The count is checked against the bytes left in the archive before the array is
            // sized.
            const int count = ReadCount32(ar, sizeof(int));
            in.m_pGroups = std::make_unique<CIntArray>();
            in.m_pGroups->SetSize(count);
            for (int i = 0; i < count; ++i)
                ar >> in.m_pGroups->ElementAt(i);
        }
    }
    *this = in;
}

// A curve needs two points to have a segment, and thus something to pick or an area.
bool CMasListItem::IsValid() const { return m_bShown && m_pCurve && m_pCurve->GetSize() > 1; }

double CMasListItem::GetStartX() const
{
    return m_pCurve && m_pCurve->GetSize() > 0 ? m_pCurve->GetAt(0).x : 0.0;
}

void CMasListItem::GetAdjustedCurve()
{
    if (!m_pCurve || m_pCurve->GetSize() == 0)
        return;
    // With m_dStartX at 100 and a first point at 40 the shift is 60. A second call finds a
    // difference below the tolerance and does nothing.
    const double shift = m_dStartX - GetStartX();
    if (std::fabs(shift) >= MASS_START_TOL)
        m_pCurve->Offset(shift, 0.0);
}

void CMasListItem::ApplyFiltersTo(CPoint2DArray& curve, const CFilterArray* filters)
{
    // Without filters the curve is left entirely alone, including values of zero or less, which
    // the last loop would otherwise raise.
    if (curve.GetSize() == 0 || !filters || filters->GetSize() == 0)
        return;
    // Filters work in list order, each on the result of the one before. A y of 10 under factor 2,
    // then under offset 5 with factor 1, becomes 25; in reverse order it becomes 30.
    for (INT_PTR f = 0; f < filters->GetSize(); ++f) {
        const CFilter* filter = filters->GetAt(f);
        if (!filter)
            continue;
        // Points at both ends of the range and just outside them confine the change to the range
        // and two short ramps. Without them, a changed point would tilt the whole segment to its
        // unchanged neighbour.
        curve.InsertInterpolated(filter->m_dFrom - MASS_FILTER_RAMP);
        curve.InsertInterpolated(filter->m_dFrom);
        curve.InsertInterpolated(filter->m_dTo);
        curve.InsertInterpolated(filter->m_dTo + MASS_FILTER_RAMP);
        for (INT_PTR i = 0; i < curve.GetSize(); ++i) {
            CPoint2D& p = curve.ElementAt(i);
            if (p.x >= filter->m_dFrom && p.x <= filter->m_dTo)
                p.y = filter->m_dFactor * p.y + filter->m_dOffset;
        }
    }
    // This waits until all filters are done, so a value that one filter takes below zero can still
    // be raised by a later one.
    for (INT_PTR i = 0; i < curve.GetSize(); ++i) {
        CPoint2D& p = curve.ElementAt(i);
        if (p.y <= 0.0)
            p.y = MASS_MIN_AREA;
    }
}

void CMasListItem::ApplyFilters()
{
    // The filters stay in the list, so calling this again applies them on top of the earlier
    // result.
    if (m_pCurve)
        ApplyFiltersTo(*m_pCurve, m_pFilters.get());
}

void CMasListItem::Recompute()
{
    m_dTotal = 0.0;
    if (!m_pCurve || m_pCurve->GetSize() < 2)
        return;
    // Filtering a copy keeps the stored curve unfiltered, so repeated calls give the same total.
    CPoint2DArray work(*m_pCurve);
    ApplyFiltersTo(work, m_pFilters.get());
    // The area of a curve of finite but huge values can overflow: such a
    // curve has no total (a stored total must read back, and the reader
    // refuses one that is not finite).
    const double area = work.AreaUnder();
    m_dTotal = std::isfinite(area) ? area : 0.0;
}

void CMasListItem::AddFilter(std::unique_ptr<CFilter> filter)
{
    // The list is created with the first filter. The total does not follow by itself; Recompute
    // brings it up to date.
    if (!m_pFilters)
        m_pFilters = std::make_unique<CFilterArray>();
    m_pFilters->Add(std::move(filter));
}

void CMasListItem::SetStations(int n, const double* x)
{
    if (n <= 0)
        return;
    auto values = std::make_unique<CDoubleArray>();
    auto texts = std::make_unique<CStringArray>();
    values->SetSize(n);
    texts->SetSize(n);
    for (int i = 0; i < n; ++i) {
        // The first and last stations are open outwards, so the stations together cover the whole
        // curve. For x = 0, 100, 200 the ranges are up to 100, 100 to 200, and from 200 on; x[0]
        // is not read.
        const double from = i == 0 ? -DBL_MAX : x[i];
        const double to = i == n - 1 ? DBL_MAX : x[i + 1];
        const double v = m_pCurve ? m_pCurve->AreaBetween(from, to) : 0.0;
        values->SetAt(i, v);
        CString text;
        // The text shows the value divided by 1000, while the stored value stays undivided for
        // CompareGroups.
        text.Format(MASS_STATION_VOLUME_FORMAT, v / 1000.0);
        texts->SetAt(i, text);
    }
    m_pStationValues = std::move(values);
    m_pStationTexts = std::move(texts);
}

void CMasListItem::CompareGroups(int n, const CMasListItem& other)
{
    if (!m_bHasGroups || !m_pGroups || n <= 0)
        return;
    // Stations that an item does not have count as 0, so the two items may have different numbers
    // of stations.
    auto valueAt = [](const CMasListItem& item, int k) {
        const CDoubleArray* v = item.m_pStationValues.get();
        return v && k >= 0 && k < v->GetSize() ? v->GetAt(k) : 0.0;
    };
    if (!m_pStationTexts)
        m_pStationTexts = std::make_unique<CStringArray>();
    // Only ever grows the array, so texts of stations outside the groups are kept.
    if (m_pStationTexts->GetSize() < n)
        m_pStationTexts->SetSize(n);
    // A group lies between two separators, so there is one group fewer than separators.
    const int groups = m_pGroups->CountSeparators() - 1;
    for (int g = 0; g < groups; ++g) {
        int from = 0;
        int to = 0;
        // A group of fewer than two stations keeps the texts it has.
        if (!m_pGroups->GetRun(g, from, to) || to - from <= 1)
            continue;
        double s = 0.0;
        double t = 0.0;
        for (int k = from; k < to; ++k) {
            s += valueAt(*this, k);
            t += valueAt(other, k);
        }
        const double mass = s / 1000.0;
        // The other item's sum as a percentage of this one's: sums of 4000 here and 3000 there
        // give a mass of 4 and a share of 75. If either is not positive, the group shows "--".
        const double share = s > 0.0 ? t * 100.0 / s : 0.0;
        CString text("--");
        if (mass > 0.0 && share > 0.0)
            text.Format(MASS_GROUP_VOLUME_FORMAT, mass, share);
        // Every station of the group gets the same text, replacing what SetStations wrote; calling
        // SetStations again discards it.
        for (int k = from; k < to && k < m_pStationTexts->GetSize(); ++k)
            m_pStationTexts->SetAt(k, text);
    }
}

void CMasListItem::ReverseCurve()
{
    if (!m_pCurve)
        AfxThrowInvalidArgException();
    CPoint2DArray& c = *m_pCurve;
    // Mirrors the curve within its own x range. For x = 10, 12, 20 the sum is 30, giving 20, 18,
    // 10, and reversing the order makes that 10, 18, 20. The sum is taken first because the loop
    // overwrites the end points; the curve must hold at least one point.
    const double sum = c.GetAt(0).x + c.GetAt(c.GetSize() - 1).x;
    for (INT_PTR i = 0; i < c.GetSize(); ++i)
        c.ElementAt(i).x = sum - c.GetAt(i).x;
    c.Reverse();
}
