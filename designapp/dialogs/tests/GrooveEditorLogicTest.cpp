// The groove editor's rules without windows: the editor runs over controls
// held in memory on a working copy of a calculated round plan.
#include "designapp/dialogs/GrooveEditorLogic.h"
#include "designapp/dialogs/GrooveListCtrl.h"
#include "designapp/dialogs/tests/GroovePlanFixture.h"

#include "rolldesign/pass/ShapeNames.h"

#include "appshell/NumberEditLogic.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

using namespace brontal;
using groove_test::PlanBytes;
using groove_test::RoundPlan;

namespace {

// For values compared with the plan itself, which keeps them unrounded.
constexpr double kTolerance = 1e-9;
// An edit rounds to one decimal, so the value read from it can differ from the plan's by up to
// half of 0.1.
constexpr double kShownTolerance = 0.05; // one decimal shown

// Holds an editor together with what it works on. The editor changes the working copy, and the
// document takes the changes over when they are applied, so tests compare the two to see how far a
// change has gone. The controls, window and message boxes record what the editor shows. The editor
// is declared after the plans it refers to and is therefore destroyed before them.
class GrooveEditor : public testing::Test {
protected:
    void SetUp() override
    {
        // The string table is shared by the whole process and some tests overwrite entries in it.
        // The copy taken here is put back in TearDown, so that no text leaks into other tests.
        m_saved = AfxGetLanguageStringTable();
        ASSERT_TRUE(AfxGetLanguageStringTable().LoadPack(PACKS_SOURCE_DIR "/English30"));
        LoadShapeNames();
        // What the editor remembers (cell, page, view, parameter) outlives it, so it is cleared
        // before and after a test. Otherwise a test would start on the cell or page that the
        // previous one left.
        GrooveEditorMemory() = SGrooveEditorMemory{};
    }
    void TearDown() override
    {
        GrooveEditorMemory() = SGrooveEditorMemory{};
        AfxGetLanguageStringTable() = m_saved;
    }

    // Opens the editor on a plan of n passes whose positions from 2 on have
    // the given area fractions.
    void Open(int passes, const std::vector<double>& fractions, int coupled = 0)
    {
        document = RoundPlan(passes, fractions, coupled);
        ASSERT_NE(document, nullptr);
        // A copy of its own, so that the document stays as calculated until Apply and can serve as
        // the reference for "not yet applied".
        working = std::make_unique<CKaliberplan>(*document);
        working->Clear3DGroups();
        editor = std::make_unique<CGrooveEditorLogic>(controls, window, *document, *working);
        // Fixed numbers instead of measured ones keep the layout independent of the machine's
        // fonts. The cell heights expected further down are built from the font height of 13.
        SGrooveListMetrics metrics;
        metrics.fontHeight = 13;
        metrics.nameWidth = 60;
        metrics.clientWidth = 400;
        metrics.clientHeight = 300;
        editor->Init("Position %d", metrics);
    }
    // Four passes and the stock give five columns; the four fractions belong to positions 2 to 5,
    // which makes six positions with 0 and 1. Positions 2, 3 and 5 get the same fraction on
    // purpose: the copy test needs positions that share a section.
    void Open46() { Open(4, {0.5, 0.5, 0.4, 0.5}); }

    // Goes through the list item, as a click in the list would. Items run along the passes first:
    // with five columns, pass 2 at position 2 is item 2 * 5 + 2 = 12.
    void SelectCell(int pass, int position) { editor->SetCellFromSelection(editor->List().ItemOf(pass, position)); }
    // The value is taken when the edit loses the focus, not while typing. The text has one
    // decimal, so a value such as 2.55 would not arrive exactly; callers pass values that fit.
    void Type(int edit, double value)
    {
        CString text;
        text.Format("%.1f", value);
        controls.Type(edit, text);
        editor->OnEditKillFocus(edit);
    }
    // The control's state is set before the editor is told, because the notification carries just
    // the control's id and not the new state.
    void Click(int check, bool state)
    {
        controls.SetCheck(check, state);
        editor->OnCheck(check);
    }

