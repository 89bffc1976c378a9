// CSurface: numeric intersections of the offset surface (distance d along
// the unit normal) with a straight line, a straight segment against a strip,
// and a second surface near given parameter points. The line members model a
// parameter cell by the bilinear patch through its four corner points, solve
// that in closed form and narrow the cell around the solution.

#include "geometry/surfaces/CSurface.h"

#include "geometry/core/CBox3D.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/algorithms/Distances.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/core/NumericHelpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double WINDOW_TOL = 1e-6;     // the s window reaches this beyond [0, 1]
constexpr double CELL_MIN = 1e-6;       // a cell narrower than this is done
constexpr double ON_LINE = 1e-6;        // a surface point this near the line is a hit
constexpr double OVERLAP_LOW = 0.55;    // the boxed search's overlapping halves
constexpr double OVERLAP_HIGH = 0.45;
constexpr int MAX_DEPTH = 64;           // recursion depth of the recursive searches
constexpr int MAX_SOLVES = 4096;        // cell solves of one recursive search
constexpr int STRIP_SAMPLES = 10;
// The strip search keeps the best sample and 0.9 of a sample step on either side of it. Nine steps
// shrink to 1.8, so a pass leaves a fifth of the interval: with a step of 1, a best sample at 4
// gives 3.1 to 4.9 and a next step of 0.2.
constexpr double STRIP_WINDOW = 0.9;
constexpr double STRIP_MIN_STEP = 1e-6;
constexpr int STRIP_MAX_PASSES = 200;
constexpr double PAIR_STEP = 0.001;
constexpr int PAIR_EVALUATIONS = 100;
constexpr double PAIR_MEET = 1e-6;

// The recursive searches read a miss from x <= -1.0 alone, so the u of a real hit has to stay
// above -1.
const CVertex NO_HIT(-1.0, -1.0, 0.0);

// x = -5e-7 passes the open window and fails the closed one, which takes exactly 0 to 1 with both
// ends. NaN fails both.
bool InWindow(double x, bool open)
{
    return open ? (x > -WINDOW_TOL && x < 1.0 + WINDOW_TOL) : (x >= 0.0 && x <= 1.0);
}

// The bilinear model of a cell for a line through L along N.
struct CellModel {
    // The patch is X(s, t) = A + s*U + t*V + s*t*E. E is the twist, zero when the corners form a
    // parallelogram, and P leads from A to the start point of the line.
    CVertex A;
    CVektor U, V, E, P;
    CVektor N;
    double cr(const CVektor& a, const CVektor& b) const { return DotProduct(N, CrossProduct(a, b)); }
};

CellModel Model(const CSurface& s, const CGeo& line, const CBox2D& c, double d)
{
    CellModel m;
    m.A = s.OffsetPoint(CVertex(c.xmin, c.ymin, 0.0), d);
    const CVertex B = s.OffsetPoint(CVertex(c.xmax, c.ymin, 0.0), d);
    const CVertex C = s.OffsetPoint(CVertex(c.xmin, c.ymax, 0.0), d);
    const CVertex D = s.OffsetPoint(CVertex(c.xmax, c.ymax, 0.0), d);
    m.U = B - m.A;
    m.V = C - m.A;
    m.E = CVektor(m.A) - CVektor(B) - CVektor(C) + CVektor(D);
    m.P = line.GetStartPoint() - m.A;
    m.N = Normalize(line.GetStartDirection());
    return m;
}

