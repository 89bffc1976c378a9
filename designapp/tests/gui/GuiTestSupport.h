// What the design program's window tests share: the running program, and
// the support of both programs' window tests (the run, its recorded message
// boxes, pictures of the screen).
#pragma once

#include "appshell/tests/gui/ScreenCapture.h"
#include "appshell/tests/gui/WindowTestEnvironment.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <string>

namespace brontal {
class CBrontalApp;
class CMainFrame;
}
class wxDocument;

namespace guitest {

brontal::CBrontalApp& App();
brontal::CMainFrame& Frame();
// A new document through the New command; null when none was opened.
wxDocument* NewDocument();
// Closes every open document without asking.
void CloseDocuments();
// Closes the main window and runs the program's shutdown (once).
void ShutDown();

// The number of colour bytes in which two pictures differ (all of them when
// their sizes differ).
inline int DifferentPixels(const wxImage& a, const wxImage& b)
{
    if (a.GetSize() != b.GetSize())
        return a.GetWidth() * a.GetHeight();
    int diff = 0;
    const int n = a.GetWidth() * a.GetHeight() * 3;
    for (int i = 0; i < n; ++i)
        diff += a.GetData()[i] != b.GetData()[i] ? 1 : 0;
    return diff;
}

} // namespace guitest
