/*
 * Draws dimensions, guide texts and plain texts into a recording device context and compares the
 * recorded strokes and text calls with device coordinates worked out by hand. A spy context notes
 * the anchor, alignment and font of each text call, while strokes are picked out of the record and
 * checked by index, so the tests also fix the order in which the parts are drawn. Most tests share
 * one mapping through the Draw helper; those about rounding, fonts, arrow direction or mapping
 * modes pass their own. Changing the order of strokes therefore breaks these tests even when the
 * picture looks the same.
 */
#include "CBem.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CRecordingDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A recording device that also keeps each TextOut as it was asked for: the
// logical anchor, the alignment and the font in force.
struct TextCall {
    int x, y;
    std::string text;
    UINT align;
    LOGFONT font;
};

// The using declaration for CDC::TextOut keeps the base overloads visible, which the override
// below would otherwise hide.
class SpyDC : public CRecordingDC {
public:
    using CRecordingDC::CRecordingDC;
    using CDC::TextOut;
    BOOL TextOut(int x, int y, const char* text, int count) override
    {
        // The text is copied by count, so it need not end in a null character at that length.
        // Alignment is read here, before the call is passed on, because the drawing code restores
        // it afterwards.
        TextCall call{x, y, std::string(text, size_t(count)), GetTextAlign(), LOGFONT{}};
        // Without a current font the entry keeps a zeroed LOGFONT.
        if (const CFont* f = GetCurrentFont())
            f->GetLogFont(&call.font);
        texts.push_back(call);
        return CRecordingDC::TextOut(x, y, text, count);
    }
    std::vector<TextCall> texts;

    // Drops text records, so an index into the result counts strokes only, whatever the point at
    // which the text was drawn.
    std::vector<CDrawRecord> Lines() const
    {
        std::vector<CDrawRecord> out;
        for (const CDrawRecord& r : GetRecords())
            if (r.kind == CDrawRecord::Kind::Line)
                out.push_back(r);
        return out;
    }
};

// Model (x, y) -> device (1000 + 100 x, 3000 - 100 y); s = 3 model units is
// 300 device units.
const double kScale[2] = {100.0, -100.0};
const double kOrigin[2] = {0.0, 0.0};
const int kDevice[2] = {1000, 3000};
constexpr double kDrawScale = 1.0;

// With this mapping model (20, 5) becomes 1000 + 2000 = 3000 and 3000 - 500 = 2500. A larger model
// y is a smaller device y, which decides the signs of the expected offsets in the tests.
void Draw(const CBem& bem, SpyDC& dc)
{
    bem.Draw(&dc, kScale, kOrigin, kDevice, kDrawScale);
}

bool SamePoint(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// The direction counts: a stroke drawn from b to a fails. A failed ASSERT leaves only this helper,
// and the calling test goes on.
void ExpectLine(const CDrawRecord& r, POINT a, POINT b)
{
    ASSERT_EQ(r.kind, CDrawRecord::Kind::Line);
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_TRUE(SamePoint(r.points[0], a)) << r.ToString();
    EXPECT_TRUE(SamePoint(r.points[1], b)) << r.ToString();
}

// An arrowhead is three lines: tip -> back corner -> back corner -> tip.
struct Arrow {
    POINT tip, back1, back2;
};

Arrow ArrowAt(const std::vector<CDrawRecord>& lines, size_t i)
{
    // An ASSERT cannot be used in a function that returns a value, so a failure here does not stop
    // the indexing below. Callers therefore assert the number of lines first.
    EXPECT_LE(i + 3, lines.size());
    Arrow a{lines[i].points[0], lines[i + 1].points[0], lines[i + 2].points[0]};
    EXPECT_TRUE(SamePoint(lines[i + 2].points[1], a.tip)) << "the outline closes";
    return a;
}

// The back of the arrowhead relative to its tip (mean of the two corners):
// the opposite of where it points.
void ExpectArrow(const Arrow& a, POINT tip, int backDx, int backDy)
{
    EXPECT_TRUE(SamePoint(a.tip, tip)) << a.tip.x << "," << a.tip.y;
    // Averaging the corners cancels their sideways spread and leaves the length and direction of
    // the head. The tolerance covers corners rounded to whole device units.
    EXPECT_NEAR((a.back1.x + a.back2.x) / 2.0 - tip.x, backDx, 1.0);
    EXPECT_NEAR((a.back1.y + a.back2.y) / 2.0 - tip.y, backDy, 1.0);
    // 15 degrees opening at length 300: the corners 2 x 39.5 apart.
    EXPECT_NEAR(std::hypot(a.back1.x - a.back2.x, a.back1.y - a.back2.y), 79.0, 1.5);
}

} // namespace

