/*
 * Checks numeric helpers against values worked out by hand: binomial tables, quadratic, Newton and
 * Bezier root finding, corner formulas, curve subdivision, sorted searches, and number arrays with
 * their archive bytes. For the Bezier solvers, polynomials with known roots are turned into
 * Bernstein control values, solved on an interval [a, b], and the answers compared with the roots
 * mapped to that interval. The solver reports failure through a message box, so those tests first
 * put a recording service in place and then assert which texts arrived. Several helpers work in
 * place or continue from a count passed in, so the order of calls inside a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geometry/core/CDoubleArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"

namespace {

// Collects the texts of the message boxes shown while it lives.
struct MessageCatcher {
    // Must stay ahead of scope, which is initialised from it: members are built in order of
    // declaration and destroyed in reverse, so the scope ends while the service still exists.
    CRecordingMessageBoxService service;
    CMessageBoxServiceScope scope{service};

    std::vector<std::string> Texts() const
    {
        // Returns a fresh copy in the order of the calls, empty when no box was shown.
        std::vector<std::string> out;
        for (const auto& call : service.GetCalls())
            out.push_back(call.text.std());
        return out;
    }
};

// Bernstein coefficients of the power-basis polynomial a[0] + a[1] s + ...
// of degree n: c_i = sum over j <= i of C(i, j) / C(n, j) a_j.
std::vector<double> PowerToBernstein(const std::vector<double>& a)
{
    // The degree comes from the size, so a must hold at least one coefficient; trailing zeros
    // raise the degree without changing the polynomial.
    const int n = int(a.size()) - 1;
    auto binom = [](int m, int k) {
        double r = 1.0;
        // Multiplying before dividing keeps r a whole number after each step: C(4, 2) runs 1 * 3 /
        // 1 = 3, then 3 * 4 / 2 = 6. For k = 0 the loop is skipped and 1 is returned.
        for (int i = 1; i <= k; ++i)
            r = r * (m - k + i) / i;
        return r;
    };
    // Example: {-0.25, 0.75, 1} gives c0 = -0.25, c1 = -0.25 + 0.75 / 2 = 0.125 and c2 = -0.25 +
    // 0.75 + 1 = 1.5, the values of the polynomial at 0 and 1 standing at the ends.
    std::vector<double> c(a.size(), 0.0);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= i; ++j)
            c[i] += binom(i, j) / binom(n, j) * a[j];
    return c;
}

// Power-basis coefficients (ascending) of prod (s - r).
std::vector<double> FromRoots(const std::vector<double>& roots)
{
    // Starts from the constant 1 and multiplies in one factor per root. Roots 2 and 3 give {1},
    // {-2, 1}, {6, -5, 1}; no roots leave {1}.
    std::vector<double> a{1.0};
    for (double r : roots) {
        // A separate array is needed because each a[i] feeds two entries, one of which the next
        // step still has to read.
        std::vector<double> next(a.size() + 1, 0.0);
        for (size_t i = 0; i < a.size(); ++i) {
            next[i] -= r * a[i];
            next[i + 1] += a[i];
        }
        a = next;
    }
    return a;
}

// Bernstein control values of scale * prod (s - r), multiplied in the
// Bernstein basis (well conditioned for roots inside [0, 1]):
// (s - r) = -r B(0, 1) + (1 - r) B(1, 1).
std::vector<double> BernsteinFromRoots(const std::vector<double>& roots, double scale)
{
    auto binom = [](int m, int k) {
        double v = 1.0;
        for (int i = 1; i <= k; ++i)
            v = v * (m - k + i) / i;
        return v;
    };
    // The scale is the starting polynomial of degree 0, so it ends up in each control value and
    // leaves the roots where they are.
    std::vector<double> c{scale};
    for (double r : roots) {
        const int m = int(c.size()) - 1;
        std::vector<double> next(c.size() + 1, 0.0);
        for (int i = 0; i <= m; ++i) {
            // The binomial ratios turn a product of basis functions of degrees m and 1 into one of
            // degree m + 1. For roots 0.5 and 0.5 with scale 1, {-0.5, 0.5} becomes {0.25, -0.125
            // - 0.125, 0.25}, which is (s - 0.5)^2.
            next[size_t(i)] += c[size_t(i)] * -r * binom(m, i) / binom(m + 1, i);
            next[size_t(i + 1)] += c[size_t(i)] * (1 - r) * binom(m, i) / binom(m + 1, i + 1);
        }
        c = next;
    }
    return c;
}

} // namespace

// ---------------------------------------------------------------------------

TEST(BinomialTable, BernsteinWeights)
{
    // A degree n needs n + 1 weights, so degree 16 below writes 17 entries into this buffer.
    double w[CBinomialTable::MaxOrder];
    g_Binomial.Bernstein(0.5, 2, w);
    EXPECT_DOUBLE_EQ(w[0], 0.25);
    EXPECT_DOUBLE_EQ(w[1], 0.5);
    EXPECT_DOUBLE_EQ(w[2], 0.25);

    // Degree 16 is inside the table and the weights form a partition of one.
    g_Binomial.Bernstein(0.3, 16, w);
    double sum = 0.0;
    for (int i = 0; i <= 16; ++i)
        sum += w[i];
    EXPECT_NEAR(sum, 1.0, 1e-14);
    // The last weight is t^n, here about 4.3e-9, so the tolerance has to be far smaller than the
    // one used for the sum.
    EXPECT_NEAR(w[16], std::pow(0.3, 16), 1e-20);
    EXPECT_EQ(g_Binomial.Binomial(16, 8), 12870);
    EXPECT_EQ(g_Binomial.Binomial(16, 17), 0);

    // A degree above 16 or below 0 must be refused by an exception, since the buffer and the table
    // have no room for it.
    EXPECT_THROW(g_Binomial.Bernstein(0.5, 17, w), CInvalidArgException);
    EXPECT_THROW(g_Binomial.Bernstein(0.5, -1, w), CInvalidArgException);
}

TEST(BinomialTable, ConversionIntegralAndRatioRows)
{
    int row[4] = {};
    // Row 2 for degree 3 gives the t^2 coefficient of a cubic from its control values: 3 c0 - 6 c1
    // + 3 c2.
    g_Binomial.GetConversionRow(3, 2, row);
    EXPECT_EQ(row[0], 3);
    EXPECT_EQ(row[1], -6);
    EXPECT_EQ(row[2], 3);

    // a = 1, m = 3: the integrals of t^i (1 - t)^(2 - i) are 1/3, 1/6, 1/3.
    double in[15] = {};
    // The row for a has m = 3a entries, with exponents i and m - 1 - i, so the buffer of 15 just
    // holds the row for a = 5.
    g_Binomial.GetIntegralRow(1, in);
    EXPECT_NEAR(in[0], 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(in[1], 1.0 / 6.0, 1e-15);
    EXPECT_NEAR(in[2], 1.0 / 3.0, 1e-15);
    // a = 5 (m = 15) still fits: i = 7 gives 7! 7! / 15!.
    g_Binomial.GetIntegralRow(5, in);
    EXPECT_NEAR(in[7], 5040.0 * 5040.0 / 1307674368000.0, 1e-15);

    // Ratio row k of degree j: C(k, l) / C(j, l).
    const double* e = g_Binomial.GetEntry(3, 2);
    // With j = 3 and k = 2 the ratios are 1/1, 2/3 and 1/3.
    EXPECT_DOUBLE_EQ(e[0], 1.0);
    EXPECT_DOUBLE_EQ(e[1], 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(e[2], 1.0 / 3.0);
    // On the diagonal k equals j, so numerator and denominator agree and each ratio is exactly 1.
    const double* diag = g_Binomial.GetEntry(16, 16);
    for (int l = 0; l <= 16; ++l)
        EXPECT_EQ(diag[l], 1.0);
}

// ---------------------------------------------------------------------------

TEST(QuadraticRoots, RootsAndGuards)
{
    struct Case {
        double a, b, c, high, low, nearZero;
        bool real;
    };
    // Linear cases give -c / b from all three functions, as in 4 / 2 = 2. For 1, 2, 5 the
    // discriminant is 4 - 20 = -16 and the result is -b / (2a) = -1. Since a number comes back
    // even without a root, HasRealRoot is what tells the cases apart.
    const Case cases[] = {
        {1, -3, 2, 2, 1, 1, true},
        {0, 2, -4, 2, 2, 2, true},       // linear
        {0, 0, 5, 0, 0, 0, false},       // nothing
        {0, 0, 0, 0, 0, 0, true},        // everything
        {1e-13, 1, 1, -1, -1, -1, true}, // ratio >= 1e12: linear
        {1, 2, 5, -1, -1, -1, false},    // no real root: -p
        {1, 3, 2, -1, -2, -1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a << " " << k.b << " " << k.c);
        EXPECT_DOUBLE_EQ(QuadraticRootHigh(k.a, k.b, k.c), k.high);
        EXPECT_DOUBLE_EQ(QuadraticRootLow(k.a, k.b, k.c), k.low);
        EXPECT_DOUBLE_EQ(QuadraticRootNearZero(k.a, k.b, k.c), k.nearZero);
        EXPECT_EQ(HasRealRoot(k.a, k.b, k.c), k.real);
    }
}

TEST(NumericFormulas, MotionStepNewtonGcd)
{
    // The arguments are distance s, speed v and acceleration a. Without acceleration t is s / v =
    // 6 / 2, and with no speed either the answer is 0 instead of a division by zero. From rest,
    // t^2 / 2 = 2 gives t = 2.
    EXPECT_DOUBLE_EQ(SolveMotionStep(6, 2, 0), 3);
    EXPECT_DOUBLE_EQ(SolveMotionStep(6, 0, 0), 0);
    EXPECT_DOUBLE_EQ(SolveMotionStep(2, 0, 1), 2);
    // a t^2 / 2 + v t = s, on the side of v.
    const double t = SolveMotionStep(3, 1, 2);
    EXPECT_GT(t, 0);
    EXPECT_NEAR(t * t + t, 3, 1e-12);
    // The equation t^2 - t = 3 has the roots 2.303 and -1.303; the negative speed selects the
    // negative one, mirroring the case above.
    const double tn = SolveMotionStep(3, -1, 2);
    EXPECT_LT(tn, 0);
    EXPECT_NEAR(tn * tn - tn, 3, 1e-12);

    // Coefficients ascend, so this is x^3 - 2.
    const double cube[4] = {-2, 0, 0, 1};
    double x = 1.0;
    // x is both the starting value and the result; a positive return value signals convergence.
    EXPECT_GT(NewtonCubicRoot(cube, x), 0);
    EXPECT_NEAR(x, std::cbrt(2.0), 1e-12);
    // x^2 + 1 has no real root: the iteration is bounded and reports failure.
    const double noRoot[4] = {1, 0, 1, 0};
    // Set again before each call because x still holds the last result.
    x = 0.5;
    EXPECT_EQ(NewtonCubicRoot(noRoot, x), 0);
    x = 0.0; // zero derivative at the start
    EXPECT_EQ(NewtonCubicRoot(noRoot, x), 0);

    // The result carries no sign, a zero operand yields the absolute value of the other, and two
    // zeros yield 0.
    const int gcd[][3] = {{12, 18, 6}, {18, 12, 6}, {7, 0, 7}, {-7, 0, 7}, {0, 5, 5}, {-12, 18, 6}, {0, 0, 0}};
    for (const auto& g : gcd)
        EXPECT_EQ(Gcd(g[0], g[1]), g[2]) << g[0] << " " << g[1];

    EXPECT_DOUBLE_EQ(RadToDeg(PI), 180.0);
    EXPECT_DOUBLE_EQ(DegToRad(90.0), PI / 2);
    EXPECT_DOUBLE_EQ(LogBase(8.0, 2.0), 3.0);
    // The tolerance is 1e-6; both probes keep off the exact limit, where rounding would decide.
    EXPECT_TRUE(NearlyEqual(1.0, 1.0 + 0.9e-6));
    EXPECT_FALSE(NearlyEqual(1.0, 1.0 + 1.1e-6));
}

TEST(FilletFormulas, CornerFormulas)
{
    // The middle point is the corner and the outer two are the ends of its legs, here 2 and 3 long
    // at a right angle.
    const CVertex right[3] = {{2, 0, 0}, {0, 0, 0}, {0, 3, 0}};
    const CVertex straight[3] = {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    const CVertex folded[3] = {{1, 0, 0}, {0, 0, 0}, {2, 0, 0}};
    // The values behave like the tangent of half the turning angle: 0 for straight on, 1 for 90
    // degrees, and a cap of 1e6 for a full reversal, where the tangent has no finite value.
    EXPECT_NEAR(CornerSharpness(right), 1.0, 1e-15);
    EXPECT_DOUBLE_EQ(CornerSharpness(straight), 0.0);
    EXPECT_DOUBLE_EQ(CornerSharpness(folded), 1e6);
    // Tangent length is radius times sharpness, 2.5 * 1. The largest radius is limited by the
    // shorter leg, 2 / 1 = 2.
    EXPECT_NEAR(FilletTangentLength(right, 2.5), 2.5, 1e-15);
    EXPECT_NEAR(MaxFilletRadius(right), 2.0, 1e-15);
    // Sharpness 0 would be the divisor here, so a straight corner gets the fixed large radius.
    EXPECT_DOUBLE_EQ(MaxFilletRadius(straight), 1e6);
}

// ---------------------------------------------------------------------------

TEST(Bezsolve, EndValuesAndLowDegrees)
{
    MessageCatcher boxes;
    // The values cross zero halfway, and s = 0.5 on [0, 2] maps to 1.
    const double lin[] = {-1, 1};
    EXPECT_DOUBLE_EQ(Bezsolve(lin, 1, 0, 2), 1.0);
    // A zero end value is itself the root, so the matching interval end comes back exactly,
    // without iteration error.
    const double startZero[] = {0, 5};
    EXPECT_EQ(Bezsolve(startZero, 1, 3, 4), 3.0);
    const double endZero[] = {5, 0};
    EXPECT_EQ(Bezsolve(endZero, 1, 3, 4), 4.0);
    // (s - 0.25)(s + 1) in Bernstein form: one root at 0.25 in [0, 1].
    const std::vector<double> quad = PowerToBernstein({-0.25, 0.75, 1});
    EXPECT_NEAR(Bezsolve(quad.data(), 2, 0, 1), 0.25, 1e-12);
    // Checked before the failing call, so that the single box counted below can be traced to that
    // call.
    EXPECT_TRUE(boxes.Texts().empty());

    const double same[] = {1, 1};
    // Equal signs at both ends give -1, which lies outside [0, 2], together with one message.
    EXPECT_EQ(Bezsolve(same, 1, 0, 2), -1.0);
    ASSERT_EQ(boxes.service.GetCalls().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Bezsolve: Gleiches Vorzeichen an beiden Enden.");
    EXPECT_EQ(boxes.service.GetCalls()[0].type, MB_OK);
}

TEST(Bezsolve, HigherDegrees)
{
    MessageCatcher boxes;
    struct Case {
        std::vector<double> power; // coefficients of s^0, s^1, ...
        double a, b, root;
    };
    // The second polynomial has its root at s = 0.5, which [2, 6] maps to 2 + 4 * 0.5 = 4. The
    // padded rows test that raising the degree does not move a root.
    const Case cases[] = {
        {{-0.3, 1, 0, 0}, 0, 1, 0.3},                 // a line raised to degree 3
        {{-0.125, 0, 0, 1}, 2, 6, 2 + 4 * 0.5},       // s^3 - 1/8
        {{-0.14, 0.5, 1, 0, 0}, 0, 1, 0.2},           // (s - 0.2)(s + 0.7) raised to degree 4
        {{-0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, 1, std::pow(0.5, 1.0 / 16)}, // degree 16
    };
    for (const Case& k : cases) {
        const int n = int(k.power.size()) - 1;
        const std::vector<double> c = PowerToBernstein(k.power);
        SCOPED_TRACE(n);
        EXPECT_NEAR(Bezsolve(c.data(), n, k.a, k.b), k.root, 1e-9);
    }
    // Control polygons that are monotone on neither side of their crossing
    // are split first; the answer must still be a root inside [a, b].
    const std::vector<double> wavy[] = {{-1, -2, 1, -1, 2}, {-1, 3, -3, 3, -3, 2}, {1, 2, -1, 1, -2}};
    for (const auto& c : wavy) {
        const int n = int(c.size()) - 1;
        const double r = Bezsolve(c.data(), n, 1, 3);
        // The end values are not zero, so the root must lie strictly inside the interval.
        ASSERT_GT(r, 1);
        ASSERT_LT(r, 3);
        // The evaluation gets a scratch copy, which leaves the control values in c untouched. (r -
        // 1) / 2 undoes the mapping from [0, 1] to [1, 3].
        std::vector<double> tmp = c;
        EXPECT_NEAR(DeCasteljau(tmp.data(), n, (r - 1) / 2), 0.0, 1e-9);
    }
    EXPECT_TRUE(boxes.Texts().empty());

    // Zero at both ends: the start of the interval, but never exactly it.
    const double both[] = {0, 1, -1, 0};
    const double r = Bezsolve(both, 3, 2, 4);
    // The offset of 2e-15 is about 4.5 times the spacing of doubles near 2, so it survives
    // rounding.
    EXPECT_NE(r, 2.0);
    EXPECT_DOUBLE_EQ(r, 2 + 2 * 1e-15);
}

TEST(Bezsolve, AllRoots)
{
    MessageCatcher boxes;
    // (s - 0.25)(s - 0.6)(s - 0.9) on [0, 1], mapped to [10, 20].
    const double r1 = 0.25, r2 = 0.6, r3 = 0.9;
    // The coefficients are the signed sums of root products: minus the triple product, the sum of
    // pair products, minus the sum, and 1.
    const std::vector<double> c = PowerToBernstein(
        {-r1 * r2 * r3, r1 * r2 + r1 * r3 + r2 * r3, -(r1 + r2 + r3), 1});
    double out[8] = {};
    // FindBezierRoots appends at out[count] and advances count. It returns the new count, so three
    // roots stored from index 1 on give 4.
    int count = 1; // stored from index 1 on
    EXPECT_EQ(FindBezierRoots(c.data(), 3, 10, 20, out, count), 4);
    EXPECT_EQ(count, 4);
    EXPECT_NEAR(out[1], 12.5, 1e-8);
    EXPECT_NEAR(out[2], 16.0, 1e-8);
    EXPECT_NEAR(out[3], 19.0, 1e-8);

    // No sign change, no root; a double root that only touches is not found.
    const std::vector<double> touch = PowerToBernstein({0.25, -1, 1});
    count = 0;
    // The control values are 0.25, -0.25, 0.25: their signs change although the curve (s - 0.5)^2
    // never goes below zero. The search must end without a root and without a message.
    EXPECT_EQ(FindBezierRoots(touch.data(), 2, 0, 1, out, count), 0);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(Bezsolve, RootsOnSplitPointsAndZeroEnds)
{
    MessageCatcher boxes;
    // Expected roots are in ascending order and already mapped to [a, b]. Unlike Bezsolve, which
    // returns the start when the first value is zero, the search leaves that root out.
    const struct {
        std::vector<double> c;
        double a, b;
        std::vector<double> roots;
    } cases[] = {
        // Odd-symmetric values: the first split lands exactly on the middle
        // root, which must neither hide the roots of the right half nor be
        // counted twice. 1 - 9t + 21t^2 - 14t^3 = (t - 1/2)(-14t^2 + 14t - 2).
        {{1, -2, 2, -1}, 0, 1, {0.5 - std::sqrt(21.0) / 14, 0.5, 0.5 + std::sqrt(21.0) / 14}},
        // -1 + 12t - 30t^2 + 20t^3 on [10, 20]: 15 and 15 -+ sqrt(15).
        {{-1, 3, -3, 1}, 10, 20, {15 - std::sqrt(15.0), 15, 15 + std::sqrt(15.0)}},
        // (1 - 2t)^3: one triple root in the middle.
        {{1, -1, 1, -1}, 0, 1, {0.5}},
        // t (3t - 2): the root at the start is not reported, the one at 2/3 is.
        {{0, -1, 1}, 0, 1, {2.0 / 3.0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.c[0] << " " << k.c[1] << " " << k.c[2]);
        const int n = int(k.c.size()) - 1;
        double out[8] = {};
        int count = 0;
        // Fatal on mismatch, because the loop below reads one stored root for each expected one.
        ASSERT_EQ(FindBezierRoots(k.c.data(), n, k.a, k.b, out, count), int(k.roots.size()));
        for (size_t i = 0; i < k.roots.size(); ++i)
            EXPECT_NEAR(out[i], k.roots[i], 1e-9) << i;
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(Bezsolve, RootsOnSplitPointsLeftByRounding)
{
    MessageCatcher boxes;
    // Rounding leaves about 1e-17 instead of 0 at the split point 0.5: the
    // root there is one root, and no other root is lost to the cap of n.
    const struct {
        const char* name;
        // The cubic is (s - 0.2)(s - 0.5)(s - 0.8), with c0 = -0.08 and c1 = -0.08 + 0.66 / 3 =
        // 0.14.
        std::vector<double> c;
        std::vector<double> roots;
    } cases[] = {
        {"cubic", {-0.08, 0.14, -0.14, 0.08}, {0.2, 0.5, 0.8}},
        {"quartic", PowerToBernstein(FromRoots({0.1, 0.5, 0.6, 0.9})), {0.1, 0.5, 0.6, 0.9}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const int n = int(k.c.size()) - 1;
        double out[8] = {};
        int count = 0;
        ASSERT_EQ(FindBezierRoots(k.c.data(), n, 0, 1, out, count), int(k.roots.size()));
        for (size_t i = 0; i < k.roots.size(); ++i)
            EXPECT_NEAR(out[i], k.roots[i], 1e-9) << i;
    }

    // Random polynomials of degree 3 to 8 with one to three roots on split
    // points of the halving (k / 2^j) and the others random, all simple and
    // at least 0.02 apart; on [0, 1] and on a shifted interval.
    const double splits[] = {0.5, 0.25, 0.75, 0.125, 0.375, 0.625, 0.875, 0.0625, 0.9375};
    // The fixed seed repeats the same trials on each run with the same standard library, so a
    // reported trial number can be looked up again.
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 2000; ++trial) {
        // Gives degrees 3 to 8. At most three roots go on split points, so the first loop cannot
        // exceed the degree.
        const int n = 3 + int(rng() % 6);
        const int onSplits = 1 + int(rng() % 3);
        std::vector<double> roots;
        // Captures roots by reference and therefore sees each root as it is added; with no roots
        // yet, any candidate passes.
        auto separated = [&](double r) {
            return std::all_of(roots.begin(), roots.end(), [r](double q) { return std::fabs(q - r) >= 0.02; });
        };
        // Drawing the same split point twice is rejected, its distance being 0. Different split
        // points are at least 0.0625 apart, so enough of them are accepted for the loop to end.
        while (int(roots.size()) < onSplits) {
            const double r = splits[rng() % std::size(splits)];
            if (separated(r))
                roots.push_back(r);
        }
        while (int(roots.size()) < n) {
            // Keeps the roots between 0.01 and 0.99, away from the ends, where a root is treated
            // differently. Seven earlier roots block at most 7 * 0.04 = 0.28 of that range, so a
            // free place remains.
            const double r = 0.01 + 0.98 * unit(rng);
            if (separated(r))
                roots.push_back(r);
        }
        // The roots found are compared by index in ascending order.
        std::sort(roots.begin(), roots.end());
        // Varies the sign and the size from 0.01 to 100, which must not influence the roots or
        // their number.
        const double scale = (rng() % 2 ? 1.0 : -1.0) * std::pow(10.0, 4 * unit(rng) - 2);
        const std::vector<double> c = BernsteinFromRoots(roots, scale);
        const double a = trial % 2 ? 0.0 : -3.0;
        const double b = trial % 2 ? 1.0 : 5.0;
        double out[16] = {};
        int count = 0;
        SCOPED_TRACE(testing::Message() << "trial " << trial << " degree " << n);
        ASSERT_EQ(FindBezierRoots(c.data(), n, a, b, out, count), n);
        // Mapping back to [0, 1] makes the tolerance mean the same on [0, 1] and on [-3, 5].
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR((out[i] - a) / (b - a), roots[size_t(i)], 1e-9) << i;
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(BezierHelpers, SignChanges)
{
    struct Case {
        std::vector<double> v;
        bool change, multiple;
    };
    // A leading zero hides the later change from -2 to 3, whereas a zero in front of the change,
    // as in -1, 0, 2, does not add one.
    const Case cases[] = {
        {{1, 2, 3}, false, false},
        {{1, -2, -3}, true, false},
        {{1, -2, 3}, true, true},
        {{1, -2, 0}, true, true}, // a zero after the change counts as a second change
        {{0, -2, 3}, false, false},
        {{-1, 0, 2}, true, false},
    };
    for (const Case& k : cases) {
        // The helpers take the degree, which is the last index, not the number of values.
        const int n = int(k.v.size()) - 1;
        EXPECT_EQ(HasSignChange(k.v.data(), n), k.change);
        EXPECT_EQ(HasMultipleSignChanges(k.v.data(), n), k.multiple);
    }
}

TEST(BezierHelpers, DeCasteljauAndSubdivision)
{
    CVertex quad[3] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 4}};
    // The first step gives (0.5, 1, 0) and (1.5, 1, 2), and their midpoint is (1, 1, 1).
    EXPECT_EQ(DeCasteljau(quad, 2, 0.5), CVertex(1, 1, 1));

    // The halves of a split reproduce the curve on their parts.
    const double cubic[4] = {1, -2, 4, 3};
    // Evaluates by Bernstein weights, a way independent of the repeated interpolation under test;
    // it handles cubics only.
    auto eval = [](const double* c, double t) {
        double w[4];
        g_Binomial.Bernstein(t, 3, w);
        return c[0] * w[0] + c[1] * w[1] + c[2] * w[2] + c[3] * w[3];
    };
    const double t = 0.3;
    // Two cubics sharing one point need 2 * 3 + 1 = 7 entries. The input fills the first four, and
    // the split is done in place.
    double split[7] = {cubic[0], cubic[1], cubic[2], cubic[3]};
    // The return value is the index of the shared point, where the right half starts.
    EXPECT_EQ(SubdivideBezier(split, 3, t), 3);
    EXPECT_DOUBLE_EQ(split[0], cubic[0]);
    EXPECT_DOUBLE_EQ(split[6], cubic[3]);
    for (double u : {0.0, 0.2, 0.5, 1.0}) {
        // Parameter u of the left half is t * u on the whole curve, and u of the right half is t +
        // (1 - t) * u.
        EXPECT_NEAR(eval(split, u), eval(cubic, t * u), 1e-14);
        EXPECT_NEAR(eval(split + 3, u), eval(cubic, t + (1 - t) * u), 1e-14);
    }
    double copy[4] = {cubic[0], cubic[1], cubic[2], cubic[3]};
    EXPECT_NEAR(DeCasteljau(copy, 3, t), eval(cubic, t), 1e-14);

    CVertex pts[5] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 4}};
    SubdivideBezier(pts, 2, 0.5);
    // Index 2 is the joint of the halves; its neighbours are the midpoints of the first step.
    EXPECT_EQ(pts[2], CVertex(1, 1, 1));
    EXPECT_EQ(pts[1], CVertex(0.5, 1, 0));
    EXPECT_EQ(pts[3], CVertex(1.5, 1, 2));
}

TEST(BezierHelpers, WeightedSumsExtentsChords)
{
    const CVertex p[3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    const double w[3] = {1, 0.5, 2};
    // Each point is scaled by its weight: 1 * 1 in x, 0.5 * 2 in y and 2 * 3 in z, with no
    // division by the sum of weights.
    EXPECT_EQ(WeightedPointSum(p, w, 3), CVertex(1, 1, 6));
    // The rows overlap in p[1]. With two weights, row 0 is p[0] + 0.5 p[1] and row 1 is p[1] + 0.5
    // p[2].
    const CVertex* rows[2] = {p, p + 1};
    CVertex out[2];
    WeightedRowSums(rows, w, 2, 2, out);
    EXPECT_EQ(out[0], CVertex(1, 1, 0));
    EXPECT_EQ(out[1], CVertex(0, 2, 1.5));

    // The extent is largest minus smallest coordinate, here 1 in x, 2 in y and 3 in z, and a limit
    // equal to it still counts as within.
    EXPECT_TRUE(IsExtentWithin(p, 3, 1.0));
    EXPECT_FALSE(IsExtentWithin(p, 3, 0.99));
    EXPECT_TRUE(IsExtentWithinY(p, 3, 2.0));
    EXPECT_FALSE(IsExtentWithinZ(p, 3, 2.9));

    const CVertex chain[3] = {{0, 0, 0}, {3, 4, 0}, {3, 10, 0}};
    // The chords are 5 and 6 long, so the parameters are 0, 5 / 11 and 1.
    const std::vector<double> u = ChordLengths(chain, 3);
    ASSERT_EQ(u.size(), 3u);
    EXPECT_DOUBLE_EQ(u[0], 0);
    EXPECT_DOUBLE_EQ(u[1], 5.0 / 11.0);
    EXPECT_DOUBLE_EQ(u[2], 1);
    // Coincident points: even spacing instead of a division by zero.
    const CVertex same[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    EXPECT_EQ(ChordLengths(same, 3), (std::vector<double>{0, 0.5, 1}));
}

TEST(RowArrayAlloc, OneBlockWithRowPointers)
{
    CVertex** net = AllocRowArrayOf<CVertex>(3, 4);
    ASSERT_NE(net, nullptr);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            net[r][c] = CVertex(r, c, 0);
    // Neighbouring rows lie one row length apart, so the cells can also be walked as one run.
    EXPECT_EQ(net[1] - net[0], 4);
    // The cells follow directly after the three row pointers in the same block, which is why a
    // single free releases everything.
    EXPECT_EQ(reinterpret_cast<char*>(net[0]), reinterpret_cast<char*>(net) + 3 * sizeof(void*));
    EXPECT_EQ(net[2][3], CVertex(2, 3, 0));
    FreeRowArray(net);
    EXPECT_EQ(AllocRowArray(8, 0, 4), nullptr);
    // The size would be 2^40 * 2^30 * 2^30 = 2^100 bytes, more than size_t can hold; the product
    // must not wrap to a small block.
    EXPECT_THROW(AllocRowArray(size_t(1) << 40, 1 << 30, 1 << 30), CMemoryException);
}

// ---------------------------------------------------------------------------

TEST(SortedSearch, IntervalsAndKeys)
{
    const double v[] = {0, 1, 2, 4};
    const struct {
        double x;
        int lo;
    } intervals[] = {{-1, 0}, {0, 0}, {0.5, 0}, {1, 1}, {3.9, 2}, {4, 2}, {9, 2}};
    // The 3 is the last index. Results are clamped to 0..2, so lo + 1 is a valid index even for x
    // = 4 or 9.
    for (const auto& k : intervals)
        EXPECT_EQ(FindInterval(v, 3, k.x), k.lo) << k.x;

    // Keys at even positions: 0, 2, 5.
    const double pairs[] = {0, 99, 2, 99, 5, 99};
    const struct {
        double x;
        int idx;
    } inPairs[] = {{-0.1, -1}, {0, 0}, {1.9, 0}, {2, 1}, {5, 1}, {5.1, 2}};
    // Here the ends are not clamped: below the first key gives -1, above the last gives its index
    // 2, while the last key itself belongs to the interval before it.
    for (const auto& k : inPairs)
        EXPECT_EQ(FindIntervalInPairs(pairs, 3, k.x), k.idx) << k.x;

    const SortKey keys[] = {{1.0, 7}, {2.0, 3}, {4.0, 9}};
    const struct {
        double x;
        int idx;
    } nearest[] = {{0, 0}, {1.4, 0}, {1.5, 1}, {2.9, 1}, {3.0, 2}, {8, 2}};
    // A tie goes to the upper key: 1.5 is as near to 1 as to 2 and yields index 1.
    for (const auto& k : nearest)
        EXPECT_EQ(FindNearestKey(keys, 3, k.x), k.idx) << k.x;
    EXPECT_EQ(FindNearestKey(keys, 0, 1.0), -1);
    // The result is the position in the array, not the index stored in the key, which is 3 here.
    EXPECT_EQ(FindSortKey(keys, 3, 2.0), 1);
    EXPECT_EQ(FindSortKey(keys, 3, 3.0), -1);

    const CPoint2D rec16[] = {{1, 5}, {3, 6}, {7, 8}};
    EXPECT_EQ(FindKeyRecord(rec16, 3, 7.0), 2);
    // The 5 occurs only as a second coordinate, and the search looks at the first.
    EXPECT_EQ(FindKeyRecord(rec16, 3, 5.0), -1);
    const CVertex rec24[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_EQ(FindRecord24(rec24, 3, 1.0), 0);
    EXPECT_EQ(FindRecord24(rec24, 0, 1.0), -1);
}

TEST(SortedSearch, CompactionAndPairs)
{
    double v[] = {0, 0.05, 1, 1.05};
    // The first value of each close group is kept: 0.05 falls to 0 and 1.05 to 1. Entries past the
    // returned count no longer matter.
    EXPECT_EQ(CompactSortedDoubles(v, 4, 0.1), 2);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 1);
    double strict[] = {1, 1, 2, 2, 3};
    // A tolerance of 0 still removes exact duplicates.
    EXPECT_EQ(CompactSortedDoubles(strict, 5, 0.0), 3);
    EXPECT_EQ(CompactSortedDoubles(strict, 0, 0.0), 0);

    int pairs[] = {1, 2, 1, 2, 1, 3, 2, 0, 2, 0};
    // Compacts in place to (1, 2), (1, 3), (2, 0); the searches and comparisons below work on
    // these.
    EXPECT_EQ(UniqueIntPairs(pairs, 5), 3);
    EXPECT_EQ(FindIntPair(pairs, 3, 1, 3), 1);
    EXPECT_EQ(FindIntPair(pairs, 3, 2, 0), 2);
    EXPECT_EQ(FindIntPair(pairs, 3, 2, 1), -1);
    EXPECT_EQ(UniqueIntPairs(pairs, 0), 0);
    // The first numbers are equal, so the second ones decide; for (2, 0) against (1, 3) the first
    // number settles it.
    EXPECT_EQ(CompareIntPairs(pairs, pairs + 2), -1);
    EXPECT_EQ(CompareIntPairs(pairs + 4, pairs + 2), 1);
    EXPECT_EQ(CompareIntPairs(pairs, pairs), 0);

    CVertex recs[] = {{1, 0, 0}, {1, 5, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}};
    EXPECT_EQ(UniqueByFirstValue(recs, 5), 3);
    // The first record of each group survives, so (2, 1, 0) is dropped.
    EXPECT_EQ(recs[1], CVertex(2, 0, 0));
    EXPECT_EQ(recs[2], CVertex(3, 0, 0));
}

TEST(SortedSearch, SortsKeepEqualKeysInOrder)
{
    // The index records each key's starting position, which shows whether equal keys kept their
    // order.
    SortKey keys[] = {{2.0, 0}, {1.0, 1}, {2.0, 2}, {0.5, 3}, {1.0, 4}};
    SortByLeadingDouble(keys, 5);
    const int order[] = {3, 1, 4, 0, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(keys[i].index, order[i]);

    struct Triple {
        int a, b, c;
    };
    Triple t[] = {{0, 5, 1}, {1, 2, 1}, {2, 5, 0}, {3, 1, 2}};
    // The last argument selects the int to sort by, counted from 0, so 1 means b. The two records
    // with b = 5 must stay in the order 0, 2.
    SortByIntWord(t, 4, 1);
    EXPECT_EQ(t[0].a, 3);
    EXPECT_EQ(t[1].a, 1);
    EXPECT_EQ(t[2].a, 0);
    EXPECT_EQ(t[3].a, 2);
    // Starts from the order left by the first sort and now goes by c.
    SortByIntWord(t, 4, 2);
    EXPECT_EQ(t[0].a, 2);
    EXPECT_EQ(t[3].a, 3);

    const double x = 1, y = 2;
    EXPECT_EQ(CompareLeadingDouble(&x, &y), -1);
    EXPECT_EQ(CompareLeadingDouble(&y, &x), 1);
    EXPECT_EQ(CompareLeadingDouble(&x, &x), 0);
    // Read as a signed int this would be -1 and rank below 1, so the check fails for a signed
    // comparison.
    const unsigned big = 0xFFFFFFFFu, small = 1;
    EXPECT_EQ(CompareUInt(&big, &small), 1);
}

// ---------------------------------------------------------------------------

TEST(DoubleArray, InsertSortedAndRemoveCloseValues)
{
    // x is the value to insert in the first table and the tolerance in the second.
    struct Case {
        std::vector<double> before;
        double x;
        std::vector<double> after;
    };
    const Case inserts[] = {
        {{1, 2, 3}, 2, {1, 2, 2, 3}},
        {{}, 5, {5}},
        {{1, 2, 3}, 0, {0, 1, 2, 3}},
        {{1, 2, 3}, 2.5, {1, 2, 2.5, 3}},
        {{1, 2, 3}, 4, {1, 2, 3, 4}},
    };
    auto make = [](const std::vector<double>& v) {
        CDoubleArray a;
        for (double d : v)
            a.Add(d);
        return a;
    };
    auto values = [](const CDoubleArray& a) {
        return std::vector<double>(a.GetData(), a.GetData() + a.GetSize());
    };
    for (const Case& k : inserts) {
        CDoubleArray a = make(k.before);
        a.InsertSorted(k.x);
        EXPECT_EQ(values(a), k.after);
    }

    // The last value is kept even when it is close to the one before, which then gives way: 1 is
    // dropped for 1.05. CompactSortedDoubles would keep the 1.
    const Case removes[] = {
        {{0, 0.05, 1, 1.05}, 0.1, {0, 1.05}},
        {{0, 0.5, 1}, 0.1, {0, 0.5, 1}},
        {{0, 0.05}, 0.1, {0.05}},
        {{3}, 0.1, {3}},
    };
    for (const Case& k : removes) {
        CDoubleArray a = make(k.before);
        a.RemoveCloseValues(k.x);
        EXPECT_EQ(values(a), k.after);
    }

    CDoubleArray a = make({1, 2});
    CDoubleArray b;
    b = a;
    // Changing the source afterwards shows that the assignment copied the values.
    a.SetAt(0, 9);
    EXPECT_EQ(values(b), (std::vector<double>{1, 2}));
    // Assigning an array to itself must not empty it.
    b = b;
    EXPECT_EQ(b.GetSize(), 2);
}

TEST(DoubleArray, ArchiveLayout)
{
    CDoubleArray a;
    a.Add(1.0);
    a.Add(-2.5);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        a.Serialize(ar);
        // The archive is closed before the bytes are compared, so that nothing is left in its
        // buffer.
        ar.Close();
    }
    // A two-byte count comes first, then eight bytes per double, both with the lowest byte first.
    const std::vector<BYTE> expected = {0x02, 0x00,                                    // count
                                        0, 0, 0, 0, 0, 0, 0xF0, 0x3F,                  // 1.0
                                        0, 0, 0, 0, 0, 0, 0x04, 0xC0};                 // -2.5
    EXPECT_EQ(file.GetBufferBytes(), expected);

    // Loading starts from the literal bytes and not from the stored file, so an error shared by
    // writing and reading cannot cancel out.
    CMemFile in(expected.data(), expected.size());
    CArchive ar(&in, CArchive::load);
    CDoubleArray b;
    b.Serialize(ar);
    ASSERT_EQ(b.GetSize(), 2);
    EXPECT_EQ(b[1], -2.5);

    CIntArray ints;
    ints.Add(7);
    ints.Add(-1);
    CMemFile intFile;
    {
        CArchive ar2(&intFile, CArchive::store);
        ints.Serialize(ar2);
        ar2.Close();
    }
    // Each int takes four bytes, lowest first, and -1 is four times 0xFF.
    EXPECT_EQ(intFile.GetBufferBytes(), (std::vector<BYTE>{0x02, 0x00, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(CDoubleArray().IsKindOf(RUNTIME_CLASS(CDoubleArray)));
    EXPECT_NE(CRuntimeClass::FromName("CIntArray"), nullptr);
}

TEST(IntArrayRuns, RunsBetweenSeparators)
{
    CIntArray a;
    // The separators are the zeros at indexes 0, 3 and 5.
    for (int v : {0, 5, 6, 0, 7, 0})
        a.Add(v);
    EXPECT_EQ(a.CountSeparators(), 3);
    EXPECT_EQ(a.FindNextSeparator(1), 3);
    // Starting at 6, one past the last element, finds nothing.
    EXPECT_EQ(a.FindNextSeparator(6), -1);

    struct Run {
        int n;
        bool ok;
        int from, to;
    };
    // Run n goes from separator n to the next one, both given as indexes. The run after the last
    // separator has no end and reports -1; there is no run 3.
    const Run runs[] = {{0, true, 0, 3}, {1, true, 3, 5}, {2, true, 5, -1}, {3, false, 0, 0}};
    for (const Run& r : runs) {
        int from = -9, to = -9;
        EXPECT_EQ(a.GetRun(r.n, from, to), r.ok) << r.n;
        if (r.ok) {
            EXPECT_EQ(from, r.from);
            EXPECT_EQ(to, r.to);
        }
    }

    // Here n is a position in the array. A closing separator belongs to the run it ends, so 3
    // gives 0..3. Position 0 has no separator before it, and positions outside the array fail.
    const Run finds[] = {{1, true, 0, 3}, {3, true, 0, 3}, {4, true, 3, 5}, {0, false, 0, 0},
                         {6, false, 0, 0}, {7, false, 0, 0}, {-1, false, 0, 0}};
    for (const Run& r : finds) {
        int from = -9, to = -9;
        EXPECT_EQ(a.FindRun(r.n, from, to), r.ok) << r.n;
        if (r.ok) {
            EXPECT_EQ(from, r.from);
            EXPECT_EQ(to, r.to);
        }
    }
}
