// Bezier chains built from simpler data: circular arcs as cubics, rounded
// and smoothed polylines, lead-in and lead-out lines, joins of chains and
// splines, fillets between curves, and the edits that round a corner of a
// chain or replace a stretch of it by one cubic.
#include "geometry/curves/CCseg.h"

#include "geometry/primitives/CLine.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CComposite.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// End points closer than this meet.
constexpr double kMeetTol = GEO_TOL;
// ToBezier tolerance of the curves that a join converts.
constexpr double kJoinBezierTol = 0.01;
// Parameter length of the straight segment that bridges a gap.
constexpr double kBridgeSpan = 1.0;

// Decides the route in JoinCurves: a NURBS curve without weights in use can still be joined as a
// Bezier chain.
bool IsRationalNurbs(const CSpline& c) { return c.IsCnurb() && c.IsRational(); }

constexpr int kCubic = 3;
// Corners turning less than this stay sharp; beyond a quarter turn and
// this a rounded polyline uses two arcs.
constexpr double kStraightTurn = 0.001;
// The largest share of the shorter leg that a corner's setback may take.
constexpr double kMaxSetbackShare = 0.8;
// Fillet searches: passes and the settled parameter change.
constexpr int kFilletPasses = 50;
// Running out of these passes makes RoundCornerAt give up without editing, while the fillet search
// carries on with its last values.
constexpr int kCornerPasses = 60;
// Compared with the sum of both parameter changes, not with each one.
constexpr double kSettledStep = GEO_TOL;
// Start of the corner search: chord distance before and after the corner.
constexpr double kCornerReach = 1.0;

// Degrees and points of a chain under construction.
struct ChainBuilder {
    // Together with points this keeps the chain rule that the point count is 1 plus the sum of the
    // degrees, because neighbouring segments share their common point.
    std::vector<BYTE> degrees;
    std::vector<CVertex> points;

    explicit ChainBuilder(const CVertex& start) : points{start} {}
    const CVertex& End() const { return points.back(); }
    void Line(const CVertex& to)
    {
        degrees.push_back(1);
        points.push_back(to);
    }
    void Cubic(const CVertex& a, const CVertex& b, const CVertex& to)
    {
        degrees.push_back(kCubic);
        points.insert(points.end(), {a, b, to});
    }
    // The arc cubic from the end to `to` with unit end tangents t1, t2 and
    // radius r: handles of (4/3) r tan(quarter of the turn).
    void ArcCubic(const CVertex& to, const CVektor& t1, const CVektor& t2, double r)
    {
        // w is the cosine of half the turn, and the root below equals the tangent of a quarter of
        // it, so no angle is computed. For a right angle w = 0.7071 and q = 0.5523 r. The max
        // absorbs rounding just below zero for a full reversal.
        const double w = std::sqrt(std::max((DotProduct(t1, t2) + 1.0) / 2.0, 0.0));
        const double q = 4.0 / 3.0 * r * std::sqrt((1.0 - w) / (1.0 + w));
        const CVertex from = End();
        Cubic(from + t1 * q, to - t2 * q, to);
    }
};

// Parameters t1 on f (at most its end) and t2 on g (at least its start)
// where a fillet of radius rho touches; the tangent points in q1, q2.
void FilletTouchPoints(const CSpline& f, const CSpline& g, double rho, double& t1, double& t2, CVertex& q1,
                       CVertex& q2)
{
    // Both parameters are input and output: the caller supplies starting values. Each pass meets
    // the tangent lines, sets the touch points back along them and projects those onto the curves,
    // until the parameters stop moving.
    const double fEnd = f.m_Knots.GetEndParam();
    const double gStart = g.m_Knots.GetStartParam();
    for (int pass = 0; pass < kFilletPasses; ++pass) {
        const CVertex p1 = f.GetPointAt(t1);
        const CVertex p2 = g.GetPointAt(t2);
        const CVektor d1 = Normalize(f.GetTangentAt(t1));
        const CVektor d2 = Normalize(g.GetTangentAt(t2));
        const CVertex m = ClosestPointOfLines(CLine(p1, d1), CLine(p2, d2), 0);
        // Setback of a circle touching both lines; for a right angle it equals rho.
        const double d = rho * std::tan(0.5 * VectorAngle(d1, d2));
        q1 = m - d1 * d;
        q2 = m + d2 * d;
        // Clamping holds the parameter at the curve's end while q1 may lie beyond it on the
        // tangent. The fillet constructor recognises this case and adds a straight piece.
        const double n1 = std::min(f.ParamOfPoint(t1, q1), fEnd);
        const double n2 = std::max(g.ParamOfPoint(t2, q2), gStart);
        const double change = std::fabs(n1 - t1) + std::fabs(n2 - t2);
        t1 = n1;
        t2 = n2;
        if (change <= kSettledStep)
            break;
    }
}

