#include "geometry/curves/CCircle.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/MeetPoints.h"
#include "platform/CArchive.h"

#include <algorithm>
#include <cmath>
#include <memory>

IMPLEMENT_SERIAL(CCircle, CGeo, VERSIONABLE_SCHEMA | 1)

static const CopyGeoRegistration<CCircle> s_CopyCircle(COPYGEO_CIRCLE,
                                                       [](const CGeo& g) { return g.IsCircle() != 0; });

namespace {

// Below this |radius| an arc is degenerate; ends farther than this off the
// circle make it invalid.
constexpr double kRadiusTol = GEO_TOL;
// A sweep up to a quarter turn plus this still makes one cubic piece, so
// that rounding in the angle does not split a quarter arc.
constexpr double kSweepTol = 1e-9;
// A chord shorter than this fraction of the radius: a full circle or a tiny
// arc, told apart by where the start lies.
constexpr double kTinyChordRatio = 0.001;
// Square root arguments of the area antiderivative closer to the circle's
// edge than this count as 0.
constexpr double kEdgeTol = 1e-10;
// Parameters of line meetings this far outside [0, 1] still count.
constexpr double kParamLow = -1e-9;
constexpr double kParamHigh = 1.000000001;
// The polyline has at least one piece per this angle.
constexpr double kPolylineAngle = DEG_3;
// A bound on the polyline's interior points.
constexpr int kMaxPolylinePoints = 1000000;
// Number of chords walked by DeviationFrom.
constexpr int kDeviationChords = 10;

double RadiusSign(double r)
{
    return r < 0.0 ? -1.0 : 1.0;
}

// Brings an angle into [0, 2 pi) by one addition or subtraction.
double WrapOnce(double a)
{
    if (a < 0.0)
        return a + TWO_PI;
    if (a >= TWO_PI)
        return a - TWO_PI;
    return a;
}

} // namespace

double SquaredLengthXY(const CVektor& v)
{
    return v.x * v.x + v.y * v.y;
}

CCircle CircleOf(const CGeo& g)
{
    if (const auto* c = dynamic_cast<const CCircle*>(&g))
        return *c;
    return CCircle(g.GetCenterPoint(), g.GetStartPoint(), g.GetEndPoint(), g.GetRadius());
}

// ---- construction ----

CCircle::CCircle() = default;

CCircle::CCircle(const CVertex& centre, double radius) : m_Center(centre), m_Radius(radius)
{
    ResetEnds();
}

CCircle::CCircle(const CVertex& centre, double radius, double startAngle, double endAngle)
    : m_Center(centre), m_StartPoint(centre), m_EndPoint(centre), m_Radius(radius)
{
    SetEndsByDirections(CVektor(startAngle), CVektor(endAngle));
}

CCircle::CCircle(const CVertex& centre, const CVertex& start, const CVertex& end, double radius)
    : m_Center(centre), m_StartPoint(start), m_EndPoint(end), m_Radius(radius)
{
}

CCircle::CCircle(const CVertex& centre, const CVertex& point) : m_Center(centre), m_Radius(PointDistance(centre, point))
{
    ResetEnds();
}

CCircle::CCircle(const CCircle& model, double radius)
    : m_Center(model.m_Center), m_StartPoint(model.m_Center), m_EndPoint(model.m_Center), m_Radius(radius)
{
    SetEndsByDirections(model.m_StartPoint - m_Center, model.m_EndPoint - m_Center);
}

CCircle::CCircle(const CCircle& src)
    : CGeo(src), m_StartMark(src.m_StartMark), m_EndMark(src.m_EndMark), m_Center(src.m_Center),
      m_StartPoint(src.m_StartPoint), m_EndPoint(src.m_EndPoint), m_Radius(src.m_Radius)
{
}

