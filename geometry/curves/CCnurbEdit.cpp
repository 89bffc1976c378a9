// Editing of NURBS curves that keeps their shape: knot insertion, clamping,
// trimming, and the conversion to a Bezier chain. Rational curves are
// processed in homogeneous form (w x, w y, w z, w).
#include "geometry/curves/CCnurb.h"

#include "geometry/curves/CCseg.h"

#include "geometry/core/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kEditMaxOrder = CKnotenvektor::MAX_ORDER;
// A range end within this of the curve's own end needs no cut.
constexpr double kTrimTol = 1e-6;
// Spans shorter than this are not subdivided by ToBezier.
constexpr double kEditMinSpanLength = 1e-6;
// Subdivision passes of ToBezier for rational curves.
constexpr int kMaxBezierPasses = 5;
// The tolerance that the Bezier-chain conversion hands to RemoveKnot.
constexpr double kRemoveTol = 1e-6;
// Curves whose end and start lie closer than this are joined without a
// bridge.
constexpr double kJoinTol = 1e-6;

struct Homogeneous {
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

Homogeneous Blend(const Homogeneous& a, const Homogeneous& b, double alpha)
{
    // alpha b + (1 - alpha) a
    const double beta = 1.0 - alpha;
    return {alpha * b.x + beta * a.x, alpha * b.y + beta * a.y, alpha * b.z + beta * a.z, alpha * b.w + beta * a.w};
}

} // namespace

void CCnurb::InsertKnot(double x, int r)
{
    const int p = m_Order - 1;
    const int n = m_PointCount;
    if (r <= 0 || p < 1 || n < m_Order || !std::isfinite(x))
        return;
    m_Knots.Reserve(m_Knots.GetKnotCount() + r);
    const double* U = m_Knots.GetKnotArray();
    const int nk = m_Knots.GetKnotCount();
    // Knot span K: u_K <= x < u_K+1 in the full knot sequence; s the
    // multiplicity that x has already.
    const int K = int(std::upper_bound(U, U + nk, x) - U) - 1;
    int s = 0;
    for (int j = 0; j < nk; ++j)
        if (std::fabs(U[j] - x) <= CKnotenvektor::KNOT_TOL)
            ++s;
    // A knot never gets a multiplicity above the degree, and x must lie
    // where the affected control points exist.
    r = std::min(r, p - s);
    if (r <= 0 || K < p || K - s > n - 1)
        return;

    auto Q = NewSplineArray<Homogeneous>(n + r);
    auto P = [&](int j) {
        const double w = GetWeight(j);
        const CVertex& v = m_pPoints[j];
        return Homogeneous{w * v.x, w * v.y, w * v.z, w};
    };
    for (int j = 0; j <= K - p; ++j)
        Q[j] = P(j);
    for (int j = K - s; j < n; ++j)
        Q[j + r] = P(j);
    Homogeneous R[kEditMaxOrder];
    for (int i = 0; i <= p - s; ++i)
        R[i] = P(K - p + i);
    // Boehm's insertion, Piegl and Tiller A5.1.
    int L = K - p;
    for (int j = 1; j <= r; ++j) {
        L = K - p + j;
        for (int i = 0; i <= p - j - s; ++i) {
            const double alpha = (x - U[L + i]) / (U[i + K + 1] - U[L + i]);
            R[i] = Blend(R[i], R[i + 1], alpha);
        }
        Q[L] = R[0];
        Q[K + r - j - s] = R[p - j - s];
    }
    for (int i = L + 1; i < K - s; ++i)
        Q[i] = R[i - L];

    m_PointCount = n + r;
    m_SegmentCount += r;
    AllocatePoints(m_PointCount);
    for (int j = 0; j < m_PointCount; ++j) {
        const double w = Q[j].w;
        const double f = m_pWeights ? 1.0 / w : 1.0;
        m_pPoints[j] = CVertex(Q[j].x * f, Q[j].y * f, Q[j].z * f);
        if (m_pWeights)
            m_pWeights[j] = w;
    }
    m_Knots.InsertKnot(x, r);
    m_ppSegmentPoints.reset();
    UpdateSegmentPointers();
}

void CCnurb::InsertKnots(const double* x, const int* r, int m)
{
    for (int j = 0; j < m; ++j)
        if (r[j] > 0)
            InsertKnot(x[j], r[j]);
}

