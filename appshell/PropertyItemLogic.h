// The arithmetic of the property-grid items (PropertyItems.h) without the
// grid: number texts with a number of decimals and trimmed zeros, the
// bounded spin step, the checks of a bounded number pair and of one bounded
// number, and the process-wide guards of their messages.
#pragma once

#include "platform/CString.h"

#include <optional>
#include <vector>

namespace brontal {

// Decimals that mean "%g".
constexpr int PROP_DECIMALS_G = -1;
// The step that a step of 0 becomes.
constexpr double PROP_DEFAULT_STEP = 0.1;

// The value with "%g" for decimals -1; otherwise "%.<d>e" when "%g" gives
// an exponent, else "%.<d>f". With trim, trailing zeros and then a trailing
// decimal point are cut (from the mantissa in the exponent form).
// decimalPoint is the character the run-time library writes.
CString FormatPropertyNumber(double value, int decimals, bool trimZeros, char decimalPoint);

// The decimal point of the C run-time's current locale.
char LocaleDecimalPoint();

// One step of the spin item: value + direction * step, held at the bound
// that it passes by more than a relative tolerance.
double SpinStep(double value, int direction, double step, double minimum, double maximum);

struct SIntBounds {
    int minimum;
    int maximum;
    bool Contains(int v) const { return v >= minimum && v <= maximum; }
};

// The tokens of a comma-separated text (trimmed, read as atoi), as many as
// count; missing tokens read as 0.
std::vector<int> SplitNumberList(const CString& text, size_t count);

// The messages of the checks.
enum class EPropMessage { PairFirst, PairSecond, Single, Double };
CString PropertyMessageText(EPropMessage which, const SIntBounds& bounds);

// Result of a check: accepted, refused after a message, or refused while a
// message of that kind is already up (the caller then keeps what it had and
// answers true).
enum class ECheckResult { Accepted, Refused, RefusedQuietly };

// The process-wide guards: a message of a kind shows only while none of
// that kind is up. Show runs the message box with the guard set.
class CPropertyMessageGuards {
public:
    static bool IsShowing(EPropMessage which);
    // Shows the text (MB_OK) unless a message of that kind is up; false
    // when it was not shown.
    static bool Show(EPropMessage which, const CString& text);
    // The same with a caption and a message-box type.
    static bool Show(EPropMessage which, const CString& text, const CString& caption, UINT type);
};

// The message for a text typed into a bounded double item, in the words of
// the numeric edits (not a number, below the minimum, above the maximum)
// followed by the item's range; empty when the text is a number within
// [minimum, maximum], which value then takes.
CString BoundedDoubleTextMessage(const CString& text, double minimum, double maximum, double& value);
// Checks such a text: accepted with its value, or refused after the message
// (Input Error, error icon), or refused quietly while that message is up.
ECheckResult CheckBoundedDouble(const CString& text, double minimum, double maximum, double* value);

// The check of a pair's text against its two bounds (height first, then
// width). Accepted gives the two values.
ECheckResult CheckNumberPair(const CString& text, const SIntBounds& first, const SIntBounds& second,
                             std::vector<int>* values);
// The check of one bounded number's text.
ECheckResult CheckBoundedNumber(const CString& text, const SIntBounds& bounds, int* value);

} // namespace brontal
