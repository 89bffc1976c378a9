#include "exchange/iges/IgesEntityTypes.h"

#include <map>

namespace {
// Filled by the static registrations of the readers; built on first use, so
// that it exists whatever the order of the static initialisers.
std::map<int, IgesEntityTypeRow>& Rows()
{
    static std::map<int, IgesEntityTypeRow> rows;
    return rows;
}
} // namespace

bool IgesIsTopLevel(IgesTopLevelRule rule, int subordinateSwitch, int entityUse)
{
    if (subordinateSwitch != IGES_INDEPENDENT)
        return false;
    if (entityUse == IGES_USE_ANNOTATION || entityUse == IGES_USE_OTHER)
        return false;
    if (entityUse == IGES_USE_DEFINITION)
        return rule == IgesTopLevelRule::IndependentOrDefinition;
    return true;
}

void RegisterIgesEntityType(const IgesEntityTypeRow& row)
{
    Rows()[row.type] = row;
}

const IgesEntityTypeRow* FindIgesEntityType(int type)
{
    const auto& rows = Rows();
    const auto it = rows.find(type);
    return it != rows.end() ? &it->second : nullptr;
}
