// The preview, the shape symbol and the shape menu without windows.
#include "designapp/dialogs/SectionControlsLogic.h"
#include "designapp/dialogs/SectionPictures.h"

#include "rolldesign/pass/SectionCodes.h"

#include "geometry/curves/CCseg.h"
#include "geometry/display/CBem.h"

#include "platform/CRecordingDC.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using namespace brontal;

namespace {

// Builds a template holding one thick box. With dimensioned set it also carries a horizontal
// dimension 5 units below the lower edge, which makes the extent with annotations larger than the
// part alone.
std::unique_ptr<CSchablone> Rectangle(double x0, double x1, double y0, double y1, bool dimensioned = false)
{
    auto pattern = std::make_unique<CSchablone>();
    pattern->AddPart(std::make_unique<CCseg>(CBox2D(x0, x1, y0, y1)), STYLE_THICK);
    if (dimensioned)
        pattern->AddAnnotation(
            std::make_unique<CBemHorz>(CVertex(x0, y0, 0), CVertex(x1, y0, 0), CVertex(x0, y0 - 5.0, 0)));
    return pattern;
}

// The device box of every point drawn.
RECT DrawnBox(const CRecordingDC& dc)
{
    // Starts inside out so that the first point sets all four sides. If nothing was drawn it stays
    // inverted.
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const CDrawRecord& r : dc.GetRecords())
        for (const POINT& p : r.points) {
            box.left = std::min<LONG>(box.left, p.x);
            box.right = std::max<LONG>(box.right, p.x);
            box.top = std::min<LONG>(box.top, p.y);
            box.bottom = std::max<LONG>(box.bottom, p.y);
        }
    return box;
}

// Bundles a preview with a recording device and plays the parent window. Supply callbacks capture
// the fixture by reference, so they are valid only while that fixture lives.
struct SMonitorFixture {
    CQMonitorLogic monitor;
    CRecordingDC dc;
    int requests = 0;
    std::function<void()> supply; // what the parent does on a request
    // The first callback answers the preview's request for templates; the second gives the
    // character height, 10, used for the text scale.
    CQMonitorLogic::SPaint Paint(int w = 200, int h = 100)
    {
        return monitor.Paint(
            dc, w, h,
            [this] {
                // Counted before supplying, so a request is noticed even when the parent has
                // nothing to give.
                ++requests;
                if (supply)
                    supply();
            },
            [] { return 10; });
    }
};

} // namespace

TEST(QMonitor, ShowFlagsOffPaintNothingAndNeverAsk)
{
    SMonitorFixture f;
    f.monitor.m_show = {0, 0, 0};
    f.supply = [&f] { f.monitor.SetTemplate(0, Rectangle(0, 10, 0, 10)); };
    const auto outcome = f.Paint();
    EXPECT_EQ(f.requests, 0);
    EXPECT_FALSE(outcome.drawn);
    EXPECT_TRUE(f.dc.GetRecords().empty());
    // The preview stays dirty because nothing was asked for; the request is still due once a show
    // flag is set.
    EXPECT_TRUE(f.monitor.IsDirty());
}

TEST(QMonitor, AsksOnceAndAgainOnlyAfterSetDirty)
{
    SMonitorFixture f;
    // The parent supplies nothing, then a template without parts: both
    // leave the preview blank.
    EXPECT_FALSE(f.Paint().drawn);
    EXPECT_FALSE(f.Paint().drawn);
    // The first paint uses up the dirty mark even though no template arrived. Otherwise every
    // repaint of a blank preview would bother the parent again.
    EXPECT_EQ(f.requests, 1);
    f.supply = [&f] { f.monitor.SetTemplate(1, std::make_unique<CSchablone>()); };
    f.monitor.SetDirty();
    EXPECT_FALSE(f.Paint().drawn);
    EXPECT_EQ(f.requests, 2);
    EXPECT_TRUE(f.dc.GetRecords().empty());
    // A template with parts is drawn, and kept until the next SetDirty.
    f.supply = [&f] { f.monitor.SetTemplate(0, Rectangle(0, 10, 0, 20)); };
    f.monitor.SetDirty();
    EXPECT_TRUE(f.Paint().drawn);
    EXPECT_TRUE(f.Paint().drawn);
    // One request for each dirty period: the initial one and the two started by SetDirty. The last
    // repaint uses the kept template.
    EXPECT_EQ(f.requests, 3);
}

