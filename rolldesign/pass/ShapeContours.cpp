// The basic outlines of the seven groove shapes (BuildContour): a quarter
// section from the top point on the y axis clockwise towards the x axis,
// written into the working contour. Each builder works from the current
// area, writes the dimensions that are not fixed and the extents, and
// returns 0 when the dimensions contradict each other (what it has added
// so far stays in the working contour).
#include "CQuerschnitt.h"

#include "AreaFormulas.h"
#include "ContourSteps.h"
#include "ParameterIds.h"
#include "geometry/core/GeoConst.h"

#include <algorithm>
#include <cmath>

using namespace groove;

namespace {

// The oval's and the lens's width is narrowed to this part of the main
// radius when it would reach beyond the main arc.
constexpr double MAIN_RADIUS_WIDTH_PART = 0.99;
// The lens's edge radius keeps this margin below its collar limit.
constexpr double LENS_EDGE_MARGIN = 0.01;
constexpr double CONTOUR_SQRT_HALF = 0.7071067811865476; // sqrt(0.5)
// A box's default corner radius takes at most this part of the largest
// radius that fits its width (and, convex, its arcs).
constexpr double BOX_CORNER_FIT_PART = 0.99;


// The blending arc of radius r (clockwise) inside the main arc that meets
// the vertical line x = w from the left; it runs from its touching point
// with the main arc to its point at angle 0.
std::unique_ptr<CCircle> SideArc(const CCircle& main, double w, double r)
{
    auto side = std::make_unique<CCircle>(main, CLine(CVertex(w, 0.0, 0.0), VEC_MY), -std::fabs(r));
    EndAtAngleZero(*side);
    return side;
}

// The contour of a main arc blended into a side arc: main from its top to
// the side arc's start. 0 when the side arc starts left of the y axis.
int MainAndSideArcs(CComposite& contour, double H, double R, double w, double r, double& height,
                    double& width)
{
    auto main = ArcFromTop(CVertex(0.0, H - R, 0.0), R);
    auto side = SideArc(*main, w, r);
    if (side->GetStartPoint().x < 0.0)
        return 0;
    main->SetEndPoint(side->GetStartPoint());
    height = 2.0 * std::fabs(main->GetStartPoint().y);
    width = 2.0 * std::fabs(side->GetEndPoint().x);
    AppendElement(contour, std::move(main));
    AppendElement(contour, std::move(side));
    return 1;
}

// A corner arc of radius r (clockwise) between two elements.
std::unique_ptr<CCircle> CornerArc(const CGeo& first, const CGeo& second, double r)
{
    return std::make_unique<CCircle>(first, second, -std::fabs(r));
}

// The sides of a sharp diamond (or square on a corner) of half width w and
// half height h: upper left, upper right, lower right.
struct SSharpSides {
    CEdge upperLeft, upperRight, lowerRight;
    SSharpSides(double w, double h)
        : upperLeft(CVertex(-w, 0.0, 0.0), CVertex(0.0, h, 0.0)),
          upperRight(CVertex(0.0, h, 0.0), CVertex(w, 0.0, 0.0)),
          lowerRight(CVertex(w, 0.0, 0.0), CVertex(0.0, -h, 0.0))
    {
    }
};

// Top corner T (from its top) and side corner K (to angle 0) of a sharp
// diamond.
void CornerArcs(const SSharpSides& sides, double rTop, double rSide, std::unique_ptr<CCircle>& top,
                std::unique_ptr<CCircle>& side)
{
    top = CornerArc(sides.upperLeft, sides.upperRight, rTop);
    StartAtTop(*top);
    side = CornerArc(sides.upperRight, sides.lowerRight, rSide);
    EndAtAngleZero(*side);
}

// Appends top corner, side and side corner; height and width across the
// contour's ends.
void AppendCornerChain(CComposite& c, std::unique_ptr<CGeo> top, std::unique_ptr<CGeo> side,
                       std::unique_ptr<CGeo> corner, double& height, double& width)
{
    height = 2.0 * std::fabs(top->GetStartPoint().y);
    width = 2.0 * std::fabs(corner->GetEndPoint().x);
    AppendElement(c, std::move(top));
    AppendElement(c, std::move(side));
    AppendElement(c, std::move(corner));
}

// Distance of an arc's centre from the origin plus its radius.
double OuterReach(const CCircle& arc) { return VectorLength(CVektor(arc.m_Center)) + std::fabs(arc.m_Radius); }

// Top element, corner arc, side element: the corner arc of radius rc
// tangent to both; top ends and side starts at its ends.
void TopCornerSide(CComposite& contour, std::unique_ptr<CGeo> top, std::unique_ptr<CGeo> side, double rc)
{
    auto corner = CornerArc(*top, *side, rc);
    top->SetEndPoint(corner->GetStartPoint());
    side->SetStartPoint(corner->GetEndPoint());
    AppendElement(contour, std::move(top));
    AppendElement(contour, std::move(corner));
    AppendElement(contour, std::move(side));
}

// The quarter of a rounded box of half width W, half height H and corner
// radius rc: top edge, corner arc, side edge; convex with R1 > 0: a top
// arc of radius R1 centred on the y axis and a side arc of radius R3
// centred on the x axis in place of the edges. Writes the extents: height
// and width across the ends, extent 3 twice the reach of the corner (the
// sharp corner's distance plus rc, or the corner arc centre's).
void RoundedBox(CComposite& c, double W, double H, double rc, double R1, double R3, double& height, double& width,
                double& extent3)
{
    if (R1 > 0.0) {
        TopCornerSide(c, ArcFromTop(CVertex(0.0, H - R1, 0.0), R1), ArcFromTop(CVertex(W - R3, 0.0, 0.0), R3), rc);
        extent3 = 2.0 * (VectorLength(CVektor(c.Element(1).GetCenterPoint())) + rc);
    } else {
        TopCornerSide(c, std::make_unique<CEdge>(CVertex(0.0, H, 0.0), CVertex(W - rc, H, 0.0)),
                      std::make_unique<CEdge>(CVertex(W, H - rc, 0.0), CVertex(W, 0.0, 0.0)), rc);
        extent3 = 2.0 * (std::sqrt(W * W + H * H) + rc);
    }
    height = 2.0 * std::fabs(c.Element(0).GetStartPoint().y);
    width = 2.0 * std::fabs(c.Element(2).GetEndPoint().x);
}

} // namespace

