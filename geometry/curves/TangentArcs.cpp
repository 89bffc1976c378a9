// The CCircle constructors that build an arc from the elements it touches:
// fillets of a given signed radius, arcs of a given radius between a point
// and an element, arcs with a prescribed end tangent, and full circles
// through three points or touching three elements. Everything works in the
// xy plane.
//
// Building blocks: a line shifted left by r (CLine(line, -r)) carries the
// centres of arcs of radius r that run along the line; the concentric arc of
// radius R - r carries the centres of arcs of radius r that touch an arc of
// radius R; the tangent point on a line is centre - r PerpendicularXY(unit
// direction), on an arc centre + |r| unit(v) with v towards the arc's centre
// when r (r - R) > 0 and away from it otherwise.
#include "geometry/curves/CCircle.h"

#include "geometry/CLine.h"
#include "geometry/MeetPoints.h"
#include "geometry/NumericHelpers.h"

#include <cmath>
#include <vector>

namespace {

// A fillet centre this close to the arc's centre (times |r|) has no
// direction to its tangent point: the fillet's other end is used.
constexpr double kCoincidentTol = 1e-10;
// Denominators of the construction formulas at or below this (relative to
// the lengths involved) mean the construction has no solution.
constexpr double kDegenerateTol = 1e-12;
// The radius of the line-and-two-arcs circle when its formula degenerates.
constexpr double kHugeRadius = 1e6;

enum class ElementKind { Point, Straight, Arc, Other };

// The kinds in the order of the type tests: point, segment, line, arc.
ElementKind KindOf(const CGeo& g)
{
    if (g.IsVertex())
        return ElementKind::Point;
    if (g.IsEdge() || g.IsLine())
        return ElementKind::Straight;
    if (g.IsCircle())
        return ElementKind::Arc;
    return ElementKind::Other;
}

double Sign(double r)
{
    return r < 0.0 ? -1.0 : 1.0;
}

// The centres of arcs of radius r running along the line.
CLine ShiftedLeft(const CLine& line, double r)
{
    return CLine(line, -r);
}

// The point of the arc about centre (radius r) where it runs along d.
CVertex TangentPointOnLine(const CVertex& centre, double r, const CVektor& d)
{
    return centre - r * PerpendicularXY(Normalize(d));
}

// The point where the arc about centre (radius r) touches the given arc.
CVertex TangentPointOnArc(const CVertex& centre, double r, const CCircle& arc)
{
    const double towards = r * (r - arc.m_Radius) > 0.0 ? 1.0 : -1.0;
    return centre + std::fabs(r) * Normalize(towards * (arc.m_Center - centre));
}

// ---- workers whose signatures the dispatchers share ----

CCircle ArcLineFillet(const CCircle& arc, const CLine& line, double r)
{
    CCircle c;
    c.m_Radius = r;
    c.m_Center = CircleLineMeetPoint(CCircle(arc, arc.m_Radius - r), ShiftedLeft(line, r), r);
    c.m_EndPoint = TangentPointOnLine(c.m_Center, r, line.m_Direction);
    if (std::fabs(r) * PointDistance(arc.m_Center, c.m_Center) < kCoincidentTol)
        c.m_StartPoint = c.m_EndPoint;
    else
        c.m_StartPoint = TangentPointOnArc(c.m_Center, r, arc);
    return c;
}

// The circle of signed radius r about centre, with its ends on the elements.
CCircle Finish(const CVertex& centre, double r, const CVertex& start, const CVertex& end)
{
    return CCircle(centre, start, end, r);
}

} // namespace

// ---- fillets between two elements ----

CCircle::CCircle(const CLine& line1, const CLine& line2, double radius) : CCircle()
{
    m_Radius = radius;
    m_Center = ClosestPointOfLines(ShiftedLeft(line1, radius), ShiftedLeft(line2, radius), 0);
    m_StartPoint = TangentPointOnLine(m_Center, radius, line1.m_Direction);
    m_EndPoint = TangentPointOnLine(m_Center, radius, line2.m_Direction);
}

CCircle::CCircle(const CCircle& arc1, const CCircle& arc2, double radius) : CCircle()
{
    const CCircle a1(arc1, arc1.m_Radius - radius);
    const CCircle a2(arc2, arc2.m_Radius - radius);
    m_Radius = radius;
    m_Center = CircleCircleMeetPoint(a1, a2, radius);
    m_StartPoint = TangentPointOnArc(m_Center, radius, arc1);
    m_EndPoint = TangentPointOnArc(m_Center, radius, arc2);
}

