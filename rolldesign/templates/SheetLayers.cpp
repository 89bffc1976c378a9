// The four layer templates of the drawing sheets.

#include "CSchablonenbau.h"
#include "SheetLayout.h"
#include "TemplateGeometry.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/display/CBem.h"
#include "platform/StringTable.h"
#include "rolldesign/pass/PlanTexts.h"

#include <algorithm>
#include <cmath>

namespace {

// Frame box: the least distance of its left edge from the paper edge for
// papers up to these heights.
constexpr double SMALL_PAPER_HEIGHT = 297.0;
constexpr double SMALL_PAPER_LEFT = 15.0;
constexpr double MEDIUM_PAPER_HEIGHT = 420.0;
constexpr double MEDIUM_PAPER_LEFT = 20.0;
// Width of a frame strip.
constexpr double STRIP = 5.0;
// Punch and fold marks.
constexpr double PUNCH_OFFSET = 1.0;
// The punch line stands at least this far from the paper's left edge, however far left the frame
// begins.
constexpr double PUNCH_MIN_X = 20.0;
constexpr double PUNCH_TOP = 297.0;
// Half of PUNCH_TOP, so the second of the two marks lies at 297.
constexpr double PUNCH_STEP = 148.5;
constexpr int PUNCH_FOLDS = 2;
// Zone texts.
constexpr char ZONE_LETTERS[] = "ABCDEFGHJKLMNOPQ";
// Must match the letters above, which leave out I. ZoneCount returns at most 16, so the letters do
// not repeat along one side.
constexpr int ZONE_LETTER_COUNT = 16;
constexpr double ZONE_TEXT_HEIGHT = 4.0;
constexpr int ZONE_TEXT_ALIGN = 30;
constexpr double ZONE_TEXT_DROP = 1.34;
// Half of STRIP, which puts the zone texts in the middle of their strip.
constexpr double ZONE_TEXT_INSET = 2.5;
// Cut-and-bend marks.
constexpr double FOLD_MARK = 4.0;
constexpr double FOLD_FIRST_MARK = 20.0;
constexpr double FOLD_HEIGHT = 297.0;
constexpr double FOLD_END_TOL = 0.1;
constexpr double DIAGONAL_WIDTH = 105.0;
// Title block.
constexpr double GRID_SMALL_ROW = 4.23;
constexpr double GRID_SMALL_COLUMN = 2.54;
constexpr double GRID_LARGE_ROW = 5.6;
constexpr double GRID_LARGE_COLUMN = 3.6;
// Ten units of the block tables make one row or column: 13 rows reach y = 130 and 9 rows y = 90.
// The 72 columns cover x = 0 to 720, the 51 columns only 210 to 720. A change to the tables' outer
// lines has to be carried over to these counts.
constexpr int BLOCK_ROWS_LARGE = 13;
constexpr int BLOCK_ROWS_SMALL = 9;
constexpr int BLOCK_COLUMNS_WIDE = 72;
constexpr int BLOCK_COLUMNS_NARROW = 51;
constexpr double GRID_DIVISOR = 10.0;
constexpr int TEXT_ALIGN_LEFT = 8;
constexpr int TEXT_ALIGN_CENTRED = 14;

// Joins the points in the given order and does not close the chain; for a closed outline the first
// point must be given again at the end.
std::unique_ptr<CCseg> Polyline(std::initializer_list<CVertex> points)
{
    CVertexArray array;
    for (const CVertex& p : points)
        array.Add(p);
    return std::make_unique<CCseg>(array);
}

std::unique_ptr<CSchablone> NewLayer(int kind, const char* name)
{
    auto layer = std::make_unique<CSchablone>();
    layer->Kind = BYTE(kind);
    layer->Name = name;
    return layer;
}

void AddLine(CSchablone& layer, double x0, double y0, double x1, double y1, WORD style)
{
    layer.AddPart(StraightChain(CVertex(x0, y0, 0.0), CVertex(x1, y1, 0.0)), style);
}

void AddText(CSchablone& layer, double x, double y, const CString& text, double height, int align)
{
    auto bem = std::make_unique<CBemText>(CVertex(x, y, 0.0), align, 0.0, text);
    bem->m_dTextHeight = height;
    layer.AddAnnotation(std::move(bem));
}

struct SLayerGrid {
    double row;
    double column;
};

// The grid sets the size of a cell and is independent of LargeBlock and WideBlock, which set how
// many cells there are.
SLayerGrid GridOf(const CTitleBlock& block)
{
    return block.LargeGrid ? SLayerGrid{GRID_LARGE_ROW, GRID_LARGE_COLUMN} : SLayerGrid{GRID_SMALL_ROW, GRID_SMALL_COLUMN};
}

// Title block lines and texts in grid coordinates.
enum : int { LARGE = 1, WIDE = 2 };
// Lines with flags 0 belong to every form of the block; the others appear only if all their flags
// are met.
struct SBlockLine {
    double x0, y0, x1, y1;
    bool thick;
    int flags;
};
// The basic block fills x 210 to 720 and y 0 to 90. The WIDE part adds x 0 to 210 at its left, the
// LARGE part y 90 to 130 on top, and the corner where both additions meet needs both flags.
const SBlockLine kBlockLines[] = {
    {210, 90, 720, 90, true, 0},   {210, 80, 380, 80, false, 0}, {210, 70, 380, 70, false, 0},
    {210, 60, 380, 60, false, 0},  {210, 50, 380, 50, false, 0}, {210, 40, 720, 40, true, 0},
    {670, 20, 720, 20, false, 0},  {210, 10, 720, 10, false, 0}, {210, 90, 210, 0, true, 0},
    {250, 90, 250, 50, false, 0},  {310, 90, 310, 40, false, 0}, {380, 90, 380, 0, true, 0},
    {550, 10, 550, 0, false, 0},   {670, 40, 670, 10, true, 0},  {210, 130, 720, 130, true, LARGE},
    {380, 115, 720, 115, false, LARGE}, {210, 130, 210, 90, true, LARGE}, {310, 130, 310, 90, false, LARGE},
    {380, 130, 380, 90, true, LARGE},   {580, 130, 580, 115, false, LARGE}, {0, 90, 210, 90, true, WIDE},
    {0, 80, 210, 80, false, WIDE},  {0, 70, 210, 70, false, WIDE}, {0, 60, 210, 60, false, WIDE},
    {0, 50, 210, 50, false, WIDE},  {0, 40, 210, 40, false, WIDE}, {0, 30, 210, 30, false, WIDE},
    {0, 20, 210, 20, false, WIDE},  {0, 10, 210, 10, false, WIDE}, {0, 90, 0, 0, true, WIDE},
    {30, 90, 30, 0, false, WIDE},   {130, 90, 130, 0, false, WIDE}, {180, 90, 180, 0, false, WIDE},
    {0, 130, 210, 130, true, LARGE | WIDE}, {0, 130, 0, 90, true, LARGE | WIDE},
};

// A text: a label (its German id) or an entry of the block.
struct SBlockText {
    UINT label; // 0 for an entry
    int entry;  // CTitleBlock::EText for an entry
    double x, y, height;
    // Chooses between the two alignment codes when the text is added.
    bool centred;
    int flags;
};
// In rows with a label the entry column is not read, so its 0 there does not stand for an entry of
// the block. Positions are in the units of the line table, but heights are final text heights that
// do not grow with the grid.
const SBlockText kBlockTexts[] = {
    {12814, 0, 7, 122, 2.5, false, LARGE | WIDE}, {12810, 0, 215, 122, 2.5, false, LARGE},
    {12806, 0, 315, 122, 2.5, false, LARGE},      {12802, 0, 385, 122, 2.5, false, LARGE},
    {12818, 0, 583, 122, 2.5, false, LARGE},      {12770, 0, 384, 107, 2.5, false, LARGE},
    {12794, 0, 384, 96, 2.5, false, LARGE},       {12774, 0, 583, 107, 2.5, false, LARGE},
    {12766, 0, 256, 82, 2.5, false, 0},           {12778, 0, 316, 82, 2.5, false, 0},
    {12750, 0, 216, 71, 2.5, false, 0},           {12798, 0, 216, 61, 2.5, false, 0},
    {12782, 0, 216, 51, 2.5, false, 0},           {12786, 0, 675, 32, 2.5, false, 0},
    {12790, 0, 703, 11, 2.5, false, 0},           {12822, 0, 5, 1, 2.5, false, WIDE},
    {12754, 0, 40, 1, 2.5, false, WIDE},          {12766, 0, 135, 1, 2.5, false, WIDE},
    {12778, 0, 182, 1, 2.5, false, WIDE},         {IDS_PROGRAM_NAME, 0, 295, 1, 3.0, true, 0},
    {12762, 0, 384, 1, 2.5, false, 0},            {12758, 0, 554, 1, 2.5, false, 0},
    {0, CTitleBlock::DrawnBy, 316, 71, 3.0, false, 0},
    {0, CTitleBlock::Title1, 550, 66, 7.0, true, 0},
    {0, CTitleBlock::Title2, 550, 46, 7.0, true, 0},
    {0, CTitleBlock::Company1, 295, 25, 4.5, true, 0},
    {0, CTitleBlock::Company2, 295, 13, 4.5, true, 0},
    {0, CTitleBlock::DrawingNumber, 525, 16, 7.0, true, 0},
    {0, CTitleBlock::Sheet, 695, 21, 4.0, true, 0},
    {0, CTitleBlock::ReplacementFor, 444, 1, 3.0, false, 0},
    {0, CTitleBlock::ReplacedBy, 612, 1, 3.0, false, 0},
    {0, CTitleBlock::Usage, 105, 99, 7.0, true, LARGE | WIDE},
    {0, CTitleBlock::Tolerance, 260, 100, 4.0, true, LARGE},
    {0, CTitleBlock::Finish, 345, 100, 4.0, true, LARGE},
    {0, CTitleBlock::ScaleText, 440, 118, 4.0, false, LARGE},
    {0, CTitleBlock::Weight, 630, 118, 4.0, false, LARGE},
    {0, CTitleBlock::Material, 485, 103, 4.0, false, LARGE},
    {0, CTitleBlock::PartNumber, 450, 92, 4.0, false, LARGE},
    {0, CTitleBlock::DieNumber, 586, 92, 4.0, false, LARGE},
    {0, CTitleBlock::Date, 255, 71, 3.0, false, 0},
};
// Company1 alone: lower and larger.
constexpr double COMPANY_ALONE_Y = 16.0;
constexpr double COMPANY_ALONE_HEIGHT = 7.0;
// The date's cell ends at the line x = 310; its text keeps the same five
// units from that line as from the line at its left (250).
constexpr double DATE_TEXT_RIGHT = 305.0;

// The height at which a text fits a width (its box as the annotation
// measures it): the given height, or a smaller one for a longer text.
double FittingTextHeight(const CString& text, double height, double width)
{
    // The needed width grows in proportion to the height, so one division gives the exact fit.
    // Example: a text of height 3 that needs 100 where 50 is available comes out at 1.5. A text
    // that fits is not enlarged, and the second test keeps an empty text from dividing by zero.
    const double needed = BEM_CHAR_WIDTH * BemCharCount(text) * height;
    return needed > width && needed > 0.0 ? height * width / needed : height;
}

bool Included(int flags, const CTitleBlock& block)
{
    // With LARGE | WIDE both conditions must hold, so a block that is only large or only wide
    // leaves the item out.
    return (!(flags & LARGE) || block.LargeBlock) && (!(flags & WIDE) || block.WideBlock);
}

// The labels of the program's own languages.
struct SLabel {
    UINT id;
    const char* german;
    const char* english;
};
// Each label id used in kBlockTexts, apart from the program name, needs a row here; without one
// its German and English text would be empty.
const SLabel kLabels[] = {
    {12814, "(Verwendungsbereich)", "(Useage)"},
    {12810, "(Zul. Abweichung)", "(Limit Tol.)"},
    {12806, "(Oberfläche)", "(Finish)"},
    {12802, "Maßstab", "Scale"},
    {12818, "(Gewicht)", "(Weight)"},
    {12770, "(Werkstoff, Halbzeug)", "(Material, Semiproduct)"},
    {12794, "(Rohteil-Nr.)", "(Blank-no.)"},
    {12774, "(Gesenk-Nr.)", "(Die-no.)"},
    {12766, "Datum", "Date"},
    {12778, "Name", "Name"},
    {12750, "Bear.", "Dr. by"},
    {12798, "Gepr.", "Ck. by"},
    {12782, "Norm", "Norm"},
    {12786, "Blatt", "Page"},
    {12790, "Bl.", "Ps."},
    {12822, "Zust.", "Org."},
    {12754, "Änderung", "Change"},
    {12762, "(Ersatz für:)", "(Change for)"},
    {12758, "(Ersatz d.:)", "(Change by)"},
};
// The label ids lie at least four apart, so German id + 2 and + 3 do not run into the next label.
// Example: 12814 leads to 12816 for French and 12817 for Chinese.
constexpr UINT FRENCH_LABEL_OFFSET = 2;
constexpr UINT CHINESE_LABEL_OFFSET = 3;

} // namespace

