// NURBS surfaces: points, derivatives, normals and frames.
#include <gtest/gtest.h>

#include "NurbsFixtures.h"
#include "geometry/algorithms/MeetPoints.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace nurbs_test;

namespace {

// A bilinear surface from its corners over the u range [u0, u1] and the v
// range [v0, v1].
std::unique_ptr<CNurbsSurf> Bilinear(const CVertex c[4], double u0 = 0.0, double u1 = 1.0, double v0 = 0.0,
                                     double v1 = 1.0)
{
    // Order 2 needs each end knot twice, which makes the patch interpolate its corners. Corners 0
    // and 1 lie along u at v0, corners 2 and 3 along u at v1.
    const double ku[4] = {u0, u0, u1, u1};
    const double kv[4] = {v0, v0, v1, v1};
    const double row0[6] = {c[0].x, c[0].y, c[0].z, c[1].x, c[1].y, c[1].z};
    const double row1[6] = {c[2].x, c[2].y, c[2].z, c[3].x, c[3].y, c[3].z};
    const double* rows[2] = {row0, row1};
    return std::make_unique<CNurbsSurf>(1, 1, 2, 2, ku, kv, nullptr, rows, nullptr, CString("Bilinear"));
}

// The four corners are not coplanar. The resulting twist, (0.3, 0, 1.3), keeps the mixed
// derivative from being zero.
const CVertex kCorners[4] = {CVertex(0.0, 0.0, 0.0), CVertex(2.0, 0.5, 0.3), CVertex(0.2, 1.5, -0.4),
                             CVertex(2.5, 2.0, 1.2)};

void ExpectRelNear(const CVektor& a, const CVektor& b, double rel, const std::string& what)
{
    // The floor of 1 makes the tolerance absolute for short vectors. Without it an expected zero
    // vector would demand an exact match.
    const double scale = std::max(1.0, VectorLength(b));
    EXPECT_LE(VectorLength(a - b), rel * scale) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                                << b.x << ", " << b.y << ", " << b.z << ")";
}

} // namespace

TEST(NurbsSurfaceEval, RuledSurfaceBetweenTwoLinesIsBilinear)
{
    // Each straight line becomes a curve along u: c1 is the edge at v = 0 and c2 the edge at v =
    // 1. That is why (0, 1) must give corner 2, and the centre must give the mean of the corners.
    const CCnurb c1(kCorners[0], kCorners[1]);
    const CCnurb c2(kCorners[2], kCorners[3]);
    const CNurbsSurf s(c1, c2, CString("Ruled"));
    EXPECT_EQ(s.m_nU, 1);
    EXPECT_EQ(s.m_nV, 1);
    EXPECT_EQ(s.GetPointCountU(), 2);
    EXPECT_EQ(s.GetPointCountV(), 2);
    EXPECT_EQ(s.GetKnotCountU(), 4);
    EXPECT_EQ(s.GetKnotCountV(), 4);
    EXPECT_EQ(s.m_Rational, 0);
    const CVertex mean((kCorners[0].x + kCorners[1].x + kCorners[2].x + kCorners[3].x) / 4,
                       (kCorners[0].y + kCorners[1].y + kCorners[2].y + kCorners[3].y) / 4,
                       (kCorners[0].z + kCorners[1].z + kCorners[2].z + kCorners[3].z) / 4);
    ExpectNear(s.PointAt(0.5, 0.5), mean, 1e-15);
    ExpectNear(s.PointAt(0.0, 1.0), kCorners[2], 1e-15);
}

