// Patch net operations: degree elevation and reduction, unified degrees,
// the exchange of u and v, hodograph and normal nets, row joints, snapping
// net lines onto planes, the height mapping and the trim to a rectangle.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"

#include <cmath>
#include <vector>

using namespace bezier_test;

namespace {

// Bound for points evaluated through different nets, where rounding adds up. Checks on single
// control points are tighter, at 1e-12 or exact equality.
constexpr double BEZ_SURF_NET_POINT_TOL = 1e-9;

// The two patches evaluate alike on a grid of local parameters.
void ExpectSamePatchSurface(const CPatch& a, const CPatch& b)
{
    // Both parameter lists hold 0 and 1, so the borders and corners are compared as well as the
    // interior. The label passes s and t on to the failure message.
    for (double s : {0.0, 0.2, 0.55, 1.0})
        for (double t : {0.0, 0.35, 0.8, 1.0})
            ExpectNear(a.PointAt(s, t), b.PointAt(s, t), BEZ_SURF_NET_POINT_TOL, std::to_string(s) + ", " + std::to_string(t));
}

void ExpectSameSurface(const CBezSurf& a, const CBezSurf& b)
{
    // Seven samples per direction, both ends included. The range is read from a alone, so b has to
    // cover the same parameters. On a range of 0 to 2, i = 3 gives 2 * 3 / 6 = 1, which also tests
    // a joint between patches.
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            const double u = a.m_KnotsU.GetStartParam() + (a.m_KnotsU.GetEndParam() - a.m_KnotsU.GetStartParam()) * i / 6;
            const double v = a.m_KnotsV.GetStartParam() + (a.m_KnotsV.GetEndParam() - a.m_KnotsV.GetStartParam()) * j / 6;
            ExpectNear(a.PointAt(u, v), b.PointAt(u, v), BEZ_SURF_NET_POINT_TOL);
        }
}

CPatch Bilinear()
{
    // The corners are not coplanar: a flat patch would need z = 1 + 2 = 3 at the last corner,
    // where -1 stands. The patch is therefore twisted, and a mistake in one direction cannot hide
    // behind a plane.
    CPatch p(2, 2);
    p.SetControlPoint(0, 0, CVertex(0, 0, 0));
    p.SetControlPoint(1, 0, CVertex(3, 0, 1));
    p.SetControlPoint(0, 1, CVertex(0, 3, 2));
    p.SetControlPoint(1, 1, CVertex(3, 3, -1));
    return p;
}

// A bicubic patch that is cubic in both directions.
CPatch Bicubic()
{
    // The third powers in both x and y keep the net from having a lower true degree in either
    // direction. The reduction test depends on that.
    return SamplePatch(4, 4, 0.0, 0.0, [](double x, double y) {
        return CVertex(x + 0.3 * y * y * y, y - 0.2 * x * x * x, x * x * x * y + y * y * y);
    });
}

} // namespace

// ------------------------------------------------------------- degrees

TEST(BezierPatchDegrees, ElevateBilinearToCubic)
{
    const CPatch bilinear = Bilinear();
    CPatch p(bilinear);
    // The argument is the degree to reach, not the number of steps: 3 gives four points in u,
    // while v keeps its two.
    p.ElevateDegreeU(3);
    ASSERT_EQ(p.GetCountU(), 4);
    ASSERT_EQ(p.GetCountV(), 2);
    for (int r = 0; r < 2; ++r) {
        const CVertex a = bilinear.GetControlPoint(0, r);
        const CVertex b = bilinear.GetControlPoint(1, r);
        // A straight row that is elevated gets its points evenly spaced on the same segment. Row 0
        // runs from (0, 0, 0) to (3, 0, 1), so its inner points are (1, 0, 1/3) and (2, 0, 2/3).
        for (int i = 0; i < 4; ++i)
            ExpectNear(p.GetControlPoint(i, r), a + (i / 3.0) * (b - a), 1e-12, "point " + std::to_string(i));
    }
    ExpectSamePatchSurface(p, bilinear);
    // Not above the present degree: untouched.
    for (int d : {1, 3, 0}) {
        SCOPED_TRACE(d);
        CPatch q(p);
        q.ElevateDegreeU(d);
        ExpectSamePatch(q, p);
    }
    // Raised on top of the cubic u net, and compared with the bilinear start again, so the two
    // elevations must not disturb each other.
    p.ElevateDegreeV(5);
    EXPECT_EQ(p.GetCountV(), 6);
    ExpectSamePatchSurface(p, bilinear);
}

