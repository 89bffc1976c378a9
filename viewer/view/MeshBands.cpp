#include "viewer/view/MeshBands.h"

#include "viewer/view/MeshArrays.h"
#include "platform/DeviceSwitches.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>


#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qap {

bool g_bDrawMeshInBands = true;
int g_nBandedMeshDraws = 0;

namespace {

constexpr int kBandLights = 8;
// The layout of the mesh's vertices: interleaved position and normal.
constexpr int kBandFloatsPerVertex = SShadedMeshArrays::kFloatsPerVertex;
// Indices a band gathers before it sends them in one draw.
constexpr size_t kBandDrawIndices = size_t(3) << 15;
// Meshes whose vertices a worker keeps uploaded (the least recently drawn
// one goes first).
constexpr size_t kBandMeshesKept = 2;
// How far (pixels) beyond a band's rows a triangle's window box may lie and
// still be drawn there: more than the renderer's rounding of the corners.
constexpr float kBandMargin = 1.0f;

// What the window context's draw of the mesh depends on, as it stands when
// the mesh is drawn; each band's context is set to it.
struct SBandState {
    double projection[16] = {};
    double modelView[16] = {};
    GLint viewport[4] = {0, 0, 0, 0};
    GLint depthBits = 0;
    GLboolean lighting = GL_FALSE;
    struct SLight {
        GLboolean on = GL_FALSE;
        GLfloat ambient[4], diffuse[4], specular[4], position[4], spotDirection[3];
        GLfloat spotExponent, spotCutoff, attenuation[3];
    } lights[kBandLights];
    GLfloat modelAmbient[4] = {};
    GLint twoSide = 0, localViewer = 0, colorControl = GL_SINGLE_COLOR;
    struct SMaterial {
        GLfloat ambient[4], diffuse[4], specular[4], emission[4], shininess;
    } materials[2];
    GLboolean colorMaterial = GL_FALSE;
    GLint colorMaterialFace = GL_FRONT_AND_BACK, colorMaterialMode = GL_AMBIENT_AND_DIFFUSE;
    GLfloat colour[4] = {1, 1, 1, 1};
    GLint shadeModel = GL_SMOOTH;
    GLboolean cull = GL_FALSE;
    GLint cullMode = GL_BACK, frontFace = GL_CCW;
    GLboolean normalize = GL_FALSE, rescaleNormal = GL_FALSE;
    GLint depthFunc = GL_LESS;
    GLdouble depthRange[2] = {0.0, 1.0};
};

// Whether the window context's state is one the bands reproduce: filled
// polygons under the fixed-function pipeline with a depth test that writes,
// nothing blended, stencilled, fogged, textured or clipped.
bool BandsCanDraw()
{
    for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_FOG, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D,
                       GL_TEXTURE_CUBE_MAP, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_COLOR_LOGIC_OP,
                       GL_POLYGON_OFFSET_FILL, GL_POLYGON_STIPPLE, GL_POLYGON_SMOOTH, GL_CLIP_PLANE0, GL_CLIP_PLANE1,
                       GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5})
        if (glIsEnabled(cap))
            return false;
    if (!glIsEnabled(GL_DEPTH_TEST))
        return false;
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    GLint program = 0, renderMode = 0, sampleBuffers = 0, polygonModes[2] = {0, 0};
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    glGetIntegerv(GL_POLYGON_MODE, polygonModes);
    return depthMask && program == 0 && renderMode == GL_RENDER && sampleBuffers == 0 &&
           polygonModes[0] == GL_FILL && polygonModes[1] == GL_FILL;
}

