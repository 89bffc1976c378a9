// Mesh cleaning: coincident vertices and normals merged, unused vertices,
// degenerate, duplicate and deleted triangles removed, and the cleaning
// sequences of read and exported STL meshes.
//
// Everything that pairs up vertices or triangles works by hashing or by the
// vertex-to-triangle incidence (a counting sort over the vertex indices), so
// the cost grows with the number of corners, never with its square.
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/CellGrid.h"
#include "geometry/mesh/CoincidentPoints.h"
#include "geometry/mesh/MeshTables.h"

#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"

#include <algorithm>
#include <numeric>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace mesh_detail;

namespace {

// ---------------------------------------------------------------- merging

// Whether q at squared distance d2 is nearer than the best so far (the
// lower index on a tie): the rule of every candidate search of the merge.
inline void CloserPoint(int q, double d2, int& best, double& bestD2)
{
    if (d2 < bestD2 || (best >= 0 && d2 == bestD2 && q < best)) {
        best = q;
        bestD2 = d2;
    }
}

// Points in a hash of cells a few tolerances wide: a point's neighbours
// within the tolerance lie in at most two cells per axis, and the kept
// points of one cell (farther than the tolerance from each other) are few
// whatever the distribution of the points.
//
// The cells are counted from the origin, not from a corner of the points'
// box: a coordinate divided by the width keeps the precision of the
// coordinate itself. Counted from a corner that a few far points pull out
// to 1e30, every point near the origin lost its digits in the subtraction,
// fell into one clamped cell, and each point was compared with all kept
// points before it.
class FineGrid {
public:
    // The cell width in tolerances.
    static constexpr double kCellsPerTol = 16.0;

    // The grid grows with the points added: most merges add none.
    void Init(double tol) { m_grid.Reset(tol * kCellsPerTol); }

    template <class T>
    void Add(int k, const T p[3])
    {
        m_grid.Add(k, CVertex(double(p[0]), double(p[1]), double(p[2])));
    }

    // The nearest point within the tolerance among those added, by the rule
    // of CloserPoint; reach is the tolerance with a margin for rounding.
    template <class T>
    void Closest(const double p[3], double reach, const T* xyz, int& best, double& bestD2) const
    {
        ForEachWithin(p, reach, xyz, [&](int q, double d2) { CloserPoint(q, d2, best, bestD2); });
    }

    // How many of the points added lie nearer to p than the root of d2.
    template <class T>
    int CountNearer(const double p[3], double reach, const T* xyz, double d2) const
    {
        int count = 0;
        ForEachWithin(p, reach, xyz, [&](int, double e2) { count += e2 < d2; });
        return count;
    }

    // visit(q, squared distance) for each point added in the cells that p's
    // reach touches.
    template <class T, class Visit>
    void ForEachWithin(const double p[3], double reach, const T* xyz, Visit&& visit) const
    {
        m_grid.Visit(CVertex(p[0] - reach, p[1] - reach, p[2] - reach), CVertex(p[0] + reach, p[1] + reach, p[2] + reach),
                     [&](int q) {
                         const T* r = xyz + 3 * size_t(q);
                         const double dx = double(r[0]) - p[0], dy = double(r[1]) - p[1], dz = double(r[2]) - p[2];
                         visit(q, dx * dx + dy * dy + dz * dz);
                     });
    }

private:
    CCellGrid<int> m_grid;
};

// The cells of the coincidence merge are laid out over the bulk of the
// points: a few points far from the others (a coordinate gone wrong, facets
// far away) would otherwise stretch the cells so that the bulk shares a few
// of them. The bulk is taken from the quantiles of a sample of the points.
// How many points the sample holds at most.
constexpr size_t kFrameSample = 4096;
// The share of the sampled coordinates on each side that may lie beyond the
// bulk.
constexpr double kFrameTail = 0.01;
// The bulk reaches this many times the spread of the quantiles beyond them
// on every side: points near the bulk stay in its cells.
constexpr double kFrameMargin = 1.0;
// The bulk's box replaces the points' box only when that is wider by more
// than this factor: otherwise the cells follow the whole box.
constexpr double kFrameStretch = 8.0;
// Fewer points are always laid out over their whole box.
constexpr int kFrameLeastPoints = 1024;

bool SameBox(const CBox3D& a, const CBox3D& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax && a.zmin == b.zmin &&
           a.zmax == b.zmax;
}

double LargestExtent(const CBox3D& b)
{
    return std::max({b.xmax - b.xmin, b.ymax - b.ymin, b.zmax - b.zmin});
}

// The box of the finite ones of n points (x, y, z doubles).
CBox3D FiniteBox(const double* xyz, int n)
{
    CBox3D box;
    for (size_t k = 0; k < size_t(std::max(n, 0)); ++k) {
        const double* p = xyz + 3 * k;
        if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))
            box.Extend(CVertex(p[0], p[1], p[2]));
    }
    return box;
}

// The box that the cells of n points (x, y, z doubles or floats) are laid
// out over, box being the box of their finite points: that box, or the box
// of their bulk when a few points lie far from it.
template <class T>
CBox3D CellFrame(const T* xyz, int n, const CBox3D& box)
{
    if (n < kFrameLeastPoints || box.xmin > box.xmax)
        return box;
    const size_t stride = std::max<size_t>(1, size_t(n) / kFrameSample);
    const auto finite = [xyz](size_t k) {
        const T* p = xyz + 3 * k;
        return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
    };
    size_t m = 0;
    for (size_t k = 0; k < size_t(n); k += stride)
        m += finite(k) ? 1 : 0;
    if (m < 2)
        return box;
    const size_t lowAt = size_t(kFrameTail * double(m - 1));
    const size_t highAt = m - 1 - lowAt;
    double low[3], high[3];
    double spread = 0.0;
    // One axis at a time through one array of the sample's size (the merge
    // of the normals runs this beside the reading).
    std::vector<double> v(m);
    for (size_t a = 0; a < 3; ++a) {
        size_t j = 0;
        for (size_t k = 0; k < size_t(n); k += stride)
            if (finite(k))
                v[j++] = double(xyz[3 * k + a]);
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(lowAt), v.end());
        low[a] = v[lowAt];
        std::nth_element(v.begin() + std::ptrdiff_t(lowAt), v.begin() + std::ptrdiff_t(highAt), v.end());
        high[a] = v[highAt];
        spread = std::max(spread, high[a] - low[a]);
    }
    const double margin = kFrameMargin * spread;
    const CBox3D bulk(std::max(box.xmin, low[0] - margin), std::min(box.xmax, high[0] + margin),
                      std::max(box.ymin, low[1] - margin), std::min(box.ymax, high[1] + margin),
                      std::max(box.zmin, low[2] - margin), std::min(box.zmax, high[2] + margin));
    const double bulkExtent = LargestExtent(bulk);
    if (!(bulkExtent > 0.0) || !(LargestExtent(box) > kFrameStretch * bulkExtent))
        return box;
    return bulk;
}

