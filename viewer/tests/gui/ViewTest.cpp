// The view: its display modes, overlays, colours, stereo, picking and
// animation, checked on the pixels of frames read from the back buffer
// before the swap (Mesa's software renderer under Xvfb).
#include "GuiTestSupport.h"

#include "appshell/CommandIds.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/CQapApp.h"
#include "viewer/model/CColorSetup.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/view/CDlgStereoPropertySheet.h"
#include "viewer/view/CQapView.h"

#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/radiobut.h>
#include <wx/slider.h>

#include <algorithm>
#include <chrono>

using namespace guitest;
using namespace qap;

namespace {

constexpr COLORREF kBackground = RGB(16, 16, 128);
constexpr COLORREF kWire = RGB(255, 255, 255);      // item 3
constexpr COLORREF kPicked = RGB(0, 230, 230);      // item 9
constexpr COLORREF kOwnColour = RGB(200, 100, 50);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// The corner of the axes overlay (bottom left, pixels).
constexpr int kViewAxesCorner = CQapView::kAxesPosition + CQapView::kAxesSize + 2;

// Model rectangles of the scene (z = 0; the view starts unturned, so view
// and model coordinates agree).
struct SRect { double x0, y0, x1, y1; };
// The objects lie apart (10 model units between a surface and the triangle above it), so pixels
// counted in one rectangle cannot come from a neighbour as long as that gap is wider than the
// margins PixelRect adds.
constexpr SRect kSurfaceA{-60, -20, -20, 20};
constexpr SRect kSurfaceB{20, -20, 60, 20};
constexpr SRect kActiveTriangle{-20, 30, 0, 60};
constexpr SRect kInactiveTriangle{20, 30, 40, 60};

// A mesh of two separate triangles: the first active, with an open edge
// and a feature edge marked; the second inactive.
CTrirep* MakeMesh()
{
    CTriParams params;
    auto* mesh = new CTrirep(params, 2, 0, 6, 1);
    const CVertex points[6] = {{-20, 30, 0}, {0, 30, 0}, {-20, 60, 0}, {20, 30, 0}, {40, 30, 0}, {20, 60, 0}};
    for (int i = 0; i < 6; ++i)
        mesh->SetVertex(i, points[i]);
    // One normal serves the whole flat mesh; each corner below refers to it by index 0.
    mesh->m_pNormals->SetAt(0, CVektor(0, 0, 1));
    for (int t = 0; t < 2; ++t) {
        auto* tri = new CTripel;
        for (int k = 0; k < 3; ++k) {
            // Triangle 0 takes points 0 to 2 and triangle 1 points 3 to 5. They share no point, so
            // neither is a neighbour of the other.
            tri->m_VertexCorners[k] = 3 * t + k;
            tri->m_NormalCorners[k] = 0;
        }
        tri->m_Active = t == 0 ? 1 : 0;
        // Slot k marks the side opposite corner k: slot 0 is the side between corners 1 and 2,
        // slot 2 the one between 0 and 1.
        tri->m_EdgeMarks[0] = t == 0 ? EDGE_CONSTRAINT : 0; // corners 1-2: the hypotenuse, red
        tri->m_EdgeMarks[2] = t == 0 ? EDGE_BORDER : 0;     // corners 0-1: the bottom, blue
        // The mesh takes ownership here; tri must not be deleted afterwards.
        mesh->PutTriangle(int(t), std::unique_ptr<CTripel>(tri));
    }
    mesh->SetTriangleOwner();
    return mesh;
}

// The fixture works on the program's active view and document instead of creating its own, so
// changes made by one test would reach the next. SetUp therefore puts back the scene and the
// settings the checks depend on.
class ViewFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a running program view and doc stay null. TearDown tests doc for this, and each
        // test starts with REQUIRE_RUNNING_PROGRAM before it touches either.
        if (!IsRunning())
            return;
        view = ActiveView();
        doc = ActiveDoc();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(doc, nullptr);
        // A fresh tree: two surfaces and a mesh in one group.
        doc->m_pPicked = nullptr;
        doc->m_nPickIndex = -1;
        doc->m_pSelection->GetMembers().RemoveAll();
        doc->m_pMarked->GetMembers().RemoveAll();
        // Replacing the root drops the old tree, so the pick, the selection and the marked list
        // are emptied first; they could otherwise keep pointers to its objects.
        doc->m_pRoot = std::make_unique<CGroupList>(CString("Root"));
        auto* group = new CGroupList(CString("scene"));
        // The corners go row by row, not around the outline: (x0,y0), (x1,y0), (x0,y1), (x1,y1).
        // Swapping the last two would twist the surface.
        a = new CBezSurf(CVertex(kSurfaceA.x0, kSurfaceA.y0, 0), CVertex(kSurfaceA.x1, kSurfaceA.y0, 0),
                         CVertex(kSurfaceA.x0, kSurfaceA.y1, 0), CVertex(kSurfaceA.x1, kSurfaceA.y1, 0), "A");
        b = new CBezSurf(CVertex(kSurfaceB.x0, kSurfaceB.y0, 0), CVertex(kSurfaceB.x1, kSurfaceB.y0, 0),
                         CVertex(kSurfaceB.x0, kSurfaceB.y1, 0), CVertex(kSurfaceB.x1, kSurfaceB.y1, 0), "B");
        mesh = MakeMesh();
        // The tree holds the objects from here on. The fixture's pointers a, b and mesh only give
        // the tests access and are never deleted by it.
        group->GetMembers().AddTail(a);
        group->GetMembers().AddTail(b);
        group->GetMembers().AddTail(mesh);
        doc->m_pRoot->GetMembers().AddTail(group);
        // This must follow the building of the tree. Picking depends on the marked list emptied
        // above: with a single entry a click picks nothing.
        doc->RebuildMarked(true);
        // Grid points are drawn in the wire colour, so a grid left on would add to the counts of
        // wire and non-background pixels.
        doc->m_Settings.m_bGridOn = 0;
        doc->m_Settings.m_dGridSpacing = 10.0;
        // The flags are written directly because OnStereo and OnCentralProjection toggle: their
        // result would depend on what the previous test left.
        view->m_bStereo = 0;
        view->m_bPerspective = 0;
        view->m_nStereoMode = STEREO_ANAGLYPH;
        view->m_Orientation = CViewOrientation();
        // The matrix is derived from the orientation, so both are reset together.
        view->m_ViewMatrix = view->m_Orientation.BuildRotation();
        view->m_nDisplayMode = ID_MODE_WIREFRAME;
        doc->NotifyChange(CHANGE_GEOMETRY);
        // Tests compare exact numbers of message boxes, so the count starts from zero here.
        Boxes().Clear();
        Pump();
    }

    void TearDown() override
    {
        // Both the document and its wxDocument carry a modified state. Clearing them keeps a later
        // close from asking whether to save the test scene.
        if (doc) {
            doc->SetModifiedFlag(false);
            if (wxDocument* document = view->GetDocument())
                document->Modify(false);
        }
    }

    // The pixel rectangle of a model rectangle (y from the bottom), with a
    // margin of two pixels for the outlines.
    void PixelRect(const SRect& r, int& x0, int& y0, int& x1, int& y1) const
    {
        constexpr int kMargin = 2;
        // With scale 4 and offset 300, x from -60 to -20 gives pixels 60 to 220, widened to 58 and
        // 222.
        x0 = int(view->m_dScale * r.x0 + view->m_dOffsetX) - kMargin;
        x1 = int(view->m_dScale * r.x1 + view->m_dOffsetX) + kMargin;
        y0 = int(view->m_dScale * r.y0 + view->m_dOffsetY) - kMargin;
        y1 = int(view->m_dScale * r.y1 + view->m_dOffsetY) + kMargin;
    }
    // Whether a grid point lies within a pixel of the window point.
    static bool GridPointNear(const SFrame& f, int x, int y)
    {
        // WindowPoint cuts fractions off, so the drawn point may lie one pixel away; the 3 x 3
        // block allows for that. At the origin no surface outline can be mistaken for the point,
        // since A ends at x = -20 and B starts at 20.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (f.At(x + dx, y + dy) == kWire)
                    return true;
        return false;
    }
    // Pixels of the colour, and pixels not of the background, in the model
    // rectangle inside the picture; the axes overlay in the bottom left corner is no part of
    // the scene (the fitted scene reaches into that corner).
    int CountIn(const SFrame& f, COLORREF c, const SRect& r) const
    {
        return CountMatching(f, r, [c](COLORREF p) { return p == c; });
    }
    int NonBackgroundIn(const SFrame& f, const SRect& r) const
    {
        return CountMatching(f, r, [](COLORREF p) { return p != kBackground; });
    }
    template <class Match>
    int CountMatching(const SFrame& f, const SRect& r, Match match) const
    {
        int x0, y0, x1, y1;
        PixelRect(r, x0, y0, x1, y1);
        int n = 0;
        // The rectangle is clipped to the frame; one that lies wholly outside yields 0.
        for (int y = std::max(y0, 0); y <= std::min(y1, f.height - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, f.width - 1); ++x)
                n += (x >= kViewAxesCorner || y >= kViewAxesCorner) && match(f.At(x, y));
        return n;
    }
    // The window point (y from the top) of a model point.
    wxPoint WindowPoint(double x, double y) const
    {
        // Frames count y from the bottom, mouse points from the top. With m_cy = 600, a point 250
        // pixels above the bottom becomes y = 350.
        return wxPoint(int(view->m_dScale * x + view->m_dOffsetX),
                       view->m_cy - int(view->m_dScale * y + view->m_dOffsetY));
    }

    CQapView* view = nullptr;
    CQapDoc* doc = nullptr;
    CBezSurf* a = nullptr;
    CBezSurf* b = nullptr;
    CTrirep* mesh = nullptr;
};

} // namespace

