// The settings and export-option sheets, grid and snap, the bitmap size,
// the statistics, the colour and the import file dialog as the document
// runs them. Pictures: settings-image-page.png, settings-grafic-page.png,
// settings-common-page.png, export-common-page.png, export-iges-page.png,
// grid-snap-dialog.png, bitmap-size-dialog.png, statistics-dialog.png,
// settings-image-new-inch.png, settings-image-reopened-mm.png.
#include "DialogTestSupport.h"

#include <filesystem>

#include <unistd.h>

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include "platform/Profile.h"
#include "viewer/dialogs/CDlgGridSnap.h"
#include "viewer/dialogs/CDlgSettingsPropertySheet.h"
#include "viewer/dialogs/CQapDocDialogs.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/model/ViewerUnits.h"

using namespace qap;
using namespace dlgtest;

namespace {

// SetSelection sends no event, so the page would not learn of the new row without the one sent
// here.
void Choose(wxWindow& window, int id, int row)
{
    auto& choice = Control<wxChoice>(window, id);
    choice.SetSelection(row);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(&choice);
    event.SetInt(row);
    choice.GetEventHandler()->ProcessEvent(event);
}

void LeaveEdit(wxWindow& window, int id)
{
    auto& edit = Control<wxTextCtrl>(window, id);
    // Typing by a test does not move the focus, so the event that a dialog gets when the user
    // leaves a field is sent by hand.
    wxFocusEvent event(wxEVT_KILL_FOCUS, id);
    event.SetEventObject(&edit);
    edit.GetEventHandler()->ProcessEvent(event);
}

// The units are global to the program. They are set back both before and after each test, so that
// a test that stops halfway in inches does not change the next one.
class SettingsWindows : public ::testing::Test {
protected:
    void SetUp() override { SetViewerUnits(UNIT_MM); }
    void TearDown() override { SetViewerUnits(UNIT_MM); }
};

} // namespace

TEST_F(SettingsWindows, InchOnTheCommonPageReachesTheDocument)
{
    CQapDoc doc;
    CQapDocDialogs dialogs(Parent());
    doc.SetDialogs(&dialogs);
    const double tolerance = doc.m_Settings.m_dMeshTolerance;
    DriveScope drive;
    drive.Then([](wxDialog& d) {
        auto& sheet = dynamic_cast<CDlgSettingsPropertySheet&>(d);
        EXPECT_EQ(d.GetTitle(), AfxLoadString(IDS_SETTINGS_CAPTION).GetString());
        // Taken before any change of page, so the image page is the one the sheet opens with.
        Snapshot(d, "settings-image-page.png");
        ASSERT_TRUE(sheet.SetActivePage(IDD_SETTINGS_COMMON));
        CViewerPropertyPage& common = *sheet.FindPage(IDD_SETTINGS_COMMON);
        // The unit's constant serves as the row, so the rows of the list must stay in the order of
        // the constants.
        Choose(common, IDC_UNITS, UNIT_INCH);
        Snapshot(d, "settings-common-page.png");
        ASSERT_TRUE(sheet.SetActivePage(IDD_SETTINGS_IMAGE));
        // The unit chosen on the common page must have reached this page by the time it is shown,
        // though the sheet has not been closed: its labels change, and 0.1 mm reads as 0.003937.
        CViewerPropertyPage& image = *sheet.FindPage(IDD_SETTINGS_IMAGE);
        EXPECT_EQ(Control<wxStaticText>(image, IDC_UNIT_NAME_1).GetLabel(), "inch");
        EXPECT_EQ(Control<wxStaticText>(image, IDC_UNIT_NAME_2).GetLabel(), "inch");
        EXPECT_EQ(Text(image, IDC_MESH_TOLERANCE), "0.003937");
        // The upper limit lies between the two values typed here: 0.41 inches are 10.414 mm and
        // are refused, 0.4 inches are 10.16 mm and are taken.
        Type(image, IDC_MESH_TOLERANCE, "0.41");
        sheet.PressOK();
        EXPECT_TRUE(d.IsShown()) << "out of range: the page stays";
        EXPECT_FALSE(Boxes().GetCalls().empty());
        Type(image, IDC_MESH_TOLERANCE, "0.4");
        Snapshot(d, "settings-image-inch.png");
        sheet.PressOK();
    });
    // Returns after the driver has ended the sheet, so the document's settings can be checked
    // right away.
    doc.OnCommand(ID_SETTINGS);
    EXPECT_TRUE(drive.AllDriven());
    EXPECT_EQ(g_nUnits, UNIT_INCH);
    // Typed in inches, kept in millimetres; the length not typed unchanged.
    EXPECT_DOUBLE_EQ(doc.m_Settings.m_dMeshTolerance, 0.4 * 25.4);
    // Compared exactly: had the shown 39.37 inches been converted back, the length would be
    // 999.998 mm.
    EXPECT_EQ(doc.m_Settings.m_dMeshMaxLength, 1000.0);
    // Makes sure that the typed value differs from the one the document started with, or the check
    // above would prove nothing.
    EXPECT_NE(tolerance, 0.4 * 25.4);
    EXPECT_TRUE(doc.IsModified());
}

