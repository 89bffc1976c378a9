/*
 * Implements the out-of-line constructors and the measuring functions of the point and vector
 * types. Distances are built on differences of points, and angles on lengths and products of
 * vectors. Functions work on values and keep no shared state; divisions by a length or scalar are
 * guarded where a near-zero divisor is expected, so degenerate input yields a defined vector.
 */
#include "geometry/core/CVertex.h"

#include "geometry/core/GeoConst.h"

#include <algorithm>
#include <cmath>

CVektor::CVektor(int axis)
{
    switch (axis) {
    case 0: x = 1.0; break;
    case 1: y = 1.0; break;
    case 2: z = 1.0; break;
    case 3: x = -1.0; break;
    case 4: y = -1.0; break;
    case 5: z = -1.0; break;
    default: break;
    }
}

CVektor::CVektor(double angle) : x(std::cos(angle)), y(std::sin(angle)), z(0.0)
{
    // cos(pi/2) is 6e-17, not 0: snap such rests so that right angles give
    // exact axis directions.
    if (std::fabs(x) < ZERO_TOL)
        x = 0.0;
    if (std::fabs(y) < ZERO_TOL)
        y = 0.0;
}

CVektor::CVektor(const CPoint2D& a, const CPoint2D& b) : x(b.x - a.x), y(b.y - a.y), z(0.0) {}

// The product is complete before the assignment, so no component is overwritten while still
// needed, and b may be this same vector.
void CVektor::CrossWith(const CVektor& b)
{
    *this = CrossProduct(*this, b);
}

int CVektor::DominantAxis() const
{
    int axis = 0;
    double m = 0.0;
    const double c[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(c[i]) > m) {
            m = std::fabs(c[i]);
            axis = i;
        }
    }
    return axis;
}

CVertex::CVertex(const CVertex& a, const CVertex& b)
    : x((a.x + b.x) * 0.5), y((a.y + b.y) * 0.5), z((a.z + b.z) * 0.5)
{
}

CVertex::CVertex(const CVertex& a, const CVertex& b, double t)
{
    // Work from the nearer end, so that t near 1 reproduces b closely.
    if (t > 0.5) {
        // Here s is the negative offset back from b: with a.x = 0, b.x = 8 and t = 0.75, s is
        // -0.25 and x is 8 - 2 = 6. At t = 1, s is 0 and b comes out exactly.
        const double s = t - 1.0;
        x = b.x + s * (b.x - a.x);
        y = b.y + s * (b.y - a.y);
        z = b.z + s * (b.z - a.z);
    } else {
        x = a.x + t * (b.x - a.x);
        y = a.y + t * (b.y - a.y);
        z = a.z + t * (b.z - a.z);
    }
}

CVektor operator/(const CVektor& v, double s)
{
    if (std::fabs(s) > DIVISOR_MIN)
        return v * (1.0 / s);
    return v;
}

double VectorLength(const CVektor& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

double VectorLengthXY(const CVektor& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

double PointDistance(const CVertex& a, const CVertex& b)
{
    return VectorLength(b - a);
}

double DistanceXY(const CVertex& a, const CVertex& b)
{
    return VectorLengthXY(b - a);
}

double SquaredDistance(const CVertex& a, const CVertex& b)
{
    const CVektor d = b - a;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

double SquaredDistanceXY(const CVertex& a, const CVertex& b)
{
    const CVektor d = b - a;
    return d.x * d.x + d.y * d.y;
}

CVektor Normalize(const CVektor& v)
{
    double len = VectorLength(v);
    // Dividing by 1 keeps a near-zero vector as it is, where 0 / 0 would give NaN.
    if (len < DIVISOR_MIN)
        len = 1.0;
    return CVektor(v.x / len, v.y / len, v.z / len);
}

CVektor UnitVectorBetween(const CVertex& a, const CVertex& b)
{
    return Normalize(b - a);
}

// The sum is not normalized again: its length is 2 for equal directions and 0 for opposite ones.
CVektor BisectorDirection(const CVektor& a, const CVektor& b)
{
    return Normalize(a) + Normalize(b);
}

CVektor PerpendicularXY(const CVektor& v)
{
    return CVektor(-v.y, v.x, 0.0);
}

double VectorAngle(const CVektor& a, const CVektor& b)
{
    const double d = DotProduct(a, b);
    const double lengths = VectorLength(a) * VectorLength(b);
    double c = 0.0;
    // A zero vector makes d 0, so c stays 0 and the angle is pi/2 rather than NaN.
    if (std::fabs(d) > 0.0)
        c = d / lengths;
    if (std::fabs(c) < 0.99)
        return std::acos(std::clamp(c, -1.0, 1.0));

    // Nearly parallel: the sine of the small angle is well conditioned.
    double s = VectorLength(CrossProduct(a, b)) / lengths;
    if (s > 1.0)
        s = 1.0;
    const double angle = std::asin(s);
    // The sine is the same for an angle and its supplement, so the sign of d decides: at 175
    // degrees asin gives 5, and 180 - 5 restores it.
    return d < 0.0 ? DEG_180 - angle : angle;
}

double OrientedAngleXY(const CVektor& a, const CVektor& b)
{
    const double angle = VectorAngle(a, b);
    // A negative z means b lies clockwise of a: from +X to -Y the angle pi/2 becomes 3 pi/2.
    if (CrossProduct(a, b).z < 0.0)
        return TWO_PI - angle;
    return angle;
}
