// The segment contour of a section: the outline of the groove that a roll
// segment cuts. The product contour of the same side and entry or exit,
// widened or narrowed by the segment width offset, moved by the segment
// depth offset, given the segment flank angle and ended at the roll gap
// line by a rounded collar.
#include "CQuerschnitt.h"

#include "ContourSteps.h"
#include "ParameterIds.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/algorithms/ObjectTransforms.h"

#include <algorithm>
#include <cmath>

using namespace groove;

namespace {

// Half width offsets up to this leave the width alone.
constexpr double WIDTH_OFFSET_MIN = 0.1;
// Half depth offsets up to this leave the depth alone.
constexpr double DEPTH_OFFSET_MIN = 1e-6;
// A narrowed groove meeting the y axis within this of +x needs no rounding.
constexpr double AXIS_KINK_TOL = DEG_0_1;
// The gap line never lies above this part of the section height.
constexpr double GAP_LINE_MAX_PER_HEIGHT = 0.49;
// The collar edge keeps at least this length when it is shortened to the
// segment width.
constexpr double COLLAR_MIN_LENGTH = 0.1;

// Cuts the contour (moved to the left) at its first crossing of the y axis
// and rounds the kink there with an arc centred on the y axis.
void CutAtYAxis(CComposite& c)
{
    const double minY = c.GetMinY(0, c.Count() - 1);
    const double u = FirstHitAlongContour(c, CLine(CVertex(0.0, minY - 1.0, 0.0), VEC_Y));
    if (u < 0.0)
        return;
    const int i = ElementOfParam(c, u);
    CVertex p = PointOfParam(c, u);
    p.x = 0.0;
    DeleteBefore(c, i);
    CGeo& el = c.Element(0);
    el.SetStartPoint(p);
    if (VectorAngle(el.GetStartDirection(), VEC_X) <= AXIS_KINK_TOL)
        return;
    const CVertex e = el.GetEndPoint();
    const CVertex x = MeetYAxis(e, PerpendicularXY(el.GetEndDirection()));
    const double rr = -PointDistance(x, e) / 2.0;
    std::unique_ptr<CCircle> round;
    if (el.IsCircle()) {
        const CVertex centre = el.GetCenterPoint();
        const CCircle mirror(CVertex(-centre.x, centre.y, centre.z), el.GetRadius());
        round = std::make_unique<CCircle>(mirror, el, rr);
    } else {
        const CEdge mirror(CVertex(-e.x, e.y, 0.0), p);
        round = std::make_unique<CCircle>(mirror, el, rr);
    }
    StartAtTop(*round);
    el.SetStartPoint(round->GetEndPoint());
    InsertElement(c, 0, std::move(round));
}

} // namespace

int CQuerschnitt::BuildSegmentContour(int code)
{
    FitContour();
    const double hd = m_dSegmentDepthOffset / 2.0;
    const double hw = m_dSegmentWidthOffset / 2.0;
    const bool widthChanges = std::fabs(hw) > WIDTH_OFFSET_MIN;
    // After a successful fit the product build succeeds; a section that
    // could not be fitted gets no segment contour.
    if (!BuildShapeContour((code & ~(CONTOUR_PRODUCT | CONTOUR_SEGMENT)) | CONTOUR_PRODUCT, widthChanges ? 0 : 1)) {
        ClearContour();
        return 1;
    }
    CComposite& c = *m_pContour;
    if (c.Count() == 0)
        return 1;
    if (widthChanges) {
        TranslateGeoArray(c, CVektor(hw, 0.0, 0.0));
        if (hw > 0.0) {
            const CVertex first = c.GetStartPoint();
            InsertElement(c, 0, std::make_unique<CEdge>(CVertex(0.0, first.y, 0.0), first));
        } else {
            CutAtYAxis(c);
        }
        AddEdgeCap();
    }
    if (std::fabs(hd) > DEPTH_OFFSET_MIN) {
        TranslateGeoArray(c, CVektor(0.0, hd, 0.0));
        CloseContourAtAxis();
    }
    ApplyFlankAngle(code);
    m_dSegmentArea = c.GetArea();
    AddRollGapAndCollar(code);
    const int slot = ContourSlot(code);
    if (slot >= 0)
        m_dGapHalfWidth[slot] = m_dLastCollarX;
    TagAndTidy(c);
    return 1;
}

void CQuerschnitt::AddRollGapAndCollar(int code)
{
    const CWalzprodukt* product = GetProduct();
    const double hs = product ? GetProductSegmentWidth(*product) / 2.0 : 0.0;
    const double s = GetRollValue(ID_ROLL_GAP);
    const double rc = GetCollarRadius(code);
    double reach = 0.0;
    m_dLastCollarX =
        EndAtRollGap(*m_pContour, std::min(s / 2.0, GAP_LINE_MAX_PER_HEIGHT * m_dHeight), s, rc, hs, &reach);
    if (const int slot = ContourSlot(code); slot >= 0)
        m_dCollarReach[slot] = reach;
}

double EndAtRollGap(CComposite& c, double d, double s, double rc, double hs, double* reach)
{
    const CLine gapLine(CVertex(0.0, d, 0.0), VEC_X);
    const double u = c.IntersectLineNearest(gapLine);
    if (u < 0.0) {
        const double end = c.Count() > 0 ? c.GetEndPoint().x : 0.0;
        if (reach)
            *reach = end;
        return end;
    }
    int i = ElementOfParam(c, u);
    CVertex p = MeetPointLine(c.Element(i), gapLine, 1.0);
    const CVertex hit = PointOfParam(c, u);
    if (PointDistance(p, hit) > GEO_TOL)
        p = hit;
    p.y = d;
    c.Element(i).SetEndPoint(p);
    c.DropDegenerateElement(i);
    const double xe = p.x + rc;
    const double g = std::max(hs > 0.0 ? hs : xe + s, xe);
    if (reach)
        *reach = std::max(xe + s, xe);
    DeleteAfter(c, i);
    const int marker = c.Count();
    AppendElement(c, std::make_unique<CGeoVertex>(p));
    AppendElement(c, std::make_unique<CEdge>(p, CVertex(g, d, 0.0)));
    c.SetElementTags(CONTOUR_TAG);
    const int arc = c.SetCornerRadius(marker, rc);
    double collarX = p.x;
    if (arc >= 0 && c.Element(arc).IsCircle())
        collarX = CircleOf(c.Element(arc)).GetTangentCorner().x;
    if (hs > 0.0 && hs < g) {
        // A collar shorter than the rounding (g = xe) has shrunk to a
        // point: it becomes an edge again, of the least length.
        const int last = c.Count() - 1;
        if (c.Element(last).IsVertex()) {
            const CVertex at = c.Element(last).GetStartPoint();
            c.ReplaceElement(last, new CEdge(at, at));
        }
        CGeo& collar = c.Element(last);
        CVertex end = collar.GetEndPoint();
        end.x = std::max(collar.GetStartPoint().x + COLLAR_MIN_LENGTH, hs);
        collar.SetEndPoint(end);
    }
    return collarX;
}
