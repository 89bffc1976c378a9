// Trim loops and the parameter space of CSurface: keeping the loops valid,
// their kind and bounds, mapping and sampling parameter polylines, lengths
// and curvature along parameter paths, the surface check and the projection
// of a point onto the surface.
#include "CSurface.h"

#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/Distances.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Loop points closer than this are one point; segments within it of a knot
// line run along it.
constexpr double LOOP_TOL = GEO_TOL;
// Points of one thinned run at the most (see ThinLoop).
constexpr INT_PTR kThinRunLimit = 256;
// The share of a squared tolerance beyond which a squared distance, with
// its rounding, lies on the same side of it as the distance (OffsetWithin).
constexpr double kSquareDecides = 1e-12;
// ThinLoop lets a run's points pass without testing each of them while a
// bound on their distance from the chord stays below this share of the
// tolerance: so far inside it that the tests, with their rounding, would
// all pass.
constexpr double kThinSureShare = 0.5;
// The rounding of that bound's arithmetic, as a share of the size of the
// coordinates (far above it: a loop too large for its tolerance is tested
// point by point).
constexpr double kThinBoundRounding = 1e-13;
// Squared parameter length below which a segment needs no subdivision.
constexpr double SHORT_SEGMENT_SQ = GEO_TOL;
// Squared derivative length below which an iso-line has no direction.
constexpr double NO_DIRECTION_SQ = 1e-12;
// Regularisers of the curvature measures.
constexpr double CURVATURE_EPS = 1e-9;
constexpr double RADIUS_EPS = 1e-10;
// DensifyParamPolyline: a step of this size or more gives no chord count,
// and a positive step caps a segment at this many parts.
constexpr double NO_STEP_LIMIT = 999.9;
constexpr int MAX_PARTS_WITH_STEP = 30;
// The most steps any count gives: a count from a vanishing tolerance or a
// huge surface is cut here rather than overflowing an int.
constexpr double MAX_STEP_COUNT = 1e5;
// Samples of a parameter segment for its length.
constexpr int LENGTH_SAMPLES = 11;
// The surface check: lines per span, offset from the knot lines and grid
// of the curvature samples in each patch.
constexpr int ISO_LINES_PER_SPAN = 8;
constexpr double ISO_SIDE_OFFSET = GEO_TOL;
constexpr int ISO_GRID = 9;
constexpr double ISO_GRID_START = 0.001;
constexpr double ISO_GRID_STEP = 0.12475;
// Projections.
constexpr int GRID_ITERATIONS = 60;
constexpr int NEWTON_ITERATIONS = 50;
constexpr int FRAME_ITERATIONS = 50;
constexpr double FRAME_DAMPING = 0.019;
constexpr double DEGENERATE_RATIO = 1e-6;
constexpr double RATIO_EPS = 1e-6;
constexpr double CONVERGED = GEO_TOL;

// max(1, ceil(x)), at most MAX_STEP_COUNT; a value that is not a number
// counts 1.
int StepCount(double x)
{
    if (!(x > 1.0))
        return 1;
    return int(std::ceil(std::min(x, MAX_STEP_COUNT)));
}

CBox2D LoopBox(const CVertexArray& loop)
{
    return CBox2D(CBox3D(loop));
}

std::unique_ptr<CVertexArray> Copy(const CVertexArray& a)
{
    return std::make_unique<CVertexArray>(a);
}

void AddRow(CVertexMatrix& m, std::unique_ptr<CVertexArray> row)
{
    m.Add(std::move(row));
}

} // namespace

// ---------------------------------------------------------------- loop management

int CSurface::GetTrimLoopCount() const
{
    return m_pTrimLoops ? int(m_pTrimLoops->GetSize()) : 0;
}

CVertexArray* CSurface::GetTrimLoop(int i) const
{
    if (i < 0 || i >= GetTrimLoopCount())
        return nullptr;
    return m_pTrimLoops->GetAt(i);
}

int CSurface::GetTrimLoopPointCount() const
{
    return m_pTrimLoops ? m_pTrimLoops->GetPointCount() : 0;
}

void CSurface::SetOuterTrimLoop(const CVertexArray* loop)
{
    if (!loop || loop->GetSize() <= 3) {
        ResetTrimLoops();
        return;
    }
    // Copied first: the loop may be one of this surface's own.
    auto row = Copy(*loop);
    InvalidateCaches();
    ClearTrimLoops();
    m_pTrimLoops = std::make_unique<CVertexMatrix>();
    AddRow(*m_pTrimLoops, std::move(row));
    NormalizeTrimLoops();
}

void CSurface::AddInnerTrimLoop(const CVertexArray* loop)
{
    if (!loop || loop->GetSize() <= 3)
        return;
    auto row = Copy(*loop);
    InvalidateCaches();
    // Boxes are compared as the loops are held: clamping or simplifying a
    // loop can shrink its box, and the order must not change when the held
    // loops are set again.
    NormalizeTrimLoop(*row);
    if (!m_pTrimLoops || m_pTrimLoops->GetSize() == 0) {
        // Nothing to be a hole in: the loop bounds the surface.
        m_pTrimLoops = std::make_unique<CVertexMatrix>();
        AddRow(*m_pTrimLoops, std::move(row));
    } else if (const CBox2D box = LoopBox(*row), outer = LoopBox(*m_pTrimLoops->GetAt(0));
               box.ContainsBox(outer) && !outer.ContainsBox(box)) {
        // Only a loop whose box is larger than the outer loop's takes its
        // place: of two loops with the same box the first stays the outer
        // one, so that setting a surface's own loops again keeps them.
        m_pTrimLoops->InsertAt(0, std::move(row));
    } else {
        AddRow(*m_pTrimLoops, std::move(row));
    }
    NormalizeTrimLoops();
}

