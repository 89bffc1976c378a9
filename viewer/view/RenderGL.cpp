#include "viewer/view/RenderGL.h"

#include "viewer/app/CGLContext.h"
#include "viewer/model/CColorSetup.h"
#include "viewer/model/ObjectColor.h"

#include "geometry/containers/CGroup.h"
#include "geometry/core/CDisplayCache.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/display/CDC3D.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <iterator>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "viewer/view/MeshArrays.h"
#include "viewer/view/ScreenCull.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

// The record's colour pointer names a class of the kernel that the viewer
// defines as qap::CColorSetup; it is stored and read back as that class.
class CColorSetup;

namespace qap {

void SetScheme(CDrawParams& params, const CColorSetup* scheme)
{
    params.m_pColors = reinterpret_cast<::CColorSetup*>(const_cast<CColorSetup*>(scheme));
}

const CColorSetup* SchemeOf(const CDrawParams& params)
{
    return reinterpret_cast<const CColorSetup*>(params.m_pColors);
}

CGLListCache::~CGLListCache()
{
    // Lists belong to a context that may be gone: the owner clears them
    // while its context is current.
}

unsigned CGLListCache::Find(const CGeo* object, int renderType) const
{
    const auto it = m_lists.find({object, renderType});
    return it == m_lists.end() ? 0u : it->second;
}

unsigned CGLListCache::Begin(const CGeo* object, int renderType)
{
    const GLuint list = glGenLists(1);
    if (list == 0)
        return 0;
    m_lists[{object, renderType}] = list;
    glNewList(list, GL_COMPILE);
    return list;
}

void CGLListCache::End()
{
    glEndList();
}

const CGLListCache::SMeshBuffers* CGLListCache::FindBuffers(const CGeo* object) const
{
    const auto it = m_buffers.find(object);
    return it == m_buffers.end() ? nullptr : &it->second;
}

namespace {

// Meshes of at least this many triangles, drawn by a software renderer,
// send only the triangles that can give a pixel; for smaller ones the
// picking costs more than the renderer's own work on them.
constexpr size_t kPickCoveringLeast = size_t(1) << 14;
// Threads of the picking: the calling thread draws the picked pieces while
// the others pick the next ones (the renderer's rasterizer threads mostly
// wait meanwhile: the frame before has been finished, and this one is
// rasterized once it is sent).
constexpr unsigned kPickThreads = 4;

// Whether the current context renders on the processor (Mesa's llvmpipe,
// softpipe or its older software rasterizer) into single-sampled buffers:
// there the triangles that a draw sends cost each frame whatever becomes
// of them, and a pixel is covered exactly when its centre is.
bool IsSingleSampleSoftwareRenderer()
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer)
        return false;
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (sampleBuffers != 0)
        return false;
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (std::strstr(renderer, name))
            return true;
    return false;
}

// Whether a buffer can be mapped for good (GL_ARB_buffer_storage, core
// from OpenGL 4.4): drawn from while the processor reads it.
bool CanMapBuffersForGood()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2 && (major > 4 || (major == 4 && minor >= 4)))
        return true;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_ARB_buffer_storage");
}

} // namespace

