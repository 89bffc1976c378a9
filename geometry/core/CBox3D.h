// Axis-aligned boxes in 3D and 2D.
//
// The bounds are stored per axis (min then max). The empty box has every
// minimum at +DBL_MAX and every maximum at -DBL_MAX, so that the first
// Extend or Union sets it. Constructors marked "ordered" end with Normalize
// (min and max swapped on an axis where min > max); applied to an empty
// box's values they give an unbounded box, not an empty one.
#pragma once

#include "geometry/core/CVertex.h"
#include "platform/Types.h"

#include <cfloat>

class CBox2D;
class CGeo;
class CPlane;
class CTransMatrix;
class CVertexArray;

class CBox3D {
public:
    double xmin = DBL_MAX;
    double xmax = -DBL_MAX;
    double ymin = DBL_MAX;
    double ymax = -DBL_MAX;
    double zmin = DBL_MAX;
    double zmax = -DBL_MAX;

    // The empty box.
    constexpr CBox3D() = default;
    // Ordered.
    CBox3D(double x0, double x1, double y0, double y1, double z0, double z1);
    // The box with corners a and b, ordered.
    CBox3D(const CVertex& a, const CVertex& b);
    // The smallest box holding three points.
    CBox3D(const CVertex& a, const CVertex& b, const CVertex& c);
    // Empty, then extended by every point (no points: the empty box).
    CBox3D(const CVertex* points, int n);
    explicit CBox3D(const CVertexArray& points);
    // The cube [-a, a] on every axis, not ordered (a < 0 gives an empty box).
    explicit CBox3D(double a);
    // The x and y ranges of the 2D box, z in [0, 0], ordered.
    explicit CBox3D(const CBox2D& box);
    // A slab: unbounded except on the dominant axis of the plane's normal,
    // which gets [c - w, c + w] about the plane point's coordinate c.
    // Defined with the plane (CPlane.cpp).
    CBox3D(const CPlane& plane, double w);
    // Six bounds in the order xmin, xmax, ymin, ymax, zmin, zmax; ordered.
    explicit CBox3D(const double (&bounds)[6]);

    // True when the boxes overlap or touch on every axis.
    bool Overlaps(const CBox3D& other) const;
    void Offset(const CVektor& v);
    // In place; the result may be empty and is not ordered.
    void Intersect(const CBox3D& other);
    void Union(const CBox3D& other);
    void Extend(const CVertex& p);
    void AddToBounds(double dx0, double dx1, double dy0, double dy1, double dz0, double dz1);

    // Bits: 1 x < xmin, 2 x > xmax, 4 y < ymin, 8 y > ymax, 16 z < zmin,
    // 32 z > zmax; 0 inside or on the boundary.
    int Outcode(const CVertex& p) const;
    bool Contains(const CVertex& p) const;
    // True when the segment from the object's start to its end point meets
    // the box (Cohen-Sutherland clipping; nothing is changed).
    bool ClipSegment(const CGeo& segment) const;
    // True when the line (the object's start point and start direction)
    // passes through the box.
    bool IntersectsLine(const CGeo& line) const;

    // min >= max on any axis (so a flat box or a single point counts too).
    bool IsEmpty() const;
    // True once a point or a box has extended the box (min <= max on every
    // axis): a flat box or a single point has points, the empty box none.
    bool HasPoints() const;
    // All bounds within [-1e6, 1e6] and min <= max on every axis.
    bool IsValid() const;
    void Normalize();
    void Inflate(double d);
    double MaxExtent() const;
    double DiagonalLength() const;
    // 0, 1 or 2: the axis of the largest extent.
    int LongestAxis() const;
    // (xmax - xmin, ymax - ymin, zmax - zmin).
    CVektor GetSize() const;
    // ((xmin + xmax) / 2, (ymin + ymax) / 2, 0): only x and y are read.
    CVertex GetCentre() const;
    // A point chosen by flags: x bits 0-1 (1 xmin, 2 xmax), y bits 2-3
    // (4 ymax, 8 ymin), z bits 4-5 (0x10 zmin, 0x20 zmax); otherwise the
    // middle of that axis.
    CVertex GetPoint(int flags) const;
    // (floor, ceil) of each axis.
    CBox3D GetIntegerHull() const;

