// The finished-product list, the position editor's size input and the
// starting-material pages without windows.
#include "designapp/dialogs/FinishedProductLogic.h"
#include "designapp/dialogs/SectionControlsLogic.h"
#include "designapp/dialogs/StartingMaterialLogic.h"

#include "rolldesign/pass/AreaFormulas.h"
#include "rolldesign/pass/CAusgangsmaterial.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/pass/ParameterIds.h"
#include "rolldesign/pass/SectionCodes.h"

#include "geometry/core/GeoConst.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace brontal;

namespace {

constexpr double kDefaultRadius = 100.0;

// A plan that the sections build their contours in.
struct SPlan {
    CKaliberplan plan;
    SPlan()
    {
        auto stock = std::make_unique<CAusgangsmaterial>();
        stock->m_nKind = SECTION_ROUND;
        stock->m_dSize = 60.0;
        stock->m_dDensity = 7885.0;
        plan.SetStartingStock(std::move(stock));
        auto dims = std::make_unique<CWalzenabmessung>();
        dims->m_values[size_t(ROLL_GAP)] = 3.0;
        dims->m_values[size_t(ROLL_COLLAR_RADIUS)] = 3.0;
        dims->m_values[size_t(ROLL_CAP_FILLET_RADIUS)] = 5.1;
        plan.SetRollDimensionValues(std::move(dims));
    }
};

std::unique_ptr<CWalzposition> Position(double length, int code, double area, double ratio = 1.0)
{
    std::unique_ptr<CQuerschnitt> section(CreateCrossSection(code, area, ratio));
    return std::make_unique<CWalzposition>(length, 3.0, section.get());
}

// Stock, stock, then the product's own shape: lengths 10, 10, 40, 20.
class FinishedProduct : public testing::Test {
protected:
    void SetUp() override
    {
        product.AddPosition(Position(10, SECTION_ROUND, 2800));
        product.AddPosition(Position(10, SECTION_ROUND, 2800));
        product.AddPosition(Position(40, SECTION_OVAL, 1200, 2.0));
        product.AddPosition(Position(20, SECTION_ROUND, 314.159));
        product.LinkToPlan(&p.plan);
    }
    std::vector<double> Lengths() const
    {
        std::vector<double> lengths;
        for (int i = 0; i < product.GetPositionCount(); ++i)
            lengths.push_back(product.GetPosition(i)->m_dLength);
        return lengths;
    }
    double Area(int i) const { return product.GetPosition(i)->GetSection()->m_dCurrentArea; }

    SPlan p;
    CFertigprodukt product;
    CMemoryDialogControls controls;
    CFinishedProductLogic logic{controls, product, p.plan.GetStartingStock(), kDefaultRadius};
};

} // namespace

TEST_F(FinishedProduct, SplitHalvesThePositionWithTheMeanArea)
{
    logic.Init();
    EXPECT_EQ(controls.GetSelection(IDC_FP_LIST), 3); // the last line
    const double mean = (Area(2) + Area(3)) / 2.0;
    logic.Split();
    EXPECT_EQ(Lengths(), (std::vector<double>{10, 10, 40, 10, 10}));
    EXPECT_NEAR(Area(3), mean, 1e-9);
    EXPECT_EQ(product.GetPosition(3)->GetSection()->m_nFlags, SECTION_ROUND);
    EXPECT_EQ(controls.GetSelection(IDC_FP_LIST), 3);
    EXPECT_EQ(controls.GetItems(IDC_FP_LIST).size(), 5u);
    EXPECT_EQ(logic.Cancel(), 1); // a change is applied whatever closes the dialog
}

TEST_F(FinishedProduct, MirrorMakesTheProductSymmetricAboutItsLastPosition)
{
    logic.Init();
    const double stockArea = Area(0);
    logic.Mirror();
    ASSERT_EQ(product.GetPositionCount(), 7);
    // 0, 1, 2, 3, copy of 2 with the length of 3, copy of 1 with the length
    // of 2, new stock position from 0 with the length of 1.
    EXPECT_EQ(Lengths(), (std::vector<double>{10, 10, 40, 20, 20, 40, 10}));
    EXPECT_EQ(product.GetPosition(4)->GetSection()->m_nFlags, SECTION_OVAL);
    EXPECT_EQ(product.GetPosition(5)->GetSection()->m_nFlags, SECTION_ROUND);
    EXPECT_NEAR(Area(6), stockArea, 1e-9);
    EXPECT_DOUBLE_EQ(product.GetPosition(6)->m_dFilletRadius, kDefaultRadius);
    EXPECT_DOUBLE_EQ(product.GetPosition(4)->m_dFilletRadius, 3.0);
    EXPECT_EQ(controls.GetSelection(IDC_FP_LIST), 6);
}

