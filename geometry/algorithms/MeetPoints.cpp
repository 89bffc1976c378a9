/*
 * Computes where two objects of the xy plane meet, or a nearest substitute when they miss each
 * other, so that a circle and a line that never touch still yield a point. The dispatchers at the
 * end ask the arguments for their kind, turn segments into lines where a formula needs one, and
 * pass on to the building blocks for tangents, circles and closest points of lines. The side
 * argument matters only where a circle meets a line or another circle; calls without it pass 0,
 * which still picks one definite solution. Line-plane intersections report parallel input through
 * a shared flag.
 */
#include "geometry/algorithms/MeetPoints.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/core/CGeo.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"

#include <cmath>

// LinePlaneIntersection writes this on each call, so read it straight after the call of interest.
// ORIGIN can also be a true intersection, and the flag is what tells the two cases apart.
int g_NoIntersection = 0;

namespace {

double Sign(double r)
{
    // Zero counts as positive, so the factor never wipes out the offset it multiplies.
    return r < 0.0 ? -1.0 : 1.0;
}

// The tangent point of a circle (centre c, signed radius r) for a segment
// from or to p; sense +1 for a segment coming from p, -1 for one leaving
// the circle towards p.
CVertex TangentPoint(const CVertex& c, double r, const CVertex& p, double sense)
{
    // The tangent point is k along v plus an offset h square to it. For r = 3 and p at distance 5,
    // k = 9 / 25 = 0.36 and h = 0.36 * 4 / 3 = 0.48, so it lies 1.8 along v and 2.4 beside it,
    // which is 3 from c.
    const CVektor v = p - c;
    const double d2 = v.x * v.x + v.y * v.y;
    if (d2 > r * r) {
        // A circle of radius 0 is just its centre; leaving here avoids the division by r * r
        // below.
        if (r == 0.0)
            return c;
        const double k = r * r / d2;
        const double h = k * std::sqrt(d2 / (r * r) - 1.0);
        return c + k * v + (sense * Sign(r) * h) * PerpendicularXY(v);
    }
    // p inside or on the circle: the circle point towards p (any circle
    // point when p is the centre).
    if (d2 == 0.0)
        return c + std::fabs(r) * VEC_X;
    return c + (std::fabs(r) / std::sqrt(d2)) * v;
}

bool IsLineLike(const CGeo& g)
{
    return g.IsEdge() || g.IsLine();
}

} // namespace

// ---- building blocks ----

CVertex TangentPointFromPoint(const CVertex& p, const CVertex& centre, double r)
{
    return TangentPoint(centre, r, p, 1.0);
}

CVertex TangentPointToPoint(const CVertex& centre, double r, const CVertex& p)
{
    // The opposite sense mirrors the point about the line from the centre to p. For p inside or on
    // the circle the sense plays no part and both functions agree.
    return TangentPoint(centre, r, p, -1.0);
}

CVertex TangentPointFromPoint(const CVertex& p, const CGeo& circle)
{
    return TangentPoint(circle.GetCenterPoint(), circle.GetRadius(), p, 1.0);
}

CVertex TangentPointToPoint(const CGeo& circle, const CVertex& p)
{
    return TangentPoint(circle.GetCenterPoint(), circle.GetRadius(), p, -1.0);
}

CVertex CircleTangentPoint(const CGeo& circle, const CVektor& v)
{
    // The length of v does not matter, but the sign of the radius does: an arc run the other way
    // has its point for the same v on the opposite side of the centre.
    return circle.GetCenterPoint() - circle.GetRadius() * PerpendicularXY(Normalize(v));
}

CVertex CircleTangentPointAtAngle(const CGeo& circle, double angle)
{
    // The angle is in radians and runs from +X towards +Y.
    return CircleTangentPoint(circle, CVektor(std::cos(angle), std::sin(angle), 0.0));
}

namespace {

// The two meet points of a circle and a line; first true picks the one
// before the foot of the centre along the line's direction.
CVertex CircleLinePoint(const CGeo& circle, const CLine& line, bool first)
{
    const CVertex c = circle.GetCenterPoint();
    const double r = circle.GetRadius();
    const CVektor u = Normalize(line.m_Direction);
    const CVertex& p = line.m_Point;
    // With a unit direction, the length of the cross product is the distance of the centre from
    // the line.
    const double d = VectorLength(CrossProduct(u, c - p));
    // d can be 0 in this branch only if the radius is 0 too; the centre is then returned before
    // anything is divided by d.
    if (d >= std::fabs(r)) {
        // The line misses or touches the circle: the circle point nearest it.
        if (d == 0.0)
            return c;
        const CVertex f = ProjectPointToLine(line, c);
        return c + (std::fabs(r) / d) * (f - c);
    }
    // The foot of the centre lies at p - t0 * u, and the meet points lie g before and after it.
    // For a circle of radius 5 about the origin and a line through (10, 3) along +X, t0 = 10, e =
    // -3 and g = 4, so first gives (-4, 3) and the other (4, 3).
    const double t0 = DotProduct(p - c, u);
    const double e = CrossProduct(p - c, u).z;
    const double g = std::sqrt(std::fmax(0.0, r * r - e * e));
    return first ? p - (t0 + g) * u : p - (t0 - g) * u;
}

} // namespace