// A new document while inches are shown: the sheet shows its lengths in
// inches within the ranges and OK closes it. Saved, the document reopens in
// a viewer set to millimetres with the same millimetres, shown as such.
TEST_F(SettingsWindows, DocumentInInchesClosesWithOkAndReopensInMillimetres)
{
    // The sheet pressed OK (and Cancel should OK not close it); whether OK
    // closed it, and the two lengths it showed.
    struct SShown {
        bool closed = false;
        std::string tolerance, maxLength;
    };
    // Makes a driver that writes into the caller's SShown by reference, so that object must live
    // until the dialog has run. Both are therefore declared outside the block of their DriveScope.
    auto pressOk = [](SShown& shown, const char* picture) {
        return [&shown, picture](wxDialog& d) {
            auto& sheet = dynamic_cast<CDlgSettingsPropertySheet&>(d);
            CViewerPropertyPage& image = *sheet.FindPage(IDD_SETTINGS_IMAGE);
            shown.tolerance = Text(image, IDC_MESH_TOLERANCE);
            shown.maxLength = Text(image, IDC_MESH_MAX_LENGTH);
            Snapshot(d, picture);
            sheet.PressOK();
            shown.closed = !d.IsShown();
            // A sheet that refused OK still has to be ended, as the scope expects of each driver.
            // The test then reports the refusal through the closed flag.
            if (!shown.closed)
                sheet.PressCancel();
        };
    };
    // Set before the document is made, because a new document takes its lengths from the units in
    // force: here 0.004 inches and not 0.1 mm.
    SetViewerUnits(UNIT_INCH);
    CQapDoc doc;
    CQapDocDialogs dialogs(Parent());
    doc.SetDialogs(&dialogs);
    // A copy from before the sheet is run, to show that OK without typing leaves the stored
    // tolerance exactly as it was.
    const CGlobalSettings created = doc.m_Settings;
    SShown inch;
    {
        DriveScope drive;
        drive.Then(pressOk(inch, "settings-image-new-inch.png"));
        doc.OnCommand(ID_SETTINGS);
        EXPECT_TRUE(drive.AllDriven());
    }
    EXPECT_TRUE(inch.closed) << "OK closes the sheet";
    // The record of message boxes outlasts the scope, since only the next one to be made clears
    // it.
    EXPECT_TRUE(Boxes().GetCalls().empty());
    EXPECT_EQ(inch.tolerance, "0.004");
    EXPECT_EQ(inch.maxLength, "39.37");
    EXPECT_EQ(doc.m_Settings.m_dMeshTolerance, created.m_dMeshTolerance);
    // The shown 39.37 is a rounded text for 1000 mm. An unchanged field must not be read back, or
    // each OK would shift the length a little.
    EXPECT_EQ(doc.m_Settings.m_dMeshMaxLength, 1000.0);

    // The process number keeps test programs running at the same time from using the same file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qap-inch-" + std::to_string(::getpid()) + ".qap")).string();
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    // Switched before the file is opened, so that the lengths must come from the file and not from
    // the units in force.
    SetViewerUnits(UNIT_MM);
    CQapDoc reopened;
    reopened.SetDialogs(&dialogs);
    ASSERT_TRUE(reopened.OnOpenDocument(path.c_str()));
    // Removed before the checks, so nothing stays behind when one of them fails.
    std::filesystem::remove(path);
    // Exact comparison on purpose: the lengths must survive saving and loading without any
    // rounding.
    EXPECT_EQ(reopened.m_Settings.m_dMeshTolerance, doc.m_Settings.m_dMeshTolerance);
    EXPECT_EQ(reopened.m_Settings.m_dMeshMaxLength, doc.m_Settings.m_dMeshMaxLength);
    EXPECT_EQ(reopened.m_Settings.m_dGridSpacing, doc.m_Settings.m_dGridSpacing);
    EXPECT_EQ(reopened.m_Settings.m_dSnapStep, doc.m_Settings.m_dSnapStep);
    EXPECT_DOUBLE_EQ(reopened.m_Settings.m_dMeshTolerance, 0.004 * 25.4);
    SShown mm;
    {
        DriveScope drive;
        drive.Then(pressOk(mm, "settings-image-reopened-mm.png"));
        reopened.OnCommand(ID_SETTINGS);
        EXPECT_TRUE(drive.AllDriven());
    }
    EXPECT_TRUE(mm.closed);
    // 0.004 inches times 25.4 are 0.1016 mm. The reopened document shows that and not the round
    // 0.1 mm of a document made in millimetres.
    EXPECT_EQ(mm.tolerance, "0.1016");
    EXPECT_EQ(mm.maxLength, "1000");
    EXPECT_EQ(reopened.m_Settings.m_dMeshTolerance, doc.m_Settings.m_dMeshTolerance);
}

