// Contour comparison and mark transfer: lookup of elements by their marks,
// the first difference between two versions of a contour, pairwise mark
// copies, and the transfer of marks to a contour that differs from its
// model in the middle, by matching samples of the differing parts.
#include "geometry/curves/CComposite.h"

#include "geometry/core/NumericHelpers.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Both counts of a sample grid reach at least this.
constexpr int kMinSamples = 10;
// Neighbouring elements whose lengths differ by more than 4 : 3 widen the
// differing middle of a transfer.
constexpr double kLengthRatioLow = 0.75;
// The bounds are reciprocal, so swapping the two contours does not change the outcome: lengths 3
// and 5 fail as 0.6 and also as 1.67.
constexpr double kLengthRatioHigh = 4.0 / 3.0;
// Angle differences (degrees) below these weigh 0.01 and 0.1 in the cost.
constexpr double kSmallAngle = 1.0;
constexpr double kMediumAngle = 2.0;
constexpr double kSmallAngleWeight = 0.01;
constexpr double kMediumAngleWeight = 0.1;

// The segment elements of c in order.
std::vector<int> Segments(const CComposite& c)
{
    // The walk starts before element 0 and ends at the first negative index. The result holds
    // element indices, so a position in this list and an index in the contour differ as soon as
    // other elements lie between segments.
    std::vector<int> s;
    for (int i = c.NextSegment(-1); i >= 0; i = c.NextSegment(i))
        s.push_back(i);
    return s;
}

// The segment elements of c within a..b.
std::vector<int> Segments(const CComposite& c, int a, int b)
{
    std::vector<int> s;
    for (int i : Segments(c))
        if (i >= a && i <= b)
            s.push_back(i);
    return s;
}

// Only edge against non-edge is told apart; two elements that are both no edges count as the same
// kind. The comparison with 0 makes any nonzero answer equal to any other.
bool SameKind(const CGeo& a, const CGeo& b)
{
    return (a.IsEdge() != 0) == (b.IsEdge() != 0);
}

// Position and length play no part here, so a moved or lengthened element still matches as long as
// both end tangents agree within the tolerance.
bool SameDirections(const CGeo& a, const CGeo& b)
{
    return SameKind(a, b) && VectorAngle(a.GetStartDirection(), b.GetStartDirection()) <= DEG_0_1 &&
           VectorAngle(a.GetEndDirection(), b.GetEndDirection()) <= DEG_0_1;
}

// The tolerance applies to each coordinate separately, not to the distance between the points.
bool Near(const CVertex& a, const CVertex& b)
{
    return std::fabs(a.x - b.x) <= GEO_TOL && std::fabs(a.y - b.y) <= GEO_TOL && std::fabs(a.z - b.z) <= GEO_TOL;
}

// Moves a by dx along x before comparing. Only the kind and the two end points are looked at, not
// the course between them.
bool ShiftedDiffer(const CGeo& a, const CGeo& b, double dx)
{
    if (!SameKind(a, b))
        return true;
    return !Near(a.GetStartPoint() + CVektor(dx, 0, 0), b.GetStartPoint()) ||
           !Near(a.GetEndPoint() + CVektor(dx, 0, 0), b.GetEndPoint());
}

// Returns the contour index of the first hit, not its position among the segments, or -1 without a
// hit. With forward false the scan runs from the last segment, so the hit is the last one in
// contour order.
template <class Test>
int FindSegment(const CComposite& c, bool forward, Test test)
{
    const std::vector<int> s = Segments(c);
    const int n = int(s.size());
    for (int k = 0; k < n; ++k) {
        const int i = s[size_t(forward ? k : n - 1 - k)];
        if (test(c.Element(i)))
            return i;
    }
    return -1;
}

// Unlike FindSegment this visits every index, so elements that are not segments can be hit as
// well.
template <class Test>
int FindElement(const CComposite& c, bool forward, Test test)
{
    const int n = c.Count();
    for (int k = 0; k < n; ++k) {
        const int i = forward ? k : n - 1 - k;
        if (test(c.Element(i)))
            return i;
    }
    return -1;
}

