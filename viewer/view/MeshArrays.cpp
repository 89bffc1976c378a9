#include "viewer/view/MeshArrays.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/mesh/CTrirep.h"
#include "platform/ThreadSlices.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <map>
#include <numeric>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace qap {

namespace {

// The normal of a corner without one.
constexpr float kUpNormal[3] = {0.0f, 0.0f, 1.0f};

constexpr uint32_t kNone = UINT32_MAX;
// The normal index of a corner drawn before any valid normal was sent.
constexpr int kDefaultNormal = -1;
// A closed piece whose volume is below this share of its box's diagonal
// cubed (a flat double-sided sheet, say) faces neither way.
constexpr double kFlatVolumeShare = 1e-9;
// How far beyond the near clipping plane (in clip coordinates, as a share of
// w) every corner of the box must lie for culling.
constexpr double kNearPlaneMargin = 1e-6;

// The passes over the triangles are written as contiguous slices, each
// writing only its own outputs, with partial results combined in slice
// order. They run on the calling thread, in one slice: threads for them
// were measured to gain nothing that the viewer's goals need.
size_t ArraySliceCount(size_t)
{
    return 1;
}

// Calls f(slice, begin, end) for the given number of slices of [0, n), one
// after the other.
template <class F>
void ForArraySlices(size_t n, size_t slices, F f)
{
    RunSlices(n, slices, 1, f);
}

template <class F>
void ForArraySlices(size_t n, F f)
{
    ForArraySlices(n, ArraySliceCount(n), f);
}

// Union-find over the points: the connected pieces of a surface. Joins run
// on several threads at once: a root is linked only under a smaller root,
// by an exchange that finds it still a root, and a point's parent only
// ever moves up towards its root, so each piece ends up named by its least
// point whatever order the joins take.
class CPieces {
public:
    CPieces(size_t count) : m_parent(count)
    {
        ForArraySlices(count, [this](size_t, size_t begin, size_t end) {
            std::iota(m_parent.begin() + std::ptrdiff_t(begin), m_parent.begin() + std::ptrdiff_t(end),
                      uint32_t(begin));
        });
    }
    uint32_t Find(uint32_t i)
    {
        for (;;) {
            uint32_t parent = Parent(i).load(std::memory_order_relaxed);
            if (parent == i)
                return i;
            const uint32_t grandparent = Parent(parent).load(std::memory_order_relaxed);
            // Halves the path: fails harmlessly when another thread moved it.
            if (grandparent != parent)
                Parent(i).compare_exchange_weak(parent, grandparent, std::memory_order_relaxed);
            i = grandparent;
        }
    }
    void Join(uint32_t a, uint32_t b)
    {
        for (;;) {
            a = Find(a);
            b = Find(b);
            if (a == b)
                return;
            if (a < b)
                std::swap(a, b);
            uint32_t root = a;
            if (Parent(a).compare_exchange_strong(root, b, std::memory_order_relaxed))
                return;
        }
    }

private:
    std::atomic_ref<uint32_t> Parent(uint32_t i) { return std::atomic_ref<uint32_t>(m_parent[i]); }
    ScratchVector<uint32_t> m_parent;
};

double Determinant4(const double m[16])
{
    // Column-major: m[c * 4 + r].
    auto at = [m](int r, int c) { return m[c * 4 + r]; };
    double det = 0.0;
    for (int c = 0; c < 4; ++c) {
        int cols[3], n = 0;
        for (int k = 0; k < 4; ++k)
            if (k != c)
                cols[n++] = k;
        const double minor = at(1, cols[0]) * (at(2, cols[1]) * at(3, cols[2]) - at(3, cols[1]) * at(2, cols[2])) -
                             at(1, cols[1]) * (at(2, cols[0]) * at(3, cols[2]) - at(3, cols[0]) * at(2, cols[2])) +
                             at(1, cols[2]) * (at(2, cols[0]) * at(3, cols[1]) - at(3, cols[0]) * at(2, cols[1]));
        det += (c % 2 == 0 ? 1.0 : -1.0) * at(0, c) * minor;
    }
    return det;
}

// The directions faces turn to are grouped in cells of a cube around the
// origin: this many cells a side on each of its six faces, and one group
// more for triangles without a reliable direction (never left out).
constexpr int kDirectionCells = 8;
constexpr int kDirectionGroups = 6 * kDirectionCells * kDirectionCells + 1;
constexpr int kNoDirection = kDirectionGroups - 1;
// Triangles whose edges meet at a smaller sine than this have no reliable
// direction.
constexpr double kLeastEdgeSine = 1e-6;
// A group is left out only when each of its faces turns away from the
// viewer by at least this angle (radians): faces nearly edge-on stay to
// the renderer's own test.
constexpr double kEdgeOnMargin = 0.01;

// The unit normal of the triangle as drawn (its corners rounded to floats),
// or false when it has no reliable direction.
bool DrawnNormal(const CVertex& p0, const CVertex& p1, const CVertex& p2, double normal[3])
{
    const double q0[3] = {double(float(p0.x)), double(float(p0.y)), double(float(p0.z))};
    const double a[3] = {double(float(p1.x)) - q0[0], double(float(p1.y)) - q0[1], double(float(p1.z)) - q0[2]};
    const double b[3] = {double(float(p2.x)) - q0[0], double(float(p2.y)) - q0[1], double(float(p2.z)) - q0[2]};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (!std::isfinite(length) || !(length > kLeastEdgeSine * la * lb))
        return false;
    for (int i = 0; i < 3; ++i)
        normal[i] = c[i] / length;
    return true;
}

// The group of a unit direction: the cube face of its largest component,
// then the cell of the other two divided by that one.
int DirectionGroup(const double n[3])
{
    int major = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(n[i]) > std::fabs(n[major]))
            major = i;
    const double m = std::fabs(n[major]);
    auto cell = [m](double x) { return std::clamp(int((x / m + 1.0) * 0.5 * kDirectionCells), 0, kDirectionCells - 1); };
    const int face = 2 * major + (n[major] < 0.0 ? 1 : 0);
    return (face * kDirectionCells + cell(n[(major + 1) % 3])) * kDirectionCells + cell(n[(major + 2) % 3]);
}

