// Rigid and affine changes of geometry: translating, rotating, scaling,
// mirroring, aligning a direction with +Z and changing to a new basis, for
// one object, for arrays and lists of objects and for groups. Each operation
// builds a fresh CTransMatrix holding one elementary transform and hands it
// to the object's Transform; the object applies it to its defining points
// and directions and drops its display cache.
//
// The member functions of the point, vector, box, line and array classes
// that belong to this family are declared with their classes and defined in
// ObjectTransforms.cpp. Angles are in radians throughout.
//
// An operation returns without building a matrix when it would change
// nothing: a translation shorter than 1e-12, a rotation by less than 1e-12,
// a uniform scale within 1e-12 of 1, an alignment of a direction that is
// already +Z (within 1e-12 in x and y).
#pragma once

#include "geometry/CVertex.h"

class CBox2D;
class CGeo;
class CGeoList;
class CGroupArray;
class CKnotenvektor;
class CLine;
class CObArray;
class CPlane;
class CPoint2DArray;
class CPoint2DMatrix;
class CTransMatrix;
class CVektorArray;
class CVertexArray;
class CVertexMatrix;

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

// ---- point, vector and 2D arrays (in place) ----
void Translate(CVertexArray& pts, const CVektor& v);
void Translate(CVertexMatrix& rows, const CVektor& v);
// About the axis through the given point; nothing below 1e-12 radians.
void RotateAbout(CVertexArray& pts, const CVertex& point, const CVektor& axis, double angle);
// About the axis through the origin; nothing below 1e-12 radians.
void Rotate(CVektorArray& vecs, const CVektor& axis, double angle);
void Scale(CVertexArray& pts, const CVektor& factors);
void ScaleAbout(CVertexArray& pts, const CVektor& factors, const CVertex& point);
void ScaleAbout(CVertexMatrix& rows, const CVektor& factors, const CVertex& point);
void Mirror(CVertexArray& pts, const CPlane& plane);
// With the align threshold of AlignGeoToZ.
void AlignToZ(CVertexArray& pts, const CVektor& dir);
void ChangeBasis(CVertexArray& pts, const CVektor& a, const CVektor& b, const CVektor& c);
void ChangeBasis(CVertexMatrix& rows, const CVektor& a, const CVektor& b, const CVektor& c);
void ChangeBasis(CVektorArray& vecs, const CVektor& a, const CVektor& b, const CVektor& c);
void Transform(CVertexArray& pts, const CTransMatrix& m);
void Transform(CVertexMatrix& rows, const CTransMatrix& m);
void SwapXY(CPoint2DArray& pts);
void Offset(CPoint2DArray& pts, double dx, double dy);
// Every x (MapU) or y (MapV) carried from the first knot vector's
// parameters to the second's (CKnotenvektor::MapParamTo).
void MapU(CPoint2DArray& pts, const CKnotenvektor& from, const CKnotenvektor& to);
void MapV(CPoint2DArray& pts, const CKnotenvektor& from, const CKnotenvektor& to);
void MapU(CPoint2DMatrix& rows, const CKnotenvektor& from, const CKnotenvektor& to);
void MapV(CPoint2DMatrix& rows, const CKnotenvektor& from, const CKnotenvektor& to);
// A line's point and direction wrapped round the circle; the direction is
// normalised afterwards.
void WrapAroundCircle(CLine& line, double r);
// Snaps a line's direction (or a plane's normal) to integers within 1e-12.
void SnapDirection(CLine& line);
void SnapDirection(CPlane& plane);
// Attribute forwarders over the members of a list.
void SetTypeCode(CGeoList& list, int code);
// Members with type code 4 get 20, those with 8 get 24.
void PromoteTypeCodes(CGeoList& list);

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
