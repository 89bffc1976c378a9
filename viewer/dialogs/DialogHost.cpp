/*
 * Keeps one replaceable set of functions through which dialogs and printing run, with real modal
 * windows as the default. Callers fetch it with GetDialogHost at the moment of use, so a host put
 * in by SetDialogHost serves the calls after it. Custom colours travel separately, between an
 * array of the caller and the profile.
 */
#include "viewer/dialogs/DialogHost.h"

#include <cstdio>

#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/generic/printps.h>
#include <wx/print.h>

#include "appshell/CColorBox.h"
#include "appshell/CFileDialogExt.h"
#include "platform/Profile.h"
#include "viewer/model/CQapDoc.h"

namespace qap {

DialogHost ModalDialogHost()
{
    DialogHost host;
    host.runModal = [](wxDialog& dialog, const std::function<bool()>& init) {
        // When init fails the window is never shown and the answer is 0.
        if (init && !init())
            return 0;
        // Fitted after init, because filling the controls can change the size they need.
        dialog.Fit();
        return dialog.ShowModal();
    };
    host.chooseColor = [](wxWindow* parent, COLORREF& colour, COLORREF (&custom)[kCustomColorCount]) {
        wxColourData data;
        data.SetChooseFull(true);
        data.SetColour(brontal::ToWxColour(colour));
        for (int i = 0; i < kCustomColorCount; ++i)
            data.SetCustomColour(i, brontal::ToWxColour(custom[i]));
        wxColourDialog dialog(parent, &data);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        const wxColourData& result = dialog.GetColourData();
        // Custom colours are taken over after OK only. A slot without a valid colour keeps the
        // caller's old value.
        for (int i = 0; i < kCustomColorCount; ++i)
            if (result.GetCustomColour(i).IsOk())
                custom[i] = brontal::FromWxColour(result.GetCustomColour(i));
        colour = brontal::FromWxColour(result.GetColour());
        return true;
    };
    host.fileDialog = [](brontal::CFileDialogExt& dialog, CString& path, int& filterIndex) {
        if (dialog.DoModal() != wxID_OK)
            return false;
        path = dialog.GetPathName();
        filterIndex = dialog.GetFilterIndex();
        return true;
    };
    host.print = [](wxWindow* parent, wxPrintout& printout, wxPrintDialogData& data) {
        wxPrinter printer(&data);
        return printer.Print(parent, &printout, true);
    };
    return host;
}

bool PrintWithoutDialog(wxWindow* parent, wxPrintout& printout, wxPrintDialogData& data)
{
    // Without the dialog the page range is not asked of the printout.
    int minPage = 1, maxPage = 1, from = 1, to = 1;
    // The printout reports its page limits and range here, and they must be in `data` before Print
    // is called with its prompt off. The starting values of 1 give a single page if the printout
    // sets nothing.
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    data.SetMinPage(minPage);
    data.SetMaxPage(maxPage);
    data.SetFromPage(from);
    data.SetToPage(to);
    const wxPrintData& print = data.GetPrintData();
    // Output to a named file goes through the PostScript printer; everything else uses the
    // platform's printer.
    if (print.GetPrintMode() == wxPRINT_MODE_FILE && !print.GetFilename().empty()) {
        wxPostScriptPrinter printer(&data);
        return printer.Print(parent, &printout, false);
    }
    wxPrinter printer(&data);
    return printer.Print(parent, &printout, false);
}

DialogHost& GetDialogHost()
{
    // Built on the first call and shared by all callers from then on.
    static DialogHost host = ModalDialogHost();
    return host;
}

DialogHost SetDialogHost(DialogHost host)
{
    // A copy, not a reference: the next line overwrites the shared host, and the caller needs the
    // old one to put it back.
    DialogHost previous = GetDialogHost();
    GetDialogHost() = std::move(host);
    return previous;
}

void LoadCustomColors(COLORREF (&custom)[kCustomColorCount])
{
    CProfile& profile = AfxGetProfile();
    char entry[32];
    for (int i = 0; i < kCustomColorCount; ++i) {
        std::snprintf(entry, sizeof entry, kCustomColorEntry, i);
        // A missing entry reads as the default colour, so every slot is filled.
        custom[i] = profile.GetProfileInt(kColorSection, entry, int(kDefaultCustomColor));
    }
}

void SaveCustomColors(const COLORREF (&custom)[kCustomColorCount])
{
    CProfile& profile = AfxGetProfile();
    char entry[32];
    for (int i = 0; i < kCustomColorCount; ++i) {
        // Section and entry names must match those in LoadCustomColors, or saved colours are not
        // found again. A COLORREF is kept as a plain number: pure red is 255.
        std::snprintf(entry, sizeof entry, kCustomColorEntry, i);
        profile.WriteProfileInt(kColorSection, entry, int(custom[i]));
    }
}

} // namespace qap
