// Curves traced on Bezier surfaces and the wrap of a surface designed
// unrolled around a roll, with the fillet arc to the plane x = 0.
#include "CBezSurf.h"

#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CurveFitting.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Longest step of the densified parameter polyline of a general trace.
constexpr double TRACE_STEP_COUNT = 1000.0;
// Points per patch line sampled by the wrap corrections and checks.
constexpr int WRAP_CORRECTION_PASSES = 3;
// Both ends count, so this gives 7 samples per direction and 49 per patch.
constexpr int CHECK_SAMPLES = 6;
// The fillet search: the first step along v and the bisection width.
constexpr double FILLET_STEP = 0.1;
constexpr double FILLET_WIDTH = 1e-6;
// Strips per patch column and cells per patch row of the section
// distribution, and the least x extent of a cell that carries a value.
constexpr int SECTION_CELLS = 10;
constexpr double SECTION_MIN_EXTENT = 1e-12;

} // namespace

// --------------------------------------------------------------- tracing

CCseg* CBezSurf::TraceParamCurve(double au, double av, double bu, double bv, double tolerance) const
{
    if (!m_pPatches)
        return nullptr;
    const double du = std::fabs(au - bu);
    const double dv = std::fabs(av - bv);
    if (du <= TRACE_TOL && dv <= TRACE_TOL)
        return nullptr;
    if (du < TRACE_TOL || dv < TRACE_TOL) {
        // An exact iso curve: the patch nets evaluated across at the fixed
        // parameter, patch by patch along the other direction.
        const bool constU = du < TRACE_TOL;
        const CKnotenvektor& fixedKnots = constU ? m_KnotsU : m_KnotsV;
        const CKnotenvektor& runKnots = constU ? m_KnotsV : m_KnotsU;
        // The two ends may differ by less than TRACE_TOL in the fixed parameter, so their mean is
        // used. From (0.3, 0.9) to (0.3, 0.2), u is fixed at 0.3 and v runs from lo = 0.2 to hi =
        // 0.9; the direction is restored at the end.
        const double fixed = constU ? 0.5 * (au + bu) : 0.5 * (av + bv);
        const double a = constU ? av : au;
        const double b = constU ? bv : bu;
        const double lo = std::min(a, b);
        const double hi = std::max(a, b);
        const int line = fixedKnots.FindSpan(fixed);
        const double local = fixedKnots.GetLocalParam(fixed, line);
        const int ia = runKnots.FindSpan(lo);
        const int ib = runKnots.FindSpan(hi);
        std::vector<BYTE> degrees;
        std::vector<double> knots;
        std::vector<CVertex> points;
        CVertex buffer[CPatch::MAX_COUNT];
        for (int i = ia; i <= ib; ++i) {
            const CPatch& p = constU ? *GetPatchAt(line, i) : *GetPatchAt(i, line);
            const int along = constU ? p.GetCountV() : p.GetCountU();
            const int across = constU ? p.GetCountU() : p.GetCountV();
            degrees.push_back(BYTE(along - 1));
            knots.push_back(runKnots.GetBreakpoint(i));
            // Neighbouring patches share their border point, so each patch after the first starts
            // at 1: two cubic patches give 4 + 3 = 7 points.
            for (int j = i == ia ? 0 : 1; j < along; ++j) {
                for (int k = 0; k < across; ++k)
                    buffer[k] = constU ? p.GetControlPoint(k, j) : p.GetControlPoint(j, k);
                points.push_back(DeCasteljau(buffer, across - 1, local));
            }
        }
        knots.push_back(runKnots.GetBreakpoint(ib + 1));
        // The chain first covers whole knot spans. It must be trimmed while it still carries the
        // surface's knots, because lo and hi are surface parameters; only then may the knots be
        // reset.
        auto chain = std::make_unique<CCseg>(int(degrees.size()), degrees.data(), knots.data(), points.data());
        chain->TrimToRange(lo, hi);
        chain->ResetKnots();
        if (a > b)
            chain->Reverse();
        // The ends are set to the surface points of the parameters passed in, which the mean in
        // the fixed direction may have missed slightly.
        chain->SetControlPoint(0, PointAt(au, av));
        chain->SetControlPoint(chain->m_PointCount - 1, PointAt(bu, bv));
        return chain.release();
    }
    // A general segment: cubic pieces between the knot-line crossings and
    // the curvature-densified points.
    CVertexArray ends;
    ends.Add(CVertex(au, av, 0.0));
    ends.Add(CVertex(bu, bv, 0.0));
    const std::unique_ptr<CVertexArray> crossed(InsertKnotLineCrossings(ends, 0));
    const std::unique_ptr<CVertexArray> params(DensifyParamPolyline(*crossed, tolerance, TRACE_STEP_COUNT, 0));
    const int n = int(params->GetSize());
    if (n < 2)
        return nullptr;
    // n parameter points give n - 1 cubics that share their end points: 4 points make 3 cubics
    // with 3 * 4 - 2 = 10 control points.
    std::vector<BYTE> degrees(size_t(n - 1), 3);
    std::vector<CVertex> points(size_t(3 * n - 2));
    points[0] = PointAt(au, av);
    for (int k = 0; k + 1 < n; ++k) {
        const CVertex& p = params->GetAt(k);
        const CVertex& q = params->GetAt(k + 1);
        // The crossings on the knot lines are already inserted, so a piece lies within one patch.
        // Its middle picks the span, as an end on a knot line would belong to either side.
        const int iu = m_KnotsU.FindSpan(0.5 * (p.x + q.x));
        const int iv = m_KnotsV.FindSpan(0.5 * (p.y + q.y));
        const CPatch& patch = *GetPatchAt(iu, iv);
        const double s0 = m_KnotsU.GetLocalParam(p.x, iu);
        const double t0 = m_KnotsV.GetLocalParam(p.y, iv);
        const double s1 = m_KnotsU.GetLocalParam(q.x, iu);
        const double t1 = m_KnotsV.GetLocalParam(q.y, iv);
        // The step is taken in local patch parameters, so the derivatives along d refer to a piece
        // parameter from 0 to 1.
        const double d[2] = {s1 - s0, t1 - t0};
        CVertex* segment = &points[size_t(3 * k)];
        // The end point has to stand before the tangent points are set. It is also segment[0] of
        // the next piece, which is why only points[0] is filled ahead of the loop.
        segment[3] = patch.PointAt(s1, t1);
        SetCubicTangentPoints(segment, patch.DirectionalDerivative(s0, t0, d), patch.DirectionalDerivative(s1, t1, d));
    }
    return new CCseg(n - 1, degrees.data(), nullptr, points.data());
}