// Where the merge keeps a point's representative: an array of its own, or
// the first normal corner of the triangle that alone uses the point (a mesh
// read facet by facet: normal k is triangle k's and no other's), which
// spares the merge an array as long as the normals while its cells are
// held.
inline const void* RepAddress(const int* rep, size_t k)
{
    return rep + k;
}

class FirstNormalCorners {
public:
    explicit FirstNormalCorners(TripelSlots slots) : m_slots(slots) {}
    int& operator[](size_t k) const { return m_slots[k]->m_NormalCorners[0]; }
    const void* Address(size_t k) const { return m_slots[k]->m_NormalCorners; }

private:
    TripelSlots m_slots;
};

inline const void* RepAddress(const FirstNormalCorners& rep, size_t k)
{
    return rep.Address(k);
}

// Points closer than a tolerance, found through a grid of cells much wider
// than the tolerance. The points are sorted by cell (lexicographic in x, y,
// z) and, within a cell, by index; cells are visited in that order. A point
// is compared with the kept points before it in its own cell and with the
// kept points of the neighbour cells that come earlier in the order and that
// its tolerance ball reaches; later neighbour cells look back at it in
// turn. The sorted list of (cell, index) is all the scratch there is: the
// points are read through it, a few steps ahead, and a point is kept when
// it represents itself. The cost grows as n log n. The coordinates are
// doubles (vertices) or floats (normals); distances are taken in double.
//
// ENTRY is the type of the order's entries: uint64_t packs the cell key
// above the point's index, uint32_t holds the index alone and computes
// the key again from the point wherever it is asked for (half the scratch,
// for some more time).
template <class T, class ENTRY = uint64_t>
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
    // The top digit of the key by which the order is first made, and the
    // digits by which each of its parts is sorted then.
    static constexpr int kTopDigitBits = 12;
    static constexpr int kPartDigitBits = 8;
    // How many points ahead of the one being matched its point and
    // representative are asked for: in cell order they lie all over the
    // arrays.
    static constexpr size_t kFetchAhead = 16;
    // The most kept points of a cell that are compared one by one; more go
    // into the fine grid.
    static constexpr size_t kHeavyCell = 256;
    // From this many kept points on, a cell's kept points are also kept
    // sorted by x, and a point is compared only with those near its x
    // (points along a curve crowd cells sized for a surface: the rim of a
    // cone of 10^5 facets puts a hundred kept points in every cell).
    static constexpr size_t kSortedCell = 16;
    // The most entries of a part of indices alone that are sorted through
    // packed copies (a scratch of 8 bytes each beside the order).
    static constexpr size_t kPackedPart = size_t(1) << 15;

    // The cells are laid out for `layout` points (at least n): the same
    // layout, and so the same visiting order, for a point set and for a
    // subset of it from which only exact copies were left out.
    // frame: the box that the cells are laid out over (CellFrame of the
    // points when null).
    CoincidenceCells(const T* xyz, int n, double tol, int layout, const CBox3D* frame)
        : m_xyz(xyz), m_tol(tol), m_order()
    {
        layout = std::max(layout, n);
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
                const T* p = xyz + 3 * k;
                part.xmin = std::min(part.xmin, double(p[0]));
                part.xmax = std::max(part.xmax, double(p[0]));
                part.ymin = std::min(part.ymin, double(p[1]));
                part.ymax = std::max(part.ymax, double(p[1]));
                part.zmin = std::min(part.zmin, double(p[2]));
                part.zmax = std::max(part.zmax, double(p[2]));
            }
            boxes[slice] = part;
        });
        CBox3D box;
        for (const CBox3D& part : boxes)
            box.Union(part);
        if (box.xmin > box.xmax) // no finite point (a flat box is fine)
            return;
        const CBox3D layoutBox = frame ? *frame : CellFrame(xyz, n, box);
        // Cells over the bulk of the points (a part of their box) leave a
        // cell below it on every axis for the points beyond: those, and
        // the ones beyond its other end, are counted into the outermost
        // cells, apart from the bulk.
        const bool bulkOnly = !SameBox(layoutBox, box);
        m_fine.Init(tol);
        // Cells wide enough that every coordinate fits its bits.
        const double extent = std::max(
            {layoutBox.xmax - layoutBox.xmin, layoutBox.ymax - layoutBox.ymin, layoutBox.zmax - layoutBox.zmin});
        // About kPointsPerCell points per cell on a surface-like point set
        // (C^2 cells per side of the box), never narrower than the
        // tolerance allows, and few enough that a coordinate fits its bits.
        // The order's entries pack the key above the point's index: the
        // index takes the bits that n needs, the key's three coordinates
        // share the rest (at most kAxisBits each).
        m_indexBits = 1;
        while (m_indexBits < 31 && (int64_t(1) << m_indexBits) < int64_t(layout))
            ++m_indexBits;
        const int axisBits = std::min(kAxisBits, (64 - m_indexBits) / 3);
        const double perAxis =
            std::clamp(std::sqrt(double(layout) / kPointsPerCell), 1.0, double((int64_t(1) << axisBits) - 3));
        m_width = std::max(tol * kCellsPerTol, extent / perAxis);
        const double below = bulkOnly ? m_width : 0.0;
        m_min[0] = layoutBox.xmin - below;
        m_min[1] = layoutBox.ymin - below;
        m_min[2] = layoutBox.zmin - below;
        // As many bits per coordinate as the cells along the widest axis
        // need (with room for rounding and an empty neighbour beyond): the
        // key sorts in the same order, on fewer bits.
        m_bits = 1;
        while (m_bits < axisBits && double(int64_t(1) << m_bits) < perAxis + 3)
            ++m_bits;
        m_cells = int64_t(1) << m_bits;
        const bool finite = std::find(allFinite.begin(), allFinite.end(), 0) == allFinite.end();
        SortIntoBuckets(n, finite);
    }

    // Decides for every point whether it is kept and, when not, which kept
    // point represents it. rep[k] must be k for every point on entry; it
    // stays k for kept points. REP: int* or another store of one int per
    // point with operator[] and an Address for prefetching.
    //
    // Within a cell the kept points are moved to the front of the cell's
    // part of the order as they are found (the points still to come keep
    // their order), so that a point is compared with kept points only:
    // thousands of equal points (the apex of a fan) cost one comparison
    // each. A cell that gathers more than kHeavyCell kept points (all points
    // in a few cells, as when a far outlier stretches the box) puts them
    // into a fine grid of cells a few tolerances wide, where a point meets
    // only the few kept points around it. Either way a point's candidates
    // are all kept points matched before it within the tolerance, so the
    // answer does not depend on the way they were found.
    template <class REP>
    void Match(REP rep)
    {
        // The 13 neighbour offsets that come before a cell in the order.
        std::vector<std::array<int, 3>> offsets;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz)
                    if (dx < 0 || (dx == 0 && (dy < 0 || (dy == 0 && dz < 0))))
                        offsets.push_back({dx, dy, dz});
        // Per offset: the position in the order where its cells are looked
        // for next, the kept points of the current cell's neighbour there,
        // and whether that neighbour's kept points are in the fine grid.
        std::vector<size_t> cursor(offsets.size(), 0);
        std::vector<size_t> neighbourFirst(offsets.size(), 0);
        std::vector<size_t> neighbourEnd(offsets.size(), 0);
        std::vector<char> neighbourHeavy(offsets.size(), 0);
        std::vector<XIndex> byX;
        byX.reserve(kHeavyCell);
        const size_t count = m_order.size();
        size_t first = 0;
        while (first < count) {
            const int64_t key = KeyOf(m_order[first]);
            size_t end = first + 1;
            while (end < count && KeyOf(m_order[end]) == key)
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
                    neighbourHeavy[o] = 0;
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
                    // The neighbour's kept points come first in its part.
                    size_t last = cursor[o];
                    while (last < first && KeyOf(m_order[last]) == target && IsKept(rep, last) &&
                           last - cursor[o] < kHeavyCell)
                        ++last;
                    neighbourFirst[o] = cursor[o];
                    neighbourEnd[o] = last;
                    neighbourHeavy[o] = last - cursor[o] >= kHeavyCell;
                }
            };
            size_t keptEnd = first; // the cell's kept points so far: [first, keptEnd)
            bool heavy = false;     // whether they are in the fine grid
            byX.clear();            // the kept points by x, once there are kSortedCell
            for (size_t e = first; e < end; ++e) {
                if (e + kFetchAhead < count) {
                    const size_t ahead = size_t(IndexOf(m_order[e + kFetchAhead]));
                    __builtin_prefetch(m_xyz + 3 * ahead);
                    __builtin_prefetch(RepAddress(rep, ahead));
                }
                const int k = IndexOf(m_order[e]);
                const double p[3] = {double(m_xyz[3 * size_t(k)]), double(m_xyz[3 * size_t(k) + 1]),
                                     double(m_xyz[3 * size_t(k) + 2])};
                int best = -1;
                double bestD2 = m_tol * m_tol;
                bool inFine = heavy;
                if (!heavy && !byX.empty())
                    ClosestByX(p, byX, best, bestD2);
                else if (!heavy)
                    Closest(p, first, keptEnd, best, bestD2);
                int side[3];
                Sides(p, cell, side);
                if (side[0] != 0 || side[1] != 0 || side[2] != 0) {
                    if (!looked)
                        lookUpNeighbours();
                    for (size_t o = 0; o < offsets.size(); ++o) {
                        if (neighbourFirst[o] < neighbourEnd[o] && Reaches(offsets[o], side)) {
                            if (neighbourHeavy[o])
                                inFine = true;
                            else
                                Closest(p, neighbourFirst[o], neighbourEnd[o], best, bestD2);
                        }
                    }
                }
                if (inFine)
                    m_fine.Closest(p, m_tol * kReachMargin, m_xyz, best, bestD2);
                if (best >= 0) {
                    rep[size_t(k)] = best;
                    continue;
                }
                std::swap(m_order[e], m_order[keptEnd++]);
                if (heavy) {
                    m_fine.Add(k, p);
                } else if (keptEnd - first >= kHeavyCell) {
                    heavy = true;
                    byX.clear();
                    for (size_t h = first; h < keptEnd; ++h)
                        m_fine.Add(IndexOf(m_order[h]), m_xyz + 3 * size_t(IndexOf(m_order[h])));
                } else if (!byX.empty()) {
                    const XIndex entry{p[0], k};
                    byX.insert(std::upper_bound(byX.begin(), byX.end(), entry, XBelow), entry);
                } else if (keptEnd - first >= kSortedCell) {
                    for (size_t h = first; h < keptEnd; ++h)
                        byX.push_back({double(m_xyz[3 * size_t(IndexOf(m_order[h]))]), IndexOf(m_order[h])});
                    std::sort(byX.begin(), byX.end(), XBelow);
                }
            }
            first = end;
        }
    }

