// Bezier chain constructions: arcs, rounded and smoothed polylines, lead
// lines, fillets between curves, closing, corner rounding and cubic arcs.
#include <gtest/gtest.h>

#include "geometry/core/CDoubleArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/tests/SplineTestCurves.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

const double kPi = std::acos(-1.0);
// Handle length of the cubic for a quarter of the unit circle, 4/3 * tan(pi/8) = 0.5523. It scales
// with the radius, so the tests with radius 2 multiply it by 2.
const double kQuarterHandle = 4.0 / 3.0 * std::tan(kPi / 8);
constexpr double kCubicChainsTol = 1e-12;

// The points go in with their order and repetitions kept. The closed square below relies on this:
// it passes its first point again as the last.
CVertexArray Polyline(std::initializer_list<CVertex> pts)
{
    CVertexArray a;
    for (const CVertex& p : pts)
        a.Add(p);
    return a;
}




// The unit tangents on both sides of every inner breakpoint agree.
void ExpectTangentContinuous(const CCseg& c, double tol)
{
    // The loop runs over inner breakpoints, so a chain of one segment passes without a comparison,
    // and the seam of a closed chain is not covered.
    for (int i = 1; i < c.m_SegmentCount; ++i) {
        SCOPED_TRACE(i);
        const double t = c.m_Knots.GetBreakpoint(i);
        // The same parameter is evaluated once in the span that ends there and once in the span
        // that starts there. Normalizing drops the length, so a jump in speed between a line and
        // an arc is accepted, while a kink or a reversal fails.
        const CVektor in = Normalize(c.GetTangentAtInSpan(t, i - 1));
        const CVektor out = Normalize(c.GetTangentAtInSpan(t, i));
        ExpectNear(CVertex(in), CVertex(out), tol);
    }
}

TEST(CCsegArc, QuarterHalfAndReversedArcs)
{
    const CCseg quarter(CVertex(0, 0, 0), 0.0, kPi / 2, 1.0);
    // Stops the test here if the count is wrong, because the loop below indexes four control
    // points.
    ASSERT_EQ(quarter.m_SegmentCount, 1);
    const std::vector<CVertex> want = {CVertex(1, 0, 0), CVertex(1, kQuarterHandle, 0), CVertex(kQuarterHandle, 1, 0),
                                       CVertex(0, 1, 0)};
    const auto got = SplinePoints(quarter);
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ExpectNear(got[k], want[k], kCubicChainsTol);
    }
    EXPECT_DOUBLE_EQ(quarter.m_StartParam, 0.0);
    EXPECT_DOUBLE_EQ(quarter.m_EndParam, kPi / 2);

    struct Case {
        const char* name;
        double sweep;
        int segments;
    };
    // A sweep up to a quarter takes one cubic. An excess of 1e-7 still counts as a quarter instead
    // of adding a sliver segment, and a whole sweep of 1e-7 yields no segment at all.
    const Case cases[] = {{"just above a quarter within tolerance", kPi / 2 + 1e-7, 1},
                          {"half", kPi, 2},
                          {"three quarters", 1.5 * kPi, 3},
                          {"tiny sweep", 1e-7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CCseg arc(CVertex(2, 3, 1), 0.0, c.sweep, 2.0);
        EXPECT_EQ(arc.m_SegmentCount, c.segments);
        // The tiny sweep leaves an empty chain, which has no end points or tangents to compare.
        if (c.segments > 0) {
            ExpectNear(arc.GetStartPoint(), CVertex(4, 3, 1), kCubicChainsTol);
            ExpectNear(arc.GetEndPoint(), CVertex(2 + 2 * std::cos(c.sweep), 3 + 2 * std::sin(c.sweep), 1), 1e-12);
            ExpectTangentContinuous(arc, 1e-12);
        }
    }

    // a > b: clockwise from (0, r) to (r, 0) over the same range; parameter
    // t lies at the angle pi/2 - t.
    const CCseg back(CVertex(0, 0, 0), kPi / 2, 0.0, 3.0);
    ExpectNear(back.GetStartPoint(), CVertex(0, 3, 0), kCubicChainsTol);
    ExpectNear(back.GetEndPoint(), CVertex(3, 0, 0), kCubicChainsTol);
    EXPECT_DOUBLE_EQ(back.m_StartParam, 0.0);
    EXPECT_DOUBLE_EQ(back.m_EndParam, kPi / 2);
    // The expected point comes from the unit quarter and not from cos and sin, since a cubic only
    // approximates a circle. Both cubics have the same shape, traversed in opposite directions, so
    // the points agree to rounding once scaled by the radius 3.
    ExpectNear(back.GetPointAt(kPi / 2 - 0.3), CVertex(CVektor(quarter.GetPointAt(0.3)) * 3.0), 1e-12);
}

