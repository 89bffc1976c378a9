// Damaged copies of a generated file of 10,000 records: a broken or missing
// parameter record fails the entity that owns it and nothing else, the
// import reads each record of the file a bounded number of times, and the
// message names the section and number of the record that is bad; and a
// damaged B-rep whose trimming cannot be carried out ends in due time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGroup.h"
#include "platform/CFile.h"
#include "platform/MessageBox.h"

using namespace igestest;

namespace {

constexpr int kStartRecords = 2;
constexpr int kGlobalRecords = 2; // GlobalRecords()
constexpr int kLines = 3332; // 2 + 2 + 3 * 3332 = 10,000 records
constexpr int kRecords = kStartRecords + kGlobalRecords + 3 * kLines;
constexpr size_t kRecordBytes = 82; // 80 characters and CR LF
// Records before the first P record.
constexpr int kRecordsBeforeParameters = kStartRecords + kGlobalRecords + 2 * kLines;

// Line k runs from the origin to (k, 0, 0); its P record is P k+1.
std::vector<std::string> MakeRecords()
{
    std::vector<std::string> records;
    for (int s = 1; s <= kStartRecords; ++s)
        records.push_back(Record("generated damaged-file test", 'S', s));
    for (const std::string& g : GlobalRecords())
        records.push_back(g);
    for (int k = 0; k < kLines; ++k) {
        const std::string d = DRecords(110, k + 1, 0, "00000000", 0, 1, 0, 2 * k + 1);
        records.push_back(d.substr(0, 80));
        records.push_back(d.substr(82, 80));
    }
    for (int k = 0; k < kLines; ++k)
        records.push_back(PRecord("110,0.,0.,0.," + std::to_string(k) + ".,0.,0.;", 2 * k + 1, k + 1));
    char counts[40];
    std::snprintf(counts, sizeof counts, "S%07dG%07dD%07dP%07d", kStartRecords, kGlobalRecords, 2 * kLines, kLines);
    records.push_back(Record(counts, 'T', 1));
    return records;
}

std::string Join(const std::vector<std::string>& records)
{
    std::string bytes;
    for (const std::string& r : records)
        bytes += r + "\r\n";
    return bytes;
}

// The x of the end point of every line in the result, in order.
std::vector<int> EndXs(CGroupList& list)
{
    std::vector<int> xs;
    POSITION pos = list.GetMembers().GetHeadPosition();
    while (pos) {
        const auto* edge = dynamic_cast<const CEdge*>(list.GetMembers().GetNext(pos));
        xs.push_back(edge ? int(edge->m_EndPoint.x) : -1);
    }
    return xs;
}

} // namespace

