// The surface triangulation: interval widening, side counts, balancing and
// propagation, the strip rows, the mesh of whole surfaces and its
// invariants, reuse of a fine enough mesh, and the rectangle trim kind.
#include "CTrirep.h"
#include "MeshTestSupport.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CKnotenvektor.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/tests/AnalyticSurfaces.h"
#include "geometry/surfaces/tests/BezierFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using surface_test::AnalyticSurface;
using surface_test::Evenly;

// The analytic test surfaces with the real triangulation.
template <class BASE>
class Meshed : public BASE {
public:
    using BASE::BASE;
    // The qualified call bypasses virtual dispatch, so it runs CSurface's own triangulation
    // whatever BASE defines for this slot.
    void Triangulate(const CTriParams& params) override { CSurface::Triangulate(params); }
};

using PlaneBase = mesh_test::PlaneOver<AnalyticSurface>;

// A disk of radius 1, (v cos u, v sin u, 0): the line v = 0 is a pole.
class DiskBase : public AnalyticSurface {
public:
    // u covers the full turn in four quarter spans and v the radius from 0 to 1 in two, so the
    // pole is a whole side of the parameter rectangle that collapses to one point.
    DiskBase() : AnalyticSurface(Evenly(4, TWO_PI), Evenly(2, 1.0)) {}
    // The derivatives go into d in the order u, v, uu, uv, vv. At v = 0 both d[0] and d[2] vanish,
    // which is the degenerate case the pole test relies on; d[1] keeps length 1 there.
    void Eval(double u, double v, CVertex& p, CVektor d[5]) const override
    {
        const double c = std::cos(u);
        const double s = std::sin(u);
        p = CVertex(v * c, v * s, 0.0);
        d[0] = CVektor(-v * s, v * c, 0);
        d[1] = CVektor(c, s, 0);
        d[2] = CVektor(-v * c, -v * s, 0);
        d[3] = CVektor(-s, c, 0);
        d[4] = CVektor(0, 0, 0);
    }
};

using Plane = Meshed<PlaneBase>;
using Cylinder = Meshed<surface_test::Cylinder>;
using Paraboloid = Meshed<surface_test::Paraboloid>;
using Disk = Meshed<DiskBase>;

CKnotenvektor Knots(const std::vector<double>& values)
{
    return CKnotenvektor(values.data(), int(values.size()), 0);
}