CCircle& CCircle::operator=(const CCircle& src)
{
    if (this != &src) {
        CGeo::operator=(src);
        m_StartMark = src.m_StartMark;
        m_EndMark = src.m_EndMark;
        m_Center = src.m_Center;
        m_StartPoint = src.m_StartPoint;
        m_EndPoint = src.m_EndPoint;
        m_Radius = src.m_Radius;
    }
    return *this;
}

void CCircle::Serialize(CArchive& ar)
{
    CGeo::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_StartMark << m_EndMark;
        SerializeVertex(ar, m_Center);
        SerializeVertex(ar, m_StartPoint);
        SerializeVertex(ar, m_EndPoint);
        ar << m_Radius;
    } else if (PrimitiveHasData(ar)) {
        int marks[2];
        ar >> marks[0] >> marks[1];
        CVertex c, s, e;
        SerializeVertex(ar, c);
        SerializeVertex(ar, s);
        SerializeVertex(ar, e);
        double r;
        ar >> r;
        if (!std::isfinite(r))
            AfxThrowArchiveException(CArchiveException::genericException);
        m_StartMark = marks[0];
        m_EndMark = marks[1];
        m_Center = c;
        m_StartPoint = s;
        m_EndPoint = e;
        m_Radius = r;
        FreeDisplayCache();
    }
}

// ---- accessors and edits ----

int CCircle::GetSense() const { return m_Radius < 0.0 ? -1 : 1; }

bool CCircle::IsFullCircle() const
{
    const CVektor a = m_StartPoint - m_Center;
    const CVektor b = m_EndPoint - m_Center;
    return a.x > 0.0 && b.x > 0.0 && a.y == 0.0 && b.y == 0.0;
}

double CCircle::GetSweepAngle() const
{
    if (IsFullCircle())
        return TWO_PI;
    const CVektor s = m_StartPoint - m_Center;
    const CVektor e = m_EndPoint - m_Center;
    // An end at the centre has no angle: nothing is swept.
    if (SquaredLengthXY(s) == 0.0 || SquaredLengthXY(e) == 0.0)
        return 0.0;
    double a = OrientedAngleXY(s, e);
    if (m_Radius < 0.0 && a != 0.0)
        a = TWO_PI - a;
    return a;
}

double CCircle::GetStartAngle() const { return OrientedAngleXY(VEC_X, m_StartPoint - m_Center); }

double CCircle::GetEndAngle() const
{
    return m_Radius < 0.0 ? GetStartAngle() - GetSweepAngle() : GetStartAngle() + GetSweepAngle();
}

double CCircle::GetStartTangentAngle() const { return WrapOnce(GetStartAngle() + RadiusSign(m_Radius) * DEG_90); }

double CCircle::GetEndTangentAngle() const
{
    double a = WrapOnce(GetEndAngle() + RadiusSign(m_Radius) * DEG_90);
    const double start = GetStartTangentAngle();
    if (m_Radius >= 0.0 && start > a)
        a += TWO_PI;
    else if (m_Radius < 0.0 && start < a)
        a -= TWO_PI;
    return a;
}

void CCircle::ResetEnds()
{
    FreeDisplayCache();
    // The circle's own plane: the z of the centre.
    m_StartPoint = CVertex(m_Center.x + std::fabs(m_Radius), m_Center.y, m_Center.z);
    m_EndPoint = m_StartPoint;
}

void CCircle::SetStartByDirection(const CVektor& v)
{
    FreeDisplayCache();
    m_StartPoint = m_Center + std::fabs(m_Radius) * Normalize(v);
}

void CCircle::SetEndByDirection(const CVektor& v)
{
    FreeDisplayCache();
    m_EndPoint = m_Center + std::fabs(m_Radius) * Normalize(v);
}

void CCircle::SetEndsByDirections(const CVektor& u, const CVektor& w)
{
    SetStartByDirection(u);
    SetEndByDirection(w);
}

void CCircle::SetStartByTangent(const CVektor& d)
{
    FreeDisplayCache();
    m_StartPoint = m_Center - m_Radius * PerpendicularXY(Normalize(d));
}

