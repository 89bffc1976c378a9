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
#include "geometry/mesh/HugeBlocks.h"

#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

bool IndexIn(int i, INT_PTR size)
{
    return i >= 0 && i < size;
}

// ---------------------------------------------------------------- slices

// Passes over millions of points or triangles run in contiguous slices on
// several threads. Every slice writes only its own outputs (and per-slice
// partial results are combined in slice order), so the result is the same
// whatever the number of slices.
constexpr size_t kMaxSlices = 8;
constexpr size_t kLeastSliceItems = size_t(1) << 16;

size_t SliceCount(size_t n)
{
    // Read once: callers size per-slice results by this count.
    static const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
    return std::clamp<size_t>(n / kLeastSliceItems, 1, std::min(cores, kMaxSlices));
}

// The first item of slice s of n items in the given number of slices.
size_t SliceBegin(size_t n, size_t slices, size_t s)
{
    return n / slices * s + std::min(s, n % slices);
}

// Calls f(slice, begin, end) for the SliceCount(n) slices of [0, n), the
// first on the calling thread. f must not throw. When no thread can be
// started, the slices run one after the other.
template <class F>
void ForSlices(size_t n, F f)
{
    const size_t slices = SliceCount(n);
    std::vector<std::thread> threads;
    size_t started = 1;
    try {
        threads.reserve(slices - 1);
        for (; started < slices; ++started)
            threads.emplace_back(f, started, SliceBegin(n, slices, started), SliceBegin(n, slices, started + 1));
    } catch (const std::exception&) {
        // fewer threads: the rest runs here
    }
    f(size_t(0), size_t(0), SliceBegin(n, slices, 1));
    for (size_t s = started; s < slices; ++s)
        f(s, SliceBegin(n, slices, s), SliceBegin(n, slices, s + 1));
    for (std::thread& t : threads)
        t.join();
}

// ---------------------------------------------------------------- merging

// Points closer than a tolerance, found through a grid of cells much wider
// than the tolerance. The points are sorted by cell (lexicographic in x, y,
// z) and, within a cell, by index; cells are visited in that order. A point
// is compared with the kept points before it in its own cell and with the
// kept points of the neighbour cells that come earlier in the order and that
// its tolerance ball reaches; later neighbour cells look back at it in
// turn. The sorted list of (cell, index) is all the scratch there is: the
// points are read through it, a few steps ahead, and a point is kept when
// it represents itself. The cost grows as n log n.
class CoincidenceCells {
public:
    // The least cell width in tolerances: most balls stay inside their cell.
    static constexpr double kCellsPerTol = 16.0;
    // The most bits of one cell coordinate in the 63-bit cell key.
    static constexpr int kAxisBits = 21;
    // The aimed number of points per cell: cells hold a few points, so that
    // the sort has few distinct keys and a cell's points lie close together
    // in memory and in space.
    static constexpr double kPointsPerCell = 8.0;
    static constexpr int64_t kAxisCells = int64_t(1) << kAxisBits;
    // Reach a neighbour cell slightly early, so that rounding of the cell
    // coordinate never hides a point within the tolerance.
    static constexpr double kReachMargin = 1.001;
    // How many points ahead of the one being matched its point and
    // representative are asked for: in cell order they lie all over the
    // arrays.
    static constexpr size_t kFetchAhead = 16;

