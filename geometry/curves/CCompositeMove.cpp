// Moving parts of a contour: clearances, ranges, cuts, steps, shifted
// edges and raised or widened arcs.
#include "geometry/curves/CComposite.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/curves/CCircle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// The slack of a meet point beyond the end of the first element.
constexpr double kMoveMeetSlack = 1.000001;
// Directions with a y below this count as horizontal.
constexpr double kMoveFlatY = 1e-20;
// Elements that an edge shift may reconnect to carry at least this tag.
constexpr int kShiftTag = 1;
// Corner radii restored after a shift are limited to this size.
constexpr double kMaxCornerRadius = 6.0;

} // namespace

// ---- moving parts of a contour: clearances, ranges, steps ----

namespace {

// Radii for re-rounding corners after a move stay within this magnitude.
constexpr double kMaxRadius = 6.0;
// The corner radius of a cut at a point element.
constexpr double kCutRadius = 0.001;
// A start point nearer the line than this does not limit a shift.
constexpr double kShiftSlack = 0.001;

// Distance of p from the line (unsigned).
double LineDistance(const CLine& l, const CVertex& p)
{
    return std::fabs(CrossProduct(l.m_Direction, p - l.m_Point).z);
}

// The side of p relative to the line: +1 left, -1 right, 0 on it.
int SideOf(const CLine& l, const CVertex& p)
{
    const double z = CrossProduct(l.m_Direction, p - l.m_Point).z;
    return z > 0.0 ? 1 : (z < 0.0 ? -1 : 0);
}

// The point of an element that bounds a line moving sideways: an arc's point
// with a tangent parallel to the line (when it lies on the arc), else p.
CVertex BoundingPoint(const CGeo& g, const CLine& l, const CVertex& p)
{
    if (!g.IsCircle())
        return p;
    const CCircle arc = CircleOf(g);
    const CVertex t = CircleTangentPoint(arc, l.m_Direction);
    const double u = arc.GetParamOfPoint(t);
    return (u >= -GEO_TOL && u <= kMoveMeetSlack) ? t : p;
}

// The hit nearest the line's point among the segment elements from..to:
// the element's index (-1 for none) and the point.
struct Hit {
    int index = -1;
    CVertex point;
};

Hit NearestHit(const CComposite& c, const CLine& line, int from, int to)
{
    double best = DBL_MAX;
    Hit result;
    for (int i = std::max(from, 0); i <= to && i < c.Count(); ++i) {
        const CGeo& g = c.Element(i);
        if (g.IsVertex())
            continue;
        const double t = g.IntersectParam(line);
        if (t < 0.0)
            continue;
        const CVertex p = g.GetPointAt(t);
        const double s = DotProduct(line.m_Direction, p - line.m_Point);
        if (s >= 0.0 && s < best) {
            best = s;
            result.index = i;
            result.point = p;
        }
    }
    return result;
}

} // namespace

int CComposite::IsCuttable(int i, double angle, double limit) const
{
    const CGeo& g = Element(i);
    const CVektor u(angle);
    CVertex touch;
    CVektor t1;
    CVektor t2;
    if (g.IsCircle() && g.GetRadius() >= 0.0) {
        touch = CircleTangentPoint(CircleOf(g), u);
        t1 = g.GetStartDirection();
        t2 = g.GetEndDirection();
    } else if (g.IsVertex()) {
        const int p = PrevSegment(i);
        const int n = NextSegment(i);
        if (p < 0 || n < 0)
            return 0;
        touch = g.GetStartPoint();
        t1 = Element(p).GetEndDirection();
        t2 = Element(n).GetStartDirection();
    } else {
        return 0;
    }
    if (touch.y > limit)
        return 0;
    if (VectorAngle(u, t1) <= DEG_0_1 || VectorAngle(u, t2) <= DEG_0_1)
        return 0;
    const double z1 = CrossProduct(t1, u).z;
    const double z2 = CrossProduct(t2, u).z;
    return (z1 > 0.0 && z2 < 0.0) || (z1 < 0.0 && z2 > 0.0) ? 1 : 0;
}