const CGLListCache::SMeshBuffers* CGLListCache::AddBuffers(const CGeo* object, CTrirep& mesh)
{
    mesh.EvaluateVertices();
    mesh.EvaluateNormals();
    SMeshBuffers buffers;
    // A software renderer draws a large mesh from the triangles picked each
    // frame (ScreenCull.h), which it reads from the processor's memory: the
    // arrays stay there for it rather than being copied, the indices are
    // not uploaded at all (a draw of every triangle reads them from the
    // kept array), and the vertices are written straight into their
    // buffer, mapped for good, where the renderer can map it so.
    const bool software = IsSingleSampleSoftwareRenderer();
    const bool mapVertices = software && mesh.GetTriangles() &&
                             size_t(mesh.GetTriangles()->GetSize()) >= kPickCoveringLeast && CanMapBuffersForGood();
    while (glGetError() != GL_NO_ERROR) {
    }
    const VertexRoom room = [&buffers](size_t floats) -> float* {
        const GLsizeiptr bytes = GLsizeiptr(floats * sizeof(float));
        const GLbitfield access = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        glGenBuffers(1, &buffers.vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffer);
        glBufferStorage(GL_ARRAY_BUFFER, bytes, nullptr, access);
        void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, access);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (!mapped) {
            // The arrays keep the vertices, uploaded as usual.
            while (glGetError() != GL_NO_ERROR) {
            }
            glDeleteBuffers(1, &buffers.vertexBuffer);
            buffers.vertexBuffer = 0;
        }
        return static_cast<float*>(mapped);
    };
    {
        SShadedMeshArrays arrays = BuildShadedMeshArrays(mesh, mapVertices ? room : nullptr);
        if (arrays.indices.size() > size_t(INT32_MAX)) {
            glDeleteBuffers(1, &buffers.vertexBuffer);
            return nullptr;
        }
        const bool keep = software && arrays.TriangleCount() >= kPickCoveringLeast;
        if (arrays.placedVertices.empty()) {
            glGenBuffers(1, &buffers.vertexBuffer);
            glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffer);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(arrays.vertices.size() * sizeof(float)),
                         arrays.vertices.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        if (!keep) {
            glGenBuffers(1, &buffers.indexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffer);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(arrays.indices.size() * sizeof(uint32_t)),
                         arrays.indices.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        buffers.indexCount = int(arrays.indices.size());
        buffers.flat = arrays.flat;
        buffers.facing = arrays.facing;
        std::copy(std::begin(arrays.box), std::end(arrays.box), std::begin(buffers.box));
        buffers.clusters = std::move(arrays.clusters);
        buffers.vertexCount = unsigned(arrays.VertexCount());
        if (keep) {
            if (arrays.placedVertices.empty()) {
                buffers.keptVertices = std::move(arrays.vertices);
                buffers.vertices = buffers.keptVertices;
            } else {
                buffers.vertices = arrays.placedVertices;
            }
            buffers.indices = std::move(arrays.indices);
        }
    }
    if (glGetError() != GL_NO_ERROR || buffers.vertexBuffer == 0
        || (buffers.indexBuffer == 0 && buffers.indices.empty())) {
        glDeleteBuffers(1, &buffers.vertexBuffer);
        glDeleteBuffers(1, &buffers.indexBuffer);
        return nullptr;
    }
    return &(m_buffers[object] = std::move(buffers));
}

void CGLListCache::Clear()
{
    for (const auto& entry : m_lists)
        glDeleteLists(entry.second, 1);
    m_lists.clear();
    for (const auto& entry : m_buffers) {
        glDeleteBuffers(1, &entry.second.vertexBuffer);
        glDeleteBuffers(1, &entry.second.indexBuffer);
    }
    m_buffers.clear();
}

