// The process dialogs as windows: shown modeless over the main
// window, driven through its controls' events, ended with OK or Cancel.
#include "designapp/tests/gui/controls/ControlTestSupport.h"
#include "designapp/dialogs/tests/gui/DialogCapture.h"

#include "designapp/dialogs/CDlgErstkontakt.h"
#include "designapp/dialogs/CDlgGenMessages.h"
#include "designapp/dialogs/CDlgGrenzabnahme.h"
#include "designapp/dialogs/CDlgProcessControl.h"

#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzprodukt.h"

#include "platform/CObArray.h"
#include "platform/MessageBox.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

using namespace brontal;
using namespace controltest;

namespace {

// Selects the button and runs the dialog's handler as a user's click would.
// wxRadioButton::SetValue changes only the look, so the event is built and processed here,
// synchronously: its effects can be checked on the next line.
void ClickRadio(wxWindow& dialog, int id)
{
    auto* radio = dynamic_cast<wxRadioButton*>(dialog.FindWindow(id));
    ASSERT_NE(radio, nullptr) << id;
    radio->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, id);
    e.SetEventObject(radio);
    radio->ProcessWindowEvent(e);
}

// Works like ClickRadio, but inverts the current state, so two calls cancel each other. The event
// must be filled after SetValue to carry the new state.
void ToggleProcessCheck(wxWindow& dialog, int id)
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

// Walks one dialog through refusal and acceptance. Toggling the fixed count enables the count
// buttons; 2 coupled passes with a count of 1 are refused with one message, and with a count of 2
// they are accepted with a second one. The struct changes from 0, 0, 5 to 2, 1, 2 only at the
// accepted OK.
TEST(ProcessControlWindow, FixedCountEnablesTheCountsAndOkRefusesOneCoupledPass)
{
    REQUIRE_RUNNING_PROGRAM();
    CRecordingMessageBoxService boxes;
    // Messages go to the recorder while this scope lives, so PressOK does not wait for a user to
    // close a box.
    CMessageBoxServiceScope scope(boxes);
    SProcessControlValues values{0, 0, 5};
    CDlgProcessControl dialog(MainWindow(), values);
    ASSERT_TRUE(dialog.IsLoaded());
    dialog.OnInitDialog();
    dialog.Fit();
    ShowModeless(dialog);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dialog.FindWindow(IDC_COUPLED_NONE))->GetValue());
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dialog.FindWindow(IDC_PASS_COUNT_FIRST + 4))->GetValue());
    EXPECT_FALSE(dialog.FindWindow(IDC_PASS_COUNT_FIRST)->IsEnabled());
    ToggleProcessCheck(dialog, IDC_FIXED_PASS_COUNT);
    EXPECT_TRUE(dialog.FindWindow(IDC_PASS_COUNT_FIRST)->IsEnabled());
    ClickRadio(dialog, IDC_COUPLED_TWO);
    ClickRadio(dialog, IDC_PASS_COUNT_FIRST);
    dialogcapture::Capture(dialog, "dialogs-process-control.png");

    // Two coupled passes with one fixed pass: refused, the dialog stays.
    dialog.PressOK();
    EXPECT_TRUE(dialog.IsShown());
    // Has to stop the test on a mismatch, because the first entry is read next.
    ASSERT_EQ(boxes.GetCalls().size(), 1u);
    // The process control's own texts, not the IGES export's of 13020 and 13021.
    EXPECT_EQ(ToWx(boxes.GetCalls()[0].text), PackText(IDS_PROCESS_COUPLED_SINGLE_PASS));
    EXPECT_EQ(IDS_PROCESS_COUPLED_SINGLE_PASS, 13221u);
    EXPECT_EQ(IDS_PROCESS_FIXED_COUNT, 13220u);
    EXPECT_EQ(values.coupledPasses, 0);

    // Two passes: the fixed-count note, then the dialog ends with a change.
    ClickRadio(dialog, IDC_PASS_COUNT_FIRST + 1);
    dialog.PressOK();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), 1);
    EXPECT_EQ(boxes.GetCalls().size(), 2u);
    EXPECT_EQ(values.coupledPasses, 2);
    EXPECT_EQ(values.fixedPassCount, 1);
    EXPECT_EQ(values.passCount, 2);
}

// The counterpart of the OK test: a selection is changed and then cancelled, and the three values
// must equal those passed in.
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

