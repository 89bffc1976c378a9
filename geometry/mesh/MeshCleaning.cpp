// Mesh assembly and cleaning: facets added one by one or whole meshes
// appended, coincident vertices and normals merged, degenerate, duplicate
// and deleted triangles removed, neighbours linked, feature edges marked,
// T-junctions split, vertices and normals evaluated on the source surface,
// and the flood over regions.
//
// Everything that pairs up vertices or triangles works by hashing or by the
// vertex-to-triangle incidence (a counting sort over the vertex indices), so
// the cost grows with the number of corners, never with its square.
#include "geometry/mesh/CTrirep.h"

#include "geometry/CPlane.h"
#include "geometry/CVertexArray.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

bool IndexIn(int i, INT_PTR size)
{
    return i >= 0 && i < size;
}

// ---------------------------------------------------------------- merging

// Points closer than a tolerance found through a hash grid of cells much
// wider than the tolerance: a point is compared with the kept points of its
// own cell and of the neighbour cells that its tolerance ball reaches.
class CoincidenceGrid {
public:
    // The cell width in tolerances; wide cells mean that most balls stay
    // inside their own cell.
    static constexpr double kCellsPerTol = 16.0;
    // Reach a neighbour cell slightly early, so that rounding of the cell
    // coordinate never hides a point within the tolerance.
    static constexpr double kReachMargin = 1.001;
    // Cell coordinates are clamped here, far beyond any model size.
    static constexpr double kMaxCell = 4.0e18;

    CoincidenceGrid(const double* xyz, int n, double tol)
        : m_xyz(xyz), m_tol(tol), m_inv(1.0 / (tol * kCellsPerTol)), m_next(size_t(n), -1)
    {
        size_t slots = 16;
        while (slots < size_t(n) * 2)
            slots *= 2;
        m_heads.assign(slots, -1);
        m_mask = slots - 1;
    }

    // The kept point nearest to point k within the tolerance (ties: the
    // lower index), or -1.
    int FindNear(int k) const
    {
        const double* p = m_xyz + 3 * size_t(k);
        int64_t cell[3];
        int side[3];
        for (int a = 0; a < 3; ++a) {
            const double c = std::floor(Clamped(p[a] * m_inv));
            cell[a] = int64_t(c);
            const double frac = (p[a] * m_inv - c) / m_inv; // distance above the lower cell wall
            const double reach = m_tol * kReachMargin;
            side[a] = frac < reach ? -1 : (1.0 / m_inv - frac < reach ? 1 : 0);
        }
        int best = -1;
        double bestD2 = m_tol * m_tol;
        for (int combo = 0; combo < 8; ++combo) {
            int64_t c[3];
            bool skip = false;
            for (int a = 0; a < 3; ++a) {
                const bool shifted = (combo >> a) & 1;
                if (shifted && side[a] == 0) {
                    skip = true;
                    break;
                }
                c[a] = cell[a] + (shifted ? side[a] : 0);
            }
            if (skip)
                continue;
            for (int q = m_heads[Find(c)]; q >= 0; q = m_next[size_t(q)]) {
                const double* r = m_xyz + 3 * size_t(q);
                const double dx = r[0] - p[0], dy = r[1] - p[1], dz = r[2] - p[2];
                const double d2 = dx * dx + dy * dy + dz * dz;
                if (d2 < bestD2 || (best >= 0 && d2 == bestD2 && q < best)) {
                    best = q;
                    bestD2 = d2;
                }
            }
        }
        return best;
    }

    // Adds point k as a kept point.
    void Insert(int k)
    {
        const double* p = m_xyz + 3 * size_t(k);
        int64_t c[3];
        for (int a = 0; a < 3; ++a)
            c[a] = int64_t(std::floor(Clamped(p[a] * m_inv)));
        const size_t slot = Find(c);
        m_next[size_t(k)] = m_heads[slot];
        m_heads[slot] = k;
    }

private:
    static double Clamped(double v) { return std::clamp(v, -kMaxCell, kMaxCell); }

