// The view's mouse interactions and the main view's mode logic, driven by
// synthetic events through a fake window platform.
#include "designapp/views/CMainView.h"
#include "designapp/views/CViewCAD.h"
#include "designapp/views/tests/FakeViewPlatform.h"

#include "designapp/document/CDesignDocument.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CGeoVertex.h"
#include "designapp/DrawingFont.h"
#include "platform/CRecordingDC.h"
#include "rolldesign/pass/CKaliberplan.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace brontal {
namespace {

// Members are built in the order they are declared, so platform has to stay above view, whose
// constructor takes it. GoogleTest makes a new fixture for each test, so the posted events,
// cursors and zoom history start afresh every time, but not between the passes of a loop inside
// one test.
struct ViewFixture : ::testing::Test {
    CFakePlatform platform;
    CViewCAD view{platform};
};

using Posted = std::vector<std::pair<int, int>>;

// A press uses the cross left by the last move, not its own position. The press at (10, 10) has no
// cross to use and so changes nothing; after the move to (100, 80) the next press sets the first
// corner, and the one at (300, 200) ends the box.
TEST_F(ViewFixture, ZoomBoxPressBeforeAnyMoveGivesNoCornerAndTheNextPressTriesAgain)
{
    view.OnStartInteraction(ID_VIEW_ZOOM_BOX);
    view.OnLButtonDown(MK_LBUTTON, 10, 10); // no cross yet: no first corner
    view.OnMouseMove(0, 100, 80, true);
    view.OnLButtonDown(MK_LBUTTON, 100, 80); // first corner
    view.OnMouseMove(0, 300, 200, true);
    // The box has to be inspected before the closing press, because that press ends the
    // interaction.
    auto* box = dynamic_cast<CZoomBox*>(view.GetInteraction());
    ASSERT_NE(box, nullptr);
    // One cross stays at the first corner and the second follows the mouse.
    EXPECT_EQ(box->GetCrosses().size(), 2u);
    view.OnLButtonDown(MK_LBUTTON, 300, 200);
    EXPECT_EQ(view.GetInteractionId(), 0);
    // Comparing the whole list also shows that the early press and the first corner posted
    // nothing; only the closing press reports a result.
    EXPECT_EQ(platform.posted, (Posted{{ID_VIEW_ZOOM_BOX, EVENT_LBUTTONDOWN}}));
    const RECT& r = view.m_rcZoom;
    // RECT has no comparison operator, so its four sides are compared as vectors.
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{100, 80, 300, 200}));
    EXPECT_FALSE(platform.captured);
}

// Two corners on one vertical or horizontal line span no area: (50, 50) to (50, 90) has width 0
// and the second case has height 0. The interaction still ends, but nothing is posted and the
// stored rectangle is left alone.
TEST_F(ViewFixture, ZoomBoxWithCornersSharingAnAxisEndsWithoutResult)
{
    const std::pair<CPoint, CPoint> cases[] = {{{50, 50}, {50, 90}}, {{50, 50}, {90, 50}}};
    for (const auto& [a, b] : cases) {
        SCOPED_TRACE(::testing::Message() << b.x << "," << b.y);
        platform.posted.clear();
        // These marker values make an unwanted write to the rectangle visible, since no corner
        // used here has a 3 in it.
        view.m_rcZoom = RECT{1, 2, 3, 4};
        view.OnStartInteraction(ID_VIEW_ZOOM_BOX);
        view.OnMouseMove(0, a.x, a.y, true);
        view.OnLButtonDown(MK_LBUTTON, a.x, a.y);
        view.OnMouseMove(0, b.x, b.y, true);
        view.OnLButtonDown(MK_LBUTTON, b.x, b.y);
        EXPECT_EQ(view.GetInteractionId(), 0);
        EXPECT_TRUE(platform.posted.empty());
        EXPECT_EQ(view.m_rcZoom.right, 3); // the zoom is kept
    }
}

