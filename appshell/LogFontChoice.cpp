/*
 * Converts LOGFONT records to toolkit fonts and back, with the font dialog running between the two
 * conversions. The record is written only after OK and a valid choice; its character set, pitch
 * and family, and strike-out are never changed here.
 */
#include "appshell/LogFontChoice.h"

#include <wx/font.h>
#include <wx/fontdlg.h>

#include <algorithm>
#include <cstring>

namespace brontal {

namespace {

// The pixel height a record of height 0 is drawn with.
constexpr int kUsualFontHeight = 13;

} // namespace

wxFont ToWxFont(const LOGFONT& lf)
{
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    wxFontFamily family = wxFONTFAMILY_DEFAULT;
    // The high four bits hold the family, the low ones the pitch, so the pitch is masked off
    // first.
    switch (lf.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN: family = wxFONTFAMILY_ROMAN; break;
    case FF_SWISS: family = wxFONTFAMILY_SWISS; break;
    case FF_MODERN: family = wxFONTFAMILY_MODERN; break;
    case FF_SCRIPT: family = wxFONTFAMILY_SCRIPT; break;
    case FF_DECORATIVE: family = wxFONTFAMILY_DECORATIVE; break;
    default: break;
    }
    // The sign is dropped: -16 and 16 both give 16 pixels.
    const int height = lf.lfHeight == 0 ? kUsualFontHeight : (lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight);
    wxFontInfo info(wxSize(0, height));
    info.Family(family).Italic(lf.lfItalic != 0).Underlined(lf.lfUnderline != 0)
        .Strikethrough(lf.lfStrikeOut != 0);
    if (face[0] != '\0')
        info.FaceName(wxString::FromUTF8(face));
    wxFont font(info);
    // A weight of 0 means "don't care" in a LOGFONT and leaves the toolkit's default.
    if (lf.lfWeight > 0)
        font.SetNumericWeight(std::clamp(int(lf.lfWeight), 1, 1000));
    return font;
}

void AssignLogFont(LOGFONT& font, const wxFont& chosen)
{
    // At least 1, because a stored height of 0 would read back as the usual size.
    font.lfHeight = -std::max(1, chosen.GetPixelSize().y);
    font.lfWidth = 0;
    font.lfWeight = chosen.GetNumericWeight();
    // A slanted style counts as italic too.
    font.lfItalic = chosen.GetStyle() != wxFONTSTYLE_NORMAL;
    font.lfUnderline = chosen.GetUnderlined();
    font.lfQuality = PROOF_QUALITY;
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    std::strncpy(font.lfFaceName, chosen.GetFaceName().utf8_string().c_str(), sizeof(font.lfFaceName) - 1);
}

bool ChooseLogFont(wxWindow* parent, LOGFONT& font)
{
    LOGFONT shown = font;
    shown.lfQuality = PROOF_QUALITY;
    wxFontData data;
    data.SetInitialFont(ToWxFont(shown));
    data.EnableEffects(false);
    wxFontDialog dialog(parent, data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const wxFont chosen = dialog.GetFontData().GetChosenFont();
    if (!chosen.IsOk())
        return false;
    AssignLogFont(font, chosen);
    return true;
}

} // namespace brontal
