// Navigation of the main view (orientation, drag steps, pivot), its pass
// views (16005, 16006) and geometry views (16007, 16008, 16012) with the
// picking of the outline polygon, driven through a fake window platform and
// the recording device context.
#include "designapp/views/CMainView.h"
#include "designapp/views/ViewNavigation.h"

#include "designapp/document/CDesignDocument.h"
#include "designapp/document/DesignDocInterfaces.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/CRecordingDC.h"
#include "platform/StringTable.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CMarkArray.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace brontal {
namespace {

// ---- the orientation ----

TEST(ViewOrientation, TurningRightPast45DegreesMakesPlusZTheScreensX)
{
    // Each 15-pixel drag to the right is one step of 2 degrees, so 22 of them give 44 degrees, the
    // last value below the 45-degree limit. The 23rd would reach 46 and replaces the first axis
    // instead.
    CViewOrientation o;
    for (int i = 0; i < 22; ++i)
        RotateByDrag(o, 15, 0);
    // Exact comparison works because the angles are sums of whole 2-degree steps, which a double
    // holds without error.
    EXPECT_EQ(o.m_dAngleH, 44.0);
    EXPECT_EQ(o.m_nAxis1, 0);
    RotateByDrag(o, 15, 0);
    // Row 1, column 0 gives 5; a positive angle takes its opposite, 2.
    EXPECT_EQ(CViewOrientation::NextAxis(1, 0), 5);
    EXPECT_EQ(o.m_nAxis1, 2);
    EXPECT_EQ(o.m_nAxis2, 1);
    // The angle after the change of axis is the step minus the old angle: 2 - 44 = -42. Only the
    // horizontal pair changes; the second axis and the vertical angle keep their values.
    EXPECT_EQ(o.m_dAngleH, 2.0 - 44.0);
    EXPECT_EQ(o.m_dAngleV, 0.0);
    // The screen's x is now the model's +Z, turned back by 42 degrees.
    const CTransMatrix m = o.BuildRotation();
    // Row 0 of the rotation is the screen's x expressed in model axes, so its z component is the
    // cosine of the 42 degrees left over. Row 1 must still be the model's y, since no vertical
    // turn took place.
    EXPECT_NEAR(m[0][2], std::cos(42.0 * M_PI / 180.0), 1e-9);
    EXPECT_NEAR(m[1][1], 1.0, 1e-9);
}

// Fixes how pixels become steps: 15 pixels make one step of 2 degrees, a shorter movement still
// makes one, and the smaller component counts from half of the larger one upwards.
TEST(ViewOrientation, StepsPerMovement)
{
    // Input movement in pixels and the two angles expected from it. For {30, 15} that is 30 / 15 =
    // 2 steps, 4 degrees horizontally, and one step, 2 degrees, vertically; with dy = 14, twice 14
    // is below 30 and the vertical part is dropped.
    struct Case { int dx, dy; double h, v; };
    const Case cases[] = {
        {3, 0, 2.0, 0.0},    // fewer than 15 pixels: still one step
        {-1, 0, -2.0, 0.0},  // and to the left
        {45, 0, 6.0, 0.0},   // 45 pixels: three steps
        {30, 14, 4.0, 0.0},  // |dy| less than half |dx|: about one axis only
        {14, 30, 0.0, 4.0},  // and the other way
        {30, 15, 4.0, 2.0},  // exactly half: both axes
        {0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        // A fresh orientation for every case, so that angles don't add up from one row of the
        // table to the next.
        CViewOrientation o;
        RotateByDrag(o, c.dx, c.dy);
        EXPECT_EQ(o.m_dAngleH, c.h);
        EXPECT_EQ(o.m_dAngleV, c.v);
        // None of the movements takes an angle past 45 degrees, so both axes must keep their
        // starting values.
        EXPECT_EQ(o.m_nAxis1, 0);
        EXPECT_EQ(o.m_nAxis2, 1);
    }
}

// A vertical step that would pass 45 degrees first spends itself on the horizontal angle. Starting
// from h = 10 and v = 44, four drags take h to 2 while v waits at 44, and the fifth sets h to 0
// and changes the second axis.
TEST(ViewOrientation, VerticalTurnPast45BringsTheHorizontalAngleBackFirst)
{
    CViewOrientation o;
    o.m_dAngleH = 10.0;
    o.m_dAngleV = 44.0;
    const double expectedH[] = {8.0, 6.0, 4.0, 2.0};
    for (double h : expectedH) {
        RotateByDrag(o, 0, 15);
        EXPECT_EQ(o.m_dAngleH, h);
        EXPECT_EQ(o.m_dAngleV, 44.0);
        EXPECT_EQ(o.m_nAxis2, 1);
    }
    RotateByDrag(o, 0, 15); // |h| within one step: h = 0 and the axis changes
    EXPECT_EQ(o.m_dAngleH, 0.0);
    EXPECT_EQ(o.m_nAxis2, CViewOrientation::NextAxis(0, 1));
    EXPECT_EQ(o.m_nAxis2, 2);
    // Same rule as for the horizontal turn: step minus old angle, 2 - 44 = -42.
    EXPECT_EQ(o.m_dAngleV, 2.0 - 44.0);
    // Downwards past -45 takes the opposite of the table's axis.
    CViewOrientation d;
    // The horizontal angle is 0 here, so there is nothing to bring back and a single step from -44
    // changes the axis at once.
    d.m_dAngleV = -44.0;
    RotateByDrag(d, 0, -15);
    EXPECT_EQ(d.m_nAxis2, CViewOrientation::Opposite(CViewOrientation::NextAxis(0, 1)));
}

// Walks all 36 combinations of the six axis numbers, so that a wrong entry in the table behind
// NextAxis shows up, whichever pair it belongs to.
TEST(ViewOrientation, EveryPerpendicularPairStaysPerpendicularAndBuildsARotation)
{
    int pairs = 0;
    for (int stays = 0; stays < 6; ++stays) {
        for (int replaced = 0; replaced < 6; ++replaced) {
            if (!CViewOrientation::ArePerpendicular(stays, replaced)) {
                // A pair that is not perpendicular has no third axis, and NextAxis must answer
                // with its marker value instead of a usable number.
                EXPECT_EQ(CViewOrientation::NextAxis(stays, replaced), CViewOrientation::kNoAxis);
                continue;
            }
            ++pairs;
            SCOPED_TRACE(::testing::Message() << stays << "," << replaced);
            const int next = CViewOrientation::NextAxis(stays, replaced);
            // The new axis must stand at right angles to both the one that stays and the one it
            // replaces. Otherwise a later turn would start from a pair that NextAxis refuses.
            EXPECT_TRUE(CViewOrientation::ArePerpendicular(stays, next));
            EXPECT_TRUE(CViewOrientation::ArePerpendicular(replaced, next));
            // The view rotation of the pair is orthonormal with row 0 along
            // the first axis.
            CViewOrientation o;
            o.m_nAxis1 = stays;
            o.m_nAxis2 = replaced;
            // Both angles differ from zero and from each other, so mixing up the two turns or
            // their signs cannot hide behind a trivial matrix.
            o.m_dAngleH = 20.0;
            o.m_dAngleV = -30.0;
            const CTransMatrix m = o.BuildRotation();
            for (int r = 0; r < 3; ++r)
                for (int s = 0; s < 3; ++s) {
                    // Dot product of two rows: 1 for a row with itself proves unit length, 0 for
                    // two different rows proves the right angle between them.
                    const double dot = m[r][0] * m[s][0] + m[r][1] * m[s][1] + m[r][2] * m[s][2];
                    EXPECT_NEAR(dot, r == s ? 1.0 : 0.0, 1e-9);
                }
        }
    }
    // Each of the six axes is perpendicular to four others, all but itself and its opposite: 6 * 4
    // = 24. The count also shows that the inner checks really ran.
    EXPECT_EQ(pairs, 24);
}

// Exercises the zoom arithmetic without a view. The step is taken off the longer side and the
// other side follows in proportion, with a lower limit that refuses the step as a whole.
TEST(DragSteps, ZoomKeepsTheAspectAndStopsAboveOneMillimetre)
{
    // One Ctrl+right press: 1/50 of the extent in x, the aspect kept.
    CSize key = KeyStepDelta(CSize(1, 0), CSize(50000, 20000));
    EXPECT_EQ(key, CSize(1000, 0));
    CSize extent(50000, 20000);
    EXPECT_TRUE(ApplyZoomStep(extent, key.cx, key.cy));
    // x loses 1000 and y is scaled by the same ratio: 20000 * 49000 / 50000 = 19600.
    EXPECT_EQ(extent, CSize(49000, 19600));
    // A tall extent takes n along y.
    CSize tall(20000, 50000);
    EXPECT_TRUE(ApplyZoomStep(tall, 0, 1000));
    EXPECT_EQ(tall, CSize(19600, 49000));
    // Never to 1000 logical units or below.
    CSize small(1500, 1020);
    // x would become 1470 and y 1020 * 1470 / 1500 = 999.6, which is not above 1000. The step is
    // refused and both sides stay untouched, not just the one that is too small.
    EXPECT_FALSE(ApplyZoomStep(small, 30, 0));
    EXPECT_EQ(small, CSize(1500, 1020));
    CSize edge(1500, 1021);
    // One unit more in y is enough: 1021 * 1470 / 1500 = 1000.58, which must still end above 1000
    // after rounding to a whole number.
    EXPECT_TRUE(ApplyZoomStep(edge, 30, 0));
    EXPECT_GT(edge.cy, 1000);
    // Zooming out (negative steps) always works.
    CSize out(1500, 1020);
    EXPECT_TRUE(ApplyZoomStep(out, -30, 0));
    // x grows by 30 to 1530 and y becomes 1020 * 1530 / 1500 = 1040.4, rounded to 1040.
    EXPECT_EQ(out, CSize(1530, 1040));
}

// ---- the main view ----

class CKeyPlatform : public IViewPlatform {
public:
    void CaptureMouse() override {}
    void ReleaseMouse() override {}
    void ShowCursor(int) override {}
    // Results are queued, not handled, because the window would deliver them later as messages. A
    // test has to call Deliver before it looks at their effect.
    void PostResult(int command, int event) override { posted.emplace_back(command, event); }
    void OverlayChanged() override { ++overlayChanges; }
    void SetFocus() override {}
    void Invalidate() override { ++invalidations; }
    CSize GetClientSize() const override { return client; }
    bool IsKeyDown(UINT key) const override
    {
        // Only Shift and Ctrl can be held, through the two flags below; every other key reads as
        // up.
        return (key == VK_SHIFT && shift) || (key == VK_CONTROL && ctrl);
    }
    void SetStatusPrompt(const CString& text) override { prompts.push_back(text); }

    bool shift = false;
    bool ctrl = false;
    int overlayChanges = 0;
    int invalidations = 0;
    std::vector<std::pair<int, int>> posted;
    std::vector<CString> prompts;
    // The window centre is therefore the pixel (400, 300), which the tests use as the click
    // position that maps to the window origin.
    CSize client{800, 600};
};

// Dialogs that answer the perspective picker with fixed values.
class CPerspectiveAnswer : public IDesignDialogs {
public:
    // The answers not needed here return 0 or false and leave their arguments as they are, so that
    // the class can be instantiated; derived fakes override the one they need.
    int DeriveMass(SDeriveMassValues&) override { return 0; }
    int MassList(CMasListArray&, int) override { return 0; }
    int MassStandard(SMassStandardValues&) override { return 0; }
    int FinishedProduct(CFertigprodukt&, const CAusgangsmaterial*) override { return 0; }
    int EditGroove(CKaliberplan&, CKaliberplan&) override { return 0; }
    void GenerationErrors(const CStringArray&) override {}
    int GenerationWarnings(const CStringArray&) override { return 0; }
    int StartingMaterial(CAusgangsmaterial&, SSheetReport&) override { return 0; }
    int LimitReduction(CGrenzabnahme&) override { return 0; }
    int RollSegments(CWalzenabmessung&, SSheetReport&) override { return 0; }
    int DrawingLayout(CDrawingSetting&, SSheetReport&) override { return 0; }
    int TitleBlock(CTitleBlock&, SSheetReport&) override { return 0; }
    int ExchangeInterface(CInterfaceSettings&, SSheetReport&) override { return 0; }
    int ProcessControl(SProcessControlValues&) override { return 0; }
    int MassPolygon(CVertexArray&, bool&) override { return 0; }
    int SurfaceCheck(CMarkArray&) override { return 0; }
    bool FirstContact(CKaliberplan&) override { return false; }
    bool ChooseCadImportFile(CString&, int&) override { return false; }
    void CadStatistics(const CStringArray&) override {}
    int Perspective(int& a1, int& a2, double& h, double& v) override
    {
        // The arguments carry values both ways, so the incoming ones are kept in seen before the
        // answer overwrites them.
        seen = {a1, a2, h, v};
        a1 = answer.a1;
        a2 = answer.a2;
        h = answer.h;
        v = answer.v;
        // The answer is written even when the result is 0. A caller that handed over its own
        // orientation instead of copies would be changed by a refused dialog, and the picker test
        // would notice.
        return result;
    }
    struct Values { int a1; int a2; double h; double v; };
    Values seen{};
    // First axis 2, second axis 1, 10 degrees horizontally and -20 vertically: distinct from the
    // starting axes 0 and 1, so that an accepted answer is visible.
    Values answer{2, 1, 10.0, -20.0};
    int result = 1;
};

// Holds a platform, a document and a view wired together. The view is built from references to the
// other two, so it must stay declared after them: members are constructed in declaration order and
// destroyed in reverse.
struct NavFixture : ::testing::Test {
    // The body runs after all members exist, so the view has already been constructed when the
    // document is filled.
    NavFixture() { document.OnNewDocument(); }

    // Imported geometry: two points spanning 100 x 50 mm, and mode 16012.
    void ShowImported()
    {
        // The geometry must be in the document before the mode is selected, because selecting
        // 16012 sets up the scene from it.
        auto* members = new CGeoList;
        members->AddTail(new CGeoVertex(CVertex(0, 0, 0)));
        members->AddTail(new CGeoVertex(CVertex(100, 50, 20)));
        document.m_pCadGeometry = std::make_unique<CGroupList>(members);
        Select(16012);
    }
    void Select(UINT mode)
    {
        // Whatever SelectMode reports here is dropped; tests judge the outcome by the state of the
        // view.
        std::optional<SEmptyViewNotice> notice;
        view.SelectMode(mode, notice);
    }
    // A drag step as the window delivers it: the interaction's message,
    // then the posted result.
    void DragMouse(int fromX, int fromY, int toX, int toY)
    {
        // The interaction is started only once, so several drags in a row continue in the same
        // one, as with a user who presses the button repeatedly.
        if (view.GetInteractionId() != ID_VIEW_DRAG)
            view.OnStartInteraction(ID_VIEW_DRAG);
        // The press fixes the starting point and the move supplies the difference from it; without
        // the press the distance would be measured from an older position.
        view.OnLButtonDown(MK_LBUTTON, fromX, fromY);
        view.OnMouseMove(MK_LBUTTON, toX, toY, true);
        Deliver();
    }
    void DragKey(UINT key)
    {
        // Key steps need the same running interaction as mouse drags, and a test may mix both.
        if (view.GetInteractionId() != ID_VIEW_DRAG)
            view.OnStartInteraction(ID_VIEW_DRAG);
        view.OnKeyDown(key, 1, 0);
        Deliver();
    }
    void Deliver()
    {
        // The queue is emptied before the loop because handling a result may post another one.
        // Appending to the vector being walked would invalidate its iterators; this way new
        // results wait for the next call. The clear gives the moved-from vector a defined empty
        // state.
        const auto posted = std::move(platform.posted);
        platform.posted.clear();
        for (const auto& [command, event] : posted)
            view.HandleResult(command, event);
    }
    CKaliberplan& Plan() { return *document.GetKaliberplan(); }

    CKeyPlatform platform;
    CDesignDocument document;
    CMainView view{platform, document};
};

// In a pass view a drag without Shift must do nothing, not even redraw, while the same drag with
// Shift moves the window origin.
TEST_F(NavFixture, PassViewPansWithShiftAndIgnoresAPlainDrag)
{
    ASSERT_EQ(view.GetViewMode(), 16005u);
    // Round extents set by hand, so that the key step at the end can be worked out exactly.
    view.m_szWindowExt = CSize(80000, 60000);
    view.m_ptWindowOrg = CPoint(0, 0);
    const CViewOrientation before = view.GetOrientation();
    DragMouse(100, 100, 140, 100);
    EXPECT_EQ(view.m_ptWindowOrg, CPoint(0, 0));
    EXPECT_EQ(view.GetOrientation().m_dAngleH, before.m_dAngleH);
    EXPECT_EQ(platform.invalidations, 0);

    platform.shift = true;
    DragMouse(140, 100, 180, 100); // 40 pixels right: the picture follows
    // The origin moves against the pointer: looking further left makes the picture shift to the
    // right. Only the sign is checked, as the amount depends on the scale of the mapping.
    EXPECT_LT(view.m_ptWindowOrg.x, 0);
    EXPECT_EQ(view.m_ptWindowOrg.y, 0);
    // The counter was 0 after the plain drag, so this one redraw belongs to the drag with Shift.
    EXPECT_EQ(platform.invalidations, 1);
    // A key step pans by 1/50 of the visible extent.
    const CPoint origin = view.m_ptWindowOrg;
    DragKey(VK_UP);
    // 60000 / 50 = 1200 units off y, with x unchanged. Shift is still held here, which makes the
    // key pan.
    EXPECT_EQ(view.m_ptWindowOrg, CPoint(origin.x, origin.y - 60000 / 50));
}

// The same arithmetic as in the DragSteps test, but through key press, posted result and view, so
// that the wiring between them is covered.
TEST_F(NavFixture, CtrlArrowKeysZoomByAFiftiethAndNeverToOneMillimetre)
{
    ShowImported();
    platform.ctrl = true;
    view.m_szWindowExt = CSize(50000, 20000);
    DragKey(VK_RIGHT);
    EXPECT_EQ(view.m_szWindowExt, CSize(49000, 19600));
    DragKey(VK_LEFT);
    // Each step is a fiftieth of the current extent, so zooming back does not restore the old one:
    // 49000 / 50 = 980 and 19600 / 50 = 392 give 49980 by 19992.
    EXPECT_EQ(view.m_szWindowExt, CSize(49000 + 980, 19600 + 392));
    view.m_szWindowExt = CSize(1500, 1020);
    const int before = platform.invalidations;
    // 1500 / 50 = 30 would take the height to 999.6, so the extent must stay; see the limit in
    // ApplyZoomStep.
    DragKey(VK_RIGHT);
    EXPECT_EQ(view.m_szWindowExt, CSize(1500, 1020));
    EXPECT_EQ(platform.invalidations, before + 1); // still redrawn
}

// Rotating makes stored zoom rectangles and recorded polylines meaningless, so both must be gone
// after the first step. The model point in the window centre must stay there however the axes
// change.
TEST_F(NavFixture, RotationClearsTheZoomHistoryAndKeepsThePivotInPlace)
{
    ShowImported();
    // The zoom box is put into the view directly and its closing result handed in by hand, which
    // saves simulating the mouse. Two boxes make a history of two entries.
    view.m_rcZoom = RECT{100, 100, 500, 400};
    view.HandleResult(ID_VIEW_ZOOM_BOX, EVENT_LBUTTONDOWN);
    view.m_rcZoom = RECT{200, 150, 400, 300};
    view.HandleResult(ID_VIEW_ZOOM_BOX, EVENT_LBUTTONDOWN);
    ASSERT_EQ(view.GetZoomHistorySize(), 2u);
    // Draw once: the cache is recorded.
    CRecordingDC first;
    // Without this drawing there would be no cache, and the later check that rotation discards it
    // would prove nothing.
    view.DrawView(&first, platform.client, true);
    EXPECT_TRUE(view.HasPolylineCache());

    // Small, mixed, mainly horizontal and large movements in both directions. Thirty steps go
    // through the list five times, far enough to cross 45 degrees and change axes on the way.
    const std::pair<int, int> moves[] = {{30, 0}, {0, 20}, {-16, 40}, {200, 10}, {200, 0}, {0, -300}};
    view.OnStartInteraction(ID_VIEW_DRAG);
    for (int step = 0; step < 30; ++step) {
        SCOPED_TRACE(step);
        const auto [mx, my] = moves[step % 6];
        // A press is needed in every round: it makes the view work out a new pivot from the
        // current centre, pixel (400, 300), for the rotation that follows.
        view.OnLButtonDown(MK_LBUTTON, 400, 300); // the pivot goes stale
        view.OnMouseMove(MK_LBUTTON, 400 + mx, 300 + my, true);
        Deliver();
        // Checked after the first rotation alone, since nothing in the loop could fill the history
        // or the cache again.
        if (step == 0) {
            EXPECT_EQ(view.GetZoomHistorySize(), 0u);
            EXPECT_FALSE(view.HasPolylineCache());
        }
        // The pivot (the point at the window centre when the button went
        // down) stays at the window centre within one logical unit.
        const CVertex p = view.m_matView.TransformPoint(view.m_pivot);
        // The window origin has whole logical units while the transformed pivot is a double, hence
        // the tolerance of one unit.
        EXPECT_LE(std::fabs(p.x - view.m_ptWindowOrg.x), 1.0);
        EXPECT_LE(std::fabs(p.y - view.m_ptWindowOrg.y), 1.0);
        // Released after the check, so that the next round begins with a new press and a new
        // pivot.
        view.OnLButtonUp(0, 400 + mx, 300 + my);
    }
    EXPECT_NE(view.GetOrientation().m_nAxis1, 0); // the walk changed axes
}

// The picker gets the current orientation, and its answer counts only if the result is not 0, the
// axes form a usable pair and a geometry view is shown.
TEST_F(NavFixture, PerspectivePickerSetsTheOrientationOnlyWhenItChangedSomething)
{
    ShowImported();
    CPerspectiveAnswer dialogs;
    document.SetDialogs(&dialogs);
    // One step of 15 pixels gives 2 degrees, a value other than zero by which the picker's input
    // can be recognised.
    view.RotateView(15, 0, kRotationStep);
    dialogs.result = 0;
    EXPECT_FALSE(view.OnPerspective());
    EXPECT_EQ(dialogs.seen.h, 2.0);
    EXPECT_EQ(view.GetOrientation().m_dAngleH, 2.0);

    dialogs.result = 1;
    // Spoils the extent on purpose: that it equals the initial one after the call shows that the
    // scene was really set up again.
    view.m_szWindowExt = CSize(5000, 5000);
    EXPECT_TRUE(view.OnPerspective());
    EXPECT_EQ(view.GetOrientation().m_nAxis1, 2);
    EXPECT_EQ(view.GetOrientation().m_dAngleV, -20.0);
    EXPECT_EQ(view.m_szWindowExt, view.m_szInitialWindowExt); // the scene was set up again
    const CTransMatrix expected = view.GetOrientation().BuildRotation();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(view.m_matViewRotation[r][c], expected[r][c]);

    // Axes the picker cannot give change nothing.
    dialogs.answer = {0, 3, 0.0, 0.0};
    EXPECT_FALSE(view.OnPerspective());
    EXPECT_EQ(view.GetOrientation().m_nAxis1, 2);
    // Not in the pass views.
    Select(16005);
    EXPECT_FALSE(view.OnPerspective());
    // The dialogs live on this test's stack while the document belongs to the fixture and is
    // destroyed later, so the pointer is withdrawn first.
    document.SetDialogs(nullptr);
}

// ---- pass views ----

std::vector<CDrawRecord> TextsOf(const CRecordingDC& dc)
{
    // Copies in the order of drawing, so the result stays usable after the recording changes.
    std::vector<CDrawRecord> out;
    for (const CDrawRecord& r : dc.GetRecords())
        if (r.kind == CDrawRecord::Kind::Text)
            out.push_back(r);
    return out;
}

TEST_F(NavFixture, FinishedProductViewIsCentredAndDrawn)
{
    ASSERT_EQ(Plan().BuildPassTable(), 1);
    view.OnInitialUpdate();
    const RECT scene = view.GetSceneRect();
    // Opposite edges of a scene centred on the origin add up to zero; one unit is allowed for
    // rounding.
    EXPECT_NEAR(scene.left + scene.right, 0, 1);
    EXPECT_NEAR(scene.top + scene.bottom, 0, 1);
    EXPECT_EQ(view.m_szInitialWindowExt.cx, scene.right - scene.left);
    EXPECT_EQ(view.m_ptInitialWindowOrg, CPoint(0, 0));
    CRecordingDC dc;
    view.DrawView(&dc, platform.client, true);
    int lines = 0;
    // The comparison yields 0 or 1, so this counts the records that are lines or polylines.
    for (const CDrawRecord& r : dc.GetRecords())
        lines += r.kind == CDrawRecord::Kind::Polyline || r.kind == CDrawRecord::Kind::Line;
    EXPECT_GT(lines, 2);
    EXPECT_FALSE(TextsOf(dc).empty()); // shape labels and position numbers
}

// The printed finished product shows what the screen shows: the labels
// and numbers of the positions, inside the page, drawn without a text box
// (the printer device does not place boxed text where it is asked to).
TEST_F(NavFixture, FinishedProductPrintoutHasTheLabelsAndNumbersOfTheScreen)
{
    ASSERT_EQ(Plan().BuildPassTable(), 1);
    view.OnInitialUpdate();
    const int positions = Plan().GetFinishedProduct()->GetPositionCount();
    // With fewer than two positions, the search for every number further down would say little.
    ASSERT_GE(positions, 2);
    CRecordingDC screen;
    view.DrawView(&screen, platform.client, true);
    CDeviceCaps printer;
    // A printer with 300 dots per inch and 2400 by 3300 dots, that is 8 by 11 inches. The page
    // rectangle leaves 100 dots free on each side.
    printer.technology = DT_RASPRINTER;
    printer.logPixelsX = printer.logPixelsY = 300;
    printer.horzRes = 2400;
    printer.vertRes = 3300;
    CRecordingDC paper(printer, TRUE);
    const RECT page{100, 100, 2300, 3200};
    view.PrintPassSections(&paper, page, 96);
    // Screen and paper write their texts alike, without a box.
    for (const CRecordingDC* dc : {&screen, &paper}) {
        ASSERT_FALSE(TextsOf(*dc).empty());
        for (const CDrawRecord& t : TextsOf(*dc))
            EXPECT_EQ(t.attrs.bkMode, TRANSPARENT) << t.text.GetString();
    }
    // The page holds the number of every position (the shape labels come
    // from the language pack, which these tests do not load).
    std::vector<std::string> texts;
    for (const CDrawRecord& t : TextsOf(paper))
        texts.emplace_back(t.text.GetString());
    // Positions count from 0 in the plan and from 1 on paper. The dump of the recording is added
    // to the message because a missing number cannot be located otherwise.
    for (int i = 0; i < positions; ++i)
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::to_string(i + 1)), texts.end()) << i + 1 << paper.Dump();
    for (const CDrawRecord& t : TextsOf(paper)) {
        // Left and top belong to the page, right and bottom do not. The anchor point of each text
        // is tested, not its full width.
        EXPECT_GE(t.points[0].x, page.left) << t.text.GetString();
        EXPECT_LT(t.points[0].x, page.right) << t.text.GetString();
        EXPECT_GE(t.points[0].y, page.top) << t.text.GetString();
        EXPECT_LT(t.points[0].y, page.bottom) << t.text.GetString();
    }
}

