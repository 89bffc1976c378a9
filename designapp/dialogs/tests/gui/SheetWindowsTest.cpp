// The design program's property sheets and their dialogs as windows: each
// is shown modeless in front of the main window, driven through its
// controls' events, ended with OK or Cancel, and pictured page by page in
// <build>/designapp/screenshots/. No modal loop runs: the profile database
// dialog and the name dialog are answered in place of their modal loops.
#include "designapp/tests/gui/controls/ControlTestSupport.h"

#include "designapp/dialogs/CadFileDialogs.h"
#include "designapp/dialogs/CDlgExportOption.h"
#include "designapp/dialogs/CDlgProfil.h"
#include "designapp/dialogs/CDlgPropertySheetLayout.h"
#include "designapp/dialogs/CDlgSegmentDimension.h"
#include "designapp/dialogs/CDlgSettingsSheets.h"
#include "designapp/dialogs/CDlgSurfcheck.h"
#include "appshell/PropertyItems.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/propgrid/manager.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <unistd.h>

using namespace brontal;
using namespace controltest;
namespace fs = std::filesystem;

namespace {

// Fails the test when the toolkit complained on stderr while it lived (a
// critical or a warning of GTK or GLib).
class CToolkitComplaints {
public:
    // The tests declare this object before their dialogs, so it is destroyed after them and also
    // sees what the toolkit prints while a window is torn down. The capture is still alive here,
    // because members are destroyed after the destructor's body has run.
    ~CToolkitComplaints()
    {
        const std::string text = m_stderr.Text();
        // "-CRITICAL" matches the criticals of every log domain, such as Gtk-CRITICAL or
        // GLib-GObject-CRITICAL. Warnings are matched by domain name, so a warning of a domain not
        // listed here passes. Each mark that is found fails separately and prints the whole
        // captured text.
        for (const char* mark : {"-CRITICAL", "Gtk-WARNING", "GLib-WARNING", "GLib-GObject-WARNING"})
            EXPECT_EQ(text.find(mark), std::string::npos) << text;
    }

private:
    guitest::CStderrCapture m_stderr;
};

// Finds a control below the parent by its id and checks its type. The result is null both for an
// unknown id and for a control of another class. The failure is recorded without ending the test,
// so a caller that uses the pointer unchecked would crash after it.
template <class T> T* Control(wxWindow& parent, int id)
{
    T* control = dynamic_cast<T*>(parent.FindWindow(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// Acts on a control the way a click would. Setting a value from code raises no event in wxWidgets,
// so the new state is set first and the matching event is then built and sent by hand. Handlers
// therefore read the new state, both from the control and from the event's integer.
void ClickSheetButton(wxWindow& parent, int id)
{
    wxWindow* w = parent.FindWindow(id);
    ASSERT_NE(w, nullptr) << id;
    if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, id);
        e.SetEventObject(radio);
        e.SetInt(1);
        radio->ProcessWindowEvent(e);
    } else if (auto* box = dynamic_cast<wxCheckBox*>(w)) {
        // The box is toggled, not set: a second call puts back the first state. A radio button, in
        // contrast, stays on however often it is clicked.
        box->SetValue(!box->GetValue());
        wxCommandEvent e(wxEVT_CHECKBOX, id);
        e.SetEventObject(box);
        e.SetInt(box->GetValue());
        box->ProcessWindowEvent(e);
    } else {
        // Any window that is neither a radio button nor a check box is treated as a push button,
        // which has no state to change.
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(w);
        w->ProcessWindowEvent(e);
    }
}

void TypeIntoSheet(wxWindow& parent, int id, const char* text)
{
    auto* edit = Control<wxTextCtrl>(parent, id);
    ASSERT_NE(edit, nullptr);
    // ChangeValue sends no text event and clears the control's modified flag, so the flag is set
    // by hand afterwards. In the other order the entry would look untouched to code that asks
    // IsModified.
    edit->ChangeValue(text);
    edit->MarkDirty();
}

// Picks an entry of a choice or a list box; both derive from wxControlWithItems. SetSelection is
// silent, and the two controls report a pick with different events, so the caller names the event
// type that belongs to its control. Only the index is filled in, not the entry's text.
void Select(wxWindow& parent, int id, int index, wxEventType type)
{
    auto* list = dynamic_cast<wxControlWithItems*>(parent.FindWindow(id));
    ASSERT_NE(list, nullptr) << id;
    list->SetSelection(index);
    wxCommandEvent e(type, id);
    e.SetEventObject(list);
    e.SetInt(index);
    list->ProcessWindowEvent(e);
}

void Show(CPackSheet& sheet)
{
    sheet.Prepare();
    ShowModeless(sheet);
}

// Writes what the X server shows of the window.
wxImage SheetPicture(wxWindow& window, const char* name)
{
    Settle();
    return guitest::Snapshot(window, name);
}

// Changes the tab as the user does (through the notebook's events).
void Turn(CPackSheet& sheet, int page)
{
    // SetSelection sends the page-changing and page-changed events, which ChangeSelection would
    // not. A handler can therefore refuse the turn, as it does for a bad number, and a caller that
    // depends on the new page has to check GetActiveIndex.
    sheet.Book().SetSelection(size_t(page));
    Settle();
}

// Pictures every page of a sheet, from the first to the last.
void PictureEveryPage(CPackSheet& sheet, const char* stem)
{
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        Turn(sheet, i);
        // A page that refuses to be left would otherwise be pictured twice under two names. The
        // assertion leaves this helper only; the calling test goes on.
        ASSERT_EQ(sheet.GetActiveIndex(), i);
        // The pictures are numbered from 1 while the pages count from 0: page 0 of
        // "dialogs-export" becomes "dialogs-export-1.png".
        const wxImage shot = SheetPicture(sheet, (std::string(stem) + "-" + std::to_string(i + 1) + ".png").c_str());
        EXPECT_GT(shot.GetWidth(), 300);
    }
    // Back to the first page, so that each test continues from a known page.
    Turn(sheet, 0);
}

// Gives each test a profile database path of its own and a message box service that records the
// boxes instead of showing them. A real box would wait for an answer that nobody gives.
class SheetWindows : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time from sharing a
        // database. The file is only removed here, not made, so a test starts without one and the
        // first record added creates it.
        m_db = (fs::temp_directory_path() / ("sheets-" + std::to_string(getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name() + ".bpd"))
                   .string();
        fs::remove(m_db);
        m_previous = SetMessageBoxService(&boxes);
    }
    void TearDown() override
    {
        // The recording service is a member of this fixture and dies with it, so the previous
        // service has to be back in place before that.
        SetMessageBoxService(m_previous);
        fs::remove(m_db);
    }

