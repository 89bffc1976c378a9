/*
 * Draws a scaled preview of section templates and keeps the states of a shape menu and a shape
 * symbol, talking to the windows through callbacks and small interfaces. A preview paint runs in a
 * fixed order: fetch templates if dirty, box the visible ones, reserve room for the caption, fit
 * the scale, then draw. The symbol holds the section flags; a menu command goes through OnCommand
 * to ChangeFlags, which keeps new flags only if the parent agrees. The menu logic has its own copy
 * of the flags and must be given them before its states mean anything.
 */
#include "designapp/dialogs/SectionControlsLogic.h"

#include "rolldesign/pass/SectionCodes.h"

#include "geometry/display/StringGrid.h"
#include "platform/CDC.h"
#include "platform/GdiObjects.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brontal {

namespace {
// The preview's caption stands this many pixels in from the left edge.
constexpr int kCaptionInset = 2;
// The caption is written in the drawing's face at this share of its
// height (the large shared drawing font would take three lines of a small
// preview), never below the least height that stays readable.
constexpr double kCaptionFontShare = 0.6;
constexpr int kCaptionMinHeight = 10;

// The caption's font: the current font of dc, smaller.
void MakeCaptionFont(CDC& dc, CFont& font)
{
    LOGFONT lf{};
    if (const CFont* current = dc.GetCurrentFont())
        current->GetLogFont(&lf);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // A positive lfHeight and tmHeight both count the cell height, so the share applies directly:
    // a tmHeight of 30 gives 18, while 12 gives 7 and is raised to 10.
    lf.lfHeight = std::max(kCaptionMinHeight, int(std::lround(kCaptionFontShare * tm.tmHeight)));
    // Zero lets the font mapper choose a width that suits the new height; the old width would
    // distort the smaller letters.
    lf.lfWidth = 0;
    font.CreateFontIndirect(&lf);
}
} // namespace

int ShapeTypeFromCommand(int command)
{
    // The two tables run in parallel, so one index links command and type. Type 0 is not in the
    // table, which makes it an unambiguous answer for a foreign command.
    for (size_t i = 0; i < kShapeMenuTypes.size(); ++i)
        if (kShapeMenuCommands[i] == command)
            return kShapeMenuTypes[i];
    return 0;
}

// ---- the preview ----

void CQMonitorLogic::ClearTemplates()
{
    for (auto& pattern : m_templates)
        pattern.reset();
}

void CQMonitorLogic::SetTemplate(int index, std::unique_ptr<CSchablone> pattern)
{
    // Storing frees the slot's former template. With an index out of range the new one is freed on
    // return, since it was passed by value.
    if (index >= 0 && index < TEMPLATE_COUNT)
        m_templates[size_t(index)] = std::move(pattern);
}

CSchablone* CQMonitorLogic::GetTemplate(int index) const
{
    return index >= 0 && index < TEMPLATE_COUNT ? m_templates[size_t(index)].get() : nullptr;
}

bool CQMonitorLogic::HasTemplate(int index) const
{
    const CSchablone* pattern = GetTemplate(index);
    return pattern && pattern->GetPartCount() > 0;
}

namespace {

// The smaller of the two scales that fit the box into the area; 0 for an
// empty or flat box.
double FitScale(const CBox2D& box, int width, int height)
{
    if (box.IsEmpty())
        return 0.0;
    const double w = box.xmax - box.xmin;
    const double h = box.ymax - box.ymin;
    // The negated tests also catch NaN. A 100 x 50 box in a 200 x 80 area gives min(2.0, 1.6) =
    // 1.6, so there the height decides.
    if (!(w > 0.0) || !(h > 0.0))
        return 0.0;
    return std::min(double(width) / w, double(height) / h);
}

} // namespace

