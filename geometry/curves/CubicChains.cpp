// Bezier chains built from simpler data: the join of two chains and of two
// splines.
#include "geometry/curves/CCseg.h"

#include "geometry/GeoConst.h"
#include "geometry/curves/CCnurb.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// End points closer than this meet.
constexpr double kMeetTol = GEO_TOL;
// ToBezier tolerance of the curves that a join converts.
constexpr double kJoinBezierTol = 0.01;
// Parameter length of the straight segment that bridges a gap.
constexpr double kBridgeSpan = 1.0;

bool IsRationalNurbs(const CSpline& c) { return c.IsCnurb() && c.IsRational(); }

} // namespace

// ---------------------------------------------------------------------------
// The join of two chains

CCseg::CCseg(const CCseg* a, const CCseg* b)
{
    if (a && a->m_SegmentCount <= 0)
        a = nullptr;
    if (b && b->m_SegmentCount <= 0)
        b = nullptr;
    if (!a || !b) {
        if (a || b)
            *this = *(a ? a : b);
        return;
    }
    enum class Meet { HeadToTail, Reversed, Bridge };
    const CVertex e = a->GetEndPoint();
    Meet meet = Meet::Bridge;
    if (PointDistance(e, b->GetStartPoint()) < kMeetTol)
        meet = Meet::HeadToTail;
    else if (PointDistance(e, b->GetEndPoint()) < kMeetTol)
        meet = Meet::Reversed;

    const int na = a->m_SegmentCount;
    const int nb = b->m_SegmentCount;
    std::vector<BYTE> deg(a->m_pDegrees.get(), a->m_pDegrees.get() + na);
    std::vector<CVertex> pts(a->m_pPoints.get(), a->m_pPoints.get() + a->m_PointCount);
    CKnotenvektor knots = a->m_Knots;
    // The length of B's first span, taken before any reversal.
    const double g = b->m_Knots.GetSpanLength(0);
    const BYTE* bd = b->m_pDegrees.get();
    const CVertex* bp = b->m_pPoints.get();
    switch (meet) {
    case Meet::HeadToTail:
        deg.insert(deg.end(), bd, bd + nb);
        pts.insert(pts.end(), bp + 1, bp + b->m_PointCount);
        knots.Append(b->m_Knots, 1, g);
        break;
    case Meet::Bridge:
        deg.push_back(1);
        deg.insert(deg.end(), bd, bd + nb);
        pts.insert(pts.end(), bp, bp + b->m_PointCount);
        knots.Append(b->m_Knots, 0, kBridgeSpan);
        break;
    case Meet::Reversed: {
        deg.insert(deg.end(), std::make_reverse_iterator(bd + nb), std::make_reverse_iterator(bd));
        for (int k = b->m_PointCount - 2; k >= 0; --k)
            pts.push_back(bp[k]);
        CKnotenvektor reversed = b->m_Knots;
        reversed.Reverse();
        knots.Append(reversed, 1, g);
        break;
    }
    }
    const int n = int(deg.size());
    Init(n, deg.data(), nullptr, pts.data());
    m_Knots = knots;
    m_StartParam = m_Knots.GetStartParam();
    m_EndParam = m_Knots.GetEndParam();
}

// ---------------------------------------------------------------------------
// The join of two splines

CSpline* JoinCurves(const CSpline* a, const CSpline* b)
{
    if (!a && !b)
        return nullptr;
    const bool rational = (a && IsRationalNurbs(*a)) || (b && IsRationalNurbs(*b));
    if (!rational) {
        std::unique_ptr<CGeo> ta, tb;
        auto bezier = [](const CSpline* c, std::unique_ptr<CGeo>& temp) -> const CCseg* {
            if (!c)
                return nullptr;
            if (c->IsCseg())
                return dynamic_cast<const CCseg*>(c);
            temp.reset(c->ToBezier(kJoinBezierTol));
            return dynamic_cast<const CCseg*>(temp.get());
        };
        const CCseg* ca = bezier(a, ta);
        const CCseg* cb = bezier(b, tb);
        if (!ca && !cb)
            return nullptr;
        return new CCseg(ca, cb);
    }
    std::unique_ptr<CGeo> ta, tb;
    auto nurbs = [](const CSpline* c, std::unique_ptr<CGeo>& temp) -> const CCnurb* {
        if (!c)
            return nullptr;
        if (IsRationalNurbs(*c))
            return dynamic_cast<const CCnurb*>(c);
        temp.reset(c->ToNurbs());
        return dynamic_cast<const CCnurb*>(temp.get());
    };
    const CCnurb* na = nurbs(a, ta);
    const CCnurb* nb = nurbs(b, tb);
    if (na && nb)
        return new CCnurb(*na, *nb);
    if (na || nb)
        return new CCnurb(*(na ? na : nb));
    return nullptr;
}