CCseg* CBezSurf::TraceLoopCurve(const CVertexArray& polyline, double tolerance) const
{
    std::unique_ptr<CCseg> joined;
    const int count = int(polyline.GetSize());
    for (int k = 0; k < count - 1;) {
        int r = polyline.CountMonotoneX(k);
        if (r == 0)
            r = polyline.CountMonotoneY(k);
        // At least one step keeps the loop moving when both counts are 0, and the upper limit
        // stops at the last point. The limit is never below 1, because k < count - 1 here.
        r = std::clamp(r, 1, count - 1 - k);
        const CVertex& a = polyline.GetAt(k);
        const CVertex& b = polyline.GetAt(k + r);
        // Only the two ends of the run are traced; the points between them are not visited. A run
        // too short to trace returns null and is left out of the joined curve.
        std::unique_ptr<CCseg> part(TraceParamCurve(a.x, a.y, b.x, b.y, tolerance));
        if (part)
            joined = joined ? std::make_unique<CCseg>(joined.get(), part.get()) : std::move(part);
        k += r;
    }
    return joined.release();
}

CCseg* CSurface::GetTrimLoopCurve(int i, double tolerance) const
{
    const auto* bezier = dynamic_cast<const CBezSurf*>(this);
    if (!bezier || i < 0 || i >= GetTrimLoopCount())
        return nullptr;
    return bezier->TraceLoopCurve(*GetTrimLoop(i), tolerance);
}

CCseg* CSurface::GetTrimLoopCurveWithEnds(const CVertexArray& loop, const CVertex& start, const CVertex& end,
                                          double tolerance) const
{
    // Only Bezier surfaces can trace; for other classes the result is null.
    const auto* bezier = dynamic_cast<const CBezSurf*>(this);
    if (!bezier)
        return nullptr;
    CCseg* curve = bezier->TraceLoopCurve(loop, tolerance);
    if (curve) {
        // The given points replace the traced ends, so the curve starts and stops exactly on them.
        curve->SetSegmentPoint(0, 0, start);
        curve->SetSegmentPoint(curve->m_SegmentCount - 1, -1, end);
    }
    return curve;
}

// ------------------------------------------------------------------ wrap

