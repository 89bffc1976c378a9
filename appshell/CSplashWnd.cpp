#include "appshell/CSplashWnd.h"

#include "appshell/CArtwork.h"

#include <wx/app.h>
#include <wx/dcclient.h>

namespace brontal {

namespace {

wxBitmap DesignSplashPicture()
{
    return CArtwork::GetBitmap(CArtwork::IDB_SPLASH);
}

} // namespace

bool CSplashWnd::c_bShowSplashWnd = false;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;
wxBitmap (*CSplashWnd::c_picture)() = DesignSplashPicture;
const char* CSplashWnd::c_title = "Brontal";

void CSplashWnd::SetPicture(wxBitmap (*picture)(), const char* title)
{
    c_picture = picture ? picture : DesignSplashPicture;
    c_title = title ? title : "";
}

void CSplashWnd::EnableAtStartup(bool enable)
{
    c_bShowSplashWnd = enable;
}

void CSplashWnd::ShowAtStartup(wxWindow* parent)
{
    if (!c_bShowSplashWnd || c_pSplashWnd)
        return;
    const wxBitmap bitmap = c_picture();
    if (!bitmap.IsOk())
        return;
    c_pSplashWnd = new CSplashWnd(parent, bitmap, wxString::FromUTF8(c_title));
    c_pSplashWnd->Show();
    // GTK maps a borderless toplevel without children at a single pixel:
    // give it the picture's size again once it is shown.
    if (c_pSplashWnd->GetClientSize() != bitmap.GetSize()) {
        c_pSplashWnd->SetClientSize(bitmap.GetSize());
        c_pSplashWnd->Centre(wxBOTH);
    }
    c_pSplashWnd->Update();
}

// No wxSTAY_ON_TOP: a splash kept above every window covers the tip of the
// day and the start-up's message boxes and takes the clicks meant for them.
// It is raised once above the main window (BringToTop); what opens later
// opens above it.
CSplashWnd::CSplashWnd(wxWindow* parent, const wxBitmap& bitmap, const wxString& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, bitmap.GetSize(),
              wxBORDER_NONE | wxFRAME_NO_TASKBAR | (parent ? wxFRAME_FLOAT_ON_PARENT : 0)),
      m_bitmap(bitmap), m_timer(this, 1)
{
    SetClientSize(bitmap.GetSize());
    SetCursor(*wxSTANDARD_CURSOR);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CSplashWnd::OnPaint, this);
    Bind(wxEVT_TIMER, &CSplashWnd::OnTimer, this);
    Centre(wxBOTH);
    m_timer.StartOnce(10000);
}

CSplashWnd::~CSplashWnd()
{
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
    c_pSplashWnd = nullptr;
    splash->m_timer.Stop();
    splash->wxFrame::Hide();
    splash->Destroy();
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
