// Numbers of the groove editor (CDlgEditKaliber): its layout, controls,
// pages, tool-bar commands and texts. The parameters it shows and edits are
// the pass plan's value ids (rolldesign/pass/ParameterIds.h), which are at
// the same time the texts that name the values and the tool-bar commands
// that choose the displayed value.
#pragma once

#include "designapp/dialogs/ShapeMenuIds.h"

#include "platform/Types.h"
#include "rolldesign/pass/ParameterIds.h"

namespace brontal {

enum : UINT {
    IDD_GROOVE_EDITOR = 4500,
    // Texts of the page tabs are the page ids.
    IDS_GROOVE_MODE_PANEL = 12084,   // button 3215 while the multi-position panel shows
    IDS_GROOVE_MODE_PREVIEW = 12085, // button 3215 while the preview shows
    IDS_GROOVE_RECOMPUTE_ASK = 12087,
    // Our own texts.
    IDS_GROOVE_CAPTION = 13200,       // the caption template (one integer: the position)
    IDS_GROOVE_TOOLBAR = 13201,       // tool bar's accessible name
    IDS_GROOVE_PANEL_CAPTION = 13202, // multi-position panel list caption
    IDS_GROOVE_NO_HELP = 13203,       // tool bar: "Help not implemented!"
    IDS_GROOVE_SHAPE_REFUSED = 13204, // the shape menu refused on a cell
    IDS_GROOVE_OK_REFUSED = 13205,    // OK while a typed value was refused
    IDS_GROOVE_OUTSIDE_LIMITS = 13206, // a taken reduction left passes outside their limits
    IDS_GROOVE_PASS_ABOVE = 13207,    // pass (int), its reduction and its maximum (%)
    IDS_GROOVE_PASS_BELOW = 13208,    // pass (int), its reduction and its minimum (%)
    IDS_GROOVE_CHANGE_OUTSIDE_LIMITS = 13209, // a taken change (a shape, a value) left passes outside
    IDS_GROOVE_TYPED_REPLACED = 13210, // pass (int), the reduction typed and the one now (%)
};

// Pages (also the tab texts).
enum EGroovePage : int {
    PAGE_REDUCTION = 12060,  // per position, 16856 along the passes
    PAGE_CELL_SHAPE = 12061, // per cell: edge, angle, three dimensions
    PAGE_CELL_SEGMENT = 12062, // per cell: collar radii, offsets, flank angles
    PAGE_OFFSET = 12063,     // per position, 16869 along the passes
    PAGE_TAPER = 12064,      // per position, 16870 in a scale mode
    PAGE_COUPLED = 12065,    // the coupled passes (only with c > 0)
};
inline constexpr int GROOVE_PAGE_FIRST = PAGE_REDUCTION;
inline constexpr int GROOVE_PAGE_COUNT = 6;

// Controls of the dialog.
enum : int {
    IDC_GROOVE_TOOLBAR = 405,
    IDC_GROOVE_PREVIEW = 4102,
    IDC_GROOVE_TABS = 4501,
    IDC_GROOVE_LIST = 4680,
    IDC_GROOVE_MODE = 3215,
    IDC_GROOVE_APPLY = 4693,
    IDC_GROOVE_REASON = 4694, // the line that tells why a change was refused
    IDC_GROOVE_HELP = 9,
    // page 12060
    IDC_RED_LABEL_1 = 4502, IDC_RED_LABEL_2 = 4503, IDC_RED_LABEL_3 = 4504,
    IDC_RED_TEXT_FIRST = 4505,  // .. 4509
    IDC_RED_EDIT_FIRST = 4510,  // .. 4514
    IDC_RED_SPIN_FIRST = 4515,  // .. 4519
    IDC_RED_CHECK_FIRST = 4520, // .. 4523, columns 1 to 4
    // page 12061
    IDC_CELL_CHECK_FIRST = 4540, // .. 4544
    IDC_CELL_EDIT_FIRST = 4545,  // .. 4549
    IDC_CELL_SPIN_FIRST = 4550,  // .. 4554
    // page 12062
    IDC_SEG_LABEL_FIRST = 4570, // .. 4576
    IDC_SEG_OWN_RADII = 4577,
    IDC_SEG_LABEL_RADII = 4578,
    IDC_SEG_ENTRY_RADIUS = 4579, IDC_SEG_EXIT_RADIUS = 4580,
    IDC_SEG_ENTRY_RADIUS_SPIN = 4581, IDC_SEG_EXIT_RADIUS_SPIN = 4582,
    IDC_SEG_AREA = 4583, IDC_SEG_EXTENT = 4584, IDC_SEG_RATIO = 4585,
    IDC_SEG_DEPTH = 4586, IDC_SEG_WIDTH = 5133,
    IDC_SEG_ENTRY_ANGLE = 4587, IDC_SEG_EXIT_ANGLE = 4588,
    IDC_SEG_DEPTH_SPIN = 4589, IDC_SEG_WIDTH_SPIN = 4590,
    IDC_SEG_ENTRY_ANGLE_SPIN = 4591, IDC_SEG_EXIT_ANGLE_SPIN = 4592,
    // page 12063
    IDC_OFS_LABEL_1 = 4601, IDC_OFS_LABEL_2 = 4602,
    IDC_OFS_TEXT_FIRST = 4603, IDC_OFS_EDIT_FIRST = 4608, IDC_OFS_SPIN_FIRST = 4613,
    // page 12064
    IDC_TAP_LABEL_1 = 4620, IDC_TAP_LABEL_2 = 4621, IDC_TAP_LABEL_3 = 4622,
    IDC_TAP_TEXT_FIRST = 4623, IDC_TAP_EDIT_FIRST = 4628, IDC_TAP_SPIN_FIRST = 4633,
    IDC_TAP_MODE_PERCENT = 4638, IDC_TAP_MODE_LENGTH = 4639, IDC_TAP_MODE_ANGLE = 4640,
    IDC_TAP_RECOMPUTE = 4641,
    // page 12065
    IDC_CPL_LABEL_1 = 4660, IDC_CPL_LABEL_2 = 4661, IDC_CPL_LABEL_3 = 4662,
    IDC_CPL_TEXT_1 = 4663, IDC_CPL_TEXT_2 = 4664, IDC_CPL_TEXT_3 = 4665,
    IDC_CPL_EDIT = 4666, IDC_CPL_TEXT_4 = 4667, IDC_CPL_TEXT_5 = 4668,
    IDC_CPL_SPIN = 4669, IDC_CPL_TOTAL = 4670,
    // preview options (mode 0)
    IDC_PREVIEW_PREVIOUS = 4682, IDC_PREVIEW_CURRENT = 4683, IDC_PREVIEW_GROOVE = 4684,
    IDC_PREVIEW_DIMENSIONS = 4685,
    // multi-position panel (mode 1)
    IDC_PANEL_LABEL_1 = 4686, IDC_PANEL_LABEL_2 = 4687, IDC_PANEL_LIST = 4688,
    IDC_COPY_SAME_SECTION = 4689, IDC_COPY_POSITION = 4690, IDC_COPY_PASS = 4691, IDC_COPY_ALL = 4692,
};

// Five pass columns on the per-position pages.
inline constexpr int GROOVE_PASS_COLUMNS = 5;
// Five rows of check, edit and up-down on the cell's shape page.
inline constexpr int GROOVE_CELL_ROWS = 5;

// Tool-bar commands: four view modes, then the displayed parameter, whose
// commands are the parameter ids ID_SHAPE_CODE (16854) to ID_TAPER (16870).
enum : int {
    CMD_VIEW_LARGE = 16850,
    CMD_VIEW_MEDIUM = 16851,
    CMD_VIEW_SMALL = 16852,
    CMD_VIEW_REPORT = 16853,
};
inline constexpr int GROOVE_TOOL_COUNT = int(ID_TAPER) - int(CMD_VIEW_LARGE) + 1; // 21

// Bitmaps drawn by the program.
enum : UINT {
    IDB_GROOVE_TOOLBAR = 10360, // 21 images of 20 x 19
};

} // namespace brontal
