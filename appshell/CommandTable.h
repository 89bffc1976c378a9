// The command table: one row per command of a program, read by everything
// that needs to know about a command. The main frame builds its tool bars
// from it (glyph, tool bar, texts) and binds each command to its handler or
// to the toolkit's own command; the update rule enables and greys commands
// by their rule; the pack test checks that every text a row names exists.
//
// Each program has one table (the design program's is DesignCommands()).
// Commands that both programs share take their description from
// SharedCommand() and add what is the program's own: tool bar, rule and
// handler. A new command is one new row, with its number named once beside
// the table.
#pragma once

#include "appshell/CArtwork.h"
#include "appshell/CommandIds.h"

#include "platform/Types.h"

#include <optional>
#include <span>
#include <vector>

namespace brontal {

// When a command's menu item and tool-bar button are enabled.
enum class ECommandRule : unsigned char {
    NoHandler,  // nothing carries it out yet: greyed
    Always,     // enabled
    Toolkit,    // its toolkit command decides (the document manager's rules)
    Document,   // enabled while a document is active
    TwoWindows, // enabled while two or more document windows are open
    DocumentState, // the active document's enabling table decides (greyed without one)
};

// What the rules look at.
struct SCommandState {
    bool hasDocument = false;
    int windowCount = 0; // document windows
    // The active document's enabling of a command of rule DocumentState,
    // asked with `document`; null when no document answers (greyed).
    std::optional<bool> (*documentRule)(const void* document, UINT command) = nullptr;
    const void* document = nullptr;
};

// Enabled or greyed by the rule; nothing when the toolkit's command decides.
constexpr std::optional<bool> RuleEnables(ECommandRule rule, const SCommandState& state)
{
    switch (rule) {
    case ECommandRule::NoHandler: return false;
    case ECommandRule::Always: return true;
    case ECommandRule::Toolkit: return std::nullopt;
    case ECommandRule::Document: return state.hasDocument;
    case ECommandRule::TwoWindows: return state.windowCount >= 2;
    case ECommandRule::DocumentState: return state.hasDocument; // CCommandRule asks the document
    }
    return false;
}

// What describes a command in either program.
struct SCommandInfo {
    UINT id;        // the command's number (CommandIds.h, or the program's names)
    int toolkitId;  // the toolkit's command that carries it out (wxID_NEW, ...), 0 for none
    EGlyph glyph;   // its tool-bar picture; EGlyph::None off the tool bars
    UINT textId;    // string "status-bar prompt\ntool tip"
};

// The descriptions of the commands both programs have.
std::span<const SCommandInfo> SharedCommands();
// The shared description of a command; throws std::out_of_range for a
// number that has none.
const SCommandInfo& SharedCommand(UINT id);

// A command's place on the tool bars.
struct SToolSlot {
    UINT bar = 0;            // tool-bar id, 0 for none
    bool groupStart = false; // a separator goes before it
};

// A tool bar of a program: its id and the string of its caption.
struct SToolBarInfo {
    UINT id;
    UINT captionId;
};

// A row of a program's table. TTarget is the class that handlers act on
// (the program's main frame).
template <class TTarget>
struct TCommand {
    SCommandInfo info;
    SToolSlot tool;
    ECommandRule rule = ECommandRule::NoHandler;
    // What the command does, given the target and the command's number; null
    // when the toolkit's command carries it out or nothing does yet.
    void (*handler)(TTarget&, UINT command) = nullptr;
};

template <class TTarget>
class TCommandTable {
public:
    using Row = TCommand<TTarget>;

    explicit TCommandTable(std::span<const Row> rows) : m_rows(rows) {}

    std::span<const Row> Rows() const { return m_rows; }

    // The row of a command number; null when the number is no command of
    // the program.
    const Row* Find(UINT id) const
    {
        for (const Row& row : m_rows)
            if (row.info.id == id)
                return &row;
        return nullptr;
    }

    // The buttons of a tool bar in table order, 0 for a separator.
    std::vector<int> ToolBarButtons(UINT bar) const
    {
        std::vector<int> buttons;
        for (const Row& row : m_rows) {
            if (row.tool.bar != bar)
                continue;
            if (row.tool.groupStart && !buttons.empty())
                buttons.push_back(0);
            buttons.push_back(int(row.info.id));
        }
        return buttons;
    }

private:
    std::span<const Row> m_rows;
};

} // namespace brontal
