/*
 * Runs the logic of the limit dialog without a window: in-memory controls hold the typed and shown
 * text, and a recording service catches the message boxes. The logic works on a CGrenzabnahme,
 * which stores fractions while the controls show percent. The tests follow one entry of that table
 * through Init, typing, OK and the factory defaults, and compare both the texts and the stored
 * limits.
 */
#include "designapp/dialogs/LimitReductionLogic.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

using namespace brontal;

namespace {

class LimitReduction : public testing::Test {
protected:
    CRecordingMessageBoxService boxes;
    // Declared after boxes, which it refers to: members are built in this order and destroyed in
    // reverse, so the service outlives its scope.
    CMessageBoxServiceScope scope{boxes};
    CMemoryDialogControls controls;
    CGrenzabnahme table;
};

// The row index is added to the first id of the minimum and of the maximum fields. It has to stay
// in step with key 0x21, which the tests use to read the same entry from the table.
constexpr size_t kSquareToRound = 4; // key 0x21
constexpr int kMin = IDC_LIMIT_MIN_FIRST + int(kSquareToRound);
constexpr int kMax = IDC_LIMIT_MAX_FIRST + int(kSquareToRound);

} // namespace

TEST_F(LimitReduction, ShowsTheTableInPercentAndChangesNothingWhenUntouched)
{
    table.SetLimits(0x21, 0.123, 0.456);
    CLimitReductionLogic logic(controls, table);
    logic.Init();
    EXPECT_EQ(controls.GetText(kMin), "12.3");
    EXPECT_EQ(controls.GetText(kMax), "45.6");
    EXPECT_EQ(controls.GetFocusCount(IDC_LIMIT_MIN_FIRST), 1);
    // 0 means closed without a change, in contrast to the 1 for limits that were taken over.
    EXPECT_EQ(logic.OK(), 0);
    EXPECT_TRUE(boxes.GetCalls().empty());
}

TEST_F(LimitReduction, OkRefusesAPairOutOfOrderAndTakesAnOrderedOne)
{
    struct Case {
        const char* min;
        const char* max;
        int result;
        bool refused;
    };
    // Equal limits are refused as well, so the smallest accepted step in the one shown decimal is
    // 12.0 to 12.1.
    const Case cases[] = {
        {"12.0", "12.0", CLimitReductionLogic::STAY_OPEN, true},
        {"12.0", "11.0", CLimitReductionLogic::STAY_OPEN, true},
        {"12.0", "12.1", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " / " << c.max);
        boxes.Clear();
        // Each case gets its own table and controls, so limits and focus counts of one case can't
        // reach the next. Only the message boxes are shared and need the Clear above.
        CGrenzabnahme working;
        CMemoryDialogControls window;
        CLimitReductionLogic logic(window, working);
        logic.Init();
        window.Type(kMin, c.min);
        window.Type(kMax, c.max);
        EXPECT_EQ(logic.OK(), c.result);
        double minimum = 0.0, maximum = 0.0;
        working.GetLimits(0x21, minimum, maximum);
        if (c.refused) {
            ASSERT_EQ(boxes.GetCalls().size(), 1u);
            EXPECT_EQ(boxes.GetCalls()[0].text, "Minimal >= Maximal");
            EXPECT_EQ(boxes.GetCalls()[0].caption, "Error");
            EXPECT_EQ(boxes.GetCalls()[0].type & MB_ICONERROR, MB_ICONERROR);
            // Init puts the focus on the first row, not on this one, so the single count here
            // comes from the refusal.
            EXPECT_EQ(window.GetFocusCount(kMin), 1);
            // The typed 12.0 would be stored as 0.12. Finding another value shows that a refused
            // pair was not written.
            EXPECT_NE(minimum, 0.12);
        } else {
            EXPECT_TRUE(boxes.GetCalls().empty());
            EXPECT_DOUBLE_EQ(minimum, 0.12);
            EXPECT_DOUBLE_EQ(maximum, 0.121);
        }
    }
}

TEST_F(LimitReduction, FactoryDefaultsReplaceTheWorkingTable)
{
    const CGrenzabnahme factory;
    double fmin = 0.0, fmax = 0.0;
    factory.GetLimits(0x21, fmin, fmax);
    // Both limits move by the same 0.05, which makes the table differ from the defaults and keeps
    // the pair in order.
    table.SetLimits(0x21, fmin + 0.05, fmax + 0.05);
    CLimitReductionLogic logic(controls, table);
    logic.Init();
    logic.Command(IDC_LIMIT_FACTORY_DEFAULTS, EControlEvent::Clicked);
    double minimum = 0.0, maximum = 0.0;
    // Read without calling OK: the button has already changed the table at this point.
    table.GetLimits(0x21, minimum, maximum);
    EXPECT_DOUBLE_EQ(minimum, fmin);
    EXPECT_DOUBLE_EQ(maximum, fmax);
    // The expected text is built from the factory value, so the test holds whatever the default
    // limit is.
    EXPECT_EQ(controls.GetText(kMin), FormatWithOneDouble(LIMIT_FORMAT, fmin * LIMIT_PERCENT));
}
