#include "exchange/ReaderMessages.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"

namespace {
// The conversions of a printf format, as 's' or 'd' ("%%" skipped), or
// false for any other conversion or a length modifier.
bool FormatConversions(const char* format, std::string& kinds)
{
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        if (*p == 's')
            kinds += 's';
        else if (*p == 'd' || *p == 'i')
            kinds += 'd';
        else
            return false;
    }
    return true;
}
} // namespace

CString FormatMessageText(UINT id, const char* kinds, ...)
{
    const CString format = AfxLoadString(id);
    std::string found;
    char buffer[READER_MESSAGE_SIZE + 1];
    if (FormatConversions(format, found) && found == kinds) {
        va_list args;
        va_start(args, kinds);
        NumPrintfV(buffer, sizeof buffer, format, args);
        va_end(args);
    } else {
        NumPrintf(buffer, sizeof buffer, "%s", format.GetString());
    }
    return CString(buffer);
}

void ShowReaderError(const CString& text)
{
    MessageBox(text, AfxLoadString(IDS_READER_ERROR_CAPTION), MB_OK | MB_ICONERROR);
}
