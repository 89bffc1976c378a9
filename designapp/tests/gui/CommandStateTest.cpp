// Which menu items and tool-bar buttons are enabled: a command without a
// handler is greyed by the update-UI rule, and a document is never written
// while its file format does not exist.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalView.h"
#include "designapp/CCommandRule.h"
#include "designapp/CMainFrame.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace brontal;
using namespace guitest;

namespace {

// Calls `check` for every command item of the menu and its submenus.
void ForEachCommand(wxMenu* menu, const std::function<void(wxMenuItem*)>& check)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (item->IsSubMenu())
            ForEachCommand(item->GetSubMenu(), check);
        else
            check(item);
    }
}

} // namespace

TEST(CommandState, MenusOfADocumentGreyEveryCommandWithoutHandler)
{
    REQUIRE_RUNNING_PROGRAM();
    ASSERT_NE(NewDocument(), nullptr);
    CMainFrame& frame = Frame();
    wxMenuBar* menus = frame.GetMenuBar();
    ASSERT_NE(menus, nullptr);
    ASSERT_NE(menus->FindItem(16803), nullptr); // the document's menu bar
    frame.DoMenuUpdates();
    const CDesignDocument& design = CBrontalDoc::GetActive()->Model();
    int greyed = 0;
    for (size_t m = 0; m < menus->GetMenuCount(); ++m) {
        ForEachCommand(menus->GetMenu(m), [&greyed, &design](wxMenuItem* item) {
            const int command = int(FromWxId(item->GetId()));
            SCOPED_TRACE(testing::Message() << command << " " << item->GetItemLabelText());
            // With a document open every command that has a handler can act,
            // but tiling, which needs a second window, and the commands that
            // the new design's plan does not allow yet (generation).
            const bool tiles = command == 57651 || command == 57652;
            const bool byPlan = design.IsCommandEnabled(UINT(command)).value_or(true);
            // The view's commands also follow its mode (the perspective
            // picker only in the 3D modes).
            CBrontalView* view = CBrontalView::GetActive();
            const bool byView = !view || !view->GetLogic() || !CMainView::IsViewCommand(UINT(command)) ||
                                view->GetLogic()->GetCommandState(UINT(command)).enabled;
            EXPECT_EQ(item->IsEnabled(), CCommandRule::HasHandler(command) && !tiles && byPlan && byView);
            greyed += item->IsEnabled() ? 0 : 1;
        });
    }
    // The rule greys something at all (commands gain handlers as the work
    // lands; the view's and the mass distribution's commands have theirs now).
    EXPECT_GT(greyed, 0);
    // A design is stored: Save and Save As act.
    const wxMenuItem* saveAs = menus->FindItem(WxId(57604));
    ASSERT_NE(saveAs, nullptr);
    EXPECT_TRUE(saveAs->IsEnabled());
    EXPECT_TRUE(menus->FindItem(WxId(57603))->IsEnabled());
    // Generate lays out the new design's schedule; the 3D export waits for
    // generated products.
    EXPECT_TRUE(menus->FindItem(WxId(16803))->IsEnabled());
    EXPECT_FALSE(menus->FindItem(WxId(16001))->IsEnabled());
    CloseDocuments();
}

TEST(CommandState, ToolBarButtonsWithoutDocument)
{
    REQUIRE_RUNNING_PROGRAM();
    CMainFrame& frame = Frame();
    ASSERT_TRUE(frame.GetDocumentManager()->GetDocumentsVector().empty());
    Pump();
    struct Case {
        UINT command;
        bool enabled;
    };
    const Case cases[] = {
        {57600, true},  {57601, true},  {57603, false}, {57634, false}, {57609, false},
        {57607, false}, {57664, true},  {57669, false}, {16800, false}, {16803, false},
        {16993, false}, {16005, false}, {16009, false}, {16921, false}, {16106, false},
        {57648, false}, {16115, false}, {57651, false}, {57650, false}, {57649, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        bool found = false;
        for (int i = 0; i < 5; ++i) {
            wxAuiToolBar* bar = frame.GetToolBar(i);
            if (bar->FindTool(WxId(c.command))) {
                found = true;
                EXPECT_EQ(bar->GetToolEnabled(WxId(c.command)), c.enabled);
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST(CommandState, DocumentIsWrittenWholeOrNotAtAll)
{
    REQUIRE_RUNNING_PROGRAM();
    wxDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    const std::filesystem::path file = std::filesystem::path(ConfigDir()) / "kept.prj";
    std::ofstream(file, std::ios::binary) << "project bytes";
    // A design is saved as a whole: the file now holds the design.
    Boxes().Clear();
    EXPECT_TRUE(doc->OnSaveDocument(file.string()));
    EXPECT_TRUE(Boxes().GetCalls().empty());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x53\x4D\x18\x01", 4));
    // Closing an unchanged design asks nothing; a changed one asks.
    EXPECT_TRUE(doc->OnSaveModified());
    EXPECT_TRUE(Boxes().GetCalls().empty());
    doc->Modify(true);
    Boxes().QueueAnswer(IDNO);
    EXPECT_TRUE(doc->OnSaveModified());
    EXPECT_EQ(Boxes().GetCalls().size(), 1u);
    Boxes().Clear();
    CloseDocuments();
    EXPECT_TRUE(Frame().GetDocumentManager()->GetDocumentsVector().empty());
}

TEST(CommandState, ScreenshotOfTheGreyedDesignMenu)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    CMainFrame& frame = Frame();
    frame.SetWindowSize(1024, 768);
    ASSERT_NE(NewDocument(), nullptr);
    // The Design menu of the document's menu bar, popped up at the place of
    // its title; the rule greys it as it greys the menu bar's.
    std::unique_ptr<wxMenuBar> menus(wxXmlResource::Get()->LoadMenuBar("IDR_10006"));
    ASSERT_TRUE(menus);
    const int design = menus->FindMenu("Design");
    ASSERT_NE(design, wxNOT_FOUND);
    std::unique_ptr<wxMenu> menu(menus->Remove(size_t(design)));
    const wxPoint at(110, 0);
    const wxRect shotRect(frame.ClientToScreen(at), wxSize(260, 380));
    wxImage image;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        image = SnapshotRect(shotRect, "design-menu.png");
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    timer.StartOnce(400);
    frame.PopupMenu(menu.get(), at);
    Pump();
    ASSERT_TRUE(image.IsOk());
    // Greyed: the commands without a handler and those the new design's plan
    // does not allow yet.
    const CDesignDocument& model = CBrontalDoc::GetActive()->Model();
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        const int command = int(FromWxId(item->GetId()));
        const bool byPlan = model.IsCommandEnabled(UINT(command)).value_or(true);
        EXPECT_EQ(item->IsEnabled(), CCommandRule::HasHandler(command) && byPlan) << item->GetItemLabelText();
    }
    CloseDocuments();
}
