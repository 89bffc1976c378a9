#include "viewer/view/ScreenCull.h"

#include "platform/ThreadSlices.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace qap {

namespace {

// Triangles whose box holds at most this many pixel centres are tested
// centre by centre; larger ones are kept.
constexpr int kMostCentresTested = 16;
// Parts of work smaller than this many items stay on the calling thread.
constexpr size_t kLeastItemsPerThread = size_t(1) << 15;
// Triangles of a piece handed over by PickCoveringTrianglesInOrder: small
// enough that the first piece is ready soon after the picking starts.
constexpr size_t kTrianglesPerPiece = size_t(1) << 14;

// Runs body(part) for parts 0 to parts - 1, each on a thread of its own
// where one can be started.
template <class BODY>
void RunParts(unsigned parts, BODY body)
{
    RunSlices(parts, parts, parts, [&](size_t part, size_t, size_t) { body(unsigned(part)); });
}

unsigned PartsFor(size_t items, unsigned threads)
{
    return unsigned(std::clamp<size_t>(items / kLeastItemsPerThread, 1, std::max(threads, 1u)));
}

} // namespace

void ProjectToWindow(std::span<const float> points, size_t stride, const SScreenMapping& mapping,
                     std::span<float> window)
{
    const double* m = mapping.clip;
    const double halfWidth = 0.5 * mapping.width, halfHeight = 0.5 * mapping.height;
    const float farX = float(mapping.width + kFarOutsidePixels), farY = float(mapping.height + kFarOutsidePixels);
    const size_t count = std::min(points.size() / stride, window.size() / 2);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    auto put = [&](size_t i, float sx, float sy) {
        const bool near = std::fabs(sx) < farX && std::fabs(sy) < farY;
        window[2 * i] = near ? sx : kNaN;
        window[2 * i + 1] = near ? sy : kNaN;
    };
    if (m[3] == 0.0 && m[7] == 0.0 && m[11] == 0.0 && m[15] > 0.0) {
        // A parallel projection: w is the same everywhere, and the map to
        // the window one affine map (in floats: a few thousandths of the
        // margin off for windows of thousands of pixels).
        const double sx = halfWidth / m[15], sy = halfHeight / m[15];
        const float ax[4] = {float(m[0] * sx), float(m[4] * sx), float(m[8] * sx), float((m[12] + m[15]) * sx - 0.5)};
        const float ay[4] = {float(m[1] * sy), float(m[5] * sy), float(m[9] * sy), float((m[13] + m[15]) * sy - 0.5)};
        for (size_t i = 0; i < count; ++i) {
            const float x = points[i * stride], y = points[i * stride + 1], z = points[i * stride + 2];
            put(i, ax[0] * x + ax[1] * y + ax[2] * z + ax[3], ay[0] * x + ay[1] * y + ay[2] * z + ay[3]);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const double x = points[i * stride], y = points[i * stride + 1], z = points[i * stride + 2];
        const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (!(w > 0.0)) {
            window[2 * i] = window[2 * i + 1] = kNaN;
            continue;
        }
        // Pixel centres (at half pixels) on whole numbers.
        put(i, float((cx / w + 1.0) * halfWidth - 0.5), float((cy / w + 1.0) * halfHeight - 0.5));
    }
}

namespace {

// The smallest whole number not below x, and the largest not above it
// (|x| well inside the range of int).
inline int CeilToInt(float x)
{
    const int i = int(x);
    return i + (float(i) < x);
}

inline int FloorToInt(float x)
{
    const int i = int(x);
    return i - (float(i) > x);
}

// Whether the triangle may give a fragment (see KeepCoveringTriangles);
// side: +1 culls clockwise triangles, -1 counter-clockwise ones, 0 none.
inline bool MayCover(float ax, float ay, float bx, float by, float cx, float cy, float side, int lastX, int lastY)
{
    constexpr float margin = float(kCoverMargin);
    if (std::isnan(ax + ay + bx + by + cx + cy))
        return true;
    // Twice the signed area, and how far moving each corner by the margin
    // can change it.
    const float ex = bx - ax, ey = by - ay, fx = cx - ax, fy = cy - ay;
    const float area = ex * fy - ey * fx;
    const float slack = 2.0f * margin * (std::fabs(ex) + std::fabs(ey) + std::fabs(fx) + std::fabs(fy));
    if (side * area < -slack)
        return false;
    // The pixel centres of the box, within the viewport.
    const int firstX = std::max(CeilToInt(std::min(ax, std::min(bx, cx)) - margin), 0);
    const int endX = std::min(FloorToInt(std::max(ax, std::max(bx, cx)) + margin), lastX);
    const int firstY = std::max(CeilToInt(std::min(ay, std::min(by, cy)) - margin), 0);
    const int endY = std::min(FloorToInt(std::max(ay, std::max(by, cy)) + margin), lastY);
    if (firstX > endX || firstY > endY)
        return false;
    // A larger or nearly edge-on triangle stays; a small one clearly turned
    // one way stays when one of its box's few centres lies inside it, or
    // within the margin of it.
    if (!(std::fabs(area) > slack) || (endX - firstX + 1) * (endY - firstY + 1) > kMostCentresTested)
        return true;
    const float sense = area > 0.0f ? 1.0f : -1.0f;
    const float px[3] = {ax, bx, cx}, py[3] = {ay, by, cy};
    float nx[3], ny[3], reach[3];
    for (int e = 0; e < 3; ++e) {
        const int f = e == 2 ? 0 : e + 1;
        // The inward normal of edge e (from corner e to corner f).
        nx[e] = -sense * (py[f] - py[e]);
        ny[e] = sense * (px[f] - px[e]);
        reach[e] = -margin * (std::fabs(nx[e]) + std::fabs(ny[e])) + nx[e] * px[e] + ny[e] * py[e];
    }
    if (endX - firstX <= 1 && endY - firstY <= 1) {
        // Most triangles: at most two by two centres, tested without
        // branches (a centre past the box's end counts for nothing).
        const float x0 = float(firstX), y0 = float(firstY);
        const bool wide = endX > firstX, high = endY > firstY;
        bool c00 = true, c10 = wide, c01 = high, c11 = wide & high;
        for (int e = 0; e < 3; ++e) {
            const float v = nx[e] * x0 + ny[e] * y0 - reach[e];
            c00 &= v >= 0.0f;
            c10 &= v + nx[e] >= 0.0f;
            c01 &= v + ny[e] >= 0.0f;
            c11 &= v + nx[e] + ny[e] >= 0.0f;
        }
        return c00 | c10 | c01 | c11;
    }
    for (int y = firstY; y <= endY; ++y)
        for (int x = firstX; x <= endX; ++x) {
            const float fxc = float(x), fyc = float(y);
            if (nx[0] * fxc + ny[0] * fyc >= reach[0] && nx[1] * fxc + ny[1] * fyc >= reach[1] &&
                nx[2] * fxc + ny[2] * fyc >= reach[2])
                return true;
        }
    return false;
}

} // namespace

void KeepCoveringTriangles(std::span<const uint32_t> indices, std::span<const float> window,
                           const SScreenMapping& mapping, unsigned hidden, CIndexList& kept)
{
    // Culled are the triangles whose area, counter-clockwise positive, has
    // this sign against it.
    const float side = hidden == GL_BACK ? 1.0f : hidden == GL_FRONT ? -1.0f : 0.0f;
    const size_t points = window.size() / 2;
    const size_t triangles = indices.size() / 3;
    // Room for every triangle, without filling it first.
    const size_t before = kept.size();
    kept.Reserve(before + 3 * triangles);
    uint32_t* out = kept.data() + before;
    const float* w = window.data();
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t* c = &indices[3 * t];
        const bool inside = c[0] < points && c[1] < points && c[2] < points;
        if (!inside || MayCover(w[2 * c[0]], w[2 * c[0] + 1], w[2 * c[1]], w[2 * c[1] + 1], w[2 * c[2]],
                                w[2 * c[2] + 1], side, mapping.width - 1, mapping.height - 1)) {
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
            out += 3;
        }
    }
    kept.SetSize(size_t(out - kept.data()));
}