void CCircle::SetEndByTangent(const CVektor& d)
{
    FreeDisplayCache();
    m_EndPoint = m_Center - m_Radius * PerpendicularXY(Normalize(d));
}

void CCircle::SetEndsByTangents(const CVektor& d0, const CVektor& d1)
{
    SetStartByTangent(d0);
    SetEndByTangent(d1);
}

void CCircle::SetStartByTangentAngle(double angle) { SetStartByTangent(CVektor(angle)); }
void CCircle::SetEndByTangentAngle(double angle) { SetEndByTangent(CVektor(angle)); }

void CCircle::SetEndsByTangentAngles(double a0, double a1)
{
    SetStartByTangentAngle(a0);
    SetEndByTangentAngle(a1);
}

void CCircle::SetAngles(double a0, double a1)
{
    SetStartParam(a0);
    SetEndParam(a1);
}

void CCircle::SetRadius(double r)
{
    m_Radius = r;
    SetEndsByDirections(m_StartPoint - m_Center, m_EndPoint - m_Center);
}

int CCircle::IsValid() const
{
    const double r = std::fabs(m_Radius);
    if (r < kRadiusTol)
        return 0;
    if (std::fabs(PointDistance(m_Center, m_StartPoint) - r) > kRadiusTol ||
        std::fabs(PointDistance(m_Center, m_EndPoint) - r) > kRadiusTol)
        return 0;
    if (PointDistance(m_StartPoint, m_EndPoint) < kRadiusTol && std::fabs(m_StartPoint.y - m_Center.y) > kRadiusTol)
        return 0;
    return GetLength() >= GEO_TOL ? 1 : 0;
}

bool CCircle::IsSameCircle(const CGeo& other) const
{
    return other.IsCircle() && std::fabs(other.GetRadius() - m_Radius) < GEO_TOL &&
           PointDistance(other.GetCenterPoint(), m_Center) < GEO_TOL;
}

bool CCircle::ContainsPoint(const CVertex& p) const { return PointDistance(m_Center, p) < std::fabs(m_Radius); }

bool CCircle::ContainsCircle(const CGeo& other) const
{
    return PointDistance(m_Center, other.GetCenterPoint()) + std::fabs(other.GetRadius()) < std::fabs(m_Radius);
}

bool CCircle::ContainsStartOf(const CGeo& element) const { return ContainsPoint(element.GetStartPoint()); }

bool CCircle::IsCrossedByLine(const CGeo& element) const
{
    return ContainsPoint(ProjectPointToLine(element, m_Center));
}

bool CCircle::OverlapsElement(const CGeo& element) const
{
    if (ContainsPoint(element.GetStartPoint()) || ContainsPoint(element.GetEndPoint()))
        return true;
    return ContainsPoint(ProjectPointToLineScaled(element, m_Center));
}

int CCircle::GetBezierSegmentCount() const
{
    const double sweep = GetSweepAngle();
    if (sweep <= DEG_90 + kSweepTol)
        return 1;
    if (sweep <= DEG_180 + kSweepTol)
        return 2;
    if (sweep <= DEG_270 + kSweepTol)
        return 3;
    return 4;
}

CVertex CCircle::GetTangentCorner() const
{
    const CVektor a = m_StartPoint - m_Center;
    const CVektor b = m_EndPoint - m_Center;
    return ClosestPointOfLines(CLine(m_StartPoint, PerpendicularXY(a)), CLine(m_Center, a + b), 0);
}

double CCircle::Extreme(const CVektor& direction, bool largest, bool alongX) const
{
    const double s = alongX ? m_StartPoint.x : m_StartPoint.y;
    const double e = alongX ? m_EndPoint.x : m_EndPoint.y;
    const double ends = largest ? std::max(s, e) : std::min(s, e);
    const CVertex p = m_Center + std::fabs(m_Radius) * direction;
    const double t = GetParamOfPoint(p);
    if (t > 0.0 && t < 1.0)
        return alongX ? p.x : p.y;
    return ends;
}