    CMemoryDialogControls controls;
    CMemoryGrooveWindow window;
    CRecordingMessageBoxService boxes;
    // Routes message boxes and beeps to the recorder for as long as the fixture lives. It has to
    // follow boxes in this order: it refers to boxes and must be destroyed first.
    CMessageBoxServiceScope scope{boxes};
    std::unique_ptr<CKaliberplan> document;
    std::unique_ptr<CKaliberplan> working;
    std::unique_ptr<CGrooveEditorLogic> editor;

private:
    CStringTable m_saved;
};

// ---- the editor ----

TEST_F(GrooveEditor, TabsFollowTheCoupledPassesAndARememberedCoupledPageFallsBack)
{
    // The remembered page exists just for plans with coupled passes. This plan has none, so the
    // editor must open on the reduction page instead of a tab that is not there.
    GrooveEditorMemory().page = PAGE_COUPLED;
    Open46();
    EXPECT_EQ(editor->Tabs(), (std::vector<int>{12060, 12061, 12062, 12063, 12064}));
    EXPECT_EQ(editor->Page(), PAGE_REDUCTION);
    EXPECT_EQ(window.selectedTab, PAGE_REDUCTION);

    // Set again, so that the second editor starts from the same remembered page whatever the first
    // one stored.
    GrooveEditorMemory().page = PAGE_COUPLED;
    Open(5, {0.5, 0.4, 0.3}, 3);
    EXPECT_EQ(editor->Coupled(), 3);
    EXPECT_EQ(editor->Tabs(), (std::vector<int>{12065, 12060, 12061, 12062, 12063, 12064}));
    EXPECT_EQ(editor->Page(), PAGE_COUPLED);
}

TEST_F(GrooveEditor, ApplyThenOkWithoutFurtherChangeAnswersZeroAndTheDocumentKeepsTheAppliedPlan)
{
    Open46();
    // The stock row is enough here: the reduction page shows the passes of a position side by
    // side, so the position decides what is edited and the pass comes from the edit's index.
    SelectCell(0, 2);
    const double before = document->GetPosition(2, 2)->m_dReduction;
    Type(IDC_RED_EDIT_FIRST + 1, 20.0); // pass 2 at position 2
    ASSERT_TRUE(editor->IsModified());
    EXPECT_TRUE(controls.IsEnabled(IDC_GROOVE_APPLY));
    EXPECT_NEAR(working->GetPosition(2, 2)->m_dReduction, 0.2, kTolerance);
    // Until Apply the document keeps its old reduction, although the working plan already has 0.2.
    EXPECT_NEAR(document->GetPosition(2, 2)->m_dReduction, before, kTolerance);

    editor->OnButton(IDC_GROOVE_APPLY);
    EXPECT_FALSE(editor->IsModified());
    EXPECT_FALSE(controls.IsEnabled(IDC_GROOVE_APPLY));
    EXPECT_NEAR(document->GetPosition(2, 2)->m_dReduction, 0.2, kTolerance);
    EXPECT_TRUE(document->IsTableCalculated());
    // The answer 0 means nothing is left to take over. Apply has already moved the change into the
    // document and cleared the mark, so closing with OK adds nothing.
    EXPECT_EQ(editor->OK(), 0);
}

TEST_F(GrooveEditor, AnotherPassCommitsThePerCellPagesAndAnotherPositionEveryPage)
{
    Open46();
    SelectCell(1, 2);
    editor->SelectPage(PAGE_OFFSET);
    Type(IDC_OFS_EDIT_FIRST, 1.5);
    // An edited page is pending until its values are committed. Three things end that in this
    // test: leaving the page, choosing another pass on a per-cell page, and choosing another
    // position.
    ASSERT_TRUE(editor->IsPending(PAGE_OFFSET));
    editor->SelectPage(PAGE_CELL_SEGMENT); // leaving a page commits it
    EXPECT_FALSE(editor->IsPending(PAGE_OFFSET));

    Type(IDC_SEG_DEPTH, 2.0);
    ASSERT_TRUE(editor->IsPending(PAGE_CELL_SEGMENT));
    SelectCell(3, 2);
    EXPECT_FALSE(editor->IsPending(PAGE_CELL_SEGMENT));
    EXPECT_EQ(editor->Pass(), 3);

    // A per-position page stays pending over a pass change, not over a
    // position change.
    editor->SelectPage(PAGE_TAPER);
    Type(IDC_TAP_EDIT_FIRST + 1, 0.5);
    ASSERT_TRUE(editor->IsPending(PAGE_TAPER));
    SelectCell(1, 2);
    EXPECT_TRUE(editor->IsPending(PAGE_TAPER));
    SelectCell(1, 3);
    EXPECT_FALSE(editor->IsPending(PAGE_TAPER));
    EXPECT_EQ(editor->Position(), 3);
}

TEST_F(GrooveEditor, ARefusedChangeLeavesTheWorkingPlanAsItWasWithABeep)
{
    Open46();
    SelectCell(1, 2);
    // The bytes of the whole plan are compared rather than the reduction alone, so that a change
    // which was tried and only partly undone would show up in whichever field it touched.
    const std::vector<BYTE> before = PlanBytes(*working);
    // The model takes fractions and the page takes percent: 0.95 here is of the same kind as the
    // 89.0 typed below. The return value 0 means refused.
    EXPECT_EQ(editor->EditCellValue(ID_REDUCTION, 0.95, 0), 0); // above the largest reduction
    EXPECT_EQ(boxes.GetBeeps(), (std::vector<UINT>{MB_OK}));
    EXPECT_EQ(PlanBytes(*working), before);
    EXPECT_FALSE(editor->IsModified());

    // Through the page: the edit is refused by the model, nothing changes,
    // and the edit shows the value in force again.
    const CString inForce = controls.GetText(IDC_RED_EDIT_FIRST + 2);
    Type(IDC_RED_EDIT_FIRST + 2, 89.0);
    // Beeps add up over the test: one from the direct call, a second from this edit and a third
    // from the text that is no number.
    EXPECT_EQ(boxes.GetBeeps().size(), 2u);
    EXPECT_EQ(PlanBytes(*working), before);
    EXPECT_EQ(controls.GetText(IDC_RED_EDIT_FIRST + 2), inForce);
    // Text that is no number is put back too, with its reason and no box.
    controls.Type(IDC_RED_EDIT_FIRST + 2, "abc");
    editor->OnEditKillFocus(IDC_RED_EDIT_FIRST + 2);
    EXPECT_EQ(boxes.GetBeeps().size(), 3u);
    EXPECT_EQ(controls.GetText(IDC_RED_EDIT_FIRST + 2), inForce);
    EXPECT_EQ(editor->RefusalReason(), AfxLoadString(IDS_EDIT_NOT_A_NUMBER));
    EXPECT_TRUE(boxes.GetCalls().empty());
    EXPECT_EQ(PlanBytes(*working), before);
}

TEST_F(GrooveEditor, TheCaptionNamesThePositionFromOneAndThePass)
{
    Open46();
    // A cleared memory opens the editor on position 0 in the stock row, shown as 1. The stock row
    // has no pass name in the caption; from pass 1 on the name follows after a comma.
    EXPECT_EQ(window.title, "Position 1");
    SelectCell(2, 3);
    EXPECT_EQ(window.title, "Position 4, " + working->GetPassName(2));
    SelectCell(0, 5);
    EXPECT_EQ(window.title, "Position 6");
}

TEST_F(GrooveEditor, TheRememberedValuesOutliveTheEditor)
{
    Open46();
    SelectCell(2, 3);
    editor->SelectPage(PAGE_OFFSET);
    editor->OnViewCommand(CMD_VIEW_SMALL);
    editor->OnParameterCommand(ID_AREA);
    // Builds new plans and a new editor, so the values checked below can have come from nowhere
    // but the remembered ones.
    Open46();
    EXPECT_EQ(editor->Pass(), 2);
    EXPECT_EQ(editor->Position(), 3);
    EXPECT_EQ(editor->Page(), PAGE_OFFSET);
    EXPECT_EQ(editor->List().GetViewState(), VIEW_SMALL);
    EXPECT_EQ(editor->List().GetDisplayedParameter(), ID_AREA);
}

TEST_F(GrooveEditor, APlanWithoutTableOpensEmptyAndChangesNothing)
{
    // A default plan has no pass table and therefore no cells. The calls below must cope with
    // that: edits answer 0, the preview has no templates, and copying or changing the page does
    // nothing harmful.
    document = std::make_unique<CKaliberplan>();
    working = std::make_unique<CKaliberplan>(*document);
    editor = std::make_unique<CGrooveEditorLogic>(controls, window, *document, *working);
    editor->Init("Position %d", SGrooveListMetrics{});
    EXPECT_EQ(editor->List().GetItemCount(), 0);
    EXPECT_EQ(editor->EditCellValue(ID_REDUCTION, 0.1, 0), 0);
    editor->OnButton(IDC_COPY_ALL);
    editor->SelectPage(PAGE_CELL_SEGMENT);
    EXPECT_EQ(editor->BuildPreview()[0], nullptr);
    EXPECT_EQ(editor->OK(), 0);
    EXPECT_EQ(window.title, "Position 1");
}

TEST_F(GrooveEditor, ACaptionTemplateWithAnotherConversionIsShownAsItStands)
{
    document = RoundPlan(4, {0.5, 0.5, 0.4, 0.5});
    working = std::make_unique<CKaliberplan>(*document);
    editor = std::make_unique<CGrooveEditorLogic>(controls, window, *document, *working);
    // Formatting this template with the position number would make %s read an integer as a string
    // pointer. The editor therefore has to leave the text unformatted unless it has the expected
    // conversion.
    editor->Init("Position %s %d", SGrooveListMetrics{});
    EXPECT_EQ(window.title, "Position %s %d");
}

// After a change the list rewrites the texts of the cells that depend on it, and this table fixes
// which ones. A missing pair would leave an old value on the screen.
TEST(GrooveRetext, CellsOfEachChangedId)
{
    // n = 2 passes (3 rows), m = 3 positions; cell (p, q) is item 3q + p.
    struct Case {
        const char* name;
        int id, extra, p, q, c;
        std::set<GrooveRetext> expected;
    };
    // Pairs each item with each parameter: two items and three parameters give six entries.
    const auto all = [](std::vector<int> items, std::vector<int> params) {
        std::set<GrooveRetext> s;
        for (int i : items)
            for (int p : params)
                s.emplace(i, p);
        return s;
    };
    // The union of the parts, for changes that reach different parameters in different cells.
    const auto join = [](std::initializer_list<std::set<GrooveRetext>> parts) {
        std::set<GrooveRetext> s;
        for (const auto& part : parts)
            s.insert(part.begin(), part.end());
        return s;
    };
    const std::vector<int> reductionParams = {16856, 16857, 16858, 16859, 16865, 16863, 16864};
    // With three columns, pass 1 at position 1 is item 4. A changed reduction rewrites its whole
    // position, items 3 to 5, and one parameter of the next position, items 6 to 8. The edge value
    // reaches just its own cell and the same pass one position on, item 7. At the last position
    // nothing follows, so item 8 stands alone.
    const std::vector<Case> cases = {
        {"collar radii", 16860, 0, 1, 1, 0, all({4}, {16864, 16865, 16860})},
        {"edge value", 16861, 0, 1, 1, 0, join({all({4}, {16858, 16859, 16857, 16861}), all({7}, {16859})})},
        {"dimension at the last position", 16885, 0, 2, 2, 0, all({8}, {16858, 16859, 16857, 16885})},
        {"reduction", 16856, 0, 1, 1, 0, join({all({3, 4, 5}, reductionParams), all({6, 7, 8}, {16859})})},
        {"enabled position", 16820, 1, 1, 1, 0,
         join({all({3, 4, 5}, reductionParams), all({6, 7, 8}, {16859}), all({4}, {16820})})},
        {"disabled position", 16820, 0, 1, 1, 0, all({4}, {16820})},
        {"shape of a coupled pass", 16854, 1, 1, 1, 2,
         join({all({1, 2, 4, 5, 7, 8}, {16854}), all({3, 4, 5}, {16856, 16857, 16858, 16859, 16863, 16864}),
               all({6, 7, 8}, {16859}), all({4}, {16862, 16861, 16865, 16866, 16867, 16868, 16869})})},
        {"coupled reduction", 16901, 0, 0, 2, 1, join({all({0, 1, 2, 3, 4, 5, 6, 7, 8}, reductionParams),
                                                       all({6}, {16901})})},
        {"taper", 16870, 0, 2, 1, 0, all({5}, {16870})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // As sets, the two sides are compared without regard to the order of the pairs or to
        // repeated ones.
        const auto cells = CGrooveEditorLogic::RetextCells(k.id, k.extra, k.p, k.q, 2, 3, k.c);
        EXPECT_EQ(std::set<GrooveRetext>(cells.begin(), cells.end()), k.expected);
    }
}

// ---- value pages ----

TEST_F(GrooveEditor, TheStockRowDisablesThePerCellPagesAndTheFirstPositionsThePerPositionEdits)
{
    Open46();
    // The stock is no pass, so the per-cell pages have nothing to edit there and their controls
    // must be disabled, whichever position is chosen.
    SelectCell(0, 2);
    for (int page : {PAGE_CELL_SHAPE, PAGE_CELL_SEGMENT}) {
        editor->SelectPage(page);
        for (int id : GroovePageControls(page)) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(controls.IsEnabled(id));
        }
    }
    // Positions 0 and 1 must stay closed to editing and 2 is the first that opens, so the loop
    // covers both sides of the limit.
    for (int q : {0, 1, 2}) {
        SelectCell(1, q);
        for (int page : {PAGE_REDUCTION, PAGE_OFFSET, PAGE_TAPER}) {
            editor->SelectPage(page);
            const int first = page == PAGE_REDUCTION ? IDC_RED_EDIT_FIRST
                              : page == PAGE_OFFSET  ? IDC_OFS_EDIT_FIRST
                                                     : IDC_TAP_EDIT_FIRST;
            for (int k = 0; k < 4; ++k) { // four passes: four columns
                SCOPED_TRACE(testing::Message() << "q " << q << " edit " << first + k);
                EXPECT_EQ(controls.IsEnabled(first + k), q >= 2);
            }
        }
    }
}

TEST_F(GrooveEditor, ThreeCoupledPassesShareTheFirstColumn)
{
    Open(5, {0.5, 0.4, 0.3}, 3);
    // The coupled passes 1 to 3 share column 0, and passes 4 and 5 follow in columns 1 and 2: 5 -
    // 3 + 1 = 3 columns. From column 1 on the pass is the column plus 3.
    ASSERT_EQ(editor->UsedColumns(), 3);
    EXPECT_EQ(editor->ColumnPass(0), 1);
    EXPECT_EQ(editor->ColumnPass(1), 4);
    EXPECT_EQ(editor->ColumnPass(2), 5);
    SelectCell(0, 3);
    editor->SelectPage(PAGE_REDUCTION);
    const std::vector<double> v = working->GetValueAlongPasses(3);
    // Reductions do not add up; the remaining areas multiply. With 0.1, 0.2 and 0.1 the area left
    // is 0.9 * 0.8 * 0.9 = 0.648, so the shared column would show 35.2 percent.
    const double combined = 100.0 - 100.0 * (1 - v[1]) * (1 - v[2]) * (1 - v[3]);
    EXPECT_NEAR(controls.FloatEdit(IDC_RED_EDIT_FIRST).GetValue(), combined, kShownTolerance);
    EXPECT_FALSE(controls.IsEnabled(IDC_RED_EDIT_FIRST));
    EXPECT_NEAR(controls.FloatEdit(IDC_RED_EDIT_FIRST + 1).GetValue(), v[4] * 100.0, kShownTolerance);
    // Five edits are checked, but three columns are in use: the last two must be hidden, not just
    // empty.
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(window.IsShown(IDC_RED_EDIT_FIRST + k), k < 3);
    }
    // Coupled passes 2 and 3 cannot be edited on the per-cell pages.
    for (int pass : {1, 2, 3, 4}) {
        SCOPED_TRACE(pass);
        // Pass 1 stands for the coupled group and stays editable, and pass 4 lies outside it.
        EXPECT_EQ(editor->IsPassEditable(pass), pass == 1 || pass == 4);
        SelectCell(pass, 3);
        editor->SelectPage(PAGE_CELL_SEGMENT);
        EXPECT_EQ(controls.IsEnabled(IDC_SEG_DEPTH), pass == 1 || pass == 4);
    }
}

