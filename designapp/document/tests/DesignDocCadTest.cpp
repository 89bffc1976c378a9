// The design document's CAD import: the file types, the results and
// messages, the replacement of the imported geometry, the statistics lines,
// the drop walk and command 16000.
#include "designapp/document/tests/DesignDocTestSupport.h"
#include "exchange/tests/ScratchFolder.h"

#include "geometry/containers/CGroup.h"
#include "rolldesign/mass/CMasListItem.h"
#include "rolldesign/mass/CMassenverteilung.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace brontal;
using doctest::CDocumentFixture;

namespace {

// The repository's root, from this layer's test data folder.
std::string RepoPath(const std::string& relative)
{
    const std::string data = TEST_DATA_DIR;
    return data.substr(0, data.size() - std::string("designapp/document/tests/data").size()) + relative;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The cube of the STL tests (edge 2) shrunk to the unit cube: its only
// coordinates are 0 and 2.
std::string UnitCubeStl()
{
    std::string text = ReadAll(RepoPath("exchange/stl/tests/data/cube-ascii.stl"));
    for (char& c : text)
        if (c == '2')
            c = '1';
    return text;
}

// An IGES file without entities: the start and global sections of a test
// file and a terminate record that counts no directory and parameter lines.
std::string EmptyIges()
{
    std::istringstream in(ReadAll(RepoPath("exchange/iges/tests/data/global-default-delims.igs")));
    std::string out;
    int starts = 0;
    int globals = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() < 73 || (line[72] != 'S' && line[72] != 'G'))
            continue;
        (line[72] == 'S' ? starts : globals)++;
        out += line + "\n";
    }
    char counts[73];
    std::snprintf(counts, sizeof counts, "S%7dG%7dD%7dP%7d", starts, globals, 0, 0);
    std::string terminate = counts;
    terminate.resize(72, ' ');
    return out + terminate + "T      1\n";
}

void SetCadTexts()
{
    CStringTable& t = AfxGetLanguageStringTable();
    t.Set(IDS_CAD_FILE_EMPTY, "No geometry in %s.");
    t.Set(IDS_CAD_TYPE_UNKNOWN, "Unknown type: %s");
    t.Set(IDS_CAD_STAT_SURFACES, "Surfaces: %d");
    t.Set(IDS_CAD_STAT_PATCHES, "Patches: %d");
    t.Set(IDS_CAD_STAT_MIN, "%s min: %.3f");
    t.Set(IDS_CAD_STAT_MAX, "%s max: %.3f");
    t.Set(IDS_CAD_STAT_EXTENT_X, "dx: %.3f");
    t.Set(IDS_CAD_STAT_EXTENT_Y, "dy: %.3f");
    t.Set(IDS_CAD_STAT_EXTENT_Z, "dz: %.3f");
    t.Set(IDS_CAD_STAT_FACETS, "Facets: %d");
}

class CadImport : public ::testing::Test {
protected:
    CadImport() { SetCadTexts(); }

    // Copies a test file of the exchange layer under a new name.
    std::string Copy(const std::string& source, const std::string& name)
    {
        const std::string path = scratch.Path(name);
        WriteAll(path, ReadAll(RepoPath(source)));
        return path;
    }

    ScratchFolder scratch{"cad-import"};
    CDocumentFixture f;
};

} // namespace

