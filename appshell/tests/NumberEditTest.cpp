// The bounded numeric edits without a window: reading words and numbers,
// range errors and their messages, the modified flag, the reporting guard,
// stepping.
#include "appshell/NumberEditLogic.h"

#include "ReenteringMessageBoxes.h"

#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>

using namespace brontal;

namespace {

// A text control in memory: typing sets the modified flag.
class FakeEdit : public IEditControl {
public:
    // Clearing this switch stands for an edit whose window does not exist, so the logic can be
    // tried in both states.
    bool HasWindow() const override { return window; }
    CString GetText() const override { return text; }
    // Leaves the modified flag alone, so a flag found clear after SetValue was cleared by the
    // logic and not by this control.
    void SetText(const CString& t) override { text = t; }
    bool IsModified() const override { return modified; }
    void SetModified(bool m) override { modified = m; }
    void FocusAndSelectAll() override { ++selections; }

    void Type(const char* t)
    {
        text = t;
        modified = true;
    }

    bool window = true;
    CString text;
    bool modified = false;
    int selections = 0;
};

// The language texts of the double edit's messages, with markers that show
// which text and which number were used.
class EditTexts : public testing::Test {
protected:
    void SetUp() override
    {
        // The table belongs to the whole process. The reference makes the changes below reach it,
        // and the copy taken first lets TearDown undo them for the tests that follow.
        CStringTable& table = AfxGetLanguageStringTable();
        m_saved = table;
        table.Set(IDS_EDIT_ERROR_CAPTION, "Bad input");
        table.Set(IDS_EDIT_NOT_A_NUMBER, "Not a number");
        table.Set(IDS_EDIT_ABOVE_MAXIMUM, "At most %g");
        table.Set(IDS_EDIT_BELOW_MINIMUM, "At least %g");
    }
    void TearDown() override { AfxGetLanguageStringTable() = m_saved; }

    // The order of these two members matters: the scope is built from the recorder, so the
    // recorder must be constructed before it and destroyed after it.
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope{boxes};
    CStringTable m_saved;
};

// A text typed into an edit, the read's result and the message it shows
// (none when the read succeeds).
struct ReadCase {
    const char* text;
    bool ok;
    int error;
    const char* message;
};

} // namespace

using FloatEdit = EditTexts;

TEST_F(FloatEdit, ShowsExtremesAsWordsAndValuesInItsFormat)
{
    FakeEdit edit;
    CFloatEditLogic logic(edit);
    // Set by hand so that the check after SetValue proves that showing a value clears the flag.
    edit.modified = true;
    EXPECT_TRUE(logic.SetValue(-DBL_MAX));
    EXPECT_EQ(edit.text, "Minimum");
    EXPECT_FALSE(edit.modified);
    logic.SetValue(DBL_MAX);
    EXPECT_EQ(edit.text, "Maximum");
    logic.SetValue(2.345);
    // Two decimals are shown until a format is set. The empty format below shows 0.1 without
    // padding.
    EXPECT_EQ(edit.text, "2.35");
    logic.SetFormat("");
    logic.SetValue(0.1);
    EXPECT_EQ(edit.text, "0.1");

    // Without a window the value is stored but nothing is shown.
    edit.window = false;
    EXPECT_FALSE(logic.SetValue(7.0));
    EXPECT_EQ(edit.text, "0.1");
    edit.window = true;
    // The edit still shows "0.1", but its modified flag is clear, so GetValue returns the stored 7
    // and does not read the old text.
    EXPECT_DOUBLE_EQ(logic.GetValue(), 7.0);
}

TEST_F(FloatEdit, ReadsWordsAndNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        int error;
        double value;
    };
    // The words count in both lengths and in mixed case, but only whole: "maxi" fails. The largest
    // double typed as digits is refused although it fits, since that value stands for the word.
    // Failed cases expect 0, the value of a logic that has read nothing yet.
    const Case cases[] = {
        {"max", true, EDIT_ERROR_NONE, DBL_MAX},
        {"MAXIMUM", true, EDIT_ERROR_NONE, DBL_MAX},
        {"mIn", true, EDIT_ERROR_NONE, -DBL_MAX},
        {"Minimum", true, EDIT_ERROR_NONE, -DBL_MAX},
        {"1e308", true, EDIT_ERROR_NONE, 1e308},
        {" -2.5 ", true, EDIT_ERROR_NONE, -2.5},
        {"1.7976931348623157e308", false, EDIT_ERROR_NOT_A_NUMBER, 0.0},
        {"-1.7976931348623157e308", false, EDIT_ERROR_NOT_A_NUMBER, 0.0},
        {"1e309", false, EDIT_ERROR_NOT_A_NUMBER, 0.0}, // beyond a double
        {"maxi", false, EDIT_ERROR_NOT_A_NUMBER, 0.0},
        {"1,5", false, EDIT_ERROR_NOT_A_NUMBER, 0.0},
        {"", false, EDIT_ERROR_NOT_A_NUMBER, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeEdit edit;
        CFloatEditLogic logic(edit);
        edit.Type(c.text);
        EXPECT_EQ(logic.ReadValue(false), c.ok);
        EXPECT_EQ(logic.GetLastError(), c.error);
        EXPECT_EQ(logic.GetValue(), c.value);
    }
    EXPECT_TRUE(boxes.GetCalls().empty()) << "quiet reads show nothing";
}

