// Raw arrays of points, vectors and 2D points, matrices of point rows, a
// planar polygon and an array of objects with sort keys.
//
// The point and vector arrays hold their values (no pointers); the matrices
// own their rows. Archive layouts:
//  - CVertexArray, CVektorArray: int32 count, int32 grow-by, then count x 24
//    raw bytes (x, y, z doubles);
//  - CPoint2DArray: int32 count, int32 grow-by, then count x 16 raw bytes;
//  - CVertexMatrix: the object-array layout (count, then every row as a
//    tagged CVertexArray object);
//  - CPolygon: the normal (three doubles), then its points in the
//    CVertexArray layout.
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertex.h"
#include "platform/CArray.h"
#include "platform/CObArray.h"
#include "platform/HandOver.h"

#include <memory>
#include <vector>

class CDC3D;
class CDoubleArray;
class CDrawParams;
class CKantenNode;
class CKnotenvektor;
class CLine;
class CPlane;
class CPoint2DArray;
class CTransMatrix;
class CVertexMatrix;
struct SortKey;

// The members below marked "polyline algorithms", "point matching" and
// "transforms" are defined in PolylineAlgorithms.cpp, PointMatching.cpp and
// ObjectTransforms.cpp. They work in place unless they return a new array,
// which then belongs to the caller. Those that need a point raise the
// collection's invalid-argument error on an empty array. A polyline is
// closed when its first and last points lie closer than 1e-6 (the closing
// point is stored twice).

class CVertexArray : public CArray<CVertex, const CVertex&> {
    DECLARE_SERIAL(CVertexArray)
public:
    CVertexArray() = default;
    CVertexArray(const CVertexArray& src);
    // The n points at p.
    CVertexArray(const CVertex* p, int n);
    // x and y of every 2D point, z = 0.
    explicit CVertexArray(const CPoint2DArray& src);
    // All rows of the matrix, one after the other.
    explicit CVertexArray(const CVertexMatrix& src);
    // The closed rectangle of the box: (xmin, ymin), (xmax, ymin),
    // (xmax, ymax), (xmin, ymax) and the first corner again, z = 0.
    explicit CVertexArray(const CBox2D& box);
    CVertexArray& operator=(const CVertexArray& src);

    // Sets the last point equal to the first; an empty array raises
    // CInvalidArgException.
    void CloseLoop();
    // Sets every point to p.
    void Fill(const CVertex& p);
    // The smallest coordinate i (0 x, 1 y, 2 z) over all points; 0.0 for an
    // empty array.
    double GetMinCoordinate(int i) const;
    // Inserts count evenly spaced points between points i and i + 1.
    void InsertPointsBetween(int i, int count);
    // Inserts between points i and i + 1 the crossings of that segment with
    // the integer grid lines x = k and y = k (z = 0), in order along the
    // segment; answers the number of points inserted.
    int InsertGridCrossings(int i);
    // Moves every point onto the plane along its normal; defined with the
    // plane (CPlane.cpp).
    void ProjectOntoPlane(const CPlane& plane);
    // For a closed polygon (first and last point within 1e-6): the start
    // moves k places along the distinct points and the polygon is closed
    // again. Nothing for k = 0 or an open polygon.
    void RotateClosedStart(int k);

    // ---- polyline algorithms: clean-up (each answers the new count) ----
    // Drops points within tol of the last kept point; the last point always
    // survives. Arrays under 3 points stay as they are.
    int RemoveDuplicates(double tol);
    // Drops interior points within tol of the chord from the last kept
    // point to their successor, unless the path turns back there or the
    // point lies beyond the successor. Arrays under 3 points stay.
    int Thin(double tol);
    // RemoveDuplicates, then Thin; Thin's count.
    int Simplify(double tol);
    // Cuts off the loops where the polyline crosses itself (each crossing
    // looked for among the next 10 segments at most), keeping the larger
    // part by xy area; answers the final count.
    int RemoveLoops();
    // Closes an open outline: with a corner where the two end edges meet
    // when that is near the ends, else with a straight segment. Needs two
    // points.
    void CloseWithCorner();

