/*
 * Exercises the rules behind the mass distribution dialogs without opening a window. In the
 * settings tests a value struct is handed to a logic object, Init copies it into in-memory
 * controls, the test alters those controls as a user would, and OK either writes them back to the
 * struct or refuses and leaves it alone. The shift test instead previews on a chart and finishes
 * with apply and OK. The controls merely store state, so a test must also call Command,
 * ShapeChanged or EditKillFocus wherever the logic has to react before OK.
 */
#include "designapp/dialogs/MassSettingsLogic.h"

#include "designapp/document/CDesignDocument.h"

#include "rolldesign/mass/CMassChart.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

using namespace brontal;

namespace {

// The seven side buttons form one radio group. The button order is not the order of the stored
// values: 3003 stands for side selection 8 and 3006 for 9.
constexpr std::initializer_list<int> kSides = {3001, 3002, 3003, 3004, 3005, 3006, 3007};

// The scope refers to boxes, so boxes must be declared first; members are destroyed in reverse
// order, which ends the scope before its service goes.
class MassSettings : public testing::Test {
protected:
    void SetUp() override
    {
        // The logic takes its profile section and key names from this shared table, and the tests
        // read the profile back under the same texts.
        CStringTable& t = AfxGetLanguageStringTable();
        t.Set(IDS_MASS_DISTRIBUTION, "Mass Distribution");
        t.Set(IDS_PRODUCT_KEY_THIRD, "Reference Value");
        t.Set(IDS_MASS_SHAPE_KEY, "Shape");
        t.Set(IDS_PRODUCT_KEY_HOT, "Hot Dimensions");
        profile.SetFilePath(""); // memory only
    }
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope{boxes};
    CMemoryDialogControls controls;
    CProfile profile;
};

// The starting point for the standard settings tests. Each changed case differs from it in a
// single field, so a wrong result points at one control.
SMassStandardValues Standard()
{
    SMassStandardValues v;
    v.dimensionState = 1;
    v.step = 30.0;
    v.shape = 1;
    v.color1 = RGB(250, 250, 250);
    v.color2 = RGB(230, 230, 240);
    return v;
}

} // namespace

TEST_F(MassSettings, StandardWithoutAChangeAnswersZeroAndWritesNothing)
{
    SMassStandardValues values = Standard();
    CMassStandardLogic logic(controls, values, profile);
    logic.Init();
    EXPECT_TRUE(controls.GetCheck(IDC_MASS_STATE_ON));
    EXPECT_FALSE(controls.GetCheck(IDC_MASS_STATE_OFF));
    EXPECT_EQ(controls.GetText(IDC_MASS_STEP), "30.0");
    EXPECT_EQ(controls.GetTextLimit(IDC_MASS_STEP), MASS_EDIT_LIMIT);
    // The colours come in as arguments of OK, not from a control. Passing the stored ones back
    // therefore counts as no change, and the answer is 0 instead of IDOK.
    EXPECT_EQ(logic.OK(values.color1, values.color2), 0);
    EXPECT_TRUE(profile.GetSectionNames().empty());
}

