// The recent-file list in the menus: a greyed placeholder while it is
// empty, full paths, and each change written at once, merged with what
// another running copy stored.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CBrontalDocManager.h"
#include "designapp/document/CDesignDocument.h"
#include "designapp/CMainFrame.h"
#include "appshell/CRecentFileList.h"
#include "appshell/CommandIds.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include <filesystem>
#include <fstream>

using namespace brontal;
using namespace guitest;
namespace fs = std::filesystem;

namespace {

wxMenu* RecentMenu()
{
    wxMenuItem* item = Frame().GetMenuBar()->FindItem(XRCID("mru"));
    return item ? item->GetSubMenu() : nullptr;
}

} // namespace

TEST(RecentFiles, PlaceholderFullPathsAndMergeWithAnotherCopy)
{
    REQUIRE_RUNNING_PROGRAM();
    // Fresh settings: one greyed placeholder.
    wxMenu* recent = RecentMenu();
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->GetMenuItemCount(), 1u);
    wxMenuItem* placeholder = recent->FindItemByPosition(0);
    EXPECT_EQ(placeholder->GetId(), WxId(CBrontalDocManager::ID_FILE_MRU_PLACEHOLDER));
    EXPECT_EQ(placeholder->GetItemLabelText(), "Recent File");
    Frame().DoMenuUpdates();
    EXPECT_FALSE(placeholder->IsEnabled());

    // Another copy of the program stores a file meanwhile.
    const fs::path other = fs::path(ConfigDir()) / "other.prj";
    {
        CProfile otherCopy;
        otherCopy.SetFilePath(AfxGetProfile().GetFilePath().GetString());
        CRecentFileList::Add(otherCopy, other.string(), CBrontalDocManager::kRecentFiles);
    }

    // This copy opens a project: written at once, the other copy's entry kept.
    const fs::path plan = fs::path(ConfigDir()) / "plan.prj";
    {
        CDesignDocument design; // a design file: an empty one holds no design
        design.OnNewDocument();
        ASSERT_TRUE(design.OnSaveDocument(plan.c_str()));
    }
    wxDocManager* manager = Frame().GetDocumentManager();
    ASSERT_NE(manager->CreateDocument(wxString::FromUTF8(plan.string()), wxDOC_SILENT), nullptr);
    Pump();
    EXPECT_EQ(AfxGetProfile().GetProfileString(CRecentFileList::kSection, "File1"), plan.string());
    EXPECT_EQ(AfxGetProfile().GetProfileString(CRecentFileList::kSection, "File2"), other.string());
    ASSERT_EQ(manager->GetHistoryFilesCount(), 2u);

    // The document's menu shows both, each with its full path, no placeholder.
    recent = RecentMenu();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->FindChildItem(WxId(CBrontalDocManager::ID_FILE_MRU_PLACEHOLDER)), nullptr);
    ASSERT_EQ(recent->GetMenuItemCount(), 2u);
    EXPECT_NE(recent->FindItemByPosition(0)->GetItemLabelText().Find(wxString::FromUTF8(plan.string())),
              wxNOT_FOUND);
    EXPECT_NE(recent->FindItemByPosition(1)->GetItemLabelText().Find(wxString::FromUTF8(other.string())),
              wxNOT_FOUND);

    // Closing and ending this copy leaves the list as written.
    manager->CloseDocuments(true);
    Pump();
    ShutDown();
    CProfile after;
    after.SetFilePath(AfxGetProfile().GetFilePath().GetString());
    EXPECT_EQ(CRecentFileList::Read(after, CBrontalDocManager::kRecentFiles),
              (std::vector<std::string>{plan.string(), other.string()}));
}
