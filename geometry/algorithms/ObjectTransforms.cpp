// Object transforms: the free functions of ObjectTransforms.h and the
// transform members of the point, vector, box, line, container and group
// classes.
#include "geometry/algorithms/ObjectTransforms.h"

#include "geometry/core/CBox3D.h"
#include "geometry/core/CGeo.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CKnotenvektor.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/MeetPoints.h"
#include "platform/CObArray.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsNoOpTranslation(const CVektor& v)
{
    // The whole length is compared, so one component above the tolerance is enough to make the
    // move count.
    return VectorLength(v) < TRANSFORM_NOOP_TOL;
}

bool IsNoOpAngle(double angle)
{
    // Only angles near zero count; a full turn of 2 pi still goes through a matrix.
    return std::fabs(angle) < TRANSFORM_NOOP_TOL;
}

// The unit direction already points along +Z (a zero direction counts too).
bool IsAlignedToZ(const CVektor& dir)
{
    const CVektor n = Normalize(dir);
    // The sign of z has to be tested as well, because a direction along -Z has x and y just as
    // small but is not aligned.
    return n.z >= 0.0 && std::fabs(n.x) <= TRANSFORM_NOOP_TOL && std::fabs(n.y) <= TRANSFORM_NOOP_TOL;
}

// Builds one matrix with build(m) (one elementary operation) and hands it
// to the target's Transform; the matrix goes when the call returns, also
// when the target raises an error.
template <class T, class BUILD>
void TransformWith(T& target, BUILD build)
{
    CTransMatrix m;
    build(m);
    target.Transform(m);
}

template <class BUILD>
void TransformWith(CGeo* geo, BUILD build)
{
    // A null object is passed over here, so the functions for one object below accept null.
    if (geo != nullptr)
        TransformWith(*geo, build);
}

CGeo* AsGeo(CObject* ob)
{
    // The cast gives null for a null entry as well as for an object of another class, so the
    // caller needs one test for both.
    return dynamic_cast<CGeo*>(ob);
}

// Calls f for every geometry object of an array or list, in order; null
// entries and objects of other classes are skipped.
template <class F>
void ForEachGeo(CObArray& array, F f)
{
    // An object that is stored twice is handed to f twice, and a transform would then act on it
    // twice.
    for (INT_PTR i = 0; i < array.GetSize(); ++i)
        if (CGeo* g = AsGeo(array.GetAt(i)))
            f(g);
}

template <class F>
void ForEachGeo(CGeoList& list, F f)
{
    list.ForEachMember(f);
}

template <class C>
void TranslateEach(C& objects, const CVektor& v)
{
    // Testing once here saves the walk over all the objects; TranslateGeo would otherwise turn the
    // same vector down for each of them.
    if (IsNoOpTranslation(v))
        return;
    ForEachGeo(objects, [&](CGeo* g) { TranslateGeo(g, v); });
}

template <class ROWS, class F>
void ForEachRow(ROWS& rows, F f)
{
    // Null rows are skipped, so a matrix may have gaps.
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        if (auto* row = rows.GetAt(r))
            f(*row);
}

double SnapComponent(double v)
{
    // Rounding works on the absolute value and the sign is put back afterwards, so 2.7 and -2.7
    // are both compared with 3 and treated alike. A value too far from its integer is returned
    // unchanged.
    const double a = std::fabs(v);
    const double k = std::floor(a + 0.5);
    if (std::fabs(a - k) < TRANSFORM_NOOP_TOL)
        return std::copysign(k, v);
    return v;
}

// The corners' box after the matrix; an empty (never extended) box stays
// empty instead of turning its +-DBL_MAX bounds into infinities.
bool IsUnset(double lo, double hi)
{
    // Equal bounds count as set, so a box around a single point is still transformed.
    return lo > hi;
}

} // namespace

// ---------------------------------------------------------------------------
// One object

