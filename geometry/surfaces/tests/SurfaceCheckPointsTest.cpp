// The points of the surface check per kind (CSurface::IsoCurve): the
// curvature kinds over the analytic cylinder, whose radius along u is -r
// (the curve bends against the outward normal) and whose straight v lines
// have the regularised radius 1e5.
#include "AnalyticSurfaces.h"

#include <gtest/gtest.h>

#include <memory>

using surface_test::Cylinder;

namespace {

constexpr int kGridPoints = 81; // the 9 x 9 samples of one patch

int CountPoints(const CSurface& s, int kind, double from, double to)
{
    return int(std::unique_ptr<CVertexArray>(s.IsoCurve(kind, from, to))->GetSize());
}

} // namespace

TEST(SurfaceCheckPointsTest, BothRadiiRecordAPointOncePerMatchingDirection)
{
    const Cylinder c(10.0, 1); // 4 x 1 patches
    const int samples = 4 * kGridPoints;
    const struct {
        const char* what;
        int kind;
        double from, to;
        int expected;
    } cases[] = {
        {"u radius only", ISO_RADIUS_UV, -10.5, -9.5, samples},
        {"v radius only", ISO_RADIUS_UV, 9e4, 2e5, samples},
        {"both directions", ISO_RADIUS_UV, -1e9, 1e9, 2 * samples},
        {"u alone over everything", ISO_RADIUS_U, -1e9, 1e9, samples},
        {"v alone over everything", ISO_RADIUS_V, -1e9, 1e9, samples},
        {"positive range misses the concave side", ISO_RADIUS_U, 9.5, 10.5, 0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(CountPoints(c, t.kind, t.from, t.to), t.expected);
    }

    // With both directions every grid point comes twice, u's entry first.
    std::unique_ptr<CVertexArray> both(c.IsoCurve(ISO_RADIUS_UV, -1e9, 1e9));
    ASSERT_EQ(both->GetSize(), 2 * samples);
    EXPECT_EQ(both->GetAt(0), CVertex(0.001, 0.001, 0.0));
    EXPECT_EQ(both->GetAt(1), CVertex(0.001, 0.001, 0.0));
}
