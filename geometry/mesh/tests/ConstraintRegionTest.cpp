// The mesh that takes trim constraints on a part of the surface only: its
// extent and parameters, and trim loops from curves that come out as from
// the mesh of the whole surface, also where the region they bound reaches
// beyond the curves.
#include "CTrirep.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/tests/BezierFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// [-4, 4]^2 in z = 0 over 3 x 3 bilinear patches.
std::unique_ptr<CBezSurf> FlatSquareOfPatches()
{
    // The corners x, y = 0 and 1 land on -4 and 4, so one unit in space is an eighth of the
    // square's side.
    return bezier_test::Grid(3, 3, 2, 2, [](double x, double y) { return CVertex(8.0 * x - 4.0, 8.0 * y - 4.0, 0.0); });
}

// The loops as the mesh of the whole surface gives them: meshed first,
// then every curve inserted.
void TrimThroughTheWholeMesh(CSurface& s, const std::vector<const CGeo*>& curves, bool resetFirst)
{
    // Without the reset the loops the surface already has stay, and the curve's loop joins them:
    // the hole case below ends with two loops for one curve.
    if (resetFirst)
        s.ClearTrimLoops();
    s.TriangulateForConstraints();
    for (const CGeo* c : curves)
        s.AddTrimCurve(*c);
    s.TrimLoopsFromMesh();
}

// A loop is compared by its size and extent, so its start point, direction and number of points
// need not agree between the two ways.
struct LoopSummary {
    double area;
    CBox2D box;
};

std::vector<LoopSummary> Summaries(const CSurface& s)
{
    std::vector<LoopSummary> out;
    for (int i = 0; i < s.GetTrimLoopCount(); ++i) {
        const CVertexArray& loop = *s.GetTrimLoop(i);
        // The sign of the area depends on the way the loop runs; it is dropped here.
        out.push_back({std::fabs(loop.AreaXY()), CBox2D(CBox3D(loop))});
    }
    // Loops are later paired by index, so both lists need one order. In the hole case the circle
    // comes first and the surface's boundary second.
    std::sort(out.begin(), out.end(), [](const LoopSummary& a, const LoopSummary& b) { return a.area < b.area; });
    return out;
}

} // namespace

TEST(ConstraintRegion, MeshCoversTheRegionWithTheWholeSurfacesParameters)
{
    auto whole = FlatSquareOfPatches();
    auto part = FlatSquareOfPatches();
    const CBox2D knots = whole->GetKnotBounds();
    const double w = knots.xmax - knots.xmin, h = knots.ymax - knots.ymin;
    // 0.15 of the width by 0.2 of the height: 3% of the parameter rectangle, touching none of its
    // sides.
    const CBox2D region(knots.xmin + 0.4 * w, knots.xmin + 0.55 * w, knots.ymin + 0.1 * h, knots.ymin + 0.3 * h);
    ASSERT_NE(whole->TriangulateForConstraints(), nullptr);
    const CTrirep* mesh = part->TriangulateForConstraints(region);
    ASSERT_NE(mesh, nullptr);
    ASSERT_GT(mesh->GetTriangleCount(), 0);
    // Reads the mesh left in whole by the call above, which must therefore come first.
    EXPECT_LT(mesh->GetTriangleCount(), whole->GetMesh()->GetTriangleCount());
    const CVertexArray& points = *mesh->m_pParamPoints;
    const CBox2D box{CBox3D(points)};
    EXPECT_DOUBLE_EQ(box.xmin, region.xmin);
    EXPECT_DOUBLE_EQ(box.xmax, region.xmax);
    EXPECT_DOUBLE_EQ(box.ymin, region.ymin);
    EXPECT_DOUBLE_EQ(box.ymax, region.ymax);
    // Compared exactly: the meshing parameters must not be scaled down to the smaller region.
    EXPECT_EQ(mesh->m_Params.tolerance, whole->GetMesh()->m_Params.tolerance);
    EXPECT_EQ(mesh->m_Params.length, whole->GetMesh()->m_Params.length);
    // The region holds for that mesh only: the next one covers the surface.
    part->FreeMesh();
    ASSERT_NE(part->TriangulateForConstraints(), nullptr);
    EXPECT_EQ(part->GetMesh()->GetTriangleCount(), whole->GetMesh()->GetTriangleCount());
}

TEST(ConstraintRegion, TrimLoopsAsFromTheWholeSurface)
{
    const CCseg circle(CCircle(CVertex(0.5, -1.0, 0.0), 1.0));
    // The line has no height of its own, so a closed loop must also run along the square's edges,
    // far outside the curve's box.
    const CCseg across(CEdge(CVertex(-4.0, 1.0, 0.0), CVertex(4.0, 1.0, 0.0)));
    // Only a quarter of this circle lies on the square; the loop has to be closed along the two
    // edges that meet in the corner.
    const CCseg corner(CCircle(CVertex(-4.0, -4.0, 0.0), 2.0));
    const struct {
        const char* name;
        std::vector<const CGeo*> curves;
        bool resetFirst;
        // The expected count is stated as well, since two equally wrong results would otherwise
        // agree with each other.
        size_t loops;
    } cases[] = {
        {"a circle inside as the outer loop", {&circle}, true, 1},
        {"a circle inside as a hole of the untrimmed surface", {&circle}, false, 2},
        {"a line across the surface", {&across}, true, 1},
        {"a circle about a corner", {&corner}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Trimming changes a surface, so each case starts with two fresh ones.
        auto fast = FlatSquareOfPatches();
        auto reference = FlatSquareOfPatches();
        CGroupArray group;
        // The group owns its members, while the curves are locals that the reference run still
        // needs: it gets copies.
        for (const CGeo* curve : c.curves)
            group.GetMembers().Add(std::unique_ptr<CGeo>(CopyGeo(*curve)));
        ASSERT_EQ(fast->AddTrimCurves(group, c.resetFirst ? 1 : 0), 1);
        TrimThroughTheWholeMesh(*reference, c.curves, c.resetFirst);
        const std::vector<LoopSummary> got = Summaries(*fast);
        const std::vector<LoopSummary> want = Summaries(*reference);
        ASSERT_EQ(got.size(), c.loops);
        ASSERT_EQ(got.size(), want.size());
        const CBox2D knots = fast->GetKnotBounds();
        // A millionth of the parameter width, as the loops are in parameters and not in model
        // units.
        const double tol = 1e-6 * (knots.xmax - knots.xmin);
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("loop " + std::to_string(i));
            // The relative part governs here: the circle of radius 1 covers about 0.049 of the
            // square, which allows 4.9e-11 of the square's area against 1e-12 from tol * tol.
            EXPECT_NEAR(got[i].area, want[i].area, tol * tol + 1e-9 * want[i].area);
            EXPECT_NEAR(got[i].box.xmin, want[i].box.xmin, tol);
            EXPECT_NEAR(got[i].box.xmax, want[i].box.xmax, tol);
            EXPECT_NEAR(got[i].box.ymin, want[i].box.ymin, tol);
            EXPECT_NEAR(got[i].box.ymax, want[i].box.ymax, tol);
        }
    }
}
