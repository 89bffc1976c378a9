// CSurface: 3D boundary curves lying on the surface become trim loops.
// Each curve is sampled, the samples are projected onto the surface, the
// parameter polyline is unwrapped across the seams of a closed surface and
// cut where it crosses one,
// refined where its image strays from the curve, tidied and inserted into
// the triangle mesh as constraint edges; the mesh's boundary then becomes
// the set of trim loops.

#include "geometry/surfaces/CSurface.h"

#include "geometry/containers/CGroup.h"
#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/PointMatching.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CSpline.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// Sampling of a curve: points per segment by segment count (the first row
// whose limit holds; beyond the last one point).
struct SamplingRow {
    int maxSegments;
    int pointsPerSegment;
};
constexpr SamplingRow SAMPLING[] = {{2000, 5}, {3000, 4}, {4000, 3}, {5000, 2}};
constexpr int FEWEST_SAMPLES = 1;
constexpr int FIXED_SAMPLES = 5;
constexpr double SAMPLE_TOLERANCE = 0.1;
constexpr double SAMPLE_STEP = 1.0;

constexpr int PROJECT_GRID = 5;             // grid points per span for the start search
constexpr double SNAP_LIMIT = 0.001;        // largest breakpoint snap
constexpr double SNAP_SPAN_FRACTION = 1e-6; // snap relative to the span length
constexpr double SIDE_FRACTION = 1e-4;      // on a side: within this part of the end span
constexpr double ENDS_TOL = 1e-6;           // coinciding ends, points on the border
constexpr double SHORT_PARAM_LENGTH = 0.001; // image lengths below count as 0
constexpr double SEAM_JUMP = 2.0;           // image length over chord that marks a seam jump
constexpr double SEAM_TOL = 1e-6;           // bisection ends this near the seam
constexpr int SEAM_BISECTIONS = 100;        // at most this many bisection steps
constexpr double SEAM_FIT_FRACTION = 1e-6;  // of the period: on a seam, fitting into the box

constexpr int MAX_REFINEMENTS = 100;
constexpr double REFINE_PARAM_TOL = 1e-6;
constexpr double REFINE_MIN_CHORD = 0.1;
constexpr double REFINE_ANGLE = DEG_5;
constexpr double REFINE_DERIV_TOL = 1e-6;
constexpr double REFINE_WRAP_FRACTION = 0.001;
constexpr double TRIM_LOOP_TOL = 1e-6;           // Simplify and JoinPolylines
constexpr double CLOSE_GAP = 1e-4;          // below: close with a plain closing point
// A side of the parameter rectangle is a pole when its image, sampled at
// this many steps, stays within this share of the surface's size of one
// point; a curve's point that near it lies at the pole.
constexpr int POLE_SIDE_SAMPLES = 8;
constexpr double POLE_SHARE = 1e-4;

// The mesh that takes the strands of an untrimmed surface first reaches
// MESH_REGION_MARGIN of their box's size beyond it on every side (a box
// narrower than MESH_REGION_LEAST of the parameter rectangle counts as that
// wide); the loops it gives are kept when they stay within MESH_REGION_KEEP
// of that margin around the box.
constexpr double MESH_REGION_MARGIN = 0.1;
constexpr double MESH_REGION_LEAST = 0.01;
constexpr double MESH_REGION_KEEP = 0.5;

// The box of every strand's points (empty without points).
CBox2D StrandsBox(const std::vector<std::unique_ptr<CVertexMatrix>>& strands)
{
    CBox2D box;
    for (const std::unique_ptr<CVertexMatrix>& rows : strands)
        for (INT_PTR i = 0; rows && i < rows->GetSize(); ++i)
            if (const CVertexArray* row = rows->GetAt(i))
                for (INT_PTR k = 0; k < row->GetSize(); ++k)
                    box.Extend(CPoint2D((*row)[k].x, (*row)[k].y));
    return box;
}

double SpanFirst(const CKnotenvektor& k) { return k.GetSpanLength(0); }
double SpanLast(const CKnotenvektor& k) { return k.GetSpanLength(k.GetSpanCount() - 1); }

double SnapCoordinate(const CKnotenvektor& knots, double x)
{
    const double b = knots.NearestBreakpoint(x);
    const double d = std::fabs(b - x);
    if (x != b && d < SNAP_LIMIT && d < SNAP_SPAN_FRACTION * knots.GetSpanLength(knots.FindSpan(x)))
        return b;
    return x;
}

// Moves a coordinate at one end of [lo, hi] to the other end; true when moved.
bool WrapCoordinate(double& x, double lo, double hi, double tolLo, double tolHi)
{
    if (std::fabs(x - lo) < tolLo) {
        x = hi;
        return x != lo;
    }
    if (std::fabs(x - hi) < tolHi) {
        x = lo;
        return x != hi;
    }
    return false;
}

double Angle(const CVektor& d, const CVektor& chord)
{
    if (VectorLength(d) < REFINE_DERIV_TOL || VectorLength(chord) < REFINE_DERIV_TOL)
        return 0.0;
    return VectorAngle(d, chord);
}

} // namespace

int CSurface::SamplesPerSegment(int segmentCount)
{
    for (const SamplingRow& row : SAMPLING)
        if (segmentCount <= row.maxSegments)
            return row.pointsPerSegment;
    return FEWEST_SAMPLES;
}