// ---- round, oval, lens ----

int CKreis::BuildContour()
{
    const double r = GetDimension1();
    m_dDimension1 = r;
    m_dDimension2 = 0.0;
    m_dDimension3 = 0.0;
    m_dHeight = m_dWidth = m_dExtent3 = 2.0 * r;
    AppendElement(*m_pContour, ArcFromTop(ORIGIN, r));
    return 1;
}

int COval::BuildContour()
{
    const double h = GetAreaScale();
    m_dHeight = h;
    m_dWidth = m_dExtent3 = m_dRatio * h;
    const double H = h / 2.0;
    double W = m_dRatio * h / 2.0;
    if (!m_bFixed1)
        m_dDimension1 = GetDimension1();
    const double R = m_dDimension1;
    if (W > R)
        W = MAIN_RADIUS_WIDTH_PART * R;
    if (!m_bFixed3)
        m_dDimension3 = GetDimension3();
    if (W > H) {
        // The side arc lies inside the main arc: a radius of its own that is
        // not positive or not below the main radius has no place there.
        if (!(R > 0.0) || !(m_dDimension3 > 0.0) || !(m_dDimension3 < R))
            return 0;
        if (!MainAndSideArcs(*m_pContour, H, R, W, m_dDimension3, m_dHeight, m_dWidth))
            return 0;
        m_dExtent3 = m_dWidth;
        return 1;
    }
    AppendElement(*m_pContour, ArcFromTop(ORIGIN, H));
    return 1;
}

int CLinse::BuildContour()
{
    const double h = GetAreaScale();
    m_dHeight = h;
    m_dWidth = m_dExtent3 = m_dRatio * h;
    const double H = h / 2.0;
    const double W = m_dRatio * h / 2.0;
    if (!m_bFixed1)
        m_dDimension1 = GetDimension1();
    m_dDimension2 = 0.0;
    if (!m_bFixed3)
        m_dDimension3 = GetDimension3();
    const double R = m_bFixed1 ? m_dDimension1 : GetDimension1();
    const double c = m_bOwnCollarRadii
                         ? std::max(std::min(m_dEntryCollarRadius, m_dExitCollarRadius), SECTION_MIN_COLLAR_RADIUS)
                         : GetRollValue(ID_COLLAR_RADIUS);
    const double s = GetRollValue(ID_ROLL_GAP);
    m_dDimension3 = std::min(m_dDimension3, R - (R + c) * (R - H) / (R - H + c + s / 2.0) - LENS_EDGE_MARGIN);
    if (H < W) {
        if (H > R || !(m_dDimension3 > 0.0))
            return 0;
        const double w = std::min(W, MAIN_RADIUS_WIDTH_PART * R);
        if (!MainAndSideArcs(*m_pContour, H, R, w, m_dDimension3, m_dHeight, m_dWidth))
            return 0;
        m_dExtent3 = m_dWidth;
        return 1;
    }
    AppendElement(*m_pContour, ArcFromTop(ORIGIN, R));
    return 1;
}

