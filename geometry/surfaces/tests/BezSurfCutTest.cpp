// The plane section cut of Bezier surfaces: the stored (u, v) points lie on
// the plane and on the expected section curve, closed sections come back as
// one closed line (also when the trim region cuts a piece out of them),
// planes outside the surface leave no series, control points on the plane
// do not break the cut, a section entering from a skipped patch is picked up
// on the inner edge, a refinement that does not converge is reported once
// per cut, and a NURBS surface keeps the series of its Bezier copy.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "CBezSurf.h"
#include "CNurbsSurf.h"
#include "CSurface1.h"
#include "geometry/algorithms/CCutSeries.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "platform/MessageBox.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double ON_CURVE_TOL = 1e-6;

// The exact Bezier controls of f(x) = x^2 on a grid of spans of width w
// from -1: at a grid coordinate X of net points a whole number of spans
// from the start the value x^2, halfway through a span a b (the middle
// control of x^2 on [a, b]).
double SquareControl(double X, double w)
{
    const double span = std::floor(X);
    if (X == span)
        return (-1.0 + w * X) * (-1.0 + w * X);
    return (-1.0 + w * span) * (-1.0 + w * (span + 1.0));
}

// nu x nv biquadratic patches over [-1, 1]^2 of the surface
// (sx x, y, ax x^2 + ay y^2), held exactly.
std::unique_ptr<CBezSurf> QuadraticGrid(int nu, int nv, double ax, double ay, double sx = 1.0)
{
    const double wu = 2.0 / nu;
    const double wv = 2.0 / nv;
    return bezier_test::Grid(nu, nv, 3, 3, [=](double X, double Y) {
        return CVertex(sx * (-1.0 + wu * X), -1.0 + wv * Y, ax * SquareControl(X, wu) + ay * SquareControl(Y, wv));
    });
}

CVertexArray PlanePoints(const std::vector<CVertex>& points)
{
    CVertexArray a;
    for (const CVertex& p : points)
        a.Add(p);
    return a;
}

CVertexArray Heights(const std::vector<double>& z)
{
    CVertexArray a;
    for (double h : z)
        a.Add(CVertex(0.0, 0.0, h));
    return a;
}

// The records of line l of plane i as (u, v) and their surface points.
std::vector<CVertex> LinePoints(const CBezSurf& s, int plane, int line)
{
    std::vector<CVertex> out;
    const CCutLine& cut = *s.m_pCutSeries->GetAt(plane)->GetAt(line);
    for (INT_PTR k = 0; k < cut.GetSize(); ++k)
        out.push_back(s.PointAt(cut[k].point.x, cut[k].point.y));
    return out;
}

std::vector<CVertex> LineParams(const CBezSurf& s, int plane, int line)
{
    std::vector<CVertex> out;
    const CCutLine& cut = *s.m_pCutSeries->GetAt(plane)->GetAt(line);
    for (INT_PTR k = 0; k < cut.GetSize(); ++k)
        out.push_back(cut[k].point);
    return out;
}

} // namespace

