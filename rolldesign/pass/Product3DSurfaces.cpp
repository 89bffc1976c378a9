// The 3D surfaces of a rolled product and of the roll segment that forms it,
// cached per selector, and the segment lengths that lay the positions along
// the roll's arc.
//
// A finished surface is turned by 90 degrees about +Y, so that the product
// length runs along +x and the section's x direction along -z. A segment
// surface is moved by the roll radius along +y and wrapped around the z
// axis, which is then the roll axis; its entry edge is rounded and its start
// face added.
#include "CKaliberplan.h"
#include "CWalzposition.h"
#include "CWalzprodukt.h"
#include "ParameterIds.h"
#include "SectionCodes.h"

#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPatch.h"

#include <cmath>
#include <memory>

namespace {

constexpr int SURFACE_CACHE = 0;
constexpr double QUARTER_TURN = 0.5 * 3.14159265358979323846;
constexpr double SURFACE_DEG = 3.14159265358979323846 / 180.0;
// A segment narrower than this takes the default width.
constexpr double MIN_SEGMENT_WIDTH = 1.0;
constexpr double DEFAULT_SEGMENT_WIDTH = 70.0;
// The positions reach the end of the segment's arc unless they fall short
// by more than this.
constexpr double ARC_SLACK = 0.1;
// Segment lengths: reductions below this use the mean height.
constexpr double SMALL_REDUCTION = 0.06;
constexpr double MIN_SEGMENT_LENGTH = 0.1;
// The shortest run of the last section held on past a segment's last
// position.
constexpr double MIN_RUN_ON = 1.0;

bool IsFinite(const CBezSurf& s)
{
    if (s.m_PatchCount < 1)
        return false;
    for (int i = 0; i < s.m_PatchCount; ++i) {
        const CPatch* p = s.GetPatch(i);
        for (int r = 0; r < p->GetCountV(); ++r)
            for (int c = 0; c < p->GetCountU(); ++c) {
                const CVertex q = p->GetControlPoint(c, r);
                if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
                    return false;
            }
    }
    return true;
}

void TurnToLength(CGeo* geo) { RotateGeo(geo, ORIGIN, VEC_Y, QUARTER_TURN); }

// Moves the inner control points next to the last u joint so that the
// contour's end runs in the same planes x = const as its last column.
void AlignContourEnd(CBezSurf& s)
{
    const int nu = s.m_nU;
    if (nu < 2)
        return;
    const std::unique_ptr<CVertexArray> last(s.NewControlRow(nu - 1, -1));
    std::unique_ptr<CVertexArray> first(s.NewControlRow(nu - 1, 0));
    std::unique_ptr<CVertexArray> before(s.NewControlRow(nu - 2, -2));
    if (!last || !first || !before)
        return;
    const auto onPlane = [](CVertexArray& column, int from, int to, double x) {
        const CVertex p = column.GetAt(from);
        const CVertex q = column.GetAt(to);
        const double dx = q.x - p.x;
        if (std::fabs(dx) < GEO_TOL)
            return;
        const double t = (x - p.x) / dx;
        column.SetAt(to, p + (q - p) * t);
    };
    int base = 0;
    const int size = int(last->GetSize());
    for (int iv = 0; iv < s.m_nV; ++iv) {
        const int dv = s.GetPatchDegreeV(nu - 1, iv);
        if (dv > 1) {
            for (int j = base; j + 3 <= base + dv && j + 3 < size; j += 3) {
                for (CVertexArray* column : {first.get(), before.get()}) {
                    if (column->GetSize() != last->GetSize())
                        continue;
                    onPlane(*column, j, j + 1, last->GetAt(j + 1).x);
                    onPlane(*column, j + 3, j + 2, last->GetAt(j + 2).x);
                }
            }
        }
        base += dv;
    }
    if (first->GetSize() == last->GetSize() && before->GetSize() == last->GetSize()) {
        s.SetControlColumn(nu - 2, -2, *before);
        s.SetControlColumn(nu - 1, 0, *first);
    }
}

} // namespace

// ---- the cache ----

CGeo* CWalzprodukt::GetGeometry(int selector)
{
    const int slot = GeometrySlot(selector);
    if (slot < 0)
        return nullptr;
    if (!m_cache[SURFACE_CACHE][size_t(slot)]) {
        if (selector & CONTOUR_PRODUCT)
            BuildProductSurface(selector);
        else if (selector & CONTOUR_SEGMENT)
            BuildSegmentSurface(selector);
    }
    return m_cache[SURFACE_CACHE][size_t(slot)].get();
}

