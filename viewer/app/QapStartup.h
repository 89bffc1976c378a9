// What the viewer's start-up and shutdown read and write, apart from the
// windows: the command line, the splash choice, the shared font, the length
// unit. Plain functions over the profile, tested headless.
#pragma once

#include "appshell/FontSettings.h"
#include "viewer/app/LaunchEnvironment.h"

#include "platform/CDC.h"
#include "platform/CString.h"
#include "platform/Profile.h"

#include <string>
#include <vector>

namespace qap {

// The process-wide drawing font of the viewer's labels and its font command.
extern LOGFONT g_font;

using brontal::kFontSection;
inline constexpr const char* kSettingsSectionName = "Settings";
inline constexpr const char* kSplashEntry = "Splash";
inline constexpr const char* kUnitsEntry = "Units";
inline constexpr unsigned kRecentFileCount = 4;

// The framework's standard command line: nothing (a new empty document), a
// file to open, or a file to print ("/p" or "-p"); a start embedded or for
// automation ("/Embedding", "/Automation", either dash) shows no splash.
struct CQapCommandLine {
    enum class Action { NewDocument, OpenDocument, PrintDocument };
    Action m_action = Action::NewDocument;
    std::string m_strPath;
    bool m_bShowSplash = true;

    static CQapCommandLine Parse(const std::vector<std::string>& args);
};

// Whether a file named on the command line is a viewer document: its
// extension is the documents' one (without the dot; any case). Exchange
// files are read by the import command instead.
bool IsDocumentFileName(const std::string& path, const std::string& documentExtension);

// Whether the splash shows: the command line's flag when "Settings"/"Splash"
// (default 1) is non-zero, else never.
bool SplashAtStartup(const CQapCommandLine& commandLine, CProfile& profile = AfxGetProfile());

// Reads a font from the section: "Height" always; when it is non-zero also
// "Weight", "CharSet", "Italic", "Underline", "PitchAndFamily" (default 0)
// and "FaceName" (default "System", at most 31 characters). A height of 0
// gives the stock fixed-pitch font.
void LoadFontFromProfile(const char* section, LOGFONT& font, CProfile& profile = AfxGetProfile());

// g_nUnits from "Settings"/"Units" (default 0) and g_strUnitName ("inch" for
// any non-zero value, else "mm").
void LoadUnits(CProfile& profile = AfxGetProfile());
void SaveUnits(CProfile& profile = AfxGetProfile());
CString UnitName(int units);

} // namespace qap
