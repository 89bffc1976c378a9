// Picking the outline polygon in the imported-geometry view of the running
// program, with the mouse and keys the X server delivers: the status bar
// says how to add and end, every picked point is drawn at once, Return ends
// the picking with the points kept, and the polygon dialog comes back (its
// answers faked here, so no modal dialog opens).
#include "GuiTestSupport.h"

#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalView.h"
#include "designapp/CDesignDialogs.h"
#include "designapp/CMainFrame.h"
#include "appshell/CommandIds.h"

#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CGeoVertex.h"
#include "rolldesign/mass/CMassenverteilung.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <memory>
#include <vector>

using namespace brontal;
using namespace guitest;

namespace {

// The polygon dialog: the first time it asks for picking in the view; later
// it records the points it is shown and is cancelled.
class CPolygonAnswers : public CDesignDialogs {
public:
    int MassPolygon(CVertexArray& points, bool& pickInView) override
    {
        shown.push_back(int(points.GetSize()));
        pickInView = shown.size() == 1;
        return pickInView ? 1 : 0;
    }
    std::vector<int> shown;
};

void Command(UINT id)
{
    wxCommandEvent event(wxEVT_MENU, WxId(id));
    Frame().ProcessWindowEvent(event);
    Pump();
}

// A dark pixel (the picked points' crosses are black) near the point.
bool DarkNear(const wxImage& image, const wxPoint& p)
{
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const int x = p.x + dx;
            const int y = p.y + dy;
            if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
                continue;
            if (image.GetRed(x, y) < 80 && image.GetGreen(x, y) < 80 && image.GetBlue(x, y) < 80)
                return true;
        }
    return false;
}

} // namespace

TEST(PolygonPicking, PromptCrossesAtOnceReturnKeepsThePointsAndTheDialogComesBack)
{
    REQUIRE_RUNNING_PROGRAM();
    Command(ID_FILE_NEW);
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    ASSERT_NE(doc, nullptr);
    CPolygonAnswers dialogs;
    IDesignDialogs* programDialogs = doc->Model().GetDialogs();
    doc->Model().SetDialogs(&dialogs);
    // Imported geometry: two points spanning 100 x 50 mm.
    auto* members = new CGeoList;
    members->AddTail(new CGeoVertex(CVertex(0, 0, 0)));
    members->AddTail(new CGeoVertex(CVertex(100, 50, 0)));
    doc->Model().m_pCadGeometry = std::make_unique<CGroupList>(members);
    Command(16012);
    CBrontalView* view = CBrontalView::GetActive();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetViewMode(), 16012u);
    wxWindow* canvas = view->GetCanvas();
    ASSERT_NE(canvas, nullptr);

    // The polygon command, answered with "pick in the view".
    Command(16958);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    ASSERT_EQ(view->GetLogic()->GetInteractionId(), 16958);
    wxStatusBar* status = Frame().GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->GetStatusText(0).Contains("right click")) << status->GetStatusText(0);

    const wxSize size = canvas->GetClientSize();
    const std::vector<wxPoint> clicks = {{size.x / 3, size.y / 2}, {size.x / 2, size.y / 3}, {2 * size.x / 3, size.y / 2}};
    wxUIActionSimulator input;
    for (const wxPoint& p : clicks) {
        input.MouseMove(canvas->ClientToScreen(p));
        Pump();
        input.MouseClick();
        Pump();
    }
    ASSERT_NE(view->GetLogic()->GetPickedPoints(), nullptr);
    EXPECT_EQ(view->GetLogic()->GetPickedPoints()->GetSize(), 3);
    // Away from the crosses, so that the cross-hair does not cover them.
    input.MouseMove(canvas->ClientToScreen(wxPoint(size.x / 2, 4 * size.y / 5)));
    Pump();
    const wxImage picked = Snapshot(*canvas, "polygon-picking-points.png");
    for (const wxPoint& p : clicks)
        EXPECT_TRUE(DarkNear(picked, p)) << p.x << "," << p.y;

    // Return ends the picking: the points are the polygon, the dialog comes
    // back with them, the prompt goes.
    input.Char(WXK_RETURN);
    Pump();
    EXPECT_EQ(view->GetLogic()->GetInteractionId(), 0);
    const CVertexArray* polygon = doc->Model().GetMassenverteilung()->GetPolygon();
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetSize(), 3);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1], 3);
    EXPECT_TRUE(status->GetStatusText(0).IsEmpty()) << status->GetStatusText(0);
    Snapshot(*canvas, "polygon-picking-ended.png");

    doc->Model().SetDialogs(programDialogs);
    doc->Modify(false);
    CloseDocuments();
}
