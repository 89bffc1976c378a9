#include "geometry/curves/CSpline.h"

#include "geometry/core/CDisplayCache.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CArchive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

IMPLEMENT_SERIAL(CSpline, CGeo, 0)
IMPLEMENT_SERIAL(CCseg1, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// Documents from this version on store the closed flag.
constexpr int kClosedFlagVersion = 272;
// Below this squared first derivative a point counts as singular.
constexpr double kSingularTangentSq = 1e-20;
// Chord tolerance of the segment lengths.
constexpr double kLengthTol = 0.01;
// Relative span fractions below this count as no span.
constexpr double kSpanFractionTol = 1e-6;
// Squared derivative (by the span's own parameter) below which a point
// gives no chord estimate.
constexpr double kFlatTangentSq = 1e-12;
// Where in a range of one span the chord count measures the bend, as shares
// of the range; the last short of the end, which belongs to the next span.
constexpr double kChordBoundSamples[] = {0.0, 0.25, 0.5, 0.75, 0.999};
// ToPolyline with count -1: tolerance as this fraction of the box extent.
constexpr double kAutoToleranceFraction = 0.001;
// ToPolyline: every segment gets at least this many chords of room.
constexpr int kMinPolylineRoom = 10;
// Step limits from this value on mean "no limit".
constexpr double kNoStepLimit = 999.0;
// Upper bound of StepCount.
constexpr int kMaxSteps = 1000000;
// Chords per stretch of the cumulative lengths.
constexpr int kCumulativeChords = 20;

bool IsFinite(const CVertex& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

void ThrowBadSplineRecord()
{
    AfxThrowArchiveException(CArchiveException::badIndex);
}

std::unique_ptr<CVertex[]> ReadSplinePoints(CArchive& ar, int n)
{
    if (n < 0)
        ThrowBadSplineRecord();
    ar.CheckCount(ULONGLONG(n), sizeof(CVertex));
    auto pts = NewSplineArray<CVertex>(n);
    for (int i = 0; i < n; ++i) {
        ar >> pts[i].x >> pts[i].y >> pts[i].z;
        if (!IsFinite(pts[i]))
            ThrowBadSplineRecord();
    }
    return pts;
}

// ---------------------------------------------------------------------------
// Construction and copy

CSpline::CSpline() = default;

CSpline::CSpline(const CSpline& src)
    : CGeo(src), m_SegmentCount(src.m_SegmentCount), m_PointCount(src.m_PointCount), m_Closed(src.m_Closed),
      m_StartParam(src.m_StartParam), m_EndParam(src.m_EndParam), m_Knots(src.m_Knots),
      m_pPoints(src.CopyPoints()), m_Name(src.m_Name)
{
}

CSpline& CSpline::operator=(const CSpline& src)
{
    if (this == &src)
        return *this;
    std::unique_ptr<CVertex[]> pts(src.CopyPoints());
    CGeo::operator=(src);
    m_ppSegmentPoints.reset();
    FreeDisplayCache();
    m_SegmentCount = src.m_SegmentCount;
    m_Knots = src.m_Knots;
    m_PointCount = src.m_PointCount;
    m_StartParam = src.m_StartParam;
    m_EndParam = src.m_EndParam;
    m_Closed = src.m_Closed;
    m_Name = src.m_Name;
    m_pPoints = std::move(pts);
    return *this;
}

CSpline::~CSpline()
{
    m_pPoints.reset();
    m_ppSegmentPoints.reset();
}

// ---------------------------------------------------------------------------
// Archive

void CSpline::WriteRecord(CArchive& ar) const
{
    ar << INT(m_SegmentCount) << INT(m_PointCount) << m_StartParam << m_EndParam;
    ar << WORD(m_Closed) << DWORD(m_Color) << m_Name;
    const_cast<CKnotenvektor&>(m_Knots).Serialize(ar);
    for (int i = 0; i < m_PointCount; ++i)
        ar << m_pPoints[i].x << m_pPoints[i].y << m_pPoints[i].z;
}

void CSpline::ReadRecord(CArchive& ar, Record& r)
{
    INT segments = 0;
    INT points = 0;
    ar >> segments >> points >> r.start >> r.end;
    if (g_FileVersion >= kClosedFlagVersion)
        ar >> r.closed;
    else
        r.closed = 0;
    ar >> r.color >> r.name;
    // Every segment of a spline holds at least one point of its own.
    if (segments < 0 || points < 0 || segments > std::max(points, 0) || !std::isfinite(r.start) ||
        !std::isfinite(r.end))
        ThrowBadSplineRecord();
    r.knots.Serialize(ar);
    r.pts = ReadSplinePoints(ar, points);
    r.segments = segments;
    r.points = points;
}

void CSpline::AdoptRecord(Record& r)
{
    FreeDisplayCache();
    m_ppSegmentPoints.reset();
    m_SegmentCount = r.segments;
    m_PointCount = r.points;
    m_StartParam = r.start;
    m_EndParam = r.end;
    m_Closed = r.closed;
    m_Color = r.color;
    m_Name = r.name;
    m_Knots = r.knots;
    m_pPoints = std::move(r.pts);
}

void CSpline::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteRecord(ar);
        return;
    }
    Record r;
    ReadRecord(ar, r);
    AdoptRecord(r);
    BuildSegmentTable();
}

