// Pictures of test dialogs: the dialog is shown in front and the picture
// is taken only once the X server shows it at its place, read from the X
// server itself (the toolkit's screen device context can hand back an older
// picture of the screen).
#pragma once

#include "designapp/tests/gui/GuiTestSupport.h"

#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace dialogcapture {

// Shows the window in front and waits until it is on the screen and its
// place has stopped moving (at most about two seconds).
inline void ShowInFront(wxWindow& window)
{
    constexpr int kMaxRounds = 200;
    constexpr int kStableRounds = 5;
    window.Show();
    window.Raise();
    wxRect last;
    int stable = 0;
    for (int round = 0; round < kMaxRounds && stable < kStableRounds; ++round) {
        guitest::Pump();
        wxMilliSleep(10);
        const wxRect now = window.GetScreenRect();
        stable = window.IsShownOnScreen() && now == last ? stable + 1 : 0;
        last = now;
    }
    window.Raise();
    window.Update();
    guitest::Pump();
}

// Brings the window to the front again, lets it repaint, and writes what
// the screen shows of it to <build>/designapp/screenshots/<name>.
inline wxImage Capture(wxWindow& window, const char* name)
{
    ShowInFront(window);
    window.Refresh();
    window.Update();
    for (int i = 0; i < 10; ++i) {
        guitest::Pump();
        wxMilliSleep(10);
    }
    return guitest::Snapshot(window, name);
}

} // namespace dialogcapture
