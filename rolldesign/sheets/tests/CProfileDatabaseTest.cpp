// The profile database: the file layout of new, changed and loaded
// databases, damaged and unreadable files (read-only, never written), full
// tables, failed saves, the grid numbering and the file's place.
#include <gtest/gtest.h>

#include "CProfileDatabase.h"
#include "SheetsTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/TempFile.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace sheets_test;
using brontal::CDocOptions;
namespace fs = std::filesystem;

// Records as the file holds them.
Bytes LayoutRecord(const char* name, const char* description, const CDrawingSetting& s)
{
    // A record in the file is its prefix of mark, name and description, followed by the body in
    // the document layout; the three builders here differ only in the body.
    Bytes out;
    PutDatabasePrefix(out, name, description);
    Append(out, DrawingBody(s));
    return out;
}

Bytes OptionsRecord(const char* name, const char* description, const Bytes& body = DefaultDocOptionsBody())
{
    Bytes out;
    PutDatabasePrefix(out, name, description);
    Append(out, body);
    return out;
}

Bytes RollRecord(const char* name, const char* description, const CWalzenabmessung& r)
{
    Bytes out;
    PutDatabasePrefix(out, name, description);
    Append(out, RollBody(r));
    return out;
}

CWalzenabmessung Roll(double diameter)
{
    CWalzenabmessung r;
    r.m_values[ROLL_DIAMETER] = diameter;
    r.m_flags[1] = 1;
    return r;
}

// A3 upright differs from a default layout in format, orientation and size, so a test using it
// notices when a record is replaced by defaults.
CDrawingSetting A3Portrait()
{
    CDrawingSetting s;
    s.PaperFormat = 2;
    s.Landscape = 0;
    s.PaperWidth = 297;
    s.PaperHeight = 420;
    return s;
}

class ProfileDatabase : public testing::Test {
protected:
    void SetUp() override
    {
        LoadEnglishPack();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process number make the folder unique, so tests running in parallel do not
        // share a database file.
        m_folder = (GetTempFolder() + "/profiledb_" + info->name() + "_" + std::to_string(::getpid())).std();
        // Clears what an aborted run with the same process number may have left; several tests
        // rely on starting without a file.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_path = m_folder + "/Brontal_Profile.bpd";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& call : m_messages.GetCalls())
            texts.push_back(call.text.std());
        return texts;
    }

    // A database over the test's file, loaded.
    std::unique_ptr<CProfileDatabase> Open()
    {
        // The load result is dropped on purpose of the tests that open damaged files: they need
        // the database object afterwards to look at its state.
        auto db = std::make_unique<CProfileDatabase>(m_path.c_str());
        db->LoadDatabase();
        return db;
    }

    std::string m_folder;
    std::string m_path;
    // Must stay declared before the scope below, which refers to it: members are built in this
    // order and destroyed in reverse, so the service outlives its scope.
    CRecordingMessageBoxService m_messages;
    CMessageBoxServiceScope m_messageScope{m_messages};
    ArchiveStateScope m_state;
};