// Reduction is tested as the inverse of elevation. It has to drop all degrees that carry no shape,
// in each direction separately, and has to stop at the true degree.
TEST(BezierPatchDegrees, ReduceRestoresTheElevatedNetAndKeepsTrueCubics)
{
    const CPatch bilinear = Bilinear();
    CPatch p(bilinear);
    p.ElevateDegreeU(3);
    p.ElevateDegreeV(3);
    // One call takes both directions from degree 3 down to 1, so it goes on past a single step.
    // The elevated points carry rounding, hence the tolerance in the comparison below.
    p.ReduceDegree();
    ASSERT_EQ(p.GetCountU(), 2);
    ASSERT_EQ(p.GetCountV(), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            ExpectNear(p.GetControlPoint(c, r), bilinear.GetControlPoint(c, r), 1e-12);

    const CPatch cubic = Bicubic();
    CPatch q(cubic);
    q.ReduceDegree();
    ExpectSamePatch(q, cubic);

    // Quadratic in u only, elevated to degree 5 in u.
    CPatch mixed = SamplePatch(3, 4, 0.0, 0.0, [](double x, double y) { return CVertex(x * x, y * y * y, x + y); });
    CPatch raised(mixed);
    raised.ElevateDegreeU(5);
    // In u the degree falls from 5 to the true 2, which leaves three points. In v the cubic term
    // blocks the reduction and four points remain.
    raised.ReduceDegree();
    EXPECT_EQ(raised.GetCountU(), 3);
    EXPECT_EQ(raised.GetCountV(), 4);
    ExpectSamePatchSurface(raised, mixed);

    // The surface slot reduces every patch.
    auto s = Grid(2, 1, 2, 2);
    CBezSurf elevated(*s);
    // Only column 1 is raised, here from degree 1 to 4. The arguments are the column and the
    // degree to reach.
    elevated.ElevateColumnDegreeU(1, 4);
    EXPECT_EQ(elevated.GetPatchDegreeU(1, 0), 4);
    elevated.ReduceDegree();
    EXPECT_EQ(elevated.GetPatchDegreeU(1, 0), 1);
}

TEST(BezierSurfaceNet, UnifyPatchDegrees)
{
    // Patch (0, 0) cubic in u, (0, 1) linear; row 1 has v degree 2 at (1, 1).
    auto s = std::make_unique<CBezSurf>(*Record(
        2, 2, [](int iu, int iv) { return iu == 0 && iv == 0 ? 4 : 2; },
        [](int iu, int iv) { return iu == 1 && iv == 1 ? 3 : 2; }, Wavy));
    // The two lambdas above return point counts, so 4 stands for degree 3 and 2 for degree 1. The
    // copy keeps the uneven degrees for the comparison and for the second half of the test.
    const CBezSurf before(*s);
    // The u degree is shared within a patch column and the v degree within a patch row, each at
    // the highest value found there. Column 0 goes to u degree 3 because of patch (0, 0) while
    // column 1 stays at 1; row 1 goes to v degree 2 while row 0 stays at 1.
    s->UnifyPatchDegrees();
    EXPECT_EQ(s->GetPatchDegreeU(0, 1), 3);
    EXPECT_EQ(s->GetPatchDegreeU(1, 0), 1);
    EXPECT_EQ(s->GetPatchDegreeU(1, 1), 1);
    EXPECT_EQ(s->GetPatchDegreeV(0, 1), 2);
    EXPECT_EQ(s->GetPatchDegreeV(0, 0), 1);
    ExpectSameSurface(before, *s);
    // A regular grid now: the whole net can be written.
    CVertex** net = s->NewControlNet();
    EXPECT_NE(net, nullptr);
    // The net belongs to the caller and is released with the matching row array function, not with
    // a plain delete.
    FreeRowArray(net);

    CBezSurf all(before);
    // Unlike the call above, this one uses a single pair of degrees for the whole surface: the
    // maxima 3 and 2 reach even patch (1, 0), which had degree 1 both ways.
    all.ElevateToMaxDegree();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(all.GetPatch(i)->GetDegreeU(), 3);
        EXPECT_EQ(all.GetPatch(i)->GetDegreeV(), 2);
    }
    ExpectSameSurface(before, all);
}

