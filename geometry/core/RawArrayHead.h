// The head of the raw layout of the value arrays (points, vectors, normals):
// int32 count, int32 grow-by, then the elements' bytes. One rule for every
// array that stores this layout, whatever it keeps in memory.
#pragma once

#include "platform/CArchive.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"

#include <algorithm>

// The largest grow-by that loading keeps. The grow-by only says how much
// room the array takes when it grows, so a larger stored value (which no
// sound file holds) is cut down to this rather than let a file make every
// array reserve gigabytes.
inline constexpr int kMaxLoadedGrowBy = 1 << 16;

// Writes the head; an array beyond the 32-bit numbers cannot be stored.
inline void WriteRawArrayHead(CArchive& ar, INT_PTR size, INT_PTR growBy)
{
    if (size > INT_PTR(0x7FFFFFFF) || growBy > INT_PTR(0x7FFFFFFF))
        AfxThrowArchiveException(CArchiveException::genericException);
    ar << int(size) << int(growBy);
}

// Reads the head: the count as stored (refused when negative), the grow-by
// cut down to kMaxLoadedGrowBy (refused when negative).
inline void ReadRawArrayHead(CArchive& ar, int& count, int& growBy)
{
    count = 0;
    growBy = 0;
    ar >> count >> growBy;
    if (count < 0 || growBy < 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    growBy = std::min(growBy, kMaxLoadedGrowBy);
}
