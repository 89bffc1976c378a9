// The design program's command table against the English pack and the main
// frame's tool bars, and the rules that enable its commands.
#include "designapp/CCommandRule.h"
#include "designapp/CMainFrame.h"
#include "designapp/DesignCommands.h"
#include "appshell/CArtwork.h"

#include "platform/StringTable.h"

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace brontal;
namespace fs = std::filesystem;

namespace {

const fs::path kEnglish = fs::path(PACKS_SOURCE_DIR) / "English30";

// The English pack's strings, loaded once.
const CStringTable& EnglishStrings()
{
    static const CStringTable strings = [] {
        CStringTable table;
        table.LoadPack(kEnglish.string().c_str());
        return table;
    }();
    return strings;
}

// A command's string split into its status-bar prompt and its tool tip.
struct SPrompt {
    bool found = false;
    std::string prompt;
    std::string tip;
};

SPrompt PromptOf(UINT textId)
{
    SPrompt result;
    CString text;
    if (!EnglishStrings().Lookup(textId, text))
        return result;
    result.found = true;
    const std::string s = text.std();
    const size_t newline = s.find('\n');
    result.prompt = s.substr(0, newline);
    result.tip = newline == std::string::npos ? std::string() : s.substr(newline + 1);
    return result;
}

void CollectNumbers(wxXmlNode* node, const wxString& itemClass, std::set<UINT>& numbers)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        unsigned long number = 0;
        if (child->GetAttribute("class") == itemClass && child->GetAttribute("name").ToULong(&number))
            numbers.insert(UINT(number));
        CollectNumbers(child, itemClass, numbers);
    }
}

// The command numbers of the pack's menus: every menu item named by number.
std::set<UINT> MenuCommands()
{
    wxXmlDocument doc;
    EXPECT_TRUE(doc.Load((kEnglish / "menus.xrc").string()));
    std::set<UINT> numbers;
    if (doc.IsOk())
        CollectNumbers(doc.GetRoot(), "wxMenuItem", numbers);
    return numbers;
}

// The command numbers of the pack's accelerator tables.
std::set<UINT> AcceleratorCommands()
{
    wxXmlDocument doc;
    EXPECT_TRUE(doc.Load((kEnglish / "accelerators.xrc").string()));
    std::set<UINT> numbers;
    if (!doc.IsOk())
        return numbers;
    for (wxXmlNode* table = doc.GetRoot()->GetChildren(); table; table = table->GetNext())
        for (wxXmlNode* accel = table->GetChildren(); accel; accel = accel->GetNext()) {
            unsigned long number = 0;
            if (accel->GetType() == wxXML_ELEMENT_NODE && accel->GetName() == "accel"
                && accel->GetNodeContent().Trim().Trim(false).ToULong(&number))
                numbers.insert(UINT(number));
        }
    return numbers;
}

} // namespace

TEST(CommandTable, EveryCommandOnceWithARuleThatFitsItsHandler)
{
    std::set<UINT> seen;
    for (const CDesignCommandTable::Row& row : DesignCommands().Rows()) {
        SCOPED_TRACE(row.info.id);
        EXPECT_TRUE(seen.insert(row.info.id).second) << "twice in the table";
        EXPECT_NE(row.info.textId, 0u);
        switch (row.rule) {
        case ECommandRule::NoHandler:
            EXPECT_EQ(row.handler, nullptr);
            EXPECT_EQ(row.info.toolkitId, 0);
            break;
        case ECommandRule::Toolkit:
            EXPECT_EQ(row.handler, nullptr);
            EXPECT_NE(row.info.toolkitId, 0);
            break;
        case ECommandRule::Always:
        case ECommandRule::Document:
        case ECommandRule::TwoWindows:
        case ECommandRule::DocumentState:
            // carried out by its handler or the toolkit's command
            EXPECT_TRUE(row.handler != nullptr || row.info.toolkitId != 0);
            break;
        default:
            ADD_FAILURE() << "no enabling rule";
        }
    }
}

