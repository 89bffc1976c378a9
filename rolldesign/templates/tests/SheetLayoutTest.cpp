// The sheet layers, the placement of templates on sheets, the view
// numbering and the drawing of templates.

#include "TemplateTestSupport.h"

#include "rolldesign/templates/CMittelschnitt.h"
#include "rolldesign/templates/CSQuerschnitt.h"
#include "rolldesign/templates/CSchablonenbau.h"
#include "rolldesign/templates/SheetLayout.h"
#include "rolldesign/templates/TemplateGeometry.h"

#include "geometry/curves/CCseg.h"
#include "geometry/display/CBem.h"
#include "platform/CRecordingDC.h"
#include "platform/MessageBox.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace templates_test;

namespace {

// Serves two purposes: it absorbs rounding in the near comparisons, and in the overlap tests it
// shrinks the boxes, so cells that merely touch along an edge do not count as overlapping.
constexpr double kTol = 1e-9;

// A set of the given paper with every sheet element off, scales 1 and gaps
// of 10 mm.
void PlainLayout(CSchablonenbau& set, double width, double height)
{
    CDrawingSetting& d = set.DrawingSetting;
    d.PaperFormat = PAPER_FORMAT_CUSTOM;
    d.PaperWidth = width;
    d.PaperHeight = height;
    // Clearing has to come first, because the loop and the three section switches below turn
    // entries of the same array back on. Frame, border, cut and bend marks, title block and
    // mid-sections stay off until a test switches them on.
    d.ShowElement.fill(0);
    for (int s = 0; s < LAYOUT_SWITCHED_SETS; ++s)
        d.ShowElement[size_t(s)] = 1;
    d.ShowElement[SHOW_SECTIONS_AT_POSITION] = 1;
    d.ShowElement[SHOW_SECTIONS_AT_END] = 1;
    d.ShowElement[SHOW_SECTIONS_BETWEEN] = 1;
    // With a scale of 1 the size of a placement equals the size of the template's outline, so the
    // tests can compare cells directly with the millimetres they passed to Box.
    d.Scale.fill(1.0);
    d.Distance.fill(10.0);
    d.FrameFlags.fill(0);
}

// The box takes its limits as xmin, xmax, ymin, ymax, so the outline has its lower left corner at
// the origin. Two such boxes in one template share that corner, and the larger one alone sets the
// extent if it is larger both ways.
std::unique_ptr<CCseg> Box(double w, double h) { return std::make_unique<CCseg>(CBox2D(0.0, w, 0.0, h)); }

// Template sets of `count` cross-section templates w x h each (kind 1), the
// mid-section templates mw x mh.
void FillSets(CSchablonenbau& set, int sets, int count, double w, double h, double mw = 50.0, double mh = 50.0)
{
    // Clearing first also drops placements from an earlier layout, which would otherwise refer to
    // templates that are about to be replaced.
    set.Clear();
    set.MidSections = std::make_unique<COwnedObArray>();
    set.Sections = std::make_unique<COwnedObArray>();
    for (int s = 0; s < sets; ++s) {
        auto mid = std::make_unique<CMittelschnitt>();
        mid->Kind = TEMPLATE_MID_SECTION;
        mid->AddPart(Box(mw, mh), STYLE_THICK);
        // The set index and the parts have to be filled in before the move, since the array owns
        // the template afterwards and the local pointer is empty.
        mid->SetIndex = s;
        set.MidSections->Add(std::move(mid));
        for (int k = 0; k < count; ++k) {
            auto t = std::make_unique<CSQuerschnitt>();
            t->Kind = TEMPLATE_AT_POSITION;
            t->AddPart(Box(w, h), STYLE_THICK);
            t->SetIndex = s;
            // Numbers start at 1 within each set, while the sections of all sets lie one after
            // another in a single array. With 2 sets of 8, the first template of the second set
            // has index 8 and number 1. The number must not be 0 here, because a 0 keeps a
            // template off the sheets, as RepeatedOutlinesArePlacedOnce shows.
            t->Number = k + 1;
            set.Sections->Add(std::move(t));
        }
    }
    // The templates are put together by hand here, without a build, so the flag has to be set by
    // hand as well.
    set.Built = 1;
}

int CountEntriesOf(const CSchablonenbau& set, const CSchablone* t)
{
    // Compares addresses, not outlines: two templates of equal shape count separately, which is
    // what the test of repeated outlines relies on.
    int n = 0;
    for (const auto& e : set.SheetEntries)
        n += e->Template == t ? 1 : 0;
    return n;
}

// Counts every annotation, so the result is a number of texts only for a layer whose annotations
// are all texts, such as the frame and the title block.
int CountTexts(const CSchablone& layer) { return layer.GetAnnotationCount(); }

const CBemText* TextAt(const CSchablone& layer, const char* text)
{
    // Finds the first exact match and returns null when there is none, so callers assert on the
    // pointer before reading it. The cast is unchecked and needs a layer that holds nothing but
    // CBemText annotations. The result still belongs to the layer; look it up again after
    // rebuilding the layer.
    for (int i = 0; i < layer.GetAnnotationCount(); ++i) {
        const auto* t = static_cast<const CBemText*>(layer.GetAnnotation(i));
        if (t->m_strText == CString(text))
            return t;
    }
    return nullptr;
}

class SheetLayout : public ::testing::Test {
protected:
    // Expected messages and labels are compared with strings from the language pack, so the pack
    // has to be loaded before any test body runs.
    void SetUp() override { LoadEnglishPack(); }
    // Must be declared before the scope, which is constructed from it. Members are destroyed in
    // reverse order, so the scope ends while the recorder still exists.
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope{boxes};
};

} // namespace

