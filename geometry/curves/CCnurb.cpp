/*
 * Builds, archives and evaluates B-spline curves with one order k for the whole curve, polynomial
 * or, with a weight per control point, rational. Span i draws on the points i to i + k - 1, so s
 * spans go with s + k - 1 points and s + 2k - 1 knots. Evaluation finds the span of a parameter,
 * takes its basis functions and sums the points. The points are stored unweighted and meet their
 * weights only in that sum. The segment pointers point into the point array, so code that replaces
 * the points has to refresh them afterwards.
 */
#include "geometry/curves/CCnurb.h"

#include "geometry/primitives/CConic.h"
#include "geometry/core/CDoubleArray.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/CDisplayCache.h"
#include "platform/CArchive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_SERIAL(CCnurb, CSpline, 0)

static const CopyGeoRegistration<CCnurb> s_CopyCnurb(COPYGEO_CNURB, [](const CGeo& g) { return g.IsCnurb() != 0; });

namespace {

// Sizes the stack arrays of the evaluators and bounds the order accepted from an archive, so no
// loaded curve can overrun them.
constexpr int kMaxOrder = CKnotenvektor::MAX_ORDER;
constexpr int kRow = CKnotenvektor::DERIV_ROW;
// A sweep may exceed a multiple of 90 degrees by this much without starting
// another arc.
constexpr double kArcSweepTol = 1e-6;
// The conic arcs: at most 4 rational quadratic arcs (9 control points).
constexpr int kMaxConicPoints = 9;
// Below this distance of the middle point from the conic the weight is
// taken as kConicHugeWeight.
constexpr double kConicWeightTol = 1e-20;
constexpr double kConicHugeWeight = 1e6;
// The conic type codes (CConic::m_TypeCode).
constexpr int kConicParabola = 2;
constexpr int kConicHyperbola = 3;

// The coefficients of ParamWarpA.
constexpr double kWarpGain = 0.4204688902;
constexpr double kWarpOffset = 3.79761537;

void AddScaled(CVertex& acc, const CVertex& p, double s)
{
    acc.x += s * p.x;
    acc.y += s * p.y;
    acc.z += s * p.z;
}

CVektor AsVektor(const CVertex& p) { return CVektor(p.x, p.y, p.z); }

// Raises the archive exception unless the value is finite.
void CheckFinite(double v)
{
    if (!std::isfinite(v))
        ThrowBadSplineRecord();
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CCnurb::CCnurb() = default;

// NewWeightCopy hands over a raw array that m_pWeights then owns. The segment pointers are set
// again so that they refer to this curve's points and not to those of src.
CCnurb::CCnurb(const CCnurb& src)
    : CSpline(src), m_Order(src.m_Order), m_Rational(src.m_Rational), m_Flag2(src.m_Flag2),
      m_pWeights(src.NewWeightCopy())
{
    UpdateSegmentPointers();
}

CCnurb& CCnurb::operator=(const CCnurb& src)
{
    if (this == &src)
        return *this;
    // The weights are copied before any member changes, so an allocation that throws here leaves
    // the target as it was.
    std::unique_ptr<double[]> weights(src.NewWeightCopy());
    CSpline::operator=(src);
    m_Order = src.m_Order;
    m_Rational = src.m_Rational;
    m_Flag2 = src.m_Flag2;
    m_pWeights = std::move(weights);
    UpdateSegmentPointers();
    return *this;
}

// Expects spans + 2 order - 1 knots and spans + order - 1 points and weights: 2 spans of order 4
// take 9 knots and 5 points. A null weights pointer gives a polynomial curve.
CCnurb::CCnurb(int spans, int order, const double* knots, const double* weights, const CVertex* points,
               const CString& name)
{
    m_Rational = weights ? 1 : 0;
    m_SegmentCount = spans;
    m_Order = order;
    m_PointCount = spans + order - 1;
    m_Name = name;
    m_Knots = CKnotenvektor(knots, spans + 2 * order - 1, order);
    m_StartParam = m_Knots.GetBreakpoint(0);
    m_EndParam = m_Knots.GetBreakpoint(spans);
    AllocateControlArrays();
    std::copy(points, points + m_PointCount, m_pPoints.get());
    if (weights)
        std::copy(weights, weights + m_PointCount, m_pWeights.get());
    // Weights that are all 1 within the tolerance are dropped here, so the curve may end up
    // polynomial although weights were passed.
    UpdateRationalFlag();
    UpdateSegmentPointers();
}

// The span count follows from the points: 5 points of order 4 give 2 spans and need 9 knots.
// Missing knots stay 0 and surplus ones are ignored. Weights count only when there is exactly one
// per point; otherwise the curve is polynomial.
CCnurb::CCnurb(int order, const CDoubleArray& knots, const CDoubleArray* weights, const CVertexArray& points,
               CString name)
{
    const int n = int(points.GetSize());
    const bool rational = weights && weights->GetSize() == n;
    m_Rational = rational ? 1 : 0;
    m_Order = order;
    m_PointCount = n;
    m_SegmentCount = n - order + 1;
    m_Name = name;
    const int count = m_SegmentCount + 2 * order - 1;
    std::vector<double> values(size_t(std::max(count, 0)));
    for (int i = 0; i < count && i < int(knots.GetSize()); ++i)
        values[size_t(i)] = knots.GetAt(i);
    m_Knots = CKnotenvektor(values.data(), count, order);
    m_StartParam = m_Knots.GetBreakpoint(0);
    m_EndParam = m_Knots.GetBreakpoint(m_SegmentCount);
    AllocateControlArrays();
    for (int i = 0; i < n; ++i) {
        m_pPoints[i] = points.GetAt(i);
        if (rational)
            m_pWeights[i] = weights->GetAt(i);
    }
    UpdateRationalFlag();
    UpdateSegmentPointers();
}

CCnurb::CCnurb(const CVertex& a, const CVertex& b)
{
    m_Order = 2;
    m_SegmentCount = 1;
    m_PointCount = 2;
    AllocateControlArrays();
    m_pPoints[0] = a;
    m_pPoints[1] = b;
    // ResetKnots computes the knot count from the span count and the order, so both must be set by
    // now; here it is 1 + 4 - 1 = 4.
    ResetKnots();
    UpdateSegmentPointers();
}

// Only the two end points are used, so a curved object would be replaced by its chord.
CCnurb::CCnurb(const CGeo& straight) : CCnurb(straight.GetStartPoint(), straight.GetEndPoint()) {}

// Builds the arc about the origin from the smaller to the larger angle, in equal pieces of at most
// 90 degrees, then reverses it if a0 > a1 and moves it to the centre. A sweep of pi gives 2
// pieces, 5 points, 3 spans and 8 knots; the middle span has length 0.
CCnurb::CCnurb(const CVertex& centre, double a0, double a1, double radius)
{
    const double lo = std::min(a0, a1);
    const double hi = std::max(a0, a1);
    const double sweep = hi - lo;
    // The maximum keeps one piece for a sweep of 0, and the tolerance keeps rounding noise above
    // 90 degrees from adding a second one.
    const int arcs = std::max(1, int(std::ceil((sweep - kArcSweepTol) / DEG_90)));
    const double step = sweep / arcs;
    const double half = step / 2.0;

    m_Order = 3;
    m_Rational = 1;
    m_SegmentCount = 2 * arcs - 1;
    m_PointCount = 2 * arcs + 1;
    AllocateControlArrays();

    const CVertex first(radius, 0.0, 0.0);
    const double tanHalf = std::tan(half);
    const double cosHalf = std::cos(half);
    std::vector<double> knots(size_t(2 * arcs + 4));
    knots[0] = lo;
    for (int j = 0; j <= arcs; ++j) {
        // The last angle is taken as hi itself, so rounding in lo + j * step cannot shift the end
        // of the curve.
        const double theta = j < arcs ? lo + j * step : hi;
        m_pPoints[2 * j] = first.Rotate(VEC_Z, theta);
        m_pWeights[2 * j] = 1.0;
        if (j >= 1) {
            const CVertex& p = m_pPoints[2 * j - 2];
            // The corner of the two end tangents: p plus tan(half) times p turned by 90 degrees.
            // This holds only while the circle is centred on the origin, hence the translation at
            // the end. With weight cos(half) the piece is an exact circular arc.
            m_pPoints[2 * j - 1] = CVertex(p.x - tanHalf * p.y, p.y + tanHalf * p.x, p.z);
            m_pWeights[2 * j - 1] = cosHalf;
        }
        // Every joint is a double knot; with the extra lo in front and hi at the back, the ends
        // become triple, so the curve starts and ends on its outer control points.
        knots[size_t(2 * j + 1)] = theta;
        knots[size_t(2 * j + 2)] = theta;
    }
    knots[size_t(2 * arcs + 3)] = hi;
    m_Knots = CKnotenvektor(knots.data(), int(knots.size()), m_Order);
    m_StartParam = lo;
    m_EndParam = hi;
    UpdateSegmentPointers();
    if (a0 > a1)
        Reverse();
    TranslateGeo(this, AsVektor(centre));
}

CCnurb::CCnurb(const CConic& conic)
{
    // End points and unit tangents of the arcs; arc j runs from end j to
    // end j + 1.
    std::vector<CVertex> ends{conic.GetStartPoint(), conic.GetEndPoint()};
    std::vector<CVektor> tangents;
    for (const CVertex& p : ends)
        tangents.push_back(conic.TangentAt(p.x, p.y));
    const bool openConic = conic.m_TypeCode == kConicParabola || conic.m_TypeCode == kConicHyperbola;

    // A parabola has no centre: its point of a given tangent direction is not
    // defined (PointInDirection would divide by zero), and a parabola arc is
    // exact as one polynomial quadratic arc, so its arcs are never split.
    const bool splittable = conic.m_TypeCode != kConicParabola;
    bool split = splittable;
    // Halves the turn of the tangent until no piece turns more than 120 degrees or 9 control
    // points are reached; near 180 degrees the end tangents would be almost parallel and their
    // corner would run off to infinity. A closed type turning 300 degrees goes to 150 + 150 in the
    // first pass and to four pieces of 75 in the second.
    while (split) {
        split = false;
        for (size_t j = 0; j + 1 < ends.size() && 2 * ends.size() - 1 < kMaxConicPoints; ++j) {
            double turn = OrientedAngleXY(tangents[j], tangents[j + 1]);
            if (openConic)
                turn = TWO_PI - turn;
            if (turn <= DEG_120)
                continue;
            const CVektor dir = tangents[j].Rotate(VEC_Z, turn / 2.0);
            const CVertex mid = conic.PointInDirection(dir.x, dir.y);
            ends.insert(ends.begin() + std::ptrdiff_t(j + 1), mid);
            tangents.insert(tangents.begin() + std::ptrdiff_t(j + 1), conic.TangentAt(mid.x, mid.y));
            split = true;
            // Steps over the second half just made; the next pass of the outer loop tests both
            // halves again.
            ++j;
        }
    }

    const int arcs = int(ends.size()) - 1;
    m_Order = 3;
    m_Rational = 1;
    m_SegmentCount = 2 * arcs - 1;
    m_PointCount = 2 * arcs + 1;
    AllocateControlArrays();
    for (int j = 0; j < arcs; ++j) {
        const CVertex& pa = ends[size_t(j)];
        const CVertex& pb = ends[size_t(j + 1)];
        const CVertex inner = ClosestPointOfLines(CLine(pa, tangents[size_t(j)]), CLine(pb, tangents[size_t(j + 1)]), 0);
        const CVertex m((pa.x + pb.x) / 2.0, (pa.y + pb.y) / 2.0, (pa.z + pb.z) / 2.0);
        // The conic meets the line from the chord's midpoint m to the corner in the shoulder point
        // s = (m + w * inner) / (1 + w), so w is the ratio of the distances m to s and s to inner.
        // For a quarter of the unit circle that is 0.2929 / 0.4142 = 0.7071, the cosine of 45
        // degrees.
        const CVertex s = conic.IntersectLine(CLine(m, inner));
        const double d = PointDistance(s, inner);
        m_pPoints[2 * j] = pa;
        m_pWeights[2 * j] = 1.0;
        m_pPoints[2 * j + 1] = inner;
        m_pWeights[2 * j + 1] = d > kConicWeightTol ? PointDistance(m, s) / d : kConicHugeWeight;
    }
    m_pPoints[2 * arcs] = ends.back();
    m_pWeights[2 * arcs] = 1.0;

    // Triple end knots and double inner ones, evenly spaced: two arcs give 0 0 0 0.5 0.5 1 1 1.
    std::vector<double> knots;
    knots.insert(knots.end(), 3, 0.0);
    for (int j = 1; j < arcs; ++j)
        knots.insert(knots.end(), 2, double(j) / arcs);
    knots.insert(knots.end(), 3, 1.0);
    m_Knots = CKnotenvektor(knots.data(), int(knots.size()), m_Order);
    UpdateSegmentPointers();
}

CCnurb::~CCnurb() { FreeWeights(); }

// ---------------------------------------------------------------------------
// Archive

void CCnurb::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteRecord(ar);
        ar << WORD(m_Order) << m_Rational << m_Flag2;
        // Weights are written for every point, also for a polynomial curve, so the reader can
        // expect them whatever the flag says.
        for (int i = 0; i < m_PointCount; ++i)
            ar << GetWeight(i);
        for (int i = 0; i < m_PointCount; ++i)
            ar << m_pPoints[i].x << m_pPoints[i].y << m_pPoints[i].z;
        return;
    }
    Record r;
    ReadRecord(ar, r);
    WORD order = 0;
    BYTE rational = 0;
    BYTE flag2 = 0;
    ar >> order >> rational >> flag2;
    // The order, the knots and the counts must describe one curve: an empty
    // curve holds nothing, any other has s >= 1 spans of order 1..16 with
    // s + k - 1 points.
    const bool empty = r.segments == 0 && r.points == 0 && order == 0;
    // The sum is formed in 64 bits so that a huge span count from the file cannot overflow and
    // pass as a match. The check comes before the point count is used to allocate anything.
    if (!empty && (order < 1 || order > kMaxOrder || r.segments < 1 ||
                   LONGLONG(r.points) != LONGLONG(r.segments) + order - 1 || r.knots.GetOrder() != order ||
                   r.knots.GetSpanCount() != r.segments))
        ThrowBadSplineRecord();
    ar.CheckCount(ULONGLONG(r.points), sizeof(double));
    // Weights and points are read into locals; the order, the flags and the weights of this curve
    // change only once all values have been read.
    auto weights = NewSplineArray<double>(r.points);
    for (int i = 0; i < r.points; ++i) {
        ar >> weights[i];
        CheckFinite(weights[i]);
    }
    r.pts = ReadSplinePoints(ar, r.points);
    AdoptRecord(r);
    m_Order = order;
    m_Rational = rational;
    m_Flag2 = flag2;
    m_pWeights = std::move(weights);
    UpdateSegmentPointers();
}

