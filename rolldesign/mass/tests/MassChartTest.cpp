// The mass chart: range and ticks, transform, selection, hiding, stations
// and the recorded drawing.
#include <gtest/gtest.h>

#include "MassTestSupport.h"
#include "platform/CRecordingDC.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "rolldesign/mass/CMassChart.h"
#include "rolldesign/mass/CMassenverteilung.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace mass_test;

namespace {

// A recording device whose logical y axis points up: logical (x, y) is
// device (x, 800 - y), one logical unit one pixel. Its default font gives
// w = 10 and h = 16.
class CUpDC : public CRecordingDC {
public:
    CUpDC()
    {
        SetMapMode(MM_ANISOTROPIC);
        SetWindowExt(1, 1);
        SetViewportExt(1, -1);
        SetViewportOrg(0, 800);
    }
};

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

// True when every expected line occurs in lines, in this order.
::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    size_t at = 0;
    for (const std::string& e : expected) {
        auto it = std::find(lines.begin() + std::ptrdiff_t(at), lines.end(), e);
        if (it == lines.end()) {
            std::string all;
            for (const std::string& l : lines)
                all += l + "\n";
            return ::testing::AssertionFailure() << "missing or out of order: " << e << "\nrecorded:\n" << all;
        }
        at = size_t(it - lines.begin()) + 1;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(MassChart, TickSteps)
{
    struct Case {
        double range;
        double step;
    };
    const Case cases[] = {{1000.0, 100.0}, {23.0, 2.5}, {10.0, 1.0}, {11.0, 2.0}, {0.5, 0.05},
                          {68.0, 10.0},    {30.0, 5.0}, {1.5e6, 2e5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        EXPECT_NEAR(CMassChart::TickStep(c.range), c.step, c.step * 1e-12);
    }
}

TEST(MassChart, RangeAndIncludeZero)
{
    CMassChart chart;
    // The defaults.
    CBox2D r = chart.GetDataRange();
    EXPECT_EQ(r.xmin, 0.0);
    EXPECT_EQ(r.xmax, 1000.0);
    EXPECT_EQ(r.ymin, 0.0);
    EXPECT_EQ(r.ymax, 1000.0);
    EXPECT_EQ(chart.GetTickStepX(), 100.0);

    // An empty box changes nothing (and keeps the zero rule for later).
    chart.SetRange(5.0, 5.0, 1.0, 2.0);
    EXPECT_EQ(chart.GetDataRange().xmax, 1000.0);

    // The first range takes in y = 0; reversed ends are swapped.
    chart.SetRange(23.0, 0.0, 200.0, 300.0);
    r = chart.GetDataRange();
    EXPECT_EQ(r.xmin, 0.0);
    EXPECT_EQ(r.xmax, 23.0);
    EXPECT_EQ(r.ymin, 0.0);
    EXPECT_EQ(r.ymax, 300.0);
    EXPECT_EQ(chart.GetTickStepX(), 2.5);
    EXPECT_EQ(chart.GetTickStepY(), 50.0);

    // A later one does not.
    chart.SetRange(0.0, 10.0, 200.0, 300.0);
    r = chart.GetDataRange();
    EXPECT_EQ(r.ymin, 200.0);
    EXPECT_EQ(r.ymax, 300.0);
    EXPECT_EQ(chart.GetTickStepY(), 10.0);

    chart.Pan(0.0, 0.0);
    chart.Pan(-1.0, 5.0);
    r = chart.GetDataRange();
    EXPECT_EQ(r.xmin, -1.0);
    EXPECT_EQ(r.xmax, 9.0);
    EXPECT_EQ(r.ymin, 205.0);
    EXPECT_EQ(r.ymax, 305.0);
}

TEST(MassChart, EmptyListKeepsTheDefaultRange)
{
    CMasListArray items;
    items.Add(ItemWithCurve({{0, 1}})); // not valid: one point
    CMasListItem hidden = ItemWithCurve({{0, 1}, {5, 2}});
    hidden.m_bShown = 0;
    items.Add(hidden);
    for (CMasListArray* list : {static_cast<CMasListArray*>(nullptr), &items}) {
        CMassChart chart(list);
        EXPECT_EQ(chart.GetItemCount(), 0);
        const CBox2D r = chart.GetDataRange();
        EXPECT_EQ(r.xmin, 0.0);
        EXPECT_EQ(r.xmax, 1000.0);
        EXPECT_EQ(r.ymin, 0.0);
        EXPECT_EQ(r.ymax, 1000.0);
        CUpDC dc;
        chart.SetRect(0, 600, 800, 0);
        chart.Draw(&dc); // nothing to label, no legend
        EXPECT_TRUE(Matching(dc.Lines(), "Polyline").size() == 1u); // the plot outline only
    }
}

TEST(MassChart, CopiesOfTheValidItems)
{
    CMasListArray items;
    CMasListItem a = ItemWithCurve({{10, 100}, {20, 200}}, "A", RGB(255, 0, 0), MASS_KIND_FINISHED);
    a.m_dStartX = 0.0; // drawn from x = 0
    a.AddFilter(std::make_unique<CFilter>(2.0, 0.0));
    a.m_dTotal = 12345.0;
    items.Add(a);
    items.Add(ItemWithCurve({{0, 1}}, "invalid"));
    items.Add(ItemWithCurve({{0, 50}, {40, 50}}, "B", RGB(0, 0, 255)));
    items.Renumber();
    CMassChart chart(&items);
    ASSERT_EQ(chart.GetItemCount(), 2);
    const CMasListItem* ca = chart.GetItem(0);
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->m_strLabel, "A 12.3 cm\xC2\xB3"); // the volume in cm3
    EXPECT_EQ(ca->m_pCurve->GetAt(0).x, 0.0);
    EXPECT_EQ(ca->m_pCurve->GetAt(1).y, 400.0);  // filtered
    EXPECT_EQ(items[0].m_pCurve->GetAt(0).x, 10.0); // the document's curve stays
    EXPECT_EQ(chart.GetItem(1)->m_strName, "B");
    EXPECT_EQ(chart.GetItem(1)->m_nSequence, 2);
    // Box x 0..40, y 50..400: x * 1.01, y * 1.02 and 0 taken in.
    const CBox2D r = chart.GetDataRange();
    EXPECT_DOUBLE_EQ(r.xmin, 0.0);
    EXPECT_DOUBLE_EQ(r.xmax, 40.4);
    EXPECT_DOUBLE_EQ(r.ymin, 0.0);
    EXPECT_DOUBLE_EQ(r.ymax, 408.0);

    EXPECT_EQ(chart.GetItem(-1), nullptr);
    EXPECT_EQ(chart.GetItem(2), nullptr);
    EXPECT_EQ(chart.GetItem(1, MASS_CHART_DOCUMENT_LIST)->m_strName, "invalid");
    EXPECT_EQ(chart.GetItem(2, MASS_CHART_DOCUMENT_LIST | MASS_CHART_BY_SEQUENCE)->m_strName, "B");
    EXPECT_EQ(chart.GetItem(2, MASS_CHART_BY_SEQUENCE)->m_strName, "B");
    EXPECT_EQ(chart.GetItem(1, MASS_CHART_BY_SEQUENCE), nullptr);
}

TEST(MassChart, TransformBothWays)
{
    CMassChart chart;
    chart.SetRange(0.0, 68.0, 0.0, 536.0);
    chart.SetPlotArea(90, 32, 770, 568);
    const POINT p = chart.DataToScreen(CPoint2D(30.0, 300.0));
    EXPECT_EQ(p.x, 390);
    EXPECT_EQ(p.y, 332);
    const POINT half = chart.DataToScreen(CPoint2D(0.05, -0.5)); // halves away from zero
    EXPECT_EQ(half.x, 91);
    EXPECT_EQ(half.y, 32);
    const CPoint2D d = chart.ScreenToData(POINT{240, 132});
    EXPECT_DOUBLE_EQ(d.x, 15.0);
    EXPECT_DOUBLE_EQ(d.y, 100.0);
    // A range of 1e-6 or less maps one to one.
    CMassChart flat;
    flat.SetRange(0.0, 1e-7, 0.0, 1.0);
    flat.SetPlotArea(90, 32, 770, 568);
    const POINT same = flat.DataToScreen(CPoint2D(7.0, 9.0));
    EXPECT_EQ(same.x, 7);
    EXPECT_EQ(same.y, 9);
}

TEST(MassChart, TickLabels)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{2.5, "2.5"}, {100.0, "100"}, {1500000.0, "1.5E+06"}, {0.0, "0"}, {-20.0, "-20"},
                          {0.001, "0"}, {12.345, "12.35"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CMassChart::FormatTickLabel(c.value), c.text);
    }
}