// A Bezier chain of the spline: itself or its ToBezier form.
std::unique_ptr<CCseg> ChainOf(const CSpline& c)
{
    // A copy even for a chain, because the caller trims the result and must not alter the input.
    if (const auto* chain = dynamic_cast<const CCseg*>(&c))
        return std::make_unique<CCseg>(*chain);
    std::unique_ptr<CGeo> g(c.ToBezier(kJoinBezierTol));
    if (auto* chain = dynamic_cast<CCseg*>(g.get())) {
        // Ownership passes to the returned pointer; without the release both would delete the
        // chain.
        g.release();
        return std::unique_ptr<CCseg>(chain);
    }
    // An empty chain stands for a failed conversion; the caller tests the segment count.
    return std::make_unique<CCseg>();
}

} // namespace

// ---------------------------------------------------------------------------
// Arcs

CCseg::CCseg(const CVertex& centre, double a, double b, double r)
{
    // The arc is built with rising angles and reversed at the end if the angles came in descending
    // order.
    const bool swapped = a > b;
    if (swapped)
        std::swap(a, b);
    const double sweep = b - a;
    // Pieces of at most a quarter turn, as few as possible: 270 degrees give 3, 100 degrees give 2
    // of 50. The tolerance stops rounding from splitting an exact quarter, and a zero sweep gives
    // no pieces and an empty chain.
    const int n = int(std::ceil((std::fabs(sweep) - GEO_TOL) / DEG_90));
    if (n <= 0)
        return;
    const double step = sweep / n;
    // Handle length for radius 1, about 0.5523 for a quarter. It multiplies the perpendicular of
    // the radius vector, which already has length r.
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    auto onArc = [&](int i) {
        // The last point uses b itself, so rounding in the steps does not shift the arc's end.
        const double angle = i == n ? b : a + i * step;
        return CVertex(r * std::cos(angle), r * std::sin(angle), 0.0);
    };
    ChainBuilder chain(onArc(0));
    for (int i = 1; i <= n; ++i) {
        const CVertex q = chain.End();
        const CVertex p = onArc(i);
        chain.Cubic(q + PerpendicularXY(CVektor(q)) * k, p - PerpendicularXY(CVektor(p)) * k, p);
    }
    Init(n, chain.degrees.data(), nullptr, chain.points.data());
    // Spans of equal length from a to b make the parameter equal to the angle at each breakpoint.
    SetEvenParamRange(a, b);
    if (swapped)
        Reverse();
    // Moved last, because the handles above are computed from points around the origin.
    TranslateGeo(this, CVektor(centre));
}

// ---------------------------------------------------------------------------
// Polylines

CCseg::CCseg(const CVertexArray& points, double r)
{
    const int k = int(points.GetSize());
    // Without an inner corner or a usable radius the plain polyline is taken; with fewer than two
    // points the chain stays empty.
    if (k < 3 || r < GEO_TOL) {
        if (k >= 2)
            *this = CCseg(points);
        return;
    }
    const bool closed = points.IsClosed(GEO_TOL);
    ChainBuilder chain(points[0]);
    auto corner = [&](const CVertex& b, const CVertex& c) {
        // The incoming leg starts where the previous arc ended, so the setback already used there
        // no longer counts as room.
        const CVertex a = chain.End();
        const CVektor h = b - a;
        const CVektor l = c - b;
        const double theta = VectorAngle(h, l);
        if (theta < kStraightTurn) {
            chain.Line(b);
            return;
        }
        const double lh = VectorLength(h), ll = VectorLength(l);
        // Equals r times the tangent of half the turn, without computing the angle again; a right
        // angle gives s = r.
        double s = r * VectorLength(CrossProduct(h, l)) / (DotProduct(h, l) + lh * ll);
        double radius = r;
        const double room = kMaxSetbackShare * std::min(lh, ll);
        // Radius and setback shrink by the same ratio, so the arc still touches both legs. Legs of
        // 10 and 5 leave a room of 4: a right angle with r = 6 becomes radius 4 and setback 4.
        if (s > room) {
            radius = r * (room / s);
            s = room;
        }
        const CVektor uh = Normalize(h), ul = Normalize(l);
        const CVertex start = b - uh * s;
        const CVertex end = b + ul * s;
        chain.Line(start);
        // Beyond a quarter turn the arc is split at its middle, where the tangent is parallel to
        // the chord. The middle lies on the bisector, at the corner's distance from the centre
        // minus the radius: for 120 degrees and radius 1, s = 1.732 and the distance is 2 - 1 = 1.
        if (theta > DEG_90 + kStraightTurn) {
            const CVektor chord = UnitVectorBetween(start, end);
            const CVertex mid = b + Normalize(CrossProduct(CrossProduct(h, l), chord)) *
                                        (std::sqrt(s * s + radius * radius) - radius);
            chain.ArcCubic(mid, uh, chord, radius);
            chain.ArcCubic(end, chord, ul, radius);
        } else {
            chain.ArcCubic(end, uh, ul, radius);
        }
    };
    for (int i = 1; i <= k - 2; ++i)
        corner(points[i], points[i + 1]);
    if (closed) {
        // The closing corner turns into the first output segment; the
        // chain then starts where the last arc ends.
        const CVertex next = chain.points.size() > 1 ? chain.points[1] : points[1];
        // Uses the end of the first output segment instead of points[1], because the first corner
        // has already taken its setback from that leg.
        corner(points[k - 1], next);
        // The original start point is cut off by the closing arc. Moving it to the arc's end
        // closes the chain and keeps the first line on its old direction.
        chain.points.front() = chain.End();
    } else {
        chain.Line(points[k - 1]);
    }
    Init(int(chain.degrees.size()), chain.degrees.data(), nullptr, chain.points.data());
}

