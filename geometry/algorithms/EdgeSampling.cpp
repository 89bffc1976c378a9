#include "geometry/algorithms/EdgeSampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// Samples of the curve that measure its turning and length: the chords of
// kEdgeProbeChords equal parameter steps, each taken for the circular arc
// that turns as the curve turns there (EdgeStepTurnings). Where no step
// turns by more than kEdgeCoarseStepTurn, those arcs give the length to
// within a few parts in ten million, with a quarter of the points that 256
// plain chords needed for a few parts in a million; a point of the curve
// is a handful of surface evaluations, and at 256 chords the probe of
// every curved trim edge was half the time of an IGES import. A curve
// that turns faster somewhere (a sharp bend, a parametrisation that
// crawls along one end) is probed with kEdgeFineProbeChords steps, the
// coarse probe's points among them.
constexpr int kEdgeProbeChords = 64;
constexpr int kEdgeFineProbeChords = 256;
constexpr double kEdgeCoarseStepTurn = 2.0 * DEG_TO_RAD;
// A first look with this many chords; a curve that turns less than
// kEdgeSureStraight chords' worth by it is one chord without further
// samples (the look underestimates a circular arc's turning by a quarter,
// and a curve one chord long may turn 1 + EDGE_CHORD_SLACK chords).
constexpr int kEdgeLookChords = 4;
constexpr double kEdgeSureStraight = 0.5;
// A curve whose points all lie within this share of its coordinates'
// size of its start has no length (a pole side of a surface).
constexpr double kEdgeNoLengthShare = 1e-10;
// Chords shorter than this share of the curve's length take no part in
// its turning (their direction is rounding).
constexpr double kEdgeShortChordShare = 1e-9;
// A point is placed by its length along the curve to this share of the
// curve's length, in at most this many steps: far below the accuracy of
// the lengths themselves.
constexpr double kEdgePlaceShare = 1e-8;
// The turning of a step below which its arc is its chord (the length
// factor's series is exact there to the last bit).
constexpr double kEdgeStraightStep = 1e-4;
constexpr int kEdgePlaceSteps = 30;

double EdgeChordAngle(const CVektor& a, const CVektor& b)
{
    return std::atan2(VectorLength(CrossProduct(a, b)), DotProduct(a, b));
}

// The turning of the polyline through the points, corrected for the
// turning that a polyline of m chords misses (a chord's share at each end):
// exact for a circular arc sampled at equal angles.
template <class Points>
double EdgePolylineTurning(const Points& q, double length)
{
    const int m = int(q.size()) - 1;
    if (m < 2 || !(length > 0.0))
        return 0.0;
    double turning = 0.0;
    CVektor previous;
    bool havePrevious = false;
    for (int i = 0; i < m; ++i) {
        const CVektor c = q[size_t(i) + 1] - q[size_t(i)];
        if (VectorLength(c) <= kEdgeShortChordShare * length)
            continue;
        if (havePrevious)
            turning += EdgeChordAngle(previous, c);
        previous = c;
        havePrevious = true;
    }
    return turning * m / (m - 1);
}

// The turning of the curve over each chord of the probe, into alpha: the
// angles between neighbouring chords shared out as a circle shares them (a
// chord's turning in proportion to its length: the angle between two
// chords of a circle is half the sum of their turnings, whatever the
// parametrisation's speed), the mean of what its two neighbours give.
// Chords shorter than the short-chord share of the length turn by nothing.
template <size_t N>
void EdgeStepTurnings(const std::array<CVertex, N>& q, const std::array<double, N - 1>& chord, double length,
                      std::array<double, N - 1>& alpha)
{
    constexpr size_t m = N - 1;
    const auto usable = [&](size_t i) { return chord[i] > kEdgeShortChordShare * length; };
    std::array<double, N - 1> fromLeft{}, fromRight{};
    std::array<bool, N - 1> hasLeft{}, hasRight{};
    for (size_t i = 0; i + 1 < m; ++i) {
        if (!usable(i) || !usable(i + 1))
            continue;
        const double joint = EdgeChordAngle(q[i + 1] - q[i], q[i + 2] - q[i + 1]);
        const double sum = chord[i] + chord[i + 1];
        fromRight[i] = joint * 2.0 * chord[i] / sum, hasRight[i] = true;
        fromLeft[i + 1] = joint * 2.0 * chord[i + 1] / sum, hasLeft[i + 1] = true;
    }
    for (size_t i = 0; i < m; ++i) {
        if (hasLeft[i] && hasRight[i])
            alpha[i] = 0.5 * (fromLeft[i] + fromRight[i]);
        else
            alpha[i] = hasLeft[i] ? fromLeft[i] : hasRight[i] ? fromRight[i] : 0.0;
    }
}

