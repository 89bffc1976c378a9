// Constraint insertion in the parameter triangulation: point location and
// reuse, border snapping, flips and their refusals, the scaled circle test,
// constraint polylines, region classification, trimmed surfaces with holes
// and degenerate input that must still end.
#include "CTrirep.h"
#include "MeshTestSupport.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/tests/AnalyticSurfaces.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// z = 0 over the given breakpoints, with the real triangulation.
class TriangulatedPlane : public mesh_test::PlaneOver<surface_test::AnalyticSurface> {
public:
    using PlaneOver::PlaneOver;
    void Triangulate(const CTriParams& params) override { CSurface::Triangulate(params); }
};

double SignedArea(const CVertex& a, const CVertex& b, const CVertex& c)
{
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

double TriangleParamArea(const CTrirep& mesh, int i)
{
    const CTripel& t = mesh_test::Tri(mesh, i);
    const CVertexArray& p = *mesh.m_pParamPoints;
    return SignedArea(p[t.ParamCorners()[0]], p[t.ParamCorners()[1]], p[t.ParamCorners()[2]]);
}

// Counterclockwise corners, symmetric links over the same edge, and the
// parameter area of all (and of the active) triangles.
void ExpectSound(const CTrirep& mesh, double area, double activeArea = -1.0)
{
    const int n = mesh.GetTriangleCount();
    double total = 0.0;
    double active = 0.0;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "triangle " << i);
        const CTripel& t = mesh_test::Tri(mesh, i);
        EXPECT_EQ(t.GetIndex(), i);
        EXPECT_TRUE(t.IsValid());
        const double a = TriangleParamArea(mesh, i);
        EXPECT_GT(a, 0.0);
        total += a;
        active += t.m_Active ? a : 0.0;
        for (int s = 0; s < 3; ++s) {
            const int nb = t.m_Neighbours[s];
            if (nb < 0)
                continue;
            const CTripel& o = mesh_test::Tri(mesh, nb);
            int back = -1;
            for (int k = 0; k < 3; ++k)
                if (o.m_Neighbours[k] == i)
                    back = k;
            ASSERT_GE(back, 0);
            EXPECT_EQ(o.ParamCorners()[(back + 1) % 3], t.ParamCorners()[(s + 2) % 3]);
            EXPECT_EQ(o.ParamCorners()[(back + 2) % 3], t.ParamCorners()[(s + 1) % 3]);
        }
    }
    EXPECT_NEAR(total, area, 1e-9 * area);
    if (activeArea >= 0.0) {
        EXPECT_NEAR(active, activeArea, 1e-9 * area);
    }
}

// A mesh over explicit parameter points and counterclockwise triangles;
// the links are found from shared edges.
std::unique_ptr<CTrirep> MeshOf(const std::vector<CVertex>& points, const std::vector<std::array<int, 3>>& tris)
{
    CTriCellWork work;
    work.points = std::make_unique<CVertexArray>();
    for (const CVertex& p : points)
        work.points->Add(p);
    work.triangles = std::make_unique<CTripelArray>();
    const int none[3] = {-1, -1, -1};
    const BYTE marks[3] = {0, 0, 0};
    for (size_t i = 0; i < tris.size(); ++i)
        work.triangles->Add(CTripel::NewParamTriangle(tris[i].data(), none, marks, int(i)));
    for (size_t i = 0; i < tris.size(); ++i)
        for (size_t j = 0; j < tris.size(); ++j)
            for (int e = 0; e < 3; ++e)
                for (int f = 0; f < 3; ++f)
                    if (i != j && tris[i][(e + 1) % 3] == tris[j][(f + 2) % 3] &&
                        tris[i][(e + 2) % 3] == tris[j][(f + 1) % 3])
                        work.triangles->GetAt(INT_PTR(i))->m_Neighbours[e] = int(j);
    return std::make_unique<CTrirep>(CTriParams(), nullptr, work);
}

std::unique_ptr<CVertexArray> Points(const std::vector<CVertex>& points)
{
    auto a = std::make_unique<CVertexArray>();
    for (const CVertex& p : points)
        a->Add(p);
    return a;
}

