#include "geometry/algorithms/PointMatching.h"

#include "geometry/core/CBox3D.h"
#include "geometry/core/CGeo.h"
#include "geometry/algorithms/CKantenNode.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/GeoConst.h"
#include "platform/CArray.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include "VertexListSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

const std::vector<CVertex> kSquare4 = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};

CVertexArray Square(double x0, double y0, double size, bool clockwise)
{
    CVertexArray a = Points({{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}, {x0, y0, 0}});
    if (clockwise)
        for (INT_PTR i = 0; i < a.GetSize() / 2; ++i)
            std::swap(a[i], a[a.GetSize() - 1 - i]);
    return a;
}

} // namespace

TEST(EdgeTreeTest, ClassifyAndHits)
{
    const CKantenNode tree(kSquare4.data(), int(kSquare4.size()));
    EXPECT_EQ(tree.GetEdgeCount(), 4);
    const CVertex corner(4, 4, 0);
    const struct {
        CVertex p;
        int expected;
    } cases[] = {{{2, 2, 0}, 1}, {{4.5, 2, 0}, -1}, {{4, 2, 0}, 0}, {{0, 0, 0}, 0}, {{3.9, 0.1, 0}, 1}, {{-0.1, 2, 0}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(tree.ClassifyPoint(c.p, corner), c.expected) << c.p.x << "," << c.p.y;

    // Edges below 0: the counting ray still starts outside all of them.
    const std::vector<CVertex> centred = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}, {-10, -10, 0}};
    const CKantenNode around(centred.data(), int(centred.size()));
    const struct {
        CVertex p;
        int expected;
    } centredCases[] = {{{0.5, 5, 0}, 1}, {{-5, -5, 0}, 1}, {{-20, 0, 0}, -1}, {{-10, 3, 0}, 0}};
    for (const auto& c : centredCases)
        EXPECT_EQ(around.ClassifyPoint(c.p, CVertex(10, 10, 0)), c.expected) << c.p.x << "," << c.p.y;

    EXPECT_DOUBLE_EQ(tree.FirstHit(CVertex(-1, 2, 0), CVertex(7, 2, 0)), 0.125);
    EXPECT_EQ(tree.FirstHit(CVertex(2, 2, 0), CVertex(4, 2, 0)), 1.0); // ends on an edge
    EXPECT_EQ(tree.FirstHit(CVertex(1, 1, 0), CVertex(3, 3, 0)), 2.0);
    EXPECT_EQ(tree.Crosses(CVertex(1, 1, 0), CVertex(3, 3, 0)), 0);
    EXPECT_EQ(tree.Crosses(CVertex(1, 1, 0), CVertex(5, 3, 0)), 1);
}

TEST(EdgeTreeTest, SplitTreeOverZigzag)
{
    // A zigzag polygon with enough edges to split the tree several times.
    std::vector<CVertex> pts;
    for (int i = 0; i <= 40; ++i)
        pts.emplace_back(i, (i % 2) ? 3.0 : 1.0, 0);
    pts.emplace_back(40, 0, 0);
    pts.emplace_back(0, 0, 0);
    pts.emplace_back(0, 1, 0);
    const CKantenNode tree(pts.data(), int(pts.size()));
    const CKantenNode flat(pts.data(), 0);
    EXPECT_EQ(flat.FirstHit(CVertex(0, 0, 0), CVertex(1, 1, 0)), 2.0);

    const CVertex corner(40, 3, 0);
    // The region lies between y = 0 and the zigzag (1 at even x, 3 at odd x).
    EXPECT_EQ(tree.ClassifyPoint(CVertex(10.0, 0.5, 0), corner), 1);
    EXPECT_EQ(tree.ClassifyPoint(CVertex(11.0, 2.5, 0), corner), 1);
    EXPECT_EQ(tree.ClassifyPoint(CVertex(10.0, 1.5, 0), corner), -1);
    EXPECT_EQ(tree.ClassifyPoint(CVertex(20.0, 3.5, 0), corner), -1);

    // A line at y = 2 crosses every zigzag edge once: 40 crossings.
    std::vector<double> ts;
    tree.CollectCrossings(CVertex(-1, 2, 0), CVertex(41, 2, 0), ts);
    ASSERT_EQ(ts.size(), 40u);
    EXPECT_NEAR(ts.front(), 1.5 / 42, 1e-15);
    EXPECT_DOUBLE_EQ(tree.FirstHit(CVertex(-1, 2, 0), CVertex(41, 2, 0)), ts.front());
}