void CSurface::SetTrimLoops(const CVertexMatrix* loops)
{
    if (!loops || loops->GetSize() == 0) {
        ResetTrimLoops();
        return;
    }
    // A copy, so that the rows survive when the caller passes this
    // surface's own loops.
    const CVertexMatrix rows(*loops);
    SetOuterTrimLoop(rows.GetAt(0));
    for (INT_PTR i = 1; i < rows.GetSize(); ++i)
        AddInnerTrimLoop(rows.GetAt(i));
    NormalizeTrimLoops();
}

void CSurface::ResetTrimLoops()
{
    InvalidateCaches();
    ClearTrimLoops();
    m_pTrimLoops = std::make_unique<CVertexMatrix>();
    AddRow(*m_pTrimLoops, std::make_unique<CVertexArray>(GetKnotBounds()));
}

namespace {

// The offset of p from its nearest point on the segment a-b in the (u, v)
// plane.
struct ChordOffset {
    double ex = 0.0, ey = 0.0;
    double Squared() const { return ex * ex + ey * ey; }
};

ChordOffset OffsetFromChord(const CVertex& p, const CVertex& a, const CVertex& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return ChordOffset{p.x - a.x - t * dx, p.y - a.y - t * dy};
}

// Whether the offset is at most tol long. The square of its length decides
// where it lies clearly on one side of the square of tol (its rounding is a
// few parts in 1e16); near the boundary, and where the squares leave the
// doubles' range, the length itself (std::hypot) does: the answer is the
// length's, bit for bit, at a fraction of its cost (the thinning asks it
// for every point of a run again as the run grows).
bool OffsetWithin(const ChordOffset& offset, double tol)
{
    const double squared = offset.Squared();
    const double tolSquared = tol * tol;
    if (std::isnormal(tolSquared) && std::isfinite(squared)) {
        if (squared < tolSquared * (1.0 - kSquareDecides))
            return true;
        if (squared > tolSquared * (1.0 + kSquareDecides))
            return false;
    }
    return std::hypot(offset.ex, offset.ey) <= tol;
}

// How far the segment a-b lies at most from the segment a-c, the longer
// one: a point at distance s from a on the first has the point at distance
// s from a on the second within s |(b - a) / |b - a| - (c - a) / |c - a||.
// Infinite where that does not hold (c - a shorter, a segment without
// length) or the coordinates are not numbers.
double ChordTurnReach(const CVertex& a, const CVertex& b, const CVertex& c)
{
    const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const double ab = std::sqrt(bx * bx + by * by), ac = std::sqrt(cx * cx + cy * cy);
    if (!(ab > 0.0) || !(ac >= ab))
        return HUGE_VAL;
    const double size = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y), std::fabs(c.x),
                                  std::fabs(c.y), ac});
    const double dx = bx / ab - cx / ac, dy = by / ab - cy / ac;
    const double reach = ab * std::sqrt(dx * dx + dy * dy) + kThinBoundRounding * size;
    return std::isfinite(reach) ? reach : HUGE_VAL;
}

// Drops the interior points of a run as long as every point of the run
// stays within tol of the chord that replaces it. Judging each point by
// its neighbours alone, as they stand after the drops before it, lets a
// gently curved loop sampled densely lose all its inner points, one within
// tol of each local chord after the other: a curved trim edge became a
// straight one, and the face lost or gained a sliver of its area. A run
// ends after kThinRunLimit points, so that the work stays linear.
//
// The points of a run are tested again against each new chord; a bound on
// their distance from the chord (how far they lay from the last one, plus
// how far the chord turned) spares those tests while it stays far inside
// tol, as along a straight side sampled densely. The answers are the
// tests' own.
void ThinLoop(CVertexArray& loop, double tol)
{
    const INT_PTR n = loop.GetSize();
    if (n < 3)
        return;
    std::vector<CVertex> kept;
    kept.reserve(size_t(n));
    kept.push_back(loop[0]);
    INT_PTR start = 0; // index of the last kept point
    // At most the distance of the points from start + 1 to i - 1 from the
    // chord from point start to point i.
    double reach = 0.0;
    const double sure = kThinSureShare * tol;
    for (INT_PTR i = 1; i + 1 < n; ++i) {
        // Point i goes when every point from start + 1 to i lies within tol
        // of the chord from the last kept point to point i + 1.
        bool drop = i - start < kThinRunLimit;
        if (drop) {
            const CVertex& a = loop[start];
            const CVertex& c = loop[i + 1];
            const double bound = reach + ChordTurnReach(a, loop[i], c);
            if (bound <= sure) {
                reach = bound;
            } else {
                double farthest = 0.0;
                for (INT_PTR k = start + 1; drop && k <= i; ++k) {
                    const ChordOffset offset = OffsetFromChord(loop[k], a, c);
                    drop = OffsetWithin(offset, tol);
                    farthest = std::max(farthest, offset.Squared());
                }
                reach = std::sqrt(farthest);
            }
        }
        if (!drop) {
            kept.push_back(loop[i]);
            start = i;
            reach = 0.0;
        }
    }
    kept.push_back(loop[n - 1]);
    if (INT_PTR(kept.size()) == n)
        return;
    loop.SetSize(INT_PTR(kept.size()));
    for (size_t k = 0; k < kept.size(); ++k)
        loop[INT_PTR(k)] = kept[k];
}

