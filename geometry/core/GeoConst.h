// Constants shared by every geometry source file: pi and angles, the
// tolerance, unit vectors, the origin and fixed directions, and the
// process-wide file version of the document being loaded.
//
// The scalar and vector constants are constant-initialised (constexpr), so no
// static initialiser anywhere can see them unset. The directions DIR_n need
// cos and sin: they are inline variables, initialised before any later
// definition in every source file that includes this header.
// The principal planes PLANE_X .. PLANE_MZ are CPlane objects and live with
// CPlane (CPlane.h).
#pragma once

#include "geometry/core/CVertex.h"

#include <cmath>

inline constexpr double PI = 3.141592653589793; // 4 * atan(1)
inline constexpr double DEG_TO_RAD = PI / 180.0;
inline constexpr double TWO_PI = 2.0 * PI;
inline constexpr double SQRT2 = 1.4142135623730951; // sqrt(2)

// The standard geometric tolerance for lengths, positions and parameters.
inline constexpr double GEO_TOL = 1e-6;
// Directions whose cross product is shorter than this (for unit directions
// the sine of their angle) are parallel.
inline constexpr double PARALLEL_TOL = GEO_TOL;
// A length, normal, determinant or difference not larger than this is
// degenerate: it gives no direction and is not divided by.
inline constexpr double DEGENERATE_TOL = 1e-10;
// A divisor, product or component this small counts as zero.
inline constexpr double ZERO_TOL = 1e-12;
// The least length that a vector is normalised by or a quotient divides by.
inline constexpr double DIVISOR_MIN = 1e-20;

// n degrees in radians, computed as n * PI / 180.
inline constexpr double DEG_0_01 = 0.01 * PI / 180.0;
inline constexpr double DEG_0_1 = 0.1 * PI / 180.0;
inline constexpr double DEG_3 = 3.0 * PI / 180.0;
inline constexpr double DEG_5 = 5.0 * PI / 180.0;
inline constexpr double DEG_6 = 6.0 * PI / 180.0;
inline constexpr double DEG_10 = 10.0 * PI / 180.0;
inline constexpr double DEG_15 = 15.0 * PI / 180.0;
inline constexpr double DEG_20 = 20.0 * PI / 180.0;
inline constexpr double DEG_25 = 25.0 * PI / 180.0;
inline constexpr double DEG_30 = 30.0 * PI / 180.0;
inline constexpr double DEG_45 = 45.0 * PI / 180.0;
inline constexpr double DEG_60 = 60.0 * PI / 180.0;
inline constexpr double DEG_75 = 75.0 * PI / 180.0;
inline constexpr double DEG_89 = 89.0 * PI / 180.0;
inline constexpr double DEG_90 = 90.0 * PI / 180.0;
inline constexpr double DEG_91 = 91.0 * PI / 180.0;
inline constexpr double DEG_120 = 120.0 * PI / 180.0;
inline constexpr double DEG_150 = 150.0 * PI / 180.0;
inline constexpr double DEG_160 = 160.0 * PI / 180.0;
inline constexpr double DEG_170 = 170.0 * PI / 180.0;
inline constexpr double DEG_180 = PI;
inline constexpr double DEG_270 = 270.0 * PI / 180.0;

inline constexpr CVertex ORIGIN(0.0, 0.0, 0.0);
// The zero vector, answered by the direction defaults of CGeo.
inline constexpr CVektor VEC_ZERO(0.0, 0.0, 0.0);

inline constexpr CVektor VEC_X(1.0, 0.0, 0.0);
inline constexpr CVektor VEC_Y(0.0, 1.0, 0.0);
inline constexpr CVektor VEC_Z(0.0, 0.0, 1.0);
// Not of unit length.
inline constexpr CVektor VEC_XY(1.0, 1.0, 0.0);
inline constexpr CVektor VEC_XZ(1.0, 0.0, 1.0);
inline constexpr CVektor VEC_YZ(0.0, 1.0, 1.0);
inline constexpr CVektor VEC_XYZ(1.0, 1.0, 1.0);
inline constexpr CVektor VEC_MX(-1.0, 0.0, 0.0);
inline constexpr CVektor VEC_MY(0.0, -1.0, 0.0);
inline constexpr CVektor VEC_MZ(0.0, 0.0, -1.0);
inline constexpr CVektor VEC_MXY(-1.0, -1.0, 0.0);
inline constexpr CVektor VEC_MXZ(-1.0, 0.0, -1.0);
inline constexpr CVektor VEC_MYZ(0.0, -1.0, -1.0);
inline constexpr CVektor VEC_MXYZ(-1.0, -1.0, -1.0);

// VEC_X turned about VEC_Z by n degrees: (cos DEG_n, sin DEG_n, 0), the same
// bits as rotating VEC_X through the transform matrix.
inline const CVektor DIR_10(std::cos(DEG_10), std::sin(DEG_10), 0.0);
inline const CVektor DIR_20(std::cos(DEG_20), std::sin(DEG_20), 0.0);
inline const CVektor DIR_30(std::cos(DEG_30), std::sin(DEG_30), 0.0);
inline const CVektor DIR_60(std::cos(DEG_60), std::sin(DEG_60), 0.0);
inline const CVektor DIR_89(std::cos(DEG_89), std::sin(DEG_89), 0.0);
inline const CVektor DIR_91(std::cos(DEG_91), std::sin(DEG_91), 0.0);
inline const CVektor DIR_120(std::cos(DEG_120), std::sin(DEG_120), 0.0);
inline const CVektor DIR_150(std::cos(DEG_150), std::sin(DEG_150), 0.0);
inline const CVektor DIR_160(std::cos(DEG_160), std::sin(DEG_160), 0.0);
inline const CVektor DIR_170(std::cos(DEG_170), std::sin(DEG_170), 0.0);

// The document version that the current program writes.
inline constexpr int CURRENT_FILE_VERSION = 280;

// Version of the design document being loaded: the document loader sets it,
// and serialisers of knot vectors, curves, surfaces and domain objects read
// it to choose older layouts. Starts at the current version.
extern int g_FileVersion;
