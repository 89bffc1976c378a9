// Searches over spline curves: nearest point, chord distance, plane
// crossings, curve intersections and closest pairs, breakpoints near a
// point, span corners, curvature centres, the radial direction of a profile,
// the volume of revolution of a chain and the hatch lines of an element.
//
// The Newton searches step in the curve parameter (the derivatives are taken
// with respect to it), damp a step whose sign flips, never carry a step past
// a breakpoint, wrap across the ends of a closed curve and stop when a step
// falls to PARAM_TOL or after a fixed number of steps.
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A search stops when its step falls to this.
constexpr double PARAM_TOL = 1e-6;
// Steps of a Newton search.
constexpr int kMaxNewtonSteps = 50;
// ParamOfPoint damps sign flips only after this many steps.
constexpr int kDampAfter = 11;
// IntersectPlane: a plane distance below this is a hit; a second-order
// term below this is none.
constexpr double kPlaneHitTol = 1e-10;
constexpr double kSecondOrderTol = 1e-12;
// Derivative products below this give no Newton step.
constexpr double kNoSlope = 1e-20;
// ParamAtChordDistance: the march steps a tenth of a span; it gives up
// after this many steps (a curve that never gets far enough).
constexpr double kMarchFraction = 0.1;
constexpr int kMaxMarchSteps = 100000;
// Bisections halve their interval at most this often.
constexpr int kMaxBisections = 200;
// FindPlaneCrossing: width of the final interval.
constexpr double kCrossingTol = 1e-8;
// IntersectCurves: parameter ranges and chords that count as short, and a
// bound on the splitting depth.
constexpr double kShortRange = 0.001;
constexpr double kTinyRange = 1e-6;
constexpr double kShortChord = 0.01;
constexpr int kMaxSplitDepth = 64;
// ClosestParams: samples per pass on each curve, the window kept around the
// best pair (in steps) and a bound on the passes.
constexpr int kClosestSteps = 20;
constexpr double kClosestWindow = 2.0;
constexpr int kMaxClosestPasses = 100;
// ProfileRadialDirection: polyline and the shortest usable distance.
constexpr int kProfileChords = 2;
constexpr double kProfileTol = 0.1;
constexpr double kProfileStep = 1000.0;
constexpr double kProfileMinDistance = 1e-10;

double Sign(double v)
{
    return v < 0.0 ? -1.0 : (v > 0.0 ? 1.0 : 0.0);
}

// Step limiting shared by the Newton searches: a step does not pass the
// next breakpoint in its direction, and on a closed curve an end reached
// continues from the other end.
double LimitStep(const CSpline& c, double t, double step)
{
    const CKnotenvektor& k = c.m_Knots;
    double next = t + step;
    if (step < 0.0) {
        const double b = k.PrevBreakpoint(t);
        if (b > next && b < t)
            next = b;
        if (c.m_Closed && next == k.GetStartParam())
            next = k.GetEndParam();
    } else if (step > 0.0) {
        const double b = k.NextBreakpoint(t);
        if (b < next && b > t)
            next = b;
        if (c.m_Closed && next == k.GetEndParam())
            next = k.GetStartParam();
    }
    return next;
}

// Exact integral of t^a (1 - t)^b over [0, 1]: a! b! / (a + b + 1)!.
double BetaIntegral(int a, int b)
{
    double r = 1.0 / (a + b + 1);
    // Divide by C(a + b, a) factor by factor.
    for (int i = 1; i <= a; ++i)
        r *= double(i) / double(b + i);
    return r;
}

// A chain copy of c trimmed to [a, b].
std::unique_ptr<CCseg> TrimmedCopy(const CSpline& c, double a, double b)
{
    auto copy = std::make_unique<CCseg>(c);
    copy->TrimToRange(a, b);
    return copy;
}

int IntersectRecursive(const CSpline& a, const CSpline& b, double* ta, double* tb, int depth);

