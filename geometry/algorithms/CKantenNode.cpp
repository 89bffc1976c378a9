#include "geometry/algorithms/CKantenNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Directions whose cross product is not larger than this are parallel.
constexpr double KANTEN_PARALLEL_TOL = 1e-15;
// ClassifyPoint steps this far (in ray parameter) past each crossing.
constexpr double KANTEN_RAY_STEP = 1e-9;
// The ray of ClassifyPoint starts this far outside the range.
constexpr double KANTEN_RAY_OUTSIDE = 1.0;
// FirstHit's answer when nothing is hit, and the limit that tells it apart.
constexpr double KANTEN_NO_HIT = 2.0;
constexpr double KANTEN_HIT_LIMIT = 1.5;

// Side of a portion with respect to a split line.
enum KantenSide { SIDE_LOW = 0, SIDE_HIGH = 1, SIDE_BOTH = 2 };

double Cross(double ux, double uy, double vx, double vy)
{
    return ux * vy - uy * vx;
}

double Coord(const CVertex& p, int axis)
{
    return axis == 0 ? p.x : p.y;
}

KantenSide SideOf(const CKante& e, int axis, double s)
{
    const double p = Coord(e.a, axis), q = Coord(e.b, axis);
    if (std::max(p, q) <= s && std::min(p, q) < s)
        return SIDE_LOW;
    if (std::min(p, q) >= s)
        return SIDE_HIGH;
    return SIDE_BOTH;
}

// The point of the whole edge (a0, b0) on the line axis = s (z = 0).
CVertex SplitPoint(const CKante& e, int axis, double s)
{
    const double t = (s - Coord(e.a0, axis)) / (Coord(e.b0, axis) - Coord(e.a0, axis));
    if (axis == 0)
        return CVertex(s, e.a0.y + t * (e.b0.y - e.a0.y), 0.0);
    return CVertex(e.a0.x + t * (e.b0.x - e.a0.x), s, 0.0);
}

// The two portions of a crossing portion: the one on the low side first.
std::pair<CKante, CKante> SplitPortion(const CKante& e, int axis, double s)
{
    const CVertex c = SplitPoint(e, axis, s);
    const CKante toC(e.a, c, e.a0, e.b0), fromC(c, e.b, e.a0, e.b0);
    if (Coord(e.a, axis) < Coord(e.b, axis))
        return {toC, fromC};
    return {fromC, toC};
}

// Upper median of the portions' end coordinates on one axis, and the
// counts left = low + both, right = high + both.
struct SplitChoice {
    double value = 0.0;
    int left = 0, right = 0;
};

SplitChoice ChooseOn(const CKantenArray& edges, int axis)
{
    const INT_PTR n = edges.GetSize();
    std::vector<double> coords;
    coords.reserve(size_t(2 * n));
    for (INT_PTR i = 0; i < n; ++i) {
        coords.push_back(Coord(edges[i].a, axis));
        coords.push_back(Coord(edges[i].b, axis));
    }
    // The upper median: the element at index n of the sorted coordinates.
    std::nth_element(coords.begin(), coords.begin() + n, coords.end());
    SplitChoice c;
    c.value = coords[size_t(n)];
    for (INT_PTR i = 0; i < n; ++i) {
        const KantenSide side = SideOf(edges[i], axis, c.value);
        c.left += side != SIDE_HIGH;
        c.right += side != SIDE_LOW;
    }
    return c;
}

// The parameter of p along the whole edge, on its longer axis; exactly 0 and
// 1 at the whole edge's ends.
double EdgeParam(const CKante& e, const CVertex& p)
{
    if (p == e.a0)
        return 0.0;
    if (p == e.b0)
        return 1.0;
    const int axis = std::fabs(e.b0.x - e.a0.x) >= std::fabs(e.b0.y - e.a0.y) ? 0 : 1;
    return (Coord(p, axis) - Coord(e.a0, axis)) / (Coord(e.b0, axis) - Coord(e.a0, axis));
}

// The portions that a whole tree may hold, per edge given to its root. A
// split copies the edges that cross its line into both halves; long edges
// over many small cells (the spokes of a star) would be copied into
// hundreds of leaves, the tree growing faster than its edges. Each subtree
// gets the share of its parent's allowance that its portions take, and a
// node whose split would exceed its allowance stays a leaf.
constexpr double KANTEN_PORTION_BUDGET = 2.0;

} // namespace