// Starting the drag command while it is active switches it off. Starting a different command
// replaces the drag directly, and the active flag must drop in both cases.
TEST_F(ViewFixture, DragTogglesAndACursorPointCommandReplacesIt)
{
    view.OnStartInteraction(ID_VIEW_DRAG);
    EXPECT_EQ(view.GetInteractionId(), ID_VIEW_DRAG);
    EXPECT_TRUE(view.m_bDragActive);
    // Windows sends key messages to the window that has the focus, so the drag needs it for its
    // arrow and escape keys.
    EXPECT_TRUE(platform.focused);
    view.OnStartInteraction(ID_VIEW_DRAG);
    EXPECT_EQ(view.GetInteractionId(), 0);
    EXPECT_FALSE(view.m_bDragActive);

    view.OnStartInteraction(ID_VIEW_DRAG);
    view.OnStartInteraction(ID_VIEW_CENTRE);
    EXPECT_EQ(view.GetInteractionId(), ID_VIEW_CENTRE);
    EXPECT_NE(dynamic_cast<CHCursor*>(view.GetInteraction()), nullptr);
    EXPECT_FALSE(view.m_bDragActive);
}

// The last argument of OnMouseMove says whether the mouse is inside the view. On leaving, the
// cross hair must vanish and come back on re-entry, while a zoom box has to keep the corner
// already chosen.
TEST_F(ViewFixture, LeavingErasesACrossHairButAZoomBoxKeepsItsCrosses)
{
    view.OnStartInteraction(ID_VIEW_CENTRE);
    view.OnMouseMove(0, 40, 30, true);
    EXPECT_EQ(view.GetInteraction()->GetCrosses().size(), 1u);
    view.OnMouseMove(0, -5, 30, false);
    EXPECT_TRUE(view.GetInteraction()->GetCrosses().empty());
    view.OnMouseMove(0, 45, 30, true);
    EXPECT_EQ(view.GetInteraction()->GetCrosses().size(), 1u);

    // The centre command is still running here, so this start also replaces it.
    view.OnStartInteraction(ID_VIEW_ZOOM_BOX);
    view.OnMouseMove(0, 40, 30, true);
    view.OnLButtonDown(MK_LBUTTON, 40, 30);
    view.OnMouseMove(0, 90, 70, true);
    view.OnMouseMove(0, 900, 70, false);
    EXPECT_EQ(view.GetInteraction()->GetCrosses().size(), 2u);
}

TEST_F(ViewFixture, CursorPointReportsTheCrossHairPointNotTheClick)
{
    view.OnStartInteraction(ID_VIEW_CENTRE);
    view.OnMouseMove(0, 40, 30, true);
    // The click is placed slightly off the cross hair on purpose; with equal points the test could
    // not tell which of the two is reported.
    view.OnLButtonDown(MK_LBUTTON, 41, 33);
    EXPECT_EQ(view.GetInteractionId(), 0);
    EXPECT_EQ(platform.posted, (Posted{{ID_VIEW_CENTRE, EVENT_LBUTTONDOWN}}));
    EXPECT_EQ(view.m_ptInteraction.x, 40);
    EXPECT_EQ(view.m_ptInteraction.y, 30);
}

// Escape, F2 and Cancel end the drag. Each arrow key posts one key event with a step of one unit,
// and other keys post nothing.
TEST_F(ViewFixture, DragKeysEndOrStep)
{
    for (UINT key : {UINT(VK_ESCAPE), UINT(VK_F2), UINT(VK_CANCEL)}) {
        SCOPED_TRACE(key);
        // Since the start command toggles, this begins a new drag only because the previous key
        // really ended the last one.
        view.OnStartInteraction(ID_VIEW_DRAG);
        view.OnKeyDown(key, 1, 0);
        EXPECT_EQ(view.GetInteractionId(), 0);
    }
    struct Step { UINT key; CSize delta; };
    // Up counts as +1 in y here, whereas a mouse move up the screen gives a negative y delta, as
    // DragMovesPostOnlyWithTheButtonAndAChange shows.
    const Step steps[] = {{VK_LEFT, {-1, 0}}, {VK_RIGHT, {1, 0}}, {VK_UP, {0, 1}}, {VK_DOWN, {0, -1}}};
    view.OnStartInteraction(ID_VIEW_DRAG);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        platform.posted.clear();
        view.OnKeyDown(s.key, 1, 0);
        EXPECT_EQ(platform.posted, (Posted{{ID_VIEW_DRAG, EVENT_KEYDOWN}}));
        EXPECT_EQ(view.GetInteraction()->GetMoveDelta(), s.delta);
    }
    platform.posted.clear();
    view.OnKeyDown('A', 1, 0);
    EXPECT_TRUE(platform.posted.empty());
}