// Solves the model: the low pair first, then the high pair (unless skip
// says otherwise); kind receives 1 or 2 for the accepted pair.
bool SolveCell(const CellModel& m, bool openS, double& s, double& t, int& kind, int skip = 0)
{
    // On the line, s*U + t*V + s*t*E - P has no part across N. Eliminating t gives cr(s*U - P, V +
    // s*E) = 0, a quadratic in s; eliminating s gives the one in t. Take U and V as unit vectors
    // along x and y, E = 0, and a line along z through x = 0.25, y = 0.5 measured from A: bs = -1
    // and cs = 0.25 give s = 0.25, bt = 1 and ct = -0.5 give t = 0.5.
    const double as = m.cr(m.E, m.U), bs = m.cr(m.V, m.U) + m.cr(m.P, m.E), cs = m.cr(m.P, m.V);
    const double at = m.cr(m.E, m.V), bt = m.cr(m.P, m.E) - m.cr(m.V, m.U), ct = m.cr(m.P, m.U);
    if (!HasRealRoot(as, bs, cs) || !HasRealRoot(at, bt, ct))
        return false;
    // A skip of 1 leaves only the low pair, 2 only the high pair, and 0 tries both. Low and high
    // roots are not mixed within a pair. On failure s, t and kind keep the caller's values.
    if (skip != 2) {
        const double s1 = QuadraticRootLow(as, bs, cs), t1 = QuadraticRootLow(at, bt, ct);
        if (InWindow(s1, openS) && InWindow(t1, false)) {
            s = s1;
            t = t1;
            kind = 1;
            return true;
        }
    }
    if (skip != 1) {
        const double s2 = QuadraticRootHigh(as, bs, cs), t2 = QuadraticRootHigh(at, bt, ct);
        if (InWindow(s2, openS) && InWindow(t2, false)) {
            s = s2;
            t = t2;
            kind = 2;
            return true;
        }
    }
    return false;
}

CVertex MapIntoCell(const CBox2D& c, double s, double t)
{
    return CVertex(c.xmin + s * (c.xmax - c.xmin), c.ymin + t * (c.ymax - c.ymin), 0.0);
}

bool Narrow(const CBox2D& c)
{
    return c.xmax - c.xmin < CELL_MIN || c.ymax - c.ymin < CELL_MIN;
}

// The budget of a recursive search: its depth and its cell solves.
struct SearchBudget {
    int solves = 0;
    bool Spend() { return ++solves <= MAX_SOLVES; }
};

} // namespace

CVertex CSurface::IntersectLineCell(const CGeo& line, const CBox2D& cell, double d) const
{
    double s = 0.0, t = 0.0;
    int kind = 0;
    // One solve with closed windows and no refinement: on a curved cell the result is only as good
    // as the bilinear model.
    if (!SolveCell(Model(*this, line, cell, d), false, s, t, kind))
        return NO_HIT;
    return MapIntoCell(cell, s, t);
}

CVertex CSurface::IntersectLine(const CGeo& line, const CBox2D& start, double d) const
{
    CBox2D c = start;
    double s = -1.0, t = -1.0;
    int k = 0;
    const double uLow = m_KnotsU.GetBreakpoint(0), uHigh = m_KnotsU.GetBreakpoint(m_nU);
    const double vLow = m_KnotsV.GetBreakpoint(0), vHigh = m_KnotsV.GetBreakpoint(m_nV);
    for (;;) {
        const CellModel m = Model(*this, line, c, d);
        double ps = 0.0, pt = 0.0;
        int kind = 0;
        const double as = m.cr(m.E, m.U), bs = m.cr(m.V, m.U) + m.cr(m.P, m.E), cs = m.cr(m.P, m.V);
        const double at = m.cr(m.E, m.V), bt = m.cr(m.P, m.E) - m.cr(m.V, m.U), ct = m.cr(m.P, m.U);
        if (!HasRealRoot(as, bs, cs) || !HasRealRoot(at, bt, ct))
            // After an earlier success the last pair, mapped into the
            // current cell, is the answer.
            return k ? MapIntoCell(c, s, t) : NO_HIT;
        // The first accepted pair sets k, and later passes ask for that pair alone, so the search
        // cannot jump between the two roots while the cell shrinks.
        if (SolveCell(m, true, ps, pt, kind, k)) {
            s = ps;
            t = pt;
            k = kind;
        }
        if (Narrow(c))
            return k ? MapIntoCell(c, s, t) : NO_HIT;
        // The longer side is halved around the solution: v from 0 to 1 with t = 0.6 becomes 0.35
        // to 0.85. ymax builds on the ymin already moved, and the clamps come after both. They
        // hold the cell to the knot range, not to the start cell, which it may leave.
        if (c.xmax - c.xmin <= c.ymax - c.ymin) {
            const double h = c.ymax - c.ymin;
            c.ymin = c.ymin + (t - 0.25) * h;
            c.ymax = c.ymin + h / 2.0;
            c.ymin = std::max(c.ymin, vLow);
            c.ymax = std::min(c.ymax, vHigh);
        } else {
            const double w = c.xmax - c.xmin;
            c.xmin = c.xmin + (s - 0.25) * w;
            c.xmax = c.xmin + w / 2.0;
            c.xmin = std::max(c.xmin, uLow);
            c.xmax = std::min(c.xmax, uHigh);
        }
        // With no solution in the first pass s and t are still -1 and the cell just computed means
        // nothing. Once k is set it stays set, so later passes go on.
        if (!k)
            return NO_HIT;
    }
}

