// Raising the order of NURBS curves: every breakpoint's multiplicity grows
// by exactly the raise, and the control points are those of the one
// B-spline of the raised order on that knot vector that traces the same
// curve (found here by collocation at the Greville abscissae).
#include <gtest/gtest.h>

#include "geometry/curves/CCnurb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

// B-spline basis value N_i of order k over the knots at x (Cox-de Boor,
// half-open spans; the end parameter belongs to the last non-empty span).
double Basis(const std::vector<double>& U, int i, int k, double x)
{
    if (k == 1) {
        const double end = U.back();
        if (x == end)
            return U[size_t(i)] < end && U[size_t(i + 1)] == end ? 1.0 : 0.0;
        return U[size_t(i)] <= x && x < U[size_t(i + 1)] ? 1.0 : 0.0;
    }
    double v = 0.0;
    const double d0 = U[size_t(i + k - 1)] - U[size_t(i)];
    const double d1 = U[size_t(i + k)] - U[size_t(i + 1)];
    if (d0 > 0.0)
        v += (x - U[size_t(i)]) / d0 * Basis(U, i, k - 1, x);
    if (d1 > 0.0)
        v += (U[size_t(i + k)] - x) / d1 * Basis(U, i + 1, k - 1, x);
    return v;
}

// The control points of the order-k B-spline on knots U through the
// curve's points at the Greville abscissae.
std::vector<CVertex> Collocate(const CCnurb& curve, const std::vector<double>& U, int k)
{
    const int n = int(U.size()) - k;
    std::vector<std::vector<double>> A(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n)));
    std::vector<std::array<double, 3>> rhs(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        double g = 0.0;
        for (int j = 1; j < k; ++j)
            g += U[size_t(r + j)];
        // The mean of equal knots may round past the ends.
        g = std::clamp(g / (k - 1), U.front(), U.back());
        for (int c = 0; c < n; ++c)
            A[size_t(r)][size_t(c)] = Basis(U, c, k, g);
        const CVertex p = curve.GetPointAt(g);
        rhs[size_t(r)] = {p.x, p.y, p.z};
    }
    for (int c = 0; c < n; ++c) { // Gauss with partial pivoting
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(A[size_t(r)][size_t(c)]) > std::fabs(A[size_t(piv)][size_t(c)]))
                piv = r;
        std::swap(A[size_t(c)], A[size_t(piv)]);
        std::swap(rhs[size_t(c)], rhs[size_t(piv)]);
        for (int r = c + 1; r < n; ++r) {
            const double f = A[size_t(r)][size_t(c)] / A[size_t(c)][size_t(c)];
            for (int j = c; j < n; ++j)
                A[size_t(r)][size_t(j)] -= f * A[size_t(c)][size_t(j)];
            for (int d = 0; d < 3; ++d)
                rhs[size_t(r)][size_t(d)] -= f * rhs[size_t(c)][size_t(d)];
        }
    }
    std::vector<CVertex> P(static_cast<size_t>(n));
    for (int r = n - 1; r >= 0; --r) {
        double x[3];
        for (int d = 0; d < 3; ++d) {
            double s = rhs[size_t(r)][size_t(d)];
            for (int j = r + 1; j < n; ++j)
                s -= A[size_t(r)][size_t(j)] * (d == 0 ? P[size_t(j)].x : d == 1 ? P[size_t(j)].y : P[size_t(j)].z);
            x[d] = s / A[size_t(r)][size_t(r)];
        }
        P[size_t(r)] = CVertex(x[0], x[1], x[2]);
    }
    return P;
}

std::map<double, int> Multiplicities(const CCnurb& c)
{
    std::map<double, int> m;
    for (int i = 0; i < c.m_Knots.GetKnotCount(); ++i)
        ++m[c.m_Knots.GetKnot(i)];
    return m;
}

} // namespace

// Orders 2 to 8 with interior breakpoints of every multiplicity from 1 to
// order - 1 at unrounded values, raised by 1 and by 2.
TEST(CCnurbRaiseOrder, MultiplicitiesGrowByTheRaiseAndPointsMatchTheTextbook)
{
    std::mt19937 rng(49);
    std::uniform_real_distribution<double> gap(0.05, 1.0), coord(-5.0, 5.0);
    for (int k = 2; k <= 8; ++k) {
        for (int raise : {1, 2}) {
            for (int trial = 0; trial < 4; ++trial) {
                SCOPED_TRACE(testing::Message() << "order " << k << " raised by " << raise << ", curve " << trial);
                std::vector<double> knots(size_t(k), 0.1 * trial);
                std::vector<std::pair<double, int>> breaks{{knots[0], k}};
                double x = knots[0];
                for (int m = 1; m < k; ++m) {
                    x += gap(rng);
                    knots.insert(knots.end(), size_t(m), x);
                    breaks.emplace_back(x, m);
                }
                x += gap(rng);
                knots.insert(knots.end(), size_t(k), x);
                breaks.emplace_back(x, k);
                const int points = int(knots.size()) - k;
                std::vector<CVertex> pts;
                for (int i = 0; i < points; ++i)
                    pts.emplace_back(coord(rng), coord(rng), coord(rng));
                const int spans = int(knots.size()) - 2 * k + 1;
                const CCnurb original(spans, k, knots.data(), nullptr, pts.data(), "");

                CCnurb raised(original);
                raised.RaiseOrder(k + raise);
                ASSERT_EQ(raised.m_Order, k + raise);

                std::vector<double> expected;
                for (size_t b = 0; b < breaks.size(); ++b)
                    expected.insert(expected.end(), size_t(breaks[b].second + raise), breaks[b].first);
                ASSERT_EQ(raised.m_Knots.GetKnotCount(), int(expected.size()));
                ASSERT_EQ(raised.m_PointCount, int(expected.size()) - (k + raise));
                std::map<double, int> want;
                for (const auto& [value, m] : breaks)
                    want[value] = m + raise;
                EXPECT_EQ(Multiplicities(raised), want);

                const std::vector<CVertex> textbook = Collocate(original, expected, k + raise);
                for (int i = 0; i < raised.m_PointCount; ++i) {
                    const CVertex& p = raised.m_pPoints[i];
                    const CVertex& q = textbook[size_t(i)];
                    EXPECT_NEAR(p.x, q.x, 1e-7) << i;
                    EXPECT_NEAR(p.y, q.y, 1e-7) << i;
                    EXPECT_NEAR(p.z, q.z, 1e-7) << i;
                }
            }
        }
    }
}

// A straight order-2 curve of one span is raised like any other; a curve
// that is already of the requested order or higher is left as it is.
TEST(CCnurbRaiseOrder, SmallestCurveAndNoRaise)
{
    const CCnurb line(CVertex(0, 0, 0), CVertex(3, 4, 0));
    CCnurb raised(line);
    raised.RaiseOrder(4);
    EXPECT_EQ(raised.m_Order, 4);
    EXPECT_EQ(raised.m_PointCount, 4);
    EXPECT_EQ(raised.m_Knots.GetKnotCount(), 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(raised.m_pPoints[i].x, i, 1e-12);
    CCnurb same(raised);
    same.RaiseOrder(3);
    EXPECT_EQ(same.m_Order, 4);
    EXPECT_EQ(same.m_PointCount, 4);
}
