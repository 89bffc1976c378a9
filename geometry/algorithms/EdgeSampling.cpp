#include "geometry/algorithms/EdgeSampling.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Samples of the curve that measure its turning and length: the chords of
// this many equal parameter steps.
constexpr int kEdgeProbeChords = 256;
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
// curve's length, in at most this many steps.
constexpr double kEdgePlaceShare = 1e-13;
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

// The points of the curve at `chords` equal parameter steps, into q.
template <size_t N>
void EdgeProbe(const std::function<CVertex(double)>& point, std::array<CVertex, N>& q)
{
    constexpr int chords = int(N) - 1;
    for (int i = 0; i <= chords; ++i)
        q[size_t(i)] = point(double(i) / chords);
}

template <class Points>
double EdgePolylineLength(const Points& q)
{
    double length = 0.0;
    for (size_t i = 1; i < q.size(); ++i)
        length += PointDistance(q[i - 1], q[i]);
    return length;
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

    // The probe and the lengths along it on the stack: an edge that
    // turns is probed at every trimmed face that it bounds.
    std::array<CVertex, kEdgeProbeChords + 1> q;
    EdgeProbe(point, q);
    double size = 0.0;
    double extent = 0.0;
    for (const CVertex& p : q) {
        size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        extent = std::max(extent, PointDistance(p, q.front()));
    }
    if (!(extent > kEdgeNoLengthShare * std::max(size, 1.0)))
        return {0.0, 1.0}; // one chord
    std::array<double, kEdgeProbeChords + 1> along;
    along[0] = 0.0;
    for (size_t i = 1; i < q.size(); ++i)
        along[i] = along[i - 1] + PointDistance(q[i - 1], q[i]);
    const double length = along.back();
    const double turning = EdgePolylineTurning(q, length);
    if (!std::isfinite(turning))
        return {0.0, 1.0}; // one chord
    const int n = std::clamp(int(std::ceil(turning / EDGE_CHORD_TURN - EDGE_CHORD_SLACK)), 1, EDGE_MOST_CHORDS);
    std::vector<double> t;
    t.reserve(size_t(n) + 1);
    t.push_back(0.0);
    size_t i = 0;
    for (int k = 1; k < n; ++k) {
        const double s = length * k / n;
        while (i + 2 < along.size() && along[i + 1] <= s)
            ++i;
        // Within the probe step i: the point whose distance from the
        // step's start is the length still missing (the step's chord
        // is its arc within a few parts in a million).
        // Regula falsi (Illinois) on the distance less the missing length,
        // negative at the step's start and not negative at its end.
        const double missing = s - along[i];
        double lo = double(i) / kEdgeProbeChords, glo = -missing;
        double hi = double(i + 1) / kEdgeProbeChords, ghi = along[i + 1] - s;
        double at = hi;
        int side = 0;
        for (int k = 0; k < kEdgePlaceSteps && ghi - glo > 0.0; ++k) {
            at = (lo * ghi - hi * glo) / (ghi - glo);
            const double g = PointDistance(point(at), q[i]) - missing;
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