// A circle of radius r about (cx, cy) as a closed loop of n segments,
// clockwise (a hole) or counterclockwise.
std::unique_ptr<CVertexArray> Circle(double cx, double cy, double r, int n, bool clockwise)
{
    auto loop = std::make_unique<CVertexArray>();
    for (int k = 0; k <= n; ++k) {
        const double a = (clockwise ? -TWO_PI : TWO_PI) * (k % n) / n;
        loop->Add(CVertex(cx + r * std::cos(a), cy + r * std::sin(a), 0.0));
    }
    return loop;
}

TEST(TrimConstraints, InsertPointReusesNearPointsAndSnapsToTheBorder)
{
    auto mesh = NewRectangleMesh(CTriParams(), 0.0, 1.0, 0.0, 1.0);
    ASSERT_EQ(mesh->m_pParamPoints->GetSize(), 4);
    const int centre = mesh->InsertPoint(CVertex(0.5, 0.5, 0), -1);
    EXPECT_EQ(centre, 4);
    const struct {
        const char* name;
        CVertex p;
        int want;           // -2: a new point
        CVertex stored;     // the new point as stored
    } cases[] = {
        {"0.99e-4 from a point: that point", {0.5 + 0.99e-4, 0.5, 0}, 4, {}},
        {"1.01e-4 from it: a new point", {0.5 + 1.01e-4, 0.5, 0}, -2, {0.5 + 1.01e-4, 0.5, 0}},
        {"near a corner: the corner", {0.5e-4, 0.0, 0}, 0, {}},
        {"just above the bottom border: snapped onto it", {0.3, 1e-9, 0}, -2, {0.3, 0.0, 0}},
        {"just beyond the right border: snapped onto it", {1.0 + 5e-5, 0.4, 0}, -2, {1.0, 0.4, 0}},
        {"outside the domain", {0.5, -0.001, 0}, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const INT_PTR before = mesh->m_pParamPoints->GetSize();
        const int k = mesh->InsertPoint(c.p, -1);
        if (c.want == -2) {
            ASSERT_EQ(k, int(before));
            mesh_test::ExpectVertex(mesh->m_pParamPoints->GetAt(k), c.stored, 0.0);
        } else {
            EXPECT_EQ(k, c.want);
            EXPECT_EQ(mesh->m_pParamPoints->GetSize(), before);
        }
    }
    ExpectSound(*mesh, 1.0);
    EXPECT_FALSE(mesh->HasFlags(MESH_VERTICES_EVALUATED));
    EXPECT_FALSE(mesh->HasFlags(MESH_BOX_VALID));
}

TEST(TrimConstraints, LocatePointWalksAreBounded)
{
    // A link of triangle 0 across its open bottom edge points back to
    // triangle 1, whose diagonal leads to triangle 0: the walk cycles.
    auto mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    mesh_test::Tri(*mesh, 0).m_Neighbours[2] = 1;
    int t = -2;
    int e = -2;
    EXPECT_EQ(mesh->LocatePoint(CVertex(0.5, -0.5, 0), 1, t, e), -1);
    EXPECT_EQ(t, -1);
    // Within the edge tolerance below the border the direct search finds
    // triangle 0 and its bottom edge.
    EXPECT_EQ(mesh->LocatePoint(CVertex(0.5, -1e-5, 0), 1, t, e), -1);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(e, 2);
}

TEST(TrimConstraints, FlipsKeepMarkedEdgesAndNeedAStrictlyConvexQuadrilateral)
{
    // Triangles (A, B, C) and (A, C, D) share the diagonal A-C, which is
    // edge 1 of triangle 0; D = (0.2, 0.8) lies in the circle of A, B, C.
    const std::vector<std::array<int, 3>> tris{{0, 1, 2}, {0, 2, 3}};
    for (BYTE mark : {BYTE(EDGE_CONSTRAINT), BYTE(EDGE_BORDER), BYTE(0)}) {
        SCOPED_TRACE(int(mark));
        auto mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.2, 0.8, 0}}, tris);
        mesh_test::Tri(*mesh, 0).m_EdgeMarks[1] = mark;
        mesh_test::Tri(*mesh, 1).m_EdgeMarks[2] = mark;
        EXPECT_TRUE(mesh_test::Tri(*mesh, 0).InCircle(mesh->m_pParamPoints->GetAt(3)));
        EXPECT_EQ(mesh_test::Tri(*mesh, 0).TryFlip(1), mark == 0);
        ExpectSound(*mesh, 0.8);
        // After a flip the diagonal is B-D.
        const bool flipped = mark == 0;
        EXPECT_EQ(mesh_test::Tri(*mesh, 0).FindPointCorner(flipped ? 3 : 2) >= 0, true);
        EXPECT_EQ(mesh_test::Tri(*mesh, 1).FindPointCorner(1) >= 0, flipped);
    }
    // D on the line through B and A: the quadrilateral is not strictly
    // convex at A, and the flip is refused; D just below the line: convex.
    for (const auto& [d, allowed] : {std::pair{CVertex(-1, 0, 0), false}, std::pair{CVertex(-1, -0.01, 0), false},
                                     std::pair{CVertex(-1, 0.01, 0), true}}) {
        SCOPED_TRACE(testing::Message() << "D = (" << d.x << ", " << d.y << ")");
        auto mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, d}, tris);
        EXPECT_EQ(mesh_test::Tri(*mesh, 0).Flip(1), allowed);
    }
}