    // Answers the profile dialog as a user who selects item `index` of the
    // kind's group and presses Apply.
    ProfileDialogRunner ApplyItem(int kind, int index)
    {
        // Kind and index are captured by value because the sheet stores the runner and calls it
        // long after ApplyItem has returned. The return code is handed back as the modal loop
        // would do it.
        return [kind, index](CDlgProfil& dialog) {
            // No modal loop sends the dialog its initialisation here, so it is called directly. It
            // has to come first, because the grid's items are looked up right after it.
            dialog.OnInitDialog();
            wxPropertyGrid* grid = dialog.Grid()->GetGrid();
            wxPGProperty* item = grid->GetPropertyByName(wxString::Format("item%d", ProfileItemGridData(kind, index)));
            EXPECT_NE(item, nullptr);
            // A missing item has already been recorded as a failure. The lambda returns a value,
            // so it cannot use an ASSERT to stop; it skips the selection and still presses Apply.
            if (item)
                grid->SelectProperty(item);
            ClickSheetButton(dialog, IDC_PROFIL_APPLY);
            return dialog.GetReturnCode();
        };
    }

    std::string m_db;
    CRecordingMessageBoxService boxes;

private:
    IMessageBoxService* m_previous = nullptr;
};

} // namespace

// ---------------------------------------------------------------- export options

TEST_F(SheetWindows, ExportOptionSheetPagesButtonsAndOK)
{
    REQUIRE_RUNNING_PROGRAM();
    const CToolkitComplaints complaints;
    CDocOptions options;
    options.m_nQuadrants = 5;   // in no entry of the list
    options.m_dSpacing = 100;
    CDlgExportOption sheet(MainWindow(), options);
    Show(sheet);
    PictureEveryPage(sheet, "dialogs-export");

    // The button row: options, (no Help), Apply, OK, Cancel.
    const wxSize b = sheet.FindWindow(wxID_CANCEL)->GetSize();
    // The expected positions are worked out from the real size of the Cancel button, so the check
    // does not depend on the font or theme of the machine.
    const SButtonRow row = MarginButtonRow(0, b.x, b.y);
    EXPECT_EQ(sheet.FindWindow(IDC_PROFILE_BUTTON)->GetPosition().x, row.x[SLOT_PROFILE]);
    EXPECT_EQ(sheet.FindWindow(wxID_HELP), nullptr);
    EXPECT_EQ(sheet.FindWindow(wxID_APPLY)->GetPosition().x, row.x[SLOT_APPLY]);
    EXPECT_EQ(sheet.FindWindow(wxID_OK)->GetPosition().x, row.x[SLOT_OK]);
    EXPECT_EQ(sheet.FindWindow(wxID_CANCEL)->GetPosition().x, row.x[SLOT_CANCEL]);
    EXPECT_FALSE(sheet.FindWindow(wxID_APPLY)->IsEnabled());
    EXPECT_GE(sheet.GetClientSize().x, row.sheetWidth);

    CSheetPage& elements = sheet.GetPage(CDlgExportOption::PAGE_ELEMENTS);
    ClickSheetButton(elements, IDC_CONTENT_FINISHED);
    Turn(sheet, CDlgExportOption::PAGE_SOLID);
    EXPECT_EQ(Control<wxChoice>(sheet.GetPage(1), IDC_QUADRANTS)->GetSelection(), 0);
    Turn(sheet, CDlgExportOption::PAGE_AUSRICHTUNG);
    CSheetPage& orientation = sheet.GetPage(CDlgExportOption::PAGE_AUSRICHTUNG);
    // The spacing belongs to the spaced arrangement only, so its edit stays disabled until that
    // arrangement is chosen.
    EXPECT_FALSE(orientation.FindWindow(IDC_SPACING)->IsEnabled());
    ClickSheetButton(orientation, IDC_ARRANGE_SPACED);
    EXPECT_TRUE(orientation.FindWindow(IDC_SPACING)->IsEnabled());
    TypeIntoSheet(orientation, IDC_SPACING, "2000");
    // Cleared right before the turn, so that the count of one below belongs to the refused 2000
    // and not to an earlier box.
    boxes.Clear();
    Turn(sheet, CDlgExportOption::PAGE_SEGMENTS);
    EXPECT_EQ(sheet.GetActiveIndex(), CDlgExportOption::PAGE_AUSRICHTUNG); // kept up by the bad number
    EXPECT_EQ(boxes.GetCalls().size(), 1u);
    TypeIntoSheet(orientation, IDC_SPACING, "75.5");
    sheet.PressOK();
    EXPECT_EQ(sheet.GetReturnCode(), IDOK);
    EXPECT_EQ(sheet.GetOptions().m_nContent, EXPORT_FINISHED_PART);
    // The 5 set at the start matches no entry, so the list fell back to entry 0, and OK reads that
    // entry as 15. The 5 does not survive OK.
    EXPECT_EQ(sheet.GetOptions().m_nQuadrants, 15);
    EXPECT_EQ(sheet.GetOptions().m_nArrangement, 2);
    EXPECT_EQ(sheet.GetOptions().m_dSpacing, 75.5);
}