TEST(MassChart, SelectAndPick)
{
    CMasListArray items;
    items.Add(ItemWithCurve({{0, 100}, {60, 100}}, "low"));
    items.Add(ItemWithCurve({{0, 300}, {60, 300}}, "high"));
    CMassChart chart(&items);
    chart.SetRange(0.0, 68.0, 0.0, 536.0);
    chart.SetPlotArea(90, 32, 770, 568);
    chart.SetDragOffset(5.0);
    EXPECT_EQ(chart.Select(1), -1);
    EXPECT_EQ(chart.GetDragOffset(), 0.0);
    EXPECT_EQ(chart.GetItem(1)->m_bSelected, 1);
    EXPECT_EQ(chart.Select(0), 1);
    EXPECT_EQ(chart.GetItem(1)->m_bSelected, 0);
    EXPECT_EQ(chart.SelectAt(POINT{390, 332}), 1); // on the high curve
    EXPECT_EQ(chart.GetItem(1)->m_bSelected, 1);
    EXPECT_EQ(chart.SelectAt(POINT{390, 500}), -1); // far from both: selection stays
    EXPECT_EQ(chart.GetItem(1)->m_bSelected, 1);
    EXPECT_EQ(chart.Select(-1), 1);
}

TEST(MassChart, HideAndRestore)
{
    CMasListArray items;
    for (int i = 0; i < 22; ++i)
        items.Add(ItemWithCurve({{0, 1.0 + i}, {1, 1.0 + i}}));
    items.Renumber();
    CMassChart chart(&items);
    ASSERT_EQ(chart.GetItemCount(), 22);
    chart.HideItem(0, true); // nothing hidden: nothing happens
    for (int i = 0; i < 21; ++i)
        chart.HideItem(i, false);
    EXPECT_EQ(chart.GetHiddenCount(), 20);
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(chart.GetItem(i)->m_bShown, 0) << i;
        EXPECT_EQ(items[i].m_bShown, 0) << i;
    }
    for (int i = 0; i < 25; ++i)
        chart.HideItem(0, true);
    EXPECT_EQ(chart.GetHiddenCount(), 0);
    // Only the last 20 come back: item 0 was dropped from the stack.
    EXPECT_EQ(chart.GetItem(0)->m_bShown, 0);
    EXPECT_EQ(items[0].m_bShown, 0);
    for (int i = 1; i < 22; ++i) {
        EXPECT_EQ(chart.GetItem(i)->m_bShown, 1) << i;
        EXPECT_EQ(items[i].m_bShown, 1) << i;
    }
    // A chart item without a document item changes alone.
    chart.GetItem(5)->m_nSequence = 99;
    chart.HideItem(5, false);
    EXPECT_EQ(chart.GetItem(5)->m_bShown, 0);
    EXPECT_EQ(items[5].m_bShown, 1);
}

