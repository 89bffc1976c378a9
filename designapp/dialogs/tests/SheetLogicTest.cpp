// The rules of the property sheets' pages without windows: each page logic
// runs over controls held in memory, as the user would leave them.
#include "designapp/dialogs/ButtonRow.h"
#include "designapp/dialogs/ExportOptionLogic.h"
#include "designapp/dialogs/LayoutSheetLogic.h"
#include "designapp/dialogs/SegmentDimensionLogic.h"
#include "designapp/dialogs/SettingsSheetLogic.h"

#include "geometry/core/NumericHelpers.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <map>

using namespace brontal;

namespace {

// The English texts and a recorder of message boxes.
class SheetLogic : public testing::Test {
protected:
    void SetUp() override
    {
        // The table is shared by the whole program, so it is copied before the English pack is
        // loaded into it, and TearDown puts the copy back. Without that, later tests would run
        // with this fixture's texts.
        m_saved = AfxGetLanguageStringTable();
        ASSERT_TRUE(AfxGetLanguageStringTable().LoadPack(PACKS_SOURCE_DIR "/English30"));
    }
    void TearDown() override { AfxGetLanguageStringTable() = m_saved; }

    // googletest builds a new fixture for each test, so controls and recorded boxes start afresh
    // every time.
    CMemoryDialogControls c;
    CRecordingMessageBoxService boxes;
    // Declared after boxes, so it is built after the recorder it refers to and destroyed before
    // it.
    CMessageBoxServiceScope scope{boxes};

private:
    CStringTable m_saved;
};

// Option grid held in three maps, one per kind of value. An item that was never set reads as empty
// text, unchecked or 0.0. The maps are public so that a test can play the user by writing to them
// directly, without going through the setters.
class MemoryGrid : public IOptionGrid {
public:
    CString GetText(int data) const override { return texts.count(data) ? texts.at(data) : CString(); }
    void SetText(int data, const CString& text) override { texts[data] = text; }
    bool GetCheck(int data) const override { return checks.count(data) && checks.at(data); }
    void SetCheck(int data, bool on) override { checks[data] = on; }
    double GetNumber(int data) const override { return numbers.count(data) ? numbers.at(data) : 0.0; }
    void SetNumber(int data, double value) override { numbers[data] = value; }
    std::map<int, CString> texts;
    std::map<int, bool> checks;
    std::map<int, double> numbers;
};

} // namespace

// ---------------------------------------------------------------- button rows

TEST(ButtonRow, PlacesTheFiveButtonsAsEachSheetDoes)
{
    struct Case {
        int sheetWidth, w, h;
        int width;
        std::array<int, 5> x;
    };
    // Margin m = trunc(0.43h), gap g = trunc(0.2h).
    const Case margin[] = {
        {300, 75, 23, 409, {9, 88, 167, 246, 325}},    // m 9, g 4: widened to 5w + 4g + 2m
        {600, 75, 23, 600, {9, 88, 167, 246, 325}},    // wide enough: keeps its width
        {100, 85, 34, 477, {14, 105, 196, 287, 378}},  // m 14, g 6
    };
    // First case: 5 * 75 + 4 * 4 + 2 * 9 = 409, and the buttons follow each other at 75 + 4 = 79.
    // In the sheet of 600 they stay at the left, and the width left over lies behind the last
    // button.
    for (const Case& c : margin) {
        SCOPED_TRACE(testing::Message() << "margin row " << c.sheetWidth << " " << c.w << "x" << c.h);
        const SButtonRow row = MarginButtonRow(c.sheetWidth, c.w, c.h);
        EXPECT_EQ(row.sheetWidth, c.width);
        EXPECT_EQ(row.x, c.x);
    }
    // Spacing s = (W - 5w - 2m) / 5, first at s.
    const Case spaced[] = {
        {500, 75, 23, 500, {21, 117, 213, 309, 405}},
        {504, 85, 34, 504, {10, 105, 200, 295, 390}},  // (504 - 425 - 28) / 5 = 10
    };
    // First case: (500 - 375 - 18) / 5 = 21.4, cut to 21, and each further button lies 75 + 21 =
    // 96 to the right. The sheet keeps its width in both cases.
    for (const Case& c : spaced) {
        SCOPED_TRACE(testing::Message() << "spaced row " << c.sheetWidth);
        const SButtonRow row = SpacedButtonRow(c.sheetWidth, c.w, c.h);
        EXPECT_EQ(row.sheetWidth, c.width);
        EXPECT_EQ(row.x, c.x);
    }
    // Interface: check box at trunc(0.45h), then OK, Cancel, Apply, Help.
    const SInterfaceButtonRow row = InterfaceButtonRow(300, 75, 23);
    // The margin is trunc(0.45 * 23) = 10 here, not the 9 of the margin row, while the gap stays
    // 4. That makes 411.
    EXPECT_EQ(row.sheetWidth, 5 * 75 + 4 * 4 + 2 * 10);
    EXPECT_EQ((std::array<int, 5>{row.checkBoxX, row.okX, row.cancelX, row.applyX, row.helpX}),
              (std::array<int, 5>{10, 89, 168, 247, 326}));
    // A check box text wider than a button moves the buttons and widens the sheet.
    const SInterfaceButtonRow wide = InterfaceButtonRow(300, 75, 23, 120);
    // The text needs 120 - 75 = 45 more than a button. The check box stays at 10, and OK moves
    // from 89 to 134, the others likewise.
    EXPECT_EQ(wide.sheetWidth, 5 * 75 + 4 * 4 + 2 * 10 + 45);
    EXPECT_EQ((std::array<int, 5>{wide.checkBoxX, wide.okX, wide.cancelX, wide.applyX, wide.helpX}),
              (std::array<int, 5>{10, 134, 213, 292, 371}));
}