// A table with a single row is the limiting case for the layout: no second row to give a distance
// or a difference in length, yet the pitch must be positive and the offset zero.
TEST_F(NavFixture, StockOnlyPassTableIsOnePitchHighWithTheRowCentred)
{
    ASSERT_EQ(Plan().BuildPassTable(), 1);
    // Cut down to row 0 before the mode is selected, because the scene is worked out from the rows
    // present at that moment.
    PlanFields(Plan()).m_passTable.resize(1);
    Select(16006);
    const int pitch = view.GetPassPitch();
    ASSERT_GT(pitch, 0);
    const RECT scene = view.GetSceneRect();
    EXPECT_EQ(scene.bottom - scene.top, pitch);
    EXPECT_EQ(view.GetLabelOffset(), 0);
    // The row's axis lies in the middle of the scene and of the window.
    EXPECT_NEAR(view.m_matView[1][3], pitch / 2.0, 1.0);
    EXPECT_NEAR(view.m_ptInitialWindowOrg.y, pitch / 2.0, 1.0);
    // Pitch: the row's height with 5 % above and below.
    const CBox3D box = Plan().GetRow(0).GetBoundingBox();
    // Model coordinates are millimetres and the view counts 1000 logical units to each, hence the
    // factor.
    const int h = int(std::lround((box.ymax - box.ymin) * 1000.0));
    // For a row 20 mm high, h is 20000, 5 % of it is 1000, and the pitch is 20000 + 2 * 1000 =
    // 22000. One unit is allowed for rounding.
    EXPECT_NEAR(pitch, h + 2 * MulDiv(h, 5, 100), 1);
}