TEST(CommandTable, EveryToolBarCommandHasAGlyphAndATip)
{
    int buttons = 0;
    for (const CDesignCommandTable::Row& row : DesignCommands().Rows()) {
        if (row.tool.bar == 0)
            continue;
        SCOPED_TRACE(row.info.id);
        ++buttons;
        EXPECT_NE(row.info.glyph, EGlyph::None);
        EXPECT_TRUE(CArtwork::HasGlyph(row.info.glyph));
        const SPrompt text = PromptOf(row.info.textId);
        EXPECT_TRUE(text.found);
        EXPECT_FALSE(text.prompt.empty());
        EXPECT_FALSE(text.tip.empty());
    }
    EXPECT_EQ(buttons, 38);
}

TEST(CommandTable, EveryMenuCommandHasARowAndAHelpText)
{
    // The tool bars' show and hide commands are items of the context menu.
    const std::set<UINT> menus = MenuCommands();
    ASSERT_GT(menus.size(), 50u);
    for (UINT command : menus) {
        SCOPED_TRACE(command);
        const auto* row = DesignCommands().Find(command);
        ASSERT_NE(row, nullptr);
        const SPrompt text = PromptOf(row->info.textId);
        EXPECT_TRUE(text.found);
        EXPECT_FALSE(text.prompt.empty());
    }
}

TEST(CommandTable, EveryCommandThatDoesSomethingCanBeReached)
{
    // A command with a handler that no menu, tool bar or key names could
    // never be chosen (the drawing sheets' settings were such commands).
    const std::set<UINT> menus = MenuCommands();
    const std::set<UINT> keys = AcceleratorCommands();
    for (const CDesignCommandTable::Row& row : DesignCommands().Rows()) {
        // 16793 only says that a command is not available: a pack puts it
        // where a command of another edition would be. The frame adds the
        // tip of the day to the help menu itself.
        if (row.rule == ECommandRule::NoHandler || row.info.id == ID_NOT_AVAILABLE
            || row.info.id == ID_TIP_OF_THE_DAY)
            continue;
        SCOPED_TRACE(row.info.id);
        EXPECT_TRUE(menus.count(row.info.id) || keys.count(row.info.id) || row.tool.bar != 0)
            << "neither in a menu nor on a tool bar nor on a key";
    }
}

TEST(CommandTable, EveryAcceleratorNamesACommandOfTheTable)
{
    const std::set<UINT> keys = AcceleratorCommands();
    ASSERT_FALSE(keys.empty());
    for (UINT command : keys)
        EXPECT_NE(DesignCommands().Find(command), nullptr) << command;
}

TEST(CommandTable, SharedRowsHaveTheirTexts)
{
    std::set<UINT> seen;
    for (const SCommandInfo& info : SharedCommands()) {
        SCOPED_TRACE(info.id);
        EXPECT_TRUE(seen.insert(info.id).second);
        EXPECT_TRUE(PromptOf(info.textId).found);
        if (info.glyph != EGlyph::None) {
            EXPECT_TRUE(CArtwork::HasGlyph(info.glyph));
        }
    }
    EXPECT_THROW(SharedCommand(16803), std::out_of_range);
}

TEST(CommandTable, ToolBarsHoldTheirButtonsInOrder)
{
    // Bars A to E: id, caption string, buttons (0 a separator).
    const CMainFrame::SToolbarDef expected[] = {
        {400, 12030, {57600, 57601, 57603, 0, 57634, 57609, 57607, 0, 57664, 57669}},
        {401, 12032, {16800, 16804, 0, 16819, 16801, 16802, 16803, 16970, 0, 16805, 16806, 16993}},
        {402, 12031, {16005, 16006, 16007, 16008, 16010, 16011, 16012, 16009}},
        {403, 12033, {16921, 16102, 16103, 16104, 16105, 16106}},
        {404, 12034, {57648, 16115, 0, 57651, 57652, 57650, 57649}},
    };
    const auto& defs = CMainFrame::ToolbarDefs();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(defs[i].id, expected[i].id);
        EXPECT_EQ(defs[i].captionId, expected[i].captionId);
        EXPECT_EQ(defs[i].buttons, expected[i].buttons);
        CString caption;
        EXPECT_TRUE(EnglishStrings().Lookup(defs[i].captionId, caption) && !caption.IsEmpty());
    }
}

