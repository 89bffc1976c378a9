/*
 * Drives the mass list, its column layout and the station groups without a window. The list logic
 * works on an array owned by the test, and hooks take the place of the file choosers and
 * sub-dialogs. Commands act on the selected row, so a test selects first, then sends the command
 * and looks at the array, the selection and the modified flag. Groups are edited on a copy of an
 * item, which reaches the list through the groups hook when that hook reports IDOK. Import and
 * export use real files in the temp directory.
 */
#include "designapp/dialogs/MassListLogic.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace brontal;

namespace {

// Builds the name from the running test's suite and name, so tests that run side by side don't
// overwrite each other's files. It must be called inside a test: outside one, current_test_info()
// returns null.
std::filesystem::path TempPath(const std::string& name)
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::temp_directory_path()
           / (std::string("masslist-") + info->test_suite_name() + "-" + info->name() + "-" + name);
}

std::filesystem::path WriteFile(const std::string& name, const std::string& text)
{
    // Binary mode keeps line ends as the case wrote them, so "\r\n" and "\n" stay different inputs
    // on every platform. The stream is a temporary that closes at the end of its statement, which
    // puts the text on disk before the path is handed on.
    const std::filesystem::path path = TempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary again, so that an export is compared byte for byte, line ends included. A file that
    // can't be opened gives an empty string, which then fails the comparison.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates a curve array even when no points are given, so callers can use m_pCurve without a null
// check. The points go straight into the array, so Recompute() has to follow to bring the derived
// values, such as m_dTotal, into line with them.
CMasListItem Item(const char* name, int kind, std::initializer_list<CPoint2D> points = {})
{
    CMasListItem item(name, 0, kind);
    item.m_pCurve = std::make_unique<CPoint2DArray>();
    for (const CPoint2D& p : points)
        item.m_pCurve->Add(p);
    item.Recompute();
    return item;
}

// The list logic with an import hook that answers a fixed file.
struct ImportFixture {
    // Must stay above logic: members are built in the order of their declaration, and logic is
    // constructed from this array.
    CMasListArray items;
    CMassListLogic logic{items, 0};
    explicit ImportFixture(const std::filesystem::path& path)
    {
        // Captures the path by value, because the hook runs long after the constructor's argument
        // may be gone. Returning true means that a file was chosen, not that it exists.
        logic.m_chooseImportFile = [path](CString& chosen) {
            chosen = path.string().c_str();
            return true;
        };
    }
};

} // namespace