    bool SameCell(int q, const int64_t c[3]) const
    {
        const double* r = m_xyz + 3 * size_t(q);
        for (int a = 0; a < 3; ++a) {
            if (int64_t(std::floor(Clamped(r[a] * m_inv))) != c[a])
                return false;
        }
        return true;
    }

    // The slot of a cell: the one whose chain holds the cell's points, or
    // the empty slot where they would go (linear probing).
    size_t Find(const int64_t c[3]) const
    {
        uint64_t h = uint64_t(c[0]) * 0x9E3779B97F4A7C15ull ^ uint64_t(c[1]) * 0xC2B2AE3D27D4EB4Full ^
                     uint64_t(c[2]) * 0x165667B19E3779F9ull;
        h ^= h >> 29;
        for (size_t s = size_t(h) & m_mask;; s = (s + 1) & m_mask) {
            const int head = m_heads[s];
            if (head < 0 || SameCell(head, c))
                return s;
        }
    }

    const double* m_xyz;
    double m_tol;
    double m_inv;
    std::vector<int> m_next;
    std::vector<int> m_heads;
    size_t m_mask = 0;
};

// For n points (x, y, z doubles) the new index of every point after
// merging: points are kept in their order, a point closer than tol to an
// earlier kept point takes that point's new index. Answers the kept count.
int MatchCoincident(const double* xyz, int n, double tol, std::vector<int>& newIndex)
{
    newIndex.assign(size_t(n), -1);
    CoincidenceGrid grid(xyz, n, tol);
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        const double* p = xyz + 3 * size_t(k);
        const bool finite = std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
        const int near = finite ? grid.FindNear(k) : -1;
        if (near >= 0) {
            newIndex[size_t(k)] = newIndex[size_t(near)];
            continue;
        }
        newIndex[size_t(k)] = kept++;
        if (finite)
            grid.Insert(k);
    }
    return kept;
}

// Moves the kept elements to the front: element k goes to newIndex[k] when
// it is the first with that index.
template <class ARRAY>
void CompactArray(ARRAY& a, const std::vector<int>& newIndex, int kept)
{
    auto* d = a.GetData();
    int next = 0;
    for (size_t k = 0; k < newIndex.size(); ++k) {
        if (newIndex[k] == next) {
            d[next] = d[k];
            ++next;
        }
    }
    a.SetSize(kept);
    a.FreeExtra();
}

// ---------------------------------------------------------------- incidence

// Vertex-to-triangle incidence by counting sort: the bucket of vertex v
// lists the triangles using v in decreasing triangle index.
struct Incidence {
    std::vector<int> start; // bucket v is [start[v], start[v + 1])
    std::vector<int> triangles;

    Incidence(const CTripelArray& t, INT_PTR vertexCount)
    {
        const int n = int(t.GetSize());
        int top = int(vertexCount);
        for (int i = 0; i < n; ++i) {
            if (const CTripel* p = t.GetAt(i))
                for (int c : p->m_VertexCorners)
                    top = std::max(top, c + 1);
        }
        start.assign(size_t(top) + 1, 0);
        for (int i = 0; i < n; ++i) {
            if (const CTripel* p = t.GetAt(i))
                for (int c : p->m_VertexCorners)
                    if (c >= 0)
                        ++start[size_t(c) + 1];
        }
        for (size_t v = 1; v < start.size(); ++v)
            start[v] += start[v - 1];
        triangles.resize(size_t(start.back()));
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int i = n - 1; i >= 0; --i) {
            if (const CTripel* p = t.GetAt(i))
                for (int c : p->m_VertexCorners)
                    if (c >= 0)
                        triangles[size_t(fill[size_t(c)]++)] = i;
        }
    }

    // Calls f(j) for the triangles j > i of the bucket of v, highest first;
    // stops when f answers true.
    template <class F>
    void ScanAbove(int v, int i, F f) const
    {
        if (v < 0 || size_t(v) + 1 >= start.size())
            return;
        for (int k = start[size_t(v)]; k < start[size_t(v) + 1]; ++k) {
            const int j = triangles[size_t(k)];
            if (j <= i || f(j))
                return;
        }
    }
};

