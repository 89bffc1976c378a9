/*
 * Empties the cached polylines and computes the box around their points.
 */
#include "CDisplayCache.h"

void CDisplayCache::Clear()
{
    m_PolylineCount = 0;
    m_PointCount = 0;
    // Swapping with a temporary gives the memory back; clear() would keep the capacity.
    std::vector<int>().swap(m_Counts);
    std::vector<float>().swap(m_Points);
}

CBox3D CDisplayCache::GetBoundingBox() const
{
    CBox3D box;
    for (size_t k = 0; k + 2 < m_Points.size(); k += 3)
        box.Extend(CVertex(m_Points[k], m_Points[k + 1], m_Points[k + 2]));
    return box;
}
