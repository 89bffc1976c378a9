#include "viewer/view/MeshArrays.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/DisjointSets.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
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
    // Each item's normal, worked out once.
    UnfilledVector<double> normals(3 * n);
    auto normalOf = [&normals](size_t i, double u[3]) {
        for (int k = 0; k < 3; ++k)
            u[k] = normals[3 * i + size_t(k)];
    };
    UnfilledVector<uint16_t> group(n);
    // The items per group, then where each group starts.
    std::vector<size_t> start(kDirectionGroups + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        double* u = &normals[3 * i];
        group[i] = uint16_t(DrawnNormal(corner(items[i], 0), corner(items[i], 1), corner(items[i], 2), u)
                                ? DirectionGroup(u)
                                : kNoDirection);
        ++start[size_t(group[i]) + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    UnfilledVector<uint32_t> order(n);
    {
        std::vector<size_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i)
            order[fill[group[i]]++] = uint32_t(i);
    }
    UnfilledVector<uint16_t>().swap(group);
    // The groups' clusters.
    clusters.assign(kDirectionGroups, SFacingCluster());
    for (size_t g = 0; g < size_t(kDirectionGroups); ++g) {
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
    UnfilledVector<float> centres(3 * n);
    // The centres and their box.
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (size_t i = 0; i < n; ++i) {
        // The corners of a mesh in no order lie anywhere in memory: they
        // are asked for ahead.
        if (i + kPrefetchAhead < n)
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
    double scale[3];
    for (int k = 0; k < 3; ++k) {
        const double extent = hi[k] - lo[k];
        scale[k] = extent > 0.0 && std::isfinite(extent) ? (kSpatialCells - 1) / extent : 0.0;
        if (!std::isfinite(lo[k]))
            lo[k] = 0.0;
    }
    // Key in the high half, item index in the low half.
    UnfilledVector<uint64_t> keys(n), swap(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t cell[3];
        for (int k = 0; k < 3; ++k) {
            const double x = (double(centres[3 * i + size_t(k)]) - lo[k]) * scale[k];
            cell[k] = std::isfinite(x) ? uint32_t(std::clamp(x, 0.0, double(kSpatialCells - 1))) : 0u;
        }
        const uint64_t key = SpreadBits(cell[0]) | (SpreadBits(cell[1]) << 1) | (SpreadBits(cell[2]) << 2);
        keys[i] = (key << 32) | uint64_t(i);
    }
    // A stable least-significant-digit radix sort of the keys: the digits
    // are counted, then each key moves behind those of smaller digits and
    // the earlier ones of its own.
    constexpr size_t kBuckets = size_t(1) << kRadixBits;
    std::vector<size_t> place(kBuckets);
    for (int shift = 32; shift < 32 + 3 * kSpatialBits; shift += kRadixBits) {
        std::fill(place.begin(), place.end(), size_t(0));
        for (size_t i = 0; i < n; ++i)
            ++place[(keys[i] >> shift) & (kBuckets - 1)];
        size_t next = 0;
        for (size_t& bucket : place) {
            const size_t c = bucket;
            bucket = next;
            next += c;
        }
        for (size_t i = 0; i < n; ++i)
            swap[place[(keys[i] >> shift) & (kBuckets - 1)]++] = keys[i];
        keys.swap(swap);
    }
    UnfilledVector<uint64_t>().swap(swap);
    // Items in one cell in the order of their places too, so that the
    // order does not depend on the mesh's.
    auto centreOf = [&centres](uint64_t k) {
        const size_t i = size_t(k & 0xffffffffu);
        return std::array<float, 3>{centres[3 * i], centres[3 * i + 1], centres[3 * i + 2]};
    };
    for (size_t first = 0; first < n;) {
        size_t last = first + 1;
        while (last < n && (keys[last] >> 32) == (keys[first] >> 32))
            ++last;
        if (last - first > 1)
            std::stable_sort(keys.begin() + std::ptrdiff_t(first), keys.begin() + std::ptrdiff_t(last),
                             [&](uint64_t a, uint64_t b) { return centreOf(a) < centreOf(b); });
        first = last;
    }
    UnfilledVector<float>().swap(centres);
    UnfilledVector<ITEM> ordered(n);
    for (size_t i = 0; i < n; ++i) {
        if (i + kPrefetchAhead < n)
            __builtin_prefetch(&items[size_t(keys[i + kPrefetchAhead] & 0xffffffffu)]);
        ordered[i] = items[size_t(keys[i] & 0xffffffffu)];
    }
    return ordered;
}

} // namespace

int ClosedSurfaceFacing(std::span<const uint32_t> corners, const CVertex* points, size_t pointCount)
{
    const size_t triangles = corners.size() / 3;
    auto degenerate = [&](size_t t) {
        const uint32_t* c = &corners[3 * t];
        return c[0] == c[1] || c[1] == c[2] || c[0] == c[2];
    };
    // The directed edges leaving each point, sorted.
    ScratchVector<uint32_t> start(pointCount + 1, 0);
    size_t drawn = 0;
    for (size_t t = 0; t < triangles; ++t) {
        if (degenerate(t))
            continue;
        ++drawn;
        for (int k = 0; k < 3; ++k) {
            const uint32_t c = corners[3 * t + size_t(k)];
            if (c >= pointCount)
                return FACING_MIXED;
            ++start[c + 1];
        }
    }
    if (drawn == 0)
        return FACING_MIXED;
    std::partial_sum(start.begin(), start.end(), start.begin());
    UnfilledVector<uint32_t> to(start.back());
    {
        ScratchVector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t t = 0; t < triangles; ++t) {
            if (degenerate(t))
                continue;
            for (int k = 0; k < 3; ++k)
                to[fill[corners[3 * t + size_t(k)]]++] = corners[3 * t + size_t((k + 1) % 3)];
        }
    }
    for (size_t a = 0; a < pointCount; ++a) {
        const auto first = to.begin() + start[a], last = to.begin() + start[a + 1];
        std::sort(first, last);
        if (std::adjacent_find(first, last) != last)
            return FACING_MIXED; // an edge used twice the same way
    }
    // Each edge a -> b needs its partner b -> a.
    for (size_t a = 0; a < pointCount; ++a)
        for (uint32_t e = start[a]; e < start[a + 1]; ++e) {
            const uint32_t b = to[e];
            if (!std::binary_search(to.begin() + start[b], to.begin() + start[b + 1], uint32_t(a)))
                return FACING_MIXED;
        }
    UnfilledVector<uint32_t>().swap(to);
    ScratchVector<uint32_t>().swap(start);

    // The connected pieces, each named by its root.
    UnfilledVector<uint32_t> piece(pointCount);
    {
        CDisjointSetsOf<uint32_t> pieces(pointCount);
        for (size_t t = 0; t < triangles; ++t) {
            if (degenerate(t))
                continue;
            const uint32_t* c = &corners[3 * t];
            pieces.Join(c[0], c[1]);
            pieces.Join(c[1], c[2]);
        }
        for (size_t i = 0; i < pointCount; ++i)
            piece[i] = pieces.Root(uint32_t(i));
    }
    // The box of the drawn corners.
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (size_t t = 0; t < triangles; ++t) {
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
    // The signed volume of each connected piece, about the box's centre,
    // summed over each run of triangles of one piece.
    const double o[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    std::unordered_map<uint32_t, double> volume;
    {
        uint32_t lastPiece = kNone;
        double sum = 0.0;
        auto flush = [&] {
            if (lastPiece != kNone)
                volume[lastPiece] += sum;
        };
        for (size_t t = 0; t < triangles; ++t) {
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
    }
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
    UnfilledVector<SDrawn> drawn(static_cast<size_t>(count));
    {
        size_t at = 0;
        int current = kDefaultNormal;
        for (int t = 0; t < count; ++t) {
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
        drawn.resize(at);
    }
    // A large mesh is drawn in the order of its triangles' places, and its
    // positions are numbered in the order the drawing first uses them, so
    // that the passes below read memory near the last they read.
    ScratchVector<CVertex> placed;
    if (drawn.size() >= kSpatialOrderLeast) {
        drawn = InPlaceOrder(drawn, [v](const SDrawn& d, int k) -> const CVertex& { return v[d.vertex[k]]; });
        // Each position is numbered by the order of its first use (corner
        // 3 t + k), then placed under its number.
        UnfilledVector<uint32_t> renumbered(static_cast<size_t>(vertexCount));
        std::fill(renumbered.begin(), renumbered.end(), kNone);
        uint32_t used = 0;
        for (const SDrawn& d : drawn)
            for (const int vertex : d.vertex) {
                uint32_t& number = renumbered[size_t(vertex)];
                if (number == kNone)
                    number = used++;
            }
        placed.resize(used);
        for (size_t vertex = 0; vertex < size_t(vertexCount); ++vertex)
            if (renumbered[vertex] != kNone)
                placed[renumbered[vertex]] = v[vertex];
        for (SDrawn& d : drawn)
            for (int& vertex : d.vertex)
                vertex = int(renumbered[size_t(vertex)]);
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
    arrays.flat = true;
    for (size_t t = 0; t < drawn.size(); ++t) {
        const SDrawn& d = drawn[t];
        arrays.flat = arrays.flat && d.corner[0] == d.corner[1] && d.corner[1] == d.corner[2];
        for (int k = 0; k < 3; ++k)
            drawnCorners[3 * t + size_t(k)] = uint32_t(d.vertex[k]);
    }
    // A closed mesh may be drawn with its hidden faces culled: its triangles
    // are grouped by the direction they face, so that whole groups facing
    // away can be left out of a parallel projection's draw.
    arrays.facing = ClosedSurfaceFacing(drawnCorners, v, size_t(vertexCount));
    if (arrays.facing != FACING_MIXED) {
        const UnfilledVector<uint32_t> order = GroupByFacingDirection(
            drawn, [v](const SDrawn& d, int k) -> const CVertex& { return v[d.vertex[k]]; }, arrays.clusters);
        UnfilledVector<SDrawn> grouped(drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            if (i + kPrefetchAhead < drawn.size())
                __builtin_prefetch(&drawn[order[i + kPrefetchAhead]]);
            grouped[i] = drawn[order[i]];
        }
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
        for (size_t k = 0; k < n; ++k)
            for (size_t i = 0; i < 3; ++i) {
                const float x = vertices[k * SShadedMeshArrays::kFloatsPerVertex + i];
                arrays.box[i] = std::min(arrays.box[i], x);
                arrays.box[3 + i] = std::max(arrays.box[3 + i], x);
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
        const size_t triangleCount = drawn.size();
        // Where each draw run starts (in triangles): the renderer's cache
        // starts empty there.
        std::vector<size_t> runStarts;
        for (const SFacingCluster& c : arrays.clusters)
            runStarts.push_back(c.firstIndex / 3);
        arrays.indices.resize(triangleCount * 3);
        ScratchVector<float> flatVertices;
        // The latest vertex of each position, kept only for the range of
        // positions the drawing uses.
        int lowest = vertexCount, highest = -1;
        for (const SDrawn& d : drawn)
            for (const int vertex : d.vertex) {
                lowest = std::min(lowest, vertex);
                highest = std::max(highest, vertex);
            }
        if (highest >= lowest) {
            ScratchVector<uint32_t> latestOfRange(size_t(highest - lowest) + 1, kNone);
            auto latest = [&latestOfRange, lowest](int vertex) -> uint32_t& {
                return latestOfRange[size_t(vertex - lowest)];
            };
            uint32_t* out = arrays.indices.data();
            CFetchCache cache;
            size_t nextRun = 0;
            flatVertices.reserve(triangleCount * SShadedMeshArrays::kFloatsPerVertex * 5 / 4);
            for (size_t t = 0; t < triangleCount; ++t) {
                if (n && t + kPrefetchAhead < triangleCount)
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
                        at = uint32_t(flatVertices.size() / SShadedMeshArrays::kFloatsPerVertex);
                        const CVertex& p = v[vertex[k]];
                        const float* q = corner[k] >= 0 ? n + 3 * size_t(corner[k]) : kUpNormal;
                        flatVertices.insert(flatVertices.end(), {float(p.x), float(p.y), float(p.z), q[0], q[1], q[2]});
                    }
                    cache.Fetch(at);
                    *out++ = at;
                }
            }
        }
        // The vertices go where the caller has room for them, or into the
        // arrays.
        const size_t floatTotal = flatVertices.size();
        float* target = room ? room(floatTotal) : nullptr;
        if (target) {
            arrays.placedVertices = std::span<float>(target, floatTotal);
        } else {
            arrays.vertices.resize(floatTotal);
            target = arrays.vertices.data();
        }
        std::copy(flatVertices.begin(), flatVertices.end(), target);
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
