#include "viewer/model/ViewerUnits.h"

#include <utility>

int g_nUnits = qap::UNIT_MM;
CString g_strUnitName = "mm";

namespace qap {

namespace {
UnitPaneRefreshHook& Hook()
{
    static UnitPaneRefreshHook hook;
    return hook;
}
} // namespace

UnitPaneRefreshHook SetUnitPaneRefreshHook(UnitPaneRefreshHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

void RefreshUnitPane()
{
    if (Hook())
        Hook()();
}

} // namespace qap
