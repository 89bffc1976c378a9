// The arithmetic of the view's navigation and of the stereo sheet.
#include "viewer/view/CDlgStereoPropertySheet.h"
#include "viewer/view/CCADView.h"
#include "viewer/view/ViewNavigation.h"

#include <gtest/gtest.h>

using namespace qap;

// Nine steps of 5 degrees give 45, which still belongs to the first axis. The tenth would give 50,
// so the next axis takes over and 50 - 90 = -40 is left: the same direction, named from the other
// axis.
TEST(ViewNavigation, RightArrowTurnsToTheNextAxisAfterFortyFiveDegrees)
{
    // A new orientation has axes 0 and 1 and both angles 0; the expected sums start from there.
    CViewOrientation o;
    for (int i = 0; i < 9; ++i)
        TurnOrientation(o, 1, 0, 5.0);
    EXPECT_EQ(o.m_nAxis1, 0);
    EXPECT_EQ(o.m_nAxis2, 1);
    EXPECT_DOUBLE_EQ(o.m_dAngleH, 45.0);
    TurnOrientation(o, 1, 0, 5.0);
    EXPECT_EQ(o.m_nAxis1, 2); // +Z
    EXPECT_EQ(o.m_nAxis2, 1);
    EXPECT_DOUBLE_EQ(o.m_dAngleH, -40.0);
    EXPECT_DOUBLE_EQ(o.m_dAngleV, 0.0);
}