void ClampLoop(CVertexArray& loop, const CBox2D& knots)
{
    for (INT_PTR i = 0; i < loop.GetSize(); ++i) {
        CVertex& p = loop[i];
        p.x = std::clamp(p.x, knots.xmin, std::max(knots.xmin, knots.xmax));
        p.y = std::clamp(p.y, knots.ymin, std::max(knots.ymin, knots.ymax));
    }
}

} // namespace

void CSurface::NormalizeTrimLoop(CVertexArray& loop) const
{
    for (INT_PTR i = 0; i < loop.GetSize(); ++i)
        loop[i].z = 0.0;
    if (loop.IsClosed(LOOP_TOL))
        loop.CloseLoop();
    else
        loop.CloseWithCorner();
    ClampLoop(loop, GetKnotBounds());
    loop.RemoveDuplicates(LOOP_TOL);
    // A second pass, or one the other way round, can drop more: thinned
    // both ways until nothing goes, so that a held loop set again (in
    // either orientation) keeps its points.
    for (;;) {
        const INT_PTR count = loop.GetSize();
        ThinLoop(loop, LOOP_TOL);
        loop.Reverse();
        ThinLoop(loop, LOOP_TOL);
        loop.Reverse();
        if (loop.GetSize() == count)
            break;
    }
}

void CSurface::NormalizeTrimLoops()
{
    if (!m_pTrimLoops)
        return;
    for (INT_PTR r = 0; r < m_pTrimLoops->GetSize(); ++r)
        NormalizeTrimLoop(*m_pTrimLoops->GetAt(r));
    OrientTrimLoops();
}

void CSurface::ClampTrimLoops()
{
    if (!m_pTrimLoops)
        return;
    const CBox2D knots = GetKnotBounds();
    for (INT_PTR r = 0; r < m_pTrimLoops->GetSize(); ++r)
        ClampLoop(*m_pTrimLoops->GetAt(r), knots);
}

void CSurface::OrientTrimLoops()
{
    if (!m_pTrimLoops)
        return;
    for (INT_PTR r = 0; r < m_pTrimLoops->GetSize(); ++r) {
        CVertexArray& loop = *m_pTrimLoops->GetAt(r);
        const double area = loop.AreaXY();
        if (r == 0 ? area < 0.0 : area > 0.0)
            loop.Reverse();
    }
}

void CSurface::RemoveLoopSelfIntersections()
{
    if (!m_pTrimLoops)
        return;
    for (INT_PTR r = 0; r < m_pTrimLoops->GetSize(); ++r)
        m_pTrimLoops->GetAt(r)->RemoveLoops();
}

CVertex CSurface::GetLastLoopStartPoint() const
{
    const CVertexArray* last = GetTrimLoop(GetTrimLoopCount() - 1);
    if (last && last->GetSize() > 0)
        return PointAt(last->GetAt(0).x, last->GetAt(0).y);
    const CBox2D knots = GetKnotBounds();
    return PointAt(knots.xmin, knots.ymin);
}

CVektor CSurface::GetLastLoopStartNormal() const
{
    const CVertexArray* last = GetTrimLoop(GetTrimLoopCount() - 1);
    if (last && last->GetSize() > 0)
        return Normal(last->GetAt(0).x, last->GetAt(0).y);
    const CBox2D knots = GetKnotBounds();
    return Normal(knots.xmin, knots.ymax);
}

// ---------------------------------------------------------------- queries

int CSurface::GetTrimKind() const
{
    if (!m_pTrimLoops)
        return TRIM_NONE;
    if (m_pTrimLoops->GetSize() == 0)
        AfxThrowInvalidArgException();
    const CBox2D knots = GetKnotBounds();
    const CVertexArray& outer = *m_pTrimLoops->GetAt(0);
    for (INT_PTR i = 0; i < outer.GetSize(); ++i) {
        const CVertex& p = outer[i];
        const bool offU = std::fabs(p.x - knots.xmin) > CORNER_TOL && std::fabs(p.x - knots.xmax) > CORNER_TOL;
        const bool offV = std::fabs(p.y - knots.ymin) > CORNER_TOL && std::fabs(p.y - knots.ymax) > CORNER_TOL;
        if (offU || offV)
            return TRIM_TRIMMED;
    }
    return m_pTrimLoops->GetSize() == 1 ? TRIM_RECTANGLE : TRIM_WITH_HOLES;
}

int CSurface::IsOuterTrimLoopDegenerate() const
{
    if (!m_pTrimLoops)
        return 0;
    if (m_pTrimLoops->GetSize() == 0)
        AfxThrowInvalidArgException();
    const CVertexArray& outer = *m_pTrimLoops->GetAt(0);
    return (outer.GetSize() < 4 || outer.AreaXY() < DEGENERATE_AREA) ? 1 : 0;
}

CBox2D CSurface::GetKnotBounds() const
{
    CBox2D box;
    box.xmin = m_KnotsU.GetBreakpoint(0);
    box.xmax = m_KnotsU.GetBreakpoint(m_nU);
    box.ymin = m_KnotsV.GetBreakpoint(0);
    box.ymax = m_KnotsV.GetBreakpoint(m_nV);
    return box;
}

