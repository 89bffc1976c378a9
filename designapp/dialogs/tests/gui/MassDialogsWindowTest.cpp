// The mass-distribution dialogs as windows: shown modeless over the main
// window, driven through their controls' events, ended with their buttons.
// Message boxes go to the recording sink; no modal loop runs.
#include "designapp/tests/gui/controls/ControlTestSupport.h"

#include "designapp/dialogs/CDlgMasEdit.h"
#include "designapp/dialogs/CDlgMasList.h"
#include "designapp/dialogs/CDlgMasStandard.h"
#include "designapp/dialogs/CDlgPolygon.h"
#include "designapp/dialogs/MassDisMenu.h"
#include "designapp/dialogs/SectionControls.h"
#include "designapp/views/CChartView.h"

#include "appshell/CColorBox.h"

#include "rolldesign/mass/CMassChart.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

using namespace brontal;
using namespace controltest;

namespace {

// Fills a field without sending a text or focus event. The dialog therefore has to read the value
// when a button is pressed afterwards.
void Type(wxWindow& dialog, int id, const char* text)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->ChangeValue(text);
    edit->MarkDirty();
}

// A missing field gives a text that no test expects, so the comparison fails with a readable
// message instead of a crash.
wxString Text(wxWindow& dialog, int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
    return edit ? edit->GetValue() : wxString("<no edit>");
}

void ToggleCheck(wxWindow& dialog, int id)
{
    auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(id));
    ASSERT_NE(box, nullptr) << id;
    // SetValue sends no event. The box is changed first, so the event built below carries the new
    // state.
    box->SetValue(!box->GetValue());
    wxCommandEvent e(wxEVT_CHECKBOX, id);
    e.SetEventObject(box);
    e.SetInt(box->GetValue());
    box->ProcessWindowEvent(e);
}

wxListBox& ListBox(wxWindow& dialog, int id)
{
    auto* list = dynamic_cast<wxListBox*>(dialog.FindWindow(id));
    // EXPECT is used because gtest's ASSERT macros need a function that returns void, and this one
    // returns a reference.
    EXPECT_NE(list, nullptr) << id;
    return *list;
}

// Builds a list item with a straight curve of eleven points: x runs from 0 to 1000 in steps of 100
// and y from 1000 to 1500 in steps of 50.
CMasListItem Curve(const char* name, COLORREF colour, int shown, int labelled)
{
    CMasListItem item(name, colour, 0);
    item.m_pCurve = std::make_unique<CPoint2DArray>();
    for (int i = 0; i <= 10; ++i)
        item.m_pCurve->Add(CPoint2D(100.0 * i, 1000.0 + 50.0 * i));
    item.m_bShown = shown;
    item.m_bLabelled = labelled;
    item.m_dStartX = 12.5;
    // Called last, once the curve, the flags and the start position are in place.
    item.Recompute();
    return item;
}

// Prepares a dialog and shows it without a modal loop, so the test keeps control. It is a template
// because it calls IsLoaded and OnInitDialog on the dialog's own class.
template <class Dialog> void Open(Dialog& dialog)
{
    ASSERT_TRUE(dialog.IsLoaded());
    dialog.OnInitDialog();
    dialog.Fit();
    ShowModeless(dialog);
}

// A picture read from the X server (the toolkit's screen context gives a
// stale one after the first).
void Picture(wxWindow& window, const char* name)
{
    Settle();
    guitest::Snapshot(window, name);
}

} // namespace

