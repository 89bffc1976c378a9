// The limit-reduction dialog (layout 4801) on a working copy of the plan's
// limit-reduction table.
//
// Use: CDlgGrenzabnahme dialog(parent, table); DoModal() answers IDOK when
// OK changed the table (the plan then takes it), 0 otherwise.
#pragma once

#include "designapp/dialogs/LimitReductionLogic.h"
#include "designapp/dialogs/SheetWindows.h"

#include "appshell/CPackDialog.h"

namespace brontal {

class CDlgGrenzabnahme : public CPackDialog {
public:
    CDlgGrenzabnahme(wxWindow* parent, CGrenzabnahme& table);

    bool OnInitDialog() override;
    void PressOK();
    void PressCancel();
    IDialogControls& Controls() { return m_controls; }

private:
    CWxDialogControls m_controls;
    CLimitReductionLogic m_logic;
};

} // namespace brontal
