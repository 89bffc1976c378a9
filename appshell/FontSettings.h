// A font in a section of the profile (entries Height, Weight, CharSet,
// Italic, Underline, PitchAndFamily and FaceName), as both programs keep
// their fonts.
#pragma once

#include "platform/GdiObjects.h"
#include "platform/Profile.h"
#include "platform/Types.h"

namespace brontal {

// The section of both programs' fonts.
inline constexpr const char* kFontSection = "Font";

// Reads the font of the section into `font`; a section without a height
// leaves the font as it is and answers false. A missing face name reads as
// `defaultFace`.
bool ReadFontFromProfile(const char* section, LOGFONT& font, CProfile& profile = AfxGetProfile(),
                         const char* defaultFace = "System");
// Writes the font to the section; a font without a height is not written.
void WriteFontToProfile(const char* section, const LOGFONT& font, CProfile& profile = AfxGetProfile());

} // namespace brontal
