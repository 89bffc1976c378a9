// The rules of the limit-reduction dialog (CDlgGrenzabnahme): fifteen pairs
// of percent edits, one pair per shape transition of the working table,
// the factory and stored defaults buttons, and OK, which refuses a pair
// whose maximum is not above its minimum and stores the pairs that changed.
#pragma once

#include "designapp/dialogs/DialogControls.h"

#include "rolldesign/pass/CGrenzabnahme.h"

#include <array>

namespace brontal {

enum : UINT { IDD_LIMIT_REDUCTION = 4801 };

enum : int {
    IDC_LIMIT_MIN_FIRST = 4802, // .. 4816, in the order of LIMIT_KEYS
    IDC_LIMIT_MAX_FIRST = 4817, // .. 4831
    IDC_LIMIT_FACTORY_DEFAULTS = 4832,
    IDC_LIMIT_STORED_DEFAULTS = 4833,
    IDC_LIMIT_SAVE_DEFAULTS = 4834,
};

// The transitions of the dialog: each nibble a shape type code (1 round,
// 2 square, 4 flat, 8 oval).
inline constexpr std::array<WORD, 15> LIMIT_KEYS = {0x11, 0x12, 0x14, 0x18, 0x21, 0x22, 0x24, 0x28,
                                                   0x41, 0x42, 0x44, 0x48, 0x81, 0x82, 0x84};
// The edits show percent.
inline constexpr double LIMIT_PERCENT = 100.0;
inline constexpr double LIMIT_MIN_PERCENT_MAX = 50.0;
inline constexpr double LIMIT_MAX_PERCENT_MAX = 80.0;
inline constexpr const char* LIMIT_FORMAT = "%.1f";
inline constexpr int LIMIT_EDIT_LIMIT = 40;
// Below this a value read back from its edit counts as unchanged.
inline constexpr double LIMIT_CHANGE_TOLERANCE = 1e-9;
inline constexpr const char* LIMIT_ORDER_MESSAGE = "Minimal >= Maximal";
inline constexpr const char* LIMIT_ORDER_CAPTION = "Error";

class CLimitReductionLogic {
public:
    static constexpr int STAY_OPEN = -1;

    CLimitReductionLogic(IDialogControls& controls, CGrenzabnahme& table) : m_c(controls), m_table(table) {}

    void Init();
    void Command(int id, EControlEvent event);
    // STAY_OPEN when a pair does not read or is out of order; else IDOK (1)
    // when a pair changed the table, 0 when none did.
    int OK();

private:
    void Fill();

    IDialogControls& m_c;
    CGrenzabnahme& m_table;
};

} // namespace brontal
