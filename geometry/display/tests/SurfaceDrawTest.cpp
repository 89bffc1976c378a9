/*
 * Checks the lines drawn for patch surfaces: the cached net of breakpoint lines and trim loops,
 * the control net, and curves given in parameter space. Most tests start from FlatGrid, whose
 * points equal their parameters, so expected coordinates can be read straight off the parameters.
 * The cache tests set up the trim loops before calling UpdateDisplayCache and then compare the
 * polylines in order. The others draw into a CRecordingDC through CDC3D and compare segments, pens
 * or counts, and the last test has the patches write their samples into an array instead.
 */
#include "CDC3D.h"
#include "geometry/core/CDisplayCache.h"
#include "CDrawParams.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CSurface1.h"
#include "platform/CRecordingDC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double SURFACE_DRAW_FLOAT_TOL = 1e-5;

// A flat grid of nu x nv patches of cu x cv evenly spaced points (u, v, 0),
// so that every surface point shows its parameters. The legacy record gives
// uniform knots 0 .. nu and 0 .. nv and the rectangle as the only loop.
std::unique_ptr<CBezSurf> FlatGrid(int nu, int nv, int cu = 2, int cv = 2)
{
    CSurface1 record;
    record.m_nU = nu;
    record.m_nV = nv;
    record.m_PatchCount = nu * nv;
    record.m_Name = "Grid";
    record.m_pPatches = std::make_unique<CPatch[]>(size_t(nu * nv));
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu) {
            // cu and cv must be at least 2, since the control points are spaced by 1 / (cu - 1)
            // and 1 / (cv - 1); 4 points lie at 0, 1/3, 2/3 and 1. Even spacing is what makes a
            // Bezier patch reproduce its parameters.
            CPatch p(cu, cv);
            for (int j = 0; j < cv; ++j)
                for (int i = 0; i < cu; ++i)
                    p.SetControlPoint(i, j, CVertex(iu + double(i) / (cu - 1), iv + double(j) / (cv - 1), 0.0));
            // Patches are stored with u running fastest: in a 3 x 2 grid the patch iu = 1, iv = 1
            // has index 1 + 1 * 3 = 4.
            record.m_pPatches[iu + iv * nu] = p;
        }
    return std::make_unique<CBezSurf>(record);
}

struct SurfacePolyline {
    CVertex first;
    CVertex last;
    int points;
};

std::vector<SurfacePolyline> SurfacePolylines(const CDisplayCache& cache)
{
    std::vector<SurfacePolyline> out;
    // Index of the polyline's first point in the cache, where the points of all polylines follow
    // one another.
    int at = 0;
    for (unsigned int i = 0; i < cache.GetPolylineCount(); ++i) {
        const int n = cache.GetCount(int(i));
        out.push_back({cache.GetPoint(at), cache.GetPoint(at + n - 1), n});
        at += n;
    }
    return out;
}

void ExpectSegment(const SurfacePolyline& line, const CVertex& a, const CVertex& b)
{
    EXPECT_NEAR(line.first.x, a.x, SURFACE_DRAW_FLOAT_TOL);
    EXPECT_NEAR(line.first.y, a.y, SURFACE_DRAW_FLOAT_TOL);
    EXPECT_NEAR(line.first.z, a.z, SURFACE_DRAW_FLOAT_TOL);
    EXPECT_NEAR(line.last.x, b.x, SURFACE_DRAW_FLOAT_TOL);
    EXPECT_NEAR(line.last.y, b.y, SURFACE_DRAW_FLOAT_TOL);
    EXPECT_NEAR(line.last.z, b.z, SURFACE_DRAW_FLOAT_TOL);
    EXPECT_EQ(line.points, 2) << "a straight line is cleaned to its ends";
}

} // namespace