void TranslateGeo(CGeo* geo, const CVektor& v)
{
    // The object is not touched at all below the tolerance, so many tiny moves made one call at a
    // time do not add up.
    if (IsNoOpTranslation(v))
        return;
    TransformWith(geo, [&](CTransMatrix& m) { m.ApplyTranslation(v); });
}

void RotateGeo(CGeo* geo, const CVertex& point, const CVektor& axis, double angle)
{
    if (IsNoOpAngle(angle))
        return;
    TransformWith(geo, [&](CTransMatrix& m) { m.ApplyRotationAbout(point, axis, angle); });
}

void RotateGeoAboutOrigin(CGeo* geo, const CVektor& axis, double angle)
{
    RotateGeo(geo, ORIGIN, axis, angle);
}

void ScaleGeoAbout(CGeo* geo, const CVektor& factors, const CVertex& point)
{
    // There is no test for factors of 1 here; ScaleGeo makes that test for a uniform factor before
    // it calls this.
    TransformWith(geo, [&](CTransMatrix& m) { m.ApplyScaleAbout(factors, point); });
}

void ScaleGeoAboutOrigin(CGeo* geo, const CVektor& factors)
{
    ScaleGeoAbout(geo, factors, ORIGIN);
}

void ScaleGeo(CGeo* geo, const CVertex& point, double f)
{
    // The test is on the distance of f from 1, since 1 is the factor that changes nothing.
    if (std::fabs(1.0 - f) < TRANSFORM_NOOP_TOL)
        return;
    ScaleGeoAbout(geo, CVektor(f, f, f), point);
}

void MirrorGeo(CGeo* geo, const CPlane& plane)
{
    TransformWith(geo, [&](CTransMatrix& m) { m.ApplyMirror(plane); });
}

void AlignGeoToZ(CGeo* geo, const CVektor& dir)
{
    if (IsAlignedToZ(dir))
        return;
    TransformWith(geo, [&](CTransMatrix& m) { m.ApplyAlignToZ(dir); });
}

void AlignGeoFrameToZ(CGeo* geo, const CVektor& dir, const CVektor& ref)
{
    // When dir already points along +Z the object stays as it is and ref has no influence.
    if (IsAlignedToZ(dir))
        return;
    TransformWith(geo, [&](CTransMatrix& m) { m.ApplyFrameZ(dir, ref); });
}

void ChangeBasisGeo(CGeo* geo, const CVektor& a, const CVektor& b, const CVektor& c)
{
    TransformWith(geo, [&](CTransMatrix& m) { m.ApplyRows(a, b, c); });
}

// ---------------------------------------------------------------------------
// Arrays and lists of objects, groups

void TranslateGeoArray(CObArray& array, const CVektor& v)
{
    TranslateEach(array, v);
}

void TranslateGeoList(CGeoList& list, const CVektor& v)
{
    TranslateEach(list, v);
}

void RotateGeoArray(CObArray& array, const CVertex& point, const CVektor& axis, double angle)
{
    // The angle is tested in RotateGeo for each object, so a negligible angle still walks the
    // array but changes nothing.
    ForEachGeo(array, [&](CGeo* g) { RotateGeo(g, point, axis, angle); });
}

void RotateGeoList(CGeoList& list, const CVertex& point, const CVektor& axis, double angle)
{
    ForEachGeo(list, [&](CGeo* g) { RotateGeo(g, point, axis, angle); });
}

void ScaleGeoArrayAbout(CObArray& array, const CVektor& factors, const CVertex& point)
{
    ForEachGeo(array, [&](CGeo* g) { ScaleGeoAbout(g, factors, point); });
}

void ScaleGeoListAbout(CGeoList& list, const CVektor& factors, const CVertex& point)
{
    ForEachGeo(list, [&](CGeo* g) { ScaleGeoAbout(g, factors, point); });
}

void MirrorGeoArray(CObArray& array, const CPlane& plane)
{
    ForEachGeo(array, [&](CGeo* g) { MirrorGeo(g, plane); });
}