TEST(NurbsSurfaceEval, HalfTurnOfAStraightProfile)
{
    const auto s = Revolved(CVertex(2.0, 0.0, 0.0), CVertex(2.0, 0.0, 3.0), PI);
    // The half turn is made of two quarter arcs that share their middle point, hence 2 * 2 + 1 = 5
    // points along u.
    ASSERT_EQ(s->GetPointCountU(), 5);
    ASSERT_EQ(s->GetPointCountV(), 2);
    EXPECT_EQ(s->m_Rational, 1);
    const double c45 = std::cos(PI / 4);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::to_string(i) + ", " + std::to_string(j));
            // Even indices lie on the circle and have weight 1. Odd ones are where the tangents of
            // a quarter arc meet, with weight cos 45 degrees at radius 2 / cos 45 degrees, about
            // 2.83.
            const bool corner = i % 2 == 0;
            EXPECT_NEAR(s->GetWeight(i, j), corner ? 1.0 : c45, 1e-15);
            EXPECT_NEAR(AxisDistance(s->GetControlPoint(i, j)), corner ? 2.0 : 2.0 * std::sqrt(2.0), 1e-14);
            EXPECT_NEAR(s->GetControlPoint(i, j).z, 3.0 * j, 1e-15);
        }
    EXPECT_EQ(s->m_ClosedU, 0);
    EXPECT_EQ(s->m_ClosedV, 0);
}

TEST(NurbsSurfaceEval, FullTurnClosesTheArcDirection)
{
    // The profile ends at different radii and heights, so its own direction cannot close. The code
    // decides whether the closed arc direction is u or v.
    const auto alongU = Revolved(CVertex(2.0, 0.0, 0.0), CVertex(3.0, 0.0, 2.0), TWO_PI, 1);
    EXPECT_EQ(alongU->m_ClosedU, 1);
    EXPECT_EQ(alongU->m_ClosedV, 0);
    const auto alongV = Revolved(CVertex(2.0, 0.0, 0.0), CVertex(3.0, 0.0, 2.0), TWO_PI, 2);
    EXPECT_EQ(alongV->m_ClosedU, 0);
    EXPECT_EQ(alongV->m_ClosedV, 1);
}

TEST(NurbsSurfaceEval, RevolvedPointsKeepTheirDistanceFromTheAxis)
{
    // A profile off the axis line, with an axis that is not a coordinate
    // axis: distance and height along the axis of every surface point are
    // those of the profile point.
    const CVertex a(1.0, 2.0, 0.5);
    const CVektor d = Normalize(CVektor(1.0, 1.0, 2.0));
    const CLine axis(a, d);
    // The vector x is perpendicular to the axis direction d, so p0 lies at distance 2 and height
    // 0.5, and p1 at distance 3.5 and height 2, measured from a.
    const CVektor x = Normalize(CrossProduct(d, CVektor(0.0, 0.0, 1.0)));
    const CVertex p0 = a + x * 2.0 + d * 0.5;
    const CVertex p1 = a + x * 3.5 + d * 2.0;
    const CCnurb profile(p0, p1);
    for (const int code : {1, 2}) {
        SCOPED_TRACE("code " + std::to_string(code));
        const CNurbsSurf s(profile, CRevolveAxis(axis, 0.3, 2.5, code), CString("Rev"));
        const CBox2D r = s.GetKnotBounds();
        for (int j = 0; j <= 6; ++j)
            for (int i = 0; i <= 6; ++i) {
                const double u = r.xmin + (r.xmax - r.xmin) * i / 6;
                const double v = r.ymin + (r.ymax - r.ymin) * j / 6;
                // The profile runs along v for code 1 and along u for code 2. That parameter is
                // used directly as the fraction from p0 to p1, which relies on a profile range of
                // 0 to 1.
                const double t = code == 1 ? v : u;
                const CVertex q = p0 + (p1 - p0) * t;
                const CVertex p = s.PointAt(u, v);
                const CVertex foot = ProjectPointToLine(axis, p);
                // Rotation about the axis changes neither distance nor height, so both can be
                // checked without knowing the angle that belongs to the arc parameter.
                EXPECT_NEAR(PointDistance(p, foot), PointDistance(q, ProjectPointToLine(axis, q)), 1e-12);
                EXPECT_NEAR(DotProduct(p - a, d), DotProduct(q - a, d), 1e-12);
            }
    }
}