int CSurface::AddTrimCurves(const CGeo& curves, int resetFirst)
{
    if (resetFirst)
        ClearTrimLoops();
    // Every curve's strands first: they do not depend on the mesh.
    std::vector<std::unique_ptr<CVertexMatrix>> strands;
    if (curves.IsGroupArray()) {
        const CGeoArray& members = static_cast<const CGroupArray&>(curves).GetMembers();
        for (INT_PTR i = 0; i < members.GetSize(); ++i)
            if (const CGeo* member = members.GetAt(i))
                strands.push_back(TrimCurveStrands(*member));
    } else if (curves.IsSpline()) {
        strands.push_back(TrimCurveStrands(curves));
    }
    auto insert = [&] {
        for (const std::unique_ptr<CVertexMatrix>& s : strands)
            InsertMeshConstraints(s.get());
    };
    const CBox2D box = StrandsBox(strands);
    if (!m_pMesh && GetTrimKind() != TRIM_TRIMMED && !box.IsEmpty()) {
        // An untrimmed surface is meshed first only around the strands:
        // when the region they bound stays well inside that part, the rest
        // of the surface would be cut away. A region that reaches further
        // (bounded by the surface's own border, or a hole without an outer
        // loop) takes the mesh of the whole surface after all.
        const CBox2D knots = GetKnotBounds();
        const double du =
            MESH_REGION_MARGIN * std::max(box.xmax - box.xmin, MESH_REGION_LEAST * (knots.xmax - knots.xmin));
        const double dv =
            MESH_REGION_MARGIN * std::max(box.ymax - box.ymin, MESH_REGION_LEAST * (knots.ymax - knots.ymin));
        CBox2D region = box;
        region.AddToBounds(-du, du, -dv, dv);
        CBox2D inner = box;
        inner.AddToBounds(-MESH_REGION_KEEP * du, MESH_REGION_KEEP * du, -MESH_REGION_KEEP * dv,
                          MESH_REGION_KEEP * dv);
        TriangulateForConstraints(region);
        insert();
        if (TrimLoopsFromMeshWithin(inner))
            return 1;
        FreeTriangleTree();
        FreeMesh();
    }
    if (!m_pMesh)
        TriangulateForConstraints();
    insert();
    return TrimLoopsFromMesh();
}

void CSurface::KeepTrimSourceCurve(const CGeo& curve)
{
    m_TrimSourceCurves.clear();
    if (const auto* chain = dynamic_cast<const CCseg*>(&curve))
        m_TrimSourceCurves.push_back(std::make_unique<CCseg>(*chain));
}

void CSurface::TransformTrimSourceCurves(const CTransMatrix& m)
{
    for (const std::unique_ptr<CCseg>& curve : m_TrimSourceCurves)
        curve->Transform(m);
}

namespace {

// An exact loop: its chain lies in the face within this distance, and the
// box of its samples and that of the held loop's points agree within it
// (the loop was sampled from the chain, so both boxes are the same but
// for rounding and the clamping of loops to the parameter rectangle).
constexpr double EXACT_LOOP_TOL = 1e-3;
// Corners of the face this near to a parallelogram (relative to its size)
// make (u, v) an affine function of the point.
constexpr double PARALLELOGRAM_TOL = 1e-9;
// Ends of the chain closer than this in model space are made to meet; a
// wider gap is closed by a straight segment, as the loop's polyline is.
constexpr double EXACT_LOOP_CLOSE_GAP = 1e-3;

// The affine map of a flat bilinear patch from a point of its plane to its
// parameters (u, v, 0).
struct AffineFaceMap {
    CVertex origin;
    CVektor e1, e2, normal;
    double g11 = 0.0, g12 = 0.0, g22 = 0.0, det = 0.0;
    CBox2D knots;

    CVertex ToParams(const CVertex& p) const
    {
        const CVektor d = p - origin;
        const double a = DotProduct(d, e1);
        const double b = DotProduct(d, e2);
        const double s = (g22 * a - g12 * b) / det;
        const double t = (g11 * b - g12 * a) / det;
        return CVertex(knots.xmin + s * (knots.xmax - knots.xmin), knots.ymin + t * (knots.ymax - knots.ymin), 0.0);
    }
    double Height(const CVertex& p) const { return DotProduct(p - origin, normal); }
};

// The map of a surface that is one bilinear patch with parallelogram
// corners; false for any other surface.
bool FlatFaceMap(const CSurface& surface, AffineFaceMap& map)
{
    const auto* bezier = dynamic_cast<const CBezSurf*>(&surface);
    if (!bezier || bezier->m_PatchCount != 1 || bezier->m_nU != 1 || bezier->m_nV != 1)
        return false;
    const CPatch* patch = bezier->GetPatchAt(0, 0);
    if (!patch || patch->GetCountU() != 2 || patch->GetCountV() != 2)
        return false;
    const CVertex p00 = patch->GetControlPoint(0, 0);
    const CVertex p10 = patch->GetControlPoint(1, 0);
    const CVertex p01 = patch->GetControlPoint(0, 1);
    const CVertex p11 = patch->GetControlPoint(1, 1);
    map.origin = p00;
    map.e1 = p10 - p00;
    map.e2 = p01 - p00;
    const CVektor n = CrossProduct(map.e1, map.e2);
    const double size = std::max(VectorLength(map.e1), VectorLength(map.e2));
    const double area = VectorLength(n);
    if (!(area > 0.0) || PointDistance(p11, CVertex(p10.x + map.e2.x, p10.y + map.e2.y, p10.z + map.e2.z)) >
                             PARALLELOGRAM_TOL * size)
        return false;
    map.normal = CVektor(n.x / area, n.y / area, n.z / area);
    map.g11 = DotProduct(map.e1, map.e1);
    map.g12 = DotProduct(map.e1, map.e2);
    map.g22 = DotProduct(map.e2, map.e2);
    map.det = map.g11 * map.g22 - map.g12 * map.g12;
    map.knots = surface.GetKnotBounds();
    return map.det > 0.0;
}

CBox3D BoxOfPoints(const CVertexArray& points)
{
    CBox3D box;
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        box.Extend(points[i]);
    return box;
}

bool BoxesAgree(const CBox3D& a, const CBox3D& b, double tol)
{
    return std::fabs(a.xmin - b.xmin) <= tol && std::fabs(a.xmax - b.xmax) <= tol &&
           std::fabs(a.ymin - b.ymin) <= tol && std::fabs(a.ymax - b.ymax) <= tol &&
           std::fabs(a.zmin - b.zmin) <= tol && std::fabs(a.zmax - b.zmax) <= tol;
}

} // namespace

