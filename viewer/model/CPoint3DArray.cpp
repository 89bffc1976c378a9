/*
 * Stores and loads the point array as two counts followed by the raw bytes of its points. Loading
 * checks everything in local buffers before it touches the array.
 */
#include "viewer/model/CPoint3DArray.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/CArchive.h"
#include "platform/Exceptions.h"

IMPLEMENT_SERIAL(CPoint3DArray, CObject, VERSIONABLE_SCHEMA | 0)

namespace {
constexpr size_t kPointBytes = 3 * sizeof(double);
}

void CPoint3DArray::Serialize(CArchive& ar)
{
    // Points are copied as raw memory, so CVertex must be exactly three doubles without padding.
    static_assert(sizeof(CVertex) == kPointBytes);
    if (ar.IsStoring()) {
        const INT_PTR size = GetSize();
        if (size > INT_PTR(0x7FFFFFFF) || GetGrowBy() > INT_PTR(0x7FFFFFFF))
            AfxThrowArchiveException(CArchiveException::genericException);
        // A negative grow-by is stored as 0, since loading refuses negative numbers.
        ar << int(size) << int(std::max<INT_PTR>(GetGrowBy(), 0));
        if (size > 0)
            ar.Write(GetData(), UINT(size_t(size) * kPointBytes));
        return;
    }
    ar.GetObjectSchema();
    int count = 0;
    int growBy = 0;
    ar >> count >> growBy;
    if (count < 0 || growBy < 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    const std::string bytes = ar.ReadExact(ULONGLONG(count), kPointBytes);
    std::vector<CVertex> points(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(points.data(), bytes.data(), bytes.size());
    for (const CVertex& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            AfxThrowArchiveException(CArchiveException::genericException);
    }
    SetSize(0, 0);
    SetSize(count);
    std::copy(points.begin(), points.end(), GetData());
    // Given last, with the size unchanged, so the grow-by bears on later growth; 100000 would be
    // cut to 65536.
    SetSize(count, std::min(growBy, kMaxLoadedGrowBy));
}