TEST(Triangulation, WidenToSpanFraction)
{
    // Spans [0, 1] and [1, 3]: 5 % are 0.05 and 0.1.
    const CKnotenvektor k = Knots({0.0, 1.0, 3.0});
    // Traced for the second case: the middle 0.985 plus and minus 0.025 gives [0.96, 1.01], which
    // leaves the span [0, 1], so the interval is shifted down to [0.95, 1.0] with its width kept.
    // For 0.99 to 2.0 the lower end has only 0.01 left in its span and drops to 1 - 0.05 = 0.95.
    const struct {
        const char* name;
        double lo, hi, wantLo, wantHi;
    } cases[] = {
        {"thin inside one span: widened about its middle", 0.5, 0.51, 0.48, 0.53},
        {"thin at the span end: moved inside the span", 0.98, 0.99, 0.95, 1.0},
        {"thin at the span start: moved inside the span", 1.0, 1.01, 1.0, 1.1},
        {"wide enough: kept", 0.2, 0.3, 0.2, 0.3},
        {"lower end near the next breakpoint: moved down", 0.99, 2.0, 0.95, 2.0},
        {"upper end near its span start: moved up", 0.5, 1.02, 0.5, 1.1},
        {"upper end on a breakpoint: kept", 0.5, 1.0, 0.5, 1.0},
        {"whole range: kept", 0.0, 3.0, 0.0, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The interval is changed in place, so each case works on copies of its table values.
        double lo = c.lo;
        double hi = c.hi;
        WidenToSpanFraction(k, lo, hi);
        EXPECT_NEAR(lo, c.wantLo, 1e-12);
        EXPECT_NEAR(hi, c.wantHi, 1e-12);
    }
}

// The smaller count is raised to half the larger, rounded down, and the larger stays: 1/7 gives
// 3/7 since 7 / 2 = 3, and 4/9 stays because 9 / 2 is already 4. The order of the two arguments
// does not matter, as 7/1 shows.
TEST(Triangulation, BalanceCountPair)
{
    const struct {
        int a, b, wantA, wantB;
    } cases[] = {{1, 5, 2, 5}, {1, 7, 3, 7}, {1, 2, 1, 2}, {7, 1, 7, 3}, {2, 2, 2, 2}, {1, 1, 1, 1}, {4, 9, 4, 9},
                 {3, 30, 15, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "/" << c.b);
        int a = c.a;
        int b = c.b;
        BalanceCountPair(a, b);
        EXPECT_EQ(a, c.wantA);
        EXPECT_EQ(b, c.wantB);
    }
}

// One count of a grid: U(line, cell) or V(line, cell).
struct GridCount {
    // For 'U' the line is one of constant v and the cell counts along u; for 'V' it is the other
    // way round. Cell (i, j) therefore has the sides U(j, i), U(j + 1, i), V(i, j) and V(i + 1,
    // j).
    char kind;
    int line, cell, value;
};

// Returns a reference, so the same lookup serves to set the counts before the propagation and to
// read them after it.
int& CountOf(CTriCountGrid& g, const GridCount& c)
{
    return c.kind == 'U' ? g.U(c.line, c.cell) : g.V(c.line, c.cell);
}

// A cell needs one pair of opposite sides with equal counts; the other pair may stay unequal. X =
// (a0 + a1) * max(b) is the number of triangles if the V pair is equalised, Y = (b0 + b1) * max(a)
// if the U pair is, and the cheaper choice wins. Counts are only raised in these cases, and since
// a side belongs to two cells, a raise can unsettle the neighbour.
TEST(Triangulation, Propagation)
{
    // Counts not listed are 1.
    const struct {
        const char* name;
        int nu, nv;
        std::vector<GridCount> set, want;
    } cases[] = {
        // X = 6 * 5 = 30 < Y = 8 * 4 = 32.
        {"U 2/4, V 3/5: V pair equalised", 1, 1,
         {{'U', 0, 0, 2}, {'U', 1, 0, 4}, {'V', 0, 0, 3}, {'V', 1, 0, 5}},
         {{'U', 0, 0, 2}, {'U', 1, 0, 4}, {'V', 0, 0, 5}, {'V', 1, 0, 5}}},
        // Cell 1 raises its left side, cell 0's right side: cell 0 loses
        // its equal V pair and is checked again.
        {"the neighbour sharing the raised side is rechecked", 2, 1,
         {{'U', 0, 0, 2}, {'U', 1, 0, 4}, {'U', 0, 1, 2}, {'U', 1, 1, 4}, {'V', 0, 0, 3}, {'V', 1, 0, 3},
          {'V', 2, 0, 5}},
         {{'U', 0, 0, 2}, {'U', 1, 0, 4}, {'U', 0, 1, 2}, {'U', 1, 1, 4}, {'V', 0, 0, 5}, {'V', 1, 0, 5},
          {'V', 2, 0, 5}}},
        // Ties: U 2/3 and V 2/3 or 3/2 give X = Y = 15.
        {"tie at the left side with b0 < b1: V pair", 1, 1,
         {{'U', 0, 0, 2}, {'U', 1, 0, 3}, {'V', 0, 0, 2}, {'V', 1, 0, 3}},
         {{'U', 0, 0, 2}, {'U', 1, 0, 3}, {'V', 0, 0, 3}, {'V', 1, 0, 3}}},
        {"tie at the right side with b1 < b0: V pair", 1, 1,
         {{'U', 0, 0, 2}, {'U', 1, 0, 3}, {'V', 0, 0, 3}, {'V', 1, 0, 2}},
         {{'U', 0, 0, 2}, {'U', 1, 0, 3}, {'V', 0, 0, 3}, {'V', 1, 0, 3}}},
        {"tie at the bottom side with a0 < a1: U pair", 3, 1,
         {{'U', 0, 1, 2}, {'U', 1, 1, 3}, {'V', 1, 0, 3}, {'V', 2, 0, 2}},
         {{'U', 0, 1, 3}, {'U', 1, 1, 3}, {'V', 1, 0, 3}, {'V', 2, 0, 2}}},
        // X = 6 * 6 = Y = 9 * 4 inside; min(b) = 3 > min(a) = 2: U pair.
        {"tie inside: the pair with the smaller least count stays", 3, 3,
         {{'U', 1, 1, 2}, {'U', 2, 1, 4}, {'V', 1, 1, 3}, {'V', 2, 1, 6}},
         {{'U', 1, 1, 4}, {'U', 2, 1, 4}, {'V', 1, 1, 3}, {'V', 2, 1, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTriCountGrid g(c.nu, c.nv);
        for (const GridCount& k : c.set)
            CountOf(g, k) = k.value;
        // One call has to settle the whole grid. In the two-cell case, raising V(1, 0) from 3 to 5
        // leaves cell 0 with U 2/4 and V 3/5, and its own V(0, 0) must follow to 5 in the same
        // call.
        g.Propagate();
        for (const GridCount& k : c.want) {
            SCOPED_TRACE(testing::Message() << k.kind << "(" << k.line << ", " << k.cell << ")");
            EXPECT_EQ(CountOf(g, k), k.value);
        }
    }
}

// The segment count of a row runs linearly from the first side to the opposite one. Three strips
// have four rows, so c goes up to and including 3, and both outer rows must match their sides
// exactly or the neighbouring cells would not fit.
TEST(Triangulation, RowSegmentsBetweenTwoSides)
{
    std::vector<int> rows;
    for (int c = 0; c <= 3; ++c)
        rows.push_back(CellRowSegments(2, 5, 3, c));
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 4, 5}));
}

TEST(Triangulation, PlanarOnePatchWithDefaultParametersGivesTwoTriangles)
{
    Plane plane({0.0, 1.0}, {0.0, 1.0});
    // With the default parameters a flat patch is not subdivided: one step each way gives the four
    // corner points and two triangles, and the bounding box can be compared exactly because it
    // comes from those corners.
    plane.Triangulate(CTriParams());
    ASSERT_NE(plane.m_pMesh, nullptr);
    const CTrirep& mesh = *plane.m_pMesh;
    EXPECT_EQ(mesh.GetTriangleCount(), 2);
    EXPECT_EQ(mesh.GetFacetCount(), 2);
    EXPECT_EQ(mesh.m_pParamPoints->GetSize(), 4);
    EXPECT_EQ(mesh.m_pSourceSurface, &plane);
    EXPECT_TRUE(mesh.HasFlags(MESH_BUILT | MESH_VERTICES_EVALUATED | MESH_NORMALS_EVALUATED));
    const CBox3D box = mesh.GetBoundingBox();
    EXPECT_EQ(box.xmin, 0.0);
    EXPECT_EQ(box.xmax, 1.0);
    EXPECT_EQ(box.ymin, 0.0);
    EXPECT_EQ(box.ymax, 1.0);
    EXPECT_EQ(box.zmin, 0.0);
    EXPECT_EQ(box.zmax, 0.0);
}

TEST(Triangulation, CountsAboveThirtyAreCut)
{
    // A length limit of 0.001 asks for 1000 steps per unit side.
    Plane plane({0.0, 1.0}, {0.0, 1.0});
    // Both directions are capped at 30 steps, so the grid has 30 x 30 quads of two triangles and
    // 31 x 31 points instead of about two million triangles.
    plane.Triangulate(CTriParams(0.1, 0.001, 1));
    ASSERT_NE(plane.m_pMesh, nullptr);
    EXPECT_EQ(plane.m_pMesh->GetTriangleCount(), 2 * 30 * 30);
    EXPECT_EQ(plane.m_pMesh->m_pParamPoints->GetSize(), 31 * 31);
    // The limit on both sides, through minSteps.
    for (const auto& [steps, want] : {std::pair{29, 29}, std::pair{30, 30}, std::pair{31, 30}}) {
        SCOPED_TRACE(steps);
        Plane p({0.0, 1.0}, {0.0, 1.0});
        p.Triangulate(CTriParams(0.1, 1000.0, steps));
        EXPECT_EQ(p.m_pMesh->GetTriangleCount(), 2 * want * want);
    }
}

// A mesh is kept when it is at least as fine as the new request, and replaced when the request is
// finer in some parameter. Here the tolerance is loosened first, then minSteps is raised.
TEST(Triangulation, CoarserRequestReusesTheMesh)
{
    Plane plane({0.0, 1.0}, {0.0, 1.0});
    plane.Triangulate(CTriParams(0.1, 1000.0, 2));
    const CTrirep* first = plane.m_pMesh.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTriangleCount(), 8);
    plane.Triangulate(CTriParams(0.5, 1000.0, 2));
    EXPECT_EQ(plane.m_pMesh.get(), first);
    // The kept mesh still carries the tolerance it was built with, not the 0.5 just asked for;
    // otherwise a later request for 0.2 would be judged against the wrong fineness.
    EXPECT_EQ(plane.m_pMesh->m_Params.tolerance, 0.1);
    // The surface owns its mesh, so the pointer in first may dangle from this call on and is not
    // used again. Three steps each way give 2 * 3 * 3 = 18 triangles.
    plane.Triangulate(CTriParams(0.1, 1000.0, 3));
    ASSERT_NE(plane.m_pMesh, nullptr);
    EXPECT_EQ(plane.m_pMesh->m_Params.minSteps, 3);
    EXPECT_EQ(plane.m_pMesh->GetTriangleCount(), 18);
}

