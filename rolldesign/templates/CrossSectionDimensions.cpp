// The automatic dimensions of a cross-section template.

#include "CSQuerschnitt.h"
#include "TemplateGeometry.h"

#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/display/CBem.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>

namespace {

// Rebuilds the annotations of a cross-section template from its first part, the whole contour,
// which must be a CCseg with at least one segment. One pass places the name text, then the width,
// depth and arc dimensions of the opening, then radius dimensions for the arcs between the opening
// and the groove bottom. The height ym, the gap e and the x position right are taken once from the
// contour and its box, and the later dimensions are placed from them. CircleThrough decides
// whether a span has a circle at all, and spans without one get no arc dimension.
constexpr double NAME_TEXT_HEIGHT = 6.0;
constexpr int NAME_TEXT_ALIGN = 14;
// The name text stands at least this fraction of the right extent high.
constexpr double NAME_MIN_HEIGHT_FACTOR = 0.9;
// Dimensions stand this fraction of the right extent beside the outline.
constexpr double SIDE_GAP_FACTOR = 0.05;
// Parameters of the opening arc on the whole contour.
constexpr double OPENING_START = 1.0;
constexpr double OPENING_MIDDLE = 1.5;
constexpr double OPENING_RADIUS_POINT = 1.75;
constexpr double OPENING_END = 2.0;
// A flank steeper than this (degrees from vertical) counts as vertical.
constexpr double VERTICAL_FLANK_DEG = 0.1;
constexpr double WIDTH_OFFSET = 3.0;
constexpr double ARC_OFFSET = 1.5;
constexpr double REFERENCE_OFFSET = 4.5;
constexpr double DEPTH_OFFSET = 1.5;
constexpr WORD REFERENCE_FLAG = 1;
constexpr double MAX_LEADER = 15.0;
// Segment arcs that get a radius dimension.
constexpr double MIN_CHORD = 1.0;
constexpr double MIN_RADIUS = 0.01;
constexpr double MAX_RADIUS = 1000.0;
constexpr double CENTRE_SNAP_FACTOR = 0.01;
// Centre-position dimensions: the centre must lie this far off the axes.
constexpr double CENTRE_MIN_X = 0.3;
constexpr double CENTRE_MIN_Y = 0.1;
constexpr double HORIZONTAL_MODE_LIMIT_DEG = 45.0;
constexpr int MAX_CENTRE_DIMENSIONS = 2;
constexpr int QUADRANTS = 4;
// Lines closer to parallel than this meet nowhere.
constexpr double LINE_MEET_TOL = 1e-12;

// The length is not limited by the distance to target. Callers pass the smaller of radius and
// MAX_LEADER, so a leader to the centre ends there or before it.
CVertex Towards(const CVertex& p, const CVertex& target, double length)
{
    const CVektor d = Normalize(CVektor(p, target));
    return CVertex(p.x + length * d.x, p.y + length * d.y, p.z + length * d.z);
}

// The quadrant copy (0 to 3) of a point: 1 mirrors y, 2 both, 3 x.
CVertex IntoQuadrant(CVertex p, int q)
{
    if (q == 1 || q == 2)
        p.y = -p.y;
    if (q == 2 || q == 3)
        p.x = -p.x;
    return p;
}

} // namespace

