// The arc rule for the inner points of a cubic and the fits of one cubic to
// sample points.
#include "geometry/curves/CurveFitting.h"

#include "geometry/core/GeoConst.h"
#include "geometry/core/LinearAlgebra.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Below this turning the inner points stay at a third of the chord.
constexpr double kFitStraightTurn = 0.001;
// Degenerate chords and directions.
constexpr double kDegenerate = GEO_TOL;
// Inner samples within this fraction of the chord lie on it.
constexpr double kCollinearFraction = 0.001;
// Samples farther than this fraction of the chord from the plane of the
// chord and the start direction are placed by construction.
constexpr double kOffPlaneFraction = 0.01;
// Bounds of the fitted tangent lengths: a small minimum, at most 0.9 chord.
constexpr double kMinHandle = 0.001;
constexpr double kMaxHandleFraction = 0.9;
// Newton steps for the parameter of a constructed sample.
constexpr int kNewtonSteps = 50;
// The limit applies to the step in the parameter, not to the remaining error of the equation.
constexpr double kNewtonTol = 1e-6;
// Sums of neighbouring chords at most this weigh their directions equally.
constexpr double kTinyChordSum = 1e-12;
// Passes of FitCubicFree and FitCubicToCurveDirections.
constexpr int kFreeFitPasses = 10;
// The coefficients of the warp.
constexpr double kWarpScale = 0.09393480312;
constexpr double kWarpShift = 1.775302002;

struct Bernstein3 {
    double b0, b1, b2, b3;
    explicit Bernstein3(double u)
    {
        const double v = 1.0 - u;
        b0 = v * v * v;
        b1 = 3.0 * u * v * v;
        b2 = 3.0 * u * u * v;
        b3 = u * u * u;
    }
};

// The weights need not add up to 1. The free fits pass only b0 and b3, and the result is then a
// partial sum and not a point between a and b.
CVertex Combine(const CVertex& a, double wa, const CVertex& b, double wb)
{
    return CVertex(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z);
}

// The fixed part of the model at u: (B0 + B1) q0 + (B2 + B3) qn.
CVertex FixedPart(const Bernstein3& b, const CVertex& q0, const CVertex& qn)
{
    // With inner points q0 + alpha t0 and qn + beta t1, the cubic is this part plus b1 alpha t0 +
    // b2 beta t1. That leaves alpha and beta as the only unknowns of the tangent fits.
    return Combine(q0, b.b0 + b.b1, qn, b.b2 + b.b3);
}

// The cases that need no fit; true when out is complete.
bool FitWithoutSystem(const CVertex* q, int n, const CVektor& t0, const CVektor& t1, CVertex out[4])
{
    // The end points are set before any return, because a caller that gets false goes on to
    // SetHandles or SolvePlanarRows, which start from out[0] and out[3].
    out[0] = q[0];
    out[3] = q[n - 1];
    if (n <= 1) {
        out[1] = out[0];
        out[2] = out[3];
        return true;
    }
    // Two samples take the tangents at full length as end derivatives, so a third of each gives
    // the inner point. Both point in the direction of travel, hence the minus at the end.
    if (n == 2) {
        out[1] = q[0] + t0 * (1.0 / 3.0);
        out[2] = q[1] - t1 * (1.0 / 3.0);
        return true;
    }
    const CVertex& q0 = q[0];
    const CVertex& qn = q[n - 1];
    const double c = PointDistance(q0, qn);
    // This comes before the chord is normalized below, which needs a chord with a length. Samples
    // that return to their start also end here, whatever the inner ones do.
    if (c < kDegenerate) {
        out[1] = VectorLength(t0) < kDegenerate ? CVertex(q0, qn, 1.0 / 3) : q0 + Normalize(t0) * (c / 3.0);
        out[2] = VectorLength(t1) < kDegenerate ? CVertex(qn, q0, 1.0 / 3) : qn + Normalize(t1) * (c / 3.0);
        return true;
    }
    const CVektor chord = Normalize(qn - q0);
    bool collinear = true;
    // The cross product with the unit chord is the distance from the line through the ends: for a
    // chord of 10 the limit is 0.01. One sample beyond it ends the test.
    for (int k = 1; k < n - 1 && collinear; ++k)
        collinear = VectorLength(CrossProduct(q[k] - q0, chord)) <= kCollinearFraction * c;
    if (collinear) {
        out[1] = CVertex(q0, qn, 1.0 / 3);
        out[2] = CVertex(q0, qn, 2.0 / 3);
        return true;
    }
    return false;
}

