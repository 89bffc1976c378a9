// The perspective field and dialog driven by mouse and key events: marker
// and angles, Shift with the arrows, the notifications, the axis labels,
// the refusal of equal or opposite axes, the rounding to half degrees and
// the presets. Picture: perspective-dialog.png.
#include "ControlTestSupport.h"

#include "appshell/CDlgPerspektive.h"
#include "appshell/CPerspektiveWnd.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <vector>

using namespace brontal;
using namespace controltest;
using guitest::Boxes;

namespace {

enum : int { IDC_TEST_FIELD = 3101 };

// Hosts one field and records the code of each notice it sends, in order. The tests compare the
// whole list or its size, so they clear codes before a step whose notices they count.
struct FieldWindow : TestWindow {
    FieldWindow() : TestWindow("Perspective field", wxSize(260, 260))
    {
        // 201 pixels leave 200 steps from edge to edge. Over the field's 100 degrees that is
        // exactly two pixels per degree, with pixel 100 as the centre.
        field = new CPerspektive(this, IDC_TEST_FIELD, wxDefaultPosition, wxSize(201, 201));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(field, 0, wxALL, 10);
        SetSizer(sizer);
        Layout();
        Bind(EVT_PERSPEKTIVE, [this](wxCommandEvent& e) { codes.push_back(e.GetInt()); }, IDC_TEST_FIELD);
    }
    CPerspektive* field;
    std::vector<int> codes;
};

// The dialog shown modeless, as DoModal prepares it.
struct ShownPerspektive : CDlgPerspektive {
    using CDlgPerspektive::CDlgPerspektive;
    // The tests call SetSelection before this, so the controls come up with those values. Shown
    // modeless, the dialog returns at once and the test can go on sending it events, where DoModal
    // would wait for an answer.
    void Prepare()
    {
        OnInitDialog();
        Fit();
        ShowModeless(*this);
    }
    // wxChoice::SetSelection sends no event, so the choice event is built and sent by hand;
    // without it the dialog would not learn of the new axis. The axis is the list index: 0 is +X,
    // 1 is +Y, 2 is +Z, 4 is -Y and 5 is -Z.
    void Choose(int id, int axis)
    {
        wxChoice* choice = GetAxisChoice(id);
        choice->SetSelection(axis);
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetEventObject(choice);
        event.SetInt(axis);
        choice->ProcessWindowEvent(event);
    }
    // The click is handled before this returns, so a caller can check the dialog's state or the
    // recorded boxes on its next line.
    void Press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(GetDlgItem(id));
        GetDlgItem(id)->ProcessWindowEvent(click);
    }
    wxString Text(int id) const { return GetItem<wxTextCtrl>(id)->GetValue(); }
};

// The dialog has ended with OK and these values.
void ExpectAccepted(const CDlgPerspektive& dialog, int axis1, int axis2, double angle1, double angle2)
{
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    int a1 = -1, a2 = -1;
    double g1 = 0, g2 = 0;
    dialog.GetSelection(a1, a2, g1, g2);
    EXPECT_EQ(a1, axis1);
    EXPECT_EQ(a2, axis2);
    // Exact comparison is intended: the angles the tests pass, such as 12.5 and 20.0, have exact
    // binary forms, so a stored value that was not fully rounded fails here.
    EXPECT_EQ(g1, angle1);
    EXPECT_EQ(g2, angle2);
}

} // namespace

