// Plain value types of the geometry kernel: points, vectors, 2D points and an
// object with a sort key, and the vector algebra on them.
//
// The types are plain records of doubles (no base class, no virtual
// functions, trivially copyable): arrays of them are copied and stored as raw
// element bytes, so their layouts must stay as they are.
#pragma once

#include <concepts>

class CGeo;
class CTransMatrix;
class CVertex;
class CPoint2D;

// A direction or displacement (x, y, z).
class CVektor {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr CVektor() = default;
    constexpr CVektor(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    // b - a per component.
    CVektor(const CVertex& a, const CVertex& b);
    // The vector from the origin to a point (same layout, other meaning).
    explicit CVektor(const CVertex& p);
    // Principal axis by index: 0 +X, 1 +Y, 2 +Z, 3 -X, 4 -Y, 5 -Z; any other
    // index gives the zero vector.
    explicit CVektor(int axis);
    // (cos angle, sin angle, 0); components below 1e-12 in magnitude become 0.
    explicit CVektor(double angle);
    // (b.x - a.x, b.y - a.y, 0) of two 2D points.
    CVektor(const CPoint2D& a, const CPoint2D& b);

    CVektor& operator+=(const CVektor& v) { x += v.x; y += v.y; z += v.z; return *this; }
    CVektor& operator-=(const CVektor& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    CVektor& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    // Divides without a guard: dividing by 0 gives infinities.
    CVektor& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }

    // Replaces the vector by this x b.
    void CrossWith(const CVektor& b);
    // Index 0, 1 or 2 of the component of largest magnitude; ties keep the
    // first, the zero vector gives 0.
    int DominantAxis() const;

    // Defined with the object transforms (ObjectTransforms.cpp):
    // the vector turned about an axis through the origin (radians).
    CVektor Rotate(const CVektor& axis, double angle) const;
    // In place through the matrix's vector transform (no translation).
    void Transform(const CTransMatrix& m);
    // Flips the sign of the three components.
    void Negate();
    // Components within 1e-12 of an integer become that integer (sign kept).
    void SnapToIntegers();
    // A direction given at the unrolled point p, bent round a circle of radius r.
    void WrapAroundCircle(const CVertex& p, double r);
};

// A point (x, y, z); same layout as CVektor.
class CVertex {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr CVertex() = default;
    constexpr CVertex(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    // The point reached from the origin by a vector.
    explicit constexpr CVertex(const CVektor& v) : x(v.x), y(v.y), z(v.z) {}
    // The midpoint (a + b) * 0.5.
    CVertex(const CVertex& a, const CVertex& b);
    // The point at parameter t on a-b, computed from the nearer end.
    CVertex(const CVertex& a, const CVertex& b, double t);

    CVertex& operator+=(const CVektor& v) { x += v.x; y += v.y; z += v.z; return *this; }
    CVertex& operator-=(const CVektor& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }

    // Exact equality of the three coordinates.
    bool operator==(const CVertex& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const CVertex& o) const { return !(*this == o); }

    // Defined with the object transforms (ObjectTransforms.cpp):
    // the point turned about an axis through the origin.
    CVertex Rotate(const CVektor& axis, double angle) const;
    // The point turned about the axis through a given point.
    CVertex RotateAbout(const CVertex& point, const CVektor& axis, double angle) const;
    // In place through the matrix's point transform.
    void Transform(const CTransMatrix& m);
    // Bends unrolled coordinates round a circle of radius r about the Z axis.
    void WrapAroundCircle(double r);
};

inline CVektor::CVektor(const CVertex& a, const CVertex& b) : x(b.x - a.x), y(b.y - a.y), z(b.z - a.z) {}
inline CVektor::CVektor(const CVertex& p) : x(p.x), y(p.y), z(p.z) {}

// A 2D point, also used as a (u, v) parameter pair.
class CPoint2D {
public:
    double x = 0.0;
    double y = 0.0;

