// The property items' number texts, spin steps and value checks.
#include "appshell/PropertyItemLogic.h"

#include "ReenteringMessageBoxes.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brontal;

// Trimming removes zeros at the end of the fraction, and the point too when nothing is left after
// it: "2.00" becomes "2". The exponent keeps its own zeros, so "1.000e-07" becomes "1e-07". Values
// too small or too large for plain decimals take the exponent form.
TEST(PropertyItems, FormatsWithDecimalsExponentAndTrimmedZeros)
{
    struct Case {
        double value;
        int decimals;
        bool trim;
        const char* text;
    };
    const Case cases[] = {
        {0.1, PROP_DECIMALS_G, true, "0.1"},
        {2.5, 3, true, "2.5"},
        {1e-7, 3, true, "1e-07"},
        {1.25e-7, 3, true, "1.25e-07"},
        {1e-7, 3, false, "1.000e-07"},
        {1.5, 2, true, "1.5"},
        {2.0, 2, true, "2"},
        {2.0, 2, false, "2.00"},
        {100.0, 2, true, "100"}, // zeros before the point stay
        {-0.126, 2, true, "-0.13"},
        {3.0, 0, true, "3"},
        {2.5e20, 1, true, "2.5e+20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " d=" << c.decimals << " trim=" << c.trim);
        EXPECT_EQ(FormatPropertyNumber(c.value, c.decimals, c.trim, '.'), c.text);
    }
}

// A step that would pass a bound ends on it: 0.95 + 0.1 gives 1.0, not 1.05, and 0.05 - 0.1 gives
// 0.0.
TEST(PropertyItems, SpinStaysWithinTheBounds)
{
    struct Case {
        double value;
        int direction;
        double expected;
    };
    const Case cases[] = {
        {0.95, +1, 1.0}, {1.0, +1, 1.0}, {0.5, +1, 0.6},  {0.9, +1, 1.0},
        {0.05, -1, 0.0}, {0.0, -1, 0.0}, {0.5, -1, 0.4},  {0.1, -1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.direction);
        // Tenths have no exact binary form, so sums such as 0.5 + 0.1 are compared with a small
        // tolerance.
        EXPECT_NEAR(SpinStep(c.value, c.direction, 0.1, 0.0, 1.0), c.expected, 1e-12);
    }
    // 0.9 + 0.1 overshoots 1.0 by rounding only: the candidate is kept.
    EXPECT_EQ(SpinStep(0.9, +1, 0.1, 0.0, 1.0), 0.9 + 0.1);
}

// The result has exactly the asked length: missing numbers become 0, surplus ones are dropped, and
// blanks around a number are ignored. An empty text is therefore two zeros and not an error.
TEST(PropertyItems, SplitsCommaListsIntoAsManyNumbersAsAsked)
{
    EXPECT_EQ(SplitNumberList(" 120 ,80", 2), (std::vector<int>{120, 80}));
    EXPECT_EQ(SplitNumberList("7", 2), (std::vector<int>{7, 0}));
    EXPECT_EQ(SplitNumberList("1,2,3", 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(SplitNumberList("", 2), (std::vector<int>{0, 0}));
}

TEST(PropertyItems, PairCheckNamesTheHeightOrTheWidth)
{
    struct Case {
        const char* text;
        ECheckResult result;
        const char* message;
    };
    // The first number is checked as the height against 0 to 300, the second as the width against
    // 0 to 200. Both ends belong to the range: 200 passes as a width, 201 does not.
    const Case cases[] = {
        {"120, 80", ECheckResult::Accepted, nullptr},
        {"300, 200", ECheckResult::Accepted, nullptr},
        {"0, 0", ECheckResult::Accepted, nullptr},
        {"350, 100", ECheckResult::Refused, "Height value must be between 0 and 300."},
        {"-1, 100", ECheckResult::Refused, "Height value must be between 0 and 300."},
        {"100, 201", ECheckResult::Refused, "Width value must be between 0 and 200."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRecordingMessageBoxService boxes;
        // Declared after the sink, the scope is destroyed before it, and a new sink per case
        // starts the count of boxes at zero.
        CMessageBoxServiceScope scope(boxes);
        // -7 is in neither range, so the test can tell that a refused text leaves the caller's
        // values untouched.
        std::vector<int> values = {-7, -7};
        EXPECT_EQ(CheckNumberPair(c.text, {0, 300}, {0, 200}, &values), c.result);
        if (c.result == ECheckResult::Accepted) {
            EXPECT_TRUE(boxes.GetCalls().empty());
            EXPECT_EQ(values, SplitNumberList(c.text, 2));
            continue;
        }
        EXPECT_EQ(values, (std::vector<int>{-7, -7}));
        ASSERT_EQ(boxes.GetCalls().size(), 1u);
        EXPECT_EQ(boxes.GetCalls()[0].text, c.message);
        EXPECT_EQ(boxes.GetCalls()[0].type, MB_OK);
    }
}

// A box can cause the same check to run again before it is closed. A guard per kind of message
// then refuses without a second box, which would otherwise open boxes without end.
TEST(PropertyItems, AMessageUpMakesTheSameCheckQuiet)
{
    CReenteringMessageBoxes boxes;
    CMessageBoxServiceScope scope(boxes);
    // Both start as Accepted, so the expectations below fail if the code run during the box never
    // sets them.
    ECheckResult inner = ECheckResult::Accepted;
    ECheckResult other = ECheckResult::Accepted;
    boxes.during = [&] {
        EXPECT_TRUE(CPropertyMessageGuards::IsShowing(EPropMessage::Single));
        inner = CheckBoundedNumber("99", {1, 10}, nullptr);
        // Another kind's message is not blocked by this one.
        other = CheckNumberPair("999, 1", {0, 300}, {0, 200}, nullptr);
    };
    int value = 0;
    EXPECT_EQ(CheckBoundedNumber("11", {1, 10}, &value), ECheckResult::Refused);
    EXPECT_EQ(inner, ECheckResult::RefusedQuietly);
    EXPECT_EQ(other, ECheckResult::Refused);
    ASSERT_EQ(boxes.GetCalls().size(), 2u);
    // The sink records a box before running the lambda, so the outer message comes first.
    EXPECT_EQ(boxes.GetCalls()[0].text, "Value must be between 1 and 10.");
    EXPECT_FALSE(CPropertyMessageGuards::IsShowing(EPropMessage::Single));
    // Without this, the refusal of "0" below would run the lambda again from its box.
    boxes.during = nullptr;
    EXPECT_EQ(CheckBoundedNumber(" 10 ", {1, 10}, &value), ECheckResult::Accepted);
    EXPECT_EQ(value, 10);
    // Refused, not RefusedQuietly: the guard was released when the first box closed, so a later
    // mistake is reported again.
    EXPECT_EQ(CheckBoundedNumber("0", {1, 10}, &value), ECheckResult::Refused);
}

// A text typed into a bounded double item (the export options' mesh
// tolerance, 0.001 to 100): anything but a number within the range is
// refused in the words of the numeric edits, with the range, under their
// caption and error icon.
TEST(PropertyItems, TypedDoubleIsRefusedInTheProgramsWordsWithItsRange)
{
    // The check takes its words from this table, so they are set before it runs. The %g is filled
    // with the bound that was passed, giving "0.001" or "100" without trailing zeros.
    AfxGetLanguageStringTable().Set(13002, "Input Error");
    AfxGetLanguageStringTable().Set(13003, "The input is not a valid number.");
    AfxGetLanguageStringTable().Set(13004, "The value must not be greater than %g.");
    AfxGetLanguageStringTable().Set(13005, "The value must not be less than %g.");
    struct Case {
        const char* text;
        ECheckResult result;
        double value;
        const char* message;
    };
    // Unlike the integer lists, an empty text is refused here and not read as 0. "1,5" is no
    // number either, instead of being read as 1 up to the comma. "1e3" is read as 1000, so it
    // fails on the range and not on the form.
    const Case cases[] = {
        {"0.5", ECheckResult::Accepted, 0.5, nullptr},
        {" 100 ", ECheckResult::Accepted, 100.0, nullptr},
        {"0.001", ECheckResult::Accepted, 0.001, nullptr},
        {"abc", ECheckResult::Refused, 0.0, "The input is not a valid number.\nEnter a value from 0.001 to 100."},
        {"", ECheckResult::Refused, 0.0, "The input is not a valid number.\nEnter a value from 0.001 to 100."},
        {"1,5", ECheckResult::Refused, 0.0, "The input is not a valid number.\nEnter a value from 0.001 to 100."},
        {"0", ECheckResult::Refused, 0.0, "The value must not be less than 0.001.\nEnter a value from 0.001 to 100."},
        {"1e3", ECheckResult::Refused, 0.0, "The value must not be greater than 100.\nEnter a value from 0.001 to 100."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        // -7 is below the range, so it can only remain if the check wrote nothing.
        double value = -7.0;
        EXPECT_EQ(CheckBoundedDouble(c.text, 0.001, 100.0, &value), c.result);
        if (c.result == ECheckResult::Accepted) {
            EXPECT_TRUE(boxes.GetCalls().empty());
            EXPECT_DOUBLE_EQ(value, c.value);
            continue;
        }
        EXPECT_DOUBLE_EQ(value, -7.0);
        // The count is asserted before the first box is read, since an empty list has no element
        // 0.
        ASSERT_EQ(boxes.GetCalls().size(), 1u);
        EXPECT_EQ(boxes.GetCalls()[0].text, c.message);
        EXPECT_EQ(boxes.GetCalls()[0].caption, "Input Error");
        EXPECT_EQ(boxes.GetCalls()[0].type, MB_OK | MB_ICONERROR);
    }
}
