/*
 * Small stateless vector formulas: dot products give projection parameters, Cramer's rule solves
 * the linear systems, and signs of cross products decide the containment and separation tests.
 * Degenerate input yields a fixed fallback value instead of a division by a vanishing denominator.
 */
#include "geometry/algorithms/Distances.h"

#include "geometry/core/CGeo.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/algorithms/MeetPoints.h"

#include <cmath>

double ProjectionParameter(const CVertex& a, const CVertex& b, const CVertex& r)
{
    const CVektor d = b - a;
    const double len2 = DotProduct(d, d);
    // A zero-length segment has no direction: every point projects onto a.
    if (len2 <= 0.0)
        return 0.0;
    // With a = (0,0,0), b = (2,0,0) and r = (3,5,0) this is 6 / 4 = 1.5, a foot beyond b.
    return DotProduct(d, r - a) / len2;
}

double ClosestParameterOnLine(const CVertex& p1, const CVektor& d1, const CVertex& p2, const CVektor& d2)
{
    const CVektor q = p2 - p1;
    const double d11 = DotProduct(d1, d1);
    const double d22 = DotProduct(d2, d2);
    const double d12 = DotProduct(d1, d2);
    const double den = d11 * d22 - d12 * d12;
    // den equals |d1 x d2|^2, so it shrinks with the vectors' lengths as well as with the angle
    // between them.
    if (den > DIVISOR_MIN)
        return (DotProduct(d1, q) * d22 - DotProduct(d2, q) * d12) / den;
    return 0.0;
}

CVektor Solve2x2(const CVektor& p, const CVektor& q, const CVektor& r)
{
    const double det = Cross2D(p, q);
    if (std::fabs(det) > DEGENERATE_TOL)
        return CVektor(Cross2D(r, q) / det, Cross2D(p, r) / det, 0.0);
    return VEC_ZERO;
}

CVektor SolveLinear3(const CVektor& a, const CVektor& b, const CVektor& c, const CVektor& d)
{
    const double det = TripleProduct(a, b, c);
    // The bound is absolute: three orthogonal vectors of length 1e-5 give det 1e-15 and count as
    // singular. The zero result then looks the same as a true zero solution.
    if (std::fabs(det) > ZERO_TOL)
        return CVektor(TripleProduct(d, b, c) / det, TripleProduct(a, d, c) / det, TripleProduct(a, b, d) / det);
    return VEC_ZERO;
}

CVektor CramerNumerators(const CVektor& a, const CVektor& b, const CVektor& c, const CVektor& d)
{
    return CVektor(TripleProduct(d, b, c), TripleProduct(a, d, c), TripleProduct(a, b, d));
}

bool PointInTriangle(const CVertex t[3], const CVertex& p)
{
    const CVektor n = CrossProduct(t[1] - t[0], t[2] - t[0]);
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        // The cross product equals (p - t[i]) x (t[j] - t[i]), which points against n while p is
        // on the inner side. Using n itself makes the test independent of the winding.
        if (DotProduct(CrossProduct(p - t[i], t[j] - p), n) > 0.0)
            return false;
    }
    return true;
}

// The squared normal length below which a triangle has no area to share.
constexpr double DEGENERATE_AREA2 = 1e-24;

CVektor BarycentricCoords(const CVertex t[3], const CVertex& p)
{
    // Sub-triangle areas against the triangle's own normal: independent of
    // where the origin lies and of the triangle's orientation.
    const CVektor n = CrossProduct(t[1] - t[0], t[2] - t[0]);
    const double nn = DotProduct(n, n);
    // Written as a negation so that a NaN area also takes the fallback.
    if (!(nn > DEGENERATE_AREA2))
        return CVektor(1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0);
    // Each weight belongs to the corner opposite its sub-triangle and turns negative when p lies
    // beyond that side.
    const double l0 = DotProduct(CrossProduct(t[1] - p, t[2] - p), n) / nn;
    const double l1 = DotProduct(CrossProduct(t[2] - p, t[0] - p), n) / nn;
    const double l2 = DotProduct(CrossProduct(t[0] - p, t[1] - p), n) / nn;
    return CVektor(l0, l1, l2);
}

bool SegmentsApart2D(const CVertex& a, const CVertex& b, const CVertex& c, const CVertex& d)
{
    const CVektor ab = b - a;
    // An end exactly on the line gives 0, so touching or collinear segments are not reported as
    // apart, even when collinear ones are disjoint.
    if (Cross2D(ab, d - a) * Cross2D(ab, c - a) > 0.0)
        return true;
    const CVektor cd = d - c;
    return Cross2D(cd, b - c) * Cross2D(cd, a - c) > 0.0;
}

bool DirectionsDiffer(const CGeo& g1, const CGeo& g2)
{
    const double c = DotProduct(g1.GetStartDirection(), g2.GetStartDirection());
    // For unit vectors this is the squared sine of the angle, so opposite directions count as
    // equal and the limit is about 1e-5 radians.
    return 1.0 - c * c > DEGENERATE_TOL;
}

void LinePlanePoint(const CPlane& plane, const CLine& line, CVertex& point)
{
    point = LinePlaneIntersection(line, plane);
}