TEST(NurbsSurfaceEval, ProfileCrossingTheAxisKeepsItsSide)
{
    // A line through the x axis from (0, -1, 0) to (2, 3, 0): at the start
    // angle the surface holds the profile itself, the part below the axis
    // included (taken round as a mirror image, it would run from (0, 1, 0)).
    const CVertex p0(0.0, -1.0, 0.0);
    const CVertex p1(2.0, 3.0, 0.0);
    const CCnurb profile(p0, p1);
    const CNurbsSurf s(profile, CRevolveAxis(CLine(ORIGIN, VEC_X), 0.0, PI, 1), CString("Rev"));
    const CBox2D r = s.GetKnotBounds();
    for (int j = 0; j <= 8; ++j) {
        SCOPED_TRACE(j);
        // The height of the profile point is 4t - 1, so it meets the axis at t = 0.25, which is j
        // = 2. Samples 0 and 1 test the part below the axis, the others from 3 on the part above.
        const double t = double(j) / 8;
        const CVertex q = p0 + (p1 - p0) * t;
        // The lowest u is the start angle 0, where the surface must show the profile unturned.
        const CVertex p = s.PointAt(r.xmin, r.ymin + (r.ymax - r.ymin) * t);
        EXPECT_NEAR(PointDistance(p, q), 0.0, 1e-12);
    }
}

TEST(NurbsSurfaceEval, OrderTwoDirectionHasNoSecondDerivative)
{
    // Order 2 in u means linear inside a span. Without weights the second u derivative is then
    // exactly zero, whereas varying weights would in general bring one in.
    const auto s = MakeSurface(3, 2, 2, 4);
    CVektor du[2];
    s->DerivativesU(0.7, 1.3, du);
    EXPECT_EQ(VectorLength(du[1]), 0.0);
    // Su is the same along u inside a span.
    ExpectNear(s->DerivativeU(0.2, 1.3), s->DerivativeU(0.9, 1.3), 1e-13);
    CVektor second[5];
    s->SecondDerivatives(0.7, 1.3, second);
    // Slots 2 and 4 hold the second derivatives in u and in v. The v direction has order 4, so its
    // value must not vanish.
    EXPECT_EQ(VectorLength(second[2]), 0.0);
    EXPECT_GT(VectorLength(second[4]), 0.0);
}

TEST(NurbsSurfaceEval, TwistOfABilinearPatchOverItsSpanLengths)
{
    const auto s = Bilinear(kCorners, 1.0, 3.0, -1.0, 2.0);
    CVektor out[5];
    s->SecondDerivatives(1.7, 0.4, out);
    // This difference is the mixed derivative over a unit square. Over spans of lengths 2 and 3 it
    // has to be divided by 6, which fails if the span lengths are left out of the scaling.
    const CVektor twist = (kCorners[3] - kCorners[2]) - (kCorners[1] - kCorners[0]);
    ExpectNear(out[3], twist * (1.0 / (2.0 * 3.0)), 1e-15);
    // The tolerance is zero: a direction of order 2 must yield an exact zero and not rounding
    // noise.
    ExpectNear(out[2], CVektor(), 0.0);
    ExpectNear(out[4], CVektor(), 0.0);
}

TEST(NurbsSurfaceEval, FrameAtAPoleIsTakenTowardsTheSpanMiddles)
{
    // A cone: the first row collapses into its apex.
    const auto s = MakeSurface(2, 2, 3, 3, [](int i, int j) {
        return CVertex(j * std::cos(0.7 * i), j * std::sin(0.7 * i), 1.0 - 0.5 * j);
    });
    const double u = 0.3;
    const double v = 0.0;
    CVektor frame[3];
    s->TangentFrame(u, v, frame);
    // On the collapsed row S_u is zero and gives no normal, so the frame is taken a tenth of the
    // way towards the middle of the span. Here both middles are 0.55, which moves (0.3, 0) to
    // (0.325, 0.055).
    const double gu = s->m_KnotsU.GetSpanMid(s->m_KnotsU.FindSpan(u));
    const double gv = s->m_KnotsV.GetSpanMid(s->m_KnotsV.FindSpan(v));
    const double u2 = gu + 0.9 * (u - gu);
    const double v2 = gv + 0.9 * (v - gv);
    ExpectNear(frame[0], s->DerivativeU(u2, v2), 1e-14);
    ExpectNear(frame[1], s->DerivativeV(u2, v2), 1e-14);
    ExpectNear(frame[2], s->Normal(u2, v2), 1e-14);
    EXPECT_NEAR(VectorLength(frame[2]), 1.0, 1e-14);
}