TEST_F(GrooveEditor, ClearingTheFirstDimensionPutsTheSectionsOwnBack)
{
    Open46();
    SelectCell(2, 3);
    ASSERT_EQ(editor->SetSectionCode(SECTION_OVAL), 1);
    editor->SelectPage(PAGE_CELL_SHAPE);
    ASSERT_TRUE(controls.IsEnabled(4542));
    // Typing a dimension also sets its check box, which marks the value as fixed by the user.
    Type(4547, 25.0);
    EXPECT_TRUE(controls.GetCheck(4542));
    CQuerschnitt* section = working->GetPosition(2, 3)->GetSection();
    EXPECT_NEAR(section->m_dDimension1, 25.0, kTolerance);

    Click(4542, false);
    // Fetched again instead of reusing the pointer from before the click, so that the test holds
    // even if the change replaced the section object.
    section = working->GetPosition(2, 3)->GetSection();
    // The section's own dimension is the one it works out itself. After clearing, the edit and the
    // stored field must both agree with it and the fixed mode must be 0.
    const double own = section->GetDimension1();
    EXPECT_NEAR(controls.FloatEdit(4547).GetValue(), own, kShownTolerance);
    EXPECT_NEAR(section->m_dDimension1, own, kTolerance);
    EXPECT_EQ(working->GetPositionMode(2, 3, ID_FIXED_1), 0);
}