bool HasVertex(const CTripel& t, int v)
{
    return t.m_VertexCorners[0] == v || t.m_VertexCorners[1] == v || t.m_VertexCorners[2] == v;
}

} // namespace

// ---------------------------------------------------------------- assembly

namespace {

CVektor FacetNormal(const CVertex c[3], const CVektor& given)
{
    CVektor n = given;
    if (DotProduct(n, n) < MESH_FACET_NORMAL_MIN2)
        n = CrossProduct(c[1] - c[0], c[2] - c[0]);
    if (DotProduct(n, n) > MESH_FACET_NORMAL_ZERO2)
        return Normalize(n);
    return VEC_Z;
}

template <class ARRAY>
void GrowTo(ARRAY& a, INT_PTR size)
{
    if (a.GetSize() < size)
        a.SetSize(size);
}

} // namespace

void CTrirep::AddFacetWithCornerNormals(int i, const CVertex corners[3], const CVektor normals[3])
{
    if (i < 0)
        AfxThrowInvalidArgException();
    if (!m_pVertices)
        m_pVertices = new CVertexArray;
    if (!m_pNormals)
        m_pNormals = new CVektorArray;
    if (!m_pTriangles)
        m_pTriangles = new CTripelArray;
    auto t = std::make_unique<CTripel>();
    t->m_Index = i;
    t->m_Active = 1;
    t->m_pOwner = this;
    GrowTo(*m_pVertices, 3 * INT_PTR(i) + 3);
    GrowTo(*m_pNormals, 3 * INT_PTR(i) + 3);
    for (int k = 0; k < 3; ++k) {
        t->m_VertexCorners[k] = 3 * i + k;
        t->m_NormalCorners[k] = 3 * i + k;
        m_pVertices->SetAt(3 * INT_PTR(i) + k, corners[k]);
        m_pNormals->SetAt(3 * INT_PTR(i) + k, normals[k]);
    }
    GrowTo(*m_pTriangles, INT_PTR(i) + 1);
    delete m_pTriangles->GetAt(i);
    m_pTriangles->SetAt(i, t.release());
}

void CTrirep::AddFacet(int i, const CVertex corners[3], const CVektor& normal)
{
    if (i < 0)
        AfxThrowInvalidArgException();
    const CVektor n = FacetNormal(corners, normal);
    if (!m_pVertices)
        m_pVertices = new CVertexArray;
    if (!m_pNormals)
        m_pNormals = new CVektorArray;
    if (!m_pTriangles)
        m_pTriangles = new CTripelArray;
    auto t = std::make_unique<CTripel>();
    t->m_Index = i;
    t->m_Active = 1;
    t->m_pOwner = this;
    GrowTo(*m_pVertices, 3 * INT_PTR(i) + 3);
    for (int k = 0; k < 3; ++k) {
        t->m_VertexCorners[k] = 3 * i + k;
        t->m_NormalCorners[k] = i;
        m_pVertices->SetAt(3 * INT_PTR(i) + k, corners[k]);
    }
    GrowTo(*m_pNormals, INT_PTR(i) + 1);
    m_pNormals->SetAt(i, n);
    GrowTo(*m_pTriangles, INT_PTR(i) + 1);
    delete m_pTriangles->GetAt(i);
    m_pTriangles->SetAt(i, t.release());
}

