#include "geometry/algorithms/CPointTree.h"

#include <algorithm>

namespace {

// Points per leaf: a few distance tests are cheaper than another level.
constexpr int kLeafSize = 8;

double AxisCoordinate(const CVertex& p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

// A strict weak order on one coordinate that puts a NaN last, so that the
// median split stays well defined for any input.
bool CoordinateLess(double a, double b)
{
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

} // namespace

CPointTree::CPointTree(const CVertex* p, int n)
{
    if (p == nullptr || n <= 0)
        return;
    std::vector<Slot>& entries = m_Slots;
    entries.reserve(size_t(n));
    CBox3D all;
    for (int i = 0; i < n; ++i) {
        entries.push_back({p[i], i});
        all.Extend(p[i]);
    }
    m_Nodes.reserve(size_t(4 * (n / kLeafSize + 1)));
    // Each node is split on the widest axis of its cell (the part of the
    // root box that the splits above leave to it); the boxes used by the
    // searches are the tight boxes of the points, built bottom up.
    struct Range {
        int node;
        int begin;
        int end;
        CBox3D cell;
    };
    std::vector<Range> todo;
    m_Nodes.emplace_back();
    todo.push_back({0, 0, n, all});
    while (!todo.empty()) {
        const Range r = todo.back();
        todo.pop_back();
        m_Nodes[size_t(r.node)].begin = r.begin;
        m_Nodes[size_t(r.node)].end = r.end;
        if (r.end - r.begin <= kLeafSize) {
            CBox3D box;
            for (int i = r.begin; i < r.end; ++i)
                box.Extend(entries[size_t(i)].p);
            m_Nodes[size_t(r.node)].box = box;
            continue;
        }
        const CVektor size = r.cell.GetSize();
        int axis = 0;
        if (size.y > size.x)
            axis = 1;
        if (size.z > (axis == 0 ? size.x : size.y))
            axis = 2;
        const int mid = r.begin + (r.end - r.begin) / 2;
        std::nth_element(entries.begin() + r.begin, entries.begin() + mid, entries.begin() + r.end,
                         [axis](const Slot& a, const Slot& b) {
                             return CoordinateLess(AxisCoordinate(a.p, axis), AxisCoordinate(b.p, axis));
                         });
        const double split = AxisCoordinate(entries[size_t(mid)].p, axis);
        CBox3D lower = r.cell;
        CBox3D upper = r.cell;
        if (std::isfinite(split)) {
            (axis == 0 ? lower.xmax : (axis == 1 ? lower.ymax : lower.zmax)) = split;
            (axis == 0 ? upper.xmin : (axis == 1 ? upper.ymin : upper.zmin)) = split;
        }
        const int left = int(m_Nodes.size());
        m_Nodes.emplace_back();
        m_Nodes.emplace_back();
        m_Nodes[size_t(r.node)].left = left;
        m_Nodes[size_t(r.node)].right = left + 1;
        todo.push_back({left + 1, mid, r.end, upper});
        todo.push_back({left, r.begin, mid, lower});
    }
    // Children are created after their parent: in reverse order every
    // child's box is known before its parent's.
    for (size_t i = m_Nodes.size(); i-- > 0;) {
        Node& node = m_Nodes[i];
        if (node.left >= 0) {
            node.box = m_Nodes[size_t(node.left)].box;
            node.box.Union(m_Nodes[size_t(node.right)].box);
        }
    }
    m_Index.reserve(size_t(n));
    for (const Slot& slot : m_Slots)
        m_Index.push_back(slot.index);
}
