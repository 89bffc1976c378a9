// The files of the four writers for a set of scenes, compared byte for byte
// with the fixtures in data/export/. The fixtures were written by the
// writers themselves; a change of any written byte shows here. The dates
// that the files carry are masked before the comparison.
//
// To write the fixtures anew (after a deliberate change of the output), run
// the test with EXPORT_FIXTURES_WRITE set to the folder to write them to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/edx/CEdxFile.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/stl/CSTLFile.h"
#include "exchange/tests/ScratchFolder.h"
#include "exchange/vda/CVDAFile.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVektor.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace {

namespace fs = std::filesystem;

constexpr double kThird = 1.0 / 3.0;
// Sewing tolerance of the solid.
constexpr double kSewingTol = 0.01;

CVertexArray* Loop(std::initializer_list<CVertex> points)
{
    auto* loop = new CVertexArray;
    for (const CVertex& p : points)
        loop->Add(p);
    return loop;
}

// Curves of every kind, a point, a line, a plane, a vector, a nested group
// and an invisible curve.
std::unique_ptr<CGeo> CurveScene()
{
    auto root = std::make_unique<CGroupList>(CString("curves"));
    auto& m = root->GetMembers();
    m.AddTail(new CEdge(CVertex(kThird, 0.1, 0), CVertex(2.5, 1.0 / 7.0, 1e-7)));
    auto* ccw = new CCircle(CVertex(1, 1, 0.5), CVertex(2, 1, 0.5), CVertex(1, 2, 0.5), 1.0);
    ccw->m_Color = RGB(255, 0, 0);
    m.AddTail(ccw);
    m.AddTail(new CCircle(CVertex(0, 0, 0), CVertex(0, kThird, 0), CVertex(kThird, 0, 0), -kThird));
    const CVertex cubic[4] = {{0, 0, 0}, {1, 2, 0.25}, {3, 2.2, 0.5}, {4, kThird, 1}};
    m.AddTail(new CCseg(1, cubic, 3));
    const CVertex quartic[5] = {{0, 0, 0}, {1, 1, 0}, {2, 1.5, 0.1}, {3, 1, 0.2}, {4, 0, 0.3}};
    m.AddTail(new CCseg(1, quartic, 4));
    m.AddTail(new CCpoly(CCseg(1, cubic, 3)));
    auto* arc = new CCnurb(CVertex(0.5, 0.5, 0), 0.0, 0.75 * PI, 2.0 / 3.0);
    arc->m_Color = RGB(0, 0, 255);
    m.AddTail(arc);
    m.AddTail(new CGeoVertex(CVertex(1.25, kThird, 2)));
    m.AddTail(new CLine(CVertex(1, 1, 1), CVektor(0, 0, 1)));
    m.AddTail(new CPlane(CVertex(0, 0, 1), CVektor(0, 0, 1)));
    m.AddTail(new CGeoVektor(CVektor(1, 2, 3)));
    auto* inner = new CGroupArray(CString("inner"));
    inner->GetMembers().Add(new CEdge(CVertex(0, 0, 0), CVertex(0, 0, 1)));
    inner->GetMembers().Add(new CCseg(CVertex(1, 0, 0), CVertex(1, 1.0 / 7.0, 0)));
    inner->GetMembers().Add(new CGroupList(CString("empty")));
    m.AddTail(inner);
    auto* hidden = new CCseg(CVertex(5, 5, 5), CVertex(6, 6, 6));
    hidden->m_Visible = 0;
    m.AddTail(hidden);
    return root;
}

