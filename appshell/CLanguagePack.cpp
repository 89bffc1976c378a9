#include "appshell/CLanguagePack.h"

#include "platform/StringTable.h"

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <system_error>

namespace brontal {

namespace {

const SLanguagePackName g_designPacks[] = {
    {"German30", "German"},
    {"English30", "English"},
    {"French30", "French"},
    {"Chinese30", "Chinese"},
};

const SLanguagePackName g_viewerPacks[] = {
    {"Germant20", nullptr},
    {"Englisht20", nullptr},
    {"Frencht20", nullptr},
};

std::vector<std::string> XrcFilesOf(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".xrc" && entry.is_regular_file(ec))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

std::span<const SLanguagePackName> CLanguagePack::DesignProgramPacks()
{
    return g_designPacks;
}

const char* CLanguagePack::DesignProgramFailureMessage()
{
    return "Brontal Control Element Library not found.\nFailed loading Language.dll";
}

std::span<const SLanguagePackName> CLanguagePack::ViewerPacks()
{
    return g_viewerPacks;
}

const char* CLanguagePack::ViewerFailureMessage()
{
    return "Tavrix Control Element Library not found.\nFailed loading Language.dll\nSprachdatei nicht gefunden.";
}

std::string CLanguagePack::PacksFolder(const std::string& programDir)
{
    return (std::filesystem::path(programDir) / "lang").string();
}

SLanguagePackResult CLanguagePack::Load(const std::string& packsFolder,
                                        std::span<const SLanguagePackName> packs)
{
    SLanguagePackResult result;
    for (size_t i = 0; i < packs.size(); ++i) {
        const std::string folder = (std::filesystem::path(packsFolder) / packs[i].name).string();
        CStringTable table;
        if (!table.LoadPack(folder.c_str()))
            continue;
        AfxGetLanguageStringTable() = std::move(table);
        result.index = int(i);
        result.folder = folder;
        result.xrcFiles = XrcFilesOf(folder);
        if (packs[i].language)
            result.timeLocale = SetTimeLocale(packs[i].language);
        return result;
    }
    return result;
}

std::vector<std::string> CLanguagePack::LocaleCandidates(const std::string& language)
{
    std::vector<std::string> territories;
    if (language == "German")
        territories = {"de_DE", "de_AT", "de_CH"};
    else if (language == "English")
        territories = {"en_US", "en_GB"};
    else if (language == "French")
        territories = {"fr_FR", "fr_CH", "fr_BE"};
    else if (language == "Chinese")
        territories = {"zh_CN", "zh_TW"};
    std::vector<std::string> names;
    for (const std::string& t : territories) {
        names.push_back(t + ".UTF-8");
        names.push_back(t + ".utf8");
        names.push_back(t);
    }
    return names;
}

std::string CLanguagePack::SetTimeLocale(const std::string& language)
{
    for (const std::string& name : LocaleCandidates(language)) {
        if (std::setlocale(LC_TIME, name.c_str()))
            return name;
    }
    std::setlocale(LC_TIME, "C");
    return "C";
}

} // namespace brontal
