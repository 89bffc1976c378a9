// The output faces of a rolled product and its roll segment: the product's
// quarter surfaces mirrored and joined into the part that a type asks for,
// optionally closed by planar faces into a solid; the segment surface
// completed into a closed body by its bore, front, back and side faces.
//
// Coordinates are those of the finished surfaces: the length along +x, the
// section in the y-z plane; a product surface lies above y = 0 on the z <= 0
// side; the roll axis is the z axis and a segment spans its angle clockwise
// from +Y. Everything returned is new and owned by the caller.
#include "CWalzprodukt.h"
#include "SectionCodes.h"

#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCseg.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPatch.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double PI_VALUE = 3.14159265358979323846;
constexpr double QUARTER = 0.5 * PI_VALUE;
constexpr double DEG = PI_VALUE / 180.0;
constexpr double TRACE_TOL = 0.1;
constexpr double CLOSE_GAP = 0.001;
constexpr int TYPE_UPPER = 3;
constexpr int TYPE_LOWER = 12;
constexpr int TYPE_WHOLE = 15;
// Auxiliary arcs of the rounded faces lie at this share between the outer
// edge and the bore.
constexpr double AUX_OUTER_SHARE = 0.9;
constexpr double AUX_BORE_SHARE = 0.1;
constexpr double P3_TURN = 3.0 * DEG;
constexpr double MIN_RAY_STEP = 0.1 * DEG;
// The steeper lines of a rounded side face on a short segment: slope found
// to this many halvings, and never flatter than this.
constexpr int SLOPE_BISECTIONS = 60;
constexpr double MIN_SLOPE = 1e-3;
constexpr int SELECTOR_PRODUCT_B = 9;
constexpr int SELECTOR_PRODUCT_A = 5;

bool OnPositiveZSide(int type) { return type == 6 || type == 4 || type == 2; }
bool FullWidth(int type) { return type == TYPE_WHOLE || type == TYPE_UPPER || type == TYPE_LOWER; }

std::unique_ptr<CBezSurf> SurfaceCopy(CGeo* geo)
{
    if (!geo || !geo->IsBezSurf())
        return nullptr;
    return std::make_unique<CBezSurf>(*static_cast<CBezSurf*>(geo));
}

void MirrorZ(CGeo* geo)
{
    MirrorGeo(geo, PLANE_Z);
    geo->ReverseU();
}

// A mirrored, u-reversed copy in the plane z = 0.
std::unique_ptr<CBezSurf> MirroredZ(const CBezSurf& s)
{
    auto m = std::make_unique<CBezSurf>(s);
    MirrorZ(m.get());
    return m;
}

// Angles are measured clockwise from +Y about the z axis.
double ClockwiseAngle(const CVertex& p) { return std::atan2(p.x, p.y); }

CVertex TurnClockwise(const CVertex& p, double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return CVertex(p.x * c + p.y * s, -p.x * s + p.y * c, p.z);
}

// The arc of radius r from clockwise angle a0 to a1.
CCseg* ArcPart(double r, double a0, double a1) { return new CCseg(ORIGIN, QUARTER - a0, QUARTER - a1, r); }

// One Bezier chain from parts (owned here), knots renumbered.
std::unique_ptr<CCseg> Chain(std::vector<CCseg*> parts)
{
    CObArray array;
    for (CCseg* p : parts)
        if (p && p->m_SegmentCount > 0)
            array.Add(p);
    std::unique_ptr<CCseg> chain(MakeCsegFromCurves(array));
    for (CCseg* p : parts)
        delete p;
    if (chain)
        chain->ResetKnots();
    return chain;
}

// The arc of radius r over [a0, a1] split at the angles.
std::vector<CCseg*> SplitArc(double r, const std::vector<double>& angles)
{
    std::vector<CCseg*> parts;
    for (size_t i = 0; i + 1 < angles.size(); ++i)
        parts.push_back(ArcPart(r, angles[i], angles[i + 1]));
    return parts;
}

// Where the line through p with direction (-k, 1, 0) meets the circle of
// radius r about the origin: the meet point nearer to p. The faces' own
// construction uses k = 1, the diagonal.
CVertex MeetDiagonal(const CVertex& p, double r, double k = 1.0)
{
    const CVektor d(-k, 1.0, 0.0);
    // |p + s d|^2 = r^2: (k^2 + 1) s^2 + 2 s (p.y - k p.x) + |p|^2 - r^2 = 0.
    const double a = k * k + 1.0;
    const double b = 2.0 * (p.y - k * p.x);
    const double c = p.x * p.x + p.y * p.y - r * r;
    const double disc = std::max(0.0, b * b - 4.0 * a * c);
    const double s1 = (-b + std::sqrt(disc)) / (2.0 * a);
    const double s2 = (-b - std::sqrt(disc)) / (2.0 * a);
    const double s = std::fabs(s1) < std::fabs(s2) ? s1 : s2;
    return CVertex(p.x + s * d.x, p.y + s * d.y, 0.0);
}

