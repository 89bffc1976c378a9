// Pictures of the shared dialog controls, drawn by the program: the spin
// item's two arrows (bitmap 11005) and the perspective dialog's preset
// views ("VIEW1U" ... "VIEW7F": up, down and focused).
#pragma once

#include <wx/bitmap.h>

namespace brontal {

class CControlArtwork {
public:
    enum : unsigned { IDB_SPIN = 11005 };
    // One image of the spin strip.
    static constexpr int kSpinImageWidth = 21;
    static constexpr int kSpinImageHeight = 19;

    // The strip of two spin images (decrease, increase) on magenta, with
    // magenta as its mask.
    static wxBitmap SpinStrip();
    // Image 0 (decrease) or 1 (increase) of the strip.
    static wxBitmap SpinImage(int index);

    // The preset picture of that name ("VIEW<n><U|D|F>", n from 1 to 7);
    // an invalid bitmap for another name.
    static wxBitmap ViewButton(const wxString& name);
};

} // namespace brontal