TEST(Triangulation, ThinTrimBoxIsWidenedInsideItsSpan)
{
    // Trimmed to u in [0.98, 0.99] of the span [0, 1]: triangulated over
    // [0.95, 1.0].
    Paraboloid surface(2, 1);
    auto loop = surface_test::Polyline({{0.98, 0, 0}, {0.99, 0, 0}, {0.99, 1, 0}, {0.98, 1, 0}, {0.98, 0, 0}});
    surface.SetOuterTrimLoop(loop.get());
    surface.Triangulate(CTriParams(0.1, 1000.0, 1));
    ASSERT_NE(surface.m_pMesh, nullptr);
    // The mesh records the range it was triangulated over, which is wider in u than the trim loop.
    // In v the loop already spans the whole range, so nothing moves there.
    const CBox2D& box = surface.m_pMesh->m_ParamBox;
    EXPECT_NEAR(box.xmin, 0.95, 1e-12);
    EXPECT_NEAR(box.xmax, 1.0, 1e-12);
    EXPECT_NEAR(box.ymin, 0.0, 1e-12);
    EXPECT_NEAR(box.ymax, 1.0, 1e-12);
}

// Open edges of a face trimmed by its own knot rectangle become constraint edges, while inner
// edges stay unmarked. The two spans in u with two steps each and the single span in v make a grid
// of 4 x 2 quads.
TEST(Triangulation, RectangleLoopMarksTheOpenEdges)
{
    Plane plane({0.0, 1.0, 2.0}, {0.0, 1.0});
    auto loop = surface_test::Polyline({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    plane.SetOuterTrimLoop(loop.get());
    ASSERT_EQ(plane.GetTrimKind(), TRIM_RECTANGLE);
    plane.Triangulate(CTriParams(0.1, 1000.0, 2));
    ASSERT_NE(plane.m_pMesh, nullptr);
    const CTrirep& mesh = *plane.m_pMesh;
    // Marked 5, then reduced to the constraint bit; every triangle active.
    EXPECT_TRUE(mesh.HasFlags(MESH_TRIMMED | MESH_EDGE_MARKS_REDUCED));
    EXPECT_EQ(mesh.GetFacetCount(), mesh.GetTriangleCount());
    int open = 0;
    for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
        const CTripel& t = *mesh.GetTriangles()->GetAt(i);
        for (int s = 0; s < 3; ++s) {
            const bool isOpen = t.m_Neighbours[s] < 0;
            open += isOpen;
            // EDGE_BORDER is masked out because the sides of cells carry it too, including the
            // inner line u = 1, whose edges have neighbours on both sides.
            EXPECT_EQ(t.m_EdgeMarks[s] & ~EDGE_BORDER, isOpen ? EDGE_CONSTRAINT : 0);
        }
    }
    // Each open edge belongs to one triangle, so it is counted once: 4 along the bottom and the
    // top, 2 along the left and the right, 12 in all.
    EXPECT_EQ(open, 2 * (4 + 2));
    // Untrimmed: no marks but the cell sides', no trim flag.
    Plane bare({0.0, 1.0, 2.0}, {0.0, 1.0});
    bare.Triangulate(CTriParams(0.1, 1000.0, 2));
    EXPECT_FALSE(bare.m_pMesh->HasFlags(MESH_TRIMMED));
    for (int i = 0; i < bare.m_pMesh->GetTriangleCount(); ++i)
        for (BYTE m : bare.m_pMesh->GetTriangles()->GetAt(i)->m_EdgeMarks)
            EXPECT_EQ(m & ~EDGE_BORDER, 0);
}

TEST(Triangulation, RectangleMeshIsARegularGrid)
{
    // The step of 0.5 divides the 2 x 1 rectangle into 4 by 2 quads. No surface is involved, so
    // the source surface stays null.
    auto mesh = NewRectangleMesh(CTriParams(0.1, 0.5, 1), 0.0, 2.0, 0.0, 1.0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetTriangleCount(), 2 * 4 * 2);
    EXPECT_EQ(mesh->m_pParamPoints->GetSize(), 5 * 3);
    EXPECT_EQ(mesh->m_pSourceSurface, nullptr);
    EXPECT_TRUE(mesh->HasFlags(MESH_BUILT));
}

// ---------------------------------------------------------------- invariants

double ParamArea(const CTrirep& mesh, const CTripel& t)
{
    const CVertex& a = mesh.m_pParamPoints->GetAt(t.ParamCorners()[0]);
    const CVertex& b = mesh.m_pParamPoints->GetAt(t.ParamCorners()[1]);
    const CVertex& c = mesh.m_pParamPoints->GetAt(t.ParamCorners()[2]);
    // The area is signed: positive for corners running counter-clockwise in (u, v), negative for
    // the other sense, zero for a collapsed triangle. Corners (0, 0), (1, 0), (1, 1) give 0.5 * (1
    // * 1 - 0 * 1) = 0.5.
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

bool OnLine(double x, const std::vector<double>& lines)
{
    // The tolerance absorbs rounding in a computed parameter; it is far too small to take a
    // neighbouring grid point for one on the line.
    return std::any_of(lines.begin(), lines.end(), [&](double l) { return std::fabs(x - l) < 1e-12; });
}

// Checks orientation, edge marks, neighbour links, coverage and point sharing of one mesh. It
// returns void because the ASSERT macros need that; a fatal failure leaves this function but not
// the calling test, so the remaining surfaces are still checked.
void ExpectMeshInvariants(const CSurface& surface, const CTrirep& mesh)
{
    const CBox2D r = const_cast<CSurface&>(surface).GetParamBounds();
    std::vector<double> us, vs;
    for (int i = 0; i <= surface.m_KnotsU.GetSpanCount(); ++i)
        us.push_back(surface.m_KnotsU.GetBreakpoint(i));
    for (int j = 0; j <= surface.m_KnotsV.GetSpanCount(); ++j)
        vs.push_back(surface.m_KnotsV.GetBreakpoint(j));
    const int n = mesh.GetTriangleCount();
    ASSERT_GT(n, 0);
    const CVertexArray& p = *mesh.m_pParamPoints;
    double area = 0.0;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "triangle " << i);
        const CTripel& t = *mesh.GetTriangles()->GetAt(i);
        EXPECT_EQ(t.GetIndex(), i);
        // In a trimmed mesh the triangles inside a hole may be inactive, but they stay in the
        // array, so every other check below applies to them as well.
        if (!mesh.HasFlags(MESH_TRIMMED)) {
            EXPECT_EQ(t.m_Active, 1);
        }
        EXPECT_TRUE(std::isfinite(t.GetScale()));
        const double a = ParamArea(mesh, t);
        EXPECT_GT(a, 0.0); // counter-clockwise in (u, v)
        area += a;
        for (int s = 0; s < 3; ++s) {
            // Edge s lies opposite corner s and runs from corner s + 1 to corner s + 2, modulo 3:
            // edge 0 joins corners 1 and 2. Marks and neighbours use the same numbering.
            const CVertex& e0 = p[t.ParamCorners()[(s + 1) % 3]];
            const CVertex& e1 = p[t.ParamCorners()[(s + 2) % 3]];
            // An edge is a cell side only if both ends lie on the same breakpoint line. The ends
            // are compared exactly with each other, so points along one grid line must hold the
            // identical coordinate.
            const bool onCellSide = (e0.x == e1.x && OnLine(e0.x, us)) || (e0.y == e1.y && OnLine(e0.y, vs));
            EXPECT_EQ((t.m_EdgeMarks[s] & EDGE_BORDER) != 0, onCellSide);
            const int nb = t.m_Neighbours[s];
            if (nb < 0) {
                EXPECT_EQ(nb, -1); // no placeholder left
                // An edge without a neighbour is allowed on the outer rectangle only. Anywhere
                // else it would mean a crack between two cells that did not agree on the points of
                // their common side.
                const bool onBorder = (e0.x == e1.x && (e0.x == r.xmin || e0.x == r.xmax)) ||
                                      (e0.y == e1.y && (e0.y == r.ymin || e0.y == r.ymax));
                EXPECT_TRUE(onBorder);
                continue;
            }
            ASSERT_LT(nb, n);
            const CTripel& o = *mesh.GetTriangles()->GetAt(nb);
            // The link must be mutual: the neighbour has to name this triangle on one of its own
            // edges, and back is the number of that edge there.
            int back = -1;
            for (int k = 0; k < 3; ++k)
                if (o.m_Neighbours[k] == i)
                    back = k;
            ASSERT_GE(back, 0) << "one-sided link to " << nb;
            // The same edge, the other way round.
            EXPECT_EQ(o.ParamCorners()[(back + 1) % 3], t.ParamCorners()[(s + 2) % 3]);
            // Both triangles run counter-clockwise, so they pass the common edge in opposite
            // senses: corners 4 to 7 here are 7 to 4 there. Comparing indices rather than
            // coordinates also proves that the two share their points.
            EXPECT_EQ(o.ParamCorners()[(back + 2) % 3], t.ParamCorners()[(s + 1) % 3]);
            EXPECT_EQ(o.m_EdgeMarks[back] & EDGE_BORDER, t.m_EdgeMarks[s] & EDGE_BORDER);
        }
    }
    // With every area positive, a sum equal to that of the rectangle rules out a gap unless some
    // overlap makes up for it. The sum includes inactive triangles, so it holds for a surface with
    // a hole too.
    EXPECT_NEAR(area, (r.xmax - r.xmin) * (r.ymax - r.ymin), 1e-9 * (r.xmax - r.xmin) * (r.ymax - r.ymin));
    // No duplicated point.
    std::vector<std::pair<double, double>> points;
    for (INT_PTR k = 0; k < p.GetSize(); ++k)
        points.emplace_back(p[k].x, p[k].y);
    // Sorting brings equal pairs together for adjacent_find. It finds exact repeats, which would
    // appear if two cells each stored the points of their common side.
    std::sort(points.begin(), points.end());
    EXPECT_EQ(std::adjacent_find(points.begin(), points.end()), points.end());
}

