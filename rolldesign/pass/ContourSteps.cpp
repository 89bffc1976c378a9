/*
 * Builds and edits the contour of a quarter section, element by element, and tests the finished
 * path. FirstHitAlongContour yields one number that holds both an element index and a position
 * within that element, and ElementOfParam and PointOfParam take it apart again. Inserting or
 * deleting elements shifts the indices, so such a number must be used before the contour is
 * edited. IsQuarterOutline changes nothing, which lets a caller restore a saved copy when it
 * answers false.
 */
#include "ContourSteps.h"

#include "geometry/primitives/CPlane.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/ObjectTransforms.h"

#include <algorithm>
#include <cmath>

namespace groove {

namespace {

// A direction whose y (or x) part is at most this cannot reach the line.
constexpr double PARALLEL_TOL = 1e-12;
// A quarter outline: the ends lie on the axes within this part of the
// section's size, elements join within it, and a unit tangent may point
// this much against the outline's direction (round-off of tangent
// points).
constexpr double OUTLINE_REL_TOL = 1e-7;
constexpr double OUTLINE_DIRECTION_TOL = 1e-7;
// An arc of a quarter outline sweeps at most a quarter turn.
constexpr double OUTLINE_MAX_SWEEP = 0.5 * 3.14159265358979323846 + 1e-7;

// Whether a unit direction points to the right and downwards.
bool RightAndDown(const CVektor& d)
{
    // The tolerance is absolute, so d must have unit length.
    return d.x >= -OUTLINE_DIRECTION_TOL && d.y <= OUTLINE_DIRECTION_TOL;
}

} // namespace

std::unique_ptr<CCircle> ArcFromTop(const CVertex& centre, double r)
{
    auto arc = std::make_unique<CCircle>(centre, -std::fabs(r));
    StartAtTop(*arc);
    EndAtAngleZero(*arc);
    return arc;
}

void StartAtTop(CCircle& arc) { arc.SetStartByTangent(VEC_X); }

void EndAtAngleZero(CCircle& arc) { arc.SetEndByDirection(VEC_X); }

CVertex MeetHorizontal(const CVertex& p, const CVektor& d, double level)
{
    if (std::fabs(d.y) <= PARALLEL_TOL)
        return p;
    // t may be negative, so the meeting point can lie behind p. With p = (2, 5), d = (1, -2) and
    // level 1, t is 2 and the point is (4, 1).
    const double t = (level - p.y) / d.y;
    return CVertex(p.x + t * d.x, level, 0.0);
}

CVertex MeetYAxis(const CVertex& p, const CVektor& d)
{
    if (std::fabs(d.x) <= PARALLEL_TOL)
        return p;
    const double t = -p.x / d.x;
    return CVertex(0.0, p.y + t * d.y, 0.0);
}

double FirstHitAlongContour(const CComposite& contour, const CLine& line)
{
    for (int i = 0; i < contour.Count(); ++i) {
        const CGeo& g = contour.Element(i);
        if (g.IsVertex())
            continue;
        const double t = g.IntersectParam(line);
        // The cap keeps a hit at an element's end with that element: t = 1 on element 2 gives just
        // under 3, not the start of element 3.
        if (t >= 0.0)
            return i + std::fmin(t, 1.0 - GEO_TOL);
    }
    return -1.0;
}

int ElementOfParam(const CComposite& contour, double u)
{
    // A miss (-1) stays -1 here, so callers must rule it out first.
    return std::min(int(u), contour.Count() - 1);
}

CVertex PointOfParam(const CComposite& contour, double u)
{
    const int i = ElementOfParam(contour, u);
    return contour.Element(i).GetPointAt(u - i);
}

void InsertElement(CComposite& contour, int i, std::unique_ptr<CGeo> element)
{
    contour.InsertAt(i, std::move(element));
}

void AppendElement(CComposite& contour, std::unique_ptr<CGeo> element)
{
    contour.Add(std::move(element));
}

void DeleteAfter(CComposite& contour, int i)
{
    // The second argument is a count: with i = 1 of five elements, three go, starting at 2.
    if (i + 1 < contour.Count())
        contour.DeleteElements(i + 1, contour.Count() - i - 1);
}

void DeleteBefore(CComposite& contour, int i)
{
    if (i > 0)
        contour.DeleteElements(0, i);
}

std::unique_ptr<CGeo> MirroredReversed(const CGeo& element, const CVektor& normal)
{
    std::unique_ptr<CGeo> copy(CopyGeo(element));
    MirrorGeo(copy.get(), CPlane(ORIGIN, normal));
    // Mirroring flips the sense of travel, and reversing makes a clockwise arc clockwise again.
    copy->Reverse();
    return copy;
}

void TagAndTidy(CComposite& contour)
{
    contour.SetElementTags(CONTOUR_TAG);
    contour.RoundCorners();
    // Tagged again so that elements added by the rounding carry the tag too.
    contour.SetElementTags(CONTOUR_TAG);
}

bool IsQuarterOutline(const CComposite& contour)
{
    if (contour.Count() == 0)
        return false;
    const CVertex start = contour.GetStartPoint();
    const CVertex end = contour.GetEndPoint();
    const double size = std::max(std::fabs(start.y), std::fabs(end.x));
    if (!std::isfinite(size))
        return false;
    const double tol = OUTLINE_REL_TOL * std::max(size, 1.0);
    // Written as a negated test so that a NaN, which fails every comparison, is rejected.
    if (!(std::fabs(start.x) <= tol && start.y > tol && std::fabs(end.y) <= tol && end.x > tol))
        return false;
    for (int i = 0; i < contour.Count(); ++i) {
        const CGeo& g = contour.Element(i);
        const CVertex a = g.GetStartPoint();
        const CVertex b = g.GetEndPoint();
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
            return false;
        if (i > 0 && !(PointDistance(contour.Element(i - 1).GetEndPoint(), a) <= tol))
            return false;
        if (g.IsEdge()) {
            if (!(b.x - a.x >= -tol && b.y - a.y <= tol))
                return false;
        } else if (g.IsCircle()) {
            const CCircle& arc = static_cast<const CCircle&>(g);
            if (!(arc.GetSweepAngle() <= OUTLINE_MAX_SWEEP))
                return false;
            // A tangent turns steadily along an arc, so within a quarter turn checking both ends
            // covers the directions between them.
            if (!RightAndDown(Normalize(g.GetStartDirection())) || !RightAndDown(Normalize(g.GetEndDirection())))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace groove
