// The exact box of a trimmed surface: boundary extremes inside a loop
// segment, interior extremes, holes, and groups.
#include "NurbsFixtures.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"

#include <gtest/gtest.h>

#include "BoxTestSupport.h"

#include <memory>
#include <vector>

using namespace nurbs_test;

namespace {

constexpr double kExactBoxTol = 1e-9;
// The knot range of one clamped span (ClampedKnots).
constexpr double kS = 1.1;

// A biquadratic patch over [0, 2] x [0, 2] whose middle control point is
// raised to z 1: the surface peaks at z 0.25 in the middle of its range,
// z = B1(u / kS) B1(v / kS) with B1(t) = 2 t (1 - t).
std::unique_ptr<CNurbsSurf> Bump()
{
    return MakeSurface(1, 1, 3, 3, [](int i, int j) { return CVertex(i, j, i == 1 && j == 1 ? 1.0 : 0.0); });
}

// The closed rectangle [u0, u1] x [v0, v1] as a loop (shares of kS).
CVertexArray Rectangle(double u0, double u1, double v0, double v1)
{
    CVertexArray loop;
    for (const CVertex& p :
         {CVertex(u0, v0, 0), CVertex(u1, v0, 0), CVertex(u1, v1, 0), CVertex(u0, v1, 0), CVertex(u0, v0, 0)})
        loop.Add(CVertex(p.x * kS, p.y * kS, 0.0));
    return loop;
}

void ExpectBox(const CBox3D& actual, const CBox3D& expected)
{
    boxtest::ExpectBoxNear(actual, expected, kExactBoxTol);
}

} // namespace

TEST(SurfaceExactBoxTest, TrimmedRegionGivesTheBox)
{
    const struct {
        const char* what;
        std::vector<CVertexArray> loops; // outer loop first
        CBox3D box;
    } cases[] = {
        {"untrimmed: the peak inside", {}, CBox3D(0, 2, 0, 2, 0, 0.25)},
        // On the side u = 0.25 the peak z = 0.375 * 0.5 lies inside a loop
        // segment, off its samples.
        {"strip u < 0.25: the peak on a loop segment", {Rectangle(0, 0.25, 0, 0.9)}, CBox3D(0, 0.5, 0, 1.8, 0, 0.1875)},
        // The hole's rim peaks at (0.4, 0.5): 0.48 * 0.5.
        {"hole round the peak", {Rectangle(0, 1, 0, 1), Rectangle(0.4, 0.6, 0.4, 0.6)}, CBox3D(0, 2, 0, 2, 0, 0.24)},
        {"peak off the sampling grid", {Rectangle(0, 0.7, 0, 0.9)}, CBox3D(0, 1.4, 0, 1.8, 0, 0.25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CNurbsSurf> surface = Bump();
        if (c.loops.empty())
            surface->ClearTrimLoops();
        for (size_t i = 0; i < c.loops.size(); ++i) {
            if (i == 0)
                surface->SetOuterTrimLoop(&c.loops[i]);
            else
                surface->AddInnerTrimLoop(&c.loops[i]);
        }
        ASSERT_EQ(surface->GetTrimLoopCount(), int(c.loops.size()));
        ExpectBox(surface->GetExactBoundingBox(), c.box);
    }
    // The cheap box stays the control net's.
    EXPECT_NEAR(Bump()->GetBoundingBox().zmax, 1.0, kExactBoxTol);
}

TEST(SurfaceExactBoxTest, GroupsUniteTheirMembersExactBoxes)
{
    std::unique_ptr<CNurbsSurf> strip = Bump();
    const CVertexArray loop = Rectangle(0, 0.25, 0, 0.9);
    strip->SetOuterTrimLoop(&loop);
    auto inner = std::make_unique<CGeoArray>();
    inner->Add(std::move(strip));
    auto members = std::make_unique<CGeoArray>();
    members->Add(std::make_unique<CGroupArray>(std::move(inner)));
    members->Add(std::make_unique<CEdge>(CVertex(-1, 0, 0), CVertex(0, 3, 0)));
    const CGroupArray group(std::move(members));
    ExpectBox(ExactBoundingBox(group), CBox3D(-1, 0.5, 0, 3, 0, 0.1875));
    ExpectBox(ExactBoundingBox(CEdge(CVertex(1, 2, 3), CVertex(4, 5, 6))), CBox3D(1, 4, 2, 5, 3, 6));
}
