// The numeric edits and the colour box in a test window: Return re-reads
// and reports, errors leave the text selected, the colour box's drawing,
// clicks and the colour dialog's answer; and the file dialog's accepted
// types. Pictures: numeric-edits.png, color-boxes.png.
#include "ControlTestSupport.h"

#include "appshell/CColorBox.h"
#include "appshell/CFileDialogExt.h"
#include "appshell/CFloatEdit.h"
#include "exchange/ExchangeFormats.h"
#include "geometry/core/CommonHelpers.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace brontal;
using namespace controltest;
using guitest::Boxes;

namespace {

enum : int { IDC_FLOAT = 3001, IDC_INT = 3002, IDC_BOX = 3003, IDC_DISABLED_BOX = 3004, IDC_PLACEHOLDER = 3005 };

class EditWindow : public TestWindow {
public:
    EditWindow() : TestWindow("Numeric edits", wxSize(360, 160))
    {
        auto* grid = new wxFlexGridSizer(2, 8, 8);
        grid->Add(new wxStaticText(this, wxID_ANY, "Angle (0 to 90):"), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, IDC_FLOAT, wxEmptyString, wxDefaultPosition, wxSize(140, -1)));
        grid->Add(new wxStaticText(this, wxID_ANY, "Count (1 to 10):"), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, IDC_INT, wxEmptyString, wxDefaultPosition, wxSize(140, -1)));
        grid->AddSpacer(0);
        grid->Add(new wxButton(this, wxID_OK, "OK"));
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(grid, 1, wxALL, 12);
        SetSizer(outer);
        Layout();
        SetDefaultItem(FindWindow(wxID_OK));
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++m_nOK; }, wxID_OK);
    }
    wxTextCtrl& Float() { return *static_cast<wxTextCtrl*>(FindWindow(IDC_FLOAT)); }
    wxTextCtrl& Int() { return *static_cast<wxTextCtrl*>(FindWindow(IDC_INT)); }
    int m_nOK = 0;
};

void Type(wxTextCtrl& control, const char* text)
{
    control.ChangeValue(text);
    control.MarkDirty();
}

} // namespace

TEST(SharedControls, NumericEditsReadOnReturnAndSelectBadText)
{
    REQUIRE_RUNNING_PROGRAM();
    auto* window = new EditWindow;
    CFloatEdit angle;
    CIntEdit count;
    ASSERT_TRUE(angle.AttachToDlgItem(IDC_FLOAT, window));
    ASSERT_TRUE(count.AttachToDlgItem(IDC_INT, window));
    EXPECT_FALSE(angle.AttachToDlgItem(wxID_OK, window)) << "a button is no text control";
    EXPECT_EQ(angle.GetControl(), &window->Float()) << "and the edit stays where it was";
    angle.SetRange(0.0, 90.0);
    angle.SetFormat("%.1f");
    angle.SetValue(45.0);
    count.SetRange(1, 10);
    count.SetValue(5);
    EXPECT_EQ(window->Float().GetValue(), "45.0");
    EXPECT_EQ(window->Int().GetValue(), "5");
    ShowModeless(*window);
    Boxes().Clear();

    // 90 is the largest angle; Return reads it and stays with the edit.
    Type(window->Float(), "90");
    EXPECT_TRUE(SendKey(window->Float(), WXK_RETURN));
    EXPECT_DOUBLE_EQ(angle.GetValue(), 90.0);
    EXPECT_EQ(window->m_nOK, 0) << "Return must not reach the default button";
    EXPECT_TRUE(Boxes().GetCalls().empty());

    // Return reads quietly: 90.01 is refused and the value stays. The
    // reporting read (the dialog's, when it takes the values) shows the
    // pack's text and leaves the text selected.
    Type(window->Float(), "90.01");
    EXPECT_TRUE(SendKey(window->Float(), WXK_RETURN));
    EXPECT_TRUE(Boxes().GetCalls().empty());
    EXPECT_DOUBLE_EQ(angle.GetValue(), 90.0);
    EXPECT_FALSE(angle.ReadValue(true));
    ASSERT_EQ(Boxes().GetCalls().size(), 1u);
    EXPECT_EQ(Boxes().GetCalls()[0].text, "The value must not be greater than 90.");
    EXPECT_EQ(Boxes().GetCalls()[0].caption, "Input Error");
    EXPECT_EQ(Boxes().GetCalls()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(angle.GetLastError(), EDIT_ERROR_ABOVE_MAXIMUM);
    long from = -1, to = -1;
    window->Float().GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 5);
    // Space reads as well, and goes on into the text.
    EXPECT_FALSE(SendKey(window->Float(), WXK_SPACE));

    // The int edit reports with its own texts.
    Boxes().Clear();
    Type(window->Int(), "11");
    EXPECT_FALSE(count.ReadValue(true));
    Type(window->Int(), "9999999999");
    EXPECT_FALSE(count.ReadValue(true));
    ASSERT_EQ(Boxes().GetCalls().size(), 2u);
    EXPECT_EQ(Boxes().GetCalls()[0].text, "Value must be smaller than 11.");
    EXPECT_EQ(Boxes().GetCalls()[1].text, "Invalid number");
    EXPECT_EQ(count.GetValue(), 5);
    {
        // An edit that goes before its control leaves the control working.
        CIntEdit scoped;
        ASSERT_TRUE(scoped.AttachToDlgItem(IDC_INT, window));
    }
    Type(window->Int(), "7");
    EXPECT_FALSE(SendKey(window->Int(), WXK_RETURN)) << "the int edit has no keys of its own";
    EXPECT_EQ(count.GetValue(), 7);

    // The picture shows the angle's error selected.
    Type(window->Float(), "90.01");
    EXPECT_FALSE(angle.ReadValue(true));
    Snapshot(*window, "numeric-edits.png");
    Boxes().Clear();

    // The edit lets go of a control that goes first.
    window->Destroy();
    guitest::Pump();
    EXPECT_FALSE(angle.HasWindow());
    EXPECT_FALSE(angle.SetValue(1.0));
}

