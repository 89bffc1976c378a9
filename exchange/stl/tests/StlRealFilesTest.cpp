// The STL reader on real files of Debian packages, read in place, and the
// writer's output checked by the independent program admesh.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "exchange/stl/CSTLFile.h"
#include "exchange/stl/tests/AdmeshSupport.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CSurface1.h"
#include "platform/CFile.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace {

namespace fs = std::filesystem;
using admeshtest::RunAdmesh;

// Paths are built by appending to these folders, so each keeps its closing slash.
constexpr char ASSIMP[] = "/usr/share/assimp/models/STL/";
constexpr char OPENSCAD[] = "/usr/share/openscad/testdata/";
constexpr char NETGEN[] = "/usr/share/doc/netgen/examples/";

// Fixture that records message boxes so that tests can count and read them, and gives the reader a
// known set of texts to fill in.
class StlRealFilesTest : public ::testing::Test {
protected:
    // m_boxScope is built from m_boxes, so m_boxes must stay declared first. Members go in reverse
    // order, which ends the scope while the recorder still exists.
    StlRealFilesTest() : m_boxScope(m_boxes)
    {
        CStringTable& t = AfxGetLanguageStringTable();
        // The table is shared by the whole process. It is emptied first so that no text of an
        // earlier test remains, and emptied again in the destructor.
        t.Clear();
        t.Set(13007, "Import error");
        t.Set(13008, "Cannot open %s.");
        t.Set(13009, "Format error after record %d.");
        // The %d of 13048 takes the number of facets. TextFileCutAfterAFacetSaysSo compares the
        // finished sentence word for word, so both must change together.
        t.Set(13048, "The file ends before its endsolid; %d facets were read.");
    }
    ~StlRealFilesTest() override { AfxGetLanguageStringTable().Clear(); }

    CRecordingMessageBoxService m_boxes;
    CMessageBoxServiceScope m_boxScope;
};

// What one read leaves behind, kept after its CSTLFile is gone. mesh is null when the import
// yields none; facetsRead counts facets before cleaning, so it may differ from the mesh's own
// facet count.
struct ReadResult {
    std::unique_ptr<CTrirep> mesh;
    int facetsRead = 0;
    int mode = 0;
};

ReadResult Read(const std::string& path)
{
    // These tests pass 0 as the second argument to read and 1 to write.
    CSTLFile file(path.c_str(), 0);
    ReadResult r;
    r.mesh = file.ImportMesh();
    // The count and the mode describe the read just done, so they are fetched after ImportMesh.
    r.facetsRead = file.GetFacetsRead();
    r.mode = file.GetMode();
    return r;
}

// The first number after the label in admesh's report; NaN when missing.
double ReportValue(const std::string& report, const std::string& label)
{
    const size_t at = report.find(label);
    // NaN equals nothing, so a missing label fails the checks in ExpectSoundBody. A 0 here would
    // pass for the defect counts, which are expected to be zero.
    if (at == std::string::npos)
        return NAN;
    // The search starts behind the label, so in "Min X = 1.0, Max X = 3.0" the label "Max X" gives
    // 3. strtod skips the blanks and stops at the first character that is not part of the number.
    const size_t colon = report.find_first_of(":=", at + label.size());
    return std::strtod(report.c_str() + colon + 1, nullptr);
}

// The facts of admesh's report on a closed body: facets, the size box,
// no defects and the volume within 1e-6 relative.
void ExpectSoundBody(const std::string& report, int facets, const CBox3D& box, double volume)
{
    EXPECT_EQ(ReportValue(report, "Number of facets"), double(facets)) << report;
    // The limits are compared exactly. That holds for the bodies used here because their limits
    // are small whole numbers, which decimal text and double both represent without rounding.
    EXPECT_EQ(ReportValue(report, "Min X"), box.xmin);
    EXPECT_EQ(ReportValue(report, "Max X"), box.xmax);
    EXPECT_EQ(ReportValue(report, "Min Y"), box.ymin);
    EXPECT_EQ(ReportValue(report, "Max Y"), box.ymax);
    EXPECT_EQ(ReportValue(report, "Min Z"), box.zmin);
    EXPECT_EQ(ReportValue(report, "Max Z"), box.zmax);
    EXPECT_EQ(ReportValue(report, "Degenerate facets"), 0.0);
    EXPECT_EQ(ReportValue(report, "Backwards edges"), 0.0);
    EXPECT_EQ(ReportValue(report, "Total disconnected facets"), 0.0);
    // The margin scales with the volume: 8e-6 for a volume of 8. The expected volume must be
    // positive, or no margin is left.
    EXPECT_NEAR(ReportValue(report, "Volume"), volume, volume * 1e-6);
}

