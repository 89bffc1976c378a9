/*
 * Stores straight xy edges in a binary tree of bounding boxes and answers segment and point
 * queries by descending it. The public constructor and FromPairs turn their input into an edge
 * list and hand it to Build, which splits it recursively until the edges rest in leaves. Queries
 * skip a subtree when BoxMisses rules it out, and gather results in a variable shared by the whole
 * descent: a running minimum in FirstHitIn, a list in CrossingsIn. Crosses and ClassifyPoint both
 * rest on FirstHit.
 */
#include "geometry/CKantenNode.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t kLeafSize = 8;

// Positive when v points to the left of u, negative to the right, zero when parallel: (1,0) and
// (0,1) give 1.
double Cross(double ux, double uy, double vx, double vy)
{
    return ux * vy - uy * vx;
}

} // namespace

CKantenNode::CKantenNode(const CVertex* points, int n)
{
    std::vector<Edge> edges;
    if (points != nullptr && n > 1) {
        edges.reserve(size_t(n - 1));
        for (int i = 0; i + 1 < n; ++i)
            edges.push_back({points[i].x, points[i].y, points[i + 1].x, points[i + 1].y});
    }
    Build(std::move(edges));
}

std::unique_ptr<CKantenNode> CKantenNode::FromPairs(const CVertex* pairs, int nPairs)
{
    // The default constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<CKantenNode> node(new CKantenNode);
    std::vector<Edge> edges;
    for (int k = 0; pairs != nullptr && k < nPairs; ++k)
        edges.push_back({pairs[2 * k].x, pairs[2 * k].y, pairs[2 * k + 1].x, pairs[2 * k + 1].y});
    node->Build(std::move(edges));
    return node;
}

CKantenNode::~CKantenNode() = default;

void CKantenNode::Build(std::vector<Edge> edges)
{
    // Counts the whole subtree, and is set before the early return because BoxMisses recognises an
    // empty node by it.
    m_nEdges = int(edges.size());
    if (edges.empty())
        return;
    // The box starts inverted so that the first edge sets all four sides.
    m_xmin = m_ymin = HUGE_VAL;
    m_xmax = m_ymax = -HUGE_VAL;
    for (const Edge& e : edges) {
        m_xmin = std::min({m_xmin, e.ax, e.bx});
        m_xmax = std::max({m_xmax, e.ax, e.bx});
        m_ymin = std::min({m_ymin, e.ay, e.by});
        m_ymax = std::max({m_ymax, e.ay, e.by});
    }
    if (edges.size() <= kLeafSize) {
        m_Edges = std::move(edges);
        return;
    }
    const bool onX = m_xmax - m_xmin >= m_ymax - m_ymin;
    // The sum of both ends is twice the midpoint, which sorts the same way without halving.
    auto mid = [onX](const Edge& e) { return onX ? e.ax + e.bx : e.ay + e.by; };
    const auto half = edges.begin() + std::ptrdiff_t(edges.size() / 2);
    // Only the partition around the middle matters, so a full sort is not needed. Nine edges split
    // into 4 and 5; neither half is ever empty, which ends the recursion.
    std::nth_element(edges.begin(), half, edges.end(), [&](const Edge& a, const Edge& b) { return mid(a) < mid(b); });
    m_pLow.reset(new CKantenNode);
    m_pHigh.reset(new CKantenNode);
    m_pLow->Build(std::vector<Edge>(edges.begin(), half));
    m_pHigh->Build(std::vector<Edge>(half, edges.end()));
}

bool CKantenNode::BoxMisses(double x0, double y0, double x1, double y1) const
{
    // The count must be tested first: against the default box of 0 to -1, a segment reaching from
    // -5 to 5 on both axes would not count as a miss.
    if (m_nEdges == 0)
        return true;
    return std::max(x0, x1) < m_xmin || std::min(x0, x1) > m_xmax || std::max(y0, y1) < m_ymin ||
           std::min(y0, y1) > m_ymax;
}

void CKantenNode::FirstHitIn(double ax, double ay, double bx, double by, double& best) const
{
    if (BoxMisses(ax, ay, bx, by))
        return;
    if (m_pLow) {
        m_pLow->FirstHitIn(ax, ay, bx, by, best);
        // The children's boxes may overlap and are not ordered along the segment, so a hit in the
        // low child does not rule out a nearer one here.
        m_pHigh->FirstHitIn(ax, ay, bx, by, best);
        return;
    }
    const double dx = bx - ax;
    const double dy = by - ay;
    for (const Edge& e : m_Edges) {
        if (std::max(ax, bx) < std::min(e.ax, e.bx) || std::min(ax, bx) > std::max(e.ax, e.bx) ||
            std::max(ay, by) < std::min(e.ay, e.by) || std::min(ay, by) > std::max(e.ay, e.by))
            continue;
        const double ex = e.bx - e.ax;
        const double ey = e.by - e.ay;
        // The segment's ends strictly on one side of the edge, or the edge's
        // ends strictly on one side of the segment: no hit.
        if (Cross(ex, ey, ax - e.ax, ay - e.ay) * Cross(ex, ey, bx - e.ax, by - e.ay) > 0.0)
            continue;
        if (Cross(dx, dy, e.ax - ax, e.ay - ay) * Cross(dx, dy, e.bx - ax, e.by - ay) > 0.0)
            continue;
        const double denom = Cross(dx, dy, ex, ey);
        double t;
        // Parallel lines have no single intersection parameter, and dividing by denom would be
        // meaningless.
        if (std::fabs(denom) <= 1e-15) {
            // Collinear: a hit at the end when an end of the segment lies on
            // the edge.
            auto onEdge = [&](double px, double py) {
                // The vectors from the point to both edge ends oppose each other when it lies
                // between them: ends 0 and 4 with the point at 1 give -1 * 3 = -3.
                return (e.ax - px) * (e.bx - px) + (e.ay - py) * (e.by - py) <= 0.0;
            };
            if (!onEdge(ax, ay) && !onEdge(bx, by))
                continue;
            t = 1.0;
        } else {
            t = Cross(e.ax - ax, e.ay - ay, ex, ey) / denom;
            // Rounding can push t slightly outside the segment although the side tests found a
            // hit.
            t = std::clamp(t, 0.0, 1.0);
        }
        best = std::min(best, t);
    }
}

