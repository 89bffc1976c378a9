// The 3D export of the first design at the ends of the export options'
// ranges: mesh lengths of 0 and 1, 1 and 16 significant digits, mesh
// tolerances of 0.001 and 10. Each file reads back whole (every surface,
// every facet, the same box) and closed where solid faces were asked, or
// the export says why not and writes nothing, leaving the file it would
// have replaced as it was.
#include "designapp/document/DesignDocCommandIds.h"
#include "designapp/document/tests/DesignDocTestSupport.h"
#include "designapp/document/tests/StlFacetsSupport.h"

#include "exchange/ExchangeFormats.h"
#include "exchange/iges/tests/IgesTestSupport.h"
#include "exchange/tests/ScratchFolder.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/ExportMeshClosing.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/sheets/CDocOptions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace brontal;
using doctest::CDocumentFixture;
namespace fs = std::filesystem;

namespace {

// The first design generated, all bodies in one file with their solid
// faces, placed one after another.
void OpenExtremesDesign(CDocumentFixture& f)
{
    ASSERT_TRUE(f.doc.OnOpenDocument((fs::path(TEST_DATA_DIR) / "first-design.prj").c_str()));
    CKaliberplan* plan = f.doc.GetKaliberplan();
    ASSERT_NE(plan, nullptr);
    plan->Clear3DGroups();
    ASSERT_EQ(plan->Build3DGroups(), 1);
    CDocOptions& o = *f.doc.GetDocOptions();
    o.m_nContent = EXPORT_SEGMENTS_AND_PRODUCTS;
    o.m_bSolidFaces = 1;
    o.m_nArrangement = 0;
    o.m_bFilePerPass = 0;
}

// The facets of a text STL file, as written.
std::vector<std::array<CVertex, 3>> ReadTextFacets(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::array<CVertex, 3>> facets;
    std::array<CVertex, 3> facet;
    int corner = 0;
    std::string word;
    while (in >> word) {
        if (word != "vertex")
            continue;
        std::string x, y, z;
        in >> x >> y >> z;
        facet[size_t(corner)] = CVertex(ScanDouble(x.c_str()), ScanDouble(y.c_str()), ScanDouble(z.c_str()));
        if (++corner == 3) {
            facets.push_back(facet);
            corner = 0;
        }
    }
    return facets;
}

std::string ExtremeFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The fields of a message whose text was set to the figures alone, one
// after another with "|" between them.
std::vector<std::string> ExtremeMessageFields(const std::string& text)
{
    std::vector<std::string> fields;
    std::istringstream in(text);
    std::string field;
    while (std::getline(in, field, '|'))
        fields.push_back(field);
    return fields;
}

// The file's facets pair up and face outward, or (where the case allows
// it) the export said with the very figures of the file that they do not.
void ExpectClosedOrSaid(const std::vector<std::array<CVertex, 3>>& facets, const std::string& path,
                        const CRecordingMessageBoxService& boxes, bool mustClose)
{
    const SEdgePairing p = CheckEdgePairing(facets);
    EXPECT_EQ(p.degenerate, 0);
    EXPECT_EQ(p.backwardEdges, 0);
    EXPECT_GT(p.volume, 0.0) << "facing inward";
    if (mustClose) {
        EXPECT_EQ(p.openEdges, 0);
        EXPECT_EQ(p.overusedEdges, 0);
    }
    if (p.openEdges == 0 && p.overusedEdges == 0) {
        EXPECT_TRUE(boxes.GetCalls().empty()) << boxes.GetCalls()[0].text.std();
        return;
    }
    ASSERT_EQ(boxes.GetCalls().size(), 1u);
    const std::vector<std::string> said = ExtremeMessageFields(boxes.GetCalls()[0].text.std());
    ASSERT_EQ(said.size(), 5u);
    EXPECT_EQ(said[0], "open");
    EXPECT_EQ(said[1], path);
    EXPECT_EQ(said[2], std::to_string(p.facets));
    EXPECT_EQ(said[3], std::to_string(p.openEdges));
    EXPECT_EQ(said[4], std::to_string(p.overusedEdges));
}

struct ExtremeCase {
    const char* name;
    int type;
    std::function<void(CDocOptions&)> set;
    bool refused; // the export says why not and writes nothing
    // An STL file whose every body closes: no edge open or overused, and
    // nothing to warn about.
    bool closed = false;
};

} // namespace

