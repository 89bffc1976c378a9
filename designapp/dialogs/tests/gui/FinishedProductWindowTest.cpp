// The finished-product dialogs and the starting-material sheet as windows,
// shown modeless over the main window and driven through their controls.
#include "designapp/tests/gui/controls/ControlTestSupport.h"
#include "designapp/dialogs/tests/gui/DialogCapture.h"

#include "designapp/dialogs/CDlgAusgangsmat.h"
#include "designapp/dialogs/CDlgFertigprodukt.h"
#include "designapp/dialogs/SectionControls.h"

#include "rolldesign/pass/CAusgangsmaterial.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/pass/SectionCodes.h"

#include "geometry/core/GeoConst.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

using namespace brontal;
using namespace controltest;

namespace {

// The plan and finished product that the product tests work on. The plan is declared before the
// product that is linked to it, so it is destroyed after the product.
struct SProductPlan {
    CKaliberplan plan;
    CFertigprodukt product;
    SProductPlan()
    {
        auto stock = std::make_unique<CAusgangsmaterial>();
        stock->m_nKind = SECTION_SQUARE;
        stock->m_dSize = 150.0;
        stock->m_dDensity = 7885.0;
        plan.SetStartingStock(std::move(stock));
        auto dims = std::make_unique<CWalzenabmessung>();
        dims->m_values[size_t(ROLL_GAP)] = 3.0;
        dims->m_values[size_t(ROLL_COLLAR_RADIUS)] = 3.0;
        dims->m_values[size_t(ROLL_CAP_FILLET_RADIUS)] = 5.1;
        plan.SetRollDimensionValues(std::move(dims));
        auto add = [this](double length, int code, double area, double ratio) {
            // The section belongs to s and is deleted when the lambda returns, just after the
            // position has been built from its pointer.
            std::unique_ptr<CQuerschnitt> s(CreateCrossSection(code, area, ratio));
            product.AddPosition(std::make_unique<CWalzposition>(length, 3.0, s.get()));
        };
        // The tests address these positions by index: 2 is the lens and 3 the round. An area of
        // 250 makes the round about 17.8 mm in diameter, so the later entries of 25 and 20 are
        // real changes.
        add(10, SECTION_SQUARE, 22000, 1);
        add(10, SECTION_SQUARE, 22000, 1);
        add(40, SECTION_LENS, 600, 2.0);
        add(20, SECTION_ROUND, 250.0, 1);
        product.LinkToPlan(&plan);
    }
};

// Enters a value as a user would who types it and then leaves the field. A missing control ends
// only this helper, not the calling test, because a gtest ASSERT returns from the function it
// stands in.
void TypeInto(wxWindow& parent, int id, const char* text)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(parent.FindWindow(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->SetFocus();
    // ChangeValue sends no text event and leaves the field unmodified, so the modified mark is set
    // by hand.
    edit->ChangeValue(text);
    edit->MarkDirty();
    // The loss of focus is sent directly to the field. The handlers have therefore run when the
    // helper returns, without waiting for the window system to move the focus.
    wxFocusEvent lost(wxEVT_KILL_FOCUS, id);
    lost.SetEventObject(edit);
    edit->ProcessWindowEvent(lost);
}

void Click(wxWindow& parent, int id)
{
    wxWindow* button = parent.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    // The event is processed synchronously, so the caller can check the result on its next line.
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(button);
    button->ProcessWindowEvent(e);
}

void ClickListRadio(wxWindow& parent, int id)
{
    auto* radio = dynamic_cast<wxRadioButton*>(parent.FindWindow(id));
    ASSERT_NE(radio, nullptr) << id;
    // SetValue changes the button but sends no event, so the dialog learns of the choice through
    // the event built below.
    radio->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, id);
    e.SetEventObject(radio);
    e.SetInt(1);
    radio->ProcessWindowEvent(e);
}

void Choose(wxWindow& parent, int id, int index)
{
    auto* choice = dynamic_cast<wxChoice*>(parent.FindWindow(id));
    ASSERT_NE(choice, nullptr) << id;
    // As with the radio button, a selection set by program raises no event. The index is put into
    // the event as well, as it is in a real choice event.
    choice->SetSelection(index);
    wxCommandEvent e(wxEVT_CHOICE, id);
    e.SetEventObject(choice);
    e.SetInt(index);
    choice->ProcessWindowEvent(e);
}

} // namespace

TEST(FinishedProductWindow, ListSplitsAndEndsWithTheChange)
{
    REQUIRE_RUNNING_PROGRAM();
    SProductPlan p;
    CDlgFertigprodukt dialog(MainWindow(), p.product, p.plan.GetStartingStock());
    ASSERT_TRUE(dialog.IsLoaded());
    dialog.OnInitDialog();
    auto* list = dynamic_cast<wxListBox*>(dialog.FindWindow(IDC_FP_LIST));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 4u);
    // The dialog opens with the last of the four positions selected.
    EXPECT_EQ(list->GetSelection(), 3);
    EXPECT_TRUE(list->GetFont().IsFixedWidth());
    dialogcapture::Capture(dialog, "finished-product-list.png");
    Click(dialog, IDC_FP_SPLIT);
    EXPECT_EQ(list->GetCount(), 5u);
    // The split is in the product itself before the dialog is closed, which is why Cancel below
    // answers 1 and not 0.
    EXPECT_EQ(p.product.GetPositionCount(), 5);
    dialog.PressCancel();
    EXPECT_EQ(dialog.GetReturnCode(), 1);
}

