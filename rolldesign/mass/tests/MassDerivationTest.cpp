// Mass-distribution curves derived from meshes built here: section areas,
// envelopes, the cell grid, spreading, reduction, progress and cancel.
#include <gtest/gtest.h>

#include "MassTestSupport.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/mesh/tests/MeshTestSupport.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "rolldesign/mass/CCellArray.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/mass/MassDerivation.h"
#include "rolldesign/mass/MassProgress.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

using namespace mass_test;

namespace {

using Commands = std::vector<std::pair<int, INT_PTR>>;

// A closed mesh box [x0, x1] x [y0, y1] x [z0, z1] in a group named name.
std::unique_ptr<CGroupList> BoxGroup(double x0, double x1, double y0, double y1, double z0, double z1,
                                     const char* name = "Bar")
{
    std::vector<mesh_test::Facet> facets = mesh_test::CubeFacets();
    auto map = [&](CVertex& p) {
        p = CVertex(x0 + p.x * (x1 - x0), y0 + p.y * (y1 - y0), z0 + p.z * (z1 - z0));
    };
    for (auto& f : facets) {
        map(f.a);
        map(f.b);
        map(f.c);
    }
    auto mesh = std::make_unique<CTrirep>(mesh_test::Soup(facets));
    mesh->MergeCoincidentVertices();
    mesh->BuildNeighbours();
    auto group = std::make_unique<CGroupList>(CString(name));
    group->GetMembers().AddTail(std::unique_ptr<CGeo>(std::move(mesh)));
    return group;
}

// A closed polyline through the corners (y, z) of a rectangle at x = 0.
CVertexMatrix Rectangle(double y0, double y1, double z0, double z1, bool reversed = false)
{
    auto row = std::make_unique<CVertexArray>();
    const CVertex corners[5] = {{0, y0, z0}, {0, y1, z0}, {0, y1, z1}, {0, y0, z1}, {0, y0, z0}};
    for (int i = 0; i < 5; ++i)
        row->Add(corners[reversed ? 4 - i : i]);
    CVertexMatrix m;
    m.Add(std::move(row));
    return m;
}

// Test services: the message box, the host hooks and the progress list.
struct Services {
    CRecordingMessageBoxService boxes;
    CRecordingHostHooks hooks;
    CMessageBoxServiceScope boxScope{boxes};
    CHostHooksScope hookScope{hooks};
    Commands commands;
    Services() { SetMassProgressList(&commands); }
    ~Services()
    {
        SetMassProgressList(nullptr);
        g_Progress.Command(PROGRESS_RESET);
    }
    // The user presses Escape and confirms the cancel question.
    void CancelAtFirstPoll()
    {
        hooks.SetKeyDown(VK_ESCAPE, true);
        boxes.QueueAnswer(IDYES);
    }
    size_t Count(int code) const
    {
        return size_t(std::count_if(commands.begin(), commands.end(), [&](const auto& c) { return c.first == code; }));
    }
};

// Two sections of a 4 x 10 rectangle, step 2: 3 columns of width 4/3 and
// 2 rows of height 5 each.
CCellArray SmallGrid()
{
    CVertexArray lower, upper;
    lower.Add(CVertex(0, 0, 0));
    lower.Add(CVertex(4, 0, 0));
    upper.Add(CVertex(0, 10, 0));
    upper.Add(CVertex(4, 10, 0));
    const std::vector<const CVertexArray*> lows{&lower, &lower}, ups{&upper, &upper};
    return CCellArray(lows, ups, 2.0);
}

} // namespace

TEST(MassDerivation, SectionAreaAsTable)
{
    // A rectangle y -4 .. 16, z -2 .. 8 (20 x 10).
    struct Case {
        int side;
        BYTE method;
        bool reversed;
        double area;
    };
    const Case cases[] = {
        {15, 1, false, 200.0}, {4, 1, false, 32.0}, {5, 1, false, 32.0},  {6, 1, false, 128.0},
        {8, 1, false, 8.0},    {9, 1, false, 8.0},  {10, 1, false, 32.0}, {15, 1, true, 200.0},
        // The polygon formula: the rectangle runs counter-clockwise in (y, z),
        // which the formula measures negative.
        {15, 0, true, 200.0}, {15, 0, false, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " method " << int(c.method) << " reversed "
                                        << c.reversed);
        CMassenverteilung m;
        m.SetDeriveSettings(c.method, c.side, 10, 0, 1);
        EXPECT_NEAR(m.GetSectionArea(Rectangle(-4, 16, -2, 8, c.reversed)), c.area, 1e-9);
    }
    // Nothing measured stays at the floor.
    CMassenverteilung m;
    EXPECT_EQ(m.GetSectionArea(CVertexMatrix()), 0.001);
}

