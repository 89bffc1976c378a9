// Chords of a spline within a tolerance: the polyline of ToPolyline stays
// within the tolerance of the curve whatever the parameter length of its
// spans, with not many more chords than needed.
#include <gtest/gtest.h>

#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Curve points compared with each chord, evenly over its parameter step.
constexpr int kChordSamples = 64;

// A quarter circle of radius r about the origin in z = 0 as one rational
// quadratic span over [0, length].
std::unique_ptr<CSpline> QuarterArc(double r, double length)
{
    const double knots[6] = {0, 0, 0, length, length, length};
    const double weights[3] = {1.0, std::sqrt(0.5), 1.0};
    const CVertex points[3] = {CVertex(r, 0, 0), CVertex(r, r, 0), CVertex(0, r, 0)};
    return std::make_unique<CCnurb>(1, 3, knots, weights, points, CString("arc"));
}

// Two cubic Bezier segments bending both ways, over the breakpoints given.
std::unique_ptr<CCseg> TwoCubics(double t1, double t2)
{
    const BYTE degrees[2] = {3, 3};
    const double knots[3] = {0.0, t1, t2};
    const CVertex points[7] = {CVertex(0, 0, 0),  CVertex(1, 2, 0),  CVertex(3, 2, 1), CVertex(4, 0, 1),
                               CVertex(5, -2, 1), CVertex(7, -1, 0), CVertex(8, 0, 0)};
    return std::make_unique<CCseg>(2, degrees, knots, points);
}

// One quintic Bezier segment over [0, length] that bends hardest between
// its ends and its middle.
std::unique_ptr<CCseg> Quintic(double length)
{
    const BYTE degrees[1] = {5};
    const double knots[2] = {0.0, length};
    const CVertex points[6] = {CVertex(-0.27, 0.78, 0), CVertex(0.54, 0.66, 0), CVertex(2.23, 0.42, 0),
                               CVertex(3.43, -1.21, 0), CVertex(3.57, -1.2, 0),  CVertex(4.93, -0.07, 0)};
    return std::make_unique<CCseg>(1, degrees, knots, points);
}

double DistanceToChord(const CVertex& p, const CVertex& a, const CVertex& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double len2 = dx * dx + dy * dy + dz * dz;
    double s = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2 : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    const double ex = a.x + s * dx - p.x, ey = a.y + s * dy - p.y, ez = a.z + s * dz - p.z;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

// The largest distance of the curve over [a, b] from the chords between the
// points at n equal parameter steps (the points given, or the curve's own).
double ChordDeviation(const CSpline& c, double a, double b, int n, const CVertex* points = nullptr)
{
    double worst = 0.0;
    for (int j = 0; j < n; ++j) {
        const double t0 = a + j * (b - a) / n, t1 = a + (j + 1) * (b - a) / n;
        const CVertex p0 = points ? points[j] : c.GetPointAt(t0);
        const CVertex p1 = points ? points[j + 1] : c.GetPointAt(t1);
        for (int s = 1; s < kChordSamples; ++s)
            worst = std::max(worst, DistanceToChord(c.GetPointAt(t0 + s * (t1 - t0) / kChordSamples), p0, p1));
    }
    return worst;
}

} // namespace

TEST(SplineChords, PolylineWithinTheToleranceWhateverTheSpanLength)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CSpline>()> make;
        double tolerance;
    };
    const Case cases[] = {
        {"small arc over [0, 1]", [] { return QuarterArc(0.04, 1.0); }, 1e-3},
        {"small arc over [0, 0.01]", [] { return QuarterArc(0.04, 0.01); }, 1e-3},
        {"small arc over [0, 1000]", [] { return QuarterArc(0.04, 1000.0); }, 1e-3},
        {"large arc over [0, 1]", [] { return QuarterArc(100.0, 1.0); }, 0.05},
        {"large arc over [0, 0.01]", [] { return QuarterArc(100.0, 0.01); }, 0.05},
        {"large arc over [0, 1000]", [] { return QuarterArc(100.0, 1000.0); }, 0.05},
        {"cubics over [0, 1, 2]", [] { return TwoCubics(1.0, 2.0); }, 0.01},
        {"cubics over [0, 0.01, 1000]", [] { return TwoCubics(0.01, 1000.0); }, 0.01},
        {"cubics over [0, 300, 0.3 more]", [] { return TwoCubics(300.0, 300.3); }, 0.01},
        {"quintic over [0, 1]", [] { return Quintic(1.0); }, 0.01},
        {"quintic over [0, 50]", [] { return Quintic(50.0); }, 0.01},
        // Power form: derivatives by the span's own parameter.
        {"power-form cubics over [0, 0.01, 1000]", [] { return std::make_unique<CCpoly>(*TwoCubics(0.01, 1000.0)); },
         0.01},
    };
    constexpr double kNoStepLimit = 1000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CSpline> curve = c.make();
        std::unique_ptr<CVertexArray> poly(curve->ToPolyline(0, c.tolerance, kNoStepLimit));
        ASSERT_NE(poly, nullptr);
        int first = 0;
        for (int i = 0; i < curve->m_SegmentCount; ++i) {
            SCOPED_TRACE("span " + std::to_string(i));
            const double a = curve->m_Knots.GetBreakpoint(i), b = curve->m_Knots.GetBreakpoint(i + 1);
            const int chords = curve->SegmentCountForTolerance(a, b, c.tolerance);
            // The fewest equal steps within the tolerance.
            int ideal = 1;
            while (ideal < CSpline::MAX_SEGMENT_CHORDS && ChordDeviation(*curve, a, b, ideal) > c.tolerance)
                ++ideal;
            ASSERT_LE(ChordDeviation(*curve, a, b, ideal), c.tolerance) << "a case the chord limit allows";
            EXPECT_LE(chords, 2 * ideal) << "ideal " << ideal;
            ASSERT_LE(first + chords, poly->GetSize() - 1);
            EXPECT_LE(ChordDeviation(*curve, a, b, chords, poly->GetData() + first), c.tolerance)
                << chords << " chords, ideal " << ideal;
            first += chords;
        }
        EXPECT_EQ(poly->GetSize(), first + 1);
    }
}
