// Circular arcs: evaluation, parameters, measures, Bezier pieces, boxes,
// transforms, line intersections, polylines and the archive form.
#include <gtest/gtest.h>

#include "BoxTestSupport.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVektor.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "platform/CArchive.h"
#include "ArchiveRoundTrip.h"
#include "SplineTestCurves.h"
#include "platform/CFile.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double kCCircleTol = 1e-12;
const double kHalfRoot2 = std::sqrt(0.5);

void ExpectBox(const CBox3D& box, const CBox3D& expected)
{
    boxtest::ExpectBoxNear(box, expected, kCCircleTol);
}

// The counter-clockwise quarter arc from (1, 0) to (0, 1) about the origin.
CCircle QuarterArc()
{
    return CCircle(ORIGIN, CVertex(1, 0, 0), CVertex(0, 1, 0), 1.0);
}

TEST(CCircle, QuarterArcQueries)
{
    const CCircle arc = QuarterArc();
    ExpectNear(arc.GetPointAt(0.5), CVertex(kHalfRoot2, kHalfRoot2, 0));
    EXPECT_EQ(arc.GetPointAt(0.0), CVertex(1, 0, 0));
    EXPECT_EQ(arc.GetPointAt(1.0), CVertex(0, 1, 0));
    ExpectNear(CVertex(arc.GetStartDirection()), CVertex(0, 1, 0));
    ExpectNear(CVertex(arc.GetEndDirection()), CVertex(-1, 0, 0));
    ExpectNear(CVertex(arc.GetTangentAt(0.5)), CVertex(-kHalfRoot2, kHalfRoot2, 0));
    EXPECT_LT(arc.GetParamOfPoint(CVertex(0, -1, 0)), 0.0);
    EXPECT_GT(arc.GetParamOfPoint(CVertex(-1, 0, 0)), 1.0);
    EXPECT_NEAR(arc.GetParamOfPoint(CVertex(kHalfRoot2, kHalfRoot2, 0)), 0.5, kCCircleTol);
    EXPECT_NEAR(arc.GetSweepAngle(), PI / 2, kCCircleTol);
    EXPECT_NEAR(arc.GetLength(), PI / 2, kCCircleTol);
    EXPECT_NEAR(arc.GetStartAngle(), 0.0, kCCircleTol);
    EXPECT_NEAR(arc.GetEndAngle(), PI / 2, kCCircleTol);
    EXPECT_NEAR(arc.GetStartTangentAngle(), PI / 2, kCCircleTol);
    EXPECT_NEAR(arc.GetEndTangentAngle(), PI, kCCircleTol);
    ExpectNear(arc.GetTangentCorner(), CVertex(1, 1, 0));
    EXPECT_EQ(arc.GetSense(), 1);
    EXPECT_EQ(arc.IsValid(), 1);
    EXPECT_EQ(arc.IsCircle(), 1);
    EXPECT_EQ(arc.GetStartMark(), -1);
    EXPECT_EQ(arc.GetEndMark(), -1);

    // The clockwise arc the other way round: the tangent angles turn right.
    CCircle back = arc;
    back.Reverse();
    EXPECT_EQ(back.GetRadius(), -1.0);
    EXPECT_EQ(back.GetStartPoint(), CVertex(0, 1, 0));
    EXPECT_EQ(back.GetEndPoint(), CVertex(1, 0, 0));
    EXPECT_NEAR(back.GetSweepAngle(), PI / 2, kCCircleTol);
    EXPECT_NEAR(back.GetLength(), PI / 2, kCCircleTol);
    EXPECT_NEAR(back.GetEndAngle(), 0.0, kCCircleTol);
    EXPECT_NEAR(back.GetStartTangentAngle(), 0.0, kCCircleTol);
    EXPECT_NEAR(back.GetEndTangentAngle(), -PI / 2, kCCircleTol);
    ExpectNear(back.GetPointAt(0.5), CVertex(kHalfRoot2, kHalfRoot2, 0));
    EXPECT_NEAR(back.GetParamOfPoint(CVertex(0, 1, 0)), 0.0, kCCircleTol);
}