private:
    // A cell key and a point index, packed: key << m_indexBits | index.
    // Ordering the packed values orders by key, then by index. Or the
    // index alone, its key computed from the point.
    using KeyIndex = ENTRY;
    static constexpr bool kPacked = sizeof(ENTRY) == sizeof(uint64_t);
    static_assert(kPacked || sizeof(ENTRY) == sizeof(uint32_t), "entries are packed keys or indices");

    uint64_t Packed(int64_t key, int index) const { return uint64_t(key) << m_indexBits | uint64_t(index); }
    KeyIndex Entry(int64_t key, int index) const
    {
        if constexpr (kPacked)
            return Packed(key, index);
        else
            return KeyIndex(index);
    }
    int64_t KeyOf(KeyIndex entry) const
    {
        if constexpr (kPacked)
            return int64_t(entry >> m_indexBits);
        else
            return Key(int(entry));
    }
    int IndexOf(KeyIndex entry) const
    {
        if constexpr (kPacked)
            return int(entry & ((uint64_t(1) << m_indexBits) - 1));
        else
            return int(entry);
    }

    // A kept point of the current cell by its x coordinate.
    struct XIndex {
        double x;
        int index;
    };
    static bool XBelow(const XIndex& a, const XIndex& b) { return a.x < b.x || (a.x == b.x && a.index < b.index); }

    // The nearest of the kept points of the current cell within the
    // tolerance, from those sorted by x: only the ones whose x lies within
    // the tolerance (with the rounding margin) can be.
    void ClosestByX(const double p[3], const std::vector<XIndex>& sorted, int& best, double& bestD2) const
    {
        const double reach = m_tol * kReachMargin;
        const auto below = [](const XIndex& entry, double x) { return entry.x < x; };
        for (auto it = std::lower_bound(sorted.begin(), sorted.end(), p[0] - reach, below);
             it != sorted.end() && it->x <= p[0] + reach; ++it) {
            const T* r = m_xyz + 3 * size_t(it->index);
            const double dx = double(r[0]) - p[0], dy = double(r[1]) - p[1], dz = double(r[2]) - p[2];
            CloserPoint(it->index, dx * dx + dy * dy + dz * dz, best, bestD2);
        }
    }

    // The order of the finite points made sorted by its packed value, that
    // is by key and, within a key, by index, without a second array of it:
    // the entries are counted by the top digit of their key, then written
    // straight into their digit's part of the order (each slice of the
    // points into a part of its own, in increasing index), and each part is
    // sorted by the key's lower bits on its own (a part mostly fits the
    // cache). The keys are computed twice rather than kept.
    void SortIntoBuckets(int n, bool allFinite)
    {
        const int keyBits = 3 * m_bits;
        const int topBits = std::min(keyBits, kTopDigitBits);
        const int shift = keyBits - topBits; // the key's bits below the top digit
        const size_t buckets = size_t(1) << topBits;
        const size_t slices = SliceCount(size_t(n));
        std::vector<uint32_t> places(slices * buckets, 0);
        const auto finite = [this, allFinite](int k) { return allFinite || Finite(k); };
        RunSlices(size_t(n), slices, slices, [&](size_t slice, size_t from, size_t to) {
            uint32_t* count = places.data() + slice * buckets;
            for (size_t k = from; k < to; ++k)
                if (finite(int(k)))
                    ++count[size_t(Key(int(k)) >> shift)];
        });
        // A bucket's part: the slices' entries one after the other.
        std::vector<uint32_t> bucketStart(buckets + 1, 0);
        uint32_t sum = 0;
        for (size_t b = 0; b < buckets; ++b) {
            bucketStart[b] = sum;
            for (size_t slice = 0; slice < slices; ++slice)
                sum += std::exchange(places[slice * buckets + b], sum);
        }
        bucketStart[buckets] = sum;
        m_order.resize(size_t(sum));
        RunSlices(size_t(n), slices, slices, [&](size_t slice, size_t from, size_t to) {
            uint32_t* place = places.data() + slice * buckets;
            for (size_t k = from; k < to; ++k) {
                if (!finite(int(k)))
                    continue;
                const int64_t key = Key(int(k));
                m_order[place[size_t(key >> shift)]++] = Entry(key, int(k));
            }
        });
        // A part whose entries share the whole key is in index order
        // already.
        if (shift == 0)
            return;
        // The parts on several threads, a slice of the entries taking the
        // parts that begin in it.
        ForSlices(size_t(sum), [&](size_t, size_t from, size_t to) {
            size_t b = size_t(std::lower_bound(bucketStart.begin(), bucketStart.end() - 1, uint32_t(from)) -
                              bucketStart.begin());
            std::vector<uint64_t> packed; // a part's entries packed, for indices alone
            for (; b < buckets && bucketStart[b] < to; ++b) {
                KeyIndex* first = m_order.data() + bucketStart[b];
                KeyIndex* last = m_order.data() + bucketStart[b + 1];
                // A part often holds a single key (all the copies of a
                // point): it came in index order, sorted already.
                if constexpr (kPacked) {
                    if (!std::is_sorted(first, last))
                        SortByRadixInPlace<kPartDigitBits>(first, last, m_indexBits, m_indexBits + shift);
                } else {
                    SortIndicesByKey(first, last, shift, packed);
                }
            }
        });
    }

    // Sorts a part of indices alone by key, then index: through their
    // packed entries when the part is short enough that these take less
    // room than the order, else by comparison.
    void SortIndicesByKey(KeyIndex* first, KeyIndex* last, int shift, std::vector<uint64_t>& packed) const
    {
        const auto below = [this](KeyIndex a, KeyIndex b) {
            const int64_t ka = Key(int(a)), kb = Key(int(b));
            return ka < kb || (ka == kb && a < b);
        };
        if (std::is_sorted(first, last, below))
            return;
        const size_t count = size_t(last - first);
        if (count > kPackedPart) {
            std::sort(first, last, below);
            return;
        }
        packed.resize(count);
        for (size_t e = 0; e < count; ++e)
            packed[e] = Packed(Key(int(first[e])), int(first[e]));
        SortByRadixInPlace<kPartDigitBits>(packed.data(), packed.data() + count, m_indexBits, m_indexBits + shift);
        for (size_t e = 0; e < count; ++e)
            first[e] = IndexOf(KeyIndex(packed[e] & ((uint64_t(1) << m_indexBits) - 1)));
    }

    // The first position in [from, to) of the order whose key is not below
    // the given one (to when none): a galloping search, since the cursors
    // move forward by small steps.
    size_t LowerBound(size_t from, size_t to, int64_t key) const
    {
        size_t step = 1;
        size_t low = from;
        while (low < to && KeyOf(m_order[low]) < key) {
            from = low + 1;
            low = std::min(to, low + step);
            step *= 2;
        }
        // The answer lies in [from, low]: m_order[from - 1] is below the key
        // (or from is where the search began) and m_order[low] is not (or
        // low is to).
        const auto keyBelow = [this](KeyIndex entry, int64_t k) { return KeyOf(entry) < k; };
        return size_t(std::lower_bound(m_order.begin() + std::ptrdiff_t(from), m_order.begin() + std::ptrdiff_t(low),
                                       key, keyBelow) -
                      m_order.begin());
    }

    bool Finite(int k) const
    {
        const T* p = m_xyz + 3 * size_t(k);
        return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
    }

    // Clamped before it becomes an integer: a point far beyond the cells'
    // box lies in the outermost cell.
    int64_t Cell(int k, int a) const
    {
        const double c = std::floor((double(m_xyz[3 * size_t(k) + size_t(a)]) - m_min[a]) / m_width);
        return int64_t(std::clamp(c, 0.0, double(m_cells - 1)));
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

    template <class REP>
    bool IsKept(const REP& rep, size_t position) const
    {
        const int q = IndexOf(m_order[position]);
        return rep[size_t(q)] == q;
    }

    // The nearest of the kept points at the order's positions [from, to)
    // within the tolerance; all of them were matched already.
    void Closest(const double p[3], size_t from, size_t to, int& best, double& bestD2) const
    {
        for (size_t e = from; e < to; ++e) {
            const int q = IndexOf(m_order[e]);
            const T* r = m_xyz + 3 * size_t(q);
            const double dx = double(r[0]) - p[0], dy = double(r[1]) - p[1], dz = double(r[2]) - p[2];
            CloserPoint(q, dx * dx + dy * dy + dz * dz, best, bestD2);
        }
    }

    const T* m_xyz;
    double m_tol;
    double m_min[3] = {0, 0, 0};
    double m_width = 1.0;
    int m_bits = kAxisBits;         // bits of one cell coordinate in the key
    int m_indexBits = 31;           // bits of the point index in an entry
    int64_t m_cells = kAxisCells;   // cells per axis that the key can hold
    ScratchVector<KeyIndex> m_order; // the finite points by cell, then index
    FineGrid m_fine;                 // the kept points of heavy cells
};

