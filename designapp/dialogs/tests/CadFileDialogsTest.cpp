// Where the CAD import dialog starts and what it remembers.
#include "designapp/dialogs/CadFileDialogs.h"

#include <gtest/gtest.h>

using namespace brontal;

TEST(CadFileDialogs, ImportStartsInTheDocumentsFolderElseTheRememberedOne)
{
    CProfile profile; // in memory
    EXPECT_EQ(FolderOf("/home/u/plans/plan.prj"), "/home/u/plans/");
    EXPECT_EQ(FolderOf("plan.prj"), "");
    EXPECT_EQ(CadImportFolder("", profile), "");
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
