#include "geometry/core/NumericHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "geometry/core/GeoConst.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"

constinit const CBinomialTable g_Binomial(CBinomialTable::MaxOrder);

// ---------------------------------------------------------------------------
// Binomial table
// ---------------------------------------------------------------------------

void CBinomialTable::Bernstein(double t, int n, double* out) const
{
    if (n < 0 || n >= m_Order || !out)
        AfxThrowInvalidArgException();
    const double s = 1.0 - t;
    // (1 - t)^(n - i) downwards, then C(n, i) t^i upwards.
    out[n] = 1.0;
    for (int i = n; i > 0; --i)
        out[i - 1] = out[i] * s;
    double ti = 1.0;
    for (int i = 0; i <= n; ++i) {
        out[i] *= m_Rows[n][i] * ti;
        ti *= t;
    }
}

void CBinomialTable::GetConversionRow(int n, int i, int* out) const
{
    if (n < 0 || n >= m_Order || i < 0 || i > n || !out)
        AfxThrowInvalidArgException();
    for (int j = 0; j <= i; ++j) {
        const int sign = ((i - j) % 2 == 0) ? 1 : -1;
        out[j] = sign * m_Rows[n][i] * m_Rows[i][j];
    }
}

void CBinomialTable::GetIntegralRow(int a, double* out) const
{
    const int m = 3 * a;
    if (a < 1 || m > m_Order || !out)
        AfxThrowInvalidArgException();
    for (int i = 0; i < m; ++i) {
        const int top = m - 1 - i;
        double sum = 0.0;
        for (int j = 0; j <= top; ++j) {
            const double term = double(m_Rows[top][j]) / double(i + j + 1);
            sum += (j % 2 == 0) ? term : -term;
        }
        out[i] = sum;
    }
}

const double* CBinomialTable::GetEntry(int j, int k) const
{
    if (j < 0 || j >= m_Order || k < 0 || k > j)
        AfxThrowInvalidArgException();
    return m_Ratios[j][k];
}

// ---------------------------------------------------------------------------
// Quadratics and small formulas
// ---------------------------------------------------------------------------

namespace {

// The common guard of the quadratic solvers: true when the equation counts
// as quadratic, with p and q set.
bool QuadraticTerms(double a, double b, double c, double& p, double& q)
{
    if (std::fabs(a) > 0.0 && std::fabs(b) / std::fabs(a) < 1e12) {
        p = b / (2.0 * a);
        q = p * p - c / a;
        return true;
    }
    return false;
}

double LinearRoot(double b, double c)
{
    return std::fabs(b) > 0.0 ? -c / b : 0.0;
}

double Sign(double x)
{
    return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
}

} // namespace

double QuadraticRootHigh(double a, double b, double c)
{
    double p, q;
    if (!QuadraticTerms(a, b, c, p, q))
        return LinearRoot(b, c);
    return q > 0.0 ? std::sqrt(q) - p : -p;
}

double QuadraticRootLow(double a, double b, double c)
{
    double p, q;
    if (!QuadraticTerms(a, b, c, p, q))
        return LinearRoot(b, c);
    return q > 0.0 ? -p - std::sqrt(q) : -p;
}

double QuadraticRootNearZero(double a, double b, double c)
{
    double p, q;
    if (!QuadraticTerms(a, b, c, p, q))
        return LinearRoot(b, c);
    return q > 0.0 ? std::copysign(std::sqrt(q), p) - p : -p;
}

bool HasRealRoot(double a, double b, double c)
{
    double p, q;
    if (!QuadraticTerms(a, b, c, p, q))
        return std::fabs(b) > 0.0 || c == 0.0;
    return q >= 0.0;
}

double SolveMotionStep(double s, double v, double a)
{
    if (std::fabs(a) > ZERO_TOL) {
        const double d = 2.0 * a * s + v * v;
        if (d > 0.0)
            return v == 0.0 ? std::sqrt(d) / a : (Sign(v) * std::sqrt(d) - v) / a;
    }
    return std::fabs(v) > ZERO_TOL ? s / v : 0.0;
}