namespace {

// A colour box whose colour dialog answers as the test says.
class ScriptedColorBox : public CColorBox {
public:
    using CColorBox::CColorBox;
    bool accept = false;
    COLORREF answer = 0;
    int asked = 0;

protected:
    bool ChooseColor(COLORREF& colour) override
    {
        ++asked;
        if (accept)
            colour = answer;
        return accept;
    }
};

} // namespace

TEST(SharedControls, ColorBoxDrawsClicksAndPassesACancelledClickOn)
{
    REQUIRE_RUNNING_PROGRAM();
    auto* window = new TestWindow("Colour boxes", wxSize(400, 120));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* box = new ScriptedColorBox(window, IDC_BOX, "Contour", wxDefaultPosition, wxSize(120, 40));
    sizer->Add(box, 0, wxALL, 12);
    sizer->Add(new wxButton(window, IDC_PLACEHOLDER, "Fill", wxDefaultPosition, wxSize(120, 40)), 0, wxALL, 12);
    auto* preview = new CColorPreviewWnd(window, wxID_ANY, wxDefaultPosition, wxSize(30, 40));
    preview->m_Color = RGB(250, 200, 0);
    sizer->Add(preview, 0, wxTOP | wxBOTTOM | wxRIGHT, 12);
    window->SetSizer(sizer);
    window->Layout();
    CColorBox* disabled = CColorBox::ReplaceDlgItem(window, IDC_PLACEHOLDER);
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(window->FindWindow(IDC_PLACEHOLDER), disabled);
    EXPECT_EQ(disabled->GetLabel(), "Fill");
    EXPECT_EQ(disabled->GetSize(), wxSize(120, 40));
    box->SetColor(RGB(200, 40, 40));
    disabled->SetColor(RGB(30, 90, 200));
    disabled->Disable();
    int clicks = 0;
    window->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent&) { ++clicks; }, IDC_BOX);
    ShowModeless(*window);

    // Cancelled: the colour stays and the parent receives the click.
    SendMouse(*box, wxEVT_LEFT_DOWN, wxPoint(10, 10));
    SendMouse(*box, wxEVT_LEFT_UP, wxPoint(10, 10));
    EXPECT_EQ(box->asked, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box->GetColor(), RGB(200, 40, 40));
    // Accepted: the colour is taken and the click ends there.
    box->accept = true;
    box->answer = RGB(40, 160, 60);
    SendMouse(*box, wxEVT_LEFT_DOWN, wxPoint(10, 10));
    SendMouse(*box, wxEVT_LEFT_UP, wxPoint(10, 10));
    EXPECT_EQ(box->GetColor(), RGB(40, 160, 60));
    EXPECT_EQ(clicks, 1);
    // A release outside the box is no click.
    SendMouse(*box, wxEVT_LEFT_DOWN, wxPoint(10, 10));
    SendMouse(*box, wxEVT_LEFT_UP, wxPoint(500, 10));
    EXPECT_EQ(box->asked, 2);

    const wxImage shot = Snapshot(*window, "color-boxes.png");
    // The enabled swatch is its colour; the disabled one alternates its
    // colour with the button face pixel by pixel.
    const wxPoint inBox = box->ClientToScreen(wxPoint(8, 8)) - window->GetScreenPosition();
    EXPECT_EQ(wxColour(shot.GetRed(inBox.x, inBox.y), shot.GetGreen(inBox.x, inBox.y), shot.GetBlue(inBox.x, inBox.y)),
              wxColour(40, 160, 60));
    // The colour field is its colour up to its corners.
    for (const wxPoint& corner : {wxPoint(0, 0), wxPoint(29, 39)}) {
        const wxPoint p = preview->ClientToScreen(corner) - window->GetScreenPosition();
        EXPECT_EQ(wxColour(shot.GetRed(p.x, p.y), shot.GetGreen(p.x, p.y), shot.GetBlue(p.x, p.y)),
                  wxColour(250, 200, 0));
    }

    window->Destroy();
    guitest::Pump();
}

