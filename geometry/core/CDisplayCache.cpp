/*
 * Packs polylines into one flat float array with a point count per polyline. Arrays are copied and
 * cleaned first, raw point pointers are taken as they are, and both end in Append, which advances
 * counts, totals and coordinates together. A polyline's first point is found by adding up the
 * counts before it.
 */
#include "geometry/core/CDisplayCache.h"

#include "geometry/core/CVertexArray.h"

CDisplayCache::CDisplayCache(const CVertex* points, int n)
{
    if (points && n > 0)
        Append(points, n);
}

CDisplayCache::CDisplayCache(const CVertexArray& points)
{
    AddPolyline(points);
}

CDisplayCache::CDisplayCache(const CObArray& rows)
{
    AddPolylines(rows);
}

namespace {

CVertexArray Cleaned(const CVertexArray& points)
{
    CVertexArray copy(points);
    copy.RemoveDuplicates(DISPLAY_CACHE_CLEAN_TOL);
    copy.Thin(DISPLAY_CACHE_CLEAN_TOL);
    return copy;
}

} // namespace

void CDisplayCache::AddPolyline(const CVertexArray& points)
{
    if (points.GetSize() == 0)
        return;
    const CVertexArray clean = Cleaned(points);
    Append(clean.GetData(), int(clean.GetSize()));
}

void CDisplayCache::AddPolylines(const CObArray& rows)
{
    for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
        const auto* row = dynamic_cast<const CVertexArray*>(rows.GetAt(i));
        if (!row || row->GetSize() == 0)
            continue;
        const CVertexArray clean = Cleaned(*row);
        // Cleaning can shorten a row, so its length is tested afterwards; AddPolyline has no such
        // test and appends whatever is left.
        if (clean.GetSize() >= 2)
            Append(clean.GetData(), int(clean.GetSize()));
    }
}

void CDisplayCache::Append(const CVertex* points, int n)
{
    // Room grows by doubling (push_back's own rule): reserving exactly the
    // new size on every append copied the whole cache each time, quadratic
    // in the number of polylines (a million triangle outlines of a mesh).
    for (int i = 0; i < n; ++i) {
        m_Points.push_back(float(points[i].x));
        m_Points.push_back(float(points[i].y));
        m_Points.push_back(float(points[i].z));
    }
    m_Counts.push_back(n);
    ++m_PolylineCount;
    m_PointCount += n;
}

CVertex CDisplayCache::GetPoint(int i) const
{
    // Point 2 starts at float 6; an index past the end makes at() throw std::out_of_range.
    const size_t k = 3 * size_t(i);
    return CVertex(m_Points.at(k), m_Points.at(k + 1), m_Points.at(k + 2));
}

void CDisplayCache::Clear()
{
    m_PolylineCount = 0;
    m_PointCount = 0;
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
    std::vector<int>().swap(m_Counts);
    std::vector<float>().swap(m_Points);
}

CBox3D CDisplayCache::GetBoundingBox() const
{
    CBox3D box;
    // Written as k + 2 because size() - 2 would wrap round on an empty cache.
    for (size_t k = 0; k + 2 < m_Points.size(); k += 3)
        box.Extend(CVertex(m_Points[k], m_Points[k + 1], m_Points[k + 2]));
    return box;
}