    CoincidenceCells(const double* xyz, int n, double tol) : m_xyz(xyz), m_tol(tol)
    {
        // The box of the finite points, a box per slice.
        std::vector<CBox3D> boxes(SliceCount(size_t(n)));
        std::vector<char> allFinite(boxes.size(), 1);
        ForSlices(size_t(n), [&](size_t slice, size_t from, size_t to) {
            // CBox3D::Extend, inline in this hot loop.
            CBox3D part;
            for (size_t k = from; k < to; ++k) {
                if (!Finite(int(k))) {
                    allFinite[slice] = 0;
                    continue;
                }
                const double* p = xyz + 3 * k;
                part.xmin = std::min(part.xmin, p[0]);
                part.xmax = std::max(part.xmax, p[0]);
                part.ymin = std::min(part.ymin, p[1]);
                part.ymax = std::max(part.ymax, p[1]);
                part.zmin = std::min(part.zmin, p[2]);
                part.zmax = std::max(part.zmax, p[2]);
            }
            boxes[slice] = part;
        });
        CBox3D box;
        for (const CBox3D& part : boxes)
            box.Union(part);
        if (box.xmin > box.xmax) // no finite point (a flat box is fine)
            return;
        m_min[0] = box.xmin;
        m_min[1] = box.ymin;
        m_min[2] = box.zmin;
        // Cells wide enough that every coordinate fits its bits.
        const double extent = std::max({box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin});
        // About kPointsPerCell points per cell on a surface-like point set
        // (C^2 cells per side of the box), never narrower than the
        // tolerance allows, and few enough that a coordinate fits its bits.
        const double perAxis = std::clamp(std::sqrt(double(n) / kPointsPerCell), 1.0, double(kAxisCells - 2));
        m_width = std::max(tol * kCellsPerTol, extent / perAxis);
        // As many bits per coordinate as the cells along the widest axis
        // need (with room for rounding and an empty neighbour beyond): the
        // key sorts in the same order, in fewer radix passes.
        m_bits = 1;
        while (m_bits < kAxisBits && double(int64_t(1) << m_bits) < perAxis + 3)
            ++m_bits;
        m_cells = int64_t(1) << m_bits;
        if (std::find(allFinite.begin(), allFinite.end(), 0) == allFinite.end()) {
            m_order.resize(size_t(n));
            ForSlices(size_t(n), [&](size_t, size_t from, size_t to) {
                for (size_t k = from; k < to; ++k)
                    m_order[k] = {Key(int(k)), int(k)};
            });
        } else {
            m_order.reserve(size_t(n));
            for (int k = 0; k < n; ++k) {
                if (Finite(k))
                    m_order.push_back({Key(k), k});
            }
        }
        RadixSort(m_order, 3 * m_bits);
    }

    // Decides for every point whether it is kept and, when not, which kept
    // point represents it. rep[k] must be k for every point on entry; it
    // stays k for kept points.
    void Match(ScratchVector<int>& rep)
    {
        // The 13 neighbour offsets that come before a cell in the order.
        std::vector<std::array<int, 3>> offsets;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz)
                    if (dx < 0 || (dx == 0 && (dy < 0 || (dy == 0 && dz < 0))))
                        offsets.push_back({dx, dy, dz});
        // Per offset: the position in the order where its cells are looked
        // for next, and the points of the current cell's neighbour there.
        std::vector<size_t> cursor(offsets.size(), 0);
        std::vector<size_t> neighbourFirst(offsets.size(), 0);
        std::vector<size_t> neighbourEnd(offsets.size(), 0);
        const size_t count = m_order.size();
        size_t first = 0;
        while (first < count) {
            const int64_t key = m_order[first].key;
            size_t end = first + 1;
            while (end < count && m_order[end].key == key)
                ++end;
            const int64_t cell[3] = {key >> (2 * m_bits), (key >> m_bits) & (m_cells - 1), key & (m_cells - 1)};
            // The earlier neighbour cells of this cell, looked up only when a
            // point of it reaches a cell wall (few do: cells are much wider
            // than the tolerance). The cursors only move forward, since the
            // neighbours of later cells come later in the order.
            bool looked = false;
            const auto lookUpNeighbours = [&] {
                looked = true;
                for (size_t o = 0; o < offsets.size(); ++o) {
                    neighbourFirst[o] = neighbourEnd[o] = 0;
                    int64_t c[3];
                    bool inside = true;
                    for (int a = 0; a < 3; ++a) {
                        c[a] = cell[a] + offsets[o][size_t(a)];
                        inside = inside && c[a] >= 0 && c[a] < m_cells;
                    }
                    if (!inside)
                        continue;
                    const int64_t target = (c[0] << (2 * m_bits)) | (c[1] << m_bits) | c[2];
                    cursor[o] = LowerBound(cursor[o], first, target);
                    size_t last = cursor[o];
                    while (last < first && m_order[last].key == target)
                        ++last;
                    neighbourFirst[o] = cursor[o];
                    neighbourEnd[o] = last;
                }
            };
            for (size_t e = first; e < end; ++e) {
                if (e + kFetchAhead < count) {
                    const size_t ahead = size_t(m_order[e + kFetchAhead].index);
                    __builtin_prefetch(m_xyz + 3 * ahead);
                    __builtin_prefetch(rep.data() + ahead);
                }
                const int k = m_order[e].index;
                const double* p = m_xyz + 3 * size_t(k);
                int best = -1;
                double bestD2 = m_tol * m_tol;
                Closest(p, first, e, rep, best, bestD2);
                int side[3];
                Sides(p, cell, side);
                if (side[0] != 0 || side[1] != 0 || side[2] != 0) {
                    if (!looked)
                        lookUpNeighbours();
                    for (size_t o = 0; o < offsets.size(); ++o) {
                        if (neighbourFirst[o] < neighbourEnd[o] && Reaches(offsets[o], side))
                            Closest(p, neighbourFirst[o], neighbourEnd[o], rep, best, bestD2);
                    }
                }
                if (best >= 0)
                    rep[size_t(k)] = best;
            }
            first = end;
        }
    }