namespace {

// The two halves of a cell split on its longer side at the fraction f of
// the side for the first part's end and g for the second part's start.
void SplitCell(const CBox2D& c, double f, double g, CBox2D& low, CBox2D& high, bool& alongU)
{
    low = high = c;
    alongU = c.xmax - c.xmin > c.ymax - c.ymin;
    if (alongU) {
        const double w = c.xmax - c.xmin;
        low.xmax = c.xmin + f * w;
        high.xmin = c.xmin + g * w;
    } else {
        const double h = c.ymax - c.ymin;
        low.ymax = c.ymin + f * h;
        high.ymin = c.ymin + g * h;
    }
}

CVertex Recursive(const CSurface& surf, const CGeo& line, const CBox2D& c, double d, int depth, SearchBudget& b)
{
    // A unit cell halved on its longer side is narrow after 39 splits, 20 of them in v, as 2^-20
    // is about 9.5e-7. The solve count is shared by both branches and bounds the work when many
    // halves miss.
    if (depth > MAX_DEPTH || !b.Spend())
        return NO_HIT;
    double s = 0.0, t = 0.0;
    int kind = 0;
    if (!SolveCell(Model(surf, line, c, d), true, s, t, kind))
        return NO_HIT;
    const CVertex x = MapIntoCell(c, s, t);
    if (std::fabs(line.SignedDistance(surf.OffsetPoint(x, d))) < ON_LINE || Narrow(c))
        return x;
    CBox2D low, high;
    bool alongU = false;
    SplitCell(c, 0.5, 0.5, low, high, alongU);
    // The half that holds the model's solution goes first. The other is tried only after a miss,
    // since the finer models may place the crossing differently.
    const bool lowFirst = alongU ? s < 0.5 : t < 0.5;
    CVertex r = Recursive(surf, line, lowFirst ? low : high, d, depth + 1, b);
    if (r.x <= -1.0)
        r = Recursive(surf, line, lowFirst ? high : low, d, depth + 1, b);
    return r.x <= -1.0 ? NO_HIT : r;
}

CVertex Boxed(const CSurface& surf, const CGeo& line, const CBox2D& c, double d, int depth, SearchBudget& b)
{
    if (depth > MAX_DEPTH || !b.Spend())
        return NO_HIT;
    const CellModel m = Model(surf, line, c, d);
    // The corners come back from the model without new surface evaluations. Their box encloses the
    // whole bilinear patch, whose points are weighted means of the corners, so a line that misses
    // the box drops the cell before any root is computed.
    const CVertex B = m.A + m.U;
    const CVertex C = m.A + m.V;
    const CVertex D = m.A + m.U + m.V + m.E;
    CBox3D box(m.A, B, C);
    box.Extend(D);
    if (!box.IntersectsLine(line))
        return NO_HIT;
    const double as = m.cr(m.E, m.U), bs = m.cr(m.V, m.U) + m.cr(m.P, m.E), cs = m.cr(m.P, m.V);
    if (!HasRealRoot(as, bs, cs))
        return NO_HIT;
    const CVektor nP = CrossProduct(m.N, m.P), nU = CrossProduct(m.N, m.U);
    const CVektor nV = CrossProduct(m.N, m.V), nE = CrossProduct(m.N, m.E);
    double s = 0.0, t = 0.0;
    bool found = false;
    for (const double root : {QuadraticRootLow(as, bs, cs), QuadraticRootHigh(as, bs, cs)}) {
        if (!InWindow(root, true))
            continue;
        // With s known, N x P - s * (N x U) = t * (N x V + s * (N x E)) gives t. Dividing by the
        // largest component keeps the quotient stable. A zero divisor means the patch runs along
        // the line in t at this s, and the root is passed over.
        const CVektor den = nV + nE * root;
        const int k = den.DominantAxis();
        const double q = (&den.x)[k];
        if (q == 0.0)
            continue;
        const CVektor num = nP - nU * root;
        const double tt = (&num.x)[k] / q;
        if (InWindow(tt, true)) {
            s = root;
            t = tt;
            found = true;
            break;
        }
    }
    if (!found)
        return NO_HIT;
    const CVertex x = MapIntoCell(c, s, t);
    if (std::fabs(line.SignedDistance(surf.OffsetPoint(x, d))) < ON_LINE || Narrow(c))
        return x;
    CBox2D low, high;
    bool alongU = false;
    // The parts run from 0 to 0.55 and from 0.45 to 1, so a crossing near the middle lies in both
    // and survives if one part's model puts it just outside.
    SplitCell(c, OVERLAP_LOW, OVERLAP_HIGH, low, high, alongU);
    const bool lowFirst = alongU ? s < 0.5 : t < 0.5;
    CVertex r = Boxed(surf, line, lowFirst ? low : high, d, depth + 1, b);
    if (r.x <= -1.0)
        r = Boxed(surf, line, lowFirst ? high : low, d, depth + 1, b);
    return r.x <= -1.0 ? NO_HIT : r;
}

} // namespace

