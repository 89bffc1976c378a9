// The shaded drawing of a mesh as vertex arrays: one vertex per distinct
// pair of vertex corner and normal corner, the triangles as indices into
// them. Built once per change of the mesh and drawn from buffers on the
// GPU side (or Mesa's software renderer), so a mesh of a million facets
// costs one draw call a frame and its shared corners are lit once.
//
// What is drawn is the picture of the immediate-mode pass: active triangles
// whose three vertex corners are valid, each corner with its normal; a
// corner whose normal index is out of range keeps the normal in force from
// the corner before (none yet: +Z).
//
// A mesh whose triangles each have one normal at all three corners (facet
// normals, as STL files give them) is lit the same at its three corners
// (the lights are directional and the viewer infinitely far), so it is
// drawn with flat shading: only the last corner of each triangle (OpenGL's
// provoking vertex) needs the triangle's normal, and the other corners
// reuse any vertex at their position. A closed mesh of T triangles then
// needs about T vertices instead of 3T. Such a triangle may be drawn with
// its corners cycled (the same triangle, the same sense), so that the
// corner that carries its normal is one that the renderer has not just
// shaded: each triangle then costs about one vertex shading.
//
// The arrays also tell whether the drawn triangles bound solids whose back
// faces can never be seen from outside (`facing`), and the box of the
// positions: the drawing culls those back faces while the near clipping
// plane stays clear of the box, which halves the triangles that reach the
// rasterizer. Every line of sight then meets a front face first; the only
// pixels that can change are those whose centres lie exactly on an edge of
// the outline, which the renderer's fill rule may give to the back face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "geometry/mesh/HugeBlocks.h"

class CTrirep;
class CVertex;

namespace qap {

// Scratch arrays that are written in full before they are read: their
// elements are left as the memory has them instead of being zeroed first,
// one pass over tens of megabytes on a single thread.
template <class T>
struct UnfilledAllocator : ScratchAllocator<T> {
    UnfilledAllocator() noexcept : ScratchAllocator<T>() {}
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept : ScratchAllocator<T>()
    {
    }
    template <class U, class... ARGS>
    void construct(U* p, ARGS&&... args)
    {
        if constexpr (sizeof...(ARGS) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<ARGS>(args)...);
    }
};
template <class T>
using UnfilledVector = std::vector<T, UnfilledAllocator<T>>;

// A run of the index array whose triangles face within a cone of
// directions (in model coordinates): a parallel projection that culls the
// faces turned away leaves the whole run out when all of them are.
struct SFacingCluster {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    float axis[3] = {0.0f, 0.0f, 1.0f}; // unit
    // Hidden when the dot product of the unit direction towards the viewer
    // (on the culled side's normals) with the axis is below this: minus the
    // sine of the cone's half angle plus a margin for faces seen edge-on;
    // -2 never.
    float hiddenBelow = -2.0f;
};

struct SShadedMeshArrays {
    // Per vertex: position x, y, z, then normal x, y, z.
    static constexpr int kFloatsPerVertex = 6;
    // On huge pages: a large mesh's arrays are tens of megabytes of fresh
    // memory, which otherwise costs a page fault every few kilobytes.
    UnfilledVector<float> vertices;
    UnfilledVector<uint32_t> indices;
    // The vertices when they were written into the room the caller gave
    // (BuildShadedMeshArrays); `vertices` is empty then.
    std::span<float> placedVertices;
    // Drawn with flat shading: each triangle's normal at its last corner.
    bool flat = false;
    // FACING_OUTWARD: every edge of the drawn triangles joins exactly two of
    // them in opposite directions, and every connected piece encloses a
    // positive volume (counter-clockwise seen from outside);
    // FACING_INWARD the same with every piece negative; else FACING_MIXED.
    int facing = 0;
    // The box of the positions: min x, y, z, then max x, y, z.
    float box[6] = {0, 0, 0, 0, 0, 0};
    // For a closed mesh: its triangles grouped by the direction they face
    // (empty: one run of all indices; see VisibleIndexRuns).
    std::vector<SFacingCluster> clusters;

    std::span<const float> Vertices() const
    {
        return placedVertices.empty() ? std::span<const float>(vertices) : std::span<const float>(placedVertices);
    }
    size_t VertexCount() const { return Vertices().size() / kFloatsPerVertex; }
    size_t TriangleCount() const { return indices.size() / 3; }
};

enum MeshFacing : int {
    FACING_MIXED = 0,
    FACING_OUTWARD = 1,
    FACING_INWARD = -1,
};

// Triangles as three indices each into `points` (degenerate ones, with a
// repeated index, cover no pixel and are left out): whether they bound
// solids, and which way they face (MeshFacing). Points at one place under
// two indices join nothing: such a mesh is not closed.
int ClosedSurfaceFacing(std::span<const uint32_t> corners, const CVertex* points, size_t pointCount);

// Which faces of a mesh the drawing may cull (hidden behind front faces)
// under the 4 x 4 matrix from model to clip coordinates (projection times
// model-view, column-major as OpenGL keeps it): 0 none, else GL_BACK or
// GL_FRONT. Only for a closed mesh whose box lies wholly beyond the near
// clipping plane: then every line of sight starts outside its solids and
// meets a face turned towards the eye first.
unsigned CullableFaces(int facing, const float box[6], const double clip[16]);

// The runs (first index, index count) of the index array that a draw must
// send under the 4 x 4 matrix from model to clip coordinates (column-major)
// when the faces `hidden` (GL_BACK or GL_FRONT; 0 none) are culled: the
// clusters whose every triangle is culled are left out. Each cluster is a
// run of its own, so that the renderer starts its vertex cache where the
// arrays were built to start it; without culling or under a central
// projection (where the side a face turns to depends on its place) every
// cluster is sent. All indices as one run without clusters.
std::vector<std::pair<uint32_t, uint32_t>> VisibleIndexRuns(const std::vector<SFacingCluster>& clusters,
                                                             size_t indexCount, unsigned hidden,
                                                             const double clip[16]);

// Room for the vertices, given by the caller (a buffer of the renderer's
// mapped into memory, say) so that they are written once where they are
// drawn from: called at most once, with the count of floats, by the build
// of a large mesh of facet normals; null keeps them in `vertices`.
using VertexRoom = std::function<float*(size_t floats)>;

// The arrays of the mesh's vertices and normals as they are now (the
// caller evaluates them first).
SShadedMeshArrays BuildShadedMeshArrays(const CTrirep& mesh, const VertexRoom& room = nullptr);

} // namespace qap