CKantenNode::CKantenNode(CKantenArray* edges)
{
    const double n = edges ? double(edges->GetSize()) : 0.0;
    Build(std::unique_ptr<CKantenArray>(edges), KANTEN_PORTION_BUDGET * n);
}

CKantenNode::CKantenNode(std::unique_ptr<CKantenArray> edges, double budget)
{
    Build(std::move(edges), budget);
}

CKantenNode::CKantenNode(const CVertex* points, int n)
{
    auto edges = std::make_unique<CKantenArray>();
    for (int i = 0; points != nullptr && i + 1 < n; ++i)
        edges->Add(CKante(points[i], points[i + 1]));
    const double count = double(edges->GetSize());
    Build(std::move(edges), KANTEN_PORTION_BUDGET * count);
}

std::unique_ptr<CKantenNode> CKantenNode::FromPairs(const CVertex* pairs, int nPairs)
{
    auto edges = std::make_unique<CKantenArray>();
    for (int k = 0; pairs != nullptr && k < nPairs; ++k)
        edges->Add(CKante(pairs[2 * k], pairs[2 * k + 1]));
    return std::make_unique<CKantenNode>(edges.release());
}

CKantenNode::~CKantenNode()
{
    m_pLeft.reset();
    m_pRight.reset();
    m_pEdges.reset();
}

void CKantenNode::Build(std::unique_ptr<CKantenArray> edges, double budget)
{
    if (!edges)
        edges = std::make_unique<CKantenArray>();
    const INT_PTR n = edges->GetSize();
    m_nEdges = int(n);
    if (n == 0) {
        m_pEdges = std::move(edges);
        return;
    }
    m_xmin = m_ymin = HUGE_VAL;
    m_xmax = m_ymax = -HUGE_VAL;
    for (INT_PTR i = 0; i < n; ++i) {
        const CKante& e = (*edges)[i];
        m_xmin = std::min({m_xmin, e.a.x, e.b.x});
        m_xmax = std::max({m_xmax, e.a.x, e.b.x});
        m_ymin = std::min({m_ymin, e.a.y, e.b.y});
        m_ymax = std::max({m_ymax, e.a.y, e.b.y});
    }
    const SplitChoice onX = ChooseOn(*edges, 0);
    const SplitChoice onY = ChooseOn(*edges, 1);
    const int maxX = std::max(onX.left, onX.right), maxY = std::max(onY.left, onY.right);
    const bool useY = maxY < maxX || (maxY == maxX && onY.left + onY.right < onX.left + onX.right);
    const SplitChoice& chosen = useY ? onY : onX;
    const double portions = double(chosen.left) + double(chosen.right);
    if (std::max(chosen.left, chosen.right) >= n || portions > budget) {
        // No split makes the larger side smaller, or the copies would take
        // more than this subtree's allowance.
        m_pEdges = std::move(edges);
        return;
    }
    m_Axis = useY ? 1 : 0;
    m_Split = chosen.value;
    auto low = std::make_unique<CKantenArray>();
    auto high = std::make_unique<CKantenArray>();
    low->SetSize(0, KANTEN_GROW_BY);
    high->SetSize(0, KANTEN_GROW_BY);
    for (INT_PTR i = 0; i < n; ++i) {
        const CKante& e = (*edges)[i];
        switch (SideOf(e, m_Axis, m_Split)) {
        case SIDE_LOW:
            low->Add(e);
            break;
        case SIDE_HIGH:
            high->Add(e);
            break;
        case SIDE_BOTH: {
            const auto [lowPart, highPart] = SplitPortion(e, m_Axis, m_Split);
            low->Add(lowPart);
            high->Add(highPart);
            break;
        }
        }
    }
    edges.reset();
    const double lowBudget = budget * double(low->GetSize()) / portions;
    const double highBudget = budget * double(high->GetSize()) / portions;
    m_pLeft.reset(new CKantenNode(std::move(low), lowBudget));
    m_pRight.reset(new CKantenNode(std::move(high), highBudget));
}

