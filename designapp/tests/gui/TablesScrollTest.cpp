// The text tables of a generated design in a window narrower than the
// widest table: the horizontal bar appears and brings the last pass
// column into view.
#include "GuiTestSupport.h"

#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalView.h"
#include "designapp/CDesignDialogs.h"
#include "designapp/CMainFrame.h"
#include "appshell/CommandIds.h"
#include "designapp/views/CMainView.h"
#include "designapp/views/CMainViewModes.h"

#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CQuerschnitt.h"

#include <gtest/gtest.h>

using namespace brontal;
using namespace guitest;

namespace {

// Builds a design with two positions in the active document, switches the view to mode 16011 and
// sends scroll events to its canvas, comparing the table view's own scroll state with the canvas's
// scroll bar. The dialogs object swallows the empty-view notice and is put into the model before
// the plan is built. The former dialogs and the frame's size come back at the end.
class CTablesQuietDialogs : public CDesignDialogs {
public:
    void EmptyViewNotice(UINT, UINT, UINT) override {}
};

// Pumps after the command, so that events it queued have run before the caller checks the result.
void TablesCommand(UINT id)
{
    wxCommandEvent event(wxEVT_MENU, WxId(id));
    Frame().ProcessWindowEvent(event);
    Pump();
}

} // namespace

TEST(TablesScroll, HorizontalBarReachesTheLastPassColumn)
{
    REQUIRE_RUNNING_PROGRAM();
    TablesCommand(ID_FILE_NEW);
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    ASSERT_NE(doc, nullptr);
    CTablesQuietDialogs dialogs;
    // The model is handed a pointer to a local object, so the former pointer is kept for the end
    // of the test.
    IDesignDialogs* programDialogs = doc->Model().GetDialogs();
    doc->Model().SetDialogs(&dialogs);
    CBrontalView* view = CBrontalView::GetActive();
    ASSERT_NE(view, nullptr);
    CKaliberplan& plan = *doc->Model().GetKaliberplan();
    const double stockArea = plan.GetStartingStock()->GetArea(STOCK_SIZE_HOT);
    // Each round is sized from the hot stock's area: a stock area of 1000 gives 500, then 420, so
    // the section shrinks from one position to the next.
    for (double f : {0.5, 0.42}) {
        const CKreis round(f * stockArea);
        plan.GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(40.0, 3.0, &round));
    }
    plan.GetFinishedProduct()->LinkToPlan(&plan);
    ASSERT_EQ(plan.BuildPassTable(), 1);
    ASSERT_EQ(plan.Build3DGroups(), 1) << "the design's 3D groups were not built";
    doc->Model().UpdateAllViews();
    TablesCommand(16011);
    ASSERT_EQ(view->GetViewMode(), 16011u);

    // A window narrower than the position tables.
    const wxSize before = Frame().GetSize();
    Frame().Restore();
    Frame().SetSize(520, 600);
    Pump();
    wxWindow* canvas = view->GetCanvas();
    const CTextTableView& tables = view->GetLogic()->Modes().Tables();
    const int client = canvas->GetClientSize().x;
    // Without content wider than the canvas there would be nothing to scroll, and the checks below
    // would prove nothing.
    ASSERT_GT(tables.GetContentWidth(), client);
    ASSERT_TRUE(tables.IsHScrollBarShown());
    // The range covers the largest offset plus one visible width. With an offset of at most 400
    // and a canvas 500 wide the range is 900, and a thumb of 500 can start no further than 400.
    EXPECT_EQ(canvas->GetScrollRange(wxHORIZONTAL), tables.GetHScrollMax() + client);
    EXPECT_EQ(canvas->GetScrollThumb(wxHORIZONTAL), client);
    Snapshot(Frame(), "tables-narrow-left.png");

    // Down to the position tables, then the thumb dragged to the right
    // end: the tables move left.
    wxScrollWinEvent down(wxEVT_SCROLLWIN_THUMBTRACK, tables.GetScrollMax(), wxVERTICAL);
    down.SetEventObject(canvas);
    canvas->ProcessWindowEvent(down);
    Pump();
    EXPECT_EQ(tables.GetScrollPos(), tables.GetScrollMax());
    // A thumb event carries the target position itself, so one event reaches the right end.
    wxScrollWinEvent drag(wxEVT_SCROLLWIN_THUMBTRACK, tables.GetHScrollMax(), wxHORIZONTAL);
    drag.SetEventObject(canvas);
    canvas->ProcessWindowEvent(drag);
    Pump();
    EXPECT_EQ(tables.GetHScrollPos(), tables.GetHScrollMax());
    EXPECT_EQ(canvas->GetScrollPos(wxHORIZONTAL), tables.GetHScrollMax());
    Snapshot(Frame(), "tables-narrow-right.png");
    // And a line back to the left.
    wxScrollWinEvent line(wxEVT_SCROLLWIN_LINEUP, 0, wxHORIZONTAL);
    // A line event is a step from the current position, so its own position stays 0; the check
    // asks only that the tables left the right end, not by how much.
    line.SetEventObject(canvas);
    canvas->ProcessWindowEvent(line);
    Pump();
    EXPECT_LT(tables.GetHScrollPos(), tables.GetHScrollMax());

    Frame().SetSize(before);
    Frame().Maximize();
    Pump();
    doc->Model().SetDialogs(programDialogs);
}
