// The colour-setup command with its three dialogs as windows: Cancel and
// OK without a change save nothing; a copied scheme with a new colour and
// lights is saved and handed to the views; the item and light dialogs on
// their own. Pictures: color-setup-dialog.png, item-color-dialog.png,
// light-setup-dialog.png.
#include "DialogTestSupport.h"

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/settings.h>

#include "appshell/CColorBox.h"
#include "platform/Profile.h"
#include "viewer/dialogs/CDlgColorSetup.h"
#include "viewer/dialogs/CQapDocDialogs.h"

using namespace qap;
using namespace dlgtest;

namespace {

// Setting a selection from code sends no event in wxWidgets, so the event a user's click would
// cause is built and processed here; it carries the row. ProcessEvent returns after the handlers
// have run.
void SelectRow(wxWindow& window, int id, int row)
{
    auto& list = Control<wxListBox>(window, id);
    list.SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, id);
    event.SetEventObject(&list);
    event.SetInt(row);
    list.GetEventHandler()->ProcessEvent(event);
}

} // namespace

TEST(ColorSetupWindows, CancelAndUnchangedOkSaveNothing)
{
    CProfile& profile = AfxGetProfile();
    // The profile is shared by the whole program; schemes left in it would change the list and the
    // defaults.
    profile.DeleteSection(CColorConfig::kSection);
    int handed = 0;
    auto distribute = [&](const CColorSetup&, const CColorSetup&) { ++handed; };
    DriveScope drive;
    // Drivers are used in the order in which dialogs open, not in which they end: this one serves
    // the scheme list, the next one the item dialog that the click on Edit opens. That click
    // returns after the inner dialog has ended, and then Cancel is pressed.
    drive.Then([](wxDialog& d) {
        // An edit that changes a colour, then Cancel of the list.
        SelectRow(d, IDC_SCHEME_LIST, 0);
        Click(d, IDC_EDIT_SCHEME);
        Click(d, wxID_CANCEL);
    });
    drive.Then([](wxDialog& d) {
        Click(d, IDC_CHOOSE_COLOR);
        Click(d, wxID_OK);
    });
    // Has to be queued before the command runs, as the colour dialog asks for it in the middle of
    // the second driver.
    drive.PickColor(0x00FF00);
    EXPECT_EQ(RunColorSetupCommand(Parent(), profile, distribute), 0);
    // The first two drivers are used up, so this one gets the list of the second run.
    drive.Then([](wxDialog& d) { Click(d, wxID_OK); });
    EXPECT_EQ(RunColorSetupCommand(Parent(), profile, distribute), 0);
    EXPECT_EQ(handed, 0);
    // The colour dialog's custom colours share the section; no scheme is saved.
    EXPECT_EQ(profile.GetValueType(CColorConfig::kSection, CColorConfig::kCountEntry), REG_NONE);
    EXPECT_EQ(profile.GetValueType(CColorConfig::kSection, CColorConfig::kScreenDefaultEntry), REG_NONE);
}

