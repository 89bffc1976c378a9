// The main view's pass views and geometry views in the running program: a
// generated design is shown in modes 16005, 16006, 16007 and 16012 (with an
// outline polygon), and a drag with the arrow keys turns the 3D products.
// The document's dialogs are replaced, so no modal dialog opens.
#include "GuiTestSupport.h"

#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalView.h"
#include "designapp/CDesignDialogs.h"
#include "designapp/CMainFrame.h"
#include "appshell/CommandIds.h"

#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/surfaces/CBezSurf.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzenabmessung.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

using namespace brontal;
using namespace guitest;

namespace {

// Takes one new design through a chain of view modes and judges each picture by counting pixels in
// a snapshot of the view's canvas. Commands and key presses go straight to the window handlers,
// and pending events are run after each, so a snapshot follows the finished change. The design is
// generated once and every later step builds on it. The 3D part runs only if the 3D groups could
// be built. The imported geometry and its polygon are put into the model last.
constexpr double kNavigationWideSegment = 1000.0;

class CQuietNavigationDialogs : public CDesignDialogs {
public:
    void EmptyViewNotice(UINT, UINT, UINT) override {}
    // Answers 0 and leaves the four references as the caller set them.
    int Perspective(int&, int&, double&, double&) override { return 0; }
};

void NavigationCommand(UINT id)
{
    wxCommandEvent event(wxEVT_MENU, WxId(id));
    // ProcessWindowEvent runs the handlers before it returns; the event does not wait in a queue
    // and no menu has to be open.
    Frame().ProcessWindowEvent(event);
    Pump();
}

void PressKey(wxWindow& canvas, int code)
{
    // The key goes down and up again as two separate events, so the canvas also sees the release.
    // Both name the canvas as their source, because an event built by hand has none.
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = code;
    down.SetEventObject(&canvas);
    canvas.ProcessWindowEvent(down);
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = code;
    up.SetEventObject(&canvas);
    canvas.ProcessWindowEvent(up);
    Pump();
}

// Pixels that are neither white nor near white.
int InkPixels(const wxImage& image)
{
    int ink = 0;
    const unsigned char* d = image.GetData();
    const int n = image.GetWidth() * image.GetHeight();
    // wxImage keeps three bytes per pixel in the order red, green, blue, so pixel i starts at byte
    // 3 * i. One channel below 200 is enough: (255, 255, 190) counts as ink, (210, 210, 210) does
    // not.
    for (int i = 0; i < n; ++i)
        if (d[3 * i] < 200 || d[3 * i + 1] < 200 || d[3 * i + 2] < 200)
            ++ink;
    return ink;
}

// Blue pixels (the outline polygon's pen).
int BluePixels(const wxImage& image)
{
    int blue = 0;
    const unsigned char* d = image.GetData();
    const int n = image.GetWidth() * image.GetHeight();
    // All three channels must fit here: (0, 0, 200) counts, while (100, 100, 255) is too light and
    // does not.
    for (int i = 0; i < n; ++i)
        if (d[3 * i] < 80 && d[3 * i + 1] < 80 && d[3 * i + 2] > 180)
            ++blue;
    return blue;
}

} // namespace

