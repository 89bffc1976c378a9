// The four property-grid items in a real grid: the spin buttons keep to the
// bound, the number texts, the pair's check, the check box in the name
// column. Picture: property-grid.png.
#include "ControlTestSupport.h"

#include "appshell/PropertyItems.h"

#include <wx/modalhook.h>
#include <wx/propgrid/editors.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace brontal;
using namespace controltest;
using guitest::Boxes;

namespace {

struct GridWindow : TestWindow {
    GridWindow() : TestWindow("Property items", wxSize(420, 300))
    {
        grid = new wxPropertyGrid(this, wxID_ANY, wxDefaultPosition, wxSize(400, 260),
                                  wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid, 1, wxEXPAND | wxALL, 8);
        SetSizer(sizer);
        Layout();
        spin = new CBoundedDoubleSpinProp("Overlap", 0.95, 0.0, 1.0, "Share of overlap");
        spin->SetRange(0.0, 1.0, 0.1);
        grid->Append(spin);
        small = new CBoundedDoubleSpinProp("Tolerance", 1e-7, 0.0, 1.0);
        small->SetDecimals(3);
        grid->Append(small);
        pair = new CBoundedNumberPairProp("Picture size", 0, 300, 0, 200);
        grid->Append(pair);
        check = new CCheckBoxProp("Show marks", false, "Marks on the surface");
        grid->Append(check);
        locked = new CCheckBoxProp("Locked option", true);
        grid->Append(locked);
        locked->Enable(false);
    }
    wxPropertyGrid* grid;
    CBoundedDoubleSpinProp* spin;
    CBoundedDoubleSpinProp* small;
    CBoundedNumberPairProp* pair;
    CCheckBoxProp* check;
    CCheckBoxProp* locked;
};

// Presses one half of the spin item's button in the grid's editor.
void PressSpin(wxPropertyGrid& grid, int half)
{
    auto* buttons = dynamic_cast<wxPGMultiButton*>(grid.GetEditorControlSecondary());
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->GetCount(), 2u);
    wxWindow* button = buttons->GetButton(unsigned(half));
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    guitest::Pump();
}

// A point of the check box in window coordinates.
wxPoint BoxPoint(wxPropertyGrid& grid, const CCheckBoxProp& item)
{
    return grid.CalcScrolledPosition(item.GetCheckRect().GetPosition() + wxPoint(2, 2));
}

} // namespace

