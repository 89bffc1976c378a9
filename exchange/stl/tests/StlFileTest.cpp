// Tests of the STL reader and writer: mode detection, the text and binary
// readers with their defects, the import's cleaning and progress, and the
// writer's number format, layouts and safe replacement of the target.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/tests/ScratchFolder.h"
#include "exchange/stl/CSTLFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace {

namespace fs = std::filesystem;

std::string Data(const char* name)
{
    return std::string(TEST_DATA_DIR) + "/" + name;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string Int32(int32_t v)
{
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k)
        s[size_t(k)] = char((uint32_t(v) >> (8 * k)) & 0xFF);
    return s;
}

std::string Float(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return Int32(int32_t(bits));
}

// A binary file: the header text, the announced count and the records.
std::string BinaryFile(const std::string& header, int32_t count, const std::vector<std::vector<float>>& records)
{
    std::string s = header;
    s.resize(80, '\0');
    s += Int32(count);
    for (const auto& r : records) {
        for (float f : r)
            s += Float(f);
        s += std::string("\x0a\x00", 2);
    }
    return s;
}

const std::vector<float> TRIANGLE = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};

// The six facets of a closed unit cube as two text solids' worth of lines.
std::string TextFacet(const char* normal, const char* a, const char* b, const char* c)
{
    return std::string("  facet normal ") + normal + "\n    outer loop\n      vertex " + a + "\n      vertex " + b +
           "\n      vertex " + c + "\n    endloop\n  endfacet\n";
}

class StlFileTest : public ::testing::Test {
protected:
    StlFileTest() : m_boxScope(m_boxes)
    {
        CStringTable& t = AfxGetLanguageStringTable();
        t.Clear();
        t.Set(12152, "Reading ");
        t.Set(12153, "Writing ");
        t.Set(12155, "Cancel?");
        t.Set(13007, "Import error");
        t.Set(13008, "Cannot open %s.");
        t.Set(13009, "Format error after record %d.");
        t.Set(13024, "Facet %d: the header announces %d facets, the file holds %d.");
        t.Set(13025, "The file ends inside facet %d.");
        t.Set(13016, "The file %s holds no %s data.");
        t.Set(13048, "The file ends before its endsolid; %d facets were read.");
        t.Set(13061, "The file %s holds no facets.");
        t.Set(13062, "The file %s holds no facets with an area.");
        t.Set(13063, "%d bytes after facet %d make no facet and were not read.");
    }
    ~StlFileTest() override
    {
        AfxGetLanguageStringTable().Clear();
    }
    std::string Path(const std::string& name) const { return m_folder.Path(name); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        WriteBytes(Path(name), bytes);
        return Path(name);
    }
    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& c : m_boxes.GetCalls())
            texts.emplace_back(c.text.GetString());
        return texts;
    }
    // Facets read (before cleaning) by the bare reader, through ImportMesh.
    std::unique_ptr<CTrirep> ReadMesh(const std::string& path)
    {
        CSTLFile file(path.c_str(), 0);
        return std::unique_ptr<CTrirep>(file.ImportMesh());
    }

    CRecordingMessageBoxService m_boxes;
    CMessageBoxServiceScope m_boxScope;
    ScratchFolder m_folder{"stltest"};
};

// A closed cube of edge 2 at the origin: 8 vertices, 12 outward triangles.
std::unique_ptr<CTrirep> MakeCube()
{
    auto mesh = std::make_unique<CTrirep>(CTriParams(), 12, 0, 36, 12);
    const CVertex p[8] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (int i = 0; i < 12; ++i) {
        const CVertex c[3] = {p[faces[i][0]], p[faces[i][1]], p[faces[i][2]]};
        mesh->AddFacet(i, c, CVektor(0, 0, 0));
    }
    mesh->SetTriangleCount(12);
    mesh->CleanReadStlFile();
    return mesh;
}

CVektor NormalOf(const CTrirep& mesh, int t)
{
    return mesh.m_pNormals->GetAt(mesh.GetTriangles()->GetAt(t)->m_NormalCorners[0]);
}

} // namespace

TEST(StlKeywords, TableHoldsTheEightKeywords)
{
    const struct {
        const char* text;
        int code;
    } cases[] = {{"SOLID", 1}, {"FACET", 2}, {"OUTER", 3},    {"VERTEX", 4},
                 {"ENDLOOP", 5}, {"ENDFACET", 6}, {"ENDSOLID", 7}, {"END", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CSTLKeyword* k = FindStlKeyword(c.text);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->code, c.code);
    }
    EXPECT_EQ(FindStlKeyword("LOOP"), nullptr);
    EXPECT_EQ(FindStlKeyword("solid"), nullptr); // the reader upper-cases first
    EXPECT_EQ(FindStlKeyword(""), nullptr);
}

TEST(StlDetect, ModeRules)
{
    const std::string binaryWithSolidHeader = BinaryFile("solid made by a binary writer", 1, {TRIANGLE});
    const std::string binaryWithVertexHeader = BinaryFile("vertex header", 1, {TRIANGLE});
    std::string longLine = "solid " + std::string(2000, 'a') + "\nfacet normal 0 0 1\n";
    std::string printable1024(1024, 'a');
    std::string vertexMixed = std::string(100, 'x') + "\r\nVertex 1 2 3";
    const struct {
        const char* name;
        std::string bytes;
        unsigned long long size;
        int mode;
    } cases[] = {
        {"empty", "", 0, STL_MODE_NONE},
        {"binary whose header starts with solid", binaryWithSolidHeader, binaryWithSolidHeader.size(),
         STL_MODE_BINARY},
        {"binary whose header holds vertex", binaryWithVertexHeader, binaryWithVertexHeader.size(), STL_MODE_BINARY},
        {"binary one byte longer than its count", binaryWithVertexHeader, binaryWithVertexHeader.size() + 1,
         STL_MODE_BINARY},
        {"binary whose header starts with solid, count 0", BinaryFile("solid x", 0, {TRIANGLE}), 134,
         STL_MODE_BINARY},
        {"text whose solid name holds UTF-8", "solid M\xc3\xbcller\nfacet normal 0 0 1\n", 5000, STL_MODE_TEXT},
        {"binary count 0", BinaryFile("x", 0, {}), 84, STL_MODE_BINARY}, // control bytes
        {"text with a long first line", longLine.substr(0, 1024), longLine.size(), STL_MODE_TEXT},
        {"white space and upper-case SOLID", " \r\n\tSOLID x\n", 12, STL_MODE_TEXT},
        {"Vertex in any case", vertexMixed, vertexMixed.size(), STL_MODE_TEXT},
        {"control bytes without keyword", std::string("abc\x01" "def"), 7, STL_MODE_BINARY},
        {"high byte", std::string("abc\x80"), 4, STL_MODE_BINARY},
        {"printable and short", "abc def", 7, STL_MODE_TEXT},
        {"printable and 1024 bytes", printable1024, 5000, STL_MODE_BINARY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectStlMode(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                std::min<size_t>(c.bytes.size(), 1024), c.size),
                  c.mode);
    }
}