// The handles are measured in units of the tangent lengths. Both are added, so a handle that runs
// back from the end against t1 has a negative beta. out[0] and out[3] must already be set.
void SetHandles(const CVektor& t0, const CVektor& t1, double alpha, double beta, CVertex out[4])
{
    out[1] = out[0] + t0 * alpha;
    out[2] = out[3] + t1 * beta;
}

// The tangent of sample k from its neighbours.
CVektor NeighbourTangent(const CVertex* q, int k)
{
    // Reads both neighbours, so k must be an inner index. The longer chord gets the greater
    // weight: lengths 1 and 3 weigh a by 0.25 and b by 0.75.
    const CVektor a = q[k] - q[k - 1];
    const CVektor b = q[k + 1] - q[k];
    const double ha = VectorLength(a);
    const double hb = VectorLength(b);
    if (ha + hb <= kTinyChordSum)
        return a * 0.5 + b * 0.5;
    return a * (ha / (ha + hb)) + b * (hb / (ha + hb));
}

// u with 2u^3 - 3u^2 + 1 = h by Newton's method from u.
double SolveHermiteParam(double h, double u)
{
    // The left side equals b0 + b1, the weight of q0 in FixedPart. It falls from 1 at u = 0 to 0
    // at u = 1, and h = 0.5 gives u = 0.5.
    for (int i = 0; i < kNewtonSteps; ++i) {
        const double f = (2.0 * u - 3.0) * u * u + 1.0 - h;
        const double d = 6.0 * u * u - 6.0 * u;
        // The slope is zero at u = 0 and u = 1, where no step can be computed, so u is returned as
        // it stands.
        if (d == 0.0)
            break;
        const double step = f / d;
        u -= step;
        if (std::fabs(step) <= kNewtonTol)
            break;
    }
    return u;
}

// The point where the line through p along d meets the plane through o
// with normal nrm; p itself when the line runs along the plane.
CVertex LineMeetsPlane(const CVertex& p, const CVektor& d, const CVertex& o, const CVektor& nrm)
{
    const double den = DotProduct(d, nrm);
    if (std::fabs(den) < kDegenerate * VectorLength(d))
        return p;
    return p + d * (DotProduct(o - p, nrm) / den);
}

// The point of the line (a, da) closest to the line (b, db).
CVertex ClosestOnFirstLine(const CVertex& a, const CVektor& da, const CVertex& b, const CVektor& db)
{
    const CVektor w = a - b;
    const double aa = DotProduct(da, da), ab = DotProduct(da, db), bb = DotProduct(db, db);
    const double den = aa * bb - ab * ab;
    // The denominator is the product of the squared lengths times the squared sine of the angle
    // between the lines. Nearly parallel lines have no distinct closest point, so a itself is
    // returned.
    if (std::fabs(den) < kDegenerate * aa * bb)
        return a;
    const double s = (ab * DotProduct(db, w) - bb * DotProduct(da, w)) / den;
    return a + da * s;
}

