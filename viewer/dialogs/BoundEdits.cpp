/*
 * Connects a dialog's text controls to the number logic. Each bound edit looks its control up
 * once, in the constructor, and keeps that reference, so the control must outlive the edit.
 */
#include "viewer/dialogs/BoundEdits.h"

namespace qap {

namespace {

// A text control that is not there.
class CMissingEdit : public brontal::IEditControl {
public:
    bool HasWindow() const override { return false; }
    CString GetText() const override { return CString(); }
    void SetText(const CString&) override {}
    bool IsModified() const override { return false; }
    void SetModified(bool) override {}
    void FocusAndSelectAll() override {}
};

} // namespace

brontal::IEditControl& EditOrMissing(brontal::IDialogControls& controls, int id)
{
    static CMissingEdit missing;
    brontal::IEditControl* edit = controls.Edit(id);
    return edit ? *edit : missing;
}

// m_logic is built on m_edit, so m_edit must stay declared before it in the class.
CBoundFloatEdit::CBoundFloatEdit(brontal::IDialogControls& controls, int id)
    : m_controls(controls), m_id(id), m_edit(EditOrMissing(controls, id)), m_logic(m_edit)
{
}

void CBoundFloatEdit::Attach(int limit, const char* format, double value)
{
    m_controls.SetTextLimit(m_id, limit);
    m_logic.SetFormat(format);
    m_logic.SetValue(value);
}

void CBoundFloatEdit::Attach(int limit, const char* format, double minimum, double maximum, double value)
{
    // The range goes in first, so that it is already set when the shared Attach shows the value.
    m_logic.SetRange(minimum, maximum);
    Attach(limit, format, value);
}

void CBoundFloatEdit::SelectAll()
{
    m_edit.FocusAndSelectAll();
}

CBoundIntEdit::CBoundIntEdit(brontal::IDialogControls& controls, int id)
    : m_controls(controls), m_id(id), m_edit(EditOrMissing(controls, id)), m_logic(m_edit)
{
}

void CBoundIntEdit::Attach(int limit, int minimum, int maximum, int value)
{
    m_controls.SetTextLimit(m_id, limit);
    m_logic.SetRange(minimum, maximum);
    m_logic.SetValue(value);
}

void CBoundIntEdit::SelectAll()
{
    m_edit.FocusAndSelectAll();
}

} // namespace qap