// The order in which to draw the items: grouped (stably) by the direction
// their triangles face; each group is described as a cluster of the index
// array that the items, three indices each, fill in this order.
template <class ITEM, class CORNER>
UnfilledVector<uint32_t> GroupByFacingDirection(const UnfilledVector<ITEM>& items, CORNER corner,
                                               std::vector<SFacingCluster>& clusters)
{
    const size_t n = items.size();
    const size_t slices = ArraySliceCount(n);
    // Each item's normal, worked out once.
    UnfilledVector<double> normals(3 * n);
    auto normalOf = [&normals](size_t i, double u[3]) {
        for (int k = 0; k < 3; ++k)
            u[k] = normals[3 * i + size_t(k)];
    };
    UnfilledVector<uint16_t> group(n);
    // Each slice's items per group, then where they go.
    std::vector<std::vector<size_t>> counts(slices, std::vector<size_t>(kDirectionGroups, 0));
    ForArraySlices(n, slices, [&](size_t slice, size_t begin, size_t end) {
        std::vector<size_t>& count = counts[slice];
        for (size_t i = begin; i < end; ++i) {
            double* u = &normals[3 * i];
            group[i] = uint16_t(DrawnNormal(corner(items[i], 0), corner(items[i], 1), corner(items[i], 2), u)
                                    ? DirectionGroup(u)
                                    : kNoDirection);
            ++count[group[i]];
        }
    });
    std::vector<size_t> start(kDirectionGroups + 1, 0);
    {
        size_t next = 0;
        for (int g = 0; g < kDirectionGroups; ++g) {
            start[size_t(g)] = next;
            for (size_t slice = 0; slice < slices; ++slice) {
                const size_t c = counts[slice][size_t(g)];
                counts[slice][size_t(g)] = next;
                next += c;
            }
        }
        start[kDirectionGroups] = next;
    }
    UnfilledVector<uint32_t> order(n);
    ForArraySlices(n, slices, [&](size_t slice, size_t begin, size_t end) {
        std::vector<size_t>& fill = counts[slice];
        for (size_t i = begin; i < end; ++i)
            order[fill[group[i]]++] = uint32_t(i);
    });
    UnfilledVector<uint16_t>().swap(group);
    // The groups' clusters, the cones worked out on the slices of the groups.
    clusters.assign(kDirectionGroups, SFacingCluster());
    ForArraySlices(kDirectionGroups, std::min<size_t>(slices, kDirectionGroups), [&](size_t, size_t begin, size_t end) {
        for (size_t g = begin; g < end; ++g) {
            const size_t first = start[g], last = start[g + 1];
            if (first == last)
                continue;
            SFacingCluster& cluster = clusters[g];
            cluster.firstIndex = uint32_t(3 * first);
            cluster.indexCount = uint32_t(3 * (last - first));
            if (g == size_t(kNoDirection))
                continue;
            // The cone about the mean direction that holds every face's.
            double sum[3] = {0.0, 0.0, 0.0};
            for (size_t i = first; i < last; ++i) {
                double u[3];
                normalOf(order[i], u);
                for (int k = 0; k < 3; ++k)
                    sum[k] += u[k];
            }
            const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
            if (length > 0.0) {
                double leastCos = 1.0;
                for (size_t i = first; i < last; ++i) {
                    double u[3];
                    normalOf(order[i], u);
                    leastCos = std::min(leastCos, (sum[0] * u[0] + sum[1] * u[1] + sum[2] * u[2]) / length);
                }
                const double halfAngle = std::acos(std::clamp(leastCos, -1.0, 1.0)) + kEdgeOnMargin;
                for (int k = 0; k < 3; ++k)
                    cluster.axis[k] = float(sum[k] / length);
                if (halfAngle < PI / 2)
                    cluster.hiddenBelow = float(-std::sin(halfAngle));
            }
        }
    });
    // Empty groups have no cluster.
    std::erase_if(clusters, [](const SFacingCluster& c) { return c.indexCount == 0; });
    return order;
}

// Meshes of at least this many drawn triangles are drawn in the order of
// their places (smaller ones keep the mesh's order).
constexpr size_t kSpatialOrderLeast = size_t(1) << 14;
// Bits per axis of the grid whose cells order the triangles.
constexpr int kSpatialBits = 10;
constexpr uint32_t kSpatialCells = 1u << kSpatialBits;
// How many items ahead a pass through memory in no order asks for what it
// will read.
constexpr size_t kPrefetchAhead = 16;
// Bits of the key sorted per pass of the radix sort.
constexpr int kRadixBits = 10;

// A model of the software renderer's vertex cache: a draw's indices are
// shaded in segments of kFetchSegmentTriangles triangles, each segment
// with a cache of kFetchSlots vertices, a vertex in the slot of its index
// modulo the slots (a vertex whose slot another took is shaded again).
constexpr size_t kFetchSegmentTriangles = 341; // 1024 indices, whole triangles
constexpr uint32_t kFetchSlots = 256;

class CFetchCache {
public:
    CFetchCache() { StartRun(); }
    // A draw run starts: an empty cache and a new segment.
    void StartRun()
    {
        m_slots.fill(kNone);
        m_left = kFetchSegmentTriangles;
    }
    // A triangle's three indices follow (a full segment is shaded first).
    void NextTriangle()
    {
        if (m_left == 0)
            StartRun();
        --m_left;
    }
    bool Holds(uint32_t index) const { return index != kNone && m_slots[index % kFetchSlots] == index; }
    void Fetch(uint32_t index) { m_slots[index % kFetchSlots] = index; }

private:
    std::array<uint32_t, kFetchSlots> m_slots;
    size_t m_left = 0;
};