TEST(CCircle, FullCircleLiesInItsPlane)
{
    const CCircle full(CVertex(0, 0, 5), 2.0);
    EXPECT_EQ(full.GetStartPoint(), CVertex(2, 0, 5));
    EXPECT_EQ(full.GetEndPoint(), CVertex(2, 0, 5));
    EXPECT_TRUE(full.IsFullCircle());
    EXPECT_EQ(full.GetSweepAngle(), TWO_PI);
    EXPECT_NEAR(full.GetLength(), 4 * PI, kCCircleTol);
    EXPECT_EQ(full.IsValid(), 1);
    // Evaluation runs over the whole turn.
    ExpectNear(full.GetPointAt(0.25), CVertex(0, 2, 5));
    ExpectNear(full.GetPointAt(0.5), CVertex(-2, 0, 5));
    EXPECT_NEAR(full.GetParamOfPoint(CVertex(0, -2, 5)), 0.75, kCCircleTol);
    ExpectBox(full.GetBoundingBox(), CBox3D(-2, 2, -2, 2, 5, 5));
    const std::unique_ptr<CVertexArray> poly(full.ToPolyline(0, 0.0, 0.0));
    ASSERT_EQ(poly->GetSize(), 122); // 120 pieces of 3 degrees and the ends
    for (int i = 0; i < poly->GetSize(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR((*poly)[i].z, 5.0, kCCircleTol);
        EXPECT_NEAR(DistanceXY((*poly)[i], ORIGIN), 2.0, 1e-9);
    }
    // The clockwise full circle runs the other way.
    const CCircle cw(CVertex(0, 0, 5), -2.0);
    ExpectNear(cw.GetPointAt(0.25), CVertex(0, -2, 5));
    EXPECT_NEAR(cw.GetParamOfPoint(CVertex(0, -2, 5)), 0.25, kCCircleTol);
}

TEST(CCircle, BezierPieces)
{
    const double handle = 4.0 / 3.0 * std::tan(PI / 8);
    BYTE degrees[4];
    CVertex points[13];
    // A quarter arc: one cubic with handles of 4/3 tan(22.5 degrees) r.
    ASSERT_EQ(QuarterArc().GetBezierSegments(degrees, points), 1);
    EXPECT_EQ(degrees[0], 3);
    EXPECT_EQ(points[0], CVertex(1, 0, 0));
    ExpectNear(points[1], CVertex(1, handle, 0));
    ExpectNear(points[2], CVertex(handle, 1, 0));
    EXPECT_EQ(points[3], CVertex(0, 1, 0));

    // A clockwise half circle of radius 2: two pieces sharing their joint.
    const CCircle half(ORIGIN, CVertex(-2, 0, 0), CVertex(2, 0, 0), -2.0);
    ASSERT_EQ(half.GetBezierSegments(degrees, points), 2);
    EXPECT_EQ(degrees[1], 3);
    ExpectNear(points[1], CVertex(-2, 2 * handle, 0));
    ExpectNear(points[3], CVertex(0, 2, 0));
    ExpectNear(points[4], CVertex(2 * handle, 2, 0));
    EXPECT_EQ(points[6], CVertex(2, 0, 0));

    // A stored full circle gives the whole circle in four pieces.
    const CCircle full(CVertex(0, 0, 5), 2.0);
    ASSERT_EQ(full.GetBezierSegments(degrees, points), 4);
    const CVertex joints[5] = {CVertex(2, 0, 5), CVertex(0, 2, 5), CVertex(-2, 0, 5), CVertex(0, -2, 5),
                               CVertex(2, 0, 5)};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(points[3 * i], joints[i]);
    }
    ExpectNear(points[1], CVertex(2, 2 * handle, 5));
    ExpectNear(points[11], CVertex(2, -2 * handle, 5));

    struct Case {
        double sweepDegrees;
        int pieces;
    };
    const Case counts[] = {{90, 1}, {91, 2}, {180, 2}, {181, 3}, {270, 3}, {271, 4}, {359, 4}};
    for (const Case& c : counts) {
        SCOPED_TRACE(c.sweepDegrees);
        EXPECT_EQ(CCircle(ORIGIN, 1.0, 0.0, c.sweepDegrees * DEG_TO_RAD).GetBezierSegmentCount(), c.pieces);
    }
}