bool CSurface::GetExactTrimLoop(int i, std::unique_ptr<CCseg>& model, std::unique_ptr<CCseg>& param) const
{
    model.reset();
    param.reset();
    const CVertexArray* loop = GetTrimLoop(i);
    AffineFaceMap map;
    if (GetTrimLoopCount() != 1 || m_TrimSourceCurves.size() != 1 || !loop || loop->GetSize() < 4 ||
        !FlatFaceMap(*this, map))
        return false;
    auto chain = std::make_unique<CCseg>(*m_TrimSourceCurves.front());
    if (chain->m_PointCount < 2)
        return false;
    for (int k = 0; k < chain->m_PointCount; ++k)
        if (std::fabs(map.Height(chain->GetControlPoint(k))) > EXACT_LOOP_TOL)
            return false;
    // The loop must still be the one made from the chain.
    const std::unique_ptr<CVertexArray> samples(
        chain->ToPolyline(SamplesPerSegment(chain->m_SegmentCount), SAMPLE_TOLERANCE, SAMPLE_STEP));
    const std::unique_ptr<CVertexArray> loopPoints(ParamToPoints(*loop));
    if (!samples || !loopPoints || !BoxesAgree(BoxOfPoints(*samples), BoxOfPoints(*loopPoints), EXACT_LOOP_TOL))
        return false;
    const double gap = PointDistance(chain->GetStartPoint(), chain->GetEndPoint());
    if (gap >= EXACT_LOOP_CLOSE_GAP)
        chain->CloseWithLine(EXACT_LOOP_CLOSE_GAP);
    else if (gap > 0.0)
        chain->SetControlPoint(chain->m_PointCount - 1, chain->GetStartPoint());
    // Bezier chains keep their shape under affine maps: the image of the
    // control points is the exact image of the chain.
    auto image = std::make_unique<CCseg>(*chain);
    for (int k = 0; k < image->m_PointCount; ++k)
        image->SetControlPoint(k, map.ToParams(chain->GetControlPoint(k)));
    const std::unique_ptr<CVertexArray> imagePoints(
        image->ToPolyline(SamplesPerSegment(image->m_SegmentCount), SAMPLE_TOLERANCE, SAMPLE_STEP));
    if (!imagePoints || imagePoints->GetSize() < 3)
        return false;
    if ((imagePoints->AreaXY() > 0.0) != (loop->AreaXY() > 0.0)) {
        chain->Reverse();
        image->Reverse();
    }
    model = std::move(chain);
    param = std::move(image);
    return true;
}

namespace {
int SegmentCountOf(const CGeo& curve)
{
    const auto* spline = dynamic_cast<const CSpline*>(&curve);
    return spline ? spline->m_SegmentCount : 0;
}
} // namespace

std::unique_ptr<CVertexMatrix> CSurface::TrimCurveStrands(const CGeo& curve) const
{
    std::unique_ptr<CVertexArray> polyline(
        curve.ToPolyline(SamplesPerSegment(SegmentCountOf(curve)), SAMPLE_TOLERANCE, SAMPLE_STEP));
    if (!polyline || polyline->GetSize() == 0)
        return nullptr;
    return std::unique_ptr<CVertexMatrix>(MapCurveToParamLoops(*polyline));
}

void CSurface::AddTrimCurve(const CGeo& curve)
{
    if (std::unique_ptr<CVertexMatrix> strands = TrimCurveStrands(curve))
        InsertMeshConstraints(strands.get());
}

void CSurface::AddTrimCurveFixed(const CGeo& curve)
{
    std::unique_ptr<CVertexArray> polyline(curve.ToPolyline(FIXED_SAMPLES, SAMPLE_TOLERANCE, SAMPLE_STEP));
    if (!polyline || polyline->GetSize() == 0)
        return;
    std::unique_ptr<CVertexMatrix> strands(MapCurveToParamLoops(*polyline));
    InsertMeshConstraints(strands.get());
}

