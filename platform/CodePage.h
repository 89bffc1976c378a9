// Conversion between the UTF-8 text kept in memory and the Windows-1252 and
// UTF-16LE bytes found in stored files.
#pragma once

#include <string>

// Windows-1252 bytes to UTF-8. The five bytes that the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control characters
// of the same number, so every byte string survives a round trip.
std::string Cp1252ToUtf8(const std::string& bytes);

// UTF-8 to Windows-1252. Characters the code page cannot show become '?';
// malformed UTF-8 bytes are taken as Windows-1252 bytes as they stand.
std::string Utf8ToCp1252(const std::string& utf8);

// UTF-8 to 7-bit ASCII, for formats that hold nothing else: the letters of
// the Latin alphabets become their plain letters (ß ss, Ä Ae, ö oe, é e,
// Æ AE, Ł L, ...), the degree sign "deg", superscript two and three and
// the micro sign "2", "3" and "u"; any other character becomes '_'.
// Malformed UTF-8 bytes are taken as Windows-1252 characters, as
// Utf8ToCp1252 takes them. ASCII characters stay as they are.
std::string Utf8ToAscii(const std::string& utf8);

// UTF-16LE code units to UTF-8 (unpaired surrogates become U+FFFD).
std::string Utf16LeToUtf8(const std::u16string& units);