void CCnurb::ClampEnds()
{
    const int k = m_Order;
    const int kc = GetKnotCount();
    const int n = m_PointCount;
    const int s = m_SegmentCount;
    const double a = m_StartParam;
    const double b = m_EndParam;
    const int ra = std::max(0, k - 1 - m_Knots.GetMultiplicity(a));
    const int rb = std::max(0, k - 1 - m_Knots.GetMultiplicity(b));
    if (ra == 0 && rb == 0)
        return;
    const double xs[2] = {a, b};
    const int rs[2] = {ra, rb};
    InsertKnots(xs, rs, 2);
    // Did both insertions take place? (They are refused only on a curve
    // whose knots do not fit its counts.)
    if (m_PointCount != n + ra + rb)
        return;
    std::unique_ptr<double[]> all(m_Knots.NewKnotArray());
    std::vector<double> knots(all.get() + ra, all.get() + ra + kc);
    knots.front() = a;
    knots.back() = b;
    m_Knots = CKnotenvektor(knots.data(), kc, k);
    std::copy(m_pPoints.get() + ra, m_pPoints.get() + ra + n, m_pPoints.get());
    if (m_pWeights)
        std::copy(m_pWeights.get() + ra, m_pWeights.get() + ra + n, m_pWeights.get());
    m_PointCount = n;
    m_SegmentCount = s;
    m_ppSegmentPoints.reset();
    UpdateSegmentPointers();
}

void CCnurb::TrimToRange(double a, double b)
{
    if (m_PointCount <= 0 || m_Order < 2 || !std::isfinite(a) || !std::isfinite(b))
        return;
    // A range outside the knots or reversed is taken as the nearest sound
    // one.
    const double lo = m_Knots.GetBreakpoint(0);
    const double hi = m_Knots.GetBreakpoint(m_SegmentCount);
    a = std::clamp(a, lo, hi);
    b = std::clamp(b, lo, hi);
    if (a > b)
        std::swap(a, b);
    if (a == b) {
        const CVertex p = GetPointAt(a);
        CCnurb point(p, p);
        point.m_Name = m_Name;
        static_cast<CGeo&>(point) = *this;
        *this = point;
        return;
    }
    if (std::fabs(lo - a) <= kTrimTol && std::fabs(hi - b) <= kTrimTol)
        return;
    const int k = m_Order;
    const double xs[2] = {a, b};
    const int rs[2] = {std::max(0, k - 1 - m_Knots.GetMultiplicity(a)), std::max(0, k - 1 - m_Knots.GetMultiplicity(b))};
    InsertKnots(xs, rs, 2);
    const int i0 = m_Knots.FirstBreakpointIndexAt(a);
    const int i1 = m_Knots.LastBreakpointIndexAt(b);
    if (i1 == i0 + m_SegmentCount || i1 <= i0)
        return;
    std::unique_ptr<double[]> knots(m_Knots.NewKnotArray());
    CCnurb trimmed(i1 - i0, k, knots.get() + i0, m_pWeights ? m_pWeights.get() + i0 : nullptr, m_pPoints.get() + i0,
                   m_Name);
    trimmed.m_Flag2 = m_Flag2;
    static_cast<CGeo&>(trimmed) = *this;
    *this = trimmed;
}

CGeo* CCnurb::ToBezier(double tolerance) const
{
    const int p = m_Order - 1;
    if (p < 1 || m_PointCount < m_Order)
        return nullptr;
    CCnurb copy(*this);
    copy.ClampEnds();

    // Every distinct interior breakpoint up to multiplicity p: each span is
    // one Bezier segment.
    {
        const int spans = copy.m_Knots.CountSpans();
        std::unique_ptr<double[]> bps(copy.m_Knots.NewBreakpoints());
        std::unique_ptr<int[]> mults(copy.m_Knots.NewMultiplicities());
        std::vector<double> xs;
        std::vector<int> rs;
        for (int j = 1; j < spans; ++j) {
            xs.push_back(bps[j]);
            rs.push_back(std::max(0, p - mults[j]));
        }
        copy.InsertKnots(xs.data(), rs.data(), int(xs.size()));
    }

    // A rational curve: split the spans whose polynomial form strays more
    // than the tolerance from the curve.
    if (copy.m_pWeights) {
        for (int pass = 0; pass < kMaxBezierPasses; ++pass) {
            std::vector<double> xs;
            for (int i = 0; i < copy.m_SegmentCount; ++i) {
                if (copy.m_Knots.GetSpanLength(i) < kEditMinSpanLength)
                    continue;
                const double mid = copy.m_Knots.GetSpanMid(i);
                if (PointDistance(copy.RationalPointAt(mid), copy.PolynomialPointAt(mid)) > tolerance)
                    xs.push_back(mid);
            }
            if (xs.empty())
                break;
            const std::vector<int> rs(xs.size(), p);
            copy.InsertKnots(xs.data(), rs.data(), int(xs.size()));
        }
    }

    const int segments = (copy.m_PointCount - 1) / p;
    // A curve that is broken inside (a knot of multiplicity k) has no
    // Bezier chain of this form.
    if (segments * p + 1 != copy.m_PointCount || copy.m_Knots.CountSpans() != segments)
        return nullptr;
    std::unique_ptr<double[]> knots(copy.m_Knots.NewBreakpoints());
    const std::vector<BYTE> degrees(size_t(segments), static_cast<BYTE>(p));
    auto chain = std::make_unique<CCseg>(segments, degrees.data(), knots.get(), copy.m_pPoints.get());
    chain->ReduceDegree();
    return chain.release();
}