TEST_F(StlFileTest, TextReaderCases)
{
    const std::string tri = TextFacet("0 0 1", "0 0 0", "1 0 0", "0 1 0");
    const std::string tri2 = TextFacet("0 0 1", "5 0 0", "6 0 0", "5 1 0");
    const struct {
        const char* name;
        std::string text;
        int facets;       // -1: null
        const char* message; // null: no message
    } cases[] = {
        {"lower-case keywords", "solid a\n" + tri + tri2 + "endsolid a\n", 2, nullptr},
        {"upper-case keywords", "SOLID A\nFACET NORMAL 0 0 1\nOUTER LOOP\nVERTEX 0 0 0\nVERTEX 1 0 0\n"
                                "VERTEX 0 1 0\nENDLOOP\nENDFACET\nENDSOLID\n",
         1, nullptr},
        {"blank lines anywhere", "solid a\n\n" + tri + "   \n" + tri2 + "endsolid a\n\n\n", 2, nullptr},
        {"two solids", "solid a\n" + tri + "endsolid a\nsolid b\n" + tri2 + "endsolid b\n", 2, nullptr},
        {"empty solid then one facet", "solid a\nendsolid a\nsolid b\n" + tri + "endsolid b\n", 1, nullptr},
        {"four vertex lines", "solid a\n" + tri2 +
                                  "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                                  "vertex 3 3 3\nendloop\nendfacet\nendsolid\n",
         2, "Format error after record 14."},
        {"line without keyword", "solid a\n" + tri + "12 13 14\n" + tri2 + "endsolid\n", 1,
         "Format error after record 9."},
        {"unknown words only", "solid a\n" + tri + "foo bar\n", 1, "Format error after record 9."},
        {"number missing", "solid a\nfacet normal 0 0\n", -1, "Format error after record 2."},
        {"malformed number", "solid a\nfacet normal 0 x 1\n", -1, "Format error after record 2."},
        {"outer loop at the end of the file", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 1 2 3\n", -1,
         "The file ends inside facet 1."},
        {"end after a facet's normal line", "solid a\n" + tri + tri2 + "facet normal 0 0 1\n", 2,
         "The file ends inside facet 3."},
        {"end after a facet's corners", "solid a\n" + tri + "facet normal 0 0 1\nouter loop\nvertex 5 0 0\n"
                                        "vertex 6 0 0\nvertex 5 1 0\n",
         2, "The file ends inside facet 2."},
        {"only a solid", "solid a\nendsolid a\n", -1, "The file case.stl holds no facets."},
        {"only blank lines after solid", "solid a\n\n\n", -1, "The file ends before its endsolid; 0 facets were read."},
        // Cut after a whole facet: the facets are kept, the cut is told.
        {"end after a facet's endfacet", "solid a\n" + tri + tri2, 2,
         "The file ends before its endsolid; 2 facets were read."},
        {"end after endfacet, blank line", "solid a\n" + tri + " \n", 1,
         "The file ends before its endsolid; 1 facets were read."},
        {"facets without solid lines", tri + tri2, 2, "The file ends before its endsolid; 2 facets were read."},
        {"second solid cut", "solid a\n" + tri + "endsolid a\nsolid b\n" + tri2, 2,
         "The file ends before its endsolid; 2 facets were read."},
        {"end keyword closes the solid", "solid a\n" + tri + "end\n", 1, nullptr},
        {"number followed by a semicolon", "solid a\nfacet normal 0 0 1;\nouter loop\nvertex 0 0 0;\n"
                                           "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid\n",
         1, nullptr},
        {"end after a facet's endloop", "solid a\n" + tri + "facet normal 0 0 1\nouter loop\nvertex 5 0 0\n"
                                        "vertex 6 0 0\nvertex 5 1 0\nendloop\n",
         2, "The file ends inside facet 2."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        auto mesh = ReadMesh(Write("case.stl", c.text));
        if (c.facets < 0)
            EXPECT_EQ(mesh, nullptr);
        else {
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->GetFacetCount(), c.facets);
        }
        if (c.message)
            EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(StlFileTest, MissingFileGivesNullWithoutMessage)
{
    CSTLFile file(Path("missing.stl").c_str(), 0);
    EXPECT_EQ(file.Import(), nullptr);
    EXPECT_TRUE(Messages().empty());
    // A file without a byte is there: the user is told that it holds nothing.
    EXPECT_EQ(ReadMesh(Write("empty.stl", "")), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"The file empty.stl holds no facets."});
}

TEST_F(StlFileTest, FacetWithoutNormalLineTakesThePreviousNormal)
{
    // The second facet lies in the plane z = 5 with corners turning the
    // other way: its own normal would be (0, 0, -1).
    const std::string text = "solid a\n" + TextFacet("0 0 1", "0 0 0", "1 0 0", "0 1 0") +
                             "outer loop\nvertex 0 0 5\nvertex 0 1 5\nvertex 1 0 5\nendloop\nendfacet\n"
                             // A given normal shorter than 1e-3 is recomputed.
                             "facet normal 0 0 0.0001\nouter loop\nvertex 0 0 9\nvertex 0 1 9\nvertex 1 0 9\n"
                             "endloop\nendfacet\nendsolid\n";
    auto mesh = ReadMesh(Write("normals.stl", text));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetFacetCount(), 3);
    const CVektor n1 = NormalOf(*mesh, 1);
    EXPECT_EQ(n1.x, 0.0);
    EXPECT_EQ(n1.y, 0.0);
    EXPECT_EQ(n1.z, 1.0);
    const CVektor n2 = NormalOf(*mesh, 2);
    EXPECT_NEAR(n2.x, 0.0, 1e-12);
    EXPECT_NEAR(n2.y, 0.0, 1e-12);
    EXPECT_LT(n2.z, 0.0);
}

// The mesh that ImportMesh reads, or that Import reads into its group.
struct ImportedMesh {
    std::unique_ptr<CGroupList> list;
    std::unique_ptr<CTrirep> read;
    CTrirep* mesh = nullptr;

    ImportedMesh(CSTLFile& file, bool intoMesh)
    {
        if (intoMesh) {
            read = file.ImportMesh();
            mesh = read.get();
        } else {
            list = file.Import();
            mesh = list ? list->GetMembers().GetHead()->GetMesh() : nullptr;
        }
    }
};

