// The IGES writer: number rule, record assembly, directory entries, the
// Start, Global and Terminate sections, object dispatch, the export drivers
// with cancel and failure, and a check of the output with DRAW.
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <regex>
#include <sys/resource.h>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesColor.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPatch.h"

using namespace igestest;

namespace {

// The data columns of the records with the letter, trailing blanks cut,
// joined: the token stream of a free-format section.
std::string SectionStream(const std::vector<std::string>& records, char letter)
{
    std::string s;
    for (const std::string& r : records) {
        if (r.size() < 73 || r[72] != letter)
            continue;
        std::string data = r.substr(0, letter == 'P' ? 64 : 72);
        data.erase(data.find_last_not_of(' ') + 1);
        s += data;
    }
    return s;
}

std::vector<std::string> RecordsOf(const std::vector<std::string>& records, char letter)
{
    std::vector<std::string> out;
    for (const std::string& r : records)
        if (r.size() >= 73 && r[72] == letter)
            out.push_back(r);
    return out;
}

// Every record 80 characters and CR LF; letters in section order; numbers
// 1, 2, ... per section in "%7u".
void ExpectWellFormed(const std::string& bytes)
{
    bool crlf = false;
    const std::vector<std::string> records = SplitRecords(bytes, &crlf);
    EXPECT_TRUE(crlf);
    const std::string order = "SGDPT";
    size_t section = 0;
    int expected = 0;
    for (const std::string& r : records) {
        ASSERT_EQ(r.size(), 80u) << r;
        const size_t s = order.find(r[72]);
        ASSERT_NE(s, std::string::npos) << r;
        ASSERT_GE(s, section) << r;
        if (s != section)
            expected = 0;
        section = s;
        char number[16];
        std::snprintf(number, sizeof number, "%7u", unsigned(++expected));
        EXPECT_EQ(r.substr(73), number) << r;
    }
}

// A geometry object that notes the writer's current colour number when the
// writer asks its type.
class ColourProbe : public CGeo {
public:
    ColourProbe(const CIGSFile& file, COLORREF colour, int& seen) : m_file(file), m_seen(seen)
    {
        m_Color = colour;
    }
    int IsGroup() const override
    {
        m_seen = m_file.GetColor();
        return 0;
    }

private:
    const CIGSFile& m_file;
    int& m_seen;
};

// No failure, and only the warnings we know: the version flag 41, which is
// written as it is on purpose, and the line weight number 0 ("receiver's
// default"), which DRAW's check of a copious data entity calls undefined.
void ExpectOnlyKnownDrawWarnings(const std::string& out)
{
    EXPECT_TRUE(DrawLines(out, "F:").empty()) << out;
    for (const std::string& w : DrawLines(out, "W:")) {
        const bool known = w.find("Version Flag parameter is incorrect") != std::string::npos ||
                           w.find("Line Weight Number is undefined") != std::string::npos;
        EXPECT_TRUE(known) << w;
    }
}

// Exports one polyline (copious data) to the path.
bool ExportPolyline(const std::string& path, std::initializer_list<CVertex> points)
{
    CVertexArray polyline;
    for (const CVertex& p : points)
        polyline.Add(p);
    CObArray polylines;
    polylines.Add(&polyline);
    CIGSFile f;
    const bool ok = f.ExportArray(path.c_str(), &polylines);
    polylines.RemoveAll();
    return ok;
}

class IgesWriterTest : public ::testing::Test {
protected:
    TempFolder folder;
    TestTexts texts;

    static std::unique_ptr<CGroupList> Load(const std::string& path)
    {
        CIGSFile f;
        return std::unique_ptr<CGroupList>(f.Import(path.c_str()));
    }
    std::string Store(CGroupList& list, const char* name)
    {
        const std::string path = folder.Path(name);
        CIGSFile f;
        EXPECT_TRUE(f.Export(path.c_str(), &list));
        return path;
    }
    // The entities' records (the start and global sections name the file
    // and the time of the store).
    static std::vector<std::string> EntityRecords(const std::string& path)
    {
        const std::vector<std::string> records = SplitRecords(ReadBytes(path));
        std::vector<std::string> out = RecordsOf(records, 'D');
        const std::vector<std::string> parameters = RecordsOf(records, 'P');
        out.insert(out.end(), parameters.begin(), parameters.end());
        return out;
    }
};

} // namespace

