// Parameter readers and builders of the trimming entities: boundaries (141),
// curves on a surface (142), bounded (143) and trimmed (144) surfaces.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "exchange/iges/IgesTrimming.h"
#include "geometry/algorithms/EdgeSampling.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CSpline.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CSurface.h"

static const IgesEntityTypeRegistration s_Boundary({IGES_BOUNDARY, "boundary", 1, &CIGSFile::ReadT141});
static const IgesEntityTypeRegistration s_CurveOnSurface({IGES_CURVE_ON_SURFACE, "curve on a parametric surface", 1,
                                                          &CIGSFile::ReadT142});
static const IgesEntityTypeRegistration s_Bounded({IGES_BOUNDED_SURFACE, "bounded surface", 5, &CIGSFile::ReadT143});
static const IgesEntityTypeRegistration s_Trimmed({IGES_TRIMMED_SURFACE, "trimmed surface", 5, &CIGSFile::ReadT144});

namespace {
// Boundary types: model space only, or parameter space too.
enum IgesBoundaryType : int {
    IGES_BOUNDARY_MODEL = 0,
    IGES_BOUNDARY_PARAMETER = 1,
};
// SENSE of a boundary curve that runs against the boundary.
constexpr int kSenseReversed = 2;
// A boundary curve's fields take a digit and a delimiter each at least:
// the curve pointer, SENSE and the count K.
constexpr int kBoundaryCurveLeastBytes = 6;

// Sampling of a planar face's boundary that is no spline: the curve's own
// chord count and tolerance, and a step that sets no limit.
constexpr int kLoopSampleCount = -1;
constexpr double kLoopSampleTolerance = 0.1;
constexpr double kLoopSampleStep = 1000.0;
// Sampling of parameter-space loops, in the parameter plane scaled by the
// surface's metric: at least one chord per segment, the chord tolerance as
// a share of the scaled knot rectangle's shorter side (of the curve's
// largest extent when that side is 0).
constexpr int kParamLoopLeastChords = 1;
constexpr double kParamLoopChordShare = 1e-4;
// The most halvings of a chord of a parameter-space edge that strays.
constexpr int kParamEdgeMostHalvings = 8;
// The metric is the mean derivative length over a grid of this many
// points per side of the knot rectangle; a shorter mean (a surface that
// degenerates in a direction) leaves that direction unscaled.
constexpr int kMetricGridPoints = 5;
constexpr double kLeastMetric = 1e-12;
// A degenerate frame axis (reference direction along the normal).
constexpr double kFrameAxisTol = 1e-12;
// Sampling of a planar face's model-space boundaries: the chord tolerance
// as a share of the boundary's largest extent, and the most halvings of a
// span of the curve (at most 256 chords a span: a quarter circle as large
// as the loop needs 64, and a wild spline of a damaged file stays bounded).
constexpr double kPlaneLoopChordShare = 1e-4;
constexpr int kPlaneLoopMostHalvings = 8;
// How many of an edge's evaluated points ahead of the last sample found
// the next sample is looked for: more than the probes (at most 257 points)
// and one placing take.
constexpr size_t kSampleSearchReach = 400;
// The most parabola steps that find where a trim edge turns back in x, y
// or z.
constexpr int kExtremeSteps = 3;
// A turning point is looked for where a parabola through the samples
// reaches farther than they do by this share of the chords around it (not
// for one close to a sample), and looked for again while the next reaches
// farther than the last by the second share.
constexpr double kExtremeLeastGain = 1e-4;
constexpr double kExtremeSettled = 1e-6;
// Where a chord is probed: its quarter, half and three-quarter parameters.
constexpr double kChordProbes[] = {0.25, 0.5, 0.75};

// The file gives a surface of revolution's loops as (t along the
// generatrix, angle); the surface built from it runs u along the angle and
// v along the generatrix reversed (its v was turned round after the
// revolve), so each point becomes (angle, v0 + v1 - t).
void RevolutionLoopToSurface(const CSurface& surface, CVertexArray& loop)
{
    const CBox2D knots = surface.GetKnotBounds();
    for (INT_PTR k = 0; k < loop.GetSize(); ++k) {
        const CVertex p = loop[k];
        loop[k] = CVertex(p.y, knots.ymin + knots.ymax - p.x, p.z);
    }
}

// The mean lengths of the surface's u and v derivatives over its knot
// rectangle, each rounded to a power of two: a parameter step of 1 in u
// moves about metric.x on the surface.
CVektor ParameterMetric(const CSurface& surface)
{
    const CBox2D knots = surface.GetKnotBounds();
    double su = 0.0, sv = 0.0;
    for (int i = 0; i < kMetricGridPoints; ++i)
        for (int j = 0; j < kMetricGridPoints; ++j) {
            const double u = knots.xmin + (knots.xmax - knots.xmin) * i / (kMetricGridPoints - 1);
            const double v = knots.ymin + (knots.ymax - knots.ymin) * j / (kMetricGridPoints - 1);
            // Both derivatives from one evaluation (the values of
            // DerivativeU and DerivativeV).
            CVektor d[2];
            surface.FirstDerivatives(u, v, d);
            su += std::sqrt(DotProduct(d[0], d[0]));
            sv += std::sqrt(DotProduct(d[1], d[1]));
        }
    su /= kMetricGridPoints * kMetricGridPoints;
    sv /= kMetricGridPoints * kMetricGridPoints;
    // Powers of two: the sampled points scaled back are exactly the
    // curve's own, so that a polyline loop written and read again keeps
    // its bytes.
    auto powerOfTwo = [](double m) {
        return std::isfinite(m) && m > kLeastMetric ? std::exp2(std::round(std::log2(m))) : 1.0;
    };
    return CVektor(powerOfTwo(su), powerOfTwo(sv), 1.0);
}

// The polyline of a parameter-space curve, sampled so that its chords stay
// near the curve on the surface: the chord tolerance applies in the
// parameter plane scaled by the surface's metric, and is a share of the
// face's narrow side. A tolerance that is a share of the curve's own size
// in the parameter plane lets the chords of a thin face (a strip 2 wide and
// 40 long, or one whose u range is a thousandth of its v range) stray
// across a large share of its width, and the trimmed face loses or gains
// that much of its area. swapped: the curve's x runs along the surface's v
// (a surface of revolution's loops); metric: the surface's
// ParameterMetric.
std::unique_ptr<CVertexArray> SampleParameterCurve(const CSurface& surface, CVektor metric, const CGeo& curve,
                                                   bool swapped)
{
    const CBox2D knots = surface.GetKnotBounds();
    double narrow = std::min((knots.xmax - knots.xmin) * metric.x, (knots.ymax - knots.ymin) * metric.y);
    if (swapped)
        metric = CVektor(metric.y, metric.x, 1.0);
    std::unique_ptr<CGeo> scaled(CopyGeo(curve));
    if (!scaled)
        return nullptr;
    CTransMatrix scale;
    scale.ApplyScale(metric);
    scaled->Transform(scale);
    if (!(narrow > 0.0))
        narrow = scaled->GetBoundingBox().MaxExtent();
    std::unique_ptr<CVertexArray> points(
        scaled->ToPolyline(kParamLoopLeastChords, kParamLoopChordShare * narrow, kLoopSampleStep));
    if (!points)
        return nullptr;
    for (INT_PTR k = 0; k < points->GetSize(); ++k) {
        CVertex& p = (*points)[k];
        p = CVertex(p.x / metric.x, p.y / metric.y, p.z);
    }
    return points;
}

// The parameter-space curve at index as its edges: copies of the members of
// a composite curve, straight lines as Bezier chains; null when the curve is
// no composite or a member is no curve (the curve is then taken whole).
std::unique_ptr<CGroupArray> ParameterEdges(CIgesDirectory* directory, int index)
{
    CIgesDirEntry* entry = directory->GetEntry(index);
    const auto* composite = entry ? dynamic_cast<const CIgesT102*>(entry->m_pItem) : nullptr;
    if (!composite || composite->m_Members.empty())
        return nullptr;
    auto edges = std::make_unique<CGroupArray>();
    for (int member : composite->m_Members) {
        std::unique_ptr<CGeo> copy(IgesCopyOfEntry(directory, member));
        if (copy && copy->IsEdge())
            copy = std::make_unique<CCseg>(*copy);
        if (!copy || !dynamic_cast<const CSpline*>(copy.get()))
            return nullptr;
        edges->GetMembers().Add(std::move(copy));
    }
    return edges;
}

// The coordinate c (0 x, 1 y, 2 z) of a point.
double EdgeCoordinate(const CVertex& p, int c)
{
    return c == 0 ? p.x : c == 1 ? p.y : p.z;
}

// Where the parabola through (s, f) at a, b and c (sa < sb < sc) turns, and
// how far it reaches past fb there; none where it does not turn between a
// and c.
struct ParabolaTurn {
    double s = NAN;
    double gain = 0.0;
};

ParabolaTurn ParabolaVertex(double sa, double fa, double sb, double fb, double sc, double fc)
{
    const double ha = sb - sa, hc = sc - sb;
    const double da = (fb - fa) / ha, dc = (fc - fb) / hc;
    const double halfCurvature = (dc - da) / (ha + hc);
    const double slope = (da * hc + dc * ha) / (ha + hc);
    if (!(std::fabs(halfCurvature) > 0.0))
        return {};
    const double s = sb - 0.5 * slope / halfCurvature;
    if (!(s > sa && s < sc))
        return {};
    return {s, std::fabs(0.25 * slope * slope / halfCurvature)};
}

// Adds to the samples of an edge (parameter s, point in the parameter plane,
// image in space, in the order of s) the points where the edge turns back
// in x, y or z between two chords: the chords of the sampling cut across
// such a bend and its points miss the edge's extent there by a share of
// its radius (a face's box ended short by up to 8.6e-5 of the radius).
// The turning point is found by parabolas through the image's coordinate
// at three points around it (one evaluation of the edge each, at most
// kExtremeSteps; none where the parabola reaches past the sample by less
// than kExtremeLeastGain of the chords around it, and no further step
// where it reaches less than kExtremeSettled farther). The rule depends on
// the edge's shape alone, so that the faces that share the edge add the
// same points. evaluate(s) answers a sample at s.
template <class Sample, class Evaluate>
void KeepEdgeExtremes(std::vector<Sample>& samples, const Evaluate& evaluate)
{
    const size_t n = samples.size();
    if (n < 3)
        return;
    std::vector<Sample> extremes;
    for (size_t k = 1; k + 1 < n; ++k) {
        for (int axis = 0; axis < 3; ++axis) {
            const auto f = [axis](const Sample& p) { return EdgeCoordinate(p.image, axis); };
            const double fa = f(samples[k - 1]), fb = f(samples[k]), fc = f(samples[k + 1]);
            const double sign = fb > fa && fb > fc ? 1.0 : fb < fa && fb < fc ? -1.0 : 0.0;
            if (sign == 0.0)
                continue;
            const double chords = PointDistance(samples[k - 1].image, samples[k + 1].image);
            Sample a = samples[k - 1], b = samples[k], c = samples[k + 1];
            bool found = false;
            for (int step = 0; step < kExtremeSteps; ++step) {
                const ParabolaTurn turn = ParabolaVertex(a.s, f(a), b.s, f(b), c.s, f(c));
                if (!(turn.s == turn.s) || turn.s == b.s ||
                    !(turn.gain > (found ? kExtremeSettled : kExtremeLeastGain) * chords))
                    break;
                const Sample m = evaluate(turn.s);
                if (!(sign * (f(m) - f(b)) > 0.0))
                    break;
                // The new farthest point between its neighbours.
                if (turn.s < b.s)
                    c = b;
                else
                    a = b;
                b = m;
                found = true;
            }
            if (found)
                extremes.push_back(b);
        }
    }
    if (extremes.empty())
        return;
    samples.insert(samples.end(), extremes.begin(), extremes.end());
    std::sort(samples.begin(), samples.end(), [](const Sample& p, const Sample& q) { return p.s < q.s; });
    samples.erase(std::unique(samples.begin(), samples.end(), [](const Sample& p, const Sample& q) { return p.s == q.s; }),
                  samples.end());
}

// The loop of a boundary given as its edges in parameter space: each edge
// sampled where its image on the surface has the points of
// EdgeSampleParameters, the rule by which every face that shares the edge
// places its points along it (a face whose side runs along the edge samples
// that side by the same rule when it is meshed). swapped: the edges' x runs
// along the surface's v (a surface of revolution's loops).
std::unique_ptr<CVertexArray> SampleParameterEdges(const CSurface& surface, CVektor metric, const CGroupArray& edges,
                                                   bool swapped)
{
    const CBox2D knots = surface.GetKnotBounds();
    // Where the curve bends in the parameter plane and its chords would
    // stray from it by more than the tolerance of SampleParameterCurve (the
    // image of a bend can be straight), a chord is halved further.
    const double narrow = std::min((knots.xmax - knots.xmin) * metric.x, (knots.ymax - knots.ymin) * metric.y);
    const double tol = kParamLoopChordShare * narrow;
    const CVektor scale = swapped ? CVektor(metric.y, metric.x, 1.0) : metric;
    auto strays = [&](const CVertex& a, const CVertex& m, const CVertex& b) {
        const double dx = (m.x - 0.5 * (a.x + b.x)) * scale.x, dy = (m.y - 0.5 * (a.y + b.y)) * scale.y;
        return tol > 0.0 && std::sqrt(dx * dx + dy * dy) > tol;
    };
    auto onSurface = [&](const CVertex& p) {
        return swapped ? surface.PointAt(p.y, knots.ymin + knots.ymax - p.x) : surface.PointAt(p.x, p.y);
    };
    auto loop = std::make_unique<CVertexArray>();
    const CGeoArray& members = const_cast<CGroupArray&>(edges).GetMembers();
    // The edge being sampled and its parameter range. The functions below
    // refer to it through one pointer, so that handing them on allocates
    // nothing (a sample point is a handful of surface evaluations).
    struct EdgeSpan {
        const CSpline* edge = nullptr;
        double t0 = 0.0, t1 = 0.0;
        CVertex At(double s) const { return edge->GetPointAt(t0 + s * (t1 - t0)); }
    } span;
    // The edge's points that the sampling evaluated, in order, with their
    // images: the points it places are among them and are not evaluated
    // again.
    struct Evaluated {
        double s;
        CVertex uv, image;
    };
    std::vector<Evaluated> evaluated;
    const auto imageAt = [&onSurface, &span, &evaluated](double s) {
        const CVertex p = span.At(s);
        evaluated.push_back({s, p, onSurface(p)});
        return evaluated.back().image;
    };
    // The point of the edge at the sample parameter s: a point that the
    // sampling placed is its last evaluation before it placed the next
    // (searched ahead of the last one found, as far as the probes and one
    // placing reach).
    size_t found = 0;
    const auto evaluate = [&span, &onSurface](double s) {
        const CVertex p = span.At(s);
        return Evaluated{s, p, onSurface(p)};
    };
    const auto sampleAt = [&evaluate, &evaluated, &found](double s) {
        const size_t end = std::min(evaluated.size(), found + kSampleSearchReach);
        for (size_t j = found; j < end; ++j)
            if (evaluated[j].s == s) {
                found = j + 1;
                return evaluated[j];
            }
        return evaluate(s);
    };
    std::vector<Evaluated> samples;
    std::vector<double> at;
    std::vector<CVertex> points;
    // Appends the points of the piece (a, b] of the edge, halving a chord
    // that strays from it.
    const auto append = [&span, &strays, &points](const auto& self, double a, double b, const CVertex& pa,
                                                   const CVertex& pb, int depth) -> void {
        const double m = 0.5 * (a + b);
        const CVertex pm = span.At(m);
        if (depth < kParamEdgeMostHalvings && strays(pa, pm, pb)) {
            self(self, a, m, pa, pm, depth + 1);
            self(self, m, b, pm, pb, depth + 1);
        } else {
            points.push_back(pb);
        }
    };
    for (INT_PTR i = 0; i < members.GetSize(); ++i) {
        const auto* edge = dynamic_cast<const CSpline*>(members.GetAt(i));
        if (!edge)
            continue;
        span = EdgeSpan{edge, edge->m_StartParam, edge->m_EndParam};
        evaluated.clear();
        found = 0;
        at = EdgeSampleParameters(std::cref(imageAt));
        samples.clear();
        for (double s : at)
            samples.push_back(sampleAt(s));
        KeepEdgeExtremes(samples, evaluate);
        points.assign(1, samples.front().uv);
        for (size_t k = 1; k < samples.size(); ++k) {
            const CVertex start = points.back();
            append(append, samples[k - 1].s, samples[k].s, start, samples[k].uv, 0);
        }
        // The members follow each other; one that runs against the loop is
        // turned round.
        if (loop->GetSize() > 0) {
            const CVertex last = loop->GetAt(loop->GetSize() - 1);
            if (PointDistance(last, points.back()) < PointDistance(last, points.front()))
                std::reverse(points.begin(), points.end());
            points.erase(points.begin());
        }
        for (const CVertex& p : points)
            loop->Add(p);
    }
    return loop;
}

// A copy of the base surface; none when the entry is the trimming
// record itself.
std::unique_ptr<CGeo> BaseSurfaceCopy(CIgesDirectory* directory, int surfaceIndex, const CIgesItem* self)
{
    CIgesDirEntry* entry = directory->GetEntry(surfaceIndex);
    if (!entry || entry->m_pItem == self)
        return nullptr;
    return std::unique_ptr<CGeo>(entry->GetGeometryCopy(directory));
}

// The distance of p from the line through a and b (from a when they meet).
double DistanceFromChord(const CVertex& p, const CVertex& a, const CVertex& b)
{
    const CVektor chord = b - a;
    const double lengthSq = DotProduct(chord, chord);
    const CVektor d = p - a;
    if (!(lengthSq > 0.0))
        return std::sqrt(DotProduct(d, d));
    const CVektor across = d - (DotProduct(d, chord) / lengthSq) * chord;
    return std::sqrt(DotProduct(across, across));
}

// Appends the points of the curve after a up to b: the chord from a to b is
// halved while a probe of the curve lies farther than tol from it.
void AppendChords(const CSpline& curve, double a, const CVertex& pa, double b, const CVertex& pb, double tol,
                  int halvings, CVertexArray& out)
{
    bool straight = true;
    for (double probe : kChordProbes)
        straight = straight && DistanceFromChord(curve.GetPointAt(a + probe * (b - a)), pa, pb) <= tol;
    if (straight || halvings <= 0) {
        out.Add(pb);
        return;
    }
    const double m = 0.5 * (a + b);
    const CVertex pm = curve.GetPointAt(m);
    AppendChords(curve, a, pa, m, pm, tol, halvings - 1, out);
    AppendChords(curve, m, pm, b, pb, tol, halvings - 1, out);
}

// The polyline of a planar face's boundary, within a small share of its
// size of the curve on every span. The curve's own polyline takes its
// tolerance as a share of each span's parameter length, and the spans of a
// joined loop are as long as its arcs' angles: a fillet of 0.04 in a loop
// 6 long became one chord, 0.01 off the arc that the neighbouring face
// shares, and the body could not be sewn there.
std::unique_ptr<CVertexArray> SamplePlaneBoundary(const CGeo& boundary)
{
    const auto* curve = dynamic_cast<const CSpline*>(&boundary);
    if (!curve || curve->m_SegmentCount < 1)
        return std::unique_ptr<CVertexArray>(
            boundary.ToPolyline(kLoopSampleCount, kLoopSampleTolerance, kLoopSampleStep));
    const double tol = kPlaneLoopChordShare * curve->GetBoundingBox().MaxExtent();
    auto out = std::make_unique<CVertexArray>();
    double a = curve->m_StartParam;
    CVertex pa = curve->GetPointAt(a);
    out->Add(pa);
    for (int i = 0; i < curve->m_SegmentCount; ++i) {
        const double breakpoint = curve->m_Knots.GetBreakpoint(i + 1);
        const double b = std::min(breakpoint, curve->m_EndParam);
        if (b > a) {
            const CVertex pb = curve->GetPointAt(b);
            AppendChords(*curve, a, pa, b, pb, tol, kPlaneLoopMostHalvings, *out);
            a = b;
            pa = pb;
        }
        if (breakpoint >= curve->m_EndParam)
            break;
    }
    return out;
}

// Projects the model-space boundaries into a frame of the plane (x along
// the reference direction) and builds the bilinear patch over their box,
// the largest boundary as outer loop and the others as inner loops; null
// without a boundary that encloses an area.
CGeo* PlanarSurface(const CPlane& plane, const CVektor& reference, const CGeoArray& boundaries)
{
    const CVektor n = plane.m_Normal;
    CVektor x = reference - DotProduct(reference, n) * n;
    if (std::sqrt(DotProduct(x, x)) < kFrameAxisTol)
        x = std::fabs(n.x) < 0.9 ? CVektor(1, 0, 0) - n.x * n : CVektor(0, 1, 0) - n.y * n;
    x = Normalize(x);
    const CVektor y = CrossProduct(n, x);

    std::vector<std::unique_ptr<CVertexArray>> loops;
    double umin = HUGE_VAL, umax = -HUGE_VAL, vmin = HUGE_VAL, vmax = -HUGE_VAL;
    for (INT_PTR i = 0; i < boundaries.GetSize(); ++i) {
        std::unique_ptr<CVertexArray> points = SamplePlaneBoundary(*boundaries[i]);
        if (!points || points->GetSize() < kLeastOuterLoopPoints)
            continue;
        for (INT_PTR k = 0; k < points->GetSize(); ++k) {
            const CVektor d = (*points)[k] - plane.m_Point;
            const double u = DotProduct(d, x), v = DotProduct(d, y);
            (*points)[k] = CVertex(u, v, 0.0);
            umin = std::min(umin, u), umax = std::max(umax, u);
            vmin = std::min(vmin, v), vmax = std::max(vmax, v);
        }
        loops.push_back(std::move(points));
    }
    if (loops.empty() || !(umax - umin > 0.0) || !(vmax - vmin > 0.0))
        return nullptr;
    auto at = [&](double u, double v) { return plane.m_Point + u * x + v * y; };
    auto surface = std::make_unique<CBezSurf>(at(umin, vmin), at(umax, vmin), at(umin, vmax), at(umax, vmax),
                                              CString("Plane3D"));
    const CBox2D knots = surface->GetKnotBounds();
    size_t outer = 0;
    for (size_t i = 0; i < loops.size(); ++i) {
        CVertexArray& loop = *loops[i];
        for (INT_PTR k = 0; k < loop.GetSize(); ++k) {
            const CVertex p = loop[k];
            loop[k] = CVertex(knots.xmin + (p.x - umin) / (umax - umin) * (knots.xmax - knots.xmin),
                              knots.ymin + (p.y - vmin) / (vmax - vmin) * (knots.ymax - knots.ymin), 0.0);
        }
        if (std::fabs(loop.AreaXY()) > std::fabs(loops[outer]->AreaXY()))
            outer = i;
    }
    surface->SetOuterTrimLoop(loops[outer].get());
    for (size_t i = 0; i < loops.size(); ++i)
        if (i != outer)
            surface->AddInnerTrimLoop(loops[i].get());
    return surface.release();
}
} // namespace