// ---- the product ----

void CWalzprodukt::BuildProductSurface(int selector)
{
    const int slot = GeometrySlot(selector);
    if (slot < 0)
        return;
    m_cache[SURFACE_CACHE][size_t(slot)].reset();
    const int n = GetPositionCount();
    if (n < 2)
        return;
    std::unique_ptr<CBezSurf> s;
    if (IsSameSection(n - 2, n - 1)) {
        for (int i = 0; i < n; ++i)
            GetPosition(i)->m_dZ = SumLengths(i);
        s = BuildPositionSurfaces(selector);
        if (!s)
            return;
        s->ReduceDegree();
        s->ReverseU();
        TurnToLength(s.get());
    } else {
        // The last section held once more, so that the loft ends straight
        // in that section; the extra span is cut off again.
        CWalzprodukt copy(*this);
        copy.FreeGeometry();
        auto last = std::make_unique<CWalzposition>(*GetPosition(n - 1));
        copy.Adopt(last.get());
        copy.Add(std::move(last));
        copy.LinkNeighbours();
        copy.BuildProductSurface(selector);
        CGeo* built = copy.m_cache[SURFACE_CACHE][size_t(slot)].release();
        if (!built)
            return;
        s.reset(static_cast<CBezSurf*>(built));
        if (s->m_nV > 1)
            s->TrimToRect(s->m_KnotsU.GetStartParam(), s->m_KnotsV.GetStartParam(), s->m_KnotsU.GetEndParam(),
                          s->m_KnotsV.GetBreakpoint(s->m_nV - 1));
        s->ResetTrimLoops();
        const CPlane end(CVertex(SumLengths(n - 1), 0.0, 0.0), VEC_X);
        s->SnapEdgeToPlane(&end, SIDE_V_END);
        for (int i = 0; i < n; ++i) {
            GetPosition(i)->m_dZ = copy.GetPosition(i)->m_dZ;
            GetPosition(i)->m_heightBandStart = copy.GetPosition(i)->m_heightBandStart;
            GetPosition(i)->m_heightBandEnd = copy.GetPosition(i)->m_heightBandEnd;
            GetPosition(i)->m_widthBandStart = copy.GetPosition(i)->m_widthBandStart;
            GetPosition(i)->m_widthBandEnd = copy.GetPosition(i)->m_widthBandEnd;
        }
    }
    if (s && IsFinite(*s))
        m_cache[SURFACE_CACHE][size_t(slot)] = std::move(s);
}

// ---- the roll segment ----

void CWalzprodukt::BuildSegmentSurface(int selector)
{
    const int slot = GeometrySlot(selector);
    if (slot < 0)
        return;
    m_cache[SURFACE_CACHE][size_t(slot)].reset();
    const int n = GetPositionCount();
    if (n < 3)
        return;
    const double R = m_dRollDiameter / 2.0;
    const double rb = m_dBoreDiameter / 2.0;
    const double w = m_dEntryEdgeRadius;
    if (!(R > 0.0))
        return;
    if (m_dSegmentWidth < MIN_SEGMENT_WIDTH)
        m_dSegmentWidth = DEFAULT_SEGMENT_WIDTH;
    const double first = SumSegmentLengths(1);
    for (int i = 1; i < n; ++i)
        GetPosition(i)->m_dZ = SumSegmentLengths(i) - first;
    GetPosition(0)->m_dZ = 0.0;

    CWalzprodukt copy(*this);
    copy.FreeGeometry();
    const double arc = m_dSegmentAngle * SURFACE_DEG * R;
    const double laid = GetPosition(n - 1)->m_dZ;
    // The segment ends where its arc ends; when the positions reach that
    // far, the segment ends with the last position. The loft rounds the
    // last position's exit into the straight run that follows it, and
    // without a position there the surface would stop short of the
    // segment's end in the slanted plane where that rounding begins. So
    // the last section is held once more, as far again as the last
    // position's own segment length, and the extra span is cut off again.
    const bool toArc = arc - laid > ARC_SLACK;
    {
        auto last = std::make_unique<CWalzposition>(*GetPosition(n - 1));
        last->m_dZ = toArc ? arc : laid + std::max(GetPosition(n - 1)->m_dSegmentLength, MIN_RUN_ON);
        copy.Adopt(last.get());
        copy.Add(std::move(last));
    }
    copy.LinkNeighbours();
    std::unique_ptr<CBezSurf> s = copy.BuildPositionSurfaces(selector);
    if (!s || !IsFinite(*s))
        return;
    TurnToLength(s.get());
    if (!toArc) {
        if (s->m_nV > 1)
            s->TrimToRect(s->m_KnotsU.GetStartParam(), s->m_KnotsV.GetStartParam(), s->m_KnotsU.GetEndParam(),
                          s->m_KnotsV.GetBreakpoint(s->m_nV - 1));
        s->ResetTrimLoops();
        const CPlane end(CVertex(laid, 0.0, 0.0), VEC_X);
        s->SnapEdgeToPlane(&end, SIDE_V_END);
    }
    TranslateGeo(s.get(), CVektor(0.0, R, 0.0));
    AlignContourEnd(*s);
    if (!(selector & 0x200))
        s->WrapAroundRoll(R);
    if (w > MIN_ENTRY_EDGE_RADIUS) {
        s->RoundStartEdge(w);
        s->AddStartFace(rb);
    }
    s->ReduceDegree();
    s->ReverseU();
    // The groove's middle lies in the plane z = 0, where the segment meets
    // its mirror image; the fillet arcs there may stray from it by a hair.
    s->SnapEdgeToPlane(&PLANE_Z, SIDE_U_END);
    if (IsFinite(*s))
        m_cache[SURFACE_CACHE][size_t(slot)] = std::move(s);
}