CBox2D CSurface::GetParamBounds() const
{
    if (GetTrimKind() == TRIM_TRIMMED)
        return CBox2D(m_pTrimLoops->GetBox());
    return GetKnotBounds();
}

CBox2D CSurface::GetSpanAlignedBounds() const
{
    CBox2D box = GetParamBounds();
    box.xmin = m_KnotsU.BreakpointAtOrBelow(box.xmin);
    box.xmax = m_KnotsU.BreakpointAtOrAbove(box.xmax);
    box.ymin = m_KnotsV.BreakpointAtOrBelow(box.ymin);
    box.ymax = m_KnotsV.BreakpointAtOrAbove(box.ymax);
    return box;
}

namespace {

// Both values within LOOP_TOL of the breakpoint at or below a, or else of
// the one at or above a.
bool OnBreakpoint(const CKnotenvektor& knots, double a, double b)
{
    const double below = knots.BreakpointAtOrBelow(a);
    if (std::fabs(a - below) < LOOP_TOL && std::fabs(b - below) < LOOP_TOL)
        return true;
    const double above = knots.BreakpointAtOrAbove(a);
    return std::fabs(a - above) < LOOP_TOL && std::fabs(b - above) < LOOP_TOL;
}

} // namespace

int CSurface::IsSegmentOnKnotLine(const CVertex& a, const CVertex& b) const
{
    const double du = std::fabs(b.x - a.x);
    const double dv = std::fabs(b.y - a.y);
    if (du > dv)
        return (dv < LOOP_TOL && OnBreakpoint(m_KnotsV, a.y, b.y)) ? 1 : 0;
    return (du < LOOP_TOL && OnBreakpoint(m_KnotsU, a.x, b.x)) ? 1 : 0;
}

// ---------------------------------------------------------------- mapping and sampling

void CSurface::TrimLoopsToSpanParams()
{
    // The parameters change: a mesh in the old ones no longer fits.
    InvalidateCaches();
    InsertKnotLineCrossingsAll(0);
    if (m_pTrimLoops) {
        for (INT_PTR r = 0; r < m_pTrimLoops->GetSize(); ++r) {
            CVertexArray& loop = *m_pTrimLoops->GetAt(r);
            for (INT_PTR k = 0; k < loop.GetSize(); ++k) {
                CVertex& p = loop[k];
                const int i = m_KnotsU.FindSpan(p.x);
                const int j = m_KnotsV.FindSpan(p.y);
                p.x = std::clamp(i + m_KnotsU.GetLocalParam(p.x, i), 0.0, double(m_nU));
                p.y = std::clamp(j + m_KnotsV.GetLocalParam(p.y, j), 0.0, double(m_nV));
            }
        }
    }
    ResetKnotsU();
    ResetKnotsV();
}

void CSurface::InsertKnotLineCrossingsAll(int flag)
{
    if (!m_pTrimLoops || m_PatchCount == 1)
        return;
    for (INT_PTR r = 0; r < m_pTrimLoops->GetSize(); ++r) {
        std::unique_ptr<CVertexArray> row(InsertKnotLineCrossings(*m_pTrimLoops->GetAt(r), flag));
        delete m_pTrimLoops->GetAt(r);
        m_pTrimLoops->SetAt(r, row.release());
    }
}

namespace {

// The distinct breakpoints strictly between from and to, in the order met
// going from from to to.
std::vector<double> CrossedBreakpoints(const CKnotenvektor& knots, double from, double to)
{
    std::vector<double> out;
    double x = from;
    for (;;) {
        const double g = to > from ? knots.BreakpointAbove(x) : knots.BreakpointBelow(x);
        const bool between = to > from ? (g > x && g < to) : (g < x && g > to);
        if (!between)
            return out;
        out.push_back(g);
        x = g;
    }
}

} // namespace

CVertexArray* CSurface::InsertKnotLineCrossings(const CVertexArray& polyline, int flag) const
{
    if (polyline.GetSize() == 0)
        AfxThrowInvalidArgException();
    auto out = std::make_unique<CVertexArray>();
    out->Add(polyline[0]);
    // A crossing this close to the last point appended replaces it.
    auto append = [&out](const CVertex& p) {
        const CVertex& last = out->GetAt(out->GetSize() - 1);
        if (std::fabs(p.x - last.x) + std::fabs(p.y - last.y) < LOOP_TOL)
            out->SetAt(out->GetSize() - 1, p);
        else
            out->Add(p);
    };
    for (INT_PTR k = 1; k < polyline.GetSize(); ++k) {
        const CVertex& a = polyline[k - 1];
        const CVertex& p = polyline[k];
        if (flag == 0 && IsSegmentOnKnotLine(a, p)) {
            out->Add(p);
            continue;
        }
        // The crossings with the u and with the v knot lines, each list in
        // order along the segment, merged by their position t on it.
        const double du = p.x - a.x;
        const double dv = p.y - a.y;
        const std::vector<double> us = CrossedBreakpoints(m_KnotsU, a.x, p.x);
        const std::vector<double> vs = CrossedBreakpoints(m_KnotsV, a.y, p.y);
        const double length = std::fabs(du) + std::fabs(dv);
        size_t i = 0;
        size_t j = 0;
        while (i < us.size() || j < vs.size()) {
            const double tu = i < us.size() ? (us[i] - a.x) / du : 2.0;
            const double tv = j < vs.size() ? (vs[j] - a.y) / dv : 2.0;
            if (i < us.size() && j < vs.size() && std::fabs(tu - tv) * length < LOOP_TOL) {
                append(CVertex(us[i++], vs[j++], 0.0));
            } else if (tu < tv) {
                append(CVertex(us[i++], a.y + tu * dv, 0.0));
            } else {
                append(CVertex(a.x + tv * du, vs[j++], 0.0));
            }
        }
        append(p);
    }
    return out.release();
}

