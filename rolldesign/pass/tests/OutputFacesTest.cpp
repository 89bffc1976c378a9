// The output faces: product parts by type, their closing planar faces, and
// the closed segment bodies with their side and centre faces.
#include <gtest/gtest.h>

#include "Plan3DTestSupport.h"

#include "geometry/containers/CGroup.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace plan3d_test;

namespace {

constexpr double kShared = 1e-3;
// The groove's edge in a side plane and the side face's outline: both
// approximate the same arcs by cubics of their own.
constexpr double kOutline = 1e-2;

std::vector<CGeo*> Members(CGroupArray& g)
{
    std::vector<CGeo*> out;
    for (INT_PTR i = 0; i < g.GetMembers().GetSize(); ++i)
        out.push_back(static_cast<CGeo*>(g.GetMembers().GetAt(i)));
    return out;
}

std::vector<std::string> Names(CGroupArray& g)
{
    std::vector<std::string> out;
    for (CGeo* m : Members(g))
        out.push_back(m->GetName().GetString());
    return out;
}

bool Has(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

CGeo* Find(CGroupArray& g, const char* name)
{
    for (CGeo* m : Members(g))
        if (m->GetName() == CString(name))
            return m;
    return nullptr;
}

// Dense samples of the four edges of a surface.
std::vector<CVertex> Boundary(const CBezSurf& s, int k = 200)
{
    std::vector<CVertex> out;
    const double u0 = s.m_KnotsU.GetStartParam(), u1 = s.m_KnotsU.GetEndParam();
    const double v0 = s.m_KnotsV.GetStartParam(), v1 = s.m_KnotsV.GetEndParam();
    for (int i = 0; i <= k; ++i) {
        const double u = u0 + (u1 - u0) * i / k, v = v0 + (v1 - v0) * i / k;
        out.push_back(s.PointAt(u, v0));
        out.push_back(s.PointAt(u, v1));
        out.push_back(s.PointAt(u0, v));
        out.push_back(s.PointAt(u1, v));
    }
    return out;
}

// Distance from p to the polyline through the points.
double DistanceToPolyline(const std::vector<CVertex>& line, const CVertex& p)
{
    double best = HUGE_VAL;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const CVektor d = line[i + 1] - line[i];
        const double l2 = DotProduct(d, d);
        const double t = l2 > 0.0 ? std::clamp(DotProduct(p - line[i], d) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, PointDistance(p, line[i] + d * t));
    }
    return best;
}

// Samples of one edge of a (ruled) face, ends included; side as SurfaceSide.
std::vector<CVertex> EdgeSamples(const CBezSurf& s, int side, int k = 60)
{
    std::vector<CVertex> out;
    const double u0 = s.m_KnotsU.GetStartParam(), u1 = s.m_KnotsU.GetEndParam();
    const double v0 = s.m_KnotsV.GetStartParam(), v1 = s.m_KnotsV.GetEndParam();
    for (int i = 0; i <= k; ++i) {
        const double u = u0 + (u1 - u0) * i / k, v = v0 + (v1 - v0) * i / k;
        switch (side) {
        case SIDE_V_START: out.push_back(s.PointAt(u, v0)); break;
        case SIDE_V_END: out.push_back(s.PointAt(u, v1)); break;
        case SIDE_U_START: out.push_back(s.PointAt(u0, v)); break;
        default: out.push_back(s.PointAt(u1, v)); break;
        }
    }
    return out;
}

// A calculated plan whose pass 1 has rolls with the given entry edge.
std::unique_ptr<CKaliberplan> Plan(double entryEdge)
{
    auto plan = RoundPlan(3, {0.5, 0.35}, entryEdge);
    plan->GetRow(1).ComputeSegmentLengths();
    return plan;
}

// The plan with rolls like those of a first design: diameter 900, bore
// 300, entry edge 5, no segment angle and segments of 1000, wider than the
// grooves.
std::unique_ptr<CKaliberplan> ShortSegmentPlan()
{
    auto plan = Plan(5.0);
    std::unique_ptr<CWalzenabmessung> dims = RollDimensions(5.0);
    dims->m_values[ROLL_DIAMETER] = 900.0;
    dims->m_values[ROLL_BORE_DIAMETER] = 300.0;
    for (int s = 0; s < ROLL_STAND_COUNT; ++s) {
        dims->m_values[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = 1000.0;
        dims->m_values[size_t(ROLL_SEGMENT_ANGLE_1 + s)] = 0.0;
    }
    plan->SetRollDimensionValues(std::move(dims));
    plan->ApplyRollDimensionsToRows();
    CWalzprodukt& row = plan->GetRow(1);
    row.ComputeSegmentLengths();
    row.BuildSegmentSurface(6);
    return plan;
}

} // namespace

TEST(OutputFaces, WholeProductIsOneSurfaceClosedByFrontAndBack)
{
    auto plan = Plan(5.0);
    CWalzprodukt& row = plan->GetRow(2);
    std::unique_ptr<CGroupArray> whole = row.BuildSurfaceGroup(15);
    ASSERT_EQ(whole->GetMembers().GetSize(), 1);
    std::unique_ptr<CGroupArray> solid = row.BuildSolidFaces(15);
    const std::vector<std::string> names = Names(*solid);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], "Front");
    EXPECT_EQ(names[2], "Back");
    // The whole surface closes around the axis: its u ends meet.
    const CBezSurf& s = *static_cast<CBezSurf*>(Members(*solid)[0]);
    for (int i = 0; i <= 4; ++i) {
        const double v = s.m_KnotsV.GetStartParam() + (s.m_KnotsV.GetEndParam() - s.m_KnotsV.GetStartParam()) * i / 4;
        EXPECT_LT(PointDistance(s.PointAt(s.m_KnotsU.GetStartParam(), v), s.PointAt(s.m_KnotsU.GetEndParam(), v)), 1e-6);
    }
}