private:
    struct KeyIndex {
        int64_t key;
        int index;
    };

    // Stable LSD radix sort by key, a digit at a time (digits that are equal
    // in every key are skipped): points of one cell stay in index order.
    // Each slice counts its digits, then puts its keys in their place:
    // after the keys of the earlier slices in the same bucket.
    static void RadixSort(ScratchVector<KeyIndex>& a, int keyBits)
    {
        constexpr int kDigitBits = 11;
        constexpr size_t kBuckets = size_t(1) << kDigitBits;
        using Counts = std::array<size_t, kBuckets>;
        const size_t n = a.size();
        std::vector<Counts> counts(SliceCount(n));
        ScratchVector<KeyIndex> tmp;
        for (int shift = 0; shift < keyBits; shift += kDigitBits) {
            const auto digit = [shift](const KeyIndex& e) { return (uint64_t(e.key) >> shift) & (kBuckets - 1); };
            ForSlices(n, [&](size_t slice, size_t from, size_t to) {
                Counts& count = counts[slice];
                count.fill(0);
                for (size_t k = from; k < to; ++k)
                    ++count[digit(a[k])];
            });
            // Where each slice's keys of each bucket start.
            size_t place = 0;
            bool oneBucket = false;
            for (size_t b = 0; b < kBuckets; ++b) {
                size_t inBucket = 0;
                for (Counts& count : counts) {
                    const size_t c = count[b];
                    count[b] = place;
                    place += c;
                    inBucket += c;
                }
                oneBucket = oneBucket || inBucket == n;
            }
            if (oneBucket)
                continue;
            if (tmp.size() != n)
                tmp.resize(n);
            ForSlices(n, [&](size_t slice, size_t from, size_t to) {
                Counts& next = counts[slice];
                for (size_t k = from; k < to; ++k)
                    tmp[next[digit(a[k])]++] = a[k];
            });
            a.swap(tmp);
        }
    }

    // The first position in [from, to) of the order whose key is not below
    // the given one (to when none): a galloping search, since the cursors
    // move forward by small steps.
    size_t LowerBound(size_t from, size_t to, int64_t key) const
    {
        size_t step = 1;
        size_t low = from;
        while (low < to && m_order[low].key < key) {
            from = low + 1;
            low = std::min(to, low + step);
            step *= 2;
        }
        // The answer lies in [from, low]: m_order[from - 1] is below the key
        // (or from is where the search began) and m_order[low] is not (or
        // low is to).
        const auto keyBelow = [](const KeyIndex& entry, int64_t k) { return entry.key < k; };
        return size_t(std::lower_bound(m_order.begin() + std::ptrdiff_t(from), m_order.begin() + std::ptrdiff_t(low),
                                       key, keyBelow) -
                      m_order.begin());
    }

    bool Finite(int k) const
    {
        const double* p = m_xyz + 3 * size_t(k);
        return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
    }

    int64_t Cell(int k, int a) const
    {
        const double c = std::floor((m_xyz[3 * size_t(k) + size_t(a)] - m_min[a]) / m_width);
        return std::clamp(int64_t(c), int64_t(0), m_cells - 1);
    }

    int64_t Key(int k) const { return (Cell(k, 0) << (2 * m_bits)) | (Cell(k, 1) << m_bits) | Cell(k, 2); }

    // Per axis: -1 when the point's ball reaches the lower cell wall, +1 the
    // upper one, 0 neither.
    void Sides(const double p[3], const int64_t cell[3], int side[3]) const
    {
        const double reach = m_tol * kReachMargin;
        for (int a = 0; a < 3; ++a) {
            const double low = m_min[a] + double(cell[a]) * m_width;
            const double x = p[a];
            side[a] = x - low < reach ? -1 : (low + m_width - x < reach ? 1 : 0);
        }
    }

    static bool Reaches(const std::array<int, 3>& offset, const int side[3])
    {
        for (int a = 0; a < 3; ++a) {
            if (offset[size_t(a)] != 0 && offset[size_t(a)] != side[a])
                return false;
        }
        return true;
    }

    // The nearest kept point of the order's positions [from, to) within the
    // tolerance; all of them were matched already.
    void Closest(const double p[3], size_t from, size_t to, const ScratchVector<int>& rep, int& best,
                 double& bestD2) const
    {
        for (size_t e = from; e < to; ++e) {
            const int q = m_order[e].index;
            if (rep[size_t(q)] != q)
                continue;
            const double* r = m_xyz + 3 * size_t(q);
            const double dx = r[0] - p[0], dy = r[1] - p[1], dz = r[2] - p[2];
            const double d2 = dx * dx + dy * dy + dz * dz;
            if (d2 < bestD2 || (best >= 0 && d2 == bestD2 && q < best)) {
                best = q;
                bestD2 = d2;
            }
        }
    }

    const double* m_xyz;
    double m_tol;
    double m_min[3] = {0, 0, 0};
    double m_width = 1.0;
    int m_bits = kAxisBits;         // bits of one cell coordinate in the key
    int64_t m_cells = kAxisCells;   // cells per axis that the key can hold
    ScratchVector<KeyIndex> m_order; // the finite points by cell, then index
};

