// The one place where numbers become text for files and back.
//
// Writing: printf formats as the old Windows run-time library wrote them,
// whatever the locale of the process:
//   - the decimal point is always '.';
//   - exponents have at least three digits ("1.5E-005", "1.23457E+008");
//   - a value exactly halfway between two results is rounded away from
//     zero ("%.0f" of 2.5 gives "3", "%.2f" of 0.125 gives "0.13").
// Every conversion of printf is accepted (flags, width, precision, '*',
// length modifiers); "%n" is ignored. Non-finite values print as "inf" and
// "nan" ("INF", "NAN" with the upper-case conversions).
//
// Reading: the leading number of a text as atof/atoi read it in the C
// locale: white space is skipped, no number gives 0, and 'D' or 'd' is
// accepted as the exponent marker ("1.5D2" reads as 150). Hexadecimal
// forms, "inf" and "nan" are not numbers (they read as 0).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

std::string NumFormatV(const char* format, va_list args);
std::string NumFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// snprintf into a bounded buffer: always terminated when size > 0, the
// text cut to size - 1 bytes; answers the length of the whole text.
int NumPrintfV(char* buffer, size_t size, const char* format, va_list args);
int NumPrintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// True when the conversions of a printf format ("%%" skipped) are exactly
// the kinds, in order: 's' a string, 'd' an int ("d" or "i"), 'f' a double
// (one of "eEfFgG", optionally after 'l'). Flags, width and precision
// digits are allowed; '*', other conversions and other length modifiers
// are not. Texts from language packs are checked this way before they are
// used as a format, so that a faulty text never reads wrong arguments.
bool FormatTakesArguments(const char* format, const char* kinds);

// atof: the value of the leading number; 0 when there is none. A value
// too large for a double gives +-HUGE_VAL (callers that must reject
// non-finite numbers test the result). When end is given it receives the
// first character after the number (the text itself when there is none).
double ScanDouble(const char* text, const char** end = nullptr);

// atoi: optional sign and the run of digits after it; 0 when there is none.
// Values beyond the int range are clamped to INT_MIN or INT_MAX.
int ScanInt(const char* text, const char** end = nullptr);