namespace {

bool IsVisible(const CGeo& object)
{
    return (object.m_Visible & 1) != 0;
}

COLORREF FixedItemColour(int item)
{
    return DefaultItemColor(item, false);
}

// What an object sends to OpenGL in the render type, the colour excepted.
void DrawObjectGeometry(CGeo& object, const CDrawParams& params, CTrirep* mesh)
{
    if (params.m_Mode == RENDER_MESH_WIREFRAME || params.m_Mode == RENDER_SHADED) {
        if (mesh)
            DrawMeshGL(*mesh, params);
    } else if (object.m_pDisplayCache) {
        DrawDisplayCacheGL(*object.m_pDisplayCache, params);
    }
}

void RenderLeaf(CGeo& object, const CDrawParams& params, CGLListCache* cache)
{
    if (!IsVisible(object))
        return;
    const int type = params.m_Mode;
    if (type != RENDER_WIREFRAME && type != RENDER_MESH_WIREFRAME && type != RENDER_SHADED)
        return;
    const CColorSetup* scheme = SchemeOf(params);
    // A shaded mesh: drawn from its buffers, built at its first drawing.
    if (cache && type == RENDER_SHADED && params.m_LineMode == DRAW_TARGET_OPENGL) {
        const CGLListCache::SMeshBuffers* buffers = cache->FindBuffers(&object);
        CTrirep* mesh = nullptr;
        if (!buffers) {
            if (params.m_pTriParams)
                object.Triangulate(*params.m_pTriParams);
            mesh = object.GetMesh();
            if (!mesh)
                return;
            if (IsVisible(*mesh) && mesh->GetTriangles())
                buffers = cache->AddBuffers(&object, *mesh);
        } else {
            mesh = object.GetMesh();
        }
        if (buffers && mesh) {
            SetObjectColorGL(object, scheme);
            DrawMeshBuffersGL(*mesh, *buffers, params);
            return;
        }
    }
    if (cache && params.m_LineMode == DRAW_TARGET_OPENGL) {
        if (const unsigned list = cache->Find(&object, type)) {
            SetObjectColorGL(object, scheme);
            glCallList(list);
            return;
        }
    }
    CTrirep* mesh = nullptr;
    if (type == RENDER_MESH_WIREFRAME || type == RENDER_SHADED) {
        if (params.m_pTriParams)
            object.Triangulate(*params.m_pTriParams);
        mesh = object.GetMesh();
        if (!mesh)
            return;
    } else {
        if (!object.m_pDisplayCache)
            object.UpdateDisplayCache();
        if (!object.m_pDisplayCache)
            return;
    }
    SetObjectColorGL(object, scheme);
    if (cache && params.m_LineMode == DRAW_TARGET_OPENGL && cache->Begin(&object, type)) {
        DrawObjectGeometry(object, params, mesh);
        cache->End();
        glCallList(cache->Find(&object, type));
        return;
    }
    DrawObjectGeometry(object, params, mesh);
}

} // namespace

void RenderGL(CGeo& object, const CDrawParams& params, CGLListCache* cache)
{
    if (object.IsGroupArray() || object.IsGroupList()) {
        if (auto* group = dynamic_cast<CGroup*>(&object))
            group->VisitMembers([&](CGeo& member) {
                RenderGL(member, params, cache);
                return true;
            });
        return;
    }
    RenderLeaf(object, params, cache);
}

void SetObjectColorGL(const CGeo& object, const CColorSetup* scheme)
{
    SetGLColor(ObjectDrawColor(object, scheme));
}

void SetSurfaceMeshColorGL(const CTrirep& mesh, const CColorSetup* scheme)
{
    // A surface's tessellation mesh is drawn in the surface's colour, which
    // may have changed since the mesh was made; a mesh object is its own
    // mesh, and its caller has set its colour.
    if (mesh.m_pSourceSurface != nullptr)
        SetGLColor(OwnOrItemColor(*mesh.m_pSourceSurface, scheme));
}

