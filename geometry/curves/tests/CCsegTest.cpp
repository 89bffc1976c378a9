// Spline base and Bezier chains: construction, evaluation, breakpoints,
// trimming, reversal, degree changes, lengths and polylines, archive layouts
// of every document version and damaged records, joining curves.
#include <gtest/gtest.h>

#include "ArchiveRoundTrip.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/tests/SplineTestCurves.h"
#include "platform/CArchive.h"
#include "platform/CArray.h"
#include "platform/CFile.h"
#include "platform/CObArray.h"
#include "platform/CObList.h"
#include "platform/Exceptions.h"

#include <climits>
#include <random>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Bound for breakpoints and lengths; points mostly use the default tolerance of ExpectNear or one
// given at the call.
constexpr double kCCsegTol = 1e-12;

// Goes to m_SegmentCount inclusive, since n segments have n + 1 breakpoints. A knot vector with
// more spans than the chain has segments is read only that far.
std::vector<double> Breakpoints(const CSpline& c)
{
    std::vector<double> out;
    for (int i = 0; i <= c.m_SegmentCount; ++i)
        out.push_back(c.m_Knots.GetBreakpoint(i));
    return out;
}

std::vector<int> Degrees(const CSpline& c)
{
    std::vector<int> out;
    for (int i = 0; i < c.m_SegmentCount; ++i)
        out.push_back(c.GetSegmentDegree(i));
    return out;
}

// Copies the flat control point array. Neighbouring segments share their joint, so a chain has its
// degree sum + 1 points.
std::vector<CVertex> Points(const CSpline& c)
{
    return std::vector<CVertex>(c.m_pPoints.get(), c.m_pPoints.get() + c.m_PointCount);
}

// Sets the document version for one test and restores it afterwards.
struct FileVersionScope {
    // The initializer stores the old version before the body overwrites it. Scopes may be nested,
    // as they unwind in reverse order: after 280 and then 271 the inner one puts back 280 and the
    // outer one the first value.
    explicit FileVersionScope(int v) : saved(g_FileVersion) { g_FileVersion = v; }
    ~FileVersionScope() { g_FileVersion = saved; }
    int saved;
};

TEST(CCseg, RectangleOfABox)
{
    // The outline starts at the corner (xmin, ymax) and first runs towards xmax. The start corner
    // is stored again at the end, so four straight segments have five points and corner i lies at
    // parameter i.
    const CCseg rect(CBox2D(0, 2, 0, 1));
    EXPECT_EQ(rect.m_SegmentCount, 4);
    EXPECT_EQ(rect.m_PointCount, 5);
    EXPECT_EQ(rect.GetStartPoint(), CVertex(0, 1, 0));
    EXPECT_EQ(rect.GetEndPoint(), CVertex(0, 1, 0));
    const CVertex corners[5] = {CVertex(0, 1, 0), CVertex(2, 1, 0), CVertex(2, 0, 0), CVertex(0, 0, 0),
                                CVertex(0, 1, 0)};
    for (int i = 0; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rect.GetPointAt(i), corners[i]);
    }
    EXPECT_EQ(Breakpoints(rect), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(rect.m_StartParam, 0.0);
    EXPECT_EQ(rect.m_EndParam, 4.0);
    EXPECT_TRUE(rect.m_Knots.IsUniform());
    EXPECT_DOUBLE_EQ(rect.GetLength(), 6.0);
    ExpectNear(rect.GetPointAt(0.25), CVertex(0.5, 1, 0));
    // Straight segments have no curvature, and the radius is then reported as the NO_RADIUS value
    // instead of a division by zero.
    EXPECT_EQ(rect.GetMaxCurvature(), 0.0);
    EXPECT_EQ(rect.GetMinRadius(), CSpline::NO_RADIUS);
    EXPECT_EQ(rect.GetRadiusAt(0.5), CSpline::NO_RADIUS);
    EXPECT_EQ(rect.IsSpline(), 1);
    EXPECT_EQ(rect.IsCseg(), 1);
    EXPECT_EQ(rect.GetKnotCount(), 5);
    EXPECT_EQ(rect.GetDegreeSum(), 4);
    EXPECT_EQ(rect.GetMaxDegree(), 1);
    EXPECT_EQ(rect.GetMinDegree(), 1);
    // With no segments there is no minimum to find and the result is INT_MAX, so a caller has to
    // check for an empty chain before using it as a degree.
    EXPECT_EQ(CCseg().GetMinDegree(), INT_MAX);
}

TEST(CCseg, Constructors)
{
    const CCseg line(CVertex(1, 2, 3), CVertex(4, 6, 3));
    EXPECT_EQ(Degrees(line), std::vector<int>{1});
    EXPECT_EQ(line.GetEndPoint(), CVertex(4, 6, 3));
    EXPECT_DOUBLE_EQ(line.GetLength(), 5.0);

    CEdge edge(CVertex(0, 0, 0), CVertex(0, 3, 0));
    edge.m_Color = 0x123456;
    const CCseg fromEdge(static_cast<const CGeo&>(edge));
    EXPECT_EQ(fromEdge.m_Color, 0x123456u);
    EXPECT_EQ(Points(fromEdge), (std::vector<CVertex>{CVertex(0, 0, 0), CVertex(0, 3, 0)}));

    CVertexArray poly;
    for (const CVertex& p : {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 0)})
        poly.Add(p);
    const CCseg polyline(poly);
    EXPECT_EQ(Degrees(polyline), (std::vector<int>{1, 1}));
    EXPECT_EQ(Breakpoints(polyline), (std::vector<double>{0, 1, 2}));

    CByteArray bytes;
    bytes.Add(2);
    // The same three points give two straight segments without degree bytes and one quadratic with
    // the byte 2. Its middle is 0.25 p0 + 0.5 p1 + 0.25 p2 = (0.75, 0.25, 0).
    const CCseg quad(poly, bytes);
    EXPECT_EQ(Degrees(quad), std::vector<int>{2});
    ExpectNear(quad.GetPointAt(0.5), CVertex(0.75, 0.25, 0));

    // The arc's cubic pieces lie on the circle.
    CCircle arc(CVertex(1, 1, 0), 2.0, 0.0, PI);
    arc.m_Color = 7;
    const CCseg fromArc(arc);
    EXPECT_EQ(Degrees(fromArc), (std::vector<int>{3, 3}));
    EXPECT_EQ(fromArc.m_PointCount, 7);
    EXPECT_EQ(fromArc.m_Color, 7u);
    for (double t : {0.0, 0.3, 1.0, 1.7, 2.0}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(PointDistance(fromArc.GetPointAt(t), CVertex(1, 1, 0)), 2.0, 1e-3);
    }
    EXPECT_NEAR(fromArc.GetMaxCurvature(), 0.5, 0.01);

    // The copy and CopyGeo keep everything, with a table of its own.
    CCseg chain = TestMixedChain();
    chain.m_Name = "profile";
    chain.m_Closed = 1;
    std::unique_ptr<CGeo> copy(CopyGeo(chain));
    auto* c = dynamic_cast<CCseg*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Points(*c), Points(chain));
    EXPECT_EQ(Degrees(*c), Degrees(chain));
    EXPECT_EQ(Breakpoints(*c), Breakpoints(chain));
    EXPECT_EQ(c->m_Name, CString("profile"));
    EXPECT_EQ(c->m_Closed, 1);
    // The table holds pointers into the point array, so a copy has to rebuild it over its own
    // points. Segment 1 starts at offset 3 because it shares the last point of the cubic before
    // it.
    EXPECT_NE(c->m_ppSegmentPoints[1], chain.m_ppSegmentPoints[1]);
    EXPECT_EQ(c->m_ppSegmentPoints[1], c->m_pPoints.get() + 3);
    CCseg assigned;
    assigned = chain;
    EXPECT_EQ(Points(assigned), Points(chain));
    EXPECT_EQ(assigned.GetPointAt(2.5), chain.GetPointAt(2.5));
}

