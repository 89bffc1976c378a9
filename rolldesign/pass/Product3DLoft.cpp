// The loft of a row through its positions: edge points and bands of the
// positions, the rounded corners of the longitudinal profiles, the ruled
// surfaces between consecutive sections and their joins.
//
// While the loft is built the product axis is z; the section lies in the xy
// plane with the measures laid along y and the widths along x. A band is
// the straight stretch of a profile inside a position; between the end of
// one band and the start of the next lies the transition zone across the
// position boundary, filled by a transition surface.
#include "CWalzposition.h"
#include "CWalzprodukt.h"
#include "SectionCodes.h"

#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CurveFitting.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/surfaces/CBezSurf.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int KIND_BITS = CONTOUR_PRODUCT | CONTOUR_SEGMENT;
constexpr int SIDE_BITS = CONTOUR_SIDE_A | CONTOUR_SIDE_B;
// The tests below ask for any bit of this mask, so it must share none with the side bits.
constexpr int ALONG_X = 0x30;
// The least length of a band and of a gap between bands.
constexpr double MIN_BAND = 0.2;
// Profiles that turn by less than this at a position boundary stay straight.
constexpr double MIN_CORNER_ANGLE = 0.01 * 3.14159265358979323846 / 180.0;
// A rounded corner whose tangent length is below this stays sharp.
constexpr double MIN_TANGENT_LENGTH = 0.1;
// Breakpoints of the contours closer than this (by length) are merged.
constexpr double BREAKPOINT_MERGE = 0.25;
// Segment contours end in the collar: their last two segments are not
// matched by length.
constexpr int SEGMENT_END_SKIP = 2;
// Relative to the squared lengths, den is the squared sine of the angle between the lines, so this
// bound means about 1e-6 radians.
constexpr double LINE_TOL = 1e-12;

int YCode(int selector) { return (selector & KIND_BITS) | CONTOUR_SIDE_A | CONTOUR_SIDE_B; }
// Leaves out the side bits on purpose: GetBandLength and GetGapToNext test those first and would
// answer for the height.
int XCode(int selector) { return (selector & KIND_BITS) | ALONG_X; }

// The point where two lines come closest (the middle of their closest
// points); false for parallel lines.
bool ClosestPoint(const CVertex& a, const CVektor& da, const CVertex& b, const CVektor& db, CVertex& out)
{
    const CVektor w = a - b;
    const double A = DotProduct(da, da);
    const double B = DotProduct(da, db);
    const double C = DotProduct(db, db);
    const double D = DotProduct(da, w);
    const double E = DotProduct(db, w);
    // Both directions need a length. For a zero vector den and its bound are both 0 and the test
    // below would not catch it; RoundCorner avoids this because Angle gives 0 there. The
    // comparison of den with itself catches NaN.
    const double den = A * C - B * B;
    if (std::fabs(den) < LINE_TOL * A * C || !(den == den))
        return false;
    const double s = (B * E - C * D) / den;
    const double t = (A * E - B * D) / den;
    const CVertex p = a + da * s;
    const CVertex q = b + db * t;
    out = CVertex(0.5 * (p.x + q.x), 0.5 * (p.y + q.y), 0.5 * (p.z + q.z));
    return true;
}

double Angle(const CVektor& a, const CVektor& b)
{
    const double la = VectorLength(a);
    const double lb = VectorLength(b);
    if (la <= 0.0 || lb <= 0.0)
        return 0.0;
    // Rounding can put the cosine just outside -1 to 1, where acos gives NaN.
    return std::acos(std::clamp(DotProduct(a, b) / (la * lb), -1.0, 1.0));
}

CVertex Towards(const CVertex& from, const CVertex& to, double length)
{
    const CVektor d = to - from;
    const double l = VectorLength(d);
    // Does not stop at the target when length exceeds the distance; RoundCorner keeps its tangent
    // length within both legs.
    return l > 0.0 ? from + d * (length / l) : from;
}