CGeo* IgesCopyOfEntry(CIgesDirectory* directory, int index)
{
    CIgesDirEntry* entry = directory->GetEntry(index);
    return entry ? entry->GetGeometryCopy(directory) : nullptr;
}

// ---------------------------------------------------------------------------
// Trimming a copy of the base surface
// ---------------------------------------------------------------------------

CGeo* IgesTrimSurface(CIgesDirectory* directory, int surfaceIndex, std::unique_ptr<CGeo> base,
                      const CGeoArray& parameterCurves, const CGeoArray& modelCurves, bool outerGiven)
{
    if (!base)
        return nullptr;
    if (base->IsPlane()) {
        // Planes are rebuilt as bounded planar patches from the model-space
        // boundaries; a plane surface entity gives its reference direction.
        CVektor reference(1.0, 0.0, 0.0);
        const CIgesDirEntry* entry = directory->GetEntry(surfaceIndex);
        if (const auto* planeSurface = entry ? dynamic_cast<const CIgesT190*>(entry->m_pItem) : nullptr)
            reference = planeSurface->m_Reference;
        CGeo* planar = PlanarSurface(static_cast<const CPlane&>(*base), reference, modelCurves);
        return planar ? planar : base.release();
    }
    auto* surface = dynamic_cast<CSurface*>(base.get());
    if (!surface)
        return base.release();
    // A face of a model: its neighbours share its edges.
    surface->m_SharedEdgeSampling = true;
    const CIgesDirEntry* entry = directory->GetEntry(surfaceIndex);
    const bool revolution = entry && entry->m_Type == IGES_SURFACE_OF_REVOLUTION;
    bool outer = outerGiven;
    const CVektor metric = parameterCurves.GetSize() > 0 ? ParameterMetric(*surface) : CVektor(1.0, 1.0, 1.0);
    for (INT_PTR i = 0; i < parameterCurves.GetSize(); ++i) {
        const CGeo* curve = parameterCurves[i];
        const auto* edges = dynamic_cast<const CGroupArray*>(curve);
        if (!edges && !curve->IsSpline())
            continue;
        std::unique_ptr<CVertexArray> loop = edges ? SampleParameterEdges(*surface, metric, *edges, revolution)
                                                   : SampleParameterCurve(*surface, metric, *curve, revolution);
        if (!loop)
            continue;
        if (revolution)
            RevolutionLoopToSurface(*surface, *loop);
        if (outer && loop->GetSize() >= kLeastOuterLoopPoints) {
            surface->SetOuterTrimLoop(loop.get());
            outer = false;
        } else {
            surface->AddInnerTrimLoop(loop.get());
        }
    }
    if (modelCurves.GetSize() > 0)
        IgesAddModelTrimCurves(*surface, modelCurves, outer);
    return base.release();
}

