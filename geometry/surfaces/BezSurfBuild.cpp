// Constructions of Bezier surfaces and patches from other geometry: the
// bilinear face, nets with degree lists, patch arrays, ruled surfaces, the
// planar face over a polygon, patches from boundary curves, the transition
// between two surfaces, appending and the joins, and the unfolded cube.
#include "CBezSurf.h"

#include "CNurbsSurf.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/curves/CCseg.h"
#include "platform/CArray.h"
#include "platform/CObArray.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A cross product shorter than this leaves the reference direction unused.
constexpr double FRAME_TOL = 1e-10;
// Degree of a curved side of a patch from boundary curves.
constexpr int CURVED_DEGREE = 3;
// Span of the transition across the gap: a cubic.
constexpr int TRANSITION_COUNT = 4;

// A Bezier-chain copy of the curve whose first segment is raised to the
// degree when it is lower.
std::unique_ptr<CCseg> RaisedCopy(const CSpline& curve, int degree)
{
    auto copy = std::make_unique<CCseg>(curve);
    if (copy->GetSegmentDegree(0) < degree)
        copy->ElevateSegmentDegree(0, degree);
    return copy;
}

// Target degree of a patch direction from the first-segment degrees of its
// curves.
int SideDegree(std::initializer_list<const CSpline*> curves)
{
    // Opposite sides of a patch need the same number of control points, so one curved side lifts
    // the whole direction: degrees 1 and 2 together give 3.
    for (const CSpline* c : curves)
        if (c->GetSegmentDegree(0) > 1)
            return CURVED_DEGREE;
    return 1;
}

// The knots from breakpoint values (null: uniform), the loops (null: the
// knot rectangle) and the closed flags of a filled patch grid.
void FinishGrid(CBezSurf& s, const double* knotsU, const double* knotsV, const CObArray* loops)
{
    // A grid of n patches has n + 1 breakpoints, which is the length the caller's knot arrays must
    // have. The knots are set before the loops because without loops the knot rectangle is taken.
    s.m_KnotsU = CKnotenvektor(knotsU, s.m_nU + 1, 0);
    s.m_KnotsV = CKnotenvektor(knotsV, s.m_nV + 1, 0);
    const std::unique_ptr<CVertexMatrix> list = TrimLoopsFromArray(loops);
    s.SetTrimLoops(list.get());
    s.UpdateClosedU();
    s.UpdateClosedV();
}

} // namespace

// ------------------------------------------------------------- surfaces

// The world-to-plane (toPlane) and plane-to-world (toWorld) transforms of
// a plane with the reference direction d: in plane coordinates z is the
// normal and x the in-plane direction unit(a x n), a = unit(n x d).
void CBezSurf::PlanarFrame(const CPlane& plane, const CVektor& d, CTransMatrix& toPlane, CTransMatrix& toWorld)
{
    const CVertex& p = plane.m_Point;
    const CVektor& n = plane.m_Normal;
    // With b = a x n below, the x axis becomes the part of d that lies in the plane: n = VEC_Z and
    // d = VEC_X give a = VEC_Y and b = VEC_X.
    CVektor a = CrossProduct(n, d);
    if (VectorLength(a) > FRAME_TOL)
        a = Normalize(a);
    else
        a = VectorLength(CrossProduct(n, VEC_Y)) < FRAME_TOL ? VEC_X : VEC_Y;
    const CVektor b = CrossProduct(a, n);
    toPlane.SetIdentity();
    // The calls build the matrix from left to right, so a point meets them in reverse: first the
    // move to the origin, then the turn into the frame, and this scale last.
    toPlane.ApplyScale(VEC_XY);
    toPlane.ApplyFrameZ(n, b);
    toPlane.ApplyTranslation(-CVektor(p));
    CTransMatrix frame;
    frame.ApplyFrameZ(n, b);
    // The frame is a rotation, so its transpose is its inverse. A point is turned back by it first
    // and then moved to the plane's point.
    frame.Transpose();
    toWorld.SetIdentity();
    toWorld.ApplyTranslation(CVektor(p));
    toWorld *= frame;
}

