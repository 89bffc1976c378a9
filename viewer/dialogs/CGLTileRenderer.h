// Tiles drawn with OpenGL into an off-screen framebuffer on the current
// context (the view's): a T x T colour and depth-stencil framebuffer, the
// parallel projection of each tile's part of the model window with the
// depth range -zmax to -zmin, the view matrix as the model-view, the clear
// colour, the scene, then the rows read back with glReadPixels (bottom row
// first, red green blue). The screen's own framebuffer, viewport and
// scissor are restored at the end. Printing, bitmap export and the
// clipboard copy use it (PictureOutput.h, TiledPicture.h).
#pragma once

#include <functional>

#include "viewer/output/TiledPicture.h"

namespace qap {

struct GLTileScene {
    // Draws the scene; the projection and model-view are loaded and the
    // tile cleared. It is told the tile's part of the window and its edge
    // (for overlays placed in pixels).
    std::function<void(const ModelWindow& tile, int edge)> draw;
    // The view matrix, in the order glLoadMatrixd takes it.
    double viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double zmin = -1.0;
    double zmax = 1.0;
    float clear[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// The largest tile edge the current context takes: the smaller of its
// largest viewport and its largest renderbuffer, per side.
void MaxTileViewport(int& width, int& height);

class CGLTileRenderer : public ITileRenderer {
public:
    // A context must be current while the tiles are drawn.
    explicit CGLTileRenderer(GLTileScene scene) : m_scene(std::move(scene)) {}
    ~CGLTileRenderer() override;

    bool BeginTiles(int edge) override;
    bool RenderTile(const ModelWindow& tileWindow, int edge, uint8_t* rgb, size_t stride) override;
    void EndTiles() override;

private:
    void Release();

    GLTileScene m_scene;
    unsigned m_framebuffer = 0;
    unsigned m_colour = 0;
    unsigned m_depth = 0;
    int m_previousFramebuffer = 0;
    int m_previousDrawBuffer = 0;
    int m_previousReadBuffer = 0;
    int m_previousViewport[4] = {};
    int m_previousScissor[4] = {};
    bool m_scissorWasOn = false;
};

} // namespace qap
