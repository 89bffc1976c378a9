/*
 * Checks the functions that cut segments, polygons and polylines to a rectangle, then two drawing
 * helpers. The clipping tests are mostly tables of input and expected points, run against one
 * shared square whose top is the larger y. The clipping functions change their arguments or fill
 * an output array, so inputs are copied or built anew before a call. The helper tests use a
 * recording device to see both what was drawn and which settings remain.
 */
#include "CDC3D.h"
#include "Clipping.h"
#include "DrawHelpers.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CRecordingDC.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

CVertexArray Points(const std::vector<CVertex>& pts)
{
    CVertexArray a;
    for (const CVertex& p : pts)
        a.Add(p);
    return a;
}

// Returns void because a failing ASSERT leaves the function with a bare return. The size check
// comes first so that the loop cannot index past a shorter result.
void ExpectPoints(const CVertexArray& actual, const std::vector<CVertex>& expected)
{
    ASSERT_EQ(actual.GetSize(), INT_PTR(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[INT_PTR(i)].x, expected[i].x, 1e-12);
        EXPECT_NEAR(actual[INT_PTR(i)].y, expected[i].y, 1e-12);
        EXPECT_NEAR(actual[INT_PTR(i)].z, expected[i].z, 1e-12);
    }
}

// The rectangle from (0, 0) to (10, 10).
const RECT SQUARE = MakeClipRectYUp(10.0, 0.0, 0.0, 10.0);

} // namespace

TEST(Clipping, RectangleFromCornersIsTruncatedAndYUp)
{
    EXPECT_EQ(CRect(SQUARE), CRect(0, 10, 10, 0));
    // Truncation goes toward zero, so 2.9 becomes 2 and -3.9 becomes -3. The corners may come in
    // any order: the larger y, 4, becomes the top and -1 the bottom.
    EXPECT_EQ(CRect(MakeClipRectYUp(2.9, -1.7, -3.9, 4.2)), CRect(-3, 4, 2, -1));
    // Values beyond the range of int are limited to its ends, since converting them directly would
    // be undefined.
    EXPECT_EQ(CRect(MakeClipRectYUp(1e12, 0, -1e12, 1)), CRect(INT_MIN, 1, INT_MAX, 0));
}

