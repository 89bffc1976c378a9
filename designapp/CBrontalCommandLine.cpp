#include "designapp/CBrontalCommandLine.h"

#include <algorithm>
#include <cctype>

namespace brontal {

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The switches by which the framework knows that another program started
// this one (printing, embedding, automation): no splash, no tip then.
bool IsNoSplashSwitch(const std::string& lower)
{
    if (lower.size() < 2 || (lower[0] != '-' && lower[0] != '/'))
        return false;
    const std::string name = lower.substr(1);
    return name == "embedding" || name == "automation" || name == "p" || name == "pt"
        || name == "dde" || name == "register" || name == "unregister"
        || name == "regserver" || name == "unregserver";
}

constexpr const char kProjectExtension[] = ".prj";

bool HasProjectExtension(const std::string& path)
{
    const size_t n = sizeof(kProjectExtension) - 1;
    return path.size() >= n && Lower(path.substr(path.size() - n)) == kProjectExtension;
}

} // namespace

CBrontalCommandLine CBrontalCommandLine::Parse(const std::vector<std::string>& args)
{
    CBrontalCommandLine info;
    bool reopen = false;
    for (const std::string& arg : args) {
        const std::string lower = Lower(arg);
        if (IsNoSplashSwitch(lower))
            info.m_bShowSplash = false;
        if (lower == "-l" || lower == "/l")
            reopen = true;
    }

    // The first argument that ends with ".prj" (in any case) names the
    // document; a ".prj" inside a folder name or before a further extension
    // ("plan.prj.bak") does not. The shell has already split the line at
    // blanks, so a quoted path keeps its blanks; quote characters that reach
    // us are dropped.
    for (const std::string& arg : args) {
        std::string path = arg;
        if (!path.empty() && path.front() == '"')
            path.erase(0, 1);
        if (!path.empty() && path.back() == '"')
            path.pop_back();
        if (!HasProjectExtension(path))
            continue;
        info.m_action = Action::OpenDocument;
        info.m_strPath = path;
        return info;
    }
    if (reopen)
        info.m_action = Action::OpenMostRecent;
    return info;
}

} // namespace brontal