// For n points (x, y, z doubles or floats): which are kept (every point
// farther than tol from all kept points before it in the cell order) and
// the new index of every point, written to newIndex (n of them): kept
// points in their order, a merged point the new index of its kept
// representative. Answers the kept count. The cells are laid out for
// `layout` points (n when smaller).
int RepresentativesToNewIndices(int* rep, int n, ScratchVector<char>& kept);

template <class T>
int MatchCoincidentInto(const T* xyz, int n, double tol, int* newIndex, ScratchVector<char>& kept, int layout,
                        const CBox3D* frame)
{
    // The representatives first, in place of the new indices.
    int* const rep = newIndex;
    for (int k = 0; k < n; ++k)
        rep[size_t(k)] = k; // points with a non-finite coordinate stay on their own
    {
        // The cells' scratch goes back before the answer arrays are made.
        CoincidenceCells<T> cells(xyz, n, tol, layout, frame);
        cells.Match(rep);
    }
    return RepresentativesToNewIndices(rep, n, kept);
}

// The new indices of n points from their representatives (rep, n of them,
// as CoincidenceCells::Match leaves them), in place: a kept point's own
// entry first, then every other point takes that of its kept
// representative. kept: whether each point is kept. Answers the kept count.
int RepresentativesToNewIndices(int* rep, int n, ScratchVector<char>& kept)
{
    kept.resize(size_t(n));
    int count = 0;
    for (int k = 0; k < n; ++k) {
        const bool keep = rep[size_t(k)] == k;
        kept[size_t(k)] = char(keep);
        if (keep)
            rep[size_t(k)] = count++;
    }
    for (int k = 0; k < n; ++k) {
        if (!kept[size_t(k)])
            rep[size_t(k)] = rep[size_t(rep[size_t(k)])];
    }
    return count;
}

