// Commands of the Window menu and the print preview: a new window becomes
// the active one, tiling needs two windows, the preview's own controls work,
// and keys of commands without a handler stay free.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CMainFrame.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CommandIds.h"
#include "appshell/tests/gui/WindowWait.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/textctrl.h>

#include <algorithm>

using namespace brontal;
using namespace guitest;

namespace {

// Sends menu commands to the main frame and reads the result from several sides: the document
// manager, the menu items, the tool-bar buttons, the open top-level windows and the recorded
// message boxes. A command's handlers run at once, and the helper then waits until the windows are
// painted, so the checks after it see a settled state. The tests share one running program; those
// that open a design close it again at the end, with its change mark cleared where they had set
// it.
void WindowCommand(UINT command)
{
    wxCommandEvent event(wxEVT_MENU, WxId(command));
    Frame().ProcessWindowEvent(event);
    windowwait::ExpectAllPainted();
}

// Whether the menu item and the tool-bar button of a command are enabled.
bool MenuEnabled(UINT command)
{
    // Menu items get their state from update handlers, which otherwise run at times the test does
    // not control. Without this call the item could still show the state from before the last
    // command.
    Frame().DoMenuUpdates();
    const wxMenuItem* item = Frame().GetMenuBar()->FindItem(WxId(command));
    EXPECT_NE(item, nullptr) << command;
    // A missing item is reported above and answers false here, so no null pointer is used.
    return item && item->IsEnabled();
}

bool ButtonEnabled(UINT command)
{
    // The first bar that has the command answers for it. This reads the state as it stands and
    // starts no update, so callers let the windows settle first.
    for (int i = 0; i < 5; ++i)
        if (wxAuiToolBar* bar = Frame().GetToolBar(i); bar->FindTool(WxId(command)))
            return bar->GetToolEnabled(WxId(command));
    // A plain false would satisfy a caller that expects a disabled button, so a missing one is
    // recorded as a failure of its own.
    ADD_FAILURE() << "no button " << command;
    return false;
}

wxPreviewFrame* FindPreview()
{
    // Shown frames only: wxWidgets can keep a closed frame in this list, hidden, until it is
    // deleted later. Null therefore means that no preview is visible.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* preview = dynamic_cast<wxPreviewFrame*>(window); preview && preview->IsShown())
            return preview;
    return nullptr;
}

} // namespace

TEST(WindowCommands, NewWindowBecomesTheActiveOne)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    CMainFrame& frame = Frame();
    frame.SetWindowSize(1024, 768);
    wxDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    WindowCommand(ID_WINDOW_NEW);
    // Stops here unless there are two views, because the next line takes the one at index 1.
    ASSERT_EQ(doc->GetViewsVector().size(), 2u);
    wxView* second = doc->GetViewsVector()[1];
    wxDocManager* manager = frame.GetDocumentManager();
    // The document manager and the frame each keep their own record of what is active, and both
    // must have moved to the new window.
    EXPECT_EQ(manager->GetCurrentView(), second);
    EXPECT_EQ(frame.GetActiveChild(), second->GetFrame());
    EXPECT_EQ(frame.GetTitle(), "Brontal - " + doc->GetUserReadableName());
    EXPECT_TRUE(MenuEnabled(ID_FILE_PRINT));
    EXPECT_TRUE(MenuEnabled(ID_FILE_PRINT_PREVIEW));
    EXPECT_TRUE(MenuEnabled(ID_WINDOW_NEW));
    // With the strip above the window, where a window manager draws the
    // caption.
    wxRect shot = frame.GetScreenRect();
    // Takes up to 40 pixels above the frame, but no more than the screen has: at y = 25 the
    // picture starts at 0 and grows by 25, at y = 100 it starts at 60 and grows by 40.
    const int above = std::min(shot.y, 40);
    shot.y -= above;
    shot.height += above;
    SnapshotRect(shot, "new-window.png");
    CloseDocuments();
}