// The limits are inclusive: 297 gives 6 zones, anything just above it 8. The extent passed in is
// that of the drawing area, which is smaller than the paper.
int ZoneCount(double extent)
{
    if (extent <= 210.0)
        return 4;
    if (extent <= 297.0)
        return 6;
    if (extent <= 594.0)
        return 8;
    if (extent <= 840.0)
        return 12;
    return 16;
}

// Returns the x positions of the folds, not sorted from left to right. Widths below 250 need none.
std::vector<double> VerticalFolds(double xmin, double xmax)
{
    constexpr double NARROW = 250.0;
    constexpr double MEDIUM = 421.0;
    constexpr double WIDE_PAPER = 594.1;
    constexpr double FIRST_FOLD = 210.0;
    constexpr double PANEL = 190.0;
    constexpr double TWO_PANELS = 380.0;
    constexpr double EDGE = 20.0;
    const double w = xmax - xmin;
    std::vector<double> folds;
    if (w < NARROW)
        return folds;
    if (w < MEDIUM) {
        // The last panel is 190 wide, and the rest, counted from 20 right of the left edge, is
        // halved. Example: 0 to 420 gives folds at 125 and 230.
        folds = {(xmin + EDGE + xmax - PANEL) / 2.0, xmax - PANEL};
        return folds;
    }
    if (w < WIDE_PAPER) {
        const double x1 = xmin + FIRST_FOLD;
        // The first panel is 210 wide and the rest is halved. Example: 0 to 594 gives folds at 210
        // and 402.
        folds = {x1, (x1 + xmax) / 2.0};
        return folds;
    }
    const double l = xmin + FIRST_FOLD;
    double o = xmax - l;
    // Takes panels of 190 off the right side until at most two panels' width remains beside the
    // first 210, and one more if their number is odd. The loop thus ends with an even number of
    // them. Example: 0 to 841 leaves 631, then 441, then 251, with folds at 651 and 461.
    while (o > TWO_PANELS || (o > PANEL && folds.size() % 2 == 1)) {
        o -= PANEL;
        folds.push_back(l + o);
    }
    // Halves what remains between the first panel and the last fold set. In the example of 841
    // this is (210 + 461) / 2 = 335.5, followed by the fold at 210.
    folds.push_back((l + (folds.empty() ? xmax : folds.back())) / 2.0);
    folds.push_back(l);
    return folds;
}