void CTrirep::Append(const CTrirep* other)
{
    if (!other || !other->m_pTriangles)
        return;
    if (other == this) {
        const CTrirep copy(*this);
        Append(&copy);
        return;
    }
    delete m_pParamPoints;
    m_pParamPoints = nullptr;
    int a = 0;
    int b = 0;
    if (other->m_pVertices) {
        if (!m_pVertices)
            m_pVertices = new CVertexArray;
        a = int(m_pVertices->GetSize());
        m_pVertices->Append(*other->m_pVertices);
    }
    if (other->m_pNormals) {
        if (!m_pNormals)
            m_pNormals = new CVektorArray;
        b = int(m_pNormals->GetSize());
        m_pNormals->Append(*other->m_pNormals);
    }
    if (!m_pTriangles)
        m_pTriangles = new CTripelArray;
    const int old = int(m_pTriangles->GetSize());
    const INT_PTR count = other->m_pTriangles->GetSize();
    m_pTriangles->SetSize(old + count);
    for (INT_PTR k = 0; k < count; ++k) {
        const CTripel* src = other->m_pTriangles->GetAt(k);
        if (!src)
            continue;
        auto t = std::make_unique<CTripel>(*src);
        t->m_Index = old + int(k);
        for (int c = 0; c < 3; ++c) {
            t->m_VertexCorners[c] += a;
            t->m_NormalCorners[c] += b;
            if (t->m_Neighbours[c] >= 0)
                t->m_Neighbours[c] += old;
        }
        m_pTriangles->SetAt(old + k, t.release());
    }
    SetTriangleOwner();
    m_Params.flags = MESH_BUILT;
}

// ---------------------------------------------------------------- merging

void CTrirep::RenumberCorners(int kind, const std::vector<int>& newIndex)
{
    const int n = int(newIndex.size());
    for (INT_PTR i = 0; i < GetTriangleCount(); ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        int* corners = kind == 0 ? t->m_VertexCorners : t->m_NormalCorners;
        for (int k = 0; k < 3; ++k) {
            if (IndexIn(corners[k], n))
                corners[k] = newIndex[size_t(corners[k])];
        }
    }
}

void CTrirep::MergeCoincidentVertices()
{
    if (!m_pVertices)
        return;
    const int n = int(m_pVertices->GetSize());
    std::vector<int> newIndex;
    const int kept = MatchCoincident(&m_pVertices->GetData()->x, n, MESH_VERTEX_MERGE_TOL, newIndex);
    if (kept == n)
        return;
    CompactArray(*m_pVertices, newIndex, kept);
    RenumberCorners(0, newIndex);
}

void CTrirep::MergeCoincidentNormals()
{
    if (!m_pNormals)
        return;
    const int n = int(m_pNormals->GetSize());
    std::vector<int> newIndex;
    const int kept = MatchCoincident(&m_pNormals->GetData()->x, n, MESH_NORMAL_MERGE_TOL, newIndex);
    if (kept != n) {
        CompactArray(*m_pNormals, newIndex, kept);
        RenumberCorners(1, newIndex);
    }
    m_pNormals->FreeExtra();
}

void CTrirep::RemoveUnusedVertices()
{
    if (!m_pVertices)
        return;
    const int n = int(m_pVertices->GetSize());
    std::vector<char> used(size_t(n), 0);
    for (INT_PTR i = 0; i < GetTriangleCount(); ++i) {
        if (const CTripel* t = m_pTriangles->GetAt(i))
            for (int c : t->m_VertexCorners)
                if (IndexIn(c, n))
                    used[size_t(c)] = 1;
    }
    std::vector<int> newIndex(size_t(n), -1);
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        if (used[size_t(k)])
            newIndex[size_t(k)] = kept++;
    }
    if (kept == n)
        return;
    CVertex* d = m_pVertices->GetData();
    for (int k = 0; k < n; ++k) {
        if (newIndex[size_t(k)] >= 0)
            d[newIndex[size_t(k)]] = d[k];
    }
    m_pVertices->SetSize(kept);
    m_pVertices->FreeExtra();
    RenumberCorners(0, newIndex);
}

// ---------------------------------------------------------------- removal

void CTrirep::PurgeDeletedTriangles()
{
    ClearFlags(MESH_MARKS_CLEAR);
    if (!m_pTriangles)
        return;
    const int n = int(m_pTriangles->GetSize());
    std::vector<int> newIndex(size_t(n), -1);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (t && !t->m_Mark) {
            newIndex[size_t(i)] = kept;
            m_pTriangles->SetAt(kept++, t);
        } else {
            delete t;
        }
    }
    // The slots above kept now hold moved or deleted pointers.
    for (int i = kept; i < n; ++i)
        m_pTriangles->SetAt(i, nullptr);
    m_pTriangles->SetSize(kept);
    m_pTriangles->FreeExtra();
    for (int i = 0; i < kept; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        t->m_Index = i;
        for (int& nb : t->m_Neighbours) {
            if (nb >= 0)
                nb = nb < n ? newIndex[size_t(nb)] : -1;
        }
    }
    // Fewer triangles may mean a smaller box.
    if (kept != n)
        ClearFlags(MESH_BOX_VALID);
}

