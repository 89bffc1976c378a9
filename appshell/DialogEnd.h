// Ends a dialog whether it runs modally or is shown modeless (as the
// window tests show dialogs): a modeless one keeps the end code as its
// return code and hides.
#pragma once

#include <wx/dialog.h>

namespace brontal {

inline void EndDialogModalOrNot(wxDialog& dialog, int code)
{
    if (dialog.IsModal()) {
        dialog.EndModal(code);
        return;
    }
    dialog.SetReturnCode(code);
    dialog.Hide();
}

} // namespace brontal
