// One Bezier chain from chained curves. Each curve's Bezier segments are
// written into buffers sized from that curve's own segments and degrees, so
// a chain of any length fits.
#include "geometry/curves/CCseg.h"

#include "geometry/curves/CCircle.h"
#include "platform/CObArray.h"
#include "platform/CObList.h"

#include <algorithm>
#include <vector>

namespace {

// Room for the Bezier form of a curve of no other known kind: an edge
// gives one straight segment, other elements at most a few cubics.
constexpr int kDefaultSegments = 4;
constexpr int kCsegCubic = 3;

struct BezierRoom {
    int segments;
    int points;
};

// Segments and points that the curve's GetBezierSegments may write.
BezierRoom RoomFor(const CGeo& curve)
{
    if (const auto* spline = dynamic_cast<const CSpline*>(&curve)) {
        const int segments = std::max(spline->m_SegmentCount, 1);
        const int degree = std::clamp(spline->GetMaxDegree(), 1, CCseg::MAX_DEGREE);
        return {segments, std::max(segments * (degree + 1) + 1, spline->m_PointCount + 1)};
    }
    if (const auto* arc = dynamic_cast<const CCircle*>(&curve)) {
        const int segments = std::max(arc->GetBezierSegmentCount(), 1);
        return {segments, kCsegCubic * segments + 1};
    }
    return {kDefaultSegments, kDefaultSegments * kCsegCubic + 1};
}

template <class FOR_EACH>
CCseg* MakeChain(FOR_EACH forEach)
{
    std::vector<BYTE> degrees;
    std::vector<CVertex> points;
    std::vector<BYTE> curveDegrees;
    std::vector<CVertex> curvePoints;
    forEach([&](const CObject* ob) {
        const auto* curve = dynamic_cast<const CGeo*>(ob);
        if (!curve)
            return;
        const BezierRoom room = RoomFor(*curve);
        curveDegrees.assign(size_t(room.segments), 0);
        curvePoints.assign(size_t(room.points), CVertex());
        const int n = std::min(curve->GetBezierSegments(curveDegrees.data(), curvePoints.data()), room.segments);
        if (n <= 0)
            return;
        int sum = 0;
        for (int i = 0; i < n; ++i)
            sum += curveDegrees[size_t(i)];
        sum = std::min(sum, room.points - 1);
        // The curve's first point replaces the previous curve's last.
        if (!points.empty())
            points.pop_back();
        degrees.insert(degrees.end(), curveDegrees.begin(), curveDegrees.begin() + n);
        points.insert(points.end(), curvePoints.begin(), curvePoints.begin() + sum + 1);
    });
    if (degrees.empty())
        return nullptr;
    return new CCseg(int(degrees.size()), degrees.data(), nullptr, points.data());
}

} // namespace

CCseg* MakeCsegFromCurves(const CObArray& curves)
{
    return MakeChain([&](auto visit) {
        for (INT_PTR i = 0; i < curves.GetSize(); ++i)
            visit(curves.GetAt(i));
    });
}

CCseg* MakeCsegFromCurveList(const CObList& curves)
{
    return MakeChain([&](auto visit) {
        for (POSITION pos = curves.GetHeadPosition(); pos != nullptr;)
            visit(curves.GetNext(pos));
    });
}