CVertex CSurface::IntersectLineRecursive(const CGeo& line, const CBox2D& cell, double d) const
{
    SearchBudget budget;
    return Recursive(*this, line, cell, d, 0, budget);
}

CVertex CSurface::IntersectLineBoxed(const CGeo& line, const CBox2D& cell, double d) const
{
    SearchBudget budget;
    return Boxed(*this, line, cell, d, 0, budget);
}

CVertex CSurface::IntersectEdgeStrip(const CEdge& edge, const CBox2D& strip, double d) const
{
    const double v0 = strip.ymin, v1 = strip.ymax;
    const double uLow = m_KnotsU.GetBreakpoint(0), uHigh = m_KnotsU.GetBreakpoint(m_nU);
    auto chord = [&](double u) {
        return CEdge(OffsetPoint(CVertex(u, v0, 0.0), d), OffsetPoint(CVertex(u, v1, 0.0), d));
    };
    double a = strip.xmin, b = strip.xmax;
    double best = a;
    double bestDistance = DBL_MAX;
    for (int pass = 0; pass < STRIP_MAX_PASSES; ++pass) {
        const double h = (b - a) / (STRIP_SAMPLES - 1);
        for (int i = 0; i < STRIP_SAMPLES; ++i) {
            const double u = a + i * h;
            const double dist = chord(u).DistanceToEdge(edge);
            if (dist < bestDistance) {
                bestDistance = dist;
                best = u;
            }
        }
        a = std::max(best - STRIP_WINDOW * h, uLow);
        b = std::min(best + STRIP_WINDOW * h, uHigh);
        // The negated comparisons also end the loop on a NaN step. A strip of width 1 starts with
        // a step of 1/9 and, if no limit cuts it, stops in the eighth pass.
        if (!((b - a) / (STRIP_SAMPLES - 1) > STRIP_MIN_STEP) || !(h > STRIP_MIN_STEP))
            break;
    }
    const CEdge c = chord(best);
    double t = c.GetParamOfPoint(ClosestPointOfLinesThrough(edge, c));
    if (t < 0.0)
        t = 0.0;
    // This is the nearest approach found, not proof of a hit: an edge that passes the strip at a
    // distance yields a point too.
    return CVertex(best, v0 + t * (v1 - v0), 0.0);
}

