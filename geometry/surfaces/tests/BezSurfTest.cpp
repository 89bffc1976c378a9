// Bezier patches and surfaces: nets, side addressing, the patch grid,
// control nets, closed flags, continuity, boxes and centroids.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "platform/CArray.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <numbers>

using namespace bezier_test;

namespace {

// One unit of x is a full turn and y becomes the height z. Column x = 1 falls on column x = 0 only
// up to rounding, since sin(2 pi) is not exactly 0 in doubles, so a surface sampled from it closes
// within a tolerance, not exactly.
CVertex CylinderPoint(double x, double y)
{
    const double a = 2.0 * std::numbers::pi * x;
    return CVertex(std::cos(a), std::sin(a), y);
}

// Compares exactly, without a tolerance. That holds because the expected bounds are small numbers
// such as 0.5 or 3 that the sampled control points hit without rounding.
void ExpectBox(const CBox3D& box, double x0, double y0, double z0, double x1, double y1, double z1)
{
    EXPECT_EQ(box.xmin, x0);
    EXPECT_EQ(box.ymin, y0);
    EXPECT_EQ(box.zmin, z0);
    EXPECT_EQ(box.xmax, x1);
    EXPECT_EQ(box.ymax, y1);
    EXPECT_EQ(box.zmax, z1);
}

TEST(BezierPatch, AllocateCopyAndAssign)
{
    CPatch empty;
    EXPECT_EQ(empty.GetCountU(), 0);
    EXPECT_EQ(empty.GetNet(), nullptr);
    CPatch p = SamplePatch(4, 3, 0.0, 0.0, Wavy);
    EXPECT_EQ(p.GetDegreeU(), 3);
    EXPECT_EQ(p.GetDegreeV(), 2);
    EXPECT_EQ(p.GetPointCount(), 12);
    // The rows follow each other in one block.
    EXPECT_EQ(p.GetNet()[1], p.GetNet()[0] + 4);
    CPatch copy(p);
    ExpectSamePatch(copy, p);
    // Writing to the copy must not reach p, so each patch needs a net of its own.
    copy.SetControlPoint(1, 1, ORIGIN);
    EXPECT_NE(p.GetControlPoint(1, 1), ORIGIN);
    // Self-assignment has to leave a patch that can still be assigned to; the next line then
    // brings back the point changed above.
    copy = copy;
    copy = p;
    ExpectSamePatch(copy, p);
    // Counts from 0 to 17 are accepted, others refused with the patch kept.
    for (int bad : {-1, CPatch::MAX_COUNT + 1}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(copy.Allocate(bad, 2), CInvalidArgException);
        EXPECT_THROW(copy.Allocate(2, bad), CInvalidArgException);
        ExpectSamePatch(copy, p);
    }
    // The largest net is 17 x 17 = 289 points.
    copy.Allocate(CPatch::MAX_COUNT, CPatch::MAX_COUNT);
    EXPECT_EQ(copy.GetPointCount(), 289);
    // One zero count is enough to leave no points, and the net pointer is then null again, as in a
    // default-constructed patch.
    copy.Allocate(0, 5);
    EXPECT_EQ(copy.GetPointCount(), 0);
    EXPECT_EQ(copy.GetNet(), nullptr);
}

TEST(BezierPatch, ConstructedFromRows)
{
    // A 5 x 4 net as rows; patches cut from it with offsets.
    CVertex storage[4][5];
    // The same points are offered in two forms: row pointers into storage, and a matrix that owns
    // its rows. Both constructors must cut the same patch from them.
    const CVertex* rows[4];
    CVertexMatrix matrix;
    for (int r = 0; r < 4; ++r) {
        auto row = std::make_unique<CVertexArray>();
        for (int c = 0; c < 5; ++c) {
            storage[r][c] = CVertex(c, r, c * r);
            row->Add(storage[r][c]);
        }
        rows[r] = storage[r];
        matrix.Add(std::move(row));
    }
    // The two numbers are degrees, not counts: 4 and 3 give 5 x 4 points.
    const CPatch whole(rows, 4, 3);
    EXPECT_EQ(whole.GetCountU(), 5);
    EXPECT_EQ(whole.GetControlPoint(4, 3), storage[3][4]);
    // With four numbers the offsets come first, column then row, followed by the two degrees. Here
    // columns 2 to 4 and rows 1 to 3 are taken, which ends exactly at the last point of the 5 x 4
    // net.
    const CPatch part(rows, 2, 1, 2, 2);
    const CPatch fromMatrix(matrix, 2, 1, 2, 2);
    ASSERT_EQ(part.GetCountU(), 3);
    ASSERT_EQ(part.GetCountV(), 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(part.GetControlPoint(i, j), storage[1 + j][2 + i]);
    ExpectSamePatch(fromMatrix, part);
}

TEST(BezierPatch, SideIndexTable)
{
    // Bit 1 of a side code picks a column with j running along v, and bit 2 a row with j running
    // along u. Bit 4 takes the start instead of the end, and bit 8 moves one line inward. Code 14
    // = 2 + 4 + 8 with j = 3 thus gives row 0 + 1 and column 3. Unequal counts 4 and 3 make a
    // mix-up of the directions show.
    const CPatch p = SamplePatch(4, 3, 0.0, 0.0, Plane);
    struct Case {
        int side;
        int j;
        int result;
        int column;
        int row;
    };
    const Case cases[] = {
        {1, 2, 1, 3, 2},   {1, 3, 0, -1, -1}, // along v: j < v count 3
        {2, 3, 1, 3, 2},   {2, 4, 0, -1, -1}, // along u: j < u count 4
        {5, 0, 1, 0, 0},   {6, 1, 1, 1, 0},   {9, 1, 1, 2, 1},   {10, 2, 1, 2, 1},
        {13, 2, 1, 1, 2},  {14, 3, 1, 3, 1},  {0, 2, 1, 2, 2},   {0, 3, 0, -1, -1},
        {5, -1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + " j " + std::to_string(c.j));
        // Reset for every case: a refused index must return 0 and leave both outputs at -1.
        int column = -1;
        int row = -1;
        EXPECT_EQ(p.SideIndex(c.side, c.j, column, row), c.result);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
    // Side points and the outward direction across the edge.
    EXPECT_EQ(p.GetSidePoint(1 | 8, 1), p.GetControlPoint(3, 1));
    // The tangent is the edge point minus its inner neighbour, without the degree as a factor: 1 -
    // 2/3 in u here, and 0 - 1/2 in v for the start row below. Only the thirds need a tolerance.
    const CVektor out = p.GetSideTangent(1, 1);
    EXPECT_NEAR(out.x, 1.0 / 3.0, 1e-15);
    EXPECT_EQ(out.y, 0.0);
    const CVektor down = p.GetSideTangent(6, 2);
    EXPECT_EQ(down.x, 0.0);
    EXPECT_EQ(down.y, -0.5);
}

TEST(BezierPatch, BoxZRangeAndCentroid)
{
    CPatch p = SamplePatch(3, 2, 0.0, 0.0, Plane);
    // Only the middle column leaves the plane, so the corners stay the unit square at z = 0 while
    // the box and the z range grow.
    p.SetControlPoint(1, 0, CVertex(0.5, 0.0, -2.0));
    p.SetControlPoint(1, 1, CVertex(0.5, 1.0, 3.0));
    ExpectBox(p.GetControlBox(), 0, 0, -2, 1, 1, 3);
    // Both start above the patch. A function that merely widened the given range would leave zmax
    // at 9, so this shows that the values are overwritten.
    double zmin = 9.0;
    double zmax = 9.0;
    p.GetZRange(zmin, zmax);
    EXPECT_EQ(zmin, -2.0);
    EXPECT_EQ(zmax, 3.0);
    CVertex c;
    double area = 0.0;
    // The raised middle column does not count here: area and centroid are those of the flat unit
    // square. A plain mean over the six points would give z = (3 - 2) / 6 instead of 0.
    p.ApproxCentroid(c, area);
    EXPECT_DOUBLE_EQ(area, 1.0);
    EXPECT_DOUBLE_EQ(c.x, 0.5);
    EXPECT_DOUBLE_EQ(c.y, 0.5);
    EXPECT_DOUBLE_EQ(c.z, 0.0);
    // The segment is tested against the control box, not the surface. At y = 0.5 it runs through
    // the box; at y = 5 it passes beside it.
    EXPECT_EQ(p.ControlBoxClipsSegment(CEdge(CVertex(-1, 0.5, 0), CVertex(2, 0.5, 0))), 1);
    EXPECT_EQ(p.ControlBoxClipsSegment(CEdge(CVertex(-1, 5, 0), CVertex(2, 5, 0))), 0);
}

// ---------------------------------------------------------------- surface

TEST(BezierSurface, EdgeCases)
{
    // Without patches: the base box, the origin, an untouched z range and
    // both flags 1.
    {
        SCOPED_TRACE("without patches");
        CBezSurf s;
        EXPECT_TRUE(s.GetBoundingBox().IsEmpty());
        EXPECT_EQ(s.GetCentroid(), ORIGIN);
        double zmin = 7.0;
        double zmax = 8.0;
        s.GetZRange(zmin, zmax);
        EXPECT_EQ(zmin, 7.0);
        EXPECT_EQ(zmax, 8.0);
        s.UpdateClosedU();
        s.UpdateClosedV();
        EXPECT_EQ(s.IsClosedU(), 1);
        EXPECT_EQ(s.IsClosedV(), 1);
        EXPECT_EQ(s.GetOrderU(), 0);
        EXPECT_EQ(s.NewControlNet(), nullptr);
        // One variable can take both local parameters, as only the null result matters here.
        double t = 0.0;
        EXPECT_EQ(s.FindPatch(0.0, 0.0, &t, &t), nullptr);
        EXPECT_EQ(s.PointAt(0.5, 0.5), ORIGIN);
    }
    {
        SCOPED_TRACE("one patch column closing on itself");
        // The single patch column covers x from 0 to 1, a full turn, so its first and last control
        // columns coincide. Along v the height runs from 0 to 2, which leaves that direction open.
        const auto s = Grid(1, 2, 5, 3, CylinderPoint);
        EXPECT_EQ(s->IsClosedU(), 1);
        EXPECT_EQ(s->IsClosedV(), 0);
        // A column moved by more than 1e-6 opens it, by less it stays.
        auto moved = std::make_unique<CBezSurf>(*s);
        // The indices are patch, column and row within the patch. Both moves start from the
        // untouched point of s, so the offsets 2e-6 and 0.5e-6 do not add up. The flag is read
        // only after UpdateClosedU has compared the columns again.
        moved->SetControlPoint(0, 0, 1, s->GetControlPoint(0, 0, 1) + CVektor(0, 0, 2e-6));
        moved->UpdateClosedU();
        EXPECT_EQ(moved->IsClosedU(), 0);
        moved->SetControlPoint(0, 0, 1, s->GetControlPoint(0, 0, 1) + CVektor(0, 0, 0.5e-6));
        moved->UpdateClosedU();
        EXPECT_EQ(moved->IsClosedU(), 1);
        // The top corner of the last patch row is not compared.
        moved->SetControlPoint(1, 0, 2, CVertex(9, 9, 9));
        moved->UpdateClosedU();
        EXPECT_EQ(moved->IsClosedU(), 1);
    }
    {
        SCOPED_TRACE("first and last patch with different v counts");
        // The cylinder in two halves: the seam points coincide.
        const auto r = Record(
            2, 1, [](int, int) { return 3; }, [](int iu, int) { return iu == 0 ? 3 : 4; },
            [](double x, double y) { return CylinderPoint(x / 2, y); });
        CBezSurf s(*r);
        // The seam does meet geometrically, but border columns of 3 and 4 points cannot be paired
        // one by one, so the surface counts as open.
        EXPECT_LT(PointDistance(s.GetControlPoint(0, 0, 0), s.GetControlPoint(1, 2, 0)), 1e-12);
        EXPECT_EQ(s.IsClosedU(), 0);
    }
    {
        SCOPED_TRACE("continuity across patches of different degrees");
        // v counts 3 and 4 sampled from a curved function: the shared edge
        // differs inside and meets at its ends.
        const auto s = std::make_unique<CBezSurf>(
            *Record(2, 1, [](int, int) { return 3; }, [](int iu, int) { return iu == 0 ? 3 : 4; }, Wavy));
        EXPECT_EQ(s->CheckPatchContinuity(), 1);
        auto broken = std::make_unique<CBezSurf>(*s);
        // Row 3 is the last of the 4 rows in patch 1, hence an end of the shared edge. Ends are
        // compared even when the v counts differ.
        broken->SetControlPoint(1, 0, 3, CVertex(5, 5, 5));
        EXPECT_EQ(broken->CheckPatchContinuity(), 0);
        // Equal degrees compare every point of the edge.
        const auto even = Grid(2, 2, 3, 3);
        EXPECT_EQ(even->CheckPatchContinuity(), 1);
        auto inner = std::make_unique<CBezSurf>(*even);
        // Patch 3 is the upper right one, and its point (0, 1) lies in the middle of the edge
        // shared with patch 2. The ends still meet, so only the point-by-point comparison finds
        // the gap of 1e-3.
        inner->SetControlPoint(3, 0, 1, inner->GetControlPoint(3, 0, 1) + CVektor(0, 0, 1e-3));
        EXPECT_EQ(inner->CheckPatchContinuity(), 0);
    }
    {
        SCOPED_TRACE("FindPatch on breakpoints");
        const auto s = Grid(3, 2, 4, 4);
        double u = -1.0;
        double t = -1.0;
        // At the end of the range no patch follows, so the last one is returned with local
        // parameters 1. An inner breakpoint belongs to the patch that starts there, with local
        // parameters 0, as the call for (1, 1) shows.
        EXPECT_EQ(s->FindPatch(3.0, 2.0, &u, &t), s->GetPatchAt(2, 1));
        EXPECT_EQ(u, 1.0);
        EXPECT_EQ(t, 1.0);
        EXPECT_EQ(s->FindPatch(1.0, 1.0, &u, &t), s->GetPatchAt(1, 1));
        EXPECT_EQ(u, 0.0);
        EXPECT_EQ(t, 0.0);
        // The overloads taking a pair read u first: 2.5 lies halfway through column 2, and 0.5 in
        // patch row 0.
        const double uv[2] = {2.5, 0.5};
        EXPECT_EQ(s->PatchAt(uv), s->GetPatchAt(2, 0));
        EXPECT_EQ(s->FindPatch(uv, &u, &t), s->GetPatchAt(2, 0));
        EXPECT_EQ(u, 0.5);
    }
    {
        SCOPED_TRACE("NewControlRow with j = -1");
        const auto s = Grid(2, 3, 4, 3);
        // The first argument is the patch column and -1 means its last control column, here 3.
        // Three patches of 3 points share their joints, giving 3 * 2 + 1 = 7 points. The caller
        // owns the array.
        std::unique_ptr<CVertexArray> row(s->NewControlRow(1, -1));
        ASSERT_EQ(row->GetSize(), 7);
        for (int iv = 0; iv < 3; ++iv)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(row->GetAt(2 * iv + k), s->GetControlPoint(1 + 2 * iv, 3, k));
        // The same along u: patch row 2, last control row, 2 * 3 + 1 = 7 points. Index 3 is the
        // joint, which is column 0 of patch 5 (1 + 2 * 2).
        std::unique_ptr<CVertexArray> across(s->NewControlRowU(2, -1));
        ASSERT_EQ(across->GetSize(), 7);
        EXPECT_EQ(across->GetAt(6), s->GetControlPoint(5, 3, 2));
        EXPECT_EQ(across->GetAt(3), s->GetControlPoint(5, 0, 2));
    }
    // The surface is already in Bezier form, so the tolerance must not change the result, neither
    // at 0 nor at a huge value.
    for (double tolerance : {0.0, 0.01, 1e9}) {
        SCOPED_TRACE("ToBezier with tolerance " + std::to_string(tolerance));
        auto s = Grid(2, 1, 3, 3);
        std::unique_ptr<CGeo> copy(s->ToBezier(tolerance));
        auto* bez = dynamic_cast<CBezSurf*>(copy.get());
        ASSERT_NE(bez, nullptr);
        ASSERT_EQ(bez->m_PatchCount, 2);
        ExpectSamePatch(*bez->GetPatch(1), *s->GetPatch(1));
        EXPECT_NE(bez->GetPatch(1), s->GetPatch(1));
        // Destroying the source before reading the copy shows that the copy does not borrow its
        // patches.
        s.reset();
        EXPECT_EQ(bez->GetPatch(1)->GetCountU(), 3);
    }
}

TEST(BezierSurface, BoundingBoxCentroidAndCopyGeo)
{
    const auto s = Grid(2, 3, 3, 2, Plane);
    ExpectBox(s->GetBoundingBox(), 0, 0, 0, 2, 3, 0);
    const CVertex c = s->GetCentroid();
    EXPECT_DOUBLE_EQ(c.x, 1.0);
    EXPECT_DOUBLE_EQ(c.y, 1.5);
    EXPECT_EQ(c.z, 0.0);
    // Points on shared borders count once per patch: 6 patches of 3 x 2 points.
    EXPECT_EQ(s->CountPatchPoints(), 36);
    EXPECT_EQ(s->IsBezSurf(), 1);
    EXPECT_EQ(s->IsSurface(), 1);
    std::unique_ptr<CGeo> copy(CopyGeo(*s));
    ASSERT_NE(dynamic_cast<CBezSurf*>(copy.get()), nullptr);
    ExpectBox(copy->GetBoundingBox(), 0, 0, 0, 2, 3, 0);
}

TEST(BezierSurface, ClassifyAndIntersectsWithoutMesh)
{
    const auto s = Grid(2, 2, 3, 3, Plane);
    const CEdge miss(CVertex(-1, -1, 5), CVertex(3, 3, 5));
    // This edge crosses the plane at (1, 1), the corner where all four patches meet, while the
    // other one stays at height 5 above them.
    const CEdge pass(CVertex(1, 1, -1), CVertex(1, 1, 1));
    EXPECT_EQ(s->Classify(miss), -1.0);
    EXPECT_EQ(s->Intersects(miss), 0);
    EXPECT_EQ(s->Classify(pass), 1.0);
    EXPECT_EQ(s->Intersects(pass), 1);
}

TEST(BezierSurface, SidePatches)
{
    // Patches are numbered iu + 3 * iv, and the side codes work as for control points: side 1 with
    // i = 1 is column 2, row 1, index 5. Bit 8 has no effect here, so code 9 gives the last
    // column. Code 0 yields patch 0 even for an i beyond both counts.
    const auto s = Grid(3, 2, 2, 2);
    struct Case {
        int side;
        int i;
        int index; // -1: null
    };
    const Case cases[] = {{1, 1, 5}, {2, 2, 5}, {5, 1, 3}, {6, 2, 2}, {9, 0, 2},
                          {0, 4, 0}, {1, 2, -1}, {6, 6, -1}, {5, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + " i " + std::to_string(c.i));
        EXPECT_EQ(s->GetSidePatch(c.side, c.i), c.index < 0 ? nullptr : s->GetPatch(c.index));
    }
}

TEST(BezierSurface, DegreeQueriesAndKnots)
{
    // u counts by column 2, 4; v counts by row 3, 5, 2, except patch (1, 2).
    auto r = Record(
        2, 3, [](int iu, int) { return iu == 0 ? 2 : 4; },
        [](int iu, int iv) { return iu == 1 && iv == 2 ? 6 : (iv == 0 ? 3 : (iv == 1 ? 5 : 2)); }, Wavy);
    CBezSurf s(*r);
    // The order returned here is the highest degree over the patches, one less than the largest
    // count. In v it is 5 because of the 6 points of patch (1, 2) alone.
    EXPECT_EQ(s.GetOrderU(), 3);
    EXPECT_EQ(s.GetOrderV(), 5);
    EXPECT_EQ(s.GetColumnMaxDegreeU(1), 3);
    EXPECT_EQ(s.GetRowMaxDegreeV(2), 5);
    EXPECT_EQ(s.GetRowMaxDegreeV(1), 4);
    // Summed over the patches of one column, so the odd patch changes only the sum of column 1:
    // its last term is 5 instead of 1.
    EXPECT_EQ(s.GetColumnDegreeSumV(0), 2 + 4 + 1);
    EXPECT_EQ(s.GetColumnDegreeSumV(1), 2 + 4 + 5);
    EXPECT_EQ(s.GetRowDegreeSumU(0), 1 + 3);
    EXPECT_EQ(s.GetPatchDegreeU(1, 0), 3);
    EXPECT_EQ(s.GetPatchDegreeV(1, 2), 5);
    std::unique_ptr<CByteArray> row(s.NewDegreeRowU(0));
    ASSERT_EQ(row->GetSize(), 2);
    EXPECT_EQ(row->GetAt(0), 1);
    EXPECT_EQ(row->GetAt(1), 3);
    std::unique_ptr<CByteArray> column(s.NewDegreeColumnV(1));
    ASSERT_EQ(column->GetSize(), 3);
    EXPECT_EQ(column->GetAt(0), 2);
    EXPECT_EQ(column->GetAt(1), 4);
    EXPECT_EQ(column->GetAt(2), 5);
    // The v count of patch (1, 2) depends on more than its row: no net.
    EXPECT_EQ(s.NewControlNet(), nullptr);
    EXPECT_EQ(s.NewControlMatrix(), nullptr);

    // Breakpoints number one more than the spans: 2 patch columns need 3 values, which is also the
    // length SetKnotsU reads from the array below.
    EXPECT_EQ(s.GetKnotCountU(), 3);
    EXPECT_EQ(s.GetKnotCountV(), 4);
    const double us[] = {0.0, 0.5, 2.0};
    ASSERT_TRUE(s.SetKnotsU(us));
    EXPECT_FALSE(s.m_KnotsU.IsUniform());
    // Resetting goes back to a spacing of 1 per patch, so the end parameter equals the number of
    // spans.
    s.ResetKnotsU();
    EXPECT_TRUE(s.m_KnotsU.IsUniform());
    EXPECT_EQ(s.m_KnotsU.GetSpanCount(), 2);
    EXPECT_EQ(s.m_KnotsU.GetEndParam(), 2.0);
    EXPECT_EQ(s.m_KnotsV.GetSpanCount(), 3);
}

TEST(BezierSurface, ControlNetAndMatrixOfARegularGrid)
{
    // Columns of u counts 4 and 2, rows of v counts 3 and 2.
    auto r = Record(
        2, 2, [](int iu, int) { return iu == 0 ? 4 : 2; }, [](int, int iv) { return iv == 0 ? 3 : 2; }, Wavy);
    CBezSurf s(*r);
    // Unlike the surface above, every count depends only on its column or its row, so the patches
    // fit into one rectangular net with each joint stored once.
    CVertex** net = s.NewControlNet();
    ASSERT_NE(net, nullptr);
    // Width 3 + 1 + 1 = 5, height 2 + 1 + 1 = 4.
    const CVertex expected[4][5] = {
        {Wavy(0, 0), Wavy(1.0 / 3, 0), Wavy(2.0 / 3, 0), Wavy(1, 0), Wavy(2, 0)},
        {Wavy(0, 0.5), Wavy(1.0 / 3, 0.5), Wavy(2.0 / 3, 0.5), Wavy(1, 0.5), Wavy(2, 0.5)},
        {Wavy(0, 1), Wavy(1.0 / 3, 1), Wavy(2.0 / 3, 1), Wavy(1, 1), Wavy(2, 1)},
        {Wavy(0, 2), Wavy(1.0 / 3, 2), Wavy(2.0 / 3, 2), Wavy(1, 2), Wavy(2, 2)},
    };
    for (int r2 = 0; r2 < 4; ++r2)
        for (int c = 0; c < 5; ++c)
            ExpectNear(net[r2][c], expected[r2][c], 1e-15, std::to_string(r2) + ", " + std::to_string(c));
    std::unique_ptr<CVertexMatrix> matrix(s.NewControlMatrix());
    ASSERT_EQ(matrix->GetSize(), 4);
    for (int r2 = 0; r2 < 4; ++r2) {
        ASSERT_EQ(matrix->GetAt(r2)->GetSize(), 5);
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(matrix->GetAt(r2)->GetAt(c), net[r2][c]);
    }
    // The caller releases the net, and only after the matrix has been compared with it.
    FreeRowArray(net);
}

TEST(BezierSurface, GeoListFromSurfaceList)
{
    CSurfaceList list;
    list.AddTail(Grid(1, 1, 2, 2));
    // The null entry must be skipped: three entries give two copies.
    list.AddTail(nullptr);
    list.AddTail(Grid(2, 1, 3, 3));
    CGeoList geo(list);
    ASSERT_EQ(geo.GetCount(), 2);
    POSITION pos = geo.GetHeadPosition();
    POSITION src = list.GetHeadPosition();
    for (int k = 0; k < 2; ++k) {
        CGeo* g = geo.GetNext(pos);
        CBezSurf* original = list.GetNext(src);
        // Steps over the null entry so that each copy is paired with its own source. One step is
        // enough because the list holds a single null.
        if (!original)
            original = list.GetNext(src);
        auto* copy = dynamic_cast<CBezSurf*>(g);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, original);
        EXPECT_EQ(copy->m_PatchCount, original->m_PatchCount);
        ExpectSamePatch(*copy->GetPatch(0), *original->GetPatch(0));
    }
    // The copies are separate objects, so deleting them leaves the source list intact.
    geo.DeleteAll();
}

TEST(BezierSurface, DebugPrintCounts)
{
    const auto s = Grid(3, 2, 4, 3);
    // The counts go to stderr, so capturing must start before the call. The expected text includes
    // the padding of the numbers.
    testing::internal::CaptureStderr();
    s->DebugPrintCounts();
    // 6 patches of 12 points; one rectangle loop of 5 points.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "NumPatches      :          6\n"
              "NumBezPoints    :         72\n"
              "NumParfaces     :          1\n"
              "NumParfacePoints:          5\n");
}

TEST(CRevolveAxis, CopiesLineAndValues)
{
    const CRevolveAxis axis(CLine(CVertex(1, 2, 3), VEC_Z), 0.5, 2.5, -1);
    const CRevolveAxis copy(axis);
    EXPECT_EQ(copy.m_Axis.m_Point, CVertex(1, 2, 3));
    EXPECT_EQ(copy.m_Axis.m_Direction.z, 1.0);
    EXPECT_EQ(copy.m_StartAngle, 0.5);
    EXPECT_EQ(copy.m_EndAngle, 2.5);
    EXPECT_EQ(copy.m_Orientation, -1);
}

} // namespace
