#include "appshell/CFloatEdit.h"

#include <wx/textctrl.h>
#include <wx/window.h>

namespace brontal {

CEditAttachment::~CEditAttachment()
{
    Detach();
}

bool CEditAttachment::AttachToDlgItem(int id, wxWindow* parent)
{
    return parent && Attach(dynamic_cast<wxTextCtrl*>(parent->FindWindow(id)), true);
}

bool CEditAttachment::AttachDlgItem(int id, wxWindow* parent)
{
    return parent && Attach(dynamic_cast<wxTextCtrl*>(parent->FindWindow(id)), false);
}

bool CEditAttachment::Attach(wxTextCtrl* control, bool subclass)
{
    if (!control)
        return false; // an attached control stays attached
    Detach();
    m_pControl = control;
    m_bPushed = subclass;
    if (subclass)
        control->PushEventHandler(this);
    control->Bind(wxEVT_DESTROY, &CEditAttachment::OnControlDestroyed, this);
    return true;
}

void CEditAttachment::Detach()
{
    if (!m_pControl)
        return;
    m_pControl->Unbind(wxEVT_DESTROY, &CEditAttachment::OnControlDestroyed, this);
    if (m_bPushed)
        m_pControl->RemoveEventHandler(this);
    m_pControl = nullptr;
    m_bPushed = false;
}

void CEditAttachment::OnControlDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() == m_pControl)
        Detach();
}

CString CEditAttachment::GetText() const
{
    return m_pControl ? CString(m_pControl->GetValue().utf8_string()) : CString();
}

void CEditAttachment::SetText(const CString& text)
{
    if (m_pControl)
        m_pControl->ChangeValue(wxString::FromUTF8(text.GetString()));
}

bool CEditAttachment::IsModified() const
{
    return m_pControl && m_pControl->IsModified();
}

void CEditAttachment::SetModified(bool modified)
{
    if (m_pControl)
        m_pControl->SetModified(modified);
}

void CEditAttachment::FocusAndSelectAll()
{
    if (!m_pControl)
        return;
    m_pControl->SetFocus();
    m_pControl->SelectAll(); // the control scrolls to its selection
}

CFloatEdit::CFloatEdit() : CFloatEditLogic(static_cast<IEditControl&>(*this))
{
    Bind(wxEVT_KEY_DOWN, &CFloatEdit::OnKeyDown, this);
}

void CFloatEdit::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    wxTextCtrl* control = GetControl();
    if (!control || (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_SPACE)) {
        event.Skip();
        return;
    }
    GetValue();
    if (wxWindow* parent = control->GetParent())
        parent->SetFocus();
    control->SetFocus();
    // Space goes on into the text; Return stays with the edit.
    if (key == WXK_SPACE)
        event.Skip();
}

} // namespace brontal