TEST_F(StlFileTest, BinaryReaderChecksCountAndValues)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    std::vector<float> bad = TRIANGLE;
    bad[7] = nan;
    std::vector<float> infinite = TRIANGLE;
    infinite[0] = inf;
    std::vector<float> infiniteCorner = TRIANGLE;
    infiniteCorner[11] = -inf;
    std::vector<float> shifted = {0, 0, 1, 5, 0, 0, 6, 0, 0, 5, 1, 0};
    std::vector<float> farthest = {0, 0, 1, 1e15f, 0, 0, 1e15f, 1e15f, 0, -1e15f, 0, -1e15f};
    std::vector<float> beyond = shifted;
    beyond[4] = 1.01e15f;
    std::vector<float> huge = shifted;
    huge[9] = -1e32f;
    const std::string two = BinaryFile("solid x", 2, {TRIANGLE, shifted});
    // A file cut short holds the facets it holds; the first facet where
    // file and count part is named, or the facet the file ends inside.
    const std::string disagree = "Facet %d: the header announces %d facets, the file holds %d.";
    const auto countMessage = [&](int facet, int announced, int held) {
        char text[128];
        std::snprintf(text, sizeof text, disagree.c_str(), facet, announced, held);
        return std::string(text);
    };
    // Anything else is no binary STL: refused whole, with one message.
    const std::string notStl = "The file case.stl holds no STL data.";
    const struct {
        const char* name;
        std::string bytes;
        int facets; // -1: null
        std::vector<std::string> messages;
    } cases[] = {
        {"exact", two, 2, {}},
        {"shorter than its count", BinaryFile("h", 5, {TRIANGLE, shifted}), 2, {countMessage(3, 5, 2)}},
        {"huge count, one record", BinaryFile("h", 100000000, {TRIANGLE}), 1, {countMessage(2, 100000000, 1)}},
        {"count above a partial record", BinaryFile("h", 3, {TRIANGLE}) + std::string(20, '\x01'), 1,
         {"The file ends inside facet 2."}},
        {"announcing 0 facets, no record", BinaryFile("h", 0, {}), -1, {"The file case.stl holds no facets."}},
        {"announcing 5 facets, no record", BinaryFile("h", 5, {}), -1, {countMessage(1, 5, 0)}},
        {"infinite normal: computed from the corners", BinaryFile("h", 2, {infinite, shifted}), 2, {}},
        {"corners at the largest coordinate", BinaryFile("h", 2, {shifted, farthest}), 2, {}},
        // Counts that no cut explains: the records tell that the file is
        // binary STL, the count does not.
        {"announcing 0 facets", BinaryFile("h", 0, {TRIANGLE}), 1, {countMessage(1, 0, 1)}},
        {"announcing a negative count", BinaryFile("h", -5, {TRIANGLE}), 1, {countMessage(1, -5, 1)}},
        {"announcing 100000001 facets", BinaryFile("h", 100000001, {TRIANGLE}), 1, {countMessage(2, 100000001, 1)}},
        {"longer than its count", BinaryFile("h", 1, {TRIANGLE, shifted}), 2, {countMessage(2, 1, 2)}},
        {"exact count and a partial record", BinaryFile("h", 1, {TRIANGLE}) + std::string(20, '\x01'), 1,
         {"20 bytes after facet 1 make no facet and were not read."}},
        // Coordinates that no part has.
        {"not a number in a corner", BinaryFile("h", 2, {shifted, bad}), -1, {notStl}},
        {"infinite corner", BinaryFile("h", 2, {infiniteCorner, shifted}), -1, {notStl}},
        {"corner beyond the largest coordinate", BinaryFile("h", 2, {shifted, beyond}), -1, {notStl}},
        {"corner at 1e32 in a cut file", BinaryFile("h", 9, {shifted, huge}), -1, {notStl}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool intoMesh : {false, true}) {
            SCOPED_TRACE(intoMesh ? "ImportMesh" : "Import");
            m_boxes.Clear();
            CSTLFile file(Write("case.stl", c.bytes).c_str(), 0);
            const ImportedMesh imported(file, intoMesh);
            if (c.facets < 0) {
                EXPECT_EQ(imported.mesh, nullptr);
                EXPECT_EQ(imported.list, nullptr);
            } else {
                ASSERT_NE(imported.mesh, nullptr);
                EXPECT_EQ(imported.mesh->GetFacetCount(), c.facets);
            }
            EXPECT_EQ(Messages(), c.messages);
        }
    }
}

// The cleaned meshes agree in every array and every triangle record.
void ExpectSameMesh(const CTrirep& got, const CTrirep& want)
{
    ASSERT_NE(got.GetVertices(), nullptr);
    ASSERT_NE(want.GetVertices(), nullptr);
    ASSERT_EQ(got.GetVertices()->GetSize(), want.GetVertices()->GetSize());
    for (INT_PTR k = 0; k < want.GetVertices()->GetSize(); ++k) {
        const CVertex& a = got.GetVertices()->GetAt(k);
        const CVertex& b = want.GetVertices()->GetAt(k);
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "vertex " << k;
    }
    ASSERT_EQ(got.m_pNormals->GetSize(), want.m_pNormals->GetSize());
    for (INT_PTR k = 0; k < want.m_pNormals->GetSize(); ++k) {
        const CVektor& a = got.m_pNormals->GetAt(k);
        const CVektor& b = want.m_pNormals->GetAt(k);
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "normal " << k;
    }
    ASSERT_EQ(got.GetTriangleCount(), want.GetTriangleCount());
    for (int i = 0; i < want.GetTriangleCount(); ++i) {
        SCOPED_TRACE(i);
        const CTripel& a = *got.GetTriangles()->GetAt(i);
        const CTripel& b = *want.GetTriangles()->GetAt(i);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(a.m_VertexCorners[c], b.m_VertexCorners[c]);
            EXPECT_EQ(a.m_NormalCorners[c], b.m_NormalCorners[c]);
            EXPECT_EQ(a.m_Neighbours[c], b.m_Neighbours[c]);
            EXPECT_EQ(a.m_EdgeMarks[c], b.m_EdgeMarks[c]);
        }
        EXPECT_EQ(a.m_Active, b.m_Active);
    }
}


// The facets as a binary and as a text file (every float written so that
// it reads back as the same double), and as a mesh of one vertex per corner.
struct SharedCornerFiles {
    std::string binary;
    std::string text;
    std::vector<std::array<float, 12>> facets;

    explicit SharedCornerFiles(std::vector<std::array<float, 12>> f) : facets(std::move(f))
    {
        std::vector<std::vector<float>> records;
        text = "solid shared\n";
        for (const auto& r : facets) {
            records.emplace_back(r.begin(), r.end());
            char line[256];
            std::snprintf(line, sizeof line, "facet normal %.17g %.17g %.17g\nouter loop\n", double(r[0]),
                          double(r[1]), double(r[2]));
            text += line;
            for (int c = 0; c < 3; ++c) {
                std::snprintf(line, sizeof line, "vertex %.17g %.17g %.17g\n", double(r[3 + 3 * c]),
                              double(r[4 + 3 * c]), double(r[5 + 3 * c]));
                text += line;
            }
            text += "endloop\nendfacet\n";
        }
        text += "endsolid shared\n";
        binary = BinaryFile("shared", int32_t(facets.size()), records);
    }

    // The mesh as a vertex per corner gives it, cleaned as Import or
    // ImportMesh cleans.
    std::unique_ptr<CTrirep> OneVertexPerCorner(bool intoMesh) const
    {
        auto mesh = std::make_unique<CTrirep>();
        for (size_t i = 0; i < facets.size(); ++i) {
            const auto& r = facets[i];
            const CVertex corners[3] = {{r[3], r[4], r[5]}, {r[6], r[7], r[8]}, {r[9], r[10], r[11]}};
            mesh->AddFacet(int(i), corners, CVektor(r[0], r[1], r[2]));
        }
        if (intoMesh)
            mesh->CleanReadStlIntoMesh();
        else
            mesh->CleanReadStlFile();
        return mesh;
    }
};