CQMonitorLogic::SPaint CQMonitorLogic::Paint(CDC& dc, int width, int height,
                                             const std::function<void()>& requestTemplates,
                                             const std::function<int()>& charHeight)
{
    SPaint outcome;
    // With all show switches off the parent is not asked, and the dirty flag stays up for the
    // first paint that does show something.
    if (!m_show[0] && !m_show[1] && !m_show[2])
        return outcome;
    if (m_bDirty) {
        // Old templates go first, so a slot that the parent leaves unfilled is empty instead of
        // showing a stale picture.
        ClearTemplates();
        if (requestTemplates)
            requestTemplates();
        outcome.requested = true;
        // Lowered even if the callback is missing or delivers nothing; otherwise every later paint
        // would ask again.
        m_bDirty = false;
    }
    bool any = false;
    for (int i = 0; i < TEMPLATE_COUNT; ++i)
        any = any || HasTemplate(i);
    if (!any || width <= 0 || height <= 0)
        return outcome;

    // Which templates are drawn; the box of their parts at scale 1.
    const bool draw1 = m_show[0] && HasTemplate(0);
    const bool draw2 = m_show[1] && HasTemplate(1);
    const bool draw3 = m_show[2] && HasTemplate(2);
    const bool draw4 = m_show[2] && HasTemplate(3);
    CBox2D box;
    if (draw3)
        box.Union(m_templates[2]->GetBoundingBox(0, 1.0));
    if (draw4)
        box.Union(m_templates[3]->GetBoundingBox(0, 1.0));
    if (draw2)
        box.Union(m_templates[1]->GetBoundingBox(0, 1.0));
    if (draw1)
        box.Union(m_templates[0]->GetBoundingBox(0, 1.0));
    // The caption's lines take the bottom of the area.
    std::vector<CString> captionLines;
    int lineHeight = 0;
    CFont captionFont;
    if (!m_caption.IsEmpty()) {
        // The font is derived from the one selected now, so it must be made before it is selected
        // itself. The drawing font has to be back before the templates are drawn.
        MakeCaptionFont(dc, captionFont);
        CFont* oldFont = dc.SelectObject(&captionFont);
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        lineHeight = tm.tmHeight;
        captionLines = BreakTextIntoLines(&dc, m_caption, width - 2 * kCaptionInset);
        dc.SelectObject(oldFont);
        // From here on height is the picture's height and also the top of the caption. At height
        // 60, two lines of 12 leave 36 and are written at y 36 and 48. A caption that would leave
        // nothing is dropped, and the picture keeps the full height.
        if (height - int(captionLines.size()) * lineHeight > 0)
            height -= int(captionLines.size()) * lineHeight;
        else
            captionLines.clear();
    }
    double scale = FitScale(box, width, height);
    if (!(scale > 0.0))
        return outcome;

    // Fit the scale with the annotations at the text scale that the scale
    // gives them.
    double textScale = 1.0;
    bool givenUp = !m_bFitAnnotations;
    if (m_bFitAnnotations) {
        const int character = charHeight ? charHeight() : 0;
        // The text size depends on the scale, and the scale on the box that includes the text, so
        // the loop repeats until they agree. A character height of 14 gives k = 0.25, and a scale
        // of 2 then a text scale of 0.5. The lower limit of 1 prevents a division by zero when
        // there is no callback.
        const double k = ANNOTATION_TEXT_HEIGHT / double(std::max(1, character));
        double current = scale;
        CBox2D fitted;
        for (int round = 0; round < MAX_FIT_ROUNDS; ++round) {
            textScale = current * k;
            // Each round starts from the bare box; otherwise the extent of larger text from an
            // earlier round would stay in the union.
            fitted = box;
            if (draw3 || draw4) {
                if (draw3)
                    fitted.Union(m_templates[2]->GetBoundingBox(1, textScale));
                if (draw4)
                    fitted.Union(m_templates[3]->GetBoundingBox(1, textScale));
            } else if (m_show[1] && HasTemplate(1)) {
                fitted.Union(m_templates[1]->GetBoundingBox(1, textScale));
            } else {
                // Template 1 is drawn without annotations, so on its own it leaves nothing to fit.
                givenUp = true;
                break;
            }
            const double next = FitScale(fitted, width, height);
            // A zero from FitScale ends here too. The bare box and its scale then stay in force,
            // and the annotations are left out.
            if (next < MIN_FIT_SCALE) {
                givenUp = true;
                break;
            }
            const bool settled = std::fabs(next - current) <= FIT_SCALE_TOL;
            current = next;
            if (settled)
                break;
        }
        // Box and scale are replaced together, from the same round, because the picture is centred
        // on the box its scale was fitted to.
        if (!givenUp) {
            box = fitted;
            scale = current;
        }
    }

    const int oldMode = dc.SetBkMode(OPAQUE);
    // Device y grows downward, so the y scale is negated to keep the drawing upright.
    const double scales[2] = {scale, -scale};
    const double centre[2] = {0.5 * (box.xmin + box.xmax), 0.5 * (box.ymin + box.ymax)};
    const double origin[2] = {0.5 * width, 0.5 * height};
    const int annotate = m_bFitAnnotations && !givenUp ? 1 : 0;
    // One picture: a dimension of one template that repeats one of another
    // (the entry and exit outlines often share their radii) is written once.
    std::vector<SDrawnAnnotation> drawn;
    if (draw1)
        m_templates[0]->Draw(&dc, scales, centre, origin, m_setting, 0, textScale, &drawn);
    if (draw2)
        m_templates[1]->Draw(&dc, scales, centre, origin, m_setting, annotate, textScale, &drawn);
    if (draw3)
        m_templates[2]->Draw(&dc, scales, centre, origin, m_setting, annotate, textScale, &drawn);
    if (draw4)
        m_templates[3]->Draw(&dc, scales, centre, origin, m_setting, annotate, textScale, &drawn);
    if (!captionLines.empty()) {
        CFont* oldFont = dc.SelectObject(&captionFont);
        // Makes the coordinates below the top-left corner of each line, whatever alignment the
        // caller had set.
        const UINT oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
        for (size_t i = 0; i < captionLines.size(); ++i)
            dc.TextOut(kCaptionInset, height + int(i) * lineHeight, captionLines[i]);
        dc.SetTextAlign(oldAlign);
        dc.SelectObject(oldFont);
    }
    dc.SetBkMode(oldMode);

    outcome.drawn = true;
    outcome.scale = scale;
    outcome.textScale = textScale;
    // givenUp also starts out true when no fit was wanted, so the switch is tested again to report
    // only a fit that was tried.
    outcome.fitGivenUp = m_bFitAnnotations && givenUp;
    outcome.box = box;
    return outcome;
}

