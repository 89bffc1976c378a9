// The statistics dialog of both programs: one list-box row (control 1601)
// per ready-made line of the caller's array. The design program uses
// layout 1600, the viewer layout 282. Without an array the dialog ends at
// once with 0.
#pragma once

#include "appshell/CPackDialog.h"

#include "platform/CObArray.h"

namespace brontal {

class CDlgStatistik : public CPackDialog {
public:
    enum : UINT { IDD = 1600, IDD_VIEWER = 282 };
    enum : int { IDC_LIST = 1601 };

    explicit CDlgStatistik(wxWindow* parent = nullptr, UINT templateId = IDD);

    // The caller's lines; not owned, must outlive the dialog.
    const CStringArray* m_pLines = nullptr;

    // 0 at once without lines; otherwise the dialog runs modally.
    int DoModal();
    // Centres the dialog and fills the list; false without lines.
    bool OnInitDialog() override;

private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void EndDialog(int code);
};

} // namespace brontal
