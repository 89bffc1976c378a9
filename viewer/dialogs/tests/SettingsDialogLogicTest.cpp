// The settings pages, the export-option pages, grid and snap and the
// bitmap size: units and their ranges, the profile values of the Grafic
// page, the changed flags that decide what the document takes.
#include <gtest/gtest.h>

#include "FakeControls.h"
#include "platform/Profile.h"
#include "viewer/dialogs/SettingsDialogLogic.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/model/ViewerUnits.h"

using namespace qap;
using qaptest::CFakeControls;
using qaptest::CMessageRecorder;

namespace {

// Millimetres for each test, whatever a test left.
class ViewerSettings : public ::testing::Test {
protected:
    // The unit lives in globals (g_nUnits, g_strUnitName) that outlast a test, and ranges, labels
    // and shown lengths depend on it. Without this reset a test that ends in inches would change
    // the numbers the next one expects.
    void SetUp() override { SetViewerUnits(UNIT_MM); }
    // Runs also when an ASSERT ends a test early, so tests outside this fixture do not inherit
    // inches either.
    void TearDown() override { SetViewerUnits(UNIT_MM); }
    // Catches the messages of the pages, which are not handed the recorder themselves.
    CMessageRecorder m_messages;
};

// Types a text into an edit and answers whether the read with messages
// accepts it (the message is cleared again).
template <class Read>
bool Accepts(CFakeControls& controls, int id, const char* text, CMessageRecorder& messages, Read read)
{
    // The text stays in the edit after the read, even a refused one, so a caller that goes on must
    // type a valid value first.
    controls.EditAt(id).Type(text);
    // Drops what earlier reads reported, so that the check below sees the messages of this read
    // alone.
    messages.m_boxes.Clear();
    const bool ok = read();
    // Couples the two answers: a refusal without a message fails the test, and so does a message
    // on an accepted text.
    EXPECT_EQ(messages.m_boxes.GetCalls().empty(), ok) << text;
    return ok;
}

} // namespace

