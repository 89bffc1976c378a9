// Parameter space of surfaces: knot-line crossings and span parameters,
// sampling and step counts, curvature radii, the surface check and the
// projection of points, on the analytic test surfaces.
#include <gtest/gtest.h>

#include "AnalyticSurfaces.h"
#include "CSurface.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"

#include <cmath>
#include <memory>

using namespace surface_test;

namespace {

// A plane folded along u = 2: z = 0.5 |u - 2| over [0, 4] x [0, 1]. The
// normal of a span is that of its own side, also on the fold.
class FoldedPlane : public AnalyticSurface {
public:
    FoldedPlane() : AnalyticSurface(Evenly(4, 4), Evenly(1, 1)) {}

    void Eval(double u, double v, CVertex& p, CVektor d[5]) const override
    {
        p = CVertex(u, v, 0.5 * std::fabs(u - 2.0));
        d[0] = CVektor(1.0, 0.0, u < 2.0 ? -0.5 : 0.5);
        d[1] = CVektor(0.0, 1.0, 0.0);
        d[2] = d[3] = d[4] = CVektor(0.0, 0.0, 0.0);
    }
    CVektor NormalInSpan(double, double, int iu, int) const override
    {
        return ::Normalize(CVektor(iu < 2 ? 0.5 : -0.5, 0.0, 1.0));
    }
};

} // namespace

