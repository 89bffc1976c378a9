// A k-d tree over a fixed set of points, for the nearest-point and
// near-pair searches of point matching.
//
// The tree splits the points at the median of the widest axis of each
// node's box until a node holds a few points; it keeps a copy of the points
// in tree order, so that points near in space are near in memory. A search
// never depends on how points share coordinates or distances from some
// reference: its cost grows with log n and the number of points near the
// query, however the points spread.
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertex.h"

#include <array>
#include <cmath>
#include <vector>

class CPointTree {
public:
    // The n points at p; the tree keeps its own copy.
    CPointTree(const CVertex* p, int n);

    int GetCount() const { return int(m_Index.size()); }
    // The point index held in each slot of the tree order: neighbours in
    // space are mostly neighbours in this order (a good order for many
    // queries, and for data that the caller keeps per slot).
    const std::vector<int>& GetOrder() const { return m_Index; }
    // The point in a slot of the tree order.
    const CVertex& GetPointAt(int slot) const { return m_Slots[size_t(slot)].p; }

    // Calls offer(slot, d2) for every point whose squared distance d2 from
    // q is at most bound2 (SquaredDistance, exactly), nearer leaves first;
    // GetOrder()[slot] is the point's index. Whole nodes whose box lies
    // farther than bound2 are skipped. offer may lower bound2 to what is
    // still wanted (it is read again after every call); a point at exactly
    // bound2 is still offered, so ties are seen.
    template <class Offer>
    void Search(const CVertex& q, double& bound2, Offer&& offer) const;

private:
    struct Node {
        CBox3D box;
        int begin = 0;
        int end = 0;
        int left = -1; // -1 for a leaf
        int right = -1;
    };
    // A bound on the depth of the tree: the median split halves every node,
    // so 2^kMaxDepth points would be needed to reach it.
    static constexpr int kMaxDepth = 40;

    // The squared distance of q from the box, never above the squared
    // distance (as SquaredDistance rounds it) of any point inside.
    static double BoxDistance2(const CBox3D& box, const CVertex& q);

    struct Slot {
        CVertex p;
        int index;
    };

    std::vector<Node> m_Nodes;
    std::vector<Slot> m_Slots; // the points with their indices, in tree order
    std::vector<int> m_Index;  // point index of each slot
};

inline double CPointTree::BoxDistance2(const CBox3D& box, const CVertex& q)
{
    // Each gap is at most the coordinate difference to any point inside,
    // and rounding is monotone, so the sum in SquaredDistance's order stays
    // at or below every point's squared distance.
    auto gap = [](double lo, double hi, double v) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0); };
    const double dx = gap(box.xmin, box.xmax, q.x);
    const double dy = gap(box.ymin, box.ymax, q.y);
    const double dz = gap(box.zmin, box.zmax, q.z);
    return dx * dx + dy * dy + dz * dz;
}

template <class Offer>
void CPointTree::Search(const CVertex& q, double& bound2, Offer&& offer) const
{
    if (m_Nodes.empty())
        return;
    // Nodes still to visit. Every visit of an inner node replaces it by its
    // two children, so the stack never holds more than depth + 2 entries.
    struct Pending {
        int node;
        double d2;
    };
    std::array<Pending, kMaxDepth + 2> stack;
    int top = 0;
    stack[size_t(top++)] = {0, BoxDistance2(m_Nodes[0].box, q)};
    while (top > 0) {
        const Pending next = stack[size_t(--top)];
        if (next.d2 > bound2)
            continue;
        const Node& node = m_Nodes[size_t(next.node)];
        if (node.left < 0) {
            for (int i = node.begin; i < node.end; ++i) {
                const double d2 = SquaredDistance(m_Slots[size_t(i)].p, q);
                if (d2 <= bound2)
                    offer(i, d2);
            }
            continue;
        }
        const double dl = BoxDistance2(m_Nodes[size_t(node.left)].box, q);
        const double dr = BoxDistance2(m_Nodes[size_t(node.right)].box, q);
        // The nearer child is visited first: it is pushed last.
        if (dl <= dr) {
            stack[size_t(top++)] = {node.right, dr};
            stack[size_t(top++)] = {node.left, dl};
        } else {
            stack[size_t(top++)] = {node.left, dl};
            stack[size_t(top++)] = {node.right, dr};
        }
    }
}
