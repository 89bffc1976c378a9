// Rigid and affine changes of geometry: translating, rotating, scaling,
// mirroring, aligning a direction with +Z and changing to a new basis, for
// one object, for arrays and lists of objects and for groups. Each operation
// builds a fresh CTransMatrix holding one elementary transform and hands it
// to the object's Transform; the object applies it to its defining points
// and directions and drops its display cache.
//
// The member functions of the point, vector, box, line, list and point-array
// classes that belong to this family are declared with their classes and
// defined in ObjectTransforms.cpp. Angles are in radians throughout.
//
// An operation returns without building a matrix when it would change
// nothing: a translation shorter than 1e-12, a rotation by less than 1e-12,
// a uniform scale within 1e-12 of 1, an alignment of a direction that is
// already +Z (within 1e-12 in x and y).
#pragma once

#include "geometry/core/CVertex.h"

class CBox2D;
class CGeo;
class CGeoList;
class CGroupArray;
class CObArray;
class CPlane;

// Threshold below which a translation, rotation or scale counts as none.
inline constexpr double TRANSFORM_NOOP_TOL = 1e-12;

// ---- one object ----
void TranslateGeo(CGeo* geo, const CVektor& v);
void RotateGeo(CGeo* geo, const CVertex& point, const CVektor& axis, double angle);
void RotateGeoAboutOrigin(CGeo* geo, const CVektor& axis, double angle);
void ScaleGeoAbout(CGeo* geo, const CVektor& factors, const CVertex& point);
void ScaleGeoAboutOrigin(CGeo* geo, const CVektor& factors);
// Uniform scale by f about a fixed point.
void ScaleGeo(CGeo* geo, const CVertex& point, double f);
void MirrorGeo(CGeo* geo, const CPlane& plane);
// Turns the object so that dir points along +Z.
void AlignGeoToZ(CGeo* geo, const CVektor& dir);
// As AlignGeoToZ; ref fixes the turn about Z.
void AlignGeoFrameToZ(CGeo* geo, const CVektor& dir, const CVektor& ref);
// The change to the basis of the three row vectors.
void ChangeBasisGeo(CGeo* geo, const CVektor& a, const CVektor& b, const CVektor& c);

// ---- arrays (of CGeo pointers), lists and groups: every element in order ----
void TranslateGeoArray(CObArray& array, const CVektor& v);
void TranslateGeoList(CGeoList& list, const CVektor& v);
void RotateGeoArray(CObArray& array, const CVertex& point, const CVektor& axis, double angle);
void RotateGeoList(CGeoList& list, const CVertex& point, const CVektor& axis, double angle);
void ScaleGeoArrayAbout(CObArray& array, const CVektor& factors, const CVertex& point);
void ScaleGeoListAbout(CGeoList& list, const CVektor& factors, const CVertex& point);
void MirrorGeoArray(CObArray& array, const CPlane& plane);
void MirrorGeoList(CGeoList& list, const CPlane& plane);
void AlignGeoArrayToZ(CObArray& array, const CVektor& dir);
void AlignGeoListToZ(CGeoList& list, const CVektor& dir);
void ChangeBasisGeoArray(CObArray& array, const CVektor& a, const CVektor& b, const CVektor& c);
void ChangeBasisGeoList(CGeoList& list, const CVektor& a, const CVektor& b, const CVektor& c);
// The member array of a group array.
void TranslateGeoArray(CGroupArray& group, const CVektor& v);
void RotateGeoArray(CGroupArray& group, const CVertex& point, const CVektor& axis, double angle);
void ScaleGeoArrayAbout(CGroupArray& group, const CVektor& factors, const CVertex& point);

// ---- points and loose values ----
// centre + f (p - centre).
CVertex ScalePointAbout(const CVertex& p, const CVertex& centre, double f);
// CVektor::SnapToIntegers on three loose doubles.
void SnapToIntegers3(double v[3]);

// The extent of a turned rectangle (text or symbol). The box's values are
// read as left (xmin), right (xmax), a third (ymin) and a fourth value
// (ymax); the rectangle turns about (left, fourth). Afterwards the third
// value is the larger y. Nothing happens for an angle of exactly 0.
void RotateBox2D(CBox2D& box, double angle);

// ---- wrapping unrolled coordinates round the Z axis ----
// Unrolled data: x is the arc length along a circle of radius r, y the
// distance from the axis. The polar angle is measured from +Y towards +X.

// A point with a direction given at it.
struct CPointDirection {
    CVertex point;
    CVektor dir;
};

// p.x / r.
double UnrolledAngle(const CVertex& p, double r);
// atan2(p.x, p.y).
double PolarAngleFromY(const CVertex& p);
// Both wrapped from the unrolled point.
void WrapPointAndDirection(CPointDirection& pd, double r);
void SetPointAndDirection(CPointDirection& pd, const CVertex& p, const CVektor& v);
// Replaces the inner control points pts[1] and pts[n - 2] of one cubic
// Bezier segment of an unrolled profile (n = 4) so that the wrapped segment
// keeps its end tangents and follows the arc; the end points stay (the
// caller wraps them).
void AdjustEndSegments(CVertex* pts, int n, double r);