int NewtonCubicRoot(const double c[4], double& x)
{
    // Newton converges within a few dozen steps from any reasonable start;
    // the bound stops cycles and divergence.
    constexpr int kMaxSteps = 100;
    for (int left = kMaxSteps; left > 0; --left) {
        const double f = c[0] + x * (c[1] + x * (c[2] + x * c[3]));
        const double df = c[1] + x * (2.0 * c[2] + x * 3.0 * c[3]);
        if (df == 0.0 || !std::isfinite(df))
            return 0;
        const double delta = f / df;
        if (!std::isfinite(delta))
            return 0;
        x -= delta;
        if (std::fabs(delta) <= DEGENERATE_TOL)
            return left;
    }
    return 0;
}

bool NearlyEqual(double a, double b)
{
    return std::fabs(b - a) < GEO_TOL;
}

double RadToDeg(double x)
{
    return x * 180.0 / PI;
}

double DegToRad(double x)
{
    return PI * x / 180.0;
}

double Quotient(double a, double b)
{
    return a / b;
}

double LogBase(double x, double base)
{
    return std::log(x) / std::log(base);
}

int Gcd(int a, int b)
{
    // Work on magnitudes in 64 bits so that INT_MIN does not overflow.
    std::int64_t x = a < 0 ? -std::int64_t(a) : a;
    std::int64_t y = b < 0 ? -std::int64_t(b) : b;
    while (y != 0) {
        const std::int64_t r = x % y;
        x = y;
        y = r;
    }
    return x > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(x);
}

// ---------------------------------------------------------------------------
// Bezier functions
// ---------------------------------------------------------------------------

namespace {

constexpr int kMaxBezierDegree = CBinomialTable::MaxOrder - 1;
// Bezsolve: a second difference this small makes the quadratic's start
// value linear; a Newton step this small ends the iteration; the root never
// lies closer than this to the start of the interval.
constexpr double BEZSOLVE_STRAIGHT_TOL = 1e-8;
constexpr double BEZSOLVE_STEP_TOL = 1e-8;
constexpr double BEZSOLVE_MIN_PARAM = 1e-15;

template <class T>
T Lerp(const T& a, const T& b, double t);

template <>
double Lerp(const double& a, const double& b, double t)
{
    return (1.0 - t) * a + t * b;
}

template <>
CVertex Lerp(const CVertex& a, const CVertex& b, double t)
{
    const double s = 1.0 - t;
    return CVertex(s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z);
}

template <class T>
void DeCasteljauInPlace(T* pts, int n, double t)
{
    for (int i = n; i >= 1; --i)
        for (int j = 0; j < i; ++j)
            pts[j] = Lerp(pts[j], pts[j + 1], t);
}

template <class T>
void SubdivideInPlace(T* pts, int n, double t)
{
    // Spread the control values to the even slots, from the end so that
    // nothing is overwritten before it moves.
    for (int i = n; i >= 1; --i)
        pts[2 * i] = pts[i];
    // Level k fills the slots k, k + 2, ..., 2n - k from their neighbours of
    // level k - 1: slot k then holds the left half's point k and slot 2n - k
    // the right half's point n - k.
    for (int k = 1; k <= n; ++k)
        for (int j = k; j <= 2 * n - k; j += 2)
            pts[j] = Lerp(pts[j - 1], pts[j + 1], t);
}

// Value and first two derivatives of the degree-n Bezier function at s.
void BezierDerivatives(const double* c, int n, double s, double& f, double& d1, double& d2)
{
    double w[CBinomialTable::MaxOrder];
    g_Binomial.Bernstein(s, n, w);
    f = 0.0;
    for (int i = 0; i <= n; ++i)
        f += c[i] * w[i];
    d1 = 0.0;
    if (n >= 1) {
        g_Binomial.Bernstein(s, n - 1, w);
        for (int i = 0; i < n; ++i)
            d1 += (c[i + 1] - c[i]) * w[i];
        d1 *= n;
    }
    d2 = 0.0;
    if (n >= 2) {
        g_Binomial.Bernstein(s, n - 2, w);
        for (int i = 0; i < n - 1; ++i)
            d2 += (c[i + 2] - 2.0 * c[i + 1] + c[i]) * w[i];
        d2 *= double(n) * double(n - 1);
    }
}

// Start value of the root search on the control polygon of c[0..n]. Answers
// false when the polygon is monotone on neither side of its first zero
// crossing.
bool PolygonStartValue(const double* c, int n, double& start)
{
    const double sigma = -Sign(c[0]);
    bool crossed = false;
    bool monoBefore = true;
    bool monoAfter = true;
    double e = 1.0; // a polygon ending in 0 without a strict crossing
    for (int i = 1; i <= n; ++i) {
        const double diff = c[i] - c[i - 1];
        const double h = diff == 0.0 ? sigma : Sign(diff);
        const bool rising = h * sigma > 0.0;
        if (!crossed && c[i] * c[0] < 0.0) {
            crossed = true;
            if (!rising)
                monoBefore = false;
            e = ((i - 1) * c[i] - i * c[i - 1]) / (diff * n);
            continue;
        }
        if (!rising) {
            if (crossed)
                monoAfter = false;
            else
                monoBefore = false;
        }
    }
    if (monoBefore && monoAfter)
        start = e;
    else if (monoBefore)
        start = std::max(e - 0.5 / n, 0.0);
    else if (monoAfter)
        start = std::min(e + 0.5 / n, 1.0);
    else
        return false;
    return true;
}

void BezsolveMessage(const char* text)
{
    AfxMessageBox(text, MB_OK);
}

} // namespace

