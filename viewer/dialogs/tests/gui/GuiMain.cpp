// Test program of the viewer's dialog windows: the toolkit runs under an X
// display (xvfb-run; without a display the tests fail) with the viewer's
// English pack loaded from the source tree, settings in a fresh folder,
// toolkit logs on stderr, failed toolkit assertions failing the test and
// message boxes recorded.
#include "DialogTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "appshell/CFileDialogExt.h"
#include "appshell/tests/gui/WindowWait.h"
#include "platform/Profile.h"

namespace fs = std::filesystem;

namespace dlgtest {

namespace {

wxFrame* g_parent = nullptr;

std::string ConfigDir()
{
    static const std::string dir =
        (fs::path(PROGRAM_DIR) / "tests" / ("gui-config-" + std::to_string(getpid()))).string();
    return dir;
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

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_string().c_str(), line) << "wx assertion in " << func << ": " << cond << " " << msg;
}

class App : public wxApp {
public:
    bool OnInit() override { return true; }
};

class WxEnvironment : public testing::Environment {
public:
    explicit WxEnvironment(char** argv) : m_argv(argv) {}

    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("DISPLAY") && *std::getenv("DISPLAY"))
            << "the window tests need an X display: run them under xvfb-run";
        fs::remove_all(ConfigDir());
        fs::create_directories(ConfigDir());
        setenv("XDG_CONFIG_HOME", ConfigDir().c_str(), 1);
        AfxGetProfile().SetRegistryKey("Kavul");
        AfxGetProfile().SetProgramName("viewer_dialogs_gui_tests");
        SetMessageBoxService(&Boxes());
        wxSetAssertHandler(FailOnAssert);
        wxApp::SetInstance(new App);
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, m_argv)) << "wxWidgets could not start (no display?)";
        delete wxLog::SetActiveTarget(new wxLogStderr);
        m_loop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(m_loop);
        ASSERT_TRUE(wxTheApp->CallOnInit());
        wxInitAllImageHandlers();
        wxXmlResource::Get()->InitAllHandlers();
        ASSERT_TRUE(AfxGetLanguageStringTable().LoadPack(VIEWER_PACK_DIR));
        ASSERT_TRUE(wxXmlResource::Get()->Load(VIEWER_PACK_DIR "/viewer-dialogs.xrc"));
        g_parent = new wxFrame(nullptr, wxID_ANY, "Viewer dialogs", wxPoint(0, 0), wxSize(900, 700));
        g_parent->Show();
        m_started = true;
        Pump();
    }

    void TearDown() override
    {
        if (g_parent)
            g_parent->Destroy();
        g_parent = nullptr;
        if (m_started)
            Pump();
        wxEventLoopBase::SetActive(nullptr);
        delete m_loop;
        if (m_started) {
            wxTheApp->OnExit();
            wxEntryCleanup();
        }
        SetMessageBoxService(nullptr);
        fs::remove_all(ConfigDir());
    }

private:
    char** m_argv;
    wxGUIEventLoop* m_loop = nullptr;
    bool m_started = false;
};

} // namespace

wxWindow* Parent()
{
    return g_parent;
}

CRecordingMessageBoxService& Boxes()
{
    static CRecordingMessageBoxService boxes;
    return boxes;
}

void Settle()
{
    windowwait::ExpectAllPainted();
}

wxImage Snapshot(wxWindow& window, const char* name)
{
    window.Raise();
    windowwait::ExpectPainted(window);
    // Read from the X server with a connection of its own: the toolkit's
    // screen device context gives a stale picture after the first one.
    const wxRect rect = window.GetScreenRect();
    wxImage image;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        ADD_FAILURE() << "no X display for the picture " << name;
        return image;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    const wxRect shown = rect.Intersect(wxRect(0, 0, attributes.width, attributes.height));
    if (XImage* pixels = shown.IsEmpty() ? nullptr
                                         : XGetImage(display, root, shown.x, shown.y, unsigned(shown.width),
                                                     unsigned(shown.height), AllPlanes, ZPixmap)) {
        image.Create(rect.width, rect.height);
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const unsigned long p = XGetPixel(pixels, x, y);
                image.SetRGB(shown.x - rect.x + x, shown.y - rect.y + y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            }
        }
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    EXPECT_TRUE(image.IsOk()) << name;
    if (!image.IsOk())
        return image;
    const fs::path dir = fs::path(PROGRAM_DIR) / "screenshots";
    fs::create_directories(dir);
    EXPECT_TRUE(image.SaveFile((dir / name).string(), wxBITMAP_TYPE_PNG)) << name;
    return image;
}

void Click(wxWindow& window, int id)
{
    wxWindow* control = window.FindWindow(id);
    ASSERT_NE(control, nullptr) << "no button " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

void ClickCheck(wxWindow& window, int id)
{
    auto* box = dynamic_cast<wxCheckBox*>(window.FindWindow(id));
    ASSERT_NE(box, nullptr) << "no check box " << id;
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(box->GetValue() ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
}

DriveScope::DriveScope()
{
    Boxes().Clear();
    qap::DialogHost host;
    host.runModal = [this](wxDialog& dialog, const std::function<bool()>& init) {
        ++m_runs;
        if (init && !init())
            return 0;
        dialog.SetReturnCode(0);
        // A dialog run from another's handler is driven without being shown:
        // the toolkit does not map a window from inside a yield (the window
        // tests picture each of them on its own).
        const bool nested = m_depth > 0;
        ++m_depth;
        if (!nested) {
            dialog.Show();
            Settle();
        }
        if (m_drivers.empty()) {
            --m_depth;
            ADD_FAILURE() << "a dialog without a driver: " << dialog.GetTitle().utf8_string();
            dialog.Hide();
            return 0;
        }
        Driver driver = std::move(m_drivers.front());
        m_drivers.pop_front();
        driver(dialog);
        --m_depth;
        EXPECT_FALSE(dialog.IsShown()) << "the driver ends the dialog: " << dialog.GetTitle().utf8_string();
        dialog.Hide();
        return dialog.GetReturnCode();
    };
    host.chooseColor = [this](wxWindow*, COLORREF& colour, COLORREF (&custom)[qap::kCustomColorCount]) {
        if (m_colours.empty())
            return false;
        colour = m_colours.front();
        m_colours.pop_front();
        custom[0] = colour;
        return true;
    };
    host.fileDialog = [this](brontal::CFileDialogExt& dialog, CString& path, int& filterIndex) {
        if (m_path.empty())
            return false;
        dialog.Accept(m_path.c_str(), m_filter);
        path = dialog.GetPathName();
        filterIndex = m_filter;
        return true;
    };
    m_previous = qap::SetDialogHost(std::move(host));
}

DriveScope::~DriveScope()
{
    EXPECT_TRUE(m_drivers.empty()) << "drivers left over: a dialog was not shown";
    qap::SetDialogHost(std::move(m_previous));
}

} // namespace dlgtest

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new dlgtest::WxEnvironment(argv));
    return RUN_ALL_TESTS();
}
