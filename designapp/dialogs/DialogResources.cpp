// The resource numbers that the design program's dialogs and property
// sheets ask the language pack for.
#include "appshell/CResourceRegistry.h"

#include "designapp/dialogs/CadFileDialogs.h"
#include "designapp/dialogs/CDlgGenMessages.h"
#include "designapp/dialogs/ExportOptionLogic.h"
#include "designapp/dialogs/FinishedProductLogic.h"
#include "designapp/dialogs/FirstContactLogic.h"
#include "designapp/dialogs/GrooveIds.h"
#include "designapp/dialogs/LayoutSheetLogic.h"
#include "designapp/dialogs/LimitReductionLogic.h"
#include "designapp/dialogs/ProcessControlLogic.h"
#include "designapp/dialogs/ProfilDialogLogic.h"
#include "designapp/dialogs/SectionControlsLogic.h"
#include "designapp/dialogs/SegmentDimensionLogic.h"
#include "designapp/dialogs/SettingsSheetLogic.h"
#include "designapp/dialogs/StartingMaterialLogic.h"
#include "designapp/dialogs/SurfcheckLogic.h"
#include "designapp/dialogs/MassEditLogic.h"
#include "designapp/dialogs/MassListLogic.h"
#include "designapp/dialogs/MassPolygonLogic.h"
#include "designapp/dialogs/MassSettingsLogic.h"

