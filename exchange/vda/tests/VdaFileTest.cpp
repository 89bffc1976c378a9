// VDA-FS files: the record layout, the number rule, the header block, the
// writer's statements, the reader's elements and switches, round trips and
// damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "exchange/tests/ScratchFolder.h"
#include "exchange/vda/CVDAFile.h"
#include "exchange/vda/VdaFileCompare.h"
#include "geometry/core/CBox3D.h"
#include "geometry/core/CGeo.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace {

namespace fs = std::filesystem;

// Default for Export's decimals. They decide how close a value must be to an integer to be written
// as one, not how many digits are printed, so the text adds far less error than ROUND_TRIP_TOL.
// Tests that compare bytes or exact values pass 0 instead, which makes every value read back
// exactly.
constexpr int ROUND_TRIP_DECIMALS = 12;
constexpr double ROUND_TRIP_TOL = 1e-8;

// Records from statement fields: each padded to 72 columns and numbered
// 10, 20, ... in columns 73-80.
std::string Records(const std::vector<std::string>& fields)
{
    // Every record comes out as 80 columns plus a newline, so record n (from 0) starts at byte 81
    // * n as long as no field exceeds 72 characters. Tests that damage single digits by offset
    // depend on this.
    std::string text;
    unsigned number = 0;
    for (const std::string& field : fields) {
        number += 10;
        char sequence[16];
        std::snprintf(sequence, sizeof sequence, "%8u", number);
        // The min keeps the unsigned subtraction from wrapping: for a field of 75 characters 72 -
        // 75 would ask for an enormous string. Such a field is not cut, it pushes its sequence
        // number to the right instead.
        text += field + std::string(72 - std::min<size_t>(field.size(), 72), ' ') + sequence + "\n";
    }
    return text;
}

// The statement fields of a written file without trailing blanks.
std::vector<std::string> Fields(const std::string& text)
{
    // Columns 73 to 80 are dropped, so expected fields can be written without sequence numbers.
    // For a blank field find_last_not_of gives npos, npos + 1 wraps to 0 and erase empties the
    // string, so blank records stay in the result and indices keep matching record positions.
    std::vector<std::string> fields;
    for (const std::string& line : Lines(text)) {
        std::string field = line.substr(0, 72);
        field.erase(field.find_last_not_of(' ') + 1);
        fields.push_back(field);
    }
    return fields;
}

// The head "NAME = KEYWORD" of every statement after the header block.
std::vector<std::string> Heads(const std::string& text)
{
    // Works on the output of Fields and keeps the statement order of the file, so one comparison
    // checks both which statements were written and in what order.
    std::vector<std::string> heads;
    const std::vector<std::string> fields = Fields(text);
    // The header statement takes 21 records: its own line and the 20 that HEADER/20 announces.
    // Index 21 is therefore the BEGINSET record.
    for (size_t i = 21; i < fields.size(); ++i) {
        const size_t equals = fields[i].find(" = ");
        if (equals == std::string::npos)
            continue;
        // The search starts behind " = " and stops at the blank or slash after the keyword: "SUR1
        // = SURF / 1,1" gives "SUR1 = SURF". With neither present, as in "SET1 = ENDSET", end is
        // npos and substr keeps the whole field. Continuation records without " = " were skipped
        // before.
        const size_t end = fields[i].find_first_of(" /", equals + 3);
        heads.push_back(fields[i].substr(0, end));
    }
    return heads;
}

// Flattens one level of either group class into a vector, so tests can index members without
// caring which class the reader or the test built. An object that is no group gives an empty
// vector. The pointers are borrowed and hold only while the group keeps its members.
std::vector<CGeo*> Members(CGeo* group)
{
    std::vector<CGeo*> members;
    if (auto* list = dynamic_cast<CGroupList*>(group))
        for (POSITION pos = list->GetMembers().GetHeadPosition(); pos;)
            members.push_back(list->GetMembers().GetNext(pos));
    if (auto* array = dynamic_cast<CGroupArray*>(group))
        for (INT_PTR i = 0; i < array->GetMembers().GetSize(); ++i)
            members.push_back(array->GetMembers().GetAt(i));
    return members;
}