// For n points (x, y, z doubles): which are kept (every point farther than
// tol from all kept points before it in the cell order) and the new index
// of every point: kept points in their order, a merged point the new index
// of its kept representative. Answers the kept count.
int MatchCoincident(const double* xyz, int n, double tol, ScratchVector<int>& newIndex, ScratchVector<char>& kept)
{
    ScratchVector<int> rep(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        rep[size_t(k)] = k; // points with a non-finite coordinate stay on their own
    {
        // The cells' scratch goes back before the answer arrays are made.
        CoincidenceCells cells(xyz, n, tol);
        cells.Match(rep);
    }
    kept.assign(size_t(n), 0);
    newIndex.assign(size_t(n), -1);
    int count = 0;
    for (int k = 0; k < n; ++k) {
        if (rep[size_t(k)] == k) {
            kept[size_t(k)] = 1;
            newIndex[size_t(k)] = count++;
        }
    }
    for (int k = 0; k < n; ++k)
        newIndex[size_t(k)] = newIndex[size_t(rep[size_t(k)])];
    return count;
}

// Keeps the kept elements in their order, in a block of exactly their
// count.
template <class ARRAY>
void CompactArray(ARRAY& a, const ScratchVector<char>& kept, int count)
{
    ARRAY fresh;
    SizeOnHugePages(fresh, count);
    const auto* from = a.GetData();
    auto* to = fresh.GetData();
    for (size_t k = 0; k < kept.size(); ++k) {
        if (kept[k])
            *to++ = from[k];
    }
    a.SwapElements(fresh);
}

// ---------------------------------------------------------------- incidence

using Corners = std::array<int, 3>;

// Flat copies of the triangles' vertex corners (and neighbours), so that the
// scans over shared vertices read small packed records instead of the
// triangle objects.
struct TriangleTable {
    ScratchVector<Corners> corners;
    ScratchVector<Corners> neighbours;
    ScratchVector<char> present; // 0 for a null slot

    TriangleTable(const CTripelArray& t, bool withNeighbours)
    {
        const size_t n = size_t(t.GetSize());
        corners.assign(n, Corners{-1, -1, -1});
        present.assign(n, 0);
        if (withNeighbours)
            neighbours.assign(n, Corners{-1, -1, -1});
        CObject* const* slots = t.GetData();
        ForSlices(n, [&](size_t, size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                const auto* p = static_cast<const CTripel*>(slots[i]);
                if (!p)
                    continue;
                present[i] = 1;
                std::copy(p->m_VertexCorners, p->m_VertexCorners + 3, corners[i].begin());
                if (withNeighbours)
                    std::copy(p->m_Neighbours, p->m_Neighbours + 3, neighbours[i].begin());
            }
        });
    }
};

bool HasCorner(const Corners& c, int v)
{
    return c[0] == v || c[1] == v || c[2] == v;
}

// The slot of the edge joining a and b (either direction), or -1.
int EdgeOf(const Corners& c, int a, int b)
{
    for (int e = 0; e < 3; ++e) {
        const int s = c[size_t((e + 1) % 3)];
        const int t = c[size_t((e + 2) % 3)];
        if ((s == a && t == b) || (s == b && t == a))
            return e;
    }
    return -1;
}

// Vertex-to-triangle incidence by counting sort: the bucket of vertex v
// lists the triangles using v in decreasing triangle index.
struct Incidence {
    ScratchVector<int> start; // bucket v is [start[v], start[v + 1])
    ScratchVector<int> triangles;

