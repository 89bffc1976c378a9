// The design program started with the English pack: its main window, menus,
// tool bars, status bar, commands and shutdown.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "appshell/CChildFrame.h"
#include "appshell/CDlgAbout.h"
#include "appshell/CDlgToolbars.h"
#include "designapp/CMainFrame.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CommandIds.h"

#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "appshell/tests/gui/WindowWait.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/statbmp.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace brontal;
using namespace guitest;

namespace {

// Looks the string up by its id and reads its bytes as UTF-8, so that captions can be compared in
// the form wxWidgets holds them.
wxString Label(UINT id)
{
    return wxString::FromUTF8(AfxLoadString(id).GetString());
}

} // namespace

// The ASSERT checks leave the test at once when they fail, so a missing menu bar, tool bar or
// status bar is never dereferenced by the lines after them; the EXPECT checks let the rest run.
TEST(MainWindow, StartsWithEnglishPackMenusToolBarsAndStatusBar)
{
    REQUIRE_RUNNING_PROGRAM();
    // Start-up itself must not have raised a message box.
    EXPECT_TRUE(Boxes().GetCalls().empty());
    EXPECT_EQ(AfxLoadString(12030, StringSource::Language), "File");
    CMainFrame& frame = Frame();
    EXPECT_TRUE(frame.IsShown());
    EXPECT_EQ(wxTheApp->GetTopWindow(), &frame);

    // Menu 128 with the tip of the day on top of the help menu.
    wxMenuBar* menus = frame.GetMenuBar();
    ASSERT_NE(menus, nullptr);
    ASSERT_GE(menus->GetMenuCount(), 4u);
    EXPECT_EQ(menus->GetMenuLabel(0), "&File");
    // FindMenu ignores the mnemonic mark, whereas GetMenuLabel above returns it, as in "&File".
    // Its failure value is -1, which must be ruled out before the cast to size_t below.
    const int help = menus->FindMenu("Help");
    ASSERT_NE(help, wxNOT_FOUND);
    wxMenu* helpMenu = menus->GetMenu(size_t(help));
    EXPECT_EQ(helpMenu->FindItemByPosition(0)->GetId(), int(CMainFrame::ID_TIP_OF_THE_DAY));
    EXPECT_TRUE(helpMenu->FindItemByPosition(1)->IsSeparator());
    // Opening the menu again adds nothing.
    frame.AddTipMenuItem(menus);
    frame.AddTipMenuItem(menus);
    // The tip is at position 0 and the separator at 1, so this command stays at 2. Had either
    // repeated call inserted the pair again, it would have moved further down.
    EXPECT_EQ(helpMenu->FindItemByPosition(2)->GetId(), 15047);
    // The framework's numbers reach wxWidgets moved to its id range.
    EXPECT_NE(menus->FindItem(WxId(57600)), nullptr);
    EXPECT_EQ(menus->FindItem(WxId(57600))->GetHelp(), "Create a new document");

    // The file filter names its pattern once (the dialog adds it).
    wxDocManager* manager = frame.GetDocumentManager();
    ASSERT_EQ(manager->GetTemplatesVector().size(), 1u);
    EXPECT_EQ(manager->GetTemplatesVector()[0]->GetDescription(), "Brontal Projects");
    EXPECT_EQ(manager->GetTemplatesVector()[0]->GetFileFilter(), "*.prj");

    // Five tool bars with their buttons and captions, all shown.
    const size_t toolCounts[5] = {10, 12, 8, 6, 7};
    // The index i selects the bar, its expected button count and its entry in ToolbarDefs(), so
    // all three have to keep the same order.
    for (int i = 0; i < 5; ++i) {
        wxAuiToolBar* bar = frame.GetToolBar(i);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetToolCount(), toolCounts[i]) << i;
        const wxAuiPaneInfo& pane = frame.GetDockManager().GetPane(bar);
        EXPECT_TRUE(pane.IsShown());
        EXPECT_EQ(pane.caption, Label(CMainFrame::ToolbarDefs()[size_t(i)].captionId));
        // The pane is named by the bar's id in decimal, not by its caption. wxAUI finds panes by
        // name when it restores a saved layout, so the name must not depend on the language.
        EXPECT_EQ(pane.name, wxString::Format("%u", CMainFrame::ToolbarDefs()[size_t(i)].id));
    }
    EXPECT_EQ(frame.GetToolBar(0)->GetToolShortHelp(WxId(57600)), "New");
    EXPECT_EQ(frame.GetToolBar(3)->GetToolShortHelp(16106), "Fit to Window");

    // Status bar: message, percentage, caps, num, scroll.
    CStatusBarEx* status = frame.GetStatusBarEx();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetFieldsCount(), 5);
    // Field 0 holds the message, so the field of command 17005 comes right after it.
    EXPECT_EQ(status->CommandToIndex(17005), 1);
    EXPECT_FALSE(status->IsProgressMode());
    EXPECT_EQ(status->GetProgressText(), "...");
}