TEST_F(SheetLayout, FrameLeftEdgeByPaperHeight)
{
    // The least left edge depends on the paper's height, not its width: 15 for heights of 210 and
    // 297, 20 for 420 and no minimum for 594 and 841. The other three sides follow the inset
    // alone.
    struct Case {
        const char* paper;
        double width, height;
        double least; // the least left edge for a small inset
    };
    const Case cases[] = {
        {"A4 landscape", 297, 210, 15}, {"A3 landscape", 420, 297, 15}, {"A3 portrait", 297, 420, 20},
        {"A2 portrait", 420, 594, 0},   {"A0 landscape", 1189, 841, 0},
    };
    for (const Case& c : cases) {
        // The inset of 7 lies below both raised edges and the inset of 30 above them, so both
        // outcomes of the maximum are met. A4 landscape with 7 gives a frame of 15 to 290 by 7 to
        // 203; with 30 its left edge is 30.
        for (const double inset : {7.0, 30.0}) {
            SCOPED_TRACE(std::string(c.paper) + " inset " + std::to_string(inset));
            CSchablonenbau set;
            PlainLayout(set, c.width, c.height);
            set.DrawingSetting.Distance[DISTANCE_FRAME_INSET] = inset;
            const CBox2D frame = set.GetFrameBox();
            EXPECT_EQ(frame.xmin, std::max(inset, c.least));
            EXPECT_EQ(frame.xmax, c.width - inset);
            EXPECT_EQ(frame.ymin, inset);
            EXPECT_EQ(frame.ymax, c.height - inset);
        }
    }
}

TEST_F(SheetLayout, DrawingAreaLosesTheSwitchedStrips)
{
    CSchablonenbau set;
    PlainLayout(set, 1189, 841);
    const CBox2D frame = set.GetFrameBox();
    set.DrawingSetting.FrameFlags[FRAME_ZONES_LEFT] = 1;
    set.DrawingSetting.FrameFlags[FRAME_ZONES_TOP] = 1;
    EXPECT_EQ(set.GetDrawingArea(), CBox2D(frame.xmin + 5, frame.xmax, frame.ymin, frame.ymax - 5));
    // The strip takes 5 mm from the right and the bottom, but nothing more from the left and the
    // top, which already lost 5 mm to the zones. For this paper the area goes from 15..1179 by
    // 10..826 to 15..1174 by 15..826.
    set.DrawingSetting.FrameFlags[FRAME_MARGIN_STRIP] = 1;
    EXPECT_EQ(set.GetDrawingArea(), CBox2D(frame.xmin + 5, frame.xmax - 5, frame.ymin + 5, frame.ymax - 5));
}

TEST(SheetZones, ZoneCountByExtent)
{
    // The pair 210 and 211 fixes a limit exactly: the limit itself still belongs to the smaller
    // count. The remaining extents sample the steps to 8, 12 and 16 without pinning down where
    // they lie.
    const std::pair<double, int> cases[] = {{180, 4},  {210, 4},  {211, 6},  {250, 6},  {297, 6},
                                            {400, 8},  {594, 8},  {700, 12}, {840, 12}, {1000, 16}};
    for (const auto& [extent, zones] : cases) {
        SCOPED_TRACE(extent);
        EXPECT_EQ(ZoneCount(extent), zones);
    }
}