void DrawMeshGL(CTrirep& mesh, const CDrawParams& params)
{
    if (!IsVisible(mesh) || !mesh.GetTriangles())
        return;
    mesh.EvaluateVertices();
    const bool shaded = params.m_Mode == RENDER_SHADED;
    if (shaded)
        mesh.EvaluateNormals();
    if (!mesh.GetVertices())
        return;
    SetSurfaceMeshColorGL(mesh, SchemeOf(params));
    const CVertexArray& vertices = *mesh.GetVertices();
    const int vertexCount = vertices.GetSize();
    const CVertex* v = vertices.GetData();
    const CTripelArray& triangles = *mesh.GetTriangles();
    const int count = triangles.GetSize();
    auto valid = [vertexCount](const int (&corners)[3]) {
        for (int c : corners)
            if (c < 0 || c >= vertexCount)
                return false;
        return true;
    };

    if (params.m_Mode == RENDER_MESH_WIREFRAME) {
        const int override = params.m_ColorItem;
        if (override >= kFirstFixedColorItem && override <= kLastFixedColorItem)
            SetGLColor(FixedItemColour(override));
        for (int t = 0; t < count; ++t) {
            const CTripel* tri = triangles.GetAt(t);
            if (!tri || !tri->m_Active || !valid(tri->m_VertexCorners))
                continue;
            glBegin(GL_LINE_LOOP);
            for (int c : tri->m_VertexCorners)
                glVertex3dv(&v[c].x);
            glEnd();
        }
        // The edge-mark pass: open edges red, feature edges blue.
        glBegin(GL_LINES);
        for (int t = 0; t < count; ++t) {
            const CTripel* tri = triangles.GetAt(t);
            if (!tri || !tri->m_Active || !valid(tri->m_VertexCorners))
                continue;
            for (int e = 0; e < 3; ++e) {
                const BYTE mark = tri->m_EdgeMarks[e];
                if (!(mark & (EDGE_CONSTRAINT | EDGE_BORDER)))
                    continue;
                SetGLColor((mark & EDGE_CONSTRAINT) ? kOpenEdgeColour : kFeatureEdgeColour);
                glVertex3dv(&v[tri->m_VertexCorners[(e + 1) % 3]].x);
                glVertex3dv(&v[tri->m_VertexCorners[(e + 2) % 3]].x);
            }
        }
        glEnd();
        return;
    }
    if (!shaded)
        return;
    const CNormalArray* normals = mesh.m_pNormals.get();
    const int normalCount = normals ? normals->GetSize() : 0;
    const float* normalFloats = normals ? normals->GetFloats() : nullptr;
    int lastNormal = -1;
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < count; ++t) {
        const CTripel* tri = triangles.GetAt(t);
        if (!tri || !tri->m_Active || !valid(tri->m_VertexCorners))
            continue;
        for (int k = 0; k < 3; ++k) {
            const int n = tri->m_NormalCorners[k];
            if (n != lastNormal && n >= 0 && n < normalCount) {
                glNormal3fv(normalFloats + 3 * size_t(n));
                lastNormal = n;
            }
            glVertex3dv(&v[tri->m_VertexCorners[k]].x);
        }
    }
    glEnd();
}

bool g_bCullHiddenFaces = true;
int g_nCulledMeshDraws = 0;
long long g_nSentMeshIndices = 0;
bool g_bSkipTurnedAwayFaces = true;
bool g_bPickCoveringTriangles = true;

namespace {

// The matrix from model to clip coordinates (column-major).
void ClipMatrix(double clip[16])
{
    double projection[16], modelView[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += projection[k * 4 + r] * modelView[c * 4 + k];
            clip[c * 4 + r] = sum;
        }
}

// The faces of the buffers that the current matrices never show (0 none)
// under the matrix from model to clip coordinates.
GLenum HiddenFaces(const CGLListCache::SMeshBuffers& buffers, const double clip[16])
{
    if (!g_bCullHiddenFaces || buffers.facing == FACING_MIXED || glIsEnabled(GL_CULL_FACE))
        return 0;
    return CullableFaces(buffers.facing, buffers.box, clip);
}

// Whether this frame's draw of the buffers picks the triangles that can
// give a pixel: the mesh keeps its positions for it, and it is drawn
// filled.
bool PicksCoveringTriangles(const CGLListCache::SMeshBuffers& buffers)
{
    if (!g_bPickCoveringTriangles || buffers.indices.empty() || buffers.vertices.empty())
        return false;
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    return modes[0] == GL_FILL && modes[1] == GL_FILL;
}

} // namespace

