// The document's dialogs and the picture output in the running viewer: a
// command sent to the main frame reaches the active document or view, which
// runs its dialog through the dialogs the frame installed. The dialog host
// is replaced so that each dialog shows modeless and the test fills and
// ends it, and the file dialog takes the test's path.
#include "GuiTestSupport.h"

#include "appshell/CFileDialogExt.h"
#include "appshell/CommandIds.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/CQapDocument.h"
#include "viewer/app/QapCommands.h"
#include "viewer/dialogs/CQapDocDialogs.h"
#include "viewer/dialogs/DialogHost.h"
#include "viewer/dialogs/SettingsDialogLogic.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/model/ViewerUnits.h"
#include "viewer/view/CQapView.h"

#include "geometry/containers/CGroup.h"
#include "geometry/surfaces/CBezSurf.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace guitest;
using namespace qap;

namespace {

// Shows each dialog modeless, lets `drive` fill it, and answers the end
// code the dialog's own OK or Cancel handling set.
class HostScope {
public:
    explicit HostScope(std::function<void(wxDialog&)> drive, std::string file = {})
    {
        DialogHost host;
        host.runModal = [this, drive](wxDialog& dialog, const std::function<bool()>& init) {
            ++runs;
            if (init && !init())
                return 0;
            dialog.SetReturnCode(0);
            dialog.Show();
            Pump();
            drive(dialog);
            dialog.Hide();
            return dialog.GetReturnCode();
        };
        host.fileDialog = [file](brontal::CFileDialogExt& dialog, CString& path, int& filterIndex) {
            if (file.empty())
                return false;
            dialog.Accept(file.c_str(), 0);
            path = dialog.GetPathName();
            filterIndex = 0;
            return true;
        };
        m_previous = SetDialogHost(std::move(host));
    }
    ~HostScope() { SetDialogHost(std::move(m_previous)); }
    int runs = 0;

private:
    DialogHost m_previous;
};

void Type(wxWindow& dialog, int id, const char* text)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    edit->ChangeValue(wxString::FromUTF8(text));
    edit->MarkDirty();
}

void Click(wxWindow& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

} // namespace

TEST(DocDialogs, FrameInstallsTheDialogsAndTheGridCommandChangesTheDocument)
{
    REQUIRE_RUNNING_PROGRAM();
    CQapView* view = ActiveView();
    CQapDoc* doc = ActiveDoc();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(CQapDocument::GetDialogs(), nullptr);
    auto* document = dynamic_cast<CQapDocument*>(view->GetDocument());
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->IsCommandEnabled(ID_GRID_SNAP));

    SetViewerUnits(UNIT_MM);
    doc->m_Settings.m_bGridOn = 0;
    doc->m_Settings.m_dGridSpacing = 10.0;
    doc->SetModifiedFlag(false);
    document->Modify(false);

    HostScope host([](wxDialog& dialog) {
        Type(dialog, IDC_GRID_SPACING, "25");
        Snapshot(dialog, "doc_grid_snap_dialog.png");
        Click(dialog, wxID_OK);
    });
    SendMenuCommand(ID_GRID_SNAP);

    EXPECT_EQ(host.runs, 1);
    EXPECT_DOUBLE_EQ(doc->m_Settings.m_dGridSpacing, 25.0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(document->IsModified());
    Snapshot(Frame(), "doc_grid_snap_after.png");

    // Cancel leaves the settings as they are.
    HostScope cancel([](wxDialog& dialog) {
        Type(dialog, IDC_GRID_SPACING, "40");
        Click(dialog, wxID_CANCEL);
    });
    SendMenuCommand(ID_GRID_SNAP);
    EXPECT_EQ(cancel.runs, 1);
    EXPECT_DOUBLE_EQ(doc->m_Settings.m_dGridSpacing, 25.0);

    doc->m_Settings.m_dGridSpacing = 10.0;
    doc->SetModifiedFlag(false);
    document->Modify(false);
}

TEST(DocDialogs, BitmapExportWritesWhatTheViewShows)
{
    REQUIRE_RUNNING_PROGRAM();
    CQapView* view = ActiveView();
    CQapDoc* doc = ActiveDoc();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(doc, nullptr);
    // One flat surface in the middle, drawn as wires on the dark background.
    constexpr COLORREF kBackground = RGB(16, 16, 128);
    constexpr COLORREF kWire = RGB(255, 255, 255);
    doc->m_pPicked = nullptr;
    doc->m_pSelection->GetMembers().RemoveAll();
    doc->m_pMarked->GetMembers().RemoveAll();
    doc->m_pRoot = std::make_unique<CGroupList>(CString("Root"));
    doc->m_pRoot->GetMembers().AddTail(
        new CBezSurf(CVertex(-40, -20, 0), CVertex(40, -20, 0), CVertex(-40, 20, 0), CVertex(40, 20, 0), "A"));
    doc->RebuildMarked(true);
    view->m_bStereo = 0;
    view->m_bPerspective = 0;
    view->m_nDisplayMode = ID_MODE_WIREFRAME;
    doc->NotifyChange(CHANGE_GEOMETRY);
    Pump();

    const std::filesystem::path dir = std::filesystem::path(PROGRAM_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "doc_bitmap_export.bmp";
    std::filesystem::remove(file);
    Boxes().Clear();
    // The save dialog's own size stays: its OK keeps the proposed size.
    HostScope host([](wxDialog&) { ADD_FAILURE() << "no dialog but the file dialog"; }, file.string());
    SendMenuCommand(ID_VIEW_EXPORT_BITMAP);
    EXPECT_TRUE(Boxes().GetCalls().empty());
    wxImage read;
    ASSERT_TRUE(read.LoadFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_BMP));
    EXPECT_EQ(read.GetWidth(), std::max(view->m_cx, 100));
    EXPECT_EQ(read.GetHeight(), std::max(view->m_cy, 100));
    int background = 0;
    int wire = 0;
    for (int y = 0; y < read.GetHeight(); ++y)
        for (int x = 0; x < read.GetWidth(); ++x) {
            const COLORREF c = RGB(read.GetRed(x, y), read.GetGreen(x, y), read.GetBlue(x, y));
            background += c == kBackground;
            wire += c == kWire;
        }
    EXPECT_GT(background, read.GetWidth() * read.GetHeight() / 2) << "the screen scheme's background";
    EXPECT_GT(wire, 100) << "the surface's wires";

    doc->SetModifiedFlag(false);
    if (wxDocument* document = view->GetDocument())
        document->Modify(false);
}