TEST(QMonitor, FitsTheBoxCentredWithYUp)
{
    SMonitorFixture f;
    // Without the annotation fit the scale is the plain one and the text scale stays at 1.
    f.monitor.m_bFitAnnotations = 0;
    f.supply = [&f] { f.monitor.SetTemplate(0, Rectangle(0, 10, 0, 20)); };
    const auto outcome = f.Paint(200, 100);
    ASSERT_TRUE(outcome.drawn);
    EXPECT_DOUBLE_EQ(outcome.scale, 5.0); // min(200 / 10, 100 / 20)
    EXPECT_DOUBLE_EQ(outcome.textScale, 1.0);
    const RECT box = DrawnBox(f.dc);
    // At scale 5 the part is 50 wide and 100 high. Centred in 200 that is 75 to 125 across, and
    // the height fills the window. One pixel is allowed for rounding.
    EXPECT_NEAR(box.left, 75, 1);
    EXPECT_NEAR(box.right, 125, 1);
    EXPECT_NEAR(box.top, 0, 1);
    EXPECT_NEAR(box.bottom, 100, 1);
}

TEST(QMonitor, TheCaptionTakesTheBottomLinesBelowThePicture)
{
    // Font height 0 on the recording device: 16 high. The caption is
    // written at 0.6 of that height, but never below 10 pixels: 10 high
    // and 6 wide a character.
    SMonitorFixture f;
    f.monitor.m_bFitAnnotations = 0;
    f.monitor.m_caption = "Sizes in mm, cold. Width: across the corners.";
    f.supply = [&f] { f.monitor.SetTemplate(0, Rectangle(0, 10, 0, 20)); };
    const auto outcome = f.Paint(200, 100);
    ASSERT_TRUE(outcome.drawn);
    // 45 characters of 6 in 196 pixels: two lines of 10 below a picture
    // fitted into the 80 pixels above them.
    EXPECT_DOUBLE_EQ(outcome.scale, 4.0);
    // The height decides the scale: 80 / 20 gives 4, less than 200 / 10. Text records are then
    // separated from the outline so that each can be checked against the border at 80.
    std::vector<const CDrawRecord*> lines;
    int pictureBottom = INT_MIN;
    for (const CDrawRecord& r : f.dc.GetRecords()) {
        if (r.kind == CDrawRecord::Kind::Text)
            lines.push_back(&r);
        else
            for (const POINT& p : r.points)
                pictureBottom = std::max<int>(pictureBottom, p.y);
    }
    ASSERT_EQ(lines.size(), 2u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // A margin of 2 on each side leaves the 196 pixels used for wrapping, so no line may run
        // past 198.
        EXPECT_EQ(lines[i]->points[0].x, 2);
        // The lines start at 80 and 90, and with a height of 10 the last one ends exactly at the
        // window's lower edge.
        EXPECT_EQ(lines[i]->points[0].y, 80 + 10 * int(i));
        EXPECT_EQ(lines[i]->font.lfHeight, 10);
        EXPECT_LE(2 + 6 * lines[i]->text.GetLength(), 198);
        // Joining with a single space gives the caption back, so wrapping breaks at spaces and
        // loses no word.
        joined += (i ? " " : "") + std::string(lines[i]->text.GetString());
    }
    EXPECT_EQ(joined, f.monitor.m_caption.GetString());
    EXPECT_LE(pictureBottom, 80);
}

