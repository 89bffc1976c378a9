/*
 * The constructor loads the layout and keeps the outcome, on which DoModal and GetDlgItem depend.
 */
#include "appshell/CPackDialog.h"

#include <wx/xrc/xmlres.h>

namespace brontal {

CPackDialog::CPackDialog(wxWindow* parent, UINT templateId) : m_nTemplateId(templateId)
{
    m_bLoaded = wxXmlResource::Get()->LoadDialog(this, parent, wxString::Format("IDD_%u", templateId));
}

int CPackDialog::DoModal()
{
    if (!m_bLoaded)
        return -1;
    if (!m_bInitialised) {
        // A second DoModal skips the filling and shows the controls as they were left.
        m_bInitialised = true;
        OnInitDialog();
        Fit();
    }
    return ShowModal();
}

wxWindow* CPackDialog::GetDlgItem(int id) const
{
    return m_bLoaded ? FindWindow(id) : nullptr;
}

} // namespace brontal