// ---------------------------------------------------------------------------
// 141 boundary
// ---------------------------------------------------------------------------

int CIGSFile::ReadT141(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    auto item = std::make_unique<CIgesT141>();
    int preference = 0;
    int count = 0;
    if (!ReadInteger(item->m_Type) || item->m_Type < 0 || !ReadInteger(preference) || preference < 0 ||
        !ReadPointer(item->m_Surface) || !ReadInteger(count) || count < 1 ||
        !IsCountPlausible(count, kBoundaryCurveLeastBytes))
        return 0;
    item->m_Curves.resize(size_t(count));
    for (CIgesT141::Curve& curve : item->m_Curves) {
        int k = 0;
        if (!ReadPointer(curve.model) || !ReadInteger(curve.sense) || curve.sense < 1 ||
            !ReadPointerList(k, curve.parameter))
            return 0;
    }
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT141::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    // One curve per boundary curve; those without geometry are left out.
    std::vector<std::unique_ptr<CGeo>> pieces;
    for (const Curve& c : m_Curves) {
        if (m_Type != IGES_BOUNDARY_MODEL) {
            std::vector<std::unique_ptr<CGeo>> parts;
            for (int index : c.parameter)
                if (CGeo* copy = IgesCopyOfEntry(directory, index))
                    parts.emplace_back(copy);
            if (parts.empty())
                continue;
            if (CGeo* joined = JoinCompositeMembers(parts))
                pieces.emplace_back(joined);
        } else if (CGeo* copy = IgesCopyOfEntry(directory, c.model)) {
            if (c.sense == kSenseReversed)
                copy->Reverse();
            pieces.emplace_back(copy);
        }
    }
    if (!pieces.empty())
        m_pGeometry = JoinCompositeMembers(pieces);
}