namespace {

// The window positions of the points, on up to `threads` threads.
void ProjectOnThreads(std::span<const float> points, size_t stride, const SScreenMapping& mapping,
                      unsigned threads, std::vector<float>& window)
{
    const size_t pointCount = stride ? points.size() / stride : 0;
    window.resize(2 * pointCount);
    const unsigned pointParts = PartsFor(pointCount, threads);
    RunParts(pointParts, [&](unsigned part) {
        const size_t first = pointCount * part / pointParts, last = pointCount * (part + 1) / pointParts;
        ProjectToWindow(points.subspan(first * stride, (last - first) * stride), stride, mapping,
                        std::span<float>(window).subspan(2 * first, 2 * (last - first)));
    });
}

// The triangles of the runs that lie within the index array, counted as
// one sequence.
size_t RunTriangles(std::span<const uint32_t> indices, const std::vector<std::pair<uint32_t, uint32_t>>& runs)
{
    size_t total = 0;
    for (const auto& [first, count] : runs)
        if (size_t(first) + count <= indices.size())
            total += count / 3;
    return total;
}

// Triangles `from` to `to` of that sequence picked into `out` (emptied
// first), in order.
void PickSequence(std::span<const uint32_t> indices, const std::vector<std::pair<uint32_t, uint32_t>>& runs,
                  size_t from, size_t to, std::span<const float> window, const SScreenMapping& mapping,
                  unsigned hidden, CIndexList& out)
{
    out.SetSize(0);
    size_t at = 0; // triangles of the runs before this one
    for (const auto& [first, count] : runs) {
        if (size_t(first) + count > indices.size())
            continue;
        const size_t n = count / 3;
        const size_t lo = std::max(from, at), hi = std::min(to, at + n);
        if (lo < hi)
            KeepCoveringTriangles(indices.subspan(first + 3 * (lo - at), 3 * (hi - lo)), window, mapping, hidden,
                                  out);
        at += n;
        if (at >= to)
            break;
    }
}

} // namespace