void CaptureState(SBandState& s)
{
    glGetDoublev(GL_PROJECTION_MATRIX, s.projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, s.modelView);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_DEPTH_BITS, &s.depthBits);
    s.lighting = glIsEnabled(GL_LIGHTING);
    for (int i = 0; i < kBandLights; ++i) {
        const GLenum light = GLenum(GL_LIGHT0 + i);
        SBandState::SLight& l = s.lights[i];
        l.on = glIsEnabled(light);
        if (!l.on)
            continue;
        glGetLightfv(light, GL_AMBIENT, l.ambient);
        glGetLightfv(light, GL_DIFFUSE, l.diffuse);
        glGetLightfv(light, GL_SPECULAR, l.specular);
        glGetLightfv(light, GL_POSITION, l.position); // eye coordinates
        glGetLightfv(light, GL_SPOT_DIRECTION, l.spotDirection);
        glGetLightfv(light, GL_SPOT_EXPONENT, &l.spotExponent);
        glGetLightfv(light, GL_SPOT_CUTOFF, &l.spotCutoff);
        glGetLightfv(light, GL_CONSTANT_ATTENUATION, &l.attenuation[0]);
        glGetLightfv(light, GL_LINEAR_ATTENUATION, &l.attenuation[1]);
        glGetLightfv(light, GL_QUADRATIC_ATTENUATION, &l.attenuation[2]);
    }
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, s.modelAmbient);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &s.twoSide);
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &s.localViewer);
    glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &s.colorControl);
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    for (int f = 0; f < 2; ++f) {
        SBandState::SMaterial& m = s.materials[f];
        glGetMaterialfv(faces[f], GL_AMBIENT, m.ambient);
        glGetMaterialfv(faces[f], GL_DIFFUSE, m.diffuse);
        glGetMaterialfv(faces[f], GL_SPECULAR, m.specular);
        glGetMaterialfv(faces[f], GL_EMISSION, m.emission);
        glGetMaterialfv(faces[f], GL_SHININESS, &m.shininess);
    }
    s.colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &s.colorMaterialFace);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &s.colorMaterialMode);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    glGetIntegerv(GL_SHADE_MODEL, &s.shadeModel);
    s.cull = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_CULL_FACE_MODE, &s.cullMode);
    glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
    s.normalize = glIsEnabled(GL_NORMALIZE);
    s.rescaleNormal = glIsEnabled(GL_RESCALE_NORMAL);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
    glGetDoublev(GL_DEPTH_RANGE, s.depthRange);
}

void SetCapability(GLenum cap, bool on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// The band's context set as the window's was (its framebuffer bound).
void ApplyState(const SBandState& s, int firstRow)
{
    glViewport(0, -firstRow, s.viewport[2], s.viewport[3]);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(s.projection);
    glMatrixMode(GL_MODELVIEW);
    // Light positions and directions are kept in eye coordinates.
    glLoadIdentity();
    for (int i = 0; i < kBandLights; ++i) {
        const GLenum light = GLenum(GL_LIGHT0 + i);
        const SBandState::SLight& l = s.lights[i];
        SetCapability(light, l.on);
        if (!l.on)
            continue;
        glLightfv(light, GL_AMBIENT, l.ambient);
        glLightfv(light, GL_DIFFUSE, l.diffuse);
        glLightfv(light, GL_SPECULAR, l.specular);
        glLightfv(light, GL_POSITION, l.position);
        glLightfv(light, GL_SPOT_DIRECTION, l.spotDirection);
        glLightf(light, GL_SPOT_EXPONENT, l.spotExponent);
        glLightf(light, GL_SPOT_CUTOFF, l.spotCutoff);
        glLightf(light, GL_CONSTANT_ATTENUATION, l.attenuation[0]);
        glLightf(light, GL_LINEAR_ATTENUATION, l.attenuation[1]);
        glLightf(light, GL_QUADRATIC_ATTENUATION, l.attenuation[2]);
    }
    glLoadMatrixd(s.modelView);
    SetCapability(GL_LIGHTING, s.lighting);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, s.modelAmbient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, s.twoSide);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, s.localViewer);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, s.colorControl);
    // The material first, then the colour that colour material carries
    // into it.
    glDisable(GL_COLOR_MATERIAL);
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    for (int f = 0; f < 2; ++f) {
        const SBandState::SMaterial& m = s.materials[f];
        glMaterialfv(faces[f], GL_AMBIENT, m.ambient);
        glMaterialfv(faces[f], GL_DIFFUSE, m.diffuse);
        glMaterialfv(faces[f], GL_SPECULAR, m.specular);
        glMaterialfv(faces[f], GL_EMISSION, m.emission);
        glMaterialf(faces[f], GL_SHININESS, m.shininess);
    }
    glColorMaterial(GLenum(s.colorMaterialFace), GLenum(s.colorMaterialMode));
    SetCapability(GL_COLOR_MATERIAL, s.colorMaterial);
    glColor4fv(s.colour);
    glShadeModel(GLenum(s.shadeModel));
    SetCapability(GL_CULL_FACE, s.cull);
    glCullFace(GLenum(s.cullMode));
    glFrontFace(GLenum(s.frontFace));
    SetCapability(GL_NORMALIZE, s.normalize);
    SetCapability(GL_RESCALE_NORMAL, s.rescaleNormal);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GLenum(s.depthFunc));
    glDepthRange(s.depthRange[0], s.depthRange[1]);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// One frame's job, the same for every band.
