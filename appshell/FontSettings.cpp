/*
 * Carries a LOGFONT to and from one profile section, with a height of 0 standing for "no font" in
 * both directions. Each function tests the height before it touches another field or entry. Fields
 * without an entry, such as the width and strike-out, keep what the caller's record held.
 */
#include "appshell/FontSettings.h"

#include <cstring>

namespace brontal {

bool ReadFontFromProfile(const char* section, LOGFONT& font, CProfile& profile, const char* defaultFace)
{
    const int height = int(profile.GetProfileInt(section, "Height", 0));
    if (height == 0)
        return false;
    font.lfHeight = height;
    font.lfWeight = LONG(int(profile.GetProfileInt(section, "Weight", 0)));
    font.lfCharSet = BYTE(profile.GetProfileInt(section, "CharSet", 0));
    font.lfItalic = BYTE(profile.GetProfileInt(section, "Italic", 0));
    font.lfUnderline = BYTE(profile.GetProfileInt(section, "Underline", 0));
    font.lfPitchAndFamily = BYTE(profile.GetProfileInt(section, "PitchAndFamily", 0));
    const CString face = profile.GetProfileString(section, "FaceName", defaultFace);
    // Clearing the array and copying one byte less than its size cuts a long name but keeps the
    // last byte as terminator.
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::strncpy(font.lfFaceName, face.GetString(), sizeof font.lfFaceName - 1);
    return true;
}

void WriteFontToProfile(const char* section, const LOGFONT& font, CProfile& profile)
{
    if (font.lfHeight == 0)
        return;
    profile.WriteProfileInt(section, "Height", int(font.lfHeight));
    profile.WriteProfileInt(section, "Weight", int(font.lfWeight));
    profile.WriteProfileInt(section, "CharSet", font.lfCharSet);
    profile.WriteProfileInt(section, "Italic", font.lfItalic);
    profile.WriteProfileInt(section, "Underline", font.lfUnderline);
    profile.WriteProfileInt(section, "PitchAndFamily", font.lfPitchAndFamily);
    // A face name may fill all LF_FACESIZE bytes without a terminator; the extra zero byte ends
    // it.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font.lfFaceName, LF_FACESIZE);
    profile.WriteProfileString(section, "FaceName", face);
}

} // namespace brontal