CVertex CircleLineMeetPoint(const CGeo& circle, const CLine& line, double side)
{
    // A side of 0 gives the point after the foot, where the line leaves the circle.
    return CircleLinePoint(circle, line, circle.GetRadius() * side > 0.0);
}

CVertex LineCircleMeetPoint(const CLine& line, const CGeo& circle, double side)
{
    // The choice is the reverse of CircleLineMeetPoint, so a side of 0 gives the point where the
    // line enters the circle.
    return CircleLinePoint(circle, line, !(circle.GetRadius() * side > 0.0));
}

CVertex CircleCircleMeetPoint(const CGeo& c1, const CGeo& c2, double side)
{
    const CVertex q1 = c1.GetCenterPoint();
    const CVertex q2 = c2.GetCenterPoint();
    const double r1 = c1.GetRadius();
    const double r2 = c2.GetRadius();
    const CVektor s = q2 - q1;
    const double l = DotProduct(s, s);
    const double g = std::fabs(r1);
    const double f = std::fabs(r2);
    const double h = g - f;
    const double m = g + f;
    // Positive exactly when the centre distance lies between the difference and the sum of the
    // radii, which is when the circles cross at two points.
    const double disc = (l - h * h) * (m * m - l);
    if (disc > 0.0) {
        // Radii 3 and 4 with centres 5 apart give l = 25, h = -1, m = 7 and disc = 24 * 24. Then o
        // = 24 / 50 = 0.48 and the factor of s is 0.36, so the points lie 1.8 along s and 2.4 to
        // either side. A side of 0 takes the plus sign.
        const double o = std::sqrt(disc) / (2.0 * l);
        const CVertex base = q1 + (h * m / (2.0 * l) + 0.5) * s;
        if (r2 * r1 * side < 0.0)
            return base - o * PerpendicularXY(s);
        return base + o * PerpendicularXY(s);
    }
    // l is a squared distance; below this bound s is too short to give a usable direction.
    if (l < g * GEO_TOL) {
        // Practically concentric: towards the middle of circle 1's ends.
        const CVertex mid(c1.GetStartPoint(), c1.GetEndPoint());
        return q1 + g * Normalize(mid - q1);
    }
    // Circles that do not cross give the point of the larger one where the gap between them is
    // narrowest; equal radii give the point on circle 2.
    if (f < g)
        return q1 + g * Normalize(s);
    return q2 - f * Normalize(s);
}

CVertex ClosestPointOfLines(const CGeo& a, const CGeo& b, int mode)
{
    const CVertex p = a.GetStartPoint();
    const CVektor u = Normalize(a.GetStartDirection());
    const CVertex q = b.GetStartPoint();
    const CVektor w = Normalize(b.GetStartDirection());
    const double c = DotProduct(u, w);
    // Parallel lines keep these values, so mode 0 then finds |ta| < |tb| and returns the start
    // point of a.
    double ta = 0.0;
    double tb = 1.0;
    // This is 1 - c * c, written as a product because that keeps more digits when the lines are
    // nearly parallel.
    const double den = (1.0 - c) * (1.0 + c);
    if (den > ZERO_TOL) {
        const CVektor r = p - q;
        const double ru = DotProduct(r, u);
        const double rw = DotProduct(r, w);
        ta = (c * rw - ru) / den;
        tb = (rw - c * ru) / den;
    }
    const CVertex pa = p + ta * u;
    const CVertex pb = q + tb * w;
    // Both directions have unit length, so ta and tb are distances from the start points. If a's
    // is not the shorter one, the answer is the midpoint and not the point on b.
    if (mode == 0)
        mode = std::fabs(ta) < std::fabs(tb) ? 1 : 3;
    if (mode == 1)
        return pa;
    if (mode == 2)
        return pb;
    return CVertex(pa, pb);
}