struct SBandJob {
    SBandState state;
    uint64_t serial = 0;
    unsigned vertexCount = 0;
    const float* upload = nullptr; // the vertices, when a worker lacks them
    uint8_t* colour = nullptr;     // width x height RGBA of the whole viewport
    float* depth = nullptr;        // width x height depths
};

struct SPiece {
    const CIndexList* indices;
    std::span<const float> window;
};

class CBandPool;

// A worker: its thread, context, framebuffer and uploaded meshes.
class CBandWorker {
public:
    CBandWorker(CBandPool& pool, int band) : m_pool(pool), m_band(band) {}
    void Run();

private:
    bool CreateContext();
    void DestroyContext();
    bool PrepareFrame(const SBandJob& job, int rows);
    GLuint MeshBuffer(const SBandJob& job);
    void DrawFrame(const SBandJob& job, int firstRow, int endRow, bool& ok);

    CBandPool& m_pool;
    const int m_band;
    EGLContext m_context = EGL_NO_CONTEXT;
    GLuint m_framebuffer = 0, m_colour = 0, m_depth = 0;
    int m_width = 0, m_rows = 0, m_depthBits = 0;
    std::vector<uint32_t> m_indices;
};

class CBandPool {
public:
    // The pool, its workers started when it is made and ready; null
    // unless every worker has its context.
    static CBandPool* Get();
    static void ShutDown();
    ~CBandPool() { Stop(); }

    int Bands() const { return int(m_workers.size()); }
    // The renderer of the workers' contexts (once they are ready).
    const std::string& Renderer() const { return m_renderer; }
    bool Broken() const { return m_bBroken; }
    // Whether the workers hold the mesh's vertices.
    bool Has(uint64_t serial)
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_meshes.begin(), m_meshes.end(), [&](const SMesh& mesh) { return mesh.serial == serial; });
    }
    void StartFrame(const SBandJob& job);
    void AddPiece(const SPiece& piece);
    // Waits for the bands; false when one of them failed.
    bool EndFrame();

    std::vector<uint8_t> m_colour;
    std::vector<float> m_depth;

private:
    friend class CBandWorker;
    bool Start();
    bool WaitReady();
    void Stop();

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLConfig m_config = nullptr;
    bool m_bBroken = false;
    std::vector<std::unique_ptr<CBandWorker>> m_workers;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_workerWake; // a frame, a piece or the end
    std::condition_variable m_mainWake;   // a worker ready or done
    int m_ready = 0, m_failed = 0;        // workers started, and those without a context
    uint64_t m_frame = 0;
    bool m_bQuit = false;
    SBandJob m_job;
    std::vector<SPiece> m_pieces;
    bool m_bEnded = false;
    int m_done = 0;
    bool m_bFrameFailed = false;
    // The workers' contexts share their objects: one copy of each mesh's
    // vertices, uploaded by the first worker, serves every band.
    std::vector<EGLContext> m_contexts;
    struct SMesh {
        uint64_t serial;
        GLuint buffer;
    };
    std::vector<SMesh> m_meshes; // the most recently drawn first
    // This frame's buffer of the mesh: 0 while the first worker uploads
    // it, ~0u when that failed.
    GLuint m_frameBuffer = 0;
    std::string m_renderer;
};

