// Free functions on points and vectors: projection parameters, closest
// parameters of two lines, triple products, small linear systems, point in
// triangle, barycentric coordinates, and a few tests between objects.
#pragma once

#include "geometry/core/CVertex.h"

class CGeo;
class CLine;
class CPlane;

// t = ((b - a) . (r - a)) / |b - a|^2: 0 at a, 1 at b, not clamped; 0 when
// a and b coincide.
double ProjectionParameter(const CVertex& a, const CVertex& b, const CVertex& r);
// The parameter t of the point on p1 + t d1 closest to the line p2 + s d2;
// 0 for parallel lines.
double ClosestParameterOnLine(const CVertex& p1, const CVektor& d1, const CVertex& p2, const CVektor& d2);
// a . (b x c).
template <GeoTriple A, GeoTriple B, GeoTriple C>
inline double TripleProduct(const A& a, const B& b, const C& c)
{
    return a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
}
// a.x b.y - a.y b.x.
inline double Cross2D(const CPoint2D& a, const CPoint2D& b) { return a.x * b.y - a.y * b.x; }
template <GeoTriple A, GeoTriple B>
inline double Cross2D(const A& a, const B& b)
{
    return a.x * b.y - a.y * b.x;
}
// (u, v, 0) with u p + v q = r in the xy plane; the zero vector when the
// system is singular (|det| <= 1e-10).
CVektor Solve2x2(const CVektor& p, const CVektor& q, const CVektor& r);
// (x, y, z) with x a + y b + z c = d; the zero vector when |det| <= 1e-12.
CVektor SolveLinear3(const CVektor& a, const CVektor& b, const CVektor& c, const CVektor& d);
// The three numerators of SolveLinear3, not divided by the determinant.
CVektor CramerNumerators(const CVektor& a, const CVektor& b, const CVektor& c, const CVektor& d);
// True when p lies inside or on the triangle t[0] t[1] t[2].
bool PointInTriangle(const CVertex t[3], const CVertex& p);
// (l0, l1, l2) with p = l0 t0 + l1 t1 + l2 t2 for a point in the triangle's
// plane (a point off the plane: of its foot on the plane); (1/3, 1/3, 1/3)
// for a degenerate triangle.
CVektor BarycentricCoords(const CVertex t[3], const CVertex& p);
// True when the segments a-b and c-d cannot cross in the xy plane (one lies
// strictly on one side of the other's line).
bool SegmentsApart2D(const CVertex& a, const CVertex& b, const CVertex& c, const CVertex& d);
// True when the start directions of the objects are not parallel (for unit
// directions): 1 - (u . v)^2 > 1e-10.
bool DirectionsDiffer(const CGeo& g1, const CGeo& g2);
// The intersection of the line and the plane into point; sets
// g_NoIntersection.
void LinePlanePoint(const CPlane& plane, const CLine& line, CVertex& point);