TEST(NurbsSurfaceEval, ParallelDerivativesGiveTheZeroNormal)
{
    // Every control point on the x axis: S_u and S_v are parallel.
    const auto s = MakeSurface(2, 2, 3, 3, [](int i, int j) { return CVertex(i + 0.5 * j, 0.0, 0.0); });
    // The zero cross product must come back as the zero vector, not as NaN from dividing by its
    // length. The last check shows that the derivative itself is not zero, so the parallel case is
    // really reached.
    ExpectNear(s->Normal(0.4, 0.9), CVektor(), 0.0);
    ExpectNear(s->NormalInSpan(0.4, 0.9, 0, 0), CVektor(), 0.0);
    EXPECT_GT(VectorLength(s->DerivativeU(0.4, 0.9)), 0.1);
}

TEST(NurbsSurfaceEval, StepBackFromABreakpointUsesThePreviousSpan)
{
    // Order 2 in u: a kink at every inner u breakpoint.
    const auto s = MakeSurface(3, 2, 2, 3, [](int i, int j) { return CVertex(i, j, i == 1 ? 1.0 : 0.0); });
    const double b1 = s->m_KnotsU.GetBreakpoint(1);
    const double v = 0.5;
    const int iv = s->m_KnotsV.FindSpan(v);
    const double lv = s->m_KnotsV.GetSpanLength(iv);
    const double back[2] = {-1.0, 0.0};
    const double ahead[2] = {1.0, 0.0};
    // The sign of the u component selects the span at a breakpoint: backwards takes span 0,
    // forwards span 1. DirectionalDerivative also scales the u component by the v span length,
    // hence the factor lv.
    ExpectNear(s->DirectionalDerivative(b1, v, back), s->DerivativeUInSpan(b1, v, 0, iv) * (-lv), 1e-14);
    ExpectNear(s->DirectionalDerivative(b1, v, ahead), s->DerivativeUInSpan(b1, v, 1, iv) * lv, 1e-14);
    // The two spans must really differ here, or the checks above would pass whichever span was
    // used.
    EXPECT_GT(VectorLength(s->DerivativeUInSpan(b1, v, 0, iv) - s->DerivativeUInSpan(b1, v, 1, iv)), 0.1);
}

