/*
 * Builds, stores, evaluates and edits a chain of Bezier segments whose neighbours share their
 * joining control point. Points lie in one array, degrees in a second, and a table points at the
 * start of each segment, so a change of degrees or point storage must be followed by a table
 * rebuild. Constructors and splitting prepare new arrays and hand them to Replace, which does that
 * but leaves the knots to its caller. Evaluation finds the span of t, turns t into a local
 * parameter and weights that segment's points with Bernstein values.
 */
#include "geometry/curves/CCseg.h"

#include "geometry/core/CDisplayCache.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/curves/CCircle.h"
#include "platform/CArchive.h"
#include "platform/CArray.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

IMPLEMENT_SERIAL(CCseg, CSpline, VERSIONABLE_SCHEMA | 1)

static const CopyGeoRegistration<CCseg> s_CopyCseg(COPYGEO_CSEG, [](const CGeo& g) { return g.IsCseg() != 0; });

namespace {

// Documents up to this version store chains without the spline record.
constexpr int kOldChainVersion = 263;
// ReduceDegree: differences below this fraction of the squared chord
// vanish.
constexpr double kReduceTol = 1e-8;

// The weights are independent and may lie outside 0..1: ReduceDegree extrapolates with pairs such
// as 1.5 and -0.5.
CVertex Lerp(const CVertex& a, const CVertex& b, double wa, double wb)
{
    return CVertex(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z);
}

// Reads n degree bytes, each 1..MAX_DEGREE; returns them and their sum.
std::unique_ptr<BYTE[]> ReadDegrees(CArchive& ar, int n, LONGLONG& sum)
{
    // A negative count must go before the cast below, which would turn -1 into a huge unsigned
    // number.
    if (n < 0)
        ThrowBadSplineRecord();
    ar.CheckCount(ULONGLONG(n), 1);
    auto degrees = NewSplineArray<BYTE>(n);
    // The sum is 64 bits wide because an int count of degrees up to 16 can exceed the int range.
    sum = 0;
    for (int i = 0; i < n; ++i) {
        ar >> degrees[i];
        if (degrees[i] < 1 || degrees[i] > CCseg::MAX_DEGREE)
            ThrowBadSplineRecord();
        sum += degrees[i];
    }
    return degrees;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CCseg::CCseg() = default;

CCseg::CCseg(const CSpline& src) : CDegreeChain(src)
{
    // The CSpline part is constructed before the degrees are copied, so the table can only be
    // built here, once both are present.
    BuildSegmentTable();
}

CCseg::CCseg(const CCseg& src) : CCseg(static_cast<const CSpline&>(src)) {}

CCseg& CCseg::operator=(const CCseg& src)
{
    if (this == &src)
        return *this;
    m_pDegrees.reset(src.NewDegreeArray());
    CSpline::operator=(src);
    BuildSegmentTable();
    return *this;
}

CCseg::~CCseg() = default;

// Copies everything before the members change. The caller supplies degree sum + 1 points, for
// example 5 for the degrees 1 and 3; a count of 0 or less still copies one point.
void CCseg::Init(int n, const BYTE* degrees, const double* knots, const CVertex* points)
{
    n = std::max(n, 0);
    auto deg = NewSplineArray<BYTE>(n);
    std::copy(degrees, degrees + n, deg.get());
    const int count = SumDegrees(n, deg.get()) + 1;
    auto pts = NewSplineArray<CVertex>(count);
    std::copy(points, points + count, pts.get());
    m_Knots = CKnotenvektor(knots, n + 1, 0);
    // Replace touches neither knots nor range, so both are set here and the range covers the whole
    // knot vector.
    m_StartParam = m_Knots.GetStartParam();
    m_EndParam = m_Knots.GetEndParam();
    Replace(n, std::move(deg), std::move(pts), count);
}

// Takes ownership of both arrays. The knots must be brought to n spans by the caller, before the
// call or directly after it.
void CCseg::Replace(int n, std::unique_ptr<BYTE[]> degrees, std::unique_ptr<CVertex[]> points, int pointCount)
{
    // The table points into the old point array, so it is dropped before that array is released.
    m_ppSegmentPoints.reset();
    m_SegmentCount = n;
    m_pDegrees = std::move(degrees);
    m_pPoints = std::move(points);
    m_PointCount = pointCount;
    BuildSegmentTable();
}

CCseg::CCseg(const CVertex& a, const CVertex& b)
{
    const BYTE d = 1;
    const CVertex pts[2] = {a, b};
    Init(1, &d, nullptr, pts);
}

CCseg::CCseg(const CVertex& a, const CVertex& b, const CVektor& da, const CVektor& db)
{
    const BYTE d = 3;
    CVertex pts[4] = {a, a, b, b};
    // Only the two inner points are filled in; the ends a and b stay as set above.
    SetCubicTangentPoints(pts, da, db);
    Init(1, &d, nullptr, pts);
}

CCseg::CCseg(const CGeo& straight) : CCseg(straight.GetStartPoint(), straight.GetEndPoint())
{
    m_Color = straight.m_Color;
}

// The Bezier forms of the straight primitives, defined beside the chain
// they build: a segment or a point becomes a chain of one straight segment
// between its ends (a point's ends coincide). Null when memory runs out.
CGeo* CEdge::ToBezier(double) const
{
    try {
        return new CCseg(static_cast<const CGeo&>(*this));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CGeo* CGeoVertex::ToBezier(double) const
{
    try {
        return new CCseg(m_Point, m_Point);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CCseg::CCseg(const CBox2D& box)
{
    const BYTE d[4] = {1, 1, 1, 1};
    const CVertex pts[5] = {CVertex(box.xmin, box.ymax, 0), CVertex(box.xmax, box.ymax, 0),
                            CVertex(box.xmax, box.ymin, 0), CVertex(box.xmin, box.ymin, 0),
                            CVertex(box.xmin, box.ymax, 0)};
    Init(4, d, nullptr, pts);
}

CCseg::CCseg(const CCircle& arc)
{
    const int n = arc.GetBezierSegmentCount();
    auto deg = NewSplineArray<BYTE>(n);
    // Cubics that share their joints need 3 points each and one more: 2 pieces take 7. The chain
    // is then built from the number of pieces really written.
    auto pts = NewSplineArray<CVertex>(3 * n + 1);
    const int written = arc.GetBezierSegments(deg.get(), pts.get());
    Init(written, deg.get(), nullptr, pts.get());
    m_Color = arc.m_Color;
}

CCseg::CCseg(int n, const BYTE* degrees, const double* knots, const CVertex* points)
{
    Init(n, degrees, knots, points);
}

CCseg::CCseg(int n, const CVertex* points, int degree)
{
    n = std::max(n, 0);
    auto deg = NewSplineArray<BYTE>(n);
    std::fill(deg.get(), deg.get() + n, BYTE(degree));
    Init(n, deg.get(), nullptr, points);
}

// Joining k points takes k - 1 straight segments, so 4 points give 3.
CCseg::CCseg(const CVertexArray& points) : CCseg(int(points.GetSize()) - 1, points.GetData(), 1) {}

CCseg::CCseg(const CVertexArray& points, const CByteArray& degrees)
{
    Init(int(degrees.GetSize()), degrees.GetData(), nullptr, points.GetData());
}

CCseg::CCseg(const CCseg1& legacy)
{
    const int n = std::max(legacy.m_ByteCount, 0);
    auto deg = NewSplineArray<BYTE>(n);
    std::copy(legacy.m_pBytes.get(), legacy.m_pBytes.get() + n, deg.get());
    // The record holds the degree sum of points, one less than a chain
    // needs: the chain repeats the record's last point so that its last
    // segment never reads past the points.
    const int held = std::max(legacy.m_PointCount, 0);
    // Degrees 3 and 3 with 6 held points give a count of 7, and point 5 is repeated as point 6. A
    // record with more points than needed keeps them all; one without points is filled with
    // ORIGIN.
    const int count = std::max(held, SumDegrees(n, deg.get()) + 1);
    auto pts = NewSplineArray<CVertex>(count);
    std::copy(legacy.m_pPoints.get(), legacy.m_pPoints.get() + held, pts.get());
    std::fill(pts.get() + held, pts.get() + count, held > 0 ? legacy.m_pPoints[held - 1] : ORIGIN);
    m_Knots = CKnotenvektor(nullptr, n + 1, 0);
    m_StartParam = m_Knots.GetStartParam();
    m_EndParam = m_Knots.GetEndParam();
    Replace(n, std::move(deg), std::move(pts), count);
}

// ---------------------------------------------------------------------------
// Archive

void CCseg::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteRecord(ar);
        // The degree bytes follow the spline record, the order in which the loading branch reads
        // them. An empty chain writes no bytes.
        if (m_SegmentCount > 0)
            ar.Write(m_pDegrees.get(), UINT(m_SegmentCount));
        return;
    }
    // Schema 1 is the only one written; a direct call carries no schema.
    const UINT schema = ar.GetObjectSchema();
    if (schema != 1 && schema != UINT(-1))
        AfxThrowArchiveException(CArchiveException::badSchema);
    if (g_FileVersion <= kOldChainVersion) {
        INT n = 0;
        ar >> n;
        LONGLONG sum = 0;
        auto degrees = ReadDegrees(ar, n, sum);
        auto pts = ReadSplinePoints(ar, int(sum + 1));
        // Both reads are complete by now, so an exception from them leaves the existing chain and
        // its cache as they were.
        FreeDisplayCache();
        Replace(n, std::move(degrees), std::move(pts), int(sum + 1));
        // Must follow Replace, since the uniform knots are sized from the new segment count.
        ResetKnots();
        return;
    }
    Record r;
    ReadRecord(ar, r);
    LONGLONG sum = 0;
    auto degrees = ReadDegrees(ar, r.segments, sum);
    // The points must be exactly those of the segments, and the knots must
    // bound the segments.
    // (An empty chain holds no point at all.)
    const bool empty = r.segments == 0 && r.points == 0;
    if ((!empty && r.points != sum + 1) || r.knots.GetOrder() != 0 ||
        (r.segments > 0 && r.knots.GetSpanCount() != r.segments))
        ThrowBadSplineRecord();
    // Reached only when the counts agree, for example degrees 3 and 1 with 5 points and 2 spans.
    // The degrees are moved in before the table is built because it depends on them as well as on
    // the points.
    AdoptRecord(r);
    m_pDegrees = std::move(degrees);
    BuildSegmentTable();
}

// ---------------------------------------------------------------------------
// Members

CVertexArray* CCseg::NewVertexArray() const
{
    // The array stays in a unique_ptr until it is filled, so an exception frees it; afterwards the
    // caller owns it.
    auto out = std::make_unique<CVertexArray>();
    out->SetSize(m_PointCount);
    for (int k = 0; k < m_PointCount; ++k)
        out->SetAt(k, m_pPoints[k]);
    return out.release();
}

CByteArray* CCseg::NewDegreeByteArray() const
{
    auto out = std::make_unique<CByteArray>();
    out->SetSize(m_SegmentCount);
    for (int i = 0; i < m_SegmentCount; ++i)
        out->SetAt(i, m_pDegrees[i]);
    return out.release();
}

int CCseg::GetMinDegree() const
{
    int m = INT_MAX;
    for (int i = 0; i < m_SegmentCount; ++i)
        m = std::min(m, int(m_pDegrees[i]));
    return m;
}

// Each segment advances by its degree because the joint is shared: with degrees 3, 1, 2 segment 2
// starts at point 4. Passing the segment count gives the index of the chain's last point. The sum
// is recomputed on each call.
int CCseg::FirstPointOf(int i) const
{
    return SumDegrees(i, m_pDegrees.get());
}

// Leaves degrees and points alone, so the knots have one span too many until a segment is added;
// InsertBreakpoint does this with Replace right after the call.
void CCseg::AddBreakpoint(double t)
{
    if (m_Knots.GetOrder() == 0 && t > m_Knots.GetEndParam()) {
        // The knot vector inserts only up to its end: a value beyond it is
        // appended as a new last breakpoint.
        const int n = m_Knots.GetKnotCount();
        // Breakpoints 0, 1, 2 with t = 5 become 0, 1, 2, 5.
        std::vector<double> values(static_cast<size_t>(n) + 1);
        for (int i = 0; i < n; ++i)
            values[size_t(i)] = m_Knots.GetKnot(i);
        values[size_t(n)] = t;
        m_Knots = CKnotenvektor(values.data(), n + 1, 0);
    } else {
        m_Knots.InsertKnot(t, 1);
    }
    m_StartParam = std::min(m_StartParam, t);
    m_EndParam = std::max(m_EndParam, t);
}

int CCseg::SetBreakpointPoint(double t, const CVertex& p)
{
    // The index can equal the segment count, as there is one more breakpoint than segments; that
    // last breakpoint starts no segment and is handled separately. An inner joint is shared, so
    // moving it also moves the end of the segment before.
    const int k = m_Knots.NearestBreakpointIndex(t);
    if (k < m_SegmentCount)
        SetSegmentPoint(k, 0, p);
    else if (m_PointCount > 0)
        m_pPoints[m_PointCount - 1] = p; // the end of the last segment
    return 1;
}

void CCseg::ElevateToMaxDegree()
{
    // The target is fixed before the loop: degrees 1, 3, 2 all end as 3.
    const int m = GetMaxDegree();
    for (int i = 0; i < m_SegmentCount; ++i)
        ElevateSegmentDegree(i, m);
}

void CCseg::ElevateAllByOne()
{
    for (int i = m_SegmentCount - 1; i >= 0; --i)
        ElevateSegmentDegree(i, m_pDegrees[i] + 1);
}

// ---------------------------------------------------------------------------
// Evaluation

int CCseg::Locate(double t, int* degree, double* u, double* h) const
{
    const int i = SpanOf(t, h);
    *degree = m_pDegrees[i];
    *u = m_Knots.GetLocalParam(t, i);
    return i;
}

CVertex CCseg::GetPointAt(double t) const
{
    // Without segments there is no span to look up, so a lone stored point stands for the curve,
    // or ORIGIN if there is none.
    if (m_SegmentCount <= 0)
        return m_PointCount > 0 ? m_pPoints[0] : ORIGIN;
    int d = 0;
    double u = 0.0, h = 1.0;
    const int i = Locate(t, &d, &u, &h);
    // A segment of degree d has d + 1 weights, so the buffer fits the largest degree.
    double w[MAX_DEGREE + 1];
    g_Binomial.Bernstein(u, d, w);
    return WeightedPointSum(m_ppSegmentPoints[i], w, d + 1);
}

// The derivative of a degree d segment is a curve of degree d - 1 over the differences of
// neighbouring points, scaled by d / h to refer to t instead of the local parameter. A straight
// segment from x = 0 to x = 4 over a span of length 2 gives 4 * 1 / 2 = 2.
CVektor CCseg::TangentInSpan(double t, int i) const
{
    const int d = m_pDegrees[i];
    const double u = m_Knots.GetLocalParam(t, i);
    double h = m_Knots.GetSpanLength(i);
    // A span without positive length counts as length 1, which avoids dividing by 0; the negated
    // test also catches NaN.
    if (!(h > 0.0))
        h = 1.0;
    const CVertex* p = m_ppSegmentPoints[i];
    double w[MAX_DEGREE + 1];
    g_Binomial.Bernstein(u, d - 1, w);
    CVektor sum;
    for (int k = 0; k < d; ++k)
        sum += w[k] * (p[k + 1] - p[k]);
    return sum * (d / h);
}

CVektor CCseg::GetTangentAt(double t) const
{
    if (m_SegmentCount <= 0)
        return CVektor();
    return TangentInSpan(t, SpanOf(t, nullptr));
}

CVektor CCseg::GetTangentAtInSpan(double t, int s) const
{
    if (m_SegmentCount <= 0)
        return CVektor();
    int i = SpanOf(t, nullptr);
    // At a joint the lookup yields one of the two adjoining spans, and s lets the caller choose
    // the other side's tangent. Only a direct neighbour of the found span is accepted. The code
    // does not test that t is on the border, so an inner t would be evaluated outside its own
    // segment.
    if ((s >= 0 && i == s - 1 && s < m_SegmentCount) || (s < m_SegmentCount && i == s + 1 && s >= 0))
        i = s;
    return TangentInSpan(t, i);
}

CVektor CCseg::SecondDerivativeAt(double t) const
{
    if (m_SegmentCount <= 0)
        return CVektor();
    int d = 0;
    double u = 0.0, h = 1.0;
    const int i = Locate(t, &d, &u, &h);
    // A straight segment has no second differences, and d - 2 would be negative.
    if (d < 2)
        return CVektor();
    const CVertex* p = m_ppSegmentPoints[i];
    double w[MAX_DEGREE + 1];
    g_Binomial.Bernstein(u, d - 2, w);
    CVektor sum;
    for (int k = 0; k <= d - 2; ++k)
        sum += w[k] * ((p[k + 2] - p[k + 1]) - (p[k + 1] - p[k]));
    // The factor is the derivative rule applied twice: a cubic over a span of length 2 scales by 3
    // * 2 / 4 = 1.5.
    return sum * (d * (d - 1) / (h * h));
}

void CCseg::EvaluateDerivatives(double t, CVektor out[2]) const
{
    out[0] = GetTangentAt(t);
    out[1] = SecondDerivativeAt(t);
}

// ---------------------------------------------------------------------------
// Spline operations

double CCseg::GetMaxCurvature() const
{
    // Samples the middle of each curved segment only, so the curvature elsewhere can be larger
    // than the result. A chain of straight segments gives 0.
    double best = 0.0;
    for (int i = 0; i < m_SegmentCount; ++i)
        if (m_pDegrees[i] > 1)
            best = std::max(best, GetCurvatureAt(m_Knots.GetSpanMid(i)));
    return best;
}

void CCseg::InsertBreakpoint(double t)
{
    if (m_SegmentCount <= 0)
        return;
    // Only a new value strictly between the end breakpoints splits a segment. The negated
    // comparisons also turn away NaN.
    if (!(t > m_Knots.GetBreakpoint(0)) || !(t < m_Knots.GetBreakpoint(m_SegmentCount)) ||
        m_Knots.IsBreakpoint(t))
        return;
    const int i = m_Knots.FindSpan(t);
    const int d = m_pDegrees[i];
    const int b = FirstPointOf(i);
    auto deg = NewSplineArray<BYTE>(m_SegmentCount + 1);
    // Entry i is copied by both calls, since the two halves keep the degree of the split segment:
    // 2, 3, 1 split at segment 1 becomes 2, 3, 3, 1.
    std::copy(m_pDegrees.get(), m_pDegrees.get() + i + 1, deg.get());
    std::copy(m_pDegrees.get() + i, m_pDegrees.get() + m_SegmentCount, deg.get() + i + 1);
    auto pts = NewSplineArray<CVertex>(m_PointCount + d);
    std::copy(m_pPoints.get(), m_pPoints.get() + b + d + 1, pts.get());
    // Splitting degree d adds d points. For a cubic starting at point 0, points 0..3 stay in
    // front, old point 3 and its successors move to 6, and the subdivision fills 0..6.
    std::copy(m_pPoints.get() + b + d, m_pPoints.get() + m_PointCount, pts.get() + b + 2 * d);
    // The local parameter must be taken before AddBreakpoint, which shortens span i.
    SubdivideBezier(pts.get() + b, d, m_Knots.GetLocalParam(t, i));
    const int count = m_PointCount + d;
    AddBreakpoint(t);
    Replace(m_SegmentCount + 1, std::move(deg), std::move(pts), count);
}

void CCseg::TrimToRange(double a, double b)
{
    int i = 0;
    int j = 0;
    std::vector<double> knots;
    // This call may split segments and so replace the arrays; the pointers below are therefore
    // taken after it. When it returns false no part is cut out.
    if (!SpansBetween(a, b, &i, &j, &knots))
        return;
    CCseg part(j - i, m_pDegrees.get() + i, knots.data(), m_pPoints.get() + FirstPointOf(i));
    // The assignment to this object would overwrite the general attributes and the name, so they
    // are first carried over to the part. The part counts as open even when the whole was closed.
    part.CGeo::operator=(*this);
    part.m_Name = m_Name;
    part.m_Closed = 0;
    *this = part;
}

void CCseg::ReparametrizeByLength()
{
    if (m_SegmentCount <= 0)
        return;
    std::unique_ptr<double[]> lengths(GetCumulativeLengths());
    const double total = lengths[m_SegmentCount] - lengths[0];
    // A chain without length keeps its breakpoints rather than dividing by 0.
    if (!(total > 0.0))
        return;
    // Cumulative lengths 0, 1, 4 become the breakpoints 0, 0.25, 1.
    for (int k = 0; k <= m_SegmentCount; ++k)
        lengths[k] /= total;
    m_Knots = CKnotenvektor(lengths.get(), m_SegmentCount + 1, 0);
}

void CCseg::DumpPoints() const { WritePointDump(); }

// ---------------------------------------------------------------------------
// CGeo operations

int CCseg::IsCseg() const { return 1; }

void CCseg::Reverse()
{
    if (m_SegmentCount > 0)
        std::reverse(m_pDegrees.get(), m_pDegrees.get() + m_SegmentCount);
    // The old ends are read before the knots are reversed. Each range limit p maps to s + e - p
    // and start and end swap roles: over knots 0 to 10 the range 2..7 becomes 3..8.
    const double s = m_Knots.GetStartParam();
    const double e = m_Knots.GetEndParam();
    m_Knots.Reverse();
    const double start = s + e - m_EndParam;
    const double end = s + e - m_StartParam;
    m_StartParam = start;
    m_EndParam = end;
    if (m_pPoints)
        std::reverse(m_pPoints.get(), m_pPoints.get() + m_PointCount);
    // The point array is the same, but segments now start at other indices when the degrees
    // differ.
    RebuildSegmentTable();
}

// The caller's buffers must hold one byte per segment and all points of the chain.
int CCseg::GetBezierSegments(BYTE* degrees, CVertex* points) const
{
    if (m_SegmentCount > 0)
        std::copy(m_pDegrees.get(), m_pDegrees.get() + m_SegmentCount, degrees);
    if (m_PointCount > 0)
        std::copy(m_pPoints.get(), m_pPoints.get() + m_PointCount, points);
    return m_SegmentCount;
}

CBox3D CCseg::GetBoundingBox() const
{
    if (m_pDisplayCache)
        return m_pDisplayCache->GetBoundingBox();
    // A Bezier curve stays within the hull of its control points, so this box may be larger than
    // the curve.
    return CBox3D(m_pPoints.get(), m_PointCount);
}

void CCseg::Transform(const CTransMatrix& m)
{
    // The cache holds the old shape, and GetBoundingBox would go on answering from it.
    FreeDisplayCache();
    for (int k = 0; k < m_PointCount; ++k)
        m_pPoints[k].Transform(m);
}

void CCseg::ReduceDegree()
{
    bool changed = false;
    for (int i = m_SegmentCount - 1; i >= 0; --i) {
        const int d = m_pDegrees[i];
        // Degrees above MAX_DEGREE are not supported (a caller's bytes).
        if (d <= 1 || d > MAX_DEGREE)
            continue;
        CVertex* p = m_ppSegmentPoints[i];
        // Squared lengths are compared, so 1e-8 means differences up to 1e-4 of the chord. When
        // the segment's ends coincide the tolerance is 0 and only exact zeros vanish.
        const double tol = kReduceTol * SquaredDistance(p[0], p[d]);
        // Forward differences of order r; the first order whose differences
        // all vanish fixes the degree r - 1.
        CVektor diff[MAX_DEGREE + 1];
        for (int k = 0; k <= d; ++k)
            diff[k] = CVektor(p[k]);
        int e = d;
        for (int r = 1; r <= d; ++r) {
            // Works in place: after round r the first d - r + 1 entries hold the differences of
            // order r.
            for (int k = 0; k + r <= d; ++k)
                diff[k] = diff[k + 1] - diff[k];
            // Order 1 is not tested, so the degree never falls below 1, even when all points
            // coincide.
            if (r < 2)
                continue;
            bool vanish = true;
            for (int k = 0; k + r <= d && vanish; ++k)
                vanish = DotProduct(diff[k], diff[k]) <= tol;
            // A cubic with x = 0, 1, 2, 3 has second differences 0 and 0, so r = 2 gives degree 1.
            if (vanish) {
                e = r - 1;
                break;
            }
        }
        if (e >= d)
            continue;
        // Inverting the elevation rule: from degree k to k - 1,
        // Q_j = (k P_j - j Q_(j-1)) / (k - j).
        CVertex q[MAX_DEGREE + 1];
        std::copy(p, p + d + 1, q);
        for (int k = d; k > e; --k) {
            CVertex r[MAX_DEGREE + 1];
            r[0] = q[0];
            // For x = 0, 1, 2, 3 the step from 3 to 2 gives 0, 1.5 * 1 - 0.5 * 0 = 1.5, 3, and the
            // step from 2 to 1 leaves 0, 3.
            for (int j = 1; j < k - 1; ++j)
                r[j] = Lerp(q[j], r[j - 1], double(k) / (k - j), -double(j) / (k - j));
            // The end point is copied rather than computed, so the joint with the next segment
            // stays exact.
            r[k - 1] = q[k];
            std::copy(r, r + k, q);
        }
        const int b = FirstPointOf(i);
        // Allocated before any member changes, so a failure leaves the chain consistent.
        auto pts = NewSplineArray<CVertex>(m_PointCount - (d - e));
        std::copy(m_pPoints.get(), m_pPoints.get() + b, pts.get());
        std::copy(q, q + e + 1, pts.get() + b);
        std::copy(m_pPoints.get() + b + d + 1, m_pPoints.get() + m_PointCount, pts.get() + b + e + 1);
        m_pDegrees[i] = BYTE(e);
        m_pPoints = std::move(pts);
        m_PointCount -= d - e;
        // The table still points into the released array, and the next round takes its points from
        // it.
        RebuildSegmentTable();
        changed = true;
    }
    if (changed)
        m_PointCount = GetDegreeSum() + 1;
}

CGeo* CCseg::ToBezier(double) const { return new CCseg(*this); }
