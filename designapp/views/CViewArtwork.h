// The main view's pictures: the frame icons of its modes, the pictures of
// the empty-view notice and the drag cursors, drawn here.
#pragma once

#include "platform/Types.h"

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/iconbndl.h>

namespace brontal {

class CViewArtwork {
public:
    enum : UINT { IDB_NO_3D = 11020, IDB_NO_PASS_TABLE = 11021 };

    // Notice pictures 11020 and 11021; an empty bitmap for other numbers.
    static wxBitmap GetBitmap(UINT id);
    // The frame icon of a view mode (10007 to 10014); the program's
    // picture for other numbers.
    static wxIconBundle GetFrameIcon(UINT id);
    // Drag cursors 7922 to 7928; the arrow for other numbers.
    static wxCursor GetCursor(int id);
};

} // namespace brontal