TEST_F(ViewFixture, FourDisplayModes)
{
    REQUIRE_RUNNING_PROGRAM();
    struct Case { int mode; const char* shot; };
    const Case cases[] = {
        {ID_MODE_WIREFRAME, "view_wireframe.png"},
        {ID_MODE_SHADED, "view_shaded.png"},
        {ID_MODE_MESH, "view_mesh_wireframe.png"},
        {ID_MODE_SHADED_WIRE, "view_shaded_wireframe.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        view->OnDisplayMode(c.mode);
        const SFrame f = DrawFrame(*view);
        SaveFrame(f, c.shot);
        // Both surfaces are drawn; the inactive triangle in no mode.
        EXPECT_GT(NonBackgroundIn(f, kSurfaceA), 0);
        EXPECT_GT(NonBackgroundIn(f, kSurfaceB), 0);
        EXPECT_GT(NonBackgroundIn(f, kActiveTriangle), 0);
        EXPECT_EQ(NonBackgroundIn(f, kInactiveTriangle), 0);
        // Open edges red and feature edges blue in the mesh wireframe only.
        const bool meshMode = c.mode == ID_MODE_MESH;
        // Comparing two truth values checks both directions: the colour must appear in the mesh
        // mode and be absent in the other three. Count looks at the whole frame, axes overlay
        // included.
        EXPECT_EQ(f.Count(kRed) > 0, meshMode);
        EXPECT_EQ(f.Count(kBlue) > 0, meshMode);
    }
    // The wireframe is in item 3; shaded surfaces fill their area.
    view->OnDisplayMode(ID_MODE_WIREFRAME);
    EXPECT_GT(CountIn(DrawFrame(*view), kWire, kSurfaceA), 0);
    view->OnDisplayMode(ID_MODE_SHADED);
    int x0, y0, x1, y1;
    PixelRect(kSurfaceA, x0, y0, x1, y1);
    // The margins cancel out, so this is the middle of surface A, a pixel inside the area and away
    // from its outline.
    EXPECT_NE(DrawFrame(*view).At((x0 + x1) / 2, (y0 + y1) / 2), kBackground);
}

TEST_F(ViewFixture, InvisibleObjectInAVisibleGroupIsNotDrawn)
{
    REQUIRE_RUNNING_PROGRAM();
    a->m_Visible = 0;
    view->ForgetLists();
    const SFrame f = DrawFrame(*view);
    EXPECT_EQ(NonBackgroundIn(f, kSurfaceA), 0);
    // Surface B is in the same group, so its wires show that only A was left out and not the
    // group.
    EXPECT_GT(CountIn(f, kWire, kSurfaceB), 0);
}

TEST_F(ViewFixture, PickedAndSelectedShowsItemNineOwnColourItsColour)
{
    REQUIRE_RUNNING_PROGRAM();
    // The marks are set by hand instead of through a click; Pick sets m_ExtraAttribute on the
    // object it finds in the same way.
    a->m_RemoveMark = 1;
    a->m_ExtraAttribute = 1;
    doc->m_pPicked = a;
    b->m_Color = kOwnColour;
    const SFrame f = DrawFrame(*view);
    SaveFrame(f, "view_picked.png");
    EXPECT_GT(CountIn(f, kPicked, kSurfaceA), 0);
    // The highlight colour must replace the wire colour, not be drawn beside it.
    EXPECT_EQ(CountIn(f, kWire, kSurfaceA), 0);
    EXPECT_GT(CountIn(f, kOwnColour, kSurfaceB), 0);
    EXPECT_EQ(CountIn(f, kWire, kSurfaceB), 0);
}

TEST_F(ViewFixture, GridGoesWhenTheViewTurnsOrStereoIsOn)
{
    REQUIRE_RUNNING_PROGRAM();
    doc->m_Settings.m_bGridOn = 1;
    const wxPoint origin = WindowPoint(0, 0);
    // WindowPoint counts y from the top, so it is turned back here for reading the frame.
    const int gx = origin.x, gy = view->m_cy - origin.y;
    SFrame f = DrawFrame(*view);
    SaveFrame(f, "view_grid.png");
    // This has to hold first: if no point were ever found here, the checks for its absence below
    // would prove nothing.
    ASSERT_TRUE(GridPointNear(f, gx, gy)) << "a grid point at the origin";
    view->OnStereo();
    EXPECT_FALSE(view->m_bPerspective);
    EXPECT_FALSE(GridPointNear(DrawFrame(*view), gx, gy));
    view->OnStereo();
    EXPECT_TRUE(GridPointNear(DrawFrame(*view), gx, gy));
    // More than 200 steps: none.
    doc->m_Settings.m_dGridSpacing = 0.1;
    // At a spacing of 0.1 the 120 units across the scene alone need 1200 steps; at 10 they need
    // 12.
    EXPECT_FALSE(GridPointNear(DrawFrame(*view), gx, gy));
    // The spacing goes back to a drawable value, so that the turn alone accounts for the missing
    // grid afterwards.
    doc->m_Settings.m_dGridSpacing = 10.0;
    view->RotateBy(1, 0, 5.0, false);
    EXPECT_FALSE(GridPointNear(DrawFrame(*view), gx, gy));
}

TEST_F(ViewFixture, StereoAndCentralProjectionExcludeEachOtherAndLeaveNoTrace)
{
    REQUIRE_RUNNING_PROGRAM();
    view->OnDisplayMode(ID_MODE_SHADED_WIRE);
    const SFrame before = DrawFrame(*view);
    view->OnCentralProjection();
    EXPECT_TRUE(view->m_bPerspective);
    view->OnStereo();
    EXPECT_TRUE(view->m_bStereo);
    EXPECT_FALSE(view->m_bPerspective);
    view->OnCentralProjection();
    EXPECT_TRUE(view->m_bPerspective);
    EXPECT_FALSE(view->m_bStereo);
    // Central projection was on and stereo already off, so this toggle leaves plain parallel
    // projection, the state of the first frame.
    view->OnCentralProjection();
    const SFrame parallel = DrawFrame(*view);
    view->OnStereo();
    // The stereo frame is really drawn, so that any drawing state it left behind would show up in
    // the next frame.
    DrawFrame(*view);
    view->OnStereo();
    const SFrame after = DrawFrame(*view);
    ASSERT_EQ(before.rgb.size(), after.rgb.size());
    EXPECT_TRUE(after.rgb == parallel.rgb);
    EXPECT_TRUE(after.rgb == before.rgb);
}

// The wires are white and the background is (16, 16, 128). An image written without red leaves the
// background's 16 and sets green and blue to 255, which gives the (16, 255, 255) looked for below.
TEST_F(ViewFixture, AnaglyphHoldsBothImages)
{
    REQUIRE_RUNNING_PROGRAM();
    view->OnStereo();
    const SFrame f = DrawFrame(*view);
    SaveFrame(f, "view_anaglyph.png");
    // The second image over the background without red, the first where
    // the second does not cover it.
    EXPECT_GT(f.Count(RGB(16, 255, 255)), 0);
    EXPECT_GT(f.Count(kWire), 0);
    view->OnStereo();
}

TEST_F(ViewFixture, QuadBufferAndStencilAreRefusedWithoutTheirBuffers)
{
    REQUIRE_RUNNING_PROGRAM();
    ASSERT_FALSE(view->m_bStereoBuffer) << "Xvfb offers no stereo visual";
    CStereoSheetValues values = CStereoSheetValues::FromView(*view);
    values.m_nMode = STEREO_QUAD_BUFFER;
    // ApplyToView returns true even when it refuses the mode. The refusal shows only in the
    // message box and in the view's unchanged mode.
    EXPECT_TRUE(values.ApplyToView(*view));
    EXPECT_EQ(view->m_nStereoMode, STEREO_ANAGLYPH);
    ASSERT_EQ(Boxes().GetCalls().size(), 1u);
    EXPECT_EQ(Boxes().GetCalls()[0].text, AfxLoadString(IDS_NO_QUAD_BUFFER));
    EXPECT_EQ(Boxes().GetCalls()[0].caption, AfxLoadString(IDS_NO_QUAD_BUFFER_CAPTION));
    if (!view->m_bStencilBuffer) {
        values.m_nMode = STEREO_STENCIL;
        EXPECT_TRUE(values.ApplyToView(*view));
        EXPECT_EQ(view->m_nStereoMode, STEREO_ANAGLYPH);
        // The boxes are not cleared in between, so the refusal of the stencil mode is the second
        // call.
        ASSERT_EQ(Boxes().GetCalls().size(), 2u);
        EXPECT_EQ(Boxes().GetCalls()[1].text, AfxLoadString(IDS_NO_STENCIL));
        EXPECT_EQ(Boxes().GetCalls()[1].caption, AfxLoadString(IDS_NO_STENCIL_CAPTION));
    }
    // A view that reaches mode 2 anyway: 14201 once when stereo goes on,
    // never from a frame; both images go into the back buffer.
    Boxes().Clear();
    // Writing the field directly gets past the refusal in ApplyToView.
    view->m_nStereoMode = STEREO_QUAD_BUFFER;
    view->OnStereo();
    EXPECT_EQ(Boxes().GetCalls().size(), 1u);
    // A message raised while drawing would come back with each frame; three frames and the pending
    // events must leave the count at one.
    for (int i = 0; i < 3; ++i)
        DrawFrame(*view);
    Pump();
    EXPECT_EQ(Boxes().GetCalls().size(), 1u);
    if (!Boxes().GetCalls().empty()) {
        EXPECT_EQ(Boxes().GetCalls()[0].text, AfxLoadString(IDS_NO_STEREO_BUFFERS));
    }
    view->OnStereo();
    view->m_nStereoMode = STEREO_ANAGLYPH;
}

TEST_F(ViewFixture, AClickPicksTheNearestObjectTheRayMeets)
{
    REQUIRE_RUNNING_PROGRAM();
    DrawFrame(*view);
    const wxPoint onB = WindowPoint(40, 0);
    // After select all and clear selection (which leave a pick index).
    doc->OnSelectAll();
    doc->OnClearSelection();
    // A leftover index must neither block nor steer the pick; the click alone decides.
    doc->m_nPickIndex = 1;
    view->Pick(onB.x, onB.y);
    EXPECT_EQ(doc->m_pPicked, static_cast<CGeo*>(b));
    const wxPoint onA = WindowPoint(-40, 0);
    view->Pick(onA.x, onA.y);
    EXPECT_EQ(doc->m_pPicked, static_cast<CGeo*>(a));
    EXPECT_EQ(a->m_ExtraAttribute, 1);
    // B was picked just before, so this shows that a new pick takes the mark off the old one.
    EXPECT_EQ(b->m_ExtraAttribute, 0);
    // With a single marked object a click picks nothing.
    doc->ClearPick();
    doc->m_pMarked->GetMembers().RemoveAll();
    // The click goes to the middle of B, where it picked B before; only the length of the marked
    // list has changed.
    doc->m_pMarked->GetMembers().Add(b);
    view->Pick(onB.x, onB.y);
    EXPECT_EQ(doc->m_pPicked, nullptr);
}

TEST_F(ViewFixture, HintFourInvalidatesEveryViewButTheSender)
{
    REQUIRE_RUNNING_PROGRAM();
    Frame().NewWindow();
    Pump();
    auto* second = ActiveView();
    ASSERT_NE(second, view);
    ASSERT_EQ(second->Doc(), doc);
    // The counts are read after the new window has settled, so its own first invalidations do not
    // enter the comparison.
    const int first = view->m_nInvalidations, other = second->m_nInvalidations;
    doc->UpdateAllViews(view, HINT_INVALIDATE, nullptr);
    EXPECT_EQ(view->m_nInvalidations, first);
    EXPECT_EQ(second->m_nInvalidations, other + 1);
    // With no sender given, the first view is reached as well.
    doc->UpdateAllViews(nullptr, HINT_INVALIDATE, nullptr);
    EXPECT_EQ(view->m_nInvalidations, first + 1);
    // The second view is closed again because the next SetUp takes whichever view is active.
    second->OnCloseWindow();
    Pump();
    ASSERT_EQ(ActiveView(), view);
}

TEST_F(ViewFixture, AltArrowTurnsNinetyDegreesInFortyFiveSteps)
{
    REQUIRE_RUNNING_PROGRAM();
    view->m_dDelayTime = 0.0;
    view->OnDynamic();
    ASSERT_TRUE(view->m_bDynamicActive);
    const int frames = view->m_nFrames;
    const auto start = std::chrono::steady_clock::now();
    view->Animate(1, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Animate returns only when the turn is complete, so the count can be read at once: 45 frames
    // for 90 degrees are 2 degrees each.
    EXPECT_EQ(view->m_nFrames - frames, 45);
    // The finished quarter turn is held in the axis number, and the angle is back at 0 instead of
    // standing at 90.
    EXPECT_EQ(view->m_Orientation.m_nAxis1, 2);
    EXPECT_NEAR(view->m_Orientation.m_dAngleH, 0.0, 1e-9);
    EXPECT_LT(seconds, 30.0);
    view->OnDynamic();
    EXPECT_FALSE(view->m_bDynamicActive);
}

TEST_F(ViewFixture, SmallClientAndEmptyZoomStack)
{
    REQUIRE_RUNNING_PROGRAM();
    // This is a copy, since a reference would follow any change and the comparison could not fail.
    const CBox3D window = view->m_Window;
    view->OnZoomBack(); // nothing to go back to
    EXPECT_EQ(view->m_Window.xmin, window.xmin);
    EXPECT_EQ(view->m_Window.ymax, window.ymax);
    const int cx = view->m_cx, cy = view->m_cy;
    // For a client of 4 x 4 pixels UpdateProjection falls back to scale 1 and offset 0 instead of
    // fitting the scene.
    view->m_cx = view->m_cy = 4;
    view->UpdateProjection();
    EXPECT_EQ(view->m_dScale, 1.0);
    EXPECT_EQ(view->m_dOffsetX, 0.0);
    EXPECT_EQ(view->m_VisibleWindow[1], 1.0);
    // The real size must be put back and the projection computed again, or later frames would use
    // the tiny client.
    view->m_cx = cx;
    view->m_cy = cy;
    view->UpdateProjection();
    EXPECT_GT(view->m_dScale, 1.0);
}

TEST_F(ViewFixture, StereoSheetShownModelessAndCancelled)
{
    REQUIRE_RUNNING_PROGRAM();
    CStereoSheetValues values = CStereoSheetValues::FromView(*view);
    values.m_value = {-0.05, 0.2, 7.0};
    // The sheet writes into the caller's values, as the checks after the cancel show, so values
    // must outlive it.
    auto* sheet = new CDlgStereoPropertySheet(&Frame(), values);
    sheet->Show();
    Pump();
    ASSERT_NE(sheet->GetModeButton(CDlgStereoPropertySheet::IDC_MODE_ANAGLYPH), nullptr);
    EXPECT_TRUE(sheet->GetModeButton(CDlgStereoPropertySheet::IDC_MODE_ANAGLYPH)->GetValue());
    sheet->ShowPage(1);
    Pump();
    ASSERT_NE(sheet->GetSlider(CDlgStereoPropertySheet::IDC_SHIFT), nullptr);
    // Position 40 for -0.05 and position 10 for -0.0123611 after the cancel both fit a step of
    // 0.00125 with the sign dropped: 0.0123611 / 0.00125 is 9.89, rounded to 10.
    EXPECT_EQ(sheet->GetSlider(CDlgStereoPropertySheet::IDC_SHIFT)->GetValue(), 40);
    Snapshot(*sheet, "stereo_sheet.png");
    // Cancelling does not destroy the sheet, so its slider can still be read; it has moved along
    // with the values.
    sheet->FinishCancel();
    EXPECT_EQ(sheet->GetSlider(CDlgStereoPropertySheet::IDC_SHIFT)->GetValue(), 10);
    EXPECT_DOUBLE_EQ(values.m_value[0], -0.0123611);
    EXPECT_DOUBLE_EQ(values.m_value[1], 0.0358333);
    EXPECT_DOUBLE_EQ(values.m_value[2], 2.2);
    // wxWidgets deletes a top-level window later, from the event loop; Pump lets that happen while
    // values still exists.
    sheet->Destroy();
    Pump();
}
