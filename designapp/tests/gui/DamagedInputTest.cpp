// Damaged settings and paths that are no projects: a damaged stored
// tool-bar layout leaves the default layout without a toolkit assertion
// (the assert handler of the test program fails the test), a folder, a
// named pipe or a device is refused before it is opened, with a message
// naming it, and stays out of the recent-file list; the toolkit's own error
// messages come through the message service.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CBrontalDocManager.h"
#include "designapp/CMainFrame.h"
#include "appshell/CRecentFileList.h"
#include "appshell/CToolbarState.h"
#include "appshell/CSplashWnd.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace brontal;
using namespace guitest;
namespace fs = std::filesystem;

namespace {

// What the user arranges of each bar: side, layer, shown, floating.
std::vector<std::string> BarPlaces(CMainFrame& frame)
{
    // Entries stand in tool-bar order, so index 2 of the result is tool bar 2. The direction is
    // the toolkit's number, 1 for top and 4 for left, which gives strings such as
    // "4:1:shown:docked".
    std::vector<std::string> places;
    for (int i = 0; i < 5; ++i) {
        const wxAuiPaneInfo& pane = frame.GetDockManager().GetPane(frame.GetToolBar(i));
        places.push_back(std::to_string(pane.dock_direction) + ":" + std::to_string(pane.dock_layer) + ":"
                         + (pane.IsShown() ? "shown" : "hidden") + ":" + (pane.IsFloating() ? "floating" : "docked"));
    }
    return places;
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the bytes as they are, since the result is compared with a backup copy. A
    // file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(DamagedInput, DamagedLayoutLeavesTheDefaultLayout)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    CMainFrame& frame = Frame();
    wxAuiManager& manager = frame.GetDockManager();
    // Taken from the live window before anything moves; every later check for the default layout
    // compares with these strings.
    const std::vector<std::string> defaults = BarPlaces(frame);
    std::set<std::string> panes, centrePanes;
    frame.GetLayoutPanes(panes, centrePanes);
    EXPECT_EQ(centrePanes.count("documents"), 1u);
    ASSERT_EQ(defaults.front(), "1:10:shown:docked"); // tool bars lie in layer 10, above the centre

    // What the docking manager writes passes our check, also with a bar
    // moved to the left side and one hidden.
    const std::string written = manager.SavePerspective().utf8_string();
    // An empty result means that the layout is accepted.
    EXPECT_EQ(CToolbarState::Fault(written, panes, centrePanes), "") << written;
    // These two changes give the "4:1" and "hidden" strings expected after the load below.
    // Update() applies them to the window.
    manager.GetPane(frame.GetToolBar(2)).Left().Layer(1);
    manager.GetPane(frame.GetToolBar(3)).Hide();
    manager.Update();
    const std::string moved = manager.SavePerspective().utf8_string();
    EXPECT_EQ(CToolbarState::Fault(moved, panes, centrePanes), "") << moved;
    // Puts the bars back before the moved layout is loaded from the profile. Otherwise they would
    // already stand in the expected places and the load would prove nothing.
    manager.LoadPerspective(wxString::FromUTF8(written));
    manager.Update();
    ASSERT_EQ(BarPlaces(frame), defaults);

    // A sound stored layout is loaded.
    const std::string iniPath = AfxGetProfile().GetFilePath().std();
    AfxGetProfile().WriteProfileString("Toolbars", "Layout", moved.c_str());
    frame.LoadToolbarState();
    manager.Update();
    EXPECT_EQ(BarPlaces(frame)[2], "4:1:shown:docked");
    EXPECT_EQ(BarPlaces(frame)[3], "1:10:hidden:docked");
    // The damaged cases must start from the default places again.
    manager.LoadPerspective(wxString::FromUTF8(written));
    manager.Update();

    // Changes only the first match in a fresh copy of the sound layout, so each case has a single
    // damaged value. The check on the position stops a pattern that no longer occurs from quietly
    // testing an undamaged layout.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = written;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    // Pieces of a layout end with '|'. firstBar starts at the name of pane 400, and cutPiece joins
    // the text before that piece to the text after its closing '|': "a|name=400;x|b|" becomes
    // "a|b|".
    const std::string firstBar = written.substr(written.find("|name=400;") + 1);
    const std::string cutPiece = written.substr(0, written.find("|name=400;") + 1)
                                 + firstBar.substr(firstBar.find('|') + 1);
    // The short layouts lack most panes besides their bad value, while the "sound but" ones differ
    // from a good layout in one number only. 2147483647 is the largest 32-bit int, so adding one
    // to such a layer or row would overflow. The toolkit hides panes that a loaded layout doesn't
    // name, which is why a missing piece counts as damage too.
    const struct {
        const char* what;
        std::string layout;
    } damaged[] = {
        {"piece without =", "layout2|name=400;caption=File;state|"},
        {"dir 9", replaced(";dir=1;", ";dir=9;")},
        {"layer 2147483647", "layout2|name=400;dir=1;layer=2147483647|"},
        {"row 2147483647", "layout2|name=400;dir=1;row=2147483647|"},
        {"sound but layer 2147483647", replaced(";layer=0;", ";layer=2147483647;")},
        {"sound but row 2147483647", replaced(";row=0;", ";row=2147483647;")},
        {"a bar's piece cut", cutPiece},
        {"version only", "layout2|"},
        {"dock size of a huge layer", written + "dock_size(1,2147483647,0)=30|"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(std::string(d.what) + ": " + d.layout);
        // Removes the backup of the previous case, so that the comparison below can only pass with
        // one written in this round.
        fs::remove(iniPath + ".bak");
        AfxGetProfile().WriteProfileString("Toolbars", "Layout", d.layout.c_str());
        // Read between the write and the load, because the load takes the damaged entry out of the
        // profile. The backup must equal the file as it was with that entry.
        const std::string stored = ReadAll(iniPath);
        frame.LoadToolbarState();
        manager.Update();
        frame.LayoutToolbars();
        Pump();
        EXPECT_EQ(BarPlaces(frame), defaults);
        EXPECT_TRUE(manager.GetPane("documents").IsShown());
        EXPECT_EQ(ReadAll(iniPath + ".bak"), stored);
        // "none" is the fallback for a missing entry, so getting it back shows that the damaged
        // layout was dropped and won't be read again at the next start.
        EXPECT_EQ(AfxGetProfile().GetProfileString("Toolbars", "Layout", "none"), "none");
    }
    Snapshot(frame, "damaged-layout-default.png");
}

TEST(DamagedInput, PathsThatAreNoFilesAreRefusedAndNotRemembered)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    wxDocManager* manager = Frame().GetDocumentManager();
    const fs::path folder = fs::path(ConfigDir()) / "x.prj";
    fs::create_directories(folder);
    const fs::path pipe = fs::path(ConfigDir()) / "pipe.prj";
    // Opening a named pipe for reading blocks until a writer appears, so code that opened this
    // path to look at it would hang here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path missing = fs::path(ConfigDir()) / "missing.prj";
    const fs::path loop = fs::path(ConfigDir()) / "loop.prj";
    // The link points to itself, so resolving it fails with an error other than "not found", which
    // the missing file covers.
    fs::create_symlink(loop, loop);
    for (const fs::path& path : {folder, pipe, fs::path("/dev/null"), missing, loop}) {
        SCOPED_TRACE(path.string());
        Boxes().Clear();
        // Counted anew for each path, so entries left in the list by other tests don't matter.
        const size_t remembered = manager->GetHistoryFilesCount();
        // wxDOC_SILENT makes the manager take the given path without showing a file dialog.
        EXPECT_EQ(manager->CreateDocument(wxString::FromUTF8(path.string()), wxDOC_SILENT), nullptr);
        Pump();
        // Exactly one message, so the refusal isn't reported a second time by the toolkit. A
        // failure ends the test here, as the next lines index the first call.
        ASSERT_EQ(Boxes().GetCalls().size(), 1u);
        EXPECT_NE(Boxes().GetCalls()[0].text.std().find(path.string()), std::string::npos);
        EXPECT_NE(Boxes().GetCalls()[0].type & MB_ICONMASK, 0u);
        EXPECT_EQ(manager->GetHistoryFilesCount(), remembered);
        EXPECT_TRUE(manager->GetDocumentsVector().empty());
    }
    // Dropped on the window, the same.
    Boxes().Clear();
    // A drop takes its own way in through the frame, and the pipe is the path that would block if
    // this way opened it.
    Frame().OnDropFiles(wxArrayString(1, wxString::FromUTF8(pipe.string())));
    EXPECT_EQ(Boxes().GetCalls().size(), 1u);
    EXPECT_TRUE(manager->GetDocumentsVector().empty());
    Boxes().Clear();
}

TEST(DamagedInput, ToolkitErrorsComeThroughTheMessageService)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    Boxes().Clear();
    wxLogError("Error %d", 1);
    wxLogWarning("Warning %d", 2);
    // No events are pumped before this count, so both messages must reach the service at once and
    // in order, not wait for idle time.
    ASSERT_EQ(Boxes().GetCalls().size(), 2u);
    EXPECT_EQ(Boxes().GetCalls()[0].text, "Error 1");
    EXPECT_EQ(Boxes().GetCalls()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(Boxes().GetCalls()[1].text, "Warning 2");
    EXPECT_EQ(Boxes().GetCalls()[1].type, MB_OK | MB_ICONEXCLAMATION);

    // A recent file that is gone: the toolkit's message says so and the
    // file leaves the list.
    Boxes().Clear();
    wxDocManager* manager = Frame().GetDocumentManager();
    const std::string gone = (fs::path(ConfigDir()) / "gone.prj").string();
    // The file is never created; only its name enters the list. New names go to the front, so it
    // is entry 0, the one that wxID_FILE1 opens.
    manager->AddFileToHistory(wxString::FromUTF8(gone));
    ASSERT_GE(manager->GetHistoryFilesCount(), 1u);
    ASSERT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(gone));
    // Counted after the name was added, so opening the missing file must lower it by exactly one,
    // whatever else the list holds.
    const size_t before = manager->GetHistoryFilesCount();
    wxCommandEvent open(wxEVT_MENU, wxID_FILE1);
    Frame().ProcessWindowEvent(open);
    Pump();
    ASSERT_EQ(Boxes().GetCalls().size(), 1u);
    EXPECT_NE(Boxes().GetCalls()[0].text.std().find(gone), std::string::npos);
    EXPECT_NE(Boxes().GetCalls()[0].text.std().find("removed from the most recently used files list"),
              std::string::npos);
    EXPECT_EQ(Boxes().GetCalls()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(manager->GetHistoryFilesCount(), before - 1);
    // The recorded calls are shared between tests, so they are cleared for the next one.
    Boxes().Clear();
}
