/*
 * Keeps the unit shown and the one hook that RefreshUnitPane calls, both shared by the whole
 * process.
 */
#include "viewer/model/ViewerUnits.h"

#include <utility>

int g_nUnits = qap::UNIT_MM;
CString g_strUnitName = "mm";

namespace qap {

namespace {
UnitPaneRefreshHook& Hook()
{
    // Built on first use, so a hook can be installed even while other globals are being
    // initialised.
    static UnitPaneRefreshHook hook;
    return hook;
}
} // namespace

UnitPaneRefreshHook SetUnitPaneRefreshHook(UnitPaneRefreshHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

double MmPerShownUnit()
{
    return g_nUnits == UNIT_INCH ? kMmPerInch : 1.0;
}

void RefreshUnitPane()
{
    if (Hook())
        Hook()();
}

} // namespace qap