// ---------------------------------------------------------------------------
// 142 curve on a parametric surface
// ---------------------------------------------------------------------------

int CIGSFile::ReadT142(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    auto item = std::make_unique<CIgesT142>();
    int creation = 0, preference = 0;
    if (!ReadInteger(creation) || !ReadPointer(item->m_Surface) || !ReadOptionalPointer(item->m_ParameterCurve) ||
        !ReadOptionalPointer(item->m_ModelCurve) || !ReadInteger(preference))
        return 0;
    if (item->m_ParameterCurve < 0 && item->m_ModelCurve < 0)
        return 0;
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT142::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    m_pGeometry = IgesCopyOfEntry(directory, m_ParameterCurve >= 0 ? m_ParameterCurve : m_ModelCurve);
}

// ---------------------------------------------------------------------------
// 143 bounded surface
// ---------------------------------------------------------------------------

int CIGSFile::ReadT143(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    auto item = std::make_unique<CIgesT143>();
    int count = 0;
    if (!ReadInteger(item->m_Type) ||
        (item->m_Type != IGES_BOUNDARY_MODEL && item->m_Type != IGES_BOUNDARY_PARAMETER) ||
        !ReadPointer(item->m_Surface) || !ReadPointerList(count, item->m_Boundaries))
        return 0;
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT143::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    std::unique_ptr<CGeo> base = BaseSurfaceCopy(directory, m_Surface, this);
    if (!base || m_Boundaries.empty()) {
        m_pGeometry = base.release();
        return;
    }
    // The boundaries of this surface, by the space they lie in.
    CGeoArray parameterCurves, modelCurves;
    for (int index : m_Boundaries) {
        CIgesDirEntry* entry = directory->GetEntry(index);
        const auto* boundary = entry ? dynamic_cast<const CIgesT141*>(entry->m_pItem) : nullptr;
        if (!boundary || boundary->m_Surface != m_Surface)
            continue;
        if (CGeo* copy = entry->GetGeometryCopy(directory))
            (boundary->m_Type != IGES_BOUNDARY_MODEL ? parameterCurves : modelCurves).Add(copy);
    }
    // A bounded surface's loops are its TYPE's: model-space curves for
    // TYPE 0, parameter-space ones for TYPE 1.
    if (m_Type == IGES_BOUNDARY_MODEL)
        parameterCurves.DeleteAll();
    else if (!base->IsPlane())
        modelCurves.DeleteAll();
    m_pGeometry = IgesTrimSurface(directory, m_Surface, std::move(base), parameterCurves, modelCurves, true);
}

