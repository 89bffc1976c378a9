#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/display/StringGrid.h"
#include "platform/CRecordingDC.h"
#include "platform/Exceptions.h"

namespace {

// On the recording device a font of height h and width 0 has characters
// round(0.6 h) wide and text boxes h high.
void MakeFont(CFont& font, int height, const char* face)
{
    font.CreateFont(height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, face);
}

struct DrawnText {
    int x, y;
    std::string text;
    std::string face;
    bool operator==(const DrawnText&) const = default;
};

std::vector<DrawnText> Texts(const CRecordingDC& dc)
{
    std::vector<DrawnText> out;
    for (const CDrawRecord& r : dc.GetRecords())
        if (r.kind == CDrawRecord::Kind::Text)
            out.push_back({int(r.points[0].x), int(r.points[0].y), r.text.std(), r.font.lfFaceName});
    return out;
}

std::ostream& operator<<(std::ostream& os, const DrawnText& t)
{
    return os << "(" << t.x << "," << t.y << ") " << t.text << " " << t.face;
}

class TextGridFixture : public testing::Test {
protected:
    void SetUp() override
    {
        MakeFont(big, 20, "Big");     // characters 12 wide, 20 high
        MakeFont(small, 10, "Small"); // characters 6 wide, 10 high
        MakeFont(other, 30, "Other");
    }

    CFont big, small, other;
    CRecordingDC dc;
};

} // namespace

TEST_F(TextGridFixture, SizesAndWidening)
{
    StringGrid grid(2, 2);
    EXPECT_EQ(grid.GetTotalSize(), CSize(0, 0));
    grid.SetColumnWidth(0, 50);
    grid.SetRowHeight(1, 20);
    EXPECT_EQ(grid.GetTotalSize(), CSize(50, 20));
    EXPECT_EQ(grid.GetTotalWidth(), 50);
    EXPECT_EQ(grid.GetTotalHeight(), 20);

    grid.SetAllColumnWidths(10);
    EXPECT_EQ(grid.WidenColumn(1, 0.25), 3); // RoundToInt(2.5)
    EXPECT_EQ(grid.GetColumnWidth(1), 13);
    grid.SetRowHeight(0, 10);
    grid.WidenAllRows(0.5);
    EXPECT_EQ(grid.GetRowHeight(0), 15);
    EXPECT_EQ(grid.GetRowHeight(1), 30);
    grid.WidenAllColumns(-0.5);
    EXPECT_EQ(grid.GetTotalSize(), CSize(5 + 6, 45)); // -5 and RoundToInt(-6.5) = -7

    // Cells are stored row after row and carry the new-cell codes.
    grid.GetCell(1, 0).m_Text = "x";
    const StringGrid& view = grid;
    EXPECT_EQ(&view.GetCell(1, 0), &grid.GetCell(1, 0));
    EXPECT_EQ(grid.GetCell(0, 1).m_VAlign, StringGrid::AlignBottom);
    EXPECT_EQ(grid.GetCell(0, 1).m_HAlign, StringGrid::AlignLeft);
    EXPECT_EQ(grid.GetCell(0, 1).m_pFont, nullptr);
    grid.SetColumnAttribute(1, StringGrid::AlignRight);
    EXPECT_EQ(grid.GetCell(1, 1).m_HAlign, StringGrid::AlignRight);
    EXPECT_EQ(grid.GetCell(1, 0).m_HAlign, StringGrid::AlignLeft);

    EXPECT_THROW(grid.GetCell(2, 0), CInvalidArgException);
    EXPECT_THROW(grid.GetCell(0, -1), CInvalidArgException);
    EXPECT_THROW(grid.SetColumnWidth(2, 1), CInvalidArgException);
}

TEST_F(TextGridFixture, FittingColumnsAndRows)
{
    StringGrid grid(3, 2);
    grid.SetFont(&big);
    grid.GetCell(0, 0).m_Text = "ab";    // 24 wide, 20 high
    grid.GetCell(1, 0).m_Text = "abcde"; // in the small font: 30 wide, 10 high
    grid.GetCell(1, 0).m_pFont = &small;
    grid.SetColumnWidth(1, 77); // column 1 has only empty texts

    dc.SelectObject(&other);
    grid.DrawColumns(&dc, CRect(0, 0, 2, 3));
    EXPECT_EQ(grid.GetColumnWidth(0), 30 + 12); // widest text + the grid font's average width
    EXPECT_EQ(grid.GetColumnWidth(1), 77);
    grid.DrawRows(&dc, CRect(0, 0, 1, 3));
    EXPECT_EQ(grid.GetRowHeight(0), 20);
    EXPECT_EQ(grid.GetRowHeight(1), 10);
    EXPECT_EQ(grid.GetRowHeight(2), 20); // an empty text still measures one line high
    grid.FitRowHeight(&dc, 1, 0, 2);    // now with the empty cell in the big font
    EXPECT_EQ(grid.GetRowHeight(1), 20);
    // Only the rows of the range count; a range beyond the grid is cut.
    grid.FitColumnWidth(&dc, 0, 0, 1);
    EXPECT_EQ(grid.GetColumnWidth(0), 24 + 12);
    grid.DrawColumns(&dc, CRect(-3, -3, 9, 9));
    EXPECT_EQ(grid.GetColumnWidth(0), 42);

    EXPECT_EQ(dc.GetCurrentFont()->GetSafeHandle(), other.GetSafeHandle());
    EXPECT_TRUE(dc.GetRecords().empty());
}

