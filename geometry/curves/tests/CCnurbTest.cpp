// NURBS curves: the general, straight, circular-arc and conic constructors,
// rational evaluation and derivatives, weights, reversal, copies and the
// archive layout with its damaged records.
#include <gtest/gtest.h>

#include "geometry/primitives/CConic.h"
#include "geometry/core/CDoubleArray.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/tests/SplineTestCurves.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// A rational cubic over [0, 4] with three spans of unequal length.
CCnurb RationalCubic(bool withWeights = true)
{
    // The fourfold end knots clamp the curve to its first and last points, and the simple knots 1
    // and 2.5 leave it C2 inside. Ten knots at order 4 give 10 - 2 * 4 + 1 = 3 spans and 10 - 4 =
    // 6 points, so the three arrays must change together.
    const double knots[10] = {0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4};
    // The end weights are 1 and the smallest, 0.5, sits at index 1. The minimum-weight and
    // reversal tests depend on both facts.
    const double weights[6] = {1.0, 0.5, 2.0, 1.5, 0.8, 1.0};
    const CVertex pts[6] = {CVertex(0, 0, 0), CVertex(1, 2, 0),  CVertex(3, 3, 1),
                            CVertex(5, 1, 2), CVertex(6, -1, 1), CVertex(8, 0, 0)};
    return CCnurb(3, 4, knots, withWeights ? weights : nullptr, pts, "T126");
}

// Copies the control points out so that two curves can be compared with ==, count and values at
// once.
std::vector<CVertex> NurbPoints(const CCnurb& c) { return std::vector<CVertex>(c.m_pPoints.get(), c.m_pPoints.get() + c.m_PointCount); }

// Reads through GetWeight, which answers 1 for a curve without a weight array. A polynomial curve
// and its reloaded form with an array of ones therefore compare equal here.
std::vector<double> Weights(const CCnurb& c)
{
    std::vector<double> w;
    for (int i = 0; i < c.m_PointCount; ++i)
        w.push_back(c.GetWeight(i));
    return w;
}

// The full list with repeated knots, so a comparison also covers multiplicities.
std::vector<double> Knots(const CCnurb& c)
{
    std::vector<double> k;
    for (int i = 0; i < c.m_Knots.GetKnotCount(); ++i)
        k.push_back(c.m_Knots.GetKnot(i));
    return k;
}

// Calls Serialize directly instead of streaming the object pointer, so the bytes hold just the
// curve's fields. The archive is closed before Detach so that buffered data reaches the file
// first.
Bytes StoreFields(CCnurb& c)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    c.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// Counterpart of StoreFields: loads into an existing curve. A CArchiveException passes through to
// the caller, which the damage tests rely on.
void LoadFields(CCnurb& c, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    c.Serialize(ar);
}

// Turns a derivative into a point so that ExpectNear and == for points can be used on it.
CVertex AsPoint(const CVektor& v) { return CVertex(v.x, v.y, v.z); }

// Overwrites sizeof(T) bytes at an offset; memcpy is used because the offset need not be aligned
// for T. Callers name T explicitly: a plain 17 would deduce int and overwrite four bytes instead
// of the two of a WORD.
template <class T>
void Put(Bytes& b, size_t at, T v)
{
    std::memcpy(&b[at], &v, sizeof(T));
}

// T appears only in the return type, so the caller has to name it.
template <class T>
T Get(const Bytes& b, size_t at)
{
    T v;
    std::memcpy(&v, &b[at], sizeof(T));
    return v;
}

} // namespace

// ---- circular arcs ----

TEST(CCnurbArc, QuarterCircle)
{
    // A centre away from the origin, with z other than 0, shows whether the offset reaches the
    // control points in all three coordinates.
    const CVertex centre(2, -1, 3);
    const double r = 1.5;
    const CCnurb arc(centre, 0.0, DEG_90, r);
    EXPECT_EQ(arc.m_Order, 3);
    EXPECT_EQ(arc.m_PointCount, 3);
    EXPECT_EQ(arc.m_SegmentCount, 1);
    EXPECT_EQ(arc.IsRational(), 1);
    ExpectNear(arc.m_pPoints[0], CVertex(2 + r, -1, 3));
    // The middle control point is where the two end tangents meet: x = 2 + 1.5 = 3.5 from the
    // start, y = -1 + 1.5 = 0.5 from the end. It lies off the circle.
    ExpectNear(arc.m_pPoints[1], CVertex(2 + r, -1 + r, 3));
    ExpectNear(arc.m_pPoints[2], CVertex(2, -1 + r, 3));
    // The middle weight is the cosine of half the sweep, here cos 45 degrees, about 0.7071; this
    // is what makes the quadratic an exact circle.
    EXPECT_NEAR(arc.GetWeight(1), std::cos(DEG_45), 1e-15);
    EXPECT_EQ(arc.GetWeight(0), 1.0);
    EXPECT_EQ(arc.GetWeight(2), 1.0);
    EXPECT_EQ(arc.m_StartParam, 0.0);
    EXPECT_EQ(arc.m_EndParam, DEG_90);
    for (int i = 0; i <= 20; ++i) {
        const double t = DEG_90 * i / 20;
        EXPECT_NEAR(PointDistance(arc.GetPointAt(t), centre), r, 1e-12) << t;
    }
    // The end tangent of a rational quadratic: 2 (w1 / w0) (P1 - P0) / span.
    const CVektor d = arc.GetTangentAt(0.0);
    // With w1 / w0 = 0.7071 and P1 - P0 = (0, 1.5, 0) the y part is 2 * 0.7071 * 1.5 / 1.5708,
    // about 1.350. It is not the radius 1.5: the range is given in radians, but the curve does not
    // run at constant angular speed.
    EXPECT_NEAR(d.x, 0.0, 1e-12);
    EXPECT_NEAR(d.y, 2.0 * std::cos(DEG_45) * r / DEG_90, 1e-12);
    EXPECT_NEAR(d.z, 0.0, 1e-12);
}