std::unique_ptr<CBandPool> g_pBandPool;
bool g_bBandPoolFailed = false;

CBandPool* CBandPool::Get()
{
    if (g_bBandPoolFailed)
        return nullptr;
    if (!g_pBandPool) {
        g_pBandPool = std::make_unique<CBandPool>();
        if (!g_pBandPool->Start()) {
            g_pBandPool.reset();
            g_bBandPoolFailed = true;
            return nullptr;
        }
    }
    if (!g_pBandPool->WaitReady()) {
        g_pBandPool.reset();
        g_bBandPoolFailed = true;
        return nullptr;
    }
    if (g_pBandPool->Broken()) {
        g_pBandPool.reset();
        g_bBandPoolFailed = true;
        return nullptr;
    }
    return g_pBandPool.get();
}

void CBandPool::ShutDown()
{
    g_pBandPool.reset();
}

bool CBandPool::Start()
{
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless"))
        return false;
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay)
        return false;
    m_display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, &major, &minor)) {
        m_display = EGL_NO_DISPLAY;
        return false;
    }
    // The library finishes its displays at the process's exit: the workers
    // are stopped before that (handlers run in the reverse order of their
    // registration), should the program not have stopped them itself.
    static const bool stopAtExit = std::atexit(ShutDownMeshBands) == 0;
    (void)stopAtExit;
    // No surface is drawn to (the framebuffers are the contexts' own): any
    // surface type does.
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLint configs = 0;
    if (!eglChooseConfig(m_display, attributes, &m_config, 1, &configs) || configs < 1) {
        Stop();
        return false;
    }
    const unsigned hardware = std::max(std::thread::hardware_concurrency(), 1u);
    const int bands = int(std::clamp(hardware / 2, 2u, 4u));
    if (!eglBindAPI(EGL_OPENGL_API)) {
        Stop();
        return false;
    }
    const EGLint contextAttributes[] = {EGL_NONE};
    for (int band = 0; band < bands; ++band) {
        const EGLContext context = eglCreateContext(
            m_display, m_config, band == 0 ? EGL_NO_CONTEXT : m_contexts.front(), contextAttributes);
        if (context == EGL_NO_CONTEXT) {
            Stop();
            return false;
        }
        m_contexts.push_back(context);
    }
    for (int band = 0; band < bands; ++band)
        m_workers.push_back(std::make_unique<CBandWorker>(*this, band));
    try {
        for (auto& worker : m_workers)
            m_threads.emplace_back([w = worker.get()] { w->Run(); });
    } catch (...) {
        Stop();
        return false;
    }
    return true;
}

bool CBandPool::WaitReady()
{
    std::unique_lock lock(m_mutex);
    m_mainWake.wait(lock, [&] { return m_ready + m_failed == int(m_threads.size()); });
    return m_failed == 0 && m_ready == int(m_workers.size());
}

void CBandPool::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_bQuit = true;
    }
    m_workerWake.notify_all();
    m_mainWake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
    m_workers.clear();
    for (EGLContext context : m_contexts)
        eglDestroyContext(m_display, context);
    m_contexts.clear();
    m_meshes.clear();
    if (m_display != EGL_NO_DISPLAY) {
        eglTerminate(m_display);
        eglReleaseThread();
    }
    m_display = EGL_NO_DISPLAY;
}

void CBandPool::StartFrame(const SBandJob& job)
{
    {
        std::lock_guard lock(m_mutex);
        m_job = job;
        m_pieces.clear();
        m_bEnded = false;
        m_done = 0;
        m_bFrameFailed = false;
        m_frameBuffer = 0;
        ++m_frame;
    }
    m_workerWake.notify_all();
}

void CBandPool::AddPiece(const SPiece& piece)
{
    {
        std::lock_guard lock(m_mutex);
        m_pieces.push_back(piece);
    }
    m_workerWake.notify_all();
}