void MirrorGeoList(CGeoList& list, const CPlane& plane)
{
    ForEachGeo(list, [&](CGeo* g) { MirrorGeo(g, plane); });
}

void AlignGeoArrayToZ(CObArray& array, const CVektor& dir)
{
    ForEachGeo(array, [&](CGeo* g) { AlignGeoToZ(g, dir); });
}

void AlignGeoListToZ(CGeoList& list, const CVektor& dir)
{
    ForEachGeo(list, [&](CGeo* g) { AlignGeoToZ(g, dir); });
}

void ChangeBasisGeoArray(CObArray& array, const CVektor& a, const CVektor& b, const CVektor& c)
{
    ForEachGeo(array, [&](CGeo* g) { ChangeBasisGeo(g, a, b, c); });
}

void ChangeBasisGeoList(CGeoList& list, const CVektor& a, const CVektor& b, const CVektor& c)
{
    ForEachGeo(list, [&](CGeo* g) { ChangeBasisGeo(g, a, b, c); });
}

void TranslateGeoArray(CGroupArray& group, const CVektor& v)
{
    // The move goes to the member array, so entries that are null or not geometry are skipped in a
    // group as well.
    TranslateGeoArray(group.GetMembers(), v);
}

void RotateGeoArray(CGroupArray& group, const CVertex& point, const CVektor& axis, double angle)
{
    RotateGeoArray(group.GetMembers(), point, axis, angle);
}

void ScaleGeoArrayAbout(CGroupArray& group, const CVektor& factors, const CVertex& point)
{
    ScaleGeoArrayAbout(group.GetMembers(), factors, point);
}

void CGeoList::SetTypeCode(int code)
{
    ForEachMember([&](CGeo* g) { g->SetTypeCode(code); });
}

void CGeoList::PromoteTypeCodes()
{
    ForEachMember([](CGeo* g) {
        // Codes 4 and 8 are raised by 16 and all others stay. Neither 20 nor 24 is raised again,
        // so a second call changes nothing more.
        const int code = g->GetTypeCode();
        if (code == 4)
            g->SetTypeCode(20);
        else if (code == 8)
            g->SetTypeCode(24);
    });
}

// ---------------------------------------------------------------------------
// Point, vector and 2D arrays

void CVertexArray::Translate(const CVektor& v)
{
    // The vector is added directly, without a matrix and without the tolerance test of
    // TranslateGeo, so even a tiny shift takes effect.
    for (INT_PTR i = 0; i < GetSize(); ++i)
        ElementAt(i) += v;
}

void CVertexArray::RotateAbout(const CVertex& point, const CVektor& axis, double angle)
{
    if (IsNoOpAngle(angle))
        return;
    TransformWith(*this, [&](CTransMatrix& m) { m.ApplyRotationAbout(point, axis, angle); });
}

void CVertexArray::Scale(const CVektor& factors)
{
    TransformWith(*this, [&](CTransMatrix& m) { m.ApplyScale(factors); });
}

void CVertexArray::ScaleAbout(const CVektor& factors, const CVertex& point)
{
    TransformWith(*this, [&](CTransMatrix& m) { m.ApplyScaleAbout(factors, point); });
}

void CVertexArray::Mirror(const CPlane& plane)
{
    TransformWith(*this, [&](CTransMatrix& m) { m.ApplyMirror(plane); });
}

void CVertexArray::AlignToZ(const CVektor& dir)
{
    if (IsAlignedToZ(dir))
        return;
    TransformWith(*this, [&](CTransMatrix& m) { m.ApplyAlignToZ(dir); });
}

void CVertexArray::ChangeBasis(const CVektor& a, const CVektor& b, const CVektor& c)
{
    TransformWith(*this, [&](CTransMatrix& m) { m.ApplyRows(a, b, c); });
}