TEST(CCnurbArc, SweepLimitOfOneArc)
{
    // A sweep may exceed a multiple of 90 degrees by a small tolerance, between 1e-7 and 1e-5,
    // before another arc is added. Neighbouring arcs share a point, so n arcs have 2 n + 1 points:
    // 270 degrees + 1e-7 stays at three arcs and 7 points.
    struct Case {
        const char* name;
        double sweep;
        int points;
    } cases[] = {
        {"90 degrees + 1e-7", DEG_90 + 1e-7, 3},
        {"90 degrees + 1e-5", DEG_90 + 1e-5, 5},
        {"180 degrees", PI, 5},
        {"tiny", 1e-3, 3},
        {"270 degrees + 1e-7", 3 * DEG_90 + 1e-7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CCnurb arc(ORIGIN, 0.5, 0.5 + c.sweep, 2.0);
        EXPECT_EQ(arc.m_PointCount, c.points);
        // Spans of length zero count as segments. Two arcs have 5 points and the knots a a a b b c
        // c c, which gives 3 segments although only two have any length.
        EXPECT_EQ(arc.m_SegmentCount, c.points - 2);
        EXPECT_EQ(arc.GetKnotCount(), c.points + 3);
        for (int i = 0; i <= 16; ++i)
            EXPECT_NEAR(PointDistance(arc.GetPointAt(0.5 + c.sweep * i / 16), ORIGIN), 2.0, 1e-12);
        // The curve has to end at the exact sweep, not at the rounded multiple of 90 degrees that
        // decided the number of arcs.
        ExpectNear(arc.GetEndPoint(), CVertex(2 * std::cos(0.5 + c.sweep), 2 * std::sin(0.5 + c.sweep), 0));
    }
}

TEST(CCnurbArc, FullCircle)
{
    const CVertex centre(1, 1, 0);
    const CCnurb circle(centre, 0.0, TWO_PI, 3.0);
    EXPECT_EQ(circle.m_PointCount, 9);
    EXPECT_EQ(circle.m_SegmentCount, 7);
    // Triple knots at the ends and double knots at the three joints: 3 + 3 * 2 + 3 = 12 knots,
    // which is 9 points plus order 3.
    const std::vector<double> expected = {0,      0,  0,          PI / 2, PI / 2, PI,    PI,
                                          1.5 * PI, 1.5 * PI, TWO_PI, TWO_PI, TWO_PI};
    const std::vector<double> knots = Knots(circle);
    ASSERT_EQ(knots.size(), expected.size());
    for (size_t i = 0; i < knots.size(); ++i)
        EXPECT_NEAR(knots[i], expected[i], 1e-15) << i;
    for (int i = 0; i <= 100; ++i) {
        const double t = TWO_PI * i / 100;
        EXPECT_NEAR(PointDistance(circle.GetPointAt(t), centre), 3.0, 1e-12) << t;
    }
    ExpectNear(circle.GetStartPoint(), CVertex(4, 1, 0));
    ExpectNear(circle.GetEndPoint(), CVertex(4, 1, 0));
}

TEST(CCnurbArc, DescendingAnglesRunFromTheFirstAngle)
{
    // The parameter range is the two angles in ascending order, while the points run from the
    // first angle given to the second. Parameter 0 therefore lies at 90 degrees, and the parameter
    // no longer equals the angle.
    const CCnurb arc(ORIGIN, DEG_90, 0.0, 1.0);
    EXPECT_EQ(arc.m_StartParam, 0.0);
    EXPECT_EQ(arc.m_EndParam, DEG_90);
    ExpectNear(arc.GetStartPoint(), CVertex(0, 1, 0));
    ExpectNear(arc.GetEndPoint(), CVertex(1, 0, 0));
    EXPECT_NEAR(arc.GetWeight(1), std::cos(DEG_45), 1e-15);
}

// ---- other constructors ----

TEST(CCnurbConstruct, StraightLines)
{
    const CVertex a(1, 2, 3), b(4, 6, 3);
    const CEdge edge(a, b);
    const CCnurb fromPoints(a, b);
    const CCnurb fromEdge(edge);
    // ToNurbs hands over a new object, so the unique_ptr has to own it.
    std::unique_ptr<CGeo> converted(edge.ToNurbs());
    ASSERT_TRUE(converted && converted->IsCnurb());
    ExpectNear(converted->GetPointAt(0.25), CVertex(1.75, 3, 3));
    for (const CCnurb* c : {&fromPoints, &fromEdge}) {
        EXPECT_EQ(c->m_Order, 2);
        EXPECT_EQ(c->m_SegmentCount, 1);
        EXPECT_EQ(c->m_PointCount, 2);
        EXPECT_EQ(c->IsRational(), 0);
        EXPECT_EQ(c->m_pWeights, nullptr);
        EXPECT_EQ(c->m_StartParam, 0.0);
        EXPECT_EQ(c->m_EndParam, 1.0);
        // Double end knots clamp an order-2 curve, and the unit range makes its derivative the
        // whole chord b - a = (3, 4, 0). At 0.25 the point is (1 + 0.75, 2 + 1, 3).
        EXPECT_EQ(Knots(*c), (std::vector<double>{0, 0, 1, 1}));
        ExpectNear(c->GetPointAt(0.25), CVertex(1.75, 3, 3));
        ExpectNear(AsPoint(c->GetTangentAt(0.6)), CVertex(3, 4, 0));
        ExpectNear(AsPoint(c->SecondDerivativeAt(0.6)), CVertex(0, 0, 0));
    }
}

TEST(CCnurbConstruct, GeneralCurveCountsAndDegrees)
{
    const CCnurb c = RationalCubic();
    EXPECT_EQ(c.m_SegmentCount, 3);
    EXPECT_EQ(c.m_PointCount, 6);
    EXPECT_EQ(c.m_StartParam, 0.0);
    EXPECT_EQ(c.m_EndParam, 4.0);
    EXPECT_EQ(c.GetName(), CString("T126"));
    // The degree queries do not agree in meaning: GetSegmentDegree and GetMaxDegree answer the
    // order 4, GetDegreeAt the polynomial degree 3. The degree sum is likewise built from the
    // order, 3 segments * 4 = 12.
    EXPECT_EQ(c.GetSegmentDegree(1), 4);
    EXPECT_EQ(c.GetMaxDegree(), 4);
    EXPECT_EQ(c.GetDegreeAt(1.7), 3);
    // Segments + 2 * order - 1 = 3 + 7, the length of the knot array passed in.
    EXPECT_EQ(c.GetKnotCount(), 3 + 7);
    EXPECT_EQ(c.GetDegreeSum(), 12);
    EXPECT_EQ(c.IsCnurb(), 1);
    EXPECT_EQ(c.IsRational(), 1);
    EXPECT_EQ(c.GetMinWeight(), 0.5);
    // Point 0 of segment i is control point i, because each span starts one control point further
    // on.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.GetSegmentPoint(i, 0), c.m_pPoints[i]);
    // Clamped ends: the curve starts and ends at its end points.
    ExpectNear(c.GetStartPoint(), CVertex(0, 0, 0));
    ExpectNear(c.GetEndPoint(), CVertex(8, 0, 0));
}

TEST(CCnurbConstruct, NearUnitWeightsMakeTheCurveNonRational)
{
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    const CVertex pts[3] = {CVertex(0, 0, 0), CVertex(1, 1, 0), CVertex(2, 0, 0)};
    // Deviations of 1e-7 from 1 count as rounding, so the weights are dropped and the curve is
    // evaluated as a polynomial.
    const double nearOne[3] = {1.0 + 1e-7, 1.0 - 1e-7, 1.0};
    CCnurb c(1, 3, knots, nearOne, pts, "");
    EXPECT_EQ(c.IsRational(), 0);
    EXPECT_EQ(c.m_pWeights, nullptr);
    EXPECT_EQ(c.GetWeight(1), 1.0);
    EXPECT_EQ(c.GetMinWeight(), 1.0);
    // Without a weight array there is nothing to set: the call changes nothing and does not make
    // the curve rational.
    c.SetWeight(1, 5.0);
    EXPECT_EQ(c.GetWeight(1), 1.0);
    // The Bernstein values at 0.5 are 0.25, 0.5 and 0.25, so x = 0.5 * 1 + 0.25 * 2 = 1 and y =
    // 0.5 * 1 = 0.5.
    ExpectNear(c.GetPointAt(0.5), CVertex(1, 0.5, 0));

    // Just beyond the tolerance the weights stay.
    const double beyond[3] = {1.0, 1.0 + 2e-6, 1.0};
    const CCnurb r(1, 3, knots, beyond, pts, "");
    EXPECT_EQ(r.IsRational(), 1);
    EXPECT_EQ(r.GetWeight(1), 1.0 + 2e-6);
}

TEST(CCnurbConstruct, FromArrays)
{
    const CCnurb ref = RationalCubic();
    CDoubleArray knots, weights, shortWeights;
    CVertexArray pts;
    for (double k : Knots(ref))
        knots.Add(k);
    for (int i = 0; i < ref.m_PointCount; ++i) {
        weights.Add(ref.GetWeight(i));
        pts.Add(ref.m_pPoints[i]);
    }
    // One weight for six points. The value is far from 1, so the weights can only be dropped
    // because of their count.
    shortWeights.Add(2.0);
    const CCnurb rational(4, knots, &weights, pts, "c");
    const CCnurb wrongCount(4, knots, &shortWeights, pts, "c");
    // This constructor takes no segment count and derives it from the knots: 10 - 2 * 4 + 1 = 3.
    EXPECT_EQ(rational.m_SegmentCount, 3);
    EXPECT_EQ(Weights(rational), Weights(ref));
    // Exact equality is right here: the same knots, weights and points go through the same
    // arithmetic.
    EXPECT_EQ(rational.GetPointAt(1.3), ref.GetPointAt(1.3));
    EXPECT_EQ(wrongCount.IsRational(), 0);
    EXPECT_EQ(wrongCount.m_pWeights, nullptr);
    EXPECT_EQ(wrongCount.GetPointAt(1.3), RationalCubic(false).GetPointAt(1.3));
}

// ---- evaluation ----

TEST(CCnurbEval, PointsAndDerivativesAgreeWithTheDefinition)
{
    for (bool rational : {true, false}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        const CCnurb c = RationalCubic(rational);
        // A second copy of the knots in RationalCubic, from which the reference values are
        // computed independently of the curve. Both have to stay the same.
        const double knots[10] = {0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4};
        const CKnotenvektor kv(knots, 10, 4);
        for (double t : {0.0, 0.3, 1.0, 1.7, 2.5, 3.2, 4.0}) {
            SCOPED_TRACE(t);
            // The point from the basis functions of all control points.
            const int span = kv.FindSpan(t);
            double n[4];
            kv.BasisFunctions(t, span, n);
            CVertex sum(0, 0, 0);
            double w = 0;
            for (int j = 0; j < 4; ++j) {
                // The weighted points and the weights are summed separately and divided at the
                // end. For the polynomial case the basis values add up to 1 and the division
                // changes nothing beyond rounding.
                const double a = n[j] * c.GetWeight(span + j);
                sum = sum + CVektor(a * c.m_pPoints[span + j].x, a * c.m_pPoints[span + j].y, a * c.m_pPoints[span + j].z);
                w += a;
            }
            ExpectNear(c.GetPointAt(t), CVertex(sum.x / w, sum.y / w, sum.z / w), 1e-12);
            // Derivatives against central differences (one-sided at the
            // ends).
            const double h = 1e-5;
            // Clamping keeps both samples inside [0, 4]. At an end the difference is one-sided
            // with an error of the order of h, so 1e-4 leaves room for it.
            const double lo = std::max(0.0, t - h), hi = std::min(4.0, t + h);
            const CVektor fd = (c.GetPointAt(hi) - c.GetPointAt(lo)) / (hi - lo);
            const CVektor d1 = c.GetTangentAt(t);
            ExpectNear(CVertex(d1.x, d1.y, d1.z), CVertex(fd.x, fd.y, fd.z), 1e-4);
            // This difference takes tangents at t - h and t + h without clamping, so the ends
            // would leave the range. At 1 and 2.5 it would mix two different pieces of the curve.
            if (t > 0.0 && t < 4.0 && t != 1.0 && t != 2.5) {
                const CVektor fd2 = (c.GetTangentAt(t + h) - c.GetTangentAt(t - h)) / (2 * h);
                const CVektor d2 = c.SecondDerivativeAt(t);
                ExpectNear(CVertex(d2.x, d2.y, d2.z), CVertex(fd2.x, fd2.y, fd2.z), 1e-4);
                // Entry 0 receives the first derivative and entry 1 the second. They must match
                // the single calls bit for bit.
                CVektor both[2];
                c.EvaluateDerivatives(t, both);
                EXPECT_EQ(AsPoint(both[0]), AsPoint(d1));
                EXPECT_EQ(AsPoint(both[1]), AsPoint(d2));
            }
        }
    }
}

TEST(CCnurbEval, ParamWarpA)
{
    EXPECT_NEAR(ParamWarpA(0.25), 0.2598915476, 1e-10);
    // The complement of the value at 0.25: 1 - 0.2598915476 = 0.7401084524.
    EXPECT_NEAR(ParamWarpA(0.75), 0.7401084524, 1e-10);
    EXPECT_EQ(ParamWarpA(0.0), 0.0);
    EXPECT_NEAR(ParamWarpA(0.5), 0.5, 1e-15);
    EXPECT_NEAR(ParamWarpA(1.0), 1.0, 1e-15);
    // The loop checks on a grid that the warp is strictly increasing and symmetric about 0.5.
    // Starting from 0 also requires the first value to be positive.
    double last = 0.0;
    for (int i = 1; i <= 100; ++i) {
        const double t = i / 100.0;
        EXPECT_GT(ParamWarpA(t), last);
        EXPECT_NEAR(ParamWarpA(1.0 - t), 1.0 - ParamWarpA(t), 1e-12);
        last = ParamWarpA(t);
    }
}

// ---- conics ----

TEST(CCnurbConic, CircleArcsSplitAbove120Degrees)
{
    // Coefficient 0 belongs to x^2, 2 to y^2 and 5 is the constant, so this is x^2 + y^2 - 1 = 0.
    const double unitCircle[6] = {1, 0, 1, 0, 0, -1};
    struct Case {
        const char* name;
        double turn;
        int points;
    } cases[] = {
        {"100 degrees", 100 * PI / 180, 3},
        {"130 degrees", 130 * PI / 180, 5},
        {"230 degrees", 230 * PI / 180, 5},
        {"350 degrees", 350 * PI / 180, 9},
    };
    // Arcs are split by halving. 230 degrees becomes two of 115, but 350 halves to 175, still
    // above 120, and is halved again to four of 87.5, although three arcs would also have fitted
    // under the limit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CConic conic(unitCircle, CVertex(1, 0, 0), CVertex(std::cos(c.turn), std::sin(c.turn), 0));
        const CCnurb nurb(conic);
        EXPECT_EQ(nurb.m_PointCount, c.points);
        EXPECT_EQ(nurb.m_Order, 3);
        EXPECT_EQ(nurb.IsRational(), 1);
        // Unlike the circular-arc constructor, a conic is parametrised over [0, 1] whatever its
        // angle.
        EXPECT_EQ(nurb.m_StartParam, 0.0);
        EXPECT_EQ(nurb.m_EndParam, 1.0);
        ExpectNear(nurb.GetStartPoint(), CVertex(1, 0, 0));
        ExpectNear(nurb.GetEndPoint(), conic.GetEndPoint());
        for (int i = 0; i <= 40; ++i)
            EXPECT_NEAR(PointDistance(nurb.GetPointAt(i / 40.0), ORIGIN), 1.0, 1e-9) << i;
        // A joint is a double knot and takes two breakpoint indices. With 9 points there are four
        // arcs, and the joints 0.25, 0.5 and 0.75 stand at indices 1, 3 and 5.
        const int arcs = (c.points - 1) / 2;
        for (int j = 1; j < arcs; ++j)
            EXPECT_DOUBLE_EQ(nurb.m_Knots.GetBreakpoint(2 * j - 1), double(j) / arcs);
    }
}