CBezSurf::CBezSurf(const CVertex& p00, const CVertex& p10, const CVertex& p01, const CVertex& p11,
                   const CString& name)
    : CSurface(name)
{
    m_nU = m_nV = m_PatchCount = 1;
    AllocatePatches();
    CPatch& p = m_pPatches[0];
    p.Allocate(2, 2);
    // The first index runs in u and the second in v, so p10 is the corner at the end of u and the
    // start of v.
    p.SetControlPoint(0, 0, p00);
    p.SetControlPoint(1, 0, p10);
    p.SetControlPoint(0, 1, p01);
    p.SetControlPoint(1, 1, p11);
    ResetKnotsU();
    ResetKnotsV();
    ResetTrimLoops();
}

CBezSurf::CBezSurf(const CVertex* const* rows, int nu, int nv, const BYTE* du, const BYTE* dv, const double* knotsU,
                   const double* knotsV, const CObArray* loops, const CString& name)
    : CSurface(name)
{
    m_nU = nu;
    m_nV = nv;
    m_PatchCount = nu * nv;
    AllocatePatches();
    // The origins advance by the degree and not by the point count, because neighbouring patches
    // share their border points. With du = {3, 2} the patches start at columns 0 and 3, and a row
    // holds 3 + 2 + 1 = 6 points. The number of rows follows from dv in the same way.
    for (int iv = 0, v0 = 0; iv < nv; v0 += dv[iv], ++iv)
        for (int iu = 0, u0 = 0; iu < nu; u0 += du[iu], ++iu)
            *GetPatchAt(iu, iv) = CPatch(rows, u0, v0, du[iu], dv[iv]);
    FinishGrid(*this, knotsU, knotsV, loops);
}

CBezSurf::CBezSurf(const CObArray& rows, const CByteArray& du, const CByteArray& dv, const CObArray* loops,
                   const CString& name)
    : CSurface(name)
{
    m_nU = int(du.GetSize());
    m_nV = int(dv.GetSize());
    m_PatchCount = m_nU * m_nV;
    AllocatePatches();
    // The helper for trim loops serves here to gather the rows of control points into one net. The
    // lengths of the two degree lists fix the size of the patch grid.
    const std::unique_ptr<CVertexMatrix> net = TrimLoopsFromArray(&rows);
    for (int iv = 0, v0 = 0; iv < m_nV; v0 += dv.GetAt(iv), ++iv)
        for (int iu = 0, u0 = 0; iu < m_nU; u0 += du.GetAt(iu), ++iu)
            *GetPatchAt(iu, iv) = CPatch(*net, u0, v0, du.GetAt(iu), dv.GetAt(iv));
    FinishGrid(*this, nullptr, nullptr, loops);
}

CBezSurf::CBezSurf(const CPatch* patches, int nu, int nv, const double* knotsU, const double* knotsV,
                   const CObArray* loops, const CString& name)
    : CSurface(name)
{
    m_nU = nu;
    m_nV = nv;
    m_PatchCount = nu * nv;
    AllocatePatches();
    // The patches are expected with u running fastest, patch (iu, iv) at iu + iv * nu, and there
    // must be nu * nv of them.
    for (int i = 0; i < m_PatchCount; ++i)
        m_pPatches[i] = patches[i];
    FinishGrid(*this, knotsU, knotsV, loops);
}