double CCircle::GetMinX() const { return Extreme(VEC_MX, false, true); }
double CCircle::GetMaxX() const { return Extreme(VEC_X, true, true); }
double CCircle::GetMinY() const { return Extreme(VEC_MY, false, false); }
double CCircle::GetMaxY() const { return Extreme(VEC_Y, true, false); }

// ---- overrides ----

int CCircle::IsCircle() const { return 1; }
int CCircle::GetStartMark() const { return m_StartMark; }
int CCircle::GetEndMark() const { return m_EndMark; }
void CCircle::SetStartMark(int mark) { m_StartMark = mark; }
void CCircle::SetEndMark(int mark) { m_EndMark = mark; }

void CCircle::Reverse()
{
    FreeDisplayCache();
    m_Radius = -m_Radius;
    std::swap(m_StartPoint, m_EndPoint);
}

double CCircle::GetAreaBetween(double x0, double x1) const
{
    double lo, hi;
    if (!ClipXRange(*this, x0, x1, lo, hi))
        return 0.0;
    const double cx = m_Center.x;
    const double cy = m_Center.y;
    const double r = m_Radius;
    const double R = std::fabs(r);
    if (R == 0.0)
        return 0.0;
    auto F = [&](double a) {
        a = std::clamp(a, cx - R, cx + R);
        const double e = cx - a;
        const double s = std::clamp(e / r, -1.0, 1.0);
        const double w = R - std::fabs(e) > kEdgeTol ? r * r - e * e : 0.0;
        return (r * r * std::asin(s) + RadiusSign(r) * e * std::sqrt(w)) / 2.0 + cy * a;
    };
    return F(hi) - F(lo);
}

double CCircle::GetRevolvedVolumeBetween(double x0, double x1) const
{
    double lo, hi;
    if (!ClipXRange(*this, x0, x1, lo, hi))
        return 0.0;
    const double cx = m_Center.x;
    const double R = std::fabs(m_Radius);
    if (R == 0.0)
        return 0.0;
    const double f = m_Center.y / R;
    auto G = [&](double a) {
        a = std::clamp(a, cx - R, cx + R);
        const double s = std::clamp((a - cx) / R, -1.0, 1.0);
        const double g2 = 1.0 - s * s;
        const double g = g2 > 0.0 ? std::sqrt(g2) : 0.0;
        return ((f * f + 1.0 - s * s / 3.0) * s - (std::asin(s) + g * s) * f * RadiusSign(m_Radius)) * R * R * R * PI;
    };
    return G(hi) - G(lo);
}

// The whole arc's integrals along its way from start to end, exact also
// when the arc passes its leftmost or rightmost point (where y is no single
// function of x): with the centre c, the radius R, the signed sweep
// e = sign(radius) x sweep and the ends (x0, y0), (x1, y1) relative to c,
//   integral of y dx  = cy (x1 - x0) - R^2 e / 2 + (y1 x1 - y0 x0) / 2,
//   integral of y^2 dx = (cy^2 + R^2)(x1 - x0) - cy R^2 e
//                        + cy (y1 x1 - y0 x0) - (x1^3 - x0^3) / 3.
// Both follow from x = cx + R cos t, y = cy + R sin t; the ends enter
// exactly, so an arc between two points gives the trapezoid of its chord
// plus the signed circular segment.
double CCircle::GetArea() const
{
    const double R = std::fabs(m_Radius);
    const double e = RadiusSign(m_Radius) * GetSweepAngle();
    const double x0 = m_StartPoint.x - m_Center.x, y0 = m_StartPoint.y - m_Center.y;
    const double x1 = m_EndPoint.x - m_Center.x, y1 = m_EndPoint.y - m_Center.y;
    if (!(R > 0.0) || !std::isfinite(e))
        return (m_EndPoint.x - m_StartPoint.x) * (m_StartPoint.y + m_EndPoint.y) / 2.0;
    return m_Center.y * (x1 - x0) - R * R * e / 2.0 + (y1 * x1 - y0 * x0) / 2.0;
}