namespace {
// A side of the knot rectangle whose image is one point (the pole of a
// sphere or of a surface of revolution whose profile meets the axis).
struct PoleSide {
    int free;       // the parameter running along the side: 0 u, 1 v
    double border;  // the other parameter's value on the side
    CVertex point;  // the side's image
};

double& ParamCoordinate(CVertex& uv, int which) { return which == 0 ? uv.x : uv.y; }

// The sides of the surface that collapse to a point: every sample along the
// side lies within tol of the first one.
std::vector<PoleSide> FindPoleSides(const CSurface& surface, double tol)
{
    const CBox2D r = surface.GetKnotBounds();
    struct Side {
        int free;
        double border;
    };
    const Side sides[] = {{0, r.ymin}, {0, r.ymax}, {1, r.xmin}, {1, r.xmax}};
    std::vector<PoleSide> poles;
    for (const Side& side : sides) {
        const double lo = side.free == 0 ? r.xmin : r.ymin;
        const double hi = side.free == 0 ? r.xmax : r.ymax;
        auto at = [&](double t) {
            const double x = lo + t * (hi - lo);
            return side.free == 0 ? surface.PointAt(x, side.border) : surface.PointAt(side.border, x);
        };
        const CVertex first = at(0.0);
        bool collapsed = std::isfinite(first.x) && std::isfinite(first.y) && std::isfinite(first.z);
        for (int k = 1; k <= POLE_SIDE_SAMPLES && collapsed; ++k)
            collapsed = PointDistance(at(double(k) / POLE_SIDE_SAMPLES), first) <= tol;
        if (collapsed)
            poles.push_back({side.free, side.border, first});
    }
    return poles;
}

// A point of a curve at a pole projects to an arbitrary parameter along the
// pole's side (every value of it meets there). The loop must run along that
// side instead, from the value of the incoming curve to that of the outgoing
// one, else it cuts a corner off the face: such a point is put on the side
// with the value of the point before it and, where the curve goes on along
// another value, a second point with the value of the point after it. A
// curve that ends at the pole ends on the side; the triangulation's border
// then joins it to the next curve.
void SpreadPolePoints(const CSurface& surface, const CVertexArray& points3D, CVertexArray& params)
{
    if (params.GetSize() != points3D.GetSize())
        return;
    // The surface's size: the box of a coarse grid of its points.
    std::unique_ptr<CVertexMatrix> grid(surface.ParamGrid(PROJECT_GRID, PROJECT_GRID));
    std::unique_ptr<CVertexArray> gridPoints(surface.ParamToPoints(CVertexArray(*grid)));
    CBox3D box;
    for (INT_PTR k = 0; k < gridPoints->GetSize(); ++k)
        box.Extend((*gridPoints)[k]);
    const double tol = POLE_SHARE * box.MaxExtent();
    const std::vector<PoleSide> poles = FindPoleSides(surface, tol);
    const int n = int(params.GetSize());
    if (poles.empty() || n == 0)
        return;
    // The pole side of each point, or -1.
    std::vector<int> pole(size_t(n), -1);
    bool any = false;
    for (int i = 0; i < n; ++i)
        for (size_t k = 0; k < poles.size() && pole[size_t(i)] < 0; ++k)
            if (PointDistance(points3D[i], poles[k].point) <= tol) {
                pole[size_t(i)] = int(k);
                any = true;
            }
    if (!any)
        return;
    const bool closed = n > 2 && PointDistance(points3D[0], points3D[n - 1]) <= tol;
    // The nearest point off the pole from i in the step's direction (around
    // the loop when it is closed), or -1.
    auto neighbour = [&](int i, int step) {
        int j = i;
        for (int k = 0; k < n; ++k) {
            j += step;
            if (closed) {
                // The last point of a closed curve is its first one.
                if (j < 0)
                    j = n - 2;
                else if (j > n - 2)
                    j = 0;
            } else if (j < 0 || j >= n) {
                return -1;
            }
            if (pole[size_t(j)] < 0)
                return j;
        }
        return -1;
    };
    CVertexArray spread;
    spread.SetSize(0, n + 2);
    for (int i = 0; i < n; ++i) {
        if (pole[size_t(i)] < 0) {
            spread.Add(params[i]);
            continue;
        }
        if (closed && i == n - 1 && spread.GetSize() > 0) {
            spread.Add(spread[0]);
            continue;
        }
        // A run of points at the pole gives its points once, at its end
        // (the closing point of a closed curve ends no run).
        if (i + 1 < n - (closed ? 1 : 0) && pole[size_t(i + 1)] == pole[size_t(i)])
            continue;
        const PoleSide& side = poles[size_t(pole[size_t(i)])];
        const int other = 1 - side.free;
        CVertex p = params[i];
        ParamCoordinate(p, other) = side.border;
        const int before = neighbour(i, -1);
        const int after = neighbour(i, +1);
        if (before >= 0) {
            CVertex q = p;
            ParamCoordinate(q, side.free) = ParamCoordinate(params[before], side.free);
            spread.Add(q);
        }
        if (after >= 0) {
            CVertex q = p;
            ParamCoordinate(q, side.free) = ParamCoordinate(params[after], side.free);
            if (before < 0 || std::fabs(ParamCoordinate(q, side.free) -
                                        ParamCoordinate(spread[spread.GetSize() - 1], side.free)) > REFINE_PARAM_TOL)
                spread.Add(q);
        }
        if (before < 0 && after < 0)
            spread.Add(p);
    }
    params = spread;
}
} // namespace

CVertexMatrix* CSurface::MapCurveToParamLoops(const CVertexArray& points3D) const
{
    std::unique_ptr<CVertexArray> params(ProjectPolyline(points3D));
    SpreadPolePoints(*this, points3D, *params);
    std::unique_ptr<CVertexMatrix> strands(UnwrapAcrossSeams(*params));
    params.reset();
    for (INT_PTR i = 0; i < strands->GetSize(); ++i) {
        RefineParamPolyline(*strands->GetAt(i));
        strands->GetAt(i)->Simplify(TRIM_LOOP_TOL);
    }
    JoinPolylines(*strands, TRIM_LOOP_TOL);
    CloseOpenLoops(*strands);
    return strands.release();
}

CVertexArray* CSurface::ProjectPolyline(const CVertexArray& points3D) const
{
    const int n = int(points3D.GetSize());
    auto out = std::make_unique<CVertexArray>();
    if (n == 0)
        return out.release();
    std::unique_ptr<CVertexMatrix> grid(ParamGrid(PROJECT_GRID, PROJECT_GRID));
    const CVertexArray gridParams(*grid);
    std::unique_ptr<CVertexArray> gridPoints(ParamToPoints(gridParams));
    std::unique_ptr<CUIntArray> nearest(points3D.FindNearestIn(*gridPoints));
    out->SetSize(n);
    CVertex s = gridParams[(*nearest)[0]];
    for (int i = 0; i < n; ++i) {
        const CVertex& q = points3D[i];
        const UINT g = (*nearest)[i];
        if (PointDistance(q, PointAt(s.x, s.y)) > PointDistance(q, (*gridPoints)[g]))
            s = gridParams[g];
        s = SnapToBreakpoints(ProjectPoint(s, q, nullptr));
        (*out)[i] = s;
    }
    return out.release();
}

