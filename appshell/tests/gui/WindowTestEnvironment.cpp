/*
 * Runs wxWidgets inside a GoogleTest process without entering its main loop: SetUp starts the
 * toolkit and the application step by step and leaves an event loop active, which Pump then turns
 * by hand. Two flags record that the start succeeded and that the program was ended; neither goes
 * back to false, so a process holds one run. The config folder belongs to that run, and
 * CStderrCapture needs it to exist.
 */
#include "appshell/tests/gui/WindowTestEnvironment.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace guitest {

namespace {

bool g_started = false;
bool g_ended = false;

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_string().c_str(), line) << "wx assertion in " << func << ": " << cond << " " << msg;
}

} // namespace

CRecordingMessageBoxService& Boxes()
{
    static CRecordingMessageBoxService boxes;
    return boxes;
}

std::string ConfigDir()
{
    // The process id keeps simultaneous runs apart: process 4321 uses tests/gui-config-4321.
    static const std::string dir =
        (fs::path(PROGRAM_DIR) / "tests" / ("gui-config-" + std::to_string(getpid()))).string();
    return dir;
}

void Pump()
{
    // Handling one event can queue others, hence several rounds; the fixed number ends the loop
    // even if events keep coming.
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
    }
}

bool HasStarted()
{
    return g_started;
}

bool IsRunning()
{
    return g_started && !g_ended;
}

bool EndRun()
{
    if (!g_started || g_ended)
        return false;
    g_ended = true;
    return true;
}

CStderrCapture::CStderrCapture()
{
    m_path = (fs::path(ConfigDir()) / "stderr.txt").string();
    std::fflush(stderr);
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Redirecting descriptor 2 itself also catches libraries that bypass C++ streams. If the open
    // failed, m_saved stays -1 and the destructor restores nothing.
    m_saved = ::dup(2);
    ::dup2(fd, 2);
    ::close(fd);
}

CStderrCapture::~CStderrCapture()
{
    if (m_saved < 0)
        return;
    std::fflush(stderr);
    ::dup2(m_saved, 2);
    ::close(m_saved);
    // Show the captured text where it would have gone.
    const std::string text = Text();
    if (!text.empty())
        std::fputs(text.c_str(), stderr);
}

std::string CStderrCapture::Text() const
{
    std::fflush(stderr);
    std::ifstream in(m_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CWindowTestEnvironment::SetUp()
{
    ASSERT_TRUE(std::getenv("DISPLAY") && *std::getenv("DISPLAY"))
        << "the window tests need an X display: run them through tools/own-display.sh or under xvfb-run";
    fs::remove_all(ConfigDir());
    fs::create_directories(fs::path(ConfigDir()) / "Kavul");
    setenv("XDG_CONFIG_HOME", ConfigDir().c_str(), 1);
    WriteSettings();

    SetMessageBoxService(&Boxes());
    wxSetAssertHandler(FailOnAssert);
    // Set before wxEntryStart, which would otherwise create an application object itself.
    wxApp::SetInstance(MakeApp());
    int argc = 1; // the program sees no arguments of the test runner
    ASSERT_TRUE(wxEntryStart(argc, m_argv)) << "wxWidgets could not start (no display?)";
    // SetActiveTarget hands back the previous target, now the caller's to delete.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    BeforeStart();
    m_loop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(m_loop);
    ASSERT_TRUE(wxTheApp->CallOnInit()) << "the program did not start";
    AfterStart();
    g_started = true;
    Pump();
}

void CWindowTestEnvironment::TearDown()
{
    ShutDown();
    // Deactivated before deletion, so GetActive() cannot return a dangling loop.
    wxEventLoopBase::SetActive(nullptr);
    delete m_loop;
    if (g_started)
        wxEntryCleanup();
    SetMessageBoxService(nullptr);
    fs::remove_all(ConfigDir());
}

int RunWindowTests(int argc, char** argv, CWindowTestEnvironment* environment)
{
    testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes ownership and deletes the environment, so it must come from new.
    testing::AddGlobalTestEnvironment(environment);
    return RUN_ALL_TESTS();
}

} // namespace guitest