TEST_F(SheetWindows, ExportProfileTakenOverShowsOnTheFilePageAtOnce)
{
    REQUIRE_RUNNING_PROGRAM();
    const CToolkitComplaints complaints;
    {
        // The block closes this database object before the sheet's profile dialog opens the same
        // file. AddWorkingRecord stores the working options as they stand, so the two formats have
        // to be set before it.
        CProfileDatabase db(m_db.c_str());
        db.LoadDatabase();
        db.WorkingExportOptions().m_nNumberFormat = 7;
        db.WorkingExportOptions().m_nStlFormat = 1;
        ASSERT_TRUE(db.AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "seven", "seven decimals"));
    }
    CDocOptions options;
    options.m_dSpacing = 100;
    CDlgExportOption sheet(MainWindow(), options);
    sheet.m_profileDatabasePath = m_db.c_str();
    // Index 0 is the record "seven", the only one of its kind in this new database.
    sheet.m_runProfileDialog = ApplyItem(PROFILE_KIND_EXPORT_OPTIONS, 0);
    Show(sheet);
    Turn(sheet, CDlgExportOption::PAGE_DATEI);
    wxPropertyGrid* grid = sheet.Grid()->GetGrid();
    // Read before the profile is applied, to prove that the later "7" comes from the profile. The
    // options start with number format 0, which the grid shows as "Default".
    EXPECT_EQ(grid->GetPropertyByName(wxString::Format("item%d", GRID_DECIMALS))->GetValueAsString(), "Default");
    ClickSheetButton(sheet, IDC_PROFILE_BUTTON);
    // There is no page turn between the button and this check: the page in view has to be refilled
    // by the profile itself.
    EXPECT_EQ(grid->GetPropertyByName(wxString::Format("item%d", GRID_DECIMALS))->GetValueAsString(), "7");
    EXPECT_EQ(grid->GetPropertyByName(wxString::Format("item%d", GRID_STL_FORM))->GetValueAsString(), "Ascii");
    SheetPicture(sheet, "dialogs-export-profile-applied.png");
    // Cancel: the caller's options are untouched; the sheet's copy has them.
    sheet.PressCancel();
    EXPECT_EQ(sheet.GetReturnCode(), IDCANCEL);
    EXPECT_EQ(options.m_nNumberFormat, 0);
    EXPECT_EQ(sheet.GetOptions().m_nNumberFormat, 7);
}

TEST_F(SheetWindows, ExportFilePageCheckBoxesToggleOnRealClicks)
{
    REQUIRE_RUNNING_PROGRAM();
    const CToolkitComplaints complaints;
    CDocOptions options;
    options.m_dSpacing = 100;
    // The starting values are remembered instead of assumed, so the expectations below hold
    // whichever way the defaults stand.
    const BYTE point = options.m_bForceDecimalPoint;
    const BYTE nurbs = options.m_bIgesNurbs;
    CDlgExportOption sheet(MainWindow(), options);
    Show(sheet);
    Turn(sheet, CDlgExportOption::PAGE_DATEI);
    Settle();
    wxPropertyGrid* grid = sheet.Grid()->GetGrid();
    // A click of the mouse, as the X server delivers it, in the box of an
    // item's name column.
    auto click = [grid](long data) {
        CCheckBoxProp* check = nullptr;
        // Looks through all items, including those inside groups, for the one whose client data is
        // the wanted number. That data is a number kept in the pointer, so it is compared as an
        // integer.
        for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            if (reinterpret_cast<intptr_t>((*it)->GetClientData()) == data)
                check = dynamic_cast<CCheckBoxProp*>(*it);
        EXPECT_NE(check, nullptr);
        if (!check)
            return false;
        grid->Refresh();
        Settle();
        EXPECT_FALSE(check->GetCheckRect().IsEmpty());
        // The check rectangle is in the coordinates of the whole grid, while the mouse needs the
        // visible part. With the grid scrolled down by 200 pixels, a box at y 260 lies at 60 in
        // the window. The 3 pixels move the click from the corner into the box, and ClientToScreen
        // then gives the screen position the simulator expects.
        const wxPoint inBox = grid->CalcScrolledPosition(check->GetCheckRect().GetPosition() + wxPoint(3, 3));
        wxUIActionSimulator mouse;
        mouse.MouseMove(grid->ClientToScreen(inBox));
        Settle();
        mouse.MouseClick();
        Settle();
        return check->IsChecked();
    };
    EXPECT_EQ(click(GRID_FORCE_POINT), !point);
    EXPECT_EQ(click(GRID_IGES_NURBS), !nurbs);
    EXPECT_EQ(click(GRID_FORCE_POINT), bool(point)) << "a second click toggles back";
    EXPECT_EQ(click(GRID_FORCE_POINT), !point) << "a quick second click in the same box toggles too";
    // With the grid scrolled to its end.
    grid->Scroll(0, grid->GetVirtualSize().y);
    // Scroll counts in scroll units but is given the height in pixels, which is more than there
    // is, so the grid stops at its end. From here on the boxes are hit only if the scroll offset
    // is taken into account.
    Settle();
    EXPECT_EQ(click(GRID_IGES_NURBS), bool(nurbs));
    EXPECT_EQ(click(GRID_IGES_NURBS), !nurbs);
    SheetPicture(sheet, "dialogs-export-checks-clicked.png");
    sheet.PressOK();
    // Each of the two boxes was clicked three times, so both end opposite to where they began: a
    // flag of 0 went to 1, 0 and 1.
    EXPECT_EQ(sheet.GetOptions().m_bForceDecimalPoint, point ? 0 : 1);
    EXPECT_EQ(sheet.GetOptions().m_bIgesNurbs, nurbs ? 0 : 1);
}

