// The corner profiles of a square standing on a corner: the top corner of
// side B or side A replaced by a flat, an arch, a flat with a raised crown
// or a corner re-rounded to a larger radius. A step of the contour
// pipeline, after the contour has been closed at the axis.
#include "CQuerschnitt.h"

#include "ContourSteps.h"
#include "ParameterIds.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/core/GeoConst.h"

#include <algorithm>
#include <cmath>

using namespace groove;

namespace {

enum ECornerProfile : int {
    PROFILE_FLAT_DEFAULT = 0, // counts as PROFILE_FLAT
    PROFILE_FLAT = 1,
    PROFILE_ARCH = 2,
    PROFILE_CROWN = 3,
    PROFILE_REROUND = 4,
};

// Parameters of one side: t, p1 .. p4.
enum EProfileParam : int { PARAM_T = 0, PARAM_P1, PARAM_P2, PARAM_P3, PARAM_P4 };

// The flat lies between these bounds: at least this, at most this part
// of the half height (and never below the roll gap).
constexpr double PROFILE_MIN_T = 1e-6;
constexpr double PROFILE_MAX_T_PER_HALF_HEIGHT = 0.99;
// The crown rises at least this much above the flat.
constexpr double CROWN_MIN_RISE = 0.1;
// Crown and crown fillet radii are at least this.
constexpr double CROWN_MIN_RADIUS = 2.0;
// The crown must fit within this part of the flat's length.
constexpr double CROWN_FLAT_PART = 0.99;
// Halvings of the crown's rise before it is taken as it is.
constexpr int CROWN_MAX_HALVINGS = 60;
// The corner at the flat's end is rounded with at least this radius ...
constexpr double PROFILE_CORNER_MIN_RADIUS = 2.0;
// ... and at least this below the largest radius that fits.
constexpr double PROFILE_CORNER_MARGIN = 0.1;
// A re-rounded corner reaches at most this part of the side's normal.
constexpr double REROUND_NORMAL_PART = 0.95;

// An arc of the profile meets the contour where its circle does, to this
// part of the contour's size: farther off, the arc never reaches it.
constexpr double ARCH_MEET_REL_TOL = 1e-4;
// The ends of every arc lie on its circle to this part of the contour's
// size (or of 1 mm for small contours).
constexpr double ARC_END_REL_TOL = 1e-7;
// A profile only removes material: its contour may enclose at most this
// part of the plain contour's area more (rounding).
constexpr double PROFILE_AREA_REL_TOL = 1e-9;
// Points of the crown and its fillet checked against the contour, each.
constexpr int CROWN_INSIDE_SAMPLES = 32;

// The first crossing of the horizontal line through (0, y) with the
// contour: its contour parameter and point; false when none.
bool HorizontalHit(const CComposite& c, double y, double& u, CVertex& q)
{
    u = FirstHitAlongContour(c, CLine(CVertex(0.0, y, 0.0), VEC_X));
    if (u < 0.0)
        return false;
    q = PointOfParam(c, u);
    q.y = y;
    return true;
}

// Whether every point of the arc lies inside the contour (left of its
// first hit on the horizontal line through the point), at samples.
bool InsideContour(const CGeo& arc, const CComposite& c)
{
    for (int k = 0; k <= CROWN_INSIDE_SAMPLES; ++k) {
        const CVertex p = arc.GetPointAt(double(k) / CROWN_INSIDE_SAMPLES);
        double u;
        CVertex q;
        if (!HorizontalHit(c, p.y, u, q) || p.x > q.x)
            return false;
    }
    return true;
}

double ContourSize(const CComposite& c)
{
    return std::max({1.0, std::fabs(c.GetStartPoint().y), std::fabs(c.GetEndPoint().x)});
}

// Whether both ends of every arc of the contour lie on the arc's circle.
bool ArcEndsOnCircles(const CComposite& c)
{
    const double tol = ARC_END_REL_TOL * ContourSize(c);
    for (int i = 0; i < c.Count(); ++i) {
        const CGeo& g = c.Element(i);
        if (!g.IsCircle())
            continue;
        const CVertex centre = g.GetCenterPoint();
        const double r = std::fabs(g.GetRadius());
        if (!(std::fabs(PointDistance(g.GetStartPoint(), centre) - r) <= tol) ||
            !(std::fabs(PointDistance(g.GetEndPoint(), centre) - r) <= tol))
            return false;
    }
    return true;
}

} // namespace

