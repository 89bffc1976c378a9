// Corner rounding and contour clean-up: fillets at corners, changing and
// removing fillets, short-element clean-up, near-tangent joints, short arcs
// between arcs, bridges and tangent edges.
#include "geometry/curves/CComposite.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CLine.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/curves/CCircle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A corner that turns by less than this (radians) has nothing to round.
constexpr double kNoTurn = 1e-6;
// A radius change below this is not worth making.
constexpr double kRadiusChange = 0.001;
// RoundCorners keeps elements longer than this and makes arcs this long.
constexpr double kShortElement = 0.002;
// Slightly above kShortElement, so an arc rebuilt to this length passes the "longer than
// kShortElement" test and is not picked up again by the next pass of RoundCorners.
constexpr double kShortArcLength = 0.002002;
// An arc turning by less than this (radians) is straight.
constexpr double kRoundStraightTurn = 1e-10;
// RoundCorners gives up after this many passes (merge restarts included).
constexpr int kRoundCornersPasses = 60;
// Depth limit of the recursive smoothing of neighbouring joints.
constexpr int kSmoothDepth = 32;
// The re-fitting of two arcs in FitTangentEdge ends after this many rounds.
constexpr int kFitTangentRounds = 20;
// Parameters just outside [0, 1] that still count as on the element.
constexpr double kParamSlack = 1e-6;
// A coefficient of the tangency equation below this counts as 0.
constexpr double kNoCoefficient = 1e-14;

// Zero counts as positive, so the result can be used as a factor without wiping out the product.
double SignOf(double v)
{
    return v < 0.0 ? -1.0 : 1.0;
}

// The two arcs before and after a removed element re-fitted to touch: each
// keeps its far end and the ray from its centre to that end; both centres
// move along their rays by P and both radii shrink by P.
struct TouchingArcs {
    CCircle first;
    CCircle second;
    // Where the two arcs meet: the end of first and the start of second.
    CVertex touch;
};

// Squares the touching condition into a quadratic in P and takes the usable root nearest 0, which
// is the smallest change to the arcs. Returns false when no root leaves both radii above GEO_TOL;
// out is written only on success.
bool FitTouchingArcs(const CCircle& a1, const CCircle& a2, TouchingArcs& out)
{
    const CVertex s = a1.m_StartPoint;
    const CVertex e = a2.m_EndPoint;
    const double r1 = std::fabs(a1.m_Radius);
    const double r2 = std::fabs(a2.m_Radius);
    // Unit vector from the centre to the end that stays. Moving the centre by P along it and
    // shrinking the radius by P leaves that end on the circle.
    const CVektor n1 = Normalize(s - a1.m_Center);
    const CVektor n2 = Normalize(e - a2.m_Center);
    const CVektor dc = a1.m_Center - a2.m_Center;
    const CVektor m = n1 - n2;
    const bool sameSense = (a1.m_Radius > 0.0) == (a2.m_Radius > 0.0);
    // |dc + P m| = |r1 - r2| (same sense, internal touch) or r1 + r2 - 2P.
    double qa = DotProduct(m, m);
    double qb = 2.0 * DotProduct(dc, m);
    double qc = DotProduct(dc, dc);
    if (sameSense) {
        qc -= (r1 - r2) * (r1 - r2);
    } else {
        // Arcs of opposite sense touch from outside, and (sum - 2P)² = sum² - 4 sum P + 4P² is
        // subtracted term by term.
        const double sum = r1 + r2;
        qa -= 4.0;
        qb += 4.0 * sum;
        qc -= sum * sum;
    }
    double roots[2];
    int count = 0;
    // The quadratic can shrink to a linear equation. Centres (0,0) and (10,0), radii 4 and -4, far
    // ends on the outer sides: qa = 4 - 4 = 0, qb = 40 + 32 = 72, qc = 100 - 64 = 36, so P = -0.5.
    // The centres move to 0.5 and 9.5 and the radii grow to 4.5, which add up to the new distance
    // 9.
    if (std::fabs(qa) < kNoCoefficient) {
        if (std::fabs(qb) < kNoCoefficient)
            return false;
        roots[count++] = -qc / qb;
    } else {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc < 0.0)
            return false;
        const double w = std::sqrt(disc);
        roots[count++] = (-qb - w) / (2.0 * qa);
        roots[count++] = (-qb + w) / (2.0 * qa);
    }
    bool found = false;
    double best = 0.0;
    for (int k = 0; k < count; ++k) {
        const double p = roots[k];
        // Also sorts out roots that exist only because the condition was squared: with both radii
        // positive, r1 + r2 - 2P is a true distance.
        if (!(r1 - p > GEO_TOL && r2 - p > GEO_TOL))
            continue; // both arcs keep their sense
        if (!found || std::fabs(p) < std::fabs(best)) {
            best = p;
            found = true;
        }
    }
    if (!found)
        return false;
    // The equation worked with absolute radii; the sign, which carries the sense of the arc, is
    // put back here.
    const double q1 = SignOf(a1.m_Radius) * (r1 - best);
    const double q2 = SignOf(a2.m_Radius) * (r2 - best);
    const CVertex c1 = a1.m_Center + n1 * best;
    const CVertex c2 = a2.m_Center + n2 * best;
    // Coinciding centres give no direction to the touch point, and for two arcs of the same sense
    // and radius q1 - q2 would be a zero divisor. Otherwise the signed radii place the point for
    // both cases: 4.5 and -4.5 give the factor 0.5, between the centres; 5 and 3 give 2.5, beyond
    // the second centre.
    if (PointDistance(c1, c2) < GEO_TOL)
        out.touch = c1 + n1 * std::fabs(q1);
    else
        out.touch = c1 + (c2 - c1) * (q1 / (q1 - q2));
    out.first = CCircle(c1, s, out.touch, q1);
    out.second = CCircle(c2, out.touch, e, q2);
    return true;
}

} // namespace