CBezSurf::CBezSurf(const CGeo& c1, const CGeo& c2, const CString& name) : CSurface(name)
{
    // A ruled surface needs two splines; for other objects the constructor ends before any patch
    // is allocated.
    const auto* s1 = dynamic_cast<const CSpline*>(&c1);
    const auto* s2 = dynamic_cast<const CSpline*>(&c2);
    if (!s1 || !s2)
        return;
    CCseg a(*s1);
    CCseg b(*s2);
    // Segments are paired by index, so the surplus segments of the longer curve are left out.
    const int nu = std::min(a.m_SegmentCount, b.m_SegmentCount);
    if (nu < 1)
        return;
    for (int i = 0; i < nu; ++i) {
        // Both rows of a patch need the same number of points. A straight segment opposite a cubic
        // is therefore raised from degree 1 to 3, which keeps its shape.
        const int d = std::max(a.GetSegmentDegree(i), b.GetSegmentDegree(i));
        a.ElevateSegmentDegree(i, d);
        b.ElevateSegmentDegree(i, d);
    }
    m_nU = nu;
    m_nV = 1;
    m_PatchCount = nu;
    AllocatePatches();
    // The shorter curve has the breakpoints that fit nu patches; with equal counts the first
    // curve's are taken.
    m_KnotsU = (s2->m_SegmentCount < s1->m_SegmentCount ? s2 : s1)->m_Knots;
    ResetKnotsV();
    const std::unique_ptr<CVertex[]> row0(a.CopyPoints());
    const std::unique_ptr<CVertex[]> row1(b.CopyPoints());
    const CVertex* rows[2] = {row0.get(), row1.get()};
    for (int i = 0, offset = 0; i < nu; ++i) {
        const int h = a.GetDegreeAt(a.m_Knots.GetSpanMid(i));
        m_pPatches[i] = CPatch(rows, offset, 0, h, 1);
        // Consecutive segments share their joint, so the offset grows by the degree: degrees 3 and
        // 2 start at points 0 and 3.
        offset += h;
    }
    ResetTrimLoops();
    UpdateClosedU();
}

CBezSurf::CBezSurf(const CVertexArray& polygon, const CString& name) : CSurface(name)
{
    CTransMatrix toPlane;
    CTransMatrix toWorld;
    PlanarFrame(polygon.FitPlane(), VEC_X, toPlane, toWorld);
    CVertexMatrix loops;
    loops.Add(std::make_unique<CVertexArray>(polygon));
    loops.Transform(toPlane);
    // The box is measured before the loop is shifted, because the patch corners below need the
    // unshifted limits. For a polygon from 2 to 6 in x and 1 to 4 in y, the patch keeps those
    // corners while the loop moves to 0 to 4 and 0 to 3.
    const CBox3D box = loops.GetBox();
    loops.Translate(CVektor(-box.xmin, -box.ymin, 0.0));
    m_nU = m_nV = m_PatchCount = 1;
    AllocatePatches();
    CPatch& p = m_pPatches[0];
    p.Allocate(2, 2);
    p.SetControlPoint(0, 0, CVertex(box.xmin, box.ymin, 0.0));
    p.SetControlPoint(1, 0, CVertex(box.xmax, box.ymin, 0.0));
    p.SetControlPoint(0, 1, CVertex(box.xmin, box.ymax, 0.0));
    p.SetControlPoint(1, 1, CVertex(box.xmax, box.ymax, 0.0));
    ResetKnotsU();
    ResetKnotsV();
    // The knots span the width and height of the box, so parameters are lengths in the plane and
    // the shifted loop can serve as trim loop without scaling.
    SetEvenKnotsU(0.0, box.xmax - box.xmin);
    SetEvenKnotsV(0.0, box.ymax - box.ymin);
    SetTrimLoops(&loops);
    // The corners were set in plane coordinates, so the step back to world space has to come last.
    Transform(toWorld);
}

// ------------------------------------------------------------ patches

CPatch::CPatch(const CSpline* const curves[4])
{
    // Curves 0 and 1 run in u along the start and the end of v; curves 2 and 3 run in v along the
    // start and the end of u. All four are dereferenced and must not be null.
    const int du = SideDegree({curves[0], curves[1]});
    const int dv = SideDegree({curves[2], curves[3]});
    std::unique_ptr<CCseg> c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = RaisedCopy(*curves[k], k < 2 ? du : dv);
    Allocate(du + 1, dv + 1);
    // The four corners come from the first two curves. Curves 2 and 3 supply just the points
    // between, and nothing at all when v is linear, so their ends are expected to meet those
    // corners.
    for (int i = 0; i <= du; ++i) {
        SetControlPoint(i, 0, c[0]->GetSegmentPoint(0, i));
        SetControlPoint(i, dv, c[1]->GetSegmentPoint(0, i));
    }
    if (dv > 1) {
        for (int j = 1; j < dv; ++j) {
            SetControlPoint(0, j, c[2]->GetSegmentPoint(0, j));
            SetControlPoint(du, j, c[3]->GetSegmentPoint(0, j));
        }
    }
    if (du > 1 && dv > 1) {
        // Zero twist: each inner point completes the parallelogram of its
        // corner.
        const auto p = [this](int i, int j) { return CVektor(GetControlPoint(i, j)); };
        // On a regular flat net, (1, 0) + (0, 1) - (0, 0) gives (1, 1), the evenly spaced
        // position. The other three points mirror this at their corners.
        SetControlPoint(1, 1, CVertex(p(1, 0) + p(0, 1) - p(0, 0)));
        SetControlPoint(2, 1, CVertex(p(2, 0) + p(3, 1) - p(3, 0)));
        SetControlPoint(1, 2, CVertex(p(1, 3) + p(0, 2) - p(0, 3)));
        SetControlPoint(2, 2, CVertex(p(2, 3) + p(3, 2) - p(3, 3)));
    }
}