// The bits of x spread to every third place (x below 2^10).
uint32_t SpreadBits(uint32_t x)
{
    x &= 0x3ffu;
    x = (x | (x << 16)) & 0x030000ffu;
    x = (x | (x << 8)) & 0x0300f00fu;
    x = (x | (x << 4)) & 0x030c30c3u;
    x = (x | (x << 2)) & 0x09249249u;
    return x;
}

// The items in the order of their places along a Z-order curve through a
// grid over their box (each item placed at the mean of its three corners),
// so that neighbours in the mesh are neighbours in the drawing, whatever
// order the mesh has them in: the renderer then finds a corner it has
// just transformed in its vertex cache, and the memory it reads in its
// caches. Ties keep the mesh's order.
template <class ITEM, class CORNER>
UnfilledVector<ITEM> InPlaceOrder(const UnfilledVector<ITEM>& items, CORNER corner)
{
    const size_t n = items.size();
    const size_t slices = ArraySliceCount(n);
    UnfilledVector<float> centres(3 * n);
    // Each slice's box of the centres.
    std::vector<std::array<double, 6>> boxes(slices, {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY});
    ForArraySlices(n, slices, [&](size_t slice, size_t begin, size_t end) {
        double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (size_t i = begin; i < end; ++i) {
            // The corners of a mesh in no order lie anywhere in memory: they
            // are asked for ahead.
            if (i + kPrefetchAhead < end)
                for (int k = 0; k < 3; ++k)
                    __builtin_prefetch(&corner(items[i + kPrefetchAhead], k));
            const CVertex& a = corner(items[i], 0);
            const CVertex& b = corner(items[i], 1);
            const CVertex& c = corner(items[i], 2);
            const double m[3] = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
            for (int k = 0; k < 3; ++k) {
                centres[3 * i + size_t(k)] = std::isfinite(m[k]) ? float(m[k]) : 0.0f;
                if (std::isfinite(m[k])) {
                    lo[k] = std::min(lo[k], m[k]);
                    hi[k] = std::max(hi[k], m[k]);
                }
            }
        }
        boxes[slice] = {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
    });
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const std::array<double, 6>& box : boxes)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], box[size_t(k)]);
            hi[k] = std::max(hi[k], box[3 + size_t(k)]);
        }
    double scale[3];
    for (int k = 0; k < 3; ++k) {
        const double extent = hi[k] - lo[k];
        scale[k] = extent > 0.0 && std::isfinite(extent) ? (kSpatialCells - 1) / extent : 0.0;
        if (!std::isfinite(lo[k]))
            lo[k] = 0.0;
    }
    // Key in the high half, item index in the low half.
    UnfilledVector<uint64_t> keys(n), swap(n);
    ForArraySlices(n, slices, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            uint32_t cell[3];
            for (int k = 0; k < 3; ++k) {
                const double x = (double(centres[3 * i + size_t(k)]) - lo[k]) * scale[k];
                cell[k] = std::isfinite(x) ? uint32_t(std::clamp(x, 0.0, double(kSpatialCells - 1))) : 0u;
            }
            const uint64_t key = SpreadBits(cell[0]) | (SpreadBits(cell[1]) << 1) | (SpreadBits(cell[2]) << 2);
            keys[i] = (key << 32) | uint64_t(i);
        }
    });
    // A stable least-significant-digit radix sort of the keys: each slice
    // counts its digits, then moves its keys behind those of the same digit
    // in the slices before it.
    constexpr size_t kBuckets = size_t(1) << kRadixBits;
    std::vector<std::vector<size_t>> counts(slices, std::vector<size_t>(kBuckets));
    for (int shift = 32; shift < 32 + 3 * kSpatialBits; shift += kRadixBits) {
        ForArraySlices(n, slices, [&](size_t slice, size_t begin, size_t end) {
            std::vector<size_t>& count = counts[slice];
            std::fill(count.begin(), count.end(), size_t(0));
            for (size_t i = begin; i < end; ++i)
                ++count[(keys[i] >> shift) & (kBuckets - 1)];
        });
        size_t next = 0;
        for (size_t bucket = 0; bucket < kBuckets; ++bucket)
            for (size_t slice = 0; slice < slices; ++slice) {
                const size_t c = counts[slice][bucket];
                counts[slice][bucket] = next;
                next += c;
            }
        ForArraySlices(n, slices, [&](size_t slice, size_t begin, size_t end) {
            std::vector<size_t>& place = counts[slice];
            for (size_t i = begin; i < end; ++i)
                swap[place[(keys[i] >> shift) & (kBuckets - 1)]++] = keys[i];
        });
        keys.swap(swap);
    }
    UnfilledVector<uint64_t>().swap(swap);
    // Items in one cell in the order of their places too, so that the
    // order does not depend on the mesh's.
    auto centreOf = [&centres](uint64_t k) {
        const size_t i = size_t(k & 0xffffffffu);
        return std::array<float, 3>{centres[3 * i], centres[3 * i + 1], centres[3 * i + 2]};
    };
    ForArraySlices(n, slices, [&](size_t, size_t begin, size_t end) {
        // A run of equal cells belongs to the slice where it starts.
        size_t first = begin;
        while (first > 0 && first < n && (keys[first] >> 32) == (keys[first - 1] >> 32))
            ++first;
        while (first < end) {
            size_t last = first + 1;
            while (last < n && (keys[last] >> 32) == (keys[first] >> 32))
                ++last;
            if (last - first > 1)
                std::stable_sort(keys.begin() + std::ptrdiff_t(first), keys.begin() + std::ptrdiff_t(last),
                                 [&](uint64_t a, uint64_t b) { return centreOf(a) < centreOf(b); });
            first = last;
        }
    });
    UnfilledVector<float>().swap(centres);
    UnfilledVector<ITEM> ordered(n);
    ForArraySlices(n, slices, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (i + kPrefetchAhead < end)
                __builtin_prefetch(&items[size_t(keys[i + kPrefetchAhead] & 0xffffffffu)]);
            ordered[i] = items[size_t(keys[i] & 0xffffffffu)];
        }
    });
    return ordered;
}

} // namespace

