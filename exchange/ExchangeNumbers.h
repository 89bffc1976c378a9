// The number rule that the text exchange formats share: a real close enough
// to an integer is written as that integer ("%d"), others with a given
// number of significant digits ("%.*G") or in the short general form
// ("%G"), and a token without decimal point can be given one (before its
// exponent) for readers that tell reals from integers by the point. In the
// round-trip form (the formats' default) every double is written so that
// it reads back exactly: an integer only when it is one, any other value
// with the fewest significant digits (at most 17) that give it back.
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
    // Every value reads back exactly (decimals and tolerance are unused).
    bool roundTrip = false;
};

// The shortest "%.*G" text of the value that reads back as the value.
std::string RoundTripText(double value);

std::string FormatExchangeNumber(double value, const ExchangeNumberStyle& style);

// The bytes of a text in a file of fixed-width ASCII records (IGES,
// VDA-FS): texts are UTF-8 in memory. Latin letters become their plain
// letters and other characters '_' (Utf8ToAscii), one byte per character,
// so that a record's width and a Hollerith count count characters; a
// control character (a line feed in a file name, say) would break the
// record layout: each becomes a blank.
std::string ExchangeAsciiText(const std::string& utf8);
