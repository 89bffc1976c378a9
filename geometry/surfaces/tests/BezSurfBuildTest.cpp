// Constructions of Bezier surfaces: bilinear faces, nets with degree lists,
// patch arrays, ruled surfaces, the planar face over a polygon, patches from
// curves, the transition, appending, the joins and the cube.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "platform/CArray.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <vector>

using namespace bezier_test;

namespace {

constexpr double POINT_TOL = 1e-9;

std::vector<CVertex> LoopPoints(const CSurface& s, int i)
{
    const CVertexArray& loop = *s.GetTrimLoop(i);
    return std::vector<CVertex>(loop.GetData(), loop.GetData() + loop.GetSize());
}

// Two flat strips: a over [0, 2] x [0, 1] at z = 0 and b starting at x = 2
// + gap, both 2 x 1 patches of bicubic nets.
std::unique_ptr<CBezSurf> Strip(double x0, int nu = 2)
{
    return Grid(nu, 1, 4, 4, [x0](double x, double y) { return CVertex(x0 + x, y, 0.1 * (x0 + x) * y); });
}

} // namespace

TEST(BezierConstruction, BilinearFaceAndNets)
{
    const CBezSurf face(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 1, 1), CVertex(2, 1, 1), "Face");
    EXPECT_EQ(face.m_Name, "Face");
    ASSERT_EQ(face.m_PatchCount, 1);
    EXPECT_EQ(face.GetPatch(0)->GetControlPoint(1, 1), CVertex(2, 1, 1));
    EXPECT_EQ(face.GetTrimKind(), TRIM_RECTANGLE);
    ExpectNear(face.PointAt(0.5, 0.5), CVertex(1, 0.5, 0.5), 1e-12);

    // A net of 2 x 2 patches with degrees (1, 3) in u and (2, 1) in v:
    // 5 points across, 4 rows.
    std::vector<std::vector<CVertex>> net(4, std::vector<CVertex>(5));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            net[r][c] = CVertex(c, r, c * r);
    const CVertex* rows[4] = {net[0].data(), net[1].data(), net[2].data(), net[3].data()};
    const BYTE du[] = {1, 3};
    const BYTE dv[] = {2, 1};
    const double ku[] = {0.0, 0.5, 2.0};
    const CBezSurf s(rows, 2, 2, du, dv, ku, nullptr, nullptr, "Net");
    EXPECT_EQ(Breakpoints(s.m_KnotsU), (std::vector<double>{0.0, 0.5, 2.0}));
    EXPECT_EQ(Breakpoints(s.m_KnotsV), (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_EQ(s.GetPatchAt(1, 0)->GetCountU(), 4);
    EXPECT_EQ(s.GetPatchAt(1, 0)->GetCountV(), 3);
    EXPECT_EQ(s.GetPatchAt(1, 1)->GetControlPoint(0, 0), CVertex(1, 2, 2));
    EXPECT_EQ(s.GetPatchAt(1, 1)->GetControlPoint(3, 1), CVertex(4, 3, 12));
    EXPECT_EQ(s.GetTrimKind(), TRIM_RECTANGLE);

    // The same from a matrix of rows and byte lists, with a loop.
    CObArray matrixRows;
    CVertexMatrix owner;
    for (int r = 0; r < 4; ++r) {
        auto* row = new CVertexArray;
        for (int c = 0; c < 5; ++c)
            row->Add(net[r][c]);
        owner.Add(row);
        matrixRows.Add(row);
    }
    CByteArray bu;
    bu.Add(1);
    bu.Add(3);
    CByteArray bv;
    bv.Add(2);
    bv.Add(1);
    CObArray loops;
    CVertexArray loop;
    for (const CVertex& p : {CVertex(0.2, 0.2, 0), CVertex(1.5, 0.2, 0), CVertex(1.5, 1.5, 0), CVertex(0.2, 0.2, 0)})
        loop.Add(p);
    loops.Add(&loop);
    const CBezSurf m(matrixRows, bu, bv, &loops, "Rows");
    for (int i = 0; i < 4; ++i)
        ExpectSamePatch(*m.GetPatch(i), *s.GetPatch(i));
    EXPECT_EQ(Breakpoints(m.m_KnotsU), (std::vector<double>{0.0, 1.0, 2.0}));
    ASSERT_EQ(m.GetTrimLoopCount(), 1);
    EXPECT_EQ(m.GetTrimKind(), TRIM_TRIMMED);
    // A degree list that reads past the rows is refused.
    bv.SetAt(1, 3);
    EXPECT_THROW(CBezSurf(matrixRows, bu, bv, nullptr, "Short"), CInvalidArgException);
}

TEST(BezierConstruction, PatchArrayKeepsPatchesKnotsAndClosure)
{
    const auto ring = Grid(4, 1, 2, 2, [](double x, double y) {
        return CVertex(std::cos(x * 1.5707963267948966), std::sin(x * 1.5707963267948966), y);
    });
    const double kv[] = {1.0, 3.0};
    const CBezSurf s(ring->GetPatch(0), 4, 1, nullptr, kv, nullptr, "Ring");
    for (int i = 0; i < 4; ++i)
        ExpectSamePatch(*s.GetPatch(i), *ring->GetPatch(i));
    EXPECT_EQ(Breakpoints(s.m_KnotsU), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Breakpoints(s.m_KnotsV), (std::vector<double>{1, 3}));
    EXPECT_TRUE(s.IsClosedU());
    EXPECT_FALSE(s.IsClosedV());
    EXPECT_EQ(s.GetTrimKind(), TRIM_RECTANGLE);
}

TEST(BezierConstruction, RuledSurfaceOverTheShorterCurve)
{
    // C1: 3 segments (linear, cubic, quadratic) over the breakpoints 0, 0.5,
    // 2, 3; C2: 5 linear segments one unit higher.
    const BYTE d1[] = {1, 3, 2};
    const double k1[] = {0.0, 0.5, 2.0, 3.0};
    std::vector<CVertex> p1;
    for (int k = 0; k <= 6; ++k)
        p1.push_back(CVertex(k / 2.0, 0.1 * k * k, 0.0));
    const CCseg c1(3, d1, k1, p1.data());
    std::vector<CVertex> p2;
    for (int k = 0; k <= 5; ++k)
        p2.push_back(CVertex(k, 0.0, 1.0));
    const CCseg c2(5, p2.data(), 1);
    for (bool shortFirst : {true, false}) {
        SCOPED_TRACE(shortFirst);
        const CBezSurf s = shortFirst ? CBezSurf(c1, c2, "Ruled") : CBezSurf(c2, c1, "Ruled");
        EXPECT_EQ(s.m_nU, 3);
        EXPECT_EQ(s.m_nV, 1);
        EXPECT_EQ(Breakpoints(s.m_KnotsU), (std::vector<double>{0.0, 0.5, 2.0, 3.0}));
        const int v0 = shortFirst ? 0 : 1; // the row of C1
        for (int i = 0; i < 3; ++i) {
            const CPatch& p = *s.GetPatchAt(i, 0);
            EXPECT_EQ(p.GetDegreeU(), d1[i]);
            EXPECT_EQ(p.GetDegreeV(), 1);
            // The row of C2 runs along its segment i.
            ExpectNear(p.GetControlPoint(0, 1 - v0), CVertex(i, 0.0, 1.0), 1e-12);
            ExpectNear(p.GetControlPoint(p.GetDegreeU(), 1 - v0), CVertex(i + 1, 0.0, 1.0), 1e-12);
            ExpectNear(p.GetControlPoint(0, v0), c1.GetSegmentPoint(i, 0), 1e-12);
        }
        EXPECT_EQ(s.GetTrimKind(), TRIM_RECTANGLE);
    }
    // Not a spline curve: no patches.
    const CBezSurf none(CVertex(), CVertex(), CVertex(), CVertex(), "x");
    EXPECT_EQ(CBezSurf(none, c1, "Ruled").m_PatchCount, 0);
}

TEST(BezierConstruction, PlanarFrameAxes)
{
    // The in-plane x axis in world coordinates for each normal and
    // reference direction; a direction parallel to the normal falls back to
    // a = VEC_Y, or VEC_X for a normal along VEC_Y.
    struct Case {
        const char* name;
        CVektor normal, d, x;
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {"normal z, d along it", VEC_Z, VEC_Z, VEC_X},
        {"normal y, d along it", VEC_Y, VEC_Y, VEC_Z},
        {"normal z, d in the plane", VEC_Z, CVektor(1, 1, 0), CVektor(h, h, 0)},
        {"normal z, d tilted", VEC_Z, CVektor(0, 2, 5), VEC_Y},
    };
    const CVertex origin(1, 2, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTransMatrix toPlane, toWorld;
        CBezSurf::PlanarFrame(CPlane(origin, c.normal), c.d, toPlane, toWorld);
        CVertex x(1, 0, 0), o(0, 0, 0), n(0, 0, 1);
        x.Transform(toWorld);
        o.Transform(toWorld);
        n.Transform(toWorld);
        ExpectNear(o, origin, 1e-12);
        ExpectNear(x - o, c.x, 1e-12);
        ExpectNear(n - o, c.normal, 1e-12);
        // Into the plane: the point and the x axis back, the normal flattened.
        CVertex p = origin + 2.0 * c.x + 5.0 * c.normal;
        p.Transform(toPlane);
        ExpectNear(p, CVertex(2, 0, 0), 1e-12);
    }
}

TEST(BezierConstruction, PlanarFaceOverAPolygonIsItsBox)
{
    // The rectangle 4 x 2 in the plane z = 3, starting at (1, 1).
    CVertexArray polygon;
    for (const CVertex& p : {CVertex(1, 1, 3), CVertex(5, 1, 3), CVertex(5, 3, 3), CVertex(1, 3, 3), CVertex(1, 1, 3)})
        polygon.Add(p);
    const CBezSurf face(polygon, "Face");
    EXPECT_EQ(face.m_KnotsU.GetStartParam(), 0.0);
    EXPECT_NEAR(face.m_KnotsU.GetEndParam(), 4.0, 1e-12);
    EXPECT_EQ(face.m_KnotsV.GetStartParam(), 0.0);
    EXPECT_NEAR(face.m_KnotsV.GetEndParam(), 2.0, 1e-12);
    const CBox3D box = face.GetPatch(0)->GetControlBox();
    EXPECT_NEAR(box.xmin, 1.0, 1e-12);
    EXPECT_NEAR(box.ymin, 1.0, 1e-12);
    EXPECT_NEAR(box.zmin, 3.0, 1e-12);
    EXPECT_NEAR(box.xmax, 5.0, 1e-12);
    EXPECT_NEAR(box.ymax, 3.0, 1e-12);
    EXPECT_NEAR(box.zmax, 3.0, 1e-12);
    // The loop is the rectangle in lengths, and its points are parameters
    // of the polygon's corners.
    ASSERT_EQ(face.GetTrimLoopCount(), 1);
    const std::vector<CVertex> loop = LoopPoints(face, 0);
    ASSERT_EQ(loop.size(), 5u);
    const CBox3D lbox = face.m_pTrimLoops->GetBox();
    EXPECT_NEAR(lbox.xmin, 0.0, 1e-12);
    EXPECT_NEAR(lbox.xmax, 4.0, 1e-12);
    EXPECT_NEAR(lbox.ymin, 0.0, 1e-12);
    EXPECT_NEAR(lbox.ymax, 2.0, 1e-12);
    for (const CVertex& uv : loop) {
        const CVertex p = face.PointAt(uv.x, uv.y);
        bool corner = false;
        for (INT_PTR i = 0; i < polygon.GetSize(); ++i)
            corner = corner || PointDistance(p, polygon.GetAt(i)) < POINT_TOL;
        EXPECT_TRUE(corner) << uv.x << ", " << uv.y;
    }
}

TEST(BezierConstruction, PatchFromFourCurves)
{
    // A straight row 0, a cubic last row, straight columns.
    const CCseg row0(CVertex(0, 0, 0), CVertex(3, 0, 0));
    const CVertex cubicPts[] = {CVertex(0, 3, 0), CVertex(1, 3, 1), CVertex(2, 3, 1), CVertex(3, 3, 0)};
    const CCseg row1(1, cubicPts, 3);
    const CCseg col0(CVertex(0, 0, 0), CVertex(0, 3, 0));
    const CCseg col1(CVertex(3, 0, 0), CVertex(3, 3, 0));
    const CSpline* curves[4] = {&row0, &row1, &col0, &col1};
    const CPatch p(curves);
    ASSERT_EQ(p.GetCountU(), 4);
    ASSERT_EQ(p.GetCountV(), 2);
    for (int i = 0; i < 4; ++i) {
        ExpectNear(p.GetControlPoint(i, 0), CVertex(i, 0, 0), 1e-12);
        EXPECT_EQ(p.GetControlPoint(i, 1), cubicPts[i]);
    }
    // Curved both ways: cubic columns, the inner points complete the corner
    // parallelograms.
    const CVertex colPts[] = {CVertex(0, 0, 0), CVertex(-1, 1, 0), CVertex(-1, 2, 0), CVertex(0, 3, 0)};
    const CCseg col0c(1, colPts, 3);
    const CSpline* curved[4] = {&row0, &row1, &col0c, &col1};
    const CPatch q(curved);
    ASSERT_EQ(q.GetCountV(), 4);
    EXPECT_EQ(q.GetControlPoint(0, 1), CVertex(-1, 1, 0));
    ExpectNear(q.GetControlPoint(3, 2), CVertex(3, 2, 0), 1e-12);
    ExpectNear(q.GetControlPoint(1, 1), q.GetControlPoint(1, 0) + (q.GetControlPoint(0, 1) - q.GetControlPoint(0, 0)), 1e-12);
    ExpectNear(q.GetControlPoint(2, 2), q.GetControlPoint(2, 3) + (q.GetControlPoint(3, 2) - q.GetControlPoint(3, 3)), 1e-12);

    // Cross curves of zero tangent change nothing; others move the inner
    // points by a ninth of the mean twist estimate at the corner.
    const CVertex flat[] = {CVertex(0, 0, 0), CVertex(0, 0, 0), CVertex(0, 0, 0), CVertex(0, 0, 0)};
    const CCseg zero(1, flat, 3);
    const CSpline* cross[4] = {&zero, &zero, &zero, &zero};
    const CPatch same(curved, cross);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            ExpectNear(same.GetControlPoint(i, j), q.GetControlPoint(i, j), 1e-12);
    const CVertex rising[] = {CVertex(0, 0, 0), CVertex(0, 0, 1), CVertex(0, 0, 2), CVertex(0, 0, 3)};
    const CCseg up(1, rising, 3);
    const CSpline* cross2[4] = {&up, &zero, &zero, &zero};
    const CPatch twisted(curved, cross2);
    // x0'(0) = 3 (0, 0, 1): P(1, 1) gains (1 - 0) / 3 - 3 / 18 = 1 / 6 in z,
    // P(2, 1) gains (2 - 3) / 3 + 3 / 18 = -1 / 6.
    ExpectNear(twisted.GetControlPoint(1, 1), q.GetControlPoint(1, 1) + CVektor(0, 0, 1.0 / 6), 1e-12);
    ExpectNear(twisted.GetControlPoint(2, 1), q.GetControlPoint(2, 1) + CVektor(0, 0, -1.0 / 6), 1e-12);
    ExpectNear(twisted.GetControlPoint(1, 2), q.GetControlPoint(1, 2), 1e-12);
}

TEST(BezierConstruction, TransitionPullsTouchingEdgesApart)
{
    auto a = Strip(0.0);
    auto b = Strip(2.0); // touches a along x = 2
    const CBezSurf a0(*a);
    const CBezSurf b0(*b);
    const CBezSurf t(*a, *b, SIDE_U_END, "Intersurf");
    EXPECT_EQ(t.m_nU, 1);
    EXPECT_EQ(t.m_nV, 1);
    const CPatch& p = *t.GetPatch(0);
    ASSERT_EQ(p.GetCountU(), 4);
    ASSERT_EQ(p.GetCountV(), 4);
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        const CVektor outA = Normalize(a0.GetPatch(1)->GetSideTangent(SIDE_U_END, j));
        const CVektor intoB = -Normalize(b0.GetPatch(0)->GetSideTangent(SIDE_U_START, j));
        const CVertex pa = a0.GetPatch(1)->GetSidePoint(SIDE_U_END, j) - 0.01 * outA;
        const CVertex pb = b0.GetPatch(0)->GetSidePoint(SIDE_U_START, j) + 0.01 * intoB;
        ExpectNear(a->GetPatch(1)->GetSidePoint(SIDE_U_END, j), pa, 1e-12);
        ExpectNear(b->GetPatch(0)->GetSidePoint(SIDE_U_START, j), pb, 1e-12);
        ExpectNear(p.GetControlPoint(0, j), pa, 1e-12);
        ExpectNear(p.GetControlPoint(3, j), pb, 1e-12);
    }
    // Edges apart are left where they are.
    auto c = Strip(0.0);
    auto d = Strip(3.0);
    const CBezSurf c0(*c);
    const CBezSurf u(*c, *d, SIDE_U_END, "Intersurf");
    ExpectSamePatch(*c->GetPatch(1), *c0.GetPatch(1));
    ExpectNear(u.GetPatch(0)->GetControlPoint(3, 2), d->GetPatch(0)->GetControlPoint(0, 2), 1e-12);
}