CVertex CSurface::SnapToBreakpoints(const CVertex& uv) const
{
    return CVertex(SnapCoordinate(m_KnotsU, uv.x), SnapCoordinate(m_KnotsV, uv.y), uv.z);
}

int CSurface::GetSeamSide(const CVertex& uv) const
{
    const CBox2D r = GetKnotBounds();
    if (std::fabs(r.xmin - uv.x) < SIDE_FRACTION * SpanFirst(m_KnotsU))
        return SIDE_U_START;
    if (std::fabs(r.xmax - uv.x) < SIDE_FRACTION * SpanLast(m_KnotsU))
        return SIDE_U_END;
    if (std::fabs(r.ymin - uv.y) < SIDE_FRACTION * SpanFirst(m_KnotsV))
        return SIDE_V_START;
    if (std::fabs(r.ymax - uv.y) < SIDE_FRACTION * SpanLast(m_KnotsV))
        return SIDE_V_END;
    return 0;
}

int CSurface::WrapAcrossSeam(CVertex& uv) const
{
    const CBox2D r = GetKnotBounds();
    bool changed = false;
    if (m_ClosedU)
        changed |= WrapCoordinate(uv.x, r.xmin, r.xmax, SIDE_FRACTION * SpanFirst(m_KnotsU),
                                  SIDE_FRACTION * SpanLast(m_KnotsU));
    if (m_ClosedV)
        changed |= WrapCoordinate(uv.y, r.ymin, r.ymax, SIDE_FRACTION * SpanFirst(m_KnotsV),
                                  SIDE_FRACTION * SpanLast(m_KnotsV));
    return changed ? 1 : 0;
}

CVertex CSurface::FindSeamCrossing(const CVertex& a, const CVertex& b) const
{
    if (!IsClosed())
        return a;
    const CBox2D r = GetKnotBounds();
    CVertex first = a;
    CVertex second = b;
    if (m_ClosedU && a.x > b.x)
        std::swap(first, second);
    if (m_ClosedV && first.y > second.y)
        std::swap(first, second);
    CVertex p1 = PointAt(first.x, first.y);
    CVertex p2 = PointAt(second.x, second.y);
    CVertex x = first;
    // The bisection stops near the seam, when its interval no longer
    // shrinks (a degenerate segment) or after a fixed number of steps.
    double interval = DBL_MAX;
    for (int step = 0; step < SEAM_BISECTIONS; ++step) {
        x = ProjectPoint(x, CVertex(p1, p2, 0.5), nullptr);
        const CVertex px = PointAt(x.x, x.y);
        const double du0 = std::fabs(x.x - r.xmin);
        const double du1 = std::fabs(x.x - r.xmax);
        const double dv0 = std::fabs(x.y - r.ymin);
        const double dv1 = std::fabs(x.y - r.ymax);
        bool sideTwo = m_ClosedU && du0 > du1;
        if (m_ClosedV && dv0 > dv1)
            sideTwo = true;
        if (sideTwo) {
            second = x;
            p2 = px;
        } else {
            first = x;
            p1 = px;
        }
        const double e = m_ClosedU ? std::min(du0, du1) : std::min(dv0, dv1);
        if (e <= SEAM_TOL)
            break;
        const double now = PointDistance(p1, p2);
        if (!(now < interval))
            break;
        interval = now;
    }
    return x;
}

namespace {
// The stretch first..last of the strand (wrapping past the end when last <
// first) as a new strand, when it holds two points or more.
void AppendStretch(const CVertexArray& s, int first, int last, CVertexMatrix& out)
{
    std::unique_ptr<CVertexArray> part(s.ExtractRange(first, last));
    if (part && part->GetSize() > 1)
        out.Add(std::move(part));
}
} // namespace