TEST(IgesColorTable, BothWays)
{
    const struct {
        int number;
        COLORREF rgb;
    } table[] = {
        {1, RGB(0, 0, 0)},     {2, RGB(255, 0, 0)},     {3, RGB(0, 255, 0)},   {4, RGB(0, 0, 255)},
        {5, RGB(255, 255, 0)}, {6, RGB(255, 0, 127)},   {7, RGB(0, 255, 255)}, {8, RGB(255, 255, 255)},
    };
    for (const auto& row : table) {
        EXPECT_EQ(IgesColorToRgb(row.number), row.rgb) << row.number;
        EXPECT_EQ(RgbToIgesColor(row.rgb), row.number) << row.number;
    }
    EXPECT_EQ(IgesColorToRgb(0), RGB(0, 0, 0));
    EXPECT_EQ(IgesColorToRgb(9), RGB(0, 0, 0));
    EXPECT_EQ(RgbToIgesColor(RGB(255, 0, 255)), -1);
    EXPECT_EQ(RgbToIgesColor(0x01000000), -1);
}

TEST(IgesNumberRule, Table)
{
    const struct {
        double value;
        int forcePoint;
        int decimals;
        const char* text;
    } table[] = {
        // Without decimals every value reads back exactly: an integer only
        // when it is one, otherwise the fewest digits that give it back.
        {2.0000000001, 1, 0, "2.0000000001"},
        {1.0 / 3.0, 1, 0, "0.3333333333333333"},
        {1e-7, 1, 0, "1.E-007"},
        {0.1, 1, 0, "0.1"},
        {25000.000000000004, 1, 0, "25000.000000000004"},
        {2.0004, 1, 3, "2."},           // decimals 3: tolerance 0.001
        {2.0004, 1, 0, "2.0004"},       // but not within 1e-6
        {1.23456, 1, 3, "1.23"},        // "%.3G"
        {123456789.5, 1, 0, "123456789.5"},
        {1e10, 1, 0, "1.E+010"},        // point before the exponent
        {-0.5, 1, 0, "-0.5"},           // rounds to -1: not integral
        {0.4999999, 1, 0, "0.4999999"},
        {-3.0, 1, 0, "-3."},
        {5.0, 0, 0, "5"},               // option 7 off: no point
        {1e10, 0, 0, "1E+010"},
        {0.00005, 1, 4, "0."},          // option 8 = 4: integral
        {0.00005, 1, 0, "5.E-005"},
        // Both sides of the integral tolerance 10^-3; without decimals
        // values near an integer keep their digits.
        {0.9e-6, 1, 0, "9.E-007"},
        {1.1e-6, 1, 0, "1.1E-006"},
        {0.0009, 1, 3, "0."},
        {0.0011, 1, 3, "0.0011"},
        // More decimals than a double holds: 17 significant digits, so that
        // a token with its delimiter stays within 31 characters.
        {2.0 / 3.0, 1, 40, "0.66666666666666663"},
        {-1.2345678901234567e300, 1, 99, "-1.2345678901234567E+300"},
    };
    auto check = [&](const char* where) {
        for (const auto& row : table) {
            CIGSFile f;
            f.SetOption(7, row.forcePoint);
            f.SetOption(8, row.decimals);
            EXPECT_EQ(f.FormatReal(row.value), row.text) << row.value << " " << where;
        }
    };
    check("C locale");
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    ASSERT_NE(german, nullptr) << "locale de_DE.UTF-8 is missing: run tools/install-deps.sh test";
    check("German locale");
    std::setlocale(LC_ALL, "C");
}