// Both pages work on the same settings object, while the unit passes between them through the
// global. The common page sets it when left, and the image page picks it up when it becomes
// active.
TEST_F(ViewerSettings, UnitChangeShowsTheMillimetresConvertedAndKeepsThem)
{
    CGlobalSettings settings;
    // Copied before a page exists and compared exactly later: a length that went through its shown
    // text would differ in the last digits.
    const double tolerance = settings.m_dMeshTolerance;
    const double maxLength = settings.m_dMeshMaxLength;
    CFakeControls image, common;
    // The rows have to be there before OnInitDialog selects one. Their position is the unit: row 0
    // is millimetres, row 1 inches.
    common.SetListRows(IDC_UNITS, {"Millimetres", "Inches"});
    CSettingsImageLogic imagePage(image, settings);
    CSettingsCommonLogic commonPage(common, settings);
    imagePage.OnInitDialog();
    commonPage.OnInitDialog();
    EXPECT_EQ(image.m_labels[IDC_UNIT_NAME_1], "mm");
    EXPECT_EQ(common.GetSelection(IDC_UNITS), 0);

    common.SetSelection(IDC_UNITS, 1);
    // Marks the page as modified. The unit itself is taken in OnKillActive, which reads the list
    // on its own: the switch back to row 0 further down works without this call.
    commonPage.OnSelectionChanged();
    EXPECT_TRUE(commonPage.IsPageModified());
    ASSERT_TRUE(commonPage.OnKillActive());
    EXPECT_EQ(g_nUnits, UNIT_INCH);
    EXPECT_EQ(g_strUnitName, "inch");
    // The lengths stay in millimetres; only what is shown changes.
    EXPECT_EQ(settings.m_dMeshTolerance, tolerance);
    EXPECT_EQ(settings.m_dMeshMaxLength, maxLength);

    // The image page was filled while millimetres were set; becoming active again rewrites its
    // labels and edits in the current unit.
    imagePage.OnSetActive();
    EXPECT_EQ(image.m_labels[IDC_UNIT_NAME_1], "inch");
    EXPECT_EQ(image.m_labels[IDC_UNIT_NAME_2], "inch");
    // 0.003937 inch is 0.0999998 mm and 39.37 inches are 999.998 mm, so reading these texts back
    // would shift both lengths a little.
    EXPECT_EQ(image.EditAt(IDC_MESH_TOLERANCE).m_text, "0.003937");
    EXPECT_EQ(image.EditAt(IDC_MESH_MAX_LENGTH).m_text, "39.37");
    // Leaving the page untouched changes nothing: the shown text is not read
    // back in its rounded form.
    ASSERT_TRUE(imagePage.OnKillActive());
    EXPECT_FALSE(imagePage.m_bChanged);
    EXPECT_EQ(settings.m_dMeshTolerance, tolerance);
    EXPECT_EQ(settings.m_dMeshMaxLength, maxLength);
    // Changing the unit counts as a change for the document although no length moved.
    EXPECT_TRUE(commonPage.m_bChanged);

    // The four values close in on both limits. 0.0004 inch (0.01016 mm) and 0.4 inch (10.16 mm)
    // are taken, 0.00039 inch (0.009906 mm) and 0.41 inch (10.414 mm) are refused.
    auto read = [&] { return imagePage.OnKillActive(); };
    EXPECT_FALSE(Accepts(image, IDC_MESH_TOLERANCE, "0.00039", m_messages, read));
    EXPECT_TRUE(Accepts(image, IDC_MESH_TOLERANCE, "0.0004", m_messages, read));
    EXPECT_TRUE(Accepts(image, IDC_MESH_TOLERANCE, "0.4", m_messages, read));
    EXPECT_FALSE(Accepts(image, IDC_MESH_TOLERANCE, "0.41", m_messages, read));
    // Needed because the refused 0.41 is still in the edit and would stop OnKillActive.
    image.EditAt(IDC_MESH_TOLERANCE).Type("0.2");
    image.SetCheck(IDC_CULL_BACK_FACES, true);
    ASSERT_TRUE(imagePage.OnKillActive());
    EXPECT_TRUE(imagePage.m_bChanged);
    EXPECT_DOUBLE_EQ(settings.m_dMeshTolerance, 0.2 * 25.4) << "typed in inches, kept in millimetres";
    // Edits are read back one by one: the tolerance was typed, but the length beside it was not
    // and keeps its exact value.
    EXPECT_EQ(settings.m_dMeshMaxLength, maxLength);
    EXPECT_EQ(settings.m_bCullBackFaces, 1);

    // Back to millimetres: the typed value shows as the millimetres it is.
    common.SetSelection(IDC_UNITS, 0);
    ASSERT_TRUE(commonPage.OnKillActive());
    imagePage.OnSetActive();
    // 0.2 inch times 25.4 gives 5.08 mm.
    EXPECT_EQ(image.EditAt(IDC_MESH_TOLERANCE).m_text, "5.08");
    EXPECT_EQ(image.EditAt(IDC_MESH_MAX_LENGTH).m_text, "1000");
}

TEST_F(ViewerSettings, LengthOutsideTheRangeIsShownInsideItSoThatOkCloses)
{
    // A document written while the lengths were stored in the unit shown:
    // an inch tolerance of 0.004 read as millimetres, and an edge length of
    // 1000 inches.
    CGlobalSettings settings;
    // In millimetres 0.004 lies below the lower limit of 0.01, and 25400 (1000 inches times 25.4)
    // lies above the upper limit of 1000. Both have to be set before OnInitDialog fills the edits.
    settings.m_dMeshTolerance = 0.004;
    settings.m_dMeshMaxLength = 25400.0;
    CFakeControls image;
    CSettingsImageLogic page(image, settings);
    page.OnInitDialog();
    EXPECT_EQ(image.EditAt(IDC_MESH_TOLERANCE).m_text, "0.01");
    EXPECT_EQ(image.EditAt(IDC_MESH_MAX_LENGTH).m_text, "1000");
    // A text outside the range would be refused here and the user could not close the dialog over
    // a value never typed.
    ASSERT_TRUE(page.OnKillActive());
    EXPECT_TRUE(m_messages.m_boxes.GetCalls().empty());
    // Unlike lengths within the range, which an untouched page leaves alone, these two are
    // replaced by the limits that were shown.
    EXPECT_EQ(settings.m_dMeshTolerance, 0.01);
    EXPECT_EQ(settings.m_dMeshMaxLength, 1000.0);
}