// ---------------------------------------------------------------------------
// 144 trimmed surface
// ---------------------------------------------------------------------------

int CIGSFile::ReadT144(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    auto item = std::make_unique<CIgesT144>();
    if (!ReadPointer(item->m_Surface) || !ReadInteger(item->m_N1) || item->m_N1 < 0 || !ReadInteger(item->m_N2) ||
        item->m_N2 < 0 || !ReadOptionalPointer(item->m_Outer))
        return 0;
    if (!ReadPointerArray(item->m_N2, item->m_Inner))
        return 0;
    if (item->m_N1 > 0 && item->m_Outer < 0) {
        // An outer boundary is announced but none named: the surface's own
        // boundary is the outer one (the inner ones still cut holes).
        item->m_N1 = 0;
        ++m_OuterlessTrimCount;
    }
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT144::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    std::unique_ptr<CGeo> base = BaseSurfaceCopy(directory, m_Surface, this);
    if (!base || (m_N1 == 0 && m_N2 == 0)) {
        m_pGeometry = base.release();
        return;
    }
    std::vector<int> boundaries;
    if (m_N1 != 0)
        boundaries.push_back(m_Outer);
    boundaries.insert(boundaries.end(), m_Inner.begin(), m_Inner.end());
    CGeoArray parameterCurves, modelCurves;
    for (int index : boundaries) {
        CIgesDirEntry* entry = directory->GetEntry(index);
        const auto* curve = entry ? dynamic_cast<const CIgesT142*>(entry->m_pItem) : nullptr;
        if (!curve || curve->m_Surface != m_Surface)
            continue;
        std::unique_ptr<CGeo> copy(entry->GetGeometryCopy(directory));
        if (!copy)
            continue;
        // A composite parameter-space curve is kept as its edges, each
        // sampled on its own.
        if (curve->m_ParameterCurve >= 0)
            if (std::unique_ptr<CGroupArray> edges = ParameterEdges(directory, curve->m_ParameterCurve))
                copy = std::move(edges);
        (curve->m_ParameterCurve >= 0 ? parameterCurves : modelCurves).Add(std::move(copy));
    }
    m_pGeometry = IgesTrimSurface(directory, m_Surface, std::move(base), parameterCurves, modelCurves, m_N1 != 0);
}

