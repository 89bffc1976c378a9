// Patch joints and the start edge of a roll segment surface.
//
// AlignPatchJoints makes a lofted surface smooth across its u joints.
// RoundStartEdge rounds the edge where a wrapped segment surface meets its
// start plane x = 0 by a rolling-ball fillet: a strip of one cubic patch
// across per u patch whose columns are the fillet arcs, with the touching
// line repaired where it folds back near the groove's end, then joined to
// the surface behind the touching line. AddStartFace closes the segment's
// start with the planar face between the groove edge and the bore line.
#include "CBezSurf.h"
#include "CPatch.h"

#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCseg.h"
#include "geometry/primitives/CPlane.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A joint whose legs turn by more than this is a corner of the section and
// stays one.
constexpr double JOINT_MAX_TURN = 30.0 * 3.14159265358979323846 / 180.0;
constexpr double LEG_MIN_LENGTH = 1e-9;
constexpr int START_EDGE_CUBIC = 3;
constexpr int FILLET_ROWS = 4;
// The inner columns of a strip patch are corrected until the strip meets
// the fillet arcs within this, in at most this many passes.
constexpr double STRIP_FIT_TOL = 1e-6;
constexpr int STRIP_FIT_PASSES = 100;
// Where the surface behind the fillet starts when the touching line lies in
// the last v span: this share of the way from the touching line to the end.
constexpr double REST_START_SHARE = 0.5;
// Fold repair: the touching line is cut this far below its end height
// first, the corner to the end point is rounded by at most these shares.
constexpr double FOLD_PROBE = 0.01;
constexpr double FOLD_CORNER_SHARE_W = 0.1;
constexpr double FOLD_CORNER_SHARE_LEG = 0.9;
constexpr double FOLD_SECOND_CORNER = 1.5;
constexpr double FOLD_BREAKPOINT_TOL = 0.001;
// Start face: the flattened edge falls by at least this per control point.
constexpr double START_FACE_STEP = 0.1;
constexpr double START_FACE_TRACE_TOL = 0.1;

CVertex BezierPoint(const CPatch& p, int row, double s)
{
    const int n = p.GetCountU() - 1;
    double b[CPatch::MAX_COUNT];
    g_Binomial.Bernstein(s, n, b);
    CVertex q(0.0, 0.0, 0.0);
    for (int j = 0; j <= n; ++j) {
        const CVertex c = p.GetControlPoint(j, row);
        q.x += b[j] * c.x;
        q.y += b[j] * c.y;
        q.z += b[j] * c.z;
    }
    return q;
}

// Puts row `row` of every strip patch onto the chain (one segment per
// patch); the counts are made to agree first: surplus tail segments become
// one cubic, missing ones are made by halving the longest segments, and a
// segment of lower degree than its patch is raised (a patch of lower degree
// is raised to the segment's).
void WriteStripRow(CBezSurf& strip, int row, CCseg& chain)
{
    const int nu = strip.m_nU;
    if (nu < 1 || chain.m_SegmentCount < 1)
        return;
    chain.ResetKnots();
    // Surplus segments: the shortest neighbouring pair becomes one cubic
    // through the pair's outer control points, which stays inside their
    // control polygon (no overshoot of the touching line).
    while (chain.m_SegmentCount > nu) {
        int best = 0;
        double shortest = HUGE_VAL;
        for (int i = 0; i + 1 < chain.m_SegmentCount; ++i) {
            const double l = chain.GetSegmentLength(i) + chain.GetSegmentLength(i + 1);
            if (l < shortest) {
                shortest = l;
                best = i;
            }
        }
        const int d1 = chain.GetSegmentDegree(best);
        const int d2 = chain.GetSegmentDegree(best + 1);
        const CVertex pts[4] = {chain.GetSegmentPoint(best, 0), chain.GetSegmentPoint(best, std::min(1, d1)),
                                chain.GetSegmentPoint(best + 1, std::max(0, d2 - 1)), chain.GetSegmentPoint(best + 1, d2)};
        const int before = chain.m_SegmentCount;
        chain.ReplaceSegments(best, best + 2, START_EDGE_CUBIC, pts);
        chain.ResetKnots();
        if (chain.m_SegmentCount >= before)
            return;
    }
    while (chain.m_SegmentCount < nu) {
        int longest = 0;
        for (int i = 1; i < chain.m_SegmentCount; ++i)
            if (chain.GetSegmentLength(i) > chain.GetSegmentLength(longest))
                longest = i;
        const int before = chain.m_SegmentCount;
        chain.InsertBreakpoint(longest + 0.5);
        chain.ResetKnots();
        if (chain.m_SegmentCount == before)
            return;
    }
    if (chain.m_SegmentCount != nu)
        return;
    for (int i = 0; i < nu; ++i) {
        CPatch* patch = strip.GetPatchAt(i, 0);
        const int degree = chain.GetSegmentDegree(i);
        if (degree > patch->GetDegreeU())
            patch->ElevateDegreeU(degree);
        chain.ElevateSegmentDegree(i, patch->GetDegreeU());
        chain.RebuildSegmentTable();
        for (int j = 0; j < patch->GetCountU(); ++j)
            patch->SetControlPoint(j, row, chain.GetSegmentPoint(i, j));
    }
    strip.InvalidateCaches();
}