// The surface trimmed to its knot rectangle less a circle of radius 0.7
// about (1.4, 1.1) in 24 segments.
std::unique_ptr<CSurface> WithHole(std::unique_ptr<CSurface> s)
{
    const CBox2D r = s->GetKnotBounds();
    auto outer = surface_test::Polyline(
        {{r.xmin, r.ymin, 0}, {r.xmax, r.ymin, 0}, {r.xmax, r.ymax, 0}, {r.xmin, r.ymax, 0}, {r.xmin, r.ymin, 0}});
    s->SetOuterTrimLoop(outer.get());
    CVertexArray hole;
    // k % 24 makes the last point bit for bit the first, which closes the loop without a rounding
    // gap. The negative angle runs the hole clockwise, against the outer loop. The circle reaches
    // from 0.7 to 2.1 in u and from 0.4 to 1.8 in v, so it crosses the lines u = 1, u = 2 and v =
    // 1 of the 3 x 2 surfaces.
    for (int k = 0; k <= 24; ++k)
        hole.Add(CVertex(1.4 + 0.7 * std::cos(-TWO_PI * (k % 24) / 24), 1.1 + 0.7 * std::sin(-TWO_PI * (k % 24) / 24), 0));
    s->AddInnerTrimLoop(&hole);
    return s;
}

