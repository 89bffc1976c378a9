// The rules of the mass distribution's small dialogs: the standard
// settings (CDlgMasStandard: dimension state, step length, shape, the two
// chart colours), the derive settings (CDlgAbleiten) and the shift of one
// chart curve with a live preview (CDlgMassShift). Each works on its
// controls by number (IDialogControls); the windows pass on what the user
// does and end with what OK answers.
#pragma once

#include "designapp/dialogs/DialogControls.h"

#include "designapp/document/DesignDocInterfaces.h"

#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CWalzprodukt.h"

#include "platform/Profile.h"

#include <array>
#include <functional>

class CMassChart;

namespace brontal {

enum : UINT {
    IDD_MASS_STANDARD = 3200,
    IDD_MASS_DERIVE = 3490,
    IDD_MASS_SHIFT = 8051,
    IDR_MASS_CHART_MENU = 10085, // its items: EChartMenuCommand (views/CChartView.h)
};

enum : int {
    // standard settings
    IDC_MASS_STATE_ON = 3201,
    IDC_MASS_STATE_OFF = 3202,
    IDC_MASS_SHAPE = 3203,
    IDC_MASS_STEP = 3204,
    IDC_MASS_COLOR1 = 18019,
    IDC_MASS_COLOR2 = 18020,
    // derive settings
    IDC_DERIVE_SIDE_FIRST = 3001, // .. 3007
    IDC_DERIVE_AXIS_POLYGON = 3008,
    IDC_DERIVE_DIRECT = 3009,
    IDC_DERIVE_NOT_DIRECT = 3010,
    IDC_DERIVE_ENVELOPE = 3011,
    IDC_DERIVE_SECTIONS = 3012,
    // shift
    IDC_SHIFT_EDIT = 3307,
    IDC_SHIFT_SPIN = 3308,
    IDC_SHIFT_APPLY = 5,
    IDC_SHIFT_RESET = 6,
    IDC_SHIFT_OK = 8,
};

// The side selections of the radios 3001 to 3007, in order.
inline constexpr std::array<int, 7> DERIVE_SIDE_SELECTIONS = {15, 4, 8, 5, 6, 9, 10};
// The spin controls' range.
inline constexpr int MASS_SPIN_RANGE = 32767;
// The numeric edits take this many characters.
inline constexpr int MASS_EDIT_LIMIT = 40;
inline constexpr int DERIVE_SECTIONS_LIMIT = 10;
inline constexpr int DERIVE_SECTIONS_MIN = 2;
inline constexpr int DERIVE_SECTIONS_MAX = 2000;
inline constexpr double MASS_STEP_MIN = 1.0;
inline constexpr double MASS_STEP_MAX = 1000.0;
inline constexpr double MASS_SHIFT_LIMIT = 1000.0;
inline constexpr double MASS_SHIFT_INCREMENT = 1.0;

// What OK answers when the dialog stays up.
inline constexpr int MASS_STAY_OPEN = -1;

class CMassStandardLogic {
public:
    CMassStandardLogic(IDialogControls& controls, SMassStandardValues& values, CProfile& profile)
        : m_c(controls), m_values(values), m_initial(values), m_profile(profile), m_shape(values.shape)
    {
    }

    void Init();
    // The shape control reports a newly picked shape (its section flags).
    void ShapeChanged(int sectionFlags) { m_shape = BYTE(sectionFlags); }
    int GetShape() const { return m_shape; }
    // Reads the controls and the colour boxes' colours: MASS_STAY_OPEN when
    // the step does not read, IDOK when anything changed (the values and
    // the profile take it), 0 when nothing did.
    int OK(COLORREF color1, COLORREF color2);

private:
    IDialogControls& m_c;
    SMassStandardValues& m_values;
    SMassStandardValues m_initial;
    CProfile& m_profile;
    BYTE m_shape;
};

class CDeriveMassLogic {
public:
    CDeriveMassLogic(IDialogControls& controls, SDeriveMassValues& values) : m_c(controls), m_values(values) {}

    void Init();
    void Command(int id, EControlEvent event);
    // MASS_STAY_OPEN when the section count does not read, else IDOK.
    int OK();

private:
    void EnableSides();
    void EnableAssignment();

    IDialogControls& m_c;
    SDeriveMassValues& m_values;
};

// The shift of the chart's selected curve: every value set is shown in the
// edit and becomes the chart's drag offset, and the view redraws.
class CMassShiftLogic {
public:
    CMassShiftLogic(IDialogControls& controls, CMassChart* chart, std::function<void()> redraw)
        : m_c(controls), m_pChart(chart), m_redraw(std::move(redraw))
    {
    }

    void Init();
    // The edit lost the focus: its value read quietly is set.
    void EditKillFocus();
    // A spin step of delta.
    void Spin(int delta);
    // Reset (6), apply (5); OK (8) answers IDOK, others 0.
    int Command(int id);

    void SetValue(double value);
    bool IsApplied() const { return m_bApply; }
    double GetShift() const { return m_dShift; }

private:
    IDialogControls& m_c;
    CMassChart* m_pChart;
    std::function<void()> m_redraw;
    bool m_bApply = false;
    double m_dShift = 0.0;
};

} // namespace brontal
