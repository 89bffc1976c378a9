// The view's own bitmap font for its labels (the axes overlay): 5 x 7
// glyphs, built into OpenGL bitmap display lists without any system font.
#pragma once

namespace qap {

struct SGlyph5x7 {
    char ch;
    unsigned char rows[7]; // top to bottom; bit 4 the left column
};

extern const SGlyph5x7 kGlyphs5x7[];
extern const int kGlyph5x7Count;

} // namespace qap