TEST(ViewNavigation, TurningSteps)
{
    // An orientation is written as axis 1, axis 2, horizontal angle, vertical angle; dx and dy
    // count steps, and the increment is the degrees of one step.
    struct Case {
        const char* what;
        CViewOrientation start;
        int dx, dy;
        double increment;
        CViewOrientation end;
    };
    // Some cases traced: 10 steps of 2 degrees ask for 20, are limited to 9 and cut to whole
    // increments, which gives 8. With 3 and 1 steps, 1 is below half of 3 and is dropped. Upwards,
    // 45 + 5 = 50 becomes -40 on a new axis 2, but only once the horizontal angle is near 0: 3 is
    // set to 0 and the axis changes, while 20 first goes back to 15 and the vertical angle waits
    // at 45.
    const Case cases[] = {
        {"left turns the other way", {0, 1, -45.0, 0.0}, -1, 0, 5.0, {5, 1, 40.0, 0.0}},
        {"a step is limited to 9 degrees in whole increments", {0, 1, 0.0, 0.0}, 10, 0, 2.0, {0, 1, 8.0, 0.0}},
        {"an increment above 9 turns by one increment", {0, 1, 0.0, 0.0}, 3, 0, 10.0, {0, 1, 10.0, 0.0}},
        {"the smaller step below half the larger is dropped", {0, 1, 0.0, 0.0}, 3, 1, 1.0, {0, 1, 3.0, 0.0}},
        {"both steps when near each other", {0, 1, 0.0, 0.0}, 2, 2, 1.0, {0, 1, 2.0, 2.0}},
        {"up past 45 with angle 1 near 0", {0, 1, 3.0, 45.0}, 0, 1, 5.0, {0, 2, 0.0, -40.0}},
        {"up past 45 with angle 1 beyond one increment", {0, 1, 20.0, 45.0}, 0, 1, 5.0, {0, 1, 15.0, 45.0}},
        {"down past -45", {0, 1, 0.0, -45.0}, 0, -1, 5.0, {0, 5, 0.0, 40.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CViewOrientation o = c.start;
        TurnOrientation(o, c.dx, c.dy, c.increment);
        EXPECT_EQ(o.m_nAxis1, c.end.m_nAxis1);
        EXPECT_EQ(o.m_nAxis2, c.end.m_nAxis2);
        EXPECT_DOUBLE_EQ(o.m_dAngleH, c.end.m_dAngleH);
        EXPECT_DOUBLE_EQ(o.m_dAngleV, c.end.m_dAngleV);
    }
}

// Axes 0 to 2 are +X, +Y and +Z, and 3 to 5 their opposites. The result is the cross product: X x
// Y = Z gives 2, Y x X = -Z gives 5, and -Z x -Y = -X gives 3. An axis with itself or its opposite
// has no cross product, hence -1.
TEST(ViewNavigation, CrossAxisTable)
{
    EXPECT_EQ(CViewOrientation::NextAxis(0, 1), 2);
    EXPECT_EQ(CViewOrientation::NextAxis(1, 0), 5);
    EXPECT_EQ(CViewOrientation::NextAxis(2, 0), 1);
    EXPECT_EQ(CViewOrientation::NextAxis(5, 4), 3);
    for (int a = 0; a < CViewOrientation::kAxisCount; ++a) {
        EXPECT_EQ(CViewOrientation::NextAxis(a, a), -1);
        EXPECT_EQ(CViewOrientation::NextAxis(a, CViewOrientation::Opposite(a)), -1);
    }
    // Numbers outside 0 to 5 give -1 too, on either side.
    EXPECT_EQ(CViewOrientation::NextAxis(-1, 0), -1);
    EXPECT_EQ(CViewOrientation::NextAxis(0, 6), -1);
}

// The change of axis falls within the run: step 23 reaches 46 degrees and becomes -44 on axis 2,
// and the 22 steps left bring that to 0.
TEST(ViewNavigation, NinetyDegreesInFortyFiveAnimationSteps)
{
    CViewOrientation o;
    for (int i = 0; i < 45; ++i)
        TurnOrientation(o, 1, 0, 2.0);
    EXPECT_EQ(o.m_nAxis1, 2);
    EXPECT_NEAR(o.m_dAngleH, 0.0, 1e-9);
    // The view matrix now maps +Z to the right.
    const CTransMatrix m = o.BuildRotation();
    const CVertex right = m.TransformPoint(CVertex(0, 0, 1));
    EXPECT_NEAR(right.x, 1.0, 1e-12);
}

// Width and height gain 2 percent at each end: 100 gives 2 and 50 gives 1. The depth of 20 gains 1
// at each end.
TEST(ViewNavigation, FitMarginsAndTheZeroDepthMargin)
{
    const CBox3D w = FitWindowAround(CBox3D(0, 100, 0, 50, 0, 20));
    EXPECT_DOUBLE_EQ(w.xmin, -2.0);
    EXPECT_DOUBLE_EQ(w.xmax, 102.0);
    EXPECT_DOUBLE_EQ(w.ymin, -1.0);
    EXPECT_DOUBLE_EQ(w.ymax, 51.0);
    EXPECT_DOUBLE_EQ(w.zmin, -1.0);
    EXPECT_DOUBLE_EQ(w.zmax, 21.0);
    // A flat box: its depth margin is the larger of the other two.
    const CBox3D flat = FitWindowAround(CBox3D(0, 100, 0, 50, 5, 5));
    EXPECT_DOUBLE_EQ(flat.zmin, 3.0);
    EXPECT_DOUBLE_EQ(flat.zmax, 7.0);
}

// The amount is taken off both ends of the width, and the height follows in proportion: 2 off each
// end of 10 leaves 6, and 1 off each end of 5 leaves 3. A negative amount widens the window.
TEST(ViewNavigation, ZoomKeepsTheWindowBelowAThousandth)
{
    CBox3D w(0, 10, 0, 5, -1, 1);
    EXPECT_TRUE(ZoomWindow(w, 2.0));
    EXPECT_DOUBLE_EQ(w.xmin, 2.0);
    EXPECT_DOUBLE_EQ(w.xmax, 8.0);
    EXPECT_DOUBLE_EQ(w.ymin, 1.0);
    EXPECT_DOUBLE_EQ(w.ymax, 4.0);
    // Kept to show that a refused zoom leaves the window as it was: 6 - 2 x 2.9996 = 0.0008 is
    // below the limit.
    const CBox3D before = w;
    EXPECT_FALSE(ZoomWindow(w, 2.9996)); // width 0.0008
    EXPECT_DOUBLE_EQ(w.xmin, before.xmin);
    EXPECT_DOUBLE_EQ(w.xmax, before.xmax);
    EXPECT_TRUE(ZoomWindow(w, 2.75)); // width 0.5, height 0.25
    EXPECT_TRUE(ZoomWindow(w, -1.0)); // zooming out always works
    EXPECT_DOUBLE_EQ(w.xmax - w.xmin, 2.5);
    const double x0 = w.xmin, y0 = w.ymin;
    // The window moves against the shift, so the picture itself moves along with it.
    PanWindow(w, 1.0, -2.0);
    EXPECT_DOUBLE_EQ(w.xmin, x0 - 1.0);
    EXPECT_DOUBLE_EQ(w.ymin, y0 + 2.0);
}

// Snapping needs the option on, a spacing that is not next to zero, and both angles at 0.
TEST(ViewNavigation, SnapOnlyWhileTheViewIsUnturned)
{
    CViewOrientation o;
    EXPECT_TRUE(SnapApplies(o, true, 0.5));
    EXPECT_FALSE(SnapApplies(o, false, 0.5));
    EXPECT_FALSE(SnapApplies(o, true, 1e-6));
    o.m_dAngleV = 5.0;
    EXPECT_FALSE(SnapApplies(o, true, 0.5));
    // Set back to 0, so that the horizontal angle alone has to prevent the snap below.
    o.m_dAngleV = 0.0;
    o.m_dAngleH = -5.0;
    EXPECT_FALSE(SnapApplies(o, true, 0.5));
    struct Case { double value, step, snapped; };
    // Halves go away from zero on both sides: 1.25 / 0.5 = 2.5 becomes 3 steps, and -2.5 becomes
    // -3. Rounding to even would give 1.0 for the first. -0.2 may come out as minus zero, which
    // the comparison takes as equal to 0.
    for (const Case& c : {Case{1.24, 0.5, 1.0}, Case{1.25, 0.5, 1.5}, Case{-1.25, 0.5, -1.5}, Case{-0.2, 0.5, 0.0},
                          Case{7.0, 2.0, 8.0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(SnapToStep(c.value, c.step), c.snapped);
    }
}

TEST(ViewNavigation, ScreenPointsBackIntoTheModel)
{
    // Scale, x and y offset, and window height in pixels. Pixel rows count from the top and the
    // view's y from the bottom: x = (120 - 100) / 2 = 10, y = (300 - 200 - 50) / 2 = 25.
    const SPixelMapping m{2.0, 100.0, 50.0, 300};
    const CVertex v = PixelToView(m, 120.0, 200.0);
    EXPECT_DOUBLE_EQ(v.x, 10.0);
    EXPECT_DOUBLE_EQ(v.y, 25.0);
    CViewOrientation o;
    o.m_nAxis1 = 2; // +Z to the right, +Y up
    const CVertex model = ViewToModel(o.BuildRotation(), v);
    EXPECT_NEAR(model.z, 10.0, 1e-12);
    EXPECT_NEAR(model.y, 25.0, 1e-12);
    EXPECT_NEAR(model.x, 0.0, 1e-12);
}

// A drag over the whole width (400) or height (200) is worth the whole bound, so 100 pixels down
// add half of it and 100 to the right a quarter. A negative bound turns the range round: the value
// stays between the bound and 0.
TEST(ViewNavigation, StereoParametersStayBetweenZeroAndTheirBound)
{
    struct Case { double value; int dx, dy; double bound; double expected; };
    const Case cases[] = {
        {0.1, 0, 100, 0.358333, 0.1 + 0.358333 / 2},
        {0.3, 0, 200, 0.358333, 0.358333},
        {0.1, -200, 0, 0.358333, 0.0},
        {-0.05, 0, 100, -0.123611, -0.05 - 0.123611 / 2},
        {-0.05, 0, -200, -0.123611, 0.0},
        {-0.1, 0, 200, -0.123611, -0.123611},
        {2.2, 100, 0, 22.0, 2.2 + 22.0 / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.dx << " " << c.dy);
        EXPECT_NEAR(MoveStereoParameter(c.value, c.dx, c.dy, c.bound, 400, 200), c.expected, 1e-12);
    }
}

// The lines are the multiples of the spacing inside the window, so -15 to 27 gives -10 to 20, and
// -3 to 9 leaves only the line at 0.
TEST(ViewNavigation, GridIsSkippedBeyondTwoHundredSteps)
{
    const SGridExtent g = GridExtent(-15.0, 27.0, -3.0, 9.0, 10.0);
    ASSERT_TRUE(g.draw);
    EXPECT_DOUBLE_EQ(g.left, -10.0);
    EXPECT_DOUBLE_EQ(g.right, 20.0);
    EXPECT_DOUBLE_EQ(g.bottom, 0.0);
    EXPECT_DOUBLE_EQ(g.top, 0.0);
    EXPECT_TRUE(GridExtent(0.0, 2000.0, 0.0, 10.0, 10.0).draw);   // 200 steps
    EXPECT_FALSE(GridExtent(0.0, 2010.0, 0.0, 10.0, 10.0).draw);  // 201
    // The height is limited like the width: one step across, but 201 steps up.
    EXPECT_FALSE(GridExtent(0.0, 10.0, -2010.0, 0.0, 10.0).draw);
    EXPECT_FALSE(GridExtent(0.0, 10.0, 0.0, 10.0, 1e-6).draw);    // spacing too small
}

// A slider shows the value as a percentage of its maximum, cut to a whole number: 0.2 / 0.358333 =
// 0.558 gives 55. With a negative maximum the two signs cancel.
TEST(StereoSheet, SliderPositionsAndTheCancelOfTheEyePage)
{
    EXPECT_EQ(CStereoSheetValues::SliderPosition(-0.0123611, -0.123611), 10);
    EXPECT_EQ(CStereoSheetValues::SliderPosition(0.2, 0.358333), 55); // truncated
    EXPECT_EQ(CStereoSheetValues::SliderPosition(2.2, 22.0), 10);
    EXPECT_DOUBLE_EQ(CStereoSheetValues::SliderValue(50, 22.0), 11.0);

    CStereoSheetValues v;
    v.m_nMode = 1;
    v.m_default = {kDefaultStereoShift, kDefaultStereoBase, kDefaultStereoDistance};
    v.m_max = {kStereoShiftMax, kStereoBaseMax, kStereoDistanceMax};
    v.m_value = {-0.05, 0.2, 7.0};
    // Cancel before the eye page was shown leaves the values.
    CStereoSheetValues early = v;
    early.Cancel();
    EXPECT_EQ(early.m_value, v.m_value);
    // Shown, moved, then cancelled: the defaults.
    const std::array<int, 3> shown = v.ShowEyePage();
    // The shift of -0.05 is 40.4 percent of a maximum of -0.123611, cut to 40.
    EXPECT_EQ(shown[0], 40);
    // Only the base slider is moved; the other two go back as they were shown.
    v.LeaveEyePage({shown[0], 70, shown[2]});
    EXPECT_TRUE(v.m_bChanged);
    EXPECT_NEAR(v.m_value[CStereoSheetValues::BASE], 0.7 * kStereoBaseMax, 1e-12);
    // Once the eye page has been shown, cancelling does not bring back -0.05, 0.2 and 7.0 but sets
    // the defaults.
    v.Cancel();
    EXPECT_DOUBLE_EQ(v.m_value[0], -0.0123611);
    EXPECT_DOUBLE_EQ(v.m_value[1], 0.0358333);
    EXPECT_DOUBLE_EQ(v.m_value[2], 2.2);
    // The mode page: a mode below 2 checks the first button.
    v.m_nMode = 0;
    EXPECT_EQ(v.CheckedMode(), 1);
    v.LeaveModePage(3);
    EXPECT_EQ(v.m_nMode, 3);
}