TEST(BemDraw, HorizontalDimensionWhoseTextFits)
{
    // Length 20, text "L=20": C = (0.59 x 4 + 1) x 3 = 10.08 < 20.
    CBemHorz h(CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(10, 5, 0));
    h.m_strPrefix = "L=";
    SpyDC dc;
    Draw(h, dc);

    ASSERT_EQ(dc.texts.size(), 1u);
    EXPECT_EQ(dc.texts[0].text, "L=20");
    EXPECT_EQ(dc.texts[0].x, 2000); // centred
    EXPECT_EQ(dc.texts[0].y, 2425); // 0.75 above the line at y = 5
    EXPECT_EQ(dc.texts[0].align, TA_BASELINE | TA_CENTER);

    const auto lines = dc.Lines();
    // Two extension lines, the dimension line, then two arrowheads of three strokes each.
    ASSERT_EQ(lines.size(), 2u + 1u + 6u);
    // The dimension line is at y = 5 and 0.5 s is 1.5, so the extension ends at y = 6.5, which is
    // device 3000 - 650 = 2350.
    ExpectLine(lines[0], {1000, 3000}, {1000, 2350}); // to 0.5 s beyond the line
    ExpectLine(lines[1], {3000, 3000}, {3000, 2350});
    ExpectLine(lines[2], {1000, 2500}, {3000, 2500});
    // A back 300 to the right of the tip means the head points left, away from the measured
    // length.
    ExpectArrow(ArrowAt(lines, 3), {1000, 2500}, 300, 0); // pointing outward
    ExpectArrow(ArrowAt(lines, 6), {3000, 2500}, -300, 0);
}

TEST(BemDraw, HorizontalDimensionWhoseTextGoesOutside)
{
    // Length 10 < 10.08: outside on the side of p3; C' = 10.83.
    struct Row {
        const char* name;
        double p3x;
        int textX;
        UINT align;
        int leftEnd, rightEnd;
    };
    // The text anchor lies one s = 300 outside the measured points: 2000 + 300 or 1000 - 300. On
    // the text side the line runs on for C' = C + 0.75, device 1083, to pass under the text; the
    // other side gets a fixed 750. The third row puts p3 exactly in the middle, x = 5 of 0 to 10,
    // and fixes that the tie goes left.
    const Row rows[] = {
        {"right", 12.0, 2300, TA_BASELINE | TA_LEFT, 1000 - 750, 2000 + 1083},
        {"left", -2.0, 700, TA_BASELINE | TA_RIGHT, 1000 - 1083, 2000 + 750},
        {"left at the midpoint", 5.0, 700, TA_BASELINE | TA_RIGHT, 1000 - 1083, 2000 + 750},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CBemHorz h(CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(r.p3x, 5, 0));
        h.m_strPrefix = "L=";
        SpyDC dc;
        Draw(h, dc);
        ASSERT_EQ(dc.texts.size(), 1u);
        EXPECT_EQ(dc.texts[0].text, "L=10");
        EXPECT_EQ(dc.texts[0].x, r.textX);
        EXPECT_EQ(dc.texts[0].y, 2425);
        EXPECT_EQ(dc.texts[0].align, r.align);
        const auto lines = dc.Lines();
        // The dimension line is now two outer pieces instead of one, which moves the first
        // arrowhead from index 3 to 4.
        ASSERT_EQ(lines.size(), 2u + 2u + 6u);
        // The piece at the left point comes first whichever side carries the text.
        ExpectLine(lines[2], {1000, 2500}, {r.leftEnd, 2500});
        ExpectLine(lines[3], {2000, 2500}, {r.rightEnd, 2500});
        ExpectArrow(ArrowAt(lines, 4), {1000, 2500}, -300, 0); // pointing inward
        ExpectArrow(ArrowAt(lines, 7), {2000, 2500}, 300, 0);
    }
}

