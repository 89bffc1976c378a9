// The recent-file list in profile section "Recent File List" (entries
// "File1", the most recent, to "File<n>"). Two running copies of the
// program share it: each change (a document opened or saved under a name)
// is written at once, merged with the list as stored then: the new entry
// first, then the stored entries without it, at most n. Nothing is written
// at exit, so a copy that ends later never drops the other copy's entries,
// and a copy that is killed keeps what it had written.
#pragma once

#include "platform/Profile.h"

#include <functional>
#include <string>
#include <vector>

namespace brontal {

class CRecentFileList {
public:
    static constexpr const char* kSection = "Recent File List";

    // The new entry, then the stored ones without it (and without empty or
    // repeated entries), cut to `maxFiles`.
    static std::vector<std::string> Merge(const std::string& newest, const std::vector<std::string>& stored,
                                          size_t maxFiles);

    // The stored list, most recent first (gaps and repeats skipped).
    static std::vector<std::string> Read(CProfile& profile, size_t maxFiles);

    // Puts `path` on top of the list as stored now and writes the result in
    // the same step; answers the merged list.
    static std::vector<std::string> Add(CProfile& profile, const std::string& path, size_t maxFiles);
    // Takes `path` out of the list as stored now (a file that could not be
    // opened); answers the rest.
    static std::vector<std::string> Remove(CProfile& profile, const std::string& path, size_t maxFiles);

private:
    // Rewrites the stored list as `change` makes it, in one step.
    static std::vector<std::string> Rewrite(CProfile& profile, size_t maxFiles,
                                            const std::function<std::vector<std::string>(const std::vector<std::string>&)>& change);
};

} // namespace brontal
