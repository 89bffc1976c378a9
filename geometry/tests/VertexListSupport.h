// Point lists of the algorithm tests: a vertex array from a list of points
// and the contents of an array as a vector, for comparing with EXPECT_EQ.
#pragma once

#include "geometry/core/CVertexArray.h"
#include "platform/CArray.h"

#include <vector>

inline CVertexArray Points(const std::vector<CVertex>& pts)
{
    CVertexArray a;
    for (const CVertex& p : pts)
        a.Add(p);
    return a;
}

inline std::vector<CVertex> ToVector(const CVertexArray& a)
{
    return std::vector<CVertex>(a.GetData(), a.GetData() + a.GetSize());
}

inline std::vector<UINT> ToVector(const CUIntArray& a)
{
    return std::vector<UINT>(a.GetData(), a.GetData() + a.GetSize());
}
