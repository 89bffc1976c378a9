#include "appshell/CDlgStatistik.h"

#include "appshell/DialogEnd.h"

#include <wx/listbox.h>

namespace brontal {

CDlgStatistik::CDlgStatistik(wxWindow* parent, UINT templateId) : CPackDialog(parent, templateId)
{
    if (!IsLoaded())
        return;
    Bind(wxEVT_BUTTON, &CDlgStatistik::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDlgStatistik::OnCancel, this, wxID_CANCEL);
}

int CDlgStatistik::DoModal()
{
    if (!m_pLines)
        return 0;
    return CPackDialog::DoModal();
}

bool CDlgStatistik::OnInitDialog()
{
    if (!m_pLines) {
        EndDialog(0);
        return true;
    }
    CentreOnScreen();
    auto* list = GetItem<wxListBox>(IDC_LIST);
    if (!list)
        return true;
    list->Clear();
    for (INT_PTR i = 0; i < m_pLines->GetSize(); ++i)
        list->Append(wxString::FromUTF8(m_pLines->GetAt(i).GetString()));
    return true;
}

void CDlgStatistik::OnOK(wxCommandEvent&)
{
    EndDialog(wxID_OK);
}

void CDlgStatistik::OnCancel(wxCommandEvent&)
{
    EndDialog(0);
}

void CDlgStatistik::EndDialog(int code)
{
    EndDialogModalOrNot(*this, code);
}

} // namespace brontal