void CQuerschnitt::ApplyCornerProfile(int code)
{
    // Only the square's codes carry the profile flags; other shapes are
    // never changed, whatever their flags say.
    if (!IsSquareShape(m_nFlags) || !m_pContour)
        return;
    // A profile that does not fit the corner (an arch whose radius comes
    // out negative for a flat close to the side corner, a crown or rounding
    // that turns back) leaves the contour as it was.
    const CComposite before(*m_pContour);
    // The same for one whose arcs do not end on their circles or that
    // encloses more than the square: a corner profile only removes
    // material.
    if (!ApplyCornerProfileToContour(code) || !IsQuarterOutline(*m_pContour) || !ArcEndsOnCircles(*m_pContour) ||
        !(m_pContour->GetArea() <= before.GetArea() + PROFILE_AREA_REL_TOL * std::fabs(before.GetArea())))
        *m_pContour = before;
}

int CQuerschnitt::ApplyCornerProfileToContour(int code)
{
    int first;
    int kind;
    if (code & CONTOUR_SIDE_B) {
        if (!(m_nFlags & SECTION_PROFILE_B))
            return 1;
        first = 0;
        kind = m_nSideOptionB;
    } else if (code & CONTOUR_SIDE_A) {
        if (!(m_nFlags & SECTION_PROFILE_A))
            return 1;
        first = SIDE_PROFILE_PARAMS_PER_SIDE;
        kind = m_nSideOptionA;
    } else {
        return 1;
    }
    if (kind == PROFILE_FLAT_DEFAULT)
        kind = PROFILE_FLAT;
    if (kind > PROFILE_REROUND)
        return 1;
    CComposite& c = *m_pContour;
    if (c.Count() < 2)
        return 1;
    const double* p = m_dSideProfile + first;
    const double t = p[PARAM_T];

    if (kind == PROFILE_REROUND) {
        double r = std::max(p[PARAM_P3], m_dDimension1);
        const CGeo& side = c.Element(1);
        const CVertex e = side.GetEndPoint();
        const CVertex x = MeetYAxis(e, PerpendicularXY(side.GetEndDirection()));
        r = std::min(r, REROUND_NORMAL_PART * PointDistance(e, x));
        const std::unique_ptr<CGeo> mirror = MirroredReversed(side, VEC_X);
        auto corner = std::make_unique<CCircle>(*mirror, side, -r);
        StartAtTop(*corner);
        const CVertex end = corner->GetEndPoint();
        c.DeleteElements(0, 1);
        c.Element(0).SetStartPoint(end);
        InsertElement(c, 0, std::make_unique<CGeoVertex>(end));
        InsertElement(c, 0, std::move(corner));
        TagAndTidy(c);
        return 1;
    }

    const double H = m_dHeight / 2.0;
    const double W = m_dWidth / 2.0;
    if (t < PROFILE_MIN_T || t > PROFILE_MAX_T_PER_HALF_HEIGHT * H || t < GetRollValue(ID_ROLL_GAP))
        return 1;
    const CVertex T(0.0, t, 0.0);
    double u = -1.0;
    CVertex q;
    double R = 0.0;
    std::unique_ptr<CGeo> crown;  // arch (kind 2) or crown (kind 3)
    std::unique_ptr<CGeo> fillet; // kind 3
    std::unique_ptr<CGeo> flat;   // kinds 1 and 3
    if (kind == PROFILE_ARCH) {
        const double rc = m_dDimension3;
        const double D = ((W - rc) * (W - rc) + t * t - rc * rc) / (2.0 * (t - rc));
        R = std::max({p[PARAM_P2], p[PARAM_P3], D});
        // No arch through T touches the side corner (D negative for a T at
        // or below the corner's reach) and none is given.
        if (!(R > 0.0) || !std::isfinite(R))
            return 0;
        auto arch = ArcFromTop(CVertex(0.0, t - R, 0.0), R);
        double lo = 0.0;
        double hi = 1.0;
        for (int step = 0; step < BISECTION_MAX_STEPS; ++step) {
            const double m = (lo + hi) / 2.0;
            const CVertex pt = arch->GetPointAt(m);
            double hu;
            CVertex hq;
            if (pt.y <= 0.0 || !HorizontalHit(c, pt.y, hu, hq)) {
                hi = m;
            } else {
                u = hu;
                q = hq;
                if (hq.x > pt.x)
                    lo = m;
                else
                    hi = m;
            }
            if (hi - lo <= BISECTION_TOL)
                break;
        }
        if (u < 0.0)
            return 1;
        // The arch ends where its circle meets the element of the last hit;
        // an arch that ends inside the contour (its circle never reaches the
        // side) cannot replace the corner.
        const CGeo& met = c.Element(ElementOfParam(c, u));
        CVertex end = CircleMeetPoint(*arch, met, 1.0);
        const CVertex other = CircleMeetPoint(*arch, met, -1.0);
        if (PointDistance(other, q) < PointDistance(end, q))
            end = other;
        if (!(PointDistance(end, q) <= ARCH_MEET_REL_TOL * ContourSize(c)))
            return 0;
        q = end;
        arch->SetEndPoint(q);
        crown = std::move(arch);
    } else {
        if (!HorizontalHit(c, t, u, q))
            return 1;
        flat = std::make_unique<CEdge>(T, q);
        if (kind == PROFILE_CROWN) {
            double a = std::max(p[PARAM_P1], t + CROWN_MIN_RISE);
            double r1 = p[PARAM_P3];
            double r2 = p[PARAM_P4];
            const double reach = CROWN_FLAT_PART * q.x;
            std::unique_ptr<CCircle> arc;
            std::unique_ptr<CCircle> g;
            const auto buildCrown = [&](double r1Now, double r2Now) {
                arc = ArcFromTop(CVertex(0.0, a - r1Now, 0.0), r1Now);
                g = std::make_unique<CCircle>(*arc, *flat, r2Now);
                arc->SetEndPoint(g->GetStartPoint());
            };
            bool fits = false;
            for (int halving = 0; halving <= CROWN_MAX_HALVINGS; ++halving) {
                r1 = std::max(r1, CROWN_MIN_RADIUS);
                r2 = std::max(r2, CROWN_MIN_RADIUS);
                const double d = a - t;
                r1 = std::max(r1, d - r2);
                r2 = std::max(r2, d - r1);
                const double x1 = ((r2 - d) * (r2 - d) + reach * reach - r2 * r2) / (2.0 * d);
                const double x2 = ((r1 - d) * (r1 - d) + reach * reach - r1 * r1) / (2.0 * d);
                // The crown and its fillet must also stay within the
                // square's sides above the flat.
                if (r1 <= x1 && r2 <= x2) {
                    buildCrown(r1, r2);
                    fits = InsideContour(*arc, c) && InsideContour(*g, c);
                    if (fits)
                        break;
                }
                a = (a + t) / 2.0;
            }
            // After the last halving the crown is taken as it is (the
            // checks of the whole profile decide).
            if (!fits)
                buildCrown(r1, r2);
            flat->SetStartPoint(g->GetEndPoint());
            crown = std::move(arc);
            fillet = std::move(g);
        }
    }

    // The contour from the hit on: the new top, a corner marker at the hit.
    const int i = ElementOfParam(c, u);
    DeleteBefore(c, i);
    c.Element(0).SetStartPoint(q);
    const CCircle reach(T, VEC_X, c.Element(0));
    InsertElement(c, 0, std::make_unique<CGeoVertex>(q));
    // In front of it, last inserted first: crown or arch, fillet, flat.
    int marker = 0;
    for (std::unique_ptr<CGeo>* part : {&flat, &fillet, &crown}) {
        if (*part) {
            InsertElement(c, 0, std::move(*part));
            ++marker;
        }
    }
    c.SetElementTags(CONTOUR_TAG);
    double rp = std::max(PROFILE_CORNER_MIN_RADIUS, std::min(t, p[PARAM_P2]));
    rp = std::min(rp, std::fabs(reach.GetRadius()) - PROFILE_CORNER_MARGIN);
    c.InsertFillet(marker, marker, -rp);
    TagAndTidy(c);
    return 1;
}