// ---- square, diamond, flat, box ----

int CQuadrat::BuildContour()
{
    const int convex = (m_nFlags & SECTION_CONVEX) ? 1 : 0;
    const double A = m_dCurrentArea;
    const double d = SizeForArea(A, convex);
    m_dHeight = m_dWidth = d;
    m_dExtent3 = SideForArea(A, convex);
    const double Hd = d / 2.0;
    const double Hs = m_dExtent3 / 2.0;
    if (!m_bFixed1)
        m_dDimension1 = GetDimension1();
    if (!m_bFixed3)
        m_dDimension3 = GetDimension3();
    if (m_dDimension1 > Hs || m_dDimension3 > Hs || !(m_dDimension1 > 0.0) || !(m_dDimension3 > 0.0))
        return 0;
    CComposite& c = *m_pContour;
    if (!convex) {
        m_dDimension2 = 0.0;
        const SSharpSides sides(SQRT2 * Hs, SQRT2 * Hs);
        std::unique_ptr<CCircle> top, corner;
        CornerArcs(sides, m_dDimension1, m_dDimension3, top, corner);
        auto side = std::make_unique<CEdge>(top->GetEndPoint(), corner->GetStartPoint());
        AppendCornerChain(c, std::move(top), std::move(side), std::move(corner), m_dHeight, m_dWidth);
        return 1;
    }
    if (!m_bFixed2)
        m_dDimension2 = GetDimension2();
    const double R = m_dDimension2;
    if (Hd > R)
        return 0;
    const double w = (Hs - R) * CONTOUR_SQRT_HALF;
    const CCircle upperLeft(CVertex(-w, w, 0.0), -R);
    auto upper = std::make_unique<CCircle>(CVertex(w, w, 0.0), -R);
    const CCircle lowerRight(CVertex(w, -w, 0.0), -R);
    auto top = CornerArc(upperLeft, *upper, m_dDimension1);
    StartAtTop(*top);
    auto corner = CornerArc(*upper, lowerRight, m_dDimension3);
    EndAtAngleZero(*corner);
    upper->SetStartPoint(top->GetEndPoint());
    upper->SetEndPoint(corner->GetStartPoint());
    m_dExtent3 = 2.0 * OuterReach(*upper);
    AppendCornerChain(c, std::move(top), std::move(upper), std::move(corner), m_dHeight, m_dWidth);
    return 1;
}

int CRaute::BuildContour()
{
    const double A = m_dCurrentArea;
    if (!m_bFixed1)
        m_dDimension1 = GetDimension1();
    if (!m_bFixed3)
        m_dDimension3 = GetDimension3();
    if (!(m_dDimension1 > 0.0) || !(m_dDimension3 > 0.0))
        return 0;
    const double phi = std::atan(1.0 / m_dRatio);
    const double H = DiamondHalfHeight(A, m_dRatio);
    const double W = H / std::tan(phi);
    const SSharpSides sides(W, H);
    std::unique_ptr<CCircle> top, corner;
    CornerArcs(sides, m_dDimension1, m_dDimension3, top, corner);
    CComposite& c = *m_pContour;
    if (!(m_nFlags & SECTION_CONVEX)) {
        m_dDimension2 = 0.0;
        auto side = std::make_unique<CEdge>(top->GetEndPoint(), corner->GetStartPoint());
        if (side->GetStartDirection().x < 0.0)
            return 0;
        AppendCornerChain(c, std::move(top), std::move(side), std::move(corner), m_dHeight, m_dWidth);
        m_dExtent3 = m_dWidth;
        return 1;
    }
    if (!m_bFixed2)
        m_dDimension2 = GetDimension2();
    const double R = m_dDimension2;
    if (R < W || R < H)
        return 0;
    auto side = CornerArc(*top, *corner, R);
    top->SetEndPoint(side->GetStartPoint());
    corner->SetStartPoint(side->GetEndPoint());
    const bool backwards = side->GetStartPoint().x < 0.0 || side->GetEndPoint().y < 0.0
                           || side->GetStartDirection().x < 0.0;
    const double reach = OuterReach(*side);
    double height, width;
    AppendCornerChain(c, std::move(top), std::move(side), std::move(corner), height, width);
    if (backwards)
        return 0;
    m_dHeight = height;
    m_dWidth = width;
    m_dExtent3 = 2.0 * reach;
    return 1;
}

