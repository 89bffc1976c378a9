/*
 * Turns doubles into number tokens and UTF-8 texts into plain text for the exchange files.
 * FormatExchangeNumber chooses between integer, round-trip and general form from the style, with
 * IsWrittenAsInteger deciding the integer case outside round-trip mode, and adds the point last,
 * to whichever token came out.
 */
#include "exchange/ExchangeNumbers.h"

#include "platform/CodePage.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace {

bool IsWrittenAsInteger(double value, double nearest, const ExchangeNumberStyle& style)
{
    // The test is negated so that NaN fails it too; the bound keeps the later cast to int in
    // range.
    if (!(std::fabs(nearest) < double(INT_MAX)))
        return false;
    if (style.nearZeroKeepsDigits && nearest == 0.0 && value != 0.0)
        return false;
    if (style.exactIntegersOnly)
        return value == nearest;
    // With a tolerance of 0.001, 2.9995 lies 0.0005 from 3 and becomes "3".
    return std::fabs(value - nearest) < style.integralTolerance;
}

// Significant digits that hold every double.
constexpr int kMaxRoundTripDigits = 17;

} // namespace

std::string RoundTripText(double value)
{
    // The shortest decimal form gives the digit count to start from.
    char shortest[64];
    const auto [end, error] = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    int digits = 1;
    if (error == std::errc()) {
        digits = 0;
        for (const char* p = shortest; p < end && *p != 'e'; ++p)
            digits += std::isdigit(static_cast<unsigned char>(*p)) ? 1 : 0;
    }
    // For 0.1 the scientific form has one digit, and "%.1G" already reads back. NaN never equals
    // itself, so it runs through to the 17-digit form.
    for (int p = std::max(digits, 1); p < kMaxRoundTripDigits; ++p) {
        std::string text = NumFormat("%.*G", p, value);
        if (ScanDouble(text.c_str()) == value)
            return text;
    }
    return NumFormat("%.*G", kMaxRoundTripDigits, value);
}

std::string FormatExchangeNumber(double value, const ExchangeNumberStyle& style)
{
    const double nearest = std::round(value);
    std::string token;
    if (style.roundTrip)
        token = value == nearest && std::fabs(nearest) < double(INT_MAX) ? NumFormat("%d", int(nearest))
                                                                          : RoundTripText(value);
    else if (IsWrittenAsInteger(value, nearest, style))
        token = NumFormat("%d", int(nearest));
    else if (style.decimals > 0)
        token = NumFormat("%.*G", style.decimals, value);
    else
        token = NumFormat("%G", value);
    // "3E+09" becomes "3.E+09" and "5" becomes "5.".
    if (style.forcePoint && token.find('.') == std::string::npos) {
        const size_t e = token.find('E');
        if (e != std::string::npos)
            token.insert(e, 1, '.');
        else
            token += '.';
    }
    return token;
}

std::string ExchangeAsciiText(const std::string& utf8)
{
    std::string text = Utf8ToAscii(utf8);
    // Without the cast, a byte of 0x80 or more would be negative where char is signed and pass for
    // a control character.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}