// Splits `split` at the middle of its range and intersects each half with
// `other`; `splitFirst` says which argument `split` is.
int IntersectHalves(const CSpline& split, const CSpline& other, bool splitFirst, double* ta, double* tb, int depth)
{
    const double s = split.m_StartParam;
    const double e = split.m_EndParam;
    const double mid = 0.5 * (s + e);
    for (int half = 0; half < 2; ++half) {
        const std::unique_ptr<CCseg> part = half == 0 ? TrimmedCopy(split, s, mid) : TrimmedCopy(split, mid, e);
        const int r = splitFirst ? IntersectRecursive(*part, other, ta, tb, depth + 1)
                                 : IntersectRecursive(other, *part, ta, tb, depth + 1);
        if (r || half == 1)
            return r;
    }
    return 0;
}

CVertex InPlaneXY(const CVertex& p)
{
    return CVertex(p.x, p.y, 0.0);
}

// The meeting of the chords of a and b, taken in the xy plane (chords
// that pass each other at different heights still meet there).
int IntersectChords(const CSpline& a, const CSpline& b, double* ta, double* tb)
{
    const CEdge ea(InPlaneXY(a.GetStartPoint()), InPlaneXY(a.GetEndPoint()));
    const CEdge eb(InPlaneXY(b.GetStartPoint()), InPlaneXY(b.GetEndPoint()));
    const CVertex x = ClosestPointOfLinesThrough(ea, eb);
    auto param = [&](const CEdge& e) { return e.GetLength() > 0.0 ? e.GetParamOfPoint(x) : 0.5; };
    *ta = a.m_StartParam + param(ea) * a.GetParamLength();
    *tb = b.m_StartParam + param(eb) * b.GetParamLength();
    return 1;
}

int IntersectRecursive(const CSpline& a, const CSpline& b, double* ta, double* tb, int depth)
{
    if (!CBox2D(a.GetBoundingBox()).Overlaps(CBox2D(b.GetBoundingBox())))
        return 0;
    const int na = a.m_SegmentCount;
    const int nb = b.m_SegmentCount;
    const double la = a.GetParamLength();
    const double lb = b.GetParamLength();
    if (depth >= kMaxSplitDepth)
        return IntersectChords(a, b, ta, tb);
    if (nb > na)
        return IntersectHalves(b, a, false, ta, tb, depth);
    if (nb < na)
        return IntersectHalves(a, b, true, ta, tb, depth);
    const double chordA = PointDistance(a.GetStartPoint(), a.GetEndPoint());
    const double chordB = PointDistance(b.GetStartPoint(), b.GetEndPoint());
    if (la < kShortRange && lb < kShortRange) {
        if ((la < kTinyRange && lb < kTinyRange) || (chordA < kShortChord && chordB < kShortChord))
            return IntersectChords(a, b, ta, tb);
        if (chordA < kShortChord)
            return IntersectHalves(b, a, false, ta, tb, depth);
    }
    if (la > lb)
        return IntersectHalves(a, b, true, ta, tb, depth);
    return IntersectHalves(b, a, false, ta, tb, depth);
}

} // namespace

double CSpline::ParamOfPoint(double t0, const CVertex& p) const
{
    double t = t0;
    double f = 1.0;
    double prevSign = 0.0;
    for (int it = 0; it < kMaxNewtonSteps; ++it) {
        CVektor d[2];
        EvaluateDerivatives(t, d);
        const CVektor r = GetPointAt(t) - p;
        double denom = DotProduct(d[0], d[0]) + DotProduct(d[1], r);
        // Where the distance is not convex the Newton step would climb: the
        // first-order step still descends.
        if (!(denom > kNoSlope))
            denom = DotProduct(d[0], d[0]);
        if (!(denom > kNoSlope))
            break;
        // The derivatives are taken with respect to t, so the Newton step
        // is a step in t already.
        double step = -DotProduct(d[0], r) / denom;
        const double sign = Sign(step);
        if (prevSign != 0.0 && sign == -prevSign && it >= kDampAfter) {
            f *= 0.5;
            step *= f;
        }
        if (sign != 0.0)
            prevSign = sign;
        t = LimitStep(*this, t, step);
        if (std::fabs(step) <= PARAM_TOL)
            break;
    }
    return t;
}