TEST(ParamSpaceTest, KnotLineCrossings)
{
    // u breakpoints 0, 2, 6; v breakpoints 0, 1, 4.
    Paraboloid s(std::vector<double>{0, 2, 6}, std::vector<double>{0, 1, 4});
    const struct {
        const char* what;
        std::vector<CVertex> input;
        int flag;
        std::vector<CVertex> expected;
    } cases[] = {
        {"a diagonal crossing one line in each direction",
         {{0, 0, 0}, {6, 4, 0}},
         0,
         {{0, 0, 0}, {1.5, 1, 0}, {2, 4.0 / 3.0, 0}, {6, 4, 0}}},
        {"falling through a grid corner: one point",
         {{4, 2, 0}, {0, 0, 0}},
         0,
         {{4, 2, 0}, {2, 1, 0}, {0, 0, 0}}},
        {"along a knot line, flag 0: unchanged", {{0, 1, 0}, {6, 1, 0}}, 0, {{0, 1, 0}, {6, 1, 0}}},
        {"along a knot line, flag 1: crossings", {{0, 1, 0}, {6, 1, 0}}, 1, {{0, 1, 0}, {2, 1, 0}, {6, 1, 0}}},
        {"ending on a knot line", {{0, 0.5, 0}, {2, 0.5, 0}}, 0, {{0, 0.5, 0}, {2, 0.5, 0}}},
        {"a crossing within 1e-6 replaces the point before",
         {{1.9999995, 0.5, 0}, {3, 0.5, 0}},
         0,
         {{2, 0.5, 0}, {3, 0.5, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CVertexArray input;
        for (const CVertex& p : c.input)
            input.Add(p);
        std::unique_ptr<CVertexArray> out(s.InsertKnotLineCrossings(input, c.flag));
        ExpectPoints(*out, c.expected);
    }
    EXPECT_THROW(s.InsertKnotLineCrossings(CVertexArray(), 0), CInvalidArgException);
}

TEST(ParamSpaceTest, SegmentsOnKnotLines)
{
    // u breakpoints 0, 2, 6; v breakpoints 0, 1, 4.
    const Paraboloid s(std::vector<double>{0, 2, 6}, std::vector<double>{0, 1, 4});
    const struct {
        const char* what;
        CVertex a;
        CVertex b;
        int on;
    } cases[] = {
        {"along v = 1", {0.5, 1, 0}, {5, 1, 0}, 1},
        {"along u = 2", {2, 3.5, 0}, {2, 0.2, 0}, 1},
        {"along the border u = 6", {6, 0, 0}, {6, 4, 0}, 1},
        {"just below v = 1, within 1e-6", {0.5, 1 - 5e-7, 0}, {5, 1 - 5e-7, 0}, 1},
        {"just above u = 2, within 1e-6", {2 + 5e-7, 0, 0}, {2 + 5e-7, 3, 0}, 1},
        {"2e-6 off v = 1", {0.5, 1 + 2e-6, 0}, {5, 1 + 2e-6, 0}, 0},
        {"along a line between breakpoints", {0.5, 2.5, 0}, {5, 2.5, 0}, 0},
        {"slanted by 2e-6 from v = 1", {0.5, 1, 0}, {5, 1 + 2e-6, 0}, 0},
        {"diagonal", {0, 0, 0}, {2, 1, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.IsSegmentOnKnotLine(c.a, c.b), c.on);
        EXPECT_EQ(s.IsSegmentOnKnotLine(c.b, c.a), c.on);
    }
}

TEST(ParamSpaceTest, TrimLoopsToSpanParams)
{
    // 2 x 2 patches: the diagonal gains its crossings, then every point is
    // rewritten as span index plus local parameter.
    Paraboloid grid(std::vector<double>{0, 2, 6}, std::vector<double>{0, 1, 4});
    grid.m_pTrimLoops = std::make_unique<CVertexMatrix>();
    grid.m_pTrimLoops->Add(Polyline({{0, 0, 0}, {6, 4, 0}, {0, 4, 0}, {0, 0, 0}}));
    grid.TrimLoopsToSpanParams();
    ExpectPoints(*grid.GetTrimLoop(0),
                 {{0, 0, 0}, {0.75, 1, 0}, {1, 1 + 1.0 / 9.0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    EXPECT_TRUE(grid.m_KnotsU.IsUniform());
    EXPECT_EQ(grid.GetKnotBounds(), CBox2D(0, 2, 0, 2));

    // One patch: nothing is inserted.
    Paraboloid single(std::vector<double>{0, 6}, std::vector<double>{0, 4});
    ASSERT_EQ(single.m_PatchCount, 1);
    single.m_pTrimLoops = std::make_unique<CVertexMatrix>();
    single.m_pTrimLoops->Add(Polyline({{0, 0, 0}, {6, 4, 0}, {0, 4, 0}, {0, 0, 0}}));
    single.TrimLoopsToSpanParams();
    ExpectPoints(*single.GetTrimLoop(0), {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
}

TEST(ParamSpaceTest, IsoParamLinesAndGrid)
{
    Paraboloid s(std::vector<double>{0, 1, 3, 4}, std::vector<double>{0, 2});
    std::unique_ptr<CVertexArray> line(s.IsoParamLineU(0.5, 5));
    ASSERT_EQ(line->GetSize(), 16);
    EXPECT_EQ(line->GetAt(0), CVertex(0, 0.5, 0));
    EXPECT_EQ(line->GetAt(5), CVertex(1, 0.5, 0));
    EXPECT_NEAR(line->GetAt(6).x, 1.4, 1e-15);
    EXPECT_EQ(line->GetAt(15), CVertex(4, 0.5, 0));

    std::unique_ptr<CVertexArray> along(s.IsoParamLineV(3, 4));
    ExpectPoints(*along, {{3, 0, 0}, {3, 0.5, 0}, {3, 1, 0}, {3, 1.5, 0}, {3, 2, 0}});

    std::unique_ptr<CVertexMatrix> grid(s.ParamGrid(1, 2));
    ASSERT_EQ(grid->GetSize(), 4);
    ExpectPoints(*grid->GetAt(2), {{3, 0, 0}, {3, 1, 0}, {3, 2, 0}});
}

TEST(ParamSpaceTest, LengthsAndStepCounts)
{
    const Cylinder c;
    const CVertex p(0.3, 1.2, 0);
    EXPECT_EQ(c.ParamLengthOf(p, p), 0.0);
    EXPECT_EQ(c.CountSteps(p, p, 0.1), 1);
    // A quarter turn: ten chords of a twentieth turn each.
    EXPECT_NEAR(c.ParamLengthOf(CVertex(0, 1, 0), CVertex(PI / 2, 1, 0)), 10 * 2 * 10 * std::sin(PI / 40), 1e-12);
    EXPECT_EQ(c.PolylineLength(&p, 1), 0.0);
    // The chord of a quarter turn is 10 sqrt 2 = 14.14.
    EXPECT_EQ(c.CountStepsU(0, PI / 2, 1, 1.0), 15);
    EXPECT_EQ(c.CountStepsV(0, 3, 0.7, 0.5), 6);
    EXPECT_EQ(c.CountStepsV(0, 3, 0.7, 3.0), 1);
    EXPECT_EQ(c.CountStepsV(0, 3, 0.7, 2.999), 2);

    // Curvature: ceil(pi/2 sqrt(10 / 0.08)) = 18 along u, on both the
    // iso-line form and the general form.
    EXPECT_EQ(c.CountCurvatureStepsU(0, PI / 2, 1, 0.01), 18);
    EXPECT_EQ(c.CountCurvatureSteps(CVertex(0, 0.5, 0), CVertex(PI / 2, 0.5, 0), 0.01), 18);
    EXPECT_EQ(c.CountCurvatureStepsU(1, 1 + 1e-6, 1, 0.01), 1);
    EXPECT_EQ(c.CountCurvatureStepsV(0, 3, 1, 0.01), 1); // straight
    EXPECT_EQ(c.CountCurvatureSteps(p, CVertex(0.3, 1.2 + 1e-4, 0), 0.01), 1);
    // A vanishing tolerance gives a bounded count, not an overflow.
    const int many = c.CountCurvatureStepsU(0, PI / 2, 1, 0.0);
    EXPECT_GT(many, 1000);
    EXPECT_LE(many, 100000);
}

TEST(ParamSpaceTest, DensifyParamPolyline)
{
    // A quarter turn at v = 0.5: curvature count 18 at tolerance 0.01,
    // chord count ceil(14.14 / |step|).
    const Cylinder c;
    const CVertex a(0, 0.5, 0);
    const CVertex b(PI / 2, 0.5, 0);
    const Cylinder wide(1000.0); // chord 1414.2
    const struct {
        const char* what;
        const Cylinder& surface;
        double tolerance;
        double step;
        int parts;
    } cases[] = {
        {"curvature when the tolerance is below |step|", c, 0.01, -999.0, 18},
        {"no curvature when the tolerance equals |step|", c, 999.0, -999.0, 1},
        {"chords when at least the curvature count", c, 0.01, 0.5, 29},
        {"curvature when the chords are fewer", c, 0.01, 1.0, 18},
        {"at most 30 parts for a positive step", c, 0.01, 0.25, 30},
        {"no cap for a negative step", c, 0.01, -0.25, 57},
        {"chords for |step| just below 999.9", wide, 1e9, 999.8, 2},
        {"no chords for |step| of 999.9", wide, 1e9, -999.9, 1},
    };
    CVertexArray segment;
    segment.Add(a);
    segment.Add(b);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::unique_ptr<CVertexArray> out(k.surface.DensifyParamPolyline(segment, k.tolerance, k.step, 0));
        ASSERT_EQ(out->GetSize(), k.parts + 1);
        EXPECT_EQ(out->GetAt(0), a);
        EXPECT_EQ(out->GetAt(k.parts), b);
        EXPECT_NEAR(out->GetAt(1).x, PI / 2 / k.parts, 1e-15);
    }

    // Along a knot line (v = 1) one part unless the flag asks for more.
    CVertexArray onLine;
    onLine.Add(CVertex(0, 1, 0));
    onLine.Add(CVertex(PI / 2, 1, 0));
    EXPECT_EQ(std::unique_ptr<CVertexArray>(c.DensifyParamPolyline(onLine, 0.01, 1.0, 0))->GetSize(), 2);
    EXPECT_EQ(std::unique_ptr<CVertexArray>(c.DensifyParamPolyline(onLine, 0.01, 1.0, 1))->GetSize(), 19);
    EXPECT_THROW(c.DensifyParamPolyline(CVertexArray(), 0.01, 1.0, 0), CInvalidArgException);
}

TEST(ParamSpaceTest, LoopPolylinesAndSurfacePoints)
{
    Paraboloid s(2, 2);
    EXPECT_EQ(s.GetTrimLoopPolylines(0.01, 1000, 0), nullptr);
    s.SetOuterTrimLoop(Polyline({{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}, {0.5, 1.5, 0}, {0.5, 0.5, 0}}).get());
    std::unique_ptr<CVertexMatrix> rows(s.GetTrimLoopPolylines(10.0, 1000, 0));
    ASSERT_EQ(rows->GetSize(), 1);
    // Each side crosses the knot line at 1 once.
    ExpectPoints(*rows->GetAt(0), {{0.5, 0.5, 0},
                                   {1, 0.5, 0},
                                   {1.5, 0.5, 0},
                                   {1.5, 1, 0},
                                   {1.5, 1.5, 0},
                                   {1, 1.5, 0},
                                   {0.5, 1.5, 0},
                                   {0.5, 1, 0},
                                   {0.5, 0.5, 0}});
    std::unique_ptr<CVertexMatrix> points(s.TrimLoopsToMatrix(*rows));
    EXPECT_NEAR(points->GetAt(0)->GetAt(2).z, 0.1 * (1.5 * 1.5 + 0.25), 1e-15);
    std::unique_ptr<CVertexMatrix> offset(s.OffsetPolylines(*rows, 2.0));
    EXPECT_NEAR(offset->GetAt(0)->GetAt(0).z, 0.05 + 2.0 / std::sqrt(1.0 + 0.02), 1e-12);

    const Cylinder c;
    const CVertex out = c.OffsetPoint(CVertex(PI / 2, 1, 0), 5.0);
    EXPECT_NEAR(out.x, 0.0, 1e-12);
    EXPECT_NEAR(out.y, 15.0, 1e-12);
    EXPECT_NEAR(out.z, 1.0, 1e-12);
    const CPlane plane = c.PlaneThroughParams(CVertex(0, 0, 0), CVertex(0, 2, 0));
    // Through (10, 0, 0) and (10, 0, 2) along the normals' sum (1, 0, 0): y = 0.
    EXPECT_NEAR(plane.SignedDistance(CVertex(3, 0, 7)), 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(plane.SignedDistance(CVertex(3, 5, 7))), 5.0, 1e-12);

    // Without loops the last loop's start is the rectangle's corner.
    const Paraboloid bare(2, 2);
    EXPECT_EQ(bare.GetLastLoopStartPoint(), CVertex(0, 0, 0));
    const CVektor n = bare.GetLastLoopStartNormal(); // at (0, 2)
    EXPECT_NEAR(n.y, -0.4 / std::sqrt(1.16), 1e-12);
    EXPECT_EQ(s.GetLastLoopStartPoint(), s.PointAt(0.5, 0.5));
}

TEST(ParamSpaceTest, CurvatureRadii)
{
    const Cylinder c;
    EXPECT_NEAR(c.CurvatureRadiusU(CVertex(0.7, 1, 0)), -10.0, 1e-12);
    EXPECT_NEAR(c.CurvatureRadiusV(CVertex(0.7, 1, 0)), 1e5, 1e-6); // straight: regularised
    const Paraboloid p(2, 2);
    // 1 / (2a), less the regularisation of 1e-10.
    EXPECT_NEAR(p.CurvatureRadiusU(CVertex(0, 0, 0)), 5.0, 1e-8);
    EXPECT_NEAR(p.CurvatureRadiusV(CVertex(0, 0, 0)), 5.0, 1e-8);
    EXPECT_NEAR(p.CurvatureRadiusU(CVertex(2, 1, 0)), std::pow(1.0 + 0.16, 1.5) / 0.2, 1e-8);
}

TEST(ParamSpaceTest, SurfaceCheck)
{
    // The fold at u = 2 shows on every line v = l / 8; no kinks across v.
    const FoldedPlane f;
    std::unique_ptr<CVertexArray> kinks(f.IsoCurve(ISO_KINK_U, 0.1, 1.0));
    ASSERT_EQ(kinks->GetSize(), 9);
    EXPECT_EQ(kinks->GetAt(0), CVertex(2, 0, 0));
    EXPECT_EQ(kinks->GetAt(8), CVertex(2, 1, 0));
    EXPECT_EQ(std::unique_ptr<CVertexArray>(f.IsoCurve(ISO_KINK_V, 0.1, 1.0))->GetSize(), 0);
    EXPECT_EQ(std::unique_ptr<CVertexArray>(f.IsoCurve(ISO_KINK_UV, 0.1, 1.0))->GetSize(), 9);
    // The angle is 2 atan 0.5 = 0.927: outside [0.93, 1).
    EXPECT_EQ(std::unique_ptr<CVertexArray>(f.IsoCurve(ISO_KINK_U, 0.93, 1.0))->GetSize(), 0);

    // Inside a loop only the lines that cross it count (v = 1/8, 2/8, 3/8;
    // the lines along its border lie in it on one side only).
    FoldedPlane trimmed;
    trimmed.SetOuterTrimLoop(Polyline({{0, 0, 0}, {4, 0, 0}, {4, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0}}).get());
    std::unique_ptr<CVertexArray> inside(trimmed.IsoCurve(ISO_KINK_U, 0.1, 1.0));
    ExpectPoints(*inside, {{2, 0.125, 0}, {2, 0.25, 0}, {2, 0.375, 0}});

    // Curvature: every sample of the cylinder has radius -10 in u.
    const Cylinder c(10.0, 1);
    EXPECT_EQ(std::unique_ptr<CVertexArray>(c.IsoCurve(ISO_RADIUS_U, -10.5, -9.5))->GetSize(), 4 * 81);
    EXPECT_EQ(std::unique_ptr<CVertexArray>(c.IsoCurve(ISO_RADIUS_V, -10.5, -9.5))->GetSize(), 0);
    EXPECT_EQ(std::unique_ptr<CVertexArray>(c.IsoCurve(ISO_RADIUS_UV, -10.5, -9.5))->GetSize(), 4 * 81);
    EXPECT_EQ(std::unique_ptr<CVertexArray>(c.IsoCurve(6, -1e9, 1e9))->GetSize(), 0);
}

TEST(ParamSpaceTest, ProjectPointOnTheCylinder)
{
    const Cylinder c;
    const struct {
        const char* what;
        CVertex start;
        CVertex target;
        CVertex expected;
    } cases[] = {
        {"a point on the surface", {0.9, 0.5, 0}, c.PointAt(1.1, 0.7), {1.1, 0.7, 0}},
        {"a point outside", {1.2, 2.5, 0}, c.PointAt(1.1, 2.2) + 3.0 * c.Normal(1.1, 2.2), {1.1, 2.2, 0}},
        {"across the seam from its end", {TWO_PI, 1.5, 0}, c.PointAt(0.05, 1.5), {0.05, 1.5, 0}},
        {"across the seam from its start", {0, 1.5, 0}, c.PointAt(TWO_PI - 0.05, 1.5), {TWO_PI - 0.05, 1.5, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        int remaining = -1;
        const CVertex uv = c.ProjectPoint(k.start, k.target, &remaining);
        EXPECT_GT(remaining, 0);
        EXPECT_NEAR(uv.x, k.expected.x, 1e-6);
        EXPECT_NEAR(uv.y, k.expected.y, 1e-6);
        EXPECT_EQ(uv.z, 0.0);
    }

    // On the axis every point of a circle is nearest and N is exactly 0:
    // the grid search gives the step, and the result is finite.
    int remaining = -1;
    const CVertex uv = c.ProjectPoint(CVertex(0, 1.2, 0), CVertex(0, 0, 1.5), &remaining);
    EXPECT_TRUE(std::isfinite(uv.x));
    EXPECT_TRUE(std::isfinite(uv.y));
    EXPECT_GE(uv.x, 0.0);
    EXPECT_LE(uv.x, TWO_PI);
    EXPECT_NEAR(uv.y, 1.5, 1e-6);
    EXPECT_GT(remaining, 0);
    // It is the grid search's answer from the start, taken at once.
    int gridRemaining = -1;
    const CVertex grid = c.ProjectPointGrid(CVertex(0, 1.2, 0), CVertex(0, 0, 1.5), &gridRemaining);
    EXPECT_EQ(uv, grid);
    EXPECT_EQ(remaining, gridRemaining);
}

TEST(ParamSpaceTest, ProjectPointGridAndByFrame)
{
    // The grid search widens its window beyond the start's span.
    const Paraboloid p(6, 6);
    int remaining = -1;
    const CVertex uv = p.ProjectPointGrid(CVertex(0.5, 0.5, 0), p.PointAt(4.3, 3.6), &remaining);
    EXPECT_GT(remaining, 0);
    EXPECT_NEAR(uv.x, 4.3, 1e-5);
    EXPECT_NEAR(uv.y, 3.6, 1e-5);

    // A target beyond the surface's corner ends on that corner.
    const CVertex corner = p.ProjectPointGrid(CVertex(3.5, 3.5, 0), CVertex(8, 3, 100), &remaining);
    EXPECT_GT(remaining, 0);
    EXPECT_NEAR(corner.x, 6.0, 1e-6);
    EXPECT_NEAR(corner.y, 6.0, 1e-6);
    EXPECT_LE(corner.x, 6.0);

    const CVertex framed = p.ProjectPointByFrame(p.PointAt(1.3, 0.4) + 0.2 * p.Normal(1.3, 0.4), CVertex(1.6, 0.2, 0));
    EXPECT_NEAR(framed.x, 1.3, 1e-6);
    EXPECT_NEAR(framed.y, 0.4, 1e-6);
}