TEST(MassListWindow, ShowsThreeStatesAndCyclesThemByClicks)
{
    REQUIRE_RUNNING_PROGRAM();
    // The three items cover the three display states: hidden, shown, and shown with a label. The
    // last one also has a filter, which appears as the count 1 in column 2.
    CMasListArray items;
    items.Add(Curve("Finished product (hot)", RGB(0, 0, 255), 0, 0));
    items.Add(Curve("Pass 3", RGB(0, 160, 0), 1, 0));
    items.Add(Curve("Measured outline", RGB(255, 0, 0), 1, 1));
    items[2].AddFilter(std::make_unique<CFilter>(1.1, 0.0));
    CDlgMasList dialog(MainWindow(), items, 4);
    Open(dialog);
    wxListCtrl* list = dialog.List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetId(), IDC_MASS_LIST_CTRL);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0), "Finished product (hot)");
    EXPECT_EQ(list->GetItemText(2, 2), "1");
    EXPECT_EQ(list->GetItemText(1, 4), "12.5");
    EXPECT_EQ(list->GetColumnCount(), MASS_LIST_COLUMNS);
    // The first row cannot move up, but with two rows below it can move down.
    EXPECT_FALSE(dialog.FindWindow(IDC_MASS_UP)->IsEnabled()); // row 0 selected
    EXPECT_TRUE(dialog.FindWindow(IDC_MASS_DOWN)->IsEnabled());
    Picture(dialog, "mass-list.png");

    // Three clicks on the hidden item's state picture: shown, labelled, hidden.
    std::vector<int> states;
    for (int click = 0; click < 3; ++click) {
        SendMouse(*dialog.ClickWindow(), wxEVT_LEFT_DOWN, dialog.StatePoint(0));
        // The two flags are added up to one number: 0 is hidden, 1 shown and 2 shown with its
        // label. The item starts at 0, so the third click must bring it back there.
        states.push_back(items[0].m_bShown + items[0].m_bLabelled);
    }
    EXPECT_EQ(states, (std::vector<int>{1, 2, 0}));

    // A new item below the selection, then the dialog closes with a change.
    dialog.PressButton(IDC_MASS_NEW);
    EXPECT_EQ(list->GetItemCount(), 4);
    // The new item is the last of four and is selected, so Down must be disabled.
    EXPECT_EQ(dialog.Logic().GetSelection(), 3);
    EXPECT_FALSE(dialog.FindWindow(IDC_MASS_DOWN)->IsEnabled());
    dialog.PressClose();
    EXPECT_FALSE(dialog.IsShown());
    // The closing code tells the caller that the list was changed; the unchanged list in the next
    // test gives 0.
    EXPECT_EQ(dialog.GetReturnCode(), 1);
}

TEST(MassListWindow, AnUnchangedListClosesWithZero)
{
    REQUIRE_RUNNING_PROGRAM();
    CMasListArray items;
    CDlgMasList dialog(MainWindow(), items, 0);
    Open(dialog);
    // With no item in the list there is nothing for these commands to work on.
    for (int id : {IDC_MASS_EXPORT, IDC_MASS_IMPORT, IDC_MASS_DELETE, IDC_MASS_COPY})
        EXPECT_FALSE(dialog.FindWindow(id)->IsEnabled()) << id;
    dialog.PressClose();
    EXPECT_EQ(dialog.GetReturnCode(), 0);
}

TEST(MassCompositeWindow, JoinsSelectedStations)
{
    REQUIRE_RUNNING_PROGRAM();
    CDlgComposite dialog(MainWindow(), Curve("c", 0, 1, 1), 5);
    Open(dialog);
    wxListBox& list = ListBox(dialog, IDC_GROUP_LIST);
    ASSERT_EQ(list.GetCount(), 5u);
    EXPECT_FALSE(dialog.FindWindow(IDC_GROUP_JOIN)->IsEnabled());
    // Both calls take effect together, as the list box allows several selected rows. Joining needs
    // more than the empty selection the dialog opens with.
    list.SetSelection(1);
    list.SetSelection(2);
    // Selecting by program sends no event, so the buttons are updated by hand.
    dialog.UpdateButtons();
    EXPECT_TRUE(dialog.FindWindow(IDC_GROUP_JOIN)->IsEnabled());
    dialog.PressButton(IDC_GROUP_JOIN);
    EXPECT_EQ(list.GetCount(), 4u);
    // Rows count from 0 and stations from 1, so the joined rows 1 and 2 read as stations 2 and 3.
    EXPECT_EQ(list.GetString(1), "2 - 3");
    Picture(dialog, "mass-station-groups.png");
    dialog.PressOK();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), IDOK);
    ASSERT_TRUE(dialog.GetItem().m_pGroups);
    // The third station, index 2, now belongs to group 1, the same index as the joined row.
    EXPECT_EQ(dialog.GetItem().m_pGroups->GetAt(2), 1);
}

