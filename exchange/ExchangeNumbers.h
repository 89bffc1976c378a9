// The number rule that the text exchange formats share: a real close enough
// to an integer is written as that integer ("%d"), others with a given
// number of significant digits ("%.*G") or in the short general form
// ("%G"), and a token without decimal point can be given one (before its
// exponent) for readers that tell reals from integers by the point.
#pragma once

#include <string>

struct ExchangeNumberStyle {
    // Significant digits of "%.*G"; 0 writes "%G".
    int decimals = 0;
    // A value closer than this to an integer is written as that integer.
    double integralTolerance = 0.0;
    // Only exact integers are written as integers (the tolerance is unused).
    bool exactIntegersOnly = false;
    // A value that rounds to 0 keeps its digits instead of becoming "0".
    bool nearZeroKeepsDigits = false;
    // A token without point gets one, before its exponent if it has one.
    bool forcePoint = false;
};

std::string FormatExchangeNumber(double value, const ExchangeNumberStyle& style);
