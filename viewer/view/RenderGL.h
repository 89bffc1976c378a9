// The OpenGL drawing of the viewer's geometry: the tree walked through the
// CGeo interface (the kernel includes no OpenGL header), each visible object
// drawn as its tessellation mesh (shaded or as a mesh wireframe) or its
// display polylines (wireframe), in the colour that its state and the
// scheme give.
//
// The render type, colour-item override and line mode are the mode, colour
// selector and target kind of CDrawParams: 1 wireframe, 2 mesh wireframe,
// 3 shaded; override 1 is the edge-mark pass, 13 to 18 a fixed colour of the
// triangle outlines; line mode 2 draws with OpenGL, 3 through the params'
// display context. The scheme travels in the record's colour pointer
// (SetScheme / SchemeOf).
//
// A CGLListCache keeps what an object's drawing sends to OpenGL, built once
// per change: a shaded mesh as vertex and index buffers (MeshArrays.h: a
// mesh of a million facets is one draw call a frame, its shared corners lit
// once; a software renderer gets only the triangles that can give a pixel,
// ScreenCull.h), everything else as a display list; the colour is set
// before each call, outside the list. The owner clears the cache whenever the geometry,
// its meshes or the tree change.
#pragma once

#include "geometry/display/CDrawParams.h"
#include "platform/Types.h"
#include "viewer/view/MeshArrays.h"

#include <map>
#include <span>
#include <utility>
#include <vector>

class CGeo;
class CTrirep;
class CDisplayCache;
class CVertexArray;

namespace qap {

class CColorSetup;

enum RenderType : int {
    RENDER_WIREFRAME = 1,
    RENDER_MESH_WIREFRAME = 2,
    RENDER_SHADED = 3,
};
inline constexpr int kEdgeMarkPass = 1;  // colour-item override of the edge-mark pass
inline constexpr int kFirstFixedColorItem = 13;
inline constexpr int kLastFixedColorItem = 18;
inline constexpr COLORREF kOpenEdgeColour = RGB(255, 0, 0);
inline constexpr COLORREF kFeatureEdgeColour = RGB(0, 0, 255);

void SetScheme(CDrawParams& params, const CColorSetup* scheme);
const CColorSetup* SchemeOf(const CDrawParams& params);

class CGLListCache {
public:
    CGLListCache() = default;
    ~CGLListCache();
    CGLListCache(const CGLListCache&) = delete;
    CGLListCache& operator=(const CGLListCache&) = delete;

    // The list of the object in the render type, 0 when none.
    unsigned Find(const CGeo* object, int renderType) const;
    // A new list for the object (compile between Begin and End).
    unsigned Begin(const CGeo* object, int renderType);
    void End();

    // The buffers of a shaded mesh: interleaved positions and normals
    // (floats), and the triangles' indices.
    struct SMeshBuffers {
        // Moved, never copied: `vertices` may look into `keptVertices`.
        SMeshBuffers() = default;
        SMeshBuffers(SMeshBuffers&&) = default;
        SMeshBuffers& operator=(SMeshBuffers&&) = default;
        SMeshBuffers(const SMeshBuffers&) = delete;
        SMeshBuffers& operator=(const SMeshBuffers&) = delete;

        unsigned vertexBuffer = 0;
        unsigned indexBuffer = 0; // 0: the indices are kept below instead
        int indexCount = 0;
        bool flat = false; // facet normals: flat shading
        int facing = 0;     // MeshFacing of the triangles
        float box[6] = {0, 0, 0, 0, 0, 0};
        std::vector<SFacingCluster> clusters; // of a closed mesh
        unsigned vertexCount = 0;
        // For a software renderer, a large mesh's arrays stay in the
        // processor's memory (kept, not copied): each frame picks the
        // triangles that can give a pixel (ScreenCull.h) from the positions
        // among the vertices (SShadedMeshArrays::kFloatsPerVertex floats
        // each, the position first) and draws them from the indices, which
        // have no buffer then. The vertices are the vertex buffer's own,
        // mapped for good, where the renderer can map it so; else the built
        // array, kept in `keptVertices`. Empty otherwise.
        std::span<const float> vertices;
        UnfilledVector<float> keptVertices;
        UnfilledVector<uint32_t> indices;
    };
    const SMeshBuffers* FindBuffers(const CGeo* object) const;
    // Builds and uploads the mesh's buffers for the object; null when the
    // context cannot take them (the caller draws otherwise).
    const SMeshBuffers* AddBuffers(const CGeo* object, CTrirep& mesh);
    // Deletes every list (the context must be current); Forget drops them
    // without OpenGL calls (the context is gone).
    void Clear();
    void Forget()
    {
        m_lists.clear();
        m_buffers.clear();
    }
    bool IsEmpty() const { return m_lists.empty() && m_buffers.empty(); }

private:
    std::map<std::pair<const CGeo*, int>, unsigned> m_lists;
    std::map<const CGeo*, SMeshBuffers> m_buffers;
};

// Draws the object, or for groups its members (group arrays in index order,
// group lists in list order); invisible objects are skipped.
void RenderGL(CGeo& object, const CDrawParams& params, CGLListCache* cache = nullptr);
// The current colour for the object: item 9 picked, item 7 selected, its own
// colour, else item 3.
void SetObjectColorGL(const CGeo& object, const CColorSetup* scheme);
// The current colour for a surface's tessellation mesh: the surface's own
// colour, else item 3; nothing for a mesh of its own.
void SetSurfaceMeshColorGL(const CTrirep& mesh, const CColorSetup* scheme);
void DrawMeshGL(CTrirep& mesh, const CDrawParams& params);
// Whether the shaded drawing culls the back faces of closed meshes where
// front faces hide them (MeshArrays.h: CullableFaces). On; a test compares
// the frames with it off.
extern bool g_bCullHiddenFaces;
// Mesh drawings that culled hidden faces (statistics and tests).
extern int g_nCulledMeshDraws;
// Whether a culled parallel drawing leaves out the groups of faces that
// all turn away (MeshArrays.h: VisibleIndexRuns). On; a test compares the
// frames with it off.
extern bool g_bSkipTurnedAwayFaces;
// Whether the drawing of a large mesh by a software renderer sends only
// the triangles that can give a pixel (ScreenCull.h). On; a test compares
// the frames with it off.
extern bool g_bPickCoveringTriangles;
// Indices sent by the shaded mesh drawings (groups of faces that all turn
// away are not sent; statistics and tests).
extern long long g_nSentMeshIndices;

// The shaded mesh from its buffers, in the colour the mesh's own attributes
// give for a surface's tessellation mesh (else the current colour); the
// faces that cannot be seen are culled (g_bCullHiddenFaces).
void DrawMeshBuffersGL(CTrirep& mesh, const CGLListCache::SMeshBuffers& buffers, const CDrawParams& params);
void DrawDisplayCacheGL(const CDisplayCache& cache, const CDrawParams& params);
// The points as one line strip in colour item 3.
void DrawPointChainGL(const CVertexArray& points, const CDrawParams& params);

} // namespace qap