void CBezSurf::WrapAroundRoll(double r)
{
    // The order matters. Splitting and raising happen while the surface is flat, and the copy is
    // taken before the patches move, since the trim loops need the flat position of each of their
    // points.
    SplitForWrap(r, DEG_20);
    RaiseCurvedToCubic();
    const CBezSurf unrolled(*this);
    WrapPatches(r);
    WrapTrimLoops(unrolled, r);
}

void CBezSurf::SplitForWrap(double r, double limit)
{
    if (!m_pPatches || !(r > 0.0))
        return;
    // A split cuts a whole column or row of the surface, so the sweep repeats until a full pass
    // finds nothing to split. The loop limits m_nU and m_nV are read anew after each cut.
    for (bool split = true; split;) {
        split = false;
        for (int iv = 0; iv < m_nV; ++iv) {
            for (int iu = 0; iu < m_nU; ++iu) {
                const double u[3] = {m_KnotsU.GetBreakpoint(iu), m_KnotsU.GetSpanMid(iu), m_KnotsU.GetBreakpoint(iu + 1)};
                const double v[3] = {m_KnotsV.GetBreakpoint(iv), m_KnotsV.GetSpanMid(iv), m_KnotsV.GetBreakpoint(iv + 1)};
                double extentU = 0.0;
                double extentV = 0.0;
                for (int k = 0; k < 3; ++k) {
                    extentU = std::max(extentU, std::fabs(PointAt(u[0], v[k]).x - PointAt(u[2], v[k]).x));
                    extentV = std::max(extentV, std::fabs(PointAt(u[k], v[0]).x - PointAt(u[k], v[2]).x));
                }
                // x is the length around the roll, so extent / r is an angle in radians. With r =
                // 100 and a limit of 0.349, a patch 80 long in x has 0.8 and is cut to 0.4, then
                // to 0.2, which makes four columns if x runs evenly.
                if (extentU / r > limit) {
                    SplitPatchColumnsAt(u[1]);
                    split = true;
                }
                if (extentV / r > limit) {
                    SplitPatchRowsAt(v[1]);
                    split = true;
                }
            }
        }
    }
}

void CBezSurf::RaiseCurvedToCubic()
{
    constexpr int cubic = 3;
    for (int i = 0; i < m_PatchCount; ++i) {
        CPatch& p = m_pPatches[i];
        if (p.GetDegreeU() < cubic) {
            for (int r = 0; r < p.GetCountV(); ++r) {
                // A straight row cannot follow the roll, so one row longer than the limit raises
                // the whole patch, and the remaining rows need no test. Patches with short rows
                // keep their degree.
                if (!IsExtentWithin(p.GetNet()[r], p.GetCountU(), WRAP_STRAIGHT_EXTENT)) {
                    p.ElevateDegreeU(cubic);
                    break;
                }
            }
        }
        if (p.GetDegreeV() < cubic) {
            // The columns are read as rows of a transposed copy. It is taken after the raise in u,
            // so it holds the new control points.
            CPatch columns(p);
            columns.Transpose();
            for (int c = 0; c < columns.GetCountV(); ++c) {
                if (!IsExtentWithin(columns.GetNet()[c], columns.GetCountU(), WRAP_STRAIGHT_EXTENT)) {
                    p.ElevateDegreeV(cubic);
                    break;
                }
            }
        }
    }
}

void CBezSurf::WrapPatches(double r)
{
    InvalidateCaches();
    for (int i = 0; i < m_PatchCount; ++i)
        m_pPatches[i].WrapAroundRoll(r);
}

void CBezSurf::WrapTrimLoops(const CBezSurf& unrolled, double r)
{
    if (!m_pTrimLoops)
        return;
    for (INT_PTR k = 0; k < m_pTrimLoops->GetSize(); ++k) {
        CVertexArray& loop = *m_pTrimLoops->GetAt(k);
        for (INT_PTR i = 0; i < loop.GetSize(); ++i) {
            const CVertex uv = loop.GetAt(i);
            // A wrapped patch only approximates the roll, so the old uv may no longer hit the same
            // place. The flat point is wrapped exactly and projected onto the wrapped surface,
            // starting from uv; this needs the patches to be wrapped already.
            CVertex w = unrolled.PointAt(uv.x, uv.y);
            w.WrapAroundCircle(r);
            loop.SetAt(i, ProjectPointByFrame(w, uv));
        }
    }
}

