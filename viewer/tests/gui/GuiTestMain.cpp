// Test program for the viewer's windows. Every test runs the real start-up
// in this process under an X display (xvfb-run) with Mesa's software OpenGL;
// without a display the tests fail. Settings go to a fresh folder (with a
// few values that the start-up must take), wx logs to stderr, a failed wx
// assertion fails the test, and message boxes are recorded.
#include "GuiTestSupport.h"

#include "appshell/CSplashWnd.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/CQapApp.h"
#include "viewer/app/CQapDocument.h"
#include "viewer/view/CQapView.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

std::string ProfilePath()
{
    return (fs::path(ConfigDir()) / "Kavul" / "viewer_gui_tests.ini").string();
}

qap::CQapApp& App()
{
    return *static_cast<qap::CQapApp*>(wxTheApp);
}

qap::CMainFrame& Frame()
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

qap::CQapView* ActiveView()
{
    wxDocManager* manager = App().GetDocManager();
    return manager ? dynamic_cast<qap::CQapView*>(manager->GetCurrentView()) : nullptr;
}

qap::CQapDoc* ActiveDoc()
{
    qap::CQapView* view = ActiveView();
    return view ? view->Doc() : nullptr;
}

COLORREF SFrame::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return COLORREF(-1);
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
}

int SFrame::CountIn(COLORREF colour, int x0, int y0, int x1, int y1) const
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
            if (At(x, y) == colour)
                ++n;
    return n;
}

int SFrame::Count(COLORREF colour) const
{
    return CountIn(colour, 0, 0, width, height);
}

wxImage SFrame::ToImage() const
{
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = At(x, height - 1 - y);
            image.SetRGB(x, y, GetRValue(c), GetGValue(c), GetBValue(c));
        }
    return image;
}

SFrame DrawFrame(qap::CQapView& view)
{
    SFrame frame;
    qap::CCADView::SetBeforeSwapHook([&frame](qap::CCADView& v) {
        frame.width = v.m_cx;
        frame.height = v.m_cy;
        frame.rgb.assign(size_t(frame.width) * size_t(frame.height) * 3, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    });
    view.Redraw();
    qap::CCADView::SetBeforeSwapHook(nullptr);
    return frame;
}

void SaveFrame(const SFrame& frame, const char* name)
{
    const fs::path dir = fs::path(PROGRAM_DIR) / "screenshots";
    fs::create_directories(dir);
    EXPECT_TRUE(frame.ToImage().SaveFile((dir / name).string(), wxBITMAP_TYPE_PNG)) << name;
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

void ShutDown(bool hideSplash, const std::function<void()>& afterClose)
{
    if (!g_started || g_ended)
        return;
    g_ended = true;
    if (hideSplash)
        brontal::CSplashWnd::Hide();
    if (App().GetMainFrame()) {
        // Changed documents are dropped.
        Boxes().QueueAnswer(IDNO);
        Boxes().QueueAnswer(IDNO);
        if (wxDocManager* manager = App().GetDocManager())
            manager->CloseDocuments(true);
        Pump();
        App().GetMainFrame()->Close(true);
    }
    Pump();
    if (afterClose)
        afterClose();
    wxTheApp->OnExit();
}

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_string().c_str(), line) << "wx assertion in " << func << ": " << cond << " " << msg;
}

// A stored bar layout that lacks bar 406 (and docks bar 400 at the left):
// the frame must ignore it.
const char* const kLayoutWithoutOneBar =
    "layout2|name=documents;caption=;state=768;dir=5;layer=0;row=0;pos=0;prop=100000;bestw=-1;besth=-1;"
    "minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    "name=400;caption=File;state=2106108;dir=4;layer=10;row=0;pos=0;prop=100000;bestw=40;besth=200;"
    "minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    "name=402;caption=View;state=2106108;dir=1;layer=10;row=0;pos=0;prop=100000;bestw=200;besth=40;"
    "minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    "name=403;caption=Navigation;state=2106108;dir=1;layer=10;row=0;pos=1;prop=100000;bestw=200;besth=40;"
    "minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    "name=404;caption=Selection;state=2106108;dir=1;layer=10;row=0;pos=2;prop=100000;bestw=200;besth=40;"
    "minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    "dock_size(5,0,0)=22|";

class WxEnvironment : public testing::Environment {
public:
    WxEnvironment(int argc, char** argv) : m_argc(argc), m_argv(argv) {}

    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("DISPLAY") && *std::getenv("DISPLAY"))
            << "the window tests need an X display: run them under xvfb-run";
        fs::remove_all(ConfigDir());
        fs::create_directories(fs::path(ConfigDir()) / "Kavul");
        setenv("XDG_CONFIG_HOME", ConfigDir().c_str(), 1);
        // No splash, tool tips off, the unit stored as 2 (inch), no font,
        // a bar layout that lacks a bar.
        std::ofstream(ProfilePath()) << "[Settings]\nSplash=dword:00000000\nUnits=dword:00000002\n"
                                     << "[Toolbars]\nToolTips=dword:00000000\nLayout=\"" << kLayoutWithoutOneBar << "\""
                                     << "\n";

        SetMessageBoxService(&Boxes());
        wxSetAssertHandler(FailOnAssert);
        wxApp::SetInstance(new qap::CQapApp);
        int argc = 1;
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