// ---- segment lengths ----

double CWalzprodukt::SumSegmentLengths(int n) const
{
    double sum = 0.0;
    for (int i = 1; i <= std::min(n, GetPositionCount() - 1); ++i)
        sum += GetPosition(i)->m_dSegmentLength;
    return sum;
}

double CWalzprodukt::GetSegmentAngle() const
{
    const int n = GetPositionCount();
    const double L = SumSegmentLengths(n - 1) - SumSegmentLengths(1);
    const double R = m_dRollDiameter / 2.0;
    const double a = m_dSegmentAngle * SURFACE_DEG;
    if (!(R > 0.0))
        return a;
    return a * R > L + ARC_SLACK ? a : L / R;
}

void CWalzprodukt::ComputeSegmentLengths()
{
    const double R = m_dRollDiameter / 2.0;
    double cumulative = 0.0;
    for (int i = 1; i < GetPositionCount(); ++i) {
        CWalzposition* P = GetPosition(i - 1);
        CWalzposition* Q = GetPosition(i);
        CQuerschnitt* ps = P->GetSection();
        CQuerschnitt* qs = Q->GetSection();
        double b = 0.0;
        if (P->m_dReduction < SMALL_REDUCTION && Q->m_dReduction < SMALL_REDUCTION) {
            b = (SectionMeasure(ps, MEASURE_HEIGHT) + SectionMeasure(qs, MEASURE_HEIGHT)) / 6.0;
        } else {
            // A section without width adds nothing (its mean height would be
            // infinite).
            const auto meanHeight = [](CQuerschnitt* s) {
                const double width = SectionDimension(s, MEASURE_WIDTH);
                return s && width > 0.0 ? s->m_dNominalArea / width : 0.0;
            };
            b = (meanHeight(qs) + meanHeight(ps)) / 4.0;
        }
        if (!std::isfinite(b))
            b = 0.0;
        Q->m_dEffectiveRadius = R - b;
        Q->m_dRadiusRatio = R - b != 0.0 ? R / (R - b) : 1.0;
        double g = (1.0 - Q->m_dTaper) * Q->m_dRadiusRatio * Q->m_dLength + Q->m_dOffset;
        if (!(g > MIN_SEGMENT_LENGTH))
            g = MIN_SEGMENT_LENGTH;
        Q->m_dSegmentLength = g;
        if (i >= 2 && R > 0.0)
            cumulative += g / R;
        Q->m_dValue16957 = cumulative;
        const double rise = std::max(SectionMeasure(qs, MEASURE_HEIGHT_B) - SectionMeasure(ps, MEASURE_HEIGHT_B),
                                     SectionMeasure(qs, MEASURE_HEIGHT_A) - SectionMeasure(ps, MEASURE_HEIGHT_A));
        Q->m_dTaperAngle = std::atan(rise * 0.5 / g);
    }
    Invalidate();
}

void CKaliberplan::ComputeSegmentLengths()
{
    for (int i = 1; i <= m_nPassCount && i < GetRowCount(); ++i)
        GetRow(i).ComputeSegmentLengths();
}
