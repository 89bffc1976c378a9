#include "CDC3D.h"
#include "CDisplayCache.h"
#include "CDrawParams.h"
#include "geometry/CVertexArray.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CSurface1.h"
#include "platform/CRecordingDC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double FLOAT_TOL = 1e-5;

// A flat grid of nu x nv bilinear patches whose points are (u, v, 0), so
// that every surface point shows its parameters. The legacy record gives
// uniform knots 0 .. nu and 0 .. nv and the rectangle as the only loop.
std::unique_ptr<CBezSurf> FlatGrid(int nu, int nv)
{
    CSurface1 record;
    record.m_nU = nu;
    record.m_nV = nv;
    record.m_PatchCount = nu * nv;
    record.m_Name = "Grid";
    record.m_pPatches = std::make_unique<CPatch[]>(size_t(nu * nv));
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu) {
            CPatch p(2, 2);
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    p.SetControlPoint(i, j, CVertex(iu + i, iv + j, 0.0));
            record.m_pPatches[iu + iv * nu] = p;
        }
    return std::make_unique<CBezSurf>(record);
}

struct Polyline {
    CVertex first;
    CVertex last;
    int points;
};

std::vector<Polyline> Polylines(const CDisplayCache& cache)
{
    std::vector<Polyline> out;
    int at = 0;
    for (unsigned int i = 0; i < cache.GetPolylineCount(); ++i) {
        const int n = cache.GetCount(int(i));
        out.push_back({cache.GetPoint(at), cache.GetPoint(at + n - 1), n});
        at += n;
    }
    return out;
}

void ExpectSegment(const Polyline& line, const CVertex& a, const CVertex& b)
{
    EXPECT_NEAR(line.first.x, a.x, FLOAT_TOL);
    EXPECT_NEAR(line.first.y, a.y, FLOAT_TOL);
    EXPECT_NEAR(line.first.z, a.z, FLOAT_TOL);
    EXPECT_NEAR(line.last.x, b.x, FLOAT_TOL);
    EXPECT_NEAR(line.last.y, b.y, FLOAT_TOL);
    EXPECT_NEAR(line.last.z, b.z, FLOAT_TOL);
    EXPECT_EQ(line.points, 2) << "a straight line is cleaned to its ends";
}

} // namespace

TEST(SurfaceDisplayCache, WithoutLoopsEveryInnerAndTheUpperBreakpointGetsALine)
{
    auto surface = FlatGrid(3, 1);
    surface->ClearTrimLoops();
    ASSERT_EQ(surface->GetTrimLoopCount(), 0);
    surface->UpdateDisplayCache();
    ASSERT_NE(surface->m_pDisplayCache, nullptr);
    const auto lines = Polylines(*surface->m_pDisplayCache);
    ASSERT_EQ(lines.size(), 4u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ExpectSegment(lines[k], CVertex(k + 1, 0, 0), CVertex(k + 1, 1, 0));
    }
    ExpectSegment(lines[3], CVertex(0, 1, 0), CVertex(3, 1, 0));
}

TEST(SurfaceDisplayCache, WithLoopsTheLinesStayStrictlyInsideAndTheLoopsFollow)
{
    auto surface = FlatGrid(3, 1);
    ASSERT_EQ(surface->GetTrimLoopCount(), 1); // the whole rectangle
    surface->UpdateDisplayCache();
    ASSERT_NE(surface->m_pDisplayCache, nullptr);
    const CDisplayCache& cache = *surface->m_pDisplayCache;
    const auto lines = Polylines(cache);
    ASSERT_EQ(lines.size(), 3u);
    ExpectSegment(lines[0], CVertex(1, 0, 0), CVertex(1, 1, 0));
    ExpectSegment(lines[1], CVertex(2, 0, 0), CVertex(2, 1, 0));
    // The loop: closed, around the whole rectangle.
    const Polyline& loop = lines[2];
    EXPECT_GE(loop.points, 5);
    EXPECT_NEAR(loop.first.x, loop.last.x, FLOAT_TOL);
    EXPECT_NEAR(loop.first.y, loop.last.y, FLOAT_TOL);
    CBox3D box;
    for (int i = cache.GetPointCount() - loop.points; i < cache.GetPointCount(); ++i)
        box.Extend(cache.GetPoint(i));
    EXPECT_NEAR(box.xmin, 0.0, FLOAT_TOL);
    EXPECT_NEAR(box.xmax, 3.0, FLOAT_TOL);
    EXPECT_NEAR(box.ymin, 0.0, FLOAT_TOL);
    EXPECT_NEAR(box.ymax, 1.0, FLOAT_TOL);
    EXPECT_NEAR(box.zmin, 0.0, FLOAT_TOL);
    EXPECT_NEAR(box.zmax, 0.0, FLOAT_TOL);
}

