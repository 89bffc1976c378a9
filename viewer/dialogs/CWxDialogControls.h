// IDialogControls over the controls of a window (a dialog or a property
// page), found by their numbers: wxTextCtrl for edits, wxCheckBox and
// wxRadioButton for checks, wxStaticText for labels, wxListBox, wxChoice
// and wxComboBox for lists (the row's integer is kept as client data).
#pragma once

#include <map>
#include <memory>

#include "appshell/CFloatEdit.h"
#include "viewer/dialogs/DialogControls.h"

class wxWindow;
class wxTopLevelWindow;

namespace qap {

class CWxDialogControls : public IDialogControls {
public:
    // `root` holds the controls; the caption goes to `top` (may be null).
    CWxDialogControls(wxWindow* root, wxTopLevelWindow* top);
    ~CWxDialogControls() override;
    CWxDialogControls(const CWxDialogControls&) = delete;
    CWxDialogControls& operator=(const CWxDialogControls&) = delete;

    brontal::IEditControl* Edit(int id) override;
    void SetTextLimit(int id, int characters) override;
    bool GetCheck(int id) const override;
    void SetCheck(int id, bool on) override;
    void SetLabel(int id, const CString& text) override;
    void SetCaption(const CString& text) override;
    void Enable(int id, bool on) override;
    bool IsEnabled(int id) const override;
    void SetFocus(int id) override;
    void ListReset(int id) override;
    void ListAdd(int id, const CString& text, int data) override;
    int ListCount(int id) const override;
    int ListGetSel(int id) const override;
    void ListSetSel(int id, int row) override;
    CString ListGetText(int id, int row) const override;
    int ListGetData(int id, int row) const override;

private:
    wxWindow* Find(int id) const;

    wxWindow* m_pRoot;
    wxTopLevelWindow* m_pTop;
    std::map<int, std::unique_ptr<brontal::CEditAttachment>> m_edits;
};

wxString ToWx(const CString& text);
CString FromWx(const wxString& text);

} // namespace qap