// ---------------------------------------------------------------------------
// Weights and arrays

double CCnurb::GetMinWeight() const
{
    if (!m_pWeights)
        return 1.0;
    return *std::min_element(m_pWeights.get(), m_pWeights.get() + m_PointCount);
}

double* CCnurb::NewWeightCopy() const
{
    if (!m_pWeights)
        return nullptr;
    auto copy = NewSplineArray<double>(m_PointCount);
    std::copy(m_pWeights.get(), m_pWeights.get() + m_PointCount, copy.get());
    return copy.release();
}

// The caller owns the array. One entry is filled even without points, which relies on
// NewSplineArray giving at least one element.
double* CCnurb::NewUnitWeights() const
{
    auto w = NewSplineArray<double>(m_PointCount);
    std::fill(w.get(), w.get() + std::max(m_PointCount, 1), 1.0);
    return w.release();
}

// Resets weights already present to 1 as well. A later UpdateRationalFlag drops them again unless
// one has been changed in between.
void CCnurb::MakeRational()
{
    if (!m_pWeights)
        m_pWeights = NewSplineArray<double>(m_PointCount);
    std::fill(m_pWeights.get(), m_pWeights.get() + m_PointCount, 1.0);
    m_Rational = 1;
}

// Equal weights other than 1 keep the curve rational, although they describe the same curve as
// weights of 1.
void CCnurb::UpdateRationalFlag()
{
    m_Rational = 0;
    if (m_pWeights)
        for (int i = 0; i < m_PointCount; ++i)
            if (std::fabs(m_pWeights[i] - 1.0) > UNIT_WEIGHT_TOL)
                m_Rational = 1;
    if (!m_Rational)
        FreeWeights();
}

