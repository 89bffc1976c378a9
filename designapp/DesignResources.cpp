// The resource numbers that the design program asks its language pack for,
// beside those of the parts that both programs share (CResourceRegistry.cpp)
// and the texts of its commands (its command table).
#include "designapp/common/CResourceRegistry.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CBrontalView.h"
#include "designapp/CMainFrame.h"
#include "designapp/CTipDlg.h"
#include "designapp/CTipReader.h"

#include "rolldesign/pass/CAusgangsmaterial.h"
#include "rolldesign/pass/CGrenzabnahme.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/pass/ShapeNames.h"

namespace brontal {

namespace {

using K = EResourceKind;

const SResourceRequest kDesign[] = {
    // start-up and the application's commands
    {K::String, CBrontalApp::IDR_BRONTALTYPE, "document template"},
    {K::String, CBrontalApp::IDS_SUPPORT_MESSAGE, "support message"},
    {K::String, CBrontalView::IDS_TITLE_FINISHED_PRODUCT, "view title: finished product"},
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
    {K::String, IDS_STOCK_SECTION, "profile section: starting stock"},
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
    {K::String, 13067, "plan error: entry edge radius"},
};

} // namespace

std::span<const SResourceRequest> CResourceRegistry::DesignProgram()
{
    return kDesign;
}

} // namespace brontal
