/*
 * Feeds small hand-made point lists, 2D profiles, polygons and matrices to the polyline routines
 * and compares the results with values worked out by hand. Several routines change the list in
 * place and return its new size, so those tests check the returned count as well as the points
 * left. Expected points are compared exactly where the input gives exact arithmetic and within a
 * tolerance where roots, angles or fits are involved. The tests share no state, and apart from the
 * tolerance helper for vectors each one builds its own data.
 */
#include "geometry/algorithms/PolylineAlgorithms.h"

#include "geometry/core/CDoubleArray.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/LinearAlgebra.h"
#include "platform/CObArray.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include "VertexListSupport.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Compares component by component with an absolute tolerance, so sign and length count, not just
// direction. A tolerance of 0.0 demands equal values but still accepts -0.0 for 0.0, because their
// difference is zero.
void ExpectVec(const CVektor& v, const CVektor& e, double tol = 1e-12)
{
    EXPECT_NEAR(v.x, e.x, tol);
    EXPECT_NEAR(v.y, e.y, tol);
    EXPECT_NEAR(v.z, e.z, tol);
}

} // namespace

// The first and last points survive even when they lie within the tolerance of a neighbour. In the
// first case 0.05 goes because it is near 0, but at the other end 1 gives way to 1.05, since the
// end point must stay. For the same reason two points 0.01 apart are both kept.
TEST(PolylineAlgorithmsTest, RemoveDuplicates)
{
    const struct {
        std::vector<CVertex> in, out;
    } cases[] = {
        {{{0, 0, 0}, {0.05, 0, 0}, {1, 0, 0}, {1.05, 0, 0}}, {{0, 0, 0}, {1.05, 0, 0}}},
        {{{0, 0, 0}, {0.01, 0, 0}}, {{0, 0, 0}, {0.01, 0, 0}}},
        {{{0, 0, 0}, {0.02, 0, 0}, {0.04, 0, 0}}, {{0, 0, 0}, {0.04, 0, 0}}},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
    };
    for (const auto& c : cases) {
        // The list is rebuilt per case because the call edits it; the return value must equal the
        // size left behind.
        CVertexArray a = Points(c.in);
        EXPECT_EQ(a.RemoveDuplicates(0.1), int(c.out.size()));
        EXPECT_EQ(ToVector(a), c.out);
    }
}