bool CBandPool::EndFrame()
{
    {
        std::lock_guard lock(m_mutex);
        m_bEnded = true;
    }
    m_workerWake.notify_all();
    std::unique_lock lock(m_mutex);
    m_mainWake.wait(lock, [&] { return m_done == int(m_workers.size()); });
    if (m_bFrameFailed)
        m_bBroken = true;
    return !m_bFrameFailed;
}

bool CBandWorker::CreateContext()
{
    if (!eglBindAPI(EGL_OPENGL_API))
        return false;
    if (!eglMakeCurrent(m_pool.m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_pool.m_contexts[size_t(m_band)]))
        return false;
    m_context = m_pool.m_contexts[size_t(m_band)];
    if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) {
        std::lock_guard lock(m_pool.m_mutex);
        m_pool.m_renderer = renderer;
    }
    glGenFramebuffers(1, &m_framebuffer);
    glGenRenderbuffers(1, &m_colour);
    glGenRenderbuffers(1, &m_depth);
    return glGetError() == GL_NO_ERROR && m_framebuffer && m_colour && m_depth;
}

void CBandWorker::DestroyContext()
{
    if (m_context == EGL_NO_CONTEXT)
        return;
    if (m_band == 0)
        for (const CBandPool::SMesh& mesh : m_pool.m_meshes)
            glDeleteBuffers(1, &mesh.buffer);
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteRenderbuffers(1, &m_colour);
    glDeleteRenderbuffers(1, &m_depth);
    // The pool destroys the context once every worker has let it go.
    eglMakeCurrent(m_pool.m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    m_context = EGL_NO_CONTEXT;
}

bool CBandWorker::PrepareFrame(const SBandJob& job, int rows)
{
    const int width = job.state.viewport[2];
    const int depthBits = job.state.depthBits;
    if (width == m_width && rows == m_rows && depthBits == m_depthBits)
        return true;
    // The depth buffer has the window's precision: the depth test then
    // decides between the mesh's own triangles as it would there.
    const GLenum depthFormat =
        depthBits <= 16 ? GL_DEPTH_COMPONENT16 : depthBits <= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, rows);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, rows);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR ||
        bits != depthBits) {
        m_width = m_rows = m_depthBits = 0;
        return false;
    }
    m_width = width;
    m_rows = rows;
    m_depthBits = depthBits;
    return true;
}

GLuint CBandWorker::MeshBuffer(const SBandJob& job)
{
    // The first worker finds or uploads the buffer for all of them; the
    // others wait for it (their contexts share it).
    if (m_band != 0) {
        std::unique_lock lock(m_pool.m_mutex);
        m_pool.m_mainWake.wait(lock, [&] { return m_pool.m_frameBuffer != 0 || m_pool.m_bQuit; });
        return m_pool.m_frameBuffer == ~0u ? 0 : m_pool.m_frameBuffer;
    }
    auto publish = [&](GLuint buffer) {
        {
            std::lock_guard lock(m_pool.m_mutex);
            m_pool.m_frameBuffer = buffer ? buffer : ~0u;
        }
        m_pool.m_mainWake.notify_all();
        return buffer;
    };
    std::vector<CBandPool::SMesh>& meshes = m_pool.m_meshes;
    {
        std::lock_guard lock(m_pool.m_mutex);
        const auto it = std::find_if(meshes.begin(), meshes.end(),
                                     [&](const CBandPool::SMesh& mesh) { return mesh.serial == job.serial; });
        if (it != meshes.end()) {
            std::rotate(meshes.begin(), it, it + 1);
            m_pool.m_frameBuffer = meshes.front().buffer;
        }
    }
    if (m_pool.m_frameBuffer != 0) {
        m_pool.m_mainWake.notify_all();
        return m_pool.m_frameBuffer;
    }
    if (!job.upload)
        return publish(0);
    // No other context draws now: the oldest mesh can go.
    while (meshes.size() >= kBandMeshesKept) {
        glDeleteBuffers(1, &meshes.back().buffer);
        std::lock_guard lock(m_pool.m_mutex);
        meshes.pop_back();
    }
    GLuint buffer = 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(job.vertexCount) * kBandFloatsPerVertex * sizeof(float)),
                 job.upload, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Complete before the other contexts read it.
    glFinish();
    if (glGetError() != GL_NO_ERROR || buffer == 0) {
        glDeleteBuffers(1, &buffer);
        return publish(0);
    }
    {
        std::lock_guard lock(m_pool.m_mutex);
        meshes.insert(meshes.begin(), CBandPool::SMesh{job.serial, buffer});
    }
    return publish(buffer);
}

