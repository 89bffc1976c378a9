// Bounded numeric edits on a dialog's text control. The object is a member
// of its dialog and attaches to the dialog's wxTextCtrl by control number:
// AttachToDlgItem puts it in front of the control's own event handling (so
// that it sees the keys), AttachDlgItem binds it to the control without
// that. It detaches when it or the control goes. The reading, checking and
// stepping live in CFloatEditLogic and CIntEditLogic (NumberEditLogic.h).
#pragma once

#include "appshell/NumberEditLogic.h"

#include <wx/event.h>

class wxTextCtrl;
class wxWindow;
class wxWindowDestroyEvent;

namespace brontal {

// The window side of an edit: an event handler pushed onto the control.
class CEditAttachment : public wxEvtHandler, public IEditControl {
public:
    CEditAttachment() = default;
    ~CEditAttachment() override;
    CEditAttachment(const CEditAttachment&) = delete;
    CEditAttachment& operator=(const CEditAttachment&) = delete;

    // Attaches to the parent's text control with that number, ahead of its
    // own event handling; false when there is no such text control.
    bool AttachToDlgItem(int id, wxWindow* parent);
    // Binds to the control without handling its events.
    bool AttachDlgItem(int id, wxWindow* parent);
    // Attaches to a control directly (subclass: ahead of its events).
    bool Attach(wxTextCtrl* control, bool subclass);
    void Detach();

    wxTextCtrl* GetControl() const { return m_pControl; }

    // IEditControl
    bool HasWindow() const override { return m_pControl != nullptr; }
    CString GetText() const override;
    void SetText(const CString& text) override;
    bool IsModified() const override;
    void SetModified(bool modified) override;
    void FocusAndSelectAll() override;

private:
    void OnControlDestroyed(wxWindowDestroyEvent& event);

    wxTextCtrl* m_pControl = nullptr;
    bool m_bPushed = false;
};

// A double in an edit. Return and Space read the text again and move the
// focus to the parent and back, so that the dialog sees the edit lose and
// regain the focus; Return goes no further (not to the default button).
class CFloatEdit : public CEditAttachment, public CFloatEditLogic {
public:
    CFloatEdit();

private:
    void OnKeyDown(wxKeyEvent& event);
};

// An int in an edit; no key handling of its own.
class CIntEdit : public CEditAttachment, public CIntEditLogic {
public:
    CIntEdit() : CIntEditLogic(static_cast<IEditControl&>(*this)) {}
};

} // namespace brontal
