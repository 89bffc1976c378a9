// The real program, started as a user starts it: it ends as soon as its
// main window closes, even while the splash picture is still shown.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The splash shows for ten seconds; the program must not wait for it.
constexpr auto kEndWithin = std::chrono::seconds(7);

TEST(ProgramEnd, ClosingTheMainWindowDuringTheSplashEndsTheProgram)
{
    const std::filesystem::path program = std::filesystem::path(PROGRAM_DIR) / "brontal";
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " is not built";
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("brontal-program-end-" + std::to_string(::getpid()));
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config / "Kavul");

    // The start measurement closes the main window at its first idle moment.
    std::vector<std::string> env{"BRONTAL_BENCH=start", "XDG_CONFIG_HOME=" + config.string(), "NO_AT_BRIDGE=1"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("BRONTAL_BENCH=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    // A thread waits for the program's end; the test waits for the thread
    // at most kEndWithin.
    std::future<int> ended = std::async(std::launch::async, [child] {
        int status = 0;
        return waitpid(child, &status, 0) == child ? status : -1;
    });
    if (ended.wait_for(kEndWithin) != std::future_status::ready) {
        kill(child, SIGKILL);
        ended.wait();
        std::filesystem::remove_all(config);
        FAIL() << "the program was still running after its main window closed";
    }
    const int status = ended.get();
    std::filesystem::remove_all(config);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