void CBandWorker::DrawFrame(const SBandJob& job, int firstRow, int endRow, bool& ok)
{
    const GLuint buffer = MeshBuffer(job);
    ok = buffer != 0 && PrepareFrame(job, endRow - firstRow);
    if (ok) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        ApplyState(job.state, firstRow);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        constexpr GLsizei kStride = GLsizei(kBandFloatsPerVertex * sizeof(float));
        glVertexPointer(3, GL_FLOAT, kStride, nullptr);
        glNormalPointer(GL_FLOAT, kStride, reinterpret_cast<const void*>(3 * sizeof(float)));
    }
    // The band's rows, with pixel centres on whole numbers as the window
    // positions have them.
    const float low = float(firstRow) - kBandMargin, high = float(endRow - 1) + kBandMargin;
    const GLuint lastVertex = job.vertexCount ? job.vertexCount - 1 : 0;
    auto draw = [&]() {
        if (ok && !m_indices.empty())
            glDrawRangeElements(GL_TRIANGLES, 0, lastVertex, GLsizei(m_indices.size()), GL_UNSIGNED_INT,
                                m_indices.data());
        m_indices.clear();
    };
    size_t taken = 0;
    std::vector<SPiece> pieces;
    for (;;) {
        bool ended = false;
        {
            std::unique_lock lock(m_pool.m_mutex);
            m_pool.m_workerWake.wait(lock,
                                     [&] { return m_pool.m_pieces.size() > taken || m_pool.m_bEnded || m_pool.m_bQuit; });
            pieces.assign(m_pool.m_pieces.begin() + std::ptrdiff_t(taken), m_pool.m_pieces.end());
            taken = m_pool.m_pieces.size();
            ended = m_pool.m_bEnded || m_pool.m_bQuit;
        }
        for (const SPiece& piece : pieces) {
            if (!ok)
                break;
            // The triangles whose box in the window reaches the band's rows;
            // one with a corner not placed (behind the eye, far outside)
            // goes to every band.
            const uint32_t* c = piece.indices->data();
            const size_t n = piece.indices->size() / 3;
            const float* w = piece.window.data();
            const size_t points = piece.window.size() / 2;
            for (size_t t = 0; t < n; ++t, c += 3) {
                bool keep = true;
                if (c[0] < points && c[1] < points && c[2] < points) {
                    const float y0 = w[2 * c[0] + 1], y1 = w[2 * c[1] + 1], y2 = w[2 * c[2] + 1];
                    const float lo = std::min(y0, std::min(y1, y2)), hi = std::max(y0, std::max(y1, y2));
                    // NaN compares false both ways: kept.
                    keep = !(hi < low) && !(lo > high);
                }
                if (keep)
                    m_indices.insert(m_indices.end(), c, c + 3);
            }
            if (m_indices.size() >= kBandDrawIndices)
                draw();
        }
        if (ended && taken == m_pool.m_pieces.size())
            break;
    }
    draw();
    if (ok) {
        const int width = job.state.viewport[2];
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, endRow - firstRow, GL_RGBA, GL_UNSIGNED_BYTE,
                     job.colour + size_t(firstRow) * size_t(width) * 4);
        glReadPixels(0, 0, width, endRow - firstRow, GL_DEPTH_COMPONENT, GL_FLOAT,
                     job.depth + size_t(firstRow) * size_t(width));
        // The vertex arrays let go of the buffer (the first worker may
        // delete it before the next frame).
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glNormalPointer(GL_FLOAT, 0, nullptr);
        ok = glGetError() == GL_NO_ERROR;
    }
}