TEST(MassChart, DuplicateItem)
{
    AfxGetLanguageStringTable().Set(IDS_MASS_COPY_PREFIX, "Copy of");
    CMasListArray items;
    CMasListItem a = ItemWithCurve({{10, 100}, {20, 100}}, "A");
    a.AddFilter(std::make_unique<CFilter>(3.0, 0.0));
    a.Recompute();
    items.Add(a);
    items.Renumber();
    CMassChart chart(&items);
    const int index = chart.DuplicateItem(0);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(items.GetSize(), 2);
    EXPECT_EQ(items[1].m_strName, "Copy of A");
    const CMasListItem* copy = chart.GetItem(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_strLabel, "Copy of A 3.0 cm\xC2\xB3");
    EXPECT_EQ(copy->m_pCurve->GetAt(0).y, 300.0);
    EXPECT_EQ(copy->m_pCurve->GetAt(0).x, 0.0); // start position 0
    EXPECT_EQ(chart.GetItem(1, MASS_CHART_DOCUMENT_LIST | MASS_CHART_BY_SEQUENCE), &items[1]);
}

TEST(MassChart, StationsAndGroupComparison)
{
    CMasListArray items;
    items.Add(ItemWithCurve({{0, 100}, {60, 100}}, "finished", 0, MASS_KIND_FINISHED));
    CMasListItem grouped = ItemWithCurve({{0, 200}, {60, 200}}, "grouped");
    grouped.m_bHasGroups = 1;
    grouped.m_pGroups = std::make_unique<CIntArray>();
    for (int v : {0, 1, 0, 0, 0})
        grouped.m_pGroups->Add(v);
    items.Add(grouped);
    CMassChart chart(&items);
    const double positions[] = {0.0, 15.0, 30.0, 45.0, 60.0};
    chart.SetStations(4, positions, 10.0);
    EXPECT_EQ(chart.GetStationCount(), 4);
    const CMasListItem* f = chart.GetItem(0);
    ASSERT_TRUE(f->m_pStationValues);
    // Stations 10, 25, 40, 55, 70: the first interval runs from -DBL_MAX;
    // the group (intervals 0 and 1) holds 5000 + 3000 of the grouped item
    // and 2500 + 1500 of the finished product.
    EXPECT_DOUBLE_EQ(f->m_pStationValues->GetAt(0), 2500.0);
    EXPECT_DOUBLE_EQ(f->m_pStationValues->GetAt(3), 500.0);
    const CMasListItem* g = chart.GetItem(1);
    EXPECT_EQ(g->m_pStationTexts->GetAt(0), "8.0 cm\xC2\xB3 <> 50.0 %");
    EXPECT_EQ(g->m_pStationTexts->GetAt(1), "8.0 cm\xC2\xB3 <> 50.0 %");
    EXPECT_EQ(g->m_pStationTexts->GetAt(2), "3.0 cm\xC2\xB3");
    chart.SetStations(0, positions, 0.0);
    EXPECT_EQ(chart.GetStationCount(), 0);
}

