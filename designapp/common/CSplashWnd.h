// The splash window: a borderless picture shown while the program starts,
// closed after ten seconds or at the first key or mouse press.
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

    ~CSplashWnd() override;

private:
    CSplashWnd(wxWindow* parent, const wxBitmap& bitmap);
    void OnPaint(wxPaintEvent&);
    void OnTimer(wxTimerEvent&);

    wxBitmap m_bitmap;
    wxTimer m_timer;

    static bool c_bShowSplashWnd;
    static CSplashWnd* c_pSplashWnd;
};

} // namespace brontal
