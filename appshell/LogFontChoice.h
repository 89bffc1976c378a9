// The logical font records of both programs (the design program's drawing
// font, the viewer's font) meet the toolkit here: a record becomes a toolkit
// font for drawing, and the font dialog edits a record in place.
#pragma once

#include "platform/CDC.h"

class wxFont;
class wxWindow;

namespace brontal {

// The toolkit font of a logical font record. A negative height is the
// character height, a positive one the cell height; both become the pixel
// height (0: a usual size).
wxFont ToWxFont(const LOGFONT& lf);

// Shows the font dialog on a copy of the record; after OK the chosen face,
// pixel height (as a character height), weight, italic and underline replace
// those of the record, with proof quality; true then. Cancel leaves the
// record as it was.
bool ChooseLogFont(wxWindow* parent, LOGFONT& font);

// Copies a toolkit font into the record (the fields that the font dialog
// chooses), with proof quality.
void AssignLogFont(LOGFONT& font, const wxFont& chosen);

} // namespace brontal
