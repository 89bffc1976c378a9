// The pictures of the section codes: the program draws them from the
// contours that a typical section of each code builds, so that a picture
// always shows what the code gives. They come as strips of cells side by
// side, two strips per size, the cells in the order of the section codes
// from index 1 on (the first strip holds codes 1 to 36, the second 37 on):
//   11010, 11011  20 x 16 pixels
//   11012, 11013  36 x 29 pixels
//   11014, 11015  54 x 44 pixels (the shape symbol)
#pragma once

#include "geometry/core/CVertex.h"

#include "platform/Types.h"

#include <wx/bitmap.h>

#include <vector>

namespace brontal {

struct SSectionStrip {
    UINT id;
    int cellWidth;
    int cellHeight;
    int firstIndex; // the section code index of the first cell
};

// The strip of that bitmap number; null for another number.
const SSectionStrip* FindSectionStrip(UINT id);

// The closed outline of the code's picture in model units (y up): the
// fitted product contours of a typical section, side A above the axis and
// side B below, each mirrored about the vertical axis. Empty for a code
// without a section or one that does not fit.
std::vector<CPoint2D> SectionPictureOutline(int code);

// The strip bitmap (36 cells of the strip's size); an invalid bitmap for
// another number. Drawn once and kept.
wxBitmap SectionPictureStrip(UINT id);

// The picture of a square's side option (0..4 of the first side, 5..7
// options 0..2 of the second; bitmaps 11036 to 11043): the corner of the
// section with the option's profile. An invalid bitmap for another number.
wxBitmap SideOptionPicture(int n);

// The picture of the side selector button (bitmaps 11030 to 11035): a
// square standing on a corner with the chosen side (the first above, the
// second below) shaded.
wxBitmap SideSelectorPicture(bool secondSide);

} // namespace brontal
