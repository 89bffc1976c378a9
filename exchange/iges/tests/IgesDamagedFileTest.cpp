// Damaged copies of a generated file of 10,000 records: a broken or missing
// parameter record fails the entity that owns it and nothing else, the
// import reads each record of the file a bounded number of times, and the
// message names the section and number of the record that is bad; and a
// damaged B-rep whose trimming cannot be carried out ends in due time.
#include <gtest/gtest.h>

#include <chrono>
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
    } table[] = {
        {"P1 unreadable", unreadable(1), 0, 0, 1, false},
        {"P101 unreadable", unreadable(101), 100, 100, 101, false},
        {"cut at 95 % between records", cut(whole * 95 / 100), at95, kLines - 1, at95 + 1, true},
        {"cut at 80 % inside a record", cut(whole * 80 / 100 + kRecordBytes / 2), at80, kLines - 1, at80 + 1, true},
        {"P2000 deleted", deleted(2000), 1999, 1999, 2000, false},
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
        EXPECT_EQ(calls[0].text, row.cut ? "The file ends after record " + std::to_string(row.badRecord - 1) +
                                               " of the Parameter section" + read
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
