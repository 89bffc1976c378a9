// Large pictures rendered in square tiles: the renderer draws the part of
// the model window that each tile covers into a T x T buffer, and the
// tiles are pasted into the picture at their pixel position. Printing and
// bitmap export use it with an OpenGL renderer on the view's context; tests
// use renderers that paint a function of the model position, so that a
// tile drawn with the wrong part of the window shows.
#pragma once

#include <cstdint>

#include "viewer/output/CDibImage.h"
#include "viewer/output/OutputLayout.h"

namespace qap {

class ITileRenderer {
public:
    virtual ~ITileRenderer() = default;
    // Prepares tiles of that edge; false when it cannot (nothing drawn).
    virtual bool BeginTiles(int edge) = 0;
    // Draws the tile's part of the model window into edge x edge pixels:
    // rows bottom first, 3 bytes a pixel (red, green, blue), rows `stride`
    // bytes apart. False when the tile could not be drawn.
    virtual bool RenderTile(const ModelWindow& tileWindow, int edge, uint8_t* rgb, size_t stride) = 0;
    virtual void EndTiles() = 0;
};

// Renders the window (already widened to the picture) into the picture in
// tiles of `edge` pixels; false when the renderer failed.
bool RenderTiled(CDibImage& picture, const ModelWindow& window, int edge, ITileRenderer& renderer);

// The bitmap export after its dialogs: the size raised to 100 pixels a
// side, tiles of ExportTileEdge, the view's window widened to the picture,
// the file written through a temporary file. False with the error text.
struct BitmapExportRequest {
    PixelSize proposed;
    int maxViewportWidth;
    int maxViewportHeight;
    ModelWindow window;
    int pixelsPerMetreX;
    int pixelsPerMetreY;
};
bool ExportBitmapFile(const char* path, const BitmapExportRequest& request, ITileRenderer& renderer, CString& error);

} // namespace qap