// The slope k in (0, 1] of the line from p whose meet point with the arc
// of radius r lies at the clockwise angle a: that angle grows with k.
double SlopeToAngle(const CVertex& p, double r, double a)
{
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < SLOPE_BISECTIONS; ++i) {
        const double k = 0.5 * (lo + hi);
        (ClockwiseAngle(MeetDiagonal(p, r, k)) > a ? hi : lo) = k;
    }
    return std::max(hi, MIN_SLOPE);
}

// The split points of a rounded side face on its auxiliary arc: D1 below
// the rounding's start B, P below its end Fe, P3 turned on from P.
struct SSideFaceSplit {
    CVertex D1, P, P3;
};

// The diagonal lines reach round the auxiliary arc beyond Fe by about the
// gap between that arc and the outer edge, and P3 lies three degrees
// further. A segment shorter than that (a short arc of contact and no
// longer segment angle) gets lines of a steeper slope and a smaller turn,
// so that D1, P and P3 follow each other inside the segment: P a third of
// the room beyond the rounding, P3 halfway from P to the end.
SSideFaceSplit SplitSideFace(const CVertex& B, const CVertex& Fe, double Rm, double phi)
{
    SSideFaceSplit split{MeetDiagonal(B, Rm), MeetDiagonal(Fe, Rm), CVertex()};
    split.P3 = TurnClockwise(split.P, P3_TURN);
    if (ClockwiseAngle(split.P3) < phi - MIN_RAY_STEP)
        return split;
    const double aFe = ClockwiseAngle(Fe);
    const double k = SlopeToAngle(Fe, Rm, aFe + (phi - aFe) / 3.0);
    split.D1 = MeetDiagonal(B, Rm, k);
    split.P = MeetDiagonal(Fe, Rm, k);
    split.P3 = TurnClockwise(split.P, 0.5 * (phi - ClockwiseAngle(split.P)));
    return split;
}

std::unique_ptr<CBezSurf> Ruled(const CCseg* a, const CCseg* b, const char* name)
{
    if (!a || !b)
        return nullptr;
    std::unique_ptr<CSurface> s(MakeRuledSurface(*a, *b, name));
    if (!s || !s->IsBezSurf())
        return nullptr;
    return std::unique_ptr<CBezSurf>(static_cast<CBezSurf*>(s.release()));
}

// Samples of a face boundary when its sense is measured.
constexpr int BOUNDARY_SENSE_SAMPLES = 16;
constexpr double BOUNDARY_SENSE_TOL = 0.01;

// Twice the area the polyline encloses about the normal (Newell's sum):
// positive when it runs counter-clockwise seen against the normal.
double SignedArea(const CVertexArray& points, const CVektor& normal)
{
    CVektor sum(0.0, 0.0, 0.0);
    const INT_PTR n = points.GetSize();
    for (INT_PTR i = 0; i < n; ++i) {
        const CVertex& a = points[i];
        const CVertex& b = points[(i + 1) % n];
        sum.x += (a.y - b.y) * (a.z + b.z);
        sum.y += (a.z - b.z) * (a.x + b.x);
        sum.z += (a.x - b.x) * (a.y + b.y);
    }
    return DotProduct(sum, normal);
}

// A planar face over the boundary, named. The face keeps what lies left of
// its trim loop about its normal, so the loop is made to run
// counter-clockwise about the normal whichever way the boundary was traced.
CBezSurf* PlanarFace(const CPlane& plane, const CVertex& reference, const CCseg& boundary, const char* name)
{
    const std::unique_ptr<CVertexArray> points(
        boundary.ToPolyline(BOUNDARY_SENSE_SAMPLES, BOUNDARY_SENSE_TOL, 0.0));
    CCseg loop(boundary);
    if (points && SignedArea(*points, plane.m_Normal) < 0.0)
        loop.Reverse();
    auto* face = new CBezSurf(plane, reference, loop, name);
    // The boundary is made of the neighbouring faces' edges: the face keeps
    // it, so that an export gives the face those very curves.
    face->KeepTrimSourceCurve(loop);
    return face;
}

