// The cross-section controls as windows: made from a layout by class
// name, the preview asking its parent and drawing two overlaid templates,
// the symbol's picture, its menu and its notifications.
#include "designapp/tests/gui/controls/ControlTestSupport.h"
#include "designapp/dialogs/tests/gui/DialogCapture.h"

#include "designapp/dialogs/SectionControls.h"
#include "designapp/dialogs/SectionPictures.h"

#include "geometry/curves/CCseg.h"
#include "geometry/display/CBem.h"

#include <gtest/gtest.h>
#include <wx/sizer.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

using namespace brontal;
using namespace controltest;

namespace {

// A layout that names both controls by class.
const char* const kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="SECTION_CONTROLS_TEST">
    <title>Section controls</title>
    <object class="wxBoxSizer">
      <orient>wxHORIZONTAL</orient>
      <object class="sizeritem">
        <flag>wxALL</flag><border>8</border>
        <object class="QuerSymbol" name="3203"><size>62,52</size></object>
      </object>
      <object class="sizeritem">
        <flag>wxALL|wxEXPAND</flag><border>8</border><option>1</option>
        <object class="QMonitor" name="4102"><size>360,280</size></object>
      </object>
    </object>
  </object>
</resource>)";

// Makes a template with the box as a thick outline and, on request, a horizontal dimension along
// its lower edge. The dimension line lies 4 units below: for a box from -18 to 18 it runs between
// x = -18 and 18 at y = -22. The caller owns the result.
std::unique_ptr<CSchablone> Outline(const CBox2D& box, bool dimensioned)
{
    auto pattern = std::make_unique<CSchablone>();
    pattern->AddPart(std::make_unique<CCseg>(box), STYLE_THICK);
    if (dimensioned)
        pattern->AddAnnotation(std::make_unique<CBemHorz>(CVertex(box.xmin, box.ymin, 0),
                                                         CVertex(box.xmax, box.ymin, 0),
                                                         CVertex(box.xmin, box.ymin - 4.0, 0)));
    return pattern;
}

// Plays the parent that both controls depend on. It supplies the preview's templates when asked
// and answers the symbol's notifications, and it records what it saw for the tests to check. The
// handlers are bound in the constructor, so they are in place before the layout creates the
// controls.
class SectionDialog : public wxDialog {
public:
    int requests = 0;
    long answer = 1;
    std::vector<int> codes;
    int flagsSeen = -1;

    SectionDialog()
    {
        Bind(EVT_QMONITOR_REQUEST, [this](CSectionControlEvent& event) {
            ++requests;
            auto* monitor = dynamic_cast<CQMonitor*>(event.GetEventObject());
            ASSERT_NE(monitor, nullptr);
            // Two overlaid templates: a wide oval-like box and a square.
            monitor->Logic().SetTemplate(0, Outline(CBox2D(-30, 30, -12, 12), false));
            // The square is taller but narrower than the first box, 18 against 12 and 18 against
            // 30, so the two outlines cross and neither hides the other.
            monitor->Logic().SetTemplate(1, Outline(CBox2D(-18, 18, -18, 18), true));
        });
        Bind(EVT_QUERSYMBOL_NOTIFY, [this](CSectionControlEvent& event) {
            codes.push_back(event.GetNotifyCode());
            // Read during the notification, because the symbol already carries the proposed flags
            // then and may take them back afterwards.
            flagsSeen = dynamic_cast<CQuerSymbol*>(event.GetEventObject())->GetSectionFlags();
            // The test sets the answer beforehand: 0 refuses, 1 allows.
            event.SetResult(answer);
        });
    }
};

// Loads the layout from memory into an existing SectionDialog, so that the class with the bound
// handlers is used and not a plain wxDialog.
std::unique_ptr<SectionDialog> LoadTestDialog()
{
    auto* doc = new wxXmlDocument;
    wxStringInputStream stream(wxString::FromUTF8(kLayout));
    EXPECT_TRUE(doc->Load(stream));
    // The resource system takes ownership of the document, so it is not deleted here.
    wxXmlResource::Get()->LoadDocument(doc, "section-controls-test");
    auto dialog = std::make_unique<SectionDialog>();
    EXPECT_TRUE(wxXmlResource::Get()->LoadDialog(dialog.get(), MainWindow(), "SECTION_CONTROLS_TEST"));
    // Unloaded under the name it was loaded with, so each test can load the layout afresh.
    wxXmlResource::Get()->Unload("section-controls-test");
    return dialog;
}

} // namespace

