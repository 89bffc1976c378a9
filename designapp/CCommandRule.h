// The update rule of the design program's commands: each command is enabled
// or greyed by the rule of its row in the command table (DesignCommands.h);
// a command whose row has no handler yet is greyed. The rule answers the
// program's own commands only: a toolkit window's controls (the print
// preview's buttons, say) and the toolkit's ids are left to their owners.
#pragma once

#include "appshell/CommandTable.h"

#include <optional>

namespace brontal {

class CCommandRule {
public:
    // Whether the command (its framework number, see CommandIds.h) has a
    // handler. Numbers that are none of the program's commands (0, the
    // negative ids that the toolkit makes for submenus, the toolkit's own
    // ids 4999 to 5999 such as the recent-file entries) are not the rule's
    // business and answer true; any other number without a row answers false.
    static bool HasHandler(int command);

    // Whether the command is a row of the program's table: the update rule
    // answers these and nothing else.
    static bool IsProgramCommand(int command);

    // What the rule makes of the command in this state: enabled or greyed;
    // nothing when the command is not the program's or its toolkit command
    // decides.
    static std::optional<bool> Enables(int command, const SCommandState& state);

    // Whether a keyboard accelerator may be bound to the command: only one
    // that something carries out.
    static bool BindsAccelerator(int command) { return HasHandler(command); }
};

} // namespace brontal