// The old points are lost, and neither m_PointCount nor the segment pointers are adjusted; that is
// left to the caller.
void CCnurb::AllocatePoints(int m)
{
    m_pPoints = NewSplineArray<CVertex>(m);
    if (m_Rational)
        m_pWeights = NewSplineArray<double>(m);
    else
        FreeWeights();
}

void CCnurb::UpdateSegmentPointers()
{
    if (m_SegmentCount <= 0 || !m_pPoints)
        return;
    // An existing pointer array is reused without resizing, so it must already hold m_SegmentCount
    // entries.
    if (!m_ppSegmentPoints)
        m_ppSegmentPoints = NewSplineArray<CVertex*>(m_SegmentCount);
    for (int i = 0; i < m_SegmentCount; ++i)
        m_ppSegmentPoints[i] = &m_pPoints[i];
}

// ---------------------------------------------------------------------------
// Evaluation

void CCnurb::HomogeneousDerivatives(double x, int span, int m, CVertex* A, double* w) const
{
    double table[(kMaxOrder + 1) * kRow];
    BasisFunctionDerivatives(x, span, m, table);
    const CVertex* p = &m_pPoints[span];
    for (int r = 0; r <= m; ++r) {
        const double* row = table + r * kRow;
        CVertex sum(0.0, 0.0, 0.0);
        double wsum = 0.0;
        for (int j = 0; j < m_Order; ++j) {
            const double c = m_pWeights ? row[j] * m_pWeights[span + j] : row[j];
            AddScaled(sum, p[j], c);
            wsum += c;
        }
        A[r] = sum;
        // Without weights w is left untouched, so the caller has to preset it.
        if (m_pWeights)
            w[r] = wsum;
    }
}