double CCircle::GetRevolvedVolume() const
{
    const double R = std::fabs(m_Radius);
    const double e = RadiusSign(m_Radius) * GetSweepAngle();
    const double cy = m_Center.y;
    const double x0 = m_StartPoint.x - m_Center.x, y0 = m_StartPoint.y - cy;
    const double x1 = m_EndPoint.x - m_Center.x, y1 = m_EndPoint.y - cy;
    if (!(R > 0.0) || !std::isfinite(e)) {
        const double a = m_StartPoint.y, b = m_EndPoint.y;
        return PI * (m_EndPoint.x - m_StartPoint.x) * (a * a + a * b + b * b) / 3.0;
    }
    return PI * ((cy * cy + R * R) * (x1 - x0) - cy * R * R * e + cy * (y1 * x1 - y0 * x0) -
                 (x1 * x1 * x1 - x0 * x0 * x0) / 3.0);
}

int CCircle::GetBezierSegments(BYTE* degrees, CVertex* points) const
{
    const int n = GetBezierSegmentCount();
    for (int i = 0; i < n; ++i) {
        const CVertex p0 = i == 0 ? m_StartPoint : GetPointAt(double(i) / n);
        const CVertex p3 = i == n - 1 ? m_EndPoint : GetPointAt(double(i + 1) / n);
        const CVektor t0 = Normalize(PerpendicularXY(p0 - m_Center));
        const CVektor t3 = Normalize(PerpendicularXY(p3 - m_Center));
        // c = cos of the piece's angle; h = tan of a quarter of it. A full
        // circle's single piece (start = end) never occurs: it has four.
        const double c = std::clamp(DotProduct(t0, t3), -1.0, 1.0);
        const double e = std::sqrt((c + 1.0) / 2.0);
        const double h = std::sqrt((1.0 - e) / (1.0 + e));
        const double k = h * m_Radius * 4.0 / 3.0;
        points[3 * i] = p0;
        points[3 * i + 1] = p0 + k * t0;
        points[3 * i + 2] = p3 - k * t3;
        points[3 * i + 3] = p3;
        degrees[i] = 3;
    }
    return n;
}

CVektor CCircle::GetStartDirection() const { return RadiusSign(m_Radius) * PerpendicularXY(m_StartPoint - m_Center); }
CVektor CCircle::GetEndDirection() const { return RadiusSign(m_Radius) * PerpendicularXY(m_EndPoint - m_Center); }
CVertex CCircle::GetStartPoint() const { return m_StartPoint; }
CVertex CCircle::GetEndPoint() const { return m_EndPoint; }
CVertex CCircle::GetCenterPoint() const { return m_Center; }
double CCircle::GetRadius() const { return m_Radius; }

CVertex CCircle::GetPointAt(double t) const
{
    if (t == 0.0)
        return m_StartPoint;
    if (t == 1.0)
        return m_EndPoint;
    const double a0 = GetStartAngle();
    const double a1 = OrientedAngleXY(VEC_X, m_EndPoint - m_Center);
    double e = a1 - a0;
    if (m_Radius >= 0.0 && a1 < a0)
        e += TWO_PI;
    else if (m_Radius < 0.0 && a1 > a0)
        e -= TWO_PI;
    // A stored full circle: start and end coincide, but the arc is the whole
    // turn in its sense.
    if (e == 0.0)
        e = RadiusSign(m_Radius) * GetSweepAngle();
    const double a = a0 + t * e;
    return m_Center + std::fabs(m_Radius) * CVektor(std::cos(a), std::sin(a), 0.0);
}

CVektor CCircle::GetTangentAt(double t) const { return RadiusSign(m_Radius) * PerpendicularXY(GetPointAt(t) - m_Center); }

