// Construction and station marks of the mid-section template.

#include "CMittelschnitt.h"
#include "TemplateGeometry.h"

#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/display/CBem.h"
#include "geometry/surfaces/CBezSurf.h"
#include "rolldesign/pass/CWalzprodukt.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds the mid-section template, seen along the roll axis, and marks the stations on it. Build
// takes the radii and the segment angle from the product, traces the roll surface at the end of
// its u range and closes the trace into the body, then adds axes, outline and end radial.
// BuildFromPositions replaces the annotations and reads the body back from part 0 for its radius
// dimensions. It relies on HalfHeight, Depth and SegmentAngle, which Build stores, so Build has to
// run first. Build measures angles from +x counterclockwise, while stations run from +y clockwise.
constexpr double MID_QUARTER_TURN = PI / 2.0;
// Tolerance of the traced groove bottom.
constexpr double TRACE_TOLERANCE = 0.1;
// A fillet switch value above this rounds the outline's start corner and
// drops the body's lead-in.
constexpr double FILLET_SWITCH = 0.1;
// Axes and the start radial reach these fractions of Depth.
constexpr double AXIS_SHORT = 0.03;
constexpr double AXIS_LONG = 1.03;
// Marks and texts.
constexpr double MARK_RADIUS_FACTOR = 1.05;
constexpr double MARK_TEXT_GAP = 2.0;
constexpr double MARK_TICK = 1.0;
constexpr double MID_NAME_TEXT_HEIGHT = 6.0;
constexpr int MID_NAME_TEXT_ALIGN = 8;
constexpr double OUTER_ANGLE_OFFSET = 1.0;
constexpr double INNER_ANGLE_OFFSET = 3.0;
constexpr double GUIDE_TEXT_GAP = 5.0;
constexpr int LENGTH_DECIMALS = 1;
constexpr int ANGLE_DECIMALS = 2;
constexpr const char* DEGREE_SUFFIX = "\xC2\xB0";
// Radius dimensions of the body.
constexpr double BODY_ROLL_CIRCLE_GAP = 0.1;
constexpr double MID_CENTRE_SNAP_FACTOR = 0.001;
constexpr double MID_MIN_RADIUS = 0.001;
constexpr double MID_MAX_RADIUS = 1000.0;
constexpr double MID_MAX_LEADER = 15.0;

// The unit vector at a station angle: 0 gives (0, 1) and a quarter turn gives (1, 0).
CVertex Dir(double theta) { return CVertex(std::sin(theta), std::cos(theta), 0.0); }

CVertex Scaled(const CVertex& p, double f) { return CVertex(p.x * f, p.y * f, p.z * f); }

// The points go in as two ends of the first leg, two ends of the second leg and a point between
// the legs. A null suffix leaves the annotation's own default.
std::unique_ptr<CBemWinkel> AngleDimension(const CVertex (&points)[CBemWinkel::POINT_COUNT], const CString& value,
                                           const char* suffix, double offset)
{
    auto bem = std::make_unique<CBemWinkel>();
    for (int i = 0; i < CBemWinkel::POINT_COUNT; ++i)
        bem->m_pt[i] = points[i];
    bem->m_strValue = value;
    if (suffix)
        bem->m_strSuffix = suffix;
    bem->m_dOffset = offset;
    return bem;
}

} // namespace

