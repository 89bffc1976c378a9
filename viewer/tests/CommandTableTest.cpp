// The viewer's command table against its English pack and its tool bars,
// and the pack's coverage of every resource the viewer asks for.
#include "appshell/CArtwork.h"
#include "appshell/CResourceRegistry.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/QapCommands.h"

#include "platform/StringTable.h"

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <set>
#include <string>

using namespace qap;
using brontal::CArtwork;
using brontal::EGlyph;
namespace fs = std::filesystem;

namespace {

const fs::path kEnglish = fs::path(PACKS_SOURCE_DIR) / "Englisht20";

// Loads the English pack on first use and shares the table between tests. The load result is not
// checked here; EnglishPackHoldsEveryRequestedResource asserts it on a table of its own.
const CStringTable& Strings()
{
    static const CStringTable strings = [] {
        CStringTable table;
        table.LoadPack(kEnglish.string().c_str());
        return table;
    }();
    return strings;
}

// A command's text, cut at its first newline into the prompt before it and the tip after it. A
// text without a newline is all prompt, and found tells a missing text from an empty one.
struct SPrompt {
    bool found = false;
    std::string prompt, tip;
};

SPrompt PromptOf(UINT id)
{
    SPrompt p;
    CString text;
    if (!Strings().Lookup(id, text))
        return p;
    p.found = true;
    const std::string s = text.std();
    const size_t nl = s.find('\n');
    p.prompt = s.substr(0, nl);
    p.tip = nl == std::string::npos ? std::string() : s.substr(nl + 1);
    return p;
}

// Walks the tree below the node depth first and gathers command numbers from two places: the name
// of a wxMenuItem object and the content of an accel element. The node itself is not examined.
void Collect(wxXmlNode* node, std::set<UINT>& numbers)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        unsigned long number = 0;
        // ToULong succeeds only when the whole string is a number, so items with a symbolic name
        // or none are passed over.
        if (child->GetAttribute("class") == "wxMenuItem" && child->GetAttribute("name").ToULong(&number))
            numbers.insert(UINT(number));
        // Trim cuts the right end and Trim(false) the left; a blank left behind the number would
        // make ToULong fail and the key go unchecked.
        if (child->GetName() == "accel" && child->GetNodeContent().Trim().Trim(false).ToULong(&number))
            numbers.insert(UINT(number));
        Collect(child, numbers);
    }
}

std::set<UINT> Numbers(const char* file)
{
    wxXmlDocument doc;
    // EXPECT, not ASSERT, because googletest's fatal checks need a function that returns void. A
    // file that does not load fails the test here and gives an empty set.
    EXPECT_TRUE(doc.Load((kEnglish / file).string())) << file;
    std::set<UINT> numbers;
    if (doc.IsOk())
        Collect(doc.GetRoot(), numbers);
    return numbers;
}

} // namespace

TEST(QapCommandTable, EveryCommandOnceWithARuleThatFitsItsHandler)
{
    std::set<UINT> seen;
    for (const CQapCommandTable::Row& row : QapCommands().Rows()) {
        SCOPED_TRACE(row.info.id);
        EXPECT_TRUE(seen.insert(row.info.id).second) << "twice in the table";
        const SPrompt text = PromptOf(row.info.textId);
        EXPECT_TRUE(text.found);
        EXPECT_FALSE(text.prompt.empty());
        // What a rule demands of its row: NoHandler and Toolkit have no handler, Toolkit names a
        // toolkit id, and Always and TwoWindows need at least one of the two.
        if (row.rule == ECommandRule::NoHandler || row.rule == ECommandRule::Toolkit) {
            EXPECT_EQ(row.handler, nullptr);
        }
        if (row.rule == ECommandRule::Toolkit) {
            EXPECT_NE(row.info.toolkitId, 0);
        }
        if (row.rule == ECommandRule::Always || row.rule == ECommandRule::TwoWindows) {
            EXPECT_TRUE(row.handler != nullptr || row.info.toolkitId != 0);
        }
    }
    // The document's dialog commands go to the document; the colour setups
    // and the picture output are the frame's own; the view prints, and the
    // toolkit's preview shows the view's printout.
    for (UINT id : {15006u, 15007u, 15008u, 15009u, 15044u, 15045u, 15046u})
        EXPECT_EQ(QapCommands().Find(id)->rule, ECommandRule::Document) << id;
    EXPECT_EQ(QapCommands().Find(15043u)->rule, ECommandRule::Always);
    EXPECT_NE(QapCommands().Find(15043u)->handler, nullptr);
    for (UINT id : {16116u, 57634u}) {
        EXPECT_EQ(QapCommands().Find(id)->rule, ECommandRule::Document) << id;
        EXPECT_NE(QapCommands().Find(id)->handler, nullptr) << id;
    }
    EXPECT_EQ(QapCommands().Find(57607u)->rule, ECommandRule::Document);
    EXPECT_EQ(QapCommands().Find(57609u)->rule, ECommandRule::Toolkit);
}

TEST(QapCommandTable, EveryToolBarCommandHasItsPicturesAndATip)
{
    int buttons = 0;
    for (const CQapCommandTable::Row& row : QapCommands().Rows()) {
        if (row.tool.bar == 0)
            continue;
        SCOPED_TRACE(row.info.id);
        ++buttons;
        EXPECT_TRUE(CArtwork::HasGlyph(row.info.glyph));
        const SPrompt text = PromptOf(row.info.textId);
        EXPECT_FALSE(text.tip.empty());
    }
    // The fixed total catches a row that lost its bar number, which the loop would skip. It has to
    // change with each button added or removed.
    EXPECT_EQ(buttons, 38);
}