void CTrirep::RemoveDegenerateTriangles()
{
    ClearMarks();
    for (INT_PTR i = 0; i < GetTriangleCount(); ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        const int* c = t->m_VertexCorners;
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            t->m_Mark = 1;
    }
    PurgeDeletedTriangles();
}

void CTrirep::RemoveDuplicateTriangles()
{
    if (!m_pTriangles)
        return;
    const Incidence inc(*m_pTriangles, m_pVertices ? m_pVertices->GetSize() : 0);
    ClearMarks();
    const int n = GetTriangleCount();
    for (int i = 0; i < n; ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        if (!t || t->m_Mark)
            continue;
        const int* c = t->m_VertexCorners;
        inc.ScanAbove(c[0], i, [&](int j) {
            CTripel* u = m_pTriangles->GetAt(j);
            if (u && !u->m_Mark && HasVertex(*u, c[1]) && HasVertex(*u, c[2]) && HasVertex(*t, u->m_VertexCorners[0]) &&
                HasVertex(*t, u->m_VertexCorners[1]) && HasVertex(*t, u->m_VertexCorners[2]))
                u->m_Mark = 1;
            return false;
        });
    }
    PurgeDeletedTriangles();
}

void CTrirep::Tidy()
{
    ResetMarks();
    PurgeDeletedTriangles();
}

int CTrirep::DeleteTrianglesInBox(const CBox3D& box)
{
    ResetMarks();
    const int n = GetFacetCount();
    const INT_PTR nv = m_pVertices ? m_pVertices->GetSize() : 0;
    int marked = 0;
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        bool inside = true;
        for (int c : t->m_VertexCorners)
            inside = inside && IndexIn(c, nv) && box.Contains(m_pVertices->GetAt(c));
        if (inside) {
            t->m_Mark = 1;
            ++marked;
        }
    }
    ClearFlags(MESH_MARKS_CLEAR);
    return marked;
}

void CTrirep::RemoveBoundaryFaces()
{
    const CBox3D box = GetBoundingBox();
    const CPlane planes[] = {CPlane(ORIGIN, VEC_Z), CPlane(ORIGIN, VEC_Y), CPlane(CVertex(box.xmin, 0, 0), VEC_X),
                             CPlane(CVertex(box.xmax, 0, 0), VEC_X)};
    for (const CPlane& plane : planes) {
        DeleteTrianglesInBox(CBox3D(plane, MESH_BOUNDARY_SLAB));
        PurgeDeletedTriangles();
    }
    RemoveUnusedVertices();
}

// ---------------------------------------------------------------- neighbours

void CTrirep::BuildNeighbours()
{
    if (!m_pTriangles)
        return;
    const Incidence inc(*m_pTriangles, m_pVertices ? m_pVertices->GetSize() : 0);
    const int n = GetTriangleCount();
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        for (int e = 0; e < 3; ++e) {
            if (t->m_Neighbours[e] >= 0)
                continue;
            const int a = t->m_VertexCorners[(e + 1) % 3];
            const int b = t->m_VertexCorners[(e + 2) % 3];
            inc.ScanAbove(b, i, [&](int j) {
                CTripel* u = m_pTriangles->GetAt(j);
                if (!u || !HasVertex(*u, a))
                    return false;
                const int f = u->FindEdge(a, b);
                if (f < 0 || u->m_Neighbours[f] >= 0)
                    return false;
                t->m_Neighbours[e] = j;
                u->m_Neighbours[f] = i;
                return true;
            });
        }
    }
    DropOneSidedNeighbours();
}

