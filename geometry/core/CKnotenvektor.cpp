/*
 * Keeps the knots of a B-spline and answers span searches, evaluates basis functions, edits the
 * knots and archives them. A vector without an array is uniform: its knots are implied and run
 * from 0 to m_nSpans in steps of one, with the end values repeated. With an array, the stored
 * values count. Queries accept both forms and usually reduce a parameter to a span with FindSpan
 * before walking the breakpoints, where breakpoint i is knot BreakpointOffset() + i. Edits that
 * write single knots first go through MakeExplicit, while CheckUniform drops an array that holds
 * just the implied values. Knot count and span count have to change together, because Serialize
 * refuses a vector whose counts do not fit its order.
 */
#include "geometry/core/CKnotenvektor.h"

#include "geometry/core/GeoConst.h"
#include "platform/CArchive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

IMPLEMENT_SERIAL(CKnotenvektor, CObject, VERSIONABLE_SCHEMA | 1)

namespace {
// GetKnot's values without a call per knot: the span search and the basis
// functions read a few knots for every evaluation of a curve or surface.
// A uniform vector (no knot array) gives UniformKnot's values here too.
class KnotReader {
public:
    // Copies pointer and counts once, so a reader must not outlive an edit of the vector: an edit
    // can free or replace the array it points to.
    explicit KnotReader(const CKnotenvektor& knots)
        : m_data(knots.GetKnotCount() > 0 ? knots.GetKnotArray() : nullptr), m_last(knots.GetKnotCount() - 1),
          m_uniform(knots.GetKnotArray() == nullptr), m_start(knots.GetStartIndex()), m_end(knots.GetEndIndex()),
          m_spans(knots.GetSpanCount())
    {
    }
    [[gnu::always_inline]] double operator()(int i) const
    {
        // Indices outside the array read the first or last knot, as in GetKnot.
        if (m_data)
            return m_data[std::clamp(i, 0, m_last)];
        if (!m_uniform)
            return 0.0; // a knot array without knots (GetKnot)
        if (i <= m_start)
            return 0.0;
        if (i >= m_end)
            return double(m_spans);
        return double(i - m_start);
    }

private:
    const double* m_data;
    int m_last;
    bool m_uniform;
    int m_start;
    int m_end;
    int m_spans;
};

// new[] of n doubles; a failed allocation is the framework's memory error.
std::unique_ptr<double[]> NewDoubles(int n)
{
    try {
        // At least one slot is allocated even for n = 0, so a non-null array exists whenever one
        // was asked for. The values are uninitialised and the caller has to fill them.
        return std::unique_ptr<double[]>(new double[std::max(n, 1)]);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

// The result is a plain array that passes to the caller, who releases it with delete[]. Its
// elements are uninitialised for the number types used here.
template <class T> T* NewArray(int n)
{
    try {
        return new T[std::max(n, 1)];
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and copy

CKnotenvektor::CKnotenvektor() = default;

CKnotenvektor::CKnotenvektor(const double* values, int n, int k)
{
    // The loader refuses orders above MAX_ORDER; such a vector is refused
    // here already, so that every vector built can be read back.
    if (k > MAX_ORDER)
        AfxThrowInvalidArgException();
    m_Order = BYTE(std::clamp(k, 0, 255));
    m_nKnots = std::max(n, 0);
    // The span count follows from knot count and order: knots = spans + 2 * order - 1, or spans +
    // 1 for order 0. Seven knots of order 3 give 2 spans.
    m_nSpans = SpansFromCount(m_nKnots, m_Order);
    if (values != nullptr && m_nKnots > 0) {
        AllocateKnots();
        std::copy(values, values + m_nKnots, m_pKnots.get());
        m_bUniform = 0;
        // CheckUniform may free the array again when the values are exactly the implied ones.
        // Normalize then finds no array and returns at once.
        CheckUniform();
        Normalize();
    }
}

CKnotenvektor::CKnotenvektor(const CKnotenvektor& other)
    : CObject(other)
    , m_bUniform(other.m_bUniform)
    , m_Order(other.m_Order)
    , m_nSpans(other.m_nSpans)
    , m_nKnots(other.m_nKnots)
{
    // AllocateKnots sizes the array by m_nKnots, which the initialiser list has already set.
    if (other.m_pKnots) {
        AllocateKnots();
        std::copy(other.m_pKnots.get(), other.m_pKnots.get() + m_nKnots, m_pKnots.get());
    }
}

CKnotenvektor& CKnotenvektor::operator=(const CKnotenvektor& other)
{
    if (this == &other)
        return *this;
    // The copy is made before any member changes, so a failed allocation leaves this vector as it
    // was.
    std::unique_ptr<double[]> values;
    if (other.m_pKnots && !other.IsUniform()) {
        values = NewDoubles(other.m_nKnots);
        std::copy(other.m_pKnots.get(), other.m_pKnots.get() + other.m_nKnots, values.get());
    }
    m_bUniform = other.m_bUniform;
    m_Order = other.m_Order;
    m_nSpans = other.m_nSpans;
    m_nKnots = other.m_nKnots;
    m_pKnots = std::move(values);
    m_nCapacity = m_pKnots ? m_nKnots : 0;
    if (!m_pKnots)
        m_bUniform = 1;
    Normalize();
    return *this;
}

CKnotenvektor::~CKnotenvektor() = default;

// Replaces the array without keeping the old values; use GrowArray where they must survive.
// NewDoubles runs before the assignment, so a failure keeps the old array.
void CKnotenvektor::AllocateKnots()
{
    m_pKnots = NewDoubles(m_nKnots);
    m_nCapacity = m_nKnots;
}

// Ensures room for m knots in total and never shrinks. m_nKnots stays as it is, so slots beyond it
// are uninitialised until the caller fills them and raises the count.
void CKnotenvektor::GrowArray(int m)
{
    if (m_pKnots && m_nCapacity >= m)
        return;
    std::unique_ptr<double[]> grown = NewDoubles(m);
    if (m_pKnots)
        std::copy(m_pKnots.get(), m_pKnots.get() + std::min(m_nKnots, m), grown.get());
    m_pKnots = std::move(grown);
    m_nCapacity = std::max(m, 1);
}

void CKnotenvektor::FreeKnots()
{
    m_pKnots.reset();
    m_nCapacity = 0;
}

// ---------------------------------------------------------------------------
// Values

double CKnotenvektor::UniformKnot(int i) const
{
    // For order 3 and 2 spans the seven implied knots are 0 0 0 1 2 2 2: everything up to the
    // start index is 0, everything from the end index on is the span count.
    const int a = GetStartIndex();
    const int b = GetEndIndex();
    if (i <= a)
        return 0.0;
    if (i >= b)
        return double(m_nSpans);
    return double(i - a);
}

double CKnotenvektor::GetKnot(int i) const
{
    if (!m_pKnots)
        return UniformKnot(i);
    if (m_nKnots <= 0)
        return 0.0;
    return m_pKnots[std::clamp(i, 0, m_nKnots - 1)];
}

// Asking for a reference turns a uniform vector into an explicit one, even if nothing is written.
// The reference lasts until the array is replaced or freed, and values written through it bypass
// the sorting in Normalize.
double& CKnotenvektor::KnotAt(int i)
{
    if (!m_pKnots)
        MakeExplicit();
    if (m_nKnots <= 0) {
        // Nothing to refer to: hand out the (single) spare slot.
        GrowArray(1);
        return m_pKnots[0];
    }
    return m_pKnots[std::clamp(i, 0, m_nKnots - 1)];
}

// Goes through GetKnot so that a uniform vector delivers its implied values too. The caller owns
// the array and releases it with delete[].
double* CKnotenvektor::NewKnotArray() const
{
    double* out = NewArray<double>(m_nKnots);
    for (int i = 0; i < m_nKnots; ++i)
        out[i] = GetKnot(i);
    return out;
}

double CKnotenvektor::GetStartParam() const
{
    return m_pKnots ? GetKnot(GetStartIndex()) : 0.0;
}

double CKnotenvektor::GetEndParam() const
{
    return m_pKnots ? GetKnot(GetEndIndex()) : double(m_nSpans);
}

double CKnotenvektor::GetBreakpoint(int i) const
{
    if (!m_pKnots)
        return double(i);
    return GetKnot(BreakpointOffset() + i);
}

// Can be 0 in an explicit vector, because a repeated knot between the ends counts as a breakpoint
// of its own and bounds an empty span.
double CKnotenvektor::GetSpanLength(int i) const
{
    if (!m_pKnots)
        return 1.0;
    return GetBreakpoint(i + 1) - GetBreakpoint(i);
}

double CKnotenvektor::GetSpanMid(int i) const
{
    if (!m_pKnots)
        return i + 0.5;
    return 0.5 * (GetBreakpoint(i) + GetBreakpoint(i + 1));
}

// Runs from 0 at the start of span i to 1 at its end. An explicit span i must have a length other
// than 0, since the distance is divided by it.
double CKnotenvektor::GetLocalParam(double x, int i) const
{
    if (!m_pKnots)
        return x - i;
    return (x - GetBreakpoint(i)) / GetSpanLength(i);
}

// Keeps the relative position within the span: a point a quarter into span 2 here lands a quarter
// into span 2 of the other vector. Both vectors therefore need matching spans.
double CKnotenvektor::MapParamTo(double x, const CKnotenvektor& other) const
{
    const int i = FindSpan(x);
    return other.GetSpanLength(i) * GetLocalParam(x, i) + other.GetBreakpoint(i);
}

// ---------------------------------------------------------------------------
// Searches

int CKnotenvektor::FindSpan(double x) const
{
    // Returns the span whose start is the last breakpoint not above x, limited to 0 .. m_nSpans -
    // 1. Parameters before the start give span 0, and those at or past the end give the last span.
    const int s = m_nSpans;
    if (!m_pKnots) {
        if (!(x > 0.0))
            return 0; // also NaN
        if (x >= double(s))
            return std::max(s - 1, 0);
        return std::clamp(int(x), 0, std::max(s - 1, 0));
    }
    const KnotReader knot(*this);
    const int offset = BreakpointOffset();
    int lo = 0;
    int hi = s;
    // mid lies strictly between lo and hi, so the outer breakpoints are never compared and the
    // limits hold by themselves. With breakpoints 0 1 1 2 and x = 1, lo moves to 1 and then 2,
    // skipping the empty span.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (knot(offset + mid) > x)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

// Gives the first of the knots exactly equal to x, or the knot that starts the span of x if there
// is none. No tolerance is applied.
int CKnotenvektor::FindKnotIndex(double x) const
{
    const int start = FindSpan(x) + BreakpointOffset();
    int j = start;
    while (j >= 0 && GetKnot(j) > x)
        --j;
    if (j >= 0 && GetKnot(j) == x) {
        while (j > 0 && GetKnot(j - 1) == x)
            --j;
        return j;
    }
    return start;
}

// The search can begin at the span of x because no earlier breakpoint exceeds x. If none lies
// above, the index of the last breakpoint is returned.
int CKnotenvektor::FindBreakpointAbove(double x) const
{
    for (int i = FindSpan(x); i <= m_nSpans; ++i)
        if (GetBreakpoint(i) > x)
            return i;
    return m_nSpans;
}

// Starts at the span of x, so for a repeated breakpoint equal to x it finds the last copy: for 0 1
// 1 2 and x = 1 it returns 2, not 1.
int CKnotenvektor::FindKnotAtOrAbove(double x) const
{
    for (int i = FindSpan(x); i <= m_nSpans; ++i)
        if (GetBreakpoint(i) >= x)
            return i;
    return m_nSpans;
}

int CKnotenvektor::FindBreakpointBelow(double x) const
{
    // Starts one above the span because FindSpan stops at the last span: for x past the end, the
    // end breakpoint itself is the answer.
    for (int i = std::min(FindSpan(x) + 1, m_nSpans); i >= 0; --i)
        if (GetBreakpoint(i) < x)
            return i;
    return 0;
}

int CKnotenvektor::FindKnotAtOrBelow(double x) const
{
    for (int i = std::min(FindSpan(x) + 1, m_nSpans); i >= 0; --i)
        if (GetBreakpoint(i) <= x)
            return i;
    return 0;
}

int CKnotenvektor::NearestBreakpointIndex(double x) const
{
    const int i = FindSpan(x);
    // A tie goes to the upper breakpoint: x = 0.5 between 0 and 1 yields the index of 1.
    if (GetBreakpoint(i + 1) - x > x - GetBreakpoint(i))
        return i;
    return i + 1;
}

int CKnotenvektor::FirstBreakpointIndexAt(double x) const
{
    const int j = NearestBreakpointIndex(x);
    if (m_pKnots && m_Order > 0) {
        // Looking back m_Order entries covers every multiplicity that Normalize lets through,
        // since it keeps at most m_Order equal knots in a group.
        for (int i = std::max(0, j - m_Order); i <= j; ++i)
            if (std::fabs(GetBreakpoint(i) - x) <= KNOT_TOL)
                return i;
    }
    return j;
}

int CKnotenvektor::LastBreakpointIndexAt(double x) const
{
    const int j = NearestBreakpointIndex(x);
    if (m_pKnots && m_Order > 0) {
        for (int i = std::min(m_nSpans, j + m_Order); i >= j; --i)
            if (std::fabs(GetBreakpoint(i) - x) <= KNOT_TOL)
                return i;
    }
    return j;
}

// i must be the span of x or an earlier one, since breakpoints up to i are not examined. Repeated
// breakpoints equal to x are stepped over, and past the last one the end parameter is returned.
double CKnotenvektor::NextBreakpointFrom(double x, int i) const
{
    for (int j = i + 1; j <= m_nSpans; ++j) {
        const double b = GetBreakpoint(j);
        if (b > x)
            return b;
    }
    return GetEndParam();
}

double CKnotenvektor::PrevBreakpointFrom(double x, int i) const
{
    for (int j = std::min(i, m_nSpans); j >= 0; --j) {
        const double b = GetBreakpoint(j);
        if (b < x)
            return b;
    }
    return GetStartParam();
}

bool CKnotenvektor::IsEndParam(double x) const
{
    return std::fabs(x - GetStartParam()) <= KNOT_TOL || std::fabs(x - GetEndParam()) <= KNOT_TOL;
}

bool CKnotenvektor::IsBreakpoint(double x) const
{
    return std::fabs(NearestBreakpoint(x) - x) <= KNOT_TOL;
}

bool CKnotenvektor::IsExactBreakpoint(double x) const
{
    return NearestBreakpoint(x) == x;
}

// Counts knots within KNOT_TOL of x, and returns 0 if x is not at a breakpoint. A uniform vector
// has its ends m_Order times and its inner breakpoints once.
int CKnotenvektor::GetMultiplicity(double x) const
{
    const int j = NearestBreakpointIndex(x);
    if (std::fabs(x - GetBreakpoint(j)) > KNOT_TOL)
        return 0;
    if (!m_pKnots) {
        if (m_Order > 0 && IsEndParam(x))
            return m_Order;
        return 1;
    }
    if (m_Order == 0)
        return 1;
    int count = 0;
    // j counts breakpoints but the loop counts knots, and breakpoint j is knot j + m_Order - 1.
    // For order 3 and j = 4 that is knot 6, and the window covers knots 1 to 9, limited to the
    // array.
    const int last = std::min(j + 2 * m_Order, m_nKnots);
    for (int i = std::max(0, j - int(m_Order)); i < last; ++i)
        if (std::fabs(GetKnot(i) - x) <= KNOT_TOL)
            ++count;
    return count;
}

// Counts spans of non-zero length, so it can be smaller than m_nSpans. Order 3 with knots 0 0 0 1
// 1 2 2 2 has m_nSpans = 3 but yields 2. Values are compared exactly, without KNOT_TOL.
int CKnotenvektor::CountSpans() const
{
    if (!m_pKnots)
        return m_nSpans;
    const double end = GetEndParam();
    double largest = GetStartParam();
    int count = 0;
    for (int i = 0; i < m_nKnots; ++i) {
        const double v = m_pKnots[i];
        if (v > largest) {
            ++count;
            largest = v;
        }
        // Knots past the end parameter do not belong to the usable range. Those before the start
        // are ignored because largest begins at the start parameter.
        if (v >= end)
            break;
    }
    return count;
}

// Delivers the distinct breakpoints, CountSpans() + 1 of them, in rising order. The walk has to
// apply the same rules as CountSpans, which sizes the array. The caller owns the result.
double* CKnotenvektor::NewBreakpoints() const
{
    const int count = CountSpans();
    double* out = NewArray<double>(count + 1);
    if (!m_pKnots) {
        for (int i = 0; i <= count; ++i)
            out[i] = i;
        return out;
    }
    const double end = GetEndParam();
    double largest = GetStartParam();
    int w = 0;
    out[w++] = largest;
    for (int i = 0; i < m_nKnots && w <= count; ++i) {
        const double v = m_pKnots[i];
        if (v > largest) {
            out[w++] = v;
            largest = v;
        }
        if (v >= end)
            break;
    }
    return out;
}

// Entry e belongs to entry e of NewBreakpoints: knots 0 0 0 1 1 2 2 2 give 3 2 3. The caller owns
// the array.
int* CKnotenvektor::NewMultiplicities() const
{
    const int count = CountSpans();
    int* out = NewArray<int>(count + 1);
    std::fill(out, out + count + 1, 0);
    if (!m_pKnots) {
        std::fill(out, out + count + 1, 1);
        if (m_Order > 0) {
            out[0] = m_Order;
            out[count] = m_Order;
        }
        return out;
    }
    const double end = GetEndParam();
    double current = GetStartParam();
    int e = 0;
    for (int i = 0; i < m_nKnots; ++i) {
        const double v = m_pKnots[i];
        if (v > end)
            break;
        if (v < current)
            continue;
        if (v > current) {
            if (e >= count)
                break;
            ++e;
            current = v;
        }
        ++out[e];
    }
    return out;
}

int CKnotenvektor::CountBreakpointsBetween(double a, double b) const
{
    const int lo = FindSpan(a);
    int hi = FindSpan(b);
    if (GetBreakpoint(hi) == b)
        --hi;
    if (!m_pKnots)
        return std::max(0, hi - lo);
    // A breakpoint repeated at b stays out as well: only values below b count.
    int count = 0;
    // Starting at a and requiring larger values leaves out a itself and counts a repeated
    // breakpoint once.
    double last = a;
    for (int i = lo + 1; i <= hi; ++i) {
        const double v = GetBreakpoint(i);
        if (v > last && v < b) {
            ++count;
            last = v;
        }
    }
    return count;
}

double* CKnotenvektor::NewBreakpointsBetween(double a, double b) const
{
    // The filter below must stay the same as in CountBreakpointsBetween, so that exactly count
    // entries are filled. The caller owns the array.
    const int count = CountBreakpointsBetween(a, b);
    double* out = NewArray<double>(count);
    const int lo = FindSpan(a);
    int hi = FindSpan(b);
    if (GetBreakpoint(hi) == b)
        --hi;
    int w = 0;
    if (!m_pKnots) {
        for (int i = lo + 1; i <= hi && w < count; ++i)
            out[w++] = i;
        return out;
    }
    double last = a;
    for (int i = lo + 1; i <= hi && w < count; ++i) {
        const double v = GetBreakpoint(i);
        if (v > last && v < b) {
            out[w++] = v;
            last = v;
        }
    }
    return out;
}

double CKnotenvektor::StepWithinSpan(double a, double d) const
{
    // The step ends at the next breakpoint in its direction: in a uniform vector a = 1.2 and d = 1
    // give 2 instead of 2.2.
    const double x = a + d;
    if (d > 0.0)
        return std::min(x, NextBreakpoint(a));
    return std::max(x, PrevBreakpoint(a));
}

// Returns 1 if the step would pass a breakpoint, otherwise 0 with out = a + d. Landing exactly on
// the breakpoint does not count as passing it.
int CKnotenvektor::StepAcrossBreakpoint(double a, double d, double& out) const
{
    const int i = FindSpan(a);
    if (d > 0.0) {
        const double e = NextBreakpointFrom(a, i);
        if (a + d > e) {
            // The new position lies a thousandth into the next span, so a following FindSpan no
            // longer returns the old one. In a uniform vector a = 0.5 and d = 1 give 1.001. In the
            // last span it stops at the end.
            if (i < m_nSpans - 1)
                out = e + 0.001 * (NextBreakpointFrom(e, i + 1) - e);
            else
                out = e;
            return 1;
        }
    } else if (d < 0.0) {
        const double e = PrevBreakpointFrom(a, i);
        if (a + d < e) {
            if (i <= 0)
                out = e;
            else
                out = e + 0.001 * (PrevBreakpointFrom(e, i - 1) - e);
            return 1;
        }
    }
    out = a + d;
    return 0;
}

// ---------------------------------------------------------------------------
// Basis functions (Cox-de Boor in the triangular form)


void CKnotenvektor::BasisFunctions(double x, int i, double* out) const
{
    // Writes the m_Order basis functions that can differ from 0 on span i, which starts at knot i
    // + k - 1. out needs room for m_Order values. Order 2, uniform, span 0 and x = 0.25 give 0.75
    // and 0.25.
    const int k = m_Order;
    if (k == 0)
        return;
    // The work arrays below have a fixed size derived from MAX_ORDER, so a larger order would
    // write past them.
    if (k > MAX_ORDER)
        AfxThrowInvalidArgException();
    const KnotReader knot(*this);
    double left[MAX_ORDER + 1];
    double right[MAX_ORDER + 1];
    out[0] = 1.0;
    for (int j = 1; j < k; ++j) {
        left[j] = x - knot(i + k - j);
        right[j] = knot(i + k - 1 + j) - x;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // Coinciding knots can make the denominator 0. The Cox-de Boor recursion takes such a
            // quotient as 0, which keeps NaN out of the sums.
            const double denom = right[r + 1] + left[j - r];
            const double t = denom != 0.0 ? out[r] / denom : 0.0;
            out[r] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        out[j] = saved;
    }
}

// Writes derivative q of basis function r to out[q * DERIV_ROW + r], with the values themselves in
// row 0. The row width is fixed whatever the order is, so out must be sized by DERIV_ROW and m.
void CKnotenvektor::BasisFunctionDerivatives(double x, int i, int m, double* out) const
{
    const int k = m_Order;
    if (k == 0 || m < 0)
        return;
    if (k > MAX_ORDER || m >= DERIV_ROW)
        AfxThrowInvalidArgException();
    const int p = k - 1; // degree
    const int span = i + k - 1;
    const KnotReader knot(*this);
    double ndu[DERIV_ROW][DERIV_ROW];
    double left[DERIV_ROW];
    double right[DERIV_ROW];
    double a[2][DERIV_ROW];

    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = x - knot(span + 1 - j);
        right[j] = knot(span + j) - x;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // Lower triangle: knot differences; upper: basis values.
            ndu[j][r] = right[r + 1] + left[j - r];
            const double t = ndu[j][r] != 0.0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
            ndu[r][j] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        out[j] = ndu[j][p];

    // A polynomial of degree p has no derivatives above p other than 0; those rows are filled with
    // zeros further down.
    const int mm = std::min(m, p);
    // a holds the coefficients of two successive derivatives; s1 is the row of the previous one
    // and s2 the row being written, and they swap after each q. The differences in the lower
    // triangle of ndu serve as denominators.
    for (int r = 0; r <= p; ++r) {
        int s1 = 0;
        int s2 = 1;
        a[0][0] = 1.0;
        for (int q = 1; q <= mm; ++q) {
            double d = 0.0;
            const int rq = r - q;
            const int pq = p - q;
            if (r >= q) {
                a[s2][0] = ndu[pq + 1][rq] != 0.0 ? a[s1][0] / ndu[pq + 1][rq] : 0.0;
                d = a[s2][0] * ndu[rq][pq];
            }
            const int j1 = rq >= -1 ? 1 : -rq;
            const int j2 = (r - 1 <= pq) ? q - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                const double den = ndu[pq + 1][rq + j];
                a[s2][j] = den != 0.0 ? (a[s1][j] - a[s1][j - 1]) / den : 0.0;
                d += a[s2][j] * ndu[rq + j][pq];
            }
            if (r <= pq) {
                const double den = ndu[pq + 1][r];
                a[s2][q] = den != 0.0 ? -a[s1][q - 1] / den : 0.0;
                d += a[s2][q] * ndu[r][pq];
            }
            out[q * DERIV_ROW + r] = d;
            std::swap(s1, s2);
        }
    }
    for (int q = mm + 1; q <= m; ++q)
        for (int j = 0; j <= p; ++j)
            out[q * DERIV_ROW + j] = 0.0;
    // The loops above leave out the factor p! / (p - q)!. For degree 3 the rows 1, 2 and 3 are
    // multiplied by 3, 6 and 6.
    double factor = p;
    for (int q = 1; q <= mm; ++q) {
        for (int j = 0; j <= p; ++j)
            out[q * DERIV_ROW + j] *= factor;
        factor *= p - q;
    }
}

// ---------------------------------------------------------------------------
// Edits

void CKnotenvektor::MakeExplicit()
{
    // Every edit that writes single knots relies on this: afterwards an array exists, holds the
    // same values as before and is marked as not uniform.
    if (m_pKnots) {
        m_bUniform = 0;
        return;
    }
    SetEvenKnots(0.0, double(m_nSpans));
}

// Spreads the spans evenly over a to b and repeats both ends. Order 3 with 2 spans from 0 to 1
// gives 0 0 0 0.5 1 1 1. The array is kept even if its values equal the implied ones, as
// MakeExplicit needs it.
void CKnotenvektor::SetEvenKnots(double a, double b)
{
    const int k = m_Order;
    const int s = m_nSpans;
    const int n = m_nKnots;
    if (!m_pKnots || m_nCapacity < n)
        AllocateKnots();
    m_bUniform = 0;
    if (n <= 0)
        return;
    const int off = BreakpointOffset();
    for (int i = 0; i < off && i < n; ++i)
        m_pKnots[i] = a;
    // The last breakpoint is set to b directly, so rounding cannot shift the end, and a span count
    // of 0 never reaches the division.
    for (int i = 0; i <= s && off + i < n; ++i)
        m_pKnots[off + i] = i < s ? a + i * (b - a) / s : b;
    for (int i = off + s + 1; i < n; ++i)
        m_pKnots[i] = b;
    (void)k;
}

// values must hold m_nKnots entries; order and counts stay as they are. Returns 1, or 0 if
// Normalize had to push knots apart. Null just normalizes the present knots.
int CKnotenvektor::SetKnots(const double* values)
{
    if (values == nullptr)
        return Normalize();
    if (!m_pKnots || m_nCapacity < m_nKnots)
        AllocateKnots();
    std::copy(values, values + m_nKnots, m_pKnots.get());
    m_bUniform = 0;
    CheckUniform();
    return Normalize();
}

// m is the total number of knots wanted, not the number to add. The vector becomes explicit even
// when there is room already.
void CKnotenvektor::Reserve(int m)
{
    MakeExplicit();
    GrowArray(m);
}

void CKnotenvektor::InsertKnot(double x, int m)
{
    if (m <= 0)
        return;
    // The new knots go behind all breakpoints not above x. Inserting 0.5 into the uniform 0 0 0 1
    // 2 2 2 of order 3 gives p = 1, position 3 and 0 0 0 0.5 1 2 2 2.
    const int p = x < GetStartParam() ? 0 : FindSpan(x) + 1;
    Reserve(m_nKnots + m);
    const int pos = std::min(BreakpointOffset() + p, m_nKnots);
    double* k = m_pKnots.get();
    // The tail moves up within the same array, so it must be copied from its last element down, or
    // knots would be overwritten before they are moved.
    std::copy_backward(k + pos, k + m_nKnots, k + m_nKnots + m);
    std::fill(k + pos, k + pos + m, x);
    m_nKnots += m;
    m_nSpans += m;
}

// i is a breakpoint index, not a knot index. A position outside the array changes no values, and m
// is cut to the knots that remain from there on.
void CKnotenvektor::RemoveKnots(int i, int m)
{
    if (m <= 0)
        return;
    MakeExplicit();
    const int pos = BreakpointOffset() + i;
    if (pos < 0 || pos >= m_nKnots)
        return;
    m = std::min(m, m_nKnots - pos);
    double* k = m_pKnots.get();
    std::copy(k + pos + m, k + m_nKnots, k + pos);
    m_nKnots -= m;
    m_nSpans -= m;
    m_bUniform = 0;
}

void CKnotenvektor::SetOrder(int newOrder)
{
    // Only a list of one knot per breakpoint can be expanded.
    if (m_Order > 1 || newOrder < 2 || newOrder > MAX_ORDER || m_nKnots != m_nSpans + 1 ||
        m_nKnots < 1)
        return;
    // Breakpoints 0 1 2 raised to order 3 give n = 2 * 3 + 2 = 8 knots, 0 0 0 1 1 2 2 2, and 8 - 6
    // + 1 = 3 spans. Inner breakpoints appear newOrder - 1 times, the ends newOrder times.
    const int s = m_nSpans;
    const int n = (newOrder - 1) * (s + 1) + 2;
    // Must run while the old order and counts are still set, since making the vector explicit
    // fills the array by them.
    Reserve(n);
    double* k = m_pKnots.get();
    // From the top down within the same array: the last knot once more, then
    // every breakpoint newOrder - 1 times; entry 0 keeps the first one.
    int w = n - 1;
    k[w--] = k[s];
    for (int b = s; b >= 0; --b) {
        const double v = k[b];
        for (int c = 0; c < newOrder - 1; ++c)
            k[w--] = v;
    }
    // w is 0 here; k[0] already holds the first breakpoint.
    m_Order = BYTE(newOrder);
    m_nKnots = n;
    m_nSpans = n - 2 * newOrder + 1;
    m_bUniform = 0;
}

void CKnotenvektor::SetRange(double a, double b)
{
    // b < a would make the knots decrease, which no loader accepts.
    if (!(b >= a))
        AfxThrowInvalidArgException();
    MakeExplicit();
    const double s0 = GetStartParam();
    const double e0 = GetEndParam();
    // All usable knots coincide here, so there is no length to scale by, and the vector is just
    // moved to a.
    if (e0 == s0) {
        for (int i = 0; i < m_nKnots; ++i)
            m_pKnots[i] += a - s0;
        return;
    }
    const double f = (b - a) / (e0 - s0);
    for (int i = 0; i < m_nKnots; ++i)
        m_pKnots[i] = a + (m_pKnots[i] - s0) * f;
}

void CKnotenvektor::Shift(double d)
{
    // Leaving early keeps a uniform vector without an array.
    if (d == 0.0)
        return;
    MakeExplicit();
    for (int i = 0; i < m_nKnots; ++i)
        m_pKnots[i] += d;
}

void CKnotenvektor::Scale(double f)
{
    // A negative factor would make the knots decrease.
    if (!(f >= 0.0))
        AfxThrowInvalidArgException();
    if (f == 1.0)
        return;
    MakeExplicit();
    for (int i = 0; i < m_nKnots; ++i)
        m_pKnots[i] *= f;
}

void CKnotenvektor::Reverse()
{
    // The implied knots are symmetric, so reversing them changes nothing.
    if (!m_pKnots)
        return;
    // Mirrors the knots about the middle of the range, so start and end stay put. The sum is taken
    // before the array is turned round: 0 0 1 3 3 becomes 0 0 2 3 3.
    const double sum = GetStartParam() + GetEndParam();
    std::reverse(m_pKnots.get(), m_pKnots.get() + m_nKnots);
    for (int i = 0; i < m_nKnots; ++i)
        m_pKnots[i] = sum - m_pKnots[i];
}

// Adds the other vector's knots from index i on behind the last knot here, moved so that knot i
// comes to lie gap past the end parameter. The knots here stay as they are.
void CKnotenvektor::Append(const CKnotenvektor& other, int i, double gap)
{
    i = std::max(i, 0);
    const int c = other.m_nKnots - i;
    if (c < 1)
        return;
    const double shift = GetEndParam() - other.GetKnot(i) + gap;
    Reserve(m_nKnots + c);
    for (int j = 0; j < c; ++j) {
        double v = other.GetKnot(i + j);
        // If knot i of the other vector already lies beyond that place, its values are taken over
        // unchanged and never moved back.
        if (shift > 0.0)
            v += shift;
        m_pKnots[m_nKnots + j] = v;
    }
    // Raised only after the loop: if other is this same vector, GetKnot still has to limit its
    // index to the old knots.
    m_nKnots += c;
    m_nSpans += c;
    CheckUniform();
}

// Makes x the start of a closed vector by walking once round from x, with the same knot count.
// Order 3 with 0 0 0 1 1 2 2 2 and x = 1 becomes 1 1 1 2 2 3 3 3.
void CKnotenvektor::MoveSeamTo(double x)
{
    if (FindSpan(x) == 0 || m_nKnots <= 0)
        return;
    const int k = m_Order == 0 ? 1 : m_Order;
    const int n = m_nKnots;
    const double start = GetStartParam();
    const double end = GetEndParam();
    std::vector<double> seq;
    seq.reserve(size_t(n));
    for (int c = 0; c < k && int(seq.size()) < n; ++c)
        seq.push_back(x);
    double d = x;
    // Every round writes at least one value, so the walk ends.
    while (int(seq.size()) < n) {
        const double f = NextBreakpoint(d);
        // Back at x the walk closes with up to k copies. Elsewhere the multiplicity is limited to
        // k - 1, because the former ends, which stood k times, are now inner knots.
        const int g = f == x ? k : std::max(1, std::min(GetMultiplicity(f), k - 1));
        // The distance is added to the last value written, so the new knots keep rising although d
        // jumps from the end back to the start.
        const double v = seq.back() + (f - d);
        for (int c = 0; c < g && int(seq.size()) < n; ++c)
            seq.push_back(v);
        d = f == end ? start : f;
    }
    SetKnots(seq.data());
}

// Sorts the knots, merges those within KNOT_TOL and limits how often a value may repeat. Returns 0
// if surplus knots had to be moved, otherwise 1.
int CKnotenvektor::Normalize()
{
    if (!m_pKnots || IsUniform())
        return 1;
    const int n = m_nKnots;
    const int k = m_Order;
    double* v = m_pKnots.get();
    std::sort(v, v + n);
    int result = 1;
    int i = 0;
    while (i < n) {
        const double x = v[i];
        // Groups at the ends may hold k knots, inner ones k - 1. The lower limit of 1 keeps the
        // loop advancing for orders 0 and 1.
        const int maxGroup = std::max(1, (i == 0 || i >= n - k) ? k : k - 1);
        int end = i + 1; // one past the group
        while (end < n && end - i < maxGroup && v[end] - x <= KNOT_TOL)
            ++end;
        double value = x;
        // A group of equal copies keeps its value: their mean may round one
        // ulp away from it, and a later search for the value would miss it.
        if (end - i > 1 && v[end - 1] != x) {
            // The first group takes its lowest value and the last its highest, so merging does not
            // narrow the range; inner groups take their mean.
            if (i == 0)
                value = x;
            else if (end == n)
                value = v[end - 1];
            else {
                double sum = 0.0;
                for (int j = i; j < end; ++j)
                    sum += v[j];
                value = std::clamp(sum / (end - i), x, v[end - 1]);
            }
            for (int j = i; j < end; ++j)
                v[j] = value;
        }
        // Knots too close to the finished group are lifted to KNOT_TOL above it and form the next
        // group. With order 3, a third inner knot at 1 becomes 1 + KNOT_TOL. The array stays
        // sorted.
        for (int j = end; j < n && v[j] - value < KNOT_TOL; ++j) {
            v[j] = value + KNOT_TOL;
            result = 0;
        }
        i = end;
    }
    return result;
}

// Compares exactly with the implied values and frees the array if all agree, so pointers into it
// must not be kept across this call.
void CKnotenvektor::CheckUniform()
{
    m_bUniform = 1;
    if (m_pKnots) {
        for (int i = 0; i < m_nKnots; ++i) {
            if (m_pKnots[i] != UniformKnot(i)) {
                m_bUniform = 0;
                return;
            }
        }
    }
    FreeKnots();
}

// Replaces each knot by the number of distinct values passed since the start: 0.5 0.5 0.8 2 2
// becomes 0 0 1 2 2. A uniform vector already has this form.
void KnotsToSpanIndices(CKnotenvektor& v)
{
    if (!v.m_pKnots)
        return;
    // Read before the loop, which overwrites the knot it comes from.
    const double start = v.GetStartParam();
    double last = start;
    int count = 0;
    for (int i = 0; i < v.m_nKnots; ++i) {
        double& t = v.m_pKnots[i];
        if (t > last) {
            ++count;
            last = t;
        }
        t = t <= start ? 0.0 : double(count);
    }
}

// ---------------------------------------------------------------------------
// Storage

namespace {

// Largest span count accepted for a stored uniform vector, which holds no
// values that would bound it: far above any real curve or surface, low
// enough that expanding the vector later stays a modest allocation.
constexpr int kMaxStoredSpans = 1 << 22;

[[noreturn]] void BadKnots()
{
    AfxThrowArchiveException(CArchiveException::badIndex);
}

} // namespace

void CKnotenvektor::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The order and widths of these fields are the file format and must match the reading
        // branch for newer versions below.
        ar << BYTE(m_pKnots ? m_bUniform : 1) << m_Order << INT(m_nSpans) << INT(m_nKnots);
        if (m_pKnots)
            for (int i = 0; i < m_nKnots; ++i)
                ar << m_pKnots[i];
        return;
    }

    // The old values stay until the stored vector has been read and found
    // sound, so that a damaged archive leaves this vector as it was.
    BYTE flag = 1;
    BYTE order = 0;
    INT spans = 0;
    INT knots = 0;
    // Older files hold four full words with the span count before the order; only the low byte of
    // the flag and order words is used.
    if (g_FileVersion > 265) {
        ar >> flag >> order >> spans >> knots;
    } else {
        DWORD w[4];
        ar >> w[0] >> w[1] >> w[2] >> w[3];
        flag = BYTE(w[0] & 0xFF);
        spans = INT(w[1]);
        order = BYTE(w[2] & 0xFF);
        knots = INT(w[3]);
    }

    // Validate before anything is allocated or kept.
    if (flag > 1 || order > MAX_ORDER || knots < 0)
        BadKnots();
    // A vector without knots is stored with span count 0 (the default
    // vector) or with the count that the span formula gives for n = 0 (a
    // vector built from zero knots); anything else must fit the formula.
    const bool empty = knots == 0 && (spans == 0 || spans == SpansFromCount(0, order));
    // The sum is formed in 64 bits so that a huge stored span count cannot overflow. Order 3 with
    // 2 spans must come with 2 + 5 = 7 knots.
    if (!empty && (spans < 0 || LONGLONG(knots) != LONGLONG(spans) + (order == 0 ? 1 : 2 * order - 1)))
        BadKnots();
    if (flag == 1 && spans > kMaxStoredSpans)
        BadKnots();

    std::unique_ptr<double[]> values;
    if (flag == 0 && knots > 0) {
        // The archive must still hold the values before they get room.
        ar.CheckCount(ULONGLONG(knots), sizeof(double));
        values = NewDoubles(knots);
        for (int j = 0; j < knots; ++j) {
            ar >> values[j];
            // Equal neighbours are allowed, since repeated knots are normal; a decreasing,
            // infinite or NaN value rejects the whole vector.
            if (!std::isfinite(values[j]) || (j > 0 && values[j] < values[j - 1]))
                BadKnots();
        }
    }

    // The flag follows from whether values were read, so a vector stored as explicit but without
    // knots becomes uniform.
    m_bUniform = values ? 0 : 1;
    m_Order = order;
    m_nSpans = spans;
    m_nKnots = knots;
    m_pKnots = std::move(values);
    m_nCapacity = m_pKnots ? knots : 0;
}

void CKnotenvektor::DebugPrint() const
{
    std::fprintf(stderr, "Order: %d, nKnoten: %d, Uniform: %d\n", int(m_Order), m_nKnots, int(m_bUniform));
    // GetKnot supplies the values, so a uniform vector prints its implied knots.
    for (int i = 0; i < m_nKnots; ++i)
        std::fprintf(stderr, "%d: %f\n", i, GetKnot(i));
}
