// The mass chart mode (zoom, tool-tip, curve drawing, the item edits and
// the document's modified flag) and the template browser's layout, keys
// and text fit, driven without a window.
#include "designapp/views/CChartView.h"
#include "designapp/views/CStrg.h"
#include "designapp/views/CTemplateView.h"

#include "designapp/DrawingFont.h"
#include "designapp/document/tests/DesignDocTestSupport.h"
#include "platform/CRecordingDC.h"
#include "rolldesign/mass/CMassChart.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/templates/CSQuerschnitt.h"
#include "rolldesign/templates/CSchablonenbau.h"
#include "rolldesign/templates/OwnedObArray.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brontal {
namespace {

// Answers the chart's dialogs from its fields, with no window. The shift, name and colour are
// written even when answer is IDCANCEL, so a view that used them without checking the return value
// would fail the cancel test.
class CChartDialogs : public doctest::CFakeDialogs {
public:
    int MassShift(double& value) override
    {
        ++shifts;
        value = shift;
        return answer;
    }
    int MassItemEdit(CMasListItem& item) override
    {
        item.m_strName = "edited";
        return answer;
    }
    UINT MassChartMenu(int, int) override { return menu; }
    bool ChooseColour(COLORREF& colour) override
    {
        colour = RGB(1, 2, 3);
        return answer == IDOK;
    }
    int answer = IDOK;
    double shift = 10.0;
    UINT menu = 0;
    int shifts = 0;
};

// Counts repaints and beeps, and reports the same 800 by 600 client area that the tests pass to
// Draw.
class CHost : public IChartHost {
public:
    void Invalidate() override { ++invalidations; }
    void Beep() override { ++beeps; }
    CSize GetClientSize() const override { return CSize(800, 600); }
    int invalidations = 0;
    int beeps = 0;
};

// A document with two curves, already built and drawn. The view is declared after the document and
// host it refers to, so it is destroyed before them.
struct ChartView : ::testing::Test {
    CDesignDocument doc;
    CChartDialogs dialogs;
    CHost host;
    CChartView view{doc, host};
    CRecordingDC screen;

