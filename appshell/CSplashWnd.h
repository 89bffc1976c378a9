// The splash window: a borderless picture shown while the program starts,
// closed after ten seconds or at the first key or mouse press. It is an
// ordinary window, not one that stays on top: the tip of the day and the
// message boxes of the start-up open above it and get their own clicks.
#pragma once

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

namespace brontal {

class CSplashWnd : public wxFrame {
public:
    static void EnableAtStartup(bool enable);
    // Shows the splash unless it is disabled or already shown.
    static void ShowAtStartup(wxWindow* parent);
    static void Hide();
    // Hides the splash on a key or mouse press; answers whether it did.
    // The event goes on to its window in any case.
    static bool FilterAppMessage(const wxEvent& event);
    static void BringToTop();

    static CSplashWnd* GetShown() { return c_pSplashWnd; }
    static bool IsEnabled() { return c_bShowSplashWnd; }
    // The program's own picture and window title (the design program's
    // unless a program sets its own before ShowAtStartup).
    static void SetPicture(wxBitmap (*picture)(), const char* title);
    const wxBitmap& GetPicture() const { return m_bitmap; }

    ~CSplashWnd() override;

private:
    CSplashWnd(wxWindow* parent, const wxBitmap& bitmap, const wxString& title);
    void OnPaint(wxPaintEvent&);
    void OnTimer(wxTimerEvent&);

    wxBitmap m_bitmap;
    wxTimer m_timer;

    static bool c_bShowSplashWnd;
    static CSplashWnd* c_pSplashWnd;
    static wxBitmap (*c_picture)();
    static const char* c_title;
};

} // namespace brontal