TEST_F(SettingsWindows, ApplyTellsOfABufferChangeOnly)
{
    CProfile& profile = AfxGetProfile();
    // Starts from a known 0, as the click below only toggles the box. The entry is put back at the
    // end because it would outlast this test.
    profile.WriteProfileInt(kSettingsSection, kStereoBufferEntry, 0);
    CQapDoc doc;
    CQapDocDialogs dialogs(Parent());
    doc.SetDialogs(&dialogs);
    DriveScope drive;
    drive.Then([](wxDialog& d) {
        auto& sheet = dynamic_cast<CDlgSettingsPropertySheet&>(d);
        ASSERT_TRUE(sheet.SetActivePage(IDD_SETTINGS_GRAFIC));
        // The first Apply comes before any change and must stay silent. The second follows the
        // click and must give one message, so the count is checked after each.
        sheet.PressApply();
        EXPECT_TRUE(Boxes().GetCalls().empty()) << "no buffer change: nothing shown";
        CViewerPropertyPage& grafic = *sheet.FindPage(IDD_SETTINGS_GRAFIC);
        ClickCheck(grafic, IDC_STEREO_BUFFER);
        Snapshot(d, "settings-grafic-page.png");
        sheet.PressApply();
        ASSERT_EQ(Boxes().GetCalls().size(), 1u);
        EXPECT_EQ(Boxes().GetCalls()[0].text, AfxLoadString(IDS_BUFFER_CHANGED));
        EXPECT_EQ(Boxes().GetCalls()[0].caption, AfxLoadString(IDS_BUFFER_CHANGED_CAPTION));
        // Cancel leaves the document alone but does not take back the profile entry, which the
        // checks after the command rely on.
        sheet.PressCancel();
    });
    doc.OnCommand(ID_SETTINGS);
    EXPECT_EQ(profile.GetProfileInt(kSettingsSection, kStereoBufferEntry, 0), 1u)
        << "taken when the page was left, whatever closed the sheet";
    EXPECT_FALSE(doc.IsModified()) << "Cancel";
    profile.WriteProfileInt(kSettingsSection, kStereoBufferEntry, 0);
}

TEST_F(SettingsWindows, ExportOptionsWithoutAChangeLeaveTheDocument)
{
    CQapDoc doc;
    CQapDocDialogs dialogs(Parent());
    doc.SetDialogs(&dialogs);
    DriveScope drive;
    drive.Then([](wxDialog& d) {
        auto& sheet = dynamic_cast<CDlgOptionExportPropertySheet&>(d);
        Snapshot(d, "export-common-page.png");
        // Visiting a second page makes the sheet read and fill more fields, which must not count
        // as a change to the document.
        ASSERT_TRUE(sheet.SetActivePage(IDD_EXPORT_IGES));
        Snapshot(d, "export-iges-page.png");
        sheet.PressOK();
    });
    doc.OnCommand(ID_EXPORT_OPTIONS);
    EXPECT_FALSE(doc.IsModified());
    drive.Then([](wxDialog& d) {
        auto& sheet = dynamic_cast<CDlgOptionExportPropertySheet&>(d);
        // The click toggles the box, and the setting ends at 0, so a new document starts with it
        // on.
        ClickCheck(*sheet.FindPage(IDD_EXPORT_COMMON), IDC_FORCE_DECIMAL_POINT);
        sheet.PressOK();
    });
    doc.OnCommand(ID_EXPORT_OPTIONS);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_Settings.m_bForceDecimalPoint, 0u);
}

