// Entry point: the stored tool-bar layout (settings section "Toolbars",
// entry "Layout"), the docking manager's description of its panes.
//
// The input is the stored text. The design program takes it only when the
// check lets it through: its pane names must all be panes of the frame and
// at most seven. A crash, a sanitizer report, a leak, a hang, or a layout
// taken that breaks that rule is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "appshell/CToolbarState.h"

using brontal::CToolbarState;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    const std::string layout(reinterpret_cast<const char*>(data), size);
    // The panes of the main frame: the document area and the five bars.
    const std::set<std::string> panes = {"documents", "400", "401", "402", "403", "404"};
    // The whole check that the frame uses (the document area is two centre
    // panes there): it must end on any text, without a report.
    const std::set<std::string> frame = {"mdiclient", "documents", "400", "401", "402", "403", "404"};
    (void)CToolbarState::Fault(layout, frame, {"mdiclient", "documents"});
    if (!CToolbarState::IsUsable(layout, panes))
        return 0;
    const auto names = CToolbarState::PaneNames(layout);
    if (names.size() > 7) {
        std::fprintf(stderr, "a layout of %zu panes was taken\n", names.size());
        std::abort();
    }
    for (const std::string& name : names)
        if (!panes.count(name)) {
            std::fprintf(stderr, "a layout naming the pane \"%s\" was taken\n", name.c_str());
            std::abort();
        }
    return 0;
}