TEST(BemDraw, HorizontalDimensionShortExtensionLinesAndOrdering)
{
    CBemHorz h(CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(10, 5, 0));
    h.m_wFlags = BEM_SHORT_EXTENSION_LINES;
    SpyDC dc;
    Draw(h, dc);
    const auto lines = dc.Lines();
    // The line stands at device y 2500 and 0.5 s is 150, hence 2650 and 2350; without the flag the
    // stroke would start at the measured point, 3000.
    ExpectLine(lines[0], {1000, 2650}, {1000, 2350}); // 0.5 s on both sides of the line
    ExpectLine(lines[1], {3000, 2650}, {3000, 2350});

    // Stored right to left, it draws like its mirror; the points stay.
    CBemHorz reversed(CVertex(20, 0, 0), CVertex(0, 0, 0), CVertex(10, 5, 0));
    CBemHorz ordered(CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(10, 5, 0));
    SpyDC a, b;
    Draw(reversed, a);
    Draw(ordered, b);
    // Comparing the whole dumps covers the order of the records as well as their coordinates.
    EXPECT_EQ(a.Dump(), b.Dump());
    ASSERT_EQ(a.texts.size(), 1u);
    EXPECT_EQ(a.texts[0].align, TA_BASELINE | TA_CENTER) << "the text fits";
    // Drawing may order the points for its own use but must leave the stored ones alone.
    EXPECT_EQ(reversed.m_pt1, CVertex(20, 0, 0));
}

TEST(BemDraw, VerticalDimension)
{
    // Stored top first; "20": C = (0.59 x 2 + 1) x 3 = 6.54.
    CBemVert fits(CVertex(0, 20, 0), CVertex(0, 0, 0), CVertex(10, 5, 0));
    SpyDC dc;
    Draw(fits, dc);
    ASSERT_EQ(dc.texts.size(), 1u);
    // The line is at x = 10, device 2000, and the text baseline stands 0.75 to its left. Its y is
    // the middle of the length, model 10, so 3000 - 1000 = 2000.
    EXPECT_EQ(dc.texts[0].x, 2000 - 75);
    EXPECT_EQ(dc.texts[0].y, 2000);
    EXPECT_EQ(dc.texts[0].align, TA_BASELINE | TA_CENTER);
    // LOGFONT angles are in tenths of a degree, so 900 is a quarter turn and the text reads
    // upward.
    EXPECT_EQ(dc.texts[0].font.lfEscapement, 900);
    EXPECT_EQ(dc.texts[0].font.lfOrientation, 900);
    auto lines = dc.Lines();
    ASSERT_EQ(lines.size(), 2u + 1u + 6u);
    // The line stands at device x 2000 and the extension passes it by 0.5 s = 150. Although the
    // top point is stored first, the lower one is drawn first.
    ExpectLine(lines[0], {1000, 3000}, {2150, 3000}); // the lower point first
    ExpectLine(lines[1], {1000, 1000}, {2150, 1000});
    ExpectLine(lines[2], {2000, 3000}, {2000, 1000});
    // Device y grows downward, so a back at -300 lies above the tip.
    ExpectArrow(ArrowAt(lines, 3), {2000, 3000}, 0, -300); // along -y: points down the page
    ExpectArrow(ArrowAt(lines, 6), {2000, 1000}, 0, 300);

    // Length 4 < C = (0.59 + 1) x 3 = 4.77 for "4": outside, C' = 5.52.
    // Below when p3.y is at or under the middle.
    CBemVert below(CVertex(0, 0, 0), CVertex(0, 4, 0), CVertex(10, 2, 0));
    SpyDC dc2;
    Draw(below, dc2);
    ASSERT_EQ(dc2.texts.size(), 1u);
    EXPECT_EQ(dc2.texts[0].text, "4");
    EXPECT_EQ(dc2.texts[0].x, 2000 - 75);
    // The lower point is at device y 3000, and C' = 4.77 + 0.75 = 5.52 puts the anchor at the far
    // end of the line drawn below it.
    EXPECT_EQ(dc2.texts[0].y, 3000 + 552);
    EXPECT_EQ(dc2.texts[0].align, TA_BASELINE | TA_LEFT);
    lines = dc2.Lines();
    ASSERT_EQ(lines.size(), 2u + 2u + 6u);
    ExpectLine(lines[2], {2000, 3000}, {2000, 3552});
    // The side without text gets the same fixed 750 as the horizontal dimension.
    ExpectLine(lines[3], {2000, 2600}, {2000, 2600 - 750});
    ExpectArrow(ArrowAt(lines, 4), {2000, 3000}, 0, 300); // inward
    ExpectArrow(ArrowAt(lines, 7), {2000, 2600}, 0, -300);

    // Above.
    CBemVert above(CVertex(0, 0, 0), CVertex(0, 4, 0), CVertex(10, 3, 0));
    // p3.y = 3 is over the middle of 0 to 4, which moves the text to the upper end; the row
    // before, with p3.y = 2, was the tie.
    SpyDC dc3;
    Draw(above, dc3);
    ASSERT_EQ(dc3.texts.size(), 1u);
    // The upper point is at device y 3000 - 400 = 2600, and the anchor lies 552 above it.
    EXPECT_EQ(dc3.texts[0].y, 2600 - 552);
    EXPECT_EQ(dc3.texts[0].align, TA_BASELINE | TA_RIGHT);
    lines = dc3.Lines();
    ASSERT_EQ(lines.size(), 2u + 2u + 6u);
    // The long and the short piece have changed sides against the case below, while the lower
    // piece is still drawn first.
    ExpectLine(lines[2], {2000, 3000}, {2000, 3750});
    ExpectLine(lines[3], {2000, 2600}, {2000, 2600 - 552});
}