CCseg::CCseg(const CVertexArray& points, double angleLimit, double lengthLimit)
{
    // Turns each edge into a line or a cubic, so the result has as many segments as the polyline
    // has edges. A limit of zero or less switches its test off.
    const int k = int(points.GetSize());
    if (k < 3) {
        if (k >= 2)
            *this = CCseg(points);
        return;
    }
    const int n = k - 1;
    const bool closed = points.IsClosed(GEO_TOL);
    // Edges marked here are output as lines; the others become cubics.
    std::vector<bool> straight(size_t(n), false);
    auto edge = [&](int i) { return points[i + 1] - points[i]; };
    if (lengthLimit > 0.0)
        for (int i = 0; i < n; ++i)
            straight[size_t(i)] = VectorLength(edge(i)) > lengthLimit;
    if (angleLimit > 0.0) {
        // A corner above the angle limit straightens the edges on both sides, so the corner itself
        // stays sharp.
        std::vector<bool> sharp(size_t(n), false);
        for (int i = 1; i < n; ++i)
            if (VectorAngle(edge(i - 1), edge(i)) > angleLimit)
                sharp[size_t(i - 1)] = sharp[size_t(i)] = true;
        for (int i = 0; i < n; ++i)
            straight[size_t(i)] = straight[size_t(i)] || sharp[size_t(i)];
    }
    // The edge before and after edge i, -1 where an open polyline ends.
    auto before = [&](int i) { return i > 0 ? i - 1 : (closed ? n - 1 : -1); };
    // On a closed polyline the neighbours wrap around, so the seam is smoothed like an inner
    // point.
    auto after = [&](int i) { return i < n - 1 ? i + 1 : (closed ? 0 : -1); };
    // The tangent where edge i meets its neighbour j (-1: none).
    auto tangent = [&](int i, int j, bool atStart) {
        if (j < 0)
            return edge(i);
        // Next to a line the cubic takes the line's direction, so they join without a kink.
        // Between two cubics the sum of the edges is used, which is the same from both sides:
        // edges (2, 0) and (0, 2) give (2, 2).
        if (straight[size_t(j)])
            return edge(j);
        return atStart ? edge(j) + edge(i) : edge(i) + edge(j);
    };
    ChainBuilder chain(points[0]);
    for (int i = 0; i < n; ++i) {
        if (straight[size_t(i)]) {
            chain.Line(points[i + 1]);
            continue;
        }
        // The two middle points are placeholders; SetCubicTangentPoints places them from the end
        // tangents.
        CVertex cubic[4] = {points[i], points[i], points[i + 1], points[i + 1]};
        SetCubicTangentPoints(cubic, tangent(i, before(i), true), tangent(i, after(i), false));
        chain.Cubic(cubic[1], cubic[2], cubic[3]);
    }
    Init(n, chain.degrees.data(), nullptr, chain.points.data());
}

CCseg::CCseg(const CVertexArray& points, const CDoubleArray& radii)
{
    const CComposite contour(points, radii);
    std::unique_ptr<CCseg> chain(MakeCsegFromCurves(contour));
    // Without a result from the contour this chain stays empty.
    if (chain)
        *this = *chain;
}