// ---- fillets ----

int CComposite::InsertFillet(int i, int j, double r)
{
    // With i == j the element i itself is the corner and the fillet joins the segments around it;
    // otherwise i and j are the segments to join. Returns the index of the fillet, or -1 if none
    // was made. The refusals come before the first change to the contour.
    int p = i;
    int q = j;
    if (i == j) {
        p = PrevSegment(i);
        q = NextSegment(i);
        // A point needs a segment on both sides. An arc may lack one, because its own end can then
        // stand in for the missing side.
        if ((p < 0 || q < 0) && Element(i).IsVertex())
            return -1;
    } else if (Element(i).IsVertex() || Element(j).IsVertex()) {
        return -1;
    }
    if (CornerAngle(i, j) < kNoTurn)
        return -1;
    const int lo = p < 0 ? 0 : p + 1;
    const int hi = q < 0 ? Count() : q;
    for (int k = lo; k < hi; ++k) {
        const CGeo& g = Element(k);
        if (g.IsCircle() && g.GetRadius() * r > 0.0 && std::fabs(g.GetRadius()) > std::fabs(r))
            return -1; // a wider arc of the same sense lies in the corner
    }

    // The two elements to join; temporary points stand in for a missing side.
    std::unique_ptr<CGeo> startPoint;
    std::unique_ptr<CGeo> endPoint;
    if (p < 0)
        startPoint = std::make_unique<CGeoVertex>(Element(i).GetStartPoint());
    if (q < 0)
        endPoint = std::make_unique<CGeoVertex>(Element(i).GetEndPoint());
    // These refer either to a contour element or to a temporary point held above, so trimming them
    // below works the same way for both.
    CGeo& first = p < 0 ? *startPoint : Element(p);
    CGeo& second = q < 0 ? *endPoint : Element(q);

    if (first.IsCircle() && second.IsCircle() && first.GetRadius() * second.GetRadius() < 0.0) {
        // An S-bend: the fillet must leave room between the two arcs.
        const double r1 = first.GetRadius();
        const double r2 = second.GetRadius();
        const double t =
            PointDistance(first.GetCenterPoint(), second.GetCenterPoint()) - std::fabs(r1) - std::fabs(r2);
        // t is the gap between the two circles; at 0 or less they touch or overlap. The limit
        // starts from the arc with the sense of r: radii 5 and -5 with centres 9 apart give t = -1
        // and a limit of (5 + 0.5) * 0.9 = 4.95, so a request for 6 becomes 4.95 with its sign
        // kept.
        if (t <= 0.0) {
            const double u = r1 * r > 0.0 ? r1 : r2;
            const double limit = (std::fabs(u) - t / 2.0) * 0.9;
            if (std::fabs(r) > limit)
                r = std::copysign(limit, r);
        }
    }

    CCircle fillet(first, second, r);
    // If the touch point lies before the start of the first element, the fillet starts at that
    // start instead, in its direction. The next test does the same for the end of the second
    // element, on the fillet as it stands by then.
    if (first.GetParamOfPoint(fillet.GetStartPoint()) < 0.0)
        fillet = CCircle(first.GetStartPoint(), first.GetStartDirection(), second);
    if (second.GetParamOfPoint(fillet.GetEndPoint()) > 1.0)
        fillet = CCircle(first, second.GetEndPoint(), second.GetEndDirection());
    // Written as a negation so that a length that is not a number is refused too.
    if (!(fillet.GetLength() > GEO_TOL))
        return -1;

    auto trim = [&](CGeo& g, int index, bool atEnd, const CVertex& at) {
        if (atEnd)
            g.SetEndPoint(at);
        else
            g.SetStartPoint(at);
        // A negative index marks a temporary point, which has no place in the contour to clean up.
        if (index < 0)
            return;
        // An arc whose ends were moved onto each other reads as a full turn rather than as
        // nothing, so it is turned into a point explicitly.
        if (g.IsCircle() && std::fabs(CircleOf(g).GetSweepAngle() - TWO_PI) < GEO_TOL)
            SetToPoint(index, at); // its ends came to coincide
        else
            DropDegenerateElement(index);
    };
    const CVertex fs = fillet.GetStartPoint();
    const CVertex fe = fillet.GetEndPoint();
    trim(first, p, true, fs);
    trim(second, q, false, fe);

    int at;
    // The fillet takes the place of the corner element or of a point between the two segments. If
    // there is neither, it is inserted, and q moves up by one because everything behind the fillet
    // has shifted.
    if (i == j) {
        at = i;
        ReplaceElement(at, new CCircle(fillet));
    } else if (Element(p + 1).IsVertex()) {
        at = p + 1;
        ReplaceElement(at, new CCircle(fillet));
    } else {
        at = p + 1;
        InsertElementWithMarks(at, new CCircle(fillet));
        ++q;
    }
    // What lies between the segments has to follow the ends of the fillet: points before it go to
    // its start, elements behind it to its end.
    for (int k = lo; k < at; ++k)
        if (Element(k).IsVertex())
            SetToPoint(k, fs);
    const int end = q < 0 ? Count() : q;
    for (int k = at + 1; k < end; ++k)
        SetToPoint(k, fe);
    return at;
}