int CCnurb::EvalSpan(double x) const
{
    // A trimmed curve may end in spans of length 0 (knots of multiplicity
    // k - 1 at its ends); the end point belongs to the last span that has
    // a length.
    int span = m_Knots.FindSpan(x);
    // Also needed inside arcs built from double knots, whose every second span is empty. If no
    // span has a length, the search stops at span 0.
    while (span > 0 && !(m_Knots.GetSpanLength(span) > 0.0))
        --span;
    return span;
}

CVertex CCnurb::PolynomialPointAt(double x) const
{
    if (m_PointCount <= 0 || m_Order <= 0)
        return CVertex();
    const int span = EvalSpan(x);
    double basis[kMaxOrder];
    BasisFunctions(x, span, basis);
    return WeightedPointSum(&m_pPoints[span], basis, m_Order);
}

CVertex CCnurb::RationalPointAt(double x) const
{
    if (!m_pWeights)
        return PolynomialPointAt(x);
    // At the middle of a quarter of the unit circle the basis 0.25, 0.5, 0.25 becomes 0.25,
    // 0.3536, 0.25 with the weights; the sum is 0.8536 and x = 0.6036 / 0.8536 = 0.7071.
    if (m_PointCount <= 0 || m_Order <= 0)
        return CVertex();
    const int span = EvalSpan(x);
    double basis[kMaxOrder];
    BasisFunctions(x, span, basis);
    double sum = 0.0;
    for (int j = 0; j < m_Order; ++j) {
        basis[j] *= m_pWeights[span + j];
        sum += basis[j];
    }
    const CVektor p = AsVektor(WeightedPointSum(&m_pPoints[span], basis, m_Order)) / sum;
    return CVertex(p.x, p.y, p.z);
}

