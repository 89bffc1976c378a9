/*
 * Holds a fixed table of resource numbers, each with its kind and a note on its use, and
 * translates a kind into the name prefix and the class of its XRC object. Common hands out a view
 * of the table, while XrcPrefix and XrcClass look only at the kind they are given and never at the
 * table. Nothing here changes at run time, so the functions can be called in any order and as
 * often as needed.
 */
#include "appshell/CResourceRegistry.h"

#include "appshell/CDlgAbout.h"
#include "appshell/CDlgPerspektive.h"
#include "appshell/CDlgStatistik.h"
#include "appshell/CDlgToolbars.h"
#include "appshell/CStatusBarEx.h"
#include "appshell/NumberEditLogic.h"

#include "geometry/core/CProgressReporter.h"

namespace brontal {

namespace {

using K = EResourceKind;

// The kind belongs to the request as much as the number does, because it selects the prefix and
// the class under which an object is looked up. This table holds strings and dialogs only, no
// menus, accelerators or pages. Rows are grouped by subject and not sorted by number (13049 stands
// between 13010 and 13019), so a search must not assume ascending order. The note is kept as a
// bare pointer, which is why it has to be a literal or other text that outlives the table.
const SResourceRequest g_common[] = {
    {K::Dialog, CDlgAbout::IDD, "about box"},
    {K::Dialog, CDlgAboutAdress::IDD, "about box: address"},
    {K::Dialog, CDlgAboutAuthors::IDD, "about box: authors"},
    {K::Dialog, CDlgToolbars::IDD, "tool-bar options"},
    {K::String, CStatusBarEx::ID_INDICATOR_CAPS, "status pane caps lock"},
    {K::String, CStatusBarEx::ID_INDICATOR_NUM, "status pane num lock"},
    {K::String, CStatusBarEx::ID_INDICATOR_SCRL, "status pane scroll lock"},
    {K::String, CStatusBarEx::ID_PROGRESS_PANE, "status pane percentage"},
    {K::String, IDS_PROGRESS_TITLE, "progress: right-hand text"},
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
    {K::String, 13049, "IGES file ends early"},
    {K::String, 13019, "IGES entities not read"},
    {K::String, 13057, "IGES entity with damaged parameter lines"},
    {K::String, 13058, "IGES trimmed surfaces without outer boundary"},
    {K::String, 13020, "IGES export: coordinate not finite"},
    {K::String, 13021, "IGES export: section too long"},
    {K::String, 13022, "export message caption"},
    {K::String, 13023, "export: objects not written"},
    {K::String, 13024, "STL: header count and file disagree"},
    {K::String, 13025, "STL: file ends inside a facet"},
    {K::String, 13048, "STL: file ends before its endsolid"},
    {K::String, 13061, "STL: file holds no facets"},
    {K::String, 13062, "STL: no facet with an area"},
    {K::String, 13063, "STL: bytes after the last record"},
    {K::String, 13016, "reader: nothing of the format found"},
    {K::String, 13026, "STL export kind: collapsed facet"},
    {K::String, 13027, "STL export kind: facet out of range"},
    {K::String, 13028, "STL export kind: duplicate facet"},
    {K::String, 13030, "export kind: point"},
    {K::String, 13031, "export kind: vector"},
    {K::String, 13032, "export kind: segment"},
    {K::String, 13033, "export kind: line"},
    {K::String, 13034, "export kind: plane"},
    {K::String, 13035, "export kind: arc"},
    {K::String, 13036, "export kind: curve"},
    {K::String, 13037, "export kind: surface"},
    {K::String, 13038, "export kind: solid"},
    {K::String, 13039, "export kind: mesh"},
    {K::String, 13047, "export kind: other"},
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
    {K::String, 13014, "EDX: file ends early"},
    {K::String, 13015, "EDX: file damaged"},
    {K::String, 13029, "EDX: surfaces without area left out"},
    // shared dialog controls and dialogs
    {K::Dialog, CDlgStatistik::IDD, "statistics dialog"},
    {K::Dialog, CDlgPerspektive::IDD, "perspective dialog"},
    {K::String, IDS_EDIT_ERROR_CAPTION, "numeric edit: error caption"},
    {K::String, IDS_EDIT_NOT_A_NUMBER, "numeric edit: not a number"},
    {K::String, IDS_EDIT_ABOVE_MAXIMUM, "numeric edit: above the maximum"},
    {K::String, IDS_EDIT_BELOW_MINIMUM, "numeric edit: below the minimum"},
    // mass distribution
    {K::String, 12049, "mass distribution: profile section"},
    {K::String, 12092, "mass distribution: prefix of a duplicated curve"},
    {K::String, 12151, "mass distribution: progress while deriving"},
    {K::String, 12236, "mass distribution: no surface and no mesh to derive from"},
    // template construction
    {K::String, 12089, "template: mid-section name"},
    {K::String, 13040, "sheet layout: mid-section too small"},
    {K::String, 13041, "sheet layout: mid-section too large"},
    {K::String, 13042, "sheet layout: mid-section hits the title block"},
    {K::String, 13043, "sheet layout: section too small"},
    {K::String, 13044, "sheet layout: section too large"},
    {K::String, 13045, "sheet layout: section hits the title block"},
    {K::String, 12363, "sheet output: drawing name"},
    {K::String, 13046, "sheet output: file not written"},
};


} // namespace

// The span takes its length from the array, so a new row is included without a count to adjust. It
// points into static storage and copies nothing; callers may keep it for the whole run.
std::span<const SResourceRequest> CResourceRegistry::Common() { return g_common; }

// The number follows the prefix, so dialog 120 is named "IDD_120". A page 120 would get the same
// name, since both kinds share a prefix; a dialog and a page therefore need different numbers to
// have distinct names.
const char* XrcPrefix(EResourceKind kind)
{
    // There is no default label, so a compiler that checks switches over enumerations can point
    // out a kind added later without a case.
    switch (kind) {
    case EResourceKind::Dialog:
    case EResourceKind::Page: return "IDD_";
    case EResourceKind::Menu: return "IDR_";
    case EResourceKind::Accelerators: return "IDA_";
    case EResourceKind::String: break;
    }
    // Reached for String, which leaves the switch by its break, and for a value outside the
    // enumeration. The result is never null.
    return "";
}

// Tells dialogs and pages apart where XrcPrefix does not: "IDD_120" is a wxDialog for the one and
// a wxPanel for the other.
const char* XrcClass(EResourceKind kind)
{
    // Must cover the same kinds as the switch in XrcPrefix; a new kind needs a case in both, or
    // its prefix and class no longer belong together.
    switch (kind) {
    case EResourceKind::Dialog: return "wxDialog";
    case EResourceKind::Page: return "wxPanel";
    case EResourceKind::Menu: return "wxMenuBar";
    case EResourceKind::Accelerators: return "wxAcceleratorTable";
    case EResourceKind::String: break;
    }
    return "";
}

} // namespace brontal