// A one-patch Bezier face of degree (3, 1): the edges p00 p10 and p01 p11
// as cubics (control points at thirds), the sides straight; its normal
// (Su x Sv) is (p10 - p00) x (p01 - p00).
CBezSurf* NewFace(const CVertex& p00, const CVertex& p10, const CVertex& p01)
{
    // The fourth corner completes a parallelogram: (0,0,0), (0,2,0) and (4,0,0) give (4,2,0). Only
    // such faces can be made here.
    const CVertex p11 = p10 + (p01 - p00);
    CSurface1 record;
    record.m_nU = 1;
    record.m_nV = 1;
    record.m_PatchCount = 1;
    record.m_Name = "face";
    record.m_pPatches = std::make_unique<CPatch[]>(1);
    // Control points number one more than the degree: 4 for degree 3 and 2 for degree 1.
    CPatch patch(4, 2);
    for (int c = 0; c <= 3; ++c) {
        // The divisor must be a double; whole-number division would give 0, 0, 0, 1. Even steps
        // keep the cubic edge straight: from y = 0 to y = 2 the points lie at 0, 0.667, 1.333 and
        // 2.
        const double f = c / 3.0;
        patch.SetControlPoint(c, 0, p00 + (p10 - p00) * f);
        patch.SetControlPoint(c, 1, p01 + (p11 - p01) * f);
    }
    record.m_pPatches[0] = patch;
    return new CBezSurf(record);
}

// The box [0, 4] x [0, 2] x [0, 1] as six outward Bezier faces.
std::unique_ptr<CGroupList> NewBoxFaces()
{
    // Corners 0 to 3 go round the bottom at z = 0, and 4 to 7 lie above them in the same order.
    const CVertex p[8] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {0, 0, 1}, {4, 0, 1}, {4, 2, 1}, {0, 2, 1}};
    // Each row names p00, p10 and p01, and their order sets the side the normal points to. For {0,
    // 3, 1} it is (0,2,0) x (4,0,0) = (0,0,-8), down and out of the bottom; swapping the last two
    // would turn the face inward.
    const int faces[6][3] = {{0, 3, 1}, {4, 5, 7}, {0, 1, 4}, {1, 2, 5}, {2, 3, 6}, {3, 0, 7}};
    auto body = std::make_unique<CGroupList>(CString("body"));
    for (const auto& f : faces)
        body->GetMembers().AddTail(NewFace(p[f[0]], p[f[1]], p[f[2]]));
    return body;
}

} // namespace

TEST_F(StlRealFilesTest, FacetCountsAndMessages)
{
    const struct {
        std::string path;
        int facets; // read before cleaning; -1: null
        bool message;
    } cases[] = {
        {std::string(ASSIMP) + "Spider_ascii.stl", 1368, false},
        {std::string(ASSIMP) + "Spider_binary.stl", 1368, false},
        {std::string(ASSIMP) + "triangle_with_two_solids.stl", 2, false},
        {std::string(ASSIMP) + "triangle_with_empty_solid.stl", 1, false},
        {std::string(ASSIMP) + "3DSMaxExport.STL", 2000, false},
        {std::string(ASSIMP) + "Wuson.stl", 3732, false},
        // Files without a facet: the user is told that they hold none.
        {std::string(OPENSCAD) + "stl/empty.stl", -1, true},
        {std::string(OPENSCAD) + "stl/empty2.stl", -1, true},
        {std::string(OPENSCAD) + "stl/unparseable.stl", -1, true},
        // Twelve whole facets (lines 2 to 85) come before "vertex 0 0 blah".
        {std::string(OPENSCAD) + "stl/invalidvertex.stl", 12, true},
        {std::string(OPENSCAD) + "stl/toomanyvertices.stl", 13, true},
        {std::string(OPENSCAD) + "scad/3D/features/import_bin_solid.stl", 46, false},
        {std::string(OPENSCAD) + "scad/3D/features/import.stl", 46, false},
        {std::string(OPENSCAD) + "scad/3D/features/import_bin.stl", 46, false},
        {std::string(NETGEN) + "hinge.stl", 1212, false},
        {std::string(NETGEN) + "part1.stl", 380, false},
    };
    // Counts the files that exist, so that a run which checked nothing ends as skipped and not as
    // passed.
    int found = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (!fs::exists(c.path))
            continue;
        ++found;
        // One recorder serves the whole test, so it is emptied before each file; otherwise the
        // boxes of earlier files would be counted again.
        m_boxes.Clear();
        ReadResult r = Read(c.path);
        if (c.facets < 0)
            EXPECT_EQ(r.mesh, nullptr);
        else {
            // A mesh and a message can go together: a file damaged midway keeps the facets before
            // the damage, as with the 12 of invalidvertex.stl.
            EXPECT_NE(r.mesh, nullptr);
            EXPECT_EQ(r.facetsRead, c.facets);
        }
        EXPECT_EQ(m_boxes.GetCalls().size(), c.message ? 1u : 0u);
    }
    if (found == 0)
        GTEST_SKIP() << "the packages assimp-testmodels, openscad-testing-data and netgen-doc are not installed";
}