// Fills out[0..m] with the point and its derivatives; m may be at most 2, the size of the local
// arrays.
void CCnurb::Derivatives(double x, int m, CVektor* out) const
{
    if (m_PointCount <= 0 || m_Order <= 0) {
        for (int r = 0; r <= m; ++r)
            out[r] = CVektor(0.0, 0.0, 0.0);
        return;
    }
    const int span = EvalSpan(x);
    CVertex A[3];
    double w[3] = {1.0, 0.0, 0.0};
    HomogeneousDerivatives(x, span, m, A, w);
    if (!m_pWeights) {
        for (int r = 0; r <= m; ++r)
            out[r] = AsVektor(A[r]);
        return;
    }
    // Piegl and Tiller, RatCurveDerivs (A4.2).
    for (int r = 0; r <= m; ++r) {
        // Ascending order matters, since each derivative uses the lower ones already in out:
        // out[2] = (A[2] - 2 w[1] out[1] - w[2] out[0]) / w[0].
        CVektor v = AsVektor(A[r]);
        for (int j = 1; j <= r; ++j)
            v = v - out[r - j] * (g_Binomial.Binomial(r, j) * w[j]);
        out[r] = v / w[0];
    }
}

CVertex CCnurb::GetPointAt(double t) const { return m_Rational ? RationalPointAt(t) : PolynomialPointAt(t); }