TEST(WindowCommands, TilingNeedsTwoWindows)
{
    REQUIRE_RUNNING_PROGRAM();
    windowwait::ExpectAllPainted();
    // Goes through the cases in order: the buttons before this test opens a design, then one
    // window, then two.
    EXPECT_FALSE(ButtonEnabled(ID_WINDOW_TILE_HORZ));
    EXPECT_FALSE(ButtonEnabled(ID_WINDOW_TILE_VERT));
    wxDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    windowwait::ExpectAllPainted();
    for (UINT command : {ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(MenuEnabled(command));
        EXPECT_FALSE(ButtonEnabled(command));
    }
    // Opens a second window on the same design, so it is windows that count for tiling, not
    // documents.
    WindowCommand(ID_WINDOW_NEW);
    for (UINT command : {ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(MenuEnabled(command));
        EXPECT_TRUE(ButtonEnabled(command));
    }
    CloseDocuments();
}

TEST(WindowCommands, PrintPreviewCloseButtonIsEnabledAndCloses)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    ASSERT_NE(NewDocument(), nullptr);
    WindowCommand(ID_FILE_PRINT_PREVIEW);
    wxPreviewFrame* preview = FindPreview();
    ASSERT_NE(preview, nullptr);
    // The preview's controls get their state from update events. Running them for the frame and
    // its children first makes the checks below see the final state.
    preview->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    windowwait::ExpectAllPainted();
    // The cast gives null both when no window has this id and when it is not a button.
    auto* close = dynamic_cast<wxButton*>(preview->FindWindow(wxID_PREVIEW_CLOSE));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->IsEnabled());
    // the zoom choice and the page field
    wxWindow* zoom = preview->FindWindow(wxID_PREVIEW_ZOOM);
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->IsEnabled());
    wxWindow* page = preview->FindWindow(wxID_PREVIEW_GOTO);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsEnabled());
    Snapshot(*preview, "print-preview-close.png");

    // The click is sent to the button itself, and as a command event it passes on to the parent
    // windows if the button does not handle it.
    wxCommandEvent click(wxEVT_BUTTON, wxID_PREVIEW_CLOSE);
    click.SetEventObject(close);
    close->ProcessWindowEvent(click);
    windowwait::ExpectAllPainted();
    // The search skips hidden frames, so this holds even if the closed one has not been deleted
    // yet.
    EXPECT_EQ(FindPreview(), nullptr);
    CloseDocuments();
}

TEST(WindowCommands, HelpKeysAreFreeWhileNoHelpExists)
{
    REQUIRE_RUNNING_PROGRAM();
    const wxAcceleratorTable* keys = Frame().GetAcceleratorTable();
    ASSERT_NE(keys, nullptr);
    auto key = [](int code, bool shift, bool control) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_shiftDown = shift;
        event.m_controlDown = control;
        return event;
    };
    // GetCommand answers -1 when no entry fits the key. The two keys further down must be found,
    // which shows that -1 here does not come from an empty table.
    EXPECT_EQ(keys->GetCommand(key(WXK_F1, false, false)), -1);
    EXPECT_EQ(keys->GetCommand(key(WXK_F1, true, false)), -1);
    EXPECT_EQ(keys->GetCommand(key('N', false, true)), WxId(ID_FILE_NEW));
    EXPECT_EQ(keys->GetCommand(key(WXK_F6, false, false)), WxId(ID_NEXT_PANE));
}

TEST(WindowCommands, ExitAsksAboutADesignWhoseSecondWindowWasClosed)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    wxDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    // Marked as changed before the second window opens, so both windows show a design with
    // something to save.
    doc->Modify(true);
    WindowCommand(ID_WINDOW_NEW);
    ASSERT_EQ(doc->GetViewsVector().size(), 2u);

    // Closing the second window asks nothing: the first one still shows
    // the changed design, which stays changed.
    Boxes().Clear();
    WindowCommand(ID_WINDOW_CLOSE);
    EXPECT_TRUE(Boxes().GetCalls().empty());
    ASSERT_EQ(doc->GetViewsVector().size(), 1u);
    // Needed for the second half: an unchanged design would give Exit nothing to ask about.
    ASSERT_TRUE(doc->IsModified());

    // Exit asks about it; Cancel keeps the program and the design.
    Boxes().QueueAnswer(IDCANCEL);
    // The answer has to be queued before this, because the box is asked for while the command
    // runs.
    WindowCommand(ID_APP_EXIT);
    // The record was cleared before the window was closed and was still empty after it, so this
    // one call comes from Exit.
    ASSERT_EQ(Boxes().GetCalls().size(), 1u);
    EXPECT_EQ(Boxes().GetCalls()[0].text, CString(("Save changes to " + doc->GetUserReadableName() + "?").utf8_string()));
    EXPECT_TRUE(IsRunning());
    EXPECT_TRUE(Frame().IsShown());
    EXPECT_TRUE(doc->IsModified());
    Boxes().Clear();
    // Cancel left the design changed, so the mark is cleared here; otherwise closing would ask
    // again.
    doc->Modify(false);
    CloseDocuments();
}
