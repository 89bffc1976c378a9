// Save As of a design through the toolkit's own file chooser, as a user
// types names: a bare name is written with ".prj" and File > Open lists it
// under its filter and opens it; a name typed with another extension, or
// with ".prj" already, is written as typed. Pictures:
// save-as-bare-name.png (the chooser with "d2"), open-lists-d2.png.
#include "GuiTestSupport.h"
#include "appshell/tests/gui/FileChooserTyping.h"

#include "appshell/CommandIds.h"
#include "appshell/FileDialogFolder.h"
#include "designapp/CBrontalDoc.h"
#include "designapp/CMainFrame.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

#include <filesystem>

using namespace brontal;
using namespace guitest;
namespace fs = std::filesystem;

namespace {

void ChooseFileCommand(UINT id)
{
    Frame().DoMenuUpdates();
    wxCommandEvent click(wxEVT_MENU, WxId(id));
    click.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(click);
    Pump();
}

fs::path DocumentPath(wxDocument* doc)
{
    return doc ? fs::path(doc->GetFilename().utf8_string()) : fs::path();
}

} // namespace

TEST(SaveAsName, BareNameGetsTheProjectExtensionAndOpenListsIt)
{
    REQUIRE_RUNNING_PROGRAM();
    const fs::path folder = fs::path(ConfigDir()) / "save-as-names";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ChooseFileCommand(ID_FILE_NEW);
    auto* doc = CBrontalDoc::GetActive();
    ASSERT_NE(doc, nullptr);

    CFileChooserTyping chooser;
    // Typed names and the files they give, one Save As after another.
    const std::vector<SSaveAsCase> cases = {
        {"d2", "d2.prj", false},     // bare: the type's extension
        {"d3.txt", "d3.txt", false}, // another extension: kept as typed
        {"d4.prj", "d4.prj", false}, // the extension typed: not doubled
        {"d2", "d2.prj", true},      // the bare name again: asked, then replaced
    };
    RunSaveAsCases(
        chooser, folder, cases, "Brontal Projects (*.prj)", [] { ChooseFileCommand(ID_FILE_SAVE_AS); },
        [doc] { return DocumentPath(doc); }, "save-as-bare-name.png");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(fs::exists(folder / "d2")) << "no file without the extension";
    EXPECT_FALSE(fs::exists(folder / "d4.prj.prj"));
    // The folder of the last Save As is where the choosers open next.
    EXPECT_EQ(AfxGetProfile().GetProfileString(FILE_DIALOG_PROFILE_SECTION, PROJECT_PROFILE_DIRECTORY).std(),
              folder.string() + "/");

    // A new design, then File > Open: the chooser's filter lists d2.prj,
    // which opens as the design saved.
    ChooseFileCommand(ID_FILE_NEW);
    chooser.Pick(folder, "d2.prj", "open-lists-d2.png", "d2");
    ChooseFileCommand(ID_FILE_OPEN);
    ASSERT_EQ(chooser.done.size(), cases.size() + 1);
    EXPECT_TRUE(chooser.done.back().listed) << "the open chooser's filter hides d2.prj";
    EXPECT_FALSE(chooser.done.back().otherListed) << "a name without the extension would be hidden";
    auto* opened = CBrontalDoc::GetActive();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(DocumentPath(opened), folder / "d2.prj");
    EXPECT_NE(opened->Model().GetKaliberplan(), nullptr);
    CloseDocuments();
}
