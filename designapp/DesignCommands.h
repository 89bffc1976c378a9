// The design program's commands: their names and its command table, the one
// place where a command's number, glyph, texts, tool bar, enabling rule and
// handler are written (see CommandTable.h).
#pragma once

#include "appshell/CommandTable.h"
#include "designapp/document/DesignDocCommandIds.h"
#include "designapp/views/ViewCommandIds.h"

#include <span>

namespace brontal {

class CMainFrame;

// The design program's own commands beside those of its document
// (DesignDocCommandIds.h) and its views (ViewCommandIds.h).
enum : UINT {
    ID_TOOLBAR_DESIGN = 401,
    // window and help
    ID_WINDOW_CLOSE = 16115,
    ID_TIP_OF_THE_DAY = 14020,
    ID_SUPPORT_MESSAGE = 15047,
};

using CDesignCommandTable = TCommandTable<CMainFrame>;

// Every command of the design program's menus, tool bars and accelerators.
const CDesignCommandTable& DesignCommands();

// Tool bars A to E, in that order.
std::span<const SToolBarInfo> DesignToolBars();

} // namespace brontal