// ---------------------------------------------------------------------------
// Lead-in and lead-out lines

CCseg::CCseg(const CVertex& p, const CGeo& bezierChain)
{
    // Anything but a Bezier chain with at least one segment leaves the new chain empty.
    const auto* c = dynamic_cast<const CCseg*>(&bezierChain);
    if (!c || c->m_SegmentCount <= 0)
        return;
    // A point already on the start would add a line without length, so the chain is copied as it
    // is.
    if (PointDistance(p, c->GetStartPoint()) < GEO_TOL) {
        *this = *c;
        return;
    }
    std::vector<BYTE> deg{1};
    deg.insert(deg.end(), c->m_pDegrees.get(), c->m_pDegrees.get() + c->m_SegmentCount);
    // Only p is added, because the chain's first point also ends the new line.
    std::vector<CVertex> pts{p};
    pts.insert(pts.end(), c->m_pPoints.get(), c->m_pPoints.get() + c->m_PointCount);
    Init(int(deg.size()), deg.data(), nullptr, pts.data());
    m_Color = c->m_Color;
    // The copied knots lack one breakpoint for the new segment; AddBreakpoint supplies it one unit
    // before the start. Knots from 0 to 3 then begin at -1, and the old segments keep their
    // parameters.
    m_Knots = c->m_Knots;
    m_StartParam = c->m_StartParam;
    m_EndParam = c->m_EndParam;
    AddBreakpoint(m_Knots.GetStartParam() - 1.0);
}

CCseg::CCseg(const CGeo& bezierChain, const CVertex& p)
{
    const auto* c = dynamic_cast<const CCseg*>(&bezierChain);
    if (!c || c->m_SegmentCount <= 0)
        return;
    if (PointDistance(p, c->GetEndPoint()) < GEO_TOL) {
        *this = *c;
        return;
    }
    std::vector<BYTE> deg(c->m_pDegrees.get(), c->m_pDegrees.get() + c->m_SegmentCount);
    deg.push_back(1);
    // The mirrored lead-out: the chain's last point starts the line, and the extra breakpoint goes
    // one unit past the end.
    std::vector<CVertex> pts(c->m_pPoints.get(), c->m_pPoints.get() + c->m_PointCount);
    pts.push_back(p);
    Init(int(deg.size()), deg.data(), nullptr, pts.data());
    m_Color = c->m_Color;
    m_Knots = c->m_Knots;
    m_StartParam = c->m_StartParam;
    m_EndParam = c->m_EndParam;
    AddBreakpoint(m_Knots.GetEndParam() + 1.0);
}

// ---------------------------------------------------------------------------
// The join of two chains

CCseg::CCseg(const CCseg* a, const CCseg* b)
{
    // A chain without segments counts as absent, so the other one is copied; with neither, the
    // result is empty.
    if (a && a->m_SegmentCount <= 0)
        a = nullptr;
    if (b && b->m_SegmentCount <= 0)
        b = nullptr;
    if (!a || !b) {
        if (a || b)
            *this = *(a ? a : b);
        return;
    }
    enum class Meet { HeadToTail, Reversed, Bridge };
    const CVertex e = a->GetEndPoint();
    // The start of B is tested before its end, so a closed B touching A at both is appended
    // unreversed. If neither end meets, a straight segment fills the gap. The end of A is the only
    // place tried.
    Meet meet = Meet::Bridge;
    if (PointDistance(e, b->GetStartPoint()) < kMeetTol)
        meet = Meet::HeadToTail;
    else if (PointDistance(e, b->GetEndPoint()) < kMeetTol)
        meet = Meet::Reversed;

    const int na = a->m_SegmentCount;
    const int nb = b->m_SegmentCount;
    std::vector<BYTE> deg(a->m_pDegrees.get(), a->m_pDegrees.get() + na);
    std::vector<CVertex> pts(a->m_pPoints.get(), a->m_pPoints.get() + a->m_PointCount);
    CKnotenvektor knots = a->m_Knots;
    // The length of B's first span, taken before any reversal.
    const double g = b->m_Knots.GetSpanLength(0);
    const BYTE* bd = b->m_pDegrees.get();
    const CVertex* bp = b->m_pPoints.get();
    switch (meet) {
    case Meet::HeadToTail:
        deg.insert(deg.end(), bd, bd + nb);
        // B's first point is left out because A's end already stands for it.
        pts.insert(pts.end(), bp + 1, bp + b->m_PointCount);
        knots.Append(b->m_Knots, 1, g);
        break;
    case Meet::Bridge:
        deg.push_back(1);
        deg.insert(deg.end(), bd, bd + nb);
        // Here B's points are kept in full, since the bridging line needs both A's end and B's
        // start.
        pts.insert(pts.end(), bp, bp + b->m_PointCount);
        knots.Append(b->m_Knots, 0, kBridgeSpan);
        break;
    case Meet::Reversed: {
        // B is walked backwards: degrees in reverse order and points from the last but one, the
        // last being A's end. The knots are reversed on a copy, so B stays unchanged.
        deg.insert(deg.end(), std::make_reverse_iterator(bd + nb), std::make_reverse_iterator(bd));
        for (int k = b->m_PointCount - 2; k >= 0; --k)
            pts.push_back(bp[k]);
        CKnotenvektor reversed = b->m_Knots;
        reversed.Reverse();
        knots.Append(reversed, 1, g);
        break;
    }
    }
    const int n = int(deg.size());
    Init(n, deg.data(), nullptr, pts.data());
    // Assigned after Init so that these knots are the ones that remain, and the range is then
    // taken from them.
    m_Knots = knots;
    m_StartParam = m_Knots.GetStartParam();
    m_EndParam = m_Knots.GetEndParam();
}

