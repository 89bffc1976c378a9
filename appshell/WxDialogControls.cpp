/*
 * Reads and changes dialog controls by id. Find looks the window up under the root, and a
 * dynamic_cast then picks the handling for its kind; lists go through List. A missing control
 * raises no error: the getters answer false, an empty text, 0 or -1, and the setters do nothing.
 * Number edits are made on first request and kept in a map, so repeated requests for an id share
 * one object.
 */
#include "appshell/WxDialogControls.h"

#include <cstdint>

#include <wx/checkbox.h>
#include <wx/ctrlsub.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace brontal {

// wxString::FromUTF8 gives an empty string when the bytes are not valid UTF-8, so such a text
// shows as nothing.
wxString ToWx(const CString& text)
{
    return wxString::FromUTF8(text.GetString());
}

CString FromWx(const wxString& text)
{
    return CString(text.utf8_string());
}

CWxDialogControlsBase::~CWxDialogControlsBase() = default;

wxWindow* CWxDialogControlsBase::Find(int id) const
{
    return m_root.FindWindow(id);
}

// wxItemContainer is a base beside wxWindow, not derived from it, so only a dynamic_cast can cross
// over. It gives null both for a missing window and for one that is no list.
wxItemContainer* CWxDialogControlsBase::List(int id) const
{
    return dynamic_cast<wxItemContainer*>(Find(id));
}

bool CWxDialogControlsBase::GetCheck(int id) const
{
    wxWindow* window = Find(id);
    if (auto* box = dynamic_cast<wxCheckBox*>(window))
        return box->GetValue();
    if (auto* radio = dynamic_cast<wxRadioButton*>(window))
        return radio->GetValue();
    return false;
}

CString CWxDialogControlsBase::GetText(int id) const
{
    wxWindow* window = Find(id);
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        return FromWx(text->GetValue());
    return window ? FromWx(window->GetLabel()) : CString();
}

void CWxDialogControlsBase::SetText(int id, const CString& text)
{
    wxWindow* window = Find(id);
    // ChangeValue sends no text event, unlike SetValue, so filling an edit from code does not run
    // the handlers meant for typing.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window))
        edit->ChangeValue(ToWx(text));
    else if (window)
        window->SetLabel(ToWx(text));
}

void CWxDialogControlsBase::SetTextLimit(int id, int characters)
{
    if (auto* text = dynamic_cast<wxTextCtrl*>(Find(id)))
        text->SetMaxLength(unsigned(characters));
}

void CWxDialogControlsBase::SetItems(int id, const std::vector<CString>& items)
{
    wxItemContainer* list = List(id);
    if (!list)
        return;
    wxArrayString texts;
    for (const CString& item : items)
        texts.Add(ToWx(item));
    // Set replaces the old rows and attaches no data to the new ones; a list that needs numbers on
    // its rows is filled through AddItem.
    list->Set(texts);
}

void CWxDialogControlsBase::AddItem(int id, const CString& text, int data)
{
    // The integer itself travels in the pointer value, widened through intptr_t. Nothing is
    // allocated, so nothing has to be freed, and the pointer must not be followed.
    if (wxItemContainer* list = List(id))
        list->Append(ToWx(text), reinterpret_cast<void*>(intptr_t(data)));
}

int CWxDialogControlsBase::GetItemCount(int id) const
{
    wxItemContainer* list = List(id);
    return list ? int(list->GetCount()) : 0;
}

CString CWxDialogControlsBase::GetItemText(int id, int row) const
{
    wxItemContainer* list = List(id);
    if (!list || row < 0 || row >= int(list->GetCount()))
        return CString();
    return FromWx(list->GetString(unsigned(row)));
}

int CWxDialogControlsBase::GetItemData(int id, int row) const
{
    wxItemContainer* list = List(id);
    // wxWidgets forbids asking for client data in a list that holds none, hence the last test. A
    // row stored with -1 cannot be told from a missing one.
    if (!list || row < 0 || row >= int(list->GetCount()) || !list->HasClientUntypedData())
        return -1;
    return int(reinterpret_cast<intptr_t>(list->GetClientData(unsigned(row))));
}

int CWxDialogControlsBase::GetSelection(int id) const
{
    wxItemContainer* list = List(id);
    if (!list)
        return -1;
    const int row = list->GetSelection();
    return row == wxNOT_FOUND ? -1 : row;
}

void CWxDialogControlsBase::Enable(int id, bool on)
{
    if (wxWindow* window = Find(id))
        window->Enable(on);
}

void CWxDialogControlsBase::FocusAndSelect(int id)
{
    wxWindow* window = Find(id);
    if (!window)
        return;
    window->SetFocus();
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        text->SelectAll();
}

CFloatEdit& CWxDialogControlsBase::AttachedFloatEdit(int id)
{
    auto& slot = m_floatEdits[id];
    // The map holds pointers, so a reference handed out earlier stays valid when other ids are
    // added. Attaching happens once, together with the creation.
    if (!slot) {
        slot = std::make_unique<CFloatEdit>();
        slot->AttachToDlgItem(id, &m_root);
    }
    return *slot;
}

CFloatEditLogic& CWxDialogControlsBase::FloatEdit(int id)
{
    return AttachedFloatEdit(id);
}

} // namespace brontal
