// A 24-bit device-independent bitmap in memory: bottom-up rows of blue,
// green, red bytes, each row padded to a multiple of 4 bytes, as the BMP
// file and the clipboard's bitmap format hold it.
//
// BMP file (little-endian):
//   14-byte file header: "BM", DWORD file size (54 + image bytes), two zero
//   WORDs, DWORD pixel offset 54;
//   40-byte info header: DWORD 40, LONG width, LONG height (positive:
//   bottom-up), WORD planes 1, WORD bits 24, DWORD compression 0, DWORD
//   image size 0, LONG x and y pixels per metre, DWORD colours used 0,
//   DWORD important colours 0;
//   then the rows.
// The clipboard block is the info header followed by the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/CString.h"

namespace qap {

inline constexpr int kBmpFileHeaderSize = 14;
inline constexpr int kBmpInfoHeaderSize = 40;
inline constexpr int kBmpPixelOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize;
inline constexpr int kBmpBitsPerPixel = 24;
// The largest side the image takes (the bytes stay far below 2 GiB).
inline constexpr int kMaxDibSide = 16384;

// Pixels per metre of a device: 1000 x pixels / millimetres (0 without
// millimetres).
int PixelsPerMetre(int pixels, int millimetres);

class CDibImage {
public:
    // A black image; sides outside 1 to kMaxDibSide give an empty image.
    CDibImage(int width, int height);

    bool IsValid() const { return !m_bits.empty(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // ((width x 24 + 31) / 32) x 4.
    size_t GetRowBytes() const { return m_rowBytes; }
    size_t GetImageBytes() const { return m_bits.size(); }
    const uint8_t* GetBits() const { return m_bits.data(); }
    uint8_t* GetBits() { return m_bits.data(); }

    // The colour at a pixel (y from the top) as 0x00RRGGBB.
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t rgb);

    // Copies a tile read back from OpenGL: `tileHeight` rows of `tileWidth`
    // pixels, bottom row first, 3 bytes a pixel in red, green, blue order,
    // rows `rowStride` bytes apart. Its top-left pixel lands at (x, y) of
    // the picture (y downwards); what reaches beyond the picture is cut.
    void PasteTileRgb(const uint8_t* rows, int tileWidth, int tileHeight, size_t rowStride, int x, int y);

    // The 40-byte info header with the resolution.
    std::vector<uint8_t> InfoHeader(int pixelsPerMetreX, int pixelsPerMetreY) const;
    // The whole BMP file.
    std::vector<uint8_t> FileBytes(int pixelsPerMetreX, int pixelsPerMetreY) const;
    // The clipboard block: info header and rows.
    std::vector<uint8_t> PackedDib(int pixelsPerMetreX, int pixelsPerMetreY) const;

    // Writes the BMP file through a temporary file in the target folder
    // that is renamed when complete. False with the error text when the
    // file cannot be created or written: nothing is then left at the path
    // (an existing file there stays as it was).
    bool WriteBmpFile(const char* path, int pixelsPerMetreX, int pixelsPerMetreY, CString& error) const;

private:
    size_t Offset(int x, int y) const;

    int m_width = 0;
    int m_height = 0;
    size_t m_rowBytes = 0;
    std::vector<uint8_t> m_bits;
};

} // namespace qap