double DeCasteljau(double* pts, int n, double t)
{
    DeCasteljauInPlace(pts, n, t);
    return pts[0];
}

CVertex DeCasteljau(CVertex* pts, int n, double t)
{
    DeCasteljauInPlace(pts, n, t);
    return pts[0];
}

int SubdivideBezier(double* pts, int n, double t)
{
    SubdivideInPlace(pts, n, t);
    return n;
}

int SubdivideBezier(CVertex* pts, int n, double t)
{
    SubdivideInPlace(pts, n, t);
    return n;
}

double Bezsolve(const double* c0, int n, double a, double b)
{
    if (!c0 || n < 1 || n > kMaxBezierDegree)
        return -1.0;
    if (c0[0] * c0[n] > 0.0) {
        BezsolveMessage("Bezsolve: Gleiches Vorzeichen an beiden Enden.");
        return -1.0;
    }
    if (std::fabs(c0[0]) > 1e9 * std::fabs(c0[n]))
        return b;
    if (std::fabs(c0[n]) > 1e9 * std::fabs(c0[0]))
        return a;

    std::array<double, 2 * CBinomialTable::MaxOrder> c{};
    std::copy(c0, c0 + n + 1, c.begin());
    double s = 0.0;
    if (c[0] == 0.0) {
        // Only both end values 0 come here: the start of the interval.
        s = 0.0;
    } else if (n == 1) {
        s = c[0] / (c[0] - c[1]);
    } else if (n == 2) {
        const double w = c[0] - 2.0 * c[1] + c[2];
        if (std::fabs(w) < BEZSOLVE_STRAIGHT_TOL)
            s = c[0] / (c[0] - c[2]);
        else
            s = (c[0] - c[1] - std::copysign(std::sqrt(c[1] * c[1] - c[0] * c[2]), c[0])) / w;
    } else {
        int splits = 0;
        while (!PolygonStartValue(c.data(), n, s)) {
            if (++splits > 10) {
                BezsolveMessage("Bezsolve: Wendepunkt verschwindet nicht.");
                return -1.0;
            }
            std::array<double, 2 * CBinomialTable::MaxOrder> halves = c;
            SubdivideInPlace(halves.data(), n, 0.5);
            const double mid = 0.5 * (a + b);
            if (halves[n] * c[0] > 0.0) {
                std::copy(halves.begin() + n, halves.begin() + 2 * n + 1, c.begin());
                a = mid;
            } else {
                std::copy(halves.begin(), halves.begin() + n + 1, c.begin());
                b = mid;
            }
            if (c[0] == 0.0 || c[n] == 0.0) {
                // The midpoint itself is the root.
                return mid;
            }
        }
        int steps = 0;
        for (;;) {
            double f, d1, d2;
            BezierDerivatives(c.data(), n, s, f, d1, d2);
            const double q = d1 * d1 - 2.0 * f * d2;
            double step;
            if (std::fabs(d2) < GEO_TOL || q < 0.0)
                step = std::fabs(d1) < GEO_TOL ? 0.0 : -f / d1;
            else
                step = ((d1 >= 0.0 ? 1.0 : -1.0) * std::sqrt(q) - d1) / d2;
            s += step;
            if (std::fabs(step) <= BEZSOLVE_STEP_TOL)
                break;
            if (++steps > 50 || !std::isfinite(s)) {
                BezsolveMessage("Bezsolve: Keine Konvergenz.");
                break;
            }
        }
    }
    // Never exactly the start of the interval; a failed iteration (not a
    // number) also ends inside it.
    if (!(s >= BEZSOLVE_MIN_PARAM))
        s = BEZSOLVE_MIN_PARAM;
    if (s > 1.0)
        s = 1.0;
    return a + (b - a) * s;
}