void CTrirep::DropOneSidedNeighbours()
{
    const int n = GetTriangleCount();
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        for (int& j : t->m_Neighbours) {
            if (j < 0)
                continue;
            const CTripel* u = j < n ? m_pTriangles->GetAt(j) : nullptr;
            if (!u || std::find(u->m_Neighbours, u->m_Neighbours + 3, i) == u->m_Neighbours + 3)
                j = -1;
        }
    }
}

void CTrirep::MarkFeatureEdges()
{
    const int n = GetTriangleCount();
    const INT_PTR nn = m_pNormals ? m_pNormals->GetSize() : 0;
    // The side vector of triangle t at its edge e: the sum of the corner
    // normals at the edge's ends, or the facet normal without normals.
    auto side = [&](const CTripel& t, int e) {
        if (!m_pNormals)
            return t.GetNormal();
        CVektor s;
        for (int c : {(e + 1) % 3, (e + 2) % 3}) {
            if (IndexIn(t.m_NormalCorners[c], nn))
                s += m_pNormals->GetAt(t.m_NormalCorners[c]);
        }
        return s;
    };
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        for (int e = 0; e < 3; ++e) {
            const int j = t->m_Neighbours[e];
            CTripel* u = IndexIn(j, n) ? m_pTriangles->GetAt(j) : nullptr;
            if (!u) {
                t->m_EdgeMarks[e] = EDGE_CONSTRAINT;
                continue;
            }
            const int f = u->FindEdge(t->m_VertexCorners[(e + 1) % 3], t->m_VertexCorners[(e + 2) % 3]);
            if (f < 0)
                continue;
            if (VectorAngle(side(*t, e), side(*u, f)) > MESH_FEATURE_ANGLE) {
                t->m_EdgeMarks[e] = EDGE_BORDER;
                u->m_EdgeMarks[f] = EDGE_BORDER;
            }
        }
    }
}

void CTrirep::FixBoundaryVertices()
{
    if (!m_pTriangles || !m_pVertices)
        return;
    const int nv = int(m_pVertices->GetSize());
    // The open edges (triangle, edge) in triangle order; a split keeps the
    // list in that order because the new half goes to the end.
    std::vector<std::pair<int, int>> open;
    std::vector<char> boundary(size_t(nv), 0);
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        for (int e = 0; e < 3; ++e) {
            if (t->m_Neighbours[e] >= 0)
                continue;
            open.emplace_back(i, e);
            for (int c : {(e + 1) % 3, (e + 2) % 3})
                if (IndexIn(t->m_VertexCorners[c], nv))
                    boundary[size_t(t->m_VertexCorners[c])] = 1;
        }
    }
    const CVertex* pts = m_pVertices->GetData();
    for (int v = 0; v < nv; ++v) {
        if (!boundary[size_t(v)])
            continue;
        const CVertex& p = pts[v];
        for (size_t k = 0; k < open.size(); ++k) {
            const auto [ti, e] = open[k];
            CTripel* t = m_pTriangles->GetAt(ti);
            if (t->m_Neighbours[e] >= 0 || HasVertex(*t, v))
                continue;
            const int s = t->m_VertexCorners[(e + 1) % 3];
            const int q = t->m_VertexCorners[(e + 2) % 3];
            if (!IndexIn(s, nv) || !IndexIn(q, nv))
                continue;
            const CVektor dir = pts[q] - pts[s];
            const double len2 = DotProduct(dir, dir);
            if (len2 <= 0.0)
                continue;
            const CVektor rel = p - pts[s];
            const double param = DotProduct(rel, dir) / len2;
            if (!(param > 0.0 && param < 1.0))
                continue;
            if (VectorLength(CrossProduct(rel, dir)) / std::sqrt(len2) > MESH_TJUNCTION_DIST)
                continue;
            // Split t at v: t keeps corner e+2's side, the copy corner e+1's.
            const int e1 = (e + 1) % 3;
            const int e2 = (e + 2) % 3;
            const int ci = GetTriangleCount();
            auto copy = std::make_unique<CTripel>(*t);
            copy->m_Index = ci;
            t->m_VertexCorners[e1] = v;
            copy->m_VertexCorners[e2] = v;
            const int across = t->m_Neighbours[e2];
            t->m_Neighbours[e2] = ci;
            t->m_EdgeMarks[e2] = 0;
            copy->m_Neighbours[e1] = ti;
            copy->m_EdgeMarks[e1] = 0;
            if (IndexIn(across, ci)) {
                if (CTripel* u = m_pTriangles->GetAt(across))
                    std::replace(u->m_Neighbours, u->m_Neighbours + 3, ti, ci);
            }
            m_pTriangles->Add(copy.release());
            // The copy's open edges: e, and e + 2 when t's edge there was open.
            for (int f = 0; f < 3; ++f) {
                if (f == e || (f == e2 && across < 0))
                    open.emplace_back(ci, f);
            }
            break;
        }
    }
    BuildNeighbours();
}