std::unique_ptr<CCseg> Edge(const CBezSurf& s, int which)
{
    const double u0 = s.m_KnotsU.GetStartParam(), u1 = s.m_KnotsU.GetEndParam();
    const double v0 = s.m_KnotsV.GetStartParam(), v1 = s.m_KnotsV.GetEndParam();
    CCseg* c = nullptr;
    switch (which) {
    case SIDE_V_START: c = s.TraceParamCurve(u0, v0, u1, v0, TRACE_TOL); break;
    case SIDE_V_END: c = s.TraceParamCurve(u0, v1, u1, v1, TRACE_TOL); break;
    case SIDE_U_START: c = s.TraceParamCurve(u0, v0, u0, v1, TRACE_TOL); break;
    default: c = s.TraceParamCurve(u1, v0, u1, v1, TRACE_TOL); break;
    }
    return std::unique_ptr<CCseg>(c);
}

std::unique_ptr<CCseg> Joined(const CCseg* a, const CCseg* b) { return std::make_unique<CCseg>(a, b); }

std::unique_ptr<CCseg> Reversed(const CCseg* c)
{
    if (!c)
        return nullptr;
    auto r = std::make_unique<CCseg>(*c);
    r->Reverse();
    return r;
}

std::unique_ptr<CCseg> ThroughPoint(const CCseg* c, const CVertex& p)
{
    if (!c)
        return nullptr;
    auto r = std::make_unique<CCseg>(*c);
    r->JoinEndsThroughPoint(p);
    return r;
}

std::unique_ptr<CCseg> LeadInOut(const CVertex& a, const CCseg* c, const CVertex& b)
{
    if (!c)
        return nullptr;
    CCseg in(a, *c);
    auto r = std::make_unique<CCseg>(in, b);
    r->CloseWithLine(CLOSE_GAP);
    return r;
}

std::unique_ptr<CCseg> Closed(std::unique_ptr<CCseg> c)
{
    if (c)
        c->CloseWithLine(CLOSE_GAP);
    return c;
}

// Neighbouring patches along the surface's v-start (or v-end) edge given
// one common corner there, the middle of their two: the edge is one curve,
// and a face bounded by it meets the surface all along it. (Each patch is
// laid into an end plane on its own, so that patches of different degrees
// across the edge reach the plane at points a little apart.)
void JoinEdgeCorners(CBezSurf& s, bool atEnd)
{
    const int iv = atEnd ? s.m_nV - 1 : 0;
    for (int iu = 1; iu < s.m_nU; ++iu) {
        CPatch& a = *s.GetPatchAt(iu - 1, iv);
        CPatch& b = *s.GetPatchAt(iu, iv);
        const int rowA = atEnd ? a.GetCountV() - 1 : 0;
        const int rowB = atEnd ? b.GetCountV() - 1 : 0;
        const CVertex pa = a.GetControlPoint(a.GetCountU() - 1, rowA);
        const CVertex pb = b.GetControlPoint(0, rowB);
        const CVertex m(0.5 * (pa.x + pb.x), 0.5 * (pa.y + pb.y), 0.5 * (pa.z + pb.z));
        a.SetControlPoint(a.GetCountU() - 1, rowA, m);
        b.SetControlPoint(0, rowB, m);
    }
}

// The end edges of a product part lie in its front and back planes (normal
// -X and +X through each edge's first point), with common corners between
// neighbouring patches: the planar faces there are bounded by these very
// edges.
void SnapProductEnds(CGroupArray& parts)
{
    if (parts.GetMembers().IsEmpty())
        return;
    const CBezSurf& first = *static_cast<CBezSurf*>(parts.GetMembers().GetAt(0));
    const double u0 = first.m_KnotsU.GetStartParam();
    const CPlane front(first.PointAt(u0, first.m_KnotsV.GetStartParam()), -VEC_X);
    const CPlane back(first.PointAt(u0, first.m_KnotsV.GetEndParam()), VEC_X);
    for (INT_PTR i = 0; i < parts.GetMembers().GetSize(); ++i) {
        auto* part = static_cast<CBezSurf*>(parts.GetMembers().GetAt(i));
        part->SnapEdgeToPlane(&front, SIDE_V_START);
        part->SnapEdgeToPlane(&back, SIDE_V_END);
        JoinEdgeCorners(*part, false);
        JoinEdgeCorners(*part, true);
    }
}

// A curve lying on the bore line at angle 0 (x = 0, y = rb) within this.
constexpr double BORE_LINE_TOL = 1e-6;

bool OnBoreLine(const CCseg& c, double rb)
{
    for (int k = 0; k < c.m_PointCount; ++k) {
        const CVertex p = c.GetControlPoint(k);
        if (std::fabs(p.x) > BORE_LINE_TOL || std::fabs(p.y - rb) > BORE_LINE_TOL)
            return false;
    }
    return c.m_PointCount > 1;
}

// The plane of a segment's back face: through the roll axis and the
// groove's end point at its outer side.
CPlane SegmentBackPlane(const CBezSurf& s)
{
    CVertex P = s.PointAt(s.m_KnotsU.GetStartParam(), s.m_KnotsV.GetEndParam());
    P.z = 0.0;
    return CPlane(ORIGIN, P, VEC_Z);
}

} // namespace

