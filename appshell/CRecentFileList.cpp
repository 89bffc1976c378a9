/*
 * Keeps the list as numbered string entries of one profile section. Add and Remove differ only in
 * the function they hand to Rewrite, which reads the entries, applies that function and puts the
 * outcome back within a single section change. Read fetches the entries one by one and writes
 * nothing. All three pass what they find through Merge, which settles order, repeats and length.
 */
#include "appshell/CRecentFileList.h"

#include <algorithm>

namespace brontal {

namespace {

// Indexes count from zero, names from one: index 0 is "File1".
std::string EntryName(size_t index)
{
    return "File" + std::to_string(index + 1);
}

// The list held by the string entries of the section.
std::vector<std::string> ListOf(const CProfile::NamedStrings& entries, size_t maxFiles)
{
    std::vector<std::string> list;
    // Goes by number, not by the order of the entries. A missing number is skipped, so File1 and
    // File3 alone give a list of two.
    for (size_t i = 0; i < maxFiles; ++i) {
        const std::string name = EntryName(i);
        for (const auto& [entry, value] : entries) {
            if (entry.CompareNoCase(name.c_str()) == 0) {
                list.push_back(value.std());
                break;
            }
        }
    }
    return list;
}

bool IsListEntry(const CString& entry, size_t maxFiles)
{
    for (size_t i = 0; i < maxFiles; ++i)
        if (entry.CompareNoCase(EntryName(i).c_str()) == 0)
            return true;
    return false;
}

} // namespace

std::vector<std::string> CRecentFileList::Merge(const std::string& newest, const std::vector<std::string>& stored,
                                                 size_t maxFiles)
{
    std::vector<std::string> merged;
    // Paths are compared exactly, case included. With newest b, stored a, b, c and maxFiles 3 the
    // result is b, a, c.
    auto take = [&merged, maxFiles](const std::string& path) {
        if (!path.empty() && merged.size() < maxFiles
            && std::find(merged.begin(), merged.end(), path) == merged.end())
            merged.push_back(path);
    };
    take(newest);
    for (const std::string& path : stored)
        take(path);
    return merged;
}

std::vector<std::string> CRecentFileList::Read(CProfile& profile, size_t maxFiles)
{
    std::vector<std::string> stored;
    for (size_t i = 0; i < maxFiles; ++i)
        stored.push_back(profile.GetProfileString(kSection, EntryName(i).c_str(), "").std());
    return Merge(std::string(), stored, maxFiles);
}

std::vector<std::string> CRecentFileList::Add(CProfile& profile, const std::string& path, size_t maxFiles)
{
    return Rewrite(profile, maxFiles, [&](const std::vector<std::string>& stored) { return Merge(path, stored, maxFiles); });
}

std::vector<std::string> CRecentFileList::Remove(CProfile& profile, const std::string& path, size_t maxFiles)
{
    return Rewrite(profile, maxFiles, [&](const std::vector<std::string>& stored) {
        std::vector<std::string> rest = Merge(std::string(), stored, maxFiles);
        rest.erase(std::remove(rest.begin(), rest.end(), path), rest.end());
        return rest;
    });
}

std::vector<std::string> CRecentFileList::Rewrite(
    CProfile& profile, size_t maxFiles,
    const std::function<std::vector<std::string>(const std::vector<std::string>&)>& change)
{
    std::vector<std::string> merged;
    profile.ChangeSectionStrings(kSection, [&](CProfile::NamedStrings& entries) {
        merged = change(ListOf(entries, maxFiles));
        // The old entries may go only after ListOf has read them. Clearing them all keeps a
        // shortened list from leaving old paths behind; numbers above maxFiles do not match and
        // stay in the section.
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [maxFiles](const auto& e) { return IsListEntry(e.first, maxFiles); }),
                      entries.end());
        for (size_t i = 0; i < merged.size(); ++i)
            entries.emplace_back(CString(EntryName(i)), CString(merged[i]));
    });
    return merged;
}

} // namespace brontal