CVertexArray* CSurface::DensifyParamPolyline(const CVertexArray& polyline, double tolerance, double step,
                                             int flag) const
{
    if (polyline.GetSize() == 0)
        AfxThrowInvalidArgException();
    auto out = std::make_unique<CVertexArray>();
    out->Add(polyline[0]);
    const double absStep = std::fabs(step);
    for (INT_PTR k = 1; k < polyline.GetSize(); ++k) {
        const CVertex& a = polyline[k - 1];
        const CVertex& b = polyline[k];
        int n = 1;
        if (flag != 0 || !IsSegmentOnKnotLine(a, b)) {
            if (tolerance < absStep)
                n = std::max(n, CountCurvatureSteps(a, b, tolerance));
            if (absStep < NO_STEP_LIMIT) {
                const int chords = CountSteps(a, b, absStep);
                if (chords >= n)
                    n = chords;
            }
            if (step > 0.0)
                n = std::min(n, MAX_PARTS_WITH_STEP);
        }
        for (int i = 1; i < n; ++i)
            out->Add(CVertex(a, b, double(i) / n));
        out->Add(b);
    }
    return out.release();
}

CVertexMatrix* CSurface::TrimLoopsToPolylines(double tolerance, double step, int flag) const
{
    auto rows = std::make_unique<CVertexMatrix>();
    for (int r = 0; r < GetTrimLoopCount(); ++r) {
        std::unique_ptr<CVertexArray> crossed(InsertKnotLineCrossings(*m_pTrimLoops->GetAt(r), flag));
        AddRow(*rows, std::unique_ptr<CVertexArray>(DensifyParamPolyline(*crossed, tolerance, step, flag)));
    }
    return rows.release();
}

CVertexMatrix* CSurface::GetTrimLoopPolylines(double tolerance, double step, int flag) const
{
    return m_pTrimLoops ? TrimLoopsToPolylines(tolerance, step, flag) : nullptr;
}

CVertexArray* CSurface::ParamToPoints(const CVertexArray& params) const
{
    auto out = std::make_unique<CVertexArray>();
    out->SetSize(params.GetSize());
    for (INT_PTR i = 0; i < params.GetSize(); ++i)
        out->SetAt(i, PointAt(params[i].x, params[i].y));
    return out.release();
}

CVertexMatrix* CSurface::TrimLoopsToMatrix(const CVertexMatrix& rows) const
{
    auto out = std::make_unique<CVertexMatrix>();
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        AddRow(*out, std::unique_ptr<CVertexArray>(ParamToPoints(*rows.GetAt(r))));
    return out.release();
}

CVertex CSurface::OffsetPoint(const CVertex& uv, double distance) const
{
    return PointAt(uv.x, uv.y) + distance * Normal(uv.x, uv.y);
}

CVertexArray* CSurface::OffsetPoints(const CVertexArray& params, double distance) const
{
    auto out = std::make_unique<CVertexArray>();
    out->SetSize(params.GetSize());
    for (INT_PTR i = 0; i < params.GetSize(); ++i)
        out->SetAt(i, OffsetPoint(params[i], distance));
    return out.release();
}

CVertexMatrix* CSurface::OffsetPolylines(const CVertexMatrix& rows, double distance) const
{
    auto out = std::make_unique<CVertexMatrix>();
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        AddRow(*out, std::unique_ptr<CVertexArray>(OffsetPoints(*rows.GetAt(r), distance)));
    return out.release();
}

namespace {

// The breakpoints of the first spans values, each span cut into perSpan
// parts: spans * perSpan + 1 values.
std::vector<double> SpanSamples(const CKnotenvektor& knots, int spans, int perSpan)
{
    std::vector<double> x{knots.GetBreakpoint(0)};
    for (int i = 0; i < spans; ++i) {
        const double b = knots.GetBreakpoint(i);
        const double len = knots.GetSpanLength(i);
        for (int k = 1; k <= perSpan; ++k)
            x.push_back(b + k * len / perSpan);
    }
    return x;
}

} // namespace

CVertexArray* CSurface::IsoParamLineU(double v, int perSpan) const
{
    auto out = std::make_unique<CVertexArray>();
    for (double u : SpanSamples(m_KnotsU, m_nU, perSpan))
        out->Add(CVertex(u, v, 0.0));
    return out.release();
}

CVertexArray* CSurface::IsoParamLineV(double u, int perSpan) const
{
    auto out = std::make_unique<CVertexArray>();
    for (double v : SpanSamples(m_KnotsV, m_nV, perSpan))
        out->Add(CVertex(u, v, 0.0));
    return out.release();
}

CVertexMatrix* CSurface::ParamGrid(int perSpanU, int perSpanV) const
{
    auto rows = std::make_unique<CVertexMatrix>();
    for (double u : SpanSamples(m_KnotsU, m_nU, perSpanU))
        AddRow(*rows, std::unique_ptr<CVertexArray>(IsoParamLineV(u, perSpanV)));
    return rows.release();
}

