// What the window tests of the shared controls use: a modeless test window
// with the controls, synthetic mouse and key events sent to a window, and
// pictures of a window written to <build>/designapp/screenshots/.
#pragma once

#include "designapp/CMainFrame.h"
#include "designapp/tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <filesystem>

namespace controltest {

// The program's main window, parent of the test windows.
inline wxWindow* MainWindow()
{
    return &guitest::Frame();
}

// Lets the X server map and paint what was shown.
inline void Settle()
{
    for (int i = 0; i < 20; ++i) {
        guitest::Pump();
        wxMilliSleep(10);
    }
}

// Shows a window modeless in front and waits until it is painted.
inline void ShowModeless(wxWindow& window)
{
    window.Show();
    window.Raise();
    Settle();
}

// Writes what the screen shows of the window; answers the picture.
inline wxImage Snapshot(wxWindow& window, const char* name)
{
    Settle();
    const wxRect rect = window.GetScreenRect();
    wxBitmap shot(rect.GetSize(), 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const std::filesystem::path dir = std::filesystem::path(PROGRAM_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    wxImage image = shot.ConvertToImage();
    EXPECT_TRUE(image.SaveFile((dir / name).string(), wxBITMAP_TYPE_PNG)) << name;
    return image;
}

// A mouse event of that type at a client point, handled by the window's
// event handlers (the top of the chain first).
inline bool SendMouse(wxWindow& window, wxEventType type, const wxPoint& at, bool shift = false)
{
    wxMouseEvent event(type);
    event.SetEventObject(&window);
    event.SetPosition(at);
    event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
    event.m_shiftDown = shift;
    return window.GetEventHandler()->ProcessEvent(event);
}

// A key-down event; answers whether a handler took it without passing it
// on (not skipped).
inline bool SendKey(wxWindow& window, int key, bool shift = false, wxEventType type = wxEVT_KEY_DOWN)
{
    wxKeyEvent event(type);
    event.SetEventObject(&window);
    event.m_keyCode = key;
    event.m_shiftDown = shift;
    event.m_uniChar = key < WXK_START ? wxChar(key) : 0;
    return window.GetEventHandler()->ProcessEvent(event);
}

// A test window for controls: a dialog that is never modal.
class TestWindow : public wxDialog {
public:
    explicit TestWindow(const wxString& title, const wxSize& size)
        : wxDialog(MainWindow(), wxID_ANY, title, wxDefaultPosition, size)
    {
    }
};

} // namespace controltest