// Checks the ordering rule at its edge and the unit of the stored limits. Equal limits, 12.0 and
// 12.0, are already refused, while 12.0 and 12.1 pass. The fields hold per cent and the table
// holds fractions, so 12.0 is stored as 0.12 and 12.1 as 0.121.
TEST(LimitReductionWindow, RefusesAnUnorderedPairThenTakesTheTable)
{
    REQUIRE_RUNNING_PROGRAM();
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CGrenzabnahme table;
    CDlgGrenzabnahme dialog(MainWindow(), table);
    ASSERT_TRUE(dialog.IsLoaded());
    dialog.OnInitDialog();
    dialog.Fit();
    ShowModeless(dialog);
    // The minimum and maximum fields have consecutive ids in the order of LIMIT_KEYS, so index i
    // addresses the same key in both columns.
    for (size_t i = 0; i < LIMIT_KEYS.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(dialog.FindWindow(IDC_LIMIT_MIN_FIRST + int(i)), nullptr);
        EXPECT_NE(dialog.FindWindow(IDC_LIMIT_MAX_FIRST + int(i)), nullptr);
    }
    dialogcapture::Capture(dialog, "dialogs-limit-reduction.png");
    // Imitates typing. ChangeValue sends no text event and clears the modified flag, so MarkDirty
    // must come after it for the field to count as edited.
    auto type = [&dialog](int id, const char* text) {
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->ChangeValue(text);
        edit->MarkDirty();
    };
    type(IDC_LIMIT_MIN_FIRST, "12.0");
    type(IDC_LIMIT_MAX_FIRST, "12.0");
    dialog.PressOK();
    EXPECT_TRUE(dialog.IsShown());
    ASSERT_EQ(boxes.GetCalls().size(), 1u);
    EXPECT_EQ(boxes.GetCalls()[0].text, "Minimal >= Maximal");
    // Only the maximum is typed again; the minimum of 12.0 must have survived the refused OK.
    type(IDC_LIMIT_MAX_FIRST, "12.1");
    dialog.PressOK();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), IDOK);
    double minimum = 0.0, maximum = 0.0;
    // Key 0 belongs to the first pair of fields, the one typed into above.
    table.GetLimits(LIMIT_KEYS[0], minimum, maximum);
    EXPECT_DOUBLE_EQ(minimum, 0.12);
    EXPECT_DOUBLE_EQ(maximum, 0.121);
}

// Builds a fresh dialog for each way of closing it, over the same two texts. The second list entry
// is compared with the second warning to prove the order. The error dialog takes the same list and
// is checked for its own title only, without being shown.
TEST(GenerationMessagesWindow, ListsTheTextsInOrderAndAnswersOkOrCancel)
{
    REQUIRE_RUNNING_PROGRAM();
    CStringArray warnings;
    warnings.Add("Pass 3: the reduction exceeds its limit.");
    warnings.Add("Pass 5: the groove is wider than the roll segment.");
    struct Case {
        const char* name;
        bool ok;
        int result;
    };
    // Cancel answers 0 here, not a cancel id, and callers can tell it from IDOK.
    for (const Case& c : {Case{"ok", true, IDOK}, Case{"cancel", false, 0}}) {
        SCOPED_TRACE(c.name);
        CDlgGenWarning dialog(MainWindow(), warnings);
        ASSERT_TRUE(dialog.IsLoaded());
        dialog.OnInitDialog();
        dialog.Fit();
        ShowModeless(dialog);
        auto* list = dynamic_cast<wxListBox*>(dialog.FindWindow(IDC_GEN_MESSAGES));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 2u);
        EXPECT_EQ(list->GetString(1), ToWx(warnings[1]));
        EXPECT_EQ(dialog.GetTitle(), PackText(IDS_GEN_WARNING_TITLE));
        if (c.ok) {
            dialogcapture::Capture(dialog, "dialogs-generation-warnings.png");
            dialog.PressOK();
        } else {
            dialog.PressCancel();
        }
        EXPECT_EQ(dialog.GetReturnCode(), c.result);
    }
    CDlgGenError errors(MainWindow(), warnings);
    ASSERT_TRUE(errors.IsLoaded());
    // The title is compared after OnInitDialog, as in the loop above.
    errors.OnInitDialog();
    EXPECT_EQ(errors.GetTitle(), PackText(IDS_GEN_ERROR_TITLE));
}

