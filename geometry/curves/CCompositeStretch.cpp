// Contour stretching: lengthening a contour along x at an element, also to
// a target volume.
#include "geometry/curves/CComposite.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/curves/CCircle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// Stretching to a volume: rounds before giving up, the relative tolerance.
constexpr int kVolumeRounds = 20;
// The test scales with the target: for v = 200 the volume may be off by 2e-4, while for v = 0 it
// may be off by 1e-6.
constexpr double kVolumeTol = 1e-6;
// StretchAlongX stops after this many steps; an arc shorter than this is
// replaced by the tangent line of the arcs around it.
constexpr int kStretchSteps = 50;
constexpr double kTinyArc = 1e-4;
// Directions with a y below this count as horizontal.
constexpr double kFlatY = 1e-20;

// The volume w meets the target v within kVolumeTol relative to v (absolute
// for a target of 0, which has no relative error).
bool VolumeReached(double v, double w)
{
    return std::fabs(v - w) <= kVolumeTol * (v != 0.0 ? std::fabs(v) : 1.0);
}

} // namespace

// ---- stretching ----

double CComposite::GetEdgeShiftLimit(int i, double d) const
{
    // Finds how far the end point may shift along x before the chord turns parallel to the start
    // or the end tangent. Without a limit on the side of d's sign the result is -DBL_MAX or
    // DBL_MAX.
    const CGeo& g = Element(i);
    const CVektor u = g.GetStartDirection();
    const CVektor v = g.GetEndDirection();
    const CVektor w = g.GetEndPoint() - g.GetStartPoint();
    double lo = -DBL_MAX;
    double hi = DBL_MAX;
    auto bound = [&](const CVektor& t) {
        if (std::fabs(t.y) <= kFlatY)
            return;
        // Solves (w.x + b) / w.y = t.x / t.y for b. With w = (1, 1) and t = (2, 1), b = 1: the
        // chord becomes (2, 1), parallel to t. A b of 0 counts as an upper limit, so lengthening
        // is then blocked.
        const double b = (w.y / t.y) * t.x - w.x;
        if (b < 0.0)
            lo = std::max(lo, b);
        else
            hi = std::min(hi, b);
    };
    bound(u);
    bound(v);
    return d < 0.0 ? lo : hi;
}

int CComposite::StretchAlongX(int i, double dx)
{
    // Works in steps because one element may take just part of dx. moved sums what has been
    // applied, and i follows the element that takes the rest. Returns the index where it ended, or
    // -1 once i no longer names an element.
    double moved = 0.0;
    for (int round = 0; round < kStretchSteps && std::fabs(dx - moved) > GEO_TOL; ++round) {
        if (i < 0 || i >= Count())
            return -1;
        const CGeo& g = Element(i);
        double step = dx - moved;
        if (g.IsCircle()) {
            // The radius is read before ArcToCorner changes the arc, because the corner is rounded
            // with the same radius again further down.
            const double r0 = g.GetRadius();
            const double limit = GetEdgeShiftLimit(i, step);
            if (std::fabs(limit) < std::fabs(step))
                step = limit;
            const int k = ArcToCorner(i);
            TranslateRange(k, Count() - 1, VEC_X * step);
            const int p = PrevSegment(k);
            const int n = NextSegment(k);
            if (p >= 0 && n >= 0) {
                CVertex j = MeetPoint(Element(p), Element(n), r0);
                const double x0 = Element(p).GetStartPoint().x;
                const double x1 = Element(n).GetEndPoint().x;
                // Keeps the joint's x between the far ends of the two neighbours. The min and max
                // are needed because std::clamp requires ordered bounds and the contour may run
                // either way.
                j.x = std::clamp(j.x, std::min(x0, x1), std::max(x0, x1));
                Element(p).SetEndPoint(j);
                Element(n).SetStartPoint(j);
                SetToPoint(k, j);
                DropDegenerateElement(p);
                DropDegenerateElement(n);
            } else if (p >= 0) {
                Element(p).SetEndPoint(Element(k).GetStartPoint());
            }
            i = SetCornerRadius(k, r0);
            if (i < 0) {
                MergeJoint(k, k);
                // The corner could not be rounded, so work goes on with the element now at k, or
                // with the last one if k lies past the end.
                i = k < Count() ? k : Count() - 1;
            } else if (Element(i).IsCircle() && Element(i).GetLength() < kTinyArc) {
                const int a = ArcBefore(i);
                const int b = ArcAfter(i);
                if (a >= 0 && b >= 0) {
                    const CEdge tangent(Element(a), Element(b));
                    Element(a).SetEndPoint(tangent.GetStartPoint());
                    Element(b).SetStartPoint(tangent.GetEndPoint());
                    ReplaceElement(a + 1, new CEdge(tangent));
                    // Elements left between the new edge and arc b shrink to its start point,
                    // which keeps the contour joined without shifting the index of b.
                    for (int k2 = a + 2; k2 < b; ++k2)
                        SetToPoint(k2, tangent.GetEndPoint());
                    i = a + 1;
                }
            }
            moved += step;
            // A limit of 0 means no progress is possible here; further rounds would repeat the
            // same step.
            if (step == 0.0)
                return i;
        } else if (IsAxialEdge(i)) {
            const double len = g.GetEndPoint().x - g.GetStartPoint().x;
            // An edge can shrink to length 0 but not turn round: with len = 3 and step = -5, it
            // moves by -3.
            if (step < 0.0)
                step = std::max(step, -len);
            if (i + 1 < Count())
                TranslateRange(i + 1, Count() - 1, VEC_X * step);
            Element(i).SetEndPoint(Element(i).GetEndPoint() + VEC_X * step);
            moved += step;
            if (DropDegenerateElement(i))
                return i;
        } else {
            return i;
        }
    }
    return i;
}