// The corner rounding of one profile at position B (between A and C).
void RoundCorner(CWalzposition* A, CWalzposition* B, CWalzposition* C, double zN, int exitCode, int entryCode,
                 double radius, bool halve, CVertex& bandEnd, CVertex* nextBandStart)
{
    const CVertex e1 = A->GetEdgePoint(exitCode);
    CVertex e2 = B->GetEdgePoint(entryCode);
    CVertex e3 = B->GetEdgePoint(exitCode);
    CVertex e4 = C ? C->GetEdgePoint(entryCode) : CVertex(e3.x, e3.y, zN);
    const CVektor d1 = e2 - e1;
    const CVektor d2 = e4 - e3;
    CVertex I;
    if (Angle(d1, d2) > MIN_CORNER_ANGLE && ClosestPoint(e1, d1, e3, d2, I)) {
        const CVertex tri[3] = {e1, I, e4};
        const double c = CornerSharpness(tri);
        double a = PointDistance(e1, I);
        double b = PointDistance(I, e4);
        // Halving leaves the other half of each leg to the corner at the neighbouring position, so
        // that two roundings on one leg do not overlap.
        if (halve) {
            a *= 0.5;
            b *= 0.5;
        }
        // This equals the smallest of a, b and c * radius. With legs 50 and 30, c = 0.1 and radius
        // 500 it is min(30, 50) = 30; with halved legs 25 and 15 it is 15.
        const double L = c > 0.0 ? c * std::min(std::min(a, b) / c, radius) : 0.0;
        // The negated test also takes a NaN as sharp. Band end and next start then meet at I,
        // which leaves no transition zone in this profile. If the lines do not turn enough, both
        // points keep their places at B instead.
        if (!(L >= MIN_TANGENT_LENGTH)) {
            e2 = I;
            e3 = I;
        } else {
            e2 = Towards(I, e1, L);
            e3 = Towards(I, e4, L);
        }
    }
    bandEnd = e2;
    if (nextBandStart)
        *nextBandStart = e3;
}

} // namespace

// ---- edge points and bands ----

CVertex CWalzposition::GetEdgePoint(int code) const
{
    CQuerschnitt* s = GetSection();
    // ALONG_X is tested first because the width selectors of the loft carry a side bit as well.
    // The measures are full sizes, the edge point lies at half of them.
    if (code & ALONG_X)
        return CVertex(SectionDimension(s, code) / 2.0, 0.0, m_dZ);
    if (code & SIDE_BITS)
        return CVertex(0.0, SectionMeasure(s, code) / 2.0, m_dZ);
    return CVertex(0.0, 0.0, m_dZ);
}

double CWalzposition::GetBandLength(int code) const
{
    // The result can be negative when the roundings at both ends of a position overlap;
    // BalanceBands deals with such bands.
    if (code & SIDE_BITS)
        return m_heightBandEnd.z - m_heightBandStart.z;
    if (code & ALONG_X)
        return m_widthBandEnd.z - m_widthBandStart.z;
    return 0.0;
}

double CWalzposition::GetGapToNext(int code) const
{
    // The last position has no next band, so its gap runs from the band end to its own z.
    if (code & SIDE_BITS)
        return (m_pNext ? m_pNext->m_heightBandStart.z : m_dZ) - m_heightBandEnd.z;
    if (code & ALONG_X)
        return (m_pNext ? m_pNext->m_widthBandStart.z : m_dZ) - m_widthBandEnd.z;
    return 0.0;
}

int CWalzposition::HasLongBand(int selector) const
{
    const int kind = selector & KIND_BITS;
    return GetBandLength(kind | SIDE_BITS) > MIN_BAND || GetBandLength(kind | ALONG_X) > MIN_BAND ? 1 : 0;
}

int CWalzposition::HasGapToNext(int selector) const
{
    const int kind = selector & KIND_BITS;
    return GetGapToNext(kind | SIDE_BITS) > MIN_BAND || GetGapToNext(kind | ALONG_X) > MIN_BAND ? 1 : 0;
}