// Two stations intervals: no band, but station texts.
TEST(MassChart, TwoIntervalsDrawNoBands)
{
    CMasListArray items;
    items.Add(ItemWithCurve({{0, 100}, {60, 100}}, "A", RGB(255, 0, 0)));
    CMassChart chart(&items);
    chart.SetRange(0.0, 68.0, 0.0, 536.0);
    chart.SetRect(0, 616, 800, -16); // the plot of x 90 .. 770, y 32 .. 568
    const double positions[] = {0.0, 30.0, 60.0};
    chart.SetStations(2, positions, 0.0);
    CUpDC dc;
    chart.Draw(&dc);
    const std::vector<std::string> lines = dc.Lines();
    EXPECT_TRUE(Matching(lines, "FillRect (90,232,772,770) RGB(250,250,250)").size() == 1u);
    EXPECT_TRUE(Matching(lines, "FillRect").size() == 2u); // the plot and the legend swatch
    // The texts of the two intervals (3000 each), centred over them.
    EXPECT_EQ(Matching(lines, "Text (205,235) \"3.0 cm\xC2\xB3\"").size(), 1u);
    EXPECT_EQ(Matching(lines, "Text (505,235) \"3.0 cm\xC2\xB3\"").size(), 1u);
}

TEST(MassChart, LabelThatMissesItsCurveLeavesTheRowEmpty)
{
    CMasListArray items;
    // Far right of the chart: the leader's line never reaches it.
    items.Add(ItemWithCurve({{60, 500}, {68, 500}}, "far", RGB(0, 128, 0)));
    items.Add(ItemWithCurve({{0, 100}, {60, 300}}, "near", RGB(0, 0, 255)));
    CMassChart chart(&items);
    chart.SetRange(0.0, 68.0, 0.0, 536.0);
    chart.SetRect(0, 600, 800, 0);
    CUpDC dc;
    chart.Draw(&dc);
    const std::vector<std::string> texts = Matching(dc.Lines(), "Text");
    auto has = [&](const std::string& s) {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(s) != std::string::npos; });
    };
    EXPECT_FALSE(has("\"far\""));
    // The second row (top at 32 + 3 * 32 - 32 = 96) holds "near".
    EXPECT_TRUE(has("\"near\""));
    EXPECT_EQ(Matching(dc.Lines(), "FillRect").size(), 3u); // plot and two legend swatches
}