// The per-sample frame of the 3D fits: tq[k] are the sample tangents.
void FitWithTangentRows(const CVertex* q, const CVektor* tq, int n, const CVektor& t0, const CVektor& t1,
                        CVertex out[4])
{
    if (FitWithoutSystem(q, n, t0, t1, out))
        return;
    const CVertex& q0 = q[0];
    const CVertex& qn = q[n - 1];
    const CVektor e = qn - q0;
    const double c = VectorLength(e);
    const double l0 = VectorLength(t0);
    const double l1 = VectorLength(t1);
    const CVektor normal = Normalize(CrossProduct(e, t0));
    const std::vector<double> u = ChordLengths(q, n);
    double sumA = 0.0, sumB = 0.0;
    int samples = 0;
    for (int k = 1; k < n - 1; ++k) {
        ++samples;
        // The signed distance from the plane through q0 that holds the chord and t0. It selects
        // the method for this sample: a small system of equations, or the construction in the
        // other branch.
        const double dist = DotProduct(q[k] - q0, normal);
        if (std::fabs(dist) < kOffPlaneFraction * c) {
            const Bernstein3 b(u[size_t(k)]);
            const double uk = u[size_t(k)];
            // d1 and d2 are the derivatives of b1 and b2, and 6u(1 - u) e is that of FixedPart. At
            // u = 0.5 they are -0.75, 0.75 and 1.5 e.
            const double d1 = 3.0 * (1 - uk) * (1 - uk) - 6.0 * uk * (1 - uk);
            const double d2 = 6.0 * uk * (1 - uk) - 3.0 * uk * uk;
            const CVektor r = q[k] - FixedPart(b, q0, qn);
            const CVektor c0 = CrossProduct(tq[k], t0);
            const CVektor c1 = CrossProduct(tq[k], t1);
            const CVektor rt = CrossProduct(tq[k], e) * (-6.0 * uk * (1 - uk));
            // Three rows ask the cubic to pass through the sample, and three ask its derivative to
            // be parallel to tq[k], as their cross product must vanish. The length of tq[k] scales
            // the last three rows and so their weight.
            const double a[12] = {b.b1 * t0.x, b.b2 * t1.x, b.b1 * t0.y, b.b2 * t1.y, b.b1 * t0.z, b.b2 * t1.z,
                                  d1 * c0.x,   d2 * c1.x,   d1 * c0.y,   d2 * c1.y,   d1 * c0.z,   d2 * c1.z};
            const double rhs[6] = {r.x, r.y, r.z, rt.x, rt.y, rt.z};
            double x[2] = {0.0, 0.0};
            // A sample whose system can't be solved adds nothing to the sums but still counts in
            // the averages.
            if (LinearAlgebra::SolveLeastSquaresQR(a, 6, 2, rhs, 1, x)) {
                // A handle that would point out of the curve counts as zero: alpha may only go
                // forward along t0, beta only back along t1.
                sumA += std::max(x[0], 0.0);
                sumB += std::min(x[1], 0.0);
            }
        } else {
            // The sample is taken apart into the terms of the model: from q[k] along t1 into the
            // plane at X, then along t0 to the chord at M. M is then the fixed part, M to X the
            // share of t0, and X to q[k] that of t1.
            const CVertex X = LineMeetsPlane(q[k], t1, q0, normal);
            const CVertex M = ClosestOnFirstLine(X, t0, q0, e);
            // The distance from M to qn as a fraction of the chord is the weight of q0, which
            // fixes the parameter. For M a quarter of the way along, h = 0.75 and u is about
            // 0.326.
            const double h = PointDistance(M, qn) / c;
            const double uk = SolveHermiteParam(h, u[size_t(k)]);
            const Bernstein3 b(uk);
            if (b.b1 > 0.0 && l0 > 0.0)
                sumA += PointDistance(M, X) / (b.b1 * l0);
            if (b.b2 > 0.0 && l1 > 0.0)
                sumB -= PointDistance(X, q[k]) / (b.b2 * l1);
        }
    }
    // The divisor is at least 1, since FitWithoutSystem has dealt with fewer than three samples.
    double alpha = sumA / samples;
    double beta = sumB / samples;
    // The bounds are divided by the tangent length because alpha is a factor on t0. With a chord
    // of 10 and l0 = 2, alpha is at most 4.5, a handle of 9.
    if (l0 > 0.0)
        alpha = std::clamp(alpha, kMinHandle / l0, kMaxHandleFraction * c / l0);
    if (l1 > 0.0)
        beta = std::clamp(beta, -kMaxHandleFraction * c / l1, -kMinHandle / l1);
    SetHandles(t0, t1, alpha, beta, out);
}

// Solves the planar rows; alpha kept when positive, beta when negative.
void SolvePlanarRows(const std::vector<double>& a, const std::vector<double>& rhs, const CVektor& t0,
                     const CVektor& t1, CVertex out[4])
{
    double x[2] = {0.0, 0.0};
    const int rows = int(rhs.size());
    // Without a solution the inner points go to the thirds of the chord, and the tangents are
    // ignored.
    if (!LinearAlgebra::SolveLeastSquaresQR(a.data(), rows, 2, rhs.data(), 1, x)) {
        out[1] = CVertex(out[0], out[3], 1.0 / 3);
        out[2] = CVertex(out[0], out[3], 2.0 / 3);
        return;
    }
    SetHandles(t0, t1, std::max(x[0], 0.0), std::min(x[1], 0.0), out);
}

// Gathers the rows of all inner samples into one least squares system, where FitWithTangentRows
// averages a solution per sample. Only x and y enter the rows. A null tq leaves out the tangent
// rows.
void FitPlanar(const CVertex* q, const CVektor* tq, int n, const CVektor& t0, const CVektor& t1, CVertex out[4])
{
    if (FitWithoutSystem(q, n, t0, t1, out))
        return;
    const CVertex& q0 = q[0];
    const CVertex& qn = q[n - 1];
    const CVektor e = qn - q0;
    const std::vector<double> u = ChordLengths(q, n);
    std::vector<double> a, rhs;
    for (int k = 1; k < n - 1; ++k) {
        const double uk = u[size_t(k)];
        const Bernstein3 b(uk);
        const CVertex f = FixedPart(b, q0, qn);
        a.insert(a.end(), {b.b1 * t0.x, b.b2 * t1.x, b.b1 * t0.y, b.b2 * t1.y});
        rhs.insert(rhs.end(), {q[k].x - f.x, q[k].y - f.y});
        if (tq) {
            const double w = uk * (1 - uk);
            // The tangent condition of the 3D fit divided by 3 on both sides, reduced to its z
            // component.
            a.insert(a.end(), {((1 - uk) * (1 - uk) - 2 * w) * CrossProduct(tq[k], t0).z,
                               (2 * w - uk * uk) * CrossProduct(tq[k], t1).z});
            rhs.push_back(-2 * w * CrossProduct(tq[k], e).z);
        }
    }
    SolvePlanarRows(a, rhs, t0, t1, out);
}


