// Pictures of the screen for the window tests of both programs.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

class wxWindow;

namespace guitest {

// Writes what the screen shows of this rectangle (screen coordinates), or
// of the window, to <program folder>/screenshots/<name> (the folder
// $BRONTAL_SCREENSHOTS in its place when set); answers the picture.
wxImage SnapshotRect(const wxRect& rect, const char* name);
wxImage Snapshot(wxWindow& window, const char* name);

} // namespace guitest