CPatch::CPatch(const CSpline* const boundary[4], const CSpline* const cross[4])
{
    // The cross curves count for the degree too, so a curved cross curve turns a patch with
    // straight sides into a cubic one.
    const int du = SideDegree({boundary[0], boundary[1], cross[0], cross[1]});
    const int dv = SideDegree({boundary[2], boundary[3], cross[2], cross[3]});
    std::unique_ptr<CCseg> b[4];
    std::unique_ptr<CCseg> x[4];
    for (int k = 0; k < 4; ++k) {
        b[k] = RaisedCopy(*boundary[k], k < 2 ? du : dv);
        x[k] = RaisedCopy(*cross[k], k < 2 ? du : dv);
    }
    const CSpline* raised[4] = {b[0].get(), b[1].get(), b[2].get(), b[3].get()};
    *this = CPatch(raised);
    // The corrections address the inner points 1 and 2 in both directions, which exist only in a
    // net of 4 x 4 points.
    if (du != CURVED_DEGREE || dv != CURVED_DEGREE)
        return;
    const CCseg* corrections[4] = {x[0].get(), x[1].get(), x[2].get(), x[3].get()};
    AddCrossCorrections(corrections);
}

void CPatch::AddCrossCorrections(const CCseg* const cross[4])
{
    // The formulas below read boundary points only and write inner ones, so their order does not
    // matter and a second call replaces the earlier result instead of adding to it.
    const auto p = [this](int i, int j) { return CVektor(GetControlPoint(i, j)); };
    const auto q = [cross](int k, int i) { return CVektor(cross[k]->GetSegmentPoint(0, i)); };
    // The tangent of cross curve k at the start (end) of its first segment.
    const auto tangent = [cross](int k, bool atEnd) {
        return cross[k]->GetTangentAt(cross[k]->m_Knots.GetBreakpoint(atEnd ? 1 : 0));
    };
    // To the zero twist point comes a third of the first step of cross curves 0 and 2, less an
    // eighteenth of their tangents. A step of 6 with a tangent of 18, three times the step as on a
    // cubic span of length 1, adds 6 / 3 - 18 / 18 = 1. A constant cross curve adds nothing.
    SetControlPoint(1, 1, CVertex(p(1, 0) + p(0, 1) - p(0, 0) + (q(0, 1) - q(0, 0)) / 3.0 +
                                  (q(2, 1) - q(2, 0)) / 3.0 - tangent(0, false) / 18.0 - tangent(2, false) / 18.0));
    // The signs turn here and at (1, 2): the mixed derivative enters with the opposite sign at the
    // corners where one parameter is at its end and the other at its start. At (2, 2) both are at
    // the end and the sign is that of (1, 1) again.
    SetControlPoint(2, 1, CVertex(p(2, 0) + p(3, 1) - p(3, 0) + (q(0, 2) - q(0, 3)) / 3.0 +
                                  (q(3, 0) - q(3, 1)) / 3.0 + tangent(0, true) / 18.0 + tangent(3, false) / 18.0));
    SetControlPoint(1, 2, CVertex(p(1, 3) + p(0, 2) - p(0, 3) + (q(1, 0) - q(1, 1)) / 3.0 +
                                  (q(2, 2) - q(2, 3)) / 3.0 + tangent(1, false) / 18.0 + tangent(2, true) / 18.0));
    SetControlPoint(2, 2, CVertex(p(2, 3) + p(3, 2) - p(3, 3) + (q(1, 3) - q(1, 2)) / 3.0 +
                                  (q(3, 3) - q(3, 2)) / 3.0 - tangent(1, true) / 18.0 - tangent(3, true) / 18.0));
}