TEST(ExportOptionExtremes, EachFileReadsBackWholeAndClosedOrTheExportSaysWhyNot)
{
    auto text = [](CDocOptions& o) { o.m_nStlFormat = 1; };
    const ExtremeCase cases[] = {
        // A length of 0 stands for the default, as once the options are
        // stored: not a mesh of millions of facets with open edges.
        {"mesh length 0", FILETYPE_STL, [](CDocOptions& o) { o.m_dMeshMaxLength = 0.0; }, false, true},
        // Fine meshes: where two roll segments meet without side faces, the
        // corner of one lies a few hundredths beside the other's corner
        // edge, and both still close.
        {"mesh length 1", FILETYPE_STL, [](CDocOptions& o) { o.m_dMeshMaxLength = 1.0; }, false, true},
        {"tolerance 0.001", FILETYPE_STL, [](CDocOptions& o) { o.m_dMeshTolerance = 0.001; }, false, true},
        {"tolerance 10", FILETYPE_STL, [](CDocOptions& o) { o.m_dMeshTolerance = 10.0; }, false},
        {"text, tolerance 10", FILETYPE_STL, [&](CDocOptions& o) { text(o), o.m_dMeshTolerance = 10.0; }, false},
        // One significant digit moves the model's coordinates by up to 50.
        {"IGES, 1 digit", FILETYPE_IGES, [](CDocOptions& o) { o.m_nNumberFormat = 1; }, true},
        {"VDA-FS, 1 digit", FILETYPE_VDA, [](CDocOptions& o) { o.m_nNumberFormat = 1; }, true},
        {"EDX, 1 digit", FILETYPE_EDX, [](CDocOptions& o) { o.m_nNumberFormat = 1; }, true},
        {"text STL, 1 digit", FILETYPE_STL, [&](CDocOptions& o) { text(o), o.m_nNumberFormat = 1; }, true},
        // Four digits hold the coordinates of a plan over a metre long
        // only to 0.5, more than the 0.01 the export allows.
        {"IGES, 4 digits", FILETYPE_IGES, [](CDocOptions& o) { o.m_nNumberFormat = 4; }, true},
        {"IGES, 16 digits", FILETYPE_IGES, [](CDocOptions& o) { o.m_nNumberFormat = 16; }, false},
        {"VDA-FS, 16 digits", FILETYPE_VDA, [](CDocOptions& o) { o.m_nNumberFormat = 16; }, false},
        {"EDX, 16 digits", FILETYPE_EDX, [](CDocOptions& o) { o.m_nNumberFormat = 16; }, false},
        {"text STL, 16 digits", FILETYPE_STL, [&](CDocOptions& o) { text(o), o.m_nNumberFormat = 16; }, false},
        // The binary STL's numbers are floats whatever the digits say.
        {"binary STL, 1 digit", FILETYPE_STL, [](CDocOptions& o) { o.m_nNumberFormat = 1; }, false},
    };
    CDocumentFixture f;
    OpenExtremesDesign(f);
    // The messages' figures alone.
    AfxGetLanguageStringTable().Set(IDS_EXPORT_DIGITS_TOO_FEW, "digits|%d|%s|%.17g|%.17g|%.17g|%d");
    AfxGetLanguageStringTable().Set(IDS_EXPORT_OPEN_EDGES, "open|%s|%d|%d|%d");
    const CDocOptions defaults = *f.doc.GetDocOptions();
    ScratchFolder scratch("export-extremes");
    igestest::TempFolder drawFolder;
    const bool withDraw = !igestest::FindDraw().empty();
    int defaultFacets = -1;
    for (const ExtremeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path(std::string("extreme.") + FindFileFormat(c.type)->extensions[0]);
        // The file a refused export must leave alone: the default export.
        *f.doc.GetDocOptions() = defaults;
        ASSERT_EQ(f.doc.Export3DFiles(CString(path.c_str()), c.type), 1);
        const std::string before = ExtremeFileBytes(path);
        if (c.type == FILETYPE_STL && defaultFacets < 0)
            defaultFacets = CheckEdgePairing(stlfacets::ReadBinaryFacets(path)).facets;

        c.set(*f.doc.GetDocOptions());
        const CDocOptions& o = *f.doc.GetDocOptions();
        // Twice in a row: the same outcome.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            f.boxes.Clear();
            const int written = f.doc.Export3DFiles(CString(path.c_str()), c.type);
            if (run == 0)
                std::printf("%s: %d file(s)%s%s\n", c.name, written, f.boxes.GetCalls().empty() ? "" : ", said ",
                            f.boxes.GetCalls().empty() ? "" : f.boxes.GetCalls()[0].text.GetString());
            if (c.refused) {
                EXPECT_EQ(written, 0);
                EXPECT_EQ(ExtremeFileBytes(path), before);
                ASSERT_EQ(f.boxes.GetCalls().size(), 1u);
                // The figures: the digits asked for, the file, the largest
                // coordinate, how far it would move, how far it may, and
                // the fewest digits that hold it.
                const std::vector<std::string> said = ExtremeMessageFields(f.boxes.GetCalls()[0].text.std());
                ASSERT_EQ(said.size(), 7u);
                EXPECT_EQ(said[0], "digits");
                EXPECT_EQ(said[1], std::to_string(o.m_nNumberFormat));
                EXPECT_EQ(said[2], path);
                const double largest = ScanDouble(said[3].c_str());
                const double step = ScanDouble(said[4].c_str()), allowed = ScanDouble(said[5].c_str());
                EXPECT_GT(largest, 100.0);
                EXPECT_EQ(step, ExportRoundingStep(c.type, o, largest));
                EXPECT_GT(step, allowed);
                CDocOptions enough(o);
                enough.m_nNumberFormat = BYTE(std::stoi(said[6]));
                EXPECT_LE(ExportRoundingStep(c.type, enough, largest), allowed);
                enough.m_nNumberFormat = BYTE(enough.m_nNumberFormat - 1);
                EXPECT_GT(ExportRoundingStep(c.type, enough, largest), allowed);
                continue;
            }
            EXPECT_EQ(written, 1);
            if (c.type == FILETYPE_STL) {
                const bool isText = o.m_nStlFormat == 1;
                const auto facets = isText ? ReadTextFacets(path) : stlfacets::ReadBinaryFacets(path);
                ASSERT_FALSE(facets.empty());
                ExpectClosedOrSaid(facets, path, f.boxes, c.closed);
                if (c.closed && run == 0)
                    stlfacets::ExpectAdmeshFindsNothingToMend(path);
                if (o.m_dMeshMaxLength == 0.0) {
                    EXPECT_EQ(int(facets.size()), defaultFacets);
                }
                continue;
            }
            EXPECT_TRUE(f.boxes.GetCalls().empty()) << f.boxes.GetCalls()[0].text.std();
            const std::unique_ptr<CGroupList> built = f.doc.Build3DOutput(-1);
            const std::unique_ptr<CGroupList> back = ReadExchangeFile(c.type, CString(path.c_str()));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->CountKindOf(RUNTIME_CLASS(CSurface)), built->CountKindOf(RUNTIME_CLASS(CSurface)));
            const CBox3D a = back->GetBoundingBox(), b = built->GetBoundingBox();
            for (const auto& [x, y] : {std::pair(a.xmin, b.xmin), std::pair(a.xmax, b.xmax), std::pair(a.ymin, b.ymin),
                                       std::pair(a.ymax, b.ymax), std::pair(a.zmin, b.zmin), std::pair(a.zmax, b.zmax)})
                EXPECT_NEAR(x, y, EXPORT_COORDINATE_ACCURACY);
            if (c.type == FILETYPE_IGES && withDraw && run == 0) {
                const igestest::DrawSewing sewn = igestest::SewWithDraw(path, EXPORT_COORDINATE_ACCURACY, drawFolder);
                EXPECT_EQ(sewn.freeEdges, 0) << sewn.output;
                EXPECT_GT(sewn.shells, 0) << sewn.output;
                EXPECT_EQ(sewn.closedShells, sewn.shells) << sewn.output;
            }
        }
    }
}