TEST_F(GrooveEditor, ClearingOwnCollarRadiiResetsBothToTheRollDefault)
{
    Open46();
    SelectCell(2, 3);
    editor->SelectPage(PAGE_CELL_SEGMENT);
    // One typed radius is enough to switch to own radii. Clearing the check must then reset the
    // entry and exit radius together, although they were typed one after the other.
    Type(IDC_SEG_ENTRY_RADIUS, 2.5);
    ASSERT_TRUE(controls.GetCheck(IDC_SEG_OWN_RADII));
    Type(IDC_SEG_EXIT_RADIUS, 6.0);
    Click(IDC_SEG_OWN_RADII, false);
    EXPECT_DOUBLE_EQ(controls.FloatEdit(IDC_SEG_ENTRY_RADIUS).GetValue(), groove_test::kCollarRadius);
    EXPECT_DOUBLE_EQ(controls.FloatEdit(IDC_SEG_EXIT_RADIUS).GetValue(), groove_test::kCollarRadius);
}

TEST_F(GrooveEditor, AStepBeyondTheRangeDoesNothing)
{
    Open46();
    SelectCell(2, 3);
    editor->SelectPage(PAGE_CELL_SHAPE);
    ASSERT_TRUE(controls.IsEnabled(4546));
    // Set in the control without leaving the edit, so the plan does not take it. The step up would
    // go to a value above the limit.
    controls.FloatEdit(4546).SetValue(30.0); // the largest angle
    const std::vector<BYTE> before = PlanBytes(*working);
    EXPECT_FALSE(editor->OnSpin(4551, 1));
    EXPECT_EQ(PlanBytes(*working), before);
    // Unlike a refused edit, a step at the end of the range is silent.
    EXPECT_TRUE(boxes.GetBeeps().empty());
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(GrooveEditor, TheCopyButtonsVisitTheirCells)
{
    Open46(); // positions 2, 3 and 5 share the section of the last pass
    SelectCell(2, 3);
    editor->ToggleMode();
    ASSERT_EQ(editor->Mode(), GROOVE_MODE_PANEL);
    // Position 3 is selected, so the panel lists the other two that share its section. The indices
    // 2 and 5 appear in the list as 3 and 6, counted from one.
    EXPECT_EQ(editor->PanelPositions(), (std::vector<int>{2, 5}));
    EXPECT_EQ(controls.GetItems(IDC_PANEL_LIST), (std::vector<CString>{"   3", "   6"}));
    editor->SelectPage(PAGE_OFFSET);

    using Cells = std::vector<std::pair<int, int>>;
    // Builds the pairs of pass and position, sorted, because the test does not fix the order in
    // which the editor visits the cells.
    const auto cells = [](std::vector<int> passes, std::vector<int> positions) {
        Cells out;
        for (int r : passes)
            for (int j : positions)
                out.emplace_back(r, j);
        std::sort(out.begin(), out.end());
        return out;
    };
    // The current cell is pass 2 at position 3. Copying to the same section goes to the listed
    // positions and leaves out position 3 itself. Copying along the position covers passes 1 to 4
    // without the stock, and copying along the pass covers positions 0 to 5.
    const struct {
        int button;
        Cells expected;
    } cases[] = {
        {IDC_COPY_SAME_SECTION, cells({1, 2, 3, 4}, {2, 5})},
        {IDC_COPY_POSITION, cells({1, 2, 3, 4}, {3})},
        {IDC_COPY_PASS, cells({2}, {0, 1, 2, 3, 4, 5})},
        {IDC_COPY_ALL, cells({1, 2, 3, 4}, {0, 1, 2, 3, 4, 5})},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.button);
        editor->OnButton(k.button);
        Cells visited = editor->LastCopiedCells();
        std::sort(visited.begin(), visited.end());
        EXPECT_EQ(visited, k.expected);
        // The open page decides what is copied: on the offset page it is the offset and no other
        // parameter.
        EXPECT_EQ(editor->LastCopiedIds(), (std::set<int>{ID_OFFSET}));
    }
}