TEST(EdgeTreeTest, CrossingsAtVerticesAndAlongEdges)
{
    // Diamond with vertices on the scan lines.
    const std::vector<CVertex> diamond = {{5, 0, 0}, {10, 5, 0}, {5, 10, 0}, {0, 5, 0}, {5, 0, 0}};
    const CKantenNode tree(diamond.data(), int(diamond.size()));
    std::vector<double> ts;
    tree.CollectCrossings(CVertex(-1, 5, 0), CVertex(11, 5, 0), ts); // through two passing vertices
    EXPECT_EQ(ts.size(), 2u);
    tree.CollectCrossings(CVertex(-1, 0, 0), CVertex(11, 0, 0), ts); // touches the bottom vertex
    EXPECT_EQ(ts.size() % 2, 0u);
    const CKantenNode square(kSquare4.data(), int(kSquare4.size()));
    square.CollectCrossings(CVertex(-1, 0, 0), CVertex(5, 0, 0), ts); // along the bottom edge
    EXPECT_TRUE(ts.empty());
}

TEST(PointMatchingTest, NearestPoints)
{
    CVertexArray pts = Points({{1, 0, 0}, {-1, 0, 0}, {0, 5, 0}});
    EXPECT_EQ(pts.FindNearest(CVertex(0, 0, 0)), 0); // tie: the lower index
    EXPECT_EQ(CVertexArray().FindNearest(CVertex(0, 0, 0)), -1);
    EXPECT_EQ(pts.FindWithin(CVertex(0, 4.5, 0), 0.5), -1);
    EXPECT_EQ(pts.FindWithin(CVertex(0, 4.6, 0), 0.5), 2);
    EXPECT_EQ(pts.AddUnique(CVertex(0, 5.25, 0), 0.25), 2); // exactly tol away
    EXPECT_EQ(pts.AddUnique(CVertex(0, 5.3, 0), 0.25), 3);
    std::unique_ptr<CVertexArray> inside(pts.PointsInBox(CBox3D(-0.5, 1.5, -1, 1, -1, 1)));
    EXPECT_EQ(ToVector(*inside), (std::vector<CVertex>{{1, 0, 0}}));

    // The key walk finds what a full scan finds.
    CVertexArray cloud;
    CVertexArray probes;
    for (int i = 0; i < 60; ++i) {
        cloud.Add(CVertex(std::fmod(i * 7.31, 10.0), std::fmod(i * 3.17, 5.0), std::fmod(i * 1.93, 3.0)));
        probes.Add(CVertex(std::fmod(i * 2.71, 10.0), std::fmod(i * 5.53, 5.0), std::fmod(i * 0.77, 3.0)));
    }
    std::unique_ptr<CUIntArray> nearest(probes.FindNearestIn(cloud));
    ASSERT_EQ(nearest->GetSize(), probes.GetSize());
    for (INT_PTR i = 0; i < probes.GetSize(); ++i)
        EXPECT_EQ(int((*nearest)[i]), cloud.FindNearest(probes[i])) << i;
}

