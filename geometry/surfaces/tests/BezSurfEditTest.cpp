// Editing of Bezier surfaces: splits and seams, control columns and rows,
// reversal, power basis, snapping a side onto a plane, transforms, volumes,
// mean curvature and the cut back to a plane.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "platform/Exceptions.h"
#include "geometry/mesh/CTrirep.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace bezier_test;

namespace {

// Checks edits by comparing an edited surface with an untouched copy or with values worked out by
// hand. Fixture helpers build small grids whose breakpoints are the integers 0, 1, 2 and so on
// until a test sets others, so expected parameters can be read off directly. A typical test copies
// the grid, plants dummy caches, runs one edit, then compares points, control nets, breakpoints
// and trim loops through the helpers below. Those helpers take the reference surface first and the
// edited one second. The tolerance here is for sampled points and loop points; tests with simpler
// arithmetic use 1e-12 or exact equality.
constexpr double BEZ_SURF_EDIT_POINT_TOL = 1e-9;

// Maps x to an angle of x times 90 degrees on the unit circle and uses y as the height. Since x =
// 0 and x = 4 give the same point up to rounding, a grid of four columns closes on itself, which
// the seam tests need.
CVertex Ring(double x, double y)
{
    const double a = 0.5 * std::numbers::pi * x; // four columns per turn
    return CVertex(std::cos(a), std::sin(a), y);
}

// Every surface point at a grid of parameters over the range of a equals
// the point of b at the parameters mapped by map.
template <class Map>
void ExpectSameSurface(const CBezSurf& a, const CBezSurf& b, Map map, int steps = 7)
{
    const double u0 = a.m_KnotsU.GetStartParam();
    const double u1 = a.m_KnotsU.GetEndParam();
    const double v0 = a.m_KnotsV.GetStartParam();
    const double v1 = a.m_KnotsV.GetEndParam();
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            // The product with the double range comes first, so i / steps is never an integer
            // division. Both ends are sampled: over [0, 3] with 7 steps u runs 0, 3/7, 6/7 up to
            // 3.
            const double u = u0 + (u1 - u0) * i / steps;
            const double v = v0 + (v1 - v0) * j / steps;
            double mu = u;
            double mv = v;
            // The map changes its arguments in place, so it works on copies and the unmapped u and
            // v remain for evaluating a. An empty map means that the edit must not change the
            // parametrization.
            map(mu, mv);
            ExpectNear(b.PointAt(mu, mv), a.PointAt(u, v), BEZ_SURF_EDIT_POINT_TOL, "at " + std::to_string(u) + ", " + std::to_string(v));
        }
    }
}

// Compares patch counts and control points only. Breakpoints and trim loops are not looked at, so
// tests that care about them compare them separately.
void ExpectSameNets(const CBezSurf& a, const CBezSurf& b)
{
    // A failed ASSERT leaves this helper but not the calling test. The counts come first so that
    // the loop below does not ask b for a patch it lacks.
    ASSERT_EQ(a.m_nU, b.m_nU);
    ASSERT_EQ(a.m_nV, b.m_nV);
    ASSERT_EQ(a.m_PatchCount, b.m_PatchCount);
    for (int i = 0; i < a.m_PatchCount; ++i)
        ExpectSamePatch(*a.GetPatch(i), *b.GetPatch(i));
}

// Compares the loops point by point in order, so a loop of the same shape that starts at another
// point or runs the other way does not match.
void ExpectSameLoops(const CSurface& a, const CSurface& b)
{
    ASSERT_EQ(a.GetTrimLoopCount(), b.GetTrimLoopCount());
    for (int r = 0; r < a.GetTrimLoopCount(); ++r) {
        const CVertexArray& la = *a.GetTrimLoop(r);
        const CVertexArray& lb = *b.GetTrimLoop(r);
        ASSERT_EQ(la.GetSize(), lb.GetSize());
        for (INT_PTR i = 0; i < la.GetSize(); ++i)
            ExpectNear(la.GetAt(i), lb.GetAt(i), BEZ_SURF_EDIT_POINT_TOL, "loop point " + std::to_string(i));
    }
}

// A loop through the points (x, y) given as pairs, closed.
std::unique_ptr<CVertexArray> Loop(std::initializer_list<std::pair<double, double>> pts)
{
    auto loop = std::make_unique<CVertexArray>();
    for (const auto& p : pts)
        loop->Add(CVertex(p.first, p.second, 0.0));
    loop->Add(loop->GetAt(0));
    return loop;
}

