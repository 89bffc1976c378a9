// The perspective picker of the design document's dialog interface.
#include "designapp/CDesignDialogs.h"
#include "appshell/CDlgPerspektive.h"

#include <wx/app.h>
#include <wx/defs.h>

namespace brontal {

int CDesignDialogs::Perspective(int& axis1, int& axis2, double& angleH, double& angleV)
{
    CDlgPerspektive dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    dialog.SetSelection(axis1, axis2, angleH, angleV);
    const int result = dialog.DoModal();
    if (result != wxID_OK)
        return 0;
    dialog.GetSelection(axis1, axis2, angleH, angleV);
    return 1;
}

} // namespace brontal