void CCircle::SetStartParam(double angle) { SetStartByDirection(CVektor(angle)); }
void CCircle::SetEndParam(double angle) { SetEndByDirection(CVektor(angle)); }

void CCircle::SetStartPoint(const CVertex& p)
{
    FreeDisplayCache();
    m_StartPoint = p;
}

void CCircle::SetEndPoint(const CVertex& p)
{
    FreeDisplayCache();
    m_EndPoint = p;
}

void CCircle::TrimStartTo(const CVertex& p)
{
    const double t = GetParamOfPoint(p);
    SetStartPoint(t >= 1.0 ? m_EndPoint : p);
}

void CCircle::TrimEndTo(const CVertex& p)
{
    const double t = GetParamOfPoint(p);
    SetEndPoint(t <= 0.0 ? m_StartPoint : p);
}

CBox3D CCircle::GetBoundingBox() const
{
    return CBox3D(GetMinX(), GetMaxX(), GetMinY(), GetMaxY(), m_Center.z, m_Center.z);
}

void CCircle::Transform(const CTransMatrix& m)
{
    FreeDisplayCache();
    const bool full = IsFullCircle();
    const CVektor oldDirection = m.TransformVector(GetStartDirection());
    m_Center = m.TransformPoint(m_Center);
    m_StartPoint = m.TransformPoint(m_StartPoint);
    m_EndPoint = m.TransformPoint(m_EndPoint);
    m_Radius = PointDistance(m_Center, m_StartPoint);
    if (DotProduct(oldDirection, PerpendicularXY(m_StartPoint - m_Center)) < 0.0)
        m_Radius = -m_Radius;
    // A full circle stays one: its ends go back to the +x side.
    if (full)
        ResetEnds();
}

double CCircle::GetParamOfPoint(const CVertex& p) const
{
    const CVektor s = m_StartPoint - m_Center;
    const CVektor e = m_EndPoint - m_Center;
    const CVektor q = p - m_Center;
    const double R = std::fabs(m_Radius);
    double a = OrientedAngleXY(s, e);
    if (m_Radius < 0.0 && a != 0.0)
        a = TWO_PI - a;
    bool full = IsFullCircle();
    if (std::fabs(a) < 1e-20 && std::fabs(s.y) < GEO_TOL && s.x - R + GEO_TOL > 0.0)
        full = true;
    if (full) {
        // The whole turn from the start in the arc's sense: t in [0, 1).
        double b = OrientedAngleXY(s, q);
        if (m_Radius < 0.0 && b != 0.0)
            b = TWO_PI - b;
        return b / TWO_PI;
    }
    if (a == 0.0)
        return 0.0;
    // Measured from the nearer end; a point exactly opposite that end counts
    // as inside the arc.
    if (SquaredDistanceXY(p, m_StartPoint) < SquaredDistanceXY(p, m_EndPoint)) {
        const double z = m_Radius * CrossProduct(s, q).z;
        return (z < 0.0 ? -1.0 : 1.0) * VectorAngle(s, q) / a;
    }
    const double z = m_Radius * CrossProduct(e, q).z;
    return 1.0 + (z > 0.0 ? 1.0 : -1.0) * VectorAngle(e, q) / a;
}

double CCircle::GetLength() const
{
    const double R = std::fabs(m_Radius);
    const double c = PointDistance(m_StartPoint, m_EndPoint);
    if (R == 0.0)
        return 0.0;
    if (c / R < kTinyChordRatio) {
        // A full circle starts level with the centre and either ends exactly
        // where it starts or runs the long way round; a tiny arc that merely
        // starts there has its chord as length.
        const bool level = std::fabs(m_StartPoint.y - m_Center.y) < GEO_TOL;
        if (level && (c == 0.0 || GetSweepAngle() > PI))
            return TWO_PI * R;
        return c;
    }
    return GetSweepAngle() * R;
}