CVertex ClosestPointToLine(const CGeo& a, const CGeo& b)
{
    return ClosestPointOfLines(a, CLine(b), 0);
}

CVertex ClosestPointFromLine(const CGeo& a, const CGeo& b)
{
    return ClosestPointOfLines(CLine(a), b, 0);
}

CVertex ClosestPointOfLinesThrough(const CGeo& a, const CGeo& b)
{
    return ClosestPointOfLines(CLine(a), CLine(b), 0);
}

CVertex ProjectPointToLine(const CGeo& line, const CVertex& p)
{
    const CVertex q = line.GetStartPoint();
    const CVektor d = Normalize(line.GetStartDirection());
    return q + DotProduct(p - q, d) * d;
}

CVertex ProjectPointToLineScaled(const CGeo& line, const CVertex& p)
{
    const CVertex q = line.GetStartPoint();
    const CVektor d = line.GetStartDirection();
    // Dividing by the squared length replaces normalising d. For d = (4, 0, 0) from the origin and
    // p = (3, 5, 0) the factor is 12 / 16, which gives (3, 0, 0). A direction of length zero
    // answers the start point.
    const double dd = DotProduct(d, d);
    if (dd <= 0.0)
        return q;
    return q + (DotProduct(p - q, d) / dd) * d;
}

CVertex LinePointAtDistance(const CGeo& line, const CVertex& p, double r)
{
    const CVertex q = line.GetStartPoint();
    const CVektor d = Normalize(line.GetStartDirection());
    // h is the distance of p from the line. With h = 3 and r = 5 the result lies 4 past the foot
    // of p.
    const double h = VectorLength(CrossProduct(d, p - q));
    // A line that misses the circle about p gives the foot of p.
    const double along = std::sqrt(std::fmax(0.0, r * r - h * h));
    return q + (DotProduct(p - q, d) + along) * d;
}

CVertex LinePlaneIntersection(const CLine& line, const CPlane& plane)
{
    const CVektor d = line.GetStartDirection();
    const CVektor& n = plane.m_Normal;
    // The direction is not normalised here; its length cancels out in the result but does weigh in
    // the comparison with the tolerance.
    const double k = DotProduct(d, n);
    if (std::fabs(k) > DEGENERATE_TOL) {
        g_NoIntersection = 0;
        const CVertex p = line.GetStartPoint();
        return p + (DotProduct(plane.GetStartPoint() - p, n) / k) * d;
    }
    g_NoIntersection = 1;
    return ORIGIN;
}

CVertex IntersectLineOfPlane(const CGeo& obj, const CPlane& plane)
{
    return LinePlaneIntersection(CLine(obj), plane);
}

CVertex IntersectThreePlanes(const CPlane& p1, const CPlane& p2, const CPlane& p3)
{
    // The first two planes are reduced to their common line. The flag afterwards tells only
    // whether that line was parallel to p3.
    return LinePlaneIntersection(CLine(p1, p2), p3);
}

CVertex PointBetweenEnds(const CGeo& obj, double t)
{
    return CVertex(obj.GetStartPoint(), obj.GetEndPoint(), t);
}

CVertex MidpointWith(const CGeo& obj, const CVertex& p)
{
    return CVertex(obj.GetStartPoint(), p);
}

CVektor RemoveNormalComponent(const CPlane& plane, const CVektor& v)
{
    // This holds only for a normal of unit length; one of length 2 would take off four times the
    // normal part.
    return v - DotProduct(v, plane.m_Normal) * plane.m_Normal;
}

// ---- dispatchers ----

CVertex MeetPoint(const CGeo& a, const CGeo& b, double side)
{
    if (b.IsVertex())
        return MeetPointVertex(a, b.GetStartPoint());
    if (b.IsEdge())
        return MeetPointLine(a, CLine(b), side);
    if (b.IsLine())
        return MeetPointLine(a, CLine(b), side);
    if (b.IsCircle())
        return MeetPointCircle(a, b, side);
    return ORIGIN;
}

CVertex MeetPoint(const CGeo& a, const CGeo& b)
{
    // Unlike the overload with a side, a segment b goes to MeetPointSegment here, and circles are
    // met with a side of 0.
    if (b.IsVertex())
        return MeetPointVertex(a, b.GetStartPoint());
    if (b.IsEdge())
        return MeetPointSegment(a, b);
    if (b.IsLine())
        return LineMeetPoint(a, CLine(b));
    if (b.IsCircle())
        return MeetPointCircle(a, b, 0.0);
    return ORIGIN;
}