TEST(PolylineAlgorithmsTest, Thin)
{
    CVertexArray line;
    for (int i = 0; i < 100; ++i)
        line.Add(CVertex(i, 0.5 * i, 0));
    // All 100 points lie on y = x / 2, so just the two ends remain and index 1 is now the former
    // last point.
    EXPECT_EQ(line.Thin(1e-6), 2);
    EXPECT_EQ(line[1], CVertex(99, 49.5, 0));

    // Within tol of the chord but beyond its end, and a turn back: both kept.
    CVertexArray beyond = Points({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(beyond.Thin(0.1), 3);
    CVertexArray bend = Points({{0, 0, 0}, {1, 0.05, 0}, {2, 0, 0}, {2, 1, 0}});
    // (1, 0.05, 0) is 0.05 from the chord between its neighbours, below the tolerance of 0.1, and
    // goes. The corner (2, 0, 0) is about 0.89 from the chord (0, 0, 0) to (2, 1, 0) and must
    // stay.
    EXPECT_EQ(bend.Thin(0.1), 3);
    EXPECT_EQ(bend[1], CVertex(2, 0, 0));
}

// Points on a line do not define a plane, so the result there is a fixed choice: Y for the x axis,
// X for the y and z axes, and Z for a line through the origin in the xy plane. Points that all
// coincide within about 1e-10 give the zero vector instead of a direction made of rounding noise.
TEST(PolylineAlgorithmsTest, NormalOfPointSets)
{
    const struct {
        const char* what;
        std::vector<CVertex> pts;
        CVektor normal;
    } cases[] = {
        {"x axis", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, VEC_Y},
        {"y axis", {{0, 1, 0}, {0, 4, 0}}, VEC_X},
        {"z axis", {{0, 0, 1}, {0, 0, 2}, {0, 0, 5}}, VEC_X},
        {"line through the origin in xy", {{1, 1, 0}, {2, 2, 0}}, VEC_Z},
        {"all within 1e-10", {{1, 1, 1}, {1 + 5e-11, 1, 1}}, VEC_ZERO},
        {"single point", {{1, 2, 3}}, VEC_ZERO},
        {"counter-clockwise triangle", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, VEC_Z},
        {"tilted plane", {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 1}}, CVektor(1 / std::sqrt(2.0), 0, -1 / std::sqrt(2.0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The signed comparison also fixes the orientation: a triangle running counter-clockwise
        // seen from +Z must give +Z, not -Z.
        ExpectVec(Points(c.pts).GetNormal(), c.normal);
    }
    // Collinear points off the origin: the normal of the plane through the
    // origin and the line.
    EXPECT_NEAR(std::fabs(Points({{0, 1, 0}, {1, 1, 0}}).GetNormal().z), 1.0, 1e-12);
}

TEST(PolylineAlgorithmsTest, BestFitPlane)
{
    // Points near the plane z = 0.5 x + 2 with small alternating offsets.
    CVertexArray pts;
    // The offsets of 0.01 alternate like a chessboard, ten up and ten down over the 20 points.
    // They cancel in the mean, which is why the plane's point can be checked to 1e-12: (2, 1.5,
    // 0.5 * 2 + 2) = (2, 1.5, 3). They still tilt the fit a little in y, so the normal gets the
    // looser 1e-6.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            pts.Add(CVertex(i, j, 0.5 * i + 2 + ((i + j) % 2 ? 0.01 : -0.01)));
    const CPlane plane = pts.FitPlane();
    const CVektor expected = Normalize(CVektor(-0.5, 0, 1));
    // A fitted plane has no preferred side, so the absolute value accepts the normal pointing
    // either way.
    EXPECT_NEAR(std::fabs(DotProduct(plane.m_Normal, expected)), 1.0, 1e-6);
    ExpectVec(CVektor(plane.m_Point), CVektor(2, 1.5, 3), 1e-12);

    // A flat square: the normal is +-Z.
    const CPlane flat = Points({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}}).FitPlane();
    EXPECT_NEAR(std::fabs(flat.m_Normal.z), 1.0, 1e-12);
}

// Fixes the memory layout and the failure results that callers of the wrapper depend on:
// eigenvalues in ascending order with eigenvectors in the columns, and row-major matrices for the
// least squares solver.
TEST(PolylineAlgorithmsTest, MatrixLibraryWrapper)
{
    const double a[3][3] = {{2, 0.5, 0}, {0.5, 1, 0}, {0, 0, 3}};
    double values[3];
    double vectors[3][3];
    ASSERT_TRUE(LinearAlgebra::SymmetricEigen3(a, values, vectors));
    // The upper 2 x 2 block has the eigenvalues 1.5 -+ sqrt(0.5), about 0.79 and 2.21, so the
    // separate 3 on the diagonal must come last.
    EXPECT_LT(values[0], values[1]);
    EXPECT_LT(values[1], values[2]);
    EXPECT_NEAR(values[2], 3.0, 1e-12);
    for (int j = 0; j < 3; ++j) // A v = lambda v
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(a[r][0] * vectors[0][j] + a[r][1] * vectors[1][j] + a[r][2] * vectors[2][j],
                        values[j] * vectors[r][j], 1e-12);

    // y = 2 x + 1 through four exact points, two right-hand sides.
    const double m[4 * 2] = {0, 1, 1, 1, 2, 1, 3, 1};
    // The right-hand sides are interleaved, one column each: 1, 3, 5, 7 and 0, 1, 2, 3. The
    // solution has the same layout, so x[0] and x[2] are slope and intercept of the first line (2
    // and 1), x[1] and x[3] those of the second (1 and 0).
    const double b[4 * 2] = {1, 0, 3, 1, 5, 2, 7, 3};
    double x[2 * 2];
    ASSERT_TRUE(LinearAlgebra::SolveLeastSquaresQR(m, 4, 2, b, 2, x));
    EXPECT_NEAR(x[0], 2.0, 1e-12);
    EXPECT_NEAR(x[2], 1.0, 1e-12);
    EXPECT_NEAR(x[1], 1.0, 1e-12);
    EXPECT_NEAR(x[3], 0.0, 1e-12);

    const double singular[3 * 2] = {1, 2, 2, 4, 3, 6};
    const double rhs[3] = {1, 2, 3};
    // The second column is twice the first, so the rank is 1 and no unique solution exists,
    // although this right-hand side could be met exactly. The next call fails for another reason:
    // one row cannot determine two unknowns.
    EXPECT_FALSE(LinearAlgebra::SolveLeastSquaresQR(singular, 3, 2, rhs, 1, x));
    EXPECT_FALSE(LinearAlgebra::SolveLeastSquaresQR(m, 1, 2, b, 1, x));
}

TEST(PolylineAlgorithmsTest, AreasAndTurning)
{
    const CVertexArray square = Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    EXPECT_DOUBLE_EQ(square.AreaXY(), 1.0);
    // The three inner corners add up to 3 * PI / 2; the full turn is reached because the corner at
    // the closing point is counted too.
    EXPECT_NEAR(square.GetTotalTurning(), 2 * PI, 1e-12);
    CVertexArray cw = square;
    cw.Reverse();
    // Both measures carry the sense of rotation, so reversing the points changes the sign and
    // nothing else.
    EXPECT_DOUBLE_EQ(cw.AreaXY(), -1.0);
    EXPECT_NEAR(cw.GetTotalTurning(), -2 * PI, 1e-12);
    // A repeated point does not count as a segment.
    EXPECT_NEAR(Points({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}}).GetTotalTurning(), PI / 2, 1e-12);
    EXPECT_NEAR(Points({{0, 0, 0}, {1, 0, 0}, {1, -1, 0}}).GetTotalTurning(), -PI / 2, 1e-12);

    CPoint2DArray profile;
    profile.Add(CPoint2D(0, 0));
    profile.Add(CPoint2D(2, 2));
    profile.Add(CPoint2D(4, 2));
    // Trapezoids: 2 * (0 + 2) / 2 = 2 over [0, 2] and 2 * 2 = 4 over [2, 4]. Between 1 and 3 the
    // heights at the limits are interpolated, giving (1 + 2) / 2 = 1.5 up to x = 2 and 2 after it.
    EXPECT_DOUBLE_EQ(profile.AreaUnder(), 6.0);
    EXPECT_DOUBLE_EQ(profile.AreaBetween(1, 3), 1.5 + 2.0);
    EXPECT_EQ(profile.AreaBetween(1, 1), 0.0);
}

TEST(PolylineAlgorithmsTest, CloseWithCorner)
{
    // End edges meet near the ends: both ends become the corner.
    CVertexArray l = Points({{0.2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0.3, 0}});
    l.CloseWithCorner();
    // The first edge lies on y = 0 and the last on x = 0, so the lines meet at the origin. The end
    // points are moved there instead of a new point being added, hence still five points.
    EXPECT_EQ(l.GetSize(), 5);
    ExpectVec(CVektor(l[0]), CVektor(0, 0, 0));
    ExpectVec(CVektor(l[4]), CVektor(0, 0, 0));
    // Nearly parallel end edges: closed with a straight segment.
    CVertexArray u = Points({{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1.001, 0}});
    // The last edge drops by 0.001 over a length of 4, so the end lines would meet near x = 4004.
    // Using that corner would throw a huge spike, so the start point is appended and the count
    // grows from 4 to 5.
    u.CloseWithCorner();
    ASSERT_EQ(u.GetSize(), 5);
    EXPECT_EQ(u[4], CVertex(0, 0, 0));
    CVertexArray one = Points({{0, 0, 0}});
    EXPECT_THROW(one.CloseWithCorner(), CInvalidArgException);
}

// At a right angle a fillet of radius r uses up a length r of both adjoining segments. The two
// corners share the middle segment of length 10, so wishes of 100 are cut to 5 each.
TEST(PolylineAlgorithmsTest, FilletRadiiShareSegments)
{
    const CVertexArray open = Points({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    CDoubleArray wanted;
    for (int i = 0; i < 4; ++i)
        wanted.Add(100.0);
    std::unique_ptr<CDoubleArray> r(open.FitFilletRadii(wanted));
    ASSERT_EQ(r->GetSize(), 4);
    // The ends have no corner, yet they are treated differently: the first entry comes back as 0
    // while the last keeps the wanted 100. Neither is a usable radius.
    EXPECT_EQ((*r)[0], 0.0);
    EXPECT_NEAR((*r)[1], 5.0, 1e-9);
    EXPECT_NEAR((*r)[2], 5.0, 1e-9);
    EXPECT_EQ((*r)[3], 100.0);

    CDoubleArray small;
    for (int i = 0; i < 4; ++i)
        small.Add(1.0);
    r.reset(open.FitFilletRadii(small));
    // Both fillets together need 2 of the 10 units, so the wishes pass through unreduced.
    EXPECT_NEAR((*r)[1], 1.0, 1e-12);
    EXPECT_NEAR((*r)[2], 1.0, 1e-12);
}

TEST(PolylineAlgorithmsTest, ProfilesAndExtraction)
{
    CPoint2DArray p;
    p.Add(CPoint2D(0, 0));
    p.Add(CPoint2D(2, 4));
    p.Add(CPoint2D(4, 0));
    // An x that is already present, or that lies outside the profile, must not add a point: there
    // is no duplicate and no extrapolation.
    for (double x : {0.0, 2.0, 4.0, -1.0, 9.0}) {
        p.InsertInterpolated(x);
        EXPECT_EQ(p.GetSize(), 3) << x;
    }
    p.InsertInterpolated(3.0);
    ASSERT_EQ(p.GetSize(), 4);
    // Halfway between (2, 4) and (4, 0) the height is 2, and the new point goes in at its sorted
    // place.
    EXPECT_EQ(p[2], CPoint2D(3, 2));

    const CVertexArray pts = Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // A start index above the end index runs over the end of the list and on from its beginning:
    // 2, 3, 0. Equal indices give a null pointer, not a list of one point.
    std::unique_ptr<CVertexArray> wrap(pts.ExtractRange(2, 0));
    EXPECT_EQ(ToVector(*wrap), (std::vector<CVertex>{{2, 0, 0}, {3, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(pts.ExtractRange(1, 1), nullptr);

    const CVertexArray open = Points({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(open.NextDistinctIndex(0), 1);
    // The search runs forward without wrapping: points 0 and 1 differ from point 2, but they come
    // before it, so the answer is -1.
    EXPECT_EQ(open.NextDistinctIndex(2), -1);
    EXPECT_TRUE(pts.IsCollinear());
    EXPECT_FALSE(Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}).IsCollinear());

    const CPlane plane(CVertex(1.5, 0, 0), VEC_X);
    ExpectVec(CVektor(pts.IntersectPlane(plane)), CVektor(1.5, 0, 0));
    // A plane that misses the polyline is reported as ORIGIN, so callers must know that value as
    // the result for no hit.
    EXPECT_EQ(pts.IntersectPlane(CPlane(CVertex(9, 0, 0), VEC_X)), ORIGIN);
}

TEST(PolylineAlgorithmsTest, RadiusProfile)
{
    // Areas of circles of radius 2, 2.01, 2, 3.5, 4: the nearly flat
    // segments take the larger radius, then the point in the middle of the
    // flat run goes; the result is given back as areas.
    const double radii[] = {2, 2.01, 2, 3.5, 4};
    CPoint2DArray p;
    // The profile stores areas, so the radii are squared and multiplied by PI on the way in. After
    // the call the first value is PI * 2.01 * 2.01, about 12.69, instead of PI * 4.
    for (int i = 0; i < 5; ++i)
        p.Add(CPoint2D(i, PI * radii[i] * radii[i]));
    p.MakeRadiusProfile();
    const CPoint2D expected[] = {{0, 2.01}, {2, 2.01}, {3, 3.5}, {4, 4}};
    ASSERT_EQ(p.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].x, expected[i].x) << i;
        EXPECT_NEAR(p[i].y, PI * expected[i].y * expected[i].y, 1e-9) << i;
    }
    // Fewer than three points: unchanged, not even converted.
    CPoint2DArray two;
    two.Add(CPoint2D(0, 5));
    two.Add(CPoint2D(1, 5));
    two.MakeRadiusProfile();
    EXPECT_EQ(two[0].y, 5.0);
}

// The cases bracket the flatness limit between 0.0005 and 0.002. Corners that span no plane, or no
// corners at all, count as planar, so degenerate polygons are not rejected here.
TEST(PolylineAlgorithmsTest, PolygonPlanarity)
{
    const struct {
        const char* what;
        std::vector<CVertex> corners;
        bool planar;
    } cases[] = {
        {"flat square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true},
        {"corner 0.0005 off", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.0005}, {0, 1, 0}}, true},
        {"corner 0.002 off", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.002}, {0, 1, 0}}, false},
        {"corners at one point: no normal", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, true},
        {"no corners", {}, true},
    };
    for (const auto& c : cases) {
        const CPolygon polygon(VEC_Z, new CVertexArray(Points(c.corners)));
        EXPECT_EQ(polygon.IsPlanar(), c.planar) << c.what;
    }
    CPolygon polygon(VEC_Z, new CVertexArray(Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})));
    // Normal and corner order are reversed together, which keeps the corners running the same way
    // round when seen along the normal.
    polygon.Reverse();
    ExpectVec(polygon.m_Normal, CVektor(0, 0, -1), 0.0);
    EXPECT_EQ(ToVector(*polygon.m_pPoints), (std::vector<CVertex>{{1, 1, 0}, {1, 0, 0}, {0, 0, 0}}));
}

// Which part is cut depends on the sizes: a small loop between long tails is removed, while a
// large loop is kept and its tails dropped. The four-point case does cross itself at (1, 0) but
// comes back unchanged, so very short lists are left alone.
TEST(PolylineAlgorithmsTest, RemoveLoops)
{
    const struct {
        const char* what;
        std::vector<CVertex> in, out;
    } cases[] = {
        // The small loop at (8, 0) is cut off; one copy of the crossing stays.
        {"open, small loop",
         {{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {8, 2, 0}, {8, -2, 0}, {12, -2, 0}, {14, -2, 0}, {16, -2, 0}, {18, -2, 0}},
         {{0, 0, 0}, {8, 0, 0}, {8, -2, 0}, {12, -2, 0}, {14, -2, 0}, {16, -2, 0}, {18, -2, 0}}},
        // The loop is larger than the tails: the tails go and the loop closes.
        {"open, large loop",
         {{1, -1, 0}, {1, 5, 0}, {5, 5, 0}, {5, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-2, 1, 0}},
         {{1, 1, 0}, {1, 5, 0}, {5, 5, 0}, {5, 1, 0}, {1, 1, 0}}},
        // Closed, the crossing found across the closing point: the
        // swallowtail at the corner (10, 0) goes.
        {"closed, crossing across the start",
         {{12, 0, 0}, {12, -2, 0}, {10, -2, 0}, {10, 10, 0}, {5, 10, 0}, {0, 10, 0}, {0, 0, 0}, {12, 0, 0}},
         {{10, 0, 0}, {10, 10, 0}, {5, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}}},
        {"simple polygon",
         {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 5, 0}, {0, 4, 0}, {0, 0, 0}},
         {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 5, 0}, {0, 4, 0}, {0, 0, 0}}},
        {"four points", {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -1, 0}}, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -1, 0}}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CVertexArray a = Points(c.in);
        EXPECT_EQ(a.RemoveLoops(), int(c.out.size()));
        // Exact comparison works because the crossings of these axis-parallel segments fall on
        // whole coordinates.
        EXPECT_EQ(ToVector(a), c.out);
    }
}