TEST(CCseg, EvaluationAndDerivatives)
{
    const CCseg cubic = TestCubic();
    // B(u) by de Casteljau at u = 0.25.
    CVertex p[4] = {CVertex(0, 0, 0), CVertex(1, 2, 0), CVertex(3, 2, 1), CVertex(4, 0, 1)};
    // De Casteljau's repeated interpolation is an independent way to the point, here (0.90625,
    // 1.125, 0.15625).
    ExpectNear(cubic.GetPointAt(0.25), DeCasteljau(p, 3, 0.25));
    // The end tangents are 3(p1 - p0) and 3(p3 - p2). The second derivative at the start is 6(p0 -
    // 2 p1 + p2) = 6(1, -2, 1).
    ExpectNear(CVertex(cubic.GetTangentAt(0.0)), CVertex(3, 6, 0));
    ExpectNear(CVertex(cubic.GetTangentAt(1.0)), CVertex(3, -6, 0));
    ExpectNear(CVertex(cubic.SecondDerivativeAt(0.0)), CVertex(6 * 1, 6 * -2, 6 * 1));
    CVektor d[2];
    cubic.EvaluateDerivatives(0.5, d);
    ExpectNear(CVertex(d[0]), CVertex(cubic.GetTangentAt(0.5)));
    ExpectNear(CVertex(d[1]), CVertex(cubic.SecondDerivativeAt(0.5)));

    // On breakpoints 0 and 2 the derivative is half as long, the second a
    // quarter; a uniform chain is not divided.
    CCseg stretched = TestCubic();
    // Only the parameter range changes: t = 1 now maps to u = 0.5. By the chain rule a derivative
    // with respect to t carries a factor 1/2 for each order, which gives the 0.5 and 0.25 below.
    stretched.SetParamRange(0.0, 2.0);
    ExpectNear(CVertex(stretched.GetTangentAt(1.0)), CVertex(cubic.GetTangentAt(0.5) * 0.5));
    ExpectNear(CVertex(stretched.SecondDerivativeAt(1.0)), CVertex(cubic.SecondDerivativeAt(0.5) * 0.25));
    ExpectNear(stretched.GetPointAt(1.0), cubic.GetPointAt(0.5));

    // At a corner the span chooses the side.
    const CCseg rect(CBox2D(0, 2, 0, 1));
    // Parameter 1 belongs to two sides of the rectangle with different directions. Span 0 gives
    // the side arriving at the corner, (2, 0, 0), span 1 the side leaving it, (0, -1, 0).
    ExpectNear(CVertex(rect.GetTangentAtInSpan(1.0, 0)), CVertex(2, 0, 0));
    ExpectNear(CVertex(rect.GetTangentAtInSpan(1.0, 1)), CVertex(0, -1, 0));

    // Curvature of the cubic at its start: |d1 x d2| / |d1|^3.
    const CVektor c = CrossProduct(CVektor(3, 6, 0), CVektor(6, -12, 6));
    EXPECT_NEAR(cubic.GetCurvatureAt(0.0), VectorLength(c) / std::pow(VectorLength(CVektor(3, 6, 0)), 3), 1e-12);
    EXPECT_NEAR(cubic.GetRadiusAt(0.0), 1.0 / cubic.GetCurvatureAt(0.0), 1e-9);

    // Segment points: j = -1 is the last point, the next segment's first.
    const CCseg chain = TestMixedChain();
    EXPECT_EQ(chain.GetSegmentPoint(0, -1), CVertex(3, 0, 0));
    EXPECT_EQ(chain.GetSegmentPoint(1, 0), CVertex(3, 0, 0));
    EXPECT_EQ(chain.GetSegmentPoint(2, -1), CVertex(8, 0, 2));
    EXPECT_EQ(chain.GetDegreeAt(2.5), 1);
    EXPECT_EQ(chain.GetDegreeAt(0.7), 3);
    EXPECT_EQ(chain.GetSegmentDegree(99), 1); // clamped to the last segment
}

