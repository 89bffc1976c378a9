#include "viewer/dialogs/DialogHost.h"

#include <cstdio>

#include <wx/colordlg.h>
#include <wx/dialog.h>

#include "designapp/common/CColorBox.h"
#include "designapp/common/CFileDialogExt.h"
#include "platform/Profile.h"
#include "viewer/model/CQapDoc.h"

namespace qap {

DialogHost ModalDialogHost()
{
    DialogHost host;
    host.runModal = [](wxDialog& dialog, const std::function<bool()>& init) {
        if (init && !init())
            return 0;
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
    return host;
}

DialogHost& GetDialogHost()
{
    static DialogHost host = ModalDialogHost();
    return host;
}

DialogHost SetDialogHost(DialogHost host)
{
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
        custom[i] = profile.GetProfileInt(kColorSection, entry, int(kDefaultCustomColor));
    }
}

void SaveCustomColors(const COLORREF (&custom)[kCustomColorCount])
{
    CProfile& profile = AfxGetProfile();
    char entry[32];
    for (int i = 0; i < kCustomColorCount; ++i) {
        std::snprintf(entry, sizeof entry, kCustomColorEntry, i);
        profile.WriteProfileInt(kColorSection, entry, int(custom[i]));
    }
}

} // namespace qap
