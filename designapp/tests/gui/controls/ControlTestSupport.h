// What the window tests of the shared controls use: a modeless test window
// with the controls, synthetic mouse and key events sent to a window, and
// pictures of a window written to <build>/designapp/screenshots/.
#pragma once

#include "designapp/CMainFrame.h"
#include "designapp/tests/gui/GuiTestSupport.h"
#include "appshell/tests/gui/WindowWait.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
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

// Runs the events until every shown window has painted what was shown or
// changed.
inline void Settle()
{
    windowwait::ExpectAllPainted();
}

// Shows a window modeless in front and waits until it is painted.
inline void ShowModeless(wxWindow& window)
{
    windowwait::ExpectShownAndPainted(window);
}

// Paints the window anew and writes what the X server then shows of it
// (the toolkit's screen device context could hand back an older picture);
// answers the picture.
inline wxImage Snapshot(wxWindow& window, const char* name)
{
    window.Raise();
    windowwait::ExpectPainted(window);
    return guitest::Snapshot(window, name);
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
