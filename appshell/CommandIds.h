// Command numbers: the names of the commands that both programs share, and
// how a number becomes a wxWidgets id.
//
// wxWidgets takes window and menu ids below 0x7FFF only, while the
// framework's own command numbers lie at 0xE000 to 0xEFFF (57600 new, 57664
// about, 59392 tool bars, ...). Those are moved down by 0x8000 (to 0x6000 to
// 0x6FFF, clear of wxWidgets' own ids); every other number is its own id.
// Code binds and looks up commands through WxId, and language packs keep the
// original numbers: their XRC is translated when it is loaded.
//
// A number is named here once; each program names its own commands beside
// its command table (designapp/DesignCommands.h for the design program).
#pragma once

#include "platform/Types.h"

namespace brontal {

constexpr int WxId(UINT number)
{
    return number >= 0xE000 && number <= 0xEFFF ? int(number - 0x8000) : int(number);
}

constexpr UINT FromWxId(int id)
{
    return id >= 0x6000 && id <= 0x6FFF ? UINT(id) + 0x8000 : UINT(id);
}

// The framework's commands, in both programs.
enum : UINT {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616, // the recent-file list's place in the menu
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_WINDOW_TILE_VERT = 57652,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_DEFAULT_HELP = 57671,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392, // the tool-bar options
    ID_VIEW_STATUS_BAR = 59393,
};

// Commands of both programs' main frames.
enum : UINT {
    ID_VIEW_FONT = 16002,
    ID_WINDOW_SIZE_800 = 16980,
    ID_WINDOW_SIZE_1024 = 16981,
};

// Tool bars that both programs have: their control-bar ids are also the
// commands that show and hide them.
enum : UINT {
    ID_TOOLBAR_FILE = 400,
    ID_TOOLBAR_VIEW = 402,
    ID_TOOLBAR_TOOLS = 403,
    ID_TOOLBAR_WINDOW = 404,
};

} // namespace brontal