TEST(SharedControls, PropertyGridItems)
{
    REQUIRE_RUNNING_PROGRAM();
    auto* window = new GridWindow;
    ShowModeless(*window);
    wxPropertyGrid& grid = *window->grid;
    Boxes().Clear();
    int changes = 0;
    grid.Bind(wxEVT_PG_CHANGED, [&changes](wxPropertyGridEvent&) { ++changes; });

    // The spin item goes from 0.95 to its maximum 1.0 and stays there.
    grid.SelectProperty(window->spin, false);
    guitest::Pump();
    PressSpin(grid, 1);
    EXPECT_DOUBLE_EQ(window->spin->GetValue().GetDouble(), 1.0);
    EXPECT_EQ(changes, 1) << "the grid's owner hears of the change";
    PressSpin(grid, 1);
    EXPECT_DOUBLE_EQ(window->spin->GetValue().GetDouble(), 1.0);
    EXPECT_EQ(changes, 1) << "held at the bound: no change to announce";
    PressSpin(grid, 0);
    EXPECT_NEAR(window->spin->GetValue().GetDouble(), 0.9, 1e-12);
    EXPECT_EQ(window->spin->GetValueAsString(), "0.9");
    window->spin->SetRange(0.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(window->spin->GetStep(), 0.1);

    // Typed text in the spin item's field: a word or a number beyond the
    // bounds is refused in the program's words with the range; the value
    // stays, and the toolkit shows no box of its own.
    {
        struct CToolkitBoxes : wxModalDialogHook {
            int shown = 0;
            int Enter(wxDialog*) override { return ++shown, wxID_CANCEL; }
            void Exit(wxDialog*) override {}
        } toolkit;
        toolkit.Register();
        struct Case {
            const char* typed;
            double value;
            const char* message;
        } const cases[] = {
            {"abc", 0.9, "The input is not a valid number.\nEnter a value from 0 to 1."},
            {"1.5", 0.9, "The value must not be greater than 1.\nEnter a value from 0 to 1."},
            {"0.25", 0.25, nullptr},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            Boxes().Clear();
            grid.SelectProperty(window->spin, true);
            guitest::Pump();
            auto* field = dynamic_cast<wxTextCtrl*>(grid.GetEditorControl());
            ASSERT_NE(field, nullptr);
            field->SetValue(c.typed); // as typed: the field tells the grid of each change
            guitest::Pump();
            grid.CommitChangesFromEditor();
            guitest::Pump();
            EXPECT_NEAR(window->spin->GetValue().GetDouble(), c.value, 1e-12);
            ASSERT_EQ(Boxes().GetCalls().size(), c.message ? 1u : 0u);
            if (c.message) {
                EXPECT_EQ(Boxes().GetCalls()[0].text, c.message);
                EXPECT_EQ(Boxes().GetCalls()[0].type, MB_OK | MB_ICONERROR);
            }
            EXPECT_EQ(toolkit.shown, 0) << "the toolkit's own message";
        }
        toolkit.Unregister();
        window->spin->SetValue(0.9);
        Boxes().Clear();
    }

    // Number texts: %g with decimals -1, exponent form with a trimmed mantissa.
    window->spin->SetDecimals(PROP_DECIMALS_G);
    window->spin->SetValue(0.1);
    EXPECT_EQ(window->spin->GetValueAsString(), "0.1");
    EXPECT_EQ(window->small->GetValueAsString(), "1e-07");
    window->small->SetValue(2.5);
    EXPECT_EQ(window->small->GetValueAsString(), "2.5");

    // The pair: the height out of bounds is refused with its message.
    CBoundedNumberPairProp& pair = *window->pair;
    pair.SetValueFromString("120, 80");
    EXPECT_DOUBLE_EQ(pair.GetSub(0)->GetValue().GetDouble(), 120.0);
    EXPECT_DOUBLE_EQ(pair.GetSub(1)->GetValue().GetDouble(), 80.0);
    EXPECT_EQ(pair.GetValueAsString(), "120, 80");
    EXPECT_TRUE(Boxes().GetCalls().empty());
    pair.SetValueFromString("350, 100");
    ASSERT_EQ(Boxes().GetCalls().size(), 1u);
    EXPECT_EQ(Boxes().GetCalls()[0].text, "Height value must be between 0 and 300.");
    EXPECT_DOUBLE_EQ(pair.GetSub(0)->GetValue().GetDouble(), 120.0);
    EXPECT_DOUBLE_EQ(pair.GetSub(1)->GetValue().GetDouble(), 80.0);
    pair.SetValueFromString("100, 250");
    ASSERT_EQ(Boxes().GetCalls().size(), 2u);
    EXPECT_EQ(Boxes().GetCalls()[1].text, "Width value must be between 0 and 200.");
    // A sub-item out of its bounds is refused; within them the pair follows.
    pair.GetSub(1)->SetValueFromString("201");
    ASSERT_EQ(Boxes().GetCalls().size(), 3u);
    EXPECT_EQ(Boxes().GetCalls()[2].text, "Value must be between 0 and 200.");
    grid.ChangePropertyValue(pair.GetSub(1), wxVariant(150.0));
    EXPECT_EQ(pair.GetValueAsString(), "120, 150");
    Boxes().Clear();

    // The check boxes sit in the name column once drawn.
    grid.Refresh();
    Settle();
    CCheckBoxProp& check = *window->check;
    CCheckBoxProp& locked = *window->locked;
    ASSERT_FALSE(check.GetCheckRect().IsEmpty()) << "drawn";
    EXPECT_EQ(check.GetCheckRect().width, check.GetCheckRect().height);
    EXPECT_TRUE(grid.GetPropertyRect(&check, &check).Contains(check.GetCheckRect()));
    SendMouse(grid, wxEVT_LEFT_DOWN, BoxPoint(grid, check));
    EXPECT_TRUE(check.IsChecked()) << "a click in the box toggles";
    SendMouse(grid, wxEVT_LEFT_DCLICK, BoxPoint(grid, check));
    EXPECT_FALSE(check.IsChecked()) << "a quick second click comes as the double click alone: it toggles back";
    const wxPoint nameText = BoxPoint(grid, check) + wxPoint(check.GetCheckRect().width + 30, 0);
    SendMouse(grid, wxEVT_LEFT_DOWN, nameText);
    EXPECT_FALSE(check.IsChecked()) << "a click on the name selects only";
    SendMouse(grid, wxEVT_LEFT_DCLICK, nameText);
    EXPECT_TRUE(check.IsChecked()) << "a double click on the name toggles";
    grid.SelectProperty(&check, false);
    EXPECT_TRUE(SendKey(grid, WXK_SPACE));
    EXPECT_FALSE(check.IsChecked()) << "Space toggles";
    // A disabled item keeps its value on a click in its box.
    ASSERT_FALSE(locked.GetCheckRect().IsEmpty());
    SendMouse(grid, wxEVT_LEFT_DOWN, BoxPoint(grid, locked));
    EXPECT_TRUE(locked.IsChecked());

    grid.SelectProperty(window->spin, false);
    grid.Expand(window->pair);
    Snapshot(*window, "property-grid.png");
    window->Destroy();
    guitest::Pump();
}