CVertexMatrix* CSurface::SplitAtSeams(const CVertexArray& params) const
{
    auto result = std::make_unique<CVertexMatrix>();
    result->Add(std::make_unique<CVertexArray>(params));
    if (!IsClosed())
        return result.release();
    const CBox2D r = GetKnotBounds();
    const double cu = 0.5 * (r.xmin + r.xmax);
    const double cv = 0.5 * (r.ymin + r.ymax);
    auto offset = [&](const CVertex& p) {
        double d = 0.0;
        if (m_ClosedU)
            d += (p.x - cu) * (p.x - cu);
        if (m_ClosedV)
            d += (p.y - cv) * (p.y - cv);
        return d;
    };
    for (INT_PTR k = 0; k < result->GetSize(); ++k) {
        CVertexArray& s = *result->GetAt(k);
        int n = int(s.GetSize());
        if (n < 2)
            continue;
        auto isClosed = [&] {
            return GetSeamSide(s[0]) == 0 && PointDistance(s[0], s[n - 1]) <= ENDS_TOL;
        };
        bool closedStrand = isClosed();
        int start = 0;
        double best = DBL_MAX;
        for (int i = 0; i + 1 < n; ++i) {
            const double d = offset(s[i]) + offset(s[i + 1]);
            if (d < best) {
                best = d;
                start = i;
            }
        }
        int low = start;
        int high = start + 1;
        int dir = 1;
        int cur = start;
        bool cutPending = false;
        for (int steps = 0; steps < n; ++steps) {
            // A closed strand stores its first point twice: its walk runs
            // over the n - 1 distinct points.
            const int m = closedStrand ? n - 1 : n;
            int next = cur + dir;
            if (closedStrand) {
                next = (next + m) % m;
            } else if (next >= n) {
                dir = -1;
                cur = start;
                next = start - 1;
            }
            if (next < 0)
                break;
            if (dir > 0 && steps > 0 && next == start)
                break;
            // Walking back round a closed strand ends where the forward walk
            // stopped: the stretch between is the whole strand.
            if (dir < 0 && closedStrand && cutPending && next == high)
                break;
            const CVertex& A = s[cur];
            CVertex B = s[next];
            double L = ParamLengthOf(A, B);
            if (L < SHORT_PARAM_LENGTH)
                L = 0.0;
            const double chord = PointDistance(PointAt(A.x, A.y), PointAt(B.x, B.y));
            if (L > SEAM_JUMP * chord) {
                if (WrapAcrossSeam(B)) {
                    s[next] = B;
                    if (closedStrand && (next == 0 || next == n - 1))
                        closedStrand = isClosed();
                } else if (GetSeamSide(A) || GetSeamSide(B)) {
                    if (dir > 0 && !cutPending) {
                        cutPending = true;
                        dir = -1;
                        cur = start;
                        continue;
                    }
                    cutPending = true;
                    break;
                } else {
                    CVertex x = FindSeamCrossing(A, B);
                    if (PointDistance(x, B) < PointDistance(x, A))
                        WrapAcrossSeam(x);
                    // Between A and B: before B walking forward (before the
                    // closing copy of the first point when B wrapped), before A
                    // walking backward.
                    const int at = dir > 0 ? cur + 1 : cur;
                    s.InsertAt(at, x);
                    ++n;
                    for (int* index : {&start, &low, &high})
                        if (*index >= at)
                            ++*index;
                    if (next >= at)
                        ++next;
                }
            }
            if (dir > 0)
                high = next;
            else
                low = next;
            cur = next;
        }
        if (!cutPending)
            continue;
        // The strand is cut between the marks.
        std::unique_ptr<CVertexArray> whole(result->GetAt(k));
        std::unique_ptr<CVertexArray> middle(whole->ExtractRange(low, high));
        if (!middle)
            middle = std::make_unique<CVertexArray>();
        result->SetAt(k, middle.release());
        if (closedStrand) {
            // Marks next to each other across the cut leave only the cut
            // segment between them.
            if ((high + 1) % (n - 1) != low % (n - 1))
                AppendStretch(*whole, high, low, *result);
        } else {
            if (low > 0)
                AppendStretch(*whole, 0, low - 1, *result);
            if (high < n - 1)
                AppendStretch(*whole, high + 1, n - 1, *result);
        }
    }
    return result.release();
}

namespace {
// The directions of the parameter plane.
constexpr int PARAM_DIRECTIONS = 2;
using ParamPoint = std::array<double, PARAM_DIRECTIONS>;
// A segment's cell along a direction that lies on a cell border.
constexpr long CELL_UNKNOWN = LONG_MIN;
} // namespace

