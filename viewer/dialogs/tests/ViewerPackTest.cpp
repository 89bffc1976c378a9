// The viewer's English pack holds every text and layout that the dialogs
// ask for, and every control number the logic addresses in its layout.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/StringTable.h"
#include "viewer/dialogs/ColorSetupLogic.h"
#include "viewer/dialogs/PictureOutput.h"
#include "viewer/dialogs/SettingsDialogLogic.h"
#include "viewer/dialogs/TransformDialogLogic.h"
#include "viewer/model/CQapDoc.h"

using namespace qap;

namespace {

// Reads the file character by character through stream buffer iterators, which keep white space. A
// file that cannot be opened gives an empty string, and the caller has to check for that.
std::string PackXrc()
{
    std::ifstream in(std::string(VIEWER_PACK_DIR) + "/viewer-dialogs.xrc");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text of one top-level object, from its name to the next top-level one.
std::string Layout(const std::string& xrc, unsigned id)
{
    // The closing quote belongs to the search text: without it 28 would also be found in IDD_282.
    const std::string name = "name=\"IDD_" + std::to_string(id) + "\"";
    const size_t at = xrc.find(name);
    // An unknown layout gives an empty string, which the test reports as a missing layout.
    if (at == std::string::npos)
        return {};
    // The search starts behind the layout's own name, which would otherwise be found again and
    // leave an empty piece.
    const size_t end = xrc.find("name=\"IDD_", at + name.size());
    // The last layout has no successor and runs to the end of the file.
    return xrc.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

} // namespace

TEST(ViewerPack, HoldsTheTexts)
{
    CStringTable table;
    // Loads the pack into a table of its own, so the result does not depend on what a program has
    // loaded. Without the pack each lookup below would fail, so the test ends here.
    ASSERT_TRUE(table.LoadPack(VIEWER_PACK_DIR));
    // Besides the viewer's own texts the list has those of the edit checks, which the dialogs show
    // when a number is missing or out of range.
    const UINT ids[] = {IDS_NO_TRANSLATION, IDS_BUFFER_CHANGED_CAPTION, IDS_BUFFER_CHANGED, IDS_SETTINGS_CAPTION,
                        IDS_BITMAP_FILTER, IDS_BITMAP_TITLE, IDS_IMPORT_TITLE, IDS_IMPORT_FILTER,
                        IDS_STAT_SURFACES, IDS_STAT_PATCHES, IDS_STAT_MIN, IDS_STAT_MAX, IDS_STAT_SIZE_X,
                        IDS_STAT_SIZE_Y, IDS_STAT_SIZE_Z, IDS_STAT_FACETS, brontal::IDS_EDIT_ERROR_CAPTION,
                        brontal::IDS_EDIT_NOT_A_NUMBER, brontal::IDS_EDIT_ABOVE_MAXIMUM, brontal::IDS_EDIT_BELOW_MINIMUM};
    for (UINT id : ids) {
        SCOPED_TRACE(id);
        CString text;
        // Found and not empty are two conditions: an entry without text would pass the lookup and
        // show an empty message.
        EXPECT_TRUE(table.Lookup(id, text));
        EXPECT_FALSE(text.IsEmpty());
    }
}

TEST(ViewerPack, LayoutsHoldTheirControls)
{
    const std::string xrc = PackXrc();
    ASSERT_FALSE(xrc.empty());
    // A control added to a dialog's logic has to be added to its row here, or its absence from the
    // layout goes unnoticed.
    const struct {
        unsigned layout;
        std::vector<int> controls;
    } layouts[] = {
        {IDD_TRANSLATION, {8001, 8002, 8003, IDC_DISTANCE, IDC_MOVE_ORIGINALS}},
        {IDD_ROTATION, {8001, 8002, 8003, 8011, 8012, 8013, IDC_ANGLE, IDC_MOVE_ORIGINALS}},
        {IDD_DILATATION, {8001, 8002, 8003, 8011, 8012, 8013, IDC_FACTORS_TO_INCH, IDC_FACTORS_TO_MM, IDC_MOVE_ORIGINALS}},
        {IDD_MIRROR, {8001, 8002, 8003, 8011, 8012, 8013, IDC_MOVE_ORIGINALS}},
        {IDD_COLOR_SETUP, {IDC_SCHEME_LIST, IDC_SCREEN_DEFAULT, IDC_PRINTER_DEFAULT, IDC_EDIT_SCHEME, IDC_COPY_SCHEME,
                           IDC_NEW_SCHEME, IDC_DELETE_SCHEME}},
        {IDD_ITEM_COLOR, {IDC_SCHEME_NAME, IDC_ITEM_LIST, IDC_PREVIEW_PLACE, IDC_CHOOSE_COLOR, IDC_LIGHTS}},
        {IDD_LIGHT_SETUP, {8111, 8112, 8113, 8114, 8115, 8116, 8117, 8118, IDC_LIGHT_MODEL_0, IDC_LIGHT_MODEL_1}},
        {IDD_SETTINGS_IMAGE, {IDC_MESH_TOLERANCE, IDC_MESH_MAX_LENGTH, IDC_CULL_BACK_FACES, IDC_IMAGE_OPTION,
                              IDC_UNIT_NAME_1, IDC_UNIT_NAME_2}},
        {IDD_SETTINGS_GRAFIC, {IDC_STENCIL_BUFFER, IDC_STEREO_BUFFER, IDC_ANGLE_INCREMENT, IDC_DELAY_TIME}},
        {IDD_SETTINGS_COMMON, {IDC_UNITS}},
        {IDD_EXPORT_COMMON, {IDC_NUMBER_FORMAT, IDC_FORCE_DECIMAL_POINT}},
        {IDD_EXPORT_IGES, {IDC_IGES_NURBS, IDC_IGES_MODEL_SPACE_CURVES}},
        {IDD_GRID_SNAP, {IDC_GRID_SPACING, IDC_GRID_ON, IDC_SNAP_STEP, IDC_SNAP_ON, IDC_UNIT_NAME_1, IDC_UNIT_NAME_2}},
        {IDD_BITMAP_SIZE, {IDC_BITMAP_WIDTH, IDC_BITMAP_HEIGHT, IDC_KEEP_PROPORTIONS}},
        {IDD_BITMAP_SAVE_EXTRA, {IDC_BITMAP_SIZE_BUTTON}},
        {282, {1601}},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.layout);
        // The search is limited to this layout because numbers repeat: 8001 occurs in all four
        // transformation dialogs, and a search of the whole file would find it in the wrong one.
        const std::string layout = Layout(xrc, l.layout);
        // Ends the whole test at the first missing layout, so the rows after it are not checked in
        // that run.
        ASSERT_FALSE(layout.empty());
        // Each number is searched with its quotes, so 800 would not pass for 8001. Missing
        // controls do not stop the loop and are listed together.
        for (int id : l.controls)
            EXPECT_NE(layout.find("name=\"" + std::to_string(id) + "\""), std::string::npos) << id;
    }
    // The two lists whose rows are positions: millimetres and inches; the
    // number formats.
    EXPECT_NE(Layout(xrc, IDD_SETTINGS_COMMON).find("<item>Millimetres</item><item>Inches</item>"), std::string::npos);
}