void CPatch::SetInnerPointsFromCrossTangents(const CSpline* const curves[4])
{
    // Smaller nets lack the inner points that are written here, so they stay unchanged.
    if (m_CountU < CURVED_DEGREE + 1 || m_CountV < CURVED_DEGREE + 1)
        return;
    std::unique_ptr<CCseg> c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = RaisedCopy(*curves[k], CURVED_DEGREE);
    // Length of the control polygon of one side: row true walks in u at a fixed v, row false walks
    // in v at a fixed u.
    const auto polygon = [this](bool row, int line) {
        double length = 0.0;
        for (int i = 0; i < CURVED_DEGREE; ++i)
            length += row ? PointDistance(GetControlPoint(i, line), GetControlPoint(i + 1, line))
                          : PointDistance(GetControlPoint(line, i), GetControlPoint(line, i + 1));
        return length;
    };
    const double lr0 = polygon(true, 0);
    const double lr3 = polygon(true, CURVED_DEGREE);
    const double lc0 = polygon(false, 0);
    const double lc3 = polygon(false, CURVED_DEGREE);
    // The cross tangents scaled to the boundary lengths that they bridge.
    for (int k = 0; k <= CURVED_DEGREE; ++k) {
        // Blends linearly between the two sides that the vectors run beside: with lc0 = 3 and lc3
        // = 6 the lengths for k = 0 to 3 are 3, 4, 5 and 6.
        const double across = ((CURVED_DEGREE - k) * lc0 + k * lc3) / CURVED_DEGREE;
        const double along = ((CURVED_DEGREE - k) * lr0 + k * lr3) / CURVED_DEGREE;
        for (int i = 0; i < 4; ++i) {
            // The control points of these curves are read as vectors, not positions. Just their
            // direction counts, since their own length is replaced.
            const CVektor unit = Normalize(CVektor(c[i]->GetSegmentPoint(0, k)));
            c[i]->SetSegmentPoint(0, k, CVertex(unit * (i < 2 ? across : along)));
        }
    }
    const CCseg* corrections[4] = {c[0].get(), c[1].get(), c[2].get(), c[3].get()};
    AddCrossCorrections(corrections);
}

// ---------------------------------------------------------- transition

