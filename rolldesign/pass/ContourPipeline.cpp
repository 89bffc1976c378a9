// The common steps of every contour build of a cross-section: the shape's
// outline closed at the x axis, the square's corner profiles, the flank
// angle, the fillet at the axis and the edge cap; the fit of the product
// contours to the nominal area and the cache of the contours and their
// spline copies.
#include "CQuerschnitt.h"

#include "ContourSteps.h"
#include "ParameterIds.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCseg.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cmath>

using namespace groove;

namespace {

// The end of a contour counts as on the x axis within this part of the
// height of its start.
constexpr double AXIS_REL_TOL = 1e-6;
// A flank angle below this is no flank.
constexpr double FLANK_MIN_ANGLE = 0.1 * DEG_TO_RAD;
// An edge carries the flank when its angle with -y is within this of it.
constexpr double FLANK_EDGE_TOL = DEG_0_01;
// The flank point of an arc this close to the arc's start (in parameter
// and in distance) is left to the element before.
constexpr double FLANK_ARC_START_TOL = 0.001;
// The contour meets the axis at a right angle within this.
constexpr double AXIS_VERTICAL_TOL = DEG_0_1;
// Smallest radius of the fillet at the axis.
constexpr double AXIS_FILLET_MIN_RADIUS = 0.5;
// Smallest cap fillet radius; from this radius on an arc below the cap is
// joined by a straight common tangent instead.
constexpr double CAP_FILLET_MIN_RADIUS = 1.0;
constexpr double CAP_STRAIGHT_TANGENT_RADIUS = 500.0;
// Iterations of the fit, and the area difference at which it is fitted.
constexpr int FIT_MAX_ITERATIONS = 19;
// Once trials on both sides of the nominal area are known the fit may go on
// up to this many iterations in all: each bracketing step at least halves
// the interval that holds the area.
constexpr int FIT_MAX_BRACKETED_ITERATIONS = 60;
// A secant step that does not bring the built area at least this much
// nearer to the nominal one (as a fraction of the best miss so far) has
// stalled: the next trial halves the bracket instead.
constexpr double FIT_STALL_FACTOR = 0.5;
constexpr double FIT_AREA_TOL = 0.001;
constexpr double FIT_AREA_REL_TOL = 1e-6;


bool InOpenUnitRange(double t) { return t > 0.0 && t < 1.0; }

} // namespace

int ContourSlot(int code)
{
    const int side = (code & CONTOUR_SIDE_A) ? SLOT_A_ENTRY : (code & CONTOUR_SIDE_B) ? SLOT_B_ENTRY : -1;
    if (side < 0)
        return -1;
    if (code & CONTOUR_ENTRY)
        return side;
    if (code & CONTOUR_EXIT)
        return side + (SLOT_A_EXIT - SLOT_A_ENTRY);
    return -1;
}

double CQuerschnitt::GetRollValue(int id) const { return m_pPlan ? GetPlanRollValue(*m_pPlan, id) : 0.0; }

double CQuerschnitt::GetCollarRadius(int code) const
{
    if (!m_bOwnCollarRadii)
        return GetRollValue(ID_COLLAR_RADIUS);
    const double r = (code & CONTOUR_EXIT) && !(code & CONTOUR_ENTRY) ? m_dExitCollarRadius : m_dEntryCollarRadius;
    return std::max(r, SECTION_MIN_COLLAR_RADIUS);
}

CComposite* CQuerschnitt::GetCachedContour(int code) const
{
    if (code & CONTOUR_PRODUCT) {
        if (code & CONTOUR_SIDE_A)
            return m_pProductContourA.get();
        if (code & CONTOUR_SIDE_B)
            return m_pProductContourB.get();
        return nullptr;
    }
    const int slot = ContourSlot(code);
    return (code & CONTOUR_SEGMENT) && slot >= 0 ? m_pSegmentContour[slot].get() : nullptr;
}

// ---- the build ----

int CQuerschnitt::BuildShapeContour(int code, int withCap)
{
    if (m_pContour)
        m_pContour->DeleteAll();
    else
        m_pContour = std::make_unique<CComposite>();
    if (!BuildContour())
        return 0;
    CloseContourAtAxis();
    ApplyCornerProfile(code);
    ApplyFlankAngle(code);
    RoundContourAtAxis();
    if (withCap)
        AddEdgeCap();
    TagAndTidy(*m_pContour);
    return 1;
}

