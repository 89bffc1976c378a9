// The design program's commands: their names and its command table, the one
// place where a command's number, glyph, texts, tool bar, enabling rule and
// handler are written (see CommandTable.h).
#pragma once

#include "appshell/CommandTable.h"
#include "designapp/document/DesignDocCommandIds.h"
#include "designapp/views/CViewCAD.h"

#include <span>

namespace brontal {

class CMainFrame;

// The design program's own commands.
enum : UINT {
    ID_TOOLBAR_DESIGN = 401,
    // document (numbered by the document's own list)
    ID_CAD_IMPORT = IDC_CAD_IMPORT,
    ID_EXPORT_3D = IDC_EXPORT_3D,
    ID_DERIVE_MASS = IDC_DERIVE_MASS,
    ID_MASS_LIST = IDC_MASS_LIST,
    ID_NOT_AVAILABLE = IDC_NOT_AVAILABLE,
    ID_MASS_STANDARD = IDC_MASS_STANDARD,
    ID_RECOMPUTE_MASS = IDC_RECOMPUTE_MASS,
    ID_FINISHED_PRODUCT = IDC_FINISHED_PRODUCT,
    ID_POSITION_SEQUENCE = IDC_POSITION_SEQUENCE,
    ID_EDIT_GROOVE = IDC_EDIT_GROOVE,
    ID_GENERATE = IDC_GENERATE,
    ID_STARTING_MATERIAL = IDC_STARTING_MATERIAL,
    ID_LIMIT_REDUCTION = IDC_LIMIT_REDUCTION,
    ID_ROLL_SEGMENTS = IDC_ROLL_SEGMENTS,
    ID_DRAWING_LAYOUT = IDC_DRAWING_LAYOUT,
    ID_TITLE_BLOCK = IDC_TITLE_BLOCK,
    ID_EXCHANGE_INTERFACE = IDC_EXCHANGE_INTERFACE,
    ID_EXPORT_TEMPLATES_IGES = IDC_EXPORT_TEMPLATES_IGES,
    ID_PROCESS_CONTROL = IDC_PROCESS_CONTROL,
    ID_MASS_POLYGON = IDC_MASS_POLYGON,
    ID_SURFACE_CHECK = IDC_SURFACE_CHECK,
    ID_FIRST_CONTACT = IDC_FIRST_CONTACT,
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
    // the mass chart: a new curve drawn point by point
    ID_CHART_POLYGON = CMD_CHART_POLYGON,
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