double CBezSurf::CheckWrap(const CBezSurf& unrolled, double r, double tolerance) const
{
    double worst = 0.0;
    for (int iv = 0; iv < m_nV; ++iv) {
        for (int iu = 0; iu < m_nU; ++iu) {
            for (int i = 0; i <= CHECK_SAMPLES; ++i) {
                for (int j = 0; j <= CHECK_SAMPLES; ++j) {
                    const double u = m_KnotsU.GetBreakpoint(iu) + i * m_KnotsU.GetSpanLength(iu) / CHECK_SAMPLES;
                    const double v = m_KnotsV.GetBreakpoint(iv) + j * m_KnotsV.GetSpanLength(iv) / CHECK_SAMPLES;
                    CVertex w = unrolled.PointAt(u, v);
                    w.WrapAroundCircle(r);
                    // The distance is measured to the projected point, not to the point at (u, v),
                    // so a mere shift of the parameters does not count as an error. unrolled must
                    // share this surface's knot ranges.
                    const CVertex uv = ProjectPointByFrame(w, CVertex(u, v, 0.0));
                    const double d = PointDistance(w, PointAt(uv.x, uv.y));
                    // Deviations within the tolerance are ignored: a result of 0.0 means that no
                    // sample exceeded it.
                    if (d > tolerance)
                        worst = std::max(worst, d);
                }
            }
        }
    }
    return worst;
}

namespace {

// The inner points 1 and n - 1 of one wrapped edge line of n + 1 points
// (line holds the unrolled points and receives the wrapped ones).
void WrapEdgeLine(CVertex* line, int n, double r)
{
    const CVertex first = line[0];
    const CVertex last = line[n];
    CBox3D box;
    for (int k = 0; k <= n; ++k)
        box.Extend(line[k]);
    const double ex = box.xmax - box.xmin;
    const double ey = box.ymax - box.ymin;
    const double eyz = std::hypot(ey, box.zmax - box.zmin);
    CVertex wrapped[CPatch::MAX_COUNT];
    for (int k = 0; k <= n; ++k) {
        wrapped[k] = line[k];
        wrapped[k].WrapAroundCircle(r);
    }
    // A line that runs almost along the roll, with ex / eyz below one degree in radians, stays
    // with its points wrapped one by one, as do lines of other degrees. With ex = 0.01 and eyz = 1
    // the ratio 0.01 is below 0.01745. The end points are wrapped the same way in all cases, so
    // edges that share a corner agree there.
    if (n == 3 && !(eyz > 0.0 && ex / eyz < DEG_TO_RAD)) {
        if (ex > 0.0 && ey / ex < DEG_TO_RAD) {
            // Along x at constant radius: the arc.
            CVertex pts[4] = {line[0], line[1], line[2], line[3]};
            AdjustEndSegments(pts, 4, r);
            wrapped[1] = pts[1];
            wrapped[2] = pts[2];
        } else {
            // Lines that also change their radius get their inner points from the two end legs.
            // Each leg is turned by the wrap at its own end point, which must still be the flat
            // one.
            CVektor t0 = line[1] - first;
            CVektor t1 = last - line[n - 1];
            t0.WrapAroundCircle(first, r);
            t1.WrapAroundCircle(last, r);
            SetCubicTangentPoints(wrapped, t0, t1);
        }
    }
    std::copy(wrapped, wrapped + n + 1, line);
}

} // namespace

