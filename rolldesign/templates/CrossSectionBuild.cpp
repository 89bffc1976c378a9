// Construction of the cross-section templates: at a position from the
// position's contour, at any other station from a cut of the roll surface.

#include "CSQuerschnitt.h"
#include "TemplateGeometry.h"

#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCseg.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/surfaces/CBezSurf.h"
#include "rolldesign/pass/CWalzposition.h"
#include "rolldesign/pass/CWalzprodukt.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Stations stay this far (radians) inside the end of the product's segment.
constexpr double STATION_END_MARGIN = 0.001;
// Samples per v span of the station search.
constexpr int STATION_SAMPLES_PER_SPAN = 11;
constexpr double STATION_SAMPLE_STEP = 0.1;
// Tolerance of the plane cuts and traced lines on the roll surface.
constexpr double CUT_TOLERANCE = 0.1;
// Tolerance of the simplified cut curves.
constexpr double SIMPLIFY_TOLERANCE = 0.02;
// The lead-in starts at least this far outside the cut curve.
constexpr double LEAD_IN_MARGIN = 0.01;
// Centre lines reach this fraction of w beyond the plate.
constexpr double CENTRE_LINE_OVERHANG = 0.05;
constexpr double QUARTER_TURN = PI / 2.0;

// The angle of the xy projection of p measured from +y, clockwise (0 to
// 2 pi).
double AngleFromY(const CVertex& p)
{
    const double len = std::hypot(p.x, p.y);
    if (len <= 0.0)
        return 0.0;
    const double a = std::acos(std::clamp(p.y / len, -1.0, 1.0));
    return p.x < 0.0 ? TWO_PI - a : a;
}

// The cut curve of the roll surface over the u range [ua, ub] at v*: the
// plane cut restricted to that parameter rectangle, or the traced
// parameter line when the plane misses it.
std::unique_ptr<CCseg> CutPiece(CBezSurf& surface, const CPlane& plane, double ua, double ub, int refSpan,
                                double vStar)
{
    const double v0 = surface.m_KnotsV.GetStartParam();
    const double v1 = surface.m_KnotsV.GetEndParam();
    CVertexArray rect;
    rect.Add(CVertex(ua, v0, 0.0));
    rect.Add(CVertex(ub, v0, 0.0));
    rect.Add(CVertex(ub, v1, 0.0));
    rect.Add(CVertex(ua, v1, 0.0));
    rect.Add(CVertex(ua, v0, 0.0));
    surface.SetOuterTrimLoop(&rect);
    const CVertex ref(surface.m_KnotsU.GetSpanMid(refSpan), vStar, 0.0);
    std::unique_ptr<CCseg> piece(surface.PlaneCutCurves(plane, ref, CUT_TOLERANCE));
    if (!piece || piece->m_SegmentCount == 0)
        piece.reset(surface.TraceParamCurve(ua, vStar, ub, vStar, CUT_TOLERANCE));
    surface.ResetTrimLoops();
    if (piece && piece->GetStartPoint().z > piece->GetEndPoint().z)
        piece->Reverse();
    return piece;
}

// From the cutting plane into the template plane: a point at distance a
// from the roll axis and height b along it lands at (b, a, 0).
void ToTemplatePlane(CCseg& c, double station)
{
    RotateGeoAboutOrigin(&c, VEC_Z, station);
    RotateGeoAboutOrigin(&c, VEC_Y, QUARTER_TURN);
    ScaleGeoAboutOrigin(&c, CVektor(1.0, 1.0, 0.0));
    c.Simplify(SIMPLIFY_TOLERANCE);
}

} // namespace

void CSQuerschnitt::AddCommonParts(std::unique_ptr<CCseg> contour, double w, double s, double d)
{
    auto body = std::make_unique<CCseg>(*contour);
    MirrorGeo(body.get(), PLANE_Y);
    CVertexArray corner;
    corner.Add(CVertex(w, -w, 0.0));
    corner.Add(CVertex(-w, -w, 0.0));
    corner.Add(CVertex(-w, -s, 0.0));
    const CCseg lines(corner);
    std::unique_ptr<CCseg> plate = JoinChains(*body, lines);
    const double reach = (1.0 + CENTRE_LINE_OVERHANG) * w;
    AddPart(std::move(contour), STYLE_THICK);
    AddPart(std::move(plate), STYLE_HATCHED_OUTLINE);
    AddPart(StraightChain(CVertex(-reach, 0.0, 0.0), CVertex(reach, 0.0, 0.0)), STYLE_CENTRE);
    AddPart(StraightChain(CVertex(0.0, -reach, 0.0), CVertex(0.0, d + CENTRE_LINE_OVERHANG * w, 0.0)),
            STYLE_CENTRE);
}