// ---------------------------------------------------------------------------
// The join of two splines

CSpline* JoinCurves(const CSpline* a, const CSpline* b)
{
    // The caller owns the result. One missing curve yields the other in converted or copied form;
    // two yield null.
    if (!a && !b)
        return nullptr;
    // Polynomial Bezier segments cannot represent rational curves exactly in general, so one
    // rational curve sends both down the NURBS route.
    const bool rational = (a && IsRationalNurbs(*a)) || (b && IsRationalNurbs(*b));
    if (!rational) {
        std::unique_ptr<CGeo> ta, tb;
        // Returns either the input itself or a conversion held in temp. The temporaries are
        // declared outside the lambda, because the pointers are used until the join is built.
        auto bezier = [](const CSpline* c, std::unique_ptr<CGeo>& temp) -> const CCseg* {
            if (!c)
                return nullptr;
            if (c->IsCseg())
                return dynamic_cast<const CCseg*>(c);
            if (const auto* poly = dynamic_cast<const CCpoly*>(c))
                temp = std::make_unique<CCseg>(*poly);
            else
                temp.reset(c->ToBezier(kJoinBezierTol));
            return dynamic_cast<const CCseg*>(temp.get());
        };
        const CCseg* ca = bezier(a, ta);
        const CCseg* cb = bezier(b, tb);
        // A curve that has no Bezier form is not dropped from the join.
        if ((a && !ca) || (b && !cb))
            return nullptr;
        return new CCseg(ca, cb);
    }
    std::unique_ptr<CGeo> ta, tb;
    auto nurbs = [](const CSpline* c, std::unique_ptr<CGeo>& temp) -> const CCnurb* {
        if (!c)
            return nullptr;
        // A rational curve is used directly; the rest go through ToNurbs, non-rational NURBS
        // included.
        if (IsRationalNurbs(*c))
            return dynamic_cast<const CCnurb*>(c);
        temp.reset(c->ToNurbs());
        return dynamic_cast<const CCnurb*>(temp.get());
    };
    const CCnurb* na = nurbs(a, ta);
    const CCnurb* nb = nurbs(b, tb);
    if ((a && !na) || (b && !nb))
        return nullptr;
    if (na && nb)
        return new CCnurb(*na, *nb);
    return new CCnurb(*(na ? na : nb));
}

// ---------------------------------------------------------------------------
// Fillet between two curves

