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
        if (t >= 0.0)
            return i + std::fmin(t, 1.0 - GEO_TOL);
    }
    return -1.0;
}

int ElementOfParam(const CComposite& contour, double u)
{
    return std::min(int(u), contour.Count() - 1);
}

CVertex PointOfParam(const CComposite& contour, double u)
{
    const int i = ElementOfParam(contour, u);
    return contour.Element(i).GetPointAt(u - i);
}

void InsertElement(CComposite& contour, int i, std::unique_ptr<CGeo> element)
{
    contour.InsertAt(i, element.get());
    element.release();
}

void AppendElement(CComposite& contour, std::unique_ptr<CGeo> element)
{
    contour.Add(element.get());
    element.release();
}

void DeleteAfter(CComposite& contour, int i)
{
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
    copy->Reverse();
    return copy;
}

void TagAndTidy(CComposite& contour)
{
    contour.SetElementTags(CONTOUR_TAG);
    contour.RoundCorners();
    contour.SetElementTags(CONTOUR_TAG);
}

} // namespace groove