    // ---- polyline algorithms: fitting and normals ----
    // Radii for the corners as close to the requested ones (one value per
    // point) as the segment lengths allow; a new array of n values.
    CDoubleArray* FitFilletRadii(const CDoubleArray& requested) const;
    // A unit normal of the point set; the zero vector when the points do
    // not span a direction; for collinear points a normal of the plane
    // through the origin and the line (an axis when the line passes
    // through the origin).
    CVektor GetNormal() const;
    // The best-fit plane: through the centroid, normal along the
    // eigenvector of the smallest eigenvalue of the scatter matrix.
    CPlane FitPlane() const;
    bool IsCollinear() const;

    // ---- polyline algorithms: measures ----
    // Signed xy area of the chain from point first to point last
    // (counter-clockwise positive when closed).
    double AreaXYRange(int first, int last) const;
    double AreaXY() const;
    // Sum of the signed turning angles (about +Z); a simple closed loop
    // gives +-2 pi.
    double GetTotalTurning() const;
    // Sum of |p(i) - other(i)|; other must be at least as long.
    double SumOfDistances(const CVertexArray& other) const;
    CVertex GetCentroid() const;
    // Largest coordinate k (0 x, 1 y, 2 z); 0 for an empty array.
    double GetMaxCoord(int k) const;
    // Needs a point.
    void GetZRange(double& zmin, double& zmax) const;
    // |p(0) - p(n-1)| < tol; needs a point.
    bool IsClosed(double tol) const;
    // The number of points after p(start) that continue a run of nearly
    // equal x (y) (range at most 1e-6) without turning back; 0 when start
    // is the last index.
    int CountMonotoneX(int start) const;
    int CountMonotoneY(int start) const;
    // Both ends of segment i within 1e-6 of one integer x, or else of one
    // integer y.
    bool IsSegmentOnGridLine(int i) const;

    // ---- polyline algorithms: intersections ----
    // The first crossing with the plane (a point on the plane counts);
    // ORIGIN when it does not cross. Needs a point.
    CVertex IntersectPlane(const CPlane& plane) const;

    // ---- polyline algorithms: extraction and order ----
    // Null when first == last; else points first..last, wrapping past the
    // end when last < first.
    CVertexArray* ExtractRange(int first, int last) const;
    CVertexArray* ExtractIndices(const CUIntArray& indices) const;
    // First index i from start on with p(i + 1) != p(i); a closed polyline
    // wraps at its last index, an open one gives -1; -1 when the search
    // comes back to start.
    int NextDistinctIndex(int start) const;
    // p(i + 1) - p(i).
    CVektor GetSegmentVector(int i) const;
    void Reverse();
    // Ascending by x (0), y (1) or z (2); other keys do nothing.
    void SortBy(int key);
    // The same object, or the same count and equal points.
    bool IsEqual(const CVertexArray& other) const;
    // Debug output to stderr, one line per point: kind 1 index and x,
    // 2 index, x, y, 3 index, x, y, z; other kinds write nothing.
    void DumpPoints(int kind) const;

    // ---- point matching ----
    // n keys (value, point index) sorted ascending, allocated with new[]:
    // the kinds of the free MakeSortKeys, except that kind 4 is x + y + z.
    SortKey* MakeSortKeys(int kind) const;
    // Index of the nearest point (the first of equal ones); -1 when empty.
    int FindNearest(const CVertex& p) const;
    // The first index closer than tol to p; -1 when none.
    int FindWithin(const CVertex& p, double tol) const;
    // The nearest point's index when it lies within tol (inclusive);
    // otherwise p is appended and its index returned.
    int AddUnique(const CVertex& p, double tol);
    CVertexArray* PointsInBox(const CBox3D& box) const;
    // For every point the index of the nearest point of other (squared
    // distance); of equal ones the first that the walk over other's sort
    // keys (kind 4) outwards from the point's key meets. Searched in a k-d
    // tree, n log n.
    CUIntArray* FindNearestIn(const CVertexArray& other) const;
    // For every point the index of the point that represents its cluster
    // of points within tol of each other: the rounds of pairing along the
    // sort keys of kind 5, each record's candidate searched in a k-d tree.
    CUIntArray* MatchNearestPairs(double tol) const;
    CUIntArray* MatchNearestPoints(double tol) const;
    // The two polylines joined at their nearest ends (n + m - 1 points,
    // the shared point taken from other); null when that gap exceeds tol.
    // Each needs a point.
    CVertexArray* Join(const CVertexArray& other, double tol) const;
    // Crossings of the closed polygon with the line coordinate[axis] =
    // value (axis 0: x = value, 1: y = value) as sorted interval bounds
    // [c0, c1], [c2, c3], ... inside the polygon. A line through polygon
    // vertices is resolved by scanning 1e-10 above and below and keeping
    // what lies inside in both. Every crossing is kept. Answers the count.
    int ScanLineCrossings(double value, int axis, std::vector<double>& out) const;
    // Hatch lines at the angle (radians, from +x) and spacing through the
    // reference point, clipped to the closed polygon in the xy plane: the
    // inner pieces as consecutive point pairs. Nothing for a spacing that
    // is not positive.
    CVertexArray* Hatch(const CVertex& ref, double angle, double spacing) const;
    // An edge search tree over the segments between consecutive points.
    CKantenNode* BuildEdgeTree() const;

