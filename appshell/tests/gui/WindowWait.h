// Waiting in the window tests for what the toolkit does in its own time
// (mapping a window, laying it out and painting it at its next frame): the
// events run until a condition holds, blocking only until the next event
// comes and never for a fixed time. A condition that does not come within
// the limit answers false, and the Expect forms fail the test naming the
// window.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <chrono>
#include <string>
#include <vector>

// From Xlib: carries out every request sent so far before answering.
extern "C" int XSync(struct _XDisplay* display, int discard);

namespace windowwait {

// How long a condition may take to come.
inline constexpr std::chrono::milliseconds kLimit{10000};
// The longest one wait for the next event lasts: conditions that no event
// announces (a child process ending) are checked at least this often.
inline constexpr unsigned long kPollMs = 20;

// Runs the pending events, waits for the next toolkit event (at most
// kPollMs) and runs it, then the idle work (interface updates, windows
// waiting to be deleted).
inline void Step()
{
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->DispatchTimeout(kPollMs);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

// Runs the events until done() holds; false when the limit passes first.
template <class Done> bool Until(Done&& done, std::chrono::milliseconds limit = kLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Step();
    }
    return true;
}

// The X server has carried out every drawing request of the toolkit, so a
// picture read from it with another connection shows them.
inline void SyncDisplay()
{
    if (_XDisplay* display = wxGetX11Display())
        XSync(display, 0);
}

// Counts the events of one type that reach a window (and, with
// `inside`, any window inside it) while it lives. It watches as an event
// filter: binding handlers to the windows could happen while one of them
// is dispatching an event, which the toolkit does not allow.
class EventCounter : public wxEventFilter {
public:
    EventCounter(wxWindow& window, wxEventType type, bool inside = true)
        : m_window(&window), m_type(type), m_inside(inside)
    {
        wxEvtHandler::AddFilter(this);
    }
    ~EventCounter() override { wxEvtHandler::RemoveFilter(this); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    int Count() const { return m_count; }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == m_type && m_window) {
            auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
            while (m_inside && window && window != m_window && !window->IsTopLevel())
                window = window->GetParent();
            if (window == m_window)
                ++m_count;
        }
        return Event_Skip;
    }

private:
    wxWeakRef<wxWindow> m_window;
    wxEventType m_type;
    bool m_inside;
    int m_count = 0;
};

// Asks for a full repaint of the window and runs the events until the
// toolkit has painted it (it is shown on the screen then) and the X server
// holds the picture. A window that is not shown is never painted: false.
inline bool Painted(wxWindow& window, std::chrono::milliseconds limit = kLimit)
{
    EventCounter paints(window, wxEVT_PAINT);
    window.Refresh();
    const bool painted = Until([&] { return paints.Count() > 0; }, limit);
    SyncDisplay();
    return painted;
}

// A window that closes itself while it is waited for (the splash screen on
// its timer) is gone, not unpainted: it is not touched again.
inline void ExpectPainted(wxWindow& window, std::chrono::milliseconds limit = kLimit)
{
    const wxWeakRef<wxWindow> alive(&window);
    const std::string label = window.GetLabel().utf8_string();
    const std::string name = window.GetName().utf8_string();
    const bool painted = Painted(window, limit);
    if (alive) {
        EXPECT_TRUE(painted) << "the window \"" << label << "\" (" << name << ") was not painted within "
                             << limit.count() << " ms";
    }
}

// Shows the window in front and waits until it is painted.
inline void ExpectShownAndPainted(wxWindow& window, std::chrono::milliseconds limit = kLimit)
{
    window.Show();
    window.Raise();
    ExpectPainted(window, limit);
}

// Every shown top-level window painted again: what was shown, moved or
// changed is on the screen.
inline void ExpectAllPainted(std::chrono::milliseconds limit = kLimit)
{
    std::vector<wxWeakRef<wxWindow>> shown;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown() && !wxPendingDelete.Member(window))
            shown.emplace_back(window);
    for (wxWeakRef<wxWindow>& window : shown)
        if (window && window->IsShown())
            ExpectPainted(*window, limit);
}

// Runs act, which gives the window another size, and waits until the
// toolkit has laid the window out at that size (its size event came) and
// painted it.
template <class Act> void ExpectResized(wxWindow& window, Act&& act, std::chrono::milliseconds limit = kLimit)
{
    const wxSize before = window.GetSize();
    EventCounter sizes(window, wxEVT_SIZE, false);
    act();
    if (window.GetSize() != before) {
        EXPECT_TRUE(Until([&] { return sizes.Count() > 0; }, limit))
            << "the window \"" << window.GetLabel().utf8_string() << "\" got no size event within " << limit.count()
            << " ms";
    }
    ExpectPainted(window, limit);
}

} // namespace windowwait