// Relies on the splash still being up from start-up. The key event is handed straight to
// FilterEvent, so no window needs the focus, and a second showing proves that hiding by key does
// not rule out a later one.
TEST(MainWindow, SplashHidesOnKeyPress)
{
    REQUIRE_RUNNING_PROGRAM();
    ASSERT_NE(CSplashWnd::GetShown(), nullptr); // the runner passes no arguments: splash on
    wxKeyEvent key(wxEVT_KEY_DOWN);
    EXPECT_EQ(wxTheApp->FilterEvent(key), -1); // the key still goes on to its window
    EXPECT_EQ(CSplashWnd::GetShown(), nullptr);
    CSplashWnd::ShowAtStartup(nullptr); // enabled, but...
    ASSERT_NE(CSplashWnd::GetShown(), nullptr);
    CSplashWnd::Hide();
    EXPECT_EQ(CSplashWnd::GetShown(), nullptr);
}

TEST(MainWindow, WindowSizeCommandsRestoreAndMove)
{
    REQUIRE_RUNNING_PROGRAM();
    CMainFrame& frame = Frame();
    struct Case { int command; wxSize size; };
    // Command 16981 must give 1024 by 768 and 16980 must give 800 by 600. The larger size comes
    // first, so the second pass cannot succeed on a size left by the first.
    for (const Case& c : {Case{16981, {1024, 768}}, Case{16980, {800, 600}}}) {
        // Each pass asks for the maximised state first, so the command has to restore the window
        // before its size and position can take hold.
        frame.Maximize();
        wxCommandEvent command(wxEVT_MENU, c.command);
        frame.ProcessWindowEvent(command);
        Pump();
        // (without a window manager under Xvfb the maximised state itself
        // never changes, so only size and place are checked)
        EXPECT_EQ(frame.GetSize(), c.size);
        EXPECT_EQ(frame.GetPosition(), wxPoint(0, 0));
    }
}

TEST(MainWindow, BigButtonsSwapImagesOfTheSameBars)
{
    REQUIRE_RUNNING_PROGRAM();
    CMainFrame& frame = Frame();
    wxAuiToolBar* first = frame.GetToolBar(0);
    // Takes a framework command number and converts it with WxId before the lookup. FindTool
    // returns null for a button the bar does not have, so the command must belong to the bar
    // given.
    auto imageSize = [&frame](int bar, UINT command) {
        return frame.GetToolBar(bar)->FindTool(WxId(command))->GetBitmapBundle().GetDefaultSize();
    };
    EXPECT_EQ(imageSize(0, 57600), wxSize(20, 19));
    // The list holds the shown flags by bar index; the two arguments after it are tool tips and
    // big buttons. The calls below turn each of them off in turn.
    frame.ApplyToolbarOptions({true, true, true, true, true, true}, true, true);
    // The same pointer means that the bar was kept and only its images changed, so pointers to it
    // held elsewhere stay valid.
    EXPECT_EQ(frame.GetToolBar(0), first);
    EXPECT_TRUE(frame.GetBigButtons());
    // One command from each bar in bar order, so a bar that kept its small images would be
    // reported by its index.
    const UINT firstButtons[5] = {57600, 16800, 16005, 16921, 57648};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(imageSize(i, firstButtons[i]), wxSize(32, 32)) << i;
    // Tool tips off and a bar hidden.
    frame.ApplyToolbarOptions({true, false, true, true, true, true}, false, true);
    // Switching tool tips off empties the help text of the button itself.
    EXPECT_EQ(frame.GetToolBar(0)->GetToolShortHelp(WxId(57600)), "");
    EXPECT_FALSE(frame.GetDockManager().GetPane(frame.GetToolBar(1)).IsShown());
    // Small buttons again: the image must return from 32 by 32 to the 20 by 19 measured at the
    // beginning.
    frame.ApplyToolbarOptions({true, true, true, true, true, true}, true, false);
    EXPECT_EQ(imageSize(0, 57600), wxSize(20, 19));
}

