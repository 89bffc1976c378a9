// The curves of a mass distribution: area over length position, with the
// filters that scale parts of a curve, the per-station values and texts of
// the chart and the station groups.
//
// Archive layouts (all little-endian, through the framework's archive):
//  - CFilter (versionable schema 0): factor, offset, from, to: four doubles.
//  - CFilterArray (versionable schema 0): int32 count, then count tagged
//    CFilter objects.
//  - CMasListItem (stored by value inside CMasListArray, no class tag):
//      int32 version (written as 3; 1 to 3 read, a higher one read as 3),
//      name (archive string), colour, kind, shown, labelled (int32 each),
//      total, start position (doubles),
//      created (64-bit time; version > 1),
//      curve (tagged CPoint2DArray or null), filters (tagged CFilterArray or
//      null),
//      has groups (int32; version > 2), and when it is non-zero the group
//      count (int32) followed by that many int32 entries.
//  - CMasListArray (versionable schema 0): int32 count, int32 grow-by, then
//    count items back to back.
// The label, the station values and texts, the sequence number and the
// selected flag are not stored. A damaged record raises CArchiveException
// and leaves the object being read as it was.
#pragma once

#include "geometry/core/CDoubleArray.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CArray.h"
#include "platform/CObArray.h"
#include "platform/CString.h"
#include "platform/CTime.h"

#include <cfloat>
#include <memory>

// Item kinds (origin of a curve).
enum EMassItemKind : int {
    MASS_KIND_TEXT_FILE = 0,      // read from a point text file
    MASS_KIND_DERIVED = 2,        // derived from imported geometry
    MASS_KIND_CHART = 4,          // created in the chart
    MASS_KIND_FINISHED = 5,       // the finished product from the pass plan
    MASS_KIND_PASS_FIRST = 6,     // passes from the pass plan: 6 to 12
    MASS_KIND_PASS_LAST = 12,
    MASS_KIND_SUPERSEDED = 13,    // a superseded finished-product curve
};

// Item record version written; versions 1 to this are read.
inline constexpr int MASS_ITEM_VERSION = 3;
inline constexpr int MASS_ITEM_VERSION_TIME = 2;   // first version with the creation time
inline constexpr int MASS_ITEM_VERSION_GROUPS = 3; // first version with the group list

// Least bytes of a stored item: version, an empty name, four int32, two
// doubles and two null object tags.
inline constexpr ULONGLONG MASS_ITEM_MIN_BYTES = 4 + 1 + 4 * 4 + 2 * 8 + 2 * 2;
// Least bytes of a stored filter: a known-class tag and four doubles.
inline constexpr ULONGLONG MASS_FILTER_MIN_BYTES = 2 + 4 * 8;
// A grow-by value read from a file is cut to this.
inline constexpr int MASS_MAX_GROW_BY = 1024;

// A filter's ramp: the points inserted this far outside its range.
inline constexpr double MASS_FILTER_RAMP = 0.001;
// After filtering no area is below this (values <= 0 are raised to it).
inline constexpr double MASS_MIN_AREA = 1e-6;
// The start position moves a curve only when it differs by this much.
inline constexpr double MASS_START_TOL = 1e-6;

// Text of the prefix of a duplicated item's name.
inline constexpr UINT IDS_MASS_COPY_PREFIX = 12092;
// A station interval's volume in cm^3, alone and compared with the finished
// product's over a group.
inline constexpr const char* MASS_STATION_VOLUME_FORMAT = "%.1f cm\xC2\xB3";
inline constexpr const char* MASS_GROUP_VOLUME_FORMAT = "%.1f cm\xC2\xB3 <> %.1f %%";

// y := factor * y + offset for the points with from <= x <= to.
class CFilter : public CObject {
    DECLARE_SERIAL(CFilter)
public:
    // Factor 1, offset 0 over the whole range.
    CFilter() = default;
    // Over the whole range.
    CFilter(double factor, double offset) : m_dFactor(factor), m_dOffset(offset) {}
    CFilter(double factor, double offset, double from, double to)
        : m_dFactor(factor), m_dOffset(offset), m_dFrom(from), m_dTo(to)
    {
    }
    CFilter(const CFilter& src) : CObject(), m_dFactor(src.m_dFactor), m_dOffset(src.m_dOffset),
                                  m_dFrom(src.m_dFrom), m_dTo(src.m_dTo)
    {
    }
    CFilter& operator=(const CFilter& src) = default;

    // Non-finite values in a file raise CArchiveException.
    void Serialize(CArchive& ar) override;

    double m_dFactor = 1.0;
    double m_dOffset = 0.0;
    double m_dFrom = -DBL_MAX;
    double m_dTo = DBL_MAX;
};

// The filters of an item; owns them (copies clone every filter).
class CFilterArray : public CTypedPtrArray<CObArray, CFilter*> {
    DECLARE_SERIAL(CFilterArray)
public:
    CFilterArray() = default;
    CFilterArray(const CFilterArray& src);
    CFilterArray& operator=(const CFilterArray& src);
    ~CFilterArray() override;

