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

#include "geometry/primitives/CLine.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/core/NumericHelpers.h"

#include <cmath>
#include <vector>

namespace {

// A fillet centre this close to the arc's centre (times |r|) has no
// direction to its tangent point: the fillet's other end is used.
constexpr double kCoincidentTol = 1e-10;
// Denominators of the construction formulas at or below this (relative to
// the lengths involved) mean the construction has no solution.
constexpr double kDegenerateTol = 1e-12;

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

// The arc built by the kind of the element: from its point, its carrying
// line or its arc; the default arc for any other kind.
template <class OnPoint, class OnLine, class OnArc>
CCircle ByKind(const CGeo& element, OnPoint onPoint, OnLine onLine, OnArc onArc)
{
    switch (KindOf(element)) {
    case ElementKind::Point:
        return onPoint(element.GetStartPoint());
    case ElementKind::Straight:
        return onLine(CLine(element));
    case ElementKind::Arc:
        return onArc(CircleOf(element));
    case ElementKind::Other:
        break;
    }
    return CCircle();
}

double SignOrPlus(double r)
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

CCircle::CCircle(const CGeo& first, const CGeo& second, double radius)
    : CCircle(ByKind(
          first, [&](const CVertex& p) { return CCircle(p, second, radius); },
          [&](const CLine& l) { return CCircle(l, second, radius); },
          [&](const CCircle& arc) {
              return ByKind(
                  second, [&](const CVertex& p) { return CCircle(arc, p, radius); },
                  [&](const CLine& l) { return ArcLineFillet(arc, l, radius); },
                  [&](const CCircle& other) { return CCircle(arc, other, radius); });
          }))
{
}

CCircle::CCircle(const CGeo& first, const CLine& line, double radius)
    : CCircle(ByKind(
          first, [&](const CVertex& p) { return CCircle(p, line, radius); },
          [&](const CLine& l) { return CCircle(l, line, radius); },
          [&](const CCircle& arc) { return ArcLineFillet(arc, line, radius); }))
{
}

CCircle::CCircle(const CLine& line, const CGeo& second, double radius)
    : CCircle(ByKind(
          second, [&](const CVertex& p) { return CCircle(line, p, radius); },
          [&](const CLine& l) { return CCircle(line, l, radius); },
          [&](const CCircle& arc) { return CCircle(line, arc, radius); }))
{
}

CCircle::CCircle(const CGeo& first, const CCircle& arc, double radius)
    : CCircle(ByKind(
          first, [&](const CVertex& p) { return CCircle(p, arc, radius); },
          [&](const CLine& l) { return CCircle(l, arc, radius); },
          [&](const CCircle& a) { return CCircle(a, arc, radius); }))
{
}

// ---- arcs of a given radius between a point and an element ----

CCircle::CCircle(const CVertex& start, const CVertex& end, double radius) : CCircle()
{
    // The centre lies on the perpendicular bisector of start-end, on the
    // left of start -> end for r > 0: the earlier meeting along -r times the
    // perpendicular. Too far apart: the point at |r| from start towards end.
    const CLine bisector(CVertex(start, end), -radius * PerpendicularXY(end - start));
    *this = CCircle(LineCircleMeetPoint(bisector, CCircle(start, radius), 0.0), start, end, radius);
}

CCircle::CCircle(const CVertex& start, const CLine& line, double radius) : CCircle()
{
    const CVertex centre = CircleLineMeetPoint(CCircle(start, radius), ShiftedLeft(line, radius), 0.0);
    *this = CCircle(centre, start, TangentPointOnLine(centre, radius, line.m_Direction), radius);
}

CCircle::CCircle(const CVertex& start, const CCircle& arc, double radius) : CCircle()
{
    const CVertex centre = CircleCircleMeetPoint(CCircle(start, -radius), CCircle(arc, arc.m_Radius - radius), radius);
    *this = CCircle(centre, start, TangentPointOnArc(centre, radius, arc), radius);
}

CCircle::CCircle(const CVertex& start, const CGeo& second, double radius)
    : CCircle(ByKind(
          second, [&](const CVertex& p) { return CCircle(start, p, radius); },
          [&](const CLine& l) { return CCircle(start, l, radius); },
          [&](const CCircle& arc) { return CCircle(start, arc, radius); }))
{
}

CCircle::CCircle(const CLine& line, const CVertex& end, double radius) : CCircle()
{
    const CVertex centre = LineCircleMeetPoint(ShiftedLeft(line, radius), CCircle(end, radius), 0.0);
    *this = CCircle(centre, ProjectPointToLine(line, centre), end, radius);
}

CCircle::CCircle(const CCircle& arc, const CVertex& end, double radius) : CCircle()
{
    const CVertex centre = CircleCircleMeetPoint(CCircle(arc, arc.m_Radius - radius), CCircle(end, -radius), radius);
    *this = CCircle(centre, TangentPointOnArc(centre, radius, arc), end, radius);
}

CCircle::CCircle(const CGeo& first, const CVertex& end, double radius)
    : CCircle(ByKind(
          first, [&](const CVertex& p) { return CCircle(p, end, radius); },
          [&](const CLine& l) { return CCircle(l, end, radius); },
          [&](const CCircle& arc) { return CCircle(arc, end, radius); }))
{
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
    radius = SignOrPlus(e) * rho;
    centre = p + rho * s;
    return true;
}

} // namespace