CString PreviewSizeCaption(int sectionFlags, bool hot)
{
    const int type = SectionType(sectionFlags);
    const UINT width = type == SECTION_ROUND                                ? IDS_SIZE_WIDTH_DIAMETER
                       : type == SECTION_SQUARE || type == SECTION_DIAMOND ? IDS_SIZE_WIDTH_CORNERS
                                                                             : IDS_SIZE_WIDTH_ACROSS;
    return AfxLoadString(hot ? IDS_SIZES_HOT : IDS_SIZES_COLD) + " " + AfxLoadString(width);
}

// ---- the shape menu ----

namespace {

constexpr int kOptionCommands[] = {ID_OPTION_FLANK, ID_OPTION_EDGE_CAP, ID_OPTION_CONVEX};

int ShapeCommand(int type)
{
    for (size_t i = 0; i < kShapeMenuTypes.size(); ++i)
        if (kShapeMenuTypes[i] == type)
            return kShapeMenuCommands[i];
    return 0;
}

} // namespace

void CQuertypeMenuLogic::SetSectionFlags(int flags)
{
    // Stored first because both calls read m_flags. The enable states of the shape items are left
    // to UpdateItems or RestrictToBasicShapes.
    m_flags = flags;
    CheckItems();
    EnableOptionItems();
}

void CQuertypeMenuLogic::CheckItems()
{
    // The previously checked shape is not remembered, so all positions are cleared first.
    for (int position = 0; position < m_items.GetItemCount(); ++position)
        m_items.UncheckPosition(position);
    const int type = SectionType(m_flags);
    // The table index doubles as the menu position: type 2 is at index 3, so position 3 is
    // checked. A type outside the table leaves no shape checked.
    for (size_t k = 0; k < kShapeMenuTypes.size(); ++k)
        if (kShapeMenuTypes[k] == type)
            m_items.CheckPosition(int(k), true);
    m_items.Check(ID_OPTION_FLANK, (m_flags & SECTION_FLANK) != 0);
    m_items.Check(ID_OPTION_EDGE_CAP, (m_flags & SECTION_EDGE_CAP) != 0);
    m_items.Check(ID_OPTION_CONVEX, (m_flags & SECTION_CONVEX) != 0);
}

void CQuertypeMenuLogic::EnableOptionItems()
{
    // An option is enabled if the flags with its bit set form a known code; for an option already
    // on, that tests the present flags themselves.
    m_items.Enable(ID_OPTION_FLANK, IsKnownSectionCode(m_flags | SECTION_FLANK) != 0);
    m_items.Enable(ID_OPTION_EDGE_CAP, IsKnownSectionCode(m_flags | SECTION_EDGE_CAP) != 0);
    m_items.Enable(ID_OPTION_CONVEX, IsStraightSideShape(m_flags));
}

bool CQuertypeMenuLogic::IsShapeOffered(int flags, int type)
{
    const int own = SectionType(flags);
    if (type == own)
        return true;
    const auto lensOrOval = [](int t) { return t == SECTION_LENS || t == SECTION_OVAL; };
    if (lensOrOval(type) && lensOrOval(own))
        return true;
    // An oval offers oval and lens. A round offers only itself, but with the SECTION_UNUSED bit
    // also lens, oval and box.
    return (flags & SECTION_UNUSED) && (lensOrOval(type) || type == SECTION_BOX);
}

void CQuertypeMenuLogic::UpdateItems()
{
    for (int shape : kShapeMenuTypes)
        m_items.Enable(ShapeCommand(shape), IsShapeOffered(m_flags, shape));
}

void CQuertypeMenuLogic::RestrictToBasicShapes()
{
    // The flags play no part here. SetSectionFlags can enable option items again, so the
    // restriction has to follow it.
    for (int shape : kShapeMenuTypes)
        m_items.Enable(ShapeCommand(shape),
                       shape == SECTION_ROUND || shape == SECTION_SQUARE || shape == SECTION_FLAT);
    for (int command : kOptionCommands)
        m_items.Enable(command, false);
}