TEST(IgesWriterOptions, KeysAndAttributes)
{
    CIGSFile f;
    EXPECT_EQ(f.GetOption(7), 1);
    EXPECT_EQ(f.GetOption(8), 0);
    // Keys 0 to 9, on both sides of each end.
    const struct {
        int key;
        bool stored;
    } keys[] = {{-1, false}, {0, true}, {3, true}, {9, true}, {10, false}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(f.SetOption(k.key, 42), k.stored);
        EXPECT_EQ(f.GetOption(k.key), k.stored ? 42 : 0);
    }
    f.SetOptionDouble(8, 5.0);
    EXPECT_DOUBLE_EQ(f.GetMeshFaceTolerance(), 0.001);
    f.SetOptionDouble(9, 0.01);
    EXPECT_DOUBLE_EQ(f.GetMeshFaceTolerance(), 0.01);

    // Each setter answers the previous value.
    const struct {
        int (CIGSFile::*set)(int);
        int initial;
    } setters[] = {
        {&CIGSFile::SetTransformMatrix, 0}, {&CIGSFile::SetView, 0},        {&CIGSFile::SetLineFont, 1},
        {&CIGSFile::SetLevel, 0},           {&CIGSFile::SetTextFont, 0},    {&CIGSFile::SetColor, 0},
        {&CIGSFile::SetBlankStatus, 0},     {&CIGSFile::SetEntityUse, 0},   {&CIGSFile::SetHierarchy, 0},
    };
    for (const auto& s : setters) {
        EXPECT_EQ((f.*s.set)(7), s.initial);
        EXPECT_EQ((f.*s.set)(9), 7);
    }
}

TEST_F(IgesWriterTest, RecordAssemblyAndDirectoryEntries)
{
    const std::string path = folder.Path("records.igs");
    CIGSFile f;
    ASSERT_TRUE(f.OpenForWrite(path.c_str()));
    f.BeginSection(IGES_SECTION_PARAMETER);

    // First entity: a record filled to exactly column 64, then the ";".
    f.BeginEntity(110);
    EXPECT_EQ(f.GetCurrentEntity(), 1);
    f.WriteLine("110,");
    f.WriteLine((std::string(59, '1') + ",").c_str());
    f.WriteLine("7;\n");
    f.WriteDirectoryEntry();

    // Second entity: attributes into the directory fields.
    f.SetTransformMatrix(1);
    f.SetView(5);
    f.SetLineFont(2);
    f.SetLevel(4);
    f.SetColor(3);
    f.SetEntityUse(5);
    f.BeginEntity(116);
    EXPECT_EQ(f.GetCurrentEntity(), 3);
    const double values[] = {1.0, 2.5, -3.0};
    f.WriteReals(values, 3, ';');
    f.WriteDirectoryEntry();

    // Third: integers and strings, with the status back to zero.
    f.ResetStatus();
    f.SetColor(0);
    f.SetTransformMatrix(0);
    f.BeginEntity(212);
    f.SetForm(3);
    const int ints[] = {212, 2};
    f.WriteInts(ints, 2, ',');
    f.WriteHollerith("", ',');
    f.WriteHollerith("abc", ';');
    f.WriteDirectoryEntry();

    // Fourth: the ";" lands in column 64 and closes the record; no empty
    // record follows.
    f.BeginEntity(406);
    f.WriteLine("406,");
    f.WriteLine((std::string(57, '2') + ",").c_str());
    f.WriteLine("3;\n");
    f.WriteDirectoryEntry();

    f.BeginSection(IGES_SECTION_TERMINATE);
    EXPECT_TRUE(f.WriteTerminate());
    EXPECT_TRUE(f.AppendTempFile());
    EXPECT_TRUE(f.CloseForWrite());

    const std::string expected =
        Record("     110       1       0       1       0       0       0       0       0", 'D', 1) + "\r\n" +
        Record("     110       0       0       2       0                               0", 'D', 2) + "\r\n" +
        Record("     116       3       0       2       4       5       1       0     500", 'D', 3) + "\r\n" +
        Record("     116       0       3       1       0                               0", 'D', 4) + "\r\n" +
        Record("     212       4       0       2       4       5       0       0       0", 'D', 5) + "\r\n" +
        Record("     212       0       0       1       3                               0", 'D', 6) + "\r\n" +
        Record("     406       5       0       2       4       5       0       0       0", 'D', 7) + "\r\n" +
        Record("     406       0       0       1       0                               0", 'D', 8) + "\r\n" +
        PRecord("110," + std::string(59, '1') + ",", 1, 1) + "\r\n" + PRecord("7;", 1, 2) + "\r\n" +
        PRecord("1.,2.5,-3.;", 3, 3) + "\r\n" + PRecord("212,2,1H ,3Habc;", 5, 4) + "\r\n" +
        PRecord("406," + std::string(57, '2') + ",3;", 7, 5) + "\r\n" +
        Record("S0000000G0000000D0000008P0000005", 'T', 1) + "\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(f.GetEntityCount(), 4);
}