void CVertexArray::Transform(const CTransMatrix& m)
{
    // The members above that build a matrix end up here through TransformWith, which applies one
    // matrix to all the points in place.
    for (INT_PTR i = 0; i < GetSize(); ++i)
        ElementAt(i) = m.TransformPoint(GetAt(i));
}

void CVertexMatrix::Translate(const CVektor& v)
{
    ForEachRow(*this, [&](CVertexArray& row) { row.Translate(v); });
}

void CVertexMatrix::ScaleAbout(const CVektor& factors, const CVertex& point)
{
    // Each row builds its own matrix from the same factors and point; Transform below shares one
    // matrix among the rows.
    ForEachRow(*this, [&](CVertexArray& row) { row.ScaleAbout(factors, point); });
}

void CVertexMatrix::ChangeBasis(const CVektor& a, const CVektor& b, const CVektor& c)
{
    ForEachRow(*this, [&](CVertexArray& row) { row.ChangeBasis(a, b, c); });
}

void CVertexMatrix::Transform(const CTransMatrix& m)
{
    ForEachRow(*this, [&](CVertexArray& row) { row.Transform(m); });
}

void CVektorArray::Rotate(const CVektor& axis, double angle)
{
    // This tolerance is wider than the test in CVektor::Rotate, which skips only an angle of
    // exactly 0.
    if (IsNoOpAngle(angle))
        return;
    for (INT_PTR i = 0; i < GetSize(); ++i)
        ElementAt(i) = GetAt(i).Rotate(axis, angle);
}

void CVektorArray::ChangeBasis(const CVektor& a, const CVektor& b, const CVektor& c)
{
    CTransMatrix m;
    m.ApplyRows(a, b, c);
    // The elements are directions, so they go through TransformVector and not through
    // TransformPoint as the points of CVertexArray do.
    for (INT_PTR i = 0; i < GetSize(); ++i)
        ElementAt(i) = m.TransformVector(GetAt(i));
}

void CPoint2DArray::SwapXY()
{
    // MapU works on x and MapV on y, so after a swap each of them reaches the other parameter.
    for (INT_PTR i = 0; i < GetSize(); ++i)
        std::swap(ElementAt(i).x, ElementAt(i).y);
}

void CPoint2DArray::Offset(double dx, double dy)
{
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        ElementAt(i).x += dx;
        ElementAt(i).y += dy;
    }
}

void CPoint2DArray::MapU(const CKnotenvektor& from, const CKnotenvektor& to)
{
    // Only x is replaced, by its value carried over from one knot vector to the other; y keeps its
    // value until MapV is called.
    for (INT_PTR i = 0; i < GetSize(); ++i)
        ElementAt(i).x = from.MapParamTo(GetAt(i).x, to);
}

void CPoint2DArray::MapV(const CKnotenvektor& from, const CKnotenvektor& to)
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        ElementAt(i).y = from.MapParamTo(GetAt(i).y, to);
}

void CPoint2DMatrix::MapU(const CKnotenvektor& from, const CKnotenvektor& to)
{
    ForEachRow(*this, [&](CPoint2DArray& row) { row.MapU(from, to); });
}

void CPoint2DMatrix::MapV(const CKnotenvektor& from, const CKnotenvektor& to)
{
    ForEachRow(*this, [&](CPoint2DArray& row) { row.MapV(from, to); });
}

void CLine::WrapAroundCircle(double r)
{
    // Point and direction are wrapped together because the direction depends on where the point
    // lay before wrapping.
    CPointDirection pd{m_Point, m_Direction};
    WrapPointAndDirection(pd, r);
    m_Point = pd.point;
    // Wrapping stretches the part of the direction along the circle by y / r, so the length has to
    // be brought back to 1.
    m_Direction = Normalize(pd.dir);
    // The cached display data belongs to the old position and has to go once the members have
    // changed.
    FreeDisplayCache();
}

