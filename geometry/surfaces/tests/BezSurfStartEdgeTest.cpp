// Patch joints, patch edge points, the rounded start edge of a segment
// surface with its fold repair, and the start face.
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPatch.h"

#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCseg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kTol = 1e-9;

// The plane y = 100 over z in [-10, 0] (u) and x in [0, 50] (v), in three
// v spans or in one: the groove bottom of a segment starting in the plane
// x = 0.
CBezSurf GrooveFloor(bool threeSpans = true)
{
    CBezSurf s(CVertex(0.0, 100.0, -10.0), CVertex(0.0, 100.0, 0.0), CVertex(50.0, 100.0, -10.0),
               CVertex(50.0, 100.0, 0.0), "floor");
    if (threeSpans) {
        s.SplitPatchRowsAt(0.4);
        s.SplitPatchRowsAt(0.7);
    }
    s.SplitPatchColumnsAt(0.5);
    return s;
}

CPatch LinearStripPatch(const CVertex rows[4][2])
{
    CPatch p;
    p.Allocate(2, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            p.SetControlPoint(c, r, rows[r][c]);
    return p;
}

} // namespace

TEST(BezSurfStartEdge, CornerPointsBySideCode)
{
    CPatch p;
    p.Allocate(3, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            p.SetControlPoint(c, r, CVertex(c, r, 0.0));
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(p.GetCorner(1, r), CVertex(2, r, 0.0)); // u-end column
        EXPECT_EQ(p.GetCorner(5, r), CVertex(0, r, 0.0)); // u-start column
    }
    EXPECT_EQ(p.GetCorner(2, 1), CVertex(1, 3, 0.0));
    EXPECT_EQ(p.GetCorner(6, 2), CVertex(2, 0, 0.0));
}

TEST(BezSurfStartEdge, AlignedJointsAreTangentAndCubicAcross)
{
    // Two cubic patches in u meeting with a slight kink, linear across.
    const CVertex a[2][4] = {{{0, 0, 0}, {1, 0, 0}, {2, 0.2, 0}, {3, 0, 0}}, {{0, 0, 5}, {1, 0, 5}, {2, 0.2, 5}, {3, 0, 5}}};
    const CVertex b[2][4] = {{{3, 0, 0}, {4, 0.1, 0}, {5, 0, 0}, {6, 0, 0}}, {{3, 0, 5}, {4, 0.1, 5}, {5, 0, 5}, {6, 0, 5}}};
    CPatch pa, pb;
    pa.Allocate(4, 2);
    pb.Allocate(4, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            pa.SetControlPoint(c, r, a[r][c]);
            pb.SetControlPoint(c, r, b[r][c]);
        }
    const CPatch patches[2] = {pa, pb};
    const double ku[3] = {0, 1, 2}, kv[2] = {0, 1};
    CBezSurf s(patches, 2, 1, ku, kv, nullptr, "s");
    const CVertex before = s.PointAt(0.5, 0.5);
    s.AlignPatchJoints();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(s.GetPatch(i)->GetCountV(), 4);
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const CVertex joint = s.GetPatch(0)->GetControlPoint(3, r);
        const CVektor left = joint - s.GetPatch(0)->GetControlPoint(2, r);
        const CVektor right = s.GetPatch(1)->GetControlPoint(1, r) - joint;
        EXPECT_NEAR(VectorLength(CrossProduct(left, right)), 0.0, kTol);
        EXPECT_GT(DotProduct(left, right), 0.0);
        EXPECT_EQ(joint, s.GetPatch(1)->GetControlPoint(0, r));
    }
    // The ends of every patch row stay where they were.
    EXPECT_EQ(s.PointAt(0.0, 0.0), CVertex(0, 0, 0));
    EXPECT_EQ(s.PointAt(2.0, 1.0), CVertex(6, 0, 5));
    EXPECT_LT(PointDistance(before, s.PointAt(0.5, 0.5)), 0.1);
}