// A copy of the cached segment surface whose end edge lies in the back
// plane and, for a sharp entry edge, whose start edge lies in the front
// plane x = 0: the planar faces there are bounded by these edges, and the
// side and centre faces by its side edges, so that every face of the body
// meets its neighbours along one and the same curve.
std::unique_ptr<CBezSurf> CWalzprodukt::SegmentBodySurface(int selector)
{
    std::unique_ptr<CBezSurf> S = SurfaceCopy(GetGeometry(selector));
    if (!S)
        return nullptr;
    const CPlane back = SegmentBackPlane(*S);
    S->SnapEdgeToPlane(&back, SIDE_V_END);
    JoinEdgeCorners(*S, true);
    if (m_dEntryEdgeRadius == 0.0) {
        const CPlane front(ORIGIN, -VEC_X);
        S->SnapEdgeToPlane(&front, SIDE_V_START);
        JoinEdgeCorners(*S, false);
    }
    return S;
}

// ---- product parts ----

std::unique_ptr<CGroupArray> CWalzprodukt::BuildSurfaceGroup(int type)
{
    std::unique_ptr<CBezSurf> Q, P, H, K;
    std::vector<std::unique_ptr<CBezSurf>> loose;
    if (type & TYPE_UPPER)
        Q = SurfaceCopy(GetGeometry(SELECTOR_PRODUCT_B));
    if (type & TYPE_LOWER) {
        P = SurfaceCopy(GetGeometry(SELECTOR_PRODUCT_A));
        if (P) {
            MirrorGeo(P.get(), PLANE_Y);
            P->ReverseU();
        }
    }
    if ((type & TYPE_UPPER) == TYPE_UPPER && Q) {
        const std::unique_ptr<CBezSurf> m = MirroredZ(*Q);
        if (Q->AppendSurface(*m, SIDE_U_END))
            H = std::move(Q);
        else
            loose.push_back(std::make_unique<CBezSurf>(*m));
    }
    if ((type & TYPE_LOWER) == TYPE_LOWER && P) {
        std::unique_ptr<CBezSurf> m = MirroredZ(*P);
        if (m->AppendSurface(*P, SIDE_U_END)) {
            P.reset();
            K = std::move(m);
        } else {
            loose.push_back(std::move(m));
        }
    }
    if ((type == 9 || type == 6) && P && Q && P->AppendSurface(*Q, SIDE_U_END))
        Q.reset();
    if (type == TYPE_WHOLE && H && K && H->AppendSurface(*K, SIDE_U_END))
        K.reset();
    auto group = std::make_unique<CGroupArray>();
    for (auto* s : {&Q, &P, &H, &K})
        if (*s)
            group->GetMembers().Add(std::move(*s));
    for (auto& s : loose)
        group->GetMembers().Add(std::move(s));
    if (OnPositiveZSide(type))
        for (int i = 0; i < group->GetMembers().GetSize(); ++i)
            MirrorZ(static_cast<CGeo*>(group->GetMembers().GetAt(i)));
    return group;
}

