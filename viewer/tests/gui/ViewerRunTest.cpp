// A CAD engineer's run through the viewer, driven by the commands a user's
// clicks send: for each exchange file (real files of installed packages and
// a box written by our own four writers) a new document imports it through
// the import command (the file dialog answered by the test's dialog host),
// shows it shaded and as wire frame, turns it with the dynamic view's arrow
// keys, picks an object with a click, writes a bitmap, saves a viewer
// document and opens it again with the same tree. A screenshot of each step
// goes to the screenshot folder, and the run fails on any GTK warning or
// critical on stderr and on any message box.
#include "GuiTestSupport.h"

#include "appshell/CFileDialogExt.h"
#include "appshell/CommandIds.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/CQapApp.h"
#include "viewer/app/QapCommands.h"
#include "viewer/dialogs/DialogHost.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/view/CQapView.h"
#include "viewer/view/ViewNavigation.h"

#include "exchange/edx/CEdxFile.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/stl/CSTLFile.h"
#include "exchange/vda/CVDAFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/surfaces/CBezSurf.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/glcanvas.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace guitest;
using namespace qap;

namespace fs = std::filesystem;

namespace {

constexpr COLORREF kViewerRunBackground = RGB(16, 16, 128);
// Pixels that must differ from the background for a picture to show the file.
constexpr int kMinDrawnPixels = 50;
// Arrow-key steps of the dynamic view in each direction.
constexpr int kTurnSteps = 3;
// The grid of window points a click tries until one hits an object.
constexpr int kPickGrid = 15;

// Everything written to stderr while the object lives (and echoed to the
// real stderr when it ends).
class StderrCapture {
public:
    StderrCapture() : m_path((fs::path(PROGRAM_DIR) / ("viewer-run-stderr-" + std::to_string(getpid()))).string())
    {
        std::fflush(stderr);
        m_saved = dup(2);
        const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 2);
            close(fd);
        }
    }
    ~StderrCapture()
    {
        Restore();
        fs::remove(m_path);
    }
    std::string Finish()
    {
        Restore();
        std::ifstream in(m_path);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        std::fwrite(s.data(), 1, s.size(), stderr);
        return s;
    }

private:
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    std::string m_path;
    int m_saved = -1;
};

// Answers each file dialog with the path; any other dialog fails the test.
class FileHost {
public:
    explicit FileHost(const std::string& path)
    {
        DialogHost host;
        host.runModal = [](wxDialog& dialog, const std::function<bool()>&) {
            ADD_FAILURE() << "unexpected dialog " << dialog.GetTitle();
            return 0;
        };
        host.fileDialog = [path](brontal::CFileDialogExt& dialog, CString& chosen, int& filterIndex) {
            dialog.Accept(path.c_str(), 0);
            chosen = dialog.GetPathName();
            filterIndex = 0;
            return true;
        };
        m_previous = SetDialogHost(std::move(host));
    }
    ~FileHost() { SetDialogHost(std::move(m_previous)); }

private:
    DialogHost m_previous;
};

void SendRunCommand(int wxId)
{
    wxCommandEvent event(wxEVT_MENU, wxId);
    event.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(event);
    Pump();
}

void SendOwnCommand(UINT command)
{
    SendRunCommand(brontal::WxId(command));
}

void Key(wxWindow& canvas, int code)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(&canvas);
    canvas.GetEventHandler()->ProcessEvent(event);
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = code;
    up.SetEventObject(&canvas);
    canvas.GetEventHandler()->ProcessEvent(up);
    Pump();
}

void ClickCanvas(wxWindow& canvas, int x, int y)
{
    SendToCanvas(canvas, wxEVT_LEFT_DOWN, x, y);
    SendToCanvas(canvas, wxEVT_LEFT_UP, x, y);
}

int DrawnPixels(const SFrame& frame)
{
    return frame.width * frame.height - frame.Count(kViewerRunBackground);
}

// The tree as text: kind, name and members of each object, depth first.
void Describe(CGeo& geo, std::string& out, int depth)
{
    out += std::string(size_t(depth) * 2, ' ') + std::to_string(geo.GetTypeCode()) + " " + geo.GetName().GetString() + "\n";
    if (geo.IsGroup())
        static_cast<CGroup&>(geo).VisitMembers([&](CGeo& member) {
            Describe(member, out, depth + 1);
            return true;
        });
}

int CountMembers(CQapDoc& doc)
{
    int n = 0;
    if (doc.m_pRoot)
        doc.m_pRoot->VisitMembers([&n](CGeo&) { return ++n > 0; });
    return n;
}