void CLine::SnapDirection()
{
    // Each component is snapped by itself, so a direction almost along an axis becomes exact,
    // while one such as (0.6, 0.8, 0) stays as it is.
    m_Direction.SnapToIntegers();
}

void CPlane::SnapDirection()
{
    m_Normal.SnapToIntegers();
}

// ---------------------------------------------------------------------------
// Loose values

CVertex ScalePointAbout(const CVertex& p, const CVertex& centre, double f)
{
    // A factor of 0 gives the centre, 1 gives p, and a negative one lands on the far side of the
    // centre. With centre 1, p 3 and f 2 a coordinate becomes 1 + 2 * 2 = 5.
    return centre + (p - centre) * f;
}

void SnapToIntegers3(double v[3])
{
    for (int i = 0; i < 3; ++i)
        v[i] = SnapComponent(v[i]);
}

void RotateBox2D(CBox2D& box, double angle)
{
    if (angle == 0.0)
        return;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The box turns about its corner (xmin, ymax), and its height is laid off from there towards
    // larger y. This fits boxes that keep the larger y in ymin, and the result is stored the same
    // way.
    const double left = box.xmin;
    const double fourth = box.ymax;
    const double w = box.xmax - left;
    const double h = std::fabs(box.ymin - fourth);
    // These are the four turned corners relative to the pivot. For w = 4, h = 2 and a quarter
    // turn, xs holds 0, 0, -2, -2 and ys holds 0, 4, 0, 4, so the new box is 2 wide and 4 high.
    const double xs[4] = {0.0, w * c, -h * s, w * c - h * s};
    const double ys[4] = {0.0, w * s, h * c, w * s + h * c};
    box.xmin = left + *std::min_element(xs, xs + 4);
    box.xmax = left + *std::max_element(xs, xs + 4);
    box.ymin = fourth + *std::max_element(ys, ys + 4);
    box.ymax = fourth + *std::min_element(ys, ys + 4);
}

// ---------------------------------------------------------------------------
// Points and vectors

CVektor CVektor::Rotate(const CVektor& axis, double angle) const
{
    // The same numbers as CTransMatrix::ApplyRotation followed by
    // TransformVector, without building a matrix (this runs in inner loops).
    if (angle == 0.0)
        return *this;
    const CVektor n = Normalize(axis);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The rows below form the rotation matrix about the unit axis n, anticlockwise when seen from
    // the tip of the axis. For n = +Z and a quarter turn, r01 = -1 and r10 = 1, so (1, 0, 0)
    // becomes (0, 1, 0).
    const double t = 1.0 - c;
    const double r00 = t * n.x * n.x + c;
    const double r01 = t * n.x * n.y - s * n.z;
    const double r02 = t * n.x * n.z + s * n.y;
    const double r10 = t * n.x * n.y + s * n.z;
    const double r11 = t * n.y * n.y + c;
    const double r12 = t * n.y * n.z - s * n.x;
    const double r20 = t * n.x * n.z - s * n.y;
    const double r21 = t * n.y * n.z + s * n.x;
    const double r22 = t * n.z * n.z + c;
    return CVektor(r00 * x + r01 * y + r02 * z, r10 * x + r11 * y + r12 * z, r20 * x + r21 * y + r22 * z);
}

void CVektor::Transform(const CTransMatrix& m)
{
    *this = m.TransformVector(*this);
}

void CVektor::Negate()
{
    x = -x;
    y = -y;
    z = -z;
}

void CVektor::SnapToIntegers()
{
    x = SnapComponent(x);
    y = SnapComponent(y);
    z = SnapComponent(z);
}

void CVektor::WrapAroundCircle(const CVertex& p, double r)
{
    // The point must be the one before wrapping, since phi and k come from its unrolled x and y.
    // The result is the derivative of CVertex::WrapAroundCircle at that point: the x part is
    // stretched by k = y / r, then both parts are turned by phi. z stays as it is.
    const double phi = p.x / r;
    const double k = p.y / r;
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    // Both results need the old x and y, so they are worked out before either member is written.
    const double nx = k * c * x + y * s;
    const double ny = y * c - k * s * x;
    x = nx;
    y = ny;
}