// Rounds the joints that turn by more than DEG_0_1 in the sense given by the sign of r. Offset
// calls this with a tiny radius signed like its distance, so that corners opening under the offset
// already hold an arc whose radius can grow.
void CComposite::RoundConvexCorners(double r)
{
    int a = NextSegment(-1);
    while (a >= 0) {
        const int b = NextSegment(a);
        if (b < 0)
            break;
        const CVektor u = Element(a).GetEndDirection();
        const CVektor v = Element(b).GetStartDirection();
        if (VectorAngle(u, v) > DEG_0_1 && r * CrossProduct(u, v).z > 0.0) {
            auto arc = std::make_unique<CCircle>(Element(a), Element(b), r);
            Element(a).SetEndPoint(arc->GetStartPoint());
            Element(b).SetStartPoint(arc->GetEndPoint());
            // The tag has to be read before the replacement. It comes from the point being
            // replaced or, if the segments are adjacent, from the second segment.
            arc->m_Tag = Element(a + 1).m_Tag;
            if (Element(a + 1).IsVertex())
                ReplaceElement(a + 1, std::move(arc));
            else
                InsertElementWithMarks(a + 1, std::move(arc));
            // The arc now stands at a + 1, so the next pair is the arc and the old second segment.
            a = a + 1; // go on after the arc
            continue;
        }
        a = b;
    }
    if (CountSegments() > 0)
        SnapPointsToNeighbours();
}

// Replaces an arc by the corner of its end tangents and returns the index of the corner point, or
// -1 if the element is no arc. A neighbouring edge that is tangent to the arc is extended to the
// corner; on a side without one, a new edge links the old arc end to the corner.
int CComposite::ArcToCorner(int i)
{
    if (!Element(i).IsCircle())
        return -1;
    const int tag = Element(i).m_Tag;
    // A copy, because the element itself moves and is overwritten below while its ends are still
    // needed.
    const CCircle arc = CircleOf(Element(i));
    const CVertex s = arc.GetStartPoint();
    const CVertex e = arc.GetEndPoint();
    const CVertex k = arc.GetTangentCorner();

    bool edgeBefore = true;
    const int p = PrevSegment(i);
    if (p >= 0 && Element(p).IsEdge() && CornerAngle(p, i) < DEG_0_1) {
        Element(p).SetEndPoint(k);
        edgeBefore = false;
    }
    // Removing the elements between the previous segment and the arc moves the arc down to p + 1,
    // or to 0 without a previous segment, so i is reset before it is used again.
    const int from = p + 1;
    DeleteElements(from, i - from);
    i = from;

    bool edgeAfter = true;
    const int q = NextSegment(i);
    if (q >= 0 && Element(q).IsEdge() && CornerAngle(i, q) < DEG_0_1) {
        Element(q).SetStartPoint(k);
        edgeAfter = false;
    }
    const int to = q < 0 ? Count() : q;
    DeleteElements(i + 1, to - i - 1);

    SetToPoint(i, k);
    Element(i).m_Tag = tag;
    // The edge behind the corner goes in first, because inserting it leaves i valid; the edge
    // before it then pushes the corner up by one. An arc at 3 with no tangent neighbours becomes
    // edge 3, corner 4, edge 5, and 4 is returned.
    if (edgeAfter && PointDistance(e, k) > GEO_TOL) {
        auto edge = std::make_unique<CEdge>(k, e);
        edge->m_Tag = tag;
        InsertAt(i + 1, std::move(edge));
    }
    if (edgeBefore && PointDistance(k, s) > GEO_TOL) {
        auto edge = std::make_unique<CEdge>(s, k);
        edge->m_Tag = tag;
        InsertAt(i, std::move(edge));
        ++i;
    }
    return i;
}