// The counts are segments, not points. From index 0 the column has three segments of constant x,
// with 1e-7 still taken as equal; the step to 0.5 ends the run.
TEST(PolylineAlgorithmsTest, RunsAndGridLines)
{
    const CVertexArray column = Points({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1e-7, 3, 0}, {0.5, 4, 0}});
    EXPECT_EQ(column.CountMonotoneX(0), 3);
    EXPECT_EQ(column.CountMonotoneY(0), 0);
    EXPECT_EQ(column.CountMonotoneX(2), 1);
    EXPECT_EQ(column.CountMonotoneX(4), 0); // the last index
    // Turning back ends the run.
    EXPECT_EQ(Points({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 1.5, 0}}).CountMonotoneX(0), 2);
    EXPECT_EQ(Points({{0, 5, 0}, {1, 5, 0}, {2, 5 + 5e-7, 0}, {3, 5, 0}, {4, 6, 0}}).CountMonotoneY(0), 3);

    // Grid lines are the whole values of x or y. The other coordinate is free, so a segment from
    // 0.2 to 1.7 on x = -3 counts. A shift of 1e-7 is tolerated, 2e-6 is not, and a diagonal
    // between two grid points lies on no grid line.
    const struct {
        CVertex a, b;
        bool onLine;
    } segments[] = {
        {{2, 0.3, 0}, {2 + 1e-7, 5, 0}, true},
        {{0.3, 3, 0}, {4, 3, 0}, true},
        {{-3, 0.2, 0}, {-3, 1.7, 0}, true},
        {{2 + 2e-6, 0.3, 0}, {2, 5, 0}, false},
        {{1.5, 0.5, 0}, {1.5, 2, 0}, false},
        {{2, 0, 0}, {3, 1, 0}, false},
    };
    for (const auto& s : segments)
        EXPECT_EQ(Points({s.a, s.b}).IsSegmentOnGridLine(0), s.onLine) << s.a.x << "," << s.a.y;
}