TEST(MassEditWindow, EditsPointsThroughThePointDialog)
{
    REQUIRE_RUNNING_PROGRAM();
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    // The item is const, so the edited result is read from the editor's GetItem at the end.
    const CMasListItem item = Curve("Pass 3", RGB(0, 160, 0), 1, 1);
    CDlgMasEdit editor(MainWindow(), item, IDS_MASS_EDIT_TITLE);
    Open(editor);
    EXPECT_EQ(editor.GetTitle(), "Pass 3");
    wxListBox& list = ListBox(editor, IDC_POINT_LIST);
    ASSERT_EQ(list.GetCount(), 11u);
    // The editor opens with the last of its eleven points selected, index 10.
    EXPECT_EQ(list.GetSelection(), 10);
    EXPECT_TRUE(list.GetFont().IsFixedWidth());
    ASSERT_NE(editor.ColorBox(), nullptr);
    EXPECT_EQ(editor.ColorBox()->GetColor(), RGB(0, 160, 0));
    EXPECT_EQ(Text(editor, IDC_EDIT_START), "12.5");
    Picture(editor, "mass-item-editor.png");

    // The point dialog in add mode over the editor's list.
    list.SetSelection(0);
    // The point dialog works on the editor's own logic, so points added here appear in the
    // editor's list.
    CDlgMasItem point(&editor, editor.Logic(), MASS_POINT_ADD);
    Open(point);
    // In add mode the dialog proposes a point 1.0 beyond the selected one, here 0 + 1.
    EXPECT_EQ(Text(point, IDC_POINT_X), "1.0");
    Type(point, IDC_POINT_Y, "2222");
    // OK adds the point and leaves the dialog ready for the next one. The first press adds x = 1
    // and the second x = 2, so 11 points become 13, row 2 is selected and 3.0 is proposed.
    point.PressOK();
    point.PressOK();
    EXPECT_EQ(list.GetCount(), 13u);
    EXPECT_EQ(list.GetSelection(), 2);
    EXPECT_EQ(Text(point, IDC_POINT_X), "3.0");
    auto* bar = dynamic_cast<wxScrollBar*>(point.FindWindow(IDC_POINT_SCROLL));
    ASSERT_NE(bar, nullptr);
    // The scroll bar spans all 13 points and its thumb follows the row selected in the editor's
    // list.
    EXPECT_EQ(bar->GetRange(), 13);
    EXPECT_EQ(bar->GetThumbPosition(), 2);
    point.ScrollTo(0);
    // Scrolling loads the point at that index into the fields, so the proposal of 3.0 gives way to
    // the first point's x of 0.
    EXPECT_EQ(Text(point, IDC_POINT_X), "0.0");
    Picture(point, "mass-point.png");
    point.PressClose();
    EXPECT_EQ(point.GetReturnCode(), 1);

    editor.PressClose();
    EXPECT_EQ(editor.GetReturnCode(), 0); // the test ran the point dialog itself
    // The two points are in the editor's item even though its return code is 0.
    EXPECT_EQ(editor.GetItem().m_pCurve->GetSize(), 13);
}

