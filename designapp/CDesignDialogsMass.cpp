// The mass-distribution dialogs of the design document's dialog interface.
#include "designapp/CDesignDialogs.h"

#include "designapp/dialogs/CDlgMasEdit.h"
#include "designapp/dialogs/CDlgMasList.h"
#include "designapp/dialogs/CDlgMasStandard.h"
#include "designapp/dialogs/CDlgPolygon.h"
#include "designapp/dialogs/MassDisMenu.h"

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
    // Written on each path, so a cancelled dialog also resets a flag that came in as true.
    pickInView = result == IDOK && dialog.IsPickRequested();
    // Anything but OK becomes 0 here, not IDCANCEL as in the shift and item dialogs below.
    return result == IDOK ? IDOK : 0;
}

int CDesignDialogs::MassShift(double& value)
{
    // The view redraws itself after the dialog: no live chart offset here.
    CDlgMassShift dialog(MassDialogParent(), nullptr);
    // An OK without an applied shift counts as Cancel, and value stays untouched.
    if (dialog.DoModal() != IDOK || !dialog.IsApplied())
        return IDCANCEL;
    value = dialog.GetShift();
    return IDOK;
}

int CDesignDialogs::MassItemEdit(CMasListItem& item)
{
    CDlgMasEdit dialog(MassDialogParent(), item, IDS_MASS_EDIT_TITLE);
    // Acceptance is the answer 1 from this dialog; the item is copied back only then, and other
    // answers are reported as IDCANCEL.
    if (dialog.DoModal() != 1)
        return IDCANCEL;
    item = dialog.GetItem();
    return IDOK;
}

UINT CDesignDialogs::MassChartMenu(int x, int y)
{
    MassDisMenu menu;
    const int command = menu.TrackPopup(x, y, MassDialogParent());
    // The test comes before the cast, as a negative answer would turn into a huge command number:
    // -1 would become 4294967295. 0 means that no command was chosen.
    return command > 0 ? UINT(command) : 0;
}

} // namespace brontal
