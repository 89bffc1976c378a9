/*
 * Holds a curve as polynomial segments in power form and converts it from and to Bezier chains.
 * Evaluation runs from Locate, which finds span, degree and local parameter, through a weight
 * function to a weighted sum of that segment's coefficients. Init, ConvertBezierChain,
 * InsertBreakpoint and Reverse build fresh arrays and hand them to Replace, which installs them
 * and rebuilds the segment table. That table, m_ppSegmentPoints, points into m_pPoints, so it must
 * be rebuilt whenever that array is exchanged. Replace leaves m_Knots alone, so its callers set
 * the matching knots themselves.
 */
#include "geometry/curves/CCpoly.h"

#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "platform/CArchive.h"
#include "platform/CArray.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_SERIAL(CCpoly, CSpline, 0)

static const CopyGeoRegistration<CCpoly> s_CopyCpoly(COPYGEO_CPOLY, [](const CGeo& g) { return g.IsCpoly() != 0; });

namespace {

// Sizes the stack buffers for weights, conversion rows and Bezier points, so a segment degree must
// not exceed MAX_DEGREE.
constexpr int kMaxCoefficients = CCpoly::MAX_DEGREE + 1;
// Shorter spans count as spans without length when coefficients are scaled.
constexpr double kMinSpanLength = GEO_TOL;

// a * s added to p, coordinate by coordinate (coefficients are stored as
// points whatever they mean).
CVertex PlusScaled(const CVertex& p, const CVertex& a, double s)
{
    return CVertex(p.x + s * a.x, p.y + s * a.y, p.z + s * a.z);
}

CVertex Scaled(const CVertex& a, double s) { return CVertex(s * a.x, s * a.y, s * a.z); }

// Taylor shift: the coefficients of P(u0 + v) in v, in place, d + 1 values.
void ShiftCoefficients(CVertex* a, int d, double u0)
{
    // Repeated Horner steps; j must run downwards because a[j] needs the a[j + 1] already updated
    // in this pass. For 1 + 2u + 3u^2 and u0 = 1, the first pass gives 6, 5, 3 and the second 6,
    // 8, 3, that is 6 + 8v + 3v^2.
    for (int k = 0; k < d; ++k)
        for (int j = d - 1; j >= k; --j)
            a[j] = PlusScaled(a[j], a[j + 1], u0);
}

} // namespace

// ---------------------------------------------------------------------------
// Free functions

void PowerWeights(double u, int d, double* out)
{
    // The running product makes out[0] = 1 even for u = 0, so the start of a segment evaluates to
    // a0 exactly.
    double w = 1.0;
    for (int k = 0; k <= d; ++k) {
        out[k] = w;
        w *= u;
    }
}

void PowerDerivativeWeights(double u, int d, double* out)
{
    // Writes d values, none for d = 0. For u = 2 and d = 3 they are 1, 4, 12, the factors of a1,
    // a2 and a3.
    double w = 1.0;
    for (int k = 1; k <= d; ++k) {
        out[k - 1] = k * w;
        w *= u;
    }
}

void PowerSecondDerivativeWeights(double u, int d, double* out)
{
    // Writes d - 1 values, none below degree 2. For u = 2 and d = 3 they are 2 and 12, the factors
    // of a2 and a3.
    double w = 1.0;
    for (int k = 2; k <= d; ++k) {
        out[k - 2] = k * (k - 1) * w;
        w *= u;
    }
}

int SumOfBytes(int n, const BYTE* bytes) { return SumDegrees(n, bytes); }

int SumOfByteArray(const CByteArray& bytes) { return SumDegreeBytes(bytes); }

void BezierToPower(const CVertex* b, int d, CVertex* a)
{
    // The arrays a and b must not overlap, since later rounds still read the early Bezier points.
    // For d = 2 the power form is a1 = 2 b1 - 2 b0 and a2 = b0 - 2 b1 + b2.
    a[0] = b[0];
    int row[kMaxCoefficients];
    for (int j = 1; j <= d; ++j) {
        g_Binomial.GetConversionRow(d, j, row);
        // The summation relies on a default CVertex being the origin.
        CVertex sum;
        for (int k = 0; k <= j; ++k)
            sum = PlusScaled(sum, b[k], row[k]);
        a[j] = sum;
    }
}

