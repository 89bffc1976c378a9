// Numeric base of the geometry kernel: the binomial table behind every
// Bernstein and Bezier computation, root finders for quadratics and Bezier
// functions, de Casteljau evaluation and subdivision, corner fillet
// formulas, binary searches and compaction of sorted data, and the
// comparators that the sorting code of the kernel uses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "geometry/core/CVertex.h"

// ---------------------------------------------------------------------------
// Binomial table
// ---------------------------------------------------------------------------

// Pascal's triangle and, for every degree j, the ratios C(k, l) / C(j, l)
// (l <= k <= j) that degree changes and power-basis conversions use. The
// table is filled at compile time, so it is ready before any static
// initialiser of the program runs.
class CBinomialTable {
public:
    // Largest order the storage holds: degrees 0 to 16.
    static constexpr int MaxOrder = 17;

    // Builds the tables for degrees 0 to order - 1 (order is clamped to
    // 1..MaxOrder).
    constexpr explicit CBinomialTable(int order);

    int GetOrder() const { return m_Order; }

    // C(n, k) for 0 <= k <= n < order; 0 outside the triangle.
    constexpr int Binomial(int n, int k) const
    {
        return (n >= 0 && n < m_Order && k >= 0 && k <= n) ? m_Rows[n][k] : 0;
    }

    // out[i] = C(n, i) t^i (1 - t)^(n - i) for i = 0..n. n must lie below
    // the order; otherwise the invalid-argument exception is raised.
    void Bernstein(double t, int n, double* out) const;

    // out[j] = (-1)^(i - j) C(n, i) C(i, j) for j = 0..i: row i of the
    // Bernstein-to-power-basis matrix.
    void GetConversionRow(int n, int i, int* out) const;

    // With m = 3a: out[i] = integral over [0, 1] of t^i (1 - t)^(m - 1 - i)
    // for i = 0..m-1. Needs m <= order.
    void GetIntegralRow(int a, double* out) const;

    // Ratio row k of degree j: C(k, l) / C(j, l) for l = 0..k.
    const double* GetEntry(int j, int k) const;

private:
    int m_Order = 0;
    int m_Rows[MaxOrder][MaxOrder] = {};
    double m_Ratios[MaxOrder][MaxOrder][MaxOrder] = {};
};

constexpr CBinomialTable::CBinomialTable(int order)
{
    m_Order = order < 1 ? 1 : (order > MaxOrder ? MaxOrder : order);
    for (int i = 0; i < m_Order; ++i) {
        m_Rows[i][0] = 1;
        m_Rows[i][i] = 1;
        for (int k = 1; k < i; ++k)
            m_Rows[i][k] = m_Rows[i - 1][k - 1] + m_Rows[i - 1][k];
    }
    for (int j = 0; j < m_Order; ++j)
        for (int k = 0; k <= j; ++k)
            for (int l = 0; l <= k; ++l)
                m_Ratios[j][k][l] = (l >= 1 && k < j) ? double(m_Rows[k][l]) / double(m_Rows[j][l]) : 1.0;
}

// The one binomial table of the program, with room for degree 16 (Bezier
// chains and patches go up to that degree).
extern constinit const CBinomialTable g_Binomial;


// ---------------------------------------------------------------------------
// Quadratics and small formulas
// ---------------------------------------------------------------------------

// Roots of a x^2 + b x + c = 0. When |a| > 0 and |b| / |a| < 1e12 the
// equation counts as quadratic with p = b / (2a), q = p^2 - c / a;
// otherwise as linear (-c / b, or 0 when b is 0). Without a real root the
// quadratic forms answer -p.
double QuadraticRootHigh(double a, double b, double c);     // sqrt(q) - p
double QuadraticRootLow(double a, double b, double c);      // -p - sqrt(q)
double QuadraticRootNearZero(double a, double b, double c); // the root of smaller magnitude
bool HasRealRoot(double a, double b, double c);

// The time t with a t^2 / 2 + v t = s on the side of v (see the source).
double SolveMotionStep(double s, double v, double a);

// Newton iteration for c0 + c1 x + c2 x^2 + c3 x^3 = 0 from the start value
// x until a step is at most 1e-10. Answers the number of iterations left
// (at least 1) on convergence, 0 when it did not converge within its bound
// or met a zero derivative; x then holds the last iterate.
int NewtonCubicRoot(const double c[4], double& x);

