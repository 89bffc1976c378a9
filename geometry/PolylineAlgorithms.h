// Algorithms that clean, measure, close and fit polylines and point sets:
// thinning, removing near duplicates, closing with a corner, fillet radii of
// a corner polyline, the normal and the best-fit plane of a point set,
// signed areas, the turning of a polyline, radius profiles of section areas,
// the first crossing with a plane, and small queries.
//
// They work in place on the array they are given unless they return a new
// one, which then belongs to the caller. Operations that need a point raise
// the collection's invalid-argument error on an empty array. A polyline is
// closed when its first and last points lie closer than 1e-6 (the closing
// point is stored twice).
#pragma once

#include "geometry/CBox3D.h"
#include "geometry/CPlane.h"
#include "geometry/CVertex.h"

class CDoubleArray;
class CPoint2DArray;
class CPolygon;
class CUIntArray;
class CVektorArray;
class CVertexArray;
class CVertexMatrix;

// ---- clean-up (each answers the new point count) ----
// Drops points within tol of the last kept point; the last point always
// survives. Arrays under 3 points stay as they are.
int RemoveDuplicates(CVertexArray& pts, double tol);
// Drops interior points within tol of the chord from the last kept point
// to their successor, unless the path turns back there or the point lies
// beyond the successor. Arrays under 3 points stay as they are.
int Thin(CVertexArray& pts, double tol);
// RemoveDuplicates, then Thin; Thin's count.
int Simplify(CVertexArray& pts, double tol);
// Row by row; RemoveDuplicates and Simplify answer the last row's count.
int RemoveDuplicates(CVertexMatrix& rows, double tol);
int Thin(CVertexMatrix& rows, double tol);
int Simplify(CVertexMatrix& rows, double tol);
// Closes an open outline: with a corner where the two end edges meet when
// that is near the ends, else with a straight segment. Needs two points.
void CloseWithCorner(CVertexArray& pts);

// ---- fitting and normals ----
// Radii for the corners of the polyline as close to the requested ones (one
// value per point) as the segment lengths allow; a new array of n values.
CDoubleArray* FitFilletRadii(const CVertexArray& pts, const CDoubleArray& requested);
// A unit normal of the point set; the zero vector when the points do not
// span a direction; for collinear points a normal of the plane through the
// origin and the line (an axis when the line passes through the origin).
CVektor GetNormal(const CVertexArray& pts);
// The best-fit plane: through the centroid, normal along the eigenvector of
// the smallest eigenvalue of the scatter matrix.
CPlane FitPlane(const CVertexArray& pts);
bool IsCollinear(const CVertexArray& pts);
bool IsPlanar(const CPolygon& polygon);
// Negates the normal and reverses the corners.
void Reverse(CPolygon& polygon);

// ---- measures ----
// Signed xy area of the chain from point first to point last
// (counter-clockwise positive when closed).
double AreaXYRange(const CVertexArray& pts, int first, int last);
double AreaXY(const CVertexArray& pts);
// Trapezoid area under a 2D polyline; 0 for under 2 points.
double AreaUnder(const CPoint2DArray& pts);
// The same between the abscissae a and b (segments clipped).
double AreaBetween(const CPoint2DArray& pts, double a, double b);
// Sum of the signed turning angles (about +Z); a simple closed loop gives
// +-2 pi.
double GetTotalTurning(const CVertexArray& pts);
double PolylineLength(const CVertex* pts, int n);
double SumOfDistances(const CVertexArray& pts, const CVertexArray& other);
CVertex GetCentroid(const CVertexArray& pts);
CVertex CentroidOf(const CVertex* pts, int n);
// Largest coordinate k (0 x, 1 y, 2 z); 0 for an empty array.
double GetMaxCoord(const CVertexArray& pts, int k);
void GetZRange(const CVertexArray& pts, double& zmin, double& zmax);
CBox3D GetBox(const CPoint2DArray& pts);
CBox3D GetBox(const CVertexMatrix& rows);
int GetPointCount(const CVertexMatrix& rows);
bool IsClosed(const CVertexArray& pts, double tol);

// ---- intersections ----
// The first crossing of the polyline with the plane (a point on the plane
// counts); ORIGIN when it does not cross. Needs a point.
CVertex IntersectPlane(const CVertexArray& pts, const CPlane& plane);

// ---- profiles of 2D arrays (x along the product, y an area or radius) ----
void AreaToRadius(CPoint2DArray& pts);
void RadiusToArea(CPoint2DArray& pts);
void MakeRadiusProfile(CPoint2DArray& pts);
// Inserts the linearly interpolated point at x into an array sorted by x;
// nothing at or outside the ends or at an existing x. Needs a point.
void InsertInterpolated(CPoint2DArray& pts, double x);

// ---- extraction and order ----
// Null when first == last; else points first..last, wrapping past the end.
CVertexArray* ExtractRange(const CVertexArray& pts, int first, int last);
CVertexArray* ExtractIndices(const CVertexArray& pts, const CUIntArray& indices);
// First index i from start on with p(i + 1) != p(i); a closed polyline
// wraps at its last index, an open one gives -1; -1 when the search comes
// back to start.
int NextDistinctIndex(const CVertexArray& pts, int start);
CVektor GetSegmentVector(const CVertexArray& pts, int i);
void Reverse(CVertexArray& pts);
void Reverse(CPoint2DArray& pts);
void Reverse(CVektorArray& vecs);
void ReverseRows(CVertexMatrix& rows);
// Ascending by x (0), y (1) or z (2); other keys do nothing.
void SortBy(CVertexArray& pts, int key);
bool IsEqual(const CVertexArray& a, const CVertexArray& b);
bool IsEqual(const CPoint2DArray& a, const CPoint2DArray& b);
