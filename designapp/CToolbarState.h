// The stored layout of the main frame's tool bars (profile section
// "Toolbars", entry "Layout"): the docking manager's description of its
// panes. A stored layout is used only when it names no more than seven
// panes and each of them exists in the frame.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace brontal {

class CToolbarState {
public:
    // The pane names of a stored layout, in order.
    static std::vector<std::string> PaneNames(const std::string& layout);
    static bool IsUsable(const std::string& layout, const std::set<std::string>& framePanes);
};

} // namespace brontal