// A real text file cut at half its bytes, after a whole facet: the facets
// before the cut are kept, and the cut is told.
TEST_F(StlRealFilesTest, TextFileCutAfterAFacetSaysSo)
{
    const std::string path = "/usr/share/opencascade/data/stl/bearing.stl";
    if (!fs::exists(path))
        GTEST_SKIP() << "missing " << path << ": install occt-draw (tools/install-deps.sh test)";
    // The mapping must stay open while the reader parses, since the buffer handed over points into
    // it.
    CMappedFile whole;
    ASSERT_TRUE(whole.Open(path.c_str()));
    // The bytes come from the mapping, so this name need not lead to a file.
    CSTLFile file("bearing.stl", 0);
    std::unique_ptr<CTrirep> mesh = file.ImportMeshBuffer(whole.GetData(), whole.GetSize() / 2);
    ASSERT_NE(mesh, nullptr);
    // This number and the one in the message belong to this very data file; a different
    // bearing.stl would change both.
    EXPECT_EQ(file.GetFacetsRead(), 12348);
    // Must stop the test on failure, because the next line takes the first call.
    ASSERT_EQ(m_boxes.GetCalls().size(), 1u);
    EXPECT_EQ(m_boxes.GetCalls()[0].text, "The file ends before its endsolid; 12348 facets were read.");
}

TEST_F(StlRealFilesTest, TextAndBinarySpiderAgree)
{
    const std::string text = std::string(ASSIMP) + "Spider_ascii.stl";
    const std::string binary = std::string(ASSIMP) + "Spider_binary.stl";
    if (!fs::exists(text) || !fs::exists(binary))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    ReadResult a = Read(text);
    ReadResult b = Read(binary);
    ASSERT_NE(a.mesh, nullptr);
    ASSERT_NE(b.mesh, nullptr);
    // The modes show that each file went through its own form of the reader; without this,
    // agreement would prove less.
    EXPECT_EQ(a.mode, STL_MODE_TEXT);
    EXPECT_EQ(b.mode, STL_MODE_BINARY);
    EXPECT_EQ(a.mesh->GetFacetCount(), b.mesh->GetFacetCount());
    // Stops on unequal sizes, because the loop indexes both arrays with the size of the first.
    ASSERT_EQ(a.mesh->GetVertices()->GetSize(), b.mesh->GetVertices()->GetSize());
    double worst = 0;
    for (INT_PTR i = 0; i < a.mesh->GetVertices()->GetSize(); ++i) {
        // Vertices are paired by index, so both reads must also number them in the same order.
        const CVertex p = a.mesh->GetVertices()->GetAt(i);
        const CVertex q = b.mesh->GetVertices()->GetAt(i);
        worst = std::max({worst, std::fabs(p.x - q.x), std::fabs(p.y - q.y), std::fabs(p.z - q.z)});
    }
    // Decimal text and binary floats round differently, so the largest coordinate difference may
    // reach 1e-6 but need not be zero.
    EXPECT_LE(worst, 1e-6);
}

