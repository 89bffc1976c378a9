#include "designapp/CCommandRule.h"

#include <wx/defs.h>

namespace brontal {

namespace {

// A run of command numbers that share one handler.
struct SHandledCommands {
    int first;
    int last;
    const char* what;
};

// Every command that has a handler, by framework number. Commands missing
// here (Save and Save As until the document's file format exists, the
// Design menu, the view modes and interactions, Font, Copy, CAD import and
// 3D export, Close Window, Cascade and Arrange Icons, help) are greyed.
constexpr SHandledCommands kHandled[] = {
    {400, 404, "show or hide tool bar A to E"},
    {14020, 14020, "tip of the day"},
    {15047, 15047, "support message"},
    {16980, 16981, "main window 800 x 600, 1024 x 768"},
    {57600, 57602, "new, open, close"},
    {57606, 57607, "print set-up, print"},
    {57609, 57609, "print preview"},
    {57648, 57648, "new window"},
    {57651, 57652, "tile horizontally, vertically"},
    {57664, 57665, "about, exit"},
    {57680, 57681, "next pane, previous pane"},
    {59392, 59393, "tool-bar options, status bar"},
};

} // namespace

bool CCommandRule::HasHandler(int command)
{
    // The toolkit's own ids (the recent-file entries, the document manager's
    // commands that the frame forwards to) are no numbers of ours.
    if (command <= 0 || (command >= wxID_LOWEST && command <= wxID_HIGHEST))
        return true;
    for (const SHandledCommands& row : kHandled)
        if (command >= row.first && command <= row.last)
            return true;
    return false;
}

} // namespace brontal