TEST(CCsegRoundedPolyline, ArcsPerCorner)
{
    struct Case {
        const char* name;
        CVertex c;
        std::vector<int> degrees;
    };
    // From (-10, 0) to (0, 0), then on to c.
    const Case cases[] = {{"90 degrees: one arc", CVertex(0, 10, 0), {1, 3, 1}},
                          {"120 degrees: two arcs", CVertex(-5, 5 * std::sqrt(3.0), 0), {1, 3, 3, 1}},
                          {"collinear: no arc", CVertex(10, 0, 0), {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CCseg chain(Polyline({CVertex(-10, 0, 0), CVertex(0, 0, 0), c.c}), 2.0);
        EXPECT_EQ(SplineDegrees(chain), c.degrees);
        EXPECT_EQ(chain.GetStartPoint(), CVertex(-10, 0, 0));
        EXPECT_EQ(chain.GetEndPoint(), c.c);
        // Pieces take one unit of parameter whatever their length: degrees 1, 3, 3, 1 end at 4.
        EXPECT_EQ(chain.m_EndParam, double(c.degrees.size()));
        ExpectTangentContinuous(chain, 1e-9);
    }
    // The quarter turn with radius 2: tangent points 2 from the corner.
    const CCseg right(Polyline({CVertex(-10, 0, 0), CVertex(0, 0, 0), CVertex(0, 10, 0)}), 2.0);
    // Neighbouring segments share their joint, so degrees 1, 3, 1 give six points: 0 and 5 are the
    // ends, 1 and 4 the tangent points, 2 and 3 the handles of the arc.
    const auto p = SplinePoints(right);
    ExpectNear(p[1], CVertex(-2, 0, 0), kCubicChainsTol);
    ExpectNear(p[4], CVertex(0, 2, 0), kCubicChainsTol);
    ExpectNear(p[2], CVertex(-2 + 2 * kQuarterHandle, 0, 0), 1e-12);

    // A setback beyond 0.8 of the shorter leg shrinks the radius.
    const CCseg tight(Polyline({CVertex(-1, 0, 0), CVertex(0, 0, 0), CVertex(0, 10, 0)}), 5.0);
    ExpectNear(tight.m_pPoints[1], CVertex(-0.8, 0, 0), 1e-12);
    ExpectTangentContinuous(tight, 1e-9);

    // A closed square starts and ends after the last corner's arc.
    const CCseg square(
        Polyline({CVertex(0, 0, 0), CVertex(4, 0, 0), CVertex(4, 4, 0), CVertex(0, 4, 0), CVertex(0, 0, 0)}), 1.0);
    EXPECT_EQ(SplineDegrees(square), (std::vector<int>{1, 3, 1, 3, 1, 3, 1, 3}));
    ExpectNear(square.GetStartPoint(), CVertex(1, 0, 0), kCubicChainsTol);
    ExpectNear(square.GetEndPoint(), CVertex(1, 0, 0), kCubicChainsTol);
    ExpectTangentContinuous(square, 1e-9);

    // Too few points or no radius: the plain polyline.
    const CCseg plain(Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 0)}), 0.0);
    EXPECT_EQ(SplineDegrees(plain), (std::vector<int>{1, 1}));
}