TEST(CCseg, InsertBreakpointKeepsTheCurve)
{
    const CCseg original = TestCubic();
    CCseg split = TestCubic();
    // The split turns four points into seven: two cubics with one joint between them. The range
    // stays 0 to 1 and the new breakpoint is the split parameter itself.
    split.InsertBreakpoint(0.5);
    EXPECT_EQ(split.m_SegmentCount, 2);
    EXPECT_EQ(split.m_PointCount, 7);
    EXPECT_EQ(Degrees(split), (std::vector<int>{3, 3}));
    EXPECT_EQ(Breakpoints(split), (std::vector<double>{0, 0.5, 1}));
    // The step is 1/16, which is exact in binary, so the loop does reach 1.0 and also lands on the
    // new breakpoint at 0.5.
    for (double t = 0.0; t <= 1.0; t += 0.0625) {
        SCOPED_TRACE(t);
        ExpectNear(split.GetPointAt(t), original.GetPointAt(t));
        ExpectNear(CVertex(split.GetTangentAt(t)), CVertex(original.GetTangentAt(t)), 1e-11);
    }

    // On a chain with breakpoints 0, 1, 2: the ends and an existing
    // breakpoint change nothing.
    const CVertex p[3] = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 0)};
    const CCseg two(2, p, 1);
    for (double t : {0.0, 1.0, 2.0, -1.0, 3.0}) {
        SCOPED_TRACE(t);
        CCseg c = two;
        c.InsertBreakpoint(t);
        EXPECT_EQ(Points(c), Points(two));
        EXPECT_EQ(Breakpoints(c), Breakpoints(two));
    }

    // A split in the middle segment of a mixed chain moves the later points.
    const CCseg mixed = TestMixedChain();
    CCseg m2 = TestMixedChain();
    // 1.25 is the middle of the second span, 0.5 to 2. The cut adds three points there, so the
    // points of the straight segment move three places on and the segment table has to follow.
    m2.InsertBreakpoint(1.25);
    EXPECT_EQ(Degrees(m2), (std::vector<int>{3, 3, 3, 1}));
    EXPECT_EQ(Breakpoints(m2), (std::vector<double>{0, 0.5, 1.25, 2, 3}));
    for (double t : {0.1, 0.9, 1.25, 1.8, 2.5, 3.0}) {
        SCOPED_TRACE(t);
        ExpectNear(m2.GetPointAt(t), mixed.GetPointAt(t), 1e-12);
    }
}

TEST(CCseg, TrimReverseAndReparametrize)
{
    const CCseg mixed = TestMixedChain();
    CCseg trimmed = TestMixedChain();
    // The cuts fall in the first and the last segment, and the breakpoints 0.5 and 2 between them
    // survive. The range keeps its values, so both chains can be compared at the same parameters.
    trimmed.TrimToRange(0.25, 2.5);
    EXPECT_EQ(Breakpoints(trimmed), (std::vector<double>{0.25, 0.5, 2, 2.5}));
    EXPECT_EQ(trimmed.m_StartParam, 0.25);
    EXPECT_EQ(trimmed.m_EndParam, 2.5);
    for (double t : {0.25, 0.4, 1.0, 2.2, 2.5}) {
        SCOPED_TRACE(t);
        ExpectNear(trimmed.GetPointAt(t), mixed.GetPointAt(t), 1e-12);
    }
    CCseg full = TestMixedChain();
    full.TrimToRange(0.0, 3.0);
    // A trim to the full range has nothing to cut, so the points must be identical and not merely
    // close.
    EXPECT_EQ(Points(full), Points(mixed));

    // Reversing runs the curve backwards over the mirrored range; twice is
    // the identity.
    CCseg rev = TestMixedChain();
    // A breakpoint b moves to 3 - b, so 0, 0.5, 2, 3 become 0, 1, 2.5, 3. Bezier points just
    // change their order, with no arithmetic, which is why two reversals are compared with ==
    // here.
    rev.Reverse();
    EXPECT_EQ(Degrees(rev), (std::vector<int>{1, 3, 3}));
    EXPECT_EQ(Breakpoints(rev), (std::vector<double>{0, 1, 2.5, 3}));
    for (double t : {0.0, 0.7, 1.9, 2.8}) {
        SCOPED_TRACE(t);
        ExpectNear(rev.GetPointAt(3.0 - t), mixed.GetPointAt(t), 1e-12);
    }
    rev.Reverse();
    EXPECT_EQ(Degrees(rev), Degrees(mixed));
    EXPECT_EQ(Points(rev), Points(mixed));
    EXPECT_EQ(Breakpoints(rev), Breakpoints(mixed));
    EXPECT_EQ(rev.m_StartParam, mixed.m_StartParam);
    EXPECT_EQ(rev.m_EndParam, mixed.m_EndParam);

    // Breakpoints in proportion to length: the rectangle's sides 2, 1, 2, 1.
    CCseg rect(CBox2D(0, 2, 0, 1));
    // The breakpoints are the running lengths 0, 2, 3, 5, 6 divided by the total 6, so the knots
    // end at 1. As m_EndParam still says 4, a caller has to set the range before evaluating by it.
    rect.ReparametrizeByLength();
    const std::vector<double> b = Breakpoints(rect);
    const std::vector<double> expected{0, 2.0 / 6, 3.0 / 6, 5.0 / 6, 1};
    for (size_t i = 0; i < b.size(); ++i)
        EXPECT_NEAR(b[i], expected[i], kCCsegTol);
    EXPECT_EQ(rect.m_EndParam, 4.0); // the range is the caller's business

    // A chain without length keeps its breakpoints.
    const CVertex same[3] = {CVertex(1, 1, 1), CVertex(1, 1, 1), CVertex(1, 1, 1)};
    CCseg point(2, same, 1);
    // The total length is 0 here, and dividing by it would turn the breakpoints into NaN.
    point.ReparametrizeByLength();
    EXPECT_EQ(Breakpoints(point), (std::vector<double>{0, 1, 2}));
}

