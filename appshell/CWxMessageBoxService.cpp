/*
 * Turns a platform message-box request into a modal wxWidgets dialog and its answer back into a
 * platform button code. DialogStyle maps the type bits to toolkit style flags, and Show maps the
 * dialog's result back. The toolkit styles have no Retry button, so both methods treat
 * Retry/Cancel as a relabelled OK/Cancel.
 */
#include "appshell/CWxMessageBoxService.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
// (after msgdlg.h, which declares its base)
#include <wx/generic/msgdlgg.h>
#include <wx/utils.h>

namespace brontal {

long CWxMessageBoxService::DialogStyle(UINT type)
{
    long style = 0;
    const UINT buttons = type & MB_TYPEMASK;
    switch (buttons) {
    case MB_OKCANCEL: style |= wxOK | wxCANCEL; break;
    case MB_YESNO: style |= wxYES_NO; break;
    case MB_YESNOCANCEL: style |= wxYES_NO | wxCANCEL; break;
    case MB_RETRYCANCEL: style |= wxOK | wxCANCEL; break;
    default: style |= wxOK; break;
    }
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONWARNING: style |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    // Reads the button flags set above, so the button switch must come first.
    default: style |= (style & wxYES_NO) ? wxICON_QUESTION : wxICON_INFORMATION; break;
    }
    if ((type & MB_DEFMASK) == MB_DEFBUTTON2 && (style & wxYES_NO))
        style |= wxNO_DEFAULT;
    // With Yes, No and Cancel the second button is No, so Cancel becomes the default only where
    // there is no Yes/No pair.
    if ((type & MB_DEFMASK) == MB_DEFBUTTON2 && (style & wxCANCEL) && !(style & wxYES_NO))
        style |= wxCANCEL_DEFAULT;
    return style;
}

int CWxMessageBoxService::Show(const char* text, const char* caption, UINT type, UINT /*helpId*/)
{
    const UINT buttons = type & MB_TYPEMASK;
    const long style = DialogStyle(type) | wxCENTRE;
    const wxString title = caption ? wxString::FromUTF8(caption)
                                   : (wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Brontal"));
    // The toolkit's own layout: an icon beside the text and buttons of their
    // natural width at the right (the native box stretches one OK button
    // over the whole width).
    wxGenericMessageDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxString::FromUTF8(text), title,
                                  style);
    if (buttons == MB_RETRYCANCEL)
        dialog.SetOKCancelLabels("&Retry", wxID_CANCEL);
    switch (dialog.ShowModal()) {
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    case wxID_CANCEL: return IDCANCEL;
    default: return buttons == MB_RETRYCANCEL ? IDRETRY : IDOK;
    }
}

void CWxMessageBoxService::Beep(UINT /*type*/)
{
    wxBell();
}

void CWxMessageBoxService::InstallUnlessReplaced()
{
    static CWxMessageBoxService service;
    // Setting a service returns the previous one, so another service found in force is put back
    // afterwards. On a repeated call the previous one is this same object, which stays.
    IMessageBoxService* previous = SetMessageBoxService(&service);
    if (previous && previous != &service)
        SetMessageBoxService(previous);
}

} // namespace brontal