namespace {

double StepTowardsMiddle(const CKnotenvektor& k, int spans, double x)
{
    // The probe step points to the middle of the knot range, so at an end it leads inwards: in a
    // range from 0 to 1, x = 1 gets -0.001 and x = 0 gets 0.001.
    return 0.5 * (k.GetBreakpoint(0) + k.GetBreakpoint(spans)) > x ? PAIR_STEP : -PAIR_STEP;
}

double Clamp(const CKnotenvektor& k, int spans, double x)
{
    return std::clamp(x, k.GetBreakpoint(0), k.GetBreakpoint(spans));
}

} // namespace

int CSurface::IntersectPair(CSurface& other, CVertex& uv1, CVertex& uv2, double d, bool byLines) const
{
    double u1 = uv1.x, v1 = uv1.y, u2 = uv2.x, v2 = uv2.y;
    const double du1 = StepTowardsMiddle(m_KnotsU, m_nU, u1), dv1 = StepTowardsMiddle(m_KnotsV, m_nV, v1);
    const double du2 = StepTowardsMiddle(other.m_KnotsU, other.m_nU, u2);
    const double dv2 = StepTowardsMiddle(other.m_KnotsV, other.m_nV, v2);
    int met = 0;
    for (int n = 0; n < PAIR_EVALUATIONS; ++n) {
        const CVertex P1 = OffsetPoint(CVertex(u1, v1, 0.0), d);
        const CVertex P2 = other.OffsetPoint(CVertex(u2, v2, 0.0), d);
        if (PointDistance(P1, P2) < PAIR_MEET) {
            met = 1;
            break;
        }
        const CVertex P1u = OffsetPoint(CVertex(u1 + du1, v1, 0.0), d);
        const CVertex P1v = OffsetPoint(CVertex(u1, v1 + dv1, 0.0), d);
        const CVertex P2u = other.OffsetPoint(CVertex(u2 + du2, v2, 0.0), d);
        const CVertex P2v = other.OffsetPoint(CVertex(u2, v2 + dv2, 0.0), d);
        // Each surface is replaced by the plane through its point and its two probe points. Q
        // comes from the line in which the planes meet, by its approach to the line P1 P2 or by
        // projecting their midpoint.
        const CLine meet(CPlane(P1, P1u, P1v), CPlane(P2, P2u, P2v));
        const CVertex Q = byLines ? ClosestPointOfLines(meet, CLine(P1, P2), 0)
                                  : ProjectPointToLine(meet, CVertex(P1, P2, 0.5));
        u1 = Clamp(m_KnotsU, m_nU, u1 + ProjectionParameter(P1, P1u, Q) * du1);
        v1 = Clamp(m_KnotsV, m_nV, v1 + ProjectionParameter(P1, P1v, Q) * dv1);
        u2 = Clamp(other.m_KnotsU, other.m_nU, u2 + ProjectionParameter(P2, P2u, Q) * du2);
        v2 = Clamp(other.m_KnotsV, other.m_nV, v2 + ProjectionParameter(P2, P2v, Q) * dv2);
    }
    // The parameters are written back in both cases. When 0 is returned they hold the last step,
    // which was not tested for a meeting.
    uv1 = CVertex(u1, v1, 0.0);
    uv2 = CVertex(u2, v2, 0.0);
    return met;
}

int CSurface::IntersectSurfacePoint(CSurface& other, CVertex& uv1, CVertex& uv2, double d) const
{
    return IntersectPair(other, uv1, uv2, d, false);
}

int CSurface::IntersectSurfacePointByLines(CSurface& other, CVertex& uv1, CVertex& uv2, double d) const
{
    return IntersectPair(other, uv1, uv2, d, true);
}