// Builds a three-pass plan by hand, then checks both directions between grid and plan: TakeValues
// carries an edit from the grid to the plan, and ResetSelectedRow changes the plan and the grid
// together. Each pass starts with the same contact, so a change that leaks into another row shows
// up.
TEST(FirstContactWindow, GroupPerPassTakeValuesAndResetTheSelectedRow)
{
    REQUIRE_RUNNING_PROGRAM();
    CKaliberplan plan;
    PlanFields(plan).m_bHasPlan = 1;
    PlanFields(plan).m_nPassCount = 3;
    // Runs to 3 inclusive and makes four entries, because rows are addressed by pass number from 1
    // and entry 0 must exist below them.
    for (int i = 0; i <= 3; ++i)
        PlanFields(plan).m_passTable.push_back(std::make_unique<CWalzprodukt>());
    for (int row = 1; row <= 3; ++row)
        plan.SetErstkontakt(row, CErstkontakt(1, 2.5, 0.05, "stock.stl"));
    CDlgErstkontakt dialog(MainWindow(), plan);
    ASSERT_TRUE(dialog.IsLoaded());
    dialog.OnInitDialog();
    dialog.Fit();
    ShowModeless(dialog);
    wxPropertyGrid* grid = dialog.Grid();
    ASSERT_NE(grid, nullptr);
    dialogcapture::Capture(dialog, "dialogs-first-contact.png");
    // Finds a property by the number kept in its client data, which combines row and item, so the
    // lookup does not depend on labels or position. Iterating over all properties includes group
    // lines and children. Gives null when nothing matches.
    auto find = [grid](int data) -> wxPGProperty* {
        for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            if (reinterpret_cast<intptr_t>((*it)->GetClientData()) == data)
                return *it;
        return nullptr;
    };
    for (int row = 1; row <= 3; ++row)
        for (int item = CONTACT_ITEM_GROUP; item <= CONTACT_ITEM_BASE_ANGLE; ++item)
            EXPECT_NE(find(ContactData(row, item)), nullptr) << row << " " << item;
    EXPECT_EQ(find(ContactData(2, CONTACT_ITEM_HEIGHT))->GetValue().GetDouble(), 2.5);

    // Take values: a new height offset goes into row 1.
    find(ContactData(1, CONTACT_ITEM_HEIGHT))->SetValue(wxVariant(7.0));
    // Setting a property's value from code raises no change event, so the edit reaches the plan
    // only through this call. The file name checked below shows that the row's other data is kept.
    dialog.TakeValues();
    EXPECT_EQ(plan.GetRow(1).GetErstkontakt()->m_values[CONTACT_HEIGHT_OFFSET], 7.0);
    EXPECT_EQ(plan.GetRow(1).GetErstkontakt()->m_strFile, CString("stock.stl"));

    // Reset on the group line of row 2 resets row 2 only.
    grid->SelectProperty(find(ContactData(2, CONTACT_ITEM_GROUP)));
    dialog.ResetSelectedRow();
    EXPECT_TRUE(plan.GetRow(2).GetErstkontakt()->m_strFile.IsEmpty());
    EXPECT_FALSE(plan.GetRow(3).GetErstkontakt()->m_strFile.IsEmpty());
    // The grid must show the reset at once, without being built again.
    EXPECT_EQ(find(ContactData(2, CONTACT_ITEM_FILE))->GetValueAsString(), PackText(IDS_CONTACT_NO_FILE));
    dialog.EndWithResult();
    // The result is 1 after the edit and the reset above.
    EXPECT_EQ(dialog.GetReturnCode(), 1);
}

TEST(GenerateMessagesWindow, LongMessagesAreShownWhole)
{
    // Generate's error list: a message longer than the list's first width
    // widens the list, so that it is read whole (within the screen); one
    // longer than a line of GEN_MESSAGE_LINE_CHARS goes on on further lines.
    REQUIRE_RUNNING_PROGRAM();
    CStringArray messages;
    messages.Add(CString("Stand 1: the segment width must be at least 254.52 mm."));
    messages.Add(CString("Position 3: a total reduction of 98.6 % in 5 passes is more than these passes reach "
                         "with the current limits (91.2 %)."));
    CDlgGenMessages dialog(MainWindow(), 5210, 5210, messages);
    ASSERT_TRUE(dialog.IsLoaded());
    dialog.OnInitDialog();
    // There is no Fit call before this, unlike in the other tests here, so the list's width comes
    // from the dialog's own setup.
    ShowModeless(dialog);
    wxWindow* list = dialog.FindWindow(IDC_GEN_MESSAGES);
    ASSERT_NE(list, nullptr);
    // Splits the messages apart from the dialog, to compare its list with. The first message stays
    // one line and the second becomes two, which makes 3 entries from 2 messages.
    const std::vector<CString> lines = GenMessageLines(messages);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(int(dynamic_cast<wxListBox*>(list)->GetCount()), 3);
    // Measures with the list's own font, since the width needed depends on it. The client area has
    // to be strictly wider than the longest line, so that no text is cut at the edge.
    int longest = 0;
    for (const CString& line : lines)
        longest = std::max(longest, list->GetTextExtent(wxString::FromUTF8(line.GetString())).x);
    EXPECT_GT(list->GetClientSize().x, longest);
    dialogcapture::Capture(dialog, "dialogs-generate-errors.png");
    dialog.PressCancel();
}