// ---------------------------------------------------------------- export options

TEST_F(SheetLogic, ExportElementsAndSolidShowAndStoreTheirMembers)
{
    CDocOptions r;
    r.m_nContent = EXPORT_PRODUCTS;
    r.m_bUnscaledProducts = 1;
    CExportElementsLogic elements(c, r);
    elements.SetActive();
    EXPECT_TRUE(c.GetCheck(IDC_CONTENT_PRODUCTS));
    EXPECT_FALSE(c.GetCheck(IDC_CONTENT_BOTH));
    EXPECT_TRUE(c.GetCheck(IDC_PRODUCTS_UNSCALED));
    // The flag for the unscaled finished part was left at its default of 0, which shows as the
    // radio for scaled.
    EXPECT_TRUE(c.GetCheck(IDC_FINISHED_SCALED));
    EXPECT_TRUE(c.GetCheck(IDC_ELEMENTS_SHOWN_1) && c.GetCheck(IDC_ELEMENTS_SHOWN_2));

    // The last checked radio in the order 1444, 1503, 1504, 1505 wins.
    c.SetCheck(IDC_CONTENT_SEGMENTS, true);
    // SetCheck does not clear the rest of the group as a click would, so three radios are checked
    // at once when the page is left.
    c.SetCheck(IDC_CONTENT_FINISHED, true);
    EXPECT_TRUE(elements.KillActive());
    EXPECT_EQ(r.m_nContent, EXPORT_FINISHED_PART);
    // None checked stores 0.
    for (int id : {IDC_CONTENT_BOTH, IDC_CONTENT_SEGMENTS, IDC_CONTENT_PRODUCTS, IDC_CONTENT_FINISHED})
        c.SetCheck(id, false);
    // Set to something other than 0 first, so that the 0 expected below must have been written by
    // KillActive.
    r.m_nContent = EXPORT_PRODUCTS;
    elements.KillActive();
    EXPECT_EQ(r.m_nContent, 0);
    EXPECT_EQ(r.m_bUnscaledProducts, 1);
    EXPECT_EQ(r.m_bUnscaledFinishedPart, 0);

    // A mask that is not in the list shows the complete solid and stores 15.
    r.m_nQuadrants = 5;
    CExportSolidLogic solid(c, r);
    solid.Init();
    ASSERT_EQ(c.GetItems(IDC_QUADRANTS).size(), 9u);
    EXPECT_EQ(c.GetItems(IDC_QUADRANTS)[0], AfxLoadString(12163));
    solid.SetActive();
    EXPECT_EQ(c.GetSelection(IDC_QUADRANTS), 0);
    // Nothing was chosen by hand: showing the page and leaving it is enough to replace 5 by 15.
    solid.KillActive();
    EXPECT_EQ(r.m_nQuadrants, 15);
    // Each entry's mask, in list order.
    const int masks[] = {15, 9, 3, 6, 12, 8, 1, 2, 4};
    // Takes each entry both ways: KillActive turns the list position into a mask, and SetActive
    // must find the same position from that mask. The odd and even entries take turns with the two
    // solid radios, so both values of m_bSolidFaces are stored as well.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        c.SetSelection(IDC_QUADRANTS, i);
        c.ClickRadio({IDC_SOLID_SURFACES, IDC_SOLID_FACES}, i % 2 ? IDC_SOLID_FACES : IDC_SOLID_SURFACES);
        solid.KillActive();
        EXPECT_EQ(r.m_nQuadrants, masks[i]);
        EXPECT_EQ(r.m_bSolidFaces, i % 2);
        solid.SetActive();
        EXPECT_EQ(c.GetSelection(IDC_QUADRANTS), i);
    }
}