int CCnurb::RemoveKnot(double x, double /*tol*/) { return RemoveKnotUpTo(x, CKnotenvektor::MAX_ORDER); }

int CCnurb::RemoveKnotUpTo(double x, int most)
{
    const int p = m_Order - 1;
    const int n = m_PointCount;
    const int s = m_Knots.GetMultiplicity(x);
    if (p < 1 || s <= 1 || s > p || x <= m_StartParam || x >= m_EndParam)
        return 0;
    const double TOL = GetMinWeight() * 0.001 / (1.0 + GetBoundingBox().MaxExtent());
    m_Knots.MakeExplicit();
    const double* U = m_Knots.GetKnotArray();
    const int nk = m_Knots.GetKnotCount();
    // The span that starts at the last copy of x, found within the knot
    // tolerance: a knot merged a rounding step away from x still counts
    // (span i starts at knot i + p).
    const int span = m_Knots.LastBreakpointIndexAt(x);
    // Full knot index of the last copy of x.
    const int R = span + p;
    if (span < 1 || R + p + 1 >= nk || std::fabs(U[R] - x) > CKnotenvektor::KNOT_TOL)
        return 0;
    x = U[R];

    auto Pw = NewSplineArray<Homogeneous>(n);
    for (int j = 0; j < n; ++j) {
        const double w = GetWeight(j);
        Pw[j] = {w * m_pPoints[j].x, w * m_pPoints[j].y, w * m_pPoints[j].z, w};
    }
    auto dist = [](const Homogeneous& a, const Homogeneous& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z) +
                         (a.w - b.w) * (a.w - b.w));
    };
    // Piegl and Tiller A5.8. The scratch holds 2p + 3 points, enough for
    // every order up to the largest.
    Homogeneous temp[2 * kEditMaxOrder + 3];
    const int ord = p + 1;
    const int fout = (2 * R - s - p) / 2;
    int first = R - p;
    int last = R - s;
    int t = 0;
    for (; t < std::min(s - 1, most); ++t) {
        const int off = first - 1;
        if (off < 0 || last + 1 >= n)
            break;
        temp[0] = Pw[off];
        temp[last + 1 - off] = Pw[last + 1];
        int i = first, j = last, ii = 1, jj = last - off;
        bool ok = true;
        while (j - i > t) {
            const double di = U[i + ord + t] - U[i];
            const double dj = U[j + ord] - U[j - t];
            const double alfi = (x - U[i]) / di;
            const double alfj = (x - U[j - t]) / dj;
            if (!(di > 0.0) || !(dj > 0.0) || !(alfi > 0.0) || !(alfj < 1.0)) {
                ok = false;
                break;
            }
            auto a = Pw[i], b = Pw[j];
            const auto& pa = temp[ii - 1];
            const auto& pb = temp[jj + 1];
            temp[ii] = {(a.x - (1 - alfi) * pa.x) / alfi, (a.y - (1 - alfi) * pa.y) / alfi, (a.z - (1 - alfi) * pa.z) / alfi,
                        (a.w - (1 - alfi) * pa.w) / alfi};
            temp[jj] = {(b.x - alfj * pb.x) / (1 - alfj), (b.y - alfj * pb.y) / (1 - alfj), (b.z - alfj * pb.z) / (1 - alfj),
                        (b.w - alfj * pb.w) / (1 - alfj)};
            if (m_pWeights && (!(temp[ii].w > 0.0) || !(temp[jj].w > 0.0)))
                ok = false;
            ++i, ++ii, --j, --jj;
        }
        if (!ok)
            break;
        bool removable;
        if (j - i < t) {
            removable = dist(temp[ii - 1], temp[jj + 1]) <= TOL;
        } else {
            const double alfi = (x - U[i]) / (U[i + ord + t] - U[i]);
            removable = dist(Pw[i], Blend(temp[ii - 1], temp[ii + t + 1], alfi)) <= TOL;
        }
        if (!removable)
            break;
        i = first;
        j = last;
        while (j - i > t) {
            Pw[i] = temp[i - off];
            Pw[j] = temp[j - off];
            ++i, --j;
        }
        --first;
        ++last;
    }
    if (t == 0)
        return 0;

    m_Knots.RemoveKnots(span - t + 1, t);
    int j = fout, i = fout;
    for (int k = 1; k < t; ++k)
        if (k % 2 == 1)
            ++i;
        else
            --j;
    for (int k = i + 1; k < n; ++k, ++j)
        Pw[j] = Pw[k];
    m_PointCount = n - t;
    m_SegmentCount -= t;
    for (int k = 0; k < m_PointCount; ++k) {
        const double f = m_pWeights ? 1.0 / Pw[k].w : 1.0;
        m_pPoints[k] = CVertex(Pw[k].x * f, Pw[k].y * f, Pw[k].z * f);
        if (m_pWeights)
            m_pWeights[k] = Pw[k].w;
    }
    m_ppSegmentPoints.reset();
    UpdateSegmentPointers();
    return t;
}

