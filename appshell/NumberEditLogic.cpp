/*
 * Turns the text of an edit control into a checked number and back, once for double and once for
 * int. SetValue stores a value, shows it and clears the modified flag; ReadValue parses the text,
 * checks the range and takes the result only if the control is modified. GetValue and the stepping
 * build on ReadValue, so they see what was typed last. The extremes of each type are shown and
 * typed as words, and those words pass the same range check as numbers.
 */
#include "appshell/NumberEditLogic.h"

#include "geometry/core/CommonHelpers.h"
#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace brontal {

namespace {

constexpr const char* kIntErrorCaption = "Input Error";
constexpr const char* kIntNotANumber = "Invalid number";
constexpr const char* kIntBelowMinimum = "Value must be higher than %lld.";
constexpr const char* kIntAboveMaximum = "Value must be smaller than %lld.";

// The control's text as the edits read it: at most EDIT_TEXT_SIZE - 1 bytes.
std::string ReadText(const IEditControl& control)
{
    std::string text = control.GetText().std();
    if (text.size() > size_t(EDIT_TEXT_SIZE - 1))
        text.resize(size_t(EDIT_TEXT_SIZE - 1));
    return text;
}

} // namespace

bool IsMinimumWord(const CString& text)
{
    return text.CompareNoCase("Minimum") == 0 || text.CompareNoCase("Min") == 0;
}

bool IsMaximumWord(const CString& text)
{
    return text.CompareNoCase("Maximum") == 0 || text.CompareNoCase("Max") == 0;
}

CString FormatWithOneDouble(const CString& format, double value)
{
    char buffer[EDIT_TEXT_SIZE];
    // With other conversions in the format, the format itself is printed as data through "%s", so
    // none of them is interpreted.
    if (FormatTakesArguments(format, "f"))
        NumPrintf(buffer, sizeof buffer, format, value);
    else
        NumPrintf(buffer, sizeof buffer, "%s", format.GetString());
    return CString(buffer);
}

// ---- CFloatEditLogic ----

void CFloatEditLogic::SetRange(double minimum, double maximum)
{
    m_dMin = minimum;
    m_dMax = maximum;
    m_bRange = true;
}

bool CFloatEditLogic::SetValue(double value)
{
    // Stored before the window test, so a value set before the control exists is kept although the
    // answer is false.
    m_dValue = value;
    if (!m_control.HasWindow())
        return false;
    char buffer[EDIT_TEXT_SIZE];
    // Printed with "%.2f", DBL_MAX would run to over 300 digits, hence the words. An empty format,
    // which SetFormat(nullptr) leaves, falls back to "%.12g".
    if (value == -DBL_MAX)
        NumPrintf(buffer, sizeof buffer, "%s", "Minimum");
    else if (value == DBL_MAX)
        NumPrintf(buffer, sizeof buffer, "%s", "Maximum");
    else
        NumPrintf(buffer, sizeof buffer, m_format.IsEmpty() ? "%.12g" : m_format.GetString(), value);
    m_control.SetText(buffer);
    m_control.SetModified(false);
    return true;
}

bool CFloatEditLogic::ReadValue(bool report)
{
    // A read that arrives while the message box is open fails at once and leaves m_nLastError as
    // it was.
    if (m_bReporting)
        return false;
    std::string text = ReadText(m_control);
    m_nLastError = EDIT_ERROR_NONE;
    double candidate = 0.0;
    if (IsMinimumWord(text.c_str())) {
        candidate = -DBL_MAX;
    } else if (IsMaximumWord(text.c_str())) {
        candidate = DBL_MAX;
    } else if (IsNumberText(text.data())) {
        candidate = ScanDouble(text.c_str());
        // The extremes are typed as words; a number beyond them is no number.
        if (!std::isfinite(candidate) || candidate == DBL_MAX || candidate == -DBL_MAX)
            m_nLastError = EDIT_ERROR_NOT_A_NUMBER;
    } else {
        m_nLastError = EDIT_ERROR_NOT_A_NUMBER;
    }
    // The bounds themselves are accepted. With a range of 0 to 10, "Min" becomes -DBL_MAX and is
    // reported as below the minimum.
    if (m_nLastError == EDIT_ERROR_NONE && m_bRange) {
        if (candidate < m_dMin)
            m_nLastError = EDIT_ERROR_BELOW_MINIMUM;
        else if (candidate > m_dMax)
            m_nLastError = EDIT_ERROR_ABOVE_MAXIMUM;
    }
    if (m_nLastError == EDIT_ERROR_NONE) {
        // An untouched text may be a rounded picture of the value: 1.23456 shows as "1.23" with
        // "%.2f". Taking it back would lose digits, so m_dValue stays until the user types.
        if (m_control.IsModified())
            m_dValue = candidate;
        return true;
    }
    if (report) {
        ReportError();
        m_control.FocusAndSelectAll();
    }
    return false;
}

double CFloatEditLogic::GetValue()
{
    // The result is ignored on purpose of the quiet read: a text that fails yields the last stored
    // value.
    ReadValue(false);
    return m_dValue;
}

