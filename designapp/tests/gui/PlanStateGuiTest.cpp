// The design window over the two test designs: a plan read with checks
// that fail offers no 3D export before or after a refused Generate, and
// its tables say so; the first roll-segment view of the project's first
// design is framed, and Fit (F12) frames it at once.
#include "GuiTestSupport.h"

#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalView.h"
#include "designapp/CMainFrame.h"
#include "designapp/views/CTextTables.h"
#include "designapp/views/ViewCommandIds.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CommandIds.h"
#include "rolldesign/pass/CKaliberplan.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/menu.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace brontal;
using namespace guitest;
namespace fs = std::filesystem;

namespace {

// The source tree (the folder of the test data need not exist).
const fs::path kPlanStateRoot = (fs::path(TEST_DATA_DIR) / ".." / ".." / "..").lexically_normal();
const fs::path kPlanStateData = kPlanStateRoot / "designapp" / "document" / "tests" / "data";

constexpr UINT kExport3D = 16001;
constexpr UINT kExportSheets = 16817;
constexpr UINT kGenerate = 16803;
constexpr UINT kFit = 16106;
// The axis tripod lies within this many pixels of the lower left corner.
constexpr int kTripodCorner = 160;
// A framed picture's margins on opposite sides differ by at most this
// many pixels (rounding of the mapping and of the lines' ends).
constexpr int kFramedSlack = 3;

wxDocument* OpenPlanStateDesign(const char* name)
{
    CSplashWnd::Hide();
    CloseDocuments();
    Boxes().Clear();
    wxDocument* doc =
        wxDocManager::GetDocumentManager()->CreateDocument(wxString::FromUTF8((kPlanStateData / name).string()),
                                                           wxDOC_SILENT);
    Pump();
    return doc;
}

bool PlanStateMenuEnabled(UINT id)
{
    Frame().DoMenuUpdates();
    wxMenuItem* item = Frame().GetMenuBar() ? Frame().GetMenuBar()->FindItem(WxId(id)) : nullptr;
    return item && item->IsEnabled();
}

void PlanStateCommand(UINT id)
{
    wxCommandEvent click(wxEVT_MENU, WxId(id));
    click.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(click);
    Pump();
}

// The canvas's picture once its pending repaint is done.
wxImage PlanStatePicture(wxWindow& canvas, const char* name)
{
    for (int i = 0; i < 3; ++i) {
        Pump();
        canvas.Update();
        wxMilliSleep(10);
    }
    return Snapshot(canvas, name);
}

void PlanStateKey(wxWindow& canvas, int code)
{
    for (const wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP}) {
        wxKeyEvent key(type);
        key.m_keyCode = code;
        key.SetEventObject(&canvas);
        canvas.ProcessWindowEvent(key);
    }
    Pump();
}

wxDialog* ShownPlanStateModal()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog && dialog->IsModal() && dialog->IsShown())
            return dialog;
    return nullptr;
}

// Ends the next modal dialog with OK once it shows (its picture taken).
void EndNextPlanStateModal(bool* seen, const char* picture, int tries = 300)
{
    wxTheApp->CallAfter([seen, picture, tries] {
        if (wxDialog* dialog = ShownPlanStateModal()) {
            *seen = true;
            Pump();
            Snapshot(*dialog, picture);
            dialog->EndModal(wxID_OK);
        } else if (tries > 0) {
            wxMilliSleep(10);
            EndNextPlanStateModal(seen, picture, tries - 1);
        }
    });
}

// The box of the drawn (not white) pixels, and whether it keeps off the
// picture's edges by `margin` pixels.
struct SPlanStateInk {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool Empty() const { return left < 0; }
};

SPlanStateInk PlanStateInkBox(const wxImage& image)
{
    SPlanStateInk box;
    const unsigned char* d = image.GetData();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned char* p = d + 3 * (y * image.GetWidth() + x);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200)
                continue;
            // The axis tripod in the lower left corner is no part of it.
            if (x < kTripodCorner && y > image.GetHeight() - kTripodCorner)
                continue;
            if (box.Empty()) {
                box = {x, y, x, y};
                continue;
            }
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

} // namespace

