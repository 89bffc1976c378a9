// The edge search tree: splitting, hits across split lines, point
// classification against a brute-force even-odd test, and its builders.
#include "geometry/algorithms/CKantenNode.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/surfaces/CSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <memory>
#include <vector>

namespace {

const std::vector<CVertex> kSquare = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};

// Even-odd test of p against the closed polygon (last point = first).
bool InsideEvenOdd(const std::vector<CVertex>& poly, const CVertex& p)
{
    bool inside = false;
    for (size_t i = 0; i + 1 < poly.size(); ++i) {
        const CVertex& a = poly[i];
        const CVertex& b = poly[i + 1];
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x)
                inside = !inside;
        }
    }
    return inside;
}

// The parameter along p -> q of its meeting with the line through a and b.
double LineParam(const CVertex& p, const CVertex& q, const CVertex& a, const CVertex& b)
{
    const double dx = q.x - p.x, dy = q.y - p.y, ex = b.x - a.x, ey = b.y - a.y;
    return ((a.x - p.x) * ey - (a.y - p.y) * ex) / (dx * ey - dy * ex);
}

// Collects every edge portion of the tree.
void Portions(const CKantenNode& node, std::vector<CKante>& out)
{
    if (node.IsLeaf()) {
        for (INT_PTR i = 0; i < node.GetEdges()->GetSize(); ++i)
            out.push_back(node.GetEdges()->GetAt(i));
        return;
    }
    Portions(*node.GetLeft(), out);
    Portions(*node.GetRight(), out);
}

} // namespace

TEST(KantenTree, SquareHitsAndClassification)
{
    const CKantenNode tree(kSquare.data(), int(kSquare.size()));
    const CVertex corner(4, 4, 0);
    const struct {
        const char* name;
        CVertex p;
        int expected;
    } cases[] = {{"middle", {2, 2, 0}, 1}, {"right of it", {4.5, 2, 0}, -1}, {"on the right side", {4, 2, 0}, 0},
                 {"on the top side", {1, 4, 0}, 0}, {"corner", {0, 4, 0}, 0}, {"below", {2, -0.5, 0}, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tree.ClassifyPoint(c.p, corner), c.expected);
    }
    // A segment ending on an edge: t = 1, and its end lies on the boundary.
    for (const CVertex& end : {CVertex(4, 2, 0), CVertex(2, 4, 0), CVertex(0, 1, 0)}) {
        EXPECT_EQ(tree.FirstHit(CVertex(2, 2, 0), end), 1.0);
        EXPECT_EQ(tree.Crosses(CVertex(2, 2, 0), end), 1);
        EXPECT_EQ(tree.ClassifyPoint(end, corner), 0);
    }
    EXPECT_EQ(tree.FirstHit(CVertex(1, 1, 0), CVertex(3, 3, 0)), 2.0);
    EXPECT_EQ(tree.Crosses(CVertex(1, 1, 0), CVertex(3, 3, 0)), 0);
    EXPECT_DOUBLE_EQ(tree.FirstHit(CVertex(6, 2, 0), CVertex(-2, 2, 0)), 0.25); // the near side first
}

TEST(KantenTree, PolygonWithoutClosingPointIsOpen)
{
    const std::vector<CVertex> open(kSquare.begin(), kSquare.end() - 1); // no edge along x = 0
    const CKantenNode tree(open.data(), int(open.size()));
    EXPECT_EQ(tree.GetEdgeCount(), 3);
    const CVertex corner(4, 4, 0);
    // Nearest to the missing side: the ray from x = -1 meets nothing.
    EXPECT_EQ(tree.ClassifyPoint(CVertex(0.5, 2, 0), corner), -1);
    // Nearest to the bottom: the ray from y = -1 crosses the bottom edge once.
    EXPECT_EQ(tree.ClassifyPoint(CVertex(2, 0.5, 0), corner), 1);
    EXPECT_EQ(tree.FirstHit(CVertex(-1, 2, 0), CVertex(2, 2, 0)), 2.0);
}

