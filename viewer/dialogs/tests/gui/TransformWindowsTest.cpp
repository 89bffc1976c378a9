// The transformation dialogs as windows, run by the document's commands
// through CQapDocDialogs: typed values, the refusals that keep a dialog
// open, the scale presets. Pictures: translation-dialog.png,
// rotation-dialog.png, scale-dialog.png, mirror-dialog.png.
#include "DialogTestSupport.h"

#include "geometry/containers/CGroup.h"
#include "geometry/surfaces/CBezSurf.h"
#include "viewer/dialogs/CQapDocDialogs.h"
#include "viewer/dialogs/TransformDialogLogic.h"
#include "viewer/model/CQapDoc.h"

using namespace qap;
using namespace dlgtest;

namespace {

// A flat square of side 1 at height z. The corners are given row by row, (0,0), (1,0), (0,1),
// (1,1), and not around the edge, which would twist the surface.
CBezSurf* Square(double z)
{
    return new CBezSurf(CVertex(0, 0, z), CVertex(1, 0, z), CVertex(0, 1, z), CVertex(1, 1, z), CString("square"));
}

} // namespace

TEST(TransformWindows, TranslationToMinimumMovesTheSelection)
{
    CQapDoc doc;
    CQapDocDialogs dialogs(Parent());
    doc.SetDialogs(&dialogs);
    auto* group = new CGroupList(CString("g"));
    group->GetMembers().AddTail(Square(5.0));
    group->GetMembers().AddTail(Square(9.0));
    doc.m_pRoot->GetMembers().AddTail(group);
    doc.RebuildMarked(false);
    doc.OnCommand(ID_SELECT_ALL);

    DriveScope drive;
    drive.Then([](wxDialog& d) {
        EXPECT_EQ(Text(d, IDC_VECTOR_X), "0");
        EXPECT_TRUE(Control<wxCheckBox>(d, IDC_MOVE_ORIGINALS).GetValue());
        // Gives the direction only. The distance is still 0 at this point, so OK has to be
        // refused.
        Type(d, IDC_VECTOR_Z, "2");
        Click(d, wxID_OK);
        EXPECT_TRUE(d.IsShown()) << "distance 0 keeps the dialog open";
        ASSERT_EQ(Boxes().GetCalls().size(), 1u);
        EXPECT_EQ(Boxes().GetCalls()[0].text, AfxLoadString(IDS_NO_TRANSLATION));
        // The field takes this word in place of a number, and the dialog then leaves the distance
        // to be found from the selection.
        Type(d, IDC_DISTANCE, "Minimum");
        Snapshot(d, "translation-dialog.png");
        Click(d, wxID_OK);
    });
    doc.OnCommand(ID_TRANSLATE);
    EXPECT_TRUE(drive.AllDriven());
    const CBox3D box = doc.m_pRoot->GetBoundingBox();
    // The squares lie at z = 5 and z = 9. Moving the lower one to 0 shifts both by -5 and keeps
    // their gap of 4, and the vector's length of 2 plays no part.
    EXPECT_DOUBLE_EQ(box.zmin, 0.0);
    EXPECT_DOUBLE_EQ(box.zmax, 4.0);
}

TEST(TransformWindows, RotationScaleAndMirrorValues)
{
    CQapDocDialogs dialogs(Parent());
    DriveScope drive;
    drive.Then([](wxDialog& d) {
        EXPECT_EQ(Text(d, IDC_VECTOR_Z), "1");
        Type(d, IDC_ANGLE, "90");
        Snapshot(d, "rotation-dialog.png");
        Click(d, wxID_OK);
    });
    RotationValues rotation;
    ASSERT_TRUE(dialogs.Rotation(rotation));
    // The angle is typed in degrees and handed over in radians: 90 becomes half of pi.
    EXPECT_EQ(rotation.m_dAngle, 1.5707963267948966);
    EXPECT_EQ(rotation.m_bMoveOriginals, FALSE);

    drive.Then([](wxDialog& d) {
        Click(d, IDC_FACTORS_TO_INCH);
        // The loop needs the three vector fields to have consecutive ids.
        for (int id = IDC_VECTOR_X; id <= IDC_VECTOR_Z; ++id)
            EXPECT_EQ(Text(d, id), "0.0393701");
        Snapshot(d, "scale-dialog.png");
        Click(d, wxID_OK);
    });
    DilatationValues scale;
    ASSERT_TRUE(dialogs.Dilatation(scale));
    // The field shows six digits, yet the factor keeps the full 1 / 25.4, so it is not read back
    // from the rounded text.
    EXPECT_EQ(scale.m_vFactors.y, 0.03937007874015748);

    drive.Then([](wxDialog& d) {
        // Clearing X alone leaves no normal at all, so the dialog opens with X as its only
        // component that is not zero.
        Type(d, IDC_VECTOR_X, "0");
        Click(d, wxID_OK);
        EXPECT_TRUE(d.IsShown());
        // One box in the whole scope: the rotation and scale dialogs before this one closed
        // without a message.
        ASSERT_EQ(Boxes().GetCalls().size(), 1u);
        EXPECT_EQ(Boxes().GetCalls()[0].text, kNoNormalMessage);
        Type(d, IDC_VECTOR_Y, "1");
        // The ids of the point's coordinates follow one another, so this is the second of them.
        Type(d, IDC_POINT_X + 1, "3");
        Snapshot(d, "mirror-dialog.png");
        Click(d, wxID_CANCEL);
    });
    MirrorValues mirror;
    EXPECT_FALSE(dialogs.Mirror(mirror)) << "Cancel";

    drive.Then([](wxDialog& d) {
        Type(d, IDC_VECTOR_X, "0");
        Type(d, IDC_VECTOR_Z, "0");
        Click(d, wxID_OK);
        EXPECT_TRUE(d.IsShown());
        // The record still holds the mirror dialog's message from the same scope, so the newest
        // entry is the one to look at.
        EXPECT_EQ(Boxes().GetCalls().back().text, kNoAxisMessage);
        Click(d, wxID_CANCEL);
    });
    EXPECT_FALSE(dialogs.Rotation(rotation));
}