TEST(NurbsSurfaceEval, RationalDerivativesAgreeWithCentralDifferences)
{
    const auto s = MakeSurface(2, 2, 3, 4, WavyNet, VaryingWeight);
    const auto q = QuarterTurn();
    // The error of a central difference falls with h squared, about 1e-10 here, while rounding
    // adds about 1e-11 for values near 1. Both stay well below the relative tolerance of 1e-6.
    constexpr double h = 1e-5;
    constexpr double rel = 1e-6;
    for (const CNurbsSurf* surface : {s.get(), q.get()}) {
        const CNurbsSurf& f = *surface;
        const CBox2D r = f.GetKnotBounds();
        // The fractions 0.37 and 0.61 keep the samples away from breakpoints. On the wavy surface
        // they give u = 0.888 and v = 1.464, so steps of h stay within one span.
        const double u = r.xmin + 0.37 * (r.xmax - r.xmin);
        const double v = r.ymin + 0.61 * (r.ymax - r.ymin);
        const int iu = f.m_KnotsU.FindSpan(u);
        const int iv = f.m_KnotsV.FindSpan(v);
        const double lu = f.m_KnotsU.GetSpanLength(iu);
        const double lv = f.m_KnotsV.GetSpanLength(iv);
        const CVektor su = (f.PointAt(u + h, v) - f.PointAt(u - h, v)) * (0.5 / h);
        const CVektor sv = (f.PointAt(u, v + h) - f.PointAt(u, v - h)) * (0.5 / h);
        // Second derivatives are differenced from the surface's own first derivatives. This loses
        // less precision than a second difference of points, and those first derivatives are
        // themselves checked against points in the table.
        const CVektor suu = (f.DerivativeU(u + h, v) - f.DerivativeU(u - h, v)) * (0.5 / h);
        const CVektor suv = (f.DerivativeU(u, v + h) - f.DerivativeU(u, v - h)) * (0.5 / h);
        const CVektor svv = (f.DerivativeV(u, v + h) - f.DerivativeV(u, v - h)) * (0.5 / h);
        const CVektor n = Normalize(CrossProduct(su, sv));
        // DirectionalDerivativeInSpan is the plain combination of S_u and S_v with d.
        // DirectionalDerivative multiplies the u part by the v span length and the v part by the u
        // span length, so the table expects different values for the two.
        const double d[2] = {0.6, -0.8};
        CVektor frame[3];
        f.TangentFrame(u, v, frame);
        CVektor second[5];
        f.SecondDerivatives(u, v, second);
        CVektor alongU[2];
        f.DerivativesU(u, v, alongU);
        CVektor alongV[2];
        f.DerivativesV(u, v, alongV);
        CVektor first[2];
        f.FirstDerivatives(u, v, first);
        const struct {
            const char* slot;
            CVektor value;
            CVektor expected;
        } cases[] = {
            {"DerivativeUInSpan", f.DerivativeUInSpan(u, v, iu, iv), su},
            {"DerivativeU", f.DerivativeU(u, v), su},
            {"DerivativeVInSpan", f.DerivativeVInSpan(u, v, iu, iv), sv},
            {"DerivativeV", f.DerivativeV(u, v), sv},
            {"DirectionalDerivativeInSpan", f.DirectionalDerivativeInSpan(u, v, iu, iv, d), su * d[0] + sv * d[1]},
            {"DirectionalDerivative", f.DirectionalDerivative(u, v, d), su * (d[0] * lv) + sv * (d[1] * lu)},
            {"NormalInSpan", f.NormalInSpan(u, v, iu, iv), n},
            {"Normal", f.Normal(u, v), n},
            {"TangentFrame u", frame[0], su},
            {"TangentFrame v", frame[1], sv},
            {"TangentFrame normal", frame[2], n},
            {"SecondDerivatives Su", second[0], su},
            {"SecondDerivatives Sv", second[1], sv},
            {"SecondDerivatives Suu", second[2], suu},
            {"SecondDerivatives Suv", second[3], suv},
            {"SecondDerivatives Svv", second[4], svv},
            {"DerivativesU Su", alongU[0], su},
            {"DerivativesU Suu", alongU[1], suu},
            {"DerivativesV Sv", alongV[0], sv},
            {"DerivativesV Svv", alongV[1], svv},
            {"PartialDerivativeAt (1, 1)", f.PartialDerivativeAt(u, v, 1, 1), suv},
            {"FirstDerivatives Su", first[0], su},
            {"FirstDerivatives Sv", first[1], sv},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.slot);
            ExpectRelNear(c.value, c.expected, rel, c.slot);
        }
    }
}

TEST(NurbsSurfaceEval, OrdersSixteenBySixteenEvaluate)
{
    // Control points at the Greville abscissae reproduce (u, v, u v).
    const double L = 1.1; // the range of the fixture's single span
    const NetFn net = [L](int i, int j) { return CVertex(L * i / 15, L * j / 15, (L * i / 15) * (L * j / 15)); };
    const auto polynomial = MakeSurface(1, 1, 16, 16, net);
    // A constant weight of 2 cancels in the quotient and leaves the same surface, yet it makes the
    // surface rational. Both kinds can therefore be held to the same expected values.
    const auto rational = MakeSurface(1, 1, 16, 16, net, [](int, int) { return 2.0; });
    ASSERT_EQ(rational->m_Rational, 1);
    for (const CNurbsSurf* s : {polynomial.get(), rational.get()}) {
        SCOPED_TRACE(s->m_Rational ? "rational" : "polynomial");
        ExpectNear(s->PointAt(0.3, 0.7), CVertex(0.3, 0.7, 0.21), 1e-12);
        CVektor out[5];
        s->SecondDerivatives(0.3, 0.7, out);
        // For (u, v, u v) the derivatives are (1, 0, v) and (0, 1, u), and the mixed one is (0, 0,
        // 1).
        ExpectNear(out[0], CVektor(1.0, 0.0, 0.7), 1e-9);
        ExpectNear(out[1], CVektor(0.0, 1.0, 0.3), 1e-9);
        // The tolerance grows with the derivative order because differences of nearby control
        // points are scaled up. A second derivative of degree 15 carries the factor 15 * 14 /
        // 1.21, about 174, which also magnifies rounding.
        ExpectNear(out[2], CVektor(), 1e-7);
        ExpectNear(out[3], CVektor(0.0, 0.0, 1.0), 1e-7);
        ExpectNear(out[4], CVektor(), 1e-7);
    }
}