TEST_F(ProfileDatabase, FirstAddCreatesTheFile)
{
    // A database that does not exist yet is an empty one, not an error.
    CProfileDatabase db(m_path.c_str());
    EXPECT_TRUE(db.LoadDatabase());
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(db.IsReadOnly());
    for (int kind = 1; kind <= 3; ++kind)
        EXPECT_EQ(db.GetKindCount(kind), 0);
    // Loading alone must not create the file; the first successful add does.
    EXPECT_FALSE(fs::exists(m_path));

    CString name;
    CString description;
    db.FormatWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, name, description);
    EXPECT_EQ(name, CString("Segmente+Produkte Komplett"));
    ASSERT_TRUE(db.AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "Set A", "first\r\nsecond"));
    EXPECT_TRUE(Messages().empty());

    Bytes expected = DatabaseHeader(0, 1, 0);
    Append(expected, OptionsRecord("Set A", "first\r\nsecond"));
    const Bytes file = ReadFileBytes(m_path);
    EXPECT_EQ(file, expected);
    // Header 102, mark 4, name 1 + 5, description 1 + 13 (the line break counts as two), 100
    // option bytes and 400 bytes of doubles: 626 in all. Each text has one length byte before it.
    EXPECT_EQ(file.size(), 102u + 4 + (1 + 5) + (1 + 13) + 100 + 400);
    EXPECT_EQ(db.GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), 1);
    EXPECT_EQ(db.GetRecordName(PROFILE_KIND_EXPORT_OPTIONS, 0), CString("Set A"));
    EXPECT_EQ(db.GetRecordDescription(PROFILE_KIND_EXPORT_OPTIONS, 0), CString("first\r\nsecond"));

    // The file's folder is made when it is missing.
    const std::string nested = m_folder + "/config/Kavul/Brontal_Profile.bpd";
    CProfileDatabase fresh(nested.c_str());
    // Neither folder of the nested path exists yet, and the add below must make both before it can
    // save.
    fresh.LoadDatabase();
    ASSERT_TRUE(fresh.AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "Set A", "first\r\nsecond"));
    EXPECT_EQ(ReadFileBytes(nested), expected);
}

TEST_F(ProfileDatabase, ExportOptionsWithAnUmlautReachTheFileAsWindows1252)
{
    CProfileDatabase db(m_path.c_str());
    db.LoadDatabase();
    // The right half is chosen because its name contains an umlaut, which takes two bytes in
    // memory and one in the file.
    db.WorkingExportOptions().m_nQuadrants = brontal::QUADRANT_UPPER_RIGHT | brontal::QUADRANT_LOWER_RIGHT;
    CString name;
    CString description;
    db.FormatWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, name, description);
    ASSERT_TRUE(db.AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, name, description));
    const Bytes file = ReadFileBytes(m_path);
    const std::string text(file.begin(), file.end());
    EXPECT_NE(text.find("Segmente+Produkte Rechte H\xE4lfte"), std::string::npos);
    // The two-byte UTF-8 form must not occur anywhere in the file, so a record written without
    // conversion is caught even if another one is right.
    EXPECT_EQ(text.find("\xC3\xA4"), std::string::npos);

    // Loading converts the single byte back, so the name in memory is UTF-8 again.
    const auto again = Open();
    EXPECT_EQ(again->GetRecordName(PROFILE_KIND_EXPORT_OPTIONS, 0), CString("Segmente+Produkte Rechte H\xC3\xA4lfte"));
}

TEST_F(ProfileDatabase, SaveWritesVersionOneAndZeroReservedBytes)
{
    // The header carries version 7 and, from byte 8 on, filler that is not zero. Loading accepts
    // both: no message appears and the database stays writable.
    Bytes file = DatabaseHeader(1, 0, 0, 7);
    std::fill(file.begin() + 8, file.end(), BYTE(0xAA));
    Append(file, LayoutRecord("A3", "", A3Portrait()));
    WriteFileBytes(m_path, file);

    const auto db = Open();
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(db->IsReadOnly());
    ASSERT_EQ(db->GetKindCount(PROFILE_KIND_DRAWING_LAYOUT), 1);
    EXPECT_EQ(DrawingBody(*db->GetDrawingLayout(0)), DrawingBody(A3Portrait()));

    ASSERT_TRUE(db->AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "Set", "d"));
    // Adding an options record rewrites the whole file. The header is built anew with version 1
    // and zeros, so neither the 7 nor the filler survives, while the layout record is carried over
    // unchanged.
    Bytes expected = DatabaseHeader(1, 1, 0);
    Append(expected, LayoutRecord("A3", "", A3Portrait()));
    Append(expected, OptionsRecord("Set", "d"));
    EXPECT_EQ(ReadFileBytes(m_path), expected);
}