TEST(SharedControls, PerspektiveFieldMarkerAnglesAndKeys)
{
    REQUIRE_RUNNING_PROGRAM();
    EXPECT_TRUE(RegisterPerspektiveClass());
    auto* window = new FieldWindow;
    ShowModeless(*window);
    CPerspektive& field = *window->field;
    // The pixel positions below hold only for this client size, so another size stops the test
    // here.
    ASSERT_EQ(field.GetClientSize(), wxSize(201, 201));
    EXPECT_EQ(field.GetLabel(), "+Z");

    field.SetAngles(0.0, 0.0);
    EXPECT_EQ(field.GetField().GetMarkerX(), 100);
    EXPECT_EQ(field.GetField().GetMarkerY(), 100);
    EXPECT_EQ(window->codes, std::vector<int>{PERSPEKTIVE_CHANGED});

    struct Case {
        wxPoint click;
        double angle1, angle2;
    };
    // The first angle grows to the right and the second grows upward. At two pixels per degree, x
    // = 0 gives (0 - 100) / 2 = -50, while y = 0, the top edge, gives +50.
    for (const Case& c : {Case{{0, 0}, -50.0, 50.0}, Case{{200, 200}, 50.0, -50.0}}) {
        SCOPED_TRACE(testing::Message() << c.click.x << "," << c.click.y);
        window->codes.clear();
        SendMouse(field, wxEVT_LEFT_DOWN, c.click);
        double a1 = 0, a2 = 0;
        field.GetAngles(a1, a2);
        EXPECT_DOUBLE_EQ(a1, c.angle1);
        EXPECT_DOUBLE_EQ(a2, c.angle2);
        EXPECT_EQ(window->codes, std::vector<int>{PERSPEKTIVE_CHANGED});
    }
    // A double click tells the parent to accept.
    window->codes.clear();
    // The marker already stands at (200, 200) from the last case, and the double click adds only
    // the accept notice, no change notice.
    SendMouse(field, wxEVT_LEFT_DCLICK, wxPoint(200, 200));
    EXPECT_EQ(window->codes, std::vector<int>{PERSPEKTIVE_ACCEPT});

    // Shift+Right: five pixels, then stop at the right edge.
    field.SetAngles(0.0, 0.0);
    // Starting at 193, the first step reaches 198 and the second would reach 203 but is held at
    // 200. The codes are cleared after this click so that its own notice is not counted with the
    // keys'.
    SendMouse(field, wxEVT_LEFT_DOWN, wxPoint(193, 100));
    window->codes.clear();
    SendKey(field, WXK_RIGHT, true);
    EXPECT_EQ(field.GetField().GetMarkerX(), 198);
    SendKey(field, WXK_RIGHT, true);
    EXPECT_EQ(field.GetField().GetMarkerX(), 200);
    SendKey(field, WXK_RIGHT, true);
    EXPECT_EQ(field.GetField().GetMarkerX(), 200);
    EXPECT_EQ(window->codes.size(), 2u) << "no notice when the marker stays";
    // Without Shift an arrow moves the marker one pixel; up lowers y, from 100 to 99.
    SendKey(field, WXK_UP);
    EXPECT_EQ(field.GetField().GetMarkerY(), 99);
    SendKey(field, WXK_LEFT);
    EXPECT_EQ(field.GetField().GetMarkerX(), 199);

    // The mouse shows the crosshair from then on.
    EXPECT_FALSE(field.IsCrosshairShown());
    SendMouse(field, wxEVT_MOTION, wxPoint(60, 140));
    EXPECT_TRUE(field.IsCrosshairShown());
    Snapshot(*window, "perspective-field.png");
    // Destroy only queues a top-level window for deletion, and pumping the events lets that
    // happen. The field goes with its parent, so neither may be used after this.
    window->Destroy();
    guitest::Pump();
}