TEST(SurfaceDisplayCache, AHoleSplitsTheLinesThatCrossIt)
{
    auto surface = FlatGrid(3, 2);
    CVertexArray hole;
    for (const CVertex& p : {CVertex(0.5, 0.5, 0), CVertex(0.5, 1.5, 0), CVertex(2.5, 1.5, 0),
                             CVertex(2.5, 0.5, 0), CVertex(0.5, 0.5, 0)})
        hole.Add(p);
    surface->AddInnerTrimLoop(&hole);
    ASSERT_EQ(surface->GetTrimLoopCount(), 2);
    surface->UpdateDisplayCache();
    ASSERT_NE(surface->m_pDisplayCache, nullptr);
    const auto lines = Polylines(*surface->m_pDisplayCache);
    // u = 1 and u = 2 in two pieces each, v = 1 in two pieces, two loops.
    ASSERT_EQ(lines.size(), 8u);
    ExpectSegment(lines[0], CVertex(1, 0, 0), CVertex(1, 0.5, 0));
    ExpectSegment(lines[1], CVertex(1, 1.5, 0), CVertex(1, 2, 0));
    ExpectSegment(lines[2], CVertex(2, 0, 0), CVertex(2, 0.5, 0));
    ExpectSegment(lines[3], CVertex(2, 1.5, 0), CVertex(2, 2, 0));
    ExpectSegment(lines[4], CVertex(0, 1, 0), CVertex(0.5, 1, 0));
    ExpectSegment(lines[5], CVertex(2.5, 1, 0), CVertex(3, 1, 0));
}

TEST(ControlNet, RowsThenColumnsOfEveryPatchWithTheirPensAndThePreviousPenBack)
{
    auto surface = FlatGrid(2, 1);
    CRecordingDC device;
    CDC3D dc(&device);
    dc.m_matView[0][0] = dc.m_matView[1][1] = 10.0;
    CPen own(PS_SOLID, 0, RGB(1, 2, 3));
    dc.SelectObject(&own);
    CDrawParams params;
    params.m_Mode = DRAW_CONTROL_NET;
    params.m_pTarget = &dc;
    surface->Draw(params);
    dc.MoveTo(0, 0);
    dc.LineTo(5, 5);
    const std::string rows = " pen(solid,0,RGB(255,200,200))";
    const std::string columns = " pen(solid,0,RGB(200,200,255))";
    EXPECT_EQ(device.Lines(), (std::vector<std::string>{
                                  "Line (0,0) (10,0)" + rows,
                                  "Line (0,10) (10,10)" + rows,
                                  "Line (0,0) (0,10)" + columns,
                                  "Line (10,0) (10,10)" + columns,
                                  "Line (10,0) (20,0)" + rows,
                                  "Line (10,10) (20,10)" + rows,
                                  "Line (10,0) (10,10)" + columns,
                                  "Line (20,0) (20,10)" + columns,
                                  "Line (0,0) (5,5) pen(solid,0,RGB(1,2,3))",
                              }));
}

TEST(ControlNet, ASurfaceWithoutPatchesDrawsNothingAndKeepsThePen)
{
    CBezSurf empty;
    CRecordingDC device;
    CDC3D dc(&device);
    CPen own(PS_SOLID, 0, RGB(1, 2, 3));
    dc.SelectObject(&own);
    CDrawParams params;
    params.m_Mode = DRAW_CONTROL_NET;
    params.m_pTarget = &dc;
    empty.Draw(params);
    dc.MoveTo(0, 0);
    dc.LineTo(5, 5);
    EXPECT_EQ(device.Lines(), (std::vector<std::string>{"Line (0,0) (5,5) pen(solid,0,RGB(1,2,3))"}));
}