TEST_F(ProfileDatabase, DeletingMovesTheRestUp)
{
    Bytes file = DatabaseHeader(1, 0, 3);
    Append(file, LayoutRecord("layout", "", CDrawingSetting()));
    Append(file, RollRecord("A", "first", Roll(300)));
    Append(file, RollRecord("B", "second", Roll(370)));
    Append(file, RollRecord("C", "third", Roll(460)));
    WriteFileBytes(m_path, file);

    const auto db = Open();
    // With three rolls the valid indices are 0 to 2, so 3 is the first one past the end. Refused
    // deletions return false and must not touch the file, which is compared below.
    EXPECT_FALSE(db->DeleteRecord(PROFILE_KIND_ROLL_DIMENSIONS, 3));
    EXPECT_FALSE(db->DeleteRecord(PROFILE_KIND_ROLL_DIMENSIONS, -1));
    EXPECT_FALSE(db->DeleteRecord(PROFILE_KIND_NONE, 0));
    EXPECT_EQ(ReadFileBytes(m_path), file);
    ASSERT_TRUE(db->DeleteRecord(PROFILE_KIND_ROLL_DIMENSIONS, 0));
    EXPECT_TRUE(Messages().empty());

    Bytes expected = DatabaseHeader(1, 0, 2);
    Append(expected, LayoutRecord("layout", "", CDrawingSetting()));
    Append(expected, RollRecord("B", "second", Roll(370)));
    Append(expected, RollRecord("C", "third", Roll(460)));
    EXPECT_EQ(ReadFileBytes(m_path), expected);
    ASSERT_EQ(db->GetKindCount(PROFILE_KIND_ROLL_DIMENSIONS), 2);
    EXPECT_EQ(db->GetRecordName(PROFILE_KIND_ROLL_DIMENSIONS, 0), CString("B"));
    // After "A" is gone, "C" has moved from index 2 to 1, and index 2 now gives a null pointer.
    // Indices that a caller kept from before a deletion are no longer valid.
    EXPECT_EQ(db->GetRollDimensions(1)->m_values[ROLL_DIAMETER], 460.0);
    EXPECT_EQ(db->GetRollDimensions(2), nullptr);
}

TEST_F(ProfileDatabase, RecordsLieInKindOrder)
{
    CProfileDatabase db(m_path.c_str());
    db.LoadDatabase();
    // The working records are filled first; each add then stores the one of its kind under the
    // given name and description.
    db.WorkingRollDimensions() = Roll(560);
    db.WorkingDrawingLayout() = A3Portrait();
    db.WorkingExportOptions().m_nContent = brontal::EXPORT_SEGMENTS;
    // Records are added in the order roll, layout, options, but the file groups them by kind:
    // layouts, options, rolls. Within a kind they keep the order in which they were added.
    ASSERT_TRUE(db.AddWorkingRecord(PROFILE_KIND_ROLL_DIMENSIONS, "roll", "3"));
    ASSERT_TRUE(db.AddWorkingRecord(PROFILE_KIND_DRAWING_LAYOUT, "layout", "1"));
    ASSERT_TRUE(db.AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "options", "2"));
    // Adding does not use up the working record: the second set has the same body as the first and
    // differs only in its texts.
    ASSERT_TRUE(db.AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "options 2", ""));
    // Kinds run from 1 to 3; 4 is refused and leaves no trace in the file compared below.
    EXPECT_FALSE(db.AddWorkingRecord(4, "none", ""));

    Bytes expected = DatabaseHeader(1, 2, 1);
    Append(expected, LayoutRecord("layout", "1", A3Portrait()));
    Bytes options = DefaultDocOptionsBody();
    // Byte 0 of the options body is the content, here 1 for segments.
    options[0] = 1;
    Append(expected, OptionsRecord("options", "2", options));
    Append(expected, OptionsRecord("options 2", "", options));
    Append(expected, RollRecord("roll", "3", Roll(560)));
    EXPECT_EQ(ReadFileBytes(m_path), expected);
    EXPECT_EQ(db.GetKindCount(PROFILE_KIND_DRAWING_LAYOUT), 1);
    EXPECT_EQ(db.GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), 2);
    EXPECT_EQ(db.GetKindCount(PROFILE_KIND_ROLL_DIMENSIONS), 1);
}