std::string Tree(CQapDoc& doc)
{
    std::string out;
    if (doc.m_pRoot)
        Describe(*doc.m_pRoot, out, 0);
    return out;
}

// A closed box of six flat faces, 40 x 30 x 20 mm, one corner at the origin.
std::unique_ptr<CGroupList> Box()
{
    constexpr double kX = 40, kY = 30, kZ = 20;
    auto box = std::make_unique<CGroupList>(CString("box"));
    auto face = [&](const CVertex& p00, const CVertex& p10, const CVertex& p01, const CVertex& p11, const char* name) {
        box->GetMembers().AddTail(new CBezSurf(p00, p10, p01, p11, CString(name)));
    };
    face({0, 0, 0}, {0, kY, 0}, {kX, 0, 0}, {kX, kY, 0}, "bottom");
    face({0, 0, kZ}, {kX, 0, kZ}, {0, kY, kZ}, {kX, kY, kZ}, "top");
    face({0, 0, 0}, {kX, 0, 0}, {0, 0, kZ}, {kX, 0, kZ}, "front");
    face({0, kY, 0}, {0, kY, kZ}, {kX, kY, 0}, {kX, kY, kZ}, "back");
    face({0, 0, 0}, {0, 0, kZ}, {0, kY, 0}, {0, kY, kZ}, "left");
    face({kX, 0, 0}, {kX, kY, 0}, {kX, 0, kZ}, {kX, kY, kZ}, "right");
    return box;
}

struct RunFile {
    const char* name;  // of the screenshots
    std::string path;  // the file the viewer imports
    std::function<bool(const std::string& path, CGeo* root)> write; // empty: an installed file
};

std::vector<RunFile> RunFiles(const fs::path& folder)
{
    return {
        {"nozzle_igs", "/usr/share/petsc/3.18/share/petsc/datafiles/meshes/nozzle.igs", {}},
        {"sod323_igs", "/usr/share/freecad/Mod/Idf/Idflibs/SOD_323.igs", {}},
        {"spider_stl", "/usr/share/assimp/models/STL/Spider_binary.stl", {}},
        {"box_igs", (folder / "box.igs").string(),
         [](const std::string& path, CGeo* root) { return CIGSFile().Export(path.c_str(), root); }},
        {"box_stl", (folder / "box.stl").string(),
         [](const std::string& path, CGeo* root) { return CSTLFile(path.c_str(), 1).Export(root) != 0; }},
        {"box_vda", (folder / "box.vda").string(),
         [](const std::string& path, CGeo* root) { return CVDAFile().Export(path.c_str(), root) != 0; }},
        {"box_edx", (folder / "box.edx").string(),
         [](const std::string& path, CGeo* root) { return CEdxFile().Export(path.c_str(), root); }},
    };
}

} // namespace