TEST_F(FinishedProduct, ButtonsAndHintsFollowTheSelection)
{
    AfxGetLanguageStringTable().Set(IDS_FP_HINT_STOCK, "stock");
    AfxGetLanguageStringTable().Set(IDS_FP_HINT_MIRROR, "mirror");
    logic.Init();
    struct Case {
        int selection;
        bool append, remove;
        const char* hint;
    };
    const Case cases[] = {
        {0, false, false, "stock"}, {1, true, false, "stock"}, {2, true, true, "mirror"}, {3, true, true, "mirror"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        controls.SetSelection(IDC_FP_LIST, c.selection);
        logic.Command(IDC_FP_LIST, EControlEvent::SelChange);
        EXPECT_EQ(controls.IsEnabled(IDC_FP_APPEND), c.append);
        EXPECT_EQ(controls.IsEnabled(IDC_FP_INSERT), c.append);
        EXPECT_EQ(controls.IsEnabled(IDC_FP_DELETE), c.remove);
        EXPECT_EQ(controls.GetText(IDC_FP_HINT), c.hint);
    }
    // With five positions the middle one gets no hint.
    logic.Append();
    controls.SetSelection(IDC_FP_LIST, 2);
    logic.Command(IDC_FP_LIST, EControlEvent::SelChange);
    EXPECT_EQ(controls.GetText(IDC_FP_HINT), "");
}

TEST_F(FinishedProduct, StockPositionsCannotBeDeletedOthersCan)
{
    logic.Init();
    for (int selection : {0, 1}) {
        controls.SetSelection(IDC_FP_LIST, selection);
        logic.Command(IDC_FP_DELETE, EControlEvent::Clicked);
        EXPECT_EQ(product.GetPositionCount(), 4) << selection;
    }
    EXPECT_FALSE(logic.IsModified());
    EXPECT_EQ(logic.Cancel(), 0);
    // Deleting the last line selects the new last one.
    controls.SetSelection(IDC_FP_LIST, 3);
    logic.Command(IDC_FP_DELETE, EControlEvent::Clicked);
    EXPECT_EQ(Lengths(), (std::vector<double>{10, 10, 40}));
    EXPECT_EQ(controls.GetSelection(IDC_FP_LIST), 2);
    EXPECT_EQ(logic.Cancel(), 1);
}

TEST_F(FinishedProduct, AppendInsertAndCopiesOfStockPositions)
{
    logic.Init();
    controls.SetSelection(IDC_FP_LIST, 2);
    logic.Command(IDC_FP_INSERT, EControlEvent::Clicked);
    EXPECT_EQ(Lengths(), (std::vector<double>{10, 10, 40, 40, 20}));
    EXPECT_EQ(controls.GetSelection(IDC_FP_LIST), 2);
    controls.SetSelection(IDC_FP_LIST, 1);
    logic.Command(IDC_FP_APPEND, EControlEvent::Clicked);
    ASSERT_EQ(product.GetPositionCount(), 6);
    EXPECT_EQ(controls.GetSelection(IDC_FP_LIST), 5);
    // A copy of a stock position is a new position with the default radius.
    EXPECT_DOUBLE_EQ(product.GetPosition(5)->m_dFilletRadius, kDefaultRadius);
    EXPECT_DOUBLE_EQ(product.GetPosition(5)->m_dLength, 10.0);
}

TEST_F(FinishedProduct, TheLegendBelowTheTitlesSaysWhatTheSizesMeasureAndTheirTemperature)
{
    AfxGetLanguageStringTable().Set(IDS_SIZES_COLD, "Cold.");
    AfxGetLanguageStringTable().Set(IDS_SIZES_HOT, "Hot.");
    AfxGetLanguageStringTable().Set(IDS_FP_SIZE_LEGEND,
                                    "Height and width: a round's diameter; a square's or diamond's across the corners.");
    struct SCase {
        BYTE hot; // the product's flag: 1 cold sizes scaled to rolling
        const char* first;
    } cases[] = {{1, "Cold."}, {0, "Hot."}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(int(c.hot));
        product.m_bHot = c.hot;
        logic.Init();
        const std::string text = controls.GetText(IDC_FP_HEADER).GetString();
        const std::string header = ProductListHeader().GetString();
        ASSERT_EQ(text.rfind(header + "\n", 0), 0u) << text;
        // The legend's lines are no wider than the titles and read whole.
        std::string legend, line;
        std::istringstream rest(text.substr(header.size() + 1));
        while (std::getline(rest, line)) {
            EXPECT_LE(line.size(), header.size()) << line;
            legend += (legend.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(legend, std::string(c.first) + " " + AfxLoadString(IDS_FP_SIZE_LEGEND).GetString());
    }
    // The radio changes the legend with the stock positions.
    logic.Command(IDC_FP_COLD_SIZES, EControlEvent::Clicked);
    EXPECT_NE(std::string(controls.GetText(IDC_FP_HEADER).GetString()).find("\nCold."), std::string::npos);
}

TEST_F(FinishedProduct, StockKindToggleGivesTheStockPositionsTheStockSection)
{
    product.m_bHot = 1;
    logic.Init();
    EXPECT_TRUE(controls.GetCheck(IDC_FP_COLD_SIZES));
    controls.SetSelection(IDC_FP_LIST, 2);
    logic.Command(IDC_FP_COLD_SIZES, EControlEvent::Clicked); // already set: nothing
    EXPECT_FALSE(logic.IsModified());
    logic.Command(IDC_FP_HOT_SIZES, EControlEvent::Clicked);
    EXPECT_TRUE(controls.GetCheck(IDC_FP_HOT_SIZES));
    EXPECT_FALSE(controls.GetCheck(IDC_FP_COLD_SIZES));
    const double expected = p.plan.GetStartingStock()->GetCrossSection(STOCK_SIZE_LAST_PASS)->m_dCurrentArea;
    EXPECT_NEAR(Area(0), expected, 1e-9);
    EXPECT_NEAR(Area(1), expected, 1e-9);
    EXPECT_EQ(controls.GetSelection(IDC_FP_LIST), 2);
    EXPECT_EQ(logic.OK(), 1);
    EXPECT_EQ(product.m_bHot, 0);
}

TEST_F(FinishedProduct, ListLinesInFixedColumns)
{
    AfxGetLanguageStringTable().Set(IDS_FP_COLUMN_NUMBER, "No.");
    AfxGetLanguageStringTable().Set(IDS_FP_COLUMN_LENGTH, "Length");
    const std::vector<CString> lines = ProductListLines(product);
    ASSERT_EQ(lines.size(), 4u);
    const CString header = ProductListHeader();
    EXPECT_EQ(header.GetLength(), lines[0].GetLength());
    EXPECT_EQ(CString(lines[2].GetString(), 4), "  3 ");
    // The length and radius columns: "%*.1f" right-aligned in six places.
    const CString tail = lines[2].Right(13);
    EXPECT_EQ(tail, "  40.0    3.0");
    EXPECT_EQ(CString(tail.GetString(), 6), "  40.0");
}

// ---- size input ----

namespace {

struct SSizeCase {
    const char* name;
    int code;
    double area;
    double ratio;
    int kinds;
};

const SSizeCase kShapes[] = {
    {"round", SECTION_ROUND, 314.159265, 1.0, 2},   {"oval", SECTION_OVAL, 600.0, 2.0, 4},
    {"lens", SECTION_LENS, 600.0, 2.0, 4},          {"square", SECTION_SQUARE, 900.0, 1.0, 3},
    {"flat", SECTION_FLAT, 900.0, 1.0, 3},          {"box", SECTION_BOX, 600.0, 1.5, 4},
    {"diamond", SECTION_DIAMOND, 600.0, 1.5, 4},
};

} // namespace

TEST(SizeInput, InputKindsPerShape)
{
    struct Case {
        int type;
        size_t count;
    };
    for (const Case& c : {Case{1, 2}, Case{2, 3}, Case{4, 3}, Case{3, 4}, Case{5, 4}, Case{6, 4}, Case{8, 4},
                          Case{0, 0}, Case{7, 0}, Case{9, 0}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(InputKindTexts(c.type).size(), c.count);
    }
    EXPECT_EQ(InputKindTexts(1)[1], IDS_INPUT_DIAMETER);
    EXPECT_EQ(InputKindTexts(3)[3], IDS_INPUT_AREA_HEIGHT);
}

TEST(SizeInput, FormulasOfTheShapes)
{
    SPlan p;
    auto section = [&p](int code, double area, double ratio) {
        std::unique_ptr<CQuerschnitt> s(CreateCrossSection(code, area, ratio));
        s->m_pPlan = &p.plan;
        return s;
    };
    // Round by its diameter: the circle.
    auto round = section(SECTION_ROUND, 100, 1);
    EXPECT_NEAR(SizeInputOf(*round, 1, 20.0, 0.0).area, PI * 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(SizeInputOf(*round, 0, 250.0, 0.0).area, 250.0);
    // Box: width x height, the ratio width / height; by area and width the
    // height is A / w.
    auto box = section(SECTION_BOX, 100, 1.5);
    const SSizeInput wh = SizeInputOf(*box, 1, 30.0, 20.0);
    EXPECT_DOUBLE_EQ(wh.area, 600.0);
    EXPECT_DOUBLE_EQ(wh.parameter, 1.5);
    const SSizeInput aw = SizeInputOf(*box, 2, 600.0, 20.0);
    EXPECT_DOUBLE_EQ(aw.area, 600.0);
    EXPECT_NEAR(aw.parameter, 20.0 / 30.0, 1e-12);
    EXPECT_NEAR(SizeInputOf(*box, 3, 600.0, 20.0).parameter, 30.0 / 20.0, 1e-12);
    // Oval and lens by width and height: their area formulas.
    auto oval = section(SECTION_OVAL, 100, 2);
    EXPECT_DOUBLE_EQ(SizeInputOf(*oval, 1, 40.0, 20.0).area, OvalArea(20.0, 40.0));
    auto lens = section(SECTION_LENS, 100, 2);
    EXPECT_DOUBLE_EQ(SizeInputOf(*lens, 1, 40.0, 20.0).area, LensArea(20.0, 40.0, 0.0));
    EXPECT_DOUBLE_EQ(SizeInputOf(*lens, 1, 40.0, 20.0).parameter, 2.0);
    // Diamond by width and height takes the larger as the width.
    auto diamond = section(SECTION_DIAMOND, 100, 1.5);
    const SSizeInput d1 = SizeInputOf(*diamond, 1, 20.0, 30.0);
    EXPECT_DOUBLE_EQ(d1.area, diamond->SolveDiamondArea(20.0, 30.0));
    EXPECT_DOUBLE_EQ(d1.parameter, 1.5);
    // Square and flat: side and diagonal through the square relations.
    auto square = section(SECTION_SQUARE, 100, 1);
    EXPECT_DOUBLE_EQ(SizeInputOf(*square, 1, 30.0, 0.0).area, square->AreaForSide(30.0, 0));
    EXPECT_DOUBLE_EQ(SizeInputOf(*square, 2, 40.0, 0.0).area, square->AreaForDiagonal(40.0, 0));
}

TEST(SizeInput, WhatTheEditsShowReadsBackToTheSection)
{
    // For every shape and kind: the values shown, taken again, give the
    // section's area and (for the shapes with spread) its ratio.
    SPlan p;
    for (const SSizeCase& c : kShapes) {
        for (int kind = 0; kind < c.kinds; ++kind) {
            SCOPED_TRACE(testing::Message() << c.name << " kind " << kind);
            std::unique_ptr<CQuerschnitt> s(CreateCrossSection(c.code, c.area, c.ratio));
            s->m_pPlan = &p.plan;
            ASSERT_EQ(s->FitContour(), 1);
            const SSizeValues shown = SizeValuesOf(*s, kind);
            EXPECT_EQ(shown.second, HasSpread(c.code) && kind > 0);
            const SSizeInput back = SizeInputOf(*s, kind, shown.value1, shown.value2);
            // A flat shows its secondary extent for kind 2 and takes it
            // back as a diagonal: the two differ, so only the shown side
            // (kind 1) reads back.
            if (c.code != SECTION_FLAT || kind != 2) {
                EXPECT_NEAR(back.area, s->m_dCurrentArea, 0.01 * s->m_dCurrentArea);
            }
            // The lens's height comes from the lens formula without the
            // roll gap, so its width over height is not the ratio of the
            // fitted lens; its area reads back.
            if (HasSpread(c.code) && kind > 0 && c.code != SECTION_LENS) {
                EXPECT_NEAR(back.parameter, s->m_dRatio, 0.02 * s->m_dRatio);
            }
        }
    }
}

// ---- the position editor ----

TEST_F(FinishedProduct, LensShowsTwoValuesWithKindOneAndOneWithKindZero)
{
    CEditPositionLogic editor(controls, &product, 2, kDefaultRadius);
    product.ReplacePosition(2, Position(40, SECTION_LENS, 1200, 2.0));
    product.LinkToPlan(&p.plan);
    ASSERT_TRUE(editor.Init());
    EXPECT_FALSE(editor.ShowsSecondValue()); // lens starts with kind 0
    EXPECT_TRUE(controls.IsEnabled(IDC_EP_VALUE1));
    EXPECT_FALSE(controls.IsEnabled(IDC_EP_VALUE2));
    EXPECT_EQ(controls.GetItems(IDC_EP_INPUT_KIND).size(), 4u);
    controls.SetSelection(IDC_EP_INPUT_KIND, 1);
    editor.Command(IDC_EP_INPUT_KIND, EControlEvent::SelChange);
    EXPECT_TRUE(editor.ShowsSecondValue());
    EXPECT_TRUE(controls.IsEnabled(IDC_EP_VALUE2));
    EXPECT_EQ(editor.GetInputKind(SECTION_LENS), 1);
    controls.SetSelection(IDC_EP_INPUT_KIND, 0);
    editor.Command(IDC_EP_INPUT_KIND, EControlEvent::SelChange);
    EXPECT_FALSE(editor.ShowsSecondValue());
    EXPECT_FALSE(editor.IsModified());
}

TEST_F(FinishedProduct, EditorNavigatesWithWriteBackAndEnablesByPosition)
{
    CEditPositionLogic editor(controls, &product, 0, kDefaultRadius);
    ASSERT_TRUE(editor.Init());
    // Position 0: nothing but navigation forward.
    EXPECT_FALSE(controls.IsEnabled(IDC_EP_LENGTH));
    EXPECT_FALSE(controls.IsEnabled(IDC_EP_FIRST));
    EXPECT_TRUE(controls.IsEnabled(IDC_EP_NEXT));
    editor.Command(IDC_EP_NEXT, EControlEvent::Clicked);
    EXPECT_EQ(editor.GetIndex(), 1);
    EXPECT_TRUE(controls.IsEnabled(IDC_EP_LENGTH));
    EXPECT_FALSE(controls.IsEnabled(IDC_EP_VALUE1));
    editor.Command(IDC_EP_LAST, EControlEvent::Clicked);
    EXPECT_EQ(editor.GetIndex(), 3);
    EXPECT_FALSE(controls.IsEnabled(IDC_EP_NEXT));
    // A new length (round by area, kind 0 by default is the diameter).
    controls.Type(IDC_EP_LENGTH, "25");
    editor.Command(IDC_EP_LENGTH, EControlEvent::KillFocus);
    EXPECT_TRUE(editor.IsModified());
    EXPECT_DOUBLE_EQ(editor.Working().m_dLength, 25.0);
    EXPECT_DOUBLE_EQ(product.GetPosition(3)->m_dLength, 20.0); // not yet written back
    editor.Command(IDC_EP_FIRST, EControlEvent::Clicked);
    EXPECT_DOUBLE_EQ(product.GetPosition(3)->m_dLength, 25.0);
    EXPECT_EQ(editor.OK(), 1);
}

TEST_F(FinishedProduct, EditorTakesTheDiameterOfARound)
{
    CEditPositionLogic editor(controls, &product, 3, kDefaultRadius);
    ASSERT_TRUE(editor.Init());
    EXPECT_EQ(editor.GetInputKind(SECTION_ROUND), 1); // round starts with the diameter
    EXPECT_EQ(controls.GetSelection(IDC_EP_INPUT_KIND), 1);
    controls.Type(IDC_EP_VALUE1, "30");
    editor.Command(IDC_EP_VALUE1, EControlEvent::KillFocus);
    EXPECT_NEAR(editor.Working().GetSection()->m_dCurrentArea, PI * 225.0, 1e-6);
    EXPECT_EQ(editor.Cancel(), 1);
    // Cancel drops the working copy: the product keeps its position.
    EXPECT_NEAR(Area(3), 314.159, 1e-9);
}

// A shape change takes no size input unless value 1 or 2 was typed: the
// position keeps its area whatever the new shape's edits would show.
TEST_F(FinishedProduct, ShapeChangeKeepsTheArea)
{
    for (int shape : {SECTION_OVAL, SECTION_LENS, SECTION_SQUARE, SECTION_FLAT, SECTION_BOX, SECTION_DIAMOND}) {
        SCOPED_TRACE(testing::Message() << "shape " << shape);
        CMemoryDialogControls c;
        CEditPositionLogic editor(c, &product, 3, kDefaultRadius);
        ASSERT_TRUE(editor.Init());
        ASSERT_NEAR(editor.Working().GetSection()->m_dCurrentArea, 314.159, 1e-9);
        ASSERT_TRUE(editor.ShapeChosen(shape));
        EXPECT_EQ(SectionType(editor.GetFlags()), shape);
        EXPECT_EQ(SectionType(editor.Working().GetSection()->m_nFlags), shape);
        EXPECT_NEAR(editor.Working().GetSection()->m_dCurrentArea, 314.159, 1e-6);
        EXPECT_TRUE(editor.IsModified());
    }
    // A typed diameter is taken when its edit is left; the shape chosen
    // afterwards keeps that area.
    CEditPositionLogic editor(controls, &product, 3, kDefaultRadius);
    ASSERT_TRUE(editor.Init());
    controls.Type(IDC_EP_VALUE1, "30");
    editor.Command(IDC_EP_VALUE1, EControlEvent::KillFocus);
    ASSERT_TRUE(editor.ShapeChosen(SECTION_LENS));
    EXPECT_NEAR(editor.Working().GetSection()->m_dCurrentArea, PI * 225.0, 1e-6);
}

TEST_F(FinishedProduct, SideOptionsOfASquare)
{
    product.ReplacePosition(2, Position(40, SECTION_SQUARE, 900));
    product.LinkToPlan(&p.plan);
    CEditPositionLogic editor(controls, &product, 2, kDefaultRadius);
    ASSERT_TRUE(editor.Init());
    editor.SetTab(1);
    EXPECT_TRUE(controls.IsEnabled(IDC_EP_SIDE_OPTION_FIRST + 3));
    EXPECT_FALSE(controls.IsEnabled(IDC_EP_PARAM_1)); // no side bit yet
    // Option 3 of the first side: its bit, and all five parameters.
    controls.ClickRadio({4117, 4118, 4119, 4120, 4121}, IDC_EP_SIDE_OPTION_FIRST + 3);
    editor.Command(IDC_EP_SIDE_OPTION_FIRST + 3, EControlEvent::Clicked);
    EXPECT_EQ(editor.GetFlags() & 0x180, 0x080);
    for (int id : {IDC_EP_PARAM_1, IDC_EP_PARAM_2, IDC_EP_PARAM_3, IDC_EP_PARAM_4, IDC_EP_PARAM_5})
        EXPECT_TRUE(controls.IsEnabled(id)) << id;
    EXPECT_EQ(editor.GetSidePicture(), 3);
    EXPECT_EQ(editor.Working().GetSection()->GetSideOption(9), 3);
    EXPECT_TRUE(editor.IsModified());
    // The second side: option 0 there, picture 5, option 4 enables only
    // the radius.
    editor.Command(IDC_EP_SIDE_BUTTON, EControlEvent::Clicked);
    EXPECT_EQ(editor.GetSide(), 1);
    EXPECT_EQ(editor.GetSidePicture(), 5);
    controls.ClickRadio({4117, 4118, 4119, 4120, 4121}, IDC_EP_SIDE_OPTION_FIRST + 4);
    editor.Command(IDC_EP_SIDE_OPTION_FIRST + 4, EControlEvent::Clicked);
    EXPECT_EQ(editor.GetFlags() & 0x180, 0x180);
    EXPECT_EQ(editor.GetSidePicture(), -1); // no picture for option 4 of the second side
    EXPECT_TRUE(controls.IsEnabled(IDC_EP_PARAM_4));
    EXPECT_FALSE(controls.IsEnabled(IDC_EP_PARAM_1));
}

TEST(FinishedProductEditor, NoProductEndsAtOnce)
{
    CMemoryDialogControls controls;
    CEditPositionLogic editor(controls, nullptr, 0, kDefaultRadius);
    EXPECT_FALSE(editor.Init());
}

// ---- starting material ----

TEST(StartingMaterial, MassText)
{
    // 7885 x 2827.43 x 1e-6 for round 60; square: s x s x the factor.
    EXPECT_EQ(StockMassText(SECTION_ROUND, 60.0, 7885.0, 0.9816825), "22.2943");
    EXPECT_EQ(StockMassText(SECTION_SQUARE, 150.0, 7885.0, 0.9816825), "174.163");
}

TEST(StartingMaterial, EffectivePagePresets)
{
    CAusgangsmaterial stock;
    stock.m_nKind = SECTION_SQUARE;
    stock.m_dSize = 150.0;
    stock.m_dDensity = 7885.0;
    stock.m_dAreaFactor = 0.9816825;
    SStockSheetState state{stock};
    CMemoryDialogControls controls;
    CStockEffectivePageLogic page(controls, state);
    page.Init();
    EXPECT_EQ(controls.GetSelection(IDC_STOCK_PRESET), 1);
    EXPECT_EQ(controls.GetText(IDC_STOCK_MASS), "174.163");
    // Preset 2 puts its factor into the edit.
    controls.SetSelection(IDC_STOCK_PRESET, 2);
    page.Command(IDC_STOCK_PRESET, EControlEvent::SelChange);
    EXPECT_DOUBLE_EQ(controls.FloatEdit(IDC_STOCK_AREA_FACTOR).GetValue(), 0.995101);
    EXPECT_TRUE(state.modified);
    // Typed factors select their preset, or "other".
    struct Case {
        const char* typed;
        int item;
    };
    for (const Case& c : {Case{"0.9816", 1}, Case{"0.95", 3}, Case{"0.9683", 0}}) {
        SCOPED_TRACE(c.typed);
        controls.Type(IDC_STOCK_AREA_FACTOR, c.typed);
        page.Command(IDC_STOCK_AREA_FACTOR, EControlEvent::KillFocus);
        EXPECT_EQ(controls.GetSelection(IDC_STOCK_PRESET), c.item);
    }
    // "Other" changes nothing; leaving the page stores the factor.
    controls.SetSelection(IDC_STOCK_PRESET, 3);
    page.Command(IDC_STOCK_PRESET, EControlEvent::SelChange);
    EXPECT_DOUBLE_EQ(controls.FloatEdit(IDC_STOCK_AREA_FACTOR).GetValue(), 0.9683);
    EXPECT_TRUE(page.KillActive());
    EXPECT_DOUBLE_EQ(stock.m_dAreaFactor, 0.9683);
}

TEST(StartingMaterial, SizePageTakesItsValuesWhenLeft)
{
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CAusgangsmaterial stock;
    stock.m_nKind = SECTION_ROUND;
    stock.m_dSize = 60.0;
    stock.m_dDensity = 7885.0;
    stock.SetParameters(0.015, 0.0015, 0.1);
    SStockSheetState state{stock};
    CMemoryDialogControls controls;
    CStockSizePageLogic page(controls, state);
    int shown = 0;
    page.showKind = [&shown](int kind) { shown = kind; };
    page.Init();
    EXPECT_EQ(shown, SECTION_ROUND);
    EXPECT_EQ(controls.GetText(IDC_STOCK_EXPANSION), "1.50");
    EXPECT_EQ(controls.GetText(IDC_STOCK_SECOND_COEFFICIENT), "0.15");
    // Unchanged: nothing is marked.
    EXPECT_TRUE(page.KillActive());
    EXPECT_FALSE(state.modified);
    // A square billet of 150.
    page.KindChosen(SECTION_SQUARE);
    controls.Type(IDC_STOCK_SIZE, "150");
    controls.Type(IDC_STOCK_EXPANSION, "1.2");
    EXPECT_TRUE(page.KillActive());
    EXPECT_TRUE(state.modified);
    EXPECT_EQ(stock.m_nKind, SECTION_SQUARE);
    EXPECT_DOUBLE_EQ(stock.m_dSize, 150.0);
    double expansion = 0.0, second = 0.0, radius = 0.0;
    stock.GetParameters(expansion, second, radius);
    EXPECT_DOUBLE_EQ(expansion, 0.012);
    // A size out of range keeps the page up and the stock as it was.
    controls.Type(IDC_STOCK_SIZE, "2");
    EXPECT_FALSE(page.KillActive());
    EXPECT_DOUBLE_EQ(stock.m_dSize, 150.0);
    EXPECT_EQ(boxes.GetCalls().size(), 1u);
    controls.SetCheck(IDC_STOCK_SAVE_DEFAULTS, true);
    page.OK();
    EXPECT_TRUE(state.saveAsDefaults);
}