int ClosedSurfaceFacing(std::span<const uint32_t> corners, const CVertex* points, size_t pointCount)
{
    const size_t triangles = corners.size() / 3;
    const size_t slices = ArraySliceCount(triangles);
    auto degenerate = [&](size_t t) {
        const uint32_t* c = &corners[3 * t];
        return c[0] == c[1] || c[1] == c[2] || c[0] == c[2];
    };
    // A slice that finds the mesh not closed says so to the others.
    std::atomic<bool> open{false};
    // The directed edges leaving each point, sorted.
    ScratchVector<uint32_t> start(pointCount + 1, 0);
    std::vector<size_t> drawnIn(slices, 0);
    ForArraySlices(triangles, slices, [&](size_t slice, size_t begin, size_t end) {
        size_t drawn = 0;
        for (size_t t = begin; t < end; ++t) {
            if (degenerate(t))
                continue;
            ++drawn;
            for (int k = 0; k < 3; ++k) {
                const uint32_t c = corners[3 * t + size_t(k)];
                if (c >= pointCount) {
                    open = true;
                    return;
                }
                std::atomic_ref<uint32_t>(start[c + 1]).fetch_add(1, std::memory_order_relaxed);
            }
        }
        drawnIn[slice] = drawn;
    });
    if (open || std::accumulate(drawnIn.begin(), drawnIn.end(), size_t(0)) == 0)
        return FACING_MIXED;
    std::partial_sum(start.begin(), start.end(), start.begin());
    UnfilledVector<uint32_t> to(start.back());
    {
        ScratchVector<uint32_t> fill(start.begin(), start.end() - 1);
        ForArraySlices(triangles, slices, [&](size_t, size_t begin, size_t end) {
            for (size_t t = begin; t < end; ++t) {
                if (degenerate(t))
                    continue;
                for (int k = 0; k < 3; ++k) {
                    const uint32_t at = std::atomic_ref<uint32_t>(fill[corners[3 * t + size_t(k)]])
                                            .fetch_add(1, std::memory_order_relaxed);
                    to[at] = corners[3 * t + size_t((k + 1) % 3)];
                }
            }
        });
    }
    ForArraySlices(pointCount, [&](size_t, size_t begin, size_t end) {
        for (size_t a = begin; a < end && !open; ++a) {
            const auto first = to.begin() + start[a], last = to.begin() + start[a + 1];
            std::sort(first, last);
            if (std::adjacent_find(first, last) != last)
                open = true; // an edge used twice the same way
        }
    });
    if (open)
        return FACING_MIXED;
    // Each edge a -> b needs its partner b -> a.
    ForArraySlices(pointCount, [&](size_t, size_t begin, size_t end) {
        for (size_t a = begin; a < end && !open; ++a)
            for (uint32_t e = start[a]; e < start[a + 1]; ++e) {
                const uint32_t b = to[e];
                if (!std::binary_search(to.begin() + start[b], to.begin() + start[b + 1], uint32_t(a))) {
                    open = true;
                    break;
                }
            }
    });
    if (open)
        return FACING_MIXED;
    UnfilledVector<uint32_t>().swap(to);
    ScratchVector<uint32_t>().swap(start);

    // The connected pieces, each named by its least point (a point's parent
    // is never above it).
    UnfilledVector<uint32_t> piece(pointCount);
    {
        CPieces pieces(pointCount);
        ForArraySlices(triangles, slices, [&](size_t, size_t begin, size_t end) {
            for (size_t t = begin; t < end; ++t) {
                if (degenerate(t))
                    continue;
                const uint32_t* c = &corners[3 * t];
                pieces.Join(c[0], c[1]);
                pieces.Join(c[1], c[2]);
            }
        });
        ForArraySlices(pointCount, [&](size_t, size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                piece[i] = pieces.Find(uint32_t(i));
        });
    }
    // The box of the drawn corners.
    std::vector<std::array<double, 6>> boxes(slices, {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY});
    ForArraySlices(triangles, slices, [&](size_t slice, size_t begin, size_t end) {
        double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (size_t t = begin; t < end; ++t) {
            if (degenerate(t))
                continue;
            for (int k = 0; k < 3; ++k) {
                const CVertex& p = points[corners[3 * t + size_t(k)]];
                const double xyz[3] = {p.x, p.y, p.z};
                for (int i = 0; i < 3; ++i) {
                    lo[i] = std::min(lo[i], xyz[i]);
                    hi[i] = std::max(hi[i], xyz[i]);
                }
            }
        }
        boxes[slice] = {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
    });
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const std::array<double, 6>& box : boxes)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], box[size_t(k)]);
            hi[k] = std::max(hi[k], box[3 + size_t(k)]);
        }
    // The signed volume of each connected piece, about the box's centre:
    // each slice sums its triangles per piece, and the slices' sums are
    // added in slice order.
    const double o[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    std::vector<std::unordered_map<uint32_t, double>> sliceVolumes(slices);
    ForArraySlices(triangles, slices, [&](size_t slice, size_t begin, size_t end) {
        std::unordered_map<uint32_t, double>& volumes = sliceVolumes[slice];
        uint32_t lastPiece = kNone;
        double sum = 0.0;
        auto flush = [&] {
            if (lastPiece != kNone)
                volumes[lastPiece] += sum;
        };
        for (size_t t = begin; t < end; ++t) {
            if (degenerate(t))
                continue;
            const uint32_t* c = &corners[3 * t];
            double q[3][3];
            for (int k = 0; k < 3; ++k) {
                const CVertex& p = points[c[k]];
                q[k][0] = p.x - o[0];
                q[k][1] = p.y - o[1];
                q[k][2] = p.z - o[2];
            }
            const double cross[3] = {q[1][1] * q[2][2] - q[1][2] * q[2][1], q[1][2] * q[2][0] - q[1][0] * q[2][2],
                                     q[1][0] * q[2][1] - q[1][1] * q[2][0]};
            const uint32_t at = piece[c[0]];
            if (at != lastPiece) {
                flush();
                lastPiece = at;
                sum = 0.0;
            }
            sum += q[0][0] * cross[0] + q[0][1] * cross[1] + q[0][2] * cross[2];
        }
        flush();
    });
    std::map<uint32_t, double> volume;
    for (const std::unordered_map<uint32_t, double>& volumes : sliceVolumes)
        for (const auto& [at, sum] : volumes)
            volume[at] += sum;
    const double diagonal = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    const double flat = kFlatVolumeShare * diagonal * diagonal * diagonal;
    int outward = 0, inward = 0;
    for (const auto& [at, v] : volume) {
        if (v > flat)
            ++outward;
        else if (v < -flat)
            ++inward;
        else
            return FACING_MIXED;
    }
    if (inward == 0)
        return FACING_OUTWARD;
    return outward == 0 ? FACING_INWARD : FACING_MIXED;
}