CString TitleBlockLabel(UINT germanId, int language)
{
    // The program name has no variants by language, so it must be caught before an offset is added
    // to its id.
    if (germanId == IDS_PROGRAM_NAME)
        return AfxLoadString(germanId);
    if (language == TITLE_LANGUAGE_FRENCH)
        return AfxLoadString(germanId + FRENCH_LABEL_OFFSET);
    if (language == TITLE_LANGUAGE_CHINESE)
        return AfxLoadString(germanId + CHINESE_LABEL_OFFSET);
    for (const SLabel& label : kLabels) {
        // A language that is neither French, Chinese nor German gets the English text.
        if (label.id == germanId)
            return CString(language == TITLE_LANGUAGE_GERMAN ? label.german : label.english);
    }
    return CString();
}

CBox2D CSchablonenbau::GetFrameBox() const
{
    const CDrawingSetting& d = DrawingSetting;
    const double inset = d.Distance[DISTANCE_FRAME_INSET];
    // Uses the stored paper size, which is why the Build methods call UpdatePaperSize first. The
    // box takes its limits in the order xmin, xmax, ymin, ymax.
    CBox2D box(inset, d.PaperWidth - inset, inset, d.PaperHeight - inset);
    // Only the left edge is widened, and only if the inset is smaller. Example: an inset of 10
    // gives a left edge of 15 on paper 297 high, 20 on paper 420 high and 10 on anything higher.
    if (d.PaperHeight <= SMALL_PAPER_HEIGHT)
        box.xmin = std::max(box.xmin, SMALL_PAPER_LEFT);
    else if (d.PaperHeight <= MEDIUM_PAPER_HEIGHT)
        box.xmin = std::max(box.xmin, MEDIUM_PAPER_LEFT);
    return box;
}