TEST(BemDraw, RadiusTextNeverReadsUpsideDown)
{
    // Leader end 20 away from the arrow tip at (10, 10); "R10" (centre 10
    // left of the tip).
    struct Row {
        const char* name;
        CVertex leaderEnd;
        UINT align;
        int escapement;
        int textX, textY;
    };
    const double r2 = std::sqrt(0.5);
    // The anchor is the leader end moved 0.75 towards the upper side of the text. Escapement 2700
    // turns that side to +x, hence 2075; escapement 900 turns it to -x, hence 1925. For the 45
    // degree row the end is at 10 - 14.142 = -4.142 in x and y; moving it by (-0.530, 0.530) gives
    // (-4.672, -3.612), device (533, 3361).
    const Row rows[] = {
        {"pointing right to left (180 degrees)", {30, 10, 0}, TA_BASELINE | TA_RIGHT, 0, 4000, 1925},
        {"pointing left to right (0 degrees)", {-10, 10, 0}, TA_BASELINE | TA_LEFT, 0, 0, 1925},
        {"pointing up right (45 degrees)", {10 - 20 * r2, 10 - 20 * r2, 0}, TA_BASELINE | TA_LEFT, 450,
         1000 + int(std::lround(100 * (10 - 20 * r2 - 0.75 * r2))), 3000 - int(std::lround(100 * (10 - 20 * r2 + 0.75 * r2)))},
        {"pointing up (90 degrees)", {10, -10, 0}, TA_BASELINE | TA_RIGHT, 2700, 2075, 4000},
        {"pointing down (270 degrees)", {10, 30, 0}, TA_BASELINE | TA_RIGHT, 900, 1925, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CBemRadius rad(CVertex(10, 10, 0), r.leaderEnd, CVertex(0, 10, 0));
        SpyDC dc;
        Draw(rad, dc);
        ASSERT_EQ(dc.texts.size(), 1u);
        EXPECT_EQ(dc.texts[0].text, "R10");
        EXPECT_EQ(dc.texts[0].align, r.align);
        EXPECT_EQ(dc.texts[0].font.lfEscapement, r.escapement);
        // One unit of slack, because the slanted row has coordinates that are not whole device
        // units.
        EXPECT_NEAR(dc.texts[0].x, r.textX, 1);
        EXPECT_NEAR(dc.texts[0].y, r.textY, 1);
        const auto lines = dc.Lines();
        ASSERT_EQ(lines.size(), 1u + 3u) << "leader and arrowhead, no centre cross";
        EXPECT_TRUE(SamePoint(lines[0].points[1], {2000, 2000})) << "the leader ends at the arrow tip";
    }
}

TEST(BemDraw, RadiusLeaderAndCentreCross)
{
    // Leader end 2 from the tip: shorter than L = (0.59 x 3 + 1.25) x 3 =
    // 9.06, so the leader starts 9.06 from the tip.
    CBemRadius rad(CVertex(20, 10, 0), CVertex(18, 10, 0), CVertex(10, 10, 0));
    rad.m_wFlags = BEM_CENTRE_CROSS;
    SpyDC dc;
    Draw(rad, dc);
    const auto lines = dc.Lines();
    // The leader first, then the arrowhead, then the two strokes of the cross.
    ASSERT_EQ(lines.size(), 1u + 3u + 2u);
    // The 3 in L is the length of "R10". The tip at x = 20 is device 3000, and 9.06 model units
    // are 906.
    ExpectLine(lines[0], {3000 - 906, 2000}, {3000, 2000}); // cut
    ExpectArrow(ArrowAt(lines, 1), {3000, 2000}, -300, 0);
    // Two strokes of 0.4 s = 120 device units crossing at the centre.
    ExpectLine(lines[4], {1940, 2000}, {2060, 2000});
    ExpectLine(lines[5], {2000, 2060}, {2000, 1940});
}

TEST(BemDraw, CutRoundingTruncatesTowardZero)
{
    // The radius leader is cut: model x = -0.605 maps to device -0.5 + 0.5
    // = 0, and x = -0.615 to -1.5 + 0.5 = -1 -> -1; rounded it would be -1
    // and -2.
    const double scale[2] = {100.0, 100.0};
    // All points have y = 0, so the y mapping plays no part and the x coordinates alone show the
    // rounding.
    const double origin[2] = {0.0, 0.0};
    const int device[2] = {60, 0};
    // The leader end at x = -20 maps to -2000 + 60 = -1940. It is far enough from the tip to be
    // used as it is, without the lengthening of a short leader.
    CBemRadius rad(CVertex(-0.615, 0, 0), CVertex(-20, 0, 0), CVertex(-10, 0, 0));
    SpyDC dc;
    rad.Draw(&dc, scale, origin, device, 1.0);
    const auto lines = dc.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].points[1].x, -1);     // -1.5 + 0.5 truncated
    EXPECT_EQ(lines[0].points[0].x, -1939);  // -1940 + 0.5 truncated
}