double CSpline::ParamAtChordDistance(double t0, double s) const
{
    const CVertex q = GetPointAt(t0);
    const double sigma = s < 0.0 ? -1.0 : 1.0;
    const double delta = std::fabs(s);
    double a = t0;
    double b = t0;
    if (delta > 0.0) {
        for (int k = 0; k < kMaxMarchSteps; ++k) {
            a = b;
            double h = 1.0;
            SpanOf(b, &h);
            b += kMarchFraction * sigma * h;
            if (PointDistance(GetPointAt(b), q) >= delta)
                break;
        }
    }
    double m = b;
    // a is the near end, b the far end.
    for (int k = 0; k < kMaxBisections && std::fabs(b - a) > PARAM_TOL; ++k) {
        m = 0.5 * (a + b);
        const double dist = PointDistance(GetPointAt(m), q);
        if (dist < delta)
            a = m;
        else if (dist > delta)
            b = m;
        else
            a = b = m;
    }
    return delta > 0.0 ? m : t0;
}

double CCseg::IntersectPlane(double t0, const CPlane& plane) const
{
    const CVertex& o = plane.m_Point;
    const CVektor& n = plane.m_Normal;
    double t = t0;
    double prevSign = 1.0;
    for (int it = 0; it < kMaxNewtonSteps; ++it) {
        CVektor d[2];
        EvaluateDerivatives(t, d);
        const double g = DotProduct(o - GetPointAt(t), n);
        if (std::fabs(g) < kPlaneHitTol)
            break;
        const double a1 = DotProduct(d[0], n);
        const double a2 = DotProduct(d[1], n);
        const double D = 2.0 * a2 * g + a1 * a1;
        double step;
        if (std::fabs(a2) < kSecondOrderTol || D < 0.0) {
            if (!(std::fabs(a1) > kNoSlope))
                break; // running along the plane: no step
            step = g / a1;
        } else {
            step = (Sign(a1 == 0.0 ? 1.0 : a1) * std::sqrt(D) - a1) / a2;
        }
        const double sign = Sign(step);
        if (sign != 0.0 && sign == -prevSign)
            step *= 0.5;
        if (sign != 0.0)
            prevSign = sign;
        t = LimitStep(*this, t, step);
        if (std::fabs(step) <= PARAM_TOL)
            break;
    }
    return t;
}

double CSpline::FindPlaneCrossing(const CPlane& plane) const
{
    double lo = m_Knots.GetStartParam();
    double hi = m_Knots.GetEndParam();
    const CVektor& n = plane.m_Normal;
    const double sigma = DotProduct(GetPointAt(hi) - GetPointAt(lo), n) < 0.0 ? -1.0 : 1.0;
    if (!(hi - lo > kCrossingTol))
        return 0.0;
    const double end = hi;
    double m = lo;
    for (int k = 0; k < kMaxBisections && hi - lo > kCrossingTol; ++k) {
        m = 0.5 * (lo + hi);
        const double g = DotProduct(plane.m_Point - GetPointAt(m), n) * sigma;
        if (g > 0.0)
            lo = m;
        else if (g < 0.0)
            hi = m;
        else
            lo = hi = m;
    }
    if (m < kCrossingTol)
        return 0.0;
    if (std::fabs(end - m) <= kCrossingTol)
        return end;
    return m;
}

int CSpline::IntersectCurves(const CSpline& a, const CSpline& b, double* ta, double* tb)
{
    return IntersectRecursive(a, b, ta, tb, 0);
}

int CSpline::ClosestParams(const CSpline& b, double* ta, double* tb, double limit) const
{
    double a0 = m_StartParam, a1 = m_EndParam;
    double b0 = b.m_StartParam, b1 = b.m_EndParam;
    double bestA = a0, bestB = b0;
    double best = SquaredDistance(GetPointAt(a0), b.GetPointAt(b0));
    for (int pass = 0; pass < kMaxClosestPasses; ++pass) {
        const double ha = (a1 - a0) / kClosestSteps;
        const double hb = (b1 - b0) / kClosestSteps;
        CVertex pb[kClosestSteps + 1];
        for (int j = 0; j <= kClosestSteps; ++j)
            pb[j] = b.GetPointAt(b0 + j * hb);
        bool first = true;
        for (int i = 0; i <= kClosestSteps; ++i) {
            const CVertex pa = GetPointAt(a0 + i * ha);
            for (int j = 0; j <= kClosestSteps; ++j) {
                const double d = SquaredDistance(pa, pb[j]);
                if (first || d < best) {
                    best = d;
                    bestA = a0 + i * ha;
                    bestB = b0 + j * hb;
                    first = false;
                }
            }
        }
        if (!(ha > PARAM_TOL || hb > PARAM_TOL))
            break;
        a0 = std::max(a0, bestA - kClosestWindow * ha);
        a1 = std::min(a1, bestA + kClosestWindow * ha);
        b0 = std::max(b0, bestB - kClosestWindow * hb);
        b1 = std::min(b1, bestB + kClosestWindow * hb);
    }
    *ta = bestA;
    *tb = bestB;
    return limit > best ? 1 : 0;
}

