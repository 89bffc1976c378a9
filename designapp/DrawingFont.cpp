#include "designapp/DrawingFont.h"

#include <cstring>

namespace brontal {

LOGFONT g_DrawingFont{};

namespace {
const char* const kFontSection = "Font";
}

void LoadDrawingFont(CProfile& profile)
{
    ReadFontFromProfile(kFontSection, g_DrawingFont, profile);
    if (g_DrawingFont.lfHeight != 0)
        return;
    CFont font;
    font.CreateFont(24, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    font.GetLogFont(&g_DrawingFont);
}

void SaveDrawingFont(CProfile& profile)
{
    WriteFontToProfile(kFontSection, g_DrawingFont, profile);
}

void ReadFontFromProfile(const char* section, LOGFONT& font, CProfile& profile)
{
    const int height = int(profile.GetProfileInt(section, "Height", 0));
    if (height == 0)
        return;
    font.lfHeight = height;
    font.lfWeight = LONG(profile.GetProfileInt(section, "Weight", 0));
    font.lfCharSet = BYTE(profile.GetProfileInt(section, "CharSet", 0));
    font.lfItalic = BYTE(profile.GetProfileInt(section, "Italic", 0));
    font.lfUnderline = BYTE(profile.GetProfileInt(section, "Underline", 0));
    font.lfPitchAndFamily = BYTE(profile.GetProfileInt(section, "PitchAndFamily", 0));
    const CString face = profile.GetProfileString(section, "FaceName", "System");
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::strncpy(font.lfFaceName, face.GetString(), sizeof font.lfFaceName - 1);
}

void WriteFontToProfile(const char* section, const LOGFONT& font, CProfile& profile)
{
    if (font.lfHeight == 0)
        return;
    profile.WriteProfileInt(section, "Height", font.lfHeight);
    profile.WriteProfileInt(section, "Weight", font.lfWeight);
    profile.WriteProfileInt(section, "CharSet", font.lfCharSet);
    profile.WriteProfileInt(section, "Italic", font.lfItalic);
    profile.WriteProfileInt(section, "Underline", font.lfUnderline);
    profile.WriteProfileInt(section, "PitchAndFamily", font.lfPitchAndFamily);
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font.lfFaceName, LF_FACESIZE);
    profile.WriteProfileString(section, "FaceName", face);
}

void ScaleFontToDevice(LOGFONT& font, CDC* from, CDC* to)
{
    if (!from || !to)
        return;
    font.lfHeight = MulDiv(font.lfHeight, to->GetDeviceCaps(LOGPIXELSY), from->GetDeviceCaps(LOGPIXELSY));
    font.lfWidth = MulDiv(font.lfWidth, to->GetDeviceCaps(LOGPIXELSX), from->GetDeviceCaps(LOGPIXELSX));
}

double GetProfileDouble(const char* section, const char* entry, double defaultValue, CProfile& profile)
{
    return profile.GetProfileDouble(section, entry, defaultValue);
}

} // namespace brontal
