// Command 16001's files: the save dialog and its options, the per-pass
// files and their names, cancels and write failures that keep an older
// file, and the written IGES and STL files read by our readers and by
// independent programs (Open CASCADE's DRAW, admesh) when installed.
#include "designapp/document/DesignDocOutput.h"
#include "designapp/document/tests/DesignDocTestSupport.h"

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/tests/IgesTestSupport.h"
#include "exchange/stl/tests/AdmeshSupport.h"
#include "exchange/stl/CSTLFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CBox3D.h"
#include "exchange/ExchangeFormats.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/HostHooks.h"
#include "rolldesign/pass/tests/Plan3DTestSupport.h"
#include "rolldesign/sheets/CDocOptions.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace brontal;
using doctest::CDocumentFixture;
namespace fs = std::filesystem;

namespace {

// A design with a calculated plan of two passes (rows 0, 1 and 2) whose
// 3D groups count as built, and the export dialog answering with a file
// of the scratch folder.
class CExportFixture : public CDocumentFixture {
public:
    CExportFixture()
    {
        doc.m_pKaliberplan = plan3d_test::RoundPlan(2, {0.5, 0.35});
        PlanFields(*doc.GetKaliberplan()).m_bHas3D = 1;
        *doc.GetDocOptions() = CDocOptions();
        dialogs.exportChosen = true;
        dialogs.exportType = FILETYPE_IGES;
    }
    CKaliberplan& plan() { return *doc.GetKaliberplan(); }
    CDocOptions& options() { return *doc.GetDocOptions(); }
    // Runs the command on a path of the scratch folder.
    void Export(const std::string& path, int type)
    {
        dialogs.exportPath = CString(path.c_str());
        dialogs.exportType = type;
        EXPECT_TRUE(doc.OnCommand(ID_EXPORT_3D));
    }

