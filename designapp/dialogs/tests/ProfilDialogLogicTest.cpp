// The profile database dialog's rules without its window: the grid's groups,
// adding, deleting and applying records, and the two flags.
#include "designapp/dialogs/ProfilDialogLogic.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace brontal;
namespace fs = std::filesystem;

namespace {

class ProfilDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name make the path unique, so tests running side by side do
        // not share a database.
        m_path = (fs::temp_directory_path() /
                  ("profil-dialog-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name() + ".bpd"))
                     .string();
        // A file left behind by an aborted run would otherwise be read as existing records.
        fs::remove(m_path);
    }
    void TearDown() override { fs::remove(m_path); }

    static auto Name(const char* name)
    {
        return [name](CString& n, CString&) {
            n = name;
            return true;
        };
    }
    // Selects one record rather than a group. A group is written with the second flag true and
    // index -1.
    static SProfileGridSelection Item(int kind, int index)
    {
        return {true, false, ProfileGroupGridData(kind), index};
    }

    std::string m_path;
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope{boxes};
};

} // namespace

TEST_F(ProfilDialog, FirstStartShowsThreeEmptyGroupsWithoutAMessage)
{
    // A database that does not exist yet is an empty one, not an error.
    CProfilDialogLogic logic(PROFILE_KIND_EXPORT_OPTIONS, m_path.c_str());
    logic.Open();
    EXPECT_TRUE(boxes.GetCalls().empty());
    const auto groups = logic.GridGroups();
    ASSERT_EQ(groups.size(), 3u);
    const char* captions[] = {"Zeichnungs-Layout", "CAD Export Optionen", "Walzsegment Abmessungen"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(groups[size_t(k)].caption, captions[k]);
        EXPECT_EQ(groups[size_t(k)].data, k * 100);
        // The group of the kind the dialog was opened for, here the export options at position 1,
        // is the one that starts expanded.
        EXPECT_EQ(groups[size_t(k)].expanded, k == 1);
        EXPECT_TRUE(groups[size_t(k)].items.empty());
    }
    EXPECT_TRUE(logic.CanAdd());
    EXPECT_EQ(logic.CloseResult(), 0);
}

TEST_F(ProfilDialog, AddStoresTheWorkingRecordOfItsOwnKind)
{
    CProfilDialogLogic logic(PROFILE_KIND_EXPORT_OPTIONS, m_path.c_str());
    logic.Open();
    logic.Database().WorkingExportOptions().m_nNumberFormat = 6;
    CString offeredName;
    // The callback receives the proposed name and description by reference, and whatever it leaves
    // in them is stored with the record.
    ASSERT_TRUE(logic.AddCurrent([&](CString& name, CString& description) {
        offeredName = name;
        EXPECT_FALSE(description.IsEmpty());
        name = "six decimals";
        description = "for the press shop";
        return true;
    }));
    // FormatSummary runs on a copy to reproduce the name that was offered, so the working record
    // is not altered by the check.
    CDocOptions own = logic.Database().WorkingExportOptions();
    own.FormatSummary();
    EXPECT_EQ(offeredName, own.m_strName);
    EXPECT_TRUE(logic.IsAdded());
    EXPECT_EQ(logic.CloseResult(), 1);
    EXPECT_EQ(logic.Database().GetKindCount(PROFILE_KIND_DRAWING_LAYOUT), 0);
    ASSERT_EQ(logic.Database().GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), 1);
    EXPECT_EQ(logic.Database().GetExportOptions(0)->m_nNumberFormat, 6);
    const auto groups = logic.GridGroups();
    ASSERT_EQ(groups[1].items.size(), 1u);
    EXPECT_EQ(groups[1].items[0].name, "six decimals");
    EXPECT_EQ(groups[1].items[0].description, "for the press shop");
    // The group's own data is 100 and its first record has 101, so a record's number never equals
    // that of its group.
    EXPECT_EQ(groups[1].items[0].data, 101);
    // The file holds it: a new dialog reads it back.
    CProfilDialogLogic again(PROFILE_KIND_DRAWING_LAYOUT, m_path.c_str());
    // The second dialog is of another kind yet sees the export record, since one file holds the
    // records of all the kinds.
    again.Open();
    EXPECT_EQ(again.Database().GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), 1);
}

TEST_F(ProfilDialog, EmptyNameAddsNothing)
{
    EXPECT_EQ(ProfileNameResult(""), 0);
    ASSERT_EQ(boxes.GetCalls().size(), 1u);
    EXPECT_EQ(boxes.GetCalls()[0].text, "Ein Profilname ist erforderlich.");
    EXPECT_EQ(ProfileNameResult("x"), 1);

    CProfilDialogLogic logic(PROFILE_KIND_ROLL_DIMENSIONS, m_path.c_str());
    logic.Open();
    // A prompt that returns false is a cancel. Nothing is stored, the added flag stays clear, and
    // not even an empty database file is created.
    EXPECT_FALSE(logic.AddCurrent([](CString&, CString&) { return false; }));
    EXPECT_EQ(logic.Database().GetKindCount(PROFILE_KIND_ROLL_DIMENSIONS), 0);
    EXPECT_FALSE(logic.IsAdded());
    EXPECT_FALSE(fs::exists(m_path));
}