void CPatch::WrapAroundRoll(double r)
{
    if (GetPointCount() == 0 || !(r > 0.0))
        return;
    // The inner-point construction reads four points per line: quadratic
    // directions become cubic.
    constexpr int quadratic = 2;
    constexpr int cubic = 3;
    if (GetDegreeU() == quadratic)
        ElevateDegreeU(cubic);
    if (GetDegreeV() == quadratic)
        ElevateDegreeV(cubic);
    // All flat positions are read from this copy, because the patch is overwritten while it is
    // being wrapped.
    const CPatch copy(*this);
    const int m = m_CountU - 1;
    const int n = m_CountV - 1;
    CVertex line[MAX_COUNT];
    // The edge rows and columns, corners included.
    for (int j : {0, n}) {
        for (int i = 0; i <= m; ++i)
            line[i] = copy.GetControlPoint(i, j);
        WrapEdgeLine(line, m, r);
        for (int i = 0; i <= m; ++i)
            SetControlPoint(i, j, line[i]);
    }
    for (int i : {0, m}) {
        for (int j = 0; j <= n; ++j)
            line[j] = copy.GetControlPoint(i, j);
        WrapEdgeLine(line, n, r);
        // The corners are already in place from the rows, so only the inner points of the column
        // are written.
        for (int j = 1; j < n; ++j)
            SetControlPoint(i, j, line[j]);
    }
    // A patch that is linear in one direction has no inner points and is complete with its edges.
    if (m < 2 || n < 2)
        return;
    if (m != cubic || n != cubic) {
        // Higher degrees: the inner points wrapped one by one.
        for (int j = 1; j < n; ++j)
            for (int i = 1; i < m; ++i) {
                CVertex p = copy.GetControlPoint(i, j);
                p.WrapAroundCircle(r);
                SetControlPoint(i, j, p);
            }
        return;
    }
    // Each inner point where the wrapped leg directions from its edge
    // neighbours in u and in v come closest.
    for (int j = 1; j <= 2; ++j) {
        for (int i = 1; i <= 2; ++i) {
            // Inner point 1 leans on edge point 0 and inner point 2 on edge point 3. The flat legs
            // are turned by the wrap at their edge points and attached to the wrapped edge points,
            // so the edges must be finished first.
            const int eu = i == 1 ? 0 : 3;
            const int ev = j == 1 ? 0 : 3;
            CVektor du = copy.GetControlPoint(i, j) - copy.GetControlPoint(eu, j);
            CVektor dv = copy.GetControlPoint(i, j) - copy.GetControlPoint(i, ev);
            du.WrapAroundCircle(copy.GetControlPoint(eu, j), r);
            dv.WrapAroundCircle(copy.GetControlPoint(i, ev), r);
            constexpr int MIDPOINT = 3;
            SetControlPoint(i, j,
                            ClosestPointOfLines(CLine(GetControlPoint(eu, j), du), CLine(GetControlPoint(i, ev), dv),
                                                MIDPOINT));
        }
    }
    // Corrections: the mean deviation of the wrapped copy from the patch
    // over the quarter around each inner point.
    static constexpr double LOW[3] = {1.0 / 6.0, 1.0 / 3.0, 0.5};
    static constexpr double HIGH[3] = {0.5, 2.0 / 3.0, 5.0 / 6.0};
    for (int pass = 0; pass < WRAP_CORRECTION_PASSES; ++pass) {
        for (int j = 1; j <= 2; ++j) {
            for (int i = 1; i <= 2; ++i) {
                const double* ss = i == 1 ? LOW : HIGH;
                const double* ts = j == 1 ? LOW : HIGH;
                CVektor sum;
                for (int a = 0; a < 3; ++a) {
                    for (int b = 0; b < 3; ++b) {
                        CVertex w = copy.PointAt(ss[a], ts[b]);
                        w.WrapAroundCircle(r);
                        // The projection removes the shift in parameters, leaving the distance of
                        // the wrapped point from the current patch.
                        const CVertex st = ProjectPoint(w, CVertex(ss[a], ts[b], 0.0));
                        sum += w - PointAt(st.x, st.y);
                    }
                }
                // The mean of the nine deviations is added to the control point. The weight of an
                // inner point peaks at 4/9 * 4/9, about 0.2, so one correction moves the surface
                // by a fifth of the mean at most, and several passes are needed. Points later in a
                // pass already see the earlier corrections.
                SetControlPoint(i, j, GetControlPoint(i, j) + sum / 9.0);
            }
        }
    }
}