int CComposite::CutStep(int i, double angle, double depth)
{
    if (!IsCuttable(i, angle, DBL_MAX))
        return -1;
    const CVektor u(angle);
    const double s = TurnSign(i, i);
    const CVektor w = Normalize(PerpendicularXY(u)) * (depth * s);
    const int tag = Element(i).m_Tag;
    const CGeo& g = Element(i);
    CVertex touch = g.GetStartPoint();
    double radius = s * kCutRadius;
    if (g.IsCircle()) {
        touch = CircleTangentPoint(CircleOf(g), u);
        radius = std::clamp(g.GetRadius(), -kMaxRadius, kMaxRadius);
    }
    const double ub = IntersectLineNearest(CLine(touch + w, u));
    const double ua = IntersectLineNearest(CLine(touch + w, u * -1.0));
    if (ua < 0.0 || ub < 0.0)
        return -1;
    const double lo = std::min(ua, ub);
    const double hi = std::max(ua, ub);
    const CVertex pa = PointAt(lo);
    const CVertex pb = PointAt(hi);
    SplitAt(hi);
    const int ia = int(lo);
    SplitAt(ia + Element(ia).GetParamOfPoint(pa));
    // The elements that now end at pa and start at pb.
    int a = -1;
    for (int k = std::max(ia - 1, 0); k < Count() && a < 0; ++k)
        if (!Element(k).IsVertex() && PointDistance(Element(k).GetEndPoint(), pa) < GEO_TOL)
            a = k;
    int b = -1;
    for (int k = a + 1; a >= 0 && k < Count() && b < 0; ++k)
        if (!Element(k).IsVertex() && PointDistance(Element(k).GetStartPoint(), pb) < GEO_TOL)
            b = k;
    if (a < 0 || b < 0)
        return -1;
    CComposite cut;
    auto add = [&](std::unique_ptr<CGeo> e) {
        e->m_Tag = tag;
        cut.Add(std::move(e));
    };
    add(std::make_unique<CGeoVertex>(pa));
    add(std::make_unique<CEdge>(pa, pb));
    add(std::make_unique<CGeoVertex>(pb));
    ReplaceRange(a, b, cut);
    int pointA = -1;
    int pointB = -1;
    for (int k = 0; k < Count(); ++k) {
        if (!Element(k).IsVertex())
            continue;
        if (pointA < 0 && PointDistance(Element(k).GetStartPoint(), pa) < GEO_TOL)
            pointA = k;
        else if (PointDistance(Element(k).GetStartPoint(), pb) < GEO_TOL)
            pointB = k;
    }
    const CGeo* edge = pointA >= 0 && pointA + 1 < Count() ? &Element(pointA + 1) : nullptr;
    if (pointB >= 0)
        SetCornerRadius(pointB, radius);
    if (pointA >= 0)
        SetCornerRadius(pointA, radius);
    RemovePoints();
    if (CountSegments() > 0)
        SnapPointsToNeighbours();
    return edge ? IndexOf(edge) : -1;
}

double CComposite::GetShiftRoom(int i, double d) const
{
    const CGeo& g = Element(i);
    const CLine l(g.GetStartPoint(), g.GetStartDirection());
    const int wanted = d < 0.0 ? 1 : -1;
    double room = DBL_MAX;
    auto decide = [&](int k, const CVertex& p) {
        if (SideOf(l, p) != wanted)
            return false;
        const CGeo& e = Element(k);
        if (e.IsCircle() && e.GetRadius() < 0.0) {
            const CVertex t = BoundingPoint(e, l, p);
            if (PointDistance(t, p) > 0.0) {
                room = std::min(room, LineDistance(l, t));
                return true;
            }
        }
        const double dist = LineDistance(l, p);
        if (dist > kShiftSlack) {
            room = std::min(room, dist);
            return true;
        }
        return false;
    };
    for (int k = PrevSegment(i); k >= 0; k = PrevSegment(k))
        if (decide(k, Element(k).GetStartPoint()))
            break;
    for (int k = NextSegment(i); k >= 0; k = NextSegment(k))
        if (decide(k, Element(k).GetEndPoint()))
            break;
    return room == DBL_MAX ? DBL_MAX : std::copysign(room, d);
}

