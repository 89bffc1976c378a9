// Test program of the viewer's dialog windows: the toolkit runs as in both
// programs' window tests (appshell/tests/gui/WindowTestEnvironment.h), here
// with a bare application and the viewer's English pack loaded from the
// source tree.
#include "DialogTestSupport.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include "appshell/CFileDialogExt.h"
#include "appshell/tests/gui/ScreenCapture.h"
#include "appshell/tests/gui/WindowTestEnvironment.h"
#include "appshell/tests/gui/WindowWait.h"
#include "platform/Profile.h"

namespace dlgtest {

namespace {

// Parent of the dialogs under test. It is set in AfterStart and cleared in ShutDown, so Parent()
// returns null outside that span.
wxFrame* g_parent = nullptr;

class App : public wxApp {
public:
    bool OnInit() override { return true; }
};

class CDialogsEnvironment : public guitest::CWindowTestEnvironment {
public:
    using CWindowTestEnvironment::CWindowTestEnvironment;

protected:
    void WriteSettings() override
    {
        AfxGetProfile().SetRegistryKey("Kavul");
        AfxGetProfile().SetProgramName("viewer_dialogs_gui_tests");
    }
    wxApp* MakeApp() override { return new App; }
    void AfterStart() override
    {
        // The PNG pictures can be written only once the image handlers are registered, and the
        // resource handlers must be there before a dialog is built from the XRC file.
        wxInitAllImageHandlers();
        wxXmlResource::Get()->InitAllHandlers();
        // A failed assertion leaves AfterStart at once, so without the pack or the resources no
        // parent window is made.
        ASSERT_TRUE(AfxGetLanguageStringTable().LoadPack(VIEWER_PACK_DIR));
        ASSERT_TRUE(wxXmlResource::Get()->Load(VIEWER_PACK_DIR "/viewer-dialogs.xrc"));
        g_parent = new wxFrame(nullptr, wxID_ANY, "Viewer dialogs", wxPoint(0, 0), wxSize(900, 700));
        g_parent->Show();
    }
    void ShutDown() override
    {
        // The frame is missing when AfterStart stopped early. Destroy only marks a top-level
        // window for deletion, which happens later in the event loop, so the pointer is cleared
        // here and events are pumped below.
        if (g_parent)
            g_parent->Destroy();
        g_parent = nullptr;
        if (!guitest::EndRun())
            return;
        guitest::Pump();
        wxTheApp->OnExit();
    }
};

} // namespace

wxWindow* Parent()
{
    return g_parent;
}

void Settle()
{
    windowwait::ExpectAllPainted();
}

wxImage Snapshot(wxWindow& window, const char* name)
{
    // Raised so that no other window covers it, and waited for so that the picture does not show a
    // half-painted window.
    window.Raise();
    windowwait::ExpectPainted(window);
    return guitest::Snapshot(window, name);
}

void Click(wxWindow& window, int id)
{
    wxWindow* control = window.FindWindow(id);
    ASSERT_NE(control, nullptr) << "no button " << id;
    // The event goes straight to the control's handler without a mouse. The dialog has therefore
    // dealt with it when Click returns, and it also works for a nested dialog that is not on the
    // screen.
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

void ClickCheck(wxWindow& window, int id)
{
    auto* box = dynamic_cast<wxCheckBox*>(window.FindWindow(id));
    ASSERT_NE(box, nullptr) << "no check box " << id;
    // SetValue sends no event of its own, so the toggle is followed by the event a user's click
    // would send, carrying the new state as its int.
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(box->GetValue() ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
}

DriveScope::DriveScope()
{
    // Message boxes recorded by an earlier scope are dropped here and not in the destructor, so a
    // test can still look at them after its scope has ended.
    Boxes().Clear();
    qap::DialogHost host;
    // Stands in for a modal loop: each dialog takes the next driver from the front of the queue,
    // which must end the dialog before it returns. The functions hold this scope's address, so
    // they must not outlive it.
    host.runModal = [this](wxDialog& dialog, const std::function<bool()>& init) {
        ++m_runs;
        // A dialog whose init refuses ends with 0 and uses up no driver.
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
        // With nobody to end the dialog the test would hang, so it is reported as a failure and
        // closed as if cancelled.
        if (m_drivers.empty()) {
            --m_depth;
            ADD_FAILURE() << "a dialog without a driver: " << dialog.GetTitle().utf8_string();
            dialog.Hide();
            return 0;
        }
        // Taken off the queue before it runs, because a driver may open a further dialog, whose
        // own run then finds the next driver at the front.
        Driver driver = std::move(m_drivers.front());
        m_drivers.pop_front();
        driver(dialog);
        --m_depth;
        EXPECT_FALSE(dialog.IsShown()) << "the driver ends the dialog: " << dialog.GetTitle().utf8_string();
        dialog.Hide();
        return dialog.GetReturnCode();
    };
    host.chooseColor = [this](wxWindow*, COLORREF& colour, COLORREF (&custom)[qap::kCustomColorCount]) {
        // An empty queue counts as the user cancelling. Each colour serves one call.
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
        // The path is read back from the dialog since the dialog may complete it, for instance
        // with the filter's extension. Unlike a colour, the chosen path is kept and answers later
        // calls too.
        dialog.Accept(m_path.c_str(), m_filter);
        path = dialog.GetPathName();
        filterIndex = m_filter;
        return true;
    };
    m_previous = qap::SetDialogHost(std::move(host));
}

DriveScope::~DriveScope()
{
    // A driver still queued means that an expected dialog did not run, which a test could
    // otherwise miss.
    EXPECT_TRUE(m_drivers.empty()) << "drivers left over: a dialog was not shown";
    qap::SetDialogHost(std::move(m_previous));
}

} // namespace dlgtest

int main(int argc, char** argv)
{
    return guitest::RunWindowTests(argc, argv, new dlgtest::CDialogsEnvironment(argv));
}