CCircle::CCircle(const CLine& line, const CCircle& arc, double radius) : CCircle()
{
    m_Radius = radius;
    m_Center = LineCircleMeetPoint(ShiftedLeft(line, radius), CCircle(arc, arc.m_Radius - radius), radius);
    m_StartPoint = TangentPointOnLine(m_Center, radius, line.m_Direction);
    if (std::fabs(radius) * PointDistance(arc.m_Center, m_Center) < kCoincidentTol)
        m_EndPoint = m_StartPoint;
    else
        m_EndPoint = TangentPointOnArc(m_Center, radius, arc);
}

CCircle::CCircle(const CGeo& first, const CGeo& second, double radius) : CCircle()
{
    CCircle result;
    switch (KindOf(first)) {
    case ElementKind::Point:
        result = CCircle(first.GetStartPoint(), second, radius);
        break;
    case ElementKind::Straight:
        result = CCircle(CLine(first), second, radius);
        break;
    case ElementKind::Arc:
        switch (KindOf(second)) {
        case ElementKind::Point:
            result = CCircle(CircleOf(first), second.GetStartPoint(), radius);
            break;
        case ElementKind::Straight:
            result = ArcLineFillet(CircleOf(first), CLine(second), radius);
            break;
        case ElementKind::Arc:
            result = CCircle(CircleOf(first), CircleOf(second), radius);
            break;
        case ElementKind::Other:
            break;
        }
        break;
    case ElementKind::Other:
        break;
    }
    *this = result;
}

CCircle::CCircle(const CGeo& first, const CLine& line, double radius) : CCircle()
{
    CCircle result;
    switch (KindOf(first)) {
    case ElementKind::Point:
        result = CCircle(first.GetStartPoint(), line, radius);
        break;
    case ElementKind::Straight:
        result = CCircle(CLine(first), line, radius);
        break;
    case ElementKind::Arc:
        result = ArcLineFillet(CircleOf(first), line, radius);
        break;
    case ElementKind::Other:
        break;
    }
    *this = result;
}

CCircle::CCircle(const CLine& line, const CGeo& second, double radius) : CCircle()
{
    CCircle result;
    switch (KindOf(second)) {
    case ElementKind::Point:
        result = CCircle(line, second.GetStartPoint(), radius);
        break;
    case ElementKind::Straight:
        result = CCircle(line, CLine(second), radius);
        break;
    case ElementKind::Arc:
        result = CCircle(line, CircleOf(second), radius);
        break;
    case ElementKind::Other:
        break;
    }
    *this = result;
}

CCircle::CCircle(const CGeo& first, const CCircle& arc, double radius) : CCircle()
{
    CCircle result;
    switch (KindOf(first)) {
    case ElementKind::Point:
        result = CCircle(first.GetStartPoint(), arc, radius);
        break;
    case ElementKind::Straight:
        result = CCircle(CLine(first), arc, radius);
        break;
    case ElementKind::Arc:
        result = CCircle(CircleOf(first), arc, radius);
        break;
    case ElementKind::Other:
        break;
    }
    *this = result;
}

// ---- arcs of a given radius between a point and an element ----

CCircle::CCircle(const CVertex& start, const CVertex& end, double radius) : CCircle()
{
    // The centre lies on the perpendicular bisector of start-end, on the
    // left of start -> end for r > 0: the earlier meeting along -r times the
    // perpendicular. Too far apart: the point at |r| from start towards end.
    const CLine bisector(CVertex(start, end), -radius * PerpendicularXY(end - start));
    *this = Finish(LineCircleMeetPoint(bisector, CCircle(start, radius), 0.0), radius, start, end);
}

CCircle::CCircle(const CVertex& start, const CLine& line, double radius) : CCircle()
{
    const CVertex centre = CircleLineMeetPoint(CCircle(start, radius), ShiftedLeft(line, radius), 0.0);
    *this = Finish(centre, radius, start, TangentPointOnLine(centre, radius, line.m_Direction));
}

CCircle::CCircle(const CVertex& start, const CCircle& arc, double radius) : CCircle()
{
    const CVertex centre = CircleCircleMeetPoint(CCircle(start, -radius), CCircle(arc, arc.m_Radius - radius), radius);
    *this = Finish(centre, radius, start, TangentPointOnArc(centre, radius, arc));
}

