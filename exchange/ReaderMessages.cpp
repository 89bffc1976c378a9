/*
 * Builds message texts from the string table in a fixed-size buffer and shows reader errors in a
 * message box.
 */
#include "exchange/ReaderMessages.h"

#include <cstdarg>

#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"

CString FormatMessageText(UINT id, const char* kinds, ...)
{
    const CString format = AfxLoadString(id);
    char buffer[READER_MESSAGE_SIZE + 1];
    if (FormatTakesArguments(format, kinds)) {
        va_list args;
        va_start(args, kinds);
        NumPrintfV(buffer, sizeof buffer, format, args);
        va_end(args);
    } else {
        // Printed through "%s" so that percent signs in the text are not taken as conversions.
        NumPrintf(buffer, sizeof buffer, "%s", format.GetString());
    }
    return CString(buffer);
}

void ShowReaderError(const CString& text)
{
    MessageBox(text, AfxLoadString(IDS_READER_ERROR_CAPTION), MB_OK | MB_ICONERROR);
}