TEST(CCseg, DegreeElevationAndReduction)
{
    const CCseg mixed = TestMixedChain();
    CCseg c = TestMixedChain();
    // Degrees 3, 3, 1 become 4, 4, 2, whose sum is 10, so there are 11 points. The shape stays the
    // same, and this is what lets ReduceDegree find its way back within rounding.
    c.ElevateAllByOne();
    EXPECT_EQ(Degrees(c), (std::vector<int>{4, 4, 2}));
    EXPECT_EQ(c.m_PointCount, 11);
    for (double t : {0.1, 0.5, 1.3, 2.6}) {
        SCOPED_TRACE(t);
        ExpectNear(c.GetPointAt(t), mixed.GetPointAt(t), 1e-12);
    }
    c.ReduceDegree();
    EXPECT_EQ(Degrees(c), Degrees(mixed));
    const std::vector<CVertex> back = Points(c);
    ASSERT_EQ(back.size(), size_t(mixed.m_PointCount));
    for (size_t k = 0; k < back.size(); ++k) {
        SCOPED_TRACE(k);
        ExpectNear(back[k], mixed.m_pPoints[k], 1e-12);
    }

    CCseg e = TestMixedChain();
    e.ElevateToMaxDegree();
    EXPECT_EQ(Degrees(e), (std::vector<int>{3, 3, 3}));
    ExpectNear(e.GetPointAt(2.5), mixed.GetPointAt(2.5));
    e.ElevateSegmentDegree(0, 2); // not higher: nothing
    e.ElevateSegmentDegree(5, 9); // no such segment
    EXPECT_EQ(Degrees(e), (std::vector<int>{3, 3, 3}));

    // A cubic with equally spaced points on a line is a straight segment.
    const CVertex line[4] = {CVertex(0, 0, 0), CVertex(1, 1, 0), CVertex(2, 2, 0), CVertex(3, 3, 0)};
    CCseg straight(1, line, 3);
    // Reduction goes on while the shape allows it, here from 3 down to 1 in one call. The equal
    // spacing matters: it makes the cubic run along the line at constant speed, just like the
    // straight segment.
    straight.ReduceDegree();
    EXPECT_EQ(Degrees(straight), std::vector<int>{1});
    EXPECT_EQ(Points(straight), (std::vector<CVertex>{CVertex(0, 0, 0), CVertex(3, 3, 0)}));
}

TEST(CSpline, DefaultsAndLengths)
{
    // A spline without points answers with the origin, length 0 and a polyline of a single point.
    // The degree array and the copy come back as null, so callers of those two have to check.
    const CSpline s;
    EXPECT_EQ(s.m_StartParam, 0.0);
    EXPECT_EQ(s.m_EndParam, 1.0);
    EXPECT_EQ(s.m_PointCount, 0);
    EXPECT_EQ(s.m_ppSegmentPoints, nullptr);
    EXPECT_EQ(s.GetStartPoint(), ORIGIN);
    EXPECT_EQ(s.GetEndPoint(), ORIGIN);
    EXPECT_EQ(s.GetLength(), 0.0);
    std::unique_ptr<CVertexArray> poly(s.ToPolyline(3, 0.1, 1000.0));
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetSize(), 1);
    EXPECT_EQ(s.GetMinRadius(), CSpline::NO_RADIUS);
    EXPECT_EQ(s.NewDegreeArray(), nullptr);
    EXPECT_EQ(CopyGeo(s), nullptr); // a plain spline is not copied

    // The cubic's length agrees with a fine polygon; the cumulative lengths
    // end with the whole length.
    const CCseg cubic = TestCubic();
    // The polygon's vertices lie on the curve, so it can come out slightly short but never too
    // long. With 10000 chords the error is far below the 0.01 allowed.
    double fine = 0.0;
    for (int k = 0; k < 10000; ++k)
        fine += PointDistance(cubic.GetPointAt(k / 10000.0), cubic.GetPointAt((k + 1) / 10000.0));
    EXPECT_NEAR(cubic.GetLength(), fine, 0.01);
    const CCseg mixed = TestMixedChain();
    // One value more than there are segments: entry i is the length up to breakpoint i. The caller
    // owns the array and frees it with delete[].
    std::unique_ptr<double[]> lengths(mixed.GetCumulativeLengths());
    EXPECT_EQ(lengths[0], 0.0);
    EXPECT_NEAR(lengths[3] - lengths[2], 2.0, kCCsegTol); // the straight segment
    EXPECT_NEAR(lengths[3], mixed.GetLength(), 0.05);

    // Chord counts: 1 for a straight segment, never above 30.
    EXPECT_EQ(mixed.SegmentCountForTolerance(2.0, 3.0, 1e-9), 1);
    EXPECT_EQ(cubic.SegmentCountForTolerance(0.0, 1.0, 1e-12), CSpline::MAX_SEGMENT_CHORDS);
    // A tolerance of 0 gives one chord and is not treated as an endless demand for precision.
    EXPECT_EQ(cubic.SegmentCountForTolerance(0.0, 1.0, 0.0), 1);
    EXPECT_GE(cubic.SegmentCountForTolerance(0.0, 1.0, 0.01), 2);
    // The count is the straight distance between the two ends divided by the step and rounded up:
    // sqrt(17) = 4.12 gives 5. An empty range or a zero step yields 1, and a tiny step stops at
    // one million.
    EXPECT_EQ(cubic.StepCount(0.0, 1.0, 1.0), int(std::ceil(PointDistance(CVertex(0, 0, 0), CVertex(4, 0, 1)))));
    EXPECT_EQ(cubic.StepCount(0.5, 0.5, 1.0), 1);
    EXPECT_EQ(cubic.StepCount(0.0, 1.0, 0.0), 1);
    EXPECT_EQ(cubic.StepCount(0.0, 1.0, 1e-12), 1000000);

    // A partial range: start and end point follow it.
    CCseg part = TestCubic();
    part.SetStartParam(0.25);
    part.SetEndParam(0.75);
    EXPECT_EQ(part.GetStartPoint(), cubic.GetPointAt(0.25));
    EXPECT_EQ(part.GetEndPoint(), cubic.GetPointAt(0.75));
}