TEST(Triangulation, InvariantsOverSurfaces)
{
    // Each case holds a function that makes its surface, so a surface exists only while its case
    // runs. A length limit of 1000 leaves the count to tolerance and minSteps; the small limits
    // make cells of different size ask for different counts.
    const struct {
        const char* name;
        std::function<std::unique_ptr<CSurface>()> make;
        CTriParams params;
    } cases[] = {
        {"plane, one patch", [] { return std::make_unique<Plane>(std::vector<double>{0, 1}, std::vector<double>{0, 1}); },
         CTriParams(0.1, 0.3, 1)},
        {"plane, uneven spans", [] { return std::make_unique<Plane>(std::vector<double>{0, 0.2, 1.5, 2},
                                                                     std::vector<double>{0, 1, 1.1}); },
         CTriParams(0.1, 0.13, 1)},
        {"cylinder, 4 x 3 patches", [] { return std::make_unique<Cylinder>(10.0, 3); }, CTriParams(0.01, 1000.0, 1)},
        {"cylinder, length limited", [] { return std::make_unique<Cylinder>(10.0, 3); }, CTriParams(0.5, 0.7, 2)},
        {"paraboloid, 3 x 2 patches", [] { return std::make_unique<Paraboloid>(3, 2); }, CTriParams(0.001, 1000.0, 1)},
        {"disk with a pole", [] { return std::make_unique<Disk>(); }, CTriParams(0.01, 0.2, 1)},
        {"paraboloid with a hole", [] { return WithHole(std::make_unique<Paraboloid>(3, 2)); },
         CTriParams(0.001, 1000.0, 1)},
        {"NURBS surface, 3 x 2 bicubic spans",
         [] { return std::make_unique<CNurbsSurf>(*bezier_test::Grid(3, 2, 4, 4)); }, CTriParams(0.01, 1000.0, 1)},
        {"NURBS surface with a hole",
         [] { return WithHole(std::make_unique<CNurbsSurf>(*bezier_test::Grid(3, 2, 4, 4))); },
         CTriParams(0.01, 0.5, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSurface> s = c.make();
        s->Triangulate(c.params);
        ASSERT_NE(s->m_pMesh, nullptr);
        ExpectMeshInvariants(*s, *s->m_pMesh);
    }
}

TEST(Triangulation, UnequalSidesUseTheZigZag)
{
    // Bottom 2 and top 5 over 3 strips: rows of 2, 3, 4, 5 segments.
    CTriCellWork work;
    // One cell over the unit square, filled by hand in place of a surface. Equal counts left and
    // right fix the number of strips at 3, while bottom and top differ, which a regular grid could
    // not join.
    work.uMin = 0.0;
    work.uMax = 1.0;
    work.vMin = 0.0;
    work.vMax = 1.0;
    work.countBottom = 2;
    work.countTop = 5;
    work.countLeft = work.countRight = 3;
    work.lastInU = work.lastInV = 1;
    int points = 0;
    int triangles = 0;
    // The counts are predicted first and then compared with what TriangulateCell really produces.
    // A strip between rows of n and m segments has n + m triangles, so the three strips give 5 + 7
    // + 9 = 21, and the four rows have one point more than segments, 18 in all.
    CountCellItems(work, false, false, points, triangles);
    EXPECT_EQ(points, 3 + 4 + 5 + 6);
    EXPECT_EQ(triangles, (2 + 3) + (3 + 4) + (4 + 5));
    CTrirep::TriangulateCell(work);
    EXPECT_EQ(work.pointCount, points);
    EXPECT_EQ(work.triangleCount, triangles);
    CTrirep mesh(CTriParams(), nullptr, work);
    double area = 0.0;
    for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
        const double a = ParamArea(mesh, *mesh.GetTriangles()->GetAt(i));
        EXPECT_GT(a, 0.0);
        area += a;
    }
    EXPECT_NEAR(area, 1.0, 1e-12);
    // Only the outline is open, 13 edges. A missing link between two strips would raise this
    // number even though the area would still be right.
    EXPECT_EQ(mesh.CountOpenEdges(), 2 + 5 + 3 + 3);
}

} // namespace