TEST(MassEditWindow, TheStartSpinMovesTheStartPosition)
{
    REQUIRE_RUNNING_PROGRAM();
    CDlgMasEdit editor(MainWindow(), Curve("c", 0, 1, 1), IDS_MASS_EDIT_TITLE);
    Open(editor);
    // One step up is 0.1, from the 12.5 set by Curve to 12.6.
    wxSpinEvent up(wxEVT_SPIN_UP, IDC_EDIT_START_SPIN);
    up.SetEventObject(editor.FindWindow(IDC_EDIT_START_SPIN));
    editor.FindWindow(IDC_EDIT_START_SPIN)->ProcessWindowEvent(up);
    EXPECT_EQ(Text(editor, IDC_EDIT_START), "12.6");
    editor.PressClose();
    EXPECT_EQ(editor.GetReturnCode(), 1);
    // Compared with a tolerance of a few units in the last place, because a value reached by way
    // of 0.1 need not be the exact double 12.6.
    EXPECT_DOUBLE_EQ(editor.GetItem().m_dStartX, 12.6);
}

TEST(MassFilterWindow, ListsFiltersAndRefusesFactorWithOffset)
{
    REQUIRE_RUNNING_PROGRAM();
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CFilterArray filters;
    filters.Add(std::make_unique<CFilter>(1.25, 0.0));
    // This filter is also given limits, 200 and 400. The first has none, and its row shows the
    // words Minimum and Maximum.
    filters.Add(std::make_unique<CFilter>(1.0, 150.0, 200.0, 400.0));
    CDlgMasFilter list(MainWindow(), filters);
    Open(list);
    wxListBox& rows = ListBox(list, IDC_POINT_LIST);
    ASSERT_EQ(rows.GetCount(), 2u);
    EXPECT_TRUE(rows.GetString(0).Contains("Minimum"));
    EXPECT_TRUE(rows.GetString(0).Contains("Maximum"));
    Picture(list, "mass-filter-list.png");

    CDlgFilterItem filter(&list, list.Logic(), MASS_FILTER_APPEND);
    Open(filter);
    // A new filter starts with factor 1, which leaves values unchanged.
    EXPECT_EQ(Text(filter, IDC_FILTER_FACTOR), "1.00");
    // Factor 2 and offset 5 each change the values, and a filter may do only one of the two. With
    // the offset set back to 0 the same factor is accepted.
    Type(filter, IDC_FILTER_FACTOR, "2");
    Type(filter, IDC_FILTER_OFFSET, "5");
    filter.PressOK();
    ASSERT_EQ(boxes.GetCalls().size(), 1u);
    EXPECT_EQ(boxes.GetCalls()[0].text, "Factor and offset is not\nallowed simultaneously");
    EXPECT_EQ(boxes.GetCalls()[0].caption, "Error");
    Type(filter, IDC_FILTER_OFFSET, "0");
    filter.PressOK();
    // Two filters before and three now: the refused press added nothing.
    EXPECT_EQ(rows.GetCount(), 3u);
    EXPECT_EQ(rows.GetSelection(), 2);
    Picture(filter, "mass-filter.png");
    filter.PressClose();
    EXPECT_EQ(filter.GetReturnCode(), 1);
    list.PressClose();
    EXPECT_EQ(list.GetReturnCode(), 1);
}

TEST(MassSettingsWindow, StandardWithoutAChangeEndsWithZero)
{
    REQUIRE_RUNNING_PROGRAM();
    // The dialog is given this structure and, as the next test shows, stores accepted changes in
    // it.
    SMassStandardValues values{0, 30.0, 1, RGB(250, 250, 250), RGB(230, 230, 240)};
    CDlgMasStandard dialog(MainWindow(), values);
    Open(dialog);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dialog.FindWindow(IDC_MASS_STATE_OFF))->GetValue());
    EXPECT_EQ(Text(dialog, IDC_MASS_STEP), "30.0");
    ASSERT_NE(dialog.ColorBox(0), nullptr);
    // The boxes are numbered from 0, so box 1 holds the second of the two colours.
    EXPECT_EQ(dialog.ColorBox(1)->GetColor(), RGB(230, 230, 240));
    ASSERT_NE(dialog.Symbol(), nullptr);
    EXPECT_EQ(dialog.Symbol()->GetSectionFlags(), 1);
    Picture(dialog, "mass-settings.png");
    dialog.PressOK();
    EXPECT_FALSE(dialog.IsShown());
    // OK without a change answers 0 instead of IDOK, so the caller can tell that nothing has to be
    // updated.
    EXPECT_EQ(dialog.GetReturnCode(), 0);
}