    Incidence(const TriangleTable& t, INT_PTR vertexCount)
    {
        const int n = int(t.corners.size());
        int top = int(vertexCount);
        for (const Corners& c : t.corners)
            top = std::max({top, c[0] + 1, c[1] + 1, c[2] + 1});
        start.assign(size_t(top) + 1, 0);
        for (const Corners& c : t.corners)
            for (int v : c)
                if (v >= 0)
                    ++start[size_t(v) + 1];
        for (size_t v = 1; v < start.size(); ++v)
            start[v] += start[v - 1];
        triangles.resize(size_t(start.back()));
        ScratchVector<int> fill(start.begin(), start.end() - 1);
        for (int i = n - 1; i >= 0; --i)
            for (int v : t.corners[size_t(i)])
                if (v >= 0)
                    triangles[size_t(fill[size_t(v)]++)] = i;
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

CTripel& CTrirep::NewFacet(int i, const CVertex corners[3])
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
    for (int k = 0; k < 3; ++k) {
        t->m_VertexCorners[k] = 3 * i + k;
        m_pVertices->SetAt(3 * INT_PTR(i) + k, corners[k]);
    }
    GrowTo(*m_pTriangles, INT_PTR(i) + 1);
    delete m_pTriangles->GetAt(i);
    m_pTriangles->SetAt(i, t.get());
    return *t.release();
}

void CTrirep::AddFacetWithCornerNormals(int i, const CVertex corners[3], const CVektor normals[3])
{
    CTripel& t = NewFacet(i, corners);
    GrowTo(*m_pNormals, 3 * INT_PTR(i) + 3);
    for (int k = 0; k < 3; ++k) {
        t.m_NormalCorners[k] = 3 * i + k;
        m_pNormals->SetAt(3 * INT_PTR(i) + k, normals[k]);
    }
}

void CTrirep::AddFacet(int i, const CVertex corners[3], const CVektor& normal)
{
    const CVektor n = FacetNormal(corners, normal);
    CTripel& t = NewFacet(i, corners);
    std::fill(t.m_NormalCorners, t.m_NormalCorners + 3, i);
    GrowTo(*m_pNormals, INT_PTR(i) + 1);
    m_pNormals->SetAt(i, n);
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

void CTrirep::RenumberCorners(int kind, const int* newIndex, int n)
{
    if (!m_pTriangles)
        return;
    CObject* const* slots = m_pTriangles->GetData();
    ForSlices(size_t(GetTriangleCount()), [&](size_t, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            auto* t = static_cast<CTripel*>(slots[i]);
            if (!t)
                continue;
            int* corners = kind == 0 ? t->m_VertexCorners : t->m_NormalCorners;
            for (int k = 0; k < 3; ++k) {
                if (IndexIn(corners[k], n))
                    corners[k] = newIndex[size_t(corners[k])];
            }
        }
    });
}

void CTrirep::MergeCoincidentVertices()
{
    if (!m_pVertices || m_pVertices->GetSize() == 0)
        return;
    const int n = int(m_pVertices->GetSize());
    ScratchVector<int> newIndex;
    ScratchVector<char> keptFlags;
    const int kept = MatchCoincident(&m_pVertices->GetData()->x, n, MESH_VERTEX_MERGE_TOL, newIndex, keptFlags);
    if (kept == n)
        return;
    CompactArray(*m_pVertices, keptFlags, kept);
    RenumberCorners(0, newIndex.data(), n);
}

void CTrirep::MergeCoincidentNormals()
{
    if (!m_pNormals || m_pNormals->GetSize() == 0)
        return;
    const int n = int(m_pNormals->GetSize());
    ScratchVector<int> newIndex;
    ScratchVector<char> keptFlags;
    const int kept = MatchCoincident(&m_pNormals->GetData()->x, n, MESH_NORMAL_MERGE_TOL, newIndex, keptFlags);
    if (kept != n) {
        CompactArray(*m_pNormals, keptFlags, kept);
        RenumberCorners(1, newIndex.data(), n);
    }
    m_pNormals->FreeExtra();
}

void CTrirep::RemoveUnusedVertices()
{
    if (!m_pVertices)
        return;
    const int n = int(m_pVertices->GetSize());
    ScratchVector<char> used(size_t(n), 0);
    for (INT_PTR i = 0; i < GetTriangleCount(); ++i) {
        if (const CTripel* t = m_pTriangles->GetAt(i))
            for (int c : t->m_VertexCorners)
                if (IndexIn(c, n))
                    used[size_t(c)] = 1;
    }
    ScratchVector<int> newIndex(size_t(n), -1);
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
    RenumberCorners(0, newIndex.data(), n);
}

// ---------------------------------------------------------------- removal

template <class PRED>
void CTrirep::PurgeIf(PRED remove)
{
    ClearFlags(MESH_MARKS_CLEAR);
    if (!m_pTriangles)
        return;
    const int n = int(m_pTriangles->GetSize());
    ScratchVector<int> newIndex(size_t(n), -1);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (t && !remove(*t, i)) {
            newIndex[size_t(i)] = kept;
            t->m_Index = kept;
            t->m_Mark = 0;
            m_pTriangles->SetAt(kept++, t);
        } else {
            delete t;
        }
    }
    if (kept == n)
        return;
    // The slots above kept now hold moved or deleted pointers.
    for (int i = kept; i < n; ++i)
        m_pTriangles->SetAt(i, nullptr);
    m_pTriangles->SetSize(kept);
    m_pTriangles->FreeExtra();
    for (int i = 0; i < kept; ++i) {
        for (int& nb : m_pTriangles->GetAt(i)->m_Neighbours) {
            if (nb >= 0)
                nb = nb < n ? newIndex[size_t(nb)] : -1;
        }
    }
    // Fewer triangles may mean a smaller box.
    ClearFlags(MESH_BOX_VALID);
}

