// The 3D export's pass positions and per-pass file names.
#include "designapp/document/tests/DesignDocTestSupport.h"

#include "exchange/stl/CSTLFile.h"
#include "exchange/tests/ScratchFolder.h"
#include "geometry/containers/CGroup.h"
#include "exchange/ExchangeFormats.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/ExportMeshClosing.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/Exceptions.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/pass/tests/Plan3DTestSupport.h"
#include "rolldesign/sheets/CDocOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace brontal;
using doctest::CDocumentFixture;

// Tests the 3D export from names and positions to meshes and files. A pass name is worked into the
// chosen path, and GetPassOffset places the rows under each of three arrangements, read from
// options and segment widths that the test sets directly in the document. The mesh tests need no
// document: they hand surface groups, made by Square or by a two-pass plan, to BuildExportMesh or
// WriteExportGroup with options of their own. They then check the cleaning steps reported through
// a callback, the facets and open edges, or the written files.
TEST(PassFileName, SuffixGoesBeforeTheFileNamesLastDot)
{
    struct Case {
        const char* path;
        const char* pass;
        const char* expected;
    };
    const Case cases[] = {
        {"/d/plan.stl", "S1", "/d/plan_S1.stl"},
        {"/d/plan.v2.igs", "S1", "/d/plan.v2_S1.igs"},
        {"/d/plan", "S1", "/d/plan_S1"},
        {"a.b/plan", "S1", "a.b/plan_S1"},
        {"a.b\\plan", "S1", "a.b\\plan_S1"},
        {"/d/plan.stl", "x/", "/d/plan_x_.stl"},
        {"/d/plan.stl", "..\\..\\up", "/d/plan_.._.._up.stl"},
        {"plan.stl", "", "plan_.stl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SCOPED_TRACE(c.pass);
        EXPECT_EQ(PassFileName(CString(c.path), CString(c.pass)).std(), c.expected);
    }
}

TEST(PassOffset, ByArrangement)
{
    CDocumentFixture f;
    ASSERT_TRUE(f.doc.OnOpenDocument((std::filesystem::path(TEST_DATA_DIR) / "pass-table.prj").c_str()));
    CKaliberplan& plan = *f.doc.GetKaliberplan();
    // Row 0 is counted too, so n is the index of the last row; the checks below need row 3 to
    // exist.
    const int n = plan.GetRowCount() - 1;
    ASSERT_GE(n, 3);
    // Widths 10, 20, 30, ... by row.
    for (int row = 0; row <= n; ++row)
        plan.GetRow(row).m_dSegmentWidth = 10.0 * row;
    // A reference to the document's own options, so each change below acts on the next
    // GetPassOffset call.
    CDocOptions& options = *f.doc.GetDocOptions();

    options.m_nArrangement = 0;
    // Row 1 is the origin. Row 0 does not follow the half-widths rule of the later rows, which
    // would give -5 from widths 0 and 10; it lies at minus the 10 of row 1.
    EXPECT_DOUBLE_EQ(f.doc.GetPassOffset(0), -10.0);
    EXPECT_DOUBLE_EQ(f.doc.GetPassOffset(1), 0.0);
    EXPECT_DOUBLE_EQ(f.doc.GetPassOffset(2), 15.0);            // (10 + 20) / 2
    EXPECT_DOUBLE_EQ(f.doc.GetPassOffset(3), 15.0 + 25.0);     // + (20 + 30) / 2
    // Rows beyond the last stand for the last one.
    EXPECT_DOUBLE_EQ(f.doc.GetPassOffset(n + 2) - f.doc.GetPassOffset(n + 1), 10.0 * n);

    options.m_nArrangement = 1;
    EXPECT_DOUBLE_EQ(f.doc.GetPassOffset(0), 0.0);
    EXPECT_DOUBLE_EQ(f.doc.GetPassOffset(3), 0.0);

    options.m_nArrangement = 2;
    options.m_dSpacing = 250.0;
    // Here the offset is (row - 1) * spacing whatever the widths: -250 for row 0, 2 * 250 = 500
    // for row 3.
    EXPECT_DOUBLE_EQ(f.doc.GetPassOffset(0), -250.0);
    EXPECT_DOUBLE_EQ(f.doc.GetPassOffset(1), 0.0);
    EXPECT_DOUBLE_EQ(f.doc.GetPassOffset(3), 500.0);
}

TEST(PassOffset, ArrangementByWidthsNeedsPassRowOne)
{
    CDocumentFixture f; // a new design: no pass table
    f.doc.GetDocOptions()->m_nArrangement = 0;
    // Without a row 1 there is no width to start from, so even row 0 throws instead of getting a
    // default position.
    EXPECT_THROW(f.doc.GetPassOffset(0), CInvalidArgException);
}

namespace {

// A unit square in the plane z = h as a bilinear surface.
std::unique_ptr<CGeo> Square(double x0, double h)
{
    // The corners run along x first, then y. Square(0, 0) and Square(1, 0) therefore share the
    // edge at x = 1.
    return std::make_unique<CBezSurf>(CVertex(x0, 0, h), CVertex(x0 + 1, 0, h), CVertex(x0, 1, h),
                                      CVertex(x0 + 1, 1, h), CString("square"));
}

std::vector<EMeshCleaningStep> CleaningSteps(CGroupList& group)
{
    CDocOptions options;
    std::vector<EMeshCleaningStep> steps;
    // The callback records the steps in the order they are run, so the caller can compare the
    // sequence as well as the set.
    std::unique_ptr<CTrirep> mesh = BuildExportMesh(group, ExportMeshParams(options), [&](EMeshCleaningStep s) { steps.push_back(s); });
    EXPECT_NE(mesh, nullptr);
    EXPECT_GT(mesh->GetFacetCount(), 0);
    return steps;
}

} // namespace

TEST(ExportMesh, CleanedOnlyForMoreThanOneSurface)
{
    CGroupList one(CString("3D-Output"));
    one.GetMembers().AddTail(Square(0, 0));
    EXPECT_TRUE(CleaningSteps(one).empty());

    CGroupList two(CString("3D-Output"));
    two.GetMembers().AddTail(Square(0, 0));
    two.GetMembers().AddTail(Square(1, 0));
    // The comparison is exact: a step added, left out or moved in the cleaning fails here.
    const std::vector<EMeshCleaningStep> expected = {
        MESH_STEP_TIDY,           MESH_STEP_REMOVE_UNUSED_VERTICES, MESH_STEP_MERGE_VERTICES,
        MESH_STEP_REMOVE_DEGENERATE, MESH_STEP_REMOVE_DUPLICATES, MESH_STEP_BUILD_NEIGHBOURS,
        MESH_STEP_FIX_BOUNDARY_VERTICES,
    };
    EXPECT_EQ(CleaningSteps(two), expected);
    // The surfaces stay the group's.
    EXPECT_EQ(two.GetMembers().GetCount(), 2);
}

TEST(ExportMesh, WritesEveryFormatAndTheStlReadsBack)
{
    ScratchFolder scratch("cad-export");
    CGroupList group(CString("3D-Output"));
    group.GetMembers().AddTail(Square(0, 0));
    group.GetMembers().AddTail(Square(1, 0));
    CDocOptions options;
    // Indexed by file type, so the loop relies on the codes from FILETYPE_EDX to FILETYPE_STL
    // being consecutive and within this array.
    const char* names[] = {"", "out.edx", "out.igs", "out.vda", "out.stl"};
    for (int type = FILETYPE_EDX; type <= FILETYPE_STL; ++type) {
        SCOPED_TRACE(names[type]);
        const std::string path = scratch.Path(names[type]);
        EXPECT_TRUE(WriteExportGroup(group, type, options, CString(path.c_str())));
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    options.m_nStlFormat = 1;
    const std::string text = scratch.Path("text.stl");
    ASSERT_TRUE(WriteExportGroup(group, FILETYPE_STL, options, CString(text.c_str())));
    CSTLFile reader(CString(text.c_str()), 0);
    std::unique_ptr<CTrirep> mesh(reader.ImportMesh());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(reader.GetMode(), STL_MODE_TEXT);
    EXPECT_GT(mesh->GetFacetCount(), 0);
}

TEST(ExportMesh, ClosedBodiesMeshWithoutOpenEdges)
{
    // The planar faces that close a product or a segment keep the region
    // inside their boundary, whichever way the boundary runs about them:
    // the cleaned mesh of each body has no open edge.
    auto plan = plan3d_test::RoundPlan(2, {0.5, 0.35});
    // Both passes round, as the product: the closing faces of round
    // grooves (the new table would put an oval before the product).
    for (int j = 2; j < plan->GetRow(1).GetPositionCount(); ++j)
        ASSERT_EQ(plan->ChangeShapeAtPass(1, j, SECTION_ROUND), 1);
    // The changed shapes are carried through the plan before any body is built: reductions first,
    // then the rolls, then the roll dimensions in the rows.
    plan->SelectAllSpreadTables();
    for (int j = 2; j < plan->GetRow(1).GetPositionCount(); ++j)
        plan->DistributeReduction(j);
    plan->UpdateAfterRollChange();
    plan->ApplyRollDimensionsToRows();
    CWalzprodukt& row = plan->GetRow(2);
    struct Case {
        const char* name;
        // Building is deferred to the loop, so a failure is reported under its case's name. The
        // lambdas refer to plan and row, which must outlive them.
        std::function<std::unique_ptr<CGroupArray>()> build;
    };
    const Case cases[] = {
        {"product 15", [&] { return row.BuildSolidFaces(15); }},
        {"product 3", [&] { return row.BuildSolidFaces(3); }},
        {"product 12", [&] { return row.BuildSolidFaces(12); }},
        {"product 9", [&] { return row.BuildSolidFaces(9); }},
        {"product 6", [&] { return row.BuildSolidFaces(6); }},
        {"lower segment", [&] { return plan->GetRow(1).BuildSideFaces(6, 15, 0); }},
        {"upper segment", [&] { return plan->GetRow(1).BuildSideFaces(10, 15, 0); }},
        {"lower segment half", [&] { return plan->GetRow(1).BuildSideFaces(6, 12, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGroupArray> body = c.build();
        ASSERT_NE(body, nullptr);
        CDocOptions options;
        std::unique_ptr<CTrirep> mesh = BuildExportMesh(*body, ExportMeshParams(options));
        // A mesh without facets would have no open edges either, so this must hold for the next
        // check to mean anything.
        ASSERT_GT(mesh->GetFacetCount(), 0);
        EXPECT_EQ(mesh->CountOpenEdges(), 0);
    }
}
