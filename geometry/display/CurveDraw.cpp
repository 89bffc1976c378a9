// The display caches of curves: a circular arc is sampled into one polyline
// (at least one interior point per 3 degrees of its sweep) and cleaned; a
// spline curve is sampled with a step that grows with the size of its box.
#include "geometry/core/CDisplayCache.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CSpline.h"

#include <algorithm>
#include <memory>

namespace {

// The sampling handed to CCircle::ToPolyline: no minimum count of pieces
// (the arc's own angular rule decides), and no length limit.
constexpr int ARC_CACHE_COUNT = -1;
constexpr double ARC_CACHE_STEP = 0.1;
constexpr double ARC_CACHE_LIMIT = 1000.0;

// The sampling of spline curves: the step is this fraction of the largest
// side of the curve's box, but never finer than the least step.
constexpr int SPLINE_CACHE_COUNT = 0;
constexpr double SPLINE_STEP_PER_EXTENT = 1e-6;
constexpr double SPLINE_LEAST_STEP = 0.01;
constexpr double SPLINE_CACHE_LIMIT = 1000.0;

// One cleaned polyline from the sampled points; null when there are none.
CDisplayCache* NewCurveCache(CVertexArray* sampled)
{
    const std::unique_ptr<CVertexArray> points(sampled);
    if (!points)
        return nullptr;
    auto cache = std::make_unique<CDisplayCache>();
    cache->AddPolyline(*points);
    return cache.release();
}

} // namespace

void CCircle::UpdateDisplayCache()
{
    FreeDisplayCache();
    m_pDisplayCache = NewCurveCache(ToPolyline(ARC_CACHE_COUNT, ARC_CACHE_STEP, ARC_CACHE_LIMIT));
}

// Serves every spline class (Bezier chains, polynomial and NURBS curves).
void CSpline::UpdateDisplayCache()
{
    FreeDisplayCache();
    const double step = std::max(SPLINE_STEP_PER_EXTENT * GetBoundingBox().MaxExtent(), SPLINE_LEAST_STEP);
    m_pDisplayCache = NewCurveCache(ToPolyline(SPLINE_CACHE_COUNT, step, SPLINE_CACHE_LIMIT));
}