void PowerToBezier(const CVertex* a, int d, CVertex* b)
{
    // For d = 2 and coefficients 1, 2, 3 the points are 1, 1 + 2 / 2 = 2 and 1 + 2 + 3 = 6; the
    // last one is P(1). Here too, a and b must not overlap.
    b[0] = a[0];
    for (int j = 1; j <= d; ++j) {
        // P_j = a0 + sum over k = 1..j of C(j, k) / C(d, k) a_k.
        const double* w = g_Binomial.GetEntry(d, j);
        CVertex sum = a[0];
        for (int k = 1; k <= j; ++k)
            sum = PlusScaled(sum, a[k], w[k]);
        b[j] = sum;
    }
}

// ---------------------------------------------------------------------------
// Construction

CCpoly::CCpoly() = default;

CCpoly::CCpoly(int n, const BYTE* degrees, const double* knots, const CVertex* coefficients)
{
    Init(n, degrees, knots, coefficients);
}

CCpoly::CCpoly(const CGeo& bezierChain)
{
    if (const auto* chain = dynamic_cast<const CSpline*>(&bezierChain))
        ConvertBezierChain(*chain);
}

void CCpoly::ConvertBezierChain(const CSpline& src)
{
    const CSpline* chain = &src;
    // Anything but a filled Bezier chain returns here, before a member has changed.
    if (!chain->IsCseg() || chain->m_SegmentCount <= 0 || !chain->m_ppSegmentPoints)
        return;
    const int n = chain->m_SegmentCount;
    std::unique_ptr<BYTE[]> deg(chain->NewDegreeArray());
    if (!deg)
        return;
    // A chain shares the joint points of its segments, the power form does not: degrees 3 and 2
    // make 6 chain points but 7 coefficients.
    const int count = SumDegrees(n, deg.get()) + n;
    auto coef = NewSplineArray<CVertex>(count);
    int at = 0;
    for (int i = 0; i < n; ++i) {
        const int d = deg[i];
        BezierToPower(chain->m_ppSegmentPoints[i], d, coef.get() + at);
        at += d + 1;
    }
    // The members are copied one by one because the source is a different class of spline; its
    // degrees and points go in converted through Replace.
    CGeo::operator=(*chain);
    m_Knots = chain->m_Knots;
    m_StartParam = chain->m_StartParam;
    m_EndParam = chain->m_EndParam;
    m_Name = chain->m_Name;
    Replace(n, std::move(deg), std::move(coef), count);
}

// For a power-basis source the assignment copies directly and does not come back here. For other
// sources operator= does use this constructor, so that branch must not assign from src.
CCpoly::CCpoly(const CSpline& src)
{
    // A Bezier chain handed over as a spline is converted, not copied.
    if (src.IsCpoly())
        *this = src;
    else
        ConvertBezierChain(src);
}

// The cast selects the constructor from CSpline; without it the copy constructor would delegate to
// itself.
CCpoly::CCpoly(const CCpoly& src) : CCpoly(static_cast<const CSpline&>(src)) {}

CCpoly::CCpoly(const CVertex& p, const CVertex& q)
{
    const BYTE d = 1;
    // P(u) = p + (q - p) u, so u = 0 gives p and u = 1 gives q.
    const CVertex a[2] = {p, CVertex(q.x - p.x, q.y - p.y, q.z - p.z)};
    Init(1, &d, nullptr, a);
}

CCpoly::CCpoly(const CByteArray& degrees, const CVertexArray& coefficients)
{
    // The sizes are not compared: coefficients must hold at least the degree sum + n entries, as
    // Init copies that many.
    Init(int(degrees.GetSize()), degrees.GetData(), nullptr, coefficients.GetData());
}

CCpoly::~CCpoly()
{
    m_pDegrees.reset();
}

CCpoly& CCpoly::operator=(const CSpline& src)
{
    if (this == &src)
        return *this;
    if (!src.IsCpoly())
        return *this = CCpoly(src);
    // The degrees are copied before the base assignment, so a failed allocation here leaves this
    // curve as it was.
    std::unique_ptr<BYTE[]> deg(src.NewDegreeArray());
    CSpline::operator=(src);
    m_pDegrees = std::move(deg);
    // The table must point into this curve's own coefficients, so it is built after the base has
    // copied them.
    BuildSegmentTable();
    return *this;
}

void CCpoly::Init(int n, const BYTE* degrees, const double* knots, const CVertex* coefficients)
{
    // A negative n counts as 0 and gives a curve without segments. Both input arrays are copied,
    // so the caller keeps its own.
    n = std::max(n, 0);
    auto deg = NewSplineArray<BYTE>(n);
    std::copy(degrees, degrees + n, deg.get());
    const int count = SumDegrees(n, deg.get()) + n;
    auto coef = NewSplineArray<CVertex>(count);
    std::copy(coefficients, coefficients + count, coef.get());
    m_Knots = CKnotenvektor(knots, n + 1, 0);
    // The parameter range starts out as the whole knot range.
    m_StartParam = m_Knots.GetStartParam();
    m_EndParam = m_Knots.GetEndParam();
    Replace(n, std::move(deg), std::move(coef), count);
}

