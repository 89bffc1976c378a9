// What the viewer's window tests share: the running program and the pixels
// of a frame read from the back buffer before the swap; and the support of
// both programs' window tests (the run, its recorded message boxes,
// pictures of the screen).
#pragma once

#include "appshell/tests/gui/ScreenCapture.h"
#include "appshell/tests/gui/WindowTestEnvironment.h"
#include "platform/Types.h"
#include "viewer/dialogs/DialogHost.h"

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <functional>
#include <string>
#include <vector>

class wxWindow;

namespace qap {
class CQapApp;
class CMainFrame;
class CQapView;
class CQapDoc;
}

namespace guitest {

qap::CQapApp& App();
qap::CMainFrame& Frame();
// Closes the documents and the main window and ends the program. A shown
// splash is hidden first unless hideSplash is false; afterClose runs once
// the main window has gone, before the program's exit.
void ShutDown(bool hideSplash = true, const std::function<void()>& afterClose = {});
// The profile file of the test program.
std::string ProfilePath();

// The active view and its document model (null when none).
qap::CQapView* ActiveView();
qap::CQapDoc* ActiveDoc();

// Sends a command (its command id) to the main frame as its menu item
// does, and lets the events that it queues run.
void SendMenuCommand(UINT command);

// Sends a mouse event of the type at (x, y) to the view's canvas, as the
// mouse does, and lets the events that it queues run.
void SendToCanvas(wxWindow& canvas, wxEventType type, int x, int y);

// While it lives, the file dialogs are answered with the path and the first
// filter, as a user who types the path does.
class ImportFileHost {
public:
    explicit ImportFileHost(const std::string& path);
    ~ImportFileHost();
    ImportFileHost(const ImportFileHost&) = delete;
    ImportFileHost& operator=(const ImportFileHost&) = delete;

private:
    qap::DialogHost m_previous;
};

// A frame of the view drawn now, read from the back buffer before the swap
// (rows from the bottom, RGB).
struct SFrame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    COLORREF At(int x, int y) const; // y from the bottom
    int Count(COLORREF colour) const;
    // Pixels of the colour inside the rectangle (x0 <= x < x1, y from the bottom).
    int CountIn(COLORREF colour, int x0, int y0, int x1, int y1) const;
    wxImage ToImage() const;
};
SFrame DrawFrame(qap::CQapView& view);
// While it lives, every frame that a view draws is read before the swap;
// the last one stays on the screen until the next. DrawFrame may not be
// called meanwhile (it takes the hook).
class FrameRecorder {
public:
    FrameRecorder();
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;
    const SFrame& Last() const { return m_last; }
    int Count() const { return m_count; }

private:
    SFrame m_last;
    int m_count = 0;
};
// Writes a frame as <build>/viewer/screenshots/<name>.
void SaveFrame(const SFrame& frame, const char* name);

} // namespace guitest