// ---------------------------------------------------------------- the cleaning sequences

void CTrirep::CleanReadStlFile()
{
    SetTriangleOwner();
    MergeCoincidentVertices();
    MergeCoincidentNormals();
    RemoveDegenerateTriangles();
    RemoveDuplicateTriangles();
    Compact();
    BuildNeighbours();
    MarkFeatureEdges();
    ClearFlags(MESH_BOX_VALID);
}

void CTrirep::CleanReadStlIntoMesh()
{
    SetTriangleOwner();
    MergeCoincidentVertices();
    RemoveDegenerateTriangles();
    RemoveDuplicateTriangles();
    MergeCoincidentNormals();
    Compact();
    BuildNeighbours();
    MarkFeatureEdges();
    ClearFlags(MESH_BOX_VALID);
}

void CTrirep::CleanForStlExport()
{
    Tidy();
    RemoveUnusedVertices();
    MergeCoincidentVertices();
    RemoveDegenerateTriangles();
    RemoveDuplicateTriangles();
    BuildNeighbours();
    FixBoundaryVertices();
}

// ---------------------------------------------------------------- surface meshes

void CTrirep::EvaluateVertices()
{
    if (HasFlags(MESH_VERTICES_EVALUATED))
        return;
    if (!m_pSourceSurface || !m_pParamPoints) {
        SetFlags(MESH_VERTICES_EVALUATED);
        return;
    }
    const INT_PTR n = m_pParamPoints->GetSize();
    auto vertices = std::make_unique<CVertexArray>();
    vertices->SetSize(n);
    const CVertex* uv = m_pParamPoints->GetData();
    for (INT_PTR k = 0; k < n; ++k)
        vertices->SetAt(k, m_pSourceSurface->PointAt(uv[k].x, uv[k].y));
    delete m_pVertices;
    m_pVertices = vertices.release();
    for (INT_PTR i = 0; i < GetTriangleCount(); ++i) {
        if (CTripel* t = m_pTriangles->GetAt(i))
            std::copy(t->m_ParamCorners, t->m_ParamCorners + 3, t->m_VertexCorners);
    }
    MergeCoincidentVertices();
    ClearFlags(MESH_BOX_VALID | MESH_OFFSET);
    SetFlags(MESH_VERTICES_EVALUATED);
}

void CTrirep::EvaluateNormals()
{
    if (HasFlags(MESH_NORMALS_EVALUATED))
        return;
    if (!m_pParamPoints || !m_pSourceSurface) {
        SetFlags(MESH_NORMALS_EVALUATED);
        return;
    }
    const INT_PTR np = m_pParamPoints->GetSize();
    const int n = GetTriangleCount();
    auto normals = std::make_unique<CVektorArray>();
    normals->SetSize(3 * INT_PTR(n));
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        for (int c = 0; c < 3; ++c) {
            const int p = t->m_ParamCorners[c];
            if (IndexIn(p, np)) {
                const CVertex& uv = m_pParamPoints->GetAt(p);
                normals->SetAt(3 * INT_PTR(i) + c, m_pSourceSurface->Normal(uv.x, uv.y));
            }
            t->m_NormalCorners[c] = 3 * i + c;
        }
    }
    delete m_pNormals;
    m_pNormals = normals.release();
    MergeCoincidentNormals();
    SetFlags(MESH_NORMALS_EVALUATED);
}

