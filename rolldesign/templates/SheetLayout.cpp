// Placing the templates of a construction set on drawing sheets.

#include "CSchablonenbau.h"
#include "SheetLayout.h"

#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Whether the drawing layout shows the cross-section templates of a kind.
bool SectionKindShown(const CDrawingSetting& d, int kind)
{
    // A kind is hidden only by the switch of its own group, so a kind in none of the three groups
    // counts as shown.
    return !((IsPositionKind(kind) && !d.ShowElement[SHOW_SECTIONS_AT_POSITION]) ||
             (IsEndStationKind(kind) && !d.ShowElement[SHOW_SECTIONS_AT_END]) ||
             (IsMidWayKind(kind) && !d.ShowElement[SHOW_SECTIONS_BETWEEN]));
}

// The placement of one set: what it needs and the grids.
struct SGrid {
    int cols = 0, rows = 0;
    // Gaps, not pitches: neighbouring cells lie a gap plus a cell size apart, and the same gap
    // stands before the first and after the last cell.
    double dx = 0.0, dy = 0.0;
};

struct SLayoutError {
    UINT id;
};

double Width(const CBox2D& b) { return b.xmax - b.xmin; }
double Height(const CBox2D& b) { return b.ymax - b.ymin; }

} // namespace

int TemplateKindGroup(int kind)
{
    // The range tests rely on the numeric order of the kinds, so renumbering them moves templates
    // to another group without any error.
    if (kind >= TEMPLATE_AT_POSITION && kind <= TEMPLATE_MID_WAY)
        return 3;
    if (kind == TEMPLATE_KIND_4)
        return 4;
    if (kind >= TEMPLATE_LAYER_FRAME && kind <= TEMPLATE_LAYER_TITLE_BLOCK)
        return 1;
    if (kind >= TEMPLATE_MONITOR_TURNED && kind <= TEMPLATE_MONITOR_CORNERS)
        return 5;
    if (kind == 15 || kind == 16)
        return 6;
    if (kind >= TEMPLATE_AT_POSITION_A && kind <= TEMPLATE_MID_WAY_B)
        return 7;
    if (IsMidSectionKind(kind))
        return 2;
    return 0;
}

void CSchablonenbau::ClearSheetEntries() { SheetEntries.clear(); }

// Drops the entries of the sets already placed as well, so a failure leaves no half-finished
// layout. The 0 is the failure result that LayoutSheets passes straight on.
int CSchablonenbau::ReportLayoutError(UINT id)
{
    MessageBeep(MB_OK);
    AfxMessageBox(id, MB_OK);
    ClearSheetEntries();
    return 0;
}

// The entry borrows the template: one layer is entered again on every sheet, so the entries must
// go before the layers or sections they point to. TemplateIndex receives the index of the set, not
// of a template within it.
void CSchablonenbau::AddSheetEntry(int sheet, int set, CSchablone* t, const CBox2D& placement)
{
    auto entry = std::make_unique<CSheetEntry>();
    entry->Sheet = sheet;
    entry->TemplateIndex = set;
    entry->Placement = placement;
    entry->Template = t;
    SheetEntries.push_back(std::move(entry));
}