CBox2D CSchablonenbau::GetDrawingArea() const
{
    const auto& f = DrawingSetting.FrameFlags;
    // The margin strip counts only with the value 1 and then takes a strip off all four sides. For
    // a single side any nonzero flag takes the strip, while BuildFrameLayer letters or numbers it
    // only if the flag is exactly 1.
    const bool all = f[FRAME_MARGIN_STRIP] == 1;
    CBox2D area = GetFrameBox();
    if (all || f[FRAME_ZONES_LEFT])
        area.xmin += STRIP;
    if (all || f[FRAME_ZONES_RIGHT])
        area.xmax -= STRIP;
    if (all || f[FRAME_ZONES_TOP])
        area.ymax -= STRIP;
    if (all || f[FRAME_ZONES_BOTTOM])
        area.ymin += STRIP;
    return area;
}

double CSchablonenbau::TitleBlockWidth() const
{
    // Example: a wide block on the small grid is 72 * 2.54 = 182.88 wide, a narrow one 51 * 2.54 =
    // 129.54.
    return (TitleBlock.WideBlock ? BLOCK_COLUMNS_WIDE : BLOCK_COLUMNS_NARROW) * GridOf(TitleBlock).column;
}

double CSchablonenbau::TitleBlockHeight() const
{
    // Example: 9 rows of the small grid are 38.07 high, 13 rows of the large grid 72.8.
    return (TitleBlock.LargeBlock ? BLOCK_ROWS_LARGE : BLOCK_ROWS_SMALL) * GridOf(TitleBlock).row;
}