TEST(OutputFaces, HalvesAreMirrorImagesWithOutwardCentreFaces)
{
    auto plan = Plan(5.0);
    CWalzprodukt& row = plan->GetRow(2);
    std::unique_ptr<CGroupArray> a = row.BuildSolidFaces(9);
    std::unique_ptr<CGroupArray> b = row.BuildSolidFaces(6);
    ASSERT_EQ(Names(*a), (std::vector<std::string>{row.GetGeometry(5)->GetName().GetString(), "Front", "Back", "Center"}));
    ASSERT_EQ(Names(*b).size(), 4u);
    const CBezSurf& s9 = *static_cast<CBezSurf*>(Members(*a)[0]);
    const CBezSurf& s6 = *static_cast<CBezSurf*>(Members(*b)[0]);
    const double u0 = s9.m_KnotsU.GetStartParam(), u1 = s9.m_KnotsU.GetEndParam();
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            const double u = u0 + (u1 - u0) * i / 6;
            const double v = s9.m_KnotsV.GetStartParam() + (s9.m_KnotsV.GetEndParam() - s9.m_KnotsV.GetStartParam()) * j / 6;
            const CVertex p = s9.PointAt(u, v);
            const CVertex q = s6.PointAt(s6.m_KnotsU.GetEndParam() - (u - u0), v);
            EXPECT_LT(PointDistance(p, CVertex(q.x, q.y, -q.z)), 1e-9);
            EXPECT_LE(p.z, 1e-9); // type 9 on the z <= 0 side
        }
    for (auto* g : {a.get(), b.get()}) {
        const CBezSurf* c = Surface(Find(*g, "Center"));
        ASSERT_NE(c, nullptr);
        const CVektor n = c->Normal(0.5, 0.5);
        EXPECT_NEAR(n.z, g == a.get() ? 1.0 : -1.0, 1e-9);
    }
    // The half surface's edges lie in the closing faces' planes: x = 0,
    // x = length and z = 0.
    const double length = row.GetTotalLength();
    for (const CVertex& p : Boundary(s9, 40)) {
        const double d = std::min({std::fabs(p.x), std::fabs(p.x - length), std::fabs(p.z)});
        EXPECT_LT(d, kShared);
    }
}

