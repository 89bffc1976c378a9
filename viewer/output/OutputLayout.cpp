/*
 * Computes where a picture goes on a page or in a bitmap and how it is cut into square tiles,
 * without keeping any state. For printing, PrintTargetRect gives the rectangle whose sides
 * PrintTileEdge takes; for export, ExportSize comes before ExportTileEdge. Both ways then need
 * WidenToPicture before TileLayout, since TileLayout scales x and y separately and would distort a
 * window of another ratio.
 */
#include "viewer/output/OutputLayout.h"

#include <algorithm>
#include <cstdint>

namespace qap {

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The 64-bit product cannot overflow. Rounding works on magnitudes and the sign is put back
    // last, so 5 x 1 / 2 gives (5 + 1) / 2 = 3 and -5 x 1 / 2 gives -3.
    const int64_t product = int64_t(a) * int64_t(b);
    const int64_t half = (c < 0 ? -int64_t(c) : int64_t(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -int64_t(c) : int64_t(c));
    return int(negative ? -magnitude : magnitude);
}

PageMargins PrintMargins(const PageMetrics& page)
{
    return page.vertRes >= page.horzRes ? kPortraitMargins : kLandscapeMargins;
}

PixelRect PrintTargetRect(const PageMetrics& page)
{
    const PageMargins m = PrintMargins(page);
    const int left = MulDiv(m.left, page.horzRes, page.horzSizeMm);
    const int right = MulDiv(m.right, page.horzRes, page.horzSizeMm);
    const int top = MulDiv(m.top, page.vertRes, page.vertSizeMm);
    const int bottom = MulDiv(m.bottom, page.vertRes, page.vertSizeMm);
    // Margins count from the paper's edge, coordinates from the printable area. With 4800 pixels
    // on 200 mm, a 25 mm left margin is 600 pixels; an offset of 100 puts the left side at 500. It
    // turns negative when the offset exceeds the margin.
    return {left - page.physOffsetX, top - page.physOffsetY, page.physWidth - page.physOffsetX - right,
            page.physHeight - page.physOffsetY - bottom};
}

int PrintTileEdge(int targetWidth, int targetHeight)
{
    // Each side is capped before the larger is taken: 600 x 3000 gives 1024, 300 x 500 gives 500.
    return std::max(std::min(targetHeight, kMaxTileEdge), std::min(targetWidth, kMaxTileEdge));
}

PixelSize ExportSize(int proposedWidth, int proposedHeight)
{
    return {std::max(kMinExportSide, proposedWidth), std::max(kMinExportSide, proposedHeight)};
}

int ExportTileEdge(int maxViewportWidth, int maxViewportHeight, int width, int height)
{
    return std::max(std::min({maxViewportWidth, kMaxTileEdge, width}),
                    std::min({maxViewportHeight, kMaxTileEdge, height}));
}

ModelWindow WidenToPicture(const ModelWindow& window, int width, int height)
{
    if (width <= 0 || height <= 0 || window.Width() <= 0.0 || window.Height() <= 0.0)
        return window;
    const double ratio = double(height) / double(width);
    ModelWindow out = window;
    // A window too flat for the picture grows in height, otherwise in width. A 4 x 2 window for a
    // square picture has 0.5 < 1, so its height becomes 4 about the same centre.
    if (window.Height() / window.Width() < ratio) {
        const double half = window.Width() * ratio / 2.0;
        const double centre = (window.bottom + window.top) / 2.0;
        out.bottom = centre - half;
        out.top = centre + half;
    } else {
        const double half = window.Height() / ratio / 2.0;
        const double centre = (window.left + window.right) / 2.0;
        out.left = centre - half;
        out.right = centre + half;
    }
    return out;
}

std::vector<Tile> TileLayout(int width, int height, int edge, const ModelWindow& window)
{
    std::vector<Tile> tiles;
    if (width <= 0 || height <= 0 || edge <= 0)
        return tiles;
    const double unitsX = edge * (window.Width() / width);
    const double unitsY = edge * (window.Height() / height);
    // Rounds up so that a partly filled tile counts: 2500 pixels with edge 1024 need 3 columns.
    const int columns = (width + edge - 1) / edge;
    const int rows = (height + edge - 1) / edge;
    tiles.reserve(size_t(columns) * size_t(rows));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            Tile tile;
            tile.column = column;
            tile.row = row;
            tile.x = column * edge;
            tile.y = row * edge;
            // Taken from the index rather than added up from tile to tile, so rounding errors do
            // not accumulate. Edge tiles keep the full width too, which gives every tile the same
            // scale.
            tile.window.left = window.left + column * unitsX;
            tile.window.right = tile.window.left + unitsX;
            // Rows count downwards while model y grows upwards, hence the subtraction.
            tile.window.top = window.top - row * unitsY;
            tile.window.bottom = tile.window.top - unitsY;
            tiles.push_back(tile);
        }
    }
    return tiles;
}

} // namespace qap