TEST(BezSurfCutTest, SectionPointsLieOnThePlaneAndTheCurve)
{
    // Each surface and plane with the number of lines, the curve that every
    // section point must satisfy (0 on the curve) and the curve's length,
    // which the polylines must cover.
    using Curve = std::function<double(const CVertex&)>;
    const CVektor tilted = Normalize(CVektor(1.0, 0.0, 2.0));
    const Curve circle = [](const CVertex& p) { return p.x * p.x + p.y * p.y - 0.5; };
    constexpr double CIRCLE_LENGTH = 4.442882938; // 2 pi sqrt(0.5)
    const struct {
        const char* what;
        std::function<std::unique_ptr<CBezSurf>()> surface;
        CVertex point;
        CVektor normal;
        int lines;
        Curve curve;
        double length;
    } cases[] = {
        {"a parabolic cylinder cut along its rulings", [] { return QuadraticGrid(1, 1, 0.0, 1.0, 2.0); },
         CVertex(0, 0, 0.25), VEC_Z, 2, [](const CVertex& p) { return std::fabs(p.y) - 0.5; }, 8.0},
        // x + 2 z = 0.5 on z = y^2, over |y| <= sqrt(0.75) where x >= -1.
        {"a parabolic cylinder of 3 x 2 patches, tilted plane", [] { return QuadraticGrid(3, 2, 0.0, 1.0); },
         CVertex(0, 0, 0.25), tilted, 1, [](const CVertex& p) { return p.x + 2.0 * p.y * p.y - 0.5; },
         3.925500170},
        {"a paraboloid patch", [] { return QuadraticGrid(1, 1, 1.0, 1.0); }, CVertex(0, 0, 0.5), VEC_Z, 1, circle,
         CIRCLE_LENGTH},
        {"a paraboloid of 2 x 2 patches", [] { return QuadraticGrid(2, 2, 1.0, 1.0); }, CVertex(0, 0, 0.5),
         VEC_Z, 1, circle, CIRCLE_LENGTH},
        {"a paraboloid of 2 x 2 patches on uneven knots",
         [] {
             auto s = QuadraticGrid(2, 2, 1.0, 1.0);
             const double u[] = {0.0, 1.0, 3.0};
             const double v[] = {10.0, 12.0, 13.0};
             s->SetKnotsU(u);
             s->SetKnotsV(v);
             s->ResetTrimLoops();
             return s;
         },
         CVertex(0, 0, 0.5), VEC_Z, 1, circle, CIRCLE_LENGTH},
        {"a paraboloid patch without trim loops",
         [] {
             auto s = QuadraticGrid(1, 1, 1.0, 1.0);
             s->ClearTrimLoops();
             return s;
         },
         CVertex(0, 0, 0.5), VEC_Z, 1, circle, CIRCLE_LENGTH},
        // x^2 - y^2 = 0.25: two branches, each over |y| <= sqrt(0.75).
        {"a saddle of 2 x 2 patches", [] { return QuadraticGrid(2, 2, 1.0, -1.0); }, CVertex(0, 0, 0.25), VEC_Z, 2,
         [](const CVertex& p) { return p.x * p.x - p.y * p.y - 0.25; }, 2.0 * 2.037622360},
        {"a saddle of 1 x 1 patch, below the saddle point", [] { return QuadraticGrid(1, 1, 1.0, -1.0); },
         CVertex(0, 0, -0.25), VEC_Z, 2, [](const CVertex& p) { return p.x * p.x - p.y * p.y + 0.25; },
         2.0 * 2.037622360},
        // x + 2 z = 0.5 on z = x^2 + y^2: the circle (x + 0.25)^2 + y^2 =
        // 0.3125 in the tilted plane.
        {"a paraboloid of 3 x 4 patches, tilted plane", [] { return QuadraticGrid(3, 4, 1.0, 1.0); },
         CVertex(0, 0, 0.25), tilted, 1,
         [](const CVertex& p) { return (p.x + 0.25) * (p.x + 0.25) + p.y * p.y - 0.3125; }, 3.722587645},
    };
    // The refinement accepts chords that stay a few hundredths of a unit
    // from the curve: on these curves of radius about 0.7 that is an
    // octagon at worst.
    constexpr double LENGTH_SHORTFALL = 0.03;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = c.surface();
        s->CutByPlanes(PlanePoints({c.point}), c.normal);
        ASSERT_NE(s->m_pCutSeries, nullptr);
        ASSERT_EQ(s->m_pCutSeries->GetSize(), 1);
        ASSERT_NE(s->m_pCutSeries->GetAt(0), nullptr);
        ASSERT_EQ(s->m_pCutSeries->GetAt(0)->GetSize(), c.lines);
        const CVektor n = Normalize(c.normal);
        double length = 0.0;
        for (int l = 0; l < c.lines; ++l) {
            const std::vector<CVertex> points = LinePoints(*s, 0, l);
            ASSERT_GE(points.size(), 2u);
            for (size_t k = 0; k < points.size(); ++k) {
                EXPECT_NEAR(DotProduct(points[k] - c.point, n), 0.0, ON_CURVE_TOL);
                EXPECT_NEAR(c.curve(points[k]), 0.0, ON_CURVE_TOL);
                if (k > 0)
                    length += PointDistance(points[k - 1], points[k]);
            }
        }
        EXPECT_LE(length, c.length + ON_CURVE_TOL);
        EXPECT_GT(length, c.length * (1.0 - LENGTH_SHORTFALL));
    }
}