TEST(CCircle, AreaAndVolumeBetweenAbscissae)
{
    // Counter-clockwise from (-1, 0) to (1, 0) runs below the centre.
    const CCircle ccw(ORIGIN, CVertex(-1, 0, 0), CVertex(1, 0, 0), 1.0);
    const CCircle cw(ORIGIN, CVertex(-1, 0, 0), CVertex(1, 0, 0), -1.0);
    EXPECT_NEAR(ccw.GetAreaBetween(-1, 1), -PI / 2, kCCircleTol);
    EXPECT_NEAR(cw.GetAreaBetween(-1, 1), PI / 2, kCCircleTol);
    EXPECT_NEAR(ccw.GetRevolvedVolumeBetween(-1, 1), 4 * PI / 3, kCCircleTol);
    EXPECT_NEAR(cw.GetRevolvedVolumeBetween(-1, 1), 4 * PI / 3, kCCircleTol);
    EXPECT_NEAR(ccw.GetArea(), -PI / 2, kCCircleTol);
    EXPECT_NEAR(cw.GetRevolvedVolume(), 4 * PI / 3, kCCircleTol);
    // Clipped to the arc's x range, and limits on both sides.
    EXPECT_NEAR(cw.GetAreaBetween(-5, 0), PI / 4, kCCircleTol);
    EXPECT_NEAR(cw.GetRevolvedVolumeBetween(0, 5), 2 * PI / 3, kCCircleTol);
    EXPECT_EQ(cw.GetAreaBetween(1, 2), 0.0);
    EXPECT_EQ(cw.GetAreaBetween(-2, -1), 0.0);
    EXPECT_GT(cw.GetAreaBetween(0.999, 2), 0.0);
    // A centre off the axis: the area of a half disc plus the rectangle,
    // the volume of a torus-like half ring (Pappus for the lower half).
    const CCircle lifted(CVertex(0, 3, 0), CVertex(-1, 3, 0), CVertex(1, 3, 0), -1.0);
    EXPECT_NEAR(lifted.GetAreaBetween(-1, 1), 6 + PI / 2, kCCircleTol);
    const CCircle lowLifted(CVertex(0, 3, 0), CVertex(-1, 3, 0), CVertex(1, 3, 0), 1.0);
    const double upper = lifted.GetRevolvedVolumeBetween(-1, 1);
    const double lower = lowLifted.GetRevolvedVolumeBetween(-1, 1);
    EXPECT_NEAR(upper - lower, 6 * PI * PI, 1e-9); // Pappus: the unit disc at distance 3 from the axis
}

TEST(CCircle, AreaOfAnArcRunningTowardMinusX)
{
    // A closed counter-clockwise unit circle as two halves: the signed
    // areas add up to the integral of y dx round the circle, -pi, as a
    // closed polygon's edges would.
    const CCircle lower(ORIGIN, CVertex(-1, 0, 0), CVertex(1, 0, 0), 1.0);
    const CCircle upper(ORIGIN, CVertex(1, 0, 0), CVertex(-1, 0, 0), 1.0);
    EXPECT_NEAR(upper.GetArea(), -PI / 2, kCCircleTol);
    EXPECT_NEAR(lower.GetArea() + upper.GetArea(), -PI, kCCircleTol);
    EXPECT_NEAR(upper.GetRevolvedVolume(), -4 * PI / 3, kCCircleTol);
    const CEdge back(CVertex(1, 1, 0), CVertex(-1, 1, 0));
    EXPECT_LT(back.GetArea(), 0.0); // the same sign rule as a segment
}