TEST(BezierConstruction, JoinWithTransitionLeavesTheCallersSurfaces)
{
    const auto a = Strip(0.0);
    const auto b = Strip(2.0);
    const CBezSurf a0(*a);
    const CBezSurf b0(*b);
    const std::unique_ptr<CBezSurf> joined(JoinSurfacesWithTransition(*a, *b, SIDE_U_END));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->m_nU, 5);
    EXPECT_EQ(joined->m_nV, 1);
    EXPECT_EQ(Breakpoints(joined->m_KnotsU), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    for (int i = 0; i < 2; ++i) {
        ExpectSamePatch(*a->GetPatch(i), *a0.GetPatch(i));
        ExpectSamePatch(*b->GetPatch(i), *b0.GetPatch(i));
    }
    // Every part meets the next one, and the ends are those of a and b.
    EXPECT_EQ(joined->CheckPatchContinuity(), 1);
    ExpectNear(joined->PointAt(0.0, 0.5), a->PointAt(0.0, 0.5), 1e-12);
    ExpectNear(joined->PointAt(5.0, 0.5), b->PointAt(2.0, 0.5), 1e-12);
    ExpectNear(joined->PointAt(1.0, 0.5), a->PointAt(1.0, 0.5), 1e-12);
    // A partner that is no Bezier surface gives nothing.
    EXPECT_EQ(JoinSurfacesWithTransition(*a, CPlane(), SIDE_U_END), nullptr);
}