double CSurface::ParamLengthOf(const CVertex& a, const CVertex& b) const
{
    CVertex samples[LENGTH_SAMPLES];
    for (int i = 0; i < LENGTH_SAMPLES; ++i)
        samples[i] = CVertex(a, b, double(i) / (LENGTH_SAMPLES - 1));
    return PolylineLength(samples, LENGTH_SAMPLES);
}

double CSurface::PolylineLength(const CVertex* params, int n) const
{
    double length = 0.0;
    for (int i = 1; i < n; ++i)
        length += PointDistance(PointAt(params[i - 1].x, params[i - 1].y), PointAt(params[i].x, params[i].y));
    return length;
}

int CSurface::CountSteps(const CVertex& a, const CVertex& b, double step) const
{
    return StepCount(PointDistance(PointAtFast(b.x, b.y), PointAtFast(a.x, a.y)) / step);
}

int CSurface::CountStepsU(double u0, double u1, double v, double step) const
{
    return CountSteps(CVertex(u0, v, 0.0), CVertex(u1, v, 0.0), step);
}

int CSurface::CountStepsV(double v0, double v1, double u, double step) const
{
    return CountSteps(CVertex(u, v0, 0.0), CVertex(u, v1, 0.0), step);
}

int CSurface::CountCurvatureSteps(const CVertex& a, const CVertex& b, double tolerance) const
{
    const double du = b.x - a.x;
    const double dv = b.y - a.y;
    const double len2 = du * du + dv * dv;
    if (len2 <= SHORT_SEGMENT_SQ)
        return 1;
    double best = 0.0;
    for (double h : {0.25, 0.5, 0.75}) {
        CVektor d[5];
        SecondDerivatives((1.0 - h) * a.x + h * b.x, (1.0 - h) * a.y + h * b.y, d);
        const double lu = VectorLength(d[0]);
        const double lv = VectorLength(d[1]);
        const double ku = VectorLength(CrossProduct(d[0], d[2])) / (lu * lu * lu + CURVATURE_EPS);
        const double kv = VectorLength(CrossProduct(d[1], d[4])) / (lv * lv * lv + CURVATURE_EPS);
        const double k = (kv * dv * dv + ku * du * du) / len2;
        const CVektor t = du * d[0] + dv * d[1];
        // The blend of the iso-line curvatures misses the twist: along a
        // diagonal of a bilinear patch both vanish while the traced curve
        // bends. The curve's own bending, |C' x C''| / |C'| with
        // C'' = Suu du^2 + 2 Suv du dv + Svv dv^2, bounds the chord's
        // deviation whatever the direction; the larger count wins, so that
        // the counts of the iso directions stay as they were.
        const CVektor second = (du * du) * d[2] + (2.0 * du * dv) * d[3] + (dv * dv) * d[4];
        const double tl = VectorLength(t);
        const double bending = VectorLength(CrossProduct(t, second)) / (tl + CURVATURE_EPS);
        const double candidate =
            std::sqrt(std::max(DotProduct(t, t) * k, bending) / (8.0 * tolerance));
        if (candidate > best)
            best = candidate;
    }
    return StepCount(best);
}

namespace {

// The step count along an iso-line of parameter length span with the
// derivatives (S', S'').
int IsoLineSteps(double span, const CVektor d[2], double tolerance)
{
    const double l2 = DotProduct(d[0], d[0]);
    if (l2 <= NO_DIRECTION_SQ)
        return 1;
    const double c = VectorLength(CrossProduct(d[0], d[1])) / std::sqrt(l2);
    return StepCount(span * std::sqrt(c / (8.0 * tolerance)));
}

} // namespace

int CSurface::CountCurvatureStepsU(double u0, double u1, double v, double tolerance) const
{
    if (std::fabs(u1 - u0) <= GEO_TOL)
        return 1;
    CVektor d[2];
    DerivativesU(0.5 * (u0 + u1), v, d);
    return IsoLineSteps(std::fabs(u1 - u0), d, tolerance);
}

int CSurface::CountCurvatureStepsV(double v0, double v1, double u, double tolerance) const
{
    if (std::fabs(v1 - v0) <= GEO_TOL)
        return 1;
    CVektor d[2];
    DerivativesV(u, 0.5 * (v0 + v1), d);
    return IsoLineSteps(std::fabs(v1 - v0), d, tolerance);
}

namespace {

// |S'|^3 / |S' x S''|, negative when S'' points against the normal.
double SignedRadius(const CVektor d[2], const CVektor& normal)
{
    const double l2 = DotProduct(d[0], d[0]);
    const CVektor c = CrossProduct(d[0], d[1]);
    const double r = std::sqrt(l2 * l2 * l2 / (DotProduct(c, c) + RADIUS_EPS));
    return DotProduct(d[1], normal) < 0.0 ? -r : r;
}

} // namespace

double CSurface::CurvatureRadiusU(const CVertex& uv) const
{
    CVektor d[2];
    DerivativesU(uv.x, uv.y, d);
    return SignedRadius(d, Normal(uv.x, uv.y));
}

double CSurface::CurvatureRadiusV(const CVertex& uv) const
{
    CVektor d[2];
    DerivativesV(uv.x, uv.y, d);
    return SignedRadius(d, Normal(uv.x, uv.y));
}