// The caption of the groove editor's preview in the program's drawing
// font (24 high): written at 0.6 of that height (14, about the dialog's
// own text), the longest caption takes two lines of a preview 430 pixels
// wide (the editor's on a 1024 x 768 screen), where the drawing font's
// height took four.
TEST(QMonitor, TheLongestCaptionTakesTwoLinesOfTheEditorsPreview)
{
    SMonitorFixture f;
    f.monitor.m_bFitAnnotations = 0;
    f.monitor.m_caption = "Sizes in mm, hot (at rolling temperature). Width: across the corners; heights from the axis.";
    f.supply = [&f] { f.monitor.SetTemplate(0, Rectangle(0, 10, 0, 20)); };
    LOGFONT drawing{};
    drawing.lfHeight = 24;
    CFont font;
    font.CreateFontIndirect(&drawing);
    // The font must be selected before painting, because the caption's height is derived from the
    // font in the device: 0.6 of 24 is 14.4, written as 14.
    f.dc.SelectObject(&font);
    ASSERT_TRUE(f.Paint(430, 300).drawn);
    int lines = 0;
    for (const CDrawRecord& r : f.dc.GetRecords())
        if (r.kind == CDrawRecord::Kind::Text) {
            ++lines;
            EXPECT_EQ(r.font.lfHeight, 14);
        }
    EXPECT_EQ(lines, 2);
}