namespace {

// Drops a zero first control value: f = t g(t) with g of degree n - 1 and
// g's control values c[i] n / i (i = 1..n), all of the same signs. The
// sign tests below read the sign of the first value, which a zero hides.
// Answers the new degree.
int DeflateStart(double* c, int n)
{
    for (int i = 1; i <= n; ++i)
        c[i - 1] = c[i] * double(n) / double(i);
    return n - 1;
}

// Drops a zero last control value: f = (1 - t) g(t) with g's control values
// c[i] n / (n - i) (i = 0..n-1).
int DeflateEnd(double* c, int n)
{
    for (int i = 0; i < n; ++i)
        c[i] = c[i] * double(n) / double(n - i);
    return n - 1;
}

// Two roots closer than this fraction of the search interval are one root
// found from both sides of a split point.
constexpr double kSameRootRelTol = 1e-10;
// A value at an end of a piece this small against the piece's largest
// control value lies on a root: rounding leaves a residue of a few ulps
// there instead of 0 (each de Casteljau level adds some), and Bezsolve's
// end-value test (the same ratio) would answer that end in place of a root
// inside the piece.
constexpr double kRootResidueRelTol = 1e-9;

double PeakValue(const double* c, int n)
{
    double peak = 0.0;
    for (int i = 0; i <= n; ++i)
        peak = std::max(peak, std::fabs(c[i]));
    return peak;
}

// Stores x unless it repeats the root stored last within tol (roots are
// found in ascending order, left half first).
void StoreRoot(double x, double* out, int& count, int first, double tol)
{
    if (count > first && std::fabs(x - out[count - 1]) <= tol)
        return;
    out[count++] = x;
}

struct RootSearch {
    double* out;
    int& count;
    int first;
    int limit;
    double sameTol;
};

// Recursive part of FindBezierRoots; depth bounds the halving where the
// sign pattern does not resolve (for example a double root in rounding
// noise): the interval is then narrower than any useful tolerance and its
// midpoint counts as the root.
//
// A split that lands exactly on a root where the sign changes (common for
// symmetric data) stores the midpoint once, and both halves are searched
// without that zero end value: otherwise the right half's zero first value would hide every sign
// change after it, and the left half would report the midpoint again.
void FindRootsIn(const double* c0, int n, double a, double b, RootSearch& rs, int depth)
{
    double* out = rs.out;
    int& count = rs.count;
    const int limit = rs.limit;
    if (count >= limit)
        return;
    std::array<double, 2 * CBinomialTable::MaxOrder> c{};
    std::copy(c0, c0 + n + 1, c.begin());
    // A root at the start of the interval itself is not reported.
    while (n >= 1 && c[0] == 0.0)
        n = DeflateStart(c.data(), n);
    // Where the root just stored is the start of this piece, a start value
    // that small is that root's rounding residue: it would make Bezsolve
    // answer the start again (its end-value ratio test) in place of the
    // next root.
    if (n >= 1 && count > rs.first && std::fabs(out[count - 1] - a) <= rs.sameTol) {
        const double peak = PeakValue(c.data(), n);
        while (n >= 1 && std::fabs(c[0]) <= kRootResidueRelTol * peak)
            n = DeflateStart(c.data(), n);
    }
    if (n < 1)
        return;
    if (HasMultipleSignChanges(c.data(), n)) {
        if (depth >= 60) {
            StoreRoot(0.5 * (a + b), out, count, rs.first, rs.sameTol);
            return;
        }
        std::array<double, 2 * CBinomialTable::MaxOrder> halves = c;
        SubdivideInPlace(halves.data(), n, 0.5);
        if (std::fabs(halves[size_t(n)]) <= kRootResidueRelTol * PeakValue(c.data(), n))
            halves[size_t(n)] = 0.0;
        const double mid = 0.5 * (a + b);
        if (halves[n] != 0.0) {
            FindRootsIn(halves.data(), n, a, mid, rs, depth + 1);
            FindRootsIn(halves.data() + n, n, mid, b, rs, depth + 1);
            return;
        }
        std::array<double, 2 * CBinomialTable::MaxOrder> left = halves;
        int m = n;
        while (m >= 1 && left[m] == 0.0)
            m = DeflateEnd(left.data(), m);
        std::array<double, 2 * CBinomialTable::MaxOrder> right{};
        std::copy(halves.begin() + n, halves.begin() + 2 * n + 1, right.begin());
        int r = n;
        while (r >= 1 && right[0] == 0.0)
            r = DeflateStart(right.data(), r);
        if (m >= 1)
            FindRootsIn(left.data(), m, a, mid, rs, depth + 1);
        // The deflated end values carry the function's sign just before
        // and just after the midpoint: like every other root found here,
        // the midpoint counts only where the sign changes (a touching
        // double root does not).
        if (left[m] * right[0] < 0.0 && count < limit)
            StoreRoot(mid, out, count, rs.first, rs.sameTol);
        if (r >= 1)
            FindRootsIn(right.data(), r, mid, b, rs, depth + 1);
    } else if (HasSignChange(c.data(), n)) {
        // Bezsolve's derivative guards are absolute: scaled to a largest
        // control value of 1, a small piece deep in the halving is refined
        // like any other (the roots do not change).
        const double peak = PeakValue(c.data(), n);
        for (int i = 0; i <= n; ++i)
            c[size_t(i)] /= peak;
        StoreRoot(Bezsolve(c.data(), n, a, b), out, count, rs.first, rs.sameTol);
    }
}

} // namespace