void CSQuerschnitt::BuildDimensions()
{
    // The old annotations go first, so a throw below leaves the template without annotations.
    Annotations.reset();
    if (GetPartCount() == 0 || !GetPart(0)->IsCseg())
        AfxThrowInvalidArgException();
    const CCseg& C = static_cast<const CCseg&>(*GetPart(0));
    const int n = C.m_SegmentCount;
    if (n == 0)
        AfxThrowInvalidArgException();
    // The contour consists of two mirrored halves, so breakpoint n / 2 is the groove bottom: with
    // 8 segments it is breakpoint 4, and segments 1 to 3 are the ones the arc loop visits.
    const int h = n / 2;
    const CBox2D B = GetBoundingBox(0, 1.0);
    const double ym = C.GetPointAt(C.m_Knots.GetBreakpoint(h)).y;
    const double e = SIDE_GAP_FACTOR * B.xmax;
    const double right = B.xmax + e;

    auto name = std::make_unique<CBemText>(CVertex(right, std::max(ym + e, NAME_MIN_HEIGHT_FACTOR * B.xmax), 0.0),
                                           NAME_TEXT_ALIGN, 0.0, Name);
    name->m_dTextHeight = NAME_TEXT_HEIGHT;
    AddAnnotation(std::move(name));

    // The opening arc and the flank below it.
    const CVertex c1 = C.GetPointAt(OPENING_START);
    const CVertex c2 = C.GetPointAt(OPENING_END);
    CVertex Kc;
    double signedK = 0.0;
    // A straight opening has no circle: no arc dimensions.
    const bool openingArc = CircleThrough(c1, C.GetPointAt(OPENING_MIDDLE), c2, Kc, signedK);
    const double rK = openingArc ? PointDistance(Kc, c1) : 0.0;
    const CVektor T = C.GetTangentAt(OPENING_END);

    CVertex A(c2.x, 0.0, 0.0);
    const CVektor N = PerpendicularXY(T);
    // The width is taken over a circle that touches the flank at c2 and has its centre X on y = 0,
    // where the flank's normal crosses that line. With c2 = (-10, 3) and T = (0.6, 0.8), X is (-6,
    // 0), the radius 5 and A.x = -11, so the width is 22. The sign of N does not matter, as s
    // changes with it. For a vertical flank A stays straight below c2.
    if (VectorAngle(T, VEC_Y) >= DegToRad(VERTICAL_FLANK_DEG) && std::fabs(N.y) > LINE_MEET_TOL) {
        const double s = -c2.y / N.y;
        const CVertex X(c2.x + s * N.x, 0.0, 0.0);
        A = CVertex(X.x - PointDistance(X, c2), 0.0, 0.0);
    }
    auto width = std::make_unique<CBemHorz>(A, CVertex(-A.x, 0.0, 0.0), CVertex(0.0, ym, 0.0));
    width->m_dOffset = WIDTH_OFFSET;
    AddAnnotation(std::move(width));

    if (openingArc) {
        // Measures from the centre line to the arc's centre, taken at the top point of its circle.
        auto arcOffset = std::make_unique<CBemHorz>(CVertex(Kc.x, Kc.y + rK, 0.0), CVertex(0.0, ym + e, 0.0),
                                                    CVertex(0.0, ym, 0.0));
        arcOffset->m_dOffset = ARC_OFFSET;
        AddAnnotation(std::move(arcOffset));
    }

    // The flank's tangent is extended to the height of c1, where the corner would be without the
    // opening arc. With c1.y = 1, c2 = (-10, 3) and T = (0.6, 0.8), s is -2.5 and X3.x = -11.5, so
    // the bracketed value is 23. A horizontal tangent never reaches that height and gets no
    // dimension.
    if (std::fabs(T.y) > LINE_MEET_TOL) {
        const double s = (c1.y - c2.y) / T.y;
        const CVertex X3(c2.x + s * T.x, c1.y, 0.0);
        auto reference = std::make_unique<CBemHorz>(X3, CVertex(-X3.x, X3.y, 0.0), CVertex(0.0, ym, 0.0));
        reference->m_dOffset = REFERENCE_OFFSET;
        reference->m_wFlags = REFERENCE_FLAG;
        reference->m_strPrefix = "(";
        reference->m_strSuffix = ")";
        AddAnnotation(std::move(reference));
    }

    auto depth = std::make_unique<CBemVert>(CVertex(0.0, ym, 0.0), CVertex(right, 0.0, 0.0), CVertex(right, ym, 0.0));
    depth->m_dOffset = DEPTH_OFFSET;
    AddAnnotation(std::move(depth));

    if (openingArc) {
        const CVertex P = C.GetPointAt(OPENING_RADIUS_POINT);
        AddAnnotation(
            std::make_unique<CBemRadius>(P, Towards(P, Kc, std::min(std::fabs(signedK), MAX_LEADER)), Kc));
    }

    // The arcs of the half contour from the opening to the groove bottom.
    int lastMode = 0;
    int firstMode = 0;
    int centreDimensions = 0;
    int positiveCount = 0;
    int used[QUADRANTS] = {0, 0, 0, 0};
    // The test on the span middle leaves out the opening, which has its radius already: with knots
    // at whole numbers segment 1 has its middle at 1.5 and is skipped, segment 2 at 2.5 is kept.
    for (int i = 1; i <= h - 1; ++i) {
        if (C.GetSegmentDegree(i) < 2 || C.m_Knots.GetSpanMid(i) <= OPENING_END)
            continue;
        const CVertex a = C.GetPointAt(C.m_Knots.GetBreakpoint(i));
        CVertex M = C.GetPointAt(C.m_Knots.GetSpanMid(i));
        const CVertex b = C.GetPointAt(C.m_Knots.GetBreakpoint(i + 1));
        CVertex c;
        double r = 0.0;
        if (!CircleThrough(a, M, b, c, r))
            continue;
        const double rr = std::fabs(r);
        // A skipped arc leaves lastMode alone, so "previous arc" below means the previous one that
        // got a radius dimension.
        if (!(PointDistance(a, b) > MIN_CHORD && rr > MIN_RADIUS && rr < MAX_RADIUS))
            continue;
        double ax = std::fabs(c.x);
        double ay = std::fabs(c.y);
        // The snapped distances serve only the test for a centre dimension; c itself keeps its
        // value. Setting ax to 0 for the last arc means that it never gets one.
        if (i == h - 1 || ax < CENTRE_SNAP_FACTOR * rr)
            ax = 0.0;
        if (ay < CENTRE_SNAP_FACTOR * rr)
            ay = 0.0;

        int mode = 0;
        // Mode 1 is a horizontal centre dimension, mode 2 a vertical one, 0 none. Two dimensioned
        // arcs in succession never both get one.
        if (lastMode == 0 && centreDimensions < MAX_CENTRE_DIMENSIONS && r < 0.0 && ax > CENTRE_MIN_X &&
            ay > CENTRE_MIN_Y && ax < B.xmax && ay < std::fabs(B.ymin)) {
            // The second takes the direction the first did not: 3 - 1 = 2 and 3 - 2 = 1.
            if (centreDimensions == 1)
                mode = 3 - firstMode;
            else
                mode = VectorAngle(CVektor(c, M), VEC_Y) < DegToRad(HORIZONTAL_MODE_LIMIT_DEG) ? 1 : 2;
            if (centreDimensions == 0)
                firstMode = mode;
            ++centreDimensions;
        }
        lastMode = mode;

        int q = 0;
        if (r > 0.0) {
            // Arcs of positive radius alternate between the two copies with y mirrored, and are
            // not counted in used.
            q = positiveCount % 2 == 0 ? 1 : 2;
            ++positiveCount;
        } else if (mode == 1) {
            // Brings the centre to the upper right, where the horizontal dimension stands: a
            // centre at (-5, 3) takes copy 3 and lands at (5, 3).
            q = c.x > 0.0 ? (c.y > 0.0 ? 0 : 1) : (c.y > 0.0 ? 3 : 2);
        } else if (mode == 2) {
            // Brings the centre to the lower right for the vertical dimension: (-5, 3) takes copy
            // 2 and lands at (5, -3).
            q = c.x > 0.0 ? (c.y > 0.0 ? 1 : 0) : (c.y > 0.0 ? 2 : 3);
        } else {
            q = -1;
            for (const int candidate : {1, 0, 3, 2}) {
                if (used[candidate] == 0) {
                    q = candidate;
                    break;
                }
            }
            if (q < 0) {
                // With every quadrant taken, the least used one wins and a tie stays with the
                // earlier choice: counts of 2, 1, 1, 2 give quadrant 1.
                q = i == h - 1 ? 0 : 1;
                for (int k = 0; k < QUADRANTS; ++k) {
                    if (used[k] < used[q])
                        q = k;
                }
            }
        }
        if (r <= 0.0)
            ++used[q];

        // Centre and arc middle need the same copy, or the leader would no longer run along a
        // radius.
        c = IntoQuadrant(c, q);
        M = IntoQuadrant(M, q);
        if (mode == 1) {
            auto horz = std::make_unique<CBemHorz>(CVertex(0.0, ym + e, 0.0), CVertex(c.x, c.y + e, 0.0),
                                                   CVertex(c.x, ym, 0.0));
            horz->m_dOffset = ARC_OFFSET;
            AddAnnotation(std::move(horz));
        } else if (mode == 2) {
            auto vert = std::make_unique<CBemVert>(CVertex(right, 0.0, 0.0), CVertex(std::max(c.x, B.xmin), c.y, 0.0),
                                                   CVertex(right, c.y, 0.0));
            vert->m_dOffset = ARC_OFFSET;
            vert->m_wFlags = REFERENCE_FLAG;
            AddAnnotation(std::move(vert));
        }
        auto radius = std::make_unique<CBemRadius>(M, Towards(M, c, std::min(rr, MAX_LEADER)), c);
        radius->m_wFlags = BEM_CENTRE_CROSS;
        AddAnnotation(std::move(radius));
    }
}