int CComposite::StretchToVolume(int i, double V)
{
    bool reached = false;
    for (int round = 0; round < kVolumeRounds && i >= 0 && i < Count(); ++round) {
        const double w = GetRevolvedVolume();
        if (VolumeReached(V, w)) {
            reached = true;
            break;
        }
        // A cone frustum of length dx with end radii ys and ye has the volume dx * denom / 3.
        // Solving for the missing volume gives dx: with ys = ye = 1 and V - w = 2 PI, denom is 3
        // PI and dx = 2. For an arc this is an estimate, which the next round measures again.
        const CGeo& g = Element(i);
        const double ys = g.GetStartPoint().y;
        const double ye = g.GetEndPoint().y;
        const double denom = PI * (ys * ye + ys * ys + ye * ye);
        if (g.IsCircle()) {
            if (denom == 0.0)
                break;
            i = StretchAlongX(i, 3.0 * (V - w) / denom);
        } else if (IsAxialEdge(i)) {
            // Both ends lie on the axis, so extra length would add no volume and the division
            // would fail.
            if (denom == 0.0)
                break;
            const double dx = 3.0 * (V - w) / denom;
            const double len = g.GetEndPoint().x - g.GetStartPoint().x;
            const CVertex start = g.GetStartPoint();
            TranslateRange(i, Count() - 1, VEC_X * std::max(dx, -len));
            // The translation moved the whole edge; putting its start back turns the move into a
            // change of length.
            Element(i).SetStartPoint(start);
            DropDegenerateElement(i);
        } else if (g.IsEdge()) {
            // A sloped edge is not stretched itself. This round just moves i to a neighbour,
            // before a rising edge or after a falling one, and a missing neighbour ends the loop.
            i = g.GetStartDirection().y > 0.0 ? PrevSegment(i) : NextSegment(i);
        } else {
            const int p = PrevSegment(i);
            const int n = NextSegment(i);
            i = (p < 0 || (n >= 0 && Element(n).GetStartDirection().y < 0.0)) ? n : p;
        }
    }
    // The last round may have stretched the contour after its volume was measured, so the result
    // is tested once more.
    if (!reached && CountSegments() > 0 && VolumeReached(V, GetRevolvedVolume()))
        reached = true;
    if (CountSegments() > 0)
        SnapPointsToNeighbours();
    return reached ? 1 : 0;
}

int CComposite::StretchToVolumeAt(const CGeo* element, double V, int usePrevious)
{
    // Returns 0 when the element is not found or has no previous segment to use; otherwise the
    // result is that of StretchToVolume.
    int i = IndexOf(element);
    if (i < 0)
        return 0;
    if (usePrevious)
        i = PrevSegment(i);
    if (i < 0)
        return 0;
    return StretchToVolume(i, V);
}
