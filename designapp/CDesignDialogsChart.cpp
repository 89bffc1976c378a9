// The mass chart's colour edit: the toolkit's colour dialog.
#include "designapp/CDesignDialogs.h"

#include <wx/app.h>
#include <wx/colordlg.h>

namespace brontal {

bool CDesignDialogs::ChooseColour(COLORREF& colour)
{
    wxColourData data;
    data.SetChooseFull(true);
    // A COLORREF holds red in its lowest byte, so the channels are taken apart one by one:
    // 0x0000FF becomes (255, 0, 0).
    data.SetColour(wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    wxColourDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, &data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // Reached only after OK; a cancelled dialog leaves the caller's colour as it was.
    const wxColour chosen = dialog.GetColourData().GetColour();
    colour = RGB(chosen.Red(), chosen.Green(), chosen.Blue());
    return true;
}

} // namespace brontal