// The posted event must still carry the command that was running, although the interaction id is
// already 0 when the caller looks. Without an interaction, losing the focus posts nothing.
TEST_F(ViewFixture, FocusLossEndsAnyInteractionAndPostsEvent8)
{
    for (int command : {int(ID_VIEW_ZOOM_BOX), int(ID_VIEW_CENTRE), int(ID_VIEW_DRAG)}) {
        SCOPED_TRACE(command);
        platform.posted.clear();
        view.OnStartInteraction(command);
        view.OnKillFocus();
        EXPECT_EQ(view.GetInteractionId(), 0);
        EXPECT_EQ(platform.posted, (Posted{{command, EVENT_KILLFOCUS}}));
    }
    platform.posted.clear();
    view.OnKillFocus();
    EXPECT_TRUE(platform.posted.empty());
}

// Shift is tested before Ctrl: with both held the cursor is the pan one. With neither it is the
// rotate one, and a pressed button selects the pressed form of the same cursor.
TEST(DragCursor, ChosenByShiftCtrlAndButton)
{
    struct Case { UINT flags; bool down; int cursor; };
    const Case cases[] = {
        {0, false, IDC_DRAG_ROTATE}, {MK_SHIFT, false, IDC_DRAG_PAN}, {MK_CONTROL, false, IDC_DRAG_ZOOM},
        {MK_SHIFT | MK_CONTROL, false, IDC_DRAG_PAN}, {0, true, IDC_DRAG_ROTATE_PRESSED},
        {MK_SHIFT, true, IDC_DRAG_PAN_PRESSED}, {MK_CONTROL, true, IDC_DRAG_ZOOM_PRESSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " " << c.down);
        EXPECT_EQ(CDynamic::CursorFor(c.flags, c.down), c.cursor);
    }
}

TEST_F(ViewFixture, DragMovesPostOnlyWithTheButtonAndAChange)
{
    view.OnStartInteraction(ID_VIEW_DRAG);
    // The cursor is set as soon as the drag starts, before any mouse event.
    EXPECT_EQ(platform.cursors.back(), IDC_DRAG_ROTATE);
    view.OnLButtonDown(MK_LBUTTON | MK_SHIFT, 10, 10);
    EXPECT_TRUE(view.m_bPivotStale);
    EXPECT_EQ(platform.cursors.back(), IDC_DRAG_PAN_PRESSED);
    // Anything posted by the start or the press is dropped, so that the checks below see the moves
    // alone.
    platform.posted.clear();
    view.OnMouseMove(0, 20, 20, true);          // no button: nothing
    // The position equals that of the press. It counts as no change only because the move to (20,
    // 20) without the button did not shift the reference point; otherwise the delta would be (-10,
    // -10).
    view.OnMouseMove(MK_LBUTTON, 10, 10, true); // no change: nothing
    EXPECT_TRUE(platform.posted.empty());
    view.OnMouseMove(MK_LBUTTON, 14, 7, true);
    EXPECT_EQ(platform.posted, (Posted{{ID_VIEW_DRAG, EVENT_LBUTTONDOWN}}));
    // Measured from the press at (10, 10): 14 - 10 = 4 and 7 - 10 = -3, in screen direction with y
    // growing downward.
    EXPECT_EQ(view.GetInteraction()->GetMoveDelta(), CSize(4, -3));
}

// The history is a stack, and popping it when empty returns false.
TEST_F(ViewFixture, ZoomHistoryComesBackNewestFirst)
{
    view.PushZoom(POINT{0, 0}, SIZE{10, 10});
    view.PushZoom(POINT{5, 6}, SIZE{20, 30});
    POINT origin;
    SIZE extent;
    ASSERT_TRUE(view.PopZoom(origin, extent));
    EXPECT_EQ((std::vector<LONG>{origin.x, origin.y, extent.cx, extent.cy}), (std::vector<LONG>{5, 6, 20, 30}));
    ASSERT_TRUE(view.PopZoom(origin, extent));
    EXPECT_EQ((std::vector<LONG>{origin.x, origin.y, extent.cx, extent.cy}), (std::vector<LONG>{0, 0, 10, 10}));
    EXPECT_FALSE(view.PopZoom(origin, extent));
}

// ---- the main view ----

struct MainViewFixture : ::testing::Test {
    // The view is declared last because it is built from the other two, and it is destroyed before
    // them. Tests alter document after this point and expect the view to see the change.
    CFakePlatform platform;
    CDesignDocument document;
    CMainView view{platform, document};
};