TEST(MainWindow, ToolbarDialogReportsOnlyChanges)
{
    REQUIRE_RUNNING_PROGRAM();
    CDlgToolbars dialog(&Frame());
    ASSERT_TRUE(dialog.IsLoaded());
    // The dialog is never shown here, so its initialisation is called by hand. It has to come
    // before ReadBack(), which otherwise has no filled controls to read.
    dialog.OnInitDialog();
    // With no control touched, ReadBack() reports no change.
    EXPECT_FALSE(dialog.ReadBack());
    dialog.GetItem<wxCheckBox>(2505)->SetValue(false); // tool bar B
    dialog.GetItem<wxCheckBox>(2509)->SetValue(true);  // big buttons
    EXPECT_TRUE(dialog.ReadBack());
    // Check box 2505 belongs to entry 1, which is now 0, while entry 0 keeps its 1: one cleared
    // box must not disturb its neighbour.
    EXPECT_EQ(dialog.m_bShow[1], 0);
    EXPECT_EQ(dialog.m_bShow[0], 1);
    EXPECT_TRUE(dialog.m_bBigButtons);
}

TEST(MainWindow, AboutBoxFromThePackWithPicture)
{
    REQUIRE_RUNNING_PROGRAM();
    CDlgAbout about(&Frame());
    ASSERT_TRUE(about.IsLoaded());
    ASSERT_NE(about.GetDlgItem(7801), nullptr);
    ASSERT_NE(about.GetDlgItem(7803), nullptr);
    // Called directly because the box is not run modally; the bitmap is examined only after this
    // step.
    about.OnInitDialog();
    auto* picture = about.GetItem<wxStaticBitmap>(18017);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->GetBitmap().IsOk());
    EXPECT_EQ(picture->GetBitmap().GetSize(), wxSize(96, 96));
}

TEST(MainWindow, SupportCommandShowsItsMessage)
{
    REQUIRE_RUNNING_PROGRAM();
    // Drops whatever was recorded earlier, so that the count of one and entry 0 below can only
    // come from this command.
    Boxes().Clear();
    wxCommandEvent command(wxEVT_MENU, 15047);
    Frame().ProcessWindowEvent(command);
    ASSERT_EQ(Boxes().GetCalls().size(), 1u);
    EXPECT_EQ(Boxes().GetCalls()[0].text, AfxLoadString(12991));
    EXPECT_EQ(Boxes().GetCalls()[0].type, MB_OK);
}