TEST_F(SheetLayout, FrameZonesCarryLettersAndNumbers)
{
    CSchablonenbau set;
    PlainLayout(set, 1189, 841);
    set.DrawingSetting.FrameFlags[FRAME_ZONES_LEFT] = 1;
    set.DrawingSetting.FrameFlags[FRAME_ZONES_TOP] = 1;
    set.BuildFrameLayer();
    const CBox2D area = set.GetDrawingArea();
    // The zones divide the drawing area that is left after the strips, not the paper. The letters
    // run along the height and the numbers along the width, so the layer holds one text for each
    // row and each column.
    const int columns = ZoneCount(area.xmax - area.xmin);
    const int rows = ZoneCount(area.ymax - area.ymin);
    ASSERT_EQ(CountTexts(*set.FrameLayer), columns + rows);
    EXPECT_EQ(set.FrameLayer->Kind, TEMPLATE_LAYER_FRAME);
    EXPECT_EQ(set.FrameLayer->Name, CString("FRAME"));
    const CBemText* a = TextAt(*set.FrameLayer, "A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_nAlign, 30);
    EXPECT_EQ(a->m_dTextHeight, 4.0);
    // Letters start at the bottom: "A" belongs to the lowest row. It stands in the middle of the 5
    // mm strip, hence 2.5 left of the area, and 1.34 below the middle of its zone, about a third
    // of the 4 mm text height.
    const double zh = (area.ymax - area.ymin) / rows;
    EXPECT_NEAR(a->m_ptAnchor.x, area.xmin - 2.5, kTol);
    EXPECT_NEAR(a->m_ptAnchor.y, area.ymin + 0.5 * zh - 1.34, kTol);
    // "I" and "O" are left out of the letters.
    EXPECT_NE(TextAt(*set.FrameLayer, "J"), nullptr);
    // "J" is the ninth letter once "I" is skipped, so finding it needs at least nine rows. The
    // sheet has to be this high for the check to mean something.
    EXPECT_EQ(TextAt(*set.FrameLayer, "I"), nullptr);
    const CBemText* one = TextAt(*set.FrameLayer, "1");
    ASSERT_NE(one, nullptr);
    // Numbers start at the right: "1" stands half a zone in from the right edge of the area, in
    // the middle of the 5 mm strip above it.
    const double zw = (area.xmax - area.xmin) / columns;
    EXPECT_NEAR(one->m_ptAnchor.x, area.xmax - 0.5 * zw, kTol);
    EXPECT_NEAR(one->m_ptAnchor.y, area.ymax + 2.5 - 1.34, kTol);
}

TEST(SheetFolds, VerticalFoldsByWidth)
{
    struct Case {
        double width;
        std::vector<double> folds;
    };
    // A width of 300 folds at 65 and at 300 - 190 = 110, a width of 500 at 210 and half-way
    // between 210 and 500, at 355. The vectors are compared element by element, so the order
    // counts too: these two rows ascend, while the wide sheet lists its folds from the right edge
    // inwards.
    const Case cases[] = {
        {240, {}},
        {300, {65, 110}},
        {500, {210, 355}},
        // From the right edge panels of 190 while more than two remain (or
        // one after an odd count), then half-way, then the first fold.
        {1189, {999, 809, 619, 429, 319.5, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(VerticalFolds(0.0, c.width), c.folds);
    }
}

TEST_F(SheetLayout, CutAndBendMarks)
{
    struct Case {
        double width, height;
        int folds;
        int horizontal;
        bool diagonal;
    };
    // Inset 5: the inflated frame is the paper.
    const Case cases[] = {{240, 300, 0, 0, false}, {300, 300, 2, 0, false}, {500, 700, 2, 2, true},
                          {1189, 841, 6, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CSchablonenbau set;
        PlainLayout(set, c.width, c.height);
        // The marks refer to the frame widened by the inset. That gives back the paper exactly
        // only if the left edge equals the inset, which is why papers up to 420 high, with their
        // least left edge of 15 or 20, are passed over below.
        set.DrawingSetting.Distance[DISTANCE_FRAME_INSET] = 5.0;
        if (c.height <= 420)
            continue; // the left edge would be raised
        set.BuildCutAndBendLayer();
        // One box, two marks for each vertical fold plus a single extra one if there are any, two
        // for each horizontal fold and two pieces of the diagonal. The 500 x 700 paper gives 1 + 4
        // + 1 + 4 + 2 = 12 parts, the 1189 x 841 paper 1 + 12 + 1 + 4 + 2 = 20.
        const int expected = 1 + 2 * c.folds + (c.folds ? 1 : 0) + 2 * c.horizontal + (c.diagonal ? 2 : 0);
        EXPECT_EQ(set.CutAndBendLayer->GetPartCount(), expected);
        for (int i = 0; i < set.CutAndBendLayer->GetPartCount(); ++i)
            EXPECT_EQ(set.CutAndBendLayer->GetPartStyle(i), STYLE_THIN_LINE);
    }
    // Without raise: a 300 mm wide paper 500 high.
    CSchablonenbau set;
    PlainLayout(set, 300, 500);
    set.DrawingSetting.Distance[DISTANCE_FRAME_INSET] = 5.0;
    set.BuildCutAndBendLayer();
    // Box, two folds with two marks each and the first mark, one horizontal
    // fold at 297, the diagonal's two pieces.
    EXPECT_EQ(set.CutAndBendLayer->GetPartCount(), 1 + 4 + 1 + 2 + 2);
    // Part 0 is the box, so the first mark is part 1. It stands at the first fold of a 300 mm
    // width, x = 65, and ends 4 mm above the lower edge of the paper.
    const CCseg& first = static_cast<const CCseg&>(*set.CutAndBendLayer->GetPart(1));
    EXPECT_NEAR(first.GetStartPoint().x, 65.0, kTol);
    EXPECT_NEAR(first.GetEndPoint().y, 4.0, kTol);
}

TEST_F(SheetLayout, TitleBlockLinesAndTexts)
{
    struct Case {
        BYTE large, wide, grid;
        int lines, texts;
    };
    // The grid changes no counts, only distances. The two size switches do not simply add up:
    // large alone brings 6 lines and 14 texts, wide alone 13 lines and 4 texts, and both together
    // another 2 lines and 2 texts on top, giving 35 and 40.
    const Case cases[] = {{1, 1, 0, 35, 40}, {1, 1, 1, 35, 40}, {0, 0, 0, 14, 20}, {0, 0, 1, 14, 20},
                          {1, 0, 0, 20, 34}, {0, 1, 0, 27, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.large) * 100 + c.wide * 10 + c.grid);
        CSchablonenbau set;
        set.TitleBlock.LargeBlock = c.large;
        set.TitleBlock.WideBlock = c.wide;
        set.TitleBlock.LargeGrid = c.grid;
        set.TitleBlock.Texts[CTitleBlock::Title1] = "Rail";
        set.TitleBlock.Texts[CTitleBlock::Company2] = "Works";
        set.BuildTitleBlockLayer();
        const CSchablone& layer = *set.TitleBlockLayer;
        EXPECT_EQ(layer.GetPartCount(), c.lines);
        EXPECT_EQ(layer.GetAnnotationCount(), c.texts);
        const double col = c.grid ? 3.6 : 2.54;
        const double row = c.grid ? 5.6 : 4.23;
        // Line 1 and the title.
        const CCseg& line1 = static_cast<const CCseg&>(*layer.GetPart(0));
        EXPECT_NEAR(line1.GetStartPoint().x, 21.0 * col, kTol);
        EXPECT_NEAR(line1.GetStartPoint().y, 9.0 * row, kTol);
        EXPECT_NEAR(line1.GetEndPoint().x, 72.0 * col, kTol);
        EXPECT_EQ(layer.GetPartStyle(0), STYLE_THICK);
        EXPECT_EQ(layer.GetPartStyle(1), STYLE_THIN_LINE);
        const CBemText* title = TextAt(layer, "Rail");
        ASSERT_NE(title, nullptr);
        EXPECT_NEAR(title->m_ptAnchor.x, 55.0 * col, kTol);
        EXPECT_NEAR(title->m_ptAnchor.y, 6.6 * row, kTol);
        EXPECT_EQ(title->m_dTextHeight, 7.0);
        EXPECT_EQ(title->m_nAlign, 14);
        // The block's extent for the layout.
        EXPECT_NEAR(set.TitleBlockWidth(), (c.wide ? 72 : 51) * col, kTol);
        EXPECT_NEAR(set.TitleBlockHeight(), (c.large ? 13 : 9) * row, kTol);
    }
}

TEST_F(SheetLayout, TitleBlockDateFitsItsCellBeforeTheName)
{
    // The date's cell runs from the line x = 250 to the line x = 310 (grid
    // units of a tenth of a column), where the name's cell begins.
    struct Case {
        BYTE large, grid;
        const char* date;
    };
    // The long date with its time presses on the cell in both grids, while the short forms cover
    // the ordinary case.
    const Case cases[] = {{1, 1, "2026-12-17"}, {0, 0, "2026-12-17"}, {1, 1, "2026-12-17 17:20:11"},
                          {0, 0, "2026-12-17 17:20:11"}, {1, 0, "17.12.26"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + (c.grid ? " large grid" : " small grid"));
        CSchablonenbau set;
        set.TitleBlock.LargeBlock = c.large;
        set.TitleBlock.LargeGrid = c.grid;
        set.TitleBlock.Texts[CTitleBlock::Date] = c.date;
        set.TitleBlock.Texts[CTitleBlock::DrawnBy] = "J. Smith";
        set.BuildTitleBlockLayer();
        // Works in tenths of a column, so the cell limits can be written as whole numbers. On the
        // small grid the date starts at 255 x 0.254 = 64.77 and must end by 310 x 0.254 = 78.74.
        const double col = (c.grid ? 3.6 : 2.54) / 10.0;
        const CBemText* date = TextAt(*set.TitleBlockLayer, c.date);
        ASSERT_NE(date, nullptr);
        // The box is relative to the anchor, so the anchor's x has to be added to get the right
        // end of the text on the block.
        const CBox2D box = date->GetTextBox(1.0);
        EXPECT_NEAR(date->m_ptAnchor.x, 255.0 * col, kTol);
        EXPECT_LE(date->m_ptAnchor.x + box.xmax, 310.0 * col);
        EXPECT_LE(date->m_dTextHeight, 3.0);
        // A text that fits keeps its height.
        if (BEM_CHAR_WIDTH * BemCharCount(CString(c.date)) * 3.0 <= 50.0 * col) {
            EXPECT_EQ(date->m_dTextHeight, 3.0);
        }
        const CBemText* name = TextAt(*set.TitleBlockLayer, "J. Smith");
        ASSERT_NE(name, nullptr);
        EXPECT_LT(date->m_ptAnchor.x + box.xmax, name->m_ptAnchor.x);
    }
}

TEST_F(SheetLayout, TitleBlockCompanyAndLanguages)
{
    CSchablonenbau set;
    set.TitleBlock.Texts[CTitleBlock::Company1] = "Rolling Mill";
    set.TitleBlock.Texts[CTitleBlock::Company2] = "";
    set.TitleBlock.Language = TITLE_LANGUAGE_GERMAN;
    set.BuildTitleBlockLayer();
    const CBemText* company = TextAt(*set.TitleBlockLayer, "Rolling Mill");
    ASSERT_NE(company, nullptr);
    // No grid is chosen here, so the small one applies: 29.5 columns are 74.93 mm and 1.6 rows are
    // 6.768 mm.
    EXPECT_NEAR(company->m_ptAnchor.x, 29.5 * 2.54, kTol);
    EXPECT_NEAR(company->m_ptAnchor.y, 1.6 * 4.23, kTol);
    EXPECT_EQ(company->m_dTextHeight, 7.0);
    EXPECT_NE(TextAt(*set.TitleBlockLayer, "Maßstab"), nullptr);
    EXPECT_NE(TextAt(*set.TitleBlockLayer, "(Ersatz für:)"), nullptr);

    // The value 7 is no known language and has to give the English labels. Running after the
    // German build, the loop also shows that building again replaces the layer: a leftover
    // "Maßstab" would still be found.
    for (const BYTE language : {BYTE(TITLE_LANGUAGE_ENGLISH), BYTE(7)}) {
        SCOPED_TRACE(int(language));
        set.TitleBlock.Language = language;
        set.BuildTitleBlockLayer();
        EXPECT_NE(TextAt(*set.TitleBlockLayer, "Scale"), nullptr);
        EXPECT_NE(TextAt(*set.TitleBlockLayer, "(Change for)"), nullptr);
        EXPECT_EQ(TextAt(*set.TitleBlockLayer, "Maßstab"), nullptr);
    }
    // French and Chinese come from the language pack, two and three above.
    EXPECT_EQ(TitleBlockLabel(12802, TITLE_LANGUAGE_FRENCH), AfxLoadString(12804));
    EXPECT_EQ(TitleBlockLabel(12802, TITLE_LANGUAGE_CHINESE), AfxLoadString(12805));
    // Under German this label is the pack's string with the unchanged number, without the offset
    // that French and Chinese use.
    EXPECT_EQ(TitleBlockLabel(12010, TITLE_LANGUAGE_GERMAN), AfxLoadString(12010));
}

TEST_F(SheetLayout, RepeatedOutlinesArePlacedOnce)
{
    CSchablonenbau set;
    PlainLayout(set, 1189, 841);
    FillSets(set, 1, 4, 40, 30);
    // A number of 0 marks a template as a repeat of an earlier outline. Section 0 keeps its number
    // 1 and is the one that gets a cell.
    for (int i = 1; i < 4; ++i)
        set.GetSection(i)->SetNumber(0);
    ASSERT_EQ(set.LayoutSheets(), 1);
    EXPECT_EQ(CountEntriesOf(set, set.GetSection(0)), 1);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(CountEntriesOf(set, set.GetSection(i)), 0);
    EXPECT_EQ(set.SheetEntries.size(), 1u); // no layers, no mid-section
    EXPECT_TRUE(boxes.GetCalls().empty());
}

// The cell of a set is as large as its largest shown template: a deeper
// groove further along (here the last template, 60 x 50 where the others
// are 40 x 30) keeps to its cell and off its neighbours; a larger template
// of a kind that is not shown leaves the cells as they were.
TEST_F(SheetLayout, EveryCellHoldsTheLargestShownTemplateOfItsSet)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "the large template shown" : "the large template's kind switched off");
        CSchablonenbau set;
        PlainLayout(set, 594, 420);
        FillSets(set, 1, 4, 40, 30);
        CSchablone* large = set.GetSection(3);
        // The added box shares its lower left corner with the 40 x 30 one, so the extent becomes
        // 60 x 50. It is the last template on purpose: a cell size taken from the first template
        // would be too small.
        large->AddPart(Box(60, 50), STYLE_THICK);
        if (!shown)
            large->Kind = TEMPLATE_AT_END_STATION;
        // Switched off in both runs. It takes effect only in the second, where the large template
        // has just been given that kind; then three cells of 40 x 30 are expected instead of four
        // of 60 x 50.
        set.DrawingSetting.ShowElement[SHOW_SECTIONS_AT_END] = 0;
        ASSERT_EQ(set.LayoutSheets(), 1);
        std::vector<const CSheetEntry*> cells;
        for (const auto& e : set.SheetEntries)
            if (e->Template->Kind == TEMPLATE_AT_POSITION)
                cells.push_back(e.get());
        ASSERT_EQ(cells.size(), shown ? 4u : 3u);
        for (size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE(i);
            const CBox2D& a = cells[i]->Placement;
            EXPECT_NEAR(a.xmax - a.xmin, shown ? 60.0 : 40.0, kTol);
            EXPECT_NEAR(a.ymax - a.ymin, shown ? 50.0 : 30.0, kTol);
            const CBox2D extent = cells[i]->Template->GetBoundingBox(1, 1.0);
            EXPECT_LE(extent.xmax - extent.xmin, a.xmax - a.xmin + kTol);
            EXPECT_LE(extent.ymax - extent.ymin, a.ymax - a.ymin + kTol);
            for (size_t j = i + 1; j < cells.size(); ++j) {
                const CBox2D& b = cells[j]->Placement;
                // Two boxes overlap only if their ranges cross in x and in y at once. Sheet
                // numbers are not compared, so this holds only while all the cells lie on one
                // sheet.
                EXPECT_FALSE(a.xmin < b.xmax - kTol && b.xmin < a.xmax - kTol && a.ymin < b.ymax - kTol &&
                             b.ymin < a.ymax - kTol)
                    << "cells " << i << " and " << j << " overlap";
            }
        }
    }
}