TEST_F(IgesWriterTest, StatusNumberDigits)
{
    const struct {
        int blank, use, hierarchy;
        const char* field;
    } table[] = {
        {0, 5, 0, "     500"},
        {1, 0, 0, " 1000000"},
        {0, 0, 1, "       1"},
        {2, 2, 3, " 1000203"},
    };
    for (const auto& row : table) {
        const std::string path = folder.Path("status.igs");
        CIGSFile f;
        ASSERT_TRUE(f.OpenForWrite(path.c_str()));
        f.BeginSection(IGES_SECTION_PARAMETER);
        f.SetBlankStatus(row.blank);
        f.SetEntityUse(row.use);
        f.SetHierarchy(row.hierarchy);
        f.BeginEntity(116);
        f.WriteLine("116,0,0,0;\n");
        f.WriteDirectoryEntry();
        ASSERT_TRUE(f.CloseForWrite());
        const std::vector<std::string> records = SplitRecords(ReadBytes(path));
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0].substr(64, 8), row.field);
    }
}

TEST_F(IgesWriterTest, TerminateCountsEverySection)
{
    const std::string path = folder.Path("counts.igs");
    CIGSFile f;
    ASSERT_TRUE(f.OpenForWrite(path.c_str()));
    f.BeginSection(IGES_SECTION_START);
    for (int i = 0; i < 20; ++i)
        f.WriteLine("start\n");
    f.BeginSection(IGES_SECTION_GLOBAL);
    for (int i = 0; i < 3; ++i)
        f.WriteLine("global\n");
    f.BeginSection(IGES_SECTION_PARAMETER);
    const int lines[] = {3, 3, 2, 2, 2};
    for (int n : lines) {
        f.BeginEntity(406);
        for (int i = 0; i < n; ++i)
            f.WriteLine(i + 1 < n ? "1,\n" : "1;\n");
        f.WriteDirectoryEntry();
    }
    f.BeginSection(IGES_SECTION_TERMINATE);
    f.WriteTerminate();
    f.AppendTempFile();
    ASSERT_TRUE(f.CloseForWrite());
    const std::string bytes = ReadBytes(path);
    ExpectWellFormed(bytes);
    const std::vector<std::string> records = SplitRecords(bytes);
    ASSERT_EQ(records.size(), 20u + 3u + 10u + 12u + 1u);
    EXPECT_EQ(records.back(), Record("S0000020G0000003D0000010P0000012", 'T', 1));
    // The fourth entity (DE pointer 7) starts at P record 9 and has 2 lines.
    EXPECT_EQ(records[23 + 6].substr(0, 40), "     406       9       0       1       0");
    EXPECT_EQ(records[23 + 7].substr(24, 8), "       2");
    EXPECT_EQ(records[33 + 8].substr(64, 8), "       7");
}