TEST_F(GrooveEditor, TheModeButtonSwapsPreviewAndPanel)
{
    Open46();
    EXPECT_TRUE(window.IsShown(IDC_GROOVE_PREVIEW));
    EXPECT_FALSE(window.IsShown(IDC_PANEL_LIST));
    editor->ToggleMode();
    EXPECT_EQ(controls.GetText(IDC_GROOVE_MODE), AfxLoadString(IDS_GROOVE_MODE_PANEL));
    EXPECT_FALSE(window.IsShown(IDC_GROOVE_PREVIEW));
    EXPECT_TRUE(window.IsShown(IDC_PANEL_LIST));
    EXPECT_EQ(editor->BuildPreview()[0], nullptr); // no templates while the panel shows
    editor->ToggleMode();
    EXPECT_EQ(controls.GetText(IDC_GROOVE_MODE), AfxLoadString(IDS_GROOVE_MODE_PREVIEW));
    // The preview needs a pass, so a cell outside the stock row is chosen before the templates are
    // asked for.
    SelectCell(2, 3);
    const GroovePreviewTemplates templates = editor->BuildPreview();
    for (const auto& t : templates)
        EXPECT_NE(t, nullptr);
}

// ---- the cell list ----

TEST_F(GrooveEditor, OneItemPerCell)
{
    Open46();
    const CGrooveCellList& list = editor->List();
    // Five columns, the stock included, times six positions.
    ASSERT_EQ(list.GetItemCount(), 30);
    EXPECT_EQ(list.PassOf(12), 2);
    EXPECT_EQ(list.PositionOf(12), 2);
    for (int i = 0; i < list.GetItemCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.Item(i).data, working->GetSectionFlags(list.PassOf(i), list.PositionOf(i)));
        // The image list starts one code later than the code table, hence the shift by one.
        EXPECT_EQ(list.Item(i).image, FindSectionCodeIndex(list.Item(i).data) - 1);
    }
}

