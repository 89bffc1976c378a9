// Curves where a plane cuts a Bezier surface: the nearest cut line, and
// the cubic chains rebuilt across the u breakpoints.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "CBezSurf.h"
#include "geometry/algorithms/CCutSeries.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCseg.h"

#include <cmath>
#include <memory>

namespace {

// A V-shaped trough over [0, 2] x [0, 1]: two flat columns mirrored about
// u = 1, z from 1 at the sides down to 0 in the middle. The plane z = 0.5
// cuts it along u = 0.5 and u = 1.5.
std::unique_ptr<CBezSurf> Trough()
{
    return bezier_test::Grid(2, 1, 2, 2, [](double x, double y) { return CVertex(x, y, std::fabs(x - 1.0)); });
}

// Three cubic columns over [0, 3] x [0, 1], gently waved along u.
std::unique_ptr<CBezSurf> Waved()
{
    return bezier_test::Grid(3, 1, 4, 2, [](double x, double y) { return CVertex(x, y, 0.2 * std::sin(x)); });
}

double FirstU(const CVertexArray& line)
{
    return line[0].x;
}

} // namespace

TEST(PlaneCutCurves, NearestCutLine)
{
    auto s = Trough();
    const CPlane plane(CVertex(0.0, 0.0, 0.5), VEC_Z);
    const struct {
        const char* name;
        CVertex ref;
        bool low; // the line at u < 1
    } cases[] = {{"near the low line", CVertex(0.2, 0.5, 0.0), true},
                 {"near the high line", CVertex(1.8, 0.5, 0.0), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVertexArray> line(s->NearestPlaneCutLine(plane, c.ref));
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(s->m_pCutSeries->GetAt(0)->GetSize(), 2);
        EXPECT_EQ(FirstU(*line) < 1.0, c.low);
        std::unique_ptr<CCseg> curve(s->PlaneCutCurves(plane, c.ref, 0.01));
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(curve->GetPointAt(curve->GetStartParam() + 0.5 * curve->GetParamLength()).z, 0.5, 0.01);
        EXPECT_NEAR(curve->GetEndPoint().z, 0.5, 1e-6);
    }
    // Equally near both lines (0.5 from an end of each): the first wins.
    std::unique_ptr<CVertexArray> tie(s->NearestPlaneCutLine(plane, CVertex(1.0, 0.0, 0.0)));
    ASSERT_NE(tie, nullptr);
    std::unique_ptr<CVertexArray> first(s->m_pCutSeries->GetCutLine(0, 0));
    EXPECT_NEAR(FirstU(*first), FirstU(*tie), 1e-12);
    EXPECT_NEAR(std::fabs(FirstU(*tie) - 1.0), 0.5, 1e-9);
}

TEST(PlaneCutCurves, PlaneThatMissesGivesNull)
{
    auto s = Trough();
    const CPlane plane(CVertex(0.0, 0.0, 5.0), VEC_Z);
    EXPECT_EQ(std::unique_ptr<CVertexArray>(s->NearestPlaneCutLine(plane, ORIGIN)), nullptr);
    EXPECT_EQ(std::unique_ptr<CCseg>(s->PlaneCutCurves(plane, ORIGIN, 0.01)), nullptr);
}

TEST(PlaneCutCurves, CubicChainHasOneCubicPerSpan)
{
    auto s = Waved();
    const CPlane plane(CVertex(0.0, 0.5, 0.0), VEC_Y);
    std::unique_ptr<CCseg> chain(s->PlaneCutCubicChain(plane));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->m_SegmentCount, 3);
    const std::unique_ptr<CVertex[]> points(chain->CopyPoints());
    // The joints are the surface points on the breakpoints, in the cut's
    // direction.
    const bool up = points[0].x < 1.5;
    for (int k = 0; k <= 3; ++k) {
        SCOPED_TRACE(k);
        bezier_test::ExpectNear(points[3 * k], s->PointAt(up ? k : 3 - k, 0.5), 1e-9);
    }
    // The inner points lie in the cutting plane, between their joints.
    for (int i = 0; i <= 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[i].y, 0.5, 1e-9);
        if (i % 3) {
            EXPECT_TRUE(std::fabs(points[i].x - points[i - i % 3].x) < 1.0);
        }
    }
}

TEST(PlaneCutCurves, KnotChainIsSizedByTheBreakpointPoints)
{
    auto s = Waved();
    const struct {
        const char* name;
        std::vector<CVertex> params;
        int segments;
    } cases[] = {
        {"across every span", {CVertex(0.0, 0.5, 0.0), CVertex(1.0, 0.5, 0.0), CVertex(2.0, 0.5, 0.0),
                               CVertex(3.0, 0.5, 0.0)}, 3},
        // Five points on breakpoints of three spans.
        {"more points than breakpoints",
         {CVertex(0.0, 0.2, 0.0), CVertex(1.0, 0.2, 0.0), CVertex(1.0, 0.4, 0.0), CVertex(2.0, 0.4, 0.0),
          CVertex(3.0, 0.4, 0.0)}, 4},
        {"one point on a breakpoint", {CVertex(0.5, 0.2, 0.0), CVertex(1.0, 0.2, 0.0)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CCseg> chain(s->PlaneCutKnotChain(c.params.data(), int(c.params.size())));
        if (c.segments == 0) {
            EXPECT_EQ(chain, nullptr);
            continue;
        }
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(chain->m_SegmentCount, c.segments);
        const std::unique_ptr<CVertex[]> points(chain->CopyPoints());
        int k = 0;
        for (const CVertex& p : c.params)
            bezier_test::ExpectNear(points[3 * k++], s->PointAt(p.x, p.y), 1e-9);
    }
}
