#include "appshell/CDlgToolbars.h"

#include <wx/checkbox.h>

namespace brontal {

CDlgToolbars::CDlgToolbars(wxWindow* parent, bool bViewer) : CPackDialog(parent, IDD), m_bViewer(bViewer)
{
    if (!IsLoaded())
        return;
    Bind(wxEVT_BUTTON, &CDlgToolbars::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDlgToolbars::OnCancel, this, wxID_CANCEL);
}

void CDlgToolbars::SetCheck(int id, bool on)
{
    if (auto* box = GetItem<wxCheckBox>(id))
        box->SetValue(on);
}

bool CDlgToolbars::GetCheck(int id, bool current) const
{
    auto* box = GetItem<wxCheckBox>(id);
    return box ? box->GetValue() : current;
}

bool CDlgToolbars::OnInitDialog()
{
    for (int i = 0; i < 6; ++i)
        SetCheck(kShowBoxes[i], m_bShow[i] != 0);
    if (m_bViewer)
        SetCheck(IDC_COLOR_BUTTONS, m_bColorButtons != 0);
    else if (wxWindow* colour = GetDlgItem(IDC_COLOR_BUTTONS))
        colour->Hide();
    SetCheck(IDC_TOOLTIPS, m_bToolTips != 0);
    SetCheck(IDC_BIG_BUTTONS, m_bBigButtons != 0);
    return true;
}

bool CDlgToolbars::ReadBack()
{
    bool changed = false;
    auto take = [&changed](auto& flag, bool value) {
        if ((flag != 0) != value) {
            flag = value ? 1 : 0;
            changed = true;
        }
    };
    for (int i = 0; i < 6; ++i)
        take(m_bShow[i], GetCheck(kShowBoxes[i], m_bShow[i] != 0));
    if (m_bViewer)
        take(m_bColorButtons, GetCheck(IDC_COLOR_BUTTONS, m_bColorButtons != 0));
    take(m_bToolTips, GetCheck(IDC_TOOLTIPS, m_bToolTips != 0));
    take(m_bBigButtons, GetCheck(IDC_BIG_BUTTONS, m_bBigButtons != 0));
    return changed;
}

void CDlgToolbars::OnOK(wxCommandEvent&)
{
    EndModal(ReadBack() ? wxID_OK : 0);
}

void CDlgToolbars::OnCancel(wxCommandEvent&)
{
    EndModal(0);
}

} // namespace brontal