TEST_F(SheetLayout, FailuresBeepAndLeaveNoEntries)
{
    struct Case {
        const char* what;
        double w, h, mw, mh;
        bool mid;
        UINT id;
    };
    // Each row has one size out of range. The first two keep the mid-section off so that only the
    // sections are judged, and the last two use a valid 40 x 30 section so that the message can
    // only come from the mid-section.
    const Case cases[] = {
        {"section too small", 4, 30, 50, 50, false, 13043},
        {"section too large", 2000, 30, 50, 50, false, 13044},
        {"mid-section too small", 40, 30, 4, 50, true, 13040},
        {"mid-section too large", 40, 30, 50, 900, true, 13041},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder outlives each case, so it has to be emptied for the counts of one message
        // and one beep to refer to this layout alone.
        boxes.Clear();
        CSchablonenbau set;
        PlainLayout(set, 1189, 841);
        set.DrawingSetting.ShowElement[SHOW_MID_SECTIONS] = c.mid ? 1 : 0;
        FillSets(set, 1, 3, c.w, c.h, c.mw, c.mh);
        EXPECT_EQ(set.LayoutSheets(), 0);
        EXPECT_TRUE(set.SheetEntries.empty());
        ASSERT_EQ(boxes.GetCalls().size(), 1u);
        EXPECT_EQ(boxes.GetCalls()[0].text, AfxLoadString(c.id));
        EXPECT_EQ(boxes.GetBeeps().size(), 1u);
        // The layers stay.
        EXPECT_NE(set.FrameLayer, nullptr);
        EXPECT_NE(set.TitleBlockLayer, nullptr);
    }
}