CCircle::CCircle(const CVertex& start, const CGeo& second, double radius) : CCircle()
{
    CCircle result;
    switch (KindOf(second)) {
    case ElementKind::Point:
        result = CCircle(start, second.GetStartPoint(), radius);
        break;
    case ElementKind::Straight:
        result = CCircle(start, CLine(second), radius);
        break;
    case ElementKind::Arc:
        result = CCircle(start, CircleOf(second), radius);
        break;
    case ElementKind::Other:
        break;
    }
    *this = result;
}

CCircle::CCircle(const CLine& line, const CVertex& end, double radius) : CCircle()
{
    const CVertex centre = LineCircleMeetPoint(ShiftedLeft(line, radius), CCircle(end, radius), 0.0);
    *this = Finish(centre, radius, ProjectPointToLine(line, centre), end);
}

CCircle::CCircle(const CCircle& arc, const CVertex& end, double radius) : CCircle()
{
    const CVertex centre = CircleCircleMeetPoint(CCircle(arc, arc.m_Radius - radius), CCircle(end, -radius), radius);
    *this = Finish(centre, radius, TangentPointOnArc(centre, radius, arc), end);
}

CCircle::CCircle(const CGeo& first, const CVertex& end, double radius) : CCircle()
{
    CCircle result;
    switch (KindOf(first)) {
    case ElementKind::Point:
        result = CCircle(first.GetStartPoint(), end, radius);
        break;
    case ElementKind::Straight:
        result = CCircle(CLine(first), end, radius);
        break;
    case ElementKind::Arc:
        result = CCircle(CircleOf(first), end, radius);
        break;
    case ElementKind::Other:
        break;
    }
    *this = result;
}

// ---- arcs with a prescribed tangent ----

namespace {

// The arc through `from` and `at` whose tangent at `at` is d: centre on the
// normal at `at`, at b = |q|^2 / (2 q . n) with q = from - at; radius b.
// The default arc when `from` lies on the tangent line.
bool CentreOnNormal(const CVertex& at, const CVektor& d, const CVertex& from, CVertex& centre, double& radius)
{
    CVektor q = from - at;
    q.z = 0.0;
    const CVektor n = Normalize(PerpendicularXY(d));
    const double den = 2.0 * DotProduct(q, n);
    if (!(std::fabs(den) > kDegenerateTol * VectorLengthXY(q)) || VectorLengthXY(n) == 0.0)
        return false;
    radius = SquaredLengthXY(q) / den;
    centre = at + radius * n;
    return true;
}

// Where the normal at p (tangent d) meets the bisector of the corner of the
// tangent line and the given line: the centre of the arc that touches both.
CVertex CentreInCorner(const CVertex& p, const CVektor& d, const CLine& line)
{
    const CVertex corner = ClosestPointOfLines(CLine(p, d), line, 0);
    return ClosestPointOfLines(CLine(p, PerpendicularXY(d)), CLine(corner, Normalize(d) - line.m_Direction), 0);
}

// Positive when p lies left of the line.
double SideSign(const CLine& line, const CVertex& p)
{
    return CrossProduct(line.m_Direction, p - line.m_Point).z >= 0.0 ? 1.0 : -1.0;
}

// The arc with tangent d at p that touches the given arc: its centre and
// signed radius; false when the formula has no solution.
bool CentreTouchingArc(const CCircle& arc, const CVertex& p, const CVektor& d, CVertex& centre, double& radius)
{
    const double c = arc.m_Radius;
    CVektor w = arc.m_Center - p;
    w.z = 0.0;
    const double k = c * c - SquaredLengthXY(w);
    const CLine tangent(p, d);
    const double dist = tangent.SignedDistance(arc.m_Center);
    double e, t;
    if (std::fabs(c) < dist) {
        e = tangent.IsPointOnRight(arc.m_Center) ? -1.0 : 1.0;
        t = e * c > 0.0 ? -1.0 : 1.0;
    } else if (k > 0.0) {
        e = c;
        t = -1.0;
    } else {
        e = -c;
        t = 1.0;
    }
    CVektor s = PerpendicularXY(Normalize(d));
    if (e < 0.0)
        s = -s;
    const double den = 2.0 * (-DotProduct(s, w) - t * std::fabs(c));
    if (!(std::fabs(den) > kDegenerateTol) || VectorLengthXY(s) == 0.0)
        return false;
    const double rho = k / den;
    radius = Sign(e) * rho;
    centre = p + rho * s;
    return true;
}

} // namespace