TEST(PolylineAlgorithmsTest, TwoDimensionalProfiles)
{
    auto profile = [](const std::vector<CPoint2D>& pts) {
        CPoint2DArray a;
        for (const CPoint2D& p : pts)
            a.Add(p);
        return a;
    };
    // Progress is measured along the chord from first to last point, here the x direction. Swings
    // across it do not matter, but going from 2 back to 1, or starting with -1, does.
    EXPECT_TRUE(profile({{0, 0}, {1, 1}, {2, -1}, {3, 0}}).IsMonotoneAlongChord());
    EXPECT_FALSE(profile({{0, 0}, {2, 1}, {1, 1}, {3, 0}}).IsMonotoneAlongChord());
    EXPECT_FALSE(profile({{0, 0}, {-1, 1}, {3, 0}}).IsMonotoneAlongChord());
    EXPECT_TRUE(profile({{4, 4}}).IsMonotoneAlongChord());

    const CPoint2DArray steps = profile({{0, 0}, {1, 0}, {2, 2}, {3, 2}});
    const CVertex hit = steps.IntersectLine(CLine(CVertex(1.5, -5, 0), VEC_Y));
    // The line x = 1.5 meets the segment from (1, 0) to (2, 2) halfway, at y = 1; the result is a
    // 3D point with z = 0.
    ExpectVec(CVektor(hit), CVektor(1.5, 1, 0));
    EXPECT_EQ(steps.IntersectLine(CLine(CVertex(10, 0, 0), VEC_Y)), ORIGIN);
}

