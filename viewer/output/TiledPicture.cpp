/*
 * Draws a picture as square tiles through one reused buffer, and exports such a picture as a
 * bitmap file. The export settles the pixel size first, because the tile edge and the widened
 * window both follow from it. The file is written only after every tile has been drawn and pasted.
 */
#include "viewer/output/TiledPicture.h"

#include <vector>

namespace qap {

namespace {

constexpr int kRgbBytes = 3;

} // namespace

bool RenderTiled(CDibImage& picture, const ModelWindow& window, int edge, ITileRenderer& renderer)
{
    if (!picture.IsValid() || edge <= 0)
        return false;
    if (!renderer.BeginTiles(edge))
        return false;
    const size_t stride = size_t(edge) * kRgbBytes;
    std::vector<uint8_t> tile(stride * size_t(edge));
    bool ok = true;
    for (const Tile& t : TileLayout(picture.GetWidth(), picture.GetHeight(), edge, window)) {
        if (!renderer.RenderTile(t.window, edge, tile.data(), stride)) {
            ok = false;
            break;
        }
        // Tiles at the right and bottom may reach past the picture; the paste cuts them.
        picture.PasteTileRgb(tile.data(), edge, edge, stride, t.x, t.y);
    }
    // Also reached after a failed tile, so that a successful BeginTiles is matched.
    renderer.EndTiles();
    return ok;
}

bool ExportBitmapFile(const char* path, const BitmapExportRequest& request, ITileRenderer& renderer, CString& error)
{
    const PixelSize size = ExportSize(request.proposed.width, request.proposed.height);
    CDibImage picture(size.width, size.height);
    if (!picture.IsValid()) {
        error.Format("A bitmap of %d x %d pixels cannot be made.", size.width, size.height);
        return false;
    }
    const int edge = ExportTileEdge(request.maxViewportWidth, request.maxViewportHeight, size.width, size.height);
    const ModelWindow window = WidenToPicture(request.window, size.width, size.height);
    if (!RenderTiled(picture, window, edge, renderer)) {
        error = "The picture could not be drawn.";
        return false;
    }
    return picture.WriteBmpFile(path, request.pixelsPerMetreX, request.pixelsPerMetreY, error);
}

} // namespace qap
