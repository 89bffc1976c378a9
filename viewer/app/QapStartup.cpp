#include "viewer/app/QapStartup.h"

#include "viewer/model/ViewerUnits.h"

#include "platform/GdiObjects.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace qap {

LOGFONT g_font{};

namespace {

constexpr const char* kDefaultFaceName = "System";

bool IsSwitch(const std::string& arg, const char* name)
{
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-'))
        return false;
    std::string word = arg.substr(1);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return word == name;
}

} // namespace

CQapCommandLine CQapCommandLine::Parse(const std::vector<std::string>& args)
{
    CQapCommandLine result;
    bool print = false;
    for (const std::string& arg : args) {
        if (IsSwitch(arg, "p")) {
            print = true;
        } else if (IsSwitch(arg, "embedding") || IsSwitch(arg, "automation")) {
            result.m_bShowSplash = false;
        } else if (!arg.empty() && result.m_strPath.empty() && arg[0] != '-') {
            // A path (on this platform paths begin with "/"; only the
            // switches above are switches).
            result.m_strPath = arg;
        }
    }
    if (!result.m_strPath.empty())
        result.m_action = print ? Action::PrintDocument : Action::OpenDocument;
    return result;
}

bool IsDocumentFileName(const std::string& path, const std::string& documentExtension)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || documentExtension.empty())
        return false;
    const std::string ext = path.substr(dot + 1);
    return ext.size() == documentExtension.size()
           && std::equal(ext.begin(), ext.end(), documentExtension.begin(), [](char a, char b) {
                  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
              });
}

bool SplashAtStartup(const CQapCommandLine& commandLine, CProfile& profile)
{
    return profile.GetProfileInt(kSettingsSectionName, kSplashEntry, 1) != 0 && commandLine.m_bShowSplash;
}

void LoadFontFromProfile(const char* section, LOGFONT& font, CProfile& profile)
{
    font.lfHeight = LONG(int(profile.GetProfileInt(section, "Height", 0)));
    if (font.lfHeight == 0) {
        CFont stock;
        stock.CreateStockObject(ANSI_FIXED_FONT);
        stock.GetObject(sizeof(LOGFONT), &font);
        return;
    }
    font.lfWeight = LONG(int(profile.GetProfileInt(section, "Weight", 0)));
    font.lfCharSet = BYTE(profile.GetProfileInt(section, "CharSet", 0));
    font.lfItalic = BYTE(profile.GetProfileInt(section, "Italic", 0));
    font.lfUnderline = BYTE(profile.GetProfileInt(section, "Underline", 0));
    font.lfPitchAndFamily = BYTE(profile.GetProfileInt(section, "PitchAndFamily", 0));
    const CString face = profile.GetProfileString(section, "FaceName", kDefaultFaceName);
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    std::strncpy(font.lfFaceName, face.GetString(), sizeof(font.lfFaceName) - 1);
}

void SaveFontToProfile(const char* section, const LOGFONT& font, CProfile& profile)
{
    if (font.lfHeight == 0)
        return;
    profile.WriteProfileInt(section, "Height", int(font.lfHeight));
    profile.WriteProfileInt(section, "Weight", int(font.lfWeight));
    profile.WriteProfileInt(section, "CharSet", font.lfCharSet);
    profile.WriteProfileInt(section, "Italic", font.lfItalic);
    profile.WriteProfileInt(section, "Underline", font.lfUnderline);
    profile.WriteProfileInt(section, "PitchAndFamily", font.lfPitchAndFamily);
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font.lfFaceName, LF_FACESIZE);
    profile.WriteProfileString(section, "FaceName", face);
}

CString UnitName(int units)
{
    return units != 0 ? "inch" : "mm";
}

void LoadUnits(CProfile& profile)
{
    g_nUnits = int(profile.GetProfileInt(kSettingsSectionName, kUnitsEntry, 0));
    g_strUnitName = UnitName(g_nUnits);
}

void SaveUnits(CProfile& profile)
{
    profile.WriteProfileInt(kSettingsSectionName, kUnitsEntry, g_nUnits);
}

bool HugePagesOnlyOnRequest(const std::string& kernelSetting)
{
    return kernelSetting.find("[madvise]") != std::string::npos;
}

std::string TunablesWithHugePages(const char* userTunables)
{
    constexpr const char* kName = "glibc.malloc.hugetlb";
    const std::string user = userTunables ? userTunables : "";
    if (user.find(kName) != std::string::npos)
        return std::string();
    return (user.empty() ? std::string() : user + ":") + kName + "=1";
}

} // namespace qap