TEST(QapCommandTable, FiveBarsWithTheirCaptions)
{
    const auto& defs = CMainFrame::ToolbarDefs();
    // Both arrays run in step with ToolbarDefs(), so the order of the bars is fixed as well: the
    // third is bar 403 with caption 12033.
    const UINT ids[5] = {400, 402, 403, 404, 406};
    const UINT captions[5] = {12030, 12031, 12033, 12034, 12035};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(defs[i].id, ids[i]);
        EXPECT_EQ(defs[i].captionId, captions[i]);
        EXPECT_FALSE(defs[i].buttons.empty());
        EXPECT_NE(defs[i].buttons.front(), 0);
        CString caption;
        EXPECT_TRUE(Strings().Lookup(captions[i], caption) && !caption.IsEmpty());
    }
}

TEST(QapCommandTable, EveryMenuItemAndKeyNamesARow)
{
    const std::set<UINT> menus = Numbers("menus.xrc");
    // Without this floor the loop below would pass with little or nothing to check if Collect no
    // longer recognised the menu items.
    ASSERT_GT(menus.size(), 50u);
    for (UINT command : menus)
        EXPECT_NE(QapCommands().Find(command), nullptr) << "menu item " << command;
    const std::set<UINT> keys = Numbers("accelerators.xrc");
    ASSERT_FALSE(keys.empty());
    for (UINT command : keys)
        EXPECT_NE(QapCommands().Find(command), nullptr) << "key of " << command;
}

TEST(QapCommandTable, RulesByState)
{
    const brontal::SCommandState none{false, 0}, one{true, 1}, two{true, 2};
    // The answer has three values: true and false settle the command's state, and no value leaves
    // it to others. An optional that holds false still counts as true in a condition, so callers
    // must look at the value inside.
    EXPECT_EQ(QapCommandEnables(ID_MODE_SHADED, none), std::optional<bool>(false));
    EXPECT_EQ(QapCommandEnables(ID_MODE_SHADED, one), std::optional<bool>(true));
    EXPECT_EQ(QapCommandEnables(57651, one), std::optional<bool>(false));
    EXPECT_EQ(QapCommandEnables(57651, two), std::optional<bool>(true));
    EXPECT_EQ(QapCommandEnables(57600, one), std::nullopt);  // the toolkit decides
    EXPECT_EQ(QapCommandEnables(15006, none), std::optional<bool>(false));
    EXPECT_EQ(QapCommandEnables(15006, two), std::optional<bool>(true)); // the document decides further
    EXPECT_EQ(QapCommandEnables(57607, none), std::optional<bool>(false)); // printing: a view to print
    EXPECT_EQ(QapCommandEnables(57607, one), std::optional<bool>(true));
    EXPECT_EQ(QapCommandEnables(99, two), std::nullopt);  // not the viewer's
    EXPECT_TRUE(QapCommandHasHandler(15006));
    EXPECT_TRUE(QapCommandHasHandler(57607));
    EXPECT_FALSE(QapCommandHasHandler(57667)) << "help finder: no handler";
    EXPECT_TRUE(QapCommandHasHandler(16002));
}

TEST(QapLanguagePack, EnglishPackHoldsEveryRequestedResource)
{
    CStringTable strings;
    // Starts at -1, so that the 0 expected below proves that LoadPack set it.
    int damaged = -1;
    ASSERT_TRUE(strings.LoadPack(kEnglish.string().c_str(), &damaged));
    EXPECT_EQ(damaged, 0);
    // One set for all the .xrc files, so a top-level name used in two different files is reported
    // as a duplicate too.
    std::set<std::string> objects;
    for (const auto& entry : fs::directory_iterator(kEnglish)) {
        if (entry.path().extension() != ".xrc")
            continue;
        wxXmlDocument doc;
        ASSERT_TRUE(doc.Load(entry.path().string())) << entry.path();
        for (wxXmlNode* n = doc.GetRoot()->GetChildren(); n; n = n->GetNext())
            if (n->GetType() == wxXML_ELEMENT_NODE) {
                EXPECT_TRUE(objects.insert(n->GetAttribute("name").ToStdString()).second)
                    << "twice: " << n->GetAttribute("name");
            }
    }
    using brontal::CResourceRegistry;
    using brontal::EResourceKind;
    for (auto list : {CResourceRegistry::Common(), CResourceRegistry::Viewer()}) {
        for (const brontal::SResourceRequest& r : list) {
            // Strings are looked up in the string table; the other kinds must be top-level XRC
            // objects, named by the prefix of their kind followed by the number.
            if (r.kind == EResourceKind::String) {
                CString text;
                EXPECT_TRUE(strings.Lookup(r.id, text) && !text.IsEmpty()) << "string " << r.id << " (" << r.what << ")";
                continue;
            }
            const std::string name = std::string(brontal::XrcPrefix(r.kind)) + std::to_string(r.id);
            EXPECT_TRUE(objects.count(name)) << name << " (" << r.what << ")";
        }
    }
}
