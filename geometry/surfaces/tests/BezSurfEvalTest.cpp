// Evaluation of Bezier patches and surfaces: points and derivatives against
// de Casteljau and finite differences, the edge snaps, degenerate normals,
// curvatures, span lengths and the one-sided directional derivative.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCseg.h"

#include <cmath>

using namespace bezier_test;

namespace {

constexpr double TOL = 1e-6;

struct PatchCase {
    const char* name;
    int cu;
    int cv;
};

const PatchCase kPatches[] = {{"bicubic", 4, 4}, {"degree 16 by 5", 17, 6}, {"degree 16 both ways", 17, 17}};

TEST(BezierPatchEval, PointsAndDerivativesAgreeWithDeCasteljau)
{
    const double params[][2] = {{0.0, 0.0}, {0.3, 0.7}, {0.5, 0.25}, {0.9, 0.95}, {1.0, 1.0}};
    for (const PatchCase& c : kPatches) {
        SCOPED_TRACE(c.name);
        const CPatch p = SamplePatch(c.cu, c.cv, 0.0, 0.0, Wavy);
        for (const auto& st : params) {
            const double s = st[0];
            const double t = st[1];
            SCOPED_TRACE(std::to_string(s) + ", " + std::to_string(t));
            ExpectNear(p.PointAt(s, t), ReferencePoint(p, s, t), TOL, "point");
            CVektor d[5];
            p.SecondDerivatives(s, t, d);
            ExpectNear(d[0], ReferenceDerivative(p, s, t, 1, 0), TOL, "S_s");
            ExpectNear(d[1], ReferenceDerivative(p, s, t, 0, 1), TOL, "S_t");
            ExpectNear(d[2], ReferenceDerivative(p, s, t, 2, 0), TOL, "S_ss");
            ExpectNear(d[3], ReferenceDerivative(p, s, t, 1, 1), TOL, "S_st");
            ExpectNear(d[4], ReferenceDerivative(p, s, t, 0, 2), TOL, "S_tt");
            // The one-direction forms and the frame give the same vectors.
            CVektor du[2], dv[2], frame[3];
            p.DerivativesU(s, t, du);
            p.DerivativesV(s, t, dv);
            p.TangentFrame(s, t, frame);
            ExpectNear(du[0], d[0], TOL, "DerivativesU");
            ExpectNear(du[1], d[2], TOL, "DerivativesU 2");
            ExpectNear(dv[0], d[1], TOL, "DerivativesV");
            ExpectNear(dv[1], d[4], TOL, "DerivativesV 2");
            ExpectNear(frame[0], d[0], TOL, "frame S_s");
            ExpectNear(frame[1], d[1], TOL, "frame S_t");
        }
    }
}

TEST(BezierPatchEval, DerivativesAgreeWithFiniteDifferences)
{
    constexpr double h = 1e-4;
    for (const PatchCase& c : kPatches) {
        SCOPED_TRACE(c.name);
        const CPatch p = SamplePatch(c.cu, c.cv, 0.0, 0.0, Wavy);
        const double s = 0.4;
        const double t = 0.6;
        const CVektor fs = (p.PointAt(s + h, t) - p.PointAt(s - h, t)) / (2 * h);
        const CVektor ft = (p.PointAt(s, t + h) - p.PointAt(s, t - h)) / (2 * h);
        ExpectNear(p.DerivativeU(s, t), fs, TOL, "S_s");
        ExpectNear(p.DerivativeV(s, t), ft, TOL, "S_t");
        const CVektor fss = ((p.PointAt(s + h, t) - p.PointAt(s, t)) - (p.PointAt(s, t) - p.PointAt(s - h, t))) / (h * h);
        CVektor d[5];
        p.SecondDerivatives(s, t, d);
        // Second differences lose about eps / h^2 to rounding.
        ExpectNear(d[2], fss, 1e-5, "S_ss");
        const CVektor fst = (p.DerivativeU(s, t + h) - p.DerivativeU(s, t - h)) / (2 * h);
        ExpectNear(d[3], fst, TOL, "S_st");
    }
}

TEST(BezierPatchEval, SnappedPointReadsTheEdgeColumn)
{
    const CPatch p = SamplePatch(4, 4, 0.0, 0.0, Wavy);
    const CVertex snapped = p.PointAtSnapped(0.00005, 0.5);
    // Column 0 evaluated at t = 0.5.
    CVertex column[4];
    for (int j = 0; j < 4; ++j)
        column[j] = p.GetControlPoint(0, j);
    double w[4];
    g_Binomial.Bernstein(0.5, 3, w);
    EXPECT_EQ(snapped, WeightedPointSum(column, w, 4));
    EXPECT_NE(p.PointAt(0.00005, 0.5), snapped);
    // Corners are the corner points themselves.
    EXPECT_EQ(p.PointAtSnapped(0.99995, 0.00002), p.GetControlPoint(3, 0));
}

TEST(BezierPatchEval, DerivativeSnapThresholdsDiffer)
{
    const CPatch p = SamplePatch(4, 4, 0.0, 0.0, Wavy);
    // s = 0.9995 lies within 0.001 of the edge: DerivativeV reads the last
    // column, which differs from the exact value there.
    const CVektor snappedV = p.DerivativeV(0.9995, 0.3);
    ExpectNear(snappedV, ReferenceDerivative(p, 1.0, 0.3, 0, 1), 1e-12, "last column");
    EXPECT_GT(VectorLength(snappedV - ReferenceDerivative(p, 0.9995, 0.3, 0, 1)), 1e-6);
    // t = 0.9995 is further than 1e-6 from the edge: DerivativeU still uses
    // every row.
    ExpectNear(p.DerivativeU(0.3, 0.9995), ReferenceDerivative(p, 0.3, 0.9995, 1, 0), 1e-12, "all rows");
}

TEST(BezierPatchEval, NormalsAtAPoleAreUnitVectors)
{
    // Row 0 collapses to one point: S_s vanishes at t = 0.
    CPatch p = SamplePatch(4, 4, 0.0, 0.0, Wavy);
    for (int i = 0; i < 4; ++i)
        p.SetControlPoint(i, 0, CVertex(1.0, 1.0, 0.0));
    EXPECT_LT(VectorLength(p.DerivativeU(0.3, 0.0)), 1e-20);
    const CVektor n = p.UnitNormal(0.3, 0.0);
    EXPECT_NEAR(VectorLength(n), 1.0, 1e-12);
    // 2 % toward the centre.
    ExpectNear(n, Normalize(CrossProduct(p.DerivativeU(0.304, 0.01), p.DerivativeV(0.304, 0.01))), 1e-12, "2 %");
    CVektor frame[3];
    p.TangentFrame(0.3, 0.0, frame);
    EXPECT_NEAR(VectorLength(frame[2]), 1.0, 1e-12);
    // 10 % toward the centre, with the pulled derivatives in the frame.
    ExpectNear(frame[0], p.DerivativeU(0.32, 0.05), 1e-12, "pulled S_s");
    ExpectNear(frame[2], Normalize(CrossProduct(frame[0], frame[1])), 1e-12, "10 %");
}

TEST(BezierPatchEval, BilinearAndPlanarPatches)
{
    // A twisted bilinear patch: no second derivatives in s or t alone.
    CPatch bilinear(2, 2);
    bilinear.SetControlPoint(0, 0, CVertex(0, 0, 0));
    bilinear.SetControlPoint(1, 0, CVertex(1, 0, 0));
    bilinear.SetControlPoint(0, 1, CVertex(0, 1, 0));
    bilinear.SetControlPoint(1, 1, CVertex(1, 1, 1));
    CVektor d[5];
    bilinear.SecondDerivatives(0.3, 0.6, d);
    EXPECT_EQ(VectorLength(d[2]), 0.0);
    EXPECT_EQ(VectorLength(d[4]), 0.0);
    ExpectNear(d[3], CVektor(0, 0, 1), 1e-12, "S_st");
    EXPECT_LT(bilinear.GaussianCurvature(0.3, 0.6), 0.0); // a saddle

    const CPatch planar = SamplePatch(2, 2, 0.0, 0.0, Plane);
    EXPECT_EQ(planar.GaussianCurvature(0.3, 0.6), 0.0);
    EXPECT_EQ(planar.MinPrincipalCurvature(0.3, 0.6), 0.0);
    EXPECT_EQ(planar.MaxPrincipalCurvature(0.3, 0.6), 0.0);
}

TEST(BezierPatchEval, CurvaturesOfAParaboloid)
{
    // A biquadratic patch that is exactly z = c (x^2 + y^2) over
    // [-h, h]^2: at the vertex both principal curvatures are 2c and the
    // Gaussian curvature 4c^2. There o^2 - B C is zero up to rounding,
    // which must not give NaN.
    const double c = 0.1;
    const double h = 0.5;
    const double x[3] = {-h, 0.0, h};
    const double q[3] = {h * h, -h * h, h * h}; // x^2 in Bernstein form
    CPatch p(3, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            p.SetControlPoint(i, j, CVertex(x[i], x[j], c * (q[i] + q[j])));
    const double kmin = p.MinPrincipalCurvature(0.5, 0.5);
    const double kmax = p.MaxPrincipalCurvature(0.5, 0.5);
    EXPECT_NEAR(kmin, 2 * c, 1e-9);
    EXPECT_NEAR(kmax, 2 * c, 1e-9);
    EXPECT_NEAR(p.GaussianCurvature(0.5, 0.5), 4 * c * c, 1e-9);
    // Away from the vertex the two differ.
    EXPECT_LT(p.MinPrincipalCurvature(0.9, 0.5), p.MaxPrincipalCurvature(0.9, 0.5) - 1e-3);
}

TEST(BezierPatchEval, ProjectPointFindsTheLocalParameters)
{
    const CPatch p = SamplePatch(4, 4, 0.0, 0.0, Wavy);
    const CVertex target = p.PointAt(0.37, 0.81);
    const CVertex uv = p.ProjectPoint(target, CVertex(0.5, 0.5, 0.0));
    EXPECT_NEAR(uv.x, 0.37, 1e-6);
    EXPECT_NEAR(uv.y, 0.81, 1e-6);
    EXPECT_EQ(uv.z, 0.0);
    // A target beyond the patch edge stays clamped to [0, 1].
    const CVertex outside = p.ProjectPoint(p.PointAt(1.3, 0.5), CVertex(0.5, 0.5, 0.0));
    EXPECT_EQ(outside.x, 1.0);
}

// ---------------------------------------------------------------- surface

TEST(BezierPatchEval, IsoCurvesFollowThePatch)
{
    const double xs[] = {0.0, 0.3, 0.5, 0.999, 1.0};
    const double grid[] = {0.0, 0.2, 0.45, 0.7, 1.0};
    for (const PatchCase& c : kPatches) {
        SCOPED_TRACE(c.name);
        const CPatch p = SamplePatch(c.cu, c.cv, 0.0, 0.0, Wavy);
        for (double x : xs) {
            SCOPED_TRACE(x);
            const std::unique_ptr<CCseg> alongU(p.IsoCurveAtV(x));
            const std::unique_ptr<CCseg> alongV(p.IsoCurveAtU(x));
            ASSERT_EQ(alongU->m_SegmentCount, 1);
            ASSERT_EQ(alongV->m_SegmentCount, 1);
            EXPECT_EQ(alongU->GetDegreeSum(), c.cu - 1);
            EXPECT_EQ(alongV->GetDegreeSum(), c.cv - 1);
            for (double y : grid) {
                ExpectNear(alongU->GetPointAt(y), p.PointAt(y, x), TOL, "along u");
                ExpectNear(alongV->GetPointAt(y), p.PointAt(x, y), TOL, "along v");
            }
        }
    }
}

TEST(BezierPatchEval, IsoCurvesTakeTheEdgeLinesWithinTheSnap)
{
    const CPatch p = SamplePatch(4, 5, 0.0, 0.0, Wavy);
    const struct {
        const char* name;
        double x;
        int line; // the row (column) taken unchanged
    } cases[] = {{"below the snap", 5e-7, 0}, {"above the snap", 1.0 - 5e-7, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CCseg> alongU(p.IsoCurveAtV(c.x));
        const std::unique_ptr<CCseg> alongV(p.IsoCurveAtU(c.x));
        const int row = c.line < 0 ? p.GetCountV() - 1 : 0;
        const int column = c.line < 0 ? p.GetCountU() - 1 : 0;
        for (int i = 0; i < p.GetCountU(); ++i)
            ExpectNear(alongU->GetControlPoint(i), p.GetControlPoint(i, row), 0.0, "row point");
        for (int j = 0; j < p.GetCountV(); ++j)
            ExpectNear(alongV->GetControlPoint(j), p.GetControlPoint(column, j), 0.0, "column point");
    }
    // Just inside the snap the rows are blended.
    const std::unique_ptr<CCseg> inside(p.IsoCurveAtV(2e-6));
    EXPECT_NE(inside->GetControlPoint(1).y, p.GetControlPoint(1, 0).y);
}

TEST(BezierSurfaceEval, IsoCurveSegmentsFollowTheSurfaceBorders)
{
    // u degrees 1, 2, 3 by patch column, v degrees 2, 3 by patch row.
    const auto record = Record(
        3, 2, [](int iu, int) { return iu + 2; }, [](int, int iv) { return iv + 3; }, Wavy);
    const CBezSurf surface(*record);
    const double grid[] = {0.0, 0.3, 0.5, 0.85, 1.0};
    const struct {
        const char* name;
        int fixed;
        int first;
        int last;
        int j;
        double offset; // the fixed parameter relative to the patch row (column)
    } cases[] = {{"first two at the start", 0, 0, 1, 0, 0.0},
                 {"all three at the end", 1, 0, 2, -1, 1.0},
                 {"last one only", 1, 2, 2, 0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.last - c.first + 1;
        const std::unique_ptr<CCseg> alongU(surface.IsoCurveSegment(c.fixed, c.first, c.last, c.j));
        ASSERT_EQ(alongU->m_SegmentCount, n);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(alongU->m_pDegrees[k], c.first + k + 1);
            for (double y : grid)
                ExpectNear(alongU->GetPointAt(k + y), surface.PointAt(c.first + k + y, c.fixed + c.offset), TOL,
                           "along u");
        }
        if (c.last >= surface.m_nV)
            continue;
        const std::unique_ptr<CCseg> alongV(surface.IsoCurveSegmentV(c.fixed, c.first, std::min(c.last, 1), c.j));
        ASSERT_EQ(alongV->m_SegmentCount, std::min(c.last, 1) - c.first + 1);
        for (int k = 0; k < alongV->m_SegmentCount; ++k) {
            EXPECT_EQ(alongV->m_pDegrees[k], c.first + k + 2);
            for (double y : grid)
                ExpectNear(alongV->GetPointAt(k + y), surface.PointAt(c.fixed + c.offset, c.first + k + y), TOL,
                           "along v");
        }
    }
}

TEST(BezierSurfaceEval, GlobalParametersFindThePatch)
{
    const auto surface = Grid(3, 2, 4, 3);
    const CPatch& p = *surface->GetPatchAt(1, 1);
    ExpectNear(surface->PointAt(1.25, 1.5), p.PointAt(0.25, 0.5), 0.0, "PointAt");
    ExpectNear(surface->PointAtFast(1.25, 1.5), p.PointAtSnapped(0.25, 0.5), 0.0, "PointAtFast");
    ExpectNear(surface->Normal(1.25, 1.5), p.UnitNormal(0.25, 0.5), 0.0, "Normal");
    ExpectNear(surface->NormalInSpan(1.25, 1.5, 1, 1), p.UnitNormal(0.25, 0.5), 0.0, "NormalInSpan");
    // The neighbouring patches meet: the surface is continuous there.
    ExpectNear(surface->PointAt(1.0 - 1e-12, 1.5), surface->PointAt(1.0, 1.5), 1e-9, "across u = 1");
    const double uv[2] = {1.25, 1.5};
    ExpectNear(surface->PointAtUV(uv), surface->PointAt(1.25, 1.5), 0.0, "PointAtUV");
    ExpectNear(surface->NormalAtUV(uv), surface->Normal(1.25, 1.5), 0.0, "NormalAtUV");
    EXPECT_EQ(surface->GaussianCurvatureAt(uv), p.GaussianCurvature(0.25, 0.5));
    ExpectNear(surface->NormalAtKnot(1.25, 1.5), p.UnitNormal(0.25, 0.5), 1e-15, "NormalAtKnot");
}

TEST(BezierSurfaceEval, SpanLengthDividesTheDerivatives)
{
    const auto uniform = Grid(2, 2, 4, 4);
    auto scaled = std::make_unique<CBezSurf>(*uniform);
    const double us[] = {0.0, 2.0, 4.0};
    const double vs[] = {0.0, 2.0, 4.0};
    ASSERT_TRUE(scaled->SetKnotsU(us));
    ASSERT_TRUE(scaled->SetKnotsV(vs));
    const CPatch& p = *uniform->GetPatchAt(1, 0);
    const double s = 0.25;
    const double t = 0.5;
    // Uniform: the local derivatives unchanged.
    ExpectNear(uniform->DerivativeU(1.25, 0.5), p.DerivativeU(s, t), 0.0, "uniform 117");
    ExpectNear(uniform->DerivativeUInSpan(1.25, 0.5, 1, 0), p.DerivativeU(s, t), 0.0, "uniform 116");
    // Span length 2: halved (slots 116, 117), second derivatives quartered.
    ExpectNear(scaled->DerivativeU(2.5, 1.0), 0.5 * p.DerivativeU(s, t), 1e-12, "slot 117");
    ExpectNear(scaled->DerivativeUInSpan(2.5, 1.0, 1, 0), 0.5 * p.DerivativeU(s, t), 1e-12, "slot 116");
    ExpectNear(scaled->DerivativeV(2.5, 1.0), 0.5 * p.DerivativeV(s, t), 1e-12, "slot 119");
    ExpectNear(scaled->DerivativeVInSpan(2.5, 1.0, 1, 0), 0.5 * p.DerivativeV(s, t), 1e-12, "slot 118");
    CVektor local[5], global[5];
    p.SecondDerivatives(s, t, local);
    scaled->SecondDerivatives(2.5, 1.0, global);
    const double factors[5] = {0.5, 0.5, 0.25, 0.25, 0.25};
    for (int k = 0; k < 5; ++k)
        ExpectNear(global[k], factors[k] * local[k], 1e-12, "second derivative " + std::to_string(k));
    CVektor du[2], dv[2], frame[3], localFrame[3];
    scaled->DerivativesU(2.5, 1.0, du);
    scaled->DerivativesV(2.5, 1.0, dv);
    ExpectNear(du[0], global[0], 1e-12, "DerivativesU");
    ExpectNear(du[1], global[2], 1e-12, "DerivativesU 2");
    ExpectNear(dv[0], global[1], 1e-12, "DerivativesV");
    ExpectNear(dv[1], global[4], 1e-12, "DerivativesV 2");
    scaled->TangentFrame(2.5, 1.0, frame);
    p.TangentFrame(s, t, localFrame);
    ExpectNear(frame[0], 0.5 * localFrame[0], 1e-12, "frame S_u");
    ExpectNear(frame[1], 0.5 * localFrame[1], 1e-12, "frame S_v");
    ExpectNear(frame[2], localFrame[2], 1e-12, "frame normal");
}

TEST(BezierSurfaceEval, DirectionalDerivativeTakesTheSideOfTheDirection)
{
    const auto surface = Grid(2, 1, 4, 4);
    const CPatch& left = *surface->GetPatchAt(0, 0);
    const CPatch& right = *surface->GetPatchAt(1, 0);
    const double back[2] = {-1.0, 0.5};
    const double ahead[2] = {1.0, 0.5};
    ExpectNear(surface->DirectionalDerivative(1.0, 0.3, back), left.DirectionalDerivative(1.0, 0.3, back), 1e-12,
               "left patch");
    ExpectNear(surface->DirectionalDerivative(1.0, 0.3, ahead), right.DirectionalDerivative(0.0, 0.3, ahead),
               1e-12, "right patch");
    // The patches differ in S_s at the shared border (only C0 there).
    EXPECT_GT(VectorLength(left.DerivativeU(1.0, 0.3) - right.DerivativeU(0.0, 0.3)), 1e-3);
    // Explicit spans of lengths 2 and 3: a b times the global derivative.
    const double us[] = {0.0, 2.0, 4.0};
    const double vs[] = {0.0, 3.0};
    auto scaled = std::make_unique<CBezSurf>(*surface);
    scaled->SetKnotsU(us);
    scaled->SetKnotsV(vs);
    ExpectNear(scaled->DirectionalDerivative(3.0, 0.9, ahead),
               (0.5 * 2.0) * right.DerivativeV(0.5, 0.3) + (1.0 * 3.0) * right.DerivativeU(0.5, 0.3), 1e-12,
               "scaled");
    ExpectNear(scaled->DirectionalDerivativeInPatch(3.0, 0.9, ahead, 1, 0),
               scaled->DirectionalDerivative(3.0, 0.9, ahead), 0.0, "in patch");
}

TEST(BezierSurfaceEval, DirectionalDerivativeInSpanKeepsTheBaseDefault)
{
    const auto surface = Grid(2, 2, 4, 4);
    const double d[2] = {1.0, 1.0};
    const CVektor zero = surface->DirectionalDerivativeInSpan(0.5, 0.5, 0, 0, d);
    EXPECT_EQ(zero.x, 0.0);
    EXPECT_EQ(zero.y, 0.0);
    EXPECT_EQ(zero.z, 0.0);
}

TEST(BezierSurfaceEval, FilletContactTouchesPlaneAndSurface)
{
    // An inclined plane x = 1 + y tan(a) ... written as a grid over (y, z):
    // the circle of radius R touching x = 0 and the surface has its centre
    // at x = R, at distance R from the surface point.
    const auto surface = Grid(1, 1, 2, 2, [](double x, double y) {
        return CVertex(1.0 + 0.5 * (4.0 * y - 2.0), 4.0 * y - 2.0, 4.0 * x - 2.0);
    });
    const double start[2] = {0.5, 0.5};
    double uv[2] = {0.0, 0.0};
    CVertex points[2];
    const double r = 0.4;
    surface->SolveFilletContactV(uv, r, start, points);
    EXPECT_EQ(uv[0], 0.5);
    EXPECT_EQ(points[0].x, 0.0);
    ExpectNear(points[1], surface->PointAt(uv[0], uv[1]), 0.0, "surface point");
    // The centre (R, y0, z0) lies at distance R from both.
    const CVertex centre(r, points[0].y, points[0].z);
    EXPECT_NEAR(PointDistance(centre, points[0]), r, 1e-6);
    EXPECT_NEAR(PointDistance(centre, points[1]), r, 1e-6);
    // and the surface point is where the circle touches: along the normal.
    EXPECT_NEAR(std::fabs(DotProduct(UnitVectorBetween(points[1], centre), surface->Normal(uv[0], uv[1]))), 1.0,
                1e-6);
}

} // namespace