// The list stays open while a position is edited and is refilled after it;
// the stock kind chosen before the editor opened is kept and stored by OK.
TEST(FinishedProductWindow, ListStaysOpenAndIsRefilledAfterAnEdit)
{
    REQUIRE_RUNNING_PROGRAM();
    SProductPlan p;
    // Read from the product instead of assumed, so the test picks the opposite radio button
    // whichever state a new product starts in.
    const bool hotBefore = p.product.m_bHot != 0;
    CDlgFertigprodukt dialog(MainWindow(), p.product, p.plan.GetStartingStock());
    ASSERT_TRUE(dialog.IsLoaded());
    dialog.OnInitDialog();
    dialogcapture::ShowInFront(dialog);
    auto* list = dynamic_cast<wxListBox*>(dialog.FindWindow(IDC_FP_LIST));
    ASSERT_NE(list, nullptr);
    // Cold/hot toggled first, then the last position edited.
    ClickListRadio(dialog, hotBefore ? IDC_FP_HOT_SIZES : IDC_FP_COLD_SIZES);
    // The dialog's own state has changed here. The product's flag is compared after OK.
    ASSERT_EQ(dialog.Logic().GetDimensionState(), !hotBefore);
    const wxString lineBefore = list->GetString(3);
    bool listShownDuringEdit = false;
    // Stands in for the modal run of the position editor: the test prepares, shows, fills and
    // closes the editor itself and hands its return code back to the list dialog. An editor that
    // cannot be initialised counts as cancelled with 0.
    dialog.runEditor = [&](CDlgEditFertigProd& editor) {
        if (!editor.OnInitDialog())
            return 0;
        editor.Fit();
        dialogcapture::ShowInFront(editor);
        // Noted here and checked after the click, since the editor exists only during this
        // callback.
        listShownDuringEdit = dialog.IsShown();
        dialogcapture::Capture(editor, "finished-product-editor-over-list.png");
        TypeInto(editor, IDC_EP_VALUE1, "25");
        editor.PressOK();
        return editor.GetReturnCode();
    };
    // SetSelection sends no event, so the edit command has to work from the list's current
    // selection.
    list->SetSelection(3);
    Click(dialog, IDC_FP_EDIT);
    EXPECT_TRUE(listShownDuringEdit);
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_NE(list->GetString(3), lineBefore);
    EXPECT_NE(list->GetString(3).Find(" 25.0"), wxNOT_FOUND) << list->GetString(3);
    // Refilling the list must not lose the selection, or the next command would act on another
    // position.
    EXPECT_EQ(list->GetSelection(), 3);
    EXPECT_EQ(dialog.Logic().GetDimensionState(), !hotBefore);
    // The logic and the radio button are checked separately, because a refill could reset the
    // control while the state behind it stays right.
    auto* chosen = dynamic_cast<wxRadioButton*>(dialog.FindWindow(hotBefore ? IDC_FP_HOT_SIZES : IDC_FP_COLD_SIZES));
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->GetValue());
    dialogcapture::Capture(dialog, "finished-product-list-after-edit.png");
    dialog.PressOK();
    EXPECT_EQ(dialog.GetReturnCode(), 1);
    EXPECT_EQ(p.product.m_bHot != 0, !hotBefore);
    // A round of 25 mm has an area of PI * 625 / 4, about 490.9.
    EXPECT_NEAR(p.product.GetPosition(3)->GetSection()->m_dCurrentArea, PI * 25.0 * 25.0 / 4.0, 1e-6);
}

