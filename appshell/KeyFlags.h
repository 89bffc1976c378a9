// The key and button flags that the views of both programs hand to their
// interactions with each mouse or key message.
#pragma once

#include "platform/Types.h"

class wxKeyboardState;

namespace brontal {

enum EMouseFlags : UINT {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

// MK_SHIFT and MK_CONTROL of the keys held down.
UINT ModifierFlags(const wxKeyboardState& state);

} // namespace brontal