CMemoryShapeMenu::CMemoryShapeMenu()
    : m_commands{ID_SHAPE_FIRST,     ID_SHAPE_FIRST + 1, ID_SHAPE_FIRST + 2, ID_SHAPE_FIRST + 3,
                 ID_SHAPE_FIRST + 4, ID_SHAPE_FIRST + 5, ID_SHAPE_LAST,      SEPARATOR,
                 ID_OPTION_FLANK,    ID_OPTION_EDGE_CAP, ID_OPTION_CONVEX}
{
}

void CMemoryShapeMenu::UncheckPosition(int position)
{
    CheckPosition(position, false);
}

void CMemoryShapeMenu::CheckPosition(int position, bool on)
{
    if (position >= 0 && position < GetItemCount() && m_commands[size_t(position)] != SEPARATOR)
        m_checked[m_commands[size_t(position)]] = on;
}

void CMemoryShapeMenu::Check(int command, bool on) { m_checked[command] = on; }
void CMemoryShapeMenu::Enable(int command, bool on) { m_enabled[command] = on; }

bool CMemoryShapeMenu::IsChecked(int command) const
{
    auto it = m_checked.find(command);
    return it != m_checked.end() && it->second;
}

bool CMemoryShapeMenu::IsEnabled(int command) const
{
    auto it = m_enabled.find(command);
    // A command never set counts as enabled, whereas IsChecked takes it as unchecked, so a fresh
    // menu needs no entries.
    return it == m_enabled.end() || it->second;
}

// ---- the shape symbol ----

void CQuerSymbolLogic::SetSectionFlags(int flags)
{
    m_flags = flags;
    const int index = FindSectionCodeIndex(flags);
    // Code indexes count from 1, and anything lower means no picture. Index 38 gives 37 * 54 =
    // 1998.
    const int offset = index >= 1 ? (index - 1) * SYMBOL_CELL_WIDTH : -1;
    if (offset != m_offset) {
        m_offset = offset;
        m_host.Invalidate();
    }
}

bool CQuerSymbolLogic::GetPictureSource(int& strip, int& x) const
{
    if (m_offset < 0)
        return false;
    // A strip is 36 * 54 = 1944 wide, so offset 1998 lies in strip 1 at x 54.
    const int stripWidth = SYMBOL_CELLS_PER_STRIP * SYMBOL_CELL_WIDTH;
    strip = m_offset >= stripWidth ? 1 : 0;
    x = m_offset - strip * stripWidth;
    return true;
}

void CQuerSymbolLogic::ChangeFlags(int flags)
{
    const int old = m_flags;
    // The new flags go in before the question because the parent reads them from the control while
    // deciding. The picture offset still belongs to the old flags, so a refusal needs no repaint.
    m_flags = flags;
    if (m_host.NotifyParent(QUERSYMBOL_CHANGED) != 0)
        SetSectionFlags(flags);
    else
        m_flags = old;
}

void CQuerSymbolLogic::ShowTypeMenu()
{
    if (m_host.NotifyParent(QUERSYMBOL_QUERY_MENU) == 0)
        return;
    // The flags are read after the parent's answer, so a change it makes while answering reaches
    // the menu.
    m_host.ShowMenu(m_flags, m_bRestrictedMenu == 1);
}

void CQuerSymbolLogic::OnCommand(int command)
{
    // The low five bits: the shape type and the convex option.
    constexpr int kShapeBits = 0x1F;
    if (command >= ID_SHAPE_FIRST && command <= ID_SHAPE_LAST) {
        const int flags = ShapeTypeFromCommand(command);
        // A shape command carries the bare type, so accepting it drops all options. Choosing the
        // present shape again does nothing, which keeps the flank and edge cap options, unless
        // convex is on: then the low bits differ and the plain shape is requested.
        if ((flags ^ m_flags) & kShapeBits)
            ChangeFlags(flags);
    } else if (command == ID_OPTION_FLANK) {
        // Options are toggled by XOR, so the same command switches one on and off and leaves the
        // other bits alone.
        ChangeFlags(m_flags ^ SECTION_FLANK);
    } else if (command == ID_OPTION_EDGE_CAP) {
        ChangeFlags(m_flags ^ SECTION_EDGE_CAP);
    } else if (command == ID_OPTION_CONVEX) {
        ChangeFlags(m_flags ^ SECTION_CONVEX);
    }
}

bool CQuerSymbolLogic::SetFocused(bool on)
{
    if (on == m_bFocus)
        return false;
    m_bFocus = on;
    return true;
}

} // namespace brontal
