/*
 * Passes checkbox clicks and OK presses to a logic object and ends the dialog with the result it
 * returns, or with 0 on cancel and on the close box.
 */
#include "designapp/dialogs/CDlgProcessControl.h"

#include "appshell/DialogEnd.h"

#include <wx/button.h>
#include <wx/checkbox.h>

namespace brontal {

CDlgProcessControl::CDlgProcessControl(wxWindow* parent, SProcessControlValues& values)
    : CPackDialog(parent, IDD_PROCESS_CONTROL), m_controls(*this), m_logic(m_controls, values)
{
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_logic.Command(IDC_FIXED_PASS_COUNT, EControlEvent::Clicked); },
         IDC_FIXED_PASS_COUNT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

bool CDlgProcessControl::OnInitDialog()
{
    CentreOnScreen();
    m_logic.Init();
    return true;
}

void CDlgProcessControl::PressOK()
{
    const int result = m_logic.OK();
    // STAY_OPEN keeps the window up; an OK that changed nothing still closes it, with 0.
    if (result != CProcessControlLogic::STAY_OPEN)
        EndDialogModalOrNot(*this, result);
}

void CDlgProcessControl::PressCancel()
{
    EndDialogModalOrNot(*this, 0);
}

} // namespace brontal