TEST(BemDraw, GuideText)
{
    CBemGuideText g;
    g.m_pPoints = std::make_unique<CVertexArray>();
    g.m_pPoints->Add(CVertex(0, 0, 0));
    g.m_pPoints->Add(CVertex(5, 9, 0)); // not drawn
    g.m_pPoints->Add(CVertex(10, 10, 0));
    g.m_pPoints->Add(CVertex(20, 10, 0));
    g.m_dOffset = 2.0;
    g.m_strText = "Note";
    SpyDC dc;
    const CPen* penBefore = dc.GetCurrentPen();
    // The pen's values are copied before drawing, so the later comparison does not depend on the
    // pen object itself.
    LOGPEN before{};
    penBefore->GetLogPen(&before);
    Draw(g, dc);

    const auto lines = dc.Lines();
    // Four points give a single stroke from the first of them to e; the inner points add none.
    ASSERT_EQ(lines.size(), 1u);
    ExpectLine(lines[0], {1000, 3000}, {1000 + 2600, 2000}); // e = (26, 10)
    EXPECT_EQ(lines[0].attrs.pen.lopnStyle, UINT(PS_DASHDOT));
    // Width 0 is the GDI pen that stays one pixel wide under any mapping.
    EXPECT_EQ(lines[0].attrs.pen.lopnWidth.x, 0);
    EXPECT_EQ(lines[0].attrs.pen.lopnColor, RGB(0, 0, 0));
    LOGPEN after{};
    dc.GetCurrentPen()->GetLogPen(&after);
    EXPECT_EQ(after.lopnStyle, before.lopnStyle) << "the pen is given back";

    ASSERT_EQ(dc.texts.size(), 1u);
    EXPECT_EQ(dc.texts[0].text, "Note");
    EXPECT_EQ(dc.texts[0].x, 3600);
    EXPECT_EQ(dc.texts[0].y, 2000 + 105); // 0.35 s below the line
    EXPECT_EQ(dc.texts[0].align, TA_BASELINE | TA_RIGHT);
    // One line and one text make up the whole record.
    EXPECT_EQ(dc.GetRecords().size(), 2u) << "no arrowhead";

    // Fewer than two leader points: nothing at all.
    for (int n : {0, 1}) {
        // With 0 the test attaches no point array at all, with 1 the array holds a single point;
        // both must leave the record empty.
        SCOPED_TRACE(n);
        CBemGuideText short_;
        short_.m_strText = "x";
        if (n > 0) {
            short_.m_pPoints = std::make_unique<CVertexArray>();
            short_.m_pPoints->Add(CVertex(1, 1, 0));
        }
        SpyDC empty;
        Draw(short_, empty);
        EXPECT_TRUE(empty.GetRecords().empty());
    }
}