// The derivative by the parameter, not a unit vector; its length depends on the knots.
CVektor CCnurb::GetTangentAt(double t) const
{
    CVektor d[2];
    Derivatives(t, 1, d);
    return d[1];
}

// Here out[0] is the first derivative and out[1] the second; the point itself is left out.
void CCnurb::EvaluateDerivatives(double t, CVektor out[2]) const
{
    CVektor d[3];
    Derivatives(t, 2, d);
    out[0] = d[1];
    out[1] = d[2];
}

CVektor CCnurb::SecondDerivativeAt(double t) const
{
    CVektor d[3];
    Derivatives(t, 2, d);
    return d[2];
}

// ---------------------------------------------------------------------------
// Spline operations

int CCnurb::GetSegmentDegree(int) const { return m_Order; }
// The true degree, one less than the order that GetSegmentDegree and GetMaxDegree return: 3
// against 4 for a cubic.
int CCnurb::GetDegreeAt(double) const { return m_Order - 1; }
int CCnurb::GetKnotCount() const { return m_SegmentCount + 2 * m_Order - 1; }
int CCnurb::GetDegreeSum() const { return m_Order * m_SegmentCount; }
int CCnurb::GetMaxDegree() const { return m_Order; }

void CCnurb::ResetKnots() { m_Knots = CKnotenvektor(nullptr, GetKnotCount(), m_Order); }

// ---------------------------------------------------------------------------
// CGeo operations

int CCnurb::IsCnurb() const { return 1; }
int CCnurb::IsRational() const { return m_Rational; }

// Knots, points and weights have to turn together, so that each weight stays with its point and
// each span keeps its shape.
void CCnurb::Reverse()
{
    m_Knots.Reverse();
    if (m_pPoints)
        std::reverse(m_pPoints.get(), m_pPoints.get() + m_PointCount);
    if (m_pWeights)
        std::reverse(m_pWeights.get(), m_pWeights.get() + m_PointCount);
    UpdateSegmentPointers();
}

CBox3D CCnurb::GetBoundingBox() const
{
    if (m_pDisplayCache)
        return m_pDisplayCache->GetBoundingBox();
    // The box of the control points encloses the curve as long as the weights are positive, but it
    // can be larger: the corner points of an arc lie off the curve.
    return CBox3D(m_pPoints.get(), m_PointCount);
}

void CCnurb::Transform(const CTransMatrix& m)
{
    // GetBoundingBox prefers the cached box, which would still describe the curve before the
    // transform.
    FreeDisplayCache();
    for (int k = 0; k < m_PointCount; ++k)
        m_pPoints[k].Transform(m);
}

CGeo* CCnurb::ToNurbs() const { return CopyGeo(*this); }

// ---------------------------------------------------------------------------

double ParamWarpA(double t)
{
    // Keeps 0, 0.5 and 1 fixed, because the numerator is (2t - 1)(t - 1), and shifts values
    // between them towards 0.5: 0.25 becomes about 0.2599 and 0.75 about 0.7401. On [0, 1] the
    // denominator is at least kWarpOffset, so it cannot vanish.
    return t * (1.0 + kWarpGain * ((2.0 * t - 3.0) * t + 1.0) / ((1.0 - t) * t + kWarpOffset));
}

// The cast selects the constructor that takes any CGeo and joins its two ends by a curve of order
// 2. The caller owns the result.
CGeo* CEdge::ToNurbs() const { return new CCnurb(static_cast<const CGeo&>(*this)); }