// The reader gives corners that are bit-for-bit equal one vertex as it
// reads; the cleaned mesh is the one that a vertex per corner gives:
// nearly equal corners (a float apart), 0 beside -0, a copy of a facet and
// a facet that the merging collapses.
TEST_F(StlFileTest, SharedCornersCleanAsOneVertexPerCorner)
{
    const float up = std::nextafter(1.0f, 2.0f); // 1.2e-7 above 1
    const SharedCornerFiles files({
        {0, 0, -1, 0, 0, 0, 0, 1, 0, 1, 0, 0},      // the tetrahedron
        {0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        {-1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0},
        {1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1},
        {0, 0, 0, up, 0, 0, 1, 1, 0, 0, 1, 0},      // a float beside a corner; normal computed
        {0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0},       // the exact corner again after it
        {0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},      // a copy of the second facet
        {0, 0, 1, -0.0f, 0, 0, 0, 0, 0, 1, 0, 0},   // -0 beside 0: collapses
        {0, 0, 1, 0, 0, -0.0f, 2, 0, 0, 2, 2, 0},   // -0 again, then far corners
        {0, 0, 1, 2, 2, 0, 0, 2, 0, 0, -0.0f, 0},
    });
    for (const bool intoMesh : {false, true}) {
        for (const bool text : {false, true}) {
            SCOPED_TRACE(std::string(intoMesh ? "ImportMesh" : "Import") + (text ? ", text" : ", binary"));
            const std::string path = Write(text ? "shared.txt.stl" : "shared.stl", text ? files.text : files.binary);
            CSTLFile file(path.c_str(), 0);
            const ImportedMesh imported(file, intoMesh);
            CTrirep* mesh = imported.mesh;
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(file.GetMode(), text ? STL_MODE_TEXT : STL_MODE_BINARY);
            EXPECT_EQ(file.GetFacetsRead(), int(files.facets.size()));
            EXPECT_EQ(mesh->GetFacetCount(), 8); // the copy and the collapsed facet go
            ExpectSameMesh(*mesh, *files.OneVertexPerCorner(intoMesh));
            EXPECT_FALSE(mesh->HasFlags(MESH_READ_VERTICES_MERGED | MESH_NORMALS_MERGED));
        }
    }
    EXPECT_TRUE(Messages().empty());
}

// A binary file of many blocks of records (more than the reader holds at
// once between finding the corners and making the triangles), in a
// shuffled order: the cleaned mesh is the one that a vertex per corner
// gives, facet by facet.
TEST_F(StlFileTest, ManyBlocksOfSharedCornersCleanAsOneVertexPerCorner)
{
    constexpr int kSide = 120; // 2 x 120 x 120 facets of a wavy grid
    std::vector<std::array<float, 12>> facets;
    const auto height = [](int i, int j) { return float(std::sin(0.3 * i) * std::cos(0.2 * j)); };
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            const float x0 = float(i), x1 = float(i + 1), y0 = float(j), y1 = float(j + 1);
            facets.push_back({0, 0, 1, x0, y0, height(i, j), x1, y0, height(i + 1, j), x1, y1, height(i + 1, j + 1)});
            facets.push_back({0, 0, 1, x0, y0, height(i, j), x1, y1, height(i + 1, j + 1), x0, y1, height(i, j + 1)});
        }
    }
    std::shuffle(facets.begin(), facets.end(), std::mt19937(3));
    const SharedCornerFiles files(facets);
    for (const bool intoMesh : {false, true}) {
        SCOPED_TRACE(intoMesh ? "ImportMesh" : "Import");
        CSTLFile file(Write("blocks.stl", files.binary).c_str(), 0);
        const ImportedMesh imported(file, intoMesh);
        ASSERT_NE(imported.mesh, nullptr);
        EXPECT_EQ(file.GetFacetsRead(), int(facets.size()));
        ASSERT_EQ(imported.mesh->GetTriangleCount(), int(facets.size()));
        ExpectSameMesh(*imported.mesh, *files.OneVertexPerCorner(intoMesh));
    }
    EXPECT_TRUE(Messages().empty());
}

// A cone fan of many facets in a shuffled order: the side facets' normals
// lie on a circle, neighbours closer than the merging distance, and there
// are enough of them that the reader's merge of the normals sorts cell keys
// of more than one digit per pass; the base's normals are all one. The
// cleaned mesh is the one that a vertex per corner gives.
TEST_F(StlFileTest, LargeConeFanCleansAsOneVertexPerCorner)
{
    constexpr int kRim = 64000;
    std::vector<std::array<float, 12>> facets;
    const auto rim = [](int i) {
        const double a = 2.0 * 3.14159265358979323846 * double(i % kRim) / kRim;
        return std::array<float, 2>{float(std::cos(a)), float(std::sin(a))};
    };
    for (int i = 0; i < kRim; ++i) {
        const auto p = rim(i), q = rim(i + 1);
        facets.push_back({0, 0, 0, 0, 0, 1, p[0], p[1], 0, q[0], q[1], 0});
        facets.push_back({0, 0, 0, 0, 0, 0, q[0], q[1], 0, p[0], p[1], 0});
    }
    std::shuffle(facets.begin(), facets.end(), std::mt19937(5));
    const SharedCornerFiles files(facets);
    for (const bool intoMesh : {false, true}) {
        SCOPED_TRACE(intoMesh ? "ImportMesh" : "Import");
        CSTLFile file(Write("cone.stl", files.binary).c_str(), 0);
        const ImportedMesh imported(file, intoMesh);
        ASSERT_NE(imported.mesh, nullptr);
        ASSERT_EQ(imported.mesh->GetTriangleCount(), int(facets.size()));
        EXPECT_EQ(imported.mesh->GetVertexCount(), kRim + 2);
        ExpectSameMesh(*imported.mesh, *files.OneVertexPerCorner(intoMesh));
    }
    EXPECT_TRUE(Messages().empty());
}

// Where sharing alone would differ from a vertex per corner: a corner u
// merged into a kept point b, then a point c kept nearer to u than b (c
// lies farther than the merging distance from b), then u exactly once more.
// Over a vertex per corner the second u goes to c, the first to b: the
// cleaned mesh is that one.
TEST_F(StlFileTest, ChainOfNearCornersCleansAsOneVertexPerCorner)
{
    const float b = 0.0f, u = 0.9e-6f, c = 1.5e-6f;
    const SharedCornerFiles files({
        {0, 0, 1, b, 0, 0, 10, 0, 0, 0, 10, 0},
        {0, 0, 1, u, 0, 0, 10, 0, 5, 0, 10, 5},
        {0, 0, 1, c, 0, 0, 10, 0, 7, 0, 10, 7},
        {0, 0, 1, u, 0, 0, 10, 0, 9, 0, 10, 9},
    });
    for (const bool intoMesh : {false, true}) {
        SCOPED_TRACE(intoMesh ? "ImportMesh" : "Import");
        const std::string path = Write("chain.stl", files.binary);
        CSTLFile file(path.c_str(), 0);
        const ImportedMesh imported(file, intoMesh);
        CTrirep* mesh = imported.mesh;
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetTriangleCount(), 4);
        const auto first = [mesh](int i) { return mesh->GetTriangles()->GetAt(i)->m_VertexCorners[0]; };
        EXPECT_EQ(first(1), first(0));
        EXPECT_EQ(first(3), first(2));
        EXPECT_NE(first(2), first(0));
        ExpectSameMesh(*mesh, *files.OneVertexPerCorner(intoMesh));
    }
}