TEST(MassSettingsWindow, AShapePickedInTheSymbolCountsAsAChange)
{
    REQUIRE_RUNNING_PROGRAM();
    SMassStandardValues values{1, 30.0, 1, RGB(250, 250, 250), RGB(230, 230, 240)};
    CDlgMasStandard dialog(MainWindow(), values);
    Open(dialog);
    ASSERT_NE(dialog.Symbol(), nullptr);
    // The symbol is changed directly and no field is touched, so the shape alone must be enough to
    // make OK answer IDOK.
    dialog.Symbol()->ChangeFlags(3); // as the shape menu does
    EXPECT_EQ(dialog.Symbol()->GetSectionFlags(), 3);
    dialog.PressOK();
    EXPECT_EQ(dialog.GetReturnCode(), IDOK);
    EXPECT_EQ(values.shape, 3);
}

TEST(MassSettingsWindow, DeriveEnablesItsGroupsAndForcesTheXAxis)
{
    REQUIRE_RUNNING_PROGRAM();
    // The values are chosen so that the envelope starts ticked, while the polygon axis and the
    // direct option are not available.
    SDeriveMassValues values{1, 6, 40, 1, 1, false};
    CDlgAbleiten dialog(MainWindow(), values);
    Open(dialog);
    EXPECT_EQ(Text(dialog, IDC_DERIVE_SECTIONS), "40");
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dialog.FindWindow(3005))->GetValue());
    EXPECT_FALSE(dialog.FindWindow(IDC_DERIVE_AXIS_POLYGON)->IsEnabled());
    EXPECT_FALSE(dialog.FindWindow(IDC_DERIVE_DIRECT)->IsEnabled());
    EXPECT_TRUE(dialog.FindWindow(3001)->IsEnabled());
    Picture(dialog, "mass-derive.png");
    ToggleCheck(dialog, IDC_DERIVE_ENVELOPE);
    // This control depends on the envelope: it was enabled while the box was ticked and is
    // disabled once the tick is removed.
    EXPECT_FALSE(dialog.FindWindow(3001)->IsEnabled());
    dialog.PressOK();
    EXPECT_EQ(dialog.GetReturnCode(), IDOK);
    // The polygon axis cannot be chosen here, so OK stores 0 for it. The side selection of 6 was
    // not touched and comes back unchanged.
    EXPECT_EQ(values.axisPolygon, 0);
    EXPECT_EQ(values.envelope, 0);
    EXPECT_EQ(values.sideSelection, 6);
}

TEST(MassSettingsWindow, ShiftPreviewsAndRefuses1500)
{
    REQUIRE_RUNNING_PROGRAM();
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CMassChart chart;
    CDlgMassShift dialog(MainWindow(), &chart);
    Open(dialog);
    EXPECT_EQ(Text(dialog, IDC_SHIFT_EDIT), "0.0");
    dialog.Spin(1);
    // The step moves the chart at once, before the value has been applied.
    EXPECT_EQ(chart.GetDragOffset(), 1.0);
    // 1500 is refused with one message and the dialog does not count as applied. The following
    // -250 shows that negative shifts are accepted and that a refusal does not block the next
    // attempt.
    Type(dialog, IDC_SHIFT_EDIT, "1500");
    dialog.PressButton(IDC_SHIFT_APPLY);
    EXPECT_FALSE(dialog.IsApplied());
    EXPECT_EQ(boxes.GetCalls().size(), 1u);
    Type(dialog, IDC_SHIFT_EDIT, "-250");
    dialog.PressButton(IDC_SHIFT_APPLY);
    EXPECT_TRUE(dialog.IsApplied());
    Picture(dialog, "mass-shift.png");
    dialog.PressButton(IDC_SHIFT_OK);
    EXPECT_EQ(dialog.GetReturnCode(), IDOK);
    // The shift can still be read after the dialog has been closed.
    EXPECT_EQ(dialog.GetShift(), -250.0);
}

