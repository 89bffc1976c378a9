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
        if (!*p)
            return kinds + '?';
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

CString FormatPlanText(UINT id, const char* kinds, ...)
{
    const CString text = AfxLoadString(id);
    const char* format = text;
    if (PlanTextConversions(format) != kinds)
        return CString(std::string(format).substr(0, PLAN_TEXT_SIZE).c_str());
    char buffer[PLAN_TEXT_SIZE + 1];
    va_list args;
    va_start(args, kinds);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return CString(buffer);
}
