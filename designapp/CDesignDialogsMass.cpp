// The mass-distribution dialogs of the design document's dialog interface.
#include "designapp/CDesignDialogs.h"

#include "designapp/dialogs/CDlgMasList.h"
#include "designapp/dialogs/CDlgMasStandard.h"
#include "designapp/dialogs/CDlgPolygon.h"

#include "platform/MessageBox.h"

#include <wx/app.h>

namespace brontal {

namespace {

wxWindow* MassDialogParent()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

int CDesignDialogs::DeriveMass(SDeriveMassValues& values)
{
    CDlgAbleiten dialog(MassDialogParent(), values);
    return dialog.DoModal();
}

int CDesignDialogs::MassList(CMasListArray& items, int positionCount)
{
    CDlgMasList dialog(MassDialogParent(), items, positionCount);
    return dialog.DoModal();
}

int CDesignDialogs::MassStandard(SMassStandardValues& values)
{
    CDlgMasStandard dialog(MassDialogParent(), values);
    return dialog.DoModal();
}

int CDesignDialogs::MassPolygon(CVertexArray& polygon, bool& pickInView)
{
    CDlgPolygon dialog(MassDialogParent(), polygon);
    const int result = dialog.DoModal();
    pickInView = result == IDOK && dialog.IsPickRequested();
    return result == IDOK ? IDOK : 0;
}

} // namespace brontal