TEST(BezSurfStartEdge, FilletReplacesTheEdgeAtThePlane)
{
    // A surface of one v span (a short segment) is rounded as well: the
    // part behind the touching line starts inside that span.
    for (const bool threeSpans : {true, false}) {
        SCOPED_TRACE(threeSpans ? "three v spans" : "one v span");
        constexpr double w = 5.0;
        CBezSurf s = GrooveFloor(threeSpans);
        s.RoundStartEdge(w);
        const double u0 = s.m_KnotsU.GetStartParam(), u1 = s.m_KnotsU.GetEndParam();
        const double v0 = s.m_KnotsV.GetStartParam();
        ASSERT_GT(s.m_nV, 1);
        const double v1 = s.m_KnotsV.GetBreakpoint(1);
        for (int i = 0; i <= 8; ++i) {
            const double u = u0 + (u1 - u0) * i / 8;
            SCOPED_TRACE(u);
            // The foot line on x = 0, tangent to the plane.
            const CVertex foot = s.PointAt(u, v0);
            EXPECT_NEAR(foot.x, 0.0, 1e-6);
            EXPECT_NEAR(foot.y, 100.0 - w, 1e-6);
            EXPECT_NEAR(s.DerivativeV(u, v0).x, 0.0, 1e-6);
            // The strip follows the ball of radius w about (w, 100 - w), and
            // its far edge touches the floor.
            for (int k = 1; k < 4; ++k) {
                const CVertex p = s.PointAt(u, v0 + (v1 - v0) * k / 4);
                EXPECT_NEAR(std::hypot(p.x - w, p.y - (100.0 - w)), w, 2e-3);
            }
            const CVertex touch = s.PointAt(u, v1);
            EXPECT_NEAR(touch.x, w, 1e-3);
            EXPECT_NEAR(touch.y, 100.0, 1e-6);
            // The far end of the floor is kept.
            EXPECT_NEAR(s.PointAt(u, s.m_KnotsV.GetEndParam()).x, 50.0, 1e-9);
        }
        EXPECT_EQ(s.m_Name, "floor");

        // The start face goes down to the bore line in the plane x = 0.
        const int spans = s.m_nV;
        s.AddStartFace(60.0);
        EXPECT_EQ(s.m_nV, spans + 1);
        for (int i = 0; i <= 8; ++i) {
            const CVertex p = s.PointAt(u0 + (u1 - u0) * i / 8, s.m_KnotsV.GetStartParam());
            EXPECT_NEAR(p.x, 0.0, 1e-9);
            EXPECT_NEAR(p.y, 60.0, 1e-9);
        }
    }
}

TEST(BezSurfStartEdge, NoFilletWithoutAContact)
{
    // A surface that never reaches x = w leaves the edge as it is.
    CBezSurf s(CVertex(0.0, 100.0, -10.0), CVertex(0.0, 100.0, 0.0), CVertex(1.0, 100.0, -10.0),
               CVertex(1.0, 100.0, 0.0), "short");
    const CVertex before = s.PointAt(0.3, 0.3);
    s.RoundStartEdge(5.0);
    EXPECT_EQ(s.m_nV, 1);
    EXPECT_EQ(s.PointAt(0.3, 0.3), before);
}

TEST(BezSurfStartEdge, FoldedTouchingLineIsCutAndLedToItsEnd)
{
    // Three linear strip patches; the touching line (row 0) runs back on
    // its last leg against the foot line (row 3, on x = 0).
    constexpr double w = 5.0;
    const CVertex row0[4] = {{5, 0, 0}, {5, 10, 0}, {5, 25, 0}, {8, 20, 0}};
    const CVertex row3[4] = {{0, 0, 0}, {0, 10, 0}, {0, 20, 0}, {0, 30, 0}};
    std::vector<CPatch> patches;
    for (int i = 0; i < 3; ++i) {
        CVertex rows[4][2];
        for (int c = 0; c < 2; ++c) {
            const CVertex a = row0[i + c], d = row3[i + c];
            for (int r = 0; r < 4; ++r)
                rows[r][c] = CVertex(a.x + (d.x - a.x) * r / 3, a.y + (d.y - a.y) * r / 3, 0.0);
        }
        patches.push_back(LinearStripPatch(rows));
    }
    const double ku[4] = {0, 1, 2, 3}, kv[2] = {0, 1};
    CBezSurf strip(patches.data(), 3, 1, ku, kv, nullptr, "Bezsurf");
    ASSERT_EQ(RepairFilletStripFold(strip, w), 1);
    EXPECT_EQ(strip.m_nU, 3);
    const std::unique_ptr<CCseg> touch(strip.IsoCurveSegment(0, 0, 2, 0));
    EXPECT_EQ(touch->GetStartPoint(), CVertex(5, 0, 0));
    EXPECT_LT(PointDistance(touch->GetEndPoint(), CVertex(8, 20, 0)), 1e-9);
    // No leg runs back any more, nothing rises above the end height, and
    // the corner at (5, 20) is rounded by at most 0.1 w.
    double nearest = HUGE_VAL;
    for (int k = 0; k <= 600; ++k) {
        const CVertex p = touch->GetPointAt(touch->m_StartParam + (touch->m_EndParam - touch->m_StartParam) * k / 600);
        EXPECT_LE(p.y, 20.0 + 1e-6);
        nearest = std::min(nearest, PointDistance(p, CVertex(5, 20, 0)));
    }
    EXPECT_GT(nearest, 0.0);
    EXPECT_LE(nearest, 0.1 * w);
    for (int i = 0; i < 3; ++i) {
        const CPatch* p = strip.GetPatch(i);
        for (int j = 0; j + 1 < p->GetCountU(); ++j) {
            const CVektor leg = p->GetControlPoint(j + 1, 0) - p->GetControlPoint(j, 0);
            EXPECT_GE(leg.y, -1e-9);
        }
    }
    // A strip without a fold is left alone.
    CBezSurf straight(patches.data(), 3, 1, ku, kv, nullptr, "Bezsurf");
    straight.GetPatch(2)->SetControlPoint(1, 0, CVertex(8, 30, 0));
    EXPECT_EQ(RepairFilletStripFold(straight, w), 0);
}