TEST(MassDerivation, XAxisCurveOfABox)
{
    Services services;
    auto box = BoxGroup(5, 105, -10, 10, -5, 5);
    CMassenverteilung m;
    m.SetDeriveSettings(1, 15, 40, 0, 1);
    m.InsertItem(0, CMasListItem());
    m.BuildMassDistributionX(*box);
    ASSERT_EQ(m.GetItems().GetSize(), 2);
    const CMasListItem& item = m.GetItems()[0];
    EXPECT_EQ(item.m_strName, "Bar");
    EXPECT_EQ(item.m_nKind, MASS_KIND_DERIVED);
    EXPECT_EQ(item.m_color, 0u);
    ASSERT_TRUE(item.m_pCurve);
    const CPoint2DArray& c = *item.m_pCurve;
    EXPECT_EQ(c.GetAt(0).x, 5.0);
    EXPECT_EQ(c.GetAt(c.GetSize() - 1).x, 105.0);
    EXPECT_EQ(item.m_dStartX, 5.0);
    for (INT_PTR i = 0; i < c.GetSize(); ++i)
        EXPECT_NEAR(c.GetAt(i).y, 200.0, 1e-6) << i;
    EXPECT_NEAR(item.m_dTotal, 20000.0, 200.0);
    EXPECT_EQ(services.boxes.GetBeeps(), std::vector<UINT>{MB_OK});
    ASSERT_FALSE(services.commands.empty());
    EXPECT_EQ(services.commands.back().first, PROGRESS_STOP);
}

TEST(MassDerivation, XAxisProgressSequence)
{
    Services services;
    auto box = BoxGroup(0, 30, 0, 2, 0, 2);
    CMassenverteilung m;
    m.SetDeriveSettings(1, 15, 3, 0, 1);
    m.BuildMassDistributionX(*box);
    const Commands expected = {
        {PROGRESS_RESET, 0}, {PROGRESS_SET_KIND, 22}, {PROGRESS_SET_STATUS_TEXT, 0}, {PROGRESS_SET_CANCEL_TEXT, 0},
        {PROGRESS_SET_RANGE, 5}, {PROGRESS_SET_POSITION, 0}, {PROGRESS_SET_STEP, 1}, {PROGRESS_START, 0},
        {PROGRESS_STEP, 0}, {PROGRESS_STEP, 0}, {PROGRESS_SET_POSITION, 0}, {PROGRESS_SET_RANGE, 3},
        {PROGRESS_STEP, 0}, {PROGRESS_QUERY_CANCEL, 0}, {PROGRESS_STEP, 0}, {PROGRESS_QUERY_CANCEL, 0},
        {PROGRESS_STEP, 0}, {PROGRESS_QUERY_CANCEL, 0}, {PROGRESS_STOP, 0},
    };
    EXPECT_EQ(services.commands, expected);
}

TEST(MassDerivation, XAxisNeedsASurfaceOrAMesh)
{
    Services services;
    AfxGetLanguageStringTable().Set(IDS_MASS_NO_GEOMETRY, "No geometry");
    CGroupList empty(CString("nothing"));
    CMassenverteilung m;
    m.BuildMassDistributionX(empty);
    EXPECT_EQ(m.GetItems().GetSize(), 0);
    ASSERT_EQ(services.boxes.GetCalls().size(), 1u);
    EXPECT_EQ(services.boxes.GetCalls()[0].text, "No geometry");
    EXPECT_TRUE(services.commands.empty());
}

TEST(MassDerivation, XAxisSideSelectionsFourAndFiveAgree)
{
    Services services;
    auto box = BoxGroup(0, 50, -4, 16, -2, 8);
    std::vector<std::vector<CPoint2D>> curves;
    for (int side : {4, 5, 8, 9}) {
        CMassenverteilung m;
        m.SetDeriveSettings(1, side, 10, 0, 1);
        m.BuildMassDistributionX(*box);
        const CPoint2DArray& c = *m.GetItems()[0].m_pCurve;
        curves.emplace_back();
        for (INT_PTR i = 0; i < c.GetSize(); ++i)
            curves.back().push_back(c.GetAt(i));
    }
    EXPECT_EQ(curves[0], curves[1]);
    EXPECT_EQ(curves[2], curves[3]);
    EXPECT_NEAR(curves[0][0].y, 32.0, 1e-6);
    EXPECT_NEAR(curves[2][0].y, 8.0, 1e-6);
}

