#include "designapp/DrawingFont.h"

#include <cstddef>
#include <cstring>

namespace brontal {

LOGFONT g_DrawingFont{};

namespace {
const char* const kFontSection = "Font";

// The font as this program read or last wrote it: the exit writes the font
// only when it differs, so that a copy that did not change it leaves what
// another copy stored.
LOGFONT g_KnownFont{};

bool SameFont(const LOGFONT& a, const LOGFONT& b)
{
    return std::memcmp(&a, &b, offsetof(LOGFONT, lfFaceName)) == 0
        && std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}
} // namespace

void LoadDrawingFont(CProfile& profile)
{
    ReadFontFromProfile(kFontSection, g_DrawingFont, profile);
    g_KnownFont = g_DrawingFont;
    if (g_DrawingFont.lfHeight != 0)
        return;
    CFont font;
    font.CreateFont(24, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    font.GetLogFont(&g_DrawingFont);
    g_KnownFont = g_DrawingFont;
}

void SaveDrawingFont(CProfile& profile)
{
    if (SameFont(g_DrawingFont, g_KnownFont))
        return;
    WriteFontToProfile(kFontSection, g_DrawingFont, profile);
    g_KnownFont = g_DrawingFont;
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
