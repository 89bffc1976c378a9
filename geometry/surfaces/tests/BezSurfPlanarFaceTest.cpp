// The planar face from a plane, a reference direction and a boundary: its
// extent, its loop, and how segments across it are classified on its mesh.
#include <gtest/gtest.h>

#include "CBezSurf.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"

#include <cmath>
#include <memory>

namespace {

// The circle of radius 2 about the origin in z = 0, as a Bezier chain.
const CCseg& Circle()
{
    static const CCseg circle(CCircle(CVertex(0.0, 0.0, 0.0), 2.0));
    return circle;
}

std::unique_ptr<CBezSurf> CircleFace()
{
    return std::make_unique<CBezSurf>(CPlane(CVertex(0.0, 0.0, 0.0), VEC_Z), CVertex(1.0, 0.0, 0.0), Circle(),
                                      CString("Face"));
}

} // namespace

TEST(BezierPlanarFace, SpansTheWidenedBoxAndKeepsTheBoundary)
{
    const auto s = CircleFace();
    const struct {
        double u, v;
        CVertex p;
    } corners[] = {{0.0, 0.0, CVertex(-3.0, -3.0, 0.0)},
                   {1.0, 0.0, CVertex(3.0, -3.0, 0.0)},
                   {0.0, 1.0, CVertex(-3.0, 3.0, 0.0)},
                   {1.0, 1.0, CVertex(3.0, 3.0, 0.0)}};
    const CBox2D r = s->GetKnotBounds();
    EXPECT_EQ(r.xmin, 0.0);
    EXPECT_EQ(r.xmax, 1.0);
    EXPECT_EQ(r.ymin, 0.0);
    EXPECT_EQ(r.ymax, 1.0);
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        const CVertex p = s->PointAt(c.u, c.v);
        EXPECT_NEAR(p.x, c.p.x, 1e-12);
        EXPECT_NEAR(p.y, c.p.y, 1e-12);
        EXPECT_NEAR(p.z, c.p.z, 1e-12);
    }
    ASSERT_EQ(s->GetTrimLoopCount(), 1);
    EXPECT_EQ(s->GetTrimKind(), TRIM_TRIMMED);
    const CVertexArray& loop = *s->GetTrimLoop(0);
    ASSERT_GT(loop.GetSize(), 8);
    for (INT_PTR i = 0; i < loop.GetSize(); ++i) {
        const CVertex p = s->PointAt(loop[i].x, loop[i].y);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 0.1);
        EXPECT_NEAR(p.z, 0.0, 1e-12);
    }
}

TEST(BezierPlanarFace, SegmentsAcrossTheTrimmedFace)
{
    auto s = CircleFace();
    // The mesh over the loop answers for the face.
    ASSERT_NE(s->TriangulateAuto(), nullptr);
    // With the mesh the box is that of the trimmed face: the circle's.
    const CBox3D box = s->GetBoundingBox();
    const double bounds[6] = {box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax};
    const double circleBox[6] = {-2.0, 2.0, -2.0, 2.0, 0.0, 0.0};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bounds[i], circleBox[i], 1e-3);
    }
    const struct {
        const char* name;
        double x, y;
        double classify;
        int intersects;
    } cases[] = {
        // Inside the loop's box, outside the circle.
        {"corner of the box", 1.8, 1.8, -1.0, 0},
        // Inside the circle: a quarter of the way from z = -1 to z = 3.
        {"inside the circle", 0.5, 0.5, 0.25, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CEdge segment(CVertex(c.x, c.y, -1.0), CVertex(c.x, c.y, 3.0));
        EXPECT_NEAR(s->Classify(segment), c.classify, 1e-9);
        EXPECT_EQ(s->Intersects(segment), c.intersects);
    }
}