TEST(SharedControls, PerspektiveDialogAxesAnglesAndPresets)
{
    REQUIRE_RUNNING_PROGRAM();
    ShownPerspektive dialog(MainWindow());
    ASSERT_TRUE(dialog.IsLoaded());
    dialog.SetSelection(0, 1, 20.0, -10.0);
    dialog.Prepare();
    CPerspektive* field = dialog.GetField();
    ASSERT_NE(field, nullptr) << "the layout holds the field by its class name";
    EXPECT_EQ(field->GetSize().x, field->GetSize().y);
    EXPECT_TRUE(dialog.GetClientRect().Contains(field->GetRect()));
    EXPECT_TRUE(dialog.GetClientRect().Contains(dialog.FindWindow(wxID_CANCEL)->GetRect()));
    EXPECT_EQ(dialog.GetAxisChoice(CDlgPerspektive::IDC_AXIS_RIGHT)->GetCount(), 6u);
    EXPECT_EQ(dialog.GetAxisChoice(CDlgPerspektive::IDC_AXIS_UP)->GetString(5), "-Z");
    EXPECT_EQ(field->GetLabel(), "+Z");
    EXPECT_EQ(dialog.Text(CDlgPerspektive::IDC_ANGLE1), "20.0");
    EXPECT_EQ(dialog.Text(CDlgPerspektive::IDC_ANGLE2), "-10.0");
    Snapshot(dialog, "perspective-dialog.png");
    // From here the count of boxes runs on to the end of the test: one after the first refusal,
    // two after the second, and still two after the accepted OK.
    Boxes().Clear();

    // +X in both boxes: no third axis, OK refused with the axis message.
    dialog.Choose(CDlgPerspektive::IDC_AXIS_RIGHT, 0);
    dialog.Choose(CDlgPerspektive::IDC_AXIS_UP, 0);
    EXPECT_EQ(field->GetLabel(), "");
    dialog.Press(wxID_OK);
    ASSERT_EQ(Boxes().GetCalls().size(), 1u);
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // of "en" is one.
    EXPECT_EQ(Boxes().GetCalls()[0].text, "Achsen m\xC3\xBC\xC3\x9F" "en unterschiedlich sein!");
    EXPECT_EQ(Boxes().GetCalls()[0].caption, "Error");
    EXPECT_EQ(Boxes().GetCalls()[0].type, MB_OK);
    EXPECT_TRUE(dialog.IsShown());
    // +Y against -Y is refused too; +Y and +Z name +X.
    dialog.Choose(CDlgPerspektive::IDC_AXIS_RIGHT, 1);
    dialog.Choose(CDlgPerspektive::IDC_AXIS_UP, 4);
    dialog.Press(wxID_OK);
    EXPECT_EQ(Boxes().GetCalls().size(), 2u);
    EXPECT_TRUE(dialog.IsShown());
    dialog.Choose(CDlgPerspektive::IDC_AXIS_UP, 2);
    EXPECT_EQ(field->GetLabel(), "+X");
    EXPECT_EQ(dialog.Text(CDlgPerspektive::IDC_ANGLE1), "0.0") << "a new axis centres the marker";

    // A click whose angle lies just beside 12.5 shows and stores 12.5.
    const CPerspektiveField& f = field->GetField();
    // Pixels per degree, as the field's width spans 100 degrees; the centre lies at 50 * c.
    const double c = (f.GetWidth() - 1) / 100.0;
    int x = 0;
    for (x = 0; x < f.GetWidth(); ++x) {
        const double angle = (x - 50 * c) / c;
        // Looks for a pixel whose angle is nearer to 12.5 than to 12.0 or 13.0 without being 12.5,
        // so that the rounding has something to do. With a width of 251, c is 2.5 and x = 156
        // gives (156 - 125) / 2.5 = 12.4. A width of 201 has no such pixel, and the assertion
        // after the loop would stop the test.
        if (angle > 12.25 && angle < 12.75 && angle != 12.5)
            break;
    }
    ASSERT_LT(x, f.GetWidth());
    // Clicking at the marker's own height leaves the second angle at 0.0, which the accepted
    // values rely on.
    SendMouse(*field, wxEVT_LEFT_DOWN, wxPoint(x, f.GetMarkerY()));
    EXPECT_EQ(dialog.Text(CDlgPerspektive::IDC_ANGLE1), "12.5");
    dialog.Press(wxID_OK);
    ExpectAccepted(dialog, 1, 2, 12.5, 0.0);
    EXPECT_EQ(Boxes().GetCalls().size(), 2u);
}

TEST(SharedControls, PerspektivePresetDoubleClickAccepts)
{
    REQUIRE_RUNNING_PROGRAM();
    ShownPerspektive dialog(MainWindow());
    ASSERT_TRUE(dialog.IsLoaded());
    dialog.SetSelection(2, 0, 0.0, 0.0);
    dialog.Prepare();
    // The presets show pictures, not their names.
    auto* preset = dialog.GetItem<wxButton>(2708);
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(preset->GetBitmap().IsOk());
    EXPECT_EQ(preset->GetLabel(), "");
    // A click sets the preset's values; a double click also accepts.
    dialog.Press(2706);
    EXPECT_EQ(dialog.GetField()->GetLabel(), "-X");
    EXPECT_TRUE(dialog.IsShown());
    // The expected axes and angles differ from those set at the start, and axes 0 and 1 name +Z,
    // not the -X of the preset pressed before. They can therefore only come from this button.
    SendMouse(*preset, wxEVT_LEFT_DCLICK, wxPoint(5, 5));
    ExpectAccepted(dialog, 0, 1, 20.0, 30.0);
}

TEST(SharedControls, LayoutsCreateTheCustomWindowsByClassName)
{
    REQUIRE_RUNNING_PROGRAM();
    for (const char* name : {"Perspektive", "ColorPreviewWnd"}) {
        SCOPED_TRACE(name);
        // Looks the class up by name in the wxWidgets runtime class table, which is how a layout
        // that knows only the name can create the window.
        const wxClassInfo* info = wxClassInfo::FindClass(name);
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxPanel)));
        wxObject* made = info->CreateObject();
        ASSERT_NE(made, nullptr);
        // A class that did not declare its own class info would report its base's here.
        EXPECT_EQ(made->GetClassInfo(), info);
        delete made; // never created as a window
    }
}