TEST_F(IgesWriterTest, EmptyGroupWritesStartGlobalAndTerminate)
{
    const std::string path = folder.Path("empty.igs");
    CGroupList root("Root");
    CIGSFile f;
    ASSERT_TRUE(f.Export(path.c_str(), &root));
    EXPECT_EQ(g_Progress.GetKind(), IGES_PROGRESS_KIND_EXPORT);
    EXPECT_EQ(g_Progress.GetStatusText(), "Writing empty.igs");
    EXPECT_EQ(g_Progress.GetCancelText(), "Cancel?\nWriting empty.igs");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"empty.igs"}); // no scratch file left

    const std::string bytes = ReadBytes(path);
    ExpectWellFormed(bytes);
    const std::vector<std::string> records = SplitRecords(bytes);
    const std::vector<std::string> start = RecordsOf(records, 'S');
    ASSERT_EQ(start.size(), 20u);
    const char* fixed[20] = {nullptr,
                             "VDAIS VERSION      :4.3",
                             "-------CONTACT DATA FROM SENDER--------",
                             "SENDING COMPANY    :",
                             "OFFICAL IN CHARGE  :",
                             "-TELEFON           :",
                             "-ADRESS            :",
                             "CREATING SYSTEM    :Brontal test system",
                             nullptr,
                             "SENDING FILENAME   :empty.igs",
                             "--------INFORMATION ABOUT THE PART------",
                             "PROJECT            :Brontal370",
                             "OBJECT TAGS        :SET1 = SURF1, SET2 = SURF2",
                             "VARIANT            :-",
                             "CONFIDENCE         :-",
                             "DATE OF EXPIRATION :-",
                             "---INFORMATION ABOUT/FOR THE RECEIVER---",
                             "RECEIVEING COMPANY :-",
                             "ADRESSE/DEPARTMENT :-",
                             nullptr};
    for (int i = 0; i < 20; ++i) {
        if (fixed[i]) {
            EXPECT_EQ(start[size_t(i)], Record(fixed[i], 'S', i + 1));
        }
    }
    EXPECT_EQ(start[0], Record(std::string(72, '*'), 'S', 1));
    EXPECT_EQ(start[19], Record(std::string(72, '*'), 'S', 20));
    EXPECT_TRUE(std::regex_match(start[8].substr(0, 72),
                                 std::regex("DATE OF CREATION   :\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d *")))
        << start[8];

    const std::string global = SectionStream(records, 'G');
    std::smatch m;
    ASSERT_TRUE(std::regex_match(global, m,
                                 std::regex(",,6HTAVRIX,9Hempty\\.igs,19HBrontal test system,"
                                            "30HVDAIS Preprocessor Version 4\\.3,32,38,6,308,15,6HTAVRIX,"
                                            "1\\.0,2,2HMM,32768,10\\.0,15H(\\d{8}\\.\\d{6}),0\\.1E-9,1000\\.0,"
                                            "7HUnknown,7HUnknown,41,0,15H(\\d{8}\\.\\d{6}),1HA;")))
        << global;
    EXPECT_EQ(m[1], m[2]); // formatted once, written twice

    EXPECT_TRUE(RecordsOf(records, 'D').empty());
    EXPECT_TRUE(RecordsOf(records, 'P').empty());
    char terminate[40];
    std::snprintf(terminate, sizeof terminate, "S0000020G%07uD0000000P0000000",
                  unsigned(RecordsOf(records, 'G').size()));
    EXPECT_EQ(records.back(), Record(terminate, 'T', 1));
}

TEST_F(IgesWriterTest, ControlCharactersInNamesKeepTheLayout)
{
    const std::string path = folder.Path("line\nfeed.igs");
    CGroupList root("Root");
    CIGSFile f;
    ASSERT_TRUE(f.Export(path.c_str(), &root));
    const std::string bytes = ReadBytes(path);
    ExpectWellFormed(bytes);
    const std::vector<std::string> records = SplitRecords(bytes);
    EXPECT_EQ(records[9], Record("SENDING FILENAME   :line feed.igs", 'S', 10));
    EXPECT_NE(SectionStream(records, 'G').find(",13Hline feed.igs,"), std::string::npos);
}

TEST_F(IgesWriterTest, InvisibleObjectWritesNothingButSteps)
{
    CIGSFile f;
    ASSERT_TRUE(f.OpenForWrite(folder.Path("invisible.igs").c_str()));
    f.BeginSection(IGES_SECTION_PARAMETER);
    g_Progress.Command(PROGRESS_RESET, 0);
    g_Progress.Command(PROGRESS_SET_RANGE, 10);
    g_Progress.Command(PROGRESS_SET_POSITION, 0);
    g_Progress.Command(PROGRESS_SET_STEP, 1);
    CGeo hidden;
    hidden.m_Visible = 0;
    EXPECT_TRUE(f.WriteObject(&hidden));
    EXPECT_EQ(g_Progress.GetPosition(), 1);
    EXPECT_EQ(f.GetRecordCount(IGES_SECTION_PARAMETER), 0);
    EXPECT_EQ(f.GetRecordCount(IGES_SECTION_DIRECTORY), 0);
    f.AbortWrite();
    EXPECT_TRUE(folder.Files().empty());
}

