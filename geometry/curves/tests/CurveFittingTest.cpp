// The arc rule of a cubic, the warp, the single-cubic fits, the
// simplification of chains and their approximation by arcs and lines.
#include <gtest/gtest.h>

#include "geometry/primitives/CEdge.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CurveFitting.h"
#include "geometry/curves/tests/SplineTestCurves.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

const double kCurveFittingPi = std::acos(-1.0);
const double kCurveFittingQuarterHandle = 4.0 / 3.0 * std::tan(kCurveFittingPi / 8);

// Largest distance of the points from the cubic.
double Deviation(const std::vector<CVertex>& q, const CVertex cubic[4])
{
    const CCseg c(1, cubic, 3);
    double worst = 0.0;
    for (size_t k = 0; k < q.size(); ++k) {
        const double t = c.ParamOfPoint(double(k) / double(q.size() - 1), q[k]);
        worst = std::max(worst, PointDistance(c.GetPointAt(t), q[k]));
    }
    return worst;
}

TEST(SetCubicTangentPoints, QuarterCircleAndParallelDirections)
{
    CVertex pts[4] = {CVertex(1, 0, 0), CVertex(), CVertex(), CVertex(0, 1, 0)};
    SetCubicTangentPoints(pts, CVektor(0, 1, 0), CVektor(-1, 0, 0));
    ExpectNear(pts[1], CVertex(1, kCurveFittingQuarterHandle, 0), 1e-6);
    ExpectNear(pts[2], CVertex(kCurveFittingQuarterHandle, 1, 0), 1e-6);

    // A half circle: the handles of 4/3 the radius.
    CVertex half[4] = {CVertex(1, 0, 0), CVertex(), CVertex(), CVertex(-1, 0, 0)};
    SetCubicTangentPoints(half, CVektor(0, 2, 0), CVektor(0, -2, 0));
    ExpectNear(half[1], CVertex(1, 4.0 / 3, 0), 1e-12);
    ExpectNear(half[2], CVertex(-1, 4.0 / 3, 0), 1e-12);

    // Parallel directions: a third of the chord along each.
    CVertex straight[4] = {CVertex(0, 0, 0), CVertex(), CVertex(), CVertex(3, 0, 0)};
    SetCubicTangentPoints(straight, CVektor(5, 0, 0), CVektor(1, 0.0005, 0));
    ExpectNear(straight[1], CVertex(1, 0, 0), 1e-12);
    ExpectNear(straight[2], CVertex(3, 0, 0) - CVektor(1, 0.0005, 0) * (1.0 / VectorLength(CVektor(1, 0.0005, 0))),
               1e-12);
}

TEST(ParamWarpB, KeepsEndsAndMiddle)
{
    const struct {
        double t, warped;
    } cases[] = {{0.0, 0.0}, {0.25, 0.245513359}, {0.5, 0.5}, {0.75, 0.754486641}, {1.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(ParamWarpB(c.t), c.warped, 5e-10);
    }
}

using TangentFit = void (*)(const CVertex*, int, const CVektor&, const CVektor&, CVertex[4]);

struct FitCase {
    const char* name;
    TangentFit fit;
};

using SampleTangentFit = void (*)(const CVertex*, const CVektor*, int, const CVektor&, const CVektor&, CVertex[4]);

// The fit with the central differences of the samples as their tangents.
template <SampleTangentFit FIT>
void WithCentralTangents(const CVertex* q, int n, const CVektor& t0, const CVektor& t1, CVertex out[4])
{
    std::vector<CVektor> tq(static_cast<size_t>(n));
    for (int k = 1; k < n - 1; ++k)
        tq[size_t(k)] = q[k + 1] - q[k - 1];
    FIT(q, tq.data(), n, t0, t1, out);
}

const FitCase kTangentFits[] = {{"end tangents", FitCubicWithEndTangents},
                                {"sample tangents", WithCentralTangents<FitCubicWithSampleTangents>},
                                {"planar", FitCubicPlanar},
                                {"planar with tangents", WithCentralTangents<FitCubicPlanarWithTangents>},
                                {"planar direct", FitCubicPlanarDirect}};

TEST(FitCubic, SpecialCasesOfTheTangentFits)
{
    const CVektor t0(1, 1, 0), t1(1, -1, 0);
    for (const FitCase& f : kTangentFits) {
        SCOPED_TRACE(f.name);
        // Collinear samples: the third points of the chord.
        const CVertex line[5] = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1.5, 0.0001, 0), CVertex(3, 0, 0),
                                 CVertex(6, 0, 0)};
        CVertex out[4];
        f.fit(line, 5, t0, t1, out);
        ExpectNear(out[0], CVertex(0, 0, 0));
        ExpectNear(out[1], CVertex(2, 0, 0));
        ExpectNear(out[2], CVertex(4, 0, 0));
        ExpectNear(out[3], CVertex(6, 0, 0));
        // Two samples: a third of the given vectors.
        f.fit(line, 2, CVektor(3, 0, 0), CVektor(0, 3, 0), out);
        ExpectNear(out[1], CVertex(1, 0, 0));
        ExpectNear(out[2], CVertex(1, -1, 0));
        // A closed run: a third of the (vanishing) chord along the tangents.
        const CVertex loop[4] = {CVertex(0, 0, 0), CVertex(1, 1, 0), CVertex(2, 0, 0), CVertex(0, 0, 0)};
        f.fit(loop, 4, t0, CVektor(), out);
        ExpectNear(out[1], CVertex(0, 0, 0));
        ExpectNear(out[2], CVertex(0, 0, 0));
    }
}

