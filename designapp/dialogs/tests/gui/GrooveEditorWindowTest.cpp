// The groove editor as a window: a four-pass plan, shown modeless and
// maximised, driven through its pages, its view modes, its list, edits and
// shape menu by events; pictures of each page, the report view and the
// preview go to the build folder. No modal dialog and no popup menu opens:
// message boxes are recorded and the shape menu is answered by the test.
#include "designapp/tests/gui/controls/ControlTestSupport.h"
#include "designapp/dialogs/tests/gui/DialogCapture.h"

#include "designapp/dialogs/CDlgEditKaliber.h"
#include "designapp/dialogs/GrooveListCtrl.h"
#include "designapp/dialogs/SectionControls.h"
#include "designapp/dialogs/tests/GroovePlanFixture.h"

#include "rolldesign/pass/CWalzposition.h"
#include "rolldesign/pass/ShapeNames.h"

#include "geometry/core/NumericHelpers.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <wx/listctrl.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>

using namespace brontal;
using namespace controltest;

namespace {

void Tool(CDlgEditKaliber& dialog, int command)
{
    wxCommandEvent e(wxEVT_TOOL, command);
    e.SetEventObject(dialog.ToolBar());
    dialog.ToolBar()->ProcessWindowEvent(e);
    Settle();
}

void TypeInto(CDlgEditKaliber& dialog, int id, const char* text)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->ChangeValue(text);
    edit->MarkDirty();
    wxFocusEvent lost(wxEVT_KILL_FOCUS, id);
    lost.SetEventObject(edit);
    edit->ProcessWindowEvent(lost);
    Settle();
}

void Press(CDlgEditKaliber& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(button);
    button->ProcessWindowEvent(e);
    Settle();
}

} // namespace

