// The transformation dialogs' rules: defaults shown, the translation's
// Minimum and Maximum, the refusals and their messages, the rotation in
// radians and the scale presets.
#include <gtest/gtest.h>

#include <cfloat>

#include "FakeControls.h"
#include "viewer/dialogs/TransformDialogLogic.h"

using namespace qap;
using qaptest::CFakeControls;
using qaptest::CMessageRecorder;

namespace {

// Relies on the three edits of a vector or point having consecutive control numbers, so the first
// number is enough.
void TypeTriple(CFakeControls& c, int first, const char* x, const char* y, const char* z)
{
    c.EditAt(first).Type(x);
    c.EditAt(first + 1).Type(y);
    c.EditAt(first + 2).Type(z);
}

} // namespace

TEST(TransformDialogs, OpenWithTheirDefaults)
{
    CMessageRecorder messages;
    // Each dialog needs its own set of controls, since they use the same numbers, such as
    // IDC_VECTOR_X, for different edits.
    CFakeControls t, r, d, m;
    CTranslationLogic translation(t);
    CRotationLogic rotation(r);
    CDilatationLogic dilatation(d);
    CMirrorLogic mirror(m);
    translation.OnInitDialog();
    rotation.OnInitDialog();
    dilatation.OnInitDialog();
    mirror.OnInitDialog();
    EXPECT_EQ(t.EditAt(IDC_VECTOR_Z).m_text, "0");
    EXPECT_EQ(t.EditAt(IDC_DISTANCE).m_text, "0");
    // The default of this box differs by dialog: ticked for the translation and the dilatation,
    // not ticked for the rotation and the mirror.
    EXPECT_TRUE(t.GetCheck(IDC_MOVE_ORIGINALS));
    EXPECT_EQ(t.EditAt(IDC_VECTOR_X).m_limit, kTransformEditLimit);
    // The first edit is selected once on opening, so that typing replaces its default.
    EXPECT_EQ(t.EditAt(IDC_VECTOR_X).m_selectAllCount, 1);
    EXPECT_EQ(r.EditAt(IDC_VECTOR_Z).m_text, "1");
    EXPECT_EQ(r.EditAt(IDC_ANGLE).m_text, "0");
    EXPECT_FALSE(r.GetCheck(IDC_MOVE_ORIGINALS));
    // A factor of 1 leaves the size as it is, where the translation's edits start at 0.
    EXPECT_EQ(d.EditAt(IDC_VECTOR_Y).m_text, "1");
    EXPECT_TRUE(d.GetCheck(IDC_MOVE_ORIGINALS));
    EXPECT_EQ(m.EditAt(IDC_VECTOR_X).m_text, "1");
    EXPECT_EQ(m.EditAt(IDC_VECTOR_Z).m_text, "0");
    EXPECT_FALSE(m.GetCheck(IDC_MOVE_ORIGINALS));
}