void DrawMeshBuffersGL(CTrirep& mesh, const CGLListCache::SMeshBuffers& buffers, const CDrawParams& params)
{
    if (!IsVisible(mesh) || buffers.indexCount == 0)
        return;
    SetSurfaceMeshColorGL(mesh, SchemeOf(params));
    constexpr GLsizei kStride = GLsizei(SShadedMeshArrays::kFloatsPerVertex * sizeof(float));
    constexpr size_t kNormalOffset = 3 * sizeof(float);
    double clip[16] = {};
    ClipMatrix(clip);
    const GLenum hidden = HiddenFaces(buffers, clip);
    if (hidden) {
        glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LIGHTING_BIT);
        glFrontFace(GL_CCW);
        glCullFace(hidden);
        glEnable(GL_CULL_FACE);
        // Only front faces are drawn: they are lit the same with one-sided
        // lighting, and the software renderer then skips the per-triangle
        // stage that picks each triangle's side.
        if (hidden == GL_BACK)
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        ++g_nCulledMeshDraws;
    }
    if (buffers.flat) {
        glPushAttrib(GL_LIGHTING_BIT);
        glShadeModel(GL_FLAT);
    }
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, kStride, nullptr);
    glNormalPointer(GL_FLOAT, kStride, reinterpret_cast<const void*>(kNormalOffset));
    // Under a parallel projection the groups of faces that all turn away
    // are not sent at all.
    static const std::vector<SFacingCluster> kNoClusters;
    auto runs = VisibleIndexRuns(g_bSkipTurnedAwayFaces ? buffers.clusters : kNoClusters,
                                       size_t(buffers.indexCount), hidden, clip);
    if (PicksCoveringTriangles(buffers)) {
        // Only the triangles that can give a pixel, from the processor's
        // memory (the draw reads them there).
        static std::vector<float> window;
        static std::vector<CIndexList> kept;
        SScreenMapping mapping;
        std::copy(clip, clip + 16, mapping.clip);
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        mapping.width = viewport[2];
        mapping.height = viewport[3];
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kPickThreads);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        auto drawPiece = [&](const CIndexList& part) {
            if (part.empty())
                return;
            glDrawRangeElements(GL_TRIANGLES, 0, buffers.vertexCount ? buffers.vertexCount - 1 : 0,
                                GLsizei(part.size()), GL_UNSIGNED_INT, part.data());
        };
        auto countPiece = [&](const CIndexList& part) { g_nSentMeshIndices += (long long)part.size(); };
        // Each piece is drawn as soon as it is picked, while the helper
        // threads pick the next ones.
        PickCoveringTrianglesInOrder(buffers.vertices, SShadedMeshArrays::kFloatsPerVertex, buffers.indices, runs,
                                     mapping, hidden, threads, window, kept, [&](const CIndexList& part) {
                                         drawPiece(part);
                                         countPiece(part);
                                     });
        runs.clear();
    }
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;
    // Offsets into the index buffer, else places in the kept indices.
    const uintptr_t indexBase = buffers.indexBuffer ? 0 : reinterpret_cast<uintptr_t>(buffers.indices.data());
    for (const auto& [first, count] : runs) {
        counts.push_back(GLsizei(count));
        offsets.push_back(reinterpret_cast<const void*>(indexBase + size_t(first) * sizeof(uint32_t)));
        g_nSentMeshIndices += count;
    }
    if (runs.size() == 1)
        glDrawElements(GL_TRIANGLES, counts[0], GL_UNSIGNED_INT, offsets[0]);
    else if (!runs.empty())
        glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(), GLsizei(runs.size()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    if (buffers.flat)
        glPopAttrib();
    if (hidden)
        glPopAttrib();
}

void DrawDisplayCacheGL(const CDisplayCache& cache, const CDrawParams& params)
{
    int point = 0;
    const unsigned polylines = cache.GetPolylineCount();
    for (unsigned i = 0; i < polylines; ++i) {
        const int n = cache.GetCount(int(i));
        if (params.m_LineMode == DRAW_TARGET_DC) {
            if (params.m_pTarget && n > 0) {
                params.m_pTarget->MoveTo3D(cache.GetPoint(point));
                for (int k = 1; k < n; ++k)
                    params.m_pTarget->LineTo3D(cache.GetPoint(point + k));
            }
        } else {
            glBegin(GL_LINE_STRIP);
            for (int k = 0; k < n; ++k) {
                const CVertex p = cache.GetPoint(point + k);
                glVertex3d(p.x, p.y, p.z);
            }
            glEnd();
        }
        point += n;
    }
}

void DrawPointChainGL(const CVertexArray& points, const CDrawParams& params)
{
    const CColorSetup* scheme = SchemeOf(params);
    SetGLColor(scheme ? scheme->GetColor(COLOR_WIRE_GEOMETRY) : DefaultItemColor(COLOR_WIRE_GEOMETRY, false));
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < points.GetSize(); ++i)
        glVertex3dv(&points.GetData()[i].x);
    glEnd();
}

} // namespace qap
