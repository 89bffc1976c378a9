/*
 * Draws a picture tile by tile into a private framebuffer and copies each tile's pixels to the
 * caller's memory. BeginTiles saves the context's state and sets up one square target, RenderTile
 * reuses it for each tile, and EndTiles or the destructor puts the saved state back. RenderTile
 * fails without a successful BeginTiles, and the same context must be current throughout.
 */
#include "viewer/dialogs/CGLTileRenderer.h"

// Must precede the GL headers, or glext.h leaves out the framebuffer function prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

namespace qap {

namespace {

constexpr int kRgbBytes = 3;

} // namespace

void MaxTileViewport(int& width, int& height)
{
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    width = std::min<int>(dims[0], renderbuffer);
    height = std::min<int>(dims[1], renderbuffer);
}

CGLTileRenderer::~CGLTileRenderer()
{
    Release();
}

bool CGLTileRenderer::BeginTiles(int edge)
{
    if (edge <= 0 || !m_scene.draw)
        return false;
    // Saved before anything is bound, since Release restores these values also when the setup
    // below fails.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
    glGetIntegerv(GL_DRAW_BUFFER, &m_previousDrawBuffer);
    glGetIntegerv(GL_READ_BUFFER, &m_previousReadBuffer);
    glGetIntegerv(GL_VIEWPORT, m_previousViewport);
    glGetIntegerv(GL_SCISSOR_BOX, m_previousScissor);
    m_scissorWasOn = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;

    glGenFramebuffers(1, &m_framebuffer);
    glGenRenderbuffers(1, &m_colour);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, edge, edge);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, edge, edge);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Release();
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, edge, edge);
    glScissor(0, 0, edge, edge);
    return true;
}

bool CGLTileRenderer::RenderTile(const ModelWindow& w, int edge, uint8_t* rgb, size_t stride)
{
    if (!m_framebuffer)
        return false;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // glOrtho takes distances along the negative z axis: zmin -10 and zmax 50 give near -50 and
    // far 10, so z = 50 is nearest to the viewer.
    glOrtho(w.left, w.right, w.bottom, w.top, -m_scene.zmax, -m_scene.zmin);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m_scene.viewMatrix);
    glClearColor(m_scene.clear[0], m_scene.clear[1], m_scene.clear[2], m_scene.clear[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    m_scene.draw(w, edge);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The row length counts pixels, not bytes: a stride of 3072 gives 1024. The stride must
    // therefore be a multiple of 3.
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(stride / kRgbBytes));
    glReadPixels(0, 0, edge, edge, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Also catches errors that the scene's own drawing left pending.
    return glGetError() == GL_NO_ERROR;
}

void CGLTileRenderer::EndTiles()
{
    Release();
}

void CGLTileRenderer::Release()
{
    // Nothing is left to restore after an earlier Release, so the destructor may follow EndTiles.
    if (!m_framebuffer && !m_colour && !m_depth)
        return;
    // The framebuffer comes first, because the draw and read buffer choices belong to the bound
    // framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_previousFramebuffer));
    glDrawBuffer(GLenum(m_previousDrawBuffer));
    glReadBuffer(GLenum(m_previousReadBuffer));
    if (m_framebuffer)
        glDeleteFramebuffers(1, &m_framebuffer);
    if (m_colour)
        glDeleteRenderbuffers(1, &m_colour);
    if (m_depth)
        glDeleteRenderbuffers(1, &m_depth);
    m_framebuffer = m_colour = m_depth = 0;
    glViewport(m_previousViewport[0], m_previousViewport[1], m_previousViewport[2], m_previousViewport[3]);
    glScissor(m_previousScissor[0], m_previousScissor[1], m_previousScissor[2], m_previousScissor[3]);
    if (!m_scissorWasOn)
        glDisable(GL_SCISSOR_TEST);
}

} // namespace qap
