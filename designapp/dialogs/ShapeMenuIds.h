// Numbers of the shape menu and the section pictures, which the section
// symbol (SectionControls.h) and the groove editor share.
#pragma once

#include "platform/Types.h"

#include <array>

namespace brontal {

enum : UINT {
    IDR_SHAPE_MENU = 10080,
    // The strips of section pictures: two per size, 36 cells each, the
    // cells in the order of the section codes from index 1 on.
    IDB_SECTIONS_SMALL_1 = 11010, // 20-pixel pictures
    IDB_SECTIONS_SMALL_2 = 11011,
    IDB_SECTIONS_MEDIUM_1 = 11012, // 36-pixel pictures
    IDB_SECTIONS_MEDIUM_2 = 11013,
    IDB_SECTIONS_LARGE_1 = 11014, // 54-pixel pictures
    IDB_SECTIONS_LARGE_2 = 11015,
};

// The commands of the shape menu.
enum : int {
    ID_SHAPE_FIRST = 16930,     // 16930 .. 16936: the shapes in menu order
    ID_SHAPE_LAST = 16936,
    ID_OPTION_FLANK = 16937,    // toggles SECTION_FLANK (0x20)
    ID_OPTION_EDGE_CAP = 16938, // toggles SECTION_EDGE_CAP (0x40)
    ID_OPTION_CONVEX = 16940,   // toggles SECTION_CONVEX (0x10)
};

// The shape menu's commands in menu order: the shapes, then the options.
inline constexpr std::array<int, 10> kShapeMenuCommands = {
    ID_SHAPE_FIRST,     ID_SHAPE_FIRST + 1, ID_SHAPE_FIRST + 2, ID_SHAPE_FIRST + 3, ID_SHAPE_FIRST + 4,
    ID_SHAPE_FIRST + 5, ID_SHAPE_LAST,      ID_OPTION_FLANK,    ID_OPTION_EDGE_CAP, ID_OPTION_CONVEX};
static_assert(ID_SHAPE_LAST == ID_SHAPE_FIRST + 6);

} // namespace brontal