TEST(CCsegSmoothedPolyline, StraightLimitsAndSmoothTangents)
{
    const CVertexArray zig = Polyline({CVertex(0, 0, 0), CVertex(1, 1, 0), CVertex(2, 0, 0), CVertex(8, 0, 0),
                                       CVertex(9, 1, 0)});
    // The second argument is the angle limit and the third the length limit. Zero switches a limit
    // off, so all four edges become cubics.
    const CCseg smooth(zig, 0.0, 0.0);
    EXPECT_EQ(SplineDegrees(smooth), (std::vector<int>{3, 3, 3, 3}));
    ExpectTangentContinuous(smooth, 1e-9);
    // The chain passes through the given points unchanged, with point i at parameter i.
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(smooth.GetPointAt(i), zig[i]);

    // The long edge becomes straight and imposes its direction.
    const CCseg limited(zig, 0.0, 5.0);
    EXPECT_EQ(SplineDegrees(limited), (std::vector<int>{3, 3, 1, 3}));
    ExpectTangentContinuous(limited, 1e-9);

    // Turning by 90 degrees at (1, 1) exceeds an angle limit of 1 radian,
    // 45 degrees at (2, 0) and (8, 0) do not.
    const CCseg sharp(zig, 1.0, 0.0);
    // Both edges that meet at the sharp corner turn straight, not just one of them.
    EXPECT_EQ(SplineDegrees(sharp), (std::vector<int>{1, 1, 3, 3}));
    // The cubic after the straight edge leaves along it.
    ExpectNear(CVertex(Normalize(sharp.GetTangentAtInSpan(2.0, 2))), CVertex(Normalize(CVektor(1, -1, 0))), 1e-9);
}

TEST(CCsegCornerRadii, ContourOfRoundedCorners)
{
    // One radius per polyline point in the same order; the zeros belong to the two ends, which
    // have no corner to round.
    CDoubleArray radii;
    for (double r : {0.0, 1.0, 0.0})
        radii.Add(r);
    const CCseg chain(Polyline({CVertex(0, 0, 0), CVertex(5, 0, 0), CVertex(5, 5, 0)}), radii);
    EXPECT_EQ(SplineDegrees(chain), (std::vector<int>{1, 3, 1}));
    ExpectNear(chain.GetStartPoint(), CVertex(0, 0, 0), kCubicChainsTol);
    ExpectNear(chain.GetEndPoint(), CVertex(5, 5, 0), kCubicChainsTol);
    ExpectTangentContinuous(chain, 1e-6);
}

TEST(CCsegLeadLines, LeadInAndLeadOut)
{
    const CCseg arc(CVertex(0, 0, 0), 0.0, kPi / 2, 1.0);
    // The lead line is 2 long but takes one unit of parameter, placed before the arc as [-1, 0].
    // The arc keeps its own range, so parameters already known on it stay valid.
    const CCseg in(CVertex(1, -2, 0), arc);
    EXPECT_EQ(SplineDegrees(in), (std::vector<int>{1, 3}));
    EXPECT_EQ(in.GetStartPoint(), CVertex(1, -2, 0));
    const std::vector<double> inKnots = SplineBreakpoints(in);
    ASSERT_EQ(inKnots.size(), 3u);
    EXPECT_DOUBLE_EQ(inKnots[0], -1.0);
    EXPECT_DOUBLE_EQ(inKnots[2], kPi / 2);
    EXPECT_DOUBLE_EQ(in.m_StartParam, -1.0);

    // The lead-out mirrors this: the line is 3 long and takes one unit after the end of the arc.
    const CCseg out(arc, CVertex(-3, 1, 0));
    EXPECT_EQ(SplineDegrees(out), (std::vector<int>{3, 1}));
    EXPECT_EQ(out.GetEndPoint(), CVertex(-3, 1, 0));
    EXPECT_DOUBLE_EQ(out.m_EndParam, kPi / 2 + 1.0);

    // From the chain's own start point: a plain copy.
    const CCseg copy(CVertex(1, 0, 0), arc);
    EXPECT_EQ(SplinePoints(copy), SplinePoints(arc));
    EXPECT_EQ(SplineBreakpoints(copy), SplineBreakpoints(arc));
}

