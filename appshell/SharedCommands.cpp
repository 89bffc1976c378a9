// The descriptions of the commands that both programs have: the framework's
// commands and those of the main frames.
#include "appshell/CommandTable.h"

#include <wx/defs.h>

#include <stdexcept>
#include <string>

namespace brontal {

namespace {

using G = EGlyph;

// The first and last places of each row hold the same command number. The second place holds a
// stock wxWidgets id, or 0 for a row that names none, and the third a glyph or G::None.
// SharedCommand takes the first row that matches, so a number entered twice would leave its later
// row out of reach there.
constexpr SCommandInfo kShared[] = {
    // file
    {ID_FILE_NEW, wxID_NEW, G::New, ID_FILE_NEW},
    {ID_FILE_OPEN, wxID_OPEN, G::Open, ID_FILE_OPEN},
    {ID_FILE_CLOSE, wxID_CLOSE, G::None, ID_FILE_CLOSE},
    {ID_FILE_SAVE, 0, G::Save, ID_FILE_SAVE},
    {ID_FILE_SAVE_AS, 0, G::None, ID_FILE_SAVE_AS},
    {ID_FILE_PRINT_SETUP, wxID_PRINT_SETUP, G::None, ID_FILE_PRINT_SETUP},
    {ID_FILE_PRINT, wxID_PRINT, G::Print, ID_FILE_PRINT},
    {ID_FILE_PRINT_PREVIEW, wxID_PREVIEW, G::PrintPreview, ID_FILE_PRINT_PREVIEW},
    {ID_FILE_MRU_FILE1, 0, G::None, ID_FILE_MRU_FILE1},
    {ID_APP_EXIT, wxID_EXIT, G::None, ID_APP_EXIT},
    // edit
    {ID_EDIT_COPY, 0, G::Copy, ID_EDIT_COPY},
    {ID_EDIT_CUT, 0, G::None, ID_EDIT_CUT},
    {ID_EDIT_PASTE, 0, G::None, ID_EDIT_PASTE},
    {ID_EDIT_UNDO, 0, G::None, ID_EDIT_UNDO},
    // view
    {ID_VIEW_FONT, 0, G::None, ID_VIEW_FONT},
    {ID_VIEW_TOOLBAR, 0, G::None, ID_VIEW_TOOLBAR},
    {ID_VIEW_STATUS_BAR, 0, G::None, ID_VIEW_STATUS_BAR},
    {ID_TOOLBAR_FILE, 0, G::None, ID_TOOLBAR_FILE},
    {ID_TOOLBAR_VIEW, 0, G::None, ID_TOOLBAR_VIEW},
    {ID_TOOLBAR_TOOLS, 0, G::None, ID_TOOLBAR_TOOLS},
    {ID_TOOLBAR_WINDOW, 0, G::None, ID_TOOLBAR_WINDOW},
    // window
    {ID_WINDOW_NEW, 0, G::NewWindow, ID_WINDOW_NEW},
    {ID_WINDOW_ARRANGE, 0, G::ArrangeIcons, ID_WINDOW_ARRANGE},
    {ID_WINDOW_CASCADE, 0, G::Cascade, ID_WINDOW_CASCADE},
    {ID_WINDOW_TILE_HORZ, 0, G::TileHorizontally, ID_WINDOW_TILE_HORZ},
    {ID_WINDOW_TILE_VERT, 0, G::TileVertically, ID_WINDOW_TILE_VERT},
    {ID_NEXT_PANE, 0, G::None, ID_NEXT_PANE},
    {ID_PREV_PANE, 0, G::None, ID_PREV_PANE},
    {ID_WINDOW_SIZE_800, 0, G::None, ID_WINDOW_SIZE_800},
    {ID_WINDOW_SIZE_1024, 0, G::None, ID_WINDOW_SIZE_1024},
    // help
    {ID_APP_ABOUT, 0, G::About, ID_APP_ABOUT},
    {ID_HELP_FINDER, 0, G::None, ID_HELP_FINDER},
    {ID_CONTEXT_HELP, 0, G::ContextHelp, ID_CONTEXT_HELP},
    {ID_HELP, 0, G::None, ID_HELP},
    {ID_DEFAULT_HELP, 0, G::None, ID_DEFAULT_HELP},
};

} // namespace

// Gives a view of the whole table in row order. The span copies nothing and stays valid while the
// program runs, because the table has static storage.
std::span<const SCommandInfo> SharedCommands()
{
    return kShared;
}

// Scans the table from the front and returns a reference into it, so the result may be kept as
// long as the program runs. A number without a row is an error here, not an empty answer: a caller
// that is unsure must be ready to catch the exception.
const SCommandInfo& SharedCommand(UINT id)
{
    for (const SCommandInfo& info : kShared)
        if (info.id == id)
            return info;
    // Reached only when no row matched; the text shows the number in decimal, not the name of its
    // constant.
    throw std::out_of_range("no shared command " + std::to_string(id));
}

} // namespace brontal
