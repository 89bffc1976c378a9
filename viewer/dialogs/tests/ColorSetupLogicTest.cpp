// The colour-setup dialogs' rules on a configuration: the lists and the
// delete button, renaming and copying schemes, Cancel and OK without a
// change, deleting, and the light dialog.
#include <gtest/gtest.h>

#include "FakeControls.h"
#include "viewer/dialogs/ColorSetupLogic.h"

using namespace qap;
using qaptest::CFakeControls;
using qaptest::CMessageRecorder;

namespace {

// Runs the logic of the scheme list, scheme item and light dialogs on fake controls, then checks
// the answers, the controls and the CColorConfig left behind. The fakes send no notifications, so
// a test first sets a selection or check and then calls the matching handler itself. Where the
// list dialog opens the item dialog, ItemDialogRun takes that place and runs the real item logic
// on the same configuration. Tests that can meet a message box hold a CMessageRecorder, which
// records it and supplies queued answers.
const CString kScreen = CColorConfig::kScreenSchemeName;
const CString kPrinter = CColorConfig::kPrinterSchemeName;

// A configuration with the two built-in schemes and two more.
CColorConfig FourSchemes()
{
    // A new configuration already holds the screen and printer schemes. The two added below make
    // four, and they show up as list rows 2 and 3.
    CColorConfig config;
    for (const char* name : {"Dark", "Light"}) {
        auto scheme = std::make_unique<CColorSetup>();
        // Both extra schemes get the same screen colours, so they differ by name alone.
        scheme->FillBuiltIn(COLUMN_SCREEN);
        // The move hands the scheme to the configuration; `scheme` is empty afterwards.
        config.SetAt(name, std::move(scheme));
    }
    return config;
}

// The item dialog as the list dialog runs it: its logic on its own
// controls, driven by `drive` between its start and its end.
struct ItemDialogRun {
    CColorConfig* config;
    // Plays the user. Returning true means OK was accepted and `result` holds its answer; false
    // ends the run through OnCancel.
    std::function<bool(CFakeControls&, CItemColorLogic&, int& result)> drive;
    // Counts every opening, including one that ends at once in OnInitDialog.
    int runs = 0;
    int operator()(int mode, CString& name)
    {
        ++runs;
        // New controls for each run, so no text or selection carries over from an earlier opening.
        CFakeControls controls;
        CItemColorLogic logic(controls, mode, name, config, {});
        if (!logic.OnInitDialog())
            return 0;
        int result = 0;
        if (!drive(controls, logic, result))
            return logic.OnCancel();
        // The name goes back to the list dialog only after an accepted OK. A cancelled run leaves
        // the caller's string alone.
        name = logic.GetName();
        return result;
    }
};

} // namespace