int CSQuerschnitt::BuildAtPosition(CWalzprodukt& product, int position, int sideCode)
{
    Kind = TemplateKindFor(TEMPLATE_AT_POSITION, product, sideCode);
    CWalzposition* pos = product.GetPosition(position);
    if (!pos || !pos->GetSection())
        return 0;
    const CCseg* half = pos->GetContour(sideCode);
    if (!half || half->m_SegmentCount == 0)
        return 0;
    const double d = SectionMeasure(pos->GetSection(), sideCode) * 0.5;
    const double w = product.m_dSegmentWidth * 0.5;
    const double s = product.m_dRollGap * 0.5;
    AddCommonParts(WholeFromHalf(*half, true), w, s, d);
    RepeatOf = -1;
    Station = PositionStation(product, position);
    return 1;
}

int CSQuerschnitt::BuildAtStation(CWalzprodukt& product, double station, int kind, int sideCode)
{
    Kind = TemplateKindFor(kind, product, sideCode);
    const int last = product.GetPositionCount() - 1;
    const double end =
        std::max(DegToRad(product.m_dSegmentAngle), PositionStation(product, last)) - STATION_END_MARGIN;
    station = std::min(station, end);

    const CBezSurf* roll = RollSurfaceOf(product, sideCode);
    if (!roll)
        return 0;
    CBezSurf surface(*roll);
    const CKnotenvektor& U = surface.m_KnotsU;
    const CKnotenvektor& V = surface.m_KnotsV;
    const int n = U.GetSpanCount();
    if (n < 2 || V.GetSpanCount() < 1)
        return 0;

    // The v whose surface point on the u start edge lies nearest the
    // station's angle.
    const double u0 = U.GetBreakpoint(0);
    double vStar = V.GetBreakpoint(0);
    double nearest = DBL_MAX;
    for (int j = 0; j < V.GetSpanCount(); ++j) {
        for (int k = 0; k < STATION_SAMPLES_PER_SPAN; ++k) {
            const double v = V.GetBreakpoint(j) + STATION_SAMPLE_STEP * k * V.GetSpanLength(j);
            const double diff = std::fabs(AngleFromY(surface.PointAt(u0, v)) - station);
            if (diff < nearest) {
                nearest = diff;
                vStar = v;
            }
        }
    }

    const CPlane plane(ORIGIN, CVektor(std::cos(station), -std::sin(station), 0.0));
    std::unique_ptr<CCseg> flank = CutPiece(surface, plane, U.GetBreakpoint(1), U.GetBreakpoint(2), 1, vStar);
    std::unique_ptr<CCseg> bottom = CutPiece(surface, plane, U.GetBreakpoint(2), U.GetBreakpoint(n), 2, vStar);
    if (!flank || !bottom || flank->m_SegmentCount == 0 || bottom->m_SegmentCount == 0)
        return 0;
    flank->SetEvenParamRange(1.0, 2.0);
    bottom->SetEvenParamRange(2.0, double(n));
    ToTemplatePlane(*flank, station);
    ToTemplatePlane(*bottom, station);
    std::unique_ptr<CCseg> joined = JoinChains(*flank, *bottom);

    const double w = product.m_dSegmentWidth * 0.5;
    const double s = product.m_dRollGap * 0.5;
    TranslateGeo(joined.get(), CVektor(-joined->GetEndPoint().x, -product.m_dRollDiameter * 0.5, 0.0));
    const CVertex leadStart(std::min(-w, joined->GetStartPoint().x - LEAD_IN_MARGIN), -s, 0.0);
    auto half = std::make_unique<CCseg>(leadStart, *joined);
    half->ResetKnots();
    // The depth of the groove: the half contour ends on its bottom.
    const double d = std::fabs(half->GetEndPoint().y);
    std::unique_ptr<CCseg> whole = WholeFromHalf(*half, false);
    AddCommonParts(std::move(whole), w, s, d);
    RepeatOf = -1;
    Station = station;
    return 1;
}