TEST_F(CadImport, ResultsMessagesAndReplacementByExtension)
{
    struct Case {
        const char* source; // under the repository, or "" for a file made here
        const char* name;
        int result;
    };
    const Case cases[] = {
        {"exchange/edx/tests/data/hand.edx", "hand.edx", CAD_IMPORT_OK},
        {"exchange/edx/tests/data/hand.edx", "HAND.EDX", CAD_IMPORT_OK},
        {"exchange/iges/tests/data/bounded-plane.igs", "plane.igs", CAD_IMPORT_OK},
        {"exchange/iges/tests/data/bounded-plane.igs", "PLANE.IGS", CAD_IMPORT_OK},
        {"exchange/vda/tests/data/face.vda", "face.vda", CAD_IMPORT_OK},
        {"exchange/vda/tests/data/face.vda", "FACE.Vda", CAD_IMPORT_OK},
        {"exchange/stl/tests/data/cube-ascii.stl", "cube.stl", CAD_IMPORT_OK},
        {"exchange/stl/tests/data/cube-ascii.stl", "CUBE.STL", CAD_IMPORT_OK},
        {"", "empty.igs", CAD_IMPORT_EMPTY},
        {"", "EMPTY.IGS", CAD_IMPORT_EMPTY},
        {"", "notes.txt", CAD_IMPORT_UNKNOWN_TYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A previous import that must stay unless this one succeeds.
        ASSERT_EQ(f.doc.ImportCadFile(Copy("exchange/stl/tests/data/cube-ascii.stl", "before.stl"), 0), 0);
        const CGroupList* before = f.doc.GetCadGeometry();
        const bool wasModified = f.doc.IsModified();
        f.boxes.Clear();
        f.dialogs.statistics.clear();
        const int updates = f.views.updates;

        const std::string path = *c.source ? Copy(c.source, c.name) : scratch.Path(c.name);
        if (!*c.source)
            WriteAll(path, c.result == CAD_IMPORT_EMPTY ? EmptyIges() : "just text\n");
        EXPECT_EQ(f.doc.ImportCadFile(CString(path.c_str()), 0), c.result);

        if (c.result == CAD_IMPORT_OK) {
            EXPECT_NE(f.doc.GetCadGeometry(), before);
            EXPECT_EQ(f.views.updates, updates + 1);
            EXPECT_EQ(f.dialogs.statistics.size(), 12u);
            EXPECT_TRUE(f.boxes.GetCalls().empty());
        } else {
            EXPECT_EQ(f.doc.GetCadGeometry(), before);
            EXPECT_TRUE(f.dialogs.statistics.empty());
            ASSERT_EQ(f.boxes.GetCalls().size(), 1u);
            const std::string expected =
                (c.result == CAD_IMPORT_EMPTY ? "No geometry in " + path + "." : "Unknown type: " + path);
            EXPECT_EQ(f.boxes.GetCalls()[0].text.std(), expected);
        }
        // The imported geometry is not part of the design file.
        EXPECT_EQ(f.doc.IsModified(), wasModified);
    }
}

// STL files with nothing in them: the reader's one message, nothing read,
// the geometry imported before kept (each file twice in a row).
TEST_F(CadImport, StlFilesWithoutFacetsGiveOneMessageAndKeepTheImport)
{
    CStringTable& t = AfxGetLanguageStringTable();
    t.Set(13061, "The file %s holds no facets.");
    t.Set(13062, "The file %s holds no facets with an area.");
    std::string countZero(80, '\0');
    countZero += std::string(4, '\0');
    const std::string point = " facet normal 0 0 1\n  outer loop\n   vertex 1 1 1\n   vertex 1 1 1\n"
                              "   vertex 1 1 1\n  endloop\n endfacet\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"zero.stl", "", "The file zero.stl holds no facets."},
        {"newline.stl", "\n", "The file newline.stl holds no facets."},
        {"header.stl", countZero, "The file header.stl holds no facets."},
        {"short.stl", countZero.substr(0, 83), "The file short.stl holds no facets."},
        {"points.stl", "solid points\n" + point + point + "endsolid points\n",
         "The file points.stl holds no facets with an area."},
    };
    ASSERT_EQ(f.doc.ImportCadFile(Copy("exchange/stl/tests/data/cube-ascii.stl", "before.stl"), 0), 0);
    const CGroupList* before = f.doc.GetCadGeometry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path(c.name);
        WriteAll(path, c.bytes);
        for (int run = 0; run < 2; ++run) {
            f.boxes.Clear();
            f.dialogs.statistics.clear();
            EXPECT_EQ(f.doc.ImportCadFile(CString(path.c_str()), 0), CAD_IMPORT_NOTHING_READ);
            EXPECT_EQ(f.doc.GetCadGeometry(), before);
            EXPECT_TRUE(f.dialogs.statistics.empty());
            ASSERT_EQ(f.boxes.GetCalls().size(), 1u);
            EXPECT_EQ(f.boxes.GetCalls()[0].text.std(), c.message);
        }
    }
}

TEST_F(CadImport, TypeOutsideTheFourFormatsReadsNothing)
{
    const std::string path = Copy("exchange/stl/tests/data/cube-ascii.stl", "cube.stl");
    EXPECT_EQ(f.doc.ImportCadFile(CString(path.c_str()), 5), CAD_IMPORT_NOTHING_READ);
    EXPECT_EQ(f.doc.GetCadGeometry(), nullptr);
    // A missing file: the reader gives nothing.
    EXPECT_EQ(f.doc.ImportCadFile(CString(scratch.Path("missing.stl").c_str()), 4), CAD_IMPORT_NOTHING_READ);
    EXPECT_EQ(f.doc.GetCadGeometry(), nullptr);
}