void CSchablonenbau::BuildFrameLayer()
{
    // Must come first: the frame, the drawing area and everything below are derived from the paper
    // size.
    DrawingSetting.UpdatePaperSize();
    auto layer = NewLayer(TEMPLATE_LAYER_FRAME, "FRAME");
    const CDrawingSetting& d = DrawingSetting;
    const CBox2D frame = GetFrameBox();
    const CBox2D area = GetDrawingArea();
    layer->AddPart(std::make_unique<CCseg>(frame), STYLE_THICK);

    if (d.FrameFlags[FRAME_PUNCH_MARKS]) {
        // Example: a frame edge at 15 puts the line at 20, an edge at 20 puts it at 21.
        const double x = std::max(frame.xmin + PUNCH_OFFSET, PUNCH_MIN_X);
        AddLine(*layer, x, frame.ymin, x, std::min(area.ymax, PUNCH_TOP), STYLE_THIN_LINE);
        for (int i = 1; i <= PUNCH_FOLDS; ++i) {
            // A mark at or above the top of the drawing area is left out, so low paper gets only
            // the one at 148.5, or none.
            if (area.ymax > PUNCH_STEP * i)
                AddLine(*layer, frame.xmin, PUNCH_STEP * i, x, PUNCH_STEP * i, STYLE_THIN_LINE);
        }
    }

    const bool title = d.ShowElement[SHOW_TITLE_BLOCK] != 0;
    const double blockLeft = frame.xmax - TitleBlockWidth();
    const double blockTop = frame.ymin + TitleBlockHeight();
    // With a title block the inner line starts at the block's left side and ends at its top,
    // leaving the corner to the block's own lines. Without one, both ends run on to the frame.
    const double x0 = title ? blockLeft : frame.xmax;
    const double y0 = title ? blockTop : frame.ymin;
    layer->AddPart(Polyline({CVertex(x0, area.ymin, 0.0), CVertex(area.xmin, area.ymin, 0.0),
                             CVertex(area.xmin, area.ymax, 0.0), CVertex(area.xmax, area.ymax, 0.0),
                             CVertex(area.xmax, y0, 0.0)}),
                   STYLE_THIN_LINE);

    // Example: an area 390 wide has 8 zones of 48.75 each.
    const int columns = ZoneCount(area.xmax - area.xmin);
    const int rows = ZoneCount(area.ymax - area.ymin);
    const double zw = (area.xmax - area.xmin) / columns;
    const double zh = (area.ymax - area.ymin) / rows;
    const auto letter = [](int i) { return CString(std::string(1, ZONE_LETTERS[i % ZONE_LETTER_COUNT]).c_str()); };
    const auto number = [](int i) {
        CString s;
        s.Format("%d", i + 1);
        return s;
    };
    // Takes the centre of the zone and lowers the text by a fixed amount, so callers need not
    // correct y.
    const auto text = [&](double x, double y, const CString& s) {
        AddText(*layer, x, y - ZONE_TEXT_DROP, s, ZONE_TEXT_HEIGHT, ZONE_TEXT_ALIGN);
    };
    // Letters run from the bottom up and numbers from right to left, so both begin at the lower
    // right corner. Zone 0 has no dividing line, because its outer edge is already the edge of the
    // area.
    if (d.FrameFlags[FRAME_ZONES_LEFT] == 1) {
        for (int j = 0; j < rows; ++j) {
            text(area.xmin - ZONE_TEXT_INSET, area.ymin + (j + 0.5) * zh, letter(j));
            if (j > 0)
                AddLine(*layer, area.xmin - STRIP, area.ymin + j * zh, area.xmin, area.ymin + j * zh, STYLE_THIN_LINE);
        }
    }
    if (d.FrameFlags[FRAME_ZONES_TOP] == 1) {
        for (int j = 0; j < columns; ++j) {
            text(area.xmax - (j + 0.5) * zw, area.ymax + ZONE_TEXT_INSET, number(j));
            if (j > 0)
                AddLine(*layer, area.xmax - j * zw, area.ymax, area.xmax - j * zw, area.ymax + STRIP, STYLE_THIN_LINE);
        }
    }
    if (d.FrameFlags[FRAME_ZONES_RIGHT] == 1) {
        for (int j = 0; j < rows; ++j) {
            const double y = area.ymin + j * zh;
            // A zone whose lower edge lies below the block's top is skipped whole, text and line.
            // The index goes on counting, so letters stay level with those at the left. Example:
            // with zones 50 high from y = 0 and a block top at 60, the first text is C at 100.
            if (title && y < blockTop)
                continue;
            text(area.xmax + ZONE_TEXT_INSET, y + 0.5 * zh, letter(j));
            if (j > 0)
                AddLine(*layer, area.xmax, y, area.xmax + STRIP, y, STYLE_THIN_LINE);
        }
    }
    if (d.FrameFlags[FRAME_ZONES_BOTTOM] == 1) {
        for (int j = 0; j < columns; ++j) {
            const double right = area.xmax - j * zw;
            // The same for columns: numbering starts at the right, so the skipped ones are the low
            // numbers, and the first number shown still matches the one at the top.
            if (title && right > blockLeft)
                continue;
            text(right - 0.5 * zw, area.ymin - ZONE_TEXT_INSET, number(j));
            if (j > 0)
                AddLine(*layer, right, area.ymin - STRIP, right, area.ymin, STYLE_THIN_LINE);
        }
    }
    // The member is replaced only once the new layer is complete; the former layer is released
    // here.
    FrameLayer = std::move(layer);
}