TEST_F(SheetWindows, ExportDialogOptionsButtonHandsBackOnlyAcceptedChanges)
{
    REQUIRE_RUNNING_PROGRAM();
    const CToolkitComplaints complaints;
    CDocOptions options;
    options.m_dSpacing = 100;
    CExportOptionsHook hook(MainWindow(), options);
    // The sheet changed and cancelled: the options stay as they were.
    hook.m_runSheet = [](CDlgExportOption& sheet) {
        Show(sheet);
        ClickSheetButton(sheet.GetPage(CDlgExportOption::PAGE_ELEMENTS), IDC_CONTENT_PRODUCTS);
        // Leaving the changed page before Cancel lets the sheet take the change over first, so the
        // test also covers a change that is no longer only in the controls.
        Turn(sheet, CDlgExportOption::PAGE_SOLID);
        sheet.PressCancel();
        return sheet.GetReturnCode();
    };
    // The hook keeps its options from one run to the next. The three runs therefore build on each
    // other, and the first two must leave the options unchanged for the third to prove anything.
    hook.OnOptionsButton();
    EXPECT_TRUE(hook.GetOptions().IsEqual(options));
    // OK without a change: equal, so the document is not marked modified.
    hook.m_runSheet = [](CDlgExportOption& sheet) {
        Show(sheet);
        sheet.PressOK();
        return sheet.GetReturnCode();
    };
    hook.OnOptionsButton();
    EXPECT_TRUE(hook.GetOptions().IsEqual(options));
    // Changed and OK: the file dialog's caller gets the new options.
    hook.m_runSheet = [](CDlgExportOption& sheet) {
        Show(sheet);
        ClickSheetButton(sheet.GetPage(CDlgExportOption::PAGE_ELEMENTS), IDC_CONTENT_PRODUCTS);
        sheet.PressOK();
        return sheet.GetReturnCode();
    };
    hook.OnOptionsButton();
    EXPECT_FALSE(hook.GetOptions().IsEqual(options));
    EXPECT_EQ(hook.GetOptions().m_nContent, EXPORT_PRODUCTS);
}

// ---------------------------------------------------------------- profile dialogs

TEST_F(SheetWindows, ProfileDialogOnAFreshConfigurationOpensWithoutAnError)
{
    REQUIRE_RUNNING_PROGRAM();
    // The database of the run's fresh settings folder, not made yet.
    const fs::path path = GetProfileDatabasePath().GetString();
    // This has to stay in front of the removal: it proves that the path lies below the test run's
    // own settings folder. Otherwise the next line could delete a user's real profile database.
    ASSERT_EQ(path.parent_path().parent_path().string(), guitest::ConfigDir());
    fs::remove(path);
    CDlgProfil dialog(MainWindow(), PROFILE_KIND_ROLL_DIMENSIONS);
    dialog.OnInitDialog();
    dialog.Fit();
    ShowModeless(dialog);
    EXPECT_TRUE(boxes.GetCalls().empty());
    // The three groups, one for each kind, are there even when no record exists.
    EXPECT_EQ(dialog.Grid()->GetGrid()->GetRoot()->GetChildCount(), 3u);
    EXPECT_FALSE(dialog.Logic().Database().IsReadOnly()) << "the first record added makes the file";
    SheetPicture(dialog, "dialogs-profile-fresh.png");
    EXPECT_FALSE(fs::exists(path)) << "opening writes nothing";
}

