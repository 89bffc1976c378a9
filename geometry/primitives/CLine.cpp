/*
 * Reduces points, planes or other objects to a point and a direction, and answers distance, side
 * and parallelism questions from those two members. The side tests and GetAreaBetween look at the
 * xy plane, while the distances are spatial. Reverse, Transform, SetDirection and loading an
 * archive change the line and also call FreeDisplayCache, so that no stale polyline stays behind.
 */
#include "geometry/primitives/CLine.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "platform/CArchive.h"

#include <cmath>

IMPLEMENT_SERIAL(CLine, CGeo, VERSIONABLE_SCHEMA | 1)

static const CopyGeoRegistration<CLine> s_CopyLine(COPYGEO_LINE, [](const CGeo& g) { return g.IsLine() != 0; });

CLine::CLine() : m_Point(ORIGIN), m_Direction(VEC_X) {}

CLine::CLine(const CVertex& p, const CVektor& d) : m_Point(p), m_Direction(Normalize(d)) {}

CLine::CLine(const CVertex& a, const CVertex& b) : m_Point(a), m_Direction(Normalize(b - a)) {}

CLine::CLine(const CVertex& p, const CVertex& a, const CVertex& b) : m_Point(p), m_Direction(Normalize(b - a)) {}

CLine::CLine(const CGeo& g) : m_Point(g.GetStartPoint()), m_Direction(Normalize(g.GetStartDirection())) {}

CLine::CLine(const CLine& l, double d) : m_Point(l.m_Point - d * PerpendicularXY(l.m_Direction)), m_Direction(l.m_Direction)
{
}

CLine::CLine(const CPlane& p1, const CPlane& p2) : m_Point(ORIGIN), m_Direction(VEC_ZERO)
{
    const CVektor& u = p1.m_Normal;
    const CVektor& w = p2.m_Normal;
    const double d1 = DotProduct(u, p1.m_Point);
    const double d2 = DotProduct(w, p2.m_Point);
    const double a = DotProduct(u, w);
    const double b = 1.0 - a * a;
    if (b < DEGENERATE_TOL)
        return; // parallel planes
    // The point is the combination of the two normals that satisfies both plane equations; it
    // relies on unit normals, for which b is the squared sine of their angle. For the planes x = 2
    // and y = 3, a is 0 and b is 1, so the point is (2, 3, 0).
    m_Point = CVertex(((d1 - a * d2) / b) * u + ((d2 - a * d1) / b) * w);
    m_Direction = Normalize(CrossProduct(u, w));
}

CLine::CLine(const CGeo& a, const CVertex& p) : CLine(CEdge(a, p)) {}

CLine::CLine(const CVertex& p, const CGeo& b) : CLine(CEdge(p, b)) {}

CLine::CLine(const CGeo& a, const CGeo& b) : CLine(CEdge(a, b)) {}

CLine::CLine(const CLine& src) : CGeo(), m_Point(src.m_Point), m_Direction(src.m_Direction) {}

CLine& CLine::operator=(const CLine& src)
{
    m_Point = src.m_Point;
    m_Direction = src.m_Direction;
    return *this;
}

void CLine::Serialize(CArchive& ar)
{
    CGeo::Serialize(ar);
    if (ar.IsStoring()) {
        SerializeVertex(ar, m_Point);
        SerializeVektor(ar, m_Direction);
    } else if (PrimitiveHasData(ar)) {
        // Read into locals in the stored order, so that a read that throws halfway leaves the line
        // as it was.
        CVertex p;
        CVektor d;
        SerializeVertex(ar, p);
        SerializeVektor(ar, d);
        m_Point = p;
        m_Direction = d;
        FreeDisplayCache();
    }
}

int CLine::IsLine() const { return 1; }
CVertex CLine::GetStartPoint() const { return m_Point; }
CVektor CLine::GetStartDirection() const { return m_Direction; }
CVertex CLine::GetCenterPoint() const { return m_Point; }

double CLine::GetAreaBetween(double x0, double x1) const
{
    if (std::fabs(m_Direction.x) < DEGENERATE_TOL)
        return 0.0;
    const double k = m_Direction.y / m_Direction.x;
    const double y0 = m_Point.y + (x0 - m_Point.x) * k;
    const double y1 = m_Point.y + (x1 - m_Point.x) * k;
    // The trapezoid is exact for a line: through (0, 1) with slope 1, from 0 to 2, the heights 1
    // and 3 give 4. Swapping x0 and x1 changes the sign.
    return (y0 + y1) / 2.0 * (x1 - x0);
}

double CLine::DistanceFrom(const CGeo& other) const
{
    // Transform can leave a direction that is not of unit length. Between unit vectors len is the
    // sine of the angle, which GEO_TOL can judge.
    const CVektor d1 = Normalize(m_Direction);
    const CVektor d2 = Normalize(other.GetStartDirection());
    const CVektor c = CrossProduct(d1, d2);
    const double len = VectorLength(c);
    const CVertex q = other.GetStartPoint();
    if (len > GEO_TOL)
        return std::fabs(DotProduct(c, q - m_Point)) / len;
    return SignedDistance(q);
}

double CLine::SignedDistance(const CVertex& p) const
{
    return VectorLength(CrossProduct(m_Direction, p - m_Point));
}

void CLine::Reverse()
{
    FreeDisplayCache();
    m_Direction = -m_Direction;
}

void CLine::Transform(const CTransMatrix& m)
{
    FreeDisplayCache();
    m_Point = m.TransformPoint(m_Point);
    m_Direction = m.TransformVector(m_Direction);
}

bool CLine::IsPointOnLeft(const CVertex& p) const
{
    // For a line along x and p one unit up in y, z is -1, so p is on the left. A point on the line
    // gives 0 and is on neither side.
    return CrossProduct(p - m_Point, m_Direction).z < 0.0;
}

bool CLine::IsPointOnRight(const CVertex& p) const
{
    return CrossProduct(p - m_Point, m_Direction).z > 0.0;
}

bool CLine::IsPointOnLeftAhead(const CVertex& p) const
{
    return IsPointOnLeft(p) && DotProduct(p - m_Point, m_Direction) >= 0.0;
}

bool CLine::IsPointOnRightAhead(const CVertex& p) const
{
    return IsPointOnRight(p) && DotProduct(p - m_Point, m_Direction) >= 0.0;
}

bool CLine::IsParallel(const CLine& l1, const CLine& l2)
{
    if (&l1 == &l2)
        return true;
    // The zero direction that parallel planes give counts as parallel to any line.
    return VectorLength(CrossProduct(l1.m_Direction, l2.m_Direction)) < PARALLEL_TOL;
}

bool CLine::IsParallel(const CPlane& p1, const CPlane& p2)
{
    if (&p1 == &p2)
        return true;
    return VectorLength(CrossProduct(p1.m_Normal, p2.m_Normal)) < PARALLEL_TOL;
}

void CLine::SetDirection(const CVektor& v)
{
    FreeDisplayCache();
    m_Direction = Normalize(v);
}
