/*
 * Builds a drawing template from two half contours of a position: both outlines made whole, two
 * centre lines, optional dimensions and a tick at each inner breakpoint of the second outline. The
 * mode picks the contours and, together with the turned flag, the colour and the kind, which
 * decides whether corners are constructed. Part order is the shared state: outlines at 0 and 1,
 * centre lines at 2 and 3, corner lines, when drawn, from 4. BuildDimensions reads the outlines by
 * index, so they must be added before it runs.
 */
#include "CSMonitor.h"
#include "TemplateGeometry.h"

#include "geometry/algorithms/MeetPoints.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/display/CBem.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "platform/Exceptions.h"
#include "rolldesign/pass/CWalzposition.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int PLAIN_FIRST_SELECTOR = 0x49;
constexpr int PLAIN_SECOND_SELECTOR = 0x45;
constexpr int VARIANT_FIRST_OFFSET = 10;
constexpr int VARIANT_SECOND_OFFSET = 6;
constexpr double MONITOR_QUARTER_TURN = PI / 2.0;
// Centre lines and the depth dimensions reach this factor of the extent.
constexpr double CENTRE_LINE_FACTOR = 1.06;
// Half the length of a breakpoint mark.
constexpr double MARK_HALF_LENGTH = 1.0;
// Index of the first corner construction line, and their count.
constexpr int CORNER_LINE_FIRST = 4;
constexpr int CORNER_LINE_COUNT = 4;
constexpr double CORNER_LEG_FRACTION = 0.3;
constexpr double DIMENSION_OFFSET = 1.0;
constexpr double DIMENSION_TEXT_HEIGHT = 3.5;
constexpr double MONITOR_MIN_CHORD = 1.0;
constexpr double MONITOR_MIN_RADIUS = 0.001;
constexpr double MONITOR_MAX_RADIUS = 1000.0;
constexpr double MONITOR_CENTRE_SNAP_FACTOR = 0.001;
constexpr double MONITOR_MAX_LEADER = 10.0;

// The type check is what makes the cast valid; a missing part or one that is no chain throws
// instead.
const CCseg& ChainPart(const CSchablone& t, int i)
{
    if (i >= t.GetPartCount() || !t.GetPart(i)->IsCseg())
        AfxThrowInvalidArgException();
    return static_cast<const CCseg&>(*t.GetPart(i));
}

CVertex Plus(const CVertex& p, const CVektor& v, double f) { return CVertex(p.x + f * v.x, p.y + f * v.y, p.z + f * v.z); }

CVertex NegatedX(const CVertex& p) { return CVertex(-p.x, p.y, p.z); }

} // namespace

CSMonitor::CSMonitor() { Kind = TEMPLATE_MONITOR; }

// The plain mode is compared whole, before masking. For other modes the masked bits are shifted by
// an offset: bits of 2 select contour 12 here and 8 in SecondSelector.
int CSMonitor::FirstSelector(int mode)
{
    return mode == MONITOR_MODE_PLAIN ? PLAIN_FIRST_SELECTOR : (mode & MONITOR_MODE_BITS) + VARIANT_FIRST_OFFSET;
}

int CSMonitor::SecondSelector(int mode)
{
    return mode == MONITOR_MODE_PLAIN ? PLAIN_SECOND_SELECTOR : (mode & MONITOR_MODE_BITS) + VARIANT_SECOND_OFFSET;
}

// Turned wins over the mode, and the grey flag counts only outside the plain mode.
WORD CSMonitor::ColourBits(int mode, int turned)
{
    if (turned)
        return STYLE_RED;
    if (mode == MONITOR_MODE_PLAIN)
        return STYLE_BLUE;
    return (mode & MONITOR_MODE_GREY) ? WORD(STYLE_GREY) : WORD(0);
}

