// Texts and messages shared by the readers and writers of every exchange
// format: the language texts they use, and the bounded formatting of a
// message from a language text.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

enum : UINT {
    IDS_PROGRESS_READING = 12152,     // "reading" status, then the file name
    IDS_PROGRESS_WRITING = 12153,     // "writing" status, then the file name
    IDS_PROGRESS_CANCEL = 12155,      // cancel question, then LF and status
    IDS_READER_ERROR_CAPTION = 13007, // caption of the reader's errors
    IDS_READER_CANNOT_OPEN = 13008,   // %s: the file name
    IDS_READER_FORMAT_ERROR = 13009,  // %d: the last record read well
    IDS_READER_COUNT_DISAGREES = 13024, // %d facet, %d announced, %d held
    IDS_READER_ENDS_IN_FACET = 13025,   // %d: the facet the file ends in
    IDS_READER_NO_DATA = 13016,         // %s the file name, %s the format: nothing of it found
};

// Messages shown to the user are at most this long.
constexpr size_t READER_MESSAGE_SIZE = 80;

// The language text id formatted with arguments of the given kinds ("s" a
// string, "d" an int, in order) into at most READER_MESSAGE_SIZE characters.
// A text whose conversions do not match the kinds is shown as it stands, so
// that a faulty language pack never makes the format read wrong arguments.
CString FormatMessageText(UINT id, const char* kinds, ...);

// Shows a reader error: the text in a message box with the error icon and
// the readers' caption.
void ShowReaderError(const CString& text);
