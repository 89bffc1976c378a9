// Pictures of test dialogs: the dialog is shown in front and the picture
// is taken only once the toolkit has painted it and the X server holds the
// picture, read from the X server itself (the toolkit's screen device
// context can hand back an older picture of the screen).
#pragma once

#include "designapp/tests/gui/GuiTestSupport.h"
#include "appshell/tests/gui/WindowWait.h"

#include <wx/toplevel.h>
#include <wx/window.h>

namespace dialogcapture {

// Shows the window in front and waits until it is painted on the screen
// (the toolkit paints a window only once it is mapped at its place).
inline void ShowInFront(wxWindow& window)
{
    windowwait::ExpectShownAndPainted(window);
}

// Brings the window to the front again, lets it repaint, and writes what
// the screen shows of it to <build>/designapp/screenshots/<name>.
inline wxImage Capture(wxWindow& window, const char* name)
{
    ShowInFront(window);
    return guitest::Snapshot(window, name);
}

} // namespace dialogcapture