TEST_F(SheetLogic, ExportSpacingIsEnabledOnlyWhenSpacedAndAlwaysChecked)
{
    CDocOptions r;
    r.m_nArrangement = 1;
    r.m_dSpacing = 0.5; // outside 1 to 1000
    CExportAusrichtungLogic page(c, r);
    page.Init();
    page.SetActive();
    EXPECT_TRUE(c.GetCheck(IDC_ARRANGE_AT_ORIGIN));
    EXPECT_FALSE(c.IsEnabled(IDC_SPACING));
    EXPECT_EQ(c.GetTextLimit(IDC_SPACING), 40);

    // The disabled edit is read all the same and keeps the page up.
    EXPECT_FALSE(page.KillActive());
    EXPECT_EQ(boxes.GetCalls().size(), 1u);
    c.ClickRadio({IDC_ARRANGE_BY_LENGTH, IDC_ARRANGE_AT_ORIGIN, IDC_ARRANGE_SPACED}, IDC_ARRANGE_BY_LENGTH);
    // ClickRadio only changes the controls. The page enables or disables the spacing when it gets
    // the command, so both steps are needed, in this order.
    page.Command(IDC_ARRANGE_BY_LENGTH, EControlEvent::Clicked);
    EXPECT_FALSE(c.IsEnabled(IDC_SPACING));
    c.ClickRadio({IDC_ARRANGE_BY_LENGTH, IDC_ARRANGE_AT_ORIGIN, IDC_ARRANGE_SPACED}, IDC_ARRANGE_SPACED);
    page.Command(IDC_ARRANGE_SPACED, EControlEvent::Clicked);
    EXPECT_TRUE(c.IsEnabled(IDC_SPACING));
    // Just above the upper limit of 1000, so the range is checked at this end too, now with the
    // edit enabled.
    c.Type(IDC_SPACING, "1000.5");
    EXPECT_FALSE(page.KillActive());
    c.Type(IDC_SPACING, "250");
    c.SetCheck(IDC_PRODUCTS_TURNED, true);
    EXPECT_TRUE(page.KillActive());
    // The arrangement is stored as a number: 1 was shown as the radio at the origin, and the
    // spaced one gives 2.
    EXPECT_EQ(r.m_nArrangement, 2);
    EXPECT_EQ(r.m_dSpacing, 250.0);
    EXPECT_EQ(r.m_bProductsTurned, 1);
    EXPECT_EQ(r.m_bRotate90, 0);
}

TEST_F(SheetLogic, ExportFilePageMapsTheGridItems)
{
    CDocOptions r;
    r.m_nNumberFormat = 8;
    r.m_nStlFormat = 1;
    r.m_bFilePerPass = 1;
    MemoryGrid grid;
    CExportDateiLogic page(c, r, grid);
    page.SetActive();
    // The grid holds texts where the options hold numbers: 8 decimals become "8", and STL format 1
    // becomes "Ascii". The way back below turns "Default" and "Binary" into 0.
    EXPECT_EQ(grid.texts[GRID_DECIMALS], "8");
    EXPECT_EQ(grid.texts[GRID_STL_FORM], "Ascii");
    EXPECT_TRUE(c.GetCheck(IDC_FILE_PER_PASS));
    EXPECT_EQ(grid.numbers[GRID_MESH_TOLERANCE], r.m_dMeshTolerance);

    grid.texts[GRID_DECIMALS] = "Default";
    grid.texts[GRID_STL_FORM] = "Binary";
    grid.checks[GRID_IGES_NURBS] = false;
    grid.numbers[GRID_MESH_MAX_LENGTH] = 12.5;
    c.SetCheck(IDC_FILE_PER_PASS, false);
    EXPECT_TRUE(page.KillActive());
    EXPECT_EQ(r.m_nNumberFormat, 0);
    EXPECT_EQ(r.m_nStlFormat, 0);
    EXPECT_EQ(r.m_bIgesNurbs, 0);
    EXPECT_EQ(r.m_bFilePerPass, 0);
    EXPECT_EQ(r.m_dMeshMaxLength, 12.5);

    // A shown text that is no option (the initial "Select") keeps the byte.
    EXPECT_EQ(ListOptionPosition(StlFormOptions(), "Select"), 255);
    grid.texts[GRID_STL_FORM] = "Select";
    // The byte was 0 after the step above. With 1 in it, a page that stored 0 or 255 for the
    // unknown text would be noticed.
    r.m_nStlFormat = 1;
    page.KillActive();
    EXPECT_EQ(r.m_nStlFormat, 1);
    // In the list of decimals the position equals the count, with "Default" at 0, so the position
    // can be stored as it is.
    EXPECT_EQ(ListOptionPosition(DecimalsOptions(), "16"), 16);
}

