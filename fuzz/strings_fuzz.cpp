// Entry point: the string table of a language pack (strings.txt).
//
// The input is loaded as a pack's string table. Every text is then used as
// the program uses texts: looked up, and — where the format check lets it
// through — used as a format with the arguments it was checked for, and as
// the one-double format of the number fields. A crash, a sanitizer report,
// a leak or a hang is a fault; a format that passes the check must never
// make the formatter read a wrong argument.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "appshell/NumberEditLogic.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    CStringTable table;
    table.LoadText(std::string(reinterpret_cast<const char*>(data), size));
    // The ids a pack's lines name: the first number of each line.
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    int checked = 0;
    while (start < text.size() && checked < 64) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const UINT id = UINT(ScanInt(text.substr(start, end - start).c_str()));
        start = end + 1;
        CString found;
        if (!table.Lookup(id, found))
            continue;
        ++checked;
        const char* format = found.GetString();
        if (FormatTakesArguments(format, ""))
            (void)NumFormat(format);
        if (FormatTakesArguments(format, "s"))
            (void)NumFormat(format, "text");
        if (FormatTakesArguments(format, "d"))
            (void)NumFormat(format, -12345);
        if (FormatTakesArguments(format, "f"))
            (void)NumFormat(format, 2.5);
        if (FormatTakesArguments(format, "sd"))
            (void)NumFormat(format, "text", 7);
        if (FormatTakesArguments(format, "ds"))
            (void)NumFormat(format, 7, "text");
        if (FormatTakesArguments(format, "dd"))
            (void)NumFormat(format, 7, 8);
        if (FormatTakesArguments(format, "sf"))
            (void)NumFormat(format, "text", 1e300);
        (void)brontal::FormatWithOneDouble(found, -1e300);
    }
    return 0;
}