// The kinks are 90 degrees between the first two edges and 45 between the last two; the larger one
// is returned. Fewer than two curves have no joint and give 0. The edges live on the stack, so the
// array must not delete them.
TEST(PolylineAlgorithmsTest, KinkAngleBetweenCurves)
{
    CEdge a(CVertex(0, 0, 0), CVertex(1, 0, 0));
    CEdge b(CVertex(1, 0, 0), CVertex(1, 1, 0));
    CEdge c(CVertex(1, 1, 0), CVertex(2, 2, 0));
    CObArray curves;
    EXPECT_EQ(MaxKinkAngle(curves), 0.0);
    curves.Add(&a);
    EXPECT_EQ(MaxKinkAngle(curves), 0.0);
    curves.Add(&b);
    curves.Add(&c);
    EXPECT_NEAR(MaxKinkAngle(curves), PI / 2, 1e-12);
}

// The kind is the number of coordinates printed per point, and 0 prints nothing. The text goes to
// stderr, so the capture starts before each call and ends when the text is fetched.
TEST(PolylineAlgorithmsTest, DumpPointsFormats)
{
    const CVertexArray pts = Points({{1, 2, 3}, {4.5, -1, 0}});
    const struct {
        int kind;
        const char* text;
    } cases[] = {
        {1, "0:  1.000000\n1:  4.500000\n"},
        {2, "0:  1.000000; 2.000000\n1:  4.500000; -1.000000\n"},
        {3, "0:  1.000000; 2.000000; 3.000000\n1:  4.500000; -1.000000; 0.000000\n"},
        {0, ""},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        pts.DumpPoints(c.kind);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.text) << c.kind;
    }
}

