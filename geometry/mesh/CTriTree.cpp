// The triangle search tree: each node splits its triangles at the median of
// the corner coordinates along the axis that leaves the larger side
// smallest, and stops where a split would not make both sides smaller.
#include "geometry/mesh/CTrirep.h"

#include "geometry/core/CVertexArray.h"

#include <algorithm>
#include <array>

namespace {

enum TriangleSide { SIDE_BELOW, SIDE_ABOVE, SIDE_STRADDLING };

// The three corners of a triangle from its owner's vertices; false when
// they cannot be read.
bool TriangleCorners(const CTripel& t, std::array<CVertex, 3>& out)
{
    const CTrirep* owner = t.m_pOwner;
    if (!owner || !owner->GetVertices())
        return false;
    for (int c = 0; c < 3; ++c) {
        const int k = t.m_VertexCorners[c];
        if (k < 0 || k >= owner->GetVertices()->GetSize())
            return false;
        out[c] = owner->GetVertices()->GetAt(k);
    }
    return true;
}

double Coordinate(const CVertex& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Below: no corner above the split and one below it; above: no corner
// below it (a triangle on the split is above); else straddling. A triangle
// whose corners cannot be read goes to both sides.
TriangleSide Classify(const CTripel& t, int axis, double split)
{
    std::array<CVertex, 3> p;
    if (!TriangleCorners(t, p))
        return SIDE_STRADDLING;
    bool below = false;
    bool above = false;
    for (const CVertex& c : p) {
        const double x = Coordinate(c, axis);
        below |= x < split;
        above |= x > split;
    }
    if (!below)
        return SIDE_ABOVE;
    return above ? SIDE_STRADDLING : SIDE_BELOW;
}

} // namespace

CTriTree::CTriTree(CTripelArray* pTriangles) : m_pTriangles(pTriangles)
{
    std::vector<Entry> all;
    if (m_pTriangles) {
        all.reserve(size_t(m_pTriangles->GetSize()));
        for (INT_PTR i = 0; i < m_pTriangles->GetSize(); ++i)
            if (CTripel* t = m_pTriangles->GetAt(i))
                all.push_back({t, int(i)});
    }
    Build(std::move(all));
}

CTriTree::CTriTree(std::vector<Entry> triangles)
{
    Build(std::move(triangles));
}

CTriTree::~CTriTree()
{
    if (m_pLeaf) {
        m_pLeaf->RemoveAll(); // the triangles belong to the root's array
        delete m_pLeaf;
    }
    delete m_pTriangles;
}

void CTriTree::Build(std::vector<Entry> triangles)
{
    const size_t n = triangles.size();
    size_t best = n + 1;
    double medians[3] = {0.0, 0.0, 0.0};
    if (n > 0) {
        std::vector<double> values;
        values.reserve(3 * n);
        for (int axis = 0; axis < 3; ++axis) {
            values.clear();
            for (const Entry& e : triangles) {
                std::array<CVertex, 3> p;
                if (TriangleCorners(*e.triangle, p))
                    for (const CVertex& c : p)
                        values.push_back(Coordinate(c, axis));
            }
            if (values.empty())
                continue;
            const size_t mid = values.size() / 2;
            std::nth_element(values.begin(), values.begin() + mid, values.end());
            medians[axis] = values[mid];
            size_t lower = 0;
            size_t upper = 0;
            for (const Entry& e : triangles) {
                const TriangleSide s = Classify(*e.triangle, axis, medians[axis]);
                lower += s != SIDE_ABOVE;
                upper += s != SIDE_BELOW;
            }
            if (std::max(lower, upper) < best) {
                best = std::max(lower, upper);
                m_Axis = axis;
            }
        }
    }
    if (best >= n) {
        m_LeafIndices.resize(n);
        m_pLeaf = new CTripelArray;
        m_pLeaf->SetSize(INT_PTR(n));
        for (size_t i = 0; i < n; ++i) {
            m_pLeaf->SetAt(INT_PTR(i), triangles[i].triangle);
            m_LeafIndices[i] = triangles[i].index;
        }
        return;
    }
    m_Split = medians[m_Axis];
    std::vector<Entry> below;
    std::vector<Entry> above;
    for (const Entry& e : triangles) {
        const TriangleSide s = Classify(*e.triangle, m_Axis, m_Split);
        if (s != SIDE_ABOVE)
            below.push_back(e);
        if (s != SIDE_BELOW)
            above.push_back(e);
    }
    triangles.clear();
    triangles.shrink_to_fit();
    m_pBelow.reset(new CTriTree(std::move(below)));
    m_pAbove.reset(new CTriTree(std::move(above)));
}

int CTriTree::FindIntersecting(const CTripel& triangle) const
{
    if (IsLeaf()) {
        for (INT_PTR i = 0; m_pLeaf && i < m_pLeaf->GetSize(); ++i) {
            const CTripel* t = m_pLeaf->GetAt(i);
            if (t && t->Intersects(triangle))
                return m_LeafIndices[size_t(i)];
        }
        return -1;
    }
    const TriangleSide s = Classify(triangle, m_Axis, m_Split);
    if (s != SIDE_ABOVE) {
        const int hit = m_pBelow->FindIntersecting(triangle);
        if (hit >= 0 || s == SIDE_BELOW)
            return hit;
    }
    return m_pAbove->FindIntersecting(triangle);
}