TEST(GrooveEditorWindow, PagesViewsListAndMenuOnAFourPassPlan)
{
    REQUIRE_RUNNING_PROGRAM();
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    GrooveEditorMemory() = SGrooveEditorMemory{};
    LoadShapeNames();
    std::unique_ptr<CKaliberplan> plan = groove_test::RoundPlan(4, {0.5, 0.5, 0.4, 0.5});
    ASSERT_NE(plan, nullptr);
    auto working = std::make_unique<CKaliberplan>(*plan);
    working->Clear3DGroups();

    CDlgEditKaliber dialog(MainWindow(), *plan, *working);
    ASSERT_TRUE(dialog.IsLoaded());
    int menus = 0;
    dialog.SetMenuChooser([&menus](int, EShapeMenuAccess, const wxPoint&) {
        ++menus;
        return ID_OPTION_FLANK;
    });
    ASSERT_TRUE(dialog.OnInitDialog());
    dialogcapture::ShowInFront(dialog);
    CGrooveEditorLogic& logic = dialog.Logic();
    EXPECT_EQ(logic.List().GetItemCount(), 30);
    // Maximised over the main window's client area.
    const wxSize client = MainWindow()->GetClientSize();
    EXPECT_GE(dialog.GetSize().x, std::min(client.x, dialog.GetBestSize().x));
    EXPECT_TRUE(dialog.IsMaximized());
    EXPECT_EQ(dialog.GetTitle(), "Groove Editor - Position 1");

    // A cell by a click in the list.
    CMyListCtrl* list = dialog.List();
    ASSERT_NE(list, nullptr);
    list->ClickItem(logic.List().ItemOf(2, 3));
    EXPECT_EQ(logic.Pass(), 2);
    EXPECT_EQ(logic.Position(), 3);
    EXPECT_EQ(dialog.GetTitle(), "Groove Editor - Position 4, " + wxString(working->GetPassName(2).GetString()));

    // Every page through its tab.
    wxNotebook* tabs = dialog.Tabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetPageCount(), 5u);
    for (size_t i = 0; i < tabs->GetPageCount(); ++i) {
        tabs->SetSelection(i);
        Settle();
        const int page = logic.Tabs()[i];
        EXPECT_EQ(logic.Page(), page);
        EXPECT_EQ(tabs->GetPageText(i), wxString(AfxLoadString(UINT(page)).GetString()));
        const std::string name = wxString::Format("groove-page-%d.png", page).ToStdString();
        dialogcapture::Capture(dialog, name.c_str());
    }

    // A typed reduction goes into the working plan and marks the dialog.
    tabs->SetSelection(0);
    Settle();
    TypeInto(dialog, IDC_RED_EDIT_FIRST + 1, "20.0");
    EXPECT_NEAR(working->GetPosition(2, 3)->m_dReduction, 0.2, 1e-9);
    EXPECT_TRUE(logic.IsModified());
    EXPECT_TRUE(dialog.FindWindow(IDC_GROOVE_APPLY)->IsEnabled());

    // The shape menu on the selected item toggles the flank option.
    const int flags = working->GetSectionFlags(2, 3);
    list->KeyMenu();
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(working->GetSectionFlags(2, 3), flags ^ 0x20);

    // The four view modes.
    const struct {
        int command;
        const char* picture;
    } views[] = {{CMD_VIEW_LARGE, "groove-view-large.png"},
                 {CMD_VIEW_SMALL, "groove-view-small.png"},
                 {CMD_VIEW_REPORT, "groove-view-report.png"},
                 {CMD_VIEW_MEDIUM, "groove-view-medium.png"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.command);
        Tool(dialog, v.command);
        EXPECT_TRUE(dialog.ToolBar()->GetToolState(v.command));
        const bool report = v.command == CMD_VIEW_REPORT;
        EXPECT_EQ(list->ReportView()->IsShown(), report);
        EXPECT_EQ(dialog.Preview()->IsShown(), !report);
        if (report) {
            ASSERT_EQ(list->ReportView()->GetItemCount(), 30);
            for (int i = 0; i < 30; ++i)
                EXPECT_EQ(list->ReportView()->GetItemText(i, 0),
                          wxString(ShapeTypeName(logic.List().Item(i).data).GetString()));
            // The list takes the preview's place.
            EXPECT_GT(list->GetSize().x, dialog.GetClientSize().x / 2);
        }
        dialogcapture::Capture(dialog, v.picture);
    }
    Tool(dialog, ID_AREA);
    EXPECT_EQ(logic.List().GetDisplayedParameter(), ID_AREA);
    EXPECT_TRUE(dialog.ToolBar()->GetToolState(ID_AREA));
    // The preview asks for its templates when it paints.
    dialog.Preview()->SetDirty();
    Settle();
    EXPECT_TRUE(dialog.Preview()->Logic().HasTemplate(0));
    EXPECT_TRUE(dialog.Preview()->Logic().HasTemplate(1));
    dialogcapture::Capture(*dialog.Preview(), "groove-preview.png");

    // The panel instead of the preview, then back.
    Press(dialog, IDC_GROOVE_MODE);
    EXPECT_FALSE(dialog.Preview()->IsShown());
    EXPECT_TRUE(dialog.FindWindow(IDC_PANEL_LIST)->IsShown());
    dialogcapture::Capture(dialog, "groove-panel.png");
    Press(dialog, IDC_GROOVE_MODE);
    EXPECT_TRUE(dialog.Preview()->IsShown());

    // Apply, then OK without a further change: 0, the document has the plan.
    Press(dialog, IDC_GROOVE_APPLY);
    EXPECT_NEAR(plan->GetPosition(2, 3)->m_dReduction, 0.2, 1e-9);
    Press(dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), IDCANCEL);
    dialogcapture::ShowInFront(dialog);
    Press(dialog, wxID_OK);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), 0);

    // A value typed and not yet left is taken by OK, for its cell.
    dialogcapture::ShowInFront(dialog);
    auto* third = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(IDC_RED_EDIT_FIRST + 2));
    ASSERT_NE(third, nullptr);
    third->ChangeValue("10.0");
    third->MarkDirty();
    Press(dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), 1);
    EXPECT_NEAR(working->GetPosition(3, 3)->m_dReduction, 0.1, 1e-9);
    EXPECT_TRUE(boxes.GetCalls().empty());
    GrooveEditorMemory() = SGrooveEditorMemory{};
}

namespace {

// A four-pass plan in an editor shown modeless over the main window.
struct SGrooveWindowSetUp {
    std::unique_ptr<CKaliberplan> plan = groove_test::RoundPlan(4, {0.5, 0.5, 0.4, 0.5});
    std::unique_ptr<CKaliberplan> working;
    std::unique_ptr<CDlgEditKaliber> dialog;

