/*
 * Answers the host's questions from the running wxWidgets program. A key query first lets the
 * windows repaint, then asks the key source if one is set, and turns to the real keyboard only
 * without one. Where there is no application, event loop or document manager, the calls return
 * null or do nothing.
 */
#include "appshell/WxHostHooks.h"

#include "appshell/CWnd.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

namespace brontal {

namespace {

wxKeyCode ToWxKey(int virtualKey)
{
    if (virtualKey == VK_ESCAPE)
        return WXK_ESCAPE;
    // Virtual key codes of digits and capital letters equal their ASCII codes, as wxWidgets' do,
    // so they pass through unchanged: 'A' is 65 on both sides.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return wxKeyCode(virtualKey);
    switch (virtualKey) {
    case 0x10: return WXK_SHIFT;
    case 0x11: return WXK_CONTROL;
    case 0x12: return WXK_ALT;
    case 0x0D: return WXK_RETURN;
    case 0x20: return WXK_SPACE;
    default: return WXK_NONE;
    }
}

} // namespace

CWxHostHooks& CWxHostHooks::Instance()
{
    static CWxHostHooks hooks;
    return hooks;
}

CWnd* CWxHostHooks::GetMainWindow()
{
    if (!wxTheApp)
        return nullptr;
    return dynamic_cast<CWnd*>(wxTheApp->GetTopWindow());
}

LRESULT CWxHostHooks::SendMessage(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return window ? window->WindowProc(message, wParam, lParam) : 0;
}

void CWxHostHooks::YieldForPaint()
{
    // Without a running event loop there is nothing to yield to, for instance before the main loop
    // starts.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop)
        loop->YieldFor(wxEVT_CATEGORY_UI);
}

short CWxHostHooks::GetAsyncKeyState(int virtualKey)
{
    // A long computation asks for Escape between units of work: let the
    // windows repaint first, as the original's message loop would have.
    YieldForPaint();
    // A set source replaces the keyboard completely, even for keys that ToWxKey does not know. The
    // value 0x8000 in a short is negative, so callers may test the sign or the bit.
    if (m_keySource)
        return m_keySource(virtualKey) ? short(0x8000) : 0;
    const wxKeyCode key = ToWxKey(virtualKey);
    if (key == WXK_NONE)
        return 0;
    // The keyboard can be asked directly only on X11.
    if (wxGetDisplayInfo().type != wxDisplayX11)
        return 0;
    return wxGetKeyState(key) ? short(0x8000) : 0;
}

void CWxHostHooks::UpdateAllViews()
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    if (!manager)
        return;
    for (wxDocument* doc : manager->GetDocumentsVector())
        doc->UpdateAllViews();
}

} // namespace brontal
