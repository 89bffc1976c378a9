/*
 * Keeps a 24-bit picture in one byte buffer laid out as BMP rows and turns it into a file or a
 * clipboard block. The constructor fixes the size and the padded row length; pixel access and tile
 * pasting then find their bytes through Offset, which turns y from the top into the bottom-up row.
 * FileBytes and PackedDib both put InfoHeader in front of the unchanged buffer, so no conversion
 * is needed on output. WriteBmpFile refuses an empty image and reports file errors as text.
 */
#include "viewer/output/CDibImage.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/TempFile.h"

namespace qap {

namespace {

constexpr char kBmpMagic[2] = {'B', 'M'};
constexpr int kBytesPerPixel = 3;

void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

// Low word first, and PutWord puts the low byte first, so 0x12345678 becomes 78 56 34 12 whatever
// the byte order of the machine.
void PutDword(std::vector<uint8_t>& out, uint32_t value)
{
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

} // namespace

int PixelsPerMetre(int pixels, int millimetres)
{
    if (millimetres <= 0)
        return 0;
    // The product is formed in 64 bits because 1000 x pixels leaves the int range above 2,147,483
    // pixels. The quotient is cut, not rounded: 1920 pixels on 508 mm give 3779.
    return int(int64_t(1000) * pixels / millimetres);
}

CDibImage::CDibImage(int width, int height)
{
    // Returning early leaves all sizes 0 and the buffer empty, so the bounds checks in GetPixel
    // and SetPixel then reject every coordinate.
    if (width < 1 || height < 1 || width > kMaxDibSide || height > kMaxDibSide)
        return;
    m_width = width;
    m_height = height;
    // Rounds the row up to whole 32-bit units: a width of 5 gives (120 + 31) / 32 = 4 units or 16
    // bytes, 15 of colour and 1 of padding.
    m_rowBytes = (size_t(width) * kBmpBitsPerPixel + 31) / 32 * 4;
    m_bits.assign(m_rowBytes * size_t(height), 0);
}

// Does no range check of its own; callers must clip x and y first, as a negative value would wrap
// in the unsigned arithmetic.
size_t CDibImage::Offset(int x, int y) const
{
    // Bottom-up: the picture's top row is the last row in memory.
    return size_t(m_height - 1 - y) * m_rowBytes + size_t(x) * kBytesPerPixel;
}

// Outside the picture the result is 0, which cannot be told from a black pixel.
uint32_t CDibImage::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const uint8_t* p = m_bits.data() + Offset(x, y);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

void CDibImage::SetPixel(int x, int y, uint32_t rgb)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    uint8_t* p = m_bits.data() + Offset(x, y);
    p[0] = uint8_t(rgb & 0xFF);
    p[1] = uint8_t((rgb >> 8) & 0xFF);
    p[2] = uint8_t((rgb >> 16) & 0xFF);
}

void CDibImage::PasteTileRgb(const uint8_t* rows, int tileWidth, int tileHeight, size_t rowStride, int x, int y)
{
    if (!rows || !IsValid() || tileWidth <= 0 || tileHeight <= 0)
        return;
    // Columns are clipped once for all rows. With x = -2 and a tile 5 wide, columns 0 to 2 are
    // filled and each source row starts 2 pixels in.
    const int x0 = std::max(0, x);
    const int x1 = std::min(m_width, x + tileWidth);
    if (x0 >= x1)
        return;
    for (int j = 0; j < tileHeight; ++j) {
        // Row j of the tile counts from its bottom.
        const int target = y + (tileHeight - 1 - j);
        if (target < 0 || target >= m_height)
            continue;
        const uint8_t* src = rows + size_t(j) * rowStride + size_t(x0 - x) * kBytesPerPixel;
        uint8_t* dst = m_bits.data() + Offset(x0, target);
        for (int i = x0; i < x1; ++i, src += kBytesPerPixel, dst += kBytesPerPixel) {
            // Red and blue change places: the tile has red first, the bitmap blue.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
}

std::vector<uint8_t> CDibImage::InfoHeader(int pixelsPerMetreX, int pixelsPerMetreY) const
{
    std::vector<uint8_t> out;
    out.reserve(kBmpInfoHeaderSize);
    PutDword(out, kBmpInfoHeaderSize);
    PutDword(out, uint32_t(m_width));
    PutDword(out, uint32_t(m_height));
    PutWord(out, 1);
    PutWord(out, kBmpBitsPerPixel);
    PutDword(out, 0); // no compression
    PutDword(out, 0); // image size: may be 0 without compression
    PutDword(out, uint32_t(pixelsPerMetreX));
    PutDword(out, uint32_t(pixelsPerMetreY));
    PutDword(out, 0);
    PutDword(out, 0);
    return out;
}

std::vector<uint8_t> CDibImage::FileBytes(int pixelsPerMetreX, int pixelsPerMetreY) const
{
    std::vector<uint8_t> out;
    out.reserve(kBmpPixelOffset + m_bits.size());
    out.push_back(uint8_t(kBmpMagic[0]));
    out.push_back(uint8_t(kBmpMagic[1]));
    // Fits in 32 bits: the largest image, 16384 x 16384, has 805,306,368 image bytes.
    PutDword(out, uint32_t(kBmpPixelOffset + m_bits.size()));
    PutWord(out, 0);
    PutWord(out, 0);
    PutDword(out, kBmpPixelOffset);
    const std::vector<uint8_t> info = InfoHeader(pixelsPerMetreX, pixelsPerMetreY);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), m_bits.begin(), m_bits.end());
    return out;
}

std::vector<uint8_t> CDibImage::PackedDib(int pixelsPerMetreX, int pixelsPerMetreY) const
{
    std::vector<uint8_t> out = InfoHeader(pixelsPerMetreX, pixelsPerMetreY);
    out.insert(out.end(), m_bits.begin(), m_bits.end());
    return out;
}

bool CDibImage::WriteBmpFile(const char* path, int pixelsPerMetreX, int pixelsPerMetreY, CString& error) const
{
    // Without this check an empty image would be written as a file of 54 header bytes and no rows.
    if (!IsValid()) {
        error = "The picture has no pixels.";
        return false;
    }
    const std::vector<uint8_t> bytes = FileBytes(pixelsPerMetreX, pixelsPerMetreY);
    try {
        WriteFileAtomically(path, bytes.data(), bytes.size());
    } catch (const CFileException& e) {
        // Zeroed so that the message below gets a terminated string even if no text is filled in.
        char text[512] = {};
        e.GetErrorMessage(text, sizeof text);
        error.Format("The bitmap cannot be written to %s.\n%s", path, text);
        return false;
    }
    return true;
}

} // namespace qap