TEST(MassChart, RecordedDrawingOfASmallChart)
{
    AfxGetProfile().DeleteEntry(AfxLoadString(IDS_MASS_DISTRIBUTION), "Color1");
    AfxGetProfile().DeleteEntry(AfxLoadString(IDS_MASS_DISTRIBUTION), "Color2");
    CMasListArray items;
    items.Add(ItemWithCurve({{0, 100}, {30, 300}, {60, 200}}, "A", RGB(255, 0, 0), MASS_KIND_FINISHED));
    CMasListItem b = ItemWithCurve({{0, 50}, {60, 150}}, "B", RGB(0, 0, 255));
    b.m_bHasGroups = 1;
    b.m_pGroups = std::make_unique<CIntArray>();
    for (int v : {0, 1, 0, 0, 0}) // one group: the intervals 0 and 1
        b.m_pGroups->Add(v);
    items.Add(b);
    items.Renumber();
    CMassChart chart(&items);
    chart.SetRange(0.0, 68.0, 0.0, 536.0);
    // The frame reaches 3h beyond the plot above and below.
    chart.SetRect(0, 616, 800, -16);
    const double positions[] = {0.0, 15.0, 30.0, 45.0, 60.0};
    chart.SetStations(4, positions, 0.0);
    chart.Select(1);

    CUpDC dc;
    chart.Draw(&dc);
    const std::vector<std::string> lines = dc.Lines();

    // Plot area: x 90 .. 770, y 32 .. 568 (device 232 .. 768); data x * 10
    // + 90, y + 32.
    const std::string grey = " pen(solid,0,RGB(128,128,128))";
    const std::string clip = " clip(91,232,770,768)";
    const std::vector<std::string> expected = {
        "Rectangle (0,184,800,816) pen(solid,0,RGB(255,255,255)) brush(solid,RGB(255,255,255))",
        "FillRect (90,232,772,770) RGB(250,250,250)",
        // Bands from stations 0, 2 and 4 (the last to the plot's edge).
        "FillRect (90,232,240,768) RGB(230,230,240)",
        "FillRect (390,232,540,768) RGB(230,230,240)",
        "FillRect (690,232,770,768) RGB(230,230,240)",
        // Grid: x ticks 0 .. 60 by 10, y ticks 0 .. 500 by 100, t = 7.
        "Line (90,232) (90,775)" + grey,
        "Line (690,232) (690,775)" + grey,
        "Line (770,768) (83,768)" + grey,
        "Line (770,268) (83,268)" + grey,
        "Polyline (90,768) (770,768) (770,232) (90,232) (90,768) pen(solid,0,RGB(0,0,0))",
        // Name labels: rows of two labels from 32 + 3 * 32 down by 32,
        // boxes x 190 .. 220 and 21 high, the elbow at x 260; A's leader
        // meets its curve at (26.77, 278.4).
        "Text (196,674) \"A\" font(Sans,16,0,0,700) colour(RGB(0,0,0)) bk(opaque,RGB(255,255,198)) "
        "opaque(190,672,220,693) clipped(190,672,220,693)" + clip,
        "Polyline (190,672) (220,672) (220,693) (190,693) (190,672) pen(solid,0,RGB(0,0,0))" + clip,
        "Polyline (220,682) (260,682) (358,490) pen(solid,0,RGB(255,0,0))" + clip,
        "Text (196,706) \"B\" font(Sans,16,0,0,700) colour(RGB(0,0,0)) bk(opaque,RGB(255,255,198)) "
        "opaque(190,704,220,725) clipped(190,704,220,725)" + clip,
        // Curves, the selected one two pixels wide.
        "Polyline (90,668) (390,468) (690,568) pen(solid,0,RGB(255,0,0))" + clip,
        "Polyline (90,718) (690,618) pen(solid,2,RGB(0,0,255))" + clip,
        // Station texts: A's row 0.2h below the plot's top, B's below it
        // with its group (intervals 0 and 1) framed and compared with A.
        "Text (130,235) \"2.2 cm\xC2\xB3\" font(Sans,16,0,0,700) colour(RGB(255,0,0)) bk(transparent)" + clip,
        "Text (580,235) \"3.4 cm\xC2\xB3\" font(Sans,16,0,0,700) colour(RGB(255,0,0)) bk(transparent)" + clip,
        "Rectangle (90,250,390,268) pen(solid,0,RGB(0,0,255)) brush(null)" + clip,
        "Text (150,251) \"2.2 cm\xC2\xB3 <> 266.7 %\" font(Sans,16,0,0,700) colour(RGB(0,0,255)) bk(transparent)" + clip,
        "Text (430,251) \"1.7 cm\xC2\xB3\" font(Sans,16,0,0,700) colour(RGB(0,0,255)) bk(transparent)" + clip,
        // Legend: g = 3, swatches 30 wide, centred (R = 506), its top
        // 2.8h above the plot, no clip.
        "FillRect (253,187,283,203) RGB(255,0,0)",
        "Text (295,187) \"A 0.0 cm\xC2\xB3\" font(Sans,16,0,0,700) colour(RGB(0,0,0)) bk(opaque,RGB(255,255,255))",
        "FillRect (415,187,445,203) RGB(0,0,255)",
        "Text (457,187) \"B 0.0 cm\xC2\xB3\" font(Sans,16,0,0,700) colour(RGB(0,0,0)) bk(opaque,RGB(255,255,255))",
        // Axis titles with their units: y's 1.6h above the plot from one w
        // right of the frame's edge, x's 1.6h below the plot ending at its
        // right edge (its scale labels reach 1.5h below it).
        "Text (10,206) \"Area [mm\xC2\xB2]\" font(Sans,16,0,0,700) colour(RGB(0,0,0)) bk(transparent)",
        "Text (660,794) \"Length [mm]\" font(Sans,16,0,0,700) colour(RGB(0,0,0)) bk(transparent)",
    };
    EXPECT_TRUE(InOrder(lines, expected));

    // Band numbers "2" to "5" at the inner band edges.
    EXPECT_EQ(Matching(lines, "Text (235,748) \"2\"").size(), 1u);
    EXPECT_EQ(Matching(lines, "Text (685,748) \"5\"").size(), 1u);
    // Scale labels: "60" under x = 60, "500" left of y = 500.
    EXPECT_EQ(Matching(lines, "Text (680,776) \"60\"").size(), 1u);
    EXPECT_EQ(Matching(lines, "Text (50,260) \"500\"").size(), 1u);
    EXPECT_EQ(Matching(lines, "Line").size(), 7u + 6u); // the ticks
    EXPECT_EQ(lines.size(), 58u); // 45 of the kinds above and 13 tick lines
}