TEST(CSpline, PolylineChordCounts)
{
    // A count above 0 sets the chords for a segment, up to 30. Otherwise tolerance and step
    // decide: with the loose tolerance, step 0.5 gives 4.12 / 0.5 = 8.25, rounded up to 9. Step
    // 0.001 asks for 4124 chords, which shows that the limit of 30 does not bind the step.
    const CCseg cubic = TestCubic();
    struct Case {
        const char* name;
        int count;
        double tol;
        double step;
        int minChords;
        int maxChords;
    };
    const Case cases[] = {
        {"count 3, loose tolerance", 3, 100.0, 1000.0, 3, 3},
        {"count 0 and step 0.5", 0, 100.0, 0.5, 9, 9},
        {"huge count capped", 1000000, 0.1, 1000.0, 30, 30},
        {"largest count capped", INT_MAX, 0.1, 1000.0, 30, 30},
        {"automatic tolerance", -1, 0.0, 1000.0, 1, 30},
        {"negative count, tiny step", -5, 100.0, 0.001, 30, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVertexArray> poly(cubic.ToPolyline(c.count, c.tol, c.step));
        ASSERT_NE(poly, nullptr);
        // A polyline has one point more than it has chords. Its first and last point must equal
        // the curve's ends exactly, so that neighbouring polylines meet.
        const int chords = int(poly->GetSize()) - 1;
        EXPECT_GE(chords, c.minChords);
        EXPECT_LE(chords, c.maxChords);
        EXPECT_EQ(poly->GetAt(0), cubic.GetStartPoint());
        EXPECT_EQ(poly->GetAt(poly->GetSize() - 1), cubic.GetEndPoint());
    }
    // The straight pieces of the rectangle give one chord each, and a
    // partial range stops at its end.
    CCseg rect(CBox2D(0, 2, 0, 1));
    std::unique_ptr<CVertexArray> corners(rect.ToPolyline(1, 0.1, 1000.0));
    EXPECT_EQ(corners->GetSize(), 5);
    // The range now stops halfway along the third side, from (2, 0) to (0, 0). The polyline keeps
    // the start and the corners at 1 and 2 and adds the point at 2.5, (1, 0, 0).
    rect.SetEndParam(2.5);
    std::unique_ptr<CVertexArray> part(rect.ToPolyline(1, 0.1, 1000.0));
    ASSERT_EQ(part->GetSize(), 4);
    EXPECT_EQ(part->GetAt(3), CVertex(1, 0, 0));
}

TEST(CCseg, JoinsChainedCurves)
{
    CObArray curves;
    // With nothing to join the result is null and not an empty chain.
    EXPECT_EQ(MakeCsegFromCurves(curves), nullptr);

    // An edge, an arc of two cubics and a long chain of 40 segments: every
    // curve's first point replaces the previous curve's last.
    CEdge edge(CVertex(-1, 0, 0), CVertex(0, 0, 0));
    CCircle arc(CVertex(0, 1, 0), CVertex(0, 0, 0), CVertex(0, 2, 0), 1.0);
    std::vector<CVertex> zig;
    for (int k = 0; k <= 40; ++k)
        zig.push_back(CVertex(-0.1 * k, 2 + (k % 2) * 0.1, 0));
    CCseg longChain(40, zig.data(), 1);
    curves.Add(&edge);
    curves.Add(&arc);
    curves.Add(&longChain);
    std::unique_ptr<CCseg> joined(MakeCsegFromCurves(curves));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->m_SegmentCount, 1 + 2 + 40);
    // A joined curve gives up its last point to its successor: the edge leaves 1, the arc 6 and
    // the long chain 40, and the final end point makes it 48.
    EXPECT_EQ(joined->m_PointCount, 1 + 6 + 40 + 1);
    EXPECT_EQ(joined->GetStartPoint(), CVertex(-1, 0, 0));
    // The result has unit spans. The edge takes 0 to 1 and the first arc cubic 1 to 2, so
    // parameter 2 is the arc's quarter point (1, 1, 0).
    ExpectNear(joined->GetPointAt(2.0), CVertex(1, 1, 0), 1e-12);
    EXPECT_EQ(joined->GetEndPoint(), zig.back());
    EXPECT_EQ(Breakpoints(*joined).back(), 43.0);

    CObList list;
    list.AddTail(&edge);
    list.AddTail(&longChain);
    // The edge ends at (0, 0, 0) and the chain starts at (0, 2, 0), so touching ends are not a
    // condition for joining.
    std::unique_ptr<CCseg> fromList(MakeCsegFromCurveList(list));
    ASSERT_NE(fromList, nullptr);
    EXPECT_EQ(fromList->m_SegmentCount, 41);
    // The containers hold plain pointers to objects of this function, which are destroyed before
    // the array is. Emptying it drops the pointers without deleting the objects.
    curves.RemoveAll();
    list.RemoveAll();
}

// ---- archive layouts ----

using Bytes = std::vector<BYTE>;

void PutInt(Bytes& b, int32_t v)
{
    // memcpy writes the number in the machine's own byte order. The fixed bytes in Tag and the
    // patched counts further down rely on the low byte coming first.
    BYTE raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
}

void PutDouble(Bytes& b, double v)
{
    BYTE raw[8];
    std::memcpy(raw, &v, 8);
    b.insert(b.end(), raw, raw + 8);
}

void PutPoint(Bytes& b, const CVertex& p)
{
    PutDouble(b, p.x);
    PutDouble(b, p.y);
    PutDouble(b, p.z);
}

// A class tag of a new class with schema 1.
Bytes Tag(const std::string& name)
{
    // Three 16-bit words, low byte first: the new-class mark 0xFFFF, the schema and the name
    // length, then the name without a terminator. "CCseg" takes 6 + 5 = 11 bytes. The high length
    // byte is fixed at 0, so names have to stay below 256 characters.
    Bytes b = {0xFF, 0xFF, 0x01, 0x00, BYTE(name.size()), 0x00};
    for (char ch : name)
        b.push_back(BYTE(ch));
    return b;
}

// The spline fields of a chain, written by hand: closedFlag says whether
// the 2-byte flag is in the stream.
Bytes ChainFields(int n, int points, bool closedFlag, const std::vector<BYTE>& degrees, bool withPoints = true)
{
    Bytes b;
    // Both counts are written as given, even when they contradict the degrees or the points that
    // follow. This is how the damaged records below are made.
    PutInt(b, n);
    PutInt(b, points);
    PutDouble(b, 0.0);
    PutDouble(b, double(n));
    if (closedFlag) {
        b.push_back(1);
        b.push_back(0);
    }
    PutInt(b, 0x00ABCDEF); // colour
    b.push_back(2);        // name "ab"
    b.push_back('a');
    b.push_back('b');
    // Uniform knot vector of order 0 with n spans.
    b.push_back(1);
    b.push_back(0);
    PutInt(b, n);
    PutInt(b, n + 1);
    // Without points the record claims a count it does not back up, or leaves room for a test to
    // insert points of its own.
    if (withPoints)
        for (int k = 0; k < points; ++k)
            PutPoint(b, CVertex(k, 2.0 * k, 0));
    b.insert(b.end(), degrees.begin(), degrees.end());
    return b;
}

