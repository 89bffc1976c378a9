/*
 * Reaches a window's controls by number and casts them to the wx type an operation needs; a
 * missing or unsuitable control makes setters do nothing and queries answer null or false. Text
 * edits are wrapped on first use and kept in a map for later calls.
 */
#include "viewer/dialogs/CWxDialogControls.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

namespace qap {

CWxDialogControls::CWxDialogControls(wxWindow* root, wxTopLevelWindow* top)
    : brontal::CWxDialogControlsBase(*root), m_pTop(top)
{
}

CWxDialogControls::~CWxDialogControls() = default;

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
    // The raw pointer is taken before the move. The object stays at its heap address, now owned by
    // m_edits, so the pointer is valid as long as this object lives.
    brontal::IEditControl* result = edit.get();
    m_edits.emplace(id, std::move(edit));
    return result;
}

void CWxDialogControls::SetCheck(int id, bool on)
{
    wxWindow* window = Find(id);
    if (auto* box = dynamic_cast<wxCheckBox*>(window))
        box->SetValue(on);
    else if (auto* radio = dynamic_cast<wxRadioButton*>(window))
        radio->SetValue(on);
}

void CWxDialogControls::SetCaption(const CString& text)
{
    if (m_pTop)
        m_pTop->SetTitle(ToWx(text));
}

bool CWxDialogControls::IsEnabled(int id) const
{
    wxWindow* window = Find(id);
    return window && window->IsEnabled();
}

void CWxDialogControls::SetSelection(int id, int row)
{
    wxItemContainer* list = List(id);
    if (!list)
        return;
    // Any row outside the list clears the selection: with 3 rows, both -1 and 3 do. A list box is
    // cleared row by row, other lists with wxNOT_FOUND.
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

} // namespace qap
