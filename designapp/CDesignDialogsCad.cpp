// The CAD file dialogs of the design document's dialog interface.
#include "designapp/CDesignDialogs.h"
#include "appshell/CDlgStatistik.h"
#include "designapp/dialogs/CadFileDialogs.h"

#include <wx/app.h>

namespace brontal {

bool CDesignDialogs::ChooseCadImportFile(CString& path, int& type)
{
    // The document model keeps no path: the dialog starts in the
    // remembered CAD folder.
    SCadFileChoice choice;
    if (!ShowCadImportDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, CString(), choice))
        return false;
    path = choice.path;
    type = choice.type;
    return true;
}

void CDesignDialogs::CadStatistics(const CStringArray& lines)
{
    CDlgStatistik dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    dialog.m_pLines = &lines;
    dialog.DoModal();
}

} // namespace brontal