// Tries the corner's direct legs first, then neighbours found by a trial offset, and falls back to
// InsertFillet. Returns the index of the corner, or -1 if the element is no corner, r does not
// match its turn or the fillet fails.
int CComposite::SetCornerRadius(int i, double r)
{
    const CGeo& g = Element(i);
    if (!g.IsCircle() && !g.IsVertex())
        return -1;
    const double s = TurnSign(i, i);
    if (s == 0.0)
        return InsertFillet(i, i, r);
    // Refuses a radius bending against the corner, and a radius of 0.
    if (s * r <= 0.0)
        return -1;
    // A point counts as radius 0, so a request below kRadiusChange leaves it a point and still
    // reports success.
    const double current = g.IsCircle() ? g.GetRadius() : 0.0;
    if (std::fabs(r - current) < kRadiusChange)
        return i;

    // The corner's own legs (across the seam of a closed contour): where the
    // new arc touches both within their lengths, it replaces the corner
    // between them, as the radii constructor would have built it.
    if (const int fitted = FitCornerBetweenLegs(i, r); fitted >= 0)
        return fitted;

    // Feasibility: the contour offset by -r. Elements that vanish there are
    // passed over by the fillet. The copy's elements carry their index here
    // in the tag so that its neighbours are found here even when the offset
    // inserted or removed elements.
    CComposite copy(*this);
    for (int k = 0; k < copy.Count(); ++k)
        copy.Element(k).m_Tag = k;
    if (!copy.Offset(-r))
        return InsertFillet(i, i, r);
    int p = PrevSegmentOrFirst(i);
    int q = NextSegmentOrLast(i);
    int at = -1;
    // Looks for the corner in the offset copy; if it is gone, the direct neighbours p and q remain
    // in use.
    for (int k = 0; k < copy.Count() && at < 0; ++k)
        if (copy.Element(k).m_Tag == i)
            at = k;
    if (at >= 0) {
        const int cp = copy.PrevSegment(at);
        const int cq = copy.NextSegment(at);
        // A tag is accepted as a neighbour only if it names a segment on the proper side of i in
        // this contour, since the copy may hold elements in places that do not match.
        if (cp >= 0 && copy.Element(cp).m_Tag < i && !Element(copy.Element(cp).m_Tag).IsVertex())
            p = copy.Element(cp).m_Tag;
        if (cq >= 0 && copy.Element(cq).m_Tag > i && copy.Element(cq).m_Tag < Count() &&
            !Element(copy.Element(cq).m_Tag).IsVertex())
            q = copy.Element(cq).m_Tag;
    }
    if (p >= i || q <= i || Element(p).IsVertex() || Element(q).IsVertex())
        return InsertFillet(i, i, r);

    // The arc and its ends are computed before anything is changed, because it is built from the
    // two legs that are trimmed next.
    const CCircle arc(Element(p), Element(q), r);
    const CVertex as = arc.GetStartPoint();
    const CVertex ae = arc.GetEndPoint();
    ReplaceElement(i, new CCircle(arc));
    Element(p).SetEndPoint(as);
    Element(q).SetStartPoint(ae);
    DropDegenerateElement(p);
    DropDegenerateElement(q);
    // Elements passed over between the legs and the arc shrink to its ends instead of being
    // deleted, so i still names the corner on return.
    for (int k = p + 1; k < i; ++k)
        SetToPoint(k, as);
    for (int k = i + 1; k < q; ++k)
        SetToPoint(k, ae);
    return i;
}

// Builds the arc from the two neighbouring segments alone. The tests come before the first change,
// so a result of -1 leaves the contour as it was and SetCornerRadius can try its other ways.
int CComposite::FitCornerBetweenLegs(int i, double r)
{
    const bool closed = Count() > 1 && PointDistance(GetStartPoint(), GetEndPoint()) <= GEO_TOL;
    int p = PrevSegment(i);
    int q = NextSegment(i);
    // In a closed contour the search goes on from the other end of the element list, so a corner
    // at the seam finds its leg there.
    if (closed && p < 0)
        p = PrevSegment(Count());
    if (closed && q < 0)
        q = NextSegment(-1);
    // A single segment on both sides cannot be trimmed at both ends as two legs.
    if (p < 0 || q < 0 || p == i || q == i || p == q)
        return -1;
    const CGeo& before = Element(p);
    const CGeo& after = Element(q);
    const CCircle arc(before, after, r);
    const CVertex as = arc.GetStartPoint();
    const CVertex ae = arc.GetEndPoint();
    // One sum tests four coordinates, because an infinite or undefined term makes the whole sum
    // non-finite.
    if (!std::isfinite(as.x + as.y + ae.x + ae.y) || !(arc.GetLength() > GEO_TOL))
        return -1;
    // Both tangent points short of the legs' far ends (a leg may grow
    // toward the corner); the arc's sense that of the request.
    const double tp = before.GetParamOfPoint(as);
    const double tq = after.GetParamOfPoint(ae);
    // There is no bound toward the corner: tp = 1.2 extends the first leg and is accepted, while
    // tp = 0 would use the leg up and is refused.
    if (!(tp > kParamSlack && tq < 1.0 - kParamSlack) || arc.GetRadius() * r <= 0.0)
        return -1;
    ReplaceElement(i, new CCircle(arc));
    Element(p).SetEndPoint(as);
    Element(q).SetStartPoint(ae);
    // Point elements between the legs and the arc move with its ends.
    for (int k = (p + 1) % Count(); k != i; k = (k + 1) % Count())
        SetToPoint(k, as);
    // The index wraps around at the seam: with 8 elements, i = 7 and q = 1, the loop visits just
    // element 0.
    for (int k = (i + 1) % Count(); k != q; k = (k + 1) % Count())
        SetToPoint(k, ae);
    return i;
}