TEST_F(ProfileDatabase, LayoutsLoadInTheCurrentLayoutAfterAnOlderDocument)
{
    // A document of version 275 was just read: its layout had the older
    // paper block, and the layout class is in the document mode.
    g_FileVersion = 275;
    CDrawingSetting fromDocument;
    // The older paper block is two bytes in place of the current 18 at the start of the body. Its
    // format 3 is read as format 4 in the current numbering.
    Bytes old = {3, 1};
    const Bytes body = DrawingBody(CDrawingSetting());
    old.insert(old.end(), body.begin() + 18, body.end());
    LoadRecord(fromDocument, old);
    ASSERT_EQ(fromDocument.PaperFormat, 4);

    CDrawingSetting custom;
    // A custom format depends on its stored size of 500 by 400, so the record comes back right
    // only if the load uses the current paper block, although the file version is still 275.
    custom.PaperFormat = PAPER_FORMAT_CUSTOM;
    custom.PaperWidth = 500;
    custom.PaperHeight = 400;
    Bytes file = DatabaseHeader(1, 0, 0);
    Append(file, LayoutRecord("custom", "", custom));
    WriteFileBytes(m_path, file);

    const auto db = Open();
    EXPECT_FALSE(db->IsDamaged());
    ASSERT_EQ(db->GetKindCount(PROFILE_KIND_DRAWING_LAYOUT), 1);
    EXPECT_EQ(DrawingBody(*db->GetDrawingLayout(0)), DrawingBody(custom));
    // Loading switches all three record classes to the database layout and leaves them there, so
    // code that archives a document afterwards has to set its own mode first.
    EXPECT_EQ(CDrawingSetting::GetProfileMode(), SETTINGS_ARCHIVE_DATABASE);
    EXPECT_EQ(CDocOptions::GetProfileMode(), SETTINGS_ARCHIVE_DATABASE);
    EXPECT_EQ(GetRollDimensionArchiveMode(), ROLL_ARCHIVE_DATABASE);
}

TEST_F(ProfileDatabase, FixtureReadsAsItsLayoutSays)
{
    const Bytes fixture = ReadFileBytes(std::string(TEST_DATA_DIR) + "/three_kinds.bpd");
    WriteFileBytes(m_path, fixture);
    const auto db = Open();
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(db->IsReadOnly());
    // Writing the loaded records again gives the fixture byte for byte, so nothing was lost or
    // altered in reading.
    EXPECT_EQ(db->GetDatabaseBytes(), fixture);

    // The same from memory.
    CProfileDatabase inMemory(m_path.c_str());
    CMemFile file(fixture);
    // Loading from memory must give the same result as loading from the path, and it may not leave
    // the database read-only.
    inMemory.LoadDatabaseFrom(file);
    EXPECT_FALSE(inMemory.IsReadOnly());
    EXPECT_EQ(inMemory.GetDatabaseBytes(), fixture);

    ASSERT_EQ(db->GetKindCount(PROFILE_KIND_DRAWING_LAYOUT), 1);
    EXPECT_EQ(db->GetRecordName(PROFILE_KIND_DRAWING_LAYOUT, 0), CString("A3 portrait"));
    EXPECT_EQ(db->GetRecordDescription(PROFILE_KIND_DRAWING_LAYOUT, 0), CString("ISO A3\r\nportrait"));
    EXPECT_EQ(DrawingBody(*db->GetDrawingLayout(0)), DrawingBody(A3Portrait()));

    ASSERT_EQ(db->GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), 1);
    EXPECT_EQ(db->GetRecordName(PROFILE_KIND_EXPORT_OPTIONS, 0), CString("Segmente Rechte H\xC3\xA4lfte"));
    CDocOptions options;
    options.m_nContent = brontal::EXPORT_SEGMENTS;
    options.m_nQuadrants = 6;
    options.m_nStlFormat = 1;
    options.m_dSpacing = 100;
    options.m_dMeshTolerance = 0.05;
    options.m_dMeshMaxLength = 500;
    // The comparison leaves the name out, which is why the name is checked separately above.
    EXPECT_TRUE(db->GetExportOptions(0)->IsEqual(options));

    ASSERT_EQ(db->GetKindCount(PROFILE_KIND_ROLL_DIMENSIONS), 1);
    CWalzenabmessung roll;
    roll.m_flags[0] = 1;
    roll.m_values[ROLL_DIAMETER] = 460;
    roll.m_values[ROLL_BORE_DIAMETER] = 240;
    roll.m_values[ROLL_GAP] = 3;
    EXPECT_TRUE(db->GetRollDimensions(0)->Equals(roll));
    EXPECT_EQ(db->GetRecordName(PROFILE_KIND_ROLL_DIMENSIONS, 0), CString("Walze_460"));

    // Handing a record back into the working record of its kind.
    EXPECT_TRUE(db->ApplyRecord(PROFILE_KIND_ROLL_DIMENSIONS, 0));
    EXPECT_TRUE(db->WorkingRollDimensions().Equals(roll));
    EXPECT_EQ(db->WorkingRollDimensions().m_strName, CString("Walze_460"));
    EXPECT_TRUE(db->ApplyRecord(PROFILE_KIND_DRAWING_LAYOUT, 0));
    EXPECT_EQ(db->WorkingDrawingLayout().Name, CString("A3 portrait"));
    // There is one options record, so index 1 is past the end. The refusal must leave the working
    // options at their defaults, as the last check confirms.
    EXPECT_FALSE(db->ApplyRecord(PROFILE_KIND_EXPORT_OPTIONS, 1));
    EXPECT_FALSE(db->ApplyRecord(PROFILE_KIND_NONE, 0));
    EXPECT_TRUE(db->WorkingExportOptions().IsEqual(CDocOptions()));
}

