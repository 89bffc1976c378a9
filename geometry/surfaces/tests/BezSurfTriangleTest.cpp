// The Bezier surface of a triangle: the parallelogram patch over the three
// corners and the loop that trims it to the triangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CBezSurf.h"

#include "BezierFixtures.h"

using bezier_test::ExpectNear;

TEST(BezSurfTriangle, ParallelogramTrimmedToTheTriangle)
{
    const CBezSurf s(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), "t");
    EXPECT_EQ(s.GetName(), CString("t"));
    ASSERT_EQ(s.m_nU, 1);
    ASSERT_EQ(s.m_nV, 1);
    const CPatch* p = s.GetPatch(0);
    ASSERT_EQ(p->GetCountU(), 2);
    ASSERT_EQ(p->GetCountV(), 2);
    EXPECT_EQ(p->GetControlPoint(0, 0), CVertex(0, 0, 0));
    EXPECT_EQ(p->GetControlPoint(1, 0), CVertex(1, 0, 0));
    EXPECT_EQ(p->GetControlPoint(0, 1), CVertex(0, 1, 0));
    EXPECT_EQ(p->GetControlPoint(1, 1), CVertex(1, 1, 0));
    ASSERT_EQ(s.GetTrimLoopCount(), 1);
    const CVertexArray& loop = *s.GetTrimLoop(0);
    EXPECT_NEAR(std::fabs(loop.AreaXY()), 0.5, 1e-12);
    const CBox3D box(loop);
    EXPECT_EQ(box.xmin, 0.0);
    EXPECT_EQ(box.xmax, 1.0);
    EXPECT_EQ(box.ymin, 0.0);
    EXPECT_EQ(box.ymax, 1.0);
    EXPECT_EQ(box.zmin, 0.0);
    EXPECT_EQ(box.zmax, 0.0);
    // (0.25, 0.25) is inside the loop: the lower-left triangle, which
    // spans u in [0, 0.75] at v = 0.25.
    std::vector<double> crossings;
    ASSERT_EQ(loop.ScanLineCrossings(0.25, 1, crossings), 2);
    EXPECT_NEAR(crossings[0], 0.0, 1e-12);
    EXPECT_NEAR(crossings[1], 0.75, 1e-12);
    ExpectNear(s.PointAt(0.25, 0.25), CVertex(0.25, 0.25, 0), 1e-12);
    // A skew triangle: the fourth corner completes the parallelogram.
    const CBezSurf skew(CVertex(1, 1, 1), CVertex(3, 1, 2), CVertex(1, 4, 0), "skew");
    EXPECT_EQ(skew.GetPatch(0)->GetControlPoint(1, 1), CVertex(3, 4, 1));
}
