#include "designapp/DrawingFont.h"

#include <cstddef>
#include <cstring>

namespace brontal {

LOGFONT g_DrawingFont{};

namespace {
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
