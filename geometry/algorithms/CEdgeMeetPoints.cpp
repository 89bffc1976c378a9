// The members of the segment that work through the meet points and the
// distances of the free algorithms: the segments between a point, a line or
// a circle and another such object, and the parameters and crossings of a
// segment against other objects. They live here, with the algorithms they
// call, so that the primitives need nothing above them.
#include "geometry/primitives/CEdge.h"

#include "geometry/algorithms/Distances.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/core/GeoConst.h"
#include "geometry/primitives/CLine.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsEdgeOrLine(const CGeo& g)
{
    return g.IsEdge() || g.IsLine();
}

// The segment tangent to both circles: the tangent from the first centre to
// a helper circle about the second centre with the difference of the signed
// radii, moved sideways by -r1.
CEdge TangentOfCircles(const CGeo& c1, const CGeo& c2)
{
    const double r1 = c1.GetRadius();
    const double r2 = c2.GetRadius();
    const double dr = r2 - r1;
    const CVertex q1 = c1.GetCenterPoint();
    const CVertex q2 = c2.GetCenterPoint();
    const CEdge centreLine(q1, std::fabs(dr) > ZERO_TOL ? TangentPointFromPoint(q1, q2, dr) : q2);
    return CEdge(centreLine, -r1);
}

} // namespace

CEdge::CEdge(const CGeo& a, const CVertex& p) : CEdge()
{
    if (a.IsVertex()) {
        m_StartPoint = a.GetStartPoint();
        m_EndPoint = p;
    } else if (a.IsCircle()) {
        m_StartPoint = TangentPointToPoint(a.GetCenterPoint(), a.GetRadius(), p);
        m_EndPoint = p;
    } else if (IsEdgeOrLine(a)) {
        m_StartPoint = ProjectPointToLine(a, p);
        m_EndPoint = p;
    }
}

CEdge::CEdge(const CVertex& p, const CGeo& b) : CEdge()
{
    if (b.IsVertex()) {
        m_StartPoint = p;
        m_EndPoint = b.GetStartPoint();
    } else if (b.IsCircle()) {
        m_StartPoint = p;
        m_EndPoint = TangentPointFromPoint(p, b.GetCenterPoint(), b.GetRadius());
    } else if (IsEdgeOrLine(b)) {
        m_StartPoint = p;
        m_EndPoint = ProjectPointToLine(b, p);
    }
}

CEdge::CEdge(const CGeo& a, const CGeo& b) : CEdge()
{
    CEdge result;
    if (b.IsVertex()) {
        result = CEdge(a, b.GetStartPoint());
    } else if (b.IsCircle()) {
        if (a.IsVertex())
            result = CEdge(a.GetStartPoint(), b);
        else if (a.IsCircle())
            result = TangentOfCircles(a, b);
    } else if (IsEdgeOrLine(b) && a.IsVertex()) {
        result = CEdge(a.GetStartPoint(), b);
    }
    m_StartPoint = result.m_StartPoint;
    m_EndPoint = result.m_EndPoint;
}

double CEdge::GetParamOfPoint(const CVertex& p) const
{
    return ProjectionParameter(m_StartPoint, m_EndPoint, p);
}

double CEdge::IntersectParam(const CGeo& line) const
{
    const CLine l(line);
    const CVertex& s = m_StartPoint;
    const CVertex& e = m_EndPoint;
    if (l.IsPointOnRight(s) != l.IsPointOnRight(e)) {
        const CVertex x = ClosestPointOfLines(l, CLine(*this), 0);
        if (DotProduct(l.m_Direction, x - l.m_Point) >= 0.0)
            return std::clamp(GetParamOfPoint(x), 0.0, 1.0);
        return -1.0;
    }
    // Both ends on one side: an end on the line and ahead of its point counts.
    const double aheadS = DotProduct(l.m_Direction, s - l.m_Point);
    const double aheadE = DotProduct(l.m_Direction, e - l.m_Point);
    const bool sCounts = l.SignedDistance(s) < GEO_TOL && aheadS >= 0.0;
    const bool eCounts = l.SignedDistance(e) < GEO_TOL && aheadE >= 0.0;
    if (eCounts && (!sCounts || aheadE < aheadS))
        return 1.0;
    if (sCounts)
        return 0.0;
    return -1.0;
}

bool CEdge::CrossesWithin(const CGeo& other) const
{
    const CVertex& p0 = m_StartPoint;
    const CVertex& p1 = m_EndPoint;
    const CVektor d1 = p1 - p0;
    const CVektor d2 = other.GetStartDirection();
    const double l1 = VectorLength(d1);
    const double l2 = VectorLength(d2);
    if (VectorLength(CrossProduct(d1, d2)) <= PARALLEL_TOL * l1 * l2) {
        // Parallel carrying lines have no meeting point: the edges meet
        // only where they lie on one line and overlap.
        const CVertex q0 = other.GetStartPoint();
        const CVektor& d = l1 >= l2 ? d1 : d2;
        const double l = std::max(l1, l2);
        if (l <= 0.0)
            return PointDistance(p0, q0) <= GEO_TOL;
        if (VectorLength(CrossProduct(q0 - p0, d)) > GEO_TOL * l)
            return false;
        const double u0 = other.GetParamOfPoint(p0);
        const double u1 = other.GetParamOfPoint(p1);
        return std::max(u0, u1) >= 0.0 && std::min(u0, u1) <= 1.0;
    }
    const CVertex m = ClosestPointOfLinesThrough(*this, other);
    const double t = GetParamOfPoint(m);
    const double u = other.GetParamOfPoint(m);
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}
