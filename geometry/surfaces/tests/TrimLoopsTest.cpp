// Trim loops: their kinds, the setters and the normalisation that keeps them
// closed, clamped and oriented, and the bounds derived from them.
#include <gtest/gtest.h>

#include "AnalyticSurfaces.h"
#include "CSurface.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace surface_test;

namespace {

std::unique_ptr<CVertexArray> Square(double x0, double x1, double y0, double y1)
{
    return std::make_unique<CVertexArray>(CBox2D(x0, x1, y0, y1));
}

std::unique_ptr<CVertexArray> Clockwise(double x0, double x1, double y0, double y1)
{
    auto a = Square(x0, x1, y0, y1);
    a->Reverse();
    return a;
}

} // namespace

TEST(TrimLoopsTest, TrimKinds)
{
    // The knot rectangle is [0, 3] x [0, 2]; loops are set as they come.
    auto moved = Square(0, 3, 0, 2);
    moved->ElementAt(1).x -= 2e-10; // along the bottom edge, off the corner
    auto nearly = Square(0, 3, 0, 2);
    nearly->ElementAt(1).x -= 0.5e-10;
    const struct {
        const char* what;
        std::vector<CVertexArray*> loops;
        int kind;
    } cases[] = {
        {"no loops", {}, TRIM_NONE},
        {"the knot rectangle", {Square(0, 3, 0, 2).release()}, TRIM_RECTANGLE},
        {"a corner moved within 1e-10", {nearly.release()}, TRIM_RECTANGLE},
        {"the rectangle with a hole", {Square(0, 3, 0, 2).release(), Clockwise(1, 2, 0.5, 1.5).release()},
         TRIM_WITH_HOLES},
        {"a corner moved 2e-10 along the edge", {moved.release()}, TRIM_TRIMMED},
        {"a smaller loop", {Square(0, 2, 0, 2).release()}, TRIM_TRIMMED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Paraboloid s(3, 2);
        if (!c.loops.empty()) {
            s.m_pTrimLoops = std::make_unique<CVertexMatrix>();
            for (CVertexArray* loop : c.loops)
                s.m_pTrimLoops->Add(loop);
        }
        EXPECT_EQ(s.GetTrimKind(), c.kind);
    }

    // A loop matrix without rows is a caller error.
    Paraboloid s(1, 1);
    s.m_pTrimLoops = std::make_unique<CVertexMatrix>();
    EXPECT_THROW(s.GetTrimKind(), CInvalidArgException);
    EXPECT_THROW(s.IsOuterTrimLoopDegenerate(), CInvalidArgException);
}

TEST(TrimLoopsTest, NormalisationOrientsClosesAndClamps)
{
    Paraboloid s(4, 4);
    // A clockwise outer loop and a counter-clockwise hole are reversed.
    CVertexMatrix loops;
    loops.Add(Clockwise(0, 4, 0, 4));
    loops.Add(Square(1, 2, 1, 2));
    s.SetTrimLoops(&loops);
    ASSERT_EQ(s.GetTrimLoopCount(), 2);
    EXPECT_GT(s.GetTrimLoop(0)->AreaXY(), 0.0);
    EXPECT_LT(s.GetTrimLoop(1)->AreaXY(), 0.0);
    EXPECT_EQ(s.GetTrimKind(), TRIM_WITH_HOLES);
    EXPECT_EQ(s.GetTrimLoopPointCount(), 10);
    EXPECT_EQ(s.GetTrimLoop(2), nullptr);
    EXPECT_EQ(s.GetTrimLoop(-1), nullptr);

    // Open by 5e-7: the last point becomes the first exactly.
    s.SetOuterTrimLoop(Polyline({{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}, {1, 1 + 5e-7, 0}}).get());
    const CVertexArray& nearlyClosed = *s.GetTrimLoop(0);
    EXPECT_EQ(nearlyClosed[nearlyClosed.GetSize() - 1], nearlyClosed[0]);
    EXPECT_EQ(s.GetTrimLoopCount(), 1);

    // Open by 0.1: closed with the corner where the end edges meet.
    s.SetOuterTrimLoop(Polyline({{0.06, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0.08, 0}}).get());
    ExpectPoints(*s.GetTrimLoop(0), {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});

    // Points outside the knot rectangle are clamped into it, z is dropped.
    s.SetOuterTrimLoop(Polyline({{-1, -1, 5}, {5, -1, 5}, {5, 5, 5}, {-1, 5, 5}, {-1, -1, 5}}).get());
    ExpectPoints(*s.GetTrimLoop(0), {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
    EXPECT_EQ(s.GetTrimKind(), TRIM_RECTANGLE);
}

TEST(TrimLoopsTest, OuterAndInnerLoops)
{
    Paraboloid s(4, 4);
    s.SetOuterTrimLoop(Square(1, 2, 1, 2).get());
    // A loop whose box holds the outer loop's box becomes the outer loop.
    s.AddInnerTrimLoop(Square(0, 3, 0, 3).get());
    ASSERT_EQ(s.GetTrimLoopCount(), 2);
    EXPECT_EQ(CBox2D(CBox3D(*s.GetTrimLoop(0))), CBox2D(0, 3, 0, 3));
    EXPECT_LT(s.GetTrimLoop(1)->AreaXY(), 0.0);
    // Any other loop becomes a hole.
    s.AddInnerTrimLoop(Square(2.5, 2.8, 0.2, 0.5).get());
    ASSERT_EQ(s.GetTrimLoopCount(), 3);
    EXPECT_EQ(CBox2D(CBox3D(*s.GetTrimLoop(2))), CBox2D(2.5, 2.8, 0.2, 0.5));
    EXPECT_LT(s.GetTrimLoop(2)->AreaXY(), 0.0);

    // A loop with the outer loop's box stays behind it, also when the
    // loops are set again in their own order.
    const std::vector<CVertex> outer3 = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {0, 0, 0}};
    const std::vector<CVertex> hole3 = {{0, 0, 0}, {0, 3, 0}, {3, 0, 0}, {0, 0, 0}};
    Paraboloid same(4, 4);
    same.SetOuterTrimLoop(Square(0, 3, 0, 3).get());
    same.AddInnerTrimLoop(Polyline({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 0}}).get());
    ASSERT_EQ(same.GetTrimLoopCount(), 2);
    ExpectPoints(*same.GetTrimLoop(0), outer3);
    ExpectPoints(*same.GetTrimLoop(1), hole3);
    const CVertexMatrix before(*same.m_pTrimLoops);
    same.SetTrimLoops(&before);
    ExpectPoints(*same.GetTrimLoop(0), outer3);
    ExpectPoints(*same.GetTrimLoop(1), hole3);
    // Boxes are compared as the loops are held: a loop reaching beyond the
    // knot rectangle is clamped to the outer loop's box first.
    CVertexMatrix given;
    given.Add(Square(0, 4, 0, 4));
    given.Add(Polyline({{-1, -1, 0}, {5, -1, 0}, {2, 5, 0}, {-1, -1, 0}}));
    const std::vector<CVertex> outer4 = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
    same.SetTrimLoops(&given);
    ASSERT_EQ(same.GetTrimLoopCount(), 2);
    ExpectPoints(*same.GetTrimLoop(0), outer4);
    ExpectPoints(*same.GetTrimLoop(1), {{0, 0, 0}, {2, 4, 0}, {4, 0, 0}, {0, 0, 0}});
    const CVertexMatrix held(*same.m_pTrimLoops);
    same.SetTrimLoops(&held);
    ExpectPoints(*same.GetTrimLoop(0), outer4);

    // Loops of at most 3 points: ignored as holes, the rectangle as outer.
    auto triangle = Polyline({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    s.AddInnerTrimLoop(triangle.get());
    s.AddInnerTrimLoop(nullptr);
    EXPECT_EQ(s.GetTrimLoopCount(), 3);
    s.SetOuterTrimLoop(triangle.get());
    EXPECT_EQ(s.GetTrimKind(), TRIM_RECTANGLE);
    ExpectPoints(*s.GetTrimLoop(0), {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});

    // On a surface without loops a hole becomes the outer loop.
    Paraboloid bare(4, 4);
    bare.AddInnerTrimLoop(Clockwise(1, 2, 1, 2).get());
    ASSERT_EQ(bare.GetTrimLoopCount(), 1);
    EXPECT_GT(bare.GetTrimLoop(0)->AreaXY(), 0.0);
    EXPECT_EQ(bare.GetTrimKind(), TRIM_TRIMMED);

    // The surface's own loops can be set again.
    CVertexArray* own = s.GetTrimLoop(0);
    s.SetOuterTrimLoop(own);
    EXPECT_EQ(s.GetTrimKind(), TRIM_RECTANGLE);
    bare.AddInnerTrimLoop(Square(3, 3.5, 3, 3.5).get());
    bare.SetTrimLoops(bare.m_pTrimLoops.get());
    EXPECT_EQ(bare.GetTrimLoopCount(), 2);
    bare.SetTrimLoops(nullptr);
    EXPECT_EQ(bare.GetTrimKind(), TRIM_RECTANGLE);
}

TEST(TrimLoopsTest, DegenerateOuterLoopAndBounds)
{
    Paraboloid s(std::vector<double>{0, 1, 2.5, 4}, std::vector<double>{0, 2, 3});
    EXPECT_EQ(s.IsOuterTrimLoopDegenerate(), 0);
    EXPECT_EQ(s.GetParamBounds(), CBox2D(0, 4, 0, 3));

    s.SetOuterTrimLoop(Square(1.5, 2, 0.5, 2.5).get());
    EXPECT_EQ(s.IsOuterTrimLoopDegenerate(), 0);
    EXPECT_EQ(s.GetParamBounds(), CBox2D(1.5, 2, 0.5, 2.5));
    EXPECT_EQ(s.GetSpanAlignedBounds(), CBox2D(1, 2.5, 0, 3));
    // A clockwise outer loop counts as degenerate, as does a flat one.
    s.m_pTrimLoops->GetAt(0)->Reverse();
    EXPECT_EQ(s.IsOuterTrimLoopDegenerate(), 1);
    s.SetOuterTrimLoop(Square(1, 2, 1, 1 + 1e-7).get());
    EXPECT_EQ(s.IsOuterTrimLoopDegenerate(), 1);

    // Untrimmed surfaces use the knot rectangle.
    s.ResetTrimLoops();
    EXPECT_EQ(s.GetParamBounds(), CBox2D(0, 4, 0, 3));
}

TEST(TrimLoopsTest, KnotChangesResetTheLoops)
{
    Paraboloid s(2, 2);
    s.SetOuterTrimLoop(Square(0.5, 1, 0.5, 1).get());
    s.m_pMesh = std::make_unique<CTrirep>();
    s.SetEvenKnotsU(10, 20);
    EXPECT_EQ(s.m_pMesh, nullptr);
    EXPECT_EQ(s.GetKnotBounds(), CBox2D(10, 20, 0, 2));
    EXPECT_EQ(s.GetTrimKind(), TRIM_RECTANGLE);
    s.SetKnotRangeV(-1, 1);
    EXPECT_EQ(CBox2D(CBox3D(*s.GetTrimLoop(0))), CBox2D(10, 20, -1, 1));
    const double knots[3] = {0, 4, 5};
    EXPECT_EQ(s.SetKnotsU(knots), 1);
    EXPECT_EQ(s.m_KnotsU.GetBreakpoint(1), 4.0);
}

TEST(TrimLoopsTest, ThinningKeepsACurveThatDeviatesBeyondTheTolerance)
{
    // A loop of a thin face: a straight side, then a bow whose points lie
    // 1e-7 of the chord to their successor but up to 4e-6 off the chord
    // between the side's ends. Each dropped point must stay within the
    // 1e-6 of the loops' thinning of the chord that replaces it.
    Paraboloid s(4, 4);
    constexpr int kBowPoints = 80;
    constexpr double kSag = 4e-6;
    std::vector<CVertex> points = {{1, 1, 0}, {1, 3, 0}};
    for (int i = 1; i < kBowPoints; ++i) {
        const double t = double(i) / kBowPoints;
        points.push_back(CVertex(1 + 0.002 * t + kSag * 4 * t * (1 - t), 3 - 2 * t, 0));
    }
    points.push_back({1.002, 1, 0});
    points.push_back({1, 1, 0});
    auto bow = std::make_unique<CVertexArray>();
    for (const CVertex& p : points)
        bow->Add(p);
    s.SetOuterTrimLoop(bow.get());
    const CVertexArray& loop = *s.GetTrimLoop(0);
    EXPECT_GT(loop.GetSize(), 4); // the three corners, the closing point and the bow
    // Every input point lies within the tolerance of the thinned loop.
    for (const CVertex& p : points) {
        double nearest = HUGE_VAL;
        for (INT_PTR k = 0; k + 1 < loop.GetSize(); ++k) {
            const CVertex& a = loop[k];
            const CVertex& b = loop[k + 1];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
        }
        EXPECT_LE(nearest, 1e-6 * (1 + 1e-9)) << p.x << " " << p.y;
    }
}

namespace {

// The thinning rule, plainly: point i of a pass goes when every point since
// the last kept one lies within tol of the chord from that point to point
// i + 1 (runs of at most 256 points); passes forwards and backwards until
// nothing goes.
std::vector<CVertex> PlainlyThinned(std::vector<CVertex> loop, double tol)
{
    constexpr size_t kRunLimit = 256;
    const auto within = [tol](const CVertex& p, const CVertex& a, const CVertex& b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy) <= tol;
    };
    const auto pass = [&](std::vector<CVertex>& points) {
        std::vector<CVertex> kept = {points.front()};
        size_t start = 0;
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            bool drop = i - start < kRunLimit;
            for (size_t k = start + 1; drop && k <= i; ++k)
                drop = within(points[k], points[start], points[i + 1]);
            if (!drop) {
                kept.push_back(points[i]);
                start = i;
            }
        }
        kept.push_back(points.back());
        points.swap(kept);
    };
    for (;;) {
        const size_t count = loop.size();
        pass(loop);
        std::reverse(loop.begin(), loop.end());
        pass(loop);
        std::reverse(loop.begin(), loop.end());
        if (loop.size() == count)
            return loop;
    }
}

} // namespace

TEST(TrimLoopsTest, ThinningKeepsThePointsOfThePlainRule)
{
    // Long densely sampled sides (where the thinning spares itself most of
    // its tests) whose points stray from the straight line by shares of the
    // 1e-6 tolerance below and above it, and a gently bent side whose sag
    // grows past it: the held loop keeps exactly the points that the plain
    // rule keeps.
    constexpr double kTol = 1e-6;
    struct Case {
        const char* name;
        std::function<double(int)> offset; // off the bottom side, per point
        int points;
    };
    const Case cases[] = {
        {"straight", [](int) { return 0.0; }, 900},
        {"within 0.4 of the tolerance", [](int i) { return (i % 2 ? 0.4 : -0.4) * kTol; }, 700},
        {"within 0.6 of the tolerance", [](int i) { return (i % 3 - 1) * 0.6 * kTol; }, 700},
        {"drifting past it", [](int i) { return 1e-3 * kTol * i * (i % 2 ? 1 : -1); }, 700},
        {"a bow", [](int i) { return 4e-6 * std::sin(i * 0.01); }, 600},
        {"a turning step", [](int i) { return i > 300 ? 1e-4 * (i - 300) : 0.0; }, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paraboloid s(4, 4);
        std::vector<CVertex> points;
        for (int i = 0; i < c.points; ++i)
            points.push_back(CVertex(0.5 + 3.0 * i / c.points, 0.5 + c.offset(i), 0));
        points.push_back({3.5, 3.5, 0});
        points.push_back({0.5, 3.5, 0});
        points.push_back(points.front());
        auto loop = std::make_unique<CVertexArray>();
        for (const CVertex& p : points)
            loop->Add(p);
        s.SetOuterTrimLoop(loop.get());
        const std::vector<CVertex> expected = PlainlyThinned(points, kTol);
        const CVertexArray& held = *s.GetTrimLoop(0);
        ASSERT_EQ(held.GetSize(), INT_PTR(expected.size()));
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_TRUE(held[INT_PTR(k)].x == expected[k].x && held[INT_PTR(k)].y == expected[k].y) << k;
    }
}
