/*
 * Builds the Shift and Control bits from a toolkit keyboard state; button bits stay clear.
 */
#include "appshell/KeyFlags.h"

#include <wx/kbdstate.h>

namespace brontal {

UINT ModifierFlags(const wxKeyboardState& state)
{
    UINT flags = 0;
    if (state.ShiftDown())
        flags |= MK_SHIFT;
    if (state.ControlDown())
        flags |= MK_CONTROL;
    return flags;
}

} // namespace brontal
