// Command and control numbers in wxWidgets. wxWidgets takes window and menu
// ids below 0x7FFF only, while the framework's own command numbers lie at
// 0xE000 to 0xEFFF (57600 new, 57664 about, 59392 tool bars, ...). Those
// are moved down by 0x8000 (to 0x6000 to 0x6FFF, clear of wxWidgets' own
// ids); every other number is its own id. Code binds and looks up commands
// through WxId, and language packs keep the original numbers: their XRC is
// translated when it is loaded.
#pragma once

#include "platform/Types.h"

namespace brontal {

constexpr int WxId(UINT number)
{
    return number >= 0xE000 && number <= 0xEFFF ? int(number - 0x8000) : int(number);
}

constexpr UINT FromWxId(int id)
{
    return id >= 0x6000 && id <= 0x6FFF ? UINT(id) + 0x8000 : UINT(id);
}

} // namespace brontal
