// The process-control dialog as a window: shown modeless over the main
// window, driven through its controls' events, ended with OK or Cancel.
#include "designapp/common/tests/gui/ControlTestSupport.h"

#include "designapp/dialogs/CDlgProcessControl.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>

using namespace brontal;
using namespace controltest;

namespace {

// Sets the button and then sends the event by hand, because SetValue on a wxRadioButton raises
// none and the dialog's handlers would not run. A missing id fails the test but returns only from
// this helper.
void ClickRadio(wxWindow& dialog, int id)
{
    auto* radio = dynamic_cast<wxRadioButton*>(dialog.FindWindow(id));
    ASSERT_NE(radio, nullptr) << id;
    radio->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, id);
    e.SetEventObject(radio);
    radio->ProcessWindowEvent(e);
}

// Flips the box first, then puts the new state into the event's int, which is what IsChecked reads
// in a handler. The event needs both steps, as SetValue alone sends nothing.
void ToggleCheck(wxWindow& dialog, int id)
{
    auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(id));
    ASSERT_NE(box, nullptr) << id;
    box->SetValue(!box->GetValue());
    wxCommandEvent e(wxEVT_CHECKBOX, id);
    e.SetEventObject(box);
    e.SetInt(box->GetValue());
    box->ProcessWindowEvent(e);
}

} // namespace

TEST(ProcessControlWindow, FixedCountEnablesTheCountsAndOkRefusesOneCoupledPass)
{
    REQUIRE_RUNNING_PROGRAM();
    CRecordingMessageBoxService boxes;
    // Declared after boxes, so it is gone before the recorder it refers to.
    CMessageBoxServiceScope scope(boxes);
    SProcessControlValues values{0, 0, 5};
    CDlgProcessControl dialog(MainWindow(), values);
    ASSERT_TRUE(dialog.IsLoaded());
    dialog.OnInitDialog();
    dialog.Fit();
    ShowModeless(dialog);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dialog.FindWindow(IDC_COUPLED_NONE))->GetValue());
    // The button for n passes has the id IDC_PASS_COUNT_FIRST + n - 1, so the starting count of 5
    // sits at + 4.
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dialog.FindWindow(IDC_PASS_COUNT_FIRST + 4))->GetValue());
    EXPECT_FALSE(dialog.FindWindow(IDC_PASS_COUNT_FIRST)->IsEnabled());
    ToggleCheck(dialog, IDC_FIXED_PASS_COUNT);
    EXPECT_TRUE(dialog.FindWindow(IDC_PASS_COUNT_FIRST)->IsEnabled());
    ClickRadio(dialog, IDC_COUPLED_TWO);
    ClickRadio(dialog, IDC_PASS_COUNT_FIRST);
    Snapshot(dialog, "dialogs-process-control.png");

    // Two coupled passes with one fixed pass: refused, the dialog stays.
    dialog.PressOK();
    EXPECT_TRUE(dialog.IsShown());
    ASSERT_EQ(boxes.GetCalls().size(), 1u);
    // The dialog works on its own state: two coupled passes are selected by now, yet the caller's
    // struct is unwritten until OK is accepted.
    EXPECT_EQ(values.coupledPasses, 0);

    // Two passes: the fixed-count note, then the dialog ends with a change.
    ClickRadio(dialog, IDC_PASS_COUNT_FIRST + 1);
    dialog.PressOK();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), 1);
    // The list is cumulative: one refusal from the first OK plus one note from the second.
    EXPECT_EQ(boxes.GetCalls().size(), 2u);
    EXPECT_EQ(values.coupledPasses, 2);
    EXPECT_EQ(values.fixedPassCount, 1);
    EXPECT_EQ(values.passCount, 2);
}

// Starts from 3 coupled passes with the fixed count on, so the count buttons are enabled without a
// toggle. The changed radio button must be dropped by Cancel, with 0 as the return code.
TEST(ProcessControlWindow, CancelKeepsTheValues)
{
    REQUIRE_RUNNING_PROGRAM();
    SProcessControlValues values{3, 1, 2};
    CDlgProcessControl dialog(MainWindow(), values);
    dialog.OnInitDialog();
    dialog.Fit();
    ShowModeless(dialog);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dialog.FindWindow(IDC_COUPLED_THREE))->GetValue());
    EXPECT_TRUE(dialog.FindWindow(IDC_PASS_COUNT_FIRST)->IsEnabled());
    ClickRadio(dialog, IDC_COUPLED_NONE);
    dialog.PressCancel();
    EXPECT_EQ(dialog.GetReturnCode(), 0);
    EXPECT_EQ(values.coupledPasses, 3);
    EXPECT_EQ(values.fixedPassCount, 1);
    EXPECT_EQ(values.passCount, 2);
}