// Where a leg of row `row` runs against the foot line's leg (x dropped).
bool RowFolds(const CBezSurf& strip, int row)
{
    for (int i = 0; i < strip.m_nU; ++i) {
        const CPatch* p = strip.GetPatchAt(i, 0);
        for (int j = 0; j + 1 < p->GetCountU(); ++j) {
            const CVektor leg = p->GetControlPoint(j + 1, row) - p->GetControlPoint(j, row);
            CVektor foot = p->GetControlPoint(j + 1, FILLET_ROWS - 1) - p->GetControlPoint(j, FILLET_ROWS - 1);
            foot.x = 0.0;
            if (DotProduct(leg, foot) < 0.0)
                return true;
        }
    }
    return false;
}

} // namespace

// ---- CPatch ----

CVertex CPatch::GetCorner(int side, int index) const { return GetSidePoint(side, index); }

// ---- joints ----

void CBezSurf::AlignPatchJoints()
{
    if (!m_pPatches)
        return;
    InvalidateCaches();
    for (int iv = 0; iv < m_nV; ++iv)
        for (int iu = 0; iu < m_nU; ++iu)
            if (GetPatchAt(iu, iv)->GetDegreeV() < START_EDGE_CUBIC)
                GetPatchAt(iu, iv)->ElevateDegreeV(START_EDGE_CUBIC);
    for (int iv = 0; iv < m_nV; ++iv) {
        for (int iu = 0; iu + 1 < m_nU; ++iu) {
            CPatch* a = GetPatchAt(iu, iv);
            CPatch* b = GetPatchAt(iu + 1, iv);
            if (a->GetCountU() < 2 || b->GetCountU() < 2)
                continue;
            const int rows = std::min(a->GetCountV(), b->GetCountV());
            const int last = a->GetCountU() - 1;
            for (int r = 0; r < rows; ++r) {
                const CVertex joint = a->GetControlPoint(last, r);
                const CVertex left = a->GetControlPoint(last - 1, r);
                const CVertex right = b->GetControlPoint(1, r);
                const double la = PointDistance(joint, left);
                const double lb = PointDistance(right, joint);
                if (la < LEG_MIN_LENGTH || lb < LEG_MIN_LENGTH)
                    continue;
                const CVektor da = (joint - left) * (1.0 / la);
                const CVektor db = (right - joint) * (1.0 / lb);
                const double turn = std::acos(std::clamp(DotProduct(da, db), -1.0, 1.0));
                if (turn > JOINT_MAX_TURN)
                    continue;
                CVektor d = right - left;
                const double len = VectorLength(d);
                if (len < LEG_MIN_LENGTH)
                    continue;
                d = d * (1.0 / len);
                a->SetControlPoint(last - 1, r, joint - d * la);
                b->SetControlPoint(1, r, joint + d * lb);
            }
        }
    }
}

// ---- the fold repair of a fillet strip ----

