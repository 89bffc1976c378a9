/*
 * Finds a list row by its exact text, scanning upward from row 0 through the control interface.
 */
#include "viewer/dialogs/DialogControls.h"

namespace qap {

int ListFindExact(const IDialogControls& controls, int id, const CString& text)
{
    const int count = controls.ListCount(id);
    for (int row = 0; row < count; ++row)
        if (controls.ListGetText(id, row) == text)
            return row;
    return -1;
}

} // namespace qap
