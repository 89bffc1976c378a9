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

#include "geometry/CBox3D.h"
#include "geometry/CVertex.h"

#include <cmath>
#include <vector>

class CPointTree {
public:
    // The n points at p; the tree keeps its own copy.
    CPointTree(const CVertex* p, int n);

    int GetCount() const { return int(m_Index.size()); }
    // The point indices in tree order: neighbours in space are mostly
    // neighbours in this order (a good order for many queries).
    const std::vector<int>& GetOrder() const { return m_Index; }

    // Calls offer(index, d2) for every point whose squared distance d2 from
    // q is at most bound2 (SquaredDistance, exactly), nearer leaves first;
    // whole nodes whose box lies farther than bound2 are skipped. offer may
    // lower bound2 to what is still wanted (it is read again after every
    // call); a point at exactly bound2 is still offered, so ties are seen.
    template <class Offer>
    void Search(const CVertex& q, double& bound2, Offer&& offer) const;

private:
    struct Node {
        CBox3D box;
        int begin = 0;
        int end = 0;
        int left = -1; // -1 for a leaf; the right child follows the left subtree
        int right = -1;
    };

    int Build(int begin, int end);
    // The squared distance of q from the box, never above the squared
    // distance (as SquaredDistance rounds it) of any point inside.
    static double BoxDistance2(const CBox3D& box, const CVertex& q);

    std::vector<Node> m_Nodes;
    std::vector<CVertex> m_Points; // in tree order
    std::vector<int> m_Index;      // point index of each tree slot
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
    // An explicit stack of nodes still to visit; the depth is about log2 of
    // the node count, so a small vector suffices.
    struct Pending {
        int node;
        double d2;
    };
    std::vector<Pending> stack;
    stack.reserve(64);
    stack.push_back({0, BoxDistance2(m_Nodes[0].box, q)});
    while (!stack.empty()) {
        const Pending top = stack.back();
        stack.pop_back();
        if (top.d2 > bound2)
            continue;
        const Node& node = m_Nodes[size_t(top.node)];
        if (node.left < 0) {
            for (int i = node.begin; i < node.end; ++i) {
                const double d2 = SquaredDistance(m_Points[size_t(i)], q);
                if (d2 <= bound2)
                    offer(m_Index[size_t(i)], d2);
            }
            continue;
        }
        const double dl = BoxDistance2(m_Nodes[size_t(node.left)].box, q);
        const double dr = BoxDistance2(m_Nodes[size_t(node.right)].box, q);
        // The nearer child is visited first: it is pushed last.
        if (dl <= dr) {
            stack.push_back({node.right, dr});
            stack.push_back({node.left, dl});
        } else {
            stack.push_back({node.left, dl});
            stack.push_back({node.right, dr});
        }
    }
}
