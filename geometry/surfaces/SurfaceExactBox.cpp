// The exact bounding box of a surface's trimmed region, and of a tree of
// groups holding surfaces.
//
// GetBoundingBox stays the cheap conservative box (mesh, display cache or
// control net) that display, search trees and clipping call often; this
// query evaluates the surface itself. Every value it takes is a point of
// the surface inside its trim loops, so the box never grows beyond the
// true one, and the extremes are refined until they reach it:
// - on the boundary, each loop segment (a straight line in the parameter
//   plane) is sampled densely and every sampled local extreme of x, y and z
//   is refined by a golden-section search along the segment;
// - inside, a grid over the region's parameter box gives the local extremes
//   of each coordinate, each refined by a compass search that stays inside
//   the loops, so that a bulge between the boundaries counts too.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/core/CBox3D.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/algorithms/CKantenNode.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CSurface.h"

namespace {

// Samples along a loop segment as long as the knot rectangle's larger
// side, per knot span; a shorter segment gets its share of them, but at
// least kMinSegmentSamples, at most kMaxSegmentSamples.
constexpr int kSamplesPerSpan = 16;
constexpr int kMinSegmentSamples = 4;
constexpr int kMaxSegmentSamples = 1024;
// Moves of one compass search at the most (it stops long before on any
// smooth surface).
constexpr int kMaxCompassMoves = 10000;
// Grid steps across the region's parameter box, per knot span, and the
// bounds of that count.
constexpr int kGridStepsPerSpan = 8;
constexpr int kMinGridSteps = 16;
constexpr int kMaxGridSteps = 128;
// The refinements stop when the parameter interval is this small: a share
// of the segment, or of the knot range (at least 1) inside the region.
constexpr double kSegmentParamTol = 1e-12;
constexpr double kRegionParamTol = 1e-12;
// The classifying ray ends this share of the knot range (at least 1)
// beyond the loops.
constexpr double kRayOverhang = 1.0;
// Golden-section ratio.
const double kGolden = (std::sqrt(5.0) - 1.0) / 2.0;

constexpr int kAxes = 3;
// +1 finds the largest value of a coordinate, -1 the smallest.
constexpr std::array<int, 2> kSenses = {+1, -1};

double Coordinate(const CVertex& p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

// The surface evaluated inside its knot rectangle only.
class RegionSampler {
public:
    explicit RegionSampler(const CSurface& surface) : m_Surface(surface), m_Knots(surface.GetKnotBounds())
    {
        if (surface.GetTrimLoopCount() > 0) {
            m_Tree.reset(surface.BuildTrimEdgeTree());
            double uEnd = m_Knots.xmax;
            for (int i = 0; i < surface.GetTrimLoopCount(); ++i)
                if (const CVertexArray* loop = surface.GetTrimLoop(i))
                    for (INT_PTR k = 0; k < loop->GetSize(); ++k)
                        uEnd = std::max(uEnd, loop->GetAt(k).x);
            m_RayEnd = uEnd + kRayOverhang * std::max(1.0, m_Knots.xmax - m_Knots.xmin);
        }
    }

    CVertex Point(double u, double v) const
    {
        return m_Surface.PointAt(std::clamp(u, m_Knots.xmin, std::max(m_Knots.xmin, m_Knots.xmax)),
                                 std::clamp(v, m_Knots.ymin, std::max(m_Knots.ymin, m_Knots.ymax)));
    }

    // Inside the trim loops (the knot rectangle when untrimmed); a point on
    // a loop may count either way, its value is taken on the loop anyway.
    // The ray from the point along +u to beyond every loop counts the
    // crossings of its line, an edge end on the line counting on one side
    // only: so a ray that runs along a loop edge, or through a loop corner,
    // counts right, and a point level with an edge beyond its end stays
    // outside.
    bool Inside(double u, double v) const
    {
        if (u < m_Knots.xmin || u > m_Knots.xmax || v < m_Knots.ymin || v > m_Knots.ymax)
            return false;
        if (!m_Tree)
            return true;
        m_Crossings.clear();
        m_Tree->CollectCrossings(CVertex(u, v, 0.0), CVertex(m_RayEnd, v, 0.0), m_Crossings);
        return m_Crossings.size() % 2 == 1;
    }

    const CBox2D& Knots() const { return m_Knots; }

private:
    const CSurface& m_Surface;
    CBox2D m_Knots;
    std::unique_ptr<CKantenNode> m_Tree;
    double m_RayEnd = 0.0;
    mutable std::vector<double> m_Crossings;
};

// The largest sense * coordinate along the segment a-b near the parameter
// t, searched in [lo, hi]; the point found extends the box.
void RefineOnSegment(const RegionSampler& region, const CVertex& a, const CVertex& b, int axis, int sense, double lo,
                     double hi, CBox3D& box)
{
    auto value = [&](double t) {
        const CVertex p = region.Point(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
        return sense * Coordinate(p, axis);
    };
    double x1 = hi - kGolden * (hi - lo);
    double x2 = lo + kGolden * (hi - lo);
    double f1 = value(x1);
    double f2 = value(x2);
    while (hi - lo > kSegmentParamTol) {
        if (f1 < f2) {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kGolden * (hi - lo);
            f2 = value(x2);
        } else {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kGolden * (hi - lo);
            f1 = value(x1);
        }
    }
    const double t = f1 > f2 ? x1 : x2;
    box.Extend(region.Point(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
}

// The extremes along one straight loop segment in the parameter plane.
void SegmentExtremes(const RegionSampler& region, const CVertex& a, const CVertex& b, int spans, CBox3D& box)
{
    const CBox2D& knots = region.Knots();
    const double extent = std::max(knots.xmax - knots.xmin, knots.ymax - knots.ymin);
    const double share = extent > 0.0 ? std::hypot(b.x - a.x, b.y - a.y) / extent : 1.0;
    const int n = int(std::clamp(std::ceil(kSamplesPerSpan * spans * share), double(kMinSegmentSamples),
                                 double(kMaxSegmentSamples)));
    std::vector<CVertex> points(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        points[size_t(i)] = region.Point(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
        box.Extend(points[size_t(i)]);
    }
    for (int axis = 0; axis < kAxes; ++axis)
        for (int sense : kSenses)
            for (int i = 1; i < n; ++i) {
                // A local extreme; samples level with both neighbours
                // (a straight run) hold their exact value already.
                const double f = sense * Coordinate(points[size_t(i)], axis);
                const double before = sense * Coordinate(points[size_t(i) - 1], axis);
                const double after = sense * Coordinate(points[size_t(i) + 1], axis);
                if (f >= before && f >= after && (f > before || f > after))
                    RefineOnSegment(region, a, b, axis, sense, double(i - 1) / n, double(i + 1) / n, box);
            }
}

// A compass search from (u, v) for the largest sense * coordinate inside
// the region, with the first step h; the point found extends the box.
void RefineInside(const RegionSampler& region, double u, double v, double hu, double hv, int axis, int sense,
                  CBox3D& box)
{
    double best = sense * Coordinate(region.Point(u, v), axis);
    const double stopU = kRegionParamTol * std::max(1.0, region.Knots().xmax - region.Knots().xmin);
    const double stopV = kRegionParamTol * std::max(1.0, region.Knots().ymax - region.Knots().ymin);
    for (int moves = 0; (hu > stopU || hv > stopV) && moves < kMaxCompassMoves;) {
        bool moved = false;
        const double steps[4][2] = {{hu, 0.0}, {-hu, 0.0}, {0.0, hv}, {0.0, -hv}};
        for (const auto& s : steps) {
            const double nu = u + s[0];
            const double nv = v + s[1];
            if (!region.Inside(nu, nv))
                continue;
            const double f = sense * Coordinate(region.Point(nu, nv), axis);
            if (f > best) {
                best = f;
                u = nu;
                v = nv;
                moved = true;
                ++moves;
                break;
            }
        }
        if (!moved) {
            hu /= 2.0;
            hv /= 2.0;
        }
    }
    box.Extend(region.Point(u, v));
}

// Local extremes of a grid over the parameter box that lie inside the
// region, each refined.
void InteriorExtremes(const RegionSampler& region, const CBox2D& params, int steps, CBox3D& box)
{
    const double hu = (params.xmax - params.xmin) / steps;
    const double hv = (params.ymax - params.ymin) / steps;
    const int m = steps + 1;
    std::vector<CVertex> points(size_t(m) * size_t(m));
    std::vector<char> inside(points.size(), 0);
    auto at = [m](int i, int j) { return size_t(i) * size_t(m) + size_t(j); };
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            const double u = params.xmin + i * hu;
            const double v = params.ymin + j * hv;
            if (!region.Inside(u, v))
                continue;
            inside[at(i, j)] = 1;
            points[at(i, j)] = region.Point(u, v);
            box.Extend(points[at(i, j)]);
        }
    for (int axis = 0; axis < kAxes; ++axis)
        for (int sense : kSenses)
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < m; ++j) {
                    if (!inside[at(i, j)])
                        continue;
                    // A local extreme above at least one neighbour: a
                    // level patch holds its exact value already.
                    const double f = sense * Coordinate(points[at(i, j)], axis);
                    bool extreme = true;
                    bool above = false;
                    for (int di = -1; di <= 1 && extreme; ++di)
                        for (int dj = -1; dj <= 1 && extreme; ++dj) {
                            const int ni = i + di, nj = j + dj;
                            if ((di == 0 && dj == 0) || ni < 0 || nj < 0 || ni >= m || nj >= m || !inside[at(ni, nj)])
                                continue;
                            const double g = sense * Coordinate(points[at(ni, nj)], axis);
                            extreme = f >= g;
                            above = above || f > g;
                        }
                    if (extreme && above)
                        RefineInside(region, params.xmin + i * hu, params.ymin + j * hv, hu, hv, axis, sense, box);
                }
}

} // namespace

CBox3D CSurface::GetExactBoundingBox() const
{
    const RegionSampler region(*this);
    const CBox2D& knots = region.Knots();
    if (knots.xmin > knots.xmax || knots.ymin > knots.ymax)
        return CBox3D();
    // The loops, or the knot rectangle of an untrimmed surface.
    std::vector<const CVertexArray*> loops;
    const CVertexArray knotLoop(knots);
    for (int i = 0; i < GetTrimLoopCount(); ++i)
        if (const CVertexArray* loop = GetTrimLoop(i))
            loops.push_back(loop);
    if (loops.empty())
        loops.push_back(&knotLoop);

    const int spans = std::max(1, m_nU) + std::max(1, m_nV);
    CBox3D box;
    CBox2D params;
    for (const CVertexArray* loop : loops) {
        for (INT_PTR k = 0; k < loop->GetSize(); ++k) {
            const CVertex& p = loop->GetAt(k);
            params.xmin = std::min(params.xmin, p.x);
            params.xmax = std::max(params.xmax, p.x);
            params.ymin = std::min(params.ymin, p.y);
            params.ymax = std::max(params.ymax, p.y);
            if (k + 1 < loop->GetSize())
                SegmentExtremes(region, p, loop->GetAt(k + 1), spans, box);
            else
                box.Extend(region.Point(p.x, p.y));
        }
    }
    if (params.xmin > params.xmax || params.ymin > params.ymax)
        return box;
    params.xmin = std::max(params.xmin, knots.xmin);
    params.xmax = std::min(params.xmax, knots.xmax);
    params.ymin = std::max(params.ymin, knots.ymin);
    params.ymax = std::min(params.ymax, knots.ymax);
    if (params.xmin < params.xmax && params.ymin < params.ymax) {
        const int steps = std::clamp(kGridStepsPerSpan * spans, kMinGridSteps, kMaxGridSteps);
        InteriorExtremes(region, params, steps, box);
    }
    return box;
}

CBox3D ExactBoundingBox(const CGeo& geo)
{
    if (const auto* surface = dynamic_cast<const CSurface*>(&geo))
        return surface->GetExactBoundingBox();
    CBox3D box;
    auto add = [&](CGeo* member) { box.Union(ExactBoundingBox(*member)); };
    if (const auto* group = dynamic_cast<const CGroupArray*>(&geo)) {
        group->GetMembers().ForEachMember(add);
        return box;
    }
    if (const auto* group = dynamic_cast<const CGroupList*>(&geo)) {
        group->GetMembers().ForEachMember(add);
        return box;
    }
    return geo.GetBoundingBox();
}