    CVertex GetCornerXminYminZmin() const { return CVertex(xmin, ymin, zmin); }
    CVertex GetCornerXmaxYminZmin() const { return CVertex(xmax, ymin, zmin); }
    CVertex GetCornerXminYmaxZmin() const { return CVertex(xmin, ymax, zmin); }
    CVertex GetCornerXmaxYmaxZmin() const { return CVertex(xmax, ymax, zmin); }
    CVertex GetCornerXminYminZmax() const { return CVertex(xmin, ymin, zmax); }
    CVertex GetCornerXmaxYminZmax() const { return CVertex(xmax, ymin, zmax); }
    CVertex GetCornerXminYmaxZmax() const { return CVertex(xmin, ymax, zmax); }
    CVertex GetCornerXmaxYmaxZmax() const { return CVertex(xmax, ymax, zmax); }

    // Defined with the object transforms (ObjectTransforms.cpp):
    // the box of the eight corners after the matrix's point transform.
    void Transform(const CTransMatrix& m);
    void AlignToDirection(const CVektor& dir);
    void Rotate(const CVektor& axis, double angle);
    void Scale(const CVektor& factors);
};

class CBox2D {
public:
    double xmin = DBL_MAX;
    double xmax = -DBL_MAX;
    double ymin = DBL_MAX;
    double ymax = -DBL_MAX;

    // The empty box.
    constexpr CBox2D() = default;
    // Ordered.
    CBox2D(double x0, double x1, double y0, double y1);
    // x and y of two points, ordered.
    CBox2D(const CVertex& a, const CVertex& b);
    // The x and y ranges, ordered.
    explicit CBox2D(const CBox3D& box);
    // x and y of the object's start and end points, ordered.
    explicit CBox2D(const CGeo& object);
    // Empty, then grown by every point.
    CBox2D(const CPoint2D* points, int n);
    // Four bounds in the order xmin, xmax, ymin, ymax; ordered.
    explicit CBox2D(const double (&bounds)[4]);
    // The x and y ranges of three points (a triangle's 2D box).
    static CBox2D MinMaxOfThree(const CVertex& a, const CVertex& b, const CVertex& c);

    // True for the same object, else all four bounds within 1e-6.
    bool operator==(const CBox2D& other) const;
    bool operator!=(const CBox2D& other) const { return !(*this == other); }
    // All bounds times the factor, ordered.
    CBox2D operator*(double f) const;
    // (xmin - a, xmax - a, ymin - b, ymax - b), ordered.
    CBox2D Shifted(double a, double b) const;

    bool Overlaps(const CBox2D& other) const;
    void OffsetXY(const CVektor& v);
    // x to the x bounds, the vector's z to the y bounds (a side view).
    void OffsetXZ(const CVektor& v);
    void Union(const CBox2D& other);
    void Extend(const CPoint2D& p);
    // The larger of the width and the height.
    double MaxExtent() const;
    // Shifts the box so that xmin and ymin become 0.
    void MoveToOrigin();
    // left = xmin, top = ymax, right = xmax, bottom = ymin, each rounded
    // half away from zero.
    CRect ToRect() const;
    // Rounded width and height.
    CSize GetSizeRounded() const;

    // Bits: 1 x < xmin, 2 x > xmax, 4 y < ymin, 8 y > ymax.
    int Outcode(const CPoint2D& p) const;
    int OutcodeXY(const CVertex& p) const;
    bool Contains(const CPoint2D& p) const;
    bool ContainsPoint(const CVertex& p) const;
    // Every bound of b within this box.
    bool ContainsBox(const CBox2D& b) const;
    // The 2D form of CBox3D::ClipSegment on x and y.
    bool ClipSegment(const CGeo& segment) const;

    bool IsEmpty() const;
    void Normalize();
    void Inflate(double d);
    void AddToBounds(double dx0, double dx1, double dy0, double dy1);
    void Offset(double dx, double dy);
    void Scale(double f);
    void ScaleXY(double fx, double fy);
    double DiagonalLength() const;
    CBox2D GetIntegerHull() const;

    CVertex GetCornerXminYmin() const { return CVertex(xmin, ymin, 0.0); }
    CVertex GetCornerXminYmax() const { return CVertex(xmin, ymax, 0.0); }
    CVertex GetCornerXmaxYmin() const { return CVertex(xmax, ymin, 0.0); }
    CVertex GetCornerXmaxYmax() const { return CVertex(xmax, ymax, 0.0); }

    // The device rectangle: (xmin, ymax) and (xmax, ymin) projected to a and
    // b; left = a.x, top = b.y, right = b.x, bottom = a.y.
    CRect ToDeviceRect(const CTransMatrix& m) const;

    // Defined with the object transforms (ObjectTransforms.cpp).
    void Transform(const CTransMatrix& m);
    void Rotate(const CVektor& axis, double angle);
};

// The four bounds added pairwise, ordered.
CBox2D operator+(const CBox2D& a, const CBox2D& b);
