// The reading, checking, showing and stepping of the bounded numeric edits
// (CFloatEdit, CIntEdit), kept apart from the window so that it runs
// without a display. The window side implements IEditControl; messages go
// through the platform's message-box service.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

namespace brontal {

// What the edit logic needs of its text control.
class IEditControl {
public:
    virtual ~IEditControl() = default;
    // Whether the control window exists.
    virtual bool HasWindow() const = 0;
    virtual CString GetText() const = 0;
    virtual void SetText(const CString& text) = 0;
    // The control's modified flag: set by typing, cleared by SetModified.
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    // Puts the focus on the control and selects its whole text.
    virtual void FocusAndSelectAll() = 0;
};

// Results of the last read.
enum EEditError : int {
    EDIT_ERROR_NONE = 0,
    EDIT_ERROR_NOT_A_NUMBER = 1,
    EDIT_ERROR_BELOW_MINIMUM = 2,
    EDIT_ERROR_ABOVE_MAXIMUM = 3,
};

// Texts of the double edit's messages (language pack).
enum : UINT {
    IDS_EDIT_ERROR_CAPTION = 13002,  // caption of the message box
    IDS_EDIT_NOT_A_NUMBER = 13003,   // the text is no number
    IDS_EDIT_ABOVE_MAXIMUM = 13004,  // format with one double: the maximum
    IDS_EDIT_BELOW_MINIMUM = 13005,  // format with one double: the minimum
};

// The room of the texts the edits read and write (terminator included).
constexpr int EDIT_TEXT_SIZE = 120;

// True when the text names the smallest value ("Minimum", "Min") or the
// largest ("Maximum", "Max"), in any case.
bool IsMinimumWord(const CString& text);
bool IsMaximumWord(const CString& text);

// The text of a language-pack format that takes one double, formatted with
// value into at most EDIT_TEXT_SIZE - 1 characters. A format whose
// conversions are not exactly one floating-point conversion is shown as it
// stands, so that a faulty pack never makes printf read a wrong argument.
CString FormatWithOneDouble(const CString& format, double value);

// A double in an edit: format "%.2f", no range check, increment 0.
class CFloatEditLogic {
public:
    explicit CFloatEditLogic(IEditControl& control) : m_control(control) {}
    virtual ~CFloatEditLogic() = default;
    CFloatEditLogic(const CFloatEditLogic&) = delete;
    CFloatEditLogic& operator=(const CFloatEditLogic&) = delete;

    void SetFormat(const char* format) { m_format = format ? format : ""; }
    // Stores the bounds and switches the range check on for good.
    void SetRange(double minimum, double maximum);
    // Stores the value; shows it ("Minimum"/"Maximum" for -/+DBL_MAX) and
    // clears the modified flag when the window exists; false when not.
    bool SetValue(double value);
    // Parses the text. On success the parsed value is taken when the text
    // was modified; on failure the value stays and, when report is true,
    // the error is shown and the text selected for correction.
    bool ReadValue(bool report);
    // A quiet read, then the stored value.
    double GetValue();
    // The value rounded to a multiple of the increment and moved by n
    // increments; the value itself for n = 0 or an increment of 0.
    double GetSteppedValue(int n) const;
    // Whether n steps from the (re-read) value stay within the bounds.
    bool CanStep(int n);
    // Shows the message of the last error, unless one is already up.
    void ReportError();
    // The text of that message.
    CString ErrorText() const;

    int GetLastError() const { return m_nLastError; }
    // Whether the text was typed since the value was last shown.
    bool IsModified() const { return m_control.IsModified(); }
    double GetMinimum() const { return m_dMin; }
    double GetMaximum() const { return m_dMax; }
    bool IsRangeChecked() const { return m_bRange; }
    bool IsReporting() const { return m_bReporting; }

    // The step of GetSteppedValue and CanStep; the owner sets it.
    double m_dIncrement = 0.0;

private:
    IEditControl& m_control;
    double m_dValue = 0.0;
    double m_dMin = 0.0;
    double m_dMax = 0.0;
    bool m_bRange = false;
    CString m_format = "%.2f";
    int m_nLastError = EDIT_ERROR_NONE;
    bool m_bReporting = false;
};

// An int in an edit: format "%d", no range check. Texts are read into 64
// bits, and only values strictly between INT_MIN and INT_MAX are numbers
// (those two are typed as "Minimum" and "Maximum").
class CIntEditLogic {
public:
    explicit CIntEditLogic(IEditControl& control) : m_control(control) {}
    virtual ~CIntEditLogic() = default;
    CIntEditLogic(const CIntEditLogic&) = delete;
    CIntEditLogic& operator=(const CIntEditLogic&) = delete;

    void SetFormat(const char* format) { m_format = format ? format : ""; }
    void SetRange(int minimum, int maximum);
    bool SetValue(int value);
    bool ReadValue(bool report);
    int GetValue();
    void ReportError();

    int GetLastError() const { return m_nLastError; }
    int GetMinimum() const { return m_nMin; }
    int GetMaximum() const { return m_nMax; }
    bool IsRangeChecked() const { return m_bRange; }

private:
    IEditControl& m_control;
    int m_nValue = 0;
    int m_nMin = 0;
    int m_nMax = 0;
    bool m_bRange = false;
    CString m_format = "%d";
    int m_nLastError = EDIT_ERROR_NOT_A_NUMBER;
};

} // namespace brontal