TEST(ViewNavigation, PassViewsGeometryViewsAndAKeyDrag)
{
    REQUIRE_RUNNING_PROGRAM();
    NavigationCommand(ID_FILE_NEW);
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    ASSERT_NE(doc, nullptr);
    CQuietNavigationDialogs dialogs;
    IDesignDialogs* programDialogs = doc->Model().GetDialogs();
    doc->Model().SetDialogs(&dialogs);
    CBrontalView* view = CBrontalView::GetActive();
    ASSERT_NE(view, nullptr);
    wxWindow* canvas = view->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    Pump();

    CKaliberplan& plan = *doc->Model().GetKaliberplan();
    ASSERT_EQ(plan.BuildPassTable(), 1);
    // The widths of the stands lie one after another in m_values, so stand s has index
    // ROLL_SEGMENT_WIDTH_1 + s. They are set before the 3D groups are built.
    for (int s = 0; s < ROLL_STAND_COUNT; ++s)
        plan.GetRollDimensions()->m_values[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = kNavigationWideSegment;
    // A result other than 1 does not fail the test; it only leaves out the part that needs 3D
    // products.
    const bool has3D = plan.Build3DGroups() == 1;
    doc->Model().UpdateAllViews();
    Pump();

    // 16005: the finished product along its length.
    NavigationCommand(16005);
    const wxImage finished = Snapshot(*canvas, "view-pass-16005.png");
    EXPECT_GT(InkPixels(finished), 100);

    // 16006: the pass rows with their labels.
    NavigationCommand(16006);
    const wxImage rows = Snapshot(*canvas, "view-pass-16006.png");
    // The bound follows the first picture: with 1000 ink pixels there, more than 500 are needed
    // here. The next check is needed as well, since an unchanged picture would pass this one.
    EXPECT_GT(InkPixels(rows), InkPixels(finished) / 2);
    EXPECT_GT(DifferentPixels(rows, finished), 100);

    // 16007: the 3D products, turned by a drag with the arrow keys.
    if (has3D) {
        NavigationCommand(16007);
        const wxImage front = Snapshot(*canvas, "view-geometry-16007.png");
        EXPECT_GT(InkPixels(front), 100);
        NavigationCommand(16921);
        // The arrow keys are meant for this interaction, so the test stops here if the command did
        // not start it.
        ASSERT_EQ(view->GetLogic()->GetInteractionId(), 16921);
        for (int i = 0; i < 12; ++i)
            PressKey(*canvas, WXK_RIGHT);
        for (int i = 0; i < 8; ++i)
            PressKey(*canvas, WXK_UP);
        // 12 presses to the right give 24 and 8 presses up give 16, which is 2 for each press from
        // a start at 0. Whole numbers of this size are exact in a double, so they can be compared
        // without a tolerance.
        EXPECT_EQ(view->GetLogic()->GetOrientation().m_dAngleH, 24.0);
        EXPECT_EQ(view->GetLogic()->GetOrientation().m_dAngleV, 16.0);
        const wxImage turned = Snapshot(*canvas, "view-geometry-16007-turned.png");
        EXPECT_GT(DifferentPixels(front, turned), 500);
        PressKey(*canvas, WXK_ESCAPE);
        // Id 0 means that no interaction is running, so the next mode does not begin in the middle
        // of a drag.
        EXPECT_EQ(view->GetLogic()->GetInteractionId(), 0);
    }

    // 16012: imported geometry (two patches) with an outline polygon.
    auto* members = new CGeoList;
    members->AddTail(new CBezSurf(CVertex(0, 0, 0), CVertex(400, 0, 0), CVertex(0, 200, 0), CVertex(400, 200, 50), "a"));
    // The first two points repeat the last two of patch "a", (0, 200, 0) and (400, 200, 50), so
    // the patches meet there.
    members->AddTail(new CBezSurf(CVertex(0, 200, 0), CVertex(400, 200, 50), CVertex(0, 300, 100),
                                  CVertex(400, 300, 100), "b"));
    doc->Model().m_pCadGeometry = std::make_unique<CGroupList>(members);
    CVertexArray polygon;
    polygon.Add(CVertex(20, 20, 0));
    polygon.Add(CVertex(380, 20, 0));
    polygon.Add(CVertex(380, 180, 0));
    // This point has y = 280, past the line y = 200 where the patches meet, so the polygon reaches
    // over both. The first point is not repeated at the end.
    polygon.Add(CVertex(200, 280, 0));
    doc->Model().GetMassenverteilung()->SetPolygon(polygon);
    doc->Model().UpdateAllViews();
    NavigationCommand(16012);
    const wxImage imported = Snapshot(*canvas, "view-geometry-16012.png");
    EXPECT_GT(InkPixels(imported), 100);
    // Ink alone could come from the patches; the blue count shows that the polygon was drawn too.
    EXPECT_GT(BluePixels(imported), 100);

    // The model holds a plain pointer to the local dialogs object, so the program's own dialogs go
    // back in before that object ends.
    doc->Model().SetDialogs(programDialogs);
    // A changed wxDocument asks about saving when it closes, so the change marks of the document
    // and the model are cleared first.
    doc->Modify(false);
    doc->Model().SetModifiedFlag(false);
    NavigationCommand(ID_FILE_CLOSE);
}