TEST(SurfaceDisplayCache, WithoutLoopsEveryInnerAndTheUpperBreakpointGetsALine)
{
    auto surface = FlatGrid(3, 1);
    // FlatGrid comes with its rectangle as a loop, so it has to be removed to reach the case
    // without loops.
    surface->ClearTrimLoops();
    ASSERT_EQ(surface->GetTrimLoopCount(), 0);
    surface->UpdateDisplayCache();
    ASSERT_NE(surface->m_pDisplayCache, nullptr);
    const auto lines = SurfacePolylines(*surface->m_pDisplayCache);
    // Lines at u = 1, 2 and 3, then one at v = 1. The lower borders u = 0 and v = 0 get none.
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
    const auto lines = SurfacePolylines(cache);
    // The lines u = 1 and u = 2 plus the loop. The upper borders u = 3 and v = 1, drawn as lines
    // in the case without loops, are now covered by the loop alone.
    ASSERT_EQ(lines.size(), 3u);
    ExpectSegment(lines[0], CVertex(1, 0, 0), CVertex(1, 1, 0));
    ExpectSegment(lines[1], CVertex(2, 0, 0), CVertex(2, 1, 0));
    // The loop: closed, around the whole rectangle.
    const SurfacePolyline& loop = lines[2];
    // Four corners and the first one again to close the loop make 5 points at the least.
    EXPECT_GE(loop.points, 5);
    EXPECT_NEAR(loop.first.x, loop.last.x, SURFACE_DRAW_FLOAT_TOL);
    EXPECT_NEAR(loop.first.y, loop.last.y, SURFACE_DRAW_FLOAT_TOL);
    CBox3D box;
    // The loop is the last polyline, so its points are the last loop.points entries of the cache.
    for (int i = cache.GetPointCount() - loop.points; i < cache.GetPointCount(); ++i)
        box.Extend(cache.GetPoint(i));
    EXPECT_NEAR(box.xmin, 0.0, SURFACE_DRAW_FLOAT_TOL);
    EXPECT_NEAR(box.xmax, 3.0, SURFACE_DRAW_FLOAT_TOL);
    EXPECT_NEAR(box.ymin, 0.0, SURFACE_DRAW_FLOAT_TOL);
    EXPECT_NEAR(box.ymax, 1.0, SURFACE_DRAW_FLOAT_TOL);
    EXPECT_NEAR(box.zmin, 0.0, SURFACE_DRAW_FLOAT_TOL);
    EXPECT_NEAR(box.zmax, 0.0, SURFACE_DRAW_FLOAT_TOL);
}

