// Whether two VDA-FS files say the same, for checks that store what was
// loaded and compare the stored files.
//
// VDA-FS carries a circle's angles in degrees about fixed axes and curves and
// surfaces in power form, while the kernel holds radians and Bezier form: a
// store and load converts each way, and the conversions do not undo each
// other to the last bit. A value may therefore move in its last digits with
// every trip, by an amount that grows with the degree of the polynomial.
// The files are compared token by token: numbers with a decimal point or an
// exponent agree when they differ by at most
//
//     ulps * epsilon * 3^degree * (the largest such number of the statement)
//
// where degree is the highest degree of the statement's segments (of a
// patch, the sum of its two degrees; 0 for statements without a
// polynomial). The conversion from Bezier to power form sums d + 1 terms
// with binomial weights whose sum is 3^d, and mixes all values of a segment
// or patch, so its rounding is of that size. Every other token (names,
// keywords, counts, orders, separators, header text) must be the same
// bytes. Blanks, the place where a statement is continued on the next
// record and the sequence numbers are layout: a number written one digit
// longer moves them all.
#pragma once

#include <string>
#include <string_view>

// Measured on trips of power-form curves of orders 2 to 17 and patches of
// orders 2 to 16 with random coefficients of sizes 1e-4 to 1e4, and on the
// circles, curves and surfaces of fuzzed files: the largest change of a
// value was 0.15 * epsilon * 3^degree of its statement's largest value
// (circles: 0.7 * epsilon), so 16 leaves a margin of twenty and more. A
// value changed in its eighth digit stands out up to degree 13 (curves of
// order 14, patches whose orders add up to 15); beyond that the power form
// itself does not keep eight digits through a trip.
constexpr double VDA_TRIP_ULPS = 16.0;
constexpr double VDA_TRIP_GROWTH = 3.0;

// Empty when the files agree; else a description of the first difference
// (the statement's name and the two tokens).
std::string VdaFileDifference(std::string_view first, std::string_view second, double ulps = VDA_TRIP_ULPS);