TEST_F(CadImport, StatisticsOfTheUnitCubeAndOfNothing)
{
    const std::string path = scratch.Path("unit.stl");
    WriteAll(path, UnitCubeStl());
    ASSERT_EQ(f.doc.ImportCadFile(CString(path.c_str()), 0), 0);
    const std::vector<std::string> expected = {
        "Surfaces: 0", "Patches: 0",   "x min: 0.000", "x max: 1.000", "y min: 0.000", "y max: 1.000",
        "z min: 0.000", "z max: 1.000", "dx: 1.000",    "dy: 1.000",    "dz: 1.000",    "Facets: 12",
    };
    EXPECT_EQ(f.dialogs.statistics, expected);

    // A flat part (two facets in the plane z = 2) keeps its box: no extent
    // along z is not the same as no points.
    const std::string flat = scratch.Path("flat.stl");
    WriteAll(flat, "solid plate\n"
                   " facet normal 0 0 1\n  outer loop\n   vertex 1 1 2\n   vertex 4 1 2\n   vertex 4 3 2\n"
                   "  endloop\n endfacet\n"
                   " facet normal 0 0 1\n  outer loop\n   vertex 1 1 2\n   vertex 4 3 2\n   vertex 1 3 2\n"
                   "  endloop\n endfacet\n"
                   "endsolid plate\n");
    ASSERT_EQ(f.doc.ImportCadFile(CString(flat.c_str()), 0), 0);
    const std::vector<std::string> flatExpected = {
        "Surfaces: 0", "Patches: 0",   "x min: 1.000", "x max: 4.000", "y min: 1.000", "y max: 3.000",
        "z min: 2.000", "z max: 2.000", "dx: 3.000",    "dy: 2.000",    "dz: 0.000",    "Facets: 2",
    };
    EXPECT_EQ(f.dialogs.statistics, flatExpected);

    const CStringArray empty = BuildCadStatisticsLines(nullptr);
    ASSERT_EQ(empty.GetSize(), 12);
    EXPECT_EQ(empty[0].std(), "Surfaces: 0");
    EXPECT_EQ(empty[2].std(), "x min: 0.000");
    EXPECT_EQ(empty[9].std(), "dy: 0.000");
    EXPECT_EQ(empty[11].std(), "Facets: 0");
}

TEST_F(CadImport, DropWalk)
{
    // A design file first: nothing is imported, the caller opens the files.
    CStringArray design;
    design.Add(CString(scratch.Path("plan.prj").c_str()));
    design.Add(CString(Copy("exchange/stl/tests/data/cube-ascii.stl", "cube.stl").c_str()));
    EXPECT_FALSE(f.doc.ImportDroppedFiles(design));
    EXPECT_EQ(f.doc.GetCadGeometry(), nullptr);

    // An IGES file and then a text file: the IGES file is imported, the walk
    // stops at the text file without a message.
    CStringArray mixed;
    mixed.Add(CString(Copy("exchange/iges/tests/data/bounded-plane.igs", "plane.igs").c_str()));
    const std::string text = scratch.Path("readme.txt");
    WriteAll(text, "text\n");
    mixed.Add(CString(text.c_str()));
    mixed.Add(CString(Copy("exchange/stl/tests/data/cube-ascii.stl", "later.stl").c_str()));
    f.boxes.Clear();
    EXPECT_TRUE(f.doc.ImportDroppedFiles(mixed));
    ASSERT_NE(f.doc.GetCadGeometry(), nullptr);
    EXPECT_EQ(f.dialogs.statistics[0], "Surfaces: 1");
    EXPECT_TRUE(f.boxes.GetCalls().empty());
    EXPECT_EQ(f.doc.GetCadGeometry()->GetFacetCount(), 0); // not the STL mesh
}

TEST_F(CadImport, CommandAsksForTheFileAndImportsIt)
{
    f.dialogs.importPath = CString(Copy("exchange/stl/tests/data/cube-ascii.stl", "cube.stl").c_str());
    f.dialogs.importType = 4;
    f.dialogs.importChosen = false;
    EXPECT_TRUE(f.doc.OnCommand(ID_CAD_IMPORT));
    EXPECT_EQ(f.doc.GetCadGeometry(), nullptr);

    f.dialogs.importChosen = true;
    EXPECT_TRUE(f.doc.OnCommand(ID_CAD_IMPORT));
    ASSERT_NE(f.doc.GetCadGeometry(), nullptr);
    EXPECT_EQ(f.dialogs.statistics.back(), "Facets: 12");
}

TEST_F(CadImport, DeriveCommandRunsTheMassModelsDerivation)
{
    AfxGetLanguageStringTable().Set(brontal::IDS_MASS_DERIVE_NOTICE, "Deriving.");
    const std::string path = Copy("exchange/stl/tests/data/cube-ascii.stl", "cube.stl");
    ASSERT_EQ(f.doc.ImportCadFile(CString(path.c_str()), 0), 0);
    CMassenverteilung& mass = *f.doc.GetMassenverteilung();
    const INT_PTR itemsBefore = mass.GetItems().GetSize();
    f.dialogs.result = IDOK;
    f.boxes.Clear();
    EXPECT_TRUE(f.doc.OnCommand(ID_DERIVE_MASS));
    ASSERT_FALSE(f.boxes.GetCalls().empty());
    EXPECT_EQ(f.boxes.GetCalls()[0].text.std(), "Deriving.");
    // The x-axis derivation adds its item at the head of the list.
    EXPECT_EQ(mass.GetItems().GetSize(), itemsBefore + 1);
    EXPECT_TRUE(f.doc.IsModified());
}
