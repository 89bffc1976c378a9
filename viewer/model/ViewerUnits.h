// The viewer's length unit, shared by every document and view of the
// process: 0 millimetres, 1 inches, and the unit's name as the status bar
// shows it. The start-up code reads and writes them from the profile.
#pragma once

#include <functional>

#include "platform/CString.h"

namespace qap {

enum ViewerUnit : int {
    UNIT_MM = 0,
    UNIT_INCH = 1
};

// Millimetres per inch, and the factor by which the settings' defaults are
// scaled for inches (the defaults are round inch values, not converted ones,
// kept in millimetres like every stored length).
inline constexpr double kMmPerInch = 25.4;
inline constexpr double kInchesPerMm = 1.0 / kMmPerInch;
inline constexpr double kInchDefaultFactor = 0.04;

// Millimetres per unit shown (g_nUnits). Every stored length is in
// millimetres, whatever the unit shown; the dialogs convert for showing.
double MmPerShownUnit();

// Called after the unit shown changed, so that the main frame refreshes the
// unit pane of its status bar. The GUI installs it; without one nothing
// happens. Answers the previous hook.
using UnitPaneRefreshHook = std::function<void()>;
UnitPaneRefreshHook SetUnitPaneRefreshHook(UnitPaneRefreshHook hook);
void RefreshUnitPane();

} // namespace qap

extern int g_nUnits;
extern CString g_strUnitName;