CCircle::CCircle(const CVertex& start, const CVektor& startTangent, const CVertex& end) : CCircle()
{
    CVertex centre;
    double r;
    if (CentreOnNormal(start, startTangent, end, centre, r))
        *this = CCircle(centre, start, end, r);
}

CCircle::CCircle(const CVertex& start, const CVertex& end, const CVektor& endTangent) : CCircle()
{
    CVertex centre;
    double r;
    if (CentreOnNormal(end, endTangent, start, centre, r))
        *this = CCircle(centre, start, end, r);
}

CCircle::CCircle(const CLine& line, const CVertex& end, const CVektor& endTangent) : CCircle()
{
    const CVertex centre = CentreInCorner(end, endTangent, line);
    const double r = SideSign(line, end) * PointDistance(end, centre);
    *this = CCircle(centre, ProjectPointToLine(line, centre), end, r);
}

CCircle::CCircle(const CVertex& start, const CVektor& startTangent, const CLine& line) : CCircle()
{
    const CVertex centre = CentreInCorner(start, startTangent, line);
    const double r = SideSign(line, start) * PointDistance(start, centre);
    *this = CCircle(centre, start, ProjectPointToLine(line, centre), r);
}

CCircle::CCircle(const CCircle& arc, const CVertex& end, const CVektor& endTangent) : CCircle()
{
    CVertex centre;
    double r;
    if (CentreTouchingArc(arc, end, endTangent, centre, r))
        *this = CCircle(centre, CircleCircleMeetPoint(arc, CCircle(centre, r), 0.0), end, r);
}

CCircle::CCircle(const CVertex& start, const CVektor& startTangent, const CCircle& arc) : CCircle()
{
    CVertex centre;
    double r;
    if (CentreTouchingArc(arc, start, startTangent, centre, r))
        *this = CCircle(centre, start, CircleCircleMeetPoint(arc, CCircle(centre, r), 0.0), r);
}

CCircle::CCircle(const CVertex& start, const CVektor& startTangent, const CGeo& second)
    : CCircle(ByKind(
          second, [&](const CVertex& p) { return CCircle(start, startTangent, p); },
          [&](const CLine& l) { return CCircle(start, startTangent, l); },
          [&](const CCircle& arc) { return CCircle(start, startTangent, arc); }))
{
}