void PickCoveringTriangles(std::span<const float> points, size_t stride, std::span<const uint32_t> indices,
                           const std::vector<std::pair<uint32_t, uint32_t>>& runs, const SScreenMapping& mapping,
                           unsigned hidden, unsigned threads, std::vector<float>& window,
                           std::vector<CIndexList>& kept)
{
    ProjectOnThreads(points, stride, mapping, threads, window);
    // The runs' triangles, counted as one sequence, cut into parts.
    const size_t total = RunTriangles(indices, runs);
    const unsigned parts = PartsFor(total, threads);
    kept.resize(parts);
    RunParts(parts, [&](unsigned part) {
        PickSequence(indices, runs, total * part / parts, total * (part + 1) / parts, window, mapping, hidden,
                     kept[part]);
    });
}

void PickCoveringTrianglesInOrder(std::span<const float> points, size_t stride, std::span<const uint32_t> indices,
                                  const std::vector<std::pair<uint32_t, uint32_t>>& runs,
                                  const SScreenMapping& mapping, unsigned hidden, unsigned threads,
                                  std::vector<float>& window, std::vector<CIndexList>& kept,
                                  const std::function<void(const CIndexList&)>& use)
{
    ProjectOnThreads(points, stride, mapping, threads, window);
    const size_t total = RunTriangles(indices, runs);
    const size_t pieces = (total + kTrianglesPerPiece - 1) / kTrianglesPerPiece;
    kept.resize(pieces);
    // Pieces are claimed in order by whichever thread is free; a piece's
    // flag is set once its triangles are in kept.
    std::atomic<size_t> next{0};
    std::unique_ptr<std::atomic<int>[]> ready(new std::atomic<int>[pieces]);
    for (size_t piece = 0; piece < pieces; ++piece)
        ready[piece].store(0, std::memory_order_relaxed);
    // Picks the next unclaimed piece; false when none is left.
    auto pickOne = [&]() {
        const size_t piece = next.fetch_add(1);
        if (piece >= pieces)
            return false;
        PickSequence(indices, runs, piece * kTrianglesPerPiece, std::min(total, (piece + 1) * kTrianglesPerPiece),
                     window, mapping, hidden, kept[piece]);
        ready[piece].store(1, std::memory_order_release);
        ready[piece].notify_one();
        return true;
    };
    const unsigned helpers = unsigned(std::min<size_t>(std::max(threads, 1u) - 1, pieces));
    RunParts(helpers + 1, [&](unsigned part) {
        if (part > 0) {
            while (pickOne()) {
            }
            return;
        }
        // The calling thread hands the pieces over in order, picking one
        // itself while the one it waits for is not done and pieces are
        // left unclaimed.
        for (size_t piece = 0; piece < pieces; ++piece) {
            while (ready[piece].load(std::memory_order_acquire) == 0)
                if (!pickOne())
                    ready[piece].wait(0, std::memory_order_acquire);
            use(kept[piece]);
        }
    });
}

} // namespace qap
