/*
 * Converts text between UTF-8, Windows-1252, ASCII and UTF-16 by way of single Unicode code
 * points. Readers of UTF-8 step through the string with DecodeUtf8, and writers of UTF-8 use
 * AppendUtf8. The table kHigh serves both directions for the bytes 0x80 to 0x9F, where
 * Windows-1252 differs from Latin-1. Malformed input raises no error: each bad byte or unpaired
 * unit is replaced or carried over, and the loop goes on after it.
 */
#include "platform/CodePage.h"

#include <cstdint>

namespace {
// Unicode code points of the bytes 0x80 to 0x9F in Windows-1252.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes one to four bytes by the size of the code point: the lead byte holds the top bits, each
// following byte six more. 0x20AC gives E2 82 AC. Surrogates are not checked here, so callers must
// not pass them.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Code points 0x80 to 0x9F are not passed through but looked up in kHigh, where the index gives
// the byte: 0x2026 stands at index 5 and becomes 0x85. The control character 0x85 itself is not in
// the table and becomes '?'.
char CodePointToCp1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return char(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return char(0x80 + i);
    return '?';
}

// Decodes one UTF-8 sequence at s[i]; answers its length, or 0 when the bytes
// there are not well-formed UTF-8.
size_t DecodeUtf8(const std::string& s, size_t i, char32_t& cp)
{
    // Without the unsigned type, bytes from 0x80 up could be negative and pass the ASCII test
    // below.
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        // The smallest code point that needs this length; anything lower is an overlong form. C1
        // 81 decodes to 0x41, which is below 0x80, and is refused at the end.
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is refused before its missing bytes are read.
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // cp may already hold a partial value when 0 is returned, so callers must look at the length
    // first.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}
} // namespace

std::string Cp1252ToUtf8(const std::string& bytes)
{
    std::string out;
    // Only a starting size: a byte from 0x80 up grows to two or three bytes.
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else if (b < 0xA0)
            AppendUtf8(out, kHigh[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

std::string Utf8ToCp1252(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        const size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            // Only one byte is skipped, so a valid character right after a bad byte is still
            // decoded.
            out += utf8[i];
            ++i;
        } else {
            out += CodePointToCp1252(cp);
            i += len;
        }
    }
    return out;
}

namespace {
// ASCII for the code points 0xC0 to 0xFF (Latin-1 letters; the two signs
// among them become 'x' and '_').
const char* const kLatin1Ascii[64] = {
    "A", "A", "A", "A", "Ae", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "Oe", "x", "O", "U", "U", "U", "Ue", "Y", "Th", "ss",
    "a", "a", "a", "a", "ae", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "oe", "_", "o", "u", "u", "u", "ue", "y", "th", "y",
};
// The plain letter of the code points 0x100 to 0x17F (Latin Extended-A);
// '*' marks the ligatures, which take two letters.
constexpr char kExtendedAAscii[] = "AaAaAaCcCcCcCcDd"
                                   "DdEeEeEeEeEeGgGg"
                                   "GgGgHhHhIiIiIiIi"
                                   "Ii**JjKkkLlLlLlL"
                                   "lLlNnNnNnnNnOoOo"
                                   "Oo**RrRrRrSsSsSs"
                                   "SsTtTtTtUuUuUuUu"
                                   "UuUuWwYyYZzZzZzs";

// Latin-1 letters may give two characters, as 0xDF gives "ss"; Extended-A letters are read by
// offset, as 0x141 at offset 0x41 gives "L".
std::string CodePointToAscii(char32_t cp)
{
    if (cp < 0x80)
        return std::string(1, char(cp));
    if (cp >= 0xC0 && cp <= 0xFF)
        return kLatin1Ascii[cp - 0xC0];
    if (cp >= 0x100 && cp <= 0x17F) {
        // The four ligatures must be caught before the lookup, or the '*' placeholders would reach
        // the output.
        switch (cp) {
        case 0x132: return "IJ";
        case 0x133: return "ij";
        case 0x152: return "OE";
        case 0x153: return "oe";
        default: return std::string(1, kExtendedAAscii[cp - 0x100]);
        }
    }
    switch (cp) {
    case 0xB0: return "deg";
    case 0xB2: return "2";
    case 0xB3: return "3";
    case 0xB5: return "u";
    default: return "_";
    }
}
} // namespace

std::string Utf8ToAscii(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            const auto b = static_cast<unsigned char>(utf8[i]);
            // The stray byte 0x8A becomes 0x160 here and so ends up as "S".
            cp = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
            len = 1;
        }
        out += CodePointToAscii(cp);
        i += len;
    }
    return out;
}

std::string Utf16LeToUtf8(const std::u16string& units)
{
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The low unit is then skipped so that it is not read again as unpaired.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}
