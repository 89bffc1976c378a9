// The viewer's commands: their names and its command table, the one place
// where a command's number, glyph, texts, tool bar, enabling rule and
// handler are written (see appshell/CommandTable.h).
//
// Commands of the document (CQapDocument) and of the view (CQapView) have no
// frame handler: the document manager hands them to the active view, which
// serves its own and passes the document's on. Their rule is Document: they
// are greyed while no document is open, and the view or document decides
// (and checks) them while one is. The document's dialog commands ask the
// dialogs the main frame installs (CQapDocument::SetDialogs).
#pragma once

#include "appshell/CommandTable.h"

#include <span>

namespace qap {

class CMainFrame;

using brontal::ECommandRule;
using brontal::SCommandInfo;
using brontal::SToolBarInfo;

// The viewer's own commands.
enum : UINT {
    // tool bars (their control-bar ids show and hide them)
    ID_TOOLBAR_FILE = brontal::ID_TOOLBAR_FILE,     // 400
    ID_TOOLBAR_VIEW = brontal::ID_TOOLBAR_VIEW,     // 402
    ID_TOOLBAR_TOOLS = brontal::ID_TOOLBAR_TOOLS,   // 403
    ID_TOOLBAR_SELECT = brontal::ID_TOOLBAR_WINDOW, // 404
    ID_TOOLBAR_GEOMETRY = 406,
    // application
    ID_SUPPORT_MESSAGE = 15047,
    ID_COLOR_SETUPS = 15043,
    // view: display modes and projections
    ID_MODE_SHADED_WIRE = 16013,
    ID_MODE_WIREFRAME = 16111,
    ID_MODE_SHADED = 16112,
    ID_MODE_MESH = 16113,
    ID_VIEW_STEREO = 16114,
    ID_VIEW_CENTRAL = 15049,
    ID_VIEW_STEREO_SHEET = 15041,
    ID_VIEW_CLOSE = 16115,
    ID_VIEW_EXPORT_BITMAP = 16116,
    // view: interactions
    ID_VIEW_DYNAMIC = 16101,
    ID_VIEW_STEREO_ADJUST = 15048,
    ID_VIEW_ZOOM_BOX = 16103,
    ID_VIEW_CENTRE = 16108,
    ID_VIEW_PERSPECTIVE = 16102,
    ID_VIEW_FIT = 16106,
    ID_VIEW_ZOOM_BACK = 16104,
};

// The status bar's panes of the cursor coordinates and the length unit.
enum : UINT {
    ID_INDICATOR_X = 17005,
    ID_INDICATOR_Y = 17006,
    ID_INDICATOR_Z = 17007,
    ID_INDICATOR_UNIT = 17008,
};

using CQapCommandTable = brontal::TCommandTable<CMainFrame>;

// Every command of the viewer's menus, tool bars and accelerators.
const CQapCommandTable& QapCommands();

// The five tool bars, in the order of the frame's tables.
std::span<const SToolBarInfo> QapToolBars();

// Commands served by the dialogs of the viewer's dialog library: greyed
// while the document has no dialogs installed.
bool NeedsDocumentDialogs(UINT command);

// The update rule of the viewer's commands (as the design program's
// CCommandRule): enabled or greyed by the row's rule; nothing for numbers
// that are not the viewer's or whose toolkit command decides.
std::optional<bool> QapCommandEnables(int command, const brontal::SCommandState& state);
// Whether something carries the command out (keys are bound only then).
bool QapCommandHasHandler(int command);

} // namespace qap
