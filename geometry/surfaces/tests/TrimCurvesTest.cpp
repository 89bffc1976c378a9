// Boundary curves on a surface as trim loops: the sampling of a curve, the
// seam helpers, refinement and tidying of parameter strands, and the whole
// path into the triangle mesh.
#include <gtest/gtest.h>

#include "AnalyticSurfaces.h"
#include "BezierFixtures.h"
#include "CBezSurf.h"
#include "CSurface.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"

#include <cmath>
#include <memory>
#include <vector>

using surface_test::Cylinder;
using surface_test::Paraboloid;
using surface_test::Polyline;

namespace {

// A curve of the given segment count that records the sampling asked of it
// and yields no polyline.
class RecordingCurve : public CSpline {
public:
    explicit RecordingCurve(int segments) { m_SegmentCount = segments; }
    CVertexArray* ToPolyline(int count, double tolerance, double step) const override
    {
        asked = count;
        askedTolerance = tolerance;
        askedStep = step;
        return nullptr;
    }
    mutable int asked = -1;
    mutable double askedTolerance = 0.0;
    mutable double askedStep = 0.0;
};

// The unit square [0, 1]^2 scaled to [-4, 4]^2 in z = 0 as one bilinear patch.
std::unique_ptr<CBezSurf> FlatSquare()
{
    return bezier_test::Grid(1, 1, 2, 2, [](double x, double y) { return CVertex(8.0 * x - 4.0, 8.0 * y - 4.0, 0.0); });
}

// A cylinder of the radius about z, height 3, closed in u: the revolved line.
std::unique_ptr<CSurface> RevolvedCylinder(double radius = 2.0)
{
    const CEdge edge(CVertex(radius, 0.0, 0.0), CVertex(radius, 0.0, 3.0));
    const CLine axis(CVertex(0.0, 0.0, 0.0), CVertex(0.0, 0.0, 1.0));
    std::unique_ptr<CSurface> s(MakeRevolvedSurface(&edge, CRevolveAxis(axis, 0.0, TWO_PI, 1), CString("Rev")));
    if (s)
        s->UpdateClosedU();
    return s;
}

} // namespace

TEST(TrimCurves, SamplingBySegmentCount)
{
    const struct {
        int segments;
        int points;
    } cases[] = {{1, 5},    {2000, 5}, {2001, 4}, {2500, 4}, {3000, 4}, {3001, 3}, {4000, 3},
                 {4001, 2}, {5000, 2}, {5001, 1}, {6000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segments);
        EXPECT_EQ(CSurface::SamplesPerSegment(c.segments), c.points);
        RecordingCurve curve(c.segments);
        auto s = FlatSquare();
        // A curve without a polyline adds nothing; the mesh still answers.
        EXPECT_EQ(s->AddTrimCurves(curve, 1), 1);
        EXPECT_EQ(curve.asked, c.points);
        EXPECT_EQ(curve.askedTolerance, 0.1);
        EXPECT_EQ(curve.askedStep, 1.0);
    }
}

TEST(TrimCurves, SeamSideCodes)
{
    // Unit spans over [0, 2]^2, not closed: the codes come all the same.
    const Paraboloid s(2, 2);
    const struct {
        double u, v;
        int side;
    } cases[] = {{0.0, 0.5, SIDE_U_START},  {0.9e-4, 0.5, SIDE_U_START}, {1.1e-4, 0.5, 0},
                 {2.0, 0.5, SIDE_U_END},    {2.0 - 0.9e-4, 1.0, SIDE_U_END}, {0.5, 0.0, SIDE_V_START},
                 {0.5, 2.0, SIDE_V_END},    {0.0, 0.0, SIDE_U_START},   {1.0, 1.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        EXPECT_EQ(s.GetSeamSide(CVertex(c.u, c.v, 0.0)), c.side);
    }
}

TEST(TrimCurves, SnapToBreakpointsNeedsASpanLongEnough)
{
    // u spans of 499, v spans of 501: 0.0005 off a breakpoint is below
    // 1e-6 of the v span only; 0.0011 is beyond the absolute limit.
    const Paraboloid s({0.0, 499.0, 998.0}, {0.0, 501.0, 1002.0, 3002.0});
    const struct {
        CVertex in, out;
    } cases[] = {
        {CVertex(499.0005, 501.0005, 0.0), CVertex(499.0005, 501.0, 0.0)},
        {CVertex(498.9995, 500.9995, 0.0), CVertex(498.9995, 501.0, 0.0)},
        {CVertex(100.0, 1002.0011, 0.0), CVertex(100.0, 1002.0011, 0.0)},
        {CVertex(100.0, 1002.0009, 0.0), CVertex(100.0, 1002.0, 0.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y);
        const CVertex r = s.SnapToBreakpoints(c.in);
        EXPECT_EQ(r.x, c.out.x);
        EXPECT_EQ(r.y, c.out.y);
        EXPECT_EQ(r.z, c.out.z);
    }
}

TEST(TrimCurves, WrapAcrossSeamOnlyInClosedDirections)
{
    const Cylinder c; // u in [0, 2 pi] closed, v in [0, 3]
    const struct {
        CVertex in, out;
        int changed;
    } cases[] = {{CVertex(0.0, 1.0, 0.0), CVertex(TWO_PI, 1.0, 0.0), 1},
                 {CVertex(TWO_PI, 1.0, 0.0), CVertex(0.0, 1.0, 0.0), 1},
                 {CVertex(1.0, 0.0, 0.0), CVertex(1.0, 0.0, 0.0), 0},
                 {CVertex(1.0, 1.0, 0.0), CVertex(1.0, 1.0, 0.0), 0}};
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.in.x << ", " << t.in.y);
        CVertex p = t.in;
        EXPECT_EQ(c.WrapAcrossSeam(p), t.changed);
        EXPECT_EQ(p.x, t.out.x);
        EXPECT_EQ(p.y, t.out.y);
    }
    const Paraboloid open(2, 2);
    CVertex p(0.0, 0.0, 0.0);
    EXPECT_EQ(open.WrapAcrossSeam(p), 0);
    EXPECT_EQ(p.x, 0.0);
}

