// Finding and loading the language pack of a program: a folder
// "<program dir>/lang/<name>/" with the string table "strings.txt" and the
// XRC files of menus, accelerators and dialogs. The packs are tried in the
// program's order; the first whose string table loads wins and sets the time
// locale to its language.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace brontal {

struct SLanguagePackName {
    const char* name;      // folder name, e.g. "English30"
    const char* language;  // the language of the time locale, e.g. "English";
                           // null: the time locale is left as it is
};

struct SLanguagePackResult {
    int index = -1;                // into the tried names; -1: none loaded
    std::string folder;            // the pack's folder
    std::string timeLocale;        // the LC_TIME locale that was set
    std::vector<std::string> xrcFiles; // the pack's XRC files, sorted
};

class CLanguagePack {
public:
    // The design program's packs, in the order they are tried.
    static std::span<const SLanguagePackName> DesignProgramPacks();

    // The message shown when no pack loads.
    static const char* DesignProgramFailureMessage();

    // The viewer's packs, in the order they are tried; they leave the time
    // locale alone.
    static std::span<const SLanguagePackName> ViewerPacks();
    static const char* ViewerFailureMessage();

    // "<programDir>/lang".
    static std::string PacksFolder(const std::string& programDir);

    // Tries the packs in order and loads the first one's string table into
    // the language string table of the process; sets LC_TIME. The result's
    // index is -1 when none loaded (the string table is then unchanged).
    static SLanguagePackResult Load(const std::string& packsFolder, std::span<const SLanguagePackName> packs);

    // Sets LC_TIME to an installed locale of that language ("English",
    // "German", "French", "Chinese"); "C" when none is installed. Answers
    // the locale that was set.
    static std::string SetTimeLocale(const std::string& language);

    // The locale names tried for a language, most usual first.
    static std::vector<std::string> LocaleCandidates(const std::string& language);
};

} // namespace brontal