int RepairFilletStripFold(CBezSurf& strip, double w)
{
    const int nu = strip.m_nU;
    if (nu < 1 || strip.m_nV != 1 || !RowFolds(strip, 0))
        return 0;
    for (int i = 0; i < nu; ++i)
        if (strip.GetPatchAt(i, 0)->GetCountV() != FILLET_ROWS)
            return 0;
    const std::unique_ptr<CCseg> c0(strip.IsoCurveSegment(0, 0, nu - 1, 0));
    std::unique_ptr<CCseg> c3(strip.IsoCurveSegment(0, 0, nu - 1, FILLET_ROWS - 1));
    c0->ResetKnots();
    c3->ResetKnots();
    ScaleGeoAbout(c3.get(), CVektor(0.0, 1.0, 1.0), ORIGIN);
    const CVertex E = c0->GetPointAt(double(nu));
    const double t1 = c0->FindPlaneCrossing(CPlane(CVertex(0.0, E.y - FOLD_PROBE, 0.0), VEC_Y));
    double t2 = c0->IntersectPlane(t1, CPlane(E, VEC_Y));
    if (!std::isfinite(t2) || t2 <= 0.0 || t2 >= double(nu))
        return 0;
    const CVertex Q = c0->GetPointAt(t2);
    // The touching line up to where it first reaches the end height, then
    // straight to its end point, the corner rounded.
    CCseg cut(*c0);
    cut.TrimToRange(0.0, t2);
    const int k = cut.m_SegmentCount;
    auto c = std::make_unique<CCseg>(cut, E);
    c->ResetKnots();
    c->RoundCornerAt(double(k), std::min(FOLD_CORNER_SHARE_W * w, FOLD_CORNER_SHARE_LEG * PointDistance(Q, E)));
    c->ResetKnots();
    int n = c->m_SegmentCount;
    if (n > nu && n >= 3) {
        const CVertex a = c->GetPointAt(double(n - 3));
        const CVertex b = c->GetPointAt(double(n - 1));
        const CVektor ta = c->GetTangentAt(double(n - 3));
        const CVektor tb = c->GetTangentAt(double(n - 1));
        const double la = VectorLength(ta);
        const double lb = VectorLength(tb);
        if (la > LEG_MIN_LENGTH && lb > LEG_MIN_LENGTH) {
            const double phi = std::acos(std::clamp(DotProduct(ta, tb) / (la * lb), -1.0, 1.0));
            const CVertex P = c->TangentIntersectionAt(double(n - 2) + 0.5);
            const double d = std::max(PointDistance(P, a), PointDistance(P, b));
            const double t = std::tan(0.5 * phi);
            if (t > LEG_MIN_LENGTH && std::isfinite(d)) {
                c->RoundCornerAt(double(n - 2), std::min(w, FOLD_SECOND_CORNER * d / t));
                c->ResetKnots();
            }
        }
        n = c->m_SegmentCount;
    }
    // The range of strip patches that the new line changes.
    const auto moved = [&](int j) {
        return c->FindBreakpointNear(c0->GetPointAt(double(j)), FOLD_BREAKPOINT_TOL) < 0;
    };
    int j0 = nu;
    for (int j = 0; j < nu; ++j)
        if (moved(j)) {
            j0 = j;
            break;
        }
    int j1 = 1;
    for (int j = nu; j >= 1; --j)
        if (moved(j)) {
            j1 = j;
            break;
        }
    const int m = j1 - j0 - 1;
    std::vector<double> ts;
    if (m > 0 && j0 + m < c3->m_SegmentCount) {
        double L = 0.0;
        for (int i = j0; i <= j0 + m; ++i)
            L += c3->GetSegmentLength(i);
        double run = 0.0;
        for (int i = 0; i < m && L > 0.0; ++i) {
            run += c3->GetSegmentLength(j0 + i);
            ts.push_back(j0 + run / L);
        }
        for (auto it = ts.rbegin(); it != ts.rend(); ++it)
            c->InsertBreakpoint(*it);
        c->ResetKnots();
    }
    const bool rowOneFolds = RowFolds(strip, 1);
    WriteStripRow(strip, 0, *c);
    if (rowOneFolds && j0 >= 1 && j0 - 1 < nu && j1 < nu) {
        std::unique_ptr<CCseg> c1(strip.IsoCurveSegment(0, 0, nu - 1, 1));
        c1->ResetKnots();
        const CPatch* pa = strip.GetPatchAt(j0 - 1, 0);
        const CPatch* pb = strip.GetPatchAt(j1, 0);
        const CPlane A(pa->GetCorner(PATCH_SIDE_U, 0), pa->GetCorner(PATCH_SIDE_U, 2), pa->GetCorner(PATCH_SIDE_U, 3));
        const CPlane B(pb->GetCorner(PATCH_SIDE_U | PATCH_SIDE_START, 0), pb->GetCorner(PATCH_SIDE_U | PATCH_SIDE_START, 2),
                       pb->GetCorner(PATCH_SIDE_U | PATCH_SIDE_START, 3));
        const double ta = c1->IntersectPlane(0.0, A);
        const double tb = c1->IntersectPlane(double(nu), B);
        if (std::isfinite(ta) && std::isfinite(tb) && ta < tb && ta >= 0.0 && tb <= double(nu)) {
            c1->ReplaceRangeByCubic(ta, tb);
            c1->ResetKnots();
            for (auto it = ts.rbegin(); it != ts.rend(); ++it)
                if (*it < c1->m_EndParam)
                    c1->InsertBreakpoint(*it);
            c1->ResetKnots();
            WriteStripRow(strip, 1, *c1);
        }
    }
    return 1;
}

// ---- the rounded start edge ----

