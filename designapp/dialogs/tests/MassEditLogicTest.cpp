/*
 * Exercises the logic of four dialogs without windows: the curve editor with its point list, the
 * point entry, the increment entry, and the filter list with its entry dialog. In the program's
 * flow the editor opens the others through callbacks, which the tests replace with lambdas that
 * build the child logic, type into in-memory controls and return its Close result. A callback must
 * therefore be set before the Command that runs it. Close answers 1 when something was changed and
 * 0 otherwise, and most tests end by checking that.
 */
#include "designapp/dialogs/MassEditLogic.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace brontal;

namespace {

// The fixed colour matters: Close compares the colour it is given with the item's own, so a test
// that expects no change has to pass RGB(1, 2, 3) again.
CMasListItem Curve(std::initializer_list<CPoint2D> points)
{
    CMasListItem item("curve", RGB(1, 2, 3), 0);
    item.m_pCurve = std::make_unique<CPoint2DArray>();
    for (const CPoint2D& p : points)
        item.m_pCurve->Add(p);
    return item;
}

std::vector<double> Xs(const CPoint2DArray& curve)
{
    std::vector<double> xs;
    for (INT_PTR i = 0; i < curve.GetSize(); ++i)
        xs.push_back(curve[i].x);
    return xs;
}

class MassEdit : public testing::Test {
protected:
    void SetUp() override
    {
        // The heading texts are set here because the column widths follow from their lengths, and
        // the tests compare whole lines including the blanks.
        CStringTable& t = AfxGetLanguageStringTable();
        t.Set(IDS_MASS_HEAD_X, "x");
        t.Set(IDS_HEAD_AREA, "Area [mm2]");
        t.Set(IDS_MASS_HEAD_FACTOR, "Factor");
        t.Set(IDS_MASS_HEAD_OFFSET, "Offset");
        t.Set(IDS_HEAD_FROM, "From");
        t.Set(IDS_HEAD_TO, "To");
    }
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope{boxes};
    // Two sets of controls, since a child dialog is filled while the list that opened it is still
    // in use.
    CMemoryDialogControls editor;
    CMemoryDialogControls child;
};

} // namespace

TEST_F(MassEdit, ListsThePointsInFixedColumnsAndSelectsTheLast)
{
    CMassEditLogic logic(editor, Curve({{0, 100}, {12.24, 2000.5}}));
    logic.Init();
    // "Area [mm2]" is 10 long, so the y column is one wider.
    EXPECT_EQ(editor.GetText(IDC_POINT_HEADING), "         x Area [mm2]");
    // Rows show one decimal, so 12.24 becomes 12.2. x is right-aligned in 10 characters and y in
    // 11.
    EXPECT_EQ(editor.GetItems(IDC_POINT_LIST),
              (std::vector<CString>{"       0.0      100.0", "      12.2     2000.5"}));
    EXPECT_EQ(logic.GetSelection(), 1);
    EXPECT_EQ(logic.GetTitle(), "curve");
    EXPECT_EQ(editor.GetText(IDC_EDIT_START), "0.0");
}

TEST_F(MassEdit, AnItemWithoutACurveGetsAnEmptyOne)
{
    CMasListItem item("none", 0, 0);
    CMassEditLogic logic(editor, item);
    logic.Init();
    ASSERT_TRUE(logic.GetItem().m_pCurve);
    EXPECT_EQ(logic.GetRowCount(), 0);
    logic.Command(IDC_EDIT_REVERSE); // nothing to reverse
    // The item's colour is 0 too, so neither the empty curve made for it nor the reversal of
    // nothing counts as a change.
    EXPECT_EQ(logic.Close(0), 0);
}

