// The rules of the process-control dialog (CDlgProcessControl): three radio
// buttons for the coupled-pass count (none, 2, 3), the fixed-pass-count box
// and five radio buttons for that count (1 to 5), enabled only while the box
// is ticked. OK refuses coupled passes with a fixed single pass and tells
// about the fixed count before it ends.
#pragma once

#include "designapp/dialogs/DialogControls.h"

#include "designapp/document/DesignDocInterfaces.h"

#include <array>

namespace brontal {

enum : UINT {
    IDD_PROCESS_CONTROL = 4301,
    IDS_PROCESS_COUPLED_SINGLE_PASS = 13221, // refused: coupled passes with one fixed pass
    IDS_PROCESS_FIXED_COUNT = 13220,         // note on a fixed pass count
};

enum : int {
    IDC_COUPLED_NONE = 4302,
    IDC_COUPLED_TWO = 4303,
    IDC_COUPLED_THREE = 4304,
    IDC_FIXED_PASS_COUNT = 4305,
    IDC_PASS_COUNT_FIRST = 4306, // .. 4310: one to five passes
};

inline constexpr int PROCESS_MAX_PASS_COUNT = 5;
inline constexpr std::array<int, 3> COUPLED_PASS_COUNTS = {0, 2, 3};

class CProcessControlLogic {
public:
    // What OK answers when the dialog stays up.
    static constexpr int STAY_OPEN = -1;

    CProcessControlLogic(IDialogControls& controls, SProcessControlValues& values)
        : m_c(controls), m_values(values), m_initial(values)
    {
    }

    void Init();
    void Command(int id, EControlEvent event);
    // Reads the controls into the values: STAY_OPEN when refused, else 1
    // when any value changed and 0 when none did.
    int OK();

private:
    void EnablePassCounts();

    IDialogControls& m_c;
    SProcessControlValues& m_values;
    SProcessControlValues m_initial;
};

} // namespace brontal
