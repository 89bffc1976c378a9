// The visible flag of a geometry object: bit GEO_VISIBLE_BIT shows the
// object; the other bits carry how a group passes visibility on to its
// members (set by the IGES reader).
#pragma once

#include "geometry/core/CGeo.h"

inline constexpr int GEO_VISIBLE_BIT = 1;

// Whether the object is shown.
inline bool IsShown(const CGeo& object)
{
    return (object.m_Visible & GEO_VISIBLE_BIT) != 0;
}
