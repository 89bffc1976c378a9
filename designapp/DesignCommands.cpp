/*
 * Sets up the design program's commands as rows of a table, each joining a command's description,
 * its place on a tool bar, the rule for enabling it and the function that runs it. Each handler
 * gets the main frame and the command's number, so one function can serve many rows. Most pass the
 * number on to the active document or view, and others call the frame or the application. Rows
 * with the rule Toolkit or NoHandler name no function. The table is built on the first call of
 * DesignCommands, and later calls give the same object.
 */
#include "designapp/DesignCommands.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalView.h"
#include "designapp/CMainFrame.h"

namespace brontal {

namespace {

using R = ECommandRule;
using G = EGlyph;
using Row = CDesignCommandTable::Row;

// A command of the design program alone: its text is the string of its
// number.
constexpr SCommandInfo Own(UINT id, EGlyph glyph = G::None)
{
    // The number goes in twice, first for the command and last for its text, so a new command
    // needs a string of the same number in the language pack. The rows that leave out the glyph
    // are those without a tool bar button.
    return {id, 0, glyph, id};
}

// The cast gives null when there is no application object or it is of another class, so the
// handlers for the about box, the tip of the day and the support message test the result before
// they use it.
CBrontalApp* App()
{
    return dynamic_cast<CBrontalApp*>(wxTheApp);
}

// Works for all five bars because a bar's window id is also the number of the command that shows
// or hides it: the handler's number can be passed straight on as the bar.
void ToggleToolBar(CMainFrame& frame, UINT bar) { frame.ToggleToolBar(bar); }

// A command of the design document: the active document runs it.
void DocumentCommand(CMainFrame&, UINT command)
{
    // The document is looked up when the command runs, not when the table is built, so the same
    // row serves whichever document is active at that moment. With none active the command does
    // nothing. The frame is not needed, but the parameter must stay for the function to fit the
    // table's handler type.
    if (CBrontalDoc* doc = CBrontalDoc::GetActive())
        doc->Model().OnCommand(command);
}

// A command of the active document window's view.
void ViewCommand(CMainFrame&, UINT command)
{
    // As with DocumentCommand, the target is found at the time of the call and a missing one is
    // ignored. The view receives the bare number and has to tell the commands apart itself.
    // Besides the view modes and the zoom commands, copying, the font and closing the window also
    // arrive this way.
    if (CBrontalView* view = CBrontalView::GetActive())
        view->OnViewCommand(command);
}

// A shared command that the toolkit's command carries out here.
constexpr SCommandInfo ByToolkit(SCommandInfo info, int toolkitId)
{
    // The description is passed by value, so only this copy gets the toolkit's id and the shared
    // command's own description stays as it was. Saving and saving under a new name use this, with
    // wxID_SAVE and wxID_SAVEAS; the command keeps its own number beside the toolkit's.
    info.toolkitId = toolkitId;
    return info;
}

// Tool bars A to E: id and caption string.
constexpr SToolBarInfo kToolBars[] = {
    {ID_TOOLBAR_FILE, 12030},
    {ID_TOOLBAR_DESIGN, 12032},
    {ID_TOOLBAR_VIEW, 12031},
    {ID_TOOLBAR_TOOLS, 12033},
    {ID_TOOLBAR_WINDOW, 12034},
};

} // namespace

// The table. Tool-bar buttons appear in the order of their rows; menus and
// accelerators come from the language pack and name commands by number.
const CDesignCommandTable& DesignCommands()
{
    // Short names for the slots, to keep the rows readable; each is a bar's id with the rest left
    // at its default. A row with {} in this place has no button and is reached from menus or
    // accelerators only. These locals are needed only while the rows are first built.
    const SToolSlot A{ID_TOOLBAR_FILE}, B{ID_TOOLBAR_DESIGN}, C{ID_TOOLBAR_VIEW}, D{ID_TOOLBAR_TOOLS},
        E{ID_TOOLBAR_WINDOW};
    // Gives a new slot for the same bar with the second member set, and leaves the slot passed in
    // unchanged for the rows after it. On tool bar A, for example, the rows for ID_EDIT_COPY and
    // ID_APP_ABOUT carry the mark and the two print rows between them do not.
    auto group = [](SToolSlot slot) { return SToolSlot{slot.bar, true}; };
    // Static, so that the array lasts as long as the table made from it. A tool bar's id can occur
    // here in two roles: in the slot it says where a button sits, and as the command of a row it
    // toggles that bar. The toggle for ID_TOOLBAR_DESIGN is made with Own, unlike the other four,
    // because that number is declared in this program's header. Commands with NoHandler keep their
    // rows so that their menu items and buttons have a description and show greyed. When a row is
    // moved, only its order relative to rows of the same bar affects the buttons.
    static const Row rows[] = {
        // tool bar A
        {SharedCommand(ID_FILE_NEW), A, R::Toolkit},
        {SharedCommand(ID_FILE_OPEN), A, R::Toolkit},
        {ByToolkit(SharedCommand(ID_FILE_SAVE), wxID_SAVE), A, R::Toolkit},
        {SharedCommand(ID_EDIT_COPY), group(A), R::Document, ViewCommand},
        {SharedCommand(ID_FILE_PRINT_PREVIEW), A, R::Toolkit},
        {SharedCommand(ID_FILE_PRINT), A, R::Toolkit},
        {SharedCommand(ID_APP_ABOUT), group(A), R::Always,
         [](CMainFrame&, UINT) { if (CBrontalApp* app = App()) app->ShowAbout(); }},
        {SharedCommand(ID_CONTEXT_HELP), A, R::NoHandler},
        // tool bar B: the document's commands; those whose dialog does not
        // exist yet stay greyed (no handler)
        {Own(ID_FINISHED_PRODUCT, G::FinishedProduct), B, R::DocumentState, DocumentCommand},
        {Own(ID_STARTING_MATERIAL, G::StartingMaterial), B, R::DocumentState, DocumentCommand},
        {Own(ID_PROCESS_CONTROL, G::ProcessControl), group(B), R::DocumentState, DocumentCommand},
        {Own(ID_POSITION_SEQUENCE, G::PositionSequence), B, R::DocumentState, DocumentCommand},
        {Own(ID_EDIT_GROOVE, G::GrooveEditor), B, R::DocumentState, DocumentCommand},
        {Own(ID_GENERATE, G::Generate), B, R::DocumentState, DocumentCommand},
        {Own(ID_SURFACE_CHECK, G::SurfaceCheck), B, R::DocumentState, DocumentCommand},
        {Own(ID_LIMIT_REDUCTION, G::LimitReduction), group(B), R::DocumentState, DocumentCommand},
        {Own(ID_ROLL_SEGMENTS, G::RollSegments), B, R::DocumentState, DocumentCommand},
        {Own(ID_FIRST_CONTACT, G::FirstContact), B, R::DocumentState, DocumentCommand},
        // tool bar C: view modes
        {Own(ID_MODE_FINISHED_PRODUCT, G::ProductLength), C, R::Document, ViewCommand},
        {Own(ID_MODE_PASS_ROWS, G::PassRows), C, R::Document, ViewCommand},
        {Own(ID_MODE_PRODUCTS_3D, G::Products3D), C, R::Document, ViewCommand},
        {Own(ID_MODE_ROLL_SEGMENTS_3D, G::RollSegments3D), C, R::Document, ViewCommand},
        {Own(ID_MODE_TEMPLATES, G::Templates), C, R::Document, ViewCommand},
        {Own(ID_MODE_TABLES, G::Tables), C, R::Document, ViewCommand},
        {Own(ID_MODE_IMPORTED, G::ImportedGeometry), C, R::Document, ViewCommand},
        {Own(ID_MODE_MASS_CHART, G::MassChart), C, R::Document, ViewCommand},
        // tool bar D: view interactions
        {Own(ID_VIEW_DRAG, G::Drag), D, R::Document, ViewCommand},
        {Own(ID_VIEW_PERSPECTIVE, G::Perspective), D, R::Document, ViewCommand},
        {Own(ID_VIEW_ZOOM_BOX, G::ZoomBox), D, R::Document, ViewCommand},
        {Own(ID_VIEW_ZOOM_BACK, G::ZoomBack), D, R::Document, ViewCommand},
        {Own(ID_VIEW_CENTRE, G::CentreOnPoint), D, R::Document, ViewCommand},
        {Own(ID_VIEW_FIT, G::Fit), D, R::Document, ViewCommand},
        // tool bar E: windows
        {SharedCommand(ID_WINDOW_NEW), E, R::Document, [](CMainFrame& frame, UINT) { frame.NewWindow(); }},
        {Own(ID_WINDOW_CLOSE, G::CloseWindow), E, R::Document, ViewCommand},
        {SharedCommand(ID_WINDOW_TILE_HORZ), group(E), R::TwoWindows,
         [](CMainFrame& frame, UINT) { frame.Tile(wxHORIZONTAL); }},
        {SharedCommand(ID_WINDOW_TILE_VERT), E, R::TwoWindows,
         [](CMainFrame& frame, UINT) { frame.Tile(wxVERTICAL); }},
        {SharedCommand(ID_WINDOW_CASCADE), E, R::NoHandler},
        {SharedCommand(ID_WINDOW_ARRANGE), E, R::NoHandler},
        // file
        {SharedCommand(ID_FILE_CLOSE), {}, R::Toolkit},
        {ByToolkit(SharedCommand(ID_FILE_SAVE_AS), wxID_SAVEAS), {}, R::Toolkit},
        {Own(ID_CAD_IMPORT), {}, R::DocumentState, DocumentCommand},
        {Own(ID_EXPORT_3D), {}, R::DocumentState, DocumentCommand},
        {SharedCommand(ID_FILE_PRINT_SETUP), {}, R::Toolkit},
        {SharedCommand(ID_FILE_MRU_FILE1), {}, R::NoHandler}, // the empty list's greyed item
        {SharedCommand(ID_APP_EXIT), {}, R::Toolkit},
        // the document's further commands
        {Own(ID_DERIVE_MASS), {}, R::Document, DocumentCommand},
        {Own(ID_MASS_LIST), {}, R::Document, DocumentCommand},
        {Own(ID_NOT_AVAILABLE), {}, R::Document, DocumentCommand},
        {Own(ID_MASS_STANDARD), {}, R::Document, DocumentCommand},
        {Own(ID_RECOMPUTE_MASS), {}, R::Document, DocumentCommand},
        {Own(ID_DRAWING_LAYOUT), {}, R::DocumentState, DocumentCommand},
        {Own(ID_TITLE_BLOCK), {}, R::DocumentState, DocumentCommand},
        {Own(ID_EXCHANGE_INTERFACE), {}, R::DocumentState, DocumentCommand},
        {Own(ID_EXPORT_TEMPLATES_IGES), {}, R::DocumentState, DocumentCommand},
        {Own(ID_MASS_POLYGON), {}, R::Document, DocumentCommand},
        // edit
        {SharedCommand(ID_EDIT_CUT), {}, R::NoHandler},
        {SharedCommand(ID_EDIT_PASTE), {}, R::NoHandler},
        {SharedCommand(ID_EDIT_UNDO), {}, R::NoHandler},
        // view
        {SharedCommand(ID_VIEW_FONT), {}, R::Document, ViewCommand},
        {Own(ID_CHART_POLYGON), {}, R::Document, ViewCommand},
        {SharedCommand(ID_TOOLBAR_FILE), {}, R::Always, ToggleToolBar},
        {Own(ID_TOOLBAR_DESIGN), {}, R::Always, ToggleToolBar},
        {SharedCommand(ID_TOOLBAR_VIEW), {}, R::Always, ToggleToolBar},
        {SharedCommand(ID_TOOLBAR_TOOLS), {}, R::Always, ToggleToolBar},
        {SharedCommand(ID_TOOLBAR_WINDOW), {}, R::Always, ToggleToolBar},
        {SharedCommand(ID_VIEW_TOOLBAR), {}, R::Always, [](CMainFrame& frame, UINT) { frame.ShowToolbarOptions(); }},
        {SharedCommand(ID_VIEW_STATUS_BAR), {}, R::Always, [](CMainFrame& frame, UINT) { frame.ToggleStatusBar(); }},
        // window
        {SharedCommand(ID_NEXT_PANE), {}, R::Always, [](CMainFrame& frame, UINT) { frame.ActivateNext(); }},
        {SharedCommand(ID_PREV_PANE), {}, R::Always, [](CMainFrame& frame, UINT) { frame.ActivatePrevious(); }},
        {SharedCommand(ID_WINDOW_SIZE_800), {}, R::Always,
         [](CMainFrame& frame, UINT) { frame.SetWindowSize(800, 600); }},
        {SharedCommand(ID_WINDOW_SIZE_1024), {}, R::Always,
         [](CMainFrame& frame, UINT) { frame.SetWindowSize(1024, 768); }},
        // help
        {Own(ID_TIP_OF_THE_DAY), {}, R::Always,
         [](CMainFrame&, UINT) { if (CBrontalApp* app = App()) app->ShowTipOfTheDay(); }},
        {Own(ID_SUPPORT_MESSAGE), {}, R::Always,
         [](CMainFrame&, UINT) { if (CBrontalApp* app = App()) app->ShowSupportMessage(); }},
        // no help yet: greyed, and F1 and Shift+F1 stay free
        {SharedCommand(ID_HELP_FINDER), {}, R::NoHandler},
        {SharedCommand(ID_HELP), {}, R::NoHandler},
        {SharedCommand(ID_DEFAULT_HELP), {}, R::NoHandler},
    };
    // Made after the rows, which it needs complete, and only once: C++ runs the initialiser of a
    // local static on the first pass through it. References handed out earlier therefore stay
    // valid, and callers need not keep a copy.
    static const CDesignCommandTable table(rows);
    return table;
}

// The span looks at a constant array that exists for the whole run, so callers may keep it.
// Captions are paired with their bars by hand and cannot be computed from the place in the list:
// the second bar has string 12032 and the third 12031. A new bar needs an entry here as well as
// rows that use its id as their slot.
std::span<const SToolBarInfo> DesignToolBars()
{
    return kToolBars;
}

} // namespace brontal
