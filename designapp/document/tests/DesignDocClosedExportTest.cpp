// The design's STL export of closed bodies: every edge of a product's file
// pairs with exactly one other facet's edge, run the other way, and the
// facets face outward. Checked on the written files by exact comparison of
// the stored corners (as any STL reader matches edges), and by admesh where
// it is installed. (The closing itself is tested with the mesh code.)
#include "designapp/document/DesignDocOutput.h"
#include "designapp/document/DesignDocCommandIds.h"
#include "geometry/mesh/ExportMeshClosing.h"
#include "designapp/document/tests/DesignDocTestSupport.h"
#include "designapp/document/tests/StlFacetsSupport.h"

#include "exchange/iges/tests/IgesTestSupport.h"
#include "exchange/stl/tests/AdmeshSupport.h"
#include "exchange/tests/ScratchFolder.h"
#include "geometry/containers/CGroup.h"
#include "exchange/ExchangeFormats.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/mesh/CTrirep.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/tests/Plan3DTestSupport.h"
#include "rolldesign/sheets/CDocOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace brontal;
using doctest::CDocumentFixture;
using stlfacets::ExpectAdmeshFindsNothingToMend;
using stlfacets::ExpectClosedAndOutward;
namespace fs = std::filesystem;

TEST(ExportMeshClosing, EveryProductPartIsClosedAndFacesOutward)
{
    // Square stock through a square-ish pass to rounds: sections with
    // corners and round ones, every product part the export builds.
    auto plan = plan3d_test::RoundPlan(3, {0.6, 0.45, 0.35});
    ScratchFolder scratch("closed-products");
    CDocOptions options;
    for (int row = 0; row < plan->GetRowCount(); ++row) {
        for (const int type : {15, 3, 12, 9, 6, 1, 2, 4, 8}) {
            SCOPED_TRACE("row " + std::to_string(row) + " type " + std::to_string(type));
            CGroupList output(CString("3D-Output"));
            output.GetMembers().AddTail(plan->GetRow(row).BuildSolidFaces(type).release());
            const std::string path = scratch.Path("r" + std::to_string(row) + "t" + std::to_string(type) + ".stl");
            ASSERT_TRUE(WriteExportGroup(output, FILETYPE_STL, options, CString(path.c_str())));
            ExpectClosedAndOutward(path);
            ExpectAdmeshFindsNothingToMend(path);
        }
    }
}

namespace {

// Exports a design's 3D output with the options and answers the written
// files.
std::vector<std::string> ExportFiles(CDocumentFixture& f, const ScratchFolder& scratch, const std::string& name)
{
    f.dialogs.exportChosen = true;
    f.dialogs.exportType = FILETYPE_STL;
    f.dialogs.exportPath = CString(scratch.Path(name).c_str());
    EXPECT_TRUE(f.doc.OnCommand(ID_EXPORT_3D));
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(scratch.Folder()))
        if (e.path().filename().string().rfind(name.substr(0, name.find('.')), 0) == 0)
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TEST(ExportMeshClosing, ProductsOfAFirstDesignAreClosedAndFaceOutward)
{
    // The design of the first-design run (a 150 square billet rolled to a
    // 20 round): products with their end faces, one file per pass, as a
    // user exports them.
    CDocumentFixture f;
    ASSERT_TRUE(f.doc.OnOpenDocument((fs::path(TEST_DATA_DIR) / "unreachable-reduction.prj").c_str()));
    ASSERT_NE(f.doc.GetKaliberplan(), nullptr);
    // The 3D groups stored with it belong to a plan that fails its checks:
    // not offered. Built again directly, as a generated plan has them.
    EXPECT_FALSE(f.doc.IsCommandEnabled(ID_EXPORT_3D).value_or(true));
    f.doc.GetKaliberplan()->Clear3DGroups();
    ASSERT_EQ(f.doc.GetKaliberplan()->Build3DGroups(), 1);
    EXPECT_TRUE(f.doc.IsCommandEnabled(ID_EXPORT_3D).value_or(false));
    CDocOptions& options = *f.doc.GetDocOptions();
    options.m_nContent = EXPORT_PRODUCTS;
    options.m_bSolidFaces = 1;
    options.m_bFilePerPass = 1;
    options.m_nStlFormat = 0;
    ScratchFolder scratch("first-design-products");
    const std::vector<std::string> files = ExportFiles(f, scratch, "products.stl");
    EXPECT_EQ(int(files.size()), f.doc.GetKaliberplan()->GetRowCount());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ExpectClosedAndOutward(file);
        ExpectAdmeshFindsNothingToMend(file);
    }
}