TEST_F(GrooveEditor, TheShapeParameterDropsTheValueLine)
{
    Open46();
    CGrooveCellList& list = editor->List();
    const int item = list.ItemOf(2, 3);
    for (int command : {CMD_VIEW_LARGE, CMD_VIEW_MEDIUM}) {
        SCOPED_TRACE(command);
        editor->OnViewCommand(command);
        editor->OnParameterCommand(ID_AREA);
        // A carriage return separates the caption's two lines, so finding one means that a value
        // line is there.
        EXPECT_NE(list.GetCaption(item).Find('\r'), -1);
        // The part of a cell's height that is not text. A large cell is 2 * 13 + 43 = 69 high with
        // a value line and 56 without; a medium one is 55 and 42.
        const int extra = command == CMD_VIEW_LARGE ? 43 : 29;
        EXPECT_EQ(list.CellHeight(), 2 * 13 + extra);
        editor->OnParameterCommand(ID_SHAPE_CODE);
        EXPECT_EQ(list.GetCaption(item), ShapeTypeName(list.Item(item).data));
        EXPECT_EQ(list.CellHeight(), 13 + extra);
        // Rows must move up when the cells get lower. Position 3 has three rows above it, each
        // with a gap of 5: in the large view that is 3 * (56 + 5) = 183 below the margin.
        EXPECT_EQ(list.Item(item).y, list.Margin() + 3 * (13 + extra + 5));
    }
}

TEST_F(GrooveEditor, TheReportViewNamesTheShapesAndCoversThePreview)
{
    Open46();
    const int layouts = window.listLayouts;
    editor->OnViewCommand(CMD_VIEW_REPORT);
    // The report needs the space of the preview, so the window has to lay out the list anew, once
    // for this command.
    EXPECT_EQ(window.listLayouts, layouts + 1);
    EXPECT_EQ(editor->Mode() & GROOVE_MODE_REPORT, GROOVE_MODE_REPORT);
    EXPECT_FALSE(window.IsShown(IDC_GROOVE_PREVIEW));
    // The mode button swaps preview and panel, which are both covered in the report view, so it is
    // disabled there.
    EXPECT_FALSE(controls.IsEnabled(IDC_GROOVE_MODE));
    const CGrooveCellList& list = editor->List();
    for (int i = 0; i < list.GetItemCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.GetCaption(i), ShapeTypeName(list.Item(i).data));
    }
    editor->OnViewCommand(CMD_VIEW_MEDIUM);
    EXPECT_TRUE(window.IsShown(IDC_GROOVE_PREVIEW));
}

TEST_F(GrooveEditor, TogglingAnOptionTwiceGivesTheFirstCodeBack)
{
    Open46();
    const int item = editor->List().ItemOf(2, 3);
    const int first = working->GetSectionFlags(2, 3);
    ASSERT_EQ(editor->ShapeMenuAccess(item), EShapeMenuAccess::Full);
    ASSERT_EQ(editor->OnMenuCommand(item, ID_OPTION_FLANK), 1);
    // The option is one bit of the section code and the command flips it, so a second command
    // restores the code. The list item keeps a copy of the code, which must change along with the
    // plan.
    EXPECT_EQ(working->GetSectionFlags(2, 3), first ^ SECTION_FLANK);
    EXPECT_EQ(editor->List().Item(item).data, first ^ SECTION_FLANK);
    ASSERT_EQ(editor->OnMenuCommand(item, ID_OPTION_FLANK), 1);
    EXPECT_EQ(working->GetSectionFlags(2, 3), first);
    EXPECT_TRUE(editor->IsModified());
}

TEST_F(GrooveEditor, TheShapeMenuIsRefusedOrRestrictedByCell)
{
    Open46();
    // The bits are set in the plan behind the editor's back, so the list's copy of the code is out
    // of date until UpdateCell reads it again.
    working->GetPosition(3, 4)->GetSection()->m_nFlags |= SECTION_FIRST_STAND_CAP_1;
    editor->List().UpdateCell(editor->List().ItemOf(3, 4), ID_SHAPE_CODE);
    const struct {
        const char* name;
        int pass, position;
        EShapeMenuAccess access;
    } cases[] = {
        {"position 0", 2, 0, EShapeMenuAccess::Refused},
        {"stock row", 0, 3, EShapeMenuAccess::Refused},
        {"first-stand bits", 3, 4, EShapeMenuAccess::Refused},
        {"last pass", 4, 3, EShapeMenuAccess::Restricted},
        {"position 1", 2, 1, EShapeMenuAccess::Restricted},
        {"pass 1 uncoupled", 1, 3, EShapeMenuAccess::Full},
        {"free cell", 2, 3, EShapeMenuAccess::Full},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Cleared for each case, so that the count below is this case's own: one beep for a
        // refused menu, none for a restricted or full one.
        boxes.Clear();
        EXPECT_EQ(editor->ShapeMenuAccess(editor->List().ItemOf(k.pass, k.position)), k.access);
        EXPECT_EQ(boxes.GetBeeps().size(), k.access == EShapeMenuAccess::Refused ? 1u : 0u);
    }
    // The same cell, pass 1 at position 3, had the full menu without coupling. As part of a
    // coupled group it gets the restricted one.
    Open(5, {0.5, 0.4, 0.3}, 3);
    EXPECT_EQ(editor->ShapeMenuAccess(editor->List().ItemOf(1, 3)), EShapeMenuAccess::Restricted);
}

