// IDialogControls over the controls of a window (a dialog or a property
// page), found by their numbers among its children: wxTextCtrl for edits,
// wxCheckBox and wxRadioButton for checks, wxStaticText for labels,
// wxListBox, wxChoice and wxComboBox for lists (the row's integer is kept
// as client data). Both programs' dialogs use it; what they do differently
// (a radio button set off, the caption's window, which edit an id gets)
// each program's controls class says in its overrides.
#pragma once

#include "appshell/CFloatEdit.h"
#include "appshell/DialogControls.h"

#include <wx/string.h>

#include <map>
#include <memory>
#include <vector>

class wxWindow;
class wxItemContainer;

namespace brontal {

// Converts between the programs' UTF-8 texts and the toolkit's.
wxString ToWx(const CString& text);
CString FromWx(const wxString& text);

class CWxDialogControlsBase : public IDialogControls {
public:
    explicit CWxDialogControlsBase(wxWindow& root) : m_root(root) {}
    ~CWxDialogControlsBase() override;
    CWxDialogControlsBase(const CWxDialogControlsBase&) = delete;
    CWxDialogControlsBase& operator=(const CWxDialogControlsBase&) = delete;

    bool GetCheck(int id) const override;
    CString GetText(int id) const override;
    void SetText(int id, const CString& text) override;
    void SetTextLimit(int id, int characters) override;
    void SetItems(int id, const std::vector<CString>& items) override;
    void AddItem(int id, const CString& text, int data) override;
    int GetItemCount(int id) const override;
    CString GetItemText(int id, int row) const override;
    int GetItemData(int id, int row) const override;
    int GetSelection(int id) const override;
    void Enable(int id, bool on) override;
    void FocusAndSelect(int id) override;
    CFloatEditLogic& FloatEdit(int id) override;

protected:
    wxWindow* Find(int id) const;
    wxItemContainer* List(int id) const;
    wxWindow& Root() const { return m_root; }
    // The number edit attached to the edit `id`, made when first asked for.
    CFloatEdit& AttachedFloatEdit(int id);

private:
    wxWindow& m_root;
    std::map<int, std::unique_ptr<CFloatEdit>> m_floatEdits;
};

} // namespace brontal