void CTrirep::PurgeDeletedTriangles()
{
    PurgeIf([](const CTripel& t, int) { return t.m_Mark != 0; });
}

void CTrirep::RemoveDegenerateTriangles()
{
    PurgeIf([](const CTripel& t, int) {
        const int* c = t.m_VertexCorners;
        return c[0] == c[1] || c[1] == c[2] || c[0] == c[2];
    });
}

void CTrirep::RemoveDuplicateTriangles()
{
    if (!m_pTriangles)
        return;
    const TriangleTable table(*m_pTriangles, false);
    const Incidence inc(table, m_pVertices ? m_pVertices->GetSize() : 0);
    const int n = GetTriangleCount();
    ScratchVector<char> marked(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        if (!table.present[size_t(i)] || marked[size_t(i)])
            continue;
        const Corners& c = table.corners[size_t(i)];
        inc.ScanAbove(c[0], i, [&](int j) {
            const Corners& d = table.corners[size_t(j)];
            if (!marked[size_t(j)] && HasCorner(d, c[1]) && HasCorner(d, c[2]) && HasCorner(c, d[0]) &&
                HasCorner(c, d[1]) && HasCorner(c, d[2]))
                marked[size_t(j)] = 1;
            return false;
        });
    }
    PurgeIf([&marked](const CTripel&, int i) { return marked[size_t(i)] != 0; });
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
    TriangleTable table(*m_pTriangles, true);
    const Incidence inc(table, m_pVertices ? m_pVertices->GetSize() : 0);
    const int n = GetTriangleCount();
    for (int i = 0; i < n; ++i) {
        if (!table.present[size_t(i)])
            continue;
        const Corners& c = table.corners[size_t(i)];
        Corners& links = table.neighbours[size_t(i)];
        for (int e = 0; e < 3; ++e) {
            if (links[size_t(e)] >= 0)
                continue;
            const int a = c[size_t((e + 1) % 3)];
            const int b = c[size_t((e + 2) % 3)];
            inc.ScanAbove(b, i, [&](int j) {
                const Corners& d = table.corners[size_t(j)];
                if (!HasCorner(d, a))
                    return false;
                const int f = EdgeOf(d, a, b);
                if (f < 0 || table.neighbours[size_t(j)][size_t(f)] >= 0)
                    return false;
                links[size_t(e)] = j;
                table.neighbours[size_t(j)][size_t(f)] = i;
                return true;
            });
        }
    }
    // A link that the other triangle does not return is dropped.
    for (int i = 0; i < n; ++i) {
        if (!table.present[size_t(i)])
            continue;
        for (int& j : table.neighbours[size_t(i)]) {
            if (j < 0)
                continue;
            const bool returned = j < n && table.present[size_t(j)] && HasCorner(table.neighbours[size_t(j)], i);
            if (!returned)
                j = -1;
        }
        std::copy(table.neighbours[size_t(i)].begin(), table.neighbours[size_t(i)].end(),
                  m_pTriangles->GetAt(i)->m_Neighbours);
    }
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

namespace {

// Whether VectorAngle(a, b) exceeds the feature angle, deciding by the
// cosine where the angle is clearly away from it: the angle of VectorAngle
// is accurate to far better than kFeatureAngleMargin, so beyond that margin
// both tests agree, and near it (or for zero, tiny, huge or non-finite
// vectors) the angle itself decides.
constexpr double kFeatureAngleMargin = 1e-6;
constexpr double kFeatureLengthMin = 1e-100; // vector lengths the cosine test takes
constexpr double kFeatureLengthMax = 1e100;

bool IsPlainLength(double length)
{
    return length > kFeatureLengthMin && length < kFeatureLengthMax;
}

bool ExceedsFeatureAngle(const CVektor& a, const CVektor& b)
{
    static const double clearlyAbove = std::cos(MESH_FEATURE_ANGLE + kFeatureAngleMargin);
    static const double clearlyBelow = std::cos(MESH_FEATURE_ANGLE - kFeatureAngleMargin);
    const double la = VectorLength(a);
    const double lb = VectorLength(b);
    if (IsPlainLength(la) && IsPlainLength(lb)) {
        const double c = DotProduct(a, b) / (la * lb);
        if (c < clearlyAbove)
            return true;
        if (c > clearlyBelow)
            return false;
    }
    return VectorAngle(a, b) > MESH_FEATURE_ANGLE;
}

} // namespace

void CTrirep::MarkFeatureEdges()
{
    if (!m_pTriangles)
        return;
    // Flat copies of what the pairs of neighbours need, read once.
    const TriangleTable table(*m_pTriangles, true);
    const int n = GetTriangleCount();
    ScratchVector<std::array<BYTE, 3>> marks(static_cast<size_t>(n));
    ScratchVector<Corners> normalCorners(static_cast<size_t>(n));
    CObject* const* slots = m_pTriangles->GetData();
    ForSlices(size_t(n), [&](size_t, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (const auto* t = static_cast<const CTripel*>(slots[i])) {
                std::copy(t->m_EdgeMarks, t->m_EdgeMarks + 3, marks[i].begin());
                std::copy(t->m_NormalCorners, t->m_NormalCorners + 3, normalCorners[i].begin());
            }
        }
    });
    const INT_PTR nn = m_pNormals ? m_pNormals->GetSize() : 0;
    // The side vector of triangle i at its edge e: the sum of the corner
    // normals at the edge's ends, or the facet normal without normals.
    auto side = [&](int i, int e) {
        if (!m_pNormals)
            return m_pTriangles->GetAt(i)->GetNormal();
        CVektor s;
        for (int c : {(e + 1) % 3, (e + 2) % 3}) {
            const int k = normalCorners[size_t(i)][size_t(c)];
            if (IndexIn(k, nn))
                s += m_pNormals->GetData()[k];
        }
        return s;
    };
    for (int i = 0; i < n; ++i) {
        if (!table.present[size_t(i)])
            continue;
        const Corners& c = table.corners[size_t(i)];
        for (int e = 0; e < 3; ++e) {
            const int j = table.neighbours[size_t(i)][size_t(e)];
            if (!IndexIn(j, n) || !table.present[size_t(j)]) {
                marks[size_t(i)][size_t(e)] = EDGE_CONSTRAINT;
                continue;
            }
            const int a = c[size_t((e + 1) % 3)];
            const int b = c[size_t((e + 2) % 3)];
            const int f = EdgeOf(table.corners[size_t(j)], a, b);
            if (f < 0)
                continue;
            // An earlier neighbour linked back across this edge has tested
            // the same pair of sides already (the test is symmetric).
            if (j < i && table.neighbours[size_t(j)][size_t(f)] == i && EdgeOf(c, a, b) == e)
                continue;
            if (ExceedsFeatureAngle(side(i, e), side(j, f))) {
                marks[size_t(i)][size_t(e)] = EDGE_BORDER;
                marks[size_t(j)][size_t(f)] = EDGE_BORDER;
            }
        }
    }
    ForSlices(size_t(n), [&](size_t, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (auto* t = static_cast<CTripel*>(slots[i]))
                std::copy(marks[i].begin(), marks[i].end(), t->m_EdgeMarks);
        }
    });
}

