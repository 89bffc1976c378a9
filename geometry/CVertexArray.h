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

#include "geometry/CVertex.h"
#include "platform/CArray.h"
#include "platform/CObArray.h"

class CBox2D;
class CBox3D;
class CPlane;
class CPoint2DArray;
class CVertexMatrix;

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
    // Moves every point onto the plane along its normal.
    void ProjectOntoPlane(const CPlane& plane);
    // For a closed polygon (first and last point within 1e-6): the start
    // moves k places along the distinct points and the polygon is closed
    // again. Nothing for k = 0 or an open polygon.
    void RotateClosedStart(int k);

    void Serialize(CArchive& ar) override;
};

class CVektorArray : public CArray<CVektor, const CVektor&> {
    DECLARE_SERIAL(CVektorArray)
public:
    CVektorArray() = default;
    CVektorArray(const CVektorArray& src);
    CVektorArray& operator=(const CVektorArray& src);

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

    // Deletes every row and empties the matrix.
    void DeleteRows();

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