TEST(OutputFaces, SegmentFrontFaceOnlyForASharpEntryEdge)
{
    struct Case {
        double w;
        bool front, startFace;
    };
    for (const Case& c : {Case{0.0, true, false}, Case{0.05, false, false}, Case{5.0, false, true}}) {
        SCOPED_TRACE(c.w);
        auto plan = Plan(c.w);
        CWalzprodukt& row = plan->GetRow(1);
        std::unique_ptr<CGroupArray> body = row.BuildSideFaces(6, 15, 0);
        const std::vector<std::string> names = Names(*body);
        EXPECT_EQ(Has(names, "Front"), c.front);
        EXPECT_TRUE(Has(names, "Inside"));
        EXPECT_TRUE(Has(names, "Back"));
        EXPECT_TRUE(Has(names, "Leftside"));
        EXPECT_TRUE(Has(names, "Rightside"));
        EXPECT_FALSE(Has(names, "Center"));
        // A start face runs down to the bore line.
        const CBezSurf* s = Surface(row.GetGeometry(6));
        ASSERT_NE(s, nullptr);
        const CVertex start = s->PointAt(s->m_KnotsU.GetStartParam(), s->m_KnotsV.GetStartParam());
        EXPECT_EQ(std::fabs(start.y - kBoreDiameter / 2.0) < 1e-6, c.startFace);
    }
}

TEST(OutputFaces, OptionsDropSideFacesAndHalvesGetACentre)
{
    auto plan = Plan(5.0);
    CWalzprodukt& row = plan->GetRow(1);
    struct Case {
        int type, options;
        bool left, right, center;
    };
    const Case cases[] = {{15, 0x10, false, true, false}, {15, 0x20, true, false, false}, {15, 0x30, false, false, false},
                          {9, 0, true, false, true},      {9, 0x20, true, false, true},   {6, 0x10, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.options);
        std::unique_ptr<CGroupArray> body = row.BuildSideFaces(6, c.type, c.options);
        const std::vector<std::string> names = Names(*body);
        EXPECT_EQ(Has(names, "Leftside"), c.left);
        EXPECT_EQ(Has(names, "Rightside"), c.right);
        EXPECT_EQ(Has(names, "Center"), c.center);
    }
}

TEST(OutputFaces, RoundedSideAndCentreFacesMeetAlongTheirAuxiliaryEdges)
{
    auto plan = Plan(5.0);
    CWalzprodukt& row = plan->GetRow(1);
    struct Case {
        const char* group;
        const char* first;
        const char* second;
    };
    for (const Case& c : {Case{"Leftside", "Surf1", "Surf2"}, Case{"Center", "Center1", "Center2"}}) {
        SCOPED_TRACE(c.group);
        std::unique_ptr<CGroupArray> g = std::string(c.group) == "Center" ? row.BuildSegmentCenterFace(6, c.group)
                                                                          : row.BuildSegmentSideFace(6, c.group);
        EXPECT_EQ(g->GetName(), CString(c.group));
        ASSERT_EQ(Names(*g), (std::vector<std::string>{c.first, c.second}));
        const CBezSurf& a = *static_cast<CBezSurf*>(Members(*g)[0]);
        const CBezSurf& b = *static_cast<CBezSurf*>(Members(*g)[1]);
        // The outer edge of the first (straight edge and auxiliary arc) is
        // the start ruling and the inner edge of the second.
        const std::vector<CVertex> arc = EdgeSamples(b, SIDE_V_START, 2000);
        const std::vector<CVertex> ruling = EdgeSamples(b, SIDE_U_START, 50);
        for (const CVertex& p : EdgeSamples(a, SIDE_V_END))
            EXPECT_LT(std::min(DistanceToPolyline(arc, p), DistanceToPolyline(ruling, p)), kShared);
        // Planar in z = 0.
        for (const CVertex& p : Boundary(a, 20))
            EXPECT_NEAR(p.z, 0.0, 1e-9);
    }
}

TEST(OutputFaces, CopiesOfTheSegmentForFullAndHalfWidth)
{
    auto plan = Plan(5.0);
    CWalzprodukt& row = plan->GetRow(1);
    const CBezSurf* s = Surface(row.GetGeometry(6));
    ASSERT_NE(s, nullptr);
    std::unique_ptr<CBezSurf> full = row.CopyGeometry(6, 15, 0);
    std::unique_ptr<CBezSurf> half = row.CopyGeometry(6, 9, 0);
    std::unique_ptr<CBezSurf> other = row.CopyGeometry(6, 6, 0);
    std::unique_ptr<CBezSurf> trimmed = row.CopyGeometry(6, 9, 3);
    ASSERT_TRUE(full && half && other && trimmed);
    EXPECT_EQ(full->m_nU, 2 * s->m_nU);
    EXPECT_EQ(half->m_nU, s->m_nU);
    EXPECT_EQ(trimmed->m_nU, s->m_nU - 1);
    EXPECT_EQ(trimmed->m_nV, s->m_nV - 1);
    const CBox3D b9 = half->GetBoundingBox(), b6 = other->GetBoundingBox();
    EXPECT_NEAR(b9.zmin, -b6.zmax, 1e-9);
    EXPECT_NEAR(b9.zmax, -b6.zmin, 1e-9);
}