TEST_F(SheetLayout, SheetThatCannotTakeATemplateStopsTheLayout)
{
    // A 400 x 300 drawing area with the title block: one 250 x 200 cell per
    // sheet, centred, whose bottom right reaches into the block's
    // clearance, while the same cell at the top left would not.
    CSchablonenbau set;
    PlainLayout(set, 430, 320);
    set.DrawingSetting.ShowElement[SHOW_TITLE_BLOCK] = 1;
    // At this height the left edge of the frame is raised to 20, so the inset of 10 leaves x from
    // 20 to 420 and y from 10 to 310. The two assertions on the area below confirm these 400 x
    // 300.
    set.DrawingSetting.Distance[DISTANCE_FRAME_INSET] = 10.0;
    set.DrawingSetting.Distance[DISTANCE_ABOVE_TITLE] = 20.0;
    set.TitleBlock.LargeBlock = 0;
    FillSets(set, 1, 2, 250, 200);
    const CBox2D area = set.GetDrawingArea();
    ASSERT_NEAR(area.xmax - area.xmin, 400.0, kTol);
    ASSERT_NEAR(area.ymax - area.ymin, 300.0, kTol);
    // The small block ends at 10 + 38.07 = 48.07. From the top the cell would reach down to 310 -
    // 230 = 80 and pass, but centred it spans y = 60 to 260, and 60 less the clearance of 20 is
    // 40, below the block's top.
    const double placeTop = set.GetFrameBox().ymin + set.TitleBlockHeight();
    // The top-left test of the cell passes ...
    ASSERT_GE(area.ymax - (10 + 200 + 20), placeTop);
    const auto start = std::chrono::steady_clock::now();
    // A new sheet would offer the same centred place again, so the layout has to give up with a
    // message instead of adding sheet after sheet.
    EXPECT_EQ(set.LayoutSheets(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(set.SheetEntries.empty());
    ASSERT_EQ(boxes.GetCalls().size(), 1u);
    EXPECT_EQ(boxes.GetCalls()[0].text, AfxLoadString(13045));
}

TEST_F(SheetLayout, SheetOriginsSideBySideOrAllAtZero)
{
    for (const BYTE drawingMode : {BYTE(0), BYTE(1)}) {
        SCOPED_TRACE(int(drawingMode));
        CSchablonenbau set;
        PlainLayout(set, 420, 297);
        set.DrawingSetting.ShowElement[SHOW_FRAME] = 1;
        set.InterfaceSettings.Bytes[IFACE_DRAWING_WITH_VIEWS] = drawingMode;
        // 100 x 100 cells: 3 x 2 per sheet; 8 templates take two sheets.
        FillSets(set, 2, 8, 100, 100);
        ASSERT_EQ(set.LayoutSheets(), 1);
        EXPECT_EQ(set.GetSheetCount(), 4);
        for (const auto& e : set.SheetEntries) {
            SCOPED_TRACE(e->Sheet);
            // Sheets are numbered from 1 through all sets, two to a set here. Sheet 4 has ordinal
            // 1 and set index 1, so its origin is (420, 297): the sheets of a set stand side by
            // side and each set forms its own row. In the drawing mode all origins fall on zero.
            const int ordinal = (e->Sheet - 1) % 2;
            const double x0 = drawingMode ? 0.0 : ordinal * 420.0;
            const double y0 = drawingMode ? 0.0 : e->TemplateIndex * 297.0;
            EXPECT_EQ(e->SheetOrigin, CBox2D(x0, x0 + 420.0, y0, y0 + 297.0));
            EXPECT_EQ(e->TemplateIndex, (e->Sheet - 1) / 2);
        }
        // Every sheet starts with its frame.
        EXPECT_EQ(set.SheetEntries[0]->Template, set.FrameLayer.get());
        EXPECT_EQ(set.SheetEntries[0]->Placement, set.GetFrameBox());
    }
}

TEST_F(SheetLayout, MidSectionBlockAndFirstSheetGrid)
{
    CSchablonenbau set;
    PlainLayout(set, 1189, 841);
    set.DrawingSetting.ShowElement[SHOW_MID_SECTIONS] = 1;
    FillSets(set, 1, 5, 100, 80, 300, 200);
    ASSERT_EQ(set.LayoutSheets(), 1);
    ASSERT_EQ(set.SheetEntries.size(), 6u);
    const CBox2D area = set.GetDrawingArea();
    const CSheetEntry& mid = *set.SheetEntries[0];
    EXPECT_EQ(mid.Template, set.GetMidSection(0));
    EXPECT_NEAR(mid.Placement.xmax - mid.Placement.xmin, 300.0, kTol);
    EXPECT_NEAR(mid.Placement.ymax - mid.Placement.ymin, 200.0, kTol);
    EXPECT_GE(mid.Placement.xmin, area.xmin + 10.0);
    EXPECT_LE(mid.Placement.ymax, area.ymax - 10.0);
    // No template overlaps another or the block, all inside the area.
    for (size_t i = 0; i < set.SheetEntries.size(); ++i) {
        const CBox2D& a = set.SheetEntries[i]->Placement;
        EXPECT_TRUE(area.ContainsBox(a)) << i;
        for (size_t j = i + 1; j < set.SheetEntries.size(); ++j) {
            const CBox2D& b = set.SheetEntries[j]->Placement;
            // No tolerance is needed here, since gaps of 10 mm keep the cells well apart.
            EXPECT_FALSE(a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax) << i << " " << j;
        }
    }
    // The first template stands right of the block, in the top row.
    const CBox2D& first = set.SheetEntries[1]->Placement;
    EXPECT_GT(first.xmin, mid.Placement.xmax);
}

namespace {

// One layout of the property below: the drawing layout's defaults (A1,
// scales 0.5, frame strips, title block) or a plain one.
struct SLayoutCase {
    // With defaults set, the paper size, the gap and the title switch only feed the description;
    // the layout then takes the A1 format and its own settings. The scale, the template sizes and
    // the count apply either way.
    bool defaults;
    double paperW, paperH;
    double scale; // of the mid-section and the sections
    double gap;   // every distance (a negative one counts as none)
    double w, h;  // section template, before the scale
    double mw, mh; // mid-section template, before the scale
    int count;
    bool title;
};

std::string Describe(const SLayoutCase& c)
{
    char text[200];
    // The length is limited to the buffer and the text is always terminated, so an overlong
    // description is cut short instead of overrunning it.
    std::snprintf(text, sizeof text, "%s %gx%g scale %g gap %g cell %gx%g mid %gx%g count %d%s",
                  c.defaults ? "defaults" : "plain", c.paperW, c.paperH, c.scale, c.gap, c.w, c.h, c.mw, c.mh,
                  c.count, c.title ? " title" : "");
    return text;
}

} // namespace

TEST_F(SheetLayout, EveryTemplateLiesInsideTheDrawingArea)
{
    std::vector<SLayoutCase> cases = {
        // A wide mid-section block on a large custom paper: the columns
        // beside it and the rows below it take their gaps in full.
        {false, 1189, 841, 1.0, 10.0, 100, 80, 300, 200, 60, false},
        // The drawing layout's defaults, 40 mm templates drawn at half size.
        {true, 840, 594, 0.5, 5.0, 40, 40, 300, 200, 81, true},
    };
    const std::pair<double, double> papers[] = {{1189, 841}, {840, 594}, {594, 420}, {420, 297}, {297, 210}};
    const std::pair<double, double> cells[] = {{100, 80}, {40, 40}, {23, 61}};
    const std::pair<double, double> mids[] = {{300, 200}, {60, 150}};
    // Five papers, three scales, four gaps, three cells, two mid-sections and the title switch
    // make 720 combinations, 722 with the two cases above.
    for (const auto& [pw, ph] : papers)
        for (const double scale : {0.5, 1.0, 2.0})
            for (const double gap : {-5.0, 0.0, 10.0, 25.0})
                for (const auto& [w, h] : cells)
                    for (const auto& [mw, mh] : mids)
                        for (const bool title : {false, true})
                            cases.push_back({false, pw, ph, scale, gap, w, h, mw, mh, 45, title});
    int laidOut = 0;
    for (const SLayoutCase& c : cases) {
        SCOPED_TRACE(Describe(c));
        CSchablonenbau set;
        if (c.defaults) {
            set.DrawingSetting.PaperFormat = PAPER_FORMAT_A1;
            set.DrawingSetting.ShowElement[SHOW_SECTIONS_AT_POSITION] = 1;
        } else {
            PlainLayout(set, c.paperW, c.paperH);
            // Fills the frame inset as well as the gaps between templates, so the drawing area
            // changes with each gap.
            set.DrawingSetting.Distance.fill(c.gap);
            set.DrawingSetting.ShowElement[SHOW_TITLE_BLOCK] = c.title ? 1 : 0;
        }
        set.DrawingSetting.Scale.fill(c.scale);
        set.DrawingSetting.ShowElement[SHOW_MID_SECTIONS] = 1;
        FillSets(set, 1, c.count, c.w, c.h, c.mw, c.mh);
        boxes.Clear();
        if (set.LayoutSheets() != 1) {
            // Only a template that does not fit may stop the layout.
            EXPECT_EQ(set.SheetEntries.size(), 0u);
            continue;
        }
        ++laidOut;
        const CBox2D area = set.GetDrawingArea();
        std::vector<const CSheetEntry*> placed;
        for (const auto& e : set.SheetEntries) {
            const int kind = e->Template->Kind;
            if (kind == TEMPLATE_MID_SECTION || kind == TEMPLATE_AT_POSITION)
                placed.push_back(e.get());
        }
        // The mid-section and every template once.
        ASSERT_EQ(placed.size(), size_t(c.count) + 1);
        for (size_t i = 0; i < placed.size(); ++i) {
            const CBox2D& a = placed[i]->Placement;
            EXPECT_TRUE(a.xmin >= area.xmin - kTol && a.xmax <= area.xmax + kTol && a.ymin >= area.ymin - kTol &&
                        a.ymax <= area.ymax + kTol)
                << "template " << i << " on sheet " << placed[i]->Sheet << " at " << a.xmin << ".." << a.xmax
                << " x " << a.ymin << ".." << a.ymax << ", area " << area.xmin << ".." << area.xmax << " x "
                << area.ymin << ".." << area.ymax;
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const CBox2D& b = placed[j]->Placement;
                // Placements are relative to their own sheet, so equal coordinates on different
                // sheets are no overlap and the sheet numbers have to agree first.
                EXPECT_FALSE(placed[i]->Sheet == placed[j]->Sheet && a.xmin < b.xmax - kTol && b.xmin < a.xmax - kTol &&
                             a.ymin < b.ymax - kTol && b.ymin < a.ymax - kTol)
                    << "templates " << i << " and " << j << " overlap";
            }
        }
    }
    // Most layouts fit: the property is not met by refusing them.
    EXPECT_GT(laidOut, int(cases.size()) / 2);
}

TEST(SheetViews, KindGroups)
{
    // Lists mostly the ends of each range: 5 to 8 form group 1, 10 to 12 group 5, 15 and 16 group
    // 6, 17 to 22 group 7. The kinds 9, 23 and 255 lie outside the ranges and give 0. Kind 0
    // shares group 2 with 13 and 14.
    const std::pair<int, int> cases[] = {{0, 2},  {1, 3},  {2, 3},  {3, 3},  {4, 4},  {5, 1},  {8, 1},
                                         {9, 0},  {10, 5}, {12, 5}, {13, 2}, {14, 2}, {15, 6}, {16, 6},
                                         {17, 7}, {22, 7}, {23, 0}, {255, 0}};
    for (const auto& [kind, group] : cases) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(TemplateKindGroup(kind), group);
    }
}