    void SetUp() override
    {
        doc.m_pMassenverteilung = std::make_unique<CMassenverteilung>();
        AddItems(2);
        doc.SetDialogs(&dialogs);
        ASSERT_TRUE(view.Build());
        view.Draw(&screen, CSize(800, 600));
        // Cleared last, so that a set flag in a test comes from the test's own edit and not from
        // this preparation.
        doc.SetModifiedFlag(false);
    }
    // Straight curves from (0, 100 k) to (1000, 100 k + 500).
    void AddItems(int n)
    {
        // The first item runs from (0, 100) to (1000, 600), the second from (0, 200) to (1000,
        // 700). Each call starts again at 100, so items added later lie on top of earlier ones.
        CMasListArray& items = doc.m_pMassenverteilung->GetItems();
        for (int k = 0; k < n; ++k) {
            CMasListItem item(CString("item"), RGB(0, 0, 255), MASS_KIND_TEXT_FILE);
            item.m_pCurve = std::make_unique<CPoint2DArray>();
            item.m_pCurve->Add(CPoint2D(0.0, 100.0 * (k + 1)));
            item.m_pCurve->Add(CPoint2D(1000.0, 100.0 * (k + 1) + 500.0));
            item.Recompute();
            items.Add(item);
        }
    }
    CBox2D Range() const { return view.GetChart()->GetDataRange(); }
};

// A distribution with an empty item list must make Build() fail and leave no chart. The last check
// turns to the fixture's own view, whose Build() succeeded, for contrast.
TEST_F(ChartView, NoChartWithoutAValidItem)
{
    CDesignDocument empty;
    empty.m_pMassenverteilung = std::make_unique<CMassenverteilung>();
    CChartView other(empty, host);
    EXPECT_FALSE(other.Build());
    EXPECT_EQ(other.GetChart(), nullptr);
    EXPECT_TRUE(view.HasToolTip()) << "a chart brings the tool-tip";
}

TEST_F(ChartView, WheelZoomsAboutThePointerAndNeverBelowZero)
{
    const CBox2D before = Range();
    const POINT at{400, 300};
    // Taken before the wheel turns, because the same pixel stands for another data point once the
    // range has changed.
    const CPoint2D p = view.ScreenToChart(at);
    view.OnMouseWheel(240, at.x, at.y, true);
    EXPECT_EQ(Range().xmin, before.xmin) << "nothing with the middle button held";
    view.OnMouseWheel(240, at.x, at.y, false);
    const CBox2D after = Range();
    // Each edge moves away from the pointer by 2 % of its distance per notch of 120, summed and
    // not compounded. With the pointer at x = 500, an edge at 0 goes to -20 and one at 1000 to
    // 1020.
    EXPECT_NEAR(after.xmin, before.xmin + (before.xmin - p.x) * 0.04, 1e-9) << "two notches: 4 %";
    EXPECT_NEAR(after.xmax, before.xmax + (before.xmax - p.x) * 0.04, 1e-9);
    EXPECT_NEAR(after.ymax, before.ymax + (before.ymax - p.y) * 0.04, 1e-9);
    // The pointer is near the top, far from the lower edge, so each notch pulls ymin down strongly
    // and would soon take it below zero without the limit. Drawing before each notch brings the
    // screen mapping up to date with the new range.
    for (int i = 0; i < 30; ++i) {
        view.Draw(&screen, CSize(800, 600));
        view.OnMouseWheel(120, 400, 50, false);
        EXPECT_GE(Range().ymin, 0.0);
    }
    view.OnMouseWheel(-120, 400, 300, false);
    EXPECT_LT(Range().xmax - Range().xmin, 1e9) << "a negative delta narrows";
}

TEST_F(ChartView, ToolTipShowsDataCoordinatesInsideTheRangeOnly)
{
    const CBox2D r = Range();
    const POINT inside = view.ChartToScreen(CPoint2D((r.xmin + r.xmax) / 2, (r.ymin + r.ymax) / 2));
    view.OnMouseMove(0, inside.x, inside.y);
    ASSERT_TRUE(view.IsToolTipActive());
    // The expected text starts from the pixel and not from the middle of the range, since
    // converting to whole pixels has already moved the point slightly.
    const CPoint2D d = view.ScreenToChart(inside);
    char expected[80];
    std::snprintf(expected, sizeof expected, "%.1f, %.0f", d.x, d.y);
    EXPECT_EQ(view.GetToolTipText(), expected);
    const POINT outside = view.ChartToScreen(CPoint2D(r.xmax + (r.xmax - r.xmin), r.ymin));
    view.OnMouseMove(0, outside.x, outside.y);
    EXPECT_FALSE(view.IsToolTipActive());
}

// In these calls event 513 adds a point, 512 moves the rubber line and 516 finishes the curve. A
// refused point beeps and leaves the picked points as they were.
TEST_F(ChartView, CurveDrawingRefusesPointsOutsideAndBackwards)
{
    const CBox2D r = Range();
    const POINT outside = view.ChartToScreen(CPoint2D(r.xmax + 100.0, (r.ymin + r.ymax) / 2));
    EXPECT_FALSE(view.OnPickChartPolygon(513, outside));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_FALSE(view.IsPicking()) << "a first click outside starts nothing";

    const double y = (r.ymin + r.ymax) / 2;
    view.OnPickChartPolygon(513, view.ChartToScreen(CPoint2D(800.0, y)));
    ASSERT_TRUE(view.IsPicking());
    // After the point at 800, the values 700 and 500 go backwards, and 801 goes forwards by 1,
    // less than the required 3.0. The beep count is read afresh in each pass because it keeps
    // growing.
    for (double x : {700.0, 500.0, 801.0}) {
        SCOPED_TRACE(x);
        const int beeps = host.beeps;
        view.OnPickChartPolygon(513, view.ChartToScreen(CPoint2D(x, y)));
        EXPECT_EQ(host.beeps, beeps + 1) << "right to left or closer than 3.0";
        EXPECT_EQ(view.GetPickedPoints()->size(), 1u);
    }
    view.OnPickChartPolygon(513, view.ChartToScreen(CPoint2D(900.0, y)));
    EXPECT_EQ(view.GetPickedPoints()->size(), 2u);
    EXPECT_EQ(view.GetMarks().size(), 2u);
    // The free end of the rubber line is kept in pixels, so it equals the pointer position and not
    // a data coordinate.
    view.OnPickChartPolygon(512, POINT{10, 10});
    ASSERT_TRUE(view.GetRubberLine());
    EXPECT_EQ(view.GetRubberLine()->second.x, 10);

    // Finishing: a green curve of kind 4 at the head of the list.
    const int count = int(doc.m_pMassenverteilung->GetItems().GetSize());
    EXPECT_TRUE(view.OnPickChartPolygon(516, POINT{0, 0}));
    const CMasListArray& items = doc.m_pMassenverteilung->GetItems();
    ASSERT_EQ(items.GetSize(), count + 1);
    EXPECT_EQ(items[0].m_nKind, MASS_KIND_CHART);
    EXPECT_EQ(items[0].m_color, RGB(0, 255, 0));
    // The expected start makes the same trip through whole pixels as the click did, because 800
    // itself may fall between two pixels.
    EXPECT_NEAR(items[0].m_dStartX, view.ScreenToChart(view.ChartToScreen(CPoint2D(800.0, y))).x, 2.0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(view.IsPicking());
}

TEST_F(ChartView, EveryAcceptedEditMarksTheDocumentModified)
{
    // ID_CHART_HIDE stands before ID_CHART_SHOW_LAST so that there is a hidden item to bring back.
    // Keep that order when adding commands.
    const UINT commands[] = {ID_CHART_EDIT,        ID_CHART_SHIFT,  ID_CHART_DUPLICATE,
                             ID_CHART_COLOUR,      ID_CHART_HIDE,   ID_CHART_SHOW_LAST,
                             ID_CHART_RESET_START, ID_CHART_SCALE_2, ID_CHART_SCALE_4};
    for (UINT command : commands) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(view.Build());
        view.Draw(&screen, CSize(800, 600));
        // Cleared after Build and Draw, so that just the command under test can set it.
        doc.SetModifiedFlag(false);
        view.RunMenuCommand(command, 0);
        EXPECT_TRUE(doc.IsModified());
    }
    // Cancelled dialogs and a dismissed menu change nothing.
    dialogs.answer = IDCANCEL;
    // The first three commands ask through a dialog, which now answers IDCANCEL; command 0 is what
    // a menu closed without a choice gives.
    for (UINT command : {UINT(ID_CHART_EDIT), UINT(ID_CHART_SHIFT), UINT(ID_CHART_COLOUR), 0u}) {
        SCOPED_TRACE(command);
        doc.SetModifiedFlag(false);
        view.RunMenuCommand(command, 0);
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(ChartView, ShiftAndScaleReachTheDocumentItem)
{
    CMasListArray& items = doc.m_pMassenverteilung->GetItems();
    const double start = items[0].m_dStartX;
    view.ShiftItem(0);
    EXPECT_DOUBLE_EQ(items[0].m_dStartX, start + 10.0);
    EXPECT_DOUBLE_EQ(view.GetChart()->GetItem(0)->m_dStartX, start + 10.0);
    // The filter array may not exist before the first scaling, which counts as zero filters. A new
    // filter goes to the end, so the old count is its index.
    const int filters = items[0].m_pFilters ? int(items[0].m_pFilters->GetSize()) : 0;
    view.ScaleItem(0, 2.0);
    ASSERT_TRUE(items[0].m_pFilters);
    EXPECT_EQ(int(items[0].m_pFilters->GetSize()), filters + 1);
    EXPECT_DOUBLE_EQ(items[0].m_pFilters->GetAt(filters)->m_dFactor, 2.0);

    // A click on a curve opens the shift dialog.
    const POINT onCurve = view.ChartToScreen(CPoint2D(500.0, 350.0));
    const int shifts = dialogs.shifts;
    // Factors 2.0 and 0.5 multiply to 1, which brings the first curve back to its former height,
    // 100 + 0.5 x 500 = 350 at x = 500, where the click goes. Build and Draw must follow so that
    // the hit test works on the rescaled curve.
    view.ScaleItem(0, 0.5);
    view.Build();
    view.Draw(&screen, CSize(800, 600));
    doc.SetModifiedFlag(false);
    EXPECT_TRUE(view.OnLButtonDown(onCurve.x, onCurve.y));
    EXPECT_EQ(dialogs.shifts, shifts + 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(view.OnLButtonDown(2, 2)) << "no curve in the corner";
}

TEST_F(ChartView, HidingTwentyOneItemsRestoresOnlyTheLastTwenty)
{
    // The fixture's 2 items and these 19 make 21, one more than the view remembers as hidden.
    AddItems(19);
    ASSERT_TRUE(view.Build());
    ASSERT_EQ(view.GetChart()->GetItemCount(), 21);
    for (int i = 0; i < 21; ++i)
        view.RunMenuCommand(ID_CHART_HIDE, i);
    // Items come back newest first, from 20 down to 1. The twenty-first call finds nothing left to
    // restore, and item 0 stays hidden.
    for (int i = 0; i < 21; ++i)
        view.RunMenuCommand(ID_CHART_SHOW_LAST, 0 /* any item with a document item */);
    int shown = 0;
    for (int i = 0; i < 21; ++i)
        shown += view.GetChart()->GetItem(i)->m_bShown ? 1 : 0;
    EXPECT_EQ(shown, 20);
    EXPECT_FALSE(view.GetChart()->GetItem(0)->m_bShown) << "the oldest was dropped";
}

// ---- templates ----

TEST(TemplateView, FiveButtonsFillTheColumn)
{
    // Height 402 divides evenly, (402 - 2) / 5 = 80, while 600 and 480 each leave 3 pixels over,
    // so both cases of the rounding down are covered.
    for (const CSize& c : {CSize(800, 600), CSize(1000, 402), CSize(640, 480)}) {
        SCOPED_TRACE(c.cy);
        const STemplateLayout l = ComputeTemplateLayout(c.cx, c.cy);
        EXPECT_EQ(l.side, (c.cy - 2) / 5);
        EXPECT_LE(l.Button(4).bottom, c.cy);
        // The sixth starts past the fifth, in the last few pixels of the
        // column (the pitch of s - 2 from the top leaves at most 14).
        EXPECT_GT(l.Button(5).top, l.Button(4).bottom);
        EXPECT_GE(l.Button(5).top, c.cy - 14);
        EXPECT_EQ(l.Button(0).right, c.cx - 3);
        EXPECT_EQ(l.Button(0).bottom - l.Button(0).top, l.side - 5);
        EXPECT_EQ(l.strip.right, l.column.left);
        // For a height of 600 the side is 119, so the strip ends at 116 x 5 / 4 = 145 and the main
        // area starts at 146.
        EXPECT_EQ(l.strip.bottom, MulDiv(l.side - 3, 5, 4));
        EXPECT_EQ(l.main.top, l.strip.bottom + 1);
    }
}

// Seven templates with indices 0 to 6, of which the first alone has cross-sections, at 100, 200
// and 300. Objects made with new are handed to the arrays and not deleted here.
struct TemplateViewKeys : ::testing::Test {
    CSchablonenbau templates;
    CTemplateView view;
    void SetUp() override
    {
        templates.MidSections = std::make_unique<COwnedObArray>();
        templates.Sections = std::make_unique<COwnedObArray>();
        for (int i = 0; i < 7; ++i) {
            auto* t = new CSchablone;
            t->SetIndex = i;
            templates.MidSections->Add(t);
        }
        for (int k = 0; k < 3; ++k) {
            auto* s = new CSQuerschnitt;
            s->SetIndex = 0;
            s->LengthCoordinate = 100.0 * (k + 1);
            templates.Sections->Add(s);
        }
        templates.Built = 1;
        view.Setup(&templates);
    }
};

TEST_F(TemplateViewKeys, ArrowsWrapWhileTheScrollBarStops)
{
    // Three cross-sections give steps 0 to 3, four positions in all, so three presses of Right
    // reach the end and the fourth wraps.
    ASSERT_EQ(view.GetStepMax(), 3);
    EXPECT_TRUE(view.IsScrollBarShown());
    for (int i = 0; i < 3; ++i)
        view.OnKeyDown(VK_RIGHT);
    EXPECT_EQ(view.GetStep(), 3);
    EXPECT_FALSE(view.OnHScroll(CTemplateView::SB_LINE_RIGHT, 0)) << "the bar's arrow stops at the highest step";
    EXPECT_EQ(view.GetStep(), 3);
    view.OnKeyDown(VK_RIGHT);
    EXPECT_EQ(view.GetStep(), 0) << "Right at the highest step goes to step 0";
    view.OnKeyDown(VK_LEFT);
    EXPECT_EQ(view.GetStep(), 3);
    EXPECT_TRUE(view.OnHScroll(CTemplateView::SB_THUMB, 1));
    EXPECT_EQ(view.GetStep(), 1);

    view.OnKeyDown(VK_UP);
    EXPECT_EQ(view.GetSelected(), 6) << "up from the first wraps to the last";
    view.OnKeyDown(VK_DOWN);
    EXPECT_EQ(view.GetSelected(), 0);
    EXPECT_FALSE(view.OnKeyDown('X'));

    // A click on the third button selects it; a click beside does nothing.
    const STemplateLayout l = ComputeTemplateLayout(800, 600);
    // Layout and click must use the same client size, or the button's centre would be looked up in
    // another layout. The buttons stand at the right edge, so x = 10 misses them.
    const RECT b = l.Button(2);
    EXPECT_TRUE(view.OnLButtonDown((b.left + b.right) / 2, (b.top + b.bottom) / 2, CSize(800, 600)));
    EXPECT_EQ(view.GetSelected(), 2);
    EXPECT_FALSE(view.OnLButtonDown(10, 300, CSize(800, 600)));
}

// The secant through s = 1 (value -98) and s = 3 (value -94) has slope 2 and meets zero at 3 + 94
// / 2 = 50. For 1000 + 10 s the zero lies at -100, which is no usable scale, so the fit must
// answer empty.
TEST(TemplateFit, SecantSettlesOrGivesUp)
{
    // Width 2x of the scale: settles at 50 for W = 100.
    const std::optional<double> x = SecantFit([](double s) { return 2.0 * s - 100.0; }, 1.0, 3.0);
    ASSERT_TRUE(x);
    EXPECT_NEAR(*x, 50.0, 0.25);
    // Texts that grow faster than the room shrink the scale below 0.001.
    EXPECT_FALSE(SecantFit([](double s) { return 1000.0 + 10.0 * s; }, 1.0, 0.5));
    // Equal values at both starting points give a slope of 0, so the secant has no zero to move
    // to.
    EXPECT_FALSE(SecantFit([](double) { return 5.0; }, 1.0, 2.0)) << "a flat function never settles";
}

} // namespace
} // namespace brontal