unsigned CullableFaces(int facing, const float box[6], const double clip[16])
{
    if (facing != FACING_OUTWARD && facing != FACING_INWARD)
        return 0;
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {box[(corner & 1) ? 3 : 0], box[(corner & 2) ? 4 : 1], box[(corner & 4) ? 5 : 2]};
        double c[4];
        for (int r = 0; r < 4; ++r)
            c[r] = clip[r] * p[0] + clip[4 + r] * p[1] + clip[8 + r] * p[2] + clip[12 + r];
        // In front of the eye and beyond the near plane (z > -w).
        if (!(c[3] > 0.0) || !(c[2] + c[3] > kNearPlaneMargin * c[3]))
            return 0;
    }
    // The map to the screen keeps the turning sense of OpenGL's standard
    // projections (counter-clockwise faces towards the eye) when the
    // determinant is negative, as for glOrtho or glFrustum after a rotation.
    const double det = Determinant4(clip);
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det))
        return 0;
    const bool mirrored = det > 0.0;
    const bool cullFront = (facing == FACING_INWARD) != mirrored;
    return cullFront ? GL_FRONT : GL_BACK;
}

std::vector<std::pair<uint32_t, uint32_t>> VisibleIndexRuns(const std::vector<SFacingCluster>& clusters,
                                                             size_t indexCount, unsigned hidden,
                                                             const double clip[16])
{
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    if (clusters.empty()) {
        runs.emplace_back(0u, uint32_t(indexCount));
        return runs;
    }
    // A triangle with model edges a and b covers the window counter-clockwise
    // (a front face) when (x row x y row) . (a x b) > 0.
    double toViewer[3] = {clip[4] * clip[9] - clip[8] * clip[5], clip[8] * clip[1] - clip[0] * clip[9],
                          clip[0] * clip[5] - clip[4] * clip[1]};
    const double length = std::sqrt(toViewer[0] * toViewer[0] + toViewer[1] * toViewer[1] + toViewer[2] * toViewer[2]);
    // A parallel projection: w does not depend on the place, and is positive.
    const bool parallel = clip[3] == 0.0 && clip[7] == 0.0 && clip[11] == 0.0 && clip[15] > 0.0;
    const bool leaveOut =
        (hidden == GL_BACK || hidden == GL_FRONT) && parallel && length > 0.0 && std::isfinite(length);
    // Culled are the faces whose normals turn against this direction.
    const double side = hidden == GL_BACK ? 1.0 : -1.0;
    if (leaveOut)
        for (double& x : toViewer)
            x *= side / length;
    for (const SFacingCluster& c : clusters) {
        const double dot = toViewer[0] * c.axis[0] + toViewer[1] * c.axis[1] + toViewer[2] * c.axis[2];
        if (leaveOut && dot < double(c.hiddenBelow))
            continue;
        runs.emplace_back(c.firstIndex, c.indexCount);
    }
    return runs;
}