namespace {

// The fitted wrap: samples per boundary curve, the limits of its fixed
// four-point sets, and the flatness limit of an end-column arc.
constexpr int FIT_SAMPLES = 6;
constexpr int FIT_MAX_DEGREE = 3;
constexpr int FIT_CUBIC_COUNT = FIT_MAX_DEGREE + 1;
constexpr double FIT_FLAT_Z = 1e-6;
constexpr int WRAP_FIT_ARCS = 1;

// One cubic segment through four points.
std::unique_ptr<CCseg> CubicCurve(const CVertex pts[FIT_CUBIC_COUNT])
{
    return std::make_unique<CCseg>(1, pts, FIT_MAX_DEGREE);
}

// The wrapped boundary of the patch along u at v (alongU) or along v at u,
// fitted as one cubic to wrapped samples and wrapped end tangents.
std::unique_ptr<CCseg> FittedBoundary(const CPatch& patch, bool alongU, double w, double r)
{
    CVertex samples[FIT_SAMPLES];
    for (int m = 0; m < FIT_SAMPLES; ++m) {
        const double t = double(m) / (FIT_SAMPLES - 1);
        samples[m] = alongU ? patch.PointAt(t, w) : patch.PointAt(w, t);
    }
    CVektor t0 = alongU ? patch.DerivativeU(0.0, w) : patch.DerivativeV(w, 0.0);
    CVektor t1 = alongU ? patch.DerivativeU(1.0, w) : patch.DerivativeV(w, 1.0);
    // The tangents are turned at the flat end samples, so this has to come before the samples are
    // wrapped.
    t0.WrapAroundCircle(samples[0], r);
    t1.WrapAroundCircle(samples[FIT_SAMPLES - 1], r);
    for (CVertex& s : samples)
        s.WrapAroundCircle(r);
    CVertex cubic[FIT_CUBIC_COUNT];
    FitCubicWithEndTangents(samples, FIT_SAMPLES, t0, t1, cubic);
    return CubicCurve(cubic);
}

// The curve of degree d through the wrapped differences of the net lines:
// point k = P(k, next) - P(k, line) wrapped at P(k, base) (k along the side).
std::unique_ptr<CCseg> CrossTangentCurve(const CPatch& patch, bool row, int line, int next, int base, double r)
{
    const int d = row ? patch.GetDegreeU() : patch.GetDegreeV();
    // The four places are enough because the caller turns away degrees above 3. The points hold
    // directions, not positions.
    CVertex points[FIT_CUBIC_COUNT];
    for (int k = 0; k <= d; ++k) {
        const auto at = [&](int j) { return row ? patch.GetControlPoint(k, j) : patch.GetControlPoint(j, k); };
        CVektor t = at(next) - at(line);
        t.WrapAroundCircle(at(base), r);
        points[k] = CVertex(t);
    }
    return std::make_unique<CCseg>(1, points, d);
}

} // namespace

void CPatch::WrapAroundRollByFit(double r, int mode)
{
    const int p = GetDegreeU();
    const int q = GetDegreeV();
    if (p < 1 || q < 1 || p > FIT_MAX_DEGREE || q > FIT_MAX_DEGREE || !(r > 0.0))
        return;
    const auto N = [this](int j, int i) { return GetControlPoint(i, j); };
    // The end columns as circular arcs in the xy plane (modes 1 and above).
    CVertex arcs[2][7];
    if (mode >= WRAP_FIT_ARCS) {
        for (int e = 0; e < 2; ++e) {
            const int c = e == 0 ? 0 : p;
            CVertex* A = arcs[e];
            A[0] = N(0, c);
            A[3] = N(q, c);
            CVektor d0 = N(1, c) - A[0];
            CVektor d3 = A[3] - N(q - 1, c);
            // Both legs are turned at the flat ends, so A[0] and A[3] are wrapped only afterwards.
            d0.WrapAroundCircle(A[0], r);
            d3.WrapAroundCircle(A[3], r);
            A[0].WrapAroundCircle(r);
            A[3].WrapAroundCircle(r);
            // Only an arc made of a single cubic is accepted. Otherwise the patch is left as it
            // was, since nothing has been written to it yet.
            if (CubicArcBetween(A, -r) != 1)
                return;
            if (std::fabs(A[3].z - A[0].z) < FIT_FLAT_Z && std::fabs(d0.z) < FIT_FLAT_Z &&
                std::fabs(d3.z) < FIT_FLAT_Z) {
                A[1].z = A[0].z;
                A[2].z = A[3].z;
            } else {
                // The column climbs along z: the inner points keep the place of the arc in x and y
                // and move along z to meet the wrapped end legs.
                A[1] = ClosestPointOfLines(CLine(A[1], VEC_Z), CLine(A[0], d0), 0);
                A[2] = ClosestPointOfLines(CLine(A[2], VEC_Z), CLine(A[3], d3), 0);
            }
        }
    }
    if (mode == WRAP_FIT_ARCS) {
        // Column 0's inner points above the last column's, on its own legs.
        CVertex* A = arcs[0];
        const CVertex* B = arcs[1];
        // Vertical lines through the last column's inner points meet the legs of column 0, so both
        // columns follow the same arc in x and y.
        const CVertex a1 = ClosestPointOfLines(CLine(B[1], VEC_Z), CLine(A[0], A[1]), 0);
        const CVertex a2 = ClosestPointOfLines(CLine(B[2], VEC_Z), CLine(A[2], A[3]), 0);
        A[1] = a1;
        A[2] = a2;
    }
    std::unique_ptr<CCseg> boundary[4];
    std::unique_ptr<CCseg> cross[4];
    // The rows v = 0 and v = 1.
    for (int e = 0; e < 2; ++e) {
        const int edge = e == 0 ? 0 : q;
        // The pair j0, j0 + 1 makes the difference point towards rising v on both rows: for q = 3
        // it is row 1 minus row 0, and row 3 minus row 2.
        const int j0 = e == 0 ? 0 : q - 1;
        // With degree 1 in u the rows stay straight: a line joins the wrapped corners, and the
        // cross tangents run linearly between their two end values.
        if (mode == WRAP_FIT_ARCS && p == 1) {
            CVertex a = N(edge, 0);
            CVertex b = N(edge, 1);
            a.WrapAroundCircle(r);
            b.WrapAroundCircle(r);
            boundary[e] = std::make_unique<CCseg>(a, b);
            CVektor t0 = N(j0 + 1, 0) - N(j0, 0);
            CVektor t1 = N(j0 + 1, 1) - N(j0, 1);
            t0.WrapAroundCircle(N(edge, 0), r);
            t1.WrapAroundCircle(N(edge, 1), r);
            cross[e] = std::make_unique<CCseg>(CVertex(t0), CVertex(t1));
        } else {
            boundary[e] = FittedBoundary(*this, true, double(e), r);
            cross[e] = CrossTangentCurve(*this, true, j0, j0 + 1, j0, r);
        }
    }
    // The columns u = 0 and u = 1.
    for (int e = 0; e < 2; ++e) {
        const int i0 = e == 0 ? 0 : p - 1;
        // Mode 1 takes arcs for both columns, higher modes for u = 1 only, and lower modes fit
        // both.
        const bool arc = mode == WRAP_FIT_ARCS || (mode > WRAP_FIT_ARCS && e == 1);
        boundary[2 + e] = arc ? CubicCurve(arcs[e]) : FittedBoundary(*this, false, double(e), r);
        cross[2 + e] = CrossTangentCurve(*this, false, i0, i0 + 1, i0, r);
    }
    const CSpline* const curves[4] = {boundary[0].get(), boundary[1].get(), boundary[2].get(), boundary[3].get()};
    const CSpline* const tangents[4] = {cross[0].get(), cross[1].get(), cross[2].get(), cross[3].get()};
    // The curves are in the order v = 0, v = 1, u = 0, u = 1. The new patch is built apart and
    // assigned last, because the curves are computed from the flat net.
    CPatch fitted(curves);
    fitted.SetInnerPointsFromCrossTangents(tangents);
    *this = fitted;
}

