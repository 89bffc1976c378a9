// The numbers of the design window's commands: the main view's modes and
// the commands of its navigation and interactions. The program's command
// table names its rows with them and the views switch on them; an
// interaction carries the command that started it back with its result.
#pragma once

#include "platform/Types.h"

namespace brontal {

// The main view's modes, in command order.
enum EViewModeCommand : UINT {
    ID_MODE_FINISHED_PRODUCT = 16005,
    ID_MODE_PASS_ROWS = 16006,
    ID_MODE_PRODUCTS_3D = 16007,
    ID_MODE_ROLL_SEGMENTS_3D = 16008,
    ID_MODE_MASS_CHART = 16009,
    ID_MODE_TEMPLATES = 16010,
    ID_MODE_TABLES = 16011,
    ID_MODE_IMPORTED = 16012,
};

// The view's commands. Zoom box, centre (a cursor point), drag and the
// chart's polygon start a mouse interaction; so does the document's mass
// polygon (ID_MASS_POLYGON), whose picking runs in a geometry view.
enum EViewCommand : int {
    ID_VIEW_PERSPECTIVE = 16102,
    ID_VIEW_ZOOM_BOX = 16103,
    ID_VIEW_ZOOM_BACK = 16104,
    ID_VIEW_CENTRE = 16105,
    ID_VIEW_FIT = 16106,
    ID_VIEW_DRAG = 16921,
    // the mass chart: a new curve drawn point by point
    ID_CHART_POLYGON = 16794,
};

} // namespace brontal
