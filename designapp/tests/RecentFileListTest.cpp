// The recent-file list shared by two running copies of the program: each
// copy writes its change at once, merged with what the other stored.
#include "appshell/CRecentFileList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using brontal::CRecentFileList;
using List = std::vector<std::string>;

namespace {

// Upper limit handed to Merge, Read and Add throughout. A new entry on top of six stored ones
// makes seven, so the oldest one at the end drops out.
constexpr size_t kMax = 6;

// One profile file, read and written by two profile users (two copies of
// the program).
class RecentFileListOfTwoCopies : public testing::Test {
protected:
    // The process id and the test name make the path unique, so tests running at the same time do
    // not share a file. A leftover of an earlier process with the same id is removed first. Both
    // profiles then point at the one file, which is what makes them two copies of the program.
    void SetUp() override
    {
        m_path = std::filesystem::temp_directory_path()
            / ("recent-" + std::to_string(getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini");
        std::filesystem::remove(m_path);
        for (auto& copy : m_copies) {
            copy = std::make_unique<CProfile>();
            copy->SetFilePath(m_path.c_str());
        }
    }
    // Removing a file that does not exist is no error here, so this also works for a test that
    // left no lock file.
    void TearDown() override
    {
        std::filesystem::remove(m_path);
        std::filesystem::remove(m_path.string() + ".lock");
    }
    // The index must be 0 or 1.
    CProfile& Copy(int which) { return *m_copies[size_t(which)]; }
    // Writes File1, File2 and so on directly, past Add, so nothing is merged. Entries with higher
    // numbers from an earlier call stay, which is why a caller that stores several lists in turn
    // must clear the section first.
    void Store(const List& list)
    {
        for (size_t i = 0; i < list.size(); ++i)
            Copy(0).WriteProfileString(CRecentFileList::kSection, ("File" + std::to_string(i + 1)).c_str(),
                                       list[i].c_str());
    }

    std::filesystem::path m_path;
    std::unique_ptr<CProfile> m_copies[2];
};

} // namespace

// Merge works on plain lists, so the order, the limit and the dropping of repeats are tested here
// without a profile.
TEST(RecentFileList, MergePutsTheNewEntryFirstWithoutRepeats)
{
    struct Case {
        const char* name;
        std::string newest;
        List stored;
        List merged;
    };
    const Case cases[] = {
        {"empty store", "/p/a.prj", {}, {"/p/a.prj"}},
        {"new on top", "/p/a.prj", {"/p/b.prj", "/p/c.prj"}, {"/p/a.prj", "/p/b.prj", "/p/c.prj"}},
        {"known entry moves up", "/p/c.prj", {"/p/a.prj", "/p/b.prj", "/p/c.prj"}, {"/p/c.prj", "/p/a.prj", "/p/b.prj"}},
        {"six at most", "/p/n.prj", {"1", "2", "3", "4", "5", "6"}, {"/p/n.prj", "1", "2", "3", "4", "5"}},
        {"the sixth moves up, none lost", "6", {"1", "2", "3", "4", "5", "6"}, {"6", "1", "2", "3", "4", "5"}},
        {"empty and repeated stored entries dropped", "a", {"", "b", "b", "", "c"}, {"a", "b", "c"}},
        {"no new entry", "", {"a", "b"}, {"a", "b"}},
        {"other case is another file", "/p/A.prj", {"/p/a.prj"}, {"/p/A.prj", "/p/a.prj"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CRecentFileList::Merge(c.newest, c.stored, kMax), c.merged);
    }
}

// Runs a series of Add calls, each through one of the two copies. In the take-turns case the list
// goes from 1, 2 to a, 1, 2, then b, a, 1, 2, and the last step lifts 2 to the top: 2, b, a, 1.
TEST_F(RecentFileListOfTwoCopies, EachCopyKeepsTheOthersEntries)
{
    struct Step {
        int copy;
        const char* path;
    };
    struct Case {
        const char* name;
        List stored;
        std::vector<Step> steps;
        List result;
    };
    const Case cases[] = {
        {"A opens, then B opens", {}, {{0, "/a.prj"}, {1, "/b.prj"}}, {"/b.prj", "/a.prj"}},
        {"B opens what A opened", {"/x.prj"}, {{0, "/a.prj"}, {1, "/a.prj"}}, {"/a.prj", "/x.prj"}},
        {"A and B take turns",
         {"/1.prj", "/2.prj"},
         {{0, "/a.prj"}, {1, "/b.prj"}, {0, "/2.prj"}},
         {"/2.prj", "/b.prj", "/a.prj", "/1.prj"}},
        {"a full list stays at six",
         {"/1", "/2", "/3", "/4", "/5", "/6"},
         {{0, "/a"}, {1, "/b"}},
         {"/b", "/a", "/1", "/2", "/3", "/4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null entry name deletes the whole section. Without this the first case would leave
        // File2 = /a.prj behind, and the second case, which stores only File1, would start with
        // two entries.
        Copy(0).WriteProfileString(CRecentFileList::kSection, nullptr, nullptr);
        Store(c.stored);
        // Both copies read the list at their start.
        EXPECT_EQ(CRecentFileList::Read(Copy(0), kMax), c.stored);
        // With both copies having read the old list, an Add that relied on that reading would lose
        // the entry the other copy wrote since.
        EXPECT_EQ(CRecentFileList::Read(Copy(1), kMax), c.stored);
        // Keeps what the final Add returned, which must be the same list that the profile then
        // holds.
        List last;
        for (const Step& step : c.steps)
            last = CRecentFileList::Add(Copy(step.copy), step.path, kMax);
        EXPECT_EQ(last, c.result);
        // What the other copy and a later start read.
        EXPECT_EQ(CRecentFileList::Read(Copy(0), kMax), c.result);
        // A new profile object has read nothing before, so it shows what really reached the file.
        CProfile restarted;
        restarted.SetFilePath(m_path.c_str());
        EXPECT_EQ(CRecentFileList::Read(restarted, kMax), c.result);
        // The number just behind the list must be absent: File7 for a full list of six. The dash
        // comes back only when there is no such entry.
        EXPECT_EQ(restarted.GetProfileString(CRecentFileList::kSection,
                                             ("File" + std::to_string(c.result.size() + 1)).c_str(), "-"),
                  "-");
    }
}

// Only File2 and File5 are stored at first. Add puts the new entry before them and numbers all
// three from 1 without gaps, while values that are not list entries must survive the rewriting.
TEST_F(RecentFileListOfTwoCopies, GapsCloseAndOtherValuesOfTheSectionStay)
{
    Copy(0).WriteProfileString(CRecentFileList::kSection, "File2", "/b.prj");
    Copy(0).WriteProfileString(CRecentFileList::kSection, "File5", "/e.prj");
    Copy(0).WriteProfileInt(CRecentFileList::kSection, "Count", 7);
    Copy(0).WriteProfileString(CRecentFileList::kSection, "Note", "kept");
    Copy(0).WriteProfileString("Font", "FaceName", "Arial");
    // The values were written through copy 0 and the entry is added through copy 1, so the merge
    // has to see the other copy's writes.
    EXPECT_EQ(CRecentFileList::Add(Copy(1), "/a.prj", kMax), (List{"/a.prj", "/b.prj", "/e.prj"}));
    CProfile& after = Copy(0);
    EXPECT_EQ(after.GetProfileString(CRecentFileList::kSection, "File1"), "/a.prj");
    EXPECT_EQ(after.GetProfileString(CRecentFileList::kSection, "File2"), "/b.prj");
    EXPECT_EQ(after.GetProfileString(CRecentFileList::kSection, "File3"), "/e.prj");
    // The entry that moved from File5 to File3 must be deleted at its old number. The value type
    // tells a missing value from an empty one, which a string read could not.
    EXPECT_EQ(after.GetValueType(CRecentFileList::kSection, "File5"), REG_NONE);
    EXPECT_EQ(after.GetProfileInt(CRecentFileList::kSection, "Count", 0), 7u);
    EXPECT_EQ(after.GetProfileString(CRecentFileList::kSection, "Note"), "kept");
    EXPECT_EQ(after.GetProfileString("Font", "FaceName"), "Arial");
}

// A child process adds an entry and dies by a signal; the parent then looks for that entry in the
// file.
TEST_F(RecentFileListOfTwoCopies, ACopyEndedBySigtermKeepsWhatItWrote)
{
    Store({"/x.prj"});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CProfile copy;
        copy.SetFilePath(m_path.c_str());
        CRecentFileList::Add(copy, "/killed.prj", kMax);
        // The default action of SIGTERM ends the process without running destructors or exit
        // handlers, so only what Add itself brought to the file can be found later.
        raise(SIGTERM);
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Shows that the child died by the signal and did not get as far as the _exit call, which
    // would make the test meaningless.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(CRecentFileList::Read(Copy(1), kMax), (List{"/killed.prj", "/x.prj"}));
}