TEST_F(MainViewFixture, StartsInTheFinishedProductModeAndReselectingDoesNothing)
{
    EXPECT_EQ(view.GetViewMode(), 16005u);
    EXPECT_EQ(view.GetIconId(), 10007u);
    EXPECT_EQ(view.GetTitleId(), 12233u);
    std::optional<SEmptyViewNotice> notice;
    // Selecting the mode that is already active returns false and leaves the notice unset.
    EXPECT_FALSE(view.SelectMode(16005, notice));
    EXPECT_FALSE(notice);
}

// One view runs through all the cases, so each switch starts from the mode of the row before.
// 16005 comes last because it is the start mode, and selecting it first would return false.
TEST_F(MainViewFixture, EveryModeSwitchesWithItsTitleIconAndNotice)
{
    struct Case { UINT mode, title, icon, text1, text2, bitmap; };
    // A fresh design: no pass table, no 3D groups, empty mass distribution,
    // no templates, no imported geometry.
    const Case cases[] = {
        {16006, 12045, 10008, 12116, 12117, 11021}, {16007, 12042, 10009, 12114, 12115, 11020},
        {16008, 12043, 10010, 12114, 12115, 11020}, {16009, 12049, 10014, 12118, 12119, 0},
        {16010, 12050, 10011, 12110, 12111, 11020}, {16011, 12051, 10012, 12114, 12115, 11020},
        {16012, 12046, 10013, 12112, 12113, 0},     {16005, 12233, 10007, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::optional<SEmptyViewNotice> notice;
        EXPECT_TRUE(view.SelectMode(c.mode, notice));
        EXPECT_EQ(view.GetViewMode(), c.mode);
        EXPECT_EQ(view.GetTitleId(), c.title);
        EXPECT_EQ(view.GetIconId(), c.icon);
        // A zero text1 marks a row that expects no notice. A zero bitmap does not: modes 16009 and
        // 16012 still show their two texts.
        if (c.text1 == 0) {
            EXPECT_FALSE(notice);
        } else {
            // The assertion has to stop the test here, since reading an empty optional below would
            // be undefined.
            ASSERT_TRUE(notice);
            EXPECT_EQ((std::vector<UINT>{notice->text1, notice->text2, notice->bitmap}),
                      (std::vector<UINT>{c.text1, c.text2, c.bitmap}));
        }
    }
}

// A list that exists but is empty must act like the null pointer of a fresh design: same notice
// texts, and the switch still takes place.
TEST_F(MainViewFixture, ImportedGroupWithoutMembersShowsTheNoticeAndStillSwitches)
{
    document.m_pCadGeometry = std::make_unique<CGroupList>();
    std::optional<SEmptyViewNotice> notice;
    EXPECT_TRUE(view.SelectMode(16012, notice));
    EXPECT_EQ(view.GetViewMode(), 16012u);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text1, 12112u);
    EXPECT_EQ(notice->text2, 12113u);
}

TEST_F(MainViewFixture, CommandStateByMode)
{
    // mode, then perspective, zoom box, zoom back, cursor, fit, drag, chart polygon
    struct Case { UINT mode; std::vector<bool> enabled; };
    // Columns follow the order of the commands array below. Zoom back is enabled in 16005 although
    // no zoom box has been applied, so its state follows the mode and not the history.
    const Case cases[] = {
        {16005, {false, true, true, true, true, true, false}}, {16006, {false, true, true, true, true, true, false}},
        {16007, {true, true, true, true, true, true, false}},   {16008, {true, true, true, true, true, true, false}},
        {16009, {false, true, false, false, true, false, true}}, {16010, {false, false, false, false, false, false, false}},
        {16011, {false, false, false, false, false, false, false}}, {16012, {true, true, true, true, true, true, false}},
    };
    const UINT commands[] = {16102, 16103, 16104, 16105, 16106, 16921, 16794};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::optional<SEmptyViewNotice> notice;
        // The result is ignored because the first row selects the mode already active, which
        // returns false.
        view.SelectMode(c.mode, notice);
        std::vector<bool> enabled;
        for (UINT command : commands)
            enabled.push_back(view.GetCommandState(command).enabled);
        EXPECT_EQ(enabled, c.enabled);
        // Exactly one mode entry is checked. Comparing with a filled optional also fails if a mode
        // command reports no check state at all.
        for (UINT m = 16005; m <= 16012; ++m)
            EXPECT_EQ(view.GetCommandState(m).checked, std::optional<bool>(m == c.mode));
    }
}