CCseg::CCseg(const CSpline& first, const CSpline& second, double radius)
{
    const double rho = std::fabs(radius);
    // The search starts at the two ends that face each other; the sign of the radius is ignored.
    double t1 = first.m_Knots.GetEndParam();
    double t2 = second.m_Knots.GetStartParam();
    CVertex q1 = first.GetPointAt(t1), q2 = second.GetPointAt(t2);
    FilletTouchPoints(first, second, rho, t1, t2, q1, q2);

    std::unique_ptr<CCseg> f = ChainOf(first);
    std::unique_ptr<CCseg> g = ChainOf(second);
    if (f->m_SegmentCount <= 0 || g->m_SegmentCount <= 0)
        return;
    // The curve was too short for the touch point, so a line extends it: a curve ending at (5, 0)
    // with the touch point at (7, 0) gains the piece between. Otherwise it is cut at t1.
    if (t1 >= first.m_Knots.GetEndParam() && PointDistance(q1, first.GetEndPoint()) > GEO_TOL)
        f = std::make_unique<CCseg>(*f, q1);
    else
        f->TrimToRange(f->m_Knots.GetStartParam(), t1);
    if (t2 <= second.m_Knots.GetStartParam() && PointDistance(q2, second.GetStartPoint()) > GEO_TOL)
        g = std::make_unique<CCseg>(q2, *g);
    else
        g->TrimToRange(t2, g->m_Knots.GetEndParam());

    // Ends are taken from the trimmed chains rather than from q1 and q2, so the cubic starts and
    // ends exactly on them.
    CVertex cubic[4] = {f->GetEndPoint(), f->GetEndPoint(), g->GetStartPoint(), g->GetStartPoint()};
    SetCubicTangentPoints(cubic, f->GetTangentAt(f->m_EndParam), g->GetTangentAt(g->m_StartParam));
    std::vector<BYTE> deg(f->m_pDegrees.get(), f->m_pDegrees.get() + f->m_SegmentCount);
    deg.push_back(kCubic);
    deg.insert(deg.end(), g->m_pDegrees.get(), g->m_pDegrees.get() + g->m_SegmentCount);
    std::vector<CVertex> pts(f->m_pPoints.get(), f->m_pPoints.get() + f->m_PointCount);
    // Two handles are enough, because the cubic's ends are already the last point of f and the
    // first of g. Two single lines give 2 + 2 + 2 = 6 points, matching 1 plus the degrees 1, 3 and
    // 1.
    pts.push_back(cubic[1]);
    pts.push_back(cubic[2]);
    pts.insert(pts.end(), g->m_pPoints.get(), g->m_pPoints.get() + g->m_PointCount);
    Init(int(deg.size()), deg.data(), nullptr, pts.data());
}

// ---------------------------------------------------------------------------
// Closing and extending

void CCseg::CloseWithLine(double gap)
{
    // Ends nearer than gap count as closed and the chain is left alone.
    if (m_SegmentCount <= 0 || PointDistance(GetStartPoint(), GetEndPoint()) < gap)
        return;
    std::vector<BYTE> deg(m_pDegrees.get(), m_pDegrees.get() + m_SegmentCount);
    deg.push_back(1);
    std::vector<CVertex> pts(m_pPoints.get(), m_pPoints.get() + m_PointCount);
    pts.push_back(m_pPoints[0]);
    // After this call there is one segment more than the knots describe; the breakpoint added next
    // restores the match.
    ReplaceAll(deg, pts);
    AddBreakpoint(m_Knots.GetEndParam() + 1.0);
}

void CCseg::JoinEndsThroughPoint(const CVertex& p)
{
    if (m_SegmentCount <= 0)
        return;
    // Both new lines meet in p, which makes the chain closed. The knots grow by one unit at each
    // end: 0 to 3 becomes -1 to 4.
    std::vector<BYTE> deg{1};
    deg.insert(deg.end(), m_pDegrees.get(), m_pDegrees.get() + m_SegmentCount);
    deg.push_back(1);
    std::vector<CVertex> pts{p};
    pts.insert(pts.end(), m_pPoints.get(), m_pPoints.get() + m_PointCount);
    pts.push_back(p);
    ReplaceAll(deg, pts);
    AddBreakpoint(m_Knots.GetStartParam() - 1.0);
    AddBreakpoint(m_Knots.GetEndParam() + 1.0);
}

// Passes on degrees and points only; callers have to bring m_Knots in line with the new segment
// count themselves.
void CCseg::ReplaceAll(const std::vector<BYTE>& degrees, const std::vector<CVertex>& points)
{
    const int n = int(degrees.size());
    auto deg = NewSplineArray<BYTE>(n);
    std::copy(degrees.begin(), degrees.end(), deg.get());
    auto pts = NewSplineArray<CVertex>(LONGLONG(points.size()));
    std::copy(points.begin(), points.end(), pts.get());
    FreeDisplayCache();
    Replace(n, std::move(deg), std::move(pts), int(points.size()));
}

// ---------------------------------------------------------------------------
// Corner rounding