TEST(PlanStateWindow, AFailedGenerateOffersNo3DExport)
{
    REQUIRE_RUNNING_PROGRAM();
    // A 150 mm square to a 20 mm round in five passes, stored with the 3D
    // groups of an earlier generation.
    ASSERT_NE(OpenPlanStateDesign("unreachable-reduction.prj"), nullptr);
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    ASSERT_NE(doc, nullptr);
    const CKaliberplan& plan = *doc->Model().GetKaliberplan();
    ASSERT_TRUE(plan.Has3D());
    EXPECT_FALSE(PlanStateMenuEnabled(kExport3D)) << "the stored 3D groups are offered for export";
    EXPECT_FALSE(PlanStateMenuEnabled(kExportSheets));

    // A design just opened has no generation of its own to report.
    ASSERT_NE(Frame().GetStatusBar(), nullptr);
    EXPECT_FALSE(Frame().GetStatusBar()->GetStatusText(0).StartsWith("Generated"))
        << Frame().GetStatusBar()->GetStatusText(0);

    // Generate refuses it with its errors; nothing is offered after it, and
    // the status line keeps no report of an earlier generation.
    Frame().SetStatusText("Generated: 5 passes, their 3D products, roll segments and templates.", 0);
    bool seen = false;
    EndNextPlanStateModal(&seen, "stale-plan-generate-errors.png");
    ASSERT_TRUE(PlanStateMenuEnabled(kGenerate));
    PlanStateCommand(kGenerate);
    EXPECT_TRUE(seen) << "Generate showed no errors";
    EXPECT_TRUE(Frame().GetStatusBar()->GetStatusText(0).IsEmpty()) << Frame().GetStatusBar()->GetStatusText(0);

    // The 3D views still hold the last generation's bodies: each says in
    // red, at its top left, that they are not current.
    for (UINT mode : {ID_MODE_PRODUCTS_3D, ID_MODE_ROLL_SEGMENTS_3D}) {
        SCOPED_TRACE(mode);
        PlanStateCommand(mode);
        CBrontalView* shown = CBrontalView::GetActive();
        ASSERT_NE(shown, nullptr);
        const wxImage picture = PlanStatePicture(*shown->GetCanvas(), mode == ID_MODE_PRODUCTS_3D
                                                                          ? "stale-plan-products-3d.png"
                                                                          : "stale-plan-segments-3d.png");
        ASSERT_TRUE(picture.IsOk());
        auto redIn = [&picture](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = y0; y < std::min(y1, picture.GetHeight()); ++y)
                for (int x = x0; x < std::min(x1, picture.GetWidth()); ++x)
                    n += picture.GetRed(x, y) > 150 && picture.GetGreen(x, y) < 80 && picture.GetBlue(x, y) < 80;
            return n;
        };
        EXPECT_GT(redIn(0, 0, picture.GetWidth() / 2, 120), 50) << "no not-current mark at the top left";
        EXPECT_EQ(redIn(0, picture.GetHeight() / 2, picture.GetWidth(), picture.GetHeight()), 0);
    }
    // (An assertion: an offered export would open its file dialog below.)
    ASSERT_FALSE(PlanStateMenuEnabled(kExport3D)) << "after a failed Generate the 3D export is offered";
    EXPECT_FALSE(PlanStateMenuEnabled(kExportSheets));
    // Chosen all the same (a key, a stale button): no file dialog comes.
    seen = false;
    EndNextPlanStateModal(&seen, "stale-plan-export.png", 30);
    PlanStateCommand(kExport3D);
    for (int i = 0; i < 40 && !seen; ++i) {
        wxMilliSleep(10);
        Pump();
    }
    EXPECT_FALSE(seen) << "the 3D export opened its file dialog";

    // The tables say that the plan fails its checks and show the
    // reduction that the last pass's areas give (98.34 %), beyond its
    // limit.
    PlanStateCommand(ID_MODE_TABLES);
    CBrontalView* view = CBrontalView::GetActive();
    ASSERT_NE(view, nullptr);
    Snapshot(*view->GetCanvas(), "stale-plan-tables.png");
    const TextTableList tables = CTextTableBuilder::Build(&plan, CString("unreachable-reduction.prj"));
    ASSERT_FALSE(tables.empty());
    EXPECT_FALSE(tables[0].grid->GetCell(1, 0).m_Text.IsEmpty());
    const STextTable* position3 = nullptr;
    int positions = 0;
    for (const STextTable& t : tables)
        if (t.kind == TEXT_TABLE_POSITION && ++positions == 3)
            position3 = &t;
    ASSERT_NE(position3, nullptr);
    const int last = plan.GetPassCount();
    const double byAreas = 100.0 * (1.0 - plan.GetSectionArea(last, 2) / plan.GetSectionArea(last - 1, 2));
    EXPECT_GT(byAreas, 90.0);
    CString shown;
    shown.Format("%.2f", byAreas);
    EXPECT_EQ(position3->grid->GetCell(7, last + 1).m_Text, shown);
    EXPECT_EQ(position3->grid->GetCell(8, last + 1).m_Text, CString("+"));

    doc->Modify(false);
    doc->Model().SetModifiedFlag(false);
    CloseDocuments();
    Boxes().Clear();
}