void CWalzposition::CloseGaps(int selector)
{
    // Must run after the corners of this and the next position are set, as it moves the band end
    // here and the band start there together.
    const double gY = GetGapToNext(YCode(selector));
    const double gX = GetGapToNext(XCode(selector));
    const double z = m_dZ;
    CWalzposition* next = m_pNext;
    if (gY >= MIN_BAND && gX >= MIN_BAND)
        return;
    // With both gaps short there is no room for a transition surface: both bands are drawn to the
    // boundary z and the sections meet there directly.
    if (gY < MIN_BAND && gX < MIN_BAND) {
        m_heightBandEnd.z = z;
        m_widthBandEnd.z = z;
        if (next) {
            next->m_heightBandStart.z = z;
            next->m_widthBandStart.z = z;
        }
    } else if (gY > MIN_BAND) {
        // One profile has a transition zone, so the other needs one too, since a single surface
        // fills both. For a sharp corner with gap 0, e is 0.1: the width band ends 0.1 before z
        // and the next starts 0.1 behind it.
        const double e = (MIN_BAND - gX) / 2.0;
        m_widthBandEnd.z = z - e;
        if (next)
            next->m_widthBandStart.z = z + e;
    } else if (gX > MIN_BAND) {
        const double d = (MIN_BAND - gY) / 2.0;
        m_heightBandEnd.z = z - d;
        if (next)
            next->m_heightBandStart.z = z + d;
    }
}

void CWalzposition::BalanceBands(int selector)
{
    const double zP = m_pPrevious ? m_pPrevious->m_dZ : 0.0;
    const double zB = m_dZ;
    const double lY = GetBandLength(YCode(selector));
    const double lX = GetBandLength(XCode(selector));
    if (lY >= MIN_BAND && lX >= MIN_BAND)
        return;
    if (lY < MIN_BAND && lX < MIN_BAND) {
        // Reduces a band too short in both directions to one z: its middle, or the position
        // boundary if that is nearer than MIN_BAND. In a position from 0 to 100 a band from 60 to
        // 60.1 goes to 60.05, one from 0.1 to 0.2 goes to 0.
        const auto collapse = [&](CVertex& start, CVertex& end) {
            double z = 0.5 * (start.z + end.z);
            if (start.z - zP < MIN_BAND)
                z = zP;
            else if (zB - end.z < MIN_BAND)
                z = zB;
            start.z = z;
            end.z = z;
        };
        collapse(m_heightBandStart, m_heightBandEnd);
        collapse(m_widthBandStart, m_widthBandEnd);
        return;
    }
    const bool yBand = lY <= MIN_BAND;
    if (!yBand && !(lX < MIN_BAND))
        return;
    // Only one of the two bands is short here. It is lengthened to MIN_BAND, so that both have a
    // straight stretch and the ruled surface has a length along its whole width.
    CVertex& start = yBand ? m_heightBandStart : m_widthBandStart;
    CVertex& end = yBand ? m_heightBandEnd : m_widthBandEnd;
    // The missing length: a band of 0.05 lacks d = 0.15, so h = 0.075 is added at each end. If one
    // side would keep no more than MIN_BAND of its zone, the whole d goes to the other side; if
    // neither has room, the band stays as it is.
    const double d = MIN_BAND - (end.z - start.z);
    const double h = d / 2.0;
    const double before = start.z - zP;
    const double after = zB - end.z;
    if (before > h + MIN_BAND && after > h + MIN_BAND) {
        start.z -= h;
        end.z += h;
    } else if (before > d + MIN_BAND) {
        start.z -= d;
    } else if (after > d + MIN_BAND) {
        end.z += d;
    }
    // Keeps the band inside its position and moves the other end along, so that it has the length
    // MIN_BAND.
    if (start.z < zP) {
        start.z = zP;
        end.z = zP + MIN_BAND;
    }
    if (end.z > zB) {
        end.z = zB;
        start.z = zB - MIN_BAND;
    }
}

// ---- ruled surfaces ----

std::unique_ptr<CBezSurf> CWalzposition::BuildRuledSurface(int selector) const
{
    if (!m_pPrevious)
        return nullptr;
    const int base = (selector & CONTOUR_PRODUCT) ? (selector & 0x0D) : (selector & 0x0E);
    // The stretch of a position lies between the exit contour of the position before and its own
    // entry contour.
    const CCseg* a = m_pPrevious->GetContour(base | CONTOUR_EXIT);
    const CCseg* b = GetContour(base | CONTOUR_ENTRY);
    if (!a || !b)
        return nullptr;
    return BuildRuledSurface(selector, *a, *b);
}

