// Tiles drawn by OpenGL into an off-screen framebuffer on a window's
// context: a picture put together from small tiles equals the picture
// drawn as one tile, so that every tile shows its own part of the scene.
// Picture: gl-tiled.bmp.
#include "DialogTestSupport.h"

#include <GL/gl.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include <cstdlib>
#include <filesystem>

#include "viewer/dialogs/CGLTileRenderer.h"

using namespace qap;
using namespace dlgtest;
namespace fs = std::filesystem;

namespace {

// A colour ramp over the window and a smaller square in front of it.
void DrawRampScene(const ModelWindow&, int)
{
    // With lighting on, the colours given to glColor would not reach the pixels as they are, and
    // the checks on red and blue in the test rest on them.
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    glColor3f(0.0f, 0.2f, 0.0f);
    glVertex3d(-10.0, -7.5, 0.0);
    glColor3f(1.0f, 0.2f, 0.0f);
    glVertex3d(10.0, -7.5, 0.0);
    glColor3f(1.0f, 0.2f, 1.0f);
    glVertex3d(10.0, 7.5, 0.0);
    glColor3f(0.0f, 0.2f, 1.0f);
    glVertex3d(-10.0, 7.5, 0.0);
    glColor3f(1.0f, 1.0f, 1.0f); // nearer to the eye (z towards the viewer)
    glVertex3d(-2.0, -2.0, 1.0);
    glVertex3d(2.0, -2.0, 1.0);
    glVertex3d(2.0, 2.0, 1.0);
    glVertex3d(-2.0, 2.0, 1.0);
    glEnd();
}

// Hands each tile on to the real renderer unchanged and counts it, so that the test can tell a
// picture drawn in one piece from one put together.
struct CountingRenderer : CGLTileRenderer {
    using CGLTileRenderer::CGLTileRenderer;
    bool RenderTile(const ModelWindow& w, int edge, uint8_t* rgb, size_t stride) override
    {
        ++tiles;
        return CGLTileRenderer::RenderTile(w, edge, rgb, stride);
    }
    int tiles = 0;
};

} // namespace

TEST(GLTileRenderer, TiledPictureEqualsTheWholeOne)
{
    wxFrame frame(Parent(), wxID_ANY, "GL", wxDefaultPosition, wxSize(200, 150));
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
    auto* canvas = new wxGLCanvas(&frame, attributes, wxID_ANY);
    // The canvas must be on the screen before a context can be made current on it, so the frame is
    // shown and painted first.
    frame.Show();
    Settle();
    wxGLContext context(canvas);
    ASSERT_TRUE(context.IsOK());
    ASSERT_TRUE(canvas->SetCurrent(context));
    int maxW = 0, maxH = 0;
    MaxTileViewport(maxW, maxH);
    EXPECT_GE(maxW, 1024);
    EXPECT_GE(maxH, 1024);

    GLTileScene scene;
    scene.draw = DrawRampScene;
    scene.zmin = -5.0;
    scene.zmax = 5.0;
    // 20 x 15 units have the 4:3 of 200 x 150 pixels, which makes 10 pixels a unit. The square
    // from -2 to 2 therefore covers about x 80 to 120 and y 55 to 95.
    const ModelWindow window = WidenToPicture({-10.0, 10.0, -7.5, 7.5}, 200, 150);
    CDibImage whole(200, 150), tiled(200, 150);
    CountingRenderer one(scene), many(scene);
    ASSERT_TRUE(RenderTiled(whole, window, 256, one));
    ASSERT_TRUE(RenderTiled(tiled, window, 64, many));
    EXPECT_EQ(one.tiles, 1);
    // 200 / 64 is 3.1 and 150 / 64 is 2.3, both rounded up, so the last column and row of tiles
    // reach past the picture. One tile of 256 covers it whole.
    EXPECT_EQ(many.tiles, 4 * 3);
    int differing = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t a = whole.GetPixel(x, y), b = tiled.GetPixel(x, y);
            // Each colour channel is compared on its own and may differ by 2, since interpolation
            // can round differently in another tile. One pixel can add up to three to the count.
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
                    ++differing;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(tiled.GetPixel(100, 75), 0xFFFFFFu) << "the nearer square hides the ramp";
    // Row 0 is the top of the picture. At x = 1 the ramp's red is about 2 of 255, at x = 198 about
    // 253.
    EXPECT_LT(tiled.GetPixel(1, 148) >> 16, 10u) << "bottom left: no red";
    EXPECT_GT(tiled.GetPixel(198, 1) >> 16, 245u) << "top right: red";
    EXPECT_GT(tiled.GetPixel(198, 1) & 0xFF, 245u) << "top right: blue";
    CString error;
    const fs::path out = fs::path(PROGRAM_DIR) / "screenshots" / "gl-tiled.bmp";
    fs::create_directories(out.parent_path());
    EXPECT_TRUE(tiled.WriteBmpFile(out.c_str(), 3780, 3780, error)) << error.GetString();
    // Starts at -1 so that a query that writes nothing cannot pass for framebuffer 0.
    GLint framebuffer = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0) << "the window's framebuffer is bound again";
}