double CKantenNode::LeafHit(const CKante& q, bool stopAtAny) const
{
    double best = KANTEN_NO_HIT;
    const double qx0 = std::min(q.a.x, q.b.x), qx1 = std::max(q.a.x, q.b.x);
    const double qy0 = std::min(q.a.y, q.b.y), qy1 = std::max(q.a.y, q.b.y);
    const double dx = q.b0.x - q.a0.x, dy = q.b0.y - q.a0.y;
    for (INT_PTR i = 0; i < m_pEdges->GetSize(); ++i) {
        const CKante& e = (*m_pEdges)[i];
        if (qx1 < std::min(e.a.x, e.b.x) || qx0 > std::max(e.a.x, e.b.x) || qy1 < std::min(e.a.y, e.b.y) ||
            qy0 > std::max(e.a.y, e.b.y))
            continue;
        const double ex = e.b0.x - e.a0.x, ey = e.b0.y - e.a0.y;
        // The query portion strictly on one side of the edge's line, or the
        // edge strictly on one side of the query's line: no hit.
        if (Cross(ex, ey, q.a.x - e.a0.x, q.a.y - e.a0.y) * Cross(ex, ey, q.b.x - e.a0.x, q.b.y - e.a0.y) > 0.0)
            continue;
        if (Cross(dx, dy, e.a0.x - q.a0.x, e.a0.y - q.a0.y) * Cross(dx, dy, e.b0.x - q.a0.x, e.b0.y - q.a0.y) > 0.0)
            continue;
        const double denom = Cross(dx, dy, ex, ey);
        double t;
        if (std::fabs(denom) <= KANTEN_PARALLEL_TOL) {
            // Collinear: a hit at the end when an end of the query lies on
            // the edge.
            auto onEdge = [&](const CVertex& p) {
                return (e.a0.x - p.x) * (e.b0.x - p.x) + (e.a0.y - p.y) * (e.b0.y - p.y) <= 0.0;
            };
            if (!onEdge(q.a0) && !onEdge(q.b0))
                continue;
            t = 1.0;
        } else {
            t = std::clamp(Cross(e.a0.x - q.a0.x, e.a0.y - q.a0.y, ex, ey) / denom, 0.0, 1.0);
        }
        best = std::min(best, t);
        if (stopAtAny)
            return best;
    }
    return best;
}

double CKantenNode::Hit(const CKante& q, bool stopAtAny) const
{
    if (m_nEdges == 0)
        return KANTEN_NO_HIT;
    if (m_pEdges)
        return LeafHit(q, stopAtAny);
    const KantenSide side = SideOf(q, m_Axis, m_Split);
    if (side != SIDE_BOTH) {
        const CKantenNode* own = side == SIDE_LOW ? m_pLeft.get() : m_pRight.get();
        const CKantenNode* other = side == SIDE_LOW ? m_pRight.get() : m_pLeft.get();
        const double hit = own->Hit(q, stopAtAny);
        // A query touching the line meets there the edges of the other side
        // that end on it or lie on it.
        const double p = Coord(q.a, m_Axis), r = Coord(q.b, m_Axis);
        const bool touches = side == SIDE_LOW ? std::max(p, r) == m_Split : std::min(p, r) == m_Split;
        if (!touches || (stopAtAny && hit <= KANTEN_HIT_LIMIT))
            return hit;
        return std::min(hit, other->Hit(q, stopAtAny));
    }
    // The half holding the query's start first: its hits come before the
    // other half's.
    const auto [lowPart, highPart] = SplitPortion(q, m_Axis, m_Split);
    const bool startLow = Coord(q.a, m_Axis) < m_Split;
    const double nearHit = startLow ? m_pLeft->Hit(lowPart, stopAtAny) : m_pRight->Hit(highPart, stopAtAny);
    if (nearHit <= KANTEN_HIT_LIMIT)
        return nearHit;
    return startLow ? m_pRight->Hit(highPart, stopAtAny) : m_pLeft->Hit(lowPart, stopAtAny);
}

double CKantenNode::FirstHit(const CVertex& a, const CVertex& b) const
{
    return Hit(CKante(a, b), false);
}

int CKantenNode::Crosses(const CVertex& a, const CVertex& b) const
{
    return Hit(CKante(a, b), true) < KANTEN_HIT_LIMIT ? 1 : 0;
}

