// What every dialog of both programs gets from the shell when it opens and
// when it closes:
// - it fits the work area of the screen it opens on and lies wholly on it
//   (a dialog larger than the area is cut to it, one that hangs over an
//   edge moves in), with or without a window manager; the toolkit's file
//   chooser too;
// - leaving it with Cancel, Escape or the close box runs none of the
//   checks that its fields make when they lose the focus: the focus that
//   a closing dialog's field loses, and the focus that moves from a field
//   to the dialog's Cancel button, are not reported to the field.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/modalhook.h>

class wxFocusEvent;
class wxDialog;
class wxTopLevelWindow;

namespace brontal {

// The rectangle at most as large as the area and moved onto it, as little
// as it must.
wxRect FitRectOnArea(const wxRect& rect, const wxRect& area);

// The work area of the screen that shows the window (the first screen
// when none does).
wxRect ScreenWorkArea(const wxWindow* window);

// Cuts the window to the work area of its screen and moves it wholly onto
// it; a window that fits and lies on it stays as it is.
void FitOnScreen(wxTopLevelWindow& window);

// The size of the toolkit's file chooser: room for the folder bar, a list
// of some twenty files and the name field, as far as the screen allows.
inline const wxSize FILE_CHOOSER_SIZE(880, 620);

// Gives a file chooser that size, centred on its parent, on the work area.
void FitFileChooser(wxDialog& chooser);

// Whether a field's loss of the focus is one that leaves its dialog
// without taking anything: the dialog is closing (hidden or being
// destroyed), or the focus goes to its Cancel button (named by the event,
// or, when a click moves it, the button under the pointer).
bool IsFocusLostOnCancel(const wxFocusEvent& event);

// Fits every modal dialog on the screen as it opens (installed once by the
// application).
class CDialogFitHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

} // namespace brontal