CCircle::CCircle(const CGeo& first, const CVertex& end, const CVektor& endTangent)
    : CCircle(ByKind(
          first, [&](const CVertex& p) { return CCircle(p, end, endTangent); },
          [&](const CLine& l) { return CCircle(l, end, endTangent); },
          [&](const CCircle& arc) { return CCircle(arc, end, endTangent); }))
{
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

namespace {

// One linear condition on the centre X (relative to a reference point O)
// and the signed radius r: a . (X - O) = b + k r.
struct TangencyRow {
    CVektor a;
    double b;
    double k;
};

// The circle runs along the line in its direction: its centre lies r to
// the left, n . (X - P) = r with n the line's left normal.
TangencyRow LineRow(const CLine& line, const CVertex& origin)
{
    const CVektor n = PerpendicularXY(Normalize(line.m_Direction));
    return {n, DotProduct(n, line.m_Point - origin), 1.0};
}

// Touching arc i and the reference arc (centre O, radius R0) in their
// senses: |X - Ai| = |r - Ri| and |X - O| = |r - R0|; their difference is
// linear: (Ai - O) . (X - O) = (|Ai - O|^2 - Ri^2 + R0^2) / 2 + (Ri - R0) r.
TangencyRow ArcRow(const CCircle& arc, const CVertex& origin, double r0)
{
    CVektor u = arc.m_Center - origin;
    u.z = 0.0;
    const double ri = arc.m_Radius;
    return {u, (SquaredLengthXY(u) - ri * ri + r0 * r0) / 2.0, ri - r0};
}

// The circle that satisfies both rows and touches the reference arc (centre
// origin, signed radius r0): the two rows give X - O = p0 + r p1, the arc a
// quadratic in r, of whose roots the smallest non-zero radius is taken.
// False when the rows are dependent or there is no real radius.
bool SolveTouchingCircle(const CVertex& origin, double r0, const TangencyRow& u, const TangencyRow& v,
                         CVertex& centre, double& radius)
{
    const double det = u.a.x * v.a.y - u.a.y * v.a.x;
    const double scale = SquaredLengthXY(u.a) + SquaredLengthXY(v.a);
    if (!(std::fabs(det) > kDegenerateTol * scale))
        return false;
    const double p0x = (u.b * v.a.y - v.b * u.a.y) / det;
    const double p0y = (u.a.x * v.b - v.a.x * u.b) / det;
    const double p1x = (u.k * v.a.y - v.k * u.a.y) / det;
    const double p1y = (u.a.x * v.k - v.a.x * u.k) / det;
    // |p0 + r p1|^2 = (r - r0)^2.
    const double qa = p1x * p1x + p1y * p1y - 1.0;
    const double qb = 2.0 * (p0x * p1x + p0y * p1y + r0);
    const double qc = p0x * p0x + p0y * p0y - r0 * r0;
    double roots[2];
    int n = 0;
    if (std::fabs(qa) <= kDegenerateTol) {
        if (std::fabs(qb) > kDegenerateTol)
            roots[n++] = -qc / qb;
    } else {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc >= 0.0) {
            const double root = std::sqrt(disc);
            roots[n++] = (-qb + root) / (2.0 * qa);
            roots[n++] = (-qb - root) / (2.0 * qa);
        }
    }
    bool found = false;
    for (int i = 0; i < n; ++i) {
        if (std::fabs(roots[i]) > GEO_TOL && (!found || std::fabs(roots[i]) < std::fabs(radius))) {
            radius = roots[i];
            found = true;
        }
    }
    if (!found)
        return false;
    centre = CVertex(origin.x + p0x + radius * p1x, origin.y + p0y + radius * p1y, origin.z);
    return true;
}

} // namespace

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
    CVertex centre;
    double r;
    const CVertex& o = arc.m_Center;
    if (!SolveTouchingCircle(o, arc.m_Radius, LineRow(line1, o), LineRow(line2, o), centre, r))
        return;
    m_Center = centre;
    m_Radius = r;
    SetStartByTangent(line1.m_Direction);
    SetEndPoint(TangentPointOnArc(centre, r, arc));
}

CCircle::CCircle(const CLine& line, const CCircle& arc1, const CCircle& arc2) : CCircle()
{
    CVertex centre;
    double r;
    const CVertex& o = arc1.m_Center;
    if (!SolveTouchingCircle(o, arc1.m_Radius, LineRow(line, o), ArcRow(arc2, o, arc1.m_Radius), centre, r))
        return;
    m_Center = centre;
    m_Radius = r;
    SetStartByTangent(line.m_Direction);
    SetEndPoint(TangentPointOnArc(centre, r, arc2));
}

CCircle::CCircle(const CCircle& arc1, const CCircle& arc2, const CCircle& arc3) : CCircle()
{
    CVertex centre;
    double r;
    const CVertex& o = arc1.m_Center;
    const double r1 = arc1.m_Radius;
    if (!SolveTouchingCircle(o, r1, ArcRow(arc2, o, r1), ArcRow(arc3, o, r1), centre, r))
        return;
    m_Center = centre;
    m_Radius = r;
    m_StartPoint = TangentPointOnArc(centre, r, arc1);
    m_EndPoint = TangentPointOnArc(centre, r, arc3);
}
