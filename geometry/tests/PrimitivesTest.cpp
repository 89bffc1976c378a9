// Point, vector, line, plane, segment and conic objects: constructors,
// copies, the measures of segments and the conic's classification.
#include <gtest/gtest.h>

#include "PointChecks.h"

#include "geometry/primitives/CConic.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVektor.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/core/CVertexArray.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The constructor scales the direction to length 1, so (0, 0, 5) becomes (0, 0, 1). Copying and
// assigning take over point and direction, while colour and tag keep the defaults of a new line.
TEST(Primitives, LineNormalisesAndCopiesWithoutAttributes)
{
    CLine line(CVertex(1, 2, 3), CVektor(0, 0, 5));
    EXPECT_EQ(line.m_Direction.z, 1.0);
    EXPECT_EQ(line.m_Point, CVertex(1, 2, 3));

    line.m_Color = 0x0000FF;
    line.m_Tag = 7;
    const CLine copy(line);
    EXPECT_EQ(copy.m_Color, GEO_NO_COLOR);
    EXPECT_EQ(copy.m_Tag, -1);
    CLine assigned;
    assigned = line;
    EXPECT_EQ(assigned.m_Color, GEO_NO_COLOR);
    EXPECT_EQ(assigned.m_Point, CVertex(1, 2, 3));

    // From an object: start point and unit start direction.
    const CLine fromEdge(CEdge(CVertex(1, 1, 0), CVertex(1, 4, 0)));
    ExpectNear(fromEdge.m_Direction, VEC_Y);

    // The parallel line at +1 lies on the right of the x axis: y = -1.
    const CLine parallel(CLine(ORIGIN, VEC_X), 1.0);
    ExpectNear(parallel.m_Point, CVertex(0, -1, 0));
}