TEST(BemDraw, AngleDimensionAndItsOtherArc)
{
    // Legs along +x and +y from the origin, the arc through (6, 8): R = 10.
    auto make = [](WORD flags) {
        // Elements 0 and 1 lie on the first leg, 2 and 3 on the second, and 4 is the point the arc
        // passes through, with distance sqrt(36 + 64) = 10 from the corner.
        CBemWinkel a;
        const CVertex pts[5] = {{10, 0, 0}, {20, 0, 0}, {0, 10, 0}, {0, 20, 0}, {6, 8, 0}};
        std::copy(std::begin(pts), std::end(pts), std::begin(a.m_pt));
        a.m_strValue = "90";
        a.m_wFlags = flags;
        return a;
    };
    // The text and the extension lines are the same in both runs; only the way round the arc and
    // the direction of the heads depend on the flag.
    for (WORD flags : {WORD(0), BEM_OTHER_ARC}) {
        SCOPED_TRACE(flags);
        SpyDC dc;
        Draw(make(flags), dc);

        ASSERT_EQ(dc.texts.size(), 1u);
        // Anchor (R + 0.75) (0.6, 0.8) = (6.45, 8.6), along the tangent (0.8, -0.6).
        EXPECT_EQ(dc.texts[0].x, 1645);
        EXPECT_EQ(dc.texts[0].y, 3000 - 860);
        EXPECT_EQ(dc.texts[0].align, TA_BASELINE | TA_CENTER);
        // The tangent (0.8, -0.6) falls by 36.87 degrees, and 360 - 36.87 = 323.13, in tenths
        // 3231.
        EXPECT_EQ(dc.texts[0].font.lfEscapement, 3231); // 323.13 degrees

        const auto lines = dc.Lines();
        // The number of chords in the arc is left open; there must be at least one beside the
        // extension lines and the heads.
        ASSERT_GT(lines.size(), 2u + 6u);
        // Extension lines: from the far leg point to 0.75 beyond the arc.
        ExpectLine(lines[0], {3000, 3000}, {1000 + 925, 3000});
        ExpectLine(lines[1], {1000, 1000}, {1000, 3000 - 925});
        // The arc from A2 = (0, 10) to A1 = (10, 0).
        const size_t arcEnd = lines.size() - 6;
        // The arrowheads are the last six strokes, so everything from index 2 up to them is the
        // arc, whatever its number of chords.
        EXPECT_TRUE(SamePoint(lines[2].points[0], {1000, 2000}));
        EXPECT_TRUE(SamePoint(lines[arcEnd - 1].points[1], {2000, 3000}));
        bool passesOppositeQuadrant = false;
        // Device x below 100 is model x below -9, which only the 270 degree way round through
        // (-10, 0) reaches. The 90 degree way stays at x >= 0.
        for (size_t i = 2; i < arcEnd; ++i)
            passesOppositeQuadrant |= lines[i].points[1].x < 1000 - 900;
        EXPECT_EQ(passesOppositeQuadrant, flags == 0)
            << "positive radius: counter-clockwise from A2; flag 2: clockwise";
        // Arrowheads at A1 along (0, 1) and at A2 along (1, 0), reversed by flag 2.
        const int sign = flags ? -1 : 1;
        // With flag 0 the back at A1 lies 300 lower on the page, so the head points up, the way
        // the counter-clockwise arc arrives there.
        ExpectArrow(ArrowAt(lines, arcEnd), {2000, 3000}, 0, sign * 300);
        ExpectArrow(ArrowAt(lines, arcEnd + 3), {1000, 2000}, sign * -300, 0);
    }
}

