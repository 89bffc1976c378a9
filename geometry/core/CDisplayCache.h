// The display cache of a geometry object: its wire-frame image as a set of
// 3D polylines in single precision (x, y, z floats per point, one count per
// polyline). Every CGeo owns at most one, built on first use
// (UpdateDisplayCache) and dropped whenever the object's shape changes. It
// serves the drawing and the bounding boxes of curves and surfaces.
//
// Polylines that enter through AddPolyline and AddPolylines are cleaned
// first: a copy gets RemoveDuplicates and then Thin, both with tolerance
// 0.001. The other construction forms take the points as they are.
#pragma once

#include "geometry/core/CBox3D.h"

#include <vector>

class CDrawParams;
class CObArray;
class CTrirep;
class CVertexArray;

// Tolerance of the cleaning of polylines that enter a cache.
inline constexpr double DISPLAY_CACHE_CLEAN_TOL = 0.001;

class CDisplayCache {
public:
    CDisplayCache() = default;
    // One closed outline per active triangle of the mesh: its three
    // vertices in index order and the first again. Defined with the drawing
    // code (GeoDraw.cpp), as Draw.
    explicit CDisplayCache(const CTrirep& mesh);
    // One polyline of the n points (not cleaned).
    CDisplayCache(const CVertex* points, int n);
    // AddPolyline on an empty cache.
    explicit CDisplayCache(const CVertexArray& points);
    // AddPolylines on an empty cache.
    explicit CDisplayCache(const CObArray& rows);
    ~CDisplayCache() = default;
    CDisplayCache(const CDisplayCache&) = delete;
    CDisplayCache& operator=(const CDisplayCache&) = delete;

    // Appends the cleaned polyline; an empty array adds nothing.
    void AddPolyline(const CVertexArray& points);
    // Appends every row (a CVertexArray; other objects are skipped) that
    // still has at least 2 points after cleaning.
    void AddPolylines(const CObArray& rows);

    // With the target kind DRAW_TARGET_DC and a target: MoveTo3D to the first
    // point of every polyline and LineTo3D to each further point. Other
    // target kinds draw nothing here.
    void Draw(const CDrawParams& params) const;

    // Frees the points and the per-polyline counts.
    void Clear();
    // The box of all cached points; the empty box when there are none.
    CBox3D GetBoundingBox() const;

    unsigned int GetPolylineCount() const { return m_PolylineCount; }
    int GetPointCount() const { return m_PointCount; }
    // Points of polyline i.
    int GetCount(int i) const { return m_Counts.at(size_t(i)); }
    // Point i of all points, widened to doubles.
    CVertex GetPoint(int i) const;

protected:
    // Appends one polyline of n points as floats.
    void Append(const CVertex* points, int n);

    unsigned int m_PolylineCount = 0;
    std::vector<int> m_Counts;   // points of each polyline, in order
    int m_PointCount = 0;
    std::vector<float> m_Points; // x, y, z per point, polyline after polyline
};