// A tolerance of 0 demands equal coordinates, which tests use where a value must come through
// unchanged. The checks are non-fatal, so a failure reports all the coordinates that are off.
void ExpectNear(const CVertex& a, const CVertex& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The test surface: one bilinear patch over [0,1]^2 with a
// lifted corner, uniform knots.
CBezSurf* NewPatchSurface(const char* name)
{
    // The surface is the point (2u, 2v, uv): the corners are (0,0,0), (2,0,0), (0,2,0) and
    // (2,2,1). The uv term makes a mix-up of the two directions or of the coefficient order
    // visible in the written numbers.
    const CVertex row0[] = {{0, 0, 0}, {2, 0, 0}};
    const CVertex row1[] = {{0, 2, 0}, {2, 2, 1}};
    const CVertex* rows[] = {row0, row1};
    const BYTE du[] = {1};
    const BYTE dv[] = {1};
    return new CBezSurf(rows, 1, 1, du, dv, nullptr, nullptr, nullptr, CString(name));
}

// The points are parameter pairs (u, v, 0) of the surface, not points in space. Callers close the
// loop themselves by repeating the first point at the end.
CVertexArray* NewLoop(std::initializer_list<CVertex> points)
{
    auto* loop = new CVertexArray;
    for (const CVertex& p : points)
        loop->Add(p);
    return loop;
}

// The surface with the rectangle as outer loop and a square hole.
CBezSurf* NewSurfaceWithHole()
{
    // The outer loop runs counter-clockwise and the hole clockwise. Each has five points with the
    // last equal to the first, hence four straight sides, which is where the range 0 to 4 in the
    // expected CONS and FACE statements comes from.
    CBezSurf* surface = NewPatchSurface("holed");
    CVertexMatrix loops;
    loops.Add(NewLoop({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
    loops.Add(NewLoop({{0.25, 0.25, 0}, {0.25, 0.75, 0}, {0.75, 0.75, 0}, {0.75, 0.25, 0}, {0.25, 0.25, 0}}));
    surface->SetTrimLoops(&loops);
    return surface;
}

// Gives each test a message box recorder, known message texts and a folder for its files. Export
// and Import create a new CVDAFile for each call, so precision and switches set for one case
// cannot reach the next.
class VdaFileTest : public ::testing::Test {
protected:
    VdaFileTest() : m_boxScope(m_boxes)
    {
        // The string table is global, so it is emptied before it is filled here and again in the
        // destructor; otherwise other tests in the same process would see these texts. The error
        // checks compare whole messages, so the wording of 13007 to 13009 and the expected strings
        // must change together.
        CStringTable& t = AfxGetLanguageStringTable();
        t.Clear();
        t.Set(12152, "Reading ");
        t.Set(12153, "Writing ");
        t.Set(12155, "Cancel?");
        t.Set(13007, "File Import Error");
        t.Set(13008, "The file %s cannot be opened.");
        t.Set(13009, "The file has a format error after record %d.");
    }
    ~VdaFileTest() override
    {
        AfxGetLanguageStringTable().Clear();
    }
    std::string Path(const std::string& name) const { return m_folder.Path(name); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        // Binary mode keeps "\n" one byte on Windows too, so offsets computed from the text also
        // hold in the file. The temporary stream is closed at the end of this statement, before
        // the path is handed to a reader.
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    // Returns the written text so that a test can look at it, while the file stays in the folder
    // for a later Import under the same name. A failed export is recorded as a test failure, but
    // the function still goes on to read the file.
    std::string Export(CGeo* object, const std::string& name = "out.vda", int decimals = ROUND_TRIP_DECIMALS)
    {
        CVDAFile file;
        file.SetPrecision(decimals, 1);
        EXPECT_EQ(file.Export(Path(name).c_str(), object), 1);
        return ReadText(Path(name));
    }
    // Switches not listed keep their defaults, under which points, point sets and circles are not
    // converted; tests that need those must switch them on. The caller owns the returned group,
    // and null stands for an error or a cancelled import.
    std::unique_ptr<CGroupList> Import(const std::string& path, std::vector<std::pair<int, int>> switches = {})
    {
        CVDAFile file;
        for (const auto& [code, value] : switches)
            file.SetImportSwitch(code, value);
        return std::unique_ptr<CGroupList>(file.Import(path.c_str()));
    }
    // Imports statement fields; expects a format error after the record.
    void ExpectFormatError(const std::vector<std::string>& fields, int record)
    {
        // Messages of earlier cases are dropped first, so the count of one below belongs to this
        // import. The fatal assertion on the count protects the index 0 that follows; it leaves
        // only this helper, and the calling test carries on with its next case.
        m_boxes.Clear();
        EXPECT_EQ(Import(Write("bad.vda", Records(fields))), nullptr);
        ASSERT_EQ(m_boxes.GetCalls().size(), 1u);
        EXPECT_EQ(m_boxes.GetCalls()[0].text,
                  CString(("The file has a format error after record " + std::to_string(record) + ".").c_str()));
        EXPECT_EQ(m_boxes.GetCalls()[0].caption, CString("File Import Error"));
    }

    // Must stay declared before m_boxScope: members are built in this order and destroyed in
    // reverse, so the recorder exists before the scope takes hold of it and is still there when
    // the scope ends.
    CRecordingMessageBoxService m_boxes;
    CMessageBoxServiceScope m_boxScope;
    ScratchFolder m_folder{"vdatest"};
};

} // namespace

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

TEST(VdaLayout, NumberRule)
{
    // With 3 decimals a value within 0.001 of an integer becomes that integer: 2.0000001 gives
    // "2." and 0.0004 gives "0". Anything farther away is printed in full, so 0.0015 is not
    // rounded to 0.002. forcePoint adds the point to integers, 12 being "12" without it, and that
    // point is what lets a reader tell a real from a count.
    const struct {
        double value;
        int decimals;
        int forcePoint;
        const char* text;
    } cases[] = {
        {2.0000001, 3, 1, "2."},
        {2.5, 3, 1, "2.5"},
        {1234567.0, 0, 1, "1234567."},
        // Without decimals every value reads back exactly.
        {1234567.5, 0, 1, "1234567.5"},
        {2.0000001, 0, 1, "2.0000001"},
        {1.0 / 3.0, 0, 1, "0.3333333333333333"},
        {-4e-4 / 3.0, 0, 1, "-0.00013333333333333334"},
        {1e20, 0, 1, "1.E+020"},
        {12.0, 0, 0, "12"},
        {-2.5, 0, 0, "-2.5"},
        {0.0004, 3, 0, "0"},
        {0.0015, 3, 0, "0.0015"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CVDAFile file;
        file.SetPrecision(c.decimals, c.forcePoint);
        EXPECT_EQ(file.FormatNumber(c.value), c.text);
    }
}

TEST(VdaLayout, PrecisionAndSwitchDefaults)
{
    // Decimals are clamped to 0 to 16, so -3 is kept as 0 and 20 as 16. The tolerance is 10 to the
    // power of minus the decimals, except at 0, where it is 1e-6 rather than 1. Even so, with 0
    // decimals 2.0000001 is still written in full, as the number rule test expects.
    const struct {
        int decimals;
        int kept;
        double tolerance;
    } cases[] = {{-3, 0, 1e-6}, {0, 0, 1e-6}, {3, 3, 1e-3}, {16, 16, 1e-16}, {20, 16, 1e-16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimals);
        CVDAFile file;
        file.SetPrecision(c.decimals, 1);
        EXPECT_EQ(file.GetDecimals(), c.kept);
        EXPECT_DOUBLE_EQ(file.GetIntegerTolerance(), c.tolerance);
    }
    CVDAFile file;
    for (int code = 0; code < VDA_CODE_COUNT; ++code) {
        SCOPED_TRACE(code);
        // These five kinds are the ones converted unless a caller says otherwise. A POINT, PSET or
        // CIRCLE missing from a result is therefore normal in the tests that set no switches.
        const bool on = code == VDA_CODE_CURVE || code == VDA_CODE_SURF || code == VDA_CODE_CONS ||
                        code == VDA_CODE_FACE || code == VDA_CODE_GROUP;
        EXPECT_EQ(file.GetImportSwitch(code), on ? 1 : 0);
    }
    // Pins the numeric codes themselves, since callers select switches by code: inserting a kind
    // in the middle of the list would silently shift the meaning of the later ones.
    EXPECT_EQ(VDA_CODE_HEADER, 13);
    EXPECT_EQ(VDA_CODE_GROUP, 10);
    EXPECT_STREQ(VdaNamePrefix(VDA_CODE_GROUP), "GR");
    EXPECT_STREQ(VdaNamePrefix(VDA_CODE_TLIST), "TL");
}

TEST(VdaLayout, ItemsFillRecordsOfSeventyTwoColumns)
{
    // An item that does not fit starts a new record; items stay whole.
    const std::string path = (fs::temp_directory_path() / "vdalayout.vda").string();
    {
        // The inner block and the Close make sure the text is on disk before it is read. After 70
        // columns the item "bcd," would reach column 74, so it moves to a new record as a whole;
        // "e" still fits behind it, and each "\n" ends a record. PutText also turns letters into
        // capitals.
        CVDAFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
        file.PutText(std::string(70, 'a').c_str());
        file.PutText("bcd,");
        file.PutText("e\n");
        file.PutText("f\n");
        file.Close();
    }
    EXPECT_EQ(ReadText(path), Records({std::string(70, 'A'), "BCD,E", "F"}));
    fs::remove(path);
}

TEST_F(VdaFileTest, HeaderBlockAndSetFraming)
{
    // A name longer than 51 characters is cut to fit the 72 columns.
    const std::string name = std::string(50, 'n') + "long.vda";
    // An empty group writes no GROUP statement at all, so the set holds just its BEGINSET and
    // ENDSET records and the expected text covers the fixed framing alone.
    CGroupList empty(CString("g"));
    const std::string text = Export(&empty, name);
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%d.%m.%Y", std::localtime(&now));
    const std::string stars(72, '*');
    // HEADER/20 counts the records after it, from the first row of stars to the second, so adding
    // or removing a line here means changing that count and the index 21 in Heads. The label
    // before the file name takes 21 columns, which leaves 51 for the name: fifty N and the L of
    // "long.vda".
    const std::string expected = Records({
        "TAVRIX = HEADER/20",
        stars,
        "VDAFS VERSION      : 2.0",
        std::string(23, '-') + "ANGABEN UEBER DEN ABSENDER" + std::string(23, '-'),
        "SENDERFIRMA        :",
        "ANSPRECHPARTNER    :",
        "-TELEFON           :",
        "-ADRESSE           :",
        "ERZEUGENDES SYSTEM : BRONTAL370 VERSION 3.79",
        std::string("ERSTELLUNGSDATUM   : ") + date,
        "SENDE-FILENAME     : " + std::string(50, 'N') + "L",
        std::string(25, '-') + "ANGABEN UEBER DAS TEIL" + std::string(25, '-'),
        "PROJEKT            : TAVRIX EXPORT",
        "OBJEKTKENNUNG      : SET1 = SURF1, SET2 = SURF2",
        "VARIANTE           :",
        "VERTRAULICHKEIT    :",
        "GUELTIGKEITSDATUM  :",
        std::string(19, '-') + "ANGABEN UEBER/FUER DEN EMPFAENGER" + std::string(20, '-'),
        "EMPFAENGERFIRMA    :",
        "EMPFAENGERNAME/ABT.:",
        stars,
        "SET1 = BEGINSET",
        "SET1 = ENDSET",
        "TAVRIX = END",
    });
    EXPECT_EQ(text, expected);
    // Sequence numbers 10, 20, 30 right-aligned in columns 73-80.
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(72), "      10");
    EXPECT_EQ(lines[1].substr(72), "      20");
    EXPECT_EQ(lines[2].substr(72), "      30");
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), 80u);
    // The written file reads back as an empty group named after it.
    std::unique_ptr<CGroupList> back = Import(Path(name));
    ASSERT_NE(back, nullptr);
    // The group takes its name from the path, so it is the full name in its original case, not the
    // shortened capitals that stand in the header.
    EXPECT_EQ(back->GetName(), CString(name.c_str()));
    EXPECT_TRUE(Members(back.get()).empty());
}

// A file name beyond ASCII: the header names the file in ASCII letters
// (one byte a column), and every record is 80 ASCII characters.
TEST_F(VdaFileTest, NonAsciiFileNameWritesAsciiRecords)
{
    // The literals are split after \x9f because a hex escape takes as many hex digits as follow,
    // and the "e" of the name would become part of it. The cases show the three rules: a German
    // letter becomes two ASCII letters, a character without such a spelling becomes "_", and a tab
    // becomes a blank.
    const struct {
        const char* name;
        const char* header;
    } cases[] = {
        {"Walzstra\xc3\x9f" "e_1.vda", "SENDE-FILENAME     : WALZSTRASSE_1.VDA"},
        {"\xc3\x96se \xe2\x82\xac.vda", "SENDE-FILENAME     : OESE _.VDA"},
        {"Stra\xc3\x9f" "e\tnull.vda", "SENDE-FILENAME     : STRASSE NULL.VDA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGroupList group(CString("g"));
        group.GetMembers().AddTail(std::make_unique<CGeoVertex>(CVertex(1, 2, 3)));
        const std::string text = Export(&group, c.name);
        for (unsigned char byte : text)
            ASSERT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x80)) << int(byte);
        const std::vector<std::string> lines = Lines(text);
        ASSERT_GT(lines.size(), 11u);
        for (const std::string& line : lines)
            EXPECT_EQ(line.size(), 80u) << line;
        // Index 10 is the eleventh record, so its number is 110. Records numbers a lone field 10,
        // which is why just its 72 padded columns are used and the right number is appended.
        EXPECT_EQ(lines[10], Records({c.header}).substr(0, 72) + "     110");
        // It reads back, named after the file as it is called.
        std::unique_ptr<CGroupList> back = Import(Path(c.name));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetName(), CString(c.name));
    }
}