std::unique_ptr<CGroupArray> CWalzprodukt::BuildSolidFaces(int type)
{
    std::unique_ptr<CGroupArray> G = BuildSurfaceGroup(type);
    const int count = int(G->GetMembers().GetSize());
    if (count < 1)
        return G;
    SnapProductEnds(*G);
    const CBezSurf& first = *static_cast<CBezSurf*>(G->GetMembers().GetAt(0));
    const CBezSurf* second = count > 1 ? static_cast<CBezSurf*>(G->GetMembers().GetAt(1)) : nullptr;
    const std::unique_ptr<CCseg> vs = Edge(first, SIDE_V_START), ve = Edge(first, SIDE_V_END);
    const std::unique_ptr<CCseg> us = Edge(first, SIDE_U_START), ue = Edge(first, SIDE_U_END);
    if (!vs || !ve || !us || !ue)
        return G;
    CVertex A = vs->GetStartPoint();
    A.y = A.z = 0.0;
    CVertex B = ve->GetStartPoint();
    B.y = B.z = 0.0;
    std::unique_ptr<CCseg> front, back, center, floor;
    switch (type) {
    case 1:
    case 4:
        front = ThroughPoint(vs.get(), A);
        back = ThroughPoint(ve.get(), B);
        center = LeadInOut(A, ue.get(), B);
        floor = LeadInOut(A, us.get(), B);
        break;
    case 2:
    case 8:
        front = ThroughPoint(vs.get(), A);
        back = ThroughPoint(ve.get(), B);
        center = LeadInOut(A, us.get(), B);
        floor = LeadInOut(A, ue.get(), B);
        break;
    case 3:
    case 12:
        front = Closed(std::make_unique<CCseg>(*vs));
        back = Closed(std::make_unique<CCseg>(*ve));
        floor = Closed(Joined(us.get(), Reversed(ue.get()).get()));
        break;
    case 6:
    case 9:
        if (second) {
            const std::unique_ptr<CCseg> vs2 = Edge(*second, SIDE_V_START), ve2 = Edge(*second, SIDE_V_END);
            const std::unique_ptr<CCseg> us2 = Edge(*second, SIDE_U_START);
            front = Closed(Joined(vs2.get(), vs.get()));
            back = Closed(Joined(ve2.get(), ve.get()));
            center = Closed(Joined(us2.get(), Reversed(ue.get()).get()));
        } else {
            front = Closed(std::make_unique<CCseg>(*vs));
            back = Closed(std::make_unique<CCseg>(*ve));
            center = Closed(Joined(us.get(), Reversed(ue.get()).get()));
        }
        break;
    case TYPE_WHOLE:
        if (second) {
            const std::unique_ptr<CCseg> vs2 = Edge(*second, SIDE_V_START), ve2 = Edge(*second, SIDE_V_END);
            front = Joined(vs.get(), vs2.get());
            back = Joined(ve.get(), ve2.get());
        } else {
            front = std::make_unique<CCseg>(*vs);
            back = std::make_unique<CCseg>(*ve);
        }
        break;
    default: break;
    }
    const CVertex refZ(0.0, 0.0, 1.0), refX(1.0, 0.0, 0.0);
    if (front)
        G->GetMembers().Add(PlanarFace(CPlane(front->GetStartPoint(), -VEC_X), refZ, *front, "Front"));
    if (back)
        G->GetMembers().Add(PlanarFace(CPlane(back->GetStartPoint(), VEC_X), refZ, *back, "Back"));
    if (center) {
        const CVektor n = OnPositiveZSide(type) ? -VEC_Z : VEC_Z;
        G->GetMembers().Add(PlanarFace(CPlane(ORIGIN, n), refX, *center, "Center"));
    }
    if (floor) {
        const CVektor n = (type == 4 || type == 8 || type == TYPE_LOWER) ? VEC_Y : -VEC_Y;
        G->GetMembers().Add(PlanarFace(CPlane(ORIGIN, n), refX, *floor, "Floor"));
    }
    return G;
}

std::unique_ptr<CBezSurf> CWalzprodukt::CopyGeometry(int selector, int type, int trim)
{
    std::unique_ptr<CBezSurf> S = SurfaceCopy(GetGeometry(selector));
    if (!S)
        return nullptr;
    if (trim & 3) {
        const double ua = (trim & 2) && S->m_nU > 1 ? S->m_KnotsU.GetBreakpoint(1) : S->m_KnotsU.GetStartParam();
        const double va = (trim & 1) && S->m_nV > 1 ? S->m_KnotsV.GetBreakpoint(1) : S->m_KnotsV.GetStartParam();
        S->TrimToRect(ua, va, S->m_KnotsU.GetEndParam(), S->m_KnotsV.GetEndParam());
    }
    if (FullWidth(type)) {
        std::unique_ptr<CBezSurf> joined(S->JoinMirrored(PLANE_Z, SIDE_U_END));
        if (joined)
            S = std::move(joined);
    } else if (OnPositiveZSide(type)) {
        MirrorZ(S.get());
    }
    return S;
}

// ---- segment bodies ----