CSMonitor::CSMonitor(CWalzposition& position, int mode, int turned, int withDimensions)
{
    Kind = turned ? TEMPLATE_MONITOR_TURNED : mode == MONITOR_MODE_PLAIN ? TEMPLATE_MONITOR : TEMPLATE_MONITOR_CORNERS;
    const CCseg* A = position.GetContour(FirstSelector(mode));
    const CCseg* B = position.GetContour(SecondSelector(mode));
    // Without both contours the template keeps its kind but has no parts.
    if (!A || !B || A->m_SegmentCount == 0 || B->m_SegmentCount == 0)
        return;

    std::unique_ptr<CCseg> first = WholeFromHalf(*A, true);
    const double X = A->GetEndPoint().x;
    const double Yu = A->GetStartPoint().y;
    // Mirroring works on a copy, so the position's own contour stays as it is.
    CCseg lower(*B);
    MirrorGeo(&lower, PLANE_Y);
    const double Yl = lower.GetStartPoint().y;
    std::unique_ptr<CCseg> second = WholeFromHalf(lower, true);
    std::unique_ptr<CCseg> across =
        StraightChain(CVertex(-CENTRE_LINE_FACTOR * X, 0.0, 0.0), CVertex(CENTRE_LINE_FACTOR * X, 0.0, 0.0));
    // The mirrored start supplies the lower end. With Yu = 50 the line reaches up to 53.
    std::unique_ptr<CCseg> upright =
        StraightChain(CVertex(0.0, CENTRE_LINE_FACTOR * Yl, 0.0), CVertex(0.0, CENTRE_LINE_FACTOR * Yu, 0.0));
    if (turned) {
        for (CCseg* c : {first.get(), second.get(), across.get(), upright.get()})
            RotateGeoAboutOrigin(c, VEC_Z, MONITOR_QUARTER_TURN);
    }
    const WORD colour = ColourBits(mode, turned);
    AddPart(std::move(first), WORD(colour | STYLE_THICK));
    AddPart(std::move(second), WORD(colour | STYLE_THICK));
    AddPart(std::move(across), WORD(colour | STYLE_CENTRE));
    AddPart(std::move(upright), WORD(colour | STYLE_CENTRE));
    if (withDimensions)
        BuildDimensions();

    // The ticks follow the dimensions so that a first build puts the corner lines directly at
    // index 4. The loop leaves out both ends of the chain; the unit normal makes each tick 2 long.
    const CCseg& marked = ChainPart(*this, 1);
    for (int j = 1; j <= marked.m_SegmentCount - 1; ++j) {
        const double t = marked.m_Knots.GetBreakpoint(j);
        const CVertex P = marked.GetPointAt(t);
        const CVektor N = Normalize(PerpendicularXY(marked.GetTangentAt(t)));
        AddPart(StraightChain(Plus(P, N, MARK_HALF_LENGTH), Plus(P, N, -MARK_HALF_LENGTH)), STYLE_THICK);
    }
}