    igestest::TempFolder folder;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::unique_ptr<CGroupList> ReadIges(const std::string& path)
{
    CIGSFile reader;
    return std::unique_ptr<CGroupList>(reader.Import(CString(path.c_str())));
}

void ExpectSameBox(const CBox3D& a, const CBox3D& b, double tol)
{
    EXPECT_NEAR(a.xmin, b.xmin, tol);
    EXPECT_NEAR(a.xmax, b.xmax, tol);
    EXPECT_NEAR(a.ymin, b.ymin, tol);
    EXPECT_NEAR(a.ymax, b.ymax, tol);
    EXPECT_NEAR(a.zmin, b.zmin, tol);
    EXPECT_NEAR(a.zmax, b.zmax, tol);
}

} // namespace

TEST(Export3DCommand, TheDialogsOptionsAreTakenBeforeWriting)
{
    CExportFixture f;
    ASSERT_EQ(f.doc.IsCommandEnabled(ID_EXPORT_3D), std::optional<bool>(true));
    const std::string path = f.folder.Path("plan.igs");
    f.options().m_nContent = EXPORT_SEGMENTS;
    // Cancelled: no file, options and modified flag as they were.
    f.dialogs.exportChosen = false;
    f.dialogs.editExportOptions = [](CDocOptions& o) { o.m_nContent = EXPORT_PRODUCTS; };
    f.Export(path, FILETYPE_IGES);
    EXPECT_EQ(f.dialogs.calls, 1);
    EXPECT_TRUE(f.folder.Files().empty());
    EXPECT_EQ(f.options().m_nContent, EXPORT_SEGMENTS);
    EXPECT_FALSE(f.doc.IsModified());
    // Chosen: the dialog was shown the document's options, its copy is
    // taken (modified) and decides what is written: products only.
    f.dialogs.exportChosen = true;
    f.Export(path, FILETYPE_IGES);
    EXPECT_EQ(f.dialogs.shownExportOptions.m_nContent, EXPORT_SEGMENTS);
    EXPECT_EQ(f.options().m_nContent, EXPORT_PRODUCTS);
    EXPECT_TRUE(f.doc.IsModified());
    const std::unique_ptr<CGroupList> back = ReadIges(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->CountKindOf(RUNTIME_CLASS(CSurface)), 3); // one product surface per row
    // Unchanged options do not mark the document modified.
    f.doc.SetModifiedFlag(false);
    f.dialogs.editExportOptions = nullptr;
    f.Export(path, FILETYPE_IGES);
    EXPECT_FALSE(f.doc.IsModified());
    EXPECT_TRUE(f.boxes.GetCalls().empty());
}

TEST(Export3DCommand, PerPassFilesAreNamedByTheirPass)
{
    CExportFixture f;
    CKaliberplan& plan = f.plan();
    plan.GetRow(2).SetName(CString("x/"));
    const std::string row1 = plan.GetPassName(1).std();
    f.options().m_bFilePerPass = 1;
    f.options().m_nArrangement = 1;
    fs::create_directories(f.folder.Path("a.b"));
    struct Case {
        const char* chosen;
        std::vector<std::string> files; // besides "a.b"
    };
    const Case cases[] = {
        // Content 0: row 0 has no bodies and writes nothing.
        {"plan.igs", {"plan_" + row1 + ".igs", "plan_x_.igs"}},
        {"plan", {"plan_" + row1, "plan_x_"}},
        {"a.b/plan", {"a.b/plan_" + row1, "a.b/plan_x_"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        f.Export(f.folder.Path(c.chosen), FILETYPE_IGES);
        std::vector<std::string> written;
        for (const auto& e : fs::recursive_directory_iterator(f.folder.Folder()))
            if (e.is_regular_file())
                written.push_back(fs::relative(e.path(), f.folder.Folder()).string());
        std::sort(written.begin(), written.end());
        std::vector<std::string> expected = c.files;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(written, expected);
        // The file of row i holds the products of row i - 1 and the
        // segments of row i: the output of that row; the last row's also
        // the product leaving it.
        for (int i = 1; i <= 2; ++i) {
            const std::unique_ptr<CGroupList> back = ReadIges(f.folder.Path(c.files[size_t(i - 1)]));
            ASSERT_NE(back, nullptr);
            const std::unique_ptr<CGroupList> built = f.doc.Build3DOutput(i);
            EXPECT_EQ(back->CountKindOf(RUNTIME_CLASS(CSurface)), i == 2 ? 4 : 3);
            ExpectSameBox(back->GetBoundingBox(), built->GetBoundingBox(), 1e-3);
        }
        for (const std::string& file : c.files)
            fs::remove(f.folder.Path(file));
    }
    // The finished part is one file whatever the per-pass switch says.
    f.options().m_nContent = EXPORT_FINISHED_PART;
    f.Export(f.folder.Path("part.igs"), FILETYPE_IGES);
    EXPECT_TRUE(fs::exists(f.folder.Path("part.igs")));
    EXPECT_EQ(f.folder.Files(), (std::vector<std::string>{"a.b", "part.igs"}));
    EXPECT_TRUE(f.boxes.GetCalls().empty());
}

TEST(Export3DCommand, CancelAndWriteFailureKeepTheOlderFile)
{
    const std::pair<int, const char*> formats[] = {
        {FILETYPE_EDX, "old.edx"}, {FILETYPE_IGES, "old.igs"}, {FILETYPE_VDA, "old.vda"}, {FILETYPE_STL, "old.stl"}};
    const std::string old = "old contents\n";
    for (const auto& [type, name] : formats) {
        SCOPED_TRACE(name);
        // The user answers the cancel question with Yes.
        {
            CExportFixture f;
            f.options().m_nContent = EXPORT_SEGMENTS;
            const std::string path = f.folder.Path(name);
            WriteFile(path, old);
            CRecordingHostHooks hooks;
            CHostHooksScope hooksScope(hooks);
            hooks.SetKeyDown(VK_ESCAPE, true);
            for (int i = 0; i < 8; ++i)
                f.boxes.QueueAnswer(IDYES);
            EXPECT_EQ(f.doc.Export3DFiles(CString(path.c_str()), type), 0);
            EXPECT_EQ(ReadFile(path), old);
            EXPECT_EQ(f.folder.Files(), std::vector<std::string>{name});
        }
        // The disk takes no more than 1000 bytes: the write fails part-way.
        {
            CExportFixture f;
            f.options().m_nContent = EXPORT_SEGMENTS;
            const std::string path = f.folder.Path(name);
            WriteFile(path, old);
            struct rlimit saved;
            getrlimit(RLIMIT_FSIZE, &saved);
            struct rlimit small = saved;
            small.rlim_cur = 1000;
            auto previous = std::signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &small);
            f.Export(path, type);
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
            EXPECT_EQ(ReadFile(path), old);
            EXPECT_EQ(f.folder.Files(), std::vector<std::string>{name});
            EXPECT_FALSE(f.boxes.GetCalls().empty()); // the failure was said
        }
    }
}

// ---- independent readers ----

TEST(Export3DCommand, OpenCascadeReadsTheIgesFileWithoutFailure)
{
    if (igestest::FindDraw().empty())
        GTEST_SKIP() << "DRAW (package occt-draw) is not installed: run tools/install-deps.sh test";
    CExportFixture f;
    f.options().m_bSolidFaces = 1;
    f.options().m_nArrangement = 1;
    for (const BYTE content : {EXPORT_SEGMENTS_AND_PRODUCTS, EXPORT_FINISHED_PART}) {
        SCOPED_TRACE(int(content));
        f.options().m_nContent = content;
        const std::string path = f.folder.Path("draw" + std::to_string(content) + ".igs");
        f.Export(path, FILETYPE_IGES);
        const std::unique_ptr<CGroupList> built = f.doc.Build3DOutput(-1);
        const int faces = built->CountKindOf(RUNTIME_CLASS(CSurface));
        ASSERT_GT(faces, 0);
        // Our reader takes every face back.
        const std::unique_ptr<CGroupList> back = ReadIges(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->CountKindOf(RUNTIME_CLASS(CSurface)), faces);
        // DRAW transfers every face, and finds no failing entity.
        const std::string out = igestest::RunDraw(igestest::DrawCheckScript(path), f.folder);
        igestest::ExpectNoDrawComplaints(out);
        EXPECT_EQ(igestest::DrawShapeCount(out, "FACE"), faces) << out;
        const std::vector<double> box = igestest::DrawBoundingOf(out);
        ASSERT_EQ(box.size(), 6u) << out;
        // Within the box of the control points.
        const CBox3D ours = built->GetBoundingBox();
        const double tol = 1e-3;
        EXPECT_GE(box[0], ours.xmin - tol);
        EXPECT_GE(box[1], ours.ymin - tol);
        EXPECT_GE(box[2], ours.zmin - tol);
        EXPECT_LE(box[3], ours.xmax + tol);
        EXPECT_LE(box[4], ours.ymax + tol);
        EXPECT_LE(box[5], ours.zmax + tol);
        EXPECT_GT(box[3] - box[0], 10.0);
    }
}

namespace {

using admeshtest::HasAdmesh;
using admeshtest::ReportValue;
using admeshtest::RunAdmesh;

// Exports the closed product of the last row (its surface with front and
// back) as STL, text or binary, and answers admesh's report of the file
// and the facets our reader read from it.
std::string AdmeshReportOfClosedProduct(BYTE text, int& facets, CBox3D& box)
{
    CExportFixture f;
    f.options().m_nContent = EXPORT_PRODUCTS;
    f.options().m_bSolidFaces = 1;
    f.options().m_bFilePerPass = 1;
    f.options().m_nStlFormat = text;
    const std::string path = f.folder.Path(text ? "text.stl" : "binary.stl");
    f.Export(path, FILETYPE_STL);
    const std::string file = PassFileName(CString(path.c_str()), f.plan().GetPassName(2)).std();
    CSTLFile reader(CString(file.c_str()), 0);
    const std::unique_ptr<CGroupList> back(reader.Import());
    EXPECT_NE(back, nullptr);
    EXPECT_EQ(reader.GetMode(), text ? STL_MODE_TEXT : STL_MODE_BINARY);
    facets = reader.GetFacetsRead();
    box = f.doc.Build3DOutput(2)->GetBoundingBox();
    return RunAdmesh(file);
}

} // namespace

TEST(Export3DCommand, AdmeshFindsTheClosedProductSound)
{
    if (!HasAdmesh())
        GTEST_SKIP() << "admesh is not installed";
    for (const BYTE text : {BYTE(0), BYTE(1)}) {
        SCOPED_TRACE(int(text));
        int facets = 0;
        CBox3D box;
        const std::string report = AdmeshReportOfClosedProduct(text, facets, box);
        ASSERT_GT(facets, 0);
        EXPECT_EQ(ReportValue(report, "Number of facets"), double(facets)) << report;
        EXPECT_EQ(ReportValue(report, "Degenerate facets"), 0.0) << report;
        EXPECT_EQ(ReportValue(report, "Number of parts"), 1.0) << report;
        // Closed and consistently turned: nothing for admesh to mend.
        EXPECT_EQ(ReportValue(report, "Total disconnected facets"), 0.0) << report;
        EXPECT_EQ(ReportValue(report, "Backwards edges"), 0.0) << report;
        EXPECT_EQ(ReportValue(report, "Facets reversed"), 0.0) << report;
        EXPECT_EQ(ReportValue(report, "Facets added"), 0.0) << report;
        // Within the box of the control points, and as long as the product.
        EXPECT_NEAR(ReportValue(report, "Min X"), box.xmin, 0.05);
        EXPECT_NEAR(ReportValue(report, "Max X"), box.xmax, 0.05);
        EXPECT_LE(ReportValue(report, "Max Y"), box.ymax + 1e-3);
        EXPECT_GE(ReportValue(report, "Min Z"), box.zmin - 1e-3);
        EXPECT_GT(ReportValue(report, "Volume"), 0.0) << report;
    }
}