TEST_F(TextGridFixture, DrawingPositionsAndFonts)
{
    StringGrid grid(2, 3);
    grid.SetFont(&big);
    grid.SetColumnWidth(0, 100);
    grid.SetColumnWidth(1, 60);
    grid.SetColumnWidth(2, 80);
    grid.SetRowHeight(0, 30);
    grid.SetRowHeight(1, 40);
    grid.GetCell(0, 0).m_Text = "L"; // new-cell codes: bottom, left
    StringGrid::Cell& centre = grid.GetCell(0, 1);
    centre.m_Text = "C";
    centre.m_VAlign = StringGrid::AlignMiddle;
    centre.m_HAlign = StringGrid::AlignCenter;
    StringGrid::Cell& right = grid.GetCell(0, 2);
    right.m_Text = "R";
    right.m_VAlign = StringGrid::AlignTop;
    right.m_HAlign = StringGrid::AlignRight;
    grid.GetCell(1, 0).m_pFont = &other; // empty: neither drawn nor selected
    grid.GetCell(1, 1).m_Text = "bb";
    grid.GetCell(1, 1).m_pFont = &small;
    grid.GetCell(1, 2).m_Text = "z";

    dc.SelectObject(&other);
    dc.SetTextAlign(TA_BASELINE);
    const int x = 10, y = 20;
    grid.DrawCell(&dc, x, y);

    const std::vector<DrawnText> expected = {
        {x + 6, y + 30 - 20, "L", "Big"},              // half an average character in, on the bottom
        {x + 100 + 30 - 6, y + (30 - 20) / 2, "C", "Big"}, // centred box around the middle
        {x + 160 + 80 - 6 - 12, y, "R", "Big"},        // right edge half a character in, on the top
        {x + 100 + 6, y + 30 + 40 - 10, "bb", "Small"}, // the half character stays the grid font's
        {x + 160 + 6, y + 30 + 40 - 20, "z", "Big"},   // the grid font again
    };
    EXPECT_EQ(Texts(dc), expected);
    EXPECT_EQ(dc.GetTextAlign(), TA_BASELINE);
    EXPECT_EQ(dc.GetCurrentFont()->GetSafeHandle(), other.GetSafeHandle());
}

TEST_F(TextGridFixture, UnknownCodesKeepThePreviousPlace)
{
    StringGrid grid(1, 3);
    grid.SetFont(&big);
    grid.SetAllColumnWidths(50);
    grid.SetAllRowHeights(30);
    for (int c = 0; c < 3; ++c) {
        grid.GetCell(0, c).m_Text = CString(char('a' + c));
        grid.GetCell(0, c).m_VAlign = 9;
        grid.GetCell(0, c).m_HAlign = 7;
    }
    grid.GetCell(0, 1).m_VAlign = StringGrid::AlignTop;
    grid.DrawCell(&dc, 0, 0);
    const std::vector<DrawnText> expected = {
        {6, 10, "a", "Big"}, // the first cell falls back to bottom and left
        {6, 0, "b", "Big"},  // top, horizontal place of the previous cell
        {6, 0, "c", "Big"},
    };
    EXPECT_EQ(Texts(dc), expected);
}

// Text broken at blanks into lines of at most a width, on the recording
// device (font height 20: 12 units a character).
TEST(TextLines, BrokenAtBlanksWithinTheWidth)
{
    CRecordingDC dc;
    LOGFONT lf{};
    lf.lfHeight = -20;
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    struct SCase {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 100, {""}},
        {"one", 100, {"one"}},
        {"one two three", 13 * 12, {"one two three"}},                 // exactly the width
        {"one two three", 13 * 12 - 1, {"one two", "three"}},          // one unit too narrow
        {"one two three", 7 * 12, {"one two", "three"}},               // "one two" exactly
        {"one two three", 7 * 12 - 1, {"one", "two", "three"}},        // "one two" one unit too wide
        {"a  verylongword b", 5 * 12, {"a", "verylongword", "b"}},     // wider than the width: alone
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.width));
        std::vector<std::string> got;
        for (const CString& line : BreakTextIntoLines(&dc, c.text, c.width))
            got.push_back(line.GetString());
        EXPECT_EQ(got, c.lines);
    }
}
