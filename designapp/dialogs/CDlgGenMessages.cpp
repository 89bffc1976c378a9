#include "designapp/dialogs/CDlgGenMessages.h"

#include "designapp/common/DialogEnd.h"

#include "platform/CObArray.h"
#include "platform/MessageBox.h"

#include <wx/button.h>

namespace brontal {

std::vector<CString> GenMessageLines(const CStringArray& messages)
{
    std::vector<CString> lines;
    for (INT_PTR i = 0; i < messages.GetSize(); ++i)
        lines.push_back(messages[i]);
    return lines;
}

CDlgGenMessages::CDlgGenMessages(wxWindow* parent, UINT templateId, UINT titleId, const CStringArray& messages)
    : CPackDialog(parent, templateId), m_controls(*this), m_nTitleId(titleId), m_messages(messages)
{
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

bool CDlgGenMessages::OnInitDialog()
{
    CentreOnScreen();
    SetTitle(PackText(m_nTitleId));
    m_controls.SetItems(IDC_GEN_MESSAGES, GenMessageLines(m_messages));
    return true;
}

void CDlgGenMessages::PressOK()
{
    EndDialogModalOrNot(*this, IDOK);
}

void CDlgGenMessages::PressCancel()
{
    EndDialogModalOrNot(*this, 0);
}

} // namespace brontal