TEST(TrimCurves, CloseOpenLoops)
{
    const Paraboloid s(2, 2);
    CVertexMatrix strands;
    // Interior ends 5e-5 apart: closed by a plain closing point.
    strands.Add(Polyline({CVertex(1.0, 1.0, 0.0), CVertex(1.5, 1.0, 0.0), CVertex(1.0, 1.5, 0.0),
                          CVertex(1.0, 1.00005, 0.0)}));
    // Ends far apart, each 0.01 from the border: snapped onto it.
    strands.Add(Polyline({CVertex(0.01, 0.5, 0.0), CVertex(1.0, 1.0, 0.0), CVertex(1.5, 1.99, 0.0)}));
    // Interior ends 0.22 apart: closed in the corner where the end edges meet.
    strands.Add(Polyline({CVertex(1.0, 0.9, 0.0), CVertex(1.5, 0.9, 0.0), CVertex(1.5, 1.5, 0.0),
                          CVertex(0.9, 1.5, 0.0), CVertex(0.9, 1.1, 0.0)}));
    s.CloseOpenLoops(strands);
    surface_test::ExpectPoints(*strands[0], {CVertex(1.0, 1.0, 0.0), CVertex(1.5, 1.0, 0.0), CVertex(1.0, 1.5, 0.0),
                                             CVertex(1.0, 1.0, 0.0)});
    surface_test::ExpectPoints(*strands[1],
                               {CVertex(0.0, 0.5, 0.0), CVertex(1.0, 1.0, 0.0), CVertex(1.5, 2.0, 0.0)});
    surface_test::ExpectPoints(*strands[2], {CVertex(0.9, 0.9, 0.0), CVertex(1.5, 0.9, 0.0), CVertex(1.5, 1.5, 0.0),
                                             CVertex(0.9, 1.5, 0.0), CVertex(0.9, 0.9, 0.0)});
    EXPECT_EQ(s.CheckOpenLoopEnds(strands), 1);

    strands.Add(Polyline({CVertex(0.0, 0.5, 0.0), CVertex(1.0, 1.0, 0.0)}));
    EXPECT_EQ(s.CheckOpenLoopEnds(strands), 0);
}