int CComposite::SetAllCornerRadii(double r)
{
    // Corners that refuse the radius stay as they are and the result is 1 all the same. The second
    // bound in the loop covers a contour that became shorter on the way.
    const int n = Count();
    for (int i = 0; i < n && i < Count(); ++i) {
        const CGeo& g = Element(i);
        if (g.IsCircle() || g.IsVertex())
            SetCornerRadius(i, r);
    }
    return 1;
}

// ---- clean-up of short elements ----

namespace {

// The short elements of a contour: their number rates a pass of the
// clean-up (fewer is better).
int CountShort(const CComposite& c)
{
    int n = 0;
    for (int i = 0; i < c.Count(); ++i)
        if (!c.Element(i).IsVertex() && c.Element(i).GetLength() <= kShortElement)
            ++n;
    return n;
}

// Deletes the point elements and the segments that shrank to nothing.
void DropPointsAndDegenerates(CComposite& c)
{
    // Runs backwards so that a deletion does not shift the indices still to come. The last
    // remaining element is kept even if it is a point.
    for (int k = c.Count() - 1; k >= 0; --k) {
        c.DropDegenerateElement(k);
        if (c.Element(k).IsVertex() && c.Count() > 1)
            c.DeleteElements(k, 1);
    }
}

// Merges the joints that MergeJoint accepts; true when any merged.
bool MergeAllJoints(CComposite& c)
{
    bool merged = false;
    for (int a = c.NextSegment(-1); a >= 0;) {
        const int b = c.NextSegment(a);
        if (b < 0)
            break;
        if (c.MergeJoint(a, b)) {
            merged = true;
            // Merging can shorten the list, so a is checked before it is used again.
            if (a >= c.Count())
                break;
            continue; // the merged element against its new neighbour
        }
        a = b;
    }
    return merged;
}

} // namespace

// Merges the edge with a neighbour if possible. Otherwise the edge shrinks to a point x, and the
// neighbouring arcs are rebuilt to pass through x in the direction of the edge, which keeps the
// joint smooth.
void CComposite::ShortenEdge(int e)
{
    const int n = NextSegment(e);
    if (n >= 0 && MergeJoint(e, n))
        return;
    const int p = PrevSegment(e);
    if (p >= 0 && MergeJoint(p, e))
        return;
    const bool pArc = p >= 0 && Element(p).IsCircle();
    const bool nArc = n >= 0 && Element(n).IsCircle();
    if (!pArc && !nArc)
        return; // two edges that do not merge: left as it is
    const CGeo& edge = Element(e);
    // Between two arcs the change is shared at the middle. With one arc, x is the edge's end away
    // from it, so the neighbour on the other side need not move.
    CVertex x = pArc && nArc ? PointBetweenEnds(edge, 0.5) : pArc ? edge.GetEndPoint() : edge.GetStartPoint();
    CVektor d = Normalize(edge.GetStartDirection());
    const int tag = edge.m_Tag;
    if (pArc) {
        const int pp = PrevSegment(p);
        const CCircle arc = pp >= 0 ? CCircle(Element(pp), x, d) : CCircle(Element(p).GetStartPoint(), x, d);
        if (pp >= 0)
            Element(pp).SetEndPoint(arc.GetStartPoint());
        ReplaceElement(p, new CCircle(arc));
        Element(p).m_Tag = tag;
        // The second arc continues from the end and direction the first one really got, not from
        // the values asked for.
        x = arc.GetEndPoint();
        d = Normalize(arc.GetEndDirection());
    }
    if (nArc) {
        const int nn = NextSegment(n);
        const CCircle arc = nn >= 0 ? CCircle(x, d, Element(nn)) : CCircle(x, d, Element(n).GetEndPoint());
        if (nn >= 0)
            Element(nn).SetStartPoint(arc.GetEndPoint());
        ReplaceElement(n, new CCircle(arc));
        Element(n).m_Tag = tag;
    }
    Element(e).SetStartPoint(x);
    Element(e).SetEndPoint(x);
    DropDegenerateElement(e);
}

void CComposite::LengthenShortArc(int a)
{
    const CGeo& g = Element(a);
    const double turn = CornerAngle(a, a);
    // Handled first because the turn is the divisor below.
    if (turn < kRoundStraightTurn) {
        ReplaceElement(a, new CEdge(g.GetStartPoint(), g.GetEndPoint()));
        return;
    }
    const double r = g.GetRadius();
    InsertFillet(a, a, r + SignOf(r) * (kShortArcLength - g.GetLength()) / turn);
}

