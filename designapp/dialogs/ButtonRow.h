// Where the property sheets put the buttons of their bottom row. The row
// has five places, from left to right: the profile (options) button 7900,
// Help, Apply, OK, Cancel; a button the sheet does not have leaves its
// place empty. w and h are the size of one button (the Cancel button's).
#pragma once

#include <array>

namespace brontal {

// The places of the row.
enum EButtonSlot : int { SLOT_PROFILE, SLOT_HELP, SLOT_APPLY, SLOT_OK, SLOT_CANCEL, BUTTON_SLOT_COUNT };

// The profile (options) button of the sheets.
inline constexpr int IDC_PROFILE_BUTTON = 7900;

// Margin and gap of a row, as fractions of the button height (truncated).
inline constexpr double BUTTON_ROW_MARGIN = 0.43;
inline constexpr double BUTTON_ROW_GAP = 0.2;
// The exchange-interface sheet's margin before its check box.
inline constexpr double INTERFACE_ROW_MARGIN = 0.45;

struct SButtonRow {
    int sheetWidth = 0;                           // the width the sheet must have
    std::array<int, BUTTON_SLOT_COUNT> x = {};    // left edge of each place
};

// The export-option sheet: margin m = 0.43h and gap g = 0.2h; the sheet is
// widened to 5w + 4g + 2m when narrower; the first place at x = m, each
// next w + g further right.
SButtonRow MarginButtonRow(int sheetWidth, int w, int h);

// The drawing-layout and roll-dimension sheets: the sheet keeps its width W;
// spacing s = (W - 5w - 2m) / 5 (integer division, m = 0.43h); the first
// place at x = s, each next w + s further right.
SButtonRow SpacedButtonRow(int sheetWidth, int w, int h);

// The exchange-interface sheet: the save-as-defaults check box at
// x = 0.45h, then OK, Cancel, Apply and Help, each w + 0.2h further right;
// the sheet is widened to 5w + 4 * 0.2h + 2 * 0.45h when narrower. A check
// box whose text needs more than w (checkBoxWidth) moves the buttons right
// by the difference, so that it never covers OK.
struct SInterfaceButtonRow {
    int sheetWidth = 0;
    int checkBoxX = 0;
    int okX = 0;
    int cancelX = 0;
    int applyX = 0;
    int helpX = 0;
};
SInterfaceButtonRow InterfaceButtonRow(int sheetWidth, int w, int h, int checkBoxWidth = 0);

} // namespace brontal