    SGrooveWindowSetUp()
    {
        GrooveEditorMemory() = SGrooveEditorMemory{};
        LoadShapeNames();
        if (!plan)
            return;
        working = std::make_unique<CKaliberplan>(*plan);
        working->Clear3DGroups();
        dialog = std::make_unique<CDlgEditKaliber>(MainWindow(), *plan, *working);
    }
    ~SGrooveWindowSetUp() { GrooveEditorMemory() = SGrooveEditorMemory{}; }
};

// The reason line's text (wrapped onto lines at spaces).
wxString ReasonLine(CDlgEditKaliber& dialog)
{
    wxWindow* line = dialog.FindWindow(IDC_GROOVE_REASON);
    if (!line)
        return "(no reason line)";
    wxString text = line->GetLabel();
    text.Replace("\n", " ");
    return text;
}

} // namespace

TEST(GrooveEditorWindow, RefusalsSayWhyAndOKWithARefusedValueStaysOpen)
{
    REQUIRE_RUNNING_PROGRAM();
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    SGrooveWindowSetUp s;
    ASSERT_NE(s.dialog, nullptr);
    CDlgEditKaliber& dialog = *s.dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialogcapture::ShowInFront(dialog);
    CGrooveEditorLogic& logic = dialog.Logic();
    dialog.List()->ClickItem(logic.List().ItemOf(2, 2));
    const double before = s.working->GetPosition(2, 2)->m_dReduction;

    // 70 % in pass 2: refused by the field's one bound, the largest
    // reduction a pass takes, which says why in the line; the field shows
    // the value in force again.
    auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(IDC_RED_EDIT_FIRST + 1));
    ASSERT_NE(field, nullptr);
    const wxString inForce = field->GetValue();
    TypeInto(dialog, IDC_RED_EDIT_FIRST + 1, "70.0");
    EXPECT_EQ(s.working->GetPosition(2, 2)->m_dReduction, before);
    EXPECT_EQ(field->GetValue(), inForce);
    EXPECT_EQ(logic.Refusals(), 1);
    const wxString reason = ReasonLine(dialog);
    EXPECT_EQ(reason, wxString(logic.RefusalReason().GetString()));
    EXPECT_EQ(reason, wxString("The value must not be greater than 60.")) << reason;
    dialogcapture::Capture(dialog, "groove-refusal-reason.png");

    // OK with the refused value: the editor stays and says so.
    Press(dialog, wxID_OK);
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_TRUE(ReasonLine(dialog).Contains(wxString(AfxLoadString(IDS_GROOVE_OK_REFUSED).GetString())))
        << ReasonLine(dialog);
    // The message is shown whole: the line is wrapped onto as many lines
    // as it needs, each within the line's width.
    {
        auto* line = dynamic_cast<wxStaticText*>(dialog.FindWindow(IDC_GROOVE_REASON));
        ASSERT_NE(line, nullptr);
        const wxArrayString lines = wxSplit(line->GetLabel(), '\n', '\0');
        EXPECT_GE(line->GetSize().y, int(lines.size()) * line->GetCharHeight());
        for (const wxString& l : lines)
            EXPECT_LE(line->GetTextExtent(l).x, line->GetSize().x) << l;
    }
    dialogcapture::Capture(dialog, "groove-refusal-ok.png");
    // A second OK leaves without the value.
    Press(dialog, wxID_OK);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(s.working->GetPosition(2, 2)->m_dReduction, before);

    // The shape menu on the stock's row: refused, with its reason.
    dialogcapture::ShowInFront(dialog);
    int menus = 0;
    dialog.SetMenuChooser([&menus](int, EShapeMenuAccess, const wxPoint&) { return ++menus, 0; });
    dialog.List()->ClickItem(logic.List().ItemOf(0, 2));
    dialog.List()->KeyMenu();
    EXPECT_EQ(menus, 0);
    EXPECT_EQ(ReasonLine(dialog), wxString(AfxLoadString(IDS_GROOVE_SHAPE_REFUSED).GetString()));
    // An accepted change clears the line.
    dialog.List()->ClickItem(logic.List().ItemOf(2, 2));
    TypeInto(dialog, IDC_RED_EDIT_FIRST + 1, "20.0");
    EXPECT_NEAR(s.working->GetPosition(2, 2)->m_dReduction, 0.2, 1e-9);
    EXPECT_EQ(ReasonLine(dialog), "");
    EXPECT_TRUE(boxes.GetCalls().empty());
}