    // ---- drawing (defined with the display code) ----
    // One polyline through a temporary display cache (cleaned first).
    void Draw(const CDrawParams& params) const;
    // Points 0-1, 2-3, ... as separate segments.
    void DrawSegments(CDC3D* dc) const;

    // ---- transforms (in place) ----
    void Translate(const CVektor& v);
    // About the axis through the point; nothing below 1e-12 radians.
    void RotateAbout(const CVertex& point, const CVektor& axis, double angle);
    void Scale(const CVektor& factors);
    void ScaleAbout(const CVektor& factors, const CVertex& point);
    void Mirror(const CPlane& plane);
    // Nothing when dir already points along +Z (within 1e-12).
    void AlignToZ(const CVektor& dir);
    void ChangeBasis(const CVektor& a, const CVektor& b, const CVektor& c);
    void Transform(const CTransMatrix& m);

    void Serialize(CArchive& ar) override;
};

class CVektorArray : public CArray<CVektor, const CVektor&> {
    DECLARE_SERIAL(CVektorArray)
public:
    CVektorArray() = default;
    CVektorArray(const CVektorArray& src);
    CVektorArray& operator=(const CVektorArray& src);

    void Reverse();
    // Every vector about the axis through the origin; nothing below 1e-12
    // radians.
    void Rotate(const CVektor& axis, double angle);
    void ChangeBasis(const CVektor& a, const CVektor& b, const CVektor& c);

    void Serialize(CArchive& ar) override;
};

class CPoint2DArray : public CArray<CPoint2D, CPoint2D> {
    DECLARE_SERIAL(CPoint2DArray)
public:
    CPoint2DArray() = default;
    CPoint2DArray(const CPoint2DArray& src);
    // x and y of every point.
    explicit CPoint2DArray(const CVertexArray& src);
    CPoint2DArray& operator=(const CPoint2DArray& src);

    // Sorts ascending by x (mode 0) or y (mode 1); other modes do nothing.
    // The order of equal keys is unspecified.
    void SortBy(int mode);

    // ---- polyline algorithms (x along the product, y an area or radius) ----
    // Trapezoid area under the polyline; 0 for under 2 points.
    double AreaUnder() const;
    // The same between the abscissae a and b (segments clipped).
    double AreaBetween(double a, double b) const;
    // The box of the points with z = 0.
    CBox3D GetBox() const;
    // The feet of the points on the chord from the first to the last point
    // advance along the chord; true for under 2 points.
    bool IsMonotoneAlongChord() const;
    // Where the first segment that crosses the line (its ends on different
    // sides) meets it; ORIGIN when none does.
    CVertex IntersectLine(const CLine& line) const;
    // y := sqrt(y / PI) and back.
    void AreaToRadius();
    void RadiusToArea();
    // Flattens nearly horizontal runs of an area profile (as radii) and
    // drops points where the profile goes on straight.
    void MakeRadiusProfile();
    // Inserts the linearly interpolated point at x into an array sorted by
    // x; nothing at or outside the ends or at an existing x. Needs a point.
    void InsertInterpolated(double x);
    void Reverse();
    bool IsEqual(const CPoint2DArray& other) const;

    // ---- transforms ----
    void SwapXY();
    void Offset(double dx, double dy);
    // Every x (MapU) or y (MapV) carried from the first knot vector's
    // parameters to the second's (CKnotenvektor::MapParamTo).
    void MapU(const CKnotenvektor& from, const CKnotenvektor& to);
    void MapV(const CKnotenvektor& from, const CKnotenvektor& to);