int CCseg::RoundCornerAt(double t, double r)
{
    // Returns 1 when the corner was rounded or needs no rounding, and 0 when the search did not
    // settle.
    if (m_SegmentCount <= 0)
        return 1;
    // At a smooth place whose radius already exceeds r there is nothing to round; at a breakpoint
    // the search runs in any case, since the tangent may jump there.
    if (!m_Knots.IsBreakpoint(t) && GetRadiusAt(t) > r)
        return 1;
    double t1 = ParamAtChordDistance(t, -kCornerReach);
    double t2 = ParamAtChordDistance(t, kCornerReach);
    // Damping factors, one per side. A step that changes sign means the touch point was overshot,
    // and its factor is halved: after +0.4, a step of -0.3 is applied as -0.15. The zero start
    // values prevent halving in the first pass.
    double f1 = 1.0, f2 = 1.0, last1 = 0.0, last2 = 0.0;
    bool settled = false;
    for (int pass = 0; pass < kCornerPasses && !settled; ++pass) {
        const CVertex p1 = GetPointAt(t1), p2 = GetPointAt(t2);
        const CVektor d1 = Normalize(GetTangentAt(t1)), d2 = Normalize(GetTangentAt(t2));
        const CVertex m = ClosestPointOfLines(CLine(p1, d1), CLine(p2, d2), 0);
        const double d = r * std::tan(0.5 * VectorAngle(d1, d2));
        const double step1 = ParamOfPoint(t1, m - d1 * d) - t1;
        const double step2 = ParamOfPoint(t2, m + d2 * d) - t2;
        if (step1 * last1 < 0.0)
            f1 *= 0.5;
        if (step2 * last2 < 0.0)
            f2 *= 0.5;
        last1 = step1;
        last2 = step2;
        // Tests the undamped steps, so a small damping factor cannot pass for convergence.
        settled = std::fabs(step1) + std::fabs(step2) <= kSettledStep;
        t1 = m_Knots.StepWithinSpan(t1, f1 * step1);
        t2 = m_Knots.StepWithinSpan(t2, f2 * step2);
    }
    if (!settled)
        return 0;
    ReplaceRangeByCubic(t1, t2);
    return 1;
}

void CSpline::ReplaceRangeByCubic(double a, double b)
{
    // Acts on Bezier chains only; other splines, and ranges that are empty or reversed, are left
    // unchanged.
    auto* chain = dynamic_cast<CCseg*>(this);
    if (!chain || !(a < b))
        return;
    // Points and tangents are taken before the chain is edited.
    CVertex cubic[4] = {GetPointAt(a), GetPointAt(a), GetPointAt(b), GetPointAt(b)};
    SetCubicTangentPoints(cubic, GetTangentAt(a), GetTangentAt(b));
    InsertBreakpoint(a);
    InsertBreakpoint(b);
    // The indexes are looked up after both insertions, because inserting a shifts the index of b.
    const int i = m_Knots.NearestBreakpointIndex(a);
    const int j = m_Knots.NearestBreakpointIndex(b);
    chain->ReplaceSegments(i, j, kCubic, cubic);
}

int CCseg::RoundBreakpoint(double t, double r)
{
    // Rounds the breakpoint nearest to t. The first and last have no segment on one side and are
    // refused with 0, as is a radius the legs cannot hold.
    const int k = m_Knots.NearestBreakpointIndex(t);
    if (k < 1 || k >= m_SegmentCount)
        return 0;
    // The legs run from the previous segment's start to the corner and on to the next segment's
    // second point, which fits straight segments.
    const CVertex corner[3] = {GetSegmentPoint(k - 1, 0), GetSegmentPoint(k, 0), GetSegmentPoint(k, 1)};
    if (MaxFilletRadius(corner) < r)
        return 0;
    const CVektor legIn = corner[1] - corner[0];
    const CVektor legOut = corner[2] - corner[1];
    const double d = r * std::tan(0.5 * VectorAngle(legIn, legOut));
    const double tk = m_Knots.GetBreakpoint(k);
    // The setback as a share of the leg becomes the same share of its span: with d = 1 on a leg of
    // 10, a span of 2 and the corner at 3, t1 is 2.8.
    const double t1 = tk - d / VectorLength(legIn) * m_Knots.GetSpanLength(k - 1);
    const double t2 = tk + d / VectorLength(legOut) * m_Knots.GetSpanLength(k);
    CVertex cubic[4] = {corner[1] - Normalize(legIn) * d, corner[1], corner[1], corner[1] + Normalize(legOut) * d};
    SetCubicTangentPoints(cubic, legIn, legOut);
    const int at = FirstPointOf(k);
    std::vector<BYTE> deg(m_pDegrees.get(), m_pDegrees.get() + m_SegmentCount);
    deg.insert(deg.begin() + k, BYTE(kCubic));
    std::vector<CVertex> pts(m_pPoints.get(), m_pPoints.get() + m_PointCount);
    // The corner point becomes the cubic's end and three points go in before it, which matches one
    // added segment of degree 3.
    pts[size_t(at)] = cubic[3];
    pts.insert(pts.begin() + at, {cubic[0], cubic[1], cubic[2]});
    // One breakpoint goes and two come in, a gain of one like the segment count. Both new values
    // were computed from the old knots beforehand.
    m_Knots.RemoveKnots(k, 1);
    ReplaceAll(deg, pts);
    AddBreakpoint(t1);
    AddBreakpoint(t2);
    return 1;
}

