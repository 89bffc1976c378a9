// The display caches of curves: a circular arc is sampled into one polyline
// (at least one interior point per 3 degrees of its sweep) and cleaned.
#include "CDisplayCache.h"
#include "geometry/CVertexArray.h"
#include "geometry/curves/CCircle.h"

#include <memory>

namespace {

// The sampling handed to CCircle::ToPolyline: no minimum count of pieces
// (the arc's own angular rule decides), and no length limit.
constexpr int ARC_CACHE_COUNT = -1;
constexpr double ARC_CACHE_STEP = 0.1;
constexpr double ARC_CACHE_LIMIT = 1000.0;

} // namespace

void CCircle::UpdateDisplayCache()
{
    FreeDisplayCache();
    const std::unique_ptr<CVertexArray> points(ToPolyline(ARC_CACHE_COUNT, ARC_CACHE_STEP, ARC_CACHE_LIMIT));
    if (!points)
        return;
    auto cache = std::make_unique<CDisplayCache>();
    cache->AddPolyline(*points);
    m_pDisplayCache = cache.release();
}
