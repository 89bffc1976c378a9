/*
 * Both public functions pack their arguments into a va_list and pass it to FormatTextV, which
 * loads the text and compares its conversions with the caller's kinds before any argument is read.
 * Only the length limit differs between them.
 */
#include "PlanTexts.h"

#include "platform/StringTable.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The kind letter ('s', 'd', 'f') of each conversion of a format text, or
// '?' for one of another kind; "%%" is skipped.
std::string PlanTextConversions(const char* format)
{
    std::string kinds;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == '.')
            for (++p; std::isdigit(static_cast<unsigned char>(*p));)
                ++p;
        // A text that ends inside a conversion must return here, because the loop's own ++p would
        // step past the terminating zero.
        if (!*p)
            return kinds + '?';
        // Length modifiers and a * width end up as '?', so "%ld" matches no 'd', while "%5.1f of
        // %d" gives "fd".
        if (std::strchr("di", *p))
            kinds += 'd';
        else if (std::strchr("fgeGE", *p))
            kinds += 'f';
        else if (*p == 's')
            kinds += 's';
        else
            kinds += '?';
    }
    return kinds;
}

} // namespace

namespace {

CString FormatTextV(size_t limit, UINT id, const char* kinds, va_list args)
{
    const CString text = AfxLoadString(id);
    const char* format = text;
    if (PlanTextConversions(format) != kinds)
        return CString(std::string(format).substr(0, limit).c_str());
    // The extra character holds the terminating zero; vsnprintf cuts longer results at limit.
    std::string buffer(limit + 1, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return CString(buffer.c_str());
}

} // namespace

CString FormatPlanText(UINT id, const char* kinds, ...)
{
    va_list args;
    va_start(args, kinds);
    CString text = FormatTextV(PLAN_TEXT_SIZE, id, kinds, args);
    va_end(args);
    return text;
}

CString FormatCheckedText(size_t limit, UINT id, const char* kinds, ...)
{
    va_list args;
    va_start(args, kinds);
    CString text = FormatTextV(limit, id, kinds, args);
    va_end(args);
    return text;
}