int CFlach::BuildContour()
{
    const int convex = (m_nFlags & SECTION_CONVEX) ? 1 : 0;
    const double A = m_dCurrentArea;
    const double a = SideForArea(A, convex);
    m_dHeight = m_dWidth = a;
    const double h = a / 2.0;
    if (!m_bFixed2)
        m_dDimension2 = GetDimension2();
    const double rc = m_dDimension2;
    if (rc > h || !(rc > 0.0))
        return 0;
    if (!convex) {
        m_dDimension1 = m_dDimension3 = 0.0;
        RoundedBox(*m_pContour, h, h, rc, 0.0, 0.0, m_dHeight, m_dWidth, m_dExtent3);
        return 1;
    }
    if (!m_bFixed1)
        m_dDimension1 = GetDimension1();
    if (!m_bFixed3)
        m_dDimension3 = GetDimension3();
    if (h > m_dDimension1 || h > m_dDimension3)
        return 0;
    RoundedBox(*m_pContour, h, h, rc, m_dDimension1, m_dDimension3, m_dHeight, m_dWidth, m_dExtent3);
    return 1;
}

int CRechteck::BuildContour()
{
    const int convex = (m_nFlags & SECTION_CONVEX) ? 1 : 0;
    const double h = GetAreaScale();
    m_dHeight = h;
    m_dWidth = m_dExtent3 = m_dRatio * h;
    const double H = h / 2.0;
    const double W = m_dRatio * h / 2.0;
    if (!m_bFixed2)
        m_dDimension2 = GetDimension2();
    if (!convex) {
        // A narrow box's default corner radius (the square's over the
        // ratio) would reach past the y axis: it takes the radius that
        // fits. A given radius that does not fit is refused.
        if (!m_bFixed2)
            m_dDimension2 = std::min(m_dDimension2, BOX_CORNER_FIT_PART * W);
        const double rc = m_dDimension2;
        if (!(rc > 0.0) || H <= rc || W <= rc)
            return 0;
        m_dDimension1 = m_dDimension3 = 0.0;
        RoundedBox(*m_pContour, W, H, rc, 0.0, 0.0, m_dHeight, m_dWidth, m_dExtent3);
        return 1;
    }
    if (!m_bFixed1)
        m_dDimension1 = GetDimension1();
    if (!m_bFixed3)
        m_dDimension3 = GetDimension3();
    const double R1 = m_dDimension1;
    const double R3 = m_dDimension3;
    // The radii follow the ratio: the side arcs shrink as the box widens,
    // the top arc as it narrows. Where one no longer reaches the other no
    // convex box of the ratio exists: the refusal says which.
    if (!(R3 >= H)) {
        m_nRefusalText = IDS_REFUSED_BOX_SIDE_ARCS;
        return 0;
    }
    if (!(R1 >= W)) {
        m_nRefusalText = IDS_REFUSED_BOX_TOP_ARC;
        return 0;
    }
    // The corner arc touches the top arc right of the y axis and the side
    // arc above the x axis only up to these radii (its centre on either
    // axis); a narrow or flat box takes the radius that fits. Neither is
    // positive where the side arcs meet the y axis below the top (rcY) or
    // the top arc meets the x axis inside the sides (rcX).
    const double rcY = (2.0 * W * R3 - W * W - H * H) / (2.0 * (R3 - H));
    const double rcX = (2.0 * H * R1 - H * H - W * W) / (2.0 * (R1 - W));
    if (!m_bFixed2)
        m_dDimension2 = std::min({m_dDimension2, BOX_CORNER_FIT_PART * rcY, BOX_CORNER_FIT_PART * rcX});
    const double rc = m_dDimension2;
    if (!(rc > 0.0) || H <= rc || !(rc < rcY) ||
        R1 < ((W * W + H * H) / 2.0 - rc * W) / (H - rc)) {
        if (!(rcY > 0.0))
            m_nRefusalText = IDS_REFUSED_BOX_SIDE_ARCS;
        else if (!(rcX > 0.0))
            m_nRefusalText = IDS_REFUSED_BOX_TOP_ARC;
        return 0;
    }
    RoundedBox(*m_pContour, W, H, rc, R1, R3, m_dHeight, m_dWidth, m_dExtent3);
    return 1;
}