// Plants empty objects, which is enough because the tests only ask whether the pointers survive an
// edit.
void AddCaches(CSurface& s)
{
    s.m_pMesh = std::make_unique<CTrirep>();
    s.m_pCutSeries = std::make_unique<CCutSeries>();
}

void ExpectNoCaches(const CSurface& s)
{
    EXPECT_EQ(s.m_pMesh, nullptr);
    EXPECT_EQ(s.m_pCutSeries, nullptr);
    EXPECT_EQ(s.m_pTriTree, nullptr);
}

// A single patch of one row of points along u (v count 2: the row and the
// row moved by (0, 0, 1)).
std::unique_ptr<CBezSurf> RowSurface(const std::vector<CVertex>& row)
{
    const int n = int(row.size());
    // The Plane sampler only fills the net for the moment; both rows are overwritten below. What
    // matters from this call is the size, n points in u and two in v.
    auto rec = Record(1, 1, [n](int, int) { return n; }, [](int, int) { return 2; }, Plane);
    CPatch& p = rec->m_pPatches[0];
    for (int i = 0; i < n; ++i) {
        p.SetControlPoint(i, 0, row[size_t(i)]);
        p.SetControlPoint(i, 1, row[size_t(i)] + CVektor(0.0, 0.0, 1.0));
    }
    return std::make_unique<CBezSurf>(*rec);
}

} // namespace

// ---------------------------------------------------------------- splits

TEST(BezierSurfaceEdit, SplitAtABreakpointOrOutsideChangesNothing)
{
    const auto before = Grid(3, 2, 4, 3);
    // Relative to breakpoints 0 to 3 in u and 0 to 2 in v, the values are an inner breakpoint,
    // near misses of 5e-13 that must count as the breakpoint, the ends, and values outside. The
    // same value goes to both directions, so 2 is an inner breakpoint in u but the end in v, and 3
    // is the end in u but outside in v.
    const double values[] = {1.0, 1.0 + 5e-13, 2.0 - 5e-13, 0.0, 3.0, -0.5, 3.5};
    for (double x : values) {
        SCOPED_TRACE(x);
        CBezSurf s(*before);
        AddCaches(s);
        s.SplitPatchColumnsAt(x);
        s.SplitPatchRowsAt(x);
        ExpectSameNets(*before, s);
        EXPECT_EQ(Breakpoints(s.m_KnotsU), Breakpoints(before->m_KnotsU));
        EXPECT_EQ(Breakpoints(s.m_KnotsV), Breakpoints(before->m_KnotsV));
        EXPECT_NE(s.m_pMesh, nullptr); // nothing done, nothing dropped
    }
}

TEST(BezierSurfaceEdit, SplitInsideASpanAddsAColumnOrRowAndKeepsTheSurface)
{
    const auto before = Grid(3, 2, 4, 3);
    {
        CBezSurf s(*before);
        AddCaches(s);
        // 1.3 lies in the second of three columns, so each of the two patch rows gains a patch: 3
        // x 2 becomes 4 x 2 = 8. Both halves keep degree 3, because subdivision does not change
        // the degree.
        s.SplitPatchColumnsAt(1.3);
        EXPECT_EQ(s.m_nU, 4);
        EXPECT_EQ(s.m_PatchCount, 8);
        EXPECT_EQ(Breakpoints(s.m_KnotsU), (std::vector<double>{0, 1, 1.3, 2, 3}));
        EXPECT_EQ(s.GetPatchDegreeU(1, 1), 3);
        ExpectNoCaches(s);
        ExpectSameSurface(*before, s, [](double&, double&) {});
        EXPECT_EQ(s.GetTrimLoopCount(), 1); // the loops keep their values
        ExpectSameLoops(*before, s);
    }
    {
        CBezSurf s(*before);
        // 0.25 lies in the first row, so three columns by three rows give 9 patches.
        s.SplitPatchRowsAt(0.25);
        EXPECT_EQ(s.m_nV, 3);
        EXPECT_EQ(s.m_PatchCount, 9);
        EXPECT_EQ(Breakpoints(s.m_KnotsV), (std::vector<double>{0, 0.25, 1, 2}));
        ExpectSameSurface(*before, s, [](double&, double&) {});
    }
}