TEST(PointMatchingTest, MergeNearPoints)
{
    const struct {
        const char* what;
        std::vector<CVertex> pts;
        std::vector<UINT> reps;
    } cases[] = {
        {"three within tol", {{0, 0, 0}, {0.05, 0, 0}, {0.02, 0.03, 0}}, {0, 0, 0}},
        {"two 2 tol apart", {{0, 0, 0}, {0.2, 0, 0}}, {0, 1}},
        {"two pairs", {{0, 0, 0}, {5, 5, 5}, {0.01, 0, 0}, {5, 5, 5.01}}, {0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        const CVertexArray pts = Points(c.pts);
        std::unique_ptr<CUIntArray> reps(pts.MatchNearestPairs(0.1));
        EXPECT_EQ(ToVector(*reps), c.reps) << c.what;
        std::unique_ptr<CUIntArray> same(pts.MatchNearestPoints(0.1));
        EXPECT_EQ(ToVector(*same), c.reps) << c.what;
    }
}

TEST(PointMatchingTest, ChainSegments)
{
    const CVertex a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(2, 1, 0);
    std::unique_ptr<CVertexMatrix> inOrder(ChainSegments(Points({a, b, b, c, c, d}), 1e-6));
    ASSERT_EQ(inOrder->GetSize(), 1);
    EXPECT_EQ(ToVector(*inOrder->GetAt(0)), (std::vector<CVertex>{a, b, c, d}));

    std::unique_ptr<CVertexMatrix> front(ChainSegments(Points({b, c, a, b}), 1e-6));
    ASSERT_EQ(front->GetSize(), 1);
    EXPECT_EQ(ToVector(*front->GetAt(0)), (std::vector<CVertex>{a, b, c}));

    // A segment of the wrong orientation starts a chain of its own.
    std::unique_ptr<CVertexMatrix> wrong(ChainSegments(Points({a, b, c, b}), 1e-6));
    EXPECT_EQ(wrong->GetSize(), 2);
}

TEST(PointMatchingTest, JoinPolylines)
{
    const CVertexArray a = Points({{0, 0, 0}, {1, 0, 0}});
    const CVertexArray b = Points({{1.5, 0, 0}, {3, 0, 0}});
    std::unique_ptr<CVertexArray> joined(a.Join(b, 0.5)); // gap equals tol
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(ToVector(*joined), (std::vector<CVertex>{{0, 0, 0}, {1.5, 0, 0}, {3, 0, 0}}));
    EXPECT_EQ(a.Join(b, 0.4999), nullptr);
    // End to end: b is appended reversed.
    const CVertexArray r = Points({{3, 0, 0}, {1, 0, 0}});
    joined.reset(a.Join(r, 0.1));
    EXPECT_EQ(ToVector(*joined), (std::vector<CVertex>{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}));
    // Start to start: a reversed, then b.
    const CVertexArray s = Points({{0, 0, 0}, {0, 2, 0}});
    joined.reset(a.Join(s, 0.1));
    EXPECT_EQ(ToVector(*joined), (std::vector<CVertex>{{1, 0, 0}, {0, 0, 0}, {0, 2, 0}}));
    EXPECT_THROW(CVertexArray().Join(a, 1.0), CInvalidArgException);

    CObArray lines;
    lines.Add(new CVertexArray(Points({{5, 0, 0}, {6, 0, 0}})));
    lines.Add(new CVertexArray(Points({{0, 0, 0}, {1, 0, 0}})));
    lines.Add(new CVertexArray(Points({{1, 0, 0}, {2, 0, 0}})));
    JoinPolylines(lines, 0.01);
    ASSERT_EQ(lines.GetSize(), 2);
    auto* last = static_cast<CVertexArray*>(lines.GetAt(1));
    EXPECT_EQ(ToVector(*last), (std::vector<CVertex>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        delete lines.GetAt(i);
}

TEST(PointMatchingTest, ScanLines)
{
    const CVertexArray unit = Square(0, 0, 1, false);
    std::vector<double> out;
    EXPECT_EQ(unit.ScanLineCrossings(0.5, 1, out), 2);
    EXPECT_EQ(out, (std::vector<double>{0, 1}));
    EXPECT_EQ(unit.ScanLineCrossings(0.0, 1, out), 0); // along the bottom edge
    EXPECT_EQ(unit.ScanLineCrossings(0.25, 0, out), 2);
    EXPECT_EQ(out, (std::vector<double>{0, 1}));
    // Far from the origin 1e-10 is below the resolution of the coordinates:
    // the line along the bottom edge must still find no crossing.
    const CVertexArray far = Square(5, 1e8, 1, false);
    EXPECT_EQ(far.ScanLineCrossings(1e8, 1, out), 0);
    EXPECT_EQ(far.ScanLineCrossings(1e8 + 0.5, 1, out), 2);
    EXPECT_EQ(out, (std::vector<double>{5, 6}));

    CVertexMatrix holed;
    holed.Add(new CVertexArray(Square(0, 0, 10, false)));
    holed.Add(new CVertexArray(Square(4, 4, 2, true)));
    EXPECT_EQ(holed.ScanLineCrossings(5.0, 1, out), 4);
    EXPECT_EQ(out, (std::vector<double>{0, 4, 6, 10}));
    EXPECT_EQ(holed.ScanLineCrossings(1.0, 1, out), 2);
    EXPECT_THROW(CVertexMatrix().ScanLineCrossings(1.0, 1, out), CInvalidArgException);

    // A comb of 150 teeth: all 300 crossings are kept.
    CVertexArray comb;
    comb.Add(CVertex(0, 0, 0));
    for (int i = 0; i < 150; ++i) {
        comb.Add(CVertex(2 * i + 0.5, 0.5, 0));
        comb.Add(CVertex(2 * i + 0.5, 2, 0));
        comb.Add(CVertex(2 * i + 1.5, 2, 0));
        comb.Add(CVertex(2 * i + 1.5, 0.5, 0));
    }
    comb.Add(CVertex(300, 0, 0));
    comb.Add(CVertex(0, 0, 0));
    // The comb is the strip y in [0, 0.5] with teeth up to y = 2.
    EXPECT_EQ(comb.ScanLineCrossings(1.0, 1, out), 300);
    EXPECT_EQ(out[298], 298.5);
}

TEST(PointMatchingTest, Hatch)
{
    const CVertexArray square = Square(0, 0, 10, false);
    std::unique_ptr<CVertexArray> lines(square.Hatch(CVertex(0, 0, 0), 0.0, 1.0));
    ASSERT_EQ(lines->GetSize(), 18); // y = 1 .. 9, one segment each
    for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR((*lines)[2 * k].x, 0.0, 1e-12);
        EXPECT_NEAR((*lines)[2 * k + 1].x, 10.0, 1e-12);
        EXPECT_NEAR((*lines)[2 * k].y, k + 1.0, 1e-12);
    }
    // Turned by 90 degrees the lines run along y.
    lines.reset(square.Hatch(CVertex(1.25, 0, 0), PI / 2, 2.5));
    ASSERT_EQ(lines->GetSize(), 8); // x = 8.75, 6.25, 3.75, 1.25
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR((*lines)[2 * k].x, 8.75 - 2.5 * k, 1e-12);
        EXPECT_NEAR((*lines)[2 * k].y, 0.0, 1e-12);
        EXPECT_NEAR((*lines)[2 * k + 1].y, 10.0, 1e-12);
    }

    // A square with a notch: two pieces on the lines through the notch.
    const CVertexArray notched = Points({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {6, 10, 0}, {6, 4, 0}, {4, 4, 0}, {4, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    lines.reset(notched.Hatch(CVertex(0, 0.5, 0), 0.0, 2.0)); // y = 0.5, 2.5, 4.5, 6.5, 8.5
    EXPECT_EQ(lines->GetSize(), 2 * (2 + 3 * 2));
    lines.reset(square.Hatch(CVertex(0, 0, 0), 0.0, 0.0));
    EXPECT_EQ(lines->GetSize(), 0);
}

TEST(PointMatchingTest, HatchAndScanFarFromTheOrigin)
{
    // Far reference points: the line numbers are beyond 2^53, where adding
    // 1 changes nothing; the hatch must still return (at once), with
    // segments inside the square's box at most.
    const CVertexArray square = Square(0, 0, 10, false);
    for (double far : {-1e16, -1e300}) {
        SCOPED_TRACE(far);
        std::unique_ptr<CVertexArray> lines(square.Hatch(CVertex(0, far, 0), 0.0, 1.0));
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->GetSize() % 2, 0);
        EXPECT_LE(lines->GetSize(), 2 * 11);
        for (INT_PTR i = 0; i < lines->GetSize(); ++i) {
            EXPECT_GE((*lines)[i].x, 0.0);
            EXPECT_LE((*lines)[i].x, 10.0);
        }
    }
    // More than 10^7 lines are refused at once.
    std::unique_ptr<CVertexArray> none(square.Hatch(CVertex(0, 0, 0), 0.0, 10.0 / (1e7 + 1)));
    EXPECT_EQ(none->GetSize(), 0);

    // Scan lines of a square of +-1e300: the crossing formula must not
    // multiply two coordinates.
    const CVertexArray huge = Points({{-1e300, -1e300, 0}, {1e300, -1e300, 0}, {1e300, 1e300, 0}, {-1e300, 1e300, 0},
                                      {-1e300, -1e300, 0}});
    std::vector<double> out;
    for (int axis : {0, 1}) {
        for (double value : {0.0, 0.5e300, -0.999e300}) {
            SCOPED_TRACE(testing::Message() << axis << " " << value);
            EXPECT_EQ(huge.ScanLineCrossings(value, axis, out), 2);
            EXPECT_EQ(out, (std::vector<double>{-1e300, 1e300}));
        }
    }
    // A slanted edge far out: the crossing is interpolated along it.
    const CVertexArray wedge = Points({{0, -1e300, 0}, {1e300, 1e300, 0}, {-1e300, 1e300, 0}, {0, -1e300, 0}});
    ASSERT_EQ(wedge.ScanLineCrossings(0.0, 1, out), 2);
    EXPECT_DOUBLE_EQ(out[0], -0.5e300);
    EXPECT_DOUBLE_EQ(out[1], 0.5e300);
}

namespace {

// An object with a given centre that does or does not meet the reference.
class CProbeGeo : public CGeo {
public:
    CProbeGeo(double x, bool hits) : m_Centre(x, 7, -2), m_Hits(hits) {}
    CVertex GetCentroid() const override { return m_Centre; }
    int Intersects(const CGeo&) const override { return m_Hits ? 1 : 0; }

private:
    CVertex m_Centre;
    bool m_Hits;
};

} // namespace

TEST(PointMatchingTest, SortByDistance)
{
    // The reference plane x = 0: the key is the centre's x.
    const CPlane ref(ORIGIN, VEC_X);
    CProbeGeo a(5, true), b(-3, false), c(1, true), d(0, false), e(2, false);
    CVertexArray other; // not a geometry object: it goes last
    CObArray objects;
    for (CObject* ob : std::initializer_list<CObject*>{&a, &b, &other, &c, &d, &e})
        objects.Add(ob);
    SortByDistance(objects, ref);
    const std::vector<CObject*> expected = {&c, &a, &b, &d, &e, &other};
    ASSERT_EQ(objects.GetSize(), INT_PTR(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(objects.GetAt(INT_PTR(i)), expected[i]) << i;

    CObArray empty;
    SortByDistance(empty, ref);
    EXPECT_EQ(empty.GetSize(), 0);
}

// A star of many long spikes: the edge tree holds at most twice as many
// portions as edges, and its hatch equals the crossings of every line with
// every edge, also where the polygon repeats points (zero-length edges).
TEST(PointMatchingTest, HatchOfAStarWithALinearTree)
{
    constexpr int n = 4000;
    CVertexArray star;
    for (int i = 0; i <= n; ++i) {
        const double a = (i % n) * TWO_PI / n + 0.3 / n * std::sin(7.0 * i);
        const double r = i % 2 == 0 ? 1.0 : 0.5;
        star.Add(CVertex(r * std::cos(a), r * std::sin(a), 0.0));
        if (i % 97 == 0)
            star.Add(star[star.GetSize() - 1]); // a zero-length edge
    }
    const std::unique_ptr<CKantenNode> tree(star.BuildEdgeTree());
    std::function<int(const CKantenNode&)> portions = [&](const CKantenNode& node) {
        return node.IsLeaf() ? int(node.GetEdges()->GetSize())
                             : portions(*node.GetLeft()) + portions(*node.GetRight());
    };
    const int edges = int(star.GetSize()) - 1;
    EXPECT_EQ(tree->GetEdgeCount(), edges);
    EXPECT_LE(portions(*tree), 2 * edges);

    constexpr double spacing = 0.05;
    const std::unique_ptr<CVertexArray> hatch(star.Hatch(ORIGIN, 0.0, spacing));
    std::vector<CVertex> expected;
    for (int k = -19; k <= 19; ++k) {
        const double y = k * spacing;
        std::vector<double> xs;
        for (INT_PTR i = 0; i + 1 < star.GetSize(); ++i) {
            const CVertex& a = star[i];
            const CVertex& b = star[i + 1];
            if ((a.y >= y) != (b.y >= y))
                xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t j = 0; j + 1 < xs.size(); j += 2) {
            expected.emplace_back(xs[j], y, 0.0);
            expected.emplace_back(xs[j + 1], y, 0.0);
        }
    }
    ASSERT_EQ(hatch->GetSize(), INT_PTR(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR((*hatch)[INT_PTR(i)].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR((*hatch)[INT_PTR(i)].y, expected[i].y, 1e-9) << i;
    }
}
