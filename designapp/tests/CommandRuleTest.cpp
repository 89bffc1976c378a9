// The update-UI rule: a command without a handler is greyed, one with a
// handler is left to its own update handler.
#include "designapp/CCommandRule.h"
#include "designapp/CMainFrame.h"

#include <gtest/gtest.h>

#include <map>

using brontal::CCommandRule;
using brontal::CMainFrame;

namespace {

// Every command of the menus, tool bars and accelerators, with what the
// rule must answer.
const std::map<int, bool>& Expected()
{
    static const std::map<int, bool> cases = {
        // File
        {57600, true}, {57601, true}, {57602, true}, {57606, true}, {57607, true}, {57609, true},
        {57665, true}, {57603, true}, {57604, true}, {57608, false}, {16000, true}, {16001, true},
        // recent files: the document manager's entries, and the greyed placeholder
        {5050, true}, {5058, true}, {57616, false},
        // Edit
        {57634, true}, {57635, false}, {57637, false}, {57643, false},
        // Design
        {16800, true}, {16801, true}, {16802, true}, {16803, true}, {16804, true}, {16805, true},
        {16806, true}, {16819, true}, {16970, true}, {16993, true},
        // View: modes, interactions, font, bars
        {16005, true}, {16006, true}, {16007, true}, {16008, true}, {16009, true}, {16010, true},
        {16011, true}, {16012, true}, {16921, true}, {16102, true}, {16103, true}, {16104, true},
        {16105, true}, {16106, true}, {16002, true}, {16794, true}, {59392, true}, {59393, true},
        {399, false}, {400, true}, {404, true}, {405, false},
        // Window
        {57648, true}, {16115, true}, {57650, false}, {57651, true}, {57652, true}, {57649, false},
        {16980, true}, {16981, true}, {57680, true}, {57681, true},
        // Help
        {14020, true}, {15047, true}, {57664, true}, {57669, false}, {57670, false}, {57667, false},
        // no command of ours: toolkit ids of submenus, stock ids
        {0, true}, {-31000, true}, {4999, true}, {5999, true}, {6000, false}, {4998, false},
    };
    return cases;
}

} // namespace

TEST(CommandRule, GreysEveryCommandWithoutHandler)
{
    for (const auto& [command, enabled] : Expected()) {
        SCOPED_TRACE(command);
        EXPECT_EQ(CCommandRule::HasHandler(command), enabled);
    }
}

TEST(CommandRule, EveryToolBarButtonHasItsCase)
{
    for (const CMainFrame::SToolbarDef& bar : CMainFrame::ToolbarDefs()) {
        for (int command : bar.buttons) {
            if (command == 0)
                continue;
            EXPECT_EQ(Expected().count(command), 1u) << command << " on tool bar " << bar.id;
        }
    }
}