TEST_F(SheetLayout, ViewNumbering)
{
    CSchablonenbau set;
    PlainLayout(set, 420, 297);
    set.DrawingSetting.ShowElement[SHOW_FRAME] = 1;
    set.DrawingSetting.ShowElement[SHOW_BORDER] = 1;
    set.DrawingSetting.ShowElement[SHOW_CUT_AND_BEND_MARKS] = 1;
    set.DrawingSetting.ShowElement[SHOW_TITLE_BLOCK] = 1;
    set.DrawingSetting.ShowElement[SHOW_MID_SECTIONS] = 1;
    set.DrawingSetting.Scale = {0.5, 1.0, 1.0};
    FillSets(set, 1, 12, 60, 40, 100, 60);
    ASSERT_EQ(set.LayoutSheets(), 1);
    ASSERT_GE(set.GetSheetCount(), 2);
    // The view numbers are read after this call, which itself needs the entries of a finished
    // layout.
    set.PrepareSheetExport();
    // Per sheet: the four layers share one view, the mid-section has its
    // own, the sections share one.
    std::vector<int> numbers;
    for (const auto& e : set.SheetEntries)
        numbers.push_back(e->ViewNumber);
    ASSERT_GE(numbers.size(), 7u);
    EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.begin() + 6), (std::vector<int>{1, 1, 1, 1, 2, 3}));
    for (size_t i = 0; i < set.SheetEntries.size(); ++i) {
        const CSheetEntry& e = *set.SheetEntries[i];
        if (e.Sheet == 1) {
            EXPECT_EQ(e.ViewNumber, e.Template->Kind >= 5 && e.Template->Kind <= 8 ? 1 : IsMidSectionKind(e.Template->Kind) ? 2 : 3);
        } else {
            // Numbers continue from sheet to sheet instead of starting again: after 1 to 3 on the
            // first sheet the layers of the second get 4 and its sections 5. The set's single
            // mid-section stands on the first sheet, so there is no view for it here.
            EXPECT_EQ(e.ViewNumber, e.Template->Kind >= 5 && e.Template->Kind <= 8 ? 4 : 5);
        }
    }
}

