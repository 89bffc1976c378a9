// Base of the viewer's dialogs whose layout comes from the language pack:
// the controls are reached through IDialogControls (m_controls), OK and
// Cancel call OnOK and OnCancel, and the dialog ends the same way whether
// it runs modally or is shown modeless by a window test.
#pragma once

#include "appshell/CPackDialog.h"
#include "viewer/dialogs/CWxDialogControls.h"

namespace qap {

class CViewerPackDialog : public brontal::CPackDialog {
public:
    CViewerPackDialog(wxWindow* parent, UINT templateId);

    brontal::IDialogControls& Controls() { return m_controls; }
    // Fills the controls once (OnInitDialog) and fits the layout; false
    // when the dialog ended at once.
    bool Prepare();
    // Runs the dialog through the dialog host; answers the end code (0
    // when the layout is missing or the dialog ended at once).
    int Run();
    void EndDialog(int code);

protected:
    // OK and Cancel; by default they end with wxID_OK and 0.
    virtual void OnOK() { EndDialog(wxID_OK); }
    virtual void OnCancel() { EndDialog(0); }

    CWxDialogControls m_controls;

private:
    bool m_bPrepared = false;
    bool m_bPrepareResult = false;
};

} // namespace qap