CBezSurf::CBezSurf(CBezSurf& a, CBezSurf& b, int side, const CString& name) : CSurface(name)
{
    // Only the direction is taken from side: the transition runs from the end side of a to the
    // start side of b.
    const int s = side & (PATCH_SIDE_U | PATCH_SIDE_V);
    const int t = s | PATCH_SIDE_START;
    const bool uSide = (s & PATCH_SIDE_U) != 0;
    const int count = uSide ? a.m_nV : a.m_nU;
    if (count != (uSide ? b.m_nV : b.m_nU) || count < 1 || !a.m_pPatches || !b.m_pPatches)
        return;
    m_nU = uSide ? 1 : count;
    m_nV = uSide ? count : 1;
    m_PatchCount = count;
    AllocatePatches();
    for (int i = 0; i < count; ++i) {
        CPatch* pa = a.GetSidePatch(s, i);
        CPatch* pb = b.GetSidePatch(t, i);
        // Matched degrees along the side; a raised copy stands in for the
        // patch of lower degree.
        std::unique_ptr<CPatch> raised;
        const auto along = [uSide](const CPatch* p) { return uSide ? p->GetDegreeV() : p->GetDegreeU(); };
        // A reference to pa or pb itself, so the assignment below makes the rest of the loop work
        // on the raised copy. For degrees 2 and 3, k is 3 and the quadratic patch is the one
        // replaced.
        CPatch*& lower = along(pa) < along(pb) ? pa : pb;
        const int k = std::max(along(pa), along(pb));
        if (along(lower) < k) {
            raised = std::make_unique<CPatch>(*lower);
            if (uSide)
                raised->ElevateDegreeV(k);
            else
                raised->ElevateDegreeU(k);
            lower = raised.get();
        }
        CPatch& patch = m_pPatches[i];
        patch.Allocate(uSide ? TRANSITION_COUNT : k + 1, uSide ? k + 1 : TRANSITION_COUNT);
        for (int j = 0; j <= k; ++j) {
            CVertex pts[TRANSITION_COUNT];
            pts[0] = pa->GetSidePoint(s, j);
            pts[3] = pb->GetSidePoint(t, j);
            const CVektor m = pa->GetSideTangent(s, j);
            // Turned round so that both tangents run from a to b, as the pull-back and the cubic
            // below expect.
            const CVektor n = -pb->GetSideTangent(t, j);
            // Touching ends would leave a cubic of no length, so each is moved back by
            // TRANSITION_GAP. The moves are written through pa and pb and can change the
            // arguments, so a caller that needs its surfaces unchanged must pass copies.
            if (PointDistance(pts[0], pts[3]) < TRANSITION_GAP) {
                pts[0] = pts[0] - TRANSITION_GAP * Normalize(m);
                pts[3] = pts[3] + TRANSITION_GAP * Normalize(n);
                pa->SetSidePoint(s, j, pts[0]);
                pb->SetSidePoint(t, j, pts[3]);
            }
            // Fills in the two middle points from the ends and the tangents, and so has to follow
            // the pull-back.
            SetCubicTangentPoints(pts, m, n);
            for (int c = 0; c < TRANSITION_COUNT; ++c) {
                if (uSide)
                    patch.SetControlPoint(c, j, pts[c]);
                else
                    patch.SetControlPoint(j, c, pts[c]);
            }
        }
    }
    ResetKnotsU();
    ResetKnotsV();
    ResetTrimLoops();
}

// ----------------------------------------------------- append and joins

int CBezSurf::AppendSurface(const CBezSurf& other, int side)
{
    const bool uSide = side == SIDE_U_END || side == SIDE_U_START;
    if (!uSide && side != SIDE_V_END && side != SIDE_V_START)
        return 0;
    // The patch counts along the common side must agree. This and the other checks return 0 before
    // anything in this surface is changed.
    if (uSide ? m_nV != other.m_nV : m_nU != other.m_nU)
        return 0;
    if (!m_pPatches || !other.m_pPatches)
        return 0;
    // This surface's edge and the other's opposite edge at every breakpoint.
    const bool atEnd = side == SIDE_U_END || side == SIDE_V_END;
    // In parameter order the end of first meets the start of second, whichever of them is this
    // surface, so the code below needs no case for start or end.
    const CBezSurf& first = atEnd ? *this : other;
    const CBezSurf& second = atEnd ? other : *this;
    const int n = uSide ? m_nV : m_nU;
    // The edges are compared at the n + 1 breakpoints and not between them.
    for (int i = 0; i <= n; ++i) {
        const CVertex p = uSide ? first.PointAt(first.m_KnotsU.GetEndParam(), first.m_KnotsV.GetBreakpoint(i))
                                : first.PointAt(first.m_KnotsU.GetBreakpoint(i), first.m_KnotsV.GetEndParam());
        const CVertex q = uSide ? second.PointAt(second.m_KnotsU.GetStartParam(), second.m_KnotsV.GetBreakpoint(i))
                                : second.PointAt(second.m_KnotsU.GetBreakpoint(i), second.m_KnotsV.GetStartParam());
        if (PointDistance(p, q) > TRANSITION_GAP)
            return 0;
    }
    const int nu = uSide ? first.m_nU + second.m_nU : m_nU;
    const int nv = uSide ? m_nV : first.m_nV + second.m_nV;
    // The new grid is filled completely before it replaces m_pPatches, because this surface's old
    // patches are still read through first or second. Appending 4 x 3 patches to 2 x 3 in u gives
    // 6 x 3.
    auto patches = std::make_unique<CPatch[]>(size_t(nu) * size_t(nv));
    for (int iv = 0; iv < nv; ++iv) {
        for (int iu = 0; iu < nu; ++iu) {
            const bool inFirst = uSide ? iu < first.m_nU : iv < first.m_nV;
            const CBezSurf& from = inFirst ? first : second;
            // Indices past the first surface restart at 0 in the second: with two patches in
            // first, iu = 3 reads patch 1 of second.
            const int su = uSide && !inFirst ? iu - first.m_nU : iu;
            const int sv = !uSide && !inFirst ? iv - first.m_nV : iv;
            patches[iu + iv * nu] = *from.GetPatchAt(su, sv);
        }
    }
    InvalidateCaches();
    m_pPatches = std::move(patches);
    m_nU = nu;
    m_nV = nv;
    m_PatchCount = nu * nv;
    // The joined surface starts with fresh knots and trim loops; the spacing and trimming of both
    // parts are not carried over.
    ResetKnotsU();
    ResetKnotsV();
    ResetTrimLoops();
    return 1;
}

