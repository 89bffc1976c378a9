// The cursors of the view and its interactions, drawn by the program: the
// turning cursors 7920 to 7928, the stereo cursors 2730 to 2736 and the pick
// cursor 2718 (Interactions.h names them).
#pragma once

#include <wx/cursor.h>

namespace qap {

// The cursor with that number; the arrow for a number without a picture.
wxCursor ViewCursor(int id);

} // namespace qap