void CBandWorker::Run()
{
    const bool created = CreateContext();
    {
        std::lock_guard lock(m_pool.m_mutex);
        ++(created ? m_pool.m_ready : m_pool.m_failed);
    }
    m_pool.m_mainWake.notify_all();
    uint64_t seen = 0;
    while (created) {
        SBandJob job;
        {
            std::unique_lock lock(m_pool.m_mutex);
            m_pool.m_workerWake.wait(lock, [&] { return m_pool.m_bQuit || m_pool.m_frame != seen; });
            if (m_pool.m_bQuit)
                break;
            seen = m_pool.m_frame;
            job = m_pool.m_job;
        }
        const int bands = m_pool.Bands();
        const int height = job.state.viewport[3];
        const int firstRow = height * m_band / bands, endRow = height * (m_band + 1) / bands;
        bool ok = true;
        if (endRow > firstRow)
            DrawFrame(job, firstRow, endRow, ok);
        else {
            if (m_band == 0)
                MeshBuffer(job); // the other bands wait for it
            // No rows: only the pieces' end is awaited.
            std::unique_lock lock(m_pool.m_mutex);
            m_pool.m_workerWake.wait(lock, [&] { return m_pool.m_bEnded || m_pool.m_bQuit; });
        }
        {
            std::lock_guard lock(m_pool.m_mutex);
            ++m_pool.m_done;
            if (!ok)
                m_pool.m_bFrameFailed = true;
        }
        m_pool.m_mainWake.notify_all();
    }
    DestroyContext();
    eglReleaseThread();
}

constexpr const char* kComposeVertex = "#version 130\n"
                                       "void main() { gl_Position = gl_Vertex; }\n";
// A pixel no triangle reached keeps the cleared colour and depth: it is
// left as it is.
constexpr const char* kComposeFragment =
    "#version 130\n"
    "uniform sampler2D bandColour;\n"
    "uniform sampler2D bandDepth;\n"
    "uniform ivec2 origin;\n"
    "void main() {\n"
    "  ivec2 p = ivec2(gl_FragCoord.xy) - origin;\n"
    "  vec4 c = texelFetch(bandColour, p, 0);\n"
    "  float d = texelFetch(bandDepth, p, 0).r;\n"
    "  if (d >= 1.0 && c == vec4(0.0)) discard;\n"
    "  gl_FragColor = c;\n"
    "  gl_FragDepth = d;\n"
    "}\n";

GLuint CompileShader(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    if (!shader)
        return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The program and textures of the composition, made once per context and
// sized to the viewport; false when the context cannot give them.
bool PrepareComposer(SBandComposer& composer, int width, int height)
{
    if (composer.failed)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!composer.program) {
        const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kComposeVertex);
        const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kComposeFragment);
        GLuint program = vertex && fragment ? glCreateProgram() : 0;
        if (program) {
            glAttachShader(program, vertex);
            glAttachShader(program, fragment);
            glLinkProgram(program);
            GLint linked = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            if (!linked) {
                glDeleteProgram(program);
                program = 0;
            }
        }
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        if (!program) {
            composer.failed = true;
            return false;
        }
        composer.program = program;
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "bandColour"), 0);
        glUniform1i(glGetUniformLocation(program, "bandDepth"), 1);
        glUseProgram(GLuint(current));
    }
    if (composer.width != width || composer.height != height || !composer.colour) {
        if (!composer.colour)
            glGenTextures(1, &composer.colour);
        if (!composer.depth)
            glGenTextures(1, &composer.depth);
        glBindTexture(GL_TEXTURE_2D, composer.colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, composer.depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        composer.width = width;
        composer.height = height;
    }
    if (glGetError() != GL_NO_ERROR) {
        composer.failed = true;
        return false;
    }
    return true;
}