CVertexMatrix* CSurface::UnwrapAcrossSeams(const CVertexArray& params) const
{
    auto result = std::make_unique<CVertexMatrix>();
    const int n = int(params.GetSize());
    // A point that is no number (a projection that failed) leaves the
    // polyline as it stands.
    bool finite = true;
    for (int i = 0; i < n && finite; ++i)
        finite = std::isfinite(params[i].x) && std::isfinite(params[i].y);
    if (!IsClosed() || n < 2 || !finite) {
        result->Add(std::make_unique<CVertexArray>(params));
        return result.release();
    }
    const CBox2D r = GetKnotBounds();
    const double lo[PARAM_DIRECTIONS] = {r.xmin, r.ymin};
    const double hi[PARAM_DIRECTIONS] = {r.xmax, r.ymax};
    // Period 0: the direction is open and left as it stands.
    const double period[PARAM_DIRECTIONS] = {m_ClosedU ? r.xmax - r.xmin : 0.0, m_ClosedV ? r.ymax - r.ymin : 0.0};
    if (!(std::isfinite(period[0]) && std::isfinite(period[1]) && period[0] >= 0.0 && period[1] >= 0.0)) {
        result->Add(std::make_unique<CVertexArray>(params));
        return result.release();
    }
    double tol[PARAM_DIRECTIONS];
    for (int d = 0; d < PARAM_DIRECTIONS; ++d)
        tol[d] = SEAM_FIT_FRACTION * period[d];

    // Unwrapped: each point at the period nearest its predecessor.
    std::vector<ParamPoint> pts(static_cast<size_t>(n));
    std::vector<double> z(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ParamPoint p = {params[i].x, params[i].y};
        z[size_t(i)] = params[i].z;
        for (int d = 0; d < PARAM_DIRECTIONS; ++d)
            if (period[d] > 0.0 && i > 0)
                p[size_t(d)] -= std::round((p[size_t(d)] - pts[size_t(i) - 1][size_t(d)]) / period[d]) * period[d];
        pts[size_t(i)] = p;
    }
    // Moved by whole periods so that the polyline lies in the box when it
    // fits, else so that its first point does; a coordinate within the
    // tolerance of a seam lies on it.
    bool crosses = false;
    for (int d = 0; d < PARAM_DIRECTIONS; ++d) {
        if (!(period[d] > 0.0))
            continue;
        const size_t k = size_t(d);
        double a = DBL_MAX, b = -DBL_MAX;
        for (const ParamPoint& p : pts)
            a = std::min(a, p[k]), b = std::max(b, p[k]);
        double shift = std::ceil((lo[d] - tol[d] - a) / period[d]) * period[d];
        if (!(b + shift <= hi[d] + tol[d])) {
            crosses = true;
            shift = -std::floor((pts[0][k] - lo[d]) / period[d]) * period[d];
        }
        for (ParamPoint& p : pts) {
            p[k] += shift;
            const double seam = lo[d] + std::round((p[k] - lo[d]) / period[d]) * period[d];
            if (std::fabs(p[k] - seam) <= tol[d])
                p[k] = seam;
        }
    }
    if (!crosses) {
        auto strand = std::make_unique<CVertexArray>();
        strand->SetSize(n);
        for (int i = 0; i < n; ++i)
            (*strand)[i] = CVertex(pts[size_t(i)][0], pts[size_t(i)][1], z[size_t(i)]);
        result->Add(std::move(strand));
        return result.release();
    }

    // Every crossing of a seam becomes a point of the polyline, so that
    // each segment lies in one cell (one copy of the box).
    std::vector<ParamPoint> cut;
    std::vector<double> cutZ;
    cut.reserve(pts.size());
    cutZ.reserve(pts.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            const ParamPoint& A = pts[size_t(i) - 1];
            const ParamPoint& B = pts[size_t(i)];
            std::vector<std::pair<double, int>> crossings; // fraction, direction
            for (int d = 0; d < PARAM_DIRECTIONS; ++d) {
                const size_t k = size_t(d);
                if (!(period[d] > 0.0) || A[k] == B[k])
                    continue;
                const double from = std::min(A[k], B[k]), to = std::max(A[k], B[k]);
                for (double seam = lo[d] + std::floor((from - lo[d]) / period[d] + 1.0) * period[d]; seam < to;
                     seam += period[d])
                    crossings.emplace_back((seam - A[k]) / (B[k] - A[k]), d);
            }
            std::sort(crossings.begin(), crossings.end());
            for (const auto& [t, d] : crossings) {
                ParamPoint x = {A[0] + t * (B[0] - A[0]), A[1] + t * (B[1] - A[1])};
                const size_t k = size_t(d);
                x[k] = lo[d] + std::round((x[k] - lo[d]) / period[d]) * period[d];
                cut.push_back(x);
                cutZ.push_back(z[size_t(i) - 1] + t * (z[size_t(i)] - z[size_t(i) - 1]));
            }
        }
        cut.push_back(pts[size_t(i)]);
        cutZ.push_back(z[size_t(i)]);
    }
    // The cell of each segment along each direction, by its midpoint; a
    // segment along a seam takes the cell of the segment before it (of the
    // first one known for those at the start).
    const size_t segments = cut.size() - 1;
    std::vector<std::array<long, PARAM_DIRECTIONS>> cell(segments);
    for (int d = 0; d < PARAM_DIRECTIONS; ++d) {
        const size_t k = size_t(d);
        long known = CELL_UNKNOWN;
        for (size_t s = 0; s < segments; ++s) {
            long c = 0;
            if (period[d] > 0.0) {
                const double mid = 0.5 * (cut[s][k] + cut[s + 1][k]);
                const double seam = lo[d] + std::round((mid - lo[d]) / period[d]) * period[d];
                c = std::fabs(mid - seam) <= tol[d] ? CELL_UNKNOWN : long(std::floor((mid - lo[d]) / period[d]));
            }
            cell[s][k] = c;
            if (known == CELL_UNKNOWN && c != CELL_UNKNOWN)
                known = c;
        }
        if (known == CELL_UNKNOWN)
            known = 0;
        for (size_t s = 0; s < segments; ++s) {
            if (cell[s][k] == CELL_UNKNOWN)
                cell[s][k] = known;
            known = cell[s][k];
        }
    }
    // One strand per run of segments in the same cell, moved into the box.
    for (size_t s = 0; s < segments;) {
        size_t e = s;
        while (e + 1 < segments && cell[e + 1] == cell[s])
            ++e;
        auto strand = std::make_unique<CVertexArray>();
        strand->SetSize(INT_PTR(e - s + 2));
        for (size_t i = s; i <= e + 1; ++i) {
            double c[PARAM_DIRECTIONS];
            for (int d = 0; d < PARAM_DIRECTIONS; ++d) {
                const size_t k = size_t(d);
                c[d] = cut[i][k] - double(cell[s][k]) * period[d];
                if (period[d] > 0.0)
                    c[d] = std::clamp(c[d], lo[d], hi[d]);
            }
            (*strand)[INT_PTR(i - s)] = CVertex(c[0], c[1], cutZ[i]);
        }
        result->Add(std::move(strand));
        s = e + 1;
    }
    return result.release();
}

