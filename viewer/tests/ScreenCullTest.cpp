// The triangles a frame sends of a large mesh: only those that can give a
// fragment are left, judged by the pixel centres (at half pixels) that a
// triangle covers, its turning sense against the culled side, and where
// its corners lie; a triangle in doubt stays, and the order stays.
#include "viewer/view/ScreenCull.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace qap;

namespace {

constexpr int kViewportSize = 8;

// Model coordinates that are window pixels: x and y from 0 to 8 fill the
// 8 x 8 viewport (a parallel projection, or with `central` one whose w is
// z, the points at z = 1 landing at the same places).
SScreenMapping PixelMapping(bool central)
{
    SScreenMapping m;
    m.width = m.height = kViewportSize;
    const double s = 2.0 / kViewportSize;
    m.clip[0] = s;
    m.clip[5] = s;
    m.clip[10] = 1.0;
    if (central) {
        m.clip[8] = -1.0; // x_clip = s x - z: at z = 1 the same as below
        m.clip[9] = -1.0;
        m.clip[11] = 1.0; // w = z
    } else {
        m.clip[12] = -1.0;
        m.clip[13] = -1.0;
        m.clip[15] = 1.0;
    }
    return m;
}

struct SCoverCase {
    const char* name;
    std::array<float, 6> xy; // three corners in pixels, counter-clockwise unless named otherwise
    unsigned hidden;
    bool kept;
};

std::vector<uint32_t> KeptIndices(const std::vector<float>& points, const std::vector<uint32_t>& indices,
                           const SScreenMapping& mapping, unsigned hidden)
{
    std::vector<float> window(points.size() / 3 * 2);
    ProjectToWindow(points, 3, mapping, window);
    CIndexList kept;
    KeepCoveringTriangles(indices, window, mapping, hidden, kept);
    return std::vector<uint32_t>(kept.data(), kept.data() + kept.size());
}

} // namespace

TEST(ScreenCull, KeepsExactlyTheTrianglesThatMayCoverAPixelCentre)
{
    const SCoverCase cases[] = {
        {"covers the centre of pixel (2, 2)", {2.2f, 2.2f, 2.8f, 2.2f, 2.5f, 2.8f}, 0, true},
        {"between four centres", {1.6f, 1.6f, 2.4f, 1.6f, 2.0f, 2.4f}, 0, false},
        {"a sliver passing between two centres", {0.6f, 1.45f, 5.4f, 1.45f, 0.6f, 1.4f}, 0, false},
        {"a sliver over a row of centres", {0.6f, 1.51f, 5.4f, 1.51f, 0.6f, 1.45f}, 0, true},
        {"its box holds a centre that it misses", {1.7f, 2.0f, 3.3f, 2.0f, 3.3f, 2.8f}, 0, false},
        {"a corner within the margin of a centre", {2.49f, 2.49f, 2.0f, 2.49f, 2.49f, 2.0f}, 0, true},
        {"a corner a tenth of a pixel from a centre", {2.4f, 2.4f, 1.9f, 2.4f, 2.4f, 1.9f}, 0, false},
        {"a centre on an edge", {1.5f, 1.5f, 3.5f, 1.5f, 2.5f, 3.0f}, 0, true},
        {"a large triangle", {-20.0f, -20.0f, 40.0f, -20.0f, 4.0f, 40.0f}, 0, true},
        {"clockwise, back faces culled", {2.2f, 2.2f, 2.5f, 2.8f, 2.8f, 2.2f}, GL_BACK, false},
        {"clockwise, front faces culled", {2.2f, 2.2f, 2.5f, 2.8f, 2.8f, 2.2f}, GL_FRONT, true},
        {"counter-clockwise, front faces culled", {2.2f, 2.2f, 2.8f, 2.2f, 2.5f, 2.8f}, GL_FRONT, false},
        {"clockwise, nothing culled", {2.2f, 2.2f, 2.5f, 2.8f, 2.8f, 2.2f}, 0, true},
        {"edge-on, back faces culled", {1.0f, 2.5f, 6.0f, 2.5f, 3.0f, 2.5f}, GL_BACK, true},
        {"left of the viewport", {-3.0f, 1.0f, -0.6f, 1.0f, -1.0f, 6.0f}, 0, false},
        {"over the viewport's last column", {7.4f, 1.0f, 9.0f, 1.0f, 8.0f, 6.0f}, 0, true},
        {"right of the viewport", {8.6f, 1.0f, 12.0f, 1.0f, 10.0f, 6.0f}, 0, false},
        {"above the viewport", {1.0f, 8.6f, 6.0f, 8.6f, 3.0f, 12.0f}, 0, false},
    };
    for (const bool central : {false, true}) {
        const SScreenMapping mapping = PixelMapping(central);
        for (const SCoverCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (central ? ", central projection" : ""));
            std::vector<float> points;
            for (int k = 0; k < 3; ++k)
                points.insert(points.end(), {c.xy[size_t(2 * k)], c.xy[size_t(2 * k + 1)], 1.0f});
            const std::vector<uint32_t> kept = KeptIndices(points, {0, 1, 2}, mapping, c.hidden);
            EXPECT_EQ(kept.size(), c.kept ? 3u : 0u);
        }
    }
}