// Splits, flips and fans name triangles by the positions that surface
// triangles store: a triangle without one (a plain triangle put into the
// triangulation) stops them with an internal error before anything
// changes, whichever side meets it first.
TEST(TrimConstraints, APlainTriangleInTheTriangulationIsRefused)
{
    const std::vector<std::array<int, 3>> tris{{0, 1, 2}, {0, 2, 3}};
    const struct {
        const char* name;
        bool (*call)(CTrirep& mesh);
    } cases[] = {
        {"flip from the surface triangle", [](CTrirep& m) { return mesh_test::Tri(m, 0).Flip(1); }},
        {"flip from the plain triangle", [](CTrirep& m) { return mesh_test::Tri(m, 1).TryFlip(2); }},
        {"fan around the plain triangle", [](CTrirep& m) {
             int fan[4];
             return mesh_test::Tri(m, 1).GetFan(0, fan, 4) > 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.2, 0.8, 0}}, tris);
        // Triangle 1 replaced by a plain copy of itself.
        auto& triangles = const_cast<CTripelArray&>(*mesh->GetTriangles());
        const std::unique_ptr<CTripel> surface(triangles.GetAt(1));
        triangles.SetAt(1, std::make_unique<CTripel>(*surface).release());
        const CTripel& t0 = mesh_test::Tri(*mesh, 0);
        const std::array<int, 3> corners{t0.ParamCorners()[0], t0.ParamCorners()[1], t0.ParamCorners()[2]};
        const std::array<int, 3> links{t0.m_Neighbours[0], t0.m_Neighbours[1], t0.m_Neighbours[2]};
        EXPECT_THROW(c.call(*mesh), std::logic_error);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t0.ParamCorners()[k], corners[size_t(k)]);
            EXPECT_EQ(t0.m_Neighbours[k], links[size_t(k)]);
        }
    }
}

TEST(TrimConstraints, InCircleUsesTheScaledMetric)
{
    // (0.5, -0.2) lies in the circle of (0, 0), (1, 0), (0, 1), but not in
    // that of the triangle with u halved.
    auto mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    CTripel& t = mesh_test::Tri(*mesh, 0);
    const CVertex p(0.5, -0.2, 0);
    EXPECT_TRUE(t.InCircle(p));
    mesh_test::ScaleOf(t) = 0.5;
    EXPECT_FALSE(t.InCircle(p));
    // The fourth corner of a rectangle lies on the circle in every scaling
    // of u and is not inside, whatever the rounding: neighbours with
    // different scales do not flip their shared edge back and forth.
    for (double scale : {1.0, 0.3, 0.7, 1.3, 3.7}) {
        SCOPED_TRACE(scale);
        mesh_test::ScaleOf(t) = scale;
        EXPECT_FALSE(t.InCircle(CVertex(1, 1, 0)));
    }
    auto grid = NewRectangleMesh(CTriParams(0.1, 0.1, 1), 0.0, 1.3, 0.0, 0.7);
    for (int i = 0; i < grid->GetTriangleCount(); ++i)
        mesh_test::ScaleOf(mesh_test::Tri(*grid, i)) = 0.3 + 0.01 * i;
    for (int i = 0; i < grid->GetTriangleCount(); ++i)
        for (int e = 0; e < 3; ++e)
            EXPECT_FALSE(mesh_test::Tri(*grid, i).TryFlip(e)) << i << " " << e;
}

