// Surfaces from curves, warped span parameters and traced parameter
// segments.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "NurbsFixtures.h"
#include "geometry/primitives/CConic.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace nurbs_test;

namespace {

// A cubic Bezier chain of two segments along x at height z.
std::unique_ptr<CCseg> Chain(double z)
{
    // Two cubics share p[3], hence 3 * 2 + 1 = 7 points. The legs on both sides of it are (1,
    // -0.5), so the chain runs smoothly through the joint.
    const CVertex p[7] = {CVertex(0, 0, z), CVertex(1, 0.5, z), CVertex(2, 0.5, z), CVertex(3, 0, z),
                          CVertex(4, -0.5, z), CVertex(5, -0.5, z), CVertex(6, 0, z)};
    return std::make_unique<CCseg>(2, p, 3);
}

// A NURBS quarter circle of radius 3 about (3, 0, z).
std::unique_ptr<CCnurb> Arc(double z)
{
    return std::make_unique<CCnurb>(CVertex(3.0, 0.0, z), PI, 0.5 * PI, 3.0);
}

} // namespace

// One NURBS curve in the pair is enough to make the surface a NURBS surface; an edge with a Bezier
// chain gives a Bezier surface. The first curve lies at the lowest v and the second at the
// highest, both running in the direction of u.
TEST(SurfaceFactories, RuledSurfacesOfTheCurvesClass)
{
    const auto arc = Arc(0.0);
    const auto chain = Chain(2.0);
    const CEdge edge(CVertex(0.0, 1.0, 2.0), CVertex(6.0, 1.0, 2.0));
    const CEdge low(CVertex(0.0, -1.0, 0.0), CVertex(6.0, -1.0, 0.0));
    const struct {
        const char* name;
        const CGeo& first;
        const CGeo& second;
        bool nurbs;
    } cases[] = {{"NURBS curve and Bezier chain", *arc, *chain, true},
                 {"NURBS curve and edge", *arc, edge, true},
                 {"edge and Bezier chain", low, *chain, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory hands over a surface that the caller must delete.
        const std::unique_ptr<CSurface> s(MakeRuledSurface(c.first, c.second, CString("Ruled")));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->IsNurbsSurf(), c.nurbs ? 1 : 0);
        EXPECT_EQ(s->IsBezSurf(), c.nurbs ? 0 : 1);
        EXPECT_EQ(s->m_Name, CString("Ruled"));
        const CBox2D r = s->GetKnotBounds();
        ExpectNear(s->PointAt(r.xmin, r.ymin), c.first.GetStartPoint(), 1e-12);
        ExpectNear(s->PointAt(r.xmax, r.ymin), c.first.GetEndPoint(), 1e-12);
        ExpectNear(s->PointAt(r.xmin, r.ymax), c.second.GetStartPoint(), 1e-12);
        ExpectNear(s->PointAt(r.xmax, r.ymax), c.second.GetEndPoint(), 1e-12);
        // Along v the surface is straight.
        const double u = 0.4 * r.xmin + 0.6 * r.xmax;
        const CVertex p0 = s->PointAt(u, r.ymin);
        const CVertex p1 = s->PointAt(u, r.ymax);
        const CVertex mid = s->PointAt(u, 0.5 * (r.ymin + r.ymax));
        // Three checks place the middle point between the two ends: the zero cross product puts it
        // on their line, the positive dot product on p1's side of p0, and the distance short of
        // p1. It need not lie exactly halfway.
        EXPECT_LT(VectorLength(CrossProduct(mid - p0, p1 - p0)), 1e-12);
        EXPECT_GT(DotProduct(mid - p0, p1 - p0), 0.0);
        EXPECT_LT(PointDistance(mid, p0), PointDistance(p1, p0));
    }
}

TEST(SurfaceFactories, CurvesOtherThanEdgesAndSplinesGiveNoRuledSurface)
{
    const CCircle circle(CVertex(0.0, 0.0, 0.0), 2.0, 0.0, PI);
    const CConic conic(CVertex(0.0, 0.0, 0.0), CVertex(1.0, 1.0, 0.0));
    const auto arc = Arc(1.0);
    const struct {
        const char* name;
        const CGeo& first;
        // The unsupported curve stands in either position, with a NURBS arc that would be accepted
        // as its partner, so both arguments have to be examined.
        const CGeo& second;
    } cases[] = {{"arc first", circle, *arc}, {"conic first", conic, *arc}, {"arc second", *arc, circle}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unique_ptr frees the surface should one be returned after all.
        EXPECT_EQ(std::unique_ptr<CSurface>(MakeRuledSurface(c.first, c.second, CString("Ruled"))), nullptr);
    }
}