TEST(CCsegFillet, BetweenTwoLines)
{
    const CCseg first(CVertex(-10, 0, 0), CVertex(0, 0, 0));
    const CCseg second(CVertex(0, 0, 0), CVertex(0, 10, 0));
    const CCseg fillet(first, second, -2.0);
    EXPECT_EQ(SplineDegrees(fillet), (std::vector<int>{1, 3, 1}));
    // Two points of each line and the two inner handles of the arc; the tangent points are shared
    // with the arc and not stored twice.
    EXPECT_EQ(fillet.m_PointCount, 2 + 2 + 2);
    ExpectNear(fillet.m_pPoints[1], CVertex(-2, 0, 0), 1e-6);
    ExpectNear(fillet.m_pPoints[4], CVertex(0, 2, 0), 1e-6);
    ExpectNear(fillet.m_pPoints[2], CVertex(-2 + 2 * kQuarterHandle, 0, 0), 1e-6);
    EXPECT_EQ(fillet.GetStartPoint(), CVertex(-10, 0, 0));
    EXPECT_EQ(fillet.GetEndPoint(), CVertex(0, 10, 0));
    EXPECT_EQ(fillet.m_EndParam, 3.0);
}

TEST(CCsegEdits, CloseJoinAndRoundCorners)
{
    CCseg open(Polyline({CVertex(0, 0, 0), CVertex(4, 0, 0), CVertex(4, 3, 0)}));
    // The copy is taken first because CloseWithLine changes the chain in place.
    CCseg near = open;
    // The gap from (4, 3) back to (0, 0) is exactly 5. A tolerance just above it treats the chain
    // as closed and adds nothing, while a tolerance equal to the gap still adds the closing line.
    near.CloseWithLine(5.0 + 1e-9);
    EXPECT_EQ(near.m_SegmentCount, 2);
    open.CloseWithLine(5.0);
    EXPECT_EQ(SplineDegrees(open), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(open.GetEndPoint(), CVertex(0, 0, 0));
    EXPECT_EQ(SplineBreakpoints(open), (std::vector<double>{0, 1, 2, 3}));

    CCseg through(Polyline({CVertex(0, 0, 0), CVertex(4, 0, 0)}));
    // A line is added at both ends, from the point to the old start and from the old end to the
    // point. The original span keeps [0, 1], so the new ones lie at [-1, 0] and [1, 2].
    through.JoinEndsThroughPoint(CVertex(2, -3, 0));
    EXPECT_EQ(SplineDegrees(through), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(SplineBreakpoints(through), (std::vector<double>{-1, 0, 1, 2}));
    EXPECT_EQ(through.GetStartPoint(), CVertex(2, -3, 0));
    EXPECT_EQ(through.GetEndPoint(), CVertex(2, -3, 0));

    // The right-angle corner at breakpoint 1 with radius 1.
    const CCseg corner(Polyline({CVertex(-5, 0, 0), CVertex(0, 0, 0), CVertex(0, 5, 0)}));
    CCseg byBreakpoint = corner;
    EXPECT_EQ(byBreakpoint.RoundBreakpoint(1.0, 1.0), 1);
    EXPECT_EQ(SplineDegrees(byBreakpoint), (std::vector<int>{1, 3, 1}));
    ExpectNear(byBreakpoint.m_pPoints[1], CVertex(-1, 0, 0), kCubicChainsTol);
    ExpectNear(byBreakpoint.m_pPoints[4], CVertex(0, 1, 0), kCubicChainsTol);
    // The setback of 1 on legs of length 5 is 0.2 of a unit span, so the arc takes [0.8, 1.2]. The
    // outer breakpoints 0 and 2 do not move.
    EXPECT_EQ(SplineBreakpoints(byBreakpoint), (std::vector<double>{0, 0.8, 1.2, 2}));
    ExpectTangentContinuous(byBreakpoint, 1e-12);
    CCseg tooBig = corner;
    // Radius 10 needs a setback of 10 on legs of length 5. The call returns 0 and leaves the chain
    // as it was, unlike the rounded polyline above, which shrinks the radius.
    EXPECT_EQ(tooBig.RoundBreakpoint(1.0, 10.0), 0);
    EXPECT_EQ(SplinePoints(tooBig), SplinePoints(corner));

    CCseg bySearch = corner;
    EXPECT_EQ(bySearch.RoundCornerAt(1.0, 1.0), 1);
    EXPECT_EQ(SplineDegrees(bySearch), (std::vector<int>{1, 3, 1}));
    ExpectNear(bySearch.m_pPoints[1], CVertex(-1, 0, 0), 1e-6);
    ExpectNear(bySearch.m_pPoints[4], CVertex(0, 1, 0), 1e-6);
    ExpectTangentContinuous(bySearch, 1e-6);
    // A smooth point with a larger radius of curvature needs nothing.
    CCseg arc(CVertex(0, 0, 0), 0.0, kPi, 5.0);
    const auto before = SplinePoints(arc);
    // The result 1 also covers a chain that needed no change, so it cannot be read as a sign that
    // the points were modified.
    EXPECT_EQ(arc.RoundCornerAt(1.0, 1.0), 1);
    EXPECT_EQ(SplinePoints(arc), before);
}

TEST(CubicArcBetween, QuarterArcsAndSplitting)
{
    // The caller sets the ends in slots 0 and 3, and the call fills the handles. Seven slots leave
    // room for two cubics with a shared joint, 2 * 3 + 1.
    CVertex pts[7] = {CVertex(1, 0, 0), CVertex(), CVertex(), CVertex(0, 1, 0)};
    EXPECT_EQ(CubicArcBetween(pts, 1.0), 1);
    ExpectNear(pts[1], CVertex(1, kQuarterHandle, 0), 1e-12);
    ExpectNear(pts[2], CVertex(kQuarterHandle, 1, 0), 1e-12);

    // Clockwise the other way round: from (1, 0) to (-1, 0) through (0, -1).
    CVertex half[7] = {CVertex(1, 0, 0), CVertex(), CVertex(), CVertex(-1, 0, 0)};
    // The half circle needs two cubics, so slot 3 changes its role: it held the end point on entry
    // and now holds the joint (0, -1), with the end moved to slot 6.
    EXPECT_EQ(CubicArcBetween(half, -1.0), 2);
    ExpectNear(half[3], CVertex(0, -1, 0), 1e-12);
    ExpectNear(half[6], CVertex(-1, 0, 0), 1e-12);

    CVertex same[7] = {CVertex(1, 1, 0), CVertex(), CVertex(), CVertex(1, 1, 0)};
    // Coinciding ends define no arc, reported as zero cubics.
    EXPECT_EQ(CubicArcBetween(same, 1.0), 0);

    const CVertex corner[3] = {CVertex(-5, 0, 0), CVertex(0, 0, 0), CVertex(0, 5, 0)};
    CVertex out[7];
    // The result is the arc alone, without the straight remainders of the legs. One cubic uses
    // slots 0 to 3, running from one tangent point to the other.
    EXPECT_EQ(FilletCornerArc(corner, 2.0, out), 1);
    ExpectNear(out[0], CVertex(-2, 0, 0), 1e-12);
    ExpectNear(out[3], CVertex(0, 2, 0), 1e-12);
    ExpectNear(out[1], CVertex(-2 + 2 * kQuarterHandle, 0, 0), 1e-12);
}

} // namespace