// The length of a circular arc that turns by alpha over its chord, per unit
// of the chord: (alpha / 2) / sin(alpha / 2).
double EdgeArcPerChord(double alpha)
{
    const double half = 0.5 * std::min(alpha, PI);
    if (half < kEdgeStraightStep)
        return 1.0 + half * half / 6.0;
    return half / std::sin(half);
}

// The points of the curve at `chords` equal parameter steps, into q.
template <size_t N>
void EdgeProbe(const std::function<CVertex(double)>& point, std::array<CVertex, N>& q)
{
    constexpr int chords = int(N) - 1;
    for (int i = 0; i <= chords; ++i)
        q[size_t(i)] = point(double(i) / chords);
}

// The points of the curve at N - 1 equal parameter steps, into q, taking
// those of a probe at fewer steps (M - 1 of them dividing N - 1) where
// they fall.
template <size_t M, size_t N>
void ProbeAround(const std::function<CVertex(double)>& point, const std::array<CVertex, M>& coarse,
                 std::array<CVertex, N>& q)
{
    constexpr size_t stride = (N - 1) / (M - 1);
    static_assert(stride * (M - 1) == N - 1, "the coarse probe's points are points of the finer one");
    for (size_t i = 0; i < N; ++i)
        q[i] = i % stride == 0 ? coarse[i / stride] : point(double(i) / double(N - 1));
}

template <class Points>
double EdgePolylineLength(const Points& q)
{
    double length = 0.0;
    for (size_t i = 1; i < q.size(); ++i)
        length += PointDistance(q[i - 1], q[i]);
    return length;
}

// The parameter, in [0, 1] over the probe's N - 1 equal steps, at length s
// along the curve within step i: the cubic through the lengths at the
// step's ends and at the probe points on either side (the nearest four
// within the probe); NaN where the probe has fewer points or lengths that
// do not grow.
template <size_t N>
double EdgeCubicParameter(const std::array<double, N>& along, size_t i, double s)
{
    constexpr size_t m = N - 1;
    if (m < 3)
        return NAN;
    const size_t j0 = std::min(i > 0 ? i - 1 : 0, m - 3);
    double x[4];
    for (size_t j = 0; j < 4; ++j) {
        x[j] = along[j0 + j];
        if (j > 0 && !(x[j] > x[j - 1]))
            return NAN;
    }
    double t = 0.0;
    for (size_t j = 0; j < 4; ++j) {
        double w = 1.0;
        for (size_t l = 0; l < 4; ++l)
            if (l != j)
                w *= (s - x[l]) / (x[j] - x[l]);
        t += w * double(j0 + j);
    }
    return t / double(m);
}

