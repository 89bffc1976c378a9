/*
 * Checks a stored tool bar layout as plain text before it is used. PaneNames cuts the text at each
 * '|' and picks out the pane names, and IsUsable compares them with the panes that the frame has.
 * Sizes, captions and dock positions in the text are not examined.
 */
#include "designapp/CToolbarState.h"

namespace brontal {

std::vector<std::string> CToolbarState::PaneNames(const std::string& layout)
{
    // "layout2|name=400;caption=File;...|name=401;...|dock_size(1,0,0)=30|"
    std::vector<std::string> names;
    size_t start = 0;
    // The start may equal the size, as it does after a closing '|'. At that position substr still
    // gives an empty part, and the next start is size + 1, which ends the loop.
    while (start <= layout.size()) {
        size_t end = layout.find('|', start);
        if (end == std::string::npos)
            end = layout.size();
        const std::string part = layout.substr(start, end - start);
        // Searching backwards from position 0 can match only at the very start of the part, so
        // parts such as "layout2" or "dock_size(1,0,0)=30" are passed over, and so is a "name="
        // further inside a part.
        if (part.rfind("name=", 0) == 0) {
            const size_t semi = part.find(';');
            // The name runs from index 5, just after "name=", to the first ';'. In
            // "name=400;caption=File" the ';' is at 8, so 3 characters are taken: "400". Without a
            // ';' the rest of the part is the name.
            names.push_back(part.substr(5, semi == std::string::npos ? std::string::npos : semi - 5));
        }
        start = end + 1;
    }
    return names;
}

// One unknown name is enough to refuse the whole layout; it is never used in part. The limit
// counts entries, so a name that occurs twice counts twice. A text that names no pane passes.
bool CToolbarState::IsUsable(const std::string& layout, const std::set<std::string>& framePanes)
{
    const std::vector<std::string> names = PaneNames(layout);
    if (names.size() > 7)
        return false;
    for (const std::string& name : names)
        if (!framePanes.count(name))
            return false;
    return true;
}

} // namespace brontal