// Bezier surfaces untrimmed, trimmed with a hole and trimmed inside, a
// polynomial and a rational NURBS surface.
std::unique_ptr<CGeo> SurfaceScene()
{
    auto root = std::make_unique<CGroupList>(CString("surfaces"));
    auto& m = root->GetMembers();
    m.AddTail(new CBezSurf(CVertex(0, 0, 0), CVertex(2, 0, kThird), CVertex(0, 2, 0), CVertex(2, 2, 1), "plain"));
    auto* holed = new CBezSurf(CVertex(3, 0, 0), CVertex(5, 0, 0), CVertex(3, 2, 0), CVertex(5, 2, 0.5), "holed");
    {
        CVertexMatrix loops;
        loops.Add(Loop({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
        loops.Add(Loop({{0.25, 0.25, 0}, {0.25, 0.75, 0}, {0.75, 0.75, 0}, {0.75, 0.25, 0}, {0.25, 0.25, 0}}));
        holed->SetTrimLoops(&loops);
    }
    holed->m_Color = RGB(0, 255, 0);
    m.AddTail(holed);
    auto* inside = new CBezSurf(CVertex(6, 0, 0), CVertex(8, 0, 0), CVertex(6, 2, 0), CVertex(8, 2, 0), "inside");
    {
        CVertexMatrix loops;
        loops.Add(Loop({{0.1, 0.1, 0}, {0.9, 0.2, 0}, {0.5, 0.9, 0}, {0.1, 0.1, 0}}));
        inside->SetTrimLoops(&loops);
    }
    m.AddTail(inside);
    const CVertex row0[] = {{0, 3, 0}, {1, 3, 0.5}, {2, 3, 0}};
    const CVertex row1[] = {{0, 4, kThird}, {1, 4, 1}, {2, 4, kThird}};
    const CVertex* rows[] = {row0, row1};
    const BYTE du[] = {2};
    const BYTE dv[] = {1};
    const CBezSurf quadratic(rows, 1, 1, du, dv, nullptr, nullptr, nullptr, CString("quadratic"));
    m.AddTail(new CBezSurf(quadratic));
    auto* nurbs = new CNurbsSurf(quadratic);
    nurbs->SetName("nurbs");
    m.AddTail(nurbs);
    const CCnurb profile(CVertex(1, 0, 0), CVertex(2, 0, 0.5));
    m.AddTail(new CNurbsSurf(profile, CRevolveAxis(CLine(ORIGIN, VEC_Z), 0.0, 0.5 * PI, 1), CString("ring")));
    return root;
}

// A mesh of a square of two triangles and a slanted triangle, and a solid
// of two squares.
std::unique_ptr<CGeo> MeshScene()
{
    auto root = std::make_unique<CGroupList>(CString("meshes"));
    const CVertex p[5] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, kThird}};
    const int corners[3][3] = {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}};
    auto* mesh = new CTrirep(CTriParams(), 3, 0, 9, 3);
    for (int i = 0; i < 3; ++i) {
        const CVertex c[3] = {p[corners[i][0]], p[corners[i][1]], p[corners[i][2]]};
        mesh->AddFacet(i, c, CVektor(0, 0, 1));
    }
    mesh->SetTriangleCount(3);
    mesh->CleanReadStlFile();
    root->GetMembers().AddTail(mesh);
    // The model refers to the faces, which the scene keeps in a hidden group.
    auto* faces = new CGroupList(CString("faces"));
    faces->GetMembers().AddTail(new CBezSurf(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0), "a"));
    faces->GetMembers().AddTail(new CBezSurf(CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(1, 1, 0), CVertex(2, 1, 0), "b"));
    faces->m_Visible = 0;
    root->GetMembers().AddTail(faces);
    root->GetMembers().AddTail(new CMSBO(*faces, kSewingTol));
    return root;
}

struct Scene {
    const char* name;
    std::function<std::unique_ptr<CGeo>()> make;
};

const Scene kScenes[] = {{"curves", CurveScene}, {"surfaces", SurfaceScene}, {"meshes", MeshScene}};

// One writer with its settings; false when the export reported failure.
struct Writer {
    const char* name;
    const char* extension;
    std::function<bool(const std::string& path, CGeo* root)> write;
};