TEST_F(IgesWriterTest, ObjectColourMapsOrInherits)
{
    const struct {
        COLORREF own;
        int seen;
    } table[] = {
        {RGB(0x56, 0x34, 0x12), 2}, // not in the table: the group's red stays
        {GEO_NO_COLOR, 2},
        {RGB(0, 0, 255), 4},
        {RGB(255, 0, 127), 6},
    };
    for (const auto& row : table) {
        CIGSFile f;
        ASSERT_TRUE(f.OpenForWrite(folder.Path("colour.igs").c_str()));
        f.BeginSection(IGES_SECTION_PARAMETER);
        int seen = -1;
        CGroupList group("g");
        group.m_Color = RGB(255, 0, 0);
        group.GetMembers().AddTail(new ColourProbe(f, row.own, seen));
        EXPECT_TRUE(f.WriteObject(&group));
        EXPECT_EQ(seen, row.seen);
        EXPECT_EQ(f.GetColor(), 0); // restored after the object
        f.AbortWrite();
    }
}

TEST_F(IgesWriterTest, CancelLeavesNoFileAndKeepsTheOldOne)
{
    for (const bool existed : {true, false}) {
        const std::string path = folder.Path("cancel.igs");
        if (existed)
            WriteBytes(path, "old contents\n");
        CGroupList root("Root");
        for (int i = 0; i < 3; ++i)
            root.GetMembers().AddTail(new CGeo);
        // Start and Global pass the cancel question, the first object stops.
        CancelScope cancel({IDNO, IDNO, IDYES});
        CIGSFile f;
        EXPECT_FALSE(f.Export(path.c_str(), &root));
        EXPECT_EQ(cancel.Boxes().GetCalls().size(), 3u);
        if (existed) {
            EXPECT_EQ(folder.Files(), std::vector<std::string>{"cancel.igs"});
            EXPECT_EQ(ReadBytes(path), "old contents\n");
            std::filesystem::remove(path);
        } else {
            EXPECT_TRUE(folder.Files().empty());
        }
        EXPECT_FALSE(g_Progress.IsActive());
    }
}

TEST_F(IgesWriterTest, WriteFailureLeavesTheOldFile)
{
    const std::string path = folder.Path("full.igs");
    WriteBytes(path, "old contents\n");
    CGroupList root("Root");
    CIGSFile f;
    // Files may not grow beyond 1000 bytes: the output fails part-way.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    bool threw = false;
    try {
        f.Export(path.c_str(), &root);
    } catch (const CFileException&) {
        threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(threw);
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"full.igs"});
    EXPECT_EQ(ReadBytes(path), "old contents\n");
}

TEST_F(IgesWriterTest, TwoExportsUseTwoScratchFiles)
{
    CIGSFile a, b;
    ASSERT_TRUE(a.OpenForWrite(folder.Path("a.igs").c_str()));
    ASSERT_TRUE(b.OpenForWrite(folder.Path("b.igs").c_str()));
    EXPECT_NE(a.GetScratchPath(), b.GetScratchPath());
    CVertexArray one, two;
    one.Add(CVertex(1, 2, 3));
    two.Add(CVertex(4, 5, 6));
    two.Add(CVertex(7, 8, 6));
    for (auto [file, points] : {std::pair{&a, &one}, std::pair{&b, &two}}) {
        file->BeginSection(IGES_SECTION_PARAMETER);
        file->WriteCopiousData(1, 11, *points);
    }
    for (CIGSFile* file : {&a, &b}) {
        file->BeginSection(IGES_SECTION_TERMINATE);
        file->WriteTerminate();
        file->AppendTempFile();
        EXPECT_TRUE(file->CloseForWrite());
    }
    EXPECT_EQ(SectionStream(SplitRecords(ReadBytes(folder.Path("a.igs"))), 'P'), "106,1,1,3.,1.,2.;");
    EXPECT_EQ(SectionStream(SplitRecords(ReadBytes(folder.Path("b.igs"))), 'P'), "106,1,2,6.,4.,5.,7.,8.;");
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"a.igs", "b.igs"}));
}