TEST(SurfaceFactories, RevolvedSurfaces)
{
    const CRevolveAxis axis(ZAxis(), 0.0, PI, 1);
    EXPECT_EQ(MakeRevolvedSurface(nullptr, axis, CString("Rev")), nullptr);
    // The profile runs from radius 2 at height 0 to radius 3 at height 1. At share t the surface
    // must therefore have radius 2 + t and height t, for example 2.3 and 0.3 at t = 0.3.
    const CEdge edge(CVertex(2.0, 0.0, 0.0), CVertex(3.0, 0.0, 1.0));
    const std::unique_ptr<CSurface> s(MakeRevolvedSurface(&edge, axis, CString("Rev")));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->IsNurbsSurf(), 1);
    const CBox2D r = s->GetKnotBounds();
    for (const double t : {0.0, 0.3, 1.0}) {
        // The profile runs along v and the turn along u. The u share of 0.7 is arbitrary, since
        // the distance to the axis is the same all the way round.
        const CVertex p = s->PointAt(r.xmin + 0.7 * (r.xmax - r.xmin), r.ymin + t * (r.ymax - r.ymin));
        EXPECT_NEAR(AxisDistance(p), 2.0 + t, 1e-12);
        EXPECT_NEAR(p.z, t, 1e-12);
    }
    // A Bezier chain gives a Bezier surface of the same shape (cubic arcs).
    const CCseg chain(CVertex(2.0, 0.0, 0.0), CVertex(3.0, 0.0, 1.0));
    const std::unique_ptr<CSurface> b(MakeRevolvedSurface(&chain, axis, CString("Rev")));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->IsBezSurf(), 1);
    const CBox2D rb = b->GetKnotBounds();
    for (const double t : {0.0, 0.3, 1.0}) {
        const CVertex p = b->PointAt(rb.xmin + 0.7 * (rb.xmax - rb.xmin), rb.ymin + t * (rb.ymax - rb.ymin));
        // Polynomial cubics only approximate a circle, so the radius gets a relative tolerance,
        // 6.9e-4 at radius 2.3, where the rational NURBS surface meets 1e-12. The height does not
        // depend on the arcs and stays exact.
        EXPECT_NEAR(AxisDistance(p), 2.0 + t, 3e-4 * (2.0 + t));
        EXPECT_NEAR(p.z, t, 1e-12);
    }
    // A circle is refused as a profile and yields null, as the missing curve did above.
    const CCircle circle(CVertex(4.0, 0.0, 0.0), 1.0, 0.0, PI);
    EXPECT_EQ(MakeRevolvedSurface(&circle, axis, CString("Rev")), nullptr);
}

TEST(SurfaceFactories, ExtrudedSurfaceJoinsTheCurveToAMovedCopy)
{
    const auto arc = Arc(0.0);
    const CVektor d(0.5, -1.0, 2.0);
    const std::unique_ptr<CSurface> s(MakeExtrudedSurface(*arc, d, CString("Extruded")));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->IsNurbsSurf(), 1);
    const CBox2D r = s->GetKnotBounds();
    for (const double t : {0.0, 0.25, 0.8, 1.0}) {
        const double u = r.xmin + t * (r.xmax - r.xmin);
        // The same u on both edges must differ by exactly the sweep vector, so the moved copy
        // keeps the curve's parameters.
        ExpectNear(s->PointAt(u, r.ymax) - s->PointAt(u, r.ymin), d, 1e-12);
        // The lower edge still lies on the arc's own circle, so the original curve was not
        // shifted.
        EXPECT_NEAR(PointDistance(s->PointAt(u, r.ymin), CVertex(3.0, 0.0, 0.0)), 3.0, 1e-12);
    }
    // The NURBS constructor of the same sweep.
    const CNurbsSurf swept(*arc, CVertex(d), CString("T122"));
    // The arc's weights must carry over, since without them the swept edge would no longer be
    // circular.
    EXPECT_EQ(swept.m_Rational, 1);
    // In this constructor's surface the moved copy lies at v = 1.
    ExpectNear(swept.PointAt(swept.m_KnotsU.GetMidParam(), 1.0),
               arc->GetPointAt(arc->m_Knots.GetMidParam()) + d, 1e-12);
}