TEST(TransformDialogs, TranslationToMinimumAndMaximum)
{
    CMessageRecorder messages;
    struct Case {
        const char* name;
        const char* distance;
        double expected;
    } cases[] = {{"Minimum", "Minimum", -5.0}, {"Maximum", "Maximum", -9.0}, {"typed", "2.5", 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeControls controls;
        CTranslationLogic logic(controls);
        // Only the z range matters here, 5 to 9, because the direction typed below points along z.
        logic.m_values.m_box = CBox3D(-1.0, 1.0, -2.0, 2.0, 5.0, 9.0);
        logic.OnInitDialog();
        // Length 2 on purpose: it shows whether the direction was scaled to length 1.
        TypeTriple(controls, IDC_VECTOR_X, "0", "0", "2");
        // The distance edit takes the words Minimum and Maximum as well as a number. They stand
        // for the move that brings that side of the box to 0 along the direction: -5 for the side
        // at 5, -9 for the one at 9.
        controls.EditAt(IDC_DISTANCE).Type(c.distance);
        ASSERT_TRUE(logic.OnOK());
        const CVektor& d = logic.m_values.m_vDirection;
        // The exact comparison is sound, as 2.5 comes from the same literal and has no rounding.
        if (c.expected == 2.5)
            EXPECT_EQ(d.z, 2.0) << "a typed distance leaves the direction as it is";
        else
            EXPECT_EQ(d.z, 1.0);
        EXPECT_EQ(d.x, 0.0);
        EXPECT_EQ(d.y, 0.0);
        EXPECT_DOUBLE_EQ(logic.m_values.m_dDistance, c.expected);
    }
    // The recorder lives outside the loop, so this covers all three cases.
    EXPECT_TRUE(messages.m_boxes.GetCalls().empty());
}

TEST(TransformDialogs, TranslationRefusals)
{
    CMessageRecorder messages;
    const CString noMove = AfxLoadString(IDS_NO_TRANSLATION);
    ASSERT_FALSE(noMove.IsEmpty()) << "the pack has the text";
    // The cases mark the edges of the rule: a distance of 1e-6 is accepted and 9e-7 is not, and a
    // default-built box gives no Minimum or Maximum. A box without height (z from 3 to 3) still
    // has a place to move from, so it is accepted.
    struct Case {
        const char* name;
        const char* direction[3];
        const char* distance;
        CBox3D box;
        bool accepted;
    } cases[] = {
        {"distance 0", {"1", "0", "0"}, "0", CBox3D(0, 1, 0, 1, 0, 1), false},
        {"zero direction", {"0", "0", "0"}, "3", CBox3D(0, 1, 0, 1, 0, 1), false},
        {"tiny distance", {"1", "0", "0"}, "9e-7", CBox3D(0, 1, 0, 1, 0, 1), false},
        {"Minimum without a box", {"0", "0", "1"}, "Minimum", CBox3D(), false},
        {"Maximum without a box", {"0", "0", "1"}, "Maximum", CBox3D(), false},
        {"Minimum of a flat selection", {"0", "0", "1"}, "Minimum", CBox3D(0, 4, 0, 4, 3, 3), true},
        {"distance 1e-6", {"1", "0", "0"}, "1e-6", CBox3D(0, 1, 0, 1, 0, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count of one message below has to belong to this case.
        messages.m_boxes.Clear();
        CFakeControls controls;
        CTranslationLogic logic(controls);
        // For the typed distances the box plays no part; Minimum and Maximum are worked out from
        // it in OnOK.
        logic.m_values.m_box = c.box;
        logic.OnInitDialog();
        TypeTriple(controls, IDC_VECTOR_X, c.direction[0], c.direction[1], c.direction[2]);
        controls.EditAt(IDC_DISTANCE).Type(c.distance);
        // The return value and the message are checked separately, so a silent refusal fails as
        // well.
        EXPECT_EQ(logic.OnOK(), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(messages.m_boxes.GetCalls().empty());
        } else {
            ASSERT_EQ(messages.m_boxes.GetCalls().size(), 1u);
            EXPECT_EQ(messages.m_boxes.GetCalls()[0].text, noMove);
            EXPECT_EQ(messages.m_boxes.GetCalls()[0].type & MB_TYPEMASK, MB_OK);
        }
    }
}

TEST(TransformDialogs, TranslationDirectionIsBounded)
{
    CMessageRecorder messages;
    CFakeControls controls;
    CTranslationLogic logic(controls);
    logic.OnInitDialog();
    // One above the limit of 1000000, which itself is accepted further down.
    TypeTriple(controls, IDC_VECTOR_X, "0", "0", "1000001");
    controls.EditAt(IDC_DISTANCE).Type("1");
    EXPECT_FALSE(logic.OnOK());
    // The message comes from reading the edit, before the vector and the distance are judged.
    ASSERT_EQ(messages.m_boxes.GetCalls().size(), 1u) << "the edit reports the range";
    messages.m_boxes.Clear();
    controls.EditAt(IDC_VECTOR_Z).Type("1000000");
    EXPECT_TRUE(logic.OnOK());
    // With a typed distance the direction is stored as entered, not scaled to length 1.
    EXPECT_EQ(logic.m_values.m_vDirection.z, 1000000.0);
}

TEST(TransformDialogs, RotationStoresRadiansAndNeedsAnAxis)
{
    CMessageRecorder messages;
    CFakeControls controls;
    CRotationLogic logic(controls);
    logic.OnInitDialog();
    // The axis is left at its default of 0, 0, 1, so the angle alone is tested.
    controls.EditAt(IDC_ANGLE).Type("90");
    controls.SetCheck(IDC_MOVE_ORIGINALS, true);
    ASSERT_TRUE(logic.OnOK());
    // 90 degrees are pi / 2, compared to the last digit.
    EXPECT_EQ(logic.m_values.m_dAngle, 1.5707963267948966);
    EXPECT_EQ(logic.m_values.m_bMoveOriginals, TRUE);

    controls.EditAt(IDC_ANGLE).Type("361");
    EXPECT_FALSE(logic.OnOK()) << "the angle's range is -360 to 360";
    // The lower end of the range, valid in itself. Were 361 still in the edit, the angle would be
    // refused first and the missing axis never reached.
    controls.EditAt(IDC_ANGLE).Type("-360");
    // Removes the message that 361 caused.
    messages.m_boxes.Clear();
    TypeTriple(controls, IDC_VECTOR_X, "0", "0", "0");
    EXPECT_FALSE(logic.OnOK());
    ASSERT_EQ(messages.m_boxes.GetCalls().size(), 1u);
    EXPECT_EQ(messages.m_boxes.GetCalls()[0].text, "no axis vector supplied");
}

TEST(TransformDialogs, ScalePresetsAndRefusal)
{
    CMessageRecorder messages;
    CFakeControls controls;
    CDilatationLogic logic(controls);
    logic.OnInitDialog();
    // Fills all three edits at once. The factor is 1 / 25.4 = 0.03937007874015748, shown with six
    // digits as 0.0393701.
    logic.SetAllFactors(kFactorMmToInch);
    for (int id = IDC_VECTOR_X; id < IDC_VECTOR_X + 3; ++id)
        EXPECT_EQ(controls.EditAt(id).m_text, "0.0393701");
    ASSERT_TRUE(logic.OnOK());
    // Read back from the text it would be 0.0393701; the full value is kept as long as nobody
    // types into the edit.
    EXPECT_EQ(logic.m_values.m_vFactors.x, 0.03937007874015748) << "the shown text does not round the factor";
    EXPECT_EQ(logic.m_values.m_vFactors.z, 0.03937007874015748);
    logic.SetAllFactors(kFactorInchToMm);
    EXPECT_EQ(controls.EditAt(IDC_VECTOR_Y).m_text, "25.4");

    // Only the zero vector is refused; one zero factor is taken.
    TypeTriple(controls, IDC_VECTOR_X, "0", "1", "1");
    EXPECT_TRUE(logic.OnOK());
    TypeTriple(controls, IDC_VECTOR_X, "0", "0", "0");
    EXPECT_FALSE(logic.OnOK());
    // Nothing was cleared before this, so the presets and the single zero factor are shown to have
    // passed without a message.
    ASSERT_EQ(messages.m_boxes.GetCalls().size(), 1u);
    EXPECT_EQ(messages.m_boxes.GetCalls()[0].text, "Expand factor is too small");
}

TEST(TransformDialogs, MirrorNeedsANormalAndStopsAtTheFirstBadEdit)
{
    CMessageRecorder messages;
    CFakeControls controls;
    CMirrorLogic logic(controls);
    logic.OnInitDialog();
    // Two faults at once: a zero normal and, in the next line, a point that is not a number. The
    // edits are read first, so only the second is reported.
    TypeTriple(controls, IDC_VECTOR_X, "0", "0", "0");
    controls.EditAt(IDC_POINT_X + 1).Type("abc");
    EXPECT_FALSE(logic.OnOK());
    ASSERT_EQ(messages.m_boxes.GetCalls().size(), 1u);
    EXPECT_EQ(messages.m_boxes.GetCalls()[0].text, AfxLoadString(brontal::IDS_EDIT_NOT_A_NUMBER));
    EXPECT_EQ(controls.EditAt(IDC_POINT_X + 1).m_selectAllCount, 1) << "the bad edit gets the focus";
    messages.m_boxes.Clear();
    // With the edit valid the read runs through, and the check of the normal is reached.
    controls.EditAt(IDC_POINT_X + 1).Type("2");
    EXPECT_FALSE(logic.OnOK());
    ASSERT_EQ(messages.m_boxes.GetCalls().size(), 1u);
    EXPECT_EQ(messages.m_boxes.GetCalls()[0].text, "no normal vector supplied");
    // The point's y of 2 stays from before; a refused OnOK does not reset the edits.
    TypeTriple(controls, IDC_VECTOR_X, "0", "1", "0");
    EXPECT_TRUE(logic.OnOK());
    EXPECT_EQ(logic.m_values.m_ptPlanePoint.y, 2.0);
    EXPECT_EQ(logic.m_values.m_vNormal.y, 1.0);
}