TEST(PlanStateWindow, FitFramesTheFirstRollSegmentView)
{
    REQUIRE_RUNNING_PROGRAM();
    ASSERT_NE(OpenPlanStateDesign("first-design.prj"), nullptr);
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->Model().GetKaliberplan()->HasCurrent3D());
    CBrontalView* view = CBrontalView::GetActive();
    ASSERT_NE(view, nullptr);
    wxWindow* canvas = view->GetCanvas();
    ASSERT_NE(canvas, nullptr);

    // Generate: silent, but the status bar says that it is done.
    Frame().SetStatusText(wxEmptyString, 0);
    ASSERT_TRUE(PlanStateMenuEnabled(kGenerate));
    PlanStateCommand(kGenerate);
    EXPECT_TRUE(Boxes().GetCalls().empty());
    ASSERT_NE(Frame().GetStatusBar(), nullptr);
    const wxString status = Frame().GetStatusBar()->GetStatusText(0);
    EXPECT_TRUE(status.StartsWith("Generated: 5 passes")) << status;
    ASSERT_TRUE(doc->Model().GetKaliberplan()->HasCurrent3D());
    // A current plan's 3D views carry no not-current mark.
    EXPECT_FALSE(CBrontalView::GetActive()->GetLogic()->ShowsStale3D());

    // The product view of the new design, looked at for its labels.
    PlanStateCommand(ID_MODE_FINISHED_PRODUCT);
    PlanStatePicture(*canvas, "first-design-product-view.png");
    PlanStateCommand(ID_MODE_PASS_ROWS);
    PlanStatePicture(*canvas, "first-design-pass-rows.png");

    PlanStateCommand(ID_MODE_ROLL_SEGMENTS_3D);
    const wxImage first = PlanStatePicture(*canvas, "roll-segments-first.png");
    const SPlanStateInk a = PlanStateInkBox(first);
    ASSERT_FALSE(a.Empty());
    // Turned by a key drag, then F12: the turned picture framed.
    auto turn = [canvas](int key, int steps) {
        PlanStateCommand(ID_VIEW_DRAG);
        for (int i = 0; i < steps; ++i)
            PlanStateKey(*canvas, key);
        PlanStateKey(*canvas, WXK_ESCAPE);
    };
    turn(WXK_RIGHT, 10);
    const wxImage turned = PlanStatePicture(*canvas, "roll-segments-turned.png");
    PlanStateCommand(kFit);
    const wxImage fitted = PlanStatePicture(*canvas, "roll-segments-turned-fit.png");
    const SPlanStateInk b = PlanStateInkBox(fitted);
    ASSERT_FALSE(b.Empty());
    const int w = fitted.GetWidth(), h = fitted.GetHeight();
    // Framed: the segments' picture lies inside the window, centred, with
    // the same margin above and below (left and right) within a few
    // pixels; it fills the window one way. Before, the surfaces' control
    // points framed it, and it sat low with its foot on the bottom edge.
    for (const bool afterFit : {false, true}) {
        SCOPED_TRACE(afterFit ? "turned, after F12" : "first view");
        const SPlanStateInk& box = afterFit ? b : a;
        EXPECT_GT(box.left, 1);
        EXPECT_GT(box.top, 1);
        EXPECT_LT(box.right, w - 2);
        EXPECT_LT(box.bottom, h - 2);
        EXPECT_LE(std::abs(box.top - (h - 1 - box.bottom)), kFramedSlack) << box.top << " above, "
                                                                       << h - 1 - box.bottom << " below";
        EXPECT_LE(std::abs(box.left - (w - 1 - box.right)), kFramedSlack) << box.left << " left, "
                                                                       << w - 1 - box.right << " right";
        const double fill = std::max(double(box.right - box.left) / w, double(box.bottom - box.top) / h);
        EXPECT_GT(fill, 0.9) << "the segments take " << fill << " of the window";
    }
    EXPECT_GT(DifferentPixels(first, turned), 1000) << "the drag did not turn the view";
    // Turned back: F12 gives the framed first view again.
    turn(WXK_LEFT, 10);
    PlanStateCommand(kFit);
    EXPECT_EQ(DifferentPixels(first, PlanStatePicture(*canvas, "roll-segments-back-fit.png")), 0);

    // A brand-new design beside it: the status line does not speak of the
    // other design's generation.
    ASSERT_TRUE(Frame().GetStatusBar()->GetStatusText(0).StartsWith("Generated: 5 passes"));
    PlanStateCommand(ID_FILE_NEW);
    CBrontalDoc* fresh = CBrontalDoc::GetActive();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, doc);
    const wxString newStatus = Frame().GetStatusBar()->GetStatusText(0);
    EXPECT_FALSE(newStatus.StartsWith("Generated")) << newStatus;
    fresh->Modify(false);
    fresh->Model().SetModifiedFlag(false);

    doc->Modify(false);
    doc->Model().SetModifiedFlag(false);
    CloseDocuments();
}
