// Save As of a viewer document through the toolkit's own file chooser, as a
// user types names: an imported mesh coloured orange, a bare name written
// with ".qap", File > Open lists it under its filter and opens it with the
// orange mesh; a name typed with another extension is written as typed.
// Pictures: qap-save-as-bare-name.png, qap-open-lists-part.png.
#include "GuiTestSupport.h"
#include "appshell/tests/gui/FileChooserTyping.h"

#include "appshell/CommandIds.h"
#include "geometry/mesh/CTrirep.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/dialogs/DialogHost.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/view/CQapView.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

#include <filesystem>
#include <memory>

using namespace qap;
using namespace guitest;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kNameTestOrange = RGB(0xFF, 0x80, 0x00);

wxDocument* ActiveQapDocument()
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    return manager ? manager->GetCurrentDocument() : nullptr;
}

// The colours of the meshes of the active document, in the tree's order.
std::vector<COLORREF> MeshColoursOfActive()
{
    std::vector<COLORREF> colours;
    CQapDoc* doc = ActiveDoc();
    if (!doc)
        return colours;
    std::unique_ptr<CGeoArray, void (*)(CGeoArray*)> meshes(doc->m_pRoot->CollectKindOf(RUNTIME_CLASS(CTrirep)),
                                                           [](CGeoArray* a) { DeleteBorrowed(a); });
    if (meshes)
        for (INT_PTR i = 0; i < meshes->GetSize(); ++i)
            colours.push_back(meshes->GetAt(i)->m_Color);
    return colours;
}

} // namespace

TEST(SaveAsName, BareNameGetsTheDocumentExtensionAndKeepsTheMeshColour)
{
    REQUIRE_RUNNING_PROGRAM();
    const fs::path folder = fs::temp_directory_path() / ("qap-save-as-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);

    // Import a mesh, select it all and give it a colour.
    {
        ImportFileHost host(std::string(TEST_DATA_DIR) + "/block.stl");
        SendMenuCommand(ID_IMPORT_CAD);
    }
    ASSERT_EQ(MeshColoursOfActive().size(), 1u);
    SendMenuCommand(ID_SELECT_ALL);
    {
        DialogHost host = GetDialogHost();
        host.chooseColor = [](wxWindow*, COLORREF& colour, COLORREF(&)[kCustomColorCount]) {
            colour = kNameTestOrange;
            return true;
        };
        const DialogHost previous = SetDialogHost(host);
        SendMenuCommand(ID_COLOR_SELECTION);
        SetDialogHost(previous);
    }
    ASSERT_EQ(MeshColoursOfActive(), std::vector<COLORREF>{kNameTestOrange});
    wxDocument* doc = ActiveQapDocument();
    ASSERT_NE(doc, nullptr);

    CFileChooserTyping chooser;
    const std::vector<SSaveAsCase> cases = {
        {"part", "part.qap", false},       // bare: the type's extension
        {"part.view", "part.view", false}, // another extension: kept as typed
        {"part", "part.qap", true},        // again: asked, then replaced
    };
    RunSaveAsCases(
        chooser, folder, cases, "Qap Documents (*.qap)", [] { SendMenuCommand(brontal::ID_FILE_SAVE_AS); },
        [doc] { return fs::path(doc->GetFilename().utf8_string()); }, "qap-save-as-bare-name.png");
    EXPECT_FALSE(fs::exists(folder / "part"));

    // Closed and opened again through File > Open: listed, and orange.
    doc->Modify(false);
    doc->GetDocumentManager()->CloseDocument(doc, true);
    Pump();
    chooser.Pick(folder, "part.qap", "qap-open-lists-part.png", "part");
    SendMenuCommand(brontal::ID_FILE_OPEN);
    ASSERT_EQ(chooser.done.size(), cases.size() + 1);
    EXPECT_TRUE(chooser.done.back().listed) << "the open chooser's filter hides part.qap";
    EXPECT_FALSE(chooser.done.back().otherListed);
    // The toolkit's open chooser ends its filter names with a blank.
    EXPECT_EQ(wxString(chooser.done.back().filterName).Trim().utf8_string(), "Qap Documents (*.qap)")
        << "the pattern once";
    wxDocument* opened = ActiveQapDocument();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(fs::path(opened->GetFilename().utf8_string()), folder / "part.qap");
    EXPECT_EQ(MeshColoursOfActive(), std::vector<COLORREF>{kNameTestOrange}) << "the mesh keeps its colour";
    fs::remove_all(folder);
}
