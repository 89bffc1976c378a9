// What the window tests share: the running program and its recorded
// message boxes.
#pragma once

#include "appshell/tests/gui/ScreenCapture.h"
#include "platform/MessageBox.h"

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

CRecordingMessageBoxService& Boxes();
brontal::CBrontalApp& App();
brontal::CMainFrame& Frame();
// Runs pending events and repaints.
void Pump();
// A new document through the New command; null when none was opened.
wxDocument* NewDocument();
// Closes every open document without asking.
void CloseDocuments();
// Closes the main window and runs the program's shutdown (once).
void ShutDown();
std::string ConfigDir();
// Whether the program started, and whether a test has ended it since (all
// tests in one run).
bool HasStarted();
bool IsRunning();

// Sends what the program writes to its standard error (GTK and GLib
// warnings included) to a file while it lives; Text() answers it so far.
class CStderrCapture {
public:
    CStderrCapture();
    ~CStderrCapture();
    CStderrCapture(const CStderrCapture&) = delete;
    CStderrCapture& operator=(const CStderrCapture&) = delete;
    std::string Text() const;

private:
    std::string m_path;
    int m_saved = -1;
};

} // namespace guitest

// Every window test starts with this: the program must be up.
#define REQUIRE_RUNNING_PROGRAM()                                                        \
    do {                                                                                 \
        if (!guitest::HasStarted())                                                      \
            GTEST_FAIL() << "the program did not start (no X display?)";                 \
        if (!guitest::IsRunning())                                                       \
            GTEST_SKIP() << "an earlier test of this run ended the program";             \
    } while (false)

namespace guitest {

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