int CMittelschnitt::Build(CWalzprodukt& product, int sideCode)
{
    Kind = TemplateKindFor(TEMPLATE_MID_SECTION, product, sideCode);
    HalfHeight = product.m_dBoreDiameter / 2.0;
    Depth = (product.m_dRollDiameter - product.m_dRollGap) / 2.0;
    SegmentAngle = DegToRad(product.m_dSegmentAngle);

    const CBezSurf* surface = RollSurfaceOf(product, sideCode);
    if (!surface)
        return 0;
    const double u0 = surface->m_KnotsU.GetStartParam();
    const double u1 = surface->m_KnotsU.GetEndParam();
    const double v0 = surface->m_KnotsV.GetStartParam();
    const double v1 = surface->m_KnotsV.GetEndParam();
    CVertex Q = surface->PointAt(u0, v1);
    Q.z = 0.0;
    const double qLength = std::hypot(Q.x, Q.y);
    if (qLength <= 0.0)
        return 0;
    // Brings the angle into the range from a quarter turn down to minus three quarter turns, so
    // that the sweep clockwise from +y to Q never jumps. Q = (-3, 4) gives 126.87 degrees, less
    // 360 makes -233.13, which is a sweep of 323.13 degrees from +y.
    double a0 = std::acos(std::clamp(Q.x / qLength, -1.0, 1.0));
    if (Q.y < 0.0)
        a0 = -a0;
    else if (Q.x < 0.0)
        a0 -= TWO_PI;
    // The point at Q's angle on the circle of radius HalfHeight; body and outline both pass
    // through it, so they share this corner.
    const CVertex Qr = Scaled(Q, HalfHeight / qLength);

    std::unique_ptr<CCseg> trace(surface->TraceParamCurve(u1, v0, u1, v1, TRACE_TOLERANCE));
    if (!trace || trace->m_SegmentCount == 0)
        return 0;
    ScaleGeoAboutOrigin(trace.get(), CVektor(1.0, 1.0, 0.0));
    const double fillet = product.m_dEntryEdgeRadius;
    if (fillet <= FILLET_SWITCH) {
        auto led = std::make_unique<CCseg>(CVertex(0.0, HalfHeight, 0.0), *trace);
        trace = std::move(led);
    }
    // The trace runs out to the end angle, the straight piece to Qr leads inwards, and the arc
    // returns to +y at radius HalfHeight. With the lead-in in front this makes a closed loop.
    auto bottom = std::make_unique<CCseg>(*trace, Qr);
    const CCseg bodyArc(ORIGIN, a0, MID_QUARTER_TURN, HalfHeight);
    std::unique_ptr<CCseg> body = JoinChains(*bottom, bodyArc);

    // The outline: the start edge, the roll circle to the start angle
    // (rounded into the edge when the fillet switch is set), the radial out
    // to the bore.
    const CCseg edge(CVertex(0.0, HalfHeight, 0.0), CVertex(0.0, Depth, 0.0));
    const CCseg arc(ORIGIN, MID_QUARTER_TURN, a0, Depth);
    std::unique_ptr<CCseg> outline = fillet > FILLET_SWITCH ? std::make_unique<CCseg>(edge, arc, fillet)
                                                            : JoinChains(edge, arc);
    outline = std::make_unique<CCseg>(*outline, Qr);
    outline->ResetKnots();

    // The axes are long only on the sides that the sweep from +y has reached: +x from 90 degrees,
    // -y beyond 180, -x beyond 270. At 120 degrees Q is right and below, so only the +x arm is
    // long besides the +y arm, which always is.
    const bool left = Q.x < 0.0;
    const bool above = Q.y > 0.0;
    const double y0 = (left ? -AXIS_LONG : -AXIS_SHORT) * Depth;
    const double x0 = (above && !left && Q.x > 0.0 ? AXIS_SHORT : AXIS_LONG) * Depth;
    const double x1 = (left && above ? -AXIS_LONG : -AXIS_SHORT) * Depth;
    const CVertex radial(std::cos(a0), std::sin(a0), 0.0);

    // The body has to be the first part, since BuildFromPositions takes part 0 for it. Parts are
    // added only after the last failure return, so a failed Build adds none.
    AddPart(std::move(body), STYLE_HATCHED_OUTLINE);
    AddPart(StraightChain(CVertex(0.0, y0, 0.0), CVertex(0.0, AXIS_LONG * Depth, 0.0)), STYLE_CENTRE);
    AddPart(StraightChain(CVertex(x1, 0.0, 0.0), CVertex(x0, 0.0, 0.0)), STYLE_CENTRE);
    AddPart(std::move(outline), STYLE_THICK);
    AddPart(StraightChain(Scaled(radial, -AXIS_SHORT * Depth), Scaled(radial, AXIS_LONG * Depth)), STYLE_THIN_LINE);
    return 1;
}

