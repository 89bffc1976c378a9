// The design program's commands: their names and its command table, the one
// place where a command's number, glyph, texts, tool bar, enabling rule and
// handler are written (see CommandTable.h).
#pragma once

#include "designapp/common/CommandTable.h"

#include <span>

namespace brontal {

class CMainFrame;

// The design program's own commands.
enum : UINT {
    ID_TOOLBAR_DESIGN = 401,
    // document
    ID_CAD_IMPORT = 16000,
    ID_EXPORT_3D = 16001,
    ID_FINISHED_PRODUCT = 16800,
    ID_POSITION_SEQUENCE = 16801,
    ID_EDIT_GROOVE = 16802,
    ID_GENERATE = 16803,
    ID_STARTING_MATERIAL = 16804,
    ID_LIMIT_REDUCTION = 16805,
    ID_ROLL_SEGMENTS = 16806,
    ID_PROCESS_CONTROL = 16819,
    ID_SURFACE_CHECK = 16970,
    ID_FIRST_CONTACT = 16993,
    // view modes
    ID_MODE_FINISHED_PRODUCT = 16005,
    ID_MODE_PASS_ROWS = 16006,
    ID_MODE_PRODUCTS_3D = 16007,
    ID_MODE_ROLL_SEGMENTS_3D = 16008,
    ID_MODE_MASS_CHART = 16009,
    ID_MODE_TEMPLATES = 16010,
    ID_MODE_TABLES = 16011,
    ID_MODE_IMPORTED = 16012,
    // view interactions
    ID_VIEW_PERSPECTIVE = 16102,
    ID_VIEW_ZOOM_BOX = 16103,
    ID_VIEW_ZOOM_BACK = 16104,
    ID_VIEW_CENTRE = 16105,
    ID_VIEW_FIT = 16106,
    ID_VIEW_DRAG = 16921,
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
