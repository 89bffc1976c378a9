// The save dialogs of the design document's 3D export and drawing-sheet
// export in the dialog interface.
#include "designapp/CDesignDialogs.h"
#include "designapp/dialogs/CadFileDialogs.h"

#include <wx/app.h>

namespace brontal {

namespace {

wxWindow* ExportDialogParent() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

} // namespace

bool CDesignDialogs::ChooseCadExportFile(const CDocOptions& options, CString& path, int& type, CDocOptions& chosen)
{
    // The document model keeps no path: the dialog starts in the toolkit's
    // current folder.
    SCadFileChoice choice;
    if (!ShowCadExportDialog(ExportDialogParent(), CString(), options, choice, chosen))
        return false;
    path = choice.path;
    type = choice.type;
    return true;
}

bool CDesignDialogs::ChooseSheetExportFile(CString& path)
{
    return ShowSheetExportDialog(ExportDialogParent(), CString(), path);
}

} // namespace brontal