TEST(FinishedProductWindow, PositionEditorShowsALensWithItsPreviewOnBothTabs)
{
    REQUIRE_RUNNING_PROGRAM();
    SProductPlan p;
    // Opened on index 2, the lens, so that the symbol and the second size field have something to
    // show.
    CDlgEditFertigProd dialog(MainWindow(), &p.product, 2, 100.0);
    ASSERT_TRUE(dialog.IsLoaded());
    ASSERT_NE(dialog.Preview(), nullptr);
    ASSERT_NE(dialog.Symbol(), nullptr);
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.Fit();
    Choose(dialog, IDC_EP_INPUT_KIND, 1); // width and height
    EXPECT_TRUE(dialog.FindWindow(IDC_EP_VALUE2)->IsEnabled());
    dialogcapture::Capture(dialog, "finished-product-position-size.png");
    // Checked after the picture is taken, because Capture waits until the window has been painted.
    EXPECT_TRUE(dialog.Preview()->GetLastPaint().drawn);
    EXPECT_EQ(dialog.Symbol()->GetSectionFlags(), SECTION_LENS);
    dialog.ShowTab(1);
    EXPECT_EQ(dialog.Logic().GetTab(), 1);
    Click(dialog, IDC_EP_SIDE_BUTTON);
    EXPECT_EQ(dialog.Logic().GetSide(), 1);
    EXPECT_EQ(dialog.FindWindow(IDC_EP_SIDE_LABEL)->GetLabel(), PackText(IDS_FP_SECOND_SIDE));
    dialogcapture::Capture(dialog, "finished-product-position-sides.png");

    // The last position: a round of 20 mm diameter.
    dialog.ShowTab(0);
    Click(dialog, IDC_EP_LAST);
    // The editor moved from position 2 to 3 without being closed.
    EXPECT_EQ(dialog.Logic().GetIndex(), 3);
    TypeInto(dialog, IDC_EP_VALUE1, "20");
    // The entry reaches the working position at once, and the product is compared after OK. A
    // diameter of 20 gives PI * 400 / 4, which is PI * 100.
    EXPECT_NEAR(dialog.Logic().Working().GetSection()->m_dCurrentArea, PI * 100.0, 1e-6);
    dialog.PressOK();
    EXPECT_EQ(dialog.GetReturnCode(), 1);
    EXPECT_NEAR(p.product.GetPosition(3)->GetSection()->m_dCurrentArea, PI * 100.0, 1e-6);
}

TEST(FinishedProductWindow, DefaultsDialog)
{
    REQUIRE_RUNNING_PROGRAM();
    CDlgFPStandard dialog(MainWindow());
    ASSERT_TRUE(dialog.IsLoaded());
    dialog.OnInitDialog();
    dialog.Fit();
    dialogcapture::Capture(dialog, "finished-product-defaults.png");
    dialog.PressCancel();
    // Cancel without a change answers 0, unlike the list dialog above after its split.
    EXPECT_EQ(dialog.GetReturnCode(), 0);
}

TEST(StartingMaterialWindow, SquareBilletOf150)
{
    REQUIRE_RUNNING_PROGRAM();
    CRecordingMessageBoxService boxes;
    // Declared after boxes, so the scope ends before the recorder it refers to is destroyed.
    CMessageBoxServiceScope scope(boxes);
    CAusgangsmaterial stock;
    // The stock starts as a round of 60, so both the shape and the size must be changed by the
    // sheet to reach the square of 150.
    stock.m_nKind = SECTION_ROUND;
    stock.m_dSize = 60.0;
    stock.m_dDensity = 7885.0;
    stock.m_dAreaFactor = 0.9816825;
    CDlgAusgangsmat sheet(MainWindow(), stock);
    ASSERT_TRUE(sheet.GetPage(CDlgAusgangsmat::PAGE_SIZE).IsLoaded());
    ASSERT_TRUE(sheet.GetPage(CDlgAusgangsmat::PAGE_EFFECTIVE).IsLoaded());
    sheet.Prepare();
    dialogcapture::ShowInFront(sheet);
    CQuerSymbol* symbol = sheet.Symbol();
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetSectionFlags(), SECTION_ROUND);
    // The square from the symbol's menu, then the size.
    wxCommandEvent square(wxEVT_MENU, 16933);
    square.SetEventObject(symbol);
    symbol->GetEventHandler()->ProcessEvent(square);
    EXPECT_EQ(symbol->GetSectionFlags(), SECTION_SQUARE);
    EXPECT_EQ(sheet.SizeLogic().GetKind(), SECTION_SQUARE);
    // Flat is no stock shape: refused.
    wxCommandEvent flat(wxEVT_MENU, 16934);
    flat.SetEventObject(symbol);
    symbol->GetEventHandler()->ProcessEvent(flat);
    // The symbol keeps the square chosen before instead of falling back to the round it started
    // with.
    EXPECT_EQ(symbol->GetSectionFlags(), SECTION_SQUARE);
    CSheetPage& size = sheet.GetPage(CDlgAusgangsmat::PAGE_SIZE);
    TypeInto(size, IDC_STOCK_SIZE, "150");
    dialogcapture::Capture(sheet, "starting-material-size.png");
    ASSERT_TRUE(sheet.SetActivePage(CDlgAusgangsmat::PAGE_EFFECTIVE));
    // Changing the page already stores the size in the stock, before OK, and the effective page
    // calculates from it.
    EXPECT_EQ(stock.m_dSize, 150.0);
    CSheetPage& effective = sheet.GetPage(CDlgAusgangsmat::PAGE_EFFECTIVE);
    // 150 mm squared is 0.0225 square metres. Times the density 7885 and the area factor 0.9816825
    // this gives 174.163, the mass of one metre.
    EXPECT_EQ(effective.FindWindow(IDC_STOCK_MASS)->GetLabel(), "174.163");
    dialogcapture::Capture(sheet, "starting-material-effective.png");
    sheet.PressOK();
    EXPECT_EQ(sheet.GetReturnCode(), IDOK);
    EXPECT_TRUE(sheet.IsModified());
    EXPECT_EQ(stock.m_nKind, SECTION_SQUARE);
    // The refused flat shape was turned down without a message box.
    EXPECT_TRUE(boxes.GetCalls().empty());
}