double CComposite::GetLineClearance(int a, int b, const CLine& line, double d) const
{
    double room = std::fabs(d);
    const int toward = d < 0.0 ? 1 : -1; // left for d < 0
    auto turnsToward = [&](const CVektor& v) {
        if (VectorAngle(v, line.m_Direction) <= DEG_0_1)
            return false;
        const double z = CrossProduct(line.m_Direction, v).z;
        return (z > 0.0 ? 1 : -1) == toward;
    };
    for (int k = PrevSegment(a); k >= 0; k = PrevSegment(k)) {
        const CGeo& g = Element(k);
        if (!turnsToward(g.GetStartDirection() * -1.0))
            break;
        room = std::min(room, LineDistance(line, BoundingPoint(g, line, g.GetStartPoint())));
    }
    for (int k = NextSegment(b); k >= 0; k = NextSegment(k)) {
        const CGeo& g = Element(k);
        if (!turnsToward(g.GetEndDirection()))
            break;
        room = std::min(room, LineDistance(line, BoundingPoint(g, line, g.GetEndPoint())));
    }
    return std::copysign(room, d);
}

double CComposite::GetEdgeClearance(int i, double d) const
{
    const CGeo& g = Element(i);
    if (!g.IsEdge())
        return 0.0;
    return GetLineClearance(i, i, CLine(g.GetStartPoint(), g.GetStartDirection()), d);
}

int CComposite::ReconnectEnd(int i, int side, double level)
{
    (void)level; // no horizontal limit applies to a plain reconnection
    const bool front = side < 0;
    int fixed = front ? PrevSegment(i) : NextSegment(i);
    const int moved = Element(i).IsVertex() ? (front ? NextSegment(i) : PrevSegment(i)) : i;
    if (fixed < 0 || moved < 0)
        return 1;
    // The radii of the arcs passed (0 for none: the corner stays sharp).
    double positive = 0.0;
    double negative = 0.0;
    bool metContour = false;
    Hit hit;
    CVertex j;
    for (;;) {
        const CGeo& f = Element(fixed);
        if (f.IsCircle()) {
            const double r = f.GetRadius();
            if (r > 0.0)
                positive = std::min(r, kMaxRadius);
            else
                negative = std::max(r, -kMaxRadius);
        }
        // The line along the fixed element, running toward the moved part.
        const CLine fl = front ? CLine(f.GetStartPoint(), f.GetStartDirection())
                               : CLine(f.GetEndPoint(), f.GetEndDirection() * -1.0);
        hit = front ? NearestHit(*this, fl, moved, Count() - 1) : NearestHit(*this, fl, 0, moved);
        metContour = hit.index >= 0;
        if (metContour) {
            j = hit.point;
        } else {
            const CGeo& m = Element(moved);
            const CLine ml = front ? CLine(m.GetStartPoint(), m.GetStartDirection())
                                   : CLine(m.GetEndPoint(), m.GetEndDirection());
            j = ClosestPointOfLines(fl, ml, 1);
        }
        if (DotProduct(j - fl.m_Point, fl.m_Direction) > GEO_TOL)
            break;
        // This fixed element cannot reach the moved part: it shrinks to its
        // far end and the next one is tried.
        const CVertex farEnd = front ? f.GetStartPoint() : f.GetEndPoint();
        SetToPoint(fixed, farEnd);
        fixed = front ? PrevSegment(fixed) : NextSegment(fixed);
        if (fixed < 0)
            return 0;
    }
    const int fixedTag = Element(fixed).m_Tag;
    int point = -1;
    if (front) {
        int m = moved;
        if (metContour) {
            const int h = hit.index;
            Element(h).SetStartPoint(j);
            DeleteElements(fixed + 1, h - fixed - 1);
            m = fixed + 1;
        } else if (Element(m).IsEdge()) {
            Element(m).SetStartPoint(j);
        } else {
            auto e = std::make_unique<CEdge>(j, Element(m).GetStartPoint());
            e->m_Tag = Element(m).m_Tag;
            InsertAt(m, std::move(e));
        }
        CGeo& f = Element(fixed);
        if (f.IsEdge()) {
            f.SetEndPoint(j);
        } else {
            auto e = std::make_unique<CEdge>(f.GetEndPoint(), j);
            e->m_Tag = fixedTag;
            InsertAt(++fixed, std::move(e));
        }
        auto p = std::make_unique<CGeoVertex>(j);
        p->m_Tag = fixedTag;
        point = fixed + 1;
        InsertAt(point, std::move(p));
    } else {
        if (metContour) {
            const int h = hit.index;
            Element(h).SetEndPoint(j);
            DeleteElements(h + 1, fixed - h - 1);
            fixed = h + 1;
        } else if (Element(moved).IsEdge()) {
            Element(moved).SetEndPoint(j);
        } else {
            auto e = std::make_unique<CEdge>(Element(moved).GetEndPoint(), j);
            e->m_Tag = Element(moved).m_Tag;
            InsertAt(moved + 1, std::move(e));
            ++fixed;
        }
        CGeo& f = Element(fixed);
        if (f.IsEdge()) {
            f.SetStartPoint(j);
        } else {
            auto e = std::make_unique<CEdge>(j, f.GetStartPoint());
            e->m_Tag = fixedTag;
            InsertAt(fixed, std::move(e));
        }
        auto p = std::make_unique<CGeoVertex>(j);
        p->m_Tag = fixedTag;
        point = fixed;
        InsertAt(point, std::move(p));
    }
    if (point > 0)
        DropDegenerateElement(point - 1);
    if (point + 1 < Count())
        DropDegenerateElement(point + 1);
    const double radius = metContour ? positive : negative;
    if (radius != 0.0)
        SetCornerRadius(point, radius);
    return 1;
}

