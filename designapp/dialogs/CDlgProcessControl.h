// The process-control dialog (layout 4301) over the plan's coupled-pass
// count, fixed-pass-count flag and pass count.
//
// Use: CDlgProcessControl dialog(parent, values); DoModal() answers 1 when
// OK changed a value (the values hold the new ones), 0 otherwise.
#pragma once

#include "designapp/dialogs/ProcessControlLogic.h"
#include "designapp/dialogs/SheetWindows.h"

#include "appshell/CPackDialog.h"

namespace brontal {

class CDlgProcessControl : public CPackDialog {
public:
    CDlgProcessControl(wxWindow* parent, SProcessControlValues& values);

    bool OnInitDialog() override;
    void PressOK();
    void PressCancel();
    CProcessControlLogic& Logic() { return m_logic; }

private:
    CWxDialogControls m_controls;
    CProcessControlLogic m_logic;
};

} // namespace brontal