// The parameters of the samples from a probe of the curve at N equal
// steps (see EdgeSampleParameters); nothing when a step of the probe turns
// by more than mostStepTurn.
template <size_t N>
std::optional<std::vector<double>> EdgeSamplesFromProbe(const std::function<CVertex(double)>& point,
                                                        const std::array<CVertex, N>& q, double mostStepTurn)
{
    constexpr int m = int(N) - 1;
    double size = 0.0;
    double extent = 0.0;
    for (const CVertex& p : q) {
        size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        extent = std::max(extent, PointDistance(p, q.front()));
    }
    if (!(extent > kEdgeNoLengthShare * std::max(size, 1.0)))
        return std::vector<double>{0.0, 1.0}; // one chord
    std::array<double, N - 1> chord;
    double chordLength = 0.0;
    for (size_t i = 0; i < chord.size(); ++i)
        chordLength += chord[i] = PointDistance(q[i], q[i + 1]);
    std::array<double, N - 1> alpha;
    EdgeStepTurnings(q, chord, chordLength, alpha);
    // The lengths along the curve at the probe points, each chord taken as
    // its arc.
    std::array<double, N> along;
    along[0] = 0.0;
    double turning = 0.0;
    for (size_t i = 0; i < chord.size(); ++i) {
        if (alpha[i] > mostStepTurn)
            return std::nullopt;
        along[i + 1] = along[i] + chord[i] * EdgeArcPerChord(alpha[i]);
        turning += alpha[i];
    }
    const double length = along.back();
    if (!std::isfinite(turning) || !std::isfinite(length))
        return std::vector<double>{0.0, 1.0}; // one chord
    const int n = std::clamp(int(std::ceil(turning / EDGE_CHORD_TURN - EDGE_CHORD_SLACK)), 1, EDGE_MOST_CHORDS);
    std::vector<double> t;
    t.reserve(size_t(n) + 1);
    t.push_back(0.0);
    size_t i = 0;
    for (int k = 1; k < n; ++k) {
        const double s = length * k / n;
        while (i + 2 < along.size() && along[i + 1] <= s)
            ++i;
        // Within the probe step i, taken as its arc: the point whose
        // distance from the step's start is the chord of the arc still
        // missing. Regula falsi (Illinois) on that distance less the chord,
        // negative at the step's start and not negative at its end.
        const double missing = s - along[i];
        const double arc = along[i + 1] - along[i];
        const double want = arc > 0.0 ? missing / EdgeArcPerChord(alpha[i] * missing / arc) : missing;
        double lo = double(i) / m, glo = -want;
        double hi = double(i + 1) / m, ghi = chord[i] - want;
        double at = hi;
        int side = 0;
        // The first try: the parameter at length s of the cubic through the
        // lengths at the four probe points around the step (the
        // parametrisation's speed changes smoothly over a few steps, and
        // the try lands within the placing's accuracy mostly); a try
        // outside the step starts from the step's ends.
        const double first = EdgeCubicParameter(along, i, s);
        for (int step = 0; step < kEdgePlaceSteps && ghi - glo > 0.0; ++step) {
            at = step == 0 && first > lo && first < hi ? first : (lo * ghi - hi * glo) / (ghi - glo);
            const double g = PointDistance(point(at), q[i]) - want;
            if (std::fabs(g) <= kEdgePlaceShare * length)
                break;
            if (g < 0.0) {
                lo = at, glo = g;
                if (side == -1)
                    ghi *= 0.5;
                side = -1;
            } else {
                hi = at, ghi = g;
                if (side == 1)
                    glo *= 0.5;
                side = 1;
            }
        }
        t.push_back(at);
    }
    t.push_back(1.0);
    return t;
}

} // namespace

std::vector<double> EdgeSampleParameters(const std::function<CVertex(double)>& point)
{
    // The first look, on the stack: most edges end there.
    std::array<CVertex, kEdgeLookChords + 1> look;
    EdgeProbe(point, look);
    const double lookLength = EdgePolylineLength(look);
    if (EdgePolylineTurning(look, lookLength) < kEdgeSureStraight * EDGE_CHORD_TURN)
        return {0.0, 1.0}; // one chord

    // The probes on the stack: an edge that turns is probed at every
    // trimmed face that it bounds. The look's points are the coarse
    // probe's, and the coarse probe's the fine one's.
    std::array<CVertex, kEdgeProbeChords + 1> q;
    ProbeAround(point, look, q);
    if (std::optional<std::vector<double>> t = EdgeSamplesFromProbe(point, q, kEdgeCoarseStepTurn))
        return std::move(*t);
    std::array<CVertex, kEdgeFineProbeChords + 1> fine;
    ProbeAround(point, q, fine);
    return *EdgeSamplesFromProbe(point, fine, HUGE_VAL);
}