TEST(ColorSetupDialogs, ListsSelectTheDefaultsAndGuardThemFromDeletion)
{
    CMessageRecorder messages;
    CColorConfig config = FourSchemes();
    CFakeControls controls;
    CColorSetupLogic logic(controls, &config, {});
    ASSERT_TRUE(logic.OnInitDialog());
    const std::vector<CString> names{kScreen, kPrinter, "Dark", "Light"};
    EXPECT_EQ(controls.ListTexts(IDC_SCHEME_LIST), names);
    EXPECT_EQ(controls.ListTexts(IDC_SCREEN_DEFAULT), names);
    EXPECT_EQ(controls.ListTexts(IDC_PRINTER_DEFAULT), names);
    EXPECT_EQ(controls.GetSelection(IDC_SCHEME_LIST), 0);
    EXPECT_EQ(controls.GetSelection(IDC_SCREEN_DEFAULT), 0);
    EXPECT_EQ(controls.GetSelection(IDC_PRINTER_DEFAULT), 1);
    // Row 0 is the screen default and row 1, tried next, the printer default; the button has to
    // stay off for both.
    EXPECT_FALSE(controls.IsEnabled(IDC_DELETE_SCHEME));
    controls.SetSelection(IDC_SCHEME_LIST, 1);
    logic.OnSchemeSelected();
    EXPECT_FALSE(controls.IsEnabled(IDC_DELETE_SCHEME));
    controls.SetSelection(IDC_SCHEME_LIST, 2);
    logic.OnSchemeSelected();
    EXPECT_TRUE(controls.IsEnabled(IDC_DELETE_SCHEME));

    // Choosing "Dark" as the printer default protects it instead.
    controls.SetSelection(IDC_PRINTER_DEFAULT, 2);
    logic.OnPrinterDefaultChanged();
    // Index 1 of m_strDefault is the printer default, index 0 the screen default.
    EXPECT_EQ(config.m_strDefault[1], "Dark");
    // The scheme list still stands on "Dark", so the button must be worked out again when a
    // default changes, not just when the selection does.
    EXPECT_FALSE(controls.IsEnabled(IDC_DELETE_SCHEME));
    // A changed default counts as a change even though no scheme was touched.
    EXPECT_EQ(logic.OnOK(), 1);

    CFakeControls none;
    CColorSetupLogic without(none, nullptr, {});
    EXPECT_FALSE(without.OnInitDialog()) << "no configuration: ends at once";
}

TEST(ColorSetupDialogs, OkWithoutAChangeAnswersZero)
{
    CMessageRecorder messages;
    CColorConfig config = FourSchemes();
    CFakeControls controls;
    ItemDialogRun item{&config, [](CFakeControls&, CItemColorLogic& l, int& result) { return l.OnOK(result); }};
    // std::ref is needed for the count below: a copied functor would count its own runs and leave
    // item.runs at 0.
    CColorSetupLogic logic(controls, &config, std::ref(item));
    ASSERT_TRUE(logic.OnInitDialog());
    // Row 0 is already selected. The handler runs all the same and has to compare names to find
    // that nothing changed.
    controls.SetSelection(IDC_SCREEN_DEFAULT, 0);
    logic.OnScreenDefaultChanged(); // the same name: no change
    logic.OnEdit();                 // opened and closed without a change
    EXPECT_EQ(item.runs, 1);
    EXPECT_EQ(logic.OnOK(), 0);
}

TEST(ColorSetupDialogs, RenamingTheScreenDefaultRenamesTheDefault)
{
    CMessageRecorder messages;
    CColorConfig config = FourSchemes();
    // Taken before the rename, to show later that the colours moved along with the scheme to its
    // new name.
    const COLORREF background = config.Lookup(kScreen)->GetColor(COLOR_BACKGROUND);
    CFakeControls controls;
    ItemDialogRun item{&config, [](CFakeControls& c, CItemColorLogic& l, int& result) {
                           EXPECT_EQ(c.m_caption, kEditCaption);
                           // In edit mode the focus starts in the item list, not in the name.
                           EXPECT_EQ(c.m_focus, IDC_ITEM_LIST);
                           c.EditAt(IDC_SCHEME_NAME).Type("Office");
                           return l.OnOK(result);
                       }};
    CColorSetupLogic logic(controls, &config, std::ref(item));
    ASSERT_TRUE(logic.OnInitDialog());
    logic.OnEdit();
    // Defaults are kept as names. Without this update the screen default would still name a scheme
    // that no longer exists.
    EXPECT_EQ(config.m_strDefault[0], "Office");
    EXPECT_EQ(config.Lookup(kScreen), nullptr);
    ASSERT_NE(config.Lookup("Office"), nullptr);
    EXPECT_EQ(config.Lookup("Office")->GetColor(COLOR_BACKGROUND), background);
    // The row is asked for, not assumed, so the test does not depend on where a renamed scheme
    // lands in the list.
    const int row = controls.GetSelection(IDC_SCHEME_LIST);
    EXPECT_EQ(controls.GetItemText(IDC_SCHEME_LIST, row), "Office") << "the scheme stays selected under its new name";
    EXPECT_EQ(controls.GetItemText(IDC_SCREEN_DEFAULT, controls.GetSelection(IDC_SCREEN_DEFAULT)), "Office");
    EXPECT_EQ(logic.OnOK(), 1);
}