// Moves every inner parameter to the sample's nearest point on the cubic
// when that lies strictly inside (0, 1).
void CorrectParams(const CVertex* q, int n, const CVertex out[4], std::vector<double>& u)
{
    const CCseg cubic(1, out, 3);
    // The end samples keep their parameters, as the cubic starts and ends on them.
    for (int k = 1; k < n - 1; ++k) {
        const double t = cubic.ParamOfPoint(u[size_t(k)], q[k]);
        if (t > 0.0 && t < 1.0)
            u[size_t(k)] = t;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The arc rule

void SetCubicTangentPoints(CVertex pts[4], const CVektor& d0, const CVektor& d3)
{
    const CVektor u0 = Normalize(d0);
    const CVektor u3 = Normalize(d3);
    const double a = PointDistance(pts[0], pts[3]);
    pts[1] = pts[0] + u0 * (a / 3.0);
    pts[2] = pts[3] - u3 * (a / 3.0);
    const double theta = VectorAngle(u0, u3);
    // Here the radius below would divide by nearly zero. The thirds already set are the limit of
    // the arc rule as theta goes to 0.
    if (theta <= kFitStraightTurn)
        return;
    // The handle of the circular arc that turns by theta over the chord a:
    // 4/3 tan(theta / 4) times its radius a / (2 sin(theta / 2)).
    const double radius = a / (2.0 * std::sin(0.5 * theta));
    // A quarter turn with a = 1.414 has radius 1 and k of about 0.552; a half turn gives k = 2a/3.
    const double k = 4.0 / 3.0 * std::tan(0.25 * theta) * radius;
    pts[1] = pts[0] + u0 * k;
    pts[2] = pts[3] - u3 * k;
}

double ParamWarpB(double t)
{
    // The numerator is (1 - t)(1 - 2t), so 0, 0.5 and 1 map to themselves. Values in between move
    // away from the middle, symmetrically: 0.25 becomes about 0.2455 and 0.75 about 0.7545.
    return t * (1.0 - kWarpScale * ((2.0 * t - 3.0) * t + 1.0) / ((1.0 - t) * t + kWarpShift));
}

// ---------------------------------------------------------------------------
// Fits with end tangents

void FitCubicWithEndTangents(const CVertex* q, int n, const CVektor& t0, const CVektor& t1, CVertex out[4])
{
    std::vector<CVektor> tq(size_t(std::max(n, 0)));
    // The first and last entries stay unset; the fit reads tangents of inner samples only.
    for (int k = 1; k < n - 1; ++k)
        tq[size_t(k)] = NeighbourTangent(q, k);
    FitWithTangentRows(q, tq.data(), n, t0, t1, out);
}

void FitCubicWithSampleTangents(const CVertex* q, const CVektor* tq, int n, const CVektor& t0, const CVektor& t1,
                                CVertex out[4])
{
    FitWithTangentRows(q, tq, n, t0, t1, out);
}

void FitCubicPlanar(const CVertex* q, int n, const CVektor& t0, const CVektor& t1, CVertex out[4])
{
    FitPlanar(q, nullptr, n, t0, t1, out);
}

void FitCubicPlanarWithTangents(const CVertex* q, const CVektor* tq, int n, const CVektor& t0, const CVektor& t1,
                                CVertex out[4])
{
    FitPlanar(q, tq, n, t0, t1, out);
}

void FitCubicPlanarDirect(const CVertex* q, int n, const CVektor& t0, const CVektor& t1, CVertex out[4])
{
    if (FitWithoutSystem(q, n, t0, t1, out))
        return;
    const CVertex& q0 = q[0];
    const CVektor e = q[n - 1] - q0;
    // Parallel end tangents make this zero. Both factors then become 0 and the inner points fall
    // on the end points.
    const double cross = CrossProduct(t0, t1).z;
    const std::vector<double> u = ChordLengths(q, n);
    double sumA = 0.0, sumB = 0.0;
    for (int k = 1; k < n - 1; ++k) {
        const Bernstein3 b(u[size_t(k)]);
        const CVektor h = q[k] - q0;
        const double g = b.b2 + b.b3;
        const double da = b.b1 * cross;
        const double db = b.b2 * cross;
        // Crossing the model with t1 removes beta, and crossing t0 with it removes alpha, so each
        // sample yields both factors directly. They are limited in sign before they are averaged.
        const double ak = da != 0.0 ? (CrossProduct(h, t1).z - g * CrossProduct(e, t1).z) / da : 0.0;
        const double bk = db != 0.0 ? (CrossProduct(t0, h).z - g * CrossProduct(t0, e).z) / db : 0.0;
        sumA += std::max(ak, 0.0);
        sumB += std::min(bk, 0.0);
    }
    SetHandles(t0, t1, sumA / (n - 2), sumB / (n - 2), out);
}

// ---------------------------------------------------------------------------
// Fits with free inner points

void FitCubicFree(const CVertex* q, int n, CVertex out[4])
{
    out[0] = q[0];
    out[3] = q[std::max(n - 1, 0)];
    out[1] = out[0];
    out[2] = out[3];
    if (n < 3)
        return;
    std::vector<double> u = ChordLengths(q, n);
    // Each pass solves for the inner points with the parameters held fixed, then moves the
    // parameters to the new cubic. Only the parameters carry over to the next pass.
    for (int pass = 0; pass < kFreeFitPasses; ++pass) {
        double a11 = 0, a12 = 0, a22 = 0;
        CVektor r1, r2;
        for (int k = 0; k < n; ++k) {
            const Bernstein3 b(u[size_t(k)]);
            const CVektor r = q[k] - Combine(out[0], b.b0, out[3], b.b3);
            a11 += b.b1 * b.b1;
            a12 += b.b1 * b.b2;
            a22 += b.b2 * b.b2;
            r1 += r * b.b1;
            r2 += r * b.b2;
        }
        const double det = a11 * a22 - a12 * a12;
        // The samples don't determine two inner points. A single inner sample at u = 0.5 gives
        // 0.140625 for all three sums and so a zero determinant. The result of an earlier pass is
        // dropped too.
        if (det == 0.0) {
            out[1] = out[0];
            out[2] = out[3];
            return;
        }
        out[1] = CVertex((r1 * a22 - r2 * a12) * (1.0 / det));
        out[2] = CVertex((r2 * a11 - r1 * a12) * (1.0 / det));
        CorrectParams(q, n, out, u);
    }
}

void FitCubicToCurveDirections(const CVertex* q, int n, const CGeo& c0, const CGeo& c1, CVertex out[4])
{
    out[0] = q[0];
    out[3] = q[std::max(n - 1, 0)];
    out[1] = out[0];
    out[2] = out[3];
    if (n < 3)
        return;
    const CVektor d0 = c0.GetStartDirection();
    const CVektor d1 = c1.GetStartDirection();
    const CVertex s0 = c0.GetStartPoint();
    const CVertex s1 = c1.GetStartPoint();
    std::vector<double> u = ChordLengths(q, n);
    for (int pass = 0; pass < kFreeFitPasses; ++pass) {
        double a11 = 0, a12 = 0, a22 = 0, r1 = 0, r2 = 0;
        for (int k = 0; k < n; ++k) {
            const Bernstein3 b(u[size_t(k)]);
            // Each inner point is tied to a line through the start of its curve along the start
            // direction. The known part therefore includes s0 and s1, and only the two distances
            // along d0 and d1 are solved for.
            const CVektor r = q[k] - CVertex(CVektor(Combine(out[0], b.b0, out[3], b.b3)) +
                                             CVektor(Combine(s0, b.b1, s1, b.b2)));
            a11 += b.b1 * b.b1 * DotProduct(d0, d0);
            a12 += b.b1 * b.b2 * DotProduct(d0, d1);
            a22 += b.b2 * b.b2 * DotProduct(d1, d1);
            r1 += b.b1 * DotProduct(d0, r);
            r2 += b.b2 * DotProduct(d1, r);
        }
        const double det = a11 * a22 - a12 * a12;
        if (det == 0.0) {
            out[1] = out[0];
            out[2] = out[3];
            return;
        }
        // The factors are not limited in sign or size, so an inner point may lie on either side of
        // its curve's start point.
        out[1] = s0 + d0 * ((r1 * a22 - r2 * a12) / det);
        out[2] = s1 + d1 * ((r2 * a11 - r1 * a12) / det);
        CorrectParams(q, n, out, u);
    }
}