TEST(NurbsSurfaceEval, FirstDerivativesAreThoseOfDerivativeUAndDerivativeV)
{
    // The mesh's triangle scales take both from one evaluation and must get
    // the very values of the two single ones (the flips follow from them).
    const auto wavy = MakeSurface(3, 2, 4, 3, WavyNet, VaryingWeight);
    const auto polynomial = MakeSurface(2, 3, 3, 2);
    // Order 1 makes the surface constant along u within a span, the lowest order used here.
    // Together with the others this covers orders 1 to 4, with and without weights.
    const auto constantInU = MakeSurface(2, 2, 1, 3);
    const auto q = QuarterTurn();
    for (const CNurbsSurf* s : {wavy.get(), polynomial.get(), constantInU.get(), q.get()}) {
        const CBox2D r = s->GetKnotBounds();
        // The grid includes both ends of each range, so the choice of span at the outer edges is
        // compared too.
        for (int j = 0; j <= 5; ++j)
            for (int i = 0; i <= 5; ++i) {
                const double u = r.xmin + (r.xmax - r.xmin) * i / 5;
                const double v = r.ymin + (r.ymax - r.ymin) * j / 5;
                SCOPED_TRACE(std::to_string(u) + ", " + std::to_string(v));
                CVektor d[2];
                s->FirstDerivatives(u, v, d);
                const CVektor su = s->DerivativeU(u, v);
                const CVektor sv = s->DerivativeV(u, v);
                // Exact equality is intended, component by component. A tolerance would hide a
                // different order of operations in FirstDerivatives.
                EXPECT_EQ(d[0].x, su.x);
                EXPECT_EQ(d[0].y, su.y);
                EXPECT_EQ(d[0].z, su.z);
                EXPECT_EQ(d[1].x, sv.x);
                EXPECT_EQ(d[1].y, sv.y);
                EXPECT_EQ(d[1].z, sv.z);
            }
    }
}

TEST(NurbsSurfaceEval, PartialDerivativesBeyondTheSecondOrder)
{
    // A bicubic net at the Greville abscissae reproduces (u, v, u v): S_uv
    // is (0, 0, 1), every other derivative of order two or more vanishes,
    // also in the tables larger than those of the second derivatives.
    const double L = 1.1;
    const NetFn net = [L](int i, int j) { return CVertex(L * i / 3, L * j / 3, (L * i / 3) * (L * j / 3)); };
    const auto polynomial = MakeSurface(1, 1, 4, 4, net);
    // Equal weights give a constant denominator whose derivatives vanish, so the expected values
    // stay those of the polynomial surface while the rational path is used.
    const auto rational = MakeSurface(1, 1, 4, 4, net, [](int, int) { return 2.0; });
    const double u = 0.3;
    const double v = 0.7;
    for (const CNurbsSurf* s : {polynomial.get(), rational.get()}) {
        SCOPED_TRACE(s->m_Rational ? "rational" : "polynomial");
        ExpectNear(s->PartialDerivativeAt(u, v, 1, 0), CVektor(1.0, 0.0, v), 1e-12);
        ExpectNear(s->PartialDerivativeAt(u, v, 0, 1), CVektor(0.0, 1.0, u), 1e-12);
        ExpectNear(s->PartialDerivativeAt(u, v, 1, 1), CVektor(0.0, 0.0, 1.0), 1e-12);
        // The pairs go up to order 3 in each direction, the degree of the net, and up to a total
        // of 6. The zeros therefore come from the net itself and not from an order above the
        // degree.
        const std::pair<int, int> orders[] = {{3, 0}, {0, 3}, {2, 2}, {3, 2}, {2, 3}, {3, 3}, {1, 3}};
        for (const auto& [ku, kv] : orders) {
            SCOPED_TRACE(std::to_string(ku) + ", " + std::to_string(kv));
            ExpectNear(s->PartialDerivativeAt(u, v, ku, kv), CVektor(), 1e-9);
        }
    }
}