int CKantenNode::ClassifyPoint(const CVertex& p, const CVertex& corner) const
{
    // The ray starts just outside the nearest side of [0, xmax] x [0, ymax],
    // widened to the edges' own box so that the start is outside every edge
    // also when the edges reach below 0 or beyond the corner.
    const bool any = m_nEdges > 0;
    const double x0 = any ? std::min(0.0, m_xmin) : 0.0;
    const double y0 = any ? std::min(0.0, m_ymin) : 0.0;
    const double x1 = any ? std::max(corner.x, m_xmax) : corner.x;
    const double y1 = any ? std::max(corner.y, m_ymax) : corner.y;
    CVertex start(x1 + KANTEN_RAY_OUTSIDE, p.y, p.z);
    double nearest = std::fabs(p.x - x1);
    if (std::fabs(p.x - x0) < nearest) {
        nearest = std::fabs(p.x - x0);
        start = CVertex(x0 - KANTEN_RAY_OUTSIDE, p.y, p.z);
    }
    if (std::fabs(p.y - y1) < nearest) {
        nearest = std::fabs(p.y - y1);
        start = CVertex(p.x, y1 + KANTEN_RAY_OUTSIDE, p.z);
    }
    if (std::fabs(p.y - y0) < nearest)
        start = CVertex(p.x, y0 - KANTEN_RAY_OUTSIDE, p.z);

    int crossings = 0;
    // Every step moves the start past at least one hit; the bound only
    // guards against a degenerate configuration that would not advance.
    const int maxSteps = 2 * m_nEdges + 16;
    for (int step = 0; step < maxSteps; ++step) {
        const double h = FirstHit(start, p);
        if (h > KANTEN_HIT_LIMIT)
            return (crossings % 2) == 1 ? 1 : -1;
        if (h >= 1.0)
            return 0;
        ++crossings;
        const double t = h + KANTEN_RAY_STEP;
        start = CVertex(start.x + t * (p.x - start.x), start.y + t * (p.y - start.y), p.z);
    }
    return (crossings % 2) == 1 ? 1 : -1;
}

void CKantenNode::CrossingsIn(const CVertex& a, const CVertex& b, std::vector<double>& out) const
{
    if (m_nEdges == 0 || std::max(a.x, b.x) < m_xmin || std::min(a.x, b.x) > m_xmax ||
        std::max(a.y, b.y) < m_ymin || std::min(a.y, b.y) > m_ymax)
        return;
    if (!m_pEdges) {
        if (std::min(Coord(a, m_Axis), Coord(b, m_Axis)) <= m_Split)
            m_pLeft->CrossingsIn(a, b, out);
        if (std::max(Coord(a, m_Axis), Coord(b, m_Axis)) >= m_Split)
            m_pRight->CrossingsIn(a, b, out);
        return;
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double dx = b.x - a.x, dy = b.y - a.y;
    for (INT_PTR i = 0; i < m_pEdges->GetSize(); ++i) {
        const CKante& e = (*m_pEdges)[i];
        const double ca = Cross(dx, dy, e.a0.x - a.x, e.a0.y - a.y);
        const double cb = Cross(dx, dy, e.b0.x - a.x, e.b0.y - a.y);
        if ((ca >= 0.0) == (cb >= 0.0))
            continue;
        // The crossing counts in the one portion of the edge holding it
        // (half-open ranges along the whole edge, the ends open outwards).
        const double u = ca / (ca - cb);
        const double ua = EdgeParam(e, e.a), ub = EdgeParam(e, e.b);
        double lo = std::min(ua, ub), hi = std::max(ua, ub);
        lo = lo <= 0.0 ? -inf : lo;
        hi = hi >= 1.0 ? inf : hi;
        if (u < lo || u >= hi)
            continue;
        const double t = Cross(e.a0.x - a.x, e.a0.y - a.y, e.b0.x - e.a0.x, e.b0.y - e.a0.y) / (cb - ca);
        if (t >= 0.0 && t <= 1.0)
            out.push_back(t);
    }
}

void CKantenNode::CollectCrossings(const CVertex& a, const CVertex& b, std::vector<double>& out) const
{
    out.clear();
    if (a.x == b.x && a.y == b.y)
        return;
    CrossingsIn(a, b, out);
    std::sort(out.begin(), out.end());
}