void CBezSurf::AddTransitionToCurve(const CCseg& curve, const CVektor* endTangents, int side)
{
    const bool uSide = side == SIDE_U_END || side == SIDE_U_START;
    if ((!uSide && side != SIDE_V_END && side != SIDE_V_START) || !m_pPatches || !endTangents)
        return;
    const bool atEnd = side == SIDE_U_END || side == SIDE_V_END;
    // Negative indices count from the end of the patch: -1 is the edge row and -2 its inner
    // neighbour, as 0 and 1 are at the start.
    const int edge = atEnd ? -1 : 0;
    const int inner = atEnd ? -2 : 1;
    const int line = atEnd ? (uSide ? m_nU - 1 : m_nV - 1) : 0;
    const std::unique_ptr<CVertexArray> boundary(uSide ? NewControlRow(line, edge) : NewControlRowU(line, edge));
    const std::unique_ptr<CVertexArray> next(uSide ? NewControlRow(line, inner) : NewControlRowU(line, inner));
    const std::unique_ptr<CVertexArray> target(curve.NewVertexArray());
    const INT_PTR count = boundary->GetSize();
    // The side and the curve are paired point by point, so their control point counts must match.
    // endTangents must hold as many vectors.
    if (count != target->GetSize() || count != next->GetSize())
        return;
    // One cubic per boundary point, from the side to the curve.
    CVertexMatrix rows;
    bool changed = false;
    bool apart = false;
    for (INT_PTR k = 0; k < count; ++k) {
        // From the inner neighbour to the edge, so this vector points out of the surface and gives
        // the cubic its starting direction.
        const CVektor start = boundary->GetAt(k) - next->GetAt(k);
        CVertex pts[TRANSITION_COUNT];
        pts[0] = boundary->GetAt(k);
        pts[3] = target->GetAt(k);
        // Where the edge touches the curve, the surface point gives way and the curve stays. The
        // move is kept in boundary for now and reaches the surface after the loop.
        if (PointDistance(pts[0], pts[3]) <= TRANSITION_GAP) {
            pts[0] = pts[0] - TRANSITION_GAP * Normalize(start);
            boundary->SetAt(k, pts[0]);
            changed = true;
        } else {
            apart = true;
        }
        SetCubicTangentPoints(pts, start, endTangents[k]);
        auto row = std::make_unique<CVertexArray>();
        for (const CVertex& p : pts)
            row->Add(p);
        rows.Add(std::move(row));
    }
    // When all points touch there is no gap to bridge, and returning here leaves the surface as it
    // was.
    if (!apart)
        return;
    if (changed) {
        if (uSide)
            SetControlColumn(line, edge, *boundary);
        else
            SetControlRow(line, edge, *boundary);
    }
    // A row is one cubic across the gap, so u has the single degree 3 and v takes the degrees of
    // the curve. For a curve of one cubic segment, four rows of four points make one patch.
    CByteArray across;
    across.Add(BYTE(TRANSITION_COUNT - 1));
    const std::unique_ptr<CByteArray> along(curve.NewDegreeByteArray());
    CBezSurf transition(rows, across, *along, nullptr, "Intersurf");
    // The net runs from the surface to the curve, but at a start side the curve comes first. The
    // reversal has to precede SwapUV, while the direction across the gap is still u.
    if (!atEnd)
        transition.ReverseU();
    if (!uSide)
        transition.SwapUV();
    AppendSurface(transition, side);
}