namespace brontal {

namespace {

using K = EResourceKind;

// Each entry gives the kind of resource, its number and a short note on where it is used. The kind
// must fit the use: layouts shown inside a property sheet are listed as Page, free-standing ones
// as Dialog. A number may appear twice when two dialogs share it, as IDS_HEAD_FROM does for the
// surface check and the mass filters. Runs of numbers are written out one by one, such as the nine
// quadrant texts from + 0 to + 8 and the captions of mark kinds 0 to 10. A new quadrant or mark
// kind therefore needs its own entry here.
const SResourceRequest kDialogs[] = {
    // export options
    {K::String, IDS_EXPORT_OPTION_CAPTION, "export options: caption"},
    {K::String, IDS_PROFILE_BUTTON, "sheets: profile button"},
    {K::Page, IDD_EXPORT_ELEMENTS, "export options: elements page"},
    {K::Page, IDD_EXPORT_SOLID, "export options: solid page"},
    {K::Page, IDD_EXPORT_AUSRICHTUNG, "export options: arrangement page"},
    {K::Page, IDD_EXPORT_SEGMENTS, "export options: segments page"},
    {K::Page, IDD_EXPORT_DATEI, "export options: file page"},
    {K::String, IDS_QUADRANT_FIRST + 0, "quadrants: complete"}, {K::String, IDS_QUADRANT_FIRST + 1, "quadrants: left"},
    {K::String, IDS_QUADRANT_FIRST + 2, "quadrants: top"}, {K::String, IDS_QUADRANT_FIRST + 3, "quadrants: right"},
    {K::String, IDS_QUADRANT_FIRST + 4, "quadrants: bottom"},
    {K::String, IDS_QUADRANT_FIRST + 5, "quadrants: bottom left"},
    {K::String, IDS_QUADRANT_FIRST + 6, "quadrants: top left"},
    {K::String, IDS_QUADRANT_FIRST + 7, "quadrants: top right"},
    {K::String, IDS_QUADRANT_FIRST + 8, "quadrants: bottom right"},
    {K::String, 14000, "export grid: number group"}, {K::String, 14002, "export grid: decimals"},
    {K::String, 14003, "export grid: decimals help"}, {K::String, 14004, "export grid: decimal point"},
    {K::String, 14005, "export grid: decimal point help"}, {K::String, 14006, "export grid: IGES group"},
    {K::String, 14008, "export grid: NURBS"}, {K::String, 14009, "export grid: NURBS help"},
    {K::String, 14010, "export grid: model space curves"}, {K::String, 14011, "export grid: model space help"},
    {K::String, 14012, "export grid: STL group"}, {K::String, 14014, "export grid: STL form"},
    {K::String, 14015, "export grid: STL form help"}, {K::String, 14016, "export grid: mesh tolerance"},
    {K::String, 14017, "export grid: mesh tolerance help"}, {K::String, 14018, "export grid: edge length"},
    {K::String, 14019, "export grid: edge length help"},
    // profile database
    {K::Dialog, IDD_PROFIL, "profile database dialog"},
    {K::Dialog, IDD_PROFIL_NAME, "profile name dialog"},
    // roll dimensions
    {K::String, IDS_SEGMENT_CAPTION, "roll dimensions: caption"},
    {K::Page, IDD_SEGMENT_COMMON, "roll dimensions: roll page"},
    {K::Page, IDD_SEGMENT_GRAVUR, "roll dimensions: engraving page"},
    {K::Page, IDD_SEGMENT_BREITE, "roll dimensions: widths page"},
    {K::Page, IDD_SEGMENT_UMFANG, "roll dimensions: angles page"},
    {K::Page, IDD_SEGMENT_FRAESEN, "roll dimensions: milling page"},
    // drawing layout
    {K::String, IDS_DRAWING_LAYOUT, "drawing layout: caption"},
    {K::Page, IDD_LAYOUT_PAPIER, "drawing layout: paper page"},
    {K::Page, IDD_LAYOUT_ELEMENT, "drawing layout: elements page"},
    {K::Page, IDD_LAYOUT_SCALE, "drawing layout: scales page"},
    {K::Page, IDD_LAYOUT_ABSTAND, "drawing layout: distances page"},
    {K::Page, IDD_LAYOUT_LINIEN, "drawing layout: lines page"},
    {K::Page, IDD_LAYOUT_HATCH, "drawing layout: hatching page"},
    {K::Page, IDD_LAYOUT_RAHMEN, "drawing layout: frame page"},
    {K::Page, IDD_LAYOUT_ANNOTATION, "drawing layout: annotation page"},
    // exchange interface
    {K::String, IDS_EXCHANGE_INTERFACE, "exchange interface: caption"},
    {K::String, IDS_SAVE_AS_DEFAULTS, "exchange interface: save as defaults"},
    {K::Page, IDD_INTERFACE_COMMON, "exchange interface: common page"},
    {K::Page, IDD_INTERFACE_COLORMAP, "exchange interface: colour map page"},
    {K::Page, IDD_INTERFACE_IGES, "exchange interface: IGES page"},
    {K::String, IGES_COLOUR_TEXTS[0], "IGES colour 0"}, {K::String, IGES_COLOUR_TEXTS[1], "IGES colour 1"},
    {K::String, IGES_COLOUR_TEXTS[2], "IGES colour 2"}, {K::String, IGES_COLOUR_TEXTS[3], "IGES colour 3"},
    {K::String, IGES_COLOUR_TEXTS[4], "IGES colour 4"}, {K::String, IGES_COLOUR_TEXTS[5], "IGES colour 5"},
    {K::String, IGES_COLOUR_TEXTS[6], "IGES colour 6"}, {K::String, IGES_COLOUR_TEXTS[7], "IGES colour 7"},
    {K::String, IGES_COLOUR_TEXTS[8], "IGES colour 8"},
    // title block
    {K::String, IDS_TITLE_BLOCK, "title block: caption"},
    {K::Page, IDD_TITLEBLOCK_COMMON, "title block: common page"},
    {K::Page, IDD_TITLEBLOCK_MAIN, "title block: main page"},
    {K::Page, IDD_TITLEBLOCK_ADD, "title block: further entries page"},
    // CAD file dialogs
    {K::String, IDS_IMPORT_TITLE, "CAD import: title"},
    {K::String, IDS_EXPORT_TITLE, "3D export: title"},
    {K::String, IDS_CAD_FILTER, "CAD files: filter"},
    {K::String, IDS_EXPORT_OPTIONS_BUTTON, "3D export: options button"},
    {K::String, IDS_SHEET_SAVE_TITLE, "drawing sheet export: title"},
    {K::String, IDS_SHEET_SAVE_FILTER, "drawing sheet export: filter"},
    // surface check
    {K::Dialog, IDD_SURFCHECK, "surface check dialog"},
    {K::String, IDS_MARK_COLOUR, "surface check: colour"},
    {K::String, IDS_HEAD_FROM, "surface check: lower bound"},
    {K::String, IDS_HEAD_TO, "surface check: upper bound"},
    {K::String, MARK_KINDS[0].caption, "mark kind 0"}, {K::String, MARK_KINDS[1].caption, "mark kind 1"},
    {K::String, MARK_KINDS[2].caption, "mark kind 2"}, {K::String, MARK_KINDS[3].caption, "mark kind 3"},
    {K::String, MARK_KINDS[4].caption, "mark kind 4"}, {K::String, MARK_KINDS[5].caption, "mark kind 5"},
    {K::String, MARK_KINDS[6].caption, "mark kind 6"}, {K::String, MARK_KINDS[7].caption, "mark kind 7"},
    {K::String, MARK_KINDS[8].caption, "mark kind 8"}, {K::String, MARK_KINDS[9].caption, "mark kind 9"},
    {K::String, MARK_KINDS[10].caption, "mark kind 10"},
    // process control
    {K::Dialog, IDD_PROCESS_CONTROL, "process control dialog"},
    {K::Dialog, IDD_LIMIT_REDUCTION, "limit reduction dialog"},
    // first contact
    {K::Dialog, IDD_FIRST_CONTACT, "first contact dialog"},
    {K::String, IDS_CONTACT_NO_FILE, "first contact: no file"},
    {K::String, IDS_CONTACT_FILTER, "first contact: file filter"},
    // generation messages
    {K::Dialog, IDD_GEN_WARNING, "generation warnings"},
    {K::Dialog, IDD_GEN_ERROR, "generation errors"},
    {K::String, IDS_GEN_WARNING_TITLE, "generation warnings: title"},
    {K::String, IDS_GEN_ERROR_TITLE, "generation errors: title"},
    {K::String, IDS_PROCESS_COUPLED_SINGLE_PASS, "process control: coupled passes with one pass"},
    {K::String, IDS_PROCESS_FIXED_COUNT, "process control: fixed pass count"},
    // cross-section controls
    {K::Menu, IDR_SHAPE_MENU, "shape menu"},
    // finished product
    {K::Dialog, IDD_FINISHED_PRODUCT, "finished product dialog"},
    {K::Dialog, IDD_EDIT_POSITION, "finished product: position dialog"},
    {K::Dialog, IDD_PRODUCT_DEFAULTS, "finished product: defaults dialog"},
    {K::String, IDS_FP_COLUMN_NUMBER, "finished product: column number"},
    {K::String, IDS_FP_COLUMN_SHAPE, "finished product: column shape"},
    {K::String, IDS_FP_COLUMN_HEIGHT, "finished product: column height"},
    {K::String, IDS_FP_COLUMN_WIDTH, "finished product: column width"},
    {K::String, IDS_FP_COLUMN_LENGTH, "finished product: column length"},
    {K::String, IDS_FP_COLUMN_RADIUS, "finished product: column radius"},
    {K::String, IDS_FP_HINT_STOCK, "finished product: stock hint"},
    {K::String, IDS_FP_HINT_MIRROR, "finished product: mirror hint"},
    {K::String, IDS_FP_EDIT_TITLE, "finished product: position title"},
    {K::String, IDS_FP_TAB_SIZE, "finished product: size tab"},
    {K::String, IDS_FP_TAB_SIDES, "finished product: sides tab"},
    {K::String, IDS_FP_FIRST_SIDE, "finished product: first side"},
    {K::String, IDS_FP_SECOND_SIDE, "finished product: second side"},
    {K::String, IDS_HEAD_AREA, "input kind: area"},
    {K::String, IDS_INPUT_DIAMETER, "input kind: diameter"},
    {K::String, IDS_INPUT_SIDE, "input kind: side"},
    {K::String, IDS_INPUT_DIAGONAL, "input kind: diagonal"},
    {K::String, IDS_INPUT_WIDTH_HEIGHT, "input kind: width and height"},
    {K::String, IDS_INPUT_AREA_WIDTH, "input kind: area and width"},
    {K::String, IDS_INPUT_AREA_HEIGHT, "input kind: area and height"},
    // starting material
    {K::String, IDS_STARTING_MATERIAL, "starting material: caption"},
    {K::Page, IDD_STOCK_SIZE, "starting material: size page"},
    {K::Page, IDD_STOCK_EFFECTIVE, "starting material: effective area page"},
    {K::String, IDS_STOCK_ROUND_SIZE, "starting material: round size"},
    {K::String, IDS_STOCK_SQUARE_SIZE, "starting material: square size"},
    {K::String, IDS_STOCK_PRESET_FIRST + 0, "starting material: preset 0"},
    {K::String, IDS_STOCK_PRESET_FIRST + 1, "starting material: preset 1"},
    {K::String, IDS_STOCK_PRESET_FIRST + 2, "starting material: preset 2"},
    {K::String, IDS_STOCK_PRESET_FIRST + 3, "starting material: other factor"},
    // groove editor
    {K::Dialog, IDD_GROOVE_EDITOR, "groove editor"},
    {K::String, PAGE_REDUCTION, "groove editor: reduction tab"},
    {K::String, PAGE_CELL_SHAPE, "groove editor: cross-section tab"},
    {K::String, PAGE_CELL_SEGMENT, "groove editor: groove tab"},
    {K::String, PAGE_OFFSET, "groove editor: offset tab"},
    {K::String, PAGE_TAPER, "groove editor: taper tab"},
    {K::String, PAGE_COUPLED, "groove editor: coupled passes tab"},
    {K::String, IDS_GROOVE_MODE_PANEL, "groove editor: preview button"},
    {K::String, IDS_GROOVE_MODE_PREVIEW, "groove editor: positions button"},
    {K::String, IDS_GROOVE_RECOMPUTE_ASK, "groove editor: recompute question"},
    // mass distribution
    {K::Dialog, IDD_MASS_LIST, "mass list dialog"},
    {K::Dialog, IDD_MASS_COMPOSITE, "mass list: station groups"},
    {K::Dialog, IDD_MASS_STANDARD, "mass settings dialog"},
    {K::Dialog, IDD_MASS_DERIVE, "mass derive dialog"},
    {K::Dialog, IDD_MASS_SHIFT, "mass curve shift dialog"},
    {K::Menu, IDR_MASS_CHART_MENU, "mass chart context menu"},
    {K::Dialog, IDD_MASS_EDIT, "mass curve editor"},
    {K::Dialog, IDD_MASS_POINT, "mass curve editor: point"},
    {K::Dialog, IDD_MASS_INCREMENT, "mass curve editor: increment"},
    {K::Dialog, IDD_MASS_FILTERS, "mass curve editor: filter list"},
    {K::Dialog, IDD_MASS_FILTER, "mass curve editor: filter"},
    {K::Dialog, IDD_MASS_POLYGON, "outline polygon dialog"},
    {K::Dialog, IDD_MASS_COORDINATE, "outline polygon: point"},
    {K::String, IDS_UNTITLED, "mass list: new curve name"},
    {K::String, IDS_MASS_COL_NAME, "mass list: name column"},
    {K::String, IDS_MASS_COL_DATE, "mass list: date column"},
    {K::String, IDS_MASS_COL_FILTERS, "mass list: filters column"},
    {K::String, IDS_MASS_COL_TOTAL, "mass list: total column"},
    {K::String, IDS_MASS_COL_START, "mass list: start column"},
    {K::String, IDS_MASS_EDIT_TITLE, "mass list: editor title"},
    {K::String, IDS_MASS_IMPORT_TITLE, "mass list: import title"},
    {K::String, IDS_MASS_EXPORT_TITLE, "mass list: export title"},
    {K::String, IDS_MASS_POINT_FILTER, "mass list: point file filter"},
    {K::String, IDS_MASS_DISTRIBUTION, "mass settings: profile section"},
    {K::String, IDS_MASS_SHAPE_KEY, "mass settings: shape key"},
    {K::String, IDS_PRODUCT_KEY_THIRD, "mass settings: step key"},
    {K::String, IDS_PRODUCT_KEY_HOT, "mass settings: state key"},
    {K::String, IDS_MASS_TITLE_CHANGE, "mass editor: change title"},
    {K::String, IDS_MASS_TITLE_INSERT, "mass editor: insert title"},
    {K::String, IDS_MASS_TITLE_APPEND, "mass editor: append title"},
    {K::String, IDS_MASS_HEAD_FACTOR, "mass filters: factor heading"},
    {K::String, IDS_MASS_HEAD_OFFSET, "mass filters: offset heading"},
    {K::String, IDS_HEAD_FROM, "mass filters: from heading"},
    {K::String, IDS_HEAD_TO, "mass filters: to heading"},
    {K::String, IDS_MASS_HEAD_X, "mass editor: x heading"},
    {K::String, IDS_HEAD_AREA, "mass editor: y heading"},
    {K::String, IDS_COORD_APPEND_TITLE, "polygon point: append title"},
    {K::String, IDS_COORD_INSERT_TITLE, "polygon point: insert title"},
    {K::String, IDS_COORD_CHANGE_TITLE, "polygon point: change title"},
    {K::String, IDS_IMPORT_TITLE, "outline polygon: import title"},
    {K::String, IDS_POLYGON_IMPORT_FILTER, "outline polygon: import filter"},
    {K::String, IDS_POLYGON_NO_CURVE, "outline polygon: no curve"},
};

} // namespace

// Returns a view of the table and not a copy. The array has static storage, so the span stays
// valid for the whole run of the program, and its elements are const, so callers can only read
// them.
std::span<const SResourceRequest> CResourceRegistry::DesignDialogs()
{
    // The span takes its length from the array type, so entries can be added or removed above
    // without a count to keep in step.
    return kDialogs;
}

} // namespace brontal