// Replaces elements a to b, keeping the start, the end and the tangent directions there. In order
// of preference the result is two edges with one rounded corner, one straight edge, or a chord
// with a rounded corner at each end.
void CComposite::ReplaceShortArcRun(int a, int b)
{
    const CVertex s = Element(a).GetStartPoint();
    const CVektor u = Normalize(Element(a).GetStartDirection());
    const CVertex e = Element(b).GetEndPoint();
    const CVektor v = Normalize(Element(b).GetEndDirection());
    const double turn = VectorAngle(u, v);
    const int tag = Element(a).m_Tag;
    const int startMark = Element(a).GetStartMark();
    const int endMark = Element(b).GetEndMark();
    // Start values that any arc replaces; without an arc the sign tests in limited stay false.
    double rmax = -DBL_MAX;
    double rmin = DBL_MAX;
    for (int k = a; k <= b; ++k)
        if (Element(k).IsCircle()) {
            rmax = std::max(rmax, Element(k).GetRadius());
            rmin = std::min(rmin, Element(k).GetRadius());
        }
    // Takes ownership of the new elements, gives the outer two the marks of the old run and swaps
    // them in. The old elements are gone afterwards, which is why points, directions, tag and
    // marks were copied beforehand.
    auto put = [&](std::initializer_list<CGeo*> items) {
        std::vector<std::unique_ptr<CGeo>> owned;
        for (CGeo* g : items) {
            owned.emplace_back(g);
            g->m_Tag = tag;
        }
        owned.front()->SetStartMark(startMark);
        owned.back()->SetEndMark(endMark);
        DeleteElements(a, b - a + 1);
        int k = a;
        for (auto& g : owned) {
            InsertAt(k++, std::move(g));
        }
    };
    if (turn > kNoTurn) {
        const CLine ls(s, u);
        const CLine le(e, v);
        const CVertex k = ClosestPointOfLines(ls, le, 1);
        // Signed distances from s to the corner and from the corner to e. If their signs differ or
        // one is 0, the corner is not used and the chord below takes over.
        const double ahead = DotProduct(k - s, u);
        const double behind = DotProduct(e - k, v);
        if (ahead * behind > 0.0) {
            put({new CEdge(s, k), new CGeoVertex(k), new CEdge(k, e)});
            // The new corner point sits at a + 1. Length divided by turn gives the radius: for a
            // turn of 0.5 it is 0.004004.
            SetCornerRadius(a + 1, SignOf(CrossProduct(u, v).z) * kShortArcLength / turn);
            return;
        }
    } else if (VectorLength(CrossProduct(u, e - s)) <= GEO_TOL) {
        put({new CEdge(s, e)});
        return;
    }
    const CVektor w = e - s;
    const double a1 = VectorAngle(u, w);
    const double a2 = VectorAngle(w, v);
    put({new CGeoVertex(s), new CEdge(s, e), new CGeoVertex(e)});
    // Radius for a corner of the chord: long enough for kShortArcLength, but no tighter than the
    // widest arc of the same sense in the old run. The lower bound on the angle keeps the division
    // finite.
    auto limited = [&](double z, double angle) {
        double r = SignOf(z) * kShortArcLength / std::max(angle, kNoTurn);
        if (r > 0.0 && rmax > 0.0)
            r = std::max(r, rmax);
        if (r < 0.0 && rmin < 0.0)
            r = std::min(r, rmin);
        return r;
    };
    if (a1 > kNoTurn)
        SetCornerRadius(a, limited(CrossProduct(u, w).z, a1));
    if (a2 > kNoTurn && a + 2 < Count())
        SetCornerRadius(a + 2, limited(CrossProduct(w, v).z, a2));
}

// Repeats merging and rebuilding until a pass finds no short element, and then returns 0, as it
// does for a contour without segments. If the passes run out it returns -1.
int CComposite::RoundCorners()
{
    CComposite best(*this);
    int bestShort = CountShort(*this);
    for (int pass = 0; pass < kRoundCornersPasses; ++pass) {
        if (CountSegments() == 0)
            return 0;
        DropPointsAndDegenerates(*this);
        if (MergeAllJoints(*this))
            continue; // the pass starts again (bounded with the others)
        bool changed = false;
        for (int k = NextSegment(-1); k >= 0;) {
            if (Element(k).GetLength() > kShortElement) {
                k = NextSegment(k);
                continue;
            }
            changed = true;
            const int before = Count();
            int last = k;
            if (Element(k).IsEdge()) {
                ShortenEdge(k);
            } else {
                // Collects neighbouring short arcs into one run, because widening them one by one
                // would make them compete for the same space.
                for (int n = NextSegment(last); n >= 0 && Element(n).IsCircle() &&
                                                Element(n).GetLength() <= kShortElement;
                     n = NextSegment(n))
                    last = n;
                if (last == k)
                    LengthenShortArc(k);
                else
                    ReplaceShortArcRun(k, last);
            }
            // Rebuilding may change the number of elements, so last is shifted to the end of what
            // replaced the run. If elements 4 to 6 become one edge, last goes from 6 to 4 and the
            // walk continues behind that edge.
            last += Count() - before;
            if (last < k)
                last = k;
            k = last < Count() ? NextSegment(last) : -1;
        }
        if (!changed)
            return 0;
        const int shorts = CountShort(*this);
        // On a tie the earlier state is kept.
        if (shorts < bestShort) {
            bestShort = shorts;
            best = *this;
        }
    }
    // The passes did not settle: keep the best state reached.
    if (CountShort(*this) > bestShort)
        *this = best;
    return -1;
}

