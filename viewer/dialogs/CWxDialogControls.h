// The viewer's dialog controls over a window's controls.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "appshell/CFloatEdit.h"
#include "appshell/WxDialogControls.h"

class wxWindow;
class wxTopLevelWindow;

namespace qap {

// The viewer's dialogs: a radio button can be set off, the caption goes to
// the window given (none: no caption), and an edit is a plain text edit.
class CWxDialogControls : public brontal::CWxDialogControlsBase {
public:
    // `root` holds the controls; the caption goes to `top` (may be null).
    CWxDialogControls(wxWindow* root, wxTopLevelWindow* top);
    ~CWxDialogControls() override;

    void SetCheck(int id, bool on) override;
    void SetCaption(const CString& text) override;
    void SetSelection(int id, int row) override;
    bool IsEnabled(int id) const override;
    brontal::IEditControl* Edit(int id) override;

private:
    wxTopLevelWindow* m_pTop;
    std::map<int, std::unique_ptr<brontal::CEditAttachment>> m_edits;
};

using brontal::FromWx;
using brontal::ToWx;

} // namespace qap