// The segment at position k of s, raising CInvalidArgException beyond it.
int At(const std::vector<int>& s, int k)
{
    if (k < 0 || k >= int(s.size()))
        AfxThrowInvalidArgException();
    return s[size_t(k)];
}

// Sample features: chord length so far over the total, tangent angle
// against +x in degrees (negative pointing down).
struct Sample {
    double x;
    double angle;
};

// Takes perElement steps on each listed element plus one closing sample. A sample on a joint is
// taken at the start of the following element: with 2 elements and 5 steps, sample 5 is element 1
// at t = 0, while sample 10 would be element 2 and is pulled back to element 1 at t = 1. seg must
// not be empty; MatchSamples returns before calling this in that case.
std::vector<Sample> SampleRange(const CComposite& c, const std::vector<int>& seg, int perElement)
{
    const int n = int(seg.size()) * perElement;
    std::vector<Sample> out(size_t(n + 1));
    std::vector<CVertex> pts(size_t(n + 1));
    for (int i = 0; i <= n; ++i) {
        int e = i / perElement;
        double t = double(i) / perElement - e;
        if (e >= int(seg.size())) {
            e = int(seg.size()) - 1;
            t = 1.0;
        }
        const CGeo& g = c.Element(seg[size_t(e)]);
        pts[size_t(i)] = g.GetPointAt(t);
        const CVektor d = g.GetTangentAt(t);
        // The angle to the x axis is the same for directions mirrored at that axis, so the sign is
        // taken from y: straight up gives 90, straight down -90.
        double a = RadToDeg(VectorAngle(d, VEC_X));
        if (d.y < 0.0)
            a = -a;
        out[size_t(i)].angle = a;
    }
    // Chord lengths are summed first and divided by the total afterwards, which puts x in 0..1 and
    // makes contours of different size comparable. If all points coincide, x stays 0 instead of
    // dividing by zero.
    double total = 0.0;
    std::vector<double> run(size_t(n + 1), 0.0);
    for (int i = 1; i <= n; ++i) {
        total += VectorLength(pts[size_t(i)] - pts[size_t(i - 1)]);
        run[size_t(i)] = total;
    }
    for (int i = 0; i <= n; ++i)
        out[size_t(i)].x = total > 0.0 ? run[size_t(i)] / total : 0.0;
    return out;
}

// Combines a length share of at most 1 with an angle in degrees, so a real change of direction
// dominates. An angle difference of 0.5 counts as 0.005, one of 1.5 as 0.15 and one of 3 as 3;
// below the small limits the position along the contour decides.
double Cost(const Sample& a, const Sample& b)
{
    const double dx = a.x - b.x;
    double da = a.angle - b.angle;
    if (std::fabs(da) < kSmallAngle)
        da *= kSmallAngleWeight;
    else if (std::fabs(da) < kMediumAngle)
        da *= kMediumAngleWeight;
    return std::sqrt(dx * dx + da * da);
}

} // namespace

// ---- lookup by marks ----

int CComposite::FindByStartMark(int m) const
{
    return FindSegment(*this, true, [m](const CGeo& g) { return g.GetStartMark() == m; });
}

int CComposite::FindByEndMark(int m) const
{
    return FindSegment(*this, true, [m](const CGeo& g) { return g.GetEndMark() == m; });
}

// Searches all elements, not just segments, and accepts the mark at either end.
int CComposite::FindByMark(int m) const
{
    return FindElement(*this, true, [m](const CGeo& g) { return g.GetStartMark() == m || g.GetEndMark() == m; });
}

// Both marks must sit on the same segment and in this order; a segment carrying them the other way
// round is no hit.
int CComposite::FindByMarks(int a, int b) const
{
    return FindSegment(*this, true, [a, b](const CGeo& g) { return g.GetStartMark() == a && g.GetEndMark() == b; });
}

// One mark above m is enough, so a segment that starts at or below m and ends above it is already
// a hit.
int CComposite::FindByMarkInterval(int m) const
{
    return FindSegment(*this, true, [m](const CGeo& g) { return g.GetStartMark() > m || g.GetEndMark() > m; });
}