TEST(MassSettingsWindow, TheChartMenuHoldsItsNineCommands)
{
    REQUIRE_RUNNING_PROGRAM();
    MassDisMenu menu;
    wxMenu* commands = menu.GetSubMenu();
    ASSERT_NE(commands, nullptr);
    // The loop relies on the chart commands having consecutive numbers from ID_CHART_EDIT to
    // ID_CHART_SCALE_4, both included.
    for (int id = ID_CHART_EDIT; id <= int(ID_CHART_SCALE_4); ++id)
        EXPECT_NE(commands->FindItem(id), nullptr) << id;
}

TEST(MassPolygonWindow, RefusesOnePointAndTakesTwo)
{
    REQUIRE_RUNNING_PROGRAM();
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CVertexArray points;
    points.Add(CVertex(0, 0, 0));
    // Only 0.005 away from the first point, close enough for OK to count the two as one.
    points.Add(CVertex(0.005, 0, 0));
    points.Add(CVertex(120.5, 40, -3));
    CDlgPolygon dialog(MainWindow(), points);
    Open(dialog);
    wxListBox& list = ListBox(dialog, IDC_POLYGON_LIST);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetString(2), "  3   120.5    40.0    -3.0    10.0");
    EXPECT_EQ(list.GetSelection(), 0);
    EXPECT_TRUE(dialog.FindWindow(IDC_POLYGON_REVERSE)->IsEnabled());
    Picture(dialog, "mass-polygon.png");

    // With the distant third point removed, two rows remain in the list but they make up just one
    // distinct point.
    list.SetSelection(2);
    dialog.PressButton(IDC_POLYGON_DELETE);
    EXPECT_EQ(list.GetCount(), 2u);
    dialog.PressOK(); // the two points left are 0.005 apart: one point
    EXPECT_TRUE(dialog.IsShown());
    ASSERT_EQ(boxes.GetCalls().size(), 1u);
    EXPECT_EQ(boxes.GetCalls()[0].text, "Number of points less than 2");

    // Answers the coordinate dialog in its place: the callback checks that a point is being
    // appended, fills it in and returns 1 to accept it.
    dialog.Logic().m_runCoordinate = [](int number, CVertex& point) {
        EXPECT_EQ(number, COORD_APPEND);
        point = CVertex(50, 0, 0);
        return 1;
    };
    dialog.PressButton(IDC_POLYGON_APPEND);
    dialog.PressOK();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), IDOK);
    EXPECT_FALSE(dialog.IsPickRequested());
    // The list held three points when OK was pressed. The near duplicate is dropped, which leaves
    // the one at 0 and the appended one at 50.
    EXPECT_EQ(points.GetSize(), 2);
}

TEST(MassPolygonWindow, ThePointDialogShowsItsNumber)
{
    REQUIRE_RUNNING_PROGRAM();
    CVertex point(1.5, 2, 3);
    CDlgKoordinate dialog(MainWindow(), 4, point);
    Open(dialog);
    EXPECT_EQ(dialog.GetTitle(), "Change Point 4");
    EXPECT_EQ(Text(dialog, IDC_COORD_X), "1.5");
    Picture(dialog, "mass-polygon-point.png");
    dialog.PressOK();
    EXPECT_EQ(dialog.GetReturnCode(), 0); // nothing changed
    // A new dialog on the same point, which the first one left as it was.
    CDlgKoordinate second(MainWindow(), 4, point);
    Open(second);
    Type(second, IDC_COORD_Z, "-7.25");
    second.PressOK();
    EXPECT_EQ(second.GetReturnCode(), 1);
    // The typed value goes into the caller's point. -7.25 has an exact binary form, so it can be
    // compared without a tolerance.
    EXPECT_EQ(point.z, -7.25);
}