TEST(FitCubic, FitsFollowASampledCubic)
{
    const CVertex model[4] = {CVertex(0, 0, 0), CVertex(1, 1.5, 0), CVertex(3, 1.5, 0), CVertex(4, 0, 0)};
    const CCseg cubic(1, model, 3);
    std::vector<CVertex> q;
    for (int k = 0; k <= 20; ++k)
        q.push_back(cubic.GetPointAt(k / 20.0));
    const CVektor t0 = model[1] - model[0];
    const CVektor t1 = model[3] - model[2];
    for (const FitCase& f : kTangentFits) {
        SCOPED_TRACE(f.name);
        CVertex out[4];
        f.fit(q.data(), int(q.size()), t0, t1, out);
        EXPECT_EQ(out[0], model[0]);
        EXPECT_EQ(out[3], model[3]);
        // Chord-length parameters are not the model's: close, not exact
        // (the chord's third points would miss by more than 1).
        EXPECT_LT(Deviation(q, out), 0.05);
    }
    CVertex free[4];
    FitCubicFree(q.data(), int(q.size()), free);
    EXPECT_LT(Deviation(q, free), 0.01);
    const CEdge startDir(model[0], model[1]);
    const CEdge endDir(model[3], model[2]);
    CVertex along[4];
    FitCubicToCurveDirections(q.data(), int(q.size()), startDir, endDir, along);
    EXPECT_LT(Deviation(q, along), 0.01);
    EXPECT_NEAR(VectorLength(CrossProduct(along[1] - model[0], t0)), 0.0, 1e-9);
}

TEST(CCsegSimplify, StraightCubicsBecomeLines)
{
    // Three cubics whose points are equally spaced on one line.
    std::vector<CVertex> p;
    for (int k = 0; k <= 9; ++k)
        p.emplace_back(k, 2 * k, 0);
    CCseg chain(3, p.data(), 3);
    chain.Simplify(1e-3);
    EXPECT_EQ(chain.m_SegmentCount, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chain.GetSegmentDegree(i), 1);
    EXPECT_EQ(chain.m_PointCount, 4);
    ExpectNear(chain.GetEndPoint(), CVertex(9, 18, 0));
}

TEST(CCsegSimplify, MergesAndReducesWithinTolerance)
{
    // A quarter circle split into four cubics merges into one cubic.
    const CCseg arc(CCircle(CVertex(0, 0, 0), 10.0, 0.0, kCurveFittingPi / 2));
    CCseg split = arc;
    split.InsertBreakpoint(0.25 * split.m_EndParam);
    split.InsertBreakpoint(0.5 * split.m_EndParam);
    split.InsertBreakpoint(0.75 * split.m_EndParam);
    ASSERT_EQ(split.m_SegmentCount, 4);
    CCseg merged = split;
    merged.MergeSegmentsByFit(0.01, nullptr);
    EXPECT_EQ(merged.m_SegmentCount, 1);
    ExpectNear(merged.GetStartPoint(), CVertex(10, 0, 0), 1e-9);
    ExpectNear(merged.GetEndPoint(), CVertex(0, 10, 0), 1e-9);
    CCseg tangentRule = split;
    tangentRule.MergeSegments(0.01, nullptr);
    EXPECT_EQ(tangentRule.m_SegmentCount, 1);
    // Below the deviation of one cubic nothing merges.
    CCseg strict = split;
    strict.MergeSegmentsByFit(1e-9, nullptr);
    EXPECT_EQ(strict.m_SegmentCount, 4);

    // A degree-5 segment of a cubic's shape becomes a cubic.
    CCseg high = arc;
    high.ElevateSegmentDegree(0, 5);
    high.ReduceToCubics(0.05, nullptr);
    EXPECT_EQ(high.GetSegmentDegree(0), 3);
    EXPECT_EQ(high.m_PointCount, 4);
}

TEST(CCsegToArcsAndLines, ArcsForCurvesAndEdgesForLines)
{
    // A straight segment, then a half circle of radius 2 as cubics.
    const CCseg line(CVertex(-4, 0, 0), CVertex(2, 0, 0));
    const CCseg half(CCircle(CVertex(0, 0, 0), 2.0, 0.0, kCurveFittingPi));
    const CCseg chain(&line, &half);
    std::unique_ptr<CComposite> contour(chain.ToArcsAndLines(0.01));
    ASSERT_NE(contour, nullptr);
    ASSERT_GE(contour->Count(), 2);
    EXPECT_TRUE(contour->Element(0).IsEdge());
    ExpectNear(contour->GetStartPoint(), CVertex(-4, 0, 0), 1e-12);
    ExpectNear(contour->GetEndPoint(), CVertex(-2, 0, 0), 1e-9);
    for (int i = 1; i < contour->Count(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(contour->Element(i).IsCircle());
        const auto& arc = static_cast<const CCircle&>(contour->Element(i));
        EXPECT_NEAR(std::fabs(arc.m_Radius), 2.0, 0.01);
        ExpectNear(arc.m_Center, CVertex(0, 0, 0), 0.02);
    }
}

} // namespace