TEST(TrimConstraints, ClosedPolylineEndsOnItsFirstPoint)
{
    auto mesh = NewRectangleMesh(CTriParams(0.1, 0.25, 1), 0.0, 1.0, 0.0, 1.0);
    // The last point 1e-7 from the first: closed.
    auto loop = Points({{0.3, 0.3, 0}, {0.6, 0.3, 0}, {0.6, 0.7, 0}, {0.3, 0.7, 0}, {0.3, 0.3 + 1e-7, 0}});
    mesh->InsertConstraintPolyline(loop.get());
    // One point at the start, and every point on the loop (its corners and
    // the crossings with the grid) has two constraint edges: a closed chain.
    const CVertexArray& p = *mesh->m_pParamPoints;
    int atStart = 0;
    std::vector<int> degree(size_t(p.GetSize()), 0);
    for (INT_PTR k = 0; k < p.GetSize(); ++k)
        atStart += PointDistance(p[k], CVertex(0.3, 0.3, 0)) < 1e-4;
    EXPECT_EQ(atStart, 1);
    for (int i = 0; i < mesh->GetTriangleCount(); ++i) {
        const CTripel& t = mesh_test::Tri(*mesh, i);
        for (int e = 0; e < 3; ++e)
            if ((t.m_EdgeMarks[e] & EDGE_CONSTRAINT) && (t.m_EdgeMarks[e] & EDGE_LEFT))
                for (int c : {(e + 1) % 3, (e + 2) % 3})
                    ++degree[size_t(t.ParamCorners()[c])];
    }
    int onLoop = 0;
    for (INT_PTR k = 0; k < p.GetSize(); ++k) {
        const bool on = (std::fabs(p[k].x - 0.3) < 1e-12 || std::fabs(p[k].x - 0.6) < 1e-12) ?
                            p[k].y >= 0.3 - 1e-12 && p[k].y <= 0.7 + 1e-12 :
                            (std::fabs(p[k].y - 0.3) < 1e-12 || std::fabs(p[k].y - 0.7) < 1e-12) &&
                                p[k].x >= 0.3 - 1e-12 && p[k].x <= 0.6 + 1e-12;
        SCOPED_TRACE(testing::Message() << "point " << k);
        EXPECT_EQ(degree[size_t(k)], on ? 2 : 0);
        onLoop += on;
    }
    EXPECT_GE(onLoop, 4);
    ExpectSound(*mesh, 1.0);
    EXPECT_FALSE(mesh->HasFlags(MESH_MARKS_CLEAR));
    // Left of the loop's direction is inside: 5 there, 9 outside.
    int left = 0;
    int right = 0;
    for (int i = 0; i < mesh->GetTriangleCount(); ++i)
        for (BYTE m : mesh_test::Tri(*mesh, i).m_EdgeMarks) {
            left += m == (EDGE_CONSTRAINT | EDGE_LEFT);
            right += m == (EDGE_CONSTRAINT | EDGE_RIGHT);
        }
    EXPECT_GE(left, 4);
    EXPECT_EQ(left, right);
    mesh->ClassifyTrimRegions();
    int active = 0;
    int inactive = 0;
    EXPECT_EQ(mesh->CountRegions(active, inactive), 2);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(inactive, 1);
    double inside = 0.0;
    for (int i = 0; i < mesh->GetTriangleCount(); ++i)
        inside += mesh_test::Tri(*mesh, i).m_Active ? TriangleParamArea(*mesh, i) : 0.0;
    // Counterclockwise: its inside is the trimmed surface.
    EXPECT_NEAR(inside, 0.3 * 0.4, 1e-12);
}