TEST(CCsegArchive, RoundTripAndClosedFlag)
{
    const FileVersionScope version(280);
    CCseg chain = TestMixedChain();
    chain.m_Closed = 1;
    chain.m_Name = "Kontur";
    chain.m_Color = 0x00FF00;
    chain.SetStartParam(0.25);
    const Bytes bytes = ArchiveStore(&chain);
    // Tag, counts, range, flag, colour, name, knots (explicit: 4 values),
    // points, degree bytes.
    EXPECT_EQ(bytes.size(), Tag("CCseg").size() + 8 + 16 + 2 + 4 + 7 + 10 + 4 * 8 + 8 * 24 + 3);
    const auto back = ArchiveLoad<CCseg>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Closed, 1);
    EXPECT_EQ(back->m_Name, CString("Kontur"));
    EXPECT_EQ(back->m_Color, 0x00FF00u);
    EXPECT_EQ(back->m_StartParam, 0.25);
    EXPECT_EQ(back->m_EndParam, 3.0);
    EXPECT_EQ(Points(*back), Points(chain));
    EXPECT_EQ(Degrees(*back), Degrees(chain));
    EXPECT_EQ(Breakpoints(*back), Breakpoints(chain));
    EXPECT_EQ(back->GetPointAt(1.0), chain.GetPointAt(1.0));

    // An empty chain loads back empty.
    const auto empty = ArchiveLoad<CCseg>(ArchiveStore(std::make_unique<CCseg>().get()));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_SegmentCount, 0);
    EXPECT_EQ(empty->m_PointCount, 0);

    // Version 271 has no closed flag: it reads 0 and the stream stays in
    // line (the points and degree bytes after it read correctly).
    const FileVersionScope old(271);
    // Built by hand for version 271. Reading a flag that is not there would swallow two bytes of
    // the colour and shift whatever follows, so the end point (3, 6, 0) and the degrees prove the
    // alignment.
    Bytes v271 = Tag("CCseg");
    const Bytes fields = ChainFields(2, 4, false, {2, 1});
    v271.insert(v271.end(), fields.begin(), fields.end());
    const auto older = ArchiveLoad<CCseg>(v271);
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->m_Closed, 0);
    EXPECT_EQ(older->m_Color, 0x00ABCDEFu);
    EXPECT_EQ(older->m_Name, CString("ab"));
    EXPECT_EQ(Degrees(*older), (std::vector<int>{2, 1}));
    EXPECT_EQ(older->GetEndPoint(), CVertex(3, 6, 0));
}