// On the screen a row carries its own name; on paper it carries a number that depends on the
// process mode. The first row shows the stock text in both cases.
TEST_F(NavFixture, ScreenLabelsAreRowNamesAndPrintedOnesFollowTheProcessMode)
{
    ASSERT_EQ(Plan().BuildPassTable(), 1);
    ASSERT_EQ(Plan().GetRowCount(), 6);
    // Mode 1 is what makes the printed rows 1 to 3 share the number 1 with the letters a to c.
    PlanFields(Plan()).m_nFirstStandPassCount = 1;
    Select(16006);
    CString stock;
    stock.LoadString(12048);

    CRecordingDC screen;
    view.DrawView(&screen, platform.client, true);
    std::vector<std::string> shown;
    // GetDrawnRowLabels reports the latest drawing, so the screen labels must be read before the
    // printout replaces them.
    for (const CString& s : view.GetDrawnRowLabels())
        shown.emplace_back(s.GetString());
    std::vector<std::string> names{stock.GetString()};
    for (int i = 1; i < 6; ++i)
        names.emplace_back(Plan().GetRow(i).GetName().GetString());
    EXPECT_EQ(shown, names);

    CDeviceCaps printer;
    printer.technology = DT_RASPRINTER;
    printer.logPixelsX = printer.logPixelsY = 300;
    printer.horzRes = 2400;
    printer.vertRes = 3300;
    CRecordingDC paper(printer, TRUE);
    view.PrintPassRows(&paper, RECT{100, 100, 2300, 3200}, 96);
    std::vector<std::string> printed;
    for (const CString& s : view.GetDrawnRowLabels())
        printed.emplace_back(s.GetString());
    // Rows 1 to 3 become 1a, 1b and 1c, after which counting goes on with 2 for row 4 and 3 for
    // row 5.
    EXPECT_EQ(printed, (std::vector<std::string>{stock.GetString(), "1a", "1b", "1c", "2", "3"}));
    // The frame comes first.
    ASSERT_FALSE(paper.GetRecords().empty());
    EXPECT_EQ(paper.GetRecords()[0].kind, CDrawRecord::Kind::Rectangle);
    // The labels are right-aligned in one column.
    const std::vector<CDrawRecord> texts = TextsOf(paper);
    // The set is sorted, so its first and last elements are the leftmost and rightmost edges
    // found.
    std::set<long> rightEdges;
    for (const CDrawRecord& t : texts) {
        // Other texts on the page are not part of the label column and would spoil the comparison.
        if (std::find(printed.begin(), printed.end(), std::string(t.text.GetString())) == printed.end())
            continue;
        // The recording device's text rule: |width| per character, or 0.6
        // of the height.
        const long height = t.font.lfHeight != 0 ? std::labs(t.font.lfHeight) : 16;
        const long width = t.font.lfWidth != 0 ? std::labs(t.font.lfWidth) : std::lround(0.6 * double(height));
        // Left edge plus the width of all characters. With a height of 20 and no width given, a
        // character takes 12 units, so a two-letter label at x = 500 ends at 524.
        rightEdges.insert(long(t.points[0].x) + width * t.text.GetLength());
    }
    ASSERT_FALSE(rightEdges.empty());
    EXPECT_LE(*rightEdges.rbegin() - *rightEdges.begin(), 2); // one column, within rounding
}