CPlane CSurface::PlaneThroughParams(const CVertex& a, const CVertex& b) const
{
    return CPlane(PointAt(a.x, a.y), PointAt(b.x, b.y), Normal(a.x, a.y) + Normal(b.x, b.y));
}

// ---------------------------------------------------------------- surface check

void CSurface::AppendKinks(bool acrossU, double low, double high, CVertexArray& out) const
{
    // Lines at fixed v (acrossU) or fixed u; the kinks lie at the integer
    // values of the other parameter inside the region.
    const int lineSpans = acrossU ? m_nV : m_nU;
    const CKnotenvektor& along = acrossU ? m_KnotsU : m_KnotsV;
    const CKnotenvektor& across = acrossU ? m_KnotsV : m_KnotsU;
    const CBox2D bounds = m_pTrimLoops ? CBox2D() : GetParamBounds();
    for (int l = 0; l <= ISO_LINES_PER_SPAN * lineSpans; ++l) {
        const double line = double(l) / ISO_LINES_PER_SPAN;
        std::vector<double> cuts;
        if (m_pTrimLoops)
            m_pTrimLoops->ScanLineCrossings(line, acrossU ? 1 : 0, cuts);
        else if (acrossU)
            cuts = {bounds.xmin, bounds.xmax};
        else
            cuts = {bounds.ymin, bounds.ymax};
        const int lineSpan = across.FindSpan(line);
        for (size_t c = 0; c + 1 < cuts.size(); c += 2) {
            const int first = int(std::ceil(cuts[c] + ISO_SIDE_OFFSET));
            const int last = int(std::floor(cuts[c + 1] - ISO_SIDE_OFFSET));
            for (int j = first; j <= last; ++j) {
                const int before = along.FindSpan(j - ISO_SIDE_OFFSET);
                const int after = along.FindSpan(j + ISO_SIDE_OFFSET);
                const CVertex p = acrossU ? CVertex(j, line, 0.0) : CVertex(line, j, 0.0);
                const CVektor n0 = acrossU ? NormalInSpan(p.x, p.y, before, lineSpan)
                                           : NormalInSpan(p.x, p.y, lineSpan, before);
                const CVektor n1 = acrossU ? NormalInSpan(p.x, p.y, after, lineSpan)
                                           : NormalInSpan(p.x, p.y, lineSpan, after);
                const double angle = VectorAngle(n0, n1);
                if (angle >= low && angle < high)
                    out.Add(p);
            }
        }
    }
}

CVertexArray* CSurface::IsoCurve(int type, double low, double high) const
{
    auto out = std::make_unique<CVertexArray>();
    switch (type) {
    case ISO_KINK_U:
    case ISO_KINK_V:
    case ISO_KINK_UV:
        if (type != ISO_KINK_V)
            AppendKinks(true, low, high, *out);
        if (type != ISO_KINK_U)
            AppendKinks(false, low, high, *out);
        break;
    case ISO_RADIUS_U:
    case ISO_RADIUS_V:
    case ISO_RADIUS_UV:
        for (int i = 0; i < m_nU; ++i) {
            for (int k = 0; k < m_nV; ++k) {
                for (int a = 0; a < ISO_GRID; ++a) {
                    for (int b = 0; b < ISO_GRID; ++b) {
                        const CVertex p(i + ISO_GRID_START + a * ISO_GRID_STEP, k + ISO_GRID_START + b * ISO_GRID_STEP,
                                        0.0);
                        auto inRange = [&](double r) { return r >= low && r < high; };
                        // Both radii (kind 5) record the point once per
                        // direction whose radius lies in the range.
                        if (type != ISO_RADIUS_V && inRange(CurvatureRadiusU(p)))
                            out->Add(p);
                        if (type != ISO_RADIUS_U && inRange(CurvatureRadiusV(p)))
                            out->Add(p);
                    }
                }
            }
        }
        break;
    default:
        break;
    }
    return out.release();
}

// ---------------------------------------------------------------- projection

namespace {

// One direction of the grid search's window.
struct GridWindow {
    double low;
    double high;
    bool movedDown = false;
    bool movedUp = false;

    double Middle() const { return 0.5 * (low + high); }
    double Half() const { return 0.5 * (high - low); }

    // Moves or shrinks the window by where the nearest sample lay (0 low,
    // 1 middle, 2 high); a move two iterations in a row is a full width.
    void Update(int at, double start, double end)
    {
        const double r = Half();
        const double middle = Middle();
        if (at == 0) {
            high = middle;
            low = std::max(low - r * (movedDown ? 2.0 : 1.0), start);
            movedDown = true;
            movedUp = false;
        } else if (at == 2) {
            low = middle;
            high = std::min(high + r * (movedUp ? 2.0 : 1.0), end);
            movedUp = true;
            movedDown = false;
        } else {
            const double l = 0.5 * (low + middle);
            high = 0.5 * (middle + high);
            low = l;
            movedDown = movedUp = false;
        }
    }
};

} // namespace