// Counterpart of FindByMarkInterval from the far end: the last segment with at least one mark
// below m. A negative mark also counts as below any m from 0 up.
int CComposite::FindByMarkIntervalBack(int m) const
{
    return FindSegment(*this, false, [m](const CGeo& g) { return g.GetStartMark() < m || g.GetEndMark() < m; });
}

// This and the two lookups after it scan all elements from the end, whereas FindByStartMark and
// FindByEndMark look at segments only. The forward and backward searches can therefore hit
// different elements even if just one segment has the mark.
int CComposite::FindLastByStartMark(int m) const
{
    return FindElement(*this, false, [m](const CGeo& g) { return g.GetStartMark() == m; });
}

int CComposite::FindLastByEndMark(int m) const
{
    return FindElement(*this, false, [m](const CGeo& g) { return g.GetEndMark() == m; });
}

int CComposite::FindLastByMark(int m) const
{
    return FindElement(*this, false, [m](const CGeo& g) { return g.GetStartMark() == m || g.GetEndMark() == m; });
}

// ---- comparison ----

int CComposite::HasSameMarks(const CComposite& other) const
{
    // Segments are paired by position, so elements between them do not disturb the comparison.
    // Geometry is not compared, and two contours without segments count as equal.
    const std::vector<int> s = Segments(*this);
    const std::vector<int> o = Segments(other);
    if (s.size() != o.size())
        return 0;
    for (size_t k = 0; k < s.size(); ++k) {
        const CGeo& a = Element(s[k]);
        const CGeo& b = other.Element(o[k]);
        if (a.GetStartMark() != b.GetStartMark() || a.GetEndMark() != b.GetEndMark())
            return 0;
    }
    return 1;
}

// The start points are brought together in x only, so an offset in y or z shows up as a
// difference. Just the common number of segments is compared: if 3 segments agree with the first 3
// of 5, the result is -1.
int CComposite::FindShiftedDifference(const CComposite& other) const
{
    const std::vector<int> s = Segments(*this);
    const std::vector<int> o = Segments(other);
    if (s.empty() || o.empty())
        return -1;
    const double dx = other.GetStartPoint().x - GetStartPoint().x;
    for (size_t k = 0; k < s.size() && k < o.size(); ++k)
        if (ShiftedDiffer(Element(s[k]), other.Element(o[k]), dx))
            return s[k];
    return -1;
}

// Aligns the end points instead of the start points and pairs the segments from the back. The
// shift can differ from the one of the forward search when the contours differ in extent.
int CComposite::FindShiftedDifferenceFromEnd(const CComposite& other) const
{
    const std::vector<int> s = Segments(*this);
    const std::vector<int> o = Segments(other);
    if (s.empty() || o.empty())
        return -1;
    const double dx = other.GetEndPoint().x - GetEndPoint().x;
    for (size_t k = 0; k < s.size() && k < o.size(); ++k)
        if (ShiftedDiffer(Element(s[s.size() - 1 - k]), other.Element(o[o.size() - 1 - k]), dx))
            return s[s.size() - 1 - k];
    return -1;
}

// Returns an element index of this contour. If one contour runs out while all pairs so far agree,
// the last common pair is reported: 3 segments against 5, or 5 against 3, both give the third
// segment here. The result is -1 when the whole lists agree, but also when either contour has no
// segments.
int CComposite::FindDirectionDifference(const CComposite& other) const
{
    const std::vector<int> s = Segments(*this);
    const std::vector<int> o = Segments(other);
    for (size_t k = 0;; ++k) {
        if (k >= s.size())
            return k >= o.size() ? -1 : (s.empty() ? -1 : s.back());
        if (k >= o.size())
            return k == 0 ? -1 : s[k - 1];
        if (!SameDirections(Element(s[k]), other.Element(o[k])))
            return s[k];
    }
}

