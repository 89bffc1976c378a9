#include "designapp/CCommandRule.h"

#include "designapp/DesignCommands.h"

#include <wx/defs.h>

namespace brontal {

namespace {

bool IsToolkitId(int command)
{
    return command <= 0 || (command >= wxID_LOWEST && command <= wxID_HIGHEST);
}

} // namespace

bool CCommandRule::HasHandler(int command)
{
    // The toolkit's own ids (the recent-file entries, the document manager's
    // commands that the frame forwards to) are no numbers of ours.
    if (IsToolkitId(command))
        return true;
    const auto* row = DesignCommands().Find(UINT(command));
    return row && row->rule != ECommandRule::NoHandler;
}

bool CCommandRule::IsProgramCommand(int command)
{
    return !IsToolkitId(command) && DesignCommands().Find(UINT(command)) != nullptr;
}

std::optional<bool> CCommandRule::Enables(int command, const SCommandState& state)
{
    if (IsToolkitId(command))
        return std::nullopt;
    const auto* row = DesignCommands().Find(UINT(command));
    if (!row)
        return std::nullopt;
    if (row->rule == ECommandRule::DocumentState) {
        if (!state.hasDocument || !state.documentRule)
            return false;
        const std::optional<bool> answer = state.documentRule(state.document, UINT(command));
        return answer ? *answer : true;
    }
    return RuleEnables(row->rule, state);
}

} // namespace brontal
