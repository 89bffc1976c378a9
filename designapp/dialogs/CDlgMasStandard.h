// The mass distribution's small dialogs: the standard settings (layout
// 3200), the derive settings (3490) and the shift of one chart curve
// (8051). The rules are in MassSettingsLogic.h.
//
// Use:
//   CDlgMasStandard dialog(parent, values); dialog.DoModal() answers IDOK
//   when anything changed (values and the profile hold the new settings),
//   0 otherwise.
//   CDlgAbleiten dialog(parent, values); IDOK with the values read.
//   CDlgMassShift dialog(view, chart); while it is up every value shown
//   becomes the chart's drag offset and the view redraws. After IDOK,
//   IsApplied() tells whether the user applied a shift, GetShift() which;
//   the caller moves the item and resets the chart's drag offset.
#pragma once

#include "designapp/dialogs/MassSettingsLogic.h"
#include "designapp/dialogs/SheetWindows.h"

#include "appshell/CPackDialog.h"

namespace brontal {

class CColorBox;
class CQuerSymbol;

class CDlgMasStandard : public CPackDialog {
public:
    CDlgMasStandard(wxWindow* parent, SMassStandardValues& values);

    bool OnInitDialog() override;
    void PressOK();
    void PressCancel();
    // The shape symbol (control 3203) reports a new shape (its section flags).
    void ShapeChanged(int sectionFlags);

    CMassStandardLogic& Logic() { return m_logic; }
    CColorBox* ColorBox(int index) const { return index == 0 ? m_pColor1 : m_pColor2; }
    CQuerSymbol* Symbol() const { return m_pSymbol; }

private:
    void ShowShape();

    CWxDialogControls m_controls;
    SMassStandardValues& m_values;
    CMassStandardLogic m_logic;
    CColorBox* m_pColor1 = nullptr;
    CColorBox* m_pColor2 = nullptr;
    CQuerSymbol* m_pSymbol = nullptr;
};

class CDlgAbleiten : public CPackDialog {
public:
    CDlgAbleiten(wxWindow* parent, SDeriveMassValues& values);

    bool OnInitDialog() override;
    void PressOK();
    void PressCancel();
    CDeriveMassLogic& Logic() { return m_logic; }

private:
    CWxDialogControls m_controls;
    CDeriveMassLogic m_logic;
};

class CDlgMassShift : public CPackDialog {
public:
    // The parent is the view that shows the chart; it is redrawn.
    CDlgMassShift(wxWindow* parentView, CMassChart* chart);

    bool OnInitDialog() override;
    // A button: reset (6), apply (5), OK (8).
    void PressButton(int id);
    void PressCancel();
    // A spin step (+1 up, -1 down).
    void Spin(int delta);

    bool IsApplied() const { return m_logic.IsApplied(); }
    double GetShift() const { return m_logic.GetShift(); }
    CMassShiftLogic& Logic() { return m_logic; }

private:
    CWxDialogControls m_controls;
    CMassShiftLogic m_logic;
};

} // namespace brontal