// A broken database file together with the number of records of each kind that can still be shown
// after loading it.
struct DamagedCase {
    const char* what;
    Bytes file;
    int layouts;
    int options;
    int rolls;
};

std::vector<DamagedCase> DamagedFiles()
{
    std::vector<DamagedCase> cases;
    {
        // Count 101 with 101 records, then a roll record: 100 are held.
        Bytes file = DatabaseHeader(0, 101, 1);
        for (int i = 0; i < 101; ++i)
            Append(file, OptionsRecord(("set " + std::to_string(i)).c_str(), ""));
        // The reader has to step over the 101st options record although it does not keep it. If it
        // stopped at 100, it would take that record's bytes for the roll, and the roll count would
        // not be 1.
        Append(file, RollRecord("roll", "", Roll(300)));
        cases.push_back({"count 101 of 101 records", file, 0, 100, 1});
    }
    {
        Bytes file = DatabaseHeader(101, 0, 0);
        // The file ends long before the announced count is reached; the three records that are
        // complete are kept.
        for (int i = 0; i < 3; ++i)
            Append(file, LayoutRecord("layout", "", CDrawingSetting()));
        cases.push_back({"count 101 of 3 records", file, 3, 0, 0});
    }
    {
        Bytes file = DatabaseHeader(1, 3, 0);
        Append(file, LayoutRecord("layout", "", CDrawingSetting()));
        for (int i = 0; i < 3; ++i)
            Append(file, OptionsRecord("set", "d"));
        // Each options record here takes 4 + 4 + 2 + 500 = 510 bytes. Cutting 250 leaves the third
        // with 260, so it is dropped and two remain.
        file.resize(file.size() - 250);
        cases.push_back({"cut inside the third record", file, 1, 2, 0});
    }
    {
        Bytes file = DatabaseHeader(0, 1, 0);
        Bytes record = OptionsRecord("set", "");
        record[4] = 0xFF; // name length: 0xFF, then a word 0xFFFF and a huge double word
        // The length now reads 0x7FFFFFFF, about two thousand million characters. The load has to
        // end as damaged with no record kept, not with an attempt to use that length.
        record.insert(record.begin() + 5, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
        Append(file, record);
        cases.push_back({"name longer than the file", file, 0, 0, 0});
    }
    const Bytes header = DatabaseHeader(0, 0, 0);
    cases.push_back({"header cut short", Bytes(header.begin(), header.begin() + 50), 0, 0, 0});
    // An empty file counts as damaged, unlike a missing one, which is an empty database that can
    // be written.
    cases.push_back({"empty file", Bytes(), 0, 0, 0});
    return cases;
}

TEST_F(ProfileDatabase, DamagedFilesAreReadOnly)
{
    for (const DamagedCase& c : DamagedFiles()) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(m_path, c.file);
        m_messages.Clear();
        const auto db = Open();
        // Loading reports the damage exactly once, however many records are lost.
        EXPECT_EQ(Messages(), std::vector<std::string>{PROFILE_MSG_DAMAGED});
        EXPECT_TRUE(db->IsDamaged());
        EXPECT_TRUE(db->IsReadOnly());
        EXPECT_EQ(db->GetKindCount(PROFILE_KIND_DRAWING_LAYOUT), c.layouts);
        EXPECT_EQ(db->GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), c.options);
        EXPECT_EQ(db->GetKindCount(PROFILE_KIND_ROLL_DIMENSIONS), c.rolls);
        if (c.options) {
            // The last record kept must be a complete one and not the remains of a cut one.
            EXPECT_EQ(db->GetRecordName(PROFILE_KIND_EXPORT_OPTIONS, c.options - 1).Left(3), CString("set"));
        }

        m_messages.Clear();
        EXPECT_FALSE(db->AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "new", ""));
        // Counts the expected refusals: one for the add above and one for each kind that holds a
        // record to delete. The direct save adds one more message, so the first case, with options
        // and rolls, expects four.
        size_t refusals = 1;
        for (int kind = 1; kind <= 3; ++kind) {
            if (db->GetKindCount(kind)) {
                EXPECT_FALSE(db->DeleteRecord(kind, 0));
                ++refusals;
            }
        }
        EXPECT_FALSE(db->SaveDatabase());
        EXPECT_EQ(Messages(), std::vector<std::string>(refusals + 1, PROFILE_MSG_DAMAGED));
        // Refused changes must not alter the tables in memory either; otherwise the display would
        // differ from the file, which is compared last.
        EXPECT_EQ(db->GetKindCount(PROFILE_KIND_DRAWING_LAYOUT), c.layouts);
        EXPECT_EQ(db->GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), c.options);
        EXPECT_EQ(db->GetKindCount(PROFILE_KIND_ROLL_DIMENSIONS), c.rolls);
        EXPECT_EQ(ReadFileBytes(m_path), c.file);
    }
}