TEST(ExportOptionExtremes, RoundingOfTheNumberFormats)
{
    // The figures the refusal gives, against the formats' number rule:
    // "%.*G" with the digits, values within 10^-digits of an integer
    // written as the integer; the formats' default is exact, except a text
    // STL's "%G" (6 digits); binary STL writes floats.
    struct Case {
        int type;
        BYTE stlFormat, digits;
        double magnitude, step;
        int needed;
    };
    const Case cases[] = {
        {FILETYPE_IGES, 0, 1, 361.14, 50.0, 5},
        {FILETYPE_IGES, 0, 4, 875.0, 0.05, 5},
        {FILETYPE_IGES, 0, 5, 875.0, 0.005, 5},
        {FILETYPE_IGES, 0, 2, 3.0, 0.05, 3},
        {FILETYPE_IGES, 0, 3, 0.5, 0.001, 2},  // the integer snap: 10^-3
        {FILETYPE_IGES, 0, 16, 875.0, 5e-14, 5},
        {FILETYPE_IGES, 0, 0, 875.0, 0.0, 5},
        {FILETYPE_VDA, 0, 0, 875.0, 0.0, 5},
        {FILETYPE_EDX, 0, 2, 1500.0, 50.0, 6},
        {FILETYPE_STL, 1, 0, 875.0, 0.0005, 4}, // text "%G"; allowed: the mesh tolerance 0.1
        {FILETYPE_STL, 1, 1, 875.0, 50.0, 4},
        {FILETYPE_STL, 0, 1, 875.0, 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.digits) + " digits at " +
                     std::to_string(c.magnitude));
        CDocOptions o;
        o.m_nStlFormat = c.stlFormat;
        o.m_nNumberFormat = c.digits;
        EXPECT_NEAR(ExportRoundingStep(c.type, o, c.magnitude), c.step, c.step * 1e-9);
        EXPECT_EQ(ExportDigitsNeeded(c.type, o, c.magnitude), c.needed);
    }
}