std::unique_ptr<CGroupArray> CWalzprodukt::BuildSideFaces(int selector, int type, int options)
{
    auto group = std::make_unique<CGroupArray>();
    std::unique_ptr<CBezSurf> S = SegmentBodySurface(selector);
    if (!S)
        return group;
    const double rb = m_dBoreDiameter / 2.0;
    const double W2 = m_dSegmentWidth / 2.0;
    const bool half = !FullWidth(type);
    CVertex P = S->PointAt(S->m_KnotsU.GetStartParam(), S->m_KnotsV.GetEndParam());
    P.z = 0.0;
    const double a = ClockwiseAngle(P);
    CCseg L(CVertex(0.0, rb, half ? 0.0 : W2), CVertex(0.0, rb, -W2));
    std::unique_ptr<CBezSurf> M;
    if (half)
        M = std::move(S);
    else
        M.reset(S->JoinMirrored(PLANE_Z, SIDE_U_END));
    if (!M)
        return group;
    const std::unique_ptr<CCseg> startEdge = Edge(*M, SIDE_V_START);
    const std::unique_ptr<CCseg> endEdge = Edge(*M, SIDE_V_END);
    group->GetMembers().Add(std::move(M));

    const CRevolveAxis axis(CLine(ORIGIN, -VEC_Z), 0.0, a, CRevolveAxis::U_AROUND_AXIS);
    // A start face runs down to the bore line: the bore face is then swept
    // from the groove's start edge itself (run as L runs), so that the two
    // faces share that edge with one and the same parametrisation.
    const std::unique_ptr<CCseg> boreEdge =
        startEdge && OnBoreLine(*startEdge, rb) ? Reversed(startEdge.get()) : nullptr;
    if (CSurface* inside = MakeRevolvedSurface(boreEdge ? boreEdge.get() : &L, axis, "Inside"))
        group->GetMembers().Add(inside);
    const CVertex refX(1.0, 0.0, 0.0);
    if (m_dEntryEdgeRadius == 0.0 && startEdge) {
        CCseg loop(&L, startEdge.get());
        loop.CloseWithLine(CLOSE_GAP);
        group->GetMembers().Add(PlanarFace(CPlane(ORIGIN, -VEC_X), refX, loop, "Front"));
    }
    CCseg turned(boreEdge ? *boreEdge : L);
    RotateGeo(&turned, ORIGIN, -VEC_Z, a);
    if (endEdge) {
        CCseg loop(&turned, endEdge.get());
        loop.CloseWithLine(CLOSE_GAP);
        group->GetMembers().Add(PlanarFace(CPlane(ORIGIN, P, VEC_Z), refX, loop, "Back"));
    }
    if (!(options & 0x10)) {
        std::unique_ptr<CGroupArray> left = BuildSegmentSideFace(selector, "Leftside");
        TranslateGeoArray(*left, CVektor(0.0, 0.0, -W2));
        group->GetMembers().Add(std::move(left));
    }
    if (!half) {
        if (!(options & 0x20)) {
            std::unique_ptr<CGroupArray> right = BuildSegmentSideFace(selector, "Rightside");
            TranslateGeoArray(*right, CVektor(0.0, 0.0, W2));
            right->ReverseU();
            group->GetMembers().Add(std::move(right));
        }
    } else {
        group->GetMembers().Add(BuildSegmentCenterFace(selector, "Center"));
    }
    if (OnPositiveZSide(type))
        for (int i = 0; i < group->GetMembers().GetSize(); ++i)
            MirrorZ(static_cast<CGeo*>(group->GetMembers().GetAt(i)));
    return group;
}

std::unique_ptr<CGroupArray> CWalzprodukt::BuildSegmentSideRest(double from, bool right)
{
    const char* name = right ? "Rightside" : "Leftside";
    auto group = std::make_unique<CGroupArray>(name);
    const double rb = m_dBoreDiameter / 2.0;
    const double Ro = (m_dRollDiameter - m_dRollGap) / 2.0;
    const double phi = GetSegmentAngle();
    const double w = m_dEntryEdgeRadius;
    // The rounding ends where the outer arc starts, at the angle of its
    // centre seen from the axis.
    const double cy = std::sqrt(std::max(0.0, (Ro - w) * (Ro - w) - w * w));
    const double rounded = w > 0.0 ? std::atan2(w, cy) : 0.0;
    if (!(from > rounded) || !(phi > from) || !(Ro > rb))
        return group;
    CCseg radial(CVertex(0.0, rb, 0.0), CVertex(0.0, Ro, 0.0));
    RotateGeo(&radial, ORIGIN, -VEC_Z, from);
    const CRevolveAxis axis(CLine(ORIGIN, -VEC_Z), 0.0, phi - from, CRevolveAxis::U_AROUND_AXIS);
    if (CSurface* s = MakeRevolvedSurface(&radial, axis, name))
        group->GetMembers().Add(s);
    const double W2 = m_dSegmentWidth / 2.0;
    TranslateGeoArray(*group, CVektor(0.0, 0.0, right ? W2 : -W2));
    if (right)
        group->ReverseU();
    return group;
}

