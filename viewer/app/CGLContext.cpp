#include "viewer/app/CGLContext.h"

#include "viewer/model/CColorSetup.h"

#include <wx/glcanvas.h>

#include <GL/gl.h>

namespace qap {

namespace {
// The current colour between SetMaterials and the first object colour.
constexpr GLfloat kNoObjectColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
} // namespace

CGLContext::CGLContext()
{
    Init();
}

CGLContext::~CGLContext()
{
    Release();
}

void CGLContext::Init()
{
    m_pContext.reset();
    m_dScale = 1.0;
    m_dOffsetX = 0.0;
    m_dOffsetY = 0.0;
}

void CGLContext::CanvasAttributes(const SPixelFormat* request, wxGLAttributes& attributes)
{
    const SPixelFormat def;
    const SPixelFormat& r = request ? *request : def;
    attributes.Reset();
    attributes.PlatformDefaults().RGBA().MinRGBA(8, 8, 8, 0).Depth(r.depthBits);
    if (r.doubleBuffer)
        attributes.DoubleBuffer();
    if (r.stereo)
        attributes.Stereo();
    if (r.stencilBits > 0)
        attributes.Stencil(r.stencilBits);
    attributes.EndList();
}

wxGLCanvas* CGLContext::CreateCanvas(wxWindow* parent, const SPixelFormat& request)
{
    // The closest format offered: without stereo, then without stencil,
    // then with 24 depth bits (Mesa offers no 32-bit depth buffer).
    SPixelFormat tries[4] = {request, request, request, request};
    tries[1].stereo = false;
    tries[2].stereo = false;
    tries[2].stencilBits = 0;
    tries[3] = tries[2];
    tries[3].depthBits = 24;
    for (const SPixelFormat& t : tries) {
        wxGLAttributes attributes;
        CanvasAttributes(&t, attributes);
        if (wxGLCanvas::IsDisplaySupported(attributes))
            return new wxGLCanvas(parent, attributes, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS);
    }
    wxGLAttributes attributes;
    CanvasAttributes(nullptr, attributes);
    return new wxGLCanvas(parent, attributes, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS);
}

bool CGLContext::Create(wxGLCanvas* canvas)
{
    if (!canvas)
        return false;
    auto context = std::make_unique<wxGLContext>(canvas);
    if (!context->IsOK())
        return false;
    m_pContext = std::move(context);
    return true;
}

bool CGLContext::MakeCurrent(wxGLCanvas* canvas)
{
    return m_pContext && canvas && canvas->IsShownOnScreen() && m_pContext->SetCurrent(*canvas);
}

void CGLContext::Release()
{
    m_pContext.reset();
}

void CGLContext::SetViewport(int x, int y, int cx, int cy, double xmin, double xmax, double ymin, double ymax,
                             double zmin, double zmax, double* out)
{
    glViewport(x, y, cx, cy);
    const SWindowMapping m = FitWindowToViewport(cx, cy, xmin, xmax, ymin, ymax);
    m_dScale = m.scale;
    m_dOffsetX = m.offsetX;
    m_dOffsetY = m.offsetY;
    if (out) {
        out[0] = m.xmin;
        out[1] = m.xmax;
        out[2] = m.ymin;
        out[3] = m.ymax;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(m.xmin, m.xmax, m.ymin, m.ymax, -zmax, -zmin);
    glMatrixMode(GL_MODELVIEW);
}

void CGLContext::FitWindow(int cx, int cy, double xmin, double xmax, double ymin, double ymax)
{
    const SWindowMapping m = FitWindowToViewport(cx, cy, xmin, xmax, ymin, ymax);
    m_dScale = m.scale;
    m_dOffsetX = m.offsetX;
    m_dOffsetY = m.offsetY;
}

unsigned CGLContext::SetLights(const CColorSetup* scheme)
{
    const SLightSet& set = kLightSets[LightModelOf(scheme)];
    for (int i = 0; i < kLightCount; ++i) {
        const GLenum light = GLenum(GL_LIGHT0 + i);
        glLightfv(light, GL_AMBIENT, &set.ambient.r);
        glLightfv(light, GL_DIFFUSE, &set.diffuse.r);
        glLightfv(light, GL_SPECULAR, &set.specular.r);
    }
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &set.modelAmbient.r);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const unsigned mask = LightMaskOf(scheme);
    for (int i = 0; i < kLightCount; ++i) {
        if (mask & (1u << i))
            glEnable(GLenum(GL_LIGHT0 + i));
        else
            glDisable(GLenum(GL_LIGHT0 + i));
    }
    return mask;
}

void CGLContext::SetLightPositions()
{
    for (int i = 0; i < kLightCount; ++i)
        glLightiv(GLenum(GL_LIGHT0 + i), GL_POSITION, kLightDirections[i]);
}

void CGLContext::SetMaterials(const CColorSetup* scheme)
{
    const SMaterialSet& m = kMaterialSets[LightModelOf(scheme)];
    // While colour material is on, OpenGL ignores the values that follow the
    // colour: off first, so that every call sets the whole material and no
    // colour of an earlier drawing stays in it.
    glDisable(GL_COLOR_MATERIAL);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.diffuse.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &m.specular.r);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // The tracked material takes a colour when the current colour changes,
    // and Mesa passes on a colour equal to the current one without touching
    // the material: an object in the colour left current by an earlier
    // drawing (the last object of the frame before, a printed page) would
    // keep the values above, and another time take its own colour. A
    // current colour that no object colour equals (SetGLColor gives alpha
    // 1) makes the first object colour after this call always reach the
    // material, whatever was drawn before.
    glColor4fv(kNoObjectColour);
    glEnable(GL_COLOR_MATERIAL);
}

void SetGLColor(COLORREF colour)
{
    const GLfloat rgb[3] = {GLfloat(GetRValue(colour)) / 255.0f, GLfloat(GetGValue(colour)) / 255.0f,
                            GLfloat(GetBValue(colour)) / 255.0f};
    glColor3fv(rgb);
}

} // namespace qap
