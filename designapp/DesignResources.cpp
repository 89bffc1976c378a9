// The resource numbers that the design program asks its language pack for,
// beside those of the parts that both programs share (CResourceRegistry.cpp)
// and the texts of its commands (its command table).
#include "appshell/CResourceRegistry.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CBrontalView.h"
#include "designapp/views/CDlgEmptyView.h"
#include "designapp/views/CPrintLayout.h"
#include "designapp/CMainFrame.h"
#include "designapp/CTipDlg.h"
#include "designapp/CTipReader.h"
#include "designapp/document/CDesignDocument.h"
#include "designapp/dialogs/FinishedProductLogic.h"
#include "designapp/dialogs/GrooveIds.h"
#include "designapp/dialogs/SectionControlsLogic.h"

#include "rolldesign/pass/CAusgangsmaterial.h"
#include "rolldesign/pass/CGrenzabnahme.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/pass/PlanTexts.h"
#include "rolldesign/pass/ShapeNames.h"
#include "rolldesign/sheets/CDocOptions.h"
#include "rolldesign/sheets/CDrawingSetting.h"
#include "rolldesign/sheets/CInterfaceSettings.h"
#include "rolldesign/sheets/CTitleBlock.h"

namespace brontal {

namespace {

using K = EResourceKind;

// A resource is identified by kind and number together: IDR_MAINFRAME is asked for both as a menu
// and as accelerators, and IDR_BRONTALTYPE as a string and as a menu. The third member says in
// words what the resource is for, with the placeholders of some format strings in brackets. Names
// with FIRST start a run of consecutive numbers: seven shape labels (+0 to +6), ten section kinds
// (+0 to +9) and seven shape names. Labels and names list the shapes in the same order, but
// section kinds have extra entries, so an offset from one run does not fit the other: +3 is the
// square label but the lens kind.
const SResourceRequest kDesign[] = {
    // start-up and the application's commands
    {K::String, CBrontalApp::IDR_BRONTALTYPE, "document template"},
    {K::String, CBrontalApp::IDS_SUPPORT_MESSAGE, "support message"},
    {K::String, 12233, "view title: finished product"},
    {K::String, 12045, "view title: pass rows"},
    {K::String, 12042, "view title: 3D products"},
    {K::String, 12043, "view title: 3D roll segments"},
    {K::String, 12049, "view title: mass distribution"},
    {K::String, 12050, "view title: templates"},
    {K::String, 12051, "view title: pass tables"},
    {K::String, 12046, "view title: imported geometry"},
    {K::Dialog, CDlgEmptyView::IDD, "empty-view notice"},
    {K::String, 12110, "notice: no templates"},
    {K::String, 12111, "notice: no templates (how)"},
    {K::String, 12112, "notice: no imported geometry"},
    {K::String, 12113, "notice: no imported geometry (how)"},
    {K::String, 12114, "notice: no 3D results"},
    {K::String, 12115, "notice: no 3D results (how)"},
    {K::String, 12116, "notice: no pass table"},
    {K::String, 12117, "notice: no pass table (how)"},
    {K::String, 12118, "notice: empty mass distribution"},
    {K::String, 12119, "notice: empty mass distribution (how)"},
    {K::Menu, CMainFrame::IDR_MAINFRAME, "main frame menu"},
    {K::Menu, CBrontalApp::IDR_BRONTALTYPE, "document frame menu"},
    {K::Menu, CMainFrame::IDR_TOOLBAR_CONTEXT, "tool-bar context menu"},
    {K::Accelerators, CMainFrame::IDR_MAINFRAME, "main frame accelerators"},
    // main frame
    {K::String, CMainFrame::IDS_SIZE_800, "window size 800 x 600"},
    {K::String, CMainFrame::IDS_SIZE_1024, "window size 1024 x 768"},
    // tip of the day
    {K::Dialog, CTipDlg::IDD, "tip of the day"},
    {K::String, CMainFrame::IDS_TIP_MENU_ITEM, "tip menu item"},
    {K::String, CTipDlg::IDS_TIP_HEADING, "tip heading"},
    {K::String, CTipReader::IDS_TIP_FILE_ABSENT, "tips file missing"},
    {K::String, CTipReader::IDS_TIP_FILE_CORRUPT, "tips file unreadable"},
    {K::String, CMainFrame::IDS_HELP_MENU, "help menu title"},
    // pass design: shape labels, section kinds, shape names
    {K::String, IDS_SHAPE_LABEL_FIRST + 0, "shape label: round"},
    {K::String, IDS_SHAPE_LABEL_FIRST + 1, "shape label: oval"},
    {K::String, IDS_SHAPE_LABEL_FIRST + 2, "shape label: lens"},
    {K::String, IDS_SHAPE_LABEL_FIRST + 3, "shape label: square"},
    {K::String, IDS_SHAPE_LABEL_FIRST + 4, "shape label: flat"},
    {K::String, IDS_SHAPE_LABEL_FIRST + 5, "shape label: box"},
    {K::String, IDS_SHAPE_LABEL_FIRST + 6, "shape label: diamond"},
    {K::String, IDS_SECTION_KIND_FIRST + 0, "section kind: round"},
    {K::String, IDS_SECTION_KIND_FIRST + 1, "section kind: round with flank"},
    {K::String, IDS_SECTION_KIND_FIRST + 2, "section kind: oval"},
    {K::String, IDS_SECTION_KIND_FIRST + 3, "section kind: lens"},
    {K::String, IDS_SECTION_KIND_FIRST + 4, "section kind: square"},
    {K::String, IDS_SECTION_KIND_FIRST + 5, "section kind: convex square"},
    {K::String, IDS_SECTION_KIND_FIRST + 6, "section kind: flat"},
    {K::String, IDS_SECTION_KIND_FIRST + 7, "section kind: convex flat"},
    {K::String, IDS_SECTION_KIND_FIRST + 8, "section kind: box"},
    {K::String, IDS_SECTION_KIND_FIRST + 9, "section kind: diamond"},
    {K::String, IDS_SHAPE_NAME_FIRST + 0, "shape name: round"},
    {K::String, IDS_SHAPE_NAME_FIRST + 1, "shape name: oval"},
    {K::String, IDS_SHAPE_NAME_FIRST + 2, "shape name: lens"},
    {K::String, IDS_SHAPE_NAME_FIRST + 3, "shape name: square"},
    {K::String, IDS_SHAPE_NAME_FIRST + 4, "shape name: flat"},
    {K::String, IDS_SHAPE_NAME_FIRST + 5, "shape name: box"},
    {K::String, IDS_SHAPE_NAME_FIRST + 6, "shape name: diamond"},
    // pass design: profile sections and keys of stock, limit reductions, roll dimensions
    {K::String, IDS_STARTING_MATERIAL, "profile section: starting stock"},
    {K::String, IDS_LIMITS_SECTION, "profile section: limit reductions"},
    {K::String, IDS_STOCK_KEY_KIND, "profile key: shape"},
    {K::String, IDS_STOCK_KEY_SIZE, "profile key: stock size"},
    {K::String, IDS_STOCK_KEY_EXPANSION, "profile key: expansion"},
    {K::String, IDS_STOCK_KEY_SHRINK, "profile key: shrink coefficient"},
    {K::String, IDS_STOCK_KEY_SURFACE_LOSS, "profile key: surface loss"},
    {K::String, IDS_STOCK_KEY_DENSITY, "profile key: density"},
    {K::String, IDS_STOCK_KEY_AREA_FACTOR, "profile key: area factor"},
    {K::String, IDS_ROLL_SECTION, "profile section: roll dimensions"},
    {K::String, 12422, "roll value: roll diameter"}, {K::String, 12423, "roll value: bore diameter"},
    {K::String, 12424, "roll value: entry edge radius"}, {K::String, 12425, "roll value: collar radius"},
    {K::String, 12426, "roll value: roll gap"}, {K::String, 12427, "roll value: cap height"},
    {K::String, 12428, "roll value: cap fillet radius"}, {K::String, 12429, "roll value: minimum cap radius"},
    {K::String, 12440, "roll value: segment width 1"}, {K::String, 12441, "roll value: segment width 2"},
    {K::String, 12442, "roll value: segment width 3"}, {K::String, 12443, "roll value: segment width 4"},
    {K::String, 12444, "roll value: segment width 5"}, {K::String, 12460, "roll value: flank angle"},
    {K::String, 12462, "roll value: segment angle 1"}, {K::String, 12463, "roll value: segment angle 2"},
    {K::String, 12464, "roll value: segment angle 3"}, {K::String, 12465, "roll value: segment angle 4"},
    {K::String, 12466, "roll value: segment angle 5"},
    // pass design: why a section cannot be built
    {K::String, IDS_REFUSED_BOX_SIDE_ARCS, "section refused: convex box too wide"},
    {K::String, IDS_REFUSED_BOX_TOP_ARC, "section refused: convex box too tall"},
    // pass design: product defaults, pass names, plan checks
    {K::String, IDS_PASS_CAPTION, "pass caption word"},
    {K::String, IDS_PRODUCT_KEY_THIRD, "product default: reference value"},
    {K::String, IDS_PRODUCT_KEY_HOT, "product default: hot dimensions"},
    {K::String, IDS_PRODUCT_KEY_LENGTH, "product default: length"},
    {K::String, IDS_PRODUCT_KEY_FILLET_RADIUS, "product default: fillet radius"},
    {K::String, 13050, "plan error: stock above half the roll diameter"},
    {K::String, 13051, "plan error: bore diameter"},
    {K::String, 13052, "plan error: segment width"},
    {K::String, 13053, "plan error: roll gap"},
    {K::String, 13055, "plan error: collar radius"},
    {K::String, 13056, "plan error: minimum cap radius"},
    {K::String, 13064, "plan warning: product length"},
    {K::String, 13065, "plan warning: roll diameter"},
    {K::String, 13066, "plan warning: section area missed"},
    {K::String, 13067, "plan error: entry edge radius"},
    {K::String, 13068, "plan error: section not built"},
    {K::String, IDS_PLAN_REDUCTION_OUT_OF_REACH, "plan error: reduction out of the passes' reach"},
    {K::String, 13084, "status line after a generation"},
    {K::String, 13085, "text tables: the plan fails its checks"},
    {K::String, 13188, "3D views: the groups shown are not current"},
    {K::String, IDS_SIZES_COLD, "section previews: cold sizes"},
    {K::String, IDS_SIZES_HOT, "section previews: hot sizes"},
    {K::String, IDS_SIZE_WIDTH_DIAMETER, "section previews: the width of a round"},
    {K::String, IDS_SIZE_WIDTH_CORNERS, "section previews: the width of a square or diamond"},
    {K::String, IDS_SIZE_WIDTH_ACROSS, "section previews: the width of other shapes"},
    {K::String, IDS_FP_SIZE_LEGEND, "finished-product list: what height and width measure"},
    {K::String, 13187, "text tables: the mark of a groove that does not build its area"},
    {K::String, IDS_PLAN_REACH_LIMIT, "plan error: a pass's limit in the reach"},
    {K::String, IDS_PLAN_REACH_LIMIT_CAPPED, "plan error: a pass's limit capped by the largest reduction"},
    {K::String, IDS_REFUSE_ABOVE_LARGEST, "refused edit: reduction above the largest"},
    {K::String, IDS_REFUSE_BELOW_SHRINKAGE, "refused edit: reduction below the shrinkage"},
    {K::String, IDS_REFUSE_COUPLED_PASS, "refused edit: coupled pass"},
    {K::String, IDS_REFUSE_LEAVES_TOO_MUCH, "refused edit: too much left for the other passes"},
    {K::String, IDS_REFUSE_ABOVE_TOTAL, "refused edit: reduction above the total"},
    {K::String, IDS_REFUSE_OUT_OF_REACH, "refused edit: total out of the passes' reach"},
    {K::String, IDS_REFUSE_NOT_SMALLER, "refused edit: product not smaller than the stock"},
    {K::String, IDS_REFUSE_VALUE, "refused edit: value not taken"},
    {K::String, IDS_REFUSE_SHAPE, "refused edit: shape not taken"},
    {K::String, IDS_REFUSE_NO_MATCH, "refused edit: other passes do not match"},
    {K::String, IDS_GROOVE_SHAPE_REFUSED, "groove editor: shape menu refused"},
    {K::String, IDS_GROOVE_OK_REFUSED, "groove editor: OK with a refused value"},
    // the design document: generation, mass items from the plan, messages
    {K::String, IDS_GENERATE_STATUS, "generation: progress text"},
    {K::String, IDS_MASS_ITEM_PASS_FORMAT, "mass item: name of a pass row"},
    {K::String, IDS_MASS_NO_POLYGON, "mass derivation: polygon too short"},
    {K::String, IDS_MASS_DERIVE_NOTICE, "mass derivation: notice before it"},
    {K::String, IDS_MASS_NO_PICKING_VIEW, "mass polygon: no geometry view"},
    {K::String, IDS_NOT_AVAILABLE, "command not available"},
    {K::String, IDS_FILE_VERSION_REFUSED, "design file of another version"},
    {K::String, IDS_MASS_SUFFIX_COLD, "mass item: cold suffix"},
    {K::String, IDS_MASS_SUFFIX_HOT, "mass item: hot suffix"},
    // drawing sheets and export options: profile sections and keys, labels of stored records,
    // paper formats
    {K::String, IDS_DRAWING_LAYOUT, "section: drawing layout"},
    {K::String, IDS_TITLE_BLOCK, "section: title block"},
    {K::String, IDS_EXCHANGE_INTERFACE, "section: exchange interface"},
    {K::String, 12630, "layout: paper format"}, {K::String, 12631, "layout: landscape"},
    {K::String, 12632, "layout: paper width"}, {K::String, 12633, "layout: paper height"},
    {K::String, 12598, "paper format: custom"}, {K::String, 12599, "paper format: 1"},
    {K::String, 12600, "paper format: 2"}, {K::String, 12601, "paper format: 3"},
    {K::String, 12602, "paper format: 4"}, {K::String, 12603, "paper format: 5"},
    {K::String, 12604, "paper format: 6"}, {K::String, 12605, "paper format: 7"},
    {K::String, 12606, "paper format: 8"}, {K::String, 12607, "paper format: 9"},
    {K::String, 12608, "paper format: 10"}, {K::String, 12609, "paper format: 11"},
    {K::String, 12610, "paper format: 12"}, {K::String, 12611, "paper format: 13"},
    {K::String, 12612, "paper format: 14"}, {K::String, 12613, "paper format: 15"},
    {K::String, 12614, "paper format: 16"}, {K::String, 12615, "paper format: 17"},
    {K::String, 12616, "paper format: 18"}, {K::String, 12617, "paper format: 19"},
    {K::String, 12618, "paper format: 20"}, {K::String, 12619, "paper format: 21"},
    {K::String, 12620, "paper format: 22"}, {K::String, 12621, "paper format: 23"},
    {K::String, 12622, "paper format: 24"}, {K::String, 12623, "paper format: 25"},
    {K::String, 12624, "paper format: 26"}, {K::String, 12625, "paper format: 27"},
    {K::String, 12626, "paper format: 28"}, {K::String, 12627, "paper format: 29"},
    {K::String, 12628, "paper format: 30"}, {K::String, 12629, "paper format: 31"},
    {K::String, 12517, "layout: template set 1"}, {K::String, 12518, "layout: template set 2"},
    {K::String, 12519, "layout: template set 3"}, {K::String, 12520, "layout: template set 4"},
    {K::String, 12521, "layout: template set 5"}, {K::String, 12512, "layout: mid-section templates"},
    {K::String, 12516, "layout: auxiliary templates"}, {K::String, 12522, "layout: sections at positions"},
    {K::String, 12515, "layout: sections at end stations"}, {K::String, 12513, "layout: sections between stations"},
    {K::String, 12523, "layout: title block"}, {K::String, 12511, "layout: frame"},
    {K::String, 12510, "layout: cut and bend marks"}, {K::String, 12514, "layout: border"},
    {K::String, 12641, "layout: scale mid-section"}, {K::String, 12643, "layout: scale auxiliary templates"},
    {K::String, 12642, "layout: scale cross-sections"},
    {K::String, 12650, "layout: frame inset"}, {K::String, 12651, "layout: gap mid-section"},
    {K::String, 12653, "layout: gap auxiliary templates"}, {K::String, 12652, "layout: gap cross-sections"},
    {K::String, 12655, "layout: clearance above title block"},
    {K::String, 12654, "layout: clearance left of title block"},
    {K::String, 12923, "layout: thick line width"}, {K::String, 12922, "layout: thin line width"},
    {K::String, 12921, "layout: centre line width"}, {K::String, 12920, "layout: dimension line width"},
    {K::String, 12670, "layout: hatch mid-section"}, {K::String, 12673, "layout: hatch auxiliary templates"},
    {K::String, 12674, "layout: hatch sections at positions"},
    {K::String, 12672, "layout: hatch sections at end stations"},
    {K::String, 12671, "layout: hatch sections between stations"},
    {K::String, 12675, "layout: hatch angle mid-section"},
    {K::String, 12678, "layout: hatch angle auxiliary templates"},
    {K::String, 12679, "layout: hatch angle sections at positions"},
    {K::String, 12677, "layout: hatch angle sections at end stations"},
    {K::String, 12676, "layout: hatch angle sections between stations"},
    {K::String, 12680, "layout: hatch spacing mid-section"},
    {K::String, 12683, "layout: hatch spacing auxiliary templates"},
    {K::String, 12684, "layout: hatch spacing sections at positions"},
    {K::String, 12682, "layout: hatch spacing sections at end stations"},
    {K::String, 12681, "layout: hatch spacing sections between stations"},
    {K::String, 12660, "layout: margin strip"}, {K::String, 12661, "layout: punch and fold marks"},
    {K::String, 12665, "layout: zone numbers top"}, {K::String, 12664, "layout: zone numbers bottom"},
    {K::String, 12662, "layout: zone letters left"}, {K::String, 12663, "layout: zone letters right"},
    {K::String, 12691, "layout: centre marks"}, {K::String, 12693, "layout: dimension text height"},
    {K::String, 12692, "layout: plain text height"}, {K::String, 12694, "layout: text height 3"},
    {K::String, 12695, "layout: text height 4"}, {K::String, 12690, "layout: text height 5"},
    {K::String, 12721, "title block: large block"}, {K::String, 12722, "title block: wide block"},
    {K::String, 12723, "title block: large grid"}, {K::String, 12720, "title block: label language"},
    {K::String, 12733, "title block: drawn by"}, {K::String, 12724, "title block: title 1"},
    {K::String, 12725, "title block: title 2"}, {K::String, 12727, "title block: company 1"},
    {K::String, 12728, "title block: company 2"}, {K::String, 12726, "title block: drawing number"},
    {K::String, 12734, "title block: sheet"}, {K::String, 12730, "title block: replacement for"},
    {K::String, 12729, "title block: replaced by"}, {K::String, 12738, "title block: usage"},
    {K::String, 12737, "title block: tolerance"}, {K::String, 12736, "title block: surface finish"},
    {K::String, 12640, "title block: scale"}, {K::String, 12739, "title block: weight"},
    {K::String, 12731, "title block: material"}, {K::String, 12735, "title block: part number"},
    {K::String, 12732, "title block: die number"},
    {K::String, 12220, "interface: decimals"}, {K::String, 12910, "interface: curves as polylines"},
    {K::String, 12929, "interface: thick lines"}, {K::String, 12928, "interface: thin lines"},
    {K::String, 12930, "interface: hidden lines"}, {K::String, 12926, "interface: centre lines"},
    {K::String, 12925, "interface: dimensions"}, {K::String, 12931, "interface: dimension texts"},
    {K::String, 12932, "interface: plain texts"}, {K::String, 12933, "interface: hatching"},
    {K::String, 12927, "interface: other"}, {K::String, 12901, "interface: hatching as lines"},
    {K::String, 12903, "interface: text font"}, {K::String, 12902, "interface: dimension text mode"},
    {K::String, IDS_EXPORT_OPTIONS_SECTION, "export options: section"},
    {K::String, 12182, "export options: file per pass"},
    {K::String, 12183, "export options: iges nurbs"}, {K::String, 12184, "export options: arrangement"},
    {K::String, 12185, "export options: spacing"}, {K::String, 12186, "export options: segment parameter v"},
    {K::String, 12187, "export options: segment parameter u"}, {K::String, 12188, "export options: solid faces"},
    {K::String, 12189, "export options: rotate 90 degrees"},
    {K::String, 12190, "export options: first contact angle"},
    {K::String, 12191, "export options: origin at product axis"}, {K::String, 12192, "export options: quadrants"},
    {K::String, 12193, "export options: unscaled finished part"},
    {K::String, 12194, "export options: unscaled products"},
    // CAD import: messages and the statistics lines
    {K::String, IDS_CAD_FILE_EMPTY, "cad import: file without geometry (%s)"},
    {K::String, IDS_CAD_TYPE_UNKNOWN, "cad import: unknown file type (%s)"},
    {K::String, IDS_CAD_STAT_SURFACES, "cad statistics: surfaces (%d)"},
    {K::String, IDS_CAD_STAT_PATCHES, "cad statistics: patches (%d)"},
    {K::String, IDS_CAD_STAT_MIN, "cad statistics: minimum (%s, %g)"},
    {K::String, IDS_CAD_STAT_MAX, "cad statistics: maximum (%s, %g)"},
    {K::String, IDS_CAD_STAT_EXTENT_X, "cad statistics: extent x (%g)"},
    {K::String, IDS_CAD_STAT_EXTENT_Y, "cad statistics: extent y (%g)"},
    {K::String, IDS_CAD_STAT_EXTENT_Z, "cad statistics: extent z (%g)"},
    {K::String, IDS_CAD_STAT_FACETS, "cad statistics: facets (%d)"},
    // pass views
    {K::String, 12048, "pass rows view: label of the starting stock's row"},
    // printing
    {K::String, IDS_PRINT_PAGE_LINE, "printed text tables: page line (%d)"},
};

} // namespace

// A member of the registry that is defined here, beside the design program's own headers, so that
// the numbers can be taken from the classes that use them. A string that the program newly asks
// for needs a row in the list above. Numbers written out as digits must be kept in step by hand
// with the code that loads them. Paper formats run evenly, format n being 12598 + n, so that
// format 1 is 12599 and format 31 is 12629. Many other groups do not follow the order of their
// rows: the hatch of the mid-section is 12670, but that of the auxiliary templates is 12673.
std::span<const SResourceRequest> CResourceRegistry::DesignProgram()
{
    // The span takes its length from the array, so no count has to be changed when rows are added
    // or removed. It copies nothing, and the array exists for the whole run, so the result stays
    // valid after the call.
    return kDesign;
}

} // namespace brontal
