// Simplification of Bezier chains within a tolerance (fewer, lower segments)
// and their approximation by straight elements and circular arcs.
#include "geometry/curves/CCseg.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CurveFitting.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Degree of the replacement segments; the cubic[4] arrays below hold its degree + 1 points.
constexpr int kSimplifyCubic = 3;
// Samples per segment: tenths of the span.
constexpr int kTenths = 10;
// Fractions of an interval at which ToArcsAndLines tests a circle and a
// line.
constexpr double kCircleFractions[] = {0.25, 0.75, 0.125, 0.375, 0.625, 0.875};
// Unlike the circle's list this one has 0.5: the circle is built through the middle point, the
// line only through the two ends.
constexpr double kLineFractions[] = {0.5, 0.25, 0.75, 0.375, 0.625, 0.125, 0.875};

// Measures to the infinite line through a and b as |(p - a) x d| / |d|. With a = (0,0,0), b =
// (4,0,0), p = (1,2,0) the cross product has length 8, and 8 / 4 gives 2.
double DistanceFromLine(const CVertex& p, const CVertex& a, const CVertex& b)
{
    const CVektor d = b - a;
    const double len = VectorLength(d);
    // Coinciding ends (a closed piece) give no direction to divide by, so the distance from that
    // one point counts.
    if (!(len > 0.0))
        return PointDistance(p, a);
    return VectorLength(CrossProduct(p - a, d)) / len;
}

// The reference to sample: the given one, or a copy of the chain.
struct Reference {
    // Filled only when no reference was given; ref then points into it, so ref is valid no longer
    // than this object.
    std::unique_ptr<CCseg> own;
    const CCseg* ref;
    Reference(const CCseg& chain, const CCseg* given) : ref(given)
    {
        // The callers edit the chain while they sample, so without a given reference they need a
        // copy from before the first edit.
        if (!ref) {
            own = std::make_unique<CCseg>(chain);
            ref = own.get();
        }
    }
};

// Every sample lies within tol of the cubic (its nearest point searched
// from the sample's own share of the parameter).
bool SamplesNearCubic(const std::vector<CVertex>& samples, const CVertex cubic[4], double tol)
{
    const CCseg c(1, cubic, kSimplifyCubic);
    const int last = int(samples.size()) - 1;
    // The two end samples are not tested. With 21 samples last is 20, and sample 5 starts its
    // search at 0.25.
    for (int k = 1; k < last; ++k) {
        const double t = c.ParamOfPoint(double(k) / last, samples[size_t(k)]);
        if (PointDistance(c.GetPointAt(t), samples[size_t(k)]) > tol)
            return false;
    }
    return true;
}

} // namespace

// Puts one segment in place of the segments i to j - 1. With degrees 3, 3, 3 (10 points), i = 0, j
// = 2 and degree 3, first is 0 and last 6, leaving n = 2 segments and 10 - 6 + 3 = 7 points.
void CCseg::ReplaceSegments(int i, int j, int degree, const CVertex* points)
{
    if (i < 0 || j > m_SegmentCount || i >= j)
        return;
    const int first = FirstPointOf(i);
    const int last = FirstPointOf(j);
    const int n = m_SegmentCount - (j - i) + 1;
    auto deg = NewSplineArray<BYTE>(n);
    std::copy(m_pDegrees.get(), m_pDegrees.get() + i, deg.get());
    deg[i] = BYTE(degree);
    std::copy(m_pDegrees.get() + j, m_pDegrees.get() + m_SegmentCount, deg.get() + i + 1);
    const int count = m_PointCount - (last - first) + degree;
    auto pts = NewSplineArray<CVertex>(count);
    std::copy(m_pPoints.get(), m_pPoints.get() + first, pts.get());
    // The first and last new points overwrite the joining points shared with the neighbours, so
    // they must equal the old ones or the neighbouring segments change shape too.
    std::copy(points, points + degree + 1, pts.get() + first);
    std::copy(m_pPoints.get() + last + 1, m_pPoints.get() + m_PointCount, pts.get() + first + degree + 1);
    // Only the breakpoints inside the replaced stretch go (none when j = i + 1). The new segment
    // spans the same parameters as the old ones, which lets callers sample a reference at this
    // chain's breakpoints.
    m_Knots.RemoveKnots(i + 1, j - i - 1);
    FreeDisplayCache();
    Replace(n, std::move(deg), std::move(pts), count);
}

