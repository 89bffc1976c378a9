// Pictures that the program draws itself: tool-bar glyphs, the splash
// picture, the about-box picture, the light bulb of the tip dialog and the
// program icon. Bitmaps are asked for by their resource number.
#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

namespace brontal {

class CArtwork {
public:
    enum : unsigned {
        IDB_ABOUT = 11000,    // about box and address page
        IDB_SPLASH = 11002,   // splash window
        IDB_LIGHTBULB = 11003 // tip of the day
    };

    // The bitmap with that number; an invalid bitmap for an unknown number.
    static wxBitmap GetBitmap(unsigned id);

    // The tool-bar glyph of a command at the given image size; a neutral
    // square for a command without a glyph of its own.
    static wxBitmap ToolGlyph(int command, const wxSize& size);

    static wxIconBundle ProgramIcons();
    // The 16-pixel program icon (document tabs).
    static wxIcon SmallProgramIcon();
};

} // namespace brontal
