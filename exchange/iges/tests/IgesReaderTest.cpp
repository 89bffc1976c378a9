// The IGES reader: records and tokens, the Global section, the directory,
// the two passes of the import with its messages, the directory entries'
// attributes and build guards, damaged files, and real files of Debian
// packages.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/CIgesDirectory.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/tests/ArchiveRoundTrip.h"

using namespace igestest;

namespace {

std::string ReaderData(const char* name)
{
    return std::string(TEST_DATA_DIR) + "/" + name;
}

// The members of a result in order.
std::vector<CGeo*> Members(CGroupList& list)
{
    std::vector<CGeo*> out;
    POSITION pos = list.GetMembers().GetHeadPosition();
    while (pos)
        out.push_back(list.GetMembers().GetNext(pos));
    return out;
}

void ExpectEdge(const CGeo* geo, CVertex a, CVertex b)
{
    const auto* edge = dynamic_cast<const CEdge*>(geo);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->m_StartPoint, a);
    EXPECT_EQ(edge->m_EndPoint, b);
}

struct ImportResult {
    std::unique_ptr<CGroupList> list;
    std::vector<CRecordingMessageBoxService::Call> boxes;
};

ImportResult ImportFile(const std::string& path)
{
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CIGSFile f;
    ImportResult r;
    r.list = f.Import(path.c_str());
    r.boxes = boxes.GetCalls();
    return r;
}

// A Start record and a Global section with the default delimiters.
std::string FileHead()
{
    std::string head = Record("hand-made", 'S', 1) + "\r\n";
    for (const std::string& g : GlobalRecords())
        head += g + "\r\n";
    return head;
}

// One entity of a generated file: type, matrix field, colour field and
// its parameter data (one P record).
struct Entity {
    int type;
    int matrix;
    int colour;
    std::string parameters;
};

// The file of the entities, their P records in the order of the
// directory (or in the reverse order).
std::string MakeFile(const std::vector<Entity>& entities, bool reverseParameters = false)
{
    const int n = int(entities.size());
    std::string d, p;
    for (int k = 0; k < n; ++k) {
        const Entity& e = entities[size_t(k)];
        const int param = reverseParameters ? n - k : k + 1;
        d += DRecords(e.type, param, e.matrix, "00000000", e.colour, 1, 0, 2 * k + 1);
    }
    for (int s = 1; s <= n; ++s) {
        const int k = reverseParameters ? n - s : s - 1;
        p += PRecord(entities[size_t(k)].parameters, 2 * k + 1, s) + "\r\n";
    }
    return FileHead() + d + p;
}

class IgesReaderTest : public ::testing::Test {
protected:
    TestTexts texts;
};

} // namespace

// ---------------------------------------------------------------------------
// Records, tokens, Global section and directory
// ---------------------------------------------------------------------------