TEST(CommandTable, RulesByState)
{
    struct Case {
        ECommandRule rule;
        SCommandState state;
        std::optional<bool> enabled;
    };
    const SCommandState none{false, 0}, one{true, 1}, two{true, 2};
    const Case cases[] = {
        {ECommandRule::NoHandler, two, false}, {ECommandRule::Always, none, true},
        {ECommandRule::Toolkit, one, std::nullopt},
        {ECommandRule::Document, none, false}, {ECommandRule::Document, one, true},
        {ECommandRule::TwoWindows, none, false}, {ECommandRule::TwoWindows, one, false},
        {ECommandRule::TwoWindows, two, true}, {ECommandRule::TwoWindows, {true, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.rule) << " windows " << c.state.windowCount);
        EXPECT_EQ(RuleEnables(c.rule, c.state), c.enabled);
    }
}

TEST(CommandTable, UpdateRuleAnswersTheProgramsCommandsOnly)
{
    const SCommandState one{true, 1}, two{true, 2};
    struct Case {
        int command;
        SCommandState state;
        bool ours;
        std::optional<bool> enabled;
    };
    const Case cases[] = {
        // the print preview's Close, zoom choice, page field and the rest: not ours
        {1, one, false, std::nullopt}, {5, one, false, std::nullopt}, {8, one, false, std::nullopt},
        {10, one, false, std::nullopt}, {5000, one, false, std::nullopt}, {399, one, false, std::nullopt},
        {0, one, false, std::nullopt},
        // tile: two windows or more
        {57651, one, true, false}, {57652, one, true, false}, {57651, two, true, true}, {57652, two, true, true},
        // new window: with a document
        {57648, {false, 0}, true, false}, {57648, one, true, true},
        // the toolkit's commands decide; commands without a handler are greyed
        {57607, one, true, std::nullopt}, {57603, two, true, std::nullopt}, {16802, two, true, false},
        {57664, one, true, true},
        // the document's enabling table decides; without a document greyed
        {16803, two, true, false}, {16803, {false, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(CCommandRule::IsProgramCommand(c.command), c.ours);
        EXPECT_EQ(CCommandRule::Enables(c.command, c.state), c.enabled);
    }
}

TEST(CommandTable, DocumentStateRuleAsksTheActiveDocument)
{
    // The document allows 16803 and has no say on 16801.
    SCommandState state{true, 1};
    int asked = 0;
    static int* s_asked = nullptr;
    s_asked = &asked;
    state.document = &asked;
    state.documentRule = [](const void*, UINT command) -> std::optional<bool> {
        ++*s_asked;
        if (command == 16803)
            return true;
        return std::nullopt;
    };
    EXPECT_EQ(CCommandRule::Enables(16803, state), std::optional<bool>(true));
    EXPECT_EQ(CCommandRule::Enables(16801, state), std::optional<bool>(true));
    state.documentRule = [](const void*, UINT) -> std::optional<bool> { return false; };
    EXPECT_EQ(CCommandRule::Enables(16803, state), std::optional<bool>(false));
    state.hasDocument = false;
    EXPECT_EQ(CCommandRule::Enables(16803, state), std::optional<bool>(false));
    EXPECT_EQ(asked, 2);
}

TEST(CommandTable, KeysOfCommandsWithoutHandlerStayFree)
{
    // F1 help and Shift+F1 context help have no handler yet; Ctrl+N and F6
    // have theirs.
    EXPECT_FALSE(CCommandRule::BindsAccelerator(57670));
    EXPECT_FALSE(CCommandRule::BindsAccelerator(57669));
    EXPECT_TRUE(CCommandRule::BindsAccelerator(57600));
    EXPECT_TRUE(CCommandRule::BindsAccelerator(57680));
}