TEST(SurfaceDisplayCache, AHoleSplitsTheLinesThatCrossIt)
{
    auto surface = FlatGrid(3, 2);
    CVertexArray hole;
    // The hole covers u from 0.5 to 2.5 and v from 0.5 to 1.5 and repeats its first point to
    // close. It lies across all three inner breakpoint lines, so each of them has to break.
    for (const CVertex& p : {CVertex(0.5, 0.5, 0), CVertex(0.5, 1.5, 0), CVertex(2.5, 1.5, 0),
                             CVertex(2.5, 0.5, 0), CVertex(0.5, 0.5, 0)})
        hole.Add(p);
    surface->AddInnerTrimLoop(&hole);
    ASSERT_EQ(surface->GetTrimLoopCount(), 2);
    surface->UpdateDisplayCache();
    ASSERT_NE(surface->m_pDisplayCache, nullptr);
    const auto lines = SurfacePolylines(*surface->m_pDisplayCache);
    // u = 1 and u = 2 in two pieces each, v = 1 in two pieces, two loops.
    ASSERT_EQ(lines.size(), 8u);
    // The pieces come in rising order along each line, u lines before v lines. The line u = 1 runs
    // from 0 to 2 and loses the part from 0.5 to 1.5. The two loops at the end are counted but not
    // compared.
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
    // A colour that the net does not use, so the closing line can show whether this pen was
    // selected again after drawing.
    CPen own(PS_SOLID, 0, RGB(1, 2, 3));
    dc.SelectObject(&own);
    CDrawParams params;
    params.m_Mode = DRAW_CONTROL_NET;
    params.m_pTarget = &dc;
    surface->Draw(params);
    // Drawn by the test itself, not by the surface. MoveTo and LineTo take device points, so the
    // line ends at (5,5) without the scale of 10.
    dc.MoveTo(0, 0);
    dc.LineTo(5, 5);
    const std::string rows = " pen(solid,0,RGB(255,200,200))";
    const std::string columns = " pen(solid,0,RGB(200,200,255))";
    // Each patch draws its whole net before the next begins, so the shared border from (10,0) to
    // (10,10) appears twice, once for either patch.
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

TEST(ControlNet, NurbsNetRowsThenColumnsOnce)
{
    // Order 2 by 2, 2 x 1 spans: 3 points per row, 2 rows.
    const double ku[5] = {0, 0, 1, 2, 2};
    const double kv[4] = {0, 0, 1, 1};
    // Each row packs its points as x, y, z triples, 3 * 3 = 9 values.
    const double row0[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    const double row1[9] = {0, 1, 0, 1, 1, 0, 2, 1, 0};
    const double* rows[2] = {row0, row1};
    CNurbsSurf surface(2, 1, 2, 2, ku, kv, nullptr, rows, nullptr, CString("Net"));
    CRecordingDC device;
    CDC3D dc(&device);
    dc.m_matView[0][0] = dc.m_matView[1][1] = 10.0;
    CPen own(PS_SOLID, 0, RGB(1, 2, 3));
    dc.SelectObject(&own);
    CDrawParams params;
    params.m_Mode = DRAW_CONTROL_NET;
    params.m_pTarget = &dc;
    surface.Draw(params);
    dc.MoveTo(0, 0);
    dc.LineTo(5, 5);
    const std::string r = " pen(solid,0,RGB(255,200,200))";
    const std::string c = " pen(solid,0,RGB(200,200,255))";
    // Unlike the Bezier surface, the net is drawn as a whole: 2 rows of 2 segments, then 3 columns
    // of 1, with no border drawn twice. The eighth line is the test's own.
    EXPECT_EQ(device.Lines(), (std::vector<std::string>{
                                  "Line (0,0) (10,0)" + r,
                                  "Line (10,0) (20,0)" + r,
                                  "Line (0,10) (10,10)" + r,
                                  "Line (10,10) (20,10)" + r,
                                  "Line (0,0) (0,10)" + c,
                                  "Line (10,0) (10,10)" + c,
                                  "Line (20,0) (20,10)" + c,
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
    // Without patches the test's own line is the sole record, and its pen shows that the selection
    // is as it was before Draw.
    EXPECT_EQ(device.Lines(), (std::vector<std::string>{"Line (0,0) (5,5) pen(solid,0,RGB(1,2,3))"}));
}

namespace {

// A context that records device points of model points scaled by 100.
struct ParamDrawing {
    CRecordingDC device;
    CDC3D dc{&device};
    ParamDrawing() { dc.m_matView[0][0] = dc.m_matView[1][1] = 100.0; }
    const std::vector<CDrawRecord>& Records() const { return device.GetRecords(); }
};

void ExpectStartAndEnd(const ParamDrawing& d, LONG x0, LONG y0, LONG x1, LONG y1)
{
    // In a helper ASSERT returns from the helper and not from the test, so tests that go on to
    // index the records check their number themselves.
    ASSERT_FALSE(d.Records().empty());
    EXPECT_EQ(d.Records().front().points.front().x, x0);
    EXPECT_EQ(d.Records().front().points.front().y, y0);
    EXPECT_EQ(d.Records().back().points.back().x, x1);
    EXPECT_EQ(d.Records().back().points.back().y, y1);
}

} // namespace

TEST(ParamDraw, IsoLineSamplesTenStepsPerSpanFromItsStart)
{
    // One patch in u and three in v, cubic both ways, so the lines are really sampled and not
    // shortened to one segment.
    auto surface = FlatGrid(1, 3, 4, 4);
    ParamDrawing d;
    surface->DrawIsoLineU(0.5, 0.25, 2.5, TRUE, &d.dc);
    // 8 samples in the first span (0.75 of it), 11 in the second, 6 in the third.
    ASSERT_EQ(d.Records().size(), 25u);
    ExpectStartAndEnd(d, 50, 25, 50, 250);
    EXPECT_EQ(d.Records()[7].points.back().y, 100) << "the first span ends at its 8th sample";
    // Index 8 + 11 - 1 = 18 is the last segment of the second span.
    EXPECT_EQ(d.Records()[18].points.back().y, 200) << "the second after 11 more";

    // Backwards the same spans are walked in the other order.
    ParamDrawing back;
    surface->DrawIsoLineU(0.5, 2.5, 0.25, TRUE, &back.dc);
    ASSERT_EQ(back.Records().size(), 25u);
    ExpectStartAndEnd(back, 50, 250, 50, 25);

    // Without withStart the line continues from the current position.
    ParamDrawing on;
    on.dc.MoveTo3D(CVertex(0, 0, 0));
    surface->DrawIsoLineU(0.5, 0.25, 2.5, FALSE, &on.dc);
    // The count stays at 25 because withStart only decides whether there is a move to the start;
    // here the first segment runs from (0,0) to the first sample instead.
    ASSERT_EQ(on.Records().size(), 25u);
    ExpectStartAndEnd(on, 0, 0, 50, 250);
}

TEST(ParamDraw, ALinearPatchDirectionIsOneSegment)
{
    // Cubic in u but linear in v, so the two directions of one patch must be sampled differently.
    auto surface = FlatGrid(3, 1, 4, 2);
    ParamDrawing alongV;
    surface->DrawIsoLineU(0.5, 0.0, 1.0, TRUE, &alongV.dc);
    ASSERT_EQ(alongV.Records().size(), 1u);
    ExpectStartAndEnd(alongV, 50, 0, 50, 100);

    ParamDrawing alongU;
    surface->DrawIsoLineV(0.5, 0.0, 1.0, TRUE, &alongU.dc);
    EXPECT_EQ(alongU.Records().size(), 11u) << "cubic in u";
}

TEST(ParamDraw, RegionWithEqualUDrawsTheIsoLine)
{
    auto surface = FlatGrid(2, 3, 3, 3);
    ParamDrawing region;
    surface->DrawRegion(1.5, 0.25, 1.5, 2.5, TRUE, &region.dc);
    ParamDrawing iso;
    surface->DrawIsoLineU(1.5, 0.25, 2.5, TRUE, &iso.dc);
    EXPECT_EQ(region.device.Lines(), iso.device.Lines());
    // Two empty recordings would compare equal, so this makes sure that something was drawn.
    EXPECT_FALSE(iso.Records().empty());
}

TEST(ParamDraw, RegionWalksThePatchesToItsEnd)
{
    struct Case {
        const char* name;
        std::vector<double> knotsU; // empty: uniform 0 .. 3
        CVertex from;
        CVertex to;
        size_t segments; // one in each bilinear patch crossed
    };
    const Case cases[] = {
        {"uniform, up", {}, CVertex(0.2, 0.1, 0), CVertex(2.9, 0.9, 0), 3},
        {"uniform, down", {}, CVertex(2.9, 0.9, 0), CVertex(0.2, 0.1, 0), 3},
        {"from and to breakpoints", {}, CVertex(1.0, 0.0, 0), CVertex(3.0, 1.0, 0), 2},
        {"breakpoints not whole numbers", {0.0, 0.4, 1.7, 2.6}, CVertex(0.1, 0.2, 0), CVertex(2.5, 0.8, 0), 3},
        {"not whole numbers, down", {0.0, 0.4, 1.7, 2.6}, CVertex(2.5, 0.8, 0), CVertex(0.1, 0.2, 0), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = FlatGrid(3, 1, 2, 2);
        if (!c.knotsU.empty()) {
            // The array carries no length, so it has to hold one knot more than there are patches:
            // 4 for the 3 patches.
            ASSERT_TRUE(surface->SetKnotsU(c.knotsU.data()));
        }
        ParamDrawing d;
        surface->DrawRegion(c.from.x, c.from.y, c.to.x, c.to.y, TRUE, &d.dc);
        // The ends are evaluated because x no longer equals u once the knots change: 0.1 in the
        // span from 0 to 0.4 is a quarter of the first patch, so x is 0.25.
        const CVertex start = surface->PointAt(c.from.x, c.from.y);
        const CVertex end = surface->PointAt(c.to.x, c.to.y);
        ASSERT_FALSE(d.Records().empty());
        EXPECT_EQ(d.Records().size(), c.segments);
        ExpectStartAndEnd(d, LONG(std::lround(100 * start.x)), LONG(std::lround(100 * start.y)),
                          LONG(std::lround(100 * end.x)), LONG(std::lround(100 * end.y)));
    }
}

TEST(ParamDraw, ParamPolylineJoinsItsSegments)
{
    auto surface = FlatGrid(2, 2, 2, 2);
    CVertexArray params;
    for (const CVertex& p : {CVertex(0.5, 0.5, 0), CVertex(1.5, 0.5, 0), CVertex(1.5, 1.5, 0)})
        params.Add(p);
    ParamDrawing d;
    surface->DrawParamPolyline(params, &d.dc);
    // Each leg crosses a breakpoint at 1 and gives one segment per bilinear patch, 2 + 2 = 4. The
    // second leg starts where the first ended, with no segment of no length between them.
    EXPECT_EQ(d.device.Lines(), (std::vector<std::string>{
                                    "Line (50,50) (100,50) pen(solid,0,RGB(0,0,0))",
                                    "Line (100,50) (150,50) pen(solid,0,RGB(0,0,0))",
                                    "Line (150,50) (150,100) pen(solid,0,RGB(0,0,0))",
                                    "Line (150,100) (150,150) pen(solid,0,RGB(0,0,0))",
                                }));
    CVertexArray one;
    one.Add(CVertex(0.5, 0.5, 0));
    ParamDrawing none;
    // One point makes no leg, so nothing is drawn.
    surface->DrawParamPolyline(one, &none.dc);
    EXPECT_TRUE(none.Records().empty());
}

TEST(ParamDraw, CollectingGivesTheDrawnPointsAtARunningIndex)
{
    auto surface = FlatGrid(1, 1, 4, 4);
    const CPatch& patch = *surface->GetPatch(0);
    CVertexArray out;
    // Already in the array before collecting; index starts at 1 so that the samples go in behind
    // this point.
    out.Add(CVertex(9, 9, 9));
    int index = 1;
    patch.CollectIsoLineU(0.5, 0.0, 0.5, TRUE, out, index);
    // The point already there, the start asked for by TRUE, and 6 samples for half a span: 1 + 1 +
    // 6 = 8 is the next free index.
    ASSERT_EQ(index, 1 + 1 + 6);
    ASSERT_EQ(out.GetSize(), 8);
    EXPECT_EQ(out[1], patch.PointAtSnapped(0.5, 0.0));
    EXPECT_EQ(out[7], patch.PointAtSnapped(0.5, 0.5));
    patch.CollectIsoLineV(0.5, 0.0, 1.0, FALSE, out, index);
    // FALSE leaves out the start, so a full span adds its 11 samples and the index goes from 8 to
    // 19. The start is then up to the caller, usually as the end of the piece before.
    EXPECT_EQ(index, 8 + 11);
    patch.CollectSegment(0.0, 0.0, 1.0, 0.5, FALSE, out, index);
    EXPECT_EQ(index, 19 + 11);
    // The array grows along with the index, so both end at 30 and the last sample is at 29.
    EXPECT_EQ(out.GetSize(), 30);
    EXPECT_EQ(out[29], patch.PointAtSnapped(1.0, 0.5));

    auto bilinear = FlatGrid(1, 1, 2, 2);
    CVertexArray two;
    int at = 0;
    bilinear->GetPatch(0)->CollectSegment(0.0, 0.0, 1.0, 1.0, TRUE, two, at);
    // The start asked for by TRUE and the end are the two points.
    EXPECT_EQ(at, 2) << "a bilinear patch gives the end alone";
}