std::unique_ptr<CBezSurf> CWalzposition::BuildRuledSurface(int selector, const CCseg& previousExit,
                                                           const CCseg& entry) const
{
    const CWalzposition* A = m_pPrevious;
    if (!A)
        return nullptr;
    // Copies are moved to their z, because the contours passed in lie in the section plane and are
    // used by the caller further on.
    CCseg a(previousExit);
    CCseg b(entry);
    TranslateGeo(&a, CVektor(0.0, 0.0, A->m_dZ));
    TranslateGeo(&b, CVektor(0.0, 0.0, m_dZ));
    std::unique_ptr<CSurface> ruled(MakeRuledSurface(a, b, "Rulesurf"));
    // The type test must precede the cast below; a surface of another type is freed with the
    // pointer.
    if (!ruled || !ruled->IsBezSurf())
        return nullptr;
    std::unique_ptr<CBezSurf> s(static_cast<CBezSurf*>(ruled.release()));
    // The ruled surface spans the whole position. Where a rounding begins the band later, its
    // start edge is moved onto a plane given by both band starts, which may lie at different z. A
    // plane without a normal leaves the edge alone.
    if (m_heightBandStart.z > A->m_dZ || m_widthBandStart.z > A->m_dZ) {
        const CPlane plane(m_heightBandStart, m_widthBandStart, VEC_X);
        if (VectorLength(plane.m_Normal) > 0.0)
            s->SnapEdgeToPlane(&plane, SIDE_V_START);
    }
    // Without a long band the end edge stays at the position end. Start and end of the band nearly
    // coincide then, and moving both edges there would leave no surface; BuildPositionSurfaces
    // trims the rest off after the join.
    if (HasLongBand(selector) && (m_dZ > m_heightBandEnd.z || m_dZ > m_widthBandEnd.z)) {
        const CPlane plane(m_heightBandEnd, m_widthBandEnd, VEC_X);
        if (VectorLength(plane.m_Normal) > 0.0)
            s->SnapEdgeToPlane(&plane, SIDE_V_END);
    }
    s->AlignPatchJoints();
    return s;
}

// ---- the loft ----

