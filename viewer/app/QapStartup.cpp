/*
 * Turns the arguments and the stored profile into the viewer's starting state: what to open or
 * print, whether to show the splash, the font and the length unit. The unit lives in globals that
 * LoadUnits fills and SaveUnits writes back, so loading has to come first.
 */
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


// Compares the whole word, ignoring case: "/P" is the switch "p", but "/part" is not and can be a
// path.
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
    // Decided after the loop, so "/p" may stand before or after the path; without a path it has no
    // effect.
    if (!result.m_strPath.empty())
        result.m_action = print ? Action::PrintDocument : Action::OpenDocument;
    return result;
}

bool IsDocumentFileName(const std::string& path, const std::string& documentExtension)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "v1.2/part" has no extension.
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
    // The profile entry counts as 1 when absent; either side can suppress the splash.
    return profile.GetProfileInt(kSettingsSectionName, kSplashEntry, 1) != 0 && commandLine.m_bShowSplash;
}

void LoadFontFromProfile(const char* section, LOGFONT& font, CProfile& profile)
{
    if (brontal::ReadFontFromProfile(section, font, profile))
        return;
    // No stored font: take the description of the system's fixed-width one.
    CFont stock;
    stock.CreateStockObject(ANSI_FIXED_FONT);
    stock.GetObject(sizeof(LOGFONT), &font);
}

CString UnitName(int units)
{
    return units != 0 ? "inch" : "mm";
}

void LoadUnits(CProfile& profile)
{
    g_nUnits = int(profile.GetProfileInt(kSettingsSectionName, kUnitsEntry, 0));
    // The name is derived from the number, so both must change together.
    g_strUnitName = UnitName(g_nUnits);
}

void SaveUnits(CProfile& profile)
{
    profile.WriteProfileInt(kSettingsSectionName, kUnitsEntry, g_nUnits);
}

} // namespace qap