TEST(TrimConstraints, InactiveBandBetweenActiveRegions)
{
    // Two constraint lines across a plane over [0, 3] x [0, 1]: up along
    // u = 1 (left of it active) and down along u = 2. One inactive band
    // between two active regions stays on a surface closed in u and is
    // inverted otherwise.
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed in u" : "open");
        TriangulatedPlane plane({0, 1, 2, 3}, {0, 1});
        plane.m_ClosedU = closed ? 1 : 0;
        plane.Triangulate(CTriParams(0.1, 1000.0, 2));
        ASSERT_NE(plane.m_pMesh, nullptr);
        CTrirep& mesh = *plane.m_pMesh;
        auto up = Points({{1, 0, 0}, {1, 1, 0}});
        auto down = Points({{2, 1, 0}, {2, 0, 0}});
        mesh.InsertConstraintPolyline(up.get());
        mesh.InsertConstraintPolyline(down.get());
        mesh.ClassifyTrimRegions();
        for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
            const CTripel& t = mesh_test::Tri(mesh, i);
            const double u = t.GetParamCentroid().x;
            const bool inBand = u > 1.0 && u < 2.0;
            EXPECT_EQ(t.m_Active != 0, closed ? !inBand : inBand) << "u = " << u;
            // The lines ran along cell sides: the border bit stays.
            for (int s = 0; s < 3; ++s) {
                if (!(t.m_EdgeMarks[s] & EDGE_CONSTRAINT))
                    continue;
                const bool leftOfUp = u < 1.0;
                const bool leftOfDown = u > 2.0;
                const BYTE side = (leftOfUp || leftOfDown) ? EDGE_LEFT : EDGE_RIGHT;
                EXPECT_EQ(t.m_EdgeMarks[s], EDGE_CONSTRAINT | EDGE_BORDER | side);
            }
        }
        int active = 0;
        int inactive = 0;
        EXPECT_EQ(mesh.CountRegions(active, inactive), 3);
        EXPECT_EQ(active, closed ? 2 : 1);
        EXPECT_EQ(inactive, closed ? 1 : 2);
        ExpectSound(mesh, 3.0);
    }
}