TEST(BezierSurfaceNet, SwapUVTransposesGridPatchesKnotsAndLoops)
{
    auto s = Grid(2, 3, 4, 3);
    // Two columns need three breakpoints. The uneven spacing makes them differ from the uniform v
    // knots, so a vector left in the wrong slot shows up.
    s->SetKnotsU(std::vector<double>{0.0, 0.5, 2.0}.data());
    // The flags are set by hand and unequal, so their exchange can be seen. They do not describe
    // the shape of this grid.
    s->m_ClosedU = 1;
    s->m_ClosedV = 0;
    const CBezSurf before(*s);
    // An empty mesh is enough to show that the swap drops it; triangles made for the old
    // parameters would no longer match.
    s->m_pMesh = std::make_unique<CTrirep>();
    s->SwapUV();
    EXPECT_EQ(s->m_pMesh, nullptr);
    EXPECT_EQ(s->m_nU, 3);
    EXPECT_EQ(s->m_nV, 2);
    EXPECT_EQ(s->m_ClosedU, 0);
    EXPECT_EQ(s->m_ClosedV, 1);
    EXPECT_EQ(Breakpoints(s->m_KnotsV), (std::vector<double>{0.0, 0.5, 2.0}));
    EXPECT_EQ(Breakpoints(s->m_KnotsU), (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
    // Both levels are exchanged: the patch at (0, 1) moves to (1, 0), and inside it point (1, 2)
    // moves to (2, 1). Moving the patches without transposing them would fail here.
    CPatch transposed(*before.GetPatchAt(0, 1));
    transposed.Transpose();
    ExpectSamePatch(*s->GetPatchAt(1, 0), transposed);
    EXPECT_EQ(s->GetPatchAt(1, 0)->GetControlPoint(2, 1), before.GetPatchAt(0, 1)->GetControlPoint(1, 2));
    for (double u : {0.0, 0.3, 1.2, 2.0})
        for (double v : {0.0, 0.7, 1.5, 3.0})
            ExpectNear(s->PointAt(v, u), before.PointAt(u, v), BEZ_SURF_NET_POINT_TOL);
    // The rectangle loop in swapped coordinates, still counter-clockwise.
    ASSERT_EQ(s->GetTrimLoopCount(), 1);
    // Exchanging x and y mirrors a loop and turns its direction round, so the order of its points
    // has to be reversed as well. A positive area shows that this was done.
    EXPECT_GT(s->GetTrimLoop(0)->AreaXY(), 0.0);
    const CBox3D box = s->m_pTrimLoops->GetBox();
    EXPECT_EQ(box.xmax, 3.0);
    EXPECT_EQ(box.ymax, 2.0);
}

// ---------------------------------------------------- derivative nets

TEST(BezierPatchNets, HodographAndNormalNets)
{
    const CPatch p = Bicubic();
    CPatch du(p);
    // A derivative net has one point fewer in its own direction and the same number in the other:
    // 4 by 4 becomes 3 by 4 for u and 4 by 3 for v.
    du.ToDerivativeNetU();
    EXPECT_EQ(du.GetCountU(), 3);
    EXPECT_EQ(du.GetCountV(), 4);
    CPatch dv(p);
    dv.ToDerivativeNetV();
    EXPECT_EQ(dv.GetCountU(), 4);
    EXPECT_EQ(dv.GetCountV(), 3);
    CPatch normal(p);
    // The normal net is the product of the two derivative nets, so the degrees add up: 2 + 3 = 5
    // in u and 3 + 2 = 5 in v, which makes six points each way.
    normal.ToNormalNet();
    EXPECT_EQ(normal.GetCountU(), 6);
    EXPECT_EQ(normal.GetCountV(), 6);
    for (double s : {0.0, 0.25, 0.6, 1.0})
        for (double t : {0.0, 0.4, 0.9, 1.0}) {
            const CVektor ss = ReferenceDerivative(p, s, t, 1, 0);
            const CVektor st = ReferenceDerivative(p, s, t, 0, 1);
            ExpectNear(CVektor(du.PointAt(s, t)), ss, BEZ_SURF_NET_POINT_TOL);
            ExpectNear(CVektor(dv.PointAt(s, t)), st, BEZ_SURF_NET_POINT_TOL);
            // The full cross product is expected, length included. The normal net is not
            // normalised, so callers who need unit normals must scale the result themselves.
            ExpectNear(CVektor(normal.PointAt(s, t)), CrossProduct(ss, st), BEZ_SURF_NET_POINT_TOL);
        }
    // Mixed degrees (2, 5).
    const CPatch mixed = SamplePatch(3, 6, 0.0, 0.0, [](double x, double y) {
        return CVertex(x + y * y, std::sin(y) + x * x, x * y * y * y);
    });
    CPatch mixedNormal(mixed);
    // Degree n turns into 2n - 1: u goes from 2 to 3 and v from 5 to 9, giving 4 by 10 points.
    // Unequal degrees reveal an exchange of the two directions.
    mixedNormal.ToNormalNet();
    EXPECT_EQ(mixedNormal.GetCountU(), 4);
    EXPECT_EQ(mixedNormal.GetCountV(), 10);
    ExpectNear(CVektor(mixedNormal.PointAt(0.3, 0.7)),
               CrossProduct(ReferenceDerivative(mixed, 0.3, 0.7, 1, 0), ReferenceDerivative(mixed, 0.3, 0.7, 0, 1)),
               BEZ_SURF_NET_POINT_TOL);

    // A net of degree 8 still fits, one of degree 9 (either way) stays.
    CPatch eight = SamplePatch(9, 2, 0.0, 0.0, Wavy);
    // Degree 8 leads to 2 * 8 - 1 = 15, hence sixteen points in u.
    eight.ToNormalNet();
    EXPECT_EQ(eight.GetCountU(), 16);
    // Degree 9 would need eighteen points. The other direction is linear in both pairs, so one
    // direction over the limit is enough to leave the whole patch as it was.
    for (const auto& counts : {std::pair{10, 2}, std::pair{2, 10}}) {
        const CPatch nine = SamplePatch(counts.first, counts.second, 0.0, 0.0, Wavy);
        CPatch q(nine);
        q.ToNormalNet();
        ExpectSamePatch(q, nine);
    }
}

TEST(BezierSurfaceNet, SurfaceNetsOfEveryPatch)
{
    auto s = Grid(2, 1, 4, 3);
    CBezSurf du(*s);
    du.ToDerivativeNetsU();
    CBezSurf dv(*s);
    dv.ToDerivativeNetsV();
    CBezSurf n(*s);
    n.m_pMesh = std::make_unique<CTrirep>();
    n.ToNormalNets();
    EXPECT_EQ(n.m_pMesh, nullptr);
    // Only the counts are checked here, to show that each patch was converted; the values are
    // covered by the test on single patches. Degrees 3 and 2 give normal nets of 6 by 4 points.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(du.GetPatch(i)->GetCountU(), 3);
        EXPECT_EQ(dv.GetPatch(i)->GetCountV(), 2);
        EXPECT_EQ(n.GetPatch(i)->GetCountU(), 6);
        EXPECT_EQ(n.GetPatch(i)->GetCountV(), 4);
    }
}

// ----------------------------------------------------------- row joints

TEST(BezierSurfaceNet, AlignRowJointsOnOneColumnOnlyRaisesRowZero)
{
    auto s = Grid(1, 2, 4, 2);
    const CBezSurf before(*s);
    // With a single column there is no joint to straighten. What remains is the raise of patch row
    // 0 to v degree 3, which keeps the shape, and patch row 1 stays linear in v.
    s->AlignRowJoints();
    EXPECT_EQ(s->GetPatchDegreeV(0, 0), 3);
    EXPECT_EQ(s->GetPatchDegreeV(0, 1), 1);
    EXPECT_EQ(s->GetPatchDegreeU(0, 0), 3);
    ExpectSameSurface(before, *s);
    ExpectSamePatch(*s->GetPatchAt(0, 1), *before.GetPatchAt(0, 1));
}

TEST(BezierSurfaceNet, AlignRowJointsMakesTheJointsCollinear)
{
    // A roof with a kink along x = 1 and x = 2.
    const PointFn kinked = [](double x, double y) { return CVertex(x, y, std::fabs(x - 1.0) + 0.5 * std::fabs(x - 2.0)); };
    struct Case {
        const char* name;
        int left;  // u count of patch column 0
        int right; // u count of the others
    };
    // The numbers are point counts in u. Two points make a straight patch, so the cases cover a
    // joint between two curved patches and joints with a straight one on either side. The last
    // case also has a joint between two straight patches.
    const Case cases[] = {{"both curved", 4, 4}, {"straight left", 2, 4}, {"straight right", 4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_unique<CBezSurf>(*Record(
            3, 2, [c](int iu, int) { return iu == 0 ? c.left : c.right; }, [](int, int) { return 2; }, kinked));
        // Only row 0 is raised in v, but its last net row is also the first of patch row 1.
        // Whatever moves there has to be written to both, which the exact comparison at the end of
        // the loop checks.
        s->AlignRowJoints();
        EXPECT_EQ(s->GetPatchDegreeV(0, 0), 3);
        for (int k = 0; k <= 3; ++k) {
            // The caller owns the returned row. Neighbouring patches share their joint point in
            // it, so the row holds one point per joint and not two.
            const std::unique_ptr<CVertexArray> row(s->NewControlRowU(0, k));
            int joint = 0;
            for (int iu = 1; iu < 3; ++iu) {
                // Summing the degrees gives the index of the joint in the row. For degrees 1, 3, 3
                // the joints are at 1 and 4.
                joint += s->GetPatchAt(iu - 1, 0)->GetDegreeU();
                const CVertex a = row->GetAt(joint - 1);
                const CVertex j = row->GetAt(joint);
                const CVertex b = row->GetAt(joint + 1);
                // The cross product of the legs into and out of the joint vanishes when they are
                // parallel. Before alignment, the legs at x = 2 between two straight patches are
                // (1, 0, 0.5) and (1, 0, 1.5), which gives 1, well above the 0.1 asked for.
                const double kink = VectorLength(CrossProduct(j - a, b - j));
                // Between two straight patches the joint stays as it was.
                if (s->GetPatchAt(iu - 1, 0)->GetCountU() == 2 && s->GetPatchAt(iu, 0)->GetCountU() == 2)
                    EXPECT_GT(kink, 0.1) << "row " << k << " joint " << iu;
                else
                    EXPECT_LT(kink, 1e-12) << "row " << k << " joint " << iu;
            }
        }
        // The shared border with patch row 1 follows the last net row.
        for (int iu = 0; iu < 3; ++iu)
            for (int i = 0; i < s->GetPatchAt(iu, 0)->GetCountU(); ++i)
                EXPECT_EQ(s->GetPatchAt(iu, 0)->GetControlPoint(i, 3), s->GetPatchAt(iu, 1)->GetControlPoint(i, 0));
    }
}

// --------------------------------------------------- lines onto planes

TEST(BezierPatchNets, SnapEdgeLineToPlane)
{
    // Columns at x = 0, 1, 2; the plane x = 2.5.
    const CPatch p = SamplePatch(3, 2, 0.0, 0.0, [](double x, double y) { return CVertex(2.0 * x, y, x); });
    const CPlane plane(CVertex(2.5, 0.0, 0.0), CVektor(1.0, 0.0, 0.0));
    struct Case {
        const char* name;
        int side;
        int movedColumn;
        int movedRow;
    };
    // Without the start flag the last line is meant, and the inner flag selects the line next to
    // the edge instead of the edge itself.
    const Case cases[] = {
        {"last column", PATCH_SIDE_U, 2, -1},
        {"inner of the last column", PATCH_SIDE_U | PATCH_SIDE_INNER, 1, -1},
        {"first column", PATCH_SIDE_U | PATCH_SIDE_START, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPatch q(p);
        q.SnapEdgeLineToPlane(plane, c.side);
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 3; ++i) {
                // The points slide along their own net row and are not dropped at right angles.
                // The rows run in direction (1, 0, 0.5), so reaching x = 2.5 brings z to 1.25;
                // here that holds whichever column is moved.
                if (i == c.movedColumn)
                    ExpectNear(q.GetControlPoint(i, r), CVertex(2.5, r, 1.25), 1e-12);
                else
                    EXPECT_EQ(q.GetControlPoint(i, r), p.GetControlPoint(i, r));
            }
    }
    // A row: the last row (y = 1) moved onto y = 3 along the columns.
    CPatch q(p);
    // For a row the points slide along the columns, which run in y here. Thus x and z stay exact
    // and only y changes, from 1 to 3.
    q.SnapEdgeLineToPlane(CPlane(CVertex(0.0, 3.0, 0.0), CVektor(0.0, 1.0, 0.0)), PATCH_SIDE_V);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(q.GetControlPoint(i, 1), CVertex(i, 3.0, i / 2.0));
        EXPECT_EQ(q.GetControlPoint(i, 0), p.GetControlPoint(i, 0));
    }
}

TEST(BezierSurfaceNet, MapDistanceFromLineSetsHeights)
{
    auto s = Grid(2, 1, 3, 2);
    const CBezSurf before(*s);
    const CLine axis(CVertex(0.0, -1.0, 0.0), CVektor(1.0, 0.0, 0.0));
    s->MapDistanceFromLine(axis, CVektor(0.0, 0.0, 1.0));
    for (int i = 0; i < 2; ++i)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                const CVertex o = before.GetPatch(i)->GetControlPoint(c, r);
                // The height replaces the old z and is not added to it, while x and y stay. The
                // distance is taken from the untouched copy, as the surface itself has already
                // been overwritten.
                EXPECT_EQ(s->GetPatch(i)->GetControlPoint(c, r), CVertex(o.x, o.y, axis.SignedDistance(o)));
            }
}