TEST_F(ProfileDatabase, AnExistingDatabaseThatCannotBeReadIsNeverReplaced)
{
    // A folder at the path exists but cannot be read as a file, which the database must tell apart
    // from a file that is missing.
    fs::create_directories(m_path); // something unreadable in the database's place
    CProfileDatabase db(m_path.c_str());
    EXPECT_FALSE(db.LoadDatabase());
    EXPECT_TRUE(db.IsReadOnly());
    // Only the message of the refused add is checked here, not what loading reported.
    m_messages.Clear();
    EXPECT_FALSE(db.AddWorkingRecord(PROFILE_KIND_DRAWING_LAYOUT, "new", ""));
    EXPECT_EQ(Messages(), std::vector<std::string>{PROFILE_MSG_UNREADABLE});
    EXPECT_TRUE(fs::is_directory(m_path));
}

TEST_F(ProfileDatabase, AFullKindRefusesToGrow)
{
    Bytes file = DatabaseHeader(0, 100, 0);
    for (int i = 0; i < 100; ++i)
        Append(file, OptionsRecord(("set " + std::to_string(i)).c_str(), ""));
    WriteFileBytes(m_path, file);
    const auto db = Open();
    EXPECT_FALSE(db->IsReadOnly());
    ASSERT_EQ(db->GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), 100);
    EXPECT_EQ(db->GetRecordName(PROFILE_KIND_EXPORT_OPTIONS, 99), CString("set 99"));

    // The add is refused before anything changes: one message, still 100 records and the same
    // file. Being full does not make the database read-only.
    EXPECT_FALSE(db->AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "one more", ""));
    EXPECT_EQ(Messages(), std::vector<std::string>{PROFILE_MSG_FULL});
    EXPECT_EQ(db->GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), 100);
    EXPECT_EQ(ReadFileBytes(m_path), file);

    // The other kinds still take records, and a freed place takes one.
    EXPECT_TRUE(db->AddWorkingRecord(PROFILE_KIND_DRAWING_LAYOUT, "layout", ""));
    // Deleting index 0 moves the other 99 up, so the record added next takes index 99 instead of
    // the freed front place.
    EXPECT_TRUE(db->DeleteRecord(PROFILE_KIND_EXPORT_OPTIONS, 0));
    EXPECT_TRUE(db->AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "one more", ""));
    EXPECT_EQ(db->GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), 100);
    EXPECT_EQ(db->GetRecordName(PROFILE_KIND_EXPORT_OPTIONS, 99), CString("one more"));
    EXPECT_EQ(Open()->GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), 100);
}