TEST(PolylineAlgorithmsTest, MatrixTransposeAndPoints)
{
    CVertexMatrix m;
    m.Add(new CVertexArray(Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})));
    m.Add(new CVertexArray(Points({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}})));
    EXPECT_EQ(m.GetPoint(1, 3), CVertex(3, 1, 0));
    // The first row sets the number of columns, so the fourth point of the longer second row is
    // dropped: 7 points before, 6 after, in three rows of two.
    m.Transpose();
    ASSERT_EQ(m.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ToVector(*m.GetAt(i)), (std::vector<CVertex>{{double(i), 0, 0}, {double(i), 1, 0}})) << i;
    EXPECT_EQ(m.GetPointCount(), 6);

    // A row shorter than the first raises the error and changes nothing.
    CVertexMatrix ragged;
    ragged.Add(new CVertexArray(Points({{0, 0, 0}, {1, 0, 0}})));
    ragged.Add(new CVertexArray(Points({{5, 5, 5}})));
    // The row lengths must be checked before anything is moved; otherwise the old rows would be
    // partly rearranged when the exception leaves the call.
    EXPECT_THROW(ragged.Transpose(), CInvalidArgException);
    ASSERT_EQ(ragged.GetSize(), 2);
    EXPECT_EQ(ragged.GetAt(1)->GetSize(), 1);
    EXPECT_THROW(ragged.GetPoint(1, 1), CInvalidArgException);

    EXPECT_EQ(GetCountChecked(m.GetAt(0)), 2);
    const CVertexArray* none = nullptr;
    // A null list raises the error instead of counting as empty.
    EXPECT_THROW(GetCountChecked(none), CInvalidArgException);
}