TEST_F(MassSettings, StandardTakesEachKindOfChangeAndWritesTheProfile)
{
    // The change callback gets both the controls and the logic because a shape arrives through
    // ShapeChanged, while the flag and the step are read from controls. A new colour needs neither
    // and goes in as color2.
    struct Case {
        const char* name;
        std::function<void(CMemoryDialogControls&, CMassStandardLogic&)> change;
        COLORREF color2;
        SMassStandardValues expected;
    };
    SMassStandardValues flagOff = Standard();
    flagOff.dimensionState = 0;
    SMassStandardValues step = Standard();
    step.step = 12.5;
    SMassStandardValues shape = Standard();
    shape.shape = 3;
    SMassStandardValues colour = Standard();
    colour.color2 = RGB(1, 2, 3);
    const Case cases[] = {
        {"flag", [](CMemoryDialogControls& c, CMassStandardLogic&) { c.ClickRadio({3201, 3202}, 3202); },
         RGB(230, 230, 240), flagOff},
        {"step", [](CMemoryDialogControls& c, CMassStandardLogic&) { c.Type(IDC_MASS_STEP, "12.5"); },
         RGB(230, 230, 240), step},
        {"shape", [](CMemoryDialogControls&, CMassStandardLogic& l) { l.ShapeChanged(3); }, RGB(230, 230, 240),
         shape},
        {"colour", [](CMemoryDialogControls&, CMassStandardLogic&) {}, RGB(1, 2, 3), colour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own controls and profile, so a value written by an earlier case
        // cannot satisfy the checks of a later one.
        CMemoryDialogControls window;
        CProfile store;
        store.SetFilePath("");
        SMassStandardValues values = Standard();
        CMassStandardLogic logic(window, values, store);
        logic.Init();
        c.change(window, logic);
        EXPECT_EQ(logic.OK(RGB(250, 250, 250), c.color2), IDOK);
        EXPECT_EQ(values.dimensionState, c.expected.dimensionState);
        EXPECT_EQ(values.step, c.expected.step);
        EXPECT_EQ(values.shape, c.expected.shape);
        EXPECT_EQ(values.color2, c.expected.color2);
        // One change writes the whole set: the colour case still finds the step here. The profile
        // text drops the trailing zero, so 30.0 is stored as "30" although the edit shows "30.0".
        EXPECT_EQ(store.GetProfileString("Mass Distribution", "Reference Value"),
                  c.expected.step == 30.0 ? "30" : "12.5");
        // The default 7 can be neither expected state (0 or 1), so a key that was not written
        // fails the check instead of passing by chance.
        EXPECT_EQ(store.GetProfileInt("Mass Distribution", "Hot Dimensions", 7), UINT(c.expected.dimensionState));
        EXPECT_EQ(store.GetProfileInt("Mass Distribution", MASS_COLOR2_KEY, 0), UINT(c.expected.color2));
        EXPECT_EQ(store.GetProfileInt("Mass Distribution", MASS_COLOR1_KEY, 0), UINT(RGB(250, 250, 250)));
    }
}

TEST_F(MassSettings, StandardStaysOpenOnAStepOutOfRange)
{
    SMassStandardValues values = Standard();
    CMassStandardLogic logic(controls, values, profile);
    logic.Init();
    controls.Type(IDC_MASS_STEP, "0.5");
    // The step is checked before anything is taken over: 0.5 gives one message, the dialog stays
    // open and the struct keeps 30.0.
    EXPECT_EQ(logic.OK(values.color1, values.color2), MASS_STAY_OPEN);
    EXPECT_EQ(boxes.GetCalls().size(), 1u);
    EXPECT_EQ(values.step, 30.0);
}

TEST_F(MassSettings, DeriveEnablesBySwitchesAndForcesTheXAxisWithoutAPolygon)
{
    struct Case {
        const char* name;
        bool polygon;
        bool axisShown;
        int expectedAxis;
    };
    const Case cases[] = {
        {"one-point polygon, axis ticked", false, true, 0},
        {"polygon, axis ticked", true, true, 1},
        {"polygon, axis clear", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryDialogControls window;
        // In order: envelope, side selection, section count, axis polygon, direct assignment, and
        // whether there is a real polygon.
        SDeriveMassValues values{1, 8, 10, BYTE(c.axisShown ? 1 : 0), 1, c.polygon};
        CDeriveMassLogic logic(window, values);
        logic.Init();
        EXPECT_EQ(window.GetText(IDC_DERIVE_SECTIONS), "10");
        EXPECT_TRUE(window.GetCheck(3003)); // side selection 8
        EXPECT_EQ(window.IsEnabled(IDC_DERIVE_AXIS_POLYGON), c.polygon);
        EXPECT_EQ(window.IsEnabled(IDC_DERIVE_DIRECT), c.polygon && c.axisShown);
        EXPECT_EQ(window.IsEnabled(IDC_DERIVE_NOT_DIRECT), c.polygon && c.axisShown);
        EXPECT_EQ(logic.OK(), IDOK);
        // In the first case the flag goes in as 1 and comes out as 0, because OK clears it when
        // there is no polygon to use as the axis.
        EXPECT_EQ(values.axisPolygon, c.expectedAxis);
        EXPECT_EQ(values.sideSelection, 8);
    }
}

TEST_F(MassSettings, DeriveUncheckingTheEnvelopeKeepsTheSideSelection)
{
    SDeriveMassValues values{1, 15, 10, 0, 1, true};
    CDeriveMassLogic logic(controls, values);
    logic.Init();
    for (int id : kSides)
        EXPECT_TRUE(controls.IsEnabled(id)) << id;
    // The side is picked while the group is still enabled. Unticking the envelope afterwards only
    // disables the buttons, so OK must still read 9 from them.
    controls.ClickRadio(kSides, 3006); // 9
    controls.SetCheck(IDC_DERIVE_ENVELOPE, false);
    // SetCheck alone changes the stored tick; it is this click that makes the logic switch the
    // side buttons off.
    logic.Command(IDC_DERIVE_ENVELOPE, EControlEvent::Clicked);
    for (int id : kSides)
        EXPECT_FALSE(controls.IsEnabled(id)) << id;
    controls.SetCheck(IDC_DERIVE_AXIS_POLYGON, true);
    logic.Command(IDC_DERIVE_AXIS_POLYGON, EControlEvent::Clicked);
    EXPECT_TRUE(controls.IsEnabled(IDC_DERIVE_DIRECT));
    controls.ClickRadio({IDC_DERIVE_DIRECT, IDC_DERIVE_NOT_DIRECT}, IDC_DERIVE_NOT_DIRECT);
    controls.Type(IDC_DERIVE_SECTIONS, "250");
    EXPECT_EQ(logic.OK(), IDOK);
    EXPECT_EQ(values.envelope, 0);
    EXPECT_EQ(values.sideSelection, 9);
    EXPECT_EQ(values.sectionCount, 250);
    EXPECT_EQ(values.axisPolygon, 1);
    EXPECT_EQ(values.directAssignment, 0);
}

TEST_F(MassSettings, DeriveRefusesASectionCountOutOfRange)
{
    // Two numbers outside the range and a text that is no number. The block after the loop shows
    // that 2000 itself is still accepted.
    for (const char* text : {"1", "2001", "many"}) {
        SCOPED_TRACE(text);
        CMemoryDialogControls window;
        SDeriveMassValues values{1, 15, 10, 0, 1, false};
        CDeriveMassLogic logic(window, values);
        logic.Init();
        window.Type(IDC_DERIVE_SECTIONS, text);
        EXPECT_EQ(logic.OK(), MASS_STAY_OPEN);
        EXPECT_EQ(values.sectionCount, 10);
    }
    CMemoryDialogControls window;
    SDeriveMassValues values{1, 15, 10, 0, 1, false};
    CDeriveMassLogic logic(window, values);
    logic.Init();
    window.Type(IDC_DERIVE_SECTIONS, "2000");
    EXPECT_EQ(logic.OK(), IDOK);
    EXPECT_EQ(values.sectionCount, 2000);
}

TEST_F(MassSettings, ShiftPreviewsEveryValueAndRefuses1500)
{
    CMassChart chart;
    int redraws = 0;
    CMassShiftLogic logic(controls, &chart, [&] { ++redraws; });
    logic.Init();
    EXPECT_EQ(controls.GetText(IDC_SHIFT_EDIT), "0.0");
    logic.Spin(3);
    EXPECT_EQ(chart.GetDragOffset(), 3.0);
    EXPECT_EQ(controls.GetText(IDC_SHIFT_EDIT), "3.0");
    controls.Type(IDC_SHIFT_EDIT, "-12.5");
    // Typing alone does not move the preview; the typed value is taken when the edit loses the
    // focus.
    logic.EditKillFocus();
    EXPECT_EQ(chart.GetDragOffset(), -12.5);
    EXPECT_EQ(logic.Command(IDC_SHIFT_RESET), MASS_STAY_OPEN);
    EXPECT_EQ(chart.GetDragOffset(), 0.0);
    // One redraw each for the spin, the typed value and the reset. Init adds none.
    EXPECT_EQ(redraws, 3);

    // 1500 is beyond the edit's range: apply refuses it; leaving the edit
    // shows the last value again, and the preview stays.
    controls.Type(IDC_SHIFT_EDIT, "1500");
    logic.Command(IDC_SHIFT_APPLY);
    EXPECT_FALSE(logic.IsApplied());
    EXPECT_EQ(boxes.GetCalls().size(), 1u);
    logic.EditKillFocus();
    EXPECT_EQ(controls.GetText(IDC_SHIFT_EDIT), "0.0");
    EXPECT_EQ(chart.GetDragOffset(), 0.0);

    controls.Type(IDC_SHIFT_EDIT, "1000");
    logic.Command(IDC_SHIFT_APPLY);
    EXPECT_TRUE(logic.IsApplied());
    EXPECT_EQ(logic.GetShift(), 1000.0);
    EXPECT_EQ(logic.Command(IDC_SHIFT_OK), IDOK);
    // A step beyond the range is not taken.
    logic.SetValue(1000.0);
    // A step of 1 from 1000 would give 1001, so the offset stays at 1000 instead of moving past
    // the limit.
    logic.Spin(1);
    EXPECT_EQ(chart.GetDragOffset(), 1000.0);
}
