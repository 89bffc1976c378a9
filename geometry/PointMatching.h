// Nearest points, merging of near points, chaining of loose segments and
// polylines, scan lines through polygons (with holes), hatching, and the
// ordering of objects by their distance from a reference.
//
// Returned arrays and matrices are new and belong to the caller.
#pragma once

#include "geometry/CVertex.h"
#include "geometry/NumericHelpers.h"

#include <vector>

class CBox3D;
class CGeo;
class CKantenNode;
class CObArray;
class CUIntArray;
class CVertexArray;
class CVertexMatrix;

// ---- sort keys ----
// n keys (value, point index) sorted ascending by value, allocated with
// new[]. Kinds: 0 distance from the origin, 1 x, 2 y, 3 z, 4 the projection
// on the unit vector of the points' box size, 5 the distance from (1, 1, 1),
// others 0. Every kind bounds the distance of two points from below.
SortKey* MakeSortKeys(const CVertexArray& pts, int kind);
// The same, except that kind 4 is x + y + z (the array's own key form).
SortKey* MakeMemberSortKeys(const CVertexArray& pts, int kind);

// ---- nearest points ----
// Index of the nearest point (the first of equal ones); -1 when empty.
int FindNearest(const CVertexArray& pts, const CVertex& p);
// The first index closer than tol to p; -1 when none.
int FindWithin(const CVertexArray& pts, const CVertex& p, double tol);
// The nearest point's index when it lies within tol (inclusive); otherwise
// p is appended and its index returned.
int AddUnique(CVertexArray& pts, const CVertex& p, double tol);
CVertexArray* PointsInBox(const CVertexArray& pts, const CBox3D& box);
// For every point of pts the index of the nearest point of other.
CUIntArray* FindNearestIn(const CVertexArray& pts, const CVertexArray& other);
// For every point the index of the point that represents its cluster of
// points within tol of each other.
CUIntArray* MatchNearestPairs(const CVertexArray& pts, double tol);
CUIntArray* MatchNearestPoints(const CVertexArray& pts, double tol);

// ---- chaining ----
// Segments given as point pairs (2k, 2k + 1), consistently oriented, become
// chains: a segment whose start meets a chain's end extends it, one whose
// end meets a chain's start is put in front; the chains are the rows.
CVertexMatrix* ChainSegments(const CVertexArray& pts, double tol);
// The two polylines joined at their nearest ends (n + m - 1 points, the
// shared point taken from b); null when that gap exceeds tol. Each needs a
// point.
CVertexArray* Join(const CVertexArray& a, const CVertexArray& b, double tol);
// Joins the CVertexArray polylines of the array at their nearest ends while
// a gap within tol is left; the joined polylines replace their parts (at
// the end of the array). Every polyline must hold a point.
void JoinPolylines(CObArray& polylines, double tol);
// Reverses the order of the array's elements.
void ReverseArrayOrder(CObArray& array);

// ---- scan lines and hatching ----
// Crossings of the closed polygon with the line coordinate[axis] = value
// (axis 0: x = value, 1: y = value) as sorted interval bounds
// [c0, c1], [c2, c3], ... inside the polygon. A line through polygon
// vertices is resolved by scanning 1e-10 above and below and keeping what
// lies inside in both. Every crossing is kept. Answers the count.
int ScanLineCrossings(const CVertexArray& polygon, double value, int axis, std::vector<double>& out);
// The same for a polygon with holes: row 0 is the outer boundary, every
// further row a hole. Needs a row.
int ScanLineCrossings(const CVertexMatrix& polygon, double value, int axis, std::vector<double>& out);
// Hatch lines at the angle (radians, from +x) and spacing through the
// reference point, clipped to the closed polygon in the xy plane: the inner
// pieces as consecutive point pairs. Nothing for a spacing that is not
// positive.
CVertexArray* Hatch(const CVertexArray& polygon, const CVertex& ref, double angle, double spacing);

// An edge search tree over the segments between consecutive points.
CKantenNode* BuildEdgeTree(const CVertexArray& pts);

// ---- ordering objects ----
// Objects that intersect the reference first, then the others, each group
// ascending by the reference's signed distance of the object's centroid.
void SortByDistance(CObArray& objects, const CGeo& ref);