// Checks that the class names in the layout give real controls, that the picture really contains
// the outlines, and that the preview keeps its templates between paints instead of asking its
// parent each time.
TEST(SectionControlsWindow, LayoutMakesBothClassesAndThePreviewDrawsTwoTemplates)
{
    REQUIRE_RUNNING_PROGRAM();
    auto dialog = LoadTestDialog();
    auto* monitor = dynamic_cast<CQMonitor*>(dialog->FindWindow(4102));
    auto* symbol = dynamic_cast<CQuerSymbol*>(dialog->FindWindow(3203));
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(symbol, nullptr);
    symbol->AdjustSize();
    EXPECT_EQ(symbol->GetClientSize(), wxSize(62, 52));
    symbol->SetSectionFlags(0x003);
    dialog->Fit();
    const wxImage shot = dialogcapture::Capture(*dialog, "section-controls.png");
    EXPECT_EQ(dialog->requests, 1);
    ASSERT_TRUE(monitor->GetLastPaint().drawn);
    EXPECT_FALSE(monitor->GetLastPaint().fitGivenUp);
    // The preview shows dark outline pixels; the symbol its shaded picture.
    ASSERT_TRUE(shot.IsOk());
    // The rectangle is relative to the dialog and indexes the shot directly. The loops stay 2
    // pixels inside it, so the control's border is not counted as outline.
    const wxRect area = monitor->GetRect();
    int dark = 0;
    for (int y = area.y + 2; y < area.GetBottom() - 2; ++y)
        for (int x = area.x + 2; x < area.GetRight() - 2; ++x)
            if (shot.GetRed(x, y) < 100 && shot.GetGreen(x, y) < 100 && shot.GetBlue(x, y) < 100)
                ++dark;
    EXPECT_GT(dark, 200);
    // Asked again only after SetDirty.
    monitor->Refresh();
    monitor->Update();
    guitest::Pump();
    EXPECT_EQ(dialog->requests, 1);
    // Update paints only what is already invalid and there is no Refresh this time, so the second
    // request has to result from SetDirty.
    monitor->SetDirty();
    monitor->Update();
    guitest::Pump();
    EXPECT_EQ(dialog->requests, 2);
    // Destroy hands the dialog's deletion to wxWidgets. The pointer must then be released, or the
    // unique_ptr would delete the same window again.
    dialog->Destroy();
    dialog.release();
}