namespace {

// The open edges of a mesh in a hash grid, each under the cells that its box,
// widened by the T-junction distance, covers: a vertex needs to be tested
// only against the edges of its own cell. Edges that would cover many cells
// are tested against every vertex.
class OpenEdgeGrid {
public:
    static constexpr int64_t kMaxCellsPerEdge = 64;
    // Cell coordinates beyond this are not formed; such edges count as wide.
    static constexpr double kMaxCell = 1e15;

    explicit OpenEdgeGrid(double cell) : m_cell(cell) {}

    void Add(int id, const CVertex& a, const CVertex& b)
    {
        int64_t lo[3], hi[3];
        const double from[3] = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
        const double to[3] = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
        int64_t cells = 1;
        for (int k = 0; k < 3; ++k) {
            if (!CellOf(from[k] - MESH_TJUNCTION_DIST, lo[k]) || !CellOf(to[k] + MESH_TJUNCTION_DIST, hi[k])) {
                m_wide.push_back(id);
                return;
            }
            cells *= hi[k] - lo[k] + 1;
        }
        if (cells > kMaxCellsPerEdge) {
            m_wide.push_back(id);
            return;
        }
        for (int64_t x = lo[0]; x <= hi[0]; ++x)
            for (int64_t y = lo[1]; y <= hi[1]; ++y)
                for (int64_t z = lo[2]; z <= hi[2]; ++z)
                    m_cells[{x, y, z}].push_back(id);
    }

