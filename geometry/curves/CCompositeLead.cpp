// Lead-in and lead-out of a contour: the arc and line that lead onto the
// contour's start or off its end.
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

// ---- lead-in and lead-out ----

namespace {

// A lead element shorter than this along x is left out.
constexpr double kLeadGap = 0.001;
// The lead starts this far along x into the contour.
constexpr double kLeadDepth = 0.1;

} // namespace

// The same contour mirrored about x = 0 and run backwards: its end becomes
// its start, left turns stay left turns, marks keep their joints. Applied
// twice it gives the contour back.
void CComposite::MirrorReversed()
{
    CComposite& c = *this;
    const int n = c.Count();
    for (int i = 0; i < n / 2; ++i) {
        CGeo* a = c.GetAt(i);
        c.SetAt(i, c.GetAt(n - 1 - i));
        c.SetAt(n - 1 - i, a);
    }
    for (int i = 0; i < n; ++i) {
        CGeo& g = c.Element(i);
        const int s = g.GetStartMark();
        const int e = g.GetEndMark();
        MirrorGeo(&g, PLANE_X);
        g.Reverse();
        g.SetStartMark(e);
        g.SetEndMark(s);
    }
}

int CComposite::AddLeadIn(double r, double angle, double level)
{
    return BuildLeadIn(r, angle, level, false);
}

int CComposite::AddLeadOut(double r, double angle, double level)
{
    if (CountSegments() == 0 || level <= GetEndPoint().y)
        return -1;
    MirrorReversed();
    const int result = BuildLeadIn(r, -angle, level, true);
    MirrorReversed();
    return result < 0 ? -1 : Count() - 1 - result;
}

int CComposite::BuildLeadIn(double r, double angle, double level, bool halving)
{
    if (CountSegments() == 0)
        return -1;
    const CVertex p = GetStartPoint();
    if (level <= p.y)
        return -1;
    const CVektor e(angle);
    RemovePoints();

    // The first segment: an arc or an edge along e goes up to the first
    // left arc and the arcs on its circle; an edge turning away fails.
    const CGeo& head = Element(0);
    if (!head.IsEdge() || VectorAngle(head.GetEndDirection(), e) <= DEG_0_1) {
        const int a = LeftArcAfter(-1);
        if (a >= 0) {
            const CCircle arc = CircleOf(Element(a));
            int k = a + 1;
            while (k < Count() && arc.IsSameCircle(Element(k)))
                ++k;
            if (k >= Count())
                return -1;
            DeleteElements(0, k);
        }
    } else if (CrossProduct(head.GetEndDirection(), e).z > 0.0) {
        return -1;
    }

    // T: where the lead meets the contour, kLeadDepth into it.
    CGeo& first = Element(0);
    CVertex t;
    if (halving) {
        // The first of the points at 1, 1/2, 1/4, ... within kLeadDepth of
        // the element's start (its end when the element is that short).
        double u = 1.0;
        t = first.GetPointAt(u);
        while (VectorLength(t - first.GetStartPoint()) > kLeadDepth && u > GEO_TOL) {
            u /= 2.0;
            t = first.GetPointAt(u);
        }
    } else {
        t = first.GetStartPoint() + VEC_X * kLeadDepth;
    }
    if (first.GetEndPoint().x <= t.x) {
        t = first.GetEndPoint();
        if (Count() == 1)
            return -1;
        DeleteElements(0, 1);
    } else {
        const CLine up(CVertex(t.x, GetMinY(0, Count() - 1) - 1.0, 0), VEC_Y);
        const double u = IntersectLineNearest(up);
        if (u < 0.0)
            return -1;
        t = PointAt(u);
        const int k = int(u);
        DeleteElements(0, k);
    }
    Element(0).SetStartPoint(t);
    DropDegenerateElement(0);
    const int tag = Element(0).m_Tag;
    const CVektor along = Normalize(Element(0).GetStartDirection());

    CCircle arc1(t, along, r);
    arc1.SetStartByTangent(e);
    arc1.m_EndPoint = t;
    const CLine levelLine(CVertex(0, level, 0), VEC_X);
    const CLine slope(arc1.GetStartPoint(), e);
    CCircle arc2(levelLine, slope, -r);
    bool edgeNeeded = true;
    if (arc2.GetEndPoint().x > arc1.GetStartPoint().x) {
        arc2 = CCircle(levelLine, arc1, -r);
        arc1.SetStartPoint(arc2.GetEndPoint());
        edgeNeeded = false;
    } else if (VectorLength(arc2.GetEndPoint() - arc1.GetStartPoint()) < kLeadGap) {
        arc2 = CCircle(levelLine, arc1.GetStartPoint(), e);
        edgeNeeded = false;
    }

    CComposite lead;
    auto add = [&lead](std::unique_ptr<CGeo> g, int t) {
        g->m_Tag = t;
        lead.Add(std::move(g));
    };
    if (arc2.GetStartPoint().x - p.x > kLeadGap)
        add(std::make_unique<CEdge>(CVertex(p.x, level, 0), arc2.GetStartPoint()), 0);
    add(std::make_unique<CCircle>(arc2), tag);
    if (edgeNeeded && PointDistance(arc1.GetStartPoint(), arc2.GetEndPoint()) > GEO_TOL)
        add(std::make_unique<CEdge>(arc2.GetEndPoint(), arc1.GetStartPoint()), tag);
    add(std::make_unique<CCircle>(arc1), tag);
    if (lead.GetStartPoint().x < p.x) {
        // Cut back at the old start's x.
        const double u = lead.IntersectLineNearest(CLine(CVertex(p.x, level + 1.0, 0), -VEC_Y));
        if (u >= 0.0) {
            const CVertex cut = lead.PointAt(u);
            lead.DeleteElements(0, int(u));
            lead.Element(0).SetStartPoint(cut);
        }
    }
    const int n = lead.Count();
    for (int k = n - 1; k >= 0; --k) {
        InsertAt(0, lead.GetAt(k));
        lead.SetAt(k, nullptr);
    }
    lead.RemoveAll();
    SnapPointsToNeighbours();
    return n;
}