TEST_F(MainViewFixture, EveryPaintIsWhiteWhileThePlanIsBusyOrMissing)
{
    std::optional<SEmptyViewNotice> notice;
    view.SelectMode(16007, notice);
    CRecordingDC noPlan;
    document.m_pKaliberplan.reset();
    view.DrawView(&noPlan, CSize(200, 100), true);
    // A single fill record means that the background was painted and nothing was drawn over it.
    ASSERT_EQ(noPlan.GetRecords().size(), 1u);
    EXPECT_EQ(noPlan.GetRecords()[0].kind, CDrawRecord::Kind::FillRect);

    // The plan is put back first, so that the busy query alone accounts for the blank paint.
    document.m_pKaliberplan = std::make_unique<CKaliberplan>();
    view.SetBusyQuery([] { return true; });
    CRecordingDC busy;
    view.DrawView(&busy, CSize(200, 100), true);
    EXPECT_EQ(busy.GetRecords().size(), 1u);

    // Without a query the view counts as not busy.
    view.SetBusyQuery(nullptr);
    CRecordingDC ready;
    view.DrawView(&ready, CSize(200, 100), true);
    EXPECT_GT(ready.GetRecords().size(), 1u); // the axis tripod
}

TEST_F(MainViewFixture, GeometryMappingPutsTheOriginAtTheClientCentre)
{
    std::optional<SEmptyViewNotice> notice;
    view.SelectMode(16007, notice);
    // The extents are set after SelectMode, because choosing a mode can set up the window itself.
    view.m_szWindowExt = CSize(0, 0); // zero extents count as 1
    view.m_ptWindowOrg = CPoint(0, 0);
    CRecordingDC dc;
    std::unique_ptr<CDC3D> dc3d = view.CreateDC3D(&dc);
    POINT p{0, 0};
    dc3d->LPtoDP(&p);
    EXPECT_EQ(p.x, 400);
    EXPECT_EQ(p.y, 300);
    // The correction is written back to the member, not just used for this one mapping.
    EXPECT_EQ(view.m_szWindowExt, CSize(1, 1));
}

TEST_F(MainViewFixture, GeometrySetUpWidensTheSceneByTwoPercentOnEachAxis)
{
    auto* members = new CGeoList;
    members->AddTail(new CGeoVertex(CVertex(0, 0, 0)));
    members->AddTail(new CGeoVertex(CVertex(100, 50, 0)));
    // The geometry must be in place before the mode is selected, as selecting it computes the
    // scene rectangle and the initial window.
    document.m_pCadGeometry = std::make_unique<CGroupList>(members);
    std::optional<SEmptyViewNotice> notice;
    ASSERT_TRUE(view.SelectMode(16012, notice));
    EXPECT_FALSE(notice);
    // One millimetre is 1000 logical units.
    const RECT& scene = view.GetSceneRect();
    // Bottom is the larger value because logical y grows upward.
    EXPECT_EQ((std::vector<LONG>{scene.left, scene.top, scene.right, scene.bottom}),
              (std::vector<LONG>{0, 0, 100000, 50000}));
    // 100000 * 1.02 = 102000 and 50000 * 1.02 = 51000, while the origin is the middle of the
    // scene. The current window starts equal to the initial one.
    EXPECT_EQ(view.m_szInitialWindowExt, CSize(102000, 51000));
    EXPECT_EQ(view.m_ptInitialWindowOrg, CPoint(50000, 25000));
    EXPECT_EQ(view.m_szWindowExt, view.m_szInitialWindowExt);
    EXPECT_EQ(view.m_ptWindowOrg, view.m_ptInitialWindowOrg);
}

