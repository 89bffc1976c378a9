// Page layout and tiling of the viewer's picture output (printing, bitmap
// export, clipboard), on plain numbers.
//
// Printing: margins in millimetres from the paper's edge, by orientation
// (a page whose printable height is at least its width is portrait):
//   portrait  left 25, top 20, right 15, bottom 15
//   landscape left 15, top 25, right 20, bottom 15
// turned into device pixels with MulDiv(margin, pixels, millimetres) of the
// printable area, and placed in printable-area coordinates (the physical
// offsets subtracted). The tile edge is the larger of min(height, 1024)
// and min(width, 1024).
//
// Export: each side is raised to at least 100 pixels; the tile edge is the
// larger of min(largest viewport width, 1024, W) and min(largest viewport
// height, 1024, H).
//
// Tiles: T x T pixels, row by row from the top of the picture downwards,
// left to right in a row; the right and bottom tiles may reach beyond the
// picture. The model window (widened to the picture's ratio first, never
// shrunk) is cut in the same way: a tile covers T x (window width / W)
// model units in x and T x (window height / H) in y.
#pragma once

#include <vector>

namespace qap {

inline constexpr int kMaxTileEdge = 1024;
inline constexpr int kMinExportSide = 100;

// Millimetre margins of a printed page.
struct PageMargins {
    int left, top, right, bottom;
    bool operator==(const PageMargins&) const = default;
};
inline constexpr PageMargins kPortraitMargins{25, 20, 15, 15};
inline constexpr PageMargins kLandscapeMargins{15, 25, 20, 15};

// What the printer reports of a page (the device capabilities).
struct PageMetrics {
    int horzRes;      // printable width in pixels
    int vertRes;      // printable height in pixels
    int horzSizeMm;   // printable width in millimetres
    int vertSizeMm;   // printable height in millimetres
    int physOffsetX;  // printable area's offset from the paper's left edge, pixels
    int physOffsetY;  // and from its top edge
    int physWidth;    // the paper in pixels
    int physHeight;
};

struct PixelRect {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

// a * b / c rounded to the nearest integer (halves away from zero), -1
// when c is 0, as the platform's MulDiv.
int MulDiv(int a, int b, int c);

PageMargins PrintMargins(const PageMetrics& page);
// The picture's rectangle on the page, in printable-area pixels.
PixelRect PrintTargetRect(const PageMetrics& page);
int PrintTileEdge(int targetWidth, int targetHeight);

struct PixelSize {
    int width, height;
    bool operator==(const PixelSize&) const = default;
};
PixelSize ExportSize(int proposedWidth, int proposedHeight);
int ExportTileEdge(int maxViewportWidth, int maxViewportHeight, int width, int height);

// A part of the model plane seen by the view.
struct ModelWindow {
    double left, right, bottom, top;
    double Width() const { return right - left; }
    double Height() const { return top - bottom; }
};
// The window widened about its centre to the ratio height / width of a
// picture of width x height pixels (the other side stays).
ModelWindow WidenToPicture(const ModelWindow& window, int width, int height);

struct Tile {
    int column, row;
    int x, y;            // the tile's top-left pixel in the picture (y downwards)
    ModelWindow window;  // the tile's part of the model window
};
// The tiles of a width x height picture of the (already widened) window.
std::vector<Tile> TileLayout(int width, int height, int edge, const ModelWindow& window);

} // namespace qap