TEST(BezierConstruction, AppendSurface)
{
    struct Case {
        const char* name;
        double gap;
        int side;
        int result;
    };
    const Case cases[] = {
        {"u end, 0.005 apart", 0.005, SIDE_U_END, 1},
        {"u start, touching", 0.0, SIDE_U_START, 1},
        {"0.02 apart", 0.02, SIDE_U_END, 0},
        {"v side of a different column count", 0.0, SIDE_V_END, 0},
        {"no side", 0.0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool start = c.side == SIDE_U_START;
        auto s = Strip(start ? 2.0 + c.gap : 0.0);
        s->SetKnotsU(std::vector<double>{0.0, 0.5, 2.0}.data());
        const auto other = Strip(start ? -1.0 : 2.0 + c.gap, 3);
        const CBezSurf before(*s);
        const CBezSurf otherBefore(*other);
        EXPECT_EQ(s->AppendSurface(*other, c.side), c.result);
        for (int i = 0; i < 3; ++i)
            ExpectSamePatch(*other->GetPatch(i), *otherBefore.GetPatch(i));
        if (!c.result) {
            EXPECT_EQ(s->m_PatchCount, 2);
            EXPECT_EQ(Breakpoints(s->m_KnotsU), (std::vector<double>{0.0, 0.5, 2.0}));
            for (int i = 0; i < 2; ++i)
                ExpectSamePatch(*s->GetPatch(i), *before.GetPatch(i));
            continue;
        }
        EXPECT_EQ(s->m_nU, 5);
        EXPECT_EQ(Breakpoints(s->m_KnotsU), (std::vector<double>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(s->GetTrimKind(), TRIM_RECTANGLE);
        ExpectSamePatch(*s->GetPatch(start ? 0 : 2), *other->GetPatch(0));
        ExpectSamePatch(*s->GetPatch(start ? 3 : 0), *before.GetPatch(0));
    }
    // Along v.
    auto lower = Grid(2, 1, 2, 2, Plane);
    auto upper = Grid(2, 2, 2, 2, [](double x, double y) { return CVertex(x, y + 1.0, 0.0); });
    EXPECT_EQ(lower->AppendSurface(*upper, SIDE_V_END), 1);
    EXPECT_EQ(lower->m_nV, 3);
    ExpectNear(lower->PointAt(1.5, 2.5), CVertex(1.5, 2.5, 0.0), 1e-12);
}

TEST(BezierConstruction, JoinMirrored)
{
    const auto half = Grid(2, 1, 2, 2, [](double x, double y) { return CVertex(x, y, 0.3 * x); });
    const CPlane mirror(CVertex(2.0, 0.0, 0.0), CVektor(1.0, 0.0, 0.0));
    const std::unique_ptr<CBezSurf> whole(half->JoinMirrored(mirror, SIDE_U_END));
    EXPECT_EQ(whole->m_nU, 4);
    ExpectNear(whole->PointAt(3.5, 0.5), CVertex(3.5, 0.5, 0.15), 1e-12); // the image of x = 0.5
    ExpectNear(whole->PointAt(4.0, 1.0), CVertex(4.0, 1.0, 0.0), 1e-12);
    EXPECT_EQ(half->m_nU, 2);
}

TEST(BezierConstruction, CubeLayoutAndLoop)
{
    const std::unique_ptr<CBezSurf> cube(NewCubeSurface(1.0, 2.0, 3.0));
    EXPECT_EQ(cube->m_Name, "WUERFEL");
    EXPECT_EQ(cube->m_nU, 4);
    EXPECT_EQ(cube->m_nV, 3);
    EXPECT_EQ(Breakpoints(cube->m_KnotsU), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Breakpoints(cube->m_KnotsV), (std::vector<double>{0, 1, 2, 3}));
    const CVertex A(-1, -2, 3), B(1, -2, 3), C(1, -2, -3), D(-1, -2, -3);
    const CVertex E(1, 2, -3), F(-1, 2, -3), G(1, 2, 3), H(-1, 2, 3);
    // Reversed in u: old column iu is column 3 - iu, each row read backwards.
    struct Cell {
        int iu, iv;
        CVertex p00, p10, p01, p11; // before the reversal
    };
    const Cell cells[] = {{0, 0, A, B, D, C}, {0, 1, D, C, F, E}, {0, 2, F, E, H, G},
                          {1, 1, C, B, E, G}, {2, 1, B, A, G, H}, {3, 1, A, D, H, F}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::to_string(c.iu) + ", " + std::to_string(c.iv));
        const CPatch& p = *cube->GetPatchAt(3 - c.iu, c.iv);
        EXPECT_EQ(p.GetControlPoint(0, 0), c.p10);
        EXPECT_EQ(p.GetControlPoint(1, 0), c.p00);
        EXPECT_EQ(p.GetControlPoint(0, 1), c.p11);
        EXPECT_EQ(p.GetControlPoint(1, 1), c.p01);
    }
    // The loop of the six faces, mirrored to u -> 4 - u and turned round.
    const std::vector<CVertex> loop = LoopPoints(*cube, 0);
    const std::vector<std::pair<double, double>> expected = {{4, 0}, {4, 3}, {3, 3}, {3, 2}, {0, 2},
                                                             {0, 1}, {3, 1}, {3, 0}, {4, 0}};
    ASSERT_EQ(loop.size(), expected.size());
    for (size_t i = 0; i < loop.size(); ++i)
        EXPECT_EQ(loop[i], CVertex(expected[i].first, expected[i].second, 0.0)) << i;
    EXPECT_GT(cube->GetTrimLoop(0)->AreaXY(), 0.0);
}

TEST(BezierConstruction, TransitionToACurve)
{
    const auto flat = Grid(2, 1, 2, 2, Plane); // [0, 2] x [0, 1]
    const CVektor along[3] = {CVektor(1, 0, 0), CVektor(1, 0, 0), CVektor(1, 0, 0)};
    const CVektor up[3] = {CVektor(0, 1, 0), CVektor(0, 1, 0), CVektor(0, 1, 0)};
    struct Case {
        const char* name;
        CCseg curve;
        const CVektor* tangents;
        int side;
        int nu, nv;
        double u, v;     // a parameter on the transition
        CVertex expected; // its point
    };
    const CVertex beyondU[] = {CVertex(3, 0, 0), CVertex(3, 1, 0)};
    const CVertex beforeU[] = {CVertex(-1, 0, 0), CVertex(-1, 1, 0)};
    const CVertex beyondV[] = {CVertex(0, 2, 0), CVertex(1, 2, 0), CVertex(2, 2, 0)};
    const Case cases[] = {
        {"u end", CCseg(1, beyondU, 1), along, SIDE_U_END, 3, 1, 3.0, 0.5, CVertex(3, 0.5, 0)},
        {"u start", CCseg(1, beforeU, 1), along, SIDE_U_START, 3, 1, 0.0, 0.5, CVertex(-1, 0.5, 0)},
        {"v end", CCseg(2, beyondV, 1), up, SIDE_V_END, 2, 2, 1.0, 2.0, CVertex(1, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBezSurf s(*flat);
        s.AddTransitionToCurve(c.curve, c.tangents, c.side);
        EXPECT_EQ(s.m_nU, c.nu);
        EXPECT_EQ(s.m_nV, c.nv);
        ExpectNear(s.PointAt(c.u, c.v), c.expected, 1e-12);
        EXPECT_EQ(s.CheckPatchContinuity(), 1);
    }
    // A curve on the side already, or of another point count: nothing.
    const CVertex onSide[] = {CVertex(2, 0, 0), CVertex(2, 1, 0)};
    CBezSurf touching(*flat);
    touching.AddTransitionToCurve(CCseg(1, onSide, 1), along, SIDE_U_END);
    EXPECT_EQ(touching.m_nU, 2);
    ExpectSamePatch(*touching.GetPatch(1), *flat->GetPatch(1));
    CBezSurf other(*flat);
    other.AddTransitionToCurve(CCseg(2, beyondV, 1), along, SIDE_U_END);
    EXPECT_EQ(other.m_nU, 2);
}

TEST(BezierConstruction, InnerPointsFromCrossTangents)
{
    // A flat bicubic square of side 3: every boundary polygon is 3 long.
    const CPatch square = SamplePatch(4, 4, 0.0, 0.0, [](double x, double y) { return CVertex(3 * x, 3 * y, 0.0); });
    // Cross tangents straight up (0, 0, 1) along every edge: each scaled to
    // length 3, with tangent zero along the curve.
    const CVertex up[] = {CVertex(0, 0, 1), CVertex(0, 0, 1), CVertex(0, 0, 1), CVertex(0, 0, 1)};
    const CCseg lift(1, up, 3);
    const CSpline* curves[4] = {&lift, &lift, &lift, &lift};
    CPatch p(square);
    p.SetInnerPointsFromCrossTangents(curves);
    // P(1, 1) gains (a1 - a0) / 3 + (c1 - c0) / 3 = 0 from constant curves.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            ExpectNear(p.GetControlPoint(i, j), square.GetControlPoint(i, j), 1e-12);
    // A rising curve along row 0: control points k (0, 0, k) scaled to 3.
    const CVertex rising[] = {CVertex(0, 0, 1), CVertex(0, 0, 2), CVertex(0, 0, 3), CVertex(0, 0, 4)};
    const CCseg grow(1, rising, 3);
    const CSpline* mixed[4] = {&grow, &lift, &lift, &lift};
    CPatch q(square);
    q.SetInnerPointsFromCrossTangents(mixed);
    // All points of the scaled curve are (0, 0, 3): no change again.
    ExpectNear(q.GetControlPoint(1, 1), square.GetControlPoint(1, 1), 1e-12);
    // A patch smaller than 4 x 4 is left alone.
    CPatch small = SamplePatch(3, 4, 0.0, 0.0, Wavy);
    const CPatch before(small);
    small.SetInnerPointsFromCrossTangents(curves);
    ExpectSamePatch(small, before);
    // A curve turning from +z to +x and back moves the inner points of row
    // 1: scaled, a = (0,0,3), (3,0,0), (3,0,0), (0,0,3), a'(0) = (9,0,-9),
    // a'(1) = (-9,0,9): both gain (a1 - a0) / 3 - a'(0) / 18 = (0.5,0,-0.5).
    const CVertex turning[] = {CVertex(0, 0, 1), CVertex(1, 0, 0), CVertex(1, 0, 0), CVertex(0, 0, 1)};
    const CCseg turn(1, turning, 3);
    const CSpline* turned[4] = {&turn, &lift, &lift, &lift};
    CPatch t(square);
    t.SetInnerPointsFromCrossTangents(turned);
    ExpectNear(t.GetControlPoint(1, 1), square.GetControlPoint(1, 1) + CVektor(0.5, 0, -0.5), 1e-12);
    ExpectNear(t.GetControlPoint(2, 1), square.GetControlPoint(2, 1) + CVektor(0.5, 0, -0.5), 1e-12);
    ExpectNear(t.GetControlPoint(1, 2), square.GetControlPoint(1, 2), 1e-12);
}