void CCseg::Simplify(double tol)
{
    // Copied before any step edits the chain: merging and straightening measure against this
    // state, so their deviations do not add up.
    const CCseg reference(*this);
    ReduceDegree();
    ReduceToCubics(tol, &reference);
    MergeSegmentsByFit(tol, &reference);
    // Straightening comes last because merging skips segments below degree 2; a segment
    // straightened earlier could no longer join its neighbour.
    StraightenSegments(tol, &reference);
}

void CCseg::ReduceToCubics(double tol, const CCseg*)
{
    for (int i = m_SegmentCount - 1; i >= 0; --i) {
        const int d = m_pDegrees[i];
        if (d < 4)
            continue;
        const double a = m_Knots.GetBreakpoint(i);
        const double h = m_Knots.GetBreakpoint(i + 1) - a;
        std::vector<CVertex> samples;
        for (int k = 0; k <= kTenths; ++k)
            samples.push_back(GetPointAt(k == kTenths ? a + h : a + h * k / kTenths));
        // Points into the chain's own array, so it must not be used after ReplaceSegments.
        const CVertex* p = m_ppSegmentPoints[i];
        CVertex cubic[4];
        // The first and last legs of the control polygon give the end tangents, so the cubic is
        // fitted to the directions the old segment had at its joints.
        FitCubicWithEndTangents(samples.data(), int(samples.size()), p[1] - p[0], p[d] - p[d - 1], cubic);
        if (SamplesNearCubic(samples, cubic, tol))
            ReplaceSegments(i, i + 1, kSimplifyCubic, cubic);
    }
}

namespace {

// One pass over the adjacent pairs from the end; true when a pair merged.
template <class MAKE_CUBIC>
bool MergePass(CCseg& chain, const CCseg& ref, double tol, MAKE_CUBIC makeCubic)
{
    bool merged = false;
    // Running backwards, a merged segment takes index i - 1 and is the right-hand partner of the
    // next pair, so one pass can collapse a whole run.
    for (int i = chain.m_SegmentCount - 1; i >= 1; --i) {
        if (i >= chain.m_SegmentCount)
            continue;
        if (chain.GetSegmentDegree(i - 1) < 2 || chain.GetSegmentDegree(i) < 2)
            continue;
        const double a = chain.m_Knots.GetBreakpoint(i - 1);
        const double m = chain.m_Knots.GetBreakpoint(i);
        const double b = chain.m_Knots.GetBreakpoint(i + 1);
        std::vector<CVertex> samples;
        // Ten samples before the joint m and eleven from m to b make 21, with the joint taken
        // once.
        for (int k = 0; k < kTenths; ++k)
            samples.push_back(ref.GetPointAt(a + (m - a) * k / kTenths));
        for (int k = 0; k <= kTenths; ++k)
            samples.push_back(ref.GetPointAt(k == kTenths ? b : m + (b - m) * k / kTenths));
        const CVektor start = chain.GetSegmentPoint(i - 1, 1) - chain.GetSegmentPoint(i - 1, 0);
        const CVektor end = chain.GetSegmentPoint(i, -1) - chain.GetSegmentPoint(i, -2);
        // The ends are preset because the tangent variant in MergeSegments gets no samples and has
        // only these ends to work from.
        CVertex cubic[4] = {samples.front(), samples.front(), samples.back(), samples.back()};
        makeCubic(samples, start, end, cubic);
        if (SamplesNearCubic(samples, cubic, tol)) {
            chain.ReplaceSegments(i - 1, i + 1, kSimplifyCubic, cubic);
            merged = true;
        }
    }
    return merged;
}

} // namespace

void CCseg::MergeSegmentsByFit(double tol, const CCseg* reference)
{
    const Reference r(*this, reference);
    // Each merge removes one segment, so the passes come to an end.
    while (MergePass(*this, *r.ref, tol,
                     [](const std::vector<CVertex>& s, const CVektor& d0, const CVektor& d1, CVertex cubic[4]) {
                         FitCubicWithEndTangents(s.data(), int(s.size()), d0, d1, cubic);
                     })) {
    }
}

void CCseg::MergeSegments(double tol, const CCseg* reference)
{
    const Reference r(*this, reference);
    while (MergePass(*this, *r.ref, tol,
                     [](const std::vector<CVertex>&, const CVektor& d0, const CVektor& d1, CVertex cubic[4]) {
                         // The inner points come from the ends and tangent directions alone; the
                         // samples serve only to accept or reject the cubic.
                         SetCubicTangentPoints(cubic, d0, d1);
                     })) {
    }
}

