/*
 * Keeps a planar conic as A*x*x + B*x*y + C*y*y + D*x + E*y + F = 0 together with two end points,
 * and works out tangents, points and line intersections from the coefficients. UpdateType derives
 * the type code when the coefficients are passed to the constructor; copying and loading take the
 * code over as it stands.
 */
#include "geometry/CConic.h"

#include "geometry/CGeoVertex.h"
#include "geometry/NumericHelpers.h"
#include "platform/CArchive.h"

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
        // Everything is read into locals first, so a non-finite coefficient throws before a member
        // of the conic has changed.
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

// The exact sign of A*C - B*B/4 decides: x*x + y*y - 25 gives 1, so code 1 (ellipse); x*y - 1
// gives -0.25, so code 3 (hyperbola); x*x - y gives 0, so code 2 (parabola).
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

// Turns the gradient a quarter turn to the left and scales it to length 1: on x*x + y*y - 25 at
// (5, 0) the gradient (10, 0) gives (0, 1).
CVektor CConic::TangentAt(double x, double y) const
{
    const double gx = 2.0 * m_A * x + m_B * y + m_D;
    const double gy = m_B * x + 2.0 * m_C * y + m_E;
    const double len = std::sqrt(gx * gx + gy * gy);
    if (len > 0.0)
        return CVektor(-gy / len, gx / len, 0.0);
    // Without a gradient, as at the centre, the chord stands in; it is not scaled to length 1.
    return m_EndPoint - m_StartPoint;
}

// Finds the point whose tangent is parallel to (dx, dy), as an offset from the centre. For x*x +
// y*y - 25 and (0, 1): l = 1, m = 4, a = 100, o = 10, which gives (5, 0). If l is nearly zero or a
// is not positive, o stays 0 and the centre is returned.
CVertex CConic::PointInDirection(double dx, double dy) const
{
    const double l = m_B * dx * dy + m_A * dx * dx + m_C * dy * dy;
    const double m = 4.0 * m_A * m_C - m_B * m_B;
    // A parabola (or a degenerate conic) has no centre: the formula below
    // would divide by zero.
    if (m == 0.0)
        return m_StartPoint;
    double o = 0.0;
    if (std::fabs(l) > 1e-20) {
        const double a = (m_A * m_E * m_E - m_B * m_D * m_E + m_C * m_D * m_D - m_F * m) * l;
        if (a > 0.0)
            o = std::sqrt(a) / l;
    }
    const double x = ((2.0 * m_C * dy + m_B * dx) * o + (m_B * m_E - 2.0 * m_C * m_D)) / m;
    const double y = (m_D * m_B - 2.0 * m_A * m_E - (2.0 * m_A * dx + m_B * dy) * o) / m;
    return CVertex(x, y, 0.0);
}

// Puts p + u * d into the equation and solves a*u*u + b*u + c = 0, with d the start direction of
// obj.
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
    // From (-10, 0) along (1, 0), the circle of radius 5 has the roots 5 and 15; both lie ahead,
    // so the low one is taken. With a root behind the start, the high one is used.
    const double u = (u1 >= 0.0 && u2 >= 0.0) ? u2 : u1;
    return p + u * d;
}