// ---- near-tangent joints, short arcs between arcs, bridges ----

int CComposite::SmoothNearTangentJoint(int a, int b)
{
    return SmoothJoint(a, b, kSmoothDepth);
}

// Returns 1 if the joint is already smooth or was made so, and 0 if it turns by more than DEG_0_1
// or does not involve an edge with an edge or an arc. The joint moves while the far ends of both
// elements stay.
int CComposite::SmoothJoint(int a, int b, int depth)
{
    if (a < 0 || b < 0)
        return 0;
    // A single index names the joint at that element: a point at 4 between segments 3 and 5 gives
    // the pair 3 and 5.
    if (a == b) {
        a = PrevSegment(a + 1);
        b = NextSegment(a);
        if (a < 0 || b < 0)
            return 0;
    }
    const double k = CornerAngle(a, b);
    if (k < DEG_0_01)
        return 1;
    if (k > DEG_0_1)
        return 0;
    CGeo& ga = Element(a);
    CGeo& gb = Element(b);
    CVertex j;
    if (ga.IsEdge() && gb.IsEdge()) {
        // Projecting the joint onto the line between the outer ends makes the two edges collinear.
        j = ProjectPointToLine(CLine(ga.GetStartPoint(), gb.GetEndPoint()), ga.GetEndPoint());
    } else if (ga.IsEdge() && gb.IsCircle()) {
        j = TangentPointFromPoint(ga.GetStartPoint(), CircleOf(gb));
        const double t = gb.GetParamOfPoint(j);
        // The touch point must lie on the existing arc, as the arc is trimmed here and not
        // extended. The test comes before any change.
        if (t < 0.0 || t > 1.0)
            return 0;
    } else if (ga.IsCircle() && gb.IsEdge()) {
        j = TangentPointToPoint(CircleOf(ga), gb.GetEndPoint());
        const double t = ga.GetParamOfPoint(j);
        if (t < 0.0 || t > 1.0)
            return 0;
    } else {
        return 0;
    }
    ga.SetEndPoint(j);
    DropDegenerateElement(a);
    gb.SetStartPoint(j);
    DropDegenerateElement(b);
    for (int m = a + 1; m < b; ++m)
        SetToPoint(m, j);
    // Moving the joint turned an edge about its far end and so changed the angle there, which is
    // why that joint is looked at next. A trimmed arc keeps its direction at the far end and needs
    // no such step. The depth ends any back and forth.
    if (depth > 0) {
        if (Element(a).IsEdge())
            SmoothJoint(PrevSegment(a), a, depth - 1);
        if (Element(b).IsEdge())
            SmoothJoint(b, NextSegment(b), depth - 1);
    }
    return 1;
}

// Removes an arc shorter than len between two arcs by making its neighbours touch directly; the
// short arc ends up as their touch point.
int CComposite::MergeShortArc(int i, double len)
{
    if (!Element(i).IsCircle() || !(Element(i).GetLength() < len))
        return 0;
    const int p = PrevSegment(i);
    const int n = NextSegment(i);
    if (p < 0 || n < 0 || !Element(p).IsCircle() || !Element(n).IsCircle())
        return 0;
    return RefitTouchingArcs(p, n);
}

// The fit works on copies, so a failure leaves the contour unchanged. On success the outer ends of
// p and n stay where they were.
int CComposite::RefitTouchingArcs(int p, int n)
{
    TouchingArcs fit;
    if (!FitTouchingArcs(CircleOf(Element(p)), CircleOf(Element(n)), fit))
        return 0;
    ReplaceElement(p, new CCircle(fit.first));
    ReplaceElement(n, new CCircle(fit.second));
    for (int k = p + 1; k < n; ++k)
        SetToPoint(k, fit.touch);
    return 1;
}