TEST(MassDerivation, CancelInTheCutLoop)
{
    {
        Services services;
        services.CancelAtFirstPoll();
        auto box = BoxGroup(0, 100, -10, 10, -5, 5);
        CMassenverteilung m;
        m.SetDeriveSettings(1, 15, 10, 0, 1);
        m.BuildMassDistributionX(*box);
        // The item is added, with zeros after the first section.
        ASSERT_EQ(m.GetItems().GetSize(), 1);
        const CPoint2DArray& c = *m.GetItems()[0].m_pCurve;
        EXPECT_NEAR(c.GetAt(0).y, 200.0, 1e-6);
        EXPECT_EQ(c.GetAt(c.GetSize() - 1).y, 0.0);
        EXPECT_EQ(services.Count(PROGRESS_QUERY_CANCEL), 1u);
        EXPECT_EQ(services.commands.back().first, PROGRESS_STOP);
        EXPECT_EQ(services.boxes.GetBeeps(), std::vector<UINT>{MB_OK});
    }
    {
        Services services;
        services.CancelAtFirstPoll();
        auto box = BoxGroup(0, 100, -10, 10, -5, 5);
        CMassenverteilung m;
        m.SetDeriveSettings(1, 15, 10, 1, 1);
        m.BuildMassDistribution(*box);
        EXPECT_EQ(m.GetItems().GetSize(), 0); // nothing added
        EXPECT_EQ(services.Count(PROGRESS_QUERY_CANCEL), 1u);
        EXPECT_EQ(services.commands.back().first, PROGRESS_STOP);
        EXPECT_EQ(services.boxes.GetBeeps(), std::vector<UINT>{MB_OK});
    }
}

TEST(MassDerivation, PolygonCurveOfABox)
{
    // A box 100 x 4 x 2 along x: area 8, volume 800. With 200 sections the
    // cells lie 0.5 apart, well inside the spreading width (h = 1).
    for (BYTE direct : {BYTE(1), BYTE(0)}) {
        SCOPED_TRACE(testing::Message() << "direct " << int(direct));
        Services services;
        auto box = BoxGroup(0, 100, -2, 2, -1, 1, "");
        CMassenverteilung m;
        const int n = 200;
        m.SetDeriveSettings(1, 15, n, 1, direct);
        CVertexArray polygon;
        polygon.Add(CVertex(0, 0, 0));
        polygon.Add(CVertex(100, 0, 0));
        m.SetPolygon(polygon);
        m.BuildMassDistribution(*box);
        ASSERT_EQ(m.GetItems().GetSize(), 1);
        const CMasListItem& item = m.GetItems()[0];
        EXPECT_EQ(item.m_strName, "Spine");
        EXPECT_EQ(item.m_nKind, MASS_KIND_DERIVED);
        EXPECT_EQ(item.m_dStartX, 0.0);
        EXPECT_NEAR(item.m_dTotal, 800.0, 8.0);
        const CPoint2DArray& c = *item.m_pCurve;
        EXPECT_EQ(c.GetAt(0).x, 0.0);
        EXPECT_NEAR(c.GetAt(c.GetSize() - 1).x, 100.0, 1e-6);
        // Away from the ends the curve is the section's area.
        for (INT_PTR i = 0; i < c.GetSize(); ++i) {
            if (c.GetAt(i).x > 5.0 && c.GetAt(i).x < 95.0) {
                EXPECT_NEAR(c.GetAt(i).y, 8.0, 0.16) << c.GetAt(i).x;
            }
        }
        // The range: A (no surface: n) + 3n + 8, and 2n + 1 more for the
        // level computation.
        const INT_PTR range = direct ? n + 3 * n + 8 : n + 2 * n + 1 + 3 * n + 8;
        EXPECT_EQ(services.commands[4], std::make_pair(int(PROGRESS_SET_RANGE), range));
        EXPECT_EQ(services.commands.back().first, PROGRESS_STOP);
        EXPECT_EQ(services.boxes.GetBeeps(), std::vector<UINT>{MB_OK});
    }
}