TEST(ScreenCull, ACornerBehindTheEyeOrFarOutsideKeepsItsTriangle)
{
    const SScreenMapping mapping = PixelMapping(true);
    // Between four centres (it would be left out), but for one corner.
    const std::vector<float> behind = {1.6f, 1.6f, 1.0f, 2.4f, 1.6f, 1.0f, 2.0f, 2.4f, -1.0f};
    EXPECT_EQ(KeptIndices(behind, {0, 1, 2}, mapping, GL_BACK).size(), 3u);
    const float far = float(2.0 * kFarOutsidePixels);
    const std::vector<float> outside = {1.6f, 1.6f, 1.0f, 2.4f, 1.6f, 1.0f, far, far, 1.0f};
    EXPECT_EQ(KeptIndices(outside, {0, 1, 2}, mapping, GL_BACK).size(), 3u);
    // An index past the points: the draw decides.
    const std::vector<float> small = {1.6f, 1.6f, 1.0f, 2.4f, 1.6f, 1.0f, 2.0f, 2.4f, 1.0f};
    EXPECT_EQ(KeptIndices(small, {0, 1, 3}, mapping, 0).size(), 3u);
    EXPECT_EQ(KeptIndices(small, {0, 1, 2}, mapping, 0).size(), 0u);
}

// Many small triangles in runs of an index array, picked on one thread and
// on four: the same triangles in the same order, each the triangle it was,
// and those left out cover no centre.
// Small triangles scattered over the 8 x 8 viewport and around it, each
// with corners of its own.
struct SScatteredTriangles {
    std::vector<float> points;
    std::vector<uint32_t> indices;
};

SScatteredTriangles ScatteredTriangles(int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-2.0f, 10.0f), step(-0.7f, 0.7f);
    SScatteredTriangles scattered;
    for (int t = 0; t < count; ++t) {
        const float x = place(random), y = place(random);
        for (int k = 0; k < 3; ++k) {
            scattered.points.insert(scattered.points.end(), {x + step(random), y + step(random), 1.0f});
            scattered.indices.push_back(uint32_t(scattered.indices.size()));
        }
    }
    return scattered;
}

TEST(ScreenCull, PickingOnThreadsKeepsTheOrderOfTheRuns)
{
    constexpr int kTriangles = 200000;
    const SScatteredTriangles scattered = ScatteredTriangles(kTriangles);
    const std::vector<float>& points = scattered.points;
    const std::vector<uint32_t>& indices = scattered.indices;
    // Three runs, the middle one left out, the last starting mid-array.
    const std::vector<std::pair<uint32_t, uint32_t>> runs = {
        {0u, 3u * 50000u}, {3u * 120000u, 3u * 80000u}, {3u * 60000u, 3u * 30000u}};
    const SScreenMapping mapping = PixelMapping(false);
    std::vector<std::vector<uint32_t>> picked;
    for (const unsigned threads : {1u, 4u}) {
        std::vector<float> window;
        std::vector<CIndexList> kept;
        PickCoveringTriangles(points, 3, indices, runs, mapping, GL_BACK, threads, window, kept);
        EXPECT_EQ(kept.size(), threads == 1 ? 1u : 4u);
        std::vector<uint32_t> all;
        for (const CIndexList& part : kept)
            all.insert(all.end(), part.data(), part.data() + part.size());
        picked.push_back(all);
    }
    ASSERT_EQ(picked[0], picked[1]);
    // The kept triangles in run order, each whole.
    std::vector<uint32_t> expected;
    for (const auto& [first, count] : runs) {
        const std::vector<uint32_t> run(indices.begin() + first, indices.begin() + first + count);
        const std::vector<uint32_t> kept = KeptIndices(points, run, mapping, GL_BACK);
        expected.insert(expected.end(), kept.begin(), kept.end());
    }
    EXPECT_EQ(picked[0], expected);
    EXPECT_GT(expected.size(), 3u * 10000u);
    EXPECT_LT(expected.size(), 3u * 160000u / 2);
}

// Picked piece by piece while the pieces are used (drawn) in order: every
// piece is handed over on the calling thread, in the order of the runs,
// and together they are the triangles that the picking in one go keeps,
// on one thread or on four, with runs out of order, a run past the end
// of the array, and no triangle at all.
TEST(ScreenCull, PiecesAreHandedOverInOrderOnTheCallingThread)
{
    constexpr int kTriangles = 150000;
    const SScatteredTriangles scattered = ScatteredTriangles(kTriangles);
    const SScreenMapping mapping = PixelMapping(false);
    using Runs = std::vector<std::pair<uint32_t, uint32_t>>;
    const struct {
        const char* name;
        Runs runs;
    } cases[] = {
        {"all", {{0u, 3u * kTriangles}}},
        {"runs out of order, one past the end",
         {{3u * 100000u, 3u * 40000u}, {3u * 149000u, 3u * 5000u}, {3u * 7u, 3u * 60000u}}},
        {"no triangle", {}},
    };
    for (const auto& c : cases) {
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            std::vector<float> window;
            std::vector<CIndexList> parts;
            PickCoveringTriangles(scattered.points, 3, scattered.indices, c.runs, mapping, GL_BACK, threads, window,
                                  parts);
            std::vector<uint32_t> expected;
            for (const CIndexList& part : parts)
                expected.insert(expected.end(), part.data(), part.data() + part.size());

            std::vector<CIndexList> pieces;
            std::vector<uint32_t> handed;
            int calls = 0, elsewhere = 0;
            const std::thread::id caller = std::this_thread::get_id();
            PickCoveringTrianglesInOrder(scattered.points, 3, scattered.indices, c.runs, mapping, GL_BACK, threads,
                                         window, pieces, [&](const CIndexList& piece) {
                                             ++calls;
                                             elsewhere += std::this_thread::get_id() != caller;
                                             handed.insert(handed.end(), piece.data(), piece.data() + piece.size());
                                         });
            EXPECT_EQ(elsewhere, 0);
            EXPECT_EQ(handed, expected);
            if (expected.empty())
                EXPECT_EQ(calls, 0);
            else
                EXPECT_GT(calls, 4) << "the triangles are handed over in pieces";
        }
    }
}