void CCpoly::Replace(int n, std::unique_ptr<BYTE[]> degrees, std::unique_ptr<CVertex[]> coefficients, int count)
{
    FreeDisplayCache();
    // The table goes first because its entries point into the coefficient array released below.
    m_ppSegmentPoints.reset();
    m_SegmentCount = n;
    m_pDegrees = std::move(degrees);
    m_pPoints = std::move(coefficients);
    m_PointCount = count;
    BuildSegmentTable();
}

// ---------------------------------------------------------------------------
// Archive

void CCpoly::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteRecord(ar);
        if (m_SegmentCount > 0)
            ar.Write(m_pDegrees.get(), UINT(m_SegmentCount));
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    if (schema != 0 && schema != UINT(-1))
        AfxThrowArchiveException(CArchiveException::badSchema);
    // The record and the degrees stay in local variables until the checks are done; AdoptRecord is
    // the first step to change the curve.
    Record r;
    ReadRecord(ar, r);
    ar.CheckCount(ULONGLONG(r.segments), 1);
    auto degrees = NewSplineArray<BYTE>(r.segments);
    LONGLONG sum = 0;
    for (int i = 0; i < r.segments; ++i) {
        ar >> degrees[i];
        if (degrees[i] > MAX_DEGREE)
            ThrowBadSplineRecord();
        // Summed in 64 bits, so the comparison with the point count cannot overflow. Degrees 3 and
        // 2 need 5 + 2 = 7 points and 2 spans.
        sum += degrees[i];
    }
    // The coefficients must be exactly those of the segments, and the knots
    // must bound the segments.
    if (r.points != sum + r.segments || r.knots.GetOrder() != 0 ||
        (r.segments > 0 && r.knots.GetSpanCount() != r.segments))
        ThrowBadSplineRecord();
    AdoptRecord(r);
    m_pDegrees = std::move(degrees);
    BuildSegmentTable();
}

// ---------------------------------------------------------------------------
// Coefficients

int CCpoly::FirstCoefficientOf(int i) const { return SumDegrees(i, m_pDegrees.get()) + i; }

CVertex CCpoly::GetCoefficient(int i, int j) const { return m_ppSegmentPoints[i][j]; }

void CCpoly::ScaleBySpanPowers(bool inverse)
{
    // With t - t_i = h u, a term a_j (t - t_i)^j equals a_j h^j u^j. For h = 2, a1 is multiplied
    // by 2 and a2 by 4, or by 0.5 and 0.25 for the inverse; a0 keeps its value.
    for (int i = 0; i < m_SegmentCount; ++i) {
        const double h = m_Knots.GetSpanLength(i);
        // A span without length has no scale (its inverse would turn the
        // coefficients infinite).
        if (!(h > kMinSpanLength))
            continue;
        const double s = inverse ? 1.0 / h : h;
        double f = 1.0;
        for (int j = 1; j <= m_pDegrees[i]; ++j) {
            f *= s;
            m_ppSegmentPoints[i][j] = Scaled(m_ppSegmentPoints[i][j], f);
        }
    }
    FreeDisplayCache();
}

void CCpoly::NormalizeCoefficients() { ScaleBySpanPowers(false); }

void CCpoly::ScaleCoefficientsToSpans() { ScaleBySpanPowers(true); }

// ---------------------------------------------------------------------------
// Evaluation

int CCpoly::Locate(double t, int* degree, double* u) const
{
    // Needs at least one segment; the three evaluators return early for an empty curve before they
    // call this.
    const int i = m_Knots.FindSpan(t);
    *degree = m_pDegrees[i];
    *u = m_Knots.GetLocalParam(t, i);
    return i;
}

CVertex CCpoly::GetPointAt(double t) const
{
    // A curve without segments yields its first stored point, or the origin if it has none.
    if (m_SegmentCount <= 0)
        return m_PointCount > 0 ? m_pPoints[0] : ORIGIN;
    int d = 0;
    double u = 0.0;
    const int i = Locate(t, &d, &u);
    double w[kMaxCoefficients];
    PowerWeights(u, d, w);
    return WeightedPointSum(m_ppSegmentPoints[i], w, d + 1);
}