TEST(ColorSetupWindows, CopiedSchemeIsSavedAndHandedOn)
{
    CProfile& profile = AfxGetProfile();
    profile.DeleteSection(CColorConfig::kSection);
    const COLORREF green = 0x00FF00;
    CColorSetup screen, printer;
    int handed = 0;
    DriveScope drive;
    drive.Then([](wxDialog& d) {
        // With an empty section the list holds the two built-in schemes.
        EXPECT_EQ(Control<wxListBox>(d, IDC_SCHEME_LIST).GetCount(), 2u);
        // Delete is off on opening and comes on for the copied scheme below.
        EXPECT_FALSE(Control<wxButton>(d, IDC_DELETE_SCHEME).IsEnabled());
        Snapshot(d, "color-setup-dialog.png");
        SelectRow(d, IDC_SCHEME_LIST, 0);
        // Runs the copy dialog and, within it, the colour and light dialogs; the lines after it
        // see the finished copy.
        Click(d, IDC_COPY_SCHEME);
        auto& list = Control<wxListBox>(d, IDC_SCHEME_LIST);
        ASSERT_EQ(list.GetCount(), 3u);
        EXPECT_EQ(list.GetString(list.GetSelection()), "Night");
        EXPECT_TRUE(Control<wxButton>(d, IDC_DELETE_SCHEME).IsEnabled());
        // Night becomes the screen default.
        auto& screenDefault = Control<wxChoice>(d, IDC_SCREEN_DEFAULT);
        // As with the list box, selecting from code sends no event, so the dialog would not hear
        // of the new default without the one built below.
        screenDefault.SetSelection(screenDefault.FindString("Night"));
        wxCommandEvent event(wxEVT_CHOICE, IDC_SCREEN_DEFAULT);
        event.SetEventObject(&screenDefault);
        screenDefault.GetEventHandler()->ProcessEvent(event);
        // The same scheme could be deleted a moment ago; as the screen default it no longer can.
        EXPECT_FALSE(Control<wxButton>(d, IDC_DELETE_SCHEME).IsEnabled());
        Click(d, wxID_OK);
    });
    drive.Then([&](wxDialog& d) {
        EXPECT_EQ(d.GetTitle(), kCopyCaption);
        EXPECT_EQ(Text(d, IDC_SCHEME_NAME), CColorConfig::kScreenSchemeName);
        // The name is still that of the scheme being copied. The refused OK leaves the dialog
        // open, so the driver can go on with it.
        Click(d, wxID_OK);
        ASSERT_FALSE(Boxes().GetCalls().empty());
        EXPECT_EQ(Boxes().GetCalls().back().text, kUniqueNameMessage) << "a copy under its own name is refused";
        Type(d, IDC_SCHEME_NAME, "Night");
        // Row 0 is the background, the colour that is checked in the views' setup and in the saved
        // scheme.
        SelectRow(d, IDC_ITEM_LIST, 0);
        Click(d, IDC_CHOOSE_COLOR);
        auto* preview = dynamic_cast<brontal::CColorPreviewWnd*>(d.FindWindow(IDC_PREVIEW));
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->m_Color, green);
        // Opens the light dialog, which the third driver handles before this click returns.
        Click(d, IDC_LIGHTS);
        Click(d, wxID_OK);
    });
    drive.Then([](wxDialog& d) {
        EXPECT_TRUE(Control<wxCheckBox>(d, IDC_LIGHT_FIRST).GetValue());
        EXPECT_FALSE(Control<wxCheckBox>(d, IDC_LIGHT_FIRST + 1).GetValue());
        // Lights are bits counted from the first box: the eighth box is bit 7, the 0x80 expected
        // below beside the built-in lights.
        ClickCheck(d, IDC_LIGHT_FIRST + 7);
        Click(d, wxID_OK);
    });
    drive.PickColor(green);
    // The two setups are copied out because the checks come after the command has returned.
    const int result = RunColorSetupCommand(Parent(), profile, [&](const CColorSetup& s, const CColorSetup& p) {
        ++handed;
        screen = s;
        printer = p;
    });
    EXPECT_EQ(result, 1);
    // Without this a dialog that never opened would go unnoticed, since the checks in its driver
    // would not have run.
    EXPECT_TRUE(drive.AllDriven());
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(screen.GetColor(COLOR_BACKGROUND), green) << "the new screen default went to the views";
    EXPECT_EQ(screen.m_byLights, CColorSetup::kBuiltInLights | 0x80);

    // A new configuration read from the profile, so the checks rest on what was saved, not on what
    // the dialogs held.
    CColorConfig saved;
    saved.Load(profile);
    // The two built-in schemes and the copy.
    EXPECT_EQ(saved.GetCount(), 3);
    EXPECT_EQ(saved.m_strDefault[0], "Night");
    ASSERT_NE(saved.Lookup("Night"), nullptr);
    EXPECT_EQ(saved.Lookup("Night")->GetColor(COLOR_BACKGROUND), green);
    COLORREF custom[kCustomColorCount];
    // Must come before the section is deleted below, because the custom colours are kept in it
    // too.
    LoadCustomColors(custom);
    EXPECT_EQ(custom[0], green) << "the colour dialog's custom colours are kept";
    // Leaves no scheme named Night in the shared profile for later tests.
    profile.DeleteSection(CColorConfig::kSection);
}

TEST(ColorSetupWindows, ItemAndLightDialogsShown)
{
    CColorConfig config;
    DriveScope drive;
    // Gets the address of the configuration, which is declared first and so outlives the dialog.
    CDlgItemColor item(Parent(), ITEM_COLOR_EDIT, CColorConfig::kPrinterSchemeName, &config);
    drive.Then([](wxDialog& d) {
        EXPECT_EQ(d.GetTitle(), kEditCaption);
        auto& list = Control<wxListBox>(d, IDC_ITEM_LIST);
        EXPECT_EQ(list.GetCount(), unsigned(kColorItemCount));
        EXPECT_EQ(list.GetSelection(), 0);
        // Every item name fits the list beside a scroll bar, the longest
        // ("Shade Color Selected Geometry") too.
        const int room = list.GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &list);
        // Compares the drawn width in the list's own font, so a change of font or layout that cuts
        // off a name is noticed.
        for (unsigned i = 0; i < list.GetCount(); ++i) {
            SCOPED_TRACE(list.GetString(i).utf8_string());
            EXPECT_LE(list.GetTextExtent(list.GetString(i)).x, room);
        }
        // Moves the selection without choosing a colour; Run still answers 0, so looking at
        // another item is no change.
        SelectRow(d, IDC_ITEM_LIST, 2);
        Snapshot(d, "item-color-dialog.png");
        Click(d, wxID_OK);
    });
    EXPECT_EQ(item.Run(), 0) << "OK without a change";

    CDlgLightSetup lights(Parent());
    // Set before Run, so that the dialog opens with them. The lights are bits: 5 is 1 + 4, the
    // first and the third light.
    lights.m_logic.m_nLightModel = 1;
    lights.m_logic.m_byLights = 5;
    drive.Then([](wxDialog& d) {
        EXPECT_TRUE(Control<wxRadioButton>(d, IDC_LIGHT_MODEL_1).GetValue());
        Snapshot(d, "light-setup-dialog.png");
        Click(d, wxID_OK);
    });
    EXPECT_EQ(lights.Run(), 0) << "OK without a change";

    // No driver is queued for this one: if the dialog did open, the host would fail the test.
    CDlgItemColor missing(Parent(), ITEM_COLOR_COPY, "Nowhere", &config);
    EXPECT_EQ(missing.Run(), 0) << "a name the configuration lacks ends the dialog at once";
}
