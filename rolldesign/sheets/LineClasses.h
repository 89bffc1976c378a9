// The line classes of outline parts on drawing sheets, chosen from the
// style word of a part: the pen of the sheet drawing (CDrawingSetting) and
// the IGES colour of the sheet export (CInterfaceSettings) follow the same
// classes in the same order of tests.
#pragma once

#include "platform/Types.h"

// Style bits of an outline part.
inline constexpr UINT LINE_STYLE_THICK = 0x1;
inline constexpr UINT LINE_STYLE_HIDDEN = 0x2;
inline constexpr UINT LINE_STYLE_THIN = 0x4;
inline constexpr UINT LINE_STYLE_CENTRE = 0x8;
inline constexpr UINT LINE_STYLE_THIN_B = 0x20;
inline constexpr UINT LINE_STYLE_THIN_C = 0x40;

struct SLineClass {
    UINT styleMask;      // the class applies when any of these bits is set
    int penStyle;        // PS_SOLID, PS_DOT, PS_DASHDOT
    int lineWidthIndex;  // into CDrawingSetting::LineWidth; -1: width 0
    int colourByte;      // into CInterfaceSettings; -1: colour 0
};

// The class of a style word: the first row of the table whose mask meets
// the word (thick, thin, centre, hidden), else the row of no class.
const SLineClass& LineClassOfStyle(UINT style);