TEST(BezierSurfaceEdit, InsertKnotMovesTheSeamOfAClosedSurface)
{
    const auto ring = std::make_unique<CBezSurf>(
        *Record(4, 1, [](int, int) { return 4; }, [](int, int) { return 2; }, Ring));
    ASSERT_TRUE(ring->IsClosedU());

    // The rectangle loop becomes the new rectangle.
    CBezSurf s(*ring);
    AddCaches(s);
    // The seam moves from 0 to 2.5 and the range becomes [2.5, 6.5], one period of 4 long. The
    // span [2, 3] is cut in two: [2.5, 3] comes first and [2, 2.5] goes to the end as [6, 6.5].
    // That is why four columns become five.
    s.InsertKnotU(2.5);
    EXPECT_EQ(s.m_nU, 5);
    EXPECT_EQ(Breakpoints(s.m_KnotsU), (std::vector<double>{2.5, 3, 4, 5, 6, 6.5}));
    ExpectNoCaches(s);
    // Parameters before the new seam are found one period later, so u = 1 on the old ring is u = 5
    // on the new one.
    ExpectSameSurface(*ring, s, [](double& u, double&) { u = u < 2.5 ? u + 4.0 : u; });
    ExpectNear(s.GetPatchAt(0, 0)->GetControlPoint(0, 0), ring->PointAt(2.5, 0.0), BEZ_SURF_EDIT_POINT_TOL);
    ASSERT_EQ(s.GetTrimLoopCount(), 1);
    EXPECT_EQ(s.GetTrimKind(), TRIM_RECTANGLE);
    const CBox2D box = CBox2D(s.m_pTrimLoops->GetBox());
    EXPECT_EQ(box.xmin, 2.5);
    EXPECT_EQ(box.xmax, 6.5);

    // A trimmed loop before the new seam follows it round.
    CBezSurf t(*ring);
    t.SetOuterTrimLoop(Loop({{0.5, 0.2}, {1.5, 0.2}, {1.5, 0.8}, {0.5, 0.8}}).get());
    t.InsertKnotU(2.5);
    ASSERT_EQ(t.GetTrimLoopCount(), 1);
    const CVertexArray& loop = *t.GetTrimLoop(0);
    // The expected loop is read back from a second surface given the same points rather than from
    // the literal corners, so anything SetOuterTrimLoop does to the points affects both sides
    // alike.
    CBezSurf reference(*ring);
    reference.SetOuterTrimLoop(Loop({{0.5, 0.2}, {1.5, 0.2}, {1.5, 0.8}, {0.5, 0.8}}).get());
    const CVertexArray& refLoop = *reference.GetTrimLoop(0);
    ASSERT_EQ(loop.GetSize(), refLoop.GetSize());
    for (INT_PTR i = 0; i < loop.GetSize(); ++i) {
        // The whole loop lies at u from 0.5 to 1.5, before the seam at 2.5, so each point moves by
        // the full period, to between 4.5 and 5.5, while v stays.
        EXPECT_DOUBLE_EQ(loop.GetAt(i).x, refLoop.GetAt(i).x + 4.0);
        EXPECT_DOUBLE_EQ(loop.GetAt(i).y, refLoop.GetAt(i).y);
        // The address of x is passed as a pair of parameters, which relies on y following x
        // directly in CVertex.
        ExpectNear(t.PointAtUV(&loop.GetAt(i).x), ring->PointAtUV(&refLoop.GetAt(i).x), BEZ_SURF_EDIT_POINT_TOL);
    }

    // Open surfaces, the ends and values outside the range stay.
    for (double u : {0.0, 4.0, -1.0, 5.0}) {
        SCOPED_TRACE(u);
        CBezSurf c(*ring);
        c.InsertKnotU(u);
        ExpectSameNets(*ring, c);
    }
    const auto open = Grid(4, 1, 4, 2);
    CBezSurf o(*open);
    o.InsertKnotU(2.5);
    ExpectSameNets(*open, o);
}

TEST(BezierSurfaceEdit, InsertKnotVMovesTheSeamInV)
{
    // The sampler swaps its arguments so that the ring turns with v and is straight in u. The seam
    // then moves in v just as in the test above, from 0 to 1.5 with a period of 4.
    auto rec = Record(1, 4, [](int, int) { return 2; }, [](int, int) { return 4; },
                      [](double x, double y) { return Ring(y, x); });
    const CBezSurf ring(*rec);
    ASSERT_TRUE(ring.IsClosedV());
    CBezSurf s(ring);
    s.InsertKnotV(1.5);
    EXPECT_EQ(s.m_nV, 5);
    EXPECT_EQ(Breakpoints(s.m_KnotsV), (std::vector<double>{1.5, 2, 3, 4, 5, 5.5}));
    ExpectSameSurface(ring, s, [](double&, double& v) { v = v < 1.5 ? v + 4.0 : v; });
}

// ------------------------------------------------------- control lines