TEST(SheetDrawing, PensColoursAndHatching)
{
    CDrawingSetting setting;
    setting.LineWidth = {0.7, 0.35, 0.25, 0.18};
    setting.HatchOn.fill(1);
    setting.HatchSpacing.fill(5.0);
    CSQuerschnitt t;
    t.Kind = TEMPLATE_AT_POSITION;
    t.AddPart(Box(20, 10), STYLE_HATCHED_OUTLINE);
    t.AddPart(StraightChain(CVertex(0, 0, 0), CVertex(20, 0, 0)), STYLE_CENTRE);
    // The colour is a flag combined with the line style in one word; the cast is needed because
    // the combination is an int.
    t.AddPart(StraightChain(CVertex(0, 1, 0), CVertex(20, 1, 0)), WORD(STYLE_THICK | STYLE_BLUE));
    t.AddPart(StraightChain(CVertex(0, 2, 0), CVertex(20, 2, 0)), WORD(STYLE_THICK | STYLE_RED));
    t.AddPart(StraightChain(CVertex(0, 3, 0), CVertex(20, 3, 0)), WORD(STYLE_THICK | STYLE_GREY));
    const double U = g_SheetUnitsPerMm;
    for (const BOOL printing : {TRUE, FALSE}) {
        SCOPED_TRACE(printing);
        CRecordingDC dc(CDeviceCaps(), printing);
        const double scale[2] = {2.0, 2.0};
        const double extentMin[2] = {0.0, 0.0};
        const double origin[2] = {100.0, 200.0};
        t.Draw(&dc, scale, extentMin, origin, setting, 0, 1.0);
        std::vector<const CDrawRecord*> polylines, lines;
        for (const CDrawRecord& r : dc.GetRecords())
            (r.kind == CDrawRecord::Kind::Polyline ? polylines : lines).push_back(&r);
        ASSERT_EQ(polylines.size(), 5u);
        ASSERT_FALSE(lines.empty()); // the hatching
        for (const CDrawRecord* r : lines) {
            EXPECT_EQ(r->attrs.pen.lopnColor, RGB(0, 0, 0));
            // Widths in millimetres count only when printing, where they are scaled to sheet units
            // and cut to whole numbers. On the screen the width is 0, a hairline.
            EXPECT_EQ(r->attrs.pen.lopnWidth.x, printing ? LONG(0.1 * U) : 0);
        }
        EXPECT_EQ(polylines[0]->attrs.pen.lopnWidth.x, printing ? LONG(0.7 * U) : 0);
        EXPECT_EQ(polylines[0]->attrs.pen.lopnColor, RGB(0, 0, 0));
        EXPECT_EQ(polylines[0]->attrs.bkMode, TRANSPARENT);
        EXPECT_EQ(polylines[1]->attrs.pen.lopnWidth.x, 0); // centre lines: hairline
        EXPECT_EQ(polylines[2]->attrs.pen.lopnColor, RGB(0, 0, 255));
        EXPECT_EQ(polylines[3]->attrs.pen.lopnColor, RGB(255, 0, 0));
        EXPECT_EQ(polylines[4]->attrs.pen.lopnColor, RGB(128, 128, 128));
        // (0, 0) lands on the origin.
        EXPECT_EQ(polylines[1]->points.front().x, 100);
        EXPECT_EQ(polylines[1]->points.front().y, 200);
        // The chain ends at x = 20, which the scale of 2 and the origin of 100 turn into 100 + 2 x
        // 20 = 140.
        EXPECT_EQ(polylines[1]->points.back().x, 140);
    }
    // A spacing of 0 draws no hatching.
    setting.HatchSpacing.fill(0.0);
    CRecordingDC dc;
    const double scale[2] = {1.0, 1.0};
    const double zero[2] = {0.0, 0.0};
    t.Draw(&dc, scale, zero, zero, setting, 0, 1.0);
    for (const CDrawRecord& r : dc.GetRecords())
        EXPECT_EQ(r.kind, CDrawRecord::Kind::Polyline);
}

