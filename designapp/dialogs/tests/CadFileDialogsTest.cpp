// Where the file dialogs start and what they remember.
#include "designapp/dialogs/CadFileDialogs.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

using namespace brontal;

TEST(CadFileDialogs, ImportStartsInTheDocumentsFolderElseTheRememberedOne)
{
    CProfile profile; // in memory
    EXPECT_EQ(FolderOf("/home/u/plans/plan.prj"), "/home/u/plans/");
    EXPECT_EQ(FolderOf("plan.prj"), "");
    // Nothing remembered and no document folder: the current folder.
    EXPECT_EQ(CadImportFolder("", profile), CString(wxGetCwd().utf8_string().c_str()));
    EXPECT_EQ(CadImportFilterIndex(profile), 0); // EDX when nothing is stored

    RememberCadImport(profile, "/data/cad/part.stl", 3);
    EXPECT_EQ(profile.GetProfileString("Settings", "CAD Directory"), "/data/cad/");
    EXPECT_EQ(profile.GetProfileInt("Settings", "CAD Format", 0), 4u);
    EXPECT_EQ(CadImportFolder("", profile), "/data/cad/");
    EXPECT_EQ(CadImportFolder("/home/u/plans/plan.prj", profile), "/home/u/plans/");
    EXPECT_EQ(CadImportFilterIndex(profile), 3);

    // A stored format outside 1 to 4 is held to the list.
    for (auto [stored, index] : {std::pair{0, 0}, {5, 3}, {-2, 0}, {2, 1}}) {
        SCOPED_TRACE(stored);
        profile.WriteProfileInt("Settings", "CAD Format", stored);
        EXPECT_EQ(CadImportFilterIndex(profile), index);
    }
}

TEST(CadFileDialogs, EveryKindOfFileStartsInTheDocumentsFolderElseWhereItWasLastChosen)
{
    // One rule for the project, export and sheet dialogs as for the
    // import: the document's folder, else the folder last chosen for that
    // kind of file (kinds do not share it), else the current folder.
    CProfile profile; // in memory
    const CString cwd(wxGetCwd().utf8_string().c_str());
    for (const char* key : {PROJECT_PROFILE_DIRECTORY, EXPORT_PROFILE_DIRECTORY, SHEET_PROFILE_DIRECTORY}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(FileDialogFolder(profile, key, ""), cwd);
        RememberFileDialogFolder(profile, key, CString("/data/") + key + "/file.x");
    }
    for (const char* key : {PROJECT_PROFILE_DIRECTORY, EXPORT_PROFILE_DIRECTORY, SHEET_PROFILE_DIRECTORY}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(FileDialogFolder(profile, key, ""), CString("/data/") + key + "/");
        EXPECT_EQ(FileDialogFolder(profile, key, "/home/u/plans/plan.prj"), "/home/u/plans/");
    }
    // A path without a folder changes nothing.
    RememberFileDialogFolder(profile, EXPORT_PROFILE_DIRECTORY, "plain.stl");
    EXPECT_EQ(FileDialogFolder(profile, EXPORT_PROFILE_DIRECTORY, ""),
              CString("/data/") + EXPORT_PROFILE_DIRECTORY + "/");
}