void CQuerschnitt::CloseContourAtAxis()
{
    CComposite& c = *m_pContour;
    if (c.Count() == 0)
        return;
    const double tol = AXIS_REL_TOL * c.GetStartPoint().y;
    CGeo& last = c.Element(c.Count() - 1);
    CVertex e = last.GetEndPoint();
    if (std::fabs(e.y) < tol) {
        e.y = 0.0;
        last.SetEndPoint(e);
    } else if (e.y > 0.0) {
        const CVertex q = MeetHorizontal(e, last.GetEndDirection(), 0.0);
        if (last.IsEdge())
            last.SetEndPoint(q);
        else
            AppendElement(c, std::make_unique<CEdge>(e, q));
    } else {
        CutContourAtAxis();
    }
}

void CQuerschnitt::CutContourAtAxis()
{
    CComposite& c = *m_pContour;
    const double u = c.IntersectLineNearest(CLine(ORIGIN, VEC_X));
    if (u < 0.0)
        return;
    const int i = ElementOfParam(c, u);
    DeleteAfter(c, i);
    CVertex p = MeetPointLine(c.Element(i), CLine(ORIGIN, VEC_X), 1.0);
    // The meet point's side follows the arc's sense; where that is not the
    // crossing found, the crossing decides.
    const CVertex hit = PointOfParam(c, u);
    if (PointDistance(p, hit) > GEO_TOL)
        p = hit;
    p.y = 0.0;
    c.Element(i).SetEndPoint(p);
}

void CQuerschnitt::ApplyFlankAngle(int code)
{
    double b = 0.0;
    if (code & CONTOUR_PRODUCT)
        b = (m_nFlags & SECTION_FLANK) ? m_dProductFlankAngle : 0.0;
    else if (code & CONTOUR_SEGMENT)
        b = (code & CONTOUR_ENTRY) ? m_dEntryFlankAngle : (code & CONTOUR_EXIT) ? m_dExitFlankAngle : 0.0;
    if (b < FLANK_MIN_ANGLE)
        return;
    CComposite& c = *m_pContour;
    const CVektor flank(std::cos(b - DEG_90), std::sin(b - DEG_90), 0.0);
    for (int i = c.Count() - 1; i >= 0; --i) {
        CGeo& g = c.Element(i);
        if (g.IsCircle()) {
            const CVertex s = CircleTangentPointAtAngle(CircleOf(g), b - DEG_90);
            const double p = g.GetParamOfPoint(s);
            if (p > 1.0 || p <= 0.0)
                continue;
            if (p < FLANK_ARC_START_TOL && PointDistance(s, g.GetStartPoint()) < FLANK_ARC_START_TOL)
                continue;
            DeleteAfter(c, i);
            g.SetEndPoint(s);
            AppendElement(c, std::make_unique<CEdge>(s, MeetHorizontal(s, flank, 0.0)));
            return;
        }
        if (g.IsEdge() && std::fabs(VectorAngle(g.GetEndDirection(), VEC_MY) - b) < FLANK_EDGE_TOL) {
            DeleteAfter(c, i);
            g.SetEndPoint(MeetHorizontal(g.GetStartPoint(), g.GetEndDirection(), 0.0));
            return;
        }
    }
}