TEST_F(FloatEdit, RangeCheckKeepsBothBoundsAndReportsWithPackTexts)
{
    // Both bounds belong to the range: 90 passes and 90.01 does not. The words are read as the
    // extreme doubles first and then fail the range check like other numbers, so "Maximum" reports
    // the upper bound and not a bad number.
    const ReadCase cases[] = {
        {"90", true, EDIT_ERROR_NONE, nullptr},
        {"0", true, EDIT_ERROR_NONE, nullptr},
        {"90.01", false, EDIT_ERROR_ABOVE_MAXIMUM, "At most 90"},
        {"-0.01", false, EDIT_ERROR_BELOW_MINIMUM, "At least 0"},
        {"Maximum", false, EDIT_ERROR_ABOVE_MAXIMUM, "At most 90"},
        {"min", false, EDIT_ERROR_BELOW_MINIMUM, "At least 0"},
        {"x", false, EDIT_ERROR_NOT_A_NUMBER, "Not a number"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.Clear();
        FakeEdit edit;
        CFloatEditLogic logic(edit);
        logic.SetRange(0.0, 90.0);
        // The value must be set before the text is typed, because SetValue rewrites the text and
        // clears the modified flag. Without that flag the read would skip the text and succeed.
        logic.SetValue(45.0);
        edit.Type(c.text);
        EXPECT_EQ(logic.ReadValue(true), c.ok);
        EXPECT_EQ(logic.GetLastError(), c.error);
        if (c.ok) {
            EXPECT_TRUE(boxes.GetCalls().empty());
            EXPECT_EQ(edit.selections, 0);
            continue;
        }
        // Asserted rather than expected, because the next line takes the first call and there must
        // be one.
        ASSERT_EQ(boxes.GetCalls().size(), 1u);
        const auto& call = boxes.GetCalls()[0];
        EXPECT_EQ(call.text, c.message);
        EXPECT_EQ(call.caption, "Bad input");
        EXPECT_EQ(call.type, MB_OK | MB_ICONERROR);
        EXPECT_EQ(edit.selections, 1) << "the text is selected for correction";
        EXPECT_DOUBLE_EQ(logic.GetValue(), 45.0) << "a bad read keeps the value";
    }
}

TEST_F(FloatEdit, PackTextWithWrongConversionsShowsAsItStands)
{
    // The message is given one double, which neither %s nor %d can take; formatting it anyway
    // would be undefined behaviour.
    AfxGetLanguageStringTable().Set(IDS_EDIT_ABOVE_MAXIMUM, "Too large: %s %d");
    FakeEdit edit;
    CFloatEditLogic logic(edit);
    logic.SetRange(0.0, 1.0);
    edit.Type("2");
    EXPECT_FALSE(logic.ReadValue(true));
    ASSERT_EQ(boxes.GetCalls().size(), 1u);
    EXPECT_EQ(boxes.GetCalls()[0].text, "Too large: %s %d");
    // Two conversions for one number also leave the text unformatted. A doubled percent sign does
    // not count as a conversion, so the next text has just one and is formatted.
    EXPECT_EQ(FormatWithOneDouble("%.1f%% of %6.2e", 1.0), "%.1f%% of %6.2e");
    EXPECT_EQ(FormatWithOneDouble("%5.1f%%", 12.25), NumFormat("%5.1f%%", 12.25).c_str());
}

TEST_F(FloatEdit, UntouchedTextKeepsTheStoredValue)
{
    FakeEdit edit;
    CFloatEditLogic logic(edit);
    logic.SetValue(3.0);
    edit.text = "8.5"; // shown, but not typed: the modified flag is clear
    // The read succeeds without looking at the text. This keeps digits that the display rounds
    // away, since an untouched edit is never read back from its rounded text.
    EXPECT_TRUE(logic.ReadValue(false));
    EXPECT_DOUBLE_EQ(logic.GetValue(), 3.0);
    edit.Type("8.5");
    EXPECT_DOUBLE_EQ(logic.GetValue(), 8.5);
}

TEST_F(FloatEdit, AMessageUpBlocksASecondReadAndASecondMessage)
{
    // The focus changes that the first message box causes read the edit
    // again (the dialog reads on focus loss): that read must neither read
    // nor show a second box.
    CReenteringMessageBoxes reentering;
    // Replaces the fixture's recorder until the test ends, so the boxes are counted on the object
    // that calls back.
    CMessageBoxServiceScope inner(reentering);
    FakeEdit edit;
    CFloatEditLogic logic(edit);
    logic.SetRange(0.0, 1.0);
    edit.Type("5");
    // Starts as true so that finding it false later proves that the callback ran and its read was
    // refused.
    bool secondRead = true;
    // Runs while the box is up, in the middle of the outer ReadValue. It tries both ways to a
    // second box, a reporting read and a direct report.
    reentering.during = [&] {
        EXPECT_TRUE(logic.IsReporting());
        secondRead = logic.ReadValue(true);
        logic.ReportError();
    };
    EXPECT_FALSE(logic.ReadValue(true));
    EXPECT_FALSE(secondRead);
    EXPECT_EQ(reentering.GetCalls().size(), 1u);
    EXPECT_FALSE(logic.IsReporting());
    // Once the box is closed, the next error shows again.
    reentering.during = nullptr;
    // The text "5" is still there and still marked as typed, so the same read fails again and
    // brings the total to two boxes.
    EXPECT_FALSE(logic.ReadValue(true));
    EXPECT_EQ(reentering.GetCalls().size(), 2u);
}

TEST_F(FloatEdit, StepsByTheIncrementWithinTheBounds)
{
    FakeEdit edit;
    CFloatEditLogic logic(edit);
    logic.SetRange(0.0, 1.1);
    logic.m_dIncrement = 0.1;
    logic.SetValue(1.04);
    EXPECT_TRUE(logic.CanStep(1));
    // A step lands on a multiple of the increment and does not just add it: 1.04 counts as 10
    // increments, one more is 11, which gives 1.1 and not 1.14. Two steps down give 8 increments,
    // or 0.8. A step of 0 leaves 1.04 as it is.
    EXPECT_DOUBLE_EQ(logic.GetSteppedValue(1), 1.1);
    EXPECT_DOUBLE_EQ(logic.GetSteppedValue(0), 1.04);
    EXPECT_DOUBLE_EQ(logic.GetSteppedValue(-2), 0.8);
    logic.SetValue(1.1);
    // At the upper bound only the way down is open, and at 0 only the way up. A step of 0 passes
    // even on a bound.
    EXPECT_FALSE(logic.CanStep(1));
    EXPECT_TRUE(logic.CanStep(-1));
    logic.SetValue(0.0);
    EXPECT_FALSE(logic.CanStep(-1));
    EXPECT_TRUE(logic.CanStep(0));

    // A bad text is reported and the value shown again.
    edit.Type("abc");
    EXPECT_FALSE(logic.CanStep(1));
    EXPECT_EQ(boxes.GetCalls().size(), 1u);
    // The last good value was 0, so it comes back in the two-decimal format and "abc" is gone.
    EXPECT_EQ(edit.text, "0.00");
    EXPECT_FALSE(edit.modified);

    // No increment set: stepping stays where it is instead of giving NaN.
    logic.m_dIncrement = 0.0;
    // Counting in increments would divide by 0 here, so a step of 3 has to leave 0.5 unchanged.
    logic.SetValue(0.5);
    EXPECT_DOUBLE_EQ(logic.GetSteppedValue(3), 0.5);
}

TEST(FloatEditRange, BoundsAreComparedEvenWithoutRangeCheckWhenStepping)
{
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    FakeEdit edit;
    CFloatEditLogic logic(edit);
    logic.m_dIncrement = 1.0;
    logic.SetValue(0.0);
    // Bounds 0 to 0 after construction: no step passes.
    EXPECT_FALSE(logic.CanStep(1));
    EXPECT_FALSE(logic.CanStep(-1));
    EXPECT_FALSE(logic.IsRangeChecked());
}

TEST(IntEdit, ReadsAndReportsWithItsOwnTexts)
{
    // The messages name the first value outside the range, so the bounds 1 and 10 appear as 0 and
    // 11. The two int limits typed as digits count as bad numbers, while the words for them are
    // read and then fail the range check.
    const ReadCase cases[] = {
        {"1", true, EDIT_ERROR_NONE, nullptr},
        {"10", true, EDIT_ERROR_NONE, nullptr},
        {"0", false, EDIT_ERROR_BELOW_MINIMUM, "Value must be higher than 0."},
        {"11", false, EDIT_ERROR_ABOVE_MAXIMUM, "Value must be smaller than 11."},
        {"2147483647", false, EDIT_ERROR_NOT_A_NUMBER, "Invalid number"},
        {"-2147483648", false, EDIT_ERROR_NOT_A_NUMBER, "Invalid number"},
        {"9999999999", false, EDIT_ERROR_NOT_A_NUMBER, "Invalid number"},
        {"99999999999999999999999", false, EDIT_ERROR_NOT_A_NUMBER, "Invalid number"},
        {"4294967301", false, EDIT_ERROR_NOT_A_NUMBER, "Invalid number"}, // 5 after wrapping to 32 bits
        {"2.5", false, EDIT_ERROR_NOT_A_NUMBER, "Invalid number"},
        {"max", false, EDIT_ERROR_ABOVE_MAXIMUM, "Value must be smaller than 11."},
        {"MINIMUM", false, EDIT_ERROR_BELOW_MINIMUM, "Value must be higher than 0."},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new recorder for each case keeps the count at one box per failed read.
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        FakeEdit edit;
        CIntEditLogic logic(edit);
        logic.SetRange(1, 10);
        logic.SetValue(5);
        edit.Type(c.text);
        EXPECT_EQ(logic.ReadValue(true), c.ok);
        EXPECT_EQ(logic.GetLastError(), c.error);
        if (c.ok) {
            EXPECT_TRUE(boxes.GetCalls().empty());
            continue;
        }
        ASSERT_EQ(boxes.GetCalls().size(), 1u);
        EXPECT_EQ(boxes.GetCalls()[0].text, c.message);
        EXPECT_EQ(boxes.GetCalls()[0].caption, "Input Error");
        EXPECT_EQ(boxes.GetCalls()[0].type, MB_OK | MB_ICONERROR);
        EXPECT_EQ(edit.selections, 1);
        // The typed text is still in the edit and still bad, yet the value set before it survives.
        EXPECT_EQ(logic.GetValue(), 5);
    }
}

TEST(IntEdit, ShowsExtremesAsWordsAndReadsThemWithoutRange)
{
    FakeEdit edit;
    CIntEditLogic logic(edit);
    EXPECT_EQ(logic.GetLastError(), EDIT_ERROR_NOT_A_NUMBER) << "before any read";
    logic.SetValue(INT_MIN);
    EXPECT_EQ(edit.text, "Minimum");
    logic.SetValue(INT_MAX);
    EXPECT_EQ(edit.text, "Maximum");
    logic.SetFormat("%04d");
    logic.SetValue(42);
    EXPECT_EQ(edit.text, "0042");
    edit.Type("min");
    // No range has been set, so the word comes through as the lowest int instead of being reported
    // as too small.
    EXPECT_EQ(logic.GetValue(), INT_MIN);
    // One below the highest int, and so the largest number that can be typed as digits.
    edit.Type("2147483646");
    EXPECT_EQ(logic.GetValue(), 2147483646);
    EXPECT_EQ(logic.GetLastError(), EDIT_ERROR_NONE);
    logic.SetValue(8); // clears the modified flag
    edit.text = "17";  // shown, not typed
    EXPECT_EQ(logic.GetValue(), 8);
}

TEST(IntEdit, BoundsAtTheIntLimitsPrintTheirNeighboursIn64Bits)
{
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    FakeEdit edit;
    CIntEditLogic logic(edit);
    // Each of the two ranges has one end at a limit of int, and the typed number misses the other
    // end by one. The message names that neighbour: -6 for the lower bound -5, and 4 for the upper
    // bound 3.
    logic.SetRange(-5, INT_MAX);
    edit.Type("-6");
    EXPECT_FALSE(logic.ReadValue(true));
    logic.SetRange(INT_MIN, 3);
    edit.Type("4");
    EXPECT_FALSE(logic.ReadValue(true));
    // Both failed reads went to the same recorder, so the calls stand in the order of the reads.
    ASSERT_EQ(boxes.GetCalls().size(), 2u);
    EXPECT_EQ(boxes.GetCalls()[0].text, "Value must be higher than -6.");
    EXPECT_EQ(boxes.GetCalls()[1].text, "Value must be smaller than 4.");
}
