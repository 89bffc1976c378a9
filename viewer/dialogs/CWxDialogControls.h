// IDialogControls over the controls of a window (a dialog or a property
// page), found by their numbers: wxTextCtrl for edits, wxCheckBox and
// wxRadioButton for checks, wxStaticText for labels, wxListBox, wxChoice
// and wxComboBox for lists (the row's integer is kept as client data).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "appshell/CFloatEdit.h"
#include "appshell/DialogControls.h"

class wxWindow;
class wxTopLevelWindow;

namespace qap {

class CWxDialogControls : public brontal::IDialogControls {
public:
    // `root` holds the controls; the caption goes to `top` (may be null).
    CWxDialogControls(wxWindow* root, wxTopLevelWindow* top);
    ~CWxDialogControls() override;
    CWxDialogControls(const CWxDialogControls&) = delete;
    CWxDialogControls& operator=(const CWxDialogControls&) = delete;

    bool GetCheck(int id) const override;
    void SetCheck(int id, bool on) override;
    CString GetText(int id) const override;
    void SetText(int id, const CString& text) override;
    void SetTextLimit(int id, int characters) override;
    void SetCaption(const CString& text) override;
    void SetItems(int id, const std::vector<CString>& items) override;
    void AddItem(int id, const CString& text, int data) override;
    int GetItemCount(int id) const override;
    CString GetItemText(int id, int row) const override;
    int GetItemData(int id, int row) const override;
    int GetSelection(int id) const override;
    void SetSelection(int id, int row) override;
    void Enable(int id, bool on) override;
    bool IsEnabled(int id) const override;
    void FocusAndSelect(int id) override;
    brontal::IEditControl* Edit(int id) override;
    brontal::CFloatEditLogic& FloatEdit(int id) override;

private:
    wxWindow* Find(int id) const;

    wxWindow* m_pRoot;
    wxTopLevelWindow* m_pTop;
    std::map<int, std::unique_ptr<brontal::CEditAttachment>> m_edits;
    std::map<int, std::unique_ptr<brontal::CFloatEdit>> m_floatEdits;
};

wxString ToWx(const CString& text);
CString FromWx(const wxString& text);

} // namespace qap
