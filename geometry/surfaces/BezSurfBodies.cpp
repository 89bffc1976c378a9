// Bezier surfaces swept from curves: the surface of revolution, the sphere,
// the tube of straight cylinder sections along a path, and the named bodies
// built on them (the arrow, the standing tube, the rounded box).
#include "CBezSurf.h"

#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Fraction of the radius by which the sphere's half circle stops short of
// the axis at both ends.
constexpr double SPHERE_POLE_GAP = 0.001;
// The arrow's profile for the length 1: shaft radius 0.05 up to 0.7, a cone
// head of radius 0.1 to the tip; the ends stay just off the axis.
constexpr double ARROW_AXIS_GAP = 0.0001;
constexpr double ARROW_SHAFT_RADIUS = 0.05;
constexpr double ARROW_HEAD_START = 0.7;
constexpr double ARROW_HEAD_RADIUS = 0.1;

} // namespace

double CRevolveAxis::ProfileRadius(const CVertex& point, const CVektor& radial) const
{
    const CVektor offset = point - ProjectPointToLine(m_Axis, point);
    const double r = VectorLength(offset);
    if (r <= MIN_RADIUS)
        return MIN_RADIUS;
    return DotProduct(offset, radial) < 0.0 ? -r : r;
}

CBezSurf::CBezSurf(const CSpline& profile, const CRevolveAxis& axis, const CString& name) : CSurface(name)
{
    const int orientation = axis.m_Orientation;
    if (orientation != CRevolveAxis::U_AROUND_AXIS && orientation != CRevolveAxis::U_ALONG_PROFILE)
        return;
    const CCseg chain(profile);
    if (chain.m_SegmentCount < 1)
        return;
    const CLine& line = axis.m_Axis;
    const CVertex P = line.m_Point;
    const CVektor D = line.m_Direction;
    const CVektor G = chain.ProfileRadialDirection(line);
    const CVektor H = CrossProduct(D, G);
    const CCseg arc(ORIGIN, axis.m_StartAngle, axis.m_EndAngle, 1.0);
    if (arc.m_SegmentCount < 1)
        return;
    const bool uAround = orientation == CRevolveAxis::U_AROUND_AXIS;
    const CCseg& cu = uAround ? arc : chain;
    const CCseg& cv = uAround ? chain : arc;
    m_nU = cu.m_SegmentCount;
    m_nV = cv.m_SegmentCount;
    m_PatchCount = m_nU * m_nV;
    AllocatePatches();
    m_KnotsU = cu.m_Knots;
    m_KnotsV = cv.m_Knots;
    for (int iv = 0; iv < m_nV; ++iv)
        for (int iu = 0; iu < m_nU; ++iu)
            GetPatchAt(iu, iv)->Allocate(cu.GetSegmentDegree(iu) + 1, cv.GetSegmentDegree(iv) + 1);
    // Each profile control point scaled onto each arc control point, in the
    // local frame x = G, y = H, z = D about P.
    for (int i = 0; i < chain.m_SegmentCount; ++i) {
        for (int j = 0; j <= chain.GetSegmentDegree(i); ++j) {
            const CVertex point = chain.GetSegmentPoint(i, j);
            const double r = axis.ProfileRadius(point, G);
            const double h = DotProduct(point - P, D);
            for (int a = 0; a < arc.m_SegmentCount; ++a) {
                for (int z = 0; z <= arc.GetSegmentDegree(a); ++z) {
                    const CVertex q = arc.GetSegmentPoint(a, z);
                    const CVertex local(q.x * r, q.y * r, h);
                    if (uAround)
                        GetPatchAt(a, i)->SetControlPoint(z, j, local);
                    else
                        GetPatchAt(i, a)->SetControlPoint(j, z, local);
                }
            }
        }
    }
    ResetTrimLoops();
    UpdateClosedU();
    UpdateClosedV();
    CTransMatrix rotation;
    rotation.ApplyRows(G, H, D);
    rotation.Transpose();
    CTransMatrix place;
    place.ApplyTranslation(CVektor(P));
    Transform(place * rotation);
}

