// The design program's one drawing font: every text its views draw derives
// from g_DrawingFont. Read from profile section "Font" at start, written back
// at exit when it was changed.
#pragma once

#include "appshell/FontSettings.h"

#include "platform/CDC.h"
#include "platform/Profile.h"

namespace brontal {

extern LOGFONT g_DrawingFont;

// Reads g_DrawingFont from section "Font"; Arial of height 24 when no height
// is stored.
void LoadDrawingFont(CProfile& profile = AfxGetProfile());
// Writes g_DrawingFont to section "Font" when it differs from the font read
// at start (or written last): an unchanged font is not written.
void SaveDrawingFont(CProfile& profile = AfxGetProfile());

// Carries a font from one device to another (screen to printer).
void ScaleFontToDevice(LOGFONT& font, CDC* from, CDC* to);

// The profile function for doubles that other parts call: a missing or
// empty entry gives the default, other text is read as a number (text that
// is no number gives 0).
double GetProfileDouble(const char* section, const char* entry, double defaultValue,
                        CProfile& profile = AfxGetProfile());

} // namespace brontal
