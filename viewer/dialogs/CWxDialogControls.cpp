#include "viewer/dialogs/CWxDialogControls.h"

#include <cstdint>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

namespace qap {

wxString ToWx(const CString& text)
{
    return wxString::FromUTF8(text.GetString());
}

CString FromWx(const wxString& text)
{
    return CString(text.utf8_string());
}

namespace {

wxItemContainer* AsList(wxWindow* window)
{
    return dynamic_cast<wxItemContainer*>(window);
}

} // namespace

CWxDialogControls::CWxDialogControls(wxWindow* root, wxTopLevelWindow* top) : m_pRoot(root), m_pTop(top) {}

CWxDialogControls::~CWxDialogControls() = default;

wxWindow* CWxDialogControls::Find(int id) const
{
    return m_pRoot ? m_pRoot->FindWindow(id) : nullptr;
}

brontal::IEditControl* CWxDialogControls::Edit(int id)
{
    auto found = m_edits.find(id);
    if (found != m_edits.end())
        return found->second.get();
    auto* text = dynamic_cast<wxTextCtrl*>(Find(id));
    if (!text)
        return nullptr;
    auto edit = std::make_unique<brontal::CEditAttachment>();
    edit->Attach(text, false);
    brontal::IEditControl* result = edit.get();
    m_edits.emplace(id, std::move(edit));
    return result;
}

brontal::CFloatEditLogic& CWxDialogControls::FloatEdit(int id)
{
    auto& slot = m_floatEdits[id];
    if (!slot) {
        slot = std::make_unique<brontal::CFloatEdit>();
        slot->AttachToDlgItem(id, m_pRoot);
    }
    return *slot;
}

void CWxDialogControls::SetTextLimit(int id, int characters)
{
    if (auto* text = dynamic_cast<wxTextCtrl*>(Find(id)))
        text->SetMaxLength(characters);
}

bool CWxDialogControls::GetCheck(int id) const
{
    wxWindow* window = Find(id);
    if (auto* box = dynamic_cast<wxCheckBox*>(window))
        return box->GetValue();
    if (auto* radio = dynamic_cast<wxRadioButton*>(window))
        return radio->GetValue();
    return false;
}

void CWxDialogControls::SetCheck(int id, bool on)
{
    wxWindow* window = Find(id);
    if (auto* box = dynamic_cast<wxCheckBox*>(window))
        box->SetValue(on);
    else if (auto* radio = dynamic_cast<wxRadioButton*>(window))
        radio->SetValue(on);
}

CString CWxDialogControls::GetText(int id) const
{
    wxWindow* window = Find(id);
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        return FromWx(text->GetValue());
    return window ? FromWx(window->GetLabel()) : CString();
}

void CWxDialogControls::SetText(int id, const CString& text)
{
    wxWindow* window = Find(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window))
        edit->ChangeValue(ToWx(text));
    else if (window)
        window->SetLabel(ToWx(text));
}

void CWxDialogControls::SetCaption(const CString& text)
{
    if (m_pTop)
        m_pTop->SetTitle(ToWx(text));
}

void CWxDialogControls::Enable(int id, bool on)
{
    if (wxWindow* window = Find(id))
        window->Enable(on);
}

bool CWxDialogControls::IsEnabled(int id) const
{
    wxWindow* window = Find(id);
    return window && window->IsEnabled();
}

void CWxDialogControls::FocusAndSelect(int id)
{
    wxWindow* window = Find(id);
    if (!window)
        return;
    window->SetFocus();
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        text->SelectAll();
}

void CWxDialogControls::SetItems(int id, const std::vector<CString>& items)
{
    wxItemContainer* list = AsList(Find(id));
    if (!list)
        return;
    wxArrayString texts;
    for (const CString& item : items)
        texts.Add(ToWx(item));
    list->Set(texts);
}

void CWxDialogControls::AddItem(int id, const CString& text, int data)
{
    if (wxItemContainer* list = AsList(Find(id)))
        list->Append(ToWx(text), reinterpret_cast<void*>(intptr_t(data)));
}

int CWxDialogControls::GetItemCount(int id) const
{
    wxItemContainer* list = AsList(Find(id));
    return list ? int(list->GetCount()) : 0;
}

int CWxDialogControls::GetSelection(int id) const
{
    wxItemContainer* list = AsList(Find(id));
    if (!list)
        return -1;
    const int row = list->GetSelection();
    return row == wxNOT_FOUND ? -1 : row;
}

void CWxDialogControls::SetSelection(int id, int row)
{
    wxItemContainer* list = AsList(Find(id));
    if (!list)
        return;
    if (row < 0 || row >= int(list->GetCount())) {
        if (auto* box = dynamic_cast<wxListBox*>(list)) {
            for (unsigned i = 0; i < box->GetCount(); ++i)
                box->Deselect(int(i));
        } else {
            list->SetSelection(wxNOT_FOUND);
        }
        return;
    }
    list->SetSelection(row);
}

CString CWxDialogControls::GetItemText(int id, int row) const
{
    wxItemContainer* list = AsList(Find(id));
    if (!list || row < 0 || row >= int(list->GetCount()))
        return CString();
    return FromWx(list->GetString(unsigned(row)));
}

int CWxDialogControls::GetItemData(int id, int row) const
{
    wxItemContainer* list = AsList(Find(id));
    if (!list || row < 0 || row >= int(list->GetCount()) || !list->HasClientUntypedData())
        return -1;
    return int(reinterpret_cast<intptr_t>(list->GetClientData(unsigned(row))));
}

} // namespace qap