// ---------------------------------------------------------------------------
// Model-space trim curves
// ---------------------------------------------------------------------------

namespace {
// The kernel's insertion of model-space trim curves into the surface's
// mesh. The group borrows the curves: it is emptied before it goes, also
// when the insertion throws.
void TrimWithModelCurves(CSurface& surface, const CGeoArray& curves, bool outer)
{
    struct BorrowedGroup {
        CGroupArray group;
        ~BorrowedGroup() { group.GetMembers().RemoveAll(); }
    } borrowed;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i)
        if (CGeo* curve = curves.GetAt(i))
            borrowed.group.GetMembers().Add(curve);
    if (borrowed.group.GetMembers().GetSize() > 0)
        surface.AddTrimCurves(borrowed.group, outer ? 1 : 0);
}
IgesModelTrimHandler g_ModelTrimHandler = &TrimWithModelCurves;
} // namespace

IgesModelTrimHandler SetIgesModelTrimHandler(IgesModelTrimHandler handler)
{
    const IgesModelTrimHandler previous = g_ModelTrimHandler;
    g_ModelTrimHandler = handler ? handler : &TrimWithModelCurves;
    return previous;
}

void IgesAddModelTrimCurves(CSurface& surface, const CGeoArray& curves, bool outer)
{
    g_ModelTrimHandler(surface, curves, outer);
}