TEST(MainWindow, DocumentWindowsNumberedInTheirCaption)
{
    REQUIRE_RUNNING_PROGRAM();
    CMainFrame& frame = Frame();
    wxCommandEvent newDoc(wxEVT_MENU, WxId(57600));
    frame.ProcessWindowEvent(newDoc);
    Pump();
    wxDocManager* manager = frame.GetDocumentManager();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    wxDocument* doc = manager->GetDocumentsVector()[0];
    auto* first = dynamic_cast<CChildFrame*>(doc->GetFirstView()->GetFrame());
    ASSERT_NE(first, nullptr);
    const CString name(doc->GetUserReadableName().utf8_string());
    // The number in the caption counts the windows of one document, starting at 1.
    EXPECT_EQ(first->GetTitle().utf8_string(), (name + " <1> Finished Product").std());
    // The document window brings the document menu.
    EXPECT_NE(frame.GetMenuBar()->FindItem(16803), nullptr);

    // Adds a second view to the same document, not a second document, which is why the view list
    // grows to 2 and its entry 1 is the new window.
    frame.NewWindow();
    Pump();
    ASSERT_EQ(doc->GetViewsVector().size(), 2u);
    auto* second = dynamic_cast<CChildFrame*>(doc->GetViewsVector()[1]->GetFrame());
    ASSERT_NE(second, nullptr);
    // Rebuilds the caption now, so the comparison does not depend on when the window would next
    // refresh it.
    second->OnUpdateFrameTitle();
    EXPECT_EQ(second->GetTitle().utf8_string(), (name + " <2> Finished Product").std());
    // Given the same 0, the viewer caption prints the number as it is, while the design caption
    // counts from one and prints 1.
    EXPECT_EQ(CChildFrame::FormatCaption(CChildFrame::ECaption::Viewer, "a", 0, "b"), "a <0> b");
    EXPECT_EQ(CChildFrame::FormatCaption(CChildFrame::ECaption::Design, "a", 0, "b"), "a <1> b");
    // True closes the document even if it refuses, so none is left open behind the test.
    manager->CloseDocuments(true);
    Pump();
}

TEST(MainWindow, DocumentWindowOpensWithoutGtkWarnings)
{
    REQUIRE_RUNNING_PROGRAM();
    CMainFrame& frame = Frame();
    std::string written;
    {
        // The capture lives only inside this block, so its text has to be copied to the outer
        // string before the brace ends it. Both ways of opening a document window run while it is
        // active.
        CStderrCapture capture;
        wxCommandEvent newDoc(wxEVT_MENU, WxId(57600));
        frame.ProcessWindowEvent(newDoc);
        Pump();
        frame.NewWindow();
        Pump();
        written = capture.Text();
    }
    // Two windows were opened, yet there is one document, since NewWindow() only adds a view.
    EXPECT_EQ(frame.GetDocumentManager()->GetDocumentsVector().size(), 1u);
    EXPECT_EQ(written, "");
    frame.GetDocumentManager()->CloseDocuments(true);
    Pump();
}

TEST(MainWindow, EndsCleanlyAndWritesOnlyWhatItChanged)
{
    REQUIRE_RUNNING_PROGRAM();
    // This copy switches big buttons on; the font and tool tips it leaves.
    Frame().ApplyToolbarOptions({true, true, true, true, true, true}, true, true);
    // The settings are read only after the whole shutdown, including OnExit, has run. Frame() must
    // not be used from here on, because the main window has been closed.
    ShutDown();
    std::ifstream file(std::filesystem::path(ConfigDir()) / "Kavul" / "designapp_gui_tests.ini");
    std::stringstream text;
    text << file.rdbuf();
    // The first three checks want the text absent, the last three want it present. Each prints the
    // whole file when it fails.
    EXPECT_EQ(text.str().find("[Font]"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("ToolTips"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("Recent File List"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("[Toolbars]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("BigButton=dword:00000001"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Layout="), std::string::npos) << text.str();
}

TEST(MainWindow, EndsWithoutChangesAndWritesNothing)
{
    REQUIRE_RUNNING_PROGRAM();
    // The window takes another width (its bars other rows): no change of
    // the user's, nothing to store.
    windowwait::ExpectResized(Frame(), [] { Frame().SetWindowSize(1440, 900); });
    // Rows count from 0, so row 0 for all five bars means that they share a single row at this
    // width.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Frame().GetDockManager().GetPane(Frame().GetToolBar(i)).dock_row, 0) << "one row at 1440";
    ShutDown();
    std::ifstream file(std::filesystem::path(ConfigDir()) / "Kavul" / "designapp_gui_tests.ini");
    std::stringstream text;
    // A file that cannot be opened reads as empty text, which also counts as nothing stored.
    text << file.rdbuf();
    // (the tip section keeps its reading position, as the tips always did)
    for (const char* section : {"[Font]", "[Toolbars]", "[Recent File List]"})
        EXPECT_EQ(text.str().find(section), std::string::npos) << section << " in\n" << text.str();
}
