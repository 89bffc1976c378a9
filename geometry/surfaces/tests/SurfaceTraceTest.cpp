// Curves traced on Bezier surfaces, the wrap around a roll and the fillet
// arc to the plane x = 0.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

using namespace bezier_test;

namespace {

constexpr double TRACE_POINT_TOL = 1e-9;

} // namespace

TEST(SurfaceTrace, DegenerateSegmentsGiveNothing)
{
    const auto s = Grid(2, 2, 4, 3);
    EXPECT_EQ(s->TraceParamCurve(0.5, 0.5, 0.5, 0.5, 0.01), nullptr);
    EXPECT_EQ(s->TraceParamCurve(0.5, 0.5, 0.5 + 5e-7, 0.5 - 5e-7, 0.01), nullptr);
    EXPECT_EQ(CBezSurf().TraceParamCurve(0.0, 0.0, 1.0, 1.0, 0.01), nullptr);
}

TEST(SurfaceTrace, IsoCurvesAreExactAndFollowTheDirection)
{
    const auto s = Grid(2, 2, 4, 3);
    struct Case {
        const char* name;
        double au, av, bu, bv;
        int segments;
        int degree;
    };
    const Case cases[] = {
        {"constant u", 0.5, 0.2, 0.5, 1.8, 2, 2},
        {"constant u, backwards", 0.5, 1.8, 0.5, 0.2, 2, 2},
        {"u differs by 1e-7", 0.5, 0.2, 0.5 + 1e-7, 1.8, 2, 2},
        {"constant v", 0.3, 1.4, 1.7, 1.4, 2, 3},
        {"constant v inside one patch", 1.2, 0.5, 1.9, 0.5, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CCseg> chain(s->TraceParamCurve(c.au, c.av, c.bu, c.bv, 0.01));
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(chain->m_SegmentCount, c.segments);
        EXPECT_EQ(chain->GetSegmentDegree(0), c.degree);
        EXPECT_EQ(chain->GetControlPoint(0), s->PointAt(c.au, c.av));
        EXPECT_EQ(chain->GetControlPoint(chain->m_PointCount - 1), s->PointAt(c.bu, c.bv));
        // Every curve point lies on the surface, in the traced direction.
        const double t0 = chain->GetStartParam();
        const double t1 = t0 + chain->GetParamLength();
        for (double f : {0.1, 0.45, 0.8}) {
            const CVertex p = chain->GetPointAt(t0 + f * (t1 - t0));
            bool found = false;
            for (int k = 0; k <= 400 && !found; ++k) {
                const double g = k / 400.0;
                const double u = c.au + g * (c.bu - c.au);
                const double v = c.av + g * (c.bv - c.av);
                found = PointDistance(p, s->PointAt(u, v)) < 1e-2;
            }
            EXPECT_TRUE(found) << f;
        }
    }
    // The constant-u trace runs through patches (0, 0) and (0, 1), the
    // backward one is the same curve reversed.
    const std::unique_ptr<CCseg> up(s->TraceParamCurve(0.5, 0.2, 0.5, 1.8, 0.01));
    const std::unique_ptr<CCseg> down(s->TraceParamCurve(0.5, 1.8, 0.5, 0.2, 0.01));
    ASSERT_EQ(up->m_PointCount, down->m_PointCount);
    for (int k = 0; k < up->m_PointCount; ++k)
        ExpectNear(up->GetControlPoint(k), down->GetControlPoint(up->m_PointCount - 1 - k), 1e-12);
    // Patch-local: the first segment covers v from 0.2 to 1 on patch (0, 0).
    ExpectNear(up->GetPointAt(up->GetStartParam() + 0.5), s->PointAt(0.5, 0.6), TRACE_POINT_TOL);
    ExpectNear(up->GetControlPoint(2), s->PointAt(0.5, 1.0), TRACE_POINT_TOL);
}

TEST(SurfaceTrace, DiagonalTraceAcrossAKnotLine)
{
    const auto s = Grid(2, 1, 4, 4);
    const std::unique_ptr<CCseg> chain(s->TraceParamCurve(0.2, 0.3, 1.6, 0.7, 0.001));
    ASSERT_NE(chain, nullptr);
    EXPECT_GE(chain->m_SegmentCount, 2);
    EXPECT_EQ(chain->GetSegmentDegree(0), 3);
    EXPECT_EQ(chain->GetControlPoint(0), s->PointAt(0.2, 0.3));
    ExpectNear(chain->GetControlPoint(chain->m_PointCount - 1), s->PointAt(1.6, 0.7), TRACE_POINT_TOL);
    // A segment ends where the segment crosses u = 1.
    const CVertex crossing = s->PointAt(1.0, 0.3 + 0.4 * 0.8 / 1.4);
    bool joint = false;
    for (int k = 0; k <= chain->m_SegmentCount; ++k)
        joint = joint || PointDistance(chain->GetControlPoint(3 * k), crossing) < TRACE_POINT_TOL;
    EXPECT_TRUE(joint);
}

TEST(SurfaceTrace, TrimLoopCurves)
{
    auto s = Grid(2, 1, 3, 2);
    const int count = s->GetTrimLoopCount();
    ASSERT_EQ(count, 1);
    EXPECT_EQ(s->GetTrimLoopCurve(count, 0.01), nullptr);
    EXPECT_EQ(s->GetTrimLoopCurve(-1, 0.01), nullptr);
    const std::unique_ptr<CCseg> loop(s->GetTrimLoopCurve(0, 0.01));
    ASSERT_NE(loop, nullptr);
    // The rectangle: four iso runs, from corner to corner.
    EXPECT_EQ(loop->GetControlPoint(0), s->PointAt(0.0, 0.0));
    ExpectNear(loop->GetControlPoint(loop->m_PointCount - 1), s->PointAt(0.0, 0.0), 1e-12);
    bool far = false;
    for (int k = 0; k < loop->m_PointCount; ++k)
        far = far || PointDistance(loop->GetControlPoint(k), s->PointAt(2.0, 1.0)) < 1e-12;
    EXPECT_TRUE(far);

    const CVertex start(10, 0, 0);
    const CVertex end(20, 0, 0);
    const std::unique_ptr<CCseg> ends(s->GetTrimLoopCurveWithEnds(*s->GetTrimLoop(0), start, end, 0.01));
    ASSERT_NE(ends, nullptr);
    EXPECT_EQ(ends->GetControlPoint(0), start);
    EXPECT_EQ(ends->GetControlPoint(ends->m_PointCount - 1), end);

    // Not a Bezier surface: nothing.
    CSurface plain;
    plain.ResetTrimLoops();
    EXPECT_EQ(plain.GetTrimLoopCurve(0, 0.01), nullptr);
    EXPECT_EQ(plain.GetTrimLoopCurveWithEnds(*s->GetTrimLoop(0), start, end, 0.01), nullptr);
}

// ------------------------------------------------------------------ wrap

TEST(SurfaceWrap, SplitForWrapAndRaiseCurvedToCubic)
{
    // A column of x extent 4 at r = 10: 0.4 rad, one split into 0.2 rad.
    auto s = Grid(1, 1, 2, 2, [](double x, double y) { return CVertex(4.0 * x, 10.0, y); });
    s->SplitForWrap(10.0, DEG_20);
    EXPECT_EQ(s->m_nU, 2);
    EXPECT_EQ(s->m_nV, 1);
    for (int iu = 0; iu < 2; ++iu) {
        const CBox3D box = s->GetPatchAt(iu, 0)->GetControlBox();
        EXPECT_NEAR(box.xmax - box.xmin, 2.0, 1e-12);
    }

    struct Case {
        const char* name;
        double span0;
        double span1;
        int countU;
    };
    const Case cases[] = {{"rows of 0.05", 0.05, 0.05, 2}, {"rows of 0.2", 0.2, 0.2, 4}, {"first row 0.2", 0.2, 0.0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBezSurf b(CVertex(0, 5, 0), CVertex(c.span0, 5, 0), CVertex(0, 5, 1), CVertex(c.span1, 5, 1), "Band");
        b.RaiseCurvedToCubic();
        EXPECT_EQ(b.GetPatch(0)->GetCountU(), c.countU);
    }
}

TEST(SurfaceWrap, FlatBandLiesOnTheCylinder)
{
    const auto band = Grid(1, 1, 2, 2, [](double x, double y) { return CVertex(40.0 * x, 50.0, y); });
    CBezSurf wrapped(*band);
    wrapped.WrapAroundRoll(50.0);
    EXPECT_EQ(wrapped.m_nU, 4);
    for (int i = 0; i <= 40; ++i) {
        for (double v : {0.0, 0.5, 1.0}) {
            const CVertex p = wrapped.PointAt(i / 40.0, v);
            EXPECT_NEAR(std::hypot(p.x, p.y), 50.0, 1e-4) << i << ", " << v;
            EXPECT_NEAR(p.z, v, 1e-9);
        }
    }
    // The arc runs from angle 0 to 0.8 rad.
    ExpectNear(wrapped.PointAt(1.0, 0.0), CVertex(50.0 * std::sin(0.8), 50.0 * std::cos(0.8), 0.0), 1e-9);
    EXPECT_EQ(wrapped.CheckWrap(*band, 50.0, 1e-3), 0.0);
    EXPECT_GT(band->CheckWrap(*band, 50.0, 1e-3), 1.0); // the unwrapped band is far from it
    ASSERT_EQ(wrapped.GetTrimLoopCount(), 1);
    const CBox3D loop = wrapped.m_pTrimLoops->GetBox();
    EXPECT_NEAR(loop.xmin, 0.0, 1e-6);
    EXPECT_NEAR(loop.xmax, 1.0, 1e-6);
    EXPECT_NEAR(loop.ymax, 1.0, 1e-6);
}

TEST(SurfaceWrap, FittedWrapOfAFlatBand)
{
    // The band at y = 50 with x from 0 to 20 along v and z from 0 to 10
    // along u, wrapped onto r = 50: a piece of the cylinder over 0.4 rad.
    struct Case {
        const char* name;
        int mode;
        int cu, cv;
    };
    const Case cases[] = {
        {"fitted, bilinear", 0, 2, 2}, {"arcs, bilinear", 1, 2, 2},       {"arcs, bicubic", 1, 4, 4},
        {"fitted, bicubic", 0, 4, 4},  {"last arc, quadratic", 2, 3, 3},
    };
    const double r = 50.0;
    const auto band = [](double x, double y) { return CVertex(20.0 * y, 50.0, 10.0 * x); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPatch patch = SamplePatch(c.cu, c.cv, 0.0, 0.0, band);
        patch.WrapAroundRollByFit(r, c.mode);
        ASSERT_EQ(patch.GetCountV(), 4);
        const int last = patch.GetCountU() - 1;
        ExpectNear(patch.GetControlPoint(0, 0), CVertex(0.0, 50.0, 0.0), 1e-12);
        ExpectNear(patch.GetControlPoint(last, 3), CVertex(50.0 * std::sin(0.4), 50.0 * std::cos(0.4), 10.0), 1e-12);
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) {
                const double s = i / 10.0, t = j / 10.0;
                const CVertex p = patch.PointAt(s, t);
                EXPECT_NEAR(std::hypot(p.x, p.y), 50.0, 1e-3) << s << ", " << t;
                EXPECT_NEAR(p.z, 10.0 * s, 1e-9) << s << ", " << t;
            }
    }
    // Degree 4 lies outside the fixed four-point sets: nothing changes.
    CPatch quartic = SamplePatch(5, 2, 0.0, 0.0, band);
    const CPatch before(quartic);
    quartic.WrapAroundRollByFit(r, 0);
    ExpectSamePatch(quartic, before);
}

// ---------------------------------------------------------------- fillet

TEST(SurfaceFillet, ArcBetweenThePlaneAndTheSurface)
{
    // The surface z = 0 with x = v: the centre (v, u, -R) reaches x = R at
    // v = R.
    const auto floor = Grid(1, 2, 2, 2, [](double x, double y) { return CVertex(y, x, 0.0); });
    const double R = 0.35;
    CVertex points[4];
    double uv[2] = {0.0, 0.0};
    const CVertex found = floor->FilletArcToPlaneX(uv, R, 0.5, points);
    EXPECT_NEAR(found.y, R, 1e-5);
    EXPECT_EQ(found.x, 0.5);
    EXPECT_EQ(uv[0], 0.5);
    EXPECT_EQ(uv[1], found.y);
    ExpectNear(points[3], CVertex(R, 0.5, 0.0), 1e-5);
    ExpectNear(points[0], CVertex(0.0, 0.5, -R), 1e-5);
    EXPECT_EQ(points[1].x, 0.0);
}

TEST(SurfaceFillet, SearchStopsWhenTheCentreNeverReachesTheRadius)
{
    const auto flat = Grid(1, 2, 2, 2, Plane); // x = u stays 0.5
    CVertex points[4] = {CVertex(1, 2, 3), CVertex(1, 2, 3), CVertex(1, 2, 3), CVertex(1, 2, 3)};
    const auto begin = std::chrono::steady_clock::now();
    const CVertex found = flat->FilletArcToPlaneX(nullptr, 5.0, 0.5, points);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
    EXPECT_EQ(found, CVertex(-1.0, -1.0, 0.0));
    for (const CVertex& p : points)
        EXPECT_EQ(p, CVertex(1, 2, 3));
}

TEST(SurfaceSections, DistributionOfAWedge)
{
    // x = 4 v, y = u, z = y - 1 after the move to the last corner's height:
    // every section holds the area 1 / 2.
    for (int nv : {1, 2}) {
        SCOPED_TRACE(nv);
        const auto wedge = Grid(1, nv, 2, 2, [nv](double x, double y) { return CVertex(4.0 * y / nv, x, x + 3.0); });
        const std::unique_ptr<CVertexArray> d(wedge->NewSectionDistribution(5));
        ASSERT_EQ(d->GetSize(), 5);
        for (int k = 0; k < 5; ++k) {
            EXPECT_NEAR(d->GetAt(k).x, k, 1e-12);
            EXPECT_NEAR(d->GetAt(k).y, 0.5, 1e-9);
            EXPECT_EQ(d->GetAt(k).z, 0.0);
        }
    }
    EXPECT_EQ(std::unique_ptr<CVertexArray>(CBezSurf().NewSectionDistribution(5))->GetSize(), 0);
}

namespace {

// The largest distance of the traced chain's cubic pieces, sampled between
// their points, from the surface curve S(a + g (b - a)), g in [0, 1] (a
// dense polyline of it).
double TraceDeviation(const CBezSurf& s, const CCseg& chain, double au, double av, double bu, double bv)
{
    constexpr int kCurveSamples = 4000;
    std::vector<CVertex> curve;
    for (int k = 0; k <= kCurveSamples; ++k) {
        const double g = double(k) / kCurveSamples;
        curve.push_back(s.PointAt(au + g * (bu - au), av + g * (bv - av)));
    }
    auto distance = [&](const CVertex& p) {
        double best = HUGE_VAL;
        for (size_t k = 0; k + 1 < curve.size(); ++k) {
            const CVektor d = curve[k + 1] - curve[k];
            const double l2 = DotProduct(d, d);
            const double t = l2 > 0.0 ? std::clamp(DotProduct(p - curve[k], d) / l2, 0.0, 1.0) : 0.0;
            best = std::min(best, PointDistance(p, curve[k] + d * t));
        }
        return best;
    };
    double worst = 0.0;
    for (int seg = 0; seg < chain.m_SegmentCount; ++seg) {
        CVertex q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = chain.GetControlPoint(3 * seg + i);
        for (int j = 1; j < 8; ++j)
            worst = std::max(worst, distance(DeCasteljau(q, 3, j / 8.0)));
    }
    return worst;
}

} // namespace

// The mixed derivative counts: the diagonal of a twisted bilinear patch
// (both iso-line curvatures vanish, the curve is a parabola) and random
// twisted bicubic nets stay within the tolerance between the traced points.
TEST(SurfaceTrace, TwistedPatchesStayWithinTheTolerance)
{
    constexpr double kTol = 1e-3;
    {
        SCOPED_TRACE("bilinear diagonal");
        const CBezSurf s(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 1), "twist");
        const std::unique_ptr<CCseg> chain(s.TraceParamCurve(0, 0, 1, 1, kTol));
        ASSERT_NE(chain, nullptr);
        EXPECT_LE(TraceDeviation(s, *chain, 0, 0, 1, 1), kTol);
    }
    std::mt19937 rng(4949);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3), param(0.0, 1.0);
    for (int n = 0; n < 80; ++n) {
        SCOPED_TRACE(n);
        std::vector<CVertex> net;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                net.emplace_back(i / 3.0 + jitter(rng), j / 3.0 + jitter(rng), 2 * jitter(rng));
        const auto s = Grid(1, 1, 4, 4, [&](double x, double y) {
            return net[size_t(std::lround(3 * y) * 4 + std::lround(3 * x))];
        });
        double au, av, bu, bv;
        do {
            au = param(rng), av = param(rng), bu = param(rng), bv = param(rng);
        } while (std::hypot(bu - au, bv - av) < 0.3 || std::fabs(bu - au) < 0.05 || std::fabs(bv - av) < 0.05);
        const std::unique_ptr<CCseg> chain(s->TraceParamCurve(au, av, bu, bv, kTol));
        ASSERT_NE(chain, nullptr);
        EXPECT_LE(TraceDeviation(*s, *chain, au, av, bu, bv), kTol);
    }
}

// Without twist the counts are those of the iso-line curvatures: a
// cylinder traced across stays as it was.
TEST(SurfaceTrace, CurvatureStepsWithoutTwistKeepTheirCounts)
{
    const auto s = Grid(1, 1, 3, 2, [](double x, double y) {
        return CVertex(2 * x, 0.0, y) + CVektor(0.0, x * (1 - x), 0.0);
    });
    // Along u the blend of curvatures and the curve's own bending agree.
    EXPECT_EQ(s->CountCurvatureSteps(CVertex(0, 0.5, 0), CVertex(1, 0.5, 0), 1e-4),
              s->CountCurvatureStepsU(0, 1, 0.5, 1e-4));
    EXPECT_EQ(s->CountCurvatureSteps(CVertex(0.5, 0, 0), CVertex(0.5, 1, 0), 1e-4), 1);
}
