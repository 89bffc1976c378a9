// The design program's own command line: a ".prj" document to open, or the
// switch that reopens the most recent file, and the splash flag.
#pragma once

#include <string>
#include <vector>

namespace brontal {

class CBrontalCommandLine {
public:
    enum class Action { None, OpenDocument, OpenMostRecent };

    Action m_action = Action::None;
    std::string m_strPath;       // the document to open (OpenDocument), case kept
    bool m_bShowSplash = true;   // false when the program is started by another program

    // Reads the arguments after the program name.
    static CBrontalCommandLine Parse(const std::vector<std::string>& args);
};

} // namespace brontal