CBezSurf* CBezSurf::JoinMirrored(const CPlane& plane, int side) const
{
    auto joined = std::make_unique<CBezSurf>(*this);
    CBezSurf mirrored(*this);
    MirrorGeo(&mirrored, plane);
    // Mirroring leaves the common edge at the same end of u as in the original. For a U side the
    // reversal brings it to the opposite end, where AppendSurface looks for it.
    mirrored.ReverseU();
    // If the edges do not meet, for example because the plane misses them, nothing is appended and
    // the caller gets a plain copy, which it owns.
    joined->AppendSurface(mirrored, side);
    return joined.release();
}

CBezSurf* JoinSurfacesWithTransition(const CBezSurf& surface, const CGeo& other, int side)
{
    if (!other.IsBezSurf())
        return nullptr;
    // The transition pulls touching edges back in the copies only.
    auto joined = std::make_unique<CBezSurf>(surface);
    CBezSurf second(static_cast<const CBezSurf&>(other));
    // Built before the appends, since it can move the edges of both copies. It must then be
    // appended first, because the edge of second meets its far side.
    const CBezSurf transition(*joined, second, side, "Intersurf2");
    joined->AppendSurface(transition, side);
    joined->AppendSurface(second, side);
    return joined.release();
}

// -------------------------------------------------------- named bodies

CBezSurf* NewCubeSurface(double a, double b, double c)
{
    // The arguments are half lengths about the origin: a = 1, b = 2 and c = 3 give a box of 2 x 4
    // x 6.
    const CVertex A(-a, -b, c), B(a, -b, c), C(a, -b, -c), D(-a, -b, -c);
    const CVertex E(a, b, -c), F(-a, b, -c), G(a, b, c), H(-a, b, c);
    // Cells of the unfolded box, by (iu, iv): row 0 and row 1 of each patch.
    struct Cell {
        int iu, iv;
        CVertex p00, p10, p01, p11;
    };
    // The first six cells are the faces of the box. The last six lie outside the trim loop and
    // fill up the grid, which has to be a full rectangle of 4 x 3 patches.
    const Cell cells[] = {
        {0, 0, A, B, D, C}, {0, 1, D, C, F, E}, {0, 2, F, E, H, G}, {1, 1, C, B, E, G},
        {2, 1, B, A, G, H}, {3, 1, A, D, H, F}, {1, 0, B, D, C, B}, {2, 0, D, C, B, A},
        {3, 0, C, B, A, D}, {1, 2, E, G, G, F}, {2, 2, G, H, F, E}, {3, 2, H, F, E, G},
    };
    constexpr int NU = 4;
    constexpr int NV = 3;
    CPatch patches[NU * NV];
    for (const Cell& cell : cells) {
        CPatch& p = patches[cell.iu + cell.iv * NU];
        p.Allocate(2, 2);
        p.SetControlPoint(0, 0, cell.p00);
        p.SetControlPoint(1, 0, cell.p10);
        p.SetControlPoint(0, 1, cell.p01);
        p.SetControlPoint(1, 1, cell.p11);
    }
    // The loop keeps the six faces of the unfolded box.
    CVertexMatrix loops;
    auto loop = std::make_unique<CVertexArray>();
    // The corners count in cells, one unit per patch, and the first point is repeated to close the
    // loop. It encloses column 0 with three cells and the rest of row 1 with three more.
    for (const auto& [u, v] : {std::pair{0, 0}, {1, 0}, {1, 1}, {4, 1}, {4, 2}, {1, 2}, {1, 3}, {0, 3}, {0, 0}})
        loop->Add(CVertex(u, v, 0.0));
    loops.Add(std::move(loop));
    auto cube = std::make_unique<CBezSurf>(patches, NU, NV, nullptr, nullptr, &loops, "WUERFEL");
    // As laid out, u x v points into the box: the face at z = -c runs along +x and +y, which gives
    // +z. Reversing u turns the normals outward.
    cube->ReverseU();
    return cube.release();
}