// ---------------------------------------------------------------- roll dimensions

TEST_F(SheetLogic, RollEngravingAngleTypedAsTheSameDegreesChangesNothing)
{
    CWalzenabmessung r;
    // The record holds this angle in radians, while field 5122 shows it in degrees.
    r.m_values[17] = DegToRad(5.0);
    const CWalzenabmessung before = r;
    bool modified = false;
    CSegmentPageLogic page(c, IDD_SEGMENT_GRAVUR, r, modified);
    page.Init();
    r.m_values[4] = 10; // in range for the roll gap
    page.SetActive();
    EXPECT_EQ(c.GetText(5122), "5.00");
    // The text differs from the shown "5.00" but the number does not, so the page has to compare
    // values, not texts.
    c.Type(5122, "5");
    // Fix the roll gap's value before comparing: it is in range.
    ASSERT_TRUE(page.KillActive());
    // Compared exactly: a conversion to degrees and back could change the last bits, so an
    // unchanged angle has to keep its stored value.
    EXPECT_EQ(r.m_values[17], before.m_values[17]);
    EXPECT_FALSE(modified);
    EXPECT_FALSE(page.IsChanged());

    c.Type(5122, "7.5");
    ASSERT_TRUE(page.KillActive());
    EXPECT_DOUBLE_EQ(r.m_values[17], DegToRad(7.5));
    EXPECT_TRUE(modified);
}

TEST_F(SheetLogic, RollWidthsTakeTheFirstValueWithButton5136)
{
    CWalzenabmessung r;
    // Values 6 to 10 become 106 to 110, all different, so that the fill below has something to
    // change in each of them.
    for (int i = 6; i <= 10; ++i)
        r.m_values[size_t(i)] = 100 + i;
    bool modified = false;
    CSegmentPageLogic page(c, IDD_SEGMENT_BREITE, r, modified);
    page.Init();
    page.SetActive();
    c.Type(5131, "250");
    // The command writes the first number into the record and into the other fields at once,
    // without waiting for KillActive. Only the sheet's flag waits.
    page.Command(IDC_SEGMENT_FILL, EControlEvent::Clicked);
    for (int i = 6; i <= 10; ++i)
        EXPECT_EQ(r.m_values[size_t(i)], 250.0) << i;
    EXPECT_EQ(c.GetText(5135), "250.00");
    EXPECT_FALSE(modified); // the sheet hears of it when the page is left
    ASSERT_TRUE(page.KillActive());
    EXPECT_TRUE(modified);

    // An invalid first value: the message, nothing else.
    c.Type(5131, "abc");
    // The method is called directly here. It stops at the invalid text before it writes, so the
    // values from the fill above remain.
    page.FillFromFirst();
    EXPECT_EQ(boxes.GetCalls().size(), 1u);
    EXPECT_EQ(r.m_values[7], 250.0);
}