void CSMonitor::BuildDimensions()
{
    // A fresh array drops the earlier annotations, so a repeated call does not pile up dimensions.
    Annotations = std::make_unique<COwnedObArray>();
    const CCseg& p0 = ChainPart(*this, 0);
    const CCseg& p1 = ChainPart(*this, 1);
    // The whole outline is symmetric, so its middle breakpoint lies on the axis: with 6 segments
    // that is breakpoint 3.
    const int m0 = p0.m_SegmentCount / 2;
    const int m1 = p1.m_SegmentCount / 2;
    CVertex S = p0.GetStartPoint();
    const CVertex E0 = p0.GetEndPoint();
    const CVertex M0 = p0.GetPointAt(p0.m_Knots.GetBreakpoint(m0));
    const CVertex M1 = p1.GetPointAt(p1.m_Knots.GetBreakpoint(m1));
    const CVertex H(CENTRE_LINE_FACTOR * E0.x, 0.0, 0.0);
    CVertex E = E0;

    if (Kind == TEMPLATE_MONITOR_CORNERS) {
        // Looks for the first curved segment of the left-out half, by degree above 1; when there
        // is none, the middle breakpoint stands in.
        int i = m0;
        for (int k = 0; k < m0; ++k) {
            if (p0.GetDegreeAt(p0.m_Knots.GetBreakpoint(k)) > 1) {
                i = k;
                break;
            }
        }
        const CVertex A0 = p0.GetPointAt(p0.m_Knots.GetBreakpoint(i));
        const double t1 = p0.m_Knots.GetBreakpoint(std::min(i + 1, p0.m_SegmentCount));
        const CVertex A1 = p0.GetPointAt(t1);
        const CVektor T = p0.GetTangentAt(t1);
        // The theoretical corner: the horizontal through the outline's start meets the tangent at
        // the curved segment's end.
        const CVertex K = ClosestPointOfLines(CLine(S, VEC_X), CLine(A1, T), 0);
        const CVektor unitT = Normalize(T);
        // Each leg runs from 30 percent of the way towards an end of the curve to one unit beyond
        // the corner. If A0 is 10 from K, that leg starts 3 away. The last two lines mirror the
        // first two.
        const CVertex lines[CORNER_LINE_COUNT][2] = {
            {Plus(K, CVektor(K, A0), CORNER_LEG_FRACTION), Plus(K, VEC_X, 1.0)},
            {Plus(K, unitT, -1.0), Plus(K, CVektor(K, A1), CORNER_LEG_FRACTION)},
            {NegatedX(Plus(K, CVektor(K, A0), CORNER_LEG_FRACTION)), NegatedX(Plus(K, VEC_X, 1.0))},
            {NegatedX(Plus(K, unitT, -1.0)), NegatedX(Plus(K, CVektor(K, A1), CORNER_LEG_FRACTION))},
        };
        // A rebuild replaces the lines of the first build.
        bool present = GetPartCount() >= CORNER_LINE_FIRST + CORNER_LINE_COUNT;
        // The ticks are thick, so four thin lines at these indices can only be taken for corner
        // lines of an earlier build.
        for (int k = 0; present && k < CORNER_LINE_COUNT; ++k)
            present = GetPartStyle(CORNER_LINE_FIRST + k) == STYLE_THIN_LINE;
        for (int k = 0; k < CORNER_LINE_COUNT; ++k) {
            std::unique_ptr<CCseg> line = StraightChain(lines[k][0], lines[k][1]);
            const INT_PTR at = CORNER_LINE_FIRST + k;
            if (present) {
                // The slot holds a raw owning pointer, so the old line is deleted before the new
                // one is released into it.
                delete Parts->GetAt(at);
                Parts->SetAt(at, line.release());
            } else if (GetPartCount() > at) {
                // Reached when ticks already occupy these indices. Parts and styles are inserted
                // at the same index, or every later part would take its neighbour's style.
                Parts->InsertAt(at, std::move(line));
                PartStyles->InsertAt(at, WORD(STYLE_THIN_LINE));
            } else {
                AddPart(std::move(line), STYLE_THIN_LINE);
            }
        }
        // The width is now measured between the two theoretical corners instead of the outline's
        // ends.
        S = K;
        E = NegatedX(K);
    }

    auto addDimension = [this](std::unique_ptr<CBem> bem) {
        bem->m_dOffset = DIMENSION_OFFSET;
        bem->m_dTextHeight = DIMENSION_TEXT_HEIGHT;
        AddAnnotation(std::move(bem));
    };
    addDimension(std::make_unique<CBemHorz>(S, E, CVertex(0.0, M0.y, 0.0)));
    // Both heights are measured from the horizontal axis, and their lines share the x of H, so
    // they stand in one column beside the outline.
    addDimension(std::make_unique<CBemVert>(M0, H, CVertex(H.x, M0.y, 0.0)));
    addDimension(std::make_unique<CBemVert>(H, M1, H));

    // Radii of both outlines; a dimension moves to the other half of the
    // symmetric outline where the side rule says so.
    const auto radii = [this](const CCseg& part, int half, int first, bool secondOutline) {
        // Holds the side of the last radius drawn, 1 for the mirrored half. The different start
        // values make the first outline begin unmirrored and the second mirrored; skipped segments
        // leave it unchanged.
        int f = secondOutline ? 0 : 1;
        for (int i = first; i <= half - 1; ++i) {
            const double t = part.m_Knots.GetBreakpoint(i);
            const double tEnd = part.m_Knots.GetBreakpoint(i + 1);
            if (part.GetDegreeAt(t) <= 1)
                continue;
            const CVertex P0 = part.GetPointAt(t);
            CVertex Pm = part.GetPointAt((t + tEnd) / 2.0);
            const CVertex P1 = part.GetPointAt(tEnd);
            CVertex c;
            double signedRadius = 0.0;
            if (!CircleThrough(P0, Pm, P1, c, signedRadius))
                continue;
            const double r = std::fabs(signedRadius);
            // Written as a negated conjunction, so a radius that is not a number is skipped too.
            if (!(PointDistance(P0, P1) > MONITOR_MIN_CHORD && r > MONITOR_MIN_RADIUS && r < MONITOR_MAX_RADIUS))
                continue;
            // Clears rounding noise: for a radius of 50, a centre coordinate within 0.05 of zero
            // becomes zero.
            const double snap = MONITOR_CENTRE_SNAP_FACTOR * r;
            if (std::fabs(c.x) < snap)
                c.x = 0.0;
            if (std::fabs(c.y) < snap)
                c.y = 0.0;
            // The last arc of either outline ends on the axis: its centre lies there.
            if (i == half - 1)
                c.x = 0.0;
            // Sides alternate, except that the last arc stays put on the first outline and is
            // mirrored on the second. With four arcs per half, the first outline mirrors only i =
            // 1; the second, starting at 1, mirrors i = 1 and 3.
            const bool flip = secondOutline ? (i == half - 1 || f == 0) : (i != 0 && i != half - 1 && f != 1);
            if (flip) {
                c.x = -c.x;
                Pm.x = -Pm.x;
                f = 1;
            } else {
                f = 0;
            }
            // The leader points from the arc's middle to the centre and stops there for small
            // arcs: radius 4 gives length 4, radius 50 gives 10.
            const double L = std::min(r, MONITOR_MAX_LEADER);
            auto bem = std::make_unique<CBemRadius>(Pm, Plus(Pm, Normalize(CVektor(Pm, c)), L), c);
            bem->m_dTextHeight = DIMENSION_TEXT_HEIGHT;
            AddAnnotation(std::move(bem));
        }
    };
    radii(p0, m0, 0, false);
    // Starts at segment 1, so the second outline's first segment gets no radius.
    radii(p1, m1, 1, true);
}