double CKantenNode::FirstHit(const CVertex& a, const CVertex& b) const
{
    // Lies above every real t, so callers can test against 1.5 to tell a hit from none.
    double best = 2.0;
    FirstHitIn(a.x, a.y, b.x, b.y, best);
    return best;
}

int CKantenNode::Crosses(const CVertex& a, const CVertex& b) const
{
    return FirstHit(a, b) < 1.5 ? 1 : 0;
}

int CKantenNode::ClassifyPoint(const CVertex& p, const CVertex& corner) const
{
    // The ray starts just outside the nearest side of [0, xmax] x [0, ymax],
    // widened to the edges' own box so that the start is outside every edge
    // also when the edges reach below 0 or beyond the corner.
    const double x0 = m_nEdges > 0 ? std::min(0.0, m_xmin) : 0.0;
    const double y0 = m_nEdges > 0 ? std::min(0.0, m_ymin) : 0.0;
    const double x1 = m_nEdges > 0 ? std::max(corner.x, m_xmax) : corner.x;
    const double y1 = m_nEdges > 0 ? std::max(corner.y, m_ymax) : corner.y;
    CVertex start(x1 + 1.0, p.y, p.z);
    // With the box 0 to 10 on both axes and p = (2, 5), the right side is 8 away and the left 2,
    // so the ray starts at (-1, 5). Strict comparisons keep the earlier side on a tie.
    double nearest = std::fabs(p.x - x1);
    if (std::fabs(p.x - x0) < nearest) {
        nearest = std::fabs(p.x - x0);
        start = CVertex(x0 - 1.0, p.y, p.z);
    }
    if (std::fabs(p.y - y1) < nearest) {
        nearest = std::fabs(p.y - y1);
        start = CVertex(p.x, y1 + 1.0, p.z);
    }
    if (std::fabs(p.y - y0) < nearest)
        start = CVertex(p.x, y0 - 1.0, p.z);

    int crossings = 0;
    // Every step moves the start past at least one hit; the bound only
    // guards against a degenerate configuration that would not advance.
    const int maxSteps = 2 * m_nEdges + 16;
    for (int step = 0; step < maxSteps; ++step) {
        const double h = FirstHit(start, p);
        if (h > 1.5)
            return (crossings % 2) == 1 ? 1 : -1;
        // The ray ends at p, so a hit at its very end means that p itself lies on an edge.
        if (h >= 1.0)
            return 0;
        ++crossings;
        // h is a fraction of what remains from the current start to p, not of the original ray.
        const double t = h + 1e-9;
        start = CVertex(start.x + t * (p.x - start.x), start.y + t * (p.y - start.y), p.z);
    }
    return (crossings % 2) == 1 ? 1 : -1;
}

void CKantenNode::CrossingsIn(double ax, double ay, double bx, double by, std::vector<double>& out) const
{
    if (BoxMisses(ax, ay, bx, by))
        return;
    if (m_pLow) {
        m_pLow->CrossingsIn(ax, ay, bx, by, out);
        m_pHigh->CrossingsIn(ax, ay, bx, by, out);
        return;
    }
    const double dx = bx - ax;
    const double dy = by - ay;
    for (const Edge& e : m_Edges) {
        const double ca = Cross(dx, dy, e.ax - ax, e.ay - ay);
        const double cb = Cross(dx, dy, e.bx - ax, e.by - ay);
        // Also drops edges lying on the line, where both values are zero, so cb - ca below cannot
        // be zero.
        if ((ca >= 0.0) == (cb >= 0.0))
            continue;
        // For the segment (0,0)-(4,0) and the edge (1,-1)-(1,1), ca = -4 and cb = 4, giving t = 2
        // / 8 = 0.25.
        const double t = Cross(e.ax - ax, e.ay - ay, e.bx - e.ax, e.by - e.ay) / (cb - ca);
        if (t >= 0.0 && t <= 1.0)
            out.push_back(t);
    }
}

void CKantenNode::CollectCrossings(const CVertex& a, const CVertex& b, std::vector<double>& out) const
{
    out.clear();
    if (a.x == b.x && a.y == b.y)
        return;
    CrossingsIn(a.x, a.y, b.x, b.y, out);
    // Leaves deliver their values in tree order, so pairing them needs the sort; equal values are
    // kept.
    std::sort(out.begin(), out.end());
}