// |b - a| < GEO_TOL.
bool NearlyEqual(double a, double b);

double RadToDeg(double x);
double DegToRad(double x);
// a / b without a guard.
double Quotient(double a, double b);
// log(x) / log(base).
double LogBase(double x, double base);
// Greatest common divisor (never negative); Gcd(a, 0) = |a|.
int Gcd(int a, int b);

// ---------------------------------------------------------------------------
// Bezier functions
// ---------------------------------------------------------------------------

// A root in [a, b] of the Bezier function with the control values c[0..n]
// (1 <= n <= 16). Shows a message box and answers -1 when both end values
// have the same sign or the search fails; the result is never exactly a
// unless the end-value ratio test picked it.
double Bezsolve(const double* c, int n, double a, double b);

// All roots in [a, b] of the Bezier function with the control values
// c[0..n], in ascending order, stored from out[count] on; count grows by
// the number found and is returned. out needs room for count + n values:
// no more than n roots are stored. A root at a split point is found once
// (also where rounding leaves a tiny value there instead of 0): roots within
// 1e-10 of the interval length of each other count as one. A
// zero first control value (a root at a itself) is not reported but does
// not hide the roots after it.
int FindBezierRoots(const double* c, int n, double a, double b, double* out, int& count);

// Some v[i], i = 0..n, has the opposite sign of v[0].
bool HasSignChange(const double* v, int n);
// The values v[0..n] change sign more than once.
bool HasMultipleSignChanges(const double* v, int n);

// De Casteljau in place on the n + 1 values pts[0..n]: the value of the
// degree-n Bezier function at t ends in pts[0], which is also returned.
double DeCasteljau(double* pts, int n, double t);
CVertex DeCasteljau(CVertex* pts, int n, double t);

// Splits the degree-n Bezier function at t in place; pts has room for
// 2n + 1 values. The left half's control values end in pts[0..n], the right
// half's in pts[n..2n]. Returns n.
int SubdivideBezier(double* pts, int n, double t);
int SubdivideBezier(CVertex* pts, int n, double t);

// Sum of w[i] p[i] over i < n.
CVertex WeightedPointSum(const CVertex* p, const double* w, int n);
// out[i] = WeightedPointSum(rows[i], w, n) for i < count.
void WeightedRowSums(const CVertex* const* rows, const double* w, int count, int n, CVertex* out);

// Extent (max - min) of the x (y, z) of n points is at most w.
bool IsExtentWithin(const CVertex* p, int n, double w);
bool IsExtentWithinY(const CVertex* p, int n, double w);
bool IsExtentWithinZ(const CVertex* p, int n, double w);

// Cumulative chord lengths of n points divided by the total: 0 for the first
// point, 1 for the last. When all points coincide the parameters are spaced
// evenly.
std::vector<double> ChordLengths(const CVertex* p, int n);

// Corner p[0]-p[1]-p[2]: the largest fillet radius that fits the shorter leg
// (1e6 for a straight or folded corner).
double MaxFilletRadius(const CVertex p[3]);
// Tangent length of a fillet of radius 1 at p[1] (0 straight, 1e6 folded).
double CornerSharpness(const CVertex p[3]);
// CornerSharpness(p) * r.
double FilletTangentLength(const CVertex p[3], double r);

// ---------------------------------------------------------------------------
// Row arrays
// ---------------------------------------------------------------------------

// One allocation holding `rows` row pointers followed by rows x cols
// elements of elemSize bytes (at most 8-byte aligned), each pointer set to
// its row; released as one block with FreeRowArray. Elements are not
// initialised. Null for rows <= 0 or cols < 0; a block too large for memory
// raises the memory exception.
void** AllocRowArray(size_t elemSize, int rows, int cols);
void FreeRowArray(void* block);

// Typed form for trivially copyable element types.
template <class T>
T** AllocRowArrayOf(int rows, int cols)
{
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(void*));
    return reinterpret_cast<T**>(AllocRowArray(sizeof(T), rows, cols));
}

// ---------------------------------------------------------------------------
// Searches and compaction on ascending data
// ---------------------------------------------------------------------------

// A sort key: a double key followed by the int index of its point.
struct SortKey {
    double key = 0.0;
    int index = 0;
};

