/*
 * Holds a plane as a point and a normal, and measures, classifies and projects points by the dot
 * product of their offset from the point with that normal. These formulas give true distances
 * because the constructors and SetNormal normalise. The end of the file adds the box, matrix and
 * point array members that take a plane, which read its two members directly.
 */
#include "geometry/primitives/CPlane.h"

#include "geometry/primitives/CGeoVertex.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(CPlane, CGeo, VERSIONABLE_SCHEMA | 1)

static const CopyGeoRegistration<CPlane> s_CopyPlane(COPYGEO_PLANE, [](const CGeo& g) { return g.IsPlane() != 0; });

namespace {

// Normalize(n) when n is longer than 1e-10, else the zero vector.
CVektor NormalOrZero(const CVektor& n)
{
    return VectorLength(n) > DEGENERATE_TOL ? Normalize(n) : VEC_ZERO;
}

} // namespace

CPlane::CPlane(const CVertex& p, const CVektor& n) : m_Point(p), m_Normal(Normalize(n)) {}

CPlane::CPlane(const CVertex& a, const CVertex& b, const CVertex& c)
    : m_Point(a), m_Normal(NormalOrZero(CrossProduct(b - a, c - a)))
{
}

CPlane::CPlane(const CVertex& a, const CVertex& b, const CVektor& v)
    : m_Point(a), m_Normal(Normalize(CrossProduct(b - a, v)))
{
}

CPlane::CPlane(const CVertex& p, const CVektor& u, const CVektor& v) : m_Point(p), m_Normal(Normalize(CrossProduct(u, v)))
{
}

CPlane::CPlane(const CGeo& g, const CVektor& v)
    : m_Point(g.GetStartPoint()), m_Normal(Normalize(CrossProduct(g.GetStartDirection(), v)))
{
}

CPlane::CPlane(const CGeo& g, const CVertex& p) : m_Point(g.GetStartPoint())
{
    const CVektor n = CrossProduct(g.GetStartDirection(), p - m_Point);
    // When p lies on the line of g the cross product vanishes and fixes no plane, so VEC_X stands
    // in and the normal is still of unit length.
    m_Normal = VectorLength(n) > DEGENERATE_TOL ? Normalize(n) : VEC_X;
}

CPlane::CPlane(const CPlane& src) : CGeo(src), m_Point(src.m_Point), m_Normal(src.m_Normal) {}

CPlane& CPlane::operator=(const CPlane& src)
{
    if (this != &src) {
        // Unlike CLine, a plane also passes the base class part on when it is copied or assigned.
        CGeo::operator=(src);
        m_Point = src.m_Point;
        m_Normal = src.m_Normal;
    }
    return *this;
}

CPlane CPlane::FromTriangle(const CVertex& corner, const CVektor& rawNormal)
{
    CPlane plane;
    plane.m_Point = corner;
    plane.m_Normal = NormalOrZero(rawNormal);
    return plane;
}

void CPlane::Serialize(CArchive& ar)
{
    CGeo::Serialize(ar);
    if (ar.IsStoring()) {
        SerializeVertex(ar, m_Point);
        SerializeVektor(ar, m_Normal);
    } else if (PrimitiveHasData(ar)) {
        CVertex p;
        CVektor n;
        SerializeVertex(ar, p);
        SerializeVektor(ar, n);
        m_Point = p;
        m_Normal = n;
        FreeDisplayCache();
    }
}

int CPlane::IsPlane() const { return 1; }
CVertex CPlane::GetStartPoint() const { return m_Point; }
CVertex CPlane::GetEndPoint() const { return m_Point; }

void CPlane::SetStartPoint(const CVertex& p)
{
    FreeDisplayCache();
    m_Point = p;
}

double CPlane::SignedDistance(const CVertex& p) const
{
    return DotProduct(p - m_Point, m_Normal);
}

void CPlane::Reverse()
{
    FreeDisplayCache();
    m_Normal = -m_Normal;
}

void CPlane::Transform(const CTransMatrix& m)
{
    FreeDisplayCache();
    m_Point = m.TransformPoint(m_Point);
    m_Normal = m.TransformVector(m_Normal);
}

int CPlane::Side(const CVertex& p) const
{
    // Compared with exactly zero, without a tolerance, so rounding can put a point meant to lie on
    // the plane on either side. A zero normal gives 0 for finite points.
    const double s = DotProduct(p - m_Point, m_Normal);
    if (s < 0.0)
        return 1;
    if (s > 0.0)
        return 2;
    return 0;
}

double CPlane::GetOffset() const
{
    return DotProduct(m_Normal, m_Point);
}

CVertex CPlane::ProjectPoint(const CVertex& p) const
{
    // The dot product is the signed distance with its sign turned: for the plane z = 2 and p = (1,
    // 1, 5) it is -3, and the foot is (1, 1, 2).
    return p + DotProduct(m_Point - p, m_Normal) * m_Normal;
}

void CPlane::SetNormal(const CVektor& v)
{
    FreeDisplayCache();
    m_Normal = Normalize(v);
}

// ---- the value types' members that take a plane ----
// Declared with the box, the matrix and the point array, defined here so
// that those types need nothing above them.

CBox3D::CBox3D(const CPlane& plane, double w)
    : xmin(-DBL_MAX), xmax(DBL_MAX), ymin(-DBL_MAX), ymax(DBL_MAX), zmin(-DBL_MAX), zmax(DBL_MAX)
{
    // The box is a slab of thickness 2w, unbounded along the other two axes. With the dominant
    // axis x, the point at x = 5 and w = 1, it runs from 4 to 6 in x.
    switch (plane.m_Normal.DominantAxis()) {
    case 0:
        xmin = plane.m_Point.x - w;
        xmax = plane.m_Point.x + w;
        break;
    case 1:
        ymin = plane.m_Point.y - w;
        ymax = plane.m_Point.y + w;
        break;
    default:
        zmin = plane.m_Point.z - w;
        zmax = plane.m_Point.z + w;
        break;
    }
}

void CTransMatrix::ApplyMirror(const CPlane& plane)
{
    const CVektor p(plane.m_Point);
    // The step applied last acts first on a point: the plane is moved to the origin, the
    // reflection follows, and this translation moves the result back.
    ApplyTranslation(p);
    ApplyReflection(plane.m_Normal);
    ApplyTranslation(-p);
}

void CVertexArray::ProjectOntoPlane(const CPlane& plane)
{
    const CVektor& n = plane.m_Normal;
    for (INT_PTR k = 0; k < GetSize(); ++k) {
        CVertex& p = ElementAt(k);
        // The same foot as ProjectPoint gives, written back in place; a zero normal leaves the
        // points where they are.
        p = p - DotProduct(p - plane.m_Point, n) * n;
    }
}