TEST(TrimConstraints, CircularHoleMakesItsInsideInactive)
{
    constexpr int kSegments = 32;
    constexpr double kRadius = 1.0;
    TriangulatedPlane plane({0, 2, 4}, {0, 2, 4});
    auto outer = Points({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
    plane.SetOuterTrimLoop(outer.get());
    auto hole = Circle(2.2, 1.9, kRadius, kSegments, true);
    plane.AddInnerTrimLoop(hole.get());
    ASSERT_EQ(plane.GetTrimKind(), TRIM_WITH_HOLES);
    plane.Triangulate(CTriParams(0.05, 1000.0, 2));
    ASSERT_NE(plane.m_pMesh, nullptr);
    CTrirep& mesh = *plane.m_pMesh;
    EXPECT_TRUE(mesh.HasFlags(MESH_TRIMMED | MESH_EDGE_MARKS_REDUCED | MESH_MARKS_CLEAR));
    const double polygon = 0.5 * kSegments * std::sin(TWO_PI / kSegments) * kRadius * kRadius;
    ExpectSound(mesh, 16.0, 16.0 - polygon);
    // Every triangle whose centroid lies inside the polygon is inactive.
    const double apothem = kRadius * std::cos(PI / kSegments);
    for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
        const CTripel& t = mesh_test::Tri(mesh, i);
        const CVertex c = t.GetParamCentroid();
        const double r = std::hypot(c.x - 2.2, c.y - 1.9);
        if (r < apothem - 1e-9 || r > kRadius + 1e-9) {
            EXPECT_EQ(t.m_Active != 0, r > kRadius) << "r = " << r;
        }
        for (BYTE m : t.m_EdgeMarks)
            EXPECT_EQ(m & ~(EDGE_CONSTRAINT | EDGE_BORDER), 0);
    }
    // The boundary: the rectangle and the hole.
    std::unique_ptr<CVertexMatrix> loops(mesh.GetBoundaryPolylines());
    ASSERT_NE(loops, nullptr);
    ASSERT_EQ(loops->GetSize(), 2);
    EXPECT_EQ(loops->GetAt(0)->GetSize(), 5);
    EXPECT_EQ(loops->GetAt(1)->GetSize(), kSegments + 1);
}

TEST(TrimConstraints, DegenerateConstraintsEnd)
{
    const struct {
        const char* name;
        std::vector<CVertex> points;
    } cases[] = {
        {"zero-length segment", {{0.3, 0.3, 0}, {0.3, 0.3, 0}, {0.7, 0.4, 0}}},
        {"along existing edges", {{0, 0, 0}, {0.5, 0.5, 0}, {1, 1, 0}, {1, 0.5, 0}}},
        {"points on existing edges", {{0.5, 0, 0}, {0.5, 0.25, 0}, {0.25, 0.25, 0}, {0, 0.75, 0}}},
        {"a loop touching itself", {{0.2, 0.2, 0}, {0.8, 0.8, 0}, {0.8, 0.2, 0}, {0.2, 0.8, 0}, {0.5, 0.5, 0},
                                    {0.2, 0.2, 0}}},
        {"a point outside the domain", {{0.2, 0.2, 0}, {1.5, 0.5, 0}, {0.8, 0.6, 0}}},
        {"nearly coincident points", {{0.4, 0.4, 0}, {0.4 + 2e-4, 0.4, 0}, {0.4 + 2e-4, 0.4 + 2e-4, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = NewRectangleMesh(CTriParams(0.1, 0.25, 1), 0.0, 1.0, 0.0, 1.0);
        auto line = Points(c.points);
        mesh->InsertConstraintPolyline(line.get());
        ExpectSound(*mesh, 1.0);
        mesh->ClassifyTrimRegions();
        int active = 0;
        int inactive = 0;
        EXPECT_GE(mesh->CountRegions(active, inactive), 1);
    }
}

TEST(TrimConstraints, ReduceEdgeMarksOnce)
{
    auto mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    CTripel& t = mesh_test::Tri(*mesh, 0);
    t.m_EdgeMarks[0] = 0x0F;
    t.m_EdgeMarks[1] = EDGE_CONSTRAINT | EDGE_RIGHT;
    mesh->ReduceEdgeMarks();
    EXPECT_EQ(t.m_EdgeMarks[0], EDGE_CONSTRAINT | EDGE_BORDER);
    EXPECT_EQ(t.m_EdgeMarks[1], EDGE_CONSTRAINT);
    EXPECT_TRUE(mesh->HasFlags(MESH_EDGE_MARKS_REDUCED));
    t.m_EdgeMarks[2] = EDGE_LEFT;
    mesh->ReduceEdgeMarks();
    EXPECT_EQ(t.m_EdgeMarks[2], EDGE_LEFT);
}

TEST(TrimConstraints, RefineMarkedInsertsMidpointsOfLongEdges)
{
    // Triangle 0 of the unit square has edges 1, 1 and sqrt(2) long.
    const struct {
        double d;
        bool refined;
        int points;
    } cases[] = {{0.99, true, 7}, {1.0, true, 5}, {1.42, false, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        auto mesh = NewRectangleMesh(CTriParams(), 0.0, 1.0, 0.0, 1.0);
        mesh->ClearMarks();
        mesh_test::Tri(*mesh, 0).m_Mark = 1;
        EXPECT_EQ(mesh->RefineMarked(c.d), c.refined);
        EXPECT_EQ(mesh->m_pParamPoints->GetSize(), c.points);
        ExpectSound(*mesh, 1.0);
    }
}

// The 4 x 4 grid over the unit square with the counterclockwise square
// loop (0.25, 0.25) .. (0.75, 0.75) along grid edges: inside active.
std::unique_ptr<CTrirep> SquareTrimmedGrid()
{
    auto mesh = NewRectangleMesh(CTriParams(0.1, 0.25, 1), 0.0, 1.0, 0.0, 1.0);
    auto loop = Points({{0.25, 0.25, 0}, {0.75, 0.25, 0}, {0.75, 0.75, 0}, {0.25, 0.75, 0}, {0.25, 0.25, 0}});
    mesh->InsertConstraintPolyline(loop.get());
    mesh->ClassifyTrimRegions();
    return mesh;
}

int PointIndex(const CTrirep& mesh, double u, double v)
{
    for (INT_PTR k = 0; k < mesh.m_pParamPoints->GetSize(); ++k)
        if (PointDistance(mesh.m_pParamPoints->GetAt(k), CVertex(u, v, 0)) < 1e-12)
            return int(k);
    return -1;
}

TEST(TrimConstraints, QueriesOfTheTrimmedRegion)
{
    auto mesh = SquareTrimmedGrid();
    ASSERT_EQ(mesh->m_pParamPoints->GetSize(), 25); // the loop reused grid points
    const struct {
        const char* name;
        CVertex p;
        int outsideOrOn;
    } cases[] = {
        {"inside a triangle", {0.4, 0.35, 0}, 0},
        {"an inside grid point", {0.5, 0.5, 0}, 0},
        {"on a loop edge", {0.3, 0.25, 0}, 1},
        {"a loop corner", {0.75, 0.75, 0}, 1},
        {"outside the loop", {0.1, 0.2, 0}, 1},
        {"outside the domain", {2, 2, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mesh->IsOutsideOrOnTrim(c.p, -1), c.outsideOrOn);
    }
    // InsertIfInactive: an existing point, nothing inside, a new point outside.
    EXPECT_EQ(mesh->InsertIfInactive(CVertex(0.5, 0.5, 0), -1), PointIndex(*mesh, 0.5, 0.5));
    EXPECT_EQ(mesh->InsertIfInactive(CVertex(0.4, 0.35, 0), -1), -1);
    EXPECT_EQ(mesh->InsertIfInactive(CVertex(0.1, 0.2, 0), -1), 25);
    // IsPointConnected: the hint's own point and a far one.
    int t = -1;
    int e = -1;
    mesh->LocatePoint(CVertex(0.4, 0.35, 0), -1, t, e);
    ASSERT_GE(t, 0);
    EXPECT_TRUE(mesh->IsPointConnected(CVertex(0.4, 0.35, 0), t));
    EXPECT_FALSE(mesh->IsPointConnected(CVertex(0.9, 0.9, 0), t));
}

TEST(TrimConstraints, PolylinesClippedToTheActiveRegion)
{
    auto mesh = SquareTrimmedGrid();
    // Runs inside: from the last point outside through the inside points to
    // the next point outside.
    auto line = Points({{0.1, 0.45, 0}, {0.4, 0.45, 0}, {0.6, 0.45, 0}, {0.9, 0.45, 0}, {0.95, 0.45, 0}});
    int position = 0;
    std::unique_ptr<CVertexArray> run(mesh->GetNextInsideRun(*line, position));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->GetSize(), 4);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(mesh->GetNextInsideRun(*line, position), nullptr);
    EXPECT_EQ(position, 5);
    // WalkPolyline: one row across (clipped at the loop), one U-shaped row
    // leaving and entering (two parts), one row outside (emptied).
    CVertexMatrix rows;
    rows.Add(Points({{0.1, 0.45, 0}, {0.9, 0.45, 0}}));
    rows.Add(Points({{0.3, 0.3, 0}, {0.3, 0.9, 0}, {0.7, 0.9, 0}, {0.7, 0.3, 0}}));
    rows.Add(Points({{0.1, 0.1, 0}, {0.9, 0.1, 0}}));
    EXPECT_EQ(mesh->WalkPolyline(&rows), &rows);
    ASSERT_EQ(rows.GetSize(), 4);
    const std::vector<std::vector<CVertex>> want{{{0.25, 0.45, 0}, {0.75, 0.45, 0}},
                                                 {{0.3, 0.3, 0}, {0.3, 0.75, 0}},
                                                 {{0.7, 0.75, 0}, {0.7, 0.3, 0}},
                                                 {}};
    for (size_t r = 0; r < want.size(); ++r) {
        SCOPED_TRACE(r);
        const CVertexArray& got = *rows.GetAt(INT_PTR(r));
        ASSERT_EQ(got.GetSize(), INT_PTR(want[r].size()));
        for (size_t k = 0; k < want[r].size(); ++k)
            mesh_test::ExpectVertex(got[INT_PTR(k)], want[r][k], 1e-12);
    }
}

TEST(TrimConstraints, TrimSegmentsToggleExistingConstraints)
{
    auto mesh = NewRectangleMesh(CTriParams(0.1, 0.25, 1), 0.0, 1.0, 0.0, 1.0);
    const int a = PointIndex(*mesh, 0.25, 0.25);
    const int b = PointIndex(*mesh, 0.5, 0.25);
    const int c = PointIndex(*mesh, 0.75, 0.25);
    ASSERT_GE(mesh->InsertConstraintEdge(a, b, -1), 0);
    int e = -1;
    const int left = mesh->FindEdgeTriangle(a, b, -1, e);
    ASSERT_GE(left, 0);
    EXPECT_EQ(mesh_test::Tri(*mesh, left).m_EdgeMarks[e], EDGE_CONSTRAINT | EDGE_LEFT);
    EXPECT_TRUE(mesh->AreJoinedByConstraints(a, b, -1));
    EXPECT_FALSE(mesh->AreJoinedByConstraints(a, c, -1));
    // a-b-c: the constraint a-b is toggled off, b-c marked.
    mesh->InsertTrimSegment(a, c, left);
    EXPECT_EQ(mesh_test::Tri(*mesh, left).m_EdgeMarks[e] & EDGE_CONSTRAINT, 0);
    const int next = mesh->FindEdgeTriangle(b, c, -1, e);
    ASSERT_GE(next, 0);
    EXPECT_EQ(mesh_test::Tri(*mesh, next).m_EdgeMarks[e], EDGE_CONSTRAINT | EDGE_LEFT);
    const int right = mesh_test::Tri(*mesh, next).m_Neighbours[e];
    ASSERT_GE(right, 0);
    const CTripel& r = mesh_test::Tri(*mesh, right);
    EXPECT_EQ(r.m_EdgeMarks[std::find(r.m_Neighbours, r.m_Neighbours + 3, next) - r.m_Neighbours],
              EDGE_CONSTRAINT | EDGE_RIGHT);
    // Joined ends: nothing changes.
    EXPECT_TRUE(mesh->AreJoinedByConstraints(b, c, -1));
    mesh->InsertTrimSegment(b, c, -1);
    EXPECT_EQ(mesh_test::Tri(*mesh, next).m_EdgeMarks[e], EDGE_CONSTRAINT | EDGE_LEFT);
    // Nothing to insert: 0; a new point: the state flags.
    CVertexArray none;
    none.Add(CVertex(0.5, 0.5, 0));
    EXPECT_EQ(mesh->InsertConstraintPoints(&none), 0u);
    none.Add(CVertex(0.6, 0.6, 0));
    EXPECT_EQ(mesh->InsertConstraintPoints(&none), mesh->m_Params.flags);
    EXPECT_NE(mesh->m_Params.flags, 0u);
}

TEST(TrimConstraints, TriangleGeometryInParameterSpace)
{
    auto mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    mesh->SetVertices(std::make_unique<CVertexArray>(*mesh->m_pParamPoints));
    for (int i = 0; i < 2; ++i)
        std::copy(mesh_test::Tri(*mesh, i).ParamCorners(), mesh_test::Tri(*mesh, i).ParamCorners() + 3,
                  mesh_test::Tri(*mesh, i).m_VertexCorners);
    const CTripel& t = mesh_test::Tri(*mesh, 0);
    EXPECT_EQ(t.FindParamCorner(1.0, 5e-10), 1);
    EXPECT_EQ(t.FindParamCorner(1.0, 2e-9), -1);
    // Edge 0 runs from (1, 0) to (0, 1).
    EXPECT_EQ(t.ExitEdge(CVertex(0.2, 0.2, 0), CVektor(1, 1, 0)), 0);
    mesh_test::ExpectVertex(t.ExitPoint(CVertex(0.2, 0.2, 0), CVektor(1, 1, 0)), CVertex(0.5, 0.5, 0), 1e-15);
    EXPECT_EQ(t.ExitEdge(CVertex(0.2, 0.2, 0), CVektor(-1, 0, 0)), 1);
    EXPECT_TRUE(t.IsRightOfParamEdge(CVertex(0.8, 0.8, 0), 0));
    EXPECT_FALSE(t.IsRightOfParamEdge(CVertex(0.2, 0.2, 0), 0));
    EXPECT_TRUE(t.IsOutsideParam(CVertex(0.8, 0.8, 0)));
    EXPECT_FALSE(t.IsOutsideParam(CVertex(0.5, 0.5, 0)));
    EXPECT_TRUE(t.IsOutsideXY(CVertex(-0.1, 0.5, 7)));
    EXPECT_FALSE(t.IsOutsideXY(CVertex(0.1, 0.5, 7)));
    // The fan of point 1 (a corner of both triangles), and of point 0.
    int fan[4] = {-1, -1, -1, -1};
    EXPECT_EQ(t.GetFan(1, fan, 4), 2);
    EXPECT_EQ(fan[0], 0);
    EXPECT_EQ(fan[1], 1);
    EXPECT_EQ(t.GetFan(1, fan, 1), 1);
    EXPECT_EQ(t.GetFan(0, fan, 4), 1);
}

} // namespace
