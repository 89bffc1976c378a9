// The main view in the running program: a generated design switches through
// its eight view modes by the commands a user gives, the child frame's
// caption and icon follow, and the notice of a mode with nothing to show
// goes to the document's dialogs (faked here, so no modal dialog opens).
#include "GuiTestSupport.h"

#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalView.h"
#include "designapp/CDesignDialogs.h"
#include "designapp/CMainFrame.h"
#include "appshell/CChildFrame.h"
#include "appshell/CommandIds.h"
#include "designapp/views/CDlgEmptyView.h"

#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzenabmessung.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <vector>

using namespace brontal;
using namespace guitest;

namespace {

// Roll segments wide enough for every pass of the new design.
constexpr double kWideSegment = 1000.0;

struct SNotice {
    UINT text1, text2, bitmap;
};

// The program's dialogs, but the notice is only recorded.
class CNoticeRecorder : public CDesignDialogs {
public:
    void EmptyViewNotice(UINT a, UINT b, UINT c) override { notices.push_back({a, b, c}); }
    std::vector<SNotice> notices;
};

void ModeCommand(UINT id)
{
    wxCommandEvent event(wxEVT_MENU, WxId(id));
    Frame().ProcessWindowEvent(event);
    Pump();
}

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

TEST(ViewModes, EightModesByTheirCommands)
{
    REQUIRE_RUNNING_PROGRAM();
    ModeCommand(ID_FILE_NEW);
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    ASSERT_NE(doc, nullptr);
    CNoticeRecorder dialogs;
    IDesignDialogs* programDialogs = doc->Model().GetDialogs();
    doc->Model().SetDialogs(&dialogs);

    CBrontalView* view = CBrontalView::GetActive();
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CChildFrame*>(view->GetFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(view->GetViewMode(), 16005u);
    EXPECT_EQ(view->GetIconId(), 10007u);
    EXPECT_TRUE(frame->GetTitle().EndsWith(wxString::FromUTF8(Text(12233).GetString())));

    // Before generation: the 3D modes tell why they are empty, in the view
    // itself: no box comes up, on entering the mode or on entering it again.
    ModeCommand(16007);
    std::optional<SEmptyViewNotice> shown = view->GetLogic()->GetEmptyNotice();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->text1, 12114u);
    EXPECT_EQ(shown->bitmap, 11020u);
    ModeCommand(16005);
    ModeCommand(16007);
    EXPECT_TRUE(view->GetLogic()->GetEmptyNotice().has_value());
    EXPECT_TRUE(dialogs.notices.empty()) << "no modal notice";
    ModeCommand(16005);
    EXPECT_FALSE(view->GetLogic()->GetEmptyNotice().has_value());

    // Generate the design's 3D products and roll segments.
    CKaliberplan& plan = *doc->Model().GetKaliberplan();
    ASSERT_EQ(plan.BuildPassTable(), 1);
    for (int s = 0; s < ROLL_STAND_COUNT; ++s)
        plan.GetRollDimensions()->m_values[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = kWideSegment;
    // The 3D groups, where this build makes them (the templates stay unbuilt).
    const bool has3D = plan.Build3DGroups() == 1;
    doc->Model().UpdateAllViews();
    Pump();
    dialogs.notices.clear();

    struct Case { UINT mode, title, icon; bool notice; };
    const Case cases[] = {
        {16006, 12045, 10008, false}, {16007, 12042, 10009, !has3D}, {16008, 12043, 10010, !has3D},
        {16009, 12049, 10014, true},  {16010, 12050, 10011, true}, {16011, 12051, 10012, !has3D},
        {16012, 12046, 10013, true},  {16005, 12233, 10007, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        dialogs.notices.clear();
        ModeCommand(c.mode);
        EXPECT_EQ(view->GetViewMode(), c.mode);
        EXPECT_EQ(view->GetIconId(), c.icon);
        EXPECT_TRUE(frame->GetTitle().EndsWith(wxString::FromUTF8(Text(c.title).GetString())))
            << frame->GetTitle();
        EXPECT_EQ(view->GetLogic()->GetEmptyNotice().has_value(), c.notice);
        EXPECT_TRUE(dialogs.notices.empty()) << "no modal notice";
        // The frame's icon is its tab's picture.
        wxAuiMDIClientWindow* client = Frame().GetClientWindow();
        ASSERT_NE(client, nullptr);
        const int page = client->GetPageIndex(frame);
        ASSERT_GE(page, 0);
        EXPECT_TRUE(client->GetPageBitmap(size_t(page)).IsOk());
        if (c.mode == 16007)
            Snapshot(Frame(), "view-mode-16007.png");
        if (c.mode == 16012)
            Snapshot(Frame(), "view-mode-16012-empty.png");
    }
    Snapshot(Frame(), "view-mode-16005.png");

    // The notice itself, shown modeless for its picture.
    {
        CDlgEmptyView notice(&Frame());
        ASSERT_TRUE(notice.IsLoaded());
        notice.m_nFirstTextId = 12114;
        notice.m_nSecondTextId = 12115;
        notice.m_nBitmapId = 11020;
        notice.OnInitDialog();
        notice.Show();
        Pump();
        auto* first = notice.GetItem<wxStaticText>(CDlgEmptyView::IDC_FIRST_TEXT);
        ASSERT_NE(first, nullptr);
        wxString shown = first->GetLabel();
        shown.Replace("\n", " ");
        EXPECT_EQ(shown, wxString::FromUTF8(Text(12114).GetString()));
        auto* picture = notice.GetItem<wxStaticBitmap>(CDlgEmptyView::IDC_PICTURE);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->GetBitmap().IsOk());
        Snapshot(notice, "empty-view-notice.png");
        notice.Hide();
    }

    doc->Model().SetDialogs(programDialogs);
    doc->Modify(false);
    ModeCommand(ID_FILE_CLOSE);
}