TEST_F(ProfilDialog, ApplyTakesOnlyARecordOfItsOwnKind)
{
    {
        // AddCurrent stores only the dialog's own kind, so the layouts need a dialog of their own.
        // It is finished before the next one opens the file.
        CProfilDialogLogic filler(PROFILE_KIND_DRAWING_LAYOUT, m_path.c_str());
        filler.Open();
        filler.Database().WorkingDrawingLayout().Scale[0] = 0.25;
        ASSERT_TRUE(filler.AddCurrent(Name("layout")));
        ASSERT_TRUE(filler.AddCurrent(Name("layout 2")));
    }
    CProfilDialogLogic logic(PROFILE_KIND_ROLL_DIMENSIONS, m_path.c_str());
    logic.Open();
    logic.Database().WorkingRollDimensions().m_values[0] = 700;
    ASSERT_TRUE(logic.AddCurrent(Name("roll 700")));

    EXPECT_FALSE(logic.ApplySelected({}));                          // nothing selected
    EXPECT_FALSE(logic.ApplySelected({true, true, 200, -1}));       // a group
    EXPECT_FALSE(logic.ApplySelected(Item(PROFILE_KIND_DRAWING_LAYOUT, 0))); // another kind
    EXPECT_FALSE(logic.IsApplied());

    // Clearing the working value first means that the 700 found below can only have come from the
    // stored record.
    logic.Database().WorkingRollDimensions().m_values[0] = 0;
    ASSERT_TRUE(logic.ApplySelected(Item(PROFILE_KIND_ROLL_DIMENSIONS, 0)));
    EXPECT_TRUE(logic.IsApplied());
    EXPECT_EQ(logic.Database().WorkingRollDimensions().m_values[0], 700);
    EXPECT_EQ(logic.Database().WorkingRollDimensions().m_strName, "roll 700");

    // Deleting takes any kind's record, without a question.
    boxes.Clear();
    ASSERT_TRUE(logic.DeleteSelected(Item(PROFILE_KIND_DRAWING_LAYOUT, 0)));
    EXPECT_TRUE(boxes.GetCalls().empty());
    // Deleting closes the gap: "layout 2" moves from index 1 to 0, so an index held from before
    // the deletion then names a different record.
    ASSERT_EQ(logic.Database().GetKindCount(PROFILE_KIND_DRAWING_LAYOUT), 1);
    EXPECT_EQ(logic.Database().GetRecordName(PROFILE_KIND_DRAWING_LAYOUT, 0), "layout 2");
    EXPECT_FALSE(logic.DeleteSelected({true, true, 0, -1}));
}

TEST_F(ProfilDialog, AddIsRefusedAtAHundredRecords)
{
    CProfilDialogLogic logic(PROFILE_KIND_EXPORT_OPTIONS, m_path.c_str());
    logic.Open();
    // The same name is used a hundred times, which also shows that duplicate names are accepted.
    for (int i = 0; i < PROFILE_MAX_RECORDS; ++i) {
        ASSERT_TRUE(logic.CanAdd()) << i;
        ASSERT_TRUE(logic.AddCurrent(Name("set")));
    }
    EXPECT_FALSE(logic.CanAdd());
    EXPECT_TRUE(logic.CanDelete());
    // The prompt would have confirmed, so the refusal comes from the limit and not from the user.
    EXPECT_FALSE(logic.AddCurrent(Name("one too many")));
    EXPECT_EQ(logic.Database().GetKindCount(PROFILE_KIND_EXPORT_OPTIONS), PROFILE_MAX_RECORDS);
    // The other kinds can still take records.
    CProfilDialogLogic layouts(PROFILE_KIND_DRAWING_LAYOUT, m_path.c_str());
    layouts.Open();
    EXPECT_TRUE(layouts.CanAdd());
}

TEST_F(ProfilDialog, DamagedDatabaseCanNeitherAddNorDelete)
{
    {
        // The inner block closes the stream, so the bytes are on disk before Open reads them.
        std::ofstream file(m_path, std::ios::binary);
        const char header[8] = {1, 0, 0, 0, 5, 0, 0, 0}; // five export sets, then nothing
        file.write(header, sizeof header);
    }
    CProfilDialogLogic logic(PROFILE_KIND_EXPORT_OPTIONS, m_path.c_str());
    logic.Open();
    // Records that cannot be read make the database read-only, which bars both adding and deleting
    // and so keeps the file as it was found.
    EXPECT_TRUE(logic.Database().IsReadOnly());
    EXPECT_FALSE(logic.CanAdd());
    EXPECT_FALSE(logic.CanDelete());
}
