// Test program for the windows of the design program. Every test runs the
// real start-up in this process (appshell/tests/gui/WindowTestEnvironment.h):
// settings in a fresh folder without the tip of the day at start.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CMainFrame.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CommandIds.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace guitest {

brontal::CBrontalApp& App()
{
    return *static_cast<brontal::CBrontalApp*>(wxTheApp);
}

brontal::CMainFrame& Frame()
{
    return *App().GetMainFrame();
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

void ShutDown()
{
    if (!EndRun())
        return;
    brontal::CSplashWnd::Hide();
    if (App().GetMainFrame())
        App().GetMainFrame()->Close(true);
    Pump();
    wxTheApp->OnExit();
}

namespace {

class CDesignEnvironment : public CWindowTestEnvironment {
public:
    using CWindowTestEnvironment::CWindowTestEnvironment;

protected:
    void WriteSettings() override
    {
        // No tip of the day at start.
        std::ofstream(fs::path(ConfigDir()) / "Kavul" / "designapp_gui_tests.ini")
            << "[Tip]\nStartUp=dword:00000001\n";
    }
    wxApp* MakeApp() override { return new brontal::CBrontalApp; }
    void BeforeStart() override { App().SetProgramDir(PROGRAM_DIR); }
    void ShutDown() override { guitest::ShutDown(); }
};

} // namespace

} // namespace guitest

int main(int argc, char** argv)
{
    return guitest::RunWindowTests(argc, argv, new guitest::CDesignEnvironment(argv));
}
