/*
 * Runs the polygon editor and the coordinate dialog on in-memory controls, with message boxes
 * recorded instead of shown. The editor works directly on the caller's point array and keeps the
 * list control in step with it, so the tests check both. Init() fills the controls and has to come
 * before any command. A hook stands in for the coordinate dialog when points are added or changed,
 * and another supplies the file for an import.
 */
#include "designapp/dialogs/MassPolygonLogic.h"

#include "designapp/dialogs/MassSettingsLogic.h"

#include "exchange/ExchangeFormats.h"
#include "geometry/core/CommonHelpers.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

using namespace brontal;

namespace {

// Shared setup: the logic classes write to controls and points, and message boxes go to boxes.
class MassPolygon : public testing::Test {
protected:
    void SetUp() override
    {
        // The texts are set here because the tests compare titles and look for the start of the
        // message.
        AfxGetLanguageStringTable().Set(IDS_POLYGON_NO_CURVE, "No curve in %s.");
        AfxGetLanguageStringTable().Set(IDS_COORD_CHANGE_TITLE, "Point %d");
    }
    void Add(double x, double y, double z = 0.0) { points.Add(CVertex(x, y, z)); }

    CRecordingMessageBoxService boxes;
    // Declared after boxes so that it is destroyed first; the service it was given is then still
    // alive.
    CMessageBoxServiceScope scope{boxes};
    CMemoryDialogControls controls;
    CVertexArray points;
};

} // namespace

TEST_F(MassPolygon, RowsNumberThePointsAndButtonsFollowTheirCount)
{
    Add(1.24, -2, 3);
    CPolygonLogic logic(controls, points);
    logic.Init();
    // The number takes three places and each value eight, rounded to one decimal, so 1.24 shows as
    // 1.2. The last value isn't set by Add() but comes with the vertex.
    EXPECT_EQ(controls.GetItems(IDC_POLYGON_LIST), (std::vector<CString>{"  1     1.2    -2.0     3.0    10.0"}));
    EXPECT_EQ(controls.GetSelection(IDC_POLYGON_LIST), 0);
    EXPECT_TRUE(controls.IsEnabled(IDC_POLYGON_DELETE));
    // A single point can be deleted, but there is nothing to reverse.
    EXPECT_FALSE(controls.IsEnabled(IDC_POLYGON_REVERSE));
}