void CCseg1::Serialize(CArchive& ar)
{
    // Only read: storing would write the class tag without a record, which
    // no load reads back, so the store is refused.
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly);
    INT count = 0;
    ar >> count;
    if (count < 0)
        ThrowBadSplineRecord();
    ar.CheckCount(ULONGLONG(count), 1);
    auto bytes = NewSplineArray<BYTE>(count);
    LONGLONG sum = 0;
    for (int i = 0; i < count; ++i) {
        ar >> bytes[i];
        if (bytes[i] < 1 || bytes[i] > CKnotenvektor::MAX_ORDER)
            ThrowBadSplineRecord();
        sum += bytes[i];
    }
    auto pts = ReadSplinePoints(ar, int(sum));
    m_ByteCount = count;
    m_PointCount = int(sum);
    m_pBytes = std::move(bytes);
    m_pPoints = std::move(pts);
}

// ---------------------------------------------------------------------------
// Accessors

CVertex CSpline::GetControlPoint(int k) const { return m_pPoints[k]; }

CVertex CSpline::GetSegmentPoint(int i, int j) const
{
    return const_cast<CSpline*>(this)->GetSegmentPointRef(i, j);
}

CVertex& CSpline::GetSegmentPointRef(int i, int j)
{
    if (j < 0)
        j += GetSegmentDegree(i) + 1;
    return m_ppSegmentPoints[i][j];
}

void CSpline::SetSegmentPoint(int i, int j, const CVertex& p) { GetSegmentPointRef(i, j) = p; }

void CSpline::SetControlPoint(int k, const CVertex& p) { m_pPoints[k] = p; }

CVertex* CSpline::CopyPoints() const
{
    if (!m_pPoints || m_PointCount <= 0)
        return nullptr;
    auto copy = NewSplineArray<CVertex>(m_PointCount);
    std::copy(m_pPoints.get(), m_pPoints.get() + m_PointCount, copy.get());
    return copy.release();
}

void CSpline::SetParamRange(double a, double b)
{
    m_Knots.SetRange(a, b);
    m_StartParam = a;
    m_EndParam = b;
}

void CSpline::SetEvenParamRange(double a, double b)
{
    m_StartParam = a;
    m_EndParam = b;
    m_Knots.SetEvenKnots(a, b);
}

void CSpline::SetKnotValues(const double* values, int count)
{
    m_Knots = CKnotenvektor(values, count, m_Knots.GetOrder());
    m_StartParam = m_Knots.GetStartParam();
    m_EndParam = m_Knots.GetEndParam();
}

void CSpline::ShiftKnots(double d) { m_Knots.Shift(d); }

void CSpline::ScaleKnots(double f) { m_Knots.Scale(f); }

