// The resource numbers that the viewer asks its language pack for, beside
// its commands' texts (the command table names those) and the numbers of
// the parts that both programs share (CResourceRegistry::Common).
#include "appshell/CResourceRegistry.h"

#include "appshell/CDlgAbout.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/CQapApp.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/view/CDlgStereoPropertySheet.h"
#include "viewer/view/CQapView.h"

namespace brontal {

namespace {

using K = EResourceKind;

// Each row gives the kind of resource, its number and a short description of its use. Kind and
// number belong together, as a number alone is not unique: IDR_QAPTYPE is asked for as a string
// and as a menu, IDR_MAINFRAME as a menu and as a key table. The captions 12030 to 12035 (without
// 12032) are written as plain numbers and must agree with kToolBars in QapCommands.cpp; a caption
// changed in one place has to be changed in the other. A command's own text needs no row here.
const SResourceRequest g_viewer[] = {
    {K::String, qap::CQapApp::IDR_QAPTYPE, "document template"},
    {K::Dialog, CDlgAboutEMail::IDD, "about box: contact page"},
    {K::Menu, qap::CMainFrame::IDR_MAINFRAME, "main frame menu"},
    {K::Menu, qap::CQapApp::IDR_QAPTYPE, "menu with a document"},
    {K::Menu, qap::CMainFrame::IDR_TOOLBAR_CONTEXT, "tool-bar context menu"},
    {K::Accelerators, qap::CMainFrame::IDR_MAINFRAME, "keys"},
    {K::String, qap::CMainFrame::IDS_SIZE_800, "window size 800"},
    {K::String, qap::CMainFrame::IDS_SIZE_1024, "window size 1024"},
    {K::String, 12030, "caption of bar 400"},
    {K::String, 12031, "caption of bar 402"},
    {K::String, 12033, "caption of bar 403"},
    {K::String, 12034, "caption of bar 404"},
    {K::String, 12035, "caption of bar 406"},
    {K::String, qap::CQapApp::IDS_SUPPORT_MESSAGE, "support message"},
    {K::String, qap::CQapApp::IDS_NOT_A_DOCUMENT, "command line: not a document"},
    {K::String, qap::ID_INDICATOR_X, "status pane x"},
    {K::String, qap::ID_INDICATOR_Y, "status pane y"},
    {K::String, qap::ID_INDICATOR_Z, "status pane z"},
    {K::String, qap::ID_INDICATOR_UNIT, "status pane unit"},
    {K::String, qap::CDlgStereoPropertySheet::IDS_CAPTION, "stereo sheet caption"},
    {K::Dialog, qap::CDlgStereoPropertySheet::IDD_MODE, "stereo sheet: mode page"},
    {K::Dialog, qap::CDlgStereoPropertySheet::IDD_EYE, "stereo sheet: eye page"},
    {K::String, qap::IDS_NO_STEREO_BUFFERS, "stereo: no stereo buffers"},
    {K::String, qap::IDS_NO_QUAD_BUFFER_CAPTION, "stereo sheet: quad buffer refused, caption"},
    {K::String, qap::IDS_NO_QUAD_BUFFER, "stereo sheet: quad buffer refused"},
    {K::String, qap::IDS_NO_STENCIL_CAPTION, "stereo sheet: stencil refused, caption"},
    {K::String, qap::IDS_NO_STENCIL, "stereo sheet: stencil refused"},
    {K::String, qap::IDS_IMPORT_TITLE, "import dialog title"},
    {K::String, qap::IDS_IMPORT_FILTER, "import dialog filter"},
    {K::String, qap::IDS_IMPORT_NOTHING_READ, "import: nothing read"},
    {K::String, qap::IDS_IMPORT_UNKNOWN_FORMAT, "import: format not known"},
    {K::String, qap::IDS_STAT_SURFACES, "statistics: surfaces"},
    {K::String, qap::IDS_STAT_PATCHES, "statistics: patches"},
    {K::String, qap::IDS_STAT_MIN, "statistics: minimum"},
    {K::String, qap::IDS_STAT_MAX, "statistics: maximum"},
    {K::String, qap::IDS_STAT_SIZE_X, "statistics: size x"},
    {K::String, qap::IDS_STAT_SIZE_Y, "statistics: size y"},
    {K::String, qap::IDS_STAT_SIZE_Z, "statistics: size z"},
    {K::String, qap::IDS_STAT_FACETS, "statistics: triangles"},
    {K::String, 12205, "export defaults: options section"},
    {K::String, 12211, "export defaults: values section"},
};

} // namespace

// Defined beside the table because its rows take their numbers from the viewer's classes. The span
// refers to the static array without copying it, so it remains valid while the program runs, and
// callers can read the rows but not change them.
std::span<const SResourceRequest> CResourceRegistry::Viewer()
{
    // The span takes its length from the array, so a row added above is included without a count
    // to adjust.
    return g_viewer;
}

} // namespace brontal