int CSpline::FindBreakpointNear(const CVertex& p, double tol) const
{
    for (int i = 0; i <= m_SegmentCount; ++i)
        if (SquaredDistance(GetPointAt(m_Knots.GetBreakpoint(i)), p) < tol * tol)
            return i;
    return -1;
}

CVertex CSpline::TangentIntersectionAt(double t) const
{
    if (GetDegreeAt(t) < 2)
        return GetPointAt(t);
    const double t0 = m_Knots.BreakpointAtOrBelow(t);
    const double t1 = m_Knots.BreakpointAbove(t);
    const CLine l0(GetPointAt(t0), GetTangentAt(t0));
    const CLine l1(GetPointAt(t1), GetTangentAt(t1));
    return ClosestPointOfLines(l0, l1, 0);
}

CVertex CSpline::GetCurvatureCentre(double t) const
{
    const CVertex p = GetPointAt(t);
    const double k = GetCurvatureAt(t);
    if (!(k > CURVATURE_TOL))
        return p;
    return p + Normalize(SecondDerivativeAt(t)) / k;
}

CVektor CSpline::ProfileRadialDirection(const CLine& axis) const
{
    const CVertex& A = axis.m_Point;
    const CVektor& dir = axis.m_Direction;
    const std::unique_ptr<CVertexArray> poly(ToPolyline(kProfileChords, kProfileTol, kProfileStep));
    CVektor w;
    double farthest = kProfileMinDistance;
    bool found = false;
    if (poly) {
        for (INT_PTR i = 0; i < poly->GetSize(); ++i) {
            const CVektor c = CrossProduct(dir, poly->GetAt(i) - A);
            const double dist = VectorLength(c);
            if (dist > farthest) {
                farthest = dist;
                w = Normalize(c);
                found = true;
            }
        }
    }
    if (!found) {
        w = CrossProduct(dir, VEC_Z);
        if (VectorLength(w) < kProfileMinDistance)
            w = CrossProduct(dir, VEC_Y);
        w = Normalize(w);
    }
    return CrossProduct(w, dir);
}

double CCseg::RevolvedVolumeAboutX() const
{
    double sum = 0.0;
    for (int s = 0; s < m_SegmentCount; ++s) {
        const int d = m_pDegrees[s];
        const CVertex* p = m_ppSegmentPoints[s];
        // y(u)^2 x'(u) with y = sum B(i, d) y_i and x' = d sum B(j, d - 1)
        // (x_(j+1) - x_j): every product of Bernstein terms integrates to
        // binomials times a beta integral.
        for (int i = 0; i <= d; ++i)
            for (int k = 0; k <= d; ++k)
                for (int j = 0; j < d; ++j) {
                    const double c = double(g_Binomial.Binomial(d, i)) * g_Binomial.Binomial(d, k) *
                                     g_Binomial.Binomial(d - 1, j);
                    const int e = i + k + j;
                    sum += c * BetaIntegral(e, 3 * d - 1 - e) * p[i].y * p[k].y * d * (p[j + 1].x - p[j].x);
                }
    }
    return PI * sum;
}

CVertexArray* CGeo::HatchLines(const CVertex& ref, double angle, double step) const
{
    // The hatch of the element's outline polyline (the one its edge tree is
    // built from).
    const std::unique_ptr<CVertexArray> outline(ToPolyline(kProfileChords, kProfileTol, kProfileStep));
    if (!outline)
        return new CVertexArray;
    return outline->Hatch(ref, angle, step);
}