int CSpline::HasPointsWithinBounds() const
{
    const double limit = MAX_COORDINATE * MAX_COORDINATE;
    auto far = [&](const CVertex& p) { return SquaredDistance(p, ORIGIN) > limit; };
    if (IsCpoly()) {
        for (int i = 0; i < m_SegmentCount; ++i)
            if (far(GetSegmentPoint(i, 0)))
                return 0;
        return 1;
    }
    for (int k = 0; k < m_PointCount; ++k)
        if (far(m_pPoints[k]))
            return 0;
    return 1;
}

void CSpline::BuildSegmentTable()
{
    if (m_SegmentCount <= 0 || !m_pPoints)
        return;
    if (!m_ppSegmentPoints)
        m_ppSegmentPoints = NewSplineArray<CVertex*>(m_SegmentCount);
    // An entry never points past the last point, whatever the degrees say.
    const int last = std::max(m_PointCount - 1, 0);
    // Bezier segments share their joining point; power-basis segments hold
    // degree + 1 coefficients of their own.
    const int own = IsCpoly() ? 1 : 0;
    int offset = 0;
    for (int i = 0; i < m_SegmentCount; ++i) {
        m_ppSegmentPoints[i] = m_pPoints.get() + std::min(offset, last);
        offset += GetSegmentDegree(i) + own;
    }
}

void CSpline::RebuildSegmentTable()
{
    m_ppSegmentPoints.reset();
    BuildSegmentTable();
}

// ---------------------------------------------------------------------------
// Neutral spline operations

int CSpline::GetSegmentDegree(int) const { return 0; }
int CSpline::GetDegreeAt(double) const { return 0; }
int CSpline::GetKnotCount() const { return 0; }
int CSpline::GetDegreeSum() const { return 0; }
int CSpline::GetMaxDegree() const { return 0; }
void CSpline::ResetKnots() {}
void CSpline::EvaluateDerivatives(double, CVektor[2]) const {}
CVektor CSpline::SecondDerivativeAt(double) const { return CVektor(); }
double CSpline::GetMaxCurvature() const { return 0.0; }
BYTE* CSpline::NewDegreeArray() const { return nullptr; }
void CSpline::TrimToRange(double, double) {}
void CSpline::ReparametrizeByLength() {}
void CSpline::InsertBreakpoint(double) {}
void CSpline::DumpPoints() const {}
void CSpline::SetSegmentDegree(int, int) {}

void CSpline::WritePointDump() const
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%d\n", m_PointCount);
    std::fputs(buffer, stderr);
    for (int k = 0; k < m_PointCount; ++k) {
        std::snprintf(buffer, sizeof buffer, "%d: %f, %f, %f\n", k, m_pPoints[k].x, m_pPoints[k].y, m_pPoints[k].z);
        std::fputs(buffer, stderr);
    }
    std::fputs("\n", stderr);
}

double CSpline::GetMinRadius() const
{
    const double k = GetMaxCurvature();
    return std::fabs(k) > CURVATURE_TOL ? 1.0 / k : NO_RADIUS;
}

double CSpline::GetRadiusAt(double t) const
{
    const double k = GetCurvatureAt(t);
    return std::fabs(k) > CURVATURE_TOL ? 1.0 / k : NO_RADIUS;
}

void CSpline::TangentMeasures(double t, double& tangentSq, double& crossSq) const
{
    CVektor d[2];
    EvaluateDerivatives(t, d);
    tangentSq = DotProduct(d[0], d[0]);
    const CVektor c = CrossProduct(d[0], d[1]);
    crossSq = DotProduct(c, c);
}

double CSpline::GetCurvatureAt(double t) const
{
    if (GetDegreeAt(t) < 2)
        return 0.0;
    double e = 0.0, c = 0.0;
    TangentMeasures(t, e, c);
    if (e <= kSingularTangentSq)
        return 0.0;
    return std::sqrt(c / (e * e * e));
}