TEST(CCnurbConic, EllipseAndParabola)
{
    // x^2 / 4 + y^2 = 1 from (2, 0) to (-2, 0): the tangent turns by 180
    // degrees, one split.
    const double ellipse[6] = {0.25, 0, 1, 0, 0, -1};
    const CCnurb e(CConic(ellipse, CVertex(2, 0, 0), CVertex(-2, 0, 0)));
    EXPECT_EQ(e.m_PointCount, 5);
    for (int i = 0; i <= 40; ++i) {
        const CVertex p = e.GetPointAt(i / 40.0);
        EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y, 1.0, 1e-9) << i;
        // Both halves of the ellipse join these end points and satisfy the equation; the sign of y
        // shows that the upper one was taken. The small allowance covers rounding at the ends,
        // where y is 0.
        EXPECT_GE(p.y, -1e-12);
    }

    // y = x^2 from (-2, 4) to (2, 4): one polynomial arc (middle weight 1),
    // never split, whatever its turning angle.
    const double parabola[6] = {1, 0, 0, 0, -1, 0};
    const CCnurb p(CConic(parabola, CVertex(-2, 4, 0), CVertex(2, 4, 0)));
    EXPECT_EQ(p.m_PointCount, 3);
    // The end tangents have slopes -4 and 4 and meet at x = 0, where y = 4 - 4 * 2 = -4.
    ExpectNear(p.m_pPoints[1], CVertex(0, -4, 0), 1e-12);
    EXPECT_NEAR(p.m_pWeights[1], 1.0, 1e-12);
    for (int i = 0; i <= 20; ++i) {
        const CVertex q = p.GetPointAt(i / 20.0);
        EXPECT_NEAR(q.y, q.x * q.x, 1e-9) << i;
    }
}