TEST(MassChart, StationTextsOfNarrowIntervalsDoNotOverlap)
{
    CMasListArray items;
    items.Add(ItemWithCurve({{0, 300000}, {60, 300000}}, "A", RGB(255, 0, 0)));
    items.Add(ItemWithCurve({{0, 100000}, {60, 100000}}, "B", RGB(0, 0, 255)));
    items.Renumber();
    CMassChart chart(&items);
    chart.SetRange(0.0, 68.0, 0.0, 400000.0);
    chart.SetRect(0, 616, 800, -16); // the plot's top at device 232
    // Intervals 0 and 1 are one data unit (10 pixels) wide; their texts are
    // 50 pixels wide.
    const double positions[] = {0.0, 1.0, 2.0, 60.0};
    chart.SetStations(3, positions, 0.0);
    CUpDC dc;
    chart.Draw(&dc);

    struct SText {
        int x, y;
        std::string text;
    };
    std::vector<SText> texts;
    for (const std::string& line : Matching(dc.Lines(), "Text (")) {
        SText t{};
        char quoted[64] = {};
        if (std::sscanf(line.c_str(), "Text (%d,%d) \"%63[^\"]\"", &t.x, &t.y, quoted) == 3 &&
            line.find("bk(transparent)") != std::string::npos &&
            (line.find("colour(RGB(255,0,0))") != std::string::npos ||
             line.find("colour(RGB(0,0,255))") != std::string::npos)) {
            t.text = quoted;
            texts.push_back(t);
        }
    }
    // A: 300.0, 300.0, 17400.0; B: 100.0, 100.0, 5800.0.
    ASSERT_EQ(texts.size(), 6u);
    // The recorded x is a text's left end; the recording font's characters
    // are 10 wide, one per code point.
    const int w = 10;
    const auto CodePoints = [](const std::string& text) {
        int n = 0;
        for (const char c : text)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        return n;
    };
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            SCOPED_TRACE(texts[i].text + " / " + texts[j].text);
            const int endI = texts[i].x + CodePoints(texts[i].text) * w;
            const int endJ = texts[j].x + CodePoints(texts[j].text) * w;
            const bool sameLine = texts[i].y == texts[j].y;
            EXPECT_TRUE(!sameLine || endI <= texts[j].x || endJ <= texts[i].x);
        }
    // A takes two lines from 0.2h below the plot's top (device 235, 251);
    // B's row starts below them; the wide interval's text stays on its
    // item's first line.
    EXPECT_EQ(texts[0].y, 235);
    EXPECT_EQ(texts[1].y, 251);
    EXPECT_EQ(texts[2].y, 235);
    EXPECT_EQ(texts[2].text, "17400.0 cm\xC2\xB3");
    EXPECT_EQ(texts[3].y, 267);
    EXPECT_EQ(texts[4].y, 283);
    EXPECT_EQ(texts[5].y, 267);
}