int CSurface::RefineParamPolyline(CVertexArray& params) const
{
    int inserted = 0;
    int i = 1;
    const CBox2D r = GetKnotBounds();
    while (i < params.GetSize() && inserted < MAX_REFINEMENTS) {
        const CVertex A = params[i - 1];
        const CVertex B = params[i];
        const CVertex pa = PointAt(A.x, A.y);
        const CVertex pb = PointAt(B.x, B.y);
        if (PointDistance(A, B) < REFINE_PARAM_TOL || PointDistance(pa, pb) < REFINE_MIN_CHORD) {
            ++i;
            continue;
        }
        const double d[2] = {B.x - A.x, B.y - A.y};
        const double back[2] = {-d[0], -d[1]};
        const double angleA = Angle(DirectionalDerivative(A.x, A.y, d), pb - pa);
        const double angleB = Angle(DirectionalDerivative(B.x, B.y, back), pa - pb);
        if (angleA < REFINE_ANGLE && angleB < REFINE_ANGLE) {
            ++i;
            continue;
        }
        int converged = 0;
        CVertex x = ProjectPoint(CVertex(A, B, 0.5), CVertex(pa, pb, 0.5), &converged);
        if (converged <= 0) {
            ++i;
            continue;
        }
        if (ParamLengthOf(A, x) + ParamLengthOf(x, B) > SEAM_JUMP * ParamLengthOf(A, B)) {
            if (m_ClosedU)
                WrapCoordinate(x.x, r.xmin, r.xmax, REFINE_WRAP_FRACTION * SpanFirst(m_KnotsU),
                               REFINE_WRAP_FRACTION * SpanLast(m_KnotsU));
            if (m_ClosedV)
                WrapCoordinate(x.y, r.ymin, r.ymax, REFINE_WRAP_FRACTION * SpanFirst(m_KnotsV),
                               REFINE_WRAP_FRACTION * SpanLast(m_KnotsV));
        }
        x.z = 0.0;
        params.InsertAt(i, x);
        ++inserted;
    }
    return inserted;
}

namespace {
double BorderDistance(const CVertex& p, const CBox2D& r, double& du, double& dv)
{
    du = std::min(std::fabs(p.x - r.xmin), std::fabs(p.x - r.xmax));
    dv = std::min(std::fabs(p.y - r.ymin), std::fabs(p.y - r.ymax));
    return std::min(du, dv);
}

void SnapToBorder(CVertex& p, const CBox2D& r)
{
    double du = 0.0;
    double dv = 0.0;
    if (BorderDistance(p, r, du, dv) <= 0.0)
        return;
    if (du <= dv)
        p.x = std::fabs(p.x - r.xmin) <= std::fabs(p.x - r.xmax) ? r.xmin : r.xmax;
    else
        p.y = std::fabs(p.y - r.ymin) <= std::fabs(p.y - r.ymax) ? r.ymin : r.ymax;
}
} // namespace

void CSurface::CloseOpenLoops(CVertexMatrix& strands) const
{
    const CBox2D r = GetKnotBounds();
    for (INT_PTR i = 0; i < strands.GetSize(); ++i) {
        CVertexArray& s = *strands.GetAt(i);
        if (s.GetSize() == 0)
            continue;
        const int last = int(s.GetSize()) - 1;
        const double g = PointDistance(s[0], s[last]);
        if (!(g > 0.0))
            continue;
        double du = 0.0;
        double dv = 0.0;
        const double dP = BorderDistance(s[0], r, du, dv);
        const double dQ = BorderDistance(s[last], r, du, dv);
        if (dP > g || dQ > g) {
            if (g < CLOSE_GAP)
                s.CloseLoop();
            else
                s.CloseWithCorner();
        } else {
            SnapToBorder(s[0], r);
            SnapToBorder(s[last], r);
        }
    }
}

int CSurface::CheckOpenLoopEnds(const CVertexMatrix& strands) const
{
    const CBox2D r = GetKnotBounds();
    auto onBorder = [&](const CVertex& p) {
        double du = 0.0;
        double dv = 0.0;
        return BorderDistance(p, r, du, dv) <= ENDS_TOL;
    };
    for (INT_PTR i = 0; i < strands.GetSize(); ++i) {
        const CVertexArray& s = *strands.GetAt(i);
        if (s.GetSize() == 0)
            throw CInvalidArgException();
        const CVertex& p = s[0];
        const CVertex& q = s[s.GetSize() - 1];
        if (PointDistance(p, q) <= ENDS_TOL)
            continue;
        if (!onBorder(p) || !onBorder(q))
            return 0;
    }
    return 1;
}

namespace {
// The first gap of the sorted intervals: the end e before it and the start
// f after it; false without a gap.
bool FirstGap(std::vector<std::pair<double, double>> intervals, double& e, double& f)
{
    std::sort(intervals.begin(), intervals.end());
    if (intervals.empty())
        return false;
    double reach = intervals[0].second;
    for (size_t i = 1; i < intervals.size(); ++i) {
        if (intervals[i].first > reach) {
            e = reach;
            f = intervals[i].first;
            return true;
        }
        reach = std::max(reach, intervals[i].second);
    }
    return false;
}
} // namespace

int CSurface::MoveSeamsOutOfLoop(const CVertexArray& params)
{
    if (!IsClosed())
        return 0;
    std::vector<std::pair<double, double>> us;
    std::vector<std::pair<double, double>> vs;
    bool marked = false;
    for (INT_PTR i = 1; i < params.GetSize(); ++i) {
        const CVertex& A = params[i - 1];
        const CVertex& B = params[i];
        const double d[2] = {B.x - A.x, B.y - A.y};
        const CVektor chord = PointAt(B.x, B.y) - PointAt(A.x, A.y);
        if (DotProduct(DirectionalDerivative(A.x, A.y, d), chord) < 0.0) {
            marked = true;
            continue;
        }
        us.emplace_back(std::min(A.x, B.x), std::max(A.x, B.x));
        vs.emplace_back(std::min(A.y, B.y), std::max(A.y, B.y));
    }
    if (!marked)
        return 0;
    int moved = 0;
    double e = 0.0;
    double f = 0.0;
    if (m_ClosedU && FirstGap(us, e, f)) {
        double h = m_KnotsU.NextBreakpoint(e);
        if (h > f)
            h = 0.5 * (e + f);
        InsertKnotU(h);
        moved = 1;
    }
    if (m_ClosedV && FirstGap(vs, e, f)) {
        double h = m_KnotsV.NextBreakpoint(e);
        if (h > f)
            h = 0.5 * (e + f);
        InsertKnotV(h);
        moved = 1;
    }
    return moved;
}