int CComposite::MoveRange(int a, int b, const CVektor& v, double level)
{
    if (b >= Count() - 1) {
        TranslateRange(a, Count() - 1, v);
        ReconnectEnd(a, -1, level);
    } else {
        TranslateRange(a, b, v);
        ReconnectEnd(b, 1, level); // the back first: the front keeps its indices
        ReconnectEnd(a, -1, level);
    }
    if (CountSegments() > 0)
        SnapPointsToNeighbours();
    // The joint at the front of the moved range.
    int joint = std::min(a, Count() - 1);
    while (joint > 0 && !Element(joint).IsVertex() && Element(joint - 1).IsVertex())
        --joint;
    const int arc = Element(joint).IsCircle() ? joint : ArcBefore(joint);
    if (arc >= 0)
        return arc;
    const int before = PrevSegment(joint);
    return before >= 0 ? before : joint;
}

int CComposite::RaiseArc(int i, double dy)
{
    if (!Element(i).IsCircle() || TurnSign(i, i) < 1.0)
        return -1;
    const int p = PrevSegment(i);
    const int n = NextSegment(i);
    const int a = p >= 0 && Element(p).IsEdge() ? p : i;
    const int b = n >= 0 && Element(n).IsEdge() ? n : i;
    // The clearances of the range's end lines on the side away from the
    // move; the range moves by the full dy.
    const CGeo& ga = Element(a);
    const CGeo& gb = Element(b);
    GetLineClearance(a, b, CLine(ga.GetStartPoint(), ga.GetStartDirection()), -dy);
    GetLineClearance(a, b, CLine(gb.GetEndPoint(), gb.GetEndDirection()), -dy);
    return MoveRange(a, b, VEC_Y * dy, DBL_MAX);
}

int CComposite::ShiftEdge(int i, double d, double level)
{
    if (std::fabs(d) < GEO_TOL)
        return i;
    const double room = GetShiftRoom(i, d);
    if (std::fabs(room) < std::fabs(d))
        d = room;
    const CGeo& g = Element(i);
    if (!g.IsEdge())
        return -1;
    // No room left: nothing to move.
    if (std::fabs(d) < GEO_TOL)
        return i;
    return g.GetStartDirection().y > 0.0 ? ShiftEdgeUp(i, d, level) : ShiftEdgeDown(i, d, level);
}

int CComposite::ShiftEdgeUp(int i, double d, double level)
{
    // The mirror image of the downward case: mirrored about x = 0 and run
    // backwards, the upward edge runs down with the same side to its right.
    MirrorReversed();
    const int n = Count();
    const int result = ShiftEdgeDown(n - 1 - i, d, level);
    MirrorReversed();
    return result < 0 ? -1 : std::clamp(Count() - 1 - result, 0, std::max(Count() - 1, 0));
}