TEST(GrooveCellListRules, RestrictedMenusAndMenuCodes)
{
    // The first argument is the cell's present code and the second the shape offered. Oval and
    // lens may replace each other, while a round may just stay a round.
    EXPECT_TRUE(CGrooveCellList::IsShapeOffered(SECTION_ROUND, SECTION_ROUND));
    EXPECT_FALSE(CGrooveCellList::IsShapeOffered(SECTION_ROUND, SECTION_OVAL));
    EXPECT_TRUE(CGrooveCellList::IsShapeOffered(SECTION_LENS, SECTION_OVAL));
    EXPECT_TRUE(CGrooveCellList::IsShapeOffered(SECTION_OVAL, SECTION_LENS));
    EXPECT_FALSE(CGrooveCellList::IsShapeOffered(SECTION_OVAL, SECTION_BOX));
    EXPECT_TRUE(CGrooveCellList::IsShapeOffered(SECTION_FLAT | 0x800, SECTION_BOX));
    EXPECT_FALSE(CGrooveCellList::IsShapeOffered(SECTION_FLAT | 0x800, SECTION_SQUARE));

    // A shape command sets a new shape and drops the 0x40 bit, but keeps 0x800: 0x803 becomes
    // 2069, which is 0x815, or 0x808. An option command flips its own bit and leaves the rest:
    // 0x04 becomes 0x14 and 0x41 becomes 0x01. The result 0 means that the command gives no code.
    EXPECT_EQ(CGrooveCellList::CodeFromMenuCommand(0x41, ID_SHAPE_FIRST + 1), SECTION_OVAL);
    EXPECT_EQ(CGrooveCellList::CodeFromMenuCommand(0x803, ID_SHAPE_FIRST + 5), 2069);
    EXPECT_EQ(CGrooveCellList::CodeFromMenuCommand(0x803, ID_SHAPE_FIRST + 1), 0x808);
    EXPECT_EQ(CGrooveCellList::CodeFromMenuCommand(0x04, ID_OPTION_CONVEX), 0x14);
    EXPECT_EQ(CGrooveCellList::CodeFromMenuCommand(0x41, ID_OPTION_EDGE_CAP), 0x01);
    EXPECT_EQ(CGrooveCellList::CodeFromMenuCommand(0x01, 16939), 0);
}

TEST(GrooveCellListRules, GapsOfThePictureViewsAtTwoWidths)
{
    CGrooveCellList list;
    // No plan: 4 passes (5 columns) and 2 positions; name width 60 makes
    // large and medium cells 62 wide and small ones 81.
    list.Setup(nullptr, 4, 2, 13, 60, 400, 300);
    list.FillItems();
    // The gap is what the five cells and two margins leave, divided by the four spaces between
    // them. Large cells get at least 4 and medium ones between 2 and 10. Five small cells need
    // 405, more than either width here, and their gap stays at 2.
    const struct {
        int command, width, gap, margin;
    } cases[] = {
        {CMD_VIEW_LARGE, 400, 20, 4}, // (400 - 310 - 8) / 4 = 20
        {CMD_VIEW_LARGE, 330, 4, 4},  // 3, raised to 4
        {CMD_VIEW_LARGE, 360, 10, 4}, // 10
        {CMD_VIEW_MEDIUM, 400, 10, 2}, // 21, cut to 10
        {CMD_VIEW_MEDIUM, 330, 4, 2},  // 4
        {CMD_VIEW_MEDIUM, 316, 2, 2},  // 0, raised to 2
        {CMD_VIEW_SMALL, 400, 2, 1},
        {CMD_VIEW_SMALL, 200, 2, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.command << " at " << k.width);
        list.SetViewMode(k.command);
        list.ArrangeItems(k.width);
        EXPECT_EQ(list.Gap(), k.gap);
        EXPECT_EQ(list.Item(0).x, k.margin);
        EXPECT_EQ(list.Item(1).x, k.margin + list.CellWidth() + k.gap);
        // Item 5 is the first cell of the second position, since items 0 to 4 fill the first row.
        // The space between rows is 5 and does not follow the gap between columns.
        EXPECT_EQ(list.Item(5).y, k.margin + list.CellHeight() + 5);
    }
}

TEST_F(GrooveEditor, ToolTipsAreTheCommandTextsCutTo79Characters)
{
    const std::string longText(100, 'x');
    AfxGetLanguageStringTable().Set(ID_AREA, longText.c_str());
    EXPECT_EQ(GrooveToolTip(ID_AREA), CString(std::string(79, 'x')));
    // A text of exactly 79 characters is the limit case and must come through whole.
    AfxGetLanguageStringTable().Set(ID_AREA, std::string(79, 'y').c_str());
    EXPECT_EQ(GrooveToolTip(ID_AREA), CString(std::string(79, 'y')));
    // The loop relies on the command ids from the large view to the taper being consecutive, with
    // a text in the loaded pack for each of them.
    for (int command = CMD_VIEW_LARGE; command <= ID_TAPER; ++command) {
        SCOPED_TRACE(command);
        if (command != ID_AREA) {
            EXPECT_EQ(GrooveToolTip(command), AfxLoadString(UINT(command)));
        }
        EXPECT_FALSE(GrooveToolTip(command).IsEmpty());
    }
}

TEST(GrooveCellListRules, PairsAndSelection)
{
    // The two values are compared as shown: 1.04 reads 1.0 with one decimal, so a single number is
    // enough.
    EXPECT_EQ(FormatGroovePair(1.0, 1.04), "1.0");
    EXPECT_EQ(FormatGroovePair(1.0, 2.5), "1.0/2.5");
    CGrooveCellList list;
    list.Setup(nullptr, 2, 2, 13, 60, 400, 300);
    list.FillItems();
    // Three columns and two positions give items 0 to 5. An index outside them, on either side,
    // selects item 0.
    EXPECT_EQ(list.Select(5), 5);
    EXPECT_EQ(list.Select(6), 0);
    EXPECT_EQ(list.Select(-1), 0);
    EXPECT_EQ(GrooveColumnOfParam(16881), 6);
    EXPECT_EQ(GrooveColumnOfParam(16883), 14);
    // A parameter without a column in the report answers -1.
    EXPECT_EQ(GrooveColumnOfParam(16821), -1);
}

} // namespace

// ---- the reason line after every change ----

