// Test program for the viewer's windows. Every test runs the real start-up
// in this process (appshell/tests/gui/WindowTestEnvironment.h) with Mesa's
// software OpenGL; the fresh settings hold a few values that the start-up
// must take.
#include "GuiTestSupport.h"

#include "appshell/CFileDialogExt.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CommandIds.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/CQapApp.h"
#include "viewer/app/CQapDocument.h"
#include "viewer/view/CQapView.h"

#include "platform/Profile.h"


#include <GL/gl.h>
#include <wx/window.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace guitest {

std::string ProfilePath()
{
    return (fs::path(ConfigDir()) / "Kavul" / "viewer_gui_tests.ini").string();
}

qap::CQapApp& App()
{
    // The cast is unchecked: it holds because CViewerEnvironment::MakeApp creates a qap::CQapApp,
    // and it needs wxTheApp to be set already.
    return *static_cast<qap::CQapApp*>(wxTheApp);
}

qap::CMainFrame& Frame()
{
    // Dereferences the main frame without a check, so call it only while the frame exists;
    // ShutDown tests GetMainFrame() itself for that reason.
    return *App().GetMainFrame();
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
    // COLORREF(-1) has all bits set while RGB() leaves the top byte 0, so a point outside the
    // frame equals no real colour.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return COLORREF(-1);
    // Three bytes a pixel, rows without padding: with width 4, the point (2, 1) starts at byte (1
    // * 4 + 2) * 3 = 18.
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
}

int SFrame::CountIn(COLORREF colour, int x0, int y0, int x1, int y1) const
{
    int n = 0;
    // The rectangle is clipped to the frame first; an empty or reversed one counts 0.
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
            // wxImage counts rows from the top, the frame from the bottom: with height 100, image
            // row 0 takes frame row 99.
            const COLORREF c = At(x, height - 1 - y);
            image.SetRGB(x, y, GetRValue(c), GetGValue(c), GetBValue(c));
        }
    return image;
}

void SendMenuCommand(UINT command)
{
    wxCommandEvent event(wxEVT_MENU, brontal::WxId(command));
    event.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(event);
    Pump();
}

ImportFileHost::ImportFileHost(const std::string& path)
{
    // Starts from a copy of the current host, so only the file dialog is replaced and the other
    // dialogs run as before.
    qap::DialogHost host = qap::GetDialogHost();
    host.fileDialog = [path](brontal::CFileDialogExt& dialog, CString& chosen, int& filterIndex) {
        dialog.Accept(path.c_str(), 0);
        chosen = dialog.GetPathName();
        filterIndex = 0;
        return true;
    };
    m_previous = qap::SetDialogHost(std::move(host));
}

ImportFileHost::~ImportFileHost()
{
    // Puts back the host found at construction, so nested replacements must end in reverse order.
    qap::SetDialogHost(std::move(m_previous));
}

namespace {

// The view's back buffer, before the swap.
void ReadBackBuffer(qap::CCADView& v, SFrame& frame)
{
    frame.width = v.m_cx;
    frame.height = v.m_cy;
    frame.rgb.assign(size_t(frame.width) * size_t(frame.height) * 3, 0);
    glReadBuffer(GL_BACK);
    // OpenGL's default alignment of 4 would pad rows: at width 5 a row of 15 bytes would take 16,
    // which overruns rgb and shifts what At() reads.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
}

} // namespace

SFrame DrawFrame(qap::CQapView& view)
{
    SFrame frame;
    // The hook holds a reference to the local frame, so it must be removed before this function
    // returns. If Redraw() swaps nothing, the frame stays 0 by 0.
    qap::CCADView::SetBeforeSwapHook([&frame](qap::CCADView& v) { ReadBackBuffer(v, frame); });
    view.Redraw();
    qap::CCADView::SetBeforeSwapHook(nullptr);
    return frame;
}

FrameRecorder::FrameRecorder()
{
    // The hook keeps this object's address, which is why the class can't be copied. Each swap
    // overwrites m_last, so a reference from Last() shows the newest frame.
    qap::CCADView::SetBeforeSwapHook([this](qap::CCADView& v) {
        ReadBackBuffer(v, m_last);
        ++m_count;
    });
}

FrameRecorder::~FrameRecorder()
{
    qap::CCADView::SetBeforeSwapHook(nullptr);
}

void SendToCanvas(wxWindow& canvas, wxEventType type, int x, int y)
{
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    // Only the press itself carries the left button; a motion event sent this way reports no
    // button held.
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    event.SetEventObject(&canvas);
    canvas.GetEventHandler()->ProcessEvent(event);
    Pump();
}

void SaveFrame(const SFrame& frame, const char* name)
{
    const fs::path dir = fs::path(PROGRAM_DIR) / "screenshots";
    fs::create_directories(dir);
    EXPECT_TRUE(frame.ToImage().SaveFile((dir / name).string(), wxBITMAP_TYPE_PNG)) << name;
}

void ShutDown(bool hideSplash, const std::function<void()>& afterClose)
{
    // When EndRun() answers false nothing is closed, and afterClose isn't called either.
    if (!EndRun())
        return;
    if (hideSplash)
        brontal::CSplashWnd::Hide();
    if (App().GetMainFrame()) {
        // Changed documents are dropped.
        Boxes().QueueAnswer(IDNO);
        // The answers have to be queued before CloseDocuments, which may ask about changed
        // documents while it runs.
        Boxes().QueueAnswer(IDNO);
        if (wxDocManager* manager = App().GetDocManager())
            manager->CloseDocuments(true);
        Pump();
        App().GetMainFrame()->Close(true);
    }
    // wxWidgets deletes a closed top-level window later, from the event loop, so the events must
    // run before afterClose can find the window gone.
    Pump();
    if (afterClose)
        afterClose();
    wxTheApp->OnExit();
}

namespace {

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

class CViewerEnvironment : public CWindowTestEnvironment {
public:
    using CWindowTestEnvironment::CWindowTestEnvironment;

protected:
    // The stream replaces any earlier file but creates no folder. The main window tests rely on
    // these values: "inch" in the unit pane, empty tool tips and the default bar positions.
    void WriteSettings() override
    {
        // No splash, tool tips off, the unit stored as 2 (inch), no font,
        // a bar layout that lacks a bar.
        std::ofstream(ProfilePath()) << "[Settings]\nSplash=dword:00000000\nUnits=dword:00000002\n"
                                     << "[Toolbars]\nToolTips=dword:00000000\nLayout=\"" << kLayoutWithoutOneBar << "\""
                                     << "\n";
    }
    wxApp* MakeApp() override { return new qap::CQapApp; }
    void BeforeStart() override { App().SetProgramDir(PROGRAM_DIR); }
    // The qualified name is needed: a plain ShutDown() would find this member and call itself
    // without end.
    void ShutDown() override { guitest::ShutDown(); }
};

} // namespace

} // namespace guitest

int main(int argc, char** argv)
{
    return guitest::RunWindowTests(argc, argv, new guitest::CViewerEnvironment(argv));
}