TEST(ViewerRun, EachExchangeFileShownTurnedPickedExportedSavedAndReopened)
{
    REQUIRE_RUNNING_PROGRAM();
    const fs::path folder = fs::path(PROGRAM_DIR) / "viewer-run";
    fs::remove_all(folder);
    fs::create_directories(folder);
    wxDocManager& manager = *App().GetDocManager();
    StderrCapture stderrText;
    Boxes().Clear();

    for (const RunFile& file : RunFiles(folder)) {
        SCOPED_TRACE(file.name);
        if (file.write) {
            auto box = Box();
            ASSERT_TRUE(file.write(file.path, box.get())) << "our writer failed";
        }
        ASSERT_TRUE(fs::exists(file.path)) << "missing " << file.path;
        const std::string shot = std::string("run_") + file.name;

        // File > New, then import the file.
        SendRunCommand(wxID_NEW);
        CQapView* view = ActiveView();
        ASSERT_NE(view, nullptr);
        CQapDoc* doc = view->Doc();
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(CountMembers(*doc), 0);
        {
            FileHost host(file.path);
            SendOwnCommand(ID_IMPORT_CAD);
        }
        EXPECT_TRUE(Boxes().GetCalls().empty()) << Boxes().GetCalls()[0].text;
        ASSERT_GT(CountMembers(*doc), 0) << "nothing imported from " << file.path;
        SendOwnCommand(ID_VIEW_FIT);

        // Shaded and wire frame.
        for (UINT mode : {ID_MODE_SHADED, ID_MODE_WIREFRAME}) {
            SendOwnCommand(mode);
            EXPECT_EQ(view->m_nDisplayMode, int(mode));
            const SFrame frame = DrawFrame(*view);
            SaveFrame(frame, (shot + (mode == ID_MODE_SHADED ? "_shaded.png" : "_wireframe.png")).c_str());
            EXPECT_GT(DrawnPixels(frame), kMinDrawnPixels) << "mode " << mode;
        }

        // Turn: the dynamic view, arrow keys, Escape ends it.
        wxGLCanvas* canvas = view->GetCanvas();
        ASSERT_NE(canvas, nullptr);
        const CViewOrientation before = view->m_Orientation;
        SendOwnCommand(ID_VIEW_DYNAMIC);
        for (int i = 0; i < kTurnSteps; ++i) {
            Key(*canvas, WXK_RIGHT);
            Key(*canvas, WXK_UP);
        }
        Key(*canvas, WXK_ESCAPE);
        EXPECT_FALSE(view->m_bDynamicActive) << "Escape ends the dynamic view";
        const CViewOrientation& after = view->m_Orientation;
        EXPECT_TRUE(after.m_nAxis1 != before.m_nAxis1 || after.m_nAxis2 != before.m_nAxis2 || after.m_dAngleH != before.m_dAngleH
                    || after.m_dAngleV != before.m_dAngleV)
            << "the view turned";
        SendOwnCommand(ID_VIEW_FIT);
        SendOwnCommand(ID_MODE_SHADED_WIRE);
        const SFrame turned = DrawFrame(*view);
        SaveFrame(turned, (shot + "_turned.png").c_str());
        EXPECT_GT(DrawnPixels(turned), kMinDrawnPixels);

        // Pick: click over the picture until an object lights up. With a
        // single marked object a click picks nothing.
        const int marked = int(doc->m_pMarked->GetMembers().GetSize());
        for (int i = 0; i < kPickGrid * kPickGrid && !doc->m_pPicked; ++i)
            ClickCanvas(*canvas, view->m_cx * (1 + i % kPickGrid) / (kPickGrid + 1),
                  view->m_cy * (1 + i / kPickGrid) / (kPickGrid + 1));
        if (marked > 1)
            EXPECT_NE(doc->m_pPicked, nullptr) << "no click picked any of " << marked << " objects";
        else
            EXPECT_EQ(doc->m_pPicked, nullptr);
        SaveFrame(DrawFrame(*view), (shot + "_picked.png").c_str());

        // The bitmap export of the view.
        const fs::path bitmap = folder / (std::string(file.name) + ".bmp");
        {
            FileHost host(bitmap.string());
            SendOwnCommand(ID_VIEW_EXPORT_BITMAP);
        }
        wxImage read;
        ASSERT_TRUE(read.LoadFile(wxString::FromUTF8(bitmap.string()), wxBITMAP_TYPE_BMP));
        EXPECT_EQ(read.GetWidth(), std::max(view->m_cx, 100));
        EXPECT_EQ(read.GetHeight(), std::max(view->m_cy, 100));

        // Save as a viewer document, close it, open it again: the same tree.
        // (Open and Save As ask through the toolkit's own file dialog,
        // which no dialog host answers: the document is named as that
        // dialog would name it, and opened as its OK opens it.)
        const std::string tree = Tree(*doc);
        const fs::path saved = folder / (std::string(file.name) + ".qap");
        wxDocument* document = view->GetDocument();
        ASSERT_NE(document, nullptr);
        document->SetFilename(wxString::FromUTF8(saved.string()));
        document->SetDocumentSaved(true);
        document->Modify(true);
        SendRunCommand(wxID_SAVE);
        ASSERT_TRUE(fs::exists(saved)) << "no viewer document written";
        EXPECT_FALSE(document->IsModified());
        SendRunCommand(wxID_CLOSE);
        wxDocument* reopened = manager.CreateDocument(wxString::FromUTF8(saved.string()), wxDOC_SILENT);
        Pump();
        ASSERT_NE(reopened, nullptr);
        CQapView* again = ActiveView();
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(again->GetDocument(), reopened);
        EXPECT_EQ(Tree(*again->Doc()), tree);
        SaveFrame(DrawFrame(*again), (shot + "_reopened.png").c_str());
        EXPECT_TRUE(Boxes().GetCalls().empty());
        SendRunCommand(wxID_CLOSE);
        Boxes().Clear();
    }

    const std::string warnings = stderrText.Finish();
    EXPECT_EQ(warnings.find("Gtk-WARNING"), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("Gtk-CRITICAL"), std::string::npos) << warnings;
}
