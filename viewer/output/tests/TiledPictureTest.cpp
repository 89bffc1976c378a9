// Tiled rendering: each tile is drawn with its own part of the window, so
// that a picture put together from tiles equals the picture drawn in one
// piece; the export writes the bitmap of the raised size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "viewer/output/TiledPicture.h"

using namespace qap;
namespace fs = std::filesystem;

namespace {

// Paints a colour that depends on the model position of each pixel's
// centre: red grows with x, green with y, blue marks the bands of x.
class CGradientRenderer : public ITileRenderer {
public:
    // The window must be the one the picture is rendered with, already widened, because the
    // colours are fractions of it.
    explicit CGradientRenderer(const ModelWindow& whole) : m_whole(whole) {}
    bool BeginTiles(int edge) override
    {
        edges.push_back(edge);
        return true;
    }
    bool RenderTile(const ModelWindow& w, int edge, uint8_t* rgb, size_t stride) override
    {
        ++tiles;
        for (int j = 0; j < edge; ++j) { // bottom row first
            const double y = w.bottom + (j + 0.5) * (w.Height() / edge);
            for (int i = 0; i < edge; ++i) {
                // The half samples pixel centres, so a picture pixel gets the same model point
                // from whichever tile holds it. With one unit a pixel, column 130 is 130.5 both in
                // a single tile and as column 2 of the second 128-pixel tile (128 + 2.5).
                const double x = w.left + (i + 0.5) * (w.Width() / edge);
                uint8_t* p = rgb + size_t(j) * stride + size_t(i) * 3;
                const uint32_t c = ColourAt(x, y);
                p[0] = uint8_t(c >> 16);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c);
            }
        }
        return true;
    }
    void EndTiles() override { ++ended; }

    uint32_t ColourAt(double x, double y) const
    {
        const double fx = (x - m_whole.left) / m_whole.Width();
        const double fy = (y - m_whole.bottom) / m_whole.Height();
        // Tiles that reach past the window give fractions below 0 or above 1; the clamp keeps them
        // within a byte and keeps negative values out of the unsigned conversion.
        const auto r = uint32_t(std::clamp(fx, 0.0, 1.0) * 255.0);
        const auto g = uint32_t(std::clamp(fy, 0.0, 1.0) * 255.0);
        // Seven bands, 50 and 200 in turn. In a picture 300 wide, columns 42 and 43 differ by 150
        // in blue, so a tile off by one column shows where red hardly changes.
        const uint32_t b = int(std::floor(fx * 7.0)) % 2 ? 200 : 50;
        return r << 16 | g << 8 | b;
    }

    ModelWindow m_whole;
    // One entry for each BeginTiles call, so its size counts the calls.
    std::vector<int> edges;
    int tiles = 0;
    int ended = 0;
};

} // namespace

TEST(TiledPicture, TilesMakeOneCoherentPicture)
{
    const ModelWindow window{0.0, 300.0, 0.0, 200.0};
    CGradientRenderer renderer(window);
    CDibImage tiled(300, 200);
    ASSERT_TRUE(RenderTiled(tiled, window, 128, renderer));
    // Three columns of 128 cover 300 pixels and two rows cover 200; both leave a part to cut.
    EXPECT_EQ(renderer.tiles, 3 * 2);
    EXPECT_EQ(renderer.ended, 1);

    // One tile as large as the picture is the reference.
    CGradientRenderer whole(window);
    CDibImage reference(300, 200);
    ASSERT_TRUE(RenderTiled(reference, window, 300, whole));
    EXPECT_EQ(whole.tiles, 1);
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            differing += tiled.GetPixel(x, y) != reference.GetPixel(x, y);
    // One count fails once, not up to 60,000 times.
    EXPECT_EQ(differing, 0);
    // The top-left pixel is the window's top-left corner: low x, high y.
    EXPECT_EQ(tiled.GetPixel(0, 0) >> 16, 0u);
    // The top row's centre is y = 199.5 of 200, which gives green 254.
    EXPECT_GE((tiled.GetPixel(0, 0) >> 8) & 0xFF, 250u);
}

TEST(TiledPicture, ExportRaisesTheSizeAndWritesTheBitmap)
{
    const fs::path dir = fs::path(TEST_BINARY_DIR) / "tests" / "tiled-scratch" / std::to_string(getpid());
    fs::create_directories(dir);
    struct Case {
        const char* name;
        PixelSize proposed;
        int tiles;
        int edge;
        PixelSize written;
    } cases[] = {
        {"50 x 50", {50, 50}, 1, 100, {100, 100}},
        {"2000 x 1500", {2000, 1500}, 4, 1024, {2000, 1500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelWindow window{-10.0, 10.0, -10.0, 10.0};
        // The export widens the window itself, so the gradient needs the same widening: for 2000 x
        // 1500 the 20 x 20 units become about 26.67 x 20.
        CGradientRenderer renderer(WidenToPicture(window, c.written.width, c.written.height));
        const BitmapExportRequest request{c.proposed, 16384, 16384, window, 3780, 3780};
        // Both cases use this path, so the second export must replace the first file for the size
        // check to hold.
        const fs::path path = dir / "export.bmp";
        CString error;
        ASSERT_TRUE(ExportBitmapFile(path.c_str(), request, renderer, error)) << error.GetString();
        EXPECT_EQ(renderer.tiles, c.tiles);
        ASSERT_EQ(renderer.edges.size(), 1u);
        EXPECT_EQ(renderer.edges[0], c.edge);
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 54u);
        const auto dword = [&](size_t at) {
            return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24;
        };
        // Width and height follow the 14-byte file header and the 4-byte size field of the header
        // after it.
        EXPECT_EQ(dword(18), uint32_t(c.written.width));
        EXPECT_EQ(dword(22), uint32_t(c.written.height));
        // Rows are padded to 4 bytes: 100 pixels take 300 bytes, 2000 take 6000.
        const size_t row = (size_t(c.written.width) * 24 + 31) / 32 * 4;
        EXPECT_EQ(bytes.size(), 54 + row * size_t(c.written.height));
    }
}

TEST(TiledPicture, ExportToAFolderThatCannotBeWrittenLeavesNoFile)
{
    const ModelWindow window{-1.0, 1.0, -1.0, 1.0};
    CGradientRenderer renderer(window);
    // Folders cannot be created under /proc, even by root. The renderer does not fail, so the
    // error must come from writing the file.
    const fs::path path = fs::path("/proc/no-such-folder/export.bmp");
    CString error;
    EXPECT_FALSE(ExportBitmapFile(path.c_str(), {{120, 80}, 4096, 4096, window, 1, 1}, renderer, error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_FALSE(fs::exists(path));
}