void CQuerschnitt::RoundContourAtAxis()
{
    CComposite& c = *m_pContour;
    if (c.Count() == 0)
        return;
    const CGeo& last = c.Element(c.Count() - 1);
    if (VectorAngle(last.GetEndDirection(), VEC_MY) < AXIS_VERTICAL_TOL)
        return;
    double rr = std::max(AXIS_FILLET_MIN_RADIUS, GetRollValue(ID_ROLL_GAP));
    const bool lastIsEdge = last.IsEdge();
    if (last.IsCircle()) {
        rr = std::min(rr, std::fabs(last.GetRadius()));
    } else if (last.IsEdge()) {
        // The fillet touches the last edge and its mirror image with its
        // centre on the axis: it reaches rr tan(a) up the edge (a the
        // edge's angle with -y), and no further than the edge is long.
        const CVektor d = Normalize(last.GetEndDirection());
        const double length = PointDistance(last.GetStartPoint(), last.GetEndPoint());
        if (std::fabs(d.y) > 0.0 && std::fabs(d.x) > 0.0)
            rr = std::min(rr, length * std::fabs(d.y) / std::fabs(d.x));
    }
    // The contour continued symmetrically below the axis.
    const int n = c.Count();
    const int marker = n;
    AppendElement(c, std::make_unique<CGeoVertex>(c.GetEndPoint()));
    for (int i = n - 1; i >= 0; --i)
        AppendElement(c, MirroredReversed(c.Element(i), VEC_Y));
    c.SetElementTags(CONTOUR_TAG);
    // After an edge (a flank or a straight side) the fillet joins the edge
    // and its mirror image directly: the corner radius of the whole contour
    // passes over elements that its offset loses, and for a section hardly
    // higher than the fillet that reaches beyond the edge and reverses the
    // fillet. After an arc it may pass over that arc.
    if (lastIsEdge)
        c.InsertFillet(marker, marker, -rr);
    else
        c.SetCornerRadius(marker, -rr);
    CutContourAtAxis();
}

void CQuerschnitt::AddEdgeCap()
{
    int applies = m_nEdgeFeature;
    if (applies == EDGE_FEATURE_UNDECIDED || applies == EDGE_FEATURE_PENDING)
        applies = CheckEdgeFeature() ? 1 : 0;
    if (m_nEdgeFeature == EDGE_FEATURE_PENDING)
        m_nEdgeFeature = applies;
    if (!applies)
        return;
    CComposite& c = *m_pContour;
    if (c.Count() == 0)
        return;
    const double e = m_dCapHeight;
    const double t = m_dCapRadius;
    const double f = std::max(GetRollValue(ID_CAP_FILLET_RADIUS), CAP_FILLET_MIN_RADIUS);
    const double y0 = m_dHeight / 2.0 + e;
    m_dHeight = 2.0 * y0;
    std::unique_ptr<CCircle> cap = ArcFromTop(CVertex(0.0, y0 - t, 0.0), t);

    // Where the cap comes down through the contour: the cap lies above the
    // contour left of that place and below it to the right.
    double lo = 0.0;
    double hi = std::min(t, c.GetEndPoint().x);
    int g = -1;
    CVertex onCap;
    for (int step = 0; step < BISECTION_MAX_STEPS && hi - lo >= BISECTION_TOL; ++step) {
        const double x = (lo + hi) / 2.0;
        const CLine vertical(CVertex(x, 0.0, 0.0), VEC_Y);
        const CVertex p1 = CircleLineMeetPoint(*cap, vertical, 1.0);
        const double u = c.IntersectLineNearest(vertical);
        if (u < 0.0) {
            hi = x;
            continue;
        }
        g = ElementOfParam(c, u);
        onCap = p1;
        if (p1.y > PointOfParam(c, u).y)
            lo = x;
        else
            hi = x;
    }
    if (g < 0)
        return;
    CGeo& el = c.Element(g);
    // Of the two meeting points the one the search came to.
    CVertex p = CircleMeetPoint(*cap, el, 1.0);
    const CVertex other = CircleMeetPoint(*cap, el, -1.0);
    if (PointDistance(other, onCap) < PointDistance(p, onCap))
        p = other;
    cap->SetEndPoint(p);
    el.SetStartPoint(p);
    DeleteBefore(c, g);

    if (f >= CAP_STRAIGHT_TANGENT_RADIUS && c.Element(0).IsCircle()) {
        CGeo& below = c.Element(0);
        auto tangent = std::make_unique<CEdge>(*cap, below);
        if (InOpenUnitRange(cap->GetParamOfPoint(tangent->GetStartPoint()))
            && InOpenUnitRange(below.GetParamOfPoint(tangent->GetEndPoint()))) {
            cap->SetEndPoint(tangent->GetStartPoint());
            below.SetStartPoint(tangent->GetEndPoint());
            InsertElement(c, 0, std::move(tangent));
            InsertElement(c, 0, std::move(cap));
            TagAndTidy(c);
            return;
        }
    }
    InsertElement(c, 0, std::make_unique<CGeoVertex>(p));
    InsertElement(c, 0, std::move(cap));
    c.SetElementTags(CONTOUR_TAG);
    c.SetCornerRadius(1, f);
    TagAndTidy(c);
}