TEST(KantenTree, EdgeCrossingASplitIsFoundFromBothSidesAlike)
{
    // Short edges at both ends force a split between them; the long
    // diagonal crosses it.
    std::vector<CKante> edges;
    for (int i = 0; i < 6; ++i) {
        edges.emplace_back(CVertex(0, i, 0), CVertex(0.5, i + 0.5, 0));
        edges.emplace_back(CVertex(10, i, 0), CVertex(9.5, i + 0.5, 0));
    }
    const CVertex a0(1, 0.3, 0), b0(12, 7.7, 0);
    edges.emplace_back(a0, b0);
    auto* array = new CKantenArray;
    for (const CKante& e : edges)
        array->Add(e);
    const CKantenNode tree(array);
    ASSERT_FALSE(tree.IsLeaf());

    // The diagonal lies in both children as portions of the whole edge.
    for (const CKantenNode* child : {tree.GetLeft(), tree.GetRight()}) {
        std::vector<CKante> portions;
        Portions(*child, portions);
        int pieces = 0;
        for (const CKante& p : portions)
            pieces += p.a0 == a0 && p.b0 == b0;
        EXPECT_GE(pieces, 1);
    }

    // Queries across the split line, beside it and on it, both ways: the
    // first hit is that of the whole edges, exactly, and every crossing of
    // an edge counts once however many portions it has.
    const double s = tree.GetSplitValue();
    const bool onX = tree.GetAxis() == 0;
    for (double c : {s - 0.25, s + 0.25, s}) {
        SCOPED_TRACE(c);
        const CVertex p = onX ? CVertex(c, -1, 0) : CVertex(-1, c, 0);
        const CVertex q = onX ? CVertex(c, 30, 0) : CVertex(30, c, 0);
        for (const auto& [from, to] : {std::pair(p, q), std::pair(q, p)}) {
            double first = 2.0;
            size_t count = 0;
            for (const CKante& e : edges) {
                const double t = LineParam(from, to, e.a0, e.b0);
                const double u = LineParam(e.a0, e.b0, from, to);
                if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
                    first = std::min(first, t);
                    ++count;
                }
            }
            ASSERT_LT(first, 1.0);
            EXPECT_EQ(tree.FirstHit(from, to), first);
            if (c == s)
                continue; // edges ending on the line count by CollectCrossings' own rule
            std::vector<double> ts;
            tree.CollectCrossings(from, to, ts);
            EXPECT_EQ(ts.size(), count);
        }
    }
}

TEST(KantenTree, ClassificationAgreesWithEvenOdd)
{
    // A star of 60 points in [0, 20]^2.
    std::vector<CVertex> star;
    constexpr int kPoints = 60;
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2 * M_PI * i / kPoints;
        const double r = (i % 2) ? 9.0 : 4.0 + (i % 7) * 0.5;
        star.emplace_back(10 + r * std::cos(a), 10 + r * std::sin(a), 0);
    }
    star.push_back(star.front());
    const CKantenNode tree(star.data(), int(star.size()));
    EXPECT_FALSE(tree.IsLeaf());
    const CVertex corner(20, 20, 0);
    int inside = 0;
    for (int i = 0; i < 50; ++i) {
        for (int j = 0; j < 50; ++j) {
            const CVertex p(0.4037 * i + 0.011, 0.4019 * j + 0.007, 0);
            const int expected = InsideEvenOdd(star, p) ? 1 : -1;
            inside += expected == 1;
            ASSERT_EQ(tree.ClassifyPoint(p, corner), expected) << p.x << "," << p.y;
        }
    }
    EXPECT_GT(inside, 100);
}

TEST(KantenTree, Builders)
{
    CVertexArray points;
    for (const CVertex& p : kSquare)
        points.Add(p);
    std::unique_ptr<CKantenNode> fromPoints(points.BuildEdgeTree());
    EXPECT_EQ(fromPoints->ClassifyPoint(CVertex(2, 2, 0), CVertex(4, 4, 0)), 1);

    // The trim loops of a surface, all in one tree: a square with a hole.
    CSurface surface;
    surface.m_pTrimLoops = std::make_unique<CVertexMatrix>();
    CVertexMatrix& loops = *surface.m_pTrimLoops;
    loops.Add(new CVertexArray(points));
    auto* hole = new CVertexArray;
    for (const CVertex& p : {CVertex(1, 1, 0), CVertex(1, 3, 0), CVertex(3, 3, 0), CVertex(3, 1, 0), CVertex(1, 1, 0)})
        hole->Add(p);
    loops.Add(hole);
    std::unique_ptr<CKantenNode> trims(surface.BuildTrimEdgeTree());
    EXPECT_EQ(trims->ClassifyPoint(CVertex(2, 2, 0), CVertex(4, 4, 0)), -1);
    EXPECT_EQ(trims->ClassifyPoint(CVertex(0.5, 2, 0), CVertex(4, 4, 0)), 1);
    EXPECT_EQ(trims->ClassifyPoint(CVertex(1, 2, 0), CVertex(4, 4, 0)), 0);
    std::unique_ptr<CKantenNode> none(CSurface().BuildTrimEdgeTree());
    EXPECT_EQ(none->FirstHit(CVertex(0, 0, 0), CVertex(1, 1, 0)), 2.0);
}

TEST(KantenTree, ObjectTreeFollowsAShortArc)
{
    // A 30 degree arc of radius 1: the tree's polygon stays so close to the
    // arc that a point at radius 0.99 under the arc's middle is not cut off
    // by a chord, and one at radius 1.01 is.
    const CCircle arc(ORIGIN, 1.0, 0.0, M_PI / 6);
    std::unique_ptr<CKantenNode> tree(arc.BuildEdgeTree());
    const CVertex mid(0.99 * std::cos(M_PI / 12), 0.99 * std::sin(M_PI / 12), 0);
    EXPECT_EQ(tree->FirstHit(ORIGIN, mid), 2.0);
    EXPECT_LT(tree->FirstHit(ORIGIN, CVertex(mid.x * (1.01 / 0.99), mid.y * (1.01 / 0.99), 0)), 1.0);
}