void CSchablonenbau::BuildBorderLayer()
{
    DrawingSetting.UpdatePaperSize();
    auto layer = NewLayer(TEMPLATE_LAYER_BORDER, "BORDER");
    layer->AddPart(std::make_unique<CCseg>(GetPaperBox()), STYLE_HIDDEN);
    const CBox2D area = GetDrawingArea();
    if (DrawingSetting.ShowElement[SHOW_TITLE_BLOCK]) {
        const CBox2D frame = GetFrameBox();
        const double left = frame.xmax - TitleBlockWidth();
        const double top = frame.ymin + TitleBlockHeight();
        // The drawing area with the title block's corner cut out: six corners, with the first
        // point repeated to close the chain.
        layer->AddPart(Polyline({CVertex(area.xmin, area.ymax, 0.0), CVertex(area.xmax, area.ymax, 0.0),
                                 CVertex(area.xmax, top, 0.0), CVertex(left, top, 0.0), CVertex(left, area.ymin, 0.0),
                                 CVertex(area.xmin, area.ymin, 0.0), CVertex(area.xmin, area.ymax, 0.0)}),
                       STYLE_HIDDEN);
    } else {
        layer->AddPart(std::make_unique<CCseg>(area), STYLE_HIDDEN);
    }
    BorderLayer = std::move(layer);
}

