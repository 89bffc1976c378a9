#include "geometry/primitives/CConic.h"

#include "geometry/primitives/CGeoVertex.h"
#include "geometry/core/NumericHelpers.h"
#include "platform/CArchive.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CConic, CGeo, VERSIONABLE_SCHEMA | 1)

// Conics are not copied by CopyGeo: no registration.

CConic::CConic(const double* c, const CVertex& start, const CVertex& end)
    : m_A(c[0]), m_B(c[1]), m_C(c[2]), m_D(c[3]), m_E(c[4]), m_F(c[5]), m_StartPoint(start), m_EndPoint(end)
{
    UpdateType();
}

CConic::CConic(const CVertex& start, const CVertex& end) : m_StartPoint(start), m_EndPoint(end) {}

CConic::CConic(const CConic& src)
    : CGeo(src), m_TypeCode(src.m_TypeCode), m_A(src.m_A), m_B(src.m_B), m_C(src.m_C), m_D(src.m_D), m_E(src.m_E),
      m_F(src.m_F), m_StartPoint(src.m_StartPoint), m_EndPoint(src.m_EndPoint)
{
}

CConic& CConic::operator=(const CConic& src)
{
    m_TypeCode = src.m_TypeCode;
    m_A = src.m_A;
    m_B = src.m_B;
    m_C = src.m_C;
    m_D = src.m_D;
    m_E = src.m_E;
    m_F = src.m_F;
    m_StartPoint = src.m_StartPoint;
    m_EndPoint = src.m_EndPoint;
    return *this;
}

void CConic::Serialize(CArchive& ar)
{
    CGeo::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_TypeCode << m_A << m_B << m_C << m_D << m_E << m_F;
        SerializeVertex(ar, m_StartPoint);
        SerializeVertex(ar, m_EndPoint);
    } else if (PrimitiveHasData(ar)) {
        int type;
        double c[6];
        ar >> type;
        for (double& v : c) {
            ar >> v;
            if (!std::isfinite(v))
                AfxThrowArchiveException(CArchiveException::genericException);
        }
        CVertex p0, p1;
        SerializeVertex(ar, p0);
        SerializeVertex(ar, p1);
        m_TypeCode = type;
        m_A = c[0];
        m_B = c[1];
        m_C = c[2];
        m_D = c[3];
        m_E = c[4];
        m_F = c[5];
        m_StartPoint = p0;
        m_EndPoint = p1;
        FreeDisplayCache();
    }
}

CVertex CConic::GetStartPoint() const { return m_StartPoint; }
CVertex CConic::GetEndPoint() const { return m_EndPoint; }
CVektor CConic::GetStartDirection() const { return TangentAt(m_StartPoint.x, m_StartPoint.y); }
CVektor CConic::GetEndDirection() const { return TangentAt(m_EndPoint.x, m_EndPoint.y); }
int CConic::GetTypeCode() const { return m_TypeCode; }

void CConic::UpdateType()
{
    const double q = m_A * m_C - m_B * m_B / 4.0;
    if (q > 0.0)
        m_TypeCode = 1;
    else if (q < 0.0)
        m_TypeCode = 3;
    else
        m_TypeCode = 2;
}

CVektor CConic::TangentAt(double x, double y) const
{
    const double gx = 2.0 * m_A * x + m_B * y + m_D;
    const double gy = m_B * x + 2.0 * m_C * y + m_E;
    const double len = std::sqrt(gx * gx + gy * gy);
    if (len > 0.0)
        return CVektor(-gy / len, gx / len, 0.0);
    return m_EndPoint - m_StartPoint;
}

CVertex CConic::PointInDirection(double dx, double dy) const
{
    const double l = m_B * dx * dy + m_A * dx * dx + m_C * dy * dy;
    const double m = 4.0 * m_A * m_C - m_B * m_B;
    // A parabola (or a degenerate conic) has no centre: the formula below
    // would divide by zero.
    if (m == 0.0)
        return m_StartPoint;
    double o = 0.0;
    if (std::fabs(l) > DIVISOR_MIN) {
        const double a = (m_A * m_E * m_E - m_B * m_D * m_E + m_C * m_D * m_D - m_F * m) * l;
        if (a > 0.0)
            o = std::sqrt(a) / l;
    }
    const double x = ((2.0 * m_C * dy + m_B * dx) * o + (m_B * m_E - 2.0 * m_C * m_D)) / m;
    const double y = (m_D * m_B - 2.0 * m_A * m_E - (2.0 * m_A * dx + m_B * dy) * o) / m;
    return CVertex(x, y, 0.0);
}

CVertex CConic::IntersectLine(const CGeo& obj) const
{
    const CVertex p = obj.GetStartPoint();
    const CVektor d = obj.GetStartDirection();
    const double a = m_A * d.x * d.x + m_B * d.x * d.y + m_C * d.y * d.y;
    const double b = m_B * (d.x * p.y + d.y * p.x) + 2.0 * m_A * p.x * d.x + 2.0 * m_C * p.y * d.y + m_D * d.x +
                     m_E * d.y;
    const double c = m_A * p.x * p.x + m_B * p.x * p.y + m_C * p.y * p.y + m_D * p.x + m_E * p.y + m_F;
    const double u1 = QuadraticRootHigh(a, b, c);
    const double u2 = QuadraticRootLow(a, b, c);
    const double u = (u1 >= 0.0 && u2 >= 0.0) ? u2 : u1;
    return p + u * d;
}