SShadedMeshArrays BuildShadedMeshArrays(const CTrirep& mesh, const VertexRoom& room)
{
    SShadedMeshArrays arrays;
    if (!mesh.GetTriangles() || !mesh.GetVertices())
        return arrays;
    const CVertexArray& vertices = *mesh.GetVertices();
    int vertexCount = int(vertices.GetSize());
    const CVertex* v = vertices.GetData();
    const CNormalArray* normals = mesh.m_pNormals.get();
    const int normalCount = normals ? int(normals->GetSize()) : 0;
    const float* n = normals ? normals->GetFloats() : nullptr;
    const CTripelArray& triangles = *mesh.GetTriangles();
    const int count = int(triangles.GetSize());

    // Most vertices carry one normal: the first pair of each vertex is kept
    // in two flat arrays, further pairs in a map.
    std::vector<int> firstNormal;
    std::vector<uint32_t> firstIndex;
    std::unordered_map<uint64_t, uint32_t> morePairs;

    auto add = [&](int vertex, int normal) {
        const CVertex& p = v[vertex];
        const float* q = normal >= 0 ? n + 3 * size_t(normal) : kUpNormal;
        const uint32_t index = uint32_t(arrays.VertexCount());
        arrays.vertices.insert(arrays.vertices.end(), {float(p.x), float(p.y), float(p.z), q[0], q[1], q[2]});
        return index;
    };
    auto isDrawn = [&](const CTripel* tri) {
        if (!tri || !tri->m_Active)
            return false;
        for (int c : tri->m_VertexCorners)
            if (c < 0 || c >= vertexCount)
                return false;
        return true;
    };
    // The drawn triangles with the normal in force at each corner, as the
    // immediate-mode pass sends them (in the mesh's order: a corner without
    // a valid normal keeps the one before).
    struct SDrawn {
        int vertex[3];
        int corner[3];
    };
    UnfilledVector<SDrawn> drawn;
    {
        // Each slice writes its drawn triangles from the start of its own
        // range; corners before its first valid normal take the normal in
        // force at the end of the slices before it, filled in afterwards,
        // and the slices' runs are then closed up in slice order.
        constexpr int kNormalBefore = kDefaultNormal - 1;
        const size_t slices = ArraySliceCount(size_t(count));
        std::vector<size_t> drawnIn(slices, 0);
        std::vector<int> lastNormal(slices, kNormalBefore);
        drawn.resize(size_t(count));
        ForArraySlices(size_t(count), slices, [&](size_t slice, size_t begin, size_t end) {
            size_t at = begin;
            int current = kNormalBefore;
            for (size_t t = begin; t < end; ++t) {
                const CTripel* tri = triangles.GetAt(INT_PTR(t));
                if (!isDrawn(tri))
                    continue;
                SDrawn& d = drawn[at++];
                for (int k = 0; k < 3; ++k) {
                    d.vertex[k] = tri->m_VertexCorners[k];
                    const int normal = tri->m_NormalCorners[k];
                    if (normal >= 0 && normal < normalCount)
                        current = normal;
                    d.corner[k] = current;
                }
            }
            drawnIn[slice] = at - begin;
            lastNormal[slice] = current;
        });
        size_t next = 0;
        int current = kDefaultNormal;
        for (size_t slice = 0; slice < slices; ++slice) {
            const size_t begin = SliceStart(size_t(count), slices, slice);
            for (size_t i = begin; i < begin + drawnIn[slice]; ++i) {
                SDrawn& d = drawn[i];
                bool before = false;
                for (int& corner : d.corner)
                    if (corner == kNormalBefore) {
                        corner = current;
                        before = true;
                    }
                if (!before)
                    break;
            }
            if (next != begin)
                std::copy(drawn.begin() + std::ptrdiff_t(begin), drawn.begin() + std::ptrdiff_t(begin + drawnIn[slice]),
                          drawn.begin() + std::ptrdiff_t(next));
            next += drawnIn[slice];
            if (lastNormal[slice] != kNormalBefore)
                current = lastNormal[slice];
        }
        drawn.resize(next);
    }
    // A large mesh is drawn in the order of its triangles' places, and its
    // positions are numbered in the order the drawing first uses them, so
    // that the passes below read memory near the last they read.
    ScratchVector<CVertex> placed;
    if (drawn.size() >= kSpatialOrderLeast) {
        drawn = InPlaceOrder(drawn, [v](const SDrawn& d, int k) -> const CVertex& { return v[d.vertex[k]]; });
        // Each position's first use (corner 3 t + k), then its number: the
        // count of positions used first before it.
        const size_t slices = ArraySliceCount(drawn.size());
        UnfilledVector<uint32_t> renumbered(static_cast<size_t>(vertexCount));
        ForArraySlices(size_t(vertexCount), slices, [&](size_t, size_t begin, size_t end) {
            std::fill(renumbered.begin() + std::ptrdiff_t(begin), renumbered.begin() + std::ptrdiff_t(end), kNone);
        });
        ForArraySlices(drawn.size(), slices, [&](size_t, size_t begin, size_t end) {
            for (size_t t = begin; t < end; ++t)
                for (int k = 0; k < 3; ++k) {
                    const uint32_t use = uint32_t(3 * t + size_t(k));
                    std::atomic_ref<uint32_t> first(renumbered[size_t(drawn[t].vertex[k])]);
                    uint32_t seen = first.load(std::memory_order_relaxed);
                    while (use < seen && !first.compare_exchange_weak(seen, use, std::memory_order_relaxed)) {
                    }
                }
        });
        auto isFirstUse = [&](size_t t, int k) {
            return renumbered[size_t(drawn[t].vertex[k])] == uint32_t(3 * t + size_t(k));
        };
        std::vector<size_t> firstUses(slices + 1, 0);
        ForArraySlices(drawn.size(), slices, [&](size_t slice, size_t begin, size_t end) {
            size_t uses = 0;
            for (size_t t = begin; t < end; ++t)
                for (int k = 0; k < 3; ++k)
                    uses += isFirstUse(t, k) ? 1 : 0;
            firstUses[slice + 1] = uses;
        });
        std::partial_sum(firstUses.begin(), firstUses.end(), firstUses.begin());
        placed.resize(firstUses.back());
        // The numbers of the positions used first in a slice are the
        // slice's own; the corners are renumbered once all are known.
        UnfilledVector<uint32_t> number(drawn.size() * 3);
        ForArraySlices(drawn.size(), slices, [&](size_t slice, size_t begin, size_t end) {
            uint32_t next = uint32_t(firstUses[slice]);
            for (size_t t = begin; t < end; ++t)
                for (int k = 0; k < 3; ++k)
                    if (isFirstUse(t, k)) {
                        placed[next] = v[drawn[t].vertex[k]];
                        number[3 * t + size_t(k)] = next++;
                    }
        });
        ForArraySlices(drawn.size(), slices, [&](size_t, size_t begin, size_t end) {
            for (size_t t = begin; t < end; ++t)
                for (int k = 0; k < 3; ++k)
                    drawn[t].vertex[k] = int(number[renumbered[size_t(drawn[t].vertex[k])]]);
        });
        v = placed.data();
        vertexCount = int(placed.size());
    }
    // The triangles in the order of the drawing; the normal of a triangle
    // further on is asked for ahead (a mesh in no order has its normals
    // anywhere in memory).
    auto forEachTriangle = [&](auto&& visit) {
        for (size_t t = 0; t < drawn.size(); ++t) {
            if (n && t + kPrefetchAhead < drawn.size())
                __builtin_prefetch(n + 3 * size_t(std::max(drawn[t + kPrefetchAhead].corner[2], 0)));
            visit(drawn[t].vertex, drawn[t].corner);
        }
    };

    UnfilledVector<uint32_t> drawnCorners(drawn.size() * 3);
    {
        const size_t slices = ArraySliceCount(drawn.size());
        std::vector<char> flatIn(slices, 1);
        ForArraySlices(drawn.size(), slices, [&](size_t slice, size_t begin, size_t end) {
            bool flat = true;
            for (size_t t = begin; t < end; ++t) {
                const SDrawn& d = drawn[t];
                flat = flat && d.corner[0] == d.corner[1] && d.corner[1] == d.corner[2];
                for (int k = 0; k < 3; ++k)
                    drawnCorners[3 * t + size_t(k)] = uint32_t(d.vertex[k]);
            }
            flatIn[slice] = flat ? 1 : 0;
        });
        arrays.flat = std::all_of(flatIn.begin(), flatIn.end(), [](char f) { return f != 0; });
    }
    // A closed mesh may be drawn with its hidden faces culled: its triangles
    // are grouped by the direction they face, so that whole groups facing
    // away can be left out of a parallel projection's draw.
    arrays.facing = ClosedSurfaceFacing(drawnCorners, v, size_t(vertexCount));
    if (arrays.facing != FACING_MIXED) {
        const UnfilledVector<uint32_t> order = GroupByFacingDirection(
            drawn, [v](const SDrawn& d, int k) -> const CVertex& { return v[d.vertex[k]]; }, arrays.clusters);
        UnfilledVector<SDrawn> grouped(drawn.size());
        ForArraySlices(drawn.size(), [&](size_t, size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                if (i + kPrefetchAhead < end)
                    __builtin_prefetch(&drawn[order[i + kPrefetchAhead]]);
                grouped[i] = drawn[order[i]];
            }
        });
        drawn.swap(grouped);
    }
    UnfilledVector<uint32_t>().swap(drawnCorners);
    // The box of the drawn positions.
    auto setBox = [&arrays] {
        const std::span<const float> vertices = arrays.Vertices();
        const size_t n = arrays.VertexCount();
        for (int i = 0; i < 3; ++i) {
            arrays.box[i] = n ? INFINITY : 0.0f;
            arrays.box[3 + i] = n ? -INFINITY : 0.0f;
        }
        const size_t slices = ArraySliceCount(n);
        std::vector<std::array<float, 6>> boxes(slices, {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY});
        ForArraySlices(n, slices, [&](size_t slice, size_t begin, size_t end) {
            std::array<float, 6>& box = boxes[slice];
            for (size_t k = begin; k < end; ++k)
                for (size_t i = 0; i < 3; ++i) {
                    const float x = vertices[k * SShadedMeshArrays::kFloatsPerVertex + i];
                    box[i] = std::min(box[i], x);
                    box[3 + i] = std::max(box[3 + i], x);
                }
        });
        for (const std::array<float, 6>& box : boxes)
            for (size_t i = 0; i < 3; ++i) {
                arrays.box[i] = std::min(arrays.box[i], box[i]);
                arrays.box[3 + i] = std::max(arrays.box[3 + i], box[3 + i]);
            }
    };

    if (arrays.flat) {
        // Each triangle's normal rides on the corner that the renderer
        // shades last, a vertex of its own; its other two corners may use
        // any vertex at their positions. They take the latest vertex at the
        // position, and each triangle is turned (its corners cycled, which
        // keeps its sense) so that the corner that gets the new vertex is
        // one whose latest vertex the renderer no longer holds: the others
        // then cost no shading at all.
        //
        // A large mesh is worked in slices of whole draw runs (of whole
        // segments of the renderer without runs), each slice with vertices
        // of its own: the renderer starts its cache afresh at each, so only
        // the few vertices a slice could have shared with the one before are
        // repeated. Each slice's vertices start at a multiple of the cache's
        // slots (the gap filled with copies of a vertex of the slice), so
        // that the slots the cache model gives them are the renderer's.
        const size_t triangleCount = drawn.size();
        // Where each draw run starts (in triangles): the renderer's cache
        // starts empty there.
        std::vector<size_t> runStarts;
        for (const SFacingCluster& c : arrays.clusters)
            runStarts.push_back(c.firstIndex / 3);
        const size_t wanted = ArraySliceCount(triangleCount);
        std::vector<size_t> sliceStarts{0};
        for (size_t s = 1; s < wanted; ++s) {
            size_t at = SliceStart(triangleCount, wanted, s);
            if (runStarts.empty()) {
                at = at / kFetchSegmentTriangles * kFetchSegmentTriangles;
            } else {
                const auto run = std::lower_bound(runStarts.begin(), runStarts.end(), at);
                at = run == runStarts.end() ? triangleCount : *run;
            }
            if (at > sliceStarts.back() && at < triangleCount)
                sliceStarts.push_back(at);
        }
        sliceStarts.push_back(triangleCount);
        const size_t slices = sliceStarts.size() - 1;
        struct SFlatSlice {
            ScratchVector<float> vertices;
            size_t firstVertex = 0;
        };
        std::vector<SFlatSlice> parts(slices, SFlatSlice{ScratchVector<float>()});
        // Each slice writes its indices where they end up, numbered from its
        // own first vertex; the place of that vertex is added below.
        arrays.indices.resize(triangleCount * 3);
        ForArraySlices(slices, slices, [&](size_t slice, size_t, size_t) {
            SFlatSlice& part = parts[slice];
            const size_t first = sliceStarts[slice], last = sliceStarts[slice + 1];
            // The latest vertex of each position, kept only for the range
            // of positions the slice uses (the slices of a mesh grouped by
            // facing directions may each use most of them).
            int lowest = vertexCount, highest = -1;
            for (size_t t = first; t < last; ++t)
                for (const int vertex : drawn[t].vertex) {
                    lowest = std::min(lowest, vertex);
                    highest = std::max(highest, vertex);
                }
            if (highest < lowest)
                return;
            ScratchVector<uint32_t> latestOfRange(size_t(highest - lowest) + 1, kNone);
            auto latest = [&latestOfRange, lowest](int vertex) -> uint32_t& {
                return latestOfRange[size_t(vertex - lowest)];
            };
            uint32_t* out = arrays.indices.data() + first * 3;
            CFetchCache cache;
            size_t nextRun = size_t(std::lower_bound(runStarts.begin(), runStarts.end(), first) - runStarts.begin());
            part.vertices.reserve((last - first) * SShadedMeshArrays::kFloatsPerVertex * 5 / 4);
            for (size_t t = first; t < last; ++t) {
                if (n && t + kPrefetchAhead < last)
                    __builtin_prefetch(n + 3 * size_t(std::max(drawn[t + kPrefetchAhead].corner[2], 0)));
                if (nextRun < runStarts.size() && runStarts[nextRun] == t) {
                    ++nextRun;
                    cache.StartRun();
                }
                cache.NextTriangle();
                const int (&vertex)[3] = drawn[t].vertex;
                const int (&corner)[3] = drawn[t].corner;
                int lastCorner = 2;
                if (cache.Holds(latest(vertex[2]))) {
                    if (!cache.Holds(latest(vertex[0])))
                        lastCorner = 0;
                    else if (!cache.Holds(latest(vertex[1])))
                        lastCorner = 1;
                }
                for (int step = 1; step <= 3; ++step) {
                    const int k = (lastCorner + step) % 3;
                    uint32_t& at = latest(vertex[k]);
                    if (k == lastCorner || at == kNone) {
                        at = uint32_t(part.vertices.size() / SShadedMeshArrays::kFloatsPerVertex);
                        const CVertex& p = v[vertex[k]];
                        const float* q = corner[k] >= 0 ? n + 3 * size_t(corner[k]) : kUpNormal;
                        part.vertices.insert(part.vertices.end(), {float(p.x), float(p.y), float(p.z), q[0], q[1], q[2]});
                    }
                    cache.Fetch(at);
                    *out++ = at;
                }
            }
        });
        // The slices' vertices and indices behind each other.
        size_t vertexTotal = 0;
        for (SFlatSlice& part : parts) {
            vertexTotal = (vertexTotal + kFetchSlots - 1) / kFetchSlots * kFetchSlots;
            part.firstVertex = vertexTotal;
            vertexTotal += part.vertices.size() / SShadedMeshArrays::kFloatsPerVertex;
        }
        const size_t floatTotal = vertexTotal * SShadedMeshArrays::kFloatsPerVertex;
        float* target = room ? room(floatTotal) : nullptr;
        if (target) {
            arrays.placedVertices = std::span<float>(target, floatTotal);
        } else {
            arrays.vertices.resize(floatTotal);
            target = arrays.vertices.data();
        }
        ForArraySlices(slices, slices, [&](size_t slice, size_t, size_t) {
            const SFlatSlice& part = parts[slice];
            float* out = target + part.firstVertex * SShadedMeshArrays::kFloatsPerVertex;
            std::copy(part.vertices.begin(), part.vertices.end(), out);
            // The gap before the next slice: copies of this slice's first vertex.
            const size_t end = slice + 1 < slices ? parts[slice + 1].firstVertex : vertexTotal;
            for (float* gap = out + part.vertices.size();
                 gap < target + end * SShadedMeshArrays::kFloatsPerVertex;
                 gap += SShadedMeshArrays::kFloatsPerVertex)
                std::copy(out, out + SShadedMeshArrays::kFloatsPerVertex, gap);
            const uint32_t offset = uint32_t(part.firstVertex);
            if (offset != 0)
                for (auto i = arrays.indices.begin() + std::ptrdiff_t(sliceStarts[slice] * 3),
                          e = arrays.indices.begin() + std::ptrdiff_t(sliceStarts[slice + 1] * 3);
                     i != e; ++i)
                    *i += offset;
        });
        setBox();
        return arrays;
    }

    // The index array is taken only now: the flat arrays above take theirs
    // where the scratch arrays before them were given back.
    arrays.indices.reserve(drawn.size() * 3);
    firstNormal.assign(size_t(vertexCount), 0);
    firstIndex.assign(size_t(vertexCount), kNone);
    arrays.vertices.reserve(size_t(vertexCount) * SShadedMeshArrays::kFloatsPerVertex);
    forEachTriangle([&](const int (&corners)[3], const int (&corner)[3]) {
        for (int k = 0; k < 3; ++k) {
            const int current = corner[k];
            const int vertex = corners[k];
            uint32_t& first = firstIndex[size_t(vertex)];
            uint32_t index;
            if (first == kNone) {
                first = index = add(vertex, current);
                firstNormal[size_t(vertex)] = current;
            } else if (firstNormal[size_t(vertex)] == current) {
                index = first;
            } else {
                const uint64_t key = (uint64_t(uint32_t(vertex)) << 32) | uint32_t(current);
                const auto found = morePairs.find(key);
                if (found != morePairs.end()) {
                    index = found->second;
                } else {
                    index = add(vertex, current);
                    morePairs.emplace(key, index);
                }
            }
            arrays.indices.push_back(index);
        }
    });
    setBox();
    return arrays;
}

} // namespace qap