CCnurb::CCnurb(const CSpline& src)
{
    if (src.IsCnurb()) {
        // Already in this form.
        *this = static_cast<const CCnurb&>(src);
        return;
    }
    const int g = src.GetMaxDegree();
    const int s0 = src.m_SegmentCount;
    if (g < 1 || g >= CKnotenvektor::MAX_ORDER || s0 < 1)
        return;
    CCseg chain(src);
    for (int i = 0; i < s0; ++i)
        chain.ElevateSegmentDegree(i, g);
    m_Order = g + 1;
    m_SegmentCount = g * (s0 - 1) + 1;
    m_PointCount = chain.m_PointCount;
    m_Name = chain.m_Name;
    if (m_PointCount != m_SegmentCount + m_Order - 1)
        return; // not a chain of s0 segments
    m_pPoints.reset(chain.CopyPoints());
    m_Knots = src.m_Knots;
    m_Knots.SetOrder(m_Order);
    m_StartParam = m_Knots.GetStartParam();
    m_EndParam = m_Knots.GetEndParam();
    UpdateSegmentPointers();
    double tried = m_EndParam;
    for (int i = m_SegmentCount - 1; i >= 1; --i) {
        const double v = m_Knots.GetBreakpoint(i);
        if (v < tried) {
            tried = v;
            i -= RemoveKnot(v, kRemoveTol);
        }
    }
    m_Knots.CheckUniform();
}

CGeo* CCseg::ToNurbs() const { return new CCnurb(static_cast<const CSpline&>(*this)); }

void CCnurb::RaiseOrder(int order)
{
    const int p = m_Order - 1;
    const int t = order - m_Order;
    if (t <= 0 || order > CKnotenvektor::MAX_ORDER || p < 1 || m_PointCount < m_Order)
        return;
    const int q = p + t;
    // Bezier segments of the clamped curve, each raised on its own, then
    // the inserted knots removed again: every breakpoint keeps its
    // continuity, its multiplicity grows by t.
    CCnurb c(*this);
    c.ClampEnds();
    const int spans = c.m_Knots.CountSpans();
    std::unique_ptr<double[]> bps(c.m_Knots.NewBreakpoints());
    std::unique_ptr<int[]> mults(c.m_Knots.NewMultiplicities());
    {
        std::vector<double> xs;
        std::vector<int> rs;
        for (int j = 1; j < spans; ++j) {
            xs.push_back(bps[j]);
            rs.push_back(std::max(0, p - mults[j]));
        }
        c.InsertKnots(xs.data(), rs.data(), int(xs.size()));
    }
    if (c.m_PointCount != spans * p + 1)
        return; // broken inside: no Bezier form
    const int n = spans * q + 1;
    auto H = NewSplineArray<Homogeneous>(n);
    for (int seg = 0; seg < spans; ++seg) {
        Homogeneous P[kEditMaxOrder];
        for (int j = 0; j <= p; ++j) {
            const int k = seg * p + j;
            const double w = c.GetWeight(k);
            P[j] = {w * c.m_pPoints[k].x, w * c.m_pPoints[k].y, w * c.m_pPoints[k].z, w};
        }
        for (int i = 0; i <= q; ++i) {
            Homogeneous sum{0.0, 0.0, 0.0, 0.0};
            for (int j = std::max(0, i - t); j <= std::min(p, i); ++j) {
                const double a = double(g_Binomial.Binomial(p, j)) * g_Binomial.Binomial(t, i - j) /
                                 g_Binomial.Binomial(q, i);
                sum = {sum.x + a * P[j].x, sum.y + a * P[j].y, sum.z + a * P[j].z, sum.w + a * P[j].w};
            }
            H[seg * q + i] = sum;
        }
    }
    std::vector<double> knots;
    knots.insert(knots.end(), size_t(q + 1), bps[0]);
    for (int j = 1; j < spans; ++j)
        knots.insert(knots.end(), size_t(q), bps[j]);
    knots.insert(knots.end(), size_t(q + 1), bps[spans]);

    const bool rational = m_pWeights != nullptr;
    FreeDisplayCache();
    m_Order = order;
    m_PointCount = n;
    m_SegmentCount = n - q;
    m_Knots = CKnotenvektor(knots.data(), int(knots.size()), order);
    m_StartParam = m_Knots.GetStartParam();
    m_EndParam = m_Knots.GetEndParam();
    m_pPoints = NewSplineArray<CVertex>(n);
    if (rational)
        m_pWeights = NewSplineArray<double>(n);
    for (int k = 0; k < n; ++k) {
        const double f = rational ? 1.0 / H[k].w : 1.0;
        m_pPoints[k] = CVertex(H[k].x * f, H[k].y * f, H[k].z * f);
        if (rational)
            m_pWeights[k] = H[k].w;
    }
    m_ppSegmentPoints.reset();
    UpdateSegmentPointers();
    for (int j = spans - 1; j >= 1; --j)
        RemoveKnotUpTo(bps[j], p - mults[j]);
}