void CCseg::StraightenSegments(double tol, const CCseg* reference)
{
    const Reference r(*this, reference);
    for (int i = m_SegmentCount - 1; i >= 0; --i) {
        if (m_pDegrees[i] < 2)
            continue;
        const CVertex ends[2] = {GetSegmentPoint(i, 0), GetSegmentPoint(i, -1)};
        const double a = m_Knots.GetBreakpoint(i);
        const double h = m_Knots.GetBreakpoint(i + 1) - a;
        bool straight = true;
        // Tests the nine inner tenths of the reference against the chord of the current segment
        // and stops at the first miss.
        for (int k = 1; k < kTenths && straight; ++k)
            straight = DistanceFromLine(r.ref->GetPointAt(a + h * k / kTenths), ends[0], ends[1]) <= tol;
        if (straight)
            ReplaceSegments(i, i + 1, 1, ends);
    }
}

// ---------------------------------------------------------------------------
// Arcs and lines

CComposite* CCseg::ToArcsAndLines(double tol) const
{
    auto out = std::make_unique<CComposite>();
    if (m_SegmentCount <= 0)
        return out.release();
    std::vector<double> v;
    // Starts from a fine split: ten pieces per curved segment, one per straight one. A line and a
    // cubic over the breakpoints 0, 1, 2 give 0, 1, 1.1 .. 1.9, 2, that is 11 pieces.
    for (int i = 0; i < m_SegmentCount; ++i) {
        const double a = m_Knots.GetBreakpoint(i);
        const double b = m_Knots.GetBreakpoint(i + 1);
        v.push_back(a);
        if (m_pDegrees[i] >= 2)
            for (int k = 1; k < kTenths; ++k)
                v.push_back(a + (b - a) * k / kTenths);
    }
    v.push_back(m_Knots.GetBreakpoint(m_SegmentCount));

    auto lineFits = [&](double a, double b) {
        const CVertex pa = GetPointAt(a), pb = GetPointAt(b);
        for (double f : kLineFractions)
            if (!(DistanceFromLine(GetPointAt(a + f * (b - a)), pa, pb) <= tol))
                return false;
        return true;
    };
    // The circle passes through both ends and the middle, so only points between them are tested,
    // by their distance in xy. The negated comparison also rejects a distance that is not a
    // number.
    auto circleFits = [&](double a, double b) {
        const CCircle c(GetPointAt(a), GetPointAt(0.5 * (a + b)), GetPointAt(b));
        const double r = std::fabs(c.m_Radius);
        for (double f : kCircleFractions)
            if (!(std::fabs(DistanceXY(GetPointAt(a + f * (b - a)), c.m_Center) - r) <= tol))
                return false;
        return true;
    };
    for (bool merged = true; merged;) {
        merged = false;
        // After an erase, j already names the following break and the loop steps past it, so
        // pieces grow in pairs: 0, .1, .2, .3, .4 loses .1, then .3 is tried between .2 and .4.
        for (size_t j = 1; j + 1 < v.size(); ++j) {
            const double a = v[j - 1], b = v[j + 1];
            // Degrees are read at the piece middles, away from the joints. A curved and a straight
            // piece never merge, so the break between them stays.
            const int d1 = GetDegreeAt(0.5 * (a + v[j]));
            const int d2 = GetDegreeAt(0.5 * (v[j] + b));
            bool fits = false;
            if (d1 >= 2 && d2 >= 2)
                fits = circleFits(a, b);
            else if (d1 == 1 && d2 == 1)
                fits = lineFits(a, b);
            if (fits) {
                v.erase(v.begin() + std::ptrdiff_t(j));
                merged = true;
            }
        }
    }
    for (size_t j = 0; j + 1 < v.size(); ++j) {
        const double a = v[j], b = v[j + 1];
        const CVertex pa = GetPointAt(a), pb = GetPointAt(b);
        // A curved piece flat enough for the line test becomes an edge instead of an arc of very
        // large radius.
        if (GetDegreeAt(0.5 * (a + b)) >= 2 && !lineFits(a, b)) {
            auto arc = std::make_unique<CCircle>(pa, GetPointAt(0.5 * (a + b)), pb);
            arc->SetStartPoint(pa);
            arc->SetEndPoint(pb);
            out->Add(std::move(arc));
        } else {
            out->Add(std::make_unique<CEdge>(pa, pb));
        }
    }
    return out.release();
}