CVertex MeetPointVertex(const CGeo& a, const CVertex& p)
{
    // Two points meet halfway between them.
    if (a.IsVertex())
        return CVertex(a.GetStartPoint(), p);
    if (a.IsEdge())
        return ProjectPointToLineScaled(a, p);
    if (a.IsLine())
        return ProjectPointToLine(a, p);
    if (a.IsCircle())
        return TangentPointToPoint(a, p);
    return ORIGIN;
}

CVertex MeetPointCircle(const CGeo& a, const CGeo& circle, double side)
{
    // The point comes first, so the tangent runs from it to the circle; MeetPointVertex has the
    // opposite order and uses the opposite sense.
    if (a.IsVertex())
        return TangentPointFromPoint(a.GetStartPoint(), circle);
    if (a.IsEdge())
        return LineCircleMeetPoint(CLine(a), circle, side);
    if (a.IsLine())
        return LineCircleMeetPoint(CLine(a), circle, side);
    if (a.IsCircle())
        return CircleCircleMeetPoint(a, circle, side);
    return ORIGIN;
}

CVertex MeetPointLine(const CGeo& a, const CLine& l, double side)
{
    // Only a circle has two solutions to choose from; for the other kinds the side is dropped.
    if (a.IsCircle())
        return CircleLineMeetPoint(a, l, side);
    return LineMeetPoint(a, l);
}

CVertex LineMeetPoint(const CGeo& a, const CLine& l)
{
    if (a.IsVertex())
        return ProjectPointToLine(l, a.GetStartPoint());
    if (a.IsEdge())
        return ClosestPointOfLines(CLine(a), l, 0);
    if (a.IsLine())
        return ClosestPointOfLines(a, l, 0);
    if (a.IsCircle())
        return CircleLineMeetPoint(a, l, 0.0);
    return ORIGIN;
}

CVertex CircleMeetPoint(const CGeo& circle, const CGeo& b, double side)
{
    // The first argument is used as a circle without being asked for its kind, so the caller must
    // make sure of it.
    if (b.IsVertex())
        return TangentPointToPoint(circle, b.GetStartPoint());
    if (b.IsEdge())
        return CircleLineMeetPoint(circle, CLine(b), side);
    if (b.IsLine())
        return CircleLineMeetPoint(circle, CLine(b), side);
    if (b.IsCircle())
        return CircleCircleMeetPoint(circle, b, side);
    return ORIGIN;
}

CVertex CircleMeetPoint(const CGeo& circle, const CGeo& b)
{
    return CircleMeetPoint(circle, b, 0.0);
}

CVertex PointOnObjectFrom(const CVertex& p, const CGeo& g)
{
    if (g.IsVertex())
        return CVertex(p, g.GetStartPoint());
    if (IsLineLike(g))
        return ProjectPointToLine(g, p);
    if (g.IsCircle())
        return TangentPointFromPoint(p, g);
    return ORIGIN;
}

CVertex LineMeetPointWith(const CLine& l, const CGeo& b)
{
    if (b.IsVertex())
        return ProjectPointToLine(l, b.GetStartPoint());
    if (b.IsEdge())
        return ClosestPointToLine(l, b);
    if (b.IsLine())
        return ClosestPointOfLines(l, b, 0);
    // Here the line comes first and the point where it enters the circle is taken, whereas
    // LineMeetPoint has the circle first and takes the point where the line leaves.
    if (b.IsCircle())
        return LineCircleMeetPoint(l, b, 0.0);
    return ORIGIN;
}

CVertex LineMeetPointWith(const CGeo& lineObj, const CGeo& b)
{
    return LineMeetPointWith(CLine(lineObj), b);
}

CVertex LineOrCircleMeetPoint(const CLine& l, const CGeo& b, double side)
{
    if (b.IsCircle())
        return LineCircleMeetPoint(l, b, side);
    return LineMeetPointWith(l, b);
}

CVertex LineOrCircleMeetPoint(const CGeo& lineObj, const CGeo& b, double side)
{
    return LineOrCircleMeetPoint(CLine(lineObj), b, side);
}

CVertex MeetPointSegment(const CGeo& a, const CGeo& segment)
{
    if (a.IsVertex())
        return PointOnObjectFrom(a.GetStartPoint(), segment);
    // The order of the arguments matters for parallel lines, where the start point of the first
    // one is the answer.
    if (a.IsEdge())
        return ClosestPointToLine(CLine(a), segment);
    if (a.IsLine())
        return ClosestPointToLine(a, segment);
    if (a.IsCircle())
        return CircleLineMeetPoint(a, CLine(segment), 0.0);
    return ORIGIN;
}