// Covers the label rule for every mode without a plan or a device. Modes 0 and 2 number the rows
// straight through; mode 1 joins the first three under one number.
TEST(PrintedRowLabel, RowNumbersByProcessMode)
{
    CString stock;
    stock.LoadString(12048);
    struct Case { int mode; std::vector<std::string> labels; };
    const Case cases[] = {
        {0, {stock.GetString(), "1", "2", "3", "4", "5"}},
        {1, {stock.GetString(), "1a", "1b", "1c", "2", "3"}},
        {2, {stock.GetString(), "1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<std::string> labels;
        for (int i = 0; i < 6; ++i)
            labels.emplace_back(CMainView::PrintedRowLabel(i, c.mode).GetString());
        EXPECT_EQ(labels, c.labels);
    }
}

// When the first row is longer than the last one, the offset turns negative, and the labels must
// still clear the longest row instead of following the last.
TEST_F(NavFixture, LongerFirstRowGivesANegativeOffsetAndMovesTheLabelsRight)
{
    ASSERT_EQ(Plan().BuildPassTable(), 1);
    // The last row at half its length (the rows of a generated plan are
    // about equally long).
    CWalzprodukt& last = Plan().GetRow(Plan().GetRowCount() - 1);
    for (int i = 0; i < last.GetPositionCount(); ++i)
        last.GetPosition(i)->m_dLength *= 0.5;
    // The lengths were changed behind the row's back, so its built geometry has to be discarded
    // before the view measures the rows.
    last.FreeGeometry();
    Select(16006);
    EXPECT_LT(view.GetLabelOffset(), 0);
    CRecordingDC dc;
    view.DrawView(&dc, platform.client, true);
    // Starts at the smallest long, so the first point found replaces it, also when all coordinates
    // are negative.
    long rightmostLine = LONG_MIN;
    for (const CDrawRecord& r : dc.GetRecords())
        if (r.kind == CDrawRecord::Kind::Polyline || r.kind == CDrawRecord::Kind::Line)
            for (const POINT& p : r.points)
                rightmostLine = std::max<long>(rightmostLine, p.x);
    const std::vector<CString>& labels = view.GetDrawnRowLabels();
    ASSERT_EQ(labels.size(), 6u);
    int seen = 0;
    for (const CDrawRecord& t : TextsOf(dc)) {
        if (t.text.IsEmpty() || std::find(labels.begin(), labels.end(), t.text) == labels.end())
            continue;
        ++seen;
        // Every label starts right of the longest row.
        EXPECT_GT(t.points[0].x, rightmostLine) << t.text.GetString();
    }
    // The loop above passes silently if no label is found, so the number of labels seen is
    // compared with the number that have a text.
    EXPECT_EQ(seen, int(std::count_if(labels.begin(), labels.end(), [](const CString& l) { return !l.IsEmpty(); })));
}

// Room for labels is kept only at the initial extent. Once zoomed in, the drawing uses the whole
// window and its origin returns to the centre.
TEST_F(NavFixture, ZoomingInRemovesTheLabelRoom)
{
    ASSERT_EQ(Plan().BuildPassTable(), 1);
    Select(16006);
    CRecordingDC probe;
    // AreLabelsReserved reflects the mapping created last, so the device context has to be built
    // before asking.
    std::unique_ptr<CDC3D> initial = view.CreateDC3D(&probe);
    EXPECT_TRUE(view.AreLabelsReserved());
    POINT centre{view.m_ptWindowOrg.x, view.m_ptWindowOrg.y};
    initial->LPtoDP(&centre);
    // The origin would lie at x = 400 without labels; space taken on the right pushes the middle
    // of the drawing to the left.
    EXPECT_LT(centre.x, platform.client.cx / 2); // the labels' room on the right

    platform.ctrl = true;
    // With Ctrl held, one press of the up key zooms in by a fiftieth, which is enough to leave the
    // initial extent.
    DragKey(VK_UP);
    ASSERT_NE(view.m_szWindowExt, view.m_szInitialWindowExt);
    view.EndInteraction();
    std::unique_ptr<CDC3D> zoomed = view.CreateDC3D(&probe);
    EXPECT_FALSE(view.AreLabelsReserved());
    POINT c{view.m_ptWindowOrg.x, view.m_ptWindowOrg.y};
    zoomed->LPtoDP(&c);
    EXPECT_EQ(c.x, platform.client.cx / 2);
    EXPECT_EQ(c.y, platform.client.cy / 2);
}

// ---- geometry views ----

std::vector<POINT> PointsInColour(const CRecordingDC& dc, COLORREF colour)
{
    // Strings the points of all matching records together. The borders between records are lost,
    // so callers rely on a known number of points per figure.
    std::vector<POINT> out;
    for (const CDrawRecord& r : dc.GetRecords())
        if ((r.kind == CDrawRecord::Kind::Polyline || r.kind == CDrawRecord::Kind::Line) &&
            r.attrs.pen.lopnColor == colour)
            out.insert(out.end(), r.points.begin(), r.points.end());
    return out;
}

// A polygon of two points is a plain line, a corner is replaced by an arc of 50 mm radius, and a
// single point draws nothing.
TEST_F(NavFixture, OutlinePolygonIsOneSegmentOrRoundedByFiftyMillimetreArcs)
{
    ShowImported();
    const COLORREF blue = RGB(0, 0, 255);
    CVertexArray two;
    two.Add(CVertex(0, 0, 0));
    two.Add(CVertex(100, 0, 0));
    document.GetMassenverteilung()->SetPolygon(two);
    CRecordingDC straight;
    view.DrawView(&straight, platform.client, true);
    std::vector<POINT> pts = PointsInColour(straight, blue);
    ASSERT_GE(pts.size(), 2u);
    // Both points have the same model y, so the drawn line must be level, give or take one pixel.
    for (const POINT& p : pts)
        EXPECT_NEAR(p.y, pts.front().y, 1);

    CVertexArray turn;
    turn.Add(CVertex(0, 0, 0));
    turn.Add(CVertex(100, 0, 0));
    // At a right angle the arc starts 50 * tan(45) = 50 mm from the corner, and 50 / 0.8 = 62.5.
    // The legs of 100 and 70 mm are both longer, so the full radius fits.
    turn.Add(CVertex(100, 70, 0)); // both legs longer than the arc's setback / 0.8
    document.GetMassenverteilung()->SetPolygon(turn);
    CRecordingDC rounded;
    view.DrawView(&rounded, platform.client, true);
    pts = PointsInColour(rounded, blue);
    ASSERT_GE(pts.size(), 3u);
    CRecordingDC probe;
    std::unique_ptr<CDC3D> dc = view.CreateDC3D(&probe);
    const CPoint corner = dc->ProjectToDevice(CVertex(100, 0, 0));
    // The arc touches the legs at (50, 0) and (100, 50), which puts its centre at (50, 50). The
    // radius is measured in pixels between projected points, so the test does not depend on the
    // scale.
    const CPoint centre = dc->ProjectToDevice(CVertex(50, 50, 0));
    const CPoint onCircle = dc->ProjectToDevice(CVertex(50, 0, 0));
    const double radius = std::hypot(onCircle.x - centre.x, onCircle.y - centre.y);
    double nearest = 1e9;
    int onArc = 0;
    for (const POINT& p : pts) {
        nearest = std::min(nearest, std::hypot(double(p.x - corner.x), double(p.y - corner.y)));
        const double d = std::hypot(double(p.x - centre.x), double(p.y - centre.y));
        // Counts points at the radius from the centre that lie to its right and clearly above the
        // first leg, so points on that leg are left out.
        onArc += (std::fabs(d - radius) < 2.0 && p.x > centre.x + 2 && p.y < corner.y - 2) ? 1 : 0; // device y down
    }
    // The arc keeps (sqrt 2 - 1) r away from the corner.
    EXPECT_NEAR(nearest, (std::sqrt(2.0) - 1.0) * radius, 2.0);
    EXPECT_GT(onArc, 0);
    // The pen: 3 device pixels.
    for (const CDrawRecord& r : rounded.GetRecords()) {
        if (r.attrs.pen.lopnColor == blue && r.kind == CDrawRecord::Kind::Polyline) {
            EXPECT_NEAR(r.attrs.pen.lopnWidth.x, 3, 1);
        }
    }

    // One point: nothing blue.
    CVertexArray one;
    one.Add(CVertex(0, 0, 0));
    document.GetMassenverteilung()->SetPolygon(one);
    CRecordingDC none;
    view.DrawView(&none, platform.client, true);
    EXPECT_TRUE(PointsInColour(none, blue).empty());
}

// The check result is a flat sequence of point lists, three kinds for the first surface, then
// three for the second. The view must pair each list with the right surface and colour.
TEST_F(NavFixture, SurfaceMarksUseTheListsSurfaceBySurfaceWithTheKindsInOrder)
{
    auto* members = new CGeoList;
    auto* s1 = new CBezSurf(CVertex(0, 0, 0), CVertex(100, 0, 0), CVertex(0, 100, 0), CVertex(100, 100, 0), "s1");
    // Placed 200 mm further along x with the same shape, so that a mark drawn on the wrong surface
    // lands in a clearly different spot.
    auto* s2 = new CBezSurf(CVertex(200, 0, 0), CVertex(300, 0, 0), CVertex(200, 100, 0), CVertex(300, 100, 0), "s2");
    members->AddTail(s1);
    members->AddTail(s2);
    PlanFields(Plan()).m_p3DSegments = std::make_unique<CGroupList>(members);
    PlanFields(Plan()).m_p3DProducts = std::make_unique<CGroupList>();
    PlanFields(Plan()).m_bHas3D = 1;
    const COLORREF colours[3] = {RGB(255, 0, 0), RGB(0, 200, 0), RGB(0, 0, 255)};
    document.m_pSurfaceMarks = std::make_unique<CMarkArray>();
    // One entry per kind of mark; their order decides which colour the lists of that kind get.
    for (COLORREF c : colours)
        document.m_pSurfaceMarks->Add(CMarkitem(c, 0, 0.0, 1.0));
    // Lists: (s1: k1, k2, k3), (s2: k1, k2, k3); k2 of s1 and k3 of s2 empty.
    const std::vector<std::vector<std::pair<double, double>>> lists = {
        {{0.25, 0.25}}, {}, {{0.75, 0.25}}, {{0.5, 0.5}}, {{0.25, 0.75}, {0.75, 0.75}}, {},
    };
    auto result = std::make_unique<CVertexMatrix>();
    // The position in the sequence is surface * 3 + kind: the second kind of s2 is 1 * 3 + 1 = 4,
    // the list with two points. Empty lists are added too, since leaving one out would shift all
    // that follow.
    for (const auto& list : lists) {
        auto row = std::make_unique<CVertexArray>();
        for (const auto& [u, v] : list)
            row->Add(CVertex(u, v, 0));
        result->Add(std::move(row));
    }
    PlanFields(Plan()).m_pCheckResult = std::move(result);
    Select(16008);
    ASSERT_NE(view.GetShownGeometry(), nullptr);

    CRecordingDC dc;
    view.DrawView(&dc, platform.client, true);
    CRecordingDC probe;
    std::unique_ptr<CDC3D> map = view.CreateDC3D(&probe);
    // The centre of each mark cross: the middle of its x segment.
    auto centres = [&](COLORREF colour) {
        std::vector<CPoint> out;
        const std::vector<POINT> pts = PointsInColour(dc, colour);
        // A cross is three lines of two points, so a new one starts at every sixth point, and its
        // first two are the ends of the x segment. The condition also stops before a missing
        // second end.
        for (size_t i = 0; i + 1 < pts.size(); i += 6)
            out.emplace_back((pts[i].x + pts[i + 1].x) / 2, (pts[i].y + pts[i + 1].y) / 2);
        return out;
    };
    auto at = [&](const CBezSurf* s, double u, double v) {
        // Marks are stored as surface parameters, so the expected pixel comes from evaluating the
        // surface there and projecting the result.
        const double uv[2] = {u, v};
        CVertex p;
        s->EvaluateAtUV(p, uv);
        return map->ProjectToDevice(p);
    };
    const std::vector<CPoint> red = centres(colours[0]);
    const std::vector<CPoint> green = centres(colours[1]);
    const std::vector<CPoint> blue = centres(colours[2]);
    // Within a pixel: the centre is the middle of two rounded ends.
    auto expectNear = [](const std::vector<CPoint>& got, const std::vector<CPoint>& want) {
        // A failed assertion leaves only this lambda, which keeps the loop below from reading past
        // the shorter vector.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1) << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1) << i;
        }
    };
    expectNear(red, {at(s1, 0.25, 0.25), at(s2, 0.5, 0.5)});
    expectNear(green, {at(s2, 0.25, 0.75), at(s2, 0.75, 0.75)});
    expectNear(blue, {at(s1, 0.75, 0.25)});
    // Three segments per point, each a line of its own.
    EXPECT_EQ(PointsInColour(dc, colours[1]).size(), 2u * 3u * 2u);

    // Lists left from a check of fewer surfaces: the walk stops at the end.
    auto two = std::make_unique<CVertexMatrix>();
    // The first two lists are kept, so even s1 lacks its third kind and s2 has nothing at all.
    // Only the one point of s1's first kind can be drawn.
    for (size_t i = 0; i < 2; ++i) {
        auto row = std::make_unique<CVertexArray>();
        for (const auto& [u, v] : lists[i])
            row->Add(CVertex(u, v, 0));
        two->Add(std::move(row));
    }
    PlanFields(Plan()).m_pCheckResult = std::move(two);
    CRecordingDC shorter;
    view.OnInitialUpdate();
    view.DrawView(&shorter, platform.client, true);
    EXPECT_TRUE(PointsInColour(shorter, colours[1]).empty());
    // One cross remains: three segments with two ends each.
    EXPECT_EQ(PointsInColour(shorter, colours[0]).size(), 6u);
}

// Plays the picking twice: ended before any click, which must leave the document alone, and ended
// after three clicks, which must store them as the outline polygon.
TEST_F(NavFixture, PickingStoresTheClickedPolygonOnTheRightPress)
{
    ShowImported();
    document.SetModifiedFlag(false);
    const CVertexArray* before = document.GetMassenverteilung()->GetPolygon();
    // There may be no polygon yet; that counts as zero points both here and after the aborted
    // picking.
    const int countBefore = before ? int(before->GetSize()) : 0;

    // A right press before any click ends the picking without a change.
    view.StartModelPolygon();
    view.OnMouseMove(0, 300, 200, true);
    view.OnRButtonDown(MK_RBUTTON, 300, 200);
    Deliver();
    EXPECT_EQ(view.GetInteractionId(), 0);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(view.GetPickedPoints(), nullptr);
    const CVertexArray* after = document.GetMassenverteilung()->GetPolygon();
    EXPECT_EQ(after ? int(after->GetSize()) : 0, countBefore);

    // Three clicks, a move, then the right press.
    view.StartModelPolygon();
    // The first click is the window centre, the second 100 pixels to its right, the third 100
    // pixels above the second.
    const CPoint clicks[] = {{400, 300}, {500, 300}, {500, 200}};
    for (const CPoint& p : clicks) {
        // The pointer is moved before each press, as a real mouse would do, and its result
        // delivered before the click follows.
        view.OnMouseMove(0, p.x, p.y, true);
        Deliver();
        view.OnLButtonDown(MK_LBUTTON, p.x, p.y);
        Deliver();
    }
    ASSERT_NE(view.GetPickedPoints(), nullptr);
    EXPECT_EQ(view.GetPickedPoints()->GetSize(), 3);
    // A move without a click leaves a loose end at (450, 250), to which the rubber line must run.
    view.OnMouseMove(0, 450, 250, true);
    Deliver();
    CRecordingDC overlay;
    view.DrawPickOverlay(&overlay);
    int lines = 0, dotted = 0;
    for (const CDrawRecord& r : overlay.GetRecords()) {
        if (r.kind != CDrawRecord::Kind::Line)
            continue;
        ++lines;
        if (r.attrs.pen.lopnStyle == PS_DOT) {
            ++dotted;
            // The dotted line starts at the last click, x = 500, and ends at the pointer, x = 450.
            EXPECT_EQ(r.points[0].x, 500);
            EXPECT_EQ(r.points[1].x, 450);
        }
    }
    EXPECT_EQ(lines, 3 * 2 + 1); // an X per click and the rubber line
    EXPECT_EQ(dotted, 1);

    view.OnRButtonDown(MK_RBUTTON, 450, 250);
    Deliver();
    EXPECT_EQ(view.GetInteractionId(), 0);
    EXPECT_TRUE(document.IsModified());
    const CVertexArray* polygon = document.GetMassenverteilung()->GetPolygon();
    ASSERT_NE(polygon, nullptr);
    ASSERT_EQ(polygon->GetSize(), 3);
    // The client centre is the window origin: the first click is the model
    // point there; the second lies 100 pixels to the right.
    const CVertex c = polygon->GetAt(0);
    // Stored points are in millimetres and the origin in logical units, hence the division by
    // 1000. Half a millimetre is allowed because a pixel covers a piece of the model.
    EXPECT_NEAR(c.x, view.m_ptWindowOrg.x / 1000.0, 0.5);
    EXPECT_NEAR(c.y, view.m_ptWindowOrg.y / 1000.0, 0.5);
    EXPECT_GT(polygon->GetAt(1).x, c.x);
    EXPECT_NEAR(polygon->GetAt(1).y, c.y, 0.5);
    // Pixel y falls from 300 to 200 between these clicks while model y must rise, which shows that
    // the direction is turned over.
    EXPECT_GT(polygon->GetAt(2).y, polygon->GetAt(1).y); // up on the screen
    EXPECT_EQ(view.GetPickedPoints(), nullptr);
}

// A group that exists but is empty has no box to build a scene from, so the previous initial
// extent and origin must stay in force.
TEST_F(NavFixture, ImportedGroupWithoutMembersKeepsTheSceneAndDrawsNothing)
{
    document.m_pCadGeometry = std::make_unique<CGroupList>();
    // Unusual values, so that a scene computed anew could hardly match them by chance.
    view.m_szInitialWindowExt = CSize(5000, 4000);
    view.m_ptInitialWindowOrg = CPoint(10, 20);
    Select(16012);
    EXPECT_EQ(view.m_szWindowExt, CSize(5000, 4000));
    EXPECT_EQ(view.m_ptWindowOrg, CPoint(10, 20));
    CRecordingDC dc;
    view.DrawView(&dc, platform.client, true);
    for (const CDrawRecord& r : dc.GetRecords())
        EXPECT_NE(r.kind, CDrawRecord::Kind::Polyline);
}

// The polygon dialog: counts its openings and keeps the points it was shown.
class CPolygonDialogSeen : public CPerspectiveAnswer {
public:
    int MassPolygon(CVertexArray& points, bool&) override
    {
        // Counts calls and stores the number of points without changing them; the result 0 leaves
        // the polygon as it is.
        ++openings;
        shown = int(points.GetSize());
        return 0;
    }
    int openings = 0;
    // -1 stands for not opened yet and differs from 0, an opening with an empty polygon.
    int shown = -1;
};

// Return and Escape both finish the picking and keep the points. The prompt appears at the start
// and is cleared at the end, and the dialog opens once with the new polygon.
TEST_F(NavFixture, PickingShowsItsPromptEndsByKeyKeepingThePointsAndBringsTheDialogBack)
{
    ShowImported();
    CPolygonDialogSeen dialogs;
    document.SetDialogs(&dialogs);
    // The string table is shared by the whole process, so a copy is kept and put back at the end
    // for the tests that follow.
    const CStringTable saved = AfxGetLanguageStringTable();
    AfxGetLanguageStringTable().Set(IDS_MASS_PICK_PROMPT, "click to add; right click ends");
    for (const UINT key : {UINT(VK_RETURN), UINT(VK_ESCAPE)}) {
        SCOPED_TRACE(key);
        // The counters are reset because the second key runs on the same fixture and dialog.
        dialogs.openings = 0;
        platform.prompts.clear();
        view.StartModelPolygon();
        ASSERT_EQ(platform.prompts.size(), 1u);
        EXPECT_EQ(platform.prompts[0], "click to add; right click ends");
        const CPoint clicks[] = {{400, 300}, {500, 300}};
        for (const CPoint& p : clicks) {
            view.OnMouseMove(0, p.x, p.y, true);
            Deliver();
            view.OnLButtonDown(MK_LBUTTON, p.x, p.y);
            Deliver();
        }
        view.OnKeyDown(key, 1, 0);
        Deliver();
        EXPECT_EQ(view.GetInteractionId(), 0);
        const CVertexArray* polygon = document.GetMassenverteilung()->GetPolygon();
        ASSERT_NE(polygon, nullptr);
        // In the second round the document already holds two points from the first. Still finding
        // two shows that picking replaces the polygon and doesn't append to it.
        EXPECT_EQ(polygon->GetSize(), 2);
        EXPECT_EQ(dialogs.openings, 1);
        EXPECT_EQ(dialogs.shown, 2);
        ASSERT_EQ(platform.prompts.size(), 2u);
        // An empty text is how the view takes its prompt off the status line.
        EXPECT_TRUE(platform.prompts[1].IsEmpty());
    }
    document.SetDialogs(nullptr);
    AfxGetLanguageStringTable() = saved;
}

// Losing the focus is an abort, unlike Return, Escape or the right press: the click already made
// is discarded and the document stays unmodified.
TEST_F(NavFixture, FocusLossDropsThePickedPoints)
{
    ShowImported();
    document.SetModifiedFlag(false);
    view.StartModelPolygon();
    view.OnMouseMove(0, 300, 200, true);
    view.OnLButtonDown(MK_LBUTTON, 300, 200);
    Deliver();
    // Makes sure that a point was really picked, since otherwise the check after the focus loss
    // would hold anyway.
    ASSERT_NE(view.GetPickedPoints(), nullptr);
    view.OnKillFocus();
    Deliver();
    EXPECT_EQ(view.GetPickedPoints(), nullptr);
    EXPECT_EQ(view.GetInteractionId(), 0);
    EXPECT_FALSE(document.IsModified());
}

} // namespace
} // namespace brontal