    // The edges that may lie within reach of p, ascending, each once.
    void Candidates(const CVertex& p, std::vector<int>& out) const
    {
        out = m_wide;
        std::array<int64_t, 3> c;
        if (CellOf(p.x, c[0]) && CellOf(p.y, c[1]) && CellOf(p.z, c[2])) {
            const auto it = m_cells.find(c);
            if (it != m_cells.end())
                out.insert(out.end(), it->second.begin(), it->second.end());
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    struct CellHash {
        size_t operator()(const std::array<int64_t, 3>& c) const
        {
            return size_t(uint64_t(c[0]) * 0x9E3779B97F4A7C15ull ^ uint64_t(c[1]) * 0xC2B2AE3D27D4EB4Full ^
                          uint64_t(c[2]) * 0x165667B19E3779F9ull);
        }
    };

    bool CellOf(double x, int64_t& c) const
    {
        const double f = std::floor(x / m_cell);
        if (!(std::fabs(f) < kMaxCell))
            return false;
        c = int64_t(f);
        return true;
    }

    double m_cell;
    std::unordered_map<std::array<int64_t, 3>, std::vector<int>, CellHash> m_cells;
    std::vector<int> m_wide;
};

} // namespace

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
    if (open.empty())
        return;
    const CVertex* pts = m_pVertices->GetData();
    // Cells about as wide as the mean open edge.
    double total = 0.0;
    for (const auto& [ti, e] : open) {
        const CTripel* t = m_pTriangles->GetAt(ti);
        const int s = t->m_VertexCorners[(e + 1) % 3];
        const int q = t->m_VertexCorners[(e + 2) % 3];
        if (IndexIn(s, nv) && IndexIn(q, nv) && std::isfinite(PointDistance(pts[s], pts[q])))
            total += PointDistance(pts[s], pts[q]);
    }
    OpenEdgeGrid grid(std::max(total / double(open.size()), 4 * MESH_TJUNCTION_DIST));
    auto addEdge = [&](size_t k) {
        const CTripel* t = m_pTriangles->GetAt(open[k].first);
        const int s = t->m_VertexCorners[(open[k].second + 1) % 3];
        const int q = t->m_VertexCorners[(open[k].second + 2) % 3];
        if (IndexIn(s, nv) && IndexIn(q, nv))
            grid.Add(int(k), pts[s], pts[q]);
    };
    for (size_t k = 0; k < open.size(); ++k)
        addEdge(k);
    std::vector<int> candidates;
    for (int v = 0; v < nv; ++v) {
        if (!boundary[size_t(v)])
            continue;
        const CVertex& p = pts[v];
        // The candidates in the order of the open edges, which is the order
        // of the triangles and of their edges.
        grid.Candidates(p, candidates);
        for (const int k : candidates) {
            const auto [ti, e] = open[size_t(k)];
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
            // t's edge e got shorter and may reach other cells; the copy's
            // open edges are e, and e + 2 when t's edge there was open.
            addEdge(size_t(k));
            for (int f = 0; f < 3; ++f) {
                if (f == e || (f == e2 && across < 0)) {
                    open.emplace_back(ci, f);
                    addEdge(open.size() - 1);
                }
            }
            break;
        }
    }
    BuildNeighbours();
}

// ---------------------------------------------------------------- the cleaning sequences

void CTrirep::CleanReadStlFile()
{
    const ScratchBlocks::Session scratch; // the passes reuse each other's scratch blocks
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
    const ScratchBlocks::Session scratch; // the passes reuse each other's scratch blocks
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
    const ScratchBlocks::Session scratch; // the passes reuse each other's scratch blocks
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
