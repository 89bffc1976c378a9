/*
 * Connects the limit-reduction window to its logic object: the constructor routes the two defaults
 * buttons, OK, Cancel and the close box, and OnInitDialog centres the window and starts the logic.
 */
#include "designapp/dialogs/CDlgGrenzabnahme.h"

#include "appshell/DialogEnd.h"

#include <wx/button.h>

namespace brontal {

CDlgGrenzabnahme::CDlgGrenzabnahme(wxWindow* parent, CGrenzabnahme& table)
    : CPackDialog(parent, IDD_LIMIT_REDUCTION), m_controls(*this), m_logic(m_controls, table)
{
    for (int id : {int(IDC_LIMIT_FACTORY_DEFAULTS), int(IDC_LIMIT_STORED_DEFAULTS)})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { m_logic.Command(id, EControlEvent::Clicked); }, id);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

bool CDlgGrenzabnahme::OnInitDialog()
{
    CentreOnScreen();
    m_logic.Init();
    return true;
}

void CDlgGrenzabnahme::PressOK()
{
    // The logic decides whether the window may end: STAY_OPEN leaves it up, and another value
    // becomes the dialog's answer.
    const int result = m_logic.OK();
    if (result != CLimitReductionLogic::STAY_OPEN)
        EndDialogModalOrNot(*this, result);
}

void CDlgGrenzabnahme::PressCancel()
{
    EndDialogModalOrNot(*this, 0);
}

} // namespace brontal
