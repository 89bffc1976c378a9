// Number edits of a dialog bound by control number through
// IDialogControls: the bounded double and int edits of the shared controls
// (CFloatEditLogic, CIntEditLogic) over the dialog's text controls. A
// number that the layout lacks gets a control without window, which reads
// as no number, so that the dialog stays open instead of taking a value
// nobody saw.
#pragma once

#include <memory>

#include "appshell/NumberEditLogic.h"
#include "appshell/DialogControls.h"

namespace qap {

// The edit of that number, or a control without window.
brontal::IEditControl& EditOrMissing(brontal::IDialogControls& controls, int id);

// A double edit with its limit, format and (optional) range.
class CBoundFloatEdit {
public:
    CBoundFloatEdit(brontal::IDialogControls& controls, int id);

    // Limits the text, sets the format and, when ranged, the range, then
    // shows the value.
    void Attach(int limit, const char* format, double value);
    void Attach(int limit, const char* format, double minimum, double maximum, double value);
    void SetRange(double minimum, double maximum) { m_logic.SetRange(minimum, maximum); }
    void SetValue(double value) { m_logic.SetValue(value); }
    // With messages (report) or quietly; on failure the value stays.
    bool Read(bool report) { return m_logic.ReadValue(report); }
    double GetValue() { return m_logic.GetValue(); }
    void SelectAll();
    brontal::CFloatEditLogic& Logic() { return m_logic; }

private:
    brontal::IDialogControls& m_controls;
    int m_id;
    brontal::IEditControl& m_edit;
    brontal::CFloatEditLogic m_logic;
};

// An int edit with its limit and range.
class CBoundIntEdit {
public:
    CBoundIntEdit(brontal::IDialogControls& controls, int id);
    void Attach(int limit, int minimum, int maximum, int value);
    void SetValue(int value) { m_logic.SetValue(value); }
    bool Read(bool report) { return m_logic.ReadValue(report); }
    int GetValue() { return m_logic.GetValue(); }
    void SelectAll();
    brontal::CIntEditLogic& Logic() { return m_logic; }

private:
    brontal::IDialogControls& m_controls;
    int m_id;
    brontal::IEditControl& m_edit;
    brontal::CIntEditLogic m_logic;
};

} // namespace qap