TEST(MassDerivation, EnvelopeClosesAGapToZeroThickness)
{
    // Two pieces x 0 .. 10 and 20 .. 30, y 0 .. 4, the axis +Z (no frame
    // change).
    CVertexMatrix pieces;
    for (double x0 : {0.0, 20.0}) {
        auto row = std::make_unique<CVertexArray>();
        for (const CVertex& p : {CVertex(x0, 0, 0), CVertex(x0 + 10, 0, 0), CVertex(x0 + 10, 4, 0),
                                 CVertex(x0, 4, 0), CVertex(x0, 0, 0)})
            row->Add(p);
        pieces.Add(std::move(row));
    }
    CMassenverteilung m;
    const auto env = m.GetSectionEnvelope(&pieces, VEC_Z);
    ASSERT_NE(env, nullptr);
    const CVertexArray& lower = *env->GetAt(0);
    const CVertexArray& upper = *env->GetAt(1);
    ASSERT_EQ(lower.GetSize(), 6);
    ASSERT_EQ(upper.GetSize(), 6);
    const double xs[6] = {0.0, 10.0, 10.0 + 0.001 * 9.99, 20.0 - 0.01, 20.0, 30.0};
    const double thickness[6] = {4, 4, 0, 0, 4, 4};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(lower.GetAt(i).x, xs[i], 1e-12);
        EXPECT_EQ(upper.GetAt(i).x, lower.GetAt(i).x);
        EXPECT_NEAR(upper.GetAt(i).y - lower.GetAt(i).y, thickness[i], 1e-12);
    }
    EXPECT_NEAR(lower.GetAt(2).y, 2.0, 1e-12);
    EXPECT_EQ(m.GetSectionEnvelope(nullptr, VEC_Z), nullptr);
}

TEST(MassDerivation, EnvelopeSideSelections)
{
    // A rectangle x -10 .. -2, y -1 .. 3 (axis +Z).
    CVertexMatrix left;
    auto row = std::make_unique<CVertexArray>();
    for (const CVertex& p : {CVertex(-10, -1, 0), CVertex(-2, -1, 0), CVertex(-2, 3, 0), CVertex(-10, 3, 0),
                             CVertex(-10, -1, 0)})
        row->Add(p);
    left.Add(std::move(row));
    CMassenverteilung m;
    // Wholly on the excluded side: no material.
    m.SetDeriveSettings(1, 6, 10, 1, 1);
    EXPECT_EQ(m.GetSectionEnvelope(&left, VEC_Z), nullptr);
    // The upper half: the lower curve flattened onto 0.
    m.SetDeriveSettings(1, 4, 10, 1, 1);
    auto env = m.GetSectionEnvelope(&left, VEC_Z);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetAt(0)->GetAt(0).y, 0.0);
    EXPECT_EQ(env->GetAt(1)->GetAt(0).y, 3.0);
    // The lower half: the upper curve flattened.
    m.SetDeriveSettings(1, 8, 10, 1, 1);
    env = m.GetSectionEnvelope(&left, VEC_Z);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetAt(0)->GetAt(0).y, -1.0);
    EXPECT_EQ(env->GetAt(1)->GetAt(0).y, 0.0);
}