// ------------------------------------------------------------ trimming

TEST(BezierSurfaceNet, TrimToRect)
{
    const auto base = Grid(3, 1, 4, 3);
    struct Case {
        const char* name;
        double ua, va, ub, vb;
        int result;
        std::vector<double> knotsU;
        std::vector<double> knotsV;
    };
    // In the first case column 0 is cut to 0.5 to 1, column 1 stays whole and column 2 goes. The
    // bound 2.0 lies on a breakpoint and must not leave a patch of zero width. Bounds beyond the
    // surface are clamped to it. In all cases the result equals the number of patches left.
    const Case cases[] = {
        {"inner columns", 0.5, 0.0, 2.0, 1.0, 2, {0.5, 1, 2}, {0, 1}},
        {"bounds in any order", 2.0, 1.0, 0.5, 0.0, 2, {0.5, 1, 2}, {0, 1}},
        {"a corner", 2.25, 0.5, 3.0, 1.0, 1, {2.25, 3}, {0.5, 1}},
        {"covering", -1.0, -1.0, 5.0, 5.0, 3, {0, 1, 2, 3}, {0, 1}},
        {"exactly the surface", 0.0, 0.0, 3.0, 1.0, 3, {0, 1, 2, 3}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBezSurf s(*base);
        EXPECT_EQ(s.TrimToRect(c.ua, c.va, c.ub, c.vb), c.result);
        EXPECT_EQ(Breakpoints(s.m_KnotsU), c.knotsU);
        EXPECT_EQ(Breakpoints(s.m_KnotsV), c.knotsV);
        EXPECT_EQ(s.m_nU * s.m_nV, s.m_PatchCount);
        for (double u : {0.0, 0.4, 1.0})
            for (double v : {0.0, 0.6, 1.0}) {
                // Trimming keeps the parameters, so both surfaces are evaluated at the same place.
                // In the corner case the fraction 0.4 becomes 2.25 + 0.4 * 0.75 = 2.55.
                const double gu = c.knotsU.front() + u * (c.knotsU.back() - c.knotsU.front());
                const double gv = c.knotsV.front() + v * (c.knotsV.back() - c.knotsV.front());
                ExpectNear(s.PointAt(gu, gv), base->PointAt(gu, gv), BEZ_SURF_NET_POINT_TOL);
            }
        // The loop clamped to the kept rectangle.
        const CBox3D box = s.m_pTrimLoops->GetBox();
        EXPECT_EQ(box.xmin, c.knotsU.front());
        EXPECT_EQ(box.xmax, c.knotsU.back());
    }
    CBezSurf covering(*base);
    // A trim that removes nothing must keep the mesh, since it still fits the surface.
    covering.m_pMesh = std::make_unique<CTrirep>();
    covering.TrimToRect(-1.0, -1.0, 5.0, 5.0);
    EXPECT_NE(covering.m_pMesh, nullptr); // nothing changed, nothing dropped
    for (int i = 0; i < 3; ++i)
        ExpectSamePatch(*covering.GetPatch(i), *base->GetPatch(i));
}

TEST(BezierSurfaceNet, OneSidedTrimsAndCropToLoops)
{
    const auto base = Grid(3, 2, 3, 3);
    CBezSurf from(*base);
    // The rectangle runs from the start of both ranges to the given point. The v bound 1.0 is a
    // breakpoint, so the second patch row goes completely and two patches remain.
    EXPECT_EQ(from.TrimToRectFromStart(1.5, 1.0), 2);
    EXPECT_EQ(Breakpoints(from.m_KnotsU), (std::vector<double>{0, 1, 1.5}));
    EXPECT_EQ(Breakpoints(from.m_KnotsV), (std::vector<double>{0, 1}));
    CBezSurf to(*base);
    // The opposite corner: from the given point to the end of both ranges. Together with the call
    // above it splits the surface at the same place.
    EXPECT_EQ(to.TrimToRectToEnd(1.5, 1.0), 2);
    EXPECT_EQ(Breakpoints(to.m_KnotsU), (std::vector<double>{1.5, 2, 3}));
    EXPECT_EQ(Breakpoints(to.m_KnotsV), (std::vector<double>{1, 2}));

    CBezSurf crop(*base);
    CVertexArray loop;
    for (const CVertex& p : {CVertex(0.5, 0.5, 0), CVertex(2.5, 0.5, 0), CVertex(2.5, 1.0, 0), CVertex(0.5, 1.0, 0),
                             CVertex(0.5, 0.5, 0)})
        loop.Add(p);
    // The loop is closed by repeating its first point and runs counter-clockwise. Its upper side
    // lies on the breakpoint v = 1, so the crop has to remove the whole second patch row.
    crop.SetOuterTrimLoop(&loop);
    crop.CropToTrimLoops();
    EXPECT_EQ(Breakpoints(crop.m_KnotsU), (std::vector<double>{0.5, 1, 2, 2.5}));
    EXPECT_EQ(Breakpoints(crop.m_KnotsV), (std::vector<double>{0.5, 1}));
    ExpectNear(crop.PointAt(1.7, 0.8), base->PointAt(1.7, 0.8), BEZ_SURF_NET_POINT_TOL);

    // The base class has no grid to trim.
    CSurface plain;
    EXPECT_EQ(plain.TrimToRect(0, 0, 1, 1), 0);
}

// ------------------------------------------------------- corner tangents

namespace {

// The triple product of the three directions from c.
double Coplanarity(const CVertex& c, const CVertex& a, const CVertex& b, const CVertex& d)
{
    // Zero when all four points lie in one plane. The value grows with the cube of the distances,
    // so a limit on it has meaning only next to the size of the net.
    return DotProduct(CrossProduct(a - c, b - c), d - c);
}

CVertex Dome(double x, double y)
{
    // The mixed term makes the slope in x change with y, so the points around a corner do not
    // already share a plane.
    return CVertex(x, y, 0.3 * x * x - 0.2 * x * y * y + 0.1 * y * y * y);
}

bool AllFinite(const CBezSurf& s)
{
    // A division by a vanishing pivot would leave infinities or NaN in the net. All three
    // coordinates of every control point are looked at for that reason.
    for (int i = 0; i < s.m_PatchCount; ++i)
        for (int r = 0; r < s.GetPatch(i)->GetCountV(); ++r)
            for (int c = 0; c < s.GetPatch(i)->GetCountU(); ++c) {
                const CVertex p = s.GetPatch(i)->GetControlPoint(c, r);
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                    return false;
            }
    return true;
}

} // namespace

TEST(BezierSurfaceNet, FitCornerTangentPlaneInside)
{
    // Four bicubic patches with a kink across the corner (1, 1).
    auto s = std::make_unique<CBezSurf>(*Record(
        2, 2, [](int, int) { return 4; }, [](int, int) { return 4; },
        [](double x, double y) { return CVertex(x, y, std::fabs(x - 1.0) * 0.5 + 0.2 * x * y); }));
    const CBezSurf before(*s);
    // The corner is named by its grid indices, and the flags choose which of the patches around it
    // take part. The result is the number of chosen patches that exist, here all four.
    EXPECT_EQ(s->FitCornerTangentPlane(1, 1, CBezSurf::CORNER_UR | CBezSurf::CORNER_UL | CBezSurf::CORNER_LL |
                                                 CBezSurf::CORNER_LR),
              4);
    const CVertex c = s->GetPatchAt(1, 1)->GetControlPoint(0, 0);
    EXPECT_EQ(c, before.GetPatchAt(1, 1)->GetControlPoint(0, 0)); // the corner stays
    // The four edge points lie in one plane with the corner.
    const CVertex pd = s->GetPatchAt(1, 0)->GetControlPoint(0, 2);
    // Each neighbour of the corner sits on a border shared by two patches and is read from one of
    // them here. The other copy is compared further down, exactly, because even a rounding
    // difference would open a gap along the border.
    const CVertex pr = s->GetPatchAt(1, 1)->GetControlPoint(1, 0);
    const CVertex pu = s->GetPatchAt(1, 1)->GetControlPoint(0, 1);
    const CVertex pl = s->GetPatchAt(0, 1)->GetControlPoint(2, 0);
    // The corner, pd and pr fix the plane, so one triple product for each of the other two points
    // is enough.
    EXPECT_NEAR(Coplanarity(c, pd, pr, pu), 0.0, 1e-12);
    EXPECT_NEAR(Coplanarity(c, pd, pr, pl), 0.0, 1e-12);
    // ... and every patch holding one holds the same value.
    EXPECT_EQ(s->GetPatchAt(0, 0)->GetControlPoint(3, 2), pd);
    EXPECT_EQ(s->GetPatchAt(0, 0)->GetControlPoint(2, 3), pl);
    EXPECT_EQ(s->GetPatchAt(1, 0)->GetControlPoint(1, 3), pr);
    EXPECT_EQ(s->GetPatchAt(0, 1)->GetControlPoint(3, 1), pu);
    // The inner corner points moved, the rest of the nets did not.
    EXPECT_NE(s->GetPatchAt(1, 1)->GetControlPoint(1, 1), before.GetPatchAt(1, 1)->GetControlPoint(1, 1));
    EXPECT_EQ(s->GetPatchAt(1, 1)->GetControlPoint(2, 2), before.GetPatchAt(1, 1)->GetControlPoint(2, 2));
}

TEST(BezierSurfaceNet, FitCornerTangentPlaneOnTheLeftEdge)
{
    auto s = std::make_unique<CBezSurf>(*Record(
        2, 2, [](int, int) { return 4; }, [](int, int) { return 4; }, Dome));
    const CBezSurf before(*s);
    // Only patches (0, 0) (lower right of the corner) and (0, 1) exist.
    CBezSurf none(before);
    // Corner (0, 1) is on the left edge, so the two flags to its left name patches that do not
    // exist. The result is 0 and the net stays as it was.
    EXPECT_EQ(none.FitCornerTangentPlane(0, 1, CBezSurf::CORNER_UL | CBezSurf::CORNER_LL), 0);
    for (int i = 0; i < 4; ++i)
        ExpectSamePatch(*none.GetPatch(i), *before.GetPatch(i));
    CBezSurf one(before);
    // One patch is found and counted, but it has no partner to agree with, so nothing moves. A
    // nonzero result therefore does not mean that the net has changed.
    EXPECT_EQ(one.FitCornerTangentPlane(0, 1, CBezSurf::CORNER_UR), 1);
    for (int i = 0; i < 4; ++i)
        ExpectSamePatch(*one.GetPatch(i), *before.GetPatch(i));

    EXPECT_EQ(s->FitCornerTangentPlane(0, 1, CBezSurf::CORNER_UR | CBezSurf::CORNER_LR), 2);
    // The corner is point (0, 3) of the lower patch and (0, 0) of the upper one. The edge point
    // next to it is (1, 3) below and (1, 0) above.
    const CPatch& lower = *s->GetPatchAt(0, 0);
    const CPatch& upper = *s->GetPatchAt(0, 1);
    const CVertex c = upper.GetControlPoint(0, 0);
    const CVertex er = upper.GetControlPoint(1, 0);
    EXPECT_EQ(lower.GetControlPoint(1, 3), er);
    // Both inner points moved, and with the edge direction they are coplanar.
    const CVertex k2 = lower.GetControlPoint(1, 2);
    const CVertex k3 = upper.GetControlPoint(1, 1);
    EXPECT_NE(k2, before.GetPatchAt(0, 0)->GetControlPoint(1, 2));
    EXPECT_NE(k3, before.GetPatchAt(0, 1)->GetControlPoint(1, 1));
    // (the damping rows leave a residue far below the kink it removed).
    const double kink = Coplanarity(c, before.GetPatchAt(0, 0)->GetControlPoint(1, 2),
                                    before.GetPatchAt(0, 1)->GetControlPoint(1, 1), er);
    // Makes sure there was a kink to remove; otherwise the relative limit in the next check would
    // compare rounding with rounding.
    EXPECT_GT(std::fabs(kink), 1e-3);
    EXPECT_LT(std::fabs(Coplanarity(c, k2, k3, er)), 1e-6 * std::fabs(kink));
}

TEST(BezierSurfaceNet, FitCornerTangentPlaneLeavesPlanesAndDegenerateNets)
{
    const int all = CBezSurf::CORNER_UR | CBezSurf::CORNER_UL | CBezSurf::CORNER_LL | CBezSurf::CORNER_LR;
    auto flat = Grid(2, 2, 2, 2, [](double x, double y) { return CVertex(x, y, 0.5 * x - 0.25 * y); });
    const CBezSurf before(*flat);
    // The points already share a plane, so the fit has to return them within rounding. With two
    // points each way, the inner point of a patch is also its far corner, and a stray move would
    // alter the outer border.
    EXPECT_EQ(flat->FitCornerTangentPlane(1, 1, all), 4);
    for (int i = 0; i < 4; ++i)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                ExpectNear(flat->GetPatch(i)->GetControlPoint(c, r), before.GetPatch(i)->GetControlPoint(c, r), 1e-12);

    // Every point the same: all coefficients vanish, nothing moves.
    auto point = Grid(2, 2, 3, 3, [](double, double) { return CVertex(1.0, 2.0, 3.0); });
    EXPECT_EQ(point->FitCornerTangentPlane(1, 1, all), 4);
    // With all points equal, every direction from the corner has length zero. The solver must cope
    // with a system of zeros and leave the points alone, while the result still counts four
    // patches.
    EXPECT_TRUE(AllFinite(*point));
    EXPECT_EQ(point->GetPatch(3)->GetControlPoint(1, 1), CVertex(1.0, 2.0, 3.0));
}