TEST(IgesDamagedFile, BrokenParameterRecordsFailOnlyTheirEntities)
{
    TempFolder folder;
    TestTexts texts;
    const std::vector<std::string> good = MakeRecords();
    ASSERT_EQ(int(good.size()), kRecords + 1); // and the T record

    // A P record whose sequence number reads "      x".
    auto unreadable = [&](int p) {
        std::vector<std::string> r = good;
        r[size_t(kRecordsBeforeParameters + p - 1)].replace(73, 7, "      x");
        return Join(r);
    };
    auto cut = [&](size_t bytes) { return Join(good).substr(0, bytes); };
    auto deleted = [&](int p) {
        std::vector<std::string> r = good;
        r.erase(r.begin() + kRecordsBeforeParameters + p - 1);
        return Join(r);
    };
    const size_t whole = size_t(kRecords) * kRecordBytes;
    const int at95 = kRecords * 95 / 100 - kRecordsBeforeParameters; // P records left whole
    const int at80 = kRecords * 80 / 100 - kRecordsBeforeParameters;

    const struct {
        const char* name;
        std::string bytes;
        int firstLost; // lines firstLost .. lastLost (0-based) are lost
        int lastLost;
        int badRecord; // the P record named in the message
        bool cut;      // the message tells where the file ends (before badRecord)
        bool removed = false; // the record is not in the file
    } table[] = {
        {"P1 unreadable", unreadable(1), 0, 0, 1, false},
        {"P101 unreadable", unreadable(101), 100, 100, 101, false},
        {"cut at 95 % between records", cut(whole * 95 / 100), at95, kLines - 1, at95 + 1, true},
        {"cut at 80 % inside a record", cut(whole * 80 / 100 + kRecordBytes / 2), at80, kLines - 1, at80 + 1, true},
        {"P2000 deleted", deleted(2000), 1999, 1999, 2000, false, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.Path("damaged.igs");
        WriteBytes(path, row.bytes);
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        CIGSFile f;
        std::unique_ptr<CGroupList> list(f.Import(path.c_str()));
        ASSERT_NE(list, nullptr);

        std::vector<int> expected;
        for (int k = 0; k < kLines; ++k)
            if (k < row.firstLost || k > row.lastLost)
                expected.push_back(k);
        EXPECT_EQ(EndXs(*list), expected);
        const int lost = row.lastLost - row.firstLost + 1;
        EXPECT_EQ(f.GetFailedCount(), lost);

        // Linear: the directory once, every P record at most twice more.
        EXPECT_LE(f.GetRecordReadCount(), kRecords + 1 + 2 * kLines);

        EXPECT_EQ(f.GetDefectSection(), IGES_SECTION_PARAMETER);
        EXPECT_EQ(f.GetDefectRecord(), row.badRecord);
        // One message: where the file is damaged or ends, and what was read.
        const std::string read = "; " + std::to_string(kLines - lost) + " objects read.";
        const auto calls = boxes.GetCalls();
        ASSERT_EQ(calls.size(), 1u);
        // A line that is not there at all is a line its entity lacks: the
        // entity (line k runs from DE 2k + 1) is named.
        const std::string damaged = "Entity " + std::to_string(2 * row.firstLost + 1) +
                                    " (type 110) damaged at parameter line " + std::to_string(row.badRecord) + read;
        EXPECT_EQ(calls[0].text, row.cut       ? "The file ends after record " + std::to_string(row.badRecord - 1) +
                                                     " of the Parameter section" + read
                                 : row.removed ? damaged
                                               : "Defect in the Parameter section at record " +
                                                     std::to_string(row.badRecord) + read);
        EXPECT_EQ(calls[0].type, UINT(MB_OK | MB_ICONERROR));
    }
}

// The first 20,000 bytes of a real part (cut inside its directory): no
// result, and one message that says where the file ends and what was read
// (not a defect message, a count of entities and "no IGES data" after it).
TEST(IgesDamagedFile, ARealFileCutInItsDirectoryGivesOneMessage)
{
    const char* const path = "/usr/share/opencascade/data/iges/hammer.iges";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "missing " << path << ": install occt-draw (tools/install-deps.sh test)";
    TestTexts texts;
    CMappedFile whole;
    ASSERT_TRUE(whole.Open(path));
    ASSERT_GT(whole.GetSize(), 20000u);
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CIGSFile f;
    std::unique_ptr<CGroupList> list(f.ImportBuffer(whole.GetData(), 20000, "hammer.iges"));
    EXPECT_EQ(list, nullptr);
    const auto calls = boxes.GetCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "The file ends after record 241 of the Directory section; 0 objects read.");
    EXPECT_EQ(calls[0].type, UINT(MB_OK | MB_ICONERROR));
}

TEST(IgesDamagedFile, ATrimLoopWhoseInsertionWouldGoToAndFroEndsTheImport)
{
    // A B-rep solid found by fuzzing (derived from a real file): inserting
    // one of its trim segments into a face's mesh, the crossing found led
    // back to a point already passed, and the walk went to and fro, adding
    // a point each time, for minutes. The walk stops there; the import ends
    // at once, with the faces it could not trim among its failed entities.
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CIGSFile reader;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<CGroupList> list(
        reader.Import((std::string(TEST_DATA_DIR) + "/fuzz-trim-walk-to-and-fro.igs").c_str()));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Under a second here, and several minutes before the walk stopped.
    EXPECT_LT(seconds, 30.0);
}

namespace {

// Parameter lines of one entity: its tokens put into 64 columns as the
// writers do (a token that does not fit starts the next line), each line
// carrying the entity's DE pointer.
std::vector<std::string> ParameterLines(const std::vector<std::string>& tokens, int de, int firstLine)
{
    std::vector<std::string> lines;
    std::string data;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string token = tokens[i] + (i + 1 < tokens.size() ? "," : ";");
        if (data.size() + token.size() > 64) {
            lines.push_back(PRecord(data, de, firstLine + int(lines.size())));
            data.clear();
        }
        data += token;
    }
    lines.push_back(PRecord(data, de, firstLine + int(lines.size())));
    return lines;
}

// A B-spline polyline (126, degree 1) through n points along x at height
// y: more than one parameter line.
std::vector<std::string> PolylineTokens(int n, int y)
{
    std::vector<std::string> t = {"126", std::to_string(n - 1), "1", "0", "0", "1", "0"};
    t.push_back("0.");
    for (int k = 0; k < n; ++k)
        t.push_back(std::to_string(k) + ".");
    t.push_back(std::to_string(n - 1) + ".");
    for (int k = 0; k < n; ++k)
        t.push_back("1.");
    for (int k = 0; k < n; ++k) {
        t.push_back(std::to_string(k) + ".");
        t.push_back(std::to_string(y) + ".");
        t.push_back("0.");
    }
    for (const std::string& v : {std::string("0."), std::to_string(n - 1) + ".", std::string("0."),
                                 std::string("0."), std::string("1.")})
        t.push_back(v);
    return t;
}