TEST(BezSurfCutTest, ClosedSectionGivesOneClosedLine)
{
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n) + " patches");
        auto s = QuadraticGrid(n, n, 1.0, 1.0);
        s->CutByPlanes(Heights({0.5}), VEC_Z);
        ASSERT_NE(s->m_pCutSeries, nullptr);
        ASSERT_EQ(s->m_pCutSeries->GetAt(0)->GetSize(), 1);
        const std::vector<CVertex> uv = LineParams(*s, 0, 0);
        ASSERT_GE(uv.size(), 8u);
        EXPECT_LT(DistanceXY(uv.front(), uv.back()), CUT_JOIN_TOL);
        // The points go round the circle once: their angles about the
        // centre add up to one full turn.
        const std::vector<CVertex> points = LinePoints(*s, 0, 0);
        double turn = 0.0;
        for (size_t k = 1; k < points.size(); ++k)
            turn += std::remainder(std::atan2(points[k].y, points[k].x) - std::atan2(points[k - 1].y, points[k - 1].x),
                                   2.0 * PI);
        EXPECT_NEAR(std::fabs(turn), 2.0 * PI, 1e-9);
    }
}

TEST(BezSurfCutTest, SectionClippedByTheTrimRegionIsOneLine)
{
    // The circle of the paraboloid at z = 0.5 (u in [0.146, 0.854] on one
    // patch, in [0.44, 2.56] on three columns); the loop keeps u on one side
    // of the edge, where the line must begin and end.
    const struct {
        const char* what;
        int columns;
        CBox2D loop;
        double edge;
        double side; // +1: the region lies above the edge in u, -1 below
    } cases[] = {
        // The chain starts inside, leaves the region once and comes back:
        // its two parts are joined.
        {"leaving the region once", 1, CBox2D(0.0, 0.8, 0.0, 1.0), 0.8, -1.0},
        // The region begins on an inner breakpoint.
        {"leaving the region on a patch edge", 3, CBox2D(1.0, 3.0, 0.0, 1.0), 1.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = QuadraticGrid(c.columns, 1, 1.0, 1.0);
        CVertexArray loop(c.loop);
        s->SetOuterTrimLoop(&loop);
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        s->CutByPlanes(Heights({0.5}), VEC_Z);
        EXPECT_TRUE(boxes.GetCalls().empty());
        ASSERT_NE(s->m_pCutSeries, nullptr);
        ASSERT_EQ(s->m_pCutSeries->GetAt(0)->GetSize(), 1);
        const std::vector<CVertex> uv = LineParams(*s, 0, 0);
        ASSERT_GE(uv.size(), 3u);
        EXPECT_NEAR(uv.front().x, c.edge, ON_CURVE_TOL);
        EXPECT_NEAR(uv.back().x, c.edge, ON_CURVE_TOL);
        EXPECT_GT(std::fabs(uv.front().y - uv.back().y), 0.1);
        for (const CVertex& p : uv)
            EXPECT_GE(c.side * (p.x - c.edge), -ON_CURVE_TOL);
        for (const CVertex& p : LinePoints(*s, 0, 0))
            EXPECT_NEAR(p.x * p.x + p.y * p.y, 0.5, ON_CURVE_TOL);
    }
}

TEST(BezSurfCutTest, PlanesOutsideTheSurfaceLeaveNoSeries)
{
    // The paraboloid spans z in [0, 2]: its control net too.
    // A normal of zero length names no planes.
    const struct {
        const char* what;
        std::vector<double> heights;
        CVektor normal;
    } cases[] = {
        {"above", {2.5, 3.0}, VEC_Z},
        {"below", {-1.0, -0.5}, VEC_Z},
        {"above, tilted", {2.5}, CVektor(0.0, 1e-3, 1.0)},
        {"no planes", {}, VEC_Z},
        {"a zero normal", {0.5}, VEC_ZERO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = QuadraticGrid(2, 2, 1.0, 1.0);
        s->CutByPlanes(Heights({0.5}), VEC_Z);
        ASSERT_NE(s->m_pCutSeries, nullptr);
        s->CutByPlanes(Heights(c.heights), c.normal);
        EXPECT_EQ(s->m_pCutSeries, nullptr);
    }
}

TEST(BezSurfCutTest, SeriesSlotsFollowThePlanes)
{
    // Planes 0 and 2 cut, plane 1 misses: slot 1 stays null. An invisible
    // surface keeps its series.
    auto s = QuadraticGrid(2, 2, 1.0, 1.0);
    s->CutByPlanes(Heights({0.5, 7.0, 0.25, 9.0}), VEC_Z);
    ASSERT_NE(s->m_pCutSeries, nullptr);
    ASSERT_EQ(s->m_pCutSeries->GetSize(), 3);
    EXPECT_NE(s->m_pCutSeries->GetAt(0), nullptr);
    EXPECT_EQ(s->m_pCutSeries->GetAt(1), nullptr);
    EXPECT_NE(s->m_pCutSeries->GetAt(2), nullptr);
    std::unique_ptr<CVertexMatrix> rows(s->GetCutPolylines(2));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetSize(), 1);
    for (INT_PTR k = 0; k < rows->GetAt(0)->GetSize(); ++k)
        EXPECT_NEAR(rows->GetAt(0)->GetAt(k).z, 0.25, ON_CURVE_TOL);

    const CCutSeries* kept = s->m_pCutSeries.get();
    s->m_Visible = 0;
    s->CutByPlanes(Heights({9.0}), VEC_Z);
    EXPECT_EQ(s->m_pCutSeries.get(), kept);
}

TEST(BezSurfCutTest, PlaneThroughControlPoints)
{
    // A ramp z = (u + ... ) of degree 3 in u: its control columns lie at
    // z = 0, 1/3, 2/3, 1, so these planes pass exactly through a column of
    // control points (the first one on the net's lowest corner row).
    const std::unique_ptr<CSurface1> record =
        bezier_test::Record(1, 1, [](int, int) { return 4; }, [](int, int) { return 3; },
                            [](double x, double y) { return CVertex(x, y, x); });
    for (double h : {0.0, 1.0 / 3.0, 2.0 / 3.0}) {
        SCOPED_TRACE(h);
        CBezSurf s(*record);
        s.CutByPlanes(Heights({h}), VEC_Z);
        ASSERT_NE(s.m_pCutSeries, nullptr);
        ASSERT_EQ(s.m_pCutSeries->GetAt(0)->GetSize(), 1);
        const std::vector<CVertex> uv = LineParams(s, 0, 0);
        ASSERT_GE(uv.size(), 2u);
        for (const CVertex& q : uv)
            EXPECT_NEAR(q.x, h, ON_CURVE_TOL);
        // The line runs across the whole patch in v.
        EXPECT_NEAR(std::fabs(uv.back().y - uv.front().y), 1.0, ON_CURVE_TOL);
    }
}

TEST(BezSurfCutTest, NonConvergenceIsReportedOncePerCut)
{
    // A bicubic net whose section has a sharp turn that the predictor
    // misses; beside it its mirror image, so that the refinement fails in
    // both patches. Each cut shows the message once and still stores the
    // section.
    const double z[4][4] = {{1.25, 1.5, -0.75, -0.75},
                            {-1.5, -0.75, 0.5, 1.25},
                            {0.5, -0.25, 1.5, 0.0},
                            {1.75, -1.5, 1.5, 0.25}};
    const std::unique_ptr<CSurface1> record =
        bezier_test::Record(2, 1, [](int, int) { return 4; }, [](int, int) { return 4; }, [&](double x, double y) {
            const int column = int(std::lround(3.0 * x));
            const int row = int(std::lround(3.0 * y));
            return CVertex(column, row, z[row][column <= 3 ? column : 6 - column]);
        });
    CBezSurf s(*record);
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    for (int cut = 1; cut <= 2; ++cut) {
        SCOPED_TRACE(cut);
        s.CutByPlanes(Heights({0.0}), VEC_Z);
        ASSERT_EQ(boxes.GetCalls().size(), size_t(cut));
        EXPECT_STREQ(boxes.GetCalls().back().text.GetString(), "Plcut2: Keine Konvergenz.");
        EXPECT_EQ(boxes.GetCalls().back().type, MB_OK);
        EXPECT_NE(s.m_pCutSeries, nullptr);
    }
}

TEST(BezSurfCutTest, SectionEntersFromASkippedPatch)
{
    // A flat bilinear patch at z = 1 beside a biquadratic one whose middle
    // row dips to z = -1: the patches share only the corners of their
    // border. At z = 0.5 the flat patch is skipped, so both branches of the
    // section, (1 - 2 t)^2 = 0.5 in v, enter the second patch across an
    // inner edge on which no chain ends; each runs straight across it.
    const std::unique_ptr<CSurface1> record = bezier_test::Record(
        2, 1, [](int iu, int) { return iu == 0 ? 2 : 3; }, [](int iu, int) { return iu == 0 ? 2 : 3; },
        [](double x, double y) { return CVertex(x, y, y == 0.5 ? -1.0 : 1.0); });
    CBezSurf s(*record);
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    s.CutByPlanes(Heights({0.5}), VEC_Z);
    EXPECT_TRUE(boxes.GetCalls().empty());
    ASSERT_NE(s.m_pCutSeries, nullptr);
    ASSERT_EQ(s.m_pCutSeries->GetAt(0)->GetSize(), 2);
    const double branch = (1.0 - std::sqrt(0.5)) / 2.0;
    for (int l = 0; l < 2; ++l) {
        SCOPED_TRACE(l);
        const std::vector<CVertex> uv = LineParams(s, 0, l);
        ASSERT_GE(uv.size(), 2u);
        EXPECT_NEAR(std::fabs(uv.back().x - uv.front().x), 1.0, ON_CURVE_TOL);
        for (const CVertex& p : uv) {
            EXPECT_GE(p.x, 1.0 - ON_CURVE_TOL);
            EXPECT_NEAR(std::min(p.y, 1.0 - p.y), branch, ON_CURVE_TOL);
        }
        for (const CVertex& p : LinePoints(s, 0, l))
            EXPECT_NEAR(p.z, 0.5, ON_CURVE_TOL);
    }
}

TEST(BezSurfCutTest, DegenerateSections)
{
    // A plane touching the paraboloid at its lowest point and one through
    // the saddle point: the halving stops, and whatever is stored lies on
    // the plane.
    const struct {
        const char* what;
        double ax;
        double ay;
    } cases[] = {
        {"touching the paraboloid", 1.0, 1.0},
        {"through the saddle point", 1.0, -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = QuadraticGrid(1, 1, c.ax, c.ay);
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        s->CutByPlanes(Heights({0.0}), VEC_Z);
        EXPECT_TRUE(boxes.GetCalls().empty());
        ASSERT_NE(s->m_pCutSeries, nullptr);
        for (INT_PTR l = 0; l < s->m_pCutSeries->GetAt(0)->GetSize(); ++l)
            for (const CVertex& p : LinePoints(*s, 0, int(l)))
                EXPECT_NEAR(p.z, 0.0, ON_CURVE_TOL);
    }
}

TEST(BezSurfCutTest, NurbsSurfaceKeepsTheSeriesOfItsBezierCopy)
{
    // The paraboloid of 2 x 2 patches in NURBS form, its knots spread over
    // [0, 6] x [0, 4]: its series is that of its Bezier copy, point for
    // point, and the copy evaluates the points onto the circle.
    const std::unique_ptr<CBezSurf> paraboloid = QuadraticGrid(2, 2, 1.0, 1.0);
    CNurbsSurf nurbs(*paraboloid);
    std::vector<double> u(size_t(nurbs.GetKnotCountU()));
    std::vector<double> v(size_t(nurbs.GetKnotCountV()));
    for (size_t i = 0; i < u.size(); ++i)
        u[i] = 3.0 * nurbs.m_KnotsU.GetKnot(int(i));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 2.0 * nurbs.m_KnotsV.GetKnot(int(i));
    nurbs.SetKnotsU(u.data());
    nurbs.SetKnotsV(v.data());
    nurbs.ResetTrimLoops();
    nurbs.CutByPlanes(Heights({0.5}), VEC_Z);

    const std::unique_ptr<CGeo> copy(nurbs.ToBezier(CNurbsSurf::CUT_BEZIER_TOL));
    auto* bezier = dynamic_cast<CBezSurf*>(copy.get());
    ASSERT_NE(bezier, nullptr);
    bezier->CutByPlanes(Heights({0.5}), VEC_Z);
    ASSERT_NE(nurbs.m_pCutSeries, nullptr);
    ASSERT_NE(bezier->m_pCutSeries, nullptr);
    ASSERT_EQ(nurbs.m_pCutSeries->GetSize(), 1);
    ASSERT_EQ(bezier->m_pCutSeries->GetSize(), 1);
    const CCutPlane& own = *nurbs.m_pCutSeries->GetAt(0);
    const CCutPlane& copied = *bezier->m_pCutSeries->GetAt(0);
    ASSERT_EQ(own.GetSize(), 1);
    ASSERT_EQ(copied.GetSize(), 1);
    ASSERT_EQ(own.GetAt(0)->GetSize(), copied.GetAt(0)->GetSize());
    for (INT_PTR k = 0; k < own.GetAt(0)->GetSize(); ++k) {
        const CVertex& p = own.GetAt(0)->GetAt(k).point;
        EXPECT_EQ(p, copied.GetAt(0)->GetAt(k).point);
        const CVertex q = bezier->PointAt(p.x, p.y);
        EXPECT_NEAR(q.x * q.x + q.y * q.y, 0.5, ON_CURVE_TOL);
        EXPECT_NEAR(q.z, 0.5, ON_CURVE_TOL);
    }
}