TEST_F(IgesWriterTest, LongFileNameContinuesOverRecordsAndDrawReadsIt)
{
    const std::string name = std::string(96, 'n') + ".igs";
    const std::string path = folder.Path(name);
    ASSERT_TRUE(ExportPolyline(path, {CVertex(0, 0, 5), CVertex(10, 0, 5), CVertex(10, 10, 5)}));
    const std::string bytes = ReadBytes(path);
    ExpectWellFormed(bytes);
    const std::vector<std::string> records = SplitRecords(bytes);
    // The Start line is cut at column 72.
    EXPECT_EQ(records[9], Record(("SENDING FILENAME   :" + name).substr(0, 72), 'S', 10));
    // The Hollerith string starts a G record and goes on in the next one.
    const std::vector<std::string> global = RecordsOf(records, 'G');
    size_t k = 0;
    while (k < global.size() && global[k].rfind("100H", 0) != 0)
        ++k;
    ASSERT_LT(k + 1, global.size());
    EXPECT_EQ((global[k].substr(0, 72) + global[k + 1].substr(0, 72)).substr(0, 105), "100H" + name + ",");
    EXPECT_EQ(SectionStream(records, 'P'), "106,1,3,5.,0.,0.,10.,0.,10.,10.;");
    EXPECT_EQ(RecordsOf(records, 'D')[1].substr(32, 8), "      11"); // form 11

    // Independent reader: the whole name and no failure.
    const std::string out = RunDraw("pload XDE\nxnorm iges\nxload " + path + "\ndata c\ndata g\n", folder);
    EXPECT_NE(out.find("Total number of loaded entities 1."), std::string::npos) << out;
    EXPECT_NE(out.find("(recorded) File Name  : " + name), std::string::npos) << out;
    ExpectOnlyKnownDrawWarnings(out);
}

TEST_F(IgesWriterTest, DrawLoadsTheEmptyGroupFile)
{
    const std::string path = folder.Path("empty.igs");
    CGroupList root("Root");
    CIGSFile f;
    ASSERT_TRUE(f.Export(path.c_str(), &root));
    const std::string out = RunDraw("pload XDE\nxnorm iges\nxload " + path + "\ndata c\n", folder);
    EXPECT_NE(out.find("Total number of loaded entities 0."), std::string::npos) << out;
    EXPECT_NE(out.find(path + " read"), std::string::npos) << out;
    ExpectOnlyKnownDrawWarnings(out);
}

TEST_F(IgesWriterTest, NamesAreAsciiInTheFile)
{
    // The creating system has a character that no Latin letter stands for.
    AfxGetLanguageStringTable().Set(12010, "Pr\xC3\xBC" "fsystem \xE2\x9C\x93");
    const std::string name = "Walzstra\xC3\x9F" "e \xC3\x84\xC3\x96\xC3\x9C.igs"; // UTF-8
    const std::string ascii = "Walzstrasse AeOeUe.igs";
    const std::string path = folder.Path(name);
    ASSERT_TRUE(ExportPolyline(path, {CVertex(0, 0, 5), CVertex(10, 0, 5)}));
    // The file keeps the name the user gave it.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{name});
    const std::string bytes = ReadBytes(path);
    ExpectWellFormed(bytes);
    const std::vector<std::string> records = SplitRecords(bytes);
    EXPECT_EQ(records[7], Record("CREATING SYSTEM    :Pruefsystem _", 'S', 8));
    EXPECT_EQ(records[9], Record("SENDING FILENAME   :" + ascii, 'S', 10));
    // The Hollerith counts count the characters as written.
    const std::string globalHead = ",,6HTAVRIX,22H" + ascii + ",13HPruefsystem _,";
    EXPECT_EQ(SectionStream(records, 'G').substr(0, globalHead.size()), globalHead);
    // IGES is 7-bit ASCII: no byte above 0x7F.
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80u) << "byte " << i;

    // Our reader gives the name back as written.
    CIGSFile r;
    ASSERT_TRUE(r.OpenForRead(path.c_str()));
    while (r.ReadRecord() && r.GetRecordLetter() != 'G') {
    }
    CString field;
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(r.ReadString(field));
    ASSERT_TRUE(r.ReadString(field));
    EXPECT_EQ(field.std(), ascii);
    ASSERT_TRUE(r.ReadString(field));
    EXPECT_EQ(field.std(), "Pruefsystem _");

    // The independent reader takes the file without a failure (under a
    // name of plain letters, which its script reads in any encoding).
    const std::string plain = folder.Path("walz.igs");
    WriteBytes(plain, bytes);
    const std::string out = RunDraw("pload XDE\nxnorm iges\nxload " + plain + "\ndata c\ndata g\n", folder);
    EXPECT_NE(out.find("Total number of loaded entities 1."), std::string::npos) << out;
    ExpectOnlyKnownDrawWarnings(out);
}