TEST_F(IgesReaderTest, RecordLayerTable)
{
    const struct {
        const char* file;
        std::function<void(CIGSFile&)> check;
    } table[] = {
        {"global-default-delims.igs",
         [](CIGSFile& f) {
             ASSERT_TRUE(f.ReadGlobalSection());
             EXPECT_EQ(f.GetParameterDelimiter(), ',');
             EXPECT_EQ(f.GetRecordDelimiter(), ';');
             EXPECT_EQ(f.GetSenderMode(), IGES_SENDER_CATIA);
             std::unique_ptr<CIgesDirectory> d(f.ReadDirectory());
             EXPECT_EQ(d->GetSize(), 1);
         }},
        {"global-slash-delim.igs",
         [](CIGSFile& f) {
             ASSERT_TRUE(f.ReadGlobalSection());
             EXPECT_EQ(f.GetParameterDelimiter(), '/');
             EXPECT_EQ(f.GetSenderMode(), IGES_SENDER_PROENGINEER);
             std::unique_ptr<CIgesDirectory> d(f.ReadDirectory());
             ASSERT_EQ(d->GetSize(), 1);
             ASSERT_TRUE(f.ReadEntity(d->ElementAt(0)));
             ExpectEdge(d->ElementAt(0).m_pItem->m_pGeometry, CVertex(0, 0, 0), CVertex(1, 2, 3));
         }},
        {"global-string-continues.igs",
         [](CIGSFile& f) {
             // "Catia" stands at the start of the second G record.
             ASSERT_TRUE(f.ReadGlobalSection());
             EXPECT_EQ(f.GetSenderMode(), IGES_SENDER_CATIA);
             EXPECT_FALSE(f.GetErrorFlag());
         }},
        {"directory-eof.igs",
         [](CIGSFile& f) {
             ASSERT_TRUE(f.ReadGlobalSection());
             std::unique_ptr<CIgesDirectory> d(f.ReadDirectory());
             EXPECT_EQ(d->GetSize(), 2);
             EXPECT_TRUE(f.GetErrorFlag()); // reported as a defect
             EXPECT_EQ(f.GetDefectRecord(), 5);
         }},
        {"sequence-overflow.igs",
         [](CIGSFile& f) {
             ASSERT_TRUE(f.ReadGlobalSection());
             std::unique_ptr<CIgesDirectory> d(f.ReadDirectory());
             EXPECT_EQ(d->GetSize(), 1);
             EXPECT_TRUE(f.GetErrorFlag());
             // The runaway sequence number is held at the largest int; the
             // broken record after it is reported there, not one beyond.
             EXPECT_EQ(f.GetDefectRecord(), INT_MAX);
         }},
        {"rewind.igs",
         [](CIGSFile& f) {
             ASSERT_TRUE(f.ReadGlobalSection());
             std::unique_ptr<CIgesDirectory> d(f.ReadDirectory());
             ASSERT_EQ(d->GetSize(), 2);
             ASSERT_TRUE(f.ReadEntity(d->ElementAt(0))); // parameters in P 2
             ASSERT_TRUE(f.ReadEntity(d->ElementAt(1))); // P 1: back to the start
             ExpectEdge(d->ElementAt(0).m_pItem->m_pGeometry, CVertex(1, 1, 1), CVertex(2, 2, 2));
             ExpectEdge(d->ElementAt(1).m_pItem->m_pGeometry, CVertex(5, 5, 5), CVertex(6, 6, 6));
         }},
        {"record-79.igs",
         [](CIGSFile& f) {
             ASSERT_TRUE(f.ReadGlobalSection());
             std::unique_ptr<CIgesDirectory> d(f.ReadDirectory());
             ASSERT_EQ(d->GetSize(), 1);
             EXPECT_TRUE(f.ReadEntity(d->ElementAt(0)));
             EXPECT_FALSE(f.GetErrorFlag());
         }},
        {"empty.igs",
         [](CIGSFile& f) {
             EXPECT_FALSE(f.ReadGlobalSection());
             EXPECT_FALSE(f.GetErrorFlag());
         }},
        {"start-only.igs",
         [](CIGSFile& f) {
             EXPECT_FALSE(f.ReadGlobalSection());
             EXPECT_FALSE(f.GetErrorFlag());
         }},
        {"long-line.igs",
         [](CIGSFile& f) {
             ASSERT_TRUE(f.ReadGlobalSection());
             std::unique_ptr<CIgesDirectory> d(f.ReadDirectory());
             ASSERT_EQ(d->GetSize(), 2);
             EXPECT_TRUE(f.ReadEntity(d->ElementAt(0)));
             EXPECT_FALSE(f.ReadEntity(d->ElementAt(1)));
             EXPECT_TRUE(f.GetErrorFlag());
         }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.file);
        CIGSFile f;
        ASSERT_TRUE(f.OpenForRead(ReaderData(row.file).c_str()));
        row.check(f);
    }
}

TEST_F(IgesReaderTest, RecordLengthLimits)
{
    // A record is at least 80 characters with its line end (79 before it)
    // and fits the 89 characters of the record buffer; CR LF and LF alike.
    TempFolder folder;
    const std::string record80 = Record("", 'G', 1);
    const struct {
        std::string line;
        int ok;
    } table[] = {
        {record80.substr(0, 73) + "    1", 0},  // 78 characters
        {record80.substr(0, 73) + "     1", 1}, // 79
        {record80, 1},
        {record80 + std::string(9, ' '), 1},  // 89
        {record80 + std::string(10, ' '), 0}, // 90
    };
    for (const char* end : {"\r\n", "\n"}) {
        for (const auto& row : table) {
            SCOPED_TRACE(testing::Message() << row.line.size() << " characters, " << (end[0] == '\r' ? "CR LF" : "LF"));
            const std::string path = folder.Path("record.igs");
            WriteBytes(path, row.line + end + record80 + end);
            CIGSFile f;
            ASSERT_TRUE(f.OpenForRead(path.c_str()));
            EXPECT_EQ(f.ReadRecord(), row.ok);
            EXPECT_EQ(f.GetErrorFlag(), 1 - row.ok);
            // The record after it is read whole either way.
            EXPECT_EQ(f.ReadRecord(), 1);
            EXPECT_EQ(f.GetRecordLetter(), 'G');
        }
    }
}

TEST_F(IgesReaderTest, CountsAgainstTheRestOfTheFile)
{
    // Nine bytes left: five items of two bytes fit (the last needs no
    // delimiter), six do not; ten of one byte, not eleven.
    TempFolder folder;
    const std::string path = folder.Path("nine.igs");
    WriteBytes(path, "123456789");
    CIGSFile f;
    ASSERT_TRUE(f.OpenForRead(path.c_str()));
    const struct {
        long long count;
        int each;
        bool fits;
    } table[] = {
        {5, 2, true}, {6, 2, false}, {10, 1, true}, {11, 1, false}, {10, 0, true},
        {11, 0, false}, {0, 2, true}, {-1, 2, false}, {LLONG_MAX, 1, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row.count << " x " << row.each);
        EXPECT_EQ(f.IsCountPlausible(row.count, row.each), row.fits);
    }
}