void CBezSurf::RoundStartEdge(double w)
{
    if (!m_pPatches || !(w > 0.0) || m_nU < 1 || m_nV < 1)
        return;
    const int nu = m_nU;
    std::vector<CPatch> patches(static_cast<size_t>(nu));
    double touchMax = -HUGE_VAL;
    for (int iu = 0; iu < nu; ++iu) {
        const int count = GetPatchAt(iu, 0)->GetCountU();
        const int d = count - 1;
        CPatch& strip = patches[size_t(iu)];
        strip.Allocate(count, FILLET_ROWS);
        const double u0 = m_KnotsU.GetBreakpoint(iu);
        const double span = m_KnotsU.GetBreakpoint(iu + 1) - u0;
        // The fillet arcs at the columns' parameters: the targets.
        std::vector<std::array<CVertex, FILLET_ROWS>> arcs(static_cast<size_t>(count));
        for (int j = 0; j < count; ++j) {
            double uv[2] = {0.0, 0.0};
            CVertex pts[FILLET_ROWS];
            const double u = d > 0 ? u0 + span * j / d : u0;
            if (FilletArcToPlaneX(uv, w, u, pts).x < 0.0)
                return;
            touchMax = std::max(touchMax, uv[1]);
            for (int k = 0; k < FILLET_ROWS; ++k) {
                arcs[size_t(j)][size_t(k)] = pts[FILLET_ROWS - 1 - k];
                strip.SetControlPoint(j, k, pts[FILLET_ROWS - 1 - k]);
            }
        }
        // Inner columns: the strip's own line at the column's parameter is
        // pulled onto the fillet arc there.
        for (int pass = 0; d >= 2 && pass < STRIP_FIT_PASSES; ++pass) {
            double worst = 0.0;
            for (int j = 1; j < d; ++j) {
                for (int k = 0; k < FILLET_ROWS; ++k) {
                    const CVektor diff = arcs[size_t(j)][size_t(k)] - BezierPoint(strip, k, double(j) / d);
                    worst = std::max(worst, VectorLength(diff));
                    strip.SetControlPoint(j, k, strip.GetControlPoint(j, k) + diff);
                }
            }
            if (worst < STRIP_FIT_TOL)
                break;
        }
    }
    std::vector<double> knotsU(static_cast<size_t>(nu + 1));
    for (int i = 0; i <= nu; ++i)
        knotsU[size_t(i)] = m_KnotsU.GetBreakpoint(i);
    const double knotsV[2] = {0.0, 1.0};
    CBezSurf strip(patches.data(), nu, 1, knotsU.data(), knotsV, nullptr, "Bezsurf");
    RepairFilletStripFold(strip, w);

    // The surface behind the touching line.
    const double vEnd = m_KnotsV.GetEndParam();
    double knot = m_KnotsV.BreakpointAtOrAbove(touchMax);
    if (!(knot < vEnd)) {
        // The touching line lies in the last v span (a short segment): the
        // surface behind it starts inside that span, between the touching
        // line and the end, so that the transition has room.
        if (!(touchMax < vEnd))
            return;
        knot = touchMax + REST_START_SHARE * (vEnd - touchMax);
    }
    CBezSurf rest(*this);
    rest.TrimToRect(m_KnotsU.GetStartParam(), knot, m_KnotsU.GetEndParam(), vEnd);
    strip.ReverseV();
    const std::unique_ptr<CBezSurf> joined(JoinSurfacesWithTransition(strip, rest, SIDE_V_END));
    if (!joined || joined->m_nU != nu)
        return;
    const CString name = m_Name;
    *this = *joined;
    m_Name = name;
}

// ---- the start face ----

void CBezSurf::AddStartFace(double r)
{
    if (!m_pPatches)
        return;
    const double v0 = m_KnotsV.GetStartParam();
    const std::unique_ptr<CCseg> edge(
        TraceParamCurve(m_KnotsU.GetStartParam(), v0, m_KnotsU.GetEndParam(), v0, START_FACE_TRACE_TOL));
    if (!edge)
        return;
    CCseg flat(*edge);
    ScaleGeoAbout(&flat, CVektor(0.0, 0.0, 1.0), CVertex(0.0, r, 0.0));
    for (int k = 1; k < flat.m_PointCount; ++k) {
        CVertex p = flat.GetControlPoint(k);
        const double limit = flat.GetControlPoint(k - 1).z - START_FACE_STEP;
        if (p.z > limit) {
            p.z = limit;
            flat.SetControlPoint(k, p);
        }
    }
    const std::unique_ptr<CSurface> face(MakeRuledSurface(flat, *edge, "Rollersurf"));
    if (!face || !face->IsBezSurf())
        return;
    AppendSurface(static_cast<const CBezSurf&>(*face), SIDE_V_START);
}
