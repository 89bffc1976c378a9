// Commands of the design window that reach the user by other ways than the
// dialogs: CAD files dropped on the main window are imported into the
// active design (design files still open), View > Font changes the drawing
// font of every view, and View > Draw Mass Curve starts the chart's curve
// drawing.
#include "GuiTestSupport.h"

#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalView.h"
#include "designapp/CMainFrame.h"
#include "designapp/DesignCommands.h"
#include "designapp/DrawingFont.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CommandIds.h"
#include "geometry/containers/CGroup.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/menu.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

using namespace brontal;
using namespace guitest;
namespace fs = std::filesystem;

namespace {

// The source tree (the folder of the test data need not exist).
const fs::path kDropSourceRoot = (fs::path(TEST_DATA_DIR) / ".." / ".." / "..").lexically_normal();

wxDialog* ShownModalDialog()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog && dialog->IsModal() && dialog->IsShown())
            return dialog;
    return nullptr;
}

// Ends the next modal dialog with OK once it shows; `seen` tells whether one
// came.
void EndNextModalWithOk(bool* seen, int tries = 200)
{
    wxTheApp->CallAfter([seen, tries] {
        if (wxDialog* dialog = ShownModalDialog()) {
            *seen = true;
            dialog->EndModal(wxID_OK);
        } else if (tries > 0) {
            wxMilliSleep(10);
            EndNextModalWithOk(seen, tries - 1);
        }
    });
}

// Chooses a menu command of the active window as a user would: it must be
// enabled.
void ChooseEnabledCommand(UINT id)
{
    Frame().DoMenuUpdates();
    wxMenuBar* menus = Frame().GetMenuBar();
    ASSERT_NE(menus, nullptr);
    wxMenuItem* item = menus->FindItem(WxId(id));
    ASSERT_NE(item, nullptr) << "no menu item " << id;
    ASSERT_TRUE(item->IsEnabled()) << "menu item " << id << " is greyed";
    wxCommandEvent click(wxEVT_MENU, WxId(id));
    click.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(click);
    Pump();
}

wxDocument* OpenDesignFile(const fs::path& path)
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    wxDocument* doc = manager->CreateDocument(wxString::FromUTF8(path.string()), wxDOC_SILENT);
    Pump();
    return doc;
}

class DesignWindowCommands : public testing::Test {
protected:
    void SetUp() override
    {
        CSplashWnd::Hide();
        CloseDocuments();
        Boxes().Clear();
        m_font = g_DrawingFont;
    }
    void TearDown() override
    {
        CBrontalView::FontChooser() = m_saved;
        g_DrawingFont = m_font;
        CloseDocuments();
        Boxes().Clear();
    }

private:
    std::function<bool(wxWindow*, LOGFONT&)> m_saved = CBrontalView::FontChooser();
    LOGFONT m_font{};
};

} // namespace

TEST_F(DesignWindowCommands, DroppedCadFilesAreImportedIntoTheActiveDesign)
{
    REQUIRE_RUNNING_PROGRAM();
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    // No design open: a dropped design file opens as a design.
    const fs::path design = kDropSourceRoot / "designapp/document/tests/data/first-design.prj";
    Frame().OnDropFiles(wxArrayString(1, wxString::FromUTF8(design.string())));
    Pump();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    auto* doc = dynamic_cast<CBrontalDoc*>(manager->GetDocumentsVector()[0]);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Model().GetCadGeometry(), nullptr);

    // With the design active, an IGES file (".iges" too) followed by a text
    // file: the IGES file is imported into the design, its statistics are
    // shown, and no design is opened for either file.
    const fs::path folder = fs::temp_directory_path() / ("brontal-drop-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path iges = folder / "plane.iges";
    fs::copy_file(kDropSourceRoot / "exchange/iges/tests/data/bounded-plane.igs", iges,
                  fs::copy_options::overwrite_existing);
    const fs::path text = folder / "notes.txt";
    std::ofstream(text) << "notes\n";
    wxArrayString dropped;
    dropped.Add(wxString::FromUTF8(iges.string()));
    dropped.Add(wxString::FromUTF8(text.string()));
    bool statistics = false;
    EndNextModalWithOk(&statistics);
    Frame().OnDropFiles(dropped);
    Pump();
    EXPECT_TRUE(statistics);
    EXPECT_EQ(manager->GetDocumentsVector().size(), 1u);
    ASSERT_NE(doc->Model().GetCadGeometry(), nullptr);
    EXPECT_FALSE(doc->Model().GetCadGeometry()->GetMembers().IsEmpty());
    EXPECT_TRUE(Boxes().GetCalls().empty());

    // Another design file dropped while a design is active opens as a
    // second design.
    const fs::path other = folder / "other.prj";
    fs::copy_file(design, other, fs::copy_options::overwrite_existing);
    Frame().OnDropFiles(wxArrayString(1, wxString::FromUTF8(other.string())));
    Pump();
    EXPECT_EQ(manager->GetDocumentsVector().size(), 2u);
    fs::remove_all(folder);
}