// The same, the new indices in an array of their own.
int MatchCoincident(const double* xyz, int n, double tol, ScratchVector<int>& newIndex, ScratchVector<char>& kept,
                    int layout = 0, const CBox3D* frame = nullptr)
{
    ScratchVector<int> rep(static_cast<size_t>(n), kept.get_allocator());
    const int count = MatchCoincidentInto(xyz, n, tol, rep.data(), kept, layout, frame);
    newIndex.swap(rep);
    return count;
}

// After MatchCoincident over points of which exact copies were left out:
// whether a copy could have been matched otherwise than the point it copies.
// A point and its later copy meet the same kept points, except those kept
// in between; such a point lies within the tolerance of the merged point,
// farther than it from the merged point's representative. So when every
// merged point either equals its representative or has no other kept point
// within the tolerance, every copy is matched as its original.
bool CopiesMayMatchOtherwise(const double* xyz, int n, double tol, const ScratchVector<int>& newIndex,
                             const ScratchVector<char>& kept)
{
    // Scratch arrays, as the grid's: a large heap block, once freed, stays
    // with the process and adds to the peak of the passes after this one.
    ScratchVector<int> keptAt(kept.get_allocator());
    ScratchVector<int> near(kept.get_allocator()); // merged points at a distance from their representative
    keptAt.reserve(size_t(std::count(kept.begin(), kept.end(), char(1))));
    for (int k = 0; k < n; ++k) {
        if (kept[size_t(k)])
            keptAt.push_back(k);
    }
    const auto d2 = [xyz](int a, int b) {
        const double* p = xyz + 3 * size_t(a);
        const double* q = xyz + 3 * size_t(b);
        const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
        return dx * dx + dy * dy + dz * dz;
    };
    for (int k = 0; k < n; ++k) {
        if (!kept[size_t(k)] && d2(k, keptAt[size_t(newIndex[size_t(k)])]) > 0.0)
            near.push_back(k);
    }
    if (near.empty())
        return false;
    FineGrid grid;
    grid.Init(tol);
    for (int k : keptAt)
        grid.Add(k, xyz + 3 * size_t(k));
    for (int k : near) {
        // The representative is one of them.
        if (grid.CountNearer(xyz + 3 * size_t(k), tol * CoincidenceCells<double>::kReachMargin, xyz, tol * tol) > 1)
            return true;
    }
    return false;
}

// Keeps the kept elements in their order, moved to the front of the
// array's own block (an element only moves down), and gives the room that
// is freed back to the system.
template <class ARRAY>
void CompactArray(ARRAY& a, const ScratchVector<char>& kept, int count)
{
    auto* data = a.GetData();
    size_t to = 0;
    for (size_t k = 0; k < kept.size(); ++k) {
        if (kept[k])
            data[to++] = data[k];
    }
    a.SetSize(count);
    ReleaseSpareRoom(a);
}

} // namespace

// ---------------------------------------------------------------- merging