// A binary file's facet normals are merged as they are read, before the
// triangles are made; the cleaned mesh is the one that the cleaning's own
// merge gives. Normal 1 lies within the merging distance of normals 0 and
// 2 (which lie farther apart), normal 3 equals normal 1: the merge keeps
// normal 1 first (its cell comes first: normal 0 has the largest z, on the
// upper wall of the lower cell, the others lie below it by more than the
// normals' single precision) and the others join it. Facet 4 has a short
// normal (computed from its corners: (0, 0, -1)). A corner that is not
// finite makes the file no STL: nothing is read.
TEST_F(StlFileTest, NormalsMergedAsReadCleanAsTheCleaningMergesThem)
{
    // Unit normals in the yz plane at these angles from +z.
    const auto at = [](double angle) { return std::array<float, 2>{float(std::sin(angle)), float(std::cos(angle))}; };
    const double a0 = PI / 6;
    const std::array<float, 2> n0 = at(a0), n1 = at(a0 + 0.9e-4), n2 = at(a0 + 1.5e-4);
    const std::vector<std::array<float, 12>> facets = {
        {0, n0[0], n0[1], 0, 0, 0, 1, 0, 0, 0, 1, 0},
        {0, n1[0], n1[1], 0, 0, 1, 1, 0, 1, 0, 1, 1},
        {0, n2[0], n2[1], 0, 0, 2, 1, 0, 2, 0, 1, 2},
        {0, n1[0], n1[1], 0, 0, 3, 1, 0, 3, 0, 1, 3},
        {0, 0, 1e-4f, 0, 0, 4, 0, 1, 4, 1, 0, 4},
    };
    const SharedCornerFiles files(facets);
    std::vector<std::array<float, 12>> withStop = facets;
    withStop.push_back({0, 0, 1, 0, 0, 5, 1, std::nanf(""), 5, 0, 1, 5});
    withStop.push_back({0, 0, 1, 0, 0, 6, 1, 0, 6, 0, 1, 6});
    const SharedCornerFiles stopped(withStop);
    for (const bool intoMesh : {false, true}) {
        for (const SharedCornerFiles* f : {&files, &stopped}) {
            SCOPED_TRACE(std::string(intoMesh ? "ImportMesh" : "Import") + (f == &stopped ? ", stopped" : ""));
            m_boxes.Clear();
            CSTLFile file(Write("normals.stl", f->binary).c_str(), 0);
            const ImportedMesh imported(file, intoMesh);
            CTrirep* mesh = imported.mesh;
            EXPECT_EQ(Messages().size(), f == &stopped ? 1u : 0u);
            if (f == &stopped) {
                EXPECT_EQ(mesh, nullptr);
                continue;
            }
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(file.GetFacetsRead(), 5);
            ASSERT_EQ(mesh->GetTriangleCount(), 5);
            const auto normal = [mesh](int i) { return mesh->GetTriangles()->GetAt(i)->m_NormalCorners[0]; };
            for (int i : {0, 2, 3})
                EXPECT_EQ(normal(i), normal(1));
            EXPECT_NE(normal(4), normal(1));
            ASSERT_EQ(mesh->m_pNormals->GetSize(), 2);
            // Normalised in double, kept as the nearest float.
            EXPECT_EQ(mesh->m_pNormals->GetAt(normal(1)).y,
                      double(float(double(n1[0]) / std::sqrt(double(n1[0]) * n1[0] + double(n1[1]) * n1[1]))));
            EXPECT_EQ(mesh->m_pNormals->GetAt(normal(4)).z, -1.0);
            EXPECT_FALSE(mesh->HasFlags(MESH_NORMALS_MERGED));
            ExpectSameMesh(*mesh, *files.OneVertexPerCorner(intoMesh));
        }
    }
}

// A large binary file's records are read on several threads: a value that
// is not finite in any corner makes the file no STL, wherever it lies
// (later in the same part of the file, in a later part, or before it in
// the file's order of parts but read at the same time, or in the last
// record): nothing is read, with one message.
TEST_F(StlFileTest, LargeFileWithACornerThatIsNotFiniteIsRefused)
{
    constexpr int kFacets = 150000;
    const std::vector<std::vector<int>> cases = {
        {100, 140000}, {30000, 40000}, {40000, 30000}, {70000, 140000}, {kFacets - 1}, {}};
    for (const std::vector<int>& bad : cases) {
        std::vector<std::vector<float>> records(static_cast<size_t>(kFacets));
        for (int i = 0; i < kFacets; ++i) {
            const float z = float(i);
            records[size_t(i)] = {0, 0, 1, 0, 0, z, 1, 0, z, 0, 1, z};
        }
        for (const int i : bad)
            records[size_t(i)][size_t(4 + i % 8)] = i % 2 ? std::nanf("") : -INFINITY;
        SCOPED_TRACE(bad.empty() ? -1 : bad.front());
        m_boxes.Clear();
        CSTLFile file(Write("large.stl", BinaryFile("h", kFacets, records)).c_str(), 0);
        const ImportedMesh imported(file, true);
        if (!bad.empty()) {
            EXPECT_EQ(imported.mesh, nullptr);
            EXPECT_EQ(Messages(), std::vector<std::string>{"The file large.stl holds no STL data."});
            continue;
        }
        ASSERT_NE(imported.mesh, nullptr);
        EXPECT_EQ(file.GetFacetsRead(), kFacets);
        EXPECT_EQ(imported.mesh->GetTriangleCount(), kFacets);
        EXPECT_EQ(imported.mesh->GetVertexCount(), 3 * kFacets);
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(StlFileTest, ImportCleansAndNamesTheGroup)
{
    auto cube = MakeCube();
    for (int mode : {STL_MODE_TEXT, STL_MODE_BINARY}) {
        SCOPED_TRACE(mode);
        const std::string path = Path(mode == STL_MODE_TEXT ? "cube.stl" : "cube-bin.stl");
        {
            CSTLFile out(path.c_str(), 1);
            out.SetAscii(mode);
            out.SetPrecision(6, 1);
            ASSERT_EQ(out.Export(cube.get()), 1);
        }
        CSTLFile in(path.c_str(), 0);
        std::unique_ptr<CGroupList> list(in.Import());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(in.GetMode(), mode);
        EXPECT_EQ(list->GetName(), CString(fs::path(path).filename().c_str()));
        EXPECT_EQ(g_Progress.GetKind(), STL_PROGRESS_KIND_IMPORT);
        EXPECT_EQ(g_Progress.GetPhaseCount(), mode == STL_MODE_TEXT ? 3 : 2);
        ASSERT_EQ(list->GetMembers().GetCount(), 1);
        auto* mesh = dynamic_cast<CTrirep*>(list->GetMembers().GetHead());
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetFacetCount(), 12);
        EXPECT_EQ(mesh->GetVertices()->GetSize(), 8);
        EXPECT_EQ(mesh->CountOpenEdges(), 0);
        EXPECT_TRUE(mesh->HasFlags(MESH_VERTICES_EVALUATED));
        const CBox3D box = mesh->GetBoundingBox();
        const double got[6] = {box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax};
        const double want[6] = {0, 2, 0, 2, 0, 2};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(got[k], want[k]) << k;
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StlFileTest, TwoFileObjectsAliveAtOnce)
{
    const std::string a = Write("a.stl", "solid a\n" + TextFacet("0 0 1", "0 0 0", "1 0 0", "0 1 0") + "endsolid\n");
    const std::string b = Write("b.stl", "solid b\n" + TextFacet("0 0 1", "0 0 0", "1 0 0", "0 1 0") +
                                             TextFacet("0 0 1", "5 0 0", "6 0 0", "5 1 0") + "endsolid\n");
    auto first = std::make_unique<CSTLFile>(a.c_str(), 0);
    auto second = std::make_unique<CSTLFile>(b.c_str(), 0);
    first.reset(); // destroying one object leaves the other working
    std::unique_ptr<CTrirep> mesh(second->ImportMesh());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetFacetCount(), 2);
    CSTLFile third(a.c_str(), 0);
    std::unique_ptr<CTrirep> mesh3(third.ImportMesh());
    ASSERT_NE(mesh3, nullptr);
    EXPECT_EQ(mesh3->GetFacetCount(), 1);
}

// The text export of one triangle with the given precision.
std::string ExportTriangle(const std::string& path, const CVertex c[3], int decimals, int forcePoint)
{
    CTrirep mesh(CTriParams(), 1, 0, 3, 1);
    mesh.AddFacet(0, c, CVektor(0, 0, 0));
    mesh.SetTriangleCount(1);
    mesh.SetTriangleOwner();
    CSTLFile out(path.c_str(), 1);
    out.SetAscii(STL_MODE_TEXT);
    out.SetPrecision(decimals, forcePoint);
    EXPECT_EQ(out.Export(&mesh), 1);
    return ReadBytes(path);
}

TEST_F(StlFileTest, TextExportNumbersAndLayout)
{
    const CVertex flat[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    EXPECT_EQ(ExportTriangle(Path("t0.stl"), flat, 0, 1),
              "solid name\r\nfacet normal 0. 0. 4.\r\nouter loop\r\nvertex 0. 0. 0.\r\nvertex 2. 0. 0.\r\n"
              "vertex 0. 2. 0.\r\nendloop\r\nendfacet\r\nendsolid name\r\n");
    const CVertex odd[3] = {{0.1234567, 2.0004, 1e10}, {1.5, 0, 0}, {0, 12345.678, 1.25e-7}};
    const std::string d3 = ExportTriangle(Path("t3.stl"), odd, 3, 1);
    EXPECT_NE(d3.find("vertex 0.123 2. 1.E+010\r\n"), std::string::npos) << d3;
    EXPECT_NE(d3.find("vertex 0. 1.23E+004 0.\r\n"), std::string::npos) << d3;
    const std::string plain = ExportTriangle(Path("tp.stl"), odd, 0, 0);
    EXPECT_NE(plain.find("vertex 0.123457 2.0004 1E+010\r\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("vertex 1.5 0 0\r\n"), std::string::npos) << plain;
    // Long numbers wrap before a line would pass 80 characters.
    const CVertex longNumbers[3] = {{-1.23456789012345e+100, 2.3456789012345e+200, -3.45678901234567},
                                    {1, 0, 0},
                                    {0, 1, 0}};
    const std::string wide = ExportTriangle(Path("tw.stl"), longNumbers, 20, 1);
    std::istringstream lines(wide);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        EXPECT_LE(line.size() - 1, 80u) << line;
        ++count;
    }
    EXPECT_GT(count, 9) << wide; // the vertex line of the long numbers was wrapped
    // With 15 decimals the longest numbers still fit on one line each and
    // the file reads back.
    ExportTriangle(Path("t15.stl"), longNumbers, 15, 1);
    std::unique_ptr<CTrirep> back(ReadMesh(Path("t15.stl")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFacetCount(), 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StlFileTest, BinaryExportLayout)
{
    auto cube = MakeCube();
    // One inactive triangle: not written and not counted.
    cube->GetTriangle(3)->m_Active = 0;
    CGroupList group(CString("g"));
    group.GetMembers().AddTail(std::move(cube));
    const std::string path = Path("out.stl");
    CSTLFile out(path.c_str(), 1);
    ASSERT_EQ(out.Export(&group), 1);
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 84u + 11u * 50u);
    EXPECT_EQ(bytes.substr(0, 31), "Brontal370 Version 3.79, Date: ");
    const size_t end = bytes.find('\0');
    ASSERT_LT(end, 80u);
    EXPECT_EQ(bytes.substr(end, 80 - end), std::string(80 - end, '\0'));
    EXPECT_EQ(bytes.substr(end - 15, 15), ", File: out.stl");
    EXPECT_EQ(bytes.substr(80, 4), Int32(11));
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bytes.substr(84 + 50 * size_t(i) + 48, 2), std::string("\x0a\x00", 2));
    }
}

// A facet whose edges' cross product does not fit the file's numbers (a
// double in text) is written with a normal that does, pointing the same
// way: a reader stops at a number that is not finite. A binary record
// holds corners up to the reader's largest coordinate (their product fits
// a float); a facet beyond it is left out and reported.
TEST_F(StlFileTest, LargeFacetsAreWrittenWithAFiniteNormal)
{
    CStringTable& strings = AfxGetLanguageStringTable();
    strings.Set(13022, "File Export");
    strings.Set(13023, "%d objects not written: %s");
    strings.Set(13027, "facet out of range");
    struct Case {
        const char* name;
        int mode;
        double size;
        bool written;
    };
    for (const Case& c : {Case{"binary, at the largest coordinate", STL_MODE_BINARY, STL_MOST_COORDINATE, true},
                          Case{"binary, beyond the largest coordinate", STL_MODE_BINARY, 1e30, false},
                          Case{"text, product beyond the doubles", STL_MODE_TEXT, 1e200, true}}) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        const CVertex corners[3] = {{0, 0, 0}, {c.size, 0, 0}, {0, c.size, 0}};
        CTrirep mesh(CTriParams(), 1, 0, 3, 1);
        mesh.AddFacet(0, corners, CVektor(0, 0, 1));
        mesh.SetTriangleCount(1);
        mesh.SetTriangleOwner();
        const std::string path = Path("large.stl");
        std::remove(path.c_str());
        CSTLFile out(path.c_str(), 1);
        out.SetAscii(c.mode);
        ASSERT_EQ(out.Export(&mesh), c.written ? 1 : 0);
        if (!c.written) {
            EXPECT_EQ(Messages(), std::vector<std::string>{"1 objects not written: facet out of range"});
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        if (c.mode == STL_MODE_BINARY) {
            const std::string bytes = ReadBytes(path);
            ASSERT_EQ(bytes.size(), 84u + 50u);
            float normal[3];
            std::memcpy(normal, bytes.data() + 84, sizeof normal);
            EXPECT_EQ(normal[0], 0.0f);
            EXPECT_EQ(normal[1], 0.0f);
            EXPECT_TRUE(std::isfinite(normal[2]) && normal[2] > 0.0f) << normal[2];
        }
        std::unique_ptr<CTrirep> back(ReadMesh(path));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetFacetCount(), 1);
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(StlFileTest, SurfaceWithoutMeshIsTriangulatedFirst)
{
    CGroupList group(CString("g"));
    auto* surface = new CBezSurf(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 2, 1), "t");
    ASSERT_EQ(surface->GetMesh(), nullptr);
    group.GetMembers().AddTail(surface);
    const std::string path = Path("surface.stl");
    CSTLFile out(path.c_str(), 1);
    ASSERT_EQ(out.Export(&group), 1);
    ASSERT_NE(surface->GetMesh(), nullptr);
    const int facets = surface->GetMesh()->GetFacetCount();
    EXPECT_GE(facets, 1);
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), 84u + size_t(facets) * 50u);
    EXPECT_EQ(bytes.substr(80, 4), Int32(facets));
}

