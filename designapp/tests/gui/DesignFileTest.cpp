// A design's file through the real program: a new design saved under a new
// name, closed, reopened from the recent-file list and from the command
// line and equal to what was saved; a save over a project that fails
// half-way; files that hold no design of this version; the question when a
// modified design closes.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CBrontalCommandLine.h"
#include "designapp/CBrontalDoc.h"
#include "designapp/CMainFrame.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CommandIds.h"

#include "platform/StringTable.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/ParameterIds.h"
#include "rolldesign/sheets/CDocOptions.h"
#include "appshell/tests/gui/WindowWait.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

using namespace brontal;
using namespace guitest;
namespace fs = std::filesystem;

namespace {

// Byte range of the save time in the file.
constexpr size_t kTimeBegin = 4;
constexpr size_t kTimeEnd = 12;
// A file-size limit far below any design: the disk is full.
constexpr rlim_t kFullDiskBytes = 64;

std::vector<BYTE> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<BYTE> WithoutTime(std::vector<BYTE> bytes)
{
    if (bytes.size() >= kTimeEnd)
        std::fill(bytes.begin() + kTimeBegin, bytes.begin() + kTimeEnd, BYTE(0));
    return bytes;
}

wxDocManager& Manager()
{
    return *Frame().GetDocumentManager();
}

void FileCommand(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    Frame().ProcessWindowEvent(event);
    Pump();
}

// File > New: the new design, made as a load of its file makes it (the
// plan sets the fillet radius of the product's position 0 to 0 when it
// reads it), with export options of its own.
CBrontalDoc* NewDesign()
{
    FileCommand(WxId(ID_FILE_NEW));
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    if (!doc)
        return nullptr;
    CDesignDocument& model = doc->Model();
    model.GetKaliberplan()->GetFinishedProduct()->SetPositionValue(0, ID_FILLET_RADIUS, 0.0);
    CDocOptions options = *model.GetDocOptions();
    options.m_nNumberFormat = 5;
    options.m_bFilePerPass = 1;
    model.SetDocOptions(options);
    return doc;
}

// Save As to a path: what the toolkit's Save As does after its file
// dialog.
bool SaveAs(wxDocument& doc, const fs::path& path)
{
    const wxString file = wxString::FromUTF8(path.string());
    if (!doc.OnSaveDocument(file))
        return false;
    doc.SetTitle(wxFileNameFromPath(file));
    doc.SetFilename(file, true);
    Manager().AddFileToHistory(file);
    return true;
}

// A save whose writes stop after a few bytes, as on a full disk.
bool SaveOnFullDisk(wxDocument& doc)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full{kFullDiskBytes, limit.rlim_max};
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &full);
    const bool saved = doc.Save();
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    return saved;
}

} // namespace

TEST(DesignFile, SavedDesignReopensFromTheRecentListAndTheCommandLine)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    Frame().SetWindowSize(1024, 768);
    Boxes().Clear();
    CBrontalDoc* doc = NewDesign();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsModified());

    // Save As to a new path.
    const fs::path path = fs::path(ConfigDir()) / "rolled-bar.prj";
    ASSERT_FALSE(fs::exists(path));
    ASSERT_TRUE(SaveAs(*doc, path));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->Model().GetTitle(), CString("rolled-bar.prj"));
    const std::vector<BYTE> saved = ReadFile(path);
    ASSERT_GT(saved.size(), kTimeEnd);
    EXPECT_EQ(std::vector<BYTE>(saved.begin(), saved.begin() + 4), (std::vector<BYTE>{0x53, 0x4D, 0x18, 0x01}));

    // Closed: nothing is asked, the design is not modified.
    FileCommand(WxId(ID_FILE_CLOSE));
    EXPECT_TRUE(Manager().GetDocumentsVector().empty());

    // From the recent-file list.
    FileCommand(wxID_FILE1);
    CBrontalDoc* reopened = CBrontalDoc::GetActive();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetFilename(), wxString::FromUTF8(path.string()));
    EXPECT_FALSE(reopened->IsModified());
    EXPECT_EQ(reopened->Model().m_wVersion, DESIGN_FILE_VERSION);
    EXPECT_EQ(reopened->Model().GetDocOptions()->m_nNumberFormat, 5);
    EXPECT_EQ(WithoutTime(reopened->Model().GetFileBytes()), WithoutTime(saved));
    EXPECT_EQ(reopened->Model().GetTitle(), CString("rolled-bar.prj"));

    // The main window with the reopened design's title.
    wxView* view = reopened->GetFirstView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetFrame(), nullptr);
    EXPECT_NE(view->GetFrame()->GetLabel().Find("rolled-bar.prj"), wxNOT_FOUND);
    windowwait::ExpectPainted(Frame());
    Snapshot(Frame(), "reopened-design.png");
    FileCommand(WxId(ID_FILE_CLOSE));
    EXPECT_TRUE(Manager().GetDocumentsVector().empty());

    // From the command line.
    App().ServeCommandLine(CBrontalCommandLine::Parse({path.string()}));
    Pump();
    CBrontalDoc* fromCommandLine = CBrontalDoc::GetActive();
    ASSERT_NE(fromCommandLine, nullptr);
    EXPECT_EQ(WithoutTime(fromCommandLine->Model().GetFileBytes()), WithoutTime(saved));
    FileCommand(WxId(ID_FILE_CLOSE));
    EXPECT_TRUE(Boxes().GetCalls().empty());
    EXPECT_EQ(ReadFile(path), saved);
}