    constexpr CPoint2D() = default;
    constexpr CPoint2D(double ax, double ay) : x(ax), y(ay) {}

    CPoint2D& operator*=(double s) { x *= s; y *= s; return *this; }
    bool operator==(const CPoint2D& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint2D& o) const { return !(*this == o); }

    // Defined with the object transforms (ObjectTransforms.cpp): the 2D form
    // of the circle-wrap vector mapping at the wrapped point p.
    void RotateByPolar(const CVertex& p, double r);
};

inline CPoint2D operator*(const CPoint2D& p, double s) { return CPoint2D(p.x * s, p.y * s); }

// An object with a sort key (a distance); the object is not owned.
struct CGeoDouble {
    CGeo* object = nullptr;
    double key = 0.0;

    constexpr CGeoDouble() = default;
    constexpr CGeoDouble(CGeo* obj, double k) : object(obj), key(k) {}
};

static_assert(sizeof(CVertex) == 24 && sizeof(CVektor) == 24 && sizeof(CPoint2D) == 16);

// Either a point or a vector: the products below accept both.
template <class T>
concept GeoTriple = std::same_as<T, CVertex> || std::same_as<T, CVektor>;

// ---- arithmetic ----
inline CVektor operator*(const CVektor& v, double s) { return CVektor(v.x * s, v.y * s, v.z * s); }
inline CVektor operator*(double s, const CVektor& v) { return CVektor(v.x * s, v.y * s, v.z * s); }
// Multiplies by 1/s when |s| > 1e-20, otherwise returns v unchanged.
CVektor operator/(const CVektor& v, double s);
inline CVektor operator-(const CVektor& v) { return CVektor(-v.x, -v.y, -v.z); }

inline CVektor operator-(const CVertex& a, const CVertex& b) { return CVektor(a.x - b.x, a.y - b.y, a.z - b.z); }
inline CVertex operator-(const CVertex& p, const CVektor& v) { return CVertex(p.x - v.x, p.y - v.y, p.z - v.z); }
inline CVertex operator+(const CVertex& p, const CVektor& v) { return CVertex(p.x + v.x, p.y + v.y, p.z + v.z); }
inline CVektor operator+(const CVektor& a, const CVektor& b) { return CVektor(a.x + b.x, a.y + b.y, a.z + b.z); }
inline CVektor operator-(const CVektor& a, const CVektor& b) { return CVektor(a.x - b.x, a.y - b.y, a.z - b.z); }

template <GeoTriple A, GeoTriple B>
inline double DotProduct(const A& a, const B& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <GeoTriple A, GeoTriple B>
inline CVektor CrossProduct(const A& a, const B& b)
{
    return CVektor(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// ---- lengths, distances and angles ----
double VectorLength(const CVektor& v);
double VectorLengthXY(const CVektor& v);
double PointDistance(const CVertex& a, const CVertex& b);
double DistanceXY(const CVertex& a, const CVertex& b);
double SquaredDistance(const CVertex& a, const CVertex& b);
double SquaredDistanceXY(const CVertex& a, const CVertex& b);
// v / |v|; a vector shorter than 1e-20 comes back unchanged.
CVektor Normalize(const CVektor& v);
// Normalize(b - a).
CVektor UnitVectorBetween(const CVertex& a, const CVertex& b);
// Normalize(a) + Normalize(b): the bisecting direction of two directions.
CVektor BisectorDirection(const CVektor& a, const CVektor& b);
// (-y, x, 0): v turned by +90 degrees in the xy plane.
CVektor PerpendicularXY(const CVektor& v);
// The angle between two vectors in [0, pi]; near-parallel vectors go through
// asin of the cross product, where acos is ill-conditioned.
double VectorAngle(const CVektor& a, const CVektor& b);
// VectorAngle counter-clockwise about +Z, in [0, 2 pi).
double OrientedAngleXY(const CVektor& a, const CVektor& b);
// VectorAngle of the start directions of two objects.
double StartDirectionAngle(const CGeo& g1, const CGeo& g2);