TEST_F(StlFileTest, ExportFailuresLeaveTheOldFile)
{
    const std::string path = Write("old.stl", "old contents");
    // No active facet: nothing written.
    CTrirep empty(CTriParams(), 1, 0, 3, 1);
    CGroupList nothing(CString("n"));
    for (CGeo* object : {static_cast<CGeo*>(&empty), static_cast<CGeo*>(&nothing)}) {
        CSTLFile out(path.c_str(), 1);
        EXPECT_EQ(out.Export(object), 0);
        EXPECT_EQ(ReadBytes(path), "old contents");
    }
    // A cancel while writing.
    auto cube = MakeCube();
    {
        CRecordingHostHooks hooks;
        CHostHooksScope hooksScope(hooks);
        hooks.SetKeyDown(VK_ESCAPE, true);
        m_boxes.QueueAnswer(IDYES);
        CSTLFile out(path.c_str(), 1);
        EXPECT_EQ(out.Export(cube.get()), 0);
    }
    EXPECT_EQ(ReadBytes(path), "old contents");
    // A folder that cannot take the file.
    CSTLFile out(Path("no/such/folder/x.stl").c_str(), 1);
    m_boxes.Clear();
    EXPECT_EQ(out.Export(cube.get()), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot open x.stl."});
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_folder.Folder()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"old.stl"});
}