// What the chart's numbers measure: the x axis is titled with its length
// in mm, the y axis with the section area in mm², the legend gives each
// curve's volume and the station texts the volume of each interval, in
// cm³ (area times length over 1000). The titles stand outside the plot,
// clear of the scale labels and of the legend, on a chart of the size the
// view gives it and on a small one.
TEST(MassChart, AxesLegendAndStationTextsCarryTheirUnits)
{
    const std::string cm3 = "cm\xC2\xB3";
    struct SCase {
        const char* what;
        RECT frame;
    } cases[] = {{"view size", {0, 616, 800, -16}}, {"small", {0, 300, 400, 0}}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CMasListArray items;
        // 2000 mm² over 60 mm: 120 cm³; the stations split it 4 / 116, the
        // first interval narrower than its text.
        CMasListItem item = ItemWithCurve({{0, 2000}, {60, 2000}}, "r50.stl", RGB(255, 0, 0));
        item.Recompute();
        items.Add(item);
        items.Renumber();
        CMassChart chart(&items);
        chart.SetRect(c.frame.left, c.frame.top, c.frame.right, c.frame.bottom);
        const double positions[] = {0.0, 2.0, 60.0};
        chart.SetStations(2, positions, 0.0);
        CUpDC dc;
        chart.Draw(&dc);
        struct SBox {
            std::string text;
            int left, top, right, bottom;
        };
        std::vector<SBox> boxes;
        for (const CDrawRecord& r : dc.GetRecords()) {
            if (r.kind != CDrawRecord::Kind::Text)
                continue;
            const CSize size = dc.GetTextExtent(r.text);
            boxes.push_back({r.text.GetString(), r.points[0].x, r.points[0].y, r.points[0].x + size.cx,
                             r.points[0].y + size.cy});
        }
        auto find = [&](const std::string& text) {
            const auto it = std::find_if(boxes.begin(), boxes.end(), [&](const SBox& b) { return b.text == text; });
            return it == boxes.end() ? nullptr : &*it;
        };
        const SBox* x = find("Length [mm]");
        const SBox* y = find("Area [mm\xC2\xB2]");
        const SBox* legend = find("r50.stl 120.0 " + cm3);
        ASSERT_TRUE(x && y && legend) << dc.Dump();
        const SBox* first = find("4.0 " + cm3);
        const SBox* second = find("116.0 " + cm3);
        ASSERT_TRUE(first && second);
        // Device y grows downwards: the y title and the legend above the
        // plot's top, the x title below every scale label.
        const int plotTop = 800 - (c.frame.top - 48);
        const int plotBottom = 800 - (c.frame.bottom + 48);
        EXPECT_LE(y->bottom, plotTop);
        EXPECT_LE(legend->bottom, plotTop);
        EXPECT_GE(x->top, plotBottom);
        EXPECT_LE(x->bottom, 800 - c.frame.bottom) << "inside the frame";
        EXPECT_GE(legend->top, 800 - c.frame.top) << "inside the frame";
        // The station texts stay inside the plot, which clips them.
        const int plotLeft = c.frame.left + 9 * 10;
        const int plotRight = c.frame.right - 3 * 10;
        for (const SBox* b : {first, second}) {
            EXPECT_GE(b->left, plotLeft) << b->text;
            EXPECT_LE(b->right, plotRight) << b->text;
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const SBox& a = boxes[i];
                const SBox& b = boxes[j];
                EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                    << a.text << " / " << b.text;
            }
    }
}
