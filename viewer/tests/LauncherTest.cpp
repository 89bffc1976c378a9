// The launcher (the file users start): it starts the program file in the
// sub-folder beside it with the same arguments, its own folder named in the
// environment, and malloc's huge pages added to the user's tunables only
// where the kernel gives them on request. The program file here is a
// script that prints what it was given.
#include "viewer/app/LaunchEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

using namespace qap;
namespace fs = std::filesystem;

namespace {

std::string ReadWholeFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class QapLauncher : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(TEST_BINARY_DIR) / "launcher" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / kProgramSubfolder);
        fs::copy_file(LAUNCHER_FILE, m_dir / "qap");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The stand-in program file: prints its arguments and environment.
    void WriteProgram()
    {
        const fs::path program = m_dir / kProgramSubfolder / "qap";
        std::ofstream(program) << "#!/bin/sh\n"
                                  "echo \"args=$*\"\n"
                                  "echo \"folder=${QAP_LAUNCHER_FOLDER-unset}\"\n"
                                  "echo \"tunables=${GLIBC_TUNABLES-unset}\"\n"
                                  "echo \"kept=${QAP_USER_GLIBC_TUNABLES-unset}\"\n";
        fs::permissions(program, fs::perms::owner_all);
    }

    // Runs the launcher with the user's tunables (null: none); its exit code.
    int Run(const char* userTunables)
    {
        std::string command = "env -u GLIBC_TUNABLES -u QAP_USER_GLIBC_TUNABLES -u QAP_LAUNCHER_FOLDER ";
        if (userTunables)
            command += std::string("GLIBC_TUNABLES='") + userTunables + "' ";
        command += "'" + (m_dir / "qap").string() + "' one 'two words' > '" + (m_dir / "out.txt").string()
                   + "' 2> '" + (m_dir / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
};

bool KernelGivesHugePagesOnRequest()
{
    return HugePagesOnlyOnRequest(ReadWholeFile("/sys/kernel/mm/transparent_hugepage/enabled"));
}

} // namespace

TEST_F(QapLauncher, StartsTheProgramFileWithItsFolderAndTheHugePageTunable)
{
    WriteProgram();
    const bool onRequest = KernelGivesHugePagesOnRequest();
    const struct {
        const char* user;
        const char* tunables; // where the kernel gives huge pages on request
        const char* kept;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1", "-"},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1", "glibc.malloc.check=3"},
        // The user's own choice holds.
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0", "unset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user ? c.user : "(unset)");
        ASSERT_EQ(Run(c.user), 0) << ReadWholeFile(m_dir / "err.txt");
        const std::string user = c.user ? c.user : "unset";
        const std::string expected = "args=one two words\nfolder=" + m_dir.string() + "\ntunables="
                                     + (onRequest ? c.tunables : user.c_str()) + "\nkept="
                                     + (onRequest ? c.kept : "unset") + "\n";
        EXPECT_EQ(ReadWholeFile(m_dir / "out.txt"), expected);
    }
}

TEST_F(QapLauncher, WithoutTheProgramFileItSaysWhichFileIsMissing)
{
    EXPECT_EQ(Run(nullptr), 127);
    const std::string error = ReadWholeFile(m_dir / "err.txt");
    EXPECT_NE(error.find((m_dir / kProgramSubfolder / "qap").string()), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(QapLaunchEnvironment, TheStartedProgramGivesTheUserHisTunablesBack)
{
    const struct {
        const char* kept;
        const char* restored; // null: no tunables
    } cases[] = {
        {"-", nullptr},
        {"glibc.malloc.check=3", "glibc.malloc.check=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        setenv(kUserTunablesVariable, c.kept, 1);
        setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
        EXPECT_TRUE(RestoreUserTunables());
        EXPECT_EQ(std::getenv(kUserTunablesVariable), nullptr);
        const char* now = std::getenv("GLIBC_TUNABLES");
        EXPECT_EQ(now ? std::string(now) : std::string("(none)"), c.restored ? c.restored : "(none)");
    }
    // Nothing kept (the program started directly, before its restart):
    // the tunables stay as they are.
    setenv("GLIBC_TUNABLES", "glibc.malloc.check=3", 1);
    EXPECT_FALSE(RestoreUserTunables());
    EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "glibc.malloc.check=3");
    unsetenv("GLIBC_TUNABLES");
}

TEST(QapLaunchEnvironment, TheProgramFolderIsTheLaunchersOrTheInstallationAboveTheProgramFile)
{
    const struct {
        const char* launcher;
        const char* programFile;
        const char* folder;
    } cases[] = {
        {"/opt/qap", "/opt/qap/program/qap", "/opt/qap"},
        {"/somewhere/else", "/opt/qap/program/qap", "/somewhere/else"},
        // Started directly: the installation above the program sub-folder.
        {"", "/opt/qap/program/qap", "/opt/qap"},
        {"", "/opt/qap/qap", "/opt/qap"},
        {"", "/opt/programs/qap", "/opt/programs"},
        {"", "/program/qap", ""},
        {"", "qap", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programFile);
        EXPECT_EQ(ProgramFolder(c.launcher, c.programFile), c.folder);
    }
}