namespace {

// Raises the Bezier points seg[0..d] to the degree (room for degree + 1
// points) by the degree-elevation rule, one degree at a time.
void ElevateBezierPoints(CVertex* seg, int d, int degree)
{
    for (int k = d; k < degree; ++k) {
        CVertex q[CKnotenvektor::MAX_ORDER + 1];
        q[0] = seg[0];
        q[k + 1] = seg[k];
        for (int j = 1; j <= k; ++j) {
            const double f = double(j) / (k + 1);
            q[j] = CVertex(f * seg[j - 1].x + (1 - f) * seg[j].x, f * seg[j - 1].y + (1 - f) * seg[j].y,
                           f * seg[j - 1].z + (1 - f) * seg[j].z);
        }
        std::copy(q, q + k + 2, seg);
    }
}

} // namespace

void CSpline::ElevateSegmentDegree(int i, int degree)
{
    if (i < 0 || i >= m_SegmentCount || !m_ppSegmentPoints)
        return;
    const int d = GetSegmentDegree(i);
    const int a = degree - d;
    if (a <= 0 || degree > CKnotenvektor::MAX_ORDER)
        return;
    SetSegmentDegree(i, degree);
    if (GetSegmentDegree(i) != degree)
        return; // a class without degree bytes
    const int b = int(m_ppSegmentPoints[i] - m_pPoints.get());
    CVertex seg[CKnotenvektor::MAX_ORDER + 1];
    std::copy(m_pPoints.get() + b, m_pPoints.get() + b + d + 1, seg);
    if (IsCpoly()) {
        // Power coefficients: the higher powers get zero coefficients.
        std::fill(seg + d + 1, seg + degree + 1, CVertex());
    } else {
        ElevateBezierPoints(seg, d, degree);
    }
    auto pts = NewSplineArray<CVertex>(m_PointCount + a);
    std::copy(m_pPoints.get(), m_pPoints.get() + b, pts.get());
    std::copy(seg, seg + degree + 1, pts.get() + b);
    std::copy(m_pPoints.get() + b + d + 1, m_pPoints.get() + m_PointCount, pts.get() + b + degree + 1);
    m_pPoints = std::move(pts);
    m_PointCount += a;
    RebuildSegmentTable();
}

// ---------------------------------------------------------------------------
// CGeo operations

int CSpline::IsSpline() const { return 1; }
void CSpline::Reverse() {}
CVertex CSpline::GetStartPoint() const { return GetPointAt(m_StartParam); }
CVertex CSpline::GetEndPoint() const { return GetPointAt(m_EndParam); }
void CSpline::SetStartParam(double t) { m_StartParam = t; }
void CSpline::SetEndParam(double t) { m_EndParam = t; }
void CSpline::SetName(const CString& name) { m_Name = name; }
CString CSpline::GetName() const { return m_Name; }

double CSpline::GetLength() const
{
    double sum = 0.0;
    for (int i = 0; i < m_SegmentCount; ++i)
        sum += GetSegmentLength(i);
    return sum;
}

int CSpline::SpanOf(double t, double* length) const
{
    const int i = m_Knots.FindSpan(t);
    if (length) {
        const double h = m_Knots.GetSpanLength(i);
        *length = h > 0.0 ? h : 1.0;
    }
    return i;
}

double CSpline::GetSegmentLength(int i) const
{
    // A straight power-basis segment: its second coefficient is the chord.
    if (IsCpoly() && GetSegmentDegree(i) < 2)
        return GetSegmentDegree(i) < 1 ? 0.0 : VectorLength(CVektor(GetSegmentPoint(i, 1)));
    if (GetSegmentDegree(i) < 2)
        return PointDistance(GetSegmentPoint(i, 0), GetSegmentPoint(i, 1));
    const double a = m_Knots.GetBreakpoint(i);
    const double b = m_Knots.GetBreakpoint(i + 1);
    return ChordSum(a, b, SegmentCountForTolerance(a, b, kLengthTol) + 1);
}

double CSpline::ChordSum(double a, double b, int chords) const
{
    double sum = 0.0;
    CVertex prev = GetPointAt(a);
    for (int k = 1; k <= chords; ++k) {
        const CVertex p = GetPointAt(k == chords ? b : a + k * (b - a) / chords);
        sum += PointDistance(prev, p);
        prev = p;
    }
    return sum;
}