TEST_F(IgesReaderTest, ParameterTokens)
{
    CIGSFile f;
    ASSERT_TRUE(f.OpenForRead(ReaderData("tokens.igs").c_str()));
    ASSERT_TRUE(f.ReadGlobalSection());
    std::unique_ptr<CIgesDirectory> d(f.ReadDirectory());
    ASSERT_EQ(d->GetSize(), 3);
    int i = 0;
    double r = 0.0;
    CString s;
    std::vector<int> list;

    // "1,5 Habcde;": blanks between count and H.
    ASSERT_TRUE(f.SeekParameterRecord(1));
    EXPECT_TRUE(f.ReadInteger(i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(f.ReadString(s));
    EXPECT_EQ(s, "abcde");

    // "3,1.5D2,2.5d-1,1E999;": D exponents; a value beyond a double fails.
    ASSERT_TRUE(f.SeekParameterRecord(3));
    f.ReadInteger(i);
    EXPECT_TRUE(f.ReadReal(r));
    EXPECT_DOUBLE_EQ(r, 150.0);
    EXPECT_TRUE(f.ReadReal(r));
    EXPECT_DOUBLE_EQ(r, 0.25);
    EXPECT_FALSE(f.ReadReal(r));

    // "4,2.,5,2.0,7;": integers written with a point keep the fields apart.
    ASSERT_TRUE(f.SeekParameterRecord(4));
    for (int expected : {4, 2, 5, 2, 7}) {
        EXPECT_TRUE(f.ReadInteger(i));
        EXPECT_EQ(i, expected);
    }

    // "5,9;": after the record delimiter every field reads as empty.
    ASSERT_TRUE(f.SeekParameterRecord(5));
    f.ReadInteger(i);
    f.ReadInteger(i);
    EXPECT_EQ(i, 9);
    EXPECT_TRUE(f.ReadInteger(i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(f.ReadReal(r));
    EXPECT_EQ(r, 0.0);
    EXPECT_TRUE(f.ReadString(s));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(f.IsAtRecordDelimiter());

    // "6,3,0,-3,4,99,5,6,7;": required pointers into a directory of three
    // (DE pointers 1, 3, 5): 5 names the last entry, 6 and 7 lie past it.
    ASSERT_TRUE(f.SeekParameterRecord(6));
    f.ReadInteger(i);
    const struct {
        int pointer, ok, index;
    } required[] = {{3, 1, 1}, {0, 0, -1}, {-3, 0, -1}, {4, 1, 2}, {99, 0, -1},
                    {5, 1, 2}, {6, 0, -1}, {7, 0, -1}};
    for (const auto& p : required) {
        SCOPED_TRACE(p.pointer);
        EXPECT_EQ(f.ReadPointer(i), p.ok);
        EXPECT_EQ(i, p.index);
    }
    // "7,0,-3,99,5,7;": optional pointers; outside the directory is none.
    ASSERT_TRUE(f.SeekParameterRecord(7));
    f.ReadInteger(i);
    const struct {
        int pointer, ok, index;
    } optional[] = {{0, 1, -1}, {-3, 0, -1}, {99, 1, -1}, {5, 1, 2}, {7, 1, -1}};
    for (const auto& p : optional) {
        SCOPED_TRACE(p.pointer);
        EXPECT_EQ(f.ReadOptionalPointer(i), p.ok);
        EXPECT_EQ(i, p.index);
    }
    // The conversion itself, on both sides of each end.
    const struct {
        long long pointer;
        int index;
    } conversions[] = {{0, -1}, {1, 0}, {5, 2}, {6, -1}, {7, -1}, {-1, -1}, {LLONG_MAX, -1}};
    for (const auto& c : conversions) {
        SCOPED_TRACE(c.pointer);
        EXPECT_EQ(f.PointerToIndex(c.pointer), c.index);
    }

    // "8,2147483647,1,3;": a count the file cannot hold allocates nothing.
    ASSERT_TRUE(f.SeekParameterRecord(8));
    f.ReadInteger(i);
    EXPECT_FALSE(f.ReadPointerList(i, list));
    EXPECT_TRUE(list.empty());
    // "9,2,1,5;"
    ASSERT_TRUE(f.SeekParameterRecord(9));
    f.ReadInteger(i);
    EXPECT_TRUE(f.ReadPointerList(i, list));
    EXPECT_EQ(list, (std::vector<int>{0, 2}));

    // Wrong letter and a count beyond the file set the error flag.
    EXPECT_FALSE(f.GetErrorFlag());
    ASSERT_TRUE(f.SeekParameterRecord(10));
    f.ReadInteger(i);
    EXPECT_FALSE(f.ReadString(s));
    EXPECT_TRUE(f.GetErrorFlag());
    ASSERT_TRUE(f.SeekParameterRecord(2)); // "2,5habcde;"
    f.ReadInteger(i);
    EXPECT_FALSE(f.ReadString(s));
}

// ---------------------------------------------------------------------------
// Import
// ---------------------------------------------------------------------------

TEST_F(IgesReaderTest, ImportResultsAndMessages)
{
    const std::string longName = std::string(150, 'm') + ".igs";
    struct Box {
        std::string text;
        UINT type;
    };
    const Box failed1{"1 entities could not be read.", MB_OK};
    const struct {
        std::string file;
        int count; // -1: null
        std::vector<Box> boxes;
    } table[] = {
        {ReaderData("not-top-level.igs"), 0, {}},
        {ReaderData("import-mix.igs"), 6, {failed1}},
        {ReaderData("directory-partial.igs"), 2,
         {{"Defect in the Directory section at record 5; 2 objects read.", MB_OK | MB_ICONERROR}}},
        {ReaderData("record-79.igs"), 1, {}},
        {ReaderData("rewind.igs"), 2, {}},
        // Nothing of IGES in them: refused with a message.
        {ReaderData("empty.igs"), -1, {{"empty.igs holds no IGES data.", MB_OK | MB_ICONERROR}}},
        {ReaderData("start-only.igs"), -1, {{"start-only.igs holds no IGES data.", MB_OK | MB_ICONERROR}}},
        // The line whose parameter pointer is 999 names a record the file
        // does not have. One message: the entity (DE 13) that lacks its
        // line, and what was read.
        {ReaderData("hostile-pointers.igs"),
         7,
         {{"Entity 13 (type 110) damaged at parameter line 999; 7 objects read.", MB_OK | MB_ICONERROR}}},
        {ReaderData("truncated-record.igs"), 1,
         {{"Defect in the Parameter section at record 2; 1 objects read.", MB_OK | MB_ICONERROR}}},
        {ReaderData("long-line.igs"), 1, {{"Defect in the Parameter section at record 2; 1 objects read.", MB_OK | MB_ICONERROR}}},
        {ReaderData("hollerith-too-long.igs"), -1,
         {{"Defect in the Global section at record 1; 0 objects read.", MB_OK | MB_ICONERROR}}},
        // Cut files: where the file ends and what was read, in one
        // message; no result when nothing was read.
        {ReaderData("cut-directory.igs"), -1,
         {{"The file ends after record 4 of the Directory section; 0 objects read.", MB_OK | MB_ICONERROR}}},
        {ReaderData("cut-parameters.igs"), 2,
         {{"The file ends after record 2 of the Parameter section; 2 objects read.", MB_OK | MB_ICONERROR}}},
        {ReaderData("cut-global.igs"), -1,
         {{"The file ends after record 1 of the Global section; 0 objects read.", MB_OK | MB_ICONERROR}}},
        {ReaderData("damaged-start.igs"), -1,
         {{"Defect in the Start section at record 1; 0 objects read.", MB_OK | MB_ICONERROR}}},
        {ReaderData("random-bytes.igs"), -1, {{"random-bytes.igs holds no IGES data.", MB_OK | MB_ICONERROR}}},
        {ReaderData("missing.igs"), -1, {{"Cannot open missing.igs.", MB_OK | MB_ICONERROR}}},
        // The message is cut to 80 characters.
        {ReaderData(longName.c_str()), -1, {{("Cannot open " + longName).substr(0, 80), MB_OK | MB_ICONERROR}}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.file);
        ImportResult r = ImportFile(row.file);
        if (row.count < 0) {
            EXPECT_EQ(r.list, nullptr);
        } else {
            EXPECT_NE(r.list, nullptr);
            if (r.list) {
                EXPECT_EQ(r.list->GetMembers().GetCount(), row.count);
            }
        }
        EXPECT_EQ(r.boxes.size(), row.boxes.size());
        for (size_t i = 0; i < row.boxes.size() && i < r.boxes.size(); ++i) {
            EXPECT_EQ(r.boxes[i].text, row.boxes[i].text);
            EXPECT_EQ(r.boxes[i].type, row.boxes[i].type);
            if (row.boxes[i].type & MB_ICONERROR) {
                EXPECT_EQ(r.boxes[i].caption, "Import error");
            }
        }
    }
}

TEST_F(IgesReaderTest, ImportedGeometryTakesMatrixAndColour)
{
    ImportResult r = ImportFile(ReaderData("import-mix.igs"));
    ASSERT_NE(r.list, nullptr);
    EXPECT_EQ(r.list->GetName(), "import-mix.igs");
    const std::vector<CGeo*> m = Members(*r.list);
    ASSERT_EQ(m.size(), 6u);
    ExpectEdge(m[0], CVertex(0, 0, 0), CVertex(1, 0, 0));
    EXPECT_EQ(m[0]->m_Color, RGB(255, 0, 0));
    ExpectEdge(m[1], CVertex(10, 20, 30), CVertex(11, 21, 31)); // by the 124
    EXPECT_EQ(m[1]->m_Color, GEO_NO_COLOR);                     // colour 0: untouched
    ExpectEdge(m[2], CVertex(0, 0, 0), CVertex(1, 1, 2));      // matrix field names a 110
    EXPECT_EQ(m[3]->m_Color, RGB(255, 127, 0));                 // the 314 of 100, 50, 0 percent
    EXPECT_EQ(m[4]->m_Color, RGB(255, 255, 255));               // negated pointer to a 110
    EXPECT_EQ(m[5]->m_Color, RGB(255, 255, 255));               // colour number 9

    ImportResult h = ImportFile(ReaderData("hostile-pointers.igs"));
    ASSERT_NE(h.list, nullptr);
    const std::vector<CGeo*> k = Members(*h.list);
    ASSERT_EQ(k.size(), 7u);
    const double endX[] = {1, 2, 13, 4, 5, 6, 7}; // only the even pointer 8 names the 124 (index 4)
    for (size_t i = 0; i < k.size(); ++i)
        ExpectEdge(k[i], CVertex(i == 2 ? 10 : 0, 0, 0), CVertex(endX[i], 0, 0));
    EXPECT_EQ(k[4]->m_Color, RGB(255, 255, 255));
}

TEST_F(IgesReaderTest, ImportProgressAndCancel)
{
    {
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        CIGSFile f;
        std::unique_ptr<CGroupList> list(f.Import(ReaderData("import-mix.igs").c_str()));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(g_Progress.GetKind(), IGES_PROGRESS_KIND_IMPORT);
        EXPECT_EQ(g_Progress.GetCancelText(), "Cancel?\nReading import-mix.igs");
        EXPECT_EQ(g_Progress.GetStatusText(), "Convert:import-mix.igs");
        // Weights: ten entries of weight 1; the 202 weighs nothing.
        EXPECT_EQ(g_Progress.GetMax(), 10);
        // The top-level entries with a record were built, the blanked line
        // too (eight of weight 1); the failed line and the colour
        // definition (a definition, used by reference) were not.
        EXPECT_EQ(g_Progress.GetPosition(), 8);
    }
    // Eleven questions of the first pass answered No, the first of the
    // second pass Yes.
    std::vector<int> answers(11, IDNO);
    answers.push_back(IDYES);
    CancelScope cancel({});
    for (int a : answers)
        cancel.Boxes().QueueAnswer(a);
    CIGSFile f;
    EXPECT_EQ(f.Import(ReaderData("import-mix.igs").c_str()), nullptr);
    EXPECT_EQ(cancel.Boxes().GetCalls().size(), 12u); // no message beyond the questions
}

TEST_F(IgesReaderTest, LongChainOfMatrixReferences)
{
    // A line whose matrix is the first of 10,000 transformation entities,
    // each naming the next in its own matrix field and the last the first:
    // only the line's own matrix applies.
    TempFolder folder;
    const int n = 10000;
    std::string d, p;
    d += DRecords(110, 1, 3, "00000000", 0, 1, 0, 1);
    p += PRecord("110,0.,0.,0.,1.,0.,0.;", 1, 1) + "\r\n";
    for (int k = 0; k < n; ++k) {
        const int de = 3 + 2 * k;
        const int next = k + 1 < n ? de + 2 : 3;
        d += DRecords(124, k + 2, next, "00000000", 0, 1, 0, de);
        p += PRecord("124,1.,0.,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.;", de, k + 2) + "\r\n";
    }
    WriteBytes(folder.Path("chain.igs"), FileHead() + d + p);
    ImportResult r = ImportFile(folder.Path("chain.igs"));
    ASSERT_NE(r.list, nullptr);
    EXPECT_TRUE(r.boxes.empty());
    const std::vector<CGeo*> m = Members(*r.list);
    ASSERT_EQ(m.size(), 1u);
    ExpectEdge(m[0], CVertex(1, 0, 0), CVertex(2, 0, 0));
}

TEST_F(IgesReaderTest, ParameterRecordsInReverseOrderAreFoundWithoutRereading)
{
    // Each entity's parameter record lies behind the one read before: the
    // reader goes back to it directly instead of reading from the start.
    TempFolder folder;
    const int n = 2000;
    std::vector<Entity> lines;
    for (int k = 0; k < n; ++k)
        lines.push_back({110, 0, 0, "110,0.,0.,0.," + std::to_string(k) + ".,0.,0.;"});
    WriteBytes(folder.Path("reverse.igs"), MakeFile(lines, true));
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CIGSFile f;
    std::unique_ptr<CGroupList> list(f.Import(folder.Path("reverse.igs").c_str()));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(boxes.GetCalls().empty());
    const std::vector<CGeo*> m = Members(*list);
    ASSERT_EQ(m.size(), size_t(n));
    for (int k : {0, 1, n / 2, n - 1})
        ExpectEdge(m[size_t(k)], CVertex(0, 0, 0), CVertex(k, 0, 0));
    // 3n + 3 records in the file; once through and one per entity.
    EXPECT_LE(f.GetRecordReadCount(), 4 * n + 10);
}

TEST_F(IgesReaderTest, ALargeFileReadsTheSameWhenItsPagesAreGivenBackBehindTheReading)
{
    // Several MiB of parameter records in reverse order: the first entity
    // read sends the reading to the file's end, so every page behind it is
    // given back and each later record is read from pages taken back in.
    // The file reads as the same bytes do from memory.
    TempFolder folder;
    const int n = 30000;
    std::vector<Entity> lines;
    for (int k = 0; k < n; ++k)
        lines.push_back({110, 0, 0, "110,0.,0.,0.," + std::to_string(k) + ".,1.,0.;"});
    const std::string bytes = MakeFile(lines, true);
    ASSERT_GT(bytes.size(), size_t(4) << 20);
    WriteBytes(folder.Path("large.igs"), bytes);
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    std::unique_ptr<CGroupList> fromFile(CIGSFile().Import(folder.Path("large.igs").c_str()));
    std::unique_ptr<CGroupList> fromMemory(CIGSFile().ImportBuffer(bytes.data(), bytes.size(), "large.igs"));
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_TRUE(boxes.GetCalls().empty());
    const std::vector<CGeo*> m = Members(*fromFile);
    ASSERT_EQ(m.size(), size_t(n));
    for (int k : {0, 1, n / 2, n - 1})
        ExpectEdge(m[size_t(k)], CVertex(0, 0, 0), CVertex(k, 1, 0));
    EXPECT_EQ(ArchiveStore(fromFile.get()), ArchiveStore(fromMemory.get()));
}

TEST_F(IgesReaderTest, MatrixRowsAndColourDefinitions)
{
    // A 124 that turns by 90 degrees about z and moves by (1, 2, 3), and
    // colour definitions in percent with the colours they give.
    const struct {
        const char* percent;
        COLORREF colour;
    } colours[] = {
        {"100.,50.,0.", RGB(255, 127, 0)},
        {"120.,-10.,100.", RGB(255, 0, 255)}, // limited to 0..255
        {"33.3,99.9,0.5", RGB(84, 254, 1)},   // truncated towards zero
    };
    std::vector<Entity> e;
    e.push_back({124, 0, 0, "124,0.,-1.,0.,1.,1.,0.,0.,2.,0.,0.,1.,3.;"}); // DE 1
    e.push_back({110, 1, 0, "110,1.,0.,0.,2.,0.,0.;"});                   // DE 3
    for (const auto& c : colours) {
        const int de = 2 * int(e.size()) + 1;
        e.push_back({314, 0, 0, std::string("314,") + c.percent + ";"});
        e.push_back({110, 0, -de, "110,0.,0.,0.,1.,0.,0.;"});
    }
    TempFolder folder;
    WriteBytes(folder.Path("values.igs"), MakeFile(e));
    ImportResult r = ImportFile(folder.Path("values.igs"));
    ASSERT_NE(r.list, nullptr);
    const std::vector<CGeo*> m = Members(*r.list);
    ASSERT_EQ(m.size(), 1 + std::size(colours));
    ExpectEdge(m[0], CVertex(1, 3, 3), CVertex(1, 4, 3));
    for (size_t i = 0; i < std::size(colours); ++i)
        EXPECT_EQ(m[i + 1]->m_Color, colours[i].colour) << colours[i].percent;
}

// ---------------------------------------------------------------------------
// Directory entries
// ---------------------------------------------------------------------------

namespace {
// An entity record that builds a point whose x counts the chain of
// references built under it (1 plus the x of the entry it names).
class RefItem : public CIgesItem {
public:
    explicit RefItem(int ref) : m_ref(ref) {}
    void BuildGeometry(CIgesDirectory* directory) override
    {
        double depth = 1.0;
        if (CIgesDirEntry* e = directory->GetEntry(m_ref)) {
            if (CGeo* copy = e->GetGeometryCopy(directory)) {
                depth += dynamic_cast<CGeoVertex&>(*copy).m_Point.x;
                delete copy;
            }
        }
        m_pGeometry = new CGeoVertex(CVertex(depth, 0, 0));
    }

private:
    int m_ref;
};

int Depth(const CGeo* geo)
{
    const auto* p = dynamic_cast<const CGeoVertex*>(geo);
    return p ? int(p->m_Point.x) : 0;
}

void Fill(CIgesDirectory& dir, int n, std::function<int(int)> ref)
{
    dir.SetSize(n);
    for (int i = 0; i < n; ++i) {
        dir[i].m_Type = 402;
        dir[i].m_pItem = new RefItem(ref(i));
        dir[i].m_pItem->m_pEntry = &dir[i];
    }
}
} // namespace

TEST(IgesDirEntry, TypeTable)
{
    // The types with a reader today, and types that are passed over: among
    // them types that have no reader yet, the view (410), and one that the
    // reader never reads (202).
    const struct {
        int type;
        const char* name; // null: no row
        int known, weight;
    } table[] = {
        {IGES_LINE, "line", 1, 1},
        {IGES_TRANSFORMATION_MATRIX, "transformation matrix", 1, 1},
        {IGES_COLOR_DEFINITION, "colour definition", 1, 1},
        {IGES_CIRCULAR_ARC, "circular arc", 1, 1},
        {IGES_CONIC_ARC, "conic arc", 1, 2},
        {IGES_COPIOUS_DATA, "copious data", 1, 3},
        {IGES_PARAMETRIC_SPLINE_CURVE, "parametric spline curve", 1, 5},
        {IGES_PARAMETRIC_SPLINE_SURFACE, "parametric spline surface", 1, 10},
        {IGES_RATIONAL_BSPLINE_SURFACE, "rational B-spline surface", 1, 10},
        {IGES_OFFSET_SURFACE, "offset surface", 1, 1},
        {IGES_TOROIDAL_SURFACE, "toroidal surface", 1, 5},
        {IGES_TRIMMED_SURFACE, "trimmed surface", 1, 5},
        {IGES_FACE, "face", 1, 5},
        {IGES_SUBFIGURE_DEFINITION, "subfigure definition", 1, 1},
        {IGES_VIEW, nullptr, 0, 0},
        {202, nullptr, 0, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.type);
        const IgesEntityTypeRow* found = FindIgesEntityType(row.type);
        if (row.name) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->type, row.type);
            EXPECT_STREQ(found->name, row.name);
            EXPECT_NE(found->reader, nullptr);
            // Subfigure definitions alone are top-level as definitions.
            EXPECT_EQ(found->topLevel, row.type == IGES_SUBFIGURE_DEFINITION ? IgesTopLevelRule::IndependentOrDefinition
                                                                             : IgesTopLevelRule::Independent);
        } else {
            EXPECT_EQ(found, nullptr);
        }
        CIgesDirEntry e;
        e.m_Type = row.type;
        EXPECT_EQ(e.IsKnownType(), row.known);
        EXPECT_EQ(e.GetProgressWeight(), row.weight);
    }
}

TEST(IgesDirEntry, TopLevelRules)
{
    using R = IgesTopLevelRule;
    const struct {
        R rule;
        int subordinate, use;
        bool top;
    } table[] = {
        {R::Independent, 0, IGES_USE_GEOMETRY, true},
        {R::Independent, 0, IGES_USE_ANNOTATION, false},
        {R::Independent, 0, IGES_USE_DEFINITION, false},
        {R::Independent, 0, IGES_USE_OTHER, false},
        {R::Independent, 0, IGES_USE_LOGICAL, true},
        {R::Independent, 0, IGES_USE_PARAMETRIC, true},
        {R::Independent, 0, IGES_USE_CONSTRUCTION, true},
        {R::Independent, 1, IGES_USE_GEOMETRY, false},
        {R::Independent, 3, IGES_USE_GEOMETRY, false},
        {R::IndependentOrDefinition, 0, IGES_USE_DEFINITION, true},
        {R::IndependentOrDefinition, 0, IGES_USE_ANNOTATION, false},
        {R::IndependentOrDefinition, 0, IGES_USE_OTHER, false},
        {R::IndependentOrDefinition, 0, IGES_USE_GEOMETRY, true},
        {R::IndependentOrDefinition, 2, IGES_USE_DEFINITION, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << int(row.rule) << " subordinate " << row.subordinate << " use " << row.use);
        EXPECT_EQ(IgesIsTopLevel(row.rule, row.subordinate, row.use), row.top);
    }
    // An entry follows its type's rule; a type without a row the plain one.
    CIgesDirEntry e;
    e.m_Type = IGES_LINE;
    e.m_EntityUse = IGES_USE_DEFINITION;
    EXPECT_EQ(e.IsTopLevel(), 0);
    e.m_EntityUse = IGES_USE_CONSTRUCTION;
    EXPECT_EQ(e.IsTopLevel(), 1);
    e.m_Type = 202;
    EXPECT_EQ(e.IsTopLevel(), 1);
    e.m_SubordinateSwitch = 1;
    EXPECT_EQ(e.IsTopLevel(), 0);
}

TEST(IgesDirEntry, ColourField)
{
    CIgesDirectory dir;
    dir.SetSize(5);
    dir[3].m_Type = 314; // DE 7
    auto* colour = new CIgesT314;
    colour->m_Color = RGB(1, 2, 3);
    dir[3].m_pItem = colour;
    dir[2].m_Type = 314; // DE 5, record failed: no item
    dir[1].m_Type = 110; // DE 3
    dir[4].m_Type = 314; // DE 9, the last entry
    auto* last = new CIgesT314;
    last->m_Color = RGB(4, 5, 6);
    dir[4].m_pItem = last;
    const struct {
        int field;
        COLORREF rgb;
    } table[] = {
        {1, RGB(0, 0, 0)},       {6, RGB(255, 0, 127)},   {8, RGB(255, 255, 255)},
        {0, RGB(255, 255, 255)}, {9, RGB(255, 255, 255)}, {-7, RGB(1, 2, 3)},
        {-5, RGB(255, 255, 255)}, {-3, RGB(255, 255, 255)}, {-9, RGB(4, 5, 6)},
        {-11, RGB(255, 255, 255)}, {-99, RGB(255, 255, 255)}, {INT_MIN, RGB(255, 255, 255)},
    };
    for (const auto& row : table) {
        CIgesDirEntry e;
        e.m_Color = row.field;
        EXPECT_EQ(e.GetColor(&dir), row.rgb) << row.field;
    }
}

TEST(IgesDirEntry, NameAndVisibility)
{
    const struct {
        int type, subscript;
        const char* label;
        const char* own;
        const char* name;
    } names[] = {
        {100, 3, "", "", "T100[3]"},
        {402, 7, "EDGE", "", "EDGE[7]"},
        {402, 7, "EDGE", "mine", "mine"},
    };
    for (const auto& row : names) {
        CIgesDirEntry e;
        e.m_Type = row.type;
        e.m_Subscript = row.subscript;
        std::strcpy(e.m_Label, row.label);
        CIgesItem item;
        item.m_pGeometry = new CGroupArray(CString(row.own));
        e.m_pItem = &item;
        e.ApplyName();
        EXPECT_EQ(item.m_pGeometry->GetName(), row.name);
        e.m_pItem = nullptr;
    }

    // Blanked groups: the members follow only when the hierarchy is global
    // and the entity is not an associativity (402).
    const struct {
        int type, blank, hierarchy, group, member;
    } visibility[] = {
        {308, 1, 0, 0, 0},
        {402, 1, 0, 0, 1},
        {308, 1, 1, 0, 1},
        {308, 0, 0, 1, 1},
    };
    for (const auto& row : visibility) {
        CIgesDirEntry e;
        e.m_Type = row.type;
        e.m_BlankStatus = row.blank;
        e.m_Hierarchy = row.hierarchy;
        auto* group = new CGroupArray(CString("g"));
        auto* member = new CGeoVertex(CVertex(1, 2, 3));
        group->GetMembers().Add(member);
        CIgesItem item;
        item.m_pGeometry = group;
        e.m_pItem = &item;
        e.ApplyVisibility();
        EXPECT_EQ(group->m_Visible & 1, row.group) << row.type;
        EXPECT_EQ(member->m_Visible & 1, row.member) << row.type;
        e.m_pItem = nullptr;
    }
}

TEST(IgesDirEntry, ReferenceCyclesAndDeepChains)
{
    {
        // Two entries naming each other: each is built once, the reference
        // back into the build in progress counts as absent.
        CIgesDirectory dir;
        Fill(dir, 2, [](int i) { return 1 - i; });
        std::unique_ptr<CGeo> copy(dir[0].GetGeometryCopy(&dir));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Depth(copy.get()), 2);
        EXPECT_TRUE(dir[0].m_Built && dir[1].m_Built);
        EXPECT_EQ(dir.m_BuildDepth, 0);
    }
    {
        // An entry naming itself.
        CIgesDirectory dir;
        Fill(dir, 1, [](int) { return 0; });
        std::unique_ptr<CGeo> copy(dir[0].GetGeometryCopy(&dir));
        EXPECT_EQ(Depth(copy.get()), 1);
    }
    {
        // 10,000 nested references: the nesting stops at the limit, and a
        // pass over all entries builds each once.
        CIgesDirectory dir;
        const int n = 10000;
        Fill(dir, n, [n](int i) { return i + 1 < n ? i + 1 : -1; });
        std::unique_ptr<CGeo> first(dir[0].GetGeometryCopy(&dir));
        EXPECT_EQ(Depth(first.get()), CIgesDirectory::MaxBuildDepth);
        for (int i = 0; i < n; ++i)
            delete dir[i].GetGeometryCopy(&dir);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(dir[i].m_Built) << i;
        EXPECT_EQ(dir.m_BuildDepth, 0);
    }
}

// ---------------------------------------------------------------------------
// Real files, read in place from Debian packages
// ---------------------------------------------------------------------------

TEST_F(IgesReaderTest, RealFilesOfDebianPackages)
{
    const struct {
        const char* path;
        const char* package;
        int entries;
    } table[] = {
        {"/usr/share/petsc/3.18/share/petsc/datafiles/meshes/nozzle.igs", "libpetsc3.18-dev-examples", 140},
        {"/usr/share/freecad/Mod/Idf/Idflibs/SOD_323.igs", "freecad-common", 1098},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        ASSERT_TRUE(std::filesystem::exists(row.path))
            << "missing: install " << row.package << " (tools/install-deps.sh test)";
        CIGSFile f;
        ASSERT_TRUE(f.OpenForRead(row.path));
        ASSERT_TRUE(f.ReadGlobalSection());
        EXPECT_EQ(f.GetParameterDelimiter(), ',');
        EXPECT_EQ(f.GetRecordDelimiter(), ';');
        std::unique_ptr<CIgesDirectory> d(f.ReadDirectory());
        EXPECT_EQ(d->GetSize(), row.entries);
        EXPECT_FALSE(f.GetErrorFlag());
        // The whole import runs through without a message.
        ImportResult r = ImportFile(row.path);
        EXPECT_NE(r.list, nullptr);
        EXPECT_TRUE(r.boxes.empty());
    }
}