TEST_F(SheetWindows, ProfileDialogWithRecordsOfAllKindsAndTheNameDialog)
{
    REQUIRE_RUNNING_PROGRAM();
    CDlgProfil first(MainWindow(), PROFILE_KIND_ROLL_DIMENSIONS, m_db.c_str());
    first.OnInitDialog();
    // No database yet: an empty one, without a message.
    EXPECT_TRUE(boxes.GetCalls().empty());
    EXPECT_EQ(first.Grid()->GetGrid()->GetRoot()->GetChildCount(), 3u);

    // Adding through the name dialog, answered in place; an empty name adds nothing.
    const char* names[] = {"", "roll 600"};
    for (const char* name : names) {
        // The runner is replaced on each pass, since it captures its name by value. The empty name
        // is refused with a message and the second one is stored.
        first.m_runNameDialog = [name](CDlgProfilName& d) {
            d.OnInitDialog();
            TypeIntoSheet(d, IDC_PROFIL_NAME, name);
            d.PressOK();
            return d.GetReturnCode();
        };
        ClickSheetButton(first, IDC_PROFIL_ADD);
    }
    // The last recorded box is still the one about the missing name, so "roll 600" raised none
    // after it.
    EXPECT_EQ(boxes.GetCalls().back().text, PROFILE_MSG_NAME_REQUIRED);
    EXPECT_EQ(first.Logic().Database().GetKindCount(PROFILE_KIND_ROLL_DIMENSIONS), 1);
    EXPECT_TRUE(first.IsAdded());
    ClickSheetButton(first, IDC_PROFIL_CLOSE);
    EXPECT_EQ(first.GetReturnCode(), 1);

    {
        // This second object loads the file the first dialog wrote and adds to it, so the next
        // dialog finds records in all three groups. It is closed before that dialog opens the
        // file.
        CProfileDatabase db(m_db.c_str());
        db.LoadDatabase();
        db.AddWorkingRecord(PROFILE_KIND_DRAWING_LAYOUT, "A1 landscape", "ISO A1\r\nscale 0.5");
        db.AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "IGES 6", "six decimals");
        db.AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "STL", "text STL");
    }
    CDlgProfil dialog(MainWindow(), PROFILE_KIND_EXPORT_OPTIONS, m_db.c_str());
    dialog.OnInitDialog();
    dialog.Fit();
    ShowModeless(dialog);
    wxPropertyGrid* grid = dialog.Grid()->GetGrid();
    // The arguments are the kind and the position within the kind, counted from 0: (2, 1) is the
    // second export record, "STL", and (1, 0) further down is the layout "A1 landscape".
    grid->SelectProperty(grid->GetPropertyByName(wxString::Format("item%d", ProfileItemGridData(2, 1))));
    SheetPicture(dialog, "dialogs-profile.png");

    // Apply with a record of another kind selected does nothing.
    grid->SelectProperty(grid->GetPropertyByName(wxString::Format("item%d", ProfileItemGridData(1, 0))));
    ClickSheetButton(dialog, IDC_PROFIL_APPLY);
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_FALSE(dialog.IsApplied());
    // Deleting removes the item, without a question.
    boxes.Clear();
    ClickSheetButton(dialog, IDC_PROFIL_DELETE);
    EXPECT_TRUE(boxes.GetCalls().empty());
    EXPECT_EQ(dialog.Logic().Database().GetKindCount(PROFILE_KIND_DRAWING_LAYOUT), 0);
    // The drawing layouts are kind 1 in the grid data, yet their group is named "group0": it is
    // the only group that can be empty now, with one roll record and two export records left.
    EXPECT_EQ(grid->GetPropertyByName("group0")->GetChildCount(), 0u);
    // Positions count within a kind, so deleting the layout has not moved the export records and
    // (2, 1) is still "STL".
    grid->SelectProperty(grid->GetPropertyByName(wxString::Format("item%d", ProfileItemGridData(2, 1))));
    ClickSheetButton(dialog, IDC_PROFIL_APPLY);
    EXPECT_EQ(dialog.GetReturnCode(), IDOK);
    EXPECT_TRUE(dialog.IsApplied());
    EXPECT_EQ(dialog.WorkingExportOptions().m_strName, "STL");

    CDlgProfilName name(MainWindow(), "New set", "first line\r\nsecond line");
    name.OnInitDialog();
    name.Fit();
    ShowModeless(name);
    // The edit holds plain line feeds while the record keeps carriage return and line feed. The
    // text is converted on the way in and back again on OK; a step left out would change every
    // stored description that has more than one line.
    EXPECT_EQ(Control<wxTextCtrl>(name, IDC_PROFIL_DESCRIPTION)->GetValue(), "first line\nsecond line");
    SheetPicture(name, "dialogs-profile-name.png");
    name.PressOK();
    EXPECT_EQ(name.GetReturnCode(), 1);
    EXPECT_EQ(name.m_strDescription, "first line\r\nsecond line");
}

// ---------------------------------------------------------------- roll dimensions

TEST_F(SheetWindows, RollDimensionSheetFillsWidthsAndCancels)
{
    REQUIRE_RUNNING_PROGRAM();
    CWalzenabmessung plan;
    // Entries 6 to 10 are the widths, 100 to 140. They differ from each other, so the fill
    // button's effect shows in each of them.
    plan.m_values = {600, 300, 5, 10, 10, 20, 100, 110, 120, 130, 140, 30, 30, 30, 30, 30, 1, 0.0872664626, 1000};
    {
        CDlgSegmentDimension sheet(MainWindow(), plan);
        Show(sheet);
        PictureEveryPage(sheet, "dialogs-roll");
        sheet.PressOK();
        EXPECT_EQ(sheet.GetReturnCode(), IDOK);
        // Every page has been shown and left by now. Writing a value into an edit and reading it
        // back, rounded as displayed, must not count as a change.
        EXPECT_FALSE(sheet.IsModified());
    }
    CDlgSegmentDimension sheet(MainWindow(), plan);
    Show(sheet);
    Turn(sheet, CDlgSegmentDimension::PAGE_BREITE);
    CSheetPage& widths = sheet.GetPage(CDlgSegmentDimension::PAGE_BREITE);
    TypeIntoSheet(widths, 5131, "250");
    ClickSheetButton(widths, IDC_SEGMENT_FILL);
    // Filling copies the typed 250 into the other width fields and writes it in the edits' own
    // format with two decimals. The loop then checks that the record, not only the display, has
    // all five widths.
    EXPECT_EQ(Control<wxTextCtrl>(widths, 5134)->GetValue(), "250.00");
    for (int i = 6; i <= 10; ++i)
        EXPECT_EQ(sheet.GetRecord().m_values[size_t(i)], 250.0);
    const wxSize b = sheet.FindWindow(wxID_CANCEL)->GetSize();
    // This sheet spreads its buttons over the client width, so the width goes into the
    // calculation; the export sheet's row starts from a fixed margin instead.
    const SButtonRow row = SpacedButtonRow(sheet.GetClientSize().x, b.x, b.y);
    EXPECT_EQ(sheet.FindWindow(IDC_PROFILE_BUTTON)->GetPosition().x, row.x[SLOT_PROFILE]);
    EXPECT_EQ(sheet.FindWindow(wxID_CANCEL)->GetPosition().x, row.x[SLOT_CANCEL]);
    sheet.PressCancel();
    EXPECT_EQ(sheet.GetReturnCode(), IDCANCEL);
    // The sheet works on its own copy: that copy has 250 here by now, while the caller's plan
    // keeps its 100.
    EXPECT_EQ(plan.m_values[6], 100);
}