TEST(BemDraw, ArrowheadsFollowTheSignOfTheYScale)
{
    const double origin[2] = {0.0, 0.0};
    const int device[2] = {100, 100};
    struct Row {
        const char* name;
        double sy;
        int backDy;
    };
    // Along +y in the model: with sy < 0 the tip is above its back on the page.
    const Row rows[] = {{"y down the page", -10.0, 20}, {"y up the page", 10.0, -20}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const double scale[2] = {10.0, r.sy};
        SpyDC dc;
        // Length 2 at scale 10 is 20 device units. With sy = -10 the tip is at y 90 and the back
        // at 110; with sy = 10 they are at 110 and 90.
        DrawAnnotationArrow(&dc, scale, origin, device, CVertex(1, 1, 0), CVektor(0, 1, 0), 2.0);
        const auto lines = dc.Lines();
        ASSERT_EQ(lines.size(), 3u);
        const Arrow a = ArrowAt(lines, 0);
        EXPECT_TRUE(SamePoint(a.tip, {110, 100 + int(r.sy)}));
        EXPECT_NEAR((a.back1.y + a.back2.y) / 2.0 - a.tip.y, r.backDy, 0.5);
        // The head stands upright, so its corners mirror each other about the tip's x and their
        // sum is exact.
        EXPECT_EQ(a.back1.x + a.back2.x, 2 * a.tip.x);
    }
}

TEST(BemDraw, TextKeepsACurrentFontWithinFivePercent)
{
    struct Row {
        const char* name;
        double textHeight; // with sx 10: the required height is 10 x this
        int currentHeight;
        double angle;
        int expectedHeight; // of the font in force at the TextOut
    };
    // The limit is 5 % of the required height, itself included. For 31 that is 1.55, so 30 is kept
    // and 29 replaced; for 40 it is 2, so 38 and 42 are kept and 37 and 43 replaced. The last row
    // has the matching height, yet the angle alone calls for a new font.
    const Row rows[] = {
        {"30 where 31 are required (3.2 %)", 3.1, 30, 0.0, -30},
        {"29 where 31 are required (6.5 %)", 3.1, 29, 0.0, -31},
        {"38 where 40 are required (5 %)", 4.0, 38, 0.0, -38},
        {"37 where 40 are required", 4.0, 37, 0.0, -40},
        {"42 where 40 are required", 4.0, 42, 0.0, -42},
        {"43 where 40 are required", 4.0, 43, 0.0, -40},
        {"turned: always a font of its own", 4.0, 40, M_PI / 6, -40},
    };
    const double scale[2] = {10.0, -10.0};
    const double origin[2] = {0.0, 0.0};
    const int device[2] = {0, 0};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SpyDC dc;
        CFont current;
        LOGFONT lf{};
        // A negative lfHeight asks for the character height without internal leading, and the
        // expected heights carry the same sign.
        lf.lfHeight = -r.currentHeight;
        lf.lfWeight = FW_BOLD;
        SetLogFontFaceName(lf, "Sans");
        current.CreateFontIndirect(&lf);
        dc.SelectObject(&current);
        // Differs from the alignment of the text drawn below, so the check at the end can tell
        // that it was restored.
        dc.SetTextAlign(TA_TOP | TA_LEFT);

        CBemText t(CVertex(2, 3, 0), TA_BASELINE | TA_CENTER, r.angle, CString("Text"));
        t.m_dTextHeight = r.textHeight;
        t.Draw(&dc, scale, origin, device, 1.0);

        ASSERT_EQ(dc.texts.size(), 1u);
        // The anchor (2, 3) times the scale (10, -10), with the device origin at 0.
        EXPECT_EQ(dc.texts[0].x, 20);
        EXPECT_EQ(dc.texts[0].y, -30);
        EXPECT_EQ(dc.texts[0].align, TA_BASELINE | TA_CENTER);
        EXPECT_EQ(dc.texts[0].font.lfHeight, r.expectedHeight);
        EXPECT_EQ(dc.texts[0].font.lfWidth, 0);
        EXPECT_EQ(dc.texts[0].font.lfWeight, FW_BOLD) << "made from the current font";
        EXPECT_STREQ(dc.texts[0].font.lfFaceName, "Sans");
        // The turned row uses pi / 6, which is 30 degrees or 300 tenths.
        EXPECT_EQ(dc.texts[0].font.lfEscapement, r.angle == 0.0 ? 0 : 300);
        EXPECT_EQ(dc.texts[0].font.lfOrientation, r.angle == 0.0 ? 0 : 300);

        // The alignment and the font are given back.
        EXPECT_EQ(dc.GetTextAlign(), TA_TOP | TA_LEFT);
        LOGFONT now{};
        dc.GetCurrentFont()->GetLogFont(&now);
        EXPECT_EQ(now.lfHeight, -r.currentHeight);
    }

    // An empty text draws nothing.
    SpyDC dc;
    // The default-constructed text has no characters.
    CBemText().Draw(&dc, scale, origin, device, 1.0);
    EXPECT_TRUE(dc.GetRecords().empty());
}