// Follows a choice from click to result: the click asks the parent, the menu shows the current
// flags, and a command changes them only if the parent agrees.
TEST(SectionControlsWindow, SymbolMenuAndNotifications)
{
    REQUIRE_RUNNING_PROGRAM();
    auto dialog = LoadTestDialog();
    auto* symbol = dynamic_cast<CQuerSymbol*>(dialog->FindWindow(3203));
    ASSERT_NE(symbol, nullptr);
    symbol->SetSectionFlags(0x022);
    dialog->Fit();
    dialogcapture::ShowInFront(*dialog);

    // A click asks first; the menu is set up on the flags (checked on the
    // menu object; the popup itself is not opened in a test).
    bool probed = false;
    // Flags 0x022 must check two items, 16933 and 16937.
    symbol->SetMenuProbe([&probed](CQuertypeMenu* menu) {
        probed = true;
        ASSERT_NE(menu->GetMenu(), nullptr);
        wxMenu& m = *menu->GetMenu();
        EXPECT_EQ(m.GetMenuItemCount(), 11u);
        EXPECT_TRUE(m.IsChecked(16933));
        EXPECT_FALSE(m.IsChecked(16930));
        EXPECT_TRUE(m.IsChecked(16937));
        EXPECT_FALSE(m.IsEnabled(16938));
        EXPECT_TRUE(m.IsEnabled(16940));
    });
    SendMouse(*symbol, wxEVT_LEFT_DOWN, wxPoint(20, 20));
    EXPECT_TRUE(probed);
    ASSERT_EQ(dialog->codes.size(), 1u);
    EXPECT_EQ(dialog->codes[0], QUERSYMBOL_QUERY_MENU);

    // Restricted: only round, square and flat.
    symbol->SetRestrictedMenu(true);
    symbol->SetMenuProbe([](CQuertypeMenu* menu) {
        wxMenu& m = *menu->GetMenu();
        // The commands are translated to shape types first, as the rule is about types 1, 2 and 4
        // and not about the command numbers.
        for (int command = 16930; command <= 16936; ++command) {
            const int type = ShapeTypeFromCommand(command);
            EXPECT_EQ(m.IsEnabled(command), type == 1 || type == 2 || type == 4) << command;
        }
    });
    SendMouse(*symbol, wxEVT_RIGHT_DOWN, wxPoint(20, 20));

    // A menu command: refused by the parent, then allowed.
    auto choose = [symbol](int command) {
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(symbol);
        symbol->GetEventHandler()->ProcessEvent(event);
    };
    dialog->answer = 0;
    choose(16934);
    EXPECT_EQ(dialog->flagsSeen, 0x004);
    // The parent saw 0x004 but answered 0, so the symbol has gone back to its former flags. With
    // the answer 1 below, 0x004 stays and replaces 0x022 as a whole.
    EXPECT_EQ(symbol->GetSectionFlags(), 0x022);
    dialog->answer = 1;
    choose(16934);
    EXPECT_EQ(symbol->GetSectionFlags(), 0x004);
    EXPECT_EQ(dialog->codes.back(), QUERSYMBOL_CHANGED);
    dialogcapture::Capture(*dialog, "section-symbol-flat.png");
    dialog->Destroy();
    dialog.release();
}

// Checks the size of each strip against its table entry: 36 cells in one row, so a strip with
// 54-pixel cells is 36 * 54 = 1944 pixels wide. The ids must be consecutive for the loop to reach
// every strip.
TEST(SectionControlsWindow, PictureStripsHoldEveryCode)
{
    REQUIRE_RUNNING_PROGRAM();
    for (UINT id = IDB_SECTIONS_SMALL_1; id <= IDB_SECTIONS_LARGE_2; ++id) {
        SCOPED_TRACE(id);
        const wxBitmap strip = SectionPictureStrip(id);
        ASSERT_TRUE(strip.IsOk());
        const SSectionStrip& size = *FindSectionStrip(id);
        EXPECT_EQ(strip.GetWidth(), 36 * size.cellWidth);
        EXPECT_EQ(strip.GetHeight(), size.cellHeight);
    }
    // An id outside the strips gives an invalid bitmap.
    EXPECT_FALSE(SectionPictureStrip(11016).IsOk());
    // The large strips side by side, for a look.
    const wxBitmap first = SectionPictureStrip(IDB_SECTIONS_LARGE_1);
    const wxBitmap second = SectionPictureStrip(IDB_SECTIONS_LARGE_2);
    // One strip's width and two strips' height: the second is pasted directly below the first.
    wxImage both(first.GetWidth(), 2 * first.GetHeight());
    both.Paste(first.ConvertToImage(), 0, 0);
    both.Paste(second.ConvertToImage(), 0, first.GetHeight());
    const std::filesystem::path dir = std::filesystem::path(PROGRAM_DIR) / "screenshots";
    // SaveFile does not create folders; an existing one is left as it is.
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(both.SaveFile((dir / "section-pictures.png").string(), wxBITMAP_TYPE_PNG));
    // Cell 1 (round with a flank) has the fill colour at its centre; the
    // unused cells of the second strip stay white.
    const wxImage image = first.ConvertToImage();
    // Cells are 54 wide, so cell 1 has its centre at x = 54 + 27 = 81. White has a red value of
    // 255, so anything else means the cell is filled.
    EXPECT_NE(image.GetRed(54 + 27, 22), 255);
    const wxImage rest = second.ConvertToImage();
    // Cell 20 has its centre at x = 20 * 54 + 27 = 1107.
    EXPECT_EQ(rest.GetRed(20 * 54 + 27, 22), 255);
}