int FindBezierRoots(const double* c, int n, double a, double b, double* out, int& count)
{
    if (!c || !out || n < 1 || n > kMaxBezierDegree)
        return count;
    RootSearch rs{out, count, count, count + n, kSameRootRelTol * std::fabs(b - a)};
    FindRootsIn(c, n, a, b, rs, 0);
    return count;
}

bool HasSignChange(const double* v, int n)
{
    const double s = Sign(v[0]);
    for (int i = 1; i <= n; ++i)
        if (v[i] * s < 0.0)
            return true;
    return false;
}

bool HasMultipleSignChanges(const double* v, int n)
{
    const double s = Sign(v[0]);
    bool opposite = false;
    for (int i = 1; i <= n; ++i) {
        if (v[i] * s < 0.0)
            opposite = true;
        else if (opposite)
            return true;
    }
    return false;
}

CVertex WeightedPointSum(const CVertex* p, const double* w, int n)
{
    CVertex sum = ORIGIN;
    for (int i = 0; i < n; ++i) {
        sum.x += w[i] * p[i].x;
        sum.y += w[i] * p[i].y;
        sum.z += w[i] * p[i].z;
    }
    return sum;
}

void WeightedRowSums(const CVertex* const* rows, const double* w, int count, int n, CVertex* out)
{
    for (int i = 0; i < count; ++i)
        out[i] = WeightedPointSum(rows[i], w, n);
}