void CTrirep::OffsetAlongNormals(double d)
{
    if (HasFlags(MESH_OFFSET))
        return;
    EvaluateVertices();
    EvaluateNormals();
    const int n = GetTriangleCount();
    const INT_PTR nv = m_pVertices ? m_pVertices->GetSize() : 0;
    const INT_PTR nn = m_pNormals ? m_pNormals->GetSize() : 0;
    auto moved = std::make_unique<CVertexArray>();
    moved->SetSize(3 * INT_PTR(n));
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        for (int c = 0; c < 3; ++c) {
            const int v = t->m_VertexCorners[c];
            const int k = t->m_NormalCorners[c];
            CVertex p = IndexIn(v, nv) ? m_pVertices->GetAt(v) : ORIGIN;
            if (IndexIn(k, nn))
                p += d * m_pNormals->GetAt(k);
            moved->SetAt(3 * INT_PTR(i) + c, p);
            t->m_VertexCorners[c] = 3 * i + c;
        }
    }
    delete m_pVertices;
    m_pVertices = moved.release();
    MergeCoincidentVertices();
    ClearFlags(MESH_BOX_VALID);
    SetFlags(MESH_OFFSET | MESH_VERTICES_EVALUATED);
}

// ---------------------------------------------------------------- regions

CDWordArray* CTrirep::CollectRegion(int t)
{
    auto region = std::make_unique<CDWordArray>();
    ResetMarks();
    ClearFlags(MESH_MARKS_CLEAR);
    const int n = GetTriangleCount();
    if (!IndexIn(t, n) || !m_pTriangles->GetAt(t) || m_pTriangles->GetAt(t)->m_Mark)
        return region.release();
    std::vector<int> stack{t};
    m_pTriangles->GetAt(t)->m_Mark = 1;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        region->Add(DWORD(i));
        const CTripel* tri = m_pTriangles->GetAt(i);
        for (int e = 0; e < 3; ++e) {
            const int j = tri->m_Neighbours[e];
            if (tri->m_EdgeMarks[e] & EDGE_CONSTRAINT || !IndexIn(j, n))
                continue;
            CTripel* u = m_pTriangles->GetAt(j);
            if (u && !u->m_Mark) {
                u->m_Mark = 1;
                stack.push_back(j);
            }
        }
    }
    return region.release();
}

void CTrirep::ExpandMarks(int n)
{
    ClearFaceNumbers();
    const int count = GetTriangleCount();
    for (int i = 0; i < count; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (t && t->m_Mark)
            t->m_Face = 1;
    }
    for (int round = 0; round < n; ++round) {
        for (int i = 0; i < count; ++i) {
            const CTripel* t = m_pTriangles->GetAt(i);
            if (!t || t->m_Face == 0)
                continue;
            for (int j : t->m_Neighbours) {
                if (IndexIn(j, count))
                    if (CTripel* u = m_pTriangles->GetAt(j))
                        u->m_Mark = 1;
            }
        }
    }
    ClearFlags(MESH_MARKS_CLEAR);
}

CVertexArray* CTrirep::RegionParameterPoints(int t)
{
    auto points = std::make_unique<CVertexArray>();
    const std::unique_ptr<CDWordArray> region(CollectRegion(t));
    const INT_PTR np = m_pParamPoints ? m_pParamPoints->GetSize() : 0;
    std::vector<char> used(size_t(np), 0);
    for (INT_PTR k = 0; k < region->GetSize(); ++k) {
        CTripel* tri = m_pTriangles->GetAt(INT_PTR(region->GetAt(k)));
        tri->m_Mark = 0;
        for (int p : tri->m_ParamCorners)
            if (IndexIn(p, np))
                used[size_t(p)] = 1;
    }
    for (INT_PTR p = 0; p < np; ++p) {
        if (used[size_t(p)])
            points->Add(m_pParamPoints->GetAt(p));
    }
    return points.release();
}