TEST(SharedControls, DisabledColorBoxIsCheckeredWithAnEmbossedCaption)
{
    REQUIRE_RUNNING_PROGRAM();
    const wxSize size(100, 30);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour gray = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    auto render = [&](unsigned state, const wxString& caption) {
        wxBitmap bitmap(size, 24);
        wxMemoryDC dc(bitmap);
        CColorBox::Render(MainWindow(), dc, size, RGB(30, 90, 200), caption, *wxNORMAL_FONT, state);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    auto at = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    const wxImage plain = render(0, "");
    const wxImage dimmed = render(COLORBOX_DISABLED, "");
    // Inside the swatch (inset 5): even x + y shows the face, odd the colour.
    for (const wxPoint& p : {wxPoint(6, 6), wxPoint(7, 6), wxPoint(50, 15), wxPoint(51, 15), wxPoint(94, 24)}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(at(plain, p.x, p.y), wxColour(30, 90, 200));
        EXPECT_EQ(at(dimmed, p.x, p.y), IsColorBoxDimmedPixel(p.x, p.y) ? face : wxColour(30, 90, 200));
    }
    // The band outside the outline is the button face.
    EXPECT_EQ(at(plain, 0, 0), face);
    EXPECT_EQ(at(plain, 99, 29), face);
    // A disabled caption is drawn twice: highlight one pixel down-right,
    // then grey text.
    const wxImage captioned = render(COLORBOX_DISABLED, "WWWW");
    bool sawHighlight = false, sawGray = false;
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 95; ++x) {
            const wxColour c = at(captioned, x, y);
            sawHighlight |= c == highlight && highlight != face;
            sawGray |= c == gray;
        }
    EXPECT_TRUE(sawGray);
    if (highlight != face) {
        EXPECT_TRUE(sawHighlight);
    }
}

TEST(SharedControls, FileDialogRemembersAcceptedTypes)
{
    REQUIRE_RUNNING_PROGRAM();
    CFileTypeHistory::Reset();
    const char* filter = "EDX (*.edx)|*.edx|IGES (*.igs)|*.igs|VDA-FS (*.vda)|*.vda|STL (*.stl)|*.stl||";
    {
        CFileDialogExt open(true, wxFD_FILE_MUST_EXIST, filter, MainWindow());
        EXPECT_EQ(open.GetDefaultExtension(), "edx");
        EXPECT_EQ(open.GetWildcard(), "EDX (*.edx)|*.edx|IGES (*.igs)|*.igs|VDA-FS (*.vda)|*.vda|STL (*.stl)|*.stl");
        open.Accept("/data/part.stl", 0);
        EXPECT_EQ(open.GetFileType(), FILETYPE_STL);
    }
    EXPECT_EQ(CFileTypeHistory::Get(), (CFileTypeHistory::List{4, 1, 2, 3, 5, 6}));
    {
        // Saving a bare name with the IGES filter chosen.
        CFileDialogExt save(false, wxFD_OVERWRITE_PROMPT, filter, MainWindow());
        EXPECT_EQ(save.GetDefaultExtension(), "stl") << "the recent type's extension";
        save.Accept("/data/part", 1);
        EXPECT_EQ(save.GetPathName(), "/data/part.igs");
        EXPECT_EQ(save.GetFileType(), FILETYPE_IGES);
    }
    EXPECT_EQ(CFileTypeHistory::Get(), (CFileTypeHistory::List{2, 4, 1, 3, 5, 6}));
    {
        // A name of unknown type is typed by its filter's place.
        CFileDialogExt save(false, 0, "Text (*.txt)|*.txt|Data (*.dat)|*.dat||", MainWindow());
        save.Accept("/data/notes", 0);
        EXPECT_EQ(save.GetPathName(), "/data/notes.txt");
        EXPECT_EQ(save.GetFileType(), 1);
    }
    EXPECT_EQ(CFileTypeHistory::Get(), (CFileTypeHistory::List{1, 2, 4, 3, 5, 6}));
    CFileTypeHistory::Reset();
}