// Same rules with the pairs counted from the end, so for contours of unequal length that otherwise
// agree the result is the first segment here that still had a partner.
int CComposite::FindDirectionDifferenceFromEnd(const CComposite& other) const
{
    const std::vector<int> s = Segments(*this);
    const std::vector<int> o = Segments(other);
    for (size_t k = 0;; ++k) {
        if (k >= s.size())
            return k >= o.size() ? -1 : (s.empty() ? -1 : s.front());
        const size_t i = s.size() - 1 - k;
        if (k >= o.size())
            return k == 0 ? -1 : s[i + 1];
        if (!SameDirections(Element(s[i]), other.Element(o[o.size() - 1 - k])))
            return s[i];
    }
}

// Gives a number of segments, not an element index, and stops at the first pair that differs or at
// the end of the shorter contour.
int CComposite::CountMatchingLeading(const CComposite& other) const
{
    const std::vector<int> s = Segments(*this);
    const std::vector<int> o = Segments(other);
    int n = 0;
    while (size_t(n) < s.size() && size_t(n) < o.size() &&
           SameDirections(Element(s[size_t(n)]), other.Element(o[size_t(n)])))
        ++n;
    return n;
}

int CComposite::CountMatchingTrailing(const CComposite& other) const
{
    const std::vector<int> s = Segments(*this);
    const std::vector<int> o = Segments(other);
    int n = 0;
    while (size_t(n) < s.size() && size_t(n) < o.size() &&
           SameDirections(Element(s[s.size() - 1 - size_t(n)]), other.Element(o[o.size() - 1 - size_t(n)])))
        ++n;
    return n;
}

// ---- mark copies ----

int CComposite::CopyMarksFrom(const CComposite& other)
{
    // The number of pairs is that of this contour, so other needs at least as many segments;
    // further segments of other are ignored.
    CopyLeadingMarksFrom(other, CountSegments());
    return -1;
}

// Pairs by segment position from the front. At raises when n exceeds either list, by which time
// the pairs before it already have their new marks.
void CComposite::CopyLeadingMarksFrom(const CComposite& other, int n)
{
    const std::vector<int> s = Segments(*this);
    const std::vector<int> o = Segments(other);
    for (int k = 0; k < n; ++k) {
        CGeo& a = Element(At(s, k));
        const CGeo& b = other.Element(At(o, k));
        a.SetStartMark(b.GetStartMark());
        a.SetEndMark(b.GetEndMark());
    }
}

// Pairs the last segment with the last, then goes backwards, so contours of different length line
// up at their ends.
void CComposite::CopyTrailingMarksFrom(const CComposite& other, int n)
{
    const std::vector<int> s = Segments(*this);
    const std::vector<int> o = Segments(other);
    for (int k = 0; k < n; ++k) {
        CGeo& a = Element(At(s, int(s.size()) - 1 - k));
        const CGeo& b = other.Element(At(o, int(o.size()) - 1 - k));
        a.SetStartMark(b.GetStartMark());
        a.SetEndMark(b.GetEndMark());
    }
}

// ---- sample matching and transfer ----

int CComposite::SampleCount(int e, int f)
{
    // Doubling keeps n a multiple of both original counts, so every element boundary falls on a
    // sample. For 2 and 3 elements n goes 6, 12, 24, 48: the first range gets 24 steps per
    // element, the second 16.
    if (e <= 0 || f <= 0)
        return 0;
    int n = e * f;
    while (e < kMinSamples || f < kMinSamples) {
        e *= 2;
        f *= 2;
        n *= 2;
    }
    return n;
}

// Gives the same number MatchSamples uses for these ranges; its two result lists have one entry
// more.
int CComposite::GetSampleCount(const CComposite& other, int a, int b, int c, int d) const
{
    return SampleCount(int(Segments(*this, a, b).size()), int(Segments(other, c, d).size()));
}