// ---- CGeo operations ----

TEST(CCnurbGeo, ReverseTransformAndCopies)
{
    const CCnurb c = RationalCubic();
    CCnurb r = c;
    // Reversal keeps the range [0, 4] and maps t to 4 - t. Points, weights and knots have to be
    // turned together, since the inner knots are not symmetric: 1 and 2.5 become 1.5 and 3.
    r.Reverse();
    EXPECT_EQ(r.m_StartParam, 0.0);
    EXPECT_EQ(r.m_EndParam, 4.0);
    for (double t : {0.0, 0.7, 2.0, 3.9, 4.0})
        ExpectNear(r.GetPointAt(t), c.GetPointAt(4.0 - t), 1e-12);
    EXPECT_EQ(r.GetWeight(0), 1.0);
    // Weight 1 of 6 moves to index 5 - 1 = 4.
    EXPECT_EQ(r.GetWeight(4), 0.5);
    EXPECT_EQ(r.GetSegmentPoint(0, 0), r.m_pPoints[0]);

    CCnurb moved = c;
    // An affine map of a NURBS curve acts on the control points alone, so weights and knots stay
    // exactly equal.
    TranslateGeo(&moved, CVektor(1, 2, 3));
    EXPECT_EQ(Weights(moved), Weights(c));
    EXPECT_EQ(Knots(moved), Knots(c));
    ExpectNear(moved.GetPointAt(1.5), c.GetPointAt(1.5) + CVektor(1, 2, 3), 1e-12);
    const CBox3D box = moved.GetBoundingBox();
    // The box encloses the control points, not the curve itself. Their extents 0..8, -1..3 and
    // 0..2 shifted by (1, 2, 3) give 1..9, 1..5 and 3..5.
    const CBox3D expected(1, 9, 1, 5, 3, 5);
    EXPECT_EQ(box.GetCornerXminYminZmin(), expected.GetCornerXminYminZmin());
    EXPECT_EQ(box.GetCornerXmaxYmaxZmax(), expected.GetCornerXmaxYmaxZmax());

    for (int viaNurbs = 0; viaNurbs < 2; ++viaNurbs) {
        SCOPED_TRACE(viaNurbs ? "ToNurbs" : "CopyGeo");
        std::unique_ptr<CGeo> g(viaNurbs ? c.ToNurbs() : CopyGeo(c));
        auto* copy = dynamic_cast<CCnurb*>(g.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_Order, 4);
        EXPECT_EQ(NurbPoints(*copy), NurbPoints(c));
        EXPECT_EQ(Weights(*copy), Weights(c));
        EXPECT_EQ(Knots(*copy), Knots(c));
        // The copy needs a weight array of its own; both curves are destroyed independently.
        EXPECT_NE(copy->m_pWeights.get(), c.m_pWeights.get());
        EXPECT_EQ(copy->GetSegmentPoint(1, 0), copy->m_pPoints[1]);
        EXPECT_EQ(copy->GetName(), CString("T126"));
    }

    // The target starts as a two-point line without weights, so the assignment has to replace
    // arrays of another size and add a weight array.
    CCnurb assigned(ORIGIN, CVertex(1, 0, 0));
    assigned = c;
    EXPECT_EQ(Weights(assigned), Weights(c));
    EXPECT_EQ(assigned.GetPointAt(2.2), c.GetPointAt(2.2));
    // Self-assignment must not release the arrays before they have been copied.
    assigned = assigned;
    EXPECT_EQ(assigned.GetPointAt(2.2), c.GetPointAt(2.2));
}