// ---------------------------------------------------------------- fillet

CVertex CBezSurf::FilletArcToPlaneX(double* uvOut, double R, double u, CVertex points[4]) const
{
    const CVertex none(-1.0, -1.0, 0.0);
    if (!m_pPatches)
        return none;
    const double start = m_KnotsV.GetStartParam();
    // The search gives up once v has run a whole v range beyond its end.
    const double bound = m_KnotsV.GetEndParam() + (m_KnotsV.GetEndParam() - start);
    const CVektor side(1.0, -1.0, -1.0);
    CVertex p;
    CVektor n;
    // This is the centre of a circle of radius R that touches the surface at (u, v). The normal is
    // flipped to the side of (1, -1, -1). Each call also leaves its point and normal in p and n,
    // which the code after the search uses.
    const auto centre = [&](double v) {
        p = PointAt(u, v);
        n = Normal(u, v);
        if (DotProduct(n, side) < 0.0)
            n = -n;
        return p + R * n;
    };
    double lo = start;
    double hi = start;
    // The origin only lets the loop start. It walks along v until the centre is at least R from
    // the plane x = 0, so that lo and hi enclose the place where the circle touches the plane too.
    CVertex c = ORIGIN;
    while (c.x < R) {
        lo = hi;
        hi += FILLET_STEP;
        if (hi > bound)
            return none;
        c = centre(hi);
        if (!std::isfinite(c.x))
            return none;
    }
    while (hi - lo > FILLET_WIDTH) {
        // From a first step of 0.1, 17 halvings bring the bracket below 1e-6.
        const double mid = 0.5 * (lo + hi);
        c = centre(mid);
        if (c.x < R)
            lo = mid;
        else if (c.x > R)
            hi = mid;
        else
            lo = hi = mid;
    }
    const double v = 0.5 * (lo + hi);
    // Called for p and n alone: they still belong to the last step of the bisection.
    centre(v);
    // The bisection leaves a small error in x. The centre is therefore placed anew on the line x =
    // R within the plane that n and the x direction span at p, at distance R from p. Its foot on x
    // = 0 is the other end of the arc.
    const CLine meet(CPlane(CVertex(R, 0.0, 0.0), VEC_X), CPlane(p, n, VEC_X));
    c = LinePointAtDistance(meet, p, R);
    const CVertex t(0.0, c.y, c.z);
    points[0] = t;
    points[3] = p;
    const CPlane through(t, p, VEC_X);
    SetCubicTangentPoints(points, CVektor(0.0, -n.y, -n.z), CrossProduct(n, through.m_Normal));
    // Holds the first leg in the plane x = 0 exactly, so the arc leaves it tangentially.
    points[1].x = 0.0;
    if (uvOut) {
        uvOut[0] = u;
        uvOut[1] = v;
    }
    return CVertex(u, v, 0.0);
}

