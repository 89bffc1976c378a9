// Test program for the windows of the design program. Every test runs the
// real start-up in this process under an X display (xvfb-run); without a
// display the tests fail. Settings go to a fresh folder, wx logs to stderr,
// a failed wx assertion fails the test, and message boxes are recorded.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CMainFrame.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CommandIds.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace guitest {

CRecordingMessageBoxService& Boxes()
{
    static CRecordingMessageBoxService boxes;
    return boxes;
}

std::string ConfigDir()
{
    static const std::string dir =
        (fs::path(PROGRAM_DIR) / "tests" / ("gui-config-" + std::to_string(getpid()))).string();
    return dir;
}

brontal::CBrontalApp& App()
{
    return *static_cast<brontal::CBrontalApp*>(wxTheApp);
}

brontal::CMainFrame& Frame()
{
    return *App().GetMainFrame();
}

void Pump()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
    }
}

wxDocument* NewDocument()
{
    wxCommandEvent newDoc(wxEVT_MENU, brontal::WxId(brontal::ID_FILE_NEW));
    Frame().ProcessWindowEvent(newDoc);
    Pump();
    const wxDocVector docs = Frame().GetDocumentManager()->GetDocumentsVector();
    return docs.empty() ? nullptr : docs.back();
}

void CloseDocuments()
{
    Frame().GetDocumentManager()->CloseDocuments(true);
    Pump();
}

CStderrCapture::CStderrCapture()
{
    m_path = (fs::path(ConfigDir()) / "stderr.txt").string();
    std::fflush(stderr);
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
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

static bool g_started = false;
static bool g_ended = false;

bool HasStarted()
{
    return g_started;
}

bool IsRunning()
{
    return g_started && !g_ended;
}

void ShutDown()
{
    if (!g_started || g_ended)
        return;
    g_ended = true;
    brontal::CSplashWnd::Hide();
    if (App().GetMainFrame())
        App().GetMainFrame()->Close(true);
    Pump();
    wxTheApp->OnExit();
}

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion in " << func << ": " << cond << " " << msg;
}

class WxEnvironment : public testing::Environment {
public:
    WxEnvironment(int argc, char** argv) : m_argc(argc), m_argv(argv) {}

    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("DISPLAY") && *std::getenv("DISPLAY"))
            << "the window tests need an X display: run them under xvfb-run";

        // Fresh settings: no tip of the day at start.
        fs::remove_all(ConfigDir());
        fs::create_directories(fs::path(ConfigDir()) / "Kavul");
        setenv("XDG_CONFIG_HOME", ConfigDir().c_str(), 1);
        std::ofstream(fs::path(ConfigDir()) / "Kavul" / "designapp_gui_tests.ini")
            << "[Tip]\nStartUp=dword:00000001\n";

        SetMessageBoxService(&Boxes());
        wxSetAssertHandler(FailOnAssert);
        wxApp::SetInstance(new brontal::CBrontalApp);
        int argc = 1; // the program sees no arguments of the test runner
        ASSERT_TRUE(wxEntryStart(argc, m_argv)) << "wxWidgets could not start (no display?)";
        delete wxLog::SetActiveTarget(new wxLogStderr);
        App().SetProgramDir(PROGRAM_DIR);
        m_loop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(m_loop);
        ASSERT_TRUE(wxTheApp->CallOnInit()) << "the program did not start";
        g_started = true;
        Pump();
    }

    void TearDown() override
    {
        ShutDown();
        wxEventLoopBase::SetActive(nullptr);
        delete m_loop;
        if (g_started)
            wxEntryCleanup();
        SetMessageBoxService(nullptr);
        fs::remove_all(ConfigDir());
    }

private:
    int m_argc;
    char** m_argv;
    wxGUIEventLoop* m_loop = nullptr;
};

} // namespace

} // namespace guitest

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new guitest::WxEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}