// Limits the size of files that this process writes, for one scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Writing beyond the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with an error that the code under test can handle.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard limit stays, because an ordinary process could
        // not raise it again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handler, so there is no moment in which a write
        // could hit the low limit with the default action in force.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore limit and handler a second time, possibly in the middle of another
    // scope.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

TEST_F(ProfileDatabase, AFailedSaveLeavesThePreviousFile)
{
    Bytes file = DatabaseHeader(0, 2, 0);
    Append(file, OptionsRecord("one", ""));
    Append(file, OptionsRecord("two", ""));
    WriteFileBytes(m_path, file);
    const auto db = Open();
    ASSERT_EQ(db->GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), 2);

    {
        // The new file stops growing half-way through the first record.
        FileSizeLimit limit(400);
        // The add returns true although saving fails: the record is in memory, and only the
        // message tells of the failure. Callers cannot take the result as proof that the file was
        // written.
        EXPECT_TRUE(db->AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "three", ""));
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unable to open file\n"});
    EXPECT_EQ(ReadFileBytes(m_path), file);
    EXPECT_EQ(db->GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), 3);
    // The folder holds nothing but the old database, so a partly written new file must be removed
    // after the failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1); // no scraps

    // A folder that cannot be made: nothing is written anywhere.
    const std::string blocked = m_folder + "/Brontal_Profile.bpd/sub/Brontal_Profile.bpd";
    CProfileDatabase elsewhere(blocked.c_str());
    elsewhere.LoadDatabase();
    m_messages.Clear();
    EXPECT_TRUE(elsewhere.AddWorkingRecord(PROFILE_KIND_DRAWING_LAYOUT, "x", ""));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unable to open file\n"});
    EXPECT_EQ(ReadFileBytes(m_path), file);

    // The next save that succeeds writes the change kept in memory.
    ASSERT_TRUE(db->DeleteRecord(PROFILE_KIND_EXPORT_OPTIONS, 0));
    Bytes expected = DatabaseHeader(0, 2, 0);
    Append(expected, OptionsRecord("two", ""));
    Append(expected, OptionsRecord("three", ""));
    EXPECT_EQ(ReadFileBytes(m_path), expected);
}