TEST(ColorSetupDialogs, NamesMustBeUnique)
{
    CMessageRecorder messages;
    CColorConfig config = FourSchemes();
    // A null `typed` leaves the name edit as OnInitDialog filled it. The cases share one
    // configuration, so their order counts: the accepted copy comes last because it adds a scheme.
    struct Case {
        const char* name;
        int mode;
        const char* typed;
        bool accepted;
    } cases[] = {
        {"copy under its own name", ITEM_COLOR_COPY, nullptr, false},
        {"copy under another scheme's name", ITEM_COLOR_COPY, "Light", false},
        {"new without a name", ITEM_COLOR_NEW, nullptr, false},
        {"edit renamed to another scheme's name", ITEM_COLOR_EDIT, "Light", false},
        {"edit under its own name", ITEM_COLOR_EDIT, nullptr, true},
        {"copy under a new name", ITEM_COLOR_COPY, "Dark 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count of one box below belongs to this case alone.
        messages.m_boxes.Clear();
        CFakeControls controls;
        CItemColorLogic logic(controls, c.mode, "Dark", &config, {});
        ASSERT_TRUE(logic.OnInitDialog());
        if (c.typed)
            controls.EditAt(IDC_SCHEME_NAME).Type(c.typed);
        int result = -1;
        EXPECT_EQ(logic.OnOK(result), c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(messages.m_boxes.GetCalls().size(), 1u);
            EXPECT_EQ(messages.m_boxes.GetCalls()[0].text, "You must enter a unique name.");
            EXPECT_EQ(messages.m_boxes.GetCalls()[0].type & MB_ICONMASK, MB_ICONERROR);
            // Copy mode has selected the name once more than the other modes by the time OK has
            // been refused: 2 against 1.
            EXPECT_EQ(controls.EditAt(IDC_SCHEME_NAME).m_selectAllCount, c.mode == ITEM_COLOR_COPY ? 2 : 1);
        }
    }
    EXPECT_NE(config.Lookup("Dark 2"), nullptr);
    // Four schemes at the start plus "Dark 2". The refused cases and the edit under its own name
    // add none.
    EXPECT_EQ(config.GetCount(), 5);
}

TEST(ColorSetupDialogs, ItemDialogChangesNothingBeforeItsOk)
{
    CMessageRecorder messages;
    CColorConfig config = FourSchemes();
    const COLORREF before = config.Lookup("Dark")->GetColor(COLOR_WIRE_GEOMETRY);
    const COLORREF picked = 0x123456;
    std::vector<std::pair<COLORREF, bool>> previews;
    CItemColorLogic::Services services;
    // The services replace the nested dialogs: each writes its choice through the references and
    // returns true, as if the user had confirmed.
    services.chooseColor = [&](COLORREF& colour) {
        colour = picked;
        return true;
    };
    services.editLights = [](BYTE& model, BYTE& lights) {
        model = 0;
        lights = 0x81;
        return true;
    };
    // Keeps each preview call with its flag, so the test can look at the latest one.
    services.showPreview = [&](COLORREF colour, bool changed) { previews.emplace_back(colour, changed); };
    CFakeControls controls;
    CItemColorLogic logic(controls, ITEM_COLOR_EDIT, "Dark", &config, services);
    ASSERT_TRUE(logic.OnInitDialog());
    ASSERT_EQ(controls.GetItemCount(IDC_ITEM_LIST), kColorItemCount);
    EXPECT_EQ(controls.GetItemText(IDC_ITEM_LIST, 0), ColorItemName(kColorItems[0].key));
    EXPECT_EQ(controls.GetItemData(IDC_ITEM_LIST, 2), kColorItems[2].key);
    // List rows follow the order of kColorItems, so a colour's key has to be turned into a row
    // first.
    controls.SetSelection(IDC_ITEM_LIST, ColorItemIndex(COLOR_WIRE_GEOMETRY));
    logic.OnItemSelected();
    logic.OnChooseColor();
    logic.OnLights();
    EXPECT_TRUE(logic.IsChanged());
    EXPECT_EQ(logic.GetPreviewColor(), picked);
    ASSERT_FALSE(previews.empty());
    // Only the last call is checked, as selecting an item may report a preview as well.
    EXPECT_EQ(previews.back(), std::make_pair(picked, true));
    EXPECT_EQ(config.Lookup("Dark")->GetColor(COLOR_WIRE_GEOMETRY), before) << "the working scheme is a copy";
    EXPECT_EQ(logic.OnCancel(), 0);
    EXPECT_EQ(config.Lookup("Dark")->GetColor(COLOR_WIRE_GEOMETRY), before) << "Cancel leaves the configuration";

    // The same choices again on fresh controls, this time ending in OK. The cancelled run left the
    // configuration as it was, so this one starts from the old colour.
    CFakeControls again;
    CItemColorLogic edit(again, ITEM_COLOR_EDIT, "Dark", &config, services);
    ASSERT_TRUE(edit.OnInitDialog());
    again.SetSelection(IDC_ITEM_LIST, ColorItemIndex(COLOR_WIRE_GEOMETRY));
    // OnItemSelected is not called this time; OnChooseColor has to find the item from the list's
    // selection.
    edit.OnChooseColor();
    edit.OnLights();
    int result = 0;
    ASSERT_TRUE(edit.OnOK(result));
    EXPECT_EQ(result, 1);
    // Colour, lights and light model must all reach the configuration with this one OK.
    EXPECT_EQ(config.Lookup("Dark")->GetColor(COLOR_WIRE_GEOMETRY), picked);
    EXPECT_EQ(config.Lookup("Dark")->m_byLights, 0x81);
    EXPECT_EQ(config.Lookup("Dark")->m_nLightModel, 0);

    CFakeControls missing;
    CItemColorLogic absent(missing, ITEM_COLOR_EDIT, "Nowhere", &config, services);
    EXPECT_FALSE(absent.OnInitDialog()) << "a name the configuration lacks ends the dialog at once";
}

TEST(ColorSetupDialogs, NewSchemeStartsWithTheBuiltInScreenColours)
{
    CMessageRecorder messages;
    CColorConfig config;
    CFakeControls controls;
    // The name passed in must not show up in new mode: the edit is expected to be empty.
    CItemColorLogic logic(controls, ITEM_COLOR_NEW, "ignored", &config, {});
    ASSERT_TRUE(logic.OnInitDialog());
    EXPECT_EQ(controls.m_caption, kNewCaption);
    EXPECT_EQ(controls.EditAt(IDC_SCHEME_NAME).m_text, "");
    EXPECT_EQ(controls.EditAt(IDC_SCHEME_NAME).m_limit, kSchemeNameLimit);
    controls.EditAt(IDC_SCHEME_NAME).Type("Mine");
    int result = 0;
    ASSERT_TRUE(logic.OnOK(result));
    EXPECT_EQ(result, 1);
    const CColorSetup* mine = config.Lookup("Mine");
    ASSERT_NE(mine, nullptr);
    // The light settings are checked along with the background, since a new scheme needs both
    // before the user has chosen anything.
    EXPECT_EQ(mine->m_nLightModel, CColorSetup::kBuiltInLightModel);
    EXPECT_EQ(mine->m_byLights, CColorSetup::kBuiltInLights);
    EXPECT_EQ(mine->GetColor(COLOR_BACKGROUND), DefaultItemColor(COLOR_BACKGROUND, false));
}

TEST(ColorSetupDialogs, DeletingAsksAndSelectsTheNeighbour)
{
    CMessageRecorder messages;
    CColorConfig config = FourSchemes();
    CFakeControls controls;
    CColorSetupLogic logic(controls, &config, {});
    ASSERT_TRUE(logic.OnInitDialog());
    controls.SetSelection(IDC_SCHEME_LIST, 3); // "Light", the last
    logic.OnSchemeSelected();
    // The answer has to be queued before OnDelete, which asks its question and acts on the reply
    // within the same call.
    messages.m_boxes.QueueAnswer(IDNO);
    logic.OnDelete();
    EXPECT_EQ(config.GetCount(), 4) << "No keeps the scheme";
    ASSERT_EQ(messages.m_boxes.GetCalls().size(), 1u);
    EXPECT_EQ(messages.m_boxes.GetCalls()[0].text, "Are you shure");
    EXPECT_EQ(messages.m_boxes.GetCalls()[0].caption, "Tavrix");
    EXPECT_EQ(messages.m_boxes.GetCalls()[0].type, UINT(MB_ICONQUESTION | MB_YESNO));
    // A declined deletion is no change, so OK still answers 0.
    EXPECT_EQ(logic.OnOK(), 0);

    messages.m_boxes.QueueAnswer(IDYES);
    // "Light" is still selected in row 3, so the second attempt needs no new selection.
    logic.OnDelete();
    EXPECT_EQ(config.Lookup("Light"), nullptr);
    EXPECT_EQ(controls.GetItemCount(IDC_SCHEME_LIST), 3);
    EXPECT_EQ(controls.GetSelection(IDC_SCHEME_LIST), 2) << "the one before the deleted last scheme";
    // The selection has moved to "Dark", which is no default, so the button stays on.
    EXPECT_TRUE(controls.IsEnabled(IDC_DELETE_SCHEME));
    EXPECT_EQ(logic.OnOK(), 1);

    // The defaults are never deleted, whatever the button says.
    controls.SetSelection(IDC_SCHEME_LIST, 0);
    // Emptied first, so that an empty record afterwards shows OnDelete returned without asking.
    messages.m_boxes.Clear();
    logic.OnDelete();
    EXPECT_TRUE(messages.m_boxes.GetCalls().empty());
    EXPECT_NE(config.Lookup(kScreen), nullptr);
}

TEST(ColorSetupDialogs, LightDialogAnswersItsChange)
{
    CFakeControls controls;
    CLightSetupLogic logic(controls);
    logic.m_nLightModel = 1;
    // One bit per check box: 5 is binary 101, so the first and third boxes are on and the second
    // is off.
    logic.m_byLights = 5;
    logic.OnInitDialog();
    EXPECT_TRUE(controls.GetCheck(IDC_LIGHT_FIRST));
    EXPECT_FALSE(controls.GetCheck(IDC_LIGHT_FIRST + 1));
    EXPECT_TRUE(controls.GetCheck(IDC_LIGHT_FIRST + 2));
    EXPECT_FALSE(controls.GetCheck(IDC_LIGHT_MODEL_0));
    EXPECT_TRUE(controls.GetCheck(IDC_LIGHT_MODEL_1));
    // Controls read back just as they were filled give the same values, hence 0.
    EXPECT_EQ(logic.OnOK(), 0);
    EXPECT_EQ(logic.m_byLights, 5);

    // The eighth box is bit 7, worth 0x80; added to the 5 already set it gives 0x85.
    controls.SetCheck(IDC_LIGHT_FIRST + 7, true);
    // The fake does not link the two model controls, so the test clears one and sets the other by
    // hand.
    controls.SetCheck(IDC_LIGHT_MODEL_1, false);
    controls.SetCheck(IDC_LIGHT_MODEL_0, true);
    EXPECT_EQ(logic.OnOK(), 1);
    EXPECT_EQ(logic.m_byLights, 0x85);
    EXPECT_EQ(logic.m_nLightModel, 0);
}
