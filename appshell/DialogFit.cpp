#include "appshell/DialogFit.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/weakref.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/toplevel.h>

#include <algorithm>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace brontal {

wxRect FitRectOnArea(const wxRect& rect, const wxRect& area)
{
    wxRect fitted = rect;
    fitted.width = std::min(rect.width, area.width);
    fitted.height = std::min(rect.height, area.height);
    fitted.x = std::clamp(rect.x, area.x, area.GetRight() + 1 - fitted.width);
    fitted.y = std::clamp(rect.y, area.y, area.GetBottom() + 1 - fitted.height);
    return fitted;
}

wxRect ScreenWorkArea(const wxWindow* window)
{
    const int display = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    return wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
}

void FitOnScreen(wxTopLevelWindow& window)
{
    // A window not yet shown is on the screen of its parent.
    const wxWindow* parent = window.GetParent();
    const wxRect area = ScreenWorkArea(window.IsShown() || !parent ? &window : parent);
    const wxRect rect = window.GetRect();
    const wxRect fitted = FitRectOnArea(rect, area);
    if (fitted != rect)
        window.SetSize(fitted);
}

bool IsFocusLostOnCancel(const wxFocusEvent& event)
{
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window || window->IsTopLevel())
        return false;
    // The focus may leave a field of a frame too: dynamic_cast, since the
    // toolkit's cast macro converts the pointer before it checks the class.
    auto* dialog = dynamic_cast<wxDialog*>(wxGetTopLevelParent(window));
    if (!dialog)
        return false;
    if (!dialog->IsShown() || dialog->IsBeingDeleted())
        return true;
    wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
    if (!cancel || !cancel->IsShownOnScreen())
        return false;
    if (const wxWindow* next = event.GetWindow())
        return next == cancel;
    // A click moves the focus without the toolkit saying where to: the
    // focus goes to Cancel when the pointer is on it.
    return cancel->GetScreenRect().Contains(wxGetMousePosition());
}

void FitFileChooser(wxDialog& chooser)
{
    // The toolkit's file chooser takes its size from its own settings and
    // its natural size (larger than a small screen); the program does not
    // learn it. It is given its size here, centred on its parent and on
    // the screen's work area.
    const wxWindow* parent = chooser.GetParent();
    const wxRect area = ScreenWorkArea(parent ? parent : &chooser);
    const wxRect around = parent ? parent->GetScreenRect() : area;
    const wxSize size = FILE_CHOOSER_SIZE;
    const wxRect centred(around.x + (around.width - size.x) / 2, around.y + (around.height - size.y) / 2, size.x,
                         size.y);
    const wxRect fitted = FitRectOnArea(centred, area);
#ifdef __WXGTK__
    // The toolkit's file dialog class ignores sizes set on it: the GTK
    // window is sized and placed itself, through the GTK that the toolkit
    // has loaded (no GTK headers are needed).
    using ResizeFn = void (*)(void*, int, int);
    static const auto resize = reinterpret_cast<ResizeFn>(dlsym(RTLD_DEFAULT, "gtk_window_resize"));
    static const auto move = reinterpret_cast<ResizeFn>(dlsym(RTLD_DEFAULT, "gtk_window_move"));
    if (void* window = chooser.GetHandle(); window && resize && move) {
        resize(window, fitted.width, fitted.height);
        move(window, fitted.x, fitted.y);
        return;
    }
#endif
    chooser.SetSize(fitted);
}

int CDialogFitHook::Enter(wxDialog* dialog)
{
    if (!dynamic_cast<wxFileDialog*>(dialog)) {
        if (dialog)
            FitOnScreen(*dialog);
        return wxID_NONE;
    }
    // The chooser sets its own size again as it is shown: it is sized once
    // it is up.
    FitFileChooser(*dialog);
    wxWeakRef<wxDialog> chooser(dialog);
    wxTheApp->CallAfter([chooser] {
        if (chooser && chooser->IsShown())
            FitFileChooser(*chooser);
    });
    return wxID_NONE;
}

} // namespace brontal
