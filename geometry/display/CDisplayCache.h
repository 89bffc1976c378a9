// The display cache of a geometry object: its wire-frame image as a set of
// 3D polylines in single precision. Every CGeo owns at most one, built on
// first use and dropped whenever the object's shape changes. The builders
// and the drawing come with the display code; the kernel only frees a cache
// and asks it for its box.
#pragma once

#include "geometry/CBox3D.h"

#include <vector>

class CDisplayCache {
public:
    CDisplayCache() = default;
    ~CDisplayCache() = default;
    CDisplayCache(const CDisplayCache&) = delete;
    CDisplayCache& operator=(const CDisplayCache&) = delete;

    // Frees the points and the per-polyline counts.
    void Clear();
    // The box of all cached points; the empty box when there are none.
    CBox3D GetBoundingBox() const;

    unsigned int GetPolylineCount() const { return m_PolylineCount; }
    int GetPointCount() const { return m_PointCount; }

protected:
    unsigned int m_PolylineCount = 0;
    std::vector<int> m_Counts;   // points of each polyline, in order
    int m_PointCount = 0;
    std::vector<float> m_Points; // x, y, z per point, polyline after polyline
};
