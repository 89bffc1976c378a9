/*
 * Checks the process control dialog's rules on in-memory controls. Init shows the coupling, the
 * fixed flag and the pass count from a value struct, a click on the flag switches the count
 * buttons on or off, and OK compares the controls with the struct. OK then refuses, reports no
 * change, or takes the values over, and the message box service records what the user would have
 * been told.
 */
#include "designapp/dialogs/ProcessControlLogic.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

using namespace brontal;

namespace {

// The fixture puts these texts into the string table, so a recorded message can be matched to its
// rule by its text.
constexpr const char* kRefused = "coupled passes need more than one pass";
constexpr const char* kFixed = "the pass count is fixed";

class ProcessControl : public testing::Test {
protected:
    void SetUp() override
    {
        AfxGetLanguageStringTable().Set(IDS_PROCESS_COUPLED_SINGLE_PASS, kRefused);
        AfxGetLanguageStringTable().Set(IDS_PROCESS_FIXED_COUNT, kFixed);
    }
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope{boxes};
    CMemoryDialogControls controls;
};

} // namespace

TEST_F(ProcessControl, OpensWithTheValuesAndEnablesTheCountsByTheFlag)
{
    // In order: coupled passes, fixed flag, pass count.
    SProcessControlValues values{3, 0, 4};
    CProcessControlLogic logic(controls, values);
    logic.Init();
    EXPECT_FALSE(controls.GetCheck(IDC_COUPLED_NONE));
    EXPECT_TRUE(controls.GetCheck(IDC_COUPLED_THREE));
    // The buttons count from one pass, so a count of 4 is the first identifier plus 3. The count
    // is shown even while its buttons are disabled.
    EXPECT_TRUE(controls.GetCheck(IDC_PASS_COUNT_FIRST + 3));
    EXPECT_FALSE(controls.GetCheck(IDC_FIXED_PASS_COUNT));
    for (int n = 0; n < PROCESS_MAX_PASS_COUNT; ++n)
        EXPECT_FALSE(controls.IsEnabled(IDC_PASS_COUNT_FIRST + n)) << n;
    controls.SetCheck(IDC_FIXED_PASS_COUNT, true);
    logic.Command(IDC_FIXED_PASS_COUNT, EControlEvent::Clicked);
    for (int n = 0; n < PROCESS_MAX_PASS_COUNT; ++n)
        EXPECT_TRUE(controls.IsEnabled(IDC_PASS_COUNT_FIRST + n)) << n;
}

TEST_F(ProcessControl, OkRefusesCoupledPassesWithOneFixedPassAndTellsAboutTheFixedCount)
{
    struct Case {
        const char* name;
        int coupledButton;
        bool fixed;
        int count;
        int result;
        std::vector<CString> messages;
        SProcessControlValues taken;
    };
    // Coupling is refused only if the count is both fixed and one; with the flag clear the same
    // count of 1 is taken. A fixed count that is accepted still produces the note, and OK answers
    // 1. A refusal leaves the struct at {0, 0, 5}.
    const Case cases[] = {
        {"two coupled, fixed one: refused", IDC_COUPLED_TWO, true, 1, CProcessControlLogic::STAY_OPEN, {kRefused},
         {0, 0, 5}},
        {"two coupled, flag clear: taken", IDC_COUPLED_TWO, false, 1, 1, {}, {2, 0, 1}},
        {"no coupling, fixed one: note first", IDC_COUPLED_NONE, true, 1, 1, {kFixed}, {0, 1, 1}},
        {"three coupled, fixed three", IDC_COUPLED_THREE, true, 3, 1, {kFixed}, {3, 1, 3}},
        {"nothing changed", IDC_COUPLED_NONE, false, 5, 0, {}, {0, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        CMemoryDialogControls window;
        SProcessControlValues values{0, 0, 5}; // what a new plan holds
        CProcessControlLogic logic(window, values);
        logic.Init();
        window.ClickRadio({IDC_COUPLED_NONE, IDC_COUPLED_TWO, IDC_COUPLED_THREE}, c.coupledButton);
        window.SetCheck(IDC_FIXED_PASS_COUNT, c.fixed);
        // The flag's click is delivered before a count is chosen, in the order a user has to
        // follow, since the count buttons are disabled until the flag is set.
        logic.Command(IDC_FIXED_PASS_COUNT, EControlEvent::Clicked);
        window.ClickRadio({4306, 4307, 4308, 4309, 4310}, IDC_PASS_COUNT_FIRST + c.count - 1);
        EXPECT_EQ(logic.OK(), c.result);
        // This has to stop the test on a mismatch, because the loop below indexes the recorded
        // calls by the expected count.
        ASSERT_EQ(boxes.GetCalls().size(), c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_EQ(boxes.GetCalls()[i].text, c.messages[i]);
        EXPECT_EQ(values.coupledPasses, c.taken.coupledPasses);
        EXPECT_EQ(values.fixedPassCount, c.taken.fixedPassCount);
        EXPECT_EQ(values.passCount, c.taken.passCount);
    }
}
