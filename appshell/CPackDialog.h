// Base of the dialogs whose layout comes from the language pack: the layout
// IDD_<number> is loaded from the pack's XRC, controls are found by their
// numbers. DoModal answers -1 when the pack holds no such layout.
#pragma once

#include "platform/Types.h"

#include <wx/dialog.h>

namespace brontal {

class CPackDialog : public wxDialog {
public:
    CPackDialog(wxWindow* parent, UINT templateId);

    bool IsLoaded() const { return m_bLoaded; }
    UINT GetTemplateId() const { return m_nTemplateId; }

    // Runs OnInitDialog, then the dialog modally; answers the end code.
    int DoModal();

    // The control with this number, null when the layout has none.
    wxWindow* GetDlgItem(int id) const;
    template <class T> T* GetItem(int id) const { return dynamic_cast<T*>(GetDlgItem(id)); }

protected:
    // Called before the dialog shows: fill the controls here.
    virtual bool OnInitDialog() { return true; }

private:
    UINT m_nTemplateId;
    bool m_bLoaded = false;
    bool m_bInitialised = false;
};

} // namespace brontal