TEST_F(ProfileDatabase, EveryPrefixOfAValidDatabaseLoads)
{
    Bytes file = DatabaseHeader(1, 2, 1);
    Append(file, LayoutRecord("layout", "with a description", CDrawingSetting()));
    Append(file, OptionsRecord("one", ""));
    Append(file, OptionsRecord("two", "d"));
    Append(file, RollRecord("roll", "", Roll(850)));
    int previous = 0;
    // Starts at 0 and includes the full size, so the empty file and the complete one are both
    // covered.
    for (size_t n = 0; n <= file.size(); ++n) {
        SCOPED_TRACE(n);
        WriteFileBytes(m_path, Bytes(file.begin(), file.begin() + std::ptrdiff_t(n)));
        CProfileDatabase db(m_path.c_str());
        ASSERT_NO_THROW(db.LoadDatabase());
        // Any missing byte, even the very last, marks the database as damaged; only the full
        // length counts as intact.
        EXPECT_EQ(db.IsDamaged(), n < file.size());
        int records = 0;
        for (int kind = 1; kind <= 3; ++kind)
            records += db.GetKindCount(kind);
        // A longer prefix can complete another record but never lose one, so the number of records
        // may not fall from one length to the next.
        EXPECT_GE(records, previous);
        previous = records;
    }
    // One layout, two option sets and one roll; this also shows that the loop did not pass with
    // empty tables throughout.
    EXPECT_EQ(previous, 4);
}

TEST_F(ProfileDatabase, GridNumberingAndSelection)
{
    struct Item {
        int kind;
        int index;
        int data;
    };
    // A group has the number (kind - 1) * 100, and an item its group's number + index + 1. Index 4
    // of kind 3 gives 200 + 4 + 1 = 205.
    const Item items[] = {{1, -1, 0}, {2, -1, 100}, {3, -1, 200}, {1, 0, 1}, {1, 98, 99}, {2, 0, 101}, {3, 4, 205}};
    for (const Item& i : items) {
        SCOPED_TRACE(testing::Message() << i.kind << " " << i.index);
        EXPECT_EQ(i.index < 0 ? ProfileGroupGridData(i.kind) : ProfileItemGridData(i.kind, i.index), i.data);
    }

    struct Selection {
        const char* what;
        SProfileGridSelection selection;
        int kind;
        int index;
    };
    // The third value is the number of the group and the fourth the position within it. The layout
    // at index 99 has item number 100, the same as the options group, so kind and index must come
    // from these two values and not from the item number. A selected group gives no kind and index
    // -1.
    const Selection selections[] = {
        {"nothing", {false, false, 0, -1}, 0, -1},
        {"a group", {true, true, 100, -1}, 0, -1},
        {"first layout", {true, false, 0, 0}, 1, 0},
        {"last layout (item data 100)", {true, false, 0, 99}, 1, 99},
        {"an option set", {true, false, 100, 7}, 2, 7},
        {"a roll set", {true, false, 200, 3}, 3, 3},
    };
    for (const Selection& s : selections) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(GetSelectedKind(s.selection), s.kind);
        EXPECT_EQ(GetSelectedIndex(s.selection), s.index);
    }
}

// Sets an environment variable for one scope.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied into a string, because the pointer from getenv may become
        // invalid once the variable is changed below.
        if (const char* old = std::getenv(name))
            m_old = old;
        // A null value removes the variable, while an empty string sets it to empty; the path test
        // needs both.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope()
    {
        // An empty optional means that the variable was not set before, so it is removed again
        // rather than left as an empty string.
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

TEST_F(ProfileDatabase, LivesInTheUsersConfigurationFolder)
{
    EnvScope home("HOME", "/home/tester");
    struct Case {
        const char* xdg;
        const char* path;
    };
    // An absolute folder is used, with its trailing slashes dropped. A relative, empty or unset
    // value falls back to .config under HOME.
    const Case cases[] = {
        {"/data/config", "/data/config/Kavul/Brontal_Profile.bpd"},
        {"/data/config//", "/data/config/Kavul/Brontal_Profile.bpd"},
        {"relative/config", "/home/tester/.config/Kavul/Brontal_Profile.bpd"},
        {"", "/home/tester/.config/Kavul/Brontal_Profile.bpd"},
        {nullptr, "/home/tester/.config/Kavul/Brontal_Profile.bpd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        // Lives for one pass of the loop, so each case starts from the variable's original state.
        EnvScope xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(GetProfileDatabasePath(), CString(c.path));
        // A database made without a path must use the same place as the free function.
        EXPECT_EQ(CProfileDatabase().GetPath(), CString(c.path));
    }
}

} // namespace
