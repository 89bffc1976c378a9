// Contour offset: the parallel offset by a distance, moving every element
// sideways and repairing the joints.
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

// Offset: attempts before giving up, repair passes per attempt, the radius
// that pre-rounds kinks on the offset side, the slack of a meet point
// beyond the end of the first element.
constexpr int kOffsetAttempts = 140;
constexpr int kRepairPasses = 10;
constexpr double kPreRoundRadius = 0.001;
constexpr double kMeetSlack = 1.000001;

enum class RepairResult { Settled, Overlapped, Failed };

} // namespace

namespace {

// One repair pass over the joints after every element has moved by s (the
// signed step) toward the side of d; rest is what is left of the offset
// after this step.
RepairResult RepairPass(CComposite& c, double d, double s, double rest, int& retries)
{
    bool overlapped = false;
    for (int a = c.NextSegment(-1); a >= 0;) {
        const int b = c.NextSegment(a);
        if (b < 0)
            break;
        CGeo& ga = c.Element(a);
        CGeo& gb = c.Element(b);
        const CVertex ae = ga.GetEndPoint();
        const CVertex bs = gb.GetStartPoint();
        if (!(PointDistance(ae, bs) > GEO_TOL)) {
            a = b;
            continue;
        }
        const bool between = b > a + 1;
        if (d * CrossProduct(ga.GetEndDirection(), gb.GetStartDirection()).z > 0.0) {
            // The joint turns toward the offset side and opened: a corner
            // point becomes the arc about it.
            if (between)
                c.ReplaceElement(a + 1, new CCircle(ae, bs, s));
            a = b;
            continue;
        }
        overlapped = true;
        const CVertex j = MeetPoint(ga, gb, -d);
        const double ta = ga.GetParamOfPoint(j);
        const double tb = gb.GetParamOfPoint(j);
        const bool aOut = ta < 0.0 || ta > kMeetSlack;
        const bool bOut = tb < -GEO_TOL || tb > 1.0;
        if (aOut && bOut)
            return RepairResult::Failed;
        if (aOut) {
            c.SetToPoint(a, ga.GetStartPoint());
            return RepairResult::Overlapped;
        }
        if (bOut) {
            c.SetToPoint(b, gb.GetEndPoint());
            return RepairResult::Overlapped;
        }
        if (between && rest > GEO_TOL && ga.IsEdge() && gb.IsEdge()) {
            c.InsertFillet(a, b, -std::copysign(rest, d));
            a = c.NextSegment(a);
            continue;
        }
        ga.SetEndPoint(j);
        gb.SetStartPoint(j);
        const int ca = c.DropDegenerateElement(a);
        const int cb = c.DropDegenerateElement(b);
        if (ca || cb)
            retries = 0;
        if (ca && cb) {
            const int pa = c.PrevSegment(a);
            const int nb = c.NextSegment(b);
            if (pa >= 0 && nb >= 0) {
                const CVertex from = c.Element(pa).GetEndPoint();
                const CVertex to = c.Element(nb).GetStartPoint();
                if (PointDistance(from, to) < GEO_TOL)
                    c.SetToPoint(a, j);
                else
                    c.ReplaceElement(a, new CEdge(from, to));
            }
        }
        for (int k = a + 1; k < b; ++k)
            c.SetToPoint(k, j);
        a = c.NextSegment(a);
    }
    return overlapped ? RepairResult::Overlapped : RepairResult::Settled;
}

// Moves every element by the signed step s: edges along their right-hand
// normal, arcs by their radius (collapsing to their centre).
void MoveElements(CComposite& c, double s)
{
    for (int i = 0; i < c.Count(); ++i) {
        CGeo& g = c.Element(i);
        if (g.IsEdge()) {
            c.TranslateRange(i, i, -PerpendicularXY(Normalize(g.GetStartDirection())) * s);
        } else if (g.IsCircle()) {
            const double r = g.GetRadius();
            const double nr = r + s;
            if (std::fabs(nr) < GEO_TOL || nr * r < 0.0) {
                c.SetToPoint(i, g.GetCenterPoint());
            } else if (auto* arc = dynamic_cast<CCircle*>(&g)) {
                arc->SetRadius(nr);
            } else {
                CCircle moved = CircleOf(g);
                moved.SetRadius(nr);
                c.ReplaceElement(i, new CCircle(moved));
            }
        }
    }
}

} // namespace

int CComposite::Offset(double d)
{
    const double total = std::fabs(d);
    RoundConvexCorners(std::copysign(kPreRoundRadius, d));
    CComposite backup(*this);
    double done = 0.0;
    double step = total;
    int retries = 0;
    bool complete = total <= GEO_TOL;
    for (int attempt = 0; attempt < kOffsetAttempts && !complete; ++attempt) {
        const double s = std::copysign(step, d);
        const double rest = total - done - step;
        MoveElements(*this, s);
        RepairResult r = RepairResult::Overlapped;
        for (int pass = 0; pass < kRepairPasses && r == RepairResult::Overlapped; ++pass)
            r = RepairPass(*this, d, s, rest, retries);
        if (r == RepairResult::Failed) {
            step /= 2.0;
            *this = backup;
            ++retries;
            continue;
        }
        done += step;
        const double left = total - done;
        if (left <= GEO_TOL) {
            complete = true;
            break;
        }
        if (retries > 0) {
            --retries;
            step *= 2.0;
            if (left <= step)
                step = left;
        } else {
            step = left;
        }
        backup = *this;
    }
    if (CountSegments() > 0)
        SnapPointsToNeighbours();
    return complete ? 1 : 0;
}