TEST_F(ViewerSettings, CancelTakesBackTheUnit)
{
    CGlobalSettings settings;
    CFakeControls common;
    common.SetListRows(IDC_UNITS, {"Millimetres", "Inches"});
    CSettingsCommonLogic page(common, settings);
    page.OnInitDialog();
    common.SetSelection(IDC_UNITS, 1);
    // Leaving the page has already switched the global unit, so Cancel has something to undo.
    ASSERT_TRUE(page.OnKillActive());
    EXPECT_EQ(g_nUnits, UNIT_INCH);
    // Puts back the unit that was set when the page opened, the name included.
    page.OnCancel();
    EXPECT_EQ(g_nUnits, UNIT_MM);
    EXPECT_EQ(g_strUnitName, "mm");
}

TEST_F(ViewerSettings, GraficPageWritesTheProfileWhenLeft)
{
    CProfile profile;
    // Written before OnInitDialog, which takes the delay from here. The angle increment has no
    // entry, so its default of 3 appears.
    profile.WriteProfileString(kSettingsSection, kDelayTimeEntry, "1.5");
    CFakeControls controls;
    CSettingsGraficLogic page(controls, profile);
    page.OnInitDialog();
    EXPECT_EQ(controls.EditAt(IDC_ANGLE_INCREMENT).m_text, "3") << "default of the angle increment";
    EXPECT_EQ(controls.EditAt(IDC_DELAY_TIME).m_text, "1.5");
    EXPECT_FALSE(controls.GetCheck(IDC_STEREO_BUFFER));

    // Apply without a buffer change shows nothing.
    ASSERT_TRUE(page.OnKillActive());
    // OnKillActive found the same buffers as at the start, so there is nothing to tell the user.
    page.OnApply();
    EXPECT_TRUE(m_messages.m_boxes.GetCalls().empty());

    controls.SetCheck(IDC_STEREO_BUFFER, true);
    // 5 is not a valid delay. OnKillActive still succeeds and the profile keeps 1.5, while the
    // angle increment typed next is stored.
    controls.EditAt(IDC_DELAY_TIME).Type("5");
    controls.EditAt(IDC_ANGLE_INCREMENT).Type("7.25");
    ASSERT_TRUE(page.OnKillActive());
    EXPECT_TRUE(m_messages.m_boxes.GetCalls().empty()) << "the delay is read without a message";
    // This flag carries the change from OnKillActive to OnApply. The message comes with OnApply,
    // and leaving the page stays silent.
    EXPECT_TRUE(page.m_bBufferChanged);
    EXPECT_EQ(profile.GetProfileInt(kSettingsSection, kStereoBufferEntry, 0), 1u);
    // The fallback of 9 tells a written 0 from a missing entry: the page writes the stencil value
    // even when the box is not ticked.
    EXPECT_EQ(profile.GetProfileInt(kSettingsSection, kStencilBufferEntry, 9), 0u);
    EXPECT_EQ(profile.GetProfileString(kSettingsSection, kDelayTimeEntry), "1.5") << "the last valid delay";
    EXPECT_EQ(profile.GetProfileString(kSettingsSection, kAngleIncrementEntry), "7.25");
    page.OnApply();
    ASSERT_EQ(m_messages.m_boxes.GetCalls().size(), 1u);
    const auto& call = m_messages.m_boxes.GetCalls()[0];
    EXPECT_EQ(call.text, AfxLoadString(IDS_BUFFER_CHANGED));
    EXPECT_EQ(call.caption, AfxLoadString(IDS_BUFFER_CHANGED_CAPTION));
    // The comparison above would also hold if both texts were empty, as with a pack that lacks
    // them.
    EXPECT_FALSE(call.text.IsEmpty());
    EXPECT_EQ(call.type & MB_ICONMASK, MB_ICONINFORMATION);

    // Without this the count below would include the buffer message.
    m_messages.m_boxes.Clear();
    controls.EditAt(IDC_ANGLE_INCREMENT).Type("46");
    EXPECT_FALSE(page.OnKillActive()) << "the angle increment is checked with a message";
    EXPECT_EQ(m_messages.m_boxes.GetCalls().size(), 1u);
}