void CSchablonenbau::BuildCutAndBendLayer()
{
    DrawingSetting.UpdatePaperSize();
    auto layer = NewLayer(TEMPLATE_LAYER_CUT_AND_BEND, "CUTANDBEND");
    // The frame box grown by one strip on each side. Folds and marks are measured from this box,
    // not from the paper edge.
    CBox2D B = GetFrameBox();
    B.xmin -= STRIP;
    B.xmax += STRIP;
    B.ymin -= STRIP;
    B.ymax += STRIP;
    layer->AddPart(std::make_unique<CCseg>(B), STYLE_THIN_LINE);
    const std::vector<double> folds = VerticalFolds(B.xmin, B.xmax);
    for (const double x : folds) {
        AddLine(*layer, x, B.ymin, x, B.ymin + FOLD_MARK, STYLE_THIN_LINE);
        AddLine(*layer, x, B.ymax - FOLD_MARK, x, B.ymax, STYLE_THIN_LINE);
    }
    // An extra mark 20 from the left edge, drawn only if the sheet is folded at all.
    if (!folds.empty())
        AddLine(*layer, B.xmin + FOLD_FIRST_MARK, B.ymin, B.xmin + FOLD_FIRST_MARK, B.ymin + FOLD_MARK,
                STYLE_THIN_LINE);
    // Horizontal folds every 297 from the bottom. The tolerance suppresses a mark that would fall
    // on the top edge. Example: at a height of 594 the fold at 297 is marked and the one at 594 is
    // not.
    for (double y = B.ymin + FOLD_HEIGHT; B.ymax > y + FOLD_END_TOL; y += FOLD_HEIGHT) {
        AddLine(*layer, B.xmin, y, B.xmin + FOLD_MARK, y, STYLE_THIN_LINE);
        AddLine(*layer, B.xmax - FOLD_MARK, y, B.xmax, y, STYLE_THIN_LINE);
    }
    if (B.ymax - B.ymin > FOLD_HEIGHT) {
        const CVertex a(B.xmin, B.ymin + FOLD_HEIGHT, 0.0);
        const CVertex b(B.xmin + DIAGONAL_WIDTH, B.ymax, 0.0);
        // The height test above makes b higher than a, and b lies 105 to the right, so the slope
        // is positive and can be divided by below.
        const double slope = (b.y - a.y) / (b.x - a.x);
        const double xCut = B.xmin + STRIP;
        const double yCut = B.ymax - STRIP;
        // Only the two ends of the diagonal are drawn, so that it does not cross the drawing.
        // Example: for a box from (0,0) with height 594 the slope is about 2.83; the first piece
        // goes from (0,297) to (5,311.1), the second from (103.2,589) to (105,594).
        AddLine(*layer, a.x, a.y, xCut, a.y + slope * (xCut - a.x), STYLE_THIN_LINE);
        AddLine(*layer, a.x + (yCut - a.y) / slope, yCut, b.x, b.y, STYLE_THIN_LINE);
    }
    CutAndBendLayer = std::move(layer);
}