// A file of five entities, lines and polylines in turn; answers its
// records and, per entity, its DE pointer and its first and last P line.
struct LinesFile {
    std::vector<std::string> records;
    struct Entity {
        int de, type, first, last;
    };
    std::vector<Entity> entities;
    // The index in `records` of P line p.
    size_t PIndex(int p) const { return size_t(pFirst + p - 1); }
    int pFirst = 0;
};

LinesFile MakeLinesFile()
{
    const std::vector<std::vector<std::string>> tokens = {
        {"110", "0.", "0.", "0.", "1.", "0.", "0."}, PolylineTokens(8, 1), {"110", "0.", "2.", "0.", "1.", "2.", "0."},
        PolylineTokens(8, 3), {"110", "0.", "4.", "0.", "1.", "4.", "0."},
    };
    LinesFile file;
    file.records.push_back(Record("damaged parameter lines", 'S', 1));
    for (const std::string& g : GlobalRecords())
        file.records.push_back(g);
    std::vector<std::string> p;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const int de = 2 * int(i) + 1;
        const std::vector<std::string> lines = ParameterLines(tokens[i], de, int(p.size()) + 1);
        file.entities.push_back({de, std::stoi(tokens[i][0]), int(p.size()) + 1, int(p.size() + lines.size())});
        p.insert(p.end(), lines.begin(), lines.end());
    }
    for (const LinesFile::Entity& e : file.entities) {
        const std::string d = DRecords(e.type, e.first, 0, "00000000", 0, e.last - e.first + 1, 0, e.de);
        file.records.push_back(d.substr(0, 80));
        file.records.push_back(d.substr(82, 80));
    }
    file.pFirst = int(file.records.size());
    file.records.insert(file.records.end(), p.begin(), p.end());
    char counts[40];
    std::snprintf(counts, sizeof counts, "S%07dG%07dD%07dP%07d", 1, 2, 2 * int(tokens.size()), int(p.size()));
    file.records.push_back(Record(counts, 'T', 1));
    return file;
}

// The DE pointers of the members of a result: entity k of the file runs
// at height y = k, and its DE pointer is 2k + 1.
std::vector<int> MemberEntities(CGroupList& list)
{
    std::vector<int> entities;
    POSITION pos = list.GetMembers().GetHeadPosition();
    while (pos)
        entities.push_back(2 * int(std::lround(list.GetMembers().GetNext(pos)->GetStartPoint().y)) + 1);
    return entities;
}

} // namespace