CVertex CVertex::Rotate(const CVektor& axis, double angle) const
{
    // A point goes through a matrix and TransformPoint; the direct formula is kept for vectors.
    CTransMatrix m;
    m.ApplyRotation(axis, angle);
    return m.TransformPoint(*this);
}

CVertex CVertex::RotateAbout(const CVertex& point, const CVektor& axis, double angle) const
{
    CTransMatrix m;
    m.ApplyRotationAbout(point, axis, angle);
    return m.TransformPoint(*this);
}

void CVertex::Transform(const CTransMatrix& m)
{
    *this = m.TransformPoint(*this);
}

void CVertex::WrapAroundCircle(double r)
{
    // x is read as arc length on a circle of radius r and becomes an angle from +Y towards +X,
    // while y becomes the distance from the Z axis. For r = 10 the point (5 pi, 10) has phi = pi /
    // 2 and lands on (10, 0). The radius must not be 0, and phi must be taken before x is
    // overwritten.
    const double phi = x / r;
    const double rho = y;
    x = rho * std::sin(phi);
    y = rho * std::cos(phi);
}

void CPoint2D::RotateByPolar(const CVertex& p, double r)
{
    // p is given wrapped: its angle from +Y and its distance from the Z axis
    // stand for the unrolled x / r and y.
    const double phi = PolarAngleFromY(p);
    // The root gives a distance and is never negative, so this matches CVektor::WrapAroundCircle
    // for points whose unrolled y was not negative.
    const double k = std::sqrt(p.x * p.x + p.y * p.y) / r;
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    const double nx = k * c * x + y * s;
    const double ny = y * c - k * s * x;
    x = nx;
    y = ny;
}

// ---------------------------------------------------------------------------
// Wrapping

double UnrolledAngle(const CVertex& p, double r)
{
    return p.x / r;
}

double PolarAngleFromY(const CVertex& p)
{
    // The arguments are in the order x, y on purpose: the angle then starts at +Y and grows
    // towards +X, as in the wrapping, and (1, 0) gives pi / 2. The result stays within -pi to pi,
    // so further turns of an unrolled angle are lost.
    return std::atan2(p.x, p.y);
}

void WrapPointAndDirection(CPointDirection& pd, double r)
{
    // The copy is needed because the next line overwrites the point, while the direction has to be
    // wrapped with its unrolled position.
    const CVertex unrolled = pd.point;
    pd.point.WrapAroundCircle(r);
    pd.dir.WrapAroundCircle(unrolled, r);
}

void SetPointAndDirection(CPointDirection& pd, const CVertex& p, const CVektor& v)
{
    pd.point = p;
    pd.dir = v;
}