void CMittelschnitt::BuildFromPositions(int count, const double* stations, const CString* labels)
{
    Annotations.reset();
    // Without stations the template is left with no annotations, not even its name.
    if (count <= 0 || !stations || !labels)
        return;
    const double R0 = MARK_RADIUS_FACTOR * Depth;
    const double Rt = R0 + MARK_TEXT_GAP;
    const double Rm = (HalfHeight + Depth) / 2.0;
    // The last station is taken as the farthest one, so the stations must ascend.
    const double alpha = std::max(stations[count - 1], SegmentAngle);

    // The name stands above the right end of the marks; past a quarter turn the marks reach no
    // further right than Rt.
    const CVertex namePoint = alpha < MID_QUARTER_TURN ? CVertex(Rt * std::sin(alpha), Rt, 0.0) : CVertex(Rt, Rt, 0.0);
    auto name = std::make_unique<CBemText>(namePoint, MID_NAME_TEXT_ALIGN, 0.0, Name);
    name->m_dTextHeight = MID_NAME_TEXT_HEIGHT;
    AddAnnotation(std::move(name));

    int longest = 0;
    for (int i = 0; i < count; ++i)
        longest = std::max(longest, BemCharCount(labels[i]));

    // When the segment ends after the last station, the last mark moves to its end and the one
    // before it to the middle of its new neighbours. Stations 0, 0.2, 0.4, 0.6 with a segment
    // angle of 0.8 are marked at 0, 0.2, 0.5 and 0.8. With two stations only the last one moves.
    const bool beyond = SegmentAngle > stations[count - 1];
    double lastMarked = 0.0;
    bool previousMarked = false;
    for (int i = 0; i < count; ++i) {
        double theta = stations[i];
        if (beyond && i == count - 2 && count >= 3)
            theta = (stations[count - 3] + SegmentAngle) / 2.0;
        if (beyond && i == count - 1)
            theta = SegmentAngle;

        // Every second station from the third on gets dimensions, indices 2, 4, 6 and so on. Both
        // dimensions start at +y, not at the previous mark; mu, halfway from the last marked
        // station, only places the fifth point.
        if (i >= 2 && !previousMarked) {
            const double mu = (lastMarked + theta) / 2.0;
            const CVertex outer[CBemWinkel::POINT_COUNT] = {
                CVertex(0.0, Rt, 0.0), CVertex(0.0, Rt - MARK_TICK, 0.0), Scaled(Dir(theta), Rt),
                Scaled(Dir(theta), Rt - MARK_TICK), Scaled(Dir(mu), R0)};
            // The outer value is the arc length at radius Depth, the inner one the angle: theta =
            // 0.5 with Depth = 200 gives 100 and 28.65 degrees.
            AddAnnotation(AngleDimension(outer, FormatNumber(theta * Depth, LENGTH_DECIMALS), nullptr,
                                         OUTER_ANGLE_OFFSET));
            const CVertex inner[CBemWinkel::POINT_COUNT] = {
                CVertex(0.0, R0, 0.0), CVertex(0.0, R0 - MARK_TICK, 0.0), Scaled(Dir(theta), R0),
                Scaled(Dir(theta), R0 - MARK_TICK), Scaled(Dir(mu), R0)};
            AddAnnotation(AngleDimension(inner, FormatNumber(RadToDeg(theta), ANGLE_DECIMALS), DEGREE_SUFFIX,
                                         INNER_ANGLE_OFFSET));
            lastMarked = theta;
            previousMarked = true;
        } else {
            previousMarked = false;
        }

        auto guide = std::make_unique<CBemGuideText>();
        guide->m_pPoints = std::make_unique<CVertexArray>();
        guide->m_pPoints->Add(Scaled(Dir(theta), Rm));
        guide->m_pPoints->Add(Scaled(Dir(theta), R0));
        guide->m_strText = labels[i];
        // Every guide is offset for the longest label, so the texts line up whatever their own
        // length.
        guide->m_dOffset = BEM_CHAR_WIDTH * longest + GUIDE_TEXT_GAP;
        AddAnnotation(std::move(guide));
    }

    // Radius dimensions of the body's arcs, leaving out the pieces on the
    // roll circle.
    if (GetPartCount() == 0 || !GetPart(0)->IsCseg())
        return;
    const CCseg& body = static_cast<const CCseg&>(*GetPart(0));
    const int segments = body.m_SegmentCount;
    int e = 0;
    // Searches backwards for the last breakpoint clearly outside the circle of radius HalfHeight,
    // which leaves out the closing arc and the piece leading to it. If none is found, e stays 0
    // and the loop below does nothing. Whole parameters are taken as segment ends here.
    for (int k = segments - 1; k >= 0; --k) {
        if (PointDistance(body.GetPointAt(k), ORIGIN) >= HalfHeight + BODY_ROLL_CIRCLE_GAP) {
            e = k;
            break;
        }
    }
    for (int j = 1; j <= e - 1; ++j) {
        if (body.GetDegreeAt(j + 0.5) <= 1)
            continue;
        CVertex c;
        double signedRadius = 0.0;
        if (!CircleThrough(body.GetPointAt(j), body.GetPointAt(j + 0.5), body.GetPointAt(j + 1.0), c, signedRadius))
            continue;
        const double r = std::fabs(signedRadius);
        // A centre within a thousandth of the radius from an axis counts as on it. For r = 200 the
        // limit is 0.2, so a centre at (0.05, -0.1) becomes the origin, and an arc around the roll
        // axis gets no radius dimension.
        if (std::fabs(c.x) < MID_CENTRE_SNAP_FACTOR * r)
            c.x = 0.0;
        if (std::fabs(c.y) < MID_CENTRE_SNAP_FACTOR * r)
            c.y = 0.0;
        if (!(r > MID_MIN_RADIUS && r < MID_MAX_RADIUS) || (c.x == 0.0 && c.y == 0.0))
            continue;
        CVertex M = body.GetPointAt(j + 0.5);
        const CVektor toM(M.x, M.y, M.z);
        const double a1 = VectorAngle(CVektor(c, body.GetPointAt(j + 0.4)), toM);
        const double a2 = VectorAngle(CVektor(c, body.GetPointAt(j + 0.6)), toM);
        // The leader moves from the arc's middle to 0.6 when it leans further from the radial line
        // there than at 0.4. Angles of 170 and 160 degrees lean by 10 and 20, and their sum
        // exceeds 180, so 0.6 is taken.
        if ((a1 > a2 && a1 + a2 > PI) || (a2 > a1 && a1 + a2 < PI))
            M = body.GetPointAt(j + 0.6);
        const double L = std::min(r, MID_MAX_LEADER);
        const CVektor out = Normalize(CVektor(c, M));
        // The leader runs outwards, from the arc away from its centre.
        const CVertex leaderEnd(M.x + L * out.x, M.y + L * out.y, M.z + L * out.z);
        auto radius = std::make_unique<CBemRadius>(M, leaderEnd, c);
        radius->m_wFlags = BEM_CENTRE_CROSS;
        AddAnnotation(std::move(radius));
    }
}