TEST(SurfaceSpanParams, WarpInsideTheSpan)
{
    // Span [2, 4] of a Bezier surface and of a NURBS surface, in u and in v.
    auto bezier = bezier_test::Grid(2, 2, 3, 3);
    const double breakpoints[3] = {0.0, 2.0, 4.0};
    bezier->m_KnotsU = CKnotenvektor(breakpoints, 3, 0);
    bezier->m_KnotsV = CKnotenvektor(breakpoints, 3, 0);
    // Five knots and three points per direction give a piecewise linear surface with the spans [0,
    // 2] and [2, 4], the same spans as the Bezier surface above.
    const double knots[5] = {0.0, 0.0, 2.0, 4.0, 4.0};
    const double row[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    // Three identical rows leave the surface without extent in one direction. The same value is
    // still expected in both, so the warp follows from the spans and not from the points.
    const double* rows[3] = {row, row, row};
    const CNurbsSurf nurbs(2, 2, 2, 2, knots, knots, nullptr, rows, nullptr, CString("N"));
    const struct {
        const char* name;
        const CSurface& surface;
        // The two classes warp differently: 2.5 moves down on the Bezier surface and up on the
        // NURBS surface.
        double expected;
    } cases[] = {{"Bezier", *bezier, 2.491026718}, {"NURBS", nurbs, 2.519783095}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Direction 1 changes u, held in x, and direction 2 changes v, held in y. The points are
        // converted in place, so each pass builds them anew.
        for (const int direction : {1, 2}) {
            CVertexArray points;
            points.Add(CVertex(2.5, 2.5, 0.0));
            // Both coordinates are span middles: 1 in [0, 2] and 3 in [2, 4].
            points.Add(CVertex(1.0, 3.0, 0.0));
            c.surface.PointsToSpanParams(direction, points);
            EXPECT_NEAR(direction == 1 ? points[0].x : points[0].y, c.expected, 1e-9);
            // Compared exactly, because the coordinate of the other direction must not be touched
            // at all.
            EXPECT_EQ(direction == 1 ? points[0].y : points[0].x, 2.5);
            // The middle of a span stays.
            EXPECT_NEAR(direction == 1 ? points[1].x : points[1].y, direction == 1 ? 1.0 : 3.0, 1e-15);
        }
    }
    // Works on a copy, since the surface above is const and the warp rewrites the stored loops.
    CNurbsSurf warped(nurbs);
    CVertexArray loop;
    for (const CVertex& p : {CVertex(0.5, 0.5, 0), CVertex(2.5, 0.5, 0), CVertex(2.5, 3.0, 0), CVertex(0.5, 0.5, 0)})
        loop.Add(p);
    warped.SetOuterTrimLoop(&loop);
    warped.WarpLoopParams(1);
    // The second loop point has u = 2.5 and so gets the same value as the single point above,
    // while its v stays 0.5.
    EXPECT_NEAR(warped.GetTrimLoop(0)->GetAt(1).x, 2.519783095, 1e-9);
    EXPECT_EQ(warped.GetTrimLoop(0)->GetAt(1).y, 0.5);
}

TEST(SurfaceSpanParams, TracedSegmentOnANurbsSurface)
{
    const auto s = MakeSurface(3, 2, 4, 3, WavyNet, VaryingWeight);
    const CVertex a(0.2, 0.3, 0.0);
    const CVertex b(3.1, 1.9, 0.0);
    const std::unique_ptr<CCseg> chain(s->TraceParamSegment(a, b, 0.01));
    ASSERT_NE(chain, nullptr);
    // The joints sit at every third control point; the indexing below relies on this count.
    ASSERT_EQ(chain->m_PointCount, 3 * chain->m_SegmentCount + 1);
    // Joints at least at the knot lines u = 1.1, u = 2.4 and v = 1.1.
    EXPECT_GE(chain->m_SegmentCount, 4);
    ExpectNear(chain->m_pPoints[0], s->PointAt(a.x, a.y), 1e-12);
    ExpectNear(chain->m_pPoints[chain->m_PointCount - 1], s->PointAt(b.x, b.y), 1e-12);
    const CVektor d = b - a;
    for (const double u : {1.1, 2.4}) {
        SCOPED_TRACE("knot line u = " + std::to_string(u));
        // Share of the segment at the knot line: for u = 1.1 it is 0.9 / 2.9, about 0.31, which
        // puts v at about 0.80.
        const double t = (u - a.x) / d.x;
        const CVertex p = s->PointAt(u, a.y + t * d.y);
        int joint = -1;
        for (int k = 0; k <= chain->m_SegmentCount; ++k)
            if (PointDistance(chain->m_pPoints[3 * k], p) < 1e-9)
                joint = k;
        // Rejects both a missing joint (-1) and the start point (0). The end point cannot match,
        // as it lies at u = 3.1, so a following cubic exists.
        ASSERT_GT(joint, 0);
        // The next cubic leaves along the surface's derivative in the span
        // ahead.
        const CVertex uv(u, a.y + t * d.y, 0.0);
        const double dir[2] = {d.x, d.y};
        // The small step in u selects the span after the knot, the one the segment enters as u
        // grows. The v value lies inside a span here and needs no step.
        const CVektor tangent = s->DirectionalDerivativeInSpan(uv.x, uv.y, s->m_KnotsU.FindSpan(u + 1e-9),
                                                               s->m_KnotsV.FindSpan(uv.y), dir);
        const CVektor leg = chain->m_pPoints[3 * joint + 1] - chain->m_pPoints[3 * joint];
        // With unit vectors the cross product's length is the sine of the angle between them, so
        // the bound does not depend on how long the leg is.
        EXPECT_LT(VectorLength(CrossProduct(Normalize(leg), Normalize(tangent))), 1e-9);
    }
}