TEST(BezierSurfaceEdit, SetControlColumnWritesTheSharedNeighbour)
{
    // Patch column 1 is linear in v in row 0, so the neighbour is raised.
    auto s = std::make_unique<CBezSurf>(*Record(
        2, 2, [](int, int) { return 4; }, [](int iu, int iv) { return iu == 1 && iv == 0 ? 2 : 4; }, Wavy));
    // Two patch rows of degree 3 share one point, so a full column takes 3 + 3 + 1 = 7 points.
    CVertexArray points;
    for (int k = 0; k < 7; ++k)
        points.Add(CVertex(10.0, k, 5.0));
    // The -1 picks the last control column of patch column 0, which is also the first one of patch
    // column 1. Both copies must be written or the surface would tear at the border. The answer 6
    // equals the index of the last point used.
    EXPECT_EQ(s->SetControlColumn(0, -1, points), 6);
    for (int iv = 0; iv < 2; ++iv) {
        SCOPED_TRACE(iv);
        const CPatch& left = *s->GetPatchAt(0, iv);
        const CPatch& right = *s->GetPatchAt(1, iv);
        // Patch (1, 0) started with two points in v and must now have four, since a linear edge
        // cannot hold the four points given. It is an ASSERT because the loop below reads up to
        // index 3.
        ASSERT_EQ(right.GetCountV(), 4);
        for (int r = 0; r < 4; ++r) {
            // Point 3 is read twice, as the end of row 0 (r = 3) and the start of row 1 (r = 0).
            EXPECT_EQ(left.GetControlPoint(3, r), points.GetAt(3 * iv + r));
            EXPECT_EQ(right.GetControlPoint(0, r), points.GetAt(3 * iv + r));
        }
    }
    // Too few points are the caller's error.
    CVertexArray few;
    few.Add(ORIGIN);
    EXPECT_THROW(s->SetControlColumn(1, 0, few), CInvalidArgException);
}

TEST(BezierSurfaceEdit, SetControlRowWritesAcrossColumnsAndAnswersTheRow)
{
    auto s = Grid(2, 2, 3, 4);
    CVertexArray points;
    for (int k = 0; k < 5; ++k)
        points.Add(CVertex(k, -1.0, 2.0));
    // Control row 0 of patch row 1 coincides with control row 3 of patch row 0, so both are
    // written. Two columns of degree 2 take 2 + 2 + 1 = 5 points, and index 2 is the corner shared
    // by both columns. Unlike the column call above, the answer here is the patch row.
    EXPECT_EQ(s->SetControlRow(1, 0, points), 1);
    for (int iu = 0; iu < 2; ++iu)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(s->GetPatchAt(iu, 1)->GetControlPoint(c, 0), points.GetAt(2 * iu + c));
            EXPECT_EQ(s->GetPatchAt(iu, 0)->GetControlPoint(c, 3), points.GetAt(2 * iu + c));
        }
}

// ------------------------------------------------------------- reversal