std::unique_ptr<CGroupArray> CWalzprodukt::BuildSegmentSideFace(int selector, const char* name)
{
    auto group = std::make_unique<CGroupArray>(name);
    const double rb = m_dBoreDiameter / 2.0;
    const double Ro = (m_dRollDiameter - m_dRollGap) / 2.0;
    const double phi = GetSegmentAngle();
    const double w = m_dEntryEdgeRadius;
    const std::unique_ptr<CBezSurf> S = SegmentBodySurface(selector);
    if (!S)
        return group;
    // The face's outer edge is the groove surface's side edge itself (the
    // outer arc of the roll and, with a rounded entry edge, its rounding),
    // so that the two faces meet along one curve; the start face below the
    // rounding is the surface's first v span. The edge is laid
    // into the plane z = 0 where the face is built: the caller moves the
    // left face by -W2, the right one by +W2 (the body's mirror half).
    const bool startFace = w > MIN_ENTRY_EDGE_RADIUS && S->m_nV > 1;
    const double vFrom = startFace ? S->m_KnotsV.GetBreakpoint(1) : S->m_KnotsV.GetStartParam();
    const double u0 = S->m_KnotsU.GetStartParam();
    std::unique_ptr<CCseg> rim(S->TraceParamCurve(u0, vFrom, u0, S->m_KnotsV.GetEndParam(), TRACE_TOL));
    if (!rim || rim->m_SegmentCount < 1)
        return group;
    const double W2 = m_dSegmentWidth / 2.0;
    if (std::string(name) == "Rightside") {
        MirrorGeo(rim.get(), PLANE_Z);
        TranslateGeo(rim.get(), CVektor(0.0, 0.0, -W2));
    } else {
        TranslateGeo(rim.get(), CVektor(0.0, 0.0, W2));
    }
    rim->ResetKnots();
    const int k = rim->m_SegmentCount;
    // A ruled face needs as many Bezier segments on its inner side as on
    // the edge: the inner arcs are split at rays taken from the angles of
    // the edge's breakpoints (knots 0 to k).
    std::vector<double> rimAngles;
    for (int i = 0; i <= k; ++i)
        rimAngles.push_back(ClockwiseAngle(rim->GetPointAt(double(i))));
    // The angle a of [from0, from1] carried onto [to0, to1].
    const auto mapped = [](double a, double from0, double from1, double to0, double to1) {
        return from1 - from0 > 0.0 ? to0 + (to1 - to0) * (a - from0) / (from1 - from0) : to0;
    };
    // Each inner split angle at least MIN_RAY_STEP beyond the previous one;
    // false when they then no longer fit before the last.
    const auto increasing = [&](std::vector<double>& angles) {
        for (size_t i = 1; i + 1 < angles.size(); ++i)
            angles[i] = std::max(angles[i], angles[i - 1] + MIN_RAY_STEP);
        return angles.size() < 2 || angles[angles.size() - 2] < angles.back() - MIN_RAY_STEP;
    };
    if (w == 0.0) {
        // The ring sector between the bore arc and the edge: the arc split
        // at the rays through the edge's breakpoints.
        std::vector<double> angles = {0.0};
        for (int i = 1; i < k; ++i)
            angles.push_back(rimAngles[size_t(i)]);
        angles.push_back(phi);
        if (!increasing(angles))
            return group;
        const std::unique_ptr<CCseg> bore = Chain(SplitArc(rb, angles));
        if (auto s = Ruled(bore.get(), rim.get(), name))
            group->GetMembers().Add(std::move(s));
        return group;
    }
    // The rounding F between the radial edge x = 0 and the outer arc.
    const double cy = std::sqrt(std::max(0.0, (Ro - w) * (Ro - w) - w * w));
    const CVertex C(w, cy, 0.0);
    const CVertex B(0.0, cy, 0.0);
    const double scale = Ro / std::max(Ro - w, GEO_TOL);
    const CVertex Fe(C.x * scale, C.y * scale, 0.0);
    const double Rm = AUX_OUTER_SHARE * (Ro - w) + AUX_BORE_SHARE * rb;
    const auto split = SplitSideFace(B, Fe, Rm, phi);
    const double aD1 = ClockwiseAngle(split.D1), aP = ClockwiseAngle(split.P);
    const double aFe = ClockwiseAngle(Fe);
    // The auxiliary arc from D1 to the end, split at the rays that the
    // edge's breakpoints map to: the rounding's onto D1 to P, the outer
    // arc's onto P to the end; Surf2 is ruled between the two.
    std::vector<double> aux = {aD1};
    for (int i = 1; i < k; ++i) {
        const double a = rimAngles[size_t(i)];
        aux.push_back(a <= aFe ? mapped(a, 0.0, aFe, aD1, aP) : mapped(a, aFe, phi, aP, phi));
    }
    aux.push_back(phi);
    if (!increasing(aux))
        return group;
    // Both faces take the auxiliary arc from the same cubics, so that they
    // meet along it; Surf1 is ruled between the bore arc and the straight
    // edge from the rounding's start to D1 followed by that arc.
    const std::unique_ptr<CCseg> M = Chain(SplitArc(Rm, aux));
    if (!M)
        return group;
    std::vector<double> boreAngles = {0.0};
    boreAngles.insert(boreAngles.end(), aux.begin(), aux.end());
    const std::unique_ptr<CCseg> bore = Chain(SplitArc(rb, boreAngles));
    const std::unique_ptr<CCseg> inner = Chain({new CCseg(rim->GetStartPoint(), split.D1), new CCseg(*M)});
    if (auto s1 = Ruled(bore.get(), inner.get(), "Surf1"))
        group->GetMembers().Add(std::move(s1));
    if (auto s2 = Ruled(M.get(), rim.get(), "Surf2"))
        group->GetMembers().Add(std::move(s2));
    return group;
}

