// The points at which an edge is sampled depend on the edge's shape only:
// the same for every parametrisation and either direction of the curve,
// their count from its turning.
#include "geometry/algorithms/EdgeSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kEdgeRadius = 2.0;
constexpr double kSamePointTol = 1e-5;

std::vector<CVertex> EdgeSamples(const std::function<CVertex(double)>& point)
{
    std::vector<CVertex> out;
    for (double t : EdgeSampleParameters(point))
        out.push_back(point(t));
    return out;
}

// A circular arc of the given angle at angle a(t) along it.
std::function<CVertex(double)> ArcOfAngle(double angle, std::function<double(double)> a)
{
    return [angle, a](double t) {
        const double phi = angle * a(t);
        return CVertex(kEdgeRadius * std::cos(phi), kEdgeRadius * std::sin(phi), 0.0);
    };
}

} // namespace

TEST(EdgeSampling, SamePointsForEveryParametrisationAndDirection)
{
    const struct {
        const char* name;
        double angle; // radians
        size_t chords;
    } arcs[] = {
        {"quarter circle: 60 chords of 1.5 degrees", PI / 2, 60},
        {"half circle", PI, 120},
        {"3 degrees: 2 chords", 3.0 * DEG_TO_RAD, 2},
        {"1.8 degrees: one chord (within a quarter chord's slack)", 1.8 * DEG_TO_RAD, 1},
    };
    const std::function<double(double)> uniform = [](double t) { return t; };
    const std::function<double(double)> reversed = [](double t) { return 1.0 - t; };
    const std::function<double(double)> uneven = [](double t) { return t * t * (3.0 - 2.0 * t) * 0.5 + 0.5 * t; };
    const std::function<double(double)> unevenReversed = [&](double t) { return uneven(1.0 - t); };
    for (const auto& arc : arcs) {
        SCOPED_TRACE(arc.name);
        const std::vector<CVertex> want = EdgeSamples(ArcOfAngle(arc.angle, uniform));
        ASSERT_EQ(want.size(), arc.chords + 1);
        for (size_t k = 1; k + 1 < want.size(); ++k)
            EXPECT_NEAR(PointDistance(want[k - 1], want[k]), PointDistance(want[k], want[k + 1]), kSamePointTol);
        for (const auto& [name, a] : {std::pair{"reversed", reversed}, std::pair{"uneven", uneven},
                                      std::pair{"uneven reversed", unevenReversed}}) {
            SCOPED_TRACE(name);
            const std::vector<CVertex> got = EdgeSamples(ArcOfAngle(arc.angle, a));
            ASSERT_EQ(got.size(), want.size());
            for (const CVertex& p : got) {
                double nearest = HUGE_VAL;
                for (const CVertex& q : want)
                    nearest = std::min(nearest, PointDistance(p, q));
                EXPECT_LT(nearest, kSamePointTol * kEdgeRadius);
            }
        }
    }
    // A straight edge is one chord; one without length too.
    EXPECT_EQ(EdgeSampleParameters([](double t) { return CVertex(t, 2.0 * t, 0.0); }).size(), 2u);
    EXPECT_EQ(EdgeSampleParameters([](double) { return CVertex(1.0, 1.0, 1.0); }).size(), 2u);
}

// A curve whose curvature changes along it (half an ellipse of axes 2 and
// 0.5, and a space curve: a turn of a helix whose radius grows) is placed
// by its length as closely: the points of every parametrisation and
// direction lie on those of the plain one.
TEST(EdgeSampling, CurvesOfChangingCurvatureGetTheSamePointsForEveryParametrisation)
{
    const std::function<double(double)> uniform = [](double t) { return t; };
    const std::function<double(double)> reversed = [](double t) { return 1.0 - t; };
    const std::function<double(double)> uneven = [](double t) { return t * t * (3.0 - 2.0 * t) * 0.5 + 0.5 * t; };
    const std::function<double(double)> steep = [](double t) { return t * t * t; };
    const struct {
        const char* name;
        std::function<CVertex(double)> at; // at the parameter's share of the curve
    } curves[] = {
        {"half an ellipse",
         [](double s) { return CVertex(kEdgeRadius * std::cos(PI * s), 0.25 * kEdgeRadius * std::sin(PI * s), 0.0); }},
        {"a turn of a widening helix",
         [](double s) {
             const double r = kEdgeRadius * (1.0 + s);
             return CVertex(r * std::cos(2.0 * PI * s), r * std::sin(2.0 * PI * s), kEdgeRadius * s);
         }},
    };
    for (const auto& curve : curves) {
        SCOPED_TRACE(curve.name);
        const auto along = [&curve](const std::function<double(double)>& a) {
            return std::function<CVertex(double)>([&curve, a](double t) { return curve.at(a(t)); });
        };
        const std::vector<CVertex> want = EdgeSamples(along(uniform));
        ASSERT_GT(want.size(), 2u);
        for (const auto& [name, a] : {std::pair{"reversed", reversed}, std::pair{"uneven", uneven},
                                      std::pair{"steep", steep}}) {
            SCOPED_TRACE(name);
            const std::vector<CVertex> got = EdgeSamples(along(a));
            ASSERT_EQ(got.size(), want.size());
            double worst = 0.0;
            for (const CVertex& p : got) {
                double nearest = HUGE_VAL;
                for (const CVertex& q : want)
                    nearest = std::min(nearest, PointDistance(p, q));
                worst = std::max(worst, nearest);
            }
            EXPECT_LT(worst, kSamePointTol * kEdgeRadius);
        }
    }
}

// Placing a point by its length takes few curve points of its own: the
// evaluations of a curve (a handful of surface evaluations each for a trim
// edge) are the sampling's cost. A quarter circle of 60 chords is probed at
// 65 points; its 59 inner points take mostly one more each where the
// parametrisation is even (a quarter of them a second), at most two where
// it is uneven (two and three and a half took before).
TEST(EdgeSampling, APointIsPlacedByFewEvaluations)
{
    const struct {
        const char* name;
        std::function<double(double)> a;
        int mostPerPoint4; // evaluations per inner point, times 4
    } cases[] = {
        {"even", [](double t) { return t; }, 5},
        {"uneven", [](double t) { return t * t * (3.0 - 2.0 * t) * 0.5 + 0.5 * t; }, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<CVertex(double)> arc = ArcOfAngle(PI / 2, c.a);
        int evaluations = 0;
        const std::vector<double> t = EdgeSampleParameters([&](double s) {
            ++evaluations;
            return arc(s);
        });
        ASSERT_EQ(t.size(), 61u);
        EXPECT_LE(evaluations, 65 + 59 * c.mostPerPoint4 / 4);
    }
}