// Removes an element no longer than len by joining its neighbours; their kinds decide how. Returns
// 1 if this was handled and 0 if the element is too long or no fitting pair was found.
int CComposite::BridgeElement(int i, double len)
{
    const CGeo& g = Element(i);
    if (g.IsVertex() || g.GetLength() > len)
        return 0;
    int p = PrevSegment(i);
    int n = NextSegment(i);
    if (p < 0 && n < 0)
        return 0;
    // At an open end the element itself takes the role of the missing neighbour.
    if (p < 0)
        p = i;
    if (n < 0)
        n = i;
    const CGeo& gp = Element(p);
    const CGeo& gn = Element(n);
    if (gp.IsEdge() && gn.IsEdge()) {
        // Straightening may shorten the list, so the index is limited to the last element.
        if (StraightenRun(i))
            FitTangentEdge(std::min(i, Count() - 1));
        return 1;
    }
    if (p == n)
        return 0;
    if (gp.IsCircle() && gn.IsCircle())
        return RefitTouchingArcs(p, n);
    // An edge and an arc: the arc is rebuilt from the edge's line to its
    // own far end (or from its far start to the edge's line) and the edge
    // trimmed to it; the arc must keep its sense.
    const bool edgeFirst = gp.IsEdge() && gn.IsCircle();
    if (!edgeFirst && !(gp.IsCircle() && gn.IsEdge()))
        return 0;
    const int arcIndex = edgeFirst ? n : p;
    const int edgeIndex = edgeFirst ? p : n;
    const double sense = Element(arcIndex).GetRadius();
    const CCircle arc = edgeFirst ? CCircle(CLine(gp.GetStartPoint(), gp.GetStartDirection()), gn.GetEndPoint(),
                                            gn.GetEndDirection())
                                  : CCircle(gp.GetStartPoint(), gp.GetStartDirection(),
                                            CLine(gn.GetEndPoint(), gn.GetEndDirection()));
    // An arc bending the other way is refused before the edge or the old arc is touched.
    if (arc.m_Radius * sense <= 0.0)
        return 0;
    const CVertex joint = edgeFirst ? arc.GetStartPoint() : arc.GetEndPoint();
    if (edgeFirst)
        Element(edgeIndex).SetEndPoint(joint);
    else
        Element(edgeIndex).SetStartPoint(joint);
    ReplaceElement(arcIndex, new CCircle(arc));
    for (int k = p + 1; k < n; ++k)
        SetToPoint(k, joint);
    DropDegenerateElement(edgeIndex);
    return 1;
}

// Makes element i the edge tangent to both neighbours. A neighbour that the tangent misses is
// shrunk to a point, and the next round fits against the segment beyond it, until a round changes
// nothing or kFitTangentRounds is reached.
int CComposite::FitTangentEdge(int i)
{
    int p = -1;
    int n = -1;
    for (int round = 0; round < kFitTangentRounds; ++round) {
        bool changed = StraightenRun(i) != 0;
        i = std::min(i, Count() - 1);
        p = PrevSegment(i);
        n = NextSegment(i);
        if (p < 0 && n < 0)
            return 1;
        const CGeo& self = Element(i);
        // A missing neighbour is replaced by the element's own end point, so the tangent passes
        // through that end.
        const std::unique_ptr<CGeo> startPoint(p < 0 ? new CGeoVertex(self.GetStartPoint()) : nullptr);
        const std::unique_ptr<CGeo> endPoint(n < 0 ? new CGeoVertex(self.GetEndPoint()) : nullptr);
        const CGeo& gp = p < 0 ? *startPoint : Element(p);
        const CGeo& gn = n < 0 ? *endPoint : Element(n);
        const CEdge tangent(gp, gn);
        // Compared before the ends are overwritten, since this decides whether another round is
        // needed.
        if (PointDistance(tangent.GetStartPoint(), self.GetStartPoint()) > GEO_TOL ||
            PointDistance(tangent.GetEndPoint(), self.GetEndPoint()) > GEO_TOL)
            changed = true;
        if (self.IsEdge()) {
            Element(i).SetStartPoint(tangent.GetStartPoint());
            Element(i).SetEndPoint(tangent.GetEndPoint());
        } else {
            ReplaceElement(i, new CEdge(tangent));
        }
        // A parameter below 0 on the previous segment, or above 1 on the next, means that the
        // touch point lies past the far end and trimming would leave nothing of that segment.
        const double m = gp.IsVertex() ? 1.0 : gp.GetParamOfPoint(tangent.GetStartPoint());
        const double l = gn.IsVertex() ? 0.0 : gn.GetParamOfPoint(tangent.GetEndPoint());
        bool fixP = m < -kParamSlack;
        bool fixN = l > 1.0 + kParamSlack;
        if (fixP && fixN) {
            // Only the larger overshoot is dealt with per round, because removing one neighbour
            // changes the tangent at both ends. With m = -0.3 and l = 1.1, 0.3 exceeds 0.1 and the
            // previous segment goes.
            fixP = -m > l - 1.0;
            fixN = !fixP;
        }
        if (fixP && p >= 0) {
            SetToPoint(p, Element(p).GetStartPoint());
            changed = true;
        }
        if (fixN && n >= 0) {
            SetToPoint(n, Element(n).GetEndPoint());
            changed = true;
        }
        if (!changed)
            break;
    }
    // The neighbours are trimmed after the rounds, so the fitting above measures its parameters on
    // their untrimmed lengths.
    if (p >= 0 && p < Count())
        Element(p).SetEndPoint(Element(i).GetStartPoint());
    if (n >= 0 && n < Count())
        Element(n).SetStartPoint(Element(i).GetEndPoint());
    return 1;
}