TEST_F(DesignWindowCommands, FontCommandRedrawsTheViewsWithTheChosenFont)
{
    REQUIRE_RUNNING_PROGRAM();
    ASSERT_NE(OpenDesignFile(kDropSourceRoot / "designapp/document/tests/data/first-design.prj"), nullptr);
    ChooseEnabledCommand(ID_MODE_TABLES);
    CBrontalView* view = CBrontalView::GetActive();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetCanvas(), nullptr);
    const wxImage before = Snapshot(*view->GetCanvas(), "font-before.png");

    // Cancel in the font dialog: nothing changes.
    int shown = 0;
    CBrontalView::FontChooser() = [&shown](wxWindow*, LOGFONT&) {
        ++shown;
        return false;
    };
    const LOGFONT start = g_DrawingFont;
    ChooseEnabledCommand(ID_VIEW_FONT);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(std::memcmp(&start, &g_DrawingFont, sizeof(LOGFONT)), 0);

    // OK with a larger font: the drawing font is the chosen one and the
    // tables are drawn again with it.
    CBrontalView::FontChooser() = [&shown](wxWindow*, LOGFONT& font) {
        ++shown;
        font.lfHeight = -2 * std::max(12, int(std::abs(font.lfHeight)));
        font.lfWeight = 700;
        return true;
    };
    ChooseEnabledCommand(ID_VIEW_FONT);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(g_DrawingFont.lfWeight, 700);
    const wxImage after = Snapshot(*view->GetCanvas(), "font-after.png");
    EXPECT_GT(DifferentPixels(before, after), 1000);
}

TEST_F(DesignWindowCommands, DrawMassCurveIsOfferedInTheMassChart)
{
    REQUIRE_RUNNING_PROGRAM();
    ASSERT_NE(OpenDesignFile(kDropSourceRoot / "designapp/document/tests/data/pass-table.prj"), nullptr);
    CBrontalView* view = CBrontalView::GetActive();
    ASSERT_NE(view, nullptr);
    wxMenuBar* menus = Frame().GetMenuBar();
    ASSERT_NE(menus, nullptr);
    wxMenuItem* draw = menus->FindItem(WxId(ID_CHART_POLYGON));
    ASSERT_NE(draw, nullptr);
    // Greyed outside the chart, offered in it, and choosing it starts the
    // cross-hair of the curve drawing.
    ChooseEnabledCommand(ID_MODE_PASS_ROWS);
    Frame().DoMenuUpdates();
    EXPECT_FALSE(draw->IsEnabled());
    // A design with mass curves: the chart shows them.
    ChooseEnabledCommand(ID_MODE_MASS_CHART);
    ASSERT_NE(view->GetLogic(), nullptr);
    EXPECT_EQ(view->GetLogic()->GetInteractionId(), 0);
    ChooseEnabledCommand(ID_CHART_POLYGON);
    EXPECT_EQ(view->GetLogic()->GetInteractionId(), int(ID_CHART_POLYGON));
}