std::vector<Writer> Writers()
{
    return {
        {"iges", "igs",
         [](const std::string& path, CGeo* root) {
             CIGSFile file;
             return file.Export(path.c_str(), root);
         }},
        {"iges-nurbs-trim-4", "igs",
         [](const std::string& path, CGeo* root) {
             CIGSFile file;
             file.SetOption(IGES_OPTION_NURBS, 1);
             file.SetOption(IGES_OPTION_TRIM_CURVES, 1);
             file.SetOption(IGES_OPTION_DECIMALS, 4);
             return file.Export(path.c_str(), root);
         }},
        {"vda", "vda",
         [](const std::string& path, CGeo* root) {
             CVDAFile file;
             return file.Export(path.c_str(), root) != 0;
         }},
        {"vda-5", "vda",
         [](const std::string& path, CGeo* root) {
             CVDAFile file;
             file.SetPrecision(5, 0);
             return file.Export(path.c_str(), root) != 0;
         }},
        {"edx", "edx",
         [](const std::string& path, CGeo* root) {
             CEdxFile file;
             return file.Export(path.c_str(), root);
         }},
        {"edx-3", "edx",
         [](const std::string& path, CGeo* root) {
             CEdxFile file;
             file.SetPrecision(3);
             return file.Export(path.c_str(), root);
         }},
        {"stl-text", "stl",
         [](const std::string& path, CGeo* root) {
             CSTLFile file(path.c_str(), 1);
             file.SetAscii(STL_MODE_TEXT);
             return file.Export(root) != 0;
         }},
        {"stl-text-4", "stl",
         [](const std::string& path, CGeo* root) {
             CSTLFile file(path.c_str(), 1);
             file.SetAscii(STL_MODE_TEXT);
             file.SetPrecision(4, 0);
             return file.Export(root) != 0;
         }},
        {"stl-binary", "stl",
         [](const std::string& path, CGeo* root) {
             CSTLFile file(path.c_str(), 1);
             return file.Export(root) != 0;
         }},
    };
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file with its dates masked: the IGES Start and Global dates and the
// day dates of the VDA-FS header and the STL header. Dates keep their
// length, so the layout around them is compared too.
std::string MaskDates(const std::string& bytes)
{
    static const std::regex igesStamp("15H[0-9]{8}\\.[0-9]{6}");
    static const std::regex day("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}");
    std::string out = std::regex_replace(bytes, igesStamp, "15H########.######");
    return std::regex_replace(out, day, "##.##.####");
}

// The first line (from 1) where two texts differ, with both lines.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ha = bool(std::getline(sa, la));
        const bool hb = bool(std::getline(sb, lb));
        if (!ha && !hb)
            return "same lines";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(line) + ":\n  fixture: " + (hb ? lb : "<end>") + "\n  written: " +
                   (ha ? la : "<end>");
    }
}

class ExportFixturesTest : public ::testing::Test {
protected:
    ExportFixturesTest() : m_boxScope(m_boxes)
    {
        CStringTable& t = AfxGetLanguageStringTable();
        t.Clear();
        t.Set(12010, "Fixture system");
        t.Set(12011, "%d.%m.%Y");
        t.Set(12153, "Writing ");
        t.Set(12155, "Cancel?");
    }
    ~ExportFixturesTest() override { AfxGetLanguageStringTable().Clear(); }

    CRecordingMessageBoxService m_boxes;
    CMessageBoxServiceScope m_boxScope;
    ScratchFolder m_folder{"exportfixtures"};
};

TEST_F(ExportFixturesTest, WrittenFilesEqualTheFixtures)
{
    const char* rewrite = std::getenv("EXPORT_FIXTURES_WRITE");
    const std::string fixtures = std::string(TEST_DATA_DIR) + "/export";
    for (const Scene& scene : kScenes) {
        for (const Writer& writer : Writers()) {
            const std::string name = std::string(scene.name) + "." + writer.name + "." + writer.extension;
            SCOPED_TRACE(name);
            const std::unique_ptr<CGeo> root = scene.make();
            // The file is named alike in every run: its name is written
            // into the IGES, VDA-FS and STL headers.
            const std::string path = m_folder.Path(name);
            const bool written = writer.write(path, root.get());
            const std::string bytes = written ? ReadBytes(path) : std::string("<not written>\n");
            if (rewrite) {
                std::ofstream(fs::path(rewrite) / name, std::ios::binary) << bytes;
                continue;
            }
            const std::string expected = ReadBytes(fixtures + "/" + name);
            ASSERT_FALSE(expected.empty()) << "no fixture " << name;
            const std::string a = MaskDates(bytes);
            const std::string b = MaskDates(expected);
            EXPECT_TRUE(a == b) << FirstDifference(a, b);
        }
    }
}

} // namespace