TEST_F(SheetLogic, RollPagesBindTheirValuesAndRanges)
{
    // One field of a page: its control id, the index of its value in m_values and the range its
    // edit accepts. The ids do not follow the indices: 5135 belongs to value 15 and 5151 to value
    // 5.
    struct Case {
        UINT page;
        int id;
        int value;
        double min, max;
    };
    const Case cases[] = {
        {IDD_SEGMENT_COMMON, 5111, 0, 100, 1200}, {IDD_SEGMENT_COMMON, 5114, 3, 0.1, 100},
        {IDD_SEGMENT_GRAVUR, 5121, 4, 1, 50},     {IDD_SEGMENT_GRAVUR, 5124, 18, 0, 2000},
        {IDD_SEGMENT_UMFANG, 5135, 15, 0, 360},   {IDD_SEGMENT_FRAESEN, 5151, 5, 1, 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        // Hides the fixture's controls with a new set for each case, so the focus count and the
        // texts come from this page alone.
        CMemoryDialogControls controls;
        CWalzenabmessung r;
        bool modified = false;
        CSegmentPageLogic page(controls, k.page, r, modified);
        page.Init();
        // Init gives the focus to the page's first edit, once.
        EXPECT_EQ(controls.GetFocusCount(SegmentPageEdits(k.page).front().id), 1);
        const CFloatEditLogic& edit = controls.FloatEdit(k.id);
        EXPECT_EQ(edit.GetMinimum(), k.min);
        EXPECT_EQ(edit.GetMaximum(), k.max);
        // The minimum itself is a legal value and must be shown as it is, with two decimals: 0.1
        // appears as "0.10". It is set before SetActive because that call fills the field.
        r.m_values[size_t(k.value)] = k.min;
        page.SetActive();
        CString shown;
        shown.Format("%.2f", k.min);
        EXPECT_EQ(controls.GetText(k.id), shown);
    }
}

TEST(RollProfile, IsTakenOverOnlyWhenAppliedAndDifferent)
{
    CWalzenabmessung sheet;
    sheet.m_values[0] = 600;
    CWalzenabmessung same = sheet;
    // A different name alone does not count as a difference, and it is not copied either: the
    // sheet keeps its default name.
    same.m_strName = "other name";
    EXPECT_FALSE(TakeOverRollDimensions(sheet, same, IDOK, true));
    EXPECT_EQ(sheet.m_strName, CWalzenabmessung().m_strName);
    CWalzenabmessung other = sheet;
    other.m_values[0] = 800;
    // Either condition stops the takeover by itself: a result other than IDOK, or false as the
    // last argument. The sheet still holds 600 when the last call copies the 800.
    EXPECT_FALSE(TakeOverRollDimensions(sheet, other, 0, true));
    EXPECT_FALSE(TakeOverRollDimensions(sheet, other, IDOK, false));
    EXPECT_TRUE(TakeOverRollDimensions(sheet, other, IDOK, true));
    EXPECT_EQ(sheet.m_values[0], 800);
}

// ---------------------------------------------------------------- drawing layout

class LayoutPaper : public SheetLogic {
protected:
    // Sets the layout up before the page sees it: UpdatePaperSize derives width and height from
    // format and orientation, then Init and SetActive bring them into the controls.
    void Start(int format, BYTE landscape)
    {
        layout.PaperFormat = BYTE(format);
        layout.Landscape = landscape;
        layout.UpdatePaperSize();
        page.Init();
        page.SetActive();
    }
    // Typing alone only changes the text; the page takes the size over when it hears that the
    // field lost the focus.
    void TypeAndLeave(int id, const char* text)
    {
        c.Type(id, text);
        page.Command(id, EControlEvent::KillFocus);
    }

    CDrawingSetting layout;
    bool changed = false;
    // Refers to c, layout and changed, so it has to be declared after them.
    CLayoutPaperLogic page{c, layout, changed};
};

TEST_F(LayoutPaper, TypedSizeSelectsItsFormat)
{
    Start(PAPER_FORMAT_A1, 0);
    EXPECT_EQ(c.GetItems(IDC_PAPER_FORMAT).size(), 32u);
    TypeAndLeave(IDC_PAPER_WIDTH_MM, "210");
    // The format is found from both sizes together, so A4, entry 1, can be expected only after the
    // height has been typed too.
    TypeAndLeave(IDC_PAPER_HEIGHT_MM, "297");
    ASSERT_EQ(c.GetSelection(IDC_PAPER_FORMAT), 1);
    EXPECT_EQ(c.GetItems(IDC_PAPER_FORMAT)[1], "ISO A4 210 x 297 mm");
    // 210 / 25.4 = 8.268, shown with two decimals. Leaving the millimetre field also refreshes the
    // one in inches.
    EXPECT_EQ(c.GetText(IDC_PAPER_WIDTH_IN), "8.27");
    TypeAndLeave(IDC_PAPER_WIDTH_MM, "211");
    EXPECT_EQ(c.GetSelection(IDC_PAPER_FORMAT), PAPER_FORMAT_CUSTOM);
    // A size typed in inches is stored in millimetres.
    TypeAndLeave(IDC_PAPER_HEIGHT_IN, "10");
    // 10 * 25.4 = 254, and the millimetre field follows with one decimal.
    EXPECT_DOUBLE_EQ(layout.PaperHeight, 254.0);
    EXPECT_EQ(c.GetText(IDC_PAPER_HEIGHT_MM), "254.0");
    ASSERT_TRUE(page.KillActive());
    EXPECT_TRUE(changed);
}

TEST_F(LayoutPaper, ChosenFormatSetsTheSizeAndOrientationSwapsIt)
{
    Start(PAPER_FORMAT_A1, 1);
    c.SetSelection(IDC_PAPER_FORMAT, 2); // ISO A3
    page.Command(IDC_PAPER_FORMAT, EControlEvent::SelChange);
    // A3 is 297 x 420 upright; the layout was started in landscape, so the longer side becomes the
    // width. In inches: 420 / 25.4 = 16.54 and 297 / 25.4 = 11.69.
    EXPECT_EQ(layout.PaperWidth, 420.0);
    EXPECT_EQ(layout.PaperHeight, 297.0);
    EXPECT_EQ(c.GetText(IDC_PAPER_WIDTH_IN), "16.54");
    EXPECT_EQ(c.GetText(IDC_PAPER_HEIGHT_IN), "11.69");
    c.ClickRadio({IDC_PAPER_PORTRAIT, IDC_PAPER_LANDSCAPE}, IDC_PAPER_PORTRAIT);
    page.Command(IDC_PAPER_PORTRAIT, EControlEvent::Clicked);
    // Changing the orientation swaps the two sizes and leaves the format at entry 2.
    EXPECT_EQ(layout.PaperWidth, 297.0);
    EXPECT_EQ(layout.PaperHeight, 420.0);
    EXPECT_EQ(layout.PaperFormat, 2);
    EXPECT_EQ(layout.Landscape, 0);
    // The custom entry keeps the size.
    c.SetSelection(IDC_PAPER_FORMAT, 0);
    page.Command(IDC_PAPER_FORMAT, EControlEvent::SelChange);
    EXPECT_EQ(layout.PaperWidth, 297.0);
    EXPECT_EQ(layout.PaperFormat, 0);
}

TEST_F(SheetLogic, LayoutHatchSpacingRefusesZeroAndTooLarge)
{
    CDrawingSetting layout;
    bool changed = false;
    auto page = MakeLayoutPageLogic(IDD_LAYOUT_HATCH, c, layout, changed);
    page->Init();
    page->SetActive();
    for (const char* text : {"400", "0"}) {
        SCOPED_TRACE(text);
        // Cleared for each text, so that the count of one below belongs to this attempt only.
        boxes.Clear();
        c.Type(6193, text);
        EXPECT_FALSE(page->KillActive());
        ASSERT_EQ(boxes.GetCalls().size(), 1u);
    }
    c.Type(6193, "2.5");
    EXPECT_TRUE(page->KillActive());
    // Field 6193 is bound to the third hatch spacing.
    EXPECT_EQ(layout.HatchSpacing[2], 2.5);
}

TEST_F(SheetLogic, LayoutAnnotationFlagOnlyForTextHeights)
{
    CDrawingSetting layout;
    bool changed = false;
    auto lines = MakeLayoutPageLogic(IDD_LAYOUT_LINIEN, c, layout, changed);
    auto annotation = MakeLayoutPageLogic(IDD_LAYOUT_ANNOTATION, c, layout, changed);
    // Both pages work on the same controls and the same layout; they stay apart because their
    // fields have different ids.
    for (auto* p : {lines.get(), annotation.get()}) {
        p->Init();
        p->SetActive();
    }
    c.Type(6163, "0.5");
    ASSERT_TRUE(lines->KillActive());
    ASSERT_TRUE(annotation->KillActive());
    EXPECT_TRUE(changed);
    // The changed flag is shared by the pages of the sheet, whereas IsChanged answers for one
    // page. The line width raises the first without touching the annotation page's own.
    EXPECT_FALSE(annotation->IsChanged());
    EXPECT_EQ(layout.LineWidth[1], 0.5);

    // Reset, so that the next true can only come from the annotation page.
    changed = false;
    c.Type(6202, "4");
    ASSERT_TRUE(annotation->KillActive());
    EXPECT_TRUE(annotation->IsChanged());
    EXPECT_TRUE(changed);
    EXPECT_EQ(layout.TextHeight[1], 4.0);
}

TEST_F(SheetLogic, LayoutPagesBindChecksAndRadioPairs)
{
    CDrawingSetting layout;
    layout.FrameFlags = {1, 0, 1, 0, 1, 0};
    bool changed = false;
    auto frame = MakeLayoutPageLogic(IDD_LAYOUT_RAHMEN, c, layout, changed);
    frame->Init();
    frame->SetActive();
    EXPECT_TRUE(c.GetCheck(6172));
    EXPECT_FALSE(c.GetCheck(6171));
    EXPECT_TRUE(c.GetCheck(6174));
    EXPECT_FALSE(c.GetCheck(6173));
    ASSERT_TRUE(frame->KillActive());
    // Leaving the page with the checks as they were shown stores the same flags and must not
    // report a change.
    EXPECT_FALSE(changed);
    c.ClickRadio({6171, 6172}, 6171);
    c.SetCheck(6177, true);
    ASSERT_TRUE(frame->KillActive());
    // The click on 6171 clears the first flag, and the check of 6177 sets the last one; the four
    // between them keep their values.
    EXPECT_EQ(layout.FrameFlags, (std::array<BYTE, 6>{0, 0, 1, 0, 1, 1}));
    EXPECT_TRUE(changed);
}

// ---------------------------------------------------------------- exchange interface

TEST_F(SheetLogic, InterfaceDecimalsKeepTheirCountUnlessChanged)
{
    InterfaceBlock block = {};
    block[0] = 8;
    bool sheet = false;
    CInterfaceCommonLogic page(c, block, sheet);
    page.Init();
    EXPECT_TRUE(c.GetCheck(IDC_DECIMALS_SET));
    ASSERT_TRUE(page.KillActive());
    // The radio says only that a count is set, not which one, so the page must leave the 8 alone
    // while the radio is unchanged.
    EXPECT_EQ(block[0], 8);
    EXPECT_FALSE(page.IsChanged());
    c.ClickRadio({IDC_DECIMALS_SET, IDC_DECIMALS_DEFAULT}, IDC_DECIMALS_DEFAULT);
    page.KillActive();
    EXPECT_EQ(block[0], 0);
    EXPECT_TRUE(page.IsChanged() && sheet);
    c.ClickRadio({IDC_DECIMALS_SET, IDC_DECIMALS_DEFAULT}, IDC_DECIMALS_SET);
    page.KillActive();
    // Going to the default stored 0 and the former 8 is gone, so switching back starts with 1.
    EXPECT_EQ(block[0], 1);
}

TEST_F(SheetLogic, InterfaceColourIsAssignedByDoubleClickOrButtonOnly)
{
    // Entry i holds the colour of line class i, as a position in the colour list. Class 0 is
    // selected first and has colour 8.
    InterfaceBlock block = {8, 5, 7, 7, 7, 5, 5, 2, 6};
    bool sheet = false;
    CInterfaceColormapLogic page(c, block, sheet);
    page.Init();
    ASSERT_EQ(c.GetItems(IDC_LINE_CLASSES).size(), 9u);
    EXPECT_EQ(c.GetItems(IDC_LINE_CLASSES)[0], AfxLoadString(12929));
    EXPECT_EQ(c.GetItems(IDC_IGES_COLOURS)[2], AfxLoadString(12945));
    EXPECT_EQ(c.GetSelection(IDC_IGES_COLOURS), 8);

    c.SetSelection(IDC_LINE_CLASSES, 7);
    page.Command(IDC_LINE_CLASSES, EControlEvent::SelChange);
    // Choosing a line class moves the colour list to the colour it has now, 2 for class 7.
    EXPECT_EQ(c.GetSelection(IDC_IGES_COLOURS), 2);
    c.SetSelection(IDC_IGES_COLOURS, 4);
    // Merely selecting another colour assigns nothing, so the list can be looked through without
    // changing the block.
    page.Command(IDC_IGES_COLOURS, EControlEvent::SelChange);
    page.KillActive();
    EXPECT_FALSE(page.IsChanged());
    EXPECT_EQ(block[7], 2);

    page.Command(IDC_IGES_COLOURS, EControlEvent::DblClk);
    EXPECT_EQ(block[7], 4);
    c.SetSelection(IDC_IGES_COLOURS, 2);
    page.Command(IDC_ASSIGN_COLOUR, EControlEvent::Clicked);
    EXPECT_EQ(block[7], 2);
    // Only the selection is moved, without a SelChange, so the colour list stays at 2 and the
    // button gives that colour to class 8, which had 6. Class 7 is back at its first value by now.
    c.SetSelection(IDC_LINE_CLASSES, 8);
    page.Command(IDC_ASSIGN_COLOUR, EControlEvent::Clicked);
    page.KillActive();
    EXPECT_TRUE(page.IsChanged() && sheet);
    EXPECT_EQ(block[8], 2);
}

TEST_F(SheetLogic, InterfaceIgesPageFontAndViewsSwitch)
{
    InterfaceBlock block = {1, 8, 0, 0, 0};
    bool sheet = false;
    CInterfaceIgesLogic page(c, block, sheet);
    page.Init();
    EXPECT_EQ(c.GetItems(IDC_TEXT_FONT).size(), 13u);
    EXPECT_EQ(c.GetItems(IDC_TEXT_FONT)[8], "18  Helvetica");
    EXPECT_EQ(c.GetSelection(IDC_TEXT_FONT), 8);
    EXPECT_TRUE(c.GetCheck(IDC_HATCH_LINES));
    // Switched on and then off again, so the page ends without views: both subfigure radios are
    // disabled, and the block counts as unchanged.
    for (bool on : {true, false}) {
        c.SetCheck(IDC_DRAWING_WITH_VIEWS, on);
        page.Command(IDC_DRAWING_WITH_VIEWS, EControlEvent::Clicked);
    }
    EXPECT_FALSE(c.IsEnabled(IDC_SUBFIGURES_OFF));
    EXPECT_FALSE(c.IsEnabled(IDC_SUBFIGURES_ON));
    page.KillActive();
    EXPECT_FALSE(page.IsChanged());
    c.SetSelection(IDC_TEXT_FONT, 3);
    c.ClickRadio({IDC_DIMTEXT_MODE_0, IDC_DIMTEXT_MODE_1}, IDC_DIMTEXT_MODE_1);
    page.KillActive();
    // The font is stored as its position in the list, not as the number at the start of its text:
    // entry 8 reads "18  Helvetica".
    EXPECT_EQ(block[1], 3);
    EXPECT_EQ(block[2], 1);
    EXPECT_TRUE(sheet);
}

// ---------------------------------------------------------------- title block

TEST_F(SheetLogic, TitleBlockLanguageAndDefaultsBox)
{
    CTitleBlock block;
    bool sheet = false;
    // Starts as true so that the first OK, with the box unchecked, must write false to pass. The
    // box itself starts unchecked in spite of this value.
    bool defaults = true;
    CTitleblockCommonLogic page(c, block, sheet, defaults);
    page.Init();
    EXPECT_TRUE(c.GetCheck(IDC_LANGUAGE_GERMAN));
    EXPECT_FALSE(c.GetCheck(IDC_SAVE_AS_DEFAULTS));
    page.KillActive();
    EXPECT_FALSE(page.IsChanged());
    c.ClickRadio({6305, 6306, 6307, 6308}, 6307);
    page.KillActive();
    EXPECT_EQ(block.Language, TITLE_LANGUAGE_FRENCH);
    EXPECT_TRUE(sheet);
    // KillActive stores the language, but the choice about the defaults is handed over only by OK,
    // each time from the box as it stands.
    page.OK();
    EXPECT_FALSE(defaults);
    c.SetCheck(IDC_SAVE_AS_DEFAULTS, true);
    page.OK();
    EXPECT_TRUE(defaults);
}

TEST_F(SheetLogic, TitleBlockTextsAndTodaysDate)
{
    CTitleBlock block;
    block.Texts[CTitleBlock::DrawingNumber] = "D-1";
    bool sheet = false;
    // The last argument selects which group of texts a page handles. Both pages share the controls
    // and the block, and only the one whose text was edited may report a change.
    CTitleblockTextsLogic main(c, block, sheet, true);
    CTitleblockTextsLogic add(c, block, sheet, false);
    main.Init();
    add.Init();
    EXPECT_EQ(c.GetText(6313), "D-1");
    c.SetText(6313, "D-2");
    main.KillActive();
    add.KillActive();
    EXPECT_EQ(block.Texts[CTitleBlock::DrawingNumber], "D-2");
    EXPECT_TRUE(main.IsChanged());
    EXPECT_FALSE(add.IsChanged());

    // Stands in for the system clock so that the date is fixed. It behaves like std::time: it
    // returns the time and also stores it if the pointer is not null.
    main.m_clock = [](std::time_t* t) -> std::time_t {
        std::tm when{};
        // std::tm counts years from 1900 and months from 0, so this is 31 January. Noon keeps the
        // day the same even if the local time were shifted by an hour.
        when.tm_year = 2026 - 1900;
        when.tm_mon = 0;
        when.tm_mday = 31;
        when.tm_hour = 12;
        const std::time_t at = mktime(&when);
        if (t)
            *t = at;
        return at;
    };
    main.Command(IDC_TODAY, EControlEvent::Clicked);
    EXPECT_EQ(c.GetText(IDC_DATE), "2026-01-31");
    // The button fills only the field; the block gets the date when the page is left, like a typed
    // text.
    main.KillActive();
    EXPECT_EQ(block.Texts[CTitleBlock::Date], "2026-01-31");
}