TEST(CCsegArchive, Version263Layout)
{
    const FileVersionScope version(263);
    Bytes b = Tag("CCseg");
    // This layout has just the segment count, the degree bytes and the points. The point count
    // follows from the degrees, 3 + 1 + 1 = 5, the breakpoints become 0, 1, 2 with the range to
    // match, and the name stays empty.
    PutInt(b, 2);
    b.push_back(3);
    b.push_back(1);
    for (int k = 0; k < 5; ++k)
        PutPoint(b, CVertex(k, k * k, 1));
    const auto chain = ArchiveLoad<CCseg>(b);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(Degrees(*chain), (std::vector<int>{3, 1}));
    EXPECT_EQ(chain->m_PointCount, 5);
    EXPECT_EQ(Breakpoints(*chain), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(chain->m_StartParam, 0.0);
    EXPECT_EQ(chain->m_EndParam, 2.0);
    EXPECT_EQ(chain->GetEndPoint(), CVertex(4, 16, 1));
    EXPECT_EQ(chain->m_Name, CString());
}

TEST(CCsegArchive, DamagedRecordsAreRefused)
{
    struct Case {
        const char* name;
        int version;
        Bytes fields;
    };
    Bytes oldNegative;
    PutInt(oldNegative, -1);
    Bytes oldDegree0;
    PutInt(oldDegree0, 1);
    oldDegree0.push_back(0);
    PutPoint(oldDegree0, ORIGIN);
    Bytes oldHuge;
    // Claims over two billion segments with one degree byte behind it. The loader has to notice
    // that the data cannot hold them.
    PutInt(oldHuge, 0x7FFFFFFF);
    oldHuge.push_back(1);
    Bytes oldDegree17;
    PutInt(oldDegree17, 1);
    oldDegree17.push_back(17);
    // All 18 points of a degree 17 segment are present, so the record is complete and the degree
    // is the sole reason to refuse it.
    for (int k = 0; k < 18; ++k)
        PutPoint(oldDegree17, ORIGIN);
    Bytes nanPoint = ChainFields(1, 2, true, {1}, false);
    {
        Bytes pts;
        PutPoint(pts, ORIGIN);
        PutPoint(pts, CVertex(std::numeric_limits<double>::quiet_NaN(), 0, 0));
        // The degree byte ends the record, so the points go in front of it. The second one carries
        // the NaN while counts and degrees stay correct.
        nanPoint.insert(nanPoint.end() - 1, pts.begin(), pts.end());
    }
    const Case cases[] = {
        {"263: negative count", 263, oldNegative},
        {"263: degree 0", 263, oldDegree0},
        {"263: count beyond the data", 263, oldHuge},
        {"263: degree 17", 263, oldDegree17},
        {"degree 0", 280, ChainFields(1, 1, true, {0})},
        {"degree 17", 280, ChainFields(1, 18, true, {17})},
        {"point count not the degree sum + 1", 280, ChainFields(2, 4, true, {1, 1})},
        {"more segments than points", 280, ChainFields(3, 2, true, {1, 1, 1})},
        {"point count beyond the data", 280, ChainFields(1, 0x7FFFFFFF, true, {1}, false)},
        {"negative point count", 280, ChainFields(1, -2, true, {1}, false)},
        {"non-finite point", 280, nanPoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case and restored at the end of the round, so the 263 and 280 records
        // do not influence one another.
        const FileVersionScope version(c.version);
        Bytes b = Tag("CCseg");
        b.insert(b.end(), c.fields.begin(), c.fields.end());
        EXPECT_THROW(ArchiveLoad<CCseg>(b), CArchiveException);
    }

    // Knots whose spans are not the segments.
    {
        const FileVersionScope version(280);
        Bytes b = Tag("CCseg");
        Bytes f = ChainFields(2, 3, true, {1, 1});
        // The span count of the knots sits after counts, range, flag,
        // colour and name: make it 3 spans with 4 knots.
        const size_t knotAt = 8 + 16 + 2 + 4 + 3;
        f[knotAt + 2] = 3;
        f[knotAt + 6] = 4;
        b.insert(b.end(), f.begin(), f.end());
        EXPECT_THROW(ArchiveLoad<CCseg>(b), CArchiveException);
    }

    // Every truncation of a stored chain fails, and a chain read in place
    // keeps its values.
    const FileVersionScope version(280);
    CCseg stored = TestMixedChain();
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        stored.Serialize(ar);
        // The archive buffers its output, and Close writes the rest to the file, so it has to come
        // before Detach takes the bytes.
        ar.Close();
    }
    const Bytes fields = out.Detach();
    for (size_t n = 0; n < fields.size(); ++n) {
        SCOPED_TRACE(n);
        CMemFile in(Bytes(fields.begin(), fields.begin() + std::ptrdiff_t(n)));
        CArchive ar(&in, CArchive::load);
        // The target already holds a cubic. After the failed load its points, degrees and
        // evaluation must be unchanged, so a load may replace the chain's contents only once the
        // whole record has been read and checked.
        CCseg target = TestCubic();
        EXPECT_THROW(target.Serialize(ar), CArchiveException);
        EXPECT_EQ(Points(target), Points(TestCubic()));
        EXPECT_EQ(Degrees(target), std::vector<int>{3});
        EXPECT_EQ(target.GetPointAt(0.5), TestCubic().GetPointAt(0.5));
    }
}

TEST(CCsegArchive, LegacySegmentRecord)
{
    Bytes b = Tag("CCseg1");
    PutInt(b, 2);
    b.push_back(2);
    b.push_back(1);
    // The record has as many points as its degree bytes add up to, 2 + 1 = 3. That is one fewer
    // than a chain of these degrees needs.
    for (int k = 0; k < 3; ++k)
        PutPoint(b, CVertex(k, 1, 0));
    const auto legacy = ArchiveLoad<CCseg1>(b);
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->m_ByteCount, 2);
    EXPECT_EQ(legacy->m_PointCount, 3); // the byte sum
    EXPECT_EQ(legacy->m_pPoints[2], CVertex(2, 1, 0));

    // Bytes above 127 are degrees, not negative numbers: such a record is
    // refused, never read with a negative point count.
    Bytes high = Tag("CCseg1");
    PutInt(high, 1);
    // 0xC8 is 200 as an unsigned byte but -56 as a signed one, which would make the byte sum, and
    // with it the point count, negative.
    high.push_back(0xC8);
    EXPECT_THROW(ArchiveLoad<CCseg1>(high), CArchiveException);
    Bytes truncated = Tag("CCseg1");
    PutInt(truncated, 1);
    truncated.push_back(1);
    PutPoint(truncated, ORIGIN);
    truncated.resize(truncated.size() - 1);
    EXPECT_THROW(ArchiveLoad<CCseg1>(truncated), CArchiveException);

    // A chain from a legacy record holds its bytes and points, and repeats
    // the last point so that the last segment has all its points.
    const CCseg chain(*legacy);
    EXPECT_EQ(Degrees(chain), (std::vector<int>{2, 1}));
    EXPECT_EQ(Points(chain), (std::vector<CVertex>{CVertex(0, 1, 0), CVertex(1, 1, 0), CVertex(2, 1, 0),
                                                   CVertex(2, 1, 0)}));
    EXPECT_EQ(Breakpoints(chain), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(chain.GetEndPoint(), CVertex(2, 1, 0));
}

// The legacy record is only read: a store would write its class tag alone,
// which no load reads back, so the store is refused.
TEST(CCsegArchive, LegacySegmentRecordRefusesToStore)
{
    Bytes b = Tag("CCseg1");
    PutInt(b, 1);
    b.push_back(1);
    PutPoint(b, CVertex(1, 2, 3));
    const auto legacy = ArchiveLoad<CCseg1>(b);
    ASSERT_NE(legacy, nullptr);
    // Caught by hand because EXPECT_THROW cannot look at m_cause. If nothing is thrown,
    // ADD_FAILURE is reached and fails the test.
    try {
        ArchiveStore(legacy.get());
        ADD_FAILURE() << "the read-only record was stored";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
    CCseg1 empty;
    EXPECT_THROW(ArchiveStore(&empty), CArchiveException);
}

TEST(CSplineArchive, BaseRecordRoundTrip)
{
    const FileVersionScope version(280);
    CSpline s;
    s.m_Name = "base";
    s.m_Closed = 1;
    const auto back = ArchiveLoad<CSpline>(ArchiveStore(&s));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Name, CString("base"));
    EXPECT_EQ(back->m_Closed, 1);
    EXPECT_EQ(back->m_PointCount, 0);
    const CRuntimeClass* cls = RUNTIME_CLASS(CCseg);
    // The value is schema 1 with the top bit set, MFC's mark for a versionable schema. The tag in
    // a record carries the plain 1, as Tag writes it.
    EXPECT_EQ(cls->m_wSchema, 0x80000001u);
    EXPECT_EQ(cls->m_pBaseClass, RUNTIME_CLASS(CSpline));
    EXPECT_EQ(RUNTIME_CLASS(CSpline)->m_wSchema, 0u);
    EXPECT_EQ(RUNTIME_CLASS(CCseg1)->m_wSchema, 0x80000001u);
}

// Seeded byte changes, truncations and insertions of a stored chain: loading
// either succeeds with a chain that evaluates and stores, or raises the
// archive exception (the sanitizer build catches any bad access).
TEST(CCsegArchive, MutatedRecordsLoadOrFail)
{
    const FileVersionScope version(280);
    CCseg chain = TestMixedChain();
    chain.m_Name = "m";
    const Bytes good = ArchiveStore(&chain);
    std::mt19937 rng(17);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        // Starts again from the intact record, so damage does not pile up and a round depends on
        // its own random draws alone.
        Bytes b = good;
        const int kind = round % 3;
        const size_t at = std::uniform_int_distribution<size_t>(0, b.size() - 1)(rng);
        if (kind == 0) {
            for (int k = 0; k < 3; ++k)
                b[std::uniform_int_distribution<size_t>(0, b.size() - 1)(rng)] = BYTE(rng());
        } else if (kind == 1) {
            b.resize(at);
        } else {
            // One extra byte shifts the rest of the record, so later fields are read from the
            // wrong place with otherwise plausible contents.
            b.insert(b.begin() + std::ptrdiff_t(at), BYTE(rng()));
        }
        SCOPED_TRACE(round);
        try {
            const auto c = ArchiveLoad<CCseg>(b);
            if (!c)
                continue;
            ++loaded;
            // Includes parameters on both sides of the original range 0 to 3. The altered knots
            // may also differ from it, so evaluation has to cope with parameters outside the
            // chain.
            for (double t : {-1.0, 0.0, 0.7, 1.5, 3.0, 10.0}) {
                (void)c->GetPointAt(t);
                (void)c->GetTangentAt(t);
                (void)c->SecondDerivativeAt(t);
            }
            std::unique_ptr<CVertexArray> poly(c->ToPolyline(2, 0.1, 1000.0));
            (void)ArchiveStore(c.get());
        } catch (const CArchiveException&) {
        }
    }
    // Makes sure that some altered records do load; otherwise the evaluation above would never
    // have run.
    EXPECT_GT(loaded, 0);
}

