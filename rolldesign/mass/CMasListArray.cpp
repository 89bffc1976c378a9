/*
 * Keeps the list of mass items: it stores and loads them, numbers and copies them, and finds them
 * by kind, by sequence number or by a point near their curve. Lookups scan from the front and
 * answer an index, or -1 when nothing fits. Loading fills a separate array and swaps it in at the
 * end, so a failed read leaves the present list as it was.
 */
#include "rolldesign/mass/CMasListItem.h"

#include "platform/CArchive.h"
#include "platform/Exceptions.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

IMPLEMENT_SERIAL(CMasListArray, CObject, VERSIONABLE_SCHEMA | 0)

namespace {

// The pick margins of FindCurveAt: this share of a curve's width in x and
// of its largest y in y.
constexpr double PICK_MARGIN = 0.04;

} // namespace

void CMasListArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Both numbers are written as 32-bit ints, so larger ones are refused before anything is
        // written.
        if (GetSize() > INT_PTR(0x7FFFFFFF) || GetGrowBy() > INT_PTR(0x7FFFFFFF))
            AfxThrowArchiveException(CArchiveException::genericException);
        ar << int(GetSize()) << int(GetGrowBy());
        for (INT_PTR i = 0; i < GetSize(); ++i)
            ElementAt(i).Serialize(ar);
        return;
    }
    ar.GetObjectSchema();
    int count = 0;
    int growBy = 0;
    ar >> count >> growBy;
    if (count < 0 || growBy < 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    // The count is checked before memory is reserved for it, so a damaged count cannot ask for a
    // huge allocation.
    ar.CheckCount(ULONGLONG(count), MASS_ITEM_MIN_BYTES);
    growBy = std::min(growBy, MASS_MAX_GROW_BY);

    CMasListArray read;
    read.SetSize(0, growBy);
    read.SetCapacity(count);
    for (int i = 0; i < count; ++i) {
        CMasListItem item;
        item.Serialize(ar);
        read.Add(item);
    }
    SwapElements(read);
    SetSize(GetSize(), growBy);
}

int CMasListArray::CountValid() const
{
    int n = 0;
    for (INT_PTR i = 0; i < GetSize(); ++i)
        if (GetAt(i).IsValid())
            ++n;
    return n;
}

void CMasListArray::Renumber()
{
    // Afterwards sequence numbers equal indices, until items are inserted, removed or moved.
    for (INT_PTR i = 0; i < GetSize(); ++i)
        ElementAt(i).m_nSequence = int(i);
}

int CMasListArray::FindById(int start, int kind) const
{
    // A negative start means the beginning. Passing the last result plus 1 steps through all items
    // of one kind.
    for (INT_PTR i = std::max(start, 0); i < GetSize(); ++i)
        if (GetAt(i).m_nKind == kind)
            return int(i);
    return -1;
}

int CMasListArray::FindBySequence(int sequence) const
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        if (GetAt(i).m_nSequence == sequence)
            return int(i);
    return -1;
}

int CMasListArray::Duplicate(int index)
{
    // The copy owns its own curve and filters and is not selected. It keeps the original's label
    // and sequence number, so FindBySequence finds the original until Renumber is called.
    CMasListItem copy(GetAt(index));
    copy.m_strName = AfxLoadString(IDS_MASS_COPY_PREFIX) + " " + GetAt(index).m_strName;
    return int(Add(copy));
}

int CMasListArray::FindCurveAt(const CPoint2D& point) const
{
    int best = -1;
    double bestDistance = DBL_MAX;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        const CMasListItem& item = GetAt(i);
        if (!item.IsValid())
            continue;
        const CPoint2DArray& curve = *item.m_pCurve;
        const CBox3D box = curve.GetBox();
        // A curve 500 wide with a largest y of 2000 gets margins of 20 in x and 80 in y. The
        // enlarged box discards distant curves before their segments are tried.
        const double mx = PICK_MARGIN * (box.xmax - box.xmin);
        const double my = PICK_MARGIN * std::fabs(box.ymax);
        if (point.x < box.xmin - mx || point.x > box.xmax + mx || point.y < box.ymin - my ||
            point.y > box.ymax + my)
            continue;
        for (INT_PTR k = 1; k < curve.GetSize(); ++k) {
            const CPoint2D a = curve.GetAt(k - 1);
            const CPoint2D b = curve.GetAt(k);
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double len2 = dx * dx + dy * dy;
            // Repeated points give no direction to project on, and a zero length would be a
            // divisor.
            if (len2 <= 0.0)
                continue;
            // The share of the segment at which the perpendicular from the point meets it. From
            // (0, 0) to (10, 0), the point (4, 3) gives t = 0.4, foot (4, 0) and squared distance
            // 9.
            const double t = ((point.x - a.x) * dx + (point.y - a.y) * dy) / len2;
            if (t < 0.0 || t > 1.0)
                continue;
            const double fx = a.x + t * dx;
            const double fy = a.y + t * dy;
            const double d = (point.x - fx) * (point.x - fx) + (point.y - fy) * (point.y - fy);
            // Nothing can be nearer than an exact hit, so the search ends. Otherwise the strict
            // comparison below lets the earlier item win a tie.
            if (d == 0.0)
                return int(i);
            if (std::fabs(fx - point.x) <= mx && std::fabs(fy - point.y) <= my && d < bestDistance) {
                bestDistance = d;
                best = int(i);
            }
        }
    }
    return best;
}