TEST_F(StlRealFilesTest, AdmeshAcceptsOurFiles)
{
    // The shell returns a status other than zero when the program is not on the path.
    if (std::system("command -v admesh >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed";
    std::string pattern = (fs::temp_directory_path() / "stladmesh-XXXXXX").string();
    // mkdtemp creates the folder and writes its real name over the X's in place, so from here on
    // pattern is the folder's path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // A closed, outward-oriented cube of edge 2 from 1 to 3 on every axis.
    CTrirep cube(CTriParams(), 12, 0, 36, 12);
    const CVertex p[8] = {{1, 1, 1}, {3, 1, 1}, {3, 3, 1}, {1, 3, 1}, {1, 1, 3}, {3, 1, 3}, {3, 3, 3}, {1, 3, 3}};
    // Corners run counterclockwise seen from outside. For {0, 2, 1} the edges (2,2,0) x (2,0,0)
    // give (0,0,-4), pointing down from the bottom.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (int i = 0; i < 12; ++i) {
        const CVertex c[3] = {p[faces[i][0]], p[faces[i][1]], p[faces[i][2]]};
        // The normal passed is zero, so the orientation rests on the order of the corners.
        cube.AddFacet(i, c, CVektor(0, 0, 0));
    }
    cube.SetTriangleCount(12);
    cube.CleanReadStlFile();
    for (int mode : {STL_MODE_TEXT, STL_MODE_BINARY}) {
        SCOPED_TRACE(mode);
        const std::string path = pattern + (mode == STL_MODE_TEXT ? "/cube-text.stl" : "/cube-binary.stl");
        CSTLFile out(path.c_str(), 1);
        out.SetAscii(mode);
        out.SetPrecision(6, 1);
        ASSERT_EQ(out.Export(&cube), 1);
        CBox3D box;
        box.xmin = box.ymin = box.zmin = 1.0;
        box.xmax = box.ymax = box.zmax = 3.0;
        // Edge 2 gives the volume 2 x 2 x 2 = 8.
        ExpectSoundBody(RunAdmesh(path), 12, box, 8.0);
    }

    // A closed body of six Bezier faces: written as it stands (the writer
    // triangulates the faces; one solid each, which admesh reads in the
    // binary form only), and as one mesh of the faces' triangles.
    CBox3D box;
    box.xmin = box.ymin = box.zmin = 0.0;
    box.xmax = 4.0;
    box.ymax = 2.0;
    box.zmax = 1.0;
    std::unique_ptr<CGroupList> boxFaces = NewBoxFaces();
    {
        const std::string path = pattern + "/faces-binary.stl";
        // No SetAscii here: the file takes the form the writer uses by default.
        CSTLFile out(path.c_str(), 1);
        ASSERT_EQ(out.Export(boxFaces.get()), 1);
    }
    CTrirep body;
    for (POSITION pos = boxFaces->GetMembers().GetHeadPosition(); pos;) {
        // The faces have been through the export above, which triangulates them; the loop relies
        // on that when it asks for their meshes.
        const CTrirep* mesh = boxFaces->GetMembers().GetNext(pos)->GetMesh();
        ASSERT_NE(mesh, nullptr);
        body.Append(mesh);
    }
    // How finely a face is divided is up to the triangulation, so the count is taken from the
    // meshes. Twelve is the least for six four-sided faces.
    const int facets = body.GetFacetCount();
    EXPECT_GE(facets, 12);
    // The file was written from the faces and the count comes from their meshes, so a face left
    // out of the file would show here. The volume is 4 x 2 x 1 = 8.
    ExpectSoundBody(RunAdmesh(pattern + "/faces-binary.stl"), facets, box, 8.0);
    for (int mode : {STL_MODE_TEXT, STL_MODE_BINARY}) {
        SCOPED_TRACE(mode);
        const std::string path = pattern + (mode == STL_MODE_TEXT ? "/body-text.stl" : "/body-binary.stl");
        CSTLFile out(path.c_str(), 1);
        out.SetAscii(mode);
        out.SetPrecision(6, 1);
        ASSERT_EQ(out.Export(&body), 1);
        ExpectSoundBody(RunAdmesh(path), facets, box, 8.0);
    }
    std::error_code ec;
    // With the error code passed in, a failed removal neither throws nor fails the test.
    fs::remove_all(pattern, ec);
}