TEST(CCircle, BoundingBoxes)
{
    struct Case {
        const char* name;
        CCircle arc;
        CBox3D box;
    };
    const Case cases[] = {
        {"quarter", QuarterArc(), CBox3D(0, 1, 0, 1, 0, 0)},
        {"three quarters", CCircle(ORIGIN, CVertex(1, 0, 0), CVertex(0, -1, 0), 1.0), CBox3D(-1, 1, -1, 1, 0, 0)},
        {"clockwise quarter", CCircle(ORIGIN, CVertex(1, 0, 0), CVertex(0, -1, 0), -1.0), CBox3D(0, 1, -1, 0, 0, 0)},
        {"upper half at z 2", CCircle(CVertex(1, 1, 2), CVertex(3, 1, 2), CVertex(-1, 1, 2), 2.0),
         CBox3D(-1, 3, 1, 3, 2, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectBox(c.arc.GetBoundingBox(), c.box);
    }
}

TEST(CCircle, Transforms)
{
    // A mirror in x turns the sense round and keeps the radius.
    CTransMatrix mirror;
    mirror.ApplyReflection(VEC_X);
    CCircle arc = QuarterArc();
    arc.Transform(mirror);
    EXPECT_NEAR(arc.GetRadius(), -1.0, kCCircleTol);
    ExpectNear(arc.GetStartPoint(), CVertex(-1, 0, 0));
    ExpectNear(arc.GetPointAt(0.5), CVertex(-kHalfRoot2, kHalfRoot2, 0));

    CTransMatrix move;
    move.ApplyTranslation(CVektor(1, 2, 3));
    move.ApplyUniformScale(2.0);
    CCircle moved = QuarterArc();
    moved.Transform(move);
    EXPECT_NEAR(moved.GetRadius(), 2.0, kCCircleTol);
    ExpectNear(moved.GetCenterPoint(), CVertex(1, 2, 3));
    ExpectNear(moved.GetEndPoint(), CVertex(1, 4, 3));

    // A turned full circle stays a full circle.
    CTransMatrix turn;
    turn.ApplyRotation(VEC_Z, PI / 3);
    CCircle full(CVertex(1, 0, 0), 1.0);
    full.Transform(turn);
    EXPECT_TRUE(full.IsFullCircle());
    EXPECT_NEAR(full.GetLength(), TWO_PI, kCCircleTol);
    ExpectNear(full.GetCenterPoint(), CVertex(0.5, std::sqrt(0.75), 0));
}

TEST(CCircle, LineIntersections)
{
    // The upper half from (1, 0) to (-1, 0), counter-clockwise.
    const CCircle upper(ORIGIN, CVertex(1, 0, 0), CVertex(-1, 0, 0), 1.0);
    struct Case {
        const char* name;
        CLine line;
        double expected;
    };
    const Case cases[] = {
        {"outside", CLine(CVertex(0, 2, 0), VEC_X), -1.0},
        {"through the centre upwards", CLine(CVertex(0, -5, 0), VEC_Y), 0.5},
        {"through the centre downwards", CLine(CVertex(0, 5, 0), VEC_MY), 0.5},
        {"starting past the arc", CLine(CVertex(0, 2, 0), VEC_Y), -1.0},
        {"off centre", CLine(CVertex(0.5, -5, 0), VEC_Y), 1.0 / 3.0},
        {"along the diameter", CLine(CVertex(-5, 0, 0), VEC_X), 1.0},
        {"touching", CLine(CVertex(-3, 1, 0), VEC_X), 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(upper.IntersectParam(c.line), c.expected, 1e-9);
    }
    // A full circle: the first crossing ahead of the line's point.
    EXPECT_NEAR(CCircle(ORIGIN, 2.0).IntersectParam(CLine(CVertex(-5, 0, 0), VEC_X)), 0.5, kCCircleTol);
}

TEST(CCircle, Polylines)
{
    struct Case {
        const char* name;
        CCircle arc;
        int count;
        int points;
    };
    const Case cases[] = {
        {"quarter, one piece per 3 degrees", QuarterArc(), 0, 32},
        {"quarter, more pieces asked", QuarterArc(), 100, 102},
        {"clockwise quarter", CCircle(ORIGIN, CVertex(1, 0, 0), CVertex(0, -1, 0), -1.0), 0, 32},
        {"under 3 degrees", CCircle(ORIGIN, 1.0, 0.0, DEG_0_1), 0, 2},
        {"under 3 degrees, 4 pieces asked", CCircle(ORIGIN, 1.0, 0.0, DEG_0_1), 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CVertexArray> poly(c.arc.ToPolyline(c.count, 0.1, 1000.0));
        ASSERT_EQ(poly->GetSize(), c.points);
        EXPECT_EQ((*poly)[0], c.arc.GetStartPoint());
        EXPECT_EQ((*poly)[c.points - 1], c.arc.GetEndPoint());
        double last = -1.0;
        for (int i = 1; i < c.points - 1; ++i) {
            const double t = c.arc.GetParamOfPoint((*poly)[i]);
            EXPECT_GT(t, last) << i;
            EXPECT_LT(t, 1.0) << i;
            EXPECT_NEAR(PointDistance((*poly)[i], ORIGIN), 1.0, 1e-12) << i;
            last = t;
        }
    }
}

TEST(CCircle, ConstructorsAndEdits)
{
    const CCircle byAngles(CVertex(1, 1, 0), 2.0, 0.0, PI / 2);
    EXPECT_EQ(byAngles.GetStartPoint(), CVertex(3, 1, 0));
    EXPECT_EQ(byAngles.GetEndPoint(), CVertex(1, 3, 0));

    const CCircle throughPoint(CVertex(1, 1, 0), CVertex(4, 5, 0));
    EXPECT_EQ(throughPoint.GetRadius(), 5.0);
    EXPECT_EQ(throughPoint.GetStartPoint(), CVertex(6, 1, 0));

    const CCircle concentric(QuarterArc(), 3.0);
    EXPECT_EQ(concentric.GetStartPoint(), CVertex(3, 0, 0));
    EXPECT_EQ(concentric.GetEndPoint(), CVertex(0, 3, 0));

    CCircle arc = QuarterArc();
    arc.SetRadius(-2.0);
    EXPECT_EQ(arc.GetStartPoint(), CVertex(2, 0, 0));
    EXPECT_EQ(arc.GetEndPoint(), CVertex(0, 2, 0));
    EXPECT_NEAR(arc.GetSweepAngle(), 1.5 * PI, kCCircleTol);

    // The points where the tangent has a direction.
    CCircle t = QuarterArc();
    t.SetEndsByTangents(VEC_MX, VEC_MY);
    ExpectNear(t.GetStartPoint(), CVertex(0, 1, 0));
    ExpectNear(t.GetEndPoint(), CVertex(-1, 0, 0));
    t.SetEndsByTangentAngles(PI / 2, PI);
    ExpectNear(t.GetStartPoint(), CVertex(1, 0, 0));
    ExpectNear(t.GetEndPoint(), CVertex(0, 1, 0));
    t.SetAngles(PI, 1.5 * PI);
    ExpectNear(t.GetStartPoint(), CVertex(-1, 0, 0));
    ExpectNear(t.GetEndPoint(), CVertex(0, -1, 0));

    // Trimming: beyond the other end moves onto it.
    CCircle trim = QuarterArc();
    trim.TrimStartTo(CVertex(kHalfRoot2, kHalfRoot2, 0));
    ExpectNear(trim.GetStartPoint(), CVertex(kHalfRoot2, kHalfRoot2, 0));
    trim.TrimStartTo(CVertex(-1, 0, 0));
    EXPECT_EQ(trim.GetStartPoint(), CVertex(0, 1, 0));
    CCircle trimEnd = QuarterArc();
    trimEnd.TrimEndTo(CVertex(0, -1, 0));
    EXPECT_EQ(trimEnd.GetEndPoint(), CVertex(1, 0, 0));

    // Copies keep marks and attributes; CopyGeo makes a CCircle.
    CCircle marked = QuarterArc();
    marked.SetStartMark(4);
    marked.SetEndMark(7);
    marked.m_Tag = 9;
    const std::unique_ptr<CGeo> copy(CopyGeo(marked));
    ASSERT_NE(dynamic_cast<CCircle*>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetStartMark(), 4);
    EXPECT_EQ(copy->GetEndMark(), 7);
    EXPECT_EQ(copy->m_Tag, 9);
    EXPECT_EQ(copy->GetRadius(), 1.0);
    EXPECT_EQ(copy->GetEndPoint(), CVertex(0, 1, 0));
}

TEST(CCircle, ValidityAndContainment)
{
    struct Case {
        const char* name;
        CCircle arc;
        int valid;
    };
    const Case cases[] = {
        {"quarter", QuarterArc(), 1},
        {"zero radius", CCircle(), 0},
        {"end off the circle", CCircle(ORIGIN, CVertex(1, 0, 0), CVertex(0, 1.1, 0), 1.0), 0},
        {"coinciding ends off the +x side", CCircle(ORIGIN, CVertex(0, 1, 0), CVertex(0, 1, 0), 1.0), 0},
        {"full circle", CCircle(CVertex(3, 3, 0), 1.0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.arc.IsValid(), c.valid);
    }
    const CCircle big(ORIGIN, 2.0);
    EXPECT_TRUE(big.ContainsPoint(CVertex(1.9, 0, 0)));
    EXPECT_FALSE(big.ContainsPoint(CVertex(2, 0, 0)));
    EXPECT_TRUE(big.ContainsCircle(CCircle(CVertex(0.5, 0, 0), 1.4)));
    EXPECT_FALSE(big.ContainsCircle(CCircle(CVertex(0.5, 0, 0), 1.5)));
    EXPECT_TRUE(big.IsSameCircle(CCircle(ORIGIN, CVertex(0, 2, 0), CVertex(-2, 0, 0), 2.0)));
    EXPECT_FALSE(big.IsSameCircle(CCircle(ORIGIN, -2.0)));
    EXPECT_FALSE(big.IsSameCircle(CEdge()));
    const CEdge crossing(CVertex(-5, 1, 0), CVertex(5, 1, 0));
    const CEdge passing(CVertex(-5, 3, 0), CVertex(5, 3, 0));
    EXPECT_TRUE(big.IsCrossedByLine(crossing));
    EXPECT_FALSE(big.IsCrossedByLine(passing));
    EXPECT_TRUE(big.OverlapsElement(crossing));
    EXPECT_TRUE(big.OverlapsElement(CEdge(CVertex(1, 0, 0), CVertex(9, 9, 0))));
    EXPECT_FALSE(big.OverlapsElement(passing));
    EXPECT_TRUE(big.ContainsStartOf(CEdge(CVertex(1, 0, 0), CVertex(9, 9, 0))));
    EXPECT_NEAR(big.SignedDistance(CVertex(0, 5, 0)), 3.0, kCCircleTol);
    EXPECT_NEAR(big.SignedDistance(CVertex(0, 1, 0)), -1.0, kCCircleTol);
    EXPECT_EQ(SquaredLengthXY(CVektor(3, 4, 12)), 25.0);
}

TEST(CCircle, DegenerateArcsGiveFiniteValues)
{
    // The default arc (radius 0) and an arc whose ends coincide off the +x
    // side: zero-length results, no division by zero.
    const CCircle zero;
    const CCircle point(ORIGIN, CVertex(0, 1, 0), CVertex(0, 1, 0), 1.0);
    for (const CCircle* c : {&zero, &point}) {
        EXPECT_EQ(c->GetLength(), 0.0);
        EXPECT_EQ(c->GetSweepAngle(), 0.0);
        EXPECT_EQ(c->GetAreaBetween(-1, 1), 0.0);
        EXPECT_EQ(c->GetRevolvedVolumeBetween(-1, 1), 0.0);
        EXPECT_TRUE(std::isfinite(c->GetParamOfPoint(CVertex(1, 1, 0))));
        const CVertex mid = c->GetPointAt(0.5);
        EXPECT_TRUE(std::isfinite(mid.x) && std::isfinite(mid.y));
        const CBox3D box = c->GetBoundingBox();
        EXPECT_TRUE(std::isfinite(box.xmin) && std::isfinite(box.ymax));
        const std::unique_ptr<CVertexArray> poly(c->ToPolyline(0, 0.1, 1000.0));
        EXPECT_EQ(poly->GetSize(), 2);
    }
    // A concentric copy of the default arc keeps its ends at the centre.
    const CCircle grown(zero, 2.0);
    EXPECT_EQ(grown.GetStartPoint(), ORIGIN);
}

TEST(CCircle, TinyChordTellsFullCirclesFromTinyArcs)
{
    // Chords below 0.001 R: a full circle has the whole turn as length, a
    // tiny arc starting level with the centre its chord.
    const CVertex centre(1, 2, 0);
    const double R = 5.0;
    const double tiny = 1e-4; // radians, chord about 5e-4 = 1e-4 R
    auto at = [&](double angle) { return centre + R * CVektor(std::cos(angle), std::sin(angle), 0.0); };
    const struct {
        const char* name;
        CCircle arc;
        double length;
        double tol;
    } cases[] = {
        {"stored full circle", CCircle(centre, R), TWO_PI * R, kCCircleTol},
        {"full circle with a negative radius", CCircle(centre, at(0.0), at(0.0), -R), TWO_PI * R, kCCircleTol},
        {"ends coincide on the -x side", CCircle(centre, at(PI), at(PI), R), TWO_PI * R, kCCircleTol},
        {"nearly full, counter-clockwise", CCircle(centre, at(0.0), at(-tiny), R), TWO_PI * R, kCCircleTol},
        {"tiny arc counter-clockwise", CCircle(centre, at(0.0), at(tiny), R), 2 * R * std::sin(tiny / 2), kCCircleTol},
        {"tiny arc clockwise", CCircle(centre, at(0.0), at(-tiny), -R), 2 * R * std::sin(tiny / 2), kCCircleTol},
        {"tiny arc on the -x side", CCircle(centre, at(PI), at(PI + tiny), R), 2 * R * std::sin(tiny / 2), kCCircleTol},
        // Just above the tiny chord the sweep gives the length.
        {"chord above the limit", CCircle(centre, at(0.0), at(0.0011), R), 0.0011 * R, 1e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.arc.GetLength(), c.length, c.tol);
    }
}

TEST(CCircle, DistanceAndDeviation)
{
    // The upper half circle seen from the line y = -1 (unsigned distance):
    // the top of the arc lies farthest away.
    const CCircle upper(ORIGIN, CVertex(1, 0, 0), CVertex(-1, 0, 0), 1.0);
    EXPECT_NEAR(upper.DistanceFrom(CLine(CVertex(0, -1, 0), VEC_X)), 2.0, kCCircleTol);
    // The same from a segment: its direction need not be a unit vector.
    EXPECT_NEAR(upper.DistanceFrom(CEdge(CVertex(0, -1, 0), CVertex(10, -1, 0))), 2.0, kCCircleTol);

    EXPECT_NEAR(upper.DeviationFrom(upper), 0.0, kCCircleTol);
    EXPECT_EQ(upper.DeviationFrom(CLine()), 0.0); // not a kind it compares
    // Against a vector along +x the chords of a quarter arc turn away.
    const double dev = QuarterArc().DeviationFrom(CGeoVektor(VEC_X));
    EXPECT_GT(dev, 0.0);
    EXPECT_LT(dev, PI / 2);
    // The lower half, the upper one turned by half a turn, runs against
    // every chord: (1 - cos) = 2 times twice the chord, halved.
    const CCircle lower(ORIGIN, CVertex(-1, 0, 0), CVertex(1, 0, 0), 1.0);
    EXPECT_NEAR(upper.DeviationFrom(lower), 10 * 2.0 * 2.0 * (2 * std::sin(PI / 20)) / 2.0, 1e-9);
}

// ---- archive form ----

using Bytes = std::vector<BYTE>;


void AppendDouble(Bytes& b, double d)
{
    BYTE raw[8];
    std::memcpy(raw, &d, 8);
    b.insert(b.end(), raw, raw + 8);
}

// The class tag of CCircle with the given schema.
Bytes Tag(BYTE schema)
{
    Bytes b = {0xFF, 0xFF, schema, 0x00, 0x07, 0x00};
    for (char ch : std::string("CCircle"))
        b.push_back(BYTE(ch));
    return b;
}

TEST(CCircleArchive, GoldenBytesAndRoundTrip)
{
    CCircle arc(CVertex(1, 2, 3), CVertex(4, 5, 6), CVertex(7, 8, 9), -2.5);
    arc.SetStartMark(1);
    Bytes expected = Tag(0x01);
    for (int v : {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}) // marks 1 and -1
        expected.push_back(BYTE(v));
    for (double d : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, -2.5})
        AppendDouble(expected, d);
    EXPECT_EQ(ArchiveStore(&arc), expected);

    const auto loaded = ArchiveLoad<CCircle>(expected);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Center, arc.m_Center);
    EXPECT_EQ(loaded->m_StartPoint, arc.m_StartPoint);
    EXPECT_EQ(loaded->m_EndPoint, arc.m_EndPoint);
    EXPECT_EQ(loaded->m_Radius, -2.5);
    EXPECT_EQ(loaded->GetStartMark(), 1);
    EXPECT_EQ(loaded->GetEndMark(), -1);

    const CRuntimeClass* cls = RUNTIME_CLASS(CCircle);
    EXPECT_STREQ(cls->m_lpszClassName, "CCircle");
    EXPECT_EQ(cls->m_wSchema, 0x80000001u);
    EXPECT_EQ(cls->m_pBaseClass, RUNTIME_CLASS(CGeo));
    EXPECT_EQ(CRuntimeClass::FromName("CCircle"), cls);
}

TEST(CCircleArchive, OlderAndDamagedLayouts)
{
    // Schema 0: the class tag only, the default arc.
    const auto old = ArchiveLoad<CCircle>(Tag(0x00));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->m_Radius, 0.0);
    EXPECT_EQ(old->m_StartPoint, ORIGIN);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes nanRadius = Tag(0x01);
    nanRadius.insert(nanRadius.end(), 8, 0xFF);
    for (int i = 0; i < 9; ++i)
        AppendDouble(nanRadius, 1.0);
    AppendDouble(nanRadius, std::numeric_limits<double>::quiet_NaN());
    Bytes infCentre = Tag(0x01);
    infCentre.insert(infCentre.end(), 8, 0xFF);
    AppendDouble(infCentre, std::numeric_limits<double>::infinity());
    for (int i = 0; i < 9; ++i)
        AppendDouble(infCentre, 1.0);
    Bytes truncated = Tag(0x01);
    truncated.insert(truncated.end(), 8, 0xFF);
    AppendDouble(truncated, 1.0);
    const Case cases[] = {
        {"NaN radius", nanRadius},
        {"infinite centre", infCentre},
        {"truncated", truncated},
        {"unknown schema", Tag(0x02)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(ArchiveLoad<CCircle>(c.bytes), CArchiveException);
    }

    // Every truncation of a stored arc fails with the archive error, and an
    // arc read in place keeps its values when reading fails.
    CCircle stored(CVertex(1, 2, 3), CVertex(4, 5, 6), CVertex(7, 8, 9), -2.5);
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        stored.Serialize(ar);
        ar.Close();
    }
    const Bytes fields = out.Detach();
    ASSERT_EQ(fields.size(), 8u + 10u * 8u);
    for (size_t n = 0; n < fields.size(); ++n) {
        SCOPED_TRACE(n);
        CMemFile in(Bytes(fields.begin(), fields.begin() + std::ptrdiff_t(n)));
        CArchive ar(&in, CArchive::load);
        CCircle target = QuarterArc();
        EXPECT_THROW(target.Serialize(ar), CArchiveException);
        EXPECT_EQ(target.m_Radius, 1.0);
        EXPECT_EQ(target.m_StartPoint, CVertex(1, 0, 0));
        EXPECT_EQ(target.m_EndPoint, CVertex(0, 1, 0));
        EXPECT_EQ(target.m_Center, ORIGIN);
        EXPECT_EQ(target.m_StartMark, -1);
    }
}

} // namespace
