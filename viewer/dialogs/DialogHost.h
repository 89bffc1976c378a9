// How the viewer's dialogs are shown: modal dialogs, the colour dialog and
// the file dialogs go through one replaceable host, so that window tests
// drive each dialog modeless and answer the system dialogs themselves (no
// modal window ever opens in a test). The default host shows them modally.
#pragma once

#include <functional>

#include "platform/CString.h"
#include "platform/Types.h"
#include "viewer/model/QapDocInterfaces.h"

class wxDialog;
class wxPrintDialogData;
class wxPrintout;
class wxWindow;

namespace brontal {
class CFileDialogExt;
}

namespace qap {

struct DialogHost {
    // Runs a dialog: `init` fills its controls (false: the dialog ends at
    // once with 0); answers the end code.
    std::function<int(wxDialog& dialog, const std::function<bool()>& init)> runModal;
    // The colour dialog on a colour and the 16 custom colours (changed in
    // place); true when the user accepted a colour.
    std::function<bool(wxWindow* parent, COLORREF& colour, COLORREF (&custom)[kCustomColorCount])> chooseColor;
    // A file dialog: true on OK, with the chosen path and the 0-based index
    // of the filter at closing (the dialog's Accept has run).
    std::function<bool(brontal::CFileDialogExt& dialog, CString& path, int& filterIndex)> fileDialog;
    // Prints the printout with the print data: the modal host asks the
    // toolkit's print dialog first. True when the page was printed.
    std::function<bool(wxWindow* parent, wxPrintout& printout, wxPrintDialogData& data)> print;
};

// The host in force (the modal one unless a test installed its own).
DialogHost& GetDialogHost();
// Installs a host; answers the previous one.
DialogHost SetDialogHost(DialogHost host);
// The host that shows everything modally.
DialogHost ModalDialogHost();

// Prints without the print dialog: to the print data's file as PostScript
// when its print mode is "file" (no printer is needed), otherwise on the
// print data's printer. True when the page was printed.
bool PrintWithoutDialog(wxWindow* parent, wxPrintout& printout, wxPrintDialogData& data);

// The application's 16 custom colours of the colour dialog, kept in the
// profile section "Color" as "CustomColor 0" to "CustomColor 15".
void LoadCustomColors(COLORREF (&custom)[kCustomColorCount]);
void SaveCustomColors(const COLORREF (&custom)[kCustomColorCount]);

} // namespace qap