// ---- archive ----

TEST(CCnurbArchive, LayoutCarriesThePointsTwice)
{
    CCnurb arc(ORIGIN, 0.0, DEG_90, 2.0);
    // A value other than 0 makes this byte recognisable in the stored record.
    arc.m_Flag2 = 7;
    const Bytes b = StoreFields(arc);
    const size_t n = 3;
    // The tail is an order word, a rational byte, a flag byte, n weights and n points of three
    // doubles. For n = 3 that is 4 + 24 + 72 = 100 bytes.
    const size_t tail = 4 + 8 * n + 24 * n;
    // Stops before the offsets counted back from the end could wrap below zero.
    ASSERT_GT(b.size(), tail + 24 * n);
    size_t at = b.size() - tail;
    EXPECT_EQ(Get<WORD>(b, at), 3);
    EXPECT_EQ(b[at + 2], 1);
    EXPECT_EQ(b[at + 3], 7);
    at += 4;
    for (size_t i = 0; i < n; ++i, at += 8)
        EXPECT_EQ(Get<double>(b, at), arc.GetWeight(int(i)));
    // The weight loop has moved the offset to the curve's own points; the spline record's copy
    // starts 24 * n bytes before the order word.
    for (size_t i = 0; i < n; ++i) {
        const CVertex& p = arc.m_pPoints[i];
        for (size_t k = 0; k < 3; ++k) {
            const double v = k == 0 ? p.x : (k == 1 ? p.y : p.z);
            // The spline record's copy right before the order word, then
            // the curve's own copy.
            EXPECT_EQ(Get<double>(b, b.size() - tail - 24 * n + 24 * i + 8 * k), v);
            EXPECT_EQ(Get<double>(b, at + 24 * i + 8 * k), v);
        }
    }
}

TEST(CCnurbArchive, RoundTrips)
{
    for (bool rational : {true, false}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        const CCnurb src = RationalCubic(rational);
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            // Streaming the object pointer stores the class as well, so loading creates the curve
            // itself, unlike StoreFields and LoadFields, which work on an existing one.
            ar << static_cast<const CObject*>(&src);
            ar.Close();
        }
        CMemFile in(file.Detach());
        CArchive ar(&in, CArchive::load);
        CObject* ob = nullptr;
        ar >> ob;
        // Ownership is taken before the cast is checked, so a failed assertion does not leak the
        // object.
        std::unique_ptr<CObject> owned(ob);
        auto* c = dynamic_cast<CCnurb*>(ob);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_Order, 4);
        // The flag still tells a polynomial curve from a rational one after loading; the presence
        // of a weight array does not.
        EXPECT_EQ(c->m_Rational, rational ? 1 : 0);
        EXPECT_EQ(c->m_Flag2, 0);
        EXPECT_EQ(Knots(*c), Knots(src));
        EXPECT_EQ(NurbPoints(*c), NurbPoints(src));
        // A curve without weights comes back with a weight array of ones.
        ASSERT_NE(c->m_pWeights, nullptr);
        EXPECT_EQ(Weights(*c), Weights(src));
        EXPECT_EQ(c->GetName(), CString("T126"));
        EXPECT_EQ(c->GetPointAt(1.9), src.GetPointAt(1.9));
        EXPECT_EQ(c->GetSegmentPoint(2, 0), c->m_pPoints[2]);
    }
    // An empty curve stores and loads.
    CCnurb empty;
    // The target starts filled, so loading an empty record has to clear it and not merely leave it
    // alone.
    CCnurb target = RationalCubic();
    LoadFields(target, StoreFields(empty));
    EXPECT_EQ(target.m_PointCount, 0);
    EXPECT_EQ(target.m_Order, 0);
}