TEST(OutputFaces, SegmentBodyFacesMeetAlongTheirEdges)
{
    // The test rolls with a sharp entry edge (segments of 60 degrees), and
    // rolls of 900 with an entry edge of 5 and no segment angle: each
    // segment as long as its pass's arc of contact, a few degrees, shorter
    // than the diagonal construction of the rounded side faces.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CKaliberplan>()> plan;
    };
    const Case cases[] = {{"rolls of 300, segments of 60 degrees", [] { return Plan(0.0); }},
                          {"rolls of 900 without segment angle", ShortSegmentPlan}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = c.plan();
        CWalzprodukt& row = plan->GetRow(1);
        std::unique_ptr<CGroupArray> body = row.BuildSideFaces(6, 15, 0);
        const CBezSurf& M = *static_cast<CBezSurf*>(Members(*body)[0]);
        const double rb = row.m_dBoreDiameter / 2.0;
        const double W2 = row.m_dSegmentWidth / 2.0;
        const double Ro = (row.m_dRollDiameter - row.m_dRollGap) / 2.0;
        const double phi = row.GetSegmentAngle();
        // The groove's start edge lies in the front plane x = 0, its end
        // edge in the back plane at the segment's angle.
        for (const CVertex& p : EdgeSamples(M, SIDE_V_START, 40))
            EXPECT_NEAR(p.x, 0.0, kShared);
        const CVertex end = M.PointAt(M.m_KnotsU.GetStartParam(), M.m_KnotsV.GetEndParam());
        const double a = std::atan2(end.x, end.y);
        for (const CVertex& p : EdgeSamples(M, SIDE_V_END, 40))
            EXPECT_NEAR(p.x * std::cos(a) - p.y * std::sin(a), 0.0, kShared);
        // Arcs of up to 90 degrees are single cubics: their radius strays
        // by up to 2.7e-4 of it (a 60 degree arc by 2.5e-5).
        const double arc = 3e-5;
        // The side faces are ring sectors in the planes z = -W2 and z = W2
        // between the bore and the outer radius, over the segment's angle,
        // and the groove's edge in each plane runs along their outline.
        for (const char* name : {"Leftside", "Rightside"}) {
            SCOPED_TRACE(name);
            auto* side = static_cast<CGroupArray*>(Find(*body, name));
            ASSERT_NE(side, nullptr);
            const double z = std::string(name) == "Leftside" ? -W2 : W2;
            std::vector<std::vector<CVertex>> outline;
            for (CGeo* m : Members(*side)) {
                const CBezSurf& face = *static_cast<CBezSurf*>(m);
                for (const CVertex& p : Boundary(face, 20)) {
                    EXPECT_NEAR(p.z, z, 1e-9);
                    const double r = std::hypot(p.x, p.y);
                    EXPECT_GE(r, rb * (1.0 - arc));
                    EXPECT_LE(r, Ro * (1.0 + arc));
                    const double angle = std::atan2(p.x, p.y);
                    EXPECT_GE(angle, -kShared);
                    EXPECT_LE(angle, phi + kShared);
                }
                for (const int edge : {SIDE_V_START, SIDE_V_END, SIDE_U_START, SIDE_U_END})
                    outline.push_back(EdgeSamples(face, edge, 400));
            }
            const int grooveEdge = z < 0.0 ? SIDE_U_START : SIDE_U_END;
            for (const CVertex& p : EdgeSamples(M, grooveEdge, 200)) {
                double d = HUGE_VAL;
                for (const std::vector<CVertex>& line : outline)
                    d = std::min(d, DistanceToPolyline(line, p));
                EXPECT_LT(d, kOutline) << p.x << " " << p.y << " " << p.z;
            }
        }
        // The bore face runs over the same angle at the bore radius.
        const CBezSurf* inside = Surface(Find(*body, "Inside"));
        ASSERT_NE(inside, nullptr);
        for (const CVertex& p : Boundary(*inside, 20))
            EXPECT_NEAR(std::hypot(p.x, p.y), rb, rb * arc);
        EXPECT_NEAR(a, phi, 1e-3);
    }
}