TEST_F(VdaFileTest, ContinuationCommentsAndFormatErrors)
{
    // The last value ends with "," in column 70: the statement goes on
    // after the comment record.
    const std::string first = "P1 = POINT / 1.5," ;
    const std::string padded = std::string(70 - first.size(), ' ') + first;
    ASSERT_EQ(padded.size(), 70u);
    // A comma at the end of the field is what continues a statement, and blanks after it do not
    // matter. The record starting with "$$" in between is passed over, so the values 1.5, 2 and 3
    // form one point although they stand in the first and third records.
    std::unique_ptr<CGroupList> points =
        Import(Write("c.vda", Records({padded, "$$ a comment", "2, 3", "E = END"})), {{VDA_CODE_POINT, 1}});
    ASSERT_NE(points, nullptr);
    const auto members = Members(points.get());
    ASSERT_EQ(members.size(), 1u);
    ASSERT_TRUE(members[0]->IsVertex());
    ExpectNear(static_cast<CGeoVertex*>(members[0])->m_Point, CVertex(1.5, 2, 3), 0);

    // `record` is the sequence number the message must name, that of the record in which reading
    // stopped. The bad keyword stands in the second record, hence 20; the orders 18 and 0 also
    // stand in a continuation record. A group naming a point defined further down fails at the
    // group, because references are resolved against statements already read.
    const struct {
        const char* name;
        std::vector<std::string> fields;
        int record;
    } cases[] = {
        {"lower-case keyword", {"S = BEGINSET", "P1 = point / 1, 2, 3"}, 20},
        {"no comma before the field's end", {"P1 = POINT / 1, 2", "3"}, 10},
        {"missing slash", {"P1 = POINT 1, 2, 3"}, 10},
        {"unknown keyword", {"P1 = POINTS / 1, 2, 3"}, 10},
        {"no equals sign", {"P1 POINT / 1, 2, 3"}, 10},
        {"name of 41 characters", {std::string(41, 'A') + " = POINT / 1,2,3"}, 10},
        {"reference to a later name", {"G1 = GROUP / 1, P1", "P1 = POINT / 1, 2, 3"}, 10},
        {"malformed value", {"P1 = POINT / 1, X, 3"}, 10},
        {"statement cut by the file's end", {"P1 = POINT / 1, 2,"}, 10},
        {"order 18", {"C1 = CURVE / 1, 0, 1,", "18, 1, 2, 3"}, 20},
        {"order 0", {"C1 = CURVE / 1, 0, 1,", "0, 1, 2, 3"}, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFormatError(c.fields, c.record);
    }
    // Sequence number 20 after 30 is reported with 30; a record without a
    // digit in column 80 and number 0 are errors too.
    std::string text = Records({"S = BEGINSET", "P1 = POINT / 1, 2, 3", "E = END"});
    // Offset 78 within a record is column 79, the tens digit of its number. Changing that digit in
    // the second and third records turns the sequence 10, 20, 30 into 10, 30, 20. The message
    // names 30, the last record accepted before the order broke.
    std::string swapped = text;
    swapped.replace(81 + 78, 1, "3");
    swapped.replace(2 * 81 + 78, 1, "2");
    m_boxes.Clear();
    EXPECT_EQ(Import(Write("order.vda", swapped)), nullptr);
    ASSERT_EQ(m_boxes.GetCalls().size(), 1u);
    EXPECT_EQ(m_boxes.GetCalls()[0].text, CString("The file has a format error after record 30."));
    const std::string shortRecord = "S = BEGINSET\n";
    m_boxes.Clear();
    EXPECT_EQ(Import(Write("short.vda", shortRecord)), nullptr);
    EXPECT_EQ(m_boxes.GetCalls().size(), 1u);
    std::string zero = Records({"S = BEGINSET"});
    // Replaces the "10" in columns 79 and 80 by "00", so the record has digits where they belong
    // and fails only because its number is 0.
    zero.replace(78, 2, "00");
    m_boxes.Clear();
    EXPECT_EQ(Import(Write("zero.vda", zero)), nullptr);
    EXPECT_EQ(m_boxes.GetCalls().size(), 1u);
    // A file that cannot be opened.
    m_boxes.Clear();
    EXPECT_EQ(Import(Path("missing.vda")), nullptr);
    ASSERT_EQ(m_boxes.GetCalls().size(), 1u);
    // The message shows the bare file name, although the path passed in includes the folder.
    EXPECT_EQ(m_boxes.GetCalls()[0].text, CString("The file missing.vda cannot be opened."));
}

// ---------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------

TEST_F(VdaFileTest, ReaderElementsSwitchesAndOrder)
{
    std::unique_ptr<CGroupList> empty = Import(Write("empty.vda", Records({"S1 = BEGINSET", "E = END"})));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetName(), CString("empty.vda"));
    EXPECT_TRUE(Members(empty.get()).empty());
    // The progress object is global and keeps the kind of the last operation, so it can still be
    // checked after the import has returned.
    EXPECT_EQ(g_Progress.GetKind(), VDA_PROGRESS_KIND_IMPORT);

    // A face over a unit square with one loop of four straight CONS; an
    // unreferenced SURF and a POINT; a curve after the face.
    const std::vector<std::string> statements = {
        "S1 = BEGINSET",
        "P1 = POINT / 5, 5, 5",
        "SA = SURF / 1,1, 0.,1., 0.,1.,",
        "2,2, 0,2,0,0, 0,0,2,0, 0,0,0,0",
        "SB = SURF / 1,1, 0.,1., 0.,1.,",
        "2,2, 0,2,0,0, 0,0,2,0, 1,0,0,0",
        "C1 = CURVE / 1, 0., 1.,",
        "2, 0,2, 0,0, 0,0",
        "K1 = CONS / SA, C1, 0., 1., 1, 0., 1.,",
        "2, 0,1, 0,0",
        "K2 = CONS / SA, C1, 0., 1., 1, 0., 1.,",
        "2, 1,0, 0,1",
        "K3 = CONS / SA, C1, 0., 1., 1, 0., 1.,",
        "2, 1,-1, 1,0",
        "K4 = CONS / SA, C1, 0., 1., 1, 0., 1.,",
        "2, 0,0, 1,-1",
        "F1 = FACE / SA, 1, 4, K1, 0., 1., K2, 0., 1., K3, 0., 1.,",
        "K4, 0., 1.",
        "C2 = CURVE / 1, 0., 1.,",
        "2, 0,1, 0,0, 0,0",
        "S1 = ENDSET",
        "E = END",
    };
    std::unique_ptr<CGroupList> result = Import(Write("face.vda", Records(statements)));
    ASSERT_NE(result, nullptr);
    // The CONS curves are u = t, v = 0; then u = 1, v = t; then u = 1 - t, v = 1; then u = 0, v =
    // 1 - t. Together they walk once around the unit square. P1 is missing from the result because
    // points are off by default, and C1 because the CONS refer to it.
    const auto members = Members(result.get());
    // File order: the unreferenced SB, the face, the later curve.
    ASSERT_EQ(members.size(), 3u);
    ASSERT_TRUE(members[0]->IsBezSurf());
    EXPECT_EQ(members[0]->GetName(), CString("SB"));
    EXPECT_EQ(static_cast<CSurface*>(members[0])->GetTrimKind(), TRIM_RECTANGLE);
    ASSERT_TRUE(members[1]->IsBezSurf());
    // The converted face carries the name of its surface SA, not F1. SA does not appear a second
    // time on its own because the face has marked it as referenced.
    EXPECT_EQ(members[1]->GetName(), CString("SA"));
    const auto* face = static_cast<CSurface*>(members[1]);
    ASSERT_EQ(face->GetTrimLoopCount(), 1);
    const CVertexArray& loop = *face->GetTrimLoop(0);
    // Four straight sides need four corners and a closing point that repeats the first. More
    // points would be accepted, but the last must equal the first exactly, as the tolerance of 0
    // below demands.
    ASSERT_GE(loop.GetSize(), 5);
    ExpectNear(loop[0], CVertex(0, 0, 0), 1e-9);
    ExpectNear(loop[loop.GetSize() - 1], loop[0], 0);
    ExpectNear(static_cast<const CBezSurf*>(face)->PointAt(1, 1), CVertex(2, 2, 0), 1e-9);
    ASSERT_TRUE(members[2]->IsCseg());
    ExpectNear(members[2]->GetEndPoint(), CVertex(1, 0, 0), 1e-9);

    // FACE off: the surfaces and curves come on their own (the CONS still
    // claim their curve C1). GROUP off: the members appear separately.
    const struct {
        // `names` lists the top level in file order. Points and curves arrive without a name, so
        // they show up as "". In the group-off case only the curve is left since points are still
        // off, and in the last case the PSET without points gives no object.
        const char* name;
        std::vector<std::pair<int, int>> switches;
        std::vector<std::string> file;
        std::vector<std::string> names;
    } cases[] = {
        {"face off", {{VDA_CODE_FACE, 0}}, statements, {"SA", "SB", ""}},
        {"group on", {}, {"A = POINT / 1,2,3", "C1 = CURVE / 1, 0., 1.,", "2, 0,1, 0,0, 0,0", "G1 = GROUP / 2, A, C1"},
         {"G1"}},
        {"group off (code 10)",
         {{VDA_CODE_GROUP, 0}},
         {"A = POINT / 1,2,3", "C1 = CURVE / 1, 0., 1.,", "2, 0,1, 0,0, 0,0", "G1 = GROUP / 2, A, C1"},
         {""}},
        {"points on, psets", {{VDA_CODE_POINT, 1}, {VDA_CODE_PSET, 1}},
         {"A = POINT / 1,2,3", "B = PSET / 3, 0,0,0, 1,0,0, 1,1,0", "D = PSET / 0"}, {"", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGroupList> got = Import(Write("case.vda", Records(c.file)), c.switches);
        ASSERT_NE(got, nullptr);
        std::vector<std::string> names;
        for (CGeo* g : Members(got.get()))
            names.emplace_back(g->GetName().GetString());
        // Comparing the whole vector checks number, order and names of the results in one step.
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(VdaFileTest, CirclesParallelToTheXyPlaneOnly)
{
    // The statement gives center, radius, e1, e2 and two angles in degrees. In the second case e1
    // x e2 points along -z: angle 90 lies on e2 = (0,1,0) and angle 180 on -e1 = (1,0,0), so the
    // arc runs clockwise, which the kernel expresses by a negative radius. The tilted circle is
    // left out without an error.
    const struct {
        const char* name;
        const char* statement;
        bool built;
        double radius;
        CVertex start;
        CVertex end;
    } cases[] = {
        {"counter-clockwise quarter", "K = CIRCLE / 1,1,0, 2, 1,0,0, 0,1,0, 0, 90", true, 2, {3, 1, 0}, {1, 3, 0}},
        {"clockwise by e1 x e2 down", "K = CIRCLE / 0,0,0, 1, -1,0,0, 0,1,0, 90, 180", true, -1, {0, 1, 0}, {1, 0, 0}},
        {"tilted plane", "K = CIRCLE / 0,0,0, 1, 1,0,0, 0,0.7,0.7, 0, 90", false, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGroupList> got = Import(Write("k.vda", Records({c.statement})), {{VDA_CODE_CIRCLE, 1}});
        ASSERT_NE(got, nullptr);
        const auto members = Members(got.get());
        ASSERT_EQ(members.size(), c.built ? 1u : 0u);
        if (!c.built)
            continue;
        ASSERT_TRUE(members[0]->IsCircle());
        // The sign is compared along with the size, since it holds the direction of the arc; a
        // check of the absolute value would accept an arc that goes the other way round.
        EXPECT_NEAR(static_cast<CCircle*>(members[0])->m_Radius, c.radius, 1e-12);
        ExpectNear(members[0]->GetStartPoint(), c.start, 1e-9);
        ExpectNear(members[0]->GetEndPoint(), c.end, 1e-9);
    }
}

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

TEST_F(VdaFileTest, WriterStatements)
{
    {
        CGroupList group(CString("g"));
        group.GetMembers().AddTail(NewPatchSurface("s"));
        const std::string text = Export(&group);
        EXPECT_EQ(Heads(text), (std::vector<std::string>{"SET1 = BEGINSET", "SUR1 = SURF", "GR1 = GROUP",
                                                         "SET1 = ENDSET", "TAVRIX = END"}));
        // Index 21 is BEGINSET, so the first statement of the set starts at index 22 in this block
        // and the following ones.
        const std::vector<std::string> fields = Fields(text);
        EXPECT_EQ(fields[22], "SUR1 = SURF / 1,1,0.,1.,0.,1.,");
        // The two orders come first, then four coefficients per coordinate for 1, u, v and uv. For
        // (2u, 2v, uv) that is 0,2,0,0 for x, then 0,0,2,0 for y and 0,0,0,1 for z.
        EXPECT_EQ(fields[23], "2,2,0.,2.,0.,0.,0.,0.,2.,0.,0.,0.,0.,1.");
        EXPECT_EQ(fields[24], "GR1 = GROUP / 1,SUR1");
    }
    {
        // An invisible object is skipped but advances the progress.
        CGroupList group(CString("g"));
        auto* hidden = new CCseg(CVertex(0, 0, 0), CVertex(1, 0, 0));
        hidden->m_Visible = 0;
        group.GetMembers().AddTail(hidden);
        // A segment is written as a PSET of its two ends, and a line as an MDI with a point and a
        // direction. The GROUP statement counts the two objects written, not the three in the
        // group.
        group.GetMembers().AddTail(new CEdge(CVertex(0, 0, 0), CVertex(1, 2, 3)));
        group.GetMembers().AddTail(new CLine(CVertex(1, 1, 1), CVektor(0, 0, 1)));
        const std::string text = Export(&group);
        EXPECT_EQ(g_Progress.GetKind(), VDA_PROGRESS_KIND_EXPORT);
        // The hidden curve has to be counted as well, or the display would stop short of its end.
        EXPECT_EQ(g_Progress.GetPosition(), group.GetObjectCount());
        const std::vector<std::string> fields = Fields(text);
        EXPECT_EQ(fields[22], "PS1 = PSET / 2,0.,0.,0.,1.,2.,3.");
        EXPECT_EQ(fields[23], "MD1 = MDI / 1,1.,1.,1.,0.,0.,1.");
        EXPECT_EQ(fields[24], "GR1 = GROUP / 2,PS1,MD1");
    }
    {
        // A trimmed surface with a hole: SURF, per loop CURVE and CONS, FACE.
        CGroupList group(CString("g"));
        group.GetMembers().AddTail(NewSurfaceWithHole());
        const std::string text = Export(&group);
        // Each statement may refer just to names that already exist, so the order is forced: the
        // surface, then for each loop its CURVE and the CONS that uses it, then the FACE over the
        // CONS, and the group last.
        EXPECT_EQ(Heads(text), (std::vector<std::string>{"SET1 = BEGINSET", "SUR1 = SURF", "CUR1 = CURVE",
                                                         "CON1 = CONS", "CUR2 = CURVE", "CON2 = CONS", "FAC1 = FACE",
                                                         "GR1 = GROUP", "SET1 = ENDSET", "TAVRIX = END"}));
        const std::vector<std::string> fields = Fields(text);
        // Gives the index of the first field that starts with the prefix, or fields.size() if
        // there is none. The assertions below must come before any indexing, and the one for FAC1
        // adds 1 because the FACE statement goes on in the next record.
        const auto at = [&](const std::string& prefix) {
            for (size_t i = 0; i < fields.size(); ++i)
                if (fields[i].rfind(prefix, 0) == 0)
                    return i;
            return fields.size();
        };
        ASSERT_LT(at("FAC1") + 1, fields.size());
        ASSERT_LT(at("GR1"), fields.size());
        ASSERT_LT(at("CON1"), fields.size());
        EXPECT_EQ(fields[at("FAC1")], "FAC1 = FACE / SUR1, 2,");
        EXPECT_EQ(fields[at("FAC1") + 1], "1, CON1, 0., 4.,1, CON2, 0., 4.");
        // The group names the face alone; SUR1 and the curves belong to it through the FACE and
        // CONS statements.
        EXPECT_EQ(fields[at("GR1")], "GR1 = GROUP / 1,FAC1");
        // After the surface, the curve and the range 0 to 4 come four segments, one per side of
        // the loop, and their five parameter values.
        EXPECT_EQ(fields[at("CON1")], "CON1 = CONS / SUR1, CUR1, 0.,4.,4,0.,1.,2.,3.,4.,");
    }
    {
        // An empty loop (a surface loaded from an archive may hold one) has
        // no CONS: the FACE names only the loops written, never the CONS of
        // another loop.
        CGroupList group(CString("g"));
        CBezSurf* surface = NewSurfaceWithHole();
        group.GetMembers().AddTail(surface);
        ASSERT_EQ(surface->GetTrimLoopCount(), 2);
        // Emptied after SetTrimLoops, so that the surface still counts two loops while the second
        // has no points.
        surface->GetTrimLoop(1)->RemoveAll();
        const std::vector<std::string> fields = Fields(Export(&group));
        size_t face = fields.size();
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].rfind("FAC1", 0) == 0)
                face = i;
        ASSERT_LT(face + 1, fields.size());
        EXPECT_EQ(fields[face], "FAC1 = FACE / SUR1, 1,");
        EXPECT_EQ(fields[face + 1], "1, CON1, 0., 4.");
    }
    {
        // A clockwise arc: positive radius, e1 = (-1, 0, 0), angles 180 - theta.
        CGroupList group(CString("g"));
        group.GetMembers().AddTail(new CCircle(CVertex(0, 0, 0), CVertex(0, 1, 0), CVertex(1, 0, 0), -1.0));
        const std::vector<std::string> fields = Fields(Export(&group));
        // The start (0,1,0) lies at 90 degrees and is written as 180 - 90 = 90; the end (1,0,0)
        // lies at 0 and is written as 180. With e1 pointing to -x the angles increase although the
        // arc runs clockwise, and the radius can be written as 1.
        EXPECT_EQ(fields[22], "CI1 = CIRCLE / 0.,0.,0.,1.,-1.,0.,0.,0.,1.,0.,90.,180.");
    }
}

TEST_F(VdaFileTest, FailedOrCancelledExportLeavesTheTarget)
{
    const std::string path = Write("old.vda", "old contents");
    CGroupList group(CString("g"));
    group.GetMembers().AddTail(new CCseg(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    {
        // The held Escape key brings up the cancel question and the queued answer confirms it. The
        // inner block ends the hook scope, so the key is no longer down for the second export,
        // which must fail because its folder does not exist.
        CRecordingHostHooks hooks;
        CHostHooksScope hooksScope(hooks);
        hooks.SetKeyDown(VK_ESCAPE, true);
        m_boxes.QueueAnswer(IDYES);
        CVDAFile file;
        EXPECT_EQ(file.Export(path.c_str(), &group), 0);
    }
    EXPECT_EQ(ReadText(path), "old contents");
    CVDAFile file;
    EXPECT_EQ(file.Export(Path("no/such/folder/x.vda").c_str(), &group), 0);
    std::vector<std::string> names;
    // Listing the folder shows that neither attempt left a partial or temporary file beside the
    // old one.
    for (const auto& e : fs::directory_iterator(m_folder.Folder()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"old.vda"});
}

// ---------------------------------------------------------------------------
// Round trips and damaged files
// ---------------------------------------------------------------------------

TEST_F(VdaFileTest, RoundTripOfArcsAndCurves)
{
    // Seven points make two cubic segments, 2 * 3 + 1, that share (3,0,0). The curve bends in all
    // the coordinates, so a mix-up of axes or segments would move the sampled points.
    const CVertex rise[] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}, {4, 1, 2}, {5, 3, 0}, {6, 0, 0}};
    struct Case {
        const char* name;
        std::unique_ptr<CGeo> object;
    };
    std::vector<Case> cases;
    cases.push_back({"counter-clockwise arc", std::make_unique<CCircle>(CVertex(1, 2, 3), CVertex(3, 2, 3),
                                                                           CVertex(1, 4, 3), 2.0)});
    // The clockwise quarter from (0, 1) to (1, 0) about the origin.
    cases.push_back({"clockwise arc", std::make_unique<CCircle>(CVertex(0, 0, 0), CVertex(0, 1, 0), CVertex(1, 0, 0),
                                                                   -1.0)});
    cases.push_back({"Bezier chain", std::make_unique<CCseg>(2, rise, 3)});
    // Source of the NURBS and polynomial cases and the reference for all the curve comparisons, so
    // it has to live until the loop has ended.
    std::unique_ptr<CCseg> chain = std::make_unique<CCseg>(2, rise, 3);
    cases.push_back({"NURBS curve", std::unique_ptr<CGeo>(chain->ToNurbs())});
    cases.push_back({"polynomial curve", std::make_unique<CCpoly>(*chain)});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.object, nullptr);
        CGroupList group(CString("g"));
        // Ownership passes from the case to the group, which is local to this pass of the loop.
        // The plain pointer stays usable for the comparisons because the group is destroyed after
        // them.
        CGeo* object = c.object.release();
        group.GetMembers().AddTail(object);
        Export(&group);
        // Circles are off by default and must be switched on here. With groups off, the object
        // lies at the top level instead of inside the file's GROUP.
        std::unique_ptr<CGroupList> back = Import(Path("out.vda"), {{VDA_CODE_CIRCLE, 1}, {VDA_CODE_GROUP, 0}});
        ASSERT_NE(back, nullptr);
        const auto members = Members(back.get());
        ASSERT_EQ(members.size(), 1u);
        ExpectNear(members[0]->GetStartPoint(), object->GetStartPoint(), ROUND_TRIP_TOL);
        ExpectNear(members[0]->GetEndPoint(), object->GetEndPoint(), ROUND_TRIP_TOL);
        if (object->IsCircle()) {
            ASSERT_TRUE(members[0]->IsCircle());
            const auto& arc = static_cast<const CCircle&>(*object);
            const auto& read = static_cast<const CCircle&>(*members[0]);
            EXPECT_NEAR(read.m_Radius, arc.m_Radius, ROUND_TRIP_TOL);
            ExpectNear(read.m_Center, arc.m_Center, ROUND_TRIP_TOL);
        } else {
            // Bezier chain, NURBS curve and polynomial curve all come back as a Bezier chain. The
            // parameters 0.25 and 0.5 lie in its first segment, 1.3 and 1.75 in the second.
            ASSERT_TRUE(members[0]->IsCseg());
            // The same curve as the chain both were made from.
            for (double t : {0.25, 0.5, 1.3, 1.75})
                ExpectNear(members[0]->GetPointAt(t), chain->GetPointAt(t), ROUND_TRIP_TOL);
        }
    }
}

TEST_F(VdaFileTest, RoundTripOfSurfacesAndNestedGroups)
{
    CGroupList root(CString("root"));
    auto* inner = new CGroupArray(CString("inner"));
    inner->GetMembers().Add(NewPatchSurface("plain"));
    inner->GetMembers().Add(NewSurfaceWithHole());
    root.GetMembers().AddTail(inner);
    // Kept outside the group as the reference: the plain, the holed and the NURBS surface all
    // describe this same patch, so one set of points serves for the three.
    std::unique_ptr<CBezSurf> model(NewPatchSurface("n"));
    root.GetMembers().AddTail(model->ToNurbs());
    Export(&root);
    std::unique_ptr<CGroupList> back = Import(Path("out.vda"));
    ASSERT_NE(back, nullptr);
    // The file's group of the root holds the inner group and the NURBS
    // surface; the inner group the plain and the holed surface.
    const auto top = Members(back.get());
    ASSERT_EQ(top.size(), 1u);
    // Names are given by the writer in the order of writing. The inner group has to be written
    // before the root that refers to it, so it is GR1 and the root GR2; the names "inner" and
    // "root" are not stored.
    EXPECT_EQ(top[0]->GetName(), CString("GR2"));
    const auto outer = Members(top[0]);
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(outer[0]->GetName(), CString("GR1"));
    const auto surfaces = Members(outer[0]);
    ASSERT_EQ(surfaces.size(), 2u);
    std::vector<CGeo*> read = {surfaces[0], surfaces[1], outer[1]};
    for (CGeo* s : read) {
        ASSERT_TRUE(s->IsBezSurf());
        for (double u : {0.0, 0.3, 1.0})
            for (double v : {0.0, 0.6, 1.0})
                ExpectNear(static_cast<CBezSurf*>(s)->PointAt(u, v), model->PointAt(u, v), ROUND_TRIP_TOL);
    }
    const auto* holed = static_cast<CSurface*>(surfaces[1]);
    EXPECT_EQ(holed->GetTrimKind(), TRIM_WITH_HOLES);
    ASSERT_EQ(holed->GetTrimLoopCount(), 2);
    std::unique_ptr<CBezSurf> original(NewSurfaceWithHole());
    for (int l = 0; l < 2; ++l) {
        SCOPED_TRACE(l);
        const CVertexArray& got = *holed->GetTrimLoop(l);
        const CVertexArray& want = *original->GetTrimLoop(l);
        // The straight sides must not gain points on the way through CURVE and CONS, so the loops
        // are compared point by point and not merely as shapes.
        ASSERT_EQ(got.GetSize(), want.GetSize());
        for (INT_PTR i = 0; i < got.GetSize(); ++i)
            ExpectNear(got[i], want[i], ROUND_TRIP_TOL);
    }
    EXPECT_EQ(static_cast<CSurface*>(surfaces[0])->GetTrimKind(), TRIM_RECTANGLE);
}

// Storing what was loaded, loading that and storing it again gives the
// same bytes: our writer's segment (a PSET of its two ends) reads back as
// the segment, so no trip adds a group level around it. Loads switch every
// kind on, as the fuzz round trip does.
TEST_F(VdaFileTest, StoreOfALoadOfWhatWasStoredKeepsTheBytes)
{
    std::vector<std::pair<int, int>> all;
    for (int code = 0; code < VDA_CODE_COUNT; ++code)
        all.emplace_back(code, 1);
    // The tree that stands for a load: the one group our root became.
    const auto only = [](CGroupList& load) -> CGeo* {
        // Null unless the load holds exactly one object, so that a trip which adds or loses
        // something at the top level fails at the assertion on `tree` rather than in a long
        // difference of texts.
        const auto members = Members(&load);
        return members.size() == 1 ? members[0] : nullptr;
    };
    struct Case {
        const char* name;
        std::function<std::string()> file; // the path of the first file
    };
    // The files are made by functions that run when their case is reached. Two cases write
    // first.vda, so building them all in advance would leave just the second one's contents.
    const std::vector<Case> cases = {
        {"a segment in a group",
         [&] {
             CGroupList root(CString("root"));
             auto* inner = new CGroupArray(CString("inner"));
             inner->GetMembers().Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
             root.GetMembers().AddTail(inner);
             Export(&root, "first.vda", 0);
             return Path("first.vda");
         }},
        {"segments, a point and a surface beside a group",
         [&] {
             CGroupList root(CString("root"));
             root.GetMembers().AddTail(new CEdge(CVertex(0, 0, 0), CVertex(1, 2, 3)));
             root.GetMembers().AddTail(new CEdge(CVertex(1, 2, 3), CVertex(4, 5, 6)));
             auto* inner = new CGroupArray(CString("inner"));
             inner->GetMembers().Add(new CGeoVertex(CVertex(7, 8, 9)));
             inner->GetMembers().Add(NewPatchSurface("s"));
             root.GetMembers().AddTail(inner);
             Export(&root, "first.vda", 0);
             return Path("first.vda");
         }},
        {"the written file of the fuzz finding", [] { return std::string(TEST_DATA_DIR) + "/edge-in-group.vda"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGroupList> first = Import(c.file(), all);
        ASSERT_NE(first, nullptr);
        // Written with 0 decimals, so that numbers read back exactly and no rounding of the text
        // can cause a difference.
        const std::string stored = Export(first.get(), "trip.vda", 0);
        std::unique_ptr<CGroupList> second = Import(Path("trip.vda"), all);
        ASSERT_NE(second, nullptr);
        CGeo* tree = only(*second);
        ASSERT_NE(tree, nullptr);
        // A load wraps its contents in a group named after the file, and storing writes that group
        // as a GROUP statement. Storing `second` itself would therefore add one level with each
        // trip; storing the single group inside it gives the same tree as `first`.
        const std::string again = Export(tree, "trip.vda", 0);
        // Compared before the full text because a difference in the list of statements is far
        // easier to read than one in the whole file.
        EXPECT_EQ(Heads(again), Heads(stored));
        EXPECT_EQ(again, stored);
    }
    // A segment stored alone reads back as the segment, also within a group.
    CGroupList root(CString("root"));
    root.GetMembers().AddTail(new CEdge(CVertex(0, 0, 0), CVertex(1, 2, 3)));
    Export(&root, "edge.vda", 0);
    std::unique_ptr<CGroupList> back = Import(Path("edge.vda"), all);
    ASSERT_NE(back, nullptr);
    const auto top = Members(back.get());
    ASSERT_EQ(top.size(), 1u);
    const auto inside = Members(top[0]);
    ASSERT_EQ(inside.size(), 1u);
    ASSERT_TRUE(inside[0]->IsEdge());
    ExpectNear(inside[0]->GetEndPoint(), CVertex(1, 2, 3), 0.0);
    // Another system's PSET of two points stays a group of one segment.
    std::unique_ptr<CGroupList> foreign =
        Import(Write("foreign.vda", Records({"TAVRIX = HEADER/1", "ERZEUGENDES SYSTEM : OTHER CAD 1.0",
                                             "PS1 = PSET / 2, 0,0,0, 1,1,1", "E = END"})),
               all);
    ASSERT_NE(foreign, nullptr);
    // The header statement has the name our writer uses, yet the system line names another writer,
    // and that line decides: the two points are kept as a group named after the PSET with one edge
    // inside.
    const auto pset = Members(foreign.get());
    ASSERT_EQ(pset.size(), 1u);
    EXPECT_EQ(pset[0]->GetName(), CString("PS1"));
    ASSERT_EQ(Members(pset[0]).size(), 1u);
    EXPECT_TRUE(Members(pset[0])[0]->IsEdge());
}

// A circle and a cubic power-form curve whose values move in the last digits
// with every store and load (the angles go through radians and a rotated
// direction, the coefficients through Bezier form): the two stores differ
// in their bytes but say the same, while a lost statement, another count or
// kind, or a value changed in its eighth digit still shows.
TEST_F(VdaFileTest, StoresOfATripCompareWithinTheRoundingOfItsConversions)
{
    std::vector<std::pair<int, int>> all;
    for (int code = 0; code < VDA_CODE_COUNT; ++code)
        all.emplace_back(code, 1);
    // The circle comes back with an angle of 89.99999999999999 instead of 90, and the coefficients
    // of the cubic are chosen so that the way to Bezier form and back is not exact. The point adds
    // a statement without a polynomial.
    const std::string file = Write(
        "drift.vda", Records({"S1 = BEGINSET", "CI1 = CIRCLE / 0,0,0, 1, -1,0,0, 0,1,0, 90, 180",
                              "CUR1 = CURVE / 1, 0., 1.,",
                              "4, 0., 1.6568542494923801, -0.3137084989847603, -0.34314575050761986,",
                              "0.,0.,1.3431457505076199,-0.34314575050761986, 0.,0.,0.,0.",
                              "PO1 = POINT / 5, 5, 5", "S1 = ENDSET", "E = END"}));
    std::unique_ptr<CGroupList> first = Import(file, all);
    ASSERT_NE(first, nullptr);
    const std::string stored = Export(first.get(), "trip.vda", 0);
    std::unique_ptr<CGroupList> second = Import(Path("trip.vda"), all);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(Members(second.get()).size(), 1u);
    const std::string again = Export(Members(second.get())[0], "trip.vda", 0);
    // The fixture is a case of drift: should the conversions ever undo each
    // other exactly, it no longer shows what this test is about.
    EXPECT_NE(again, stored);
    EXPECT_EQ(VdaFileDifference(stored, again), "");
    // The comparison takes its statements and degrees from the first file, so the reverse order is
    // checked as well.
    EXPECT_EQ(VdaFileDifference(again, stored), "");

    // The stored file with one change: whether the comparison must show it.
    const auto changed = [&](const std::string& from, const std::string& to) {
        // Replaces the first occurrence only. A shorter replacement shifts the rest of its record
        // to the left, but what moves into column 72 is a leading blank of the sequence number, so
        // the comparison sees no additional token. If `from` is missing, the check fails and the
        // unchanged text is returned.
        std::string text = stored;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const auto without = [&](const std::string& head) {
        std::string text;
        // Drops the records that begin with the head. That removes a whole statement only if it
        // fits in one record, as the point does.
        for (const std::string& line : Lines(stored))
            if (line.rfind(head, 0) != 0)
                text += line + "\n";
        return text;
    };
    // The limits behind these cases: for the point 16 * 2.2e-16 * 5, about 1.8e-14, so a step of
    // 9e-16 passes. For the cubic the factor 27 and the largest value 1.66 give about 1.6e-13, far
    // below the change of 1e-7. For the circle the scale is the angle 180, giving 6.4e-13 against
    // a change of 1e-6. A count or "5" without a point is compared as text.
    const struct {
        const char* name;
        std::string file;
        bool shows;
        const char* difference;
    } cases[] = {
        {"the same file", stored, false, ""},
        {"a value of degree 0 moved in its last digit", changed("PO1 = POINT / 5.,", "PO1 = POINT / 5.000000000000001,"),
         false, ""},
        {"a value whose number is written without a point", changed("GROUP / 3,", "GROUP / 2,"), true,
         "statement \"GR1\": \"3\" against \"2\""},
        {"a lost statement", without("PO1 ="), true, "statement \"PO1\": \"PO1\" against \"GR1\""},
        {"another kind", changed("PO1 = POINT", "PO1 = PSET"), true, "statement \"PO1\": \"POINT\" against \"PSET\""},
        {"a coefficient changed in its eighth digit", changed("1.6568542494923801", "1.6568543494923801"), true,
         "statement \"CUR1\": \"1.6568542494923801\" against \"1.6568543494923801\""},
        {"an angle changed in its eighth digit", changed("89.99999999999999", "89.99999899999999"), true,
         "statement \"CI1\": \"89.99999999999999\" against \"89.99999899999999\""},
        {"a value written as a count", changed("PO1 = POINT / 5.,", "PO1 = POINT / 5,"), true,
         "statement \"PO1\": \"5.\" against \"5\""},
        {"a file cut short", stored.substr(0, stored.find("PO1 =")), true, "the second file ends before \"PO1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string difference = VdaFileDifference(stored, c.file);
        // The difference text is printed when the outcome is not the expected one, which tells at
        // once which token was judged wrongly.
        EXPECT_EQ(!difference.empty(), c.shows) << difference;
        if (c.shows) {
            EXPECT_EQ(difference, c.difference);
        }
    }
}

// The file of a round-trip fuzz finding: a damaged CONS gives a face whose
// outer loop, once closed and clamped to the knots, has three points and no
// area. The surface keeps it; the writer must store it so that it reads
// back as that loop. Written as its three points it read back as the knot
// rectangle (a surface refuses a loop that short), and the next trip wrote
// another CURVE and CONS.
TEST_F(VdaFileTest, OuterLoopWithoutAreaStoresAsTheSameLoop)
{
    std::unique_ptr<CGroupList> first = Import(std::string(TEST_DATA_DIR) + "/degenerate-outer-loop.vda");
    ASSERT_NE(first, nullptr);
    // A std::function because the search calls itself, which a lambda stored with auto cannot do
    // by its own name. It goes down depth first and returns the first surface called SUR1, a
    // pointer into the searched group, so that group must stay alive.
    const std::function<CSurface*(CGeo*)> findFace = [&](CGeo* g) -> CSurface* {
        if (g->IsSurface() && g->GetName() == CString("SUR1"))
            return static_cast<CSurface*>(g);
        for (CGeo* member : Members(g))
            if (CSurface* found = findFace(member))
                return found;
        return nullptr;
    };
    CSurface* face = findFace(first.get());
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->GetTrimLoopCount(), 2);
    const CVertexArray& outer = *face->GetTrimLoop(0);
    // The loop runs along the edge u = 0 up to v = 2 and straight back, so it encloses nothing.
    // These three points are the precondition of the test: if the import gave another loop, the
    // trip below would no longer exercise the case.
    const CVertex corners[] = {{0, 0, 0}, {0, 2, 0}, {0, 0, 0}};
    ASSERT_EQ(outer.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectNear(outer[i], corners[i], 0.0);

    std::vector<std::pair<int, int>> all;
    for (int code = 0; code < VDA_CODE_COUNT; ++code)
        all.emplace_back(code, 1);
    const std::string stored = Export(first.get(), "trip.vda", 0);
    std::unique_ptr<CGroupList> second = Import(Path("trip.vda"), all);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(Members(second.get()).size(), 1u);
    CSurface* back = findFace(second.get());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetTrimLoopCount(), 2);
    // The same number of points and the same corners as before. Had the surface fallen back to its
    // knot rectangle, this count or the corner check after it would fail.
    ASSERT_EQ(back->GetTrimLoop(0)->GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectNear((*back->GetTrimLoop(0))[i], corners[i], 0.0);
    const std::string again = Export(Members(second.get())[0], "trip.vda", 0);
    EXPECT_EQ(VdaFileDifference(stored, again), "");
}

// The rounding of a trip grows with the degree of a curve or patch: a
// coefficient changed by 1e-11 of its statement's largest value is
// rounding for high degrees and a change for low ones.
TEST(VdaFileCompare, ToleranceGrowsWithTheDegree)
{
    // Builds a file with one statement: the head, the first value, then 0.5 for the remaining
    // ones. The number of values must match the head, 3 * order for a curve and 3 * iord * jord
    // for a patch, as in 3 * 8 * 8 = 192.
    const auto statement = [](const std::string& head, int values, const char* firstValue) {
        std::string text = head + firstValue;
        for (int i = 1; i < values; ++i)
            text += ",0.5";
        // Records of at most 72 columns, each but the last ending in ",".
        std::string file;
        int number = 0;
        for (size_t at = 0; at < text.size();) {
            // Breaks behind the first comma at least 50 characters on, or takes the rest if at
            // most 60 are left. The values after the head are short, so a field stays well below
            // 72 columns and the padding in the record cannot go negative.
            size_t end = at + 60 < text.size() ? text.find(',', at + 50) + 1 : text.size();
            char sequence[16];
            std::snprintf(sequence, sizeof sequence, "%8d", number += 10);
            const std::string field = text.substr(at, end - at);
            file += field + std::string(72 - field.size(), ' ') + sequence + "\n";
            at = end;
        }
        return file;
    };
    // The change is 1.25e-11 on a largest value of 1.25, a share of 1e-11. The allowed share is
    // 3.6e-15 * 3^degree: 9.6e-14 for the cubic and 2.6e-12 for the bicubic patch (degree 6), so
    // both show. It is 6.3e-10 for order 12 (degree 11) and 1.7e-8 for the 8 by 8 patch (degree
    // 14), so both pass.
    const struct {
        const char* name;
        std::string head;
        int values;
        bool shows;
    } cases[] = {
        {"cubic curve", "C = CURVE / 1, 0., 1., 4,", 12, true},
        {"curve of order 12", "C = CURVE / 1, 0., 1., 12,", 36, false},
        {"bicubic patch", "S = SURF / 1,1, 0.,1., 0.,1., 4,4,", 48, true},
        {"patch of orders 8 and 8", "S = SURF / 1,1, 0.,1., 0.,1., 8,8,", 192, false},
        {"point", "P = POINT / ", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = statement(c.head, c.values, "1.25");
        const std::string after = statement(c.head, c.values, "1.2500000000125");
        EXPECT_EQ(VdaFileDifference(before, before), "");
        EXPECT_EQ(!VdaFileDifference(before, after).empty(), c.shows);
    }
}

TEST_F(VdaFileTest, HostileFiles)
{
    // A valid start for the patch cases: one patch and its parameter values, so that reading gets
    // as far as the orders and the error comes from those.
    const std::string surfHead = "S = SURF / 1,1, 0,1, 0,1,";
    const struct {
        const char* name;
        std::vector<std::string> fields;
    } errors[] = {
        {"curve count beyond the file", {"C = CURVE / 1000000000, 0, 1,"}},
        {"order 1000", {"C = CURVE / 1, 0, 1,", "1000, 1, 2, 3"}},
        {"surface counts beyond the file", {"S = SURF / 100000, 100000,"}},
        {"patch iord 0", {surfHead, "0,1, 1, 2, 3"}},
        {"patch jord 17", {surfHead, "1,17, 1, 2, 3"}},
        {"negative point count", {"P = PSET / -5, 1,2,3"}},
        {"group count beyond the file", {"G = GROUP / 99999999,"}},
        {"header count beyond the file", {"H = HEADER / 5", "ONE LINE"}},
        {"face loops beyond the file", {surfHead, "2,2, 0,1,0,0, 0,0,1,0, 0,0,0,0", "F = FACE / S, 2000000000,"}},
        {"top pairs beyond the file", {"T = TOP / 2000000000,"}},
        {"decreasing parameters", {"C = CURVE / 1, 1, 0,", "2, 0,1, 0,0, 0,0"}},
        {"number too large", {"P = POINT / 1E999, 0, 0"}},
        {"truncated statement", {"C = CURVE / 2, 0, 1, 2,", "2, 0,1, 0,0, 0,0,"}},
    };
    for (const auto& c : errors) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        // Counts far beyond what the file can hold must end in the ordinary format error, not in
        // an attempt to reserve that many elements. The limits differ by kind: a patch of order 17
        // is refused, while for a curve the first refused order is 18.
        EXPECT_EQ(Import(Write("hostile.vda", Records(c.fields))), nullptr);
        EXPECT_EQ(m_boxes.GetCalls().size(), 1u);
    }
    // Deep nesting and groups that share members: a result, bounded work.
    std::vector<std::string> deep = {"P0 = POINT / 1, 2, 3"};
    // Each group names the one before it twice, so full expansion would mean 2^3000 points, nested
    // 3000 deep. The depth and the budget in VdaBuildContext keep the work finite. G3000 is the
    // one group that no other names, hence the single member at the top level.
    for (int i = 1; i <= 3000; ++i)
        deep.push_back("G" + std::to_string(i) + " = GROUP / 2, " + (i == 1 ? "P0, P0" : "G" + std::to_string(i - 1) +
                                                                             ", G" + std::to_string(i - 1)));
    std::unique_ptr<CGroupList> nested = Import(Write("deep.vda", Records(deep)), {{VDA_CODE_POINT, 1}});
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(Members(nested.get()).size(), 1u);
    // Every cut of the data file: a group or the format error, never more
    // than one message.
    const std::string whole = ReadText(std::string(TEST_DATA_DIR) + "/face.vda");
    // The step of 13 has no common factor with the 81 bytes of a record and its newline, so the
    // cuts wander through the columns and fall in names, numbers, padding and sequence numbers.
    // Length 0 tries the empty file too.
    for (size_t length = 0; length < whole.size(); length += 13) {
        SCOPED_TRACE(length);
        m_boxes.Clear();
        std::unique_ptr<CGroupList> cut = Import(Write("cut.vda", whole.substr(0, length)), {{VDA_CODE_POINT, 1}});
        EXPECT_EQ(m_boxes.GetCalls().size(), cut ? 0u : 1u);
    }
    // A file that ends without END keeps what was read.
    std::unique_ptr<CGroupList> open = Import(Write("open.vda", Records({"C = CURVE / 1, 0, 1,", "2, 0,1, 0,0, 0,0"})));
    ASSERT_NE(open, nullptr);
    // The last statement is complete here, which is the difference from a statement cut off in the
    // middle, where the whole import fails.
    EXPECT_EQ(Members(open.get()).size(), 1u);
}

TEST_F(VdaFileTest, DataFilesOfThisFolder)
{
    std::vector<std::pair<int, int>> all;
    for (int code = 0; code < VDA_CODE_COUNT; ++code)
        all.emplace_back(code, 1);
    std::unique_ptr<CGroupList> hand = Import(std::string(TEST_DATA_DIR) + "/face.vda", all);
    ASSERT_NE(hand, nullptr);
    // The group claims the face (with its surface and CONS, which claim
    // the curve), the circle and the point; the PSET of two points is a
    // group of one edge; MDI, TOP, TMAT, TLIST and the header build nothing.
    std::vector<std::string> names;
    for (CGeo* g : Members(hand.get()))
        names.emplace_back(g->GetName().GetString());
    EXPECT_EQ(names, (std::vector<std::string>{"PS1", "G1"}));
    // The members are borrowed from `hand`, which must outlive them. Their order is that of the
    // list in the GROUP statement.
    const auto group = Members(Members(hand.get())[1]);
    ASSERT_EQ(group.size(), 3u);
    EXPECT_TRUE(group[0]->IsBezSurf());
    EXPECT_TRUE(group[1]->IsCircle());
    EXPECT_TRUE(group[2]->IsVertex());
}

TEST_F(VdaFileTest, LaterStatementTakesOverAName)
{
    // Twice the same name: only the later point is converted; a group that
    // named the earlier one keeps it.
    std::unique_ptr<CGroupList> got = Import(
        Write("twice.vda", Records({"A = POINT / 1,2,3", "G = GROUP / 1, A", "A = POINT / 4,5,6", "B = POINT / 7,8,9",
                                    "B = POINT / 0,0,1"})),
        {{VDA_CODE_POINT, 1}});
    ASSERT_NE(got, nullptr);
    const auto members = Members(got.get());
    // The result is G, the second A and the second B. The first A lives on inside G, because a
    // reference is a pointer fixed when the group was read and not a name looked up later. The
    // first B has no such user and disappears.
    ASSERT_EQ(members.size(), 3u);
    const auto grouped = Members(members[0]);
    ASSERT_EQ(grouped.size(), 1u);
    ExpectNear(static_cast<CGeoVertex*>(grouped[0])->m_Point, CVertex(1, 2, 3), 0);
    ExpectNear(static_cast<CGeoVertex*>(members[1])->m_Point, CVertex(4, 5, 6), 0);
    ExpectNear(static_cast<CGeoVertex*>(members[2])->m_Point, CVertex(0, 0, 1), 0);
}

TEST_F(VdaFileTest, ImportCancelGivesNull)
{
    const std::string path = Write("c.vda", Records({"C = CURVE / 1, 0, 1,", "2, 0,1, 0,0, 0,0", "E = END"}));
    // Escape counts as held during the whole import, and the queued yes answers the cancel
    // question it raises. The recorder must be declared before its scope so that it outlives it.
    CRecordingHostHooks hooks;
    CHostHooksScope hooksScope(hooks);
    hooks.SetKeyDown(VK_ESCAPE, true);
    m_boxes.QueueAnswer(IDYES);
    EXPECT_EQ(Import(path), nullptr);
    EXPECT_EQ(m_boxes.GetCalls().size(), 1u); // the question only, no error
}

TEST_F(VdaFileTest, RationalSurfaceIsConvertedWithACommentLine)
{
    // A quarter cylinder of radius 1 and height 1: rational in u.
    const double knotsU[] = {0, 0, 0, 1, 1, 1};
    const double knotsV[] = {0, 0, 1, 1};
    // The cosine of 45 degrees, which as the weight of the middle point (1,1) makes the quadratic
    // from (1,0) to (0,1) an exact quarter circle. The two rows differ only in z, 0 and 1.
    const double w = std::sqrt(0.5);
    const double row0[] = {1, 0, 0, 1, 1, 0, 0, 1, 0};
    const double row1[] = {1, 0, 1, 1, 1, 1, 0, 1, 1};
    const double weightRow[] = {1, w, 1};
    const double* points[] = {row0, row1};
    const double* weights[] = {weightRow, weightRow};
    auto* cylinder = new CNurbsSurf(1, 1, 3, 2, knotsU, knotsV, weights, points, nullptr, CString("cyl"));
    ASSERT_TRUE(cylinder->IsRational());
    CGroupList group(CString("g"));
    group.GetMembers().AddTail(cylinder);
    const std::vector<std::string> fields = Fields(Export(&group));
    ASSERT_GT(fields.size(), 22u);
    // The writer puts a comment record before the surface, so SURF moves to index 23. The
    // tolerance is a thousandth of the object's size, here 1.
    EXPECT_EQ(fields[22], "$$ CONVERT FROM RATIONAL TO NONRATIONAL WITH TOLERANCE = 0.001000");
    EXPECT_EQ(fields[23].rfind("SUR1 = SURF / ", 0), 0u);
    std::unique_ptr<CGroupList> back = Import(Path("out.vda"), {{VDA_CODE_GROUP, 0}});
    ASSERT_NE(back, nullptr);
    const auto members = Members(back.get());
    ASSERT_EQ(members.size(), 1u);
    ASSERT_TRUE(members[0]->IsBezSurf());
    const auto* read = static_cast<CBezSurf*>(members[0]);
    // Points of the read surface lie on the cylinder within the tolerance.
    for (double u : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        // The conversion may split the surface into several patches, and the parameters then run
        // to m_nU and m_nV, so shares of the range are used. The distance from the axis is checked
        // instead of single points, because an approximation may place a parameter slightly
        // elsewhere along the arc.
        const CVertex p = read->PointAt(u * read->m_nU, 0.5 * read->m_nV);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 0.001);
        EXPECT_NEAR(p.z, 0.5, 0.001);
    }
}

TEST_F(VdaFileTest, FlatRationalSurfaceToleranceIsAShareOfItsSize)
{
    // A quarter of the flat ring 1 <= r <= 2 in the plane z = 0: its box has
    // no depth, but its size 2 still sets the conversion tolerance.
    const CCnurb profile(CVertex(1, 0, 0), CVertex(2, 0, 0));
    // The segment from radius 1 to radius 2 turns a quarter around the z axis, giving a box of 2
    // by 2 by 0. The tolerance must then be 0.001 * 2; a size taken from the missing depth would
    // give 0.
    auto* ring = new CNurbsSurf(profile, CRevolveAxis(CLine(ORIGIN, VEC_Z), 0.0, 0.5 * PI, 1), CString("ring"));
    ASSERT_TRUE(ring->IsRational());
    CGroupList group(CString("g"));
    group.GetMembers().AddTail(ring);
    const std::vector<std::string> fields = Fields(Export(&group));
    ASSERT_GT(fields.size(), 22u);
    EXPECT_EQ(fields[22], "$$ CONVERT FROM RATIONAL TO NONRATIONAL WITH TOLERANCE = 0.002000");
}

TEST_F(VdaFileTest, CurvesReadFromAnIgesFileAreWritten)
{
    // The curves of an IGES file as its reader gives them, among them a
    // polynomial NURBS parabola whose range starts inside its knots (V0 =
    // 0.25: its first control point acts only before the range). Each is
    // written alone and reads back as the same curve.
    const std::string data = TEST_DATA_DIR;
    // Cuts "vda/tests/data" off the end of the data folder and appends the place of the IGES file.
    // This works by length alone, so TEST_DATA_DIR must end in exactly that text, without a slash
    // behind it.
    const std::string iges = data.substr(0, data.size() - std::string("vda/tests/data").size()) +
                             "iges/tests/data/curves.igs";
    std::unique_ptr<CGroupList> read(CIGSFile().Import(iges.c_str()));
    ASSERT_NE(read, nullptr);
    int curves = 0;
    for (POSITION pos = read->GetMembers().GetHeadPosition(); pos;) {
        CGeo* member = read->GetMembers().GetNext(pos);
        const auto* curve = dynamic_cast<const CSpline*>(member);
        if (!curve)
            continue;
        SCOPED_TRACE("curve " + std::to_string(++curves));
        CGroupList group(CString("g"));
        // A copy, because `read` keeps its members and the loop goes on through its list; the
        // group takes over the object it is given.
        group.GetMembers().AddTail(CopyGeo(*member));
        Export(&group);
        std::unique_ptr<CGroupList> back = Import(Path("out.vda"), {{VDA_CODE_GROUP, 0}});
        ASSERT_NE(back, nullptr);
        const auto members = Members(back.get());
        ASSERT_EQ(members.size(), 1u);
        const auto* written = dynamic_cast<const CSpline*>(members[0]);
        ASSERT_NE(written, nullptr);
        // A rational curve is written as an approximation; the ends are its
        // own.
        const std::vector<double> shares =
            curve->IsRational() ? std::vector<double>{0.0, 1.0} : std::vector<double>{0.0, 0.3, 0.5, 0.8, 1.0};
        for (double share : shares) {
            const auto at = [share](const CSpline& s) {
                // Parameters are taken as shares of each curve's own range, since the curve read
                // back need not start at the same parameter or be as long in it as the original.
                return s.GetPointAt(s.m_StartParam + share * (s.m_EndParam - s.m_StartParam));
            };
            ExpectNear(at(*written), at(*curve), ROUND_TRIP_TOL);
        }
    }
    // Members that are not splines are skipped, so without this check a file that gave no curves
    // at all would pass.
    EXPECT_GT(curves, 0);
}
