// A triangle of a surface triangulation, and the inline members of the
// triangle that read its parameter corners.
#pragma once

#include "geometry/mesh/CTripel.h"

// A triangle of a surface triangulation: a triangle with its position in
// the owner's triangle array, parameter corners and the parameter scale.
// Its fields lie in the room after the triangle's own (72 bytes in all).
class CParamTripel : public CTripel {
public:
    // The position in the owner's triangle array: the splits, flips and
    // fans of the trimming name neighbours by it at every step.
    int m_Index = 0;
    int m_ParamCorners[3] = {0, 0, 0};
    // scale := (|Su| + eps) / (|Sv| + eps) at the parameter centroid; see
    // UpdateScale.
    double m_Scale = 1.0;

    CParamTripel() : CTripel(true) {}
    CParamTripel(const int paramCorners[3], const int neighbours[3], const BYTE edgeMarks[3], int index);
    CParamTripel(const CParamTripel& other);
    CParamTripel& operator=(const CParamTripel& other);
};

inline const int* CTripel::ParamCorners() const
{
    static constexpr int kNone[3] = {0, 0, 0};
    return HasParamCorners() ? static_cast<const CParamTripel*>(this)->m_ParamCorners : kNone;
}

inline void CTripel::SetParamCorner(int k, int point)
{
    if (HasParamCorners())
        static_cast<CParamTripel*>(this)->m_ParamCorners[k] = point;
    else if (point != 0)
        AfxThrowInvalidArgException();
}

inline void CTripel::SwapParamCorners(int a, int b)
{
    if (HasParamCorners()) {
        int* c = static_cast<CParamTripel*>(this)->m_ParamCorners;
        std::swap(c[a], c[b]);
    }
}

inline void CTripel::SetStoredIndex(int index)
{
    if (HasParamCorners())
        static_cast<CParamTripel*>(this)->m_Index = index;
}

inline double CTripel::GetScale() const
{
    return HasParamCorners() ? static_cast<const CParamTripel*>(this)->m_Scale : 1.0;
}