TEST(BezierSurfaceEdit, ReverseTwiceRestoresAndDropsTheCaches)
{
    auto original = Grid(3, 2, 4, 3);
    // Uneven spans make the mirroring visible: with start plus end = 3.5, the breakpoints 0, 0.5,
    // 2, 3.5 should turn into 0, 1.5, 3, 3.5. With equal spans a reversal that forgot the knots
    // would pass.
    original->SetKnotsU(std::vector<double>{0.0, 0.5, 2.0, 3.5}.data());
    original->SetOuterTrimLoop(Loop({{0.2, 0.1}, {3.0, 0.3}, {2.5, 1.8}, {0.4, 1.5}}).get());
    struct Case {
        const char* name;
        void (CBezSurf::*reverse)();
        bool inU;
    };
    const Case cases[] = {{"u", &CBezSurf::ReverseU, true}, {"v", &CBezSurf::ReverseV, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBezSurf s(*original);
        AddCaches(s);
        (s.*c.reverse)();
        ExpectNoCaches(s);
        // Reversal keeps the range and sends u to start + end - u, so the sum of the ends is all
        // the map needs. Here u = 0.5 maps to 3.
        const double mu = original->m_KnotsU.GetStartParam() + original->m_KnotsU.GetEndParam();
        const double mv = original->m_KnotsV.GetStartParam() + original->m_KnotsV.GetEndParam();
        ExpectSameSurface(*original, s, [&](double& u, double& v) {
            if (c.inU)
                u = mu - u;
            else
                v = mv - v;
        });
        // Loops mirrored and still counter-clockwise.
        EXPECT_GT(s.GetTrimLoop(0)->AreaXY(), 0.0);
        AddCaches(s);
        (s.*c.reverse)();
        ExpectNoCaches(s);
        ExpectSameNets(*original, s);
        EXPECT_EQ(Breakpoints(s.m_KnotsU), Breakpoints(original->m_KnotsU));
        EXPECT_EQ(Breakpoints(s.m_KnotsV), Breakpoints(original->m_KnotsV));
        ExpectSameLoops(*original, s);
    }
}

// The values show a signed volume between the surface and the plane z = 0, the integral of z over
// x and y. Reversing one direction turns the surface over and so changes the sign.
TEST(BezierSurfaceEdit, RevolvedVolumeOfTheUnitSquareAtHeightOne)
{
    auto square = Grid(1, 1, 2, 2, [](double x, double y) { return CVertex(x, y, 1.0); });
    EXPECT_NEAR(square->GetRevolvedVolume(), 1.0, 1e-12);
    CBezSurf u(*square);
    u.ReverseU();
    EXPECT_NEAR(u.GetRevolvedVolume(), -1.0, 1e-12);
    CBezSurf v(*square);
    v.ReverseV();
    EXPECT_NEAR(v.GetRevolvedVolume(), -1.0, 1e-12);
    // A curved roof over two patches: z = 1 + x y over [0, 2] x [0, 1]
    // holds 2 + 1 = 3 (sampled exactly by bicubic patches).
    auto roof = Grid(2, 1, 4, 4, [](double x, double y) { return CVertex(x, y, 1.0 + x * y); });
    EXPECT_NEAR(roof->GetRevolvedVolume(), 3.0, 1e-12);
}

// ----------------------------------------------------------- power basis

TEST(BezierPatchPowerBasis, RoundTripAndBilinearCorners)
{
    CPatch a(4, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            a.SetControlPoint(i, j, CVertex(i + 0.5 * j, std::sin(i + 3.0 * j), 0.25 * i * j - 1.0));
    CPatch b(a);
    // The points of a are taken as polynomial coefficients, turned into Bezier points and back
    // again, both in place. With lengths of 1 the parameters are not rescaled.
    b.FromPowerBasis(1.0, 1.0);
    b.ToPowerBasis();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            ExpectNear(b.GetControlPoint(i, j), a.GetControlPoint(i, j), 1e-12);

    // a00 + a10 s + a01 t + a11 s t.
    const CVertex a00(1, 2, 3), a10(0.5, -1, 2), a01(-2, 0.25, 1), a11(4, 1, -3);
    CPatch bilinear(2, 2);
    bilinear.SetControlPoint(0, 0, a00);
    bilinear.SetControlPoint(1, 0, a10);
    bilinear.SetControlPoint(0, 1, a01);
    bilinear.SetControlPoint(1, 1, a11);
    bilinear.FromPowerBasis(1.0, 1.0);
    // Exact comparison works because the inputs are multiples of 0.25, whose sums are exact in
    // binary. At the far corner x is 1 + 0.5 - 2 + 4 = 3.5.
    EXPECT_EQ(bilinear.GetControlPoint(0, 0), a00);
    EXPECT_EQ(bilinear.GetControlPoint(1, 0), a00 + CVektor(a10));
    EXPECT_EQ(bilinear.GetControlPoint(0, 1), a00 + CVektor(a01));
    EXPECT_EQ(bilinear.GetControlPoint(1, 1), a00 + CVektor(a10) + CVektor(a01) + CVektor(a11));

    // Over a box of 2 x 0.5 the polynomial is evaluated at (2 s, 0.5 t).
    CPatch scaled(a);
    scaled.FromPowerBasis(2.0, 0.5);
    for (double s : {0.0, 0.3, 1.0})
        for (double t : {0.0, 0.6, 1.0}) {
            CVektor sum;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 4; ++i)
                    sum += std::pow(2.0 * s, i) * std::pow(0.5 * t, j) * CVektor(a.GetControlPoint(i, j));
            ExpectNear(scaled.PointAt(s, t), CVertex(sum), 1e-12);
        }
}

TEST(BezierPatchPowerBasis, SurfaceCopyScaledToTheSpans)
{
    auto s = Grid(2, 2, 4, 3);
    s->SetKnotsU(std::vector<double>{0.0, 0.5, 2.0}.data());
    s->SetKnotsV(std::vector<double>{1.0, 1.25, 2.0}.data());
    const std::unique_ptr<CBezSurf> power(s->ToPowerBasis());
    EXPECT_EQ(power->m_Name, s->m_Name);
    CBezSurf scaled(*power);
    // Before this call the coefficients belong to local parameters from 0 to 1. Dividing
    // coefficient (i, j) by the span lengths to the powers i and j makes them fit plain offsets.
    // For u = 1.1 in the span [0.5, 2] the offset is 0.6 and the local parameter 0.4, so the u
    // squared coefficient is divided by 1.5 squared = 2.25.
    scaled.ScalePowerBasisToSpans();
    // The coefficients now refer to the offsets from the span starts.
    for (double u : {0.2, 1.1})
        for (double v : {1.1, 1.6}) {
            const int iu = s->m_KnotsU.FindSpan(u);
            const int iv = s->m_KnotsV.FindSpan(v);
            const CPatch& p = *scaled.GetPatchAt(iu, iv);
            const double du = u - s->m_KnotsU.GetBreakpoint(iu);
            const double dv = v - s->m_KnotsV.GetBreakpoint(iv);
            CVektor sum;
            for (int j = 0; j < p.GetCountV(); ++j)
                for (int i = 0; i < p.GetCountU(); ++i)
                    sum += std::pow(du, i) * std::pow(dv, j) * CVektor(p.GetControlPoint(i, j));
            ExpectNear(CVertex(sum), s->PointAt(u, v), 1e-12);
        }
    // And back.
    for (int iv = 0; iv < 2; ++iv)
        for (int iu = 0; iu < 2; ++iu)
            scaled.GetPatchAt(iu, iv)->ScalePowerCoefficients(s->m_KnotsU.GetSpanLength(iu),
                                                             s->m_KnotsV.GetSpanLength(iv));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 4; ++k)
                ExpectNear(scaled.GetPatch(i)->GetControlPoint(k, j), power->GetPatch(i)->GetControlPoint(k, j), 1e-12);
}