// The direction is the cross product of the normals in argument order: Z x X = Y, and Z x Y = -X.
// Swapping the planes would therefore reverse the line. Parallel planes give the zero direction,
// which callers can test for.
TEST(Primitives, LineOfTwoPlanes)
{
    struct Case {
        const CPlane* a;
        const CPlane* b;
        CVertex point;
        CVektor direction;
    };
    const CPlane slanted(CVertex(0, 0, 2), VEC_Z); // z = 2
    const Case cases[] = {
        {&PLANE_Z, &PLANE_X, ORIGIN, CVektor(0, 1, 0)},
        {&PLANE_Z, &PLANE_MZ, ORIGIN, VEC_ZERO}, // parallel
        {&slanted, &PLANE_Y, CVertex(0, 0, 2), CVektor(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        const CLine line(*c.a, *c.b);
        ExpectNear(line.m_Point, c.point);
        ExpectNear(line.m_Direction, c.direction);
    }
}

// Distance between lines ignores their direction, while side tests depend on it. Seen along +x,
// right is -y, and signed distances are positive there: (3, -4, 0) gives +4.
TEST(Primitives, LineDistancesAndSides)
{
    const CLine xAxis(ORIGIN, VEC_X);
    EXPECT_DOUBLE_EQ(xAxis.DistanceFrom(CLine(CVertex(0, 0, 2), VEC_Y)), 2.0); // skew
    // The offset between the parallel lines is (3, 4) in y and z, so the distance is 5; the shift
    // of 5 along x does not count.
    EXPECT_DOUBLE_EQ(xAxis.DistanceFrom(CLine(CVertex(5, 3, 4), VEC_MX)), 5.0); // parallel
    EXPECT_DOUBLE_EQ(xAxis.SignedDistance(CVertex(3, -4, 0)), 4.0);
    EXPECT_TRUE(xAxis.IsPointOnRight(CVertex(1, -1, 0)));
    EXPECT_TRUE(xAxis.IsPointOnLeft(CVertex(1, 1, 0)));
    // The point is on the left but behind the line's start point, so the stricter test fails.
    EXPECT_FALSE(xAxis.IsPointOnLeftAhead(CVertex(-1, 1, 0)));
    EXPECT_TRUE(CLine::IsParallel(xAxis, CLine(CVertex(0, 7, 0), VEC_MX)));
    EXPECT_FALSE(CLine::IsParallel(xAxis, CLine(ORIGIN, VEC_Y)));
    // Planes by their normals.
    EXPECT_TRUE(CLine::IsParallel(PLANE_Z, CPlane(CVertex(0, 0, 4), VEC_MZ)));
    EXPECT_FALSE(CLine::IsParallel(PLANE_Z, PLANE_X));
    // The line y = x encloses 2 * 2 / 2 = 2 over [0, 2]. A vertical line has no height as a
    // function of x and gives 0.
    EXPECT_DOUBLE_EQ(CLine(ORIGIN, CVektor(1, 1, 0)).GetAreaBetween(0, 2), 2.0);
    EXPECT_EQ(CLine(ORIGIN, VEC_Y).GetAreaBetween(0, 2), 0.0);
}

TEST(Primitives, PlaneConstructors)
{
    // Three collinear points leave the normal at zero, with the first point still stored, so such
    // a plane can be recognised by its normal.
    const CPlane collinear(CVertex(1, 1, 1), CVertex(2, 2, 2), CVertex(3, 3, 3));
    EXPECT_EQ(CVertex(collinear.m_Normal), ORIGIN);
    EXPECT_EQ(collinear.m_Point, CVertex(1, 1, 1));

    ExpectNear(CPlane(ORIGIN, CVertex(1, 0, 0), CVertex(0, 1, 0)).m_Normal, VEC_Z);
    ExpectNear(CPlane(ORIGIN, CVertex(1, 0, 0), VEC_Y).m_Normal, VEC_Z);
    ExpectNear(CPlane(ORIGIN, VEC_X, VEC_Y).m_Normal, VEC_Z);
    // A point on the object's own line gives VEC_X.
    const CEdge edge(ORIGIN, CVertex(2, 0, 0));
    ExpectNear(CPlane(edge, CVertex(5, 0, 0)).m_Normal, VEC_X);
    ExpectNear(CPlane(edge, CVertex(1, 3, 0)).m_Normal, VEC_Z);

    // A degenerate triangle gives the zero normal.
    EXPECT_EQ(CPlane::FromTriangle(CVertex(1, 2, 3), CVektor(1e-11, 0, 0)).m_Normal.x, 0.0);
    ExpectNear(CPlane::FromTriangle(ORIGIN, CVektor(0, 0, 4)).m_Normal, VEC_Z);

    // The same through a mesh triangle: its first corner and unit normal.
    CTrirep mesh;
    mesh.SetVertices(std::make_unique<CVertexArray>());
    for (const CVertex& p : {CVertex(1, 1, 0), CVertex(3, 1, 0), CVertex(1, 4, 0), CVertex(5, 1, 0)})
        mesh.AddVertex(p);
    CTripel triangle;
    // The triangle stores corner indices, and the coordinates come from its owner. The owner and
    // its vertices must therefore be set before a plane is built from the triangle.
    triangle.m_pOwner = &mesh;
    const int corners[] = {0, 1, 2};
    std::copy(corners, corners + 3, triangle.m_VertexCorners);
    const CPlane ofTriangle(triangle);
    EXPECT_EQ(ofTriangle.m_Point, CVertex(1, 1, 0));
    ExpectNear(ofTriangle.m_Normal, VEC_Z);
    // Corner 3 is (5, 1, 0), on the line through (1, 1, 0) and (3, 1, 0), so the same triangle
    // object now has no area.
    triangle.m_VertexCorners[2] = 3; // collinear corners
    const CPlane ofSliver(triangle);
    EXPECT_EQ(ofSliver.m_Point, CVertex(1, 1, 0));
    EXPECT_EQ(CVertex(ofSliver.m_Normal), ORIGIN);
}

TEST(Primitives, PlaneQueries)
{
    EXPECT_EQ(PLANE_Z.SignedDistance(CVertex(0, 0, -3)), -3.0);
    EXPECT_EQ(PLANE_Z.Side(CVertex(5, 5, 0)), 0);
    // The side codes are 0 on the plane, 1 behind it and 2 in front. There is no tolerance: even
    // 1e-300 is off the plane.
    EXPECT_EQ(PLANE_Z.Side(CVertex(0, 0, -1e-300)), 1);
    EXPECT_EQ(PLANE_Z.Side(CVertex(0, 0, 1e-300)), 2);
    const CPlane p(CVertex(0, 0, 2), VEC_Z);
    // The offset is the distance of the plane from the origin along its normal, here 2 for z = 2.
    EXPECT_EQ(p.GetOffset(), 2.0);
    ExpectNear(p.ProjectPoint(CVertex(1, 2, 7)), CVertex(1, 2, 2));
    CPlane r(p);
    r.Reverse();
    EXPECT_EQ(r.m_Normal.z, -1.0);
}

// Area and volume are signed by the direction in x. From (0, 1) to (2, 3) the area is 2 * (1 + 3)
// / 2 = 4 and the frustum about the x axis PI * 2 * (1 + 3 + 9) / 3; the reversed edge gives the
// negatives. Vertical and zero-length edges give 0 for both.
TEST(Primitives, EdgeMeasures)
{
    struct Case {
        CVertex a, b;
        double area, volume, length;
    };
    const Case cases[] = {
        {CVertex(0, 1, 0), CVertex(2, 3, 0), 4.0, PI * 2.0 * 13.0 / 3.0, std::sqrt(8.0)},
        {CVertex(2, 3, 0), CVertex(0, 1, 0), -4.0, -PI * 2.0 * 13.0 / 3.0, std::sqrt(8.0)},
        {CVertex(1, 0, 0), CVertex(1, 5, 0), 0.0, 0.0, 5.0},
        {CVertex(1, 1, 1), CVertex(1, 1, 1), 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const CEdge e(c.a, c.b);
        EXPECT_DOUBLE_EQ(e.GetArea(), c.area);
        EXPECT_DOUBLE_EQ(e.GetRevolvedVolume(), c.volume);
        EXPECT_DOUBLE_EQ(e.GetLength(), c.length);
    }

    const CEdge e(CVertex(0, 0, 0), CVertex(2, 4, 6));
    EXPECT_EQ(e.GetCenterPoint(), CVertex(1, 2, 3));
    // Tangents of an edge are end minus start, (2, 4, 6), at any parameter. They are not scaled to
    // length 1.
    EXPECT_EQ(e.GetTangentAt(0.3).y, 4.0);
    EXPECT_EQ(e.GetStartDirection().z, 6.0);
    EXPECT_EQ(e.GetEndDirection().x, 2.0);

    // Clipped area and frustum volume of y = x over [1, 3] of a 0..4 segment.
    const CEdge ramp(ORIGIN, CVertex(4, 4, 0));
    EXPECT_DOUBLE_EQ(ramp.GetAreaBetween(1, 3), 4.0);
    EXPECT_DOUBLE_EQ(ramp.GetRevolvedVolumeBetween(1, 3), PI * 2.0 * (1 + 3 + 9) / 3.0);
    EXPECT_EQ(ramp.GetAreaBetween(5, 6), 0.0);
    EXPECT_EQ(ramp.GetMinY(), 0.0);
    EXPECT_EQ(ramp.GetMaxY(), 4.0);
    double a = 0, b = 0;
    // The wanted range is cut to the edge: [-1, 2] against [0, 4] leaves [0, 2]. In the last call
    // the ranges touch just at x = 4, which does not count as an overlap.
    EXPECT_TRUE(ramp.ClipXRange(-1, 2, a, b));
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_FALSE(ramp.ClipXRange(4, 9, a, b));
}

// Unlike a line, a copied edge keeps its colour and its start and end marks; the remove mark is
// working state and starts again at 0.
TEST(Primitives, EdgeCopiesAndParallelCopy)
{
    CEdge e(CVertex(0, 0, 0), CVertex(2, 0, 0));
    e.m_StartMark = 3;
    e.m_EndMark = 4;
    e.m_Color = 0xFF;
    e.m_RemoveMark = 1;
    const CEdge copy(e);
    EXPECT_EQ(copy.m_StartMark, 3);
    EXPECT_EQ(copy.m_Color, 0xFFu);
    EXPECT_EQ(copy.m_RemoveMark, 0);
    // A positive distance moves the edge to its left, to y = +2. The parallel line constructor
    // goes the other way, to the right.
    const CEdge moved(e, 2.0);
    EXPECT_EQ(moved.m_StartPoint, CVertex(0, 2, 0));
    EXPECT_EQ(moved.m_EndPoint, CVertex(2, 2, 0));
    EXPECT_EQ(moved.m_EndMark, 4);
    const CEdge def;
    EXPECT_EQ(def.m_EndPoint, CVertex(1, 0, 0));
    EXPECT_EQ(def.m_StartMark, -1);
}

// A point object has a single position, so start, end and centre agree and the curve parameter has
// no effect. Setting the end point therefore moves the start point as well, but the two marks are
// stored separately.
TEST(Primitives, VertexAndVektorObjects)
{
    CGeoVertex v(CVertex(1, 2, 3));
    EXPECT_EQ(v.GetStartMark(), -1);
    v.SetStartMark(5);
    v.SetEndMark(6);
    EXPECT_EQ(v.GetEndMark(), 6);
    EXPECT_EQ(v.GetPointAt(0.7), CVertex(1, 2, 3));
    EXPECT_EQ(v.GetCenterPoint(), v.GetEndPoint());
    v.SetEndPoint(CVertex(4, 5, 6));
    EXPECT_EQ(v.GetStartPoint(), CVertex(4, 5, 6));

    CTransMatrix m;
    m.ApplyTranslation(CVektor(1, 1, 1));
    v.Transform(m);
    EXPECT_EQ(v.m_Point, CVertex(5, 6, 7));
    CGeoVektor d(CVektor(1, 0, 0));
    d.Transform(m); // vectors ignore translations
    EXPECT_EQ(d.GetEndDirection().x, 1.0);

    CLine line(ORIGIN, VEC_X);
    CTransMatrix scale;
    scale.ApplyScale(CVektor(2, 2, 2));
    line.Transform(scale);
    // Code that needs a unit direction after a scaling transform must normalise it itself.
    EXPECT_EQ(line.m_Direction.x, 2.0); // not normalised again
}

TEST(Primitives, ConicTypesAndTangents)
{
    struct Case {
        double c[6];
        int type;
    };
    // The coefficients are those of x^2, xy, y^2, x, y and 1. The type follows the sign of b^2 -
    // 4ac, which is -4, 0 and 4 here: 1 for an ellipse, 2 for the parabolic case, 3 for a
    // hyperbola.
    const Case cases[] = {
        {{1, 0, 1, 0, 0, -1}, 1},
        {{1, 2, 1, 0, 0, -1}, 2},
        {{1, 0, -1, 0, 0, -1}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CConic(c.c, ORIGIN, ORIGIN).GetTypeCode(), c.type);

    // The unit circle from (1, 0) to (0, 1): tangent (0, 1) at the start.
    const double circle[6] = {1, 0, 1, 0, 0, -1};
    const CConic arc(circle, CVertex(1, 0, 0), CVertex(0, 1, 0));
    ExpectNear(arc.GetStartDirection(), VEC_Y);
    // Running counter-clockwise, the arc reaches (0, 1) heading towards -x.
    ExpectNear(arc.GetEndDirection(), VEC_MX);
    // Zero gradient: the chord.
    ExpectNear(arc.TangentAt(0, 0), CVektor(-1, 1, 0));
    // Tangent parallel to x on the unit circle: at the top or the bottom.
    EXPECT_NEAR(std::fabs(arc.PointInDirection(1, 0).y), 1.0, 1e-12);
    // A parabola has no centre: no division by zero.
    const double parabola[6] = {1, 0, 0, 0, -1, 0};
    const CVertex p = CConic(parabola, CVertex(2, 3, 0), ORIGIN).PointInDirection(1, 0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // The ray from the centre along +x meets the circle at (1, 0).
    ExpectNear(arc.IntersectLine(CLine(ORIGIN, VEC_X)), CVertex(1, 0, 0));
    // Assignment copies the geometry, not the attributes.
    CConic other;
    other.m_Color = 0x12;
    other = arc;
    // The target keeps the colour it had before the assignment, while its type now comes from the
    // circle.
    EXPECT_EQ(other.m_Color, 0x12u);
    EXPECT_EQ(other.GetTypeCode(), 1);
}

TEST(Primitives, CopyGeoRows)
{
    const CGeoVertex v(CVertex(1, 2, 3));
    const CGeoVektor d(VEC_Y);
    const CEdge e(ORIGIN, CVertex(1, 1, 0));
    const CLine l(ORIGIN, VEC_Z);
    const CPlane p(ORIGIN, VEC_X);
    const double c[6] = {1, 0, 1, 0, 0, -1};
    const CConic conic(c, ORIGIN, ORIGIN);
    // The copies are made through base class pointers, so the runtime class check shows that the
    // full object was copied and not just its base part.
    const CGeo* objects[] = {&v, &d, &e, &l, &p};
    for (const CGeo* g : objects) {
        std::unique_ptr<CGeo> copy(CopyGeo(*g));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetRuntimeClass(), g->GetRuntimeClass());
        EXPECT_EQ(copy->GetStartPoint(), g->GetStartPoint());
    }
    // Conics are not among the types this function copies; the result is null, so callers must
    // test it before use.
    EXPECT_EQ(CopyGeo(conic), nullptr);
}

} // namespace