void AdjustEndSegments(CVertex* pts, int n, double r)
{
    // With fewer than four points the two inner points would be the same one or an end point.
    if (pts == nullptr || n < 4)
        return;
    const CVertex p = pts[0];
    const CVertex l = pts[n - 1];
    const double phi0 = p.x / r;
    const double phi1 = l.x / r;
    const double c = std::fabs(phi1 - phi0);
    // This is the angle, seen from the centre, of the control leg of a cubic Bezier arc that spans
    // c. For a quarter circle 4 / 3 * tan(pi / 8) is about 0.552, so alpha is about 0.505, or 28.9
    // degrees.
    double alpha = std::atan(4.0 / 3.0 * std::tan(c / 4.0));
    if (phi0 > phi1)
        alpha = -alpha;
    // Both end directions are taken from the unrolled points, so they must be formed before inner
    // writes pts[1] and pts[n - 2]. The end points in the array are not changed, because only
    // these copies are wrapped.
    CPointDirection start{p, pts[1] - pts[0]};
    CPointDirection end{l, pts[n - 1] - pts[n - 2]};
    WrapPointAndDirection(start, r);
    WrapPointAndDirection(end, r);

    // The inner point lies on the wrapped end tangent, where it meets the
    // plane through the Z axis turned by the control leg's angle.
    auto inner = [&](const CPointDirection& pd, double turn, CVertex& target) {
        // A tangent parallel to Z never crosses a plane through the Z axis at a single point, so
        // the inner point is simply wrapped where it is.
        const double a = VectorAngle(pd.dir, VEC_Z);
        if (a == 0.0 || a == PI) {
            target.WrapAroundCircle(r);
            return;
        }
        const CVertex turned = pd.point.Rotate(VEC_Z, turn);
        const CPlane plane(ORIGIN, turned, VEC_Z);
        // This call also sets g_NoIntersection, so a value the caller still needs must be read
        // beforehand.
        target = LinePlaneIntersection(CLine(pd.point, pd.dir), plane);
    };
    // Wrapped angles grow from +Y towards +X, which is against the positive turn about Z. Going on
    // from the start therefore takes -alpha and going back from the end takes +alpha.
    inner(start, -alpha, pts[1]);
    inner(end, alpha, pts[n - 2]);
}

// ---------------------------------------------------------------------------
// Boxes

void CBox3D::Transform(const CTransMatrix& m)
{
    if (IsUnset(xmin, xmax) || IsUnset(ymin, ymax) || IsUnset(zmin, zmax))
        return;
    // Any corner can become the outermost one after a turn or a mirror, so all eight are needed.
    // The result is the axis-parallel box around them and can grow: a square of side 1 turned by
    // 45 degrees gives side 1.414, and turning that back gives 2, not 1.
    const CVertex corners[8] = {
        GetCornerXminYminZmin(), GetCornerXmaxYminZmin(), GetCornerXminYmaxZmin(), GetCornerXmaxYmaxZmin(),
        GetCornerXminYminZmax(), GetCornerXmaxYminZmax(), GetCornerXminYmaxZmax(), GetCornerXmaxYmaxZmax(),
    };
    CBox3D box;
    for (const CVertex& c : corners)
        box.Extend(m.TransformPoint(c));
    *this = box;
}

void CBox3D::AlignToDirection(const CVektor& dir)
{
    // There is no test for an already aligned direction here, unlike in CVertexArray::AlignToZ.
    TransformWith(*this, [&](CTransMatrix& m) { m.ApplyAlignToZ(dir); });
}

void CBox3D::Rotate(const CVektor& axis, double angle)
{
    if (IsNoOpAngle(angle))
        return;
    TransformWith(*this, [&](CTransMatrix& m) { m.ApplyRotation(axis, angle); });
}

void CBox3D::Scale(const CVektor& factors)
{
    // This compares addresses and not values: only the constant VEC_XYZ itself is recognised, and
    // an equal copy goes through the matrix.
    if (&factors == &VEC_XYZ)
        return;
    TransformWith(*this, [&](CTransMatrix& m) { m.ApplyScale(factors); });
}

void CBox2D::Transform(const CTransMatrix& m)
{
    if (IsUnset(xmin, xmax) || IsUnset(ymin, ymax))
        return;
    const CVertex corners[4] = {GetCornerXminYmin(), GetCornerXmaxYmin(), GetCornerXminYmax(), GetCornerXmaxYmax()};
    CBox2D box;
    for (const CVertex& c : corners) {
        // The corners are transformed in space and only x and y are kept, so a turn about a tilted
        // axis gives the box of the projection onto the xy plane.
        const CVertex p = m.TransformPoint(c);
        box.Extend(CPoint2D(p.x, p.y));
    }
    *this = box;
}

void CBox2D::Rotate(const CVektor& axis, double angle)
{
    if (IsNoOpAngle(angle))
        return;
    TransformWith(*this, [&](CTransMatrix& m) { m.ApplyRotation(axis, angle); });
}
