/*
 * Converts IGES colour numbers to RGB values and back through one table, with number n at index n
 * - 1. The reverse search needs an exact match, so RGB(255, 0, 255) gives -1.
 */
#include "exchange/iges/IgesColor.h"

namespace {
const COLORREF kIgesColors[8] = {
    RGB(0, 0, 0),       // 1 black
    RGB(255, 0, 0),     // 2 red
    RGB(0, 255, 0),     // 3 green
    RGB(0, 0, 255),     // 4 blue
    RGB(255, 255, 0),   // 5 yellow
    RGB(255, 0, 127),   // 6 magenta (blue 127)
    RGB(0, 255, 255),   // 7 cyan
    RGB(255, 255, 255), // 8 white
};
} // namespace

COLORREF IgesColorToRgb(int number)
{
    if (number < 1 || number > 8)
        return RGB(0, 0, 0);
    return kIgesColors[number - 1];
}

int RgbToIgesColor(COLORREF color)
{
    for (int i = 0; i < 8; ++i)
        if (kIgesColors[i] == color)
            return i + 1;
    return -1;
}