namespace {

TEST(Triangulation, PoleGetsOneCurvatureStepAndFiniteScales)
{
    Disk disk;
    // The line v = 0 is a single point in space and has no length to divide, so one step must come
    // back even for a tolerance of 0.001, although the derivative along u is zero there.
    EXPECT_EQ(disk.CountCurvatureStepsU(0.0, 0.5 * PI, 0.0, 0.001), 1);
    disk.Triangulate(CTriParams(0.001, 1000.0, 1));
    ASSERT_NE(disk.m_pMesh, nullptr);
    const CTrirep& mesh = *disk.m_pMesh;
    int atPole = 0;
    for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
        const CTripel& t = *mesh.GetTriangles()->GetAt(i);
        EXPECT_TRUE(std::isfinite(t.GetScale()));
        EXPECT_GT(t.GetScale(), 0.0);
        for (int c = 0; c < 3; ++c)
            atPole += mesh.m_pParamPoints->GetAt(t.ParamCorners()[c]).y == 0.0;
    }
    EXPECT_GT(atPole, 0);
}

} // namespace

namespace {

TEST(Triangulation, PlanarPointSet)
{
    // Five points in the plane x + z = 1 (normal (1, 0, 1)), one of them
    // inside the box of the others: four triangles over the turned box.
    CVertexArray points;
    for (const CVertex& p : {CVertex(0, 0, 1), CVertex(1, 0, 0), CVertex(1, 2, 0), CVertex(0, 2, 1),
                             CVertex(0.5, 0.7, 0.5)})
        points.Add(p);
    // The normal has length sqrt(2), so it need not be a unit vector. Four corner points and one
    // inside give 2 * 5 - 2 - 4 = 4 triangles.
    CTrirep mesh(points, CVektor(1, 0, 1));
    ASSERT_EQ(mesh.GetTriangleCount(), 4);
    EXPECT_EQ(mesh.m_pParamPoints->GetSize(), 5);
    EXPECT_EQ(mesh.m_pSourceSurface, nullptr);
    double area = 0.0;
    for (int i = 0; i < 4; ++i) {
        const CTripel& t = *mesh.GetTriangles()->GetAt(i);
        EXPECT_TRUE(t.IsValid());
        const double a = ParamArea(mesh, t);
        EXPECT_GT(a, 0.0);
        area += a;
        // Vertices are the turned points: the 3D area is the same.
        EXPECT_NEAR(t.GetArea(), a, 1e-12);
    }
    // The square of side sqrt(2) by 2 in the turned plane.
    EXPECT_NEAR(area, std::sqrt(2.0) * 2.0, 1e-12);
    // Points whose box has no area have no triangulation.
    CVertexArray line;
    // The three points share y = 0.5, so their box has no height. The constructor must still
    // finish and leave a mesh with no triangles.
    for (double x : {0.0, 1.0, 2.0})
        line.Add(CVertex(x, 0.5, 0));
    EXPECT_EQ(CTrirep(line, VEC_Z).GetTriangleCount(), 0);
}

TEST(Triangulation, ScalesParamPlaneAndDerivativesAtPoints)
{
    Paraboloid surface(2, 1);
    const CVertex uv(1.5, 0.5, 0);
    // (1, 0, 2 a u) and (0, 1, 2 a v) with a = 0.1.
    const CVektor du = surface.DerivativeUAtUV(uv);
    const CVektor dv = surface.DerivativeVAt(uv);
    mesh_test::ExpectVertex(CVertex(du.x, du.y, du.z), CVertex(1, 0, 0.3));
    mesh_test::ExpectVertex(CVertex(dv.x, dv.y, dv.z), CVertex(0, 1, 0.1));
    surface.Triangulate(CTriParams(0.1, 1000.0, 1));
    ASSERT_NE(surface.m_pMesh, nullptr);
    CTripel& t = *surface.m_pMesh->GetTriangles()->GetAt(0);
    // The scale is spoilt first, so the comparison below can pass only if UpdateScale computes it
    // afresh.
    mesh_test::ScaleOf(t) = 0.0;
    t.UpdateScale();
    const CVertex c = t.GetParamCentroid();
    const double su = VectorLength(surface.DerivativeU(c.x, c.y));
    const double sv = VectorLength(surface.DerivativeV(c.x, c.y));
    // The scale is the ratio of the lengths of the u and v derivatives at the triangle's centroid
    // in parameter space. MESH_SCALE_EPS on both sides of the quotient keeps it finite and above
    // zero where a derivative vanishes, as at a pole.
    EXPECT_DOUBLE_EQ(t.GetScale(), (su + MESH_SCALE_EPS) / (sv + MESH_SCALE_EPS));
    const CPlane plane = t.GetParamPlane();
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(plane.SignedDistance(surface.m_pMesh->m_pParamPoints->GetAt(t.ParamCorners()[k])), 0.0, 1e-12);
    // The parameter points have z = 0, so the plane is the (u, v) plane itself; the absolute value
    // accepts a normal pointing either way.
    EXPECT_NEAR(std::fabs(plane.m_Normal.z), 1.0, 1e-12);
}

TEST(Triangulation, SampleSectionAtX)
{
    // The flat surface (2u, v): triangle 0 has the parameter corners (0, 0),
    // (1, 0), (1, 1), in 3D (0, 0), (2, 0), (2, 1). The plane x = 1 cuts it
    // from v = 0 to v = 0.5.
    mesh_test::FlatSurface surface;
    auto mesh = mesh_test::GridMesh(&surface);
    // The section is taken at a model x, not at a value of u, so the vertices in space have to be
    // evaluated before any sampling.
    mesh->EvaluateVertices();
    const CTripel& t = *mesh->GetTriangles()->GetAt(0);
    // Sampling starts at the lower end and goes on while it stays on the cut from 0 to 0.5. With
    // 0.25 the last step lands on the end; with 0.2 it stops at 0.4 and the end 0.5 is not added.
    // A step of zero yields no points instead of looping forever.
    const struct {
        const char* name;
        double x, step;
        std::vector<CVertex> want;
    } cases[] = {
        {"steps of 0.25, ends included", 1.0, 0.25, {{1, 0, 0}, {1, 0.25, 0}, {1, 0.5, 0}}},
        {"steps of 0.2", 1.0, 0.2, {{1, 0, 0}, {1, 0.2, 0}, {1, 0.4, 0}}},
        {"at the corner x = 0: one point", 0.0, 0.25, {{0, 0, 0}}},
        {"outside the triangle", 2.5, 0.25, {}},
        {"no step", 1.0, 0.0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The triangle reads the step from the parameters of its mesh, so changing it there is
        // enough and the mesh need not be rebuilt.
        mesh->m_Params.step = c.step;
        CVertexArray points;
        t.SampleSectionAtX(c.x, points);
        ASSERT_EQ(points.GetSize(), INT_PTR(c.want.size()));
        for (size_t k = 0; k < c.want.size(); ++k)
            mesh_test::ExpectVertex(points[INT_PTR(k)], c.want[k]);
    }
}

} // namespace

// A Bezier surface triangulates itself through the slot of the root class:
// its cells are its patches, every vertex lies on the surface at its
// parameter point, and a surface whose patch array does not match its
// counts gets no mesh.
TEST(Triangulation, BezierSurfaceThroughTheRootSlot)
{
    const std::unique_ptr<CBezSurf> surface = bezier_test::Grid(3, 2, 4, 3);
    // Calls go through a CGeo reference to show that the virtual slot reaches the surface's own
    // triangulation and mesh.
    CGeo& g = *surface;
    g.Triangulate(CTriParams(0.01, 1000.0, 2));
    ASSERT_NE(g.GetMesh(), nullptr);
    const CTrirep& mesh = *surface->m_pMesh;
    EXPECT_EQ(g.GetMesh(), &mesh);
    // Six patches with at least 2 x 2 quads each, two triangles a quad, make 48 the lower bound;
    // curvature may add more.
    EXPECT_GE(mesh.GetTriangleCount(), 2 * 3 * 2 * 2 * 2);
    ASSERT_EQ(mesh.GetVertices()->GetSize(), mesh.m_pParamPoints->GetSize());
    // Vertices and parameter points are parallel arrays: entry i of one belongs to entry i of the
    // other.
    for (INT_PTR i = 0; i < mesh.m_pParamPoints->GetSize(); ++i) {
        const CVertex& uv = (*mesh.m_pParamPoints)[i];
        const CVertex& p = (*mesh.GetVertices())[i];
        EXPECT_NEAR(PointDistance(p, surface->PointAt(uv.x, uv.y)), 0.0, 1e-9) << i;
    }
    // Every patch border u = 1, 2 and v = 1 is a grid line of the mesh.
    for (double u : {1.0, 2.0}) {
        bool found = false;
        // The search asks for the patch corner (u, 1) exactly, without a tolerance, so breakpoints
        // must enter the mesh unrounded.
        for (INT_PTR i = 0; i < mesh.m_pParamPoints->GetSize() && !found; ++i)
            found = (*mesh.m_pParamPoints)[i].x == u && (*mesh.m_pParamPoints)[i].y == 1.0;
        EXPECT_TRUE(found) << u;
    }

    CBezSurf broken(*surface);
    broken.m_PatchCount = 1; // no longer nu x nv
    static_cast<CGeo&>(broken).Triangulate(CTriParams());
    EXPECT_EQ(broken.GetMesh(), nullptr);
    // The true count is put back before broken goes out of scope, so its destructor does not run
    // with the false count of 1.
    broken.m_PatchCount = surface->m_PatchCount;
}