namespace {

// The passes of a position outside their limit reductions, from the plan
// itself: the reason line must name each of them, with its limit.
std::vector<std::string> PassesOutsideLimits(const CKaliberplan& plan, int pos, int except)
{
    std::vector<double> lower, upper;
    plan.GetPassLimits(pos, lower, upper);
    const std::vector<double> v = plan.GetValueAlongPasses(pos);
    std::vector<std::string> out;
    for (int r = 1; r <= plan.GetPassCount(); ++r) {
        // Passes count from 1, so an except of -1 leaves out none.
        if (r == except)
            continue;
        // The margin of 0.0005 is 0.05 percent, which keeps rounding from naming a pass: at a
        // limit of 0.45 a reduction of 0.4503 passes and 0.451 is named.
        const bool above = v[size_t(r)] > upper[size_t(r)] + 0.0005;
        const bool below = v[size_t(r)] < lower[size_t(r)] - 0.0005;
        if (!above && !below)
            continue;
        CString item;
        // Uses the same text resources and percent values as the reason line, so that the caller
        // can look for the finished item word for word.
        item.Format(AfxLoadString(above ? IDS_GROOVE_PASS_ABOVE : IDS_GROOVE_PASS_BELOW).GetString(), r,
                    v[size_t(r)] * 100.0, (above ? upper : lower)[size_t(r)] * 100.0);
        out.push_back(item.std());
    }
    return out;
}

} // namespace

TEST_F(GrooveEditor, TheReasonLineNamesEveryPassOutsideItsLimitsAfterAnyChange)
{
    struct SChange {
        const char* name;
        int pass;
        // Run after Open has built the plans and the editor for this change. The lambdas hold the
        // fixture and not an editor, so they reach the new one.
        std::function<void()> apply;
        bool typed; // a typed reduction holds its own pass
    };
    const SChange changes[] = {
        {"a typed reduction", 2, [this] { Type(IDC_RED_EDIT_FIRST + 1, 45.0); }, true},
        {"pass 3 made a diamond", 3, [this] { editor->SetSectionCode(SECTION_DIAMOND); }, false},
        {"pass 2 made an oval", 2, [this] { editor->SetSectionCode(SECTION_OVAL); }, false},
        {"pass 1 made a box", 1, [this] { editor->SetSectionCode(SECTION_BOX); }, false},
    };
    int named = 0;
    for (const SChange& c : changes) {
        SCOPED_TRACE(c.name);
        Open(5, {0.2});
        SelectCell(c.pass, 2);
        c.apply();
        // A typed reduction stands as the user's choice, so its own pass is not expected in the
        // line. After a shape change no pass is left out.
        const std::vector<std::string> outside = PassesOutsideLimits(*working, 2, c.typed ? c.pass : -1);
        const std::string line = editor->RefusalReason().std();
        for (const std::string& item : outside)
            EXPECT_NE(line.find(item), std::string::npos) << line;
        if (outside.empty()) {
            EXPECT_EQ(line.find(" maximum"), std::string::npos) << line;
        }
        named += int(outside.size());
    }
    // Guards the test itself: if no change pushed a pass over its limits, the search for items
    // above would have checked nothing.
    EXPECT_GT(named, 0) << "no change left a pass outside its limits: the table shows nothing";
}

TEST_F(GrooveEditor, OneBoundAndOneMessageForAReduction)
{
    Open(5, {0.2});
    SelectCell(1, 2);
    CString message;
    message.Format(AfxLoadString(IDS_EDIT_ABOVE_MAXIMUM).GetString(), 60.0);
    // From just above the limit to nearly the largest double, the same bound must answer with the
    // same message. The values are typed as text because the fixture's Type would write 1e308 out
    // in full.
    for (const char* typed : {"60.1", "70", "89", "1e308"}) {
        SCOPED_TRACE(typed);
        const std::vector<BYTE> before = PlanBytes(*working);
        controls.Type(IDC_RED_EDIT_FIRST, typed);
        editor->OnEditKillFocus(IDC_RED_EDIT_FIRST);
        EXPECT_EQ(editor->RefusalReason(), message);
        EXPECT_EQ(PlanBytes(*working), before);
    }
    EXPECT_EQ(controls.FloatEdit(IDC_RED_EDIT_FIRST).GetMaximum(), 60.0);
}

TEST_F(GrooveEditor, AChangeThatReplacesATypedReductionNamesIt)
{
    Open(5, {0.2});
    SelectCell(1, 2);
    Type(IDC_RED_EDIT_FIRST, 35.0);
    // Makes sure that the typed value was taken; otherwise there would be nothing for the later
    // change to replace.
    ASSERT_NEAR(working->GetValueAlongPasses(2)[1], 0.35, kTolerance);
    // Pass 3 made a diamond: the position is laid out again, pass 1 too.
    SelectCell(3, 2);
    ASSERT_EQ(editor->SetSectionCode(SECTION_DIAMOND), 1);
    const double now = working->GetValueAlongPasses(2)[1];
    // If the new layout happened to give pass 1 its 35 percent again, the line would rightly say
    // nothing, so the test stops here with that reason.
    ASSERT_GT(std::fabs(now - 0.35), 0.0005) << "pass 1 kept its typed value: nothing to name";
    CString item;
    // The item names the pass, the typed percentage and the one now in force, in that order.
    item.Format(AfxLoadString(IDS_GROOVE_TYPED_REPLACED).GetString(), 1, 35.0, now * 100.0);
    EXPECT_NE(editor->RefusalReason().std().find(item.std()), std::string::npos) << editor->RefusalReason().std();
    // Named once: a further change does not name it again.
    ASSERT_EQ(editor->SetSectionCode(SECTION_BOX), 1);
    // Searches for a word of the English text, which works because SetUp loads the English pack.
    EXPECT_EQ(editor->RefusalReason().std().find("typed"), std::string::npos) << editor->RefusalReason().std();
}