    void Serialize(CArchive& ar) override;
};

// Rows of points; owns every row.
class CVertexMatrix : public CTypedPtrArray<CObArray, CVertexArray*> {
    DECLARE_SERIAL(CVertexMatrix)
public:
    CVertexMatrix() = default;
    // A new copy of every row.
    CVertexMatrix(const CVertexMatrix& src);
    // Deletes its rows, then copies the source's.
    CVertexMatrix& operator=(const CVertexMatrix& src);
    ~CVertexMatrix() override;

    using CTypedPtrArray<CObArray, CVertexArray*>::Add;
    using CTypedPtrArray<CObArray, CVertexArray*>::InsertAt;
    // Appends the row and takes it over; when the matrix cannot grow the row
    // is deleted and the exception passes on. Returns its index.
    INT_PTR Add(std::unique_ptr<CVertexArray> row)
    {
        return HandOver(std::move(row), [this](CVertexArray* r) { return Add(r); });
    }
    // Inserts the row at index and takes it over, as Add does.
    void InsertAt(INT_PTR index, std::unique_ptr<CVertexArray> row)
    {
        HandOver(std::move(row), [this, index](CVertexArray* r) { InsertAt(index, r); });
    }

    // Deletes every row and empties the matrix.
    void DeleteRows();

    // ---- polyline algorithms, row by row ----
    // RemoveDuplicates and Simplify answer the last row's count.
    int RemoveDuplicates(double tol);
    int Thin(double tol);
    int Simplify(double tol);
    // The box of all rows; the empty box for none.
    CBox3D GetBox() const;
    // The number of points over all rows.
    int GetPointCount() const;
    // Point i of the row.
    CVertex GetPoint(int row, int i) const;
    void ReverseRows();
    // r rows of m points (m = the first row's count) become m rows of r
    // points; every row must hold at least m points.
    void Transpose();

    // ---- point matching ----
    // CVertexArray::ScanLineCrossings for a polygon with holes: row 0 is
    // the outer boundary, every further row a hole. Needs a row.
    int ScanLineCrossings(double value, int axis, std::vector<double>& out) const;

    // ---- transforms of every row ----
    void Translate(const CVektor& v);
    void ScaleAbout(const CVektor& factors, const CVertex& point);
    void ChangeBasis(const CVektor& a, const CVektor& b, const CVektor& c);
    void Transform(const CTransMatrix& m);

    // Loading refuses rows that are not CVertexArray objects, null rows and
    // rows shared with other owners.
    void Serialize(CArchive& ar) override;
};

// Rows of 2D points; owns every row. Not archived.
class CPoint2DMatrix : public CTypedPtrArray<CPtrArray, CPoint2DArray*> {
public:
    CPoint2DMatrix() = default;
    CPoint2DMatrix(const CPoint2DMatrix& src);
    CPoint2DMatrix& operator=(const CPoint2DMatrix& src);
    ~CPoint2DMatrix() override;

    void DeleteRows();

    void MapU(const CKnotenvektor& from, const CKnotenvektor& to);
    void MapV(const CKnotenvektor& from, const CKnotenvektor& to);
};

// A planar polygon: a normal and its points (owned).
class CPolygon : public CObject {
    DECLARE_SERIAL(CPolygon)
public:
    CVektor m_Normal;
    CVertexArray* m_pPoints;

    // Zero normal, new empty point array.
    CPolygon();
    // Takes over the point array (a null array is replaced by an empty one).
    CPolygon(const CVektor& normal, CVertexArray* points);
    CPolygon(const CPolygon& src);
    CPolygon& operator=(const CPolygon& src);
    ~CPolygon() override;

    // True when the corners lie within 0.001 of the plane through the first
    // corner with their normal (or have no normal).
    bool IsPlanar() const;
    // Negates the normal and reverses the corners.
    void Reverse();

    void Serialize(CArchive& ar) override;
};

// Objects with sort keys; the objects belong elsewhere. Not archived.
class CGeoDoubleArray : public CArray<CGeoDouble, const CGeoDouble&> {
public:
    CGeoDoubleArray() = default;

    // Ascending by key; the order of equal keys is unspecified.
    void Sort();

    // Pointers cannot be archived: writes and reads nothing.
    void Serialize(CArchive& ar) override;
};
