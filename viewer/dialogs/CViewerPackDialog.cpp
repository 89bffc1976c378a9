/*
 * Gives a pack dialog one start and one end: Run passes Prepare to the dialog host as the init
 * step, and Prepare fills and places the window a single time, repeating its first answer on later
 * calls.
 */
#include "viewer/dialogs/CViewerPackDialog.h"

#include "appshell/DialogEnd.h"
#include "viewer/dialogs/DialogHost.h"

namespace qap {

CViewerPackDialog::CViewerPackDialog(wxWindow* parent, UINT templateId)
    : CPackDialog(parent, templateId), m_controls(this, this)
{
    if (!IsLoaded())
        return;
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
}

bool CViewerPackDialog::Prepare()
{
    if (m_bPrepared)
        return m_bPrepareResult;
    // Set before OnInitDialog, so a nested call answers false instead of filling the controls
    // again.
    m_bPrepared = true;
    m_bPrepareResult = IsLoaded() && OnInitDialog();
    if (m_bPrepareResult) {
        Fit();
        CentreOnParent();
    }
    return m_bPrepareResult;
}

int CViewerPackDialog::Run()
{
    if (!IsLoaded())
        return 0;
    return GetDialogHost().runModal(*this, [this] { return Prepare(); });
}

void CViewerPackDialog::EndDialog(int code)
{
    brontal::EndDialogModalOrNot(*this, code);
}

} // namespace qap