TEST(CCseg, PointAccessAndEdits)
{
    CCseg chain = TestMixedChain();
    EXPECT_EQ(chain.HasPointsWithinBounds(), 1);
    // One coordinate beyond the limit is enough for the answer 0. The limit itself still counts as
    // within bounds, as the next call shows.
    chain.SetControlPoint(4, CVertex(0, CSpline::MAX_COORDINATE + 1, 0));
    EXPECT_EQ(chain.HasPointsWithinBounds(), 0);
    chain.SetControlPoint(4, CVertex(0, CSpline::MAX_COORDINATE, 0));
    EXPECT_EQ(chain.HasPointsWithinBounds(), 1);

    // The breakpoint nearest 1.9 is 2: its segment's first point moves.
    EXPECT_EQ(chain.SetBreakpointPoint(1.9, CVertex(6, 1, 2)), 1);
    EXPECT_EQ(chain.GetPointAt(2.0), CVertex(6, 1, 2));
    chain.SetSegmentPoint(2, -1, CVertex(9, 9, 9));
    EXPECT_EQ(chain.GetEndPoint(), CVertex(9, 9, 9));
    std::unique_ptr<CVertexArray> pts(chain.NewVertexArray());
    ASSERT_EQ(pts->GetSize(), 8);
    EXPECT_EQ(pts->GetAt(7), CVertex(9, 9, 9));
    std::unique_ptr<CByteArray> bytes(chain.NewDegreeByteArray());
    ASSERT_EQ(bytes->GetSize(), 3);
    EXPECT_EQ(SumDegreeBytes(*bytes), 7);

    // Range edits: rescaled, evenly spread, shifted and scaled knots.
    chain.SetParamRange(1.0, 7.0);
    EXPECT_EQ(Breakpoints(chain), (std::vector<double>{1, 2, 5, 7}));
    EXPECT_EQ(chain.m_StartParam, 1.0);
    EXPECT_EQ(chain.m_EndParam, 7.0);
    EXPECT_EQ(chain.GetParamLength(), 6.0);
    chain.SetEvenParamRange(0.0, 6.0);
    EXPECT_EQ(Breakpoints(chain), (std::vector<double>{0, 2, 4, 6}));
    // The order counts: 0, 2, 4, 6 shifted by 1 and then halved ends at 3.5, while halving first
    // would end at 4.
    chain.ShiftKnots(1.0);
    chain.ScaleKnots(0.5);
    EXPECT_EQ(Breakpoints(chain), (std::vector<double>{0.5, 1.5, 2.5, 3.5}));
    EXPECT_EQ(chain.m_EndParam, 6.0); // the range is not changed by these
    const double values[4] = {0, 1, 3, 4};
    // Takes one value per breakpoint, four for three segments. Unlike the shift and the scaling it
    // also moves the end of the range, here to 4.
    chain.SetKnotValues(values, 4);
    EXPECT_EQ(Breakpoints(chain), (std::vector<double>{0, 1, 3, 4}));
    EXPECT_EQ(chain.m_EndParam, 4.0);
    chain.RebuildKnots();
    EXPECT_EQ(Breakpoints(chain), (std::vector<double>{0, 1, 2, 3}));

    // AddBreakpoint widens the range, adding no segment.
    CCseg line(CVertex(0, 0, 0), CVertex(1, 0, 0));
    // Leaves two knot spans over a single segment, so code that walks the segments should go by
    // m_SegmentCount and not by the span count.
    line.AddBreakpoint(2.0);
    EXPECT_EQ(line.m_EndParam, 2.0);
    EXPECT_EQ(line.m_Knots.GetSpanCount(), 2);
    EXPECT_EQ(line.m_SegmentCount, 1);

    // Transforms move every control point and drop nothing else.
    CCseg moved = TestMixedChain();
    // The box below is the unmoved chain's, 0 to 8, -1 to 2.5 and 0 to 2, shifted by (1, 2, 3).
    // The parametrization does not depend on position and stays as it was.
    TranslateGeo(&moved, CVektor(1, 2, 3));
    EXPECT_EQ(moved.GetStartPoint(), CVertex(1, 2, 3));
    EXPECT_EQ(Breakpoints(moved), Breakpoints(TestMixedChain()));
    const CBox3D box = moved.GetBoundingBox();
    EXPECT_EQ(box.xmin, 1.0);
    EXPECT_EQ(box.xmax, 9.0);
    EXPECT_EQ(box.ymin, 1.0);
    EXPECT_EQ(box.ymax, 4.5);
    EXPECT_EQ(box.zmin, 3.0);
    EXPECT_EQ(box.zmax, 5.0);
    // A chain is already in Bezier form, so the result has the same points whatever the tolerance.
    // It is a separate object that the caller owns.
    std::unique_ptr<CGeo> bezier(moved.ToBezier(0.1));
    ASSERT_NE(dynamic_cast<CCseg*>(bezier.get()), nullptr);
    EXPECT_EQ(Points(*dynamic_cast<CCseg*>(bezier.get())), Points(moved));
}

} // namespace
