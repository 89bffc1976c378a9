// The bitmap in memory and its file: the header bytes, the row padding,
// tiles pasted at their place, and a file that cannot be written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "viewer/output/CDibImage.h"

using namespace qap;
namespace fs = std::filesystem;

namespace {

uint32_t Dword(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

fs::path Scratch(const char* name)
{
    const fs::path dir = fs::path(TEST_BINARY_DIR) / "tests" / "output-scratch" / std::to_string(getpid());
    fs::create_directories(dir);
    return dir / name;
}

} // namespace

TEST(DibImage, FileHeaderBytes)
{
    CDibImage image(101, 2);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetRowBytes(), 304u) << "101 x 3 = 303 bytes padded to 304";
    const std::vector<uint8_t> file = image.FileBytes(3780, 3779);
    ASSERT_EQ(file.size(), 54u + 608u);
    const std::vector<uint8_t> golden = {
        'B', 'M', 0x96, 0x02, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,   // file header: size 662, offset 54
        40, 0, 0, 0, 101, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,    // 40, width, height, planes, bits
        0, 0, 0, 0, 0, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC3, 0x0E, 0, 0, // no compression, size 0, resolution
        0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 54), golden);
    const std::vector<uint8_t> packed = image.PackedDib(1, 1);
    EXPECT_EQ(packed.size(), 40u + 608u);
    EXPECT_EQ(Dword(packed, 0), 40u);

    EXPECT_EQ(PixelsPerMetre(1920, 508), 3779);
    EXPECT_EQ(PixelsPerMetre(10, 0), 0);
    EXPECT_FALSE(CDibImage(0, 10).IsValid());
    EXPECT_FALSE(CDibImage(10, kMaxDibSide + 1).IsValid());
}

TEST(DibImage, TilesLandAtTheirPlaceBottomUp)
{
    // A 3 x 3 picture from 2 x 2 tiles; each tile a colour of its own, read
    // back as OpenGL gives it (bottom row first, red green blue).
    CDibImage image(3, 3);
    const uint32_t colours[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    const int at[4][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
    for (int t = 0; t < 4; ++t) {
        std::vector<uint8_t> rows(2 * 2 * 3);
        for (size_t p = 0; p < 4; ++p) {
            rows[p * 3] = uint8_t(colours[t] >> 16);
            rows[p * 3 + 1] = uint8_t(colours[t] >> 8);
            rows[p * 3 + 2] = uint8_t(colours[t]);
        }
        // The tile's top row (its second in memory) marks its top-left pixel.
        rows[2 * 3] = 0xFF;
        image.PasteTileRgb(rows.data(), 2, 2, 6, at[t][0], at[t][1]);
    }
    EXPECT_EQ(image.GetPixel(0, 0), 0xFF2030u) << "top-left of the first tile";
    EXPECT_EQ(image.GetPixel(1, 1), colours[0]);
    EXPECT_EQ(image.GetPixel(2, 0), 0xFF5060u);
    EXPECT_EQ(image.GetPixel(2, 1), colours[1]);
    EXPECT_EQ(image.GetPixel(0, 2), 0xFF8090u);
    EXPECT_EQ(image.GetPixel(2, 2), 0xFFB0C0u) << "the parts beyond the picture are cut";
    // In memory the bottom row comes first, blue first.
    const uint8_t* bottom = image.GetBits();
    EXPECT_EQ(bottom[0], 0x90);
    EXPECT_EQ(bottom[2], 0xFF);
}

TEST(DibImage, WritesAFileOrNothing)
{
    CDibImage image(100, 100);
    image.SetPixel(0, 0, 0xFF0000);
    const fs::path good = Scratch("picture.bmp");
    CString error;
    ASSERT_TRUE(image.WriteBmpFile(good.c_str(), 3780, 3780, error)) << error.GetString();
    std::ifstream in(good, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, image.FileBytes(3780, 3780));
    EXPECT_EQ(bytes.size(), 54u + 300u * 100u);

    const fs::path missingFolder = Scratch("no-such-folder") / "picture.bmp";
    EXPECT_FALSE(image.WriteBmpFile(missingFolder.c_str(), 1, 1, error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_FALSE(fs::exists(missingFolder));

    if (geteuid() != 0) {
        const fs::path locked = Scratch("locked");
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        const fs::path target = locked / "picture.bmp";
        EXPECT_FALSE(image.WriteBmpFile(target.c_str(), 1, 1, error));
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(fs::is_empty(locked)) << "no temporary file is left";
        fs::permissions(locked, fs::perms::owner_all);
    }
}