void CSchablonenbau::BuildTitleBlockLayer()
{
    DrawingSetting.UpdatePaperSize();
    auto layer = NewLayer(TEMPLATE_LAYER_TITLE_BLOCK, "TITLEBLOCK");
    const CTitleBlock& block = TitleBlock;
    const SLayerGrid grid = GridOf(block);
    // Scales table units to paper size. Nothing is shifted, so a narrow block begins at x = 210 *
    // sx, which is 53.34 on the small grid, and not at 0; whoever places the layer has to allow
    // for that.
    const double sx = grid.column / GRID_DIVISOR;
    const double sy = grid.row / GRID_DIVISOR;
    for (const SBlockLine& line : kBlockLines) {
        if (Included(line.flags, block))
            AddLine(*layer, line.x0 * sx, line.y0 * sy, line.x1 * sx, line.y1 * sy,
                    line.thick ? STYLE_THICK : STYLE_THIN_LINE);
    }
    // With the second company line empty, the first takes over the room of both: y 16 instead of
    // 25 and height 7 instead of 4.5.
    const bool companyAlone = block.Texts[CTitleBlock::Company2].IsEmpty();
    for (const SBlockText& t : kBlockTexts) {
        if (!Included(t.flags, block))
            continue;
        double y = t.y;
        double height = t.height;
        if (t.label == 0 && t.entry == CTitleBlock::Company1 && companyAlone) {
            y = COMPANY_ALONE_Y;
            height = COMPANY_ALONE_HEIGHT;
        }
        // A nonzero label wins; otherwise the entry index picks the text from the block.
        const CString text = t.label ? TitleBlockLabel(t.label, block.Language) : block.Texts[size_t(t.entry)];
        // A date (with the time of an older design) must not run over the
        // name beside it: it is made smaller until it fits its cell.
        if (t.label == 0 && t.entry == CTitleBlock::Date)
            height = FittingTextHeight(text, height, (DATE_TEXT_RIGHT - t.x) * sx);
        // Positions follow the grid but the height does not, so the same text is equally high on
        // both grids.
        AddText(*layer, t.x * sx, y * sy, text, height, t.centred ? TEXT_ALIGN_CENTRED : TEXT_ALIGN_LEFT);
    }
    TitleBlockLayer = std::move(layer);
}