TEST(DesignFile, FailedSaveKeepsTheProjectAndClosingAsks)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    CBrontalDoc* doc = NewDesign();
    ASSERT_NE(doc, nullptr);
    const fs::path path = fs::path(ConfigDir()) / "kept-project.prj";
    ASSERT_TRUE(SaveAs(*doc, path));
    const std::vector<BYTE> old = ReadFile(path);

    CDocOptions options = *doc->Model().GetDocOptions();
    options.m_nNumberFormat = 2;
    doc->Model().SetDocOptions(options);
    ASSERT_TRUE(doc->IsModified());
    Boxes().Clear();
    EXPECT_FALSE(SaveOnFullDisk(*doc));
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(Boxes().GetCalls().size(), 1u);
    EXPECT_NE(Boxes().GetCalls()[0].text.std().find(path.string()), std::string::npos);
    EXPECT_NE(Boxes().GetCalls()[0].type & MB_ICONMASK, 0u);

    // Closing asks: Cancel keeps the design open, No closes it unsaved.
    Boxes().Clear();
    Boxes().QueueAnswer(IDCANCEL);
    FileCommand(WxId(ID_FILE_CLOSE));
    ASSERT_EQ(Boxes().GetCalls().size(), 1u);
    EXPECT_EQ(Boxes().GetCalls()[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_NE(Boxes().GetCalls()[0].text.std().find("kept-project.prj"), std::string::npos);
    EXPECT_EQ(Manager().GetDocumentsVector().size(), 1u);
    Boxes().Clear();
    Boxes().QueueAnswer(IDNO);
    FileCommand(WxId(ID_FILE_CLOSE));
    EXPECT_EQ(Boxes().GetCalls().size(), 1u);
    EXPECT_TRUE(Manager().GetDocumentsVector().empty());
    EXPECT_EQ(ReadFile(path), old);
    Boxes().Clear();
}

TEST(DesignFile, FilesWithoutADesignOfThisVersionOpenNoDocument)
{
    REQUIRE_RUNNING_PROGRAM();
    CSplashWnd::Hide();
    CDesignDocument source;
    source.OnNewDocument();
    std::vector<BYTE> other = source.GetFileBytes();
    other[2] = 0x19; // version 281
    const fs::path newer = fs::path(ConfigDir()) / "newer.prj";
    const fs::path empty = fs::path(ConfigDir()) / "empty.prj";
    std::ofstream(newer, std::ios::binary).write(reinterpret_cast<const char*>(other.data()), std::streamsize(other.size()));
    std::ofstream(empty, std::ios::binary).flush();
    struct Case {
        fs::path path;
        std::string text; // a part of the message
        UINT icon;
    };
    const Case cases[] = {
        {newer, AfxLoadString(IDS_FILE_VERSION_REFUSED).std(), MB_ICONERROR},
        {empty, empty.string(), MB_ICONEXCLAMATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const std::vector<BYTE> before = ReadFile(c.path);
        Boxes().Clear();
        EXPECT_EQ(Manager().CreateDocument(wxString::FromUTF8(c.path.string()), wxDOC_SILENT), nullptr);
        Pump();
        ASSERT_EQ(Boxes().GetCalls().size(), 1u);
        EXPECT_NE(Boxes().GetCalls()[0].text.std().find(c.text), std::string::npos);
        EXPECT_EQ(Boxes().GetCalls()[0].type & MB_ICONMASK, c.icon);
        EXPECT_TRUE(Manager().GetDocumentsVector().empty());
        EXPECT_EQ(ReadFile(c.path), before);
    }
    Boxes().Clear();
}
