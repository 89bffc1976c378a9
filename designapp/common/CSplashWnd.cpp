/*
 * Shows at most one splash window, tracked by c_pSplashWnd. EnableAtStartup must come before
 * ShowAtStartup, which otherwise does nothing. The timer, a key or mouse press seen by
 * FilterAppMessage, and direct callers all end in the static Hide, which clears the pointer and
 * destroys the window.
 */
#include "designapp/common/CSplashWnd.h"

#include "designapp/common/CArtwork.h"

#include <wx/app.h>
#include <wx/dcclient.h>

namespace brontal {

bool CSplashWnd::c_bShowSplashWnd = false;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;

void CSplashWnd::EnableAtStartup(bool enable)
{
    c_bShowSplashWnd = enable;
}

void CSplashWnd::ShowAtStartup(wxWindow* parent)
{
    if (!c_bShowSplashWnd || c_pSplashWnd)
        return;
    const wxBitmap bitmap = CArtwork::GetBitmap(CArtwork::IDB_SPLASH);
    // Without a picture no window is made, and the program starts without a splash.
    if (!bitmap.IsOk())
        return;
    c_pSplashWnd = new CSplashWnd(parent, bitmap);
    c_pSplashWnd->Show();
    // GTK maps a borderless toplevel without children at a single pixel:
    // give it the picture's size again once it is shown.
    if (c_pSplashWnd->GetClientSize() != bitmap.GetSize()) {
        c_pSplashWnd->SetClientSize(bitmap.GetSize());
        c_pSplashWnd->Centre(wxBOTH);
    }
    c_pSplashWnd->Update();
}

CSplashWnd::CSplashWnd(wxWindow* parent, const wxBitmap& bitmap)
    : wxFrame(parent, wxID_ANY, "Brontal", wxDefaultPosition, bitmap.GetSize(),
              wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | (parent ? wxFRAME_FLOAT_ON_PARENT : 0)),
      m_bitmap(bitmap), m_timer(this, 1)
{
    SetClientSize(bitmap.GetSize());
    SetCursor(*wxSTANDARD_CURSOR);
    // OnPaint draws the whole picture, so the background needs no erasing first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CSplashWnd::OnPaint, this);
    Bind(wxEVT_TIMER, &CSplashWnd::OnTimer, this);
    Centre(wxBOTH);
    m_timer.StartOnce(10000);
}

CSplashWnd::~CSplashWnd()
{
    // Covers a window destroyed by another way than Hide, for example together with its parent.
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
}

void CSplashWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.DrawBitmap(m_bitmap, 0, 0);
}

void CSplashWnd::OnTimer(wxTimerEvent&)
{
    Hide();
}

void CSplashWnd::Hide()
{
    CSplashWnd* splash = c_pSplashWnd;
    if (!splash)
        return;
    // Cleared before anything else, so a call to Hide made during the teardown finds nothing to
    // do.
    c_pSplashWnd = nullptr;
    splash->m_timer.Stop();
    // The qualifier is needed: a plain Hide would name the static method.
    splash->wxFrame::Hide();
    splash->Destroy();
    // Repaints at once the area that the splash covered.
    if (wxTheApp && wxTheApp->GetTopWindow())
        wxTheApp->GetTopWindow()->Update();
}

bool CSplashWnd::FilterAppMessage(const wxEvent& event)
{
    if (!c_pSplashWnd)
        return false;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN
        || type == wxEVT_MIDDLE_DOWN || type == wxEVT_AUX1_DOWN || type == wxEVT_AUX2_DOWN) {
        Hide();
        return true;
    }
    return false;
}

void CSplashWnd::BringToTop()
{
    if (c_pSplashWnd)
        c_pSplashWnd->Raise();
}

} // namespace brontal