CCircle::CCircle(const CVertex& start, const CVektor& startTangent, const CVertex& end) : CCircle()
{
    CVertex centre;
    double r;
    if (CentreOnNormal(start, startTangent, end, centre, r))
        *this = Finish(centre, r, start, end);
}

CCircle::CCircle(const CVertex& start, const CVertex& end, const CVektor& endTangent) : CCircle()
{
    CVertex centre;
    double r;
    if (CentreOnNormal(end, endTangent, start, centre, r))
        *this = Finish(centre, r, start, end);
}

CCircle::CCircle(const CLine& line, const CVertex& end, const CVektor& endTangent) : CCircle()
{
    const CVertex centre = CentreInCorner(end, endTangent, line);
    const double r = SideSign(line, end) * PointDistance(end, centre);
    *this = Finish(centre, r, ProjectPointToLine(line, centre), end);
}

CCircle::CCircle(const CVertex& start, const CVektor& startTangent, const CLine& line) : CCircle()
{
    const CVertex centre = CentreInCorner(start, startTangent, line);
    const double r = SideSign(line, start) * PointDistance(start, centre);
    *this = Finish(centre, r, start, ProjectPointToLine(line, centre));
}

CCircle::CCircle(const CCircle& arc, const CVertex& end, const CVektor& endTangent) : CCircle()
{
    CVertex centre;
    double r;
    if (CentreTouchingArc(arc, end, endTangent, centre, r))
        *this = Finish(centre, r, CircleCircleMeetPoint(arc, CCircle(centre, r), 0.0), end);
}

CCircle::CCircle(const CVertex& start, const CVektor& startTangent, const CCircle& arc) : CCircle()
{
    CVertex centre;
    double r;
    if (CentreTouchingArc(arc, start, startTangent, centre, r))
        *this = Finish(centre, r, start, CircleCircleMeetPoint(arc, CCircle(centre, r), 0.0));
}

CCircle::CCircle(const CVertex& start, const CVektor& startTangent, const CGeo& second) : CCircle()
{
    CCircle result;
    switch (KindOf(second)) {
    case ElementKind::Point:
        result = CCircle(start, startTangent, second.GetStartPoint());
        break;
    case ElementKind::Straight:
        result = CCircle(start, startTangent, CLine(second));
        break;
    case ElementKind::Arc:
        result = CCircle(start, startTangent, CircleOf(second));
        break;
    case ElementKind::Other:
        break;
    }
    *this = result;
}

CCircle::CCircle(const CGeo& first, const CVertex& end, const CVektor& endTangent) : CCircle()
{
    CCircle result;
    switch (KindOf(first)) {
    case ElementKind::Point:
        result = CCircle(first.GetStartPoint(), end, endTangent);
        break;
    case ElementKind::Straight:
        result = CCircle(CLine(first), end, endTangent);
        break;
    case ElementKind::Arc:
        result = CCircle(CircleOf(first), end, endTangent);
        break;
    case ElementKind::Other:
        break;
    }
    *this = result;
}

// ---- full circles ----

CCircle::CCircle(const CVertex& a, const CVertex& b, const CVertex& c) : CCircle()
{
    const CLine bisectorAB(CVertex(a, b), PerpendicularXY(b - a));
    const CLine bisectorAC(CVertex(a, c), PerpendicularXY(c - a));
    m_Center = ClosestPointOfLines(bisectorAB, bisectorAC, 0);
    m_Radius = PointDistance(m_Center, a);
    if (CrossProduct(b - a, c - a).z < 0.0)
        m_Radius = -m_Radius;
    ResetEnds();
}

CCircle::CCircle(const CVertex& centre, const CLine& line) : CCircle()
{
    m_Center = centre;
    m_Radius = line.SignedDistance(centre);
    if (CrossProduct(line.m_Point - centre, line.m_Direction).z < 0.0)
        m_Radius = -m_Radius;
    ResetEnds();
}

CCircle::CCircle(const CVertex& centre, const CGeo& straight) : CCircle()
{
    if (KindOf(straight) == ElementKind::Straight)
        *this = CCircle(centre, CLine(straight));
}