TEST(Clipping, SegmentsOfDoublePoints)
{
    struct Case {
        const char* name;
        CVertex a, b;
        int inside;
        // The expected end points, compared only when the segment is inside.
        CVertex ca, cb;
    };
    // Cut points are interpolated in z too: from (-5, 5, 0) to (5, 10, 4) the left edge is met
    // halfway, at (0, 7.5, 2). Past the corner, x + y is 21 all along the line while the corner
    // has 20, so nothing is left. Through the corner a single point remains, and that still counts
    // as inside.
    const Case cases[] = {
        {"inside", {1, 1, 0}, {9, 2, 0}, 1, {1, 1, 0}, {9, 2, 0}},
        {"on the border", {0, 0, 0}, {10, 0, 0}, 1, {0, 0, 0}, {10, 0, 0}},
        {"entering from the left", {-5, 5, 0}, {5, 10, 4}, 1, {0, 7.5, 2}, {5, 10, 4}},
        {"leaving at the top", {5, 5, 0}, {7, 15, 0}, 1, {5, 5, 0}, {6, 10, 0}},
        {"through two edges", {-2, 4, 0}, {4, -2, 0}, 1, {0, 2, 0}, {2, 0, 0}},
        {"wholly left", {-5, 0, 0}, {-1, 10, 0}, 0, {}, {}},
        {"past the corner", {8, 13, 0}, {13, 8, 0}, 0, {}, {}},
        {"through the corner", {9, 11, 0}, {11, 9, 0}, 1, {10, 10, 0}, {10, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ends are moved in place, so the constant table entries are copied first.
        CVertex a = c.a, b = c.b;
        ASSERT_EQ(ClipSegmentToRect(SQUARE, a, b), c.inside);
        if (c.inside) {
            EXPECT_EQ(a, c.ca);
            EXPECT_EQ(b, c.cb);
        }
    }
}

TEST(Clipping, IntegerSegmentsNeverOverflow)
{
    const RECT r{-100, 100, 100, -100};
    // The ends lie 2^32 - 1 apart on each axis, more than an int can hold, so their difference
    // must be taken in a wider type.
    POINT a{INT_MIN, INT_MIN}, b{INT_MAX, INT_MAX};
    ASSERT_TRUE(ClipSegmentToRect(r, a, b));
    EXPECT_EQ(CPoint(a), CPoint(-100, -100));
    EXPECT_EQ(CPoint(b), CPoint(100, 100));
}

TEST(Clipping, TriangleAcrossACornerOfThePolygonClip)
{
    struct Case {
        const char* name;
        std::vector<CVertex> in;
        std::vector<CVertex> out;
    };
    // The slanted side satisfies x + y = 19 and so cuts the square at (10, 9) and (9, 10). A
    // closed input repeats its first point and so does its result, even when that point was cut
    // off. An open input gets no closing edge. The large triangle contains the whole square, so
    // the square's corners come back, and two points are too few for a polygon.
    const Case cases[] = {
        {"inside", {{1, 1, 0}, {4, 1, 0}, {1, 4, 0}, {1, 1, 0}}, {{1, 1, 0}, {4, 1, 0}, {1, 4, 0}, {1, 1, 0}}},
        {"across the upper right corner",
         {{5, 5, 0}, {14, 5, 0}, {5, 14, 0}, {5, 5, 0}},
         {{5, 5, 0}, {10, 5, 0}, {10, 9, 0}, {9, 10, 0}, {5, 10, 0}, {5, 5, 0}}},
        {"across the corner, starting outside",
         {{14, 5, 0}, {5, 14, 0}, {5, 5, 0}, {14, 5, 0}},
         {{10, 9, 0}, {9, 10, 0}, {5, 10, 0}, {5, 5, 0}, {10, 5, 0}, {10, 9, 0}}},
        {"open, across the corner",
         {{5, 5, 0}, {14, 5, 0}, {5, 14, 0}},
         {{5, 5, 0}, {10, 5, 0}, {10, 9, 0}, {9, 10, 0}}},
        {"around the rectangle",
         {{-10, -10, 0}, {40, -10, 0}, {-10, 40, 0}, {-10, -10, 0}},
         {{0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
        {"outside", {{20, 20, 0}, {30, 20, 0}, {20, 30, 0}, {20, 20, 0}}, {}},
        {"two points", {{1, 1, 0}, {2, 2, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a stray point to show that old contents are discarded, also when the result
        // is empty.
        CVertexArray out = Points({{99, 99, 99}});
        EXPECT_EQ(ClipPolygonToRect(Points(c.in), out, SQUARE), int(c.out.size()));
        ExpectPoints(out, c.out);
    }
}

TEST(Clipping, PolylinesAreSplitWhereTheyLeave)
{
    CVertexMatrix rows;
    // In, out through the right edge, back in through the top, out again.
    rows.Add(new CVertexArray(Points({{5, 5, 0}, {15, 5, 0}, {15, 15, 0}, {5, 15, 0}, {5, 8, 0}, {-5, 8, 0}})));
    rows.Add(new CVertexArray(Points({{20, 0, 0}, {30, 0, 0}}))); // wholly outside
    rows.Add(new CVertexArray(Points({{-5, 5, 0}, {15, 5, 0}}))); // passes through
    rows.Add(new CVertexArray(Points({{2, 2, 0}})));               // a point inside
    ClipPolylinesToRect(rows, 0.0, 0.0, 10.9, 10.9);               // truncated to 10

    // Four rows again, but not the same four: the outside row is removed and the first row is
    // split in two. The split-off rest goes to the end, so later rows move up and the input order
    // is not kept.
    ASSERT_EQ(rows.GetSize(), 4);
    ExpectPoints(*rows[0], {{5, 5, 0}, {10, 5, 0}});
    ExpectPoints(*rows[1], {{-0, 5, 0}, {10, 5, 0}});
    ExpectPoints(*rows[2], {{2, 2, 0}});
    // The rest of the first row, clipped in its turn.
    ExpectPoints(*rows[3], {{5, 10, 0}, {5, 8, 0}, {0, 8, 0}});
}

TEST(DrawHelpers, TextBoxWritesInsideItsFrameAndRestoresTheSettings)
{
    CRecordingDC dc;
    CPen red(PS_SOLID, 0, RGB(255, 0, 0));
    // These settings differ from the ones the box needs, so a setting left unrestored shows up in
    // the checks at the end.
    dc.SelectObject(&red);
    dc.SetBkColor(RGB(1, 2, 3));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    dc.SetTextColor(RGB(4, 5, 6));

    EXPECT_TRUE(DrawTextBox(&dc, "Mass", 100, 240, 300, 200, RGB(255, 255, 198)));

    const auto& records = dc.GetRecords();
    // The text comes first because its opaque background fills the box and would paint over parts
    // of an outline drawn earlier.
    ASSERT_EQ(records.size(), 2u);
    const CDrawRecord& text = records[0];
    ASSERT_EQ(text.kind, CDrawRecord::Kind::Text);
    EXPECT_EQ(text.text, CString("Mass"));
    // The box is 40 high: 100 + 3 * 40 / 10 = 112 and 240 - 40 / 8 = 235.
    EXPECT_EQ(CPoint(text.points[0]), CPoint(112, 235)) << "3h/10 right of the left edge, h/8 beyond the top";
    EXPECT_EQ(text.options, UINT(ETO_CLIPPED | ETO_OPAQUE));
    EXPECT_EQ(CRect(text.rect), CRect(100, 200, 300, 240));
    EXPECT_EQ(text.attrs.bkColor, RGB(255, 255, 198));
    EXPECT_EQ(text.attrs.bkMode, OPAQUE);
    EXPECT_EQ(text.attrs.textColor, RGB(0, 0, 0));
    // Five points, as the outline returns to its first corner to close the frame.
    EXPECT_EQ(records[1].ToString(),
              "Polyline (100,240) (300,240) (300,200) (100,200) (100,240) pen(solid,0,RGB(0,0,0))");

    EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(dc.GetTextAlign(), UINT(TA_CENTER | TA_BASELINE));
    EXPECT_EQ(dc.GetTextColor(), RGB(4, 5, 6));
    EXPECT_EQ(dc.GetCurrentPen(), &red) << "the black pen is selected for the outline only";
}

TEST(DrawHelpers, DeviceToLogicalLength)
{
    // 0.3 device units per logical unit.
    CRecordingDC device;
    device.SetMapMode(MM_ISOTROPIC);
    device.SetWindowExt(1000, 1000);
    device.SetViewportExt(300, -300);
    // 3 / 0.3 = 10; the length is positive although the y scale is negative.
    EXPECT_DOUBLE_EQ(DeviceToLogicalLength(&device, 3), 10.0);

    // A display context of its own mapping converts with it (3 device units
    // per logical unit), not with the unmapped device below it.
    CRecordingDC plain;
    CDC3D2 dc(&plain);
    dc.SetMapMode(MM_ANISOTROPIC);
    // The window extent is still 1 x 1 after SetMapMode, so this alone sets the scale to 3.
    dc.SetViewportExt(3, -3);
    EXPECT_DOUBLE_EQ(DeviceToLogicalLength(&dc, 3), 1.0);
    // The device keeps its one-to-one mapping, because CDC3D2 holds its own and does not pass it
    // down.
    EXPECT_DOUBLE_EQ(DeviceToLogicalLength(&plain, 3), 3.0);
}
