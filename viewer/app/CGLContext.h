// The OpenGL rendering context of one viewer window, on wxGLCanvas and
// wxGLContext: the pixel format asked for, the context made current around
// every drawing, the parallel mapping of a model window onto the viewport
// and the fixed light and material sets.
//
// The pixel format is fixed when the canvas is created, so the request
// (SPixelFormat) becomes the canvas's attributes (CanvasAttributes); Create
// then makes the context on that canvas. Palette formats do not occur on
// this platform (no palette visuals), so the context keeps no palette.
#pragma once

#include "platform/Types.h"
#include "viewer/app/GLMapping.h"

#include <memory>

class wxGLAttributes;
class wxWindow;
class wxGLCanvas;
class wxGLContext;

namespace qap {

class CColorSetup;

// What a window asks of its pixel format. The default is the context's own
// (RGBA, 24 colour bits, 16 depth bits, no double buffer, no stencil).
struct SPixelFormat {
    bool doubleBuffer = false;
    int colourBits = 24;
    int depthBits = 16;
    bool stereo = false;
    int stencilBits = 0;
};

class CGLContext {
public:
    CGLContext();
    ~CGLContext();
    CGLContext(const CGLContext&) = delete;
    CGLContext& operator=(const CGLContext&) = delete;

    // The initial values: no context, scale 1, offsets 0.
    void Init();

    // The attributes of a canvas for the request (the default request when
    // null); an attribute set the display cannot give falls back to fewer
    // buffers (stereo, then stencil, then 24 depth bits) in CreateCanvas.
    static void CanvasAttributes(const SPixelFormat* request, wxGLAttributes& attributes);
    // A canvas with the closest format the display offers for the request.
    static wxGLCanvas* CreateCanvas(wxWindow* parent, const SPixelFormat& request);

    // Makes the rendering context on the canvas; false when that fails. The
    // context is not left current.
    bool Create(wxGLCanvas* canvas);
    // Makes the context current on the canvas; false when there is none.
    bool MakeCurrent(wxGLCanvas* canvas);
    // Deletes the context.
    void Release();
    bool IsCreated() const { return m_pContext != nullptr; }

    // glViewport, the window widened to the viewport's ratio, the mapping,
    // and the parallel projection glOrtho(xmin, xmax, ymin, ymax, -zmax,
    // -zmin); the model-view matrix mode is selected again. out (optional)
    // receives the widened xmin, xmax, ymin, ymax.
    void SetViewport(int x, int y, int cx, int cy, double xmin, double xmax, double ymin, double ymax,
                     double zmin, double zmax, double* out = nullptr);
    // The same mapping without any OpenGL call.
    void FitWindow(int cx, int cy, double xmin, double xmax, double ymin, double ymax);

    // The lights of the scheme's lighting model for all eight lights,
    // two-sided lighting, and lights switched on by the scheme's mask (light
    // 0 only without a scheme); answers the mask.
    unsigned SetLights(const CColorSetup* scheme);
    void SetLightPositions();
    // The material of the scheme's lighting model for both faces; colour
    // material follows ambient and diffuse.
    void SetMaterials(const CColorSetup* scheme);

    double m_dScale = 1.0;
    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;

private:
    std::unique_ptr<wxGLContext> m_pContext;
};

// The current colour from a COLORREF (each byte / 255).
void SetGLColor(COLORREF colour);

} // namespace qap