TEST(TrimCurves, RefineStopsAtShortImagesAndAtItsLimit)
{
    // A quarter-turn step on a thin cylinder: its image chord is r sqrt(2);
    // refined only when that reaches 0.1.
    const struct {
        double radius;
        bool refined;
    } cases[] = {{0.0707, false}, {0.0708, true}, {10.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        const auto s = RevolvedCylinder(c.radius);
        ASSERT_NE(s, nullptr);
        const CBox2D r = s->GetKnotBounds();
        const double w = r.xmax - r.xmin;
        CVertexArray p;
        p.Add(CVertex(r.xmin + 0.25 * w, r.ymin, 0.0));
        p.Add(CVertex(r.xmin + 0.5 * w, r.ymin, 0.0));
        const int n = s->RefineParamPolyline(p);
        EXPECT_EQ(n > 0, c.refined);
        EXPECT_EQ(p.GetSize(), 2 + n);
        for (INT_PTR i = 1; i < p.GetSize(); ++i)
            EXPECT_GT(p[i].x, p[i - 1].x);
    }
    // Four almost full turns need over 30 points each: the limit holds.
    const auto s = RevolvedCylinder(10.0);
    const CBox2D r = s->GetKnotBounds();
    const double w = r.xmax - r.xmin;
    const double h = r.ymax - r.ymin;
    CVertexArray p;
    for (int i = 0; i < 5; ++i)
        p.Add(CVertex(r.xmin + (i % 2 ? 0.98 : 0.02) * w, r.ymin + 0.2 * i * h, 0.0));
    EXPECT_EQ(s->RefineParamPolyline(p), 100);
    EXPECT_EQ(p.GetSize(), 105);
}

TEST(TrimCurves, FindSeamCrossingIsBounded)
{
    const auto rev = RevolvedCylinder();
    ASSERT_NE(rev, nullptr);
    ASSERT_TRUE(rev->IsClosedU());
    const CBox2D r = rev->GetKnotBounds();
    const double w = r.xmax - r.xmin;
    // A proper crossing lands on the seam.
    const double h = r.ymax - r.ymin;
    const CVertex x = rev->FindSeamCrossing(CVertex(r.xmin + 0.9 * w, r.ymin + 0.25 * h, 0.0),
                                            CVertex(r.xmin + 0.1 * w, r.ymin + 0.75 * h, 0.0));
    EXPECT_LE(std::min(std::fabs(x.x - r.xmin), std::fabs(x.x - r.xmax)), 1e-6);
    EXPECT_NEAR(x.y, r.ymin + 0.5 * h, 1e-6);
    // A degenerate segment returns (at its own point).
    const CVertex a(r.xmin + 0.3 * w, r.ymin + 0.25 * h, 0.0);
    const CVertex d = rev->FindSeamCrossing(a, a);
    EXPECT_NEAR(d.x, a.x, 1e-9);
    EXPECT_NEAR(d.y, a.y, 1e-9);
    // Not closed: the first point.
    const Paraboloid open(2, 2);
    const CVertex o = open.FindSeamCrossing(CVertex(0.5, 0.5, 0.0), CVertex(1.5, 1.5, 0.0));
    EXPECT_EQ(o.x, 0.5);
    EXPECT_EQ(o.y, 0.5);
}

TEST(TrimCurves, SplitAtSeamsOnARevolvedSurface)
{
    const auto rev = RevolvedCylinder();
    ASSERT_NE(rev, nullptr);
    const CBox2D r = rev->GetKnotBounds();
    const double w = r.xmax - r.xmin;
    const double h = r.ymax - r.ymin;
    auto at = [&](double f, double g) { return CVertex(r.xmin + f * w, r.ymin + g / 3.0 * h, 0.0); };
    const CVertex A = at(0.1, 1.0), B = at(0.4, 1.0), C = at(0.4, 2.0), D = at(0.9, 2.0), E = at(0.9, 1.0);
    const struct {
        const char* name;
        std::vector<CVertex> points;
        std::vector<std::vector<CVertex>> strands;
    } cases[] = {
        // The seam point is found and inserted (wrapped to the u end).
        {"closed, crossing between samples", {A, B, C, D, E, A}, {{A, B, C, D, E, at(1.0, 1.0), A}}},
        // The sample on the seam is wrapped; the strand opens after it.
        {"closed, a sample on the seam", {A, B, C, D, E, at(0.0, 1.0), A}, {{A, B, C, D, E, at(1.0, 1.0)}}},
        {"open, a sample on the seam",
         {at(0.5, 1.0), at(0.8, 1.0), at(0.0, 1.5), at(0.2, 2.0), at(0.5, 2.0)},
         {{at(0.5, 1.0), at(0.8, 1.0), at(1.0, 1.5)}, {at(0.2, 2.0), at(0.5, 2.0)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVertexArray p;
        for (const CVertex& q : c.points)
            p.Add(q);
        std::unique_ptr<CVertexMatrix> strands(rev->SplitAtSeams(p));
        ASSERT_EQ(strands->GetSize(), INT_PTR(c.strands.size()));
        for (size_t i = 0; i < c.strands.size(); ++i)
            surface_test::ExpectPoints(*(*strands)[i], c.strands[i], 1e-9);
    }
    // Closed in neither direction: one copy.
    const Paraboloid open(2, 2);
    std::unique_ptr<CVertexArray> p(Polyline({CVertex(0.5, 0.5, 0.0), CVertex(1.5, 0.5, 0.0)}));
    std::unique_ptr<CVertexMatrix> one(open.SplitAtSeams(*p));
    ASSERT_EQ(one->GetSize(), 1);
    surface_test::ExpectPoints(*(*one)[0], surface_test::Points(*p));
}

TEST(TrimCurves, CircleOnAPlaneBecomesTheOuterLoop)
{
    auto s = FlatSquare();
    const CCseg circle(CCircle(CVertex(0.0, 0.0, 0.0), 2.0));
    ASSERT_EQ(s->AddTrimCurves(circle, 1), 1);
    ASSERT_EQ(s->GetTrimLoopCount(), 1);
    EXPECT_EQ(s->GetTrimKind(), TRIM_TRIMMED);
    const CVertexArray& loop = *s->GetTrimLoop(0);
    ASSERT_GT(loop.GetSize(), 8);
    for (INT_PTR i = 0; i < loop.GetSize(); ++i) {
        const CVertex p = s->PointAt(loop[i].x, loop[i].y);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 0.1);
    }
}

TEST(TrimCurves, ObjectsThatAreNoCurvesAddNothing)
{
    auto s = FlatSquare();
    const CGeoVertex point(CVertex(0.0, 0.0, 0.0));
    EXPECT_EQ(s->AddTrimCurves(point, 1), 1);
    ASSERT_EQ(s->GetTrimLoopCount(), 1);
    EXPECT_EQ(s->GetTrimKind(), TRIM_RECTANGLE);
}