TEST(MassDerivation, GridCellsDoubleBeyondTheCap)
{
    struct Case {
        double width;     // x extent of the one section with material
        double factor;    // expected size factor of the cells
    };
    // 1000 sections, height extent 50: 1000 x 11 x 1000 cells exceed the
    // cap, 500 x 6 x 1000 do not; 4000 columns need four times the step.
    const Case cases[] = {{999.0, 2.0}, {3999.0, 4.0}, {99.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CVertexArray lower, upper;
        lower.Add(CVertex(0, 0, 0));
        lower.Add(CVertex(c.width, 0, 0));
        upper.Add(CVertex(0, 50, 0));
        upper.Add(CVertex(c.width, 50, 0));
        std::vector<const CVertexArray*> lows(1000, nullptr), ups(1000, nullptr);
        lows[3] = &lower;
        ups[3] = &upper;
        CCellArray cells(lows, ups, 1.0);
        const double columns = std::floor(c.width / c.factor) + 1.0;
        const double rows = std::floor(50.0 / (5.0 * c.factor)) + 1.0;
        const CVektor size = cells.GetCellSize();
        EXPECT_EQ(size.x, 1.0);
        EXPECT_DOUBLE_EQ(size.y, c.width / columns);
        EXPECT_DOUBLE_EQ(size.z, 50.0 / rows);
        // The section's material is all there.
        double volume = 0.0;
        for (INT_PTR i = 0; i < cells.GetSize(); ++i) {
            EXPECT_EQ(cells[i].section, 3);
            volume += cells[i].volume;
        }
        EXPECT_NEAR(volume, c.width * 50.0, 1e-6 * c.width * 50.0);
    }
}

TEST(MassDerivation, GridLookupAndNeighbours)
{
    CCellArray cells = SmallGrid();
    const CVektor size = cells.GetCellSize();
    ASSERT_GT(cells.GetSize(), 0);
    for (INT_PTR i = 0; i < cells.GetSize(); ++i) {
        SCOPED_TRACE(i);
        const CCell& c = cells[i];
        EXPECT_EQ(cells.FindCell(c.section, c.column, c.row), int(i));
        EXPECT_EQ(cells.FindCellAt(cells.GetCellCentre(int(i))), int(i));
        // The neighbours: every other cell at most one step away in each
        // index, in grid order.
        std::vector<int> expected;
        for (INT_PTR j = 0; j < cells.GetSize(); ++j) {
            const CCell& o = cells[j];
            if (j != i && std::abs(o.section - c.section) <= 1 && std::abs(o.column - c.column) <= 1 &&
                std::abs(o.row - c.row) <= 1)
                expected.push_back(int(j));
        }
        std::vector<int> got;
        for (int nb : c.neighbours)
            if (nb >= 0)
                got.push_back(nb);
        EXPECT_EQ(got, expected);
        if (i > 0) {
            EXPECT_LT(std::make_tuple(cells[i - 1].section, cells[i - 1].column, cells[i - 1].row),
                      std::make_tuple(c.section, c.column, c.row));
        }
    }
    EXPECT_EQ(cells.FindCell(5, 0, 0), -1);
    EXPECT_EQ(cells.FindCellAt(CVertex(100, 0, 0)), -1);
    double volume = 0.0;
    for (INT_PTR i = 0; i < cells.GetSize(); ++i)
        volume += cells[i].volume;
    EXPECT_NEAR(volume, 2 * 2.0 * 40.0, 1e-9);
    EXPECT_EQ(size.x, 2.0);
    EXPECT_DOUBLE_EQ(size.y, 4.0 / 3.0);
    EXPECT_EQ(size.z, 5.0);
    EXPECT_EQ(cells.GetSize(), 12);
}

TEST(MassDerivation, SpreadingKeepsEachCellsVolume)
{
    const std::vector<const CVertexArray*> none;
    CCellArray cells(none, none, 1.0);
    // Spine positions 0, 1, ..., 10; h = 2.5.
    std::vector<double> s;
    for (int i = 0; i <= 10; ++i)
        s.push_back(i);
    struct Case {
        int spine;
        std::vector<double> y;
    };
    const Case cases[] = {
        // In the middle: ends at 2 and 8 (the nearest points beyond 2.5 away).
        {5, {0, 0, 0, 4.0 / 18, 8.0 / 18, 12.0 / 18, 8.0 / 18, 4.0 / 18, 0, 0, 0}},
        // Near the start: the left end is the first point, a narrower,
        // taller triangle of the same area.
        {1, {0, 1, 2.0 / 3, 1.0 / 3, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spine);
        cells.RemoveAll();
        CCell cell(0, 0, 0, 2.0);
        cell.spine = c.spine;
        cells.Add(cell);
        std::vector<double> y(s.size(), 0.0);
        SpreadAlongSpine(cells, s, y, 2.5);
        double area = 0.0;
        for (size_t i = 1; i < y.size(); ++i)
            area += (y[i] + y[i - 1]) / 2.0;
        EXPECT_NEAR(area, 2.0, 1e-12);
        for (size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(y[i], c.y[i], 1e-12) << i;
    }
}

TEST(MassDerivation, ReductionKeepsAreaAndShape)
{
    // A ramp up, a plateau, a step down: the plateau collapses to its ends.
    const std::vector<double> x{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<double> y{0, 10, 20, 20, 20, 20, 20, 5, 5};
    const CVertexArray r = ReduceCurve(x, y);
    std::vector<std::pair<double, double>> got;
    for (INT_PTR i = 0; i < r.GetSize(); ++i)
        got.emplace_back(r.GetAt(i).x, r.GetAt(i).y);
    const std::vector<std::pair<double, double>> expected{{0, 0}, {2, 20}, {6, 20}, {7, 5}, {8, 5}};
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(ReduceCurve({}, {}).GetSize() == 0);
}

TEST(MassDerivation, LevelsCountStepsToTheSpine)
{
    // The spine runs along x through the cells of column 0, row 0.
    CCellArray cells = SmallGrid();
    CVertexArray spine;
    for (int i = 0; i <= 8; ++i)
        spine.Add(CVertex(0.5 * i, 0.5, 2.5));
    cells.AssignSpinePoints(spine);
    for (INT_PTR i = 0; i < cells.GetSize(); ++i) {
        EXPECT_EQ(cells[i].level, -1); // direct assignment computes no level
        // The nearest spine point to the centre: its x rounded to the grid.
        const double cx = cells.GetCellCentre(int(i)).x;
        EXPECT_NEAR(spine.GetAt(cells[i].spine).x, cx, 0.25 + 1e-12) << i;
    }
    cells.ComputeLevels(spine);
    for (INT_PTR i = 0; i < cells.GetSize(); ++i) {
        SCOPED_TRACE(i);
        const CCell& c = cells[i];
        const int expected = std::max(c.column, c.row); // grid steps to column 0, row 0
        EXPECT_EQ(c.level, expected);
    }
    const std::vector<int> before = [&] {
        std::vector<int> v;
        for (INT_PTR i = 0; i < cells.GetSize(); ++i)
            v.push_back(cells[i].spine);
        return v;
    }();
    cells.RefineAssignment(spine);
    for (INT_PTR i = 0; i < cells.GetSize(); ++i) {
        SCOPED_TRACE(i);
        if (cells[i].level == 0) {
            EXPECT_EQ(cells[i].spine, before[size_t(i)]);
        }
        EXPECT_GE(cells[i].spine, 0);
        EXPECT_LT(cells[i].spine, int(spine.GetSize()));
    }
}

TEST(MassDerivation, PolygonProgressSequence)
{
    Services services;
    auto box = BoxGroup(0, 30, 0, 2, 0, 2);
    CMassenverteilung m;
    m.SetDeriveSettings(1, 15, 3, 1, 1); // direct assignment
    m.BuildMassDistribution(*box);
    ASSERT_EQ(m.GetItems().GetSize(), 1);
    const Commands expected = {
        {PROGRESS_RESET, 0}, {PROGRESS_SET_KIND, 22}, {PROGRESS_SET_STATUS_TEXT, 0}, {PROGRESS_SET_CANCEL_TEXT, 0},
        // A = n (no surfaces) + 3n + 8
        {PROGRESS_SET_RANGE, 3 + 9 + 8}, {PROGRESS_SET_POSITION, 0}, {PROGRESS_SET_STEP, 1}, {PROGRESS_START, 0},
        {PROGRESS_STEP, 0}, // the frame
        {PROGRESS_STEP, 0}, // the box
        // the cuts, each polled for a cancel
        {PROGRESS_STEP, 0}, {PROGRESS_QUERY_CANCEL, 0}, {PROGRESS_STEP, 0}, {PROGRESS_QUERY_CANCEL, 0},
        {PROGRESS_STEP, 0}, {PROGRESS_QUERY_CANCEL, 0},
        // the grid, one step per section with material
        {PROGRESS_STEP, 0}, {PROGRESS_STEP, 0}, {PROGRESS_STEP, 0},
        {PROGRESS_STEP, 0}, // the spine
        // the spine assignment: samples, their spine points, the descent
        {PROGRESS_STEP, 0}, {PROGRESS_STEP, 0}, {PROGRESS_STEP, 0},
        // spreading: the sections passed
        {PROGRESS_ADVANCE, 1}, {PROGRESS_ADVANCE, 1},
        {PROGRESS_STOP, 0},
    };
    EXPECT_EQ(services.commands, expected);
}

TEST(MassDerivation, GeometryWithoutLengthAddsNothing)
{
    // One triangle in the plane x = 0: a mesh, but nothing to cut along x.
    auto mesh = std::make_unique<CTrirep>(mesh_test::Soup({{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {}}}));
    CGroupList flat(CString("flat"));
    flat.GetMembers().AddTail(std::unique_ptr<CGeo>(std::move(mesh)));
    for (BYTE axisPolygon : {BYTE(0), BYTE(1)}) {
        SCOPED_TRACE(int(axisPolygon));
        Services services;
        CMassenverteilung m;
        m.SetDeriveSettings(1, 15, 10, axisPolygon, 1);
        if (axisPolygon)
            m.BuildMassDistribution(flat);
        else
            m.BuildMassDistributionX(flat);
        EXPECT_EQ(m.GetItems().GetSize(), 0);
        ASSERT_FALSE(services.commands.empty());
        EXPECT_EQ(services.commands.back().first, PROGRESS_STOP);
        EXPECT_EQ(services.boxes.GetBeeps(), std::vector<UINT>{MB_OK});
    }
}
