// One template placed on one drawing sheet: made by the sheet layout,
// consumed by the IGES output of the sheets, never archived.
#pragma once

#include "geometry/core/CBox3D.h"

class CSchablone;

struct CSheetEntry {
    int Sheet = 0;         // sheet number, from 1
    int TemplateIndex = 0; // the pass template set (first-list index) it belongs to
    int Reserved = 0;      // always 0
    int ViewNumber = 0;    // IGES view number, 0 until numbered
    int ViewEntity = 0;    // directory entry of its IGES view, 0 until written
    CBox2D Placement;      // the template's rectangle on the sheet in mm
    CBox2D SheetOrigin;    // the sheet in IGES model space: (x0, y0) to (x0 + width, y0 + height)
    CSchablone* Template = nullptr; // the placed template; not owned
};