TEST_F(IgesWriterTest, SplineSurfacesStoreWhatTheyRead)
{
    // Stored, loaded and stored again, the file keeps its bytes: the values
    // of the surfaces do not move with each store. The linear patch's power
    // form converts exactly both ways and stays a 114; the cubic patches'
    // power form would read back a few units in the last place away (15 as
    // 14.999999999999986), so they are stored in B-spline form, whose
    // control points are their Bezier points.
    const std::unique_ptr<CGroupList> first = Load(std::string(TEST_DATA_DIR) + "/spline-surface-roundtrip.igs");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetMembers().GetCount(), 2);
    const std::string once = Store(*first, "once.igs");
    const std::unique_ptr<CGroupList> second = Load(once);
    ASSERT_NE(second, nullptr);
    const std::string twice = Store(*second, "twice.igs");
    EXPECT_EQ(EntityRecords(twice), EntityRecords(once));

    const std::vector<WrittenEntity> entities = ReadEntities(once);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].type, 114);
    EXPECT_EQ(entities[1].type, 128);
    // The cubic net over the breakpoints 0, 1, 3 and 0, 2: the patches'
    // corners are the polynomials' values there, exact in both forms.
    const auto* cubic = dynamic_cast<const CBezSurf*>(static_cast<CGeo*>(first->GetMembers().GetTail()));
    ASSERT_NE(cubic, nullptr);
    const std::vector<double> knotsU = {0, 0, 0, 0, 1, 1, 1, 3, 3, 3, 3};
    for (size_t i = 0; i < knotsU.size(); ++i)
        EXPECT_EQ(entities[1].Real(10 + i), knotsU[i]);
    const CVertex corner = cubic->GetPatchAt(0, 0)->GetControlPoint(0, 0);
    // Knots (11 + 8), weights (7 x 4), then the first control point.
    const size_t point = 10 + 11 + 8 + 7 * 4;
    EXPECT_EQ(entities[1].Real(point), corner.x);
    EXPECT_EQ(entities[1].Real(point + 1), corner.y);
    EXPECT_EQ(entities[1].Real(point + 2), corner.z);
}

TEST_F(IgesWriterTest, StoredFilesLoadAndStoreTheSameEntities)
{
    // Stored, loaded and stored again, a file keeps its entities. The
    // saved inputs of the round-trip fuzz entry point that found the faults
    // (damaged files, minimised) and written fixtures:
    // - cylinders whose placement shrinks their nets to a point (a frame of
    //   a zero axis, a matrix of zeros): a point is closed both ways; a flag
    //   kept from before the placement stored "open", which read back
    //   closed;
    // - a face (510) on a cylinder whose axis direction has no parameter
    //   record: fitting the cylinder to its loops snapped its borders onto
    //   planes without a normal, which shrank the net to a point, and the
    //   closed flags stayed as before the snap;
    // - a 112 spline from a real file: its power form read back a few
    //   units in the last place away, and moved with every store; it is
    //   stored in B-spline form, whose control points are its Bezier points.
    const struct {
        const char* file;
        int closedSurfaces; // 128 entities stored closed both ways
        int splines;        // 112 entities stored
    } cases[] = {
        {"collapsed-placement.igs", 2, 0},
        {"roundtrip-collapsed-cylinder.igs", 1, 0},
        {"roundtrip-face-zero-axis.igs", 1, 0},
        {"roundtrip-spline-drift.igs", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::unique_ptr<CGroupList> first = Load(std::string(TEST_DATA_DIR) + "/" + c.file);
        ASSERT_NE(first, nullptr);
        const std::string once = Store(*first, "once.igs");
        const std::unique_ptr<CGroupList> second = Load(once);
        ASSERT_NE(second, nullptr);
        const std::string twice = Store(*second, "twice.igs");
        EXPECT_EQ(EntityRecords(twice), EntityRecords(once));

        int closed = 0;
        int splines = 0;
        for (const WrittenEntity& e : ReadEntities(once)) {
            if (e.type == 112)
                ++splines;
            if (e.type == 128 && e.Int(5) == 1 && e.Int(6) == 1)
                ++closed;
        }
        EXPECT_EQ(closed, c.closedSurfaces);
        EXPECT_EQ(splines, c.splines);
    }
}