// ---- the fit and the caches ----

int CQuerschnitt::FitContour()
{
    if (m_bFitted)
        return m_nFitStatus == FIT_STATUS_CONVERGED ? 1 : 0;
    m_bSegmentsBuilt = 0;
    m_nFitStatus = FIT_STATUS_FAILED;
    m_nRefusalText = 0;
    m_pProductContourA.reset();
    m_pProductContourB.reset();
    for (int i = 0; i < SLOT_COUNT; ++i)
        m_pProductCurve[i].reset();
    const double nominal = m_dNominalArea;
    if (!(nominal > 0.0) || !std::isfinite(nominal))
        return 0;
    // Whether the edge cap applies is decided once, by the first build (at
    // the nominal area): decided per trial it switches with the trial area,
    // and the built area jumps where it does.
    m_nEdgeFeature = EDGE_FEATURE_PENDING;
    // Converged within FIT_AREA_TOL, and within a
    // millionth of the area for small sections.
    const double tolerance = std::min(FIT_AREA_TOL, FIT_AREA_REL_TOL * nominal);
    double trial = nominal;
    double refTrial = 0.0;
    double refBuilt = 0.0;
    bool converged = false;
    bool capRetried = false;
    // The bracket: the trials nearest the area whose built areas lie below
    // and above the nominal one.
    bool haveLow = false, haveHigh = false;
    double lowTrial = 0.0, highTrial = 0.0;
    double bestMiss = HUGE_VAL;
    // The trial whose built area came nearest, and the last one's miss.
    double nearestTrial = nominal;
    double nearestMiss = HUGE_VAL;
    double lastMiss = HUGE_VAL;
    const auto bracketed = [&] { return haveLow && haveHigh && lowTrial < highTrial; };
    for (int iteration = 0; iteration < FIT_MAX_BRACKETED_ITERATIONS; ++iteration) {
        if (iteration >= FIT_MAX_ITERATIONS && !bracketed())
            break;
        m_dCurrentArea = trial;
        std::unique_ptr<CComposite> sideB;
        bool outlines = BuildShapeContour(CONTOUR_PRODUCT_B, 1) && IsQuarterOutline(*m_pContour);
        if (outlines) {
            sideB = std::move(m_pContour);
            outlines = BuildShapeContour(CONTOUR_PRODUCT_A, 1) && IsQuarterOutline(*m_pContour);
        }
        if (!outlines && iteration == 0 && m_nEdgeFeature == 1 && !capRetried) {
            // A cap that does not fit the section at its nominal area (its
            // fillet larger than the section) leaves the section without
            // it, as a cap that fails its check does.
            m_nEdgeFeature = 0;
            capRetried = true;
            --iteration;
            continue;
        }
        if (!outlines) {
            if (sideB)
                m_pContour = std::move(sideB);
            m_pProductContourA.reset();
            m_pProductContourB.reset();
            return 0;
        }
        const double built = 2.0 * (sideB->GetArea() + m_pContour->GetArea());
        m_pProductContourB = std::move(sideB);
        m_pProductContourA = std::move(m_pContour);
        lastMiss = std::fabs(built - nominal);
        if (lastMiss < nearestMiss) {
            nearestMiss = lastMiss;
            nearestTrial = trial;
        }

        double baseTrial = trial;
        double baseBuilt = built;
        if (std::fabs(refBuilt - nominal) < std::fabs(built - nominal)) {
            baseTrial = refTrial;
            baseBuilt = refBuilt;
        }
        if (std::fabs(baseBuilt - nominal) <= tolerance) {
            converged = true;
            break;
        }
        if (built < nominal) {
            if (!haveLow || trial > lowTrial)
                lowTrial = trial;
            haveLow = true;
        } else {
            if (!haveHigh || trial < highTrial)
                highTrial = trial;
            haveHigh = true;
        }
        const double miss = std::fabs(baseBuilt - nominal);
        const bool improved = miss < FIT_STALL_FACTOR * bestMiss;
        bestMiss = std::min(bestMiss, miss);
        const double slope = (built - refBuilt) / (trial - refTrial);
        const double current = trial;
        trial = baseTrial + SolveMotionStep(nominal - baseBuilt, slope, 0.0);
        // A section has a positive area: a step beyond 0 goes half way.
        if (!(trial > 0.0))
            trial = baseTrial / 2.0;
        // Where the built area jumps or bends the secant can stall or step
        // out of the interval that holds the area: halve the interval then.
        if (bracketed() && (!improved || !(trial > lowTrial && trial < highTrial) || trial == current))
            trial = 0.5 * (lowTrial + highTrial);
        refTrial = baseTrial;
        refBuilt = baseBuilt;
    }
    // Where the built area jumps across the nominal one no trial reaches
    // it: the section keeps the contours of the trial that came nearest.
    if (!converged && nearestMiss < lastMiss) {
        m_dCurrentArea = nearestTrial;
        if (BuildShapeContour(CONTOUR_PRODUCT_B, 1) && IsQuarterOutline(*m_pContour)) {
            std::unique_ptr<CComposite> sideB = std::move(m_pContour);
            if (BuildShapeContour(CONTOUR_PRODUCT_A, 1) && IsQuarterOutline(*m_pContour)) {
                m_pProductContourB = std::move(sideB);
                m_pProductContourA = std::move(m_pContour);
            } else {
                m_pContour = std::move(sideB);
            }
        }
    }
    m_bFitted = 1;
    m_nFitStatus = converged ? FIT_STATUS_CONVERGED : FIT_STATUS_MISSED;
    return converged ? 1 : 0;
}