CVertex CSurface::ProjectPointGrid(const CVertex& start, const CVertex& target, int* remaining) const
{
    const CBox2D knots = GetKnotBounds();
    GridWindow wu{m_KnotsU.PrevBreakpoint(start.x), m_KnotsU.NextBreakpoint(start.x)};
    GridWindow wv{m_KnotsV.PrevBreakpoint(start.y), m_KnotsV.NextBreakpoint(start.y)};
    int left = 0;
    for (int it = 1; it <= GRID_ITERATIONS; ++it) {
        const bool last = std::fabs(wu.Half()) + std::fabs(wv.Half()) <= CONVERGED;
        const double us[3] = {wu.low, wu.Middle(), wu.high};
        const double vs[3] = {wv.low, wv.Middle(), wv.high};
        int bestU = 0;
        int bestV = 0;
        double best = 0.0;
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                const double d = SquaredDistance(PointAt(us[i], vs[j]), target);
                if ((i == 0 && j == 0) || d < best) {
                    best = d;
                    bestU = i;
                    bestV = j;
                }
            }
        }
        wu.Update(bestU, knots.xmin, knots.xmax);
        wv.Update(bestV, knots.ymin, knots.ymax);
        if (last) {
            left = GRID_ITERATIONS + 1 - it;
            break;
        }
    }
    if (remaining)
        *remaining = left;
    return CVertex(wu.Middle(), wv.Middle(), 0.0);
}

namespace {

// One Newton step in one parameter, limited to the next breakpoint in its
// direction and to the parameter range; a closed direction at its end wraps
// to the other end. sign remembers the direction.
double StepParam(const CKnotenvektor& knots, double x, double d, bool closed, double start, double end,
                 int& sign)
{
    double next = x + d;
    if (d > 0.0) {
        sign = 1;
        const double w = knots.NextBreakpoint(x);
        if (w > x)
            next = std::min(next, w);
        else if (closed && next > w)
            next = start;
        return std::min(next, end);
    }
    sign = -1;
    const double w = knots.PrevBreakpoint(x);
    if (w < x)
        next = std::max(next, w);
    else if (closed && next < w)
        next = end;
    return std::max(next, start);
}

} // namespace

CVertex CSurface::ProjectPoint(const CVertex& start, const CVertex& target, int* remaining) const
{
    const CBox2D knots = GetKnotBounds();
    double u = start.x;
    double v = start.y;
    int su = 1;
    int sv = 1;
    for (int a = NEWTON_ITERATIONS; a > 0; --a) {
        CVektor d[5];
        SecondDerivatives(u, v, d);
        const double h = DotProduct(d[0], d[0]);
        const double l = DotProduct(d[1], d[1]);
        double du = 0.0;
        double dv = 0.0;
        bool newton = std::min(h, l) / (std::max(h, l) + RATIO_EPS) > DEGENERATE_RATIO;
        if (newton) {
            const CVektor e = PointAt(u, v) - target;
            const double A = DotProduct(e, d[0]);
            const double B = DotProduct(e, d[1]);
            const double C = DotProduct(e, d[2]);
            const double D = DotProduct(e, d[3]);
            const double E = DotProduct(e, d[4]);
            const double H = DotProduct(d[0], d[1]) + D;
            const double N = (l + E) * (h + C) - H * H;
            // A vanishing N (a target at a centre of curvature) has no
            // Newton step: the grid search gives one instead.
            if (N != 0.0) {
                du = (H * B - (l + E) * A) / N;
                dv = (H * A - (h + C) * B) / N;
            }
            newton = N != 0.0 && std::isfinite(du) && std::isfinite(dv);
        }
        if (!newton) {
            int left = 0;
            const CVertex g = ProjectPointGrid(CVertex(u, v, 0.0), target, &left);
            if (left > 0) {
                if (remaining)
                    *remaining = left;
                return g;
            }
            du = g.x - u;
            dv = g.y - v;
        }
        const double damping = a / 100.0;
        if ((du > 0.0 ? 1 : -1) != su)
            du *= damping;
        if ((dv > 0.0 ? 1 : -1) != sv)
            dv *= damping;
        const double nu = StepParam(m_KnotsU, u, du, m_ClosedU != 0, knots.xmin, knots.xmax, su);
        const double nv = StepParam(m_KnotsV, v, dv, m_ClosedV != 0, knots.ymin, knots.ymax, sv);
        const double change = std::fabs(nu - u) + std::fabs(nv - v);
        u = nu;
        v = nv;
        if (change <= CONVERGED) {
            if (remaining)
                *remaining = a;
            return CVertex(u, v, 0.0);
        }
    }
    if (remaining)
        *remaining = 0;
    return CVertex(u, v, 0.0);
}

CVertex CSurface::ProjectPointByFrame(const CVertex& target, const CVertex& start) const
{
    double u = start.x;
    double v = start.y;
    for (int k = 0; k < FRAME_ITERATIONS; ++k) {
        const double f = 1.0 - FRAME_DAMPING * k;
        CVektor frame[3];
        TangentFrame(u, v, frame);
        const CVektor s = SolveLinear3(frame[0], frame[1], frame[2], target - PointAt(u, v));
        double nu = u + f * s.x;
        nu = f * s.x < 0.0 ? std::max(nu, m_KnotsU.PrevBreakpoint(u)) : std::min(nu, m_KnotsU.NextBreakpoint(u));
        double nv = v + f * s.y;
        nv = f * s.y < 0.0 ? std::max(nv, m_KnotsV.PrevBreakpoint(v)) : std::min(nv, m_KnotsV.NextBreakpoint(v));
        const double change = std::fabs(nu - u) + std::fabs(nv - v);
        u = nu;
        v = nv;
        if (change <= CONVERGED)
            break;
    }
    return CVertex(u, v, 0.0);
}
