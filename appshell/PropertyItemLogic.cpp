/*
 * Formats numbers, steps a value between bounds and checks typed text. Each check parses the text,
 * compares it with the bounds and either hands out the value or asks CPropertyMessageGuards to
 * show a message. The guard flags are shared by the whole process, and the result of Show decides
 * between Refused and RefusedQuietly. Output values are written only on acceptance, so the
 * caller's old value survives a refusal.
 */
#include "appshell/PropertyItemLogic.h"

#include "appshell/NumberEditLogic.h"
#include "geometry/core/CommonHelpers.h"
#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

namespace brontal {

namespace {

// Relative tolerance of the spin's bounds, and its smallest absolute value.
constexpr double kSpinBoundTolerance = 1e-9;

std::string PrintDouble(const char* format, double value)
{
    // The first call only measures, without the terminator. The buffer gets one more character for
    // it, which resize drops again.
    const int n = std::snprintf(nullptr, 0, format, value);
    if (n <= 0)
        return std::string();
    std::string text(size_t(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(size_t(n));
    return text;
}

// Cuts trailing zeros and then a trailing decimal point, when the text
// holds the decimal point.
void TrimFraction(std::string& text, char decimalPoint)
{
    // Without this test 100 would lose its zeros and become 1. With a point present, 2.50 becomes
    // 2.5, and 3.00 loses its zeros and then its point.
    if (text.find(decimalPoint) == std::string::npos)
        return;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == decimalPoint)
        text.pop_back();
}

// One flag for each EPropMessage value, indexed by its number; a new kind needs a further element.
bool g_guards[4] = {false, false, false, false};

} // namespace

char LocaleDecimalPoint()
{
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && *conv->decimal_point ? *conv->decimal_point : '.';
}

CString FormatPropertyNumber(double value, int decimals, bool trimZeros, char decimalPoint)
{
    // The %g text decides the form: 1234567 gives 1.23457e+06, so two decimals print 1.23e+06,
    // while 12.5 has no exponent and prints 12.50.
    std::string text = PrintDouble("%g", value);
    if (decimals == PROP_DECIMALS_G)
        return CString(text);
    const bool exponent = text.find('e') != std::string::npos;
    const std::string format = "%." + std::to_string(std::max(decimals, 0)) + (exponent ? "e" : "f");
    text = PrintDouble(format.c_str(), value);
    if (!trimZeros)
        return CString(text);
    // Zeros at the end of the exponent count, so only the mantissa is cut: 1.50e+10 becomes
    // 1.5e+10, not 1.50e+1.
    if (exponent) {
        const size_t e = text.find('e');
        std::string mantissa = text.substr(0, e);
        const std::string tail = e == std::string::npos ? std::string() : text.substr(e);
        TrimFraction(mantissa, decimalPoint);
        text = mantissa + tail;
    } else {
        TrimFraction(text, decimalPoint);
    }
    return CString(text);
}

double SpinStep(double value, int direction, double step, double minimum, double maximum)
{
    const double candidate = value + direction * step;
    // Only the bound in the direction of the step is tested. With a minimum of 0, stepping 0.05
    // down by 0.1 gives -0.05, which is held at 0. A candidate past the bound by no more than the
    // tolerance, as from rounding, is returned unchanged.
    if (direction < 0) {
        const double tolerance = std::max(std::fabs(std::max(candidate, minimum) * kSpinBoundTolerance), kSpinBoundTolerance);
        return minimum - candidate > tolerance ? minimum : candidate;
    }
    const double tolerance = std::max(std::fabs(std::max(candidate, maximum) * kSpinBoundTolerance), kSpinBoundTolerance);
    return candidate - maximum > tolerance ? maximum : candidate;
}

std::vector<int> SplitNumberList(const CString& text, size_t count)
{
    std::vector<int> values;
    const std::string& s = text.std();
    size_t start = 0;
    while (values.size() < count) {
        // The last token leaves start one past the end, so 5 with a count of 2 gives 5 and 0, and
        // substr is not called out of range. Tokens beyond count are ignored.
        if (start > s.size()) {
            values.push_back(0);
            continue;
        }
        size_t end = s.find(',', start);
        if (end == std::string::npos)
            end = s.size();
        CString token(s.substr(start, end - start));
        values.push_back(ScanInt(token.Trim()));
        start = end + 1;
    }
    return values;
}

CString PropertyMessageText(EPropMessage which, const SIntBounds& bounds)
{
    // Indexed by EPropMessage, so the order must match the enum. Double has no text here and must
    // not be passed in.
    static const char* const kTexts[] = {
        "Height value must be between %d and %d.",
        "Width value must be between %d and %d.",
        "Value must be between %d and %d.",
    };
    char buffer[128];
    NumPrintf(buffer, sizeof buffer, kTexts[int(which)], bounds.minimum, bounds.maximum);
    return CString(buffer);
}

bool CPropertyMessageGuards::IsShowing(EPropMessage which)
{
    return g_guards[int(which)];
}

bool CPropertyMessageGuards::Show(EPropMessage which, const CString& text)
{
    bool& guard = g_guards[int(which)];
    if (guard)
        return false;
    // Set before the box opens, because events handled while it is up can run the same check
    // again; that nested call gets false instead of a second box.
    guard = true;
    AfxMessageBox(text, MB_OK);
    guard = false;
    return true;
}

bool CPropertyMessageGuards::Show(EPropMessage which, const CString& text, const CString& caption, UINT type)
{
    bool& guard = g_guards[int(which)];
    if (guard)
        return false;
    guard = true;
    MessageBox(text, caption, type);
    guard = false;
    return true;
}

ECheckResult CheckNumberPair(const CString& text, const SIntBounds& first, const SIntBounds& second,
                             std::vector<int>* values)
{
    const std::vector<int> tokens = SplitNumberList(text, 2);
    const SIntBounds* bounds[2] = {&first, &second};
    const EPropMessage messages[2] = {EPropMessage::PairFirst, EPropMessage::PairSecond};
    // Stops at the first number out of bounds, so one call shows at most one message. With bounds
    // 1 to 100 and 1 to 50, the text 20, 60 gets the width message.
    for (size_t i = 0; i < 2; ++i) {
        if (bounds[i]->Contains(tokens[i]))
            continue;
        return CPropertyMessageGuards::Show(messages[i], PropertyMessageText(messages[i], *bounds[i]))
                   ? ECheckResult::Refused
                   : ECheckResult::RefusedQuietly;
    }
    if (values)
        *values = tokens;
    return ECheckResult::Accepted;
}

ECheckResult CheckBoundedNumber(const CString& text, const SIntBounds& bounds, int* value)
{
    CString trimmed = text;
    const int v = ScanInt(trimmed.Trim());
    if (bounds.Contains(v)) {
        if (value)
            *value = v;
        return ECheckResult::Accepted;
    }
    return CPropertyMessageGuards::Show(EPropMessage::Single, PropertyMessageText(EPropMessage::Single, bounds))
               ? ECheckResult::Refused
               : ECheckResult::RefusedQuietly;
}

} // namespace brontal

namespace brontal {

CString BoundedDoubleTextMessage(const CString& text, double minimum, double maximum, double& value)
{
    double parsed = 0.0;
    CString reason;
    if (!ParseNumberField(text.GetString(), parsed))
        reason = AfxLoadString(IDS_EDIT_NOT_A_NUMBER);
    else if (parsed < minimum)
        reason = FormatWithOneDouble(AfxLoadString(IDS_EDIT_BELOW_MINIMUM), minimum);
    else if (parsed > maximum)
        reason = FormatWithOneDouble(AfxLoadString(IDS_EDIT_ABOVE_MAXIMUM), maximum);
    else {
        value = parsed;
        return CString();
    }
    // The range stands alone if the reason is empty. A refusal thus never returns an empty string,
    // which CheckBoundedDouble would take for acceptance.
    char range[128];
    NumPrintf(range, sizeof range, "Enter a value from %g to %g.", minimum, maximum);
    return reason.IsEmpty() ? CString(range) : reason + "\n" + range;
}

ECheckResult CheckBoundedDouble(const CString& text, double minimum, double maximum, double* value)
{
    double parsed = 0.0;
    const CString message = BoundedDoubleTextMessage(text, minimum, maximum, parsed);
    if (message.IsEmpty()) {
        if (value)
            *value = parsed;
        return ECheckResult::Accepted;
    }
    return CPropertyMessageGuards::Show(EPropMessage::Double, message, AfxLoadString(IDS_EDIT_ERROR_CAPTION),
                                        MB_OK | MB_ICONERROR)
               ? ECheckResult::Refused
               : ECheckResult::RefusedQuietly;
}

} // namespace brontal