// A parameter line removed, or two swapped: the entity whose data lacks
// its own line is named in one message and left out, and nothing of
// another entity's lines is read into it; the other entities are read.
TEST(IgesDamagedFile, DamagedParameterLinesNameTheirEntity)
{
    TempFolder folder;
    TestTexts texts;
    const LinesFile good = MakeLinesFile();
    ASSERT_EQ(good.entities.size(), 5u);
    const LinesFile::Entity first = good.entities[1];  // DE 3, a polyline
    const LinesFile::Entity second = good.entities[3]; // DE 7, a polyline
    ASSERT_GE(first.last - first.first, 2) << "the polylines take three lines or more";
    ASSERT_EQ(good.entities[2].first, good.entities[2].last);

    auto removed = [&](int p) {
        std::vector<std::string> r = good.records;
        r.erase(r.begin() + std::ptrdiff_t(good.PIndex(p)));
        return Join(r);
    };
    auto swapped = [&](int p, int q) {
        std::vector<std::string> r = good.records;
        std::swap(r[good.PIndex(p)], r[good.PIndex(q)]);
        return Join(r);
    };
    // Two lines of different entities exchanged with their sequence
    // numbers kept in order: only the DE pointer column tells.
    auto exchangedData = [&](int p, int q) {
        std::vector<std::string> r = good.records;
        std::string& a = r[good.PIndex(p)];
        std::string& b = r[good.PIndex(q)];
        const std::string aData = a.substr(0, 72);
        a.replace(0, 72, b.substr(0, 72));
        b.replace(0, 72, aData);
        return Join(r);
    };
    const std::vector<int> all = {1, 3, 5, 7, 9};
    const struct {
        const char* name;
        std::string bytes;
        std::vector<int> damaged; // DE pointers, the named one first
        int line;                 // the line named
    } table[] = {
        {"a middle line removed", removed(first.first + 1), {3}, first.first + 1},
        {"the first line removed", removed(first.first), {3}, first.first},
        {"the last line removed", removed(first.last), {3}, first.last},
        {"two lines of one entity swapped", swapped(first.first + 1, first.first + 2), {3}, first.first + 1},
        // The line before ends its one-line entity: that one reads well.
        {"the last line of one and the first of the next swapped", swapped(second.first - 1, second.first), {7},
         second.first + 1},
        {"the lines of two entities exchanged, numbers in order", exchangedData(first.first, second.first), {3, 7},
         first.first},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.Path("lines.igs");
        WriteBytes(path, row.bytes);
        // Read twice in a row: the same outcome.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            CRecordingMessageBoxService boxes;
            CMessageBoxServiceScope scope(boxes);
            CIGSFile f;
            std::unique_ptr<CGroupList> list(f.Import(path.c_str()));
            ASSERT_NE(list, nullptr);
            std::vector<int> expected;
            for (int de : all)
                if (std::find(row.damaged.begin(), row.damaged.end(), de) == row.damaged.end())
                    expected.push_back(de);
            EXPECT_EQ(MemberEntities(*list), expected);
            EXPECT_EQ(f.GetFailedCount(), int(row.damaged.size()));
            EXPECT_EQ(f.GetDamagedEntityCount(), int(row.damaged.size()));
            EXPECT_EQ(f.GetDamagedEntity(), row.damaged[0]);
            const auto calls = boxes.GetCalls();
            ASSERT_EQ(calls.size(), 1u);
            const int type = good.entities[size_t(row.damaged[0] / 2)].type;
            EXPECT_EQ(calls[0].text, "Entity " + std::to_string(row.damaged[0]) + " (type " + std::to_string(type) +
                                         ") damaged at parameter line " + std::to_string(row.line) + "; " +
                                         std::to_string(expected.size()) + " objects read.");
            EXPECT_EQ(calls[0].type, UINT(MB_OK | MB_ICONERROR));
        }
    }
    // The undamaged file reads whole and without a message.
    const std::string path = folder.Path("whole.igs");
    WriteBytes(path, Join(good.records));
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CIGSFile f;
    std::unique_ptr<CGroupList> list(f.Import(path.c_str()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(MemberEntities(*list), all);
    EXPECT_TRUE(boxes.GetCalls().empty());
}

// Real files of other systems with one parameter line of an entity
// removed: the entity is named in the one message and is the only entity
// that fails; the file whole reads without a message.
TEST(IgesDamagedFile, ARealFileWithoutOneParameterLineNamesItsEntity)
{
    const struct {
        const char* path;
        int de;   // the entity that loses a line
        int type; // its type
    } table[] = {
        {"/usr/share/opencascade/data/iges/hammer.iges", 323, 126},
        {"/usr/share/freecad/Mod/Idf/Idflibs/SOT23.igs", 143, 126},
    };
    TestTexts texts;
    TempFolder folder;
    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        if (!std::filesystem::exists(row.path)) {
            std::printf("skipped: %s is missing (tools/install-deps.sh test)\n", row.path);
            continue;
        }
        std::vector<std::string> records = SplitRecords(ReadBytes(row.path));
        // The entity's first P line and line count from its D records.
        int first = 0, count = 0;
        for (size_t i = 0; i + 1 < records.size(); ++i)
            if (records[i].size() >= 80 && records[i][72] == 'D' && std::stoi(records[i].substr(73)) == row.de) {
                ASSERT_EQ(std::stoi(records[i].substr(0, 8)), row.type);
                first = std::stoi(records[i].substr(8, 8));
                count = std::stoi(records[i + 1].substr(24, 8));
            }
        ASSERT_GE(count, 3);
        const int removed = first + 1;
        auto line = std::find_if(records.begin(), records.end(), [&](const std::string& r) {
            return r.size() >= 80 && r[72] == 'P' && std::stoi(r.substr(73)) == removed;
        });
        ASSERT_NE(line, records.end());
        ASSERT_EQ(std::stoi(line->substr(64, 8)), row.de);
        for (bool damage : {false, true}) {
            SCOPED_TRACE(damage ? "a line removed" : "whole");
            std::vector<std::string> lines = records;
            if (damage)
                lines.erase(lines.begin() + (line - records.begin()));
            const std::string path = folder.Path("real.igs");
            WriteBytes(path, Join(lines));
            CRecordingMessageBoxService boxes;
            CMessageBoxServiceScope scope(boxes);
            CIGSFile f;
            std::unique_ptr<CGroupList> list(f.Import(path.c_str()));
            ASSERT_NE(list, nullptr);
            const auto calls = boxes.GetCalls();
            if (!damage) {
                EXPECT_EQ(f.GetFailedCount(), 0);
                EXPECT_TRUE(calls.empty());
                continue;
            }
            EXPECT_EQ(f.GetFailedCount(), 1);
            EXPECT_EQ(f.GetDamagedEntity(), row.de);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].text, "Entity " + std::to_string(row.de) + " (type " + std::to_string(row.type) +
                                         ") damaged at parameter line " + std::to_string(removed) + "; " +
                                         std::to_string(list->GetMembers().GetCount()) + " objects read.");
        }
    }
}
