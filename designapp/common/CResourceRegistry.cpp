/*
 * Two constant tables of numbered resources, each row giving a kind, a number and a short label,
 * with accessors that hand them out as spans. Common serves the rows shared between programs, and
 * DesignProgram those of the design program alone, so the full set for that program is both spans
 * together. XrcPrefix supplies the first half of the name under which a menu, dialog or
 * accelerator table stands in a pack's XRC; the number is the second half. Strings are listed in
 * the same tables but have no such name.
 */
#include "designapp/common/CResourceRegistry.h"

namespace brontal {

namespace {

using K = EResourceKind;

// The shared rows are dialogs and strings only; menus and accelerator tables are listed per
// program. The IGES text font rows run without a gap from 12585 to 12597, but the font numbers in
// their labels do not: font 3 is string 12587 and font 6 is string 12588, the very next one. A
// string number therefore cannot be worked out by adding the font number to a base; it takes a
// lookup. No row here appears again in g_design, so a caller that walks both tables meets each
// resource once, and a new row belongs in just one of them.
const SResourceRequest g_common[] = {
    {K::Dialog, 100, "about box"},
    {K::Dialog, 7820, "about box: address"},
    {K::Dialog, 7830, "about box: authors"},
    {K::Dialog, 2500, "tool-bar options"},
    {K::String, 59137, "status pane caps lock"},
    {K::String, 59138, "status pane num lock"},
    {K::String, 59139, "status pane scroll lock"},
    {K::String, 17005, "status pane percentage"},
    {K::String, 12154, "progress: right-hand text"},
    // exchange files, read and written by both programs
    {K::String, 12010, "IGES creating system"},
    {K::String, 12011, "IGES Start section date format"},
    {K::String, 12152, "progress: reading a file"},
    {K::String, 12153, "progress: writing a file"},
    {K::String, 12155, "progress: cancel question"},
    {K::String, 13007, "reader error caption"},
    {K::String, 13008, "file cannot be opened"},
    {K::String, 13009, "format error"},
    {K::String, 13010, "IGES record defect"},
    {K::String, 13019, "IGES entities not read"},
    {K::String, 13020, "IGES export: coordinate not finite"},
    {K::String, 13021, "IGES export: section too long"},
    {K::String, 12585, "IGES text font 1"},
    {K::String, 12586, "IGES text font 2"},
    {K::String, 12587, "IGES text font 3"},
    {K::String, 12588, "IGES text font 6"},
    {K::String, 12589, "IGES text font 12"},
    {K::String, 12590, "IGES text font 13"},
    {K::String, 12591, "IGES text font 14"},
    {K::String, 12592, "IGES text font 17"},
    {K::String, 12593, "IGES text font 18"},
    {K::String, 12594, "IGES text font 19"},
    {K::String, 12595, "IGES text font 1001"},
    {K::String, 12596, "IGES text font 1002"},
    {K::String, 12597, "IGES text font 1003"},
    {K::String, 361, "EDX unnamed group"},
    // shared dialog controls and dialogs
    {K::Dialog, 1600, "statistics dialog"},
    {K::Dialog, 2700, "perspective dialog"},
    {K::String, 13002, "numeric edit: error caption"},
    {K::String, 13003, "numeric edit: not a number"},
    {K::String, 13004, "numeric edit: above the maximum"},
    {K::String, 13005, "numeric edit: below the minimum"},
};

// A number is unique only within its kind: 10006 is both a string and a menu, and 128 is both a
// menu and an accelerator table, so a lookup must compare kind and number. Shape labels and shape
// names keep the same order 30 apart, as 12250 and 12280 for round or 12256 and 12286 for diamond.
// The section kinds between them do not line up, because round with flank, convex square and
// convex flat have rows of their own. Plan errors and warnings are mixed as well: 13064 to 13066
// are warnings, while 13067 and 13068 are errors again, so the range does not tell the severity.
const SResourceRequest g_design[] = {
    // start-up and the application's commands
    {K::String, 10006, "document template"},
    {K::String, 12991, "command 15047"},
    {K::String, 12233, "view title: finished product"},
    {K::Menu, 128, "main frame menu"},
    {K::Menu, 10006, "document frame menu"},
    {K::Menu, 10090, "tool-bar context menu"},
    {K::Accelerators, 128, "main frame accelerators"},
    // main frame
    {K::String, 12000, "window size 800 x 600"},
    {K::String, 12001, "window size 1024 x 768"},
    {K::String, 12030, "tool bar A caption"},
    {K::String, 12031, "tool bar C caption"},
    {K::String, 12032, "tool bar B caption"},
    {K::String, 12033, "tool bar D caption"},
    {K::String, 12034, "tool bar E caption"},
    // tip of the day
    {K::Dialog, 1200, "tip of the day"},
    {K::String, 14021, "tip menu item"},
    {K::String, 14022, "tip heading"},
    {K::String, 14023, "tips file missing"},
    {K::String, 14024, "tips file unreadable"},
    {K::String, 14025, "help menu title"},
    // tool-bar button prompts and tool tips
    {K::String, 57600, "tool tip"}, {K::String, 57601, "tool tip"},
    {K::String, 57603, "tool tip"}, {K::String, 57634, "tool tip"},
    {K::String, 57609, "tool tip"}, {K::String, 57607, "tool tip"},
    {K::String, 57664, "tool tip"}, {K::String, 57669, "tool tip"},
    {K::String, 16800, "tool tip"}, {K::String, 16804, "tool tip"},
    {K::String, 16819, "tool tip"}, {K::String, 16801, "tool tip"},
    {K::String, 16802, "tool tip"}, {K::String, 16803, "tool tip"},
    {K::String, 16970, "tool tip"}, {K::String, 16805, "tool tip"},
    {K::String, 16806, "tool tip"}, {K::String, 16993, "tool tip"},
    {K::String, 16005, "tool tip"}, {K::String, 16006, "tool tip"},
    {K::String, 16007, "tool tip"}, {K::String, 16008, "tool tip"},
    {K::String, 16010, "tool tip"}, {K::String, 16011, "tool tip"},
    {K::String, 16012, "tool tip"}, {K::String, 16009, "tool tip"},
    {K::String, 16921, "tool tip"}, {K::String, 16102, "tool tip"},
    {K::String, 16103, "tool tip"}, {K::String, 16104, "tool tip"},
    {K::String, 16105, "tool tip"}, {K::String, 16106, "tool tip"},
    {K::String, 57648, "tool tip"}, {K::String, 16115, "tool tip"},
    {K::String, 57651, "tool tip"}, {K::String, 57652, "tool tip"},
    {K::String, 57650, "tool tip"}, {K::String, 57649, "tool tip"},
    // pass design: shape labels, section kinds, shape names
    {K::String, 12250, "shape label: round"}, {K::String, 12251, "shape label: oval"},
    {K::String, 12252, "shape label: lens"}, {K::String, 12253, "shape label: square"},
    {K::String, 12254, "shape label: flat"}, {K::String, 12255, "shape label: box"},
    {K::String, 12256, "shape label: diamond"},
    {K::String, 12260, "section kind: round"}, {K::String, 12261, "section kind: round with flank"},
    {K::String, 12262, "section kind: oval"}, {K::String, 12263, "section kind: lens"},
    {K::String, 12264, "section kind: square"}, {K::String, 12265, "section kind: convex square"},
    {K::String, 12266, "section kind: flat"}, {K::String, 12267, "section kind: convex flat"},
    {K::String, 12268, "section kind: box"}, {K::String, 12269, "section kind: diamond"},
    {K::String, 12280, "shape name: round"}, {K::String, 12281, "shape name: oval"},
    {K::String, 12282, "shape name: lens"}, {K::String, 12283, "shape name: square"},
    {K::String, 12284, "shape name: flat"}, {K::String, 12285, "shape name: box"},
    {K::String, 12286, "shape name: diamond"},
    // pass design: profile sections and keys of stock, limit reductions, roll dimensions
    {K::String, 12037, "profile section: starting stock"}, {K::String, 12044, "profile section: limit reductions"},
    {K::String, 12248, "profile key: shape"}, {K::String, 12400, "profile key: stock size"},
    {K::String, 12403, "profile key: expansion"}, {K::String, 12404, "profile key: shrink coefficient"},
    {K::String, 12405, "profile key: surface loss"}, {K::String, 12406, "profile key: density"},
    {K::String, 12407, "profile key: area factor"}, {K::String, 12421, "profile section: roll dimensions"},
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
    {K::String, 12036, "pass caption word"},
    {K::String, 12360, "product default: reference value"},
    {K::String, 12370, "product default: hot dimensions"},
    {K::String, 12382, "product default: length"},
    {K::String, 12383, "product default: fillet radius"},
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
};

} // namespace

// The span points into the static table and copies nothing, so it stays valid for the whole run.
// Its length comes from the array itself, which means that a row can be added or removed without a
// count to keep in step.
std::span<const SResourceRequest> CResourceRegistry::Common() { return g_common; }
// Leaves out the shared rows; a caller that needs everything the design program uses must walk
// Common as well.
std::span<const SResourceRequest> CResourceRegistry::DesignProgram() { return g_design; }

// The caller appends the resource number to the prefix: Menu with 128 gives "IDR_128", and
// Accelerators with 128 gives "IDA_128", the name that CAcceleratorXmlHandler::Load asks for.
// These prefixes must match the object names in the packs' XRC files, so changing one here alone
// would make those objects impossible to find. The result is a string literal and is not to be
// freed.
const char* XrcPrefix(EResourceKind kind)
{
    switch (kind) {
    case EResourceKind::Dialog: return "IDD_";
    case EResourceKind::Menu: return "IDR_";
    case EResourceKind::Accelerators: return "IDA_";
    // Strings leave the switch and get the empty prefix, because they are not looked up as named
    // XRC objects. With no default case, a compiler that checks enum switches can point out a kind
    // added later.
    case EResourceKind::String: break;
    }
    // Never null, so a caller can test for an empty text or join it without a null check.
    return "";
}

} // namespace brontal