void CTrirep::RenumberCorners(int kind, const int* newIndex, int n)
{
    if (!m_pTriangles)
        return;
    const TripelSlots slots = m_pTriangles->Slots();
    ForSlices(size_t(GetTriangleCount()), [&](size_t, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            auto* t = slots[i];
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

std::vector<int> CoincidentVertexRepresentatives(const CVertex* points, int n)
{
    std::vector<int> representative(size_t(n > 0 ? n : 0));
    if (n <= 0)
        return representative;
    ScratchVector<int> newIndex;
    ScratchVector<char> kept;
    MatchCoincident(&points->x, n, MESH_VERTEX_MERGE_TOL, newIndex, kept);
    // newIndex numbers the kept points in their order: back to positions.
    std::vector<int> keptAt;
    for (int k = 0; k < n; ++k)
        if (kept[size_t(k)])
            keptAt.push_back(k);
    for (int k = 0; k < n; ++k)
        representative[size_t(k)] = keptAt[size_t(newIndex[size_t(k)])];
    return representative;
}

void CTrirep::MergeCoincidentVertices()
{
    MergeVertices(0, nullptr);
}

void CTrirep::MergeReadVertices()
{
    // Every corner of the file as a point of its own: the layout of the
    // merge over one vertex per corner. Leaving out exact copies then
    // changes nothing of the order in which the points meet: the kept
    // points and their order are the same, and so is the representative of
    // every point first met. A later exact copy of a point takes that
    // point's representative; over a vertex per corner it could take
    // another kept point that lies nearer and was kept in between, which
    // takes three distinct points within twice the tolerance: then the
    // vertices are spread to one per corner and merged as such.
    const int layout = int(std::min<INT_PTR>(3 * INT_PTR(GetTriangleCount()), INT_MAX));
    if (!m_pVertices || m_pVertices->GetSize() == 0)
        return;
    const int n = int(m_pVertices->GetSize());
    if (n >= layout) {
        MergeVertices(layout, nullptr);
        return;
    }
    ScratchVector<int> newIndex;
    ScratchVector<char> keptFlags;
    const double* xyz = &m_pVertices->GetData()->x;
    // The cells' box is taken once, from these points: the points spread
    // to one per corner are the same points with copies, laid out alike.
    const CBox3D frame = CellFrame(xyz, n, FiniteBox(xyz, n));
    const int kept = MatchCoincident(xyz, n, MESH_VERTEX_MERGE_TOL, newIndex, keptFlags, layout, &frame);
    if (CopiesMayMatchOtherwise(xyz, n, MESH_VERTEX_MERGE_TOL, newIndex, keptFlags) && SpreadCornersToVertices()) {
        ScratchVector<int>().swap(newIndex);
        ScratchVector<char>().swap(keptFlags);
        MergeVertices(layout, &frame);
        return;
    }
    if (kept == n)
        return;
    CompactArray(*m_pVertices, keptFlags, kept);
    RenumberCorners(0, newIndex.data(), n);
}

bool CTrirep::SpreadCornersToVertices()
{
    const int n = GetTriangleCount();
    const INT_PTR nv = m_pVertices ? m_pVertices->GetSize() : 0;
    for (int i = 0; i < n; ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        if (!t || !IndexIn(t->m_VertexCorners[0], nv) || !IndexIn(t->m_VertexCorners[1], nv) ||
            !IndexIn(t->m_VertexCorners[2], nv))
            return false;
    }
    auto spread = std::make_unique<CVertexArray>();
    SizeOnHugePages(*spread, 3 * INT_PTR(n));
    const CVertex* from = m_pVertices->GetData();
    CVertex* to = spread->GetData();
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        for (int c = 0; c < 3; ++c) {
            to[3 * INT_PTR(i) + c] = from[t->m_VertexCorners[c]];
            t->m_VertexCorners[c] = 3 * i + c;
        }
    }
    m_pVertices.reset(spread.release());
    return true;
}

void CTrirep::MergeVertices(int layout, const CBox3D* frame)
{
    if (!m_pVertices || m_pVertices->GetSize() == 0)
        return;
    const int n = int(m_pVertices->GetSize());
    ScratchVector<int> newIndex;
    ScratchVector<char> keptFlags;
    const int kept = MatchCoincident(&m_pVertices->GetData()->x, n, MESH_VERTEX_MERGE_TOL, newIndex, keptFlags,
                                     layout, frame);
    if (kept == n)
        return;
    CompactArray(*m_pVertices, keptFlags, kept);
    RenumberCorners(0, newIndex.data(), n);
}

void CTrirep::MergeCoincidentNormals()
{
    MergeNormals(nullptr);
}

namespace {

// The merge of the normals alone, no triangle touched: the array merged
// and its spare room given back, the new index of every normal (as many as
// there were) written to newIndex.
void MergeNormalArrayInto(CNormalArray& normals, int* newIndex)
{
    const int n = int(normals.GetSize());
    ScratchVector<char> keptFlags;
    const int kept =
        MatchCoincidentInto(&normals.GetData()->x, n, MESH_NORMAL_MERGE_TOL, newIndex, keptFlags, 0, nullptr);
    if (kept != n)
        CompactArray(normals, keptFlags, kept);
    ReleaseSpareRoom(normals);
}

// The same, the new indices in an array of their own.
void MergeNormalArray(CNormalArray& normals, ScratchVector<int>& newIndex)
{
    newIndex.resize(size_t(normals.GetSize()));
    MergeNormalArrayInto(normals, newIndex.data());
}

} // namespace

bool CTrirep::NormalsAreFacetsOwn() const
{
    const int n = m_pNormals ? int(m_pNormals->GetSize()) : 0;
    if (n == 0 || GetTriangleCount() != n)
        return false;
    const TripelSlots slots = m_pTriangles->Slots();
    for (size_t k = 0; k < size_t(n); ++k) {
        const CTripel* t = slots[k];
        if (!t || t->m_NormalCorners[0] != int(k) || t->m_NormalCorners[1] != int(k) ||
            t->m_NormalCorners[2] != int(k))
            return false;
    }
    return true;
}

void CTrirep::MergeFacetsOwnNormals()
{
    // The same merge as MergeNormalArray's, each normal's representative
    // kept in its triangle while the cells are held; the new indices come
    // to an array of their own only once the cells are gone.
    const int n = int(m_pNormals->GetSize());
    const TripelSlots slots = m_pTriangles->Slots();
    {
        CoincidenceCells<float, uint32_t> cells(&m_pNormals->GetData()->x, n, MESH_NORMAL_MERGE_TOL, 0, nullptr);
        cells.Match(FirstNormalCorners(slots));
    }
    ScratchVector<int> newIndex(static_cast<size_t>(n));
    for (size_t k = 0; k < size_t(n); ++k)
        newIndex[k] = slots[k]->m_NormalCorners[0];
    ScratchVector<char> keptFlags;
    const int kept = RepresentativesToNewIndices(newIndex.data(), n, keptFlags);
    for (size_t k = 0; k < size_t(n); ++k)
        std::fill_n(slots[k]->m_NormalCorners, 3, newIndex[k]);
    if (kept != n)
        CompactArray(*m_pNormals, keptFlags, kept);
    ReleaseSpareRoom(*m_pNormals);
}

void CTrirep::MergeNormals(int* newIndexOut)
{
    if (!m_pNormals || m_pNormals->GetSize() == 0)
        return;
    if (!newIndexOut && NormalsAreFacetsOwn()) {
        MergeFacetsOwnNormals();
        return;
    }
    const int n = int(m_pNormals->GetSize());
    ScratchVector<int> newIndex;
    MergeNormalArray(*m_pNormals, newIndex);
    if (int(m_pNormals->GetSize()) != n)
        RenumberCorners(1, newIndex.data(), n);
    if (newIndexOut)
        std::copy(newIndex.begin(), newIndex.end(), newIndexOut);
}

void CTrirep::MergeFacetNormals(int* newIndex)
{
    // The normals alone: triangles may be added on another thread meanwhile.
    // The new indices are written straight to the caller's array (a second
    // array of them would add to the peak memory of the read, which the
    // merge may reach while the vertices are merged).
    if (!m_pNormals || m_pNormals->GetSize() == 0)
        return;
    MergeNormalArrayInto(*m_pNormals, newIndex);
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
    ReleaseSpareRoom(*m_pVertices);
    RenumberCorners(0, newIndex.data(), n);
}

void CTrirep::TrimUnusedTail()
{
    TrimTail(false);
}

void CTrirep::SetOwnerAndTrimUnusedTail()
{
    TrimTail(true);
}

void CTrirep::TrimTail(bool setOwner)
{
    // The highest corners per slice of the triangles (each slice sets the
    // owner of its own triangles).
    const size_t n = size_t(GetTriangleCount());
    std::vector<std::pair<int, int>> highest(SliceCount(n), {0, 0});
    if (n > 0) {
        const TripelSlots slots = m_pTriangles->Slots();
        ForSlices(n, [&](size_t slice, size_t from, size_t to) {
            int v = 0, nn = 0;
            for (size_t i = from; i < to; ++i) {
                if (auto* t = slots[i]) {
                    for (int c = 0; c < 3; ++c) {
                        v = std::max(v, t->m_VertexCorners[c] + 1);
                        nn = std::max(nn, t->m_NormalCorners[c] + 1);
                    }
                    if (setOwner)
                        t->m_pOwner = this;
                }
            }
            highest[slice] = {v, nn};
        });
    }
    int vertices = 0;
    int normals = 0;
    for (const auto& [v, nn] : highest) {
        vertices = std::max(vertices, v);
        normals = std::max(normals, nn);
    }
    if (m_pVertices && m_pVertices->GetSize() > vertices) {
        m_pVertices->SetSize(vertices);
        ReleaseSpareRoom(*m_pVertices);
    }
    if (m_pNormals && m_pNormals->GetSize() > normals) {
        m_pNormals->SetSize(normals);
        ReleaseSpareRoom(*m_pNormals);
    }
}

// ---------------------------------------------------------------- removal

template <class PRED>
void CTrirep::PurgeIf(PRED remove)
{
    ClearFlags(MESH_MARKS_CLEAR);
    if (!m_pTriangles)
        return;
    const int n = int(m_pTriangles->GetSize());
    // The new index of every triangle, taken at the first one removed (the
    // triangles before it keep theirs): a pass that removes nothing takes
    // no scratch.
    ScratchVector<int> newIndex;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (t && !remove(*t, i)) {
            if (!newIndex.empty())
                newIndex[size_t(i)] = kept;
            t->SetStoredIndex(kept);
            t->m_Mark = 0;
            m_pTriangles->SetAt(kept++, t);
        } else {
            if (newIndex.empty()) {
                newIndex.assign(size_t(n), -1);
                std::iota(newIndex.begin(), newIndex.begin() + i, 0);
                // The kept triangles move down: a dense array takes the
                // pointer form now, before any triangle goes (it may fail).
                m_pTriangles->PointerSlots();
            }
            delete t;
        }
    }
    if (kept == n)
        return;
    // The slots above kept now hold moved or deleted pointers.
    for (int i = kept; i < n; ++i)
        m_pTriangles->SetAt(i, nullptr);
    m_pTriangles->SetSize(kept);
    ReleaseSpareRoom(*m_pTriangles);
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
    PurgeIf(
        [](const CTripel& t, int) {
            const int* c = t.m_VertexCorners;
            return c[0] == c[1] || c[1] == c[2] || c[0] == c[2];
        });
}

namespace {

// How many bucket entries ahead the duplicate search asks for the slots and
// the records of the triangles.
constexpr size_t kDuplicateSlotsAhead = 16;
constexpr size_t kDuplicateRecordsAhead = 8;

} // namespace

void CTrirep::RemoveDuplicateTriangles()
{
    RemoveDuplicates(false);
}

void CTrirep::RemoveDegenerateAndDuplicateTriangles()
{
    RemoveDuplicates(true);
}

void CTrirep::RemoveDuplicates(bool degenerateToo)
{
    if (!m_pTriangles)
        return;
    // Two triangles are duplicates when they hold the same set of corners
    // (a corner repeated counts once); of each such group the triangle of
    // least index stays. A triangle none of whose corners is a vertex index
    // (all negative) is nobody's duplicate. The triangles are put into
    // buckets by their greatest corner (a counting sort, one entry a
    // triangle), and each bucket sorted by the other corners: duplicates then
    // stand side by side, whatever the valence of their corners.
    // With degenerateToo, the degenerate triangles are removed as well and
    // lie in no bucket: the triangles that stay, and their order, are those
    // of RemoveDegenerateTriangles and then RemoveDuplicateTriangles.
    const TriangleTable table(*m_pTriangles);
    const int n = GetTriangleCount();
    const auto degenerate = [&table, degenerateToo](int i) {
        const Corners c = table.CornersOf(size_t(i));
        return degenerateToo && (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]);
    };
    // The corners sorted, with (a, b, b) written as (a, a, b): equal sets
    // give equal keys.
    const auto keyOf = [&table](int i) {
        Corners c = table.CornersOf(size_t(i));
        std::sort(c.begin(), c.end());
        if (c[1] == c[2])
            c[1] = c[0];
        return c;
    };
    // The triangles to remove are marked in the triangles themselves (an
    // array of marks would add to the peak memory of the pass), each by the
    // one thread that owns it.
    const TripelSlots slots = m_pTriangles->Slots();
    const auto mark = [slots](size_t i, bool on) {
        if (auto* t = slots[i])
            t->m_Mark = BYTE(on);
    };
    // The highest corner per slice (each slice marks its own triangles).
    std::vector<int> tops(SliceCount(size_t(n)), 0);
    ForSlices(size_t(n), [&](size_t slice, size_t from, size_t to) {
        int highest = 0;
        for (size_t i = from; i < to; ++i) {
            const Corners c = table.CornersOf(i);
            highest = std::max({highest, c[0] + 1, c[1] + 1, c[2] + 1});
            mark(i, degenerate(int(i)));
        }
        tops[slice] = highest;
    });
    const int top = *std::max_element(tops.begin(), tops.end());
    // An empty slot's corners are all -1: it lies in no bucket.
    ScratchVector<int> start;
    ScratchVector<int> order;
    FillBuckets(
        n, top,
        [&table, &degenerate](int i) {
            const Corners c = table.CornersOf(size_t(i));
            return Corners{degenerate(i) ? -1 : std::max({c[0], c[1], c[2]}), -1, -1};
        },
        start, order);
    // The buckets on several threads, a slice of the entries taking the
    // buckets that begin in it: a triangle lies in one bucket, so that each
    // marks only its own triangles. The triangles of the buckets ahead are
    // asked for in two stages (their slots, then their records): in a file
    // whose facets are not in a spatial order they lie anywhere in the
    // memory.
    const size_t buckets = start.size() - 1; // bucket v is [start[v], start[v + 1])
    ForSlices(order.size(), [&](size_t, size_t from, size_t to) {
        const size_t vFrom = size_t(std::lower_bound(start.begin(), start.begin() + ptrdiff_t(buckets), int(from)) -
                                    start.begin());
        const size_t vTo = size_t(std::lower_bound(start.begin() + ptrdiff_t(vFrom),
                                                   start.begin() + ptrdiff_t(buckets), int(to)) -
                                  start.begin());
        const size_t begin = size_t(start[vFrom]);
        const size_t entries = size_t(start[vTo]);
        size_t asked = begin; // the entries whose records are asked for: [begin, asked)
        const auto askAhead = [&](size_t upTo) {
            for (; asked < std::min(upTo, entries); ++asked) {
                if (asked + kDuplicateSlotsAhead < entries && !slots.Dense())
                    AskFor(slots.SlotAddress(size_t(order[asked + kDuplicateSlotsAhead])));
                AskFor(slots[order[asked]]->m_VertexCorners);
            }
        };
        // (A dense array has no slots: its records are the one stage.)
        for (size_t k = begin; k < std::min(entries, begin + kDuplicateSlotsAhead) && !slots.Dense(); ++k)
            AskFor(slots.SlotAddress(size_t(order[k])));
        // A bucket's triangles with their keys, each read once: the
        // greatest corner is the bucket's, the other two are packed into
        // one number.
        std::vector<std::pair<uint64_t, int>> keyed;
        for (size_t v = vFrom; v < vTo; ++v) {
            const int* first = order.data() + start[v];
            const int* last = order.data() + start[v + 1];
            if (last - first < 2)
                continue;
            askAhead(size_t(start[v + 1]) + kDuplicateRecordsAhead);
            keyed.clear();
            for (const int* p = first; p < last; ++p) {
                const Corners k = keyOf(*p);
                keyed.emplace_back(uint64_t(uint32_t(k[0])) << 32 | uint32_t(k[1]), *p);
            }
            // Equal keys in increasing index (the bucket lists them in
            // decreasing index): the least stays.
            std::sort(keyed.begin(), keyed.end());
            for (size_t e = 1; e < keyed.size(); ++e)
                if (keyed[e].first == keyed[e - 1].first)
                    mark(size_t(keyed[e].second), true);
        }
    });
    // The buckets go before the purge takes its scratch.
    ScratchVector<int>().swap(start);
    ScratchVector<int>().swap(order);
    PurgeIf([](const CTripel& t, int) { return t.m_Mark != 0; });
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

// ---------------------------------------------------------------- the cleaning sequences

namespace {

// The passes of the two read sequences; a progress step after each.
enum class ReadPass {
    OWNER,          // SetTriangleOwner
    MERGE_VERTICES, // MergeReadVertices
    MERGE_NORMALS,  // MergeCoincidentNormals
    DEGENERATE,     // RemoveDegenerateTriangles
    DUPLICATES,     // RemoveDuplicateTriangles
    COMPACT,        // Compact
    NEIGHBOURS,     // BuildNeighbours
    FEATURES,       // MarkFeatureEdges
};
// The normals are merged before the vertices: the two merges touch apart
// (the normals and the triangles' normal corners, the vertices and their
// vertex corners), so that either order gives the same mesh, and this one
// has the normal merge's scratch, the larger, beside the most compact
// arrays (the heap does not yet hold the vertex merge's blocks).
constexpr ReadPass kReadStlFilePasses[] = {
    ReadPass::OWNER,      ReadPass::MERGE_NORMALS, ReadPass::MERGE_VERTICES, ReadPass::DEGENERATE,
    ReadPass::DUPLICATES, ReadPass::COMPACT,       ReadPass::NEIGHBOURS,     ReadPass::FEATURES,
};
constexpr ReadPass kReadStlIntoMeshPasses[] = {
    ReadPass::OWNER,         ReadPass::MERGE_VERTICES, ReadPass::DEGENERATE, ReadPass::DUPLICATES,
    ReadPass::MERGE_NORMALS, ReadPass::COMPACT,        ReadPass::NEIGHBOURS, ReadPass::FEATURES,
};

template <size_t N>
void RunReadSequence(CTrirep& mesh, const ReadPass (&passes)[N], const std::function<void()>& step)
{
    // The first pass of both sequences, SetTriangleOwner, is made in the
    // sweep that cuts the tail.
    mesh.SetOwnerAndTrimUnusedTail();
    // Whether the last pass linked the neighbours by pairing edges: the
    // feature edges then need no check of the links.
    bool pairedLinks = false;
    bool madeWithLast = false; // the pass was made with the one before
    for (size_t k = 0; k < N; ++k) {
        const ReadPass pass = passes[k];
        const bool paired = std::exchange(pairedLinks, false);
        if (std::exchange(madeWithLast, false) || (k == 0 && pass == ReadPass::OWNER)) {
            // made already
        } else if (pass == ReadPass::DEGENERATE && k + 1 < N && passes[k + 1] == ReadPass::DUPLICATES) {
            mesh.RemoveDegenerateAndDuplicateTriangles();
            madeWithLast = true;
        } else {
            switch (pass) {
            case ReadPass::OWNER:
                mesh.SetTriangleOwner();
                break;
            case ReadPass::MERGE_VERTICES:
                if (!mesh.HasFlags(MESH_READ_VERTICES_MERGED)) // else merged by the reader already
                    mesh.MergeReadVertices();
                break;
            case ReadPass::MERGE_NORMALS:
                // The normals that the reader merged already stay as they
                // are: merged normals lie farther apart than the tolerance,
                // so that a second merge would find nothing.
                if (!mesh.HasFlags(MESH_NORMALS_MERGED))
                    mesh.MergeCoincidentNormals();
                break;
            case ReadPass::DEGENERATE:
                mesh.RemoveDegenerateTriangles();
                break;
            case ReadPass::DUPLICATES:
                mesh.RemoveDuplicateTriangles();
                break;
            case ReadPass::COMPACT:
                mesh.Compact();
                break;
            case ReadPass::NEIGHBOURS:
                pairedLinks = mesh.BuildPairedNeighbours();
                break;
            case ReadPass::FEATURES:
                if (paired)
                    mesh.MarkFeatureEdgesOfPairedLinks();
                else
                    mesh.MarkFeatureEdges();
                break;
            }
        }
        if (step)
            step();
    }
    mesh.ClearFlags(MESH_NORMALS_MERGED | MESH_READ_VERTICES_MERGED);
    mesh.SetFlags(MESH_VERTICES_EVALUATED);
    mesh.ClearFlags(MESH_BOX_VALID);
}

} // namespace

void CTrirep::CleanReadStlFile(const std::function<void()>& step)
{
    RunReadSequence(*this, kReadStlFilePasses, step);
}

void CTrirep::CleanReadStlIntoMesh(const std::function<void()>& step)
{
    RunReadSequence(*this, kReadStlIntoMeshPasses, step);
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