CCircle::CCircle(const CVertex& point, const CVektor& tangent, double radius) : CCircle()
{
    m_Center = point + radius * Normalize(PerpendicularXY(tangent));
    m_StartPoint = point;
    m_EndPoint = point;
    m_Radius = radius;
}

// ---- circles touching three elements ----

CCircle::CCircle(const CGeo& element1, const CGeo& element2, const CGeo& element3) : CCircle()
{
    std::vector<CLine> lines;
    std::vector<CCircle> arcs;
    for (const CGeo* g : {&element1, &element2, &element3}) {
        const ElementKind kind = KindOf(*g);
        if (kind == ElementKind::Straight)
            lines.emplace_back(*g);
        else if (kind == ElementKind::Arc)
            arcs.push_back(CircleOf(*g));
    }
    CCircle result;
    if (lines.size() == 3)
        result = CCircle(lines[0], lines[1], lines[2]);
    else if (lines.size() == 2 && arcs.size() == 1)
        result = CCircle(lines[0], lines[1], arcs[0]);
    else if (lines.size() == 1 && arcs.size() == 2)
        result = CCircle(lines[0], arcs[0], arcs[1]);
    else if (arcs.size() == 3)
        result = CCircle(arcs[0], arcs[1], arcs[2]);
    *this = result;
}

CCircle::CCircle(const CLine& line1, const CLine& line2, const CLine& line3) : CCircle()
{
    const CVektor& d1 = line1.m_Direction;
    const CVektor& d3 = line3.m_Direction;
    const CVertex a = ClosestPointOfLines(line1, line2, 0);
    const CVertex b = ClosestPointOfLines(line2, line3, 0);
    // Cotangents of half the corner angles at a and b.
    const CVertex cornerA[3] = {a - d1, a, b};
    const CVertex cornerB[3] = {a, b, b + d3};
    const double den = CornerSharpness(cornerA) + CornerSharpness(cornerB);
    if (!(den > kDegenerateTol))
        return;
    double r = PointDistance(a, b) / den;
    if (CrossProduct(d1, b - a).z < 0.0)
        r = -r;
    m_Radius = r;
    m_Center = ClosestPointOfLines(ShiftedLeft(line1, r), ShiftedLeft(line3, r), 0);
    SetStartByTangent(d1);
    SetEndByTangent(d3);
}

CCircle::CCircle(const CLine& line1, const CLine& line2, const CCircle& arc) : CCircle()
{
    const CVektor& d1 = line1.m_Direction;
    const CVektor& d2 = line2.m_Direction;
    const CVertex x = ClosestPointOfLines(line1, line2, 0);
    const CVektor v = arc.m_Center - x;
    const double D = VectorLengthXY(v);
    const double h = VectorAngle(d1, d2) / 2.0;
    const double s1 = std::sin(h + VectorAngle(d1, v));
    const double c = std::cos(h);
    const double q = std::sin(h) * std::sin(h);
    const double sigma = CrossProduct(d1, d2).z < 0.0 ? -1.0 : 1.0;
    const double rho = -sigma * arc.m_Radius;
    const double w = rho * rho + 2.0 * rho * c * s1 * D + (s1 * s1 - q) * D * D;
    if (!(q > kDegenerateTol) || w < 0.0)
        return;
    const double r0 = (D * s1 + rho * c - std::sqrt(w)) * c / q;
    m_Radius = sigma * r0;
    m_Center = ClosestPointOfLines(ShiftedLeft(line1, r0), ShiftedLeft(line2, r0), 0);
    SetStartByTangent(d1);
    SetEndPoint(CircleCircleMeetPoint(*this, arc, 0.0));
}