std::unique_ptr<CGroupArray> CWalzprodukt::BuildSegmentCenterFace(int selector, const char* name)
{
    auto group = std::make_unique<CGroupArray>(name);
    const std::unique_ptr<CBezSurf> body = SegmentBodySurface(selector);
    if (!body)
        return group;
    const CBezSurf& S = *body;
    const double rb = m_dBoreDiameter / 2.0;
    const double phi = GetSegmentAngle();
    const double w = m_dEntryEdgeRadius;
    const double vs = w == 0.0 || S.m_nV < 2 ? S.m_KnotsV.GetStartParam() : S.m_KnotsV.GetBreakpoint(1);
    const double uEnd = S.m_KnotsU.GetEndParam();
    std::unique_ptr<CCseg> E(S.TraceParamCurve(uEnd, vs, uEnd, S.m_KnotsV.GetEndParam(), TRACE_TOL));
    if (!E)
        return group;
    E->ResetKnots();
    const int n = E->m_SegmentCount;
    // Ray angles through breakpoints of E, each at least MIN_RAY_STEP
    // beyond the previous one.
    const auto rays = [&](int from, int to, double previous, CVertex previousPoint) {
        std::vector<double> angles;
        for (int i = from; i <= to; ++i) {
            const CVertex q = E->GetPointAt(double(i));
            double a = ClockwiseAngle(q);
            if (a < previous + MIN_RAY_STEP) {
                previousPoint = TurnClockwise(previousPoint, MIN_RAY_STEP);
                a = ClockwiseAngle(previousPoint);
            } else {
                previousPoint = q;
            }
            angles.push_back(a);
            previous = a;
        }
        return angles;
    };
    if (w == 0.0) {
        std::vector<double> angles = {0.0};
        for (double a : rays(1, n - 1, 0.0, CVertex(0.0, rb, 0.0)))
            angles.push_back(a);
        angles.push_back(phi);
        const std::unique_ptr<CCseg> bore = Chain(SplitArc(rb, angles));
        if (auto s = Ruled(bore.get(), E.get(), name))
            group->GetMembers().Add(std::move(s));
        return group;
    }
    double dmin = HUGE_VAL;
    for (int i = 0; i < n; ++i)
        dmin = std::min(dmin, VectorLength(E->GetPointAt(double(i)) - ORIGIN));
    const double Rm = AUX_OUTER_SHARE * dmin + AUX_BORE_SHARE * rb;
    const CVertex E0 = E->GetPointAt(0.0);
    const CVertex E1 = E->GetPointAt(n > 1 ? 1.0 : double(n));
    // D1 and P on the auxiliary arc, then the rays through E's breakpoints:
    // the split angles of the arc, for lines of slope k from E0 and E1.
    const auto split = [&](double k) {
        const CVertex P = MeetDiagonal(E1, Rm, k);
        std::vector<double> angles = {ClockwiseAngle(MeetDiagonal(E0, Rm, k)), ClockwiseAngle(P)};
        for (double a : rays(2, n - 1, angles.back(), P))
            angles.push_back(a);
        return angles;
    };
    double k = 1.0;
    std::vector<double> angles = split(k);
    if (angles.back() >= phi - MIN_RAY_STEP) {
        // A segment too short for the diagonal lines (as for the side
        // faces): steeper lines, P halfway between E1 and the next ray.
        const double aE1 = ClockwiseAngle(E1);
        const double next = n > 2 ? ClockwiseAngle(E->GetPointAt(2.0)) : phi;
        k = SlopeToAngle(E1, Rm, 0.5 * (aE1 + next));
        angles = split(k);
    }
    const CVertex D1 = MeetDiagonal(E0, Rm, k);
    const double aD1 = angles[0], aP = angles[1];
    const std::unique_ptr<CCseg> bore = Chain(SplitArc(rb, {0.0, aD1, aP, phi}));
    // The auxiliary arc split at P and at the rays through E's breakpoints;
    // both faces take it from the same cubics, so that they meet along it.
    angles.push_back(phi);
    const std::unique_ptr<CCseg> aux = Chain(SplitArc(Rm, angles));
    if (!aux)
        return group;
    const std::unique_ptr<CCseg> innerChain = Chain({new CCseg(E0, D1), new CCseg(*aux)});
    if (auto s1 = Ruled(bore.get(), innerChain.get(), "Center1"))
        group->GetMembers().Add(std::move(s1));
    if (auto s2 = Ruled(aux.get(), E.get(), "Center2"))
        group->GetMembers().Add(std::move(s2));
    return group;
}