CVektor CCpoly::GetTangentAt(double t) const
{
    if (m_SegmentCount <= 0)
        return CVektor();
    int d = 0;
    double u = 0.0;
    const int i = Locate(t, &d, &u);
    // A constant segment has no a1 to read; its derivative is zero.
    if (d < 1)
        return CVektor();
    double w[kMaxCoefficients];
    PowerDerivativeWeights(u, d, w);
    // The sum starts at a1 because the weights have dropped a0. For 1 + 2u + 3u^2 at u = 0.5 the
    // weights are 1 and 1, which gives 2 + 3 = 5.
    return CVektor(WeightedPointSum(m_ppSegmentPoints[i] + 1, w, d));
}

CVektor CCpoly::SecondDerivativeAt(double t) const
{
    if (m_SegmentCount <= 0)
        return CVektor();
    int d = 0;
    double u = 0.0;
    const int i = Locate(t, &d, &u);
    if (d < 2)
        return CVektor();
    double w[kMaxCoefficients];
    PowerSecondDerivativeWeights(u, d, w);
    // The sum starts at a2 with d - 1 weights; for 1 + 2u + 3u^2 that is 2 * 3 = 6 at any u.
    return CVektor(WeightedPointSum(m_ppSegmentPoints[i] + 2, w, d - 1));
}

void CCpoly::EvaluateDerivatives(double t, CVektor out[2]) const
{
    out[0] = GetTangentAt(t);
    out[1] = SecondDerivativeAt(t);
}

// ---------------------------------------------------------------------------
// Spline operations

void CCpoly::InsertBreakpoint(double t)
{
    if (m_SegmentCount <= 0)
        return;
    // Does nothing at or beyond the ends or on an existing breakpoint, where a part would have no
    // length. The negated comparisons also turn away a NaN.
    if (!(t > m_Knots.GetBreakpoint(0)) || !(t < m_Knots.GetBreakpoint(m_SegmentCount)) ||
        m_Knots.IsBreakpoint(t))
        return;
    const int i = m_Knots.FindSpan(t);
    const int d = m_pDegrees[i];
    const int b = FirstCoefficientOf(i);
    // Taken from the old span, so it must be read before InsertKnot divides that span.
    const double u0 = m_Knots.GetLocalParam(t, i);
    auto deg = NewSplineArray<BYTE>(m_SegmentCount + 1);
    std::copy(m_pDegrees.get(), m_pDegrees.get() + i + 1, deg.get());
    // Entry i is copied a second time, since both parts keep the degree: 3, 2 split in its first
    // segment becomes 3, 3, 2.
    std::copy(m_pDegrees.get() + i, m_pDegrees.get() + m_SegmentCount, deg.get() + i + 1);
    const int count = m_PointCount + d + 1;
    auto coef = NewSplineArray<CVertex>(count);
    std::copy(m_pPoints.get(), m_pPoints.get() + b + d + 1, coef.get());
    // Starts again at b, so segment i now stands twice, once for each part to be recomputed.
    std::copy(m_pPoints.get() + b, m_pPoints.get() + m_PointCount, coef.get() + b + d + 1);
    // Left part: u = u0 s; right part: u = u0 + (1 - u0) s.
    CVertex* left = coef.get() + b;
    CVertex* right = left + d + 1;
    // The shift has to come before the scaling, as u0 is measured in the old parameter. For u^2
    // split at 0.5 the left part is 0.25 s^2; the right becomes 0.25 + v + v^2 and then 0.25 + 0.5
    // s + 0.25 s^2, which ends at 1.
    ShiftCoefficients(right, d, u0);
    double fl = 1.0, fr = 1.0;
    for (int j = 1; j <= d; ++j) {
        fl *= u0;
        fr *= 1.0 - u0;
        left[j] = Scaled(left[j], fl);
        right[j] = Scaled(right[j], fr);
    }
    m_Knots.InsertKnot(t, 1);
    Replace(m_SegmentCount + 1, std::move(deg), std::move(coef), count);
}

void CCpoly::TrimToRange(double a, double b)
{
    int i0 = 0;
    int i1 = 0;
    std::vector<double> knots;
    if (!SpansBetween(a, b, &i0, &i1, &knots))
        return;
    // Takes the whole spans i0 to i1 - 1; the part owns copies, so it can replace this curve
    // afterwards.
    CCpoly part(i1 - i0, m_pDegrees.get() + i0, knots.data(), m_pPoints.get() + FirstCoefficientOf(i0));
    // Init sets neither the CGeo attributes nor the name, so without these copies the assignment
    // below would lose them.
    part.CGeo::operator=(*this);
    part.m_Name = m_Name;
    *this = part;
}