// ---------------------------------------------------------------- drawing layout

TEST_F(SheetWindows, LayoutSheetPaperRulesAndStoredLayout)
{
    REQUIRE_RUNNING_PROGRAM();
    CDrawingSetting stored;
    stored.PaperFormat = 2;
    stored.Landscape = 0;
    // The size is derived from format and orientation, so this call has to follow both
    // assignments. For this portrait A3 it gives the width of 297 that is checked at the end of
    // the test.
    stored.UpdatePaperSize();
    stored.Scale = {0.25, 0.75, 1.0};
    {
        CProfileDatabase db(m_db.c_str());
        db.LoadDatabase();
        db.WorkingDrawingLayout() = stored;
        ASSERT_TRUE(db.AddWorkingRecord(PROFILE_KIND_DRAWING_LAYOUT, "A3 portrait", ""));
    }
    CDrawingSetting document;
    CDlgPropertySheetLayout sheet(MainWindow(), document);
    sheet.m_profileDatabasePath = m_db.c_str();
    Show(sheet);
    PictureEveryPage(sheet, "dialogs-layout");

    CSheetPage& paper = sheet.GetPage(CDlgPropertySheetLayout::PAGE_PAPIER);
    Select(paper, IDC_PAPER_FORMAT, 2, wxEVT_CHOICE);
    // The new document starts in landscape, so A3 is 420 by 297 millimetres: 420 / 25.4 is 16.54
    // inches and 297 / 25.4 is 11.69.
    EXPECT_EQ(Control<wxTextCtrl>(paper, IDC_PAPER_WIDTH_IN)->GetValue(), "16.54");
    EXPECT_EQ(Control<wxTextCtrl>(paper, IDC_PAPER_HEIGHT_IN)->GetValue(), "11.69");
    ClickSheetButton(paper, IDC_PAPER_PORTRAIT);
    // Portrait swaps the sides, so the width goes from 420 to 297. The format has to remain A3,
    // although width and height no longer stand in the order they had when it was chosen.
    EXPECT_EQ(Control<wxTextCtrl>(paper, IDC_PAPER_WIDTH_MM)->GetValue(), "297.0");
    EXPECT_EQ(Control<wxChoice>(paper, IDC_PAPER_FORMAT)->GetSelection(), 2);

    // Hatch spacing 0 is refused with the edit's message.
    Turn(sheet, CDlgPropertySheetLayout::PAGE_HATCH);
    TypeIntoSheet(sheet.GetPage(CDlgPropertySheetLayout::PAGE_HATCH), 6191, "0");
    boxes.Clear();
    Turn(sheet, CDlgPropertySheetLayout::PAGE_RAHMEN);
    EXPECT_EQ(sheet.GetActiveIndex(), CDlgPropertySheetLayout::PAGE_HATCH);
    EXPECT_EQ(boxes.GetCalls().size(), 1u);
    // The refused 0 is replaced before the profile button and OK are used, so that the check which
    // kept the page up cannot hold the sheet there again.
    TypeIntoSheet(sheet.GetPage(CDlgPropertySheetLayout::PAGE_HATCH), 6191, "5");

    sheet.m_runProfileDialog = ApplyItem(PROFILE_KIND_DRAWING_LAYOUT, 0);
    ClickSheetButton(sheet, IDC_PROFILE_BUTTON);
    sheet.PressOK();
    EXPECT_EQ(sheet.GetReturnCode(), IDOK);
    EXPECT_TRUE(sheet.IsChanged());
    EXPECT_FALSE(sheet.IsAnnotationChanged());
    // The stored layout replaces what was edited before it, and the layout also takes over the
    // name of its record.
    EXPECT_EQ(sheet.GetLayout().Scale, stored.Scale);
    EXPECT_EQ(sheet.GetLayout().PaperWidth, 297.0);
    EXPECT_EQ(sheet.GetLayout().Name, "A3 portrait");
}

// ---------------------------------------------------------------- exchange interface