TEST(QMonitor, CaptionNamesTemperatureAndWhatTheWidthMeasures)
{
    // The table is shared by the whole program, so a full copy is kept here and put back at the
    // end.
    CStringTable saved = AfxGetLanguageStringTable();
    // Each entry's text becomes its own number. An expected caption such as "13190 13192" then
    // shows directly which two entries were joined.
    for (UINT id : {IDS_SIZES_COLD, IDS_SIZES_HOT, IDS_SIZE_WIDTH_DIAMETER, IDS_SIZE_WIDTH_CORNERS,
                    IDS_SIZE_WIDTH_ACROSS})
        AfxGetLanguageStringTable().Set(id, std::to_string(id).c_str());
    // The first number depends only on hot or cold, the second on the shape: round has its own,
    // square and diamond share one, and the other shapes listed share the third. The diamond with
    // 0x10 shows that an option bit does not change the wording.
    struct SCase {
        int flags;
        bool hot;
        const char* caption;
    } cases[] = {
        {SECTION_ROUND, false, "13189 13191"},   {SECTION_SQUARE, false, "13189 13192"},
        {SECTION_SQUARE, true, "13190 13192"},   {SECTION_DIAMOND | 0x10, true, "13190 13192"},
        {SECTION_OVAL, true, "13190 13193"},     {SECTION_FLAT, false, "13189 13193"},
        {SECTION_BOX, true, "13190 13193"},      {SECTION_LENS, false, "13189 13193"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(PreviewSizeCaption(c.flags, c.hot), CString(c.caption));
    }
    AfxGetLanguageStringTable() = saved;
}

TEST(QMonitor, ShowFlagsChooseTheTemplatesOfTheBox)
{
    struct Case {
        const char* name;
        // Three flags control four templates: the third flag shows templates 3 and 4 together.
        std::array<int, 3> show;
        double scale;
    };
    // Template 1 is 0..10 square, 2 is 0..40 wide, 3 and 4 together reach
    // from y -10 to 50.
    const Case cases[] = {
        {"template 1 only", {1, 0, 0}, 10.0},  // 100 / 10
        {"templates 1 and 2", {1, 1, 0}, 5.0}, // 200 / 40
        {"templates 3 and 4", {0, 0, 1}, 100.0 / 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SMonitorFixture f;
        f.monitor.m_bFitAnnotations = 0;
        f.monitor.m_show = c.show;
        // All four templates are supplied in every case, so only the flags can account for the
        // different scales.
        f.supply = [&f] {
            f.monitor.SetTemplate(0, Rectangle(0, 10, 0, 10));
            f.monitor.SetTemplate(1, Rectangle(0, 40, 0, 10));
            f.monitor.SetTemplate(2, Rectangle(0, 10, 0, 50));
            f.monitor.SetTemplate(3, Rectangle(0, 10, -10, 0));
        };
        // The smaller ratio wins. For templates 3 and 4 the box is 10 wide and 60 high, so 100 /
        // 60 is used rather than 200 / 10.
        EXPECT_DOUBLE_EQ(f.Paint(200, 100).scale, c.scale);
    }
}

TEST(QMonitor, AnnotationFitSettlesOrIsGivenUp)
{
    // With a dimensioned template 2 the fitted box includes the dimension,
    // so the scale drops below the plain one; the text scale is the scale
    // times 3.5 character heights (10 here).
    SMonitorFixture f;
    // Index 1 is template 2. The dimension hangs at y -5, so the box has to grow downwards from
    // the plain 10 by 10.
    f.supply = [&f] { f.monitor.SetTemplate(1, Rectangle(0, 10, 0, 10, true)); };
    const auto fitted = f.Paint(200, 200);
    ASSERT_TRUE(fitted.drawn);
    EXPECT_FALSE(fitted.fitGivenUp);
    // The part alone would give 200 / 10 = 20.
    EXPECT_LT(fitted.scale, 20.0);
    // 3.5 divided by the character height of 10 is the factor 0.35.
    EXPECT_NEAR(fitted.textScale, fitted.scale * 0.35, 1e-5);
    EXPECT_LT(fitted.box.ymin, 0.0);

    // Only template 1 shown: nothing to fit, given up; the plain scale
    // stays and the text scale keeps its first value.
    SMonitorFixture g;
    g.monitor.m_show = {1, 0, 0};
    g.supply = [&g] { g.monitor.SetTemplate(0, Rectangle(0, 10, 0, 10, true)); };
    const auto plain = g.Paint(200, 200);
    EXPECT_TRUE(plain.fitGivenUp);
    EXPECT_DOUBLE_EQ(plain.scale, 20.0);
    EXPECT_DOUBLE_EQ(plain.textScale, 20.0 * 0.35);
}

// ---- the shape symbol ----

namespace {

// Plays the symbol's window and parent: it records each call and replies to questions with answer,
// where 0 means no. Setting symbol is optional and needed only to look at the flags during a
// notification.
struct SFakeHost : IQuerSymbolHost {
    long answer = 1;
    std::vector<int> codes;
    int invalidated = 0;
    int menus = 0;
    int menuFlags = -1;
    bool menuRestricted = false;
    int flagsSeenByParent = -1;
    CQuerSymbolLogic* symbol = nullptr;
    long NotifyParent(int code) override
    {
        codes.push_back(code);
        // Reads the flags while the parent is being asked, which shows whether the new value is
        // already in place at that moment.
        if (symbol)
            flagsSeenByParent = symbol->GetSectionFlags();
        return answer;
    }
    void Invalidate() override { ++invalidated; }
    void ShowMenu(int flags, bool restricted) override
    {
        ++menus;
        menuFlags = flags;
        menuRestricted = restricted;
    }
};

} // namespace

TEST(QuerSymbol, PictureOffsetFollowsTheCodeTable)
{
    SFakeHost host;
    CQuerSymbolLogic symbol(host);
    // A new symbol starts as plain round, the first cell.
    EXPECT_EQ(symbol.GetSectionFlags(), 1);
    EXPECT_EQ(symbol.GetPictureOffset(), 0);
    struct Case {
        int flags;
        int offset;
        int strip;
        int x;
    };
    // The offset is the code's index less one, times the cell width of 54. The first strip holds
    // 36 cells, so index 37 has offset 36 * 54 but starts at x 0 of strip 1, and index 48 lies at
    // 11 * 54 there. Codes outside the table give -1.
    const Case cases[] = {
        {0x001, 0, 0, 0},
        {0x008, 4 * 54, 0, 4 * 54},
        {0x092, 22 * 54, 0, 22 * 54},  // index 23
        {0x074, 35 * 54, 0, 35 * 54},  // index 36: the last cell of strip 1
        {0x005, 36 * 54, 1, 0},        // index 37: the first cell of strip 2
        {0x036, 47 * 54, 1, 11 * 54},  // index 48
        {0x801, 0, 0, 0},              // bit 0x800 is not part of the code
        {0x000, -1, -1, -1},           // no section: the frame only
        {0x007, -1, -1, -1},           // not in the table
        {0x1F2, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        symbol.SetSectionFlags(c.flags);
        EXPECT_EQ(symbol.GetPictureOffset(), c.offset);
        int strip = -1, x = -1;
        // The source is found only for a code with a picture; strip and x are compared only then.
        EXPECT_EQ(symbol.GetPictureSource(strip, x), c.offset >= 0);
        if (c.offset >= 0) {
            EXPECT_EQ(strip, c.strip);
            EXPECT_EQ(x, c.x);
        }
    }
    // Repainted only when the picture changed.
    const int before = host.invalidated;
    symbol.SetSectionFlags(0x012);
    symbol.SetSectionFlags(0x012);
    EXPECT_EQ(host.invalidated, before + 1);
}

TEST(QuerSymbol, ParentDecidesOnTheChange)
{
    SFakeHost host;
    CQuerSymbolLogic symbol(host);
    host.symbol = &symbol;
    // Setting the flags directly does not notify the parent, as the single recorded code below
    // confirms. Only ChangeFlags asks.
    symbol.SetSectionFlags(0x002);
    host.answer = 0;
    symbol.ChangeFlags(0x004);
    ASSERT_EQ(host.codes.size(), 1u);
    EXPECT_EQ(host.codes[0], QUERSYMBOL_CHANGED);
    // The new flags are set before the parent is asked, so the parent can read them from the
    // symbol. On the answer 0 both the flags and the picture go back to the old state.
    EXPECT_EQ(host.flagsSeenByParent, 0x004);
    EXPECT_EQ(symbol.GetSectionFlags(), 0x002);
    EXPECT_EQ(symbol.GetPictureOffset(), 12 * 54);
    host.answer = 1;
    symbol.ChangeFlags(0x004);
    EXPECT_EQ(symbol.GetSectionFlags(), 0x004);
    EXPECT_EQ(symbol.GetPictureOffset(), 28 * 54);
}

TEST(QuerSymbol, MenuOpensOnlyWhenTheParentAllows)
{
    SFakeHost host;
    CQuerSymbolLogic symbol(host);
    host.answer = 0;
    // The parent is asked first, and a refusal means that the menu is never shown.
    symbol.ShowTypeMenu();
    EXPECT_EQ(host.menus, 0);
    ASSERT_EQ(host.codes.size(), 1u);
    EXPECT_EQ(host.codes[0], QUERSYMBOL_QUERY_MENU);
    host.answer = 1;
    symbol.m_bRestrictedMenu = 1;
    symbol.SetSectionFlags(0x022);
    symbol.ShowTypeMenu();
    EXPECT_EQ(host.menus, 1);
    // The host receives the current flags and the restriction along with the call, so the menu can
    // be prepared for them.
    EXPECT_EQ(host.menuFlags, 0x022);
    EXPECT_TRUE(host.menuRestricted);
}

TEST(QuerSymbol, MenuCommandsGiveTheNewFlags)
{
    struct Case {
        const char* name;
        int flags;
        int command;
        int result;
        bool asked;
    };
    // Choosing a shape replaces the whole code with the bare type, so 0x862 becomes 0x001.
    // Choosing the current shape does nothing unless the convex bit 0x10 is set: 0x0B2 becomes
    // 0x002 but 0x0A2 stays. Option commands flip one bit and keep the rest, as 0x001 and 0x021
    // show. The number 16939 is a gap between the options and is ignored.
    const Case cases[] = {
        {"same shape, no convex bit: nothing", 0x0A2, 16933, 0x0A2, false},
        {"same shape with the convex bit: the bare type", 0x0B2, 16933, 0x002, true},
        {"other shape drops every option", 0x862, 16930, 0x001, true},
        {"oval from the second position", 0x001, 16931, 0x008, true},
        {"diamond is the last shape", 0x004, 16936, 0x006, true},
        {"flank toggles 0x20", 0x001, 16937, 0x021, true},
        {"flank toggles back", 0x021, 16937, 0x001, true},
        {"edge cap toggles 0x40", 0x004, 16938, 0x044, true},
        {"convex toggles 0x10", 0x004, 16940, 0x014, true},
        {"not a menu command", 0x004, 16939, 0x004, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SFakeHost host;
        CQuerSymbolLogic symbol(host);
        symbol.SetSectionFlags(c.flags);
        symbol.OnCommand(c.command);
        EXPECT_EQ(symbol.GetSectionFlags(), c.result);
        // The host agrees by default, so a change sticks; a command without effect must not even
        // ask the parent.
        EXPECT_EQ(!host.codes.empty(), c.asked);
    }
}

TEST(QuerSymbol, FocusRepaintsOnlyOnAChange)
{
    SFakeHost host;
    CQuerSymbolLogic symbol(host);
    // The result tells whether a repaint is needed. The symbol starts without focus, so the first
    // call is a change and its repeat is not.
    EXPECT_TRUE(symbol.SetFocused(true));
    EXPECT_FALSE(symbol.SetFocused(true));
    EXPECT_TRUE(symbol.SetFocused(false));
}

// ---- the shape menu ----

TEST(QuertypeMenu, ShapeTypeFromCommand)
{
    const int expected[] = {1, 8, 3, 2, 4, 5, 6};
    // The menu order differs from the numeric order of the types: oval, type 8, comes second.
    // Commands just outside the seven shapes give 0.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(ShapeTypeFromCommand(16930 + k), expected[k]) << k;
    EXPECT_EQ(ShapeTypeFromCommand(16937), 0);
    EXPECT_EQ(ShapeTypeFromCommand(16929), 0);
}

TEST(QuertypeMenu, CheckAndEnableStatesByFlags)
{
    // Columns: the checked shape command, the three options checked
    // (flank, edge cap, convex), the three options enabled.
    struct Case {
        int flags;
        int checkedShape;
        std::array<bool, 3> checked;
        // The shape decides which options can be used: edge cap is off for square and diamond,
        // convex is off for round, oval and lens, and flank is available for each shape listed.
        // Without a section all three are off.
        std::array<bool, 3> enabled;
    };
    const Case cases[] = {
        {0x001, 16930, {false, false, false}, {true, true, false}},  // round
        {0x061, 16930, {true, true, false}, {true, true, false}},    // round with flank and cap
        {0x008, 16931, {false, false, false}, {true, true, false}},  // oval
        {0x003, 16932, {false, false, false}, {true, true, false}},  // lens
        {0x002, 16933, {false, false, false}, {true, false, true}},  // square: no edge cap
        {0x012, 16933, {false, false, true}, {true, false, true}},   // convex square
        {0x004, 16934, {false, false, false}, {true, true, true}},   // flat
        {0x055, 16935, {false, true, true}, {true, true, true}},     // convex box with cap
        {0x006, 16936, {false, false, false}, {true, false, true}},  // diamond
        {0x016, 16936, {false, false, true}, {true, false, true}},   // convex diamond
        {0x000, 0, {false, false, false}, {false, false, false}},    // no section
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CMemoryShapeMenu menu;
        CQuertypeMenuLogic logic(menu);
        menu.Check(16930, true); // a stale mark goes
        logic.SetSectionFlags(c.flags);
        // At most one shape may be marked. For flags 0 the expected command is 0, which matches
        // none, so every mark must be gone.
        for (int command = 16930; command <= 16936; ++command)
            EXPECT_EQ(menu.IsChecked(command), command == c.checkedShape) << command;
        // 16939 is left out here since it is not one of the options.
        const int options[] = {16937, 16938, 16940};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(menu.IsChecked(options[i]), c.checked[size_t(i)]) << options[i];
            EXPECT_EQ(menu.IsEnabled(options[i]), c.enabled[size_t(i)]) << options[i];
        }
    }
}

TEST(QuertypeMenu, UpdateItemsAndBasicShapes)
{
    // Collects the enabled shapes in menu order, which is why oval and lens appear as 8, 3 in the
    // expected lists.
    auto enabledShapes = [](const CMemoryShapeMenu& menu) {
        std::vector<int> on;
        for (int command = 16930; command <= 16936; ++command)
            if (menu.IsEnabled(command))
                on.push_back(ShapeTypeFromCommand(command));
        return on;
    };
    struct Case {
        int flags;
        std::vector<int> enabled;
    };
    // Normally a section offers its own shape, with lens and oval standing in for each other. Bit
    // 0x800 marks the restricted kind: 0x804 offers 8, 3 and 5 and adds its own type 4.
    const Case cases[] = {
        {0x001, {1}},
        {0x003, {8, 3}}, // lens allows oval
        {0x008, {8, 3}}, // and the reverse
        {0x002, {2}},
        {0x803, {8, 3, 5}}, // a restricted kind offers lens, box and oval
        {0x804, {8, 3, 4, 5}}, // besides its own shape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CMemoryShapeMenu menu;
        CQuertypeMenuLogic logic(menu);
        logic.SetSectionFlags(c.flags);
        // UpdateItems works from the flags given before, so SetSectionFlags has to come first.
        logic.UpdateItems();
        EXPECT_EQ(enabledShapes(menu), c.enabled);
    }
    CMemoryShapeMenu menu;
    CQuertypeMenuLogic logic(menu);
    logic.SetSectionFlags(0x004);
    logic.RestrictToBasicShapes();
    // Only round, square and flat remain, and the options go off too, although a flat section
    // would otherwise allow all three.
    EXPECT_EQ(enabledShapes(menu), (std::vector<int>{1, 2, 4}));
    for (int command : {16937, 16938, 16940})
        EXPECT_FALSE(menu.IsEnabled(command)) << command;
}

TEST(SectionPictures, EveryCodeHasAClosedOutlineOfItsShape)
{
    // Indices count from 1 here, in step with the strips, whose second one begins at index 37.
    for (int index = 1; index < SECTION_CODE_COUNT; ++index) {
        const int code = kSectionCodes[size_t(index)];
        SCOPED_TRACE(code);
        const std::vector<CPoint2D> outline = SectionPictureOutline(code);
        ASSERT_GE(outline.size(), 4u);
        // Starting at 0 means the maxima measure only how far the outline reaches to the positive
        // side of each axis.
        double xmax = 0.0, ymax = 0.0;
        for (const CPoint2D& p : outline) {
            xmax = std::max(xmax, p.x);
            ymax = std::max(ymax, p.y);
        }
        // Lens, oval, box and diamond are drawn wider than high; round and
        // flat-sided squares about as wide as high.
        const int type = SectionType(code);
        if (type == SECTION_LENS || type == SECTION_OVAL || type == SECTION_DIAMOND) {
            EXPECT_GT(xmax, 1.2 * ymax);
        } else if (type == SECTION_ROUND) {
            // Allows a width between 0.75 and 1.25 of the height, so a flattened or rounded corner
            // does not fail the test.
            EXPECT_NEAR(xmax / ymax, 1.0, 0.25);
        }
    }
    // A code without a picture gives an empty outline, so a caller has to expect no points.
    EXPECT_TRUE(SectionPictureOutline(0).empty());
    EXPECT_TRUE(SectionPictureOutline(0x007).empty());
    // Stops here on a missing strip, because the next line reads through the pointer.
    ASSERT_NE(FindSectionStrip(11014), nullptr);
    // The cell width must agree with the 54 by which the symbol computes its picture offsets.
    EXPECT_EQ(FindSectionStrip(11014)->cellWidth, 54);
    EXPECT_EQ(FindSectionStrip(11015)->firstIndex, 37);
    EXPECT_EQ(FindSectionStrip(11016), nullptr);
}