void CCpoly::DumpPoints() const { WritePointDump(); }

// ---------------------------------------------------------------------------
// CGeo operations

int CCpoly::IsCpoly() const { return 1; }

void CCpoly::Reverse()
{
    if (m_SegmentCount <= 0)
        return;
    FreeDisplayCache();
    const int n = m_SegmentCount;
    auto deg = NewSplineArray<BYTE>(n);
    auto coef = NewSplineArray<CVertex>(m_PointCount);
    int at = 0;
    for (int i = n - 1; i >= 0; --i) {
        const int d = m_pDegrees[i];
        // P(1 - v): Taylor shift to u = 1, then the odd powers change sign.
        CVertex* a = coef.get() + at;
        std::copy(m_ppSegmentPoints[i], m_ppSegmentPoints[i] + d + 1, a);
        ShiftCoefficients(a, d, 1.0);
        // For 1 + 2u + 3u^2 the shift gives 6, 8, 3 and the sign change 6 - 8v + 3v^2, which runs
        // from 6 back to 1.
        for (int j = 1; j <= d; j += 2)
            a[j] = Scaled(a[j], -1.0);
        deg[n - 1 - i] = BYTE(d);
        at += d + 1;
    }
    const double s = m_Knots.GetStartParam();
    const double e = m_Knots.GetEndParam();
    m_Knots.Reverse();
    // Mirrors the parameter range within the knot range: for knots from 0 to 10, a range of 2 to 5
    // becomes 5 to 8.
    const double start = s + e - m_EndParam;
    const double end = s + e - m_StartParam;
    Replace(n, std::move(deg), std::move(coef), m_PointCount);
    m_StartParam = start;
    m_EndParam = end;
}

CBox3D CCpoly::GetBoundingBox() const
{
    // The Bezier points of a segment hold the segment in their convex hull.
    CBox3D box;
    CVertex b[kMaxCoefficients];
    for (int i = 0; i < m_SegmentCount; ++i) {
        const int d = m_pDegrees[i];
        // The box may be larger than the curve, since inner Bezier points need not lie on it.
        PowerToBezier(m_ppSegmentPoints[i], d, b);
        for (int j = 0; j <= d; ++j)
            box.Extend(b[j]);
    }
    return box;
}

void CCpoly::Transform(const CTransMatrix& m)
{
    FreeDisplayCache();
    for (int i = 0; i < m_SegmentCount; ++i) {
        CVertex* a = m_ppSegmentPoints[i];
        a[0].Transform(m);
        for (int j = 1; j <= m_pDegrees[i]; ++j) {
            // These coefficients are differences, so they are transformed as vectors. If a1 took a
            // translation by 5 as a0 does, P(1) would move by 10 instead of 5.
            CVektor v(a[j]);
            v.Transform(m);
            a[j] = CVertex(v);
        }
    }
}

CGeo* CCpoly::ToNurbs() const
{
    // The Bezier chain is a temporary that lives just for this call; the cast selects the CCnurb
    // constructor taking a spline.
    const CCseg chain(*this);
    return new CCnurb(static_cast<const CSpline&>(chain));
}

// ---------------------------------------------------------------------------
// The Bezier chain of a power-basis curve

CCseg::CCseg(const CCpoly& poly)
{
    const int n = poly.m_SegmentCount;
    // An empty curve leaves the chain empty as well.
    if (n <= 0 || !poly.m_ppSegmentPoints)
        return;
    std::unique_ptr<BYTE[]> deg(poly.NewDegreeArray());
    const int count = SumDegrees(n, deg.get()) + 1;
    auto pts = NewSplineArray<CVertex>(count);
    int at = 0;
    for (int i = 0; i < n; ++i) {
        // Each segment's first point overwrites the previous segment's last.
        PowerToBezier(poly.m_ppSegmentPoints[i], deg[i], pts.get() + at);
        // Advancing by the degree alone makes neighbours share a point. The chain therefore
        // matches the curve just where segments meet; across a gap, the earlier segment ends at
        // the start of the next.
        at += deg[i];
    }
    Init(n, deg.get(), nullptr, pts.get());
    // Init was given no knots and made uniform ones; the curve's own knots replace them, and the
    // range must then be read again.
    m_Knots = poly.m_Knots;
    m_StartParam = m_Knots.GetStartParam();
    m_EndParam = m_Knots.GetEndParam();
    m_Color = poly.m_Color;
}