// A dimension that repeats one already drawn in the picture (the same
// text over an overlapping area) is left out; the same text elsewhere and
// another text at the same place are drawn. Several templates of one
// picture share what was drawn.
TEST(SheetDrawing, RepeatedDimensionTextsAreWrittenOnce)
{
    CDrawingSetting setting;
    // The text shows the distance between the first and the third point, so the radius passed in
    // decides which dimensions count as having the same text.
    auto radius = [](double x, double y, double r) {
        // A radius dimension at (x + r, y) of the circle about (x, y).
        return std::make_unique<CBemRadius>(CVertex(x + r, y, 0), CVertex(x + r + 5, y, 0), CVertex(x, y, 0));
    };
    CSQuerschnitt t;
    t.Kind = TEMPLATE_AT_POSITION;
    t.AddPart(StraightChain(CVertex(0, 0, 0), CVertex(200, 0, 0)), STYLE_THICK);
    t.AddAnnotation(radius(0, 0, 82.8));   // drawn
    t.AddAnnotation(radius(0, 0.3, 82.8)); // a piece of the same arc: left out
    t.AddAnnotation(radius(0, 0, 40.5));   // another text: drawn
    t.AddAnnotation(radius(0, 300, 82.8)); // the same text far away: drawn
    auto texts = [](const CRecordingDC& dc) {
        std::vector<std::string> out;
        for (const CDrawRecord& r : dc.GetRecords())
            if (r.kind == CDrawRecord::Kind::Text)
                out.emplace_back(r.text.GetString());
        return out;
    };
    // The negative y scale turns the drawing upright, as device coordinates grow downwards.
    const double scale[2] = {1.0, -1.0};
    const double zero[2] = {0.0, 0.0};
    const double origin[2] = {400.0, 400.0};
    CRecordingDC dc;
    t.Draw(&dc, scale, zero, origin, setting, 1, 1.0);
    const std::vector<std::string> once = texts(dc);
    EXPECT_EQ(std::count(once.begin(), once.end(), "R82.8"), 2);
    EXPECT_EQ(std::count(once.begin(), once.end(), "R40.5"), 1);

    // Two templates overlaid in one picture: the second's twins go.
    CSQuerschnitt second;
    second.Kind = TEMPLATE_AT_POSITION;
    second.AddPart(StraightChain(CVertex(0, 0, 0), CVertex(200, 0, 0)), STYLE_THICK);
    second.AddAnnotation(radius(0, 0, 82.8));
    second.AddAnnotation(radius(0, 0, 55.5));
    CRecordingDC both;
    // Passing the same list to both calls is what lets the second template know the first one's
    // dimensions. With separate lists its R82.8 would be written as well and the count would be 3
    // instead of 2; R55.5 is new and is written either way.
    std::vector<SDrawnAnnotation> drawn;
    t.Draw(&both, scale, zero, origin, setting, 1, 1.0, &drawn);
    second.Draw(&both, scale, zero, origin, setting, 1, 1.0, &drawn);
    const std::vector<std::string> overlaid = texts(both);
    EXPECT_EQ(std::count(overlaid.begin(), overlaid.end(), "R82.8"), 2);
    EXPECT_EQ(std::count(overlaid.begin(), overlaid.end(), "R55.5"), 1);
}

TEST(SheetDrawing, DrawOnSheetPutsTheExtentsCornerOnThePlacement)
{
    CDrawingSetting setting;
    setting.Scale = {1.0, 1.0, 0.5};
    CSQuerschnitt t;
    t.Kind = TEMPLATE_AT_POSITION;
    t.AddPart(std::make_unique<CCseg>(CBox2D(-10.0, 30.0, 5.0, 25.0)), STYLE_THICK);
    CRecordingDC dc;
    // The extent is 40 x 20, and at the scale of 0.5 it fills this 20 x 10 placement exactly. Its
    // lower left corner (-10, 5) therefore has to land on (12, 7), counted from the offsets 1000
    // and 2000.
    const CBox2D placement(12.0, 32.0, 7.0, 17.0);
    t.DrawOnSheet(&dc, 1000, 90000, 60000, 2000, placement, setting);
    ASSERT_EQ(dc.GetRecords().size(), 1u);
    const double U = g_SheetUnitsPerMm;
    // Takes the smallest coordinates over all points, so the check does not depend on the corner
    // at which the outline starts.
    int xmin = INT32_MAX, ymin = INT32_MAX;
    for (const POINT& p : dc.GetRecords()[0].points) {
        xmin = std::min<int>(xmin, p.x);
        ymin = std::min<int>(ymin, p.y);
    }
    EXPECT_EQ(xmin, int(1000 + U * 12.0));
    EXPECT_EQ(ymin, int(2000 + U * 7.0));
}

TEST_F(SheetLayout, ClearingTheTemplatesDropsTheirPlacements)
{
    CSchablonenbau set;
    PlainLayout(set, 1189, 841);
    FillSets(set, 1, 3, 40, 30);
    ASSERT_EQ(set.LayoutSheets(), 1);
    ASSERT_FALSE(set.SheetEntries.empty());
    // The entries refer to templates that the set owns, so they have to go together with them. The
    // sheet count then falls to 0, and drawing sheet 1 returns 0 without recording anything.
    set.Clear();
    EXPECT_TRUE(set.SheetEntries.empty());
    EXPECT_EQ(set.GetSheetCount(), 0);
    CRecordingDC dc;
    EXPECT_EQ(set.DrawSheet(&dc, 0, 0, 100, 100, 1), 0);
    EXPECT_TRUE(dc.GetRecords().empty());
}