std::unique_ptr<CBezSurf> CWalzprodukt::BuildPositionSurfaces(int selector)
{
    const int n = GetPositionCount();
    const bool product = (selector & CONTOUR_PRODUCT) != 0;
    const int kind = product ? CONTOUR_PRODUCT : CONTOUR_SEGMENT;
    // The index of the first position that gets a surface; the one before it only lends its exit
    // section. Five positions give four product surfaces but three segment surfaces.
    const int f = product ? 1 : 2;
    if (n < f + 1)
        return nullptr;
    for (int i = 0; i < n; ++i)
        if (!GetPosition(i) || !GetPosition(i)->GetSection())
            return nullptr;
    // The bands read the neighbours and the corners read the fillet radii, so both calls must come
    // before the first corner.
    LinkNeighbours();
    ComputeFilletRadii();
    const int side = (selector & CONTOUR_SIDE_B) ? CONTOUR_SIDE_B : CONTOUR_SIDE_A;
    const int exitY = kind | side | CONTOUR_EXIT;
    const int entryY = kind | side | CONTOUR_ENTRY;
    const int exitX = exitY | ALONG_X;
    const int entryX = entryY | ALONG_X;
    // A section without height or width gives no surface.
    for (int i = f - 1; i < n; ++i) {
        const CWalzposition* p = GetPosition(i);
        for (int code : {exitY, entryY, exitX, entryX}) {
            const CVertex e = p->GetEdgePoint(code);
            const double m = (code & ALONG_X) ? e.x : e.y;
            // Written as a negated comparison so that NaN is refused as well.
            if (!(m > 0.0) || !std::isfinite(m))
                return nullptr;
        }
    }

    // Seed.
    CWalzposition* P = GetPosition(f - 1);
    CWalzposition* Q = GetPosition(f);
    const CVertex a = P->GetEdgePoint(exitY);
    const CVertex b = P->GetEdgePoint(exitX);
    // Nothing precedes the first surface, so there is no transition at its start: the first band
    // begins right at the exit edge of P.
    P->m_heightBandStart = P->m_heightBandEnd = a;
    P->m_widthBandStart = P->m_widthBandEnd = b;
    Q->m_heightBandStart = a;
    Q->m_widthBandStart = b;
    // Corners of the two profiles.
    for (int i = f + 1; i <= n; ++i) {
        CWalzposition* A = GetPosition(i - 2);
        CWalzposition* B = GetPosition(i - 1);
        CWalzposition* C = i < n ? GetPosition(i) : nullptr;
        // Behind the last position the profile is continued by the length of that position: with A
        // at 100 and B at 250, zN is 400.
        const double zN = C ? C->m_dZ : B->m_dZ + (B->m_dZ - A->m_dZ);
        RoundCorner(A, B, C, zN, exitY, entryY, B->m_dHeightFilletRadius, false, B->m_heightBandEnd,
                    C ? &C->m_heightBandStart : nullptr);
        RoundCorner(A, B, C, zN, exitX, entryX, B->m_dWidthFilletRadius, true, B->m_widthBandEnd,
                    C ? &C->m_widthBandStart : nullptr);
    }
    // All gaps are settled before any band is balanced, because CloseGaps also moves the band
    // start of the next position and so changes the length that BalanceBands judges.
    for (int i = f; i < n; ++i)
        GetPosition(i)->CloseGaps(selector);
    for (int i = f; i < n; ++i)
        GetPosition(i)->BalanceBands(selector);

    // The contours, made compatible.
    std::vector<std::unique_ptr<CCseg>> contours;
    for (int i = f; i < n; ++i) {
        const CCseg* exit = GetPosition(i - 1)->GetContour(exitY & ~ALONG_X);
        const CCseg* entry = GetPosition(i)->GetContour(entryY & ~ALONG_X);
        if (!exit || !entry || exit->m_SegmentCount < 1 || entry->m_SegmentCount < 1)
            return nullptr;
        // The curves are changed below, so copies are used and the sections keep theirs. Each
        // surface adds two, exit then entry.
        contours.push_back(std::make_unique<CCseg>(*exit));
        contours.push_back(std::make_unique<CCseg>(*entry));
    }
    std::vector<CSpline*> curves;
    for (auto& c : contours)
        curves.push_back(c.get());
    // All contours are matched in one go, not in pairs, because neighbouring surfaces are joined
    // along their edges and need the same division across the whole row.
    MakeCurvesCompatibleByLength(curves.data(), int(curves.size()), BREAKPOINT_MERGE, 0,
                                 product ? 0 : SEGMENT_END_SKIP);
    MatchSegmentDegrees(curves.data(), int(curves.size()));

    std::unique_ptr<CBezSurf> result;
    for (int i = f; i < n; ++i) {
        // Finds the pair pushed above: with f = 2, position 4 uses curves 4 and 5.
        const size_t k = size_t(2 * (i - f));
        std::unique_ptr<CBezSurf> S = GetPosition(i)->BuildRuledSurface(selector, *contours[k], *contours[k + 1]);
        if (!S)
            return nullptr;
        if (!product) {
            // Done before the joining, so that each segment piece is mirrored once and result
            // holds mirrored pieces only.
            MirrorGeo(S.get(), PLANE_Y);
        }
        if (!result) {
            result = std::move(S);
            continue;
        }
        // The gap belongs to the previous position, the band to this one. With neither, the new
        // surface has no usable length and result stays as it is.
        const int g = GetPosition(i - 1)->HasGapToNext(selector);
        const int l = GetPosition(i)->HasLongBand(selector);
        if (g) {
            std::unique_ptr<CBezSurf> joined(JoinSurfacesWithTransition(*result, *S, SIDE_V_END));
            if (!joined)
                return nullptr;
            result = std::move(joined);
            // Here S served only to give the transition its end. Without a long band its last
            // stretch in v is cut off at the last inner breakpoint, which exists only if there is
            // more than one patch in v.
            if (!l && result->m_nV > 1)
                result->TrimToRect(result->m_KnotsU.GetStartParam(), result->m_KnotsV.GetStartParam(),
                                   result->m_KnotsU.GetEndParam(), result->m_KnotsV.GetBreakpoint(result->m_nV - 1));
        } else if (l) {
            // Without a gap the two surfaces meet at the boundary and are put together directly.
            result->AppendSurface(*S, SIDE_V_END);
        }
    }
    return result;
}