TEST_F(SheetWindows, InterfaceSheetKeepsDecimalsAndSavesDefaults)
{
    REQUIRE_RUNNING_PROGRAM();
    CInterfaceSettings settings;
    settings.Byte(IFACE_DECIMALS) = 8;
    CDlgPropertySheetInterface sheet(MainWindow(), settings);
    Show(sheet);
    PictureEveryPage(sheet, "dialogs-interface");
    const wxSize b = sheet.FindWindow(wxID_OK)->GetSize();
    const SInterfaceButtonRow row =
        InterfaceButtonRow(0, b.x, b.y, sheet.FindWindow(IDC_SAVE_AS_DEFAULTS)->GetSize().x);
    // The check box shares the row with OK, and a long caption could run beneath that button. Its
    // real width therefore goes into the calculation, and its right edge may reach OK's left edge
    // at most.
    EXPECT_LE(sheet.FindWindow(IDC_SAVE_AS_DEFAULTS)->GetRect().GetRight(), row.okX);
    EXPECT_EQ(sheet.FindWindow(IDC_SAVE_AS_DEFAULTS)->GetPosition().x, row.checkBoxX);
    EXPECT_EQ(sheet.FindWindow(wxID_OK)->GetPosition().x, row.okX);

    Turn(sheet, CDlgPropertySheetInterface::PAGE_COLORMAP);
    CSheetPage& colours = sheet.GetPage(CDlgPropertySheetInterface::PAGE_COLORMAP);
    Select(colours, IDC_LINE_CLASSES, 7, wxEVT_LISTBOX);
    Select(colours, IDC_IGES_COLOURS, 4, wxEVT_LISTBOX);
    Turn(sheet, CDlgPropertySheetInterface::PAGE_IGES);
    // Picking a line class and a colour in the two lists does not mark this page as changed, which
    // TakeChangedInto relies on at the end of the test.
    EXPECT_FALSE(sheet.IsPageChanged(CDlgPropertySheetInterface::PAGE_COLORMAP));
    CSheetPage& iges = sheet.GetPage(CDlgPropertySheetInterface::PAGE_IGES);
    // Clicked twice, so that a toggled box ends where it began and the page holds no change when
    // OK is pressed.
    ClickSheetButton(iges, IDC_DRAWING_WITH_VIEWS);
    ClickSheetButton(iges, IDC_DRAWING_WITH_VIEWS);
    EXPECT_FALSE(iges.FindWindow(IDC_SUBFIGURES_ON)->IsEnabled());
    ClickSheetButton(sheet, IDC_SAVE_AS_DEFAULTS);
    Turn(sheet, CDlgPropertySheetInterface::PAGE_COMMON);
    sheet.PressOK();
    EXPECT_EQ(sheet.GetReturnCode(), IDOK);
    EXPECT_TRUE(sheet.IsSaveAsDefaults());
    CInterfaceSettings taken = settings;
    // Asking for the defaults is kept apart from changing the settings: the sheet reports the one
    // and still has nothing to take over. The 8 decimals have passed through every page unaltered.
    EXPECT_FALSE(sheet.TakeChangedInto(taken));
    EXPECT_EQ(taken.Byte(IFACE_DECIMALS), 8);
}

// ---------------------------------------------------------------- title block

TEST_F(SheetWindows, TitleBlockSheetLanguageDateAndChangedPages)
{
    REQUIRE_RUNNING_PROGRAM();
    CTitleBlock block;
    block.Texts[CTitleBlock::Date] = "old date";
    CDlgTitleblock sheet(MainWindow(), block);
    Show(sheet);
    PictureEveryPage(sheet, "dialogs-titleblock");
    CSheetPage& common = sheet.GetPage(CDlgTitleblock::PAGE_COMMON);
    // The language buttons have consecutive ids from German on; the third one is French, as the
    // language taken over below shows.
    ClickSheetButton(common, IDC_LANGUAGE_GERMAN + 2);
    Turn(sheet, CDlgTitleblock::PAGE_MAIN);
    CSheetPage& main = sheet.GetPage(CDlgTitleblock::PAGE_MAIN);
    ClickSheetButton(main, IDC_TODAY);
    const CString today = FromWx(Control<wxTextCtrl>(main, IDC_DATE)->GetValue());
    // Only the first ten characters are compared, since the clock has moved on between the click
    // and this line.
    EXPECT_EQ(today.Left(10), FormatToday(std::time(nullptr)).Left(10));
    sheet.PressOK();
    EXPECT_EQ(sheet.GetReturnCode(), IDOK);
    EXPECT_FALSE(sheet.IsSaveAsDefaults());
    CTitleBlock taken = block;
    // TakeChangedInto writes into the given block and returns true if a page was changed. The
    // additional page was shown for its picture but not edited, so it must not count.
    EXPECT_TRUE(sheet.TakeChangedInto(taken));
    EXPECT_EQ(taken.Language, TITLE_LANGUAGE_FRENCH);
    EXPECT_EQ(taken.Texts[CTitleBlock::Date], today);
    EXPECT_FALSE(sheet.IsPageChanged(CDlgTitleblock::PAGE_ADD));

    // Only the defaults box: nothing changes, the defaults are asked for.
    CDlgTitleblock second(MainWindow(), block);
    Show(second);
    ClickSheetButton(second.GetPage(CDlgTitleblock::PAGE_COMMON), IDC_SAVE_AS_DEFAULTS);
    second.PressOK();
    EXPECT_TRUE(second.IsSaveAsDefaults());
    CTitleBlock untouched = block;
    EXPECT_FALSE(second.TakeChangedInto(untouched));
}

// ---------------------------------------------------------------- surface check

