/*
 * Keeps the viewer's commands in one table and answers questions about a command from its row. A
 * row joins the command's numbers, glyph and text with a tool-bar slot, a rule and, for some, a
 * handler that acts on the main frame. The table is built on the first call of QapCommands and
 * then shared; the enabling and key-binding queries turn the toolkit's own numbers away first and
 * look the others up in it. A command added to the table is therefore known to both queries at
 * once, while the list of dialog commands and the list of tool bars are kept separately.
 */
#include "viewer/app/QapCommands.h"

#include "viewer/app/CMainFrame.h"
#include "viewer/app/CQapApp.h"
#include "viewer/model/CQapDoc.h"

#include <wx/defs.h>

namespace qap {

namespace {

using R = ECommandRule;
using G = brontal::EGlyph;
using Row = CQapCommandTable::Row;
using brontal::SharedCommand;
using brontal::SToolSlot;

// A command of the viewer alone: its text is the string of its number.
constexpr SCommandInfo Own(UINT id, G glyph = G::None)
{
    // The 0 stands where the rows for saving name a toolkit number, so such a command has no
    // toolkit counterpart. Own(ID_VIEW_FIT, G::Fit) gives {16106, 0, G::Fit, 16106}: the number
    // serves as command and as text.
    return {id, 0, glyph, id};
}

// Null when no application object exists or it is of another class; the handlers that use it test
// for that and then do nothing.
CQapApp* App()
{
    return dynamic_cast<CQapApp*>(wxTheApp);
}

// One handler for the five tool-bar rows: it relies on a bar's command number being its
// control-bar id as well, so the number received is passed straight on.
void ToggleToolBar(CMainFrame& frame, UINT bar) { frame.ToggleToolBar(bar); }

// Pairs a bar's id with the string number of its caption. The caption numbers are also listed in
// QapResources.cpp, so a new bar needs an entry there too.
constexpr SToolBarInfo kToolBars[] = {
    {ID_TOOLBAR_FILE, 12030},
    {ID_TOOLBAR_VIEW, 12031},
    {ID_TOOLBAR_TOOLS, 12033},
    {ID_TOOLBAR_SELECT, 12034},
    {ID_TOOLBAR_GEOMETRY, 12035},
};

// The document's commands that open one of the dialogs of the viewer's
// dialog library.
constexpr UINT kDialogCommands[] = {
    ID_TRANSLATE, ID_SCALE, ID_MIRROR, ID_ROTATE, ID_GRID_SNAP, ID_SETTINGS, ID_EXPORT_OPTIONS,
};

// True for numbers that belong to wxWidgets: its reserved range, and zero or below, where its
// automatically generated ids lie. The viewer's own numbers, such as 406 or 16106, fall outside.
bool IsToolkitId(int command)
{
    return command <= 0 || (command >= wxID_LOWEST && command <= wxID_HIGHEST);
}

} // namespace

// The reference stays valid until the program ends, so callers may keep it or pointers to rows
// found in it.
const CQapCommandTable& QapCommands()
{
    const SToolSlot A{ID_TOOLBAR_FILE}, B{ID_TOOLBAR_VIEW}, C{ID_TOOLBAR_TOOLS}, D{ID_TOOLBAR_SELECT},
        E{ID_TOOLBAR_GEOMETRY};
    // Same bar, but with the flag that begins a new group of buttons: ID_VIEW_STEREO, for example,
    // is set apart from the display modes before it on bar 402.
    auto group = [](SToolSlot slot) { return SToolSlot{slot.bar, true}; };
    // An empty slot {} keeps a command off the tool bars. Rows without a function are carried out
    // elsewhere, by the toolkit or by the active view and its document, or not at all when the
    // rule is NoHandler. The rows are static like the table built from them, so both last equally
    // long.
    static const Row rows[] = {
        // tool bar 400: files, output, help
        {SharedCommand(brontal::ID_FILE_NEW), A, R::Toolkit},
        {SharedCommand(brontal::ID_FILE_OPEN), A, R::Toolkit},
        {{brontal::ID_FILE_SAVE, wxID_SAVE, G::Save, brontal::ID_FILE_SAVE}, A, R::Toolkit},
        {SharedCommand(brontal::ID_EDIT_COPY), group(A), R::Document,
         [](CMainFrame& frame, UINT) { frame.CopyPicture(); }},
        {SharedCommand(brontal::ID_FILE_PRINT), A, R::Document},        // the view prints
        {SharedCommand(brontal::ID_APP_ABOUT), group(A), R::Always,
         [](CMainFrame&, UINT) { if (CQapApp* app = App()) app->ShowAbout(); }},
        // tool bar 402: display modes and projections
        {Own(ID_MODE_WIREFRAME, G::Wireframe), B, R::Document},
        {Own(ID_MODE_SHADED, G::Shaded), B, R::Document},
        {Own(ID_MODE_MESH, G::MeshWireframe), B, R::Document},
        {Own(ID_MODE_SHADED_WIRE, G::ShadedWireframe), B, R::Document},
        {Own(ID_VIEW_STEREO, G::Stereo), group(B), R::Document},
        {Own(ID_VIEW_CENTRAL, G::CentralProjection), B, R::Document},
        {Own(ID_VIEW_STEREO_SHEET, G::StereoSheet), B, R::Document},
        // tool bar 403: navigation
        {Own(ID_VIEW_DYNAMIC, G::Dynamic), C, R::Document},
        {Own(ID_VIEW_STEREO_ADJUST, G::StereoAdjust), C, R::Document},
        {Own(ID_VIEW_ZOOM_BOX, G::ZoomBox), group(C), R::Document},
        {Own(ID_VIEW_ZOOM_BACK, G::ZoomBack), C, R::Document},
        {Own(ID_VIEW_CENTRE, G::CentreOnPoint), C, R::Document},
        {Own(ID_VIEW_FIT, G::Fit), C, R::Document},
        {Own(ID_VIEW_PERSPECTIVE, G::Perspective), group(C), R::Document},
        // tool bar 404: picking and selection
        {Own(ID_PICK_PREVIOUS, G::PickPrevious), D, R::Document},
        {Own(ID_PICK_NEXT, G::PickNext), D, R::Document},
        {Own(ID_ADD_PICKED, G::AddPicked), D, R::Document},
        {Own(ID_REMOVE_PICKED, G::RemovePicked), D, R::Document},
        {Own(ID_SELECT_ALL, G::SelectAll), group(D), R::Document},
        {Own(ID_CLEAR_SELECTION, G::ClearSelection), D, R::Document},
        {Own(ID_DELETE_SELECTED, G::Delete), group(D), R::Document},
        {Own(ID_STATISTICS, G::Statistics), group(D), R::Document},
        // tool bar 406 (left): geometry
        {Own(ID_IMPORT_CAD, G::Import), E, R::Document},
        {Own(ID_TRANSLATE, G::Translate), group(E), R::Document},
        {Own(ID_ROTATE, G::Rotate), E, R::Document},
        {Own(ID_SCALE, G::Scale), E, R::Document},
        {Own(ID_MIRROR, G::Mirror), E, R::Document},
        {Own(ID_FLIP_NORMALS, G::FlipNormals), group(E), R::Document},
        {Own(ID_RESET_TRIM_LOOPS, G::ResetTrimLoops), E, R::Document},
        {Own(ID_COLOR_SELECTION, G::ColourSelection), E, R::Document},
        {Own(ID_GRID_SNAP, G::GridSnap), group(E), R::Document},
        {Own(ID_SETTINGS, G::Settings), E, R::Document},
        // file
        {SharedCommand(brontal::ID_FILE_CLOSE), {}, R::Toolkit},
        {{brontal::ID_FILE_SAVE_AS, wxID_SAVEAS, G::None, brontal::ID_FILE_SAVE_AS}, {}, R::Toolkit},
        {Own(ID_EXPORT_OPTIONS), {}, R::Document},
        {Own(ID_VIEW_EXPORT_BITMAP), {}, R::Document, [](CMainFrame& frame, UINT) { frame.ExportBitmap(); }},
        {SharedCommand(brontal::ID_FILE_PRINT_PREVIEW), {}, R::Toolkit}, // the view's printout in the toolkit's preview
        {SharedCommand(brontal::ID_FILE_PRINT_SETUP), {}, R::Toolkit},
        {SharedCommand(brontal::ID_FILE_MRU_FILE1), {}, R::NoHandler},
        {SharedCommand(brontal::ID_APP_EXIT), {}, R::Toolkit},
        // view
        {SharedCommand(brontal::ID_VIEW_FONT), {}, R::Always, [](CMainFrame& frame, UINT) { frame.ChooseFont(); }},
        {Own(ID_COLOR_SETUPS), {}, R::Always, [](CMainFrame& frame, UINT) { frame.ColorSetups(); }},
        {SharedCommand(brontal::ID_TOOLBAR_FILE), {}, R::Always, ToggleToolBar},
        {SharedCommand(brontal::ID_TOOLBAR_VIEW), {}, R::Always, ToggleToolBar},
        {SharedCommand(brontal::ID_TOOLBAR_TOOLS), {}, R::Always, ToggleToolBar},
        {Own(ID_TOOLBAR_SELECT), {}, R::Always, ToggleToolBar},
        {Own(ID_TOOLBAR_GEOMETRY), {}, R::Always, ToggleToolBar},
        {SharedCommand(brontal::ID_VIEW_TOOLBAR), {}, R::Always,
         [](CMainFrame& frame, UINT) { frame.ShowToolbarOptions(); }},
        {SharedCommand(brontal::ID_VIEW_STATUS_BAR), {}, R::Always,
         [](CMainFrame& frame, UINT) { frame.ToggleStatusBar(); }},
        // window
        {SharedCommand(brontal::ID_WINDOW_NEW), {}, R::Document, [](CMainFrame& frame, UINT) { frame.NewWindow(); }},
        {Own(ID_VIEW_CLOSE), {}, R::Document},
        {SharedCommand(brontal::ID_WINDOW_TILE_HORZ), {}, R::TwoWindows,
         [](CMainFrame& frame, UINT) { frame.Tile(wxHORIZONTAL); }},
        {SharedCommand(brontal::ID_WINDOW_TILE_VERT), {}, R::TwoWindows,
         [](CMainFrame& frame, UINT) { frame.Tile(wxVERTICAL); }},
        {SharedCommand(brontal::ID_NEXT_PANE), {}, R::Always,
         [](CMainFrame& frame, UINT) { frame.ActivateNext(); }},
        {SharedCommand(brontal::ID_PREV_PANE), {}, R::Always,
         [](CMainFrame& frame, UINT) { frame.ActivatePrevious(); }},
        {SharedCommand(brontal::ID_WINDOW_SIZE_800), {}, R::Always,
         [](CMainFrame& frame, UINT) { frame.SetWindowSize(800, 600); }},
        {SharedCommand(brontal::ID_WINDOW_SIZE_1024), {}, R::Always,
         [](CMainFrame& frame, UINT) { frame.SetWindowSize(1024, 768); }},
        // help
        {Own(ID_SUPPORT_MESSAGE), {}, R::Always,
         [](CMainFrame&, UINT) { if (CQapApp* app = App()) app->ShowSupportMessage(); }},
        {SharedCommand(brontal::ID_HELP_FINDER), {}, R::NoHandler},
        {SharedCommand(brontal::ID_CONTEXT_HELP), {}, R::NoHandler},
        {SharedCommand(brontal::ID_HELP), {}, R::NoHandler},
        {SharedCommand(brontal::ID_DEFAULT_HELP), {}, R::NoHandler},
    };
    static const CQapCommandTable table(rows);
    return table;
}

std::span<const SToolBarInfo> QapToolBars()
{
    return kToolBars;
}

// A command that opens one of these dialogs must be entered in kDialogCommands by hand, since its
// table row does not show it; numbers not listed there, such as ID_STATISTICS, give false.
bool NeedsDocumentDialogs(UINT command)
{
    for (UINT id : kDialogCommands)
        if (id == command)
            return true;
    return false;
}

// The result has three states: true enables, false greys, and an empty value leaves the decision
// to somebody else.
std::optional<bool> QapCommandEnables(int command, const brontal::SCommandState& state)
{
    // Tested before the conversion to UINT below, which would turn a negative id into a large
    // positive number.
    if (IsToolkitId(command))
        return std::nullopt;
    const auto* row = QapCommands().Find(UINT(command));
    // The rule itself may also give an empty value, which is passed on unchanged; a number without
    // a row gives one too.
    return row ? brontal::RuleEnables(row->rule, state) : std::nullopt;
}

// Differs from the enabling query in that it ignores the current state: a command that is greyed
// at the moment still counts as having a handler.
bool QapCommandHasHandler(int command)
{
    // Toolkit numbers are taken as handled without a look-up, so keys for them can be bound
    // although they need not be in the table.
    if (IsToolkitId(command))
        return true;
    const auto* row = QapCommands().Find(UINT(command));
    // The rule is tested, not the row's function: ID_VIEW_FIT has no function but is served by the
    // view, so it gives true, whereas ID_HELP_FINDER has the rule NoHandler and gives false, as
    // does an unknown number.
    return row && row->rule != ECommandRule::NoHandler;
}

} // namespace qap
