#include "geometry/core/CNormalArray.h"

#include "geometry/core/RawArrayHead.h"
#include "platform/CArchive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Normals converted at a time between the stored doubles and the floats.
constexpr size_t kNormalChunk = 1024;

// A stored coordinate that a float holds: finite and within the float range
// (a larger one would become infinite).
bool FitsFloat(double d)
{
    return std::isfinite(d) && std::fabs(d) <= double(FLT_MAX);
}

} // namespace

void CNormalArray::Negate()
{
    SNormal3f* n = Base::GetData();
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        n[i].x = -n[i].x;
        n[i].y = -n[i].y;
        n[i].z = -n[i].z;
    }
}

void CNormalArray::Serialize(CArchive& ar)
{
    double chunk[3 * kNormalChunk];
    if (ar.IsStoring()) {
        const INT_PTR size = GetSize();
        WriteRawArrayHead(ar, size, GetGrowBy());
        const SNormal3f* n = Base::GetData();
        for (INT_PTR done = 0; done < size;) {
            const size_t count = size_t(std::min<INT_PTR>(size - done, INT_PTR(kNormalChunk)));
            for (size_t k = 0; k < count; ++k) {
                const SNormal3f& v = n[size_t(done) + k];
                chunk[3 * k] = double(v.x);
                chunk[3 * k + 1] = double(v.y);
                chunk[3 * k + 2] = double(v.z);
            }
            ar.Write(chunk, UINT(count * 3 * sizeof(double)));
            done += INT_PTR(count);
        }
        return;
    }
    int count = 0;
    int growBy = 0;
    ReadRawArrayHead(ar, count, growBy);
    // The count is checked against the data left before anything is
    // allocated; an archive that does not know its length gets the normals
    // room as they come, so that a damaged count fails at the end of the
    // data instead of allocating what it claims.
    ar.CheckCount(ULONGLONG(count), 3 * sizeof(double));
    CNormalArray loaded;
    if (ar.BytesLeft() != ~ULONGLONG(0))
        loaded.SetCapacity(count);
    for (size_t done = 0; done < size_t(count);) {
        const size_t n = std::min(size_t(count) - done, kNormalChunk);
        const UINT bytes = UINT(n * 3 * sizeof(double));
        if (ar.Read(chunk, bytes) != bytes)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        loaded.SetSize(INT_PTR(done + n));
        SNormal3f* to = loaded.Base::GetData();
        for (size_t k = 0; k < n; ++k) {
            const double* d = chunk + 3 * k;
            if (!FitsFloat(d[0]) || !FitsFloat(d[1]) || !FitsFloat(d[2]))
                AfxThrowArchiveException(CArchiveException::genericException);
            to[done + k] = SNormal3f(CVektor(d[0], d[1], d[2]));
        }
        done += n;
    }
    // The grow-by is recorded afterwards, so that it decides only later
    // growth.
    SwapElements(loaded);
    SetSize(count, growBy);
}