TEST(ExportMeshClosing, SegmentsOfAFirstDesignAreClosedAndFaceOutward)
{
    // The first design's rolls: diameter 900 with no segment angle, so that
    // each segment is only as long as its pass's arc of contact (a few
    // degrees), with an entry edge of radius 5 and segments wider than the
    // grooves. Generated again (a saved design keeps the segment surfaces
    // it was saved with), then exported as a user does: products and
    // segments with their solid faces, one file per pass.
    CDocumentFixture f;
    ASSERT_TRUE(f.doc.OnOpenDocument((fs::path(TEST_DATA_DIR) / "unreachable-reduction.prj").c_str()));
    CKaliberplan* plan = f.doc.GetKaliberplan();
    ASSERT_NE(plan, nullptr);
    // Its 3D groups built again directly: Generate now stops at this
    // design's reduction, more than its five passes reach.
    plan->Clear3DGroups();
    ASSERT_EQ(plan->Build3DGroups(), 1);
    CDocOptions& options = *f.doc.GetDocOptions();
    options.m_nContent = EXPORT_SEGMENTS_AND_PRODUCTS;
    options.m_bSolidFaces = 1;
    options.m_bFilePerPass = 1;
    options.m_nStlFormat = 0;
    ScratchFolder scratch("first-design-segments");
    const std::vector<std::string> files = ExportFiles(f, scratch, "segments.stl");
    EXPECT_EQ(int(files.size()), plan->GetRowCount() - 1);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ExpectClosedAndOutward(file);
        ExpectAdmeshFindsNothingToMend(file);
    }
    // Every segment body on its own, of both rolls, of full and half width.
    for (int row = 1; row < plan->GetRowCount(); ++row) {
        for (const int selector : {6, 10}) {
            for (const int type : {15, 3, 12, 9, 6, 1, 2, 4, 8}) {
                SCOPED_TRACE("row " + std::to_string(row) + " selector " + std::to_string(selector) + " type " +
                             std::to_string(type));
                CGroupList output(CString("3D-Output"));
                output.GetMembers().AddTail(plan->GetRow(row).BuildSideFaces(selector, type, 0).release());
                const std::string path = scratch.Path("s" + std::to_string(row) + "_" + std::to_string(selector) +
                                                      "_" + std::to_string(type) + ".stl");
                ASSERT_TRUE(WriteExportGroup(output, FILETYPE_STL, options, CString(path.c_str())));
                ExpectClosedAndOutward(path);
            }
        }
    }
}

namespace {

// The first design generated, with products and segments and their solid
// faces as a user exports them, placed side by side along the export axis.
void OpenGeneratedFirstDesign(CDocumentFixture& f)
{
    ASSERT_TRUE(f.doc.OnOpenDocument((fs::path(TEST_DATA_DIR) / "unreachable-reduction.prj").c_str()));
    CKaliberplan* plan = f.doc.GetKaliberplan();
    ASSERT_NE(plan, nullptr);
    // Its 3D groups built again directly, as a generated plan has them:
    // Generate stops at this design's reduction, more than its five passes
    // reach.
    plan->Clear3DGroups();
    ASSERT_EQ(plan->Build3DGroups(), 1);
    CDocOptions& options = *f.doc.GetDocOptions();
    options.m_nContent = EXPORT_SEGMENTS_AND_PRODUCTS;
    options.m_bSolidFaces = 1;
    options.m_nArrangement = 0;
    options.m_nStlFormat = 0;
}

} // namespace

TEST(ExportMeshClosing, OneFileOfAFirstDesignHoldsClosedBodies)
{
    // All passes in one file: neighbouring segments touch in the planes
    // between the passes, and their side faces differ in size. Every body
    // is closed, as in the files of one pass each: each segment keeps its
    // side faces, and bodies that touch share no edge, so that the file's
    // edges pair up as a whole too.
    CDocumentFixture f;
    OpenGeneratedFirstDesign(f);
    f.doc.GetDocOptions()->m_bFilePerPass = 0;
    ScratchFolder scratch("first-design-one-file");
    const std::vector<std::string> files = ExportFiles(f, scratch, "plan.stl");
    ASSERT_EQ(files.size(), 1u);
    ExpectClosedAndOutward(files[0]);
    ExpectAdmeshFindsNothingToMend(files[0]);
}

TEST(ExportMeshClosing, SolidFacesOfAFirstDesignMeetWithinTheSewingTolerance)
{
    // The IGES files of the first design, one for all passes and one per
    // pass: the faces of every body meet so closely that Open CASCADE's
    // sewing at 0.01 (as many systems import) leaves no free edge and makes
    // closed shells. The planar faces ("Front", "Back") are
    // bounded by the very curves that are their neighbours' edges (the
    // groove surface's end, the product's sections); written as polylines
    // in their parameter planes they stood up to some hundredths off them.
    if (igestest::FindDraw().empty())
        GTEST_SKIP() << "DRAW (package occt-draw) is not installed: run tools/install-deps.sh test";
    constexpr double kImportSewing = 0.01;
    for (const BYTE perPass : {BYTE(0), BYTE(1)}) {
        SCOPED_TRACE(perPass ? "one file per pass" : "one file");
        CDocumentFixture f;
        OpenGeneratedFirstDesign(f);
        f.doc.GetDocOptions()->m_bFilePerPass = perPass;
        f.dialogs.exportChosen = true;
        f.dialogs.exportType = FILETYPE_IGES;
        igestest::TempFolder folder;
        const std::string name = perPass ? "pass.igs" : "plan.igs";
        f.dialogs.exportPath = CString(folder.Path(name).c_str());
        ASSERT_TRUE(f.doc.OnCommand(ID_EXPORT_3D));
        int files = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(folder.Folder())) {
            if (e.path().extension() != ".igs")
                continue;
            SCOPED_TRACE(e.path().filename().string());
            ++files;
            const igestest::DrawSewing sewn = igestest::SewWithDraw(e.path().string(), kImportSewing, folder);
            EXPECT_EQ(sewn.freeEdges, 0) << sewn.output;
            EXPECT_GT(sewn.shells, 0) << sewn.output;
            EXPECT_EQ(sewn.closedShells, sewn.shells) << sewn.output;
        }
        EXPECT_EQ(files, perPass ? f.doc.GetKaliberplan()->GetRowCount() - 1 : 1);
    }
}
