// Nearest points, merging of near points, chaining of loose segments and
// polylines, scan lines through polygons (with holes), hatching, and the
// ordering of objects by their distance from a reference.
//
// The operations on one point array or matrix are members of CVertexArray
// and CVertexMatrix (CVertexArray.h) and are defined in PointMatching.cpp;
// the operations over several arrays or objects are declared here.
// Returned arrays and matrices are new and belong to the caller.
#pragma once

#include "geometry/core/NumericHelpers.h"

class CGeo;
class CObArray;
class CVertexArray;
class CVertexMatrix;

// n keys (value, point index) sorted ascending by value, equal values in
// point order, allocated with new[]. Kinds: 0 distance from the origin, 1 x, 2 y, 3 z, 4 the projection
// on the unit vector of the points' box size, 5 the distance from (1, 1, 1),
// others 0. Every kind bounds the distance of two points from below.
SortKey* MakeSortKeys(const CVertexArray& pts, int kind);

// Segments given as point pairs (2k, 2k + 1), consistently oriented, become
// chains: a segment whose start meets a chain's end extends it, one whose
// end meets a chain's start is put in front; the chains are the rows.
CVertexMatrix* ChainSegments(const CVertexArray& pts, double tol);
// Joins the CVertexArray polylines of the array at their nearest ends while
// a gap within tol is left; the joined polylines replace their parts (at
// the end of the array). Every polyline must hold a point.
void JoinPolylines(CObArray& polylines, double tol);
// Reverses the order of the array's elements.
void ReverseArrayOrder(CObArray& array);

// Objects that intersect the reference first, then the others, each group
// ascending by the reference's signed distance of the object's centroid.
void SortByDistance(CObArray& objects, const CGeo& ref);