CCircle::CCircle(const CLine& line, const CCircle& arc1, const CCircle& arc2) : CCircle()
{
    const CVektor& d = line.m_Direction;
    const CLine m(arc1.m_Center, arc2.m_Center);
    const CVertex x = ClosestPointOfLines(line, m, 0);
    const double sigma = CrossProduct(d, m.m_Direction).z < 0.0 ? -1.0 : 1.0;
    const double rho1 = -sigma * arc1.m_Radius;
    const double rho2 = -sigma * arc2.m_Radius;
    const double delta = rho2 - rho1;
    const double e = DistanceXY(x, arc1.m_Center);
    const double D2 = SquaredDistanceXY(arc1.m_Center, arc2.m_Center);
    const double D = std::sqrt(D2);
    if (!(D2 > kDegenerateTol))
        return;
    const double s = std::sin(VectorAngle(d, m.m_Direction));
    const double k = s * D + delta;
    double r0;
    if (std::fabs(k) <= GEO_TOL) {
        r0 = kHugeRadius;
    } else {
        const double w = (D2 - delta * delta) * (1.0 - s * s) * (s * e + rho1) * (s * e + rho2 + s * D);
        if (w < 0.0)
            r0 = 0.0;
        else
            r0 = (D * (std::sqrt(w) + (D * rho1 - e * delta) * (1.0 - s * s)) +
                  k * ((D2 - (rho1 + rho2) * delta) / 2.0 + D * e)) /
                 (k * k);
    }
    m_Radius = sigma * r0;
    const double t = 0.5 - ((rho1 + rho2) / 2.0 + r0) * delta / D2;
    const CVertex p = arc1.m_Center + t * (arc2.m_Center - arc1.m_Center);
    m_Center = ClosestPointOfLines(ShiftedLeft(line, r0), CLine(p, PerpendicularXY(arc2.m_Center - arc1.m_Center)), 0);
    SetStartByTangent(d);
    SetEndPoint(CircleCircleMeetPoint(*this, arc2, 0.0));
}

CCircle::CCircle(const CCircle& arc1, const CCircle& arc2, const CCircle& arc3) : CCircle()
{
    // Centre X and signed radius r with |X - Ai| = |r - Ri| for the three
    // arcs (the centre on each concentric circle of radius Ri - r).
    // Subtracting the first equation from the others leaves two linear
    // equations, X = X0 + r X1; the first then gives a quadratic in r, of
    // whose roots the smaller radius is taken.
    const CVertex& a1 = arc1.m_Center;
    const CVektor u = arc2.m_Center - a1;
    const CVektor v = arc3.m_Center - a1;
    const double R1 = arc1.m_Radius, R2 = arc2.m_Radius, R3 = arc3.m_Radius;
    const double det = u.x * v.y - u.y * v.x;
    if (!(std::fabs(det) > kDegenerateTol * (SquaredLengthXY(u) + SquaredLengthXY(v))))
        return;
    // Relative to a1: 2 X'.u - 2 r (R2 - R1) = |u|^2 - R2^2 + R1^2, same for v.
    const double bu = (SquaredLengthXY(u) - R2 * R2 + R1 * R1) / 2.0;
    const double bv = (SquaredLengthXY(v) - R3 * R3 + R1 * R1) / 2.0;
    const double ku = R2 - R1;
    const double kv = R3 - R1;
    // X' = p0 + r p1 (Cramer's rule).
    const double p0x = (bu * v.y - bv * u.y) / det;
    const double p0y = (u.x * bv - v.x * bu) / det;
    const double p1x = (ku * v.y - kv * u.y) / det;
    const double p1y = (u.x * kv - v.x * ku) / det;
    // |p0 + r p1|^2 = (r - R1)^2.
    const double qa = p1x * p1x + p1y * p1y - 1.0;
    const double qb = 2.0 * (p0x * p1x + p0y * p1y + R1);
    const double qc = p0x * p0x + p0y * p0y - R1 * R1;
    double r;
    if (std::fabs(qa) <= kDegenerateTol) {
        if (!(std::fabs(qb) > kDegenerateTol))
            return;
        r = -qc / qb;
    } else {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc < 0.0)
            return;
        const double root = std::sqrt(disc);
        const double ra = (-qb + root) / (2.0 * qa);
        const double rb = (-qb - root) / (2.0 * qa);
        r = std::fabs(ra) <= std::fabs(rb) ? ra : rb;
    }
    m_Radius = r;
    m_Center = CVertex(a1.x + p0x + r * p1x, a1.y + p0y + r * p1y, a1.z);
    m_StartPoint = TangentPointOnArc(m_Center, r, arc1);
    m_EndPoint = TangentPointOnArc(m_Center, r, arc3);
    // The arc runs through its touching point with the second arc.
    const double t2 = GetParamOfPoint(TangentPointOnArc(m_Center, r, arc2));
    if (t2 < 0.0 || t2 > 1.0)
        Reverse();
}