// Works set by set: measure the mid-section and the largest section, derive the grids, mark the
// slots to place, then fill sheets and open new ones as they run out. Returns 0 after a reported
// failure, otherwise 1.
int CSchablonenbau::LayoutSheets()
{
    // The old entries point to layers that are about to be built again, so they are cleared first.
    ClearSheetEntries();
    DrawingSetting.UpdatePaperSize();
    BuildFrameLayer();
    BuildBorderLayer();
    BuildCutAndBendLayer();
    BuildTitleBlockLayer();
    // Without built templates the four layers are still renewed, and the empty list of entries
    // counts as success.
    if (!Built)
        return 1;

    const CDrawingSetting& d = DrawingSetting;
    const CBox2D frame = GetFrameBox();
    const CBox2D paper = GetPaperBox();
    const CBox2D cutBox = CutAndBendLayer->GetBoundingBox(1, 1.0);
    const CBox2D blockBox = TitleBlockLayer->GetBoundingBox(1, 1.0);
    // The title block is moved into the lower right corner of the frame; only its size is taken
    // from its own box.
    const CBox2D place(frame.xmax - Width(blockBox), frame.xmax, frame.ymin, frame.ymin + Height(blockBox));
    const CBox2D area = GetDrawingArea();
    const double W = Width(area);
    const double H = Height(area);
    const bool title = d.ShowElement[SHOW_TITLE_BLOCK] != 0;
    const double aboveTitle = d.Distance[DISTANCE_ABOVE_TITLE];
    const double leftOfTitle = d.Distance[DISTANCE_LEFT_OF_TITLE];
    // A cell (or block) of this size at the top left reaches into the
    // title block's clearance.
    const auto hitsTitle = [&](double w, double h, double g) {
        // Both directions must collide: the right edge with its clearance passes the left side of
        // the block, and the lower edge with its clearance falls below its top. The clearance is
        // the larger of the gap and the distance set for the title block.
        return title && w + area.xmin + g + std::max(g, leftOfTitle) > place.xmin &&
               area.ymax - (g + h + std::max(g, aboveTitle)) < place.ymax;
    };
    const auto cellRefused = [&](double x, double yTop, double wS, double hS) {
        // The same test for a cell anywhere on the sheet, with the title block's own distances
        // alone. The comparisons are strict, so a cell that just touches the clearance is
        // accepted.
        return title && x + wS > place.xmin - leftOfTitle && yTop - hS < place.ymax + aboveTitle;
    };

    // Runs on through the sets, so sheet numbers are unique in the whole layout; the first sheet
    // is 1, and a set that is skipped uses no number.
    int sheet = 0;
    for (int s = 0; s < GetMidSectionCount(); ++s) {
        if (s < LAYOUT_SWITCHED_SETS && !d.ShowElement[size_t(SHOW_TEMPLATE_SET_1 + s)])
            continue;
        const int n = CountTemplatesOf(s);
        int endStations = 0;
        for (int k = 1; k <= n; ++k)
            endStations += IsEndStationKind(FindTemplate(s, k)->Kind) ? 1 : 0;
        // Repeats are stored as indices into the sections of all sets; this offset turns them into
        // slots of the present set.
        const int first = FirstIndexOf(s);
        // A negative gap would let templates overlap and leave the area.
        const double gM = std::max(0.0, d.Distance[DISTANCE_MID_SECTION]);
        const double gS = std::max(0.0, d.Distance[DISTANCE_SECTIONS]);

        const bool showMid = d.ShowElement[SHOW_MID_SECTIONS] != 0;
        CSchablone* mid = GetMidSection(s);
        double wM = 0.0, hM = 0.0;
        if (showMid) {
            if (mid->GetPartCount() == 0)
                return ReportLayoutError(IDS_LAYOUT_MID_SECTION_TOO_SMALL);
            const double scale = d.Scale[0];
            const CBox2D e = mid->GetBoundingBox(1, scale);
            // The box is in the template's own units; multiplied by the scale it becomes paper
            // millimetres, comparable with the drawing area.
            wM = Width(e) * scale;
            hM = Height(e) * scale;
            if (wM < LAYOUT_MIN_TEMPLATE_SIZE || hM < LAYOUT_MIN_TEMPLATE_SIZE)
                return ReportLayoutError(IDS_LAYOUT_MID_SECTION_TOO_SMALL);
            if (2 * gM + wM > W || 2 * gM + hM > H)
                return ReportLayoutError(IDS_LAYOUT_MID_SECTION_TOO_LARGE);
            if (hitsTitle(wM, hM, gM))
                return ReportLayoutError(IDS_LAYOUT_MID_SECTION_HITS_TITLE);
        }

        const bool showSections = n > 0 && (d.ShowElement[SHOW_SECTIONS_AT_POSITION] ||
                                            d.ShowElement[SHOW_SECTIONS_AT_END] ||
                                            d.ShowElement[SHOW_SECTIONS_BETWEEN]);
        double wS = 0.0, hS = 0.0;
        if (showSections) {
            // BuildSet numbers the pairs of mid-way and end-station sections first, so the first
            // section at a position follows them: with 3 end stations the pairs take 1 to 6 and
            // this is 7. It gives the starting cell size whether or not its kind is shown.
            const CSchablone* cell = FindTemplate(s, 2 * endStations + 1);
            if (!cell || cell->GetPartCount() == 0)
                return ReportLayoutError(IDS_LAYOUT_SECTION_TOO_SMALL);
            const double scale = d.Scale[2];
            const CBox2D e = cell->GetBoundingBox(1, scale);
            wS = Width(e) * scale;
            hS = Height(e) * scale;
            if (wS < LAYOUT_MIN_TEMPLATE_SIZE || hS < LAYOUT_MIN_TEMPLATE_SIZE)
                return ReportLayoutError(IDS_LAYOUT_SECTION_TOO_SMALL);
            // Every cell holds the largest template of the set that is
            // shown: a deeper groove further along, or a text moved clear,
            // would reach over its neighbours or the frame.
            for (int t = 1; t <= n; ++t) {
                const CSchablone* tpl = FindTemplate(s, t);
                if (!tpl || tpl == cell || tpl->GetPartCount() == 0 || !SectionKindShown(d, tpl->Kind))
                    continue;
                const CBox2D te = tpl->GetBoundingBox(1, scale);
                wS = std::max(wS, Width(te) * scale);
                hS = std::max(hS, Height(te) * scale);
            }
            // Passing this test also means that the full-sheet grid below has room for at least
            // one column and one row.
            if (2 * gS + wS > W || 2 * gS + hS > H)
                return ReportLayoutError(IDS_LAYOUT_SECTION_TOO_LARGE);
            if (hitsTitle(wS, hS, gS))
                return ReportLayoutError(IDS_LAYOUT_SECTION_HITS_TITLE);
        }

        // The full-sheet grid.
        SGrid full;
        if (showSections) {
            // As many columns as fit with a gap gS on both sides of each; the spare width then
            // widens the gaps evenly. With W 400, wS 90 and gS 10 that is floor(390 / 100) = 3
            // columns, and dx = (400 - 270) / 4 = 32.5.
            full.cols = std::max(0, int(std::floor((W - gS) / (gS + wS))));
            full.rows = std::max(0, int(std::floor((H - gS) / (gS + hS))));
            full.dx = (W - full.cols * wS) / (full.cols + 1);
            full.dy = (H - full.rows * hS) / (full.rows + 1);
        }
        // The first sheet around the mid-section block.
        int cR = 0, rB = 0, cL = full.cols, rT = full.rows;
        double fR = 0.0, fB = 0.0, fL = full.dx, fT = full.dy;
        double gapX = gM, gapY = gM;
        if (showMid && showSections) {
            // Takes off the block, its left gap and the gap to the first column; each column then
            // needs wS plus a gap gS after it. With W 400, wM 150, wS 90 and both gaps 10, W1 is
            // 230, cR is 2 and fR is 50 / 4 + 10 = 22.5.
            const double W1 = W - wM - gM - std::max(gM, gS);
            cR = std::max(0, int(std::floor(W1 / (gS + wS))));
            fR = (W1 - cR * wS) / (cR + 2) + gS;
            // The gap above adds gS to an even share of the spare width, so
            // the columns may reach beyond the width the block leaves with
            // its least gaps: then the gap shrinks to an even share of that
            // width, each column followed by its gap (it stays at least gS,
            // as cR columns with gaps gS fit by the choice of cR).
            if (cR > 0 && cR * wS + (cR - 1) * fR > W - wM - 2 * gM)
                fR = (W - wM - 2 * gM) / cR - wS;
            // The width left of the right-hand columns is shared out like a sheet of its own. In
            // the example above W2 is 400 - 225 = 175, which gives one column with gaps fL of
            // 42.5.
            const double W2 = W - (wS + fR) * cR;
            cL = std::max(0, int(std::floor((W2 - gS) / (gS + wS))));
            fL = (W2 - cL * wS) / (cL + 1);
            const double H1 = H - hM - gM - std::max(gM, gS);
            rB = std::max(0, int(std::floor(H1 / (gS + hS))));
            fB = (H1 - rB * hS) / (rB + 2) + gS;
            // The rows below the block, as the columns beside it.
            if (rB > 0 && rB * hS + (rB - 1) * fB > H - hM - 2 * gM)
                fB = (H - hM - 2 * gM) / rB - hS;
            const double H2 = H - (hS + fB) * rB;
            rT = std::max(0, int(std::floor((H2 - gS) / (gS + hS))));
            fT = (H2 - rT * hS) / (rT + 1);
        }
        if (showMid) {
            // Centres the block in the space the columns and rows leave, but never closer than gM.
            // In the example gapX is (400 - 150 - 225) / 2 = 12.5. With no sections shown wS and
            // cR are 0, and the block stands in the middle of the area.
            gapX = std::max(gM, (W - wM - (wS + fR) * cR) / 2.0);
            gapY = std::max(gM, (H - hM - (hS + fB) * rB) / 2.0);
        }
        // The block with its gaps on both sides: the right-hand columns start at bw and the lower
        // rows at bh, 175 for bw in the example.
        const double bw = showMid ? 2 * gapX + wM : 0.0;
        const double bh = showMid ? 2 * gapY + hM : 0.0;

        // The slots to place: a repeated outline once, in the slot of the
        // template it repeats.
        std::vector<char> marked(size_t(n), 0);
        for (int t = 1; t <= n; ++t) {
            const CSchablone* tpl = FindTemplate(s, t);
            // Only the kind of the repeating template is tested. An outline whose own kind is
            // hidden is therefore still placed when a shown template repeats it.
            if (!SectionKindShown(d, tpl->Kind))
                continue;
            const int repeats = tpl->GetNumber();
            // A negative number means that the template repeats nothing and keeps its own slot.
            // With first 12, a repeat of section 14 marks slot 2.
            const int slot = repeats >= 0 ? repeats - first : t - 1;
            if (slot >= 0 && slot < n)
                marked[size_t(slot)] = 1;
        }

        const size_t setStart = SheetEntries.size();
        // The order of the entries matters beyond drawing: PrepareSheetExport hands out view
        // numbers in this order.
        const auto startSheet = [&](bool withMid) {
            ++sheet;
            if (d.ShowElement[SHOW_BORDER])
                AddSheetEntry(sheet, s, BorderLayer.get(), paper);
            if (d.ShowElement[SHOW_FRAME])
                AddSheetEntry(sheet, s, FrameLayer.get(), frame);
            if (d.ShowElement[SHOW_CUT_AND_BEND_MARKS])
                AddSheetEntry(sheet, s, CutAndBendLayer.get(), cutBox);
            if (title)
                AddSheetEntry(sheet, s, TitleBlockLayer.get(), place);
            if (withMid) {
                const double top = area.ymax - gapY;
                AddSheetEntry(sheet, s, mid, CBox2D(area.xmin + gapX, area.xmin + gapX + wM, top - hM, top));
            }
        };

        // The cells of the current sheet, in walking order.
        struct SCell {
            double x, yTop;
        };
        const auto firstSheetCells = [&]() {
            std::vector<SCell> cells;
            if (!showMid) {
                for (int r = 0; r < full.rows; ++r)
                    for (int c = 0; c < full.cols; ++c)
                        cells.push_back({area.xmin + full.dx + c * (full.dx + wS), area.ymax - full.dy - r * (full.dy + hS)});
                return cells;
            }
            // Walks row by row from the top, left to right. The rows beside the block use the
            // right-hand columns only, the rows below it use the full width.
            for (int r = 0; r < rT + rB; ++r) {
                const bool beside = r < rT;
                const double yTop = beside ? area.ymax - fT - r * (fT + hS) : area.ymax - bh - (r - rT) * (hS + fB);
                for (int c = 0; c < cL + cR; ++c) {
                    if (beside && c < cL)
                        continue;
                    const double x = c < cL ? area.xmin + fL + c * (fL + wS) : area.xmin + bw + (c - cL) * (wS + fR);
                    cells.push_back({x, yTop});
                }
            }
            return cells;
        };
        const auto fullSheetCells = [&]() {
            std::vector<SCell> cells;
            for (int r = 0; r < full.rows; ++r)
                for (int c = 0; c < full.cols; ++c)
                    cells.push_back({area.xmin + full.dx + c * (full.dx + wS), area.ymax - full.dy - r * (full.dy + hS)});
            return cells;
        };

        // Every set that is laid out opens a sheet of its own, even when it has no section to
        // place.
        startSheet(showMid);
        std::vector<SCell> cells = firstSheetCells();
        size_t next = 0;
        bool freshFullSheet = false;
        for (int slot = 0; slot < n; ++slot) {
            if (!marked[size_t(slot)])
                continue;
            for (;;) {
                // The first cell that is missing or refused ends the sheet; cells after it in
                // walking order are not tried.
                if (next < cells.size() && !cellRefused(cells[next].x, cells[next].yTop, wS, hS))
                    break;
                // The sheet is full: a fresh sheet that cannot take even one
                // template would be followed by another for ever.
                if (freshFullSheet)
                    return ReportLayoutError(IDS_LAYOUT_SECTION_HITS_TITLE);
                startSheet(false);
                cells = fullSheetCells();
                next = 0;
                // Set for full sheets only: the first sheet may have no free cell at all beside a
                // large mid-section, and that is no failure.
                freshFullSheet = true;
            }
            const SCell cell = cells[next++];
            freshFullSheet = false;
            // FindTemplate counts from 1, slots from 0. The placement is the common cell size, not
            // the size of the single template.
            AddSheetEntry(sheet, s, FindTemplate(s, slot + 1),
                          CBox2D(cell.x, cell.x + wS, cell.yTop - hS, cell.yTop));
        }

        // Where each sheet of the set lies in the model space of the output.
        const bool drawingMode = InterfaceSettings.Bytes[IFACE_DRAWING_WITH_VIEWS] != 0;
        // Starts at -1, and lastSheet at 0, which no sheet has, so the first entry of the set
        // moves the ordinal to 0.
        int ordinal = -1;
        int lastSheet = 0;
        for (size_t i = setStart; i < SheetEntries.size(); ++i) {
            CSheetEntry& e = *SheetEntries[i];
            if (e.Sheet != lastSheet) {
                ++ordinal;
                lastSheet = e.Sheet;
            }
            // The sheets of a set form a row, and the sets are stacked by their index, so a
            // skipped set leaves its row empty. On paper of 420 by 297 the third sheet of set 1
            // starts at 840, 297. With drawing views on, each sheet starts at the origin.
            const double x0 = drawingMode ? 0.0 : ordinal * d.PaperWidth;
            const double y0 = drawingMode ? 0.0 : s * d.PaperHeight;
            e.SheetOrigin = CBox2D(x0, x0 + d.PaperWidth, y0, y0 + d.PaperHeight);
        }
    }
    return 1;
}

// Entries on one sheet with the same scale and kind group share a view number; otherwise the next
// free one is taken. Numbers start at 1 and run on over the sheets. It works on the entries
// LayoutSheets left, so it has to run again after each new layout.
void CSchablonenbau::PrepareSheetExport()
{
    int largest = 0;
    for (size_t i = 0; i < SheetEntries.size(); ++i) {
        CSheetEntry& e = *SheetEntries[i];
        const double scale = DrawingSetting.GetScale(e.Template->Kind);
        const int group = TemplateKindGroup(e.Template->Kind);
        int number = 0;
        // Zero stands for not found yet, which works because view numbers start at 1; the search
        // ends at the first match.
        for (size_t j = 0; j < i && number == 0; ++j) {
            const CSheetEntry& o = *SheetEntries[j];
            if (o.Sheet == e.Sheet && DrawingSetting.GetScale(o.Template->Kind) == scale &&
                TemplateKindGroup(o.Template->Kind) == group)
                number = o.ViewNumber;
        }
        e.ViewNumber = number ? number : largest + 1;
        largest = std::max(largest, e.ViewNumber);
        e.ViewEntity = 0;
    }
}