TEST(MassListImport, TheFirstBadLineDiscardsEverythingAndGoodFilesKeepTheirOrder)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<CPoint2D> points; // empty: nothing is added
    };
    // Has to outlive the table below, which keeps only a pointer to its characters.
    const std::string longLine = std::string(300, ' ') + "1;2\n"; // split into pieces: the first holds blanks only
    // In the first seven cases one bad line costs the whole file: "letter-third" has good lines
    // before and after the x, yet none of them is kept. The last three show what is accepted:
    // descending x, blanks before a number, an exponent (3e2 gives 300), a missing final newline,
    // and text after the second number.
    const Case cases[] = {
        {"letter-third", "1;2\n3;4\nx\n5;6\n", {}},
        {"one-number", "1;2\n3\n", {}},
        {"empty", "", {}},
        {"blank-line-at-end", "1;2\n\n", {}},
        {"space-before-semicolon", "1 ;2\n", {}},
        {"infinite", "1;inf\n", {}},
        {"long-line", longLine.c_str(), {}},
        {"unsorted", "5;1\n-2.5;3e2\n 1.25; 7\n", {{5, 1}, {-2.5, 300}, {1.25, 7}}},
        {"no-final-newline", "0;1\r\n2;3", {{0, 1}, {2, 3}}},
        {"trailing-text", "1;2 cm\n", {{1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = WriteFile(std::string(c.name) + ".txt", c.text);
        ImportFixture f(path);
        // A selected item from before makes both outcomes visible: a refused file leaves one row
        // with selection 0, an accepted one is added as row 1 and selected.
        f.items.Add(Item("existing", MASS_KIND_DERIVED));
        f.logic.Select(0);
        const bool added = f.logic.Command(IDC_MASS_IMPORT);
        EXPECT_EQ(added, !c.points.empty());
        EXPECT_EQ(f.logic.IsModified(), !c.points.empty());
        if (c.points.empty()) {
            EXPECT_EQ(f.items.GetSize(), 1);
            EXPECT_EQ(f.logic.GetSelection(), 0);
        } else {
            // Stops the test here if the import failed, since the next line reads index 1.
            ASSERT_EQ(f.items.GetSize(), 2);
            const CMasListItem& item = f.items[1];
            EXPECT_EQ(f.logic.GetSelection(), 1);
            // The item is named after the file without folder and extension.
            EXPECT_EQ(item.m_strName, CString(path.stem().string().c_str()));
            EXPECT_EQ(item.m_nKind, MASS_KIND_TEXT_FILE);
            EXPECT_EQ(item.m_color, COLORREF(0));
            ASSERT_EQ(item.m_pCurve->GetSize(), INT_PTR(c.points.size()));
            for (size_t i = 0; i < c.points.size(); ++i) {
                // Exact comparison works because the expected values, such as -2.5, 300 and 1.25,
                // have exact binary forms. Going by index also proves that the points aren't
                // sorted by x.
                EXPECT_EQ((*item.m_pCurve)[INT_PTR(i)].x, c.points[i].x) << i;
                EXPECT_EQ((*item.m_pCurve)[INT_PTR(i)].y, c.points[i].y) << i;
            }
        }
        std::filesystem::remove(path);
    }
}

TEST(MassListImport, AMissingFileOrACancelledDialogAddsNothing)
{
    // The hook reports a chosen file here, so the failure comes from opening it; the second half
    // fails earlier, at the chooser.
    ImportFixture missing(TempPath("does-not-exist.txt"));
    EXPECT_FALSE(missing.logic.Command(IDC_MASS_IMPORT));
    EXPECT_EQ(missing.items.GetSize(), 0);

    CMasListArray items;
    CMassListLogic logic(items, 0);
    logic.m_chooseImportFile = [](CString&) { return false; };
    EXPECT_FALSE(logic.Command(IDC_MASS_IMPORT));
    EXPECT_FALSE(logic.IsModified());
}

TEST(MassListExport, WritesTheAdjustedFilteredCurveInTheCLocale)
{
    CMasListArray items;
    CMasListItem item = Item("flat", MASS_KIND_DERIVED, {{0, 10}, {10, 20}});
    // Doubles the curve between 104 and 106. These limits count after the shift to the start
    // position, so they cover 4 to 6 of the points given above.
    item.AddFilter(std::make_unique<CFilter>(2.0, 0.0, 104.0, 106.0));
    item.m_dStartX = 100.0; // the export moves the curve to its start position
    items.Add(item);
    CMassListLogic logic(items, 0);
    logic.Select(0);
    const std::filesystem::path path = TempPath("export.txt");
    CString offered;
    logic.m_chooseExportFile = [&](const CString& initial, CString& chosen) {
        offered = initial;
        chosen = path.string().c_str();
        return true;
    };

    // The returned pointer may be overwritten by the next setlocale() call, so the name is copied
    // into a string before the locale changes.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // German writes a decimal comma, so a locale-dependent export would give "103,999". If the
    // locale isn't installed, the call returns null and changes nothing; the test still runs but
    // shows less, which the failure message below points out.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // Command() returns false although the file is written, because an export doesn't change the
    // list.
    EXPECT_FALSE(logic.Command(IDC_MASS_EXPORT));
    // The locale belongs to the whole process, so it is put back before anything else formats
    // numbers.
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(offered, "flat");
    // After the shift the line is y = x - 90. At 104 it gives 14, doubled to 28, and at 106 it
    // gives 16, doubled to 32. The extra points 0.001 outside the limits keep the plain values
    // 13.999 and 16.001, so the jumps stay steep in the file.
    EXPECT_EQ(ReadFile(path), "100;10\n103.999;13.999\n104;28\n106;32\n106.001;16.001\n110;20\n")
        << (german ? "under de_DE" : "de_DE not installed");
    EXPECT_FALSE(logic.IsModified());
    // The list keeps its item as it was.
    EXPECT_EQ(items[0].m_pCurve->GetSize(), 2);
    std::filesystem::remove(path);
}

TEST(MassListExport, TheOfferedNameIsCutTo259Characters)
{
    CMasListArray items;
    items.Add(Item(std::string(300, 'n').c_str(), 0, {{0, 1}, {1, 1}}));
    CMassListLogic logic(items, 0);
    logic.Select(0);
    CString offered;
    // Records the suggested name and then cancels, so no file is written.
    logic.m_chooseExportFile = [&](const CString& initial, CString&) {
        offered = initial;
        return false;
    };
    logic.Command(IDC_MASS_EXPORT);
    EXPECT_EQ(offered.GetLength(), MASS_EXPORT_NAME_MAX);
}

TEST(MassListCommands, NewItemsTakeTheColourOfTheirCountWithinTheKind)
{
    // Sets the text here so that the name check doesn't depend on which strings are loaded.
    AfxGetLanguageStringTable().Set(IDS_UNTITLED, "(untitled)");
    CMasListArray items;
    items.Add(Item("derived", MASS_KIND_DERIVED));
    CMassListLogic logic(items, 0);
    logic.Select(0);
    std::vector<COLORREF> colours;
    // Each new item becomes the selected one and passes its kind to the next, so all nine count
    // within the same kind. Nine rounds are enough to run past the distinct colours: from the
    // seventh on, the grey 50, 50, 50 repeats.
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(logic.Command(IDC_MASS_NEW));
        colours.push_back(items[logic.GetSelection()].m_color);
        EXPECT_EQ(items[logic.GetSelection()].m_nKind, MASS_KIND_DERIVED);
        EXPECT_EQ(items[logic.GetSelection()].m_strName, "(untitled)");
    }
    // The first new item is the second of its kind.
    const std::vector<COLORREF> expected = {RGB(0, 0, 255),   RGB(255, 0, 128), RGB(255, 0, 0),
                                            RGB(0, 255, 255), RGB(0, 0, 128),   RGB(0, 128, 0),
                                            RGB(50, 50, 50),  RGB(50, 50, 50),  RGB(50, 50, 50)};
    EXPECT_EQ(colours, expected);
    EXPECT_TRUE(logic.IsModified());

    // Without a selection the kind is 0: the first of that kind is green.
    CMasListArray empty;
    CMassListLogic fresh(empty, 0);
    fresh.Command(IDC_MASS_NEW);
    EXPECT_EQ(empty[0].m_color, RGB(0, 255, 0));
    EXPECT_EQ(empty[0].m_nKind, 0);
}

TEST(MassListCommands, TheStatePictureCyclesHiddenShownLabelled)
{
    CMasListArray items;
    CMasListItem hidden = Item("h", 0);
    // Both flags are cleared because an item from Item() starts out labelled.
    hidden.m_bShown = 0;
    hidden.m_bLabelled = 0;
    items.Add(hidden);
    CMassListLogic logic(items, 0);
    // Holds the state before the first click too, so three clicks make four entries and the last
    // must equal the first.
    std::vector<int> states = {logic.Row(0).state};
    for (int click = 0; click < 3; ++click) {
        logic.ClickState(0);
        states.push_back(logic.Row(0).state);
    }
    EXPECT_EQ(states, (std::vector<int>{MASS_STATE_HIDDEN, MASS_STATE_SHOWN, MASS_STATE_LABELLED, MASS_STATE_HIDDEN}));
    // Checks the flags themselves as well, since a hidden row alone wouldn't show that the label
    // flag was also cleared.
    EXPECT_EQ(items[0].m_bShown, 0);
    EXPECT_EQ(items[0].m_bLabelled, 0);
    EXPECT_TRUE(logic.IsModified());
}

TEST(MassListCommands, ButtonsFollowTheSelectionAndMovesKeepIt)
{
    CMasListArray items;
    CMassListLogic logic(items, 0);
    // With an empty list there is no row to act on, and even the import is disabled. The import
    // tests above call Command() directly and don't depend on this state.
    for (int id : {IDC_MASS_IMPORT, IDC_MASS_EXPORT, IDC_MASS_DELETE, IDC_MASS_COPY, IDC_MASS_UP, IDC_MASS_DOWN})
        EXPECT_FALSE(logic.IsEnabled(id)) << id;
    for (const char* name : {"a", "b", "c"})
        items.Add(Item(name, 0));
    logic.Select(0);
    EXPECT_FALSE(logic.IsEnabled(IDC_MASS_UP));
    EXPECT_TRUE(logic.IsEnabled(IDC_MASS_DOWN));
    // Two moves take the list from a b c through b a c to b c a, and the selection travels with a
    // from 0 to 2.
    ASSERT_TRUE(logic.Command(IDC_MASS_DOWN));
    ASSERT_TRUE(logic.Command(IDC_MASS_DOWN));
    EXPECT_EQ(logic.GetSelection(), 2);
    EXPECT_EQ(items[2].m_strName, "a");
    EXPECT_FALSE(logic.IsEnabled(IDC_MASS_DOWN));
    EXPECT_TRUE(logic.IsEnabled(IDC_MASS_UP));
    // Swaps a with c, which gives b a c.
    ASSERT_TRUE(logic.Command(IDC_MASS_UP));
    EXPECT_EQ(logic.GetSelection(), 1);
    EXPECT_EQ(items[0].m_strName, "b");
    EXPECT_EQ(items[1].m_strName, "a");
    EXPECT_EQ(items[2].m_strName, "c");

    // Delete selects the row before, or row 0.
    ASSERT_TRUE(logic.Command(IDC_MASS_DELETE));
    // Deleting a at row 1 leaves b c and selects row 0. The next delete removes b; there is no row
    // before it, so the selection stays at 0, now on c.
    EXPECT_EQ(logic.GetSelection(), 0);
    logic.Select(0);
    ASSERT_TRUE(logic.Command(IDC_MASS_DELETE));
    EXPECT_EQ(logic.GetSelection(), 0);
    EXPECT_EQ(items[0].m_strName, "c");

    // Rename in place; an empty text keeps the name.
    logic.Rename(0, "");
    EXPECT_EQ(items[0].m_strName, "c");
    logic.Rename(0, "renamed");
    EXPECT_EQ(items[0].m_strName, "renamed");
}

TEST(MassListCommands, RowsShowTheItemInListOrder)
{
    CMasListArray items;
    CMasListItem item = Item("curve", 0, {{0, 1000}, {10, 1000}});
    item.AddFilter(std::make_unique<CFilter>(2.0, 0.0));
    // Item() computed its values before the filter was added, so they are computed again for the
    // total below.
    item.Recompute();
    item.m_dStartX = -2.24;
    items.Add(item);
    CMassListLogic logic(items, 0);
    const SMassListRow row = logic.Row(0);
    EXPECT_EQ(row.state, MASS_STATE_LABELLED);
    EXPECT_EQ(row.texts[0], "curve");
    // The expected text comes from the item's own date, so the test holds on any day and in any
    // locale.
    EXPECT_EQ(row.texts[1], item.m_created.Format("%x"));
    EXPECT_EQ(row.texts[2], "1");
    EXPECT_EQ(row.texts[3], "20.0"); // 2 * 10 * 1000 / 1000
    EXPECT_EQ(row.texts[4], "-2.2");
}

TEST(MassListCommands, EditAndGroupsReplaceTheItemOnlyOnOk)
{
    CMasListArray items;
    items.Add(Item("curve", 0, {{0, 1}, {10, 1}}));
    // The second argument is the number of stations, which the groups hook receives below.
    CMassListLogic logic(items, 3);
    logic.Select(0);
    UINT title = 0;
    logic.m_runEdit = [&](CMasListItem& copy, UINT id) {
        title = id;
        // Changes a point inside the array, not just a plain field. The list keeps 1.0 after a
        // result other than IDOK only if the copy has its own array.
        copy.m_pCurve->GetAt(1).y = 3.0;
        return 0;
    };
    EXPECT_FALSE(logic.Command(IDC_MASS_EDIT));
    EXPECT_EQ(title, UINT(IDS_MASS_EDIT_TITLE));
    EXPECT_EQ(items[0].m_pCurve->GetAt(1).y, 1.0);
    logic.m_runEdit = [](CMasListItem& copy, UINT) {
        copy.m_pCurve->GetAt(1).y = 3.0;
        return IDOK;
    };
    EXPECT_TRUE(logic.Command(IDC_MASS_EDIT));
    // The hook changes the curve without recomputing. From 1 to 3 over a length of 10 the area is
    // (1 + 3) / 2 * 10 = 20, where it was 10 before.
    EXPECT_DOUBLE_EQ(items[0].m_dTotal, 20.0); // recomputed

    int stations = 0;
    // The result goes back through the third argument; the item passed in is only the starting
    // point.
    logic.m_runGroups = [&](CMasListItem& item, int count, CMasListItem& edited) {
        stations = count;
        CCompositeLogic groups(item, count);
        groups.Join({0, 1});
        groups.OK();
        edited = groups.GetItem();
        return IDOK;
    };
    EXPECT_TRUE(logic.Command(IDC_MASS_GROUPS));
    EXPECT_EQ(stations, 3);
    ASSERT_TRUE(items[0].m_pGroups);
    EXPECT_EQ(items[0].m_pGroups->GetSize(), 3);
    // Joining the first two of three stations gives the list 0, 1, 0.
    EXPECT_EQ(items[0].m_pGroups->GetAt(1), 1);
}

TEST(MassListLayout, ColumnWidthsShareTheClientWidth)
{
    // d = 500 - 16 - 16 + 5 = 473: 78, 39 and three of 78; the name 473 - 5 - 234 - 39 - 6.
    const std::array<int, MASS_LIST_COLUMNS> expected = {189, 78, 39, 78, 78};
    // The widths add up to 462, which leaves 38 of the 500 unused.
    EXPECT_EQ(MassListColumnWidths(500, 16, 8), expected);
}

TEST(MassComposite, FewerThanTwoStationsShowNoRow)
{
    for (int stations : {0, 1}) {
        SCOPED_TRACE(stations);
        CCompositeLogic groups(Item("c", 0), stations);
        EXPECT_TRUE(groups.Rows().empty());
        // The flag is set on the logic's own item before OK() is called.
        EXPECT_EQ(groups.GetItem().m_bHasGroups, 1);
    }
    // The item brings no group list, so each station starts as a row of its own.
    CCompositeLogic five(Item("c", 0), 5);
    EXPECT_EQ(five.Rows(), (std::vector<CString>{"1 - 1", "2 - 2", "3 - 3", "4 - 4", "5 - 5"}));
}

TEST(MassComposite, JoinAndSplitWorkOnRuns)
{
    struct Case {
        const char* name;
        // One entry per station: 1 ties a station to the one before it, 0 starts a new row. So 0,
        // 1, 1, 0 reads as "1 - 3" and "4 - 4".
        std::vector<int> groups; // the working list before
        // Row indexes, not stations: with 0, 1, 0, 0 the rows are "1 - 2", "3 - 3" and "4 - 4", so
        // rows 0 and 1 cover stations 1 to 3.
        std::vector<int> selected;
        bool join; // else split
        bool enabled;
        std::vector<int> after;
        std::vector<CString> rows;
    };
    const Case cases[] = {
        {"join two singles", {0, 0, 0, 0}, {1, 2}, true, true, {0, 0, 1, 0}, {"1 - 1", "2 - 3", "4 - 4"}},
        {"join to the end", {0, 0, 0, 0}, {1, 2, 3}, true, true, {0, 0, 1, 1}, {"1 - 1", "2 - 4"}},
        {"join a run and a single", {0, 1, 0, 0}, {0, 1}, true, true, {0, 1, 1, 0}, {"1 - 3", "4 - 4"}},
        {"join needs a block", {0, 0, 0, 0}, {0, 2}, true, false, {0, 0, 0, 0}, {"1 - 1", "2 - 2", "3 - 3", "4 - 4"}},
        {"join needs two", {0, 0, 0}, {1}, true, false, {0, 0, 0}, {"1 - 1", "2 - 2", "3 - 3"}},
        {"split a run", {0, 1, 1, 0}, {0}, false, true, {0, 0, 0, 0}, {"1 - 1", "2 - 2", "3 - 3", "4 - 4"}},
        {"split the last run", {0, 0, 1, 1}, {1}, false, true, {0, 0, 0, 0}, {"1 - 1", "2 - 2", "3 - 3", "4 - 4"}},
        {"split a single", {0, 1, 0}, {1}, false, false, {0, 1, 0}, {"1 - 2", "3 - 3"}},
        {"split needs one row", {0, 1, 0, 1}, {0, 1}, false, false, {0, 1, 0, 1}, {"1 - 2", "3 - 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMasListItem item = Item("c", 0);
        // Flag and list are set together, so the logic starts from groups that were made earlier.
        item.m_bHasGroups = 1;
        item.m_pGroups = std::make_unique<CIntArray>();
        for (int g : c.groups)
            item.m_pGroups->Add(g);
        CCompositeLogic groups(item, int(c.groups.size()));
        if (c.join) {
            // The action is also called where it is disabled, because Join() and Split() must
            // themselves leave the list alone for a selection they can't use.
            EXPECT_EQ(groups.CanJoin(c.selected), c.enabled);
            groups.Join(c.selected);
        } else {
            EXPECT_EQ(groups.CanSplit(c.selected), c.enabled);
            groups.Split(c.selected);
        }
        std::vector<int> after;
        for (INT_PTR i = 0; i < groups.GetGroups().GetSize(); ++i)
            after.push_back(groups.GetGroups()[i]);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(groups.Rows(), c.rows);
    }
}

TEST(MassComposite, ResetAndOkHandTheWorkingListToTheCopyOnly)
{
    CMasListItem item = Item("c", 0);
    CCompositeLogic groups(item, 3);
    // Gives 0, 1, 1, one row for all three stations. After the reset, joining rows 1 and 2 gives
    // 0, 0, 1, which is why entry 2 is checked at the end.
    groups.Join({0, 1, 2});
    EXPECT_EQ(groups.Rows(), (std::vector<CString>{"1 - 3"}));
    groups.Reset();
    EXPECT_EQ(groups.Rows().size(), 3u);
    groups.Join({1, 2});
    groups.OK();
    EXPECT_FALSE(item.m_pGroups); // the caller's item is untouched
    ASSERT_TRUE(groups.GetItem().m_pGroups);
    EXPECT_EQ(groups.GetItem().m_pGroups->GetAt(2), 1);
}
