/*
 * Formats text by switching the calling thread to a C locale object, built once and kept, and
 * restoring the previous one when the scope ends.
 */
#include "platform/CLocale.h"

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <vector>

namespace {
locale_t CLocaleHandle()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
} // namespace

CCLocaleScope::CCLocaleScope() : m_previous(uselocale(CLocaleHandle())) {}

CCLocaleScope::~CCLocaleScope() { uselocale(static_cast<locale_t>(m_previous)); }

std::string FormatCLocaleV(const char* format, va_list args)
{
    CCLocaleScope cLocale;
    char small[256];
    va_list copy;
    // The first vsnprintf uses up its argument list, and a second pass may need it.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    if (size_t(n) < sizeof small)
        return std::string(small, size_t(n));
    // n leaves out the terminator, so a 256-character result needs 257 bytes and takes this path.
    std::vector<char> big(size_t(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), size_t(n));
}

std::string FormatCLocale(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = FormatCLocaleV(format, args);
    va_end(args);
    return s;
}
