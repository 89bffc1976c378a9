/*
 * Keeps one degree byte per segment for chains whose segments differ in degree, and answers degree
 * queries from these bytes. Sums of degrees give point counts and positions, while SpansBetween
 * prepares trimming by splitting the chain at both limits.
 */
#include "geometry/curves/CDegreeChain.h"

#include "platform/CArray.h"

#include <algorithm>
#include <cmath>

int SumDegrees(int n, const BYTE* degrees)
{
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += degrees[i];
    return sum;
}

int SumDegreeBytes(const CByteArray& degrees)
{
    return SumDegrees(int(degrees.GetSize()), degrees.GetData());
}

CDegreeChain::CDegreeChain(const CSpline& src) : CSpline(src), m_pDegrees(src.NewDegreeArray()) {}

CDegreeChain::~CDegreeChain() = default;

int CDegreeChain::GetSegmentDegree(int i) const
{
    if (m_SegmentCount <= 0 || !m_pDegrees)
        return 0;
    // An index outside the chain gives the degree of the nearest end segment.
    return m_pDegrees[std::clamp(i, 0, m_SegmentCount - 1)];
}

int CDegreeChain::GetDegreeAt(double t) const
{
    if (m_SegmentCount <= 0)
        return 0;
    return GetSegmentDegree(m_Knots.FindSpan(t));
}

int CDegreeChain::GetKnotCount() const { return m_SegmentCount + 1; }

int CDegreeChain::GetDegreeSum() const
{
    return m_SegmentCount > 0 ? SumDegrees(m_SegmentCount, m_pDegrees.get()) : 0;
}

int CDegreeChain::GetMaxDegree() const
{
    int m = 0;
    for (int i = 0; i < m_SegmentCount; ++i)
        m = std::max(m, int(m_pDegrees[i]));
    return m;
}

void CDegreeChain::ResetKnots()
{
    // Reads the segment count, so that must be current; 3 segments give the breakpoints 0, 1, 2,
    // 3.
    m_Knots = CKnotenvektor(nullptr, m_SegmentCount + 1, 0);
    m_StartParam = m_Knots.GetKnot(0);
    m_EndParam = m_Knots.GetKnot(m_SegmentCount);
}

BYTE* CDegreeChain::NewDegreeArray() const
{
    if (m_SegmentCount <= 0 || !m_pDegrees)
        return nullptr;
    auto copy = NewSplineArray<BYTE>(m_SegmentCount);
    std::copy(m_pDegrees.get(), m_pDegrees.get() + m_SegmentCount, copy.get());
    return copy.release();
}

// Changes the byte only; points and segment table must be matched by the caller.
void CDegreeChain::SetSegmentDegree(int i, int degree)
{
    if (i >= 0 && i < m_SegmentCount)
        m_pDegrees[i] = BYTE(degree);
}

bool CDegreeChain::SpansBetween(double a, double b, int* first, int* last, std::vector<double>* knots)
{
    if (m_SegmentCount <= 0)
        return false;
    // Limits equal to the whole chain within tolerance need no split.
    if (std::fabs(m_Knots.GetBreakpoint(0) - a) <= CKnotenvektor::KNOT_TOL &&
        std::fabs(m_Knots.GetBreakpoint(m_SegmentCount) - b) <= CKnotenvektor::KNOT_TOL)
        return false;
    InsertBreakpoint(a);
    InsertBreakpoint(b);
    // Looked up after both insertions, since each can shift the indices. Breakpoints 0, 1, 2, 3
    // with limits 0.5 and 2 give i = 1, j = 3 and the knots 0.5, 1, 2.
    const int i = m_Knots.NearestBreakpointIndex(a);
    const int j = m_Knots.NearestBreakpointIndex(b);
    // Reversed or coinciding limits give false, though the breakpoints inserted above remain.
    if (i >= j || (i == 0 && j == m_SegmentCount))
        return false;
    knots->assign(size_t(j - i + 1), 0.0);
    for (int k = i; k <= j; ++k)
        (*knots)[size_t(k - i)] = m_Knots.GetBreakpoint(k);
    *first = i;
    *last = j;
    return true;
}