TEST_F(SettingsWindows, GridSnapInInches)
{
    SetViewerUnits(UNIT_INCH);
    CQapDoc doc;
    CQapDocDialogs dialogs(Parent());
    doc.SetDialogs(&dialogs);
    DriveScope drive;
    drive.Then([](wxDialog& d) {
        EXPECT_EQ(Control<wxStaticText>(d, IDC_UNIT_NAME_1).GetLabel(), "inch");
        // 0.00003 inches are 0.000762 mm and are refused, 0.00004 inches are 0.001016 mm and are
        // taken. The lower limit lies between them.
        Type(d, IDC_GRID_SPACING, "0.00003");
        Click(d, wxID_OK);
        EXPECT_TRUE(d.IsShown());
        Type(d, IDC_GRID_SPACING, "0.00004");
        // Clicked once from its starting state, which has to be off for the setting to end at 1.
        ClickCheck(d, IDC_SNAP_ON);
        Snapshot(d, "grid-snap-dialog.png");
        Click(d, wxID_OK);
    });
    doc.OnCommand(ID_GRID_SNAP);
    EXPECT_DOUBLE_EQ(doc.m_Settings.m_dGridSpacing, 0.00004 * 25.4);
    EXPECT_EQ(doc.m_Settings.m_bSnapOn, 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(SettingsWindows, BitmapSizeKeepsProportions)
{
    DriveScope drive;
    CDlgBitmapExport dialog(Parent());
    // The size is put into the logic object before Run, and the result is read from the same
    // fields afterwards.
    dialog.m_logic.m_nWidth = 800;
    dialog.m_logic.m_nHeight = 600;
    drive.Then([](wxDialog& d) {
        Click(d, wxID_OK);
    });
    // OK with the size untouched returns 0 and not wxID_OK, so a caller sees no difference from a
    // cancelled dialog.
    EXPECT_EQ(dialog.Run(), 0) << "OK without a change";
    CDlgBitmapExport second(Parent());
    second.m_logic.m_nWidth = 800;
    second.m_logic.m_nHeight = 600;
    drive.Then([](wxDialog& d) {
        ClickCheck(d, IDC_KEEP_PROPORTIONS);
        Type(d, IDC_BITMAP_WIDTH, "4000");
        // The other side is worked out when the field is left, not while it is typed: 4000 x 600 /
        // 800 gives 3000.
        LeaveEdit(d, IDC_BITMAP_WIDTH);
        EXPECT_EQ(Text(d, IDC_BITMAP_HEIGHT), "3000");
        // A height of 4000 would need a width of 5333, above the limit of 4096. The width is cut
        // to 4096 and the height follows as 4096 x 3 / 4 = 3072, so the typed number itself
        // changes.
        Type(d, IDC_BITMAP_HEIGHT, "4000");
        LeaveEdit(d, IDC_BITMAP_HEIGHT);
        EXPECT_EQ(Text(d, IDC_BITMAP_WIDTH), "4096");
        EXPECT_EQ(Text(d, IDC_BITMAP_HEIGHT), "3072");
        Snapshot(d, "bitmap-size-dialog.png");
        Click(d, wxID_OK);
    });
    EXPECT_EQ(second.Run(), wxID_OK);
    EXPECT_EQ(second.m_logic.m_nWidth, 4096);
    EXPECT_EQ(second.m_logic.m_nHeight, 3072);
}

TEST_F(SettingsWindows, StatisticsColourAndImportDialogs)
{
    CQapDocDialogs dialogs(Parent());
    DriveScope drive;
    drive.Then([](wxDialog& d) {
        auto& list = Control<wxListBox>(d, 1601);
        EXPECT_EQ(list.GetCount(), 2u);
        // Rows count from 0, so this is the second of the two lines passed in, which must keep
        // their order.
        EXPECT_EQ(list.GetString(1), "Patches: 7");
        Snapshot(d, "statistics-dialog.png");
        Click(d, wxID_OK);
    });
    dialogs.ShowStatistics({CString("Surfaces: 3"), CString("Patches: 7")});

    COLORREF colour = 0;
    COLORREF custom[kCustomColorCount] = {};
    // One colour serves one call, so the second ChooseColor finds none and returns false, as after
    // a cancel. In a COLORREF the lowest byte is red.
    drive.PickColor(0x0000FF);
    EXPECT_TRUE(dialogs.ChooseColor(colour, custom));
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_FALSE(dialogs.ChooseColor(colour, custom)) << "no colour picked: cancel";

    int filter = 1;
    CString path;
    // Without a chosen file the answer is false. The scope's path is set only for the second call.
    EXPECT_FALSE(dialogs.OpenCadFile("/data", filter, path));
    // The scope counts filters from 0 while the document counts from 1, so the 1 given here must
    // come back as 2.
    drive.ChooseFile("/data/part.igs", 1);
    ASSERT_TRUE(dialogs.OpenCadFile("/data", filter, path));
    EXPECT_EQ(path, "/data/part.igs");
    EXPECT_EQ(filter, 2) << "the framework's 1-based filter index";
}