TEST_F(MassEdit, AddModeEntersXThenXPlusTheIncrementAndReplacesAnEqualX)
{
    CMassEditLogic logic(editor, Curve({{0, 5}, {1, 6}, {3, 8}}));
    logic.Init();
    // Init selects the last row. Row 0 is chosen so that the first proposal is 0 + 1 = 1, which
    // meets an existing point.
    logic.Select(0);
    logic.m_runPointDialog = [&](CMassEditLogic& parent, int mode) {
        CMassPointLogic point(child, parent, mode);
        EXPECT_TRUE(point.Init());
        EXPECT_EQ(point.GetTitleId(), UINT(IDS_MASS_TITLE_INSERT));
        EXPECT_EQ(child.GetText(IDC_POINT_X), "1.0"); // the selected x plus 1
        EXPECT_EQ(child.GetText(IDC_POINT_Y), "5.0");
        // Only y is typed. After each OK the dialog moves x on by the increment, so the three
        // rounds enter (1, 10), (2, 11) and (3, 12).
        for (int i = 0; i < 3; ++i) {
            child.Type(IDC_POINT_Y, CString(std::to_string(10 + i).c_str()));
            EXPECT_TRUE(point.OK());
        }
        return point.Close();
    };
    logic.Command(IDC_EDIT_ADD);
    // x = 1 replaced the point (1, 6); 2 and 3 followed, 3 replaced (3, 8).
    EXPECT_EQ(Xs(logic.Curve()), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(logic.Curve()[1].y, 10.0);
    EXPECT_EQ(logic.Curve()[2].y, 11.0);
    EXPECT_EQ(logic.Curve()[3].y, 12.0);
    EXPECT_EQ(logic.GetSelection(), 3);
    // The next x, 3 + 1, is already offered, but it does not enter the curve without another OK.
    EXPECT_EQ(child.GetText(IDC_POINT_X), "4.0");
    EXPECT_EQ(logic.Close(RGB(1, 2, 3)), 1);
}

TEST_F(MassEdit, ChangeModeMovesTheSelectedPointAndScrollsThroughTheList)
{
    CMassEditLogic logic(editor, Curve({{0, 5}, {1, 6}, {3, 8}}));
    logic.Init();
    logic.Select(1);
    logic.m_runPointDialog = [&](CMassEditLogic& parent, int mode) {
        CMassPointLogic point(child, parent, mode);
        point.Init();
        EXPECT_EQ(child.GetText(IDC_POINT_X), "1.0");
        EXPECT_EQ(parent.Scroll().position, 1);
        // The scroll range runs over row indices, so three points give a maximum of 2.
        EXPECT_EQ(parent.Scroll().maximum, 2);
        EXPECT_TRUE(parent.Scroll().enabled);
        // Moving x from 1 to 5 passes the point at 3. The curve stays ordered by x, so the changed
        // point becomes the last row.
        child.Type(IDC_POINT_X, "5");
        EXPECT_TRUE(point.OK());
        point.ScrollTo(0);
        EXPECT_EQ(child.GetText(IDC_POINT_X), "0.0");
        // A position past the end stops at the last row, here the point just moved to 5.
        point.ScrollTo(99);
        EXPECT_EQ(parent.GetSelection(), 2);
        EXPECT_EQ(child.GetText(IDC_POINT_X), "5.0");
        return point.Close();
    };
    logic.Command(IDC_EDIT_CHANGE);
    EXPECT_EQ(Xs(logic.Curve()), (std::vector<double>{0, 3, 5}));
}

TEST_F(MassEdit, ThePointDialogRefusesValuesOutOfRange)
{
    CMassEditLogic logic(editor, Curve({}));
    logic.Init();
    CMassPointLogic point(child, logic, MASS_POINT_CHANGE);
    EXPECT_TRUE(point.Init());
    EXPECT_EQ(point.GetMode(), MASS_POINT_ADD); // an empty list adds
    EXPECT_EQ(child.GetText(IDC_POINT_X), "0.0");
    child.Type(IDC_POINT_Y, "-1");
    EXPECT_FALSE(point.OK());
    // y is made valid first, so the next refusal can only come from x.
    child.Type(IDC_POINT_Y, "1");
    child.Type(IDC_POINT_X, "10001");
    EXPECT_FALSE(point.OK());
    EXPECT_EQ(point.Close(), 0);
    EXPECT_EQ(logic.GetRowCount(), 0);
}

TEST_F(MassEdit, ClosingWithoutAChangeAnswersZeroAndTheColourCounts)
{
    const CMasListItem original = Curve({{0, 5}, {1, 6}});
    {
        CMassEditLogic logic(editor, original);
        logic.Init();
        logic.m_runIncrement = [](double& increment) {
            // The callback writes into the reference and still answers 0. The editor may take the
            // new value only on a confirmed answer, so its increment stays 1.0.
            increment = 2.0;
            return 0; // cancelled
        };
        logic.Command(IDC_EDIT_INCREMENT);
        EXPECT_EQ(logic.GetIncrement(), 1.0);
        logic.StartKillFocus(); // the text was not touched
        EXPECT_EQ(logic.Close(original.m_color), 0);
    }
    CMemoryDialogControls other;
    // A second editor on the same item, with no edit at all: the different colour alone turns the
    // answer into 1.
    CMassEditLogic logic(other, original);
    logic.Init();
    EXPECT_EQ(logic.Close(RGB(9, 9, 9)), 1);
    EXPECT_EQ(logic.GetItem().m_color, RGB(9, 9, 9));
}

TEST_F(MassEdit, DeleteAndReverseKeepASensibleSelection)
{
    CMassEditLogic logic(editor, Curve({{0, 1}, {1, 2}, {4, 3}}));
    logic.Init();
    logic.Command(IDC_EDIT_DELETE); // the last row
    EXPECT_EQ(Xs(logic.Curve()), (std::vector<double>{0, 1}));
    // The selected row 2 is gone, so the selection falls back to the new last row.
    EXPECT_EQ(logic.GetSelection(), 1);
    logic.Select(0);
    logic.Command(IDC_EDIT_REVERSE);
    EXPECT_EQ(logic.GetSelection(), 0);
    // Reversing mirrors the curve: the y values 1, 2 become 2, 1, while the selection keeps its
    // index.
    EXPECT_EQ(logic.Curve()[0].y, 2.0);
    EXPECT_EQ(logic.Close(logic.GetItem().m_color), 1);
}

TEST_F(MassEdit, TheStartPositionComesFromTheEditOrTheSpin)
{
    CMassEditLogic logic(editor, Curve({{0, 1}, {1, 2}}));
    logic.Init();
    editor.Type(IDC_EDIT_START, "250.5");
    // Typed text reaches the item when the field loses the focus.
    logic.StartKillFocus();
    EXPECT_EQ(logic.GetItem().m_dStartX, 250.5);
    logic.Spin(2);
    // One spin step is 0.1, so two steps lead from 250.5 to 250.7.
    EXPECT_DOUBLE_EQ(logic.GetItem().m_dStartX, 250.7);
    editor.Type(IDC_EDIT_START, "2000000");
    logic.StartKillFocus();
    // The value out of range is answered with a beep and the last good start position stays.
    EXPECT_DOUBLE_EQ(logic.GetItem().m_dStartX, 250.7);
    EXPECT_EQ(boxes.GetBeeps().size(), 1u);
    EXPECT_EQ(logic.Close(logic.GetItem().m_color), 1);
}

TEST_F(MassEdit, TheIncrementDialogTakesZeroToHundred)
{
    for (const auto& [text, result] : std::vector<std::pair<const char*, int>>{{"2.5", IDOK}, {"101", -1}}) {
        SCOPED_TRACE(text);
        double increment = 1.0;
        CMemoryDialogControls window;
        CIncrementLogic logic(window, increment);
        logic.Init();
        EXPECT_EQ(window.GetText(IDC_INCREMENT_EDIT), "1.0");
        window.Type(IDC_INCREMENT_EDIT, text);
        EXPECT_EQ(logic.OK(), result);
        // 101 lies above the limit of 100: OK answers -1 and the caller's variable keeps its 1.0.
        EXPECT_EQ(increment, result == IDOK ? 2.5 : 1.0);
    }
}

TEST_F(MassEdit, FilterRowsShowMinimumAndMaximum)
{
    CFilterArray filters;
    // Built without a range, this filter shows the words Minimum and Maximum in place of numbers.
    filters.Add(std::make_unique<CFilter>(1.5, 0.0));
    filters.Add(std::make_unique<CFilter>(1.0, -2.24, 10.0, 20.0));
    CMassFilterLogic logic(editor, filters);
    logic.Init();
    EXPECT_EQ(editor.GetText(IDC_POINT_HEADING), "   Factor   Offset     From       To");
    // Each column is 9 wide. The factor has three decimals, the others one, so -2.24 shows as
    // -2.2.
    EXPECT_EQ(editor.GetItems(IDC_POINT_LIST),
              (std::vector<CString>{"    1.500      0.0  Minimum  Maximum", "    1.000     -2.2     10.0     20.0"}));
    EXPECT_EQ(logic.GetSelection(), 1);
}

TEST_F(MassEdit, TheFilterDialogRefusesFactorWithOffsetAndAnEmptyRange)
{
    struct Case {
        const char* factor;
        const char* offset;
        const char* from;
        const char* to;
        const char* message; // null: accepted
    };
    // Factor and offset exclude each other only when the factor differs from 1 and the offset from
    // 0 by more than a small tolerance. 1.0000005 still counts as 1 and 0.0000005 as 0. The range
    // needs From below To, so 7 to 7 is refused like 8 to 7.
    const Case cases[] = {
        {"2", "5", "Minimum", "Maximum", "Factor and offset is not\nallowed simultaneously"},
        {"1.0000005", "5", "Minimum", "Maximum", nullptr},
        {"2", "0.0000005", "Minimum", "Maximum", nullptr},
        {"1", "0", "7", "7", "Minimal >= Maximal"},
        {"1", "0", "8", "7", "Minimal >= Maximal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " " << c.offset << " " << c.from << " " << c.to);
        boxes.Clear();
        CFilterArray filters;
        CMemoryDialogControls list;
        CMemoryDialogControls window;
        CMassFilterLogic parent(list, filters);
        parent.Init();
        CFilterItemLogic item(window, parent, MASS_FILTER_CHANGE);
        ASSERT_TRUE(item.Init());
        EXPECT_EQ(item.GetMode(), MASS_FILTER_APPEND); // no filter to change
        EXPECT_EQ(window.GetText(IDC_FILTER_FROM), "Minimum");
        window.Type(IDC_FILTER_FACTOR, c.factor);
        window.Type(IDC_FILTER_OFFSET, c.offset);
        window.Type(IDC_FILTER_FROM, c.from);
        window.Type(IDC_FILTER_TO, c.to);
        EXPECT_EQ(item.OK(), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(boxes.GetCalls().size(), 1u);
            EXPECT_EQ(boxes.GetCalls()[0].text, c.message);
            EXPECT_EQ(boxes.GetCalls()[0].caption, "Error");
            // The mask leaves only the icon bits, so the check does not depend on the button
            // flags.
            EXPECT_EQ(boxes.GetCalls()[0].type & MB_ICONMASK, MB_ICONERROR);
            EXPECT_EQ(filters.GetSize(), 0);
            // A refused entry leaves the list empty, and closing afterwards reports no change.
            EXPECT_EQ(item.Close(), 0);
        } else {
            EXPECT_TRUE(boxes.GetCalls().empty());
            EXPECT_EQ(filters.GetSize(), 1);
            EXPECT_EQ(item.Close(), 1);
        }
    }
}

TEST_F(MassEdit, FilterModesAppendInsertAndChange)
{
    CFilterArray filters;
    filters.Add(std::make_unique<CFilter>(2.0, 0.0));
    filters.Add(std::make_unique<CFilter>(3.0, 0.0));
    CMassFilterLogic parent(editor, filters);
    parent.Init();
    parent.Select(1);
    // One callback serves all three modes. The typed factor depends on the mode, so the final
    // order shows which command produced which row.
    parent.m_runFilterDialog = [&](CMassFilterLogic& list, int mode) {
        CMemoryDialogControls window;
        CFilterItemLogic item(window, list, mode);
        item.Init();
        // Only this mode has a known starting value: row 2 holds factor 3 after the insertion
        // pushed it down.
        if (mode == MASS_FILTER_CHANGE) {
            EXPECT_EQ(window.GetText(IDC_FILTER_FACTOR), "3.00");
        }
        window.Type(IDC_FILTER_FACTOR, mode == MASS_FILTER_APPEND ? "5" : mode == MASS_FILTER_INSERT ? "4" : "6");
        item.OK();
        return item.Close();
    };
    parent.Command(IDC_FILTER_INSERT); // before row 1: 2, 4, 3
    // The new filter takes the place of the selected row and becomes the selection itself.
    EXPECT_EQ(parent.GetSelection(), 1);
    parent.Command(IDC_FILTER_APPEND); // 2, 4, 3, 5
    EXPECT_EQ(parent.GetSelection(), 3);
    parent.Select(2);
    parent.Command(IDC_FILTER_CHANGE); // 3 becomes 6
    std::vector<double> factors;
    for (INT_PTR i = 0; i < filters.GetSize(); ++i)
        factors.push_back(filters[i]->m_dFactor);
    EXPECT_EQ(factors, (std::vector<double>{2, 4, 6, 5}));
    EXPECT_EQ(parent.Close(), 1);
}

TEST_F(MassEdit, DeletingEveryFilterLeavesTheItemWithoutAFilterArray)
{
    CMasListItem item = Curve({{0, 10}, {10, 10}});
    item.AddFilter(std::make_unique<CFilter>(2.0, 0.0));
    item.AddFilter(std::make_unique<CFilter>(3.0, 0.0));
    // Computes the total with both filters in place, so the later 100 can only come from a new
    // calculation after they are deleted.
    item.Recompute();
    CMassEditLogic logic(editor, item);
    logic.Init();
    logic.m_runFilters = [&](CFilterArray& filters) {
        CMassFilterLogic list(child, filters);
        list.Init();
        // Init selects the last of the two rows. The first deletion moves the selection to row 0,
        // the second leaves none, which is -1.
        list.Command(IDC_FILTER_DELETE);
        EXPECT_EQ(list.GetSelection(), 0);
        list.Command(IDC_FILTER_DELETE);
        EXPECT_EQ(list.GetSelection(), -1);
        return list.Close();
    };
    logic.Command(IDC_EDIT_FILTERS);
    // An emptied array is dropped, so an item without filters has a null pointer here and not an
    // array of size 0.
    EXPECT_FALSE(logic.GetItem().m_pFilters);
    // Without filters the total is the plain area under the curve: a height of 10 over a length of
    // 10.
    EXPECT_DOUBLE_EQ(logic.GetItem().m_dTotal, 100.0);
    EXPECT_EQ(logic.Close(item.m_color), 1);
}

TEST_F(MassEdit, TheFilterListNeedsASelectedPoint)
{
    CMassEditLogic logic(editor, Curve({{0, 10}, {10, 10}}));
    logic.Init();
    // -1 clears the selection that Init made; the command then returns without running the
    // callback.
    logic.Select(-1);
    bool opened = false;
    logic.m_runFilters = [&](CFilterArray&) {
        opened = true;
        return 0;
    };
    logic.Command(IDC_EDIT_FILTERS);
    EXPECT_FALSE(opened);
    logic.Select(0);
    logic.Command(IDC_EDIT_FILTERS);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(logic.GetItem().m_pFilters); // the empty array made for the list is gone again
    EXPECT_EQ(logic.Close(RGB(1, 2, 3)), 0);
}