// out1 maps a sample here to its partner in the other range, out2 is the inverse, and -1 means
// unmatched. Each change below has to update both lists, because the search for free samples in
// one direction reads the list of the other.
void CComposite::MatchSamples(const CComposite& other, int a, int b, int c, int d, std::vector<int>& out1,
                              std::vector<int>& out2) const
{
    const std::vector<int> s = Segments(*this, a, b);
    const std::vector<int> o = Segments(other, c, d);
    const int n = SampleCount(int(s.size()), int(o.size()));
    out1.assign(size_t(n + 1), -1);
    out2.assign(size_t(n + 1), -1);
    if (n == 0)
        return;
    // Both divisions are exact, since SampleCount returns a multiple of either element count.
    const int per1 = n / int(s.size()); // samples per element here
    const int per2 = n / int(o.size()); // and there
    const std::vector<Sample> f1 = SampleRange(*this, s, per1);
    const std::vector<Sample> f2 = SampleRange(other, o, per2);
    auto bound1 = [&](int i) { return i % per1 == 0; };
    auto bound2 = [&](int j) { return j % per2 == 0; };
    // The start is the straight pairing by sample number, kept only where at least one side is an
    // element boundary. With 48 samples for 2 and 3 elements the pairs are 0, 16, 24, 32 and 48.
    for (int i = 0; i <= n; ++i)
        if (bound1(i) || bound2(i)) {
            out1[size_t(i)] = i;
            out2[size_t(i)] = i;
        }

    // Local improvement: the free end of a pair (the side that is not an
    // element boundary) moves to a neighbouring unmatched sample when that
    // is cheaper, keeping the match monotone. Every move lowers the total
    // cost, so the passes end; the bound guards against ties.
    auto prevPartner = [](const std::vector<int>& out, int i) {
        for (int k = i - 1; k >= 0; --k)
            if (out[size_t(k)] >= 0)
                return out[size_t(k)];
        return -1;
    };
    // The fallback n + 1 lies one beyond the last sample, as -1 in the search backwards lies one
    // before the first, so an open side sets no limit on the valid numbers.
    auto nextPartner = [n](const std::vector<int>& out, int i) {
        for (int k = i + 1; k <= n; ++k)
            if (out[size_t(k)] >= 0)
                return out[size_t(k)];
        return n + 1;
    };
    const int maxPasses = 4 * (n + 1);
    for (int pass = 0; pass < maxPasses; ++pass) {
        bool changed = false;
        // Samples 0 and n are left out: the starts and the ends of both ranges stay matched to
        // each other throughout.
        for (int i = 1; i < n; ++i) {
            const int j = out1[size_t(i)];
            // A pair of two boundaries is what the match aims for and has no free end, so it stays
            // put.
            if (j < 0 || (bound1(i) && bound2(j)))
                continue;
            if (bound1(i)) {
                // Move the partner j in the other range.
                const int lo = prevPartner(out1, i);
                const int hi = nextPartner(out1, i);
                int best = j;
                double bestCost = Cost(f1[size_t(i)], f2[size_t(j)]);
                for (int cand : {j - 1, j + 1}) {
                    // A candidate must lie strictly between the partners of the neighbouring
                    // pairs, which keeps the order of the match and also the index within the
                    // lists. An occupied sample is refused, so no sample gets two partners.
                    if (cand <= lo || cand >= hi || out2[size_t(cand)] >= 0)
                        continue;
                    const double cc = Cost(f1[size_t(i)], f2[size_t(cand)]);
                    if (cc < bestCost) {
                        best = cand;
                        bestCost = cc;
                    }
                }
                if (best != j) {
                    out2[size_t(j)] = -1;
                    out1[size_t(i)] = best;
                    out2[size_t(best)] = i;
                    changed = true;
                }
            }
        }
        // The same step with the roles exchanged: the boundary is in the other range and the
        // sample here moves.
        for (int j = 1; j < n; ++j) {
            const int i = out2[size_t(j)];
            if (i < 0 || bound1(i) || !bound2(j))
                continue;
            const int lo = prevPartner(out2, j);
            const int hi = nextPartner(out2, j);
            int best = i;
            double bestCost = Cost(f1[size_t(i)], f2[size_t(j)]);
            for (int cand : {i - 1, i + 1}) {
                if (cand <= lo || cand >= hi || out1[size_t(cand)] >= 0)
                    continue;
                const double cc = Cost(f1[size_t(cand)], f2[size_t(j)]);
                if (cc < bestCost) {
                    best = cand;
                    bestCost = cc;
                }
            }
            if (best != i) {
                out1[size_t(i)] = -1;
                out2[size_t(j)] = best;
                out1[size_t(best)] = j;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    // Neighbouring pairs (i, j), (i + 1, j + 1) that each hold one element
    // boundary collapse into the pair of the two boundaries.
    for (int i = 0; i < n; ++i) {
        const int j = out1[size_t(i)];
        if (j < 0 || out1[size_t(i + 1)] != j + 1)
            continue;
        // With boundaries here at 24 and there at 16, the pairs (24, 15) and (25, 16) become the
        // single pair (24, 16). This matters because TransferMarks takes marks only from pairs of
        // two boundaries.
        if (bound1(i) && !bound2(j) && bound2(j + 1) && !bound1(i + 1)) {
            out2[size_t(j)] = -1;
            out1[size_t(i + 1)] = -1;
            out1[size_t(i)] = j + 1;
            out2[size_t(j + 1)] = i;
        } else if (bound1(i + 1) && !bound2(j + 1) && bound2(j) && !bound1(i)) {
            out1[size_t(i)] = -1;
            out2[size_t(j + 1)] = -1;
            out1[size_t(i + 1)] = j;
            out2[size_t(j)] = i + 1;
        }
    }
}

// Copies marks pairwise over the matching head and tail and derives those of the middle from
// matched samples. Positions in this function count segments; s and o turn them into element
// indices.
void CComposite::TransferMarks(const CComposite& other)
{
    if (FindDirectionDifference(other) < 0) {
        CopyMarksFrom(other);
        return;
    }
    const std::vector<int> s = Segments(*this);
    const std::vector<int> o = Segments(other);
    const int ns = int(s.size());
    const int no = int(o.size());
    if (ns == 0 || no == 0)
        return;
    // Head: positions 0 .. n - 1 up to and including the first difference.
    const int first = FindDirectionDifference(other);
    // The first differing segment is included in the head, so n is at least 1 and the middle
    // begins with that segment on both sides.
    const int e = int(std::find(s.begin(), s.end(), first) - s.begin()) + 1;
    int n = std::min(e, no);
    // Tail: the last q positions from the first difference seen from the end.
    const int last = FindDirectionDifferenceFromEnd(other);
    const int back = last < 0 ? ns : ns - int(std::find(s.begin(), s.end(), last) - s.begin());
    int q = std::min({back, no, ns});
    // The middle is l..m here and lo..t in the other contour, both inclusive. If C in A B C D E
    // stands against X Y in A B X Y D E, then n and q are 3, the middle here is 2..2 and the other
    // one 2..3.
    int l = n - 1;
    int lo = n - 1;
    int m = ns - q;
    int t = no - q;
    // Head and tail can overlap when the contours repeat directions. They give up one segment in
    // turn until both middles hold at least one: 3 against 5 segments all alike starts with n = q
    // = 3 and ends with 1..1 against 1..3.
    for (bool head = true; (m < l || t < lo) && (n > 1 || q > 1); head = !head) {
        if (head && n > 1) {
            --n;
            --l;
            --lo;
        } else if (!head && q > 1) {
            --q;
            ++m;
            ++t;
        }
    }
    if (m < l || t < lo)
        return; // no middle to match
    // Judges the pair just outside the middle. Equal directions with clearly unequal lengths
    // suggest that the change reaches into this pair, so it joins the middle; each side grows by
    // one pair at most.
    auto widen = [&](int here, int there) {
        if (here < 0 || there < 0 || here >= ns || there >= no)
            return false;
        const double a = Element(s[size_t(here)]).GetLength();
        const double b = other.Element(o[size_t(there)]).GetLength();
        if (b <= 0.0)
            return false;
        const double r = a / b;
        return r < kLengthRatioLow || r > kLengthRatioHigh;
    };
    if (n > 1 && widen(l - 1, lo - 1)) {
        --n;
        --l;
        --lo;
    }
    if (q > 1 && widen(m + 1, t + 1)) {
        --q;
        ++m;
        ++t;
    }
    // Must precede the work on the middle: these copies also give the middle its outer marks,
    // which later serve wherever the match leaves an end open.
    CopyLeadingMarksFrom(other, n);
    CopyTrailingMarksFrom(other, q);
    const int k = m - l + 1;
    const int ko = t - lo + 1;
    // With a single middle segment both copies wrote to it and the tail came last. Its end mark is
    // then right, while the start mark has to be taken again from the first segment of the other
    // middle.
    if (k == 1)
        Element(s[size_t(l)]).SetStartMark(other.Element(o[size_t(lo)]).GetStartMark());
    if (k < 2)
        return;

    // Has to be the same number that MatchSamples computes from these ranges, because the sample
    // numbers in out1 are turned back into elements with per1 and per2.
    const int total = SampleCount(k, ko);
    const int per1 = total / k;
    const int per2 = total / ko;
    std::vector<int> out1;
    std::vector<int> out2;
    MatchSamples(other, s[size_t(l)], s[size_t(m)], o[size_t(lo)], o[size_t(t)], out1, out2);

    // Entry 2x is the start mark of middle segment x and 2x + 1 its end mark; -1 stands for still
    // open.
    std::vector<int> table(size_t(2 * k), -1);
    for (int i = 0; i <= total; ++i) {
        const int j = out1[size_t(i)];
        if (j < 0 || i % per1 != 0 || j % per2 != 0)
            continue;
        // A matched joint serves two segments: the one that starts there and the one that ends
        // there. With 24 and 16 steps, the pair (24, 16) fills entry 2 from the second segment of
        // the other middle and entry 1 from the end mark of the first. The range checks leave out
        // the missing neighbour at either end.
        if (i / per1 < k && j / per2 < ko)
            table[size_t(2 * (i / per1))] = other.Element(o[size_t(lo + j / per2)]).GetStartMark();
        if (i >= 1 && j >= 1)
            table[size_t(2 * (i / per1 - 1) + 1)] = other.Element(o[size_t(lo + j / per2 - 1)]).GetEndMark();
    }
    // Duplicates: of two equal start marks the earlier goes (the first
    // entry stays), of two equal end marks the later (the last entry stays).
    for (int x = 0; x < k; ++x)
        for (int y = x + 1; y < k; ++y) {
            int& sx = table[size_t(2 * x)];
            int& sy = table[size_t(2 * y)];
            // Open entries are skipped, so an entry cleared here takes no part in later
            // comparisons and is filled by the interpolation below.
            if (sx >= 0 && sx == sy) {
                if (x == 0)
                    sy = -1;
                else
                    sx = -1;
            }
            int& ex = table[size_t(2 * x + 1)];
            int& ey = table[size_t(2 * y + 1)];
            if (ex >= 0 && ex == ey) {
                if (y == k - 1)
                    ex = -1;
                else
                    ey = -1;
            }
        }
    // The ends stay what they were when the match left them open.
    if (table.front() < 0)
        table.front() = Element(s[size_t(l)]).GetStartMark();
    if (table.back() < 0)
        table.back() = Element(s[size_t(m)]).GetEndMark();
    // Open runs are filled in equal steps between the marks around them: 100, open, open, 130
    // becomes 100, 110, 120, 130. The division truncates, so 10 to 20 over two open entries gives
    // 13 and 16, with the remainder left before the next mark.
    for (size_t x = 1; x + 1 < table.size(); ++x) {
        if (table[x] >= 0)
            continue;
        size_t y = x;
        while (y < table.size() && table[y] < 0)
            ++y;
        if (y == table.size())
            break;
        const int from = table[x - 1];
        const int step = (table[y] - from) / int(y - x + 1);
        for (size_t z = x; z < y; ++z)
            table[z] = table[z - 1] + step;
        x = y;
    }
    // Overwrites all marks of the middle, including those that the head and tail copies put on its
    // first and last segment.
    for (int x = 0; x < k; ++x) {
        CGeo& g = Element(s[size_t(l + x)]);
        g.SetStartMark(table[size_t(2 * x)]);
        g.SetEndMark(table[size_t(2 * x + 1)]);
    }
}