// ---------------------------------------------------------------------------
// Cubic arcs from three or two points

int FilletCornerArc(const CVertex pts[3], double r, CVertex out[7])
{
    const CVektor p = pts[1] - pts[0];
    const CVektor q = pts[2] - pts[1];
    // Setback of r times the tangent of half the turn. Where the path runs straight on it is 0,
    // both ends coincide and CubicArcBetween returns 0.
    const double s = std::fabs(r * VectorLength(CrossProduct(p, q)) /
                               (DotProduct(p, q) + VectorLength(p) * VectorLength(q)));
    out[0] = pts[1] - Normalize(p) * s;
    out[3] = pts[1] + Normalize(q) * s;
    // The sign carries the turning sense in the XY plane: for a positive r, left turns are passed
    // as positive and right turns as negative.
    return CubicArcBetween(out, CrossProduct(p, q).z > 0.0 ? r : -r);
}

// Takes the ends in pts[0] and pts[3] and returns the number of cubics written: 0, 1 or 2. The
// array needs room for 7 points, because two cubics share the middle one. A positive r runs
// counterclockwise.
int CubicArcBetween(CVertex pts[7], double r)
{
    // Handles start on the ends, so a return of 0 still leaves defined points.
    pts[1] = pts[0];
    pts[2] = pts[3];
    const CVertex p0 = pts[0];
    const double bx = 0.5 * (pts[3].x - p0.x);
    const double by = 0.5 * (pts[3].y - p0.y);
    const double half = bx * bx + by * by;
    // Must precede the division by half, which is the squared half chord and would be zero for
    // coinciding ends.
    if (DistanceXY(pts[0], pts[3]) < GEO_TOL)
        return 0;
    // A chord longer than the diameter gives the half circle over it.
    const double f = std::sqrt(std::max(r * r / half - 1.0, 0.0));
    // The centre lies f half chords to the side of the chord's middle. For (0, 0) to (2, 0) with r
    // squared = 2, f is 1 and the centre (1, 1); a negative r picks the mirrored centre (1, -1)
    // below.
    CVertex centre(p0.x + bx - f * by, p0.y + by + f * bx, p0.z);
    if (CrossProduct(pts[0] - centre, pts[3] - centre).z * r < 0.0)
        centre = CVertex(p0.x + bx + f * by, p0.y + by - f * bx, p0.z);
    const CVektor a = pts[0] - centre;
    const CVektor b = pts[3] - centre;
    // The extra tenth of a degree keeps an exact quarter in one piece despite rounding.
    if (VectorAngle(a, b) > DEG_90 + DEG_0_1) {
        // The middle of the arc; for a half circle the side of the turn.
        CVektor mid = a + b;
        // For a half circle a and b cancel, so their sum gives no direction and the sign of r
        // chooses the side.
        if (VectorLength(mid) < GEO_TOL * std::fabs(r))
            mid = r > 0.0 ? PerpendicularXY(a) : -PerpendicularXY(a);
        // The end has to be saved before the middle overwrites pts[3]. The second call then works
        // on pts[3] to pts[6].
        pts[6] = pts[3];
        pts[3] = centre + Normalize(mid) * std::fabs(r);
        return CubicArcBetween(pts, r) + CubicArcBetween(pts + 3, r);
    }
    CVektor v = CrossProduct(a, b);
    // Parallel radius vectors give no usable axis; Z with the sign of r keeps the direction of
    // travel.
    if (VectorLength(v) < GEO_TOL * GEO_TOL)
        v = CVektor(0, 0, r > 0.0 ? 1.0 : -1.0);
    const CVektor t0 = Normalize(CrossProduct(v, a));
    const CVektor t3 = Normalize(CrossProduct(v, b));
    // The same half-angle form as in ChainBuilder::ArcCubic, giving handles of 0.5523 times the
    // radius for a quarter turn.
    const double w = std::sqrt(std::max((DotProduct(t0, t3) + 1.0) / 2.0, 0.0));
    const double q = 4.0 / 3.0 * std::fabs(r) * std::sqrt((1.0 - w) / (1.0 + w));
    pts[1] = pts[0] + t0 * q;
    pts[2] = pts[3] - t3 * q;
    return 1;
}