TEST_F(ViewerSettings, ExportPagesReportOnlyChanges)
{
    CGlobalSettings settings;
    // One flag shared by both pages: a page sets it when it finds a change, and leaving a page
    // unchanged does not touch it.
    bool modified = false;
    CFakeControls common, iges;
    common.SetListRows(IDC_NUMBER_FORMAT, {"Automatic", "Fixed point", "Scientific"});
    CExportCommonLogic commonPage(common, settings, modified);
    CExportIgesLogic igesPage(iges, settings, modified);
    commonPage.OnInitDialog();
    igesPage.OnInitDialog();
    EXPECT_EQ(common.GetSelection(IDC_NUMBER_FORMAT), 0);
    EXPECT_TRUE(common.GetCheck(IDC_FORCE_DECIMAL_POINT));
    EXPECT_TRUE(iges.GetCheck(IDC_IGES_NURBS));
    ASSERT_TRUE(commonPage.OnKillActive());
    ASSERT_TRUE(igesPage.OnKillActive());
    EXPECT_FALSE(modified);

    iges.SetCheck(IDC_IGES_MODEL_SPACE_CURVES, false);
    ASSERT_TRUE(igesPage.OnKillActive());
    EXPECT_TRUE(modified);
    EXPECT_EQ(settings.m_bIgesModelSpaceCurves, 0u);
    // The flag is already true from the IGES page, so this step shows just that the row's position
    // is stored as the number format.
    common.SetSelection(IDC_NUMBER_FORMAT, 2);
    ASSERT_TRUE(commonPage.OnKillActive());
    EXPECT_EQ(settings.m_nNumberFormat, 2u);
}

TEST_F(ViewerSettings, GridSnapRangesFollowTheUnit)
{
    // Set before the logic is built, to show that the defaults of 10 and 0.1 are millimetres
    // whatever the unit.
    SetViewerUnits(UNIT_INCH);
    CFakeControls controls;
    CGridSnapLogic logic(controls);
    EXPECT_EQ(logic.m_values.m_dGridSpacing, 10.0);
    EXPECT_EQ(logic.m_values.m_dSnapStep, 0.1);
    // Chosen to give a round text: 10.16 / 25.4 = 0.4 inch.
    logic.m_values.m_dGridSpacing = 10.16;
    logic.OnInitDialog();
    EXPECT_EQ(controls.m_labels[IDC_UNIT_NAME_1], "inch");
    EXPECT_EQ(controls.EditAt(IDC_GRID_SPACING).m_text, "0.4");
    auto ok = [&] { return logic.OnOK(); };
    // In millimetres the four values are 0.000762 (refused), 0.001016 and 1016 (both taken) and
    // 1018.54 (refused).
    EXPECT_FALSE(Accepts(controls, IDC_GRID_SPACING, "0.00003", m_messages, ok));
    EXPECT_TRUE(Accepts(controls, IDC_GRID_SPACING, "0.00004", m_messages, ok));
    EXPECT_TRUE(Accepts(controls, IDC_GRID_SPACING, "40", m_messages, ok));
    EXPECT_FALSE(Accepts(controls, IDC_GRID_SPACING, "40.1", m_messages, ok));
    // Replaces the refused 40.1, which would make the OnOK below fail.
    controls.EditAt(IDC_GRID_SPACING).Type("2");
    controls.EditAt(IDC_SNAP_STEP).Type("0.25");
    controls.SetCheck(IDC_GRID_ON, false);
    controls.SetCheck(IDC_SNAP_ON, true);
    ASSERT_TRUE(logic.OnOK());
    EXPECT_DOUBLE_EQ(logic.m_values.m_dGridSpacing, 2.0 * 25.4);
    EXPECT_DOUBLE_EQ(logic.m_values.m_dSnapStep, 0.25 * 25.4);
    EXPECT_EQ(logic.m_values.m_bGridOn, 0);
    EXPECT_EQ(logic.m_values.m_bSnapOn, 1);
}