TEST_F(MassPolygon, OkNeedsTwoDistinctPoints)
{
    struct Case {
        const char* name;
        std::vector<CVertex> points;
        int result;
        int left;
    };
    // OK() first drops points that lie too close together and then counts. A gap of 0.005 is too
    // small and 0.02 is enough. In the last case the middle point goes, and 0 and 5 remain as the
    // two that are needed.
    const Case cases[] = {
        {"one point", {CVertex(0, 0, 0)}, MASS_STAY_OPEN, 1},
        {"two points 0.005 apart", {CVertex(0, 0, 0), CVertex(0.005, 0, 0)}, MASS_STAY_OPEN, 1},
        {"two points 0.02 apart", {CVertex(0, 0, 0), CVertex(0.02, 0, 0)}, IDOK, 2},
        {"a close middle point", {CVertex(0, 0, 0), CVertex(0.005, 0, 0), CVertex(5, 0, 0)}, IDOK, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all cases, so calls from the case before must not be counted.
        boxes.Clear();
        CVertexArray array;
        for (const CVertex& p : c.points)
            array.Add(p);
        CMemoryDialogControls window;
        CPolygonLogic logic(window, array);
        logic.Init();
        EXPECT_EQ(logic.OK(), c.result);
        // The close points are removed from the caller's array even when the dialog stays open.
        EXPECT_EQ(array.GetSize(), c.left);
        if (c.result == IDOK) {
            EXPECT_TRUE(boxes.GetCalls().empty());
        } else {
            ASSERT_EQ(boxes.GetCalls().size(), 1u);
            EXPECT_EQ(boxes.GetCalls()[0].text, "Number of points less than 2");
            EXPECT_EQ(boxes.GetCalls()[0].caption, "Error");
        }
    }
}

TEST_F(MassPolygon, AppendInsertChangeDeleteAndReverse)
{
    CPolygonLogic logic(controls, points);
    logic.Init();
    std::vector<int> numbers;
    CVertex next(1, 1, 1);
    // Stands in for the coordinate dialog. It gets COORD_APPEND or COORD_INSERT for a new point
    // and the number counted from 1 for an existing one. Returning 1 reports a change.
    logic.m_runCoordinate = [&](int number, CVertex& point) {
        numbers.push_back(number);
        point = next;
        return 1;
    };
    logic.Command(IDC_POLYGON_INSERT); // without points: an append
    next = CVertex(3, 3, 3);
    logic.Command(IDC_POLYGON_APPEND);
    EXPECT_EQ(controls.GetSelection(IDC_POLYGON_LIST), 1);
    next = CVertex(2, 2, 2);
    // Turns 1, 3 into 1, 2, 3; the new point takes over the selected index 1.
    logic.Command(IDC_POLYGON_INSERT); // before the selection
    EXPECT_EQ(controls.GetSelection(IDC_POLYGON_LIST), 1);
    ASSERT_EQ(points.GetSize(), 3);
    EXPECT_EQ(points[1].x, 2.0);
    next = CVertex(5, 5, 5);
    // Changes index 1, which the hook sees as number 2, and gives 1, 5, 3.
    logic.Command(IDC_POLYGON_CHANGE);
    EXPECT_EQ(points[1].x, 5.0);
    EXPECT_EQ(numbers, (std::vector<int>{COORD_APPEND, COORD_APPEND, COORD_INSERT, 2}));
    // Gives 3, 5, 1 and moves the selection from 1 to the last row.
    logic.Command(IDC_POLYGON_REVERSE);
    EXPECT_EQ(points[0].x, 3.0);
    EXPECT_EQ(controls.GetSelection(IDC_POLYGON_LIST), 2);
    // Removes the last row, so the selection steps back to the new last one.
    logic.Command(IDC_POLYGON_DELETE);
    EXPECT_EQ(points.GetSize(), 2);
    EXPECT_EQ(controls.GetSelection(IDC_POLYGON_LIST), 1);
    // Picking also ends with IDOK; the flag lets the caller tell it from a normal OK.
    EXPECT_EQ(logic.Command(IDC_POLYGON_PICK), IDOK);
    EXPECT_TRUE(logic.IsPickRequested());
}

TEST_F(MassPolygon, TheCoordinateDialogReportsNoChangeForTheSamePoint)
{
    struct Case {
        int number;
        const char* x; // typed into the x edit, null: untouched
        int result;
        const char* title;
    };
    // For an existing point, 0 means that nothing changed, even if the same value was typed again.
    // A new point gives 1 even when its values are left as offered, since it still has to be
    // added. A value of 2000000 is refused and the dialog stays open.
    const Case cases[] = {
        {3, nullptr, 0, "Point 3"},
        {3, "1.5", 0, "Point 3"},
        {3, "1.25", 1, "Point 3"},
        {COORD_APPEND, nullptr, 1, nullptr},
        {COORD_INSERT, nullptr, 1, nullptr},
        {3, "2000000", MASS_STAY_OPEN, "Point 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " " << (c.x ? c.x : "-"));
        CVertex point(1.5, 2, 3);
        CMemoryDialogControls window;
        CCoordinateLogic logic(window, c.number, point);
        logic.Init();
        EXPECT_EQ(window.GetText(IDC_COORD_X), "1.5");
        EXPECT_EQ(window.GetFocusCount(IDC_COORD_X), 1);
        if (c.title) {
            EXPECT_EQ(logic.GetTitle(), c.title);
        }
        if (c.x)
            window.Type(IDC_COORD_X, c.x);
        EXPECT_EQ(logic.OK(), c.result);
        // Only the accepted 1.25 reaches the point; the refused entry leaves it at 1.5.
        EXPECT_EQ(point.x, c.result == 1 && c.x ? 1.25 : 1.5);
    }
}

TEST_F(MassPolygon, ImportTakesTheFirstCurveAndKeepsThePointsOtherwise)
{
    const CString curveFile = TEST_DATA_DIR "/polygon-curve.edx";
    const CString surfaceFile = TEST_DATA_DIR "/polygon-surface.edx";
    Add(7, 7, 7);
    CPolygonLogic logic(controls, points);
    logic.Init();

    // An STL file, or a type the import does not know, changes nothing.
    logic.Import(curveFile, FILETYPE_STL);
    logic.Import(curveFile, 9);
    EXPECT_EQ(points.GetSize(), 1);
    EXPECT_TRUE(boxes.GetCalls().empty());

    // Without a curve, or without a readable file: the message, the points stay.
    for (const CString& file : {surfaceFile, CString(TEST_DATA_DIR "/missing.igs")}) {
        SCOPED_TRACE(file.GetString());
        boxes.Clear();
        // The type is passed separately from the name, so it has to be matched to the extension
        // here.
        logic.Import(file, file.Right(3) == "igs" ? FILETYPE_IGES : FILETYPE_EDX);
        EXPECT_EQ(points.GetSize(), 1);
        EXPECT_EQ(points[0].x, 7.0);
        // Looks through all the boxes, because reading a missing file may bring up others besides
        // this message.
        bool shown = false;
        for (const auto& call : boxes.GetCalls())
            shown = shown || call.text.Find("No curve in ") == 0;
        EXPECT_TRUE(shown);
    }

    boxes.Clear();
    logic.Import(curveFile, FILETYPE_EDX);
    EXPECT_TRUE(boxes.GetCalls().empty());
    ASSERT_GE(points.GetSize(), 3);
    // After an import the last point is selected, and the list has one row per point.
    EXPECT_EQ(controls.GetSelection(IDC_POLYGON_LIST), int(points.GetSize()) - 1);
    EXPECT_EQ(controls.GetItems(IDC_POLYGON_LIST).size(), size_t(points.GetSize()));
}

TEST_F(MassPolygon, TheImportButtonReadsTheChosenFile)
{
    CPolygonLogic logic(controls, points);
    logic.Init();
    // Supplies both path and type, so this test covers the way from the button through the chooser
    // to the import.
    logic.m_chooseCadFile = [](CString& path, int& type) {
        path = TEST_DATA_DIR "/polygon-curve.edx";
        type = FILETYPE_EDX;
        return true;
    };
    logic.Command(IDC_POLYGON_IMPORT);
    EXPECT_GE(points.GetSize(), 3);
}