int CSpline::SegmentCountForTolerance(double a, double b, double tol) const
{
    const double m = 0.5 * (a + b);
    if (!(tol > 0.0) || GetDegreeAt(m) < 2)
        return 1;
    double h = 1.0;
    SpanOf(m, &h);
    const double l = std::fabs(b - a) / h;
    if (!(l > kSpanFractionTol))
        return 1;
    // A chord over the share l of the span lies within l^2 * c / 8 of the
    // curve, c the part of the second derivative across the tangent, both
    // derivatives taken by the span's own parameter u in [0, 1]. A power-form
    // curve differentiates by u; the others by t = t_i + h u, so that their
    // first derivative is h times too short and the second h^2 times. The
    // largest c over the range counts: it changes along a span (a rational
    // arc, a cubic's ends).
    const double toSpan = IsCpoly() ? 1.0 : h;
    double across = 0.0;
    for (const double f : kChordBoundSamples) {
        double e = 0.0, c = 0.0;
        TangentMeasures(a + f * (b - a), e, c);
        if (e * toSpan * toSpan <= kFlatTangentSq)
            continue;
        across = std::max(across, std::sqrt(c / e) * toSpan * toSpan);
    }
    const double chords = std::ceil(l * std::sqrt(across / (8.0 * tol)));
    if (!(chords >= 1.0))
        return 1;
    return int(std::min(chords, double(MAX_SEGMENT_CHORDS)));
}

int CSpline::StepCount(double a, double b, double step) const
{
    // A step that is not positive sets no limit.
    if (!(step > 0.0))
        return 1;
    const double n = std::ceil(PointDistance(GetPointAt(a), GetPointAt(b)) / step);
    if (!(n >= 1.0))
        return 1;
    // A bound keeps a tiny or broken step from asking for billions of points.
    return int(std::min(n, double(kMaxSteps)));
}

CVertexArray* CSpline::ToPolyline(int count, double tolerance, double step) const
{
    if (count == -1) {
        count = 1;
        tolerance = kAutoToleranceFraction * GetBoundingBox().MaxExtent();
    }
    auto out = std::make_unique<CVertexArray>();
    // Room for the usual chord counts; the array grows beyond it as needed.
    const int room = std::clamp(count, kMinPolylineRoom, MAX_SEGMENT_CHORDS);
    out->SetSize(0, INT_PTR(room) * std::max(m_SegmentCount, 0) + 1);
    out->Add(GetPointAt(m_StartParam));
    double a = m_StartParam;
    for (int i = 0; i < m_SegmentCount; ++i) {
        const double bp = m_Knots.GetBreakpoint(i + 1);
        const double b = std::min(bp, m_EndParam);
        if (b > a) {
            int k = 1;
            if (GetDegreeAt(0.5 * (a + b)) >= 2)
                k = SegmentCountForTolerance(a, b, tolerance);
            const int s = step < kNoStepLimit ? StepCount(a, b, step) : 1;
            int chords = std::max({s, k, count, 1});
            if (count >= 0)
                chords = std::min(chords, MAX_SEGMENT_CHORDS);
            const double h = (b - a) / chords;
            for (int j = 1; j < chords; ++j)
                out->Add(GetPointAt(a + j * h));
            out->Add(GetPointAt(b));
            a = b;
        }
        if (bp >= m_EndParam)
            break;
    }
    out->FreeExtra();
    return out.release();
}

double* CSpline::GetCumulativeLengths() const
{
    const int n = std::max(m_SegmentCount, 0);
    auto lengths = NewSplineArray<double>(n + 1);
    std::fill(lengths.get(), lengths.get() + n + 1, 0.0);
    double a = m_StartParam;
    for (int i = 0; i < n; ++i) {
        const double bp = m_Knots.GetBreakpoint(i + 1);
        double len = 0.0;
        if (bp >= a) {
            const double b = std::min(bp, m_EndParam);
            len = ChordSum(a, b, GetDegreeAt(0.5 * (a + b)) >= 2 ? kCumulativeChords : 1);
            a = b;
        }
        lengths[i + 1] = lengths[i] + len;
        if (bp > m_EndParam) {
            for (int j = i + 2; j <= n; ++j)
                lengths[j] = lengths[i + 1];
            break;
        }
    }
    return lengths.release();
}