double CFloatEditLogic::GetSteppedValue(int n) const
{
    if (n == 0 || m_dIncrement == 0.0)
        return m_dValue;
    // Snaps to the nearest multiple first, then steps. For 1.3 with an increment of 0.5 and n = 1,
    // floor(2.6 + 0.5) is 3, so 1.5 + 0.5 gives 2.0; n = -1 gives 1.0.
    return std::floor(m_dValue / m_dIncrement + 0.5) * m_dIncrement + n * m_dIncrement;
}

bool CFloatEditLogic::CanStep(int n)
{
    if (n == 0)
        return true;
    if (!ReadValue(true)) {
        // The rejected text is replaced by the last stored value, so the next step starts from a
        // valid number.
        SetValue(m_dValue);
        return false;
    }
    const double stepped = GetSteppedValue(n);
    return stepped >= m_dMin && stepped <= m_dMax;
}

CString CFloatEditLogic::ErrorText() const
{
    switch (m_nLastError) {
    case EDIT_ERROR_BELOW_MINIMUM: return FormatWithOneDouble(AfxLoadString(IDS_EDIT_BELOW_MINIMUM), m_dMin);
    case EDIT_ERROR_ABOVE_MAXIMUM: return FormatWithOneDouble(AfxLoadString(IDS_EDIT_ABOVE_MAXIMUM), m_dMax);
    default: return AfxLoadString(IDS_EDIT_NOT_A_NUMBER);
    }
}

void CFloatEditLogic::ReportError()
{
    if (m_bReporting)
        return;
    const CString text = ErrorText();
    // The flag must be up before the modal box opens: events can still reach this edit then, and
    // ReadValue and ReportError return at once while it is set.
    m_bReporting = true;
    MessageBox(text, AfxLoadString(IDS_EDIT_ERROR_CAPTION), MB_OK | MB_ICONERROR);
    m_bReporting = false;
}

// ---- CIntEditLogic ----

void CIntEditLogic::SetRange(int minimum, int maximum)
{
    m_nMin = minimum;
    m_nMax = maximum;
    m_bRange = true;
}

bool CIntEditLogic::SetValue(int value)
{
    m_nValue = value;
    if (!m_control.HasWindow())
        return false;
    char buffer[EDIT_TEXT_SIZE];
    if (value == INT_MIN)
        NumPrintf(buffer, sizeof buffer, "%s", "Minimum");
    else if (value == INT_MAX)
        NumPrintf(buffer, sizeof buffer, "%s", "Maximum");
    else
        NumPrintf(buffer, sizeof buffer, m_format.IsEmpty() ? "%d" : m_format.GetString(), value);
    m_control.SetText(buffer);
    m_control.SetModified(false);
    return true;
}

bool CIntEditLogic::ReadValue(bool report)
{
    std::string text = ReadText(m_control);
    // Starts as the general failure, so only the range branches and success have to change it.
    m_nLastError = EDIT_ERROR_NOT_A_NUMBER;
    bool number = true;
    long long candidate = 0;
    if (IsMinimumWord(text.c_str())) {
        candidate = INT_MIN;
    } else if (IsMaximumWord(text.c_str())) {
        candidate = INT_MAX;
    } else if (IsIntegerText(text.data())) {
        // 64 bits: a text beyond the int range stays beyond it (strtoll
        // saturates at the 64-bit limits, which are beyond it as well).
        candidate = std::strtoll(text.c_str(), nullptr, 10);
        // A number outside the int range skips both range branches: 5000000000 is reported as no
        // number, not as above the maximum.
        number = candidate > INT_MIN && candidate < INT_MAX;
    } else {
        number = false;
    }
    if (number && m_bRange && candidate < m_nMin)
        m_nLastError = EDIT_ERROR_BELOW_MINIMUM;
    else if (number && m_bRange && candidate > m_nMax)
        m_nLastError = EDIT_ERROR_ABOVE_MAXIMUM;
    else if (number) {
        // The cast loses nothing, since every candidate that gets here lies within INT_MIN to
        // INT_MAX.
        if (m_control.IsModified())
            m_nValue = int(candidate);
        m_nLastError = EDIT_ERROR_NONE;
        return true;
    }
    if (report) {
        ReportError();
        m_control.FocusAndSelectAll();
    }
    return false;
}

int CIntEditLogic::GetValue()
{
    ReadValue(false);
    return m_nValue;
}

void CIntEditLogic::ReportError()
{
    char buffer[EDIT_TEXT_SIZE];
    // The texts name an exclusive bound, so the inclusive one is moved by one: a minimum of 1
    // reads "higher than 0", a maximum of 10 "smaller than 11".
    switch (m_nLastError) {
    // 64 bits: the bound one below INT_MIN or above INT_MAX prints as it is.
    case EDIT_ERROR_BELOW_MINIMUM: NumPrintf(buffer, sizeof buffer, kIntBelowMinimum, (long long)m_nMin - 1); break;
    case EDIT_ERROR_ABOVE_MAXIMUM: NumPrintf(buffer, sizeof buffer, kIntAboveMaximum, (long long)m_nMax + 1); break;
    default: NumPrintf(buffer, sizeof buffer, "%s", kIntNotANumber); break;
    }
    MessageBox(buffer, kIntErrorCaption, MB_OK | MB_ICONERROR);
}

} // namespace brontal