TEST(BemDraw, PrintedTextHeightFollowsTheMappingMode)
{
    struct Row {
        const char* name;
        int mapMode;
        int height; // 3 mm
    };
    // 3 mm is 30 tenths or 300 hundredths of a millimetre, and 3 / 25.4 * 1000 = 118.11
    // thousandths of an inch, so 118.
    const Row rows[] = {
        {"tenths of a millimetre", MM_LOMETRIC, 30},
        {"thousandths of an inch", MM_HIENGLISH, 118},
        {"hundredths of a millimetre", MM_HIMETRIC, 300},
    };
    const double scale[2] = {7.0, -7.0}; // not used for the height on paper
    const double origin[2] = {0.0, 0.0};
    const int device[2] = {0, 0};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SpyDC dc(CDeviceCaps(), TRUE);
        dc.SetMapMode(r.mapMode);
        const CBemText t(CVertex(0, 0, 0), TA_BASELINE | TA_LEFT, 0.0, CString("P"));
        // The drawing scale of 2 does not alter the expected 3 mm either.
        t.Draw(&dc, scale, origin, device, 2.0);
        ASSERT_EQ(dc.texts.size(), 1u);
        EXPECT_EQ(dc.texts[0].font.lfHeight, -r.height);
    }
}

TEST(BemDraw, UnusableSizesDrawNothingOrStayWithinTheDevice)
{
    CBemHorz h(CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(10, 5, 0));
    CBemVert v(CVertex(0, 0, 0), CVertex(0, 20, 0), CVertex(10, 5, 0));
    CBemRadius r(CVertex(10, 0, 0), CVertex(20, 5, 0), CVertex(0, 0, 0));
    // Elements 1 and 3 keep their default values; the corner and the radius have to come out of
    // whatever is given.
    CBemWinkel a;
    a.m_pt[0] = CVertex(10, 0, 0);
    a.m_pt[2] = CVertex(0, 10, 0);
    a.m_pt[4] = CVertex(6, 8, 0);
    CBemGuideText g;
    g.m_pPoints = std::make_unique<CVertexArray>();
    g.m_pPoints->Add(CVertex(0, 0, 0));
    g.m_pPoints->Add(CVertex(1, 0, 0));
    g.m_strText = "x";
    // One pointer of each dimension and guide text class, so both checks below run through the
    // common base class.
    const CBem* all[] = {&h, &v, &r, &a, &g};
    for (const CBem* b : all) {
        SCOPED_TRACE(b->GetRuntimeClass()->m_lpszClassName);
        SpyDC zero;
        b->Draw(&zero, kScale, kOrigin, kDevice, 0.0);
        EXPECT_TRUE(zero.GetRecords().empty()) << "no text height at drawing scale 0";

        // A finite but absurd text height (a damaged sheet): device points
        // within 2^27, fonts to 32767 device units, nothing undefined.
        std::unique_ptr<CBem> huge(b->Clone());
        // Set on a clone that this scope owns, so the objects listed above stay as they were.
        huge->m_dTextHeight = -1e300;
        SpyDC dc;
        EXPECT_NO_THROW(huge->Draw(&dc, kScale, kOrigin, kDevice, 1.0));
        for (const TextCall& t : dc.texts) {
            // The height must sit exactly on the limit, not merely under it, and the sign is left
            // open.
            EXPECT_EQ(std::abs(t.font.lfHeight), 32767);
            // 2^27 is 134217728, a sixteenth of the int range, so sums of a few such coordinates
            // cannot overflow.
            EXPECT_LE(std::abs(t.x), 1 << 27);
            EXPECT_LE(std::abs(t.y), 1 << 27);
        }
    }
}