TEST_F(MainViewFixture, FramedMappingLeavesLabelRoomOnlyAtTheInitialZoom)
{
    // Mode 16005, window 1000 x 1000 at the origin, client 800 x 600: the
    // height decides the isotropic scale.
    view.m_szWindowExt = view.m_szInitialWindowExt = CSize(1000, 1000);
    // Current and initial window are made equal, which is what counts as the initial zoom.
    view.m_ptWindowOrg = view.m_ptInitialWindowOrg = CPoint(0, 0);
    CRecordingDC probe;
    CFont font;
    // The row height is measured with the same drawing font, so the expected margin follows the
    // font instead of a fixed number.
    font.CreateFontIndirect(&g_DrawingFont);
    probe.SelectObject(&font);
    TEXTMETRIC tm{};
    probe.GetTextMetrics(&tm);
    // With a height of 0 both cases would expect the same x and the test would show nothing.
    ASSERT_GT(tm.tmHeight, 0);

    struct Case { bool initial; int expectedX; };
    // The point lies half a window right of the centre at x = 400. With a text height of 16 the
    // reserved case gives 400 + (600 - 48) / 2 = 676, and the other gives 700.
    const Case cases[] = {{true, 400 + (600 - 3 * int(tm.tmHeight)) / 2}, {false, 400 + 600 / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        view.m_szWindowExt = c.initial ? CSize(1000, 1000) : CSize(1000, 1000 + 0);
        // Moving the origin by a single unit is enough to leave the initial zoom. The test point
        // moves along with it, so it stays at the vertical centre, 300.
        view.m_ptWindowOrg = c.initial ? CPoint(0, 0) : CPoint(0, 1);
        CRecordingDC dc;
        std::unique_ptr<CDC3D> dc3d = view.CreateDC3D(&dc);
        EXPECT_EQ(view.AreLabelsReserved(), c.initial);
        POINT p{500, c.initial ? 0 : 1};
        dc3d->LPtoDP(&p);
        // One pixel of tolerance allows for rounding in the scale.
        EXPECT_NEAR(p.x, c.expectedX, 1);
        EXPECT_EQ(p.y, 300);
    }
}

TEST_F(MainViewFixture, AxisTripodOfTheStartOrientation)
{
    CRecordingDC dc;
    view.DrawAxes(&dc);
    std::vector<std::string> texts;
    int lines = 0;
    for (const CDrawRecord& r : dc.GetRecords()) {
        if (r.kind == CDrawRecord::Kind::Line)
            ++lines;
        if (r.kind == CDrawRecord::Kind::Text)
            texts.push_back(r.text.GetString());
    }
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(texts, (std::vector<std::string>{"x", "y", "z"}));
    // The x axis points right and the y axis up on the screen.
    std::vector<CDrawRecord> axisLines;
    for (const CDrawRecord& r : dc.GetRecords())
        if (r.kind == CDrawRecord::Kind::Line)
            axisLines.push_back(r);
    // The lines are indexed below, so a wrong count must stop the test.
    ASSERT_EQ(axisLines.size(), 3u);
    EXPECT_GT(axisLines[0].points[1].x, axisLines[0].points[0].x);
    // Screen y grows downward, so an axis pointing up ends at a smaller y than it starts.
    EXPECT_LT(axisLines[1].points[1].y, axisLines[1].points[0].y);
}

TEST_F(MainViewFixture, ZoomBackReturnsThroughThreeZoomBoxesInReverseOrder)
{
    std::optional<SEmptyViewNotice> notice;
    view.SelectMode(16007, notice);
    view.m_szWindowExt = view.m_szInitialWindowExt = CSize(80000, 60000);
    view.m_ptWindowOrg = view.m_ptInitialWindowOrg = CPoint(0, 0);
    std::vector<std::pair<CPoint, CSize>> seen;
    const RECT boxes[] = {{100, 100, 700, 500}, {200, 150, 600, 450}, {300, 200, 500, 400}};
    for (const RECT& box : boxes) {
        seen.emplace_back(view.m_ptWindowOrg, view.m_szWindowExt);
        // The rectangle and the result are handed over directly, as a finished zoom box would
        // leave them, without any mouse events.
        view.m_rcZoom = box;
        view.HandleResult(ID_VIEW_ZOOM_BOX, EVENT_LBUTTONDOWN);
        // Each box is narrower than the 800 pixel client, so the visible width has to shrink.
        EXPECT_LT(view.m_szWindowExt.cx, seen.back().second.cx);
        EXPECT_GT(view.m_szWindowExt.cy, 0); // logical y grows upward
    }
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
        ASSERT_TRUE(view.OnZoomBack());
        // Exact equality holds because the earlier window is restored from the history, not
        // calculated back from the box.
        EXPECT_EQ(view.m_ptWindowOrg, it->first);
        EXPECT_EQ(view.m_szWindowExt, it->second);
    }
    // Three boxes allow three steps back; the fourth finds the history empty and returns false.
    EXPECT_FALSE(view.OnZoomBack());
}

} // namespace
} // namespace brontal
