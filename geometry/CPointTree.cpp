#include "geometry/CPointTree.h"

#include <algorithm>

namespace {

// Points per leaf: a few distance tests are cheaper than another level.
constexpr int kLeafSize = 8;

double Coordinate(const CVertex& p, int axis)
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
    m_Index.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        m_Index[size_t(i)] = i;
    m_Points.assign(p, p + n);
    m_Nodes.reserve(size_t(2 * (n / kLeafSize + 1)));
    Build(0, n);
    for (int i = 0; i < n; ++i)
        m_Points[size_t(i)] = p[m_Index[size_t(i)]];
}

int CPointTree::Build(int begin, int end)
{
    const int id = int(m_Nodes.size());
    m_Nodes.emplace_back();
    CBox3D box;
    for (int i = begin; i < end; ++i)
        box.Extend(m_Points[size_t(m_Index[size_t(i)])]);
    m_Nodes[size_t(id)].box = box;
    m_Nodes[size_t(id)].begin = begin;
    m_Nodes[size_t(id)].end = end;
    if (end - begin <= kLeafSize)
        return id;
    const CVektor size = box.GetSize();
    int axis = 0;
    if (size.y > size.x)
        axis = 1;
    if (size.z > (axis == 0 ? size.x : size.y))
        axis = 2;
    const int mid = begin + (end - begin) / 2;
    std::nth_element(m_Index.begin() + begin, m_Index.begin() + mid, m_Index.begin() + end, [&](int a, int b) {
        return CoordinateLess(Coordinate(m_Points[size_t(a)], axis), Coordinate(m_Points[size_t(b)], axis));
    });
    const int left = Build(begin, mid);
    const int right = Build(mid, end);
    m_Nodes[size_t(id)].left = left;
    m_Nodes[size_t(id)].right = right;
    return id;
}