TEST(BitmapSize, FittingKeepsTheProportionWithinTheRange)
{
    // Width over height, 4 to 3. The other side follows from the given one, and if it leaves the
    // range of 100 to 4096 it is set to the limit and the given side is recomputed.
    const double proportion = 800.0 / 600.0;
    struct Case {
        const char* name;
        bool widthGiven;
        int given;
        // Height 4000 would need a width of 5333, so the width stops at 4096 and the height
        // becomes 4096 * 3 / 4 = 3072. Width 100 would need a height of 75, so the height becomes
        // 100 and the width 133.
        BitmapSize expected;
    } cases[] = {
        {"width 4000", true, 4000, {4000, 3000}},
        {"height 4000", false, 4000, {4096, 3072}},
        {"width 100", true, 100, {133, 100}},
        {"height 600", false, 600, {800, 600}},
        {"height 100", false, 100, {133, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These are the free functions, which compute without controls; the dialog's methods of
        // the same names are tested below.
        const BitmapSize size = c.widthGiven ? FitHeightToWidth(c.given, proportion) : FitWidthToHeight(c.given, proportion);
        EXPECT_EQ(size.width, c.expected.width);
        EXPECT_EQ(size.height, c.expected.height);
    }
}

TEST(BitmapSize, DialogFitsWithProportionsAndAnswersItsChange)
{
    CMessageRecorder messages;
    CFakeControls controls;
    CBitmapSizeLogic logic(controls);
    // Set before OnInitDialog, which shows them.
    logic.m_nWidth = 800;
    logic.m_nHeight = 600;
    logic.OnInitDialog();
    EXPECT_EQ(controls.EditAt(IDC_BITMAP_WIDTH).m_text, "800");
    EXPECT_FALSE(controls.GetCheck(IDC_KEEP_PROPORTIONS));
    // Starts at a value OnOK does not answer with, so that the 0 below must have been written by
    // it.
    int result = -1;
    // Two answers: the return value says whether the edits were valid, the result whether the size
    // differs from the one before.
    ASSERT_TRUE(logic.OnOK(result));
    EXPECT_EQ(result, 0) << "no change";

    controls.EditAt(IDC_BITMAP_WIDTH).Type("4000");
    logic.FitHeightToWidth();
    EXPECT_EQ(controls.EditAt(IDC_BITMAP_HEIGHT).m_text, "600") << "without proportions the sides are independent";
    controls.SetCheck(IDC_KEEP_PROPORTIONS, true);
    // The proportion is still that of 800 by 600, not of the texts now shown: 4000 / (4 / 3) =
    // 3000, whereas 4000 by 600 would have kept the height at 600.
    logic.FitHeightToWidth();
    EXPECT_EQ(controls.EditAt(IDC_BITMAP_HEIGHT).m_text, "3000");
    controls.EditAt(IDC_BITMAP_HEIGHT).Type("4000");
    // 4000 high would need 5333 across, so both edits are rewritten, the typed height too.
    logic.FitWidthToHeight();
    EXPECT_EQ(controls.EditAt(IDC_BITMAP_WIDTH).m_text, "4096");
    EXPECT_EQ(controls.EditAt(IDC_BITMAP_HEIGHT).m_text, "3072");
    ASSERT_TRUE(logic.OnOK(result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(logic.m_nWidth, 4096);
    EXPECT_EQ(logic.m_nHeight, 3072);

    // One below the smallest side. The single message expected here also shows that the earlier
    // calls reported nothing, as the recorder was not cleared in between.
    controls.EditAt(IDC_BITMAP_WIDTH).Type("99");
    EXPECT_FALSE(logic.OnOK(result));
    EXPECT_EQ(messages.m_boxes.GetCalls().size(), 1u);
}