// The bands laid into the viewport under the window's depth test.
bool ComposeBands(SBandComposer& composer, const SBandState& s, const uint8_t* colour, const float* depth)
{
    const int width = s.viewport[2], height = s.viewport[3];
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_POLYGON_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    const bool ready = PrepareComposer(composer, width, height);
    if (ready) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, composer.depth);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_FLOAT, depth);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, composer.colour);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, colour);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glUseProgram(composer.program);
        glUniform2i(glGetUniformLocation(composer.program, "origin"), s.viewport[0], s.viewport[1]);
        // The quad covers the viewport whatever the matrices (the vertex
        // program passes its corners through).
        glBegin(GL_QUADS);
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(1.0f, -1.0f);
        glVertex2f(1.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
        glUseProgram(0);
    }
    glPopClientAttrib();
    glPopAttrib();
    return ready && glGetError() == GL_NO_ERROR;
}

} // namespace

void SBandComposer::Delete()
{
    if (program)
        glDeleteProgram(program);
    if (colour)
        glDeleteTextures(1, &colour);
    if (depth)
        glDeleteTextures(1, &depth);
    Forget();
}

CBandedDraw::~CBandedDraw()
{
    if (m_bStarted)
        Finish();
}

namespace {
SBandState g_bandState;
} // namespace

bool CBandedDraw::Begin(const SBandMesh& mesh, SBandComposer& composer)
{
    if (!g_bDrawMeshInBands || !DeviceOn(EDevice::ThreadSlices) || composer.failed || mesh.vertexCount == 0 || !BandsCanDraw())
        return false;
    SBandState& state = g_bandState;
    CaptureState(state);
    const int width = state.viewport[2], height = state.viewport[3];
    if (width <= 0 || height <= 0 || state.depthBits <= 0)
        return false;
    // The first frame of a mesh is drawn here (a mesh drawn once, or the
    // first picture after an import, waits neither for the workers' start
    // nor for their copy of the vertices); they draw the frames after it.
    static std::vector<uint64_t> seen;
    if (std::find(seen.begin(), seen.end(), mesh.serial) == seen.end()) {
        if (seen.size() >= kBandMeshesKept)
            seen.erase(seen.begin());
        seen.push_back(mesh.serial);
        return false;
    }
    CBandPool* pool = CBandPool::Get();
    if (!pool)
        return false;
    // The bands give the window's picture only when the same renderer
    // draws them (the off-screen display may have found another driver).
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || pool->Renderer() != renderer) {
        CBandPool::ShutDown();
        g_bBandPoolFailed = true;
        return false;
    }
    SBandJob job;
    job.state = state;
    job.serial = mesh.serial;
    job.vertexCount = mesh.vertexCount;
    if (!pool->Has(mesh.serial)) {
        // The workers copy the vertices straight from the mesh's own array.
        if (mesh.vertices.size() < size_t(mesh.vertexCount) * kBandFloatsPerVertex)
            return false;
        job.upload = mesh.vertices.data();
    }
    const size_t pixels = size_t(width) * size_t(height);
    pool->m_colour.resize(4 * pixels);
    pool->m_depth.resize(pixels);
    job.colour = pool->m_colour.data();
    job.depth = pool->m_depth.data();
    pool->StartFrame(job);
    m_bStarted = true;
    m_pComposer = &composer;
    return true;
}

void CBandedDraw::Add(const CIndexList& piece, std::span<const float> window)
{
    if (m_bStarted && !piece.empty())
        if (CBandPool* pool = g_pBandPool.get())
            pool->AddPiece(SPiece{&piece, window});
}

bool CBandedDraw::Finish()
{
    if (!m_bStarted)
        return false;
    m_bStarted = false;
    CBandPool* pool = g_pBandPool.get();
    if (!pool)
        return false;
    const bool drawn = pool->EndFrame();
    if (!drawn)
        return false;
    if (!ComposeBands(*m_pComposer, g_bandState, pool->m_colour.data(), pool->m_depth.data()))
        return false;
    ++g_nBandedMeshDraws;
    return true;
}

void ShutDownMeshBands()
{
    CBandPool::ShutDown();
}

} // namespace qap