// Binary search with v[lo] <= x < v[lo + 1] inside the range v[0..hi].
int FindInterval(const double* v, int hi, double x);
// The same over the n keys v[0], v[2], v[4], ...: -1 below the first key,
// n - 1 above the last, else the interval's lower key index.
int FindIntervalInPairs(const double* v, int n, double x);
// Index of the key nearest to x (the upper one on a tie); 0 below the first
// key, n - 1 above the last, -1 for no keys.
int FindNearestKey(const SortKey* keys, int n, double x);
// Index of the key record holding key, or -1.
int FindSortKey(const SortKey* keys, int n, double key);

// Keeps v[0] and every value that exceeds the last kept value by more than
// tol; returns the kept count.
int CompactSortedDoubles(double* v, int n, double tol);

// Int pairs are stored as 2n ints: pair k is (pairs[2k], pairs[2k + 1]).
// Lexicographic three-way comparison of two pairs (-1, 0, 1).
int CompareIntPairs(const void* a, const void* b);
// Index of the pair (a, b) in pairs sorted by CompareIntPairs, or -1.
int FindIntPair(const int* pairs, int n, int a, int b);
// Removes pairs equal to the previous kept one; returns the kept count.
int UniqueIntPairs(int* pairs, int n);

// Three-way comparison of the leading doubles of two records.
int CompareLeadingDouble(const void* a, const void* b);
// Three-way comparison of two unsigned ints.
int CompareUInt(const void* a, const void* b);

namespace numeric_detail {
template <class Record>
inline double LeadingDouble(const Record& r)
{
    static_assert(std::is_standard_layout_v<Record> && sizeof(Record) >= sizeof(double));
    double d;
    std::memcpy(&d, &r, sizeof d);
    return d;
}

template <class Record>
inline int IntWord(const Record& r, int word)
{
    static_assert(std::is_standard_layout_v<Record>);
    int v;
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + sizeof(int) * word, sizeof v);
    return v;
}

template <class Record>
int FindByLeadingDouble(const Record* records, int n, double key)
{
    if (!records || n <= 0)
        return -1;
    const Record* end = records + n;
    const Record* it = std::lower_bound(records, end, key,
        [](const Record& r, double k) { return LeadingDouble(r) < k; });
    return (it != end && LeadingDouble(*it) == key) ? int(it - records) : -1;
}
} // namespace numeric_detail

// Binary search for a double key in 16-byte records whose first member is
// that double; index or -1.
template <class Record>
int FindKeyRecord(const Record* records, int n, double key)
{
    static_assert(sizeof(Record) == 16);
    return numeric_detail::FindByLeadingDouble(records, n, key);
}

// The same over 24-byte records (points sorted by x, for example).
template <class Record>
int FindRecord24(const Record* records, int n, double key)
{
    static_assert(sizeof(Record) == 24);
    return numeric_detail::FindByLeadingDouble(records, n, key);
}

// Removes 24-byte records whose first double equals the previous kept
// record's; returns the kept count.
template <class Record>
int UniqueByFirstValue(Record* records, int n)
{
    static_assert(sizeof(Record) == 24 && std::is_trivially_copyable_v<Record>);
    if (!records || n <= 0)
        return 0;
    int kept = 1;
    for (int i = 1; i < n; ++i) {
        if (numeric_detail::LeadingDouble(records[i]) != numeric_detail::LeadingDouble(records[kept - 1]))
            records[kept++] = records[i];
    }
    return kept;
}

// Ascending sort by the leading double; records with equal keys keep their
// order.
template <class Record>
void SortByLeadingDouble(Record* records, int n)
{
    if (!records || n <= 1)
        return;
    std::stable_sort(records, records + n, [](const Record& a, const Record& b) {
        return numeric_detail::LeadingDouble(a) < numeric_detail::LeadingDouble(b);
    });
}

// Ascending sort by the int in word 0, 1 or 2 of each record; records with
// equal keys keep their order.
template <class Record>
void SortByIntWord(Record* records, int n, int word)
{
    if (!records || n <= 1 || word < 0 || sizeof(int) * (word + 1) > sizeof(Record))
        return;
    std::stable_sort(records, records + n, [word](const Record& a, const Record& b) {
        return numeric_detail::IntWord(a, word) < numeric_detail::IntWord(b, word);
    });
}