namespace {

template <class Coord>
bool ExtentWithin(const CVertex* p, int n, double w, Coord coord)
{
    if (n <= 0)
        return true;
    double lo = coord(p[0]);
    double hi = lo;
    for (int i = 1; i < n; ++i) {
        lo = std::min(lo, coord(p[i]));
        hi = std::max(hi, coord(p[i]));
    }
    return hi - lo <= w;
}

} // namespace

bool IsExtentWithin(const CVertex* p, int n, double w)
{
    return ExtentWithin(p, n, w, [](const CVertex& v) { return v.x; });
}

bool IsExtentWithinY(const CVertex* p, int n, double w)
{
    return ExtentWithin(p, n, w, [](const CVertex& v) { return v.y; });
}

bool IsExtentWithinZ(const CVertex* p, int n, double w)
{
    return ExtentWithin(p, n, w, [](const CVertex& v) { return v.z; });
}

std::vector<double> ChordLengths(const CVertex* p, int n)
{
    std::vector<double> u(n > 0 ? std::size_t(n) : 0, 0.0);
    if (n <= 1)
        return u;
    for (int i = 1; i < n; ++i)
        u[i] = u[i - 1] + PointDistance(p[i - 1], p[i]);
    const double total = u[n - 1];
    for (int i = 1; i < n; ++i)
        u[i] = total > 0.0 ? u[i] / total : double(i) / double(n - 1);
    u[n - 1] = 1.0;
    return u;
}

double MaxFilletRadius(const CVertex p[3])
{
    const CVektor a = p[0] - p[1];
    const CVektor b = p[2] - p[1];
    const double la = VectorLength(a);
    const double lb = VectorLength(b);
    const double den = DotProduct(a, b) + la * lb;
    if (den < GEO_TOL)
        return 1e6;
    return VectorLength(CrossProduct(a, b)) * std::min(la, lb) / den;
}

double CornerSharpness(const CVertex p[3])
{
    const CVektor a = p[0] - p[1];
    const CVektor b = p[2] - p[1];
    const double den = VectorLength(a) * VectorLength(b) - DotProduct(a, b);
    if (den > ZERO_TOL)
        return VectorLength(CrossProduct(a, b)) / den;
    return 1e6;
}

double FilletTangentLength(const CVertex p[3], double r)
{
    return CornerSharpness(p) * r;
}

// ---------------------------------------------------------------------------
// Row arrays
// ---------------------------------------------------------------------------