TEST(GrooveEditorWindow, CrossSectionStepsAreShownAndKept)
{
    REQUIRE_RUNNING_PROGRAM();
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    SGrooveWindowSetUp s;
    ASSERT_NE(s.dialog, nullptr);
    CDlgEditKaliber& dialog = *s.dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialogcapture::ShowInFront(dialog);
    CGrooveEditorLogic& logic = dialog.Logic();
    dialog.List()->ClickItem(logic.List().ItemOf(4, 2));
    const std::vector<int>& tabs = logic.Tabs();
    dialog.Tabs()->SetSelection(size_t(std::find(tabs.begin(), tabs.end(), PAGE_CELL_SHAPE) - tabs.begin()));
    Settle();
    ASSERT_EQ(logic.Page(), PAGE_CELL_SHAPE);
    auto text = [&dialog](int id) { return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id))->GetValue(); };
    auto step = [&dialog](int spin) {
        wxSpinEvent e(wxEVT_SPIN_UP, spin);
        e.SetEventObject(dialog.FindWindow(spin));
        dialog.FindWindow(spin)->ProcessWindowEvent(e);
        Settle();
    };
    // Two steps up on the flank angle: 0.1 each, shown and in the model.
    const int angleEdit = 4546, angleSpin = 4551;
    ASSERT_TRUE(dialog.FindWindow(angleEdit)->IsEnabled());
    double angle = 0.0;
    text(angleEdit).ToCDouble(&angle);
    step(angleSpin);
    step(angleSpin);
    EXPECT_EQ(text(angleEdit), wxString::Format("%.1f", angle + 0.2));
    EXPECT_NEAR(RadToDeg(SectionOffsetValue(s.working->GetPosition(4, 2)->GetSection())), angle + 0.2, 1e-6);
    // Leaving the page commits it: the stepped value stays.
    dialog.Tabs()->SetSelection(size_t(std::find(tabs.begin(), tabs.end(), PAGE_REDUCTION) - tabs.begin()));
    Settle();
    EXPECT_NEAR(RadToDeg(SectionOffsetValue(s.working->GetPosition(4, 2)->GetSection())), angle + 0.2, 1e-6);
    EXPECT_TRUE(boxes.GetCalls().empty());
}

TEST(GrooveEditorWindow, FitsAMainWindowOf1024x768)
{
    REQUIRE_RUNNING_PROGRAM();
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    auto* main = dynamic_cast<wxTopLevelWindow*>(MainWindow());
    ASSERT_NE(main, nullptr);
    const wxRect was = main->GetRect();
    const bool maximised = main->IsMaximized();
    main->Maximize(false);
    main->SetSize(0, 0, 1024, 768);
    Settle();
    {
        SGrooveWindowSetUp s;
        ASSERT_NE(s.dialog, nullptr);
        CDlgEditKaliber& dialog = *s.dialog;
        ASSERT_TRUE(dialog.OnInitDialog());
        dialogcapture::ShowInFront(dialog);
        Settle();
        // The least size of its layout fits the screen (maximised it takes
        // what the display gives, here a larger one).
        const wxSize least = dialog.GetBestSize();
        EXPECT_LE(least.x, 1024) << least.x << " x " << least.y;
        EXPECT_LE(least.y, 768) << least.x << " x " << least.y;
        // The button row lies inside the dialog.
        for (int id : {int(IDC_GROOVE_MODE), int(wxID_OK), int(wxID_CANCEL), int(IDC_GROOVE_APPLY), int(IDC_GROOVE_HELP)}) {
            SCOPED_TRACE(id);
            wxWindow* button = dialog.FindWindow(id);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(dialog.GetScreenRect().Contains(button->GetScreenRect()));
        }
        dialogcapture::Capture(dialog, "groove-1024x768.png");
    }
    main->SetSize(was);
    if (maximised)
        main->Maximize(true);
    Settle();
}