// A binary file that ends inside a record: the facets before it are read,
// their triangles made one after another in a run of their own (the dense
// form of the triangle array, without a slot array, where triangles come
// from the pool), and the mesh is the one that a vertex per corner gives,
// cleaned and linked as usual; it is deleted with the rest of the run's
// room given back.
TEST_F(StlFileTest, TruncatedBinaryFileGivesASoundMeshInARun)
{
    constexpr int kSide = 40;
    std::vector<std::array<float, 12>> facets;
    for (int x = 0; x < kSide; ++x) {
        for (int y = 0; y < kSide; ++y) {
            const float a = float(x), b = float(y), z = float((x * 7 + y * 3) % 5) / 4;
            facets.push_back({0, 0, 0, a, b, z, a + 1, b, z, a, b + 1, z});
            facets.push_back({0, 0, 0, a + 1, b, z, a + 1, b + 1, z, a, b + 1, z});
        }
    }
    const SharedCornerFiles files(facets);
    // One record more announced, and 30 bytes of it.
    std::string truncated = files.binary + std::string(30, '\x01');
    truncated.replace(80, 4, Int32(int32_t(facets.size() + 1)));
    for (const bool intoMesh : {false, true}) {
        SCOPED_TRACE(intoMesh ? "ImportMesh" : "Import");
        m_boxes.Clear();
        CSTLFile file(Write("truncated.stl", truncated).c_str(), 0);
        const ImportedMesh imported(file, intoMesh);
        CTrirep* mesh = imported.mesh;
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(file.GetFacetsRead(), int(facets.size()));
        EXPECT_EQ(Messages().size(), 1u); // the file ends inside a facet
        const CTripelArray& triangles = *mesh->GetTriangles();
#if !defined(__SANITIZE_ADDRESS__)
        if (intoMesh) { // (Import puts the facets in a spatial order)
            EXPECT_TRUE(triangles.IsDense());
        }
#endif
        const TripelSlots slots = triangles.Slots();
        for (int i = 0; i < mesh->GetTriangleCount(); ++i) {
            ASSERT_EQ(slots[size_t(i)], triangles.GetAt(i));
            ASSERT_EQ(triangles.GetAt(i)->m_pOwner, mesh);
            ASSERT_EQ(triangles.GetAt(i)->GetIndex(), i); // its place in the run or among the slots
        }
        ExpectSameMesh(*mesh, *files.OneVertexPerCorner(intoMesh));
    }
}

TEST_F(StlFileTest, ImportCancelGivesNull)
{
    const std::string path = Write("c.stl", "solid a\n" + TextFacet("0 0 1", "0 0 0", "1 0 0", "0 1 0") + "endsolid\n");
    CRecordingHostHooks hooks;
    CHostHooksScope hooksScope(hooks);
    hooks.SetKeyDown(VK_ESCAPE, true);
    m_boxes.QueueAnswer(IDYES);
    CSTLFile in(path.c_str(), 0);
    EXPECT_EQ(in.Import(), nullptr);
    // The bare reader runs without progress: the cancel left behind does
    // not cut it short.
    std::unique_ptr<CTrirep> mesh(ReadMesh(path));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetFacetCount(), 1);
}

TEST_F(StlFileTest, DataFilesOfThisFolder)
{
    const struct {
        const char* name;
        int facets;
        bool message;
    } cases[] = {
        {"cube-ascii.stl", 12, false},
        {"cube-binary.stl", 12, false},
        {"binary-solid-header.stl", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        auto mesh = ReadMesh(Data(c.name));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetFacetCount(), c.facets);
        EXPECT_EQ(Messages().size(), c.message ? 1u : 0u);
    }
}

// Authored files of a cut text file and of a picture named .stl, read by
// both entries: the facets kept and the one message each gives.
TEST_F(StlFileTest, CutTextFileAndPictureGiveOneMessageEach)
{
    const struct {
        const char* name;
        int facets; // -1: null
        std::string message;
    } cases[] = {
        {"cut-after-facet.stl", 1, "The file ends before its endsolid; 1 facets were read."},
        {"not-stl-picture.stl", -1, "The file not-stl-picture.stl holds no STL data."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool intoMesh : {false, true}) {
            SCOPED_TRACE(intoMesh ? "ImportMesh" : "Import");
            m_boxes.Clear();
            CSTLFile file(Data(c.name).c_str(), 0);
            file.SetSpatialOrder(!intoMesh); // as the viewer reads
            const ImportedMesh imported(file, intoMesh);
            if (c.facets < 0) {
                EXPECT_EQ(imported.mesh, nullptr);
                EXPECT_EQ(imported.list, nullptr);
            } else {
                ASSERT_NE(imported.mesh, nullptr);
                EXPECT_EQ(imported.mesh->GetFacetCount(), c.facets);
            }
            EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        }
    }
}

// What the import makes of every kind of input that holds fewer, more or
// other bytes than a binary STL of its count: the N = 12 facets of a cube
// under a header that starts with "solid" (as many binary writers write
// it), with counts that disagree with the records, bytes after them; files
// of other kinds; files with nothing in them. Each gives its facets and
// one message, by both entries, the viewer's in spatial order.
TEST_F(StlFileTest, InputsAndTheirOutcome)
{
    const std::string cube = ReadBytes(Data("cube-binary.stl")); // 12 records
    ASSERT_EQ(cube.size(), 84u + 12 * 50);
    const auto withCount = [&cube](int32_t count) {
        std::string bytes = cube;
        std::memcpy(bytes.data(), "solid cube", 10);
        const std::string c = Int32(count);
        bytes.replace(80, 4, c);
        return bytes;
    };
    std::mt19937 random(118);
    const auto randomBytes = [&random](size_t n) {
        std::string bytes(n, '\0');
        for (char& b : bytes)
            b = char(random() & 0xFF);
        return bytes;
    };
    // Random bytes whose count gives their size: the count alone would
    // take them for 98 facets.
    std::string randomWithCount = randomBytes(84 + 98 * 50);
    randomWithCount.replace(80, 4, Int32(98));
    // A small PDF document: its header, a stream of binary bytes, its end.
    const std::string pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Length 600 >>\nstream\n" + randomBytes(600) +
                            "\nendstream\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n";
    // Facets whose three corners are one point: the cleaning removes them.
    const std::vector<float> point = {0, 0, 1, 3, 4, 5, 3, 4, 5, 3, 4, 5};
    const std::vector<float> tinyNormalPoint = {0, 0, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    const std::string zeroAreaText = "solid flat\n" + TextFacet("0 0 1", "1 1 1", "1 1 1", "1 1 1") +
                                     TextFacet("0 0 1", "2 2 2", "2 2 2", "2 2 2") + "endsolid flat\n";
    const std::string notStl = "The file case.stl holds no STL data.";
    const std::string noFacets = "The file case.stl holds no facets.";
    const std::string noArea = "The file case.stl holds no facets with an area.";
    const struct {
        const char* name;
        std::string bytes;
        int facets; // read before cleaning; -1: no result
        std::string message;
    } cases[] = {
        {"count agrees", withCount(12), 12, ""},
        {"count 0 (a writer that cannot seek back)", withCount(0), 12,
         "Facet 1: the header announces 0 facets, the file holds 12."},
        {"count fewer than the records", withCount(7), 12, "Facet 8: the header announces 7 facets, the file holds 12."},
        {"count more than the records (cut)", withCount(15), 12,
         "Facet 13: the header announces 15 facets, the file holds 12."},
        {"absurd count", withCount(100000001), 12,
         "Facet 13: the header announces 100000001 facets, the file holds 12."},
        {"negative count", withCount(-1), 12, "Facet 1: the header announces -1 facets, the file holds 12."},
        {"stray bytes after the records", withCount(12) + randomBytes(20), 12,
         "20 bytes after facet 12 make no facet and were not read."},
        {"count 0 and stray bytes", withCount(0) + std::string(7, '\0'), 12,
         "Facet 1: the header announces 0 facets, the file holds 12."},
        {"a picture", ReadBytes(Data("not-stl-picture.stl")), -1, "The file case.stl holds no STL data."},
        {"a PDF", pdf, -1, notStl},
        {"random bytes", randomBytes(5000), -1, notStl},
        {"random bytes whose count gives their size", randomWithCount, -1, notStl},
        {"0 bytes", "", -1, noFacets},
        {"one newline", "\n", -1, noFacets},
        {"83 bytes", std::string(83, '\0'), -1, noFacets},
        {"84 bytes, count 0", withCount(0).substr(0, 84), -1, noFacets},
        {"text solid without facets", "solid nothing\nendsolid nothing\n", -1, noFacets},
        {"only zero-area facets, binary", BinaryFile("solid flat", 3, {point, tinyNormalPoint, point}), 3, noArea},
        {"only zero-area facets, text", zeroAreaText, 2, noArea},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool intoMesh : {false, true}) {
            SCOPED_TRACE(intoMesh ? "ImportMesh" : "Import");
            for (int run = 0; run < 2; ++run) { // the same file twice in a row
                m_boxes.Clear();
                CSTLFile file(Write("case.stl", c.bytes).c_str(), 0);
                file.SetSpatialOrder(!intoMesh); // as the viewer reads
                const ImportedMesh imported(file, intoMesh);
                if (c.facets < 0 || c.message == noArea) {
                    EXPECT_EQ(imported.mesh, nullptr);
                    EXPECT_EQ(imported.list, nullptr);
                } else {
                    ASSERT_NE(imported.mesh, nullptr);
                    EXPECT_EQ(imported.mesh->GetFacetCount(), c.facets);
                }
                if (c.facets >= 0) {
                    EXPECT_EQ(file.GetFacetsRead(), c.facets);
                }
                EXPECT_EQ(Messages(), c.message.empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.message});
            }
        }
    }
}