void** AllocRowArray(size_t elemSize, int rows, int cols)
{
    if (rows <= 0 || cols < 0)
        return nullptr;
    const std::uint64_t header = std::uint64_t(rows) * sizeof(void*);
    const std::uint64_t rowBytes = std::uint64_t(cols) * elemSize;
    if (elemSize != 0 && rowBytes / elemSize != std::uint64_t(cols))
        AfxThrowMemoryException();
    const std::uint64_t body = rowBytes * std::uint64_t(rows);
    if (rowBytes != 0 && body / rowBytes != std::uint64_t(rows))
        AfxThrowMemoryException();
    const std::uint64_t total = header + body;
    if (total < body || total > std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max()))
        AfxThrowMemoryException();
    char* block = new (std::nothrow) char[std::size_t(total)];
    if (!block)
        AfxThrowMemoryException();
    void** rowPtrs = reinterpret_cast<void**>(block);
    char* data = block + header;
    for (int r = 0; r < rows; ++r)
        rowPtrs[r] = data + std::size_t(r) * std::size_t(rowBytes);
    return rowPtrs;
}

void FreeRowArray(void* block)
{
    delete[] static_cast<char*>(block);
}

// ---------------------------------------------------------------------------
// Searches and compaction
// ---------------------------------------------------------------------------

int FindInterval(const double* v, int hi, double x)
{
    int lo = 0;
    if (hi <= 0)
        return 0;
    do {
        const int mid = (lo + hi) / 2;
        if (x < v[mid])
            hi = mid;
        else
            lo = mid;
    } while (hi - lo > 1);
    return lo;
}

int FindIntervalInPairs(const double* v, int n, double x)
{
    if (n <= 0)
        return -1;
    if (x < v[0])
        return -1;
    if (x > v[2 * (n - 1)])
        return n - 1;
    int lo = 0;
    int hi = n - 1;
    if (hi == 0)
        return 0;
    do {
        const int mid = (lo + hi) / 2;
        if (x < v[2 * mid])
            hi = mid;
        else
            lo = mid;
    } while (hi - lo > 1);
    return lo;
}

int FindNearestKey(const SortKey* keys, int n, double x)
{
    if (!keys || n <= 0)
        return -1;
    if (x < keys[0].key)
        return 0;
    if (x > keys[n - 1].key)
        return n - 1;
    int lo = 0;
    int hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (x < keys[mid].key)
            hi = mid;
        else
            lo = mid;
    }
    if (lo == hi)
        return lo;
    return (x - keys[lo].key < keys[hi].key - x) ? lo : hi;
}

int FindSortKey(const SortKey* keys, int n, double key)
{
    return numeric_detail::FindByLeadingDouble(keys, n, key);
}

int CompactSortedDoubles(double* v, int n, double tol)
{
    if (!v || n <= 0)
        return 0;
    int kept = 1;
    for (int i = 1; i < n; ++i)
        if (v[i] > v[kept - 1] + tol)
            v[kept++] = v[i];
    return kept;
}

int CompareIntPairs(const void* a, const void* b)
{
    const int* p = static_cast<const int*>(a);
    const int* q = static_cast<const int*>(b);
    if (p[0] != q[0])
        return p[0] < q[0] ? -1 : 1;
    if (p[1] != q[1])
        return p[1] < q[1] ? -1 : 1;
    return 0;
}

int FindIntPair(const int* pairs, int n, int a, int b)
{
    if (!pairs || n <= 0)
        return -1;
    const int key[2] = {a, b};
    int lo = 0;
    int hi = n; // the half-open range still searched
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int cmp = CompareIntPairs(pairs + 2 * mid, key);
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return (lo < n && CompareIntPairs(pairs + 2 * lo, key) == 0) ? lo : -1;
}

int UniqueIntPairs(int* pairs, int n)
{
    if (!pairs || n <= 0)
        return 0;
    int kept = 1;
    for (int i = 1; i < n; ++i) {
        if (CompareIntPairs(pairs + 2 * i, pairs + 2 * (kept - 1)) != 0) {
            pairs[2 * kept] = pairs[2 * i];
            pairs[2 * kept + 1] = pairs[2 * i + 1];
            ++kept;
        }
    }
    return kept;
}

int CompareLeadingDouble(const void* a, const void* b)
{
    double x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareUInt(const void* a, const void* b)
{
    unsigned x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : (x > y ? 1 : 0);
}