TEST(CCnurbArchive, DamagedRecordsAreRefused)
{
    CCnurb src = RationalCubic();
    const Bytes good = StoreFields(src);
    // Counted from the end: 4 bytes of order and flags, then 8 bytes of weight and 24 of
    // coordinates for each of the six points. That makes 4 + 32 * 6 = 196.
    const size_t orderAt = good.size() - (4 + 32 * 6);
    const size_t weightAt = orderAt + 4;
    const size_t pointAt = weightAt + 8 * 6;
    // An edit receives the offsets of the order, the weights and the points, and damages one
    // value. Offset w + 8 is the second weight, p + 16 the z of the first point.
    struct Case {
        const char* name;
        void (*edit)(Bytes&, size_t, size_t, size_t);
    } cases[] = {
        {"order 17", [](Bytes& b, size_t o, size_t, size_t) { Put<WORD>(b, o, 17); }},
        {"order 0", [](Bytes& b, size_t o, size_t, size_t) { Put<WORD>(b, o, 0); }},
        {"order other than the knots'", [](Bytes& b, size_t o, size_t, size_t) { Put<WORD>(b, o, 3); }},
        {"order 0xFFFF", [](Bytes& b, size_t o, size_t, size_t) { Put<WORD>(b, o, 0xFFFF); }},
        {"NaN weight",
         [](Bytes& b, size_t, size_t w, size_t) { Put<double>(b, w + 8, std::numeric_limits<double>::quiet_NaN()); }},
        {"infinite point",
         [](Bytes& b, size_t, size_t, size_t p) { Put<double>(b, p + 16, std::numeric_limits<double>::infinity()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        c.edit(b, orderAt, weightAt, pointAt);
        // A curve that differs from the record in order and points. If loading wrote into it
        // before the whole record had been checked, the comparisons after the throw would show it.
        CCnurb target(ORIGIN, CVertex(1, 1, 1));
        EXPECT_THROW(LoadFields(target, b), CArchiveException);
        EXPECT_EQ(NurbPoints(target), (std::vector<CVertex>{ORIGIN, CVertex(1, 1, 1)}));
        EXPECT_EQ(target.m_Order, 2);
    }

    // An empty spline record with an order.
    CCnurb empty;
    Bytes e = StoreFields(empty);
    // Without points the tail is just the 4 bytes of order and flags, so the order word starts 4
    // bytes before the end.
    Put<WORD>(e, e.size() - 4, 3);
    CCnurb target;
    EXPECT_THROW(LoadFields(target, e), CArchiveException);

    // Every truncation fails and leaves the curve as it was.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        CCnurb line(ORIGIN, CVertex(1, 1, 1));
        // The prefixes run from no bytes to one byte short of the record. Even a cut in the last
        // coordinate, after the remaining fields have been read, must leave the target unchanged.
        EXPECT_THROW(LoadFields(line, Bytes(good.begin(), good.begin() + std::ptrdiff_t(n))), CArchiveException);
        EXPECT_EQ(NurbPoints(line), (std::vector<CVertex>{ORIGIN, CVertex(1, 1, 1)}));
        EXPECT_EQ(line.m_Order, 2);
        EXPECT_EQ(line.m_pWeights, nullptr);
        EXPECT_EQ(line.GetPointAt(0.5), CVertex(0.5, 0.5, 0.5));
    }
}

// ---- editing ----

namespace {

// The curve's points at a grid of parameters over [a, b].
void ExpectSameCurve(const CGeo& c, const CCnurb& ref, double a, double b, int steps = 40)
{
    // Compares at equal parameters, so a curve of the same shape that runs at another speed fails
    // too. Both ends of the range are sampled.
    for (int i = 0; i <= steps; ++i) {
        const double t = a + (b - a) * i / steps;
        SCOPED_TRACE(t);
        ExpectNear(c.GetPointAt(t), ref.GetPointAt(t), 1e-9);
    }
}

// Order 4 over the unclamped knots 0 .. 9: range [3, 6], three spans.
CCnurb UnclampedCubic(bool rational)
{
    // The range runs from knot[order - 1] = 3 to knot[point count] = 6. The ends are simple knots,
    // so the curve does not start or end at its outer control points.
    const double knots[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const double weights[6] = {1.0, 2.0, 0.7, 1.3, 1.0, 0.9};
    const CVertex pts[6] = {CVertex(0, 0, 0), CVertex(1, 3, 0),  CVertex(3, 4, 1),
                            CVertex(5, 2, 2), CVertex(7, -1, 1), CVertex(9, 1, 0)};
    return CCnurb(3, 4, knots, rational ? weights : nullptr, pts, "");
}

} // namespace

TEST(CCnurbEdit, KnotInsertionKeepsTheCurve)
{
    // r is the number of insertions asked for, added the number that takes place. A knot stops at
    // multiplicity order - 1 = 3: 2.5 already occurs once, so of five insertions two are carried
    // out.
    struct Case {
        const char* name;
        bool rational;
        double x;
        int r;
        int added;
    } cases[] = {
        {"once inside a span", false, 0.5, 1, 1},   {"once inside a span, rational", true, 0.5, 1, 1},
        {"three times", true, 3.1, 3, 3},           {"at a simple knot twice", true, 1.0, 2, 2},
        {"beyond the degree", false, 2.5, 5, 2},    {"zero times", true, 2.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CCnurb ref = RationalCubic(c.rational);
        CCnurb e = ref;
        e.InsertKnot(c.x, c.r);
        // One insertion adds one control point, one knot and one segment, even where the new
        // segment has length zero.
        EXPECT_EQ(e.m_PointCount, 6 + c.added);
        EXPECT_EQ(e.m_SegmentCount, 3 + c.added);
        EXPECT_EQ(e.GetKnotCount(), 10 + c.added);
        EXPECT_EQ(e.m_Knots.GetKnotCount(), 10 + c.added);
        EXPECT_EQ(e.m_StartParam, 0.0);
        EXPECT_EQ(e.m_EndParam, 4.0);
        EXPECT_EQ(e.GetSegmentPoint(e.m_SegmentCount - 1, 0), e.m_pPoints[e.m_SegmentCount - 1]);
        ExpectSameCurve(e, ref, 0.0, 4.0);
    }

    // x = 0.5 twice into a quarter circle: still a circle.
    CCnurb arc(ORIGIN, 0.0, DEG_90, 2.0);
    // At order 3 a double knot is the full interior multiplicity, so the circle is split there: 3
    // + 2 = 5 points.
    arc.InsertKnot(0.5, 2);
    EXPECT_EQ(arc.m_PointCount, 5);
    for (int i = 0; i <= 40; ++i)
        EXPECT_NEAR(PointDistance(arc.GetPointAt(DEG_90 * i / 40), ORIGIN), 2.0, 1e-12);

    CCnurb split = RationalCubic();
    // Adds a single knot, hence one more point than the original six.
    split.InsertBreakpoint(3.0);
    EXPECT_EQ(split.m_PointCount, 7);
    ExpectSameCurve(split, RationalCubic(), 0.0, 4.0);
}

TEST(CCnurbEdit, ClampEnds)
{
    for (bool rational : {true, false}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        const CCnurb ref = UnclampedCubic(rational);
        CCnurb c = ref;
        c.ClampEnds();
        // The end knots reach multiplicity 4 and the knots outside the range go, so the total
        // stays at ten knots and six points.
        EXPECT_EQ(c.m_PointCount, 6);
        EXPECT_EQ(c.m_SegmentCount, 3);
        EXPECT_EQ(c.m_StartParam, 3.0);
        EXPECT_EQ(c.m_EndParam, 6.0);
        EXPECT_EQ(Knots(c), (std::vector<double>{3, 3, 3, 3, 4, 5, 6, 6, 6, 6}));
        ExpectSameCurve(c, ref, 3.0, 6.0);
        // With clamped ends the outer control points lie on the curve, which was not so before.
        ExpectNear(c.m_pPoints[0], ref.GetPointAt(3.0), 1e-9);
        ExpectNear(c.m_pPoints[5], ref.GetPointAt(6.0), 1e-9);
        // A clamped curve stays as it is.
        const std::vector<CVertex> before = NurbPoints(c);
        c.ClampEnds();
        EXPECT_EQ(NurbPoints(c), before);
    }
}

TEST(CCnurbEdit, TrimToRange)
{
    const CCnurb ref = RationalCubic();
    CCnurb whole = ref;
    // Bounds within 1e-7 of the ends count as the whole range. Nothing is recomputed, so the
    // comparisons are exact.
    whole.TrimToRange(1e-7, 4.0 - 1e-7);
    EXPECT_EQ(NurbPoints(whole), NurbPoints(ref));
    EXPECT_EQ(Knots(whole), Knots(ref));

    CCnurb point = ref;
    // A range of length zero collapses to an order-2 curve with both points at the same place; it
    // still is a valid curve with one segment and keeps its name.
    point.TrimToRange(1.7, 1.7);
    EXPECT_EQ(point.m_Order, 2);
    EXPECT_EQ(point.m_PointCount, 2);
    EXPECT_EQ(point.m_SegmentCount, 1);
    EXPECT_EQ(point.m_pPoints[0], ref.GetPointAt(1.7));
    EXPECT_EQ(point.m_pPoints[1], ref.GetPointAt(1.7));
    EXPECT_EQ(point.GetName(), CString("T126"));

    for (bool rational : {true, false}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        const CCnurb src = RationalCubic(rational);
        CCnurb cut = src;
        cut.TrimToRange(0.5, 3.0);
        // The parameters are kept, not rescaled to start at 0, so the cut curve can be compared
        // with the source at the same t.
        EXPECT_DOUBLE_EQ(cut.m_StartParam, 0.5);
        EXPECT_DOUBLE_EQ(cut.m_EndParam, 3.0);
        ExpectNear(cut.GetStartPoint(), src.GetPointAt(0.5), 1e-9);
        ExpectNear(cut.GetEndPoint(), src.GetPointAt(3.0), 1e-9);
        ExpectSameCurve(cut, src, 0.5, 3.0);
        // Raising both cuts to full multiplicity adds at most 3 + 3 points. A count below 12 shows
        // that points outside the range were discarded.
        EXPECT_LT(cut.m_PointCount, 6 + 6);
        EXPECT_EQ(cut.GetName(), CString("T126"));
    }
}

TEST(CCnurbEdit, ToBezier)
{
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "unclamped rational" : "unclamped polynomial");
        const CCnurb src = UnclampedCubic(rational);
        // The argument is the allowed deviation. A polynomial curve is converted exactly, one
        // cubic for each span; a rational one can only be approximated by polynomial pieces.
        std::unique_ptr<CGeo> g(src.ToBezier(1e-4));
        auto* chain = dynamic_cast<CCseg*>(g.get());
        ASSERT_NE(chain, nullptr);
        if (!rational) {
            EXPECT_EQ(chain->m_SegmentCount, 3);
            // For the Bezier chain this is the true degree 3, whereas CCnurb answers its order to
            // the same call.
            EXPECT_EQ(chain->GetMaxDegree(), 3);
            ExpectSameCurve(*chain, src, 3.0, 6.0);
        } else {
            EXPECT_GE(chain->m_SegmentCount, 3);
            for (int i = 0; i <= 60; ++i) {
                const double t = 3.0 + 3.0 * i / 60;
                EXPECT_LT(PointDistance(chain->GetPointAt(t), src.GetPointAt(t)), 1e-3) << t;
            }
        }
        EXPECT_EQ(chain->m_StartParam, 3.0);
        EXPECT_EQ(chain->m_EndParam, 6.0);
    }

    // A full circle: four arcs, subdivided until the midpoints lie within
    // the tolerance (at most five passes).
    const CCnurb circle(ORIGIN, 0.0, TWO_PI, 10.0);
    std::unique_ptr<CGeo> g(circle.ToBezier(1e-3));
    auto* chain = dynamic_cast<CCseg*>(g.get());
    ASSERT_NE(chain, nullptr);
    EXPECT_GT(chain->m_SegmentCount, 4);
    // The four quarter arcs are alike up to rotation, so they are subdivided equally often.
    EXPECT_EQ(chain->m_SegmentCount % 4, 0);
    for (int i = 0; i < chain->m_SegmentCount; ++i)
        EXPECT_LT(std::fabs(PointDistance(chain->GetPointAt(chain->m_Knots.GetSpanMid(i)), ORIGIN) - 10.0), 1e-3) << i;
}

TEST(CCnurbEdit, KnotRemovalUndoesInsertion)
{
    for (bool rational : {true, false}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        const CCnurb ref = RationalCubic(rational);
        CCnurb c = ref;
        c.InsertKnot(1.7, 2);
        // The result is the number of knots actually removed. One of the two inserted knots goes
        // and takes a point with it, from 8 to 7.
        EXPECT_EQ(c.RemoveKnot(1.7, 0.0), 1); // a knot never leaves completely
        EXPECT_EQ(c.m_PointCount, 7);
        EXPECT_EQ(c.m_SegmentCount, 4);
        EXPECT_EQ(c.m_Knots.GetMultiplicity(1.7), 1);
        ExpectSameCurve(c, ref, 0.0, 4.0);
        EXPECT_EQ(c.RemoveKnot(1.7, 0.0), 0);
        // A simple knot of the original (needed by the shape) stays.
        CCnurb d = ref;
        EXPECT_EQ(d.RemoveKnot(2.5, 0.0), 0);
        // A refused removal must not touch the points, so they are compared exactly.
        EXPECT_EQ(NurbPoints(d), NurbPoints(ref));
    }
}

TEST(CCnurbConvert, BezierChainsToNurbsAndBack)
{
    // Two cubics of the C2 curve: the interior breakpoint keeps multiplicity
    // 1 after knot removal.
    const CCnurb smooth = UnclampedCubic(false);
    // The trip to a Bezier chain and back has to recover the smoothness, because a chain stores
    // its pieces without saying how smoothly they join.
    std::unique_ptr<CGeo> bez(smooth.ToBezier(1e-6));
    ASSERT_NE(bez, nullptr);
    ASSERT_EQ(dynamic_cast<CCseg*>(bez.get())->m_SegmentCount, 3);
    std::unique_ptr<CGeo> back(bez->ToNurbs());
    auto* n = dynamic_cast<CCnurb*>(back.get());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->m_Order, 4);
    EXPECT_EQ(n->IsRational(), 0);
    EXPECT_EQ(n->m_Knots.GetMultiplicity(4.0), 1);
    EXPECT_EQ(n->m_Knots.GetMultiplicity(5.0), 1);
    // Three joined cubics start with 3 * 3 + 1 = 10 points and triple knots at 4 and 5. Removing
    // two knots at each leaves 10 - 4 = 6.
    EXPECT_EQ(n->m_PointCount, 6);
    ExpectSameCurve(*n, smooth, 3.0, 6.0);

    // A chain with a corner and mixed degrees: the corner keeps its full
    // multiplicity.
    const CCseg mixed = TestMixedChain();
    const CCnurb m(mixed);
    // The common order comes from the highest degree in the chain; lower segments are raised to
    // it.
    EXPECT_EQ(m.m_Order, 4);
    EXPECT_EQ(m.m_StartParam, 0.0);
    EXPECT_EQ(m.m_EndParam, 3.0);
    // Multiplicity order - 1 = 3 leaves only the position continuous, which is what a corner
    // needs.
    EXPECT_EQ(m.m_Knots.GetMultiplicity(2.0), 3);
    for (int i = 0; i <= 30; ++i) {
        const double t = 3.0 * i / 30;
        ExpectNear(m.GetPointAt(t), mixed.GetPointAt(t), 1e-9);
    }
}

TEST(CCnurbEdit, RaiseOrder)
{
    const CCnurb ref = RationalCubic();
    // 17 lies above the highest order, 16, and 4 and 2 raise nothing. In these cases the curve
    // stays exactly as it was.
    for (int target : {17, 4, 2}) {
        SCOPED_TRACE(target);
        CCnurb same = ref;
        same.RaiseOrder(target);
        EXPECT_EQ(same.m_Order, 4);
        EXPECT_EQ(NurbPoints(same), NurbPoints(ref));
        EXPECT_EQ(Knots(same), Knots(ref));
    }
    for (int target : {6, 16}) {
        SCOPED_TRACE(target);
        CCnurb raised = ref;
        raised.RaiseOrder(target);
        EXPECT_EQ(raised.m_Order, target);
        EXPECT_EQ(raised.m_Knots.GetMultiplicity(0.0), target);
        // A knot gains as many copies as the order grows, which keeps the smoothness. For target 6
        // the simple knot becomes triple, and 6 - 1 - 3 = 2 continuous derivatives remain, as
        // before.
        EXPECT_EQ(raised.m_Knots.GetMultiplicity(1.0), 1 + target - 4);
        EXPECT_EQ(raised.m_Knots.GetMultiplicity(2.5), 1 + target - 4);
        EXPECT_EQ(raised.m_PointCount, raised.m_SegmentCount + target - 1);
        ExpectSameCurve(raised, ref, 0.0, 4.0);
    }
}

TEST(CCnurbEdit, Join)
{
    const CCnurb arc(ORIGIN, 0.0, DEG_90, 1.0); // ends at (0, 1)
    struct Case {
        const char* name;
        CVertex start;
        // Touching ends are merged into one point, 3 + 3 - 1 = 5. A gap is bridged by an extra
        // piece with one new point in the middle, 3 + 3 + 1 = 7.
        int extraPoints; // beyond n_A + n_B
    } cases[] = {
        {"touching within 1e-7", CVertex(1e-7, 1, 0), -1},
        {"0.5 apart", CVertex(0, 1.5, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double knots[6] = {0, 0, 0, 1, 1, 1};
        const CVertex pts[3] = {c.start, c.start + CVektor(-1, 0, 0), c.start + CVektor(-2, 1, 0)};
        const CCnurb b(1, 3, knots, nullptr, pts, "");
        const CCnurb joined(arc, b);
        EXPECT_EQ(joined.m_Order, 3);
        EXPECT_EQ(joined.m_PointCount, 3 + 3 + c.extraPoints);
        EXPECT_EQ(joined.m_SegmentCount, joined.m_PointCount - 2);
        // One rational part makes the result rational; the points of the polynomial part then
        // carry weight 1 and keep its shape.
        EXPECT_EQ(joined.IsRational(), 1);
        EXPECT_EQ(joined.m_StartParam, 0.0);
        // B's first point replaces A's last one: A moves by the 1e-7 gap.
        for (int i = 0; i <= 10; ++i)
            ExpectNear(joined.GetPointAt(DEG_90 * i / 10), arc.GetPointAt(DEG_90 * i / 10), 2e-7);
        // The bridge takes a parameter length of 1. B therefore starts at DEG_90 when the ends
        // touch and at DEG_90 + 1 across a gap.
        const double bStart = DEG_90 + (c.extraPoints > 0 ? 1.0 : 0.0);
        EXPECT_DOUBLE_EQ(joined.m_EndParam, bStart + 1.0);
        for (int i = 0; i <= 10; ++i)
            ExpectNear(joined.GetPointAt(bStart + i / 10.0), b.GetPointAt(i / 10.0), 1e-9);
        // Index 3 follows A's three points. It is the middle of the gap between (0, 1) and (0,
        // 1.5).
        if (c.extraPoints > 0)
            ExpectNear(joined.m_pPoints[3], CVertex(0, 1.25, 0));
    }

    // An order-2 line joined to a cubic is raised to order 4 first.
    const CCnurb line(CVertex(-3, 0, 0), ORIGIN);
    const CCnurb cubic = RationalCubic(false);
    // The line ends where the cubic starts, so no bridge is added: the line occupies [0, 1] and
    // the cubic [1, 5].
    const CCnurb j(line, cubic);
    EXPECT_EQ(j.m_Order, 4);
    EXPECT_EQ(j.IsRational(), 0);
    // Raising the order keeps the parametrisation, so half the parameter is still half the line.
    ExpectNear(j.GetPointAt(0.5), CVertex(-1.5, 0, 0), 1e-12);
    for (int i = 0; i <= 20; ++i)
        ExpectNear(j.GetPointAt(1.0 + 4.0 * i / 20), cubic.GetPointAt(4.0 * i / 20), 1e-9);
}