// -------------------------------------------------- section distribution

CVertexArray* CBezSurf::NewSectionDistribution(int count) const
{
    auto result = std::make_unique<CVertexArray>();
    // An empty array, not null, is returned here; the caller owns the array in either case.
    if (!m_pPatches || count < 1)
        return result.release();
    const CVertex last = PointAtFast(m_KnotsU.GetEndParam(), m_KnotsV.GetEndParam());
    const double X = last.x;
    // A moved copy puts the end corner at z = 0, so the volumes are measured from its height and
    // this surface stays unchanged.
    CBezSurf moved(*this);
    CTransMatrix down;
    down.ApplyTranslation(CVektor(0.0, 0.0, -last.z));
    moved.Transform(down);
    const std::unique_ptr<CBezSurf> power(moved.ToPowerBasis());
    // One list of (x, value) per strip.
    std::vector<std::vector<std::pair<double, double>>> strips;
    const double step = 1.0 / SECTION_CELLS;
    for (int iu = 0; iu < m_nU; ++iu) {
        for (int i = 0; i < SECTION_CELLS; ++i) {
            const double s0 = step * i;
            const double s1 = step * (i + 1);
            const double sm = 0.5 * (s0 + s1);
            std::vector<std::pair<double, double>> strip;
            for (int iv = 0; iv < m_nV; ++iv) {
                const CPatch& p = *moved.GetPatchAt(iu, iv);
                const CPatch& a = *power->GetPatchAt(iu, iv);
                for (int l = 0; l < SECTION_CELLS; ++l) {
                    const double t0 = step * l;
                    const double t1 = step * (l + 1);
                    const double x0 = p.PointAtSnapped(sm, t0).x;
                    const double x1 = p.PointAtSnapped(sm, t1).x;
                    // A cell without extent in x holds no section.
                    if (std::fabs(x1 - x0) < SECTION_MIN_EXTENT)
                        continue;
                    // The volume over a cell divided by its extent in x is the mean section area
                    // of the cell across x. A volume of 6 over an extent of 2 gives 3, entered at
                    // the x of the cell's middle.
                    const double area = std::fabs(a.VolumeIntegral(s0, t0, t1, s1, t0, t1));
                    strip.emplace_back(p.PointAtSnapped(sm, 0.5 * (t0 + t1)).x, area / (x1 - x0));
                }
            }
            if (strip.empty())
                continue;
            // The first and last values are carried on to x = 0 and x = X. Each stored strip thus
            // has at least three entries, and strip[a + 1] exists from the start.
            strip.insert(strip.begin(), {0.0, strip.front().second});
            strip.emplace_back(X, strip.back().second);
            strips.push_back(std::move(strip));
        }
    }
    std::vector<size_t> index(strips.size(), 0);
    for (int k = 0; k < count; ++k) {
        // Five samples over X = 100 fall at 0, 25, 50, 75 and 100; the minimum catches rounding
        // beyond X. A single sample sits at 0.
        const double x = count > 1 ? std::min(k * X / (count - 1), X) : 0.0;
        double sum = 0.0;
        for (size_t j = 0; j < strips.size(); ++j) {
            const auto& strip = strips[j];
            size_t& a = index[j];
            // The samples run forward in x, so each strip keeps its place between samples and is
            // not searched from its start again.
            while (a + 2 < strip.size() && strip[a + 1].first < x)
                ++a;
            const auto& [xa, ya] = strip[a];
            const auto& [xb, yb] = strip[a + 1];
            // Each strip adds its linear interpolation: between (10, 4) and (30, 8), x = 20 adds
            // 6. The clamp prevents extrapolation, and two entries at the same x give the second
            // value instead of a division by zero.
            sum += xb != xa ? ya + (yb - ya) * std::clamp((x - xa) / (xb - xa), 0.0, 1.0) : yb;
        }
        result->Add(CVertex(x, sum, 0.0));
    }
    return result.release();
}
