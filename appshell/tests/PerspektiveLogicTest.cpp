// The perspective picker's field arithmetic, axis names, rounding, presets
// and dialog layout.
#include "appshell/PerspektiveLogic.h"

#include <gtest/gtest.h>

using namespace brontal;

// The 201 pixels of an axis span -50 to 50 degrees, so a degree is two pixels and pixel 100 is the
// centre. Angle 1 grows to the right with x, while angle 2 grows upwards, against y.
TEST(PerspektiveField, AnglesAndMarkerOnA201Field)
{
    CPerspektiveField field;
    field.SetClientSize(201, 201);
    field.SetAngles(0.0, 0.0);
    EXPECT_EQ(field.GetMarkerX(), 100);
    EXPECT_EQ(field.GetMarkerY(), 100);

    struct Case {
        int x, y;
        double angle1, angle2;
    };
    // For the marker at (150, 60), angle 1 is 150 / 2 - 50 = 25 and angle 2 is 50 - 60 / 2 = 20.
    const Case cases[] = {{0, 0, -50.0, 50.0}, {200, 200, 50.0, -50.0}, {100, 100, 0.0, 0.0}, {150, 60, 25.0, 20.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        field.SetMarker(c.x, c.y);
        // 99 lies outside the field's range, so a call that left an angle unset would show.
        double a1 = 99, a2 = 99;
        field.GetAngles(a1, a2);
        EXPECT_DOUBLE_EQ(a1, c.angle1);
        EXPECT_DOUBLE_EQ(a2, c.angle2);
        // Feeding the angles back must not shift the marker, or it would creep with each round
        // trip.
        field.SetAngles(a1, a2);
        EXPECT_EQ(field.GetMarkerX(), c.x);
        EXPECT_EQ(field.GetMarkerY(), c.y);
    }
    // Rounding by adding 0.5: 12.3 degrees are 24.6 pixels from the centre.
    field.SetAngles(12.3, -12.3);
    // 100 + 24.6 + 0.5 = 125.1, cut to 125. The negative second angle lies below the centre and
    // gives the same sum for y.
    EXPECT_EQ(field.GetMarkerX(), 125);
    EXPECT_EQ(field.GetMarkerY(), 125);
}

TEST(PerspektiveField, MarkerMovesStopAtTheEdges)
{
    CPerspektiveField field;
    field.SetClientSize(201, 151);
    field.SetMarker(197, 2);
    // A step that would pass the edge is shortened to end on it, here from 197 to 200, and still
    // counts as a move. The result is false only when neither coordinate changes.
    EXPECT_TRUE(field.MoveMarker(kArrowStepShift, 0));
    EXPECT_EQ(field.GetMarkerX(), 200);
    EXPECT_FALSE(field.MoveMarker(kArrowStepShift, 0)) << "at the right edge";
    EXPECT_TRUE(field.MoveMarker(0, -kArrowStepShift));
    EXPECT_EQ(field.GetMarkerY(), 0);
    field.SetMarker(0, 149);
    // x is already at the left edge, but y can still go from 149 to 150, so the diagonal step
    // reports a move.
    EXPECT_TRUE(field.MoveMarker(-kArrowStep, kArrowStep));
    EXPECT_EQ(field.GetMarkerX(), 0);
    EXPECT_EQ(field.GetMarkerY(), 150);
    EXPECT_FALSE(field.MoveMarker(-kArrowStep, kArrowStep));
}

TEST(PerspektiveField, MarksOfTheField)
{
    CPerspektiveField field;
    field.SetClientSize(201, 101);
    EXPECT_EQ(field.AngleRect(0), (SPixelRect{0, 0, 200, 100}));
    // i = 1: l = 20.1 -> 20, t = 10.1 -> 10, r = 179.9 -> 180, b = 89.9 -> 90.
    EXPECT_EQ(field.AngleRect(1), (SPixelRect{20, 10, 160, 80}));
    // 80.4 and 40.4 round to 80 and 40, the far sides 119.6 and 59.6 to 120 and 60; the
    // differences give the size 40 by 20.
    EXPECT_EQ(field.AngleRect(4), (SPixelRect{80, 40, 40, 20}));
    EXPECT_EQ(CPerspektiveField::AngleOfRect(1), 40);
    EXPECT_EQ(field.AxisLines()[0], (SPixelLine{0, 50, 200, 50}));
    EXPECT_EQ(field.AxisLines()[1], (SPixelLine{100, 0, 100, 100}));
    const auto star = CPerspektiveField::MarkerStrokes(30, 40);
    // Each stroke starts 8 pixels from the marker and ends 9 pixels beyond it on the other side.
    EXPECT_EQ(star[0], (SPixelLine{22, 40, 39, 40}));
    EXPECT_EQ(star[1], (SPixelLine{30, 48, 30, 31}));
    EXPECT_EQ(star[2], (SPixelLine{22, 48, 39, 31}));
    EXPECT_EQ(star[3], (SPixelLine{38, 48, 21, 31}));
    EXPECT_EQ(field.CrosshairLines(30, 40)[0], (SPixelLine{1, 40, 201, 40}));
    EXPECT_EQ(field.CrosshairLines(30, 40)[1], (SPixelLine{30, 1, 30, 101}));
    EXPECT_EQ(field.FocusEdge()[0], (SPixelLine{1, 100, 200, 100}));
    EXPECT_EQ(field.FocusEdge()[1], (SPixelLine{200, 100, 200, 0}));
    // Of the sizes passed, the area takes the larger width, 20, and the larger height, 8. It ends
    // 3 pixels left of the vertical axis at 100 and starts 2 below the horizontal one at 50.
    EXPECT_EQ(field.LabelArea(12, 8, 20, 6), (SPixelRect{77, 52, 20, 8}));
}

TEST(PerspektiveDialog, ThirdAxisNames)
{
    struct Case {
        int axis1, axis2;
        const char* name;
    };
    // The third axis is the right-handed cross product of the two: +X and +Z give -Y. Indexes 3
    // apart are opposite directions of one axis, so 1 with 4 has no third axis and gives an empty
    // name.
    const Case cases[] = {
        {0, 1, "+Z"}, {1, 2, "+X"}, {0, 2, "-Y"}, {4, 2, "-X"}, {2, 0, "+Y"},
        {0, 0, ""},   {1, 4, ""},   {5, 2, ""},   {3, 4, "+Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << kAxisNames[c.axis1] << " " << kAxisNames[c.axis2]);
        EXPECT_EQ(ThirdAxisName(c.axis1, c.axis2), c.name);
        EXPECT_EQ(AxesAreDistinct(c.axis1, c.axis2), *c.name != '\0');
    }
}

TEST(PerspektiveDialog, AnglesRoundToHalfDegreesAwayFromZero)
{
    struct Case {
        double angle;
        double rounded;
        const char* text;
    };
    const Case cases[] = {{12.3, 12.5, "12.5"}, {12.2, 12.0, "12.0"},  {12.25, 12.5, "12.5"},
                          {-12.25, -12.5, "-12.5"}, {-0.2, 0.0, "0.0"}, {50.0, 50.0, "50.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(RoundToHalfDegree(c.angle), c.rounded);
        // The text is checked apart from the number because -0.0 compares equal to 0.0: only here
        // would a "-0.0" for -0.2 be noticed.
        EXPECT_EQ(FormatHalfDegree(c.angle), c.text);
    }
}

TEST(PerspektiveDialog, PresetTable)
{
    const SPerspektivePreset* p = FindPerspektivePreset(2708);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(kAxisNames[p->axis1], std::string("+X"));
    EXPECT_EQ(kAxisNames[p->axis2], std::string("+Y"));
    EXPECT_EQ(p->angle1, 20.0);
    EXPECT_EQ(p->angle2, 30.0);
    EXPECT_EQ(kAxisNames[FindPerspektivePreset(2706)->axis1], std::string("-Y"));
    EXPECT_EQ(FindPerspektivePreset(2703), nullptr);
    EXPECT_EQ(FindPerspektivePreset(2711), nullptr);
    for (const SPerspektivePreset& preset : kPerspektivePresets)
        EXPECT_TRUE(AxesAreDistinct(preset.axis1, preset.axis2)) << preset.button;
}

TEST(PerspektiveDialog, LayoutFollowsTheTemplateSizes)
{
    SPerspektiveLayoutInput in;
    in.charWidth = 7;
    in.buttonWidth = 40;
    in.buttonHeight = 36;
    in.comboWidth = 70;
    in.comboHeight = 30;
    in.textWidth = 50;
    in.textHeight = 24;
    in.okWidth = 80;
    in.okHeight = 32;
    const SPerspektiveLayout l = ComputePerspektiveLayout(in);
    EXPECT_EQ(l.presets[0], (SPixelRect{7, 7, 40, 36}));
    EXPECT_EQ(l.presets[6], (SPixelRect{7, 7 + 6 * 39, 40, 36}));
    EXPECT_EQ(l.companions[2], (SPixelRect{54, 7 + 2 * 39, 7, 32}));
    // S = 7 * 36 - 21 - 32 - 30 + 18 = 187 at (40 + 35, 30 + 14).
    EXPECT_EQ(l.field, (SPixelRect{75, 44, 187, 187}));
    // The combo is centred over the field: (187 - 70) / 2 = 58.5, cut to 58.
    EXPECT_EQ(l.comboUp, (SPixelRect{75 + 58, 7, 70, 30}));
    EXPECT_EQ(l.comboRight, (SPixelRect{269, 44 + 78, 70, 30}));
    EXPECT_EQ(l.textAngle2, (SPixelRect{75, 13, 50, 24}));
    EXPECT_EQ(l.textAngle1, (SPixelRect{269, 231 - 24, 50, 24}));
    // OK at y = 252 - 32 + 18 + 7; the pair 2 * 80 + 42 wide centred on the field.
    EXPECT_EQ(l.ok, (SPixelRect{75 - 7, 245, 80, 32}));
    // (187 - 202) / 2 = -7.5 is cut towards zero, so the pair starts 7 pixels left of the field;
    // Cancel follows after OK's 80 and the gap of 42.
    EXPECT_EQ(l.cancel, (SPixelRect{75 - 7 + 122, 245, 80, 32}));
    EXPECT_EQ(l.clientWidth, 269 + 70 + 7);
    // Both the last preset button, 241 + 36, and the OK button, 245 + 32, end at 277; the margin
    // of 7 comes below.
    EXPECT_EQ(l.clientHeight, 277 + 7);
}