// Lines longer than a line buffer of 89 characters are read whole: numbers
// of 20 significant digits, a number of 79 characters, a long solid name.
// What is not STL on such a line is still refused.
TEST_F(StlFileTest, LongLinesAreReadWhole)
{
    auto mesh = ReadMesh(Data("long-lines.stl"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(mesh->GetFacetCount(), 1);
    const CTripel* t = mesh->GetTriangles()->GetAt(0);
    const CVertex want[3] = {{1.2345678901234567890e+01, -2.3456789012345678901e-01, 3.4567890123456789012e+02},
                             {4.5678901234567890123e+01, -5.6789012345678901234e-01, 3.4567890123456789012e+02},
                             {1.2345678901234567890e+01, 7.8901234567890123456e+00, 3.4567890123456789012e+02}};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const CVertex& p = mesh->GetVertices()->GetAt(t->m_VertexCorners[c]);
        EXPECT_EQ(p.x, want[c].x);
        EXPECT_EQ(p.y, want[c].y);
        EXPECT_EQ(p.z, want[c].z);
    }
    // A long line of what is no STL ends the reading as a short one does.
    const std::string tri = TextFacet("0 0 1", "0 0 0", "1 0 0", "0 1 0");
    const std::string one = "1." + std::string(298, '0');
    const std::string digits(300, '7');
    const struct {
        const char* name;
        std::string text;
        int facets;
        const char* message;
    } cases[] = {
        {"300-digit coordinate", "solid a\n" + tri + "facet normal 0 0 1\nouter loop\nvertex " + one +
                                     " 0 5\nvertex 0 0 5\nvertex 0 1 5\nendloop\nendfacet\nendsolid\n",
         2, nullptr},
        {"long line of words", "solid a\n" + tri + std::string(500, 'x') + " 1 2 3\n" + tri + "endsolid\n", 1,
         "Format error after record 9."},
        {"long vertex line with a letter in a number",
         "solid a\nfacet normal 0 0 1\nouter loop\nvertex 1 " + digits + "x 0\n", -1,
         "Format error after record 4."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        auto read = ReadMesh(Write("long.stl", c.text));
        if (c.facets < 0)
            EXPECT_EQ(read, nullptr);
        else {
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetFacetCount(), c.facets);
        }
        if (c.message)
            EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(Messages().empty());
    }
}

// A facet read from text whose corners the stored numbers cannot hold
// apart (floats in a binary record, six significant digits in text by
// default), that they make a copy of an earlier facet, or whose corners lie
// beyond the floats' range, is left out of the file and reported; what is
// written reads back facet for facet and stores the same bytes again.
// Without any facet left the export fails.
TEST_F(StlFileTest, FacetsTheFileCannotHoldAreLeftOutAndReported)
{
    CStringTable& strings = AfxGetLanguageStringTable();
    strings.Set(13022, "File Export");
    strings.Set(13023, "%d objects not written: %s");
    strings.Set(13026, "collapsed facet");
    strings.Set(13027, "facet out of range");
    strings.Set(13028, "duplicate facet");
    const struct {
        const char* name;
        const char* file;
        int mode;
        int written; // facets; 0: the export fails
        const char* message;
    } cases[] = {
        // One facet with three corners in one float, one with two, one with
        // two neighbouring floats within the merging distance; the fourth
        // odd facet is told apart by floats.
        {"binary, below float precision", "roundtrip-below-precision.stl", STL_MODE_BINARY, 5,
         "3 objects not written: collapsed facet"},
        // Six significant digits: the fourth odd facet collapses too.
        {"text, below six digits", "roundtrip-below-precision.stl", STL_MODE_TEXT, 4,
         "4 objects not written: collapsed facet"},
        {"binary, beyond the floats", "roundtrip-beyond-float.stl", STL_MODE_BINARY, 4,
         "2 objects not written: facet out of range"},
        {"text holds what floats cannot", "roundtrip-beyond-float.stl", STL_MODE_TEXT, 6, nullptr},
        {"binary, nothing within the floats", "roundtrip-only-beyond-float.stl", STL_MODE_BINARY, 0,
         "1 objects not written: facet out of range"},
        // Two facets that floats make one: the second is left out. Corners
        // of two facets closer than the merging distance in floats: both
        // facets are written, on the one point that the reader keeps.
        {"binary, facets that floats merge", "roundtrip-merged-corners.stl", STL_MODE_BINARY, 7,
         "1 objects not written: duplicate facet"},
        {"text, facets that six digits merge", "roundtrip-merged-corners.stl", STL_MODE_TEXT, 7,
         "1 objects not written: duplicate facet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        CSTLFile in(Data(c.file).c_str(), 0);
        std::unique_ptr<CGroupList> first(in.Import());
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(Messages().empty());
        const std::string path = Path("stored.stl");
        std::remove(path.c_str());
        const auto store = [&](CGeo& tree) {
            CSTLFile out(path.c_str(), 1);
            out.SetAscii(c.mode);
            return out.Export(&tree);
        };
        ASSERT_EQ(store(*first), c.written > 0 ? 1 : 0);
        if (c.message)
            EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(Messages().empty());
        if (c.written == 0) {
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        const std::string stored = ReadBytes(path);
        if (c.mode == STL_MODE_BINARY) {
            ASSERT_EQ(stored.size(), 84u + 50u * size_t(c.written));
            EXPECT_EQ(stored.substr(80, 4), Int32(c.written));
            for (size_t i = 0; i < size_t(c.written); ++i)
                for (size_t k = 0; k < 12; ++k) {
                    float f;
                    std::memcpy(&f, stored.data() + 84 + 50 * i + 4 * k, sizeof f);
                    EXPECT_TRUE(std::isfinite(f)) << "facet " << i << ", number " << k;
                }
        }
        // What was stored loads facet for facet and stores the same bytes.
        m_boxes.Clear();
        CSTLFile again(path.c_str(), 0);
        std::unique_ptr<CGroupList> second(again.Import());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetFacetCount(), c.written);
        ASSERT_EQ(store(*second), 1);
        EXPECT_TRUE(Messages().empty());
        const std::string restored = ReadBytes(path);
        // The binary header holds the day's date.
        const size_t from = c.mode == STL_MODE_BINARY ? 80 : 0;
        EXPECT_EQ(restored.substr(std::min(from, restored.size())), stored.substr(std::min(from, stored.size())));
    }
}
