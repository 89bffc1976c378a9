// The eight IGES colour numbers and their RGB values.
#pragma once

#include "platform/Types.h"

// The colour of number 1 to 8 (1 black, 2 red, 3 green, 4 blue, 5 yellow,
// 6 magenta 255/0/127, 7 cyan, 8 white); black for any other number.
COLORREF IgesColorToRgb(int number);

// The number (1 to 8) whose colour equals the value exactly, or -1 (also for
// the "no colour" value 0x01000000).
int RgbToIgesColor(COLORREF color);