// ------------------------------------------------------- snap to a plane

TEST(BezierSurfaceEdit, SnapEdgeToPlane)
{
    const CPlane atX1(CVertex(1.0, 0.0, 0.0), CVektor(1.0, 0.0, 0.0));
    const CPlane atX4(CVertex(4.0, 0.0, 0.0), CVektor(1.0, 0.0, 0.0));
    const std::vector<CVertex> straight = {CVertex(0, 0, 0), CVertex(2, 1, 0)};
    const std::vector<CVertex> cubic = {CVertex(0, 0, 0), CVertex(1, 1, 0), CVertex(2, 1, 0), CVertex(3, 0, 0)};
    struct Case {
        const char* name;
        std::vector<CVertex> row;
        const CPlane* plane;
        int side;
        std::vector<CVertex> expected; // row 0 afterwards
    };
    // A plane that crosses the row cuts it by subdivision, and the side named is the one that ends
    // on the plane. A plane beyond the end moves only the end point, along the last leg of the
    // net: from (2, 1) through (3, 0) on to (4, -1).
    const Case cases[] = {
        {"straight end", straight, &atX1, SIDE_U_END, {CVertex(0, 0, 0), CVertex(1, 0.5, 0)}},
        {"straight start", straight, &atX1, SIDE_U_START, {CVertex(1, 0.5, 0), CVertex(2, 1, 0)}},
        // x(s) = 3 s crosses x = 1 at s = 1/3: the parts of a subdivision there.
        {"cubic end trimmed",
         cubic,
         &atX1,
         SIDE_U_END,
         {CVertex(0, 0, 0), CVertex(1.0 / 3, 1.0 / 3, 0), CVertex(2.0 / 3, 5.0 / 9, 0), CVertex(1, 2.0 / 3, 0)}},
        {"cubic start trimmed",
         cubic,
         &atX1,
         SIDE_U_START,
         {CVertex(1, 2.0 / 3, 0), CVertex(5.0 / 3, 8.0 / 9, 0), CVertex(7.0 / 3, 2.0 / 3, 0), CVertex(3, 0, 0)}},
        {"cubic end extended", cubic, &atX4, SIDE_U_END, {CVertex(0, 0, 0), CVertex(1, 1, 0), CVertex(2, 1, 0), CVertex(4, -1, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = RowSurface(c.row);
        s->SnapEdgeToPlane(c.plane, c.side);
        const CPatch& p = *s->GetPatch(0);
        ASSERT_EQ(p.GetCountU(), int(c.expected.size()));
        for (int i = 0; i < p.GetCountU(); ++i) {
            ExpectNear(p.GetControlPoint(i, 0), c.expected[size_t(i)], 1e-12, "point " + std::to_string(i));
            // The planes contain the z direction, so the second row must give the same result,
            // moved up by 1.
            ExpectNear(p.GetControlPoint(i, 1), c.expected[size_t(i)] + CVektor(0, 0, 1), 1e-12);
        }
    }
    // A row parallel to the plane keeps its points.
    auto parallel = RowSurface({CVertex(0, 0, 0), CVertex(0, 2, 0)});
    parallel->SnapEdgeToPlane(&atX1, SIDE_U_END);
    EXPECT_EQ(parallel->GetPatch(0)->GetControlPoint(1, 0), CVertex(0, 2, 0));
}

TEST(BezierSurfaceEdit, SnapEdgeToPlaneVisitsEveryPatchOfTheSide)
{
    // A flat 2 x 3 grid over [0, 2] x [0, 3]; its v end snapped onto y = 3.5
    // along its straight columns.
    auto s = Grid(2, 3, 3, 2, Plane);
    const CPlane plane(CVertex(0.0, 3.5, 0.0), CVektor(0.0, 1.0, 0.0));
    s->SnapEdgeToPlane(&plane, SIDE_V_END);
    for (int iu = 0; iu < 2; ++iu)
        for (int c = 0; c < 3; ++c) {
            // Only the end row of the last patch row moves, from y = 3 to 3.5. The row at y = 2 is
            // shared with the patches below and must stay to keep the surface joined.
            EXPECT_DOUBLE_EQ(s->GetPatchAt(iu, 2)->GetControlPoint(c, 1).y, 3.5);
            EXPECT_DOUBLE_EQ(s->GetPatchAt(iu, 2)->GetControlPoint(c, 0).y, 2.0);
        }
}

// ------------------------------------------- transform and closest point

TEST(BezierSurfaceEdit, TransformMovesPointsNotLoops)
{
    auto s = Grid(2, 1, 3, 2);
    const CBezSurf before(*s);
    AddCaches(*s);
    CTransMatrix m;
    m.SetTranslation(CVektor(1.0, -2.0, 0.5));
    s->Transform(m);
    ExpectNoCaches(*s);
    // Trim loops live in parameter space, so moving the surface in space must leave them alone.
    ExpectSameLoops(before, *s);
    for (int i = 0; i < s->m_PatchCount; ++i)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                ExpectNear(s->GetPatch(i)->GetControlPoint(c, r),
                           before.GetPatch(i)->GetControlPoint(c, r) + CVektor(1.0, -2.0, 0.5), 1e-12);
}

TEST(BezierSurfaceEdit, ClosestPointIsTheCentroidOfTheNearestPatch)
{
    auto s = Grid(3, 1, 2, 2, Plane);
    // The patch centroids lie at x = 0.5, 1.5 and 2.5, with distances 2.1, 1.1 and 0.1, so the
    // third wins. The answer is its centroid, not a point on the plane, even though the plane cuts
    // that patch.
    const CPlane right(CVertex(2.6, 0, 0), CVektor(-1, 0, 0)); // signed distance 2.6 - x
    EXPECT_EQ(s->GetClosestPointTo(right), CVertex(2.5, 0.5, 0.0));
    const CPlane left(CVertex(0, 0, 0), CVektor(1, 0, 0));
    EXPECT_EQ(s->GetClosestPointTo(left), CVertex(0.5, 0.5, 0.0));
    EXPECT_EQ(CBezSurf().GetClosestPointTo(left), ORIGIN);
}

// --------------------------------------------------------------- volumes

TEST(BezierSurfaceEdit, VolumeBetweenParameterPolylines)
{
    // z = 1 over [0, 3] x [0, 2] in span parameters: the band between
    // v = 0.5 and v = 1.5 holds 3.
    auto flat = Grid(3, 2, 2, 2, [](double x, double y) { return CVertex(x, y, 1.0); });
    const std::unique_ptr<CBezSurf> power(flat->ToPowerBasis());
    const CVertex lower[] = {CVertex(0, 0.5, 0), CVertex(1, 0.5, 0), CVertex(2, 0.5, 0), CVertex(3, 0.5, 0)};
    const CVertex upper[] = {CVertex(0, 1.5, 0), CVertex(1, 1.5, 0), CVertex(2, 1.5, 0), CVertex(3, 1.5, 0)};
    // Each polyline is a count and points with u in x and v in y. The result is the volume under
    // the surface between the lower and the upper line, here 3 wide, 1 high in v and z = 1.
    EXPECT_NEAR(power->GetVolumeBetween(4, lower, 4, upper), 3.0, 1e-12);
    // A segment on the last u breakpoint belongs to the last column.
    const CVertex closing[] = {CVertex(0, 0.5, 0), CVertex(3, 0.5, 0), CVertex(3, 0.7, 0)};
    EXPECT_NEAR(power->GetVolumeBetween(3, closing, 4, upper), 3.0, 1e-12);
    EXPECT_EQ(power->GetVolumeBetween(0, nullptr, 0, nullptr), 0.0);
}

TEST(BezierPatchVolume, IntegralOverTrapezoidsAndDegenerateSpans)
{
    // x = s, y = t, z = 1: the integral is the area of the region.
    CPatch p(2, 2);
    p.SetControlPoint(0, 0, CVertex(0, 0, 1));
    p.SetControlPoint(1, 0, CVertex(1, 0, 0));
    p.SetControlPoint(0, 1, CVertex(0, 1, 0));
    p.SetControlPoint(1, 1, CVertex(0, 0, 0)); // power basis: x = s, y = t, z = 1
    struct Case {
        // At s0 the region runs from t0 to t1 and at s1 from t2 to t3, with straight lines
        // between. In the second case the heights are 1 and 0.5, so the area is their mean, 0.75.
        double s0, t0, t1, s1, t2, t3, area;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 0, 1, 1.0},
        {0, 0, 1, 1, 0.5, 1, 0.75},   // lower line rises to 0.5
        {0.2, 0, 0.5, 0.8, 0, 0.5, 0.3},
        {0, 0, 1, 1, 0.0005, 1, 1.0}, // slopes below 0.001: the rectangle
        {0.5, 0, 1, 0.5 + 5e-11, 0, 1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        // The tolerance separates the special cases from plain integration: the nearly flat line
        // would otherwise give 0.99975 instead of 1, and the narrow strip 5e-11 instead of 0.
        EXPECT_NEAR(p.VolumeIntegral(c.s0, c.t0, c.t1, c.s1, c.t2, c.t3), c.area, 1e-12);
    }
}

TEST(BezierPatchCurvature, MeanCurvatureOfAParaboloid)
{
    // z = (s^2 + t^2) / 2 has mean curvature 1 at its apex.
    CPatch p(3, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            p.SetControlPoint(i, j, CVertex(0, 0, 0));
    p.SetControlPoint(1, 0, CVertex(1, 0, 0));
    p.SetControlPoint(0, 1, CVertex(0, 1, 0));
    p.SetControlPoint(2, 0, CVertex(0, 0, 0.5));
    p.SetControlPoint(0, 2, CVertex(0, 0, 0.5));
    // The coefficients set above give x = s, y = t and z = (s^2 + t^2) / 2. They must become
    // Bezier points before the curvature is evaluated. At the apex both second derivatives of z
    // are 1, and their mean is 1.
    p.FromPowerBasis(1.0, 1.0);
    EXPECT_NEAR(p.MeanCurvature(0.0, 0.0), 1.0, 1e-9);
    // A plane has none.
    EXPECT_NEAR(Grid(1, 1, 3, 3, Plane)->GetPatch(0)->MeanCurvature(0.3, 0.6), 0.0, 1e-12);
}

// ------------------------------------------------------ cut at a plane

TEST(BezierSurfaceEdit, CutAtPlaneVStartsOnThePlane)
{
    auto s = Grid(2, 2, 4, 2, Plane);
    AddCaches(*s);
    const CPlane plane(CVertex(0.0, 0.5, 0.0), CVektor(0.0, 1.0, 0.0));
    // The plane crosses the first patch row, which is shortened to start at y = 0.5. Patch counts
    // and breakpoints stay as they were, so v = 0 now gives y = 0.5 where it gave 0 before, and
    // the far end stays at y = 2.
    s->CutAtPlaneV(plane, CVertex(0.0, 0.5, 0.0));
    ExpectNoCaches(*s);
    EXPECT_EQ(s->m_nU, 2);
    EXPECT_EQ(s->m_nV, 2);
    EXPECT_EQ(s->m_PatchCount, 4);
    EXPECT_EQ(Breakpoints(s->m_KnotsV), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(s->GetTrimKind(), TRIM_RECTANGLE);
    for (int iu = 0; iu < 2; ++iu)
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(s->GetPatchAt(iu, 0)->GetControlPoint(c, 0).y, 0.5, 1e-9);
            EXPECT_NEAR(s->GetPatchAt(iu, 1)->GetControlPoint(c, 1).y, 2.0, 1e-12);
        }
    // The rest of the surface stays in its plane z = 0 and keeps x.
    ExpectNear(s->PointAt(1.5, 0.0), CVertex(1.5, 0.5, 0.0), 1e-9);
}