double CComposite::NearestTaggedHitBefore(const CLine& line, int limit) const
{
    // Copies of the candidates in a scratch contour; the hit is mapped back.
    CComposite candidates;
    std::vector<int> index;
    for (int j = 0; j < std::min(limit, Count()); ++j) {
        const CGeo& e = Element(j);
        if (e.IsVertex() || e.m_Tag < kShiftTag)
            continue;
        std::unique_ptr<CGeo> copy(CopyGeo(e));
        if (!copy)
            continue;
        candidates.Add(std::move(copy));
        index.push_back(j);
    }
    const double u = candidates.IntersectLineNearest(line);
    if (u < 0.0)
        return -1.0;
    const int k = std::min(int(u), int(index.size()) - 1);
    return index[size_t(k)] + (u - k);
}

int CComposite::ShiftEdgeDown(int i, double d, double level)
{
    const CGeo& g = Element(i);
    const CVektor dir = Normalize(g.GetStartDirection());
    const CVektor shift = PerpendicularXY(dir) * -d;
    const CVertex cs = g.GetStartPoint() + shift;
    const CVertex m(cs, g.GetEndPoint() + shift);
    const int tag = g.m_Tag;
    const int startMark = g.GetStartMark();
    const int endMark = g.GetEndMark();

    // The front end: where the moved edge's line meets the contour ahead.
    const double uf = IntersectLineNearest(CLine(m, dir));
    // A line that meets nothing ahead (the edge moved off the next
    // element): the edge is translated and reconnected at both ends.
    if (uf < 0.0) {
        MoveRange(i, i, shift, level);
        return std::min(i, Count() - 1);
    }
    const int he = std::min(int(uf), Count() - 1);
    if (Element(he).m_Tag < kShiftTag || he <= i)
        return -1;
    const CVertex e = PointAt(uf);

    // The back end: the line back along the edge, or the level line from
    // where that line crosses it, meets a tagged element before the
    // nearest right-turning arc before the edge; the later hit wins.
    const int rightArc = RightArcBefore(i);
    const int limit = rightArc >= 0 ? rightArc : i;
    const double ub = NearestTaggedHitBefore(CLine(m, dir * -1.0), limit);
    double uw = -1.0;
    CVertex k;
    if (std::fabs(dir.y) > kMoveFlatY) {
        k = m + dir * ((level - m.y) / dir.y);
        uw = NearestTaggedHitBefore(CLine(k, VEC_MX), limit);
    }
    if (ub < 0.0 && uw < 0.0) {
        MoveRange(i, i, shift, level);
        return std::min(i, Count() - 1);
    }
    const bool viaLevel = uw > ub;
    const double uStart = viaLevel ? uw : ub;
    const int hb = std::min(int(uStart), Count() - 1);
    const CVertex hit = PointAt(uStart);
    // Radii of the corners to restore: the right-turning arc that the back
    // end cuts away, the left-turning arc before the front end.
    const double backRadius = rightArc >= 0 ? std::max(Element(rightArc).GetRadius(), -kMaxCornerRadius)
                                            : -kMaxCornerRadius;
    const int leftArc = LeftArcBefore(he);
    const double frontRadius = leftArc > i ? std::min(Element(leftArc).GetRadius(), kMaxCornerRadius) : 0.0;
    const int frontStart = leftArc > i ? Element(leftArc).GetStartMark() : -1;
    const int frontEnd = leftArc > i ? Element(leftArc).GetEndMark() : -1;

    CComposite scratch;
    auto add = [&](std::unique_ptr<CGeo> el) {
        scratch.Add(std::move(el));
    };
    auto corner = std::make_unique<CGeoVertex>(hit);
    corner->m_Tag = tag;
    add(std::move(corner));
    CVertex from = hit;
    if (viaLevel) {
        auto run = std::make_unique<CEdge>(hit, k);
        run->m_Tag = 0;
        add(std::move(run));
        auto kink = std::make_unique<CGeoVertex>(k);
        kink->m_Tag = tag;
        add(std::move(kink));
        from = k;
    }
    auto edge = std::make_unique<CEdge>(from, e);
    edge->m_Tag = tag;
    edge->SetStartMark(startMark);
    edge->SetEndMark(endMark);
    add(std::move(edge));
    auto end = std::make_unique<CGeoVertex>(e);
    end->m_Tag = tag;
    end->SetStartMark(frontStart);
    end->SetEndMark(frontEnd);
    add(std::move(end));
    for (int j = 0; j < scratch.Count(); ++j)
        if (!scratch.Element(j).IsVertex())
            scratch.DropDegenerateElement(j);

    const int c = PrevSegment(hb + 1);
    const int merged = ReplaceRange(hb, he, scratch);
    // The point elements at both ends of the inserted part.
    auto pointAt = [&](const CVertex& p, int from) {
        for (int j = std::max(from, 0); j < Count(); ++j)
            if (Element(j).IsVertex() && PointDistance(Element(j).GetStartPoint(), p) < GEO_TOL)
                return j;
        return -1;
    };
    // The corners, from the front back so that the earlier indices stay:
    // the front one with the left-turning arc's radius, the kink at the
    // level line with the cut right-turning arc's radius grown by the
    // shift, the back one with that arc's size on the side it turns to.
    const int lastHit = pointAt(e, std::max(c, 0));
    if (!(merged & 2) && frontRadius > 0.0 && lastHit >= 0)
        SetCornerRadius(lastHit, frontRadius);
    if (viaLevel) {
        const int kink = pointAt(k, std::max(c, 0));
        if (kink >= 0)
            SetCornerRadius(kink, std::max(backRadius - std::fabs(d), -kMaxCornerRadius));
    }
    const int first = pointAt(hit, std::max(c, 0));
    if (!(merged & 1) && first >= 0) {
        const double turn = TurnSign(first, first);
        if (turn != 0.0)
            SetCornerRadius(first, std::copysign(std::fabs(backRadius), turn));
    }
    RemovePoints();
    SplitArcsAtYExtremes();
    // The element after the moved edge (on the moved edge's line).
    for (int j = std::max(c, 0); j < Count(); ++j) {
        const CGeo& el = Element(j);
        if (el.IsEdge() && VectorLength(CrossProduct(el.GetStartPoint() - m, dir)) < GEO_TOL &&
            VectorLength(CrossProduct(el.GetStartDirection(), dir)) < GEO_TOL)
            return std::min(j + 1, Count() - 1);
    }
    return std::min(std::max(c + 1, 0), Count() - 1);
}