int CQuerschnitt::FitContourKept()
{
    FitContour();
    return m_bFitted;
}

double CQuerschnitt::GetBuiltArea() const
{
    if (!m_bFitted || !m_pProductContourA || !m_pProductContourB)
        return 0.0;
    return 2.0 * (m_pProductContourA->GetArea() + m_pProductContourB->GetArea());
}

CString CQuerschnitt::GetRefusalText() const
{
    return m_nFitStatus == FIT_STATUS_FAILED && m_nRefusalText ? AfxLoadString(m_nRefusalText) : CString();
}

void CQuerschnitt::EnsureContours()
{
    if (m_bSegmentsBuilt)
        return;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        m_pSegmentContour[i].reset();
        m_pSegmentCurve[i].reset();
    }
    ClearContour();
    if (!FitContourKept())
        return;
    constexpr int kCodes[SLOT_COUNT] = {CONTOUR_SEGMENT_A_ENTRY, CONTOUR_SEGMENT_A_EXIT, CONTOUR_SEGMENT_B_ENTRY,
                                        CONTOUR_SEGMENT_B_EXIT};
    double area[SLOT_COUNT] = {};
    for (int code : kCodes) {
        BuildSegmentContour(code);
        const int slot = ContourSlot(code);
        area[slot] = m_dSegmentArea;
        m_pSegmentContour[slot] = std::move(m_pContour);
    }
    m_bSegmentsBuilt = 1;
    m_dSegmentArea =
        2.0 * std::max(area[SLOT_B_ENTRY] + area[SLOT_A_ENTRY], area[SLOT_B_EXIT] + area[SLOT_A_EXIT]);
}

int CQuerschnitt::BuildContourCurve(int code)
{
    if (ContourSlot(code) < 0)
        return 0;
    if (code & CONTOUR_PRODUCT) {
        if (!FitContourKept())
            return 0;
    } else if (code & CONTOUR_SEGMENT) {
        EnsureContours();
        if (!m_bSegmentsBuilt)
            return 0;
    } else {
        return 0;
    }
    const CComposite* contour = GetCachedContour(code);
    CCseg* curve = contour ? MakeCsegFromCurves(*contour) : nullptr;
    if (!curve)
        return 0;
    SetContourCurve(code, curve);
    return 1;
}

void CQuerschnitt::SetContourCurve(int code, CCseg* curve)
{
    CCsegPtr owned(curve);
    const int slot = ContourSlot(code);
    if (slot < 0)
        return;
    if (code & CONTOUR_PRODUCT)
        m_pProductCurve[slot] = std::move(owned);
    else if (code & CONTOUR_SEGMENT)
        m_pSegmentCurve[slot] = std::move(owned);
}