CCnurb::CCnurb(const CCnurb& A, const CCnurb& B)
{
    std::unique_ptr<CCnurb> raised;
    const CCnurb* a = &A;
    const CCnurb* b = &B;
    if (a->m_Order != b->m_Order) {
        raised = std::make_unique<CCnurb>(a->m_Order < b->m_Order ? A : B);
        raised->RaiseOrder(std::max(A.m_Order, B.m_Order));
        (a->m_Order < b->m_Order ? a : b) = raised.get();
    }
    const int k = a->m_Order;
    if (k < 2 || a->m_Order != b->m_Order || a->m_PointCount < k || b->m_PointCount < k)
        return;
    const bool rational = A.IsRational() || B.IsRational();
    const CVertex E = a->GetEndPoint();
    const CVertex S = b->GetStartPoint();
    const bool touch = PointDistance(E, S) < kJoinTol;
    const int na = a->m_PointCount, nb = b->m_PointCount;
    m_Order = k;
    m_Rational = rational ? 1 : 0;
    m_PointCount = touch ? na + nb - 1 : na + nb + k - 2;
    m_SegmentCount = m_PointCount - k + 1;
    m_Name = A.m_Name;
    AllocateControlArrays();
    for (int i = 0; i < na; ++i) {
        m_pPoints[i] = a->m_pPoints[i];
        if (m_pWeights)
            m_pWeights[i] = a->GetWeight(i);
    }
    if (!touch)
        for (int j = 1; j <= k - 2; ++j) {
            m_pPoints[na - 1 + j] = E + (S - E) * (double(j) / (k - 1));
            if (m_pWeights)
                m_pWeights[na - 1 + j] = 1.0;
        }
    const int offset = m_PointCount - nb;
    for (int i = 0; i < nb; ++i) {
        m_pPoints[offset + i] = b->m_pPoints[i];
        if (m_pWeights)
            m_pWeights[offset + i] = b->GetWeight(i);
    }
    // Knots: A's, then B's shifted to follow A's end (overwriting A's last
    // knot); a bridge occupies one parameter unit.
    std::unique_ptr<double[]> ka(a->m_Knots.NewKnotArray());
    std::unique_ptr<double[]> kb(b->m_Knots.NewKnotArray());
    const int nka = a->m_Knots.GetKnotCount();
    const int nkb = b->m_Knots.GetKnotCount();
    std::vector<double> knots(ka.get(), ka.get() + nka);
    knots.pop_back();
    const double shift = a->m_EndParam - b->m_StartParam + (touch ? 0.0 : 1.0);
    for (int i = touch ? k : 1; i < nkb; ++i)
        knots.push_back(kb[i] + shift);
    if (int(knots.size()) != m_PointCount + k) {
        // Counts that do not fit (curves whose ends are not clamped): an
        // empty curve rather than a broken one.
        *this = CCnurb();
        return;
    }
    m_Knots = CKnotenvektor(knots.data(), int(knots.size()), k);
    m_StartParam = m_Knots.GetStartParam();
    m_EndParam = m_Knots.GetEndParam();
    UpdateSegmentPointers();
    UpdateRationalFlag();
    m_Knots.CheckUniform();
}