int CComposite::WidenArcTop(int i, double b, double level)
{
    const CGeo& g = Element(i);
    if (!g.IsCircle())
        return -1;
    auto flat = [](double y) { return std::fabs(y) < GEO_TOL ? 0.0 : y; };
    const CVektor u = g.GetStartDirection();
    const CVektor v = g.GetEndDirection();
    const double sy = flat(u.y);
    const double ey = flat(v.y);
    if ((sy > 0.0 && ey > 0.0) || (sy < 0.0 && ey < 0.0) || (sy == 0.0 && ey == 0.0))
        return StretchAlongX(i, b);
    const CCircle arc = CircleOf(g);
    const CVertex t = CircleTangentPointAtAngle(arc, 0.0);
    Element(i).m_Tag = 0;
    if (level - t.y > GEO_TOL) {
        // Room above the top: the arc's corner moves, by less where the
        // arc's end directions allow less.
        const double z = CrossProduct(u, v).z;
        double step = b;
        const double allowed = std::min(b, level - t.y);
        const double need = z != 0.0 ? std::fabs(sy * b * ey / z) : 0.0;
        if (need > allowed && need > 0.0)
            step = b * allowed / need;
        return StretchAlongX(i, step);
    }
    // Open the contour at the top and close the gap with a level edge.
    const double u0 = i + arc.GetParamOfPoint(t);
    SplitAt(u0);
    const int k = i + 1;
    if (k >= Count())
        return -1;
    TranslateRange(k, Count() - 1, VEC_X * b);
    auto e = std::make_unique<CEdge>(t, t + VEC_X * b);
    e->m_Tag = 0;
    InsertElementWithMarks(k, std::move(e));
    RenumberAll();
    return k;
}