CBezSurf::CBezSurf(const CVertex& centre, double r, const CString& name) : CSurface(name)
{
    CCircle half(ORIGIN, r);
    half.SetEndsByDirections(CVektor(r, SPHERE_POLE_GAP * r, 0.0), CVektor(-r, SPHERE_POLE_GAP * r, 0.0));
    const CCseg profile(half);
    CBezSurf sphere(profile, CRevolveAxis(CLine(ORIGIN, VEC_X), 0.0, TWO_PI, CRevolveAxis::U_AROUND_AXIS), name);
    TranslateGeo(&sphere, CVektor(centre));
    *this = sphere;
}

CBezSurf::CBezSurf(const CSpline& path, double r, const CString& name) : CSurface(name)
{
    const CCseg circle(ORIGIN, 0.0, TWO_PI, r);
    const int nu = path.m_SegmentCount;
    const int nv = circle.m_SegmentCount;
    if (nu < 1 || nv < 1)
        return;
    m_nU = nu;
    m_nV = nv;
    m_PatchCount = nu * nv;
    AllocatePatches();
    for (int i = 0; i < nu; ++i) {
        const CVertex p0 = path.GetPointAt(path.m_Knots.GetBreakpoint(i));
        const CVertex p1 = path.GetPointAt(path.m_Knots.GetBreakpoint(i + 1));
        const CVektor d = Normalize(p1 - p0);
        // The circle turned from the xy plane to stand across the span (a
        // span along z needs no turn) and set at both ends of the span.
        CCseg start(circle);
        const CVektor axis = CrossProduct(d, VEC_Z);
        if (VectorLength(axis) > GEO_TOL)
            RotateGeoAboutOrigin(&start, Normalize(axis), std::acos(std::clamp(DotProduct(d, VEC_Z), -1.0, 1.0)));
        CCseg end(start);
        TranslateGeo(&start, CVektor(p0));
        TranslateGeo(&end, CVektor(p1));
        for (int j = 0; j < nv; ++j) {
            const int degree = circle.GetDegreeAt(circle.m_Knots.GetSpanMid(j));
            CPatch* patch = GetPatchAt(i, j);
            patch->Allocate(2, degree + 1);
            for (int k = 0; k <= degree; ++k) {
                patch->SetControlPoint(0, k, start.GetSegmentPoint(j, k));
                patch->SetControlPoint(1, k, end.GetSegmentPoint(j, k));
            }
        }
    }
    ResetKnotsU();
    ResetKnotsV();
    ResetTrimLoops();
}

CBezSurf* MakeTube(const CVertex& centre, double radius, double height)
{
    const CCseg bottom(centre, 0.0, TWO_PI, radius);
    CCseg top(bottom);
    TranslateGeo(&top, CVektor(0.0, 0.0, height));
    return new CBezSurf(bottom, top, "Tube");
}

CBezSurf* NewArrowSurface(double a, const CString& name)
{
    const CVertex polyline[] = {
        CVertex(0.0, ARROW_AXIS_GAP, 0.0),
        CVertex(0.0, ARROW_SHAFT_RADIUS, 0.0),
        CVertex(ARROW_HEAD_START, ARROW_SHAFT_RADIUS, 0.0),
        CVertex(ARROW_HEAD_START, ARROW_HEAD_RADIUS, 0.0),
        CVertex(1.0, ARROW_AXIS_GAP, 0.0),
    };
    CCseg profile(int(std::size(polyline)) - 1, polyline, 1);
    ScaleGeoAboutOrigin(&profile, CVektor(a, a, 0.0));
    return new CBezSurf(profile, CRevolveAxis(CLine(ORIGIN, VEC_X), 0.0, TWO_PI, CRevolveAxis::U_AROUND_AXIS), name);
}

CBezSurf* NewRboxSurface(const CVertexArray& polygon, double r, double h)
{
    const CCseg bottom(polygon, r);
    CCseg top(static_cast<const CSpline&>(bottom));
    TranslateGeo(&top, CVektor(0.0, 0.0, h));
    return new CBezSurf(bottom, top, "Rbox");
}
