// Page margins, tile edges, export sizes and tiles of the picture output.
#include <gtest/gtest.h>

#include "viewer/output/OutputLayout.h"

using namespace qap;

// Model coordinates summed from tile widths carry rounding of this size.
constexpr double kModelTolerance = 1e-9;

TEST(PrintLayout, MarginsByOrientation)
{
    // Margins are left, top, right and bottom in millimetres; the 25 mm margin lies on the left of
    // a portrait page and at the top of a landscape one.
    struct Case {
        const char* name;
        int horzRes, vertRes;
        PageMargins expected;
    } cases[] = {
        {"portrait", 4800, 6800, {25, 20, 15, 15}},
        {"landscape", 6800, 4800, {15, 25, 20, 15}},
        {"square counts as portrait", 5000, 5000, {25, 20, 15, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The millimetre sizes and the offsets are the same in each case, so only the pixel sides
        // can decide the orientation.
        const PageMetrics page{c.horzRes, c.vertRes, 200, 200, 0, 0, c.horzRes, c.vertRes};
        EXPECT_EQ(PrintMargins(page), c.expected);
    }
}

TEST(PrintLayout, TargetRectangleInPrintableCoordinates)
{
    // A4 landscape at 600 dpi: 297 x 210 mm of paper, printable area 287 x
    // 200 mm starting 5 mm in.
    const PageMetrics page{6780, 4724, 287, 200, 118, 118, 7016, 4960};
    // Margins count from the paper's edge, but the rectangle's origin is the printable area, 118
    // pixels in. Hence 118 comes off each side, and right and bottom are counted back from the
    // paper's 7016 x 4960.
    const PixelRect target = PrintTargetRect(page);
    // left 15 mm: MulDiv(15, 6780, 287) = 354; top 25 mm: MulDiv(25, 4724, 200) = 591 (590.5 rounds up);
    // right 20 mm: 472; bottom 15 mm: MulDiv(15, 4724, 200) = 354 (354.3).
    EXPECT_EQ(target, (PixelRect{354 - 118, 591 - 118, 7016 - 118 - 472, 4960 - 118 - 354}));
    // The longer side, but at most 1024: the 6190 x 4015 target is capped, 300 x 800 gives 800.
    EXPECT_EQ(PrintTileEdge(target.Width(), target.Height()), 1024);
    EXPECT_EQ(PrintTileEdge(300, 800), 800);
    EXPECT_EQ(PrintTileEdge(300, 200), 300);
}

TEST(PrintLayout, MulDivRoundsLikeThePlatform)
{
    EXPECT_EQ(qap::MulDiv(25, 4724, 200), 591);
    // Halves round away from zero: 1.5 becomes 2, and -1.5 below becomes -2.
    EXPECT_EQ(qap::MulDiv(1, 3, 2), 2);
    EXPECT_EQ(qap::MulDiv(-1, 3, 2), -2);
    EXPECT_EQ(qap::MulDiv(7, 1, 0), -1);
    EXPECT_EQ(qap::MulDiv(2000000000, 2, 4), 1000000000) << "64-bit intermediate";
}

TEST(ExportLayout, SizesAndTiles)
{
    // Each side is raised to 100 on its own, so the proportions can change.
    EXPECT_EQ(ExportSize(50, 50), (PixelSize{100, 100}));
    EXPECT_EQ(ExportSize(99, 101), (PixelSize{100, 101}));
    EXPECT_EQ(ExportTileEdge(16384, 16384, 2000, 1500), 1024);
    EXPECT_EQ(ExportTileEdge(16384, 16384, 100, 100), 100);
    // The smaller viewport side limits the edge too: 512 wins over 1024 and over the picture's
    // 2000.
    EXPECT_EQ(ExportTileEdge(512, 16384, 2000, 300), 512);
    EXPECT_EQ(ExportTileEdge(16384, 16384, 300, 700), 700);

    const ModelWindow window{-100.0, 100.0, -75.0, 75.0};
    const std::vector<Tile> tiles = TileLayout(2000, 1500, 1024, window);
    ASSERT_EQ(tiles.size(), 4u) << "two columns and two rows";
    // Column, row, x, y: tiles run along the top row first, and y counts pixels downwards while
    // model y grows upwards.
    const int expected[4][4] = {{0, 0, 0, 0}, {1, 0, 1024, 0}, {0, 1, 0, 1024}, {1, 1, 1024, 1024}};
    for (size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i].column, expected[i][0]);
        EXPECT_EQ(tiles[i].row, expected[i][1]);
        EXPECT_EQ(tiles[i].x, expected[i][2]);
        EXPECT_EQ(tiles[i].y, expected[i][3]);
    }
    // 1024 pixels of 2000 over 200 units: 102.4 units a tile, from the top left.
    EXPECT_DOUBLE_EQ(tiles[0].window.left, -100.0);
    EXPECT_NEAR(tiles[0].window.right, 2.4, kModelTolerance);
    EXPECT_DOUBLE_EQ(tiles[0].window.top, 75.0);
    EXPECT_NEAR(tiles[0].window.bottom, -27.4, kModelTolerance);
    EXPECT_NEAR(tiles[3].window.left, 2.4, kModelTolerance);
    EXPECT_NEAR(tiles[3].window.bottom, -129.8, kModelTolerance) << "the last tiles reach beyond the picture";
}

TEST(ExportLayout, WindowWidenedToThePicture)
{
    const ModelWindow square{-10.0, 10.0, -10.0, 10.0};
    // The 2:1 picture needs twice the width, so the window grows from 20 to 40 about its centre
    // and the height stays.
    const ModelWindow wide = WidenToPicture(square, 400, 200);
    EXPECT_DOUBLE_EQ(wide.left, -20.0);
    EXPECT_DOUBLE_EQ(wide.right, 20.0);
    EXPECT_DOUBLE_EQ(wide.bottom, -10.0);
    EXPECT_DOUBLE_EQ(wide.top, 10.0);
    const ModelWindow tall = WidenToPicture(square, 200, 400);
    EXPECT_DOUBLE_EQ(tall.left, -10.0);
    EXPECT_DOUBLE_EQ(tall.bottom, -20.0);
    EXPECT_DOUBLE_EQ(tall.top, 20.0);
}