    using CTypedPtrArray<CObArray, CFilter*>::Add;
    using CTypedPtrArray<CObArray, CFilter*>::InsertAt;
    // Appends the filter and takes it over (deleted when the array cannot
    // grow); answers its index.
    INT_PTR Add(std::unique_ptr<CFilter> filter);
    // Inserts the filter at index and takes it over, as Add does.
    void InsertAt(INT_PTR index, std::unique_ptr<CFilter> filter);
    // Deletes every filter and empties the array.
    void DeleteAll();

    // A null filter or a damaged count in a file raises CArchiveException.
    void Serialize(CArchive& ar) override;
};

class CMasListItem : public CObject {
    DECLARE_SERIAL(CMasListItem)
public:
    // Name "Data", colour 0, kind 0.
    CMasListItem();
    CMasListItem(const CString& name, COLORREF colour, int kind);
    // Deep copies; the selected flag of the copy is 0.
    CMasListItem(const CMasListItem& src);
    CMasListItem& operator=(const CMasListItem& src);
    ~CMasListItem() override;

    void Serialize(CArchive& ar) override;

    // Shown and a curve of more than one point.
    bool IsValid() const;
    // x of the first curve point; 0 without points.
    double GetStartX() const;
    // Moves the stored curve so that it begins at the start position (when
    // that differs from GetStartX by MASS_START_TOL or more).
    void GetAdjustedCurve();
    // Applies the filters to the stored curve (see ApplyFiltersTo).
    void ApplyFilters();
    // total := the integral of the filtered curve (0 under two points); the
    // stored curve stays as it is.
    void Recompute();
    // Appends the filter (the item owns it), creating the array on first use.
    void AddFilter(std::unique_ptr<CFilter> filter);
    // n station values: value i is the integral of the curve from x[i] to
    // x[i + 1], the first interval starting at -DBL_MAX and the last
    // (i = n - 1) ending at +DBL_MAX (x[0] and x[n] are not read; x holds
    // n + 1 entries); 0 without a curve. Texts "%.1f cm3" of value / 1000: the
    // volume (mm^2 times mm) of the interval in cm^3.
    // Nothing for n <= 0.
    void SetStations(int n, const double* x);
    // For each station group of more than one station: "%.1f cm3 <> %.1f %%"
    // of this item's mass (sum / 1000) and the other item's share of it in
    // percent, or "--" when either sum is not positive, stored as the
    // station text of every station of the group. Nothing unless the item
    // has groups and n > 0. Stations without a value count 0.
    void CompareGroups(int n, const CMasListItem& other);
    // Mirrors the curve about the middle of its x range and reverses the
    // point order. An empty curve raises CInvalidArgException.
    void ReverseCurve();

    // Applies the filters in order: the points from - 0.001, from, to and
    // to + 0.001 are interpolated into the curve, then every point with
    // from <= x <= to gets y := factor * y + offset; finally every y <= 0
    // becomes MASS_MIN_AREA. Nothing without points or without filters.
    static void ApplyFiltersTo(CPoint2DArray& curve, const CFilterArray* filters);

    CString m_strName;
    CString m_strLabel;
    std::unique_ptr<CStringArray> m_pStationTexts;
    std::unique_ptr<CDoubleArray> m_pStationValues;
    COLORREF m_color = 0;
    int m_nKind = MASS_KIND_TEXT_FILE;
    int m_bHasGroups = 0;
    int m_nSequence = -1;
    int m_bShown = 1;
    int m_bLabelled = 1;
    int m_bSelected = 0;
    CTime m_created;
    double m_dTotal = 0.0;
    double m_dStartX = 0.0;
    std::unique_ptr<CPoint2DArray> m_pCurve;
    std::unique_ptr<CFilterArray> m_pFilters;
    std::unique_ptr<CIntArray> m_pGroups;
};

// The items of a distribution, held by value.
class CMasListArray : public CArray<CMasListItem, const CMasListItem&> {
    DECLARE_SERIAL(CMasListArray)
public:
    CMasListArray() = default;
    // Deep copies of every item, and the grow-by.
    CMasListArray(const CMasListArray& src) = default;
    CMasListArray& operator=(const CMasListArray& src) = default;

    // Counts from a file are checked before anything is allocated: a
    // negative count or grow-by, or more items than the archive can still
    // hold, raise CArchiveException; a grow-by above MASS_MAX_GROW_BY is
    // taken as that.
    void Serialize(CArchive& ar) override;

    // Number of valid items (CMasListItem::IsValid).
    int CountValid() const;
    // Sets each item's sequence number to its index.
    void Renumber();
    // Index of the first item at or after start whose kind is kind; -1 when
    // none.
    int FindById(int start, int kind) const;
    // Index of the item with that sequence number; -1 when none.
    int FindBySequence(int sequence) const;
    // Appends a copy of item index named string 12092, a blank and the old
    // name; answers the copy's index.
    int Duplicate(int index);
    // The valid item whose curve passes nearest to the data point within the
    // pick margins (4 % of the curve's width in x, 4 % of its largest y in
    // y); -1 when none.
    int FindCurveAt(const CPoint2D& point) const;
};