namespace {

// Coefficients of a quadratic below this (against the others) make it
// linear; points closer than this (relative to the arc's size) are the same.
constexpr double kConicRelTol = 1e-12;
// 4AC - B^2 this small against A^2 + B^2 + C^2 is a parabola.
constexpr double kParabolaRelTol = 1e-10;

} // namespace

double CConic::ValueAt(double x, double y) const
{
    return m_A * x * x + m_B * x * y + m_C * y * y + m_D * x + m_E * y + m_F;
}

bool CConic::IsOnArc(double x, double y) const
{
    const CVertex& s = m_StartPoint;
    const CVertex& e = m_EndPoint;
    const double m = 4.0 * m_A * m_C - m_B * m_B;
    const double size2 = m_A * m_A + m_B * m_B + m_C * m_C;
    if (m_TypeCode == 2 || std::fabs(m) <= kParabolaRelTol * size2) {
        // A parabola (also one whose classification rounding turned into a
        // huge ellipse or hyperbola) is a graph over the direction across
        // its axis: the arc covers the range of that coordinate between its
        // ends. The axis runs along the null direction of the quadratic
        // part.
        const CVektor axis = std::fabs(m_A) >= std::fabs(m_C) ? CVektor(-m_B, 2.0 * m_A, 0.0)
                                                              : CVektor(2.0 * m_C, -m_B, 0.0);
        const double us = axis.y * s.x - axis.x * s.y;
        const double ue = axis.y * e.x - axis.x * e.y;
        const double u = axis.y * x - axis.x * y;
        return u >= std::min(us, ue) && u <= std::max(us, ue);
    }
    const double cx = (m_B * m_E - 2.0 * m_C * m_D) / m;
    const double cy = (m_B * m_D - 2.0 * m_A * m_E) / m;
    if (m < 0.0) {
        // A hyperbola: the chord between two points of one branch runs
        // inside that branch, where the polynomial has the sign opposite
        // to its value at the centre; a chord across runs through the
        // centre's region.
        const double mid = ValueAt(0.5 * (s.x + x), 0.5 * (s.y + y));
        const double atCentre = ValueAt(cx, cy);
        if (mid != 0.0 && (mid > 0.0) == (atCentre > 0.0))
            return false;
    }
    // The angle about the centre grows (or falls) along an ellipse and
    // along a branch of a hyperbola: the point lies on the arc when it is
    // reached from the start, in the arc's sense, no later than the end.
    const CVektor t = TangentAt(s.x, s.y);
    const double sense = (s.x - cx) * t.y - (s.y - cy) * t.x >= 0.0 ? 1.0 : -1.0;
    const double a0 = std::atan2(s.y - cy, s.x - cx);
    auto sweep = [&](double px, double py) {
        double d = sense * (std::atan2(py - cy, px - cx) - a0);
        d = std::fmod(d, TWO_PI);
        return d < 0.0 ? d + TWO_PI : d;
    };
    const double size = std::hypot(s.x - cx, s.y - cy) + std::hypot(e.x - cx, e.y - cy);
    const bool whole = m > 0.0 && std::hypot(e.x - s.x, e.y - s.y) <= kConicRelTol * size;
    return whole || sweep(x, y) <= sweep(e.x, e.y);
}

CBox3D CConic::GetBoundingBox() const
{
    CBox3D box;
    box.Extend(m_StartPoint);
    box.Extend(m_EndPoint);
    // The points of the conic on the lines where a partial derivative
    // vanishes: the tangent runs along x there (dF/dx = 0), or along y
    // (dF/dy = 0).
    const double lines[2][3] = {{2.0 * m_A, m_B, m_D}, {m_B, 2.0 * m_C, m_E}};
    for (const auto& l : lines) {
        const double gg = l[0] * l[0] + l[1] * l[1];
        if (!(gg > 0.0))
            continue;
        // The line g.p + k = 0 as p0 + s d.
        const double x0 = -l[2] * l[0] / gg;
        const double y0 = -l[2] * l[1] / gg;
        const double dx = -l[1];
        const double dy = l[0];
        const double a = m_A * dx * dx + m_B * dx * dy + m_C * dy * dy;
        const double b = (2.0 * m_A * x0 + m_B * y0 + m_D) * dx + (m_B * x0 + 2.0 * m_C * y0 + m_E) * dy;
        const double c = ValueAt(x0, y0);
        double roots[2];
        int count = 0;
        if (std::fabs(a) > kConicRelTol * std::max(std::fabs(b), std::fabs(c))) {
            const double disc = b * b - 4.0 * a * c;
            if (disc < 0.0)
                continue;
            const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
            roots[count++] = q / a;
            if (q != 0.0)
                roots[count++] = c / q;
        } else if (b != 0.0) {
            roots[count++] = -c / b;
        }
        for (int i = 0; i < count; ++i) {
            const double x = x0 + roots[i] * dx;
            const double y = y0 + roots[i] * dy;
            if (std::isfinite(x) && std::isfinite(y) && IsOnArc(x, y))
                box.Extend(CVertex(x, y, m_StartPoint.z));
        }
    }
    return box;
}