TEST_F(SheetWindows, SurfaceCheckWithThreeMarks)
{
    REQUIRE_RUNNING_PROGRAM();
    CMarkArray marks;
    CDlgSurfcheck dialog(MainWindow(), marks);
    dialog.OnInitDialog();
    dialog.Fit();
    ShowModeless(dialog);
    EXPECT_FALSE(dialog.FindWindow(IDC_SURFCHECK_DELETE)->IsEnabled());
    // The menu of 4905 offers the eleven kinds by their captions.
    ASSERT_EQ(dialog.KindMenu()->GetMenuItemCount(), size_t(MARK_KIND_COUNT));
    EXPECT_EQ(dialog.KindMenu()->GetLabel(CDlgSurfcheck::MenuItemId(ID_MARK_KIND_FIRST + 3)), PackText(12482));
    // Each pick appends a mark, even when its kind is already there: the array holds kinds 0, 0
    // and 3. The dialog works directly on the caller's array, so the marks can be checked while it
    // is still open.
    for (int kind : {0, 0, 3}) {
        wxCommandEvent pick(wxEVT_MENU, CDlgSurfcheck::MenuItemId(ID_MARK_KIND_FIRST + kind));
        dialog.ProcessWindowEvent(pick);
    }
    ASSERT_EQ(marks.GetSize(), 3);
    EXPECT_EQ(marks[1], CMarkitem(RGB(0, 0, 255), 0, 6, 10));
    EXPECT_TRUE(dialog.FindWindow(IDC_SURFCHECK_DELETE)->IsEnabled());
    SheetPicture(dialog, "dialogs-surfcheck.png");

    wxPropertyGrid* grid = dialog.Grid();
    // The middle mark is deleted on purpose, so that a group behind it has to move up. The last
    // one would leave nothing to renumber.
    grid->SelectProperty(grid->GetPropertyByName("mark1"));
    ClickSheetButton(dialog, IDC_SURFCHECK_DELETE);
    ASSERT_EQ(marks.GetSize(), 2);
    // The third group moved up to mark 1: its data and its names.
    EXPECT_EQ(grid->GetPropertyByName("mark2"), nullptr);
    wxPGProperty* third = grid->GetPropertyByName("mark1");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetLabel(), PackText(12482));
    // The client data carries the mark's index: the group of mark 1 has 256 and its items have
    // 257, 258 and so on. Data left over from index 2 would point past the end of an array that
    // now has two marks.
    EXPECT_EQ(reinterpret_cast<intptr_t>(third->GetClientData()), 256);
    for (unsigned i = 0; i < third->GetChildCount(); ++i)
        EXPECT_EQ(reinterpret_cast<intptr_t>(third->Item(i)->GetClientData()), 257 + int(i));
    dialog.PressCancel();
    // The changes are already in the caller's array and Cancel does not undo them. The return code
    // tells the caller about them: 1 after changes, 0 for the untouched dialog below.
    EXPECT_EQ(dialog.GetReturnCode(), 1);

    CMarkArray none;
    CDlgSurfcheck unchanged(MainWindow(), none);
    unchanged.OnInitDialog();
    unchanged.PressCancel();
    EXPECT_EQ(unchanged.GetReturnCode(), 0);
}

// Three marks, an item of the first selected, Delete, then Add: the new
// mark gets a group of its own (no name of a live group taken again) and
// each group's items still edit their own mark.
TEST_F(SheetWindows, SurfaceCheckAddsAfterDeletingTheFirstMark)
{
    REQUIRE_RUNNING_PROGRAM();
    CMarkArray marks;
    CDlgSurfcheck dialog(MainWindow(), marks);
    dialog.OnInitDialog();
    dialog.Fit();
    ShowModeless(dialog);
    auto pick = [&dialog](int kind) {
        wxCommandEvent e(wxEVT_MENU, CDlgSurfcheck::MenuItemId(ID_MARK_KIND_FIRST + kind));
        dialog.ProcessWindowEvent(e);
    };
    for (int kind : {0, 3, 4})
        pick(kind);
    wxPropertyGrid* grid = dialog.Grid();
    // An item inside the group is selected, not the group itself, so Delete has to find the mark
    // an item belongs to.
    grid->SelectProperty(grid->GetPropertyByName("mark0.from"));
    ClickSheetButton(dialog, IDC_SURFCHECK_DELETE);
    ASSERT_EQ(marks.GetSize(), 2);
    // Kinds 0, 3 and 4 have become 3 and 4, and this adds 5 at index 2. Had the groups kept their
    // old names "mark1" and "mark2", the new mark would now ask for "mark2" a second time.
    pick(5);
    ASSERT_EQ(marks.GetSize(), 3);
    EXPECT_EQ(marks[2].m_nKind, 5);
    guitest::Pump();
    SheetPicture(dialog, "dialogs-surfcheck-delete-then-add.png");
    // Every group and item carries its mark's index in its name and data,
    // and the captions follow the kinds of the array.
    for (int i = 0; i < 3; ++i) {
        // A group is found as "mark2" and an item as "mark2.colour". Name and data are checked
        // together, because a group renamed without new data would be found but would edit another
        // mark.
        for (int item : {MARK_ITEM_GROUP, MARK_ITEM_COLOUR, MARK_ITEM_FROM, MARK_ITEM_TO}) {
            SCOPED_TRACE(CDlgSurfcheck::ItemName(i, item).ToStdString());
            wxPGProperty* p = grid->GetPropertyByName(CDlgSurfcheck::ItemName(i, item));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<intptr_t>(p->GetClientData()), MarkGridData(i, item));
        }
        EXPECT_EQ(grid->GetPropertyByName(CDlgSurfcheck::ItemName(i, MARK_ITEM_GROUP))->GetLabel(),
                  PackText(MarkKindCaption(marks[i].m_nKind)));
    }
    EXPECT_EQ(grid->GetPropertyByName("mark3"), nullptr);
    // Editing the new mark's upper bound changes that mark only.
    const CMarkitem before0 = marks[0];
    const CMarkitem before1 = marks[1];
    // ChangePropertyValue behaves like an entry by the user and sends the change events, which
    // SetPropertyValue would not; without them the dialog would not pass the 42 on to the array.
    grid->ChangePropertyValue(CDlgSurfcheck::ItemName(2, MARK_ITEM_TO), wxVariant(42.0));
    EXPECT_DOUBLE_EQ(marks[2].m_dTo, 42.0);
    EXPECT_EQ(marks[0], before0);
    EXPECT_EQ(marks[1], before1);
    // Deleting the new last mark leaves the two before it as they were.
    grid->SelectProperty(grid->GetPropertyByName("mark2"));
    ClickSheetButton(dialog, IDC_SURFCHECK_DELETE);
    ASSERT_EQ(marks.GetSize(), 2);
    EXPECT_NE(grid->GetPropertyByName("mark1.colour"), nullptr);
    dialog.PressCancel();
    EXPECT_EQ(dialog.GetReturnCode(), 1);
}