double CCircle::DistanceFrom(const CGeo& other) const
{
    double d = std::max(other.SignedDistance(m_StartPoint), other.SignedDistance(m_EndPoint));
    const CVektor n = m_Radius * PerpendicularXY(Normalize(other.GetStartDirection()));
    for (const CVertex& p : {m_Center + n, m_Center - n}) {
        const double t = GetParamOfPoint(p);
        if (t >= 0.0 && t <= 1.0)
            d = std::max(d, other.SignedDistance(p));
    }
    return d;
}

double CCircle::SignedDistance(const CVertex& p) const { return PointDistance(m_Center, p) - std::fabs(m_Radius); }

double CCircle::IntersectParam(const CGeo& line) const
{
    const CLine l(line);
    const double d = l.SignedDistance(m_Center);
    const double R = std::fabs(m_Radius);
    bool found = false;
    double best = -1.0;
    double bestAhead = 0.0;
    auto consider = [&](const CVertex& p) {
        const double t = GetParamOfPoint(p);
        const double ahead = DotProduct(l.m_Direction, p - l.m_Point);
        if (t < kParamLow || t > kParamHigh || ahead < 0.0)
            return;
        if (!found || ahead < bestAhead) {
            found = true;
            best = t;
            bestAhead = ahead;
        }
    };
    if (R > d) {
        consider(LineCircleMeetPoint(l, *this, -1.0));
        consider(LineCircleMeetPoint(l, *this, 1.0));
    } else if (d - R < GEO_TOL) {
        consider(LineCircleMeetPoint(l, *this, 0.0));
    }
    return found ? std::clamp(best, 0.0, 1.0) : -1.0;
}

double CCircle::DeviationFrom(const CGeo& other) const
{
    const bool isVektor = other.IsVektor() != 0;
    const bool isEdge = other.IsEdge() != 0;
    const bool isArc = other.IsCircle() != 0;
    if (!isVektor && !isEdge && !isArc)
        return 0.0;
    const CVektor v = isVektor ? other.GetStartDirection() : 0.1 * other.GetStartDirection();
    double sum = 0.0;
    for (int i = 0; i < kDeviationChords; ++i) {
        const double t0 = double(i) / kDeviationChords;
        const double t1 = double(i + 1) / kDeviationChords;
        const CVektor c = GetPointAt(t1) - GetPointAt(t0);
        const CVektor w = isArc ? other.GetPointAt(t1) - other.GetPointAt(t0) : v;
        const double lc = VectorLengthXY(c);
        const double lw = VectorLengthXY(w);
        if (lc <= 0.0 || lw <= 0.0)
            continue;
        const double k = 1.0 - DotProduct(c, w) / (lc * lw);
        sum += isVektor ? k * lc : k * (lc + lw);
    }
    const double result = sum / 2.0;
    return result < 0.0 ? 0.0 : result;
}

CVertexArray* CCircle::ToPolyline(int count, double, double) const
{
    const double sweep = GetSweepAngle();
    // A sweep of NaN or beyond the point bound (a damaged arc) must not
    // reach the integer conversion.
    const double pieces = sweep / kPolylineAngle;
    const int a = std::isfinite(pieces) ? int(std::clamp(pieces, 0.0, double(kMaxPolylinePoints))) : 0;
    const int n = std::clamp(std::max(count, a), 0, kMaxPolylinePoints);
    // n interior points split the arc into n + 1 equal pieces, so that they
    // stay inside the arc and none repeats the end point.
    const double step = RadiusSign(m_Radius) * sweep / (n + 1);
    const CVektor s = m_StartPoint - m_Center;
    auto points = std::make_unique<CVertexArray>();
    points->SetSize(n + 2);
    (*points)[0] = m_StartPoint;
    for (int i = 1; i <= n; ++i)
        (*points)[i] = m_Center + s.Rotate(VEC_Z, i * step);
    (*points)[n + 1] = m_EndPoint;
    return points.release();
}
