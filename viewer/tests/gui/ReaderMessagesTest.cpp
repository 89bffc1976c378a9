// Files that are cut or are not of their format, imported through the
// viewer's Import CAD File command as a user does: the reader's one
// message, and what comes into the model (the facets before a cut, nothing
// of a file that is not STL or of which nothing could be read).
#include "GuiTestSupport.h"
#include "appshell/CommandIds.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/CTrirep.h"
#include "platform/CFile.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/view/CQapView.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace guitest;
using namespace qap;

namespace fs = std::filesystem;

namespace {

// The exchange layer's authored test files.
std::string ExchangeData(const char* format, const char* name)
{
    return std::string(TEST_DATA_DIR) + "/../../../exchange/" + format + "/tests/data/" + name;
}

void Import(const std::string& path)
{
    ImportFileHost host(path);
    wxCommandEvent event(wxEVT_MENU, brontal::WxId(ID_IMPORT_CAD));
    event.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(event);
    Pump();
}

} // namespace

TEST(ViewerReaderMessages, CutAndForeignFilesGiveOneMessage)
{
    REQUIRE_RUNNING_PROGRAM();
    CQapDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    doc->m_pPicked = nullptr;
    doc->m_pSelection->GetMembers().RemoveAll();
    doc->m_pMarked->GetMembers().RemoveAll();
    doc->m_pRoot = std::make_unique<CGroupList>(CString("Root"));
    doc->NotifyChange(CHANGE_GEOMETRY);

    const fs::path folder = fs::temp_directory_path() / ("qap-readers-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // A picture named .stl, and an IGES file cut inside its directory (the
    // first 20,000 bytes of a real part when it is installed).
    const fs::path picture = folder / "picture.stl";
    fs::copy_file(ExchangeData("stl", "not-stl-picture.stl"), picture, fs::copy_options::overwrite_existing);
    fs::path cutIges = folder / "cut.igs";
    std::string cutIgesMessage = "File cut after record 4 of the Directory section; 0 objects read.";
    const char* const hammer = "/usr/share/opencascade/data/iges/hammer.iges";
    if (fs::exists(hammer)) {
        CMappedFile whole;
        ASSERT_TRUE(whole.Open(hammer));
        std::ofstream(cutIges, std::ios::binary).write(reinterpret_cast<const char*>(whole.GetData()), 20000);
        cutIgesMessage = "File cut after record 241 of the Directory section; 0 objects read.";
    } else {
        fs::copy_file(ExchangeData("iges", "cut-directory.igs"), cutIges, fs::copy_options::overwrite_existing);
    }
    // Files with nothing to show: no byte, and facets without an area.
    const fs::path empty = folder / "empty.stl";
    std::ofstream(empty, std::ios::binary).flush();
    const fs::path points = folder / "points.stl";
    std::ofstream(points, std::ios::binary)
        << "solid points\nfacet normal 0 0 1\nouter loop\nvertex 1 1 1\nvertex 1 1 1\nvertex 1 1 1\n"
           "endloop\nendfacet\nendsolid points\n";
    const fs::path cutStl = folder / "cut.stl";
    fs::copy_file(ExchangeData("stl", "cut-after-facet.stl"), cutStl, fs::copy_options::overwrite_existing);

    const struct {
        fs::path path;
        std::string message;
        int added;
    } cases[] = {
        {picture, "The file picture.stl holds no STL data.", 0},
        {cutIges, cutIgesMessage, 0},
        {empty, "The file empty.stl holds no facets.", 0},
        {points, "The file points.stl holds no facets with an area.", 0},
        {cutStl, "The file ends before its endsolid; 1 facets were read.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        Boxes().Clear();
        Import(c.path.string());
        ASSERT_EQ(Boxes().GetCalls().size(), 1u);
        EXPECT_EQ(Boxes().GetCalls()[0].text.std(), c.message);
        EXPECT_EQ(doc->m_pRoot->GetMembers().GetCount(), c.added);
    }
    // The facet of the cut file is shown.
    ASSERT_EQ(doc->m_pRoot->GetMembers().GetCount(), 1);
    EXPECT_EQ(doc->m_pRoot->GetFacetCount(), 1);
    if (CQapView* view = ActiveView())
        SaveFrame(DrawFrame(*view), "reader-cut-stl.png");
    SnapshotRect(Frame().GetScreenRect(), "reader-cut-stl-window.png");

    fs::remove_all(folder);
    doc->SetModifiedFlag(false);
    if (CQapView* view = ActiveView())
        if (wxDocument* document = view->GetDocument())
            document->Modify(false);
}
