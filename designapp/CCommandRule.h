// Which commands of the design program do something today. A menu item or
// tool-bar button whose command has no handler yet is greyed by one
// update-UI rule, which the main frame applies to every command that
// reaches it; the work that builds a command adds its row to the table in
// CCommandRule.cpp, and from then on the command's own update handler
// decides when it is enabled.
#pragma once

#include "platform/Types.h"

namespace brontal {

class CCommandRule {
public:
    // Whether the command (its framework number, see CommandIds.h) has a
    // handler. Numbers that are none of the program's commands (0, the
    // negative ids that the toolkit makes for submenus, the toolkit's own
    // ids 4999 to 5999 such as the recent-file entries) are not the rule's
    // business and answer true.
    // The update-UI rule greys every command for which this is false.
    static bool HasHandler(int command);
};

} // namespace brontal
